#pragma once

#include "connectionstate.h"
#include "extdisplaydata.h"
#include "ser_com_messages.h"
#include "serialchecker.h"
#include "serialcommunication.h"

#include <resultcodes.h>
#include <rfcountrynorm.h>

#include <QElapsedTimer>
#include <QMutex>
#include <QString>
#include <QThread>
#include <QVector>

#include <atomic>
#include <memory>

class PortRemovalWatcher;
class ReceiverPortSource;
struct TReceiverPort;
class TemplateParams;
class TxMsgSender;

// The radio link to the USB receiver. The object lives in the GUI thread (its
// slots and the dispatcher run there, with all serial I/O); its worker thread runs
// the connection state machine: find the receiver, have the port opened, switch
// the stations off, read the master clock, configure radio, positions and
// stations, poll the clock while the stations report, and on a disconnect order
// switch the stations off, drain the send queue and have the port closed.
class RF_master : public QThread
{
    Q_OBJECT
public:
    static constexpr int MaxStations = 10;
    static constexpr int OpenTimeoutMs = 2000;        // port reports open after the order
    static constexpr int AnswerTimeoutMs = 3000;      // a configuration request's answer
    static constexpr int DisconnectTimeoutMs = 2000;  // draining the queue, closing the port
    static constexpr int SwitchOffTimeoutMs = 10000;  // the switch-off's answer
    static constexpr int PollIntervalMs = 1000;       // master-clock polls while receiving
    static constexpr int MaxUnansweredPolls = 3;      // then the receiver counts as silent (state 10)
    static constexpr int AnsweredPollsToRecover = 2;  // in a row, to leave that state
    static constexpr int StopWaitMs = 5000;           // the destructor's wait for the worker

    explicit RF_master(QObject* parent = nullptr);
    // Stops the worker loop and waits for it: a running thread is never destroyed.
    ~RF_master() override;

    TResult initialize();
    void setConnectionCommand(Training::TConnection_command eCommand);
    TResult setComParameters(RFCom::TRFCountryNorm eNorm, int nChannel);
    TResult createNewPositioning(const TemplateParams& oTemplate);
    // The same from a station count and the ids of course slots 0..9.
    TResult createNewPositioning(int nNrOfStation, const QVector<int>& lGateIds);
    void finishProcesses();
    // The receiver's master clock extrapolated to now; false before its first answer.
    bool masterTimeNow(quint32& nMasterTime);

    Training::TConnection_state connectionState() const;
    Training::TConnection_command connectionCommand() const;
    quint32 firmwareVersion() const;
    QString portName() const;
    bool checkRFDataValidity();

    // The port list used by the port search and the receiver scanner (the
    // machine's ports by default). Set it while the worker is not running.
    void setPortSource(std::shared_ptr<ReceiverPortSource> pSource);

    SerialCommunication* serialCommunication() const { return pSerialCom; }
    SerialChecker* serialChecker() const { return pSerialChecker; }
    TxMsgSender* txMsgSender() const { return pTxMsgSender; }
    // Watches the port while it is open; its removal notice is routed back to
    // onComPortUSBDongle_Disconnected_slot by whoever composes the application.
    PortRemovalWatcher* portRemovalWatcher() const { return pPortWatcher; }

public slots:
    void onRFParametersSet_slot(RFCom::TRFCountryNorm eEA_val, int nChannel);
    void onMessageReceived_slot(ser_com_messages::TMessage sMessage);
    void onMessageSend_slot(ser_com_messages::TMessage sMessage);
    void onExtDisplayShow_slot(RFCom::TExtDisplayData sData);
    void onComPortUSBDongle_Disconnected_slot(QString sPortName);
    void onSetReceiverSN_Slot(QString sSN);

signals:
    void sendMessage_signal(ser_com_messages::TMessage oMessage, bool bForceSending);
    void onSerialPortConnectOrder_signal(bool bConnectOrder, QString sPortName, TAtomicResult* result);
    void onTXMessageSender_CycleRefresh_signal(int nTimeNow);
    void onMessageReceived_signal(ser_com_messages::TMessage sMessage);
    void onConnectionStateChange_signal(Training::TConnection_state eState);
    void onExternalDisplayReset_signal();
    void onProcessesFinished_signal();
    void onAccidantlyDisconnected_signal();
    void onFirmwareVersionUpdate_signal(uint nFWVersion);
    // The receivers found by the worker's port search, for the receiver list.
    void onReceiversScanned_signal(QList<TSerialDevice> lDevices);

protected:
    void run() override;
    TResult cycleState(int nCycleTime);
    TResult resetState(int nCycleTime);

private:
    void setConnectionState(Training::TConnection_state eState);
    void clearLastResponse(quint8 nAwaitedAnswer);
    quint8 lastResponseCode();
    // nAwaited: the answer code a configuration step waits for; Response::None
    // for a request that waits for nothing (the clock polls).
    void requestMessage(quint8 nCode, const QVector<quint8>& lData, quint8 nAwaited, int nCycleTime);
    // The data of a configuration request, from the link fields of this connect.
    QVector<quint8> configurationData(quint8 nRequest);
    void orderPortClose();
    // A disconnect or finish order: the worker leaves the configuration or the receiving.
    bool stopOrdered();
    // Sleeps in short slices so that the destructor's stop is seen at once.
    void pause(int nMs);
    // Done: a port is open; Failed: none could be opened; NothingToDo: the port
    // list did not come before a stop order or the abort.
    TResult searchAndOpenPort();
    // The port list, from a thread the link can leave behind when the list hangs;
    // false when it did not come before a stop order or the abort.
    bool listPorts(const std::shared_ptr<ReceiverPortSource>& pSource, QList<TReceiverPort>& lPorts);
    // Before each clock poll: counts the previous one and reports a receiver that
    // leaves the polls unanswered.
    void countUnansweredPoll();

    SerialCommunication* pSerialCom = nullptr;
    SerialChecker* pSerialChecker = nullptr;
    TxMsgSender* pTxMsgSender = nullptr;
    PortRemovalWatcher* pPortWatcher = nullptr;
    std::shared_ptr<ReceiverPortSource> pPortSource;

    // Guarded by oMutex: held only for short reads and writes, never across a
    // sleep, an emission or another lock.
    mutable QMutex oMutex;
    quint8 aStationIds[MaxStations];
    quint8 nStationCount = 0;
    RFCom::TRFCountryNorm eRadioNorm = RFCom::NormUnchanged;
    int nRadioChannel = -1;
    QString sPortName;
    Training::TConnection_command eCommand = Training::Disconnect;
    Training::TConnection_state eConnectionState = Training::Uninitialized;
    bool bRunningAllowed = true;
    bool bFinishRequested = false;
    bool bReportFinished = false;
    bool bWorkerDone = true;
    bool bPortOpenedByLink = false;
    bool bDataValid = false;
    bool bReceiving = false;
    bool bForward = false;
    bool bDisconnecting = false;  // from state 11 to the end of the disconnect sequence
    // A receiver that stops answering while receiving: a poll counts as answered
    // only by a clock answer before the next one. Station reports do not count: a
    // receiver can go on relaying them while it takes no more commands.
    bool bPollSent = false;
    bool bPollAnswered = false;
    int nUnansweredPolls = 0;
    // State 10 was set for unanswered polls. Only answers to consecutive polls
    // end it: a receiver that answers now and then would flip the state at
    // every answer.
    bool bSilent = false;
    int nAnsweredPollsInRow = 0;
    ser_com_messages::TMessage sLastResponse;  // the first answer to the awaited request; code 0xFF: none
    quint8 nAwaitedAnswer = ser_com_messages::Response::None;  // the code a step waits for
    quint32 nMasterTime = 0;
    qint64 nMasterTimeReceivedAt = 0;          // on oMonotonic
    bool bMasterTimeValid = false;
    quint32 nFirmwareVersion = 0;

    std::atomic<bool> bAbort { false };
    TAtomicResult oOpenResult { Result::NothingToDo };
    QElapsedTimer oMonotonic;  // master-time extrapolation; never the wall clock

    // The worker's machine, kept from one connection to the next.
    int nStep = 0;
    int nStepChannel = -1;
    int nStepNorm = -1;
    int nNextPoll = 0;
    int nStepDeadline = 0;
    QElapsedTimer oPortStopwatch;
    int nResetSubStep = 0;
    int nResetDeadline = 0;
};
