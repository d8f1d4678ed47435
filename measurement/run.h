#pragma once

#include "eventsgroup.h"
#include "runstationevents.h"
#include "stationconnectionstates.h"
#include "stationtypes.h"
#include "trainingtypes.h"

#include <QList>
#include <QMap>
#include <QMetaType>
#include <QObject>

class QDomDocument;
class QDomElement;
class TemplateParams;

// One attempt of one person over the course. Decides, group by group, whether a
// station's finished events group is the start, an intermediate gate or the
// finish, and gives start, finish, duration and split times.
class Run : public QObject
{
    Q_OBJECT
public:
    // Station filter (error correction) as the settings hold it.
    enum TFilterMode { Filter_ECP_ON = 0, Filter_ECP_OFF = 1 };
    enum TRunState { RunState_NotSet = -1, RunState_Waiting = 0, RunState_Running = 1, RunState_Finished = 2 };
    // No run on a training ground lasts a day: a finish stamped farther from the
    // start comes from a corrupted station report (a time stamp with flipped high
    // bits), not from a runner, and is never taken.
    static constexpr qint32 MaxRunSpanMs = 24 * 60 * 60 * 1000;

    explicit Run(QObject* parent = nullptr);
    ~Run() override;

    virtual bool reset(bool bToWaiting);
    virtual bool setup(const TemplateParams& sTemplate) = 0;
    virtual void afterLoad();
    virtual RunStationEvents* checkStart(station::TStationPosition ePosition, const EventsGroup* pGroup,
                                         uint& nTime, const StationConnectionStates& oStates) = 0;
    virtual RunStationEvents* checkFinish(station::TStationPosition ePosition, const EventsGroup* pGroup,
                                          uint& nDuration, const StationConnectionStates& oStates) = 0;
    // By default an intermediate gate 1..8 stamped between start and finish (common and shuttle runs).
    virtual RunStationEvents* acceptIntermediate(station::TStationPosition ePosition, const EventsGroup* pGroup);
    // The state machine shared by every kind; re-entrant (a replay runs inside it).
    virtual bool acceptEventsGroup(station::TStationPosition ePosition, const EventsGroup* pGroup,
                                   const StationConnectionStates& oStates);
    virtual void afterStateChange();
    virtual bool startTime(uint& nTime) const;
    virtual bool finishTime(uint& nTime) const;
    virtual bool duration(int& nDuration) const;
    virtual bool currentLap(int& nLap) const;
    virtual bool splitTime(const TRunGate& sGateA, const TRunGate& sGateB, int& nSplit) const;
    // Whether the run's direction is known (a shuttle run), and which it is.
    virtual bool isForwardDirection(bool& bForward) const;
    virtual bool isBackwardDirection(bool& bBackward) const;
    // From the start gate (position 0) toward the finish: every run but a
    // shuttle run that set off at its finish end.
    bool runsForward() const;
    virtual bool isFinished() const;
    // The entry for an announced group: refuses unusable groups and everything during a replay.
    virtual bool processEvent(station::TStationPosition ePosition, const EventsGroup* pGroup,
                              const StationConnectionStates& oStates);
    // The start gate's sensor rules: whether a sensor activity (or a covering
    // of nDuration ms) at the position would send the run back to wait for its
    // start. Questions only; restart() does the reset they ask for.
    virtual bool wouldRestart(station::TStationPosition ePosition) const;
    virtual bool wouldRestartByCovering(station::TStationPosition ePosition, uint nDuration) const;
    void restart() { reset(true); }
    // Asks and resets in one step: true when the run restarted.
    bool checkRestart(station::TStationPosition ePosition);
    bool checkRestartByCovering(station::TStationPosition ePosition, uint nDuration);
    // Makes this run equal to the source, with deep copies of its gates.
    virtual void copyFrom(const Run& oSource);

    // --- The course as the runner meets it ---------------------------------
    // No sprinter covers a segment faster than this; a time that would need it
    // belongs to somebody else's passage.
    static constexpr double FastestSprintMps = 13.0;
    // Two groups of one gate this close are one passage (a covering the
    // station reported in two parts).
    static constexpr qint32 SamePassageMs = 1000;
    // Each gate's distance from the start in metres, by position (gates of an
    // unknown distance left out). Without them nothing is judged by distance.
    void setGateDistances(const QMap<int, double>& mMetres) { mGateMetres = mMetres; }
    const QMap<int, double>& gateDistances() const { return mGateMetres; }
    // The time the run would stamp the group with at the position.
    quint32 passageTime(station::TStationPosition ePosition, const EventsGroup* pGroup) const;
    // The same for any run of that start type and station filter.
    static quint32 passageTime(station::TStationPosition ePosition, const EventsGroup* pGroup,
                               Training::TStartType eStartType, int eFilterMode);
    // Whether a passage at the position, stamped nTime, fits every gate the run
    // has passed: no two of them closer in time than a sprinter needs.
    bool isPlausiblePassage(station::TStationPosition ePosition, quint32 nTime) const;
    // Whether the run holds a passage of a gate between its start and finish.
    bool hasPassedInnerGate() const;
    // The same, stamped at or before nTime.
    bool passedInnerGateBefore(quint32 nTime) const;
    // The time the run holds for the intermediate or finish gate at the
    // position; false when it holds none.
    bool passedAt(station::TStationPosition ePosition, quint32& nTime) const;
    // Leaves out what the run holds for the gate between at the position (a
    // split put in doubt after the run closed); false when it holds none.
    bool clearInnerGate(station::TStationPosition ePosition);
    // Takes the template's start type and builds the gates; false without a start type.
    bool init(const TemplateParams& sTemplate);
    RunStationEvents* addGate(const TRunGate& sGate);
    void clearGates();
    RunStationEvents* findStationEvents(const TRunGate& sGate) const;
    void removeGatesBefore(uint nTime);
    void removeGatesAfter(uint nTime);
    // Rebuilds the run in time order from its own groups and one new group.
    bool replay(station::TStationPosition ePosition, const EventsGroup* pGroup);

    int writeXml(QDomDocument& oDoc, QDomElement& oRunElement) const;
    int readXml(const QDomElement& oRunElement);
    static bool readRunType(const QDomElement& oRunElement, int& eRunType);

    // Accessors for the persons handler and the views.
    int runState() const { return eRunState; }
    Training::TRunType runType() const { return eRunType; }
    Training::TStartType startType() const { return eStartType; }
    int filterMode() const { return eFilterMode; }
    void setFilterMode(int eMode) { eFilterMode = eMode; }
    float tempoSpeed() const { return fTempoSpeed; }
    void setTempoSpeed(float fSpeed) { fTempoSpeed = fSpeed; }
    int restTime() const { return nRestTime; }
    void setRestTime(int nMs) { nRestTime = nMs; }
    // A run whose passages a late report may still change: its time is shown
    // as not final. The persons handler sets it while it decides the run.
    bool isProvisional() const { return bProvisional; }
    void setProvisional(bool bValue) { bProvisional = bValue; }
    const QList<RunStationEvents*>& stationEvents() const { return lStationEvents; }
    RunStationEvents* startGate() const { return pStart; }
    RunStationEvents* finishGate() const { return pFinish; }

signals:
    void onAcceptedEventsGroup_signal(Run* const pOwner, RunStationEvents* const pRunStationEvents);
    void onStart_signal(Run* pOwner, RunStationEvents* const pRunStationEvents);
    void onFinish_signal(Run* const pOwner, RunStationEvents* const pRunStationEvents);

protected:
    // The edge a gate other than a static start is stamped with.
    int gateEdge() const;
    // The opening of a start check on a course with one start gate: the start
    // edge of a usable group of the start station (its time in nTime), or -1.
    int startGateEdge(station::TStationPosition ePosition, const EventsGroup* pGroup, uint& nTime) const;
    // The edge of a start: the latest end for a static start; -1 for an unknown start type.
    int startEdge() const;
    quint32 gateTime(const EventsGroup* pGroup) const;
    void announceAccepted(RunStationEvents* pGate);
    void announceStart(RunStationEvents* pGate);
    // Resets intermediate (1..8) and lap (15) gates whose longest event starts before/after t.
    void resetInnerGates(uint nTime, bool bBefore);
    static bool isInnerPosition(int ePosition);
    // The gates of the template's course (CourseGeometry::courseGates), laps only
    // for a lap run; false for another run type or a course it cannot measure.
    bool setupCourse(const TemplateParams& sTemplate, Training::TRunType eRequiredType);
    // Strictly after the start and, once there is a finish, strictly before it.
    bool isBetweenStartAndFinish(quint32 nTime) const;
    // A finish candidate at most MaxRunSpanMs from the start, before or after it;
    // one farther away must be refused, and is logged unless bQuiet.
    bool isWithinRunSpan(quint32 nStart, quint32 nFinish, bool bQuiet = false) const;
    // The gate at an intermediate or finish position (not the start); null when none.
    RunStationEvents* gateAt(station::TStationPosition ePosition) const;
    // Appends a gate unless one matching it exists (then deletes it); finds start and finish.
    bool adoptGate(RunStationEvents* pGate);

    int nRestTime = 0;
    float fTempoSpeed = 0.0f;
    bool bReplaying = false;
    Training::TStartType eStartType = Training::StartType_None;
    Training::TRunType eRunType = Training::RunType_None;
    QList<RunStationEvents*> lStationEvents;
    RunStationEvents* pStart = nullptr;
    RunStationEvents* pFinish = nullptr;
    int eRunState = RunState_NotSet;
    int eFilterMode = Filter_ECP_ON;
    QMap<int, double> mGateMetres;
    bool bProvisional = false;
};

Q_DECLARE_METATYPE(Run*)
