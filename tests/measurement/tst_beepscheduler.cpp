// The beeps around a run, without the persons handler: the tempo beeps and the
// audio start after them by run type and direction, and the audio start that
// ends a rest without tempo.
#include "beepscheduler.h"
#include "coursegeometry.h"
#include "runtesthelpers.h"
#include "systempreferencies.h"
#include "servicesfixture.h"
#include "testworkdir.h"

#include <QtTest>

#include <memory>

using namespace runtest;

namespace {

// Gates 11, 12, 13 with 50 and 50; a lap run closes the lap with 20 more. Rest 2 s.
TemplateParams course(int eRunType)
{
    TemplateParams oTemplate = makeTemplate(eRunType, Training::StartType_Flying, 3);
    oTemplate.setDistance(0, 50);
    oTemplate.setDistance(1, 50);
    oTemplate.setTotalDistance(eRunType == Training::RunType_Lap ? 120 : 100);
    oTemplate.setNrOfRuns(3);
    oTemplate.setRestTime(2);
    oTemplate.setAudioEnabled(true);
    return oTemplate;
}

QString text(const QList<BeepScheduler::TBeep>& lBeeps)
{
    QStringList l;
    for (const BeepScheduler::TBeep& s : lBeeps)
        l << QStringLiteral("%1:%2@%3").arg(s.nStationID).arg(int(s.eType)).arg(s.nTime);
    return l.join(' ');
}

} // namespace

class TestBeepScheduler : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void tempoBeeps_data();
    void tempoBeeps();
    void restAudioStart_data();
    void restAudioStart();

private:
    std::unique_ptr<servicesfixture::GuardedWorkDir> pWorkDir;
};

void TestBeepScheduler::initTestCase()
{
    pWorkDir.reset(new servicesfixture::GuardedWorkDir);
    SystemPreferencies::instance()->load(); // metric: m and m/s
}

void TestBeepScheduler::cleanupTestCase()
{
    delete SystemPreferencies::instance();
    pWorkDir.reset();
}

void TestBeepScheduler::tempoBeeps_data()
{
    QTest::addColumn<int>("runType");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<bool>("moreRuns");
    QTest::addColumn<int>("longFrom"); // ms: a longer rest gets the long audio start
    QTest::addColumn<QString>("beeps"); // "station:type@time" (0 long, 1 short, 2 tempo)

    const int C = Training::RunType_Common;
    const int Sh = Training::RunType_Shuttle;
    // Tempo 5 m/s from 1000: 12 at 50 m (11000), 13 at 100 m (21000), none at 0 m;
    // the audio start at the last tempo beep plus the rest (23000).
    QTest::newRow("common") << C << true << true << 3000 << "12:2@11000 13:2@21000 11:1@23000";
    QTest::newRow("common, long rest") << C << true << true << 1000 << "12:2@11000 13:2@21000 11:0@23000";
    QTest::newRow("common, last run") << C << true << false << 3000 << "12:2@11000 13:2@21000";
    // A shuttle run starts its next run where it ended.
    QTest::newRow("shuttle forward") << Sh << true << true << 3000 << "12:2@11000 13:2@21000 13:1@23000";
    // Backward the distances count from 13: 11 at 100 m, 12 at 50 m, none on 13.
    QTest::newRow("shuttle backward") << Sh << false << true << 3000 << "11:2@21000 12:2@11000 11:1@23000";
    // A lap run's final gate is 11 again, 120 m on; the next run starts at it.
    QTest::newRow("lap") << int(Training::RunType_Lap) << true << true << 3000
                         << "12:2@11000 13:2@21000 11:2@25000 11:1@27000";
}

void TestBeepScheduler::tempoBeeps()
{
    QFETCH(int, runType);
    QFETCH(bool, forward);
    QFETCH(bool, moreRuns);
    QFETCH(int, longFrom);
    QFETCH(QString, beeps);

    TemplateParams oTemplate = course(runType);
    oTemplate.setTempoEnabled(true);
    oTemplate.setTempo(1, 5.0f);
    CourseGeometry oCourse;
    oCourse.setTemplate(oTemplate);
    QVERIFY(oCourse.distancesValid());
    BeepScheduler oBeeps;
    oBeeps.setTemplate(oTemplate);

    BeepScheduler::TRunStart sRun;
    sRun.nRun = 1;
    sRun.bMoreRuns = moreRuns;
    sRun.bForward = forward;
    sRun.nStart = 1000;
    sRun.nLongStartMs = longFrom;
    QList<BeepScheduler::TBeep> lBeeps;
    QCOMPARE(oBeeps.scheduleTempoBeeps(oCourse, sRun, lBeeps), 5.0f);
    QCOMPARE(text(lBeeps), beeps);

    // The first run has no tempo: nothing is scheduled and what was is gone.
    lBeeps.clear();
    sRun.nRun = 0;
    QCOMPARE(oBeeps.scheduleTempoBeeps(oCourse, sRun, lBeeps), 0.0f);
    QVERIFY(lBeeps.isEmpty());
    // Scheduling the tempo run again gives its beeps once, nothing left over.
    sRun.nRun = 1;
    QCOMPARE(oBeeps.scheduleTempoBeeps(oCourse, sRun, lBeeps), 5.0f);
    QCOMPARE(text(lBeeps), beeps);
}

void TestBeepScheduler::restAudioStart_data()
{
    QTest::addColumn<bool>("audio");
    QTest::addColumn<bool>("tempo");
    QTest::addColumn<bool>("atLastGate");
    QTest::addColumn<QString>("beep");

    // Finished at 15000, rest 2 s (short up to 3000 ms).
    QTest::newRow("at the first gate") << true << false << false << "11:1@17000";
    QTest::newRow("at the last gate") << true << false << true << "13:1@17000";
    QTest::newRow("audio off") << false << false << false << "";
    // With tempo the start's own schedule holds the audio start.
    QTest::newRow("tempo on") << true << true << false << "";
}

void TestBeepScheduler::restAudioStart()
{
    QFETCH(bool, audio);
    QFETCH(bool, tempo);
    QFETCH(bool, atLastGate);
    QFETCH(QString, beep);

    TemplateParams oTemplate = course(Training::RunType_Shuttle);
    oTemplate.setAudioEnabled(audio);
    oTemplate.setTempoEnabled(tempo);
    CourseGeometry oCourse;
    oCourse.setTemplate(oTemplate);
    BeepScheduler oBeeps;
    oBeeps.setTemplate(oTemplate);

    BeepScheduler::TBeep sBeep{};
    const bool bDue = oBeeps.restAudioStart(oCourse.gates(), atLastGate, 15000, 3000, sBeep);
    QCOMPARE(bDue ? text({sBeep}) : QString(), beep);
}

QTEST_GUILESS_MAIN(TestBeepScheduler)
#include "tst_beepscheduler.moc"
