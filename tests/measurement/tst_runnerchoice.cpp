// The person chosen to run next, by a click in the results table or by a tag
// read, gets the run that the next start passage begins, also when the run in
// progress never reaches its finish; without a choice a new start passage is a
// restart of the same person's run. Each person's runs are compared with the
// scenario's times in memory, after a save and a reopen, and (one training) in
// the workbook, which check_report.py reads cell by cell (the fixture:
// trainingenginefixture.h).

#include "trainingenginefixture.h"

namespace {

const QString kOut = QStringLiteral(QUENDAL_REPORT_OUT);

} // namespace

class TestRunnerChoice : public QObject, private TrainingEngineFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void nextStartBelongsToTheChosenPerson_data();
    void nextStartBelongsToTheChosenPerson();
};

void TestRunnerChoice::initTestCase()
{
    // Not emptied here: the rows run as processes of their own side by side, and
    // one row's start must not remove the workbook another row has just written.
    QVERIFY(QDir().mkpath(kOut));
}

void TestRunnerChoice::nextStartBelongsToTheChosenPerson_data()
{
    QTest::addColumn<QString>("sChoice");  // "click", "tag" (read at gate 11 by the scenario) or "none"
    QTest::addColumn<bool>("bAfterRestart"); // the choice comes once Ann's run shows no time any more
    QTest::addColumn<QString>("sScenario");
    QTest::addColumn<QString>("sAnn");
    QTest::addColumn<QString>("sBob");
    QTest::addColumn<QString>("sWorkbook"); // written to the report folder when named

    // Ann starts at 500 and takes the split at 1500; in the first rows she misses
    // the finish. Bob runs 4000 -> 5200 -> 6500 (2500: 1200 + 1300), then
    // 8500 -> 9500 -> 10600 (2100: 1000 + 1100): a sprinter's steady pace.
    const QString sAnnMisses = QStringLiteral("500 pass 11 80\n1500 pass 12 80\n");
    const QString sBob = QStringLiteral("5200 pass 12 80\n6500 pass 13 80\n"
                                        "8500 pass 11 80\n9500 pass 12 80\n10600 pass 13 80\n");
    const QString sBobsRuns = QStringLiteral("2500:1200/1300 2100:1000/1100");
    // Chosen while Ann runs: Bob's start is his; her run, with no finish, is
    // removed once no report can give it one.
    QTest::newRow("click while Ann runs") << "click" << false << sAnnMisses + "4000 pass 11 80\n" + sBob << ""
                                          << sBobsRuns << "runner_choice";
    QTest::newRow("tag while Ann runs") << "tag" << false
                                        << sAnnMisses + "2500 rfid 11 0A0B0C0D0E\n4000 pass 11 80\n" + sBob << ""
                                        << sBobsRuns << "";
    // Nobody chosen during Ann's run: it is removed (the views show no time for
    // it) once no report can give it a finish, some 8.5 s in. The choice comes
    // then; Bob steps into the start beam at 10000 and leaves it at 11000
    // (flying start, filter on: his start is 10000): the same runs 6000 later.
    const QString sBobLater = QStringLiteral("10000 pass 11 1000\n11200 pass 12 80\n12500 pass 13 80\n"
                                             "14500 pass 11 80\n15500 pass 12 80\n16600 pass 13 80\n");
    QTest::newRow("click once Ann's run shows no time")
        << "click" << true << sAnnMisses + sBobLater << "" << sBobsRuns << "";
    QTest::newRow("tag once Ann's run shows no time")
        << "tag" << true << sAnnMisses + "10500 rfid 11 0A0B0C0D0E\n" + sBobLater << "" << sBobsRuns << "";
    // Controls: Ann finishes at 2600 (2100: 1000 + 1100), Bob is current from then on.
    const QString sAnnFinishes = QStringLiteral("500 pass 11 80\n1500 pass 12 80\n2600 pass 13 80\n");
    QTest::newRow("click while Ann runs, Ann finishes")
        << "click" << false << sAnnFinishes + "4000 pass 11 80\n" + sBob << "2100:1000/1100" << sBobsRuns << "";
    QTest::newRow("tag while Ann runs, Ann finishes")
        << "tag" << false << sAnnFinishes + "2500 rfid 11 0A0B0C0D0E\n4000 pass 11 80\n" + sBob << "2100:1000/1100"
        << sBobsRuns << "";
    // Bob as before: his first second leg far slower than his split (1200 +
    // 2100 over 10 + 10 m, well before he would be given up), still his time.
    // His second start 1.2 s after his finish is sooner than anyone runs back
    // 20 m to the start (1.54 s): not his, nor the passages after it.
    QTest::newRow("click while Ann runs, Bob slows down")
        << "click" << false
        << sAnnMisses + "4000 pass 11 80\n5200 pass 12 80\n7300 pass 13 80\n8500 pass 11 80\n9500 pass 12 80\n11000 pass 13 80\n"
        << "" << "3300:1200/2100" << "";
    // The same day with his second start 2.5 s after his finish: both runs his.
    QTest::newRow("click while Ann runs, Bob slows down, back in time")
        << "click" << false
        << sAnnMisses + "4000 pass 11 80\n5200 pass 12 80\n7300 pass 13 80\n9800 pass 11 80\n10800 pass 12 80\n12300 pass 13 80\n"
        << "" << "3300:1200/2100 2500:1000/1500" << "";
    // Nobody chosen: every new start passage restarts Ann's run (a false start);
    // Bob's passages are hers, which the coach would have to correct.
    QTest::newRow("nobody chosen restarts Ann's run")
        << "none" << false << sAnnMisses + "4000 pass 11 80\n" + sBob << sBobsRuns << ""
        << "";
}

void TestRunnerChoice::nextStartBelongsToTheChosenPerson()
{
    QFETCH(QString, sChoice);
    QFETCH(bool, bAfterRestart);
    QFETCH(QString, sScenario);
    QFETCH(QString, sAnn);
    QFETCH(QString, sBob);
    QFETCH(QString, sWorkbook);

    // No workbook of an earlier run may stand in for one this run fails to write.
    const QString sWorkbookFile = sWorkbook + QLatin1String(".xlsx");
    if (!sWorkbook.isEmpty()) {
        QFile::remove(kOut + '/' + sWorkbookFile);
        QVERIFY(!QFile::exists(kOut + '/' + sWorkbookFile));
    }

    QVERIFY(startTraining(threeGateCourse(QStringLiteral("Flying 20"), Training::StartType_Flying, 10, 20)));
    TrainingPlayerItem* pAnn = pPersons->playerItemById(nAnn);
    TrainingPlayerItem* pBob = pPersons->playerItemById(nBob);
    pPersons->selectPlayerRun(nAnn, -1);
    QCOMPARE(pPersons->currentPlayer(), pAnn);

    // The course view is told to clear the run shown when the run in progress
    // loses its start: from then on it shows no time for it.
    bool bRunCleared = false;
    connect(pPersons, &TrainingPlayersHandler::onRenderer_UpdateRun_signal, this,
            [&bRunCleared](Run* pRun, RunStationEvents*) { bRunCleared |= (pRun == nullptr); });
    QList<uint> lHighlighted;
    connect(pPersons, &TrainingPlayersHandler::onPlayerHighlight_signal, this,
            [&lHighlighted](uint nId) { lHighlighted << nId; });

    play(sScenario);
    // Ann's run has its split: the choice comes during her run.
    auto annHasSplit = [pAnn]() {
        if (pAnn->runCount() != 1)
            return false;
        const QList<RunStationEvents*>& lGates = pAnn->run(0)->stationEvents();
        return std::any_of(lGates.cbegin(), lGates.cend(), [](const RunStationEvents* pGate) {
            return station::isIntermediatePosition(pGate->ePosition) && pGate->nTimeStamp != 0;
        });
    };
    QTRY_VERIFY_WITH_TIMEOUT(annHasSplit(), 15000);
    QVERIFY(pPersons->isRunInProgress());
    bRunCleared = false;
    if (bAfterRestart) {
        QTRY_VERIFY_WITH_TIMEOUT(bRunCleared, 15000);
        QVERIFY(!pPersons->isRunInProgress());
    }
    if (sChoice == QLatin1String("click")) {
        pPersons->selectPlayerRun(nBob, -1);
    } else if (sChoice == QLatin1String("tag")) {
        QTRY_VERIFY_WITH_TIMEOUT(lHighlighted.contains(nBob), 15000);
    }
    if (sChoice != QLatin1String("none")) {
        QVERIFY(lHighlighted.contains(nBob));
        // Once the run shows no time, the choice takes effect at once.
        if (bAfterRestart)
            QCOMPARE(pPersons->currentPlayer(), pBob);
    }

    // Bob's two runs are measured: the second finishes a second before this.
    const quint32 nEnd =
        sScenario.trimmed().section(QLatin1Char('\n'), -1).section(QLatin1Char(' '), 0, 0).toUInt() + 1000;
    QTRY_VERIFY_WITH_TIMEOUT(pEmulator->masterClock() > nBase + nEnd, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(!pPersons->isRunInProgress(), 5000);
    // Ann's run without a finish goes once no report can give it one.
    QTRY_COMPARE_WITH_TIMEOUT(runsText(pPersons, nAnn), sAnn, 15000);
    QCOMPARE(runsText(pPersons, nBob), sBob);
    if (sChoice != QLatin1String("none")) {
        QCOMPARE(pPersons->currentPlayer(), pBob);
        QCOMPARE(lHighlighted.last(), nBob);
    }
    disconnect(pPersons, nullptr, this, nullptr);

    // What is stored is what was measured: saved, opened again, compared again.
    checkStoredRuns(sAnn, sBob, sWorkbook.isEmpty() ? QString() : sWorkbookFile, kOut);
}

QTEST_MAIN(TestRunnerChoice)
#include "tst_runnerchoice.moc"
