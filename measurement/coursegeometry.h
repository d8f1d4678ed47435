#pragma once

#include "runstationevents.h"

#include <QList>
#include <QMap>

class TemplateParams;

// The course a template describes: its gates in running order (a lap run's
// gates once per lap, then the final gate), each gate's position from the
// course start, and the distance between any two gates. Built anew from each
// template; a value type, no signals.
class CourseGeometry
{
public:
    // Takes the template's gates, segments and total distance. distancesValid()
    // then tells whether the segments add up to the total.
    void setTemplate(const TemplateParams& oTemplate);

    int gateCount() const { return lGates.size(); }
    bool gate(uint nIndex, TRunGate& sGate) const;
    const QList<TRunGate>& gates() const { return lGates; }
    int totalDistance() const { return nTotalDistance; }
    bool distancesValid() const { return bDistancesValid; }
    // One for every run but a lap run; 0 before the first template.
    int lapCount() const { return nLaps; }
    // A stored segment between two (station, lap) ends, either way round; -1 when none.
    int distanceLookup(quint8 a, quint8 f, quint8 b, quint8 g) const;
    // Distance between two gates of the course; -1 when it cannot be told.
    int gateDistance(const TRunGate& sGateA, const TRunGate& sGateB) const;

private:
    bool buildGateList(const TemplateParams& oTemplate);
    bool buildDistanceMap(const TemplateParams& oTemplate);
    // Course position of a gate: distance from the course start, -1 when unknown.
    int gatePosition(const TRunGate& sGate) const;
    int slotOfStation(quint8 nStationID) const;
    static qint32 distanceKey(quint8 a, quint8 f, quint8 b, quint8 g);

    QList<TRunGate> lGates;
    QMap<qint32, qint32> mDistances;
    // The gate id of each template slot, and the cumulative distance from the
    // course start to it (-1 unknown).
    QList<int> lSlotIds;
    QList<int> lSlotPositions;
    int nTotalDistance = 0;
    int nLaps = 0;
    bool bDistancesValid = false;
};
