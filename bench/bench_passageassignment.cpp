// Who gets which passage on a busy day: 40 athletes, the next one sent while
// the one before is on the way half the time, reports late by up to the
// radio's bound. Each report is decided as the persons handler decides it
// (the open passages since the last closed runs, again), and the time per
// report is printed beside the serial frame it has to keep up with (one
// station frame every 14.6 ms at 19200 baud) and beside the floor of deciding
// the whole day once, per report.

#include "benchsupport.h"
#include "passagedays.h"

#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication oApp(argc, argv);
    const int nRounds = bench::countArgument(argc, argv, 5);
    std::vector<double> lPerReport;
    std::vector<double> lFloor;
    int nReports = 0;
    for (int r = 0; r < nRounds; ++r) {
        passagedays::Generator oGenerator(quint32(4000 + r));
        const passagedays::TDay oDay = oGenerator.day(200, true, false, 40, 0.5);
        const auto lArrivals = passagedays::arrivals(oDay, oGenerator, PassageAssignment::LateReportMs - 1);
        nReports = lArrivals.size();
        QElapsedTimer oTimer;
        oTimer.start();
        const QStringList lRuns = passagedays::feedReportByReport(oDay, lArrivals);
        lPerReport.push_back(bench::msSince(oTimer) / nReports);
        oTimer.restart();
        const PassageAssignment::TDecision oWhole =
            PassageAssignment::decide(oDay.oCourse, oDay.lPassages, oDay.lChoices, 0, 1LL << 40);
        lFloor.push_back(bench::msSince(oTimer) / nReports);
        if (lRuns.size() != oWhole.lRuns.size())
            std::printf("round %d: %d runs fed report by report, %d at once\n", r, int(lRuns.size()),
                        int(oWhole.lRuns.size()));
    }
    const bench::Figures oReport = bench::summarize(lPerReport);
    const bench::Figures oFloor = bench::summarize(lFloor);
    std::printf("one report, 40 athletes, %d reports a day: median %.4f ms (best %.4f), floor %.4f ms, "
                "serial frame 14.6 ms\n",
                nReports, oReport.median, oReport.best, oFloor.median);
    // Against the serial frame a report must keep up with: about 0.12 of it here; a busy machine may take several times that.
    bench::guard("one report against the serial frame", oReport.median, 14.6, 0.6);
    return bench::guardsExitCode();
}
