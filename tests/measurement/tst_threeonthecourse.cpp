// Three athletes on one course, each sent while the one before is still on
// it; the middle one stops after the split. The third's time, once shown,
// stays as it is until it closes, with no report arriving after her finish;
// where his passages fit another runner as well, it never shows. Played by
// the receiver emulator through the real link and engine.

#include "trainingenginefixture.h"

namespace {

// Flying start over 0/10/30 m. Ann 500 -> 1600 -> 3800 (3300), Bob sent past
// her split, 2500 -> 3600, Cid sent past his split, 4500 -> 5600 -> 7750
// (3250); her finish is the last report.
const QString kAnnAndBob = QStringLiteral("500 pass 11 80\n1600 pass 12 80\n2500 pass 11 80\n3600 pass 12 80\n"
                                          "3800 pass 13 80\n4500 pass 11 80\n5600 pass 12 80\n");
const QString kCidFinishes = QStringLiteral("7750 pass 13 80\n");
constexpr qint32 kCidFinish = 7750;

// Ann 917 -> 2271 -> 5087, Bob chosen at 2062, 3069 -> 4354 and stops, Cid
// chosen at 3413, 4873 -> 5900 -> 8350; somebody crosses the split at 4939.
// Bob's second leg to Cid's finish, with Cid missing it, comes close enough
// to leave Cid without a time: the reading that says so merged into another
// once Cid would have been given up in it (14.5 s, no report since 8.4 s),
// and his time showed until that one merged into the best (16.2 s).
const QString kStrayAtTheSplit = QStringLiteral("917 pass 11 80\n2271 pass 12 80\n3069 pass 11 80\n4354 pass 12 80\n"
                                                "4873 pass 11 80\n4939 pass 12 80\n5087 pass 13 80\n"
                                                "5900 pass 12 80\n8350 pass 13 80\n");

// Ann 2187 -> 3581 -> 6480, Bob chosen at 3000, 5177 -> 6495 and stops, Cid
// chosen at 6000, 6967 -> 8327 -> 11047; somebody crosses the split at 7257.
// A reading that gives Bob that crossing and Cid's finish comes close enough
// to leave Cid without a time. It gives Cid up at 13.9 s; one that has Bob
// still on the course after that crossing gives him up at 15 s. In between,
// the second, not yet charged for Bob's missed finish, makes the first look
// too dear to keep, and Cid's time showed until Bob was given up as well.
// That reading has Bob pass his first gate after Cid, sent on seeing him pass
// it, started: it costs for that and no longer comes close, and Cid keeps his
// own time, shown once and never withdrawn.
const QString kGivenUpSooner = QStringLiteral("2187 pass 11 80\n3581 pass 12 80\n5177 pass 11 80\n6480 pass 13 80\n"
                                              "6495 pass 12 80\n6967 pass 11 80\n7257 pass 12 80\n"
                                              "8327 pass 12 80\n11047 pass 13 80\n");

} // namespace

class TestThreeOnTheCourse : public QObject, private TrainingEngineFixture
{
    Q_OBJECT

private slots:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void thirdTimeIsNeverWithdrawn_data();
    void thirdTimeIsNeverWithdrawn();

private:
    bool hasSplit(uint nId) const
    {
        const TrainingPlayerItem* pItem = pPersons->playerItemById(nId);
        if (!pItem || pItem->runCount() != 1)
            return false;
        const QList<RunStationEvents*>& lGates = pItem->run(0)->stationEvents();
        return std::any_of(lGates.cbegin(), lGates.cend(), [](const RunStationEvents* pGate) {
            return station::isIntermediatePosition(pGate->ePosition) && pGate->nTimeStamp != 0;
        });
    }
    bool waitUntil(int nScenarioMs)
    {
        return QTest::qWaitFor([this, nScenarioMs]() { return qint32(pEmulator->masterClock() - nBase) >= nScenarioMs; },
                               nScenarioMs + 15000);
    }
};

void TestThreeOnTheCourse::thirdTimeIsNeverWithdrawn_data()
{
    QTest::addColumn<QString>("sScenario");
    // When Bob and Cid are chosen, in the scenario's ms; -1: once the one
    // before has passed the split.
    QTest::addColumn<int>("nBobChosenAt");
    QTest::addColumn<int>("nCidChosenAt");
    QTest::addColumn<int>("nQuietUntil"); // watched until then, no report after the last
    QTest::addColumn<QString>("sAnn");
    QTest::addColumn<QString>("sBob");
    QTest::addColumn<QStringList>("lCidShown"); // every text of Cid's row once it had a time
    const QString sCid = QStringLiteral("3250:1100/2150");
    // Past the moment the old function took his time back (5.7 s after his
    // finish) and gave it again (2 s later).
    QTest::newRow("middle one stops after the split")
        << kAnnAndBob + kCidFinishes << -1 << -1 << kCidFinish + 8500 << "3300:1100/2200" << "" << QStringList{sCid};
    // Bob 2500 -> 3600 -> 5800: 3300.
    QTest::newRow("control: middle one finishes")
        << kAnnAndBob + "5800 pass 13 80\n" + kCidFinishes << -1 << -1 << kCidFinish + 8500 << "3300:1100/2200"
        << "3300:1100/2200" << QStringList{sCid};
    QTest::newRow("middle one stops, a stray at the split")
        << kStrayAtTheSplit << 2062 << 3413 << 18500 << "4170:1354/2816" << "" << QStringList();
    QTest::newRow("middle one stops, the third given up sooner in a close reading")
        << kGivenUpSooner << 3000 << 6000 << 21000 << "4293:1394/2899" << "" << QStringList{QStringLiteral("4080:1360/2720")};
}

void TestThreeOnTheCourse::thirdTimeIsNeverWithdrawn()
{
    QFETCH(QString, sScenario);
    QFETCH(int, nBobChosenAt);
    QFETCH(int, nCidChosenAt);
    QFETCH(int, nQuietUntil);
    QFETCH(QString, sAnn);
    QFETCH(QString, sBob);
    QFETCH(QStringList, lCidShown);

    // The fixture's two persons and a third of the same group.
    const uint nCid = servicesfixture::addPerson(QStringLiteral("Cole"), QStringLiteral("Cid"), nGroup);
    pTraining->onCreateNewTraining_slot(threeGateCourse(QStringLiteral("Sprint 30"), Training::StartType_Flying, 10, 30),
                                        QString(), true);
    GroupPlayerCombIdList lPersons;
    lPersons.addPlayer(nGroup, nAnn);
    lPersons.addPlayer(nGroup, nBob);
    lPersons.addPlayer(nGroup, nCid);
    pPersons->setPlayers(lPersons, false);
    QCOMPARE(pPersons->playerCount(), 3);
    pTraining->onRFCommandChange_slot(Training::Connect);
    QTRY_VERIFY_WITH_TIMEOUT(pPersons->meassuringState() == Training::Ready && pEmulator->isReporting(), 15000);
    pPersons->startMeassuring();
    QCOMPARE(pPersons->meassuringState(), Training::Measuring);
    pPersons->selectPlayerRun(nAnn, -1);

    // Every change of Cid's time from the moment it first shows, each with
    // its provisional mark; looked at on every refresh and every 20 ms.
    QStringList lShown;
    QList<bool> lProvisional;
    const auto look = [&]() {
        const TrainingPlayerItem* pItem = pPersons->playerItemById(nCid);
        const QString sNow = runsText(pPersons, nCid);
        if (lShown.isEmpty() && !sNow.contains(QLatin1Char(':')))
            return;
        if (!lShown.isEmpty() && lShown.last() == sNow)
            return;
        lShown << sNow;
        lProvisional << (pItem->runCount() > 0 && pItem->lastRun()->isProvisional());
    };
    connect(pPersons, &TrainingPlayersHandler::onRefreshPlayer_signal, this, [&look](uint) { look(); });
    connect(pPersons, &TrainingPlayersHandler::onRefreshTable_signal, this, [&look]() { look(); });
    QTimer oPoll;
    connect(&oPoll, &QTimer::timeout, this, [&look]() { look(); });
    oPoll.start(20);

    play(sScenario);
    if (nBobChosenAt < 0)
        QTRY_VERIFY_WITH_TIMEOUT(hasSplit(nAnn), 15000);
    else
        QVERIFY(waitUntil(nBobChosenAt));
    pPersons->selectPlayerRun(nBob, -1);
    if (nCidChosenAt < 0)
        QTRY_VERIFY_WITH_TIMEOUT(hasSplit(nBob), 15000);
    else
        QVERIFY(waitUntil(nCidChosenAt));
    pPersons->selectPlayerRun(nCid, -1);

    const TrainingPlayerItem* pCid = pPersons->playerItemById(nCid);
    if (!lCidShown.isEmpty()) {
        QTRY_VERIFY_WITH_TIMEOUT(!lShown.isEmpty(), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(pCid->runCount() == 1 && !pCid->lastRun()->isProvisional(), 15000);
    }
    QVERIFY(waitUntil(nQuietUntil));
    // A run without a time is named once it closes, and then goes.
    if (lCidShown.isEmpty())
        QTRY_VERIFY_WITH_TIMEOUT(pCid->runCount() == 0 && !pPersons->isRunInProgress(), 15000);
    oPoll.stop();
    disconnect(pPersons, nullptr, this, nullptr);

    QCOMPARE(lShown, lCidShown);
    QCOMPARE(runsText(pPersons, nCid), lCidShown.value(0));
    if (!lCidShown.isEmpty()) {
        QCOMPARE(lProvisional.value(0), true);
        QVERIFY(!pCid->lastRun()->isProvisional());
    } else {
        QCOMPARE(pCid->runCount(), 0);
    }
    QCOMPARE(runsText(pPersons, nAnn), sAnn);
    QCOMPARE(runsText(pPersons, nBob), sBob);
    QVERIFY(!pPersons->isRunInProgress());
}

QTEST_MAIN(TestThreeOnTheCourse)
#include "tst_threeonthecourse.moc"
