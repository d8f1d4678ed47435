// The link from a connect order to receiving and back: the configuration
// exchange byte for byte, its answers and failures, the port search.

#include "rfmasterfixture.h"

#include <serialchecker.h>
#include <txmsgsender.h>

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QWaitCondition>

using ser_com_messages::TMessage;
namespace Cmd = ser_com_messages::Command;

// A port list that hangs until it is released, as a driver call on a device that
// no longer answers; it counts the calls. Past kGiveUpMs it returns anyway, so
// that a test whose code under test waits for it fails instead of hanging.
class HangingPortSource : public ReceiverPortSource
{
public:
    static constexpr int kGiveUpMs = 15000;

    QList<TReceiverPort> availablePorts() const override
    {
        QMutexLocker lock(&oMutex);
        bEntered = true;
        ++nCalls;
        QElapsedTimer hung;
        hung.start();
        while (!bReleased && hung.elapsed() < kGiveUpMs)
            oReleased.wait(&oMutex, static_cast<unsigned long>(kGiveUpMs - hung.elapsed()));
        bReturned = true;
        return {};
    }
    int calls() const
    {
        QMutexLocker lock(&oMutex);
        return nCalls;
    }
    void release()
    {
        QMutexLocker lock(&oMutex);
        bReleased = true;
        oReleased.wakeAll();
    }
    bool entered() const
    {
        QMutexLocker lock(&oMutex);
        return bEntered;
    }
    bool returned() const
    {
        QMutexLocker lock(&oMutex);
        return bReturned;
    }

private:
    mutable QMutex oMutex;
    mutable QWaitCondition oReleased;
    mutable bool bEntered = false;
    mutable bool bReleased = false;
    mutable bool bReturned = false;
    mutable int nCalls = 0;
};

class TestRFMasterConnect : public QObject, private RFMasterFixture
{
    Q_OBJECT

private slots:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void connectsAndDisconnectsByteForByte();
    void configurationOutcome_data();
    void configurationOutcome();
    void failurePaths_data();
    void failurePaths();
    void triesTheNextReceiverPort();
    void finishDuringConfigurationStopsIt();
    void staleQueueIsNotSentAtConnect();
    void stopsWhileThePortListHangs_data();
    void stopsWhileThePortListHangs();
    void oneListingWhileThePortListHangs();

private:
    QList<quint8> requestCodesUntilSwitchOn() const;
};

QList<quint8> TestRFMasterConnect::requestCodesUntilSwitchOn() const
{
    QList<quint8> codes;
    for (const ReceiverEmulator::TReceivedFrame& f : pEmulator->receivedFrames()) {
        codes.append(f.code());
        if (f.code() == Cmd::StationSettings && f.data().startsWith(char(1)))
            break;
    }
    return codes;
}

void TestRFMasterConnect::connectsAndDisconnectsByteForByte()
{
    pEmulator->setReportPeriod(100);
    makeLink();
    const int first = pRecorder->lStates.size();
    QVERIFY(connectAndReceive());
    QCOMPARE(pRecorder->since(first), (QList<int> { 12, 8, 9 }));

    const QList<QByteArray> frames = pEmulator->receivedBytes();
    QVERIFY(frames.size() >= 6);
    QCOMPARE(frames.at(0), hex("23040300142a"));          // stations off: [0, 20]
    QCOMPARE(frames.at(1), hex("2302862a"));              // master time
    QCOMPARE(frames.at(2), hex("23040102002a"));       // radio: channel 2, norm 0
    QCOMPARE(frames.at(3), hex("23060203000109" "2a"));   // positioning: 3 stations 0, 1, 9
    QCOMPARE(frames.at(4), hex("23040301062a"));          // stations on: [1, max(5, 20 / 3)]
    QCOMPARE(frames.at(5), hex("2302862a"));              // the first clock poll

    // Clock polls keep coming while the stations report, about once a second:
    // never faster (a busy machine only makes them slower).
    QTRY_VERIFY_WITH_TIMEOUT(pEmulator->countReceived(Cmd::MasterTimeRequest) >= 5, kStateWaitMs);
    QList<qint64> pollTimes;
    for (const ReceiverEmulator::TReceivedFrame& f : pEmulator->receivedFrames())
        if (f.code() == Cmd::MasterTimeRequest)
            pollTimes.append(f.nAtMs);
    // (The first poll waits for the end of the send window that the last
    // configuration answer opened: the stations only report after it.)
    // Averaged, so one late time stamp does not read as a short gap.
    const qint64 meanGap = (pollTimes.last() - pollTimes.at(2)) / (pollTimes.size() - 3);
    QVERIFY2(meanGap >= 800, qPrintable(QStringLiteral("mean poll gap %1 ms").arg(meanGap)));
    QVERIFY(pRecorder->lForwardedCodes.contains(ser_com_messages::Response::StationData));

    // Disconnect: stations off again, queue drained, port closed, thread ended;
    // station reports arriving during the switch-off wait do not spoil it.
    pEmulator->clearReceived();
    const int before = pRecorder->lStates.size();
    pLink->setConnectionCommand(Training::Disconnect);
    QTRY_VERIFY_WITH_TIMEOUT(pRecorder->since(before).contains(int(Training::ThreadEnded)) && pLink->isFinished(), kStateWaitMs);
    QCOMPARE(pRecorder->since(before), (QList<int> { 11, 12, 13 }));
    QVERIFY(pEmulator->receivedBytes().contains(hex("23040300142a")));
    QVERIFY(!pEmulator->isReporting());
    QVERIFY(!pLink->serialCommunication()->isPortOpen());
}

void TestRFMasterConnect::configurationOutcome_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("argument");
    QTest::addColumn<QList<quint8>>("requests");

    const QList<quint8> plain { 0x03, 0x86, 0x01, 0x02, 0x03 };
    QTest::newRow("frames split byte by byte") << int(ReceiverEmulator::SplitFrames) << 1 << plain;
    QTest::newRow("noise before every frame") << int(ReceiverEmulator::NoiseBeforeStart) << 0 << plain;
    QTest::newRow("station data while waiting is traffic")
        << int(ReceiverEmulator::StationDataDuringConfiguration) << int(Cmd::Positioning) << plain;
    QTest::newRow("still communicating repeats the radio settings")
        << int(ReceiverEmulator::BusyThenOk) << 1 << QList<quint8> { 0x03, 0x86, 0x01, 0x01, 0x02, 0x03 };
    QTest::newRow("failure answer starts over")
        << int(ReceiverEmulator::FailAnswerTo) << int(Cmd::Positioning)
        << QList<quint8> { 0x03, 0x86, 0x01, 0x02, 0x03, 0x86, 0x01, 0x02, 0x03 };
    QTest::newRow("unexpected answer starts over")
        << int(ReceiverEmulator::UnexpectedAnswer) << int(Cmd::MasterTimeRequest)
        << QList<quint8> { 0x03, 0x86, 0x03, 0x86, 0x01, 0x02, 0x03 };
    QTest::newRow("failure answer to the clock request starts over")
        << int(ReceiverEmulator::FailAnswerTo) << int(Cmd::MasterTimeRequest)
        << QList<quint8> { 0x03, 0x86, 0x03, 0x86, 0x01, 0x02, 0x03 };
    QTest::newRow("unexpected answer to the repeatable radio settings starts over")
        << int(ReceiverEmulator::UnexpectedAnswer) << int(Cmd::RadioSettings)
        << QList<quint8> { 0x03, 0x86, 0x01, 0x03, 0x86, 0x01, 0x02, 0x03 };
}

void TestRFMasterConnect::configurationOutcome()
{
    QFETCH(int, mode);
    QFETCH(int, argument);
    QFETCH(QList<quint8>, requests);

    pEmulator->setFailureMode(ReceiverEmulator::FailureMode(mode), argument);
    makeLink();
    QVERIFY(connectAndReceive());
    QCOMPARE(requestCodesUntilSwitchOn(), requests);

    if (mode == ReceiverEmulator::BusyThenOk) {
        QList<qint64> radio;
        for (const ReceiverEmulator::TReceivedFrame& f : pEmulator->receivedFrames())
            if (f.code() == Cmd::RadioSettings)
                radio.append(f.nAtMs);
        QVERIFY2(radio.at(1) - radio.at(0) >= 200, qPrintable(QString::number(radio.at(1) - radio.at(0))));
    }
    if (mode == ReceiverEmulator::UnexpectedAnswer) {
        const QStringList lErrors = pLog->takeErrors();
        QVERIFY2(lErrors.size() == 1 && lErrors.first().contains(QLatin1String("unexpected response")),
                 qPrintable(joined(lErrors)));
    }
}

void TestRFMasterConnect::failurePaths_data()
{
    QTest::addColumn<int>("stations");
    QTest::addColumn<bool>("withPort");
    QTest::addColumn<int>("silentAfter");
    QTest::addColumn<QList<int>>("states");

    QTest::newRow("no receiver port") << 3 << false << -1 << QList<int> { 12, 2, 13 };
    QTest::newRow("no stations") << 0 << true << -1 << QList<int> { 12, 5, 13 };
    QTest::newRow("silent after the switch-off") << 3 << true << 1 << QList<int> { 12, 8, 9, 4, 13 };
    QTest::newRow("silent after the radio settings") << 3 << true << 3 << QList<int> { 12, 8, 9, 4, 13 };
}

void TestRFMasterConnect::failurePaths()
{
    QFETCH(int, stations);
    QFETCH(bool, withPort);
    QFETCH(int, silentAfter);
    QFETCH(QList<int>, states);

    if (!withPort)
        pPorts->setPorts({});
    if (silentAfter >= 0)
        pEmulator->setFailureMode(ReceiverEmulator::SilentAfter, silentAfter);
    makeLink(stations);
    const int first = pRecorder->lStates.size();
    QElapsedTimer timer;
    timer.start();
    pLink->setConnectionCommand(Training::Connect);
    QTRY_VERIFY_WITH_TIMEOUT(pRecorder->since(first).contains(int(Training::ThreadEnded)) && pLink->isFinished(), kStateWaitMs);
    QCOMPARE(pRecorder->since(first), states);
    QCOMPARE(pLink->connectionCommand(), Training::Disconnect);
    if (silentAfter >= 0)
        QVERIFY(timer.elapsed() >= RF_master::AnswerTimeoutMs);
    pLog->takeErrors();
    QTRY_VERIFY(!pLink->serialCommunication()->isPortOpen());
}

void TestRFMasterConnect::triesTheNextReceiverPort()
{
    pPorts->setPorts({ ListReceiverPortSource::receiverPort(QStringLiteral("/dev/quendal-missing"), QStringLiteral("X1")),
                       ListReceiverPortSource::receiverPort(pEmulator->portName(), QStringLiteral("SIM0")) });
    makeLink();
    QVERIFY(connectAndReceive());
    QCOMPARE(pLink->portName(), pEmulator->portName());
    const QStringList lErrors = pLog->takeErrors();
    QVERIFY2(!lErrors.isEmpty() && joined(lErrors).count(QLatin1String("/dev/quendal-missing")) == lErrors.size(),
             qPrintable(joined(lErrors)));
}

void TestRFMasterConnect::finishDuringConfigurationStopsIt()
{
    pEmulator->setAnswerDelay(600);
    makeLink();
    const int first = pRecorder->lStates.size();
    pLink->setConnectionCommand(Training::Connect);
    QTRY_VERIFY_WITH_TIMEOUT(pRecorder->seen(Training::Connected), kStateWaitMs);
    pLink->finishProcesses();
    QTRY_VERIFY_WITH_TIMEOUT(pRecorder->nFinished == 1, kStateWaitMs);
    QVERIFY(pLink->wait(kStateWaitMs));
    // Stations switched off again; no radio configuration went out after the order.
    QCOMPARE(pEmulator->countReceived(Cmd::RadioSettings), 0);
    QCOMPARE(pEmulator->countReceived(Cmd::Positioning), 0);
    QVERIFY(pEmulator->receivedBytes().endsWith(hex("23040300142a")));
    const QList<int> states = pRecorder->since(first);
    QVERIFY(states.contains(Training::Disconnecting));
    QCOMPARE(states.last(), int(Training::ThreadEnded));
    QVERIFY(!pLink->serialCommunication()->isPortOpen());
}

void TestRFMasterConnect::staleQueueIsNotSentAtConnect()
{
    makeLink();
    // Leave messages queued as an aborted session would: a frame makes the queue
    // busy, and nobody refreshes it while the worker is not running.
    QVERIFY(pLink->serialCommunication()->openPort(pEmulator->portName()) == Result::Done);
    pEmulator->sendRaw(hex("2302aa2a"));
    QSignalSpy log(pLink->txMsgSender(), &TxMsgSender::onSerialPortWriteToLog_signal);
    QTRY_VERIFY(!log.isEmpty() && log.last().at(0).toString() == QLatin1String("TX send Trigger Timer"));
    TMessage stale;
    stale.nCode = Cmd::StationBeep;
    stale.nDataLength = 1;
    pLink->onMessageSend_slot(stale);
    pLink->onMessageSend_slot(stale);
    QVERIFY(!pLink->txMsgSender()->isIdle());
    pLink->serialCommunication()->closePort();

    QVERIFY(connectAndReceive());
    QTRY_VERIFY_WITH_TIMEOUT(pEmulator->countReceived(Cmd::MasterTimeRequest) >= 2, kStateWaitMs);
    QCOMPARE(pEmulator->countReceived(Cmd::StationBeep), 0);
}

void TestRFMasterConnect::stopsWhileThePortListHangs_data()
{
    QTest::addColumn<int>("nStop");
    QTest::newRow("link destroyed") << 0;
    QTest::newRow("disconnect ordered") << 1;
    QTest::newRow("finish requested") << 2;
}

// The port search's list hangs: the link still stops (and is destroyed at the
// exit) without killing anything, says so, and the call that hangs may return
// later into a thread that owns all it touches.
void TestRFMasterConnect::stopsWhileThePortListHangs()
{
    QFETCH(int, nStop);
    auto pHanging = std::make_shared<HangingPortSource>();
    makeLink();
    pLink->setPortSource(pHanging);
    const int first = pRecorder->lStates.size();
    pLink->setConnectionCommand(Training::Connect);
    QTRY_VERIFY_WITH_TIMEOUT(pHanging->entered(), kStateWaitMs);

    if (nStop == 0) {
        pLink.reset();
    } else {
        if (nStop == 1)
            pLink->setConnectionCommand(Training::Disconnect);
        else
            pLink->finishProcesses();
        QTRY_VERIFY_WITH_TIMEOUT(pRecorder->seen(Training::ThreadEnded) && pLink->isFinished(), kStateWaitMs);
        QCOMPARE(pRecorder->since(first), (QList<int> { 12, 13 }));
        QCOMPARE(pRecorder->nFinished, nStop == 2 ? 1 : 0);
    }
    QUENDAL_VERIFY_LOGGED(*pLog, { QStringLiteral("port list not returned") });

    pHanging->release();
    QTRY_VERIFY(pHanging->returned());
}

// While the port list hangs, connecting again (after a disconnect) and the
// receiver list's rescan wait for the listing that is out: no second thread
// hangs, and the rescan leaves the GUI thread free.
void TestRFMasterConnect::oneListingWhileThePortListHangs()
{
    auto pHanging = std::make_shared<HangingPortSource>();
    makeLink();
    pLink->setPortSource(pHanging);
    QSignalSpy receivers(pLink->serialChecker(), &SerialChecker::onUpdate);

    // A disconnect can come before the worker asks for the list; only the
    // connects whose worker waited for it (it logs giving up) count.
    int nWaited = 0;
    for (int nAttempt = 0; nAttempt < 10 && nWaited < 3; ++nAttempt) {
        const int first = pRecorder->lStates.size();
        pLink->setConnectionCommand(Training::Connect);
        QTRY_VERIFY_WITH_TIMEOUT(pHanging->entered() && pRecorder->since(first).contains(int(Training::Disconnected)),
                                 kStateWaitMs);
        pLink->setConnectionCommand(Training::Disconnect);
        QTRY_VERIFY_WITH_TIMEOUT(pRecorder->since(first).contains(int(Training::ThreadEnded)) && pLink->isFinished(),
                                 kStateWaitMs);
        const QStringList lErrors = pLog->takeErrors();
        QVERIFY2(lErrors.size() <= 1, qPrintable(joined(lErrors)));
        if (!lErrors.isEmpty()) {
            QVERIFY2(lErrors.first().contains(QLatin1String("port list not returned")), qPrintable(lErrors.first()));
            ++nWaited;
        }
        QCOMPARE(pHanging->calls(), 1);
    }
    QCOMPARE(nWaited, 3);

    QElapsedTimer rescan;
    rescan.start();
    pLink->serialChecker()->onForceUpdate();
    QVERIFY2(rescan.elapsed() < 1000, qPrintable(QString::number(rescan.elapsed())));
    QCOMPARE(pHanging->calls(), 1);

    // The list comes at last: the rescan asked for is announced, from that listing.
    pHanging->release();
    QVERIFY(receivers.wait(kStateWaitMs));
    QCOMPARE(receivers.count(), 1);
    QCOMPARE(pHanging->calls(), 1);
}

QTEST_GUILESS_MAIN(TestRFMasterConnect)
#include "tst_rf_master_connect.moc"
