#pragma once

#include "runstationevents.h"
#include "stationtypes.h"

#include <QList>

class CourseGeometry;
class TemplateParams;

// The beeps around a run: the tempo beeps that pace a runner past every gate at
// the run's tempo, and the audio start that ends the rest before the person's
// next run. Works them out only; the persons handler sends what it returns, in
// order.
class BeepScheduler
{
public:
    // One beep to send: the station, its kind and the master time it sounds at.
    struct TBeep
    {
        station::TStationID nStationID;
        station::TStationBeepType eType;
        uint nTime;
    };
    // The run that just started, as the schedule needs it.
    struct TRunStart
    {
        int nRun = -1;          // the run's index among its person's runs: it picks the tempo
        bool bMoreRuns = false; // the person has runs left: an audio start ends the rest
        bool bForward = true;
        uint nStart = 0;        // master time of the start
        int nLongStartMs = 0;   // a rest longer than this gets the long audio start
    };

    // Takes the rest time, the audio and tempo switches and the runs' tempos.
    void setTemplate(const TemplateParams& oTemplate);

    int restTimeMs() const { return nRestTime; }
    // Schedules the run's tempo beeps and appends them to lBeeps, followed by the
    // audio start after the rest when one is due. Returns the run's tempo; 0 when
    // it has none (then nothing is appended).
    float scheduleTempoBeeps(const CourseGeometry& oCourse, const TRunStart& sRun, QList<TBeep>& lBeeps) const;
    // The audio start that ends the rest after a run finished at nFinish, at the
    // first gate or (bAtLastGate) the last; false when none is due: audio off,
    // tempo on (the tempo run's own schedule has it) or no gates.
    bool restAudioStart(const QList<TRunGate>& lGates, bool bAtLastGate, uint nFinish, int nLongStartMs,
                        TBeep& sBeep) const;

private:
    station::TStationBeepType audioStartType(int nLongStartMs) const;

    QList<float> lTempo;
    int nRestTime = 0;
    bool bAudioEnabled = false;
    bool bTempoEnabled = false;
    int eRunType = -1;
};
