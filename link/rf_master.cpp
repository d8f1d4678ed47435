// The link's state machine with its two sides: the GUI thread's entry points and
// message dispatcher, and the worker's connect, receive and disconnect steps. It
// stays one file of about 1000 lines because every part reads and writes the same
// fields under the one link mutex; split up, that lock rule would have to be kept
// across files.

#include "rf_master.h"

#include "portremovalwatcher.h"
#include "receiverportsource.h"
#include "txmsgsender.h"

#include <logger.h>
#include <templateparams.h>

using namespace ser_com_messages;

// The receiver positions every slot a template has.
static_assert(RF_master::MaxStations == TemplateParams::MaxStations, "one slot table");

namespace {

enum Step {
    Step_Init = 0,
    Step_W4ConnectOrder = 1,
    Step_W4Connected = 4,
    Step_ResetDevice = 5,
    Step_MasterTime = 6,
    Step_W4MasterTime = 7,
    Step_RadioSettings = 8,
    Step_W4RadioSettings = 9,
    Step_Positioning = 12,
    Step_W4Positioning = 13,
    Step_StationSettings = 14,
    Step_W4StationSettings = 15,
    Step_StartReceiving = 16,
    Step_Receiving = 17,
    Step_CheckDisconnect = 18,
    Step_FinishCommunication = 19,
    Step_W4TxQueue = 20,
    Step_W4PortClosed = 22,
    Step_Disconnected = 23,
};

constexpr int kOpenResultPollMs = 100;
constexpr int kOpenResultMaxWaitMs = 5000;
constexpr int kConfirmPauseMs = 100;
constexpr int kBusyRetryPauseMs = 200;
constexpr int kPauseSliceMs = 10;

// A waiting step counts the answer code it expects and the failure codes.
// Station reports, display answers and clock answers to earlier polls are
// traffic that passes it.
bool answersRequest(quint8 nAwaitedAnswer, quint8 nCode)
{
    if (nCode >= Response::FailWrongLength && nCode <= Response::FailStillCommunicating)
        return true;
    if (nCode == Response::Fail)
        return true;
    return nCode == nAwaitedAnswer;
}

// The configuration after the switch-off: each step sends one request, forced,
// and waits for its answer. The failure answer or an unexpected one starts the
// connect over from the port search; no answer in time ends it (state 4).
struct TConfigStep
{
    int nStep;              // sends the request here ...
    int nWaitStep;          // ... and waits for its answer here
    quint8 nRequest;
    quint8 nAnswer;         // the code that counts as success
    int nNextStep;          // after success and a short pause
    bool bRepeatWhenBusy;   // "still communicating": the request goes again after a pause
    char cUnexpectedLevel;  // the log level of an answer that is neither success nor failure
    const char* sOutcome;   // the log lines "<sOutcome> OK" and "<sOutcome> FAILED"
    const char* sWaitName;  // the log line "<sWaitName>: unexpected response: <code>"
};

constexpr TConfigStep kConfigSteps[] = {
    { Step_MasterTime, Step_W4MasterTime, Command::MasterTimeRequest, Response::MasterTime, Step_RadioSettings,
      false, 'E', "RF_master::cycleState::W4_MasterSysTime_Response",
      "RF_master::cycleState::W4_MasterSysTime_Response" },
    { Step_RadioSettings, Step_W4RadioSettings, Command::RadioSettings, Response::OK, Step_Positioning,
      true, 'E', "RF_master::cycleState::SetRadioFrequency",
      "RF_master::cycleState::W4_SetRadioFrequency_Response" },
    { Step_Positioning, Step_W4Positioning, Command::Positioning, Response::OK, Step_StationSettings,
      false, 'I', "RF_master::cycleState::SetPositioning", "RF_master::cycleState::W4_SetPositioning_Response" },
    { Step_StationSettings, Step_W4StationSettings, Command::StationSettings, Response::OK, Step_StartReceiving,
      false, 'I', "CycleState::SetStationSettings", "CycleState::W4_SetStationSettings_Response" },
};

// The configuration step that sends or waits in nStep; nullptr for the other steps.
const TConfigStep* configStep(int nStep)
{
    for (const TConfigStep& step : kConfigSteps)
        if (step.nStep == nStep || step.nWaitStep == nStep)
            return &step;
    return nullptr;
}

} // namespace

RF_master::RF_master(QObject* parent)
    : QThread(parent)
    , pPortSource(std::make_shared<SystemReceiverPortSource>())
{
    qRegisterMetaType<ser_com_messages::TMessage>("ser_com_messages::TMessage");
    qRegisterMetaType<Training::TConnection_state>("Training::TConnection_state");
    qRegisterMetaType<Training::TConnection_command>("Training::TConnection_command");
    qRegisterMetaType<RFCom::TExtDisplayData>("RFCom::TExtDisplayData");
    qRegisterMetaType<RFCom::TRFCountryNorm>("RFCom::TRFCountryNorm");
    qRegisterMetaType<TAtomicResult*>("TAtomicResult*");

    for (quint8& id : aStationIds)
        id = 255;
    sLastResponse.nCode = Response::None;
    oMonotonic.start();
    oPortStopwatch.start();

    pSerialCom = new SerialCommunication(this);
    pSerialChecker = new SerialChecker(this, pPortSource);
    pTxMsgSender = new TxMsgSender(this);
    pPortWatcher = new PortRemovalWatcher(this);

    connect(pSerialCom, &SerialCommunication::onMessageReceived_signal, this, &RF_master::onMessageReceived_slot);
    connect(pSerialCom, &SerialCommunication::onMessageReceived_signal, pTxMsgSender,
            &TxMsgSender::onMessageReceived_slot);
    connect(this, &RF_master::sendMessage_signal, pTxMsgSender, &TxMsgSender::onSendMessage_slot);
    connect(this, &RF_master::onSerialPortConnectOrder_signal, pSerialCom, &SerialCommunication::connect_slot);
    connect(this, &RF_master::onTXMessageSender_CycleRefresh_signal, pTxMsgSender,
            &TxMsgSender::onCycleRefresh_slot);
    connect(pTxMsgSender, &TxMsgSender::onSendMessageToSerialCom_signal, pSerialCom,
            &SerialCommunication::sendMessage_slot);
    connect(pTxMsgSender, &TxMsgSender::onSerialPortWriteToLog_signal, pSerialCom,
            &SerialCommunication::writeToLog_slot);
    // A port that hangs up is handled like a receiver pulled out.
    connect(pSerialCom, &SerialCommunication::onPortLost_signal, this,
            &RF_master::onComPortUSBDongle_Disconnected_slot);
    // Only the port the link holds is watched, and only while it is open.
    connect(pSerialCom, &SerialCommunication::onPortOpened_signal, pPortWatcher,
            [this](const QString& sName) { pPortWatcher->watch(sName); });
    connect(pSerialCom, &SerialCommunication::onPortClosed_signal, pPortWatcher, &PortRemovalWatcher::stop);
    connect(this, &RF_master::onReceiversScanned_signal, pSerialChecker, &SerialChecker::onScanned_slot);
}

RF_master::~RF_master()
{
    {
        QMutexLocker lock(&oMutex);
        bRunningAllowed = false;
    }
    bAbort = true;
    // Never killed: a thread killed while it holds a lock (the logger's, the
    // allocator's) leaves the rest of the exit hanging. The worker sees the abort
    // within a pause slice; the one call that can hang for good runs outside it.
    if (isRunning() && !wait(StopWaitMs)) {
        SYSLOG_FUNC('F', "link thread did not stop within %d ms; waiting for it", StopWaitMs);
        wait();
    }
}

void RF_master::setPortSource(std::shared_ptr<ReceiverPortSource> pSource)
{
    if (!pSource)
        pSource = std::make_shared<SystemReceiverPortSource>();
    {
        QMutexLocker lock(&oMutex);
        pPortSource = pSource;
    }
    pSerialChecker->setPortSource(pSource);
}

// ---------------------------------------------------------------- GUI thread

TResult RF_master::initialize()
{
    setConnectionState(Training::Uninitialized);
    checkRFDataValidity();
    return Result::Done;
}

bool RF_master::checkRFDataValidity()
{
    QMutexLocker lock(&oMutex);
    bDataValid = RFCom::isValidChannel(nRadioChannel) && RFCom::isValidNorm(eRadioNorm) && nStationCount != 0;
    return bDataValid;
}

void RF_master::setConnectionCommand(Training::TConnection_command eNewCommand)
{
    bool bEnding = false;
    {
        // The command is stored before the worker can look at it, and in the same
        // lock as the test whether a running worker has already decided to end.
        QMutexLocker lock(&oMutex);
        eCommand = eNewCommand;
        bEnding = !bRunningAllowed;
    }
    if (eNewCommand != Training::Connect)
        return;

    if (isRunning()) {
        if (!bEnding)
            return;
        // The worker is past its loop: let it end, then start a new one.
        wait(StopWaitMs);
        if (isRunning())
            return;
    }

    pSerialChecker->clearDevices();
    const int nDropped = pTxMsgSender->clear();
    if (nDropped > 0)
        SYSLOG_FUNC('D', "dropped %d stale messages of the send queue", nDropped);
    {
        QMutexLocker lock(&oMutex);
        bRunningAllowed = true;
        bFinishRequested = false;
        bReportFinished = false;
        bWorkerDone = false;
    }
    bAbort = false;
    start(QThread::InheritPriority);
    SYSLOG_FUNC('D', "Starting Thread...");
}

void RF_master::finishProcesses()
{
    bool bEmitNow = false;
    {
        QMutexLocker lock(&oMutex);
        if (bWorkerDone || !isRunning()) {
            bEmitNow = true;
        } else {
            bFinishRequested = true;
            bReportFinished = true;
        }
    }
    if (bEmitNow)
        emit onProcessesFinished_signal();
}

TResult RF_master::setComParameters(RFCom::TRFCountryNorm eNorm, int nChannel)
{
    bool bChanged = false;
    bool bBothValid = false;
    {
        QMutexLocker lock(&oMutex);
        if (RFCom::isValidNorm(eNorm) && eNorm != eRadioNorm) {
            eRadioNorm = eNorm;
            bChanged = true;
        }
        if (RFCom::isValidChannel(nChannel) && nChannel != nRadioChannel) {
            nRadioChannel = nChannel;
            bChanged = true;
        }
        bBothValid = RFCom::isValidNorm(eRadioNorm) && RFCom::isValidChannel(nRadioChannel);
    }
    if (!bChanged)
        return Result::Done;
    if (bBothValid)
        setConnectionState(Training::ReadyToConnect);
    SYSLOG_FUNC('D', "changes happen, disconnect receiving");
    setConnectionCommand(Training::Disconnect);
    return Result::Done;
}

void RF_master::onRFParametersSet_slot(RFCom::TRFCountryNorm eEA_val, int nChannel)
{
    setComParameters(eEA_val, nChannel);
}

TResult RF_master::createNewPositioning(const TemplateParams& oTemplate)
{
    QVector<int> lIds;
    for (uint slot = 0; slot < uint(MaxStations); ++slot)
        lIds.append(oTemplate.gateId(slot));
    return createNewPositioning(oTemplate.getNrOfStation(), lIds);
}

TResult RF_master::createNewPositioning(int nNrOfStation, const QVector<int>& lGateIds)
{
    // No receiver scan here: it costs the GUI thread tens of ms on every template
    // edit. The port search of the next connect scans in the worker.
    // Range-checked before narrowing: 266 stations must not become 10.
    quint8 nCount = 0;
    if (nNrOfStation < 0 || nNrOfStation > MaxStations)
        SYSLOG_FUNC('F', "incorrect input param: nr of stations:%d", nNrOfStation);
    else
        nCount = quint8(nNrOfStation);

    bool bChanged = false;
    {
        QMutexLocker lock(&oMutex);
        if (nCount != nStationCount) {
            nStationCount = nCount;
            bChanged = true;
        }
        for (int slot = 0; slot < MaxStations; ++slot) {
            const quint8 id = slot < lGateIds.size() ? quint8(lGateIds.at(slot)) : quint8(255);
            if (id != aStationIds[slot]) {
                aStationIds[slot] = id;
                bChanged = true;
            }
        }
    }
    if (bChanged) {
        SYSLOG_FUNC('D', "changes happen, disconnect receiving");
        setConnectionCommand(Training::Disconnect);
    }
    return Result::Done;
}

bool RF_master::masterTimeNow(quint32& nOut)
{
    nOut = 0;
    QMutexLocker lock(&oMutex);
    if (!bMasterTimeValid)
        return false;
    // An answer in this very millisecond is a valid reading: elapsed 0 is fine.
    const qint64 elapsed = oMonotonic.elapsed() - nMasterTimeReceivedAt;
    nOut = nMasterTime + quint32(quint64(qMax<qint64>(0, elapsed)) & 0xFFFFFFFFu);
    return true;
}

Training::TConnection_state RF_master::connectionState() const
{
    QMutexLocker lock(&oMutex);
    return eConnectionState;
}

Training::TConnection_command RF_master::connectionCommand() const
{
    QMutexLocker lock(&oMutex);
    return eCommand;
}

quint32 RF_master::firmwareVersion() const
{
    QMutexLocker lock(&oMutex);
    return nFirmwareVersion;
}

QString RF_master::portName() const
{
    QMutexLocker lock(&oMutex);
    return sPortName;
}

void RF_master::onMessageReceived_slot(TMessage sMessage)
{
    bool bForwardNow = false;
    bool bConnectCommand = false;
    bool bWasSilent = false;
    bool bUnanswered = false;
    {
        QMutexLocker lock(&oMutex);
        if (nAwaitedAnswer != Response::None && sLastResponse.nCode == Response::None
            && answersRequest(nAwaitedAnswer, sMessage.nCode))
            sLastResponse = sMessage;
        bForwardNow = bForward;
        // A finish request or a running disconnect sequence freezes the state at
        // "disconnecting": late answers and station reports must not show "receiving".
        bConnectCommand = eCommand == Training::Connect && !bFinishRequested && !bDisconnecting;
        // Only the clock answer answers a poll: any other frame may come from a
        // receiver that relays its stations but takes no more commands.
        if (sMessage.nCode == Response::MasterTime) {
            // One answer per poll counts (answers held up on a stalled line arrive together).
            if (bSilent && !bPollAnswered)
                ++nAnsweredPollsInRow;
            bPollAnswered = true;
            if (bSilent && nAnsweredPollsInRow >= AnsweredPollsToRecover) {
                bWasSilent = true;
                bSilent = false;
            }
        }
        bUnanswered = bSilent;
    }

    Training::TConnection_state eTarget = Training::ReceivingOK;
    switch (sMessage.nCode) {
    case Response::MasterTime: {
        QMutexLocker lock(&oMutex);
        nMasterTime = sMessage.dataBE32(0);
        nMasterTimeReceivedAt = oMonotonic.elapsed();
        bMasterTimeValid = true;
        lock.unlock();
        // The receiver answers again.
        if (bWasSilent && bConnectCommand)
            setConnectionState(Training::ReceivingOK);
        return;
    }
    case Response::StationData:
    case Response::StationNotResponding:
        if (!bForwardNow)
            return;
        eTarget = sMessage.nCode == Response::StationData ? Training::ReceivingOK : Training::ReceivingFailed;
        break;
    case Response::ExtDisplayAnswered:
    case Response::ExtDisplayNoAnswer:
        return;
    case Response::OK: {
        bool bNewVersion = false;
        {
            QMutexLocker lock(&oMutex);
            // An OK without data carries no version: its zero-filled byte is not one.
            if (sMessage.nDataLength >= 1 && sMessage.aData[0] != nFirmwareVersion) {
                nFirmwareVersion = sMessage.aData[0];
                bNewVersion = true;
            }
        }
        if (bNewVersion)
            emit onFirmwareVersionUpdate_signal(sMessage.aData[0]);
        eTarget = Training::ReceivingOK;
        break;
    }
    case Response::FailWrongLength:
    case Response::FailWrongCommand:
    case Response::FailWrongFormat:
    case Response::FailWrongData:
    case Response::FailStillCommunicating:
        SYSLOG_FUNC('D', "response FAIL: 0x%02X", sMessage.nCode);
        eTarget = Training::ReceivingFailed;
        break;
    default:
        SYSLOG_FUNC('D', "response: 0x%02X", sMessage.nCode);
        return;
    }

    if (!bConnectCommand)
        return;
    // While the polls go unanswered the state stays "receiving failed"; the
    // station data still relayed is forwarded all the same.
    if (!bUnanswered || eTarget != Training::ReceivingOK)
        setConnectionState(eTarget);
    emit onMessageReceived_signal(sMessage);
}

void RF_master::onMessageSend_slot(TMessage sMessage)
{
    emit sendMessage_signal(sMessage, false);
}

void RF_master::onExtDisplayShow_slot(RFCom::TExtDisplayData sData)
{
    {
        QMutexLocker lock(&oMutex);
        if (!bReceiving)
            return;
    }
    TMessage message;
    message.nCode = Command::ExternalDisplay;
    message.nDataLength = 10;
    message.aData[0] = 1;
    message.aData[1] = sData.nCommand;
    for (int i = 0; i < 6; ++i)
        message.aData[2 + i] = sData.aDigits[i];
    message.aData[8] = sData.nMask;
    message.aData[9] = sData.nBacklight;
    emit sendMessage_signal(message, false);
}

void RF_master::onComPortUSBDongle_Disconnected_slot(QString sRemovedPort)
{
    {
        QMutexLocker lock(&oMutex);
        if (!bPortOpenedByLink || sRemovedPort != sPortName)
            return;
        // Once per connection: the serial layer and the port watcher may both report it.
        bPortOpenedByLink = false;
    }
    SYSLOG_FUNC('D', "going to disconnect port immediatelly");
    orderPortClose();
    setConnectionCommand(Training::Disconnect);
    emit onAccidantlyDisconnected_signal();
}

void RF_master::onSetReceiverSN_Slot(QString sSN)
{
    if (sSN.isEmpty())
        return;
    QString port;
    if (!pSerialChecker->findPortBySerial(sSN, port))
        return;
    QMutexLocker lock(&oMutex);
    sPortName = port;
}

// ------------------------------------------------------------- both threads

void RF_master::setConnectionState(Training::TConnection_state eState)
{
    {
        QMutexLocker lock(&oMutex);
        if (eConnectionState == eState)
            return;
        eConnectionState = eState;
    }
    emit onConnectionStateChange_signal(eState);
}

void RF_master::clearLastResponse(quint8 nAwaited)
{
    QMutexLocker lock(&oMutex);
    sLastResponse = TMessage();
    sLastResponse.nCode = Response::None;
    nAwaitedAnswer = nAwaited;
}

quint8 RF_master::lastResponseCode()
{
    QMutexLocker lock(&oMutex);
    return sLastResponse.nCode;
}

// ------------------------------------------------------------ worker thread

void RF_master::pause(int nMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!bAbort && timer.elapsed() < nMs)
        QThread::msleep(quint32(qMin<qint64>(kPauseSliceMs, nMs - timer.elapsed())));
}

void RF_master::requestMessage(quint8 nCode, const QVector<quint8>& lData, quint8 nAwaited, int nCycleTime)
{
    TMessage message;
    message.nCode = nCode;
    message.nDataLength = quint8(qMin(lData.size(), MaxDataLength));
    for (int i = 0; i < message.nDataLength; ++i)
        message.aData[i] = lData.at(i);
    // A request that waits for its answer is a configuration step: it goes out
    // at once, past the send window.
    const bool bForced = nAwaited != Response::None;
    clearLastResponse(nAwaited);
    nStepDeadline = nCycleTime + AnswerTimeoutMs;
    emit sendMessage_signal(message, bForced);
}

void RF_master::orderPortClose()
{
    emit onSerialPortConnectOrder_signal(false, QString(), nullptr);
}

void RF_master::run()
{
    SYSLOG_FUNC('D', "thread strated..");
    setConnectionState(Training::Disconnected);

    QElapsedTimer cycleClock;
    cycleClock.start();
    for (;;) {
        const int nCycleTime = int(cycleClock.elapsed());
        const TResult r = cycleState(nCycleTime);
        emit onTXMessageSender_CycleRefresh_signal(nCycleTime);
        bool bContinue = false;
        {
            QMutexLocker lock(&oMutex);
            bContinue = bRunningAllowed;
        }
        if (!bContinue || bAbort)
            break;
        if (r == Result::Busy)
            QThread::msleep(1);
    }

    SYSLOG_FUNC('D', "threadRunningAllowed = false");
    {
        QMutexLocker lock(&oMutex);
        nAwaitedAnswer = Response::None;
        bReceiving = false;
        bForward = false;
    }
    setConnectionState(Training::ThreadEnded);
    SYSLOG_FUNC('D', "exit thread");
    bool bReport = false;
    {
        // Decided in the same lock finishProcesses() takes, so a finish request is
        // either seen here or answered there: never lost.
        QMutexLocker lock(&oMutex);
        bWorkerDone = true;
        bReport = bReportFinished;
        bReportFinished = false;
    }
    if (bReport)
        emit onProcessesFinished_signal();
}

TResult RF_master::searchAndOpenPort()
{
    std::shared_ptr<ReceiverPortSource> pSource;
    {
        QMutexLocker lock(&oMutex);
        pSource = pPortSource;
        sPortName.clear();
    }
    QList<TReceiverPort> ports;
    if (!listPorts(pSource, ports))
        return Result::NothingToDo;
    emit onReceiversScanned_signal(SerialChecker::receiversIn(ports));
    for (const TReceiverPort& port : ports) {
        SYSLOG_FUNC('I', "W4ConnectOrder: com port found: port:%s desc:%s manuf:%s", qUtf8Printable(port.sPortName),
                    qUtf8Printable(port.sDescription), qUtf8Printable(port.sManufacturer));
        if (!ReceiverPortSource::isReceiver(port))
            continue;
        {
            QMutexLocker lock(&oMutex);
            sPortName = port.sPortName;
        }
        oOpenResult.storeRelease(Result::NothingToDo);
        emit onSerialPortConnectOrder_signal(true, port.sPortName, &oOpenResult);
        QElapsedTimer waited;
        waited.start();
        while (oOpenResult.loadAcquire() == Result::NothingToDo && !bAbort
               && waited.elapsed() < kOpenResultMaxWaitMs)
            pause(kOpenResultPollMs);
        oPortStopwatch.restart();
        if (oOpenResult.loadAcquire() == Result::Done)
            return Result::Done;
        if (bAbort)
            return Result::Failed;
        SYSLOG_FUNC('F', "W4ConnectOrder: Port %s alreaty in use", qUtf8Printable(port.sPortName));
    }
    return Result::Failed;
}

bool RF_master::listPorts(const std::shared_ptr<ReceiverPortSource>& pSource, QList<TReceiverPort>& lPorts)
{
    // A listing still out from an earlier connect (or the receiver list) is
    // waited for again, not doubled.
    const std::shared_ptr<PortListing> pListing = ReceiverPortSource::listInThread(pSource);
    if (!pListing) {
        // No thread to spare (logged): the link thread lists them itself.
        lPorts = pSource->availablePorts();
        return true;
    }
    QElapsedTimer waited;
    waited.start();
    while (!pListing->waitFor(kPauseSliceMs, lPorts)) {
        if (bAbort || stopOrdered()) {
            SYSLOG_FUNC('E', "port list not returned after %lld ms; the link stops without it",
                        static_cast<long long>(waited.elapsed()));
            return false;
        }
    }
    return true;
}

void RF_master::countUnansweredPoll()
{
    int nUnanswered = 0;
    bool bReport = false;
    {
        QMutexLocker lock(&oMutex);
        if (bPollSent) {
            nUnansweredPolls = bPollAnswered ? 0 : nUnansweredPolls + 1;
            if (!bPollAnswered)
                nAnsweredPollsInRow = 0;
        }
        bPollSent = true;
        bPollAnswered = false;
        nUnanswered = nUnansweredPolls;
        // Passages, beeps and display frames of a receiver that answers no poll
        // are lost: the trainer must see it.
        if (nUnansweredPolls >= MaxUnansweredPolls && !bSilent && eCommand == Training::Connect && !bFinishRequested
            && !bDisconnecting) {
            bSilent = true;
            nAnsweredPollsInRow = 0;
            bReport = true;
        }
    }
    if (!bReport)
        return;
    SYSLOG_FUNC('E', "receiver silent: %d master-time polls unanswered", nUnanswered);
    // Shown from the GUI thread, where the messages are dispatched: a clock answer
    // that arrives before it ends the silence, so a late "failed" cannot stick.
    QMetaObject::invokeMethod(
        this,
        [this]() {
            {
                QMutexLocker lock(&oMutex);
                if (!bSilent || eCommand != Training::Connect || bFinishRequested || bDisconnecting)
                    return;
            }
            setConnectionState(Training::ReceivingFailed);
        },
        Qt::QueuedConnection);
}

bool RF_master::stopOrdered()
{
    QMutexLocker lock(&oMutex);
    return bFinishRequested || eCommand != Training::Connect;
}

QVector<quint8> RF_master::configurationData(quint8 nRequest)
{
    if (nRequest == Command::RadioSettings)
        return { quint8(nStepChannel), quint8(nStepNorm) };
    QVector<quint8> data;
    QMutexLocker lock(&oMutex);
    if (nRequest == Command::Positioning) {
        data.append(nStationCount);
        for (int slot = 0; slot < nStationCount && slot < MaxStations; ++slot)
            data.append(aStationIds[slot]);
    } else if (nRequest == Command::StationSettings) {
        // Switched on, with the stations' report setting for this many stations.
        data = { 1, quint8(qMax(5, 20 / qMax<int>(1, nStationCount))) };
    }
    return data;
}

TResult RF_master::cycleState(int nCycleTime)
{
    TResult result = Result::Busy;

    // A disconnect or finish order is obeyed during the configuration as well: a
    // receiver that is being configured is switched off again and the port closed.
    if (nStep >= Step_W4Connected && nStep <= Step_W4StationSettings && stopOrdered()) {
        SYSLOG_FUNC('D', "CycleState: disconnect ordered during the configuration (step %d)", nStep);
        {
            QMutexLocker lock(&oMutex);
            nAwaitedAnswer = Response::None;
            bForward = false;
            bDisconnecting = true;
        }
        setConnectionState(Training::Disconnecting);
        nResetSubStep = 0;
        if (nStep == Step_W4Connected) {
            orderPortClose();
            nStepDeadline = nCycleTime + DisconnectTimeoutMs;
            nStep = Step_W4PortClosed;
        } else {
            nStep = Step_FinishCommunication;
        }
        return result;
    }

    switch (nStep) {
    case Step_Init: {
        nStep = Step_W4ConnectOrder;
        QMutexLocker lock(&oMutex);
        bPortOpenedByLink = false;
        bDisconnecting = false;
        break;
    }

    case Step_W4ConnectOrder: {
        bool bFinish = false;
        bool bDisconnect = false;
        {
            QMutexLocker lock(&oMutex);
            bFinish = bFinishRequested;
            bDisconnect = eCommand == Training::Disconnect;
            if (bFinish || bDisconnect)
                bRunningAllowed = false;
        }
        if (bFinish || bDisconnect)
            return Result::Done;
        if (!checkRFDataValidity()) {
            setConnectionState(Training::WrongStationParameters);
            setConnectionCommand(Training::Disconnect);
            nStep = Step_Init;
            break;
        }
        {
            QMutexLocker lock(&oMutex);
            nStepChannel = nRadioChannel;
            nStepNorm = eRadioNorm;
        }
        const TResult rSearch = searchAndOpenPort();
        if (rSearch == Result::Done) {
            nStep = Step_W4Connected;
            break;
        }
        // Left unfinished for a stop order: the next pass obeys it.
        if (bAbort || rSearch == Result::NothingToDo)
            break;
        SYSLOG_FUNC('F', "W4ConnectOrder: Unable to find connected HalvoSport Receiver");
        setConnectionState(Training::ReceiverNotFound);
        setConnectionCommand(Training::Disconnect);
        nStep = Step_Init;
        break;
    }

    case Step_W4Connected:
        if (oPortStopwatch.elapsed() > OpenTimeoutMs) {
            SYSLOG_FUNC('F', "W4Connected: Unable to open Serial port");
            orderPortClose();
            setConnectionState(Training::PortNotOpened);
            setConnectionCommand(Training::Disconnect);
            nStep = Step_Init;
        } else if (pSerialCom->isPortOpen()) {
            SYSLOG_FUNC('D', "W4Connected: serial port opened");
            pause(kConfirmPauseMs);
            nStep = Step_ResetDevice;
            {
                QMutexLocker lock(&oMutex);
                bPortOpenedByLink = true;
                bForward = false;
            }
            setConnectionState(Training::Connected);
        }
        break;

    case Step_ResetDevice: {
        const TResult r = resetState(nCycleTime);
        if (r == Result::Done) {
            SYSLOG_FUNC('D', "CycleState::ResetDevice: finished");
            nStep = Step_MasterTime;
            pause(kConfirmPauseMs);
        } else if (r == Result::Failed || r == Result::BadArgument) {
            SYSLOG_FUNC('D', "CycleState::ResetDevice: failed");
            nStep = Step_Init;
            setConnectionState(Training::ResetFailed);
        }
        break;
    }

    case Step_StartReceiving:
        {
            QMutexLocker lock(&oMutex);
            bReceiving = true;
            bPollSent = false;
            bPollAnswered = false;
            nUnansweredPolls = 0;
            bSilent = false;
            nAnsweredPollsInRow = 0;
        }
        emit onExternalDisplayReset_signal();
        nNextPoll = 0;
        nStep = Step_Receiving;
        break;

    case Step_Receiving:
        if (nCycleTime > nNextPoll) {
            countUnansweredPoll();
            requestMessage(Command::MasterTimeRequest, {}, Response::None, nCycleTime);
            nNextPoll = nCycleTime + PollIntervalMs;
        }
        {
            QMutexLocker lock(&oMutex);
            bForward = true;
        }
        nStep = Step_CheckDisconnect;
        break;

    case Step_CheckDisconnect: {
        if (!stopOrdered()) {
            nStep = Step_Receiving;
            break;
        }
        nStep = Step_FinishCommunication;
        emit onExternalDisplayReset_signal();
        pause(kConfirmPauseMs);  // the reset frame passes only while receiving is still set
        {
            QMutexLocker lock(&oMutex);
            bReceiving = false;
            bDisconnecting = true;
        }
        setConnectionState(Training::Disconnecting);
        SYSLOG_FUNC('D', "CycleState::disconnect ordered");
        break;
    }

    case Step_FinishCommunication: {
        const TResult r = resetState(nCycleTime);
        if (r == Result::Done) {
            SYSLOG_FUNC('D', "CycleState::FinishCommunication: finished");
            nStepDeadline = nCycleTime + DisconnectTimeoutMs;
            nStep = Step_W4TxQueue;
        } else if (r == Result::Failed || r == Result::BadArgument) {
            setConnectionState(Training::ResetFailed);
            nStep = Step_Init;
        }
        break;
    }

    case Step_W4TxQueue: {
        const bool bIdle = pTxMsgSender->isIdle();
        if (bIdle || nCycleTime > nStepDeadline) {
            if (!bIdle)
                SYSLOG_FUNC('E', "CycleState::W4TXMsgSender: send queue not drained within %d ms",
                            DisconnectTimeoutMs);
            orderPortClose();
            SYSLOG_FUNC('D', "CycleState::W4TXMsgSender: finished");
            nStepDeadline = nCycleTime + DisconnectTimeoutMs;
            nStep = Step_W4PortClosed;
        }
        break;
    }

    case Step_W4PortClosed:
        if (!pSerialCom->isPortOpen()) {
            {
                QMutexLocker lock(&oMutex);
                bPortOpenedByLink = false;
            }
            nStep = Step_Disconnected;
        } else if (nCycleTime > nStepDeadline) {
            SYSLOG_FUNC('F', "CycleState: port not closed within %d ms", DisconnectTimeoutMs);
            setConnectionState(Training::DeinitTimeout);
            nStep = Step_Init;
        }
        break;

    case Step_Disconnected: {
        {
            QMutexLocker lock(&oMutex);
            if (bFinishRequested)
                bRunningAllowed = false;
        }
        setConnectionState(Training::Disconnected);
        nStep = Step_Init;
        SYSLOG_FUNC('D', "CycleState::Disconnect: finished");
        break;
    }

    default: {
        // The configuration steps, as kConfigSteps describes them.
        const TConfigStep* pStep = configStep(nStep);
        if (!pStep) {
            SYSLOG_FUNC('E', "CycleState: wrong state:%d", nStep);
            result = Result::BadArgument;
            break;
        }
        if (nStep == pStep->nStep) {
            requestMessage(pStep->nRequest, configurationData(pStep->nRequest), pStep->nAnswer, nCycleTime);
            nStep = pStep->nWaitStep;
            break;
        }

        TMessage answer;
        {
            QMutexLocker lock(&oMutex);
            answer = sLastResponse;
        }
        const quint8 code = answer.nCode;
        if (code == Response::None) {
            if (nCycleTime > nStepDeadline) {
                SYSLOG_FUNC('F', "CycleState: no answer to step %d within %d ms", nStep, AnswerTimeoutMs);
                {
                    QMutexLocker lock(&oMutex);
                    nAwaitedAnswer = Response::None;
                    bPortOpenedByLink = false;
                }
                orderPortClose();
                setConnectionState(Training::InitTimeout);
                setConnectionCommand(Training::Disconnect);
                nStep = Step_Init;
            }
            break;
        }
        if (code == pStep->nAnswer) {
            if (code == Response::MasterTime)
                SYSLOG_FUNC('I', "%s OK: master time: %u", pStep->sOutcome, answer.dataBE32(0));
            else
                SYSLOG_FUNC('I', "%s OK", pStep->sOutcome);
            nStep = pStep->nNextStep;
            pause(kConfirmPauseMs);
        } else if (code == Response::FailStillCommunicating && pStep->bRepeatWhenBusy) {
            pause(kBusyRetryPauseMs);
            nStep = pStep->nStep;
        } else if (code == Response::Fail) {
            SYSLOG_FUNC('I', "%s FAILED", pStep->sOutcome);
            nStep = Step_Init;
        } else {
            SYSLOG_FUNC(pStep->cUnexpectedLevel, "%s: unexpected response: %d", pStep->sWaitName, code);
            nStep = Step_Init;
            result = Result::BadArgument;
        }
        QMutexLocker lock(&oMutex);
        nAwaitedAnswer = Response::None;
        break;
    }
    }
    return result;
}

TResult RF_master::resetState(int nCycleTime)
{
    if (!pSerialCom->isPortOpen()) {
        nResetSubStep = 0;
        return Result::Failed;
    }
    if (nResetSubStep == 0) {
        nResetSubStep = 1;
        nResetDeadline = nCycleTime + SwitchOffTimeoutMs;
        return Result::Busy;
    }
    if (nCycleTime > nResetDeadline) {
        nResetSubStep = 0;
        SYSLOG_FUNC('F', "W4_SwitchOFFRadio: no answer within %d ms", SwitchOffTimeoutMs);
        return Result::Failed;
    }
    switch (nResetSubStep) {
    case 1:
        requestMessage(Command::StationSettings, { 0, 20 }, Response::OK, nCycleTime);
        nResetSubStep = 2;
        return Result::Busy;
    case 2: {
        const quint8 code = lastResponseCode();
        if (code == Response::None)
            return Result::Busy;
        if (code == Response::OK) {
            SYSLOG_FUNC('I', "W4_SwitchOFFRadio::SetStationSettings OK");
            nResetSubStep = 3;
        } else if (code == Response::FailWrongData || code == Response::Fail) {
            SYSLOG_FUNC('I', "W4_SwitchOFFRadio::SetStationSettings FAILED, but device seems to be alive...");
            nResetSubStep = 3;
        } else {
            SYSLOG_FUNC('I', "W4_SwitchOFFRadio: unexpected response: %d", code);
            nResetSubStep = 0;
            return Result::BadArgument;
        }
        return Result::Busy;
    }
    case 3:
    default: {
        {
            QMutexLocker lock(&oMutex);
            nAwaitedAnswer = Response::None;
        }
        pause(kConfirmPauseMs);
        nResetSubStep = 0;
        return Result::Done;
    }
    }
}
