#pragma once

#include "stationtypes.h"

// What every station payload carries: the address of the station it concerns.
class StationMessage_Base
{
public:
    virtual ~StationMessage_Base() = default;

    station::TStationID nStationID = station::NoStationID;
};
