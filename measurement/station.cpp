/*
 * Follows one gate station: it picks its own reports out of every link message, compares each
 * report with the previous one, and turns the covered intervals into sensor events collected in an
 * events group. A group stays active until an exact repeat report with the sensor free completes
 * it, and a copy of it is then emitted. Group ids come from the PC clock but are kept strictly
 * increasing across all stations through file-level state. Beeps wait in a queue, and a small
 * state machine advanced on every message sends the earliest due one and waits for the station's
 * answer or a timeout.
 */
#include "station.h"

#include "helpers.h"
#include "logger.h"
#include "mastertime.h"
#include "systempreferencies.h"

#include <QDateTime>

namespace {

// A function-local static holding the injected clock; while it is empty pcNow falls back to the
// wall clock.
std::function<qint64()>& pcClock()
{
    static std::function<qint64()> fClock;
    return fClock;
}

// Group ids are unique across all stations: two stations can open a group in the
// same PC millisecond, and a lookup by id must never serve the other one.
quint32 g_nLastGroupId = 0;
// Until the first id is issued there is no previous id to compare with, so the clock value is
// taken as it is.
bool g_bGroupIdIssued = false;

} // namespace

Station::Station(station::TStationPosition ePosition, station::TStationID nStationID, QObject* parent)
    : QObject(parent), nStationID(nStationID), ePosition(ePosition)
{
}

Station::~Station()
{
    // pCurrentBeep is always one of the queued beeps or null, so it is not deleted separately.
    qDeleteAll(lEventsGroups);
    qDeleteAll(lBeepQueue);
}

void Station::setPcClock(std::function<qint64()> fClock)
{
    pcClock() = std::move(fClock);
}

qint64 Station::pcNow()
{
    return pcClock() ? pcClock()() : QDateTime::currentMSecsSinceEpoch();
}

// ---- groups -----------------------------------------------------------------

void Station::clearGroups()
{
    qDeleteAll(lEventsGroups);
    lEventsGroups.clear();
    // The active group was deleted with the rest, so the pointer must not survive it.
    pActiveGroup = nullptr;
}

void Station::dropGroupAt(int i)
{
    EventsGroup* pGroup = lEventsGroups.takeAt(i);
    if (pActiveGroup == pGroup)
        pActiveGroup = nullptr;
    delete pGroup;
}

bool Station::removeGroup(quint32 nId)
{
    for (int i = 0; i < lEventsGroups.size(); ++i) {
        if (lEventsGroups.at(i)->nID == nId) {
            dropGroupAt(i);
            return true;
        }
    }
    return false;
}

int Station::removeGroupsStartedBy(quint32 t)
{
    int nCount = 0;
    // Walking backward keeps the remaining indexes valid while groups are removed.
    for (int i = lEventsGroups.size() - 1; i >= 0; --i) {
        if (!lEventsGroups.at(i)->longestStartsBy(t))
            continue;
        dropGroupAt(i);
        ++nCount;
    }
    return nCount;
}

QList<quint32> Station::groupIdsNotStartedBy(quint32 t) const
{
    QList<quint32> lIds;
    // The complement of removeGroupsStartedBy: the ids it would keep, newest first.
    for (int i = lEventsGroups.size() - 1; i >= 0; --i) {
        if (!lEventsGroups.at(i)->longestStartsBy(t))
            lIds.append(lEventsGroups.at(i)->nID);
    }
    return lIds;
}

EventsGroup* Station::findGroup(quint32 nId) const
{
    for (int i = lEventsGroups.size() - 1; i >= 0; --i) {
        if (lEventsGroups.at(i)->nID == nId)
            return lEventsGroups.at(i);
    }
    return nullptr;
}

quint32 Station::newGroupId() const
{
    // Example: the last id was 1000 and the clock gives 995, so the id becomes 1001. After a wrap,
    // last 0xFFFFFFF0 and clock 5 differ by +21 as a signed value, so 5 is kept.
    quint32 nId = static_cast<quint32>(pcNow());
    // Signed distance: still increasing when the low 32 bits of the clock wrap.
    if (g_bGroupIdIssued && static_cast<qint32>(nId - g_nLastGroupId) <= 0)
        nId = g_nLastGroupId + 1;
    // 0xFFFFFFFF is the id of a group that has none.
    while (nId == 0xFFFFFFFFu || findGroup(nId))
        ++nId;
    g_nLastGroupId = nId;
    g_bGroupIdIssued = true;
    return nId;
}

void Station::addEvent(const TSensorEvent& sEvent)
{
    // Opening a group appends it, so the active group is always the last one in the list.
    if (!pActiveGroup) {
        pActiveGroup = new EventsGroup(newGroupId());
        lEventsGroups.append(pActiveGroup);
    }
    pActiveGroup->addEvent(sEvent);
}

void Station::finishActiveGroup()
{
    if (!pActiveGroup)
        return;
    pActiveGroup->bFinished = true;
    pActiveGroup = nullptr;
    // Receivers get a temporary and copy what they keep.
    EventsGroup oCopy(*lEventsGroups.last());
    emit onStationEventsGroupFinished_signal(this, &oCopy);
}

// ---- messages ---------------------------------------------------------------

void Station::parseMessage_slot(ser_com_messages::PMessage pMessage, uint nTime)
{
    if (!pMessage)
        return;
    // The master time is taken from every message, not only the station's own, so beep timing
    // follows the link clock.
    nMasterTime = nTime;
    const bool bOwn = pMessage->aData[0] == nStationID;
    if (bOwn && pMessage->nCode == ser_com_messages::Response::StationData) {
        ++nMessagesSinceCommand;
        emit onStationCommunicationState_signal(ePosition, nStationID, station::ComState_Receiving);
        StationMessage_StationData sReport(*pMessage);
        if (sReport.bValid) {
            processReport(sReport);
            bPreviousReport = true;
        } else {
            // Fields beyond the id are undefined: they must not become events.
            SYSLOG_FUNC('D', "station %u: station data of length %u ignored", nStationID, pMessage->nDataLength);
        }
    } else if (bOwn && pMessage->nCode == ser_com_messages::Response::StationNotResponding) {
        ++nMessagesSinceCommand;
        bPreviousReport = false;
        emit onStationCommunicationState_signal(ePosition, nStationID, station::ComState_Lost);
    }
    // Runs on every message, so beep answers and timeouts are checked at the message rate.
    beepStep();
}

void Station::processReport(StationMessage_StationData& sReport)
{
    if (sReport.nStationID != nStationID)
        return;
    emit onStationBatteryState_signal(nStationID, sReport.sBatteryState);

    StationMessage_StationData& sLast = sLastMessage;
    // After a reset or a forced stop, the groups are dropped and the next report only becomes the
    // reference.
    if (eReceiveState == Receive_Reset) {
        clearGroups();
        eReceiveState = Receive_FirstReport;
    }
    if (eReceiveState == Receive_FirstReport) {
        // The first report after a reset only becomes the reference.
        sLast = sReport;
        eReceiveState = Receive_ReferenceHeld;
        return;
    }
    // Tracking starts only once a report's stamp differs from the reference; until then reports
    // replace the reference without adding events.
    if (eReceiveState == Receive_ReferenceHeld && sReport.nTimeStamp != sLast.nTimeStamp)
        eReceiveState = Receive_Tracking;

    eLastBeepingState = sReport.eBeepingState;
    if (sReport.bRFIDToggle != sLast.bRFIDToggle) {
        sRFIDItem.nCode = sReport.nRFIDCode;
        sRFIDItem.nMasterTime = nMasterTime;
        emit onStationRFIDReceived_signal(ePosition, sRFIDItem);
    }
    sReport.inheritEndTime(sLast);
    if (eReceiveState == Receive_ReferenceHeld) {
        sLast = sReport;
        return;
    }

    // A report with the same stamp, intervals, sensor and overflow state as the last one adds
    // nothing.
    const bool bRepeat = sReport.nTimeStamp == sLast.nTimeStamp && sReport.intervalsEqual(sLast);
    const bool bNothingNew =
        bRepeat && sReport.bSensorActive == sLast.bSensorActive && sReport.bOverflow == sLast.bOverflow;
    if (!bNothingNew)
        addEventsOfReport(sReport);

    // Only an exact repeat with the sensor free and no overflow completes the group.
    bool bCovered = sReport.bSensorActive;
    if (bRepeat && !sReport.bSensorActive) {
        nSensorActiveSince = 0;
        if (!sReport.bOverflow)
            finishActiveGroup();
    }
    if (!bCovered)
        nSensorActiveSince = 0;
    else
        reportCovering();
    sLast = sReport;
}

void Station::reportCovering()
{
    // The covering start is remembered on the first covered report. Example: since 5000 with
    // master time 5300 reports a length of 300.
    if (nSensorActiveSince == 0)
        nSensorActiveSince = nMasterTime;
    // Without a master time, or with one before the covering began, there is no
    // length to tell: it would underflow and reset a running lap run.
    if (nSensorActiveSince == 0 || nMasterTime == 0 || MasterTime::isBefore(nMasterTime, nSensorActiveSince))
        return;
    const quint32 nLength = nMasterTime - nSensorActiveSince;
    SYSLOG('D', "XXX - SensorActive: %ld, length:%d", static_cast<long>(nSensorActiveSince), static_cast<int>(nLength));
    emit onSensorCovered_signal(this, nSensorActiveSince, nLength);
}

void Station::addEventsOfReport(const StationMessage_StationData& sReport)
{
    const StationMessage_StationData& sLast = sLastMessage;
    nSensorActiveSince = 0;
    // Intervals alternate between covered and free, starting from the first-interval flag.
    // Example: stamp 1000 with intervals 50, 30, 20 and the first covered gives events (1000, 50)
    // and (1080, 20).
    bool bCovered = sReport.bFirstIntervalCovered;
    if (bCovered) {
        if (!pActiveGroup) {
            nSensorActiveSince = sReport.nTimeStamp;
            emit onStationSensorActivity_signal(this);
        }
    } else if (bPreviousReport) {
        // Covered from where the reference's last pair ended up to this stamp. An
        // idle reference has no end (0), and an end after the stamp is no gap:
        // either would add an event that spoils the passage.
        if (sLast.nEndTime > 0 && MasterTime::isBefore(sLast.nEndTime, sReport.nTimeStamp))
            addEvent(TSensorEvent(sLast.nEndTime, sReport.nTimeStamp - sLast.nEndTime));
    } else {
        // First report after the station was lost: assume a covering just before it.
        if (!sLast.bSensorActive && !sLast.bOverflow) {
            // Example: stamp 1000 gives a covering of 800 to 1000; stamp 150 gives 0 to 150,
            // without underflow.
            const quint32 nStart = sReport.nTimeStamp > AssumedCoveringMs ? sReport.nTimeStamp - AssumedCoveringMs : 0;
            addEvent(TSensorEvent(nStart, sReport.nTimeStamp - nStart));
        }
        // The first interval is then taken as covered, whatever the report's flag says.
        bCovered = true;
    }

    quint32 t = sReport.nTimeStamp;
    for (uint i = 0; i < StationMessage_StationData::IntervalCount; ++i) {
        const qint16 d = sReport.interval(i);
        // A negative interval ends the list of intervals in the report.
        if (d < 0)
            break;
        if (bCovered)
            addEvent(TSensorEvent(t, static_cast<quint32>(d)));
        bCovered = !bCovered;
        t += static_cast<quint32>(d);
    }

    SYSLOG('D', "Station Events: total: %d active %d", lEventsGroups.size(), pActiveGroup ? 1 : 0);
    if (pActiveGroup)
        pActiveGroup->dump();
    else if (!lEventsGroups.isEmpty())
        lEventsGroups.last()->dump();
}

void Station::onStationBeepSet_slot(station::TStationID eID, station::TStationBeepType eBeepType, uint nTime)
{
    if (eID == nStationID)
        queueBeep(eBeepType, nTime);
}

void Station::onStationBeepCancel_slot(station::TStationID eID)
{
    if (eID == nStationID)
        requestCancel();
}

void Station::onForceStopMeassurement_slot()
{
    // Back to Receive_Reset, so the next report only becomes the reference.
    eReceiveState = Receive_Reset;
    clearGroups();
}

// ---- beeps ------------------------------------------------------------------

bool Station::queueBeep(int eBeepType, quint32 nTime)
{
    // Unknown beep types are rejected. A new beep also withdraws a pending cancel request, and the
    // configured offset is added to the time with unsigned wrap.
    const SystemPreferences::TBeepSettings sSettings = SystemPreferencies::instance()->beepSettings();
    const SystemPreferences::TBeepSignalSettings* pSignal = nullptr;
    switch (eBeepType) {
    case station::AudioStart_Long: pSignal = &sSettings.sAudioStart_Long; break;
    case station::AudioStart_Short: pSignal = &sSettings.sAudioStart_Short; break;
    case station::Tempo: pSignal = &sSettings.sTempo; break;
    default: return false;
    }
    station::TStationBeepSignal* pBeep = new station::TStationBeepSignal;
    pBeep->nFrequency = pSignal->nFrequency;
    // Master-clock arithmetic: unsigned 32 bit.
    pBeep->nTime = static_cast<qint32>(nTime + static_cast<quint32>(pSignal->nTimeOffset));
    pBeep->nTime1_ON = pSignal->nTime1_ON;
    pBeep->nTime1_OFF = pSignal->nTime1_OFF;
    pBeep->nTime2_ON = pSignal->nTime2_ON;
    pBeep->nTime2_OFF = pSignal->nTime2_OFF;
    pBeep->nTime3_ON = pSignal->nTime3_ON;
    pBeep->nTime3_OFF = pSignal->nTime3_OFF;
    bCancelRequested = false;
    lBeepQueue.append(pBeep);
    beepStep();
    return true;
}

bool Station::requestCancel()
{
    // Nothing happens when a cancel is already requested, or when the station is not pending and
    // the queue is empty.
    if (bCancelRequested)
        return false;
    if (eLastBeepingState != station::Beeping_Pending && lBeepQueue.isEmpty())
        return false;
    bCancelRequested = true;
    beepStep();
    return true;
}

void Station::beepStep()
{
    // A step that returns to idle runs the idle step at once; idle never loops back.
    for (;;) {
        switch (eBeepMachineState) {
        case Beep_Initial:
            eBeepMachineState = Beep_Idle;
            continue;
        case Beep_Idle: {
            // A cancel comes before any beep: the whole queue is dropped and the cancel command is
            // sent.
            if (bCancelRequested) {
                qDeleteAll(lBeepQueue);
                lBeepQueue.clear();
                pCurrentBeep = nullptr;
                station::TStationBeepSignal sCancel;
                sCancel.nFrequency = 1000;
                sCancel.nTime = 1;
                sendBeepCommand(&sCancel, Beep_CancelSent);
                return;
            }
            // A beep is sent only while the station reports that it is not beeping.
            if (lBeepQueue.isEmpty() || eLastBeepingState != station::Beeping_Idle)
                return;
            pCurrentBeep = nullptr;
            for (int i = lBeepQueue.size() - 1; i >= 0; --i) {
                station::TStationBeepSignal* pBeep = lBeepQueue.at(i);
                const quint32 nTime = static_cast<quint32>(pBeep->nTime);
                // A beep whose time has passed is dropped; without a master time none has.
                if (nTime > 1 && nMasterTime != 0 && MasterTime::isBefore(nTime, nMasterTime)) {
                    lBeepQueue.removeAt(i);
                    delete pBeep;
                    continue;
                }
                // The earliest remaining beep is chosen, with a wrap-aware comparison.
                if (!pCurrentBeep || MasterTime::isBefore(nTime, static_cast<quint32>(pCurrentBeep->nTime)))
                    pCurrentBeep = pBeep;
            }
            if (!pCurrentBeep)
                return;
            sendBeepCommand(pCurrentBeep, Beep_Sent);
            return;
        }
        case Beep_Sent:
        case Beep_CancelSent:
            // Answered, or given up to be sent again from idle.
            if (!takeCommandAnswer() && !isCommandUnanswered())
                return;
            eBeepMachineState = Beep_Idle;
            continue;
        default:
            eBeepMachineState = Beep_Idle;
            continue;
        }
    }
}

ser_com_messages::TMessage Station::beepMessage(station::TStationID nId, const station::TStationBeepSignal& sBeep)
{
    ser_com_messages::TMessage sMessage;
    sMessage.nCode = ser_com_messages::Command::StationBeep;
    // Layout: station id, time in four bytes with the most significant first, the tone divider,
    // then three bytes each holding an on and off duration in tenths as two nibbles.
    sMessage.nDataLength = 9;
    sMessage.aData[0] = nId;
    const quint32 nTime = static_cast<quint32>(sBeep.nTime);
    sMessage.aData[1] = static_cast<quint8>(nTime >> 24);
    sMessage.aData[2] = static_cast<quint8>(nTime >> 16);
    sMessage.aData[3] = static_cast<quint8>(nTime >> 8);
    sMessage.aData[4] = static_cast<quint8>(nTime);

    const qint32 nFrequency = qBound(975, sBeep.nFrequency, 8000);
    // Example: 1000 Hz gives 249; 8000 Hz gives 30; 975 Hz gives 255.
    uint nDivider = static_cast<uint>(250000 / nFrequency - 1);
    clampValue(nDivider, 30, 255);
    sMessage.aData[5] = static_cast<quint8>(nDivider);

    // A negative duration counts as too long.
    auto tenths = [](qint32 nMs) {
        uint nValue = static_cast<uint>(nMs);
        // Durations are clamped to 1500 ms, so a value is at most 15 and fits a nibble; 1234 ms
        // gives 12.
        clampValue(nValue, 0, 1500);
        return static_cast<quint8>(nValue / 100);
    };
    sMessage.aData[6] = static_cast<quint8>(tenths(sBeep.nTime1_ON) << 4 | tenths(sBeep.nTime1_OFF));
    sMessage.aData[7] = static_cast<quint8>(tenths(sBeep.nTime2_ON) << 4 | tenths(sBeep.nTime2_OFF));
    sMessage.aData[8] = static_cast<quint8>(tenths(sBeep.nTime3_ON) << 4 | tenths(sBeep.nTime3_OFF));
    return sMessage;
}

void Station::sendBeepCommand(const station::TStationBeepSignal* pBeep, int eSentState)
{
    emit onSendMessage_signal(beepMessage(nStationID, *pBeep));
    // The deadline and the message count restart, and the last beeping state is reset, so the
    // answer is judged on reports that arrive after the send.
    nBeepDeadline = pcNow() + CommandRepeatMs;
    nMessagesSinceCommand = 0;
    eLastBeepingState = 0;
    eBeepMachineState = eSentState;
}

bool Station::takeCommandAnswer()
{
    if (eBeepMachineState == Beep_Sent) {
        // A beep counts as answered once the station reports it pending; it then leaves the queue.
        if (eLastBeepingState != station::Beeping_Pending && eLastBeepingState != station::Beeping_PendingHeld)
            return false;
        lBeepQueue.removeOne(pCurrentBeep);
        delete pCurrentBeep;
        pCurrentBeep = nullptr;
        return true;
    }
    // A cancel counts as answered once the station reports idle, and that clears the request.
    if (bCancelRequested && eLastBeepingState != station::Beeping_Idle)
        return false;
    bCancelRequested = false;
    return true;
}

bool Station::isCommandUnanswered() const
{
    // Given up after more than 2 own messages, or once the 2000 ms deadline has passed.
    return nMessagesSinceCommand > CommandRepeatMessages || pcNow() > nBeepDeadline;
}
