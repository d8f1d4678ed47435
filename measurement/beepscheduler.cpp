/*
 * Turns template settings into beep times for a run. setTemplate must come first; it stores the
 * rest time in ms, the audio and tempo flags, the run type and one tempo per run.
 * scheduleTempoBeeps appends a tempo beep for each gate past the start and, when more runs follow,
 * an audio start after the rest. restAudioStart gives the audio start when tempo is off.
 */
#include "beepscheduler.h"

#include "coursegeometry.h"
#include "speedcomputation.h"
#include "templateparams.h"
#include "trainingtypes.h"

#include <limits>

void BeepScheduler::setTemplate(const TemplateParams& oTemplate)
{
    // Seconds from a template file are not range-checked: a negative rest is no
    // rest, and a huge one must not wrap into a negative number of ms.
    nRestTime = static_cast<int>(qBound<qint64>(0, qint64(oTemplate.restTime) * 1000,
                                                std::numeric_limits<int>::max()));
    bAudioEnabled = oTemplate.audioEnabled;
    bTempoEnabled = oTemplate.tempoEnabled;
    eRunType = oTemplate.runType;

    lTempo.clear();
    if (!oTemplate.tempoEnabled || oTemplate.nrOfRuns < 0)
        return;
    for (int i = 0; i < oTemplate.nrOfRuns; ++i) {
        float fTempo = 0.0f;
        // A run whose tempo cannot be read keeps a 0 entry, so indices stay aligned with run
        // numbers; scheduleTempoBeeps skips such runs.
        lTempo.append(oTemplate.tempo(static_cast<uint>(i), fTempo) ? fTempo : 0.0f);
    }
}

station::TStationBeepType BeepScheduler::audioStartType(int nLongStartMs) const
{
    return nRestTime > nLongStartMs ? station::AudioStart_Long : station::AudioStart_Short;
}

float BeepScheduler::scheduleTempoBeeps(const CourseGeometry& oCourse, const TRunStart& sRun,
                                        QList<TBeep>& lBeeps) const
{
    const QList<TRunGate>& lGates = oCourse.gates();
    if (!oCourse.distancesValid() || lTempo.isEmpty() || lGates.isEmpty())
        return 0.0f;
    if (sRun.nRun < 0 || sRun.nRun >= lTempo.size())
        return 0.0f;
    const float fTempo = lTempo.at(sRun.nRun);
    if (fTempo <= 0.0f)
        return 0.0f;

    const TRunGate& sFirst = lGates.first();
    int nMaxOffset = 0;
    for (const TRunGate& sGate : lGates) {
        int d = oCourse.gateDistance(sFirst, sGate);
        // A backward run measures from the far end: with a total of 400 and a gate 100 from the
        // first, d becomes 300.
        if (!sRun.bForward)
            d = oCourse.totalDistance() - d;
        // The first gate of a forward run has distance 0 and gets no beep.
        if (d <= 0)
            continue;
        // Distance over speed: the seconds (times 1000) a runner at the tempo needs.
        const int nOffset = computeSpeedMilli(d, fTempo);
        if (nOffset <= 0)
            continue;
        lBeeps.append(TBeep{sGate.nStationID, station::Tempo, sRun.nStart + static_cast<uint>(nOffset)});
        nMaxOffset = qMax(nMaxOffset, nOffset);
    }

    if (bAudioEnabled && sRun.bMoreRuns) {
        // The next start comes the rest time after the latest tempo beep, that is, after the
        // runner is due at the farthest gate.
        const uint nTime = static_cast<uint>(nMaxOffset) + sRun.nStart + static_cast<uint>(nRestTime);
        station::TStationID nStation = station::NoStationID;
        if (eRunType == Training::RunType_Shuttle)
            nStation = sRun.bForward ? lGates.last().nStationID : lGates.first().nStationID;
        else if (eRunType == Training::RunType_Lap)
            nStation = lGates.last().nStationID;
        else if (eRunType == Training::RunType_Common)
            nStation = lGates.first().nStationID;
        // A run type other than the three handled leaves no station, and a computed time of 0 is
        // not scheduled.
        if (nStation != station::NoStationID && nTime != 0)
            lBeeps.append(TBeep{nStation, audioStartType(sRun.nLongStartMs), nTime});
    }
    return fTempo;
}

bool BeepScheduler::restAudioStart(const QList<TRunGate>& lGates, bool bAtLastGate, uint nFinish, int nLongStartMs,
                                   TBeep& sBeep) const
{
    // With tempo enabled, the audio start comes from scheduleTempoBeeps instead.
    if (!bAudioEnabled || bTempoEnabled || lGates.isEmpty())
        return false;
    // The runner rests where they finished, and the next start is the rest time after nFinish.
    sBeep.nStationID = bAtLastGate ? lGates.last().nStationID : lGates.first().nStationID;
    sBeep.eType = audioStartType(nLongStartMs);
    sBeep.nTime = nFinish + static_cast<uint>(nRestTime);
    return true;
}
