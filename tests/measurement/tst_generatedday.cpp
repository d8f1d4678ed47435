// A generated training day played straight into the persons handler, with the
// real station handler on a test master clock and real runs: several hundred
// sprints of twelve athletes from a fixed seed, with the next athlete sent
// while the one before is still on the way, station reports that come late,
// people crossing gates who are not running, and (one day) missed splits and
// finishes. Every stored run is compared with the generator's own truth: each
// run holds its own athlete's time, or no time, never anybody else's; on a day
// without misses every run has its time; no time a sprinter cannot run.
//
// The generator makes no situation that no rule could decide: a passage
// somebody makes close to where a runner is due (a stray crossing of the
// finish just before the runner), a runner overtaking the one ahead, or the
// next athlete sent after a runner whose split went unseen (whose split is the
// next one's then cannot be told until too late). Stray passages come at the
// start gate at any time once the runner there has passed the split, and at
// the other gates only while nobody is on the course (and not after a missed
// finish: the runner might still be on the way, slow, and would take it).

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
#include <memory>
#include <random>

using namespace runtest;

namespace {

constexpr int kAthletes = 12;
constexpr int kSprints = 400;
// Gates at 0, 10 and 30 m: no sprinter is faster than 13 m/s.
constexpr quint32 kFastestSplitMs = 770;    // 10 m
constexpr quint32 kFastestSecondMs = 1539;  // 20 m

struct TSprint
{
    int nAthlete = 0;
    quint32 nStart = 0;
    quint32 nSplit = 0;
    quint32 nFinish = 0;
    quint32 nChoice = 0; // when the coach chose the athlete
    bool bSplitSeen = true;
    bool bFinishSeen = true;
};

// What reaches the handler, in the order it arrives.
struct TFeed
{
    enum Kind { Group, StartSensor, Choice };
    qint64 nArrival = 0;
    Kind eKind = Group;
    int ePosition = 0;
    quint32 nTime = 0;
    int nAthlete = -1;
};

struct TDay
{
    QList<TSprint> lSprints;
    QList<TFeed> lFeeds;
    int nOverlaps = 0;
    int nLate = 0;
    int nStrays = 0;
    int nMissedSplits = 0;
    int nMissedFinishes = 0;
};

TDay generateDay(quint32 nSeed, bool bMisses)
{
    std::mt19937 oRandom(nSeed);
    auto uniform = [&oRandom](qint64 a, qint64 b) { return std::uniform_int_distribution<qint64>(a, b)(oRandom); };
    auto chance = [&oRandom](double p) { return std::bernoulli_distribution(p)(oRandom); };

    TDay oDay;
    auto addGroup = [&](int ePosition, quint32 nTime) {
        TFeed sFeed;
        sFeed.eKind = TFeed::Group;
        sFeed.ePosition = ePosition;
        sFeed.nTime = nTime;
        sFeed.nArrival = nTime + 150;
        if (chance(0.15)) {
            sFeed.nArrival += uniform(300, 2500);
            ++oDay.nLate;
        }
        oDay.lFeeds.append(sFeed);
        if (ePosition == station::Position_Start)
            oDay.lFeeds.append(TFeed{qint64(nTime), TFeed::StartSensor, ePosition, nTime, -1});
    };

    quint32 nClock = 10000;
    int nLast = -1;
    int nBeforeLast = -1;
    for (int i = 0; i < kSprints; ++i) {
        TSprint sRun;
        // Nobody is sent who may still be on the course.
        do {
            sRun.nAthlete = int(uniform(0, kAthletes - 1));
        } while (sRun.nAthlete == nLast || sRun.nAthlete == nBeforeLast);
        nBeforeLast = nLast;
        nLast = sRun.nAthlete;
        const quint32 nSplitMs = quint32(uniform(1150, 1700));
        const quint32 nSecondMs = std::max<quint32>(kFastestSecondMs, quint32(nSplitMs * 2 * uniform(95, 115) / 100));
        if (bMisses) {
            sRun.bSplitSeen = !chance(0.1);
            sRun.bFinishSeen = !chance(0.12);
        }

        const TSprint* pPrev = oDay.lSprints.isEmpty() ? nullptr : &oDay.lSprints.last();
        bool bOverlap = false;
        if (pPrev && pPrev->bFinishSeen && pPrev->bSplitSeen && chance(0.3)) {
            // Sent once the one ahead has passed the split, never to overtake.
            sRun.nStart = quint32(uniform(pPrev->nSplit + 300, pPrev->nFinish - 600));
            sRun.nSplit = sRun.nStart + nSplitMs;
            sRun.nFinish = sRun.nSplit + nSecondMs;
            bOverlap = sRun.nSplit > pPrev->nSplit + 300 && sRun.nFinish > pPrev->nFinish + 300;
        }
        if (bOverlap) {
            ++oDay.nOverlaps;
        } else if (pPrev) {
            // After the one before finished; after a missed finish only once
            // that finish was long due by the runner's own split.
            quint32 nFree = pPrev->nFinish;
            if (!pPrev->bFinishSeen)
                nFree = pPrev->nStart + (pPrev->nFinish - pPrev->nStart) * 17 / 10;
            sRun.nStart = nFree + quint32(uniform(1500, 8000));
        } else {
            sRun.nStart = nClock;
        }
        sRun.nSplit = sRun.nStart + nSplitMs;
        sRun.nFinish = sRun.nSplit + nSecondMs;

        // The coach chooses the athlete during the run before, or after it.
        const quint32 nEarliest = pPrev ? (bOverlap ? pPrev->nSplit + 50 : pPrev->nStart + 200) : sRun.nStart - 3000;
        sRun.nChoice = quint32(uniform(nEarliest, sRun.nStart - 200));
        oDay.lFeeds.append(TFeed{qint64(sRun.nChoice), TFeed::Choice, 0, 0, sRun.nAthlete});

        addGroup(station::Position_Start, sRun.nStart);
        if (sRun.bSplitSeen)
            addGroup(1, sRun.nSplit);
        else
            ++oDay.nMissedSplits;
        if (sRun.bFinishSeen)
            addGroup(station::Position_Finish, sRun.nFinish);
        else
            ++oDay.nMissedFinishes;

        oDay.lSprints.append(sRun);
        nClock = sRun.nFinish;
    }
    for (int i = 0; i + 1 < oDay.lSprints.size(); ++i) {
        const TSprint& sRun = oDay.lSprints.at(i);
        const TSprint& sNext = oDay.lSprints.at(i + 1);
        // Somebody crosses the start once the last runner to start has passed
        // the split, before the next one starts.
        // Once the next athlete is chosen, such a crossing is that athlete's
        // start as far as anyone can tell, until the real one: then nobody
        // crosses another gate before it.
        const quint32 nStrayEnd = std::min(sRun.nFinish, sNext.nStart) - 200;
        bool bStartTaken = false;
        if (sRun.bSplitSeen && sRun.nSplit + 100 < nStrayEnd && chance(0.25)) {
            const quint32 nStray = quint32(uniform(sRun.nSplit + 100, nStrayEnd));
            addGroup(station::Position_Start, nStray);
            // A crossing the choice falls in (80 ms long) is the chosen athlete's too.
            bStartTaken = nStray + 80 >= sNext.nChoice;
            ++oDay.nStrays;
        }
        // Somebody crosses the split or the finish while nobody is on the
        // course (after a missed finish, the runner might still be).
        const quint32 nCourseFree = sRun.bFinishSeen ? sRun.nFinish : sRun.nStart + (sRun.nFinish - sRun.nStart) * 17 / 10;
        if (bStartTaken || !sRun.bFinishSeen || sNext.nStart < nCourseFree + 1500 || !chance(0.3))
            continue;
        addGroup(chance(0.5) ? 1 : station::Position_Finish, quint32(uniform(nCourseFree + 500, sNext.nStart - 500)));
        ++oDay.nStrays;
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
    QTest::addColumn<quint32>("nSeed");
    QTest::addColumn<bool>("bMisses");
    QTest::newRow("a day without misses") << 20261214u << false;
    QTest::newRow("a day with missed splits and finishes") << 1214u << true;
}

void TestGeneratedDay::everyRunIsItsAthletes()
{
    QFETCH(quint32, nSeed);
    QFETCH(bool, bMisses);
    // Another day: GENERATEDDAY_SEED=<n>.
    if (qEnvironmentVariableIsSet("GENERATEDDAY_SEED"))
        nSeed += quint32(qEnvironmentVariableIntValue("GENERATEDDAY_SEED"));
    const TDay oDay = generateDay(nSeed, bMisses);
    const TemplateParams oTemplate = pPersons->templateParams();

    quint32 nGroupId = 1;
    for (const TFeed& sFeed : oDay.lFeeds) {
        nNow = quint32(sFeed.nArrival);
        if (sFeed.eKind == TFeed::Choice) {
            pPersons->selectPlayerRun(lAthletes.at(sFeed.nAthlete), -1);
            continue;
        }
        if (sFeed.eKind == TFeed::StartSensor) {
            pPersons->onStationSensorActivity_slot(oTemplate.gateId(0), station::Position_Start);
            continue;
        }
        EventsGroup oGroup = makeGroup(QStringLiteral("%1+80").arg(sFeed.nTime), nGroupId++);
        const uint nSlot = sFeed.ePosition == station::Position_Finish ? 2u : uint(sFeed.ePosition);
        pPersons->onStationTimeEvent_slot(static_cast<station::TStationID>(oTemplate.gateId(nSlot)),
                                          static_cast<station::TStationPosition>(sFeed.ePosition), &oGroup,
                                          StationConnectionStates::allConnected());
    }

    // GENERATEDDAY_TRACE=1 prints, for each fault, the sprints and reports
    // around it; GENERATEDDAY_AT=<start> does so for a sprint that lost its run.
    const bool bTrace = qEnvironmentVariableIsSet("GENERATEDDAY_TRACE");
    auto traceAround = [&oDay](quint32 nFrom, quint32 nTo) {
        for (const TSprint& o : oDay.lSprints) {
            if (o.nFinish + 9000 > nFrom && o.nStart < nTo + 3000)
                qInfo("sprint a%d %u %u %u %d %d", o.nAthlete, o.nStart, o.nSplit, o.nFinish, o.bSplitSeen,
                      o.bFinishSeen);
        }
        for (const TFeed& f : oDay.lFeeds) {
            if (f.nArrival + 9000 > nFrom && f.nArrival < qint64(nTo) + 4000)
                qInfo("feed @%lld kind %d pos %d t %u a%d", f.nArrival, int(f.eKind), f.ePosition, f.nTime, f.nAthlete);
        }
    };

    // Each athlete's stored runs, in order, against the athlete's sprints: a
    // run with a time has the start and the finish of one of them.
    int nKept = 0;
    int nMeasurable = 0;
    QStringList lWrong;
    for (int a = 0; a < kAthletes; ++a) {
        QList<TSprint> lTruth;
        for (const TSprint& sRun : oDay.lSprints) {
            if (sRun.nAthlete == a)
                lTruth << sRun;
        }
        const TrainingPlayerItem* pItem = pPersons->playerItemById(lAthletes.at(a));
        QList<quint32> lKeptStarts;
        int nTruth = 0;
        for (int r = 0; r < pItem->runCount(); ++r) {
            int nTime = 0;
            uint nStart = 0;
            if (!RunResults::runTime(pItem, r, nTime) || !pItem->run(r)->startTime(nStart))
                continue;
            QList<int> lSplits;
            pPersons->results().playerRunSplitTimes(pItem, r, TableValues::Individuals, lSplits);
            // The athlete's next sprint that started there; the ones skipped on
            // the way are the athlete's runs kept without a time.
            while (nTruth < lTruth.size() && lTruth.at(nTruth).nStart != nStart)
                ++nTruth;
            const TSprint* pSprint = nTruth < lTruth.size() ? &lTruth.at(nTruth++) : nullptr;
            if (!pSprint || !pSprint->bFinishSeen || int(pSprint->nFinish - pSprint->nStart) != nTime) {
                lWrong << QStringLiteral("athlete %1 run %2: %3 ms from %4 is none of the athlete's")
                              .arg(a).arg(r + 1).arg(nTime).arg(nStart);
                if (bTrace)
                    traceAround(nStart, nStart + quint32(nTime));
                break;
            }
            const int nSplit = int(pSprint->nSplit - pSprint->nStart);
            if (!lSplits.isEmpty() && lSplits.first() > 0 && lSplits.first() != nSplit) {
                lWrong << QStringLiteral("athlete %1 run %2: split %3 ms, ran %4").arg(a).arg(r + 1).arg(lSplits.first()).arg(nSplit);
                if (bTrace)
                    traceAround(pSprint->nStart, pSprint->nFinish);
            }
            if (nTime < int(kFastestSplitMs + kFastestSecondMs))
                lWrong << QStringLiteral("athlete %1 run %2: %3 ms is faster than a sprinter").arg(a).arg(r + 1).arg(nTime);
            lKeptStarts << nStart;
            ++nKept;
        }
        for (const TSprint& sRun : lTruth) {
            nMeasurable += sRun.bFinishSeen ? 1 : 0;
            if (bTrace && sRun.bFinishSeen && !lKeptStarts.contains(sRun.nStart)) {
                qInfo("lost a%d %u %u %u", a, sRun.nStart, sRun.nSplit, sRun.nFinish);
                if (qEnvironmentVariableIntValue("GENERATEDDAY_AT") == int(sRun.nStart))
                    traceAround(sRun.nStart, sRun.nFinish);
            }
        }
    }
    qInfo("%d sprints: %d with the next athlete sent early, %d late reports, %d stray passages, %d missed splits, "
          "%d missed finishes; %d runs kept with a time of %d that had a finish",
          int(oDay.lSprints.size()), oDay.nOverlaps, oDay.nLate, oDay.nStrays, oDay.nMissedSplits,
          oDay.nMissedFinishes, nKept, nMeasurable);
    QVERIFY2(lWrong.isEmpty(), qPrintable(lWrong.mid(0, 20).join('\n')));
    if (!bMisses)
        QCOMPARE(nKept, int(oDay.lSprints.size()));
}

QTEST_MAIN(TestGeneratedDay)
#include "tst_generatedday.moc"
