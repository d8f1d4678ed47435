// The GUI thread's longest block while the link sends over a stalled line.
//
// The link is connected to the receiver-emulator tool (a process of its own, so
// the bench's GUI thread carries only the link's work) and receives; then the
// link goes on sending what it sends while a training runs: its clock poll once
// a second and an external-display frame every 100 ms (a running clock). A
// precise 1 ms timer in the GUI thread notes the longest time between two of its
// ticks, less the 1 ms: that is the longest time the GUI thread did not get back
// to its event loop.
//
// The figure is taken with the emulator's line stalled (failure mode
// StalledLine: the receiver stops reading and the application's bytes back up in
// its port) beside its floor, the same sends on a line that takes the bytes.
//
// Usage: bench_linkstall [seconds]   (default 6: the length of each sample)
// Build it in a release folder for meaningful figures (see README.md).

#include "benchsupport.h"

#include <extdisplaydata.h>
#include <receiverportsource.h>
#include <rf_master.h>
#include <txmsgsender.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

constexpr double kGoalMs = 50.0;

struct Sample
{
    double longestBlockMs = 0;
    int blocksOverGoal = 0;
    int framesSent = 0;
    bool ok = false;
};

void dropMessages(QtMsgType, const QMessageLogContext&, const QString&) {}

// One emulator process with the given failure mode (empty: none), one link
// connected to it; the longest GUI-thread block over the given seconds of sending.
Sample sample(const QString& failureMode, int seconds)
{
    Sample result;
    QStringList arguments { QStringLiteral("--quiet") };
    if (!failureMode.isEmpty())
        arguments << QStringLiteral("--fail") << failureMode;
    QProcess emulator;
    const QString port = bench::startEmulator(emulator, arguments);
    if (port.isEmpty())
        return result;

    auto link = std::make_unique<RF_master>();
    link->setPortSource(std::make_shared<ListReceiverPortSource>(
        QList<TReceiverPort> { ListReceiverPortSource::receiverPort(port, QStringLiteral("SIM0")) }));
    link->initialize();
    link->onRFParametersSet_slot(RFCom::Europe, 0);
    link->createNewPositioning(3, { 11, 12, 13, 0, 0, 0, 0, 0, 0, 0 });
    link->setConnectionCommand(Training::Connect);
    if (!bench::waitFor([&]() { return link->connectionState() == Training::ReceivingOK; }, 15000)) {
        std::fprintf(stderr, "the link did not reach the receiving state (%s)\n", qPrintable(failureMode));
        emulator.kill();
        emulator.waitForFinished(3000);
        return result;
    }
    QObject::connect(link->txMsgSender(), &TxMsgSender::onSendMessageToSerialCom_signal,
                     [&result](ser_com_messages::TMessage) { ++result.framesSent; });

    RFCom::TExtDisplayData display;
    display.nCommand = RFCom::TExtDisplayData::ShowDigits;
    display.nMask = 0x3F;
    display.nBacklight = 0x80 | 50;
    QTimer displayTimer;
    QObject::connect(&displayTimer, &QTimer::timeout, [&]() {
        display.aDigits[5] = quint8((display.aDigits[5] + 1) % 10);
        link->onExtDisplayShow_slot(display);
    });

    QElapsedTimer clock;
    qint64 lastTickNs = 0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, [&]() {
        const qint64 now = clock.nsecsElapsed();
        const double blockMs = (now - lastTickNs) / 1e6 - 1.0;
        result.longestBlockMs = std::max(result.longestBlockMs, blockMs);
        result.blocksOverGoal += blockMs > kGoalMs ? 1 : 0;
        lastTickNs = now;
    });

    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    clock.start();
    probe.start(1);
    displayTimer.start(100);
    loop.exec();
    probe.stop();
    displayTimer.stop();
    result.ok = true;

    // A stalled receiver would not answer the switch-off: it goes away instead.
    // What the link then says about the vanished port is no part of the figure.
    const QtMessageHandler previous = qInstallMessageHandler(dropMessages);
    emulator.terminate();
    emulator.waitForFinished(3000);
    link->setConnectionCommand(Training::Disconnect);
    bench::waitFor([&]() { return link->isFinished(); }, 15000);
    link.reset();
    qInstallMessageHandler(previous);
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    bench::Program<QCoreApplication> program(argc, argv, 6);
    if (!program.ready())
        return 1;
    const int seconds = program.count;

    const Sample floor = sample(QString(), seconds);
    // Five configuration answers, then the first clock poll's: the line stalls once receiving.
    const Sample stalled = sample(QStringLiteral("StalledLine:6"), seconds);
    if (!floor.ok || !stalled.ok)
        return 1;
    std::printf("longest GUI-thread block while the link sends (clock polls, display frames every 100 ms; %d s each):\n"
                "  stalled line %9.1f ms (%d blocks over %.0f ms, %d frames sent)   floor (a line that takes the "
                "bytes) %7.1f ms (%d blocks over %.0f ms, %d frames)   goal <= %.0f ms\n",
                seconds, stalled.longestBlockMs, stalled.blocksOverGoal, kGoalMs, stalled.framesSent,
                floor.longestBlockMs, floor.blocksOverGoal, kGoalMs, floor.framesSent, kGoalMs);
    bench::guard("link stall: longest block, stalled line / a line that takes the bytes", stalled.longestBlockMs,
                 floor.longestBlockMs, 8.0);
    return bench::guardsExitCode();
}
