/*
 * Decodes one station-data message: the station id always comes from the first data byte, and the
 * rest is read only for a StationData code of DataLength bytes. decode reads the timestamp, the
 * ten interval codes, two flag bytes, and the battery and RFID bytes, then computeEndTime adds up
 * the intervals from the timestamp.
 */
#include "stationmessage_stationdata.h"

StationMessage_StationData::StationMessage_StationData(const ser_com_messages::TMessage& sMessage)
{
    nStationID = sMessage.aData[0];
    if (sMessage.nCode == ser_com_messages::Response::StationData && sMessage.nDataLength == DataLength)
        decode(sMessage);
}

// Codes up to 127 are milliseconds as they stand, and 128..253 step by 4, so 130 gives 136 and 253
// gives 628.
qint16 StationMessage_StationData::decodeInterval(quint8 nCode)
{
    if (nCode <= 127)
        return nCode;
    if (nCode <= 253)
        return static_cast<qint16>(128 + 4 * (nCode - 128));
    return nCode == 254 ? IntervalNone : IntervalOverflow;
}

void StationMessage_StationData::decode(const ser_com_messages::TMessage& sMessage)
{
    const quint8* d = sMessage.aData;
    bValid = true;
    nTimeStamp = sMessage.dataBE32(1);
    const quint8 nFlagsA = d[15];
    const quint8 nFlagsB = d[16];
    bSensorActive = nFlagsA & 0x04;
    bOverflow = nFlagsB & 0x01;
    for (int i = 0; i < IntervalCount; ++i) {
        aIntervals[i] = decodeInterval(d[5 + i]);
        if (d[5 + i] == 255)
            bOverflow = true;
    }
    // A byte of 200 gives 6000 mV.
    sBatteryState.nVoltage = static_cast<quint16>(3000 + 15 * d[17]);
    bFirstIntervalCovered = !(nFlagsB & 0x02);
    sBatteryState.Charging = (nFlagsA >> 7) & 1;
    sBatteryState.Formatting = (nFlagsA >> 6) & 1;
    sBatteryState.BatteryLow = (nFlagsA >> 4) & 1;
    sBatteryState.WrongTemperature = (nFlagsA >> 5) & 1;
    nRFIDCode = 0;
    // Five bytes are taken high first, then shifted one byte up: bytes 01 02 03 04 05 give
    // 0x010203040500.
    for (int i = 0; i < 5; ++i)
        nRFIDCode = (nRFIDCode << 8) | d[18 + i];
    nRFIDCode <<= 8;
    bRFIDToggle = nFlagsA & 0x02;
    if (nFlagsA & 0x08)
        eBeepingState = station::Beeping_PendingHeld;
    else if (nFlagsA & 0x01)
        eBeepingState = station::Beeping_Pending;
    else
        eBeepingState = station::Beeping_Idle;
    computeEndTime();
}

// An uncovered first interval is added alone, then whole pairs are added until a special code.
// Timestamp 1000 with 50, 20, 30 and then a special code gives 1100, and a special first interval
// leaves 0.
void StationMessage_StationData::computeEndTime()
{
    int nFirst = 0;
    if (bFirstIntervalCovered) {
        nEndTime = nTimeStamp;
    } else {
        if (aIntervals[0] < 0) {
            nEndTime = 0;
            return;
        }
        nEndTime = nTimeStamp + static_cast<quint32>(aIntervals[0]);
        nFirst = 1;
    }
    // Whole covered/uncovered pairs only; an unpaired last interval is left out.
    for (int i = nFirst; i + 1 < IntervalCount; i += 2) {
        if (aIntervals[i] < 0 || aIntervals[i + 1] < 0)
            break;
        nEndTime += static_cast<quint32>(aIntervals[i] + aIntervals[i + 1]);
    }
}

qint16 StationMessage_StationData::interval(uint i) const
{
    return i < IntervalCount ? aIntervals[i] : IntervalOverflow;
}

bool StationMessage_StationData::intervalsEqual(const StationMessage_StationData& o) const
{
    for (int i = 0; i < IntervalCount; ++i) {
        const bool bSame = aIntervals[i] == o.aIntervals[i] || (aIntervals[i] < 0 && o.aIntervals[i] < 0);
        if (!bSame)
            return false;
    }
    return true;
}

void StationMessage_StationData::inheritEndTime(const StationMessage_StationData& oPrevious)
{
    if (nEndTime == 0)
        nEndTime = oPrevious.nEndTime;
}
