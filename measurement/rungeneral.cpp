#include "rungeneral.h"

#include "logger.h"
#include "mastertime.h"
#include "stationtypes.h"

#include <algorithm>

RunGeneral::RunGeneral(QObject* parent) : Run(parent)
{
    eRunType = Training::RunType_Common;
}

bool RunGeneral::setup(const TemplateParams& sTemplate)
{
    return setupCourse(sTemplate, Training::RunType_Common);
}

RunStationEvents* RunGeneral::checkStart(station::TStationPosition ePosition, const EventsGroup* pGroup,
                                         uint& nTime, const StationConnectionStates& oStates)
{
    Q_UNUSED(oStates)
    const int eEdge = startGateEdge(ePosition, pGroup, nTime);
    if (eEdge < 0)
        return nullptr;
    // A runner who has passed a gate of the course is no longer at the start:
    // a later start passage is somebody else's, and so is one that would make
    // the run faster than any sprinter.
    if (eRunState > RunState_Waiting && (passedInnerGateBefore(nTime) || !isPlausiblePassage(ePosition, nTime)))
        return nullptr;
    // Of several start crossings before the first gate the last is the start
    // (the ones before were false starts): an earlier one reported late changes nothing.
    // It stays a candidate: a gate reported later between it and the start may
    // show that the later crossing came after the runner's first gate.
    uint nCurrent = 0;
    if (eRunState > RunState_Waiting && startTime(nCurrent) && !MasterTime::isAfter(nTime, nCurrent)) {
        if (MasterTime::isBefore(nTime, nCurrent) && !pFinish->holdsGroup()) {
            RunStationEvents oCandidate(pStart->gate());
            oCandidate.setFromGroup(pGroup, eEdge);
            int i = 0;
            while (i < lEarlierStarts.size() && MasterTime::isBefore(lEarlierStarts.at(i).nTimeStamp, nTime))
                ++i;
            lEarlierStarts.insert(i, oCandidate);
        }
        return nullptr;
    }
    if (!pFinish || !pFinish->holdsGroup()) {
        // A start moved later (a false start, or a stray passage the course
        // cannot tell from one) keeps the earlier one: the finish decides.
        if (eRunState == RunState_Running && startTime(nCurrent))
            lEarlierStarts.append(*pStart);
        pStart->setFromGroup(pGroup, eEdge);
        if (eRunState <= RunState_Waiting)
            return pStart;
    } else {
        if (!MasterTime::isBefore(nTime, pFinish->nTimeStamp))
            return nullptr;
        pStart->setFromGroup(pGroup, eEdge);
    }
    removeGatesBefore(nTime);
    return pStart;
}

RunStationEvents* RunGeneral::checkFinish(station::TStationPosition ePosition, const EventsGroup* pGroup,
                                          uint& nDuration, const StationConnectionStates& oStates)
{
    Q_UNUSED(oStates)
    if (ePosition != station::Position_Finish || !pFinish || pFinish->holdsGroup() || !isUsableGroup(pGroup))
        return nullptr;
    const quint32 nEnd = gateTime(pGroup);
    uint nStart = 0;
    if (!startTime(nStart) || !isWithinRunSpan(nStart, nEnd) || !MasterTime::isBefore(nStart, nEnd))
        return nullptr;
    if (!isPlausiblePassage(ePosition, nEnd) && !takeEarlierStartFor(nEnd)) {
        SYSLOG_FUNC('I', "finish stamped %u refused: faster than a sprinter from the start stamped %u", nEnd, nStart);
        return nullptr;
    }
    removeGatesAfter(nEnd);
    pFinish->setFromGroup(pGroup, gateEdge());
    int nRunDuration = 0;
    if (!duration(nRunDuration))
        return nullptr;
    nDuration = static_cast<uint>(nRunDuration);
    return pFinish;
}

bool RunGeneral::reset(bool bToWaiting)
{
    lEarlierStarts.clear();
    return Run::reset(bToWaiting);
}

void RunGeneral::copyFrom(const Run& oSource)
{
    Run::copyFrom(oSource);
    if (const RunGeneral* pGeneral = qobject_cast<const RunGeneral*>(&oSource))
        lEarlierStarts = pGeneral->lEarlierStarts;
}

bool RunGeneral::takeStartBefore(quint32 nTime)
{
    for (int i = lEarlierStarts.size() - 1; i >= 0; --i) {
        if (!MasterTime::isBefore(lEarlierStarts.at(i).nTimeStamp, nTime))
            continue;
        SYSLOG_FUNC('I', "start stamped %u was no restart: a gate stamped %u was passed before it", pStart->nTimeStamp,
                    nTime);
        *pStart = lEarlierStarts.at(i);
        lEarlierStarts = lEarlierStarts.mid(0, i);
        return true;
    }
    return false;
}

RunStationEvents* RunGeneral::acceptIntermediate(station::TStationPosition ePosition, const EventsGroup* pGroup)
{
    // A gate passed before the start the run took last, but after an earlier
    // one, shows that start was no restart (the gate's report came late): the
    // earlier start is the run's again.
    uint nStart = 0;
    if (station::isIntermediatePosition(ePosition) && isUsableGroup(pGroup) && startTime(nStart)
        && !MasterTime::isAfter(gateTime(pGroup), nStart))
        takeStartBefore(gateTime(pGroup));
    return Run::acceptIntermediate(ePosition, pGroup);
}

bool RunGeneral::takeEarlierStartFor(quint32 nFinish)
{
    // The latest earlier start from which the finish is a sprinter's time.
    const RunStationEvents oLater = *pStart;
    for (int i = lEarlierStarts.size() - 1; i >= 0; --i) {
        *pStart = lEarlierStarts.at(i);
        if (MasterTime::isBefore(pStart->nTimeStamp, nFinish) && isPlausiblePassage(station::Position_Finish, nFinish)) {
            SYSLOG_FUNC('I', "start stamped %u was no restart: the finish stamped %u keeps the start stamped %u",
                        oLater.nTimeStamp, nFinish, pStart->nTimeStamp);
            lEarlierStarts.clear();
            return true;
        }
    }
    *pStart = oLater;
    return false;
}

bool RunGeneral::wouldRestart(station::TStationPosition ePosition) const
{
    return ePosition == station::Position_Start && eRunState > RunState_Waiting;
}

bool RunGeneral::wouldRestartByCovering(station::TStationPosition ePosition, uint nDuration) const
{
    return nDuration > StandingInBeamMs && wouldRestart(ePosition);
}
