#pragma once

#include <QByteArray>
#include <QList>
#include <QVector>
#include <QtGlobal>

// One covering of a station's sensor, in master-clock milliseconds.
struct TEmuCovering
{
    quint32 nStart = 0;
    quint32 nDuration = 0;
};

// Plays one gate station's side of the station-data reports (the 23 data bytes of
// a 0x08 frame), written from the protocol: station id, time stamp (big-endian),
// ten interval codes, flag bytes A and B, battery code and five RFID bytes.
//
// How passages are reported (the receiver documentation leaves this open; the
// link's station decoding follows these rules):
// - Idle: a reference report stamped when the station was positioned (or at the
//   end of the last long covering), first interval uncovered, no intervals (every
//   code 254).
// - A passage whose coverings and gaps are each at most 628 ms, five coverings at
//   most: once its last covering has ended, one report stamped at the start of
//   its first covering, first interval covered, codes covering, gap, covering, ...
//   then 254. All coverings of a passage travel in one report: a repeat between
//   them would split them into two events groups.
// - A longer covering: while it lasts, a report stamped at its start with the
//   sensor-covered flag and no intervals; after it, a report stamped at its end,
//   first interval uncovered, no intervals. The link takes the covering from the
//   first report's stamp to the second's.
// - A longer covering followed by short ones (a static start: the body leaves the
//   beam, then an arm and the back foot pass it), gaps and coverings each at most
//   628 ms, five short coverings at most: the covered report lasts until the
//   passage is over, then the report stamped at the long covering's end carries the
//   rest as gap, covering, gap, ... so the whole passage stays one events group.
// - Every new report is repeated at least once before the next new one, since a
//   repeat is what closes an events group.
class StationReportBuilder
{
public:
    static constexpr int ReportLength = 23;
    static constexpr quint32 MaxCodedDuration = 628;
    static constexpr int MaxCoveringsPerReport = 5;
    static constexpr quint8 CodeOngoing = 254;  // decodes to -2: no further interval

    explicit StationReportBuilder(quint8 nStationID = 0, quint32 nNow = 0);

    quint8 stationID() const { return nStationID; }

    // Coverings of one passage, in time order; reported once they are over.
    void addPassage(const QVector<TEmuCovering>& lCoverings);
    bool hasPendingPassages() const { return !lPending.isEmpty(); }

    // A tag read: the code (as the link decodes it, low byte 0) and a flip of the toggle.
    void setRFIDRead(quint64 nCode);
    void setBatteryCode(quint8 nCode) { nBatteryCode = nCode; }
    // The station holds a beep until that master time (flag A bit 0).
    void setBeepPendingUntil(quint32 nMasterTime) { nBeepUntil = nMasterTime; bBeepPending = true; }
    void clearBeep() { bBeepPending = false; }

    // The payload the station sends at master time nNow.
    QByteArray reportAt(quint32 nNow);

    // 1 ms steps up to 127, 4 ms steps from 128 to 628 (rounded to the nearest step).
    static quint8 encodeDuration(quint32 nMs);
    static QByteArray payload(quint8 nStationID, quint32 nStamp, const quint8 aCodes[10], quint8 nFlagsA,
                              quint8 nFlagsB, quint8 nBattery, quint64 nRFIDCode);

private:
    struct TUnit
    {
        QVector<TEmuCovering> lCoverings;
        bool bLong = false;
        bool bActiveSent = false;
    };
    struct TReport
    {
        quint32 nStamp = 0;
        bool bFirstCovered = false;
        bool bSensorActive = false;
        quint8 aCodes[10];
    };

    static TReport idleReport(quint32 nStamp);
    QByteArray encode(const TReport& report, quint32 nNow);

    quint8 nStationID;
    TReport sCurrent;
    QList<TUnit> lPending;
    bool bNeedRepeat = false;
    quint8 nBatteryCode = 80;  // 4200 mV
    quint64 nRFIDCode = 0;
    bool bRFIDToggle = false;
    bool bBeepPending = false;
    quint32 nBeepUntil = 0;
};
