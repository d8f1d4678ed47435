// Runs closing while others are on the course, fed report by report through
// the window: a start reported too late and a tag read's choice taken as made
// before its stamp, each on a course that is never empty, beside its control.

#include "passageassignment.h"

#include <QtTest>

using namespace PassageAssignment;

namespace {

// "gate@stamp>arrival" passages (arrival: when the report comes; none: at
// once) and "c<person>@stamp~earlierBy" choices, on a course of 0, 10 and 30 m.
// The window is asked at every report and every 250 ms until long after: the
// runs it closes, each once, as "person:start-finish" ("person:-" without a
// time, "person:late" for a start reported too late), and whether each closed
// while somebody was still on the course.
struct TFed
{
    QStringList lClosed;
    int nClosedOnCourse = 0;
};

QString text(const TRun& oRun, const QVector<TPassage>& lPassages)
{
    const QString sWho = QString::number(oRun.nPerson) + ':';
    if (oRun.eOutcome == TRun::LateStart)
        return sWho + "late";
    if (oRun.eOutcome != TRun::Timed)
        return sWho + '-';
    return sWho + QString::number(lPassages.at(oRun.lPassage[0]).nAt) + '-'
        + QString::number(lPassages.at(oRun.lPassage[2]).nAt);
}

TFed fed(const QString& sDay)
{
    Window oWindow;
    oWindow.setCourse(TCourse{{0.0, 10.0, 30.0}, false});
    QMultiMap<TTime, TPassage> mReports;
    QMultiMap<TTime, TChoice> mChoices;
    quint32 nId = 0;
    for (const QString& sItem : sDay.split(' ', Qt::SkipEmptyParts)) {
        if (sItem.startsWith('c')) {
            const QStringList l = sItem.mid(1).split(QRegularExpression("[@~]"));
            TChoice c{l.at(1).toLongLong(), l.at(0).toUInt(), l.size() > 2 ? l.at(2).toLongLong() : 0};
            mChoices.insert(c.nAt, c);
            continue;
        }
        const QStringList l = sItem.split(QRegularExpression("[@>]"));
        TPassage s;
        s.nId = ++nId;
        s.nGate = l.at(0).toInt();
        s.nAt = l.at(1).toLongLong();
        s.nOver = s.nAt + 80;
        mReports.insert(l.size() > 2 ? l.at(2).toLongLong() : s.nOver, s);
    }
    TFed oFed;
    auto ask = [&](TTime nNow) {
        const TDecision o = oWindow.decide(nNow);
        const bool bOnCourse = std::any_of(o.lRuns.cbegin(), o.lRuns.cend(), [](const TRun& r) { return r.bOnCourse; });
        for (const TRun& oRun : o.lRuns) {
            if (!oRun.bClosed)
                continue;
            oFed.lClosed << text(oRun, oWindow.passages());
            oFed.nClosedOnCourse += bOnCourse ? 1 : 0;
        }
    };
    const TTime nEnd = mReports.lastKey() + 30000;
    for (TTime nNow = 0; nNow <= nEnd; nNow += 250) {
        while (!mChoices.isEmpty() && mChoices.firstKey() <= nNow)
            oWindow.addChoice(mChoices.take(mChoices.firstKey()));
        while (!mReports.isEmpty() && mReports.firstKey() <= nNow) {
            if (!oWindow.addPassage(mReports.take(mReports.firstKey())))
                oFed.lClosed << QStringLiteral("refused");
            ask(nNow);
        }
        ask(nNow);
    }
    std::sort(oFed.lClosed.begin(), oFed.lClosed.end());
    return oFed;
}

// Twelve athletes, each sent once the one before passed the split (1.2 s
// over 10 m, 2.3 s over the last 20 m), chosen 0.5 s before her start: the
// course is never empty until the last finish. sLate follows the second start.
QString rotation(const QString& sLate = QString())
{
    QString sDay;
    for (int i = 0; i < 12; ++i) {
        const int nStart = 1000 + 1500 * i;
        sDay += QStringLiteral("c%1@%2 0@%3%4 1@%5 2@%6 ")
                    .arg(i + 1).arg(nStart - 500).arg(nStart).arg(i == 1 ? "LATE" : "").arg(nStart + 1200).arg(nStart + 3500);
    }
    return sDay.replace("LATE", sLate);
}

QString timed(int nFrom, int nTo, const QString& sSecond)
{
    QStringList l;
    for (int i = nFrom; i <= nTo; ++i)
        l << (i == 2 && !sSecond.isEmpty() ? sSecond : QStringLiteral("%1:%2-%3").arg(i).arg(1000 + 1500 * (i - 1)).arg(4500 + 1500 * (i - 1)));
    std::sort(l.begin(), l.end());
    return l.join(',');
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
    QTest::addColumn<QString>("sDay");
    QTest::addColumn<QString>("sClosed");
    const QString sAll = timed(1, 12, QString());
    QTest::newRow("every report on time") << rotation() << sAll;
    // Her start reported after the walk was carried past it: her run keeps no
    // time, and neither her split nor her finish goes to a runner around her.
    QTest::newRow("a start reported too late") << rotation(">16000") << timed(1, 12, "2:late");
    // The tag read of the second runner reported after her start crossing,
    // swiped before it: the choice taken as made then still holds once the walk
    // is carried past her start, with the next runners already chosen.
    QTest::newRow("a tag read reported after her start")
        << rotation().replace("c2@2000", "c2@3000~1500") << sAll;
}

void TestPassageClosing::closesBesideOthers()
{
    QFETCH(QString, sDay);
    QFETCH(QString, sClosed);
    const TFed oFed = fed(sDay);
    QCOMPARE(oFed.lClosed.join(','), sClosed);
    // Not all at the end: the runs close while the ones after are on the course.
    QVERIFY2(oFed.nClosedOnCourse >= 3, qPrintable(QString::number(oFed.nClosedOnCourse)));
}

QTEST_APPLESS_MAIN(TestPassageClosing)
#include "tst_passageclosing.moc"
