/*
 * Tests sensor-event grouping through EventsGroup and RunStationEvents. EventsGroup merges,
 * inserts or replaces events as they are added, and tracks four edge stamps: longest start,
 * longest end, latest end and first start. Groups are built by adding events in the given order
 * (makeGroup), or by reading XML (groupXml, parseElement), so the two paths can be compared.
 * Further tests check which groups count as usable, how RunStationEvents takes its stamp from a
 * chosen edge, and the XML write/read round trip, including faulty or out-of-order files.
 */
#include "eventsgroup.h"
#include "runstationevents.h"
#include "resultcodes.h"
#include "servicesfixture.h"
#include "testworkdir.h"

#include <QDomDocument>
#include <QtTest>

typedef QList<TSensorEvent> Events;
// Registered as a metatype so that QTest data columns can carry event lists.
Q_DECLARE_METATYPE(Events)

namespace {

// Fixes the ID at 7 and adds the events one at a time in the listed order, so the group's own
// merge rules decide the result; the finished flag is set after adding.
EventsGroup makeGroup(const Events& lEvents, bool bFinished = true)
{
    EventsGroup oGroup(7);
    for (const TSensorEvent& e : lEvents)
        oGroup.addEvent(e);
    oGroup.bFinished = bFinished;
    return oGroup;
}

// A parse failure only warns, so the reader under test still receives the (null) document element
// and must report its own failure.
QDomElement parseElement(QDomDocument& oDoc, const QByteArray& xml)
{
    QString sError;
    if (!oDoc.setContent(xml, &sError))
        qWarning("fixture does not parse: %s", qUtf8Printable(sError));
    return oDoc.documentElement();
}

// An "EventsGroup" element holding the events in the given order.
QByteArray groupXml(const Events& lEvents)
{
    // ID 7 and Finished 1 match makeGroup's defaults, so a read group can be compared with an
    // added one; events are written in the given order, unsorted.
    QByteArray xml = "<EventsGroup><Details ID=\"7\" Finished=\"1\"/><Events>";
    for (const TSensorEvent& e : lEvents)
        xml += "<Event StartTime=\"" + QByteArray::number(e.StartTime) + "\" Duration=\""
               + QByteArray::number(e.Duration) + "\"/>";
    return xml + "</Events></EventsGroup>";
}

} // namespace

class TestEventsGroup : public QObject
{
    Q_OBJECT
private slots:
    void addEvent_data();
    void addEvent();
    void edges();
    void firstStartKeepsFirstListedStart();
    void usableGroup_data();
    void usableGroup();
    void setFromGroupStampsChosenEdge();
    void stationEventRoundTrip();
    void readStationEvent_data();
    void readStationEvent();
    void readingMatchesAddingInFileOrder_data();
    void readingMatchesAddingInFileOrder();
    void readingOrdersTheEventsFirst();
};

void TestEventsGroup::addEvent_data()
{
    QTest::addColumn<Events>("added");
    QTest::addColumn<Events>("expected");

    // {100,50} ends at 150, where {150,30} starts, so it grows to {100,80}.
    QTest::newRow("continuation merges") << Events{{100, 50}, {150, 30}} << Events{{100, 80}};
    // {190,10} ends where {200,10} starts, yet a new event is only inserted before its successor,
    // never joined to it.
    QTest::newRow("touching the next is inserted, not merged")
        << Events{{200, 10}, {190, 10}} << Events{{190, 10}, {200, 10}};
    QTest::newRow("same start replaces the duration") << Events{{100, 50}, {100, 70}} << Events{{100, 70}};
    QTest::newRow("gap keeps both, sorted") << Events{{500, 10}, {100, 20}, {300, 5}}
                                            << Events{{100, 20}, {300, 5}, {500, 10}};
    // {110,90} continues {100,10} to 200 but stops there; the following {200,10} stays a separate
    // event.
    QTest::newRow("extending never swallows the successor")
        << Events{{100, 10}, {200, 10}, {110, 90}} << Events{{100, 100}, {200, 10}};
}

void TestEventsGroup::addEvent()
{
    QFETCH(Events, added);
    QFETCH(Events, expected);
    const EventsGroup oGroup = makeGroup(added);
    QCOMPARE(oGroup.events(), expected);
}

void TestEventsGroup::edges()
{
    // Equal durations: the earlier event is the longest.
    EventsGroup oGroup = makeGroup({{100, 40}, {300, 40}});
    // Both durations are 40, so the tie goes to the earlier event: start 100, end 140.
    QCOMPARE(oGroup.nLongestStart, 100u);
    QCOMPARE(oGroup.nLongestEnd, 140u);
    QCOMPARE(oGroup.nLatestEnd, 340u);
    QCOMPARE(oGroup.nFirstStart, 100u);
    QCOMPARE(oGroup.longestDuration(), 40u);
    // True when the longest event starts at or before the given time: 100 passes, 99 does not.
    QVERIFY(oGroup.longestStartsBy(100));
    QVERIFY(!oGroup.longestStartsBy(99));

    oGroup.addEvent({400, 41});
    QCOMPARE(oGroup.nLongestStart, 400u);
    QCOMPARE(oGroup.nLatestEnd, 441u);

    // clear returns the number of events removed (3), keeps the ID, and resets the finished flag
    // and every edge.
    QCOMPARE(oGroup.clear(), 3);
    QCOMPARE(oGroup.nID, 7u);
    QVERIFY(!oGroup.bFinished);
    QCOMPARE(oGroup.nLatestEnd, 0u);
    QCOMPARE(oGroup.longestDuration(), 0u);
    QVERIFY(!oGroup.longestStartsBy(1000));
}

void TestEventsGroup::firstStartKeepsFirstListedStart()
{
    EventsGroup oGroup = makeGroup({{500, 10}, {400, 10}});
    // Adding keeps the first start that was added (500), not the earliest; a copy rebuilds it from
    // the sorted events and gets 400.
    QCOMPARE(oGroup.nFirstStart, 500u);
    EventsGroup oCopy(oGroup);
    QCOMPARE(oCopy.nFirstStart, 400u);
    QCOMPARE(oCopy.events(), oGroup.events());
    QCOMPARE(oCopy.nID, 7u);
    QVERIFY(oCopy.bFinished);
}

void TestEventsGroup::usableGroup_data()
{
    QTest::addColumn<Events>("events");
    QTest::addColumn<bool>("finished");
    QTest::addColumn<bool>("usable");

    QTest::newRow("finished") << Events{{1000, 50}} << true << true;
    QTest::newRow("not finished") << Events{{1000, 50}} << false << false;
    QTest::newRow("no events") << Events{} << true << false;
    QTest::newRow("zero duration") << Events{{1000, 0}} << true << false;
    // {0,80} is longest, and a longest start of 0 makes the group unusable even though it is
    // finished.
    QTest::newRow("longest starts at 0") << Events{{0, 80}, {100, 10}} << true << false;
}

void TestEventsGroup::usableGroup()
{
    QFETCH(Events, events);
    QFETCH(bool, finished);
    QFETCH(bool, usable);
    const EventsGroup oGroup = makeGroup(events, finished);
    QCOMPARE(isUsableGroup(&oGroup), usable);
    QVERIFY(!isUsableGroup(nullptr));
}

void TestEventsGroup::setFromGroupStampsChosenEdge()
{
    // Latest end 1600+50=1650, first start 1000, longest 1200..1500 (300 ms).
    const EventsGroup oGroup = makeGroup({{1000, 100}, {1200, 300}, {1600, 50}});
    RunStationEvents oGate(TRunGate(3, 12, -1));

    QVERIFY(oGate.setFromGroup(&oGroup, EventsGroup::Edge_LatestEnd));
    QCOMPARE(oGate.nTimeStamp, 1650u);
    QVERIFY(oGate.setFromGroup(&oGroup, EventsGroup::Edge_FirstStart));
    QCOMPARE(oGate.nTimeStamp, 1000u);
    QVERIFY(oGate.setFromGroup(&oGroup, EventsGroup::Edge_LongestStart));
    QCOMPARE(oGate.nTimeStamp, 1200u);
    QVERIFY(oGate.setFromGroup(&oGroup, EventsGroup::Edge_LongestEnd));
    QCOMPARE(oGate.nTimeStamp, 1500u);
    QCOMPARE(oGate.eventCount(), 3);

    // An unknown edge copies the events but keeps the stamp; a null group changes nothing.
    QVERIFY(!oGate.setFromGroup(&oGroup, 4));
    QCOMPARE(oGate.nTimeStamp, 1500u);
    QVERIFY(!oGate.setFromGroup(nullptr, EventsGroup::Edge_LatestEnd));
    QCOMPARE(oGate.nTimeStamp, 1500u);
    // Position and station ID come from the TRunGate and survive setFromGroup and reset.
    QCOMPARE(oGate.ePosition, station::TStationPosition(3));
    QCOMPARE(oGate.nStationID, station::TStationID(12));

    oGate.reset();
    QCOMPARE(oGate.nTimeStamp, 0u);
    QCOMPARE(oGate.eventCount(), 0);
    QCOMPARE(oGate.ePosition, station::TStationPosition(3));
}

void TestEventsGroup::stationEventRoundTrip()
{
    servicesfixture::GuardedWorkDir oWorkDir;
    const EventsGroup oGroup = makeGroup({{5000, 120}, {5300, 40}});
    RunStationEvents oGate(TRunGate(station::Position_FinalGate, 21, -1));
    // {5000,120} outlasts {5300,40}, so the stamp becomes 5000.
    oGate.setFromGroup(&oGroup, EventsGroup::Edge_LongestStart);

    QDomDocument oDoc;
    QDomElement oElement = oDoc.createElement("StationEvent");
    oDoc.appendChild(oElement);
    QCOMPARE(oGate.writeXml(oDoc, oElement), Status::Success);
    // The final gate is stored in its compact form.
    QCOMPARE(oElement.attribute("Position"), QString("10"));
    QCOMPARE(oElement.attribute("LapID"), QString("-1"));

    RunStationEvents oRead;
    QCOMPARE(oRead.readXml(oElement), Status::Success);
    QCOMPARE(oRead.ePosition, station::Position_FinalGate);
    QCOMPARE(oRead.nStationID, station::TStationID(21));
    QCOMPARE(oRead.nLapID, -1);
    QCOMPARE(oRead.nTimeStamp, 5000u);
    QCOMPARE(oRead.nID, 7u);
    QVERIFY(oRead.bFinished);
    QCOMPARE(oRead.events(), oGate.events());
    // Recomputed on reading: 5300+40.
    QCOMPARE(oRead.nLatestEnd, 5340u);
}

void TestEventsGroup::readStationEvent_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("finished");
    QTest::addColumn<Events>("events");

    // Each row wraps one group in a station event at position 3, station 4, lap 2.
    const QByteArray sHead = "<StationEvent Position=\"3\" StationID=\"4\" LapID=\"2\">";
    // A Finished value of 2 still means finished; the unknown Info element is skipped, and the E
    // element is read as an event, merging with the first to give {100,80}.
    QTest::newRow("finished 2 counts as finished, touching events merge")
        << sHead + "<EventsGroup TimeStamp=\"100\"><Details ID=\"9\" Finished=\"2\"/><Info/>"
                   "<Events><Event StartTime=\"100\" Duration=\"50\"/><E StartTime=\"150\" Duration=\"30\"/>"
                   "</Events></EventsGroup></StationEvent>"
        << Status::Success << true << Events{{100, 80}};
    // Details come before the events, so the finished flag is already set when the bad duration
    // fails the read.
    QTest::newRow("unparsable duration")
        << sHead + "<EventsGroup TimeStamp=\"100\"><Details ID=\"9\" Finished=\"1\"/>"
                   "<Events><Event StartTime=\"100\" Duration=\"abc\"/></Events></EventsGroup></StationEvent>"
        << Status::Failure << true << Events{};
    // The lap is parsed before the group, so reading fails with finished still false.
    QTest::newRow("unparsable lap")
        << QByteArray("<StationEvent Position=\"3\" StationID=\"4\" LapID=\"x\"><EventsGroup TimeStamp=\"1\"/></StationEvent>")
        << Status::Failure << false << Events{};
    QTest::newRow("no children") << QByteArray("<StationEvent Position=\"3\" StationID=\"4\" LapID=\"-1\"/>")
                                 << Status::Failure << false << Events{};
    QTest::newRow("group without details or events")
        << sHead + "<EventsGroup TimeStamp=\"100\"/></StationEvent>" << Status::Failure << false << Events{};
}

void TestEventsGroup::readStationEvent()
{
    QFETCH(QByteArray, xml);
    QFETCH(int, result);
    QFETCH(bool, finished);
    QFETCH(Events, events);

    QDomDocument oDoc;
    RunStationEvents oGate;
    QCOMPARE(oGate.readXml(parseElement(oDoc, xml)), result);
    // Checked on failure too, to show how far reading got before the fault.
    QCOMPARE(oGate.bFinished, finished);
    if (result == Status::Success)
        QCOMPARE(oGate.events(), events);
}

void TestEventsGroup::readingMatchesAddingInFileOrder_data()
{
    QTest::addColumn<Events>("file");

    QTest::newRow("touching events merge") << Events{{100, 10}, {110, 5}, {115, 0}, {115, 7}, {300, 1}};
    QTest::newRow("same start: the later duration") << Events{{100, 10}, {100, 4}, {104, 2}};
    QTest::newRow("two end where the next starts: the first takes it")
        << Events{{100, 50}, {120, 30}, {150, 5}, {155, 1}};
    QTest::newRow("zero durations and start 0") << Events{{0, 0}, {0, 5}, {5, 0}, {7, 3}};
    // The first two events touch at 4294967290; the second ends at 4294967296, past the largest
    // quint32.
    QTest::newRow("end past 32 bits") << Events{{4294967280u, 10}, {4294967290u, 6}, {4294967295u, 1}};
    // A long recording with gaps, touches and repeats, as a file lists it.
    Events lLong;
    // Durations run 0..22. After i%3==0 the next event touches, after i%3==1 it repeats the start,
    // otherwise a gap of 5 follows. Example: i=1 gives {1000,7}, then i=2 gives {1000,14} at the
    // same start, which replaces it; the start then moves to 1019.
    quint32 nStart = 1000;
    for (int i = 0; i < 3000; ++i) {
        const quint32 nDuration = (i * 7919u) % 23;
        lLong.append({nStart, nDuration});
        nStart += (i % 3 == 0) ? nDuration : (i % 3 == 1 ? 0 : nDuration + 5);
    }
    QTest::newRow("3000 events") << lLong;
}

// A file this program wrote lists its events in start order; reading it gives
// the group that adding them one by one gives, edges included.
void TestEventsGroup::readingMatchesAddingInFileOrder()
{
    QFETCH(Events, file);
    const EventsGroup oAdded = makeGroup(file);
    QDomDocument oDoc;
    EventsGroup oRead;
    QCOMPARE(oRead.readXml(parseElement(oDoc, groupXml(file))), Status::Success);
    QCOMPARE(oRead.events(), oAdded.events());
    // All four edges must agree, not just the event lists.
    for (int eEdge : {EventsGroup::Edge_LongestStart, EventsGroup::Edge_LongestEnd, EventsGroup::Edge_LatestEnd,
                      EventsGroup::Edge_FirstStart})
        QCOMPARE(oRead.edge(eEdge), oAdded.edge(eEdge));
    QCOMPARE(oRead.nID, 7u);
    QVERIFY(oRead.bFinished);
}

// Events out of order (a file edited by hand) are read in start order, and a
// fault keeps what came before it.
void TestEventsGroup::readingOrdersTheEventsFirst()
{
    QDomDocument oDoc;
    EventsGroup oRead;
    // Sorted to 100, 300, 320, 500; {300,20} ends at 320, so {320,5} merges into {300,25}.
    QCOMPARE(oRead.readXml(parseElement(oDoc, groupXml({{500, 10}, {300, 20}, {320, 5}, {100, 1}}))),
             Status::Success);
    QCOMPARE(oRead.events(), (Events{{100, 1}, {300, 25}, {500, 10}}));
    // Unlike adding in file order, which would keep 500, reading sorts first, so the first start
    // is 100.
    QCOMPARE(oRead.nFirstStart, 100u);
    QCOMPARE(oRead.nLongestStart, 300u);
    QCOMPARE(oRead.nLatestEnd, 510u);

    QDomDocument oBad;
    // The earlier content is replaced; the two events read before the bad StartTime are kept, in
    // start order.
    QCOMPARE(oRead.readXml(parseElement(oBad, "<EventsGroup><Events><Event StartTime=\"200\" Duration=\"5\"/>"
                                              "<Event StartTime=\"100\" Duration=\"5\"/><Event StartTime=\"x\"/>"
                                              "</Events></EventsGroup>")),
             Status::Failure);
    QCOMPARE(oRead.events(), (Events{{100, 5}, {200, 5}}));
    // End of the last kept event: 200+5.
    QCOMPARE(oRead.nLatestEnd, 205u);
}

// The tests need no GUI application object.
QTEST_GUILESS_MAIN(TestEventsGroup)
#include "tst_eventsgroup.moc"
