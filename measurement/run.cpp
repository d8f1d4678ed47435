/*
 * Run keeps the gates of one run as RunStationEvents it owns, and moves eRunState from Waiting to
 * Running to Finished as station events groups are fed through processEvent and acceptEventsGroup.
 * pStart and pFinish point into lStationEvents and are set only in adoptGate, so every path that
 * empties the list nulls them too. replay rebuilds the run by resetting it and refeeding copies of
 * its held passages, plus one new group, in stamp order. While it does, bReplaying blocks outside
 * events and mutes the signals. The run is saved as XML attributes with one StationEvent child per
 * gate and is read back the same way.
 */
#include "run.h"

#include "coursegeometry.h"
#include "helpers.h"
#include "logger.h"
#include "mastertime.h"
#include "resultcodes.h"
#include "templateparams.h"

#include <QDomDocument>
#include <QDomElement>

#include <algorithm>

Run::Run(QObject* parent) : QObject(parent) {}

Run::~Run()
{
    // Every gate in lStationEvents was allocated with new and is owned by the run, so it is
    // deleted here.
    qDeleteAll(lStationEvents);
}

// Every gate's passage is cleared. The state goes back to Waiting only when bToWaiting is set, and
// the return value just echoes that flag.
bool Run::reset(bool bToWaiting)
{
    for (RunStationEvents* pGate : qAsConst(lStationEvents))
        pGate->reset();
    if (bToWaiting)
        eRunState = RunState_Waiting;
    return bToWaiting;
}

void Run::afterLoad() {}

bool Run::acceptEventsGroup(station::TStationPosition ePosition, const EventsGroup* pGroup,
                            const StationConnectionStates& oStates)
{
    // The state on entry decides: a replay inside a check re-enters and moves eRunState.
    const int eEntryState = eRunState;
    if (eEntryState != RunState_Waiting && eEntryState != RunState_Running && eEntryState != RunState_Finished)
        return false;
    // The same nValue, starting at 0, goes to checkStart and then to checkFinish.
    uint nValue = 0;
    if (RunStationEvents* pGate = checkStart(ePosition, pGroup, nValue, oStates)) {
        // The state becomes Running only when it was Waiting on entry and is still Waiting. A
        // state that checkStart changed stands.
        if (eEntryState == RunState_Waiting && eRunState == RunState_Waiting)
            eRunState = RunState_Running;
        afterStateChange();
        announceStart(pGate);
        return true;
    }
    // A waiting run takes no finish or intermediate passage: nothing counts before a start.
    if (eEntryState == RunState_Waiting)
        return false;
    if (eEntryState == RunState_Running) {
        if (RunStationEvents* pGate = checkFinish(ePosition, pGroup, nValue, oStates)) {
            // A replay inside checkFinish can complete the run itself and has then
            // announced the finish with the right gate already; a second finish
            // would make the persons handler close the run twice.
            const bool bFinishedByReplay = (eRunState == RunState_Finished);
            eRunState = RunState_Finished;
            afterStateChange();
            if (!bFinishedByReplay) {
                emit onAcceptedEventsGroup_signal(this, pGate);
                emit onFinish_signal(this, pGate);
            }
            return true;
        }
    }
    // This is reached while Running with no finish taken, or while Finished. acceptIntermediate
    // still checks that the stamp lies between start and finish.
    RunStationEvents* pGate = acceptIntermediate(ePosition, pGroup);
    if (!pGate)
        return false;
    announceAccepted(pGate);
    return true;
}

void Run::afterStateChange() {}

bool Run::startTime(uint& nTime) const
{
    // A stamp of 0 counts as no passage here and in every gate lookup below.
    if (!pStart || !pStart->holdsGroup() || pStart->nTimeStamp == 0)
        return false;
    nTime = pStart->nTimeStamp;
    return true;
}

bool Run::finishTime(uint& nTime) const
{
    if (!pFinish || !pFinish->holdsGroup() || pFinish->nTimeStamp == 0)
        return false;
    nTime = pFinish->nTimeStamp;
    return true;
}

bool Run::duration(int& nDuration) const
{
    uint nStart = 0;
    uint nFinish = 0;
    // Without both stamps, nDuration is left untouched.
    if (!startTime(nStart) || !finishTime(nFinish))
        return false;
    nDuration = MasterTime::elapsed(nStart, nFinish);
    return true;
}

bool Run::currentLap(int& nLap) const
{
    nLap = -1;
    return false;
}

// Gates are walked in list order, and the first stamped gate matching each descriptor is used. A
// gate matching both gives 0. The split is elapsed(A, B), so it is negative when B came first.
// nSplit is untouched when either is missing.
bool Run::splitTime(const TRunGate& sGateA, const TRunGate& sGateB, int& nSplit) const
{
    bool bHaveA = false;
    bool bHaveB = false;
    quint32 nA = 0;
    quint32 nB = 0;
    for (const RunStationEvents* pGate : lStationEvents) {
        if (pGate->nTimeStamp == 0)
            continue;
        if (!bHaveA && pGate->matches(sGateA)) {
            nA = pGate->nTimeStamp;
            bHaveA = true;
        }
        if (!bHaveB && pGate->matches(sGateB)) {
            nB = pGate->nTimeStamp;
            bHaveB = true;
        }
        if (bHaveA && bHaveB) {
            nSplit = MasterTime::elapsed(nA, nB);
            return true;
        }
    }
    return false;
}

bool Run::processEvent(station::TStationPosition ePosition, const EventsGroup* pGroup,
                       const StationConnectionStates& oStates)
{
    // bReplaying shuts out station events while replay refeeds the run's own passages, which go
    // straight to acceptEventsGroup instead.
    if (!isUsableGroup(pGroup) || bReplaying)
        return false;
    return acceptEventsGroup(ePosition, pGroup, oStates);
}

bool Run::isForwardDirection(bool& bForward) const
{
    Q_UNUSED(bForward)
    return false;
}

bool Run::isBackwardDirection(bool& bBackward) const
{
    Q_UNUSED(bBackward)
    return false;
}

bool Run::runsForward() const
{
    bool bForward = true;
    // This is forward unless isForwardDirection answers otherwise. In this file it never answers,
    // so the result is true.
    return isForwardDirection(bForward) ? bForward : true;
}

bool Run::isFinished() const
{
    return eRunState == RunState_Finished;
}

bool Run::wouldRestart(station::TStationPosition ePosition) const
{
    Q_UNUSED(ePosition)
    return false;
}

bool Run::wouldRestartByCovering(station::TStationPosition ePosition, uint nDuration) const
{
    Q_UNUSED(ePosition)
    Q_UNUSED(nDuration)
    return false;
}

bool Run::checkRestart(station::TStationPosition ePosition)
{
    // restart() runs only when wouldRestart agrees. The version in this file always says no.
    if (!wouldRestart(ePosition))
        return false;
    restart();
    return true;
}

bool Run::checkRestartByCovering(station::TStationPosition ePosition, uint nDuration)
{
    if (!wouldRestartByCovering(ePosition, nDuration))
        return false;
    restart();
    return true;
}

quint32 Run::passageTime(station::TStationPosition ePosition, const EventsGroup* pGroup) const
{
    return passageTime(ePosition, pGroup, eStartType, eFilterMode);
}

quint32 Run::passageTime(station::TStationPosition ePosition, const EventsGroup* pGroup,
                         Training::TStartType eStartType, int eFilterMode)
{
    // Without a group the time is 0, which the class treats as no passage.
    if (!pGroup)
        return 0;
    const int eGateEdge = eFilterMode == Filter_ECP_OFF ? EventsGroup::Edge_FirstStart : EventsGroup::Edge_LongestStart;
    // A normal start at the start position is timed at the latest end edge. Everything else uses
    // the first start edge when the filter is off, and the longest start edge otherwise. This is
    // the same choice that startEdge and gateEdge make.
    if (ePosition == station::Position_Start && eStartType == Training::StartType_Normal)
        return pGroup->edge(EventsGroup::Edge_LatestEnd);
    return pGroup->edge(eGateEdge);
}

RunStationEvents* Run::gateAt(station::TStationPosition ePosition) const
{
    RunStationEvents* pGate = nullptr;
    for (RunStationEvents* pCandidate : lStationEvents) {
        // This keeps the last gate at the position whose nLapID is 0 or less, never the start gate
        // itself. Lap gates with a positive lap id are not found here.
        if (pCandidate->ePosition == ePosition && pCandidate->nLapID <= 0 && pCandidate != pStart)
            pGate = pCandidate;
    }
    return pGate;
}

// A passage is refused when reaching it from any other stamped gate would beat FastestSprintMps.
// For gates 100 m apart, fewer than 100 / FastestSprintMps seconds between the two stamps, in
// either direction, refuses it. A position with no known distance is never checked, and a gate at
// 0 m from it is skipped.
bool Run::isPlausiblePassage(station::TStationPosition ePosition, quint32 nTime) const
{
    const auto itHere = mGateMetres.constFind(ePosition);
    if (itHere == mGateMetres.cend())
        return true;
    for (const RunStationEvents* pGate : lStationEvents) {
        if (!pGate->holdsGroup() || pGate->nTimeStamp == 0 || pGate->ePosition == ePosition)
            continue;
        const auto itThere = mGateMetres.constFind(pGate->ePosition);
        if (itThere == mGateMetres.cend())
            continue;
        const double fMetres = qAbs(itHere.value() - itThere.value());
        const double fMs = qAbs(double(MasterTime::elapsed(pGate->nTimeStamp, nTime)));
        if (fMetres > 0.0 && fMetres / FastestSprintMps * 1000.0 > fMs)
            return false;
    }
    return true;
}

bool Run::passedAt(station::TStationPosition ePosition, quint32& nTime) const
{
    const RunStationEvents* pGate = gateAt(ePosition);
    if (!pGate || !pGate->holdsGroup() || pGate->nTimeStamp == 0)
        return false;
    nTime = pGate->nTimeStamp;
    return true;
}

bool Run::clearInnerGate(station::TStationPosition ePosition)
{
    RunStationEvents* pGate = gateAt(ePosition);
    // Only an intermediate or lap gate that holds a passage is cleared. The start and finish are
    // never cleared here.
    if (!pGate || !isInnerPosition(pGate->ePosition) || !pGate->holdsGroup())
        return false;
    pGate->reset();
    return true;
}

bool Run::passedInnerGateBefore(quint32 nTime) const
{
    return std::any_of(lStationEvents.cbegin(), lStationEvents.cend(), [nTime](const RunStationEvents* pGate) {
        // Unlike hasPassedInnerGate, lap gates do not count here. A passage stamped exactly at
        // nTime counts as before it.
        return station::isIntermediatePosition(pGate->ePosition) && pGate->holdsGroup() && pGate->nTimeStamp != 0
            && !MasterTime::isAfter(pGate->nTimeStamp, nTime);
    });
}

bool Run::hasPassedInnerGate() const
{
    return std::any_of(lStationEvents.cbegin(), lStationEvents.cend(), [](const RunStationEvents* pGate) {
        return isInnerPosition(pGate->ePosition) && pGate->holdsGroup() && pGate->nTimeStamp != 0;
    });
}

void Run::copyFrom(const Run& oSource)
{
    if (&oSource == this)
        return;
    // The pointers are nulled with the list, so they never refer to deleted gates. adoptGate sets
    // them to the new copies.
    qDeleteAll(lStationEvents);
    lStationEvents.clear();
    pStart = nullptr;
    pFinish = nullptr;
    nRestTime = oSource.nRestTime;
    fTempoSpeed = oSource.fTempoSpeed;
    bReplaying = oSource.bReplaying;
    eStartType = oSource.eStartType;
    eRunType = oSource.eRunType;
    eRunState = oSource.eRunState;
    eFilterMode = oSource.eFilterMode;
    mGateMetres = oSource.mGateMetres;
    bProvisional = oSource.bProvisional;
    for (const RunStationEvents* pGate : oSource.lStationEvents)
        adoptGate(new RunStationEvents(*pGate));
}

bool Run::init(const TemplateParams& sTemplate)
{
    // Only normal and flying starts are accepted. eStartType is set before setup and stays set if
    // setup fails. The state moves to Waiting only on success.
    const int eType = sTemplate.getStartType();
    if (eType != Training::StartType_Normal && eType != Training::StartType_Flying)
        return false;
    eStartType = static_cast<Training::TStartType>(eType);
    if (!setup(sTemplate))
        return false;
    eRunState = RunState_Waiting;
    return true;
}

RunStationEvents* Run::addGate(const TRunGate& sGate)
{
    // A gate with no position or no station is refused before anything is allocated.
    if (sGate.ePosition == station::Position_None || sGate.nStationID == station::NoStationID)
        return nullptr;
    RunStationEvents* pGate = new RunStationEvents(sGate);
    return adoptGate(pGate) ? pGate : nullptr;
}

// This takes ownership either way. A gate matching an existing one is deleted and false is
// returned, so the caller must not use it after false.
bool Run::adoptGate(RunStationEvents* pGate)
{
    for (const RunStationEvents* pOther : qAsConst(lStationEvents)) {
        if (pOther->matches(pGate->gate())) {
            delete pGate;
            return false;
        }
    }
    lStationEvents.append(pGate);
    // Whichever matching gate is adopted last wins. A finish counts only with lap -1, and a final
    // gate counts whatever its lap.
    if (pGate->ePosition == station::Position_Start && pGate->nLapID <= 0)
        pStart = pGate;
    if ((pGate->ePosition == station::Position_Finish && pGate->nLapID == -1)
        || pGate->ePosition == station::Position_FinalGate)
        pFinish = pGate;
    return true;
}

void Run::clearGates()
{
    qDeleteAll(lStationEvents);
    lStationEvents.clear();
    pStart = nullptr;
    pFinish = nullptr;
    // Emptying the gates also sends the run back to Waiting.
    eRunState = RunState_Waiting;
}

RunStationEvents* Run::findStationEvents(const TRunGate& sGate) const
{
    for (RunStationEvents* pGate : lStationEvents) {
        if (pGate->matches(sGate))
            return pGate;
    }
    return nullptr;
}

bool Run::isInnerPosition(int ePosition)
{
    return station::isIntermediatePosition(ePosition) || ePosition == station::Position_LapGate;
}

void Run::resetInnerGates(uint nTime, bool bBefore)
{
    for (RunStationEvents* pGate : qAsConst(lStationEvents)) {
        if (!isInnerPosition(pGate->ePosition))
            continue;
        // This compares nLongestStart, not nTimeStamp. The comparison is strict, so a gate at
        // exactly nTime is kept.
        const quint32 nStart = pGate->nLongestStart;
        if (bBefore ? MasterTime::isBefore(nStart, nTime) : MasterTime::isAfter(nStart, nTime))
            pGate->reset();
    }
}

void Run::removeGatesBefore(uint nTime)
{
    resetInnerGates(nTime, true);
}

void Run::removeGatesAfter(uint nTime)
{
    resetInnerGates(nTime, false);
}

bool Run::replay(station::TStationPosition ePosition, const EventsGroup* pGroup)
{
    // Work on copies: the gates are reset below, and pGroup may be one of them.
    QList<RunStationEvents*> lWork;
    // Stable insertion: a copy goes after every entry stamped at or before it, so the new group
    // follows earlier gates that carry the same stamp.
    auto insertSorted = [&lWork](RunStationEvents* pCopy) {
        int i = 0;
        while (i < lWork.size() && !MasterTime::isAfter(lWork.at(i)->nTimeStamp, pCopy->nTimeStamp))
            ++i;
        lWork.insert(i, pCopy);
    };
    for (const RunStationEvents* pGate : qAsConst(lStationEvents)) {
        if (pGate->holdsGroup())
            insertSorted(new RunStationEvents(*pGate));
    }
    // The new passage has no station and lap -1. Its stamp is always taken from the longest start
    // edge, whatever the filter mode.
    RunStationEvents* pNew = new RunStationEvents(TRunGate(ePosition, station::NoStationID, -1));
    pNew->setFromGroup(pGroup, EventsGroup::Edge_LongestStart);
    insertSorted(pNew);

    // The run is emptied and put back to Waiting before the refeed. Only then is bReplaying set,
    // so reset sees the old flag.
    reset(true);
    bReplaying = true;
    // Every station counts as connected during the refeed.
    const StationConnectionStates oAll = StationConnectionStates::allConnected();
    while (!lWork.isEmpty()) {
        RunStationEvents* pCopy = lWork.takeFirst();
        station::TStationPosition eFed = pCopy->ePosition;
        // Lap and final gates are passages of the start station.
        if (eFed == station::Position_LapGate || eFed == station::Position_FinalGate)
            eFed = station::Position_Start;
        // Each copy is passed as an events group and deleted right after it is fed. This happens
        // whether or not it was accepted.
        acceptEventsGroup(eFed, pCopy, oAll);
        delete pCopy;
    }
    bReplaying = false;
    return true;
}

bool Run::setupCourse(const TemplateParams& sTemplate, Training::TRunType eRequiredType)
{
    // When the template's run type differs, the run is left untouched. Any later failure happens
    // after clearGates.
    if (sTemplate.getRunType() != eRequiredType)
        return false;
    clearGates();
    QList<CourseGeometry::TSlotGate> lCourse;
    if (!CourseGeometry::courseGates(sTemplate, lCourse))
        return false;
    for (const CourseGeometry::TSlotGate& sSlotGate : qAsConst(lCourse)) {
        const TRunGate& sGate = sSlotGate.sGate;
        if (sGate.nStationID == station::NoStationID)
            return false;
        // Only a lap run counts laps: the gates of the others, and the runs
        // stored with them, carry no lap (-1).
        const qint32 nLap = eRequiredType == Training::RunType_Lap ? sGate.nLapID : -1;
        addGate(TRunGate(sGate.ePosition, sGate.nStationID, nLap));
    }
    // A course without a start or a finish fails even when every gate was added.
    return pStart && pFinish;
}

RunStationEvents* Run::acceptIntermediate(station::TStationPosition ePosition, const EventsGroup* pGroup)
{
    if (!station::isIntermediatePosition(ePosition) || !isUsableGroup(pGroup))
        return nullptr;
    const quint32 nTime = gateTime(pGroup);
    // The stamp must lie strictly inside the run and be reachable at sprint pace from the other
    // stamped gates. Otherwise the group is ignored.
    if (!isBetweenStartAndFinish(nTime) || !isPlausiblePassage(ePosition, nTime))
        return nullptr;
    for (RunStationEvents* pGate : qAsConst(lStationEvents)) {
        if (pGate->ePosition == ePosition && pGate->nLapID == -1) {
            // A runner passes a gate once: a group well apart from the passage
            // the gate holds is another runner's (the same passage split in
            // two groups stays the run's).
            if (pGate->holdsGroup() && qAbs(MasterTime::elapsed(pGate->nTimeStamp, nTime)) > SamePassageMs)
                return nullptr;
            pGate->setFromGroup(pGroup, gateEdge());
            return pGate;
        }
    }
    return nullptr;
}

// The stamp must be strictly after the start. A finish only bounds it once stamped, so an
// unfinished run takes any later passage.
bool Run::isBetweenStartAndFinish(quint32 nTime) const
{
    uint nStart = 0;
    if (!startTime(nStart) || !MasterTime::isBefore(nStart, nTime))
        return false;
    uint nFinish = 0;
    return !finishTime(nFinish) || MasterTime::isBefore(nTime, nFinish);
}

bool Run::isWithinRunSpan(quint32 nStart, quint32 nFinish, bool bQuiet) const
{
    const qint32 nSpan = MasterTime::elapsed(nStart, nFinish);
    // The span is accepted up to MaxRunSpanMs either way. A refusal is logged unless bQuiet is
    // set.
    if (nSpan <= MaxRunSpanMs && nSpan >= -MaxRunSpanMs)
        return true;
    if (!bQuiet)
        SYSLOG_FUNC('E', "finish stamped %u refused: %d ms from the start stamped %u", nFinish, nSpan, nStart);
    return false;
}

int Run::gateEdge() const
{
    return eFilterMode == Filter_ECP_OFF ? EventsGroup::Edge_FirstStart : EventsGroup::Edge_LongestStart;
}

int Run::startEdge() const
{
    // A type other than normal or flying gives -1. startGateEdge passes that on and leaves nTime
    // untouched.
    if (eStartType == Training::StartType_Normal)
        return EventsGroup::Edge_LatestEnd;
    if (eStartType == Training::StartType_Flying)
        return gateEdge();
    return -1;
}

int Run::startGateEdge(station::TStationPosition ePosition, const EventsGroup* pGroup, uint& nTime) const
{
    // An edge is given only for the start position, a usable group and a run that has a start
    // gate.
    if (ePosition != station::Position_Start || !isUsableGroup(pGroup) || !pStart)
        return -1;
    const int eEdge = startEdge();
    if (eEdge >= 0)
        nTime = pGroup->edge(eEdge);
    return eEdge;
}

quint32 Run::gateTime(const EventsGroup* pGroup) const
{
    return pGroup->edge(gateEdge());
}

void Run::announceAccepted(RunStationEvents* pGate)
{
    if (!bReplaying)
        emit onAcceptedEventsGroup_signal(this, pGate);
}

void Run::announceStart(RunStationEvents* pGate)
{
    if (!bReplaying) {
        emit onAcceptedEventsGroup_signal(this, pGate);
        emit onStart_signal(this, pGate);
    }
}

int Run::writeXml(QDomDocument& oDoc, QDomElement& oRunElement) const
{
    oRunElement.setAttribute("RunState", QString::number(eRunState));
    oRunElement.setAttribute("RestTime", QString::number(nRestTime));
    // The tempo is written with six significant digits. The filter mode is written only when it
    // has a text form.
    oRunElement.setAttribute("TempoSpeed", QString::number(static_cast<double>(fTempoSpeed), 'g', 6));
    QString sText;
    if (stationFilterToText(eFilterMode, sText))
        oRunElement.setAttribute("FilterMode", sText);
    // An unknown start or run type, or a failing gate, returns Failure with the element partly
    // written.
    if (!startTypeToText(eStartType, sText))
        return Status::Failure;
    oRunElement.setAttribute("StartType", sText);
    if (!runTypeToText(eRunType, sText))
        return Status::Failure;
    oRunElement.setAttribute("RunType", sText);

    for (const RunStationEvents* pGate : lStationEvents) {
        QDomElement oGate = oDoc.createElement("StationEvent");
        if (pGate->writeXml(oDoc, oGate) != Status::Success)
            return Status::Failure;
        oRunElement.appendChild(oGate);
    }
    return Status::Success;
}

bool Run::readRunType(const QDomElement& oRunElement, int& eRunType)
{
    QString sText = oRunElement.attribute("RunType");
    return textToRunType(sText, eRunType);
}

int Run::readXml(const QDomElement& oRunElement)
{
    if (oRunElement.isNull())
        return Status::Failure;
    int nValue = -1;
    // The stored run type must equal this object's own type.
    if (!readRunType(oRunElement, nValue) || nValue != eRunType)
        return Status::Failure;
    QString sText = oRunElement.attribute("StartType");
    if (!textToStartType(sText, nValue))
        return Status::Failure;
    eStartType = static_cast<Training::TStartType>(nValue);
    sText = oRunElement.attribute("FilterMode");
    // Older files store a number here: they read as the filter on.
    if (!textToStationFilter(sText, nValue))
        nValue = Filter_ECP_ON;
    eFilterMode = nValue;

    bool bOk = false;
    const int nRest = oRunElement.attribute("RestTime").toInt(&bOk, 10);
    if (!bOk)
        return Status::Failure;
    nRestTime = nRest;
    const float fTempo = oRunElement.attribute("TempoSpeed").toFloat(&bOk);
    if (!bOk)
        return Status::Failure;
    fTempoSpeed = fTempo;

    // An element without children fails before clearGates, so the old gates survive. Children that
    // are not StationEvent leave the run without gates.
    if (!oRunElement.hasChildNodes())
        return Status::Failure;
    clearGates();
    for (QDomElement oGate = oRunElement.firstChildElement("StationEvent"); !oGate.isNull();
         oGate = oGate.nextSiblingElement("StationEvent")) {
        RunStationEvents* pGate = new RunStationEvents();
        if (pGate->readXml(oGate) != Status::Success) {
            delete pGate;
            return Status::Failure;
        }
        // A duplicate gate is deleted by adoptGate. The gates read before it stay, and the state
        // is unchanged.
        if (!adoptGate(pGate))
            return Status::Failure;
    }

    // The state is read after the gates, so it overrides the Waiting that clearGates set.
    const int nState = oRunElement.attribute("RunState").toInt(&bOk, 10);
    if (!bOk)
        return Status::Failure;
    eRunState = nState;
    afterLoad();
    return Status::Success;
}
