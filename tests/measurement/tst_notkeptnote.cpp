// When the results table is told that a run is not kept: as soon as the
// passages give the runner up, while the next athlete is still on the course,
// not once the course is empty again (by then it reads as a note about the
// run before last). Played by the receiver emulator through the real link and
// engine; the control is the same two sprints with Ann's finish.

#include "trainingenginefixture.h"

namespace {

bool hasSplit(const TrainingPlayerItem* pItem)
{
    int nSplit = 0;
    const TRunGate sSplit(static_cast<station::TStationPosition>(1), 12, -1);
    return pItem->runCount() == 1
        && pItem->run(0)->splitTime(TRunGate(station::Position_Start, 11, -1), sSplit, nSplit);
}

} // namespace

class TestNotKeptNote : public QObject, private TrainingEngineFixture
{
    Q_OBJECT

private slots:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void noteWhenTheRunnerIsGivenUp_data();
    void noteWhenTheRunnerIsGivenUp();
};

void TestNotKeptNote::noteWhenTheRunnerIsGivenUp_data()
{
    QTest::addColumn<QString>("sAnnsFinish");
    QTest::addColumn<QString>("sAnn");
    // Ann runs 500 -> 1600 and stops: her split says she finishes by 3800,
    // and she is given up long before Bob (5500 -> 6600 -> 8800) finishes.
    QTest::newRow("Ann stops") << "" << "";
    QTest::newRow("control: Ann finishes") << "3800 pass 13 80\n" << "3300:1100/2200";
}

void TestNotKeptNote::noteWhenTheRunnerIsGivenUp()
{
    QFETCH(QString, sAnnsFinish);
    QFETCH(QString, sAnn);
    QVERIFY(startTraining(threeGateCourse(QStringLiteral("Sprint 30"), Training::StartType_Flying, 10, 30)));
    pPersons->selectPlayerRun(nAnn, -1);
    QStringList lNotes;
    QList<qint64> lNotedAt;
    connect(pPersons, &TrainingPlayersHandler::onRunNote_signal, this, [&](const QString& sNote) {
        lNotes << sNote;
        lNotedAt << qint64(pEmulator->masterClock()) - qint64(nBase);
    });

    play(QStringLiteral("500 pass 11 80\n1600 pass 12 80\n") + sAnnsFinish
         + QStringLiteral("5500 pass 11 80\n6600 pass 12 80\n8800 pass 13 80\n"));
    QTRY_VERIFY_WITH_TIMEOUT(hasSplit(pPersons->playerItemById(nAnn)), 15000);
    pPersons->selectPlayerRun(nBob, -1);

    QTRY_VERIFY_WITH_TIMEOUT(pEmulator->masterClock() > nBase + 13000, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(runsText(pPersons, nBob), QStringLiteral("3300:1100/2200"), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(runsText(pPersons, nAnn), sAnn, 10000);
    disconnect(pPersons, nullptr, this, nullptr);
    if (!sAnn.isEmpty()) {
        QCOMPARE(lNotes, QStringList());
        return;
    }
    // Once, naming her, before Bob's finish.
    QCOMPARE(lNotes, QStringList({"The run of Adams Ann had no finish and is not kept."}));
    QVERIFY2(lNotedAt.first() < 8800, qPrintable(QString::number(lNotedAt.first())));
}

QTEST_MAIN(TestNotKeptNote)
#include "tst_notkeptnote.moc"
