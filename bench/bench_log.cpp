// Cost of the system log: per line, and per station message with the log on
// against the log off.
//
// A station message goes through the station handler and six stations, which
// write two lines of the system log for each; the reports are made by the same
// builder the tests use. The floor of a log line is the same text formatted into
// a string (what the caller pays at least); the floor of a station message is
// the same message with the system log off. The log's console echo is off: it
// happens in the log's own thread, not the caller's.
//
// Usage: bench_log [rounds]   (default 5; the median round is printed)
// Build it in a release folder for meaningful figures (see README.md).

#include "benchsupport.h"

#include "logger.h"
#include "runtesthelpers.h"
#include "stationframes.h"
#include "stationhandler.h"
#include "stationreportbuilder.h"
#include "templateparams.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

namespace {

constexpr int kGates = 6;
constexpr int kLines = 200000;
constexpr quint32 kReportPeriodMs = 200;

// Per station message in us: every station reports every 200 ms (simulated time)
// while runners pass the gates every few seconds.
double perStationMessageUs()
{
    quint32 now = 100000;
    StationHandler* stations = StationHandler::instance();
    stations->setMasterClock([&now](quint32& t) {
        t = now;
        return true;
    });
    stations->createStations(runtest::makeTemplate(Training::RunType_Common, Training::StartType_Flying, kGates));
    std::map<quint8, StationReportBuilder> builders;
    for (int g = 0; g < kGates; ++g)
        builders.emplace(quint8(11 + g), StationReportBuilder(quint8(11 + g), now));
    quint32 t = now + 1000;
    for (int run = 0; run < 200; ++run) {
        for (int g = 0; g < kGates; ++g)
            builders.at(quint8(11 + g)).addPassage({ { t + quint32(g) * 1200, 60 } });
        t += kGates * 1200 + 3000;
    }
    int messages = 0;
    QElapsedTimer timer;
    qint64 ns = 0;
    for (; now <= t; now += kReportPeriodMs) {
        for (auto& station : builders) {
            const ser_com_messages::TMessage message = stationframes::stationDataFrame(station.second.reportAt(now));
            timer.start();
            stations->onRF_MessageReceived_slot(message);
            ns += timer.nsecsElapsed();
            ++messages;
        }
    }
    delete stations;
    return ns / 1e3 / messages;
}

} // namespace

int main(int argc, char** argv)
{
    bench::Program<QCoreApplication> program(argc, argv, 5);
    if (!program.ready())
        return 1;

    // One line of the log against formatting the same text.
    std::vector<double> lineUs, formatUs;
    {
        Logger* log = Logger::create(' ', false, QStringLiteral("bench.txt"));
        if (!log) {
            std::fprintf(stderr, "cannot write the log file\n");
            return 1;
        }
        for (int r = 0; r < program.count; ++r) {
            QElapsedTimer timer;
            timer.start();
            for (int i = 0; i < kLines; ++i)
                log->print('D', "Station Events: total: %d active %d", i & 7, i & 1);
            lineUs.push_back(timer.nsecsElapsed() / 1e3 / kLines);
            qint64 sum = 0;
            timer.start();
            for (int i = 0; i < kLines; ++i)
                sum += QString::asprintf("Station Events: total: %d active %d", i & 7, i & 1).size();
            formatUs.push_back(timer.nsecsElapsed() / 1e3 / kLines);
            if (sum == 0)
                std::fprintf(stderr, "nothing formatted\n");
        }
        delete log;
    }
    std::printf("per log line:            %7.3f us   floor (the same text formatted) %7.3f us\n",
                bench::summarize(lineUs).median, bench::summarize(formatUs).median);
    bench::guard("log: line / formatting its text", bench::summarize(lineUs).median,
                 bench::summarize(formatUs).median, 7.5);

    std::vector<double> offUs, onUs;
    for (int r = 0; r < program.count; ++r) {
        offUs.push_back(perStationMessageUs());
        SysLogger::instance()->setConsoleOutput(false);
        onUs.push_back(perStationMessageUs());
        delete SysLogger::existing();
    }
    std::printf("per station message:     %7.3f us with the system log on   floor (log off) %7.3f us\n",
                bench::summarize(onUs).median, bench::summarize(offUs).median);
    bench::guard("log: station message, log on / off", bench::summarize(onUs).median,
                 bench::summarize(offUs).median, 3.6);
    return bench::guardsExitCode();
}
