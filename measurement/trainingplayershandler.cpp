#include "trainingplayershandler.h"

#include "applicationstatehandler.h"
#include "logger.h"
#include "mastertime.h"
#include "player.h"
#include "rfidmanager.h"
#include "runfactory.h"
#include "speedcomputation.h"
#include "stationhandler.h"
#include "systempreferencies.h"

#include <QPair>
#include <QVarLengthArray>

#include <algorithm>

TrainingPlayersHandler* TrainingPlayersHandler::instance(QObject* parent)
{
    return SingleInstance<TrainingPlayersHandler>::obtain(parent);
}

TrainingPlayersHandler::TrainingPlayersHandler(QObject* parent) : QObject(parent)
{
    // Runs only while measuring: entering that state starts it. It only says
    // when to look: the rest itself is read from the clock.
    oRestTimer.setInterval(1000);
    oRestClock.start();
    connect(&oRestTimer, &QTimer::timeout, this, &TrainingPlayersHandler::onRestTime_TimerTimeout_slot);
}

TrainingPlayersHandler::~TrainingPlayersHandler()
{
    oRestTimer.stop();
    // Nobody listens any more: the views may already be gone.
    blockSignals(true);
    clearPlayers();
    destroyRun(pOwnedRun);
    SingleInstance<TrainingPlayersHandler>::forget(this);
}

StationHandler* TrainingPlayersHandler::stations() const
{
    return pStationHandler.data();
}

void TrainingPlayersHandler::markEdited()
{
    ApplicationStateHandler::instance()->setEdited(true);
}

// ---------------------------------------------------------------- runs

Run* TrainingPlayersHandler::createConnectedRun()
{
    Run* pRun = createRun(this, oTemplate);
    if (pRun) {
        connectRun(pRun, true);
        pRun->setGateDistances(gateDistancesInMetres());
    }
    return pRun;
}

QMap<int, double> TrainingPlayersHandler::gateDistancesInMetres() const
{
    // A lap course passes its gates once per lap: no single distance from the start.
    QMap<int, double> mMetres;
    if (oTemplate.runType != Training::RunType_Common && oTemplate.runType != Training::RunType_Shuttle)
        return mMetres;
    const QList<TRunGate>& lGates = oCourse.gates();
    if (lGates.isEmpty())
        return mMetres;
    for (const TRunGate& sGate : lGates) {
        const int nDistance = oCourse.gateDistance(lGates.first(), sGate);
        if (nDistance >= 0)
            mMetres.insert(sGate.ePosition, distanceInMetres(nDistance));
    }
    return mMetres;
}

void TrainingPlayersHandler::connectRun(Run* pRun, bool bConnect)
{
    if (bConnect) {
        connect(pRun, &Run::onAcceptedEventsGroup_signal, this,
                &TrainingPlayersHandler::onRun_AcceptedEventsGroup_slot);
        connect(pRun, &Run::onStart_signal, this, &TrainingPlayersHandler::onRun_Start_slot);
        connect(pRun, &Run::onFinish_signal, this, &TrainingPlayersHandler::onRun_Finish_slot);
    } else {
        disconnect(pRun, nullptr, this, nullptr);
    }
}

void TrainingPlayersHandler::forgetRuns(const QList<Run*>& lRuns)
{
    for (Run* pRun : lRuns) {
        if (!pRun)
            continue;
        if (pHeldRun == pRun)
            pHeldRun = nullptr;
        if (pPendingRun == pRun)
            pPendingRun = nullptr;
        if (pOwnedRun == pRun)
            pOwnedRun = nullptr;
        lAheadRuns.removeAll(pRun);
        lFinishedRuns.removeAll(pRun);
        connectRun(pRun, false);
    }
}

bool TrainingPlayersHandler::destroyRun(QPointer<Run>& pRun)
{
    if (!pRun)
        return false;
    Run* pGoing = pRun.data();
    forgetRuns({pGoing});
    pRun = nullptr;
    delete pGoing;
    return true;
}

bool TrainingPlayersHandler::offerToRun(Run* pRun, station::TStationPosition ePosition, const EventsGroup* pGroup,
                                        const StationConnectionStates& oStates)
{
    if (!pRun || !pGroup)
        return false;
    const quint32 nGroupId = pGroup->nID;
    // The run answers with its signals inside processEvent; the group's id is
    // taken first because those answers may already drop the station's copy.
    const bool bTaken = pRun->processEvent(ePosition, pGroup, oStates);
    if (bTaken)
        noteTaken(nGroupId);
    if (bTaken && stations())
        stations()->removeGroup(ePosition, nGroupId);
    return bTaken;
}

void TrainingPlayersHandler::noteTaken(quint32 nGroupId)
{
    lTakenIds.append(nGroupId);
    while (lTakenIds.size() > 64)
        lTakenIds.removeFirst();
}

TrainingPlayerItem* TrainingPlayersHandler::createItem(Player* pPlayer)
{
    return hookItem(new TrainingPlayerItem(this, pPlayer, nMaxRuns));
}

TrainingPlayerItem* TrainingPlayersHandler::createItem(std::unique_ptr<Player> pOwnRecord)
{
    return hookItem(new TrainingPlayerItem(this, std::move(pOwnRecord), nMaxRuns));
}

TrainingPlayerItem* TrainingPlayersHandler::hookItem(TrainingPlayerItem* pItem)
{
    // Every deletion of a person's runs passes here first, so that no held,
    // pending or owned pointer outlives its run.
    pItem->setRunsRemovalHook([this](TrainingPlayerItem*, const QList<Run*>& lGoing) { forgetRuns(lGoing); });
    return pItem;
}

// ---------------------------------------------------------------- template

void TrainingPlayersHandler::setTemplate(const TemplateParams& oTemplateParams, bool bReset)
{
    if (bReset) {
        clearTraining();
        clearTrainingDateTime();
    }
    emit onRenderer_UpdatePlayerItem_signal(nullptr);
    emit onRenderer_UpdateRun_signal(nullptr, nullptr);

    oTemplate = oTemplateParams;
    if (oTemplate.nrOfRuns != nMaxRuns)
        setMaxRuns(oTemplate.nrOfRuns);

    eRunType = oTemplate.runType;
    oCourse.setTemplate(oTemplate);
    oBeeps.setTemplate(oTemplate);
    // The persons stay, and so does who runs: a SAVE applies the template again
    // while measuring goes on, and the course view must still name the runner.
    if (!bReset) {
        if (TrainingPlayerItem* pShown = pPendingRun ? ownerOf(pPendingRun.data()) : pCurrentPlayer)
            emit onRenderer_UpdatePlayerItem_signal(pShown);
    }
    emit onRefreshTable_signal();
}

void TrainingPlayersHandler::setMaxRuns(int nRuns)
{
    nMaxRuns = nRuns;
    for (TrainingPlayerItem* pItem : qAsConst(lPlayers))
        pItem->setMaxRuns(nRuns);
    emit onRefreshTable_signal();
}

// ---------------------------------------------------------------- commands

void TrainingPlayersHandler::startMeassuring()
{
    commandMeassuringState(Training::Measuring);
}

void TrainingPlayersHandler::pauseMeassuring()
{
    // The run under way is the athlete's: it finishes and is kept, and measuring
    // stops after it.
    commandMeassuringState(Training::Ready, RunUnderWay::Keep);
}

void TrainingPlayersHandler::stopMeassuring()
{
    abortCurrentRun();
    commandMeassuringState(Training::Ready);
}

bool TrainingPlayersHandler::interruptMeassuring()
{
    const bool bWasMeasuring = (eMeassuringState == Training::Measuring);
    abortCurrentRun();
    setMeassuringState(Training::Ready);
    // Not the coach's decision: measuring that was on, or was still to go on
    // after an earlier loss, goes on when the receiver is back.
    bResumeMeasuring = bResumeMeasuring || bWasMeasuring;
    return bResumeMeasuring;
}

void TrainingPlayersHandler::commandMeassuringState(Training::TMeassuringState eState, RunUnderWay eRun)
{
    // The coach decided: measuring no longer goes on by itself once a lost
    // receiver is back.
    bResumeMeasuring = false;
    changeMeassuringState(eState, eRun);
}

void TrainingPlayersHandler::resetMeassurement()
{
    commandMeassuringState(Training::Ready);
    for (TrainingPlayerItem* pItem : qAsConst(lPlayers))
        pItem->deleteAllRuns();
    if (!lPlayers.isEmpty())
        markEdited();
    pHeldRun = nullptr;
    pPendingRun = nullptr;
    emit onRefreshTable_signal();
    clearTrainingDateTime();
}

void TrainingPlayersHandler::clearTraining()
{
    commandMeassuringState(Training::NotReady);
    abortCurrentRun();
    pCurrentPlayer = nullptr;
    lChoices.clear();
    lOrphans.clear();
    clearPlayers();
    emit onRefreshTable_signal();
}

void TrainingPlayersHandler::abortCurrentRun()
{
    emit onRenderer_Clear_signal();
    if (stations())
        stations()->clearAllGroups();
    emit onStationBeep_CancelAll_signal(station::NoStationID);
    destroyRun(pOwnedRun);
    // Runners on the course ahead of the current one lose their runs too.
    const QList<QPointer<Run>> lAhead = lAheadRuns;
    for (const QPointer<Run>& pAhead : lAhead) {
        if (pAhead && !pAhead->isFinished())
            removeUnfinishedRun(pAhead, "measuring was stopped");
    }
    lAheadRuns.clear();
    if (pPendingRun && pPendingRun->runState() == Run::RunState_Running && pCurrentPlayer)
        pCurrentPlayer->abortRunningRun();
    pHeldRun = nullptr;
    pPendingRun = nullptr;
    emit onRenderer_UpdateRun_signal(nullptr, nullptr);
    // A person chosen while the run ran waited only for that run to end: the
    // next measured run is theirs, as the table shows.
    if (pNextPlayer)
        makeNextPlayerCurrent();
}

void TrainingPlayersHandler::makeNextPlayerCurrent(bool bShowOnCourse)
{
    pCurrentPlayer = pNextPlayer;
    pNextPlayer = nullptr;
    if (bShowOnCourse)
        emit onRenderer_UpdatePlayerItem_signal(pCurrentPlayer);
    emit onPlayerHighlight_signal(idOf(pCurrentPlayer));
}

bool TrainingPlayersHandler::removeRun(uint nPlayerID, int nRun)
{
    TrainingPlayerItem* pItem = playerItemById(nPlayerID);
    if (!pItem)
        return false;
    // The removal hook forgets a pending or held run before it is deleted.
    const bool bRemoved = pItem->removeRun(nRun);
    if (bRemoved)
        markEdited();
    abortCurrentRun();
    return bRemoved;
}

bool TrainingPlayersHandler::selectPlayer(TrainingPlayerItem* pItem)
{
    if (!pItem)
        return false;
    noteChoice(pItem);
    if (isRunInProgress()) {
        pNextPlayer = pItem;
    } else {
        dropWaitingRunOfAnother(pItem);
        pCurrentPlayer = pItem;
        pNextPlayer = nullptr;
        emit onRenderer_UpdatePlayerItem_signal(pItem);
    }
    emit onPlayerHighlight_signal(pItem->player() ? pItem->player()->nID : 0u);
    return true;
}

void TrainingPlayersHandler::dropWaitingRunOfAnother(const TrainingPlayerItem* pItem)
{
    // A stray group (a runner walking back through a gate) opens a run that
    // waits for its start. Left to the previous person it would take the chosen
    // person's start and record the whole run under the wrong name; it holds no
    // start, so nothing measured goes with it.
    uint nStart = 0;
    Run* pWaiting = pPendingRun.data();
    if (!pWaiting || pWaiting->isFinished() || pWaiting->startTime(nStart))
        return;
    TrainingPlayerItem* pOwner = ownerOf(pWaiting);
    bool bDropped = false;
    if (!pOwner) {
        bDropped = (pOwnedRun == pWaiting) && destroyRun(pOwnedRun);
    } else if (pOwner != pItem) {
        // The removal hook forgets the held, pending and owned pointers first.
        bDropped = pOwner->removeRun(pOwner->runs().indexOf(pWaiting));
    }
    if (bDropped) {
        // No view may keep showing the deleted run.
        emit onRenderer_UpdateRun_signal(nullptr, nullptr);
        emit onRefreshTable_signal();
    }
}

void TrainingPlayersHandler::selectPlayerRun(uint nPlayerID, int nRun)
{
    TrainingPlayerItem* pItem = playerItemById(nPlayerID);
    if (!pItem)
        return;
    selectPlayer(pItem);
    if (isRunInProgress())
        return;
    emit onRenderer_UpdatePlayerItem_signal(pItem);
    const int nIndex = (nRun == -1) ? 0 : nRun;
    if (nIndex >= 0 && nIndex < pItem->runCount()) {
        emit onRenderer_UpdateRun_signal(pItem->run(nIndex), nullptr);
        emit onExtDisplay_StopMeassurement_signal(static_cast<uint>(pItem->runDuration(nIndex)));
    } else {
        emit onRenderer_UpdateRun_signal(nullptr, nullptr);
        emit onExtDisplay_StopMeassurement_signal(0);
    }
}

void TrainingPlayersHandler::refreshTable()
{
    emit onRefreshTable_signal();
}

void TrainingPlayersHandler::setTrainingDateTime(const QDateTime& oDateTime)
{
    oTrainingDate = oDateTime;
    emit onSetTrainingDataTime_signal(*oTrainingDate, true);
    markEdited();
}

void TrainingPlayersHandler::clearTrainingDateTime()
{
    oTrainingDate.reset();
    emit onSetTrainingDataTime_signal(QDateTime::currentDateTime(), false);
}

bool TrainingPlayersHandler::trainingDateTime(QDateTime* pDateTime) const
{
    if (!oTrainingDate || !pDateTime)
        return false;
    *pDateTime = *oTrainingDate;
    return true;
}

bool TrainingPlayersHandler::isRunInProgress() const
{
    return pPendingRun && pPendingRun->runState() == Run::RunState_Running;
}

int TrainingPlayersHandler::totalRunCount() const
{
    int nCount = 0;
    for (const TrainingPlayerItem* pItem : lPlayers)
        nCount += pItem->runCount();
    return nCount;
}

// ---------------------------------------------------------------- measuring state

void TrainingPlayersHandler::setMeassuringState(Training::TMeassuringState eState)
{
    changeMeassuringState(eState, RunUnderWay::Abort);
}

void TrainingPlayersHandler::changeMeassuringState(Training::TMeassuringState eState, RunUnderWay eRun)
{
    if (eState == eMeassuringState)
        return;
    const bool bWasMeasuring = (eMeassuringState == Training::Measuring);
    if (!bReceiving || lPlayers.isEmpty()) {
        eMeassuringState = Training::NotReady;
    } else if (eMeassuringState == Training::Measuring) {
        // Runs under way (one runner or several on the course) finish and are kept.
        if (eRun == RunUnderWay::Abort || runsOnCourse().isEmpty())
            abortCurrentRun();
        eMeassuringState = eState;
    } else if (eMeassuringState == Training::Ready && eState == Training::Measuring) {
        // A person's run kept through a pause is still theirs: START goes on
        // with it, the table and the course view showing what they show.
        if (!isRunInProgress() || !ownerOf(pPendingRun.data())) {
            abortCurrentRun();
            // Nobody chosen: the first row runs, and is shown as the runner now,
            // not only once the first passage has made the run.
            if (!pCurrentPlayer && !lPlayers.isEmpty())
                pCurrentPlayer = lPlayers.first();
            if (pCurrentPlayer) {
                emit onPlayerHighlight_signal(pCurrentPlayer->player() ? pCurrentPlayer->player()->nID : 0u);
                emit onRenderer_UpdatePlayerItem_signal(pCurrentPlayer);
            }
        } else if (TrainingPlayerItem* pChosen = pNextPlayer ? pNextPlayer : pCurrentPlayer) {
            emit onPlayerHighlight_signal(idOf(pChosen));
        }
        if (totalRunCount() == 0)
            setTrainingDateTime(QDateTime::currentDateTime());
        oRestTimer.start(1000);
        eMeassuringState = Training::Measuring;
    } else if (eMeassuringState == Training::NotReady && eState == Training::Measuring) {
        return;
    } else {
        eMeassuringState = eState;
    }
    // A pause stops every rest clock; the next START lets them run on.
    const qint64 nNow = restClockNow();
    for (TrainingPlayerItem* pItem : qAsConst(lPlayers)) {
        if (bWasMeasuring && eMeassuringState != Training::Measuring)
            pItem->holdRest(nNow);
        else if (!bWasMeasuring && eMeassuringState == Training::Measuring)
            pItem->resumeRest(nNow);
    }
    emit onMeassuringStateChange_signal(eMeassuringState);
    emit onRefreshTable_signal();
}

void TrainingPlayersHandler::onConnectionStateChange_slot(Training::TConnection_state eState)
{
    if (eState == Training::ReceivingOK || eState == Training::ReceivingFailed) {
        bReceiving = true;
        if (eMeassuringState == Training::Ready || eMeassuringState == Training::Measuring)
            return;
        const bool bResume = bResumeMeasuring;
        bResumeMeasuring = false;
        setMeassuringState(Training::Ready);
        // The receiver is back after it was pulled out: what was being measured
        // is measured again, the chosen person first.
        if (bResume && eMeassuringState == Training::Ready)
            setMeassuringState(Training::Measuring);
    } else {
        bReceiving = false;
        // A receiver plugged in again starts its clock afresh: its first passages
        // would read as late reports of the finished run and rewrite its times.
        pHeldRun = nullptr;
        setMeassuringState(Training::NotReady);
    }
}

// ---------------------------------------------------------------- routing
//
// A passage belongs to a runner by its gate and its time stamp, never by when
// its report arrives. On a common course runners pass the gates in the order
// they started: a passage of a gate between start and finish, or of the
// finish, goes to the earliest started run on the course that has not passed
// that gate, that a sprinter could have brought there by then, and that is not
// long overdue by its own pace. A start passage while a run is under way
// starts the next person's run when one is chosen (the run under way stays on
// the course); without a choice it is a false start as long as the runner has
// passed no gate, and nobody's run once the runner has.

void TrainingPlayersHandler::onStationTimeEvent_slot(station::TStationID nID, station::TStationPosition ePosition,
                                                     EventsGroup* const oEventsGroup,
                                                     StationConnectionStates oStationStates)
{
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
    if (pItem->state() == TrainingPlayerItem::State_Resting)
        pItem->countRest(restClockNow());
    if (!offerToRun(pRun, ePosition, pGroup, StationConnectionStates::allConnected())) {
        pItem->removeRun(pItem->runs().indexOf(pRun));
        return false;
    }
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
    if (!pPendingRun || !pPendingRun->wouldRestart(ePosition))
        return;
    quint32 nNow = 0;
    const bool bTimed = stations() && stations()->masterTimeNow(nNow);
    sensorAsksRestart(bTimed, nNow, false);
}

void TrainingPlayersHandler::onStationSensorCovered_slot(station::TStationID nID, station::TStationPosition ePosition,
                                                         uint nStartTime, uint nDuration)
{
    Q_UNUSED(nID)
    if (!pPendingRun || !pPendingRun->wouldRestartByCovering(ePosition, nDuration))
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

void TrainingPlayersHandler::removeUnfinishedRun(Run* pRun, const char* pWhy)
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
    emit onRunNote_signal(tr("The run of %1 had no finish and is not kept.").arg(nameOf(pOwner)));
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

void TrainingPlayersHandler::onStationRFIDReceived_slot(station::TStationPosition ePosition,
                                                        TStationRFIDItem oRFIDItem)
{
    Q_UNUSED(ePosition)
    TRFIDItem sTag;
    if (!RFIDManager::instance()->findByCode(oRFIDItem.nCode, sTag))
        return;
    // The persons' tags as they are now: the administration may have changed them.
    updateRfidUnique();
    for (TrainingPlayerItem* pItem : qAsConst(lPlayers)) {
        uint32_t nTagId = 0;
        if (!pItem->player() || !pItem->player()->rfid(pItem->groupId(), nTagId) || nTagId != sTag.ID)
            continue;
        if (pItem->rfidUnique())
            selectPlayer(pItem);
        return;
    }
}

void TrainingPlayersHandler::onRun_AcceptedEventsGroup_slot(Run* const pOwner, RunStationEvents* const pRunStationEvents)
{
    if (pRunStationEvents && stations())
        stations()->removeGroup(pRunStationEvents->ePosition, pRunStationEvents->nID);
    if (pOwner && pOwner == pPendingRun) {
        emit onRenderer_UpdateRun_signal(pPendingRun, pRunStationEvents);
    } else if (pOwner) {
        // A late report taken by a finished run changes what the views may show of it.
        emit onRenderer_RunChanged_signal(pOwner, pRunStationEvents);
    }
    refreshPlayers({idOf(ownerOf(pOwner))});
}

void TrainingPlayersHandler::onRun_Start_slot(Run* pRun, RunStationEvents* const pRunStationEvents)
{
    uint nStart = 0;
    if (!pRun || !pRun->startTime(nStart))
        return;

    // A finished run that takes an earlier start (a replay of the held run) is
    // only brought up to date: the person keeps resting or done, no beeps.
    if (pRun->isFinished() || pRun != pPendingRun) {
        refreshPlayers({idOf(ownerOf(pRun))});
        emit onRenderer_UpdateRun_signal(pRun, pRunStationEvents);
        int nDuration = 0;
        if (pRun->duration(nDuration))
            emit onExtDisplay_StopMeassurement_signal(static_cast<uint>(nDuration));
        return;
    }

    quint32 nNow = 0;
    uint nElapsed = 0;
    if (stations() && stations()->masterTimeNow(nNow) && MasterTime::isBefore(nStart, nNow))
        nElapsed = static_cast<uint>(MasterTime::elapsed(nStart, nNow));

    // Taken now: a kept group below may finish the run and move on to the next person.
    const uint nRunnerId = idOf(ownerOf(pRun));
    const bool bShuttle = (pRun->runType() == Training::RunType_Shuttle);
    if (!bShuttle && stations())
        stations()->removeGroupsStartedBy(nStart);

    emit onStartMeassurement_signal(nStart);
    emit onExtDisplay_StartMeassurement_signal(nElapsed);

    QList<quint32> lKeptIds;
    if (stations())
        lKeptIds = bShuttle ? stations()->groupIds() : stations()->groupIdsNotStartedBy(nStart);

    // State and beeps first: a kept group may finish the run right away, and the
    // finish must find the person running.
    if (pCurrentPlayer)
        pCurrentPlayer->setState(TrainingPlayerItem::State_Running);
    emit onStationBeep_CancelAll_signal(station::NoStationID);
    const float fTempo = scheduleTempoBeeps(pRun->runsForward(), nStart);
    pRun->setTempoSpeed(fTempo);
    emit onRenderer_UpdateRun_TempoInfo_signal(fTempo);

    // Kept groups in time order, so that a walk-back never beats the real crossing.
    struct TKept
    {
        EventsGroup oGroup;
        station::TStationPosition ePosition;
    };
    QList<TKept> lKept;
    for (quint32 nId : qAsConst(lKeptIds)) {
        TKept sKept{EventsGroup(), station::Position_None};
        if (stations()->findGroup(nId, sKept.oGroup, sKept.ePosition))
            lKept.append(sKept);
    }
    // Master-clock order as distances from the start: a total order across the wrap.
    std::stable_sort(lKept.begin(), lKept.end(), [nStart](const TKept& a, const TKept& b) {
        return MasterTime::elapsed(nStart, a.oGroup.nLongestStart)
            < MasterTime::elapsed(nStart, b.oGroup.nLongestStart);
    });
    // A kept group may finish the run; the later ones are still its to judge
    // (late gates of a finished run), as long as the run exists.
    QPointer<Run> pGuard(pRun);
    for (const TKept& sKept : qAsConst(lKept)) {
        if (!pGuard)
            break;
        // On a common course a kept group may be a runner's ahead: it goes
        // where its gate and time stamp say.
        if (isCommonCourse() && sKept.ePosition != station::Position_Start
            && offerToRunsOnCourse(sKept.ePosition, &sKept.oGroup, stations()->stationStates()))
            continue;
        offerToRun(pRun, sKept.ePosition, &sKept.oGroup, stations()->stationStates());
    }

    refreshPlayers({nRunnerId});
    if (pCurrentPlayer && pCurrentPlayer->player())
        emit onPlayerRun_Highlight_signal(pCurrentPlayer->player()->nID, pCurrentPlayer->runCount() - 1);
}

void TrainingPlayersHandler::onRun_Finish_slot(Run* const pRun, RunStationEvents* const pRunStationEvents)
{
    Q_UNUSED(pRunStationEvents)
    int nDuration = 0;
    uint nStart = 0;
    if (!pRun || !pRun->duration(nDuration) || !pRun->startTime(nStart))
        return;

    const bool bPending = (pRun == pPendingRun);
    const bool bAhead = lAheadRuns.contains(pRun);
    // The views follow the current person's run; a runner ahead of it
    // finishing changes only that runner's row.
    if (!bAhead) {
        emit onFinishMeassurement_signal(static_cast<uint>(nDuration));
        emit onExtDisplay_StopMeassurement_signal(static_cast<uint>(nDuration));
    }
    // The run's owner and the current person (a late finish of the held run may
    // cost the current person unfinished runs) are the only rows that change.
    TrainingPlayerItem* pOwner = ownerOf(pRun);
    const uint nOwnerId = idOf(pOwner);
    const uint nCurrentId = idOf(pCurrentPlayer);

    // Unfinished runs the finish leaves behind (a run a stray group opened)
    // go, never a run still on the course.
    const QList<Run*> lOnCourse = runsOnCourse();
    for (TrainingPlayerItem* pItem : {pOwner, bAhead ? nullptr : pCurrentPlayer}) {
        if (!pItem)
            continue;
        QList<Run*> lGoing;
        for (Run* pOther : pItem->runs()) {
            if (pOther != pRun && !pOther->isFinished() && !lOnCourse.contains(pOther))
                lGoing.append(pOther);
        }
        for (Run* pOther : qAsConst(lGoing))
            pItem->removeRun(pItem->runs().indexOf(pOther));
    }
    if (pRun->runType() == Training::RunType_Shuttle && stations())
        stations()->removeGroupsStartedBy(nStart);

    if (bPending || bAhead) {
        // Beeps for the rest only when no other runner's tempo is on.
        handleRestAtFinish(pRun, pOwner, bPending);
        pHeldRun = pRun;
        // A late report may still belong to one of the last few runs.
        lFinishedRuns.append(pRun);
        while (lFinishedRuns.size() > 4)
            lFinishedRuns.removeFirst();
        lAheadRuns.removeAll(pRun);
        if (bPending)
            pPendingRun = nullptr;
    }
    // The course view keeps the finished run until the next one begins.
    if (bPending && pNextPlayer)
        makeNextPlayerCurrent(false);
    refreshPlayers({nOwnerId, nCurrentId});
    markEdited();
}

// ---------------------------------------------------------------- rest and beeps

void TrainingPlayersHandler::handleRestAtFinish(Run* pRun, TrainingPlayerItem* pOwner, bool bBeeps)
{
    uint nFinish = 0;
    if (!pRun->finishTime(nFinish) || oBeeps.restTimeMs() == 0 || !pOwner || pOwner->runCount() == 0
        || pOwner->state() != TrainingPlayerItem::State_Running)
        return;
    if (pOwner->runCount() >= nMaxRuns && nMaxRuns >= 1) {
        pOwner->setState(TrainingPlayerItem::State_Done);
        return;
    }
    // The rest runs from the passage through the finish gate, which the master
    // clock places a report's way before now. The timer is left alone: restarted
    // here, it would cost every resting person the part of a second since its
    // last tick.
    qint64 nSince = restClockNow();
    quint32 nMasterNow = 0;
    if (stations() && stations()->masterTimeNow(nMasterNow) && MasterTime::isBefore(nFinish, nMasterNow))
        nSince -= MasterTime::elapsed(nFinish, nMasterNow);
    pOwner->setState(TrainingPlayerItem::State_Resting);
    pOwner->beginRest(nSince);
    // A run finished after PAUSE: its rest waits for START as every rest does,
    // and no audio start calls a next run that would not be measured.
    if (eMeassuringState != Training::Measuring) {
        pOwner->holdRest(restClockNow());
        return;
    }
    if (!oRestTimer.isActive())
        oRestTimer.start();
    if (nMaxRuns < 1 || !bBeeps)
        return;
    // A shuttle run that went forward ended at the last gate: the next one starts there.
    const bool bAtLastGate = pRun->runType() == Training::RunType_Shuttle && pRun->runsForward();
    BeepScheduler::TBeep sBeep{};
    if (!oBeeps.restAudioStart(oCourse.gates(), bAtLastGate, nFinish, longStartMinimum(), sBeep))
        return;
    emit onStationBeep_signal(sBeep.nStationID, sBeep.eType, sBeep.nTime);
    emit onStationBeep_CancelAll_signal(sBeep.nStationID);
}

float TrainingPlayersHandler::scheduleTempoBeeps(bool bForward, uint nStart)
{
    if (!pCurrentPlayer || pCurrentPlayer->runCount() == 0)
        return 0.0f;
    BeepScheduler::TRunStart sRun;
    sRun.nRun = pCurrentPlayer->runningRunIndex();
    sRun.bMoreRuns = pCurrentPlayer->runCount() < nMaxRuns;
    sRun.bForward = bForward;
    sRun.nStart = nStart;
    sRun.nLongStartMs = longStartMinimum();
    QList<BeepScheduler::TBeep> lBeeps;
    const float fTempo = oBeeps.scheduleTempoBeeps(oCourse, sRun, lBeeps);
    for (const BeepScheduler::TBeep& sBeep : qAsConst(lBeeps))
        emit onStationBeep_signal(sBeep.nStationID, sBeep.eType, sBeep.nTime);
    return fTempo;
}

void TrainingPlayersHandler::setRestClock(std::function<qint64()> fClock)
{
    fRestClock = std::move(fClock);
}

qint64 TrainingPlayersHandler::restClockNow() const
{
    return fRestClock ? fRestClock() : oRestClock.elapsed();
}

int TrainingPlayersHandler::longStartMinimum()
{
    return SystemPreferencies::instance()->audioStartLongMinimalTime();
}

void TrainingPlayersHandler::onRestTime_TimerTimeout_slot()
{
    if (eMeassuringState != Training::Measuring) {
        oRestTimer.stop();
        return;
    }
    // Counted first, announced after: a listener must not find the list half counted.
    QVarLengthArray<QPair<uint, int>, 64> lCounted;
    const qint64 nNow = restClockNow();
    for (TrainingPlayerItem* pItem : qAsConst(lPlayers)) {
        if (pItem->state() != TrainingPlayerItem::State_Resting || !pItem->countRest(nNow))
            continue;
        if (pItem->player())
            lCounted.append(qMakePair(pItem->player()->nID, pItem->lastRun()->restTime() / 1000));
    }
    // Only the rest cells change: no full refresh once a second.
    for (const QPair<uint, int>& sCounted : qAsConst(lCounted))
        emit onPlayerRestTime_signal(sCounted.first, sCounted.second);
}

TrainingPlayerItem* TrainingPlayersHandler::ownerOf(const Run* pRun) const
{
    if (!pRun)
        return nullptr;
    for (TrainingPlayerItem* pItem : lPlayers) {
        if (pItem->runs().contains(const_cast<Run*>(pRun)))
            return pItem;
    }
    return nullptr;
}

uint TrainingPlayersHandler::idOf(const TrainingPlayerItem* pItem)
{
    return pItem && pItem->player() ? pItem->player()->nID : 0u;
}

void TrainingPlayersHandler::refreshPlayers(std::initializer_list<uint> lIds)
{
    QVarLengthArray<uint, 4> lDone;
    for (uint nId : lIds) {
        if (nId == 0 || lDone.contains(nId))
            continue;
        lDone.append(nId);
        emit onRefreshPlayer_signal(nId);
    }
}
