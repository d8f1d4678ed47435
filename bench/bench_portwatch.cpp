// GUI-thread CPU of the watch for a pulled-out receiver, idle and connected.
//
// The watch looks at the device node of the port the link holds open, once a
// second, and at nothing while no port is open. Printed beside each figure is
// its floor: an empty event loop for the idle case, one stat() of the same node
// for a poll. For comparison the cost of listing every serial port (what a watch
// over all ports does each second) is printed as well.
//
// The receiver is the receiver-emulator tool in a process of its own, so the
// bench's GUI thread carries only the link's work.
//
// Usage: bench_portwatch [seconds]   (default 5: the length of each CPU sample)
// Build it in a release folder for meaningful figures (see README.md).

#include "benchsupport.h"

#include <portremovalwatcher.h>
#include <receiverportsource.h>
#include <rf_master.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QSerialPortInfo>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>
#include <sys/stat.h>

namespace {

double threadCpuMs()
{
    timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Runs the event loop for the given time; returns the GUI thread's CPU in ms per second.
double cpuPerSecond(int nSeconds)
{
    QEventLoop loop;
    QTimer::singleShot(nSeconds * 1000, &loop, &QEventLoop::quit);
    const double before = threadCpuMs();
    loop.exec();
    return (threadCpuMs() - before) / nSeconds;
}

} // namespace

int main(int argc, char** argv)
{
    bench::Program<QCoreApplication> program(argc, argv, 5);
    if (!program.ready())
        return 1;
    const int seconds = program.count;

    // Idle: no port open, nothing watched.
    const double floorIdle = cpuPerSecond(seconds);
    auto link = std::make_unique<RF_master>();
    const double idle = cpuPerSecond(seconds);
    std::printf("watch, idle (no port open):  %8.3f ms CPU per s of the GUI thread   floor (empty event loop) %8.3f ms/s\n",
                idle, floorIdle);
    bench::guard("port watch: idle / empty event loop", idle, floorIdle, 4.0);

    // Connected to the emulator.
    QProcess emulator;
    const QString port = bench::startEmulator(emulator, { QStringLiteral("--quiet") });
    if (port.isEmpty())
        return 1;
    link->setPortSource(std::make_shared<ListReceiverPortSource>(
        QList<TReceiverPort> { ListReceiverPortSource::receiverPort(port, QStringLiteral("SIM0")) }));
    link->initialize();
    link->onRFParametersSet_slot(RFCom::Europe, 0);
    link->createNewPositioning(6, { 11, 12, 13, 14, 15, 16, 0, 0, 0, 0 });
    link->setConnectionCommand(Training::Connect);
    if (!bench::waitFor([&]() { return link->connectionState() == Training::ReceivingOK; }, 15000)) {
        std::fprintf(stderr, "the link did not reach the receiving state\n");
        return 1;
    }
    PortRemovalWatcher* watcher = link->portRemovalWatcher();
    if (!watcher->isActive() || watcher->watchedPort() != port) {
        std::fprintf(stderr, "the watch does not watch %s\n", qPrintable(port));
        return 1;
    }

    // One poll, as the timer does it once a second, against one stat() of the node.
    constexpr int kPolls = 20000;
    std::vector<double> pollUs, statUs;
    const QByteArray node = QFile::encodeName(port);
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < kPolls; ++i)
            watcher->poll_slot();
        pollUs.push_back(timer.nsecsElapsed() / 1e3 / kPolls);
        timer.start();
        struct stat info {};
        int present = 0;
        for (int i = 0; i < kPolls; ++i)
            present += ::stat(node.constData(), &info) == 0 ? 1 : 0;
        statUs.push_back(timer.nsecsElapsed() / 1e3 / kPolls);
        if (present != kPolls)
            std::fprintf(stderr, "warning: the node vanished\n");
    }
    const bench::Figures poll = bench::summarize(pollUs);
    const bench::Figures floorStat = bench::summarize(statUs);
    const double pollsPerSecond = 1000.0 / PortRemovalWatcher::PollIntervalMs;
    std::printf("watch, connected: %8.5f ms CPU per s (one poll of %6.3f us a second)   floor (one stat()) %8.5f ms/s\n",
                poll.median * pollsPerSecond / 1e3, poll.median, floorStat.median * pollsPerSecond / 1e3);
    bench::guard("port watch: poll / one stat() (median)", poll.median, floorStat.median, 4.0);

    // The whole GUI thread while six stations report, with and without the watch.
    const double withWatch = cpuPerSecond(seconds);
    watcher->stop();
    const double withoutWatch = cpuPerSecond(seconds);
    std::printf("GUI thread connected, 6 stations reporting: %8.3f ms/s with the watch, %8.3f ms/s without\n",
                withWatch, withoutWatch);

    // What listing every port costs (the former watch did it every second, connected or not).
    std::vector<double> listMs;
    int ports = 0;
    for (int i = 0; i < 10; ++i) {
        QElapsedTimer timer;
        timer.start();
        ports = QSerialPortInfo::availablePorts().size();
        listMs.push_back(bench::msSince(timer));
    }
    std::printf("for comparison, listing all %d serial ports once: %8.3f ms\n", ports, bench::summarize(listMs).median);

    link->setConnectionCommand(Training::Disconnect);
    bench::waitFor([&]() { return link->isFinished(); }, 10000);
    link.reset();
    emulator.terminate();
    emulator.waitForFinished(3000);
    return bench::guardsExitCode();
}
