// Runs closing while others are on the course: a coach who sends each
// athlete once the one before has passed the split never leaves the course
// empty, and each run closes once no report can change it, fed report by
// report through the window. What closes is what the day decided at once
// gives, and the window holds only the passages of the runs still open.

#include "passageassignment.h"

#include <QtTest>

using namespace PassageAssignment;

namespace {

// Sixty athletes on gates at 0, 10 and 30 m, each chosen 0.5 s before her
// start and sent 1.5 s after the one before (1.2 s to the split, 2.3 s on to
// the finish): the next is always off before the one ahead finishes.
// sMissing names the passages left out, as "person:gate".
struct TRotation
{
    TCourse oCourse{{0.0, 10.0, 30.0}, false};
    QVector<TPassage> lPassages;
    QVector<TChoice> lChoices;
};

TRotation rotation(const QStringList& lMissing)
{
    TRotation o;
    for (int i = 1; i <= 60; ++i) {
        const TTime nStart = 1000 + 1500 * i;
        o.lChoices << TChoice{nStart - 500, uint(i)};
        const TTime lAt[] = {nStart, nStart + 1200, nStart + 3500};
        for (int g = 0; g < 3; ++g) {
            if (lMissing.contains(QStringLiteral("%1:%2").arg(i).arg(g)))
                continue;
            TPassage s;
            s.nId = quint32(o.lPassages.size() + 1);
            s.nGate = g;
            s.nAt = lAt[g];
            s.nOver = s.nAt + 80;
            o.lPassages << s;
        }
    }
    return o;
}

QString text(const TRun& oRun, const QVector<TPassage>& lGiven)
{
    if (oRun.eOutcome != TRun::Timed)
        return QStringLiteral("%1:-").arg(oRun.nPerson);
    return QStringLiteral("%1:%2-%3").arg(oRun.nPerson).arg(lGiven.at(oRun.lPassage[0]).nAt).arg(lGiven.at(oRun.lPassage[2]).nAt);
}

} // namespace

class TestPassageClosing : public QObject
{
    Q_OBJECT

private slots:
    void closesBesideOthers_data();
    void closesBesideOthers();
};

void TestPassageClosing::closesBesideOthers_data()
{
    QTest::addColumn<QStringList>("lMissing");
    QTest::addColumn<QString>("sFourth"); // the fourth athlete's run
    // The passages held at most: those of the last few seconds and of the
    // runs not yet closed (a runner who pulled up is given up only after the
    // rest of the course at a walk), never the day's 180.
    QTest::addColumn<int>("nHeld");
    QTest::newRow("every one finishes") << QStringList() << "4:7000-10500" << 30;
    QTest::newRow("the fourth stops after the split") << QStringList{"4:2"} << "4:-" << 40;
    QTest::newRow("the fourth pulls up before the split") << QStringList{"4:1", "4:2"} << "4:-" << 60;
}

void TestPassageClosing::closesBesideOthers()
{
    QFETCH(QStringList, lMissing);
    QFETCH(QString, sFourth);
    QFETCH(int, nHeld);
    const TRotation oDay = rotation(lMissing);
    QStringList lWhole;
    for (const TRun& oRun : decide(oDay.oCourse, oDay.lPassages, oDay.lChoices, 0, 1LL << 40).lRuns)
        lWhole << text(oRun, oDay.lPassages);
    QVERIFY2(lWhole.contains(sFourth), qPrintable(lWhole.join(' ')));

    // Each report as its passage is over, the clock read every 100 ms.
    Window oWindow;
    oWindow.setCourse(oDay.oCourse);
    QStringList lClosed;
    int nBesideOthers = 0; // closed while a runner is on the course
    int nMostHeld = 0;
    int nNextPassage = 0;
    int nNextChoice = 0;
    for (TTime nNow = 0; nNow < 120000; nNow += 100) {
        while (nNextChoice < oDay.lChoices.size() && oDay.lChoices.at(nNextChoice).nAt <= nNow)
            oWindow.addChoice(oDay.lChoices.at(nNextChoice++));
        while (nNextPassage < oDay.lPassages.size() && oDay.lPassages.at(nNextPassage).nOver <= nNow)
            QVERIFY(oWindow.addPassage(oDay.lPassages.at(nNextPassage++)));
        const TDecision oDecision = oWindow.decide(nNow);
        nMostHeld = std::max(nMostHeld, int(oWindow.pending().size()));
        for (const TRun& oRun : oDecision.lRuns) {
            if (!oRun.bClosed)
                continue;
            lClosed << text(oRun, oWindow.passages());
            nBesideOthers += std::any_of(oDecision.lRuns.cbegin(), oDecision.lRuns.cend(), [](const TRun& r) { return r.bOnCourse; });
        }
    }
    QCOMPARE(lClosed, lWhole);
    QVERIFY(oWindow.isEmpty());
    // All but the last few close with the next runners still on the course.
    QVERIFY2(nBesideOthers >= 55, qPrintable(QString::number(nBesideOthers)));
    QVERIFY2(nMostHeld <= nHeld, qPrintable(QString::number(nMostHeld)));
}

QTEST_APPLESS_MAIN(TestPassageClosing)
#include "tst_passageclosing.moc"
