// The routing of the stations' groups to the runs of the training's persons:
// a passage belongs to a runner by its gate and its time stamp, never by when
// its report arrives. On a common course runners pass the gates in the order
// they started: a passage of a gate between start and finish, or of the
// finish, goes to the earliest started run on the course that has not passed
// that gate, that a sprinter could have brought there by then, and that is not
// long overdue by its own pace. A start passage while a run is under way
// starts the next person's run when one is chosen (the run under way stays on
// the course); without a choice it is a false start as long as the runner has
// passed no gate, and nobody's run once the runner has.

#include "trainingplayershandler.h"

#include "logger.h"
#include "mastertime.h"
#include "player.h"
#include "stationhandler.h"
#include "systempreferencies.h"

#include <algorithm>

void TrainingPlayersHandler::onStationTimeEvent_slot(station::TStationID nID, station::TStationPosition ePosition,
                                                     EventsGroup* const oEventsGroup,
                                                     StationConnectionStates oStationStates)
{
    if (decidesRuns()) {
        decidePassage(ePosition, oEventsGroup);
        emit onRenderer_IndicateStationActivity_signal(nID);
        return;
    }
    routePassage(ePosition, oEventsGroup, oStationStates);
    if (ePosition == station::Position_Start) {
        // A start may be the one a gate passage that nobody could take was
        // waiting for (the start's report came late): they are offered again.
        const QList<TOrphan> lWaiting = lOrphans;
        lOrphans.clear();
        for (const TOrphan& sOrphan : lWaiting) {
            // Taken meanwhile by the start's own replay of the station's groups.
            if (lTakenIds.contains(sOrphan.oGroup.nID))
                continue;
            if (!offerToRunsUnderWay(sOrphan.ePosition, &sOrphan.oGroup, oStationStates))
                lOrphans.append(sOrphan);
        }
    } else if (oEventsGroup && isUsableGroup(oEventsGroup) && isCommonCourse()
               && !lTakenIds.contains(oEventsGroup->nID)) {
        if (ePosition != station::Position_Finish || !judgeTooFastFinish(nID, oEventsGroup))
            lOrphans.append(TOrphan{*oEventsGroup, ePosition});
    }
    // A report is late by seconds: older passages nobody took are nobody's.
    quint32 nNow = 0;
    if (stations() && stations()->masterTimeNow(nNow)) {
        lOrphans.erase(std::remove_if(lOrphans.begin(), lOrphans.end(),
                                      [nNow](const TOrphan& s) {
                                          return MasterTime::elapsed(s.oGroup.nLongestStart, nNow) > OrphanKeepMs;
                                      }),
                       lOrphans.end());
    }
    emit onRenderer_IndicateStationActivity_signal(nID);
}

void TrainingPlayersHandler::routePassage(station::TStationPosition ePosition, const EventsGroup* pGroup,
                                          const StationConnectionStates& oStates)
{
    // A start made before the coach's last choices belongs to whom the coach
    // had chosen then (its report came late); the person chosen since stays
    // chosen for the next start. "Before" is before the passage was over: a
    // choice made while the athlete still stands in the start beam is theirs.
    uint nThenId = 0;
    if (ePosition == station::Position_Start && isUsableGroup(pGroup) && isCommonCourse()
        && choiceAfter(pGroup->nLatestEnd, nThenId)) {
        TrainingPlayerItem* pThen = playerItemById(nThenId);
        TrainingPlayerItem* pLater = isRunInProgress() ? pNextPlayer : pCurrentPlayer;
        // That person may already be on the way, from an earlier start: then
        // it is their false start, or, after their first gate, nobody's.
        const quint32 nTime = startStamp(pGroup);
        if (Run* pThenRun = runStartedBefore(pThen, nTime)) {
            if (pThenRun->passedInnerGateBefore(nTime)) {
                SYSLOG_FUNC('I', "start passage stamped %u is nobody's: %s was on the course past a gate", nTime,
                            qUtf8Printable(nameOf(pThen)));
                if (stations())
                    stations()->removeGroup(ePosition, pGroup->nID);
            } else {
                offerToRun(pThenRun, ePosition, pGroup, oStates);
            }
            return;
        }
        if (pThen != pLater && (pThen || isRunInProgress())) {
            TrainingPlayerItem* const pSavedCurrent = pCurrentPlayer;
            TrainingPlayerItem* const pSavedNext = pNextPlayer;
            if (isRunInProgress()) {
                pNextPlayer = pThen;
            } else {
                dropWaitingRunOfAnother(pThen);
                pCurrentPlayer = pThen;
                pNextPlayer = nullptr;
            }
            routeAsChosen(ePosition, pGroup, oStates);
            if (pThen && pPendingRun && ownerOf(pPendingRun.data()) == pThen) {
                // The late start began that person's run: the later choice waits for the next start.
                if (pLater && pCurrentPlayer != pLater)
                    pNextPlayer = pLater;
            } else {
                // Nobody's passage, or a restart: the choices stand as they were.
                pCurrentPlayer = pSavedCurrent;
                pNextPlayer = pSavedNext;
            }
            return;
        }
    }
    routeAsChosen(ePosition, pGroup, oStates);
}

Run* TrainingPlayersHandler::runStartedBefore(const TrainingPlayerItem* pItem, quint32 nTime) const
{
    if (!pItem)
        return nullptr;
    QList<Run*> lRuns = runsOnCourse();
    for (const QPointer<Run>& pRun : lFinishedRuns) {
        if (pRun)
            lRuns.append(pRun.data());
    }
    Run* pLatest = nullptr;
    uint nLatest = 0;
    for (Run* pRun : qAsConst(lRuns)) {
        uint nStart = 0;
        if (ownerOf(pRun) != pItem || !pRun->startTime(nStart) || !MasterTime::isBefore(nStart, nTime))
            continue;
        uint nFinish = 0;
        if (pRun->finishTime(nFinish) && !MasterTime::isBefore(nTime, nFinish))
            continue;
        if (!pLatest || MasterTime::isAfter(nStart, nLatest)) {
            pLatest = pRun;
            nLatest = nStart;
        }
    }
    return pLatest;
}

quint32 TrainingPlayersHandler::startStamp(const EventsGroup* pGroup) const
{
    return Run::passageTime(station::Position_Start, pGroup, oTemplate.getStartType(),
                            SystemPreferencies::instance()->stationFilter());
}

bool TrainingPlayersHandler::choiceAfter(quint32 nTime, uint& nThenId) const
{
    for (const TChoice& sChoice : lChoices) {
        if (MasterTime::isAfter(sChoice.nAt, nTime)) {
            nThenId = sChoice.nBeforeId;
            return true;
        }
    }
    return false;
}

void TrainingPlayersHandler::noteChoice(TrainingPlayerItem* pItem)
{
    quint32 nNow = 0;
    if (!stations() || !stations()->masterTimeNow(nNow))
        return;
    const TrainingPlayerItem* pBefore = isRunInProgress() ? pNextPlayer : pCurrentPlayer;
    lChoices.append(TChoice{nNow, idOf(pBefore), idOf(pItem)});
    // A report is late by seconds, not by a whole run of choices.
    while (lChoices.size() > 8)
        lChoices.removeFirst();
}

void TrainingPlayersHandler::routeAsChosen(station::TStationPosition ePosition, const EventsGroup* pGroup,
                                           const StationConnectionStates& oStates)
{
    if (isUsableGroup(pGroup) && isCommonCourse() && ePosition != station::Position_Start
        && passageOfARunnerAhead(ePosition, pGroup, oStates))
        return;
    if (pHeldRun && heldRunMayTake(ePosition, pGroup) && offerToRun(pHeldRun, ePosition, pGroup, oStates))
        return;
    if (ePosition == station::Position_Start && isUsableGroup(pGroup) && isCommonCourse() && !isRunInProgress()
        && startDuringAFinishedRun(pGroup))
        return;
    if (isUsableGroup(pGroup) && isCommonCourse()) {
        if (ePosition != station::Position_Start) {
            if (offerToRunsOnCourse(ePosition, pGroup, oStates))
                return;
        } else if (isRunInProgress() && startPassageDuringRun(ePosition, pGroup)) {
            return;
        }
    } else if (pNextPlayer && isUsableGroup(pGroup) && startsNextRun(ePosition, pGroup)) {
        // Lap and shuttle courses measure one runner at a time: the start of
        // the chosen person ends the run under way without a time.
        handOverToNextPlayer();
    }
    if (pPendingRun) {
        offerToRun(pPendingRun, ePosition, pGroup, oStates);
        return;
    }
    if (eMeassuringState != Training::Measuring) {
        // The run is nobody's, a test; the person chosen for START stays
        // chosen: the end of this run or START brings them back.
        if (pCurrentPlayer && !pNextPlayer)
            pNextPlayer = pCurrentPlayer;
        pCurrentPlayer = nullptr;
    } else if (!pCurrentPlayer) {
        if (pNextPlayer)
            makeNextPlayerCurrent();
        else if (!lPlayers.isEmpty())
            pCurrentPlayer = lPlayers.first();
    }
    destroyRun(pOwnedRun);
    Run* pRun = createConnectedRun();
    // The person's rest ends where the next run begins.
    if (pCurrentPlayer && pCurrentPlayer->state() == TrainingPlayerItem::State_Resting)
        pCurrentPlayer->countRest(restClockNow());
    if (pRun) {
        pPendingRun = pRun;
        if (!pCurrentPlayer || !pCurrentPlayer->addRun(pRun))
            pOwnedRun = pRun;
    }
    // A run beyond the person's runs is measured as nobody's: no view may
    // show it under the person's name, as it is never stored as theirs.
    emit onRenderer_UpdatePlayerItem_signal(pOwnedRun ? nullptr : pCurrentPlayer);
    // Without a run (a template without run or start type) the group is dropped.
    if (pPendingRun)
        offerToRun(pPendingRun, ePosition, pGroup, oStates);
}

bool TrainingPlayersHandler::passageOfARunnerAhead(station::TStationPosition ePosition, const EventsGroup* pGroup,
                                                   const StationConnectionStates& oStates)
{
    // Runners pass a gate in the order they started. A passage stamped before
    // one that a runner has already been given there is that runner's (its
    // report came late); the later one goes on to the runner behind.
    QList<Run*> lRuns;
    for (const QPointer<Run>& pRun : qAsConst(lFinishedRuns)) {
        if (pRun)
            lRuns.append(pRun.data());
    }
    for (Run* pRun : runsOnCourse()) {
        if (!lRuns.contains(pRun))
            lRuns.append(pRun);
    }
    std::stable_sort(lRuns.begin(), lRuns.end(), [](const Run* a, const Run* b) {
        uint nA = 0;
        uint nB = 0;
        a->startTime(nA);
        b->startTime(nB);
        return MasterTime::isBefore(nA, nB);
    });
    const quint32 nTime = lRuns.isEmpty() ? 0 : lRuns.first()->passageTime(ePosition, pGroup);
    for (Run* pRun : qAsConst(lRuns)) {
        quint32 nHeld = 0;
        if (!pRun->passedAt(ePosition, nHeld) || !MasterTime::isBefore(nTime, nHeld))
            continue;
        EventsGroup oLater;
        if (!pRun->retakeGate(ePosition, pGroup, oLater))
            continue;
        noteTaken(pGroup->nID);
        SYSLOG_FUNC('I', "passage stamped %u at position %d is %s's, reported late; the one stamped %u goes on",
                    nTime, int(ePosition), qUtf8Printable(nameOf(ownerOf(pRun))), nHeld);
        routePassage(ePosition, &oLater, oStates);
        return true;
    }
    return false;
}

bool TrainingPlayersHandler::startDuringAFinishedRun(const EventsGroup* pGroup)
{
    // Stamped while the person about to run was on the course past a gate
    // (the report came after that run finished): somebody else's crossing,
    // nobody's run.
    const quint32 nTime = startStamp(pGroup);
    // Nobody chosen next at the passage's time (or the runner themselves),
    // whoever has been chosen since.
    uint nThenId = 0;
    const bool bChosenSince = choiceAfter(pGroup->nLatestEnd, nThenId);
    for (const QPointer<Run>& pRun : qAsConst(lFinishedRuns)) {
        uint nStart = 0;
        uint nFinish = 0;
        quint32 nGate = 0;
        const TrainingPlayerItem* pOwner = pRun ? ownerOf(pRun) : nullptr;
        const bool bOwnersTime =
            pOwner == pCurrentPlayer || (bChosenSince && (nThenId == 0 || nThenId == idOf(pOwner)));
        if (!pRun || !bOwnersTime || !pRun->startTime(nStart) || !pRun->finishTime(nFinish)
            || !MasterTime::isBefore(nTime, nFinish) || !MasterTime::isAfter(nTime, nStart))
            continue;
        for (const RunStationEvents* pGate : pRun->stationEvents()) {
            if (station::isIntermediatePosition(pGate->ePosition) && pRun->passedAt(pGate->ePosition, nGate)
                && MasterTime::isBefore(nGate, nTime)) {
                SYSLOG_FUNC('I', "start passage stamped %u is nobody's: %s was on the course past a gate", nTime,
                            qUtf8Printable(nameOf(pOwner)));
                if (stations())
                    stations()->removeGroup(station::Position_Start, pGroup->nID);
                return true;
            }
        }
    }
    return false;
}

bool TrainingPlayersHandler::offerToRunsUnderWay(station::TStationPosition ePosition, const EventsGroup* pGroup,
                                                 const StationConnectionStates& oStates)
{
    if (passageOfARunnerAhead(ePosition, pGroup, oStates))
        return true;
    if (pHeldRun && offerToRun(pHeldRun, ePosition, pGroup, oStates))
        return true;
    if (offerToRunsOnCourse(ePosition, pGroup, oStates))
        return true;
    return pPendingRun && offerToRun(pPendingRun, ePosition, pGroup, oStates);
}

bool TrainingPlayersHandler::isCommonCourse() const
{
    return oTemplate.runType == Training::RunType_Common;
}

bool TrainingPlayersHandler::courseHasInnerGate() const
{
    const QList<TRunGate>& lGates = oCourse.gates();
    return std::any_of(lGates.cbegin(), lGates.cend(),
                       [](const TRunGate& sGate) { return station::isIntermediatePosition(sGate.ePosition); });
}

bool TrainingPlayersHandler::heldRunMayTake(station::TStationPosition ePosition, const EventsGroup* pGroup) const
{
    if (ePosition != station::Position_Start || !pHeldRun || !isUsableGroup(pGroup))
        return true;
    // A start stamped after the held run's own is that runner's restart only
    // while the runner is still the one who runs and nobody else is on the way.
    uint nStart = 0;
    if (!pHeldRun->startTime(nStart) || !MasterTime::isAfter(pHeldRun->passageTime(ePosition, pGroup), nStart))
        return true;
    return ownerOf(pHeldRun) == pCurrentPlayer && !pNextPlayer && !isRunInProgress();
}

QList<Run*> TrainingPlayersHandler::runsOnCourse() const
{
    QList<Run*> lRuns;
    for (const QPointer<Run>& pAhead : lAheadRuns) {
        if (pAhead && pAhead->runState() == Run::RunState_Running)
            lRuns.append(pAhead.data());
    }
    if (isRunInProgress())
        lRuns.append(pPendingRun.data());
    return lRuns;
}

bool TrainingPlayersHandler::offerToRunsOnCourse(station::TStationPosition ePosition, const EventsGroup* pGroup,
                                                 const StationConnectionStates& oStates)
{
    const QList<Run*> lRuns = runsOnCourse();
    for (Run* pRun : lRuns) {
        if (!pRun->couldTakePassage(ePosition, pGroup))
            continue;
        const quint32 nTime = pRun->passageTime(ePosition, pGroup);
        // A runner long overdue by their own pace has missed this gate: the
        // passage is a runner's behind them, if one can have made it.
        if (pRun->isOverdueAt(ePosition, nTime))
            continue;
        if (!offerToRun(pRun, ePosition, pGroup, oStates))
            continue;
        if (ePosition == station::Position_Finish)
            dropRunsThatMissedTheFinish(nTime);
        return true;
    }
    return false;
}

void TrainingPlayersHandler::dropRunsThatMissedTheFinish(quint32 nTime)
{
    // Started earlier, still without a finish and long overdue when a runner
    // behind them finished: theirs is taken as missed (a report of it later
    // still finds no run: no time rather than a doubtful one).
    const QList<QPointer<Run>> lAhead = lAheadRuns;
    for (const QPointer<Run>& pRun : lAhead) {
        if (pRun && pRun->runState() == Run::RunState_Running && pRun->isOverdueAt(station::Position_Finish, nTime))
            removeUnfinishedRun(pRun, "a runner behind finished first");
    }
}

bool TrainingPlayersHandler::startPassageDuringRun(station::TStationPosition ePosition, const EventsGroup* pGroup)
{
    Run* pRun = pPendingRun.data();
    uint nStart = 0;
    const quint32 nTime = pRun->passageTime(ePosition, pGroup);
    if (!pRun->startTime(nStart) || !MasterTime::isAfter(nTime, nStart)) {
        // Stamped before the run under way began, for a person chosen before
        // it (its report came late): that person is on the course ahead.
        if (pNextPlayer && pNextPlayer != ownerOf(pRun) && startRunAhead(pNextPlayer, ePosition, pGroup))
            return true;
        // Else a late report of a crossing of the runner who started next
        // after it (whose start may prove a stray's): that run judges it.
        Run* pNext = nullptr;
        uint nNextStart = 0;
        for (Run* pOnCourse : runsOnCourse()) {
            uint nOther = 0;
            if (pOnCourse->startTime(nOther) && MasterTime::isAfter(nOther, nTime)
                && (!pNext || MasterTime::isBefore(nOther, nNextStart))) {
                pNext = pOnCourse;
                nNextStart = nOther;
            }
        }
        if (pNext && pNext != pRun) {
            offerToRun(pNext, ePosition, pGroup, StationConnectionStates::allConnected());
            return true;
        }
        return false;
    }
    if (pNextPlayer) {
        // The chosen person starts. A runner who has passed a gate, on a
        // course of known distances, and is not long overdue by that pace is
        // still on the way and stays on the course; any other run missed its
        // finish (without a pace nothing tells a slow runner from a missed
        // finish, and the chosen person's run must not be lost to it).
        const QList<Run*> lRuns = runsOnCourse();
        for (Run* pOnCourse : lRuns) {
            // Judged as of a report's delay ago: the finish may be on its way.
            const quint32 nReported = nTime - LateReportMs;
            const bool bOnTheWay = pOnCourse->cannotHaveFinishedBy(nTime) || pOnCourse->mayStillReachFirstGate(nReported)
                || (pOnCourse->hasPassedInnerGate() && !pOnCourse->gateDistances().isEmpty()
                    && !pOnCourse->isOverdueAt(station::Position_Finish, nReported));
            if (!bOnTheWay) {
                if (pOnCourse == pPendingRun)
                    SYSLOG_FUNC('I', "the run of %s had no finish and is removed; %s runs next",
                                qUtf8Printable(nameOf(ownerOf(pOnCourse))), qUtf8Printable(nameOf(pNextPlayer)));
                removeUnfinishedRun(pOnCourse, pOnCourse == pPendingRun ? nullptr : "the next start came long after");
            }
        }
        if (pPendingRun)
            lAheadRuns.append(pPendingRun);
        pPendingRun = nullptr;
        makeNextPlayerCurrent();
        return false;
    }
    if (pRun->isOverdueAt(station::Position_Finish, nTime)) {
        // The runner missed the finish: the start is theirs again.
        SYSLOG_FUNC('I', "the run of %s had no finish; the start stamped %u begins it again",
                    qUtf8Printable(nameOf(ownerOf(pRun))), nTime);
        pRun->restart();
        runRestarted();
        return false;
    }
    if (pRun->passedInnerGateBefore(nTime)) {
        SYSLOG_FUNC('I', "start passage stamped %u is nobody's: %s is on the course past a gate", nTime,
                    qUtf8Printable(nameOf(ownerOf(pRun))));
        if (stations())
            stations()->removeGroup(ePosition, pGroup->nID);
        return true;
    }
    // Before the runner's first gate: a false start, which the run itself takes.
    return false;
}

bool TrainingPlayersHandler::startRunAhead(TrainingPlayerItem* pItem, station::TStationPosition ePosition,
                                           const EventsGroup* pGroup)
{
    Run* pRun = createConnectedRun();
    if (!pRun)
        return false;
    if (!pItem->addRun(pRun)) {
        destroyRunNow(pRun);
        return false;
    }
    if (!offerToRun(pRun, ePosition, pGroup, StationConnectionStates::allConnected())) {
        pItem->removeRun(pItem->runs().indexOf(pRun));
        return false;
    }
    // The person's rest ended where this run began.
    if (pItem->state() == TrainingPlayerItem::State_Resting)
        pItem->countRest(restClockNow());
    pItem->setState(TrainingPlayerItem::State_Running);
    uint nStart = 0;
    pRun->startTime(nStart);
    int i = 0;
    uint nOther = 0;
    while (i < lAheadRuns.size() && lAheadRuns.at(i) && lAheadRuns.at(i)->startTime(nOther)
           && MasterTime::isBefore(nOther, nStart))
        ++i;
    lAheadRuns.insert(i, pRun);
    SYSLOG_FUNC('I', "start stamped %u, reported late, is %s's: on the course ahead of %s", nStart,
                qUtf8Printable(nameOf(pItem)), qUtf8Printable(nameOf(pCurrentPlayer)));
    pNextPlayer = nullptr;
    refreshPlayers({idOf(pItem)});
    return true;
}

void TrainingPlayersHandler::destroyRunNow(Run* pRun)
{
    QPointer<Run> pGoing(pRun);
    destroyRun(pGoing);
}

void TrainingPlayersHandler::onStationSensorActivity_slot(station::TStationID nID, station::TStationPosition ePosition)
{
    Q_UNUSED(nID)
    // Where the passages decide, a sensor only says somebody is at a gate.
    if (decidesRuns() || !pPendingRun || !pPendingRun->wouldRestart(ePosition))
        return;
    quint32 nNow = 0;
    const bool bTimed = stations() && stations()->masterTimeNow(nNow);
    sensorAsksRestart(bTimed, nNow, false);
}

void TrainingPlayersHandler::onStationSensorCovered_slot(station::TStationID nID, station::TStationPosition ePosition,
                                                         uint nStartTime, uint nDuration)
{
    Q_UNUSED(nID)
    if (decidesRuns() || !pPendingRun || !pPendingRun->wouldRestartByCovering(ePosition, nDuration))
        return;
    sensorAsksRestart(true, nStartTime, true);
}

void TrainingPlayersHandler::sensorAsksRestart(bool bTimed, quint32 nTime, bool bStanding)
{
    Run* pRun = pPendingRun.data();
    if (pRun->runType() == Training::RunType_Common) {
        // The sensor tells only that somebody is at the start; the passage's
        // report, with its time stamp, decides whose (a false start moves the
        // run's start, a crossing after the runner's first gate is nobody's),
        // also when the report of the runner's gate is still on its way. The
        // sensor ends the run under way only when that run is long overdue
        // (with a person chosen, even had its finish's report come a radio
        // delay late), or, with nobody chosen, when somebody stands in the
        // start beam: the next start being made ready.
        const quint32 nJudged = pNextPlayer ? nTime - LateReportMs : nTime;
        const bool bOverdue = bTimed && pRun->isOverdueAt(station::Position_Finish, nJudged);
        if (!bOverdue && (pNextPlayer || !bStanding))
            return;
    }
    if (pNextPlayer) {
        handOverToNextPlayer();
    } else {
        pRun->restart();
        runRestarted();
    }
}

void TrainingPlayersHandler::runRestarted()
{
    emit onRenderer_UpdateRun_signal(nullptr, nullptr);
    emit onExtDisplay_StopMeassurement_signal(0);
}

bool TrainingPlayersHandler::startsNextRun(station::TStationPosition ePosition, const EventsGroup* pGroup) const
{
    const Run* pRun = pPendingRun.data();
    uint nStart = 0;
    if (!isRunInProgress() || !pRun->startTime(nStart) || !MasterTime::isAfter(pGroup->nLongestStart, nStart))
        return false;
    return pRun->wouldRestart(ePosition) || pRun->wouldRestartByCovering(ePosition, pGroup->longestDuration());
}

void TrainingPlayersHandler::removeUnfinishedRun(Run* pRun, const char* pWhy, const QString& sNote)
{
    TrainingPlayerItem* pOwner = ownerOf(pRun);
    if (pWhy)
        SYSLOG_FUNC('I', "the run of %s had no finish and is removed (%s)", qUtf8Printable(nameOf(pOwner)), pWhy);
    const bool bPending = (pRun == pPendingRun);
    // The removal hook forgets the pending, held and ahead pointers.
    if (pOwner) {
        pOwner->removeRun(pOwner->runs().indexOf(pRun));
        if (pOwner->state() == TrainingPlayerItem::State_Running && pOwner->runningRunIndex() < 0)
            pOwner->setState(TrainingPlayerItem::State_Ready);
    } else if (pRun == pOwnedRun) {
        destroyRun(pOwnedRun);
    } else {
        forgetRuns({pRun});
    }
    if (bPending)
        runRestarted();
    emit onRunNote_signal(sNote.isEmpty() ? tr("The run of %1 had no finish and is not kept.").arg(nameOf(pOwner))
                                          : sNote);
    refreshPlayers({idOf(pOwner)});
}

void TrainingPlayersHandler::handOverToNextPlayer()
{
    Run* pUnfinished = pPendingRun.data();
    TrainingPlayerItem* pOwner = ownerOf(pUnfinished);
    SYSLOG_FUNC('I', "the run of %s had no finish and is removed; %s runs next", qUtf8Printable(nameOf(pOwner)),
                qUtf8Printable(nameOf(pNextPlayer)));
    if (pUnfinished)
        removeUnfinishedRun(pUnfinished, nullptr);
    pPendingRun = nullptr;
    // The tempo beeps were the ended run's.
    emit onStationBeep_CancelAll_signal(station::NoStationID);
    makeNextPlayerCurrent();
    refreshPlayers({idOf(pOwner), idOf(pCurrentPlayer)});
}

QString TrainingPlayersHandler::nameOf(const TrainingPlayerItem* pItem)
{
    return pItem && pItem->player() ? pItem->player()->displayName() : QStringLiteral("nobody");
}
