// Who gets which passage, as a function of the stamped passages and choices
// alone, checked over generated training days: the same day gives the same
// runs in whatever order its reports arrive, feeding it report by report gives
// what deciding the whole day at once gives, a run with a time holds its own
// athlete's start, split and finish, every sprint that finished has its time,
// and no time is faster than a sprinter.
//
// The generator plays a coach who sends the next athlete after the one before
// finished or once that one has passed the split, runners who stop after the
// split, missed splits and finishes, reports up to the radio's bound late,
// people crossing the start at any time (standing in a static start's beam is
// such a crossing too), people crossing a gate while nobody is on the course
// or well after a runner, and choices made right after a runner's start (a tag
// swiped while the one before flies in). It leaves out what no rule can
// decide: a crossing of the start between a runner's start and split (a false
// start as far as anyone can tell), a stray at a gate closer than half a second
// to a runner, overtaking, and sending the next athlete after a runner whose
// split went unseen (whose split is the next one's then cannot be told).
//
// More days: PASSAGEDAYS_SEEDS=<count> decides that many days of each kind at
// once; PASSAGEDAYS_ORDERED=<count> feeds that many report by report in
// PASSAGEDAYS_ORDERS=<count> arrival orders each (README, "Tests").

#include <passageassignment.h>

#include <QtTest>

#include <algorithm>
#include <random>

using namespace PassageAssignment;

namespace {

constexpr int kAthletes = 12;
constexpr TTime kFastestSplitMs = 770;   // 10 m at 13 m/s
constexpr TTime kFastestSecondMs = 1539; // 20 m

struct TSprint
{
    uint nAthlete = 0;
    TTime nStart = 0;
    TTime nSplit = 0;
    TTime nFinish = 0;
    bool bSplitSeen = true;
    bool bFinishSeen = true; // false: missed, or the runner stopped
    quint32 nStartId = 0;
    quint32 nSplitId = 0;
    quint32 nFinishId = 0;
};

struct TDay
{
    TCourse oCourse;
    QVector<TSprint> lSprints;
    QVector<TPassage> lPassages;
    QVector<TChoice> lChoices;
};

class Generator
{
public:
    explicit Generator(quint32 nSeed) : oRandom(nSeed) {}
    TDay day(int nSprints, bool bMisses, bool bStatic);
    TTime uniform(TTime a, TTime b) { return std::uniform_int_distribution<TTime>(a, b)(oRandom); }
    bool chance(double p) { return std::bernoulli_distribution(p)(oRandom); }

private:
    quint32 add(TDay& oDay, int nGate, TTime nAt)
    {
        TPassage sPassage;
        sPassage.nId = quint32(oDay.lPassages.size() + 1);
        sPassage.nGate = nGate;
        sPassage.nAt = nAt;
        sPassage.nOver = nAt + 80;
        oDay.lPassages.append(sPassage);
        return sPassage.nId;
    }
    // Free of any runner's passage at the gate by at least nMs.
    static bool clearOf(const TDay& oDay, int nGate, TTime nAt, TTime nMs)
    {
        return std::none_of(oDay.lPassages.cbegin(), oDay.lPassages.cend(), [&](const TPassage& s) {
            return s.nGate == nGate && std::abs(s.nAt - nAt) < nMs;
        });
    }
    std::mt19937 oRandom;
};

TDay Generator::day(int nSprints, bool bMisses, bool bStatic)
{
    TDay oDay;
    oDay.oCourse.lMetres = {0.0, 10.0, 30.0};
    oDay.oCourse.bStaticStart = bStatic;
    uint nLast = 0;
    uint nBeforeLast = 0;
    for (int i = 0; i < nSprints; ++i) {
        TSprint sRun;
        // Nobody runs who may still be on the course.
        do {
            sRun.nAthlete = uint(uniform(1, kAthletes));
        } while (sRun.nAthlete == nLast || sRun.nAthlete == nBeforeLast);
        nBeforeLast = nLast;
        nLast = sRun.nAthlete;
        const TTime nSplitMs = uniform(1150, 1700);
        // From a static start the second leg is faster than the first.
        const TTime nSecondMs = std::max(kFastestSecondMs, bStatic ? TTime(double(nSplitMs * 2) / std::exp(double(uniform(5, 50)) / 100.0))
                                                                   : nSplitMs * 2 * uniform(95, 115) / 100);
        if (bMisses) {
            sRun.bSplitSeen = !chance(0.1);
            sRun.bFinishSeen = !chance(0.12);
        } else if (chance(0.05)) {
            sRun.bFinishSeen = false; // stops after the split
        }
        const TSprint* pPrev = oDay.lSprints.isEmpty() ? nullptr : &oDay.lSprints.last();
        bool bOverlap = false;
        if (pPrev && pPrev->bSplitSeen && chance(0.3)) {
            // Sent once the one ahead has passed the split, never to overtake.
            sRun.nStart = uniform(pPrev->nSplit + 300, pPrev->nFinish - 600);
            bOverlap = sRun.nStart + nSplitMs > pPrev->nSplit + 300 && sRun.nStart + nSplitMs + nSecondMs > pPrev->nFinish + 300;
        }
        if (!bOverlap && pPrev) {
            // After a missed finish only once the runner is long overdue.
            const TTime nFree = pPrev->bFinishSeen ? pPrev->nFinish : pPrev->nStart + (pPrev->nFinish - pPrev->nStart) * 17 / 10;
            sRun.nStart = nFree + uniform(1500, 8000);
        } else if (!pPrev) {
            sRun.nStart = 10000;
        }
        sRun.nSplit = sRun.nStart + nSplitMs;
        sRun.nFinish = sRun.nSplit + nSecondMs;
        // The coach chooses during the run before (a tag swiped right after its
        // start) or after it.
        const TTime nEarliest = pPrev ? pPrev->nStart + 200 : sRun.nStart - 3000;
        oDay.lChoices.append(TChoice{uniform(nEarliest, sRun.nStart - 200), sRun.nAthlete});
        sRun.nStartId = add(oDay, 0, sRun.nStart);
        if (sRun.bSplitSeen)
            sRun.nSplitId = add(oDay, 1, sRun.nSplit);
        if (sRun.bFinishSeen)
            sRun.nFinishId = add(oDay, 2, sRun.nFinish);
        oDay.lSprints.append(sRun);
    }
    // Strays, once the runners are placed.
    for (int i = 0; i + 1 < oDay.lSprints.size(); ++i) {
        const TSprint& sRun = oDay.lSprints.at(i);
        const TSprint& sNext = oDay.lSprints.at(i + 1);
        // At the start, after the runner's split, before the next start.
        if (sRun.nSplit + 200 < sNext.nStart - 200 && chance(0.25)) {
            const TTime nAt = uniform(sRun.nSplit + 200, sNext.nStart - 200);
            bool bInside = false;
            for (const TSprint& s : oDay.lSprints)
                bInside = bInside || (nAt > s.nStart - 100 && nAt < s.nSplit + 200);
            if (!bInside && clearOf(oDay, 0, nAt, 200)) {
                add(oDay, 0, nAt);
                // A crossing after the next athlete was chosen is that
                // athlete's start until the real one: nobody crosses a gate
                // in between.
                if (std::any_of(oDay.lChoices.cbegin(), oDay.lChoices.cend(),
                                [&](const TChoice& c) { return c.nAt < nAt && c.nPerson == sNext.nAthlete; }))
                    continue;
            }
        }
        // At a gate well after the runner, with nobody else on the course.
        const bool bAlone = sNext.nStart > sRun.nFinish + 2000 && (i == 0 || oDay.lSprints.at(i - 1).nFinish + 2000 < sRun.nStart);
        if (bAlone && sRun.bFinishSeen && chance(0.2)) {
            const int nGate = chance(0.5) ? 1 : 2;
            const TTime nAt = (nGate == 1 ? sRun.nSplit : sRun.nFinish) + uniform(500, 1500);
            if (nAt < sNext.nStart - 500 && clearOf(oDay, nGate, nAt, 500))
                add(oDay, nGate, nAt);
        }
        // At a gate while nobody is on the course.
        const TTime nCourseFree = sRun.bFinishSeen ? sRun.nFinish : sRun.nStart + (sRun.nFinish - sRun.nStart) * 17 / 10;
        if (sNext.nStart > nCourseFree + 1500 && chance(0.2)) {
            const TTime nAt = uniform(nCourseFree + 500, sNext.nStart - 500);
            const int nGate = chance(0.5) ? 1 : 2;
            if (clearOf(oDay, nGate, nAt, 500) && std::none_of(oDay.lChoices.cbegin(), oDay.lChoices.cend(), [&](const TChoice& c) {
                    return c.nPerson == sNext.nAthlete && c.nAt < nAt;
                }))
                add(oDay, nGate, nAt);
        }
    }
    return oDay;
}

// A run as compared between two decisions.
QString describe(const TDay& oDay, const TRun& oRun)
{
    auto idAt = [&](int nGate) { return oRun.lPassage[size_t(nGate)] < 0 ? 0u : oDay.lPassages.at(oRun.lPassage[size_t(nGate)]).nId; };
    return QStringLiteral("a%1 %2/%3/%4 %5").arg(oRun.nPerson).arg(idAt(0)).arg(idAt(1)).arg(idAt(2)).arg(int(oRun.eOutcome));
}

// The runs as a handler would keep them: reports fed one by one in the order
// given (each with its arrival time), the closed runs kept, the window cut.
QStringList feedReportByReport(const TDay& oDay, const QVector<QPair<TTime, int>>& lArrivals)
{
    QStringList lKept;
    QVector<TPassage> lWindow;
    QVector<int> lWindowIndex; // into the day's passages
    QVector<TChoice> lChoices = oDay.lChoices;
    std::sort(lChoices.begin(), lChoices.end(), [](const TChoice& a, const TChoice& b) { return a.nAt < b.nAt; });
    uint nBefore = 0;
    int nNextChoice = 0;
    QVector<TChoice> lWindowChoices;
    auto call = [&](TTime nNow, bool bLast) {
        while (nNextChoice < lChoices.size() && lChoices.at(nNextChoice).nAt <= nNow)
            lWindowChoices.append(lChoices.at(nNextChoice++));
        const TDecision oLast = decide(oDay.oCourse, lWindow, lWindowChoices, nBefore, nNow);
        for (const TRun& oRun : oLast.lRuns) {
            if (!oRun.bClosed && !bLast)
                continue;
            TRun oDayRun = oRun;
            for (int& n : oDayRun.lPassage)
                n = n < 0 ? -1 : lWindowIndex.at(n);
            lKept << describe(oDay, oDayRun) + (oRun.bClosed ? QString() : QStringLiteral(" open"));
        }
        if (!oLast.bAnyClosed)
            return;
        QVector<TPassage> lLeft;
        QVector<int> lLeftIndex;
        for (int i = 0; i < lWindow.size(); ++i) {
            if (lWindow.at(i).nAt >= oLast.nClosedBefore) {
                lLeft << lWindow.at(i);
                lLeftIndex << lWindowIndex.at(i);
            }
        }
        lWindow = lLeft;
        lWindowIndex = lLeftIndex;
        QVector<TChoice> lLeftChoices;
        for (const TChoice& c : lWindowChoices) {
            if (c.nAt < oLast.nClosedBefore)
                nBefore = c.nPerson;
            else
                lLeftChoices << c;
        }
        lWindowChoices = lLeftChoices;
    };
    for (const auto& sArrival : lArrivals) {
        lWindow << oDay.lPassages.at(sArrival.second);
        lWindowIndex << sArrival.second;
        call(sArrival.first, false);
    }
    // Long after the day: everything closes.
    call(lArrivals.isEmpty() ? 0 : lArrivals.last().first + 120000, true);
    return lKept;
}

QVector<QPair<TTime, int>> arrivals(const TDay& oDay, Generator& oRandom, TTime nMaxLate)
{
    QVector<QPair<TTime, int>> lArrivals;
    for (int i = 0; i < oDay.lPassages.size(); ++i)
        lArrivals << qMakePair(oDay.lPassages.at(i).nOver + oRandom.uniform(0, nMaxLate), i);
    std::stable_sort(lArrivals.begin(), lArrivals.end(),
                     [](const QPair<TTime, int>& a, const QPair<TTime, int>& b) { return a.first < b.first; });
    return lArrivals;
}

// What is wrong with the day's runs against the generator's truth.
QStringList faults(const TDay& oDay, const TDecision& oDecision)
{
    QStringList lFaults;
    QHash<quint32, const TSprint*> mByPassage;
    for (const TSprint& s : oDay.lSprints) {
        for (quint32 nId : {s.nStartId, s.nSplitId, s.nFinishId}) {
            if (nId)
                mByPassage.insert(nId, &s);
        }
    }
    QSet<const TSprint*> lTimed;
    for (const TRun& oRun : oDecision.lRuns) {
        if (oRun.eOutcome != TRun::Timed)
            continue;
        const TPassage& sStart = oDay.lPassages.at(oRun.start());
        const TPassage& sFinish = oDay.lPassages.at(oRun.lPassage[2]);
        const TSprint* pSprint = mByPassage.value(sStart.nId);
        if (!pSprint || mByPassage.value(sFinish.nId) != pSprint || pSprint->nAthlete != oRun.nPerson) {
            lFaults << QStringLiteral("a%1 got %2 ms from %3, none of the athlete's sprints")
                           .arg(oRun.nPerson).arg(sFinish.nAt - sStart.nAt).arg(sStart.nAt);
            continue;
        }
        if (oRun.lPassage[1] >= 0 && oDay.lPassages.at(oRun.lPassage[1]).nId != pSprint->nSplitId)
            lFaults << QStringLiteral("a%1 from %2: another's split").arg(oRun.nPerson).arg(sStart.nAt);
        if (oRun.lPassage[1] < 0 && pSprint->bSplitSeen)
            lFaults << QStringLiteral("a%1 from %2: split lost").arg(oRun.nPerson).arg(sStart.nAt);
        if (sFinish.nAt - sStart.nAt < kFastestSplitMs + kFastestSecondMs)
            lFaults << QStringLiteral("a%1 from %2: faster than a sprinter").arg(oRun.nPerson).arg(sStart.nAt);
        lTimed.insert(pSprint);
    }
    for (const TSprint& s : oDay.lSprints) {
        if (s.bFinishSeen && !lTimed.contains(&s))
            lFaults << QStringLiteral("a%1 %2 -> %3 -> %4 has no time").arg(s.nAthlete).arg(s.nStart).arg(s.nSplit).arg(s.nFinish);
    }
    return lFaults;
}

int envCount(const char* pName, int nDefault)
{
    return qEnvironmentVariableIsSet(pName) ? qEnvironmentVariableIntValue(pName) : nDefault;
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
};

// The cases a coach meets, each beside its control: three gates at 0, 10 and
// 30 m. Passages "gate@ms", choices "c<person>@ms"; the runs expected as
// "person:start-finish" in ms, "person:-" for a run without a time.
void TestPassageAssignment::readings_data()
{
    QTest::addColumn<bool>("bStatic");
    QTest::addColumn<QString>("sDay");
    QTest::addColumn<QString>("sRuns");
    // A runner ahead whose finish report is late keeps it.
    QTest::newRow("late finish of the runner ahead") << false << "c1@0 0@1000 1@2200 2@4700 c2@2500 0@3000 1@4200 2@6900"
                                                     << "1:1000-4700 2:3000-6900";
    // Runner 1 stops after the split; runner 2 goes right behind.
    QTest::newRow("runner who stops") << false << "c1@0 0@10000 1@11100 c2@10500 0@11500 1@12600 2@14800"
                                      << "1:- 2:11500-14800";
    QTest::newRow("runner who stops, control") << false << "c1@0 0@10000 1@11100 2@13300 c2@10500 0@11500 1@12600 2@14800"
                                               << "1:10000-13300 2:11500-14800";
    QTest::newRow("stray at the split after the runner") << false << "c1@0 0@10000 1@11100 1@11800 2@13300"
                                                         << "1:10000-13300";
    QTest::newRow("stray at the split 0.5 s after") << false << "c1@0 0@10000 1@11100 1@11600 2@13300"
                                                    << "1:10000-13300";
    QTest::newRow("someone in the static start beam") << true << "c1@0 0@25000 1@26100 0@28000 2@28300"
                                                      << "1:25000-28300";
    // A stray start after Ann was chosen, her real start later, then Bob.
    QTest::newRow("false start, then the next athlete") << false << "c1@0 0@7000 0@9000 1@10300 c2@10500 0@11000 1@12200 2@12800 2@14400"
                                                        << "1:9000-12800 2:11000-14400";
    // On a course without a gate between the finish is gate 1.
    QTest::newRow("no gate between") << false << "c1@0 0@1000 1@4000 c2@3500 0@4100 1@7100" << "1:1000-4000 2:4100-7100";
    // Called back after the first gate and started again.
    QTest::newRow("called back") << false << "c1@0 0@1000 1@2200 0@5000 1@6200 2@8700" << "1:5000-8700";
    // A tag swiped 0.3 s after the runner's start chooses the next one.
    if (qEnvironmentVariableIsSet("PA_ROW"))
        QTest::newRow("debug") << false << qEnvironmentVariable("PA_ROW") << "";
    QTest::newRow("tag right after a start") << false << "c1@0 0@1000 c2@1300 1@2150 2@4300" << "1:1000-4300";
}

void TestPassageAssignment::readings()
{
    QFETCH(bool, bStatic);
    QFETCH(QString, sDay);
    QFETCH(QString, sRuns);
    TCourse oCourse;
    oCourse.lMetres = QTest::currentDataTag() == QByteArray("no gate between") ? QVector<double>{0.0, 30.0}
                                                                               : QVector<double>{0.0, 10.0, 30.0};
    oCourse.bStaticStart = bStatic;
    QVector<TPassage> lPassages;
    QVector<TChoice> lChoices;
    for (const QString& sItem : sDay.split(' ')) {
        const QStringList lParts = sItem.split('@');
        const TTime nAt = lParts.at(1).toLongLong();
        if (lParts.at(0).startsWith('c')) {
            lChoices << TChoice{nAt, lParts.at(0).mid(1).toUInt()};
        } else {
            TPassage s;
            s.nId = quint32(lPassages.size() + 1);
            s.nGate = lParts.at(0).toInt();
            s.nAt = nAt;
            s.nOver = nAt + 80;
            lPassages << s;
        }
    }
    // The same in every order of the reports.
    QVector<TPassage> lReversed(lPassages.crbegin(), lPassages.crend());
    for (const QVector<TPassage>& lGiven : {lPassages, lReversed}) {
        const TDecision oDecision = decide(oCourse, lGiven, lChoices, 0, 1000000);
        QStringList lGot;
        for (const TRun& oRun : oDecision.lRuns) {
            if (oRun.eOutcome == TRun::Timed)
                lGot << QStringLiteral("%1:%2-%3").arg(oRun.nPerson).arg(lGiven.at(oRun.start()).nAt).arg(lGiven.at(oRun.lPassage[size_t(oCourse.finishGate())]).nAt);
            else
                lGot << QStringLiteral("%1:-").arg(oRun.nPerson);
        }
        QCOMPARE(lGot.join(' '), sRuns);
    }
}

void TestPassageAssignment::generatedDays_data()
{
    QTest::addColumn<bool>("bMisses");
    QTest::addColumn<bool>("bStatic");
    // The share of finished sprints that may stay without a time, and of
    // runs with another sprint's time, in per mille.
    QTest::addColumn<int>("nNoTimeLimit");
    QTest::addColumn<int>("nWrongLimit");
    QTest::newRow("without misses, flying") << false << false << 3 << 0;
    QTest::newRow("without misses, static") << false << true << 12 << 1;
    QTest::newRow("with misses, flying") << true << false << 30 << 5;
    QTest::newRow("with misses, static") << true << true << 40 << 5;
}

// The whole day decided at once, against the generator's truth.
void TestPassageAssignment::generatedDays()
{
    QFETCH(bool, bMisses);
    QFETCH(bool, bStatic);
    QFETCH(int, nNoTimeLimit);
    QFETCH(int, nWrongLimit);
    const int nSeeds = envCount("PASSAGEDAYS_SEEDS", 150);
    const quint32 nFirst = quint32(envCount("PASSAGEDAYS_FIRST", 1));
    int nSprints = 0;
    int nTimed = 0;
    int nNoTime = 0;
    QStringList lWrong;
    for (int n = 0; n < nSeeds; ++n) {
        const quint32 nSeed = nFirst + quint32(n) + (bMisses ? 100000u : 0u) + (bStatic ? 200000u : 0u);
        Generator oGenerator(nSeed);
        const TDay oDay = oGenerator.day(60, bMisses, bStatic);
        const TDecision oWhole = decide(oDay.oCourse, oDay.lPassages, oDay.lChoices, 0, 1LL << 40);
        const QStringList lDayFaults = faults(oDay, oWhole);
        for (const QString& s : lDayFaults) {
            if (s.endsWith(QLatin1String("has no time")))
                ++nNoTime;
            else
                lWrong << QStringLiteral("seed %1: %2").arg(nSeed).arg(s);
            if (qEnvironmentVariableIsSet("PASSAGEDAYS_SHOW"))
                qInfo("fault seed %u: %s", nSeed, qUtf8Printable(s));
        }
        // PASSAGEDAYS_TRACE=1: the passages, choices and runs of a day with a fault.
        if (!lDayFaults.isEmpty() && qEnvironmentVariableIsSet("PASSAGEDAYS_TRACE")) {
            for (const TSprint& t : oDay.lSprints)
                qInfo("sprint a%u %lld %lld %lld split %d finish %d", t.nAthlete, t.nStart, t.nSplit, t.nFinish,
                      t.bSplitSeen, t.bFinishSeen);
            for (const TChoice& c : oDay.lChoices)
                qInfo("choice a%u %lld", c.nPerson, c.nAt);
            for (const TPassage& p : oDay.lPassages)
                qInfo("passage %u gate %d %lld", p.nId, p.nGate, p.nAt);
            for (const TRun& r : oWhole.lRuns)
                qInfo("run %s", qUtf8Printable(describe(oDay, r)));
        }
        nSprints += oDay.lSprints.size();
        nTimed += int(std::count_if(oWhole.lRuns.cbegin(), oWhole.lRuns.cend(),
                                    [](const TRun& r) { return r.eOutcome == TRun::Timed; }));
    }
    qInfo("%d days, %d sprints, %d runs with a time, %d finished sprints without a time, %d runs wrong", nSeeds,
          nSprints, nTimed, nNoTime, int(lWrong.size()));
    QVERIFY2(lWrong.size() * 1000 <= nWrongLimit * nSprints, qPrintable(lWrong.mid(0, 20).join('\n')));
    QVERIFY2(nNoTime * 1000 <= nNoTimeLimit * nSprints, qPrintable(QString::number(nNoTime)));
}

void TestPassageAssignment::arrivalOrders_data()
{
    QTest::addColumn<bool>("bMisses");
    QTest::addColumn<bool>("bStatic");
    QTest::newRow("without misses, flying") << false << false;
    QTest::newRow("without misses, static") << false << true;
    QTest::newRow("with misses, flying") << true << false;
    QTest::newRow("with misses, static") << true << true;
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
                lFaults << QStringLiteral("seed %1, order %2: fed report by report %3, at once %4")
                               .arg(nSeed).arg(k).arg(lFed.join(", ")).arg(lWhole.join(", "));
                break;
            }
        }
    }
    QVERIFY2(lFaults.isEmpty(), qPrintable(lFaults.join('\n')));
}

QTEST_APPLESS_MAIN(TestPassageAssignment)
#include "tst_passageassignment.moc"
