#pragma once

#include "eventsgroup.h"
#include "stationconnectionstates.h"
#include "stationtypes.h"

#include "connectionstate.h"
#include "rf_master.h"
#include "ser_com_messages.h"
#include "singleinstance.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QVector>

#include <functional>


class Station;
class TemplateParams;

// Owns the stations of the current training, one per gate, and is the only door
// between them and the rest of the system: stamps every link message with the
// master time, relays the stations' announcements with their id, position and the
// mask of answering stations, and passes beep orders and commands through.
// Everything runs in the GUI thread; all its connections are direct.
class StationHandler : public QObject
{
    Q_OBJECT
public:
    static StationHandler* instance(QObject* parent = nullptr);
    ~StationHandler() override;

    // The link object whose master clock stamps the messages; not owned.
    void setRFMaster(RF_master* pMaster) { pRFMaster = pMaster; }
    RF_master* rfMaster() const { return pRFMaster; }
    // Replaces the link's master clock (tests); null restores it.
    void setMasterClock(std::function<bool(quint32&)> fClock) { fMasterClock = std::move(fClock); }

    // Builds the stations of the template's course. A template whose stations are
    // those already built (run type, count and the id of every slot) keeps them, their
    // pending groups and the link; any other orders a disconnect first. A course
    // the engine cannot measure (TemplateParams::isMeasurableGateCount) gets no
    // station at all: 0x80000000.
    int createStations(const TemplateParams& sTemplate);
    int addStation(station::TStationPosition ePosition, station::TStationID nStationID);
    void removeAllStations();
    const QList<Station*>& stations() const { return lStations; }
    StationConnectionStates stationStates() const { return oStationStates; }

    void clearAllGroups();
    bool removeGroup(station::TStationPosition ePosition, quint32 nId);
    int removeGroupsStartedBy(quint32 t);
    QList<quint32> groupIdsNotStartedBy(quint32 t) const;
    // Every group the stations keep, in the order of groupIdsNotStartedBy.
    QList<quint32> groupIds() const;
    bool findGroup(quint32 nId, EventsGroup& oGroup, station::TStationPosition& ePosition) const;
    bool masterTimeNow(quint32& nTime) const;

public slots:
    void onRF_MessageReceived_slot(ser_com_messages::TMessage sMessage);
    void onStationSensorTimeEvent_slot(const Station* pOwner, EventsGroup* const oEventsGroup);
    void onStationSensorActivity_slot(const Station* pOwner);
    void onSensorCovered_slot(const Station* pOwner, uint nStartTime, uint nDuration);
    void onStationRFIDReceived_slot(station::TStationPosition ePosition, TStationRFIDItem oRFIDItem);
    void onStationCommunicationState_slot(station::TStationPosition ePosition, station::TStationID nID,
                                          station::TStationCommunicationState eComState);
    void onStationBatteryState_slot(station::TStationID nID, station::TStationBatteryState sState);
    void onMessageSendRequest_slot(ser_com_messages::TMessage sMessage);
    void onStationBeep_slot(station::TStationID eID, station::TStationBeepType eBeepType, uint nTime);
    void onStationBeep_Cancel_slot(station::TStationID eID);
    void onStationBeep_CancelAll_slot(station::TStationID eExceptionID);
    void onForceStopMeassurement_slot();

signals:
    // The group is the station's temporary, valid during the synchronous delivery only.
    void onStationTimeEvent_signal(station::TStationID nID, station::TStationPosition ePosition,
                                   EventsGroup* const oEventsGroup, StationConnectionStates oStationStates);
    void onStationSensorActivity_signal(station::TStationID nID, station::TStationPosition ePosition);
    void onStationSensorCovered_signal(station::TStationID nID, station::TStationPosition ePosition,
                                       uint nStartTime, uint nDuration);
    void onStationsCommunicationState_signal(station::TStationID nID, station::TStationCommunicationState eComState);
    void onRFIDReceived_signal(station::TStationPosition ePosition, TStationRFIDItem oRFIDItem);
    void onSetStationBatteryState_signal(station::TStationID nID, station::TStationBatteryState sState);
    void onMessageSend_signal(ser_com_messages::TMessage sMessage);
    // To the stations only.
    void onStationParseMessage_signal(ser_com_messages::PMessage pMessage, uint nMasterTime);
    void onStationBeepSet_signal(station::TStationID eID, station::TStationBeepType eBeepType, uint nTime);
    void onStationBeepCancel_signal(station::TStationID eID);
    void onStationForceStopMeassurement_signal();

private:
    // What decides the stations of a template.
    struct TLayout
    {
        int eRunType = -1;
        int nCount = -1;
        QVector<quint8> lIds;
        bool operator==(const TLayout& o) const
        {
            return eRunType == o.eRunType && nCount == o.nCount && lIds == o.lIds;
        }
    };
    static TLayout layoutOf(const TemplateParams& sTemplate);
    int buildStations(const TemplateParams& sTemplate);

    explicit StationHandler(QObject* parent);
    void connectStation(Station* pStation, bool bConnect);
    void orderDisconnect();

    friend class SingleInstance<StationHandler>;

    QList<Station*> lStations;
    TLayout oLayout;            // of the stations built; valid while bLayoutBuilt
    bool bLayoutBuilt = false;
    StationConnectionStates oStationStates;
    QPointer<RF_master> pRFMaster;
    std::function<bool(quint32&)> fMasterClock;
};
