// The coach's SAVE, START and PAUSE in the real window, over the receiver
// emulator: a save goes on measuring and replaces the training's own file, an
// unchanged training is not written again, START with nobody chosen shows the
// first row as the runner at once, and PAUSE keeps the run under way.

#include "messageboxanswerer.h"
#include "sessionfixture.h"
#include "trainingrenderer.h"

#include <grouppersondialog.h>
#include <traininghandler.h>
#include <trainingplayershandler.h>

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QtTest>

namespace {

// A sprint over the course start (0), gate 1 at 10 m and the finish 20 m
// further (9): the static start ends where the athlete leaves the start gate
// (180), gate 1 at 1500, the finish at 3700: 3.520 s, splits 1.320 s and 2.200 s.
const char* const kSprint = "100 pass 0 80\n1500 pass 1 80\n3700 pass 9 80\n";
const QStringList kSprintCells = {"3.520 s", "1.320 s", "2.200 s"};
const QString kMeasuringText = QStringLiteral("<font color='green' size=5>Click \"PAUSE\" to stop measurement</font>");
const QString kReadyText = QStringLiteral("<font color='red' size=5>Click \"START\" to start measurement</font>");
const QString kTestText = QStringLiteral("<font color='cyan' size=5>Test Meassuring STARTED</font>");

} // namespace

class TestCoachCommands : public SessionFixture
{
    Q_OBJECT

private slots:
    void init() { startApplication(); }
    void cleanup() { endApplication(); }

    void saveKeepsMeasuring_data();
    void saveKeepsMeasuring();
    void unchangedTrainingIsNotWrittenAgain();
    void startWithNobodyChosenShowsTheFirstRow();
    void pauseKeepsTheRunUnderWay();

private:
    QString status() const { return widget<QLabel>("label_MeassuringStatus")->text(); }
    // SAVE, answering its box; the text of the box.
    QString save(const QString& sAnswer) { return trigger(QStringLiteral("SAVE"), sAnswer).value(0); }
};

// ---------------------------------------------------------------------------

void TestCoachCommands::saveKeepsMeasuring_data()
{
    QTest::addColumn<int>("nBackAfterMs"); // her second start after her first finish
    QTest::addColumn<bool>("bSecondIsHers");
    // 1.2 s is sooner than anyone is back at the start 30 m away (2.3 s at a
    // sprinter's pace): that start is nobody's, and so are the passages after it.
    QTest::newRow("her second start 1.2 s after her finish") << 1200 << false;
    QTest::newRow("her second start 2.5 s after her finish") << 2500 << true;
}

void TestCoachCommands::saveKeepsMeasuring()
{
    QFETCH(int, nBackAfterMs);
    QFETCH(bool, bSecondIsHers);
    chooseCourseAndPersons(3);
    connectLink();
    startMeasuring();
    QTRY_COMPARE(highlightedPerson(), kAnna);

    // SAVE during Anna's run: the run goes on and is hers, with its time.
    const quint32 nFirst = pEmulator->masterClock();
    playSprintFrom(QString::fromLatin1(kSprint), nFirst);
    QTRY_VERIFY_WITH_TIMEOUT(persons()->isRunInProgress(), kLinkTimeoutMs);
    const QString sAsked = save(QStringLiteral("Yes"));
    QVERIFY2(sAsked.startsWith(QLatin1String("|Save training|Would you like to save the training?\n")),
             qPrintable(sAsked));
    QCOMPARE(trainingFiles().size(), 1);
    QCOMPARE(status(), kMeasuringText);
    QVERIFY(persons()->isRunInProgress());
    QTRY_COMPARE_WITH_TIMEOUT(rowCells(kAnna).mid(0, 3), kSprintCells, kLinkTimeoutMs);
    QCOMPARE(status(), kMeasuringText);
    QCOMPARE(highlightedPerson(), kAnna);

    // SAVE between runs: the same file again, and the next sprint is Anna's
    // second run once she can be back at the start.
    QCOMPARE(save(QStringLiteral("Yes")), sAsked);
    QCOMPARE(trainingFiles().size(), 1);
    const QString sFile = trainingFiles().constFirst();
    QCOMPARE(readFileBytes(sFile).count("<Run_"), 1);
    QCOMPARE(status(), kMeasuringText);
    QCOMPARE(window()->trainingRenderer()->personText(), kAnna);
    // The sprint's start is over 180 ms after its base, its finish 3700.
    const quint32 nSecond = nFirst + 3700 + quint32(nBackAfterMs) - 180;
    playSprintFrom(QString::fromLatin1(kSprint), nSecond);
    if (bSecondIsHers) {
        QTRY_COMPARE_WITH_TIMEOUT(rowCells(kAnna).mid(3, 3).join('/'), kSprintCells.join('/'), kLinkTimeoutMs);
    } else {
        // Every passage reported, and no report can change them any more.
        QTRY_VERIFY_WITH_TIMEOUT(pEmulator->masterClock() > nSecond + 3700 + 4000, kLinkTimeoutMs);
        QCOMPARE(rowCells(kAnna).mid(3, 3), QStringList({"", "", ""}));
    }
    QCOMPARE(status(), kMeasuringText);
    QCOMPARE(rowCells(kBob).mid(0, 3), QStringList({"", "", ""}));

    // The next SAVE writes what was measured, into that file; with nothing
    // measured since, there is nothing to write.
    if (bSecondIsHers)
        QCOMPARE(save(QStringLiteral("Yes")), sAsked);
    else
        QVERIFY(save(QStringLiteral("OK")).startsWith(QLatin1String("|Save training|The training has not changed since")));
    QCOMPARE(trainingFiles(), QStringList({sFile}));
    QCOMPARE(readFileBytes(sFile).count("<Run_"), bSecondIsHers ? 2 : 1);
}

void TestCoachCommands::unchangedTrainingIsNotWrittenAgain()
{
    chooseCourseAndPersons(3);
    const QString sAsked = save(QStringLiteral("Yes"));
    QCOMPARE(trainingFiles().size(), 1);
    const QString sFile = trainingFiles().constFirst();
    const QString sUnchanged = QStringLiteral("|Save training|The training has not changed since it was opened or saved:\n")
        + QFileInfo(sFile).fileName();

    // Saved, then opened: unchanged both times, nothing is written.
    QCOMPARE(save(QStringLiteral("OK")), sUnchanged);
    pHandler->trainingHandler()->onTrainingOpenFile_slot(sFile);
    QCOMPARE(save(QStringLiteral("OK")), sUnchanged);
    QCOMPARE(trainingFiles(), QStringList({sFile}));

    // Changed: SAVE proposes that file and replaces it.
    const QByteArray aSaved = readFileBytes(sFile);
    widget<QSpinBox>("spinBox_RestTime_sec")->setValue(20);
    QCOMPARE(save(QStringLiteral("Yes")), sAsked);
    QCOMPARE(trainingFiles(), QStringList({sFile}));
    QVERIFY(readFileBytes(sFile) != aSaved);

    // A new training is not that file's: SAVE makes another.
    MessageBoxAnswerer answerer;
    action(QStringLiteral("NEW"))->trigger();
    QTRY_COMPARE(personNames(), QStringList());
    chooseCourseAndPersons(3);
    QVERIFY(save(QStringLiteral("Yes")).startsWith(QLatin1String("|Save training|Would you like")));
    QCOMPARE(trainingFiles().size(), 2);
}

void TestCoachCommands::startWithNobodyChosenShowsTheFirstRow()
{
    chooseCourseAndPersons(3);
    connectLink();
    TrainingRenderer* pView = window()->trainingRenderer();
    QCOMPARE(highlightedPerson(), QString());
    QCOMPARE(pView->personText(), QString());

    // START: Anna, the first row, is the runner before anybody passes a gate.
    startMeasuring();
    QTRY_COMPARE(highlightedPerson(), kAnna);
    QCOMPARE(pView->personText(), kAnna);
    // A second click on her keeps her chosen.
    clickPerson(kAnna);
    QTRY_COMPARE(persons()->currentPlayer(), persons()->playerItem(0));
    QCOMPARE(highlightedPerson(), kAnna);

    playSprint(QString::fromLatin1(kSprint));
    QTRY_COMPARE_WITH_TIMEOUT(rowCells(kAnna).mid(0, 3), kSprintCells, kLinkTimeoutMs);
    QCOMPARE(rowCells(kBob).mid(0, 3), QStringList({"", "", ""}));
    QCOMPARE(pView->personText(), kAnna);
}

void TestCoachCommands::pauseKeepsTheRunUnderWay()
{
    chooseCourseAndPersons(3);
    connectLink();
    startMeasuring();

    // PAUSE while Anna runs: her run finishes and keeps its time.
    playSprint(QString::fromLatin1(kSprint));
    QTRY_VERIFY_WITH_TIMEOUT(persons()->isRunInProgress(), kLinkTimeoutMs);
    widget<QPushButton>("pushButton_Meassurement_STOP")->click();
    QCOMPARE(status(), kReadyText);
    QTRY_COMPARE_WITH_TIMEOUT(rowCells(kAnna).mid(0, 3), kSprintCells, kLinkTimeoutMs);
    QCOMPARE(status(), kReadyText);
    QCOMPARE(persons()->meassuringState(), Training::Ready);

    // Then measuring has stopped: the next sprint is a test run, kept nowhere.
    playSprint(QString::fromLatin1(kSprint));
    QTRY_COMPARE_WITH_TIMEOUT(status(), kTestText, kLinkTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(persons()->ownedRun() && persons()->ownedRun()->isFinished(), kLinkTimeoutMs);
    QCOMPARE(rowCells(kAnna).mid(3, 3), QStringList({"", "", ""}));
    QCOMPARE(persons()->totalRunCount(), 1);
}

QTEST_MAIN(TestCoachCommands)
#include "tst_coachcommands.moc"
