/*
 * Turns passages of sensor coverings into the 23-byte station-data payloads a gate station sends.
 * addPassage splits each passage into queued units: one unit for a short passage, one for a long
 * covering followed by short ones, or otherwise one unit per covering. reportAt takes units from
 * the front of lPending as their time comes, replaces sCurrent with the new report and sets
 * bNeedRepeat so the next call sends that same report again. encode adds the beep, RFID-toggle and
 * sensor flags from the builder's own state, and payload lays out the bytes.
 */
#include "stationreportbuilder.h"

namespace {
constexpr quint8 kFlagA_BeepPending = 0x01;
constexpr quint8 kFlagA_RFIDToggle = 0x02;
constexpr quint8 kFlagA_SensorCovered = 0x04;
// Flag byte B carries only this bit, set when the report's first interval is uncovered.
constexpr quint8 kFlagB_FirstUncovered = 0x02;

quint32 endOf(const TEmuCovering& c)
{
    return c.nStart + c.nDuration;
}
}

// Starts with an idle report stamped at nNow, so reportAt has a report to send before any passage
// is added.
StationReportBuilder::StationReportBuilder(quint8 nID, quint32 nNow)
    : nStationID(nID)
    , sCurrent(idleReport(nNow))
{
}

StationReportBuilder::TReport StationReportBuilder::idleReport(quint32 nStamp)
{
    TReport report;
    report.nStamp = nStamp;
    report.bFirstCovered = false;
    report.bSensorActive = false;
    // Code 254 in every slot means the report holds no interval.
    for (quint8& c : report.aCodes)
        c = CodeOngoing;
    return report;
}

// Example: 100 ms gives 100, 130 ms gives 128 + (2 + 2) / 4 = 129, and 627 ms gives 128 + 501 / 4
// = 253. From 628 ms up the code stays at 253, so no duration turns into CodeOngoing.
quint8 StationReportBuilder::encodeDuration(quint32 nMs)
{
    if (nMs < 128)
        return quint8(nMs);
    if (nMs >= MaxCodedDuration)
        return 253;
    return quint8(128 + (nMs - 128 + 2) / 4);
}

void StationReportBuilder::addPassage(const QVector<TEmuCovering>& lCoverings)
{
    if (lCoverings.isEmpty())
        return;
    // A passage fits one report when it has at most five coverings, each 1 to 628 ms long, with no
    // gap over 628 ms. Because the gap is unsigned, a covering that starts before the previous one
    // ends wraps to a huge gap and fails this test.
    bool bFits = lCoverings.size() <= MaxCoveringsPerReport;
    for (int i = 0; bFits && i < lCoverings.size(); ++i) {
        if (lCoverings.at(i).nDuration > MaxCodedDuration || lCoverings.at(i).nDuration == 0)
            bFits = false;
        if (i > 0 && lCoverings.at(i).nStart - endOf(lCoverings.at(i - 1)) > MaxCodedDuration)
            bFits = false;
    }
    if (bFits) {
        TUnit unit;
        unit.lCoverings = lCoverings;
        lPending.append(unit);
        return;
    }
    // A long covering with short ones after it: one unit, reported after the last.
    bool bLongHead = lCoverings.first().nDuration > MaxCodedDuration && lCoverings.size() > 1
        && lCoverings.size() - 1 <= MaxCoveringsPerReport;
    // The coverings after the head are checked the same way. Five gaps and five coverings fill
    // exactly the ten code slots.
    for (int i = 1; bLongHead && i < lCoverings.size(); ++i) {
        if (lCoverings.at(i).nDuration > MaxCodedDuration || lCoverings.at(i).nDuration == 0
            || lCoverings.at(i).nStart - endOf(lCoverings.at(i - 1)) > MaxCodedDuration)
            bLongHead = false;
    }
    if (bLongHead) {
        TUnit unit;
        unit.lCoverings = lCoverings;
        unit.bLong = true;
        lPending.append(unit);
        return;
    }
    // Otherwise each covering is reported on its own. A covering over 628 ms becomes a two-report
    // long unit.
    for (const TEmuCovering& c : lCoverings) {
        TUnit unit;
        unit.lCoverings = { c };
        unit.bLong = c.nDuration > MaxCodedDuration;
        lPending.append(unit);
    }
}

void StationReportBuilder::setRFIDRead(quint64 nCode)
{
    nRFIDCode = nCode;
    // The toggle flips on every read, so two reads of the same code still differ in flag A.
    bRFIDToggle = !bRFIDToggle;
}

QByteArray StationReportBuilder::reportAt(quint32 nNow)
{
    // A new report is followed by one repeat before lPending is looked at again. This keeps new
    // reports at least two calls apart.
    if (bNeedRepeat) {
        bNeedRepeat = false;
        return encode(sCurrent, nNow);
    }
    if (!lPending.isEmpty()) {
        TUnit& unit = lPending.first();
        const TEmuCovering first = unit.lCoverings.first();
        const quint32 nEnd = endOf(unit.lCoverings.last());
        if (unit.bLong) {
            // The wrap-aware test counts nNow as reached when it is less than 2^31 ms past the
            // start, even across a quint32 wrap. Example: start 0xFFFFFFF0 and now 5 give a
            // difference of 21.
            if (!unit.bActiveSent && qint32(nNow - first.nStart) >= 0) {
                TReport report = idleReport(first.nStart);
                report.bFirstCovered = true;
                report.bSensorActive = true;
                sCurrent = report;
                unit.bActiveSent = true;
                bNeedRepeat = true;
            } else if (unit.bActiveSent && qint32(nNow - nEnd) >= 0) {
                // Stamped where the long covering ended; short coverings after it follow
                // as gap, covering, gap, ...
                TReport report = idleReport(endOf(first));
                // With a lone long covering this loop does nothing, so the closing report has
                // every code at 254.
                int k = 0;
                for (int i = 1; i < unit.lCoverings.size(); ++i) {
                    report.aCodes[k++] = encodeDuration(unit.lCoverings.at(i).nStart - endOf(unit.lCoverings.at(i - 1)));
                    report.aCodes[k++] = encodeDuration(unit.lCoverings.at(i).nDuration);
                }
                sCurrent = report;
                lPending.removeFirst();
                bNeedRepeat = true;
            }
        } else if (qint32(nNow - nEnd) >= 0) {
            TReport report = idleReport(first.nStart);
            report.bFirstCovered = true;
            int k = 0;
            for (int i = 0; i < unit.lCoverings.size(); ++i) {
                if (i > 0)
                    report.aCodes[k++] = encodeDuration(unit.lCoverings.at(i).nStart - endOf(unit.lCoverings.at(i - 1)));
                report.aCodes[k++] = encodeDuration(unit.lCoverings.at(i).nDuration);
            }
            sCurrent = report;
            lPending.removeFirst();
            bNeedRepeat = true;
        }
    }
    return encode(sCurrent, nNow);
}

QByteArray StationReportBuilder::encode(const TReport& report, quint32 nNow)
{
    // The beep flag drops once nNow reaches nBeepUntil, with the same wrap-aware test. A repeat
    // can therefore differ from the first sending in this flag.
    if (bBeepPending && qint32(nNow - nBeepUntil) >= 0)
        bBeepPending = false;
    quint8 flagsA = 0;
    if (bBeepPending)
        flagsA |= kFlagA_BeepPending;
    if (bRFIDToggle)
        flagsA |= kFlagA_RFIDToggle;
    if (report.bSensorActive)
        flagsA |= kFlagA_SensorCovered;
    const quint8 flagsB = report.bFirstCovered ? 0 : kFlagB_FirstUncovered;
    // Battery code and RFID code are read at every call, so they show up in repeats and idle
    // reports too.
    return payload(nStationID, report.nStamp, report.aCodes, flagsA, flagsB, nBatteryCode, nRFIDCode);
}

QByteArray StationReportBuilder::payload(quint8 nID, quint32 nStamp, const quint8 aCodes[10], quint8 nFlagsA,
                                         quint8 nFlagsB, quint8 nBattery, quint64 nRFID)
{
    QByteArray data;
    // The bytes are 1 id, 4 stamp, 10 codes, 2 flags, 1 battery and 5 RFID, which makes 23 and
    // matches ReportLength.
    data.reserve(ReportLength);
    data.append(char(nID));
    data.append(char((nStamp >> 24) & 0xFF));
    data.append(char((nStamp >> 16) & 0xFF));
    data.append(char((nStamp >> 8) & 0xFF));
    data.append(char(nStamp & 0xFF));
    for (int i = 0; i < 10; ++i)
        data.append(char(aCodes[i]));
    data.append(char(nFlagsA));
    data.append(char(nFlagsB));
    data.append(char(nBattery));
    // The five tag bytes sit in bits 8..47 of the code.
    for (int shift = 40; shift >= 8; shift -= 8)
        data.append(char((nRFID >> shift) & 0xFF));
    return data;
}
