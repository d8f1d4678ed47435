#include "rungeneral.h"

#include "mastertime.h"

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
    if (!pFinish || !pFinish->holdsGroup()) {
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
    removeGatesAfter(nEnd);
    pFinish->setFromGroup(pGroup, gateEdge());
    int nRunDuration = 0;
    if (!duration(nRunDuration))
        return nullptr;
    nDuration = static_cast<uint>(nRunDuration);
    return pFinish;
}

bool RunGeneral::checkRestart(station::TStationPosition ePosition)
{
    if (ePosition != station::Position_Start || eRunState <= RunState_Waiting)
        return false;
    reset(true);
    return true;
}
