// A start or finish report later than a report can come, and a runner chosen
// again after an attempt that passed no gate, each beside its control, played by the
// receiver emulator through the real link, station handler and persons
// handler: every athlete keeps her own time or none (named in the results
// table's note), never another crossing's or another athlete's; what is
// stored is what was measured.

#include "trainingenginefixture.h"

class TestLateStart : public QObject, private TrainingEngineFixture
{
    Q_OBJECT

private slots:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void ownTimeOrNone_data();
    void ownTimeOrNone();
};

void TestLateStart::ownTimeOrNone_data()
{
    // Gates 11, 12 and 13 at 0, 10 and 30 m, flying start; Ann is chosen before
    // the scenario plays. sClicks: "ms:a" or "ms:b", a click on Ann or Bob at
    // that scenario time. lAnn: the accepted outcomes of Ann's runs.
    QTest::addColumn<QString>("sScenario");
    QTest::addColumn<QString>("sClicks");
    QTest::addColumn<QStringList>("lAnn");
    QTest::addColumn<QString>("sBob");
    // A note names Ann: 0 never, 1 always, 2 when she keeps no time.
    QTest::addColumn<int>("nAnnNamed");

    // Ann 1000 -> 2500 -> 5575 (4575: 1500/3075); somebody crosses the start
    // 0.225 s after her split. Her start report comes 5.8 s late, after the
    // passages before her split were closed: her run keeps no time (or its
    // own), never 2850 from the crossing behind her.
    // Somebody crosses the split at 300, before her start, so that her split
    // is not the first passage the window holds.
    const QString sAnn = QStringLiteral("300 pass 12 80\n1000 pass 11 80\n2500 pass 12 80\n2725 pass 11 80\n5575 pass 13 80\n");
    QTest::newRow("start reported 5.8 s late")
        << "900 delay 11 5900\n" + sAnn << "" << QStringList{QString(), QStringLiteral("4575:1500/3075")} << "" << 2;
    QTest::newRow("start reported 5.8 s late, control: in time")
        << sAnn << "" << QStringList{QStringLiteral("4575:1500/3075")} << "" << 0;
    // The same start reported 3.9 s late: no time or her own, never 2850.
    QTest::newRow("start reported 3.9 s late")
        << "900 delay 11 4100\n" + sAnn << "" << QStringList{QString(), QStringLiteral("4575:1500/3075")} << "" << 2;

    // Ann 1000 -> 2100 -> 4300 (3300: 1100/2200) on an even pace; somebody
    // crosses the finish 0.5 s before her, reported in time. Her own finish
    // reported 3.4 or 5 s late: her own time while her run is still open
    // (she may still be on her way), or none; never 2800 from the crossing.
    const QString sBefore = QStringLiteral("1000 pass 11 80\n2100 pass 12 80\n3800 pass 13 80\n");
    const QStringList lOwnOrNone = {QString(), QStringLiteral("3300:1100/2200")};
    QTest::newRow("finish reported 3.4 s late after a crossing before it")
        << sBefore + "4200 delay 13 3600\n4300 pass 13 80\n" << "" << lOwnOrNone << "" << 2;
    QTest::newRow("finish reported 5 s late after a crossing before it")
        << sBefore + "4200 delay 13 5100\n4300 pass 13 80\n" << "" << lOwnOrNone << "" << 2;
    QTest::newRow("finish after a crossing before it, control: in time")
        << sBefore + "4300 pass 13 80\n" << "" << QStringList{QStringLiteral("3300:1100/2200")} << "" << 0;

    // Ann crosses the start at 1000 and pulls up before the first gate; Bob,
    // clicked at 2000, runs 5000 -> 6150 -> 8476 (3476: 1150/2326); Ann,
    // clicked again at 9000, runs 10000 -> 11200 -> 13500 (3500: 1200/2300).
    // Her first attempt ends without a time, named in the note; Bob keeps his.
    const QString sRuns = QStringLiteral("5000 pass 11 80\n6150 pass 12 80\n8476 pass 13 80\n"
                                         "10000 pass 11 80\n11200 pass 12 80\n13500 pass 13 80\n");
    QTest::newRow("chosen again after an attempt that passed no gate")
        << "1000 pass 11 80\n" + sRuns << "2000:b 9000:a" << QStringList{QStringLiteral("3500:1200/2300")}
        << "3476:1150/2326" << 1;
    QTest::newRow("chosen again, control: no first attempt")
        << sRuns << "2000:b 9000:a" << QStringList{QStringLiteral("3500:1200/2300")} << "3476:1150/2326" << 0;
    // Ann crosses the start at 500 and passes no gate; Bob, clicked at 2000,
    // runs 3000 -> 4150 -> 6476; Ann, clicked again 17 s after her start (her
    // first attempt past its give-up: 30 m at a walk and 1.5 s), runs
    // 17700 -> 18900 -> 21100 (3400: 1200/2200). Her first attempt ends
    // without a time and is named once; Bob's finish is never hers.
    const QString sLater = QStringLiteral("3000 pass 11 80\n4150 pass 12 80\n6476 pass 13 80\n"
                                          "17700 pass 11 80\n18900 pass 12 80\n21100 pass 13 80\n");
    QTest::newRow("chosen again 17 s after an attempt that passed no gate")
        << "500 pass 11 80\n" + sLater << "2000:b 17500:a" << QStringList{QStringLiteral("3400:1200/2200")}
        << "3476:1150/2326" << 1;
    QTest::newRow("chosen again 17 s later, control: no first attempt")
        << sLater << "2000:b 17500:a" << QStringList{QStringLiteral("3400:1200/2200")} << "3476:1150/2326" << 0;
}

void TestLateStart::ownTimeOrNone()
{
    QFETCH(QString, sScenario);
    QFETCH(QString, sClicks);
    QFETCH(QStringList, lAnn);
    QFETCH(QString, sBob);
    QFETCH(int, nAnnNamed);

    QVERIFY(startTraining(threeGateCourse(QStringLiteral("Sprint 30"), Training::StartType_Flying, 10, 30)));
    pPersons->selectPlayerRun(nAnn, -1);
    QStringList lNotes;
    connect(pPersons, &TrainingPlayersHandler::onRunNote_signal, this,
            [&lNotes](const QString& sNote) { lNotes << sNote; });

    play(sScenario);
    for (const QString& sClick : sClicks.split(' ', Qt::SkipEmptyParts)) {
        const int nAt = sClick.section(':', 0, 0).toInt();
        QVERIFY(QTest::qWaitFor([this, nAt]() { return qint32(pEmulator->masterClock() - nBase) >= nAt; }, nAt + 5000));
        pPersons->selectPlayerRun(sClick.endsWith('a') ? nAnn : nBob, -1);
    }
    // Every run is finished or gone once no report can change it.
    const auto allClosed = [this]() {
        for (uint nId : {nAnn, nBob}) {
            const TrainingPlayerItem* pItem = pPersons->playerItemById(nId);
            for (int r = 0; pItem && r < pItem->runCount(); ++r) {
                if (!pItem->run(r)->isFinished())
                    return false;
            }
        }
        return !pPersons->isRunInProgress();
    };
    // Past the last passage by more than a report can be late.
    int nEnd = 17000;
    EmulatorScenario oScenario;
    QVERIFY(oScenario.parse(sScenario));
    for (const TScenarioEvent& ev : oScenario.events())
        nEnd = qMax(nEnd, int(ev.nTimeMs + ev.nDurationMs) + 3500);
    QVERIFY(QTest::qWaitFor([this, nEnd]() { return qint32(pEmulator->masterClock() - nBase) > nEnd; }, nEnd + 13000));
    QVERIFY(QTest::qWaitFor(allClosed, 15000));
    disconnect(pPersons, nullptr, this, nullptr);

    const QString sAnnRuns = runsText(pPersons, nAnn);
    const QString sBobRuns = runsText(pPersons, nBob);
    const QString sSeen = QStringLiteral("Ann \"%1\", Bob \"%2\", notes: %3").arg(sAnnRuns, sBobRuns, lNotes.join('|'));
    QVERIFY2(lAnn.contains(sAnnRuns), qPrintable(sSeen));
    QVERIFY2(sBobRuns == sBob, qPrintable(sSeen));
    const bool bNamed =
        std::any_of(lNotes.cbegin(), lNotes.cend(), [](const QString& s) { return s.contains(QLatin1String("Ann")); });
    const bool bWanted = nAnnNamed == 1 || (nAnnNamed == 2 && sAnnRuns.isEmpty());
    QVERIFY2(bNamed == bWanted || (nAnnNamed == 2 && bNamed), qPrintable(sSeen));

    checkStoredRuns(sAnnRuns, sBobRuns, QString(), QString());
}

QTEST_MAIN(TestLateStart)
#include "tst_latestart.moc"
