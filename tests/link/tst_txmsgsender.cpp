// The send queue: direct, forced and queued sending, the send window after each
// received frame and its batches, the end of the busy period, and clearing.

#include <txmsgsender.h>

#include <QSignalSpy>
#include <QtTest>

using ser_com_messages::TMessage;

namespace {

// A ceiling for waits on a state, never a pace: each wait ends as soon as its
// state holds, so only a failing test spends it.
constexpr int kStateWaitMs = 20000;

TMessage beep(int n)
{
    TMessage m;
    m.nCode = ser_com_messages::Command::StationBeep;
    m.nDataLength = 1;
    m.aData[0] = quint8(n);
    return m;
}

QList<int> sentNumbers(const QSignalSpy& spy)
{
    QList<int> list;
    for (const QList<QVariant>& args : spy)
        list.append(args.at(0).value<TMessage>().aData[0]);
    return list;
}

QStringList traces(const QSignalSpy& spy)
{
    QStringList list;
    for (const QList<QVariant>& args : spy)
        list.append(args.at(0).toString());
    return list;
}

// A received frame opens the busy period once the trigger delay has passed.
bool enterBusyPeriod(TxMsgSender& sender, const QSignalSpy& log)
{
    sender.onMessageReceived_slot();
    return QTest::qWaitFor([&] { return traces(log).contains(QStringLiteral("TX send Trigger Timer")); });
}

} // namespace

class TestTxMsgSender : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sendsDirectlyUntilFramesArrive();
    void forcedGoesOutWhileBusy();
    void drainsInBatchesOfFive();
    void flushesQueueInOrderAfterTimeout();
    void clearDropsQueuedMessages();
};

void TestTxMsgSender::initTestCase()
{
    qRegisterMetaType<TMessage>("ser_com_messages::TMessage");
}

void TestTxMsgSender::sendsDirectlyUntilFramesArrive()
{
    TxMsgSender sender;
    QSignalSpy sent(&sender, &TxMsgSender::onSendMessageToSerialCom_signal);
    QSignalSpy log(&sender, &TxMsgSender::onSerialPortWriteToLog_signal);

    sender.onSendMessage_slot(beep(1), false);
    QCOMPARE(sentNumbers(sent), QList<int> { 1 });
    QCOMPARE(traces(log), QStringList { "TX: Send - direct" });
    QVERIFY(sender.isIdle());

    QVERIFY(enterBusyPeriod(sender, log));
    sender.onSendMessage_slot(beep(2), false);
    QCOMPARE(traces(log).last(), QStringLiteral("TX: Send - append"));
    QCOMPARE(sent.count(), 1);
    QVERIFY(!sender.isIdle());
}

void TestTxMsgSender::forcedGoesOutWhileBusy()
{
    TxMsgSender sender;
    QSignalSpy sent(&sender, &TxMsgSender::onSendMessageToSerialCom_signal);
    QSignalSpy log(&sender, &TxMsgSender::onSerialPortWriteToLog_signal);
    QVERIFY(enterBusyPeriod(sender, log));

    sender.onSendMessage_slot(beep(1), false);
    sender.onSendMessage_slot(beep(2), true);
    QCOMPARE(sentNumbers(sent), QList<int> { 2 });
    QCOMPARE(traces(log).last(), QStringLiteral("TX: Send - forced"));

    // The window was used up by the refresh after the trigger; a refresh with the
    // window closed sends nothing.
    sender.onCycleRefresh_slot(0);
    QCOMPARE(sentNumbers(sent), (QList<int> { 2, 1 }));
    sender.onSendMessage_slot(beep(3), false);
    sender.onCycleRefresh_slot(0);
    QCOMPARE(sentNumbers(sent), (QList<int> { 2, 1 }));
    // An empty queue is idle even while busy.
    TxMsgSender other;
    other.onMessageReceived_slot();
    QVERIFY(other.isIdle());
}

void TestTxMsgSender::drainsInBatchesOfFive()
{
    TxMsgSender sender;
    QSignalSpy sent(&sender, &TxMsgSender::onSendMessageToSerialCom_signal);
    QSignalSpy log(&sender, &TxMsgSender::onSerialPortWriteToLog_signal);
    QVERIFY(enterBusyPeriod(sender, log));
    sender.onCycleRefresh_slot(0);  // uses up the first window
    for (int i = 1; i <= 12; ++i)
        sender.onSendMessage_slot(beep(i), false);
    QCOMPARE(sent.count(), 0);

    // Frames keep arriving well within the busy period; the worker refreshes
    // continuously, and each frame lets out one batch.
    QList<int> batches;
    for (int frame = 0; frame < 3; ++frame) {
        const int before = sent.count();
        sender.onMessageReceived_slot();
        QTRY_VERIFY_WITH_TIMEOUT((sender.onCycleRefresh_slot(0), sent.count() > before), kStateWaitMs);
        sender.onCycleRefresh_slot(0);  // the window is closed again: nothing more
        batches.append(sent.count() - before);
    }
    QCOMPARE(batches, (QList<int> { 5, 5, 2 }));
    QCOMPARE(sentNumbers(sent), (QList<int> { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 }));
    QVERIFY(sender.isIdle());
}

void TestTxMsgSender::flushesQueueInOrderAfterTimeout()
{
    TxMsgSender sender;
    QSignalSpy sent(&sender, &TxMsgSender::onSendMessageToSerialCom_signal);
    QSignalSpy log(&sender, &TxMsgSender::onSerialPortWriteToLog_signal);
    QVERIFY(enterBusyPeriod(sender, log));
    sender.onCycleRefresh_slot(0);
    for (int i = 1; i <= 8; ++i)
        sender.onSendMessage_slot(beep(i), false);

    QTRY_VERIFY(traces(log).contains(QStringLiteral("TX send Timeout Timer")));
    QCOMPARE(sent.count(), 0);
    sender.onCycleRefresh_slot(0);
    QCOMPARE(sentNumbers(sent), (QList<int> { 1, 2, 3, 4, 5, 6, 7, 8 }));
    sender.onSendMessage_slot(beep(9), false);
    QCOMPARE(traces(log).last(), QStringLiteral("TX: Send - direct"));
}

void TestTxMsgSender::clearDropsQueuedMessages()
{
    TxMsgSender sender;
    QSignalSpy sent(&sender, &TxMsgSender::onSendMessageToSerialCom_signal);
    QSignalSpy log(&sender, &TxMsgSender::onSerialPortWriteToLog_signal);
    QVERIFY(enterBusyPeriod(sender, log));
    sender.onCycleRefresh_slot(0);
    sender.onSendMessage_slot(beep(1), false);
    sender.onSendMessage_slot(beep(2), false);
    QCOMPARE(sender.clear(), 2);
    QVERIFY(sender.isIdle());
    QTRY_VERIFY(traces(log).contains(QStringLiteral("TX send Timeout Timer")));
    sender.onCycleRefresh_slot(0);
    QCOMPARE(sent.count(), 0);
}

QTEST_GUILESS_MAIN(TestTxMsgSender)
#include "tst_txmsgsender.moc"
