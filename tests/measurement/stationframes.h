#pragma once

// Station payloads built byte by byte from the protocol, independent of the
// decoder under test.

#include "ser_com_messages.h"

#include <QByteArray>
#include <QVector>

#include <cstring>

namespace stationframes {

constexpr quint8 A_BeepPending = 0x01;
constexpr quint8 A_RFIDToggle = 0x02;
constexpr quint8 A_SensorCovered = 0x04;
constexpr quint8 A_BeepHeld = 0x08;
constexpr quint8 B_Overflow = 0x01;
constexpr quint8 B_FirstUncovered = 0x02;
constexpr quint8 None = 254; // no further interval

inline ser_com_messages::TMessage stationData(quint8 nId, quint32 nStamp, QVector<quint8> lCodes, quint8 nFlagsA = 0,
                                              quint8 nFlagsB = 0, quint8 nBattery = 80,
                                              QVector<quint8> lRFID = {0, 0, 0, 0, 0})
{
    ser_com_messages::TMessage m;
    m.nCode = 0x08;
    m.nDataLength = 23;
    m.aData[0] = nId;
    m.aData[1] = quint8(nStamp >> 24);
    m.aData[2] = quint8(nStamp >> 16);
    m.aData[3] = quint8(nStamp >> 8);
    m.aData[4] = quint8(nStamp);
    while (lCodes.size() < 10)
        lCodes.append(None);
    for (int i = 0; i < 10; ++i)
        m.aData[5 + i] = lCodes.at(i);
    m.aData[15] = nFlagsA;
    m.aData[16] = nFlagsB;
    m.aData[17] = nBattery;
    for (int i = 0; i < 5; ++i)
        m.aData[18 + i] = lRFID.value(i);
    return m;
}

// An idle station: first interval uncovered, no intervals, beep state idle.
inline ser_com_messages::TMessage idle(quint8 nId, quint32 nStamp, quint8 nFlagsA = 0)
{
    return stationData(nId, nStamp, {}, nFlagsA, B_FirstUncovered);
}

// A station-data frame around a payload as a station report builder made it.
inline ser_com_messages::TMessage stationDataFrame(const QByteArray& aPayload)
{
    ser_com_messages::TMessage m;
    m.nCode = ser_com_messages::Response::StationData;
    m.nDataLength = quint8(aPayload.size());
    memcpy(m.aData, aPayload.constData(), size_t(aPayload.size()));
    return m;
}

inline ser_com_messages::TMessage notResponding(quint8 nId)
{
    ser_com_messages::TMessage m;
    m.nCode = 0x0C;
    m.nDataLength = 1;
    m.aData[0] = nId;
    return m;
}

} // namespace stationframes
