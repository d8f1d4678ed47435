#pragma once

#include <QList>
#include <QString>
#include <QVector>
#include <QtGlobal>

#include "stationreportbuilder.h"

class ReceiverEmulator;

// A scenario of gate passages for the receiver emulator: one event per line,
//
//   <time> pass <station> <covered ms> [<uncovered ms> <covered ms>]...
//   <time> rfid <station> <tag: 10 hex digits>
//   <time> lost <station> <ms>
//   <time> delay <station> <ms>
//   <time> hangup
//
// <time> is milliseconds after the stations start reporting, or "+<ms>" after the
// previous event's time. "pass" covers the station's sensor from that time for
// the given spans (covered, uncovered, covered, ...: a passage of legs and arms);
// "rfid" is a tag read at the station; "lost" silences the station for <ms> with a
// not-responding notice from the receiver; "delay" holds the station's reports
// back for <ms> without a notice (lost on the radio, unnoticed by the receiver), so
// what the station saw meanwhile reaches the application late; "hangup" unplugs
// the receiver. Blank
// lines and text after '#' are ignored.
struct TScenarioEvent
{
    enum Kind { Pass, RFID, Lost, HangUp, Delay };

    Kind eKind = Pass;
    qint64 nTimeMs = 0;
    quint8 nStationID = 0;
    QVector<quint32> lSpans;   // Pass: covered, uncovered, covered, ...
    quint64 nRFIDCode = 0;     // RFID: as the link decodes it (the tag bytes in bits 8..47)
    int nDurationMs = 0;       // Lost, Delay
    int nLine = 0;

    // Pass: the coverings of the passage when the scenario starts at master time nStartMasterTime.
    QVector<TEmuCovering> coverings(quint32 nStartMasterTime) const;
};

class EmulatorScenario
{
public:
    bool parse(const QString& sText, QString* pError = nullptr);
    bool load(const QString& sPath, QString* pError = nullptr);
    QList<TScenarioEvent> events() const { return lEvents; }

    // Schedules every event on the emulator, times counted from now, which is
    // taken to be master time nStartMasterTime.
    void play(ReceiverEmulator* pEmulator, quint32 nStartMasterTime) const;

private:
    QList<TScenarioEvent> lEvents;
};
