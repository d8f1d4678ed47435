// What the window shows while a run may still change, over the real
// application with the receiver emulator as the radio: the exit question
// while a run is under way and finishes under it, and a time shown while a
// runner ahead is still on the course, marked as not final until no report can
// change it, in the results table, the course view and the stopwatch.

#include "clock_dialog.h"
#include "leaderboarddialog.h"
#include "messageboxanswerer.h"
#include "resulttexts.h"
#include "scaleablelabel.h"
#include "sessionfixture.h"
#include "trainingrenderer.h"

#include <traininghandler.h>
#include <trainingplayershandler.h>

#include <QMessageBox>
#include <QTableWidget>
#include <QtTest>

namespace {

// A sprint over the course start (0), gate 1 at 10 m and the finish 20 m
// further (9): the static start ends where the athlete leaves the start gate
// (180), gate 1 at 1500, the finish at 3700: 3.520 s, splits 1.320 s and 2.200 s.
const char* const kSprint = "100 pass 0 80\n1500 pass 1 80\n3700 pass 9 80\n";
const QStringList kSprintCells = {"3.520 s", "1.320 s", "2.200 s"};

QStringList buttonTexts(const QMessageBox* pBox)
{
    QStringList l;
    for (QAbstractButton* b : pBox->buttons())
        l << b->text();
    return l;
}

QAbstractButton* buttonNamed(const QMessageBox* pBox, const QString& sText)
{
    for (QAbstractButton* b : pBox->buttons()) {
        if (b->text() == sText)
            return b;
    }
    return nullptr;
}

} // namespace

class TestProvisionalViews : public SessionFixture
{
    Q_OBJECT

private slots:
    void init() { startApplication(); }
    void cleanup() { endApplication(); }

    void exitOffersARunThatFinishesUnderTheQuestion_data();
    void exitOffersARunThatFinishesUnderTheQuestion();
    void timeBehindARunnerWhoStoppedIsMarkedUntilClosed_data();
    void timeBehindARunnerWhoStoppedIsMarkedUntilClosed();
    void closedRunTakenBackLeavesEveryView();

private:
    QTableWidgetItem* totalCell(const QString& sPerson, int nRun) const;
    // The person has at least nRuns runs, the last of them past gate 1.
    bool passedGate1(const QString& sPerson, int nRuns) const;
};

QTableWidgetItem* TestProvisionalViews::totalCell(const QString& sPerson, int nRun) const
{
    auto* pData = widget<QTableWidget>("tableWidget_PlayersTable_Data");
    const int nRow = personNames().indexOf(sPerson);
    // Total and two splits per run (no rest column on this course).
    return nRow < 0 ? nullptr : pData->item(nRow, nRun * 3);
}

bool TestProvisionalViews::passedGate1(const QString& sPerson, int nRuns) const
{
    const TrainingPlayerItem* pItem = persons()->playerItem(personNames().indexOf(sPerson));
    int nSplit = 0;
    return pItem && pItem->runCount() >= nRuns
        && pItem->run(nRuns - 1)->splitTime(TRunGate(station::Position_Start, 0, -1),
                                            TRunGate(static_cast<station::TStationPosition>(1), 0, -1), nSplit);
}

// ---------------------------------------------------------------------------

void TestProvisionalViews::exitOffersARunThatFinishesUnderTheQuestion_data()
{
    QTest::addColumn<int>("nBackAfterMs"); // Anna's second start after her first finish
    QTest::addColumn<bool>("bSecondIsHers");
    // 1.2 s is sooner than anyone is back at the start 30 m away (2.3 s at a
    // sprinter's pace): that start is nobody's, nothing is under way.
    QTest::newRow("her second start 1.2 s after her finish") << 1200 << false;
    QTest::newRow("her second start 2.5 s after her finish") << 2500 << true;
}

void TestProvisionalViews::exitOffersARunThatFinishesUnderTheQuestion()
{
    QFETCH(int, nBackAfterMs);
    QFETCH(bool, bSecondIsHers);
    startSession(3);
    QTRY_COMPARE(highlightedPerson(), kAnna);
    const quint32 nFirst = pEmulator->masterClock();
    playSprintFrom(QString::fromLatin1(kSprint), nFirst);
    QTRY_COMPARE_WITH_TIMEOUT(rowCells(kAnna).mid(0, 3), kSprintCells, kLinkTimeoutMs);
    trigger(QStringLiteral("SAVE"), QStringLiteral("Yes"));
    QCOMPARE(trainingFiles().size(), 1);
    const QString sFile = trainingFiles().constFirst();
    QCOMPARE(readFileBytes(sFile).count("<Run_"), 1);

    // The control: saved, nobody on the course, the question offers no save.
    QStringList lButtons;
    onNextModal<QMessageBox>([&lButtons](QMessageBox* pBox) {
        lButtons = buttonTexts(pBox);
        buttonNamed(pBox, QStringLiteral("CANCEL"))->click();
    });
    window()->close();
    QCOMPARE(lButtons, QStringList({"EXIT", "CANCEL"}));
    QVERIFY(window()->isVisible());

    // Anna's second sprint (its start over 180 ms after its base): the
    // question comes while she runs, and her finish comes while it is shown.
    const quint32 nSecond = nFirst + 3700 + quint32(nBackAfterMs) - 180;
    playSprintFrom(QString::fromLatin1(kSprint), nSecond);
    if (!bSecondIsHers) {
        // Its passages reported: nobody's, and the question is the control's.
        QTRY_VERIFY_WITH_TIMEOUT(pEmulator->masterClock() > nSecond + 3700 + 500, kLinkTimeoutMs);
        QVERIFY(!persons()->isRunInProgress());
        QCOMPARE(rowCells(kAnna).mid(3, 3), QStringList({"", "", ""}));
        onNextModal<QMessageBox>([&lButtons](QMessageBox* pBox) {
            lButtons = buttonTexts(pBox);
            buttonNamed(pBox, QStringLiteral("EXIT"))->click();
        });
        window()->close();
        QCOMPARE(lButtons, QStringList({"EXIT", "CANCEL"}));
        QCOMPARE(readFileBytes(sFile).count("<Run_"), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!window()->isVisible(), kLinkTimeoutMs);
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(passedGate1(kAnna, 2), kLinkTimeoutMs);
    QStringList lUnderWay;
    QString sUnderWay;
    QString sAfterFinish;
    MessageBoxAnswerer answerer;
    onNextModal<QMessageBox>([&](QMessageBox* pBox) {
        lUnderWay = buttonTexts(pBox);
        sUnderWay = pBox->informativeText();
        // Measuring goes on under the question.
        QTRY_COMPARE_WITH_TIMEOUT(rowCells(kAnna).mid(3, 3), kSprintCells, kLinkTimeoutMs);
        sAfterFinish = pBox->informativeText();
        // The save's own question names the file.
        QAbstractButton* pSave = buttonNamed(pBox, QStringLiteral("SAVE AND EXIT"));
        if (pSave)
            answerer.answer(QStringLiteral("Yes"));
        (pSave ? pSave : buttonNamed(pBox, QStringLiteral("CANCEL")))->click();
    });
    window()->close();
    QCOMPARE(lUnderWay, QStringList({"SAVE AND EXIT", "EXIT, NO SAVING", "CANCEL"}));
    QCOMPARE(sUnderWay, QStringLiteral("The run of Adams Anna is under way and not saved yet."));
    QCOMPARE(sAfterFinish, QString());
    QVERIFY2(answerer.seen().last().startsWith(QLatin1String("|Save training|")),
             qPrintable(answerer.seen().join('\n')));
    // Both runs are in the file, and the application ends.
    QCOMPARE(readFileBytes(sFile).count("<Run_"), 2);
    QTRY_VERIFY_WITH_TIMEOUT(!window()->isVisible(), kLinkTimeoutMs);
}

void TestProvisionalViews::timeBehindARunnerWhoStoppedIsMarkedUntilClosed_data()
{
    QTest::addColumn<QString>("sBob");     // sent once Anna is past gate 1
    QTest::addColumn<int>("nBackAfterMs"); // Anna's second start after her first finish
    QTest::addColumn<bool>("bSecondIsHers");
    // 1.2 s is sooner than anyone is back at the start 30 m away (2.3 s at a
    // sprinter's pace): that start is not hers, nor the passages after it. The
    // finish crossed then is Bob's as far as they tell (he eased off), and he
    // keeps it.
    QTest::newRow("her second start 1.2 s after her finish") << "300 pass 0 80\n1700 pass 1 80\n" << 1200 << false;
    // Back 2.5 s after her finish, with Bob slower to his gate 1 so that he may
    // still be on his way when she finishes.
    QTest::newRow("her second start 2.5 s after her finish") << "300 pass 0 80\n2100 pass 1 80\n" << 2500 << true;
}

void TestProvisionalViews::timeBehindARunnerWhoStoppedIsMarkedUntilClosed()
{
    QFETCH(QString, sBob);
    QFETCH(int, nBackAfterMs);
    QFETCH(bool, bSecondIsHers);
    startSession(3);
    TrainingRenderer* pView = window()->trainingRenderer();
    Clock_Dialog* pClock = window()->clockDialog();
    clickPerson(kAnna);
    QTRY_COMPARE(highlightedPerson(), kAnna);

    // Anna runs; Bob is sent once she is past gate 1 and stops after his own
    // gate 1; Anna, sent again behind him, finishes while he is still on the
    // course as far as the passages tell.
    const quint32 nFirst = pEmulator->masterClock();
    playSprintFrom(QString::fromLatin1(kSprint), nFirst);
    QTRY_VERIFY_WITH_TIMEOUT(passedGate1(kAnna, 1), kLinkTimeoutMs);
    clickPerson(kBob);
    QTRY_COMPARE(highlightedPerson(), kBob);
    const quint32 nBob = pEmulator->masterClock();
    playSprintFrom(sBob, nBob);
    QTRY_VERIFY_WITH_TIMEOUT(passedGate1(kBob, 1), kLinkTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(rowCells(kAnna).mid(0, 3), kSprintCells, kLinkTimeoutMs);
    clickPerson(kAnna);
    QTRY_COMPARE(highlightedPerson(), kAnna);
    // Her start is over 380 ms after the base, her finish 3900.
    const quint32 nSecond = nFirst + 3700 + quint32(nBackAfterMs) - 380;
    playSprintFrom(QStringLiteral("300 pass 0 80\n1700 pass 1 80\n3900 pass 9 80\n"), nSecond);
    if (!bSecondIsHers) {
        // Every passage reported, and no report can change them any more.
        QTRY_VERIFY_WITH_TIMEOUT(pEmulator->masterClock() > nSecond + 3900 + 4000, kLinkTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(!pView->isTimeProvisional(), kLinkTimeoutMs);
        QCOMPARE(rowCells(kAnna).mid(0, 6), kSprintCells + QStringList({"", "", ""}));
        // Bob's start is over 380 ms after his base.
        const double fBob = double(nSecond + 3900 - (nBob + 380)) / 1000.0;
        QCOMPARE(rowCells(kBob).value(0), QString::number(fBob, 'f', 3) + QLatin1String(" s"));
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(rowCells(kAnna).mid(3, 3).join('/'), kSprintCells.join('/'), kLinkTimeoutMs);
    // Once shown, her time is never taken back while it waits to close.
    QStringList lShownSince;
    connect(persons(), &TrainingPlayersHandler::onRefreshPlayer_signal, this,
            [this, &lShownSince](uint) { lShownSince << rowCells(kAnna).value(3); });

    // Her second time is shown and marked: Bob may still be on his way.
    QTableWidgetItem* pSecond = totalCell(kAnna, 1);
    QVERIFY(pSecond);
    QCOMPARE(pSecond->foreground().color(), ResultTexts::provisionalColor());
    QVERIFY(pSecond->font().italic());
    QCOMPARE(pSecond->toolTip(), ResultTexts::provisionalTip());
    QCOMPARE(pView->timeText(), QStringLiteral("3.520 s"));
    QVERIFY(pView->isTimeProvisional());
    QCOMPARE(pView->toolTip(), ResultTexts::provisionalTip());
    // The stopwatch shows her time with its splits.
    QCOMPARE(pClock->timeLabel()->text(), QStringLiteral("00:03.520"));
    QCOMPARE(pClock->leftSplitLabel()->text(), QStringLiteral("1.320 s; 2.200 s"));
    const QString sShots = qEnvironmentVariable("QUENDAL_SHOTS_DIR");
    if (!sShots.isEmpty())
        QVERIFY(window()->grab().save(QDir(sShots).filePath(QStringLiteral("provisional-beside-closed.png"))));

    // Once Bob is given up and no report can change her run, the mark goes;
    // her time stays as it was shown.
    QTRY_VERIFY_WITH_TIMEOUT(!pView->isTimeProvisional(), kLinkTimeoutMs);
    QCOMPARE(pView->toolTip(), QString());
    QTRY_VERIFY(!totalCell(kAnna, 1)->font().italic());
    pSecond = totalCell(kAnna, 1);
    QCOMPARE(pSecond->toolTip(), QString());
    QVERIFY(pSecond->foreground().color() != ResultTexts::provisionalColor());
    disconnect(persons(), nullptr, this, nullptr);
    QCOMPARE(lShownSince.filter(QStringLiteral("3.520 s")), lShownSince);
    QCOMPARE(rowCells(kAnna).mid(0, 6), kSprintCells + kSprintCells);
    QCOMPARE(pView->timeText(), QStringLiteral("3.520 s"));
    QCOMPARE(pClock->timeLabel()->text(), QStringLiteral("00:03.520"));
    QCOMPARE(pClock->leftSplitLabel()->text(), QStringLiteral("1.320 s; 2.200 s"));
    QCOMPARE(rowCells(kBob).mid(0, 3), QStringList({"", "", ""}));
    QVERIFY2(widget<QLabel>("label_MeassuringNote")->text().contains(kBob + QLatin1String(" had no finish")),
             qPrintable(widget<QLabel>("label_MeassuringNote")->text()));
    // Her first run, closed long before, never was marked once it closed.
    QVERIFY(!totalCell(kAnna, 0)->font().italic());
}

// Anna alone, flying, 1000 -> 2200 -> 4900 on 0/10/30 m; somebody crosses
// the finish at 4300 and her own finish is reported some 9 s late, after her
// run closed with the crossing's 3.300 s: the run is taken back, and no view
// keeps showing that time; the table names it once.
void TestProvisionalViews::closedRunTakenBackLeavesEveryView()
{
    startFlyingSprint();
    TrainingRenderer* pView = window()->trainingRenderer();
    Clock_Dialog* pClock = window()->clockDialog();
    widget<QPushButton>("pushButton_LeaderBoard")->click();
    QVERIFY(QTest::qWaitForWindowExposed(window()->leaderBoard()));
    auto* pBoard = window()->leaderBoard()->findChild<QTableWidget*>("tableWidget_Players");
    QVERIFY(pBoard);
    const auto boardTimes = [pBoard]() {
        QStringList l;
        for (int r = 0; r < pBoard->rowCount(); ++r) {
            for (int c = 0; c < pBoard->columnCount(); ++c) {
                if (pBoard->item(r, c) && pBoard->item(r, c)->text().contains(QLatin1String(" s")))
                    l << pBoard->item(r, c)->text().trimmed();
            }
        }
        return l;
    };
    QStringList lNotes;
    connect(persons(), &TrainingPlayersHandler::onRunNote_signal, this,
            [&lNotes](const QString& sNote) { lNotes << sNote; });

    const quint32 nBase = pEmulator->masterClock();
    playSprint(QStringLiteral("1000 pass 0 80\n2200 pass 1 80\n4300 pass 9 80\n4890 delay 9 9000\n4900 pass 9 80\n"));
    // Closed with the crossing's time: final, shown everywhere.
    QTRY_VERIFY2_WITH_TIMEOUT(totalCell(kAnna, 0) && totalCell(kAnna, 0)->text() == QLatin1String("3.300 s")
                                  && !totalCell(kAnna, 0)->font().italic(),
                              qPrintable(rowCells(kAnna).join('|') + lNotes.join('|')), kLinkTimeoutMs);
    QCOMPARE(pView->timeText(), QStringLiteral("3.300 s"));
    QCOMPARE(pClock->timeLabel()->text(), QStringLiteral("00:03.300"));
    QTRY_VERIFY2(boardTimes().contains(QStringLiteral("3.300 s")), qPrintable(boardTimes().join('|')));
    QVERIFY(lNotes.isEmpty());

    QTRY_VERIFY_WITH_TIMEOUT(!lNotes.isEmpty(), kLinkTimeoutMs + 10000);
    QCOMPARE(lNotes, QStringList({QStringLiteral("The run of %1 is not kept: the report of its finish came too late.").arg(kAnna)}));
    QCOMPARE(rowCells(kAnna).mid(0, 3), QStringList({"", "", ""}));
    QVERIFY2(pView->timeText() != QLatin1String("3.300 s"), qPrintable(pView->timeText()));
    QVERIFY2(pClock->timeLabel()->text() != QLatin1String("00:03.300"), qPrintable(pClock->timeLabel()->text()));
    QVERIFY(!pView->isTimeProvisional());
    QTRY_VERIFY(!boardTimes().contains(QStringLiteral("3.300 s")));
    // Named once, also as the clock goes on.
    QVERIFY(QTest::qWaitFor([this, nBase]() { return qint32(pEmulator->masterClock() - nBase) > 4900 + 9000 + 5000; },
                            kLinkTimeoutMs));
    QCOMPARE(lNotes.size(), 1);
    disconnect(persons(), nullptr, this, nullptr);
}

QTEST_MAIN(TestProvisionalViews)
#include "tst_provisionalviews.moc"
