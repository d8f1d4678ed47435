/*
 * Turns a person's runs into table values: run times, speeds and split times and speeds. Split
 * gates come from the course's gate list by index, mirrored for a run that goes backward, and the
 * interim mode decides whether each split starts at the previous gate or at the first one.
 * Averages and the best time only count runs that give a value, so an unfinished run does not
 * lower them.
 */
#include "runresults.h"

#include "coursegeometry.h"
#include "run.h"
#include "speedcomputation.h"
#include "trainingplayeritem.h"

namespace {

// The mean of fValue(run, value) over the person's runs that give one; false
// (tMean untouched) when none does.
template <typename T, typename F>
bool meanOverRuns(const TrainingPlayerItem* pItem, T& tMean, F fValue)
{
    // The sum uses T, so for an integer T the mean is truncated: 25001 over two runs gives 12500.
    T tSum = 0;
    int nCount = 0;
    for (const Run* pRun : pItem->runs()) {
        T tValue = 0;
        if (!fValue(pRun, tValue))
            continue;
        tSum += tValue;
        ++nCount;
    }
    if (nCount == 0)
        return false;
    tMean = tSum / nCount;
    return true;
}

} // namespace

int RunResults::splitCount(int nGates, TableValues::InterimMode eMode)
{
    // With 5 gates, Individuals gives 4 splits and Sums gives 3; FinalOnly and any other mode give
    // none.
    switch (eMode) {
    case TableValues::Individuals: return qMax(0, nGates - 1);
    case TableValues::Sums: return qMax(0, nGates - 2);
    default: return 0;
    }
}

QPair<int, int> RunResults::splitGateIndexes(int nGates, bool bForward, TableValues::InterimMode eMode, int k)
{
    // Forward, Individuals k gives gates (k-1, k) and Sums k gives (0, k); backward, the indexes
    // are mirrored, so with 5 gates Individuals k=1 gives (4, 3) and Sums k=2 gives (4, 2).
    const int a = (eMode == TableValues::Sums) ? 0 : k - 1;
    if (bForward)
        return qMakePair(a, k);
    return qMakePair(nGates - 1 - a, nGates - 1 - k);
}

bool RunResults::splitGates(const Run* pRun, TableValues::InterimMode eMode, int k, TRunGate& sA, TRunGate& sB) const
{
    if (!pRun)
        return false;
    const QPair<int, int> p = splitGateIndexes(oCourse.gateCount(), pRun->runsForward(), eMode, k);
    // If either gate lookup fails, the split is refused.
    return p.first >= 0 && p.second >= 0 && oCourse.gate(static_cast<uint>(p.first), sA)
           && oCourse.gate(static_cast<uint>(p.second), sB);
}

template <typename T, typename F>
bool RunResults::splitValues(const Run* pRun, TableValues::InterimMode eMode, QList<T>& lValues, F fValue) const
{
    lValues.clear();
    if (!pRun)
        return false;
    // FinalOnly counts as valid but produces an empty list; any other unlisted mode returns false.
    const bool bValidMode =
        (eMode == TableValues::FinalOnly || eMode == TableValues::Individuals || eMode == TableValues::Sums);
    const int n = bValidMode ? splitCount(oCourse.gateCount(), eMode) : 0;
    for (int k = 1; k <= n; ++k) {
        TRunGate sA, sB;
        // A split whose gates cannot be found is skipped, so the list can be shorter than n.
        if (splitGates(pRun, eMode, k, sA, sB))
            lValues.append(fValue(sA, sB));
    }
    return bValidMode;
}

bool RunResults::runSpeed(const Run* pRun, double& fSpeed) const
{
    int nDuration = 0;
    // A run without a duration or a course without a positive total distance gives no speed.
    if (!pRun || !pRun->duration(nDuration) || oCourse.totalDistance() <= 0)
        return false;
    // The duration is given in milliseconds and becomes seconds here.
    fSpeed = computeSpeed(oCourse.totalDistance(), nDuration / 1000.0);
    return true;
}

bool RunResults::gateSplitSpeed(const Run* pRun, const TRunGate& sGateA, const TRunGate& sGateB,
                                double& fSpeed) const
{
    int nSplit = 0;
    if (!pRun || !pRun->splitTime(sGateA, sGateB, nSplit))
        return false;
    const int d = oCourse.gateDistance(sGateA, sGateB);
    // Gates with no positive distance between them give no speed, which also keeps zero out of the
    // speed computation.
    if (d <= 0)
        return false;
    fSpeed = computeSpeed(d, nSplit / 1000.0);
    return true;
}

bool RunResults::runSplitTimes(const Run* pRun, TableValues::InterimMode eMode, QList<int>& lTimes) const
{
    return splitValues(pRun, eMode, lTimes, [pRun](const TRunGate& sA, const TRunGate& sB) {
        int nSplit = 0;
        // A failed split gives 0 instead of being skipped, so entries keep their positions.
        return pRun->splitTime(sA, sB, nSplit) ? nSplit : 0;
    });
}

bool RunResults::runSplitSpeeds(const Run* pRun, TableValues::InterimMode eMode, QList<float>& lSpeeds) const
{
    return splitValues(pRun, eMode, lSpeeds, [this, pRun](const TRunGate& sA, const TRunGate& sB) {
        double fSpeed = 0.0;
        // Without valid course distances, each split speed is 0 but the list keeps its length.
        const bool bOk = oCourse.distancesValid() && gateSplitSpeed(pRun, sA, sB, fSpeed);
        return bOk ? static_cast<float>(fSpeed) : 0.0f;
    });
}

bool RunResults::runTime(const Run* pRun, int& nMs)
{
    int nDuration = 0;
    if (!pRun || !pRun->duration(nDuration))
        return false;
    // The magnitude is reported, so a negative duration gives a positive time.
    nMs = qAbs(nDuration);
    return true;
}

bool RunResults::runTime(const TrainingPlayerItem* pItem, int nRun, int& nMs)
{
    // An index outside the person's runs gives false, not a lookup.
    return pItem && nRun >= 0 && nRun < pItem->runCount() && runTime(pItem->run(nRun), nMs);
}

bool RunResults::averageRunTime(const TrainingPlayerItem* pItem, int& nAverage)
{
    nAverage = 0;
    if (!pItem)
        return false;
    // A run joins its person's runs with its first group: the one being timed
    // (or one left without a finish) has no duration and counts for nothing.
    qint64 nMean = 0;
    // The sum is kept in qint64, so adding many int run times cannot overflow.
    const bool bAny = meanOverRuns(pItem, nMean, [](const Run* pRun, qint64& nValue) {
        int nTime = 0;
        if (!runTime(pRun, nTime))
            return false;
        nValue = nTime;
        return true;
    });
    if (bAny)
        nAverage = static_cast<int>(nMean);
    return bAny;
}

bool RunResults::bestRunTime(const TrainingPlayerItem* pItem, int& nBest, int& nIndex)
{
    // Over the runs that have a time, as the averages are: a first run left
    // without a finish must not hide the person's later ones.
    nBest = 0;
    // nIndex -1 marks the case where no run has yet given a time.
    nIndex = -1;
    if (!pItem)
        return false;
    int nTime = 0;
    for (int i = 0; i < pItem->runCount(); ++i) {
        // The comparison is strict, so on a tie the earlier run keeps the best: times 9000, 8500
        // and 8500 give index 1.
        if (runTime(pItem->run(i), nTime) && (nIndex < 0 || nTime < nBest)) {
            nBest = nTime;
            nIndex = i;
        }
    }
    return nIndex >= 0;
}

bool RunResults::playerRunSpeed(const TrainingPlayerItem* pItem, int nRun, double& fSpeed) const
{
    return pItem && runSpeed(pItem->run(nRun), fSpeed);
}

bool RunResults::averageSpeed(const TrainingPlayerItem* pItem, double& fSpeed) const
{
    fSpeed = 0.0;
    if (!pItem)
        return false;
    // As the average time: only the runs that have a speed.
    return meanOverRuns(pItem, fSpeed, [this](const Run* pRun, double& fValue) { return runSpeed(pRun, fValue); });
}

bool RunResults::playerRunSplitTime(const TrainingPlayerItem* pItem, int nRun, const TRunGate& sGateA,
                                    const TRunGate& sGateB, int& nSplit)
{
    const Run* pRun = pItem ? pItem->run(nRun) : nullptr;
    return pRun && pRun->splitTime(sGateA, sGateB, nSplit);
}

bool RunResults::playerRunGateSpeed(const TrainingPlayerItem* pItem, int nRun, const TRunGate& sGateA,
                                    const TRunGate& sGateB, double& fSpeed) const
{
    const Run* pRun = pItem ? pItem->run(nRun) : nullptr;
    // Gate speeds need valid course distances, unlike split times, which do not.
    if (!oCourse.distancesValid() || !pRun)
        return false;
    return gateSplitSpeed(pRun, sGateA, sGateB, fSpeed);
}

bool RunResults::playerRunSplitTimes(const TrainingPlayerItem* pItem, int nRun,
                                     TableValues::InterimMode eMode, QList<int>& lTimes) const
{
    // The list is cleared first, so a null item leaves it empty as well as returning false.
    lTimes.clear();
    return pItem && runSplitTimes(pItem->run(nRun), eMode, lTimes);
}

bool RunResults::playerRunSplitSpeeds(const TrainingPlayerItem* pItem, int nRun,
                                      TableValues::InterimMode eMode, QList<float>& lSpeeds) const
{
    lSpeeds.clear();
    return pItem && runSplitSpeeds(pItem->run(nRun), eMode, lSpeeds);
}
