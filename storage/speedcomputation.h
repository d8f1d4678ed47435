#pragma once

#include "helpers.h"

// Speed of a run in the units the user selected (read from the settings on
// every call): the distance in the selected distance unit, the time in seconds.
// 0 when the distance or the time is 0.
double computeSpeed(double distance, double seconds);
// The same times 1000, truncated toward zero and bounded to the int range.
int computeSpeedMilli(double distance, double seconds);
// A distance in the selected distance unit, in metres.
double distanceInMetres(double distance);
