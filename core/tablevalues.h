#pragma once

#include <QMetaType>

// What the results views show: the kind of value, and which split columns each
// run has. The views choose the modes; the engine computes the values for them.
// A view that has not chosen a mode yet holds the NotSet value (-1).
namespace TableValues {

enum DisplayMode : int {
    DisplayMode_NotSet = -1,
    Time = 0,
    Speed = 1,
    Power = 2, // reserved: no values are computed for it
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
