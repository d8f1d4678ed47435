#pragma once

#include "runstationevents.h"
#include "tablevalues.h"

#include <QList>
#include <QPair>

class CourseGeometry;
class Run;
class TrainingPlayerItem;

// The results of runs on a course: durations, averages and best runs, split
// times and speeds, the speeds over the course's distances. The results table,
// the leaderboard, the clock and the report all read them here. Changes nothing.
class RunResults
{
public:
    explicit RunResults(const CourseGeometry& oCourse) : oCourse(oCourse) {}

    // Split columns a run has in a mode on a course of nGates gates: one per
    // section for Individuals, one per intermediate gate for Sums, none otherwise.
    static int splitCount(int nGates, TableValues::InterimMode eMode);
    // The gate indexes that split k (1-based) runs between: neighbouring gates
    // for Individuals, from the start gate for Sums. A run going backward counts
    // them from the other end of the course.
    static QPair<int, int> splitGateIndexes(int nGates, bool bForward, TableValues::InterimMode eMode, int k);
    // The gates of split k of the run, in the run's direction; false when the course has no such gates.
    bool splitGates(const Run* pRun, TableValues::InterimMode eMode, int k, TRunGate& sA, TRunGate& sB) const;

    bool runSpeed(const Run* pRun, double& fSpeed) const;
    bool gateSplitSpeed(const Run* pRun, const TRunGate& sGateA, const TRunGate& sGateB, double& fSpeed) const;
    // One value per split column (0 where a split is missing); false for a mode without splits.
    bool runSplitTimes(const Run* pRun, TableValues::InterimMode eMode, QList<int>& lTimes) const;
    bool runSplitSpeeds(const Run* pRun, TableValues::InterimMode eMode, QList<float>& lSpeeds) const;

    // The time a run shows everywhere (table, leaderboard, course view, average,
    // best run): its duration without a sign; false without a start and a finish.
    static bool runTime(const Run* pRun, int& nMs);
    static bool runTime(const TrainingPlayerItem* pItem, int nRun, int& nMs);
    // Over the runs that have a time; false when none has.
    static bool averageRunTime(const TrainingPlayerItem* pItem, int& nAverage);
    // The smallest run time (the earlier run on a tie).
    static bool bestRunTime(const TrainingPlayerItem* pItem, int& nBest, int& nIndex);
    static bool playerRunSplitTime(const TrainingPlayerItem* pItem, int nRun, const TRunGate& sGateA,
                                   const TRunGate& sGateB, int& nSplit);
    bool playerRunSpeed(const TrainingPlayerItem* pItem, int nRun, double& fSpeed) const;
    bool averageSpeed(const TrainingPlayerItem* pItem, double& fSpeed) const;
    bool playerRunGateSpeed(const TrainingPlayerItem* pItem, int nRun, const TRunGate& sGateA,
                            const TRunGate& sGateB, double& fSpeed) const;
    bool playerRunSplitTimes(const TrainingPlayerItem* pItem, int nRun, TableValues::InterimMode eMode,
                             QList<int>& lTimes) const;
    bool playerRunSplitSpeeds(const TrainingPlayerItem* pItem, int nRun, TableValues::InterimMode eMode,
                              QList<float>& lSpeeds) const;

private:
    // One value per split column of the run, fValue(gate A, gate B) each; false
    // for a mode without splits.
    template <typename T, typename F>
    bool splitValues(const Run* pRun, TableValues::InterimMode eMode, QList<T>& lValues, F fValue) const;

    const CourseGeometry& oCourse;
};
