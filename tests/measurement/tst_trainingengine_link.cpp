// The training engine and its link: state changes reach the GUI thread queued,
// a clear or a destruction while receiving is safe, a training needs no link to
// begin or end, a save keeps the link unless the stations change, a receiver
// plugged in again does not replay a finished run, and sprints are timed exactly
// while the receiver's clock wraps (the fixture: trainingenginefixture.h).

#include "logguard.h"
#include "trainingenginefixture.h"

class TestTrainingEngineLink : public QObject, private TrainingEngineFixture
{
    Q_OBJECT

private slots:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void linkStateArrivesQueuedInTheGuiThread();
    void clearAndDestructionWhileReceiving();
    void newTrainingAndFinishWithoutLink();
    void savingKeepsTheLinkUnlessTheStationsChange();
    void receiverPluggedInAgainKeepsTheFinishedRun();
    void sprintsAcrossTheClockWrap();
};

void TestTrainingEngineLink::linkStateArrivesQueuedInTheGuiThread()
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

void TestTrainingEngineLink::clearAndDestructionWhileReceiving()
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

void TestTrainingEngineLink::newTrainingAndFinishWithoutLink()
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

    // A course the stations refuse is refused whole and said so: the tenth gate of
    // a lap course would stand at the finish, which a lap run has not.
    TemplateParams oTenGateLap = oTemplate;
    oTenGateLap.setName(QStringLiteral("Ten laps"));
    oTenGateLap.setRunType(Training::RunType_Lap);
    oTenGateLap.setNrOfStation(10);
    for (uint nSlot = 0; nSlot < 10; ++nSlot)
        oTenGateLap.setGateId(nSlot, uint8_t(nSlot));
    {
        LogGuard oLog;
        pTraining->onCreateNewTraining_slot(oTenGateLap);
        QStringList lLines;
        QVERIFY2(oLog.takeExpected({QStringLiteral("template \"Ten laps\" cannot be measured (10 gates, run type 2)")},
                                   &lLines),
                 qPrintable(lLines.join('\n')));
    }
    QVERIFY(StationHandler::instance()->stations().isEmpty());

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

void TestTrainingEngineLink::savingKeepsTheLinkUnlessTheStationsChange()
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
    QTRY_VERIFY_WITH_TIMEOUT(pAnn->runCount() == 2 && pAnn->run(1)->isFinished(), 15000);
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

void TestTrainingEngineLink::receiverPluggedInAgainKeepsTheFinishedRun()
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
    QUENDAL_VERIFY_LOGGED(*pWorkDir, {QStringLiteral("lost")});
    // A save while the receiver is out stops nothing.
    QVERIFY(pTraining->saveTraining(pWorkDir->filePath(QStringLiteral("unplugged.trn"))));
    pEmulator = std::make_unique<ReceiverEmulator>();
    QVERIFY(pEmulator->open());
    pTraining->rfMaster()->setPortSource(std::make_shared<ListReceiverPortSource>(QList<TReceiverPort> {
        ListReceiverPortSource::receiverPort(pEmulator->portName(), QStringLiteral("SIM0")) }));
    pTraining->onRFCommandChange_slot(Training::Connect);
    // It was measuring when the receiver went: measuring goes on by itself.
    QTRY_VERIFY_WITH_TIMEOUT(pPersons->meassuringState() == Training::Measuring && pEmulator->isReporting(), 15000);
    QVERIFY(pEmulator->masterClock() < nStart);

    // A passage of the new session is no late report of the finished run: it
    // is Ann's next run.
    play("500 pass 11 80\n1500 pass 12 80\n");
    QTRY_VERIFY_WITH_TIMEOUT(pAnn->runCount() == 2 && pAnn->run(1)->isFinished(), 15000);
    QCOMPARE(pAnn->runDuration(1), 1000);
    QCOMPARE(pAnn->runDuration(0), 2500);
    uint nStartAfter = 0;
    QVERIFY(pAnn->run(0)->startTime(nStartAfter));
    QCOMPARE(nStartAfter, nStart);
}

void TestTrainingEngineLink::sprintsAcrossTheClockWrap()
{
    // A receiver powered for 49.7 days: its clock reaches 2^32 ms and starts again
    // at 0 some seconds after measuring starts (the connect takes what it takes).
    pEmulator->setMasterClock(0u - 15000u);
    QVERIFY(startTraining(twoGateCourse()));
    TrainingPlayerItem* pAnn = pPersons->playerItemById(nAnn);
    pPersons->selectPlayerRun(nAnn, -1);
    const quint32 nToWrap = 0u - pEmulator->masterClock();
    QVERIFY2(nToWrap > 5500 && nToWrap < 15000, qPrintable(QString::number(nToWrap)));

    // Flying start, filter on: each gate is stamped where its covering begins.
    // Relative to the wrap W: 2500 ms finished before it, 3500 ms across it
    // (-1500 .. +2000), 1500 ms after it; the runs before must keep their times.
    const qint64 w = nToWrap;
    play(QStringLiteral("%1 pass 11 80\n%2 pass 12 80\n%3 pass 11 80\n%4 pass 12 80\n%5 pass 11 80\n%6 pass 12 80\n")
             .arg(w - 5000)
             .arg(w - 2500)
             .arg(w - 1500)
             .arg(w + 2000)
             .arg(w + 3000)
             .arg(w + 4500));
    QTRY_VERIFY_WITH_TIMEOUT(pAnn->runCount() == 3 && pAnn->run(2)->isFinished(), 30000);
    QCOMPARE(pAnn->runDuration(0), 2500);
    QCOMPARE(pAnn->runDuration(1), 3500);
    QCOMPARE(pAnn->runDuration(2), 1500);
    // The stamps are where the scenario put them: the second run starts before the
    // wrap, the third after it.
    uint nStart = 0;
    QVERIFY(pAnn->run(1)->startTime(nStart));
    QCOMPARE(nStart, nBase + quint32(w - 1500));
    QVERIFY(nStart > 0u - 5000u);
    QVERIFY(pAnn->run(2)->startTime(nStart));
    QCOMPARE(nStart, nBase + quint32(w + 3000));
    QVERIFY(nStart < 5000u);
}

QTEST_MAIN(TestTrainingEngineLink)
#include "tst_trainingengine_link.moc"
