// A save while measuring, through the receiver emulator (the fixture:
// trainingenginefixture.h): measuring goes on, the chosen person stays chosen,
// a run under way finishes and is kept; the save writes the finished runs and
// the next save the rest.

#include "trainingenginefixture.h"

namespace {

// Ann's sprints on the two-gate course (flying start: a gate's time is where
// its covering begins): 0.800 s, then 0.300 s.
const QString kFirstSprint = QStringLiteral("100 pass 11 80\n900 pass 12 80\n");
const QString kSecondSprint = QStringLiteral("100 pass 11 80\n400 pass 12 80\n");

} // namespace

class TestSaveKeepsMeasuring : public QObject, private TrainingEngineFixture
{
    Q_OBJECT

private slots:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void saveKeepsMeasuring_data();
    void saveKeepsMeasuring();
};

void TestSaveKeepsMeasuring::saveKeepsMeasuring_data()
{
    QTest::addColumn<QString>("when");
    // What the first save writes of Ann's runs.
    QTest::addColumn<QList<int>>("firstFile");
    QTest::newRow("no save") << "" << QList<int>();
    QTest::newRow("save between runs") << "between" << QList<int>({800});
    QTest::newRow("save during a run") << "during" << QList<int>();
}

void TestSaveKeepsMeasuring::saveKeepsMeasuring()
{
    QFETCH(QString, when);
    QFETCH(QList<int>, firstFile);
    QVERIFY(startTraining(twoGateCourse()));
    TrainingPlayerItem* pAnn = pPersons->playerItemById(nAnn);
    const QString sPath = pWorkDir->filePath(QStringLiteral("training.trn"));

    play(kFirstSprint);
    if (when == QLatin1String("during")) {
        QVERIFY(QTest::qWaitFor([this]() { return pPersons->isRunInProgress(); }, 15000));
        QVERIFY(pTraining->saveTraining(sPath));
    }
    QTRY_VERIFY_WITH_TIMEOUT(pAnn->runCount() == 1 && !pPersons->isRunInProgress(), 15000);
    if (when == QLatin1String("between"))
        QVERIFY(pTraining->saveTraining(sPath));
    if (!when.isEmpty())
        QCOMPARE(storedDurations(sPath, nAnn), firstFile);

    // Measuring went on: Ann is still the one who runs, the next sprint is hers.
    QCOMPARE(pPersons->meassuringState(), Training::Measuring);
    QCOMPARE(pPersons->currentPlayer(), pAnn);
    play(kSecondSprint);
    QTRY_VERIFY_WITH_TIMEOUT(pAnn->runCount() == 2 && !pPersons->isRunInProgress(), 15000);
    QCOMPARE(durations(pAnn), QList<int>({800, 300}));
    QCOMPARE(pPersons->playerItemById(nBob)->runCount(), 0);
    QVERIFY(!pPersons->ownedRun());

    // The next save writes them all.
    QVERIFY(pTraining->saveTraining(sPath));
    QCOMPARE(storedDurations(sPath, nAnn), QList<int>({800, 300}));
    QCOMPARE(storedDurations(sPath, nBob), QList<int>());
}

QTEST_MAIN(TestSaveKeepsMeasuring)
#include "tst_savekeepsmeasuring.moc"
