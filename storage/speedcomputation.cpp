/*
 * Ties the speed and distance conversions to the units in force. Each call takes one locked copy
 * of the settings, picks the imperial or metric unit pair by the measurement system and hands them
 * to the helpers' overloads that take explicit units.
 */
#include "speedcomputation.h"

#include "systempreferencies.h"

namespace {
struct TUnits
{
    int eSystem;
    int eDistance;
    int eSpeed;
};

TUnits unitsInForce()
{
    const SystemPreferences::TSystemSettings s = SystemPreferencies::instance()->values();
    if (s.eSystem == SystemPreferences::Imperial)
        return {s.eSystem, s.eImperialDistance, s.eImperialSpeed};
    return {s.eSystem, s.eMetricDistance, s.eMetricSpeed};
}
} // namespace

double computeSpeed(double distance, double seconds)
{
    // A zero distance or time gives 0 before the settings are read.
    if (distance == 0.0 || seconds == 0.0)
        return 0.0;
    const TUnits u = unitsInForce();
    return computeSpeed(distance, seconds, u.eSystem, u.eDistance, u.eSpeed);
}

int computeSpeedMilli(double distance, double seconds)
{
    if (distance == 0.0 || seconds == 0.0)
        return 0;
    const TUnits u = unitsInForce();
    return computeSpeedMilli(distance, seconds, u.eSystem, u.eDistance, u.eSpeed);
}

double distanceInMetres(double distance)
{
    const TUnits u = unitsInForce();
    return distanceInMetres(distance, u.eSystem, u.eDistance);
}
