#pragma once

#include <cstdint>

// Integer results shared by the link and the stored-data components.
typedef uint32_t TResult;

namespace Result {
constexpr TResult NothingToDo = 1;   // also: open result still pending
constexpr TResult Done = 2;
constexpr TResult Busy = 4;          // the caller tries again
constexpr TResult Failed = 16;       // failed, timed out, unreadable file, value out of range
constexpr TResult BadArgument = 0x80000000u; // missing argument, unexpected answer, wrong step
}

// The stored-data components speak the same codes as plain ints.
namespace Status {
constexpr int Success = 2;
constexpr int Failure = 16;
constexpr int MissingArgument = static_cast<int>(0x80000000u);
}
