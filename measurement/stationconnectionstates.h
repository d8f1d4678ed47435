#pragma once

#include "stationtypes.h"

// One bit per training position, set while the station at that position answers.
class StationConnectionStates
{
public:
    StationConnectionStates() = default;
    explicit StationConnectionStates(quint32 nMask) : nMask(nMask) {}

    void clear() { nMask = 0; }
    // False (mask unchanged) for a position without a training position.
    bool set(uint ePosition, bool bConnected);
    bool get(uint ePosition, bool& bConnected) const;
    quint32 mask() const { return nMask; }

    // Every bit set: stored events are replayed as if every station answered.
    static StationConnectionStates allConnected() { return StationConnectionStates(0xFFFFFFFFu); }

    bool operator==(const StationConnectionStates& o) const { return nMask == o.nMask; }

private:
    quint32 nMask = 0;
};

Q_DECLARE_METATYPE(StationConnectionStates)
Q_DECLARE_METATYPE(StationConnectionStates*)
