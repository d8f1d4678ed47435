// Runs under way when something happens to the training, through the receiver
// emulator and the real engine (the fixture: trainingenginefixture.h): a SAVE
// with two athletes on the course, a finish that the template's distances make
// faster than a sprinter, and a receiver pulled out with two on the course.
// Each has its control with one athlete, or with the right distances.

#include "trainingenginefixture.h"

namespace {

// Ann runs 500 -> 1600 -> 3800 over the three gates: 3300 (1100 + 2200).
const QString kAnnsSprint = QStringLiteral("500 pass 11 80\n1600 pass 12 80\n3800 pass 13 80\n");
// Bob, chosen by his tag while Ann is on the way, runs 2500 -> 3600 -> 5800.
const QString kBobsSprint = QStringLiteral("2000 rfid 11 0A0B0C0D0E\n2500 pass 11 80\n3600 pass 12 80\n"
                                           "5800 pass 13 80\n");

bool startedRunOf(const TrainingPlayerItem* pItem)
{
    uint nStart = 0;
    const Run* pLast = pItem->lastRun();
    return pLast && !pLast->isFinished() && pLast->startTime(nStart);
}

} // namespace

class TestRunsUnderWay : public QObject, private TrainingEngineFixture
{
    Q_OBJECT

private slots:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void saveWritesNoRunUnderWay_data();
    void saveWritesNoRunUnderWay();
    void finishFasterThanASprinter_data();
    void finishFasterThanASprinter();
    void tooFastWithoutGateBetween_data();
    void tooFastWithoutGateBetween();
    void unplugNamesEachRunLost_data();
    void unplugNamesEachRunLost();
};

void TestRunsUnderWay::saveWritesNoRunUnderWay_data()
{
    QTest::addColumn<bool>("bTwo");
    QTest::newRow("one on the course") << false;
    QTest::newRow("two on the course") << true;
}

// The finish station's reports are held back until 6000, so that both runs
// are under way for seconds after Bob's start: the SAVE falls in between.
void TestRunsUnderWay::saveWritesNoRunUnderWay()
{
    QFETCH(bool, bTwo);
    QVERIFY(startTraining(threeGateCourse(QStringLiteral("Sprint 30"), Training::StartType_Flying, 10, 30)));
    TrainingPlayerItem* pAnn = pPersons->playerItemById(nAnn);
    TrainingPlayerItem* pBob = pPersons->playerItemById(nBob);
    pPersons->selectPlayerRun(nAnn, -1);
    const QString sPath = pWorkDir->filePath(QStringLiteral("training.trn"));

    play(QStringLiteral("0 delay 13 6000\n") + kAnnsSprint + (bTwo ? kBobsSprint : QString()));
    QTRY_VERIFY_WITH_TIMEOUT(startedRunOf(bTwo ? pBob : pAnn) && pAnn->lastRun()->hasPassedInnerGate(), 15000);
    QVERIFY(startedRunOf(pAnn));
    QVERIFY(pTraining->saveTraining(sPath));
    QCOMPARE(storedDurations(sPath, nAnn), QList<int>());
    QCOMPARE(storedDurations(sPath, nBob), QList<int>());

    // Both finish and are kept; the next save writes them.
    QTRY_VERIFY_WITH_TIMEOUT(pAnn->runCount() == 1 && pAnn->run(0)->isFinished()
                                 && (!bTwo || (pBob->runCount() == 1 && pBob->run(0)->isFinished())),
                             15000);
    QVERIFY(pTraining->saveTraining(sPath));
    QCOMPARE(storedDurations(sPath, nAnn), QList<int>({3300}));
    QCOMPARE(storedDurations(sPath, nBob), bTwo ? QList<int>({3300}) : QList<int>());
}

void TestRunsUnderWay::finishFasterThanASprinter_data()
{
    QTest::addColumn<int>("nSplitMetres");
    QTest::addColumn<int>("nTotalMetres");
    QTest::addColumn<QString>("sScenario");
    QTest::addColumn<QString>("sAnn");
    QTest::addColumn<QString>("sNote"); // the last note of the results table

    // A "100 m" template with its split at 33 m on gates 10 and 30 m apart:
    // Ann's split and finish are both too fast for it.
    const QString sTooFast = QStringLiteral("Finish at station 13 (Adams Ann) refused: 100 m in 3.3 s is faster than "
                                            "a sprinter; check the template's distances.");
    QTest::newRow("distances too long") << 33 << 100 << kAnnsSprint << "" << sTooFast;
    // Somebody crosses the finish before Ann has passed the split: that is no
    // finish of hers, her own one is the one refused.
    const QString sStrayFirst = QStringLiteral("1000 pass 13 80\n") + kAnnsSprint;
    QTest::newRow("distances too long, a stray finish crossing first") << 33 << 100 << sStrayFirst << "" << sTooFast;
    QTest::newRow("right distances") << 10 << 30 << kAnnsSprint << "3300:1100/2200" << "";
    QTest::newRow("right distances, a stray finish crossing first")
        << 10 << 30 << sStrayFirst << "3300:1100/2200" << "";
}

void TestRunsUnderWay::finishFasterThanASprinter()
{
    QFETCH(int, nSplitMetres);
    QFETCH(int, nTotalMetres);
    QFETCH(QString, sScenario);
    QFETCH(QString, sAnn);
    QFETCH(QString, sNote);
    QVERIFY(startTraining(
        threeGateCourse(QStringLiteral("Sprint"), Training::StartType_Flying, nSplitMetres, nTotalMetres)));
    TrainingPlayerItem* pAnn = pPersons->playerItemById(nAnn);
    pPersons->selectPlayerRun(nAnn, -1);
    QStringList lNotes;
    connect(pPersons, &TrainingPlayersHandler::onRunNote_signal, this,
            [&lNotes](const QString& sText) { lNotes << sText; });

    play(sScenario);
    QTRY_VERIFY_WITH_TIMEOUT(pEmulator->masterClock() > nBase + 5000, 30000);
    // The run has ended, with a time or without one.
    QTRY_VERIFY_WITH_TIMEOUT(!pPersons->isRunInProgress(), 5000);
    disconnect(pPersons, nullptr, this, nullptr);
    QCOMPARE(runsText(pPersons, nAnn), sAnn);
    QCOMPARE(lNotes.value(lNotes.size() - 1), sNote);
    // Measuring goes on with her.
    QCOMPARE(pPersons->currentPlayer(), pAnn);
    QCOMPARE(pPersons->meassuringState(), Training::Measuring);
}

void TestRunsUnderWay::tooFastWithoutGateBetween_data()
{
    QTest::addColumn<int>("nMetres");
    QTest::addColumn<QString>("sAnn");
    QTest::addColumn<QString>("sNote");
    QTest::newRow("distances too long") << 100 << "-"
                                        << "Finish at station 12 (Adams Ann) refused: 100 m in 3.3 s is faster than a "
                                           "sprinter; check the template's distances.";
    QTest::newRow("right distance") << 30 << "3300:3300" << "";
}

// Without a gate between nothing tells a finish faster than a sprinter from
// somebody crossing: the run waits for another finish, and the table says why
// this one was not taken.
void TestRunsUnderWay::tooFastWithoutGateBetween()
{
    QFETCH(int, nMetres);
    QFETCH(QString, sAnn);
    QFETCH(QString, sNote);
    TemplateParams oTemplate = twoGateCourse();
    oTemplate.setName(QStringLiteral("Sprint"));
    oTemplate.setDistance(0, nMetres);
    oTemplate.setTotalDistance(nMetres);
    oTemplate.setNrOfRuns(3);
    QVERIFY(startTraining(oTemplate));
    pPersons->selectPlayerRun(nAnn, -1);
    QStringList lNotes;
    connect(pPersons, &TrainingPlayersHandler::onRunNote_signal, this,
            [&lNotes](const QString& sText) { lNotes << sText; });

    play(QStringLiteral("500 pass 11 80\n3800 pass 12 80\n"));
    QTRY_VERIFY_WITH_TIMEOUT(pEmulator->masterClock() > nBase + 4000, 30000);
    if (sNote.isEmpty()) {
        QTRY_COMPARE_WITH_TIMEOUT(runsText(pPersons, nAnn), sAnn, 10000);
        QVERIFY(lNotes.isEmpty());
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(lNotes, QStringList({sNote}), 10000);
        QVERIFY(pPersons->isRunInProgress());
        QCOMPARE(runsText(pPersons, nAnn), sAnn);
    }
    disconnect(pPersons, nullptr, this, nullptr);
}

void TestRunsUnderWay::unplugNamesEachRunLost_data()
{
    QTest::addColumn<bool>("bTwo");
    QTest::addColumn<QStringList>("lNotRecorded");
    QTest::newRow("one on the course") << false
                                       << QStringList({"The run of Adams Ann in progress was not recorded."});
    QTest::newRow("two on the course") << true
                                       << QStringList({"The run of Adams Ann in progress was not recorded.",
                                                       "The run of Brown Bob in progress was not recorded."});
}

void TestRunsUnderWay::unplugNamesEachRunLost()
{
    QFETCH(bool, bTwo);
    QFETCH(QStringList, lNotRecorded);
    QVERIFY(startTraining(threeGateCourse(QStringLiteral("Sprint 30"), Training::StartType_Flying, 10, 30)));
    pPersons->selectPlayerRun(nAnn, -1);
    QSignalSpy oLost(pTraining, &TrainingHandler::onAccidantlyDisconnected_signal);

    // Both on the course (Ann past her split, Bob started) when the receiver goes.
    play(QStringLiteral("0 delay 13 6000\n") + kAnnsSprint + (bTwo ? kBobsSprint : QString()));
    TrainingPlayerItem* pLast = pPersons->playerItemById(bTwo ? nBob : nAnn);
    QTRY_VERIFY_WITH_TIMEOUT(startedRunOf(pLast) && pPersons->playerItemById(nAnn)->lastRun()->hasPassedInnerGate(),
                             15000);
    pEmulator->hangUp();
    QTRY_COMPARE_WITH_TIMEOUT(oLost.size(), 1, 15000);
    QCOMPARE(oLost.first().at(0).toStringList(), lNotRecorded);
    QCOMPARE(pPersons->totalRunCount(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(pTraining->rfMaster()->isFinished(), 15000);
    QUENDAL_VERIFY_LOGGED(*pWorkDir, {QStringLiteral("lost")});
}

QTEST_MAIN(TestRunsUnderWay)
#include "tst_runsunderway.moc"
