// What the results table says of a run kept without a time because the
// passages cannot tell: which crossing was in doubt, another runner only
// where another person's run takes one of her passages, and never the
// template's distances where a stray start made her finish look too fast.
// Played by the receiver emulator through the real link and engine.

#include "trainingenginefixture.h"

namespace {

bool allFinished(const TrainingPlayersHandler* pPersons, std::initializer_list<uint> lIds)
{
    for (uint nId : lIds) {
        const TrainingPlayerItem* pItem = pPersons->playerItemById(nId);
        for (int r = 0; pItem && r < pItem->runCount(); ++r) {
            if (!pItem->run(r)->isFinished())
                return false;
        }
    }
    return !pPersons->isRunInProgress();
}

} // namespace

class TestDoubtNote : public QObject, private TrainingEngineFixture
{
    Q_OBJECT

private slots:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void noteSaysWhatWasInDoubt_data();
    void noteSaysWhatWasInDoubt();
};

void TestDoubtNote::noteSaysWhatWasInDoubt_data()
{
    // The first athlete is chosen before the scenario plays, the second by a
    // click at nClickAt (scenario ms; -1: no click). Gates 11, 12 and 13 at
    // 0, 10 and 30 m, a flying start. sNote: a note the table must show ("":
    // none asked); sNever: what no note may say; sAll: every note of the day
    // in order, '|' between: one for each run not kept.
    QTest::addColumn<QString>("sFirst");
    QTest::addColumn<QString>("sSecond");
    QTest::addColumn<int>("nClickAt");
    QTest::addColumn<QString>("sScenario");
    QTest::addColumn<QString>("sNote");
    QTest::addColumn<QString>("sNever");
    QTest::addColumn<QString>("sAll");

    // Bernard 1000 -> 2100 -> 4300 alone on the course, somebody crosses the
    // finish 0.2 s before him: his pace fits either crossing. Nobody else runs.
    QTest::newRow("a stray at the finish 0.2 s before a lone runner")
        << "Bernard Luc" << "Brown Bob" << -1 << "1000 pass 11 80\n2100 pass 12 80\n4100 pass 13 80\n4300 pass 13 80\n"
        << "The run of Bernard Luc is not kept: another crossing of the finish fits it as well." << "another runner"
        << "The run of Bernard Luc is not kept: another crossing of the finish fits it as well.";
    // Adams 1000 -> 2100 -> 4600 on the course; Peña, clicked at 1750, runs
    // 2250 -> 3350 -> 5650 (3.400: 1.100 + 2.300), and somebody crosses the
    // start 0.5 s behind her. Read from that crossing, Adams's finish would
    // be hers and faster than a sprinter; but the distances are right: from
    // her own start her passages keep a sprinter's pace. A close reading
    // gives her finish to Adams: neither keeps a time. Her run, ended at once
    // while her own start was not yet read as hers, is named once, as it closes.
    QTest::newRow("a stray at the start 0.5 s behind, a second runner on the course")
        << "Adams Ann" << "Peña Lucía" << 1750
        << "1000 pass 11 80\n2100 pass 12 80\n2250 pass 11 80\n2750 pass 11 80\n3350 pass 12 80\n4600 pass 13 80\n"
           "5650 pass 13 80\n"
        << "The run of Peña Lucía is not kept: its passages fit another runner's run as well."
        << "check the template's distances"
        << "The run of Adams Ann is not kept: another crossing of the finish fits it as well.|"
           "The run of Peña Lucía is not kept: its passages fit another runner's run as well.";
}

void TestDoubtNote::noteSaysWhatWasInDoubt()
{
    QFETCH(QString, sFirst);
    QFETCH(QString, sSecond);
    QFETCH(int, nClickAt);
    QFETCH(QString, sScenario);
    QFETCH(QString, sNote);
    QFETCH(QString, sNever);
    QFETCH(QString, sAll);

    renamePerson(nAnn, sFirst);
    renamePerson(nBob, sSecond);
    QVERIFY(startTraining(threeGateCourse(QStringLiteral("Sprint 30"), Training::StartType_Flying, 10, 30)));
    pPersons->selectPlayerRun(nAnn, -1);
    QStringList lNotes;
    connect(pPersons, &TrainingPlayersHandler::onRunNote_signal, this,
            [&lNotes](const QString& s) { lNotes << s; });
    play(sScenario);
    if (nClickAt >= 0) {
        QVERIFY(QTest::qWaitFor([this, nClickAt]() { return qint32(pEmulator->masterClock() - nBase) >= nClickAt; },
                                nClickAt + 5000));
        pPersons->selectPlayerRun(nBob, -1);
    }
    // Past the last passage by more than a report can be late, and every run
    // finished or given up.
    QVERIFY(QTest::qWaitFor([this]() { return qint32(pEmulator->masterClock() - nBase) > 9500; }, 20000));
    QVERIFY(QTest::qWaitFor([this]() { return allFinished(pPersons, {nAnn, nBob}); }, 15000));
    disconnect(pPersons, nullptr, this, nullptr);

    const QString sSeen = QStringLiteral("%1: \"%2\", %3: \"%4\", notes: %5")
                              .arg(sFirst, runsText(pPersons, nAnn), sSecond, runsText(pPersons, nBob), lNotes.join('|'));
    if (!sNote.isEmpty())
        QVERIFY2(lNotes.contains(sNote), qPrintable(sSeen));
    QVERIFY2(std::none_of(lNotes.cbegin(), lNotes.cend(), [&sNever](const QString& s) { return s.contains(sNever); }),
             qPrintable(sSeen));
    QVERIFY2(lNotes.join('|') == sAll, qPrintable(sSeen));
}

QTEST_MAIN(TestDoubtNote)
#include "tst_doubtnote.moc"
