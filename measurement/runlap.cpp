/*
 * Times a lap run on one start station. The first start passage opens lap 0; a later passage of
 * that station can fill the next lap's lap gate, inner stations fill the current lap's gates, and
 * the final gate closes the run after the last lap. nCurrentLap and nLastLapTime, shared by every
 * check, decide which gate a group may fill. A report that belongs before the latest taken gate is
 * not accepted directly but goes through replay.
 */
#include "runlap.h"

#include "mastertime.h"

RunLap::RunLap(QObject* parent) : Run(parent)
{
    eRunType = Training::RunType_Lap;
}

bool RunLap::reset(bool bToWaiting)
{
    // The base reset runs first; the lap counters are then cleared whatever it returned.
    const bool bResult = Run::reset(bToWaiting);
    nCurrentLap = 0;
    nLastLapTime = 0;
    return bResult;
}

bool RunLap::setup(const TemplateParams& sTemplate)
{
    if (!setupCourse(sTemplate, Training::RunType_Lap))
        return false;
    // The final gate stands after the last lap.
    nLapCount = pFinish->nLapID;
    nCurrentLap = 0;
    nLastLapTime = 0;
    return true;
}

RunStationEvents* RunLap::checkStart(station::TStationPosition ePosition, const EventsGroup* pGroup,
                                     uint& nTime, const StationConnectionStates& oStates)
{
    Q_UNUSED(oStates)
    const int eEdge = startGateEdge(ePosition, pGroup, nTime);
    if (eEdge < 0)
        return nullptr;
    // Only the first start is taken freely; once a lap is counted or the start holds a group, only
    // a restart can move it.
    if (nCurrentLap == 0 && !pStart->holdsGroup()) {
        pStart->setFromGroup(pGroup, eEdge);
        nLastLapTime = nTime;
        return pStart;
    }
    // Restart: a long covering of the start gate with a static start, before the final gate.
    if ((pFinish && pFinish->holdsGroup()) || eStartType != Training::StartType_Normal
        || pGroup->longestDuration() <= RestartCoveringMs)
        return nullptr;
    // A restart counts laps from zero again and drops the gates from before the new start time.
    pStart->setFromGroup(pGroup, eEdge);
    nCurrentLap = 0;
    removeGatesBefore(nTime);
    nLastLapTime = nTime;
    return pStart;
}

RunStationEvents* RunLap::acceptIntermediate(station::TStationPosition ePosition, const EventsGroup* pGroup)
{
    if (!(ePosition == station::Position_Start || isInnerPosition(ePosition)) || !isUsableGroup(pGroup))
        return nullptr;
    if (!isBetweenStartAndFinish(gateTime(pGroup)))
        return nullptr;

    TRunGate sWanted;
    // A passage of the start station is the next lap's lap gate, and an inner station is a gate of
    // the current lap: with nCurrentLap 0, the start station gives lap 1 and position 3 gives
    // position 3 of lap 0.
    if (ePosition == station::Position_Start)
        sWanted = TRunGate(station::Position_LapGate, station::NoStationID, nCurrentLap + 1);
    else
        sWanted = TRunGate(ePosition, station::NoStationID, nCurrentLap);
    // With nLapCount 3 and nCurrentLap 2, a start passage would be lap 3 and is refused here,
    // leaving that passage to checkFinish.
    if (sWanted.nLapID >= nLapCount)
        return nullptr;
    RunStationEvents* pGate = findStationEvents(sWanted);
    if (!pGate)
        return nullptr;
    pGate->setFromGroup(pGroup, gateEdge());
    // nCurrentLap only rises at a lap gate, since an inner gate carries the current lap's number;
    // both gate kinds move nLastLapTime.
    nCurrentLap = sWanted.nLapID;
    nLastLapTime = pGate->nTimeStamp;
    return pGate;
}

RunStationEvents* RunLap::checkFinish(station::TStationPosition ePosition, const EventsGroup* pGroup,
                                      uint& nDuration, const StationConnectionStates& oStates)
{
    Q_UNUSED(oStates)
    if ((ePosition != station::Position_Start && ePosition != station::Position_FinalGate) || !pFinish
        || pFinish->holdsGroup() || !isUsableGroup(pGroup))
        return nullptr;
    const quint32 nTime = gateTime(pGroup);
    uint nStart = 0;
    // The finish needs the lap before it: a final gate of lap 3 is taken only with nCurrentLap 2,
    // and strictly after the last taken gate.
    if (nCurrentLap != pFinish->nLapID - 1 || !startTime(nStart) || !isWithinRunSpan(nStart, nTime)
        || !MasterTime::isBefore(nLastLapTime, nTime))
        return nullptr;
    removeGatesAfter(nTime);
    pFinish->setFromGroup(pGroup, gateEdge());
    // Counts the finished lap, so nCurrentLap equals the final gate's lap afterwards.
    nCurrentLap += 1;
    int nRunDuration = 0;
    if (!duration(nRunDuration))
        return nullptr;
    nDuration = static_cast<uint>(nRunDuration);
    return pFinish;
}

bool RunLap::currentLap(int& nLap) const
{
    nLap = nCurrentLap;
    return true;
}

bool RunLap::processEvent(station::TStationPosition ePosition, const EventsGroup* pGroup,
                          const StationConnectionStates& oStates)
{
    // During a replay the run rebuilds itself from its own groups, so new groups are refused.
    if (!isUsableGroup(pGroup) || bReplaying)
        return false;
    // A late report of a passage that belongs between gates already taken. The final
    // gate does not move the last lap time, so an intermediate gate of the last lap
    // reported after the finish would otherwise be lost.
    quint32 nTakenUpTo = nLastLapTime;
    // Example: last lap gate at 50000 and finish at 60000; an inner gate stamped 55000 comes in
    // after the finish, and 55000 lies before 60000, so it is replayed rather than refused.
    if (eRunState == RunState_Finished && ePosition != station::Position_Start && pFinish && pFinish->holdsGroup())
        nTakenUpTo = MasterTime::later(nTakenUpTo, pFinish->nTimeStamp);
    if (eRunState > RunState_Waiting && pStart && MasterTime::isBefore(pGroup->nLongestStart, nTakenUpTo)
        && MasterTime::isAfter(pGroup->nLongestStart, pStart->nTimeStamp))
        return replay(ePosition, pGroup);
    return acceptEventsGroup(ePosition, pGroup, oStates);
}

bool RunLap::wouldRestartByCovering(station::TStationPosition ePosition, uint nDuration) const
{
    // Only after the start has been taken, and only for a covering strictly longer than
    // RestartCoveringMs.
    return ePosition == station::Position_Start && nDuration > RestartCoveringMs && eRunState > RunState_Waiting;
}

void RunLap::copyFrom(const Run& oSource)
{
    Run::copyFrom(oSource);
    // Lap counters are copied only from another lap run; from any other kind they keep their own
    // values.
    if (const RunLap* pLap = qobject_cast<const RunLap*>(&oSource)) {
        nCurrentLap = pLap->nCurrentLap;
        nLapCount = pLap->nLapCount;
        nLastLapTime = pLap->nLastLapTime;
    }
}
