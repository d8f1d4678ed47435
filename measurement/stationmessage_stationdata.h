#pragma once

#include "stationmessage_base.h"

#include "ser_com_messages.h"

// One decoded station-data report: the sensor's covered and uncovered spans from
// nTimeStamp on, beep, battery and RFID state.
class StationMessage_StationData : public StationMessage_Base
{
public:
    static constexpr int IntervalCount = 10;
    static constexpr int DataLength = 23;
    // Special interval codes.
    static constexpr qint16 IntervalOverflow = -1; // code 255
    static constexpr qint16 IntervalNone = -2;     // code 254

    StationMessage_StationData() = default;
    // Takes the station id in any case; decodes the rest only for a station-data
    // message of the right length.
    explicit StationMessage_StationData(const ser_com_messages::TMessage& sMessage);

    qint16 interval(uint i) const;
    // Special codes count as equal to each other.
    bool intervalsEqual(const StationMessage_StationData& o) const;
    void inheritEndTime(const StationMessage_StationData& oPrevious);

    // Milliseconds of one interval code; -1 and -2 for the special codes.
    static qint16 decodeInterval(quint8 nCode);

    bool bValid = false;
    bool bRFIDToggle = false;
    bool bSensorActive = false;
    bool bFirstIntervalCovered = false;
    bool bOverflow = false;
    TRFIDCode nRFIDCode = 0;
    quint32 nTimeStamp = 0;
    quint32 nEndTime = 0; // end of the last complete covered/uncovered pair; 0 = none
    station::TStationBeepingState eBeepingState = static_cast<station::TStationBeepingState>(0);
    station::TStationBatteryState sBatteryState;
    qint16 aIntervals[IntervalCount] = {};

private:
    void decode(const ser_com_messages::TMessage& sMessage);
    void computeEndTime();
};
