// The course view: the objects it builds from a template, what it paints, and
// how it follows a run live and feeds the stopwatch window.

#include "eventsfixture.h"
#include "paintrecorder.h"
#include "servicesfixture.h"

#include <player.h>
#include <resulttexts.h>
#include <run.h>
#include <runfactory.h>
#include <templateobjects.h>
#include <templateparams.h>
#include <trainingplayeritem.h>
#include <trainingplayershandler.h>
#include <trainingrenderer.h>

#include <QRegularExpression>
#include <QSignalSpy>
#include <QPointer>
#include <QtTest>

#include <memory>

namespace {
// Gate ids 0, 1, .., the last 9 unless a lap course; 10 m between gates.
TemplateParams makeTemplate(int eRunType, int eStartType, int nStations, int nLaps = 1)
{
    // Drives a TrainingRenderer the way the program does: a template builds the course objects,
    // and a person is shown with runs fed by sensor groups. Link, battery and indication reports
    // reach the gates through the view's slots. The tests read back the object list, the texts
    // painted into a PaintRecorder, grabbed pixels and the onClockWindow_* signals that feed the
    // stopwatch. Helpers in the anonymous namespace build templates, push event groups into a Run
    // and describe the object list as short strings. Tests that add runs first give
    // TrainingPlayersHandler the same template. showFedRun then creates a run, attaches it to the
    // person, feeds it and hands it to the view, in that order.
    TemplateParams t;
    t.setRunType(static_cast<Training::TRunType>(eRunType));
    t.setStartType(static_cast<Training::TStartType>(eStartType));
    t.setNrOfStation(uint(nStations));
    for (int i = 0; i < nStations; ++i) {
        // Only the last of two or more gates on a non-lap course gets id 9. A lone gate, and every
        // gate of a lap course, keeps its index, so a three-gate lap course uses ids 0, 1 and 2.
        const bool bLast = i == nStations - 1 && nStations > 1 && eRunType != Training::RunType_Lap;
        t.setGateId(uint(i), uint8_t(bLast ? 9 : i));
        t.setDistance(uint(i), 10);
    }
    t.setLapRunNrOfLaps(nLaps);
    // Three runs per person, which is why the run info reads {1, 3} for the first run.
    t.setNrOfRuns(3);
    return t;
}

// The session's course: gates 0, 1, 9; 10 + 20 m.
TemplateParams sprintTemplate()
{
    // The distance from gate 1 to gate 9 is set to 20 m, so the sections are 10 m and 20 m and the
    // total is 30 m.
    TemplateParams t = makeTemplate(Training::RunType_Common, Training::StartType_Normal, 3);
    t.setDistance(1, 20);
    t.setTotalDistance(30);
    return t;
}

bool feed(Run* pRun, int ePosition, std::initializer_list<std::pair<quint32, quint32>> lEvents)
{
    // A function-local static: every group in the whole process gets a new id counting up from
    // 100, shared by all tests.
    static quint32 nId = 100;
    EventsGroup oGroup = group(lEvents, nId++);
    // Every station is reported connected, so only the events decide whether the run accepts the
    // group.
    return pRun->processEvent(static_cast<station::TStationPosition>(ePosition), &oGroup,
                              StationConnectionStates::allConnected());
}

// "S D G D F": start, distance, simple gate, finish, in list order.
QString kinds(const TrainingRenderer& view)
{
    QStringList l;
    for (TemplateObject_Base* p : view.objects()) {
        // The first cast that matches decides, so each object gives at most one letter, with start
        // and finish tried before the simple gate. Objects of any other kind add nothing.
        if (qobject_cast<TemplateObject_Full_StartGate*>(p))
            l << "S";
        else if (qobject_cast<TemplateObject_Full_FinishGate*>(p))
            l << "F";
        else if (qobject_cast<TemplateObject_Full_SimpleGate*>(p))
            l << "G";
        else if (qobject_cast<TemplateObject_Full_SimpleDistance*>(p))
            l << "D";
    }
    return l.join(' ');
}

// Each gate's entries "position/station/lap" joined by ',', gates by ' '.
QString entries(const TrainingRenderer& view)
{
    QStringList l;
    for (TemplateObject_Base* p : view.objects()) {
        // Only station objects carry entries. Distances are skipped, so gates stay separated by
        // single spaces.
        if (auto* pGate = qobject_cast<TemplateObject_Full_Station_Base*>(p)) {
            QStringList e;
            for (const TRunGate& g : pGate->entries())
                e << QStringLiteral("%1/%2/%3").arg(int(g.ePosition)).arg(g.nStationID).arg(g.nLapID);
            l << e.join(',');
        }
    }
    return l.join(' ');
}

std::unique_ptr<PaintRecorder> record(TrainingRenderer& view)
{
    // The recorder has the view's size, and render() paints the widget into it whether or not the
    // view is shown.
    auto recorder = std::make_unique<PaintRecorder>(view.width(), view.height());
    view.render(recorder.get());
    return recorder;
}
} // namespace

class TestTrainingRenderer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Q_INIT_RESOURCE(resources);
        // TSpeed is registered so a signal spy can keep the tempo signal's argument.
        qRegisterMetaType<TSpeed>("TSpeed");
    }
    void init()
    {
        pFixture = std::make_unique<servicesfixture::ServicesInWorkDir>();
        // The handler instance is taken in each init and deleted in cleanup, so no person or
        // template outlives a test. The two players get their names back here, after the long-name
        // tests overwrite a surname.
        pPersons = TrainingPlayersHandler::instance();
        oPlayer.sSurname = QStringLiteral("Adams");
        oPlayer.sName = QStringLiteral("Anna");
        oOther.sSurname = QStringLiteral("Brown");
        oOther.sName = QStringLiteral("Bob");
    }
    void cleanup()
    {
        delete pPersons;
        pPersons = nullptr;
        pFixture.reset();
    }

    void courseObjects_data()
    {
        QTest::addColumn<int>("runType");
        QTest::addColumn<int>("stations");
        QTest::addColumn<int>("laps");
        QTest::addColumn<QString>("kinds");
        QTest::addColumn<QString>("entries");
        QTest::addColumn<int>("gatesWidth");
        const int common = Training::RunType_Common, shuttle = Training::RunType_Shuttle, lap = Training::RunType_Lap;
        // The widths fit 80 px per end gate and 20 px per simple gate. Three common gates give 80
        // + 20 + 80 = 180, a lap course has no finish gate, and three lap gates give 80 + 20 + 20
        // = 120.
        QTest::newRow("one gate") << common << 1 << 1 << "S" << "0/0/0" << 80;
        QTest::newRow("two gates") << common << 2 << 1 << "S D F" << "0/0/0 9/9/0" << 160;
        QTest::newRow("three gates") << common << 3 << 1 << "S D G D F" << "0/0/0 1/1/0 9/9/0" << 180;
        QTest::newRow("shuttle") << shuttle << 2 << 1 << "S D F" << "0/0/0 9/9/0" << 160;
        // With three laps on one gate, every lap entry sits on that gate for station 0, laps 0 to
        // 3.
        QTest::newRow("lap, one gate") << lap << 1 << 3 << "S D" << "0/0/0,15/0/1,15/0/2,16/0/3" << 80;
        // A course the engine cannot measure shows its start gate alone.
        QTest::newRow("lap, ten gates") << lap << 10 << 1 << "S D" << "0/0/0" << 80;
        QTest::newRow("lap, three gates, two laps")
            << lap << 3 << 2 << "S D G D G D" << "0/0/0,15/0/1,16/0/2 1/1/0,1/1/1 2/2/0,2/2/1" << 120;
    }

    void courseObjects()
    {
        QFETCH(int, runType);
        QFETCH(int, stations);
        QFETCH(int, laps);
        TrainingRenderer view;
        view.onCreateTemplate_slot(makeTemplate(runType, Training::StartType_Flying, stations, laps));
        QTEST(kinds(view), "kinds");
        QTEST(entries(view), "entries");
        QTEST(view.gatesWidth(), "gatesWidth");

        // Every template reaches the view twice: the second build is the same
        // course, every gate dark again and its link state unknown.
        auto* pFirst = qobject_cast<TemplateObject_Full_Station_Base*>(view.objects().first());
        // The first gate is made receiving and lit, so the rebuild has state to discard.
        pFirst->onSetCommunicationState_slot(0, station::ComState_Receiving);
        pFirst->onIndicateStation_slot(0);
        view.onCreateTemplate_slot(makeTemplate(runType, Training::StartType_Flying, stations, laps));
        QTEST(kinds(view), "kinds");
        QTEST(entries(view), "entries");
        QTEST(view.gatesWidth(), "gatesWidth");
        auto* pAgain = qobject_cast<TemplateObject_Full_Station_Base*>(view.objects().first());
        QVERIFY(!pAgain->isLit());
        // A rebuilt gate reports link state 2, where a gate that has had a receiving report reads
        // 1.
        QCOMPARE(pAgain->linkState(), 2);
    }

    void paintsFromTheFirstTemplateOnAndKeepsACourseOfUnsetType()
    {
        TrainingRenderer view;
        view.resize(1200, 250);
        // Before any template: only the background.
        const QImage empty = view.grab().toImage();
        QCOMPARE(empty.pixelColor(600, 100), empty.pixelColor(10, 10));
        QVERIFY(record(view)->lTexts.isEmpty());

        view.onCreateTemplate_slot(sprintTemplate());
        auto common = record(view);
        const PaintRecorder::TText* pTitle = common->findText(QStringLiteral("Run"));
        QVERIFY(pTitle);
        // The "Run" title of a common course starts at x 240. The shuttle title below starts at
        // 280.
        QCOMPARE(int(pTitle->at.x()), 240);
        QVERIFY(common->findText(QStringLiteral("10 m")));
        QVERIFY(common->findText(QStringLiteral("Start (0)")));
        QVERIFY(common->findText(QStringLiteral("Finish (9)")));

        // A lap template without a start type keeps the straight course, and
        // it is still painted as one.
        TemplateParams oUnset = makeTemplate(Training::RunType_Lap, Training::StartType_None, 3, 2);
        view.onCreateTemplate_slot(oUnset);
        QCOMPARE(kinds(view), QStringLiteral("S D G D F"));
        auto kept = record(view);
        QVERIFY(kept->findText(QStringLiteral("Run")));
        QVERIFY(kept->findText(QStringLiteral("Finish (9)")));

        TrainingRenderer shuttle;
        shuttle.resize(1200, 250);
        shuttle.onCreateTemplate_slot(makeTemplate(Training::RunType_Shuttle, Training::StartType_Normal, 2));
        auto shuttleShot = record(shuttle);
        pTitle = shuttleShot->findText(QStringLiteral("Shuttle Run "));
        QVERIFY(pTitle);
        QCOMPARE(int(pTitle->at.x()), 280);
        // The shuttle arrow spans the view width less 480 px: 1200 - 480 = 720.
        QCOMPARE(shuttle.arrow()->kind(), 2);
        QCOMPARE(shuttle.arrow()->width(), 1200 - 480);
    }

    void aLowViewDrawsTheWholeCourse()
    {
        // The bar above the results table can make the view lower than the
        // course is laid out for: every text is still drawn, within the view.
        TrainingRenderer tall;
        // 246 px is the reference height. At 110 px the course must be drawn at a scale below 1.
        tall.resize(1200, 246);
        TrainingRenderer low;
        low.resize(1200, 110);
        tall.onCreateTemplate_slot(sprintTemplate());
        low.onCreateTemplate_slot(sprintTemplate());
        const auto tallShot = record(tall);
        const auto lowShot = record(low);
        QCOMPARE(lowShot->texts(), tallShot->texts());
        const qreal fScale = low.canvasScale();
        QVERIFY(fScale < 1.0);
        // Each text's box runs from its baseline point up by the ascent and down by the descent,
        // widened by its width, all scaled by canvasScale(). That box must lie inside the low view
        // on both axes.
        for (const PaintRecorder::TText& t : lowShot->lTexts) {
            const QString sWhere = QStringLiteral("%1 at %2,%3").arg(t.sText).arg(t.at.x()).arg(t.at.y());
            QVERIFY2(t.at.y() - t.ascent * fScale >= 0 && t.at.y() + t.descent * fScale <= low.height(),
                     qPrintable(sWhere));
            QVERIFY2(t.at.x() >= 0 && t.at.x() + t.width * fScale <= low.width(), qPrintable(sWhere));
        }
    }

    void narrowViewWithTenGatesKeepsPositiveDistances()
    {
        TrainingRenderer view;
        // The smallest size the view asks for, with the widest common course of ten gates.
        // record() paints once before the distance lengths are read.
        view.resize(view.minimumSizeHint());
        view.onCreateTemplate_slot(makeTemplate(Training::RunType_Common, Training::StartType_Normal, 10));
        record(view);
        for (TemplateObject_Base* p : view.objects())
            if (auto* pDistance = qobject_cast<TemplateObject_Full_SimpleDistance*>(p))
                QVERIFY(pDistance->length() > 0);
    }

    void sprintLiveThenFinished()
    {
        // The person handler gets the same template the view is given before any run is added for
        // the person.
        pPersons->setTemplate(sprintTemplate(), true);
        TrainingRenderer view;
        view.resize(1200, 250);
        view.onCreateTemplate_slot(sprintTemplate());
        view.onSetDisplayMode_slot(TableValues::Time);
        view.onSetInterimMode_slot(TableValues::Individuals);
        // The arguments, as the asserts below read them: elapsed milliseconds, whether the clock
        // runs, the total speed, and a flag that is true once a finished time is shown.
        QSignalSpy clock(&view, SIGNAL(onClockWindow_ClockUpdate_signal(int, bool, double, bool)));
        // Its arguments are references, which a signal spy cannot keep.
        QList<QList<QVariant>> interim;
        connect(&view, &TrainingRenderer::onClockWindow_InterimValuesUpdate_signal,
                [&interim](QString& a, QString& b, QString& c, QString& d, bool e) {
                    interim.append({a, b, c, d, e});
                });
        QSignalSpy runInfo(&view, SIGNAL(onClockWindow_RunInfoUpdate_signal(int, int)));

        TrainingPlayerItem item(nullptr, &oPlayer, 3);
        view.onUpdatePlayer_slot(&item);
        QCOMPARE(view.personText(), QStringLiteral("Adams Anna"));

        // The start coverings end at 2500 and 2680, so the run starts at 2680.
        Run* pRun = showFedRun(view, item, sprintTemplate(), 0, {{1000, 1500}, {2600, 80}});
        QVERIFY(pRun);
        QVERIFY(view.isClockRunning());
        QVERIFY(view.isRunInProgress());
        // Run 1 of the three runs the template allows.
        QCOMPARE(runInfo.last(), QList<QVariant>({1, 3}));
        QTest::qWait(450);
        // An intermediate gate of the same run does not restart the clock.
        QVERIFY(feed(pRun, 1, {{4000, 60}, {4100, 120}, {4300, 40}}));
        view.onUpdateRun_slot(pRun, nullptr);
        clock.clear();
        QTRY_VERIFY(!clock.isEmpty());
        // The live clock counts wall time while the run is under way, so 450 ms after the run was
        // shown it reads at least 400.
        QVERIFY2(clock.last().at(0).toInt() >= 400, qPrintable(clock.last().at(0).toString()));
        QCOMPARE(clock.last().at(1).toBool(), true);
        // While the run is timed, the text is rounded to tenths, with the last two digits zero.
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d+\\.\\d00 s$")).match(view.timeText()).hasMatch(),
                 qPrintable(view.timeText()));
        // First split: 4100 - 2680 = 1420 ms, from the second covering at the intermediate gate.
        // The second split is not known yet.
        QCOMPARE(interim.last().at(1).toString(), QStringLiteral("1.420 s; -NA-"));

        // The person box is red while the run is timed.
        auto running = record(view);
        const PaintRecorder::TText* pName = running->findText(QStringLiteral("Adams Anna"));
        QVERIFY(pName);
        QCOMPARE(pName->color, QColor(Qt::red));
        QVERIFY(running->findText(QStringLiteral("Run#:  1")));

        // The finish coverings start at 6000, 6110 and 6250.
        QVERIFY(feed(pRun, 9, {{6000, 90}, {6110, 110}, {6250, 70}}));
        view.onUpdateRun_slot(pRun, nullptr);
        QVERIFY(!view.isClockRunning());
        QVERIFY(!view.isRunInProgress());
        // Final time: 6110 - 2680 = 3430 ms.
        QCOMPARE(view.timeText(), QStringLiteral("3.430 s"));
        QCOMPARE(clock.last().at(0).toInt(), 3430);
        QCOMPARE(clock.last().at(1).toBool(), false);
        // Total speed: 30 m / 3.43 s = 8.746, shown as 8.75.
        QCOMPARE(QString::number(clock.last().at(2).toDouble(), 'f', 2), QStringLiteral("8.75"));
        QCOMPARE(clock.last().at(3).toBool(), true);
        // The second split is 6110 - 4100 = 2010 ms.
        QCOMPARE(interim.last(), QList<QVariant>({"Split Time", "1.420 s; 2.010 s", "Split Time",
                                                   "1.420 s; 2.010 s", false}));

        // Speeds, and Power leaves the stopwatch as it was.
        view.onSetDisplayMode_slot(TableValues::Speed);
        // Split speeds are 10 / 1.42 = 7.04 and 20 / 2.01 = 9.95. The last argument turns true for
        // speeds.
        QCOMPARE(interim.last(), QList<QVariant>({"Total Speed [m/s]", "8.75", "Split Speed [m/s]", "7.04; 9.95", true}));
        const int nSent = interim.count();
        view.onSetDisplayMode_slot(TableValues::Power);
        view.onSetInterimMode_slot(TableValues::Sums);
        // Neither switching to Power nor changing the interim mode while on Power sends interim
        // values.
        QCOMPARE(interim.count(), nSent);
        view.onSetDisplayMode_slot(TableValues::Time);
        // Back on Time with Sums, the left field holds 1.420 s alone.
        QCOMPARE(interim.last().at(1).toString(), QStringLiteral("1.420 s"));
        view.onSetInterimMode_slot(TableValues::FinalOnly);
        // FinalOnly leaves the left field empty.
        QCOMPARE(interim.last().at(1).toString(), QString());

        // The same person again keeps the run; a null person stops it.
        view.onUpdatePlayer_slot(&item);
        QVERIFY(view.runCopy());
        view.onUpdatePlayer_slot(nullptr);
        QVERIFY(!view.runCopy());
        QCOMPARE(view.personText(), QString());
        QCOMPARE(view.timeText(), QStringLiteral("0.000 s"));
    }

    void longNameIsElidedWithinTheView()
    {
        pPersons->setTemplate(sprintTemplate(), true);
        TrainingRenderer view;
        view.resize(1200, 250);
        view.onCreateTemplate_slot(sprintTemplate());
        QSignalSpy toStopwatch(&view, SIGNAL(onClockWindow_PlayerUpdate_signal(QString)));
        // 11 characters repeated 19 times plus 2, which makes a 211-character surname.
        oPlayer.sSurname = QString::fromUtf8("Übermüller-").repeated(19) + QStringLiteral("Zz");
        TrainingPlayerItem item(nullptr, &oPlayer, 3);
        view.onUpdatePlayer_slot(&item);
        // The whole name is kept and sent: the stopwatch fits it to its own space.
        QCOMPARE(view.personText(), oPlayer.sSurname + QStringLiteral(" Anna"));
        QCOMPARE(toStopwatch.last().at(0).toString(), view.personText());

        auto painted = record(view);
        const PaintRecorder::TText* pName = nullptr;
        for (const PaintRecorder::TText& t : painted->lTexts)
            if (t.sText.startsWith(QString::fromUtf8("Übermüller-")))
                pName = &t;
        QVERIFY(pName);
        // U+2026 is the ellipsis. The painted text is cut to under 150 characters.
        QVERIFY2(pName->sText.endsWith(QChar(0x2026)) && pName->sText.size() < 150, qPrintable(pName->sText));
        // Between the end gates' sensor traces (200 px from each side), not off the view's edges; the
        // recorder measures without hinting, a few pixels wider than the screen.
        QVERIFY2(pName->at.x() >= 200 && pName->at.x() + pName->width <= view.width() - 200,
                 qPrintable(QStringLiteral("%1 + %2").arg(pName->at.x()).arg(pName->width)));
    }

    // The person box and the header line share their height: while a run is
    // shown the name gives way to the run number and the tempo.
    void longNameLeavesTheHeaderReadable_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("tempo");
        QTest::newRow("narrow, run number") << 1000 << false;
        QTest::newRow("laptop, run number and tempo") << 1300 << true;
        QTest::newRow("wide, run number and tempo") << 1900 << true;
    }

    void longNameLeavesTheHeaderReadable()
    {
        QFETCH(int, width);
        QFETCH(bool, tempo);
        const TemplateParams t = sprintTemplate();
        pPersons->setTemplate(t, true);
        TrainingRenderer view;
        view.resize(width, 250);
        view.onCreateTemplate_slot(t);
        oPlayer.sSurname = QString::fromUtf8("Übermüller-").repeated(19) + QStringLiteral("Zz");
        TrainingPlayerItem item(nullptr, &oPlayer, 3);
        view.onUpdatePlayer_slot(&item);
        QVERIFY(showFedRun(view, item, t, 0, {{1000, 1500}, {2600, 80}}));
        // Only the wider rows report a tempo, and only they check where it is drawn.
        if (tempo)
            view.onUpdateRun_TempoInfo_slot(7.5f);

        auto painted = record(view);
        const PaintRecorder::TText* pName = nullptr;
        for (const PaintRecorder::TText& text : painted->lTexts)
            if (text.sText.startsWith(QString::fromUtf8("Übermüller-")))
                pName = &text;
        const PaintRecorder::TText* pRun = painted->findText(QStringLiteral("Run#:  1"));
        QVERIFY(pName && pRun);
        QVERIFY2(pName->sText.endsWith(QChar(0x2026)), qPrintable(pName->sText));
        // The white box reaches 12 px beyond the centred name on either side.
        QVERIFY2(pName->at.x() + pName->width + 12 < pRun->at.x(),
                 qPrintable(QStringLiteral("name ends %1, run number starts %2")
                                .arg(pName->at.x() + pName->width)
                                .arg(pRun->at.x())));
        if (tempo) {
            const PaintRecorder::TText* pTempo = painted->findText(QStringLiteral("Tempo: 7.5 m/s"));
            QVERIFY(pTempo);
            QVERIFY2(pTempo->at.x() + pTempo->width < pName->at.x() - 12,
                     qPrintable(QStringLiteral("tempo ends %1, name starts %2")
                                    .arg(pTempo->at.x() + pTempo->width)
                                    .arg(pName->at.x())));
        }
    }

    void selectingTheSamePersonKeepsTheClock()
    {
        pPersons->setTemplate(sprintTemplate(), true);
        TrainingRenderer view;
        view.onCreateTemplate_slot(sprintTemplate());
        // Reselecting the shown person keeps the running clock. A different person stops it and
        // ends the run in progress.
        TrainingPlayerItem anna(nullptr, &oPlayer, 3);
        TrainingPlayerItem bob(nullptr, &oOther, 3);
        view.onUpdatePlayer_slot(&anna);
        QVERIFY(showFedRun(view, anna, sprintTemplate(), 0, {{1000, 1500}, {2600, 80}}));
        view.onUpdatePlayer_slot(&anna);
        QVERIFY(view.isClockRunning());
        view.onUpdatePlayer_slot(&bob);
        QVERIFY(!view.isClockRunning());
        QVERIFY(!view.isRunInProgress());
        QCOMPARE(view.personText(), QStringLiteral("Brown Bob"));
    }

    void provisionalTimeIsMarkedAndAWithdrawnOneCleared()
    {
        pPersons->setTemplate(sprintTemplate(), true);
        TrainingRenderer view;
        view.resize(1200, 250);
        view.onCreateTemplate_slot(sprintTemplate());
        view.onSetDisplayMode_slot(TableValues::Time);
        view.onSetInterimMode_slot(TableValues::Individuals);
        QSignalSpy clock(&view, SIGNAL(onClockWindow_ClockUpdate_signal(int, bool, double, bool)));
        QStringList lSplits;
        connect(&view, &TrainingRenderer::onClockWindow_InterimValuesUpdate_signal,
                [&lSplits](QString&, QString& sLeft, QString&, QString&, bool) { lSplits << sLeft; });
        TrainingPlayerItem item(nullptr, &oPlayer, 3);
        view.onUpdatePlayer_slot(&item);
        Run* pRun = showFedRun(view, item, sprintTemplate(), 0, {{1000, 1500}, {2600, 80}});
        QVERIFY(pRun);
        QVERIFY(feed(pRun, 1, {{4000, 60}, {4100, 120}, {4300, 40}}));
        QVERIFY(feed(pRun, 9, {{6000, 90}, {6110, 110}, {6250, 70}}));

        // A finish a late report may still change: marked, and unmarked once
        // it is final, the time and the splits the same.
        struct TCase {
            bool bProvisional;
            QColor oColor;
            QString sTip;
        };
        // The marked colour and tooltip come from ResultTexts, so the expected values follow
        // whatever those return.
        const QColor oProvisional = ResultTexts::provisionalColor();
        for (const TCase& c : {TCase{true, oProvisional, ResultTexts::provisionalTip()},
                               TCase{false, QColor(Qt::black), QString()}}) {
            pRun->setProvisional(c.bProvisional);
            // The change reaches the view through onRunChanged_slot; onUpdateRun_slot is not
            // called again.
            view.onRunChanged_slot(pRun, nullptr);
            QCOMPARE(view.isTimeProvisional(), c.bProvisional);
            QCOMPARE(view.toolTip(), c.sTip);
            const PaintRecorder::TText* pTime = record(view)->findText(QStringLiteral("3.430 s"));
            QVERIFY(pTime);
            QCOMPARE(pTime->color, c.oColor);
            // Marking a time changes neither the clock value nor the splits.
            QCOMPARE(clock.last().at(0).toInt(), 3430);
            QCOMPARE(lSplits.last(), QStringLiteral("1.420 s; 2.010 s"));
        }
        // The finish proves somebody else's: the run is under way again, the
        // clock counts on from its start and the final time is gone. A run
        // under way shows no time to mark.
        pRun->setProvisional(true);
        // After the reset, only the start and intermediate groups are fed again, so the run has no
        // finish.
        QVERIFY(pRun->reset(true));
        QVERIFY(feed(pRun, 0, {{1000, 1500}, {2600, 80}}));
        QVERIFY(feed(pRun, 1, {{4000, 60}, {4100, 120}, {4300, 40}}));
        clock.clear();
        view.onRunChanged_slot(pRun, nullptr);
        QVERIFY(view.isClockRunning());
        QVERIFY(view.isRunInProgress());
        QVERIFY(!view.isTimeProvisional());
        QVERIFY(!clock.isEmpty());
        QCOMPARE(clock.last().at(1).toBool(), true);
        // The finished flag is false again while the run is under way.
        QCOMPARE(clock.last().at(3).toBool(), false);
        QVERIFY(view.timeText() != QStringLiteral("3.430 s"));
        QCOMPARE(lSplits.last(), QStringLiteral("1.420 s; -NA-"));

        // The run is withdrawn: neither the view nor the stopwatch keeps it.
        QVERIFY(item.removeRun(0));
        QVERIFY(!view.runCopy());
        QVERIFY(!view.isClockRunning());
        QCOMPARE(view.timeText(), QStringLiteral("0.000 s"));
        QCOMPARE(clock.last().at(0).toInt(), 0);
        QCOMPARE(lSplits.last(), QString());
        // The person stays shown after the run is gone.
        QCOMPARE(view.personText(), QStringLiteral("Adams Anna"));
    }

    void shownPersonRemovedThenRepainted()
    {
        // The engine names nobody before it deletes the persons.
        TrainingRenderer view;
        view.resize(1000, 250);
        view.onCreateTemplate_slot(sprintTemplate());
        auto pItem = std::make_unique<TrainingPlayerItem>(nullptr, &oPlayer, 3);
        view.onUpdatePlayer_slot(pItem.get());
        // The null person is set before the item is destroyed.
        view.onUpdatePlayer_slot(nullptr);
        pItem.reset();
        // The view keeps no pointer to the destroyed person.
        QVERIFY(!view.person());
        // The repaint reads no deleted person: the box is empty and no run is named.
        const QStringList texts = record(view)->texts();
        QVERIFY2(!texts.join('|').contains(QStringLiteral("Adams")), qPrintable(texts.join('|')));
        QVERIFY(!texts.join('|').contains(QStringLiteral("Run#:")));
    }

    void pausedLapRunLeavesNoLapNorRedBox()
    {
        // One gate on a lap course of three laps, so that gate serves as both start and lap gate.
        const TemplateParams t = makeTemplate(Training::RunType_Lap, Training::StartType_Flying, 1, 3);
        pPersons->setTemplate(t, true);
        TrainingRenderer view;
        view.resize(1200, 250);
        view.onCreateTemplate_slot(t);
        QSignalSpy lap(&view, SIGNAL(onClockWindow_LapInfoUpdate_signal(int, int)));
        TrainingPlayerItem item(nullptr, &oPlayer, 3);
        view.onUpdatePlayer_slot(&item);
        Run* pRun = createRun(nullptr, t);
        item.addRun(pRun);
        QVERIFY(feed(pRun, 0, {{1000, 100}}));
        QVERIFY(feed(pRun, 0, {{3000, 100}})); // the one gate is also the lap gate
        view.onUpdateRun_slot(pRun, nullptr);
        // currentLap() reads 1, while the stopwatch signal and the painted text both give lap 2 of
        // 3.
        QCOMPARE(view.currentLap(), 1);
        // Sent without a paint: the stopwatch stays right with the window minimised.
        QCOMPARE(lap.last(), QList<QVariant>({2, 3}));
        QVERIFY(record(view)->findText(QStringLiteral("Lap:  2/3")));

        // PAUSE: the engine takes the run away.
        view.onUpdateRun_slot(nullptr, nullptr);
        QVERIFY(!view.isRunInProgress());
        QCOMPARE(view.currentLap(), 0);
        // {-1, -1} tells the stopwatch there is no lap to show.
        QCOMPARE(lap.last(), QList<QVariant>({-1, -1}));
        auto paused = record(view);
        QVERIFY(!paused->texts().join('|').contains(QStringLiteral("Lap:")));
        const PaintRecorder::TText* pName = paused->findText(QStringLiteral("Adams Anna"));
        QVERIFY(pName);
        QCOMPARE(pName->color, QColor(Qt::black));
        // The paint after the pause sends no new lap info.
        QCOMPARE(lap.last(), QList<QVariant>({-1, -1}));
    }

    void runTempoAndInfoReachTheStopwatchWithoutAPaint()
    {
        TemplateParams t = sprintTemplate();
        pPersons->setTemplate(t, true);
        TrainingRenderer view; // never shown, never painted
        view.onCreateTemplate_slot(t);
        QSignalSpy runInfo(&view, SIGNAL(onClockWindow_RunInfoUpdate_signal(int, int)));
        QSignalSpy tempo(&view, SIGNAL(onClockWindow_TempoInfoUpdate_signal(bool, TSpeed)));
        TrainingPlayerItem item(nullptr, &oPlayer, 3);
        view.onUpdatePlayer_slot(&item);
        QVERIFY(showFedRun(view, item, t, 0, {{1000, 1500}, {2600, 80}}));
        view.onUpdateRun_TempoInfo_slot(7.5f);
        QCOMPARE(runInfo.last(), QList<QVariant>({1, 3}));
        QCOMPARE(tempo.last().at(0).toBool(), true);
        QCOMPARE(tempo.last().at(1).toFloat(), 7.5f);
        // The view is resized only now, so every signal checked above was sent without a paint.
        view.resize(1200, 250);
        // This spy is created before the paint, so any lap info the paint sent would show up in
        // it.
        QSignalSpy lap(&view, SIGNAL(onClockWindow_LapInfoUpdate_signal(int, int)));
        const int nRunInfos = runInfo.count();
        const int nTempos = tempo.count();
        auto painted = record(view);
        const PaintRecorder::TText* pTempo = painted->findText(QStringLiteral("Tempo: 7.5 m/s"));
        QVERIFY(pTempo);
        // A repaint changes nothing, so it tells the stopwatch nothing.
        QCOMPARE(runInfo.count(), nRunInfos);
        QCOMPARE(tempo.count(), nTempos);
        QVERIFY(lap.isEmpty());
        view.onUpdatePlayer_slot(nullptr);
        // With no person, the run info is {-1, -1} and the tempo is switched off.
        QCOMPARE(runInfo.last(), QList<QVariant>({-1, -1}));
        QCOMPARE(tempo.last().at(0).toBool(), false);
    }

    void linkStatesShowOrHideTheGateSymbols_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("usable");
        // States up to "receiving failed" leave the link usable. Disconnecting and disconnected
        // hide the green symbols.
        QTest::newRow("connected") << int(Training::Connected) << true;
        QTest::newRow("receiving") << int(Training::ReceivingOK) << true;
        QTest::newRow("receiving failed") << int(Training::ReceivingFailed) << true;
        QTest::newRow("disconnecting") << int(Training::Disconnecting) << false;
        QTest::newRow("disconnected") << int(Training::Disconnected) << false;
    }

    void linkStatesShowOrHideTheGateSymbols()
    {
        QFETCH(int, state);
        TrainingRenderer view;
        view.resize(1200, 250);
        view.onCreateTemplate_slot(sprintTemplate());
        // Station 1 is the middle gate, objects().at(2) in S D G D F.
        view.onSetStationsCommunicationState_slot(1, station::ComState_Receiving);
        view.onRFMaster_ConnectionStateChange_slot(static_cast<Training::TConnection_state>(state));
        auto* pGate = qobject_cast<TemplateObject_Full_Station_Base*>(view.objects().at(2));
        QCOMPARE(pGate->linkState(), 1);
        QTEST(pGate->isLinkUsable(), "usable");
        QCOMPARE(record(view)->linesOf(Qt::darkGreen).isEmpty(), !pGate->isLinkUsable());

        // A template edited on a running link builds new gates: they know the link
        // as it is, the next report of the station shows them answering.
        QPointer<TemplateObject_Full_Station_Base> pOldGate(pGate);
        TemplateParams oEdited = sprintTemplate();
        // The edited template differs only in total distance. The QPointer turns null because the
        // rebuild deletes the old gate.
        oEdited.setTotalDistance(oEdited.totalDistance + 10);
        view.onCreateTemplate_slot(oEdited);
        QVERIFY(pOldGate.isNull());
        auto* pNewGate = qobject_cast<TemplateObject_Full_Station_Base*>(view.objects().at(2));
        // The new gate learns the current link state at build time. One station report is then
        // enough to show its symbols.
        view.onSetStationsCommunicationState_slot(1, station::ComState_Receiving);
        QTEST(pNewGate->isLinkUsable(), "usable");
        QCOMPARE(record(view)->linesOf(Qt::darkGreen).isEmpty(), !pNewGate->isLinkUsable());
    }

    void litGateShowsInTheGrab()
    {
        TrainingRenderer view;
        view.resize(1200, 250);
        view.onCreateTemplate_slot(sprintTemplate());
        auto* pGate = qobject_cast<TemplateObject_Full_Station_Base*>(view.objects().at(2));
        // Scans every pixel of the grabbed widget for a loose orange: strong red, middling green,
        // little blue.
        auto orangeIn = [&view]() {
            const QImage image = view.grab().toImage();
            for (int x = 0; x < image.width(); ++x)
                for (int y = 0; y < image.height(); ++y) {
                    const QColor c = image.pixelColor(x, y);
                    if (c.red() > 200 && c.green() > 120 && c.green() < 230 && c.blue() < 80)
                        return true;
                }
            return false;
        };
        QVERIFY(!orangeIn());
        view.onIndicateStation_slot(1);
        QVERIFY(pGate->isLit());
        QVERIFY(orangeIn());
    }

    void backwardShuttleSwapsTheEndsAndBack()
    {
        const TemplateParams t = makeTemplate(Training::RunType_Shuttle, Training::StartType_Flying, 2);
        pPersons->setTemplate(t, true);
        TrainingRenderer view;
        view.resize(1200, 250);
        view.onCreateTemplate_slot(t);
        TrainingPlayerItem item(nullptr, &oPlayer, 3);
        view.onUpdatePlayer_slot(&item);

        // The first group comes from the gate with id 9, so the run goes backward.
        QVERIFY(showFedRun(view, item, t, 9, {{1000, 100}}));
        QVERIFY(!view.isForward());
        QCOMPARE(kinds(view), QStringLiteral("F D S"));
        auto* pLeft = qobject_cast<TemplateObject_Full_FinishGate*>(view.objects().first());
        auto* pRight = qobject_cast<TemplateObject_Full_StartGate*>(view.objects().last());
        QCOMPARE(pLeft->caption(), QStringLiteral("Finish (0)"));
        QCOMPARE(pRight->caption(), QStringLiteral("Start (9)"));
        // Both end gates report the backward direction.
        QVERIFY(pLeft->isBackward());
        QVERIFY(pRight->isBackward());
        // The trainer sees the finish on the left and the start on the right.
        auto backward = record(view);
        const PaintRecorder::TText* pFinish = backward->findText(QStringLiteral("Finish (0)"));
        const PaintRecorder::TText* pStart = backward->findText(QStringLiteral("Start (9)"));
        QVERIFY(pFinish && pStart);
        // Painted left to right: Finish (0) comes before Start (9).
        QVERIFY(pFinish->at.x() < pStart->at.x());

        // A new run started at gate 0 turns the course forward again and restores the captions.
        QVERIFY(showFedRun(view, item, t, 0, {{5000, 100}}));
        QVERIFY(view.isForward());
        QCOMPARE(kinds(view), QStringLiteral("S D F"));
        QCOMPARE(qobject_cast<TemplateObject_Full_StartGate*>(view.objects().first())->caption(),
                 QStringLiteral("Start (0)"));
        QVERIFY(!qobject_cast<TemplateObject_Full_Station_Base*>(view.objects().first())->isBackward());
    }

    void clearEmptiesTracesAndTheStopwatch()
    {
        pPersons->setTemplate(sprintTemplate(), true);
        TrainingRenderer view;
        view.onCreateTemplate_slot(sprintTemplate());
        QSignalSpy cleared(&view, SIGNAL(onClockWindow_Clear_signal()));
        QSignalSpy person(&view, SIGNAL(onClockWindow_PlayerUpdate_signal(QString)));
        TrainingPlayerItem item(nullptr, &oPlayer, 3);
        view.onUpdatePlayer_slot(&item);
        QVERIFY(showFedRun(view, item, sprintTemplate(), 0, {{1000, 1500}, {2600, 80}}));
        auto* pStart = qobject_cast<TemplateObject_Full_Station_Base*>(view.objects().first());
        QCOMPARE(pStart->sensorIntervals().size(), 2);

        view.onClear_slot();
        QVERIFY(pStart->sensorIntervals().isEmpty());
        QVERIFY(!view.isClockRunning());
        QCOMPARE(view.timeText(), QStringLiteral("0.000 s"));
        QCOMPARE(cleared.count(), 1);
        // Clear also sends the stopwatch an empty person name.
        QCOMPARE(person.last().at(0).toString(), QString());
    }

    void shotsOfALapCourseAndABackwardShuttle()
    {
        // Pictures for a look by eye (with QUENDAL_SHOTS_DIR set).
        const QString sDir = qEnvironmentVariable("QUENDAL_SHOTS_DIR");
        if (sDir.isEmpty())
            QSKIP("QUENDAL_SHOTS_DIR not set");
        const TemplateParams lapTemplate = makeTemplate(Training::RunType_Lap, Training::StartType_Flying, 3, 3);
        pPersons->setTemplate(lapTemplate, true);
        TrainingRenderer lap;
        lap.resize(1400, 250);
        lap.onCreateTemplate_slot(lapTemplate);
        TrainingPlayerItem item(nullptr, &oPlayer, 3);
        lap.onUpdatePlayer_slot(&item);
        // The link is up, and every station is receiving with a 4200 mV battery, so arrows and the
        // 25% text appear in the picture.
        lap.onRFMaster_ConnectionStateChange_slot(Training::ReceivingOK);
        for (station::TStationID id : {0, 1, 2}) {
            lap.onSetStationsCommunicationState_slot(id, station::ComState_Receiving);
            station::TStationBatteryState s;
            s.nVoltage = 4200;
            lap.onSetStationBatteryState_slot(id, s);
        }
        QVERIFY(showFedRun(lap, item, lapTemplate, 0, {{1000, 120}, {1200, 60}}));
        // Gate 1 is lit when the picture is taken.
        lap.onIndicateStation_slot(1);
        QVERIFY(lap.grab().save(QDir(sDir).filePath(QStringLiteral("course-lap.png"))));

        const TemplateParams t = makeTemplate(Training::RunType_Shuttle, Training::StartType_Flying, 3);
        pPersons->setTemplate(t, true);
        TrainingRenderer shuttle;
        shuttle.resize(1400, 250);
        shuttle.onCreateTemplate_slot(t);
        TrainingPlayerItem other(nullptr, &oOther, 3);
        shuttle.onUpdatePlayer_slot(&other);
        QVERIFY(showFedRun(shuttle, other, t, 9, {{1000, 80}, {1150, 40}}));
        QVERIFY(shuttle.grab().save(QDir(sDir).filePath(QStringLiteral("course-shuttle-backward.png"))));
    }

private:
    // A new run of template t for the person, fed one group of events at the
    // gate position and then shown; null when the person or the run refuses it.
    Run* showFedRun(TrainingRenderer& view, TrainingPlayerItem& item, const TemplateParams& t, int ePosition,
                    std::initializer_list<std::pair<quint32, quint32>> lEvents)
    {
        Run* pRun = createRun(nullptr, t);
        if (!item.addRun(pRun) || !feed(pRun, ePosition, lEvents))
            return nullptr;
        // The view is given the run only after its events are in.
        view.onUpdateRun_slot(pRun, nullptr);
        return pRun;
    }

    std::unique_ptr<servicesfixture::ServicesInWorkDir> pFixture;
    // Taken from TrainingPlayersHandler::instance() in init and deleted in cleanup.
    TrainingPlayersHandler* pPersons = nullptr;
    // Named in init. The long-name tests overwrite the surname, and the next init restores it.
    Player oPlayer{0u};
    Player oOther{0u};
};

QTEST_MAIN(TestTrainingRenderer)
#include "tst_trainingrenderer.moc"
