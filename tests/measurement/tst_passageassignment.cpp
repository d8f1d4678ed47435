// Who gets which passage, as a function of the stamped passages and choices
// alone, checked over generated club days (passagedays.h says what they play
// and leave out): the same day gives the same runs in whatever order its
// reports arrive, feeding it report by report gives what deciding the whole
// day at once gives, a run with a time holds its own athlete's start, split
// and finish, every sprint that finished has its time, and no time is faster
// than a sprinter.
//
// More days: PASSAGEDAYS_SEEDS=<count> decides that many days of each kind at
// once; PASSAGEDAYS_ORDERED=<count> feeds that many report by report in
// PASSAGEDAYS_ORDERS=<count> arrival orders each (README, "Tests").

#include "passagedaykinds.h"
#include "passagedays.h"

#include <QtTest>

#include <iterator>

using namespace PassageAssignment;

namespace {

using namespace passagedays;

// What left a finished sprint without a time, for PASSAGEDAYS_CAUSES: the
// outcome of the run holding her start, and what was around her (somebody
// crossing within 0.2, 0.5 or 1 s of her passage at a gate, the runners
// before and after her on the course, easing off).
QString noTimeCause(const TDay& oDay, const QVector<TRun>& lRuns, const TSprint& s)
{
    QString sOutcome = QStringLiteral("start nobody's");
    for (const TRun& r : lRuns) {
        if (r.start() >= 0 && oDay.lPassages.at(r.start()).nId == s.nStartId) {
            static const char* const kOutcome[] = {"timed", "no finish", "undecided", "too fast", "late start"};
            sOutcome = r.nPerson != s.nAthlete ? QStringLiteral("start another's") : QString::fromLatin1(kOutcome[r.eOutcome]);
            if (r.eOutcome == TRun::NoFinish && r.lPassage[2] < 0) {
                const bool bFinishTaken = std::any_of(lRuns.cbegin(), lRuns.cend(), [&](const TRun& o) {
                    return o.lPassage[2] >= 0 && oDay.lPassages.at(o.lPassage[2]).nId == s.nFinishId;
                });
                sOutcome += bFinishTaken ? QStringLiteral(", finish taken") : QStringLiteral(", finish nobody's");
            }
        }
    }
    QStringList lAround;
    const TTime lAt[] = {s.nStart, s.nSplit, s.nFinish};
    static const char* const kGate[] = {"start", "split", "finish"};
    for (const TStray& t : oDay.lStrays) {
        const TTime nOff = t.nAt - lAt[t.nGate];
        if (std::abs(nOff) <= 1000)
            lAround << QStringLiteral("crossing %1 s %2 her %3")
                           .arg(std::abs(nOff) <= 200 ? "0.2" : std::abs(nOff) <= 500 ? "0.5" : "1")
                           .arg(nOff < 0 ? "before" : "after", kGate[t.nGate]);
    }
    const auto it = std::find_if(oDay.lSprints.cbegin(), oDay.lSprints.cend(), [&s](const TSprint& o) { return &o == &s; });
    if (it != oDay.lSprints.cbegin()) {
        const TSprint& p = *(it - 1);
        if (p.eEnd != TSprint::Finishes)
            lAround << (p.eEnd == TSprint::Stops ? QStringLiteral("the one before stopped") : QStringLiteral("the one before pulled up"));
        else if (p.nFinish > s.nStart)
            lAround << QStringLiteral("a runner ahead");
    }
    if (it + 1 != oDay.lSprints.cend() && (it + 1)->nStart < s.nFinish)
        lAround << QStringLiteral("a runner behind");
    if (s.bEasesOff)
        lAround << QStringLiteral("eases off");
    lAround.sort();
    return sOutcome + QStringLiteral(": ") + (lAround.isEmpty() ? QStringLiteral("alone") : lAround.join(", "));
}

// Whether somebody (a stray or another runner) crossed one of her gates
// within 1 s of her: the runs without a time there may be real doubt; the
// others must stay rare.
bool crossingBeside(const TDay& oDay, const TSprint& s)
{
    const TTime lAt[] = {s.nStart, s.nSplit, s.nFinish};
    const quint32 lOwn[] = {s.nStartId, s.nSplitId, s.nFinishId};
    return std::any_of(oDay.lPassages.cbegin(), oDay.lPassages.cend(), [&](const TPassage& p) {
        const size_t g = size_t(p.nGate);
        return g < std::size(lAt) && lOwn[g] != 0 && p.nId != lOwn[g] && std::abs(p.nAt - lAt[g]) <= 1000;
    });
}

// What gave a run a time or split not hers, for PASSAGEDAYS_WRONG: which
// passage of the run is not the athlete's, how far from her own it came, and
// her second leg against her split's pace (log ratio of the speeds).
QStringList wrongCauses(const TDay& oDay, const QVector<TRun>& lRuns)
{
    QHash<quint32, const TSprint*> mByPassage;
    for (const TSprint& s : oDay.lSprints) {
        for (quint32 nId : {s.nStartId, s.nSplitId, s.nFinishId}) {
            if (nId)
                mByPassage.insert(nId, &s);
        }
    }
    auto near = [](TTime nOff) {
        const TTime n = std::abs(nOff);
        return QStringLiteral("%1 s %2").arg(n <= 200 ? "0.1-0.2" : n <= 500 ? "0.2-0.5" : n <= 1000 ? "0.5-1" : "over 1")
            .arg(nOff < 0 ? "before" : "after");
    };
    auto pace = [](const TSprint& s) {
        const double fLog = std::log(2.0 * double(s.split()) / double(s.nFinish - s.nSplit));
        return QStringLiteral("second leg %1").arg(fLog < -0.3 ? "far slower" : fLog < -0.12 ? "slower" : fLog < 0.03 ? "even" : "faster");
    };
    const int nFinishGate = oDay.oCourse.finishGate();
    QStringList lCauses;
    for (const TRun& r : lRuns) {
        if (r.eOutcome != TRun::Timed)
            continue;
        const TPassage& sStart = oDay.lPassages.at(r.start());
        const TPassage& sFinish = oDay.lPassages.at(r.lPassage[size_t(nFinishGate)]);
        const TSprint* pStart = mByPassage.value(sStart.nId);
        const TSprint* pFinish = mByPassage.value(sFinish.nId);
        const TSprint* pOwn = pStart && pStart->nAthlete == r.nPerson ? pStart : pFinish && pFinish->nAthlete == r.nPerson ? pFinish : nullptr;
        const QString sEase = pOwn && pOwn->bEasesOff ? QStringLiteral(", eases off") : QString();
        if (pStart && pStart == pFinish && pStart->nAthlete == r.nPerson) {
            if (r.lPassage[1] >= 0 && oDay.lPassages.at(r.lPassage[1]).nId != pStart->nSplitId) {
                const TPassage& sSplit = oDay.lPassages.at(r.lPassage[1]);
                lCauses << QStringLiteral("wrong split: %1 split").arg(pStart->bSplitSeen ? near(sSplit.nAt - pStart->nSplit) + " her" : QStringLiteral("hers unseen,"))
                               + (mByPassage.contains(sSplit.nId) ? QStringLiteral(", another runner's") : QString()) + ", " + pace(*pStart) + sEase;
            }
            continue;
        }
        QString sWhat;
        if (!pOwn)
            sWhat = pStart ? QStringLiteral("another's start") : QStringLiteral("a start crossing where nobody ran");
        else if (pStart == pOwn && !pFinish)
            sWhat = pOwn->bFinishSeen ? QStringLiteral("her start, a finish crossing %1 her finish").arg(near(sFinish.nAt - pOwn->nFinish))
                                      : QStringLiteral("her start, her finish unseen, a finish crossing");
        else if (pStart == pOwn)
            sWhat = QStringLiteral("her start, another runner's finish");
        else if (!pStart)
            sWhat = QStringLiteral("her finish, a start crossing %1 her start").arg(near(sStart.nAt - pOwn->nStart));
        else
            sWhat = QStringLiteral("her finish, another runner's start");
        lCauses << QStringLiteral("wrong time: ") + sWhat + (pOwn ? ", " + pace(*pOwn) : QString()) + sEase;
    }
    return lCauses;
}

} // namespace

class TestPassageAssignment : public QObject
{
    Q_OBJECT

private slots:
    void readings_data();
    void readings();
    void generatedDays_data();
    void generatedDays();
    void arrivalOrders_data();
    void arrivalOrders();
    void windowReadsOn();
};

// The cases a coach meets, each beside its control: three gates at 0, 10 and
// 30 m. Passages "gate@ms", choices "c<person>@ms" ("c<person>@ms~span": made
// up to span ms before, a tag read whose report came late); the runs expected
// as "person:start-finish" in ms, "person:-" for a run without a time.
void TestPassageAssignment::readings_data()
{
    QTest::addColumn<bool>("bStatic");
    addWrittenDayColumns();
    // A runner ahead whose finish report is late keeps it.
    QTest::newRow("late finish of the runner ahead") << false << "c1@0 0@1000 1@2200 2@4700 c2@2500 0@3000 1@4200 2@6900"
                                                     << "1:1000-4700 2:3000-6900" << "0,10,30";
    // Runner 1 stops after the split; runner 2 goes right behind.
    QTest::newRow("runner who stops") << false << "c1@0 0@10000 1@11100 c2@10500 0@11500 1@12600 2@14800"
                                      << "1:- 2:11500-14800" << "0,10,30";
    QTest::newRow("runner who stops, control") << false << "c1@0 0@10000 1@11100 2@13300 c2@10500 0@11500 1@12600 2@14800"
                                               << "1:10000-13300 2:11500-14800" << "0,10,30";
    QTest::newRow("stray at the split after the runner") << false << "c1@0 0@10000 1@11100 1@11800 2@13300"
                                                         << "1:10000-13300" << "0,10,30";
    QTest::newRow("stray at the split 0.5 s after") << false << "c1@0 0@10000 1@11100 1@11600 2@13300"
                                                    << "1:10000-13300" << "0,10,30";
    QTest::newRow("someone in the static start beam") << true << "c1@0 0@25000 1@26100 0@28000 2@28300"
                                                      << "1:25000-28300" << "0,10,30";
    // A stray start after Ann was chosen, her real start later, then Bob.
    QTest::newRow("false start, then the next athlete") << false << "c1@0 0@7000 0@9000 1@10300 c2@10500 0@11000 1@12200 2@12800 2@14400"
                                                        << "1:9000-12800 2:11000-14400" << "0,10,30";
    // On a course without a gate between the finish is gate 1.
    QTest::newRow("no gate between") << false << "c1@0 0@1000 1@4000 c2@3500 0@4100 1@7100" << "1:1000-4000 2:4100-7100" << "0,30";
    // Called back after the first gate and started again.
    QTest::newRow("called back") << false << "c1@0 0@1000 1@2200 0@5000 1@6200 2@8700" << "1:- 1:5000-8700" << "0,10,30";
    // A second start crossing once the runner could have passed the first
    // gate unseen: her false start, or somebody behind her after her unseen
    // split; nothing after it tells, so no time. Before her split it is a
    // false start.
    QTest::newRow("start crossing after an unseen split") << false << "c1@0 0@1000 0@2500 2@5000" << "1:-" << "0,10,30";
    QTest::newRow("start crossing before the split") << false << "c1@0 0@1000 0@2500 1@3700 2@6000" << "1:2500-6000"
                                                     << "0,10,30";
    // Nobody is back at the start 0.3 s after passing the 10 m gate: no restart.
    QTest::newRow("called back sooner than anyone runs") << false << "c1@0 0@1000 1@2200 0@2500 1@3700 2@6000" << "1:-"
                                                         << "0,10,30";
    // From a static start she walks back from the finish: no faster than a
    // sprinter runs there (30 m: 2308 ms), a crossing before that is not her repeat.
    QTest::newRow("static start, a crossing 2307 ms after her finish")
        << true << "c1@0 0@1000 1@2500 2@4700 0@7007 1@8507 2@10707" << "1:1000-4700" << "0,10,30";
    QTest::newRow("static start, a crossing 2308 ms after her finish")
        << true << "c1@0 0@1000 1@2500 2@4700 0@7008 1@8508 2@10708" << "1:1000-4700 1:7008-10708" << "0,10,30";
    // A tag swiped 0.3 s after the runner's start chooses the next one.
    // Without distances no pace tells a slow runner from one who missed the
    // finish: the chosen person's start ends the run on the course.
    QTest::newRow("no distances, the next start") << false << "c4@0 0@1000 c1@2000 0@5000 1@7000" << "4:- 1:5000-7000"
                                                  << "0,0";
    // A template whose distances are longer than the gates stand: every leg
    // too fast; the finish after them is refused, the run ends without a time.
    QTest::newRow("distances too long") << false << "c1@0 0@1000 1@2100 2@4300" << "1:refused 4300" << "0,33,100";
    QTest::newRow("tag right after a start") << false << "c1@0 0@1000 c2@1300 1@2150 2@4300" << "1:1000-4300" << "0,10,30";
    // A tag swiped at 2000 whose report came at 2800: the swiper's start at
    // 2500, behind a runner past her split, is his; the same report in time
    // chooses him before it.
    QTest::newRow("tag reported late, the swiper goes")
        << false << "c1@0 0@1000 1@2200 c2@2800~1700 0@2500 1@3700 2@4700 2@6100" << "1:1000-4700 2:2500-6100"
        << "0,10,30";
    QTest::newRow("tag reported late, the swiper goes, control: in time")
        << false << "c1@0 0@1000 1@2200 c2@2100 0@2500 1@3700 2@4700 2@6100" << "1:1000-4700 2:2500-6100" << "0,10,30";
    // The chosen runner flies in as the tag is swiped: the start stays his,
    // whether the swiper goes later or not at all.
    QTest::newRow("tag reported late, the runner flying in")
        << false << "c1@0 0@1900 c2@2800~3000 1@3100 2@5600" << "1:1900-5600" << "0,10,30";
    QTest::newRow("tag reported late, the runner flying in, the swiper after him")
        << false << "c1@0 0@1900 c2@2800~3000 1@3100 2@5600 0@6500 1@7700 2@10200" << "1:1900-5600 2:6500-10200"
        << "0,10,30";
    // With nobody chosen before, a start over before a late tag read's report
    // is nobody's or the swiper's: his, whether he or nobody ran before.
    QTest::newRow("tag reported late, the first choice of the day")
        << false << "c1@1200~3000 0@1000 1@2200 2@4300" << "1:1000-4300" << "0,10,30";
    QTest::newRow("tag reported late, the first choice of the day, his split unseen")
        << false << "c1@1200~3000 0@1000 2@4300" << "1:1000-4300" << "0,10,30";
    QTest::newRow("tag reported late, nobody chosen, somebody ran before")
        << false << "0@1000 1@2200 2@4300 c1@6000~3000 0@5000 1@6200 2@8300" << "0:1000-4300 1:5000-8300" << "0,10,30";
    QTest::newRow("tag reported late, nobody chosen, control: the swiper starts after the report")
        << false << "0@1000 1@2200 2@4300 c1@3000~2500 0@3500 1@4700 2@6800" << "0:1000-4300 1:3500-6800" << "0,10,30";
    // Nobody on the course: the start is the finished runner's repeat or the
    // swiper's, and nothing after it tells: no time rather than the other's.
    QTest::newRow("tag reported late, nobody on the course")
        << false << "c1@0 0@1000 1@2200 2@4700 c2@9300~3000 0@8800 1@10000 2@12400" << "1:1000-4700 1:-" << "0,10,30";
}

void TestPassageAssignment::readings()
{
    QFETCH(bool, bStatic);
    QFETCH(QString, sDay);
    QFETCH(QString, sRuns);
    QFETCH(QString, sMetres);
    const TWrittenDay oDay = writtenDay(sDay, sMetres, bStatic);
    const TCourse& oCourse = oDay.oCourse;
    const QVector<TPassage>& lPassages = oDay.lPassages;
    // The same in every order of the reports.
    QVector<TPassage> lReversed(lPassages.crbegin(), lPassages.crend());
    for (const QVector<TPassage>& lGiven : {lPassages, lReversed}) {
        const TDecision oDecision = decide(oCourse, lGiven, oDay.lChoices, 0, 1000000);
        QStringList lGot;
        for (const TRun& oRun : oDecision.lRuns) {
            if (oRun.eOutcome == TRun::TooFast)
                lGot << QStringLiteral("%1:refused %2").arg(oRun.nPerson).arg(lGiven.at(oRun.nRefusedFinish).nAt);
            else if (oRun.eOutcome == TRun::Timed)
                lGot << QStringLiteral("%1:%2-%3").arg(oRun.nPerson).arg(lGiven.at(oRun.start()).nAt).arg(lGiven.at(oRun.lPassage[size_t(oCourse.finishGate())]).nAt);
            else
                lGot << QStringLiteral("%1:-").arg(oRun.nPerson);
        }
        QCOMPARE(lGot.join(' '), sRuns);
    }
}

// What the generated days are held to, per kind of day, in runs per 100,000
// sprints: the most the current function gives over 2,000 days of any of 33
// ranges of seeds (first seeds 1 to 1,234,567), rounded up, so that other
// days hold them too, not only the ones CI plays (fewer days vary more).
// The wrong times and splits must come down to 0 with the changes to the
// function, the finished sprints without a time on days without misses below
// 500; tighten each limit as the function improves. Those without a time with
// nobody crossing one of their gates within 1 s of them are held apart: with
// nobody that close, few of their passages can fit another runner as well.
struct TDayLimits
{
    const char* pKind;
    bool bMisses;
    bool bStatic;
    int nWrongTimes;  // another sprint's start or finish, or faster than a sprinter
    int nWrongSplits; // her own time with a split that is not hers
    int nNoTime;      // finished sprints left without a time
    int nNoTimeAlone; // of those, with nobody crossing one of her gates within 1 s of her
};
constexpr TDayLimits kDayLimits[] = {
    {"without misses, flying", false, false, 95, 5, 6150, 270},
    {"without misses, static", false, true, 65, 5, 11150, 520},
    {"with misses, flying", true, false, 110, 5, 7300, 1050},
    {"with misses, static", true, true, 90, 5, 11250, 1350},
};

void TestPassageAssignment::generatedDays_data()
{
    QTest::addColumn<int>("nKind");
    for (int i = 0; i < int(std::size(kDayLimits)); ++i)
        QTest::newRow(kDayLimits[i].pKind) << i;
}

// The whole day decided at once, against the generator's truth.
void TestPassageAssignment::generatedDays()
{
    QFETCH(int, nKind);
    const TDayLimits& sLimits = kDayLimits[nKind];
    const int nSeeds = envCount("PASSAGEDAYS_SEEDS", 300);
    const quint32 nFirst = quint32(envCount("PASSAGEDAYS_FIRST", 1));
    int nSprints = 0;
    int nTimed = 0;
    TFaults oAll;
    QStringList lNoTimeAlone;
    QMap<QString, int> mCauses;
    for (int n = 0; n < nSeeds; ++n) {
        const quint32 nSeed = nFirst + quint32(n) + (sLimits.bMisses ? 100000u : 0u) + (sLimits.bStatic ? 200000u : 0u);
        Generator oGenerator(nSeed);
        const TDay oDay = oGenerator.day(60, sLimits.bMisses, sLimits.bStatic);
        const TDecision oWhole = decide(oDay.oCourse, oDay.lPassages, oDay.lChoices, 0, 1LL << 40);
        const TFaults oDayFaults = faults(oDay, oWhole.lRuns);
        const QStringList lDayFaults = oDayFaults.lWrongTimes + oDayFaults.lWrongSplits + oDayFaults.lLostSplits + oDayFaults.lNoTime;
        auto seeded = [nSeed](const QStringList& l) {
            QStringList lSeeded;
            for (const QString& s : l)
                lSeeded << QStringLiteral("seed %1: %2").arg(nSeed).arg(s);
            return lSeeded;
        };
        oAll.lWrongTimes << seeded(oDayFaults.lWrongTimes);
        oAll.lWrongSplits << seeded(oDayFaults.lWrongSplits);
        // Her own time without the split she passed: a split in doubt is left
        // out rather than shown, and is never a wrong one.
        oAll.lLostSplits << seeded(oDayFaults.lLostSplits);
        oAll.lNoTime << seeded(oDayFaults.lNoTime);
        QSet<quint32> lTimed;
        for (const TRun& r : oWhole.lRuns) {
            if (r.eOutcome == TRun::Timed)
                lTimed.insert(oDay.lPassages.at(r.start()).nId);
        }
        for (const TSprint& s : oDay.lSprints) {
            if (!s.measurable() || lTimed.contains(s.nStartId) || crossingBeside(oDay, s))
                continue;
            lNoTimeAlone << QStringLiteral("seed %1: a%2 %3 -> %4 -> %5 has no time, nobody beside her")
                                .arg(nSeed).arg(s.nAthlete).arg(s.nStart).arg(s.nSplit).arg(s.nFinish);
            if (qEnvironmentVariableIsSet("PASSAGEDAYS_SHOW"))
                qInfo("%s (%s)", qUtf8Printable(lNoTimeAlone.last()), qUtf8Printable(noTimeCause(oDay, oWhole.lRuns, s)));
        }
        if (qEnvironmentVariableIsSet("PASSAGEDAYS_SHOW")) {
            for (const QString& s : lDayFaults)
                qInfo("fault seed %u: %s", nSeed, qUtf8Printable(s));
        }
        // PASSAGEDAYS_TRACE=1: the sprints, strays, passages and runs of a day
        // with a fault; PASSAGEDAYS_AT=<ms> only those within 10 s of that time.
        if (!lDayFaults.isEmpty() && qEnvironmentVariableIsSet("PASSAGEDAYS_TRACE")) {
            const TTime nAt = envCount("PASSAGEDAYS_AT", -1);
            const TTime nFrom = nAt < 0 ? 0 : nAt - 10000;
            const TTime nTo = nAt < 0 ? 1LL << 40 : nAt + 10000;
            for (const QString& s : describeAround(oDay, nFrom, nTo))
                qInfo("%s", qUtf8Printable(s));
            for (const TPassage& p : oDay.lPassages) {
                if (p.nAt >= nFrom && p.nAt <= nTo)
                    qInfo("passage %u gate %d %lld", p.nId, p.nGate, p.nAt);
            }
            for (const TRun& r : oWhole.lRuns) {
                if (r.start() >= 0 && oDay.lPassages.at(r.start()).nAt >= nFrom && oDay.lPassages.at(r.start()).nAt <= nTo)
                    qInfo("run %s", qUtf8Printable(describe(oDay, r)));
            }
        }
        // PASSAGEDAYS_WRONG=1: what gave a run a wrong time or split, counted by kind.
        if (qEnvironmentVariableIsSet("PASSAGEDAYS_WRONG")) {
            for (const QString& s : wrongCauses(oDay, oWhole.lRuns))
                ++mCauses[s];
        }
        // PASSAGEDAYS_CAUSES=1: what left each finished sprint without a time,
        // counted by kind; with PASSAGEDAYS_CAUSE=<kind> also the sprints of that kind.
        if (qEnvironmentVariableIsSet("PASSAGEDAYS_CAUSES")) {
            for (const TSprint& s : oDay.lSprints) {
                if (!s.measurable() || lTimed.contains(s.nStartId))
                    continue;
                const QString sCause = (crossingBeside(oDay, s) ? QString() : QStringLiteral("nobody within 1 s | "))
                    + noTimeCause(oDay, oWhole.lRuns, s);
                ++mCauses[sCause];
                if (sCause == qEnvironmentVariable("PASSAGEDAYS_CAUSE"))
                    qInfo("seed %u: a%u %lld -> %lld -> %lld", nSeed, s.nAthlete, s.nStart, s.nSplit, s.nFinish);
            }
        }
        nSprints += int(oDay.lSprints.size());
        nTimed += int(std::count_if(oWhole.lRuns.cbegin(), oWhole.lRuns.cend(),
                                    [](const TRun& r) { return r.eOutcome == TRun::Timed; }));
    }
    for (auto it = mCauses.cbegin(); it != mCauses.cend(); ++it)
        qInfo("%6d %s", it.value(), qUtf8Printable(it.key()));
    qInfo("%d days, %d sprints, %d runs with a time: %d wrong times, %d wrong splits, %d splits left out, "
          "%d finished sprints without a time (%d beside a crossing, %d others)",
          nSeeds, nSprints, nTimed, int(oAll.lWrongTimes.size()), int(oAll.lWrongSplits.size()),
          int(oAll.lLostSplits.size()), int(oAll.lNoTime.size()), int(oAll.lNoTime.size() - lNoTimeAlone.size()),
          int(lNoTimeAlone.size()));
    auto within = [nSprints](const QStringList& l, int nLimit) { return qint64(l.size()) * 100000 <= qint64(nLimit) * nSprints; };
    QVERIFY2(within(oAll.lWrongTimes, sLimits.nWrongTimes), qPrintable(oAll.lWrongTimes.mid(0, 20).join('\n')));
    QVERIFY2(within(oAll.lWrongSplits, sLimits.nWrongSplits), qPrintable(oAll.lWrongSplits.mid(0, 20).join('\n')));
    QVERIFY2(within(oAll.lNoTime, sLimits.nNoTime), qPrintable(oAll.lNoTime.mid(0, 20).join('\n')));
    QVERIFY2(within(lNoTimeAlone, sLimits.nNoTimeAlone), qPrintable(lNoTimeAlone.mid(0, 20).join('\n')));
}

void TestPassageAssignment::arrivalOrders_data()
{
    addDayKinds();
}

// Each day's reports in many arrival orders, each report late by up to the
// radio's bound, fed one by one as the handler feeds them: the same runs as
// the day decided at once.
void TestPassageAssignment::arrivalOrders()
{
    QFETCH(bool, bMisses);
    QFETCH(bool, bStatic);
    const int nSeeds = envCount("PASSAGEDAYS_ORDERED", 8);
    const int nOrders = envCount("PASSAGEDAYS_ORDERS", 20);
    const quint32 nFirst = quint32(envCount("PASSAGEDAYS_FIRST", 1));
    QStringList lFaults;
    for (int n = 0; n < nSeeds && lFaults.isEmpty(); ++n) {
        const quint32 nSeed = nFirst + quint32(n) + (bMisses ? 100000u : 0u) + (bStatic ? 200000u : 0u);
        Generator oGenerator(nSeed);
        const TDay oDay = oGenerator.day(20, bMisses, bStatic);
        const TDecision oWhole = decide(oDay.oCourse, oDay.lPassages, oDay.lChoices, 0, 1LL << 40);
        QStringList lWhole;
        for (const TRun& oRun : oWhole.lRuns)
            lWhole << describe(oDay, oRun);
        for (int k = 0; k < nOrders; ++k) {
            const QStringList lFed = feedReportByReport(oDay, arrivals(oDay, oGenerator, k == 0 ? 0 : LateReportMs - 1));
            if (lFed != lWhole) {
                if (qEnvironmentVariableIsSet("PASSAGEDAYS_TRACE")) {
                    for (const TChoice& c : oDay.lChoices)
                        qInfo("choice a%u %lld", c.nPerson, c.nAt);
                    for (const TPassage& p : oDay.lPassages)
                        qInfo("passage %u gate %d %lld", p.nId, p.nGate, p.nAt);
                }
                lFaults << QStringLiteral("seed %1, order %2: fed report by report %3, at once %4")
                               .arg(nSeed).arg(k).arg(lFed.join(", ")).arg(lWhole.join(", "));
                break;
            }
        }
    }
    QVERIFY2(lFaults.isEmpty(), qPrintable(lFaults.join('\n')));
}

// The window against the function: choices entered up to 8 s late, reports
// later than a report can come (refused), calls with a lagging clock; every
// call gives what the function gives going on from what its last call
// carried, for what came since: the window walks only what is new.
void TestPassageAssignment::windowReadsOn()
{
    QStringList lFaults;
    for (int n = 0; n < 8 && lFaults.isEmpty(); ++n) {
        const int nKind = n % 4;
        const quint32 nSeed = 300000u + quint32(n);
        Generator oGenerator(nSeed);
        const TDay oDay = oGenerator.day(20, nKind & 1, nKind & 2);
        // (when it is entered, choice or passage index)
        QVector<QPair<TTime, int>> lEntries;
        for (int i = 0; i < oDay.lPassages.size(); ++i) {
            const TTime nLate = oGenerator.chance(0.1) ? oGenerator.uniform(LateReportMs, 6000) : oGenerator.uniform(0, LateReportMs - 1);
            lEntries << qMakePair(oDay.lPassages.at(i).nOver + nLate, i);
        }
        TTime nEntered = 0;
        for (int i = 0; i < oDay.lChoices.size(); ++i) {
            nEntered = std::max(nEntered, oDay.lChoices.at(i).nAt + oGenerator.uniform(0, 8000));
            lEntries << qMakePair(nEntered, -1 - i);
        }
        std::stable_sort(lEntries.begin(), lEntries.end(),
                         [](const QPair<TTime, int>& a, const QPair<TTime, int>& b) { return a.first < b.first; });
        Window oWindow;
        oWindow.setCourse(oDay.oCourse);
        // What the window holds: what it took and did not walk for good, and
        // what the function carried from the passages it walked.
        QVector<TPassage> lOpen;
        QVector<TChoice> lOpenChoices;
        std::shared_ptr<const TCarried> pCarried;
        for (const auto& sEntry : lEntries) {
            if (sEntry.second < 0) {
                oWindow.addChoice(oDay.lChoices.at(-1 - sEntry.second));
                lOpenChoices << oDay.lChoices.at(-1 - sEntry.second);
                continue;
            }
            const TPassage& sPassage = oDay.lPassages.at(sEntry.second);
            // As the window took it: a start too late is marked so.
            if (oWindow.addPassage(sPassage))
                lOpen << oWindow.pending().last();
            const TTime nNow = sEntry.first + (oGenerator.chance(0.2) ? -oGenerator.uniform(0, 2000) : 0);
            const TDecision oGot = oWindow.decide(nNow);
            const TDecision oWant = pCarried ? decide(oDay.oCourse, *pCarried, lOpen, lOpenChoices, nNow)
                                             : decide(oDay.oCourse, lOpen, lOpenChoices, 0, nNow);
            const QVector<TPassage> lWantGiven = pCarried ? carriedPassages(*pCarried) + lOpen : lOpen;
            auto text = [&oDay](const TDecision& o, const QVector<TPassage>& lGiven) {
                QStringList lRuns{QStringLiteral("closed before %1 %2").arg(o.nClosedBefore).arg(o.bAnyClosed)};
                for (TRun oRun : o.lRuns) {
                    for (int& nIndex : oRun.lPassage)
                        nIndex = nIndex < 0 ? -1 : int(lGiven.at(nIndex).nId) - 1;
                    lRuns << describe(oDay, oRun) + (oRun.bClosed ? " closed" : "");
                }
                return lRuns.join(", ");
            };
            if (text(oGot, oWindow.passages()) != text(oWant, lWantGiven)) {
                lFaults << QStringLiteral("seed %1 at %2: window %3, function %4")
                               .arg(nSeed).arg(nNow).arg(text(oGot, oWindow.passages()), text(oWant, lWantGiven));
                break;
            }
            // The choices given are carried on; the passages not yet walked for good are given again.
            pCarried = oWant.pCarried;
            lOpenChoices.clear();
            if (oWant.bAnyClosed)
                lOpen.erase(std::remove_if(lOpen.begin(), lOpen.end(), [&](const TPassage& s) { return s.nAt < oWant.nClosedBefore; }),
                            lOpen.end());
        }
    }
    QVERIFY2(lFaults.isEmpty(), qPrintable(lFaults.join('\n')));
}

QTEST_APPLESS_MAIN(TestPassageAssignment)
#include "tst_passageassignment.moc"
