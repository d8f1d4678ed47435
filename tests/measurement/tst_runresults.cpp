// The results of runs on a course, without the persons handler: a person's
// average, best run and average speed over a table of runs, the gates each split
// column runs between, and the split values of a run that went backward.
#include "coursegeometry.h"
#include "player.h"
#include "runfactory.h"
#include "runresults.h"
#include "runtesthelpers.h"
#include "systempreferencies.h"
#include "servicesfixture.h"
#include "testworkdir.h"
#include "trainingplayeritem.h"

#include <QtTest>

#include <memory>

using namespace runtest;

namespace {

// Common course 11, 12, 13 with 50 and 50: 100 in all.
TemplateParams course(int eRunType, int nFirstSegment = 50)
{
    TemplateParams oTemplate = makeTemplate(eRunType, Training::StartType_Flying, 3);
    oTemplate.setDistance(0, static_cast<uint>(nFirstSegment));
    oTemplate.setDistance(1, 50);
    oTemplate.setTotalDistance(100);
    return oTemplate;
}

// "4000" a run finished after 4000 ms, "-" a run being timed.
Run* makeRun(const TemplateParams& oTemplate, const QString& sRun)
{
    Run* pRun = createRun(nullptr, oTemplate);
    const StationConnectionStates oAll = StationConnectionStates::allConnected();
    const EventsGroup oStart = makeGroup("1000+50");
    pRun->processEvent(station::Position_Start, &oStart, oAll);
    if (sRun != "-") {
        const EventsGroup oFinish = makeGroup(QString::number(1000 + sRun.toInt()) + "+50", 2);
        pRun->processEvent(station::Position_Finish, &oFinish, oAll);
    }
    return pRun;
}

} // namespace

class TestRunResults : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void personResults_data();
    void personResults();
    void splitColumns_data();
    void splitColumns();
    void backwardRunSplits_data();
    void backwardRunSplits();

private:
    std::unique_ptr<servicesfixture::GuardedWorkDir> pWorkDir;
};

void TestRunResults::initTestCase()
{
    pWorkDir.reset(new servicesfixture::GuardedWorkDir);
    SystemPreferencies::instance()->load(); // metric: m and m/s
}

void TestRunResults::cleanupTestCase()
{
    delete SystemPreferencies::instance();
    pWorkDir.reset();
}

void TestRunResults::personResults_data()
{
    QTest::addColumn<QString>("runs");
    QTest::addColumn<int>("average"); // ms; -1 none
    QTest::addColumn<QString>("best"); // "ms@run"
    QTest::addColumn<double>("speed"); // average m/s; -1 none

    QTest::newRow("no runs") << "" << -1 << "none" << -1.0;
    QTest::newRow("only a run being timed") << "-" << -1 << "none" << -1.0;
    // The run being timed has no duration: it counts for nothing.
    QTest::newRow("a run being timed") << "4000 -" << 4000 << "4000@0" << 25.0;
    // A first run left without a finish hides none of the later ones.
    QTest::newRow("an unfinished first run") << "- 4000 2000" << 3000 << "2000@2" << 37.5;
    // The first of equal best runs; speeds 25, 50, 20, 50.
    QTest::newRow("best and average") << "4000 2000 5000 2000" << 3250 << "2000@1" << 36.25;
    // 5000 / 3 rounds down; speeds 100, 50, 50.
    QTest::newRow("average rounds down") << "1000 2000 2000" << 1666 << "1000@0" << 200.0 / 3;
}

void TestRunResults::personResults()
{
    QFETCH(QString, runs);
    QFETCH(int, average);
    QFETCH(QString, best);
    QFETCH(double, speed);

    const TemplateParams oTemplate = course(Training::RunType_Common);
    CourseGeometry oCourse;
    oCourse.setTemplate(oTemplate);
    const RunResults oResults(oCourse);
    Player oPlayer(1);
    TrainingPlayerItem oItem(nullptr, &oPlayer, 10);
    for (const QString& sRun : runs.split(' ', Qt::SkipEmptyParts))
        QVERIFY(oItem.addRun(makeRun(oTemplate, sRun)));

    int nAverage = -1;
    QCOMPARE(RunResults::averageRunTime(&oItem, nAverage), average >= 0);
    QCOMPARE(nAverage, qMax(0, average));
    int nBest = -1;
    int nIndex = -2;
    const bool bBest = RunResults::bestRunTime(&oItem, nBest, nIndex);
    QCOMPARE(bBest ? QStringLiteral("%1@%2").arg(nBest).arg(nIndex) : QStringLiteral("none"), best);
    double fSpeed = -1.0;
    QCOMPARE(oResults.averageSpeed(&oItem, fSpeed), speed >= 0);
    QCOMPARE(fSpeed, qMax(0.0, speed));
}

void TestRunResults::splitColumns_data()
{
    QTest::addColumn<int>("gates");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("count");   // split columns of the results table
    QTest::addColumn<QString>("pairs"); // gate indexes of splits 1 .. gates - 1

    const int I = TableValues::Individuals;
    const int S = TableValues::Sums;
    QTest::newRow("individuals forward") << 4 << true << I << 3 << "0-1 1-2 2-3";
    QTest::newRow("individuals backward") << 4 << false << I << 3 << "3-2 2-1 1-0";
    // The table shows the sums up to the last intermediate gate; the report's
    // "Time Sum" goes on to the finish (the last pair).
    QTest::newRow("sums forward") << 4 << true << S << 2 << "0-1 0-2 0-3";
    QTest::newRow("sums backward") << 4 << false << S << 2 << "3-2 3-1 3-0";
    QTest::newRow("two gates, sums") << 2 << true << S << 0 << "0-1";
    QTest::newRow("one gate") << 1 << true << I << 0 << "";
    QTest::newRow("final only") << 4 << true << int(TableValues::FinalOnly) << 0 << "";
    QTest::newRow("mode not set") << 4 << true << int(TableValues::InterimMode_NotSet) << 0 << "";
}

void TestRunResults::splitColumns()
{
    QFETCH(int, gates);
    QFETCH(bool, forward);
    QFETCH(int, mode);
    QFETCH(int, count);
    QFETCH(QString, pairs);

    const auto eMode = static_cast<TableValues::InterimMode>(mode);
    QCOMPARE(RunResults::splitCount(gates, eMode), count);
    if (pairs.isEmpty())
        return;
    QStringList lPairs;
    for (int k = 1; k < gates; ++k) {
        const QPair<int, int> p = RunResults::splitGateIndexes(gates, forward, eMode, k);
        lPairs << QStringLiteral("%1-%2").arg(p.first).arg(p.second);
    }
    QCOMPARE(lPairs.join(' '), pairs);
}

void TestRunResults::backwardRunSplits_data()
{
    QTest::addColumn<int>("firstSegment");
    QTest::addColumn<QString>("speeds"); // Individuals, m/s

    QTest::newRow("distances known") << 50 << "25 16.67";
    // A course whose segments do not add up gives no split speed at all.
    QTest::newRow("distances wrong") << 40 << "0 0";
}

void TestRunResults::backwardRunSplits()
{
    QFETCH(int, firstSegment);
    QFETCH(QString, speeds);

    // A shuttle run from 13 (1000) past 12 (3000) to 11 (6000).
    const TemplateParams oTemplate = course(Training::RunType_Shuttle, firstSegment);
    CourseGeometry oCourse;
    oCourse.setTemplate(oTemplate);
    const RunResults oResults(oCourse);
    std::unique_ptr<Run> pRun(createRun(nullptr, oTemplate));
    for (const auto& feed : parseFeeds("9@1000+50; 1@3000+50; 0@6000+50"))
        QVERIFY(pRun->processEvent(static_cast<station::TStationPosition>(feed.first), &feed.second,
                                   StationConnectionStates::allConnected()));
    QVERIFY(!pRun->runsForward());

    QList<int> lTimes;
    QVERIFY(oResults.runSplitTimes(pRun.get(), TableValues::Individuals, lTimes));
    QCOMPARE(lTimes, (QList<int>{2000, 3000}));
    QVERIFY(oResults.runSplitTimes(pRun.get(), TableValues::Sums, lTimes));
    QCOMPARE(lTimes, QList<int>{2000});
    QVERIFY(oResults.runSplitTimes(pRun.get(), TableValues::FinalOnly, lTimes));
    QVERIFY(lTimes.isEmpty());
    QVERIFY(!oResults.runSplitTimes(pRun.get(), TableValues::InterimMode_NotSet, lTimes));

    QList<float> lSpeeds;
    QVERIFY(oResults.runSplitSpeeds(pRun.get(), TableValues::Individuals, lSpeeds));
    QStringList lTexts;
    for (float f : qAsConst(lSpeeds))
        lTexts << QString::number(double(f), 'f', 2).remove(QRegularExpression("\\.?0+$"));
    QCOMPARE(lTexts.join(' '), speeds);
    // The report's last "Time Sum" split: from the start end (13) to the finish (11).
    TRunGate sA, sB;
    int nSplit = 0;
    QVERIFY(oResults.splitGates(pRun.get(), TableValues::Sums, 2, sA, sB));
    QVERIFY(pRun->splitTime(sA, sB, nSplit));
    QCOMPARE(nSplit, 5000);
}

QTEST_GUILESS_MAIN(TestRunResults)
#include "tst_runresults.moc"
