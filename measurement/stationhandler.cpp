/*
 * Builds and owns the stations of a training and relays between them and the rest of the program.
 * createStations rebuilds only when a template's layout differs from the one built, and wires each
 * new station through connectStation. Link messages are stamped with the master time and sent to
 * every station. Station reports return as handler signals, and communication-state reports keep
 * the mask that each time event carries.
 */
#include "stationhandler.h"

#include "station.h"

#include "logger.h"
#include "resultcodes.h"
#include "rf_master.h"
#include "templateparams.h"

StationHandler* StationHandler::instance(QObject* parent)
{
    return SingleInstance<StationHandler>::obtain(parent);
}

StationHandler::StationHandler(QObject* parent) : QObject(parent)
{
    // No position counts as answering until a station reports that it is receiving.
    oStationStates.clear();
}

StationHandler::~StationHandler()
{
    removeAllStations();
    SingleInstance<StationHandler>::forget(this);
}

// Does nothing when no link is set or the link object is gone, since the QPointer is then null.
void StationHandler::orderDisconnect()
{
    if (pRFMaster)
        pRFMaster->setConnectionCommand(Training::Disconnect);
}

// Only the low byte of each gate id is kept, as for the stations built, so a gate id of 0x105 is
// stored as 5.
StationHandler::TLayout StationHandler::layoutOf(const TemplateParams& sTemplate)
{
    TLayout layout;
    layout.eRunType = sTemplate.getRunType();
    layout.nCount = sTemplate.getNrOfStation();
    // Every slot, used or not: the link compares all of them for its positioning.
    for (int slot = 0; slot < TemplateParams::MaxStations; ++slot)
        layout.lIds.append(static_cast<quint8>(sTemplate.gateId(static_cast<uint>(slot)) & 0xFF));
    return layout;
}

// An equal layout returns early only while bLayoutBuilt holds, so the same template is built again
// after removeAllStations or a failed build. The layout is stored even on failure, but the false
// flag keeps it from counting as built.
int StationHandler::createStations(const TemplateParams& sTemplate)
{
    const TLayout layout = layoutOf(sTemplate);
    // A save or an edit of anything but the stations must not stop the measurement.
    if (bLayoutBuilt && layout == oLayout) {
        SYSLOG_FUNC('D', "stations unchanged; link and pending groups kept");
        return Status::Success;
    }
    orderDisconnect();
    removeAllStations();
    const int nResult = buildStations(sTemplate);
    oLayout = layout;
    bLayoutBuilt = nResult == Status::Success;
    return nResult;
}

// Stations are made for the first nCount slots only, each at the position that positionOfSlot
// gives. A slot that addStation refuses is skipped, and the result is still Success.
int StationHandler::buildStations(const TemplateParams& sTemplate)
{
    const int nCount = sTemplate.getNrOfStation();
    // A course the engine cannot measure gets no station at all.
    if (!TemplateParams::isMeasurableGateCount(sTemplate.getRunType(), nCount))
        return Status::MissingArgument;
    // One station per slot at the slot's course position; a lap run has no
    // finish station, its lap and final gates are its start station. A
    // duplicate id or position leaves that slot without a station.
    for (int nSlot = 0; nSlot < nCount; ++nSlot) {
        const auto nId = static_cast<station::TStationID>(sTemplate.gateId(static_cast<uint>(nSlot)) & 0xFF);
        addStation(static_cast<station::TStationPosition>(sTemplate.positionOfSlot(nSlot)), nId);
    }
    return Status::Success;
}

// The first station keeps its position and id; a later one sharing either is refused with Failure,
// and Position_None or NoStationID gives MissingArgument.
int StationHandler::addStation(station::TStationPosition ePosition, station::TStationID nStationID)
{
    // A station without an address would take the messages meant for "no station".
    if (ePosition == station::Position_None || nStationID == station::NoStationID)
        return Status::MissingArgument;
    for (const Station* pStation : qAsConst(lStations)) {
        if (pStation->position() == ePosition || pStation->stationID() == nStationID) {
            SYSLOG_FUNC('E', "position %d or station %u already present", static_cast<int>(ePosition), nStationID);
            return Status::Failure;
        }
    }
    // Parented to the handler, yet removeAllStations unwires and deletes it explicitly.
    Station* pStation = new Station(ePosition, nStationID, this);
    connectStation(pStation, true);
    lStations.append(pStation);
    return Status::Success;
}

// With bConnect false, every connection between the handler and the station is dropped in both
// directions.
void StationHandler::connectStation(Station* pStation, bool bConnect)
{
    if (!bConnect) {
        disconnect(this, nullptr, pStation, nullptr);
        disconnect(pStation, nullptr, this, nullptr);
        return;
    }
    connect(this, &StationHandler::onStationParseMessage_signal, pStation, &Station::parseMessage_slot);
    connect(this, &StationHandler::onStationBeepSet_signal, pStation, &Station::onStationBeepSet_slot);
    connect(this, &StationHandler::onStationBeepCancel_signal, pStation, &Station::onStationBeepCancel_slot);
    connect(this, &StationHandler::onStationForceStopMeassurement_signal, pStation,
            &Station::onForceStopMeassurement_slot);
    connect(pStation, &Station::onStationEventsGroupFinished_signal, this,
            &StationHandler::onStationSensorTimeEvent_slot);
    connect(pStation, &Station::onStationSensorActivity_signal, this, &StationHandler::onStationSensorActivity_slot);
    connect(pStation, &Station::onSensorCovered_signal, this, &StationHandler::onSensorCovered_slot);
    connect(pStation, &Station::onStationRFIDReceived_signal, this, &StationHandler::onStationRFIDReceived_slot);
    connect(pStation, &Station::onStationCommunicationState_signal, this,
            &StationHandler::onStationCommunicationState_slot);
    connect(pStation, &Station::onStationBatteryState_signal, this, &StationHandler::onStationBatteryState_slot);
    connect(pStation, &Station::onSendMessage_signal, this, &StationHandler::onMessageSendRequest_slot);
}

void StationHandler::removeAllStations()
{
    // Cleared first, so the next createStations rebuilds even for the layout just built.
    bLayoutBuilt = false;
    while (!lStations.isEmpty()) {
        Station* pStation = lStations.takeLast();
        connectStation(pStation, false);
        delete pStation;
    }
}

void StationHandler::clearAllGroups()
{
    for (Station* pStation : qAsConst(lStations))
        pStation->clearGroups();
}

bool StationHandler::removeGroup(station::TStationPosition ePosition, quint32 nId)
{
    // addStation refuses a second station at a position, so at most one station matches; false
    // when no station stands at ePosition, else the station's own answer.
    for (Station* pStation : qAsConst(lStations)) {
        if (pStation->position() == ePosition)
            return pStation->removeGroup(nId);
    }
    return false;
}

int StationHandler::removeGroupsStartedBy(quint32 t)
{
    int nCount = 0;
    for (Station* pStation : qAsConst(lStations))
        nCount += pStation->removeGroupsStartedBy(t);
    return nCount;
}

QList<quint32> StationHandler::groupIdsNotStartedBy(quint32 t) const
{
    QList<quint32> lIds;
    for (const Station* pStation : lStations)
        lIds += pStation->groupIdsNotStartedBy(t);
    return lIds;
}

// Station by station in build order, each station's groups from last to first: groups [1, 2] on
// the first station and [3] on the second give [2, 1, 3].
QList<quint32> StationHandler::groupIds() const
{
    QList<quint32> lIds;
    for (const Station* pStation : lStations) {
        const QList<EventsGroup*>& lGroups = pStation->groups();
        for (int i = lGroups.size() - 1; i >= 0; --i)
            lIds.append(lGroups.at(i)->nID);
    }
    return lIds;
}

// Copies the first group with nId found, in build order, with its station's position; on false
// both outputs are left untouched.
bool StationHandler::findGroup(quint32 nId, EventsGroup& oGroup, station::TStationPosition& ePosition) const
{
    for (const Station* pStation : lStations) {
        if (const EventsGroup* pGroup = pStation->findGroup(nId)) {
            oGroup.copyFrom(pGroup);
            ePosition = pStation->position();
            return true;
        }
    }
    return false;
}

// A clock set through setMasterClock takes precedence over the link; with neither, false.
bool StationHandler::masterTimeNow(quint32& nTime) const
{
    if (fMasterClock)
        return fMasterClock(nTime);
    if (pRFMaster)
        return pRFMaster->masterTimeNow(nTime);
    return false;
}

// Without a master time the message goes on stamped 0. The stations get a pointer to this slot's
// own copy, which lives only while the emission runs.
void StationHandler::onRF_MessageReceived_slot(ser_com_messages::TMessage sMessage)
{
    quint32 nTime = 0;
    if (!masterTimeNow(nTime))
        nTime = 0;
    emit onStationParseMessage_signal(&sMessage, nTime);
}

void StationHandler::onStationSensorTimeEvent_slot(const Station* pOwner, EventsGroup* const oEventsGroup)
{
    emit onStationTimeEvent_signal(pOwner->stationID(), pOwner->position(), oEventsGroup, oStationStates);
}

void StationHandler::onStationSensorActivity_slot(const Station* pOwner)
{
    emit onStationSensorActivity_signal(pOwner->stationID(), pOwner->position());
}

void StationHandler::onSensorCovered_slot(const Station* pOwner, uint nStartTime, uint nDuration)
{
    emit onStationSensorCovered_signal(pOwner->stationID(), pOwner->position(), nStartTime, nDuration);
}

void StationHandler::onStationRFIDReceived_slot(station::TStationPosition ePosition, TStationRFIDItem oRFIDItem)
{
    emit onRFIDReceived_signal(ePosition, oRFIDItem);
}

void StationHandler::onStationCommunicationState_slot(station::TStationPosition ePosition, station::TStationID nID,
                                                      station::TStationCommunicationState eComState)
{
    // Any state but ComState_Receiving clears the bit. A position without a training position
    // leaves the mask unchanged, and the signal goes out all the same; Position_FinalGate maps to
    // bit 10.
    oStationStates.set(ePosition, eComState == station::ComState_Receiving);
    emit onStationsCommunicationState_signal(nID, eComState);
}

void StationHandler::onStationBatteryState_slot(station::TStationID nID, station::TStationBatteryState sState)
{
    emit onSetStationBatteryState_signal(nID, sState);
}

void StationHandler::onMessageSendRequest_slot(ser_com_messages::TMessage sMessage)
{
    emit onMessageSend_signal(sMessage);
}

void StationHandler::onStationBeep_slot(station::TStationID eID, station::TStationBeepType eBeepType, uint nTime)
{
    emit onStationBeepSet_signal(eID, eBeepType, nTime);
}

void StationHandler::onStationBeep_Cancel_slot(station::TStationID eID)
{
    emit onStationBeepCancel_signal(eID);
}

// Calls each station directly rather than through a signal; no station can hold NoStationID, so
// passing it cancels every station.
void StationHandler::onStationBeep_CancelAll_slot(station::TStationID eExceptionID)
{
    for (Station* pStation : qAsConst(lStations)) {
        if (pStation->stationID() != eExceptionID)
            pStation->requestCancel();
    }
}

void StationHandler::onForceStopMeassurement_slot()
{
    orderDisconnect();
    emit onStationForceStopMeassurement_signal();
}
