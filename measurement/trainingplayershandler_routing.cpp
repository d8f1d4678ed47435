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
    emit onRenderer_IndicateStationActivity_signal(nID);
}

void TrainingPlayersHandler::routePassage(station::TStationPosition ePosition, const EventsGroup* pGroup,
                                          const StationConnectionStates& oStates)
{
    if (pHeldRun && heldRunMayTake(ePosition, pGroup) && offerToRun(pHeldRun, ePosition, pGroup, oStates))
        return;
    if (pNextPlayer && isUsableGroup(pGroup) && startsNextRun(ePosition, pGroup)) {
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

bool TrainingPlayersHandler::isCommonCourse() const
{
    return oTemplate.runType == Training::RunType_Common;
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

void TrainingPlayersHandler::onStationSensorActivity_slot(station::TStationID nID, station::TStationPosition ePosition)
{
    Q_UNUSED(nID)
    // Where the passages decide, a sensor only says somebody is at a gate.
    if (decidesRuns() || !pPendingRun || !pPendingRun->wouldRestart(ePosition))
        return;
    sensorAsksRestart();
}

void TrainingPlayersHandler::onStationSensorCovered_slot(station::TStationID nID, station::TStationPosition ePosition,
                                                         uint nStartTime, uint nDuration)
{
    Q_UNUSED(nID)
    Q_UNUSED(nStartTime)
    if (decidesRuns() || !pPendingRun || !pPendingRun->wouldRestartByCovering(ePosition, nDuration))
        return;
    sensorAsksRestart();
}

void TrainingPlayersHandler::sensorAsksRestart()
{
    Run* pRun = pPendingRun.data();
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

QString TrainingPlayersHandler::noFinishNote(const TrainingPlayerItem* pOwner)
{
    return tr("The run of %1 had no finish and is not kept.").arg(nameOf(pOwner));
}

void TrainingPlayersHandler::removeUnfinishedRun(Run* pRun, const char* pWhy, const QString& sNote, bool bTell)
{
    TrainingPlayerItem* pOwner = ownerOf(pRun);
    if (pWhy)
        SYSLOG_FUNC('I', "the run of %s had no finish and is removed (%s)", qUtf8Printable(nameOf(pOwner)), pWhy);
    const bool bPending = (pRun == pPendingRun);
    // The station display still shows its time while no later run counts there.
    const bool bShownLast = ownsDisplay(pRun);
    // A save may have written the time it showed.
    if (pOwner && pRun->isFinished())
        markEdited();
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
    else if (bShownLast)
        emit onExtDisplay_StopMeassurement_signal(0);
    if (pCollectedNotes) {
        // The receiver is gone: the runs it leaves are named once, together.
        tellRunNote(!sNote.isEmpty() ? sNote
                    : pOwner         ? tr("The run of %1 in progress was not recorded.").arg(nameOf(pOwner))
                                     : tr("The run in progress was not recorded."));
    } else if (bTell) {
        tellRunNote(sNote.isEmpty() ? noFinishNote(pOwner) : sNote);
    }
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
