#pragma once

#include <QtGlobal>

// The receiver's master clock counts milliseconds in 32 unsigned bits and wraps
// at 2^32 (after about 49.7 days of power). Two readings are compared by their
// signed 32-bit distance, never as plain numbers: that is right across the wrap
// as long as they lie less than 2^31 ms (about 24.8 days) apart, which any two
// times of one session do. Every comparison or difference of two master times
// goes through here.
namespace MasterTime {

// nTo - nFrom in ms: positive when nTo is the later one.
constexpr qint32 elapsed(quint32 nFrom, quint32 nTo)
{
    return static_cast<qint32>(nTo - nFrom);
}

// a lies strictly before b.
constexpr bool isBefore(quint32 a, quint32 b)
{
    return elapsed(a, b) > 0;
}

// a lies strictly after b.
constexpr bool isAfter(quint32 a, quint32 b)
{
    return elapsed(b, a) > 0;
}

constexpr quint32 earlier(quint32 a, quint32 b)
{
    return isBefore(b, a) ? b : a;
}

constexpr quint32 later(quint32 a, quint32 b)
{
    return isAfter(b, a) ? b : a;
}

} // namespace MasterTime
