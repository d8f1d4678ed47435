#include "trainingplayershandler.h"

#include "applicationstatehandler.h"
#include "logger.h"
#include "player.h"
#include "playersdatabase.h"
#include "rfidmanager.h"
#include "runfactory.h"
#include "speedcomputation.h"
#include "stationhandler.h"
#include "systempreferencies.h"

#include <QDomDocument>
#include <QDomElement>
#include <QPair>
#include <QVarLengthArray>

#include <algorithm>
#include <limits>

TrainingPlayersHandler* TrainingPlayersHandler::pInstance = nullptr;

TrainingPlayersHandler* TrainingPlayersHandler::instance(QObject* parent)
{
    if (!pInstance)
        pInstance = new TrainingPlayersHandler(parent);
    return pInstance;
}

TrainingPlayersHandler::TrainingPlayersHandler(QObject* parent) : QObject(parent)
{
    // Runs only while measuring: entering that state starts it.
    oRestTimer.setInterval(1000);
    connect(&oRestTimer, &QTimer::timeout, this, &TrainingPlayersHandler::onRestTime_TimerTimeout_slot);
}

TrainingPlayersHandler::~TrainingPlayersHandler()
{
    oRestTimer.stop();
    // Nobody listens any more: the views may already be gone.
    blockSignals(true);
    clearPlayers();
    destroyRun(pOwnedRun);
    lGates.clear();
    lBeepSchedule.clear();
    if (pInstance == this)
        pInstance = nullptr;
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
    if (pRun)
        connectRun(pRun, true);
    return pRun;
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
    TrainingPlayerItem* pItem = new TrainingPlayerItem(this, pPlayer, nMaxRuns);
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

    // Seconds from a template file are not range-checked: a negative rest is no
    // rest, and a huge one must not wrap into a negative number of ms.
    nRestTime = static_cast<int>(qBound<qint64>(0, qint64(oTemplate.restTime) * 1000,
                                                std::numeric_limits<int>::max()));
    nTotalDistance = oTemplate.totalDistance;
    mDistances.clear();
    bAudioEnabled = oTemplate.audioEnabled;
    eRunType = oTemplate.runType;
    // At least one lap: the lap length divides by it.
    nLaps = (eRunType == Training::RunType_Lap) ? qMax(1, static_cast<int>(oTemplate.lapRunNrOfLaps)) : 1;

    buildGateList(oTemplate);
    buildTempoList(oTemplate);
    bDistancesValid = buildDistanceMap(oTemplate);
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
    setMeassuringState(Training::Measuring);
}

void TrainingPlayersHandler::pauseMeassuring()
{
    setMeassuringState(Training::Ready);
}

void TrainingPlayersHandler::stopMeassuring()
{
    abortCurrentRun();
    setMeassuringState(Training::Ready);
}

void TrainingPlayersHandler::resetMeassurement()
{
    setMeassuringState(Training::Ready);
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
    setMeassuringState(Training::NotReady);
    abortCurrentRun();
    pCurrentPlayer = nullptr;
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
    clearBeepSchedule();
    if (pPendingRun && pPendingRun->runState() == Run::RunState_Running && pCurrentPlayer)
        pCurrentPlayer->abortRunningRun();
    pHeldRun = nullptr;
    pPendingRun = nullptr;
    emit onRenderer_UpdateRun_signal(nullptr, nullptr);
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
    if (isRunInProgress()) {
        pNextPlayer = pItem;
    } else {
        // A stray group (a runner walking back through a gate) opens a run that
        // waits for its start. Left to the previous person it would take the chosen
        // person's start and record the whole run under the wrong name; it holds no
        // start, so nothing measured goes with it.
        uint nStart = 0;
        Run* pWaiting = pPendingRun.data();
        if (pWaiting && !pWaiting->isFinished() && !pWaiting->startTime(nStart)) {
            auto itOwner = std::find_if(lPlayers.cbegin(), lPlayers.cend(), [pWaiting](const TrainingPlayerItem* p) {
                return p->runs().contains(pWaiting);
            });
            bool bDropped = false;
            if (itOwner == lPlayers.cend()) {
                bDropped = (pOwnedRun == pWaiting) && destroyRun(pOwnedRun);
            } else if (*itOwner != pItem) {
                // The removal hook forgets the held, pending and owned pointers first.
                bDropped = (*itOwner)->removeRun((*itOwner)->runs().indexOf(pWaiting));
            }
            if (bDropped) {
                // No view may keep showing the deleted run.
                emit onRenderer_UpdateRun_signal(nullptr, nullptr);
                emit onRefreshTable_signal();
            }
        }
        pCurrentPlayer = pItem;
        pNextPlayer = nullptr;
        emit onRenderer_UpdatePlayerItem_signal(pItem);
    }
    emit onPlayerHighlight_signal(pItem->player() ? pItem->player()->nID : 0u);
    return true;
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
    if (eState == eMeassuringState)
        return;
    if (!bReceiving || lPlayers.isEmpty()) {
        eMeassuringState = Training::NotReady;
    } else if (eMeassuringState == Training::Measuring) {
        abortCurrentRun();
        eMeassuringState = eState;
    } else if (eMeassuringState == Training::Ready && eState == Training::Measuring) {
        abortCurrentRun();
        if (pCurrentPlayer) {
            emit onPlayerHighlight_signal(pCurrentPlayer->player() ? pCurrentPlayer->player()->nID : 0u);
            emit onRenderer_UpdatePlayerItem_signal(pCurrentPlayer);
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
    emit onMeassuringStateChange_signal(eMeassuringState);
    emit onRefreshTable_signal();
}

void TrainingPlayersHandler::onConnectionStateChange_slot(Training::TConnection_state eState)
{
    if (eState == Training::ReceivingOK || eState == Training::ReceivingFailed) {
        bReceiving = true;
        if (eMeassuringState == Training::Ready || eMeassuringState == Training::Measuring)
            return;
        setMeassuringState(Training::Ready);
    } else {
        bReceiving = false;
        setMeassuringState(Training::NotReady);
    }
}

// ---------------------------------------------------------------- routing

void TrainingPlayersHandler::onStationTimeEvent_slot(station::TStationID nID, station::TStationPosition ePosition,
                                                     EventsGroup* const oEventsGroup,
                                                     StationConnectionStates oStationStates)
{
    bool bRouted = false;
    if (pHeldRun && offerToRun(pHeldRun, ePosition, oEventsGroup, oStationStates))
        bRouted = true;
    if (!bRouted && pPendingRun) {
        offerToRun(pPendingRun, ePosition, oEventsGroup, oStationStates);
        bRouted = true;
    }
    if (!bRouted) {
        if (eMeassuringState != Training::Measuring) {
            pCurrentPlayer = nullptr;
        } else if (!pCurrentPlayer) {
            if (pNextPlayer) {
                pCurrentPlayer = pNextPlayer;
                pNextPlayer = nullptr;
            } else if (!lPlayers.isEmpty()) {
                pCurrentPlayer = lPlayers.first();
            }
        }
        destroyRun(pOwnedRun);
        Run* pRun = createConnectedRun();
        if (pRun) {
            pPendingRun = pRun;
            if (!pCurrentPlayer || !pCurrentPlayer->addRun(pRun))
                pOwnedRun = pRun;
        }
        emit onRenderer_UpdatePlayerItem_signal(pCurrentPlayer);
        // Without a run (a template without run or start type) the group is dropped.
        if (pPendingRun)
            offerToRun(pPendingRun, ePosition, oEventsGroup, oStationStates);
    }
    emit onRenderer_IndicateStationActivity_signal(nID);
}

void TrainingPlayersHandler::onStationSensorActivity_slot(station::TStationID nID, station::TStationPosition ePosition)
{
    Q_UNUSED(nID)
    if (pPendingRun && pPendingRun->checkRestart(ePosition)) {
        emit onRenderer_UpdateRun_signal(nullptr, nullptr);
        emit onExtDisplay_StopMeassurement_signal(0);
    }
}

void TrainingPlayersHandler::onStationSensorCovered_slot(station::TStationID nID, station::TStationPosition ePosition,
                                                         uint nStartTime, uint nDuration)
{
    Q_UNUSED(nID)
    Q_UNUSED(nStartTime)
    if (pPendingRun && pPendingRun->checkRestartByCovering(ePosition, nDuration)) {
        emit onRenderer_UpdateRun_signal(nullptr, nullptr);
        emit onExtDisplay_StopMeassurement_signal(0);
    }
}

void TrainingPlayersHandler::onStationRFIDReceived_slot(station::TStationPosition ePosition,
                                                        TStationRFIDItem oRFIDItem)
{
    Q_UNUSED(ePosition)
    TRFIDItem sTag;
    if (!RFIDManager::instance()->findByCode(oRFIDItem.nCode, sTag))
        return;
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
    if (pOwner && pOwner == pPendingRun)
        emit onRenderer_UpdateRun_signal(pPendingRun, pRunStationEvents);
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
    if (stations() && stations()->masterTimeNow(nNow) && nStart < nNow)
        nElapsed = nNow - nStart;

    // Taken now: a kept group below may finish the run and move on to the next person.
    const uint nRunnerId = idOf(ownerOf(pRun));
    const bool bShuttle = (pRun->runType() == Training::RunType_Shuttle);
    if (!bShuttle && stations())
        stations()->removeGroupsStartedBy(nStart);

    emit onStartMeassurement_signal(nStart);
    emit onExtDisplay_StartMeassurement_signal(nElapsed);

    QList<quint32> lKeptIds;
    if (stations())
        lKeptIds = stations()->groupIdsNotStartedBy(bShuttle ? 0 : nStart);

    // State and beeps first: a kept group may finish the run right away, and the
    // finish must find the person running.
    if (pCurrentPlayer)
        pCurrentPlayer->setState(TrainingPlayerItem::State_Running);
    emit onStationBeep_CancelAll_signal(station::NoStationID);
    bool bForward = true;
    if (!pRun->isForwardDirection(bForward))
        bForward = true;
    float fTempo = 0.0f;
    if (!scheduleTempoBeeps(bForward, nStart, fTempo))
        fTempo = 0.0f;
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
    std::stable_sort(lKept.begin(), lKept.end(), [](const TKept& a, const TKept& b) {
        return a.oGroup.nLongestStart < b.oGroup.nLongestStart;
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

    emit onFinishMeassurement_signal(static_cast<uint>(nDuration));
    emit onExtDisplay_StopMeassurement_signal(static_cast<uint>(nDuration));
    // The run's owner and the current person (a late finish of the held run may
    // cost the current person unfinished runs) are the only rows that change.
    const uint nOwnerId = idOf(ownerOf(pRun));
    const uint nCurrentId = idOf(pCurrentPlayer);

    const bool bPending = (pRun == pPendingRun);
    if (pCurrentPlayer) {
        // A late finish of the held run must not take the run in progress with it.
        if (!bPending && isRunInProgress()) {
            Run* pKeep = pPendingRun.data();
            QList<Run*> lGoing;
            for (Run* pOther : pCurrentPlayer->runs()) {
                if (pOther != pKeep && !pOther->isFinished())
                    lGoing.append(pOther);
            }
            for (Run* pOther : qAsConst(lGoing))
                pCurrentPlayer->removeRun(pCurrentPlayer->runs().indexOf(pOther));
        } else {
            pCurrentPlayer->removeUnfinishedRuns();
        }
    }
    if (pRun->runType() == Training::RunType_Shuttle && stations())
        stations()->removeGroupsStartedBy(nStart);
    clearBeepSchedule();

    if (bPending) {
        handleRestAtFinish(pRun);
        pHeldRun = pRun;
        pPendingRun = nullptr;
    }
    if (pNextPlayer) {
        pCurrentPlayer = pNextPlayer;
        pNextPlayer = nullptr;
    }
    refreshPlayers({nOwnerId, nCurrentId});
    markEdited();
}

// ---------------------------------------------------------------- rest, tempo, beeps

void TrainingPlayersHandler::buildTempoList(const TemplateParams& oTemplateParams)
{
    lTempo.clear();
    if (!oTemplateParams.tempoEnabled || oTemplateParams.nrOfRuns < 0)
        return;
    for (int i = 0; i < oTemplateParams.nrOfRuns; ++i) {
        float fTempo = 0.0f;
        lTempo.append(oTemplateParams.tempo(static_cast<uint>(i), fTempo) ? fTempo : 0.0f);
    }
}

bool TrainingPlayersHandler::clearBeepSchedule()
{
    lBeepSchedule.clear();
    return true;
}

bool TrainingPlayersHandler::addTempoBeep(quint8 nStationID, int nDistance, float fTempo, int& nOffset)
{
    // Distance over speed: the seconds (times 1000) a runner at the tempo needs.
    nOffset = computeSpeedMilli(nDistance, fTempo);
    if (nOffset <= 0)
        return false;
    lBeepSchedule.append(TBeepRecord{nStationID, nOffset});
    return true;
}

bool TrainingPlayersHandler::scheduleTempoBeeps(bool bForward, uint nStart, float& fTempo)
{
    if (!bDistancesValid || lTempo.isEmpty() || lGates.isEmpty() || !pCurrentPlayer
        || pCurrentPlayer->runCount() == 0)
        return false;
    clearBeepSchedule();
    const int k = pCurrentPlayer->runningRunIndex();
    if (k < 0 || k >= lTempo.size())
        return false;
    const float fRunTempo = lTempo.at(k);
    if (fRunTempo <= 0.0f)
        return false;
    fTempo = fRunTempo;

    const TRunGate& sFirst = lGates.first();
    int nMaxOffset = 0;
    for (const TRunGate& sGate : qAsConst(lGates)) {
        int d = gateDistance(sFirst, sGate);
        if (!bForward)
            d = nTotalDistance - d;
        int nOffset = 0;
        if (d > 0 && addTempoBeep(sGate.nStationID, d, fTempo, nOffset))
            nMaxOffset = qMax(nMaxOffset, nOffset);
    }
    for (const TBeepRecord& sBeep : qAsConst(lBeepSchedule))
        emit onStationBeep_signal(sBeep.nStationID, station::Tempo, nStart + static_cast<uint>(sBeep.nOffset));

    if (oTemplate.audioEnabled && !lGates.isEmpty() && pCurrentPlayer->runCount() < nMaxRuns) {
        const uint nTime = static_cast<uint>(nMaxOffset) + nStart + static_cast<uint>(nRestTime);
        station::TStationID nStation = station::NoStationID;
        if (eRunType == Training::RunType_Shuttle)
            nStation = bForward ? lGates.last().nStationID : lGates.first().nStationID;
        else if (eRunType == Training::RunType_Lap)
            nStation = lGates.last().nStationID;
        else if (eRunType == Training::RunType_Common)
            nStation = lGates.first().nStationID;
        if (nStation != station::NoStationID && nTime != 0) {
            const station::TStationBeepType eType =
                (nRestTime <= SystemPreferencies::instance()->audioStartLongMinimalTime()) ? station::AudioStart_Short
                                                                                         : station::AudioStart_Long;
            emit onStationBeep_signal(nStation, eType, nTime);
        }
    }
    return true;
}

void TrainingPlayersHandler::handleRestAtFinish(Run* pRun)
{
    uint nFinish = 0;
    if (!pRun->finishTime(nFinish) || nRestTime == 0 || !pCurrentPlayer || pCurrentPlayer->runCount() == 0
        || pCurrentPlayer->state() != TrainingPlayerItem::State_Running)
        return;
    if (nMaxRuns < 1) {
        pCurrentPlayer->setState(TrainingPlayerItem::State_Resting);
        return;
    }
    if (pCurrentPlayer->runCount() >= nMaxRuns) {
        pCurrentPlayer->setState(TrainingPlayerItem::State_Done);
        return;
    }
    pCurrentPlayer->setState(TrainingPlayerItem::State_Resting);
    oRestTimer.start(1000);
    if (!bAudioEnabled || oTemplate.tempoEnabled || lGates.isEmpty())
        return;
    const station::TStationBeepType eType =
        (nRestTime > SystemPreferencies::instance()->audioStartLongMinimalTime()) ? station::AudioStart_Long
                                                                                : station::AudioStart_Short;
    station::TStationID nStation = lGates.first().nStationID;
    bool bBackward = true;
    if (pRun->isBackwardDirection(bBackward) && !bBackward)
        nStation = lGates.last().nStationID;
    emit onStationBeep_signal(nStation, eType, nFinish + static_cast<uint>(nRestTime));
    emit onStationBeep_CancelAll_signal(nStation);
}

void TrainingPlayersHandler::onRestTime_TimerTimeout_slot()
{
    if (eMeassuringState != Training::Measuring) {
        oRestTimer.stop();
        return;
    }
    // Counted first, announced after: a listener must not find the list half counted.
    QVarLengthArray<QPair<uint, int>, 64> lCounted;
    for (TrainingPlayerItem* pItem : qAsConst(lPlayers)) {
        Run* pLast = pItem->lastRun();
        if (pItem->state() == TrainingPlayerItem::State_Resting && pLast && pLast->isFinished()) {
            pItem->addLastRunRestTime(1000);
            if (pItem->player())
                lCounted.append(qMakePair(pItem->player()->nID, pLast->restTime() / 1000));
        }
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

// ---------------------------------------------------------------- persons

TrainingPlayerItem* TrainingPlayersHandler::addPlayer(Player* pPlayer)
{
    if (!pPlayer || playerItemById(pPlayer->nID))
        return nullptr;
    TrainingPlayerItem* pItem = createItem(pPlayer);
    pItem->setOrder(lPlayers.size());
    lPlayers.append(pItem);
    return pItem;
}

bool TrainingPlayersHandler::removePlayer(uint nPlayerID, bool bForce)
{
    TrainingPlayerItem* pItem = playerItemById(nPlayerID);
    if (!pItem || (!bForce && pItem->runCount() > 0))
        return false;
    if (pItem->player())
        pItem->player()->bInUse = false;
    lPlayers.removeOne(pItem);
    if (pNextPlayer == pItem)
        pNextPlayer = nullptr;
    // The current person may leave too (a forced removal): never keep a dangling one.
    if (pCurrentPlayer == pItem)
        pCurrentPlayer = nullptr;
    delete pItem;
    for (int i = 0; i < lPlayers.size(); ++i)
        lPlayers.at(i)->setOrder(i);
    return true;
}

bool TrainingPlayersHandler::sortPlayers()
{
    std::stable_sort(lPlayers.begin(), lPlayers.end(), &TrainingPlayerItem::lessBySurnameName);
    for (int i = 0; i < lPlayers.size(); ++i)
        lPlayers.at(i)->setOrder(i);
    return true;
}

void TrainingPlayersHandler::clearPlayers()
{
    emit onRenderer_UpdatePlayerItem_signal(nullptr);
    pCurrentPlayer = nullptr;
    pNextPlayer = nullptr;
    pHeldRun = nullptr;
    pPendingRun = nullptr;
    const QList<TrainingPlayerItem*> lGoing = lPlayers;
    lPlayers.clear();
    for (TrainingPlayerItem* pItem : lGoing) {
        // The record stays in the database: it must not stay marked as taking part.
        if (pItem->player())
            pItem->player()->bInUse = false;
        delete pItem;
    }
}

TrainingPlayerItem* TrainingPlayersHandler::playerItem(int nRow) const
{
    return (nRow >= 0 && nRow < lPlayers.size()) ? lPlayers.at(nRow) : nullptr;
}

TrainingPlayerItem* TrainingPlayersHandler::playerItemById(uint nPlayerID) const
{
    for (TrainingPlayerItem* pItem : lPlayers) {
        if (pItem->player() && pItem->player()->nID == nPlayerID)
            return pItem;
    }
    return nullptr;
}

GroupPlayerCombIdList TrainingPlayersHandler::groupPlayerCombIds() const
{
    GroupPlayerCombIdList lList;
    for (const TrainingPlayerItem* pItem : lPlayers) {
        if (pItem->player())
            lList.addPlayer(pItem->groupId(), pItem->player()->nID);
    }
    return lList;
}

bool TrainingPlayersHandler::groupName(QString& sName) const
{
    return groupPlayerCombIds().groupLabel(sName);
}

bool TrainingPlayersHandler::setPlayers(const GroupPlayerCombIdList& lGroupPlayers, bool bForce)
{
    abortCurrentRun();
    setMeassuringState(Training::Ready);
    pCurrentPlayer = nullptr;
    emit onPlayerHighlight_signal(static_cast<uint>(-1));
    emit onRenderer_UpdatePlayerItem_signal(nullptr);
    emit onRenderer_UpdateRun_signal(nullptr, nullptr);

    QList<uint> lAdded;
    QList<uint> lRemoved;
    groupPlayerCombIds().comparePlayers(lGroupPlayers, lAdded, lRemoved);

    PlayersDatabase* pDatabase = PlayersDatabase::instance();
    for (uint nId : qAsConst(lAdded)) {
        Player* pPlayer = pDatabase->playerById(nId);
        if (!pPlayer)
            continue;
        uint nGroupId = 0;
        lGroupPlayers.groupOfPlayer(nId, nGroupId);
        if (TrainingPlayerItem* pItem = addPlayer(pPlayer)) {
            pPlayer->bInUse = true;
            pItem->setGroupId(nGroupId);
        }
    }
    for (uint nId : qAsConst(lRemoved)) {
        if (removePlayer(nId, bForce))
            emit onRenderer_UpdatePlayerItem_signal(nullptr);
    }

    for (TrainingPlayerItem* pItem : qAsConst(lPlayers)) {
        uint nGroupId = 0;
        if (pItem->player() && lGroupPlayers.groupOfPlayer(pItem->player()->nID, nGroupId))
            pItem->setGroupId(nGroupId);
    }
    // Shared tags among the persons the training really has: persons kept for
    // their runs count, persons the database did not know do not.
    QList<uint> lDuplicates;
    if (!groupPlayerCombIds().findDuplicateRfids(lDuplicates))
        lDuplicates.clear();
    for (TrainingPlayerItem* pItem : qAsConst(lPlayers))
        pItem->setRfidUnique(!(pItem->player() && lDuplicates.contains(pItem->player()->nID)));

    if (lPlayers.size() >= 2)
        sortPlayers();
    pDatabase->setGroupsInUse(lGroupPlayers.groupIds(), true);

    abortCurrentRun();
    setMeassuringState(Training::Ready);
    emit onRefreshTable_signal();
    markEdited();
    return true;
}

TResult TrainingPlayersHandler::writePlayers(QDomDocument& oDoc, QDomElement& oPlayers) const
{
    for (const TrainingPlayerItem* pItem : lPlayers) {
        QDomElement oPlayer = oDoc.createElement("Player");
        if (pItem->writeXml(oDoc, oPlayer) != Status::Success) {
            SYSLOG_FUNC('E', "a person of the training has no record; the training is not written");
            return Result::Failed;
        }
        oPlayers.appendChild(oPlayer);
    }
    return Result::Done;
}

TResult TrainingPlayersHandler::readPlayers(const QDomElement* pPlayers)
{
    if (!pPlayers)
        return Result::BadArgument;
    clearPlayers();
    // From here on every exit refreshes: the views hold no pointers to the
    // persons that were just deleted.
    bool bOk = false;
    const uint nDefaultGroup = pPlayers->attribute("GroupId").toUInt(&bOk);
    const uint nGroupDefault = bOk ? nDefaultGroup : 0u;

    auto failed = [this](const char* sWhy) {
        SYSLOG_FUNC('E', "%s", sWhy);
        emit onRefreshTable_signal();
        return Result::Failed;
    };

    GroupPlayerCombIdList lList;
    for (QDomElement oPlayer = pPlayers->firstChildElement("Player"); !oPlayer.isNull();
         oPlayer = oPlayer.nextSiblingElement("Player")) {
        TGroupPlayerCombId sIds;
        if (!TrainingPlayerItem::readIds(&oPlayer, &sIds))
            return failed("a Player element has no usable id");
        lList.addPlayer(sIds.nGroupId == 0 ? nGroupDefault : sIds.nGroupId, sIds.nPlayerId);
    }

    if (!lList.isEmpty()) {
        emit onPlayerSelectorTree_SelectGroupPlayers_signal(lList);
        setPlayers(lList, true);
        for (QDomElement oPlayer = pPlayers->firstChildElement("Player"); !oPlayer.isNull();
             oPlayer = oPlayer.nextSiblingElement("Player")) {
            TGroupPlayerCombId sIds;
            if (!TrainingPlayerItem::readIds(&oPlayer, &sIds))
                return failed("a Player element has no usable id");
            TrainingPlayerItem* pItem = playerItemById(sIds.nPlayerId);
            if (!pItem)
                continue;
            if (pItem->readXml(&oPlayer) != Status::Success)
                return failed("a Player element could not be read");
            pItem->setGroupId(sIds.nGroupId == 0 ? nGroupDefault : sIds.nGroupId);
        }
        if (lPlayers.size() >= 2)
            sortPlayers();
    }
    emit onRefreshTable_signal();
    return Result::Done;
}

// ---------------------------------------------------------------- course and distances

bool TrainingPlayersHandler::buildGateList(const TemplateParams& oTemplateParams)
{
    lGates.clear();
    const int eType = oTemplateParams.runType;
    if (eType < Training::RunType_Common || eType > Training::RunType_Lap)
        return false;
    const int n = qBound(0, static_cast<int>(oTemplateParams.nrOfStation), static_cast<int>(TemplateParams::MaxStations));
    auto addSlot = [&](int i, int eForcedPosition, int nLap) {
        int ePosition = oTemplateParams.positionOfSlot(i);
        const int nId = oTemplateParams.gateId(static_cast<uint>(i));
        if (ePosition == station::Position_Start && eForcedPosition >= 0)
            ePosition = eForcedPosition;
        if (ePosition != station::Position_None && nId != station::NoStationID && nId >= 0)
            lGates.append(TRunGate(ePosition, static_cast<station::TStationID>(nId), nLap));
    };
    if (eType != Training::RunType_Lap) {
        for (int i = 0; i < n; ++i)
            addSlot(i, -1, 0);
        return true;
    }
    const int L = oTemplateParams.lapRunNrOfLaps > 0 ? oTemplateParams.lapRunNrOfLaps : 1;
    for (int l = 0; l < L; ++l) {
        for (int i = 0; i < n; ++i)
            addSlot(i, l > 0 ? station::Position_LapGate : -1, l);
    }
    const int nFirstId = oTemplateParams.gateId(0);
    if (nFirstId != station::NoStationID && nFirstId >= 0)
        lGates.append(TRunGate(station::Position_FinalGate, static_cast<station::TStationID>(nFirstId), L));
    return true;
}

qint32 TrainingPlayersHandler::distanceKey(quint8 a, quint8 f, quint8 b, quint8 g)
{
    return static_cast<qint32>((quint32(a) << 24) | (quint32(f) << 16) | (quint32(b) << 8) | quint32(g));
}

bool TrainingPlayersHandler::buildDistanceMap(const TemplateParams& oTemplateParams)
{
    const int n = qBound(0, static_cast<int>(oTemplateParams.nrOfStation), static_cast<int>(TemplateParams::MaxStations));
    auto id = [&oTemplateParams](int i) { return static_cast<quint8>(oTemplateParams.gateId(static_cast<uint>(i))); };

    lSlotPositions.clear();
    if (n > 0)
        lSlotPositions.append(0);
    bool bOk = true;
    // Segments from a file are not range-checked: a course position that no int
    // holds is unknown, like a missing segment, never a wrapped negative one.
    qint64 nSum = 0;
    for (int i = 1; i < n; ++i) {
        const int nSeg = oTemplateParams.distance(static_cast<uint>(i - 1));
        if (nSeg < 1) {
            bOk = false;
            lSlotPositions.append(-1);
            continue;
        }
        mDistances.insert(distanceKey(id(i - 1), 0, id(i), 0), nSeg);
        if (bOk && nSum + nSeg > std::numeric_limits<int>::max())
            bOk = false;
        if (bOk) {
            nSum += nSeg;
            mDistances.insert(distanceKey(id(0), 0, id(i), 0), static_cast<qint32>(nSum));
            lSlotPositions.append(static_cast<int>(nSum));
        } else {
            lSlotPositions.append(-1);
        }
    }

    const int eType = oTemplateParams.runType;
    if (eType != Training::RunType_Lap)
        return bOk && nTotalDistance == oTemplateParams.sumOfDistances();
    const int r = oTemplateParams.remainingDistance();
    if (r > 0 && n > 0)
        mDistances.insert(distanceKey(id(n - 1), 0, id(0), 1), r);
    const qint64 nClosing = r > 0 ? r : 0;
    return bOk && (nSum + nClosing) * nLaps == nTotalDistance;
}

bool TrainingPlayersHandler::gate(uint nIndex, TRunGate& sGate) const
{
    if (nIndex >= static_cast<uint>(lGates.size()))
        return false;
    sGate = lGates.at(static_cast<int>(nIndex));
    return true;
}

int TrainingPlayersHandler::distanceLookup(quint8 a, quint8 f, quint8 b, quint8 g) const
{
    const qint32 nValue = mDistances.value(distanceKey(a, f, b, g), -1);
    if (nValue != -1)
        return nValue;
    return mDistances.value(distanceKey(b, g, a, f), -1);
}

int TrainingPlayersHandler::slotOfStation(quint8 nStationID) const
{
    const int n = qMin(static_cast<int>(oTemplate.nrOfStation), lSlotPositions.size());
    for (int i = 0; i < n; ++i) {
        if (oTemplate.gateId(static_cast<uint>(i)) == nStationID)
            return i;
    }
    return -1;
}

int TrainingPlayersHandler::gatePosition(const TRunGate& sGate) const
{
    const int nSlot = slotOfStation(sGate.nStationID);
    if (nSlot < 0 || lSlotPositions.at(nSlot) < 0)
        return -1;
    const qint64 nLapLength = nTotalDistance / qMax(1, nLaps);
    const qint64 nPosition = lSlotPositions.at(nSlot) + qMax(0, static_cast<int>(sGate.nLapID)) * nLapLength;
    return nPosition <= std::numeric_limits<int>::max() ? static_cast<int>(nPosition) : -1;
}

int TrainingPlayersHandler::gateDistance(const TRunGate& sGateA, const TRunGate& sGateB) const
{
    // Positions along the course (slot distance plus whole laps) give every pair,
    // backward and across the lap line, the same answer as walking it.
    const int nA = gatePosition(sGateA);
    const int nB = gatePosition(sGateB);
    if (nA >= 0 && nB >= 0)
        return qAbs(nB - nA);
    // A gap in the distances leaves only the stored segments to go by.
    if (qMax(0, static_cast<int>(sGateA.nLapID)) == qMax(0, static_cast<int>(sGateB.nLapID))) {
        if (sGateA.nStationID == sGateB.nStationID)
            return 0;
        return distanceLookup(sGateA.nStationID, 0, sGateB.nStationID, 0);
    }
    return -1;
}

// ---------------------------------------------------------------- results

bool TrainingPlayersHandler::runSpeed(const Run* pRun, double& fSpeed) const
{
    int nDuration = 0;
    if (!pRun || !pRun->duration(nDuration) || nTotalDistance <= 0)
        return false;
    fSpeed = computeSpeed(nTotalDistance, nDuration / 1000.0);
    return true;
}

bool TrainingPlayersHandler::gateSplitSpeed(const Run* pRun, const TRunGate& sGateA, const TRunGate& sGateB,
                                            double& fSpeed) const
{
    int nSplit = 0;
    if (!pRun || !pRun->splitTime(sGateA, sGateB, nSplit))
        return false;
    const int d = gateDistance(sGateA, sGateB);
    if (d <= 0)
        return false;
    fSpeed = computeSpeed(d, nSplit / 1000.0);
    return true;
}

QList<QPair<int, int>> TrainingPlayersHandler::splitPairs(const Run* pRun, TableValues::InterimMode eMode,
                                                          bool& bValidMode) const
{
    QList<QPair<int, int>> lPairs;
    bValidMode = (eMode == TableValues::FinalOnly || eMode == TableValues::Individuals || eMode == TableValues::Sums);
    if (!bValidMode || eMode == TableValues::FinalOnly)
        return lPairs;
    const int G = lGates.size();
    const int N = (eMode == TableValues::Individuals) ? G - 1 : G - 2;
    bool bForward = true;
    if (!pRun->isForwardDirection(bForward))
        bForward = true;
    for (int i = 1; i <= N; ++i) {
        if (eMode == TableValues::Individuals)
            lPairs.append(bForward ? qMakePair(i - 1, i) : qMakePair(G - i, G - i - 1));
        else
            lPairs.append(bForward ? qMakePair(0, i) : qMakePair(G - 1, G - 1 - i));
    }
    return lPairs;
}

bool TrainingPlayersHandler::runSplitTimes(const Run* pRun, TableValues::InterimMode eMode, QList<int>& lTimes) const
{
    lTimes.clear();
    if (!pRun)
        return false;
    bool bValid = false;
    const QList<QPair<int, int>> lPairs = splitPairs(pRun, eMode, bValid);
    for (const QPair<int, int>& p : lPairs) {
        int nSplit = 0;
        lTimes.append(pRun->splitTime(lGates.at(p.first), lGates.at(p.second), nSplit) ? nSplit : 0);
    }
    return bValid;
}

bool TrainingPlayersHandler::runSplitSpeeds(const Run* pRun, TableValues::InterimMode eMode,
                                            QList<float>& lSpeeds) const
{
    lSpeeds.clear();
    if (!pRun)
        return false;
    bool bValid = false;
    const QList<QPair<int, int>> lPairs = splitPairs(pRun, eMode, bValid);
    for (const QPair<int, int>& p : lPairs) {
        double fSpeed = 0.0;
        const bool bOk = bDistancesValid && gateSplitSpeed(pRun, lGates.at(p.first), lGates.at(p.second), fSpeed);
        lSpeeds.append(bOk ? static_cast<float>(fSpeed) : 0.0f);
    }
    return bValid;
}

bool TrainingPlayersHandler::runDuration(const TrainingPlayerItem* pItem, int nRun, int& nDuration)
{
    if (!pItem)
        return false;
    nDuration = pItem->runDuration(nRun);
    return nDuration != 0;
}

bool TrainingPlayersHandler::averageRunTime(const TrainingPlayerItem* pItem, int& nAverage)
{
    nAverage = 0;
    if (!pItem)
        return false;
    // A run joins its person's runs with its first group: the one being timed
    // (or one left without a finish) has no duration and counts for nothing.
    qint64 nSum = 0;
    int nCount = 0;
    for (const Run* pRun : pItem->runs()) {
        int nDuration = 0;
        if (!pRun->duration(nDuration))
            continue;
        nSum += qAbs(nDuration);
        ++nCount;
    }
    if (nCount == 0)
        return false;
    nAverage = static_cast<int>(nSum / nCount);
    return true;
}

bool TrainingPlayersHandler::bestRunTime(const TrainingPlayerItem* pItem, int& nBest, int& nIndex)
{
    nBest = 0;
    nIndex = -1;
    if (!pItem || pItem->runCount() == 0)
        return false;
    int nDuration = 0;
    if (!pItem->run(0)->duration(nDuration))
        return false;
    nBest = nDuration;
    nIndex = 0;
    for (int i = 1; i < pItem->runCount(); ++i) {
        if (pItem->run(i)->duration(nDuration) && nDuration < nBest) {
            nBest = nDuration;
            nIndex = i;
        }
    }
    return true;
}

bool TrainingPlayersHandler::playerRunSpeed(const TrainingPlayerItem* pItem, int nRun, double& fSpeed) const
{
    return pItem && runSpeed(pItem->run(nRun), fSpeed);
}

bool TrainingPlayersHandler::averageSpeed(const TrainingPlayerItem* pItem, double& fSpeed) const
{
    fSpeed = 0.0;
    if (!pItem)
        return false;
    // As the average time: only the runs that have a speed.
    double fSum = 0.0;
    int nCount = 0;
    for (const Run* pRun : pItem->runs()) {
        double fRunSpeed = 0.0;
        if (!runSpeed(pRun, fRunSpeed))
            continue;
        fSum += fRunSpeed;
        ++nCount;
    }
    if (nCount == 0)
        return false;
    fSpeed = fSum / nCount;
    return true;
}

bool TrainingPlayersHandler::playerRunSplitTime(const TrainingPlayerItem* pItem, int nRun, const TRunGate& sGateA,
                                                const TRunGate& sGateB, int& nSplit)
{
    const Run* pRun = pItem ? pItem->run(nRun) : nullptr;
    return pRun && pRun->splitTime(sGateA, sGateB, nSplit);
}

bool TrainingPlayersHandler::playerRunGateSpeed(const TrainingPlayerItem* pItem, int nRun, const TRunGate& sGateA,
                                                const TRunGate& sGateB, double& fSpeed) const
{
    const Run* pRun = pItem ? pItem->run(nRun) : nullptr;
    if (!bDistancesValid || !pRun)
        return false;
    return gateSplitSpeed(pRun, sGateA, sGateB, fSpeed);
}

bool TrainingPlayersHandler::playerRunSplitTimes(const TrainingPlayerItem* pItem, int nRun,
                                                 TableValues::InterimMode eMode, QList<int>& lTimes) const
{
    lTimes.clear();
    return pItem && runSplitTimes(pItem->run(nRun), eMode, lTimes);
}

bool TrainingPlayersHandler::playerRunSplitSpeeds(const TrainingPlayerItem* pItem, int nRun,
                                                  TableValues::InterimMode eMode, QList<float>& lSpeeds) const
{
    lSpeeds.clear();
    return pItem && runSplitSpeeds(pItem->run(nRun), eMode, lSpeeds);
}
