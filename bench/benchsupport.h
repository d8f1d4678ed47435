// Figures shared by the benchmark programs: the best and the median of the rounds.
#pragma once

#include <QElapsedTimer>

#include <algorithm>
#include <vector>

namespace bench {

struct Figures
{
    double best = 0;
    double median = 0;
};

inline Figures summarize(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return {values.front(), values[values.size() / 2]};
}

inline double msSince(const QElapsedTimer& timer)
{
    return timer.nsecsElapsed() / 1e6;
}

} // namespace bench
