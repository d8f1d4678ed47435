// Who gets which passage at the edges of its bounds: a start crossing just
// within and just beyond the few seconds a false start is called back in, a
// runner chosen again, readings just within and beyond the margins and costs
// that tell them apart; and reports later than a report can come, fed report
// by report over generated days (a run keeps its own time or none, never
// another sprint's).
//
// More days: PASSAGELATE_SEEDS=<count> days of each kind, PASSAGELATE_MAX=<ms>
// the latest a late report comes (6000 by default), PASSAGELATE_SHARE=<percent>
// of the reports that come late (10), PASSAGELATE_INORDER=1 each gate's reports
// in the order of its passages (a late one holds back those after it),
// PASSAGELATE_SHOW=1 lists the runs with another's time or split.

#include "passagedaykinds.h"
#include "passagedays.h"

#include <QtTest>

#include <numeric>

using namespace PassageAssignment;

namespace {

using namespace passagedays;

// The runs of a day written as "gate@ms" passages and "c<person>@ms" choices,
// decided at once: "person:start-finish" in ms, "person:-" without a time,
// "person:late" for a run whose start came too late, "(cut)" when readings
// were left out for want of room. A "!" before a passage marks it reported
// too late.
QString decided(const QString& sDay, const QString& sMetres, bool bStatic = false)
{
    const TWrittenDay oDay = writtenDay(sDay, sMetres, bStatic);
    const TCourse& oCourse = oDay.oCourse;
    const QVector<TPassage>& lPassages = oDay.lPassages;
    const TDecision oDecision = decide(oCourse, lPassages, oDay.lChoices, 0, 1000000);
    QStringList lGot;
    for (const TRun& oRun : oDecision.lRuns) {
        if (oRun.eOutcome == TRun::LateStart)
            lGot << QStringLiteral("%1:late").arg(oRun.nPerson);
        else if (oRun.eOutcome == TRun::Timed)
            lGot << QStringLiteral("%1:%2-%3").arg(oRun.nPerson).arg(lPassages.at(oRun.start()).nAt).arg(lPassages.at(oRun.lPassage[size_t(oCourse.finishGate())]).nAt);
        else
            lGot << QStringLiteral("%1:-").arg(oRun.nPerson);
    }
    if (oDecision.nReadingsCut > 0)
        lGot << QStringLiteral("(cut)");
    return lGot.join(' ');
}

// The runs of a written day fed report by report through the window, each
// passage reported as it is over, one marked "!" 15 s later (once the runs
// around it have closed), the clock read every 100 ms: the runs closed with a time
// and kept, "person:start-finish", then those taken back, "-person:start".
// With bSplits a kept run is "person:start-split-finish" on three gates, the
// split "none" where none is shown.
QString fedLate(const QString& sDay, const QString& sMetres, bool bSplits = false)
{
    const TWrittenDay oDay = writtenDay(sDay, sMetres);
    QVector<QPair<TTime, int>> lArrivals;
    for (int i = 0; i < oDay.lPassages.size(); ++i)
        lArrivals << qMakePair(oDay.lPassages.at(i).nOver + (oDay.lPassages.at(i).bLate ? 15000 : 0), i);
    std::stable_sort(lArrivals.begin(), lArrivals.end(),
                     [](const QPair<TTime, int>& a, const QPair<TTime, int>& b) { return a.first < b.first; });
    Window oWindow;
    oWindow.setCourse(oDay.oCourse);
    QStringList lKept;
    QStringList lTakenBack;
    QMap<quint32, TTime> mStartAt;
    for (const TPassage& sPassage : oDay.lPassages)
        mStartAt.insert(sPassage.nId, sPassage.nAt);
    int nNextArrival = 0;
    int nNextChoice = 0;
    const TTime nEnd = lArrivals.isEmpty() ? 0 : lArrivals.last().first + 20000;
    for (TTime nNow = 0; nNow < nEnd; nNow += 100) {
        while (nNextChoice < oDay.lChoices.size() && oDay.lChoices.at(nNextChoice).nAt <= nNow)
            oWindow.addChoice(oDay.lChoices.at(nNextChoice++));
        while (nNextArrival < lArrivals.size() && lArrivals.at(nNextArrival).first <= nNow) {
            TPassage s = oDay.lPassages.at(lArrivals.at(nNextArrival++).second);
            s.bLate = false;
            oWindow.addPassage(s);
        }
        const TDecision oDecision = oWindow.decide(nNow);
        for (const TRun& oRun : oDecision.lRuns) {
            if (!oRun.bClosed || oRun.eOutcome != TRun::Timed)
                continue;
            const QString sSplit = !bSplits ? QString()
                : oRun.lPassage[1] < 0      ? QStringLiteral("none-")
                                            : QStringLiteral("%1-").arg(oWindow.passages().at(oRun.lPassage[1]).nAt);
            lKept << QStringLiteral("%1:%2-%3%4")
                         .arg(oRun.nPerson)
                         .arg(oWindow.passages().at(oRun.start()).nAt)
                         .arg(sSplit)
                         .arg(oWindow.passages().at(oRun.lPassage[size_t(oDay.oCourse.finishGate())]).nAt);
        }
        for (const TWithdrawn& w : oDecision.lSplitsLeftOut) {
            const QString sRun = QStringLiteral("%1:%2-").arg(w.nPerson).arg(mStartAt.value(w.nStartId));
            for (QString& r : lKept) {
                if (bSplits && w.nGate == 1 && r.startsWith(sRun))
                    r = sRun + QStringLiteral("none-") + r.section(QLatin1Char('-'), 2);
            }
        }
        for (const TWithdrawn& w : oDecision.lWithdrawn) {
            const QString sRun = QStringLiteral("%1:%2").arg(w.nPerson).arg(mStartAt.value(w.nStartId));
            lTakenBack << QLatin1Char('-') + sRun;
            lKept.erase(std::remove_if(lKept.begin(), lKept.end(),
                                       [&sRun](const QString& r) { return r.startsWith(sRun + QLatin1Char('-')); }),
                        lKept.end());
        }
    }
    return (lKept + lTakenBack).join(' ');
}

// A station's radio sends its passages in the order it saw them: a report
// held back holds back the later ones of its gate.
void holdBackInOrder(const TDay& oDay, QVector<QPair<TTime, int>>& lArrivals)
{
    QVector<int> lSeen(oDay.lPassages.size());
    std::iota(lSeen.begin(), lSeen.end(), 0);
    std::sort(lSeen.begin(), lSeen.end(),
              [&oDay](int a, int b) { return oDay.lPassages.at(a).nOver < oDay.lPassages.at(b).nOver; });
    QVector<TTime> lArrives(oDay.lPassages.size());
    for (const QPair<TTime, int>& a : qAsConst(lArrivals))
        lArrives[a.second] = a.first;
    QHash<int, TTime> mLastOfGate;
    for (int i : qAsConst(lSeen)) {
        const int nGate = oDay.lPassages.at(i).nGate;
        lArrives[i] = std::max(lArrives[i], mLastOfGate.value(nGate, 0));
        mLastOfGate[nGate] = lArrives[i];
    }
    for (QPair<TTime, int>& a : lArrivals)
        a.first = lArrives[a.second];
}

// What reports later than the bound cost over generated days of one kind:
// the runs with another sprint's time, and with another's split, that the
// same day decided at once does not give.
struct TLateFigures
{
    QStringList lWrongTimes;
    QStringList lWrongSplits;
};

TLateFigures playLate(bool bMisses, bool bStatic, TTime nMaxLate, bool bInOrder)
{
    const int nSeeds = envCount("PASSAGELATE_SEEDS", 300);
    const int nShare = envCount("PASSAGELATE_SHARE", 10);
    const quint32 nFirst = quint32(envCount("PASSAGELATE_FIRST", 1));
    int nSprints = 0;
    int nTimed = 0;
    TLateFigures oLate;
    for (int n = 0; n < nSeeds; ++n) {
        const quint32 nSeed = nFirst + quint32(n) + (bMisses ? 100000u : 0u) + (bStatic ? 200000u : 0u);
        Generator oGenerator(nSeed);
        const TDay oDay = oGenerator.day(60, bMisses, bStatic);
        QVector<QPair<TTime, int>> lArrivals;
        for (int i = 0; i < oDay.lPassages.size(); ++i) {
            const TTime nLate = oGenerator.chance(nShare / 100.0) ? oGenerator.uniform(LateReportMs, nMaxLate)
                                                                  : oGenerator.uniform(0, LateReportMs - 1);
            lArrivals << qMakePair(oDay.lPassages.at(i).nOver + nLate, i);
        }
        if (bInOrder)
            holdBackInOrder(oDay, lArrivals);
        std::stable_sort(lArrivals.begin(), lArrivals.end(),
                         [](const QPair<TTime, int>& a, const QPair<TTime, int>& b) { return a.first < b.first; });
        const QVector<TRun> lRuns = keptRuns(oDay, lArrivals, [](const TPassage& p, TTime nArrives) {
            if (qEnvironmentVariableIsSet("PASSAGELATE_TRACE"))
                qInfo("refused %u gate %d at %lld arriving %lld", p.nId, p.nGate, p.nAt, nArrives);
        });
        if (qEnvironmentVariableIsSet("PASSAGELATE_CUTS"))
            qInfo("seed %u: %d readings cut", nSeed, decide(oDay.oCourse, oDay.lPassages, oDay.lChoices, 0, 1LL << 40).nReadingsCut);
        if (qEnvironmentVariableIsSet("PASSAGELATE_TRACE")) {
            for (const TSprint& t : oDay.lSprints)
                qInfo("sprint a%u %lld %lld %lld split %d finish %d", t.nAthlete, t.nStart, t.nSplit, t.nFinish,
                      t.bSplitSeen, t.bFinishSeen);
            for (const TChoice& c : oDay.lChoices)
                qInfo("choice a%u %lld", c.nPerson, c.nAt);
            for (const auto& a : lArrivals)
                qInfo("passage %u gate %d %lld arrives %lld", oDay.lPassages.at(a.second).nId, oDay.lPassages.at(a.second).nGate,
                      oDay.lPassages.at(a.second).nAt, a.first);
            for (const TRun& r : lRuns)
                qInfo("run %s", qUtf8Printable(describe(oDay, r)));
        }
        // What the late reports cost, not what the day gives anyway: a wrong
        // time of the day decided at once is the generated days' to count.
        const TFaults oOnTime = faults(oDay, decide(oDay.oCourse, oDay.lPassages, oDay.lChoices, 0, 1LL << 40).lRuns);
        const TFaults oFed = faults(oDay, lRuns);
        for (const QString& s : oFed.lWrongTimes) {
            if (!oOnTime.lWrongTimes.contains(s))
                oLate.lWrongTimes << QStringLiteral("seed %1: %2").arg(nSeed).arg(s);
        }
        for (const QString& s : oFed.lWrongSplits) {
            if (!oOnTime.lWrongSplits.contains(s))
                oLate.lWrongSplits << QStringLiteral("seed %1: %2").arg(nSeed).arg(s);
        }
        nSprints += oDay.lSprints.size();
        nTimed += int(std::count_if(lRuns.cbegin(), lRuns.cend(), [](const TRun& r) { return r.eOutcome == TRun::Timed; }));
    }
    qInfo("%d days, %d sprints, %d%% of the reports up to %lld ms late%s: %d runs with a time, %d wrong", nSeeds, nSprints,
          nShare, nMaxLate, bInOrder ? " (each gate's in order)" : "", nTimed,
          int(oLate.lWrongTimes.size() + oLate.lWrongSplits.size()));
    if (qEnvironmentVariableIsSet("PASSAGELATE_SHOW")) {
        for (const QString& s : oLate.lWrongTimes + oLate.lWrongSplits)
            qInfo("%s", qUtf8Printable(s));
    }
    return oLate;
}

} // namespace

class TestPassageBounds : public QObject
{
    Q_OBJECT

private slots:
    void edges_data();
    void edges();
    void lateReports_data();
    void lateReports();
    void muchLaterReports_data();
    void muchLaterReports();
    void takenBackOnlyWhereItWouldHaveChanged_data();
    void takenBackOnlyWhereItWouldHaveChanged();
    void splitLeftOutWhereInDoubt_data();
    void splitLeftOutWhereInDoubt();
};

// Each bound with a row just within it and one just beyond: three gates at 0,
// 10 and 30 m, flying start, unless the row says otherwise.
void TestPassageBounds::edges_data()
{
    addWrittenDayColumns();
    const QString s3 = QStringLiteral("0,10,30");
    // A false start is called back within a few seconds. Chosen again and
    // off 4.9 s after her first start: a false start, one run. 5.1 s after:
    // the first attempt went on (she pulled up before the first gate), it is
    // kept as a run without a time and the new one is hers.
    QTest::newRow("chosen again, 4.9 s after her start") << "c1@0 0@1000 c1@4000 0@5900 1@7100 2@9400" << "1:5900-9400" << s3;
    QTest::newRow("chosen again, 5.1 s after her start") << "c1@0 0@1000 c1@4000 0@6100 1@7300 2@9600" << "1:- 1:6100-9600" << s3;
    // Not chosen again, long after: the first crossing was somebody else's.
    QTest::newRow("not chosen again, 8 s after") << "c1@0 0@1000 0@9000 1@10200 2@12500" << "1:9000-12500" << s3;
    // Chosen again after she pulled up before the first gate, while Bob runs
    // whose finish would fit her old start: Bob keeps his time.
    QTest::newRow("chosen again, the runner ahead keeps his finish")
        << "c1@0 0@1000 c2@2000 0@3000 1@4150 c1@5500 0@6100 2@6476 1@7300 2@9600" << "1:- 2:3000-6476 1:6100-9600" << s3;
    QTest::newRow("chosen again after the runner ahead finished")
        << "c1@0 0@1000 c2@2000 0@3000 1@4150 2@6476 c1@7000 0@8000 1@9200 2@11500" << "1:- 2:3000-6476 1:8000-11500" << s3;
    // A second start crossing, her split unseen: her false start or somebody
    // behind her, the false start only a little likelier, and with no gate
    // between nothing after it tells: no time, before she could have passed
    // the first gate (10 m at 13 m/s: 770 ms) as after it.
    QTest::newRow("second crossing 769 ms after her start") << "c1@0 0@1000 0@1769 2@5269" << "1:-" << s3;
    QTest::newRow("second crossing 770 ms after her start") << "c1@0 0@1000 0@1770 2@5270" << "1:-" << s3;
    QTest::newRow("second crossing 770 ms after, her split seen") << "c1@0 0@1000 0@1770 1@2970 2@5270" << "1:1770-5270" << s3;
    // Runners sent 0.3 s apart, every split unseen, finishing 0.3 s apart:
    // each finish fits each runner. Four leave every reading kept; with five
    // (a slower last leg costs a runner less than it did, so more readings
    // stay close) some are left out for want of room, which is said, and
    // nobody gets a time from the readings that were kept.
    QTest::newRow("four runners, every finish fits each") << "c1@900 0@1000 c2@1200 0@1300 c3@1500 0@1600 c4@1800 0@1900 2@4600 2@4900 2@5200 2@5500" << "1:- 2:- 3:- 4:-" << s3;
    QTest::newRow("five runners, every finish fits each") << "c1@900 0@1000 c2@1200 0@1300 c3@1500 0@1600 c4@1800 0@1900 c5@2100 0@2200 2@4600 2@4900 2@5200 2@5500 2@5800" << "1:- 2:- 3:- 4:- 5:- (cut)" << s3;
    QTest::newRow("six runners, every finish fits each") << "c1@900 0@1000 c2@1200 0@1300 c3@1500 0@1600 c4@1800 0@1900 c5@2100 0@2200 c6@2400 0@2500 2@4600 2@4900 2@5200 2@5500 2@5800 2@6100" << "1:- 2:- 3:- 4:- 5:- 6:- (cut)" << s3;
    // A start reported too late: nobody's start is taken for hers, her run
    // keeps no time, and her passages go to nobody else.
    QTest::newRow("start reported too late") << "c1@0 !0@1000 1@2200 0@3000 2@4500" << "1:late" << s3;
    QTest::newRow("start reported too late, control") << "c1@0 0@1000 1@2200 0@3000 2@4500" << "1:1000-4500" << s3;
    // Nobody is back at the start sooner than a sprinter runs there from the
    // finish (30 m at 13 m/s: 2308 ms): a crossing before that is not the
    // repeat of the athlete who has just finished, whatever follows it.
    QTest::newRow("a crossing 2307 ms after her finish") << "c1@0 0@1000 1@2200 2@4500 0@6807 1@8000 2@10300" << "1:1000-4500" << s3;
    QTest::newRow("a crossing 2308 ms after her finish") << "c1@0 0@1000 1@2200 2@4500 0@6808 1@8001 2@10301"
                                                         << "1:1000-4500 1:6808-10301" << s3;
    // The same on a course without a gate between (30 m) and on a shorter one
    // (20 m: 1539 ms).
    QTest::newRow("no gate between, a crossing 2307 ms after her finish") << "c1@0 0@1000 1@4500 0@6807 1@10300"
                                                                          << "1:1000-4500" << "0,30";
    QTest::newRow("no gate between, a crossing 2308 ms after her finish") << "c1@0 0@1000 1@4500 0@6808 1@10301"
                                                                          << "1:1000-4500 1:6808-10301" << "0,30";
    QTest::newRow("20 m, a crossing 1538 ms after her finish") << "c1@0 0@1000 1@2200 2@3400 0@4938 1@6138 2@7338"
                                                               << "1:1000-3400" << "0,10,20";
    QTest::newRow("20 m, a crossing 1539 ms after her finish") << "c1@0 0@1000 1@2200 2@3400 0@4939 1@6139 2@7339"
                                                               << "1:1000-3400 1:4939-7339" << "0,10,20";
}

void TestPassageBounds::edges()
{
    QFETCH(QString, sDay);
    QFETCH(QString, sRuns);
    QFETCH(QString, sMetres);
    QCOMPARE(decided(sDay, sMetres), sRuns);
}

void TestPassageBounds::lateReports_data()
{
    addDayKinds();
}

// A share of the reports later than the bound: a report that comes too late is
// nobody's passage, and its run keeps its own time or none; no run takes
// another sprint's time or split for it that the day decided at once would not give.
// A run already closed when such a report comes, with a start or finish it
// would have changed, is taken back (days 41, 61, 157 and 290 of 300 had one).
void TestPassageBounds::lateReports()
{
    QFETCH(bool, bMisses);
    QFETCH(bool, bStatic);
    const TLateFigures oLate = playLate(bMisses, bStatic, envCount("PASSAGELATE_MAX", 6000),
                                        qEnvironmentVariableIsSet("PASSAGELATE_INORDER"));
    const QStringList lWrong = oLate.lWrongTimes + oLate.lWrongSplits;
    QVERIFY2(lWrong.isEmpty(), qPrintable(lWrong.mid(0, 20).join('\n')));
}

void TestPassageBounds::muchLaterReports_data()
{
    addDayKinds();
}

// Reports up to 15 s late, each station's in the order of its passages: a run
// closed with a time that they would have changed is taken back, a split
// they leave in doubt is left out, and no run keeps another sprint's time or split.
void TestPassageBounds::muchLaterReports()
{
    QFETCH(bool, bMisses);
    QFETCH(bool, bStatic);
    const TLateFigures oLate = playLate(bMisses, bStatic, 15000, true);
    const QStringList lWrong = oLate.lWrongTimes + oLate.lWrongSplits;
    QVERIFY2(lWrong.isEmpty(), qPrintable(lWrong.mid(0, 20).join('\n')));
}

// A report later than a report can come takes back a run already closed
// with a time only where it would have changed that run: her start or her
// finish, never a gate between, never another runner's run. Gates at 0, 10
// and 30 m, flying start; "!" marks the report 15 s late.
void TestPassageBounds::takenBackOnlyWhereItWouldHaveChanged_data()
{
    addWrittenDayColumns();
    const QString s3 = QStringLiteral("0,10,30");
    const QString sAnn = QStringLiteral("c1@500 0@1000 1@2200 ");
    // Her finish at 4600 behind somebody crossing at 4000: hers, late.
    QTest::newRow("her finish after the one taken") << sAnn + "2@4000 !2@4600" << "-1:1000" << s3;
    QTest::newRow("her finish after the one taken control: in time") << sAnn + "2@4000 2@4600" << "1:1000-4600" << s3;
    // A crossing 1.7 s after her finish leaves her in doubt, as the day
    // decided at once says: the time she was given goes.
    QTest::newRow("a finish crossing long after hers") << sAnn + "2@4300 !2@6000" << "-1:1000" << s3;
    QTest::newRow("a finish crossing long after hers control: in time") << sAnn + "2@4300 2@6000" << "" << s3;
    QTest::newRow("a crossing of the split") << sAnn + "2@4300 !1@2300" << "1:1000-4300" << s3;
    // Her own split late, somebody's crossing at 2700 shown as hers meanwhile:
    // with her split her passages give her another one. Where she had none
    // shown, her split is only one she lacks: her time stands.
    const QString sNoSplit = QStringLiteral("c1@500 0@1000 2@4300 ");
    QTest::newRow("her split before the one taken") << sNoSplit + "1@2700 !1@2200" << "-1:1000" << s3;
    QTest::newRow("her split before the one taken control: in time") << sNoSplit + "1@2700 1@2200" << "1:1000-4300" << s3;
    QTest::newRow("her split, none taken") << sNoSplit + "!1@2200" << "1:1000-4300" << s3;
    // Her split late after somebody's crossing 0.42 s before it, shown as
    // hers meanwhile (10 m at 12.8 m/s, then 20 m at 6.8 m/s): with it her
    // passages leave her split in doubt, no more; she passes a gate at the
    // first crossing that fits, and her time stands.
    const QString sEven = QStringLiteral("c1@500 0@1000 2@4700 1@1780 ");
    QTest::newRow("her split after the one taken") << sEven + "!1@2200" << "1:1000-4700" << s3;
    QTest::newRow("a start crossing after her split") << sAnn + "2@4300 !0@2500" << "1:1000-4300" << s3;
    // Within 1 s of her start it is taken back, although the day decided at
    // once keeps her time here: what may have changed her run goes.
    QTest::newRow("a start crossing 0.5 s before hers") << sAnn + "2@4300 !0@500" << "-1:1000" << s3;
    // Bob chosen once Ann passed the split and off at 2600: a start crossing
    // at 2000, while Ann was still the one chosen, is never Bob's start, but
    // read as Ann's it would have given her other passages, his among them:
    // both runs go. (Sparing the runs of athletes not chosen then gave more
    // wrong times over days with reports up to 15 s late.)
    const QString sTwo = QStringLiteral("c1@500 0@1000 1@2200 c2@2300 0@2600 2@4300 1@3800 2@5900 ");
    QTest::newRow("a start crossing before the next runner was chosen") << sTwo + "!0@2000" << "-2:2600 -1:1000" << s3;
    QTest::newRow("a start crossing before the next runner was chosen control: in time")
        << sTwo + "0@2000" << "1:1000-4300 2:2600-5900" << s3;
    // Ann away at 2002 (somebody crossed at 1172) passes the split and stops;
    // Bob, chosen at 4557, away at 4893, his start reported 15 s late: his
    // split and finish went to Ann from the crossing at 1172 (7.681 s). Judged
    // by the passages around, his start takes her finish: her run goes.
    const QString sBob = QStringLiteral("c1@500 0@1172 0@2002 1@3316 c2@4557 1@6093 2@8853 ");
    QTest::newRow("the next runner's start, his finish given to her") << sBob + "!0@4893" << "-1:1172" << s3;
    QTest::newRow("the next runner's start, his finish given to her control: in time") << sBob + "0@4893" << "2:4893-8853" << s3;
}

void TestPassageBounds::takenBackOnlyWhereItWouldHaveChanged()
{
    QFETCH(QString, sDay);
    QFETCH(QString, sRuns);
    QFETCH(QString, sMetres);
    QCOMPARE(fedLate(sDay, sMetres), sRuns);
}

// A late crossing of the split after hers, once her run has closed with a
// time: with it her passages leave her split in doubt. The time stands, the
// split shown goes (it may be somebody's crossing just before her). Gates
// at 0, 10 and 30 m, flying start; "!" marks the report 15 s late.
void TestPassageBounds::splitLeftOutWhereInDoubt_data()
{
    addWrittenDayColumns();
    const QString s3 = QStringLiteral("0,10,30");
    // Somebody's crossing at 1780 shown as her split, hers at 2200 late.
    const QString sEven = QStringLiteral("c1@500 0@1000 2@4700 1@1780 ");
    QTest::newRow("her split after the one shown") << sEven + "!1@2200" << "1:1000-none-4700" << s3;
    QTest::newRow("her split after the one shown control: in time") << sEven + "1@2200" << "1:1000-none-4700" << s3;
    QTest::newRow("her split after the one shown control: nothing after") << sEven << "1:1000-1780-4700" << s3;
    // Her split at 2200, somebody crossing 0.1 s after her, late.
    const QString sAnn = QStringLiteral("c1@500 0@1000 1@2200 2@4300 ");
    QTest::newRow("a crossing just after her split") << sAnn + "!1@2300" << "1:1000-none-4300" << s3;
    QTest::newRow("a crossing just after her split control: in time") << sAnn + "1@2300" << "1:1000-none-4300" << s3;
    // Long after her split (her pace tells): the split stands.
    QTest::newRow("a crossing of the split 1 s after hers") << sAnn + "!1@3200" << "1:1000-2200-4300" << s3;
}

void TestPassageBounds::splitLeftOutWhereInDoubt()
{
    QFETCH(QString, sDay);
    QFETCH(QString, sRuns);
    QFETCH(QString, sMetres);
    QCOMPARE(fedLate(sDay, sMetres, true), sRuns);
}

QTEST_APPLESS_MAIN(TestPassageBounds)
#include "tst_passagebounds.moc"
