// A passage belongs to a runner by its gate and its time stamp. Two athletes on
// one course, a stray passage at the start, a finish report that comes late and
// a group the run cannot use, each played by the receiver emulator through the
// real link and engine; each person's runs are compared with the scenario's
// times in memory and after a save and a reopen, and one training's workbook is
// read cell by cell by check_report.py.

#include "trainingenginefixture.h"

namespace {

const QString kOut = QStringLiteral(QUENDAL_REPORT_OUT);

bool hasSplit(const TrainingPlayerItem* pItem)
{
    if (pItem->runCount() != 1)
        return false;
    const QList<RunStationEvents*>& lGates = pItem->run(0)->stationEvents();
    return std::any_of(lGates.cbegin(), lGates.cend(), [](const RunStationEvents* pGate) {
        return station::isIntermediatePosition(pGate->ePosition) && pGate->nTimeStamp != 0;
    });
}

} // namespace

class TestTwoOnTheCourse : public QObject, private TrainingEngineFixture
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(QDir().mkpath(kOut)); }
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void passagesGoToTheirRunners_data();
    void passagesGoToTheirRunners();
};

void TestTwoOnTheCourse::passagesGoToTheirRunners_data()
{
    QTest::addColumn<bool>("bStatic");
    QTest::addColumn<QString>("sChoice"); // Bob chosen by "click" once Ann passed the split, by "tag", or "none"
    QTest::addColumn<QString>("sScenario");
    QTest::addColumn<QString>("sAnn");
    QTest::addColumn<QString>("sBob");
    QTest::addColumn<bool>("bAnnLosesHerRun"); // the window is told that Ann's run has no time
    QTest::addColumn<QString>("sWorkbook");

    // Ann runs 500 -> 1600 -> 3800: 3300 (1100 + 2200).
    const QString sAnnStarts = QStringLiteral("500 pass 11 80\n1600 pass 12 80\n");
    const QString sAnnFinishes = QStringLiteral("3800 pass 13 80\n");
    const QString sAnnsRun = QStringLiteral("3300:1100/2200");

    // Bob starts while Ann is still on the way (her split says she finishes at
    // 3800): 2500 -> 3600 -> 5800, 3300 (1100 + 2200), his split and her finish
    // reported out of running order.
    const QString sTwo = sAnnStarts + "2500 pass 11 80\n3600 pass 12 80\n" + sAnnFinishes + "5800 pass 13 80\n";
    QTest::newRow("two on the course, click")
        << false << "click" << sTwo << sAnnsRun << "3300:1100/2200" << false << "two_on_course";
    QTest::newRow("two on the course, tag")
        << false << "tag" << "2000 rfid 11 0A0B0C0D0E\n" + sTwo << sAnnsRun << "3300:1100/2200" << false << "";
    // Control: Ann misses the finish; Bob starts 5 s after her, long after her
    // split said she would finish (3800; taken as missed from 5450 on).
    QTest::newRow("missed finish, click")
        << false << "click" << sAnnStarts + "5500 pass 11 80\n6600 pass 12 80\n8800 pass 13 80\n" << ""
        << "3300:1100/2200" << true << "";
    // Nobody chosen: somebody crosses the start after Ann's split; it is not
    // her restart. Before her split a second crossing is her false start:
    // 900 -> 2000 -> 4200.
    QTest::newRow("stray start passage after the split")
        << false << "none" << sAnnStarts + "2500 pass 11 80\n" + sAnnFinishes << sAnnsRun << "" << false << "";
    QTest::newRow("false start before the split")
        << false << "none" << "500 pass 11 80\n900 pass 11 80\n2000 pass 12 80\n4200 pass 13 80\n" << sAnnsRun << ""
        << false << "";
    // Ann's finish (3800) reaches the application two seconds late, after Bob's
    // start: flying (4500 -> 5600 -> 7800), and static with Bob waiting in the
    // start beam from 4000 (his start where he leaves it, 5200 -> 6300 -> 8500;
    // hers at 500, the end of her covering).
    const QString sLateFinish = QStringLiteral("3700 delay 13 2000\n") + sAnnFinishes;
    QTest::newRow("late finish report, flying start")
        << false << "click" << sAnnStarts + sLateFinish + "4500 pass 11 80\n5600 pass 12 80\n7800 pass 13 80\n"
        << sAnnsRun << "3300:1100/2200" << false << "";
    QTest::newRow("late finish report, Bob waits in the start beam")
        << true << "click"
        << "420 pass 11 80\n1600 pass 12 80\n" + sLateFinish + "4000 pass 11 1200\n6300 pass 12 80\n8500 pass 13 80\n"
        << sAnnsRun << "3300:1100/2200" << false << "";
}

void TestTwoOnTheCourse::passagesGoToTheirRunners()
{
    QFETCH(bool, bStatic);
    QFETCH(QString, sChoice);
    QFETCH(QString, sScenario);
    QFETCH(QString, sAnn);
    QFETCH(QString, sBob);
    QFETCH(bool, bAnnLosesHerRun);
    QFETCH(QString, sWorkbook);
    const QString sWorkbookFile = sWorkbook + QLatin1String(".xlsx");
    if (!sWorkbook.isEmpty()) {
        QFile::remove(kOut + '/' + sWorkbookFile);
        QVERIFY(!QFile::exists(kOut + '/' + sWorkbookFile));
    }

    QVERIFY(startTraining(threeGateCourse(QStringLiteral("Sprint 30"),
                                  bStatic ? Training::StartType_Normal : Training::StartType_Flying, 10, 30)));
    TrainingPlayerItem* pAnn = pPersons->playerItemById(nAnn);
    pPersons->selectPlayerRun(nAnn, -1);
    QList<uint> lHighlighted;
    connect(pPersons, &TrainingPlayersHandler::onPlayerHighlight_signal, this,
            [&lHighlighted](uint nId) { lHighlighted << nId; });
    QStringList lNotes;
    connect(pPersons, &TrainingPlayersHandler::onRunNote_signal, this,
            [&lNotes](const QString& sNote) { lNotes << sNote; });

    play(sScenario);
    if (sChoice == QLatin1String("click")) {
        QTRY_VERIFY_WITH_TIMEOUT(hasSplit(pAnn), 15000);
        pPersons->selectPlayerRun(nBob, -1);
    } else if (sChoice == QLatin1String("tag")) {
        QTRY_VERIFY_WITH_TIMEOUT(lHighlighted.contains(nBob), 15000);
    }

    // Every scenario is over by 8500.
    QTRY_VERIFY_WITH_TIMEOUT(pEmulator->masterClock() > nBase + 10000, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(!pPersons->isRunInProgress(), 5000);
    // A run without a finish is given up once no report can still bring it.
    QTRY_COMPARE_WITH_TIMEOUT(runsText(pPersons, nAnn), sAnn, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(runsText(pPersons, nBob), sBob, 10000);
    const bool bNoteOnAnn =
        std::any_of(lNotes.cbegin(), lNotes.cend(), [](const QString& s) { return s.contains(QLatin1String("Ann")); });
    QVERIFY2(bNoteOnAnn == bAnnLosesHerRun, qPrintable(lNotes.join('|')));
    disconnect(pPersons, nullptr, this, nullptr);

    // What is stored is what was measured: saved, opened again, compared again.
    checkStoredRuns(sAnn, sBob, sWorkbook.isEmpty() ? QString() : sWorkbookFile, kOut);
}

QTEST_MAIN(TestTwoOnTheCourse)
#include "tst_twoonthecourse.moc"
