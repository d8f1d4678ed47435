// The link object end to end: its worker thread, the real serial port on the
// receiver emulator's pseudo-terminal, the send queue and the dispatcher. The one
// seam is the port list.

#include "logguard.h"
#include "receiveremulator.h"
#include "testworkdir.h"

#include <externaldisplay.h>
#include <portremovalwatcher.h>
#include <receiverportsource.h>
#include <rf_master.h>
#include <serialchecker.h>
#include <txmsgsender.h>

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using ser_com_messages::TMessage;
namespace Cmd = ser_com_messages::Command;

namespace {

// Receives the link's signals in the GUI thread (queued from the worker).
class LinkRecorder : public QObject
{
    Q_OBJECT
public:
    explicit LinkRecorder(RF_master* pLink)
    {
        connect(pLink, &RF_master::onConnectionStateChange_signal, this, &LinkRecorder::onState);
        connect(pLink, &RF_master::onProcessesFinished_signal, this, [this]() { ++nFinished; });
        connect(pLink, &RF_master::onAccidantlyDisconnected_signal, this, [this]() { ++nAccidents; });
        connect(pLink, &RF_master::onMessageReceived_signal, this,
                [this](const TMessage& m) { lForwardedCodes.append(m.nCode); });
    }

    QList<int> lStates;
    QList<int> lForwardedCodes;
    int nFinished = 0;
    int nAccidents = 0;

    bool seen(int state) const { return lStates.contains(state); }
    QList<int> since(int nIndex) const { return lStates.mid(nIndex); }

private slots:
    void onState(Training::TConnection_state s) { lStates.append(int(s)); }
};

// Every port is present but those named gone; records what it was asked.
class GonePresence : public PortPresence
{
public:
    bool isPresent(const QString& sPortName) const override
    {
        asked.append(sPortName);
        return !gone.contains(sPortName);
    }
    QStringList gone;
    mutable QStringList asked;
};

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

// The lines of the log, one string, for a containment check.
QString joined(const QStringList& lLines)
{
    return lLines.join(QLatin1Char('\n'));
}

// A ceiling for waits on a state, never a pace: each wait ends as soon as its
// state holds, so only a failing test spends it.
constexpr int kStateWaitMs = 20000;

} // namespace

class TestRFMaster : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void connectsAndDisconnectsByteForByte();
    void configurationOutcome_data();
    void configurationOutcome();
    void failurePaths_data();
    void failurePaths();
    void triesTheNextReceiverPort();
    void hangUpWhileReceiving();
    void finishWhileReceivingAndWhileIdle();
    void finishDuringConfigurationStopsIt();
    void masterTimeInTheMillisecondOfTheAnswer();
    void okWithoutDataKeepsTheFirmwareVersion();
    void displayFramesOnlyWhileReceiving();
    void staleQueueIsNotSentAtConnect();
    void parameterAndPositioningChanges();
    void destroyedWhileReceiving();
    void silentReceiverIsReceivingFailed();
    void watchesItsOpenPortAndScansOnConnect();

private:
    void makeLink(int nStations = 3);
    bool connectAndReceive();
    QList<quint8> requestCodesUntilSwitchOn() const;

    std::unique_ptr<TestWorkDir> pWorkDir;
    std::unique_ptr<LogGuard> pLog;
    std::unique_ptr<ReceiverEmulator> pEmulator;
    std::shared_ptr<ListReceiverPortSource> pPorts;
    std::unique_ptr<RF_master> pLink;
    std::unique_ptr<LinkRecorder> pRecorder;
};

void TestRFMaster::init()
{
    pWorkDir = std::make_unique<TestWorkDir>();
    pLog = std::make_unique<LogGuard>();
    pEmulator = std::make_unique<ReceiverEmulator>();
    QVERIFY(pEmulator->open());
    pPorts = std::make_shared<ListReceiverPortSource>(
        QList<TReceiverPort> { ListReceiverPortSource::receiverPort(pEmulator->portName(), QStringLiteral("SIM0")) });
}

void TestRFMaster::cleanup()
{
    pLink.reset();
    pRecorder.reset();
    // The link's thread has ended: no line is on its way.
    const QStringList lErrors = pLog->takeErrors();
    pLog.reset();
    pEmulator.reset();
    pPorts.reset();
    pWorkDir.reset();
    QVERIFY2(lErrors.isEmpty(), qPrintable(joined(lErrors)));
}

void TestRFMaster::makeLink(int nStations)
{
    pLink = std::make_unique<RF_master>();
    pLink->setPortSource(pPorts);
    pRecorder = std::make_unique<LinkRecorder>(pLink.get());
    pLink->initialize();
    pLink->onRFParametersSet_slot(RFCom::Europe, 2);
    pLink->createNewPositioning(nStations, { 0, 1, 9, 3, 4, 5, 6, 7, 8, 2 });
}

bool TestRFMaster::connectAndReceive()
{
    pLink->setConnectionCommand(Training::Connect);
    return QTest::qWaitFor(
        [this] {
            return pEmulator->countReceived(Cmd::MasterTimeRequest) >= 1 && pEmulator->isReporting()
                && pRecorder->lStates.endsWith(Training::ReceivingOK) && !pRecorder->lForwardedCodes.isEmpty();
        },
        kStateWaitMs);
}

QList<quint8> TestRFMaster::requestCodesUntilSwitchOn() const
{
    QList<quint8> codes;
    for (const ReceiverEmulator::TReceivedFrame& f : pEmulator->receivedFrames()) {
        codes.append(f.code());
        if (f.code() == Cmd::StationSettings && f.data().startsWith(char(1)))
            break;
    }
    return codes;
}

void TestRFMaster::connectsAndDisconnectsByteForByte()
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
    QTRY_VERIFY_WITH_TIMEOUT(pRecorder->seen(Training::ThreadEnded) && pLink->isFinished(), kStateWaitMs);
    QCOMPARE(pRecorder->since(before), (QList<int> { 11, 12, 13 }));
    QVERIFY(pEmulator->receivedBytes().contains(hex("23040300142a")));
    QVERIFY(!pEmulator->isReporting());
    QVERIFY(!pLink->serialCommunication()->isPortOpen());
}

void TestRFMaster::configurationOutcome_data()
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

void TestRFMaster::configurationOutcome()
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

void TestRFMaster::failurePaths_data()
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

void TestRFMaster::failurePaths()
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
    QTRY_VERIFY_WITH_TIMEOUT(pRecorder->seen(Training::ThreadEnded) && pLink->isFinished(), kStateWaitMs);
    QCOMPARE(pRecorder->since(first), states);
    QCOMPARE(pLink->connectionCommand(), Training::Disconnect);
    if (silentAfter >= 0)
        QVERIFY(timer.elapsed() >= RF_master::AnswerTimeoutMs);
    pLog->takeErrors();
    QTRY_VERIFY(!pLink->serialCommunication()->isPortOpen());
}

void TestRFMaster::triesTheNextReceiverPort()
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

void TestRFMaster::hangUpWhileReceiving()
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

void TestRFMaster::finishWhileReceivingAndWhileIdle()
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

void TestRFMaster::finishDuringConfigurationStopsIt()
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

void TestRFMaster::masterTimeInTheMillisecondOfTheAnswer()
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

void TestRFMaster::okWithoutDataKeepsTheFirmwareVersion()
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

void TestRFMaster::displayFramesOnlyWhileReceiving()
{
    makeLink();
    ExternalDisplay display;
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

void TestRFMaster::staleQueueIsNotSentAtConnect()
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

void TestRFMaster::parameterAndPositioningChanges()
{
    makeLink();
    QVERIFY(connectAndReceive());

    // The same positioning again changes nothing.
    const int before = pRecorder->lStates.size();
    pLink->createNewPositioning(3, { 0, 1, 9, 3, 4, 5, 6, 7, 8, 2 });
    QCOMPARE(pLink->connectionCommand(), Training::Connect);

    // Another channel: ready to connect, then the link disconnects.
    pLink->onRFParametersSet_slot(RFCom::NormUnchanged, 3);
    QTRY_VERIFY_WITH_TIMEOUT(pRecorder->seen(Training::ThreadEnded) && pLink->isFinished(), kStateWaitMs);
    QCOMPARE(pRecorder->since(before), (QList<int> { 1, 11, 12, 13 }));

    // Out-of-range counts are refused before narrowing: 266 must not become 10.
    for (int count : { 11, 266, -1 }) {
        pLink->createNewPositioning(count, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 });
        QVERIFY2(!pLink->checkRFDataValidity(), qPrintable(QString::number(count)));
    }
    QCOMPARE(pLog->takeErrors().size(), 3);
    const int first = pRecorder->lStates.size();
    pLink->setConnectionCommand(Training::Connect);
    QTRY_VERIFY_WITH_TIMEOUT(pRecorder->seen(Training::WrongStationParameters) && pLink->isFinished(), kStateWaitMs);
    QCOMPARE(pRecorder->since(first), (QList<int> { 12, 5, 13 }));
}

void TestRFMaster::destroyedWhileReceiving()
{
    makeLink();
    QVERIFY(connectAndReceive());
    // Stopped, not terminated: a thread that outlives the destructor's wait
    // is killed with an F line, which cleanup() fails on.
    pLink.reset();
}

void TestRFMaster::silentReceiverIsReceivingFailed()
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

    // The first answer after the silence: receiving again.
    QTRY_VERIFY_WITH_TIMEOUT(pRecorder->lStates.last() == Training::ReceivingOK, 3000);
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

void TestRFMaster::watchesItsOpenPortAndScansOnConnect()
{
    makeLink();
    auto presence = std::make_shared<GonePresence>();
    PortRemovalWatcher* watcher = pLink->portRemovalWatcher();
    watcher->setPresence(presence);
    // As the application routes it (through the main window's removal signal).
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

QTEST_GUILESS_MAIN(TestRFMaster)
#include "tst_rf_master.moc"
