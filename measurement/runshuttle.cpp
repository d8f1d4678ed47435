#include "runshuttle.h"

#include "mastertime.h"

RunShuttle::RunShuttle(QObject* parent) : Run(parent)
{
    eRunType = Training::RunType_Shuttle;
}

bool RunShuttle::setup(const TemplateParams& sTemplate)
{
    return setupCourse(sTemplate, Training::RunType_Shuttle);
}

void RunShuttle::afterLoad()
{
    afterStateChange();
}

bool RunShuttle::isEndGroup(station::TStationPosition ePosition, const EventsGroup* pGroup,
                            const StationConnectionStates& oStates) const
{
    if ((ePosition != station::Position_Start && ePosition != station::Position_Finish) || !isUsableGroup(pGroup))
        return false;
    if (!pStart || !pFinish)
        return false;
    bool bStart = false;
    bool bFinish = false;
    return oStates.get(pStart->ePosition, bStart) && bStart && oStates.get(pFinish->ePosition, bFinish) && bFinish;
}

RunStationEvents* RunShuttle::endGate(station::TStationPosition ePosition) const
{
    return ePosition == station::Position_Start ? pStart : pFinish;
}

RunStationEvents* RunShuttle::otherEnd(station::TStationPosition ePosition) const
{
    return ePosition == station::Position_Start ? pFinish : pStart;
}

RunStationEvents* RunShuttle::checkStart(station::TStationPosition ePosition, const EventsGroup* pGroup,
                                         uint& nTime, const StationConnectionStates& oStates)
{
    if (!isEndGroup(ePosition, pGroup, oStates))
        return nullptr;
    const int eEdge = startEdge();
    if (eEdge < 0)
        return nullptr;
    nTime = pGroup->edge(eEdge);
    RunStationEvents* pNear = endGate(ePosition);
    RunStationEvents* pFar = otherEnd(ePosition);

    if (pNear->holdsGroup()) {
        if (pFar->holdsGroup()) {
            const quint32 nLow = MasterTime::earlier(pNear->nTimeStamp, pFar->nTimeStamp);
            const quint32 nHigh = MasterTime::later(pNear->nTimeStamp, pFar->nTimeStamp);
            if (MasterTime::isBefore(nTime, nLow) || MasterTime::isAfter(nTime, nHigh))
                return nullptr;
        }
        removeGatesBefore(nTime);
        pNear->setFromGroup(pGroup, eEdge);
        return pNear;
    }
    if (!pFar->holdsGroup()) {
        pNear->setFromGroup(pGroup, eEdge);
        return pNear;
    }
    // The far end would become the finish of a run that starts here. Quiet: the
    // finish rule, which the running run asks next, says so in the log.
    if (MasterTime::isAfter(nTime, pFar->nTimeStamp) || !isWithinRunSpan(nTime, pFar->nTimeStamp, true))
        return nullptr;
    // A replay feeds groups in time order; one inside it would destroy its work list.
    if (bReplaying)
        return nullptr;
    // The new group is earlier than the run's other end: rebuild in time order.
    replay(ePosition, pGroup);
    // Groups that overlap the other end can leave this end empty after the replay:
    // then there is no start here to announce.
    return pNear->holdsGroup() ? pNear : nullptr;
}

RunStationEvents* RunShuttle::checkFinish(station::TStationPosition ePosition, const EventsGroup* pGroup,
                                          uint& nDuration, const StationConnectionStates& oStates)
{
    if (!isEndGroup(ePosition, pGroup, oStates))
        return nullptr;
    const quint32 nTime = gateTime(pGroup);
    RunStationEvents* pNear = endGate(ePosition);
    const quint32 nOther = otherEnd(ePosition)->nTimeStamp;
    if (nOther == 0 || pNear->holdsGroup() || !isWithinRunSpan(nOther, nTime))
        return nullptr;
    if (!MasterTime::isBefore(nTime, nOther)) {
        removeGatesAfter(nTime);
        pNear->setFromGroup(pGroup, gateEdge());
    } else {
        if (bReplaying)
            return nullptr;
        replay(ePosition, pGroup);
        // The replay has announced the finish if it found one; a run it leaves
        // unfinished must not be reported finished without a duration.
        if (eRunState != RunState_Finished || !pNear->holdsGroup())
            return nullptr;
    }
    int nRunDuration = 0;
    if (duration(nRunDuration))
        nDuration = static_cast<uint>(nRunDuration);
    return pNear;
}

void RunShuttle::afterStateChange()
{
    const bool bFinishHolds = pFinish && pFinish->holdsGroup();
    const bool bStartHolds = pStart && pStart->holdsGroup();
    bForward = !(bFinishHolds && (!bStartHolds || MasterTime::isAfter(pStart->nTimeStamp, pFinish->nTimeStamp)));
}

bool RunShuttle::startTime(uint& nTime) const
{
    const bool bStart = pStart && pStart->holdsGroup();
    const bool bFinish = pFinish && pFinish->holdsGroup();
    if (bStart && bFinish)
        nTime = MasterTime::earlier(pStart->nTimeStamp, pFinish->nTimeStamp);
    else if (bStart)
        nTime = pStart->nTimeStamp;
    else if (bFinish)
        nTime = pFinish->nTimeStamp;
    else
        return false;
    return true;
}

bool RunShuttle::finishTime(uint& nTime) const
{
    if (!pStart || !pFinish || !pStart->holdsGroup() || !pFinish->holdsGroup())
        return false;
    nTime = MasterTime::later(pStart->nTimeStamp, pFinish->nTimeStamp);
    return true;
}

bool RunShuttle::isForwardDirection(bool& bIsForward) const
{
    bIsForward = bForward;
    return true;
}

bool RunShuttle::isBackwardDirection(bool& bBackward) const
{
    bBackward = !bForward;
    return true;
}

bool RunShuttle::wouldRestart(station::TStationPosition ePosition) const
{
    if (eRunState <= RunState_Waiting)
        return false;
    const station::TStationPosition eStartEnd = bForward ? station::Position_Start : station::Position_Finish;
    return ePosition == eStartEnd;
}

void RunShuttle::copyFrom(const Run& oSource)
{
    Run::copyFrom(oSource);
    if (const RunShuttle* pShuttle = qobject_cast<const RunShuttle*>(&oSource))
        bForward = pShuttle->bForward;
}
