// A whole training session through the real application: the composition root
// with its window, engine and link, the receiver emulator on a pseudo-terminal
// as the radio. The test works the window's own widgets: builds a 3-gate
// template, chooses two persons, connects, starts, lets each person sprint
// through the emulated gates, saves, starts anew, opens the saved training,
// exports the report and closes through the exit question.
//
// The stages run in order and share one application; a stage after a failed one
// is skipped. With QUENDAL_SHOTS_DIR set, the window pictures taken on the way
// are also copied there.

#include "applicationhandler.h"
#include "clicklabel.h"
#include "dataexporter.h"
#include "emulatorscenario.h"
#include "grouppersondialog.h"
#include "mainwindow.h"
#include "messageboxanswerer.h"
#include "receiveremulator.h"
#include "testworkdir.h"

#include <receiverportsource.h>
#include <rf_master.h>
#include <traininghandler.h>
#include <trainingplayershandler.h>

#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QTableWidget>
#include <QTreeWidget>
#include <QUrl>
#include <QtTest>

#include <functional>
#include <memory>

namespace {
const QString kAnna = QStringLiteral("Adams Anna");
const QString kBob = QStringLiteral("Brown Bob");
const QString kConnectText = QStringLiteral("CLICK to CONNECT");
const QString kReceivingText = QStringLiteral("Connection OK - CLICK to DISCONNECT");
constexpr int kLinkTimeoutMs = 20000;
} // namespace

class TestTrainingSession : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void buildThreeGateTemplate();
    void chooseTwoPersons();
    void connectAndStart();
    void sprintsAppearLive();
    void saveNewAndOpenAgain();
    void exportTheWorkbook();
    void closeWithTheLinkRunning();

private:
    MainWindow* window() const { return pHandler->mainWindow(); }
    template <typename T>
    T* widget(const QString& sName) const
    {
        T* pWidget = window()->findChild<T*>(sName);
        if (!pWidget)
            qFatal("no widget %s", qPrintable(sName));
        return pWidget;
    }
    QAction* action(const QString& sText) const;
    // The cells of the person's row: the run columns in order.
    QStringList rowCells(const QString& sPerson) const;
    QStringList personNames() const;
    void clickPerson(const QString& sPerson);
    void connectLink();
    // Plays the passages at the three gates (ids 0, 1 and 9), timed from now.
    void playSprint(const QString& sScenario);
    void grabWindow(const QString& sName);
    // Marks the stage as begun; false (and the stage skipped) after a failed one.
    bool beginStage();
    void endStage() { bOnTrack = true; }

    std::unique_ptr<TestWorkDir> pWorkDir;
    std::unique_ptr<ReceiverEmulator> pEmulator;
    std::unique_ptr<ApplicationHandler> pHandler;
    bool bOnTrack = true;
    QString sTrainingDate; // as the window shows it
    QMap<QString, QStringList> mRowsBeforeSave;
};

void TestTrainingSession::initTestCase()
{
    Q_INIT_RESOURCE(resources);
    pWorkDir = std::make_unique<TestWorkDir>();
    QVERIFY(pWorkDir->isValid());
    // The persons and their groups as the administration centre leaves them.
    const QString sSource = QStringLiteral(QUENDAL_TEST_DATA "/session/");
    for (const QString& sFile : {"groups.grp", "Adams_Anna_7d1.plr", "Brown_Bob_7d2.plr"})
        QVERIFY(writeFileBytes(pWorkDir->filePath("data/players/" + sFile), readFileBytes(sSource + sFile)));

    pEmulator = std::make_unique<ReceiverEmulator>();
    QVERIFY(pEmulator->open());
    qputenv(SystemReceiverPortSource::SimPortVariable, pEmulator->portName().toLocal8Bit());

    pHandler = std::make_unique<ApplicationHandler>();
    QCOMPARE(pHandler->wiringFailedCount(), 0);
    window()->resize(1500, 950);
    QVERIFY(QTest::qWaitForWindowExposed(window()));
}

void TestTrainingSession::cleanupTestCase()
{
    pHandler.reset();
    pEmulator.reset();
    qunsetenv(SystemReceiverPortSource::SimPortVariable);
    pWorkDir.reset();
}

bool TestTrainingSession::beginStage()
{
    if (!bOnTrack)
        return false;
    bOnTrack = false;
    return true;
}

QAction* TestTrainingSession::action(const QString& sText) const
{
    for (QAction* pAction : window()->findChildren<QAction*>()) {
        if (pAction->text() == sText)
            return pAction;
    }
    qFatal("no action %s", qPrintable(sText));
    return nullptr;
}

QStringList TestTrainingSession::personNames() const
{
    auto* pNames = widget<QTableWidget>("tableWidget_PlayersTable_Names");
    QStringList lNames;
    for (int row = 0; row < pNames->rowCount(); ++row)
        lNames << (pNames->item(row, 1) ? pNames->item(row, 1)->text() : QString());
    return lNames;
}

QStringList TestTrainingSession::rowCells(const QString& sPerson) const
{
    const int row = personNames().indexOf(sPerson);
    if (row < 0)
        return {QStringLiteral("no row of ") + sPerson};
    auto* pData = widget<QTableWidget>("tableWidget_PlayersTable_Data");
    QStringList lCells;
    for (int column = 0; column < pData->columnCount(); ++column)
        lCells << (pData->item(row, column) ? pData->item(row, column)->text() : QString());
    return lCells;
}

void TestTrainingSession::clickPerson(const QString& sPerson)
{
    auto* pNames = widget<QTableWidget>("tableWidget_PlayersTable_Names");
    const int row = personNames().indexOf(sPerson);
    QVERIFY(row >= 0);
    QTest::mouseClick(pNames->viewport(), Qt::LeftButton, {}, pNames->visualItemRect(pNames->item(row, 1)).center());
}

void TestTrainingSession::connectLink()
{
    ClickLabel* pLabel = window()->statusLabel();
    QTRY_COMPARE_WITH_TIMEOUT(pLabel->text(), kConnectText, kLinkTimeoutMs);
    QTest::mouseClick(pLabel, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(pLabel->text(), kReceivingText, kLinkTimeoutMs);
    // The label turns green with the first answer of the configuration; the
    // stations report once it is complete.
    QTRY_VERIFY_WITH_TIMEOUT(pEmulator->isReporting(), kLinkTimeoutMs);
    QCOMPARE(pLabel->text(), kReceivingText);
}

void TestTrainingSession::playSprint(const QString& sScenario)
{
    EmulatorScenario oScenario;
    QString sError;
    QVERIFY2(oScenario.parse(sScenario, &sError), qPrintable(sError));
    oScenario.play(pEmulator.get(), pEmulator->masterClock());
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
    auto* pName = widget<QLineEdit>("lineEdit_Name");
    QTest::keyClicks(pName, QStringLiteral("Sprint 30"));
    QTest::keyClick(pName, Qt::Key_Return);
    widget<QRadioButton>("radioButton_RunType_CommonRun")->click();
    widget<QRadioButton>("radioButton_StartType_Normal")->click();
    widget<QSpinBox>("spinBox_NrOfStations")->setValue(3);
    widget<QSpinBox>("spinBox_NrOfRuns")->setValue(2);
    auto* pGates = qobject_cast<QStandardItemModel*>(widget<QTableView>("tableView_StationsParameters")->model());
    QVERIFY(pGates);
    QVERIFY(pGates->setData(pGates->index(1, 1), QStringLiteral("10")));
    QVERIFY(pGates->setData(pGates->index(1, 2), QStringLiteral("20")));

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
    // latest end at the start gate (the back foot leaving at 2680), the other
    // gates from the start of their longest covering (4100, 6110):
    // total 6110 - 2680 = 3430, sections 1420 and 2010.
    playSprint(QStringLiteral("1000 pass 0 1500 100 80\n"
                              "4000 pass 1 60 40 120 80 40\n"
                              "6000 pass 9 90 20 110 30 70\n"));
    QTRY_COMPARE_WITH_TIMEOUT(rowCells(kAnna), QStringList({"3.430 s", "1.420 s", "2.010 s", "", "", ""}),
                              kLinkTimeoutMs);
    QCOMPARE(rowCells(kBob), QStringList({"", "", "", "", "", ""}));

    // Bob is chosen by a click on his name. Start ends at 2340, gate 1 at 3780,
    // finish at 5300: total 2960, sections 1440 and 1520.
    clickPerson(kBob);
    playSprint(QStringLiteral("1000 pass 0 1200 80 60\n"
                              "3700 pass 1 50 30 140 40 30\n"
                              "5200 pass 9 80 20 130 30 60\n"));
    QTRY_COMPARE_WITH_TIMEOUT(rowCells(kBob), QStringList({"2.960 s", "1.440 s", "1.520 s", "", "", ""}),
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
    endStage();
}

void TestTrainingSession::closeWithTheLinkRunning()
{
    if (!beginStage())
        QSKIP("an earlier stage failed");
    // NEW let the receiver go; connected again, the window must end the link
    // before it closes.
    connectLink();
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

QTEST_MAIN(TestTrainingSession)
#include "tst_trainingsession.moc"
