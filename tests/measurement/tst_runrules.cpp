#include "runfactory.h"
#include "runlap.h"
#include "runshuttle.h"
#include "runtesthelpers.h"
#include "systempreferencies.h"
#include "servicesfixture.h"
#include "testworkdir.h"

#include <QtTest>

#include <memory>

using namespace runtest;

namespace {
constexpr int Common = Training::RunType_Common;
constexpr int Shuttle = Training::RunType_Shuttle;
constexpr int Lap = Training::RunType_Lap;
constexpr int Static = Training::StartType_Normal;
constexpr int Flying = Training::StartType_Flying;
constexpr int EcpOn = SystemPreferences::ECP_ON;
constexpr int EcpOff = SystemPreferences::ECP_OFF;
} // namespace

class TestRunRules : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void feedGroups_data();
    void feedGroups();
    void unusableGroupsAreRefused();
    void lapGatesLayout();
    void lapRestartByCovering_data();
    void lapRestartByCovering();
    void shuttleRestartFollowsDirection();
    void splitTimes();
    void setupRefusesBadTemplates();
    void farStampIsNoFinish_data();
    void farStampIsNoFinish();

private:
    std::unique_ptr<Run> makeRun(int eRunType, int eStartType, int eFilter, int nStations, int nLaps = 1);

    std::unique_ptr<servicesfixture::GuardedWorkDir> pWorkDir;
    SystemPreferencies* pPreferences = nullptr;
};

void TestRunRules::initTestCase()
{
    pWorkDir.reset(new servicesfixture::GuardedWorkDir);
    pPreferences = SystemPreferencies::instance();
    pPreferences->load();
}

void TestRunRules::cleanupTestCase()
{
    delete pPreferences;
    pWorkDir.reset();
}

std::unique_ptr<Run> TestRunRules::makeRun(int eRunType, int eStartType, int eFilter, int nStations, int nLaps)
{
    // A run takes the station filter of the settings when it is created.
    SystemPreferences::TSystemSettings sValues = pPreferences->values();
    sValues.eStationFilter = static_cast<SystemPreferences::TStationFilter>(eFilter);
    pPreferences->setValues(sValues);
    return std::unique_ptr<Run>(createRun(nullptr, makeTemplate(eRunType, eStartType, nStations, nLaps)));
}

void TestRunRules::feedGroups_data()
{
    QTest::addColumn<quint32>("base");       // master time of the rows' 0
    QTest::addColumn<int>("runType");
    QTest::addColumn<int>("startType");
    QTest::addColumn<int>("filter");
    QTest::addColumn<int>("stations");
    QTest::addColumn<int>("laps");
    QTest::addColumn<QString>("lostPositions");
    QTest::addColumn<QString>("feeds");      // "pos@start+duration,...; ..."
    QTest::addColumn<QString>("accepted");   // one + or - per feed
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("duration");       // -1: none
    QTest::addColumn<QString>("stamps");     // "pos[:lap]=stamp"
    QTest::addColumn<QString>("announced");
    QTest::addColumn<QString>("direction");  // fwd, bwd or - for runs without one

    // Every row also runs with the receiver's clock wrapping inside it: early (the
    // rows' 3333 is master time 0) and late (7777 is). Times and stamps stay
    // relative to the rows' 0.
    const QList<QPair<const char*, quint32>> lBases{
        {"", 0u}, {" / wrap early", 0u - 3333u}, {" / wrap late", 0u - 7777u}};
    for (const auto& sBase : lBases) {
        const auto row = [&sBase](const char* sName) -> QTestData& {
            return QTest::addRow("%s%s", sName, sBase.first) << sBase.second;
        };
        // Common course 0, 1, 9. Groups used below:
        //   S 0@1000+200,1300+500: first start 1000, longest start 1300, latest end 1800
        //   I 1@3000+100,3200+300: first start 3000, longest start 3200
        //   F 9@6000+50,6100+400:  first start 6000, longest start 6100
        const QString S = "0@1000+200,1300+500";
        const QString I = "1@3000+100,3200+300";
        const QString F = "9@6000+50,6100+400";
        const QString SIF = S + ";" + I + ";" + F;

        // A static start takes the latest end (1800); with the filter on the other gates
        // take the longest start (3200, 6100): 6100 - 1800 = 4300.
        row("common static ECP_ON") << Common << Static << EcpOn << 3 << 1 << "" << SIF << "+++" << 2 << 4300
                                              << "0=1800 1=3200 9=6100" << "A0 S0 A1 A9 F9" << "-";
        // Filter off: first starts 3000, 6000; the static start stays 1800: 4200.
        row("common static ECP_OFF") << Common << Static << EcpOff << 3 << 1 << "" << SIF << "+++" << 2 << 4200
                                               << "0=1800 1=3000 9=6000" << "A0 S0 A1 A9 F9" << "-";
        // Flying start with the filter on: the longest start 1300; 6100 - 1300 = 4800.
        row("common flying ECP_ON") << Common << Flying << EcpOn << 3 << 1 << "" << SIF << "+++" << 2 << 4800
                                              << "0=1300 1=3200 9=6100" << "A0 S0 A1 A9 F9" << "-";
        // Flying start with the filter off: the first start 1000; 6000 - 1000 = 5000.
        row("common flying ECP_OFF") << Common << Flying << EcpOff << 3 << 1 << "" << SIF << "+++" << 2 << 5000
                                               << "0=1000 1=3000 9=6000" << "A0 S0 A1 A9 F9" << "-";
        // A finish whose longest start (1700) lies before the static start (1800) is refused.
        row("common finish before start") << Common << Static << EcpOn << 3 << 1 << "" << S + "; 9@1500+100,1700+150"
                                                    << "+-" << 1 << -1 << "0=1800" << "A0 S0" << "-";
        row("common finish while waiting") << Common << Static << EcpOn << 3 << 1 << "" << F << "-" << 0 << -1
                                                     << "" << "" << "-";
        // Gate 1 at 1500 (before the start 1800) and at 7000 (after the finish 6100) is
        // refused; 3200 is taken after the finish, and 4000 replaces it.
        row("common intermediate window")
            << Common << Static << EcpOn << 3 << 1 << ""
            << S + "; 1@1500+100;" + F + "; 1@7000+100;" + I + "; 1@4000+200" << "+-+-++" << 2 << 4300
            << "0=1800 1=4000 9=6100" << "A0 S0 A9 F9 A1 A1" << "-";
        // A start passage (latest end 4500) after the runner passed gate 1 (3200)
        // is somebody else's: the run keeps its start, 6100 - 1800 = 4300.
        row("common start after a gate is not a restart")
            << Common << Static << EcpOn << 3 << 1 << "" << S + ";" + I + "; 0@4000+100,4200+300;" + F << "++-+" << 2
            << 4300 << "0=1800 1=3200 9=6100" << "A0 S0 A1 A9 F9" << "-";
        // Before the first gate it is a false start: the run starts again at
        // 2500 (latest end), 6100 - 2500 = 3600.
        row("common false start before the first gate")
            << Common << Static << EcpOn << 3 << 1 << "" << S + "; 0@2000+100,2200+300;" + I + ";" + F << "++++" << 2
            << 3600 << "0=2500 1=3200 9=6100" << "A0 S0 A0 S0 A1 A9 F9" << "-";
        // Filter off: the finish takes its first start 10000 (not the longest, 10500):
        // 10000 - 5000 = 5000; a later start candidate (10200) is refused.
        row("common ECP_OFF finish edge") << Common << Flying << EcpOff << 2 << 1 << ""
                                                    << "0@5000+100; 9@10000+100,10500+300; 0@10200+50" << "++-" << 2
                                                    << 5000 << "0=5000 9=10000" << "A0 S0 A9 F9" << "-";
        // A later start (latest end 8100) leaves a finished run alone.
        row("common later start after finish") << Common << Static << EcpOn << 3 << 1 << ""
                                               << S + ";" + F + "; 0@8000+100" << "++-" << 2 << 4300
                                               << "0=1800 9=6100" << "A0 S0 A9 F9" << "-";
        // An earlier start crossing (latest end 1300) reported after the finish
        // changes nothing: the last crossing before the course is the start,
        // whatever order the reports came in.
        row("common earlier start after finish") << Common << Static << EcpOn << 3 << 1 << ""
                                                           << S + ";" + F + "; 0@1200+100" << "++-" << 2 << 4300
                                                           << "0=1800 9=6100" << "A0 S0 A9 F9" << "-";

        // Shuttle 0 <-> 9.
        row("shuttle forward") << Shuttle << Static << EcpOn << 2 << 1 << "" << S + ";" + F << "++" << 2 << 4300
                                         << "0=1800 9=6100" << "A0 S0 A9 F9" << "fwd";
        // Started at 9 (latest end 1800), finished at 0 (longest start 6100): 4300, backward.
        row("shuttle backward") << Shuttle << Static << EcpOn << 2 << 1 << ""
                                          << "9@1000+200,1300+500; 0@6000+50,6100+400" << "++" << 2 << 4300
                                          << "0=6100 9=1800" << "A9 S9 A0 F0" << "bwd";
        // Started at 0 (20000); a group at 9 starting 18000 comes later: replayed, 9 is
        // the start and 0 the finish. The finish is announced in the replay, the start
        // after it: 20000 - 18000 = 2000.
        row("shuttle late far end replays") << Shuttle << Flying << EcpOn << 2 << 1 << ""
                                                      << "0@20000+300; 9@18000+300" << "++" << 2 << 2000
                                                      << "0=20000 9=18000" << "A0 S0 A0 F0 A9 S9" << "bwd";
        // Static start at 0 (latest end 20500); the far end's passage overlaps it: as a
        // start its latest end 20600 is too late, as a finish its longest start 20300 is
        // too early, so the run is replayed with 9 first (stamped 20600), and the 0 group
        // then fits neither rule. The run is started at 9, not finished without a duration.
        row("shuttle overlapping ends") << Shuttle << Static << EcpOn << 2 << 1 << ""
                                                  << "0@20000+500; 9@20300+300" << "+-" << 1 << -1 << "9=20600"
                                                  << "A0 S0" << "bwd";
        row("shuttle end station lost") << Shuttle << Flying << EcpOn << 2 << 1 << "9"
                                                  << "0@1000+300; 9@5000+300" << "--" << 0 << -1 << "" << "" << "fwd";

        // Lap run, start station (slot 0) and gate 1, three laps, single-event groups.
        const QString sLaps = "0@1000+100; 1@2000+100; 0@3000+100; 1@4000+100; 0@5000+100; 1@6000+100; 0@7000+100";
        row("lap three laps") << Lap << Flying << EcpOn << 2 << 3 << "" << sLaps << "+++++++" << 2 << 6000
                                        << "0:0=1000 1:0=2000 15:1=3000 1:1=4000 15:2=5000 1:2=6000 16:3=7000"
                                        << "A0 S0 A1 A15 A1 A15 A1 A16 F16" << "-";
        // Gate 1 of lap 1 (4000) reaches the run after the lap gate of lap 2 (5000): the
        // run is replayed in time order without announcements, then completes normally.
        row("lap late group replays")
            << Lap << Flying << EcpOn << 2 << 3 << ""
            << "0@1000+100; 1@2000+100; 0@3000+100; 0@5000+100; 1@4000+100; 1@6000+100; 0@7000+100" << "+++++++" << 2
            << 6000 << "0:0=1000 1:0=2000 15:1=3000 1:1=4000 15:2=5000 1:2=6000 16:3=7000"
            << "A0 S0 A1 A15 A15 A1 A16 F16" << "-";
        // Gate 1 of the last lap reported after the final gate: the run is replayed with
        // it, and the finish is announced again by the replay.
        row("lap last-lap gate after finish")
            << Lap << Flying << EcpOn << 2 << 3 << ""
            << "0@1000+100; 1@2000+100; 0@3000+100; 1@4000+100; 0@5000+100; 0@7000+100; 1@6000+100" << "+++++++" << 2
            << 6000 << "0:0=1000 1:0=2000 15:1=3000 1:1=4000 15:2=5000 1:2=6000 16:3=7000"
            << "A0 S0 A1 A15 A1 A15 A16 F16 A16 F16" << "-";
        row("lap one lap gate after finish") << Lap << Flying << EcpOn << 2 << 1 << ""
                                                       << "0@1000+100; 0@3000+100; 1@2000+100" << "+++" << 2 << 2000
                                                       << "0:0=1000 1:0=2000 16:1=3000" << "A0 S0 A16 F16 A16 F16" << "-";
        // A start-station passage between the last lap gate and the final gate, reported
        // after the finish, does not move the finish.
        row("lap passage before finish reported late")
            << Lap << Flying << EcpOn << 1 << 2 << "" << "0@1000+100; 0@2000+100; 0@4000+100; 0@3000+100" << "+++-" << 2
            << 3000 << "0:0=1000 15:1=2000 16:2=4000" << "A0 S0 A15 A16 F16" << "-";
        row("lap one lap") << Lap << Flying << EcpOn << 1 << 1 << "" << "0@1000+100; 0@3000+100" << "++" << 2
                                     << 2000 << "0:0=1000 16:1=3000" << "A0 S0 A16 F16" << "-";
        // A lap count of 0 from a file counts as one lap, so the run can finish.
        row("lap count 0") << Lap << Flying << EcpOn << 1 << 0 << "" << "0@1000+100; 0@3000+100" << "++" << 2
                                     << 2000 << "0:0=1000 16:1=3000" << "A0 S0 A16 F16" << "-";
        // Static start (latest end 1100). A covering of exactly 1000 ms is a lap gate
        // (longest start 3000); 1001 ms restarts the run at its latest end 4001.
        row("lap static covering 1000") << Lap << Static << EcpOn << 1 << 2 << ""
                                                  << "0@1000+100; 0@3000+1000" << "++" << 1 << -1
                                                  << "0:0=1100 15:1=3000" << "A0 S0 A15" << "-";
        row("lap static covering 1001") << Lap << Static << EcpOn << 1 << 2 << ""
                                                  << "0@1000+100; 0@3000+1001" << "++" << 1 << -1 << "0:0=4001"
                                                  << "A0 S0 A0 S0" << "-";
        // Two laps: start, lap gate, final gate; a further passage after the finish is refused.
        row("lap passage after finish") << Lap << Flying << EcpOn << 1 << 2 << ""
                                                  << "0@1000+100; 0@2000+100; 0@3000+100; 0@4000+100" << "+++-" << 2
                                                  << 2000 << "0:0=1000 15:1=2000 16:2=3000" << "A0 S0 A15 A16 F16" << "-";
    }
}

void TestRunRules::feedGroups()
{
    QFETCH(quint32, base);
    QFETCH(int, runType);
    QFETCH(int, startType);
    QFETCH(int, filter);
    QFETCH(int, stations);
    QFETCH(int, laps);
    QFETCH(QString, lostPositions);
    QFETCH(QString, feeds);
    QFETCH(QString, accepted);
    QFETCH(int, state);
    QFETCH(int, duration);
    QFETCH(QString, stamps);
    QFETCH(QString, announced);
    QFETCH(QString, direction);

    std::unique_ptr<Run> pRun = makeRun(runType, startType, filter, stations, laps);
    QVERIFY(pRun);
    QCOMPARE(pRun->runState(), 0);
    SignalLog oLog(pRun.get());

    StationConnectionStates oStates = StationConnectionStates::allConnected();
    for (const QString& sLost : lostPositions.split(' ', Qt::SkipEmptyParts))
        oStates.set(sLost.toUInt(), false);

    QString sAccepted;
    for (const auto& feed : parseFeeds(feeds, base))
        sAccepted += pRun->processEvent(static_cast<station::TStationPosition>(feed.first), &feed.second, oStates) ? "+" : "-";
    QCOMPARE(sAccepted, accepted);
    QCOMPARE(pRun->runState(), state);
    int nDuration = -1;
    QCOMPARE(pRun->duration(nDuration), duration >= 0);
    if (duration >= 0)
        QCOMPARE(nDuration, duration);
    QCOMPARE(runtest::stamps(pRun.get(), base), stamps);
    QCOMPARE(oLog.text(), announced);
    bool bForward = false;
    if (direction == "-") {
        QVERIFY(!pRun->isForwardDirection(bForward));
    } else {
        QVERIFY(pRun->isForwardDirection(bForward));
        QCOMPARE(bForward, direction == "fwd");
    }
    // A run of unknown direction runs forward.
    QCOMPARE(pRun->runsForward(), direction != "bwd");
}

void TestRunRules::unusableGroupsAreRefused()
{
    std::unique_ptr<Run> pRun = makeRun(Common, Static, EcpOn, 2);
    EventsGroup oOpen = makeGroup("1000+100");
    oOpen.bFinished = false;
    const StationConnectionStates oAll = StationConnectionStates::allConnected();
    QVERIFY(!pRun->processEvent(station::Position_Start, &oOpen, oAll));
    QVERIFY(!pRun->processEvent(station::Position_Start, nullptr, oAll));
    const EventsGroup oZero = makeGroup("1000+0");
    QVERIFY(!pRun->processEvent(station::Position_Start, &oZero, oAll));
    QCOMPARE(pRun->runState(), 0);
}

void TestRunRules::lapGatesLayout()
{
    std::unique_ptr<Run> pRun = makeRun(Lap, Flying, EcpOn, 2, 3);
    QStringList lGates;
    for (const RunStationEvents* pGate : pRun->stationEvents())
        lGates << QString("%1/%2/%3").arg(pGate->ePosition).arg(pGate->nStationID).arg(pGate->nLapID);
    QCOMPARE(lGates.join(' '), QString("0/11/0 1/12/0 15/11/1 1/12/1 15/11/2 1/12/2 16/11/3"));
    QCOMPARE(pRun->startGate()->ePosition, station::Position_Start);
    QCOMPARE(pRun->finishGate()->ePosition, station::Position_FinalGate);
    int nLap = -1;
    QVERIFY(pRun->currentLap(nLap));
    QCOMPARE(nLap, 0);
}

void TestRunRules::lapRestartByCovering_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<uint>("covered");
    QTest::addColumn<bool>("restarted");

    QTest::newRow("start gate 1001 ms") << 0 << 1001u << true;
    QTest::newRow("start gate 1000 ms") << 0 << 1000u << false;
    QTest::newRow("gate 1 1001 ms") << 1 << 1001u << false;
}

void TestRunRules::lapRestartByCovering()
{
    QFETCH(int, position);
    QFETCH(uint, covered);
    QFETCH(bool, restarted);

    std::unique_ptr<Run> pRun = makeRun(Lap, Flying, EcpOn, 2, 2);
    const StationConnectionStates oAll = StationConnectionStates::allConnected();
    for (const auto& feed : parseFeeds("0@1000+100; 1@2000+100; 0@3000+100"))
        QVERIFY(pRun->processEvent(static_cast<station::TStationPosition>(feed.first), &feed.second, oAll));
    QVERIFY(!pRun->checkRestart(station::Position_Start));
    QCOMPARE(pRun->checkRestartByCovering(static_cast<station::TStationPosition>(position), covered), restarted);
    int nLap = -1;
    pRun->currentLap(nLap);
    QCOMPARE(nLap, restarted ? 0 : 1);
    QCOMPARE(pRun->runState(), restarted ? 0 : 1);
    QCOMPARE(runtest::stamps(pRun.get()).isEmpty(), restarted);
}

void TestRunRules::shuttleRestartFollowsDirection()
{
    std::unique_ptr<Run> pRun = makeRun(Shuttle, Flying, EcpOn, 2);
    const EventsGroup oGroup = makeGroup("1000+300");
    QVERIFY(pRun->processEvent(station::Position_Finish, &oGroup, StationConnectionStates::allConnected()));
    bool bBackward = false;
    QVERIFY(pRun->isBackwardDirection(bBackward));
    QVERIFY(bBackward);
    QVERIFY(!pRun->checkRestart(station::Position_Start));
    QVERIFY(pRun->checkRestart(station::Position_Finish));
    QCOMPARE(pRun->runState(), 0);
    QVERIFY(runtest::stamps(pRun.get()).isEmpty());
}

void TestRunRules::splitTimes()
{
    std::unique_ptr<Run> pRun = makeRun(Common, Static, EcpOn, 4);
    const StationConnectionStates oAll = StationConnectionStates::allConnected();
    for (const auto& feed : parseFeeds("0@1000+800; 1@3000+100; 9@6000+100"))
        QVERIFY(pRun->processEvent(static_cast<station::TStationPosition>(feed.first), &feed.second, oAll));
    int nDuration = 0;
    QVERIFY(pRun->duration(nDuration));
    int nSplit = 0;
    QVERIFY(pRun->splitTime(TRunGate(0, 0, -1), TRunGate(9, 0, -1), nSplit));
    QCOMPARE(nSplit, nDuration);
    QVERIFY(pRun->splitTime(TRunGate(1, 0, -1), TRunGate(0, 0, -1), nSplit));
    QCOMPARE(nSplit, 1800 - 3000);
    // Gate 2 never took a group.
    QVERIFY(!pRun->splitTime(TRunGate(1, 0, -1), TRunGate(2, 0, -1), nSplit));
}

void TestRunRules::setupRefusesBadTemplates()
{
    TemplateParams oTemplate = makeTemplate(Common, Static, 3);
    oTemplate.setGateId(1, 255);
    QVERIFY(!createRun(nullptr, oTemplate));
    QVERIFY(!createRun(nullptr, makeTemplate(Common, Training::StartType_None, 3)));
    QVERIFY(!createRun(nullptr, makeTemplate(Training::RunType_None, Static, 3)));
    QVERIFY(!createRun(nullptr, makeTemplate(Common, Static, 1)));

    // A kind set up from a template of another kind fails at once.
    RunShuttle oShuttle;
    QVERIFY(!oShuttle.init(makeTemplate(Common, Static, 2)));
    QVERIFY(oShuttle.init(makeTemplate(Shuttle, Static, 2)));
    QCOMPARE(oShuttle.runType(), Training::RunType_Shuttle);
}

void TestRunRules::farStampIsNoFinish_data()
{
    QTest::addColumn<int>("runType");
    QTest::addColumn<int>("finishPosition");
    QTest::addColumn<qint64>("farOffset"); // from the start, modulo the clock's 2^32

    // A corrupted report's stamp a day and a millisecond after the start, and the
    // one that read as a run of -117,464,350 ms (4,177,502,946 ms ahead).
    const qint64 nDayAndOne = Run::MaxRunSpanMs + 1;
    const qint64 nWrappedJump = (qint64(1) << 32) - 117464350;
    QTest::newRow("common, a day ahead") << Common << 9 << nDayAndOne;
    QTest::newRow("common, wrapped jump") << Common << 9 << nWrappedJump;
    QTest::newRow("shuttle, a day ahead") << Shuttle << 9 << nDayAndOne;
    QTest::newRow("shuttle, wrapped jump") << Shuttle << 9 << nWrappedJump;
    QTest::newRow("lap, a day ahead") << Lap << 0 << nDayAndOne;
    QTest::newRow("lap, wrapped jump") << Lap << 0 << nWrappedJump;
}

void TestRunRules::farStampIsNoFinish()
{
    QFETCH(int, runType);
    QFETCH(int, finishPosition);
    QFETCH(qint64, farOffset);

    // Flying start at 1000 (filter on: the longest start), then the corrupted
    // passage at the finish, then the real one at 6000.
    std::unique_ptr<Run> pRun = makeRun(runType, Flying, EcpOn, 2);
    QVERIFY(pRun);
    const auto ePosition = static_cast<station::TStationPosition>(finishPosition);
    const StationConnectionStates oAll = StationConnectionStates::allConnected();
    const EventsGroup oStart = makeGroup("1000+100", 1);
    QVERIFY(pRun->processEvent(station::Position_Start, &oStart, oAll));
    const EventsGroup oFar = makeGroup(QString("%1+100").arg(quint32(1000 + farOffset)), 2);
    QVERIFY(!pRun->processEvent(ePosition, &oFar, oAll));
    QUENDAL_VERIFY_LOGGED(*pWorkDir, {QStringLiteral("refused")});
    QCOMPARE(pRun->runState(), int(Run::RunState_Running));
    uint nStart = 0;
    QVERIFY(pRun->startTime(nStart));
    QCOMPARE(nStart, 1000u);

    const EventsGroup oFinish = makeGroup("6000+100", 3);
    QVERIFY(pRun->processEvent(ePosition, &oFinish, oAll));
    int nDuration = 0;
    QVERIFY(pRun->duration(nDuration));
    QCOMPARE(nDuration, 5000);
}

QTEST_GUILESS_MAIN(TestRunRules)
#include "tst_runrules.moc"
