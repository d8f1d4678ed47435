// The training persons handler driven through its slots with real events groups,
// the real station handler (on a test master clock) and real runs: choice of the
// person by RFID, the measuring states, reset, abort and run deletion, the course
// distances, the persons list, and the faults of the routing that once lost runs
// or crashed a training.

#include "runtesthelpers.h"
#include "servicesfixture.h"
#include "stationframes.h"
#include "stationreportbuilder.h"
#include "testworkdir.h"

#include <applicationstatehandler.h>
#include <groupplayercombidlist.h>
#include <player.h>
#include <playergroup.h>
#include <playersdatabase.h>
#include <resultcodes.h>
#include <rfidmanager.h>
#include <stationhandler.h>
#include <systempreferencies.h>
#include <trainingplayershandler.h>

#include <QDomDocument>
#include <QSignalSpy>
#include <QtTest>

#include <map>
#include <memory>

using namespace runtest;

namespace {
constexpr quint64 TagAnn = 0x1111111111ULL << 8;
constexpr quint64 TagShared = 0x2222222222ULL << 8;
constexpr quint64 TagNobody = 0x3333333333ULL << 8;
} // namespace

class TestTrainingPlayersHandler : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void measuringStates();
    void groupsWhileReadyBelongToNobody();
    void rfidChoice();
    void rfidChoiceFollowsTagsGivenDuringTheTraining();
    void choiceWhileRunningWaitsForTheFinish();
    void startGroupAfterAChoiceBelongsToTheNextPerson_data();
    void startGroupAfterAChoiceBelongsToTheNextPerson();
    void choiceBeforeTheFirstStartIsReported();
    void receiverPluggedInAgainForgetsTheOldClocksRuns();
    void groupTheRunRefusesChangesNobodysRun_data();
    void groupTheRunRefusesChangesNobodysRun();
    void choiceDropsTheRunAStrayGroupOpened_data();
    void choiceDropsTheRunAStrayGroupOpened();
    void abortResetAndRunDeletion();
    void replayedFinishOfTheHeldRunKeepsTheRunInProgress();
    void earlierStartOfTheHeldRunIsAnUpdate();
    void keptGroupsAfterALateStart();
    void restTempoAndAudioStart_data();
    void restTempoAndAudioStart();
    void restIsTheTimeSinceTheFinish();
    void noRestAfterThePersonsLastRun_data();
    void noRestAfterThePersonsLastRun();
    void restRunsOnPastARemovedRun_data();
    void restRunsOnPastARemovedRun();
    void audioStartWhereTheRunEnded_data();
    void audioStartWhereTheRunEnded();
    void gateDistances_data();
    void gateDistances();
    void outOfRangeTemplateValuesDoNotWrap();
    void personsListKeepsDatabaseFlagsAndTags();
    void personsListTakesEachPersonsFirstGroup();
    void failedReadChangesNothing();

private:
    quint32 addTag(quint64 nCode);
    // Stations and persons handler set up for the template, the persons taken, link receiving.
    void setUp(const TemplateParams& oTemplate, const QList<uint>& lPersons);
    // A finished group "start+duration,..." at a position, straight into the handler.
    void feed(int ePosition, const QString& sEvents);
    TStationRFIDItem tagRead(quint64 nCode) const;
    // The person's run durations, blank-separated; "-" for a run not finished.
    QString durations(uint nId) const;

    std::unique_ptr<servicesfixture::GuardedWorkDir> pWorkDir;
    StationHandler* pStations = nullptr;
    TrainingPlayersHandler* pPersons = nullptr;
    quint32 nNow = 0;
    qint64 nPcNow = 0; // the rest clock, ms
    quint32 nNextGroupId = 1000;
    uint nGroup = 0;
    uint nAnn = 0, nBob = 0, nCid = 0, nDan = 0;
    QStringList lBeeps; // "station:type@time", "cancel:station"
};

void TestTrainingPlayersHandler::init()
{
    qRegisterMetaType<Training::TMeassuringState>();
    qRegisterMetaType<TrainingPlayerItem*>();
    qRegisterMetaType<Run*>();
    qRegisterMetaType<RunStationEvents*>();
    pWorkDir = std::make_unique<servicesfixture::GuardedWorkDir>();
    SystemPreferencies::instance()->load();
    ApplicationStateHandler::instance();
    PlayersDatabase* pDatabase = PlayersDatabase::instance();
    pDatabase->load();
    QVERIFY(pDatabase->addGroup(0, QStringLiteral("Sprinters")));
    nGroup = pDatabase->groupById(0)->pChildren.first()->nID;
    // Ann's tag is hers alone; Bob and Cid share one; Dan has none.
    const quint32 nAnnTag = addTag(TagAnn);
    const quint32 nShared = addTag(TagShared);
    addTag(TagNobody);
    nAnn = servicesfixture::addPerson(QStringLiteral("Adams"), QStringLiteral("X"), nGroup, nAnnTag);
    nBob = servicesfixture::addPerson(QStringLiteral("Brown"), QStringLiteral("X"), nGroup, nShared);
    nCid = servicesfixture::addPerson(QStringLiteral("Cole"), QStringLiteral("X"), nGroup, nShared);
    nDan = servicesfixture::addPerson(QStringLiteral("Dunn"), QStringLiteral("X"), nGroup);

    nNow = 100;
    nNextGroupId = 1000;
    pStations = StationHandler::instance();
    pStations->setMasterClock([this](quint32& t) {
        t = nNow;
        return true;
    });
    pPersons = TrainingPlayersHandler::instance();
    pPersons->setStationHandler(pStations);
    nPcNow = 0;
    pPersons->setRestClock([this]() { return nPcNow; });
    connect(pPersons, &TrainingPlayersHandler::onStationBeep_signal, this,
            [this](station::TStationID nID, station::TStationBeepType eType, uint nTime) {
                lBeeps << QStringLiteral("%1:%2@%3").arg(nID).arg(int(eType)).arg(nTime);
            });
    connect(pPersons, &TrainingPlayersHandler::onStationBeep_CancelAll_signal, this,
            [this](station::TStationID nID) { lBeeps << QStringLiteral("cancel:%1").arg(nID); });
    lBeeps.clear();
}

void TestTrainingPlayersHandler::cleanup()
{
    delete pPersons;
    pPersons = nullptr;
    delete pStations;
    pStations = nullptr;
    servicesfixture::deleteServices();
    pWorkDir.reset();
}

quint32 TestTrainingPlayersHandler::addTag(quint64 nCode)
{
    TRFIDItem sTag;
    sTag.code = nCode;
    sTag.alias = QString::number(nCode, 16);
    RFIDManager::instance()->addOrEditItem(sTag);
    return sTag.ID;
}

void TestTrainingPlayersHandler::setUp(const TemplateParams& oTemplate, const QList<uint>& lPersons)
{
    pStations->createStations(oTemplate);
    pPersons->setTemplate(oTemplate, true);
    GroupPlayerCombIdList lList;
    for (uint nId : lPersons)
        lList.addPlayer(nGroup, nId);
    pPersons->setPlayers(lList, false);
    pPersons->onConnectionStateChange_slot(Training::ReceivingOK);
    lBeeps.clear();
}

void TestTrainingPlayersHandler::feed(int ePosition, const QString& sEvents)
{
    EventsGroup oGroup = makeGroup(sEvents, nNextGroupId++);
    const TemplateParams oTemplate = pPersons->templateParams();
    int nSlot = ePosition == station::Position_Finish ? oTemplate.getNrOfStation() - 1 : ePosition;
    if (ePosition == station::Position_LapGate || ePosition == station::Position_FinalGate)
        nSlot = 0;
    pPersons->onStationTimeEvent_slot(static_cast<station::TStationID>(oTemplate.gateId(uint(nSlot))),
                                      static_cast<station::TStationPosition>(ePosition), &oGroup,
                                      StationConnectionStates::allConnected());
}

QString TestTrainingPlayersHandler::durations(uint nId) const
{
    const TrainingPlayerItem* pItem = pPersons->playerItemById(nId);
    QStringList l;
    for (int i = 0; i < pItem->runCount(); ++i)
        l << (pItem->run(i)->isFinished() ? QString::number(pItem->runDuration(i)) : QStringLiteral("-"));
    return l.join(' ');
}

TStationRFIDItem TestTrainingPlayersHandler::tagRead(quint64 nCode) const
{
    TStationRFIDItem sItem;
    sItem.nCode = nCode;
    return sItem;
}

// --------------------------------------------------------------------------

void TestTrainingPlayersHandler::measuringStates()
{
    QSignalSpy oStates(pPersons, &TrainingPlayersHandler::onMeassuringStateChange_signal);
    const TemplateParams oTemplate = makeTemplate(Training::RunType_Common, Training::StartType_Flying, 2);
    pStations->createStations(oTemplate);
    pPersons->setTemplate(oTemplate, true);

    // A receiving link without persons: not ready, announced; START repeats the 1.
    pPersons->onConnectionStateChange_slot(Training::ReceivingOK);
    QCOMPARE(pPersons->meassuringState(), Training::NotReady);
    QCOMPARE(oStates.takeLast().at(0).value<Training::TMeassuringState>(), Training::NotReady);
    oStates.clear();
    pPersons->startMeassuring();
    QCOMPARE(oStates.count(), 1);
    QCOMPARE(oStates.takeLast().at(0).value<Training::TMeassuringState>(), Training::NotReady);

    // Persons: ready. START measures and dates the undated training once.
    GroupPlayerCombIdList lList;
    lList.addPlayer(nGroup, nAnn);
    pPersons->setPlayers(lList, false);
    QCOMPARE(pPersons->meassuringState(), Training::Ready);
    QDateTime oDate;
    QVERIFY(!pPersons->trainingDateTime(&oDate));
    oStates.clear();
    pPersons->startMeassuring();
    QCOMPARE(pPersons->meassuringState(), Training::Measuring);
    QCOMPARE(oStates.count(), 1);
    QVERIFY(pPersons->trainingDateTime(&oDate));
    pPersons->startMeassuring(); // the same state: no signal
    QCOMPARE(oStates.count(), 1);

    // The loss of the link drops the state to 1. The receiver's clock will
    // begin afresh, so the passages decide the run in progress as they stand:
    // with a start only, it has no finish and is not kept.
    pPersons->selectPlayerRun(nAnn, -1);
    feed(0, "1000+80");
    QVERIFY(pPersons->isRunInProgress());
    pPersons->onConnectionStateChange_slot(Training::Disconnecting);
    QCOMPARE(pPersons->meassuringState(), Training::NotReady);
    QVERIFY(!pPersons->isRunInProgress());
    QCOMPARE(pPersons->playerItemById(nAnn)->runCount(), 0);
    // START without a receiving link stays at 1.
    pPersons->startMeassuring();
    QCOMPARE(pPersons->meassuringState(), Training::NotReady);

    // Back to receiving: ready; START; PAUSE returns to 2 and lets the run under
    // way go on, STOP TEST aborts it.
    pPersons->onConnectionStateChange_slot(Training::ReceivingFailed);
    QCOMPARE(pPersons->meassuringState(), Training::Ready);
    pPersons->startMeassuring();
    feed(0, "5000+80");
    QVERIFY(pPersons->isRunInProgress());
    pPersons->pauseMeassuring();
    QCOMPARE(pPersons->meassuringState(), Training::Ready);
    QVERIFY(pPersons->isRunInProgress());
    QCOMPARE(pPersons->playerItemById(nAnn)->runCount(), 1);
    // STOP TEST drops it once no report of a passage before it can come.
    pPersons->stopMeassuring();
    QTRY_VERIFY_WITH_TIMEOUT(!pPersons->isRunInProgress(), 5000);
    QCOMPARE(pPersons->playerItemById(nAnn)->runCount(), 0);
    QCOMPARE(pPersons->playerItemById(nAnn)->state(), int(TrainingPlayerItem::State_Ready));
}

void TestTrainingPlayersHandler::groupsWhileReadyBelongToNobody()
{
    setUp(makeTemplate(Training::RunType_Common, Training::StartType_Flying, 2), { nAnn, nBob });
    QSignalSpy oShown(pPersons, &TrainingPlayersHandler::onRenderer_UpdatePlayerItem_signal);
    pPersons->selectPlayerRun(nBob, -1);
    feed(0, "1000+80");
    QVERIFY(pPersons->ownedRun());
    QCOMPARE(pPersons->pendingRun(), pPersons->ownedRun());
    QCOMPARE(oShown.last().at(0).value<TrainingPlayerItem*>(), nullptr);
    QCOMPARE(pPersons->totalRunCount(), 0);

    // That run was a test: START measures the person chosen before it.
    pPersons->startMeassuring();
    QVERIFY(!pPersons->ownedRun()); // the start aborted it
    feed(0, "3000+80");
    QCOMPARE(pPersons->currentPlayer(), pPersons->playerItemById(nBob));
    QCOMPARE(pPersons->playerItemById(nBob)->runCount(), 1);
    feed(9, "6000+80");
    QCOMPARE(pPersons->playerItemById(nBob)->runDuration(0), 3000);
    QCOMPARE(pPersons->playerItemById(nAnn)->runCount(), 0);
}

void TestTrainingPlayersHandler::rfidChoice()
{
    setUp(makeTemplate(Training::RunType_Common, Training::StartType_Flying, 2), { nAnn, nBob, nCid, nDan });
    QCOMPARE(pPersons->playerItemById(nAnn)->rfidUnique(), true);
    QCOMPARE(pPersons->playerItemById(nBob)->rfidUnique(), false);
    QCOMPARE(pPersons->playerItemById(nCid)->rfidUnique(), false);
    QCOMPARE(pPersons->playerItemById(nDan)->rfidUnique(), true);
    QSignalSpy oHighlight(pPersons, &TrainingPlayersHandler::onPlayerHighlight_signal);

    // A shared tag, a tag nobody here carries, and an unknown code choose nobody.
    for (quint64 nCode : { TagShared, TagNobody, quint64(0x4444444444ULL << 8) })
        pPersons->onStationRFIDReceived_slot(station::Position_Start, tagRead(nCode));
    QCOMPARE(pPersons->currentPlayer(), nullptr);
    QCOMPARE(oHighlight.count(), 0);

    pPersons->onStationRFIDReceived_slot(station::Position_Finish, tagRead(TagAnn));
    QCOMPARE(pPersons->currentPlayer(), pPersons->playerItemById(nAnn));
    QCOMPARE(oHighlight.takeLast().at(0).toUInt(), nAnn);
}

// Tags given or taken in the administration while the training runs: a read
// follows the persons' tags as they are now, not as they were at the selection.
void TestTrainingPlayersHandler::rfidChoiceFollowsTagsGivenDuringTheTraining()
{
    setUp(makeTemplate(Training::RunType_Common, Training::StartType_Flying, 2), { nAnn, nBob, nCid, nDan });
    PlayersDatabase* pDatabase = PlayersDatabase::instance();
    const auto giveTag = [&](uint nPerson, quint64 nCode) {
        TRFIDItem sTag;
        QVERIFY(nCode == 0 || RFIDManager::instance()->findByCode(nCode, sTag));
        Player oCopy(*pDatabase->playerById(nPerson));
        QVERIFY(oCopy.setRfid(nGroup, sTag.ID));
        QVERIFY(pDatabase->savePlayer(&oCopy)); // the stored record takes the copy's content
    };
    const auto chosenBy = [&](quint64 nCode) {
        QSignalSpy oHighlight(pPersons, &TrainingPlayersHandler::onPlayerHighlight_signal);
        pPersons->onStationRFIDReceived_slot(station::Position_Start, tagRead(nCode));
        return oHighlight.isEmpty() ? 0u : oHighlight.last().at(0).toUInt();
    };
    QCOMPARE(chosenBy(TagAnn), nAnn);
    QCOMPARE(chosenBy(TagShared), 0u);

    // Dan gets Ann's tag: two persons carry it, so it chooses nobody.
    giveTag(nDan, TagAnn);
    QCOMPARE(chosenBy(TagAnn), 0u);
    QVERIFY(!pPersons->playerItemById(nAnn)->rfidUnique());
    QVERIFY(!pPersons->playerItemById(nDan)->rfidUnique());

    // Cid gives the shared tag up: it is Bob's alone now.
    giveTag(nCid, 0);
    QCOMPARE(chosenBy(TagShared), nBob);
    QVERIFY(pPersons->playerItemById(nBob)->rfidUnique());
    QVERIFY(pPersons->playerItemById(nCid)->rfidUnique());

    giveTag(nDan, 0);
    QCOMPARE(chosenBy(TagAnn), nAnn);
}

void TestTrainingPlayersHandler::choiceWhileRunningWaitsForTheFinish()
{
    setUp(makeTemplate(Training::RunType_Common, Training::StartType_Flying, 2), { nAnn, nDan });
    pPersons->startMeassuring();
    TrainingPlayerItem* pAnn = pPersons->playerItemById(nAnn);
    TrainingPlayerItem* pDan = pPersons->playerItemById(nDan);
    QSignalSpy oHighlight(pPersons, &TrainingPlayersHandler::onPlayerHighlight_signal);

    pPersons->selectPlayerRun(nDan, -1);
    QCOMPARE(pPersons->currentPlayer(), pDan);
    feed(0, "1000+80");
    QVERIFY(pPersons->isRunInProgress());

    // Ann's tag during Dan's run: highlighted at once, current only after the finish.
    pPersons->onStationRFIDReceived_slot(station::Position_Start, tagRead(TagAnn));
    QCOMPARE(oHighlight.last().at(0).toUInt(), nAnn);
    QCOMPARE(pPersons->currentPlayer(), pDan);
    QCOMPARE(pPersons->nextPlayer(), pAnn);
    feed(9, "4000+80");
    QCOMPARE(pDan->runCount(), 1);
    QCOMPARE(pDan->runDuration(0), 3000);
    QCOMPARE(pPersons->currentPlayer(), pAnn);
    QCOMPARE(pPersons->nextPlayer(), nullptr);

    // The next run is Ann's.
    feed(0, "8000+80");
    feed(9, "10000+80");
    QCOMPARE(pAnn->runDuration(0), 2000);
    QCOMPARE(pDan->runCount(), 1);
}

void TestTrainingPlayersHandler::startGroupAfterAChoiceBelongsToTheNextPerson_data()
{
    QTest::addColumn<int>("eRunType");
    QTest::addColumn<int>("nLaps");
    QTest::addColumn<QString>("sPassages"); // "position@events; ..." after Ann was chosen
    QTest::addColumn<QString>("sDan");      // run durations
    QTest::addColumn<QString>("sAnn");

    // Dan starts at 1000 and never reaches the finish; Ann is chosen during his
    // run. Her start comes as a group with no sensor notice before it (a report
    // that came late): it begins her run, and his run goes without a time.
    QTest::newRow("common run") << int(Training::RunType_Common) << 1 << "0@5000+80; 9@7000+80" << ""
                                << "2000";
    QTest::newRow("shuttle run, again from the start end")
        << int(Training::RunType_Shuttle) << 1 << "0@5000+80; 9@7000+80" << "" << "2000";
    // A lap run passes its start gate on every lap: no start of another run.
    QTest::newRow("lap run, laps through the start gate")
        << int(Training::RunType_Lap) << 2 << "1@2000+80; 0@3000+80; 1@4000+80; 0@5000+80" << "4000" << "";
}

void TestTrainingPlayersHandler::startGroupAfterAChoiceBelongsToTheNextPerson()
{
    QFETCH(int, eRunType);
    QFETCH(int, nLaps);
    QFETCH(QString, sPassages);
    QFETCH(QString, sDan);
    QFETCH(QString, sAnn);
    setUp(makeTemplate(eRunType, Training::StartType_Flying, 2, nLaps), { nAnn, nDan });
    pPersons->startMeassuring();
    pPersons->selectPlayerRun(nDan, -1);
    feed(0, "1000+80");
    QVERIFY(pPersons->isRunInProgress());
    pPersons->onStationRFIDReceived_slot(station::Position_Start, tagRead(TagAnn));
    QCOMPARE(pPersons->nextPlayer(), pPersons->playerItemById(nAnn));

    for (const QString& sPassage : sPassages.split(';'))
        feed(sPassage.section('@', 0, 0).trimmed().toInt(), sPassage.section('@', 1));
    // A run is judged without a finish once no report can still bring one
    // (without distances: a minute after its start).
    nNow = 100000;
    pPersons->onRestTime_TimerTimeout_slot();
    QCOMPARE(durations(nDan), sDan);
    QCOMPARE(durations(nAnn), sAnn);
    QCOMPARE(pPersons->currentPlayer(), pPersons->playerItemById(nAnn));
}

void TestTrainingPlayersHandler::choiceBeforeTheFirstStartIsReported()
{
    // Dan is chosen and starts at 1000, the first start of the training; Ann
    // is chosen at 1500, before that start is reported. It is Dan's: it was
    // stamped before Ann was chosen, as any later start would be.
    setUp(makeTemplate(Training::RunType_Common, Training::StartType_Flying, 2), { nAnn, nDan });
    pPersons->startMeassuring();
    nNow = 200;
    pPersons->selectPlayerRun(nDan, -1);
    nNow = 1500;
    pPersons->selectPlayerRun(nAnn, -1);
    nNow = 1700;
    feed(0, "1000+80");
    nNow = 4200;
    feed(9, "4000+80");
    nNow = 100000;
    pPersons->onRestTime_TimerTimeout_slot();
    QCOMPARE(durations(nDan), QString("3000"));
    QCOMPARE(durations(nAnn), QString());
}

void TestTrainingPlayersHandler::receiverPluggedInAgainForgetsTheOldClocksRuns()
{
    // Ann runs 1000 -> 2000 -> 4300 on a 10 m + 20 m course; the receiver is
    // plugged in again and starts its clock afresh. Her next run, stamped
    // 2500 -> 3600 -> 5800 on the new clock, is hers: no passage is judged by
    // the old clock's runs.
    TemplateParams oTemplate = makeTemplate(Training::RunType_Common, Training::StartType_Flying, 3);
    oTemplate.setDistance(0, 10);
    oTemplate.setDistance(1, 20);
    oTemplate.setTotalDistance(30);
    oTemplate.setNrOfRuns(3);
    setUp(oTemplate, { nAnn });
    pPersons->startMeassuring();
    pPersons->selectPlayerRun(nAnn, -1);
    feed(0, "1000+80");
    feed(1, "2000+80");
    feed(9, "4300+80");
    QCOMPARE(durations(nAnn), QStringLiteral("3300"));
    // Unplugged (as the training handler tells it) and plugged in again.
    QVERIFY(pPersons->interruptMeassuring());
    pPersons->onConnectionStateChange_slot(Training::Disconnected);
    pPersons->onConnectionStateChange_slot(Training::ReceivingOK);
    QCOMPARE(pPersons->meassuringState(), Training::Measuring);
    nNow = 100;
    feed(0, "2500+80");
    feed(1, "3600+80");
    feed(9, "5800+80");
    QCOMPARE(durations(nAnn), QStringLiteral("3300 3300"));
}

void TestTrainingPlayersHandler::groupTheRunRefusesChangesNobodysRun_data()
{
    QTest::addColumn<int>("eRunType");
    QTest::addColumn<QString>("sStartGroup"); // at the start gate while Dan runs and Ann is chosen
    QTest::addColumn<QString>("sDan");
    QTest::addColumn<QString>("sAnn");
    // A covering without length or without end is no passage: Dan's run
    // (1000 -> 4000 over 30 m) keeps its finish, Ann's run has not begun.
    QTest::newRow("common, covering without length") << int(Training::RunType_Common) << "2500+0" << "3000" << "";
    QTest::newRow("shuttle, covering without length") << int(Training::RunType_Shuttle) << "2500+0" << "3000" << "";
    // Control: a real passage is Ann's start; Dan's run ends without a time
    // on the shuttle course and stays on the common one (he has no split,
    // but cannot have finished 1.5 s after his start).
    QTest::newRow("common, a passage") << int(Training::RunType_Common) << "2500+80" << "3000" << "-";
    QTest::newRow("shuttle, a passage") << int(Training::RunType_Shuttle) << "2500+80" << "" << "1500";
}

void TestTrainingPlayersHandler::groupTheRunRefusesChangesNobodysRun()
{
    QFETCH(int, eRunType);
    QFETCH(QString, sStartGroup);
    QFETCH(QString, sDan);
    QFETCH(QString, sAnn);
    TemplateParams oTemplate = makeTemplate(eRunType, Training::StartType_Flying, 2);
    oTemplate.setDistance(0, 30);
    oTemplate.setTotalDistance(30);
    setUp(oTemplate, { nAnn, nDan });
    pPersons->startMeassuring();
    pPersons->selectPlayerRun(nDan, -1);
    feed(0, "1000+80");
    QVERIFY(pPersons->isRunInProgress());
    pPersons->selectPlayerRun(nAnn, -1);
    QCOMPARE(pPersons->nextPlayer(), pPersons->playerItemById(nAnn));
    feed(0, sStartGroup);
    feed(9, "4000+80");
    QCOMPARE(durations(nDan), sDan);
    QCOMPARE(durations(nAnn), sAnn);
}

void TestTrainingPlayersHandler::choiceDropsTheRunAStrayGroupOpened_data()
{
    QTest::addColumn<bool>("bByTag");
    QTest::addColumn<int>("eStray");
    QTest::addColumn<int>("nRuns");
    // Dan runs first and Ann is chosen by her tag, or Ann runs first and Dan is
    // clicked in the table. With one run per person the waiting run is nobody's.
    QTest::newRow("tag, intermediate gate") << true << 1 << 3;
    QTest::newRow("click, finish") << false << int(station::Position_Finish) << 3;
    QTest::newRow("click, finish, first person full") << false << int(station::Position_Finish) << 1;
}

void TestTrainingPlayersHandler::choiceDropsTheRunAStrayGroupOpened()
{
    // After a finish the runner walks back through a gate: that group opens a run
    // that waits for its start. The next person chosen must get the next run.
    QFETCH(bool, bByTag);
    QFETCH(int, eStray);
    QFETCH(int, nRuns);
    TemplateParams oTemplate = makeTemplate(Training::RunType_Common, Training::StartType_Flying, 3);
    oTemplate.setNrOfRuns(nRuns);
    setUp(oTemplate, { nAnn, nDan });
    pPersons->startMeassuring();
    TrainingPlayerItem* pFirst = pPersons->playerItemById(bByTag ? nDan : nAnn);
    TrainingPlayerItem* pNext = pPersons->playerItemById(bByTag ? nAnn : nDan);
    pPersons->selectPlayerRun(pFirst->player()->nID, -1);
    feed(0, "1000+80");
    feed(1, "2000+80");
    feed(9, "4000+80");
    QCOMPARE(pFirst->runCount(), 1);

    // Nobody is on the course: the group is a stray, it makes no run.
    feed(eStray, "7000+80");
    QVERIFY(!pPersons->isRunInProgress());
    QCOMPARE(pFirst->runCount(), 1);

    if (bByTag)
        pPersons->onStationRFIDReceived_slot(station::Position_Start, tagRead(TagAnn));
    else
        pPersons->selectPlayerRun(nDan, -1);
    QCOMPARE(pPersons->currentPlayer(), pNext);
    QVERIFY(!pPersons->pendingRun() && !pPersons->ownedRun());

    feed(0, "10000+80");
    feed(1, "11000+80");
    feed(9, "12500+80");
    QCOMPARE(pNext->runCount(), 1);
    QCOMPARE(pNext->runDuration(0), 2500);
    QCOMPARE(pFirst->runCount(), 1);
    QCOMPARE(pFirst->runDuration(0), 3000);
    QCOMPARE(pPersons->heldRun(), pNext->run(0));
}

void TestTrainingPlayersHandler::abortResetAndRunDeletion()
{
    setUp(makeTemplate(Training::RunType_Common, Training::StartType_Flying, 2), { nAnn });
    pPersons->startMeassuring();
    TrainingPlayerItem* pAnn = pPersons->playerItemById(nAnn);
    for (quint32 t : { 1000u, 5000u }) {
        feed(0, QStringLiteral("%1+80").arg(t));
        feed(9, QStringLiteral("%1+80").arg(t + 2000));
    }
    QCOMPARE(pAnn->runCount(), 2);
    QVERIFY(pPersons->heldRun());

    // Abort of a running run: the run is gone, the person ready, the older runs stay.
    feed(0, "9000+80");
    QCOMPARE(pAnn->runCount(), 3);
    pPersons->abortCurrentRun();
    QCOMPARE(pAnn->runCount(), 2);
    QCOMPARE(pAnn->state(), int(TrainingPlayerItem::State_Ready));
    QVERIFY(!pPersons->pendingRun() && !pPersons->heldRun());

    // Deleting the run that finished last forgets it as the held run; an index
    // that does not exist deletes nothing but still aborts; an unknown person is refused.
    feed(0, "12000+80");
    feed(9, "13000+80");
    QCOMPARE(pPersons->heldRun(), pAnn->run(2));
    QVERIFY(pPersons->removeRun(nAnn, 2));
    QCOMPARE(pPersons->heldRun(), nullptr);
    QCOMPARE(pAnn->runCount(), 2);
    QSignalSpy oClear(pPersons, &TrainingPlayersHandler::onRenderer_Clear_signal);
    QVERIFY(!pPersons->removeRun(nAnn, 7));
    QCOMPARE(oClear.count(), 1);
    QVERIFY(!pPersons->removeRun(nDan, 0));
    QCOMPARE(oClear.count(), 1);
    feed(0, "15000+80"); // a fresh run, not a deleted one
    feed(9, "16000+80");
    QCOMPARE(pAnn->runDuration(2), 1000);

    // Reset: every run gone, ready again, no date.
    pPersons->resetMeassurement();
    QCOMPARE(pPersons->totalRunCount(), 0);
    QCOMPARE(pPersons->meassuringState(), Training::Ready);
    QDateTime oDate;
    QVERIFY(!pPersons->trainingDateTime(&oDate));
    QVERIFY(!pPersons->heldRun() && !pPersons->pendingRun());
}

void TestTrainingPlayersHandler::replayedFinishOfTheHeldRunKeepsTheRunInProgress()
{
    // Lap run over 11 (start, lap and final gate) and 12, two laps. Ann's first run
    // misses its gate 12 of lap 0 (reported late); her second run starts, then the
    // late group replays the first run, which announces its finish again. The
    // second run must stay hers and be measured on: neither deleted nor dangling.
    TemplateParams oTemplate = makeTemplate(Training::RunType_Lap, Training::StartType_Flying, 2, 2);
    setUp(oTemplate, { nAnn });
    pPersons->startMeassuring();
    TrainingPlayerItem* pAnn = pPersons->playerItemById(nAnn);
    QSignalSpy oFinished(pPersons, &TrainingPlayersHandler::onFinishMeassurement_signal);
    feed(0, "1000+80");
    feed(0, "3000+80");
    feed(1, "4000+80");
    feed(0, "5000+80");
    QCOMPARE(pAnn->runDuration(0), 4000);
    feed(0, "9000+80");
    QCOMPARE(pAnn->runCount(), 2);
    Run* pSecond = pAnn->run(1);
    QVERIFY(pPersons->isRunInProgress());

    feed(1, "2000+80"); // the late gate: the first run takes it and replays
    QCOMPARE(oFinished.count(), 2);
    const RunStationEvents* pLate = pAnn->run(0)->findStationEvents(TRunGate(1, station::NoStationID, 0));
    QVERIFY(pLate);
    QCOMPARE(pLate->nTimeStamp, 2000u);
    QCOMPARE(pAnn->runDuration(0), 4000);
    QCOMPARE(pAnn->runCount(), 2);
    QCOMPARE(pPersons->pendingRun(), pSecond);

    feed(1, "10000+80");
    feed(0, "11000+80");
    feed(1, "12000+80");
    feed(0, "13000+80");
    QCOMPARE(pAnn->runCount(), 2);
    QCOMPARE(pAnn->runDuration(1), 4000);
    QCOMPARE(pPersons->heldRun(), pSecond);
}

void TestTrainingPlayersHandler::earlierStartOfTheHeldRunIsAnUpdate()
{
    // Common run with a rest of 2 s and the audio start. After the finish a start
    // group between start and finish arrives: the finished run takes it as its
    // start. That is an update of the finished run, not a new start: the person
    // keeps resting, no beep is ordered or cancelled, the display shows the new time.
    TemplateParams oTemplate = makeTemplate(Training::RunType_Common, Training::StartType_Flying, 2);
    oTemplate.setNrOfRuns(3);
    oTemplate.setRestTime(2);
    oTemplate.setAudioEnabled(true);
    setUp(oTemplate, { nAnn });
    pPersons->startMeassuring();
    TrainingPlayerItem* pAnn = pPersons->playerItemById(nAnn);
    feed(0, "1000+80");
    feed(9, "5000+80");
    QCOMPARE(pAnn->state(), int(TrainingPlayerItem::State_Resting));
    // Audio start one rest after the finish on the first gate (11), short; the rest cancelled.
    QCOMPARE(lBeeps.mid(lBeeps.size() - 2), (QStringList { "11:1@7000", "cancel:11" }));

    QSignalSpy oStop(pPersons, &TrainingPlayersHandler::onExtDisplay_StopMeassurement_signal);
    QSignalSpy oStart(pPersons, &TrainingPlayersHandler::onExtDisplay_StartMeassurement_signal);
    lBeeps.clear();
    feed(0, "2000+80");
    QCOMPARE(pAnn->runCount(), 1);
    QCOMPARE(pAnn->runDuration(0), 3000);
    QCOMPARE(pAnn->state(), int(TrainingPlayerItem::State_Resting));
    QCOMPARE(lBeeps, QStringList());
    QCOMPARE(oStart.count(), 0);
    QCOMPARE(oStop.last().at(0).toUInt(), 3000u);
}

void TestTrainingPlayersHandler::keptGroupsAfterALateStart()
{
    // Common run 11 (0), 12 (1), 13 (9), flying start, rest 2 s with the audio
    // start. The start station's reports are held back until after the others'; the
    // gate 1 station's longer than the finish's, so its group is newer than the
    // finish group. When the start arrives, the kept groups must go to the run in
    // time order (gate 1, then the finish), and the finish that follows at once
    // must find the person running: she rests and gets the audio start.
    TemplateParams oTemplate = makeTemplate(Training::RunType_Common, Training::StartType_Flying, 3);
    oTemplate.setNrOfRuns(3);
    oTemplate.setRestTime(2);
    oTemplate.setAudioEnabled(true);
    setUp(oTemplate, { nAnn });
    connect(pStations, &StationHandler::onStationTimeEvent_signal, pPersons,
            &TrainingPlayersHandler::onStationTimeEvent_slot);
    pPersons->startMeassuring();
    TrainingPlayerItem* pAnn = pPersons->playerItemById(nAnn);
    QStringList lGates;
    connect(pPersons, &TrainingPlayersHandler::onRenderer_UpdateRun_signal, this,
            [&lGates](Run*, RunStationEvents* p) {
                if (p && p->ePosition != station::Position_Start)
                    lGates << QString::number(p->ePosition);
            });

    const quint32 nBase = 10000;
    std::map<quint8, StationReportBuilder> mBuilders;
    for (quint8 nId : { 11, 12, 13 })
        mBuilders.emplace(nId, StationReportBuilder(nId, nBase));
    mBuilders.at(11).addPassage({ { nBase + 1000, 80 } });
    mBuilders.at(12).addPassage({ { nBase + 2000, 80 } });
    mBuilders.at(13).addPassage({ { nBase + 3000, 80 } });
    const std::map<quint8, quint32> mHeldUntil { { 11, nBase + 6000 }, { 12, nBase + 4500 }, { 13, 0 } };
    for (nNow = nBase; nNow <= nBase + 8000; nNow += 200) {
        for (auto& station : mBuilders) {
            if (nNow < mHeldUntil.at(station.first) && nNow > nBase + 500)
                continue;
            const QByteArray aPayload = station.second.reportAt(nNow);
            const ser_com_messages::TMessage m = stationframes::stationDataFrame(aPayload);
            pStations->onRF_MessageReceived_slot(m);
        }
    }
    QCOMPARE(pAnn->runCount(), 1);
    QCOMPARE(pAnn->runDuration(0), 2000);
    QCOMPARE(lGates, (QStringList { "1", "9" }));
    QCOMPARE(pAnn->state(), int(TrainingPlayerItem::State_Resting));
    QVERIFY(lBeeps.contains(QStringLiteral("11:1@%1").arg(nBase + 3000 + 2000)));
}

void TestTrainingPlayersHandler::restTempoAndAudioStart_data()
{
    QTest::addColumn<bool>("tempoOn");
    QTest::addColumn<float>("tempo"); // of the first run; 0: none
    QTest::addColumn<int>("runs");
    QTest::addColumn<int>("rest");    // s
    QTest::addColumn<QString>("beeps"); // "station:type@time" (0 long, 1 short, 2 tempo), "cancel:station"
    QTest::addColumn<int>("state");   // the person's after the finish

    // Course 11, 12, 13 with 50 and 50 (100 in all); the run starts at 1000 and
    // finishes at 15000. Every start first cancels what the stations hold (255).
    // Tempo 5: 12 at 1000 + 50 / 5 s = 11000, 13 at 21000, none on 11 (0 m); the
    // next audio start at the tempo's finish plus the rest: 21000 + 2000, short.
    QTest::newRow("tempo") << true << 5.0f << 3 << 2 << "cancel:255 12:2@11000 13:2@21000 11:1@23000" << 3;
    // Tempo enabled but none for this run: no beeps at the start, none at the finish.
    QTest::newRow("tempo 0 for the run") << true << 0.0f << 3 << 2 << "cancel:255" << 3;
    // Without tempo the audio start comes at the finish: 15000 + rest on the first
    // gate, then the other stations drop theirs. 2 s is short, 5 s long (> 3000 ms).
    QTest::newRow("short rest") << false << 0.0f << 3 << 2 << "cancel:255 11:1@17000 cancel:11" << 3;
    QTest::newRow("long rest") << false << 0.0f << 3 << 5 << "cancel:255 11:0@20000 cancel:11" << 3;
    // No rest: the person stays running, nothing is ordered.
    QTest::newRow("no rest") << false << 0.0f << 3 << 0 << "cancel:255" << 2;
    // No run limit: an empty tempo list, rest after every run, never an audio start.
    QTest::newRow("no run limit") << true << 5.0f << 0 << 2 << "cancel:255" << 3;
    // The last allowed run: done, no audio start.
    QTest::newRow("last run") << false << 0.0f << 1 << 2 << "cancel:255" << 4;
}

void TestTrainingPlayersHandler::restTempoAndAudioStart()
{
    QFETCH(bool, tempoOn);
    QFETCH(float, tempo);
    QFETCH(int, runs);
    QFETCH(int, rest);
    QFETCH(QString, beeps);
    QFETCH(int, state);

    TemplateParams oTemplate = makeTemplate(Training::RunType_Common, Training::StartType_Flying, 3);
    oTemplate.setDistance(0, 50);
    oTemplate.setDistance(1, 50);
    oTemplate.setTotalDistance(100);
    oTemplate.setNrOfRuns(runs);
    oTemplate.setRestTime(rest);
    oTemplate.setAudioEnabled(true);
    oTemplate.setTempoEnabled(tempoOn);
    if (tempo > 0)
        oTemplate.setTempo(0, tempo);
    setUp(oTemplate, { nAnn });
    pPersons->startMeassuring();
    lBeeps.clear();
    TrainingPlayerItem* pAnn = pPersons->playerItemById(nAnn);
    feed(0, "1000+80");
    feed(9, "15000+80");
    QCOMPARE(pAnn->runDuration(0), 14000);
    QCOMPARE(lBeeps.join(' '), beeps);
    QCOMPARE(pAnn->state(), state);
    QCOMPARE(pAnn->run(0)->tempoSpeed(), tempoOn && runs > 0 ? tempo : 0.0f);

    // The rest clock counts whole seconds while measuring and stops when paused.
    // Each count names the resting person and the rest in seconds, nothing more.
    QSignalSpy oRest(pPersons, &TrainingPlayersHandler::onPlayerRestTime_signal);
    QSignalSpy oFull(pPersons, &TrainingPlayersHandler::onRefreshTable_signal);
    nPcNow += 1000;
    pPersons->onRestTime_TimerTimeout_slot();
    int nRest = -1;
    QVERIFY(pAnn->getRunRestTime(0, nRest));
    QCOMPARE(nRest, state == TrainingPlayerItem::State_Resting ? 1000 : 0);
    QCOMPARE(oRest.count(), state == TrainingPlayerItem::State_Resting ? 1 : 0);
    if (!oRest.isEmpty()) {
        QCOMPARE(oRest.first().at(0).toUInt(), nAnn);
        QCOMPARE(oRest.first().at(1).toInt(), 1);
    }
    QCOMPARE(oFull.count(), 0);
    pPersons->pauseMeassuring();
    nPcNow += 1000;
    pPersons->onRestTime_TimerTimeout_slot();
    QVERIFY(pAnn->getRunRestTime(0, nRest));
    QCOMPARE(nRest, state == TrainingPlayerItem::State_Resting ? 1000 : 0);
    QCOMPARE(oRest.count(), state == TrainingPlayerItem::State_Resting ? 1 : 0);
}

void TestTrainingPlayersHandler::restIsTheTimeSinceTheFinish()
{
    // Ann finishes at 0 on the rest clock, Bob 1700 ms later: another person's
    // finish must not cost Ann any of her rest. Ticks come whenever they come;
    // what is stored is the time since each person's finish, in whole seconds.
    TemplateParams oTemplate = makeTemplate(Training::RunType_Common, Training::StartType_Flying, 2);
    oTemplate.setNrOfRuns(5);
    oTemplate.setRestTime(60);
    setUp(oTemplate, { nAnn, nBob });
    pPersons->startMeassuring();
    TrainingPlayerItem* pAnn = pPersons->playerItemById(nAnn);
    TrainingPlayerItem* pBob = pPersons->playerItemById(nBob);
    pPersons->selectPlayerRun(nAnn, -1);
    feed(0, "1000+80");
    feed(9, "5000+80");
    nPcNow = 1700;
    pPersons->selectPlayerRun(nBob, -1);
    feed(0, "6000+80");
    feed(9, "9000+80");
    QCOMPARE(pAnn->state(), int(TrainingPlayerItem::State_Resting));
    QCOMPARE(pBob->state(), int(TrainingPlayerItem::State_Resting));
    auto rests = [&]() {
        int nAnnRest = -1, nBobRest = -1;
        pAnn->getRunRestTime(0, nAnnRest);
        pBob->getRunRestTime(0, nBobRest);
        return QStringLiteral("%1 %2").arg(nAnnRest).arg(nBobRest);
    };

    QSignalSpy oRest(pPersons, &TrainingPlayersHandler::onPlayerRestTime_signal);
    nPcNow = 84950;
    pPersons->onRestTime_TimerTimeout_slot();
    QCOMPARE(rests(), QStringLiteral("84000 83000"));
    QCOMPARE(oRest.count(), 2);
    // 50 ms later only Ann's rest reaches a new second; only she is announced.
    oRest.clear();
    nPcNow = 85000;
    pPersons->onRestTime_TimerTimeout_slot();
    QCOMPARE(rests(), QStringLiteral("85000 83000"));
    QCOMPARE(oRest.count(), 1);
    QCOMPARE(oRest.first().at(0).toUInt(), nAnn);
    QCOMPARE(oRest.first().at(1).toInt(), 85);

    // A pause at 90500 stops the rest clocks until the next START.
    nPcNow = 90500;
    pPersons->pauseMeassuring();
    nPcNow = 200000;
    pPersons->onRestTime_TimerTimeout_slot();
    pPersons->startMeassuring();
    nPcNow = 202000;
    pPersons->onRestTime_TimerTimeout_slot();
    QCOMPARE(rests(), QStringLiteral("92000 90000"));

    // Ann's next run begins at 202900: her rest ends there, 93.4 s in all.
    nPcNow = 202900;
    pPersons->selectPlayerRun(nAnn, -1);
    feed(0, "20000+80");
    nPcNow = 205000;
    pPersons->onRestTime_TimerTimeout_slot();
    QCOMPARE(rests(), QStringLiteral("93000 93000"));
}

void TestTrainingPlayersHandler::noRestAfterThePersonsLastRun_data()
{
    QTest::addColumn<QString>("end");
    QTest::newRow("the rest clock ticks") << "tick";
    QTest::newRow("PAUSE") << "pause";
    QTest::newRow("stopped, as before saving") << "stop";
    QTest::newRow("the link is lost") << "link";
}

void TestTrainingPlayersHandler::noRestAfterThePersonsLastRun()
{
    // Two runs, rest 60 s: Ann rests 45.5 s between them and is done after the
    // second. Whatever happens later, her last run keeps the rest it had at its
    // finish (none), and the rest between the runs stays as it was.
    QFETCH(QString, end);
    TemplateParams oTemplate = makeTemplate(Training::RunType_Common, Training::StartType_Flying, 2);
    oTemplate.setNrOfRuns(2);
    oTemplate.setRestTime(60);
    setUp(oTemplate, { nAnn });
    pPersons->startMeassuring();
    TrainingPlayerItem* pAnn = pPersons->playerItemById(nAnn);
    pPersons->selectPlayerRun(nAnn, -1);
    feed(0, "1000+80");
    feed(9, "5000+80");
    QCOMPARE(pAnn->state(), int(TrainingPlayerItem::State_Resting));
    nPcNow = 45500;
    feed(0, "50000+80");
    nPcNow = 50000;
    feed(9, "54000+80");
    QCOMPARE(pAnn->runCount(), 2);
    QCOMPARE(pAnn->state(), int(TrainingPlayerItem::State_Done));

    nPcNow = 450000;
    if (end == QLatin1String("tick"))
        pPersons->onRestTime_TimerTimeout_slot();
    else if (end == QLatin1String("pause"))
        pPersons->pauseMeassuring();
    else if (end == QLatin1String("stop"))
        pPersons->stopMeassuring();
    else
        pPersons->onConnectionStateChange_slot(Training::Disconnecting);
    // Measuring again, the clock ticks on, and ends once more.
    pPersons->onConnectionStateChange_slot(Training::ReceivingOK);
    pPersons->startMeassuring();
    nPcNow = 900000;
    pPersons->onRestTime_TimerTimeout_slot();
    pPersons->pauseMeassuring();

    int nRest = -1;
    QVERIFY(pAnn->getRunRestTime(0, nRest));
    QCOMPARE(nRest, 45000);
    QVERIFY(pAnn->getRunRestTime(1, nRest));
    QCOMPARE(nRest, 0);
}

void TestTrainingPlayersHandler::restRunsOnPastARemovedRun_data()
{
    QTest::addColumn<QString>("removal");
    QTest::addColumn<int>("rest"); // ms, of Ann's first run once her next kept run began
    // The rest runs from her finish (0) to the start of the run that is kept (30000).
    QTest::newRow("the coach removes the run") << "remove" << 30000;
    // STOP TEST at 15000 holds the rest, START at 25000 lets it run on: 15 s + 5 s.
    QTest::newRow("STOP TEST drops the run") << "stop" << 20000;
}

void TestTrainingPlayersHandler::restRunsOnPastARemovedRun()
{
    // Ann finishes at 0 on the rest clock, starts again at 10000; that run is
    // removed at 15000. It was never her run: the time since her finish was
    // rest after all, and her rest goes on until the start of the run she keeps.
    QFETCH(QString, removal);
    TemplateParams oTemplate = makeTemplate(Training::RunType_Common, Training::StartType_Flying, 2);
    oTemplate.setNrOfRuns(3);
    oTemplate.setRestTime(60);
    setUp(oTemplate, { nAnn });
    pPersons->startMeassuring();
    TrainingPlayerItem* pAnn = pPersons->playerItemById(nAnn);
    pPersons->selectPlayerRun(nAnn, -1);
    feed(0, "1000+80");
    feed(9, "5000+80");
    nPcNow = 10000;
    feed(0, "15000+80");
    QCOMPARE(pAnn->state(), int(TrainingPlayerItem::State_Running));

    nPcNow = 15000;
    if (removal == QLatin1String("remove")) {
        QVERIFY(pPersons->removeRun(nAnn, 1));
    } else {
        pPersons->stopMeassuring();
        nPcNow = 25000;
        pPersons->startMeassuring();
    }
    QCOMPARE(pAnn->runCount(), 1);
    QCOMPARE(pAnn->state(), int(TrainingPlayerItem::State_Resting));

    nPcNow = 30000;
    pPersons->selectPlayerRun(nAnn, -1);
    feed(0, "40000+80");
    nPcNow = 35000;
    pPersons->onRestTime_TimerTimeout_slot();
    QCOMPARE(pAnn->runCount(), 2);
    int nRest = -1;
    QVERIFY(pAnn->getRunRestTime(0, nRest));
    QTEST(nRest, "rest");
}

void TestTrainingPlayersHandler::audioStartWhereTheRunEnded_data()
{
    QTest::addColumn<int>("runType");
    QTest::addColumn<QString>("feeds"); // "position@events; ..."
    QTest::addColumn<QString>("beeps");

    // Gates 11 and 12, rest 2 s, no tempo: the next run starts where this one
    // ended, one rest after the finish (5000).
    QTest::newRow("common") << int(Training::RunType_Common) << "0@1000+80; 9@5000+80" << "11:1@7000 cancel:11";
    QTest::newRow("shuttle forward") << int(Training::RunType_Shuttle) << "0@1000+80; 9@5000+80"
                                     << "12:1@7000 cancel:12";
    QTest::newRow("shuttle backward") << int(Training::RunType_Shuttle) << "9@1000+80; 0@5000+80"
                                      << "11:1@7000 cancel:11";
}

void TestTrainingPlayersHandler::audioStartWhereTheRunEnded()
{
    QFETCH(int, runType);
    QFETCH(QString, feeds);
    QFETCH(QString, beeps);

    TemplateParams oTemplate = makeTemplate(runType, Training::StartType_Flying, 2);
    oTemplate.setDistance(0, 20);
    oTemplate.setTotalDistance(20);
    oTemplate.setNrOfRuns(3);
    oTemplate.setRestTime(2);
    oTemplate.setAudioEnabled(true);
    setUp(oTemplate, { nAnn });
    pPersons->startMeassuring();
    for (const auto& sFeed : feeds.split(';')) {
        const QStringList l = sFeed.trimmed().split('@');
        feed(l.at(0).toInt(), l.at(1));
    }
    TrainingPlayerItem* pAnn = pPersons->playerItemById(nAnn);
    QCOMPARE(pAnn->runDuration(0), 4000);
    QCOMPARE(pAnn->state(), int(TrainingPlayerItem::State_Resting));
    QCOMPARE(lBeeps.mid(lBeeps.size() - 2).join(' '), beeps);
}

void TestTrainingPlayersHandler::gateDistances_data()
{
    QTest::addColumn<int>("runType");
    QTest::addColumn<int>("stations");
    QTest::addColumn<int>("laps");
    QTest::addColumn<QString>("segments");
    QTest::addColumn<int>("total");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("pairs"); // "a-b=d", gates by index in the course

    // Common 11, 12, 13, 14 with 50, 30, 20: every pair by its course positions 0, 50, 80, 100,
    // also those not counted from the first gate, and backwards.
    QTest::newRow("common four gates") << int(Training::RunType_Common) << 4 << 1 << "50 30 20" << 100 << true
                                       << "0-3=100 1-3=50 1-2=30 3-1=50 2-2=0";
    // Shuttle 11, 12, 13 with 50 and 50: the backward sum from the far end to the middle is 50.
    QTest::newRow("shuttle backward") << int(Training::RunType_Shuttle) << 3 << 1 << "50 50" << 100 << true
                                      << "2-1=50 2-0=100 1-0=50";
    // Lap 400 in two laps over 11 and 12 with 80: closing segment 120. Gates
    // (0,11,0) (1,12,0) (15,11,1) (1,12,1) (16,11,2).
    QTest::newRow("lap two laps") << int(Training::RunType_Lap) << 2 << 2 << "80" << 400 << true
                                  << "0-4=400 1-3=200 1-2=120 0-3=280 2-3=80 3-4=120";
    // A lap count of 0 read from a file counts as one lap: no division by zero.
    QTest::newRow("lap count zero") << int(Training::RunType_Lap) << 2 << 0 << "80" << 200 << true
                                    << "0-1=80 1-2=120 0-2=200";
    // A missing segment: what lies before the gap is known, the total does not add up.
    QTest::newRow("gap in the distances") << int(Training::RunType_Common) << 4 << 1 << "50 0 20" << 100
                                          << false << "0-1=50 2-3=20 1-2=-1";
}

void TestTrainingPlayersHandler::gateDistances()
{
    QFETCH(int, runType);
    QFETCH(int, stations);
    QFETCH(int, laps);
    QFETCH(QString, segments);
    QFETCH(int, total);
    QFETCH(bool, valid);
    QFETCH(QString, pairs);

    TemplateParams oTemplate = makeTemplate(runType, Training::StartType_Flying, stations, laps);
    const QStringList lSegments = segments.split(' ');
    for (int i = 0; i < lSegments.size(); ++i)
        oTemplate.setDistance(uint(i), lSegments.at(i).toUInt());
    oTemplate.setTotalDistance(total);
    pPersons->setTemplate(oTemplate, true);
    QCOMPARE(pPersons->course().distancesValid(), valid);
    QVERIFY(pPersons->course().lapCount() >= 1);
    QStringList lFound;
    for (const QString& sPair : pairs.split(' ')) {
        const QStringList l = sPair.section('=', 0, 0).split('-');
        TRunGate a, b;
        QVERIFY2(pPersons->course().gate(l.at(0).toUInt(), a) && pPersons->course().gate(l.at(1).toUInt(), b), qPrintable(sPair));
        lFound << QStringLiteral("%1-%2=%3").arg(l.at(0), l.at(1)).arg(pPersons->course().gateDistance(a, b));
    }
    QCOMPARE(lFound.join(' '), pairs);
}

void TestTrainingPlayersHandler::outOfRangeTemplateValuesDoNotWrap()
{
    // A template file's rest time and segments are taken as written; the
    // handler's ms and course sums must not wrap into negative numbers.
    TemplateParams oTemplate = makeTemplate(Training::RunType_Common, Training::StartType_Flying, 3);
    oTemplate.stations[0].distance = 2000000000;
    oTemplate.stations[1].distance = 2000000000;
    oTemplate.setTotalDistance(100);
    oTemplate.setNrOfRuns(3);
    oTemplate.setAudioEnabled(true);
    oTemplate.setRestTime(3000000);
    pPersons->setTemplate(oTemplate, true);
    QCOMPARE(pPersons->restTimeMs(), std::numeric_limits<int>::max());
    QVERIFY(!pPersons->course().distancesValid());
    TRunGate a, b, c;
    QVERIFY(pPersons->course().gate(0, a) && pPersons->course().gate(1, b) && pPersons->course().gate(2, c));
    QCOMPARE(pPersons->course().gateDistance(a, b), 2000000000);
    QCOMPARE(pPersons->course().gateDistance(b, c), 2000000000);
    QCOMPARE(pPersons->course().gateDistance(a, c), -1);

    // A negative rest is no rest: the person is not put to rest, no audio start.
    oTemplate.setRestTime(-5);
    oTemplate.setDistance(0, 50);
    oTemplate.setDistance(1, 50);
    setUp(oTemplate, { nAnn });
    QCOMPARE(pPersons->restTimeMs(), 0);
    pPersons->startMeassuring();
    lBeeps.clear();
    // 100 m in 14 s: a time a sprinter can run.
    feed(0, "1000+80");
    feed(9, "15000+80");
    TrainingPlayerItem* pAnn = pPersons->playerItemById(nAnn);
    QCOMPARE(pAnn->runDuration(0), 14000);
    QCOMPARE(pAnn->state(), int(TrainingPlayerItem::State_Running));
    QCOMPARE(lBeeps.join(' '), QStringLiteral("cancel:255"));
}

void TestTrainingPlayersHandler::personsListKeepsDatabaseFlagsAndTags()
{
    setUp(makeTemplate(Training::RunType_Common, Training::StartType_Flying, 2), { nBob });
    QVERIFY(pPersons->playerItemById(nBob)->rfidUnique());
    pPersons->startMeassuring();
    feed(0, "1000+80");
    feed(9, "2000+80");
    QCOMPARE(pPersons->playerItemById(nBob)->runCount(), 1);

    // Bob leaves the selection but stays for his run; Cid, with the same tag, joins:
    // the training now has two persons with that tag, so neither may be chosen by it.
    GroupPlayerCombIdList lList;
    lList.addPlayer(nGroup, nCid);
    pPersons->setPlayers(lList, false);
    QCOMPARE(pPersons->playerCount(), 2);
    QVERIFY(!pPersons->playerItemById(nBob)->rfidUnique());
    QVERIFY(!pPersons->playerItemById(nCid)->rfidUnique());
    pPersons->onStationRFIDReceived_slot(station::Position_Start, tagRead(TagShared));
    QCOMPARE(pPersons->currentPlayer(), nullptr);

    // Removing every person gives the records back to the database.
    PlayersDatabase* pDatabase = PlayersDatabase::instance();
    QVERIFY(pDatabase->playerById(nBob)->bInUse && pDatabase->playerById(nCid)->bInUse);
    pPersons->clearTraining();
    QCOMPARE(pPersons->playerCount(), 0);
    QVERIFY(!pDatabase->playerById(nBob)->bInUse);
    QVERIFY(!pDatabase->playerById(nCid)->bInUse);
}

void TestTrainingPlayersHandler::personsListTakesEachPersonsFirstGroup()
{
    PlayersDatabase* pDatabase = PlayersDatabase::instance();
    QVERIFY(pDatabase->addGroup(0, QStringLiteral("Relay")));
    const uint nRelay = pDatabase->groupById(0)->pChildren.last()->nID;
    QVERIFY(nRelay != nGroup);
    auto groupOf = [this](uint nId) { return pPersons->playerItemById(nId)->groupId(); };

    // Ann is chosen in two groups: one item, in the group of her first pair; an
    // id the database does not know adds nobody.
    GroupPlayerCombIdList lList;
    lList.addPlayer(nRelay, nAnn, false);
    lList.addPlayer(nGroup, nAnn, false);
    lList.addPlayer(nGroup, nBob, false);
    lList.addPlayer(nGroup, 999999u, false);
    QVERIFY(pPersons->setPlayers(lList, false));
    QCOMPARE(pPersons->playerCount(), 2);
    QCOMPARE(groupOf(nAnn), nRelay);
    QCOMPARE(groupOf(nBob), nGroup);

    // Chosen again with Ann moved and Dan added: Ann keeps her one item, in her new group.
    lList.clear();
    for (uint nId : {nDan, nBob, nAnn})
        lList.addPlayer(nGroup, nId);
    QVERIFY(pPersons->setPlayers(lList, false));
    QCOMPARE(pPersons->playerCount(), 3);
    for (uint nId : {nAnn, nBob, nDan})
        QCOMPARE(groupOf(nId), nGroup);
    QCOMPARE(pPersons->playerItem(0)->player()->nID, nAnn); // by surname
    QCOMPARE(pPersons->playerItem(2)->player()->nID, nDan);
}

void TestTrainingPlayersHandler::failedReadChangesNothing()
{
    setUp(makeTemplate(Training::RunType_Common, Training::StartType_Flying, 2), { nAnn, nDan });
    QDomDocument oDoc;
    QDomElement oPlayers = oDoc.createElement(QStringLiteral("Players"));
    // A readable person first: nothing of the element is taken all the same.
    QDomElement oBob = oDoc.createElement(QStringLiteral("Player"));
    oBob.setAttribute(QStringLiteral("id"), QString::number(nBob));
    QDomElement oDetails = oDoc.createElement(QStringLiteral("Details"));
    oDetails.setAttribute(QStringLiteral("Order"), 0);
    oBob.appendChild(oDetails);
    oPlayers.appendChild(oBob);
    QDomElement oPlayer = oDoc.createElement(QStringLiteral("Player"));
    oPlayer.setAttribute(QStringLiteral("id"), QStringLiteral("not a number"));
    oPlayers.appendChild(oPlayer);

    QSignalSpy oRefresh(pPersons, &TrainingPlayersHandler::onRefreshTable_signal);
    QCOMPARE(pPersons->readPlayers(&oPlayers), Result::Failed);
    QUENDAL_VERIFY_LOGGED(*pWorkDir, {QStringLiteral("has no usable id")});
    QCOMPARE(pPersons->playerCount(), 2);
    QVERIFY(pPersons->playerItemById(nAnn) && pPersons->playerItemById(nDan));
    QVERIFY(!pPersons->playerItemById(nBob));
    QVERIFY(PlayersDatabase::instance()->playerById(nAnn)->bInUse);
    QCOMPARE(oRefresh.count(), 0);
    QCOMPARE(pPersons->readPlayers(nullptr), Result::BadArgument);
}

QTEST_MAIN(TestTrainingPlayersHandler)
#include "tst_trainingplayershandler.moc"
