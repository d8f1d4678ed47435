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
    // A report may come that late after its passage, and the command was made
    // after every passage it can still bring.
    oSettleTimer.setSingleShot(true);
    oSettleTimer.setInterval(int(PassageAssignment::LateReportMs));
    connect(&oSettleTimer, &QTimer::timeout, this, &TrainingPlayersHandler::settleStop);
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
    if (bTaken && stations())
        stations()->removeGroup(ePosition, nGroupId);
    return bTaken;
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
    setDecidedCourse();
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
    if (!keepsDeciding()) {
        abortCurrentRun();
        commandMeassuringState(Training::Ready);
        return;
    }
    // A time shown may still be changed by a report under way: the runs of
    // persons are decided on until no report of a passage before the command
    // can come. A test run of nobody simply ends.
    endRunsOfNobody();
    if (!bStopPending) {
        nStopAt = decidedNow();
        bStopPending = true;
        oSettleTimer.start();
    }
    emit onStationBeep_CancelAll_signal(station::NoStationID);
    commandMeassuringState(Training::Ready, RunUnderWay::Keep);
}

bool TrainingPlayersHandler::interruptMeassuring(QStringList* pNamed)
{
    const bool bWasMeasuring = (eMeassuringState == Training::Measuring);
    QStringList lNamed;
    pCollectedNotes = &lNamed;
    struct TOpen
    {
        QPointer<Run> pRun;
        bool bOwned;
    };
    QList<TOpen> lOpen;
    for (const TDecidedRun& s : lDecided) {
        if (s.pRun)
            lOpen.append(TOpen{s.pRun, s.bOwned});
    }
    decideWithPassagesInHand();
    for (const TOpen& s : qAsConst(lOpen)) {
        const TrainingPlayerItem* pOwner = ownerOf(s.pRun);
        int nDuration = 0;
        if (s.bOwned && (!s.pRun || !s.pRun->isFinished())) {
            if (!lNamed.contains(tr("The run in progress was not recorded.")))
                lNamed << tr("The run in progress was not recorded.");
        } else if (pOwner && s.pRun->isFinished() && s.pRun->duration(nDuration)) {
            lNamed << tr("The run of %1 was decided with the passages received: %2 s.")
                          .arg(nameOf(pOwner), QString::number(nDuration / 1000.0, 'f', 3));
        }
    }
    // Runs the passages do not decide (a lap or shuttle course) are lost.
    for (const QString& sName : runnersUnderWay()) {
        const QString sLost = sName.isEmpty() ? tr("The run in progress was not recorded.")
                                              : tr("The run of %1 in progress was not recorded.").arg(sName);
        if (!lNamed.contains(sLost))
            lNamed << sLost;
    }
    abortCurrentRun();
    pCollectedNotes = nullptr;
    setMeassuringState(Training::Ready);
    for (const QString& sLine : qAsConst(lNamed))
        SYSLOG_FUNC('I', "the receiver was pulled out: %s", qUtf8Printable(sLine));
    if (!lNamed.isEmpty())
        emit onRunNote_signal(lNamed.join(QLatin1Char(' ')));
    if (pNamed)
        *pNamed = lNamed;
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
    clearDecided();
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
    clearDecided();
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
    // Earlier test runs of nobody still decided go with it.
    for (const TDecidedRun& sDecided : std::vector<TDecidedRun>(lDecided)) {
        if (sDecided.bOwned && sDecided.pRun)
            forgetDecided(sDecided.pRun, false);
    }
    // Runners on the course ahead of the current one lose their runs too.
    const QList<QPointer<Run>> lAhead = lAheadRuns;
    for (const QPointer<Run>& pAhead : lAhead) {
        if (pAhead && !pAhead->isFinished())
            removeUnfinishedRun(pAhead, "measuring was stopped");
    }
    lAheadRuns.clear();
    if (pPendingRun && pPendingRun->runState() == Run::RunState_Running && pCurrentPlayer)
        pCurrentPlayer->abortRunningRun();
    // Runs decided so far keep what they show: a finished run its time, the
    // others are gone with the passages they waited for.
    for (const TDecidedRun& sDecided : std::vector<TDecidedRun>(lDecided)) {
        if (sDecided.pRun && !sDecided.pRun->isFinished())
            removeUnfinishedRun(sDecided.pRun, "measuring was stopped");
    }
    clearDecided();
    pHeldRun = nullptr;
    pPendingRun = nullptr;
    emit onRenderer_UpdateRun_signal(nullptr, nullptr);
    // A person chosen while the run ran waited only for that run to end: the
    // next measured run is theirs, as the table shows.
    if (pNextPlayer)
        makeNextPlayerCurrent();
    // The chosen person stays chosen for the next start.
    if (pCurrentPlayer && eMeassuringState == Training::Measuring)
        noteDecidedChoice(idOf(pCurrentPlayer));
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

bool TrainingPlayersHandler::selectPlayer(TrainingPlayerItem* pItem, std::optional<station::TStationPosition> oTagAt)
{
    if (!pItem)
        return false;
    // Chosen while not measuring: the next start is still nobody's.
    noteDecidedChoice(eMeassuringState == Training::Measuring ? idOf(pItem) : 0, oTagAt);
    if (isRunInProgress()) {
        pNextPlayer = pItem;
    } else {
        if (!decidesRuns())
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

QStringList TrainingPlayersHandler::runnersUnderWay() const
{
    QStringList lNames;
    for (const Run* pRun : runsOnCourse()) {
        const TrainingPlayerItem* pOwner = ownerOf(pRun);
        lNames << (pOwner && pOwner->player() ? pOwner->player()->displayName() : QString());
    }
    return lNames;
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
        // Runs under way (one runner or several on the course) finish and are
        // kept, and so are the times shown that a late report may still change.
        if (eRun == RunUnderWay::Abort || (runsOnCourse().isEmpty() && !keepsDeciding()))
            abortCurrentRun();
        else if (runsOnCourse().isEmpty())
            emit onStationBeep_CancelAll_signal(station::NoStationID);
        // No start after this is anybody's.
        noteDecidedChoice(0);
        eMeassuringState = eState;
    } else if (eMeassuringState == Training::Ready && eState == Training::Measuring) {
        // STOP TEST ended the runs under way: they do not go on with START.
        settleStop();
        // A person's run kept through a pause is still theirs: START goes on
        // with it, the table and the course view showing what they show.
        // A run the passages no longer decide (the receiver's clock began
        // afresh since) cannot go on.
        const bool bKept = isRunInProgress() && ownerOf(pPendingRun.data())
            && (!isCommonCourse() || isDecided(pPendingRun.data()));
        if (!bKept) {
            abortCurrentRun();
            // Nobody chosen: the first row runs, and is shown as the runner now,
            // not only once the first passage has made the run.
            if (!pCurrentPlayer && !lPlayers.isEmpty())
                pCurrentPlayer = lPlayers.first();
            if (pCurrentPlayer) {
                emit onPlayerHighlight_signal(pCurrentPlayer->player() ? pCurrentPlayer->player()->nID : 0u);
                emit onRenderer_UpdatePlayerItem_signal(pCurrentPlayer);
            }
            // The next start is the chosen person's.
            noteDecidedChoice(idOf(pCurrentPlayer));
        } else if (TrainingPlayerItem* pChosen = pNextPlayer ? pNextPlayer : pCurrentPlayer) {
            emit onPlayerHighlight_signal(idOf(pChosen));
            noteDecidedChoice(idOf(pChosen));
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
        // would read as late reports of the finished runs and rewrite their
        // times, or be judged by choices and passages of the old clock.
        // The runs under way are decided with the passages received, so that
        // no run object outlives the decision it was made from.
        decideWithPassagesInHand();
        for (const TDecidedRun& sDecided : std::vector<TDecidedRun>(lDecided)) {
            if (sDecided.pRun && sDecided.bOwned)
                forgetDecided(sDecided.pRun, false);
            else if (sDecided.pRun && !sDecided.pRun->isFinished())
                removeUnfinishedRun(sDecided.pRun, "the receiver's clock begins afresh");
        }
        pHeldRun = nullptr;
        clearDecided();
        if (decidesRuns())
            updateRunsOnCourse();
        setMeassuringState(Training::NotReady);
    }
}

// ---------------------------------------------------------------- tags and the runs' answers

void TrainingPlayersHandler::onStationRFIDReceived_slot(station::TStationPosition ePosition,
                                                        TStationRFIDItem oRFIDItem)
{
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
            selectPlayer(pItem, ePosition);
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
        // A late report taken by a finished run changes what the views may show
        // of it, and what a save wrote.
        emit onRenderer_RunChanged_signal(pOwner, pRunStationEvents);
        if (pOwner->isFinished() && ownerOf(pOwner))
            markEdited();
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
        // A save may have written the time it had.
        if (pRun->isFinished() && ownerOf(pRun))
            markEdited();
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
        lAheadRuns.removeAll(pRun);
        if (bPending)
            pPendingRun = nullptr;
    }
    // The course view keeps the finished run until the next one begins.
    if (bPending && pNextPlayer)
        makeNextPlayerCurrent(false);
    refreshPlayers({nOwnerId, nCurrentId});
    if (bAhead && pOwner)
        emit onRunAheadFinished_signal(nOwnerId, pOwner->runs().indexOf(pRun));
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
    // Runs close once no report can change them, also when none comes.
    if (decidesRuns() && !oWindow.isEmpty())
        applyDecision();
    if (eMeassuringState != Training::Measuring) {
        // After PAUSE it runs on until the runs on the course are decided.
        if (oWindow.isEmpty())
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
