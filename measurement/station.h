#pragma once

#include "eventsgroup.h"
#include "stationmessage_stationdata.h"
#include "stationtypes.h"

#include "ser_com_messages.h"

#include <QList>
#include <QObject>

#include <functional>

// One gate station of the current training. Picks its own reports out of every
// link message, follows the sensor from report to report, collects the coverings
// of one passage into an events group and announces the group once the station
// reports no further change. Also relays battery, RFID, sensor and answering
// state, and delivers beeps to the station with confirmation and retries.
class Station : public QObject
{
    Q_OBJECT
public:
    // Report tracking.
    enum TReceiveState { Receive_Reset = 0, Receive_FirstReport = 1, Receive_ReferenceHeld = 2, Receive_Tracking = 3 };
    enum TBeepMachineState { Beep_Initial = 0, Beep_Idle = 1, Beep_Sent = 2, Beep_CancelSent = 3 };

    static constexpr qint64 CommandRepeatMs = 2000;
    static constexpr int CommandRepeatMessages = 2; // repeat after more own messages than this
    // A covering assumed before the first report after the station was lost.
    static constexpr quint32 AssumedCoveringMs = 200;

    Station(station::TStationPosition ePosition, station::TStationID nStationID, QObject* parent = nullptr);
    ~Station() override;

    // The PC clock (ms since the epoch) used for beep deadlines and group ids;
    // null restores the wall clock.
    static void setPcClock(std::function<qint64()> fClock);

    station::TStationID stationID() const { return nStationID; }
    station::TStationPosition position() const { return ePosition; }

    void clearGroups();
    bool removeGroup(quint32 nId);
    int removeGroupsStartedBy(quint32 t);
    QList<quint32> groupIdsNotStartedBy(quint32 t) const;
    EventsGroup* findGroup(quint32 nId) const;
    const QList<EventsGroup*>& groups() const { return lEventsGroups; }
    const EventsGroup* activeGroup() const { return pActiveGroup; }

    bool queueBeep(int eBeepType, quint32 nTime);
    bool requestCancel();
    int beepMachineState() const { return eBeepMachineState; }
    int queuedBeeps() const { return lBeepQueue.size(); }

    // The beep command for a station (a cancel is {1000 Hz, time 1, no pulses}).
    static ser_com_messages::TMessage beepMessage(station::TStationID nId, const station::TStationBeepSignal& sBeep);

public slots:
    void parseMessage_slot(ser_com_messages::PMessage pMessage, uint nMasterTime);
    void onStationBeepSet_slot(station::TStationID eID, station::TStationBeepType eBeepType, uint nTime);
    void onStationBeepCancel_slot(station::TStationID eID);
    void onForceStopMeassurement_slot();

signals:
    // The group is a temporary that lives only during the synchronous delivery.
    void onStationEventsGroupFinished_signal(const Station* pOwner, EventsGroup* const oEventsGroup);
    void onStationSensorActivity_signal(const Station* pOwner);
    void onSensorCovered_signal(const Station* pOwner, uint nStartTime, uint nDuration);
    void onStationRFIDReceived_signal(station::TStationPosition ePosition, TStationRFIDItem oRFIDItem);
    void onStationCommunicationState_signal(station::TStationPosition ePosition, station::TStationID nID,
                                            station::TStationCommunicationState eComState);
    void onStationBatteryState_signal(station::TStationID nID, station::TStationBatteryState sState);
    void onSendMessage_signal(ser_com_messages::TMessage sMessage);

private:
    // Removes and deletes the group at index i, letting go of it if it is the active one.
    void dropGroupAt(int i);
    void processReport(StationMessage_StationData& sReport);
    void addEventsOfReport(const StationMessage_StationData& sReport);
    void addEvent(const TSensorEvent& sEvent);
    void finishActiveGroup();
    void reportCovering();
    quint32 newGroupId() const;
    void beepStep();
    // Sends a beep (or cancel) command and waits for the station's answer in eSentState.
    void sendBeepCommand(const station::TStationBeepSignal* pBeep, int eSentState);
    // The station's answer to the command sent (the beep queued, the cancel
    // done): the command is settled. False while it is not there yet.
    bool takeCommandAnswer();
    // No answer within the repeat limits: the command is given up (or sent again).
    bool isCommandUnanswered() const;
    static qint64 pcNow();

    QList<EventsGroup*> lEventsGroups;
    EventsGroup* pActiveGroup = nullptr;
    StationMessage_StationData sLastMessage;
    station::TStationID nStationID;
    station::TStationPosition ePosition;
    quint32 nMasterTime = 0;
    int eReceiveState = Receive_Reset;
    bool bPreviousReport = false;
    quint32 nSensorActiveSince = 0;
    TStationRFIDItem sRFIDItem;
    int eLastBeepingState = 0;
    QList<station::TStationBeepSignal*> lBeepQueue;
    station::TStationBeepSignal* pCurrentBeep = nullptr;
    bool bCancelRequested = false;
    int eBeepMachineState = Beep_Initial;
    qint64 nBeepDeadline = 0;
    int nMessagesSinceCommand = 0;
};
