/*
 * Turns a template into the course's gates, each template slot's cumulative distance from slot 0,
 * and a map of stored segments, then answers gate distances from them. courseGates is the one
 * expansion from slots to (position, station, lap) gates, and buildGateList keeps only the gates
 * with a station. setTemplate must set the lap count before the distance map is built, because the
 * map's validity check multiplies by it. gateDistance goes by course positions (slot position plus
 * whole laps) and falls back to a stored segment only when a position is unknown.
 */
#include "coursegeometry.h"

#include "templateparams.h"
#include "trainingtypes.h"

#include <limits>

// The template and the stations number the course alike: positions and ids pass
// between them as plain numbers.
static_assert(TemplateParams::FinishPosition == station::Position_Finish, "one finish position");
static_assert(TemplateParams::NoPosition == station::Position_None, "one 'no position'");
static_assert(TemplateParams::NoGate == station::NoStationID, "one 'no gate'");

void CourseGeometry::setTemplate(const TemplateParams& oTemplate)
{
    nTotalDistance = oTemplate.totalDistance;
    // The map is cleared only here; buildDistanceMap just inserts into it.
    mDistances.clear();
    // At least one lap: the lap length divides by it.
    nLaps = (oTemplate.runType == Training::RunType_Lap) ? qMax(1, static_cast<int>(oTemplate.lapRunNrOfLaps)) : 1;
    buildGateList(oTemplate);
    // Runs after nLaps is set: the lap-run check in buildDistanceMap multiplies by it.
    bDistancesValid = buildDistanceMap(oTemplate);
}

bool CourseGeometry::courseGates(const TemplateParams& oTemplate, QList<TSlotGate>& lGates)
{
    lGates.clear();
    const int eType = oTemplate.getRunType();
    // An unknown run type leaves the list empty and returns false.
    if (eType < Training::RunType_Common || eType > Training::RunType_Lap)
        return false;
    const int n = qBound(0, oTemplate.getNrOfStation(), static_cast<int>(TemplateParams::MaxStations));
    auto addSlot = [&](int nSlot, int ePosition, int nLap) {
        const auto nId = static_cast<station::TStationID>(oTemplate.gateId(static_cast<uint>(nSlot)));
        // A slot without a position adds no gate; slot 0 of a lap run always has one of the lap
        // positions.
        if (ePosition != station::Position_None)
            lGates.append(TSlotGate{nSlot, TRunGate(ePosition, nId, nLap)});
    };
    if (eType != Training::RunType_Lap) {
        for (int i = 0; i < n; ++i)
            addSlot(i, oTemplate.positionOfSlot(i), 0);
    } else if (n > 0) {
        const int nLaps = qMax(1, oTemplate.getLapRunNrOfLaps());
        // Example: 3 slots and 2 laps give start, slot 1, slot 2, lap gate, slot 1, slot 2, then
        // the final gate at slot 0 in lap 2, seven gates.
        for (int nLap = 0; nLap < nLaps; ++nLap) {
            addSlot(0, nLap == 0 ? station::Position_Start : station::Position_LapGate, nLap);
            for (int i = 1; i < n; ++i)
                addSlot(i, oTemplate.positionOfSlot(i), nLap);
        }
        addSlot(0, station::Position_FinalGate, nLaps);
    }
    // The list is filled even when this is false, and the check takes the unbounded station count.
    return TemplateParams::isMeasurableGateCount(eType, oTemplate.getNrOfStation());
}

bool CourseGeometry::hasSplits(const TemplateParams& oTemplate)
{
    QList<TSlotGate> lCourse;
    courseGates(oTemplate, lCourse);
    // Start and finish make two gates, so a third is a split; the measurable flag is not
    // consulted.
    return lCourse.size() > 2;
}

void CourseGeometry::buildGateList(const TemplateParams& oTemplateParams)
{
    lGates.clear();
    QList<TSlotGate> lCourse;
    courseGates(oTemplateParams, lCourse);
    // A gate without an id has no station to report it; the others keep their distances.
    for (const TSlotGate& sSlotGate : qAsConst(lCourse)) {
        if (sSlotGate.sGate.nStationID != station::NoStationID)
            lGates.append(sSlotGate.sGate);
    }
}

qint32 CourseGeometry::distanceKey(quint8 a, quint8 f, quint8 b, quint8 g)
{
    // The first end fills the high bytes, so swapped ends make a different key, which
    // distanceLookup tries second.
    return static_cast<qint32>((quint32(a) << 24) | (quint32(f) << 16) | (quint32(b) << 8) | quint32(g));
}

bool CourseGeometry::buildDistanceMap(const TemplateParams& oTemplateParams)
{
    const int n = qBound(0, static_cast<int>(oTemplateParams.nrOfStation), static_cast<int>(TemplateParams::MaxStations));
    // Gate ids are cut to 8 bits for the keys, while lSlotIds keeps them whole.
    auto id = [&oTemplateParams](int i) { return static_cast<quint8>(oTemplateParams.gateId(static_cast<uint>(i))); };

    lSlotIds.clear();
    for (int i = 0; i < n; ++i)
        lSlotIds.append(oTemplateParams.gateId(static_cast<uint>(i)));
    lSlotPositions.clear();
    if (n > 0)
        lSlotPositions.append(0);
    bool bOk = true;
    // Segments from a file are not range-checked: a course position that no int
    // holds is unknown, like a missing segment, never a wrapped negative one.
    qint64 nSum = 0;
    // Segment i-1 runs from slot i-1 to slot i. It is stored as its own pair and, while no earlier
    // segment is missing, as a cumulative distance from slot 0. Example: segments 100 and 150 give
    // positions 0, 100 and 250.
    for (int i = 1; i < n; ++i) {
        const int nSeg = oTemplateParams.distance(static_cast<uint>(i - 1));
        if (nSeg < 1) {
            // Once bOk falls it stays false, so every later slot's position is -1.
            bOk = false;
            lSlotPositions.append(-1);
            continue;
        }
        mDistances.insert(distanceKey(id(i - 1), 0, id(i), 0), nSeg);
        if (bOk && nSum + nSeg > std::numeric_limits<int>::max())
            bOk = false;
        if (bOk) {
            nSum += nSeg;
            mDistances.insert(distanceKey(id(0), 0, id(i), 0), static_cast<qint32>(nSum));
            lSlotPositions.append(static_cast<int>(nSum));
        } else {
            lSlotPositions.append(-1);
        }
    }

    const int eType = oTemplateParams.runType;
    if (eType != Training::RunType_Lap)
        return bOk && nTotalDistance == oTemplateParams.sumOfDistances();
    // The remainder closes each lap from the last slot back to slot 0 of the next lap. Example:
    // segments 100 and 150, remainder 50 and 3 laps need a total of 900.
    const int r = oTemplateParams.remainingDistance();
    if (r > 0 && n > 0)
        mDistances.insert(distanceKey(id(n - 1), 0, id(0), 1), r);
    const qint64 nClosing = r > 0 ? r : 0;
    return bOk && (nSum + nClosing) * nLaps == nTotalDistance;
}

bool CourseGeometry::gate(uint nIndex, TRunGate& sGate) const
{
    if (nIndex >= static_cast<uint>(lGates.size()))
        return false;
    sGate = lGates.at(static_cast<int>(nIndex));
    return true;
}

int CourseGeometry::distanceLookup(quint8 a, quint8 f, quint8 b, quint8 g) const
{
    // -1 can mark a miss because every stored distance is at least 1.
    const qint32 nValue = mDistances.value(distanceKey(a, f, b, g), -1);
    if (nValue != -1)
        return nValue;
    return mDistances.value(distanceKey(b, g, a, f), -1);
}

int CourseGeometry::slotOfStation(quint8 nStationID) const
{
    // With duplicate ids the first slot wins; -1 when no slot has the id.
    return lSlotIds.indexOf(nStationID);
}

int CourseGeometry::gatePosition(const TRunGate& sGate) const
{
    const int nSlot = slotOfStation(sGate.nStationID);
    if (nSlot < 0 || lSlotPositions.at(nSlot) < 0)
        return -1;
    // Example: a total of 900 over 3 laps gives 300 per lap, so slot position 150 in lap 2 is 750
    // and the final gate (slot 0, lap 3) is 900. A negative lap counts as lap 0.
    const qint64 nLapLength = nTotalDistance / qMax(1, nLaps);
    const qint64 nPosition = lSlotPositions.at(nSlot) + qMax(0, static_cast<int>(sGate.nLapID)) * nLapLength;
    return nPosition <= std::numeric_limits<int>::max() ? static_cast<int>(nPosition) : -1;
}

int CourseGeometry::gateDistance(const TRunGate& sGateA, const TRunGate& sGateB) const
{
    // Positions along the course (slot distance plus whole laps) give every pair,
    // backward and across the lap line, the same answer as walking it.
    const int nA = gatePosition(sGateA);
    const int nB = gatePosition(sGateB);
    if (nA >= 0 && nB >= 0)
        return qAbs(nB - nA);
    // A gap in the distances leaves only the stored segments to go by.
    if (qMax(0, static_cast<int>(sGateA.nLapID)) == qMax(0, static_cast<int>(sGateB.nLapID))) {
        if (sGateA.nStationID == sGateB.nStationID)
            return 0;
        return distanceLookup(sGateA.nStationID, 0, sGateB.nStationID, 0);
    }
    return -1;
}
