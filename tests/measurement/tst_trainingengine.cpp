// Scripted sprints over common, lap and shuttle courses become runs of the
// chosen persons with the stamps, splits, speeds and beeps worked out by hand
// in the comments beside them (the fixture: trainingenginefixture.h).

#include "trainingenginefixture.h"

class TestTrainingEngine : public QObject, private TrainingEngineFixture
{
    Q_OBJECT

private slots:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void commonStaticStartWithIntermediateGates();
    void flyingLapRun();
    void shuttleRunsBothWays();
    void longRestAudioStartEndsWithStop();
};

void TestTrainingEngine::commonStaticStartWithIntermediateGates()
{
    // Gates 11 (start), 12, 13, 14 (finish), 10 m apart, 30 m in all; three runs,
    // rest 2 s with the audio start, tempo 5 m/s for the first run.
    TemplateParams oTemplate;
    oTemplate.setRunType(Training::RunType_Common);
    oTemplate.setStartType(Training::StartType_Normal);
    oTemplate.setNrOfStation(4);
    for (uint i = 0; i < 4; ++i)
        oTemplate.setGateId(i, quint8(11 + i));
    for (uint i = 0; i < 3; ++i)
        oTemplate.setDistance(i, 10);
    oTemplate.setTotalDistance(30);
    oTemplate.setNrOfRuns(3);
    oTemplate.setRestTime(2);
    oTemplate.setAudioEnabled(true);
    oTemplate.setTempoEnabled(true);
    oTemplate.setTempo(0, 5.0f);
    QVERIFY(startTraining(oTemplate));
    QVERIFY(pPersons->course().distancesValid());

    TrainingPlayerItem* pAnn = pPersons->playerItemById(nAnn);
    pPersons->selectPlayerRun(nAnn, -1);
    QCOMPARE(pPersons->currentPlayer(), pAnn);

    // Static start: the body leaves the beam at 800 (latest end); the other gates
    // take the covering's start. 3800 - 800 = 3000; each segment 1000.
    play("500 pass 11 300\n1800 pass 12 80\n2800 pass 13 80\n3800 pass 14 80\n");
    QTRY_VERIFY_WITH_TIMEOUT(pAnn->runCount() == 1 && pAnn->run(0)->isFinished(), 15000);
    const Run* pRun = pAnn->run(0);
    uint nStart = 0;
    QVERIFY(pRun->startTime(nStart));
    QCOMPARE(nStart, nBase + 800);
    QCOMPARE(pAnn->runDuration(0), 3000);
    QCOMPARE(pPersons->playerItemById(nBob)->runCount(), 0);

    QList<int> lTimes;
    QVERIFY(pPersons->results().playerRunSplitTimes(pAnn, 0, TableValues::Individuals, lTimes));
    QCOMPARE(lTimes, (QList<int> { 1000, 1000, 1000 }));
    QVERIFY(pPersons->results().playerRunSplitTimes(pAnn, 0, TableValues::Sums, lTimes));
    QCOMPARE(lTimes, (QList<int> { 1000, 2000 }));

    // 30 m in 3 s: 10 m/s, 36 km/h; 30 yd in 3 s: 10 yd/s, 30 / 1760 mi in 1/1200 h = 20.4545 mph.
    // Each 10 m segment in 1 s: 10 m/s.
    double fSpeed = 0;
    QList<float> lSpeeds;
    QVERIFY(pPersons->results().playerRunSpeed(pAnn, 0, fSpeed));
    QCOMPARE(fSpeed, 10.0);
    QVERIFY(pPersons->results().playerRunSplitSpeeds(pAnn, 0, TableValues::Individuals, lSpeeds));
    QCOMPARE(lSpeeds, (QList<float> { 10.0f, 10.0f, 10.0f }));
    SystemPreferences::TSystemSettings sUnits = SystemPreferencies::instance()->values();
    sUnits.eMetricSpeed = SystemPreferences::KilometresPerHour;
    QVERIFY(SystemPreferencies::instance()->setValues(sUnits));
    QVERIFY(pPersons->results().playerRunSpeed(pAnn, 0, fSpeed));
    QCOMPARE(fSpeed, 36.0);
    sUnits.eSystem = SystemPreferences::Imperial;
    sUnits.eImperialDistance = SystemPreferences::Yards;
    sUnits.eImperialSpeed = SystemPreferences::MilesPerHour;
    QVERIFY(SystemPreferencies::instance()->setValues(sUnits));
    QVERIFY(pPersons->results().playerRunSpeed(pAnn, 0, fSpeed));
    QVERIFY(qAbs(fSpeed - 30.0 / 1760.0 * 1200.0) < 1e-9);

    // Tempo 5 m/s: 12 at start + 2000, 13 at + 4000, 14 at + 6000, none on 11 (0 m).
    // Audio start of the next run one rest after the tempo's finish, on the first
    // gate: 800 + 6000 + 2000 = 8800, short (2000 <= 3000).
    const QList<TBeepFrame> lExpected {
        { 12, nBase + 2800 + quint32(nBeepOffsetTempo) }, { 13, nBase + 4800 + quint32(nBeepOffsetTempo) },
        { 14, nBase + 6800 + quint32(nBeepOffsetTempo) }, { 11, nBase + 8800 + quint32(nBeepOffsetShort) } };
    QTRY_VERIFY_WITH_TIMEOUT(beepOrders().size() >= 4, 5000);
    QList<TBeepFrame> lBeeps = beepOrders();
    std::sort(lBeeps.begin(), lBeeps.end(), [](const TBeepFrame& a, const TBeepFrame& b) { return a.nTime < b.nTime; });
    QCOMPARE(text(lBeeps), text(lExpected));
    QCOMPARE(pRun->tempoSpeed(), 5.0f);

    // The display: start frame, then the run time 00:03.00.
    QTRY_COMPARE_WITH_TIMEOUT(lastShownDigits(), runTimeDigits(3000), 3000);
    QCOMPARE(displayFrames(4).size(), 1);

    // Resting after the finish: the rest grows in whole seconds.
    QCOMPARE(pAnn->state(), int(TrainingPlayerItem::State_Resting));
    int nRest = 0;
    QTRY_VERIFY_WITH_TIMEOUT(pAnn->getRunRestTime(0, nRest) && nRest >= 1000, 5000);
    QCOMPARE(nRest % 1000, 0);
}

void TestTrainingEngine::flyingLapRun()
{
    // Gates 11 (start, lap and final gate) and 12; two laps of 20 m (11 -> 12 10 m,
    // 12 -> 11 the remaining 10 m), 40 m in all; rest 2 s, audio start, no tempo.
    TemplateParams oTemplate = twoGateCourse();
    oTemplate.setRunType(Training::RunType_Lap);
    oTemplate.setDistance(0, 10);
    oTemplate.setLapRunNrOfLaps(2);
    oTemplate.setTotalDistance(40);
    oTemplate.setNrOfRuns(2);
    oTemplate.setRestTime(2);
    oTemplate.setAudioEnabled(true);
    QVERIFY(startTraining(oTemplate));
    QVERIFY(pPersons->course().distancesValid());

    // Nobody chosen: the first row (Adams) runs. Every gate 1000 after the last.
    QList<int> lCancels;
    connect(pPersons, &TrainingPlayersHandler::onStationBeep_CancelAll_signal, this,
            [&lCancels](station::TStationID nID) { lCancels.append(nID); });
    play("500 pass 11 80\n1500 pass 12 80\n2500 pass 11 80\n3500 pass 12 80\n4500 pass 11 80\n");
    TrainingPlayerItem* pAnn = pPersons->playerItemById(nAnn);
    QCOMPARE(pPersons->playerItem(0), pAnn);
    QTRY_VERIFY_WITH_TIMEOUT(pAnn->runCount() == 1 && pAnn->run(0)->isFinished(), 15000);
    QCOMPARE(pAnn->runDuration(0), 4000);
    QList<int> lTimes;
    QVERIFY(pPersons->results().playerRunSplitTimes(pAnn, 0, TableValues::Individuals, lTimes));
    QCOMPARE(lTimes, (QList<int> { 1000, 1000, 1000, 1000 }));
    QVERIFY(pPersons->results().playerRunSplitTimes(pAnn, 0, TableValues::Sums, lTimes));
    QCOMPARE(lTimes, (QList<int> { 1000, 2000, 3000 }));
    // 40 m in 4 s; each 10 m piece (including 12 -> lap gate across the lap line) in 1 s.
    double fSpeed = 0;
    QVERIFY(pPersons->results().playerRunSpeed(pAnn, 0, fSpeed));
    QCOMPARE(fSpeed, 10.0);
    QList<float> lSpeeds;
    QVERIFY(pPersons->results().playerRunSplitSpeeds(pAnn, 0, TableValues::Individuals, lSpeeds));
    QCOMPARE(lSpeeds, (QList<float> { 10.0f, 10.0f, 10.0f, 10.0f }));
    // Sums from the start: 10, 20, 30 m in 1, 2, 3 s.
    QVERIFY(pPersons->results().playerRunSplitSpeeds(pAnn, 0, TableValues::Sums, lSpeeds));
    QCOMPARE(lSpeeds, (QList<float> { 10.0f, 10.0f, 10.0f }));

    // Without tempo the audio start is ordered at the finish: finish 4500 + rest
    // 2000 on the first gate (11), short; the other stations are told to drop
    // what they still hold (12 holds nothing, so no cancel frame goes out).
    QTRY_VERIFY_WITH_TIMEOUT(text(beepFrames()).contains(QStringLiteral("11@%1").arg(nBase + 6500 + nBeepOffsetShort)),
                             5000);
    QCOMPARE(text(beepFrames()), QStringLiteral("11@%1").arg(nBase + 6500 + nBeepOffsetShort));
    QCOMPARE(lCancels.last(), 11);
    disconnect(pPersons, nullptr, this, nullptr);
    QCOMPARE(pAnn->state(), int(TrainingPlayerItem::State_Resting));

    QTRY_COMPARE_WITH_TIMEOUT(lastShownDigits(), runTimeDigits(4000), 3000);
    QCOMPARE(displayFrames(4).size(), 1);
}

void TestTrainingEngine::shuttleRunsBothWays()
{
    // Gates 11 (0) and 12 (9), 20 m apart; two runs, rest 2 s, audio start,
    // tempo 10 m/s for the first run and 4 m/s for the second.
    TemplateParams oTemplate = twoGateCourse();
    oTemplate.setRunType(Training::RunType_Shuttle);
    oTemplate.setDistance(0, 20);
    oTemplate.setTotalDistance(20);
    oTemplate.setNrOfRuns(2);
    oTemplate.setRestTime(2);
    oTemplate.setAudioEnabled(true);
    oTemplate.setTempoEnabled(true);
    oTemplate.setTempo(0, 10.0f);
    oTemplate.setTempo(1, 4.0f);
    QVERIFY(startTraining(oTemplate));

    // Bob is chosen by his tag read at gate 11, then runs 11 -> 12 (500 -> 2500)
    // and back 12 -> 11 (5000 -> 6600).
    play(QStringLiteral("100 rfid 11 0A0B0C0D0E\n500 pass 11 80\n2500 pass 12 80\n5000 pass 12 80\n6600 pass 11 80\n"));
    TrainingPlayerItem* pBob = pPersons->playerItemById(nBob);
    QTRY_VERIFY_WITH_TIMEOUT(pPersons->currentPlayer() == pBob, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(pBob->runCount() == 2 && pBob->run(1)->isFinished(), 20000);
    QCOMPARE(pPersons->playerItemById(nAnn)->runCount(), 0);

    bool bForward = false;
    QVERIFY(pBob->run(0)->isForwardDirection(bForward) && bForward);
    QVERIFY(pBob->run(1)->isForwardDirection(bForward) && !bForward);
    QCOMPARE(pBob->runDuration(0), 2000);
    QCOMPARE(pBob->runDuration(1), 1600);
    QList<int> lTimes;
    QVERIFY(pPersons->results().playerRunSplitTimes(pBob, 1, TableValues::Individuals, lTimes));
    QCOMPARE(lTimes, QList<int> { 1600 });
    QVERIFY(pPersons->results().playerRunSplitTimes(pBob, 1, TableValues::Sums, lTimes));
    QVERIFY(lTimes.isEmpty());
    // 20 m in 2 s and in 1.6 s; in yards per second the same numbers.
    double fSpeed = 0;
    QVERIFY(pPersons->results().playerRunSpeed(pBob, 0, fSpeed));
    QCOMPARE(fSpeed, 10.0);
    QList<float> lSpeeds;
    QVERIFY(pPersons->results().playerRunSplitSpeeds(pBob, 1, TableValues::Individuals, lSpeeds));
    QCOMPARE(lSpeeds, QList<float> { 12.5f });
    SystemPreferences::TSystemSettings sUnits = SystemPreferencies::instance()->values();
    sUnits.eSystem = SystemPreferences::Imperial;
    sUnits.eImperialDistance = SystemPreferences::Yards;
    sUnits.eImperialSpeed = SystemPreferences::YardsPerSecond;
    QVERIFY(SystemPreferencies::instance()->setValues(sUnits));
    QVERIFY(pPersons->results().playerRunSpeed(pBob, 1, fSpeed));
    QCOMPARE(fSpeed, 12.5);

    // Forward run, tempo 10: 12 at 500 + 2000 = 2500, nothing on 11 (0 m); the audio
    // start at the far end (12): 500 + 2000 + 2000 = 4500, short.
    // Backward run, tempo 4: 11 at 5000 + 20 / 4 s = 10000, nothing on 12 (20 - 20 m);
    // no audio start: the second run is Bob's last, he is done at its finish.
    const QList<TBeepFrame> lExpected { { 12, nBase + 2500 + quint32(nBeepOffsetTempo) },
                                        { 12, nBase + 4500 + quint32(nBeepOffsetShort) },
                                        { 11, nBase + 10000 + quint32(nBeepOffsetTempo) } };
    QTRY_VERIFY_WITH_TIMEOUT(beepFrames().contains(lExpected.last()), 5000);
    QCOMPARE(text(beepOrders()), text(lExpected));
    QCOMPARE(pBob->run(1)->tempoSpeed(), 4.0f);
    QCOMPARE(pBob->state(), int(TrainingPlayerItem::State_Done));
    int nRest = 0;
    QVERIFY(pBob->getRunRestTime(0, nRest));
    QVERIFY(nRest >= 1000 && nRest % 1000 == 0);

    // Two start frames and the last run time 00:01.60.
    QTRY_COMPARE_WITH_TIMEOUT(displayFrames(4).size(), 2, 3000);
    QTRY_COMPARE_WITH_TIMEOUT(lastShownDigits(), runTimeDigits(1600), 3000);
}

void TestTrainingEngine::longRestAudioStartEndsWithStop()
{
    // Static start over 11 -> 12, 20 m; rest 5 s, longer than the 3000 ms from
    // which the audio start is the long one; no tempo.
    TemplateParams oTemplate = twoGateCourse();
    oTemplate.setRunType(Training::RunType_Shuttle);
    oTemplate.setStartType(Training::StartType_Normal);
    oTemplate.setDistance(0, 20);
    oTemplate.setTotalDistance(20);
    oTemplate.setNrOfRuns(3);
    oTemplate.setRestTime(5);
    oTemplate.setAudioEnabled(true);
    QVERIFY(startTraining(oTemplate));

    // Ann leaves gate 11 at 580 and passes 12 at 2500: 1920 ms. The next run
    // starts at 12, where this one ended: its long audio start at 2500 + 5000.
    play("500 pass 11 80\n2500 pass 12 80\n");
    TrainingPlayerItem* pAnn = pPersons->playerItemById(nAnn);
    QTRY_VERIFY_WITH_TIMEOUT(pAnn->runCount() == 1 && pAnn->run(0)->isFinished(), 15000);
    QCOMPARE(pAnn->runDuration(0), 1920);
    const TBeepFrame sStart { 12, nBase + 7500 + quint32(nBeepOffsetLong) };
    QTRY_VERIFY_WITH_TIMEOUT(beepFrames().contains(sStart), 5000);
    QCOMPARE(text(beepOrders()), text({ sStart }));
    QTRY_COMPARE_WITH_TIMEOUT(lastShownDigits(), runTimeDigits(1920), 3000);

    // STOP while she rests: station 12 is told to drop the audio start, the
    // display is reset, and nothing is ordered after it.
    QVERIFY(pEmulator->masterClock() < sStart.nTime);
    pEmulator->clearReceived();
    pPersons->stopMeassuring();
    QTRY_VERIFY_WITH_TIMEOUT(beepFrames().contains(TBeepFrame { 12, 1 }), 3000);
    QTRY_COMPARE_WITH_TIMEOUT(displayFrames(2).size(), 1, 3000);
    QTest::qWait(1500);
    QCOMPARE(text(beepFrames()), text({ TBeepFrame { 12, 1 } }));
    QCOMPARE(displayFrames(2).size(), 1);
    QVERIFY(displayFrames(1).isEmpty() && displayFrames(4).isEmpty());
}

QTEST_MAIN(TestTrainingEngine)
#include "tst_trainingengine.moc"
