// Times still open to a late report, through the receiver emulator and the
// real engine (the fixture: trainingenginefixture.h): a SAVE writes a run as
// it stands and a later change marks the training changed; PAUSE, STOP TEST
// and DISCONNECT let a late report land where it belongs; a receiver pulled
// out decides the open runs with the passages received and names each run
// once; test runs of nobody one after the other, and a receiver clock that
// begins afresh with a run under way. Each beside its control.

#include "trainingenginefixture.h"

namespace {

// Ann on 0/10/30 m, flying: 1000 -> 2200 -> 4600. Somebody crosses the finish
// at 4300 (reported at once: 3300 shown), her own finish is reported some
// 2.3 s late (the finish station held back from 4590 to 6900).
const QString kStrayThenLateFinish = QStringLiteral("1000 pass 11 80\n2200 pass 12 80\n4300 pass 13 80\n"
                                                    "4590 delay 13 2310\n4600 pass 13 80\n");
// The same run with nobody at the finish and nothing late: 3600.
const QString kInTime = QStringLiteral("1000 pass 11 80\n2200 pass 12 80\n4600 pass 13 80\n");
const QString kStrayShown = QStringLiteral("3300:1200/2100");
const QString kOwnTime = QStringLiteral("3600:1200/2400");

} // namespace

class TestProvisionalRuns : public QObject, private TrainingEngineFixture
{
    Q_OBJECT

private slots:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void laterChangeMarksTheSavedTraining_data();
    void laterChangeMarksTheSavedTraining();
    void commandLetsALateReportLand_data();
    void commandLetsALateReportLand();
    void unplugNamesEachRunOnce_data();
    void unplugNamesEachRunOnce();
    void testRunsOfNobodyOneAfterTheOther();
    void testRunClosesAfterAQuietPause();
    void clockBeginsAfreshWithARunUnderWay_data();
    void clockBeginsAfreshWithARunUnderWay();
    void closedRunTakenBackOnlyOnItsLine_data();
    void closedRunTakenBackOnlyOnItsLine();
    void tagAfterPauseAndStartTakesNoTestRun_data();
    void tagAfterPauseAndStartTakesNoTestRun();
    void finishGivenAgainReachesTheDisplay_data();
    void finishGivenAgainReachesTheDisplay();
    void timeChangedBehindTheNextRunner_data();
    void timeChangedBehindTheNextRunner();
    void nextStartTooLateTakesBackHerFinish_data();
    void nextStartTooLateTakesBackHerFinish();
    void lateSplitLeavesHerSplitOut_data();
    void lateSplitLeavesHerSplitOut();

private:
    bool startSprint30()
    {
        if (!startTraining(threeGateCourse(QStringLiteral("Sprint 30"), Training::StartType_Flying, 10, 30)))
            return false;
        pPersons->selectPlayerRun(nAnn, -1);
        return true;
    }
    bool waitUntil(int nScenarioMs)
    {
        return QTest::qWaitFor([this, nScenarioMs]() { return qint32(pEmulator->masterClock() - nBase) >= nScenarioMs; },
                               nScenarioMs + 15000);
    }
    // PAUSE, STOP TEST or DISCONNECT as the coach gives it; anything else: none.
    void command(const QString& sCommand)
    {
        if (sCommand == QLatin1String("PAUSE"))
            pPersons->pauseMeassuring();
        else if (sCommand == QLatin1String("STOP TEST"))
            pPersons->stopMeassuring();
        else if (sCommand == QLatin1String("DISCONNECT"))
            pTraining->onRFCommandChange_slot(Training::Disconnect);
    }
    // The notes under the table as the persons handler gives them.
    void collectNotes(QStringList& lNotes)
    {
        connect(pPersons, &TrainingPlayersHandler::onRunNote_signal, this,
                [&lNotes](const QString& sText) { lNotes << sText; });
    }
    // Ann's last run has closed: no report in time can change it any more.
    bool waitAnnClosed()
    {
        return QTest::qWaitFor([this]() {
            const Run* pRun = pPersons->playerItemById(nAnn)->lastRun();
            return pRun && !pRun->isProvisional();
        }, 20000);
    }
    // No run of a person is under way, and nothing is left for a report to change.
    bool waitAllClosed()
    {
        return waitUntil(4600 + 3000 + 3500) && QTest::qWaitFor([this]() { return !pPersons->isRunInProgress(); }, 15000);
    }
};

void TestProvisionalRuns::laterChangeMarksTheSavedTraining_data()
{
    QTest::addColumn<QString>("sScenario");
    QTest::addColumn<QString>("sShownAtSave");
    QTest::addColumn<bool>("bChangedAfter");
    QTest::newRow("her own finish reported late") << kStrayThenLateFinish << kStrayShown << true;
    QTest::newRow("control: nothing reported late") << kInTime << kOwnTime << false;
}

// SAVE while the time shown is still open: the file gets it as it stands;
// the report that changes or withdraws it marks the training changed, so that
// the next SAVE (and the file a shutdown writes) has what the table shows.
void TestProvisionalRuns::laterChangeMarksTheSavedTraining()
{
    QFETCH(QString, sScenario);
    QFETCH(QString, sShownAtSave);
    QFETCH(bool, bChangedAfter);
    QVERIFY(startSprint30());
    ApplicationStateHandler* pState = ApplicationStateHandler::instance();
    const QString sPath = pWorkDir->filePath(QStringLiteral("training.trn"));

    play(sScenario);
    QTRY_COMPARE_WITH_TIMEOUT(runsText(pPersons, nAnn), sShownAtSave, 15000);
    QVERIFY(pTraining->saveTraining(sPath));
    pState->onSaveFile_slot(sPath);
    QVERIFY(!pState->isEdit());
    QCOMPARE(storedDurations(sPath, nAnn), QList<int>({sShownAtSave.section(':', 0, 0).toInt()}));

    QVERIFY(waitAllClosed());
    const QString sFinal = runsText(pPersons, nAnn);
    // Her own time, or none where the passages cannot tell: never the stray's.
    QVERIFY2(sFinal == kOwnTime || sFinal.isEmpty(), qPrintable(sFinal));
    QCOMPARE(sFinal != sShownAtSave, bChangedAfter);
    QCOMPARE(pState->isEdit(), bChangedAfter);
    QVERIFY(pTraining->saveTraining(sPath));
    QCOMPARE(storedDurations(sPath, nAnn), durations(pPersons->playerItemById(nAnn)));
}

void TestProvisionalRuns::commandLetsALateReportLand_data()
{
    QTest::addColumn<QString>("sCommand");
    QTest::addColumn<Training::TMeassuringState>("eStateAfter");
    QTest::newRow("control: no command") << "" << Training::Measuring;
    QTest::newRow("PAUSE") << "PAUSE" << Training::Ready;
    QTest::newRow("STOP TEST") << "STOP TEST" << Training::Ready;
    QTest::newRow("DISCONNECT") << "DISCONNECT" << Training::NotReady;
}

// The command 0.4 s after the stray's finish showed 3300, before her own
// finish is reported: her run ends as without the command.
void TestProvisionalRuns::commandLetsALateReportLand()
{
    QFETCH(QString, sCommand);
    QFETCH(Training::TMeassuringState, eStateAfter);
    QVERIFY(startSprint30());
    QStringList lNotes;
    collectNotes(lNotes);

    play(kStrayThenLateFinish);
    QTRY_COMPARE_WITH_TIMEOUT(runsText(pPersons, nAnn), kStrayShown, 15000);
    const qint32 nShownAt = qint32(pEmulator->masterClock() - nBase);
    QVERIFY(waitUntil(nShownAt + 400));
    command(sCommand);

    if (eStateAfter == Training::NotReady) {
        QTRY_VERIFY_WITH_TIMEOUT(pTraining->rfMaster()->isFinished(), 15000);
        QTRY_COMPARE_WITH_TIMEOUT(pPersons->meassuringState(), eStateAfter, 15000);
    } else {
        QVERIFY(waitAllClosed());
        QCOMPARE(pPersons->meassuringState(), eStateAfter);
    }
    const QString sFinal = runsText(pPersons, nAnn);
    disconnect(pPersons, nullptr, this, nullptr);
    QVERIFY2(sFinal == kOwnTime || sFinal.isEmpty(), qPrintable(sFinal));
    // A run that keeps no time is named.
    if (sFinal.isEmpty())
        QVERIFY2(lNotes.value(lNotes.size() - 1).contains(QLatin1String("Adams Ann")), qPrintable(lNotes.join('|')));
    QCOMPARE(pPersons->playerItemById(nBob)->runCount(), 0);
}

void TestProvisionalRuns::unplugNamesEachRunOnce_data()
{
    QTest::addColumn<QString>("sScenario");
    QTest::addColumn<int>("nUnplugAt"); // scenario ms; -1: once 3300 is shown
    QTest::addColumn<QStringList>("lNamed");
    QTest::addColumn<QString>("sAnn");
    // Ann past her split (her finish held back), Bob swiped and started at
    // 2500; the receiver goes 0.5 s after his start was reported.
    QTest::newRow("a start reported 0.5 s before")
        << QStringLiteral("0 delay 13 6000\n500 pass 11 80\n1600 pass 12 80\n3800 pass 13 80\n"
                          "2000 rfid 11 0A0B0C0D0E\n2500 pass 11 80\n")
        << 3100
        << QStringList({"The run of Adams Ann in progress was not recorded.",
                        "The run of Brown Bob in progress was not recorded."})
        << "";
    QTest::newRow("control: only Ann on the course")
        << QStringLiteral("0 delay 13 6000\n500 pass 11 80\n1600 pass 12 80\n3800 pass 13 80\n") << 3100
        << QStringList({"The run of Adams Ann in progress was not recorded."}) << "";
    // Her own finish never comes: the time shown is all the passages give.
    QTest::newRow("a time shown, not yet closed")
        << kStrayThenLateFinish << -1
        << QStringList({"The run of Adams Ann was decided with the passages received: 3.300 s."}) << kStrayShown;
}

void TestProvisionalRuns::unplugNamesEachRunOnce()
{
    QFETCH(QString, sScenario);
    QFETCH(int, nUnplugAt);
    QFETCH(QStringList, lNamed);
    QFETCH(QString, sAnn);
    QVERIFY(startSprint30());
    QSignalSpy oLost(pTraining, &TrainingHandler::onAccidantlyDisconnected_signal);
    QStringList lNotes;
    collectNotes(lNotes);

    play(sScenario);
    if (nUnplugAt < 0)
        QTRY_COMPARE_WITH_TIMEOUT(runsText(pPersons, nAnn), kStrayShown, 15000);
    else
        QVERIFY(waitUntil(nUnplugAt));
    pEmulator->hangUp();
    QTRY_COMPARE_WITH_TIMEOUT(oLost.size(), 1, 15000);
    QCOMPARE(oLost.first().at(0).toStringList(), lNamed);
    // The results table says the same, once.
    QCOMPARE(lNotes, QStringList({lNamed.join(QLatin1Char(' '))}));
    QTRY_VERIFY_WITH_TIMEOUT(pTraining->rfMaster()->isFinished(), 15000);
    disconnect(pPersons, nullptr, this, nullptr);
    QCOMPARE(runsText(pPersons, nAnn), sAnn);
    QCOMPARE(pPersons->playerItemById(nBob)->runCount(), 0);
    QVERIFY(!pPersons->isRunInProgress());
    QUENDAL_VERIFY_LOGGED(*pWorkDir, {QStringLiteral("lost")});
}

// After PAUSE every run is a test run of nobody. The second starts 0.7 s
// after the first's finish, while a late report may still change the first:
// the first stays decided (its run kept) until it closes, then goes; the
// second is shown.
void TestProvisionalRuns::testRunsOfNobodyOneAfterTheOther()
{
    QVERIFY(startSprint30());
    pPersons->pauseMeassuring();
    QCOMPARE(pPersons->meassuringState(), Training::Ready);
    const auto startedAt = [this](const Run* pRun) {
        uint nStart = 0;
        return pRun && pRun->startTime(nStart) ? qint32(nStart - nBase) : -1;
    };

    play(QStringLiteral("500 pass 11 80\n1600 pass 12 80\n3800 pass 13 80\n"
                        "4500 pass 11 80\n5600 pass 12 80\n7800 pass 13 80\n"));
    QTRY_VERIFY_WITH_TIMEOUT(pPersons->ownedRun() && pPersons->ownedRun()->isFinished(), 15000);
    const QPointer<Run> pFirst = pPersons->ownedRun();
    QCOMPARE(startedAt(pFirst), 500);
    QTRY_COMPARE_WITH_TIMEOUT(startedAt(pPersons->ownedRun()), 4500, 15000);
    // The first closes 3 s after its finish (6800 on).
    QVERIFY(waitUntil(5000));
    QVERIFY(pFirst);
    int nDuration = 0;
    QVERIFY(pFirst->duration(nDuration));
    QCOMPARE(nDuration, 3300);
    QTRY_VERIFY_WITH_TIMEOUT(!pFirst, 15000);
    QTRY_VERIFY_WITH_TIMEOUT(pPersons->ownedRun()->duration(nDuration) && nDuration == 3300, 15000);
    QCOMPARE(startedAt(pPersons->ownedRun()), 4500);
    QCOMPARE(pPersons->totalRunCount(), 0);
}

// A pause with nothing on the course stops the once-a-second decision; a test
// run begun later must still close once no report can change it, also when
// no report comes after its finish (the runs of nobody one after the other
// close only by the reports of the next).
void TestProvisionalRuns::testRunClosesAfterAQuietPause()
{
    QVERIFY(startSprint30());
    pPersons->pauseMeassuring();
    QCOMPARE(pPersons->meassuringState(), Training::Ready);
    play(kInTime);
    QTRY_VERIFY_WITH_TIMEOUT(pPersons->ownedRun() && pPersons->ownedRun()->isFinished(), 15000);
    int nDuration = 0;
    QVERIFY(pPersons->ownedRun()->duration(nDuration));
    QCOMPARE(nDuration, 3600);
    QTRY_VERIFY_WITH_TIMEOUT(pPersons->ownedRun() && !pPersons->ownedRun()->isProvisional(), 15000);
    QVERIFY(!pPersons->isRunInProgress());
}

void TestProvisionalRuns::clockBeginsAfreshWithARunUnderWay_data()
{
    QTest::addColumn<QString>("sScenario");
    QTest::addColumn<QString>("sAnn");
    // Ann past her split, her finish not yet reported: the run is lost, and named.
    QTest::newRow("a run under way") << QStringLiteral("0 delay 13 6000\n") + kInTime << "";
    QTest::newRow("control: her time shown") << kInTime << kOwnTime;
}

// The link lets go of the receiver (a new course, a reset) and its clock will
// begin afresh: what the passages decided so far stays, no run object of a
// run still under way is left behind.
void TestProvisionalRuns::clockBeginsAfreshWithARunUnderWay()
{
    QFETCH(QString, sScenario);
    QFETCH(QString, sAnn);
    QVERIFY(startSprint30());
    TrainingPlayerItem* pAnn = pPersons->playerItemById(nAnn);
    QStringList lNotes;
    collectNotes(lNotes);

    play(sScenario);
    if (sAnn.isEmpty())
        QTRY_VERIFY_WITH_TIMEOUT(pAnn->runCount() == 1 && pAnn->lastRun()->hasPassedInnerGate(), 15000);
    else
        QTRY_COMPARE_WITH_TIMEOUT(runsText(pPersons, nAnn), sAnn, 15000);
    pPersons->onConnectionStateChange_slot(Training::Disconnecting);
    disconnect(pPersons, nullptr, this, nullptr);
    QCOMPARE(runsText(pPersons, nAnn), sAnn);
    QCOMPARE(pAnn->runCount(), sAnn.isEmpty() ? 0 : 1);
    QVERIFY(!pPersons->isRunInProgress());
    QCOMPARE(lNotes.isEmpty(), !sAnn.isEmpty());

    // The receiver is back: the next sprint is measured afresh.
    pPersons->onConnectionStateChange_slot(Training::ReceivingOK);
    QCOMPARE(pPersons->meassuringState(), Training::Ready);
}

void TestProvisionalRuns::closedRunTakenBackOnlyOnItsLine_data()
{
    QTest::addColumn<QString>("sCommand"); // once her run has closed, before her finish is reported
    QTest::addColumn<bool>("bTakenBack");
    QTest::newRow("no command") << "" << true;
    // A command that leaves nothing to decide ends the line: what the
    // receiver reports then is judged afresh, and no run closed before it is
    // taken back by it.
    QTest::newRow("PAUSE") << "PAUSE" << false;
    QTest::newRow("STOP TEST") << "STOP TEST" << false;
    QTest::newRow("DISCONNECT") << "DISCONNECT" << false;
    // Deleted by the trainer meanwhile: nothing left to take back, nothing named.
    QTest::newRow("her run deleted") << "DELETE" << false;
    // After PAUSE the run is a test run of nobody: nothing of a person's to take back.
    QTest::newRow("a test run of nobody") << "PAUSE before" << false;
}

// Ann 1000 -> 2200 -> 4900, somebody crossing the finish at 4300: her run
// closes with 3.300 s; her own finish is reported some 9 s late. Taken back
// on the line it closed on: gone from the table and from the station display,
// named once; never by a report judged on a line begun since.
void TestProvisionalRuns::closedRunTakenBackOnlyOnItsLine()
{
    QFETCH(QString, sCommand);
    QFETCH(bool, bTakenBack);
    QVERIFY(startSprint30());
    if (sCommand == QLatin1String("PAUSE before"))
        pPersons->pauseMeassuring();
    QStringList lNotes;
    collectNotes(lNotes);

    play(QStringLiteral("1000 pass 11 80\n2200 pass 12 80\n4300 pass 13 80\n4890 delay 13 9000\n4900 pass 13 80\n"));
    QVERIFY(waitUntil(7000));
    const Run* pShown = sCommand == QLatin1String("PAUSE before") ? pPersons->ownedRun()
                                                                   : pPersons->playerItemById(nAnn)->lastRun();
    int nDuration = 0;
    QVERIFY(pShown && pShown->duration(nDuration));
    // Closed some 12 s in (her give-up past the split, and the bound), before her finish is reported.
    QTRY_VERIFY_WITH_TIMEOUT(!pShown->isProvisional(), 6500);
    QVERIFY(qint32(pEmulator->masterClock() - nBase) < 13500);
    QCOMPARE(nDuration, 3300);
    QTRY_COMPARE_WITH_TIMEOUT(lastShownDigits(), runTimeDigits(3300), 3000);
    command(sCommand);
    if (sCommand == QLatin1String("DELETE"))
        QVERIFY(pPersons->removeRun(nAnn, 0));
    // Her finish is reported at 13900 where the receiver still reports.
    QVERIFY(waitUntil(13900 + 3000));
    disconnect(pPersons, nullptr, this, nullptr);
    const QString sAnn = sCommand == QLatin1String("PAUSE before") || sCommand == QLatin1String("DELETE")
        ? QString()
        : QStringLiteral("3300:1200/2100");
    QCOMPARE(runsText(pPersons, nAnn), bTakenBack ? QString() : sAnn);
    QCOMPARE(lNotes, bTakenBack ? QStringList({"The run of Adams Ann is not kept: the report of its finish came too late."})
                                : QStringList());
    // The station display no longer shows the time taken back.
    if (bTakenBack)
        QVERIFY(lastShownDigits() != runTimeDigits(3300));
    QCOMPARE(pPersons->totalRunCount(), sAnn.isEmpty() || bTakenBack ? 0 : 1);
}

void TestProvisionalRuns::tagAfterPauseAndStartTakesNoTestRun_data()
{
    QTest::addColumn<bool>("bTag");
    QTest::newRow("Bob's tag read 0.4 s after START") << true;
    QTest::newRow("control: no tag") << false;
}

// After PAUSE a start crossing at 1000 is a test run of nobody; START at
// 1300 (Ann chosen), Bob's tag read at the start at 1700, its report
// perhaps late: the swipe came after START, so the test run begun before
// it is nobody's still, never Bob's (nor Ann's).
void TestProvisionalRuns::tagAfterPauseAndStartTakesNoTestRun()
{
    QFETCH(bool, bTag);
    QVERIFY(startSprint30());
    pPersons->pauseMeassuring();
    QCOMPARE(pPersons->meassuringState(), Training::Ready);
    play(kInTime + (bTag ? QStringLiteral("1700 rfid 11 0A0B0C0D0E\n") : QString()));
    QVERIFY(waitUntil(1300));
    pPersons->startMeassuring();
    QCOMPARE(pPersons->meassuringState(), Training::Measuring);
    QVERIFY(waitAllClosed());
    QCOMPARE(runsText(pPersons, nAnn), QString());
    QCOMPARE(runsText(pPersons, nBob), QString());
    QCOMPARE(pPersons->totalRunCount(), 0);
}

void TestProvisionalRuns::finishGivenAgainReachesTheDisplay_data()
{
    QTest::addColumn<bool>("bNextChosen");
    QTest::newRow("Bob chosen before her finish") << true;
    QTest::newRow("nobody chosen next") << false;
}

// Ann 1000 -> 2200 -> 4600, her split held back until some 4100 and somebody
// crossing the finish at 3410 (reported well before): 2.410 s is shown; her split takes it back (her
// last 20 m would be faster than a sprinter) and her own finish gives 3.600.
// The station display never keeps showing the time taken back, also once the
// next athlete chosen has the table's attention but has not started.
void TestProvisionalRuns::finishGivenAgainReachesTheDisplay()
{
    QFETCH(bool, bNextChosen);
    QVERIFY(startSprint30());
    play(QStringLiteral("900 delay 12 3200\n1000 pass 11 80\n2200 pass 12 80\n3410 pass 13 80\n4600 pass 13 80\n"));
    if (bNextChosen) {
        QVERIFY(waitUntil(3000));
        pPersons->selectPlayerRun(nBob, -1);
    }
    QTRY_VERIFY_WITH_TIMEOUT(shownDigits().contains(runTimeDigits(2410)), 15000);
    QVERIFY(waitAllClosed());
    QCOMPARE(runsText(pPersons, nAnn), kOwnTime);
    // Taken back: no time, until her own is given.
    const QList<QByteArray> lShown = shownDigits();
    QCOMPARE(lShown.mid(lShown.indexOf(runTimeDigits(2410))), QList<QByteArray>({runTimeDigits(2410), runTimeDigits(0), runTimeDigits(3600)}));
}

void TestProvisionalRuns::timeChangedBehindTheNextRunner_data()
{
    QTest::addColumn<bool>("bBobRuns");
    QTest::newRow("Bob under way") << true;
    QTest::newRow("control: Bob chosen, not yet started") << false;
}

// Ann 1000 -> 2200 -> 4600, somebody crossing the finish at 3500: 2.500 s is
// shown; her own finish makes it 3.600. Bob, chosen meanwhile, starting at
// 3800 (3.500 s) has the station display by then: it counts on for him, and
// shows his time, not hers; not yet started, the display shows her new time.
void TestProvisionalRuns::timeChangedBehindTheNextRunner()
{
    QFETCH(bool, bBobRuns);
    QVERIFY(startSprint30());
    play(QStringLiteral("1000 pass 11 80\n2200 pass 12 80\n3500 pass 13 80\n4600 pass 13 80\n")
         + (bBobRuns ? QStringLiteral("3800 pass 11 80\n5000 pass 12 80\n7300 pass 13 80\n") : QString()));
    QVERIFY(waitUntil(1500));
    pPersons->selectPlayerRun(nBob, -1);
    QVERIFY(waitAllClosed());
    QCOMPARE(runsText(pPersons, nAnn), kOwnTime);
    QCOMPARE(runsText(pPersons, nBob), bBobRuns ? QStringLiteral("3500:1200/2300") : QString());
    const QList<QByteArray> lShown = shownDigits();
    QCOMPARE(lShown.mid(lShown.indexOf(runTimeDigits(2500))),
             QList<QByteArray>({runTimeDigits(2500), runTimeDigits(bBobRuns ? 3500 : 3600)}));
}

void TestProvisionalRuns::nextStartTooLateTakesBackHerFinish_data()
{
    QTest::addColumn<bool>("bLate");
    QTest::newRow("Bob's start reported some 10 s late") << true;
    QTest::newRow("control: in time") << false;
}

// Somebody crosses the start at 1172; Ann is away at 2002, passes the split
// at 3316 and stops. Bob, chosen at 4557, runs 4893 -> 6093 -> 8853, the
// start station's reports held back from 4800 on: his split and finish close
// Ann's run from 1172 (7.681 s). His start, reported once her run has closed,
// would have taken that finish: her time goes, named as such, and his run
// keeps none (his start came too late). In time he has his own 3.960 s and
// she has no finish.
void TestProvisionalRuns::nextStartTooLateTakesBackHerFinish()
{
    QFETCH(bool, bLate);
    QVERIFY(startSprint30());
    QStringList lNotes;
    collectNotes(lNotes);
    play(QStringLiteral("1172 pass 11 80\n2002 pass 11 80\n3316 pass 12 80\n")
         + (bLate ? QStringLiteral("4800 delay 11 10000\n") : QString())
         + QStringLiteral("4893 pass 11 80\n6093 pass 12 80\n8853 pass 13 80\n"));
    QVERIFY(waitUntil(4557));
    pPersons->selectPlayerRun(nBob, -1);
    if (bLate) {
        // Her run closed with his finish before his start was reported.
        QVERIFY(waitAnnClosed());
        QVERIFY(qint32(pEmulator->masterClock() - nBase) < 14800);
        QCOMPARE(runsText(pPersons, nAnn), QStringLiteral("7681:2144/5537"));
    }
    QVERIFY(waitUntil(14800 + 3000 + 1000));
    QVERIFY(QTest::qWaitFor([this]() { return !pPersons->isRunInProgress(); }, 15000));
    disconnect(pPersons, nullptr, this, nullptr);
    QCOMPARE(runsText(pPersons, nAnn), QString());
    QCOMPARE(runsText(pPersons, nBob), bLate ? QString() : QStringLiteral("3960:1200/2760"));
    QCOMPARE(lNotes.filter(QStringLiteral("Adams Ann")),
             QStringList(bLate ? QStringLiteral("The run of Adams Ann is not kept: a report that came too late would have changed it.")
                               : QStringLiteral("The run of Adams Ann had no finish and is not kept.")));
    QCOMPARE(lNotes.filter(QStringLiteral("Brown Bob")),
             bLate ? QStringList(QStringLiteral("The run of Brown Bob is not kept: the report of its start came too late."))
                   : QStringList());
}

void TestProvisionalRuns::lateSplitLeavesHerSplitOut_data()
{
    QTest::addColumn<bool>("bLate");
    QTest::newRow("her split reported some 10 s late") << true;
    QTest::newRow("control: in time") << false;
}

// Ann 1000 -> 2300 -> 4500, somebody crossing the split at 1800: her run
// closes with the split 0.800 s while the split station's reports are held
// back from 2280; her own split, reported then, leaves it in doubt. Her time
// stands, the split goes, as where every report came in time; nothing is
// taken back.
void TestProvisionalRuns::lateSplitLeavesHerSplitOut()
{
    QFETCH(bool, bLate);
    QVERIFY(startSprint30());
    QStringList lNotes;
    collectNotes(lNotes);
    play(QStringLiteral("1000 pass 11 80\n1800 pass 12 80\n")
         + (bLate ? QStringLiteral("2280 delay 12 10000\n") : QString())
         + QStringLiteral("2300 pass 12 80\n4500 pass 13 80\n"));
    if (bLate) {
        QVERIFY(waitAnnClosed());
        QVERIFY(qint32(pEmulator->masterClock() - nBase) < 12280);
        QCOMPARE(runsText(pPersons, nAnn), QStringLiteral("3500:800/2700"));
    }
    QVERIFY(waitUntil(12280 + 3000 + 1000));
    QVERIFY(QTest::qWaitFor([this]() { return !pPersons->isRunInProgress(); }, 15000));
    disconnect(pPersons, nullptr, this, nullptr);
    // No split: the table shows none for either leg.
    QCOMPARE(runsText(pPersons, nAnn), QStringLiteral("3500:0/0"));
    QCOMPARE(lNotes, QStringList());
}

QTEST_MAIN(TestProvisionalRuns)
#include "tst_provisionalruns.moc"
