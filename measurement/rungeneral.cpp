#include "rungeneral.h"

#include "logger.h"
#include "mastertime.h"
#include "stationtypes.h"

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
    // (the ones before were false starts): an earlier one changes nothing.
    uint nCurrent = 0;
    if (eRunState > RunState_Waiting && startTime(nCurrent) && !MasterTime::isAfter(nTime, nCurrent))
        return nullptr;
    if (pFinish && pFinish->holdsGroup() && !MasterTime::isBefore(nTime, pFinish->nTimeStamp))
        return nullptr;
    pStart->setFromGroup(pGroup, eEdge);
    if (eRunState <= RunState_Waiting && (!pFinish || !pFinish->holdsGroup()))
        return pStart;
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
    if (!isPlausiblePassage(ePosition, nEnd)) {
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
