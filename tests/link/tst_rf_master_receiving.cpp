// The link while the stations report: the clock, the display frames, changes
// of parameters, a lost or pulled receiver, and the ways it is stopped.

#include "rfmasterfixture.h"

#include <externaldisplay.h>
#include <serialchecker.h>

#include <QElapsedTimer>
#include <QSerialPort>
#include <QSignalSpy>
#include <QSocketNotifier>

#include <cerrno>

using ser_com_messages::TMessage;
namespace Cmd = ser_com_messages::Command;

class TestRFMasterReceiving : public QObject, private RFMasterFixture
{
    Q_OBJECT

private slots:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void hangUpWhileReceiving();
    void readsOnAfterAReadinessWithNothingToRead();
    void finishWhileReceivingAndWhileIdle();
    void masterTimeInTheMillisecondOfTheAnswer();
    void okWithoutDataKeepsTheFirmwareVersion();
    void displayFramesOnlyWhileReceiving();
    void parameterAndPositioningChanges();
    void destroyedWhileReceiving();
    void silentReceiverIsReceivingFailed();
    void stalledLineIsReceivingFailed();
    void occasionalAnswersKeepReceivingFailed();
    void watchesItsOpenPortAndScansOnConnect();
};

void TestRFMasterReceiving::hangUpWhileReceiving()
{
    makeLink();
    QVERIFY(connectAndReceive());
    const int before = pRecorder->lStates.size();
    pEmulator->hangUp();
    QTRY_VERIFY_WITH_TIMEOUT(pRecorder->seen(Training::ThreadEnded) && pLink->isFinished(), kStateWaitMs);
    QCOMPARE(pRecorder->nAccidents, 1);
    QCOMPARE(pRecorder->since(before), (QList<int> { 11, 6, 13 }));
    QVERIFY(!pLink->serialCommunication()->isPortOpen());
    const QStringList lErrors = pLog->takeErrors();
    QVERIFY2(lErrors.size() == 1 && lErrors.first().contains(pEmulator->portName() + QLatin1String(" lost")),
             qPrintable(joined(lErrors)));

    // The port watcher's later report of the same port changes nothing.
    pLink->onComPortUSBDongle_Disconnected_slot(pEmulator->portName());
    QCOMPARE(pRecorder->nAccidents, 1);
}

// The port's read notifier can fire after its bytes were read already. The
// empty read then reports the errno left by the last system call (here the
// emulator's own non-blocking read, EAGAIN) as a resource error, and Qt stops
// reading the port. The link must keep reading: the switch-off of the
// disconnect that follows (ordered twice, as NEW then OPEN do) is answered.
void TestRFMasterReceiving::readsOnAfterAReadinessWithNothingToRead()
{
    makeLink();
    QVERIFY(connectAndReceive());
    auto* pPort = pLink->serialCommunication()->findChild<QSerialPort*>();
    QVERIFY(pPort);
    QSocketNotifier* pReadNotifier = nullptr;
    for (QSocketNotifier* pNotifier : pPort->findChildren<QSocketNotifier*>())
        if (pNotifier->socket() == pPort->handle() && pNotifier->type() == QSocketNotifier::Read)
            pReadNotifier = pNotifier;
    QVERIFY(pReadNotifier);

    bool bResourceError = false;
    connect(pPort, &QSerialPort::errorOccurred, pRecorder.get(), [&bResourceError](QSerialPort::SerialPortError e) {
        bResourceError = bResourceError || e == QSerialPort::ResourceError;
    });
    // A station report may be waiting: that readiness is a real one; the next is not.
    for (int attempt = 0; attempt < 10 && !bResourceError; ++attempt) {
        QEvent readiness(QEvent::SockAct);
        errno = EAGAIN;
        QCoreApplication::sendEvent(pReadNotifier, &readiness);
    }
    QVERIFY(bResourceError);

    const int forwarded = pRecorder->lForwardedCodes.size();
    QTRY_VERIFY_WITH_TIMEOUT(pRecorder->lForwardedCodes.size() > forwarded, kStateWaitMs);
    QVERIFY(pLink->serialCommunication()->isPortOpen());

    const int before = pRecorder->lStates.size();
    pEmulator->clearReceived();
    pLink->setConnectionCommand(Training::Disconnect);
    pLink->setConnectionCommand(Training::Disconnect);
    QTRY_VERIFY_WITH_TIMEOUT(pRecorder->seen(Training::ThreadEnded) && pLink->isFinished(), kStateWaitMs);
    QCOMPARE(pRecorder->since(before), (QList<int> { 11, 12, 13 }));
    QCOMPARE(pEmulator->countReceived(ser_com_messages::Command::StationSettings), 1);
    QCOMPARE(pRecorder->nAccidents, 0);
}

void TestRFMasterReceiving::finishWhileReceivingAndWhileIdle()
{
    makeLink();
    QSignalSpy idleFinish(pLink.get(), &RF_master::onProcessesFinished_signal);
    pLink->finishProcesses();  // not running: answered at once
    QCOMPARE(idleFinish.count(), 1);

    QVERIFY(connectAndReceive());
    const int before = pRecorder->lStates.size();
    const int finishedBefore = pRecorder->nFinished;
    pLink->finishProcesses();
    QTRY_VERIFY_WITH_TIMEOUT(pRecorder->nFinished > finishedBefore, kStateWaitMs);
    QCOMPARE(pRecorder->since(before), (QList<int> { 11, 12, 13 }));
    QVERIFY(pLink->wait(kStateWaitMs));
    QVERIFY(pEmulator->receivedBytes().endsWith(hex("23040300142a")));
}

void TestRFMasterReceiving::masterTimeInTheMillisecondOfTheAnswer()
{
    pEmulator->setBurst(true);
    makeLink();
    quint32 dummy = 1;
    QVERIFY(!pLink->masterTimeNow(dummy));
    QCOMPARE(dummy, quint32(0));
    QVERIFY(connectAndReceive());

    // A clock answer and a station report in one read: the report is stamped
    // from the answer just received.
    struct TSeen { bool bOk; quint32 nTime; quint32 nReceiverTime; };
    QList<TSeen> seen;
    bool bArmed = false;
    const quint32 mark = 0x7FFF0000u;
    connect(pLink->serialCommunication(), &SerialCommunication::onMessageReceived_signal, this,
            [&](const TMessage& m) {
                if (m.nCode == ser_com_messages::Response::MasterTime && m.dataBE32(0) - mark < 1000)
                    bArmed = true;
                else if (bArmed && m.nCode == ser_com_messages::Response::StationData) {
                    TSeen s {};
                    s.bOk = pLink->masterTimeNow(s.nTime);
                    s.nReceiverTime = pEmulator->masterClock();
                    seen.append(s);
                    bArmed = false;
                }
            });
    pEmulator->setMasterClock(mark);
    pEmulator->sendMasterTime();
    pEmulator->sendStationReport(0);
    QTRY_COMPARE(seen.size(), 1);
    QVERIFY(seen.at(0).bOk);
    // Not before the answer was sent, not ahead of the receiver's clock (two
    // millisecond clocks: one of rounding).
    QVERIFY2(seen.at(0).nTime >= mark && seen.at(0).nTime <= seen.at(0).nReceiverTime + 1,
             qPrintable(QStringLiteral("%1 not in [%2, %3]").arg(seen.at(0).nTime).arg(mark).arg(seen.at(0).nReceiverTime)));

    // Extrapolated across the receiver clock's wrap at 2^32.
    const quint32 nearWrap = 0xFFFFFF00u;
    pEmulator->setMasterClock(nearWrap);
    pEmulator->sendMasterTime();
    quint32 now = 0;
    QTRY_VERIFY_WITH_TIMEOUT(pLink->masterTimeNow(now) && now < 0x10000000u, kStateWaitMs);
    // Counted on from the answer (sent at nearWrap), and not ahead of the receiver.
    const quint32 receiverNow = pEmulator->masterClock();
    QVERIFY2(now - nearWrap <= receiverNow + 1 - nearWrap,
             qPrintable(QStringLiteral("%1 not in [%2, %3]").arg(now).arg(nearWrap).arg(receiverNow)));
}

void TestRFMasterReceiving::okWithoutDataKeepsTheFirmwareVersion()
{
    makeLink();
    QSignalSpy versions(pLink.get(), &RF_master::onFirmwareVersionUpdate_signal);
    QVERIFY(pLink->serialCommunication()->openPort(pEmulator->portName()) == Result::Done);
    pEmulator->sendRaw(hex("2303aa072a" "2302aa2a" "2303aa072a" "2303aa082a"));
    QTRY_COMPARE(pLink->firmwareVersion(), quint32(8));
    QCOMPARE(versions.count(), 2);
    QCOMPARE(versions.at(0).at(0).toUInt(), 7u);
    QCOMPARE(versions.at(1).at(0).toUInt(), 8u);
}

void TestRFMasterReceiving::displayFramesOnlyWhileReceiving()
{
    makeLink();
    ExternalDisplay display;
    // The engine's two rows, copied: the engine is above the link, whose tests
    // link nothing higher.
    connect(&display, &ExternalDisplay::onExtDisplayShow_signal, pLink.get(), &RF_master::onExtDisplayShow_slot);
    connect(pLink.get(), &RF_master::onExternalDisplayReset_signal, &display,
            &ExternalDisplay::onExternalDisplayReset_slot);
    display.onExtDisplaySettingsChange_slot({ true, 10 });  // dropped: not receiving
    QVERIFY(connectAndReceive());

    display.onStartMeassurement_slot(0);
    display.onStopMeassurement_slot(83456);
    QTRY_VERIFY_WITH_TIMEOUT(pEmulator->countReceived(Cmd::ExternalDisplay) >= 3, kStateWaitMs);
    QList<QByteArray> frames;
    for (const ReceiverEmulator::TReceivedFrame& f : pEmulator->receivedFrames())
        if (f.code() == Cmd::ExternalDisplay)
            frames.append(f.aBytes);
    // The receiving phase starts with a reset frame; frames keep their order.
    QCOMPARE(frames.at(0), hex("230c0401" "02010101010101" "00ff" "2a"));
    QCOMPARE(frames.at(1), hex("230c0401" "04000000000100" "3f0a" "2a"));
    QCOMPARE(frames.at(2), hex("230c0401" "01000102030405" "3fff" "2a"));
    // Writing them (each write waits for the line) must not read as a lost port.
    QCOMPARE(pRecorder->nAccidents, 0);
    QVERIFY(!pRecorder->seen(Training::Disconnecting));
}

void TestRFMasterReceiving::parameterAndPositioningChanges()
{
    makeLink();
    QVERIFY(connectAndReceive());

    // The same positioning again changes nothing.
    const int before = pRecorder->lStates.size();
    pLink->createNewPositioning(3, { 0, 1, 9, 3, 4, 5, 6, 7, 8, 2 });
    QCOMPARE(pLink->connectionCommand(), Training::Connect);

    // Another channel: ready to connect, then the link disconnects.
    pLink->onRFParametersSet_slot(RFCom::NormUnchanged, 3);
    QTRY_VERIFY_WITH_TIMEOUT(pRecorder->since(before).contains(int(Training::ThreadEnded)) && pLink->isFinished(), kStateWaitMs);
    QCOMPARE(pRecorder->since(before), (QList<int> { 1, 11, 12, 13 }));

    // Out-of-range counts are refused before narrowing: 266 must not become 10.
    for (int count : { 11, 266, -1 }) {
        pLink->createNewPositioning(count, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 });
        QVERIFY2(!pLink->checkRFDataValidity(), qPrintable(QString::number(count)));
    }
    QCOMPARE(pLog->takeErrors().size(), 3);
    const int first = pRecorder->lStates.size();
    pLink->setConnectionCommand(Training::Connect);
    QTRY_VERIFY_WITH_TIMEOUT(pRecorder->seen(Training::WrongStationParameters) && pRecorder->since(first).contains(int(Training::ThreadEnded)) && pLink->isFinished(), kStateWaitMs);
    QCOMPARE(pRecorder->since(first), (QList<int> { 12, 5, 13 }));
}

void TestRFMasterReceiving::destroyedWhileReceiving()
{
    makeLink();
    QVERIFY(connectAndReceive());
    // Stopped, not terminated: a thread that outlives the destructor's wait
    // is killed with an F line, which cleanup() fails on.
    pLink.reset();
}

void TestRFMasterReceiving::silentReceiverIsReceivingFailed()
{
    // Silent for 5 s from the moment the stations would start reporting.
    pEmulator->setFailureMode(ReceiverEmulator::SilentWhileReceiving, 5000);
    makeLink();
    const int first = pRecorder->lStates.size();
    pLink->setConnectionCommand(Training::Connect);
    QTRY_VERIFY_WITH_TIMEOUT(pEmulator->isSilent(), 15000);
    QElapsedTimer silence;
    silence.start();
    const int pollsBefore = pEmulator->countReceived(Cmd::MasterTimeRequest);

    // Three polls without any answer, then "receiving failed"; polling goes on.
    QTRY_VERIFY_WITH_TIMEOUT(pRecorder->seen(Training::ReceivingFailed), 6000);
    QVERIFY2(silence.elapsed() >= 2 * RF_master::PollIntervalMs, qPrintable(QString::number(silence.elapsed())));
    QCOMPARE(pRecorder->since(first), (QList<int> { 12, 8, 9, 10 }));
    QTRY_VERIFY_WITH_TIMEOUT(!pEmulator->isSilent(), 6000);
    QVERIFY(pEmulator->countReceived(Cmd::MasterTimeRequest) - pollsBefore >= 4);

    // Two polls answered in a row after the silence: receiving again.
    QTRY_VERIFY_WITH_TIMEOUT(pRecorder->lStates.last() == Training::ReceivingOK, kStateWaitMs);
    QCOMPARE(pRecorder->since(first), (QList<int> { 12, 8, 9, 10, 9 }));
    QCOMPARE(pLink->connectionCommand(), Training::Connect);

    // Answered polls keep it there.
    QTest::qWait(3 * RF_master::PollIntervalMs + 500);
    QCOMPARE(pRecorder->since(first), (QList<int> { 12, 8, 9, 10, 9 }));

    // The silence is logged once, as an error.
    const QStringList lErrors = pLog->takeErrors();
    QVERIFY2(lErrors.size() == 1 && lErrors.first().contains(QLatin1String("polls unanswered")),
             qPrintable(joined(lErrors)));
}

// A hung USB adapter: the receiver takes no more commands while the station
// reports it relays still arrive. Those frames do not answer the clock polls:
// "receiving failed" shows and stays while the reports are still forwarded.
void TestRFMasterReceiving::stalledLineIsReceivingFailed()
{
    makeLink();
    QVERIFY(connectAndReceive());
    const int before = pRecorder->lStates.size();
    pEmulator->setFailureMode(ReceiverEmulator::StalledLine);
    QVERIFY(pEmulator->isLineStalled());

    QTRY_VERIFY_WITH_TIMEOUT(pRecorder->since(before).contains(int(Training::ReceivingFailed)), kStateWaitMs);
    const auto reportsSince = [this](int nIndex) {
        return pRecorder->lForwardedCodes.mid(nIndex).count(ser_com_messages::Response::StationData);
    };
    const int forwarded = pRecorder->lForwardedCodes.size();
    QTRY_VERIFY_WITH_TIMEOUT(reportsSince(forwarded) >= 5, kStateWaitMs);
    QCOMPARE(pRecorder->since(before), (QList<int> { 10 }));

    // The line frees: the polls held in the port are answered, receiving again.
    pEmulator->setFailureMode(ReceiverEmulator::NoFailure);
    pEmulator->setLineStalled(false);
    QTRY_VERIFY_WITH_TIMEOUT(pRecorder->lStates.last() == Training::ReceivingOK, kStateWaitMs);
    QCOMPARE(pRecorder->since(before), (QList<int> { 10, 9 }));

    const QStringList lErrors = pLog->takeErrors();
    QVERIFY2(lErrors.size() == 1 && lErrors.first().contains(QLatin1String("polls unanswered")),
             qPrintable(joined(lErrors)));
}

// A receiver on a poor link answers one clock poll in four: once three polls
// went unanswered the state is "receiving failed", and the single answers in
// between do not flip it back; two polls answered in a row do.
void TestRFMasterReceiving::occasionalAnswersKeepReceivingFailed()
{
    pEmulator->setFailureMode(ReceiverEmulator::ClockPollsAnsweredEvery, 4);
    makeLink();
    QVERIFY(connectAndReceive());
    const int before = pRecorder->lStates.size();
    QTRY_VERIFY_WITH_TIMEOUT(pRecorder->since(before).contains(int(Training::ReceivingFailed)), kStateWaitMs);
    // Two more answered polls (each the fourth) pass.
    const int polls = pEmulator->countReceived(Cmd::MasterTimeRequest);
    QTRY_VERIFY_WITH_TIMEOUT(pEmulator->countReceived(Cmd::MasterTimeRequest) >= polls + 8, kStateWaitMs);
    QCOMPARE(pRecorder->since(before), (QList<int> { 10 }));
    QVERIFY(!pRecorder->lForwardedCodes.isEmpty());

    pEmulator->setFailureMode(ReceiverEmulator::NoFailure);
    QTRY_VERIFY_WITH_TIMEOUT(pRecorder->lStates.last() == Training::ReceivingOK, kStateWaitMs);
    QCOMPARE(pRecorder->since(before), (QList<int> { 10, 9 }));

    const QStringList lErrors = pLog->takeErrors();
    QVERIFY2(lErrors.size() == 1 && lErrors.first().contains(QLatin1String("polls unanswered")),
             qPrintable(joined(lErrors)));
}

void TestRFMasterReceiving::watchesItsOpenPortAndScansOnConnect()
{
    makeLink();
    auto presence = std::make_shared<GonePresence>();
    PortRemovalWatcher* watcher = pLink->portRemovalWatcher();
    watcher->setPresence(presence);
    // As the application routes it, copied: the root's two rows pass through
    // the main window's removal signal, far above the link's tests.
    connect(watcher, &PortRemovalWatcher::onPortRemoved_signal, pLink.get(),
            &RF_master::onComPortUSBDongle_Disconnected_slot);
    QSignalSpy removed(watcher, &PortRemovalWatcher::onPortRemoved_signal);
    QSignalSpy receivers(pLink->serialChecker(), &SerialChecker::onUpdate);

    // A new positioning scans nothing; the connect's port search fills the list.
    pLink->createNewPositioning(2, { 0, 1, 9, 3, 4, 5, 6, 7, 8, 2 });
    QVERIFY(!watcher->isActive());
    QCOMPARE(receivers.count(), 0);
    QVERIFY(connectAndReceive());
    QCOMPARE(receivers.count(), 1);
    QCOMPARE(receivers.at(0).at(0).value<QList<TSerialDevice>>(),
             (QList<TSerialDevice> { { pEmulator->portName(), QStringLiteral("SIM0") } }));

    // Only the open port is watched, only while it is open.
    QVERIFY(watcher->isActive());
    QCOMPARE(watcher->watchedPort(), pEmulator->portName());
    presence->gone << QStringLiteral("/dev/ttyUSB0") << QStringLiteral("ttyS0");
    QTRY_VERIFY_WITH_TIMEOUT(presence->asked.size() >= 2, 3000);
    QCOMPARE(QSet<QString>(presence->asked.begin(), presence->asked.end()), QSet<QString>({ pEmulator->portName() }));
    QCOMPARE(removed.count(), 0);
    pLink->setConnectionCommand(Training::Disconnect);
    QTRY_VERIFY_WITH_TIMEOUT(pLink->isFinished(), 10000);
    QVERIFY(!watcher->isActive());

    // Connected again, the receiver is pulled out: named once, the link lets go.
    QVERIFY(connectAndReceive());
    QVERIFY(watcher->isActive());
    const int before = pRecorder->lStates.size();
    presence->gone << pEmulator->portName();
    QVERIFY(removed.wait(3000));
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.at(0).at(0).toString(), pEmulator->portName());
    QVERIFY(!pLink->serialCommunication()->isPortOpen());
    QCOMPARE(pRecorder->nAccidents, 1);
    // The first connection's end is in the record too: wait for this one's.
    QTRY_VERIFY_WITH_TIMEOUT(pRecorder->since(before).contains(int(Training::ThreadEnded)) && pLink->isFinished(),
                             15000);
    QCOMPARE(pRecorder->since(before), (QList<int> { 11, 6, 13 }));
    QVERIFY(!watcher->isActive());
    QCOMPARE(removed.count(), 1);
}

QTEST_GUILESS_MAIN(TestRFMasterReceiving)
#include "tst_rf_master_receiving.moc"
