/*
 * Unit tests for TrainingPlayerItem, which holds one person's runs in a training. They cover the
 * run limit and index lookups, the removal of unfinished runs and the removal hook, ordering by
 * surname, name and id, and writing and reading XML from built documents and from a fixture file.
 * Runs come from makeRunInState, which feeds a start group and then a finish group into a common
 * two-station run. initTestCase creates the work directory and then loads SystemPreferencies;
 * cleanupTestCase tears them down in the reverse order.
 */
#include "groupplayercombidlist.h"
#include "player.h"
#include "runfactory.h"
#include "runtesthelpers.h"
#include "systempreferencies.h"
#include "servicesfixture.h"
#include "testworkdir.h"
#include "trainingplayeritem.h"

#include <QDomDocument>
#include <QPointer>
#include <QtTest>

#include <memory>

using namespace runtest;

namespace {

// A common run in the given state (0 waiting, 1 running, 2 finished).
Run* makeRunInState(int eState)
{
    Run* pRun = createRun(nullptr, makeTemplate(Training::RunType_Common, Training::StartType_Flying, 2));
    const StationConnectionStates oAll = StationConnectionStates::allConnected();
    // The states build on one another: state 2 passes the start group first and then the finish
    // group. That gives a duration of 4000 - 1000 = 3000, the value the tests compare.
    if (eState >= 1) {
        const EventsGroup oStart = makeGroup("1000+100");
        pRun->processEvent(station::Position_Start, &oStart, oAll);
    }
    if (eState >= 2) {
        const EventsGroup oFinish = makeGroup("4000+100");
        pRun->processEvent(station::Position_Finish, &oFinish, oAll);
    }
    return pRun;
}

QDomElement loadFixture(QDomDocument& oDoc, const QString& sName)
{
    // QUENDAL_TEST_DATA is the test data root. A failed open or parse only warns and returns a
    // null element, so the test fails at its later comparisons instead.
    QFile oFile(QString(QUENDAL_TEST_DATA) + "/stations/" + sName);
    if (!oFile.open(QIODevice::ReadOnly) || !oDoc.setContent(&oFile))
        qWarning("fixture %s does not load", qUtf8Printable(sName));
    return oDoc.documentElement();
}

} // namespace

class TestTrainingPlayerItem : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void runLimitAndIndexes();
    void removeUnfinishedRunsKeepsOrder();
    void removalHookFiresBeforeDelete();
    void orderBySurnameThenName();
    void roundTrip();
    void readFixture_data();
    void readFixture();
    void readErrors_data();
    void readErrors();

private:
    std::unique_ptr<servicesfixture::GuardedWorkDir> pWorkDir;
};

void TestTrainingPlayerItem::initTestCase()
{
    pWorkDir.reset(new servicesfixture::GuardedWorkDir);
    SystemPreferencies::instance()->load();
}

void TestTrainingPlayerItem::cleanupTestCase()
{
    // The preferences singleton is deleted while the work directory still exists, and only then is
    // the directory guard released.
    delete SystemPreferencies::instance();
    pWorkDir.reset();
}

void TestTrainingPlayerItem::runLimitAndIndexes()
{
    Player oPlayer(1);
    // The third argument is the run limit, here 2. A null run is refused and does not count toward
    // it.
    TrainingPlayerItem oItem(nullptr, &oPlayer, 2);
    QVERIFY(!oItem.addRun(nullptr));
    QVERIFY(oItem.addRun(makeRunInState(2)));
    QVERIFY(oItem.addRun(makeRunInState(1)));
    Run* pThird = makeRunInState(0);
    // At the limit the third run is refused. The item does not take it, so the test deletes it
    // itself.
    QVERIFY(!oItem.addRun(pThird));
    delete pThird;

    QCOMPARE(oItem.runCount(), 2);
    QVERIFY(!oItem.run(-1));
    QVERIFY(!oItem.run(2));
    // Run 0 is finished, 3000 ms. Run 1 has only started and reads 0, as does an index past the
    // end.
    QCOMPARE(oItem.runDuration(0), 3000);
    QCOMPARE(oItem.runDuration(1), 0);
    QCOMPARE(oItem.runDuration(5), 0);
    QCOMPARE(oItem.runningRunIndex(), 1);

    oItem.lastRun()->setRestTime(500);
    // The 500 set on the last run plus the 250 added gives 750 for run 1. Index 2 does not exist,
    // so the lookup fails.
    oItem.addLastRunRestTime(250);
    int nRest = 0;
    QVERIFY(oItem.getRunRestTime(1, nRest));
    QCOMPARE(nRest, 750);
    QVERIFY(!oItem.getRunRestTime(2, nRest));

    // No limit below 1.
    oItem.setMaxRuns(0);
    QVERIFY(oItem.addRun(makeRunInState(2)));
    // The last run is finished, so no run counts as running even though run 1 is.
    QCOMPARE(oItem.runningRunIndex(), -1);
    // After run 0 of three is removed, two remain and index 2 is past the end.
    QVERIFY(oItem.removeRun(0));
    QVERIFY(!oItem.removeRun(2));
    QCOMPARE(oItem.runCount(), 2);
}

void TestTrainingPlayerItem::removeUnfinishedRunsKeepsOrder()
{
    Player oPlayer(1);
    TrainingPlayerItem oItem(nullptr, &oPlayer, 0);
    // The states are finished, waiting, finished, running. The rest time on run 2 marks which
    // finished run is which.
    QList<Run*> lRuns{makeRunInState(2), makeRunInState(0), makeRunInState(2), makeRunInState(1)};
    lRuns[2]->setRestTime(2);
    for (Run* pRun : lRuns)
        oItem.addRun(pRun);
    // The waiting and running runs are removed, which is 2. The finished runs keep their relative
    // order.
    QCOMPARE(oItem.removeUnfinishedRuns(), 2);
    QCOMPARE(oItem.runs(), (QList<Run*>{lRuns[0], lRuns[2]}));

    oItem.addRun(makeRunInState(1));
    // Aborting drops only the running run just added. The two finished runs stay and the item
    // returns to ready.
    QVERIFY(oItem.abortRunningRun());
    QCOMPARE(oItem.runCount(), 2);
    QCOMPARE(oItem.state(), int(TrainingPlayerItem::State_Ready));
}

void TestTrainingPlayerItem::removalHookFiresBeforeDelete()
{
    // Declared before the item: the item's destructor still calls the hook.
    QList<Run*> lTold;
    // bAllAlive collects the result over every hook call. A run reported after its deletion, or
    // with another owner, turns it false for good.
    bool bAllAlive = true;
    QList<Run*> lRaw;
    // The QPointers show when each run is deleted, while lRaw keeps the plain addresses for lookup
    // after deletion.
    QList<QPointer<Run>> lRuns;

    Player oPlayer(1);
    std::unique_ptr<TrainingPlayerItem> pItem(new TrainingPlayerItem(nullptr, &oPlayer, 0));
    for (int eState : {2, 1, 2, 0}) {
        Run* pRun = makeRunInState(eState);
        lRaw << pRun;
        lRuns << pRun;
        pItem->addRun(pRun);
    }
    TrainingPlayerItem* pExpectedOwner = pItem.get();
    // Every run the hook is told of must still be alive at that moment.
    pItem->setRunsRemovalHook([&](TrainingPlayerItem* pOwner, const QList<Run*>& lGoing) {
        for (Run* pRun : lGoing) {
            const int i = lRaw.indexOf(pRun);
            bAllAlive = bAllAlive && pOwner == pExpectedOwner && i >= 0 && !lRuns.at(i).isNull();
            lTold << pRun;
        }
    });

    pItem->removeRun(0);
    QCOMPARE(lTold, (QList<Run*>{lRaw[0]}));
    // The hook has already run, and the run it named is now deleted.
    QVERIFY(lRuns[0].isNull());

    lTold.clear();
    pItem->removeUnfinishedRuns();
    // Both unfinished runs reach the hook; the test expects the later one, lRaw[3], first.
    QCOMPARE(lTold, (QList<Run*>{lRaw[3], lRaw[1]}));
    QVERIFY(lRuns[1].isNull() && lRuns[3].isNull());

    lTold.clear();
    // Destroying the item hands its last run to the hook, and then that run is deleted.
    pItem.reset();
    QCOMPARE(lTold, (QList<Run*>{lRaw[2]}));
    QVERIFY(lRuns[2].isNull());
    QVERIFY(bAllAlive);
}

void TestTrainingPlayerItem::orderBySurnameThenName()
{
    Player oUpperB(1), oLowerA(2), oSameB1(3), oSameB2(4);
    oUpperB.sSurname = "Brown";
    oLowerA.sSurname = "adams";
    oSameB1.sSurname = oSameB2.sSurname = "Brown";
    oUpperB.sName = "Zed";
    oSameB1.sName = "Anna";
    oSameB2.sName = "anna";
    TrainingPlayerItem oB(nullptr, &oUpperB, 0), oA(nullptr, &oLowerA, 0), oB1(nullptr, &oSameB1, 0),
        oB2(nullptr, &oSameB2, 0);
    // Ordinal: upper case before lower case.
    QVERIFY(TrainingPlayerItem::lessBySurnameName(&oB, &oA));
    QVERIFY(!TrainingPlayerItem::lessBySurnameName(&oA, &oB));
    // With equal surnames, "Anna" sorts before "anna" and before "Zed". An item is never less than
    // itself.
    QVERIFY(TrainingPlayerItem::lessBySurnameName(&oB1, &oB2));
    QVERIFY(TrainingPlayerItem::lessBySurnameName(&oB1, &oB));
    QVERIFY(!TrainingPlayerItem::lessBySurnameName(&oB1, &oB1));
    // Two persons of one name: the lower id first, whichever was added first.
    Player oTwinHigh(9), oTwinLow(5);
    oTwinHigh.sSurname = oTwinLow.sSurname = "Brown";
    oTwinHigh.sName = oTwinLow.sName = "Zed";
    TrainingPlayerItem oHigh(nullptr, &oTwinHigh, 0), oLow(nullptr, &oTwinLow, 0);
    // Equal surname and name fall back to the player id: 5 comes before 9 whatever the order of
    // construction.
    QVERIFY(TrainingPlayerItem::lessBySurnameName(&oLow, &oHigh));
    QVERIFY(!TrainingPlayerItem::lessBySurnameName(&oHigh, &oLow));
    QVERIFY(TrainingPlayerItem::lessBySurnameName(&oB, &oHigh));
}

void TestTrainingPlayerItem::roundTrip()
{
    Player oPlayer(42);
    oPlayer.sSurname = "Novák";
    oPlayer.sName = "Jan";
    QObject oHandler;
    TrainingPlayerItem oItem(&oHandler, &oPlayer, 0);
    oItem.setGroupId(7);
    oItem.setOrder(3);

    // Without runs there is no "Runs" element.
    QDomDocument oDoc;
    QDomElement oElement = oDoc.createElement("Player");
    oDoc.appendChild(oElement);
    QCOMPARE(oItem.writeXml(oDoc, oElement), Status::Success);
    QVERIFY(oElement.firstChildElement("Runs").isNull());

    oItem.addRun(makeRunInState(2));
    // A lap run over one station and two laps, never fed, so it is written unfinished.
    oItem.addRun(createRun(nullptr, makeTemplate(Training::RunType_Lap, Training::StartType_Flying, 1, 2)));
    QDomDocument oDoc2;
    QDomElement oElement2 = oDoc2.createElement("Player");
    oDoc2.appendChild(oElement2);
    QCOMPARE(oItem.writeXml(oDoc2, oElement2), Status::Success);
    // The run elements are named "Run_" plus their index, starting at 0.
    QCOMPARE(oElement2.firstChildElement("Runs").firstChildElement().tagName(), QString("Run_0"));

    TrainingPlayerItem oRead(&oHandler, &oPlayer, 0);
    QCOMPARE(oRead.readXml(&oElement2), Status::Success);
    QCOMPARE(oRead.groupId(), 7u);
    QCOMPARE(oRead.order(), 3);
    QCOMPARE(oRead.runCount(), 2);
    // Runs read back take the item's first constructor argument, the handler, as their QObject
    // parent.
    QCOMPARE(oRead.run(0)->parent(), &oHandler);
    QCOMPARE(oRead.run(1)->runType(), Training::RunType_Lap);
    QCOMPARE(oRead.runDuration(0), 3000);

    QDomDocument oDoc3;
    QDomElement oElement3 = oDoc3.createElement("Player");
    oDoc3.appendChild(oElement3);
    oRead.writeXml(oDoc3, oElement3);
    // Rewriting what was read gives text equal to the first write, compared with indentation 1.
    QCOMPARE(oDoc3.toString(1), oDoc2.toString(1));

    TrainingPlayerItem oNoPerson(nullptr, nullptr, 0);
    // An item without a person cannot be written.
    QCOMPARE(oNoPerson.writeXml(oDoc3, oElement3), Status::Failure);
}

void TestTrainingPlayerItem::readFixture_data()
{
    QTest::addColumn<int>("maxRuns");
    QTest::addColumn<int>("runs");

    // With maxRuns 0 all three runs of the fixture are kept; with 2 only the first two are.
    QTest::newRow("no limit") << 0 << 3;
    QTest::newRow("runs beyond the template's count are dropped") << 2 << 2;
}

void TestTrainingPlayerItem::readFixture()
{
    QFETCH(int, maxRuns);
    QFETCH(int, runs);

    QDomDocument oDoc;
    const QDomElement oElement = loadFixture(oDoc, "player_runs.xml");
    Player oPlayer(42);
    TrainingPlayerItem oItem(nullptr, &oPlayer, maxRuns);
    QCOMPARE(oItem.readXml(&oElement), Status::Success);
    QCOMPARE(oItem.order(), 3);
    QCOMPARE(oItem.groupId(), 7u);
    QCOMPARE(oItem.runCount(), runs);
    // "Run_5" and "Run_2" are the first and second run in document order; "Run_x"
    // and "Run" are skipped.
    QCOMPARE(oItem.runDuration(0), 4200);
    QCOMPARE(oItem.run(0)->restTime(), 30000);
    QCOMPARE(oItem.run(1)->runState(), 1);
    // When only two runs are kept, run 1 is the last one and it is running, so the index is 1.
    // Keeping the third makes it -1.
    QCOMPARE(oItem.runningRunIndex(), runs == 2 ? 1 : -1);

    TGroupPlayerCombId sIds;
    // readIds takes the group_id and id attributes straight from the element, independent of
    // readXml.
    QVERIFY(TrainingPlayerItem::readIds(&oElement, &sIds));
    QCOMPARE(sIds.nGroupId, 7u);
    QCOMPARE(sIds.nPlayerId, 42u);
}

void TestTrainingPlayerItem::readErrors_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<int>("result");
    QTest::addColumn<uint>("group");
    QTest::addColumn<bool>("idsRead");

    // A missing or non-numeric Order fails the read, but group_id has already been taken. A
    // non-numeric group_id reads as 0 and the read still succeeds. A non-numeric id leaves readXml
    // succeeding but makes readIds fail. A missing Details child or an unknown RunType fails the
    // read.
    QTest::newRow("order missing") << QByteArray("<Player id=\"1\" group_id=\"4\"><Details/></Player>")
                                   << Status::Failure << 4u << true;
    QTest::newRow("order not a number") << QByteArray("<Player id=\"1\" group_id=\"4\"><Details Order=\"x\"/></Player>")
                                        << Status::Failure << 4u << true;
    QTest::newRow("group not a number") << QByteArray("<Player id=\"1\" group_id=\"g\"><Details Order=\"0\"/></Player>")
                                        << Status::Success << 0u << true;
    QTest::newRow("id not a number") << QByteArray("<Player id=\"p\" group_id=\"4\"><Details Order=\"0\"/></Player>")
                                     << Status::Success << 4u << false;
    QTest::newRow("no children") << QByteArray("<Player id=\"1\" group_id=\"4\"/>") << Status::Failure << 4u << true;
    QTest::newRow("unknown run type")
        << QByteArray("<Player id=\"1\" group_id=\"4\"><Details Order=\"0\"/><Runs><Run_0 RunType=\"relay\"/></Runs></Player>")
        << Status::Failure << 4u << true;
}

void TestTrainingPlayerItem::readErrors()
{
    QFETCH(QByteArray, xml);
    QFETCH(int, result);
    QFETCH(uint, group);
    QFETCH(bool, idsRead);

    QDomDocument oDoc;
    QVERIFY(oDoc.setContent(xml));
    const QDomElement oElement = oDoc.documentElement();
    Player oPlayer(1);
    TrainingPlayerItem oItem(nullptr, &oPlayer, 0);
    // Group ids are compared even on failure, to show what was taken before the error.
    QCOMPARE(oItem.readXml(&oElement), result);
    QCOMPARE(oItem.groupId(), group);
    TGroupPlayerCombId sIds;
    QCOMPARE(TrainingPlayerItem::readIds(&oElement, &sIds), idsRead);
    // A null element always fails, whatever the row.
    QCOMPARE(oItem.readXml(nullptr), Status::Failure);
}

// The tests need no GUI, so a core application runs them.
QTEST_GUILESS_MAIN(TestTrainingPlayerItem)
#include "tst_trainingplayeritem.moc"
