// The serial layer over a real QSerialPort on the receiver emulator's
// pseudo-terminal: frame assembly, resynchronisation, the silence rule, sending
// without duplicates, the serial-traffic log and a hang-up.

#include "receiveremulator.h"
#include "servicesfixture.h"
#include "testworkdir.h"

#include <serialcommunication.h>

#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using ser_com_messages::TMessage;

namespace {

// A ceiling for waits on a state, never a pace: each wait ends as soon as its
// state holds, so only a failing test spends it.
constexpr int kStateWaitMs = 20000;

// A frame no case leaves half-parsed: when it arrives, everything before it has been handled.
const QByteArray kSentinel = QByteArray::fromHex("2303aa5a2a");

// Hex of the code byte followed by the first nDataLength data bytes, leaving out start, length and
// end bytes; the frame 23 03 aa 21 2a gives "aa21", which is the form every expected string in
// this file takes.
QString codeAndData(const TMessage& m)
{
    QByteArray b;
    b.append(char(m.nCode));
    b.append(reinterpret_cast<const char*>(m.aData), m.nDataLength);
    return QString::fromLatin1(b.toHex());
}

// Unpacks the first argument of each recorded emission, in emission order; the spy keeps every
// emission, so callers may rescan it as often as they like.
QList<TMessage> messagesOf(const QSignalSpy& spy)
{
    QList<TMessage> list;
    for (const QList<QVariant>& args : spy)
        list.append(args.at(0).value<TMessage>());
    return list;
}

} // namespace

// Each slot gets a fresh work directory, emulator and open port from init(), so no case sees
// another case's half-parsed bytes or counters.
class TestSerialFraming : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void parsesFrames_data();
    void parsesFrames();
    void clearsDataOfShorterFrameAndCounts();
    void assemblesFrameSplitAcrossReads();
    void dropsFrameInterruptedByLongSilence();

    void sendsFramesOnceWhenTheLineStalls();
    void writesTheTrafficLog();
    void reportsOpenFailureAndHangUp();

private:
    // Sends the bytes, then the sentinel; returns what was delivered before it.
    QStringList receive(const QByteArray& bytes);

    // Created first and destroyed last, so it outlives both the emulator and the serial object
    // that log into it.
    std::unique_ptr<servicesfixture::GuardedWorkDir> pWorkDir;
    std::unique_ptr<ReceiverEmulator> pEmulator;
    std::unique_ptr<SerialCommunication> pSerial;
};

// A QVERIFY or QCOMPARE failing here stops the test function before it runs, so every case can
// assume the port is open.
void TestSerialFraming::init()
{
    pWorkDir = std::make_unique<servicesfixture::GuardedWorkDir>();
    pEmulator = std::make_unique<ReceiverEmulator>();
    QVERIFY(pEmulator->open());
    pSerial = std::make_unique<SerialCommunication>();
    QCOMPARE(pSerial->openPort(pEmulator->portName()), Result::Done);
    QVERIFY(pSerial->isPortOpen());
}

// Resets in the reverse order of creation: the serial side closes while the emulator's terminal
// still exists.
void TestSerialFraming::cleanup()
{
    pSerial.reset();
    pEmulator.reset();
    pWorkDir.reset();
}

QStringList TestSerialFraming::receive(const QByteArray& bytes)
{
    // The spy is attached before any byte is sent, so no emission is missed.
    QSignalSpy spy(pSerial.get(), &SerialCommunication::onMessageReceived_signal);
    pEmulator->sendRaw(bytes);
    // Bytes reach the port in order, so by the time the sentinel's frame is delivered, the parser
    // has already dealt with every byte of the case.
    pEmulator->sendRaw(kSentinel);
    QStringList seen;
    // Rebuilds the list from the whole spy on each poll rather than appending, so repeated polls
    // never duplicate entries.
    const auto sentinelSeen = [&] {
        seen.clear();
        for (const TMessage& m : messagesOf(spy))
            seen.append(codeAndData(m));
        // The sentinel 23 03 aa 5a 2a decodes to "aa5a"; it must be the last delivery, not merely
        // present.
        return !seen.isEmpty() && seen.last() == QLatin1String("aa5a");
    };
    // A timeout yields a one-item marker list, so the QCOMPARE in the caller prints a readable
    // mismatch instead of a partial list.
    if (!QTest::qWaitFor(sentinelSeen, kStateWaitMs))
        return { QStringLiteral("<sentinel lost>") };
    // Drops the sentinel's own entry, leaving only what the case's bytes produced.
    seen.removeLast();
    return seen;
}

void TestSerialFraming::parsesFrames_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("expected");

    // The length byte counts code, data and end byte: 03 is aa, 21 and 2a, and 06 is 06, four data
    // bytes and 2a.
    QTest::newRow("two frames in one read")
        << QByteArray::fromHex("2303aa212a" "23060600010203" "2a") << QStringList { "aa21", "0600010203" };
    QTest::newRow("answer without data (length 2)") << QByteArray::fromHex("2302aa2a") << QStringList { "aa" };
    // Length 06 fixes where the frame ends, so the 23 and 2a inside the data are taken as data,
    // not as start or end.
    QTest::newRow("data bytes equal to start and end bytes")
        << QByteArray::fromHex("230606232a232a2a") << QStringList { "06232a232a" };
    // 0x19 is 25: the code, 23 data bytes and the end byte.
    QTest::newRow("23 data bytes, the longest frame")
        << QByteArray::fromHex("231908" "0102030405060708090a0b0c0d0e0f1011121314151617" "2a")
        << QStringList { "080102030405060708090a0b0c0d0e0f1011121314151617" };
    // Each refused length is followed by a valid frame, proving the parser resynchronises rather
    // than staying stuck.
    QTest::newRow("length 0x1A is refused") << QByteArray::fromHex("231a0601020304050607082a" "2303aa012a")
                                           << QStringList { "aa01" };
    QTest::newRow("length 0x01 is refused") << QByteArray::fromHex("2301aa2a" "2303aa012a") << QStringList { "aa01" };
    QTest::newRow("length 0x80 is refused") << QByteArray::fromHex("2380aa2a" "2303aa012a") << QStringList { "aa01" };
    // The second 23 sits where a length belongs; it is taken as a new start, and the frame 23 03
    // aa 01 2a follows.
    QTest::newRow("a start byte in place of the length starts a frame")
        << QByteArray::fromHex("232303aa012a") << QStringList { "aa01" };
    QTest::newRow("unknown code, valid frame after it in the same read")
        << QByteArray::fromHex("2303070a2a" "2303aa022a") << QStringList { "aa02" };
    QTest::newRow("request code is no response") << QByteArray::fromHex("2302862a" "2303aa022a")
                                                << QStringList { "aa02" };
    QTest::newRow("wrong end byte drops the frame") << QByteArray::fromHex("2303aa012b" "2303aa022a")
                                                   << QStringList { "aa02" };
    // The noise mixes a stray end byte, a zero, and starts with the refused lengths 80, 1a and 01
    // and with 19 cut short by 23, all of which must be skipped.
    QTest::newRow("noise before the start") << QByteArray::fromHex("552a0023802319ff231a2301" "2303aa032a")
                                           << QStringList { "aa03" };
    // Six short frames back to back, each delivered in order.
    QTest::newRow("failure codes and station frames")
        << QByteArray::fromHex("2302e02a" "2302e42a" "2302ee2a" "23030c052a" "2302092a" "23020d2a")
        << QStringList { "e0", "e4", "ee", "0c05", "09", "0d" };
}

void TestSerialFraming::parsesFrames()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, expected);
    QCOMPARE(receive(bytes), expected);
}

void TestSerialFraming::clearsDataOfShorterFrameAndCounts()
{
    QSignalSpy spy(pSerial.get(), &SerialCommunication::onMessageReceived_signal);
    pEmulator->sendRaw(QByteArray::fromHex("2306060a0b0c0d2a" "2303aa052a" "2302aa2a"));
    // Waits for all three frames: the four-byte one, then one with one data byte, then one with
    // none.
    QTRY_COMPARE(spy.count(), 3);
    const QList<TMessage> messages = messagesOf(spy);
    QCOMPARE(messages.at(1).nDataLength, quint8(1));
    // From index 1 up, each byte must be zero, so nothing of 0a 0b 0c 0d from the longer first
    // frame survives into the second.
    for (int i = 1; i < ser_com_messages::MaxDataLength; ++i)
        QCOMPARE(messages.at(1).aData[i], quint8(0));
    // The counter rises by one per frame; the quint8 cast makes the check hold across a wrap, as
    // 255 + 1 compares equal to 0.
    QCOMPARE(messages.at(1).nReceiveCounter, quint8(messages.at(0).nReceiveCounter + 1));
    QCOMPARE(messages.at(2).nReceiveCounter, quint8(messages.at(0).nReceiveCounter + 2));
}

void TestSerialFraming::assemblesFrameSplitAcrossReads()
{
    QSignalSpy spy(pSerial.get(), &SerialCommunication::onMessageReceived_signal);
    pEmulator->sendRaw(QByteArray::fromHex("2306"));
    // Pauses well inside the silence limit: a busy machine only lengthens them.
    pEmulator->sendRawAfter(QByteArray::fromHex("060102"), 400);
    pEmulator->sendRawAfter(QByteArray::fromHex("03042a"), 800);
    // The frame arrives only after the third write, so the first emission must be the whole
    // assembled frame.
    QVERIFY(spy.wait(kStateWaitMs));
    QCOMPARE(codeAndData(messagesOf(spy).at(0)), QStringLiteral("0601020304"));
}

void TestSerialFraming::dropsFrameInterruptedByLongSilence()
{
    QSignalSpy spy(pSerial.get(), &SerialCommunication::onMessageReceived_signal);
    pEmulator->sendRaw(QByteArray::fromHex("230606"));
    // The pause before the rest of the frame exceeds the silence limit, so the half-built frame is
    // dropped and the resumed bytes are treated as noise.
    pEmulator->sendRawAfter(QByteArray::fromHex("010203042a") + kSentinel, 1100);
    QVERIFY(spy.wait(kStateWaitMs));
    QTRY_VERIFY(!spy.isEmpty());
    QCOMPARE(codeAndData(messagesOf(spy).last()), QStringLiteral("aa5a"));
    // Only the sentinel came through: the data after the silence never completed the stale frame.
    QCOMPARE(spy.count(), 1);
}

void TestSerialFraming::sendsFramesOnceWhenTheLineStalls()
{
    // The line stalls: the first frame waits out its attempts and is given up, the
    // others wait behind it and are given up in turn. Once the line takes bytes
    // again every frame arrives exactly once, in order, the marker sent last
    // after them.
    pEmulator->setLineStalled(true);
    constexpr int kFrames = 3;
    for (int i = 0; i < kFrames; ++i) {
        TMessage m;
        m.nCode = ser_com_messages::Command::StationBeep;
        m.nDataLength = 2;
        m.aData[0] = 0;
        // The second data byte differs per frame, so the emulator's record shows their order.
        m.aData[1] = quint8(i);
        pSerial->sendMessage_slot(m);
    }
    // All three are queued at once, before any attempt completes.
    QCOMPARE(pSerial->framesWaiting(), kFrames);
    QTRY_COMPARE_WITH_TIMEOUT(pSerial->framesWaiting(), 0, kStateWaitMs);
    // Nothing got through while the line stalled, not even in part.
    QVERIFY(pEmulator->receivedFrames().isEmpty());

    TMessage marker;
    marker.nCode = ser_com_messages::Command::MasterTimeRequest;
    pSerial->sendMessage_slot(marker);
    pEmulator->setLineStalled(false);
    // The marker frame has no data; waiting for it confirms that everything queued before it has
    // been written.
    QTRY_VERIFY_WITH_TIMEOUT(pEmulator->countReceived(ser_com_messages::Command::MasterTimeRequest) == 1, kStateWaitMs);
    QTRY_COMPARE(pSerial->framesWaiting(), 0);
    QList<QByteArray> frames = pEmulator->receivedBytes();
    QCOMPARE(frames.takeLast(), QByteArray::fromHex("2302862a"));
    // Exactly three beep frames before the marker: the retries made while stalled produced no
    // duplicates.
    QCOMPARE(frames.size(), kFrames);
    for (int i = 0; i < kFrames; ++i)
        QCOMPARE(frames.at(i), QByteArray::fromHex("23040500") + char(i) + char(0x2A));
}

void TestSerialFraming::writesTheTrafficLog()
{
    // Read before the object is reset, since the path is needed after it is gone.
    const QString logPath = pSerial->trafficLogPath();
    QVERIFY(QFileInfo(logPath).fileName().startsWith(QLatin1String("serialComLog_")));

    TMessage request;
    request.nCode = ser_com_messages::Command::MasterTimeRequest;
    pSerial->sendMessage_slot(request);
    pSerial->writeToLog_slot(QStringLiteral("TX: Send - forced"));
    // Waiting for a received frame makes sure the RECV and response lines are in the log before
    // shutdown.
    QCOMPARE(receive(QByteArray::fromHex("2303aa212a")), QStringList { "aa21" });
    pSerial.reset();  // the log is written out when it stops

    const QStringList lines = QString::fromLocal8Bit(readFileBytes(logPath)).split(QStringLiteral("\r\n"));
    // Time as hh:mm:ss:mmm, a tab, then "+" with a six-character right-aligned number (spaces,
    // then at least one digit), then a tab.
    const QString header = QStringLiteral("^\\d\\d:\\d\\d:\\d\\d:\\d\\d\\d\\t\\+[ \\d]{5}\\d\\t");
    auto has = [&](const QString& tagAndText) {
        // Escaped and anchored at both ends, so "0x", ">>>" and the trailing comma must match
        // literally and the line must end there.
        const QRegularExpression re(header + QRegularExpression::escape(tagAndText) + QStringLiteral("$"));
        for (const QString& line : lines)
            if (re.match(line).hasMatch())
                return true;
        return false;
    };
    QVERIFY(has(QStringLiteral("D:\tSEND:  0x23 0x02 0x86 0x2A")));
    QVERIFY(has(QStringLiteral("I:\tTX: Send - forced")));
    QVERIFY(has(QStringLiteral("D:\tRECV:  0x23 0x03 0xAA 0x21 0x2A")));
    QVERIFY(has(QStringLiteral("I:\tReceived response: OK")));
    QVERIFY(has(QStringLiteral("D:\t>>> message received: 0xAA, 1, 0x21,")));
    QVERIFY(has(QStringLiteral("I:\tserial port opened")));
    QVERIFY(has(QStringLiteral("I:\tserial port closed")));
}

void TestSerialFraming::reportsOpenFailureAndHangUp()
{
    SerialCommunication other;
    // A nonexistent device path must fail to open and leave the object closed.
    QCOMPARE(other.openPort(QStringLiteral("/dev/quendal-no-such-port")), Result::Failed);
    QVERIFY(!other.isPortOpen());
    // Closing a port that never opened still reports Done.
    QCOMPARE(other.closePort(), Result::Done);
    QUENDAL_VERIFY_LOGGED(*pWorkDir, {QStringLiteral("unable to open /dev/quendal-no-such-port")});

    QSignalSpy lost(pSerial.get(), &SerialCommunication::onPortLost_signal);
    // Qt also reports a read that merely found nothing (its readiness served by an
    // earlier read) as ReadError: the port is still there and stays open.
    auto* port = pSerial->findChild<QSerialPort*>();
    QVERIFY(port);
    // Emitted by hand, so the test controls the exact error the serial object reacts to.
    emit port->errorOccurred(QSerialPort::ReadError);
    // The port still delivers frames after that error.
    QCOMPARE(receive(QByteArray::fromHex("2302aa2a")), QStringList { QStringLiteral("aa") });
    QVERIFY(pSerial->isPortOpen());
    QCOMPARE(lost.count(), 0);

    const QString name = pEmulator->portName();
    pEmulator->hangUp();
    QVERIFY(lost.wait(kStateWaitMs));
    // The signal carries the name of the port that went away.
    QCOMPARE(lost.at(0).at(0).toString(), name);
    QVERIFY(!pSerial->isPortOpen());
    // Closed once: the error does not keep firing.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    QCOMPARE(lost.count(), 1);
    QUENDAL_VERIFY_LOGGED(*pWorkDir, {QStringLiteral("port ") + name + QStringLiteral(" lost")});
}

// Runs under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestSerialFraming)
#include "tst_serialframing.moc"
