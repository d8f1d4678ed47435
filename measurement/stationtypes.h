#pragma once

#include <QMetaType>
#include <QtGlobal>

#include <cstdint>

// Value types shared by the whole measurement path: station addresses, course
// positions, battery, beep and RFID records. All plain and copied by value.

typedef uint64_t TRFIDCode; // the same type the RFID tag store uses

namespace station {

// Radio address of a station; 255 = none.
typedef quint8 TStationID;
constexpr TStationID NoStationID = 255;

// Role of a station on the course. Intermediate gates are 1..8 in course order.
enum TStationPosition : int {
    Position_Start = 0,
    Position_Finish = 9,
    Position_LapGate = 15,
    Position_FinalGate = 16,
    Position_None = 255
};

// An intermediate gate: between the start and the finish in course order (1..8).
constexpr bool isIntermediatePosition(int ePosition)
{
    return ePosition > Position_Start && ePosition < Position_Finish;
}

// Compact form of a position used in bit masks and stored files.
enum TStationTrainingPosition : int {
    TrainingPosition_Final = 10,
    TrainingPosition_LapGate = 15,
    TrainingPosition_None = -1
};

enum TStationCommunicationState : int {
    ComState_Lost = 0,
    ComState_Receiving = 1
};

enum TStationBeepingState : int {
    Beeping_Idle = 1,
    Beeping_Pending = 2,
    Beeping_PendingHeld = 3
};

// Which beep signal of the beep settings a beep uses.
enum TStationBeepType : int {
    AudioStart_Long = 0,
    AudioStart_Short = 1,
    Tempo = 2
};

struct TStationBatteryState
{
    quint16 nVoltage = 0; // millivolts
    quint8 Charging = 0;
    quint8 Formatting = 0;
    quint8 BatteryLow = 0;
    quint8 WrongTemperature = 0;
};

// One beep as queued by a station and encoded into a beep command.
struct TStationBeepSignal
{
    qint32 nFrequency = 0; // Hz
    qint32 nTime = 0;      // master-clock ms at which the station beeps
    qint32 nTime1_ON = 0;
    qint32 nTime1_OFF = 0;
    qint32 nTime2_ON = 0;
    qint32 nTime2_OFF = 0;
    qint32 nTime3_ON = 0;
    qint32 nTime3_OFF = 0;
};

} // namespace station

struct TStationRFIDItem
{
    TRFIDCode nCode = 0;
    quint32 nMasterTime = 0; // master-clock ms of the report that carried the read
};

// Training position (or template slot index) -> course position; 255 outside the table.
station::TStationPosition toStationPosition(uint n);
// Course position -> training position; -1 outside the table.
station::TStationTrainingPosition toTrainingPosition(uint p);

Q_DECLARE_METATYPE(station::TStationPosition)
Q_DECLARE_METATYPE(station::TStationTrainingPosition)
Q_DECLARE_METATYPE(station::TStationCommunicationState)
Q_DECLARE_METATYPE(station::TStationBeepingState)
Q_DECLARE_METATYPE(station::TStationBeepType)
Q_DECLARE_METATYPE(station::TStationBatteryState)
Q_DECLARE_METATYPE(station::TStationBeepSignal)
Q_DECLARE_METATYPE(TStationRFIDItem)
