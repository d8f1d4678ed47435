// What a trainer sees of the runs changes only when a report comes: generated
// club days (passagedays.h) fed report by report into the window of passages
// as the persons handler feeds it, the clock read between two reports every
// 100 to 250 ms (the handler decides again once a second, and at every
// report) and on long after the last. A time, once shown, is changed or
// withdrawn only at a report; a closed run never changes. The generator's days
// seldom send a third athlete behind one who stops after the split, so a
// family of such days of its own is played beside them: three on the course,
// the middle one stopping.
//
// More days: STEADYTIMES_DAYS=<count> of each kind, STEADYTIMES_FIRST=<seed>
// the first; STEADYTIMES_SHOW=1 prints each day that breaks it, report by
// report (README, "Tests").

#include "passagedays.h"

#include <QtTest>

#include <iterator>
#include <map>

using namespace PassageAssignment;
using namespace passagedays;

namespace {

// Three athletes, each sent once the one before passed the split; the middle
// one stops there. Timings drawn around what a club sees; sometimes somebody
// crosses a gate beside a runner, as the generator places such crossings.
TDay threeOnTheCourse(quint32 nSeed)
{
    Generator oRandom(nSeed);
    TDay oDay;
    oDay.oCourse.lMetres = {0.0, 10.0, 30.0};
    oDay.oCourse.bStaticStart = oRandom.chance(0.3);
    auto add = [&oDay](int nGate, TTime nAt) { return addPassage(oDay, nGate, nAt); };
    TTime nChoice = oRandom.uniform(0, 400);
    TTime nStart = 500 + oRandom.uniform(0, 2000);
    for (uint nAthlete = 1; nAthlete <= 3; ++nAthlete) {
        TSprint s;
        s.nAthlete = nAthlete;
        s.nChoice = nChoice;
        s.nStart = nStart;
        s.nSplit = nStart + oRandom.uniform(1050, 1400);
        const TTime nSplitMs = s.nSplit - s.nStart;
        const TTime nSecondMs = oDay.oCourse.bStaticStart
            ? TTime(double(nSplitMs * 2) / std::exp(double(oRandom.uniform(5, 50)) / 100.0))
            : nSplitMs * 2 * oRandom.uniform(95, 110) / 100;
        s.nFinish = s.nSplit + std::max(kFastestSecondMs, nSecondMs);
        s.eEnd = nAthlete == 2 ? TSprint::Stops : TSprint::Finishes;
        s.bFinishSeen = s.eEnd == TSprint::Finishes;
        oDay.lChoices << TChoice{s.nChoice, s.nAthlete};
        s.nStartId = add(0, s.nStart);
        s.nSplitId = add(1, s.nSplit);
        if (s.bFinishSeen)
            s.nFinishId = add(2, s.nFinish);
        oDay.lSprints.push_back(s);
        // The next one is chosen during this run and sent past its split.
        nChoice = s.nStart + oRandom.uniform(200, nSplitMs);
        nStart = std::max(nChoice + 200, s.nSplit + oRandom.uniform(300, 1600));
    }
    // Now and then somebody crosses a gate 0.1 to 1 s beside a runner's passage.
    for (const TSprint& s : oDay.lSprints) {
        for (const std::pair<int, TTime>& sGate : {std::make_pair(1, s.nSplit), std::make_pair(2, s.nFinish)}) {
            if (!oRandom.chance(0.1) || (sGate.first == 2 && !s.bFinishSeen))
                continue;
            const TTime nAt = sGate.second + (oRandom.chance(0.5) ? 1 : -1) * oRandom.uniform(kBesideMinMs, kBesideMaxMs);
            const bool bClear = std::none_of(oDay.lPassages.cbegin(), oDay.lPassages.cend(), [&](const TPassage& p) {
                return p.nGate == sGate.first && std::abs(p.nAt - nAt) < kBesideMinMs;
            });
            if (bClear)
                oDay.lStrays << TStray{add(sGate.first, nAt), sGate.first, nAt, -1};
        }
    }
    return oDay;
}

// Whether a day sends a third athlete behind one who stops after the split,
// while the first is still on the course or the second may be.
bool hasThreeOnTheCourse(const TDay& oDay)
{
    for (size_t i = 0; i + 2 < oDay.lSprints.size(); ++i) {
        const TSprint& a = oDay.lSprints[i];
        const TSprint& b = oDay.lSprints[i + 1];
        const TSprint& c = oDay.lSprints[i + 2];
        if (b.eEnd == TSprint::Stops && b.nStart < a.nFinish && c.nStart < b.nFinish)
            return true;
    }
    return false;
}

struct TShown
{
    QString sText; // what the row shows of the run
    bool bTimed = false;
    bool bClosed = false;
};

struct TCounts
{
    int nDays = 0;
    int nCalls = 0;
    int nWithdrawn = 0; // a time shown changed or gone with no report
    int nAppeared = 0;  // a time shown with no report
    int nClosedChanged = 0;
    QStringList lFirst; // the first few faults, with their day
};

// Feeds a day as the handler does and counts what changed with the clock alone.
void playDay(const TDay& oDay, quint32 nSeed, TCounts& oCounts, bool bShow)
{
    Generator oRandom(nSeed ^ 0x5eadu);
    // (arrival, passage index) for a report, (stamp, -1 - choice index) for a choice.
    QVector<QPair<TTime, int>> lEvents = arrivals(oDay, oRandom, LateReportMs - 1);
    for (int i = 0; i < oDay.lChoices.size(); ++i)
        lEvents << qMakePair(oDay.lChoices.at(i).nAt, -1 - i);
    std::stable_sort(lEvents.begin(), lEvents.end(),
                     [](const QPair<TTime, int>& a, const QPair<TTime, int>& b) { return a.first < b.first; });

    Window oWindow;
    oWindow.setCourse(oDay.oCourse);
    std::map<QString, TShown> mShown; // by person and start
    QStringList lTrace;
    int nFaultsBefore = oCounts.nWithdrawn + oCounts.nAppeared + oCounts.nClosedChanged;
    auto note = [&](const QString& sWhat) {
        if (oCounts.lFirst.size() < 10)
            oCounts.lFirst << QStringLiteral("day %1: %2").arg(nSeed).arg(sWhat);
        lTrace << QStringLiteral("  ** %1").arg(sWhat);
    };
    auto look = [&](TTime nNow, bool bReport) {
        ++oCounts.nCalls;
        const TDecision oDecision = oWindow.decide(nNow);
        std::map<QString, TShown> mNow;
        for (const auto& sEntry : mShown) {
            if (sEntry.second.bClosed)
                mNow.insert(sEntry);
        }
        auto idAt = [&](const TRun& r, int g) {
            return r.lPassage[size_t(g)] < 0 ? 0u : oWindow.passages().at(r.lPassage[size_t(g)]).nId;
        };
        auto atOf = [&](const TRun& r, int g) { return oWindow.passages().at(r.lPassage[size_t(g)]).nAt; };
        for (const TRun& r : oDecision.lRuns) {
            const QString sKey = QStringLiteral("a%1@%2").arg(r.nPerson).arg(idAt(r, 0));
            TShown s;
            s.bTimed = r.eOutcome == TRun::Timed;
            s.bClosed = r.bClosed;
            const int nFinish = oDay.oCourse.finishGate();
            s.sText = s.bTimed ? QStringLiteral("%1 (split %2)").arg(atOf(r, nFinish) - atOf(r, 0)).arg(idAt(r, 1))
                               : QStringLiteral("-");
            const auto itBefore = mShown.find(sKey);
            if (itBefore != mShown.end() && itBefore->second.bClosed) {
                ++oCounts.nClosedChanged;
                note(QStringLiteral("at %1 the closed run %2 is given again").arg(nNow).arg(sKey));
            }
            mNow[sKey] = s;
        }
        QStringList lRows;
        for (const auto& sEntry : mNow)
            lRows << QStringLiteral("%1 %2%3").arg(sEntry.first, sEntry.second.sText, sEntry.second.bClosed ? " closed" : "");
        if (lTrace.isEmpty() || !lTrace.last().endsWith(lRows.join(", ")))
            lTrace << QStringLiteral("%1%2: %3").arg(nNow).arg(bReport ? " report" : "").arg(lRows.join(", "));
        if (!bReport) {
            for (const auto& sEntry : mShown) {
                const auto it = mNow.find(sEntry.first);
                if (sEntry.second.bTimed && (it == mNow.end() || it->second.sText != sEntry.second.sText)) {
                    ++oCounts.nWithdrawn;
                    note(QStringLiteral("at %1 with no report %2's %3 is now %4")
                             .arg(nNow).arg(sEntry.first, sEntry.second.sText, it == mNow.end() ? "gone" : it->second.sText));
                }
            }
            for (const auto& sEntry : mNow) {
                const auto it = mShown.find(sEntry.first);
                if (sEntry.second.bTimed && (it == mShown.end() || it->second.sText != sEntry.second.sText)
                    && !(it != mShown.end() && it->second.bTimed)) {
                    ++oCounts.nAppeared;
                    note(QStringLiteral("at %1 with no report %2 shows %3").arg(nNow).arg(sEntry.first, sEntry.second.sText));
                }
            }
        }
        mShown.swap(mNow);
    };

    TTime nNow = lEvents.isEmpty() ? 0 : lEvents.first().first;
    for (const auto& sEvent : lEvents) {
        while (nNow + 100 < sEvent.first) {
            nNow += oRandom.uniform(100, 250);
            if (nNow >= sEvent.first)
                break;
            look(nNow, false);
        }
        nNow = sEvent.first;
        if (sEvent.second >= 0)
            oWindow.addPassage(oDay.lPassages.at(sEvent.second));
        else
            oWindow.addChoice(oDay.lChoices.at(-1 - sEvent.second));
        look(nNow, true);
    }
    // On after the last report until every run has closed, and some more.
    const TTime nLast = nNow;
    while (nNow < nLast + 10000 || (!oWindow.isEmpty() && nNow < nLast + 60000)) {
        nNow += oRandom.uniform(100, 250);
        look(nNow, false);
    }
    ++oCounts.nDays;
    if (bShow && oCounts.nWithdrawn + oCounts.nAppeared + oCounts.nClosedChanged > nFaultsBefore) {
        qInfo("day %u:", nSeed);
        for (const TChoice& c : oDay.lChoices)
            qInfo("  choice a%u %lld", c.nPerson, c.nAt);
        for (const TPassage& p : oDay.lPassages)
            qInfo("  passage %u gate %d %lld", p.nId, p.nGate, p.nAt);
        for (const QString& s : describeAround(oDay, 0, 1LL << 40))
            qInfo("  %s", qUtf8Printable(s));
        for (const QString& s : lTrace)
            qInfo("%s", qUtf8Printable(s));
    }
}

} // namespace

class TestSteadyTimes : public QObject
{
    Q_OBJECT

private slots:
    void shownChangesOnlyWithAReport_data();
    void shownChangesOnlyWithAReport();
};

// Per kind of day, the times changed or withdrawn with no report that the
// current function still gives over the days CI plays: they must come down to
// 0; tighten each as it improves. The days of three on the course are held
// at 0.
struct TKind
{
    const char* pName;
    bool bThree;
    bool bMisses;
    bool bStatic;
    int nDays;      // played in CI
    int nWithdrawn; // at most, over those days
};
constexpr TKind kKinds[] = {
    {"without misses, flying", false, false, false, 25, 0},
    {"without misses, static", false, false, true, 25, 0},
    {"with misses, flying", false, true, false, 25, 0},
    {"with misses, static", false, true, true, 25, 0},
    {"three on the course, the middle one stops", true, false, false, 700, 0},
};

void TestSteadyTimes::shownChangesOnlyWithAReport_data()
{
    QTest::addColumn<int>("nKind");
    for (int i = 0; i < int(std::size(kKinds)); ++i)
        QTest::newRow(kKinds[i].pName) << i;
}

void TestSteadyTimes::shownChangesOnlyWithAReport()
{
    QFETCH(int, nKind);
    const TKind& sKind = kKinds[nKind];
    const bool bMore = qEnvironmentVariableIsSet("STEADYTIMES_DAYS");
    const int nDays = envCount("STEADYTIMES_DAYS", sKind.nDays);
    const quint32 nFirst = quint32(envCount("STEADYTIMES_FIRST", 1));
    const bool bShow = qEnvironmentVariableIsSet("STEADYTIMES_SHOW");
    TCounts oCounts;
    int nWithThree = 0;
    for (int n = 0; n < nDays; ++n) {
        const quint32 nSeed = nFirst + quint32(n)
            + (sKind.bThree ? 400000u : (sKind.bMisses ? 100000u : 0u) + (sKind.bStatic ? 200000u : 0u));
        TDay oDay;
        if (sKind.bThree) {
            oDay = threeOnTheCourse(nSeed);
        } else {
            Generator oGenerator(nSeed);
            oDay = oGenerator.day(20, sKind.bMisses, sKind.bStatic);
        }
        nWithThree += hasThreeOnTheCourse(oDay) ? 1 : 0;
        playDay(oDay, nSeed, oCounts, bShow);
    }
    qInfo("%d days (%d with three on the course, the middle one stopping), %d calls: %d times changed or withdrawn, "
          "%d shown, %d closed runs changed, with no report",
          oCounts.nDays, nWithThree, oCounts.nCalls, oCounts.nWithdrawn, oCounts.nAppeared, oCounts.nClosedChanged);
    QVERIFY2(oCounts.nClosedChanged == 0, qPrintable(oCounts.lFirst.join('\n')));
    // Other days than CI's are counted, not held to the limit.
    if (!bMore)
        QVERIFY2(oCounts.nWithdrawn <= sKind.nWithdrawn, qPrintable(oCounts.lFirst.join('\n')));
}

QTEST_APPLESS_MAIN(TestSteadyTimes)
#include "tst_steadytimes.moc"
