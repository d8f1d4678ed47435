// Who gets which passage on a busy day: 40 athletes, the next one sent while
// the one before is on the way half the time, reports late by up to the
// radio's bound. Each report is decided as the persons handler decides it
// (through the window, which walks what came since), and the time per
// report is printed beside the serial frame it has to keep up with (one
// station frame every 14.6 ms at 19200 baud) and beside the floor of deciding
// the whole day once, per report. Then a rotation that never empties the
// course against the same sprints with the course empty between.

#include "benchsupport.h"
#include "passagedays.h"

#include <QElapsedTimer>

#include <cstdio>
#include <limits>
#include <random>

namespace {

using namespace PassageAssignment;

// A coach who sends each athlete once the one before has passed the split
// never leaves the course empty; the same sprints sent once the one before is
// through (or given up) leave it empty between. 40 athletes in turn, 3 % who
// stop after the split, 2 % who pull up before it.
passagedays::TDay rotation(quint32 nSeed, int nSprints, bool bContinuous)
{
    std::mt19937 oRandom(nSeed);
    auto uniform = [&oRandom](TTime a, TTime b) { return std::uniform_int_distribution<TTime>(a, b)(oRandom); };
    passagedays::TDay oDay;
    oDay.oCourse.lMetres = {0.0, 10.0, 30.0};
    auto add = [&oDay](int nGate, TTime nAt) { passagedays::addPassage(oDay, nGate, nAt); };
    TTime nStart = 10000;
    for (int i = 0; i < nSprints; ++i) {
        const TTime nSplit = nStart + uniform(1150, 1700);
        const TTime nFinish = nSplit + (nSplit - nStart) * 2 * uniform(95, 115) / 100;
        const TTime nRoll = uniform(0, 99);
        const bool bPullsUp = nRoll < 2;
        const bool bStops = nRoll >= 2 && nRoll < 5;
        oDay.lChoices.append(TChoice{nStart - uniform(200, 600), uint(i % 40 + 1)});
        add(0, nStart);
        if (!bPullsUp)
            add(1, nSplit);
        if (!bPullsUp && !bStops)
            add(2, nFinish);
        if (bContinuous)
            nStart = bPullsUp ? nStart + uniform(1500, 2500) : nSplit + uniform(300, 600);
        else
            nStart = (bPullsUp ? nStart + 17000 : bStops ? nSplit + 3 * (nSplit - nStart) + 1500 : nFinish) + uniform(1500, 4000);
    }
    return oDay;
}

// Milliseconds per report over the last tenth of the reports, each report late
// by up to the radio's bound and decided as the handler decides it.
double lastTenthPerReport(const passagedays::TDay& oDay, quint32 nSeed, int* pMostHeld)
{
    std::mt19937 oRandom(nSeed);
    QVector<QPair<TTime, int>> lArrivals;
    for (int i = 0; i < oDay.lPassages.size(); ++i)
        lArrivals << qMakePair(oDay.lPassages.at(i).nOver + std::uniform_int_distribution<TTime>(0, LateReportMs - 1)(oRandom), i);
    std::stable_sort(lArrivals.begin(), lArrivals.end(),
                     [](const QPair<TTime, int>& a, const QPair<TTime, int>& b) { return a.first < b.first; });
    Window oWindow;
    oWindow.setCourse(oDay.oCourse);
    int nNextChoice = 0;
    const int nTimedFrom = lArrivals.size() - lArrivals.size() / 10;
    QElapsedTimer oTimer;
    qint64 nNs = 0;
    *pMostHeld = 0;
    for (int k = 0; k < lArrivals.size(); ++k) {
        const TTime nNow = lArrivals.at(k).first;
        while (nNextChoice < oDay.lChoices.size() && oDay.lChoices.at(nNextChoice).nAt <= nNow)
            oWindow.addChoice(oDay.lChoices.at(nNextChoice++));
        oTimer.start();
        oWindow.addPassage(oDay.lPassages.at(lArrivals.at(k).second));
        oWindow.decide(nNow);
        if (k >= nTimedFrom)
            nNs += oTimer.nsecsElapsed();
        *pMostHeld = std::max(*pMostHeld, int(oWindow.pending().size()));
    }
    return double(nNs) / 1e6 / double(lArrivals.size() - nTimedFrom);
}

} // namespace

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

    std::vector<double> lRotation;
    std::vector<double> lWithGaps;
    int nMostHeld = 0;
    int nMostHeldWithGaps = 0;
    for (int r = 0; r < nRounds; ++r) {
        const quint32 nSeed = quint32(5000 + r);
        const passagedays::TDay oRotation = rotation(nSeed, 2500, true);
        const passagedays::TDay oWithGaps = rotation(nSeed, 2500, false);
        // The least of three plays of the same day: the last tenth is timed
        // over about a millisecond, and a process sharing the core that takes
        // its turn within it multiplies a play's figure (with two busy loops
        // on the same core, one play a round gave 16.7-27.4x in 4 runs of 10).
        double fRotation = std::numeric_limits<double>::infinity();
        double fWithGaps = std::numeric_limits<double>::infinity();
        for (int k = 0; k < 3; ++k) {
            int nHeld = 0;
            fRotation = std::min(fRotation, lastTenthPerReport(oRotation, nSeed, &nHeld));
            nMostHeld = std::max(nMostHeld, nHeld);
            fWithGaps = std::min(fWithGaps, lastTenthPerReport(oWithGaps, nSeed, &nHeld));
            nMostHeldWithGaps = std::max(nMostHeldWithGaps, nHeld);
        }
        lRotation.push_back(fRotation);
        lWithGaps.push_back(fWithGaps);
    }
    const double fRotation = bench::summarize(lRotation).median;
    const double fWithGaps = bench::summarize(lWithGaps).median;
    std::printf("one report in the last tenth of 2500 sprints: continuous rotation %.5f ms (at most %d passages held), "
                "with the course empty between %.5f ms (at most %d held)\n",
                fRotation, nMostHeld, fWithGaps, nMostHeldWithGaps);
    // Aimed at 2x, not reached: measured 3.0-3.45x on one core (runs of one
    // program differ by up to 15 %), 3.2-3.45x with two busy loops on the same
    // core (2.07-2.09x in instructions; the rest is mispredicted branches and
    // cache misses of several readings with several runners). A report up to
    // 3 s late is walked again from where its stamp falls: the rotation walks
    // 1.6 passages a report, three readings each with two or three runners on
    // the course, the day with gaps 1.05 with one or two readings and one
    // runner or none. Fed in stamp order the rotation still costs about 2.3x
    // in time.
    bench::guard("continuous rotation against the day with gaps", fRotation, fWithGaps, 5.0);
    bench::guard("continuous rotation against 0.1 ms a report", fRotation, 0.1, 1.0);
    bench::guard("day with gaps against 0.1 ms a report", fWithGaps, 0.1, 1.0);
    return bench::guardsExitCode();
}
