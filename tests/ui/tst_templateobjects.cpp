// The drawing objects of the course view: battery and link symbols, lighting on
// activity, the sensor trace of the start and finish gates, captions and
// distances, read from what they paint.

#include "eventsfixture.h"
#include "paintrecorder.h"
#include "servicesfixture.h"

#include <run.h>
#include <runfactory.h>
#include <templateobjects.h>
#include <templateparams.h>
#include <trainingrenderer.h>

#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {
// A start gate whose marker a test can place where a hand-edited file may put it.
class ProbeStartGate : public TemplateObject_Full_StartGate
{
public:
    using TemplateObject_Full_StartGate::TemplateObject_Full_StartGate;
    // Checks the course view's drawing objects through their accessors, their onUpdate_signal and
    // what they paint into a PaintRecorder. The checks cover battery and link reports on a simple
    // gate, the lit state after an indication, the sorted sensor intervals and the trace drawn
    // from them, and captions and distance widths. Each test builds its objects with no renderer
    // or a local TrainingRenderer, feeds them through their slots, then reads back texts, colours
    // and line counts. ProbeStartGate writes the inherited nMarker, so a trace can be drawn from a
    // marker no run would produce. A new ServicesInWorkDir is made before each test and dropped
    // after it.
    void setMarker(quint32 nValue) { nMarker = nValue; }
};

// Builds a battery report with each flag narrowed to its field width. The defaults leave every
// flag clear, so battery(4200) is a plain report with no warning.
station::TStationBatteryState battery(int nVoltage, int nLow = 0, int nCharging = 0, int nFormatting = 0,
                                      int nWrongTemperature = 0)
{
    station::TStationBatteryState s;
    s.nVoltage = quint16(nVoltage);
    s.BatteryLow = quint8(nLow);
    s.Charging = quint8(nCharging);
    s.Formatting = quint8(nFormatting);
    s.WrongTemperature = quint8(nWrongTemperature);
    return s;
}
} // namespace

class TestTemplateObjects : public QObject
{
    Q_OBJECT

private slots:
    // Each test gets its own services in a working directory, released again in cleanup, so
    // nothing one test writes is still there for the next.
    void init()
    {
        pFixture = std::make_unique<servicesfixture::ServicesInWorkDir>();
    }
    void cleanup()
    {
        pFixture.reset();
    }
    // The compiled-in resources are registered once, before any test runs.
    void initTestCase() { Q_INIT_RESOURCE(resources); }

    // The expected percentages fit a straight scale of 12 mV per percent from 3900 mV, truncated
    // and capped at 100. So 3912 gives 1, 4200 gives 300 / 12 = 25, 5099 gives 1199 / 12 = 99, and
    // 6000 stays at 100.
    void batteryReport_data()
    {
        QTest::addColumn<int>("voltage");
        QTest::addColumn<QList<int>>("flags"); // low, charging, formatting, wrong temperature
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<QColor>("colour");
        const QList<int> none{0, 0, 0, 0};
        QTest::newRow("empty") << 3900 << none << "BAT: 0%" << "" << QColor(Qt::black);
        QTest::newRow("one step") << 3912 << none << "BAT: 1%" << "" << QColor(Qt::black);
        QTest::newRow("emulator") << 4200 << none << "BAT: 25%" << "" << QColor(Qt::black);
        QTest::newRow("just below full") << 5099 << none << "BAT: 99%" << "" << QColor(Qt::black);
        QTest::newRow("full") << 5100 << none << "BAT: 100%" << "" << QColor(Qt::black);
        QTest::newRow("above full") << 6000 << none << "BAT: 100%" << "" << QColor(Qt::black);
        QTest::newRow("low") << 3950 << QList<int>{1, 0, 0, 0} << "BAT: 4%" << "Battery Low " << QColor(Qt::red);
        QTest::newRow("low and charging: the last decides the colour")
            << 3950 << QList<int>{1, 1, 0, 0} << "BAT: 4%" << "Battery Low Charging " << QColor(Qt::darkGreen);
        QTest::newRow("formatting") << 4500 << QList<int>{0, 0, 1, 0} << "BAT: 50%" << "Formatting "
                                    << QColor(Qt::blue);
        // With every flag set, the warning names them in the fixed order low, charging,
        // formatting, wrong temperature, each followed by a space. The colour is red, not the blue
        // of formatting, so wrong temperature as the last flag decides it.
        QTest::newRow("all") << 4500 << QList<int>{1, 1, 1, 1} << "BAT: 50%"
                             << "Battery Low Charging Formatting Wrong Temperature " << QColor(Qt::red);
    }

    void batteryReport()
    {
        QFETCH(int, voltage);
        QFETCH(QList<int>, flags);
        // The report is for station 4, the gate's own id, so the gate takes it.
        TemplateObject_Full_SimpleGate gate(nullptr, 4);
        gate.onSetBatteryState_slot(4, battery(voltage, flags[0], flags[1], flags[2], flags[3]));
        QTEST(gate.batteryText(), "text");
        QTEST(gate.batteryWarningText(), "warning");
        QTEST(gate.batteryColor(), "colour");
    }

    void batteryReportsOfOthersAndRepeatsAskNoRepaint()
    {
        TemplateObject_Full_SimpleGate gate(nullptr, 4);
        QSignalSpy repaint(&gate, SIGNAL(onUpdate_signal()));
        // Only a change in the gate's own report asks for a repaint. The same report again and a
        // report for station 5 leave the count at 1 and the text at 25%, while a changed charging
        // flag raises the count to 2.
        gate.onSetBatteryState_slot(4, battery(4200));
        QCOMPARE(repaint.count(), 1);
        gate.onSetBatteryState_slot(4, battery(4200));
        gate.onSetBatteryState_slot(5, battery(3000, 1));
        QCOMPARE(repaint.count(), 1);
        QCOMPARE(gate.batteryText(), QStringLiteral("BAT: 25%"));
        gate.onSetBatteryState_slot(4, battery(4200, 0, 1));
        QCOMPARE(repaint.count(), 2);
    }

    void statusSymbolNeedsTheLinkAndBlinksWhenLost()
    {
        TemplateObject_Full_SimpleGate gate(nullptr, 4);
        // Paints the gate at (50, 150) into a new recorder and returns it, so each call sees what
        // one paint drew and nothing earlier.
        auto paint = [&gate]() {
            auto recorder = std::make_unique<PaintRecorder>(400, 300);
            QPainter painter(recorder.get());
            gate.paint(&painter, 50, 150);
            painter.end();
            return recorder;
        };
        // A fresh gate: the first lost report draws the cross, the second hides it.
        {
            TemplateObject_Full_SimpleGate fresh(nullptr, 7);
            // The radio link is reported up first; with it down, no station symbol is drawn at
            // all.
            fresh.onSetRFCommunicationState_slot(true);
            QList<int> lLines;
            for (int i = 0; i < 2; ++i) {
                fresh.onSetCommunicationState_slot(7, station::ComState_Lost);
                PaintRecorder recorder(400, 300);
                QPainter painter(&recorder);
                fresh.paint(&painter, 50, 150);
                painter.end();
                // The cross is two red lines.
                lLines << recorder.linesOf(Qt::red).size();
            }
            QCOMPARE(lLines, QList<int>({2, 0}));
        }
        // Unknown until the first report: no symbol.
        gate.onSetRFCommunicationState_slot(true);
        QCOMPARE(paint()->linesOf(Qt::darkGreen).size(), 0);

        gate.onSetCommunicationState_slot(4, station::ComState_Receiving);
        gate.onSetBatteryState_slot(4, battery(4200));
        auto shown = paint();
        QCOMPARE(shown->linesOf(Qt::darkGreen).size(), 4); // "<" and ">"
        // The battery text is drawn alongside the arrows while the link is up.
        QVERIFY(shown->findText(QStringLiteral("BAT: 25%")));

        // The link is down: whatever the stations said, nothing shows.
        gate.onSetRFCommunicationState_slot(false);
        auto hidden = paint();
        QCOMPARE(hidden->linesOf(Qt::darkGreen).size(), 0);
        QVERIFY(!hidden->findText(QStringLiteral("BAT: 25%")));
        gate.onSetRFCommunicationState_slot(true);

        // Every report flips the blink (the receiving one above did once), so
        // the lost station's cross blinks: hidden, shown, hidden.
        QSignalSpy repaint(&gate, SIGNAL(onUpdate_signal()));
        QList<int> lCrossLines;
        for (int i = 0; i < 3; ++i) {
            gate.onSetCommunicationState_slot(4, station::ComState_Lost);
            lCrossLines << paint()->linesOf(Qt::red).size();
        }
        QCOMPARE(lCrossLines, QList<int>({0, 2, 0}));
        // Each lost report asks for one repaint, even though the state repeats.
        QCOMPARE(repaint.count(), 3);
        // A lost station draws no green arrows in any blink phase.
        QCOMPARE(paint()->linesOf(Qt::darkGreen).size(), 0);
    }

    void lightingIsNotExtendedByAFurtherIndication()
    {
        TemplateObject_Full_SimpleGate gate(nullptr, 4);
        QSignalSpy repaint(&gate, SIGNAL(onUpdate_signal()));
        gate.onIndicateStation_slot(5);
        QVERIFY(!gate.isLit());
        // The gate picture is 130 px tall while dark. It is measured again after the gate goes
        // dark to show the lit picture was put back.
        const qint64 nDarkHeight = gate.gatePicture().height();
        QCOMPARE(nDarkHeight, 130);

        gate.onIndicateStation_slot(4);
        QVERIFY(gate.isLit());
        // The second indication comes 1 s into the first lighting. The gate must still go dark
        // within 3 s more, and the repaint count stays at two (on and off), so that indication
        // neither restarted the lighting nor asked for a repaint.
        QTest::qWait(1000);
        gate.onIndicateStation_slot(4);
        QTRY_VERIFY_WITH_TIMEOUT(!gate.isLit(), 3000);
        QCOMPARE(repaint.count(), 2); // on and off, the second indication asked nothing
        QCOMPARE(gate.gatePicture().height(), 130);
    }

    void sensorIntervalsKeepStartOrder()
    {
        TemplateObject_Full_SimpleGate gate(nullptr, 4);
        // Intervals arrive out of order and come back sorted by start time. A second interval
        // starting at 2000 replaces the first one instead of adding a fourth.
        gate.addSensorInterval(2000, 50);
        gate.addSensorInterval(1000, 80);
        gate.addSensorInterval(3000, 10);
        gate.addSensorInterval(2000, 70); // same start: the later duration
        QStringList l;
        for (const TSensorEvent& e : gate.sensorIntervals())
            l << QStringLiteral("%1+%2").arg(e.StartTime).arg(e.Duration);
        QCOMPARE(l, QStringList({"1000+80", "2000+70", "3000+10"}));
        // reset() clears the intervals.
        gate.reset();
        QVERIFY(gate.sensorIntervals().isEmpty());
    }

    void traceOfOverlappingIntervalsAndAnEarlyMarker()
    {
        // From a hand-edited training file: coverings that overlap and a marker
        // before the first of them. Gaps are told as negative numbers, the
        // marker stays near the box.
        ProbeStartGate gate(nullptr, Training::StartType_Normal, Training::RunType_Common, 0, false);
        // The first covering ends at 1000 + 300 = 1300, but the second starts at 1200, so the gap
        // label reads 1200 - 1300 = -100. The durations 300 and 100 are labelled unchanged.
        gate.addSensorInterval(1000, 300);
        gate.addSensorInterval(1200, 100);
        // The marker at 400 ms lies 600 ms before the first start.
        gate.setMarker(400);
        PaintRecorder recorder(800, 600);
        {
            QPainter painter(&recorder);
            gate.paint(&painter, 100, 200);
        }
        // Trace box at (20, 275): lead-in of 10, then 3 ms per pixel from the first start.
        const PaintRecorder::TText* pGap = recorder.findText(QStringLiteral("-100"));
        QVERIFY2(pGap, qPrintable(recorder.texts().join('|')));
        QVERIFY(recorder.findText(QStringLiteral("300")));
        QVERIFY(recorder.findText(QStringLiteral("100")));
        const QList<PaintRecorder::TLine> lRed = recorder.linesOf(Qt::red);
        QCOMPARE(lRed.size(), 1);
        // The expected x uses integer steps on the same 3 ms scale as the coverings: 20 + 133 -
        // 333 + 10 = -170.
        QCOMPARE(lRed.first().line.x1(), qreal(20 + 400 / 3 - 1000 / 3 + 10));
        // The red marker line starts 21 px below the top of the trace box.
        QCOMPARE(lRed.first().line.y1(), qreal(275 + 21));
    }

    void traceCentresALateMarker()
    {
        ProbeStartGate gate(nullptr, Training::StartType_Normal, Training::RunType_Common, 0, false);
        gate.addSensorInterval(3000, 30);
        gate.addSensorInterval(3600, 60);
        gate.setMarker(3660); // 220 px after the first start: more than half the box
        PaintRecorder recorder(800, 600);
        {
            QPainter painter(&recorder);
            gate.paint(&painter, 100, 200);
        }
        // The marker is 220 px past the first start, beyond half of the 200 px box, so the red
        // line is drawn at the box middle, 20 + 100.
        const QList<PaintRecorder::TLine> lRed = recorder.linesOf(Qt::red);
        QCOMPARE(lRed.size(), 1);
        QCOMPARE(lRed.first().line.x1(), qreal(20 + 100)); // the middle of the box
        // The gap label is 3600 - (3000 + 30) = 570.
        const PaintRecorder::TText* pGap = recorder.findText(QStringLiteral("570"));
        QVERIFY2(pGap, qPrintable(recorder.texts().join('|')));
    }

    void runUpdateShowsTheStartAndFinishCoverings()
    {
        // A two-gate common course: start gate id 0, finish gate id 9, 30 m apart.
        TemplateParams oTemplate;
        oTemplate.setRunType(Training::RunType_Common);
        oTemplate.setStartType(Training::StartType_Normal);
        oTemplate.setNrOfStation(2);
        oTemplate.setGateId(0, 0);
        oTemplate.setGateId(1, 9);
        oTemplate.setDistance(0, 30);
        std::unique_ptr<Run> pRun(createRun(nullptr, oTemplate));
        QVERIFY(pRun);
        const StationConnectionStates oAll = StationConnectionStates::allConnected();
        // The start coverings 1000+1500 and 2600+80 end at 2500 and 2680, so the later end, 2680,
        // becomes both marker and run start.
        EventsGroup oStart = group({{1000, 1500}, {2600, 80}}, 1);
        QVERIFY(pRun->processEvent(station::Position_Start, &oStart, oAll));

        TrainingRenderer renderer;
        TemplateObject_Full_StartGate start(&renderer, Training::StartType_Normal, Training::RunType_Common, 0, false);
        // The start entry is bound to station 0. The finish's first entry has no station id, and a
        // second entry for lap 0 is refused.
        start.addEntry(station::Position_Start, 0, 0);
        TemplateObject_Full_FinishGate finish(&renderer, Training::RunType_Common, 9);
        finish.addEntry(station::Position_Finish, station::NoStationID, 0);
        QVERIFY(!finish.addEntry(station::Position_Finish, 9, 0)); // one entry per lap

        // The run holds only start events so far, so the finish trace stays empty.
        start.onUpdateRun_slot(pRun.get(), nullptr);
        finish.onUpdateRun_slot(pRun.get(), nullptr);
        QCOMPARE(start.sensorIntervals().size(), 2);
        QCOMPARE(start.marker(), quint32(2680)); // the static start's latest end
        QCOMPARE(start.runStart(), quint32(2680));
        QVERIFY(finish.sensorIntervals().isEmpty());

        EventsGroup oFinish = group({{6000, 90}, {6110, 110}}, 2);
        QVERIFY(pRun->processEvent(station::Position_Finish, &oFinish, oAll));
        finish.onUpdateRun_slot(pRun.get(), nullptr);
        QCOMPARE(finish.sensorIntervals().size(), 2);
        // The finish marker is 6110, the start of the second covering, not its end at 6220.
        QCOMPARE(finish.marker(), quint32(6110));

        // No run: the trace empties.
        start.onUpdateRun_slot(nullptr, nullptr);
        QVERIFY(start.sensorIntervals().isEmpty());
        QCOMPARE(start.runStart(), quint32(0));
    }

    void captionsAndDistances()
    {
        TrainingRenderer renderer;
        TemplateObject_Full_StartGate start(&renderer, Training::StartType_Normal, Training::RunType_Common, 3, false);
        TemplateObject_Full_StartGate lapStart(&renderer, Training::StartType_Flying, Training::RunType_Lap, 0, true);
        TemplateObject_Full_FinishGate finish(&renderer, Training::RunType_Common, 9);
        // A caption is the side name with the station id in brackets. A lap course's start gate is
        // labelled Start/Finish.
        QCOMPARE(start.caption(), QStringLiteral("Start (3)"));
        QCOMPARE(lapStart.caption(), QStringLiteral("Start/Finish (0)"));
        QCOMPARE(finish.caption(), QStringLiteral("Finish (9)"));
        start.setStationId(9);
        QCOMPARE(start.caption(), QStringLiteral("Start (9)"));
        // The two end gates together are 160 px wide.
        QCOMPARE(start.width() + finish.width(), 160);

        TemplateObject_Full_SimpleDistance unknown(&renderer, -1, true);
        TemplateObject_Full_SimpleDistance known(&renderer, 20, true);
        // A negative distance shows as "-", a known one in metres.
        QCOMPARE(unknown.text(), QStringLiteral("-"));
        QCOMPARE(known.text(), QStringLiteral("20 m"));
        PaintRecorder recorder(800, 600);
        QPainter painter(&recorder);
        QCOMPARE(unknown.paint(&painter, 100, 200), QPoint(100 + 120 + 10, 200)); // no length: 120 px
        known.setLength(300);
        // After setLength(300), the returned next position moves on by the length plus a 10 px
        // gap.
        QCOMPARE(known.paint(&painter, 100, 200), QPoint(100 + 300 + 10, 200));
        painter.end();
        // Only the two distance texts are drawn, in paint order.
        QCOMPARE(recorder.texts(), QStringList({"-", "20 m"}));
    }

private:
    // Replaced in init and reset in cleanup, so each test starts from a new fixture.
    std::unique_ptr<servicesfixture::ServicesInWorkDir> pFixture;
};

QTEST_MAIN(TestTemplateObjects)
#include "tst_templateobjects.moc"
