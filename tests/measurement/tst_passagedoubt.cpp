// When a run keeps no time: only where a close reading of the passages gives
// its start or finish to another runner with a time, or gives it another
// time. A runner who eases off, the athlete behind one who pulled up, and a
// runner with somebody crossing a gate right beside her keep their own
// times; a stray never lends its stamp to a time or a split. Each case beside
// its control, on gates at 0, 10 and 30 m, decided at once in two orders of
// the reports and fed report by report as the handler feeds it, with the
// clock running on long after the last report: a time shown is withdrawn or
// changed only when a report comes, never with the passing of time alone.

#include "passagedaykinds.h"

#include <passageassignment.h>

#include <QtTest>

using namespace PassageAssignment;
using namespace passagedays;

namespace {

QStringList runTexts(const TCourse& oCourse, const QVector<TPassage>& lGiven, const QVector<TRun>& lRuns)
{
    QStringList l;
    for (const TRun& oRun : lRuns)
        l << runText(oCourse, lGiven, oRun);
    return l;
}

// Feeds the day report by report, each as its passage is over, the clock read
// every 50 ms until long after the last; fEach(nNow, bReport, decision) sees
// every reading of the clock, bReport when a report or a choice came with it.
// False when the window refused a passage.
template <typename TEach>
bool feedAsReported(Window& oWindow, const TWrittenDay& oDay, TEach fEach)
{
    oWindow.setCourse(oDay.oCourse);
    QVector<TPassage> lArrivals = oDay.lPassages;
    std::sort(lArrivals.begin(), lArrivals.end(), [](const TPassage& a, const TPassage& b) { return a.nOver < b.nOver; });
    QVector<TChoice> lChoices = oDay.lChoices;
    std::sort(lChoices.begin(), lChoices.end(), [](const TChoice& a, const TChoice& b) { return a.nAt < b.nAt; });
    int nNextPassage = 0;
    int nNextChoice = 0;
    for (TTime nNow = 0; nNow < lArrivals.last().nOver + 40000; nNow += 50) {
        bool bReport = false;
        while (nNextChoice < lChoices.size() && lChoices.at(nNextChoice).nAt <= nNow) {
            oWindow.addChoice(lChoices.at(nNextChoice++));
            bReport = true;
        }
        while (nNextPassage < lArrivals.size() && lArrivals.at(nNextPassage).nOver <= nNow) {
            if (!oWindow.addPassage(lArrivals.at(nNextPassage++)))
                return false;
            bReport = true;
        }
        fEach(nNow, bReport, oWindow.decide(nNow));
    }
    return true;
}

} // namespace

class TestPassageDoubt : public QObject
{
    Q_OBJECT

private slots:
    void runsKeepTheirOwnTime_data();
    void runsKeepTheirOwnTime();
    void doubtSaysWhatWasInDoubt_data();
    void doubtSaysWhatWasInDoubt();
    void timeShowsAtAReport_data();
    void timeShowsAtAReport();
};

void TestPassageDoubt::runsKeepTheirOwnTime_data()
{
    QTest::addColumn<bool>("bStatic");
    QTest::addColumn<QString>("sDay");
    QTest::addColumn<QString>("sRuns"); // in start order

    // A runner alone whose second leg takes 30, 40 and 55 % longer than her
    // split pace gives: her time, up to the give-up (1.5 times what the pace
    // leaves and 1.5 s: 6900 here). Slower than that, the finish is nobody's.
    const QString sEases = QStringLiteral("c1@0 0@1000 1@2100 ");
    QTest::newRow("eases off, control: an even pace") << false << sEases + "2@4300" << "1:1000/2100/4300";
    QTest::newRow("eases off 30 %") << false << sEases + "2@4960" << "1:1000/2100/4960";
    QTest::newRow("eases off 40 %") << false << sEases + "2@5180" << "1:1000/2100/5180";
    QTest::newRow("eases off 55 %") << false << sEases + "2@5510" << "1:1000/2100/5510";
    QTest::newRow("eases off to just before the give-up") << false << sEases + "2@6800" << "1:1000/2100/6800";
    QTest::newRow("eases off, control: after the give-up") << false << sEases + "2@7000" << "1:-";
    QTest::newRow("eases off 55 %, static") << true << "c1@0 0@1000 1@2500 2@7150" << "1:1000/2500/7150";

    // Ann (1) eases off after her split, 10000 -> 11651 -> 17804 from a static
    // start; Bob (2), chosen after her split, steps into the start beam at
    // 14292 and runs 25669 -> 27266 -> 29907. Read as Bob's start, the
    // crossing would give him Ann's finish with his split missed, and him a
    // run again 7.9 s later, sooner than he walks back 30 m: she keeps her
    // time.
    const QString sBeam = QStringLiteral("c1@0 0@10000 1@11651 c2@13209 0@14292 2@17804 ");
    QTest::newRow("eases off, the next one in the static start beam")
        << true << sBeam + "0@25669 1@27266 2@29907" << "1:10000/11651/17804 2:25669/27266/29907";
    QTest::newRow("eases off, the next one in the static start beam, control: nobody in the beam")
        << true << "c1@0 0@10000 1@11651 c2@13209 2@17804 0@25669 1@27266 2@29907"
        << "1:10000/11651/17804 2:25669/27266/29907";

    // Becker (1) crosses the start and pulls up; Dvořák (2), chosen after it,
    // is sent 0.9, 2 and 6 s after him and runs 1150 + 2250.
    QTest::newRow("behind one who pulled up, sent 0.9 s after")
        << false << "c1@0 0@10000 c2@10400 0@10900 1@12050 2@14300" << "1:- 2:10900/12050/14300";
    QTest::newRow("behind one who pulled up, sent 2 s after")
        << false << "c1@0 0@10000 c2@11600 0@12000 1@13150 2@15400" << "1:- 2:12000/13150/15400";
    QTest::newRow("behind one who pulled up, sent 6 s after")
        << false << "c1@0 0@10000 c2@15600 0@16000 1@17150 2@19400" << "1:- 2:16000/17150/19400";
    // From a static start: 1950 -> 3250 -> 6100 (1300 + 2850, a second leg
    // slower than her first). Read as Becker's, the passages would give him
    // a slow first leg and a second faster by as much as a static start
    // gains, had the coach sent her before he passed the first gate.
    QTest::newRow("behind one who pulled up, static, sent 0.95 s after")
        << true << "c1@0 0@1000 c2@1500 0@1950 1@3250 2@6100" << "1:- 2:1950/3250/6100";
    QTest::newRow("behind one who pulled up, static, control: he runs")
        << true << "c1@0 0@1000 1@2500 2@4500 c2@2700 0@3200 1@4500 2@7350" << "1:1000/2500/4500 2:3200/4500/7350";
    QTest::newRow("behind one who pulled up, control: he runs")
        << false << "c1@0 0@10000 1@11100 2@13300 c2@11600 0@12000 1@13150 2@15400"
        << "1:10000/11100/13300 2:12000/13150/15400";

    // Peña 67000 -> 68100 -> 70400; somebody crosses the start 0.2 or 0.5 s
    // behind her: a false start would need a first leg she cannot have run
    // with the second she ran. Before her a second runner (2) on the course:
    // his finish, read as hers from the crossing and refused as faster than a
    // sprinter, would need legs that keep no pace (16.7 m/s, then 25).
    const QString sPena = QStringLiteral("1@68100 2@70400");
    // 0.2 s behind, her pace fits either start about as well: no time,
    // never 3200.
    QTest::newRow("stray start 0.5 s behind") << false << "c1@0 0@67000 0@67500 " + sPena << "1:67000/68100/70400";
    QTest::newRow("stray start 0.2 s behind") << false << "c1@0 0@67000 0@67200 " + sPena << "1:-";
    QTest::newRow("stray start, control: no stray") << false << "c1@0 0@67000 " + sPena << "1:67000/68100/70400";
    const QString sAhead = QStringLiteral("c2@0 0@65600 1@66700 2@68900 c1@66000 ");
    QTest::newRow("stray start 0.5 s behind, a runner ahead")
        << false << sAhead + "0@67000 0@67500 " + sPena << "2:65600/66700/68900 1:67000/68100/70400";
    QTest::newRow("stray start 0.2 s behind, a runner ahead")
        << false << sAhead + "0@67000 0@67200 " + sPena << "2:65600/66700/68900 1:-";
    // Her split 1.7 s (1000 -> 2700 -> 6100): from a crossing 0.2 s behind
    // her the legs (1.5 s, then 3.4 s, 13 % slower than that split's pace)
    // fit a sprinter as well as hers do: no time, never 4900 from it. From a
    // crossing 0.6 s behind a split of 1.4 s her second leg would be 75 %
    // slower than her split's pace: her own start.
    QTest::newRow("stray start 0.2 s behind, a long split") << false << "c1@0 0@1000 0@1200 1@2700 2@6100" << "1:-";
    QTest::newRow("stray start 0.6 s behind, a split of 1.4 s")
        << false << "c1@0 0@1000 0@1600 1@2400 2@5200" << "1:1000/2400/5200";
    // A real false start: the passages after it fit only the second start.
    QTest::newRow("false start, control: the passages fit it")
        << false << "c1@0 0@500 0@900 1@2000 2@4200" << "1:900/2000/4200";

    // Her own run 1000 -> 2110 -> 4380 (1110 + 2270); somebody crosses the
    // split 0.2 s before her or 0.3 s after. The runner behind (2) starts
    // once she passed the split. Her split from the crossing before her
    // (910 + 2470) is 26 % off her pace, hers about as far from being the
    // first passage that fits: the split is in doubt, never that crossing's,
    // but her start and finish are not: alone she keeps her time without a
    // split. With somebody crossing her finish as well (running beside her)
    // or the runner behind sent before she finished, her pace no longer
    // tells her finish either: no time. Sent where he cannot reach her
    // finish (1.58 s for 30 m), he tells nothing of it: her time stands.
    const QString sSplit = QStringLiteral("c1@0 0@1000 1@2110 2@4380");
    const QString sBehind = QStringLiteral(" c2@2300 0@2800 1@3900 2@6100");
    QTest::newRow("stray split 0.2 s before") << false << sSplit + " 1@1910" << "1:1000/-/4380";
    QTest::newRow("stray split 0.2 s before, control: and the finish 0.2 s before")
        << false << sSplit + " 1@1910 2@4180" << "1:-";
    QTest::newRow("stray split 0.2 s before, control: and the finish 0.6 s after")
        << false << sSplit + " 1@1910 2@4980" << "1:-";
    QTest::newRow("stray split 0.3 s after") << false << sSplit + " 1@2410" << "1:1000/2110/4380";
    QTest::newRow("stray split, control: no stray") << false << sSplit << "1:1000/2110/4380";
    QTest::newRow("stray split 0.2 s before, a runner behind")
        << false << sSplit + " 1@1910" + sBehind << "1:1000/-/4380 2:2800/3900/6100";
    QTest::newRow("stray split 0.2 s before, a runner behind who can reach her finish")
        << false << sSplit + " 1@1910 c2@1700 0@2000 1@3200 2@5500" << "1:- 2:2000/3200/5500";
    QTest::newRow("stray split 0.3 s after, a runner behind")
        << false << sSplit + " 1@2410" + sBehind << "1:1000/2110/4380 2:2800/3900/6100";
    // Static start: she runs 1000 -> 2430 and eases off to 7200; somebody
    // crosses the split 1 s after her and the start after that, while nobody
    // else has been chosen. Her split is in doubt, her finish is not: nobody
    // was sent who could take it. With the next athlete chosen before the
    // crossing, he may have run from it to her finish: no time for either.
    // Chosen only after it, he was not sent then.
    const QString sEasesOff = QStringLiteral("c1@0 0@1000 1@2430 1@3480");
    QTest::newRow("static, she eases off, a split and a start crossing after hers, nobody chosen")
        << true << sEasesOff + " 0@3640 2@7200" << "1:1000/-/7200";
    QTest::newRow("static, she eases off, a split and a start crossing after hers, control: the next one chosen before")
        << true << sEasesOff + " c2@3000 0@3640 2@7200" << "1:- 2:-";
    QTest::newRow("static, she eases off, a split and a start crossing after hers, the next one chosen after")
        << true << sEasesOff + " 0@3640 c2@4500 2@7200" << "1:1000/-/7200";
    QTest::newRow("static, she eases off, a start crossing after her split, control: no split crossing")
        << true << "c1@0 0@1000 1@2430 0@3640 2@7200" << "1:1000/2430/7200";

    // Her second leg faster than her split's pace (1000 -> 2100 -> 4100) and
    // somebody crossing the split 0.15 s before her: from the crossing her
    // legs would keep a steadier pace, from hers she passes the first
    // crossing that fits a little later. Her start and finish are beyond
    // doubt: the split is left out, never the crossing's, and the runner
    // behind, sent before she finished, leaves her time alone.
    const QString sFasterSplit = QStringLiteral("c1@0 0@1000 1@2100 2@4100");
    QTest::newRow("stray split 0.15 s before, faster second leg") << false << sFasterSplit + " 1@1950" << "1:1000/-/4100";
    QTest::newRow("stray split 0.15 s before, faster second leg, a runner behind")
        << false << sFasterSplit + " 1@1950" + sBehind << "1:1000/-/4100 2:2800/3900/6100";
    QTest::newRow("stray split, faster second leg, control: no stray") << false << sFasterSplit << "1:1000/2100/4100";

    // Somebody crosses the split 0.3 s before her and 0.84 s after her
    // (1000 -> 2271 -> 7284, easing off to 4 m/s after her split). From the
    // later crossing her legs keep a steadier pace, and a reading giving her
    // own split is well dearer, but no more than a split shown from a
    // stray's crossing should cost: the split is left out, never the later
    // crossing's. On her pace, her own split; with nobody before her, left
    // out as before.
    const QString sEasesSplit = QStringLiteral("c1@0 0@1000 1@1975 1@2271 1@3113 ");
    QTest::newRow("stray splits before and after, she eases off") << false << sEasesSplit + "2@7284" << "1:1000/-/7284";
    QTest::newRow("stray split after, control: on her pace") << false << "c1@0 0@1000 1@2271 1@3113 2@4811"
                                                              << "1:1000/2271/4811";
    QTest::newRow("stray split after, she eases off, control: none before")
        << false << "c1@0 0@1000 1@2271 1@3113 2@7284" << "1:1000/-/7284";

    // Somebody crosses the finish before or after her: an even second leg
    // (1000 -> 2100 -> 4300) and a faster one (Wagner: 1000 -> 2420 -> 4990,
    // 10 % faster than his split). Her own time where her pace tells the
    // two passages apart; where it fits both about as well (within 0.4 s of
    // an even leg, or a leg off her split's pace so that the crossing fits
    // it as well as her own finish), no time, never the crossing's.
    const QString sEven = QStringLiteral("c1@0 0@1000 1@2100 2@4300");
    const QString sFaster = QStringLiteral("c1@0 0@1000 1@2420 2@4990");
    const QString sNone = QStringLiteral("1:-");
    const struct {
        const char* pName;
        QString sDay;
        QString sRuns;
    } lFinishes[] = {
        {"stray finish 0.5 s before, even second leg", sEven + " 2@3800", QStringLiteral("1:1000/2100/4300")},
        {"stray finish 0.2 s before, even second leg", sEven + " 2@4100", sNone},
        {"stray finish 0.1 s before, even second leg", sEven + " 2@4200", sNone},
        // Her pace fits her own finish; the crossing 0.4 s after would need a
        // second leg well off it.
        {"stray finish 0.4 s after, even second leg", sEven + " 2@4700", QStringLiteral("1:1000/2100/4300")},
        {"stray finish 0.8 s after, even second leg", sEven + " 2@5100", QStringLiteral("1:1000/2100/4300")},
        {"stray finish 0.5 s before, faster second leg", sFaster + " 2@4490", sNone},
        {"stray finish 0.2 s before, faster second leg", sFaster + " 2@4790", sNone},
        {"stray finish 0.4 s after, faster second leg", sFaster + " 2@5390", sNone},
        {"stray finish 0.8 s after, faster second leg", sFaster + " 2@5790", sNone},
    };
    for (const auto& sCase : lFinishes)
        QTest::newRow(sCase.pName) << false << sCase.sDay << sCase.sRuns;
    // Easing off 40 % (1000 -> 2100 -> 5180), somebody crosses the finish 0.4
    // s before her: the crossing makes her leg less slow, still off her
    // split's pace, and her pace cannot tell it from her own finish: no time,
    // never the crossing's. 0.4 s after her the same.
    QTest::newRow("eases off 40 %, stray finish 0.4 s before") << false << sEases + "2@4780 2@5180" << sNone;
    QTest::newRow("eases off 40 %, stray finish 0.4 s after") << false << sEases + "2@5180 2@5580" << sNone;
    // From a static start (1000 -> 2500) the gain after the acceleration
    // differs widely: a second leg of 2.77 s (a gain of 8 %) is as much her
    // pace as one of 2.37 s (26 %), so a crossing 0.4 s before her finish is
    // no likelier hers for giving the middle gain: no time. A leg of 2.34 s
    // (28 %) with a crossing 0.8 s after it keeps her time.
    QTest::newRow("static, a small gain, stray finish 0.4 s before") << true << "c1@0 0@1000 1@2500 2@4870 2@5270" << sNone;
    QTest::newRow("static, a small gain, control: no stray") << true << "c1@0 0@1000 1@2500 2@5270" << "1:1000/2500/5270";
    QTest::newRow("static, stray finish 0.8 s after") << true << "c1@0 0@1000 1@2500 2@4836 2@5636" << "1:1000/2500/4836";
    // The same at the split: 1000 -> 2588 -> 4514 (a gain of 65 %), somebody
    // crosses the split 0.13 s before her, which would leave a gain of 42 %:
    // the split is in doubt and left out, never the crossing's.
    QTest::newRow("static, a large gain, stray split 0.13 s before") << true << "c1@0 0@1000 1@2459 1@2588 2@4514" << "1:1000/-/4514";
    QTest::newRow("static, a large gain, control: no stray") << true << "c1@0 0@1000 1@2588 2@4514" << "1:1000/2588/4514";

    // The runner behind (2) is on the course when the stray comes.
    QTest::newRow("stray finish 0.5 s before, a runner behind")
        << false << sEven + " 2@3800 c2@2300 0@2800 1@3900 2@6100" << "1:1000/2100/4300 2:2800/3900/6100";
    QTest::newRow("stray finish 0.8 s after, a runner behind")
        << false << sEven + " 2@5100 c2@2600 0@3200 1@4300 2@6500" << "1:1000/2100/4300 2:3200/4300/6500";
    QTest::newRow("stray finish 0.8 s after a faster leg, a runner behind")
        << false << sFaster + " 2@5790 c2@2600 0@3200 1@4500 2@6900" << "1:- 2:3200/4500/6900";

    // Her start 1230 and split 2600 (1.37 s), then she stops; somebody
    // crossed the start 0.23 s before her and somebody crosses the finish at
    // 3319. Read as hers, those two crossings would have her miss the split
    // and run the whole 30 m at 12.9 m/s, far faster than her own passages
    // say: she keeps no time, never 2319.
    QTest::newRow("stops after the split, stray start before her and stray finish")
        << false << "c1@0 0@1000 0@1230 1@2600 2@3319" << sNone;
    QTest::newRow("stops after the split, control: no stray start") << false << "c1@0 0@1230 1@2600 2@3319" << sNone;
    QTest::newRow("stops after the split, control: she finishes")
        << false << "c1@0 0@1230 1@2600 2@5340" << "1:1230/2600/5340";

    // A crossing of the start and one of the finish that nobody need have
    // run. Ann (1) runs 1000 -> 2559 -> 4488 from a static start and is not
    // chosen again; somebody crosses the start at 7915 and the finish at
    // 13733, beside Bob (2), chosen at 10505. Read as her repeat with her
    // split missed, the two crossings cost hardly less than as nobody's: no
    // time, never 5818. Nobody at the finish, or a repeat with all its
    // passages, leaves nothing in doubt.
    const QString sRepeat = QStringLiteral("c1@0 0@1000 1@2559 2@4488 0@7915 c2@10505 0@10846 1@12397 2@14627");
    QTest::newRow("a start and a finish crossing read as a repeat")
        << true << sRepeat + " 2@13733" << "1:1000/2559/4488 1:- 2:10846/12397/14627";
    QTest::newRow("a start and a finish crossing read as a repeat, control: nobody at the finish")
        << true << sRepeat << "1:1000/2559/4488 2:10846/12397/14627";
    QTest::newRow("a start and a finish crossing read as a repeat, control: a repeat")
        << true << "c1@0 0@1000 1@2559 2@4488 0@20000 1@21500 2@23500" << "1:1000/2559/4488 1:20000/21500/23500";
    // Bob (2), chosen while Ann (1) is on the course: somebody crosses the
    // start at 9377, Bob starts at 10627, passes the split at 12217 and pulls
    // up; somebody crosses the finish at 12283, just after Ann. Read from the
    // first crossing with his split missed, Bob's start and split would be
    // nobody's; read as his false start, his run has no finish: no time,
    // never 2906. Where he finishes, his own time.
    const QString sBob = QStringLiteral("c1@0 0@7222 1@8661 2@11941 c2@7770 0@9377 0@10627 1@12217");
    QTest::newRow("a start crossing before a runner who pulls up, and a finish crossing")
        << false << sBob + " 2@12283" << "1:7222/8661/11941 2:-";
    QTest::newRow("a start crossing before a runner who pulls up, control: he finishes")
        << false << sBob + " 2@14500" << "1:7222/8661/11941 2:10627/12217/14500";

    // Ann (1) runs 1000 -> 2647 -> 6369, her second leg 12 % slower than her
    // split's pace; somebody crosses the finish 0.7 s before her. Bob (2),
    // sent behind her, passes the split at 5381 and his finish goes unseen.
    // Read with Ann's finish his, the passages leave Bob a run past a missed
    // split at 12 m/s; a reading about as likely gives that finish to Ann,
    // and is merged away before Bob's run is weighed: it still leaves him no
    // time, never 2469 from her finish.
    const QString sUnseen = QStringLiteral("c1@0 0@1000 1@2647 c2@3000 0@3900 1@5381 2@6369");
    QTest::newRow("the finish of the runner ahead, the one behind unseen, a stray finish before her")
        << false << sUnseen + " 2@5676" << "1:- 2:-";
    QTest::newRow("the finish of the runner ahead, the one behind unseen, control: no stray")
        << false << sUnseen << "1:1000/2647/6369 2:-";

    // Somebody crosses the start 0.9 or 1 s before Ann (1), who passes the
    // split 1.5 s after her start and stops; somebody crosses the finish 7 or
    // 7.7 s after her split, past her give-up. Read from the first crossing,
    // her first leg is slower than a sprint and her give-up that much later:
    // the finish would give her 9.5 or 10.1 s. A reading only a little dearer
    // has nobody run that: no time. Where she finishes, her own time.
    QTest::newRow("a start crossing before her, she stops, a finish crossing long after")
        << false << "c1@0 0@1000 0@1900 1@3400 2@10500" << sNone;
    QTest::newRow("a start crossing before her, she stops, control: she finishes")
        << false << "c1@0 0@1000 0@1900 1@3400 2@5700" << "1:1900/3400/5700";
    // The same passages without the crossing before her: a runner alone who
    // is that slow keeps her time, nobody's crossing to be read from.
    QTest::newRow("a start crossing before her, she stops, control: no crossing before, as slow")
        << false << "c1@0 0@1000 1@3400 2@10500" << "1:1000/3400/10500";
    QTest::newRow("a start crossing before her, she stops, static")
        << true << "c1@0 0@1000 0@1973 1@3407 2@11126" << sNone;
    QTest::newRow("a start crossing before her, she stops, static, control: she finishes")
        << true << "c1@0 0@1000 0@1973 1@3407 2@5400" << "1:1973/3407/5400";
    QTest::newRow("a start crossing before her, she stops, static, control: no crossing before")
        << true << "c1@0 0@1973 1@3407 2@11126" << sNone;

    // Somebody crosses the start 0.75 s before Ann (1), who runs 1750 ->
    // 3150 -> 7660 and eases off (her second leg 38 % slower than her
    // split's pace). Read from the first crossing, her legs keep one pace but
    // her first leg is slower than a sprint (4.7 m/s); a reading a little
    // dearer has her start at her own: no time, never 6660. Alone, or on her
    // pace, her own time.
    QTest::newRow("a start crossing before her, she eases off")
        << false << "c1@0 0@1000 0@1750 1@3150 2@7660" << sNone;
    QTest::newRow("a start crossing before her, she eases off, control: no crossing before")
        << false << "c1@0 0@1750 1@3150 2@7660" << "1:1750/3150/7660";
    QTest::newRow("a start crossing before her, she eases off, control: on her pace")
        << false << "c1@0 0@1000 0@1750 1@3150 2@5950" << "1:1750/3150/5950";
    QTest::newRow("a start crossing before her, she eases off, control: as slow from her own start")
        << false << "c1@0 0@1000 1@3150 2@7660" << "1:1000/3150/7660";

    // Ann (1) runs 1000 -> 2400 and stops; Bob (2), chosen at 1400, is sent
    // at 2700 and runs 3950 -> 6800; somebody crosses the start at 1600, 0.8
    // s before Ann's split, and the finish at 10300. Read as Bob's start, the
    // crossing at 1600 has him still before the split when he crosses the
    // start again at 2700, his false start; Ann's split, 12.5 m/s from it, is
    // no split he missed beside. That reading stays close: never Bob's run
    // from 1600 to the finish crossing at 10300 with Ann given his finish.
    // Without the finish crossing, or with Ann finishing, their own times.
    const QString sBehindStop = QStringLiteral("c1@0 0@1000 1@2400 c2@1400 0@2700 1@3950 2@6800");
    QTest::newRow("a start crossing before her split, she stops, the next one after it, a finish crossing")
        << false << sBehindStop + " 0@1600 2@10300" << "1:- 2:-";
    QTest::newRow("a start crossing before her split, she stops, the next one after it")
        << false << sBehindStop + " 0@1600" << "1:- 2:2700/3950/6800";
    QTest::newRow("a start crossing before her split, she finishes, the next one after it, a finish crossing")
        << false << sBehindStop + " 0@1600 2@4700 2@10300" << "1:1000/2400/4700 2:2700/3950/6800";
    QTest::newRow("a start crossing before her split, control: no start crossing")
        << false << sBehindStop + " 2@10300" << "1:- 2:2700/3950/6800";

    // Static start. Ann (1) runs 1000 -> 2400 and her finish goes unseen; Bob
    // (2) starts at 2800, somebody crosses the start 1 s behind him, his split
    // goes unseen and he finishes at 6100; Cleo (3) runs later. Read as Bob's
    // false start, the crossing leaves him on his way at no cost until the
    // clock gives him up, and gives Ann his finish; the reading that gives it
    // to him has given Ann up by Cleo's start, paid for already, and is set
    // aside though about as likely: Ann keeps no time, never 5100 from his
    // finish. Where she finishes, her own time; without the crossing behind
    // him the doubt is the same.
    const QString sFalseStartBehind = QStringLiteral("c1@0 0@1000 1@2400 c2@2300 0@2800 0@3800");
    const QString sCleo = QStringLiteral(" c3@9000 0@10000 1@11400 2@13400");
    QTest::newRow("static, her finish unseen, a false start read behind the next one")
        << true << sFalseStartBehind + " 2@6100" + sCleo << "1:- 2:- 3:10000/11400/13400";
    QTest::newRow("static, her finish unseen, a false start read behind the next one, control: she finishes")
        << true << sFalseStartBehind + " 2@4100 2@6100" + sCleo << "1:1000/2400/4100 2:2800/-/6100 3:10000/11400/13400";
    QTest::newRow("static, her finish unseen, control: nobody crosses behind the next one")
        << true << "c1@0 0@1000 1@2400 c2@2300 0@2800 2@6100" + sCleo << "1:- 2:- 3:10000/11400/13400";

    // Static start. Ann (1) runs 1000 -> 2600 and her finish goes unseen; Bob
    // (2) starts at 3500, his split goes unseen and he finishes at 7000; the
    // coach chooses him again for a repeat 15.5 s after his start. Read with
    // his finish hers, his first attempt passed no gate, and a choice that
    // late does not say why: he could have run the course by then, his gates
    // unseen. That reading pays for his attempt as the one that gives him his
    // finish pays for Ann given up: about as likely, Ann keeps no time, never
    // 6000 from his finish. Where she finishes, her own time; with another
    // athlete chosen next the doubt is the same.
    const QString sRepeatAfter = QStringLiteral("c1@0 0@1000 1@2600 c2@1500 0@3500");
    const QString sBobAgain = QStringLiteral(" c2@19000 0@19500 1@20900 2@23000");
    QTest::newRow("static, her finish unseen, the next one chosen again")
        << true << sRepeatAfter + " 2@7000" + sBobAgain << "1:- 2:- 2:19500/20900/23000";
    QTest::newRow("static, her finish unseen, the next one chosen again, control: she finishes")
        << true << sRepeatAfter + " 2@4800 2@7000" + sBobAgain << "1:1000/2600/4800 2:3500/-/7000 2:19500/20900/23000";
    QTest::newRow("static, her finish unseen, control: another athlete chosen next")
        << true << sRepeatAfter + " 2@7000 c3@19000 0@19500 1@20900 2@23000" << "1:- 2:- 3:19500/20900/23000";

    // Three on the course, the middle one (2) stops after the split: the
    // others keep their times, which never waver while no report comes.
    QTest::newRow("three on the course, the middle one stops")
        << false << "c1@0 0@1000 1@2100 2@4300 c2@1500 0@2600 1@3700 c3@3000 0@4200 1@5300 2@7500"
        << "1:1000/2100/4300 2:- 3:4200/5300/7500";
    QTest::newRow("three on the course, control: all finish")
        << false << "c1@0 0@1000 1@2100 2@4300 c2@1500 0@2600 1@3700 2@5900 c3@3000 0@4200 1@5300 2@7500"
        << "1:1000/2100/4300 2:2600/3700/5900 3:4200/5300/7500";
}

void TestPassageDoubt::runsKeepTheirOwnTime()
{
    QFETCH(bool, bStatic);
    QFETCH(QString, sDay);
    QFETCH(QString, sRuns);
    const TWrittenDay oDay = writtenDay(sDay, QStringLiteral("0,10,30"), bStatic);

    // The whole day at once, its reports in two orders.
    QVector<TPassage> lReversed(oDay.lPassages.crbegin(), oDay.lPassages.crend());
    for (const QVector<TPassage>& lGiven : {oDay.lPassages, lReversed}) {
        const TDecision oDecision = decide(oDay.oCourse, lGiven, oDay.lChoices, 0, 1000000);
        QCOMPARE(runTexts(oDay.oCourse, lGiven, oDecision.lRuns).join(' '), sRuns);
    }

    // Report by report, each as its passage is over, the clock read every
    // 50 ms until long after the last: a time shown is withdrawn or changed
    // only when a report or a choice comes.
    Window oWindow;
    QStringList lClosed;
    QString sShown;
    QStringList lHistory;
    const bool bFed = feedAsReported(oWindow, oDay, [&](TTime nNow, bool bReport, const TDecision& oDecision) {
        QStringList lOpen;
        for (const TRun& oRun : oDecision.lRuns)
            (oRun.bClosed ? lClosed : lOpen) << runText(oDay.oCourse, oWindow.passages(), oRun);
        const QString sNow = (lClosed + lOpen).join(' ');
        if (sNow != sShown) {
            lHistory << QStringLiteral("%1: %2").arg(nNow).arg(sNow);
            // A runner given up may let another reading's time show; a time
            // shown is never withdrawn or changed.
            if (!bReport) {
                const QStringList lNow = sNow.split(' ');
                for (const QString& sRun : sShown.split(' ', Qt::SkipEmptyParts))
                    QVERIFY2(sRun.endsWith(QLatin1String(":-")) || lNow.contains(sRun), qPrintable(lHistory.join('\n')));
            }
            sShown = sNow;
        }
    });
    QVERIFY(bFed);
    QVERIFY2(oWindow.isEmpty(), qPrintable(lHistory.join('\n')));
    QCOMPARE(sShown, sRuns);
}

void TestPassageDoubt::doubtSaysWhatWasInDoubt_data()
{
    QTest::addColumn<QString>("sDay");
    QTest::addColumn<QString>("sDoubts"); // "person:what" of each run kept without a time, in start order

    // Alone on the course: only another crossing of hers can be in doubt.
    QTest::newRow("stray finish 0.2 s before") << "c1@0 0@1000 1@2100 2@4300 2@4100" << "1:finish";
    QTest::newRow("stray start 0.2 s behind, a long split") << "c1@0 0@1000 0@1200 1@2700 2@6100" << "1:start";
    QTest::newRow("stray split and finish 0.2 s before") << "c1@0 0@1000 1@2110 2@4380 1@1910 2@4180" << "1:finish";
    // Her split in doubt and the runner behind sent before she finished,
    // where he can reach her finish: her pace cannot tell her finish from
    // another crossing of it. Sent later, he cannot: she keeps her time.
    QTest::newRow("stray split 0.2 s before, a runner behind")
        << "c1@0 0@1000 1@2110 2@4380 1@1910 c2@2300 0@2800 1@3900 2@6100" << "";
    QTest::newRow("stray split 0.2 s before, a runner behind who can reach her finish")
        << "c1@0 0@1000 1@2110 2@4380 1@1910 c2@1700 0@2000 1@3200 2@5500" << "1:finish";
    // A runner ahead (2) 1000 -> 2100 -> 4600, hers (1) 2250 -> 3350 -> 5650
    // and somebody crossing the start 0.5 s behind her: a close reading gives
    // her finish to the runner ahead.
    QTest::newRow("stray start 0.5 s behind, a runner ahead")
        << "c2@0 0@1000 1@2100 2@4600 c1@1750 0@2250 0@2750 1@3350 2@5650" << "2:finish 1:another runner";
    // Bob (2) pulls up after his split with crossings of the start before him
    // and of the finish after Ann (1): read as his false start, his run has
    // no finish and nobody gets the first crossing nor the finish crossing;
    // only the start is named.
    QTest::newRow("a start crossing before a runner who pulls up, and a finish crossing")
        << "c1@0 0@7222 1@8661 2@11941 c2@7770 0@9377 0@10627 1@12217 2@12283" << "2:start";
    QTest::newRow("a start crossing before her, she stops, a finish crossing long after")
        << "c1@0 0@1000 0@1900 1@3400 2@10500" << "1:start";
    // Bob's (2) finish unseen: a reading merged away gave the finish he
    // would take to Ann (1).
    QTest::newRow("the finish of the runner ahead, the one behind unseen, a stray finish before her")
        << "c1@0 0@1000 1@2647 c2@3000 0@3900 1@5381 2@6369 2@5676" << "1:finish 2:another runner";
}

void TestPassageDoubt::doubtSaysWhatWasInDoubt()
{
    QFETCH(QString, sDay);
    QFETCH(QString, sDoubts);
    const TWrittenDay oDay = writtenDay(sDay, QStringLiteral("0,10,30"), false);
    auto doubts = [](const QVector<TRun>& lRuns) {
        QStringList l;
        for (const TRun& oRun : lRuns) {
            if (oRun.eOutcome != TRun::Undecided)
                continue;
            QStringList lWhat;
            if (oRun.nDoubt & TRun::DoubtAnotherRunner)
                lWhat << QStringLiteral("another runner");
            if (oRun.nDoubt & TRun::DoubtStart)
                lWhat << QStringLiteral("start");
            if (oRun.nDoubt & TRun::DoubtFinish)
                lWhat << QStringLiteral("finish");
            l << QStringLiteral("%1:%2").arg(oRun.nPerson).arg(lWhat.isEmpty() ? QStringLiteral("?") : lWhat.join('+'));
        }
        return l.join(' ');
    };
    QVector<TPassage> lReversed(oDay.lPassages.crbegin(), oDay.lPassages.crend());
    for (const QVector<TPassage>& lGiven : {oDay.lPassages, lReversed})
        QCOMPARE(doubts(decide(oDay.oCourse, lGiven, oDay.lChoices, 0, 1000000).lRuns), sDoubts);

    // Fed report by report, the runs as they close say the same.
    Window oWindow;
    QVector<TRun> lClosed;
    QVERIFY(feedAsReported(oWindow, oDay, [&](TTime, bool, const TDecision& oDecision) {
        for (const TRun& oRun : oDecision.lRuns) {
            if (oRun.bClosed)
                lClosed << oRun;
        }
    }));
    QCOMPARE(doubts(lClosed), sDoubts);
}

void TestPassageDoubt::timeShowsAtAReport_data()
{
    QTest::addColumn<QString>("sDay");
    QTest::addColumn<QString>("sRuns"); // in start order

    // Ann (1), chosen at 0: somebody crosses the start at 2000, she starts at
    // 10400, her split goes unseen, she finishes at 15200; Bob (2), chosen at
    // 11500, starts at 17000 with somebody crossing 0.3 s behind him. A
    // reading that has Ann still on her way from the first crossing (her own
    // start and finish nobody's) costs little only until the clock gives her
    // up: it must not hold her time back until then. Her 4800 shows at her
    // finish report, as without that crossing.
    const QString sAnn = QStringLiteral("c1@0 0@10400 2@15200 c2@11500 0@17000 0@17300");
    QTest::newRow("a start crossing long before the runner's") << "0@2000 " + sAnn << "1:10400/-/15200 2:-";
    QTest::newRow("a start crossing long before the runner's, control: none") << sAnn << "1:10400/-/15200 2:-";
}

// Fed report by report with the clock read every 50 ms: a time first shows at
// a call that brought a report, never with the clock alone.
void TestPassageDoubt::timeShowsAtAReport()
{
    QFETCH(QString, sDay);
    QFETCH(QString, sRuns);
    const TWrittenDay oDay = writtenDay(sDay, QStringLiteral("0,10,30"));
    Window oWindow;
    QStringList lClosed;
    QStringList lShown;
    QVERIFY(feedAsReported(oWindow, oDay, [&](TTime nNow, bool bReport, const TDecision& oDecision) {
        QStringList lOpen;
        for (const TRun& oRun : oDecision.lRuns)
            (oRun.bClosed ? lClosed : lOpen) << runText(oDay.oCourse, oWindow.passages(), oRun);
        const QStringList lNow = lClosed + lOpen;
        for (const QString& sRun : lNow) {
            if (!sRun.endsWith(QLatin1String(":-")) && !lShown.contains(sRun))
                QVERIFY2(bReport, qPrintable(QStringLiteral("%1 shown at %2 with no report").arg(sRun).arg(nNow)));
        }
        lShown = lNow;
    }));
    QCOMPARE(lClosed.join(' '), sRuns);
}

QTEST_APPLESS_MAIN(TestPassageDoubt)
#include "tst_passagedoubt.moc"
