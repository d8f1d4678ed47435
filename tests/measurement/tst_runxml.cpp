/*
 * Checks that a run survives being written to XML and read back, and how reading reacts to bad or
 * unusual input. roundTrip builds a run from a course template and feeds it station passages. It
 * writes the run into a DOM element, reads that into a fresh run created from the run type alone,
 * and compares the re-serialized text and each restored value. readErrors feeds hand-written Run_1
 * elements to a RunGeneral. copyKeepsKindFields copies a lap run into a RunLap. initTestCase must
 * run first: it creates the work folder and loads the preferences singleton that cleanupTestCase
 * deletes.
 */
#include "runfactory.h"
#include "runlap.h"
#include "rungeneral.h"
#include "runtesthelpers.h"
#include "systempreferencies.h"
#include "servicesfixture.h"
#include "testworkdir.h"

#include <QDomDocument>
#include <QtTest>

#include <memory>

using namespace runtest;

namespace {

// Wraps the run in a fresh document whose root is named Run_0, so a written run and a re-read run
// can be compared as plain strings. The optional pResult receives the status of writeXml.
QString runElementText(const Run& oRun, int* pResult = nullptr)
{
    QDomDocument oDoc;
    QDomElement oElement = oDoc.createElement("Run_0");
    oDoc.appendChild(oElement);
    const int nResult = oRun.writeXml(oDoc, oElement);
    if (pResult)
        *pResult = nResult;
    return oDoc.toString(1);
}

} // namespace

class TestRunXml : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void roundTrip_data();
    void roundTrip();
    void readErrors_data();
    void readErrors();
    void copyKeepsKindFields();

private:
    std::unique_ptr<servicesfixture::GuardedWorkDir> pWorkDir;
};

void TestRunXml::initTestCase()
{
    pWorkDir.reset(new servicesfixture::GuardedWorkDir);
    SystemPreferencies::instance()->load();
}

void TestRunXml::cleanupTestCase()
{
    // The singleton is deleted before the work folder is released, the reverse of the order in
    // initTestCase.
    delete SystemPreferencies::instance();
    pWorkDir.reset();
}

void TestRunXml::roundTrip_data()
{
    QTest::addColumn<int>("runType");
    QTest::addColumn<int>("startType");
    QTest::addColumn<int>("stations");
    QTest::addColumn<int>("laps");
    QTest::addColumn<QString>("feeds");

    QTest::newRow("common") << int(Training::RunType_Common) << int(Training::StartType_Normal) << 3 << 1
                            << "0@1000+200,1300+500; 1@3000+100; 9@6000+50,6100+400";
    QTest::newRow("shuttle backward") << int(Training::RunType_Shuttle) << int(Training::StartType_Flying) << 2 << 1
                                      << "9@1000+300; 0@5000+300";
    // Position 0 is fed twice on a two-station, two-lap course, so the run being round-tripped has
    // not finished.
    QTest::newRow("lap unfinished") << int(Training::RunType_Lap) << int(Training::StartType_Flying) << 2 << 2
                                    << "0@1000+100; 1@2000+100; 0@3000+100";
}

void TestRunXml::roundTrip()
{
    QFETCH(int, runType);
    QFETCH(int, startType);
    QFETCH(int, stations);
    QFETCH(int, laps);
    QFETCH(QString, feeds);

    // The template fixes start type, station count and laps. The reader made at 99 gets only the
    // run type, so everything else it has must come from the XML.
    std::unique_ptr<Run> pRun(createRun(nullptr, makeTemplate(runType, startType, stations, laps)));
    QVERIFY(pRun);
    for (const auto& feed : parseFeeds(feeds))
        QVERIFY(pRun->processEvent(static_cast<station::TStationPosition>(feed.first), &feed.second,
                                   StationConnectionStates::allConnected()));
    // These are set after the events so the XML carries values the reader cannot get by default.
    // 7.125 is exact in binary, so the exact float comparison at 104 can hold after the trip
    // through text.
    pRun->setRestTime(45000);
    pRun->setTempoSpeed(7.125f);
    pRun->setFilterMode(SystemPreferences::ECP_OFF);

    int nResult = 0;
    const QString sWritten = runElementText(*pRun, &nResult);
    QCOMPARE(nResult, Status::Success);

    QDomDocument oDoc;
    QVERIFY(oDoc.setContent(sWritten));
    std::unique_ptr<Run> pRead(createRun(nullptr, runType));
    QCOMPARE(pRead->readXml(oDoc.documentElement()), Status::Success);
    // Writing the re-read run must give identical text, so any attribute that is read but not
    // restored shows up here.
    QCOMPARE(runElementText(*pRead), sWritten);
    QCOMPARE(pRead->runState(), pRun->runState());
    QCOMPARE(pRead->restTime(), 45000);
    QCOMPARE(pRead->tempoSpeed(), 7.125f);
    QCOMPARE(pRead->filterMode(), int(SystemPreferences::ECP_OFF));
    QCOMPARE(runtest::stamps(pRead.get()), runtest::stamps(pRun.get()));
    int nA = 0, nB = 0;
    // Both calls return a status and fill an out parameter; the status and the filled value must
    // each agree.
    QCOMPARE(pRead->duration(nA), pRun->duration(nB));
    QCOMPARE(nA, nB);
    bool bA = false, bB = false;
    QCOMPARE(pRead->isForwardDirection(bA), pRun->isForwardDirection(bB));
    QCOMPARE(bA, bB);
}

void TestRunXml::readErrors_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("filter");

    // One finished event group at position 0 with LapID -1. Each failing row changes a single
    // attribute, or the body, around this valid gate.
    const QByteArray sGate = "<StationEvent Position=\"0\" StationID=\"11\" LapID=\"-1\">"
                             "<EventsGroup TimeStamp=\"1000\"><Details ID=\"1\" Finished=\"1\"/>"
                             "<Events><Event StartTime=\"1000\" Duration=\"10\"/></Events></EventsGroup></StationEvent>";
    auto run = [&](const QByteArray& sAttributes, const QByteArray& sBody) {
        return "<Run_1 " + sAttributes + ">" + sBody + "</Run_1>";
    };
    const QByteArray sOk = "RunState=\"1\" RestTime=\"0\" TempoSpeed=\"0\" StartType=\"normal\" ";

    QTest::newRow("numeric filter reads as on") << run(sOk + "RunType=\"common\" FilterMode=\"1\"", sGate)
                                                << Status::Success << int(SystemPreferences::ECP_ON);
    // RunType with surrounding spaces and mixed case is still accepted, and the filter mode also
    // reads from text.
    QTest::newRow("filter text any case") << run(sOk + "RunType=\" Common \" FilterMode=\"ecp_off\"", sGate)
                                          << Status::Success << int(SystemPreferences::ECP_OFF);
    QTest::newRow("lap element into a common run") << run(sOk + "RunType=\"lap\"", sGate) << Status::Failure << -1;
    QTest::newRow("unknown start type")
        << run("RunState=\"1\" RestTime=\"0\" TempoSpeed=\"0\" StartType=\"walking\" RunType=\"common\"", sGate)
        << Status::Failure << -1;
    QTest::newRow("unparsable lap")
        << run(sOk + "RunType=\"common\"", QByteArray(sGate).replace("LapID=\"-1\"", "LapID=\"one\""))
        << Status::Failure << -1;
    QTest::newRow("duplicate gate") << run(sOk + "RunType=\"common\"", sGate + sGate) << Status::Failure << -1;
    QTest::newRow("no gates") << run(sOk + "RunType=\"common\"", "") << Status::Failure << -1;
    QTest::newRow("unparsable run state")
        << run("RunState=\"x\" RestTime=\"0\" TempoSpeed=\"0\" StartType=\"normal\" RunType=\"common\"", sGate)
        << Status::Failure << -1;
}

void TestRunXml::readErrors()
{
    QFETCH(QByteArray, xml);
    QFETCH(int, result);
    QFETCH(int, filter);

    QDomDocument oDoc;
    QVERIFY(oDoc.setContent(xml));
    RunGeneral oRun;
    QCOMPARE(oRun.readXml(oDoc.documentElement()), result);
    // A filter of -1 marks the failing rows, where the filter mode is not checked.
    if (filter >= 0)
        QCOMPARE(oRun.filterMode(), filter);
}

void TestRunXml::copyKeepsKindFields()
{
    std::unique_ptr<Run> pRun(createRun(nullptr, makeTemplate(Training::RunType_Lap, Training::StartType_Flying, 2, 3)));
    for (const auto& feed : parseFeeds("0@1000+100; 1@2000+100; 0@3000+100"))
        pRun->processEvent(static_cast<station::TStationPosition>(feed.first), &feed.second,
                           StationConnectionStates::allConnected());
    RunLap oCopy;
    // copyFrom takes the base Run, but the target is a RunLap, so the current lap and the lap
    // count must be carried over too.
    oCopy.copyFrom(*pRun);
    int nLap = -1;
    QVERIFY(oCopy.currentLap(nLap));
    QCOMPARE(nLap, 1);
    QCOMPARE(oCopy.lapCount(), 3);
    QCOMPARE(runtest::stamps(&oCopy), runtest::stamps(pRun.get()));
    QCOMPARE(oCopy.finishGate()->ePosition, station::Position_FinalGate);
    // The copy is deep: the original's gates can go.
    pRun.reset();
    // Deleting the source first and then comparing against a literal shows that the copy holds its
    // own stamps.
    QCOMPARE(runtest::stamps(&oCopy), QString("0:0=1000 1:0=2000 15:1=3000"));
}

QTEST_GUILESS_MAIN(TestRunXml)
#include "tst_runxml.moc"
