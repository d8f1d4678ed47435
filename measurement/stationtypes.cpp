#include "stationtypes.h"

namespace {

// The positions beyond the ten gates, in both forms; the gates 0..9 are numbered
// alike in both.
struct TPositionPair
{
    station::TStationPosition eCourse;
    station::TStationTrainingPosition eTraining;
};
constexpr TPositionPair kRenumbered[] = {
    { station::Position_FinalGate, station::TrainingPosition_Final },
    { station::Position_LapGate, station::TrainingPosition_LapGate },
};

// n in the form `from`, given in the form `to`; `eNone` outside the table.
template <typename TTo, typename TFrom>
TTo convertPosition(uint n, TFrom TPositionPair::*from, TTo TPositionPair::*to, TTo eNone)
{
    if (n <= uint(station::Position_Finish))
        return static_cast<TTo>(n);
    for (const TPositionPair& pair : kRenumbered)
        if (n == uint(pair.*from))
            return pair.*to;
    return eNone;
}

} // namespace

station::TStationPosition toStationPosition(uint n)
{
    return convertPosition(n, &TPositionPair::eTraining, &TPositionPair::eCourse, station::Position_None);
}

station::TStationTrainingPosition toTrainingPosition(uint p)
{
    return convertPosition(p, &TPositionPair::eCourse, &TPositionPair::eTraining, station::TrainingPosition_None);
}
