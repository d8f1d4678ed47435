#pragma once

#include <cstdint>

// Start and run kinds of a training. They live here, beside the template that
// stores them, because the template travels down to storage and up to the runs.
namespace Training {

enum TStartType : int32_t {
    StartType_None = -1,
    StartType_Normal = 0, // static start
    StartType_Flying = 1,
};

enum TRunType : int32_t {
    RunType_None = -1,
    RunType_Common = 0,
    RunType_Shuttle = 1,
    RunType_Lap = 2,
};

} // namespace Training
