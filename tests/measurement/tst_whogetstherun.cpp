// Who gets which run when reports come late, runners overlap, one stops, or
// somebody crosses a gate: each case is played by the receiver emulator through
// the real link, station handler and persons handler, beside a control row of
// the same sprints with the reports in time, or without the stray or the stop.
// Each athlete must end with their own time or no time (never another sprint's),
// named in the results table's note exactly when they ran and kept no time; the
// training is then saved, opened again and compared again.

#include "trainingenginefixture.h"

namespace {

// The runs that kept a time, as runsText writes them; "" for none.
QString timedRuns(const TrainingPlayersHandler* pPersons, uint nId)
{
    QStringList lRuns = runsText(pPersons, nId).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    lRuns.removeAll(QStringLiteral("-"));
    return lRuns.join(' ');
}

// Start at 0 m, finish at 30 m, nothing between.
TemplateParams startAndFinishCourse()
{
    TemplateParams oTemplate = servicesfixture::twoGateCourse();
    oTemplate.setName(QStringLiteral("Sprint 30"));
    oTemplate.setDistance(0, 30);
    oTemplate.setTotalDistance(30);
    oTemplate.setNrOfRuns(3);
    return oTemplate;
}

// The master time of the scenario's last event.
int lastEventMs(const QString& sScenario)
{
    EmulatorScenario oScenario;
    if (!oScenario.parse(sScenario))
        return 0;
    int nLast = 0;
    for (const TScenarioEvent& ev : oScenario.events())
        nLast = qMax(nLast, int(ev.nTimeMs + ev.nDurationMs));
    return nLast;
}

} // namespace

class TestWhoGetsTheRun : public QObject, private TrainingEngineFixture
{
    Q_OBJECT

private slots:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void eachAthleteKeepsTheirOwnTime_data();
    void eachAthleteKeepsTheirOwnTime();
};

void TestWhoGetsTheRun::eachAthleteKeepsTheirOwnTime_data()
{
    // The first athlete is chosen before the scenario plays; the second (who
    // carries tag 0A0B0C0D0E) is chosen by a click at nClickAt (scenario ms;
    // -1: no click) or by a tag read in the scenario. Gates 11, 12 and 13 stand
    // at 0, 10 and 30 m; on the course "start and finish" gates 11 and 12 at 0
    // and 30 m. Each expected list holds the accepted outcomes, "" for no time;
    // an empty list: that athlete does not run.
    QTest::addColumn<QString>("sCourse");
    QTest::addColumn<QString>("sFirst");
    QTest::addColumn<QString>("sSecond");
    QTest::addColumn<int>("nClickAt");
    QTest::addColumn<QString>("sScenario");
    QTest::addColumn<QStringList>("lFirst");
    QTest::addColumn<QStringList>("lSecond");

    const QString sFlying = QStringLiteral("flying");
    const QString sAnn = QStringLiteral("Adams Ann");
    const QString sBob = QStringLiteral("Brown Bob");
    const QStringList lNone;
    const QStringList l3300 = {QStringLiteral("3300:1100/2200")};

    // Ann 1000 -> 2200 -> 4700, Bob (chosen at 2600) 3000 -> 4200 -> 6900: both
    // 3700 (1200 + 2500). Bob's finish is listed first, so the finish station
    // reports it first and Ann's some 2.7 s late, after it: her pace must not
    // have her taken as having missed the finish before a late report could come.
    const QString sAStarts = QStringLiteral("1000 pass 11 80\n2200 pass 12 80\n3000 pass 11 80\n4200 pass 12 80\n");
    const QStringList lA3700 = {QStringLiteral("3700:1200/2500")};
    QTest::newRow("A: finish reported late, after the next runner's")
        << sFlying << sAnn << sBob << 2600 << sAStarts + "6900 pass 13 80\n4700 pass 13 80\n" << lA3700
        << QStringList {QStringLiteral("3900:1200/2700")};
    QTest::newRow("A control: finish reported in time")
        << sFlying << sAnn << sBob << 2600 << sAStarts + "4700 pass 13 80\n6900 pass 13 80\n" << lA3700
        << QStringList {QStringLiteral("3900:1200/2700")};

    // Ann 1000 -> 2200 -> 4600, somebody crossing the finish at 5400; her
    // finish is listed after a crossing there at 15000, so the finish station
    // reports it some 10 s late, later than a report can come, once her run
    // has closed with the crossing's 4400: that time is not hers, and the
    // run is not kept. In time, her 3600 stands.
    const QString sAnnAlone = QStringLiteral("1000 pass 11 80\n2200 pass 12 80\n5400 pass 13 80\n");
    QTest::newRow("her finish reported later than a report can come")
        << sFlying << sAnn << sBob << -1 << sAnnAlone + "15000 pass 13 80\n4600 pass 13 80\n" << QStringList {QString()}
        << lNone;
    QTest::newRow("her finish reported later than a report can come control: in time")
        << sFlying << sAnn << sBob << -1 << sAnnAlone + "4600 pass 13 80\n15000 pass 13 80\n"
        << QStringList {QStringLiteral("3600:1200/2400")} << lNone;

    // A stray crosses the start at 1000 with Ann chosen; her real start at 9000
    // is listed after Bob's, so the start station reports it some 2.5 s late,
    // after Bob was chosen (10500) and his start (11000) was reported: it is
    // still hers. Ann 9000 -> 10300 -> 12800: 3800 (1300 + 2500); Bob 11000 ->
    // 12100 -> 14300: 3300.
    const QString sBRest =
        QStringLiteral("10300 pass 12 80\n12100 pass 12 80\n12800 pass 13 80\n14300 pass 13 80\n");
    const QStringList lB3800 = {QStringLiteral("3800:1300/2500")};
    QTest::newRow("B: start reported late, after the next choice and start")
        << sFlying << sAnn << sBob << 10500 << "1000 pass 11 80\n11000 pass 11 80\n9000 pass 11 80\n" + sBRest
        << lB3800 << l3300;
    QTest::newRow("B control: start reported in time")
        << sFlying << sAnn << sBob << 10500 << "1000 pass 11 80\n9000 pass 11 80\n11000 pass 11 80\n" + sBRest
        << lB3800 << l3300;

    // Nothing between start and finish; Bob is chosen (4020) after Ann's
    // finish (4000) and sent after it: Ann 1000 -> 4000, Bob 4100 -> 7100, both
    // 3000. Ann's finish reported 1.5 s late, after Bob's start. A finish
    // reaches the application a report or two after the passage, so in the
    // control Bob goes 0.5 s later, once her finish is in: 4600 -> 7600.
    const QStringList l3000 = {QStringLiteral("3000:3000")};
    QTest::newRow("C: start and finish only, finish reported late")
        << "start and finish" << sAnn << sBob << 4020
        << "1000 pass 11 80\n3900 delay 12 1600\n4000 pass 12 80\n4100 pass 11 80\n7100 pass 12 80\n" << l3000 << l3000;
    QTest::newRow("C control: start and finish only, in time")
        << "start and finish" << sAnn << sBob << 4020 << "1000 pass 11 80\n4000 pass 12 80\n4600 pass 11 80\n7600 pass 12 80\n"
        << l3000 << l3000;

    // Ann passes the split and is called back, nobody chosen: she starts again
    // at 5000 -> 6200 -> 8700: 3700, never 7700 from her first start.
    QTest::newRow("E: called back after the split, starts again")
        << sFlying << sAnn << sBob << -1
        << "1000 pass 11 80\n2200 pass 12 80\n5000 pass 11 80\n6200 pass 12 80\n8700 pass 13 80\n" << lA3700 << lNone;
    QTest::newRow("E control: one run")
        << sFlying << sAnn << sBob << -1 << "1000 pass 11 80\n2200 pass 12 80\n4700 pass 13 80\n" << lA3700 << lNone;

    // Ann 1000 -> 2100 -> 4300, nobody chosen; her split reported 1.7 s late,
    // after a stray start crossing at 3400 that is stamped after it: both her
    // total and her split stay hers.
    const QString sStray = QStringLiteral("1000 pass 11 80\n2100 pass 12 80\n3400 pass 11 80\n4300 pass 13 80\n");
    QTest::newRow("late split, a stray start stamped after it and reported before it")
        << sFlying << sAnn << sBob << -1 << "2000 delay 12 1800\n" + sStray << l3300 << lNone;
    QTest::newRow("late split control: split in time") << sFlying << sAnn << sBob << -1 << sStray << l3300 << lNone;

    // The coach's week, times 9 s earlier than on the coach's clock.
    // Nørgaard 1000 -> 2100, then he stops; Rossi, clicked at 2300 during his
    // run, 2500 -> 3600 -> 5800: Nørgaard no time, Rossi 3300.
    const QString sNorgaard = QStringLiteral("Nørgaard Jens");
    const QString sRossi = QStringLiteral("Rossi Marco");
    const QString sRossiRuns = QStringLiteral("1000 pass 11 80\n2100 pass 12 80\n2500 pass 11 80\n3600 pass 12 80\n");
    QTest::newRow("a runner who stops, the next one clicked during his run")
        << sFlying << sNorgaard << sRossi << 2300 << sRossiRuns + "5800 pass 13 80\n" << QStringList {QString()} << l3300;
    QTest::newRow("a runner who stops control: he finishes")
        << sFlying << sNorgaard << sRossi << 2300 << sRossiRuns + "4300 pass 13 80\n5800 pass 13 80\n" << l3300 << l3300;

    // Ødegård 1000 -> 2100 -> 4300, somebody crosses the split 0.7 s after him.
    const QString sOdegard = QStringLiteral("Ødegård Ingrid");
    QTest::newRow("a stray at the split 0.7 s after the runner")
        << sFlying << sOdegard << sBob << -1 << "1000 pass 11 80\n2100 pass 12 80\n2800 pass 12 80\n4300 pass 13 80\n"
        << l3300 << lNone;
    QTest::newRow("a stray at the split control: no stray")
        << sFlying << sOdegard << sBob << -1 << "1000 pass 11 80\n2100 pass 12 80\n4300 pass 13 80\n" << l3300 << lNone;

    // Static start, nobody chosen: Åström leaves the beam at 2000 -> 3100 ->
    // 5300; somebody stands in the start beam 3500 - 5000 meanwhile.
    const QString sAstrom = QStringLiteral("Åström Kjell");
    QTest::newRow("static start, somebody in the beam after the split")
        << "static" << sAstrom << sBob << -1 << "1000 pass 11 1000\n3100 pass 12 80\n3500 pass 11 1500\n5300 pass 13 80\n"
        << l3300 << lNone;
    QTest::newRow("static start control: nobody in the beam")
        << "static" << sAstrom << sBob << -1 << "1000 pass 11 1000\n3100 pass 12 80\n5300 pass 13 80\n" << l3300
        << lNone;

    // Bernard 1000 -> 2100 -> 4300, somebody crosses the finish 0.4 s before
    // him: his 3300, or no time named in the table; never 2900.
    const QString sBernard = QStringLiteral("Bernard Luc");
    QTest::newRow("a stray at the finish 0.4 s before the runner")
        << sFlying << sBernard << sBob << -1 << "1000 pass 11 80\n2100 pass 12 80\n3900 pass 13 80\n4300 pass 13 80\n"
        << QStringList {QStringLiteral("3300:1100/2200"), QString()} << lNone;
    // 0.2 s before him the crossing fits his pace as well as his own finish:
    // no time, and the note says the passages could be read otherwise.
    QTest::newRow("a stray at the finish 0.2 s before the runner")
        << sFlying << sBernard << sBob << -1 << "1000 pass 11 80\n2100 pass 12 80\n4100 pass 13 80\n4300 pass 13 80\n"
        << QStringList {QString()} << lNone;
    QTest::newRow("a stray at the finish control: no stray")
        << sFlying << sBernard << sBob << -1 << "1000 pass 11 80\n2100 pass 12 80\n4300 pass 13 80\n" << l3300 << lNone;
    // 0.5 s before him, 0.4 and 0.8 s after: his pace tells his own finish.
    QTest::newRow("a stray at the finish 0.5 s before the runner")
        << sFlying << sBernard << sBob << -1 << "1000 pass 11 80\n2100 pass 12 80\n3800 pass 13 80\n4300 pass 13 80\n"
        << l3300 << lNone;
    QTest::newRow("a stray at the finish 0.4 s after the runner")
        << sFlying << sBernard << sBob << -1 << "1000 pass 11 80\n2100 pass 12 80\n4300 pass 13 80\n4700 pass 13 80\n"
        << l3300 << lNone;
    QTest::newRow("a stray at the finish 0.8 s after the runner")
        << sFlying << sBernard << sBob << -1 << "1000 pass 11 80\n2100 pass 12 80\n4300 pass 13 80\n5100 pass 13 80\n"
        << l3300 << lNone;

    // Alone, Ann eases off: 1000 -> 2100 -> 5510, her second leg 55 % longer
    // than her split's pace gives (the give-up is at 6900): her time. The
    // control keeps the pace.
    QTest::newRow("a runner alone eases off")
        << sFlying << sAnn << sBob << -1 << "1000 pass 11 80\n2100 pass 12 80\n5510 pass 13 80\n"
        << QStringList {QStringLiteral("4510:1100/3410")} << lNone;
    // Easing off 40 % (1000 -> 2100 -> 5180), somebody crosses the finish 0.4 s
    // before her: off her pace, her pace cannot tell the two crossings apart.
    // No time, never 3780.
    QTest::newRow("a runner who eases off, a stray at the finish 0.4 s before her")
        << sFlying << sAnn << sBob << -1 << "1000 pass 11 80\n2100 pass 12 80\n4780 pass 13 80\n5180 pass 13 80\n"
        << QStringList {QString()} << lNone;
    QTest::newRow("a runner alone eases off control: her pace")
        << sFlying << sAnn << sBob << -1 << "1000 pass 11 80\n2100 pass 12 80\n4300 pass 13 80\n" << l3300 << lNone;

    // Ann crosses the start at 1000 and pulls up; Bob, clicked 0.4 s later, is
    // sent 0.9 s after her: 1900 -> 3050 -> 5300, 3400 (1150 + 2250). In the
    // control he is sent 6 s after her.
    QTest::newRow("the athlete behind one who pulled up")
        << sFlying << sAnn << sBob << 1400 << "1000 pass 11 80\n1900 pass 11 80\n3050 pass 12 80\n5300 pass 13 80\n"
        << QStringList {QString()} << QStringList {QStringLiteral("3400:1150/2250")};
    // From a static start: Ann leaves the start at 1000 and pulls up; Bob
    // leaves it at 1950: 1950 -> 3250 -> 6100, 4150 (1300 + 2850), his second
    // leg slower than his first. Read as Ann's, the passages would have had
    // the coach send Bob before she passed the first gate.
    QTest::newRow("the athlete behind one who pulled up, static")
        << "static" << sAnn << sBob << 1400 << "920 pass 11 80\n1870 pass 11 80\n3250 pass 12 80\n6100 pass 13 80\n"
        << QStringList {QString()} << QStringList {QStringLiteral("4150:1300/2850")};
    QTest::newRow("the athlete behind one who pulled up control: sent 6 s after")
        << sFlying << sAnn << sBob << 1400 << "1000 pass 11 80\n7000 pass 11 80\n8150 pass 12 80\n10400 pass 13 80\n"
        << QStringList {QString()} << QStringList {QStringLiteral("3400:1150/2250")};

    // Peña 1000 -> 2100 -> 4400, somebody crosses the start 0.5 s behind her:
    // her 3400 (1100 + 2300), never 2900 from the crossing.
    const QString sPena = QStringLiteral("Peña Lucía");
    QTest::newRow("somebody crosses the start 0.5 s behind the runner")
        << sFlying << sPena << sBob << -1 << "1000 pass 11 80\n1500 pass 11 80\n2100 pass 12 80\n4400 pass 13 80\n"
        << QStringList {QStringLiteral("3400:1100/2300")} << lNone;
    QTest::newRow("somebody crosses the start control: nobody")
        << sFlying << sPena << sBob << -1 << "1000 pass 11 80\n2100 pass 12 80\n4400 pass 13 80\n"
        << QStringList {QStringLiteral("3400:1100/2300")} << lNone;
    // Her split 1.7 s (1000 -> 2700 -> 6100), somebody crosses the start 0.2 s
    // behind her: her legs from the crossing fit a sprinter as well as her own
    // do. No time, named in the table; never 4900 from the crossing.
    QTest::newRow("somebody crosses the start 0.2 s behind the runner")
        << sFlying << sPena << sBob << -1 << "1000 pass 11 80\n1200 pass 11 80\n2700 pass 12 80\n6100 pass 13 80\n"
        << QStringList {QString()} << lNone;

    // Ødegård 1000 -> 2110 -> 4380, somebody crosses the split 0.2 s before
    // her: her pace fits the crossing (910, then 2470) about as well as her own
    // split, but both readings give her the same start and finish. Her time,
    // its split cells empty as for a missed split; never 910 from the crossing.
    QTest::newRow("a stray at the split 0.2 s before the runner")
        << sFlying << sOdegard << sBob << -1 << "1000 pass 11 80\n1910 pass 12 80\n2110 pass 12 80\n4380 pass 13 80\n"
        << QStringList {QStringLiteral("3380:0/0")} << lNone;
    QTest::newRow("a stray at the split 0.2 s before control: no stray")
        << sFlying << sOdegard << sBob << -1 << "1000 pass 11 80\n2110 pass 12 80\n4380 pass 13 80\n"
        << QStringList {QStringLiteral("3380:1110/2270")} << lNone;
    // Her second leg faster than her split's pace (1000 -> 2100 -> 4100),
    // somebody crossing the split 0.15 s before her: the crossing would keep
    // her legs steadier, hers is the later passage. Her time, its split cells
    // empty; never 950 from the crossing.
    QTest::newRow("a stray at the split 0.15 s before a runner with a faster second leg")
        << sFlying << sOdegard << sBob << -1 << "1000 pass 11 80\n1950 pass 12 80\n2100 pass 12 80\n4100 pass 13 80\n"
        << QStringList {QStringLiteral("3100:0/0")} << lNone;
    QTest::newRow("a stray at the split before a runner with a faster second leg control: no stray")
        << sFlying << sOdegard << sBob << -1 << "1000 pass 11 80\n2100 pass 12 80\n4100 pass 13 80\n"
        << QStringList {QStringLiteral("3100:1100/2000")} << lNone;
    QTest::newRow("a stray at the split 0.3 s after the runner")
        << sFlying << sOdegard << sBob << -1 << "1000 pass 11 80\n2110 pass 12 80\n2410 pass 12 80\n4380 pass 13 80\n"
        << QStringList {QStringLiteral("3380:1110/2270")} << lNone;

    // Maier starts at 1000 -> 2100 -> 4300; Novák swipes his tag at the start
    // 0.3 s after her start, and the start station's reports are held until
    // 2500, so the read comes before her start (and after her split). Her start
    // stays hers; Novák gets the next: 5000 -> 6100 -> 8300.
    const QString sMaier = QStringLiteral("Maier Anna");
    const QString sNovak = QStringLiteral("Novák Petr");
    const QString sMaierRuns = QStringLiteral("900 delay 11 1600\n1000 pass 11 80\n2100 pass 12 80\n4300 pass 13 80\n"
                                              "5000 pass 11 80\n6100 pass 12 80\n8300 pass 13 80\n");
    QTest::newRow("a tag read at the start reported before the previous runner's start")
        << sFlying << sMaier << sNovak << -1 << sMaierRuns + "1300 rfid 11 0A0B0C0D0E\n" << l3300 << l3300;
    QTest::newRow("a tag read at the start control: read 2 s later")
        << sFlying << sMaier << sNovak << -1 << sMaierRuns + "3300 rfid 11 0A0B0C0D0E\n" << l3300 << l3300;

    // Ann 1000 -> 2200 -> 4700; Bob swipes his tag at the start at 2000 and
    // goes: 2500 -> 3700 -> 6100 (3600: 1200 + 2400). The start station's
    // reports, held back from before the swipe, bring the read together with
    // his start, after it: his start is still his. (A scenario's tag read
    // from 2 s on may come up to 5 % early or late.)
    const QString sSwipeAndGo = QStringLiteral("1000 pass 11 80\n2200 pass 12 80\n4700 pass 13 80\n2000 rfid 11 0A0B0C0D0E\n"
                                               "2500 pass 11 80\n3700 pass 12 80\n6100 pass 13 80\n");
    const QStringList lSwiper = {QStringLiteral("3600:1200/2400")};
    QTest::newRow("the swiper goes, the tag reported 0.7 s late")
        << sFlying << sAnn << sBob << -1 << "1890 delay 11 810\n" + sSwipeAndGo << lA3700 << lSwiper;
    QTest::newRow("the swiper goes control: the tag in time")
        << sFlying << sAnn << sBob << -1 << sSwipeAndGo << lA3700 << lSwiper;
    QTest::newRow("the swiper goes, the tag reported 1.2 s late")
        << sFlying << sAnn << sBob << -1 << "1890 delay 11 1310\n" + sSwipeAndGo << lA3700 << lSwiper;
    QTest::newRow("the swiper goes, the start reports held back 1.5 s")
        << sFlying << sAnn << sBob << -1 << "1890 delay 11 1500\n" + sSwipeAndGo << lA3700 << lSwiper;

    // Ann, chosen, flies in through the start 1700 -> 2800 -> 5000 as Bob
    // swipes his tag there (2000) to run next: the start is hers.
    const QString sFlyingIn = QStringLiteral("1700 pass 11 80\n2000 rfid 11 0A0B0C0D0E\n2800 pass 12 80\n5000 pass 13 80\n");
    QTest::newRow("the runner flying in, the tag reported 0.7 s late")
        << sFlying << sAnn << sBob << -1 << "1790 delay 11 910\n" + sFlyingIn << l3300 << lNone;
    QTest::newRow("the runner flying in control: the tag in time")
        << sFlying << sAnn << sBob << -1 << sFlyingIn << l3300 << lNone;
    QTest::newRow("the runner flying in, the tag reported 1.2 s late")
        << sFlying << sAnn << sBob << -1 << "1790 delay 11 1410\n" + sFlyingIn << l3300 << lNone;
    QTest::newRow("the runner flying in, the start reports held back 1.5 s")
        << sFlying << sAnn << sBob << -1 << "1650 delay 11 1500\n" + sFlyingIn << l3300 << lNone;

    // Ann runs 1000 -> 2100 -> 4300 and again, unchosen, 5000 -> 6100 -> 8300;
    // Bob swipes at the start once the station has reported her second start:
    // it was over before the read. Her second start crossing comes 0.7 s after
    // her finish, sooner than anyone runs back 30 m to the start: it is not
    // her repeat, nor are the passages after it.
    const QString sAnnTwice = QStringLiteral("1000 pass 11 80\n2100 pass 12 80\n4300 pass 13 80\n"
                                             "5000 pass 11 80\n6100 pass 12 80\n8300 pass 13 80\n");
    const QStringList lOnce = {QStringLiteral("3300:1100/2200")};
    QTest::newRow("a tag read at the start after a runner's repeat start")
        << sFlying << sAnn << sBob << -1 << sAnnTwice + "5600 rfid 11 0A0B0C0D0E\n" << lOnce << lNone;
    QTest::newRow("a tag read at the start after a runner's repeat start control: no tag")
        << sFlying << sAnn << sBob << -1 << sAnnTwice << lOnce << lNone;
    // The same with her repeat 2.7 s after her finish: hers, the read after it
    // too late to make it Bob's.
    const QString sAnnBack = QStringLiteral("1000 pass 11 80\n2100 pass 12 80\n4300 pass 13 80\n"
                                            "7000 pass 11 80\n8100 pass 12 80\n10300 pass 13 80\n");
    const QStringList lTwice = {QStringLiteral("3300:1100/2200 3300:1100/2200")};
    QTest::newRow("a tag read at the start after a runner's repeat start, back in time")
        << sFlying << sAnn << sBob << -1 << sAnnBack + "7600 rfid 11 0A0B0C0D0E\n" << lTwice << lNone;
    QTest::newRow("a tag read at the start after a runner's repeat start, back in time control: no tag")
        << sFlying << sAnn << sBob << -1 << sAnnBack << lTwice << lNone;
}

void TestWhoGetsTheRun::eachAthleteKeepsTheirOwnTime()
{
    QFETCH(QString, sCourse);
    QFETCH(QString, sFirst);
    QFETCH(QString, sSecond);
    QFETCH(int, nClickAt);
    QFETCH(QString, sScenario);
    QFETCH(QStringList, lFirst);
    QFETCH(QStringList, lSecond);

    renamePerson(nAnn, sFirst);
    renamePerson(nBob, sSecond);
    if (sCourse == QLatin1String("start and finish"))
        QVERIFY(startTraining(startAndFinishCourse()));
    else
        QVERIFY(startTraining(threeGateCourse(QStringLiteral("Sprint 30"),
                                      sCourse == QLatin1String("static") ? Training::StartType_Normal
                                                                         : Training::StartType_Flying,
                                      10, 30)));
    pPersons->selectPlayerRun(nAnn, -1);
    QStringList lNotes;
    connect(pPersons, &TrainingPlayersHandler::onRunNote_signal, this,
            [&lNotes](const QString& sNote) { lNotes << sNote; });

    play(sScenario);
    if (nClickAt >= 0) {
        QVERIFY(QTest::qWaitFor([this, nClickAt]() { return qint32(pEmulator->masterClock() - nBase) >= nClickAt; },
                                nClickAt + 5000));
        pPersons->selectPlayerRun(nBob, -1);
    }
    // Past the last passage by more than a report can be late.
    const int nEnd = lastEventMs(sScenario) + 3500;
    QVERIFY(QTest::qWaitFor([this, nEnd]() { return qint32(pEmulator->masterClock() - nBase) > nEnd; }, nEnd + 10000));
    // A run without a finish is given up once no report can still bring one
    // (the runner long overdue by the pace): every run is then finished or gone.
    const auto allClosed = [this]() {
        for (uint nId : { nAnn, nBob }) {
            const TrainingPlayerItem* pItem = pPersons->playerItemById(nId);
            for (int r = 0; pItem && r < pItem->runCount(); ++r) {
                if (!pItem->run(r)->isFinished())
                    return false;
            }
        }
        return !pPersons->isRunInProgress();
    };
    const bool bClosed = QTest::qWaitFor(allClosed, 15000);
    disconnect(pPersons, nullptr, this, nullptr);

    const QString sFirstRuns = runsText(pPersons, nAnn);
    const QString sSecondRuns = runsText(pPersons, nBob);
    const QString sSeen = QStringLiteral("%1: \"%2\", %3: \"%4\", notes: %5%6")
                              .arg(sFirst, sFirstRuns, sSecond, sSecondRuns, lNotes.join('|'),
                                   bClosed ? QString() : QStringLiteral(", a run still under way"));
    const QString sFirstTimed = timedRuns(pPersons, nAnn);
    const QString sSecondTimed = timedRuns(pPersons, nBob);
    QVERIFY2(lFirst.isEmpty() ? sFirstRuns.isEmpty() : lFirst.contains(sFirstTimed), qPrintable(sSeen));
    QVERIFY2(lSecond.isEmpty() ? sSecondRuns.isEmpty() : lSecond.contains(sSecondTimed), qPrintable(sSeen));
    // Named in a note when the athlete ran and kept no time; an athlete with a
    // time may be named too, for an attempt without one (called back).
    const auto named = [&lNotes](const QString& sName) {
        return std::any_of(lNotes.cbegin(), lNotes.cend(),
                           [&sName](const QString& s) { return s.contains(sName.section(' ', 0, 0)); });
    };
    if (!lFirst.isEmpty() && sFirstTimed.isEmpty())
        QVERIFY2(named(sFirst), qPrintable(sSeen));
    if (!lSecond.isEmpty() && sSecondTimed.isEmpty())
        QVERIFY2(named(sSecond), qPrintable(sSeen));
    // With nobody else on the course, no note puts a run down to another runner.
    if (lSecond.isEmpty())
        QVERIFY2(std::none_of(lNotes.cbegin(), lNotes.cend(),
                              [](const QString& s) { return s.contains(QLatin1String("another runner")); }),
                 qPrintable(sSeen));
    // Nobody who did not run is named.
    if (lFirst.isEmpty())
        QVERIFY2(!named(sFirst), qPrintable(sSeen));
    if (lSecond.isEmpty())
        QVERIFY2(!named(sSecond), qPrintable(sSeen));

    // What is stored is what was measured.
    checkStoredRuns(sFirstRuns, sSecondRuns, QString(), QString());
}

QTEST_MAIN(TestWhoGetsTheRun)
#include "tst_whogetstherun.moc"
