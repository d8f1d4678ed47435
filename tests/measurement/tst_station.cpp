#include "station.h"
#include "stationframes.h"
#include "systempreferencies.h"
#include "servicesfixture.h"
#include "testworkdir.h"

#include <QtTest>

#include <memory>

using namespace stationframes;

namespace {

QString eventsText(const EventsGroup& oGroup)
{
    QStringList l;
    for (const TSensorEvent& e : oGroup.events())
        l << QString("%1+%2").arg(e.StartTime).arg(e.Duration);
    return l.join(',');
}

// A station with everything it announces recorded.
struct Rig
{
    explicit Rig(quint8 nId = 5, int ePosition = 1) : oStation(station::TStationPosition(ePosition), nId)
    {
        QObject::connect(&oStation, &Station::onStationSensorActivity_signal, [this](const Station*) { lLog << "activity"; });
        QObject::connect(&oStation, &Station::onSensorCovered_signal, [this](const Station*, uint nStart, uint nLength) {
            lLog << QString("covered %1 %2").arg(nStart).arg(nLength);
        });
        QObject::connect(&oStation, &Station::onStationEventsGroupFinished_signal,
                         [this](const Station* pOwner, EventsGroup* pGroup) {
                             lLog << "finished " + eventsText(*pGroup);
                             lGroups << *pGroup;
                             bOwnerOk = bOwnerOk && pOwner == &oStation;
                         });
        QObject::connect(&oStation, &Station::onStationRFIDReceived_signal,
                         [this](station::TStationPosition ePos, TStationRFIDItem sItem) {
                             lLog << QString("rfid %1 %2 %3").arg(ePos).arg(sItem.nCode, 0, 16).arg(sItem.nMasterTime);
                         });
        QObject::connect(&oStation, &Station::onStationCommunicationState_signal,
                         [this](station::TStationPosition, station::TStationID, station::TStationCommunicationState e) {
                             lComStates << int(e);
                         });
        QObject::connect(&oStation, &Station::onStationBatteryState_signal,
                         [this](station::TStationID, station::TStationBatteryState) { ++nBatteryReports; });
        QObject::connect(&oStation, &Station::onSendMessage_signal,
                         [this](ser_com_messages::TMessage m) { lSent << m; });
    }

    void feed(ser_com_messages::TMessage m, uint nMasterTime = 0) { oStation.parseMessage_slot(&m, nMasterTime); }

    QVector<quint8> sentData(int i) const { return QVector<quint8>(lSent.at(i).aData, lSent.at(i).aData + 9); }

    Station oStation;
    QStringList lLog;
    QList<EventsGroup> lGroups;
    QList<int> lComStates;
    QList<ser_com_messages::TMessage> lSent;
    int nBatteryReports = 0;
    bool bOwnerOk = true;
};

// A list, not a QVector: GCC 12 warns wrongly (stringop-overflow) on QVector's
// copy of an initializer list of these at -O2.
typedef QList<ser_com_messages::TMessage> Reports;

} // namespace

Q_DECLARE_METATYPE(Reports)

class TestStation : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void workedPassage();
    void groupFromReports_data();
    void groupFromReports();
    void coveredSignal_data();
    void coveredSignal();
    void groupIdsUniqueAcrossStations();
    void rfidAndStates();
    void otherStationsAndBadLengthAreIgnored();
    void beepWaitsForIdleStation();
    void beepOrder_data();
    void beepOrder();
    void beepRepeatedUntilConfirmed_data();
    void beepRepeatedUntilConfirmed();
    void cancel();
    void forceStopClearsGroups();

private:
    void setBeeps();
    std::unique_ptr<servicesfixture::GuardedWorkDir> pWorkDir;
    qint64 nPcNow = 1000000;
};

void TestStation::initTestCase()
{
    pWorkDir.reset(new servicesfixture::GuardedWorkDir);
    SystemPreferencies::instance()->load();
    Station::setPcClock([this] { return nPcNow; });
}

void TestStation::cleanupTestCase()
{
    Station::setPcClock(nullptr);
    delete SystemPreferencies::instance();
    pWorkDir.reset();
}

void TestStation::cleanup()
{
    nPcNow = 1000000;
}

void TestStation::setBeeps()
{
    SystemPreferences::TBeepSettings sBeeps = SystemPreferencies::instance()->beepSettings();
    // Divider 250000 / 2000 - 1 = 124; 300 ms on: pattern 0x30.
    sBeeps.sTempo = {2000, -500, 300, 0, 0, 0, 0, 0};
    // Divider 250000 / 1000 - 1 = 249.
    sBeeps.sAudioStart_Long = {1000, -500, 0, 0, 0, 0, 0, 0};
    // Divider 250000 / 1250 - 1 = 199.
    sBeeps.sAudioStart_Short = {1250, -500, 0, 0, 0, 0, 0, 0};
    SystemPreferencies::instance()->setBeepSettings(sBeeps);
}

void TestStation::workedPassage()
{
    Rig r;
    r.feed(idle(5, 5000), 5100); // becomes the reference
    // Covered from 10000 for 100 ms and still covered: a new group, its first event.
    r.feed(stationData(5, 10000, {100, None}, A_SensorCovered), 10300);
    QCOMPARE(r.lLog, (QStringList{"activity", "covered 10000 300"}));
    QCOMPARE(r.oStation.activeGroup()->nLatestEnd, 10100u);
    // The covering ended at 10400: the gap from the last end (10000) replaces it.
    const ser_com_messages::TMessage sEnd = stationData(5, 10400, {30, None}, 0, B_FirstUncovered);
    r.feed(sEnd, 10500);
    QCOMPARE(r.oStation.activeGroup()->events(), (QList<TSensorEvent>{{10000, 400}}));
    r.lLog.clear();
    r.feed(sEnd, 10700); // the first identical repeat completes the group
    r.feed(sEnd, 10900); // a further repeat announces nothing
    QCOMPARE(r.lLog, (QStringList{"finished 10000+400"}));
    QVERIFY(r.bOwnerOk);
    const EventsGroup& oGroup = r.lGroups.first();
    QVERIFY(oGroup.bFinished);
    QVERIFY(isUsableGroup(&oGroup));
    QCOMPARE(oGroup.nLongestStart, 10000u);
    QCOMPARE(oGroup.nLatestEnd, 10400u);
    // The station keeps the finished group until it is removed on behalf of a run.
    QCOMPARE(r.oStation.groups().size(), 1);
    QVERIFY(!r.oStation.activeGroup());
    QCOMPARE(r.nBatteryReports, 5);
}

void TestStation::groupFromReports_data()
{
    QTest::addColumn<Reports>("reports"); // each is repeated once after it, at master time 20000
    QTest::addColumn<QString>("finished");

    // Reference end 9000 + 100 + 50 = 9150; covered from there to the stamp 9400.
    QTest::newRow("gap from the reference's end")
        << Reports{stationData(5, 9000, {100, 50}), stationData(5, 9400, {30}, 0, B_FirstUncovered)}
        << "finished 9150+250";
    // An idle reference has no end (0): no gap event from 0, the covering in the
    // report's own intervals is the passage.
    QTest::newRow("idle reference has no end")
        << Reports{idle(5, 9000), stationData(5, 9500, {30, 100}, 0, B_FirstUncovered)} << "finished 9530+100";
    // The reference ends at 10200, after the next stamp 10150: no gap (it would
    // underflow to about 4.29e9 ms).
    QTest::newRow("reference end after the stamp")
        << Reports{stationData(5, 10000, {100, 100}), stationData(5, 10150, {20, 80}, 0, B_FirstUncovered)}
        << "finished 10170+80";
    // After a not-responding notice: a covering of 200 ms before the stamp is
    // assumed and the first interval counts as covered; they touch and merge.
    QTest::newRow("after not responding")
        << Reports{idle(5, 5000), notResponding(5), stationData(5, 9000, {100}, 0, B_FirstUncovered)}
        << "finished 8800+300";
    QTest::newRow("after not responding, stamp below 200")
        << Reports{idle(5, 20), notResponding(5), stationData(5, 150, {100}, 0, B_FirstUncovered)}
        << "finished 0+250";
    QTest::newRow("after not responding, reference covered")
        << Reports{stationData(5, 5000, {}, A_SensorCovered), notResponding(5),
                   stationData(5, 9000, {100}, 0, B_FirstUncovered)}
        << "finished 9000+100";
    // A repeat with overflow never completes; the one without does.
    QTest::newRow("overflow holds the group open")
        << Reports{idle(5, 5000), stationData(5, 9000, {100, 255}), stationData(5, 9000, {100, 254})}
        << "finished 9000+100";
}

void TestStation::groupFromReports()
{
    QFETCH(Reports, reports);
    QFETCH(QString, finished);

    Rig r;
    for (const ser_com_messages::TMessage& m : reports) {
        r.feed(m, 20000);
        r.feed(m, 20000);
    }
    r.lLog.removeAll("activity");
    QCOMPARE(r.lLog.join('|'), finished);
    for (const EventsGroup& oGroup : qAsConst(r.lGroups))
        QVERIFY(isUsableGroup(&oGroup) || oGroup.nLongestStart == 0);
}

void TestStation::coveredSignal_data()
{
    QTest::addColumn<uint>("masterTime");
    QTest::addColumn<QString>("log");

    QTest::newRow("no master time") << 0u << "activity";
    // Earlier than the covering's start: the length would underflow.
    QTest::newRow("master time before the covering") << 9000u << "activity";
    QTest::newRow("master time after it") << 10500u << "activity|covered 10000 500|covered 10000 500";
}

void TestStation::coveredSignal()
{
    QFETCH(uint, masterTime);
    QFETCH(QString, log);

    Rig r;
    r.feed(idle(5, 5000), masterTime);
    const ser_com_messages::TMessage sCovered = stationData(5, 10000, {100}, A_SensorCovered);
    r.feed(sCovered, masterTime);
    r.feed(sCovered, masterTime); // a repeat while covered keeps the group open
    QCOMPARE(r.lLog.join('|'), log);
    QVERIFY(r.oStation.activeGroup());
}

void TestStation::groupIdsUniqueAcrossStations()
{
    // Both stations open groups in the same PC millisecond.
    nPcNow = 77000;
    Rig a(1, 0), b(2, 9);
    for (Rig* r : {&a, &b}) {
        r->feed(idle(r->oStation.stationID(), 5000), 1);
        for (quint32 nStamp : {9000u, 12000u}) {
            const ser_com_messages::TMessage m = stationData(r->oStation.stationID(), nStamp, {100});
            r->feed(m, 1);
            r->feed(m, 1);
        }
    }
    QSet<quint32> lIds;
    for (Rig* r : {&a, &b})
        for (const EventsGroup* pGroup : r->oStation.groups())
            lIds << pGroup->nID;
    QCOMPARE(lIds.size(), 4);
    QVERIFY(!lIds.contains(0xFFFFFFFFu));
    const quint32 nFirstOfB = b.oStation.groups().first()->nID;
    QVERIFY(!a.oStation.findGroup(nFirstOfB));
    QCOMPARE(b.oStation.findGroup(nFirstOfB), b.oStation.groups().first());
}

void TestStation::rfidAndStates()
{
    Rig r(5, 16);
    r.feed(idle(5, 5000), 100);
    // Same stamp, toggled: a new tag read, reported with the master time of the report.
    r.feed(stationData(5, 5000, {}, A_RFIDToggle, B_FirstUncovered, 80, {0x12, 0x34, 0x56, 0x78, 0x9A}), 4321);
    r.feed(stationData(5, 5000, {}, A_RFIDToggle, B_FirstUncovered, 80, {0x12, 0x34, 0x56, 0x78, 0x9A}), 4500);
    r.feed(notResponding(5), 4600);
    r.feed(idle(5, 5000), 4700);
    QCOMPARE(r.lLog, (QStringList{"rfid 16 123456789a00 4321", "rfid 16 0 4700"}));
    QCOMPARE(r.lComStates, (QList<int>{1, 1, 1, 0, 1}));
}

void TestStation::otherStationsAndBadLengthAreIgnored()
{
    Rig r;
    r.feed(idle(6, 5000), 1);
    r.feed(notResponding(6), 1);
    QVERIFY(r.lComStates.isEmpty());
    r.feed(idle(5, 5000), 1);
    ser_com_messages::TMessage sShort = stationData(5, 9000, {100}, A_SensorCovered);
    sShort.nDataLength = 20;
    r.feed(sShort, 1);
    r.feed(sShort, 1);
    QVERIFY(r.lLog.isEmpty());
    QVERIFY(r.oStation.groups().isEmpty());
    QCOMPARE(r.lComStates, (QList<int>{1, 1, 1}));
}

void TestStation::beepWaitsForIdleStation()
{
    setBeeps();
    Rig r;
    QVERIFY(r.oStation.queueBeep(station::Tempo, 20000));
    QVERIFY(!r.oStation.queueBeep(7, 20000));
    QVERIFY(r.lSent.isEmpty());
    r.feed(idle(5, 5000), 1000); // the reference only: its beep state is not followed yet
    QVERIFY(r.lSent.isEmpty());
    r.feed(idle(5, 5000), 1200); // reports itself idle: the beep goes out, 20000 - 500 = 19500
    QCOMPARE(r.lSent.size(), 1);
    QCOMPARE(r.sentData(0), (QVector<quint8>{5, 0, 0, 0x4C, 0x2C, 124, 0x30, 0, 0}));
    QCOMPARE(r.oStation.beepMachineState(), int(Station::Beep_Sent));
}

void TestStation::beepOrder_data()
{
    QTest::addColumn<uint>("masterTime");
    QTest::addColumn<QVector<int>>("dividers"); // of the beeps sent, in order

    // Long and short at the same time (19500): the one queued later goes first.
    QTest::newRow("equal times, later queued first") << 1200u << QVector<int>{199, 249};
    // At master time 19600 both are stale and dropped.
    QTest::newRow("stale beeps dropped") << 19600u << QVector<int>{};
}

void TestStation::beepOrder()
{
    QFETCH(uint, masterTime);
    QFETCH(QVector<int>, dividers);

    setBeeps();
    Rig r;
    r.oStation.queueBeep(station::AudioStart_Long, 20000);
    r.oStation.queueBeep(station::AudioStart_Short, 20000);
    r.feed(idle(5, 5000), masterTime);
    r.feed(idle(5, 5000), masterTime);
    r.feed(idle(5, 5000, A_BeepPending), masterTime); // confirmed: the next one goes
    r.feed(idle(5, 5000), masterTime);
    r.feed(idle(5, 5000, A_BeepPending), masterTime);
    QVector<int> lSent;
    for (const ser_com_messages::TMessage& m : qAsConst(r.lSent))
        lSent << m.aData[5];
    QCOMPARE(lSent, dividers);
    QCOMPARE(r.oStation.queuedBeeps(), 0);
}

void TestStation::beepRepeatedUntilConfirmed_data()
{
    QTest::addColumn<int>("idleReports");
    QTest::addColumn<qint64>("pcAdvance");
    QTest::addColumn<int>("sent");

    QTest::newRow("two unconfirming reports: wait") << 2 << qint64(0) << 1;
    QTest::newRow("three unconfirming reports: again") << 3 << qint64(0) << 2;
    QTest::newRow("deadline not passed") << 1 << qint64(2000) << 1;
    QTest::newRow("deadline passed") << 1 << qint64(2001) << 2;
}

void TestStation::beepRepeatedUntilConfirmed()
{
    QFETCH(int, idleReports);
    QFETCH(qint64, pcAdvance);
    QFETCH(int, sent);

    setBeeps();
    Rig r;
    r.feed(idle(5, 5000), 1000);
    r.feed(idle(5, 5000), 1000);
    r.oStation.queueBeep(station::Tempo, 20000);
    QCOMPARE(r.lSent.size(), 1);
    nPcNow += pcAdvance;
    for (int i = 0; i < idleReports; ++i)
        r.feed(idle(5, 5000), 1000);
    QCOMPARE(r.lSent.size(), sent);
    QCOMPARE(r.sentData(sent - 1), r.sentData(0));

    // Held by the station: done, nothing more is sent.
    r.feed(idle(5, 5000, A_BeepHeld), 1000);
    r.feed(idle(5, 5000), 1000);
    r.feed(idle(5, 5000), 1000);
    QCOMPARE(r.lSent.size(), sent);
    QCOMPARE(r.oStation.queuedBeeps(), 0);
}

void TestStation::cancel()
{
    setBeeps();
    Rig r;
    r.feed(idle(5, 5000), 1000);
    // The station reports a held beep (state 3) and nothing is queued: nothing to cancel.
    r.feed(idle(5, 5000, A_BeepHeld), 1000);
    QVERIFY(!r.oStation.requestCancel());
    QVERIFY(r.lSent.isEmpty());

    // A pending beep (state 2) can be cancelled; the cancel is {time 1, divider 249, no pulses}.
    r.feed(idle(5, 5000, A_BeepPending), 1000);
    QVERIFY(r.oStation.requestCancel());
    QVERIFY(!r.oStation.requestCancel());
    QCOMPARE(r.lSent.size(), 1);
    QCOMPARE(r.sentData(0), (QVector<quint8>{5, 0, 0, 0, 1, 0xF9, 0, 0, 0}));
    // Still pending after three reports: sent again; idle confirms it.
    for (int i = 0; i < 3; ++i)
        r.feed(idle(5, 5000, A_BeepPending), 1000);
    QCOMPARE(r.lSent.size(), 2);
    r.feed(idle(5, 5000), 1000);
    r.feed(idle(5, 5000), 1000);
    r.feed(idle(5, 5000), 1000);
    QCOMPARE(r.lSent.size(), 2);
    QCOMPARE(r.oStation.beepMachineState(), int(Station::Beep_Idle));

    // Queued beeps go with a cancel.
    Rig q;
    q.oStation.queueBeep(station::Tempo, 20000);
    QVERIFY(q.oStation.requestCancel());
    QCOMPARE(q.oStation.queuedBeeps(), 0);
    QCOMPARE(q.lSent.size(), 1);
    QCOMPARE(q.lSent.first().aData[4], quint8(1));
}

void TestStation::forceStopClearsGroups()
{
    Rig r;
    r.feed(idle(5, 5000), 1);
    r.feed(stationData(5, 9000, {100}), 1);
    QCOMPARE(r.oStation.groups().size(), 1);
    r.oStation.onForceStopMeassurement_slot();
    QVERIFY(r.oStation.groups().isEmpty());
    QVERIFY(!r.oStation.activeGroup());
    // The next report is a reference again: a new stamp adds no events.
    r.feed(stationData(5, 12000, {100}), 1);
    QVERIFY(r.oStation.groups().isEmpty());
}

QTEST_GUILESS_MAIN(TestStation)
#include "tst_station.moc"
