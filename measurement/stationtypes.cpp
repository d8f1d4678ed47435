#include "stationtypes.h"

station::TStationPosition toStationPosition(uint n)
{
    if (n <= 9)
        return static_cast<station::TStationPosition>(n);
    if (n == 10)
        return station::Position_FinalGate;
    if (n == 15)
        return station::Position_LapGate;
    return station::Position_None;
}

station::TStationTrainingPosition toTrainingPosition(uint p)
{
    if (p <= 9)
        return static_cast<station::TStationTrainingPosition>(p);
    if (p == 15)
        return station::TrainingPosition_LapGate;
    if (p == 16)
        return station::TrainingPosition_Final;
    return station::TrainingPosition_None;
}
