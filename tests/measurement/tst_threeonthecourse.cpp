// Three athletes on one course, each sent while the one before is still on
// it; the middle one stops after the split. The third's time, once shown,
// stays as it is until it closes, with no report arriving after her finish.
// Played by the receiver emulator through the real link and engine.

#include "trainingenginefixture.h"

namespace {

// Flying start over 0/10/30 m. Ann 500 -> 1600 -> 3800 (3300), Bob sent past
// her split, 2500 -> 3600, Cid sent past his split, 4500 -> 5600 -> 7750
// (3250); her finish is the last report.
const QString kAnnAndBob = QStringLiteral("500 pass 11 80\n1600 pass 12 80\n2500 pass 11 80\n3600 pass 12 80\n"
                                          "3800 pass 13 80\n4500 pass 11 80\n5600 pass 12 80\n");
const QString kCidFinishes = QStringLiteral("7750 pass 13 80\n");
constexpr qint32 kCidFinish = 7750;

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
    QTest::addColumn<QString>("sBobFinish");
    QTest::addColumn<QString>("sBob");
    QTest::newRow("middle one stops after the split") << "" << "";
    // Bob 2500 -> 3600 -> 5800: 3300.
    QTest::newRow("control: middle one finishes") << "5800 pass 13 80\n" << "3300:1100/2200";
}

void TestThreeOnTheCourse::thirdTimeIsNeverWithdrawn()
{
    QFETCH(QString, sBobFinish);
    QFETCH(QString, sBob);
    const QString sCid = QStringLiteral("3250:1100/2150");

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

    play(kAnnAndBob + sBobFinish + kCidFinishes);
    QTRY_VERIFY_WITH_TIMEOUT(hasSplit(nAnn), 15000);
    pPersons->selectPlayerRun(nBob, -1);
    QTRY_VERIFY_WITH_TIMEOUT(hasSplit(nBob), 15000);
    pPersons->selectPlayerRun(nCid, -1);

    QTRY_VERIFY_WITH_TIMEOUT(!lShown.isEmpty(), 15000);
    const TrainingPlayerItem* pCid = pPersons->playerItemById(nCid);
    QTRY_VERIFY_WITH_TIMEOUT(pCid->runCount() == 1 && !pCid->lastRun()->isProvisional(), 15000);
    // Past the moment the old function took her time back (5.7 s after her
    // finish) and gave it again (2 s later).
    QVERIFY(waitUntil(kCidFinish + 8500));
    oPoll.stop();
    disconnect(pPersons, nullptr, this, nullptr);

    QCOMPARE(lShown, QStringList({sCid}));
    QCOMPARE(lProvisional.value(0), true);
    QCOMPARE(runsText(pPersons, nCid), sCid);
    QVERIFY(!pCid->lastRun()->isProvisional());
    QCOMPARE(runsText(pPersons, nAnn), QStringLiteral("3300:1100/2200"));
    QCOMPARE(runsText(pPersons, nBob), sBob);
    QVERIFY(!pPersons->isRunInProgress());
}

QTEST_MAIN(TestThreeOnTheCourse)
#include "tst_threeonthecourse.moc"
