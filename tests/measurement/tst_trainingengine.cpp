// The training engine end to end: the receiver emulator on a pseudo-terminal,
// the real serial port and link thread, the training handler with its station
// handler, persons handler and external display, persons from a persons database
// in the temporary folder. Scripted sprints must become runs of the chosen
// persons; every expected stamp, split, speed and beep time is worked out by hand
// in the comments beside it.

#include "emulatorscenario.h"
#include "receiveremulator.h"
#include "servicesfixture.h"
#include "testworkdir.h"

#include <applicationstatehandler.h>
#include <externaldisplay.h>
#include <groupplayercombidlist.h>
#include <player.h>
#include <playergroup.h>
#include <playersdatabase.h>
#include <receiverportsource.h>
#include <rf_master.h>
#include <rfidmanager.h>
#include <run.h>
#include <station.h>
#include <stationhandler.h>
#include <systempreferencies.h>
#include <traininghandler.h>
#include <trainingplayershandler.h>

#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <memory>

namespace {

namespace Cmd = ser_com_messages::Command;

// A beep frame on the wire: station and master time (cancels carry time 1).
struct TBeepFrame
{
    quint8 nStation = 0;
    quint32 nTime = 0;
    bool operator==(const TBeepFrame& o) const { return nStation == o.nStation && nTime == o.nTime; }
};

QString text(const QList<TBeepFrame>& l)
{
    QStringList s;
    for (const TBeepFrame& b : l)
        s << QStringLiteral("%1@%2").arg(b.nStation).arg(b.nTime);
    return s.join(' ');
}

// A flying start over gates 11 and 12.
TemplateParams twoGateCourse()
{
    TemplateParams oTemplate;
    oTemplate.setRunType(Training::RunType_Common);
    oTemplate.setStartType(Training::StartType_Flying);
    oTemplate.setNrOfStation(2);
    oTemplate.setGateId(0, 11);
    oTemplate.setGateId(1, 12);
    return oTemplate;
}

// The tag code as the link decodes it: five bytes in bits 8..47.
constexpr quint64 TagBob = 0x0A0B0C0D0EULL << 8;

} // namespace

class TestTrainingEngine : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void commonStaticStartWithIntermediateGates();
    void flyingLapRun();
    void shuttleRunsBothWays();
    void longRestAudioStartEndsWithStop();
    void linkStateArrivesQueuedInTheGuiThread();
    void clearAndDestructionWhileReceiving();
    void newTrainingAndFinishWithoutLink();
    void savingKeepsTheLinkUnlessTheStationsChange();
    void receiverPluggedInAgainKeepsTheFinishedRun();

private:
    // Applies the template as a new team, takes both persons, connects and waits
    // for the ready state; then measuring starts. Base is the scenario's master time.
    bool startTraining(const TemplateParams& oTemplate);
    void play(const QString& sScenario);
    QList<TBeepFrame> beepFrames() const;
    // The beep orders sent, each once, without the cancels.
    QList<TBeepFrame> beepOrders() const;
    QList<QByteArray> displayFrames(quint8 nCommand) const;
    static QByteArray runTimeDigits(quint32 nMs);
    // The digits of the last "show digits" frame; empty when none went out.
    QByteArray lastShownDigits() const;

    std::unique_ptr<TestWorkDir> pWorkDir;
    std::unique_ptr<ReceiverEmulator> pEmulator;
    TrainingHandler* pTraining = nullptr;
    TrainingPlayersHandler* pPersons = nullptr;
    uint nGroup = 0;
    uint nAnn = 0;
    uint nBob = 0;
    quint32 nBase = 0;
    qint32 nBeepOffsetShort = 0;
    qint32 nBeepOffsetLong = 0;
    qint32 nBeepOffsetTempo = 0;
};

void TestTrainingEngine::init()
{
    pWorkDir = std::make_unique<TestWorkDir>();
    SystemPreferencies::instance()->load();
    const SystemPreferences::TBeepSettings sBeeps = SystemPreferencies::instance()->beepSettings();
    nBeepOffsetShort = sBeeps.sAudioStart_Short.nTimeOffset;
    nBeepOffsetLong = sBeeps.sAudioStart_Long.nTimeOffset;
    nBeepOffsetTempo = sBeeps.sTempo.nTimeOffset;
    ApplicationStateHandler::instance();

    // Bob carries a tag the store knows; Ann carries none.
    TRFIDItem sTag;
    sTag.code = TagBob;
    sTag.alias = QStringLiteral("B1");
    QVERIFY(RFIDManager::instance()->addOrEditItem(sTag));
    PlayersDatabase* pDatabase = PlayersDatabase::instance();
    pDatabase->load();
    QVERIFY(pDatabase->addGroup(0, QStringLiteral("Sprinters")));
    nGroup = pDatabase->groupById(0)->pChildren.first()->nID;
    nAnn = servicesfixture::addPerson(QStringLiteral("Adams"), QStringLiteral("Ann"), nGroup);
    nBob = servicesfixture::addPerson(QStringLiteral("Brown"), QStringLiteral("Bob"), nGroup, sTag.ID);

    pEmulator = std::make_unique<ReceiverEmulator>();
    QVERIFY(pEmulator->open());
    pTraining = TrainingHandler::instance();
    pPersons = pTraining->trainingPlayersHandler();
    pTraining->rfMaster()->setPortSource(std::make_shared<ListReceiverPortSource>(QList<TReceiverPort> {
        ListReceiverPortSource::receiverPort(pEmulator->portName(), QStringLiteral("SIM0")) }));
    pTraining->rfMaster()->onRFParametersSet_slot(RFCom::Europe, 2);
    QCOMPARE(pTraining->initialize(), Result::Done);
}

void TestTrainingEngine::cleanup()
{
    delete pTraining;
    pTraining = nullptr;
    pPersons = nullptr;
    pEmulator.reset();
    servicesfixture::deleteServices();
    pWorkDir.reset();
}

bool TestTrainingEngine::startTraining(const TemplateParams& oTemplate)
{
    pTraining->onCreateNewTraining_slot(oTemplate, QString(), true);
    GroupPlayerCombIdList lPersons;
    lPersons.addPlayer(nGroup, nAnn);
    lPersons.addPlayer(nGroup, nBob);
    pPersons->setPlayers(lPersons, false);
    if (pPersons->playerCount() != 2)
        return false;
    pTraining->onRFCommandChange_slot(Training::Connect);
    if (!QTest::qWaitFor([this]() { return pPersons->meassuringState() == Training::Ready && pEmulator->isReporting(); },
                         15000))
        return false;
    pPersons->startMeassuring();
    return pPersons->meassuringState() == Training::Measuring;
}

void TestTrainingEngine::play(const QString& sScenario)
{
    EmulatorScenario oScenario;
    QString sError;
    QVERIFY2(oScenario.parse(sScenario, &sError), qPrintable(sError));
    pEmulator->clearReceived();
    nBase = pEmulator->masterClock();
    oScenario.play(pEmulator.get(), nBase);
}

QList<TBeepFrame> TestTrainingEngine::beepFrames() const
{
    QList<TBeepFrame> l;
    for (const ReceiverEmulator::TReceivedFrame& f : pEmulator->receivedFrames()) {
        if (f.code() != Cmd::StationBeep)
            continue;
        const QByteArray d = f.data();
        const quint32 t = (quint32(quint8(d.at(1))) << 24) | (quint32(quint8(d.at(2))) << 16)
            | (quint32(quint8(d.at(3))) << 8) | quint32(quint8(d.at(4)));
        l.append(TBeepFrame { quint8(d.at(0)), t });
    }
    return l;
}

QList<TBeepFrame> TestTrainingEngine::beepOrders() const
{
    QList<TBeepFrame> l;
    for (const TBeepFrame& b : beepFrames())
        if (b.nTime != 1 && !l.contains(b))
            l.append(b);
    return l;
}

// The nine display bytes (command, six digits, mask, backlight) of each frame with that command.
QList<QByteArray> TestTrainingEngine::displayFrames(quint8 nCommand) const
{
    QList<QByteArray> l;
    for (const ReceiverEmulator::TReceivedFrame& f : pEmulator->receivedFrames()) {
        const QByteArray d = f.data();
        if (f.code() == Cmd::ExternalDisplay && d.size() >= 10 && quint8(d.at(1)) == nCommand)
            l.append(d.mid(1, 9));
    }
    return l;
}

QByteArray TestTrainingEngine::lastShownDigits() const
{
    const QList<QByteArray> l = displayFrames(1);
    return l.isEmpty() ? QByteArray() : l.last().mid(1, 6);
}

QByteArray TestTrainingEngine::runTimeDigits(quint32 t)
{
    const quint32 r = t % 60000;
    QByteArray a;
    a.append(char(t / 600000)).append(char((t / 60000) % 10)).append(char(r / 10000));
    a.append(char((r / 1000) % 10)).append(char((r % 1000) / 100)).append(char(((r % 1000) / 10) % 10));
    return a;
}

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

void TestTrainingEngine::linkStateArrivesQueuedInTheGuiThread()
{
    // The link emits its states from its worker; the persons handler must take
    // them in the GUI thread (its measuring-state signal is emitted inside the slot).
    QMutex oMutex;
    QList<QThread*> lEmitters;
    QList<QThread*> lReceivers;
    const QMetaObject::Connection oEmitted = connect(
        pTraining->rfMaster(), &RF_master::onConnectionStateChange_signal, this,
        [&](Training::TConnection_state) {
            QMutexLocker oLock(&oMutex);
            lEmitters.append(QThread::currentThread());
        },
        Qt::DirectConnection);
    connect(pPersons, &TrainingPlayersHandler::onMeassuringStateChange_signal, this,
            [&lReceivers](Training::TMeassuringState) { lReceivers.append(QThread::currentThread()); });
    TemplateParams oTemplate = twoGateCourse();
    const bool bStarted = startTraining(oTemplate);
    disconnect(oEmitted);
    disconnect(pPersons, nullptr, this, nullptr);
    QVERIFY(bStarted);
    QMutexLocker oLock(&oMutex);
    QVERIFY(lEmitters.contains(static_cast<QThread*>(pTraining->rfMaster())));
    QVERIFY(!lReceivers.isEmpty());
    for (QThread* pThread : qAsConst(lReceivers))
        QCOMPARE(pThread, QThread::currentThread());
}

void TestTrainingEngine::clearAndDestructionWhileReceiving()
{
    TemplateParams oTemplate = twoGateCourse();
    QVERIFY(startTraining(oTemplate));
    QDateTime oDate;
    QVERIFY(pPersons->trainingDateTime(&oDate)); // the first START dates the training

    // A new training (Clear) removes the persons and the date and disconnects.
    AppState::TAppStateFlags sClear;
    sClear.bClear = true;
    pTraining->onApplicationStateChange_slot(sClear);
    QCOMPARE(pPersons->playerCount(), 0);
    QVERIFY(!pPersons->trainingDateTime(&oDate));
    QCOMPARE(pPersons->meassuringState(), Training::NotReady);
    QVERIFY(!PlayersDatabase::instance()->playerById(nAnn)->bInUse);

    // Connected again, then the handler is destroyed with the link thread running:
    // its destructor ends the worker before anything is deleted.
    pTraining->onRFCommandChange_slot(Training::Connect);
    QTRY_VERIFY_WITH_TIMEOUT(pEmulator->isReporting(), 15000);
    RF_master* pLink = pTraining->rfMaster();
    QVERIFY(pLink->isRunning());
    delete pTraining;
    pTraining = nullptr;
    QVERIFY(!TrainingPlayersHandler::existing());
    QVERIFY(!TrainingHandler::existing());
}

void TestTrainingEngine::newTrainingAndFinishWithoutLink()
{
    QObject oOther;
    QCOMPARE(TrainingHandler::instance(&oOther), pTraining);

    TemplateParams oTemplate = twoGateCourse();
    pTraining->onCreateNewTraining_slot(oTemplate, QString(), true);
    GroupPlayerCombIdList lPersons;
    lPersons.addPlayer(nGroup, nAnn);
    pPersons->setPlayers(lPersons, false);
    pPersons->setTrainingDateTime(QDateTime::currentDateTime());

    // The same course again keeps the team; a new team drops persons and date.
    oTemplate.setNrOfRuns(4);
    pTraining->onCreateNewTraining_slot(oTemplate);
    QCOMPARE(pPersons->playerCount(), 1);
    QCOMPARE(pPersons->playerItem(0)->maxRuns(), 4);
    QCOMPARE(pTraining->getTemplateParams().getNrOfRuns(), 4);
    pTraining->onCreateNewTraining_slot(oTemplate, QString(), true);
    QCOMPARE(pPersons->playerCount(), 0);
    QDateTime oDate;
    QVERIFY(!pPersons->trainingDateTime(&oDate));

    // The finish handshake with the link thread not running answers at once, once.
    QSignalSpy oFinished(pTraining, &TrainingHandler::onProcessesFinished_signal);
    pTraining->onFinishProcessesOrder_slot();
    QCOMPARE(oFinished.count(), 1);
    QCoreApplication::processEvents(); // nothing more is queued
    QCOMPARE(oFinished.count(), 1);
}

void TestTrainingEngine::savingKeepsTheLinkUnlessTheStationsChange()
{
    // Flying start at 11, finish at 12, 10 m apart.
    TemplateParams oTemplate = twoGateCourse();
    oTemplate.setDistance(0, 10);
    oTemplate.setTotalDistance(10);
    oTemplate.setNrOfRuns(3);
    QVERIFY(startTraining(oTemplate));
    RF_master* pLink = pTraining->rfMaster();
    QList<int> lStates;
    connect(pLink, &RF_master::onConnectionStateChange_signal, this,
            [&lStates](Training::TConnection_state eState) { lStates.append(int(eState)); });
    TrainingPlayerItem* pAnn = pPersons->playerItemById(nAnn);
    pPersons->selectPlayerRun(nAnn, -1);

    play("500 pass 11 80\n1500 pass 12 80\n");
    QTRY_VERIFY_WITH_TIMEOUT(pAnn->runCount() == 1 && pAnn->run(0)->isFinished(), 15000);
    QCOMPARE(pAnn->runDuration(0), 1000);

    // SAVE applies the editor's template again; an edit of the runs keeps the stations.
    oTemplate.setNrOfRuns(4);
    pTraining->onCreateNewTraining_slot(oTemplate);
    QCOMPARE(pLink->connectionCommand(), Training::Connect);
    QCOMPARE(pPersons->meassuringState(), Training::Measuring);

    // The next run is measured without reconnecting, even with a SAVE between its
    // start and its finish: the run holds its start, the stations their groups.
    play("500 pass 11 80\n3000 pass 12 80\n");
    QTRY_VERIFY_WITH_TIMEOUT(pAnn->runCount() == 2 && pPersons->isRunInProgress(), 15000);
    pTraining->onCreateNewTraining_slot(oTemplate);
    QTRY_VERIFY_WITH_TIMEOUT(pAnn->run(1)->isFinished(), 15000);
    QCOMPARE(pAnn->runDuration(1), 2500);
    QCOMPARE(pEmulator->countReceived(Cmd::Positioning), 0);
    QCOMPARE(lStates, QList<int>());
    disconnect(pLink, nullptr, this, nullptr);

    // Another gate id is another course: the link lets go of the old one.
    connect(pLink, &RF_master::onConnectionStateChange_signal, this,
            [&lStates](Training::TConnection_state eState) { lStates.append(int(eState)); });
    oTemplate.setGateId(1, 13);
    pTraining->onCreateNewTraining_slot(oTemplate);
    QCOMPARE(pLink->connectionCommand(), Training::Disconnect);
    QTRY_VERIFY_WITH_TIMEOUT(pLink->isFinished(), 10000);
    // The thread's end reaches this thread queued, after isFinished() holds.
    QTRY_COMPARE_WITH_TIMEOUT(lStates, (QList<int> { 11, 12, 13 }), 10000);
    QCOMPARE(pPersons->meassuringState(), Training::NotReady);
    QStringList lStations;
    for (const Station* pStation : StationHandler::instance()->stations())
        lStations << QString::number(pStation->stationID());
    QCOMPARE(lStations, QStringList({ "11", "13" }));
    disconnect(pLink, nullptr, this, nullptr);
}

void TestTrainingEngine::receiverPluggedInAgainKeepsTheFinishedRun()
{
    // The first receiver has run for a while; the one plugged in later starts at
    // the emulator's default clock, well below.
    pEmulator->setMasterClock(4 * ReceiverEmulator::DefaultClockStart);
    QVERIFY(startTraining(twoGateCourse()));
    TrainingPlayerItem* pAnn = pPersons->playerItemById(nAnn);
    pPersons->selectPlayerRun(nAnn, -1);
    play("500 pass 11 80\n3000 pass 12 80\n");
    QTRY_VERIFY_WITH_TIMEOUT(pAnn->runCount() == 1 && pAnn->run(0)->isFinished(), 15000);
    QCOMPARE(pAnn->runDuration(0), 2500);
    uint nStart = 0;
    QVERIFY(pAnn->run(0)->startTime(nStart));

    // The receiver is pulled out and plugged in again: its clock starts afresh,
    // below the stamps of the finished run.
    pEmulator->hangUp();
    QTRY_COMPARE_WITH_TIMEOUT(pPersons->meassuringState(), Training::NotReady, 15000);
    QTRY_VERIFY_WITH_TIMEOUT(pTraining->rfMaster()->isFinished(), 15000);
    pEmulator = std::make_unique<ReceiverEmulator>();
    QVERIFY(pEmulator->open());
    pTraining->rfMaster()->setPortSource(std::make_shared<ListReceiverPortSource>(QList<TReceiverPort> {
        ListReceiverPortSource::receiverPort(pEmulator->portName(), QStringLiteral("SIM0")) }));
    pTraining->onRFCommandChange_slot(Training::Connect);
    QTRY_VERIFY_WITH_TIMEOUT(pPersons->meassuringState() == Training::Ready && pEmulator->isReporting(), 15000);
    QVERIFY(pEmulator->masterClock() < nStart);

    // A passage of the new session is no late report of the finished run.
    play("500 pass 11 80\n1500 pass 12 80\n");
    QTRY_VERIFY_WITH_TIMEOUT(pEmulator->masterClock() > nBase + 2500, 15000);
    QCOMPARE(pAnn->runCount(), 1);
    QCOMPARE(pAnn->runDuration(0), 2500);
    uint nStartAfter = 0;
    QVERIFY(pAnn->run(0)->startTime(nStartAfter));
    QCOMPARE(nStartAfter, nStart);
}

QTEST_MAIN(TestTrainingEngine)
#include "tst_trainingengine.moc"
