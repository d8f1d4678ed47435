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

} // namespace

station::TStationPosition toStationPosition(uint n)
{
    if (n <= 9)
        return static_cast<station::TStationPosition>(n);
    for (const TPositionPair& pair : kRenumbered)
        if (n == uint(pair.eTraining))
            return pair.eCourse;
    return station::Position_None;
}

station::TStationTrainingPosition toTrainingPosition(uint p)
{
    if (p <= 9)
        return static_cast<station::TStationTrainingPosition>(p);
    for (const TPositionPair& pair : kRenumbered)
        if (p == uint(pair.eCourse))
            return pair.eTraining;
    return station::TrainingPosition_None;
}
