// The person chosen before START, by a click in the table or by a tag, is the
// person START measures: whatever the gates report in between (a walk-in
// through the start gate that starts a test run, a walk back through the
// finish gate, a run under way at PAUSE that never finishes), and the table is
// told so.
// Through the receiver emulator (the fixture: trainingenginefixture.h).

#include "trainingenginefixture.h"

class TestChoiceBeforeStart : public QObject, private TrainingEngineFixture
{
    Q_OBJECT

private slots:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void chosenPersonIsMeasured_data();
    void chosenPersonIsMeasured();
};

void TestChoiceBeforeStart::chosenPersonIsMeasured_data()
{
    // Steps while not measuring, then START, then Bob's sprint. "click" and
    // "tag" choose Bob; "walk-in" passes the start gate (a test run starts),
    // "walk-back" passes the finish gate (ends the test run, or opens a run
    // that waits for a start); "annRuns" is Ann's start while measuring.
    QTest::addColumn<QString>("steps");
    QTest::newRow("tag, START") << "pause tag";
    QTest::newRow("click, START") << "pause click";
    QTest::newRow("tag, walk-in, START") << "pause tag walk-in";
    QTest::newRow("click, walk-back, START") << "pause click walk-back";
    QTest::newRow("tag, walk-in, STOP TEST, START") << "pause tag walk-in stop";
    QTest::newRow("walk-in, tag, walk-back, START") << "pause walk-in tag walk-back";
    QTest::newRow("Ann runs, tag, PAUSE, START") << "annRuns tag pause";
    QTest::newRow("Ann runs, click, PAUSE, START") << "annRuns click pause";
}

void TestChoiceBeforeStart::chosenPersonIsMeasured()
{
    QFETCH(QString, steps);
    QVERIFY(startTraining(twoGateCourse()));
    TrainingPlayerItem* pAnn = pPersons->playerItemById(nAnn);
    TrainingPlayerItem* pBob = pPersons->playerItemById(nBob);
    for (const QString& sStep : steps.split(QLatin1Char(' '))) {
        if (sStep == QLatin1String("pause")) {
            pPersons->pauseMeassuring();
        } else if (sStep == QLatin1String("stop")) {
            pPersons->stopMeassuring();
        } else if (sStep == QLatin1String("click")) {
            pPersons->selectPlayerRun(nBob, -1);
        } else if (sStep == QLatin1String("tag")) {
            play(QStringLiteral("100 rfid 11 0A0B0C0D0E\n"));
            QTRY_VERIFY_WITH_TIMEOUT(pPersons->currentPlayer() == pBob || pPersons->nextPlayer() == pBob, 15000);
        } else if (sStep == QLatin1String("walk-in")) {
            play(QStringLiteral("100 pass 11 80\n"));
            QTRY_VERIFY_WITH_TIMEOUT(pPersons->isRunInProgress(), 15000);
        } else if (sStep == QLatin1String("walk-back")) {
            // Ends the test run; without one it is a passage nobody makes a run of.
            const bool bTestRun = pPersons->isRunInProgress();
            QSignalSpy oSeen(pPersons, &TrainingPlayersHandler::onRenderer_IndicateStationActivity_signal);
            play(QStringLiteral("100 pass 12 80\n"));
            QTRY_VERIFY_WITH_TIMEOUT(!oSeen.isEmpty(), 15000);
            if (bTestRun)
                QTRY_VERIFY_WITH_TIMEOUT(!pPersons->isRunInProgress(), 15000);
            else
                QVERIFY(!pPersons->isRunInProgress());
        } else if (sStep == QLatin1String("annRuns")) {
            pPersons->selectPlayerRun(nAnn, -1);
            play(QStringLiteral("100 pass 11 80\n"));
            QTRY_VERIFY_WITH_TIMEOUT(pPersons->isRunInProgress() && pAnn->runCount() == 1, 15000);
        } else {
            QFAIL(qPrintable(sStep));
        }
    }
    // No run of anybody was kept while not measuring (Ann's run that PAUSE let
    // go on is still under way, with no time).
    for (const TrainingPlayerItem* pItem : {pAnn, pBob}) {
        for (int i = 0; i < pItem->runCount(); ++i)
            QVERIFY(!pItem->run(i)->isFinished());
    }

    QSignalSpy oHighlight(pPersons, &TrainingPlayersHandler::onPlayerHighlight_signal);
    pPersons->startMeassuring();
    QCOMPARE(pPersons->meassuringState(), Training::Measuring);
    const QList<QVariant> lMarked = oHighlight.isEmpty() ? QList<QVariant>() : oHighlight.last();

    // Bob's sprint: 500 -> 3000 over gates 11 and 12.
    play(QStringLiteral("500 pass 11 80\n3000 pass 12 80\n"));
    QTRY_VERIFY_WITH_TIMEOUT(pPersons->totalRunCount() == 1 && !pPersons->isRunInProgress(), 15000);
    QCOMPARE(pAnn->runCount(), 0);
    QCOMPARE(pBob->runCount(), 1);
    QVERIFY(pBob->run(0)->isFinished());
    QCOMPARE(pBob->runDuration(0), 2500);
    // START marked him in the table as the one who runs.
    QVERIFY(!lMarked.isEmpty());
    QCOMPARE(lMarked.at(0).toUInt(), nBob);
}

QTEST_MAIN(TestChoiceBeforeStart)
#include "tst_choicebeforestart.moc"
