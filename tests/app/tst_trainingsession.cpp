// A whole training session through the real application: the composition root
// with its window, engine and link, the receiver emulator on a pseudo-terminal
// as the radio. The test works the window's own widgets: builds a 3-gate
// template, chooses two persons, connects, starts, lets each person sprint
// through the emulated gates, saves, starts anew, opens the saved training,
// exports the report and closes through the exit question.
//
// The stages run in order and share one application; a stage after a failed one
// is skipped. Two CTest entries run it, each from the template to the first two
// sprints: one then follows the views and the second runs, the other the files. With QUENDAL_SHOTS_DIR set, the window pictures taken on the way
// are also copied there.

#include "admincenter.h"
#include "applicationhandler.h"
#include "clicklabel.h"
#include "clock_dialog.h"
#include "leaderboarddialog.h"
#include "scaleablelabel.h"
#include "trainingrenderer.h"
#include "dataexporter.h"
#include "grouppersondialog.h"
#include "mainwindow.h"
#include "messageboxanswerer.h"
#include "receiveremulator.h"
#include "sessionfixture.h"
#include "testworkdir.h"

#include <receiverportsource.h>
#include <rf_master.h>
#include <traininghandler.h>
#include <trainingplayershandler.h>
#include <run.h>

#include <QAction>
#include <QGroupBox>
#include <QHeaderView>
#include <QRegularExpression>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QTreeWidget>
#include <QUrl>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>

class TestTrainingSession : public SessionFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void buildThreeGateTemplate();
    void chooseTwoPersons();
    void connectAndStart();
    void viewWindowsOpen();
    void sprintsAppearLive();
    void viewsFollowedTheSprints();
    void secondRunsRankTheLeaderboard();
    void saveNewAndOpenAgain();
    void deletedPersonStaysInTheSavedTraining();
    void exportTheWorkbook();
    void closeWithTheLinkRunning();

private:
    void grabWindow(const QString& sName);
    // Marks the stage as begun; false (and the stage skipped) after a failed one.
    bool beginStage();
    void endStage() { bOnTrack = true; }

    bool bOnTrack = true;
    QString sTrainingDate; // as the window shows it
    QMap<QString, QStringList> mRowsBeforeSave;
    QString sSavedPath;
    quint32 nBobsFirstBase = 0; // the master time his first sprint is played from

    // --- Course view, stopwatch and leaderboard -----------------------------
    // What the stopwatch showed on each tick of the running clock, and at each
    // finished run: taken as the course view sends them.
    void recordViews();
    QStringList stopwatchSnapshot() const;
    QStringList leaderboardColumn(int nColumn) const;
    void grabWidget(QWidget* pWidget, const QString& sName);
    QList<QStringList> lTickSnapshots;
    QList<QStringList> lFinishSnapshots;
};

void TestTrainingSession::initTestCase()
{
    startApplication();
}

void TestTrainingSession::cleanupTestCase()
{
    endApplication();
}

bool TestTrainingSession::beginStage()
{
    if (!bOnTrack)
        return false;
    bOnTrack = false;
    return true;
}

void TestTrainingSession::grabWindow(const QString& sName)
{
    const QString sFile = pWorkDir->filePath("shots/" + sName + ".png");
    QVERIFY(QDir().mkpath(QFileInfo(sFile).absolutePath()));
    QVERIFY(window()->grab().save(sFile));
    const QString sCopies = qEnvironmentVariable("QUENDAL_SHOTS_DIR");
    if (!sCopies.isEmpty()) {
        const QString sCopy = QDir(sCopies).filePath("session-" + sName + ".png");
        QFile::remove(sCopy);
        QVERIFY(QFile::copy(sFile, sCopy));
    }
}

// ---------------------------------------------------------------------------

void TestTrainingSession::buildThreeGateTemplate()
{
    if (!beginStage())
        QSKIP("an earlier stage failed");
    enterSprintCourse(2);
    QStandardItemModel* pGates = gateModel();
    QVERIFY(pGates);

    QCOMPARE(widget<QSpinBox>("spinBox_TotalDistance")->value(), 30);
    QStringList lGates;
    for (int c = 0; c < pGates->columnCount(); ++c)
        lGates << pGates->headerData(c, Qt::Horizontal).toString() + ':' + pGates->index(0, c).data().toString() + '/'
                      + pGates->index(1, c).data().toString();
    QCOMPARE(lGates.join(' '), QStringLiteral("Start:0/--- 1:1/10 Finish:9/20"));
    // The engine took the template the window shows.
    const TemplateParams oApplied = pHandler->trainingHandler()->getTemplateParams();
    QCOMPARE(oApplied.getName(), QStringLiteral("Sprint 30"));
    QCOMPARE(int(oApplied.nrOfStation), 3);
    QCOMPARE(int(oApplied.totalDistance), 30);

    // Split columns per section: Total, ST1 (start to gate 1), ST2 (gate 1 to finish).
    widget<QRadioButton>("radioButton_TrainingTableInterim_Individual")->click();
    auto* pHeader = widget<QTableWidget>("tableWidget_PlayersTable_DataHeader");
    QStringList lSubHeaders;
    for (int c = 0; c < pHeader->columnCount(); ++c)
        lSubHeaders << (pHeader->item(1, c) ? pHeader->item(1, c)->text() : QString());
    QCOMPARE(lSubHeaders, QStringList({"Total", "ST1", "ST2", "Total", "ST1", "ST2"}));
    endStage();
}

void TestTrainingSession::chooseTwoPersons()
{
    if (!beginStage())
        QSKIP("an earlier stage failed");
    widget<QPushButton>("pushButton_GroupPerson")->click();
    GroupPersonDialog* pDialog = window()->groupPersonDialog();
    QTRY_VERIFY(pDialog->isVisible());
    auto* pTree = pDialog->findChild<QTreeWidget*>("treeWidget_PlayersSelector");
    QVERIFY(pTree);
    QStringList lChecked;
    for (QTreeWidgetItemIterator it(pTree); *it; ++it) {
        if ((*it)->text(4) == QLatin1String("P")) {
            (*it)->setCheckState(0, Qt::Checked);
            lChecked << (*it)->text(0);
        }
    }
    QCOMPARE(lChecked, QStringList({kAnna, kBob}));
    pDialog->findChild<QPushButton*>("pushButton_ApplyPlayerSelection")->click();
    QTRY_VERIFY(!pDialog->isVisible());

    QCOMPARE(personNames(), QStringList({kAnna, kBob}));
    QCOMPARE(rowCells(kAnna), QStringList({"", "", "", "", "", ""}));
    endStage();
}

void TestTrainingSession::connectAndStart()
{
    if (!beginStage())
        QSKIP("an earlier stage failed");
    auto* pStart = widget<QPushButton>("pushButton_Meassurement_START");
    auto* pPause = widget<QPushButton>("pushButton_Meassurement_STOP");
    // Not receiving yet: nothing to start.
    QVERIFY(pStart->isHidden());
    connectLink();
    // Still green once the configuration is complete.
    QCOMPARE(window()->statusLabel()->text(), kReceivingText);
    QTRY_VERIFY(!pStart->isHidden());
    // The stations of the course are the ones the receiver was told to position.
    QCOMPARE(pEmulator->positionedStations(), QList<quint8>({0, 1, 9}));

    pStart->click();
    QTRY_VERIFY(!pPause->isHidden());
    QVERIFY(pStart->isHidden());
    // The first START dates the training; the date names its files.
    sTrainingDate = widget<QLabel>("label_TrainingDateTime")->text();
    QVERIFY2(QDateTime::fromString(sTrainingDate, QStringLiteral("dd.MM.yyyy hh:mm")).isValid(),
             qPrintable(sTrainingDate));
    endStage();
}

void TestTrainingSession::sprintsAppearLive()
{
    if (!beginStage())
        QSKIP("an earlier stage failed");
    // Nobody chosen: the first row runs. A static start is timed from the
    // latest end at the start gate (the back foot leaving at 1980), the other
    // gates from the start of their longest covering (3400, 5410):
    // total 5410 - 1980 = 3430, sections 1420 and 2010.
    playSprint(QStringLiteral("300 pass 0 1500 100 80\n"
                              "3300 pass 1 60 40 120 80 40\n"
                              "5300 pass 9 90 20 110 30 70\n"));
    QTRY_COMPARE_WITH_TIMEOUT(rowCells(kAnna), QStringList({"3.430 s", "1.420 s", "2.010 s", "", "", ""}),
                              kLinkTimeoutMs);
    QCOMPARE(rowCells(kBob), QStringList({"", "", "", "", "", ""}));

    // Bob is chosen by a click on his name. Start ends at 1640, gate 1 at 3080,
    // finish at 4700: total 3060, sections 1440 and 1620.
    clickPerson(kBob);
    nBobsFirstBase = pEmulator->masterClock();
    playSprintFrom(QStringLiteral("300 pass 0 1200 80 60\n"
                                  "3000 pass 1 50 30 140 40 30\n"
                                  "4600 pass 9 80 20 130 30 60\n"),
                   nBobsFirstBase);
    QTRY_COMPARE_WITH_TIMEOUT(rowCells(kBob), QStringList({"3.060 s", "1.440 s", "1.620 s", "", "", ""}),
                              kLinkTimeoutMs);
    QCOMPARE(rowCells(kAnna), QStringList({"3.430 s", "1.420 s", "2.010 s", "", "", ""}));
    QCOMPARE(pHandler->trainingHandler()->trainingPlayersHandler()->totalRunCount(), 2);
    grabWindow(QStringLiteral("runs"));
    endStage();
}

void TestTrainingSession::saveNewAndOpenAgain()
{
    if (!beginStage())
        QSKIP("an earlier stage failed");
    for (const QString& sPerson : {kAnna, kBob})
        mRowsBeforeSave[sPerson] = rowCells(sPerson);

    const QDateTime oDate = QDateTime::fromString(sTrainingDate, QStringLiteral("dd.MM.yyyy hh:mm"));
    const QString sFileName = "Track Club_Sprint 30_" + oDate.toString(QStringLiteral("yyyyMMdd_hhmm")) + ".trn";
    MessageBoxAnswerer answerer;
    answerer.answer(QStringLiteral("Yes"));
    action(QStringLiteral("SAVE"))->trigger();
    QCOMPARE(answerer.seen(), QStringList("|Save training|Would you like to save the training?\n" + sFileName));
    const QString sSaved = pWorkDir->filePath("trainings/Track Club/Sprint 30/" + sFileName);
    QVERIFY2(QFileInfo::exists(sSaved), qPrintable(sSaved + " not written"));
    sSavedPath = sSaved;

    // Saved, so NEW asks nothing and empties the table.
    action(QStringLiteral("NEW"))->trigger();
    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(personNames(), QStringList());
    QCOMPARE(widget<QLineEdit>("lineEdit_Name")->text(), QString());

    onNextModal<QFileDialog>([sSaved](QFileDialog* pDialog) {
        chooseFile(pDialog, sSaved);
    });
    action(QStringLiteral("OPEN"))->trigger();
    QTRY_COMPARE(personNames(), QStringList({kAnna, kBob}));
    for (const QString& sPerson : {kAnna, kBob})
        QCOMPARE(rowCells(sPerson), mRowsBeforeSave.value(sPerson));
    QCOMPARE(widget<QLineEdit>("lineEdit_Name")->text(), QStringLiteral("Sprint 30"));
    QCOMPARE(widget<QSpinBox>("spinBox_NrOfStations")->value(), 3);
    QCOMPARE(widget<QLabel>("label_TrainingDateTime")->text(), sTrainingDate);
    QCOMPARE(answerer.seen().size(), 1);
    grabWindow(QStringLiteral("open"));
    endStage();
}

// Bob is deleted in the administration: the question says his saved results
// stay, and the saved training opens with his runs as they were, in the table
// and on the leaderboard, under the name the file stores. The workbook of the
// next stage is exported from this training.
void TestTrainingSession::deletedPersonStaysInTheSavedTraining()
{
    if (!beginStage())
        QSKIP("an earlier stage failed");
    const QByteArray aSaved = readFileBytes(sSavedPath);
    // Bob takes part in the open training: NEW lets him go.
    action(QStringLiteral("NEW"))->trigger();
    QCOMPARE(personNames(), QStringList());

    AdminCenter* pCenter = window()->adminCenter();
    auto* pGroups = pCenter->findChild<QTreeWidget*>("treeWidget_Groups");
    auto* pPersons = pCenter->findChild<QTreeWidget*>("treeWidget_Players");
    pCenter->onRefreshGroups_slot();
    const QList<QTreeWidgetItem*> lGroup = pGroups->findItems("101", Qt::MatchExactly | Qt::MatchRecursive, 2);
    QCOMPARE(lGroup.size(), 1);
    pGroups->setCurrentItem(lGroup.first());
    emit pGroups->itemClicked(lGroup.first(), 0);
    const QList<QTreeWidgetItem*> lBob = pPersons->findItems(QString::number(0x7d2), Qt::MatchExactly, 3);
    QCOMPARE(lBob.size(), 1);
    pPersons->clearSelection();
    lBob.first()->setSelected(true);
    MessageBoxAnswerer answerer;
    answerer.answer(QStringLiteral("Yes"));
    pCenter->findChild<QPushButton*>("pushButton_DeletePlayer")->click();
    QCOMPARE(answerer.seen(), QStringList("Delete Person|Do you realy want to delete Brown Bob?\n"
                                          "Saved trainings keep the person's results.|"));
    QVERIFY(!QFileInfo::exists(pWorkDir->filePath("data/players/Brown_Bob_7d2.plr")));

    onNextModal<QFileDialog>([this](QFileDialog* pDialog) { chooseFile(pDialog, sSavedPath); });
    action(QStringLiteral("OPEN"))->trigger();
    QTRY_COMPARE(personNames(), QStringList({kAnna, kBob}));
    for (const QString& sPerson : {kAnna, kBob})
        QCOMPARE(rowCells(sPerson), mRowsBeforeSave.value(sPerson));
    // No tag of the database is his any more: the RFID cell is empty, not an error.
    auto* pNames = widget<QTableWidget>("tableWidget_PlayersTable_Names");
    const int nBobRow = personNames().indexOf(kBob);
    QCOMPARE(pNames->item(nBobRow, 3) ? pNames->item(nBobRow, 3)->text() : QString(), QString());
    QTRY_VERIFY(leaderboardColumn(1).contains(QStringLiteral("  Brown Bob")));
    QVERIFY(!QFileInfo::exists(pWorkDir->filePath("data/players/Brown_Bob_7d2.plr")));
    grabWindow(QStringLiteral("open-deleted"));
    grabWidget(window()->leaderBoard(), QStringLiteral("leaderboard-deleted"));

    // Saved over the file: Bob's runs are written as they were read.
    QVERIFY(pHandler->trainingHandler()->saveTraining(QString()));
    QCOMPARE(readFileBytes(sSavedPath), aSaved);
    endStage();
}

void TestTrainingSession::exportTheWorkbook()
{
    if (!beginStage())
        QSKIP("an earlier stage failed");
    QList<QUrl> lOpened;
    DataExporter::existing()->setOpenUrlHook([&lOpened](const QUrl& oUrl) {
        lOpened << oUrl;
        return true;
    });
    QString sProposed;
    onNextModal<QFileDialog>([&sProposed](QFileDialog* pDialog) {
        sProposed = pDialog->selectedFiles().value(0);
        QMetaObject::invokeMethod(pDialog, "accept");
    });
    action(QStringLiteral("EXPORT REPORT"))->trigger();
    DataExporter::existing()->setOpenUrlHook({});

    // group-template-date, in the export folder.
    const QDateTime oDate = QDateTime::fromString(sTrainingDate, QStringLiteral("dd.MM.yyyy hh:mm"));
    QCOMPARE(sProposed, pWorkDir->filePath("export/Track Club-Sprint 30-"
                                           + oDate.toString(QStringLiteral("yyyy_MM_dd_hh_mm")) + ".xlsx"));
    QVERIFY2(QFileInfo::exists(sProposed), qPrintable(sProposed + " not written"));
    // A workbook is a zip archive.
    QVERIFY(readFileBytes(sProposed).startsWith("PK"));
    QCOMPARE(lOpened, QList<QUrl>({QUrl::fromLocalFile(sProposed)}));

    // The same name planted as a link pointing out of the folder: the export
    // is refused and the trainer is told where it could not be written.
    const QString sOutside = pWorkDir->filePath(QStringLiteral("outside.xlsx"));
    QVERIFY(QFile::remove(sProposed));
    QVERIFY(QFile::link(sOutside, sProposed));
    lExpectedErrors << QStringLiteral("is a symbolic link; not written through it");
    DataExporter::existing()->setOpenUrlHook([&lOpened](const QUrl& oUrl) {
        lOpened << oUrl;
        return true;
    });
    onNextModal<QFileDialog>([](QFileDialog* pDialog) { QMetaObject::invokeMethod(pDialog, "accept"); });
    MessageBoxAnswerer answerer;
    answerer.answer(QStringLiteral("OK"));
    action(QStringLiteral("EXPORT REPORT"))->trigger();
    DataExporter::existing()->setOpenUrlHook({});
    QCOMPARE(answerer.seen(), QStringList({"Export Data to XLSX|The report could not be written to\n"
                                           + QDir::toNativeSeparators(sProposed) + "|"}));
    QCOMPARE(lOpened.size(), 1);
    QVERIFY(!QFileInfo::exists(sOutside));
    QVERIFY(QFile::remove(sProposed));
    endStage();
}

void TestTrainingSession::closeWithTheLinkRunning()
{
    if (!beginStage())
        QSKIP("an earlier stage failed");
    // NEW let the receiver go; connected again, the window must end the link
    // before it closes.
    connectLink();
    QCOMPARE(window()->statusLabel()->text(), kReceivingText);
    QVERIFY(pEmulator->isReporting());

    MessageBoxAnswerer answerer;
    answerer.answer(QStringLiteral("EXIT"));
    window()->close();
    QTRY_VERIFY_WITH_TIMEOUT(!window()->isVisible(), kLinkTimeoutMs);
    QCOMPARE(answerer.seenButtons(), QList<QStringList>({{"EXIT", "CANCEL"}}));
    QVERIFY(answerer.seen().value(0).startsWith(QStringLiteral("Close Application|")));
    QVERIFY(pHandler->trainingHandler()->rfMaster()->isFinished());
    // The receiver was switched off on the way out.
    QTRY_VERIFY(!pEmulator->isReporting());
    endStage();
}

// --- Course view, stopwatch and leaderboard ----------------------------------

QStringList TestTrainingSession::stopwatchSnapshot() const
{
    Clock_Dialog* pClock = window()->clockDialog();
    TrainingRenderer* pView = window()->trainingRenderer();
    return {pView->timeText(), pClock->timeLabel()->text(), pClock->speedLabel()->text(),
            pClock->findChild<QGroupBox*>("groupBox_SplitTimes_Left")->title(), pClock->leftSplitLabel()->text(),
            pClock->findChild<QGroupBox*>("groupBox_SplitTimes_Right")->isHidden() ? "right hidden" : "right shown",
            pView->isRunInProgress() ? "red" : "black"};
}

QStringList TestTrainingSession::leaderboardColumn(int nColumn) const
{
    auto* pTable = window()->leaderBoard()->findChild<QTableWidget*>("tableWidget_Players");
    QStringList l;
    for (int row = 0; row < pTable->rowCount(); ++row)
        l << (pTable->item(row, nColumn) ? pTable->item(row, nColumn)->text() : QString());
    return l;
}

void TestTrainingSession::grabWidget(QWidget* pWidget, const QString& sName)
{
    const QString sCopies = qEnvironmentVariable("QUENDAL_SHOTS_DIR");
    if (!sCopies.isEmpty())
        QVERIFY(pWidget->grab().save(QDir(sCopies).filePath("session-" + sName + ".png")));
}

void TestTrainingSession::recordViews()
{
    TrainingRenderer* pView = window()->trainingRenderer();
    // Connected after the stopwatch: its labels already show the values.
    connect(pView, &TrainingRenderer::onClockWindow_ClockUpdate_signal, this,
            [this](int, bool bFullHundreds, double, bool) {
                if (bFullHundreds)
                    lTickSnapshots << stopwatchSnapshot();
            });
    connect(pView, &TrainingRenderer::onUpdateRun_signal, this, [this](Run* const pRun, RunStationEvents* const) {
        if (pRun && pRun->runState() == Run::RunState_Finished)
            lFinishSnapshots << stopwatchSnapshot();
    });
}

void TestTrainingSession::viewWindowsOpen()
{
    if (!beginStage())
        QSKIP("an earlier stage failed");
    action(QStringLiteral("STOPWATCH"))->trigger();
    widget<QPushButton>("pushButton_LeaderBoard")->click();
    QVERIFY(QTest::qWaitForWindowExposed(window()->clockDialog()));
    QVERIFY(QTest::qWaitForWindowExposed(window()->leaderBoard()));
    QCOMPARE(window()->clockDialog()->windowTitle(), QStringLiteral("Stopwatch Channel: 0"));
    QCOMPARE(window()->leaderBoard()->windowTitle(), QStringLiteral("LEADERBOARD Channel: 0"));
    recordViews();
    endStage();
}

void TestTrainingSession::viewsFollowedTheSprints()
{
    if (!beginStage())
        QSKIP("an earlier stage failed");
    // Mid-sprint: a red box, the stopwatch in whole tenths.
    const QRegularExpression tenths(QStringLiteral("^\\d\\d:\\d\\d\\.\\d00$"));
    QVERIFY(!lTickSnapshots.isEmpty());
    for (const QStringList& snapshot : qAsConst(lTickSnapshots)) {
        QVERIFY2(tenths.match(snapshot.at(1)).hasMatch(), qPrintable(snapshot.join('|')));
        QCOMPARE(snapshot.at(6), QStringLiteral("red"));
    }
    // At each finish the run's own time, speed and splits; split times need no right box.
    QCOMPARE(lFinishSnapshots.value(0), QStringList({"3.430 s", "00:03.430", "8.75 m/s", "Split Time",
                                                     "1.420 s; 2.010 s", "right hidden", "black"}));
    QCOMPARE(lFinishSnapshots.value(1), QStringList({"3.060 s", "00:03.060", "9.80 m/s", "Split Time",
                                                     "1.440 s; 1.620 s", "right hidden", "black"}));
    grabWidget(window()->clockDialog(), QStringLiteral("stopwatch-time"));

    // Anna's run again, in speeds.
    clickPerson(kAnna);
    widget<QRadioButton>("radioButton_TrainingTableMode_Speed")->click();
    Clock_Dialog* pClock = window()->clockDialog();
    QTRY_COMPARE(pClock->leftSplitLabel()->text(), QStringLiteral("8.75"));
    QCOMPARE(pClock->findChild<QGroupBox*>("groupBox_SplitTimes_Left")->title(), QStringLiteral("Total Speed [m/s]"));
    QCOMPARE(pClock->findChild<QGroupBox*>("groupBox_SplitTimes_Right")->title(),
             QStringLiteral("Split Speed [m/s]"));
    QCOMPARE(pClock->rightSplitLabel()->text(), QStringLiteral("7.04; 9.95"));
    QVERIFY(!pClock->findChild<QGroupBox*>("groupBox_SplitTimes_Right")->isHidden());
    grabWidget(pClock, QStringLiteral("stopwatch-speed"));
    widget<QRadioButton>("radioButton_TrainingTableMode_Time")->click();

    // Leaderboard, time by best run: Bob first, his run 1 marked.
    QCOMPARE(leaderboardColumn(1), QStringList({"  Brown Bob", "  Adams Anna"}));
    auto* pBoard = window()->leaderBoard()->findChild<QTableWidget*>("tableWidget_Players");
    QCOMPARE(pBoard->horizontalHeaderItem(3)->text(), QStringLiteral("Run 1"));
    QCOMPARE(pBoard->item(0, 3)->text(), QStringLiteral(" 3.060 s"));
    QCOMPARE(pBoard->item(0, 3)->background().color(), QColor(Qt::yellow));
    endStage();
}

void TestTrainingSession::secondRunsRankTheLeaderboard()
{
    if (!beginStage())
        QSKIP("an earlier stage failed");
    LeaderBoardDialog* pBoard = window()->leaderBoard();
    pBoard->findChild<QRadioButton*>("radioButton_Average")->click();
    QCOMPARE(leaderboardColumn(1), QStringList({"  Brown Bob", "  Adams Anna"}));

    // Bob again, 3.100 s: start ends at 1640, gate 1 at 3080, finish at 4740.
    // While he runs his average stays and keeps him first. Nobody is back at
    // the start sooner than a sprinter runs there from the finish (30 m: 2.3 s):
    // his start 2.5 s after his first finish (4700) at the earliest.
    clickPerson(kBob);
    lTickSnapshots.clear();
    playSprintFrom(QStringLiteral("300 pass 0 1200 80 60\n"
                                  "3000 pass 1 50 30 140 40 30\n"
                                  "4600 pass 9 120 20 130 30 60\n"),
                   std::max(pEmulator->masterClock(), nBobsFirstBase + 4700 + 2500 - 1640));
    QTRY_VERIFY_WITH_TIMEOUT(window()->trainingRenderer()->isRunInProgress(), kLinkTimeoutMs);
    QCOMPARE(leaderboardColumn(1), QStringList({"  Brown Bob", "  Adams Anna"}));
    QCOMPARE(leaderboardColumn(2), QStringList({" 3.060 s", " 3.430 s"}));
    QTRY_COMPARE_WITH_TIMEOUT(rowCells(kBob).value(3), QStringLiteral("3.100 s"), kLinkTimeoutMs);

    // Anna again, 3.020 s: start 1980, gate 1 3400, finish 5000. Station 1
    // drops out for a while before its passage: its cross blinks meanwhile.
    clickPerson(kAnna);
    playSprint(QStringLiteral("300 pass 0 1500 100 80\n"
                              "1300 lost 1 1500\n"
                              "3300 pass 1 60 40 120 80 40\n"
                              "4920 pass 9 60 20 110 30 70\n"));
    QTRY_VERIFY_WITH_TIMEOUT(window()->trainingRenderer()->isRunInProgress(), kLinkTimeoutMs);
    QTest::qWait(200);
    grabWindow(QStringLiteral("midrun"));
    QTest::qWait(250);
    grabWindow(QStringLiteral("midrun-2"));
    QTRY_COMPARE_WITH_TIMEOUT(rowCells(kAnna).value(3), QStringLiteral("3.020 s"), kLinkTimeoutMs);

    pBoard->findChild<QRadioButton*>("radioButton_BestRun")->click();
    QCOMPARE(leaderboardColumn(1), QStringList({"  Adams Anna", "  Brown Bob"}));
    pBoard->findChild<QRadioButton*>("radioButton_Average")->click();
    QCOMPARE(leaderboardColumn(1), QStringList({"  Brown Bob", "  Adams Anna"}));
    QCOMPARE(leaderboardColumn(2), QStringList({" 3.080 s", " 3.225 s"}));
    auto* pTable = pBoard->findChild<QTableWidget*>("tableWidget_Players");
    pTable->horizontalHeader()->sectionClicked(4); // "Run 2"
    QCOMPARE(leaderboardColumn(1), QStringList({"  Adams Anna", "  Brown Bob"}));
    pBoard->findChild<QRadioButton*>("radioButton_Speed")->click();
    QCOMPARE(leaderboardColumn(1), QStringList({"  Adams Anna", "  Brown Bob"}));
    QCOMPARE(leaderboardColumn(4), QStringList({" 9.93 m/s", " 9.68 m/s"}));
    grabWidget(pBoard, QStringLiteral("leaderboard"));
    pBoard->findChild<QRadioButton*>("radioButton_Time")->click();
    endStage();
}

QTEST_MAIN(TestTrainingSession)
#include "tst_trainingsession.moc"
