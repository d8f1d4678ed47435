// What PAUSE and START do to measuring, through the receiver emulator (the
// fixture: trainingenginefixture.h): PAUSE lets the run under way finish and
// keeps it, START with nobody chosen measures the first row and says so at once.

#include "trainingenginefixture.h"

#include <trainingplayeritem.h>

namespace {

// Ann's sprints on the two-gate course (flying start: a gate's time is where
// its covering begins): 0.800 s, then 0.300 s.
const QString kFirstSprint = QStringLiteral("100 pass 11 80\n900 pass 12 80\n");
const QString kSecondSprint = QStringLiteral("100 pass 11 80\n400 pass 12 80\n");

} // namespace

class TestMeasuringCommands : public QObject, private TrainingEngineFixture
{
    Q_OBJECT

private slots:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void pauseKeepsTheRunUnderWay_data();
    void pauseKeepsTheRunUnderWay();
    void startWithNobodyChosenMeasuresTheFirstRow_data();
    void startWithNobodyChosenMeasuresTheFirstRow();

private:
    TemplateParams restingCourse() const;
    bool waitForRunning() { return QTest::qWaitFor([this]() { return pPersons->isRunInProgress(); }, 15000); }
    qint64 nRestClock = 0;
};

TemplateParams TestMeasuringCommands::restingCourse() const
{
    TemplateParams oTemplate = twoGateCourse();
    oTemplate.setNrOfRuns(3);
    oTemplate.setRestTime(60);
    return oTemplate;
}

void TestMeasuringCommands::pauseKeepsTheRunUnderWay_data()
{
    QTest::addColumn<QString>("commands"); // given while Ann's first run is under way
    QTest::addColumn<Training::TMeassuringState>("stateAfter");
    QTest::addColumn<int>("restAfterFiveSeconds"); // ms of rest counted 5 s after her finish
    QTest::addColumn<QList<int>>("annAfterNextSprint");
    QTest::newRow("no PAUSE") << "" << Training::Measuring << 5000 << QList<int>({800, 300});
    QTest::newRow("PAUSE") << "pause" << Training::Ready << 0 << QList<int>({800});
    QTest::newRow("PAUSE, START") << "pause start" << Training::Measuring << 5000 << QList<int>({800, 300});
}

void TestMeasuringCommands::pauseKeepsTheRunUnderWay()
{
    QFETCH(QString, commands);
    QFETCH(Training::TMeassuringState, stateAfter);
    QFETCH(int, restAfterFiveSeconds);
    QFETCH(QList<int>, annAfterNextSprint);
    // Well past 0: a rest that began before the clock's 0 would read as held.
    nRestClock = 100000;
    pPersons->setRestClock([this]() { return nRestClock; });
    QVERIFY(startTraining(restingCourse()));
    TrainingPlayerItem* pAnn = pPersons->playerItemById(nAnn);
    TrainingPlayerItem* pBob = pPersons->playerItemById(nBob);

    play(kFirstSprint);
    QVERIFY(waitForRunning());
    for (const QString& sCommand : commands.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (sCommand == QLatin1String("pause"))
            pPersons->pauseMeassuring();
        else
            pPersons->startMeassuring();
        // The run goes on under Ann's name.
        QVERIFY(pPersons->isRunInProgress());
        QCOMPARE(pAnn->runCount(), 1);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!pPersons->isRunInProgress(), 15000);
    QCOMPARE(durations(pAnn), QList<int>({800}));
    QCOMPARE(pPersons->meassuringState(), stateAfter);

    // Her rest counts only while measuring.
    nRestClock += 5000;
    pPersons->onRestTime_TimerTimeout_slot();
    QCOMPARE(pAnn->run(0)->restTime(), restAfterFiveSeconds);
    if (stateAfter == Training::Ready) {
        // The run after PAUSE is nobody's: a test run, kept nowhere.
        play(kSecondSprint);
        QTRY_VERIFY_WITH_TIMEOUT(pPersons->ownedRun() && pPersons->ownedRun()->isFinished(), 15000);
        QCOMPARE(durations(pAnn), annAfterNextSprint);
        QCOMPARE(pBob->runCount(), 0);
        // START: Ann runs next, her rest goes on from here.
        pPersons->startMeassuring();
        QCOMPARE(pPersons->currentPlayer(), pAnn);
        nRestClock += 3000;
        pPersons->onRestTime_TimerTimeout_slot();
        QCOMPARE(pAnn->run(0)->restTime(), 3000);
        return;
    }
    play(kSecondSprint);
    QTRY_VERIFY_WITH_TIMEOUT(pAnn->runCount() == 2 && !pPersons->isRunInProgress(), 15000);
    QCOMPARE(durations(pAnn), annAfterNextSprint);
    QCOMPARE(pBob->runCount(), 0);
}

void TestMeasuringCommands::startWithNobodyChosenMeasuresTheFirstRow_data()
{
    QTest::addColumn<QString>("before"); // steps between choosing the persons anew and START
    QTest::addColumn<bool>("start");
    QTest::addColumn<QString>("runner"); // "" for nobody
    QTest::newRow("nobody chosen") << "" << true << "Ann";
    QTest::newRow("Bob clicked") << "clickBob" << true << "Bob";
    QTest::newRow("no START") << "" << false << "";
}

void TestMeasuringCommands::startWithNobodyChosenMeasuresTheFirstRow()
{
    QFETCH(QString, before);
    QFETCH(bool, start);
    QFETCH(QString, runner);
    QVERIFY(startTraining(twoGateCourse()));
    // The persons chosen anew: nobody runs, measuring waits for START.
    GroupPlayerCombIdList lPersons;
    lPersons.addPlayer(nGroup, nAnn);
    lPersons.addPlayer(nGroup, nBob);
    pPersons->setPlayers(lPersons, false);
    QCOMPARE(pPersons->meassuringState(), Training::Ready);
    QVERIFY(!pPersons->currentPlayer());
    TrainingPlayerItem* pAnn = pPersons->playerItemById(nAnn);
    TrainingPlayerItem* pBob = pPersons->playerItemById(nBob);
    QCOMPARE(pPersons->playerItem(0), pAnn);
    for (const QString& sStep : before.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        pPersons->selectPlayerRun(sStep == QLatin1String("clickAnn") ? nAnn : nBob, -1);

    TrainingPlayerItem* pRunner = runner.isEmpty() ? nullptr : (runner == QLatin1String("Ann") ? pAnn : pBob);
    QSignalSpy oHighlight(pPersons, &TrainingPlayersHandler::onPlayerHighlight_signal);
    QList<TrainingPlayerItem*> lShown;
    connect(pPersons, &TrainingPlayersHandler::onRenderer_UpdatePlayerItem_signal, this,
            [&lShown](TrainingPlayerItem* const pItem) { lShown << pItem; });
    if (start) {
        pPersons->startMeassuring();
        QCOMPARE(pPersons->meassuringState(), Training::Measuring);
        // Before any passage: the table marks the runner, the course view names them.
        QCOMPARE(pPersons->currentPlayer(), pRunner);
        QVERIFY(!oHighlight.isEmpty());
        QCOMPARE(oHighlight.last().at(0).toUInt(), pRunner->player()->nID);
        QVERIFY(!lShown.isEmpty());
        QCOMPARE(lShown.last(), pRunner);
    }

    disconnect(pPersons, nullptr, this, nullptr);

    play(kFirstSprint);
    QTRY_VERIFY_WITH_TIMEOUT(pPersons->totalRunCount() + (pPersons->ownedRun() ? 1 : 0) == 1
                                 && !pPersons->isRunInProgress(),
                             15000);
    QCOMPARE(durations(pAnn), pRunner == pAnn ? QList<int>({800}) : QList<int>());
    QCOMPARE(durations(pBob), pRunner == pBob ? QList<int>({800}) : QList<int>());
    // Not measuring, the sprint was a test run of nobody.
    QCOMPARE(pPersons->ownedRun() != nullptr, pRunner == nullptr);
}

QTEST_MAIN(TestMeasuringCommands)
#include "tst_measuringcommands.moc"
