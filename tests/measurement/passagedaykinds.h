// The four kinds of generated day as rows of a test's data function, and the
// columns of a table of days written out; apart from the generator, which the
// benchmarks use without Qt Test.
#pragma once

#include <passageassignment.h>

#include <QTest>

namespace passagedays {

// bMisses, bStatic.
inline void addDayKinds()
{
    QTest::addColumn<bool>("bMisses");
    QTest::addColumn<bool>("bStatic");
    QTest::newRow("without misses, flying") << false << false;
    QTest::newRow("without misses, static") << false << true;
    QTest::newRow("with misses, flying") << true << false;
    QTest::newRow("with misses, static") << true << true;
}

// A day written as "gate@ms" passages and "c<person>@ms" choices, the runs
// expected of it, and the gates' distances from the start ("0,10,30").
inline void addWrittenDayColumns()
{
    QTest::addColumn<QString>("sDay");
    QTest::addColumn<QString>("sRuns");
    QTest::addColumn<QString>("sMetres");
}

// A written day read: passages "gate@ms" ("!gate@ms" reported later than a
// report can come), choices "c<person>@ms" ("c<person>@ms~span": made up to
// span ms before, a tag read whose report came late).
struct TWrittenDay
{
    PassageAssignment::TCourse oCourse;
    QVector<PassageAssignment::TPassage> lPassages;
    QVector<PassageAssignment::TChoice> lChoices;
};

inline TWrittenDay writtenDay(const QString& sDay, const QString& sMetres, bool bStatic = false)
{
    TWrittenDay oDay;
    for (const QString& sGate : sMetres.split(','))
        oDay.oCourse.lMetres << sGate.toDouble();
    oDay.oCourse.bStaticStart = bStatic;
    for (QString sItem : sDay.split(' ', Qt::SkipEmptyParts)) {
        const bool bLate = sItem.startsWith('!');
        if (bLate)
            sItem.remove(0, 1);
        const QStringList lParts = sItem.split('@');
        const QStringList lStamp = lParts.at(1).split('~');
        const PassageAssignment::TTime nAt = lStamp.at(0).toLongLong();
        if (lParts.at(0).startsWith('c')) {
            oDay.lChoices << PassageAssignment::TChoice{nAt, lParts.at(0).mid(1).toUInt(), lStamp.value(1).toLongLong()};
            continue;
        }
        PassageAssignment::TPassage s;
        s.nId = quint32(oDay.lPassages.size() + 1);
        s.nGate = lParts.at(0).toInt();
        s.nAt = nAt;
        s.nOver = nAt + 80;
        s.bLate = bLate;
        oDay.lPassages << s;
    }
    return oDay;
}

// "person:start/split/finish" in ms for a run with a time ("-" for a gate
// without a passage), "person:-" without one.
inline QString runText(const PassageAssignment::TCourse& oCourse, const QVector<PassageAssignment::TPassage>& lGiven,
                       const PassageAssignment::TRun& oRun)
{
    if (oRun.eOutcome != PassageAssignment::TRun::Timed)
        return QStringLiteral("%1:-").arg(oRun.nPerson);
    QStringList lStamps;
    for (int g = 0; g < oCourse.gateCount(); ++g) {
        const int n = oRun.lPassage[size_t(g)];
        lStamps << (n < 0 ? QStringLiteral("-") : QString::number(lGiven.at(n).nAt));
    }
    return QStringLiteral("%1:%2").arg(oRun.nPerson).arg(lStamps.join('/'));
}

} // namespace passagedays
