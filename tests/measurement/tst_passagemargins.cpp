// The margins and costs that tell readings of the passages apart, each at its
// edge: two days whose readings differ in cost by just under and just over
// it, so that moving the bound a little changes a row's runs. The comment
// beside each pair says what each reading pays. Gates at 0, 10 and 30 m,
// flying start; each day decided at once, its passages given in two orders.

#include "passagedaykinds.h"

#include <passageassignment.h>

#include <QtTest>

using namespace PassageAssignment;
using namespace passagedays;

namespace {

// "person:start/split/finish" in ms for a run with a time ("-" for a gate
// without a passage), "person:-" without one; "(cut)" when readings close to
// the best were left out for want of room. Passages "gate@ms", choices
// "c<person>@ms".
QString decided(const QString& sDay, const QString& sMetres)
{
    const TWrittenDay oDay = writtenDay(sDay, sMetres);
    const TCourse& oCourse = oDay.oCourse;
    const QVector<TPassage>& lPassages = oDay.lPassages;
    QStringList lOrders;
    const QVector<TPassage> lReversed(lPassages.crbegin(), lPassages.crend());
    for (const QVector<TPassage>& lGiven : {lPassages, lReversed}) {
        const TDecision oDecision = decide(oCourse, lGiven, oDay.lChoices, 0, 1000000);
        QStringList lRuns;
        for (const TRun& oRun : oDecision.lRuns)
            lRuns << runText(oCourse, lGiven, oRun);
        if (oDecision.nReadingsCut > 0)
            lRuns << QStringLiteral("(cut)");
        lOrders << lRuns.join(' ');
    }
    // The order the reports came in changes nothing.
    return lOrders.first() == lOrders.last() ? lOrders.first() : lOrders.join(QLatin1String(" | "));
}

} // namespace

class TestPassageMargins : public QObject
{
    Q_OBJECT

private slots:
    void atTheEdge_data();
    void atTheEdge();
};

void TestPassageMargins::atTheEdge_data()
{
    QTest::addColumn<QString>("sDay");
    QTest::addColumn<QString>("sRuns");
    QTest::addColumn<QString>("sMetres");
    const QString s3 = QStringLiteral("0,10,30");

    // A close reading that gives the run another time leaves it without one.
    // Ann 1000 -> 2100 -> 4300 on an even pace, somebody crosses the finish
    // before her. Her own finish: the crossing a stray (4.0), taken past it
    // (1.5), her even leg (0.42): 5.92. The crossing as her finish: a leg of
    // 1.69 s (4.48) or 1.71 s (4.37) after her split, her own a stray (4.0):
    // 8.48 or 8.37, 2.56 or 2.44 dearer.
    QTest::newRow("a close reading, just beyond the margin") << "c1@0 0@1000 1@2100 2@4300 2@3790" << "1:1000/2100/4300" << s3;
    QTest::newRow("a close reading, just within the margin") << "c1@0 0@1000 1@2100 2@4300 2@3810" << "1:-" << s3;

    // A start crossing once Ann could have passed the first gate unseen:
    // her false start or somebody crossing behind her. Ann 1000, a crossing
    // 1800, her split 2900, her finish 5970 or 5987. As her false start:
    // 2.0, a first leg of 1.1 s, a second of 3.07 or 3.09 s (2.92 or 2.96):
    // 4.92 or 4.96. As a stray: 3.5, a first leg of 1.9 s, the same second
    // leg (3.97 or 3.91): 7.47 or 7.41, 2.55 or 2.45 dearer.
    QTest::newRow("a late false start, the stray reading just beyond the margin")
        << "c1@0 0@1000 0@1800 1@2900 2@5970" << "1:1800/2900/5970" << s3;
    QTest::newRow("a late false start, the stray reading just within the margin")
        << "c1@0 0@1000 0@1800 1@2900 2@5987" << "1:-" << s3;

    // A start crossing before Ann could have reached the first gate: her false
    // start, or somebody crossing behind her. Ann 1000 -> 2400 -> 5200 on an
    // even pace: 3.5 for the crossing as a stray, 0.42 for her legs: 3.92. As
    // her false start from a crossing at 1590 or 1560: 2.5, a first leg of
    // 0.81 or 0.84 s, the same second leg of 2.8 s (3.98 or 3.83): 6.48 or
    // 6.33, 2.56 or 2.41 dearer.
    QTest::newRow("a crossing behind her, the false start reading just beyond the margin")
        << "c1@0 0@1000 0@1590 1@2400 2@5200" << "1:1000/2400/5200" << s3;
    QTest::newRow("a crossing behind her, the false start reading just within the margin")
        << "c1@0 0@1000 0@1560 1@2400 2@5200" << "1:-" << s3;

    // A reading dearer than the best by the prune margin is given up; one
    // just within it can still win. Ann 1000 -> 2181 -> 5505 eases off; Bob,
    // chosen at 3604, 4200 -> 5609 -> 9414; somebody crosses the split at
    // 4454. At Ann's finish the best reading refuses it as Bob's finish faster
    // than a sprinter, the crossing his split (4.0 for it, 3.5 - 7.0 for the
    // refusal: 0.5); Ann's own finish (the crossing a stray, 4.0, her slow leg,
    // 2.97) is 6.47 dearer, kept, and wins once Bob's own split comes.
    QTest::newRow("a reading just within the prune margin")
        << "c1@0 0@1000 1@2181 2@5505 c2@3604 0@4200 1@5609 2@9414 1@4454" << "1:1000/2181/5505 2:4200/5609/9414" << s3;
    // Ann's leg 25 ms slower (2.99): her own finish would be 6.52 dearer than
    // that refusal and given up. But a refusal pays for legs that keep no
    // pace between them, as a template's distances too long for the gates
    // never make them: 39 m/s to the crossing 0.25 s after Bob's start, then
    // 19 m/s (4.65). Ann keeps her finish, Bob his run.
    QTest::newRow("a reading just beyond the prune margin, the finish of a runner on the course refused")
        << "c1@0 0@1000 1@2181 2@5530 c2@3604 0@4200 1@5609 2@9414 1@4454" << "1:1000/2181/5530 2:4200/5609/9414" << s3;
    // Ann 1000 -> 2091 -> 5205; Bob, chosen after her split, 3115 -> 4268 ->
    // 7456; somebody crosses the start 0.645 s behind him. At Ann's finish a
    // reading that takes the crossing for Bob's start is 6.56 dearer than the
    // best (her finish refused as his) and given up; kept, it would come
    // within the margin of the best once the best gives up a runner (5.0).
    // The refusal now pays for its legs (2.07) and keeps that reading, which
    // then has Bob miss the split crossed where he fits from his first start
    // (3.0 more): 4.14 dearer than his own run, and Bob keeps his time.
    QTest::newRow("a reading just beyond the prune margin")
        << "c1@0 0@1000 1@2091 2@5205 c2@2818 0@3115 1@4268 2@7456 0@3760" << "1:1000/2091/5205 2:3115/4268/7456" << s3;

    // No more readings are kept than there is room for. Three runners sent
    // 0.4 and 0.5 s apart, two splits seen, three finishes: the readings
    // close to the best fill the room exactly, and Ann keeps her time; those
    // far from it that found no room are said. Four
    // runners sent 0.3 s apart, one split seen: one close reading more than
    // there is room for, which is said, and the runs it gives otherwise keep
    // no time (Dan's 1900/3248/6024 among them).
    QTest::newRow("the readings fill the room")
        << "c1@900 0@1000 c2@1300 0@1400 1@2888 c3@1800 0@1900 1@3256 2@5287 2@5766 2@5940" << "1:1000/-/5287 2:- 3:- (cut)" << s3;
    // The same day with Ann's split seen: at 2353 ms one reading far from the
    // best finds no room, which is said although no run loses its time for
    // it; 1 ms later every reading fits.
    QTest::newRow("one far reading more than the room")
        << "c1@900 0@1000 c2@1300 0@1400 1@2888 c3@1800 0@1900 1@3256 2@5287 2@5766 2@5940 1@2353" << "1:1000/2353/5287 2:- 3:- (cut)" << s3;
    QTest::newRow("the readings fit the room")
        << "c1@900 0@1000 c2@1300 0@1400 1@2888 c3@1800 0@1900 1@3256 2@5287 2@5766 2@5940 1@2354" << "1:1000/2354/5287 2:- 3:-" << s3;
    QTest::newRow("one close reading more than the room")
        << "c1@900 0@1000 c2@1200 0@1300 c3@1500 0@1600 c4@1800 0@1900 1@3248 2@5048 2@5104 2@5151 2@6024"
        << "1:- 2:- 3:- 4:- (cut)" << s3;

    // Chosen again, no gate passed: a start crossing up to 5 s after hers is
    // her false start; a moment later her first attempt went on, and it is a
    // run of its own without a time.
    QTest::newRow("chosen again, 5.000 s after her start") << "c1@0 0@1000 c1@4000 0@6000 1@7200 2@9500" << "1:6000/7200/9500" << s3;
    QTest::newRow("chosen again, 5.001 s after her start") << "c1@0 0@1000 c1@4000 0@6001 1@7201 2@9501" << "1:- 1:6001/7201/9501" << s3;

    // Somebody crosses the split 1.3 s after Ann's start, where she fits: a
    // reading that calls it a stray waits for her there no longer than 1 s
    // past a sprint's slowest pace (5 m/s: 2 s for 10 m). Ann, slower than
    // that, passes it 3.000 or 3.001 s after her start.
    QTest::newRow("her split 1 s after the slowest sprint") << "c1@0 0@1000 1@2300 1@4000 2@9400" << "1:1000/4000/9400" << s3;
    QTest::newRow("her split later than that") << "c1@0 0@1000 1@2300 1@4001 2@9401" << "1:-" << s3;

    // Her split in doubt (somebody crossed it 0.2 s before her), her start and
    // finish not: she keeps her time without the split, unless somebody also
    // crossed the finish within 1 s of her, whose finish her pace could not
    // tell from hers then.
    QTest::newRow("her split in doubt, a crossing of the finish 1.000 s after hers")
        << "c1@0 0@1000 1@1910 1@2110 2@4380 2@5380" << "1:-" << s3;
    QTest::newRow("her split in doubt, a crossing of the finish 1.001 s after hers")
        << "c1@0 0@1000 1@1910 1@2110 2@4380 2@5381" << "1:1000/-/4380" << s3;

    // Becker starts at 10000 and pulls up; Dvořák, sent 0.8 s after him,
    // passes the split at 12000 and finishes at 15666 or 15667, a second leg
    // well off her split's pace. Her run: Becker given up (5.0), her second
    // leg (3.435 or 3.437): 8.435 or 8.437. The split and finish as his (a
    // first leg of 2 s, then 2.189 or 2.184), she sent before he passed the
    // first gate (3.75) and given up (5.0): 10.939 or 10.934, 2.503 or 2.497
    // dearer.
    QTest::newRow("sent before the first gate, his run just beyond the margin")
        << "c1@0 0@10000 c2@10300 0@10800 1@12000 2@15666" << "1:- 2:10800/12000/15666" << s3;
    QTest::newRow("sent before the first gate, his run just within the margin")
        << "c1@0 0@10000 c2@10300 0@10800 1@12000 2@15667" << "1:- 2:-" << s3;

    // A repeat before the athlete can have walked back to the start. Ann
    // 10000 -> 11100 eases off; Bob, chosen after her split, is read as
    // starting at 12500 (somebody crossing the start while he waits) and runs
    // 25000 -> 26100 -> 28300. Her own finish at 15530 or 15540: her slow leg
    // (4.499 or 4.505), the crossing not Bob's start after all (3.5) and his
    // legs (0.42): 8.42 or 8.43. Her finish as Bob's from that crossing: his
    // split missed (3.0), hers given up (5.0), his run at 25000 a repeat (2.0)
    // before he walked back 30 m (0.5), his legs: 10.92, 2.501 or 2.495
    // dearer.
    QTest::newRow("a repeat before the walk back, the rival reading just beyond the margin")
        << "c1@0 0@10000 1@11100 c2@12000 0@12500 2@15530 0@25000 1@26100 2@28300" << "1:10000/11100/15530 2:25000/26100/28300" << s3;
    QTest::newRow("a repeat before the walk back, the rival reading just within the margin")
        << "c1@0 0@10000 1@11100 c2@12000 0@12500 2@15540 0@25000 1@26100 2@28300" << "1:- 2:25000/26100/28300" << s3;

    // Ann 1000 -> 2100, her second leg already off her split's pace, somebody
    // crosses the finish within 1 s after her: only her pace tells the two
    // crossings apart, and the run is in doubt up to the wider margin (3.5).
    // Her finish 4790 (a leg of 2.69 s, 1.84), the crossing 5770 or 5775 as
    // hers: a leg of 3.67 (3.84) or 3.675 s (3.84), past hers (1.5): 3.498
    // or 3.503 dearer.
    QTest::newRow("off her pace, a crossing after her just within the pace-only margin")
        << "c1@0 0@1000 1@2100 2@4790 2@5770" << "1:-" << s3;
    QTest::newRow("off her pace, a crossing after her just beyond the pace-only margin")
        << "c1@0 0@1000 1@2100 2@4790 2@5775" << "1:1000/2100/4790" << s3;
    // Off her pace is a leg more than one and a half spreads slower than it
    // (a speed ratio below e^-0.145 to her split's): a second leg of 2.544 s
    // is, one of 2.543 s is not. The crossing 0.4 s after her is 2.95 dearer
    // either way.
    QTest::newRow("a crossing 0.4 s after a leg just off her pace") << "c1@0 0@1000 1@2100 2@4644 2@5044" << "1:-" << s3;
    QTest::newRow("a crossing 0.4 s after a leg just on her pace")
        << "c1@0 0@1000 1@2100 2@4643 2@5043" << "1:1000/2100/4643" << s3;
    // Beside her is within 1 s: easing off 40 % (her finish 5180, 2.94), a
    // crossing 1.000 s after her is 2.80 dearer (a leg of 4.08 s, 4.24, and
    // 1.5 past hers) and puts her in doubt; 1.001 s after, it is no longer beside her.
    QTest::newRow("eases off, a crossing of the finish 1.000 s after hers") << "c1@0 0@1000 1@2100 2@5180 2@6180" << "1:-" << s3;
    QTest::newRow("eases off, a crossing of the finish 1.001 s after hers")
        << "c1@0 0@1000 1@2100 2@5180 2@6181" << "1:1000/2100/5180" << s3;

    // The longest course a template holds: every gate has its place in a run.
    QTest::newRow("ten gates") << "c1@0 0@1000 1@2100 2@3200 3@4300 4@5400 5@6500 6@7600 7@8700 8@9800 9@10900"
                               << "1:1000/2100/3200/4300/5400/6500/7600/8700/9800/10900"
                               << "0,10,20,30,40,50,60,70,80,90";
}

void TestPassageMargins::atTheEdge()
{
    QFETCH(QString, sDay);
    QFETCH(QString, sRuns);
    QFETCH(QString, sMetres);
    QCOMPARE(decided(sDay, sMetres), sRuns);
}

QTEST_APPLESS_MAIN(TestPassageMargins)
#include "tst_passagemargins.moc"
