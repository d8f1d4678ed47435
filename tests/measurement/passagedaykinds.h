// The four kinds of generated day as rows of a test's data function, and the
// columns of a table of days written out; apart from the generator, which the
// benchmarks use without Qt Test.
#pragma once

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

} // namespace passagedays
