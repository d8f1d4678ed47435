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
    // One gate of a course and the template slot it stands at.
    struct TSlotGate {
        int nSlot = -1;
        TRunGate sGate;
    };
    // The gates of a template's course in running order: the one rule from slot
    // to position (TemplateParams::positionOfSlot) and lap that the runs, this
    // geometry and the course view share. Every run but a lap run has each slot
    // once, in lap 0. A lap run has each slot once per lap, its start slot as the
    // lap gate from the second lap on, and the start slot again as the final gate
    // after the last lap (at least one lap). A slot without a gate id gives gates
    // without a station; a slot without a position gives none. The result tells
    // whether the run type can be measured with the template's gate count
    // (TemplateParams::isMeasurableGateCount): only then may a run be built from
    // the gates; the geometry lists those of any course (a stored training keeps
    // its report).
    static bool courseGates(const TemplateParams& oTemplate, QList<TSlotGate>& lGates);
    // Whether the course has a gate between its start and its finish (a lap
    // gate counts), so that a run has split times to show.
    static bool hasSplits(const TemplateParams& oTemplate);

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
    void buildGateList(const TemplateParams& oTemplate);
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
