// Runs fed end to end: scripted passages become station reports every 200 ms,
// the station handler hands them to real stations, and each finished events group
// goes to the run as the persons handler would pass it on. The expected gate
// stamps, durations and splits are worked out by hand in the rows' comments.

#include "emulatorscenario.h"
#include "runfactory.h"
#include "resultcodes.h"
#include "runtesthelpers.h"
#include "stationframes.h"
#include "stationhandler.h"
#include "stationreportbuilder.h"
#include "systempreferencies.h"
#include "servicesfixture.h"
#include "testworkdir.h"

#include <QtTest>

#include <map>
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

// Scenario times count from this master time; the expected stamps are written
// relative to it.
constexpr quint32 Base = 10000;
constexpr quint32 ReportPeriod = 200;

// "pos" or "pos:lap"
TRunGate parseGate(const QString& s)
{
    const QStringList l = s.split(':');
    return TRunGate(l.value(0).toInt(), 0, l.size() > 1 ? l.value(1).toInt() : -1);
}
} // namespace

class TestRunsFromReports : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void runFromReports_data();
    void runFromReports();

private:
    std::unique_ptr<servicesfixture::GuardedWorkDir> pWorkDir;
    SystemPreferencies* pPreferences = nullptr;
};

void TestRunsFromReports::initTestCase()
{
    pWorkDir.reset(new servicesfixture::GuardedWorkDir);
    pPreferences = SystemPreferencies::instance();
    pPreferences->load();
}

void TestRunsFromReports::cleanupTestCase()
{
    delete pPreferences;
    pWorkDir.reset();
}

void TestRunsFromReports::cleanup()
{
    delete StationHandler::instance();
}

void TestRunsFromReports::runFromReports_data()
{
    QTest::addColumn<int>("runType");
    QTest::addColumn<int>("startType");
    QTest::addColumn<int>("filter");
    QTest::addColumn<int>("stations"); // gate ids 11, 12, ... by slot
    QTest::addColumn<int>("laps");
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QString>("stamps");
    QTest::addColumn<int>("duration");
    QTest::addColumn<QString>("splits"); // "a-b=ms", gates as "pos[:lap]"
    QTest::addColumn<QString>("announced");
    QTest::addColumn<QString>("direction");

    // Common course: 11 start (0), 12 gate 1, 13 gate 2, 14 finish (9).
    //  start:  body in the beam 2000..3500, then the back foot 3600..3680:
    //          events (2000,1500), (3600,80); latest end 3680.
    //  gate 1: (6000,60), (6100,120), (6300,40): longest start 6100, first start 6000.
    //  gate 2: (10000,50), (10080,100): longest start 10080, first start 10000.
    //  finish: (14000,90), (14110,110), (14250,70): longest 14110, first 14000.
    const QString sCommon = "2000 pass 11 1500 100 80\n"
                            "6000 pass 12 60 40 120 80 40\n"
                            "10000 pass 13 50 30 100\n"
                            "14000 pass 14 90 20 110 30 70\n";
    // The static start takes the latest end (3680); with the filter on the other
    // gates take the longest start: 14110 - 3680 = 10430; splits 6100 - 3680 = 2420,
    // 10080 - 6100 = 3980, 14110 - 10080 = 4030.
    QTest::newRow("common static ECP_ON") << Common << Static << EcpOn << 4 << 1 << sCommon
                                          << "0=3680 1=6100 2=10080 9=14110" << 10430
                                          << "0-1=2420 1-2=3980 2-9=4030 0-9=10430"
                                          << "A0 S0 A1 A2 A9 F9" << "-";
    // Filter off: the start still takes the latest end, the others the first start:
    // 14000 - 3680 = 10320; splits 2320, 4000, 4000.
    QTest::newRow("common static ECP_OFF") << Common << Static << EcpOff << 4 << 1 << sCommon
                                           << "0=3680 1=6000 2=10000 9=14000" << 10320
                                           << "0-1=2320 1-2=4000 2-9=4000 0-9=10320"
                                           << "A0 S0 A1 A2 A9 F9" << "-";

    // Lap course: 11 start, lap and final gate (0), 12 gate 1; three laps, flying
    // start, single coverings of 80 ms, so every stamp is a covering's start.
    // Station 12's reports are held back from 18000 to 27000: its passage at 19000
    // (gate 1 of lap 1) arrives after the lap gate of lap 2 (25000), lies between
    // the start (2000) and the last gate taken (25000), and replays the run in time
    // order without announcements. Laps 2000 -> 13000 -> 25000 -> 38000: 11000,
    // 12000, 13000; duration 36000; gate 1 of lap 1 is 6000 after its lap gate.
    QTest::newRow("lap flying late group replays")
        << Lap << Flying << EcpOn << 2 << 3
        << "2000 pass 11 80\n7000 pass 12 80\n13000 pass 11 80\n18000 delay 12 9000\n19000 pass 12 80\n"
           "25000 pass 11 80\n32000 pass 12 80\n38000 pass 11 80\n"
        << "0:0=2000 1:0=7000 15:1=13000 1:1=19000 15:2=25000 1:2=32000 16:3=38000" << 36000
        << "0:0-15:1=11000 15:1-15:2=12000 15:2-16:3=13000 15:1-1:1=6000 0:0-16:3=36000"
        << "A0 S0 A1 A15 A15 A1 A16 F16" << "-";

    // Shuttle 11 (0) <-> 12 (9).
    // Forward, flying, filter on: 0 at 2000; 9 takes its longest start 9080
    // ((9000,50), (9080,100)): 7080.
    QTest::newRow("shuttle forward") << Shuttle << Flying << EcpOn << 2 << 1
                                     << "2000 pass 11 80\n9000 pass 12 50 30 100\n" << "0=2000 9=9080" << 7080
                                     << "0-9=7080" << "A0 S0 A9 F9" << "fwd";
    // Backward, static, filter off: started at 9 with the latest end 3680, finished
    // at 0 with the first start 9000: 5320.
    QTest::newRow("shuttle backward") << Shuttle << Static << EcpOff << 2 << 1
                                      << "2000 pass 12 1500 100 80\n9000 pass 11 50 30 100\n" << "0=9000 9=3680"
                                      << 5320 << "9-0=5320" << "A9 S9 A0 F0" << "bwd";
    // Station 12 is held back from 2000 to 8000: the run starts at 0 (5000), then
    // the far end's passage at 3000 arrives. It is earlier than the start, so the
    // run is replayed: 9 becomes the start, 0 the finish (announced in the replay),
    // then the new start is announced: 5000 - 3000 = 2000, backward.
    QTest::newRow("shuttle late far end replays")
        << Shuttle << Flying << EcpOn << 2 << 1 << "2000 delay 12 6000\n3000 pass 12 80\n5000 pass 11 80\n"
        << "0=5000 9=3000" << 2000 << "9-0=2000" << "A0 S0 A0 F0 A9 S9" << "bwd";
}

void TestRunsFromReports::runFromReports()
{
    QFETCH(int, runType);
    QFETCH(int, startType);
    QFETCH(int, filter);
    QFETCH(int, stations);
    QFETCH(int, laps);
    QFETCH(QString, scenario);
    QFETCH(QString, stamps);
    QFETCH(int, duration);
    QFETCH(QString, splits);
    QFETCH(QString, announced);
    QFETCH(QString, direction);

    EmulatorScenario oScenario;
    QString sError;
    QVERIFY2(oScenario.parse(scenario, &sError), qPrintable(sError));

    SystemPreferences::TSystemSettings sValues = pPreferences->values();
    sValues.eStationFilter = static_cast<SystemPreferences::TStationFilter>(filter);
    pPreferences->setValues(sValues);
    const TemplateParams oTemplate = makeTemplate(runType, startType, stations, laps);
    std::unique_ptr<Run> pRun(createRun(nullptr, oTemplate));
    QVERIFY(pRun);
    SignalLog oLog(pRun.get());

    quint32 nNow = Base;
    StationHandler* pHandler = StationHandler::instance();
    pHandler->setMasterClock([&nNow](quint32& t) {
        t = nNow;
        return true;
    });
    QCOMPARE(pHandler->createStations(oTemplate), Status::Success);
    connect(pHandler, &StationHandler::onStationTimeEvent_signal, pRun.get(),
            [&](station::TStationID, station::TStationPosition ePosition, EventsGroup* pGroup,
                StationConnectionStates oStates) { pRun->processEvent(ePosition, pGroup, oStates); });

    // One reporting station per gate id; passages are queued up front and reported
    // once they are over. A delay holds a station's reports back for a while.
    std::map<quint8, StationReportBuilder> mBuilders;
    std::map<quint8, QPair<quint32, quint32>> mHeld;
    quint32 nEnd = Base;
    for (int i = 0; i < stations; ++i)
        mBuilders.emplace(quint8(11 + i), StationReportBuilder(quint8(11 + i), Base));
    for (const TScenarioEvent& ev : oScenario.events()) {
        QVERIFY(mBuilders.count(ev.nStationID));
        const quint32 nAt = Base + quint32(ev.nTimeMs);
        if (ev.eKind == TScenarioEvent::Pass) {
            mBuilders.at(ev.nStationID).addPassage(ev.coverings(Base));
            nEnd = qMax(nEnd, ev.coverings(Base).last().nStart + ev.coverings(Base).last().nDuration);
        } else {
            QCOMPARE(ev.eKind, TScenarioEvent::Delay);
            mHeld[ev.nStationID] = qMakePair(nAt, nAt + quint32(ev.nDurationMs));
            nEnd = qMax(nEnd, nAt + quint32(ev.nDurationMs));
        }
    }
    for (; nNow <= nEnd + 5 * ReportPeriod; nNow += ReportPeriod) {
        for (auto& station : mBuilders) {
            const auto held = mHeld.find(station.first);
            if (held != mHeld.end() && nNow >= held->second.first && nNow < held->second.second)
                continue;
            const QByteArray aPayload = station.second.reportAt(nNow);
            const ser_com_messages::TMessage m = stationframes::stationDataFrame(aPayload);
            pHandler->onRF_MessageReceived_slot(m);
        }
    }
    for (auto& station : mBuilders)
        QVERIFY(!station.second.hasPendingPassages());

    QCOMPARE(runtest::stamps(pRun.get(), Base), stamps);
    QCOMPARE(pRun->runState(), int(Run::RunState_Finished));
    int nDuration = -1;
    QVERIFY(pRun->duration(nDuration));
    QCOMPARE(nDuration, duration);
    QStringList lSplits;
    for (const QString& sSplit : splits.split(' ', Qt::SkipEmptyParts)) {
        const QStringList lGates = sSplit.section('=', 0, 0).split('-');
        int nSplit = 0;
        QVERIFY2(pRun->splitTime(parseGate(lGates.value(0)), parseGate(lGates.value(1)), nSplit), qPrintable(sSplit));
        lSplits << QString("%1-%2=%3").arg(lGates.value(0), lGates.value(1)).arg(nSplit);
    }
    QCOMPARE(lSplits.join(' '), splits);
    QCOMPARE(oLog.text(), announced);
    bool bForward = false;
    if (direction == "-") {
        QVERIFY(!pRun->isForwardDirection(bForward));
    } else {
        QVERIFY(pRun->isForwardDirection(bForward));
        QCOMPARE(bForward, direction == "fwd");
    }
}

QTEST_GUILESS_MAIN(TestRunsFromReports)
#include "tst_runsfromreports.moc"
