// Whole passages as the emulated station reports them, every 200 ms, decoded by a
// real Station: each passage must arrive as one finished events group.

#include "station.h"
#include "stationframes.h"
#include "stationreportbuilder.h"

#include <QtTest>

typedef QVector<quint32> Spans;

class TestPassageReports : public QObject
{
    Q_OBJECT
private slots:
    void passageBecomesOneGroup_data();
    void passageBecomesOneGroup();
};

void TestPassageReports::passageBecomesOneGroup_data()
{
    QTest::addColumn<Spans>("spans"); // covered, uncovered, covered, ... from 10000
    QTest::addColumn<QString>("groups");

    QTest::newRow("one covering") << Spans{80} << "10000+80";
    QTest::newRow("legs and arms") << Spans{60, 40, 90, 30, 50} << "10000+60,10100+90,10220+50";
    // Above 127 ms the station counts in 4 ms steps.
    QTest::newRow("4 ms steps") << Spans{301} << "10000+300";
    QTest::newRow("long covering") << Spans{2000} << "10000+2000";
    QTest::newRow("long covering with short ones after it") << Spans{1500, 100, 80} << "10000+1500,11600+80";
    // A gap longer than the station can code: two passages, two groups.
    QTest::newRow("two passages") << Spans{100, 900, 100} << "10000+100|11000+100";
}

void TestPassageReports::passageBecomesOneGroup()
{
    QFETCH(Spans, spans);
    QFETCH(QString, groups);

    StationReportBuilder oBuilder(5, 5000);
    QVector<TEmuCovering> lCoverings;
    quint32 t = 10000;
    for (int i = 0; i < spans.size(); ++i) {
        if (i % 2 == 0)
            lCoverings.append(TEmuCovering{t, spans.at(i)});
        t += spans.at(i);
    }
    oBuilder.addPassage(lCoverings);

    Station oStation(station::Position_Start, 5);
    QStringList lGroups;
    connect(&oStation, &Station::onStationEventsGroupFinished_signal, this, [&](const Station*, EventsGroup* pGroup) {
        QStringList l;
        for (const TSensorEvent& e : pGroup->events())
            l << QString("%1+%2").arg(e.StartTime).arg(e.Duration);
        lGroups << l.join(',');
        QVERIFY(isUsableGroup(pGroup));
    });
    for (quint32 nNow = 5000; nNow < 16000; nNow += 200) {
        const QByteArray aPayload = oBuilder.reportAt(nNow);
        QCOMPARE(aPayload.size(), StationReportBuilder::ReportLength);
        ser_com_messages::TMessage m = stationframes::stationDataFrame(aPayload);
        oStation.parseMessage_slot(&m, nNow);
    }
    QCOMPARE(lGroups.join('|'), groups);
}

QTEST_GUILESS_MAIN(TestPassageReports)
#include "tst_passagereports.moc"
