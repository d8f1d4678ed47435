// Generated club days (passagedays.h says what they play and leave out)
// played straight into the persons handler, with the real station handler on a
// test master clock and real runs: 400 sprints of twelve athletes a day, flying
// starts, station reports up to 2.65 s late, and one kind of day with missed
// splits and finishes. Every stored run is compared with the generator's own
// truth: a run with a time has its own athlete's time and split, never anybody
// else's, and no time a sprinter cannot run; the finished sprints left without
// a time stay within a bound per day.

#include "passagedays.h"
#include "runtesthelpers.h"
#include "servicesfixture.h"
#include "testworkdir.h"

#include <applicationstatehandler.h>
#include <groupplayercombidlist.h>
#include <playergroup.h>
#include <playersdatabase.h>
#include <runresults.h>
#include <stationhandler.h>
#include <systempreferencies.h>
#include <trainingplayershandler.h>

#include <QtTest>

#include <algorithm>
#include <iterator>
#include <memory>

using namespace runtest;

namespace {

constexpr int kAthletes = 12;
constexpr int kSprints = 400;

// The days CI plays of each kind, five to a CTest entry so that each stays
// well within its time in the sanitizer build (tests/measurement/CMakeLists.txt
// names the same rows).
constexpr int kCiDays = 50;
constexpr int kDaysPerEntry = 5;

// What each day of 400 sprints is held to: the most the current passage
// function gives on any of days 1 to 100. The wrong times and splits must come
// down to 0 with the changes to it; tighten each limit as it improves.
struct TDayLimits
{
    int nWrongTimes;  // runs with a time none of the athlete's sprints had
    int nWrongSplits; // her own time with a split she did not run
    int nLost;        // finished sprints whose finish was seen, left without a time
};
constexpr TDayLimits kWithoutMisses{2, 1, 42};
constexpr TDayLimits kWithMisses{3, 1, 47};

// What reaches the handler, in the order it arrives.
struct TFeed
{
    enum Kind { Group, StartSensor, Choice };
    qint64 nArrival = 0;
    Kind eKind = Group;
    int nGate = 0;
    quint32 nTime = 0;
    uint nAthlete = 0;
};

struct TDay
{
    passagedays::TDay oDay;
    QList<TFeed> lFeeds;
    int nLate = 0;
    int nMissedSplits = 0;
    int nMissedFinishes = 0;
};

// The generator's day as its reports reach the handler: a report 150 ms after
// its passage, one in seven later by up to 2.5 s more; the start beam's sensor
// activity at once; a choice when the coach makes it.
TDay generateDay(quint32 nSeed, bool bMisses)
{
    passagedays::Generator oGenerator(nSeed);
    TDay oDay;
    oDay.oDay = oGenerator.day(kSprints, bMisses, false, kAthletes);
    for (const PassageAssignment::TPassage& sPassage : oDay.oDay.lPassages) {
        TFeed sFeed;
        sFeed.eKind = TFeed::Group;
        sFeed.nGate = sPassage.nGate;
        sFeed.nTime = quint32(sPassage.nAt);
        sFeed.nArrival = sPassage.nAt + 150;
        if (oGenerator.chance(0.15)) {
            sFeed.nArrival += oGenerator.uniform(300, 2500);
            ++oDay.nLate;
        }
        oDay.lFeeds.append(sFeed);
        if (sPassage.nGate == 0)
            oDay.lFeeds.append(TFeed{sPassage.nAt, TFeed::StartSensor, 0, quint32(sPassage.nAt), 0});
    }
    for (const PassageAssignment::TChoice& sChoice : oDay.oDay.lChoices)
        oDay.lFeeds.append(TFeed{sChoice.nAt, TFeed::Choice, 0, 0, sChoice.nPerson});
    for (const passagedays::TSprint& s : oDay.oDay.lSprints) {
        oDay.nMissedSplits += s.eEnd == passagedays::TSprint::Finishes && !s.bSplitSeen ? 1 : 0;
        oDay.nMissedFinishes += s.eEnd == passagedays::TSprint::Finishes && !s.bFinishSeen ? 1 : 0;
    }
    std::stable_sort(oDay.lFeeds.begin(), oDay.lFeeds.end(),
                     [](const TFeed& a, const TFeed& b) { return a.nArrival < b.nArrival; });
    return oDay;
}

} // namespace

class TestGeneratedDay : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void everyRunIsItsAthletes_data();
    void everyRunIsItsAthletes();

private:
    struct TDayFaults
    {
        QStringList lWrongTimes;
        QStringList lWrongSplits;
        QStringList lSplitsLeftOut; // her own time without the split she passed: in doubt, never wrong
        QStringList lLost;
        int nMeasurable = 0;
    };
    TDayFaults playDay(int nSeed, bool bMisses);

    std::unique_ptr<servicesfixture::GuardedWorkDir> pWorkDir;
    StationHandler* pStations = nullptr;
    TrainingPlayersHandler* pPersons = nullptr;
    quint32 nNow = 0;
    QList<uint> lAthletes;
};

void TestGeneratedDay::init()
{
    pWorkDir = std::make_unique<servicesfixture::GuardedWorkDir>();
    SystemPreferencies::instance()->load();
    ApplicationStateHandler::instance();
    PlayersDatabase* pDatabase = PlayersDatabase::instance();
    pDatabase->load();
    QVERIFY(pDatabase->addGroup(0, QStringLiteral("Club")));
    const uint nGroup = pDatabase->groupById(0)->pChildren.first()->nID;
    lAthletes.clear();
    GroupPlayerCombIdList lList;
    for (int i = 0; i < kAthletes; ++i) {
        lAthletes << servicesfixture::addPerson(QStringLiteral("Athlete%1").arg(i), QStringLiteral("X"), nGroup);
        lList.addPlayer(nGroup, lAthletes.last());
    }
    // Each day's clock starts afresh, as a receiver's does.
    nNow = 0;
    pStations = StationHandler::instance();
    pStations->setMasterClock([this](quint32& t) {
        t = nNow;
        return true;
    });
    pPersons = TrainingPlayersHandler::instance();
    pPersons->setStationHandler(pStations);
    pPersons->setRestClock([this]() { return qint64(nNow); });

    TemplateParams oTemplate = makeTemplate(Training::RunType_Common, Training::StartType_Flying, 3);
    oTemplate.setDistance(0, 10);
    oTemplate.setDistance(1, 20);
    oTemplate.setTotalDistance(30);
    oTemplate.setNrOfRuns(kSprints);
    pStations->createStations(oTemplate);
    pPersons->setTemplate(oTemplate, true);
    pPersons->setPlayers(lList, false);
    pPersons->onConnectionStateChange_slot(Training::ReceivingOK);
    pPersons->startMeassuring();
    QCOMPARE(pPersons->meassuringState(), Training::Measuring);
}

void TestGeneratedDay::cleanup()
{
    delete pPersons;
    pPersons = nullptr;
    delete pStations;
    pStations = nullptr;
    servicesfixture::deleteServices();
    pWorkDir.reset();
}

void TestGeneratedDay::everyRunIsItsAthletes_data()
{
    QTest::addColumn<bool>("bMisses");
    QTest::addColumn<int>("nFirst");
    QTest::addColumn<int>("nDays");
    // Other days: GENERATEDDAY_SEED=<n> [GENERATEDDAY_COUNT=<k>] plays seeds
    // n .. n + k - 1 of each kind.
    if (qEnvironmentVariableIsSet("GENERATEDDAY_SEED")) {
        const int nFirst = passagedays::envCount("GENERATEDDAY_SEED", 1);
        const int nDays = passagedays::envCount("GENERATEDDAY_COUNT", 1);
        QTest::newRow("without misses") << false << nFirst << nDays;
        QTest::newRow("with misses") << true << nFirst << nDays;
        return;
    }
    for (const bool bMisses : {false, true}) {
        for (int n = 1; n <= kCiDays; n += kDaysPerEntry)
            QTest::addRow("%s, seeds %d-%d", bMisses ? "with misses" : "without misses", n, n + kDaysPerEntry - 1)
                << bMisses << n << kDaysPerEntry;
    }
}

void TestGeneratedDay::everyRunIsItsAthletes()
{
    QFETCH(bool, bMisses);
    QFETCH(int, nFirst);
    QFETCH(int, nDays);
    const TDayLimits& sLimits = bMisses ? kWithMisses : kWithoutMisses;
    TDayFaults oAll;
    QStringList lOverLimit;
    for (int n = nFirst; n < nFirst + nDays; ++n) {
        if (n > nFirst) {
            // A fresh handler and database for each day.
            cleanup();
            init();
            if (QTest::currentTestFailed())
                return;
        }
        const TDayFaults oDay = playDay(n, bMisses);
        oAll.lWrongTimes << oDay.lWrongTimes;
        oAll.lWrongSplits << oDay.lWrongSplits;
        oAll.lSplitsLeftOut << oDay.lSplitsLeftOut;
        oAll.lLost << oDay.lLost;
        oAll.nMeasurable += oDay.nMeasurable;
        if (oDay.lWrongTimes.size() > sLimits.nWrongTimes || oDay.lWrongSplits.size() > sLimits.nWrongSplits
            || oDay.lLost.size() > sLimits.nLost)
            lOverLimit << QStringLiteral("seed %1: %2 wrong times, %3 wrong splits, %4 lost")
                              .arg(n).arg(oDay.lWrongTimes.size()).arg(oDay.lWrongSplits.size()).arg(oDay.lLost.size());
    }
    qInfo("%d days: %d wrong times, %d wrong splits, %d splits left out, %d of %d finished sprints without a time",
          nDays, int(oAll.lWrongTimes.size()), int(oAll.lWrongSplits.size()), int(oAll.lSplitsLeftOut.size()),
          int(oAll.lLost.size()), oAll.nMeasurable);
    QVERIFY2(lOverLimit.isEmpty(), qPrintable((lOverLimit + oAll.lWrongTimes.mid(0, 10) + oAll.lWrongSplits.mid(0, 10)
                                               + oAll.lLost.mid(0, 10)).join('\n')));
}

TestGeneratedDay::TDayFaults TestGeneratedDay::playDay(int nSeed, bool bMisses)
{
    const TDay oDay = generateDay((bMisses ? 1214u : 20261214u) + quint32(nSeed), bMisses);
    const TemplateParams oTemplate = pPersons->templateParams();

    quint32 nGroupId = 1;
    for (const TFeed& sFeed : oDay.lFeeds) {
        nNow = quint32(sFeed.nArrival);
        if (sFeed.eKind == TFeed::Choice) {
            pPersons->selectPlayerRun(lAthletes.at(int(sFeed.nAthlete) - 1), -1);
            continue;
        }
        if (sFeed.eKind == TFeed::StartSensor) {
            pPersons->onStationSensorActivity_slot(oTemplate.gateId(0), station::Position_Start);
            continue;
        }
        EventsGroup oGroup = makeGroup(QStringLiteral("%1+80").arg(sFeed.nTime), nGroupId++);
        const int ePosition = sFeed.nGate == 0 ? station::Position_Start : sFeed.nGate == 2 ? station::Position_Finish : 1;
        pPersons->onStationTimeEvent_slot(static_cast<station::TStationID>(oTemplate.gateId(uint(sFeed.nGate))),
                                          static_cast<station::TStationPosition>(ePosition), &oGroup,
                                          StationConnectionStates::allConnected());
    }

    // GENERATEDDAY_TRACE=1 prints, for each fault, the sprints, strays and
    // reports around it.
    const bool bTrace = qEnvironmentVariableIsSet("GENERATEDDAY_TRACE");
    auto traceAround = [&oDay](const QString& sFault, qint64 nFrom, qint64 nTo) {
        qInfo("%s", qUtf8Printable(sFault));
        for (const QString& s : passagedays::describeAround(oDay.oDay, nFrom, nTo))
            qInfo("  %s", qUtf8Printable(s));
        for (const TFeed& f : oDay.lFeeds) {
            if (f.nArrival + 9000 > nFrom && f.nArrival < nTo + 4000)
                qInfo("  at %lld %s", f.nArrival,
                      qUtf8Printable(f.eKind == TFeed::Choice        ? QStringLiteral("choice a%1").arg(f.nAthlete)
                                     : f.eKind == TFeed::StartSensor ? QStringLiteral("start beam activity")
                                                                     : QStringLiteral("report gate %1 at %2").arg(f.nGate).arg(f.nTime)));
        }
    };

    // Each athlete's stored runs against the athlete's sprints, found by their
    // start: a run with a time has the time and split of that sprint.
    TDayFaults oFaults;
    for (int a = 1; a <= kAthletes; ++a) {
        QHash<qint64, const passagedays::TSprint*> mByStart;
        for (const passagedays::TSprint& s : oDay.oDay.lSprints) {
            if (s.nAthlete == uint(a))
                mByStart.insert(s.nStart, &s);
        }
        const TrainingPlayerItem* pItem = pPersons->playerItemById(lAthletes.at(a - 1));
        QSet<const passagedays::TSprint*> lKept;
        for (int r = 0; r < pItem->runCount(); ++r) {
            int nTime = 0;
            uint nStart = 0;
            if (!RunResults::runTime(pItem, r, nTime) || !pItem->run(r)->startTime(nStart))
                continue;
            QList<int> lSplits;
            pPersons->results().playerRunSplitTimes(pItem, r, TableValues::Individuals, lSplits);
            const passagedays::TSprint* pSprint = mByStart.value(qint64(nStart));
            if (!pSprint || !pSprint->measurable() || pSprint->time() != nTime || nTime < int(passagedays::kFastestSplitMs + passagedays::kFastestSecondMs)) {
                oFaults.lWrongTimes << QStringLiteral("seed %1: athlete %2 run %3: %4 ms from %5 is none of the athlete's")
                                           .arg(nSeed).arg(a).arg(r + 1).arg(nTime).arg(nStart);
                if (bTrace)
                    traceAround(oFaults.lWrongTimes.last(), nStart, nStart + nTime);
                continue;
            }
            lKept.insert(pSprint);
            const int nShownSplit = lSplits.isEmpty() ? 0 : lSplits.first();
            const int nRanSplit = pSprint->bSplitSeen ? int(pSprint->split()) : 0;
            if (nShownSplit == 0 && nRanSplit != 0) {
                oFaults.lSplitsLeftOut << QStringLiteral("seed %1: athlete %2 run %3 from %4: split left out")
                                              .arg(nSeed).arg(a).arg(r + 1).arg(nStart);
            } else if (nShownSplit != nRanSplit) {
                oFaults.lWrongSplits << QStringLiteral("seed %1: athlete %2 run %3 from %4: split %5 ms, ran %6")
                                            .arg(nSeed).arg(a).arg(r + 1).arg(nStart).arg(nShownSplit).arg(nRanSplit);
                if (bTrace)
                    traceAround(oFaults.lWrongSplits.last(), pSprint->nStart, pSprint->nFinish);
            }
        }
        for (const passagedays::TSprint* pSprint : mByStart) {
            if (!pSprint->measurable())
                continue;
            ++oFaults.nMeasurable;
            if (lKept.contains(pSprint))
                continue;
            oFaults.lLost << QStringLiteral("seed %1: athlete %2 %3 -> %4 -> %5 has no time")
                                 .arg(nSeed).arg(a).arg(pSprint->nStart).arg(pSprint->nSplit).arg(pSprint->nFinish);
            if (bTrace)
                traceAround(oFaults.lLost.last(), pSprint->nStart, pSprint->nFinish);
        }
    }
    qInfo("seed %d: %d sprints, %d with the next athlete sent early, %d late reports, %d stray passages, %d missed splits, "
          "%d missed finishes; %d wrong times, %d wrong splits, %d splits left out, %d of %d finished sprints without a time",
          nSeed, int(oDay.oDay.lSprints.size()), oDay.oDay.nOverlaps, oDay.nLate, int(oDay.oDay.lStrays.size()),
          oDay.nMissedSplits, oDay.nMissedFinishes, int(oFaults.lWrongTimes.size()), int(oFaults.lWrongSplits.size()),
          int(oFaults.lSplitsLeftOut.size()),
          int(oFaults.lLost.size()), oFaults.nMeasurable);
    return oFaults;
}

QTEST_MAIN(TestGeneratedDay)
#include "tst_generatedday.moc"
