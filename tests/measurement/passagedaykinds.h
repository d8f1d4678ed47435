// The four kinds of generated day as rows of a test's data function; apart
// from the generator, which the benchmarks use without Qt Test.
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

} // namespace passagedays
