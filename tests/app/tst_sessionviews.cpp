// What the window shows against what the program keeps, over the real
// application with the receiver emulator as the radio: a run beyond a person's
// runs, a late station report of a finished run, the next runner chosen in the
// results table while a run misses its finish, a receiver unplugged in the
// middle of a run and plugged in again, and a connect with no receiver. Each
// test builds its own application, template (through the window's widgets) and
// emulator.

#include "applicationhandler.h"
#include "clicklabel.h"
#include "clock_dialog.h"
#include "grouppersondialog.h"
#include "mainwindow.h"
#include "messageboxanswerer.h"
#include "receiveremulator.h"
#include "scaleablelabel.h"
#include "sessionfixture.h"
#include "trainingrenderer.h"

#include <receiverportsource.h>
#include <rf_master.h>
#include <traininghandler.h>
#include <trainingplayershandler.h>

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

namespace {
const QString kNotFoundText = QStringLiteral("Can Not Find Device");

// The person has one run, and it has passed gate 1.
bool firstRunPassedGate1(const TrainingPlayerItem* pItem)
{
    int nSplit = 0;
    return pItem->runCount() == 1
        && pItem->run(0)->splitTime(TRunGate(station::Position_Start, 0, -1),
                                    TRunGate(static_cast<station::TStationPosition>(1), 0, -1), nSplit);
}

// Anna's sprint over the course start (0), gate 1 at 10 m, finish (9) at 30 m:
// the static start ends at 2680, gate 1 at 4100, the finish at 6110: 3.430 s,
// splits 1.420 s and 2.010 s.
const char* const kSprint = "1000 pass 0 1500 100 80\n"
                            "4000 pass 1 60 40 120 80 40\n"
                            "6000 pass 9 90 20 110 30 70\n";
} // namespace

class TestSessionViews : public SessionFixture
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void runBeyondThePersonsRunsIsNobodys();
    void lateReportReachesTheStopwatch();
    void clickedNextRunnerTakesTheNextStart();
    void overdueRunnerEndsThenTheNextRuns();
    void unpluggedReceiverEndsTheMeasurement();
    void connectWithoutReceiverKeepsTheReason();

private:
    QString noteText() const { return widget<QLabel>("label_MeassuringNote")->text(); }
};

void TestSessionViews::init()
{
    startApplication();
}

void TestSessionViews::cleanup()
{
    endApplication();
}

// ---------------------------------------------------------------------------

void TestSessionViews::runBeyondThePersonsRunsIsNobodys()
{
    startSession(1);
    TrainingRenderer* pView = window()->trainingRenderer();
    Clock_Dialog* pClock = window()->clockDialog();

    playSprint(QString::fromLatin1(kSprint));
    QTRY_COMPARE_WITH_TIMEOUT(rowCells(kAnna).value(0), QStringLiteral("3.430 s"), kLinkTimeoutMs);
    QCOMPARE(pView->personText(), kAnna);
    QVERIFY2(noteText().contains(kAnna + QLatin1String(" has done all runs")), qPrintable(noteText()));

    // The second sprint is measured, as nobody's: never under Anna's name, on
    // the course view or the stopwatch, while it runs or after.
    QStringList lShownNames;
    connect(pView, &TrainingRenderer::onClockWindow_PlayerUpdate_signal, this,
            [&lShownNames](const QString& sName) { lShownNames << sName; });
    playSprint(QStringLiteral("1000 pass 0 1200 80 60\n"
                              "3700 pass 1 50 30 140 40 30\n"
                              "5300 pass 9 80 20 130 30 60\n"));
    QTRY_COMPARE_WITH_TIMEOUT(pView->timeText(), QStringLiteral("3.060 s"), kLinkTimeoutMs);
    disconnect(pView, nullptr, this, nullptr);
    QVERIFY2(!lShownNames.contains(kAnna), qPrintable(lShownNames.join('|')));
    QCOMPARE(pView->personText(), QString());
    QCOMPARE(pClock->personLabel()->text(), QString());
    QCOMPARE(pClock->timeLabel()->text(), QStringLiteral("00:03.060"));

    // Anna keeps her one run; the note stays until another person is chosen.
    QCOMPARE(rowCells(kAnna), QStringList({"3.430 s", "1.420 s", "2.010 s"}));
    QCOMPARE(persons()->totalRunCount(), 1);
    QVERIFY2(noteText().contains(kAnna + QLatin1String(" has done all runs")), qPrintable(noteText()));
    clickPerson(kBob);
    QTRY_COMPARE(noteText(), QString());
    QCOMPARE(pView->personText(), kBob);
}

void TestSessionViews::lateReportReachesTheStopwatch()
{
    startSession(2);
    Clock_Dialog* pClock = window()->clockDialog();
    // Gate 1's reports are held back past the finish: the finished run takes its
    // passage late, and the table and the stopwatch both show the splits.
    playSprint(QStringLiteral("3900 delay 1 4000\n") + QString::fromLatin1(kSprint));
    QTRY_COMPARE_WITH_TIMEOUT(rowCells(kAnna).value(0), QStringLiteral("3.430 s"), kLinkTimeoutMs);
    QCOMPARE(pClock->leftSplitLabel()->text(), QStringLiteral("-NA-; -NA-"));
    QTRY_COMPARE_WITH_TIMEOUT(rowCells(kAnna).mid(0, 3), QStringList({"3.430 s", "1.420 s", "2.010 s"}),
                              kLinkTimeoutMs);
    QCOMPARE(pClock->leftSplitLabel()->text(), QStringLiteral("1.420 s; 2.010 s"));
    QCOMPARE(pClock->timeLabel()->text(), QStringLiteral("00:03.430"));
}

void TestSessionViews::clickedNextRunnerTakesTheNextStart()
{
    startSession(2);
    TrainingRenderer* pView = window()->trainingRenderer();
    clickPerson(kAnna);
    QTRY_COMPARE(highlightedPerson(), kAnna);

    // Anna starts (2680) and takes gate 1 (4100), then runs past the finish
    // gate. Bob is clicked during her run, then runs kSprint: his start is the
    // next passage at the start gate, and his time is his, not hers.
    playSprint(QStringLiteral("1000 pass 0 1500 100 80\n4000 pass 1 60 40 120 80 40\n"));
    const TrainingPlayerItem* pAnna = persons()->playerItem(0);
    auto annaAtGate1 = [pAnna]() { return firstRunPassedGate1(pAnna); };
    QTRY_VERIFY_WITH_TIMEOUT(annaAtGate1(), kLinkTimeoutMs);
    QVERIFY(persons()->isRunInProgress());
    // On his row's first run block, empty as he has not run yet.
    auto* pData = widget<QTableWidget>("tableWidget_PlayersTable_Data");
    const QTableWidgetItem* pBobsFirstRun = pData->item(personNames().indexOf(kBob), 0);
    QVERIFY(pBobsFirstRun && pBobsFirstRun->text().isEmpty());
    QTest::mouseClick(pData->viewport(), Qt::LeftButton, {}, pData->visualItemRect(pBobsFirstRun).center());
    QTRY_COMPARE(highlightedPerson(), kBob);
    playSprint(QString::fromLatin1(kSprint));
    QTRY_COMPARE_WITH_TIMEOUT(rowCells(kBob).mid(0, 3), QStringList({"3.430 s", "1.420 s", "2.010 s"}),
                              kLinkTimeoutMs);
    // Her run is given up once she is long overdue at the finish.
    QTRY_COMPARE_WITH_TIMEOUT(rowCells(kAnna).mid(0, 3), QStringList({"", "", ""}), kLinkTimeoutMs);
    QCOMPARE(highlightedPerson(), kBob);
    QCOMPARE(pView->personText(), kBob);
    // The window says why Anna's run has no time.
    QVERIFY2(noteText().contains(QLatin1String("The run of ") + kAnna + QLatin1String(" had no finish and is not kept")),
             qPrintable(noteText()));
    const QString sShots = qEnvironmentVariable("QUENDAL_SHOTS_DIR");
    if (!sShots.isEmpty())
        QVERIFY(window()->grab().save(QDir(sShots).filePath(QStringLiteral("sessionviews-missed-finish.png"))));
    QCOMPARE(pView->timeText(), QStringLiteral("3.430 s"));
}

void TestSessionViews::overdueRunnerEndsThenTheNextRuns()
{
    startSession(2);
    TrainingRenderer* pView = window()->trainingRenderer();
    const TrainingPlayerItem* pAnna = persons()->playerItem(0);
    auto annaAtGate1 = [pAnna]() { return firstRunPassedGate1(pAnna); };
    // Anna, chosen between runs: at once. She misses the finish; once she is
    // long overdue her run ends with no time (the course view clears it).
    // Clicked now, Bob runs at once, after waiting in the start beam
    // (1000 .. 4000): his start is where he leaves it (4180), then 5600 and
    // 7610: 3.430 s, 1.420 s and 2.010 s.
    clickPerson(kAnna);
    QTRY_COMPARE(highlightedPerson(), kAnna);
    QCOMPARE(persons()->currentPlayer(), pAnna);
    playSprint(QStringLiteral("1000 pass 0 1500 100 80\n4000 pass 1 60 40 120 80 40\n"));
    QTRY_VERIFY_WITH_TIMEOUT(annaAtGate1(), kLinkTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(!persons()->isRunInProgress(), kLinkTimeoutMs);
    QCOMPARE(pView->timeText(), QStringLiteral("0.000 s"));
    clickPerson(kBob);
    QTRY_COMPARE(highlightedPerson(), kBob);
    QCOMPARE(pView->personText(), kBob);
    playSprint(QStringLiteral("1000 pass 0 3000 100 80\n5500 pass 1 60 40 120 80 40\n7500 pass 9 90 20 110 30 70\n"));
    QTRY_COMPARE_WITH_TIMEOUT(rowCells(kBob).mid(0, 3), QStringList({"3.430 s", "1.420 s", "2.010 s"}),
                              kLinkTimeoutMs);
    QCOMPARE(rowCells(kAnna).mid(0, 3), QStringList({"", "", ""}));
    QCOMPARE(highlightedPerson(), kBob);
}

void TestSessionViews::unpluggedReceiverEndsTheMeasurement()
{
    startSession(2);
    TrainingRenderer* pView = window()->trainingRenderer();
    QList<int> lStates;
    connect(persons(), &TrainingPlayersHandler::onMeassuringStateChange_signal, this,
            [&lStates](Training::TMeassuringState eState) { lStates << int(eState); });

    // Anna has started; the receiver is pulled out before she reaches gate 1.
    playSprint(QStringLiteral("1000 pass 0 1500 100 80\n"));
    QTRY_VERIFY_WITH_TIMEOUT(pView->isClockRunning(), kLinkTimeoutMs);
    MessageBoxAnswerer answerer;
    answerer.answer(QStringLiteral("OK"));
    lExpectedErrors << QStringLiteral("lost");
    pEmulator->hangUp();
    QTRY_COMPARE_WITH_TIMEOUT(answerer.seen(),
                              QStringList({"Disconnected|USB Transmitter disconnected|"
                                           "The run of Adams Anna in progress was not recorded.\n"
                                           "Measuring goes on when the receiver is connected again."}),
                              kLinkTimeoutMs);

    // Ended as by DISCONNECT: the run dropped, the clock stopped, state 2 (Ready),
    // then state 1 once the link is gone.
    QVERIFY(!pView->isClockRunning());
    QVERIFY(!pView->isRunInProgress());
    QVERIFY(!persons()->isRunInProgress());
    QCOMPARE(lStates.value(0), int(Training::Ready));
    QTRY_COMPARE_WITH_TIMEOUT(persons()->meassuringState(), Training::NotReady, kLinkTimeoutMs);
    disconnect(persons(), nullptr, this, nullptr);
    QCOMPARE(rowCells(kAnna).value(0), QString());
    QCOMPARE(persons()->totalRunCount(), 0);
    QVERIFY(widget<QPushButton>("pushButton_Meassurement_StopTest")->isHidden());
    QVERIFY(!widget<QLabel>("label_MeassuringStatus")->text().contains(QLatin1String("Test Meassuring STARTED")));

    // The receiver is plugged in again and connected: measuring goes on by
    // itself, and the next sprint is Anna's again, not a test run.
    pEmulator = std::make_unique<ReceiverEmulator>();
    QVERIFY(pEmulator->open());
    qputenv(SystemReceiverPortSource::SimPortVariable, pEmulator->portName().toLocal8Bit());
    connectLink();
    QTRY_COMPARE(persons()->meassuringState(), Training::Measuring);
    QCOMPARE(widget<QLabel>("label_MeassuringStatus")->text(),
             QStringLiteral("<font color='green' size=5>Click \"PAUSE\" to stop measurement</font>"));
    QVERIFY(widget<QPushButton>("pushButton_Meassurement_START")->isHidden());
    playSprint(QString::fromLatin1(kSprint));
    QTRY_COMPARE_WITH_TIMEOUT(rowCells(kAnna).mid(0, 3), QStringList({"3.430 s", "1.420 s", "2.010 s"}),
                              kLinkTimeoutMs);
    QCOMPARE(persons()->totalRunCount(), 1);
    QVERIFY(!widget<QLabel>("label_MeassuringStatus")->text().contains(QLatin1String("Test Meassuring STARTED")));
}

void TestSessionViews::connectWithoutReceiverKeepsTheReason()
{
    RF_master* pLink = pHandler->trainingHandler()->rfMaster();
    pLink->setPortSource(std::make_shared<ListReceiverPortSource>(QList<TReceiverPort>()));
    // A course makes the link's data valid: the connect goes as far as the port search.
    widget<QSpinBox>("spinBox_NrOfStations")->setValue(2);
    ClickLabel* pLabel = window()->statusLabel();
    QTRY_COMPARE_WITH_TIMEOUT(pLabel->text(), kConnectText, kLinkTimeoutMs);

    for (int round = 0; round < 2; ++round) {
        lExpectedErrors << QStringLiteral("Unable to find connected HalvoSport Receiver");
        QList<int> lStates;
        connect(pLink, &RF_master::onConnectionStateChange_signal, this,
                [&lStates](Training::TConnection_state eState) { lStates << int(eState); });
        QTest::mouseClick(pLabel, Qt::LeftButton);
        // The link's end arrives queued after the state it ended with.
        QTRY_VERIFY_WITH_TIMEOUT(lStates.contains(int(Training::ThreadEnded)), kLinkTimeoutMs);
        disconnect(pLink, nullptr, this, nullptr);
        QCOMPARE(lStates, QList<int>({Training::Disconnected, Training::ReceiverNotFound, Training::ThreadEnded}));
        QCOMPARE(pLabel->text(), kNotFoundText);
    }
}

QTEST_MAIN(TestSessionViews)
#include "tst_sessionviews.moc"
