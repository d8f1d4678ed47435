/*
 * One answering flag per station lives in a 32-bit mask, indexed by the training number of its
 * position; a position without one is refused.
 */
#include "stationconnectionstates.h"

bool StationConnectionStates::set(uint ePosition, bool bConnected)
{
    const int nBit = toTrainingPosition(ePosition);
    if (nBit < 0)
        return false;
    if (bConnected)
        nMask |= (1u << nBit);
    else
        nMask &= ~(1u << nBit);
    return true;
}

bool StationConnectionStates::get(uint ePosition, bool& bConnected) const
{
    const int nBit = toTrainingPosition(ePosition);
    if (nBit < 0)
        return false;
    bConnected = (nMask >> nBit) & 1u;
    return true;
}
