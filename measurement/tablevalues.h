#pragma once

#include <QMetaType>

// What the results views show: the kind of value and which split columns a run
// has. The engine computes the split lists for a mode; the views choose it.
namespace TableValues {

enum DisplayMode : int {
    DisplayMode_NotSet = -1,
    Time = 0,
    Speed = 1,
    Power = 2,
};

enum InterimMode : int {
    InterimMode_NotSet = -1,
    FinalOnly = 0,
    Individuals = 1, // one split per gate-to-gate section
    Sums = 2,        // one split per intermediate gate, measured from the start
};

} // namespace TableValues

Q_DECLARE_METATYPE(TableValues::DisplayMode)
Q_DECLARE_METATYPE(TableValues::InterimMode)
