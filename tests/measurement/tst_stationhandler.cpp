/*
 * Tests StationHandler, which builds Station objects from a course template, routes RF messages to
 * them by id and stamps them with a master clock. It also relays their signals and keeps their
 * event groups reachable by id. init takes the instance and installs a clock driven by two test
 * fields, and cleanup deletes the instance. cleanup also fails the test if the shared work folder
 * has gathered unclaimed logged errors. Messages come from stationframes: each station first gets
 * reference reports, then passages that an identical repeat completes. The cases cover slot
 * layout, group lookup and removal, whether stations survive a template change, the communication
 * mask, cancelling beeps and force stop.
 */
#include "runtesthelpers.h"
#include "station.h"
#include "stationframes.h"
#include "stationhandler.h"
#include "systempreferencies.h"
#include "servicesfixture.h"
#include "testworkdir.h"

#include <QtTest>

#include <memory>

using namespace stationframes;

class TestStationHandler : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void layout_data();
    void layout();
    void messagesStampedAndGroupsRelayed();
    void groupsKeptByStations();
    void sameStationsAreKept_data();
    void sameStationsAreKept();
    void communicationMask();
    void cancelAll_data();
    void cancelAll();
    void forceStop();

private:
    // One passage at each listed station, each completed by a repeat.
    void pass(const QList<quint8>& lIds, quint32 nStamp);
    // This goes through the handler's RF slot, not a station directly, so the handler has to pick
    // the station by the id in the message.
    void feed(const ser_com_messages::TMessage& m) { pHandler->onRF_MessageReceived_slot(m); }

    std::unique_ptr<servicesfixture::GuardedWorkDir> pWorkDir;
    StationHandler* pHandler = nullptr;
    quint32 nMasterNow = 0;
    // When this is false, the installed clock writes 0 and returns false. That is how 842 produces
    // an RFID read with master time 0.
    bool bMasterKnown = true;
};

void TestStationHandler::initTestCase()
{
    pWorkDir.reset(new servicesfixture::GuardedWorkDir);
    SystemPreferencies::instance()->load();
}

void TestStationHandler::cleanupTestCase()
{
    delete SystemPreferencies::instance();
    pWorkDir.reset();
}

void TestStationHandler::init()
{
    pHandler = StationHandler::instance();
    nMasterNow = 50000;
    bMasterKnown = true;
    // The lambda captures this, so changing nMasterNow or bMasterKnown during a test changes the
    // stamp on every later message.
    pHandler->setMasterClock([this](quint32& t) {
        t = bMasterKnown ? nMasterNow : 0;
        return bMasterKnown;
    });
}

void TestStationHandler::cleanup()
{
    delete pHandler;
    pHandler = nullptr;
    // The work folder serves every test: each answers for its own lines.
    const QStringList lErrors = pWorkDir->takeErrors();
    QVERIFY2(lErrors.isEmpty(), qPrintable(lErrors.join(QLatin1Char('\n'))));
}

void TestStationHandler::pass(const QList<quint8>& lIds, quint32 nStamp)
{
    // The first idle report only becomes the reference, so two idle reports come first. The data
    // report is then sent twice because its first identical repeat completes the group.
    for (quint8 nId : lIds) {
        feed(idle(nId, 1000));
        feed(idle(nId, 1000));
        const ser_com_messages::TMessage m = stationData(nId, nStamp, {100});
        feed(m);
        feed(m);
    }
}

void TestStationHandler::layout_data()
{
    QTest::addColumn<int>("runType");
    QTest::addColumn<int>("stations");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("positions");

    // Run type 0 is common, 1 shuttle and 2 lap. Common and shuttle put the last station at finish
    // position 9 and need at least two stations. Lap courses use positions 0 to n-1 and allow at
    // most nine stations.
    QTest::newRow("common 2") << 0 << 2 << Status::Success << "0 9";
    QTest::newRow("common 5") << 0 << 5 << Status::Success << "0 1 2 3 9";
    QTest::newRow("shuttle 2") << 1 << 2 << Status::Success << "0 9";
    QTest::newRow("common 1") << 0 << 1 << Status::MissingArgument << "";
    QTest::newRow("shuttle 1") << 1 << 1 << Status::MissingArgument << "";
    QTest::newRow("lap 1") << 2 << 1 << Status::Success << "0";
    QTest::newRow("lap 3") << 2 << 3 << Status::Success << "0 1 2";
    QTest::newRow("lap 9") << 2 << 9 << Status::Success << "0 1 2 3 4 5 6 7 8";
    // A tenth gate of a lap course would stand at the finish, which a lap run has not.
    QTest::newRow("lap 10") << 2 << 10 << Status::MissingArgument << "";
    QTest::newRow("common 10") << 0 << 10 << Status::Success << "0 1 2 3 4 5 6 7 8 9";
    // A run type of -1 means no run type, which fails with MissingArgument.
    QTest::newRow("no run type") << -1 << 3 << Status::MissingArgument << "";
}

void TestStationHandler::layout()
{
    QFETCH(int, runType);
    QFETCH(int, stations);
    QFETCH(int, result);
    QFETCH(QString, positions);

    // Old stations go in any case.
    pHandler->addStation(station::TStationPosition(4), 99);
    QCOMPARE(pHandler->createStations(runtest::makeTemplate(runType, 0, stations)), result);
    QStringList lPositions;
    for (const Station* pStation : pHandler->stations()) {
        // Slot i has the gate id 11 + i; the finish is the last slot.
        const int nSlot = pStation->position() == 9 ? stations - 1 : pStation->position();
        QCOMPARE(int(pStation->stationID()), 11 + nSlot);
        lPositions << QString::number(pStation->position());
    }
    QCOMPARE(lPositions.join(' '), positions);
}

void TestStationHandler::messagesStampedAndGroupsRelayed()
{
    pHandler->addStation(station::Position_Start, 11);
    pHandler->addStation(station::Position_Finish, 13);
    // A second finish, or an id already in use, fails and logs a line. A station without a
    // position gets MissingArgument instead.
    QCOMPARE(pHandler->addStation(station::Position_Finish, 14), Status::Failure);
    QCOMPARE(pHandler->addStation(station::TStationPosition(3), 13), Status::Failure);
    // Both lines must be consumed here, or cleanup fails the test.
    QUENDAL_VERIFY_LOGGED(*pWorkDir, {QStringLiteral("position 9 or station 14 already present"),
                                      QStringLiteral("position 3 or station 13 already present")});
    QCOMPARE(pHandler->addStation(station::Position_None, 15), Status::MissingArgument);

    QList<TStationRFIDItem> lReads;
    connect(pHandler, &StationHandler::onRFIDReceived_signal, this,
            [&](station::TStationPosition, TStationRFIDItem s) { lReads << s; });
    QStringList lEvents;
    connect(pHandler, &StationHandler::onStationTimeEvent_signal, this,
            [&](station::TStationID nId, station::TStationPosition ePos, EventsGroup* pGroup, StationConnectionStates s) {
                lEvents << QString("%1/%2/%3/%4").arg(nId).arg(ePos).arg(pGroup->nLongestStart).arg(s.mask(), 0, 16);
            });
    QStringList lActivity;
    connect(pHandler, &StationHandler::onStationSensorActivity_signal, this,
            [&](station::TStationID nId, station::TStationPosition ePos) { lActivity << QString("%1/%2").arg(nId).arg(ePos); });
    connect(pHandler, &StationHandler::onStationSensorCovered_signal, this,
            [&](station::TStationID nId, station::TStationPosition, uint nStart, uint nLength) {
                lActivity << QString("covered %1 %2 %3").arg(nId).arg(nStart).arg(nLength);
            });

    feed(idle(11, 1000));
    nMasterNow = 60000;
    // 839 set the reference. Every change of the toggle bit counts as a read, stamped with the
    // master time current at that report. The read at 843 is stamped 0 because the clock is
    // unknown.
    feed(stationData(11, 1000, {}, A_RFIDToggle, B_FirstUncovered));
    bMasterKnown = false;
    feed(stationData(11, 1000, {}, 0, B_FirstUncovered));
    QCOMPARE(lReads.size(), 2);
    QCOMPARE(lReads.at(0).nMasterTime, 60000u);
    QCOMPARE(lReads.at(1).nMasterTime, 0u);

    // Only station 11 has answered: the mask has bit 0 only.
    bMasterKnown = true;
    nMasterNow = 58000;
    // A covered report stamped 57000, with the master clock at 58000, gives a covered length of
    // 58000 - 57000 = 1000. The two uncovered repeats complete the group and raise one time event.
    feed(stationData(11, 57000, {100}, A_SensorCovered));
    feed(stationData(11, 57000, {100}));
    feed(stationData(11, 57000, {100}));
    QCOMPARE(lActivity, (QStringList{"11/0", "covered 11 57000 1000"}));
    QCOMPARE(lEvents, (QStringList{"11/0/57000/1"}));
}

void TestStationHandler::groupsKeptByStations()
{
    QCOMPARE(pHandler->createStations(runtest::makeTemplate(0, 0, 3)), Status::Success);
    pass({11, 12, 13}, 9000);
    pass({12}, 12000);

    // Newest first, station by station.
    const QList<quint32> lAll = pHandler->groupIdsNotStartedBy(0);
    QCOMPARE(lAll.size(), 4);
    QCOMPARE(pHandler->groupIdsNotStartedBy(9000).size(), 1);

    EventsGroup oGroup;
    station::TStationPosition ePosition = station::Position_None;
    QVERIFY(pHandler->findGroup(lAll.at(1), oGroup, ePosition));
    QCOMPARE(ePosition, station::TStationPosition(1));
    QCOMPARE(oGroup.nLongestStart, 12000u);
    // 0xFFFFFFFF is never handed out as a group id, so this lookup must fail.
    QVERIFY(!pHandler->findGroup(0xFFFFFFFFu, oGroup, ePosition));

    // Removal by id looks only at the station of that position.
    QVERIFY(!pHandler->removeGroup(station::Position_Finish, lAll.at(1)));
    QVERIFY(pHandler->removeGroup(station::TStationPosition(1), lAll.at(1)));
    // The return value is the number removed: the three groups at 9000 that are left.
    QCOMPARE(pHandler->removeGroupsStartedBy(9000), 3);
    QCOMPARE(pHandler->groupIdsNotStartedBy(0).size(), 0);

    pass({11}, 15000);
    // This drops the 15000 group added just before.
    pHandler->clearAllGroups();
    QVERIFY(pHandler->groupIdsNotStartedBy(0).isEmpty());
}

void TestStationHandler::sameStationsAreKept_data()
{
    QTest::addColumn<int>("change");
    QTest::addColumn<bool>("kept");
    // Applied to a common course over 11, 12, 13.
    QTest::newRow("the same template") << 0 << true;
    QTest::newRow("runs, distances, start type") << 1 << true;
    QTest::newRow("lap course on the same gates") << 2 << false;
    QTest::newRow("one station more") << 3 << false;
    QTest::newRow("another gate id") << 4 << false;
    // The numbers are the cases of the switch below. Case 5 sets a gate id in slot 5, which a
    // three-station course does not use, yet the stations are still rebuilt.
    QTest::newRow("another id in an unused slot") << 5 << false;
}

void TestStationHandler::sameStationsAreKept()
{
    QFETCH(int, change);
    QFETCH(bool, kept);

    TemplateParams oTemplate = runtest::makeTemplate(Training::RunType_Common, Training::StartType_Normal, 3);
    QCOMPARE(pHandler->createStations(oTemplate), Status::Success);
    int nDestroyed = 0;
    // Counting destroyed stations tells whether createStations rebuilt the stations or kept them.
    for (Station* pStation : pHandler->stations())
        connect(pStation, &QObject::destroyed, this, [&nDestroyed]() { ++nDestroyed; });
    pass({11, 12}, 9000);
    switch (change) {
    case 1:
        oTemplate.setNrOfRuns(7);
        oTemplate.setDistance(0, 25);
        oTemplate.setStartType(Training::StartType_Flying);
        break;
    case 2: oTemplate.setRunType(Training::RunType_Lap); break;
    case 3:
        oTemplate.setNrOfStation(4);
        oTemplate.setGateId(3, 14);
        break;
    case 4: oTemplate.setGateId(1, 21); break;
    case 5: oTemplate.setGateId(5, 30); break;
    default: break;
    }
    QCOMPARE(pHandler->createStations(oTemplate), Status::Success);
    // Kept means no station is destroyed and the two groups from 910 survive. Rebuilt means all
    // three stations go, and their groups with them.
    QCOMPARE(nDestroyed, kept ? 0 : 3);
    QCOMPARE(pHandler->groupIdsNotStartedBy(0).size(), kept ? 2 : 0);

    // Once the stations are gone (a new training), the same template builds them again.
    pHandler->removeAllStations();
    QCOMPARE(pHandler->createStations(oTemplate), Status::Success);
    QCOMPARE(pHandler->stations().size(), change == 3 ? 4 : 3);
}

void TestStationHandler::communicationMask()
{
    QList<int> lStates;
    connect(pHandler, &StationHandler::onStationsCommunicationState_signal, this,
            [&](station::TStationID, station::TStationCommunicationState e) { lStates << int(e); });
    // The handler raises its signal even for a station without a position, so lStates gets three
    // entries while the mask ignores that report.
    pHandler->onStationCommunicationState_slot(station::Position_FinalGate, 11, station::ComState_Receiving);
    QCOMPARE(pHandler->stationStates().mask(), 1u << 10);
    pHandler->onStationCommunicationState_slot(station::Position_None, 12, station::ComState_Receiving);
    QCOMPARE(pHandler->stationStates().mask(), 1u << 10);
    pHandler->onStationCommunicationState_slot(station::Position_FinalGate, 11, station::ComState_Lost);
    QCOMPARE(pHandler->stationStates().mask(), 0u);
    QCOMPARE(lStates, (QList<int>{1, 1, 0}));
}

void TestStationHandler::cancelAll_data()
{
    QTest::addColumn<int>("exception");
    QTest::addColumn<QString>("cancelled");

    // An exception of 255 cancels every station. Any other id skips just that station.
    QTest::newRow("all") << 255 << "11 12 13";
    QTest::newRow("all but 12") << 12 << "11 13";
}

void TestStationHandler::cancelAll()
{
    QFETCH(int, exception);
    QFETCH(QString, cancelled);

    pHandler->createStations(runtest::makeTemplate(0, 0, 3));
    QStringList lSent;
    // Every message sent here must carry the same code, and aData[0] carries the station id.
    connect(pHandler, &StationHandler::onMessageSend_signal, this, [&](ser_com_messages::TMessage m) {
        QCOMPARE(m.nCode, quint8(0x05));
        lSent << QString::number(m.aData[0]);
    });
    // Queued before any report, so not sent yet: every station has something to cancel.
    for (quint8 nId : {11, 12, 13})
        pHandler->onStationBeep_slot(nId, station::Tempo, 90000);
    QVERIFY(lSent.isEmpty());
    pHandler->onStationBeep_CancelAll_slot(station::TStationID(exception));
    QCOMPARE(lSent.join(' '), cancelled);
}

void TestStationHandler::forceStop()
{
    pHandler->createStations(runtest::makeTemplate(2, 0, 2));
    pass({11, 12}, 9000);
    QCOMPARE(pHandler->groupIdsNotStartedBy(0).size(), 2);
    // Force stop drops every group but keeps the stations themselves.
    pHandler->onForceStopMeassurement_slot();
    QVERIFY(pHandler->groupIdsNotStartedBy(0).isEmpty());
    QCOMPARE(pHandler->stations().size(), 2);
}

QTEST_GUILESS_MAIN(TestStationHandler)
#include "tst_stationhandler.moc"
