#pragma once

#include "beepscheduler.h"
#include "connectionstate.h"
#include "coursegeometry.h"
#include "eventsgroup.h"
#include "groupplayercombidlist.h"
#include "helpers.h"
#include "passageassignment.h"
#include "run.h"
#include "runresults.h"
#include "runstationevents.h"
#include "singleinstance.h"
#include "stationconnectionstates.h"
#include "stationtypes.h"
#include "templateparams.h"
#include "trainingplayeritem.h"

#include <resultcodes.h>

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <array>
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

class Player;
class QDomDocument;
class QDomElement;
#include "stationhandler.h"

// Turns the stations' events groups into the runs of the training's persons.
// Holds the persons in results-table order, knows who runs now and who runs
// next, owns the measuring state, creates a run when the first group of a run
// arrives and offers every further group to it, reacts to the start and finish
// of runs (rest time; the beeps come from its BeepScheduler) and lets an RFID
// read choose a person. The course (CourseGeometry) and the results the views
// read (RunResults) are classes of their own that it keeps up to date with the
// template. One per process, GUI thread only.
class TrainingPlayersHandler : public QObject
{
    Q_OBJECT
public:
    static TrainingPlayersHandler* instance(QObject* parent = nullptr);
    // The existing instance or null; never creates one.
    static TrainingPlayersHandler* existing() { return SingleInstance<TrainingPlayersHandler>::existing(); }
    ~TrainingPlayersHandler() override;

    // The station handler the groups come from; the training handler sets it.
    // Without one the handler routes groups but touches no station.
    void setStationHandler(StationHandler* pHandler) { pStationHandler = pHandler; }

    // --- Commands ---------------------------------------------------------
    void setTemplate(const TemplateParams& oTemplateParams, bool bReset);
    bool setPlayers(const GroupPlayerCombIdList& lGroupPlayers, bool bForce);
    // START: with nobody chosen the person in the first row runs.
    void startMeassuring();
    // PAUSE: a run under way finishes and is kept; no run is measured after it.
    void pauseMeassuring();
    // STOP TEST and DISCONNECT: the run in progress is dropped. On a common
    // course the runs of persons are decided on until no report of a passage
    // before the command can come (isStopSettling); a run not finished by the
    // command is then dropped and onStopSettled_signal follows.
    void stopMeassuring();
    bool isStopSettling() const { return bStopPending; }
    // The receiver was pulled out: no report comes any more, so the open runs
    // are decided with the passages received; the runs still under way are
    // dropped as with STOP TEST, and measuring that was on goes on by itself
    // once the link receives again, unless a command decides otherwise first.
    // True when it will. pNamed gets one sentence for each run so decided or
    // lost, each once; the results table is told the same.
    bool interruptMeassuring(QStringList* pNamed = nullptr);
    void resetMeassurement();
    void clearTraining();
    void abortCurrentRun();
    bool removeRun(uint nPlayerID, int nRun);
    void selectPlayerRun(uint nPlayerID, int nRun);
    void refreshTable();
    void setTrainingDateTime(const QDateTime& oDateTime);
    void clearTrainingDateTime();
    void setMeassuringState(Training::TMeassuringState eState);
    // The clock the rests are measured on, in ms; null restores the monotonic
    // clock of this process.
    void setRestClock(std::function<qint64()> fClock);

    // --- Persons (the "Players" element of the training file) -------------
    // Defined in trainingplayershandler_persons.cpp.
    TrainingPlayerItem* addPlayer(Player* pPlayer);
    bool removePlayer(uint nPlayerID, bool bForce);
    bool sortPlayers();
    void clearPlayers();
    TrainingPlayerItem* playerItem(int nRow) const;
    TrainingPlayerItem* playerItemById(uint nPlayerID) const;
    GroupPlayerCombIdList groupPlayerCombIds() const;
    bool groupName(QString& sName) const;
    TResult writePlayers(QDomDocument& oDoc, QDomElement& oPlayers) const;
    // One "Player" element read on its own: the ids (the group of the
    // "Players" element put in for a group 0), the names the file stores and
    // the person's runs, all of them, in an item no training holds.
    struct TFilePerson {
        TGroupPlayerCombId sIds;
        QString sSurname;
        QString sName;
        std::unique_ptr<TrainingPlayerItem> pRead;
    };
    // Reads every "Player" element and changes nothing; on failure *pWhy says,
    // for the user, which entry cannot be read.
    static TResult readPersons(const QDomElement* pPlayers, std::vector<TFilePerson>& lPersons, QString* pWhy);
    // The persons read become the training's, with their runs.
    void takePersons(std::vector<TFilePerson>& lPersons);
    // readPersons, then takePersons: a file that reads in part changes nothing.
    TResult readPlayers(const QDomElement* pPlayers);

    // --- Queries ----------------------------------------------------------
    int playerCount() const { return lPlayers.size(); }
    bool isRunInProgress() const;
    // The runners of the runs under way, earliest start first: each person's
    // name, an empty text for a run of nobody.
    QStringList runnersUnderWay() const;
    bool trainingDateTime(QDateTime* pDateTime) const;
    Training::TMeassuringState meassuringState() const { return eMeassuringState; }
    int runsPerPerson() const { return nMaxRuns; }
    int restTimeMs() const { return oBeeps.restTimeMs(); }
    int runType() const { return eRunType; }
    TemplateParams templateParams() const { return oTemplate; }
    TrainingPlayerItem* currentPlayer() const { return pCurrentPlayer; }
    TrainingPlayerItem* nextPlayer() const { return pNextPlayer; }
    // The run being measured, the run that finished last, and the run that
    // belongs to nobody (null when none).
    Run* pendingRun() const { return pPendingRun.data(); }
    Run* heldRun() const { return pHeldRun.data(); }
    Run* ownedRun() const { return pOwnedRun.data(); }
    int totalRunCount() const;
    // The current template's course, and the results of runs on it.
    const CourseGeometry& course() const { return oCourse; }
    const RunResults& results() const { return oResults; }

public slots:
    void onStationTimeEvent_slot(station::TStationID nID, station::TStationPosition ePosition,
                                 EventsGroup* const oEventsGroup, StationConnectionStates oStationStates);
    void onStationSensorActivity_slot(station::TStationID nID, station::TStationPosition ePosition);
    void onStationSensorCovered_slot(station::TStationID nID, station::TStationPosition ePosition, uint nStartTime,
                                     uint nDuration);
    void onStationRFIDReceived_slot(station::TStationPosition ePosition, TStationRFIDItem oRFIDItem);
    // A person of the database changed: tags shared by two persons of the training may have come or gone.
    void onPersonsChanged_slot();
    void onConnectionStateChange_slot(Training::TConnection_state eState);
    void onRun_AcceptedEventsGroup_slot(Run* const pOwner, RunStationEvents* const pRunStationEvents);
    void onRun_Start_slot(Run* pRun, RunStationEvents* const pRunStationEvents);
    void onRun_Finish_slot(Run* const pRun, RunStationEvents* const pRunStationEvents);
    void onRestTime_TimerTimeout_slot();

signals:
    // The persons, the template or the measuring state changed: every row anew.
    void onRefreshTable_signal();
    // One person's runs changed (a run started, took a gate, finished): only
    // that person's values need updating.
    void onRefreshPlayer_signal(uint nPlayerID);
    // The rest clock counted for a resting person: the rest after the person's
    // last run, in whole seconds.
    void onPlayerRestTime_signal(uint nPlayerID, int nSeconds);
    void onMeassuringStateChange_signal(Training::TMeassuringState eState);
    void onPlayerHighlight_signal(uint nPlayerID);
    void onPlayerRun_Highlight_signal(uint nPlayerID, int nRun);
    void onPlayerSelectorTree_SelectGroupPlayers_signal(GroupPlayerCombIdList oGroupsPlayersIds);
    void onSetTrainingDataTime_signal(QDateTime oDateTime, bool bShow);
    void onStartMeassurement_signal(uint nTimeOfStart);
    void onFinishMeassurement_signal(uint nDuration);
    // The run of a runner ahead of the current person finished: the views follow
    // the current person, so only the results table can show this time.
    void onRunAheadFinished_signal(uint nPlayerID, int nRun);
    void onExtDisplay_StartMeassurement_signal(uint nTimeOffset);
    void onExtDisplay_StopMeassurement_signal(uint nTime);
    void onRenderer_Clear_signal();
    void onRenderer_UpdatePlayerItem_signal(TrainingPlayerItem* const pPlayerItem);
    void onRenderer_UpdateRun_signal(Run* const pRun, RunStationEvents* const pRunStationEvents);
    // A run other than the one being measured took a group (a late report of a
    // finished run): a view that shows that run brings it up to date.
    void onRenderer_RunChanged_signal(Run* const pRun, RunStationEvents* const pRunStationEvents);
    void onRenderer_UpdateRun_TempoInfo_signal(TSpeed fSpeed);
    void onRenderer_IndicateStationActivity_signal(station::TStationID nID);
    void onStationBeep_signal(station::TStationID eID, station::TStationBeepType eBeepType, uint nTime);
    void onStationBeep_CancelAll_signal(station::TStationID eExceptionID);
    // Something the coach must know about a run (one that gets no time, and why).
    void onRunNote_signal(QString sText);
    // The runs open at STOP TEST or DISCONNECT are decided: no late report of
    // a passage before the command can come any more.
    void onStopSettled_signal();

private:
    explicit TrainingPlayersHandler(QObject* parent);

    // What leaving the measuring state does to a run in progress.
    enum class RunUnderWay { Abort, Keep };
    // The coach's commands (START, PAUSE, STOP TEST, a reset, new persons) enter
    // here: after them measuring no longer goes on by itself.
    void commandMeassuringState(Training::TMeassuringState eState, RunUnderWay eRun = RunUnderWay::Abort);
    void changeMeassuringState(Training::TMeassuringState eState, RunUnderWay eRun);

    StationHandler* stations() const;
    // oTagAt: chosen by a tag read at that station.
    bool selectPlayer(TrainingPlayerItem* pItem,
                      std::optional<station::TStationPosition> oTagAt = std::nullopt);
    // Clears the RFID choice of every person whose tag another person of the training carries.
    void updateRfidUnique();
    void setMaxRuns(int nRuns);
    void handleRestAtFinish(Run* pRun, TrainingPlayerItem* pOwner, bool bBeeps);
    // --- Routing (trainingplayershandler_routing.cpp) ----------------------
    // Gives a station's group to the run it belongs to, or starts a run with it.
    void routePassage(station::TStationPosition ePosition, const EventsGroup* pGroup,
                      const StationConnectionStates& oStates);
    bool isCommonCourse() const;
    // Drops the pending run that waits for its start when it is not the person's.
    void dropWaitingRunOfAnother(const TrainingPlayerItem* pItem);
    // Whether the run that finished last may judge the group (a late report of its own).
    bool heldRunMayTake(station::TStationPosition ePosition, const EventsGroup* pGroup) const;
    // The runs under way, earliest start first; the current person's run last.
    QList<Run*> runsOnCourse() const;
    // The start gate's sensor said the run under way on a lap or shuttle
    // course would restart: the chosen person's run begins, or the run again.
    void sensorAsksRestart();
    // The views let go of the run in progress.
    void runRestarted();
    // Whether the station display shows this run's time: it finished last
    // there and no later run counts there.
    bool ownsDisplay(const Run* pRun) const { return pRun == pHeldRun && !pPendingRun; }
    // Whether the start passage would restart the run in progress (lap and shuttle courses).
    bool startsNextRun(station::TStationPosition ePosition, const EventsGroup* pGroup) const;
    // Removes a run that will get no time; pWhy (logged when given) says why,
    // sNote (when given) what the results table says instead of the missed finish.
    // bTell false: the table named the run when it was given up.
    void removeUnfinishedRun(Run* pRun, const char* pWhy, const QString& sNote = QString(), bool bTell = true);
    static QString noFinishNote(const TrainingPlayerItem* pOwner);
    // Ends the run in progress without a time; the next person becomes current.
    void handOverToNextPlayer();
    // --- Decided runs (trainingplayershandler_decided.cpp) -----------------
    struct TDecidedGroup
    {
        EventsGroup oGroup;
        station::TStationPosition ePosition;
    };
    // A person's run as last decided: the passages it was fed, what was shown.
    struct TDecidedRun
    {
        QPointer<Run> pRun;
        uint nPerson = 0;
        std::array<quint32, PassageAssignment::MaxGates> lIds{};
        bool bStarted = false;
        bool bFinishShown = false;
        bool bOwned = false; // a run of nobody, never stored
        bool bTooFastNoted = false;
        bool bNotKeptNoted = false; // given up or ended at once, and named in the table
        uint nStartShown = 0;
    };
    struct TEndedNote
    {
        uint nPerson = 0;
        std::array<quint32, PassageAssignment::MaxGates> lIds{};
        // From its start to the finish refused, on the decided line.
        PassageAssignment::TTime nFrom = 0;
        PassageAssignment::TTime nTo = 0;
        QString sNote;
        bool bTold = false; // named in the table when it ended
    };
    // Whether the passage assignment decides the runs now (common course, measuring).
    bool decidesRuns() const;
    bool isDecided(const Run* pRun) const;
    // A finish passage nobody took, on a course without a gate between: the
    // results table says when it was faster than a sprinter for the earliest
    // runner on the course.
    void noteTooFastFinish(quint32 nFinishId);
    void setDecidedCourse();
    // A master time on the decision's continuous line.
    PassageAssignment::TTime onDecidedLine(quint32 nMasterTime);
    PassageAssignment::TTime decidedNow();
    // oTagAt: a tag read at that station, whose report may have come late.
    void noteDecidedChoice(uint nPersonId, std::optional<station::TStationPosition> oTagAt = std::nullopt);
    // The earliest a tag read at that station, reported now, may have been
    // made, on the decision's line.
    PassageAssignment::TTime earliestTagRead(station::TStationPosition eTagAt, PassageAssignment::TTime nReported);
    void clearDecided();
    // Runs closed before that a report too late would have changed: not kept.
    void withdrawClosedRuns(const QVector<PassageAssignment::TWithdrawn>& lWithdrawn);
    // The runs closed with a time lately, by the id of their start passage.
    using TClosedRuns = std::deque<std::pair<quint32, QPointer<Run>>>;
    // The closed run that took the start passage nStartId, or end().
    TClosedRuns::iterator closedRunStarted(quint32 nStartId);
    // Splits of closed runs that a report later than the bound puts in doubt: left out, the time stands.
    void leaveOutClosedSplits(const QVector<PassageAssignment::TWithdrawn>& lSplits);
    // Runs of persons the passages still decide (a late report may change them).
    bool keepsDeciding() const;
    // No report can come any more (the receiver is gone): every open run is
    // decided with the passages received.
    void decideWithPassagesInHand();
    // The bound after STOP TEST or DISCONNECT has passed: a run not finished
    // by the command is dropped.
    void settleStop();
    // Ends the test runs of nobody on the course: nothing of them is kept.
    void endRunsOfNobody();
    // Takes a run out of the decided runs; its start is nobody's run any more.
    void forgetDecided(const Run* pRun, bool bEnded);
    void decidePassage(station::TStationPosition ePosition, const EventsGroup* pGroup);
    // Decides again and applies the difference to the persons' runs; at nAt
    // on the decided line when given, else now.
    void applyDecision(std::optional<PassageAssignment::TTime> nAt = std::nullopt);
    TDecidedRun* findDecided(const TDecidedRun& sWanted, const QSet<Run*>& lSeen);
    bool feedDecided(TDecidedRun& sRun, const std::array<quint32, PassageAssignment::MaxGates>& lIds);
    void dropDecided(TDecidedRun* pDecided, const char* pWhy);
    // The waiting note of a run ended at once that sRun, a run of the same
    // person at the same time, makes again; lEndedNotes.end() when none.
    std::vector<TEndedNote>::iterator endedNoteOf(const PassageAssignment::TRun& sRun);
    // The note under the table, or among those collected while the receiver
    // is gone (each once); an empty note tells nothing.
    void tellRunNote(const QString& sNote);
    // A run the passages no longer decide: its time stands, and the views say so.
    void settleRun(Run* pRun);
    void decidedStart(TrainingPlayerItem* pItem, Run* pRun);
    void decidedFinish(TrainingPlayerItem* pItem, Run* pRun);
    void updateRunsOnCourse();
    // What the results table says of a run whose finish was faster than a sprinter.
    QString tooFastNote(const TrainingPlayerItem* pItem, const Run* pRun, quint32 nFinishId) const;
    // What the results table says of a run not kept for doubt.
    static QString doubtNote(const TrainingPlayerItem* pItem, const PassageAssignment::TRun& sRun);
    static QString nameOf(const TrainingPlayerItem* pItem);
    // Each gate's distance from the start in metres (common and shuttle courses).
    QMap<int, double> gateDistancesInMetres() const;
    // The person chosen to run next becomes the one who runs, on screen too.
    // bShowOnCourse: the course view turns to the person at once (else it
    // keeps the run it shows until the person's run begins).
    void makeNextPlayerCurrent(bool bShowOnCourse = true);
    // Sends the tempo beeps of the current person's run; its tempo, 0 when none.
    float scheduleTempoBeeps(bool bForward, uint nStart);
    static int longStartMinimum();
    qint64 restClockNow() const;
    // The person whose runs hold the run; null for a run that belongs to nobody.
    TrainingPlayerItem* ownerOf(const Run* pRun) const;
    // The person's id; 0 for none.
    static uint idOf(const TrainingPlayerItem* pItem);
    // Announces a change of these persons' runs, each id once; 0 is nobody.
    void refreshPlayers(std::initializer_list<uint> lIds);
    Run* createConnectedRun();
    void connectRun(Run* pRun, bool bConnect);
    bool destroyRun(QPointer<Run>& pRun);
    bool offerToRun(Run* pRun, station::TStationPosition ePosition, const EventsGroup* pGroup,
                    const StationConnectionStates& oStates);
    // Lets go of runs that are about to be deleted (held, pending, owned).
    void forgetRuns(const QList<Run*>& lRuns);
    TrainingPlayerItem* createItem(Player* pPlayer);
    TrainingPlayerItem* createItem(std::unique_ptr<Player> pOwnRecord);
    TrainingPlayerItem* hookItem(TrainingPlayerItem* pItem);
    // Appends an item for a person known to be absent, at the end of the order.
    TrainingPlayerItem* appendItem(Player* pPlayer);
    // Appends a person of a training file whom the persons database does not
    // hold, under the names the file stores; the database is not touched.
    TrainingPlayerItem* appendTrainingOnlyItem(const TFilePerson& oPerson);
    void markEdited();

    friend class SingleInstance<TrainingPlayersHandler>;

    CourseGeometry oCourse;
    RunResults oResults{oCourse};
    BeepScheduler oBeeps;
    QList<TrainingPlayerItem*> lPlayers;
    std::optional<QDateTime> oTrainingDate;
    TrainingPlayerItem* pCurrentPlayer = nullptr;
    TrainingPlayerItem* pNextPlayer = nullptr;
    TemplateParams oTemplate;
    int eRunType = -1;
    // Guarded: a run deleted behind the handler's back reads as null, never dangles.
    QPointer<Run> pOwnedRun;
    QPointer<Run> pHeldRun;
    QPointer<Run> pPendingRun;
    // Runs still on the course that started before the pending one, earliest first.
    QList<QPointer<Run>> lAheadRuns;
    // The passages and choices not yet decided for good, their groups, the
    // runs decided from them and the course's gates in order.
    PassageAssignment::Window oWindow;
    QHash<quint32, TDecidedGroup> mDecidedGroups;
    std::vector<TDecidedRun> lDecided;
    QVector<station::TStationPosition> lDecidedGates;
    quint32 nLineBase = 0;
    bool bLineStarted = false;
    // The choice that began the line, before any of its reports: who runs first.
    bool bFirstChoiceMade = false;
    uint nFirstChoice = 0;
    PassageAssignment::TTime nLatestSeen = 0; // the latest end of a passage reported
    // Start passages of runs a command ended: no run is made of them again.
    QSet<quint32> lEndedStarts;
    // The runs of persons closed with a time lately, with the id of their start
    // passage: a report later than a report can come may still take one back.
    TClosedRuns lClosedByStart;
    // Runs ended at once for a finish faster than a sprinter while their
    // passages are open: one may come back, and is named once.
    std::vector<TEndedNote> lEndedNotes;
    // STOP TEST or DISCONNECT at nStopAt waits for the reports still to come.
    bool bStopPending = false;
    PassageAssignment::TTime nStopAt = 0;
    QTimer oSettleTimer;
    // While set, the notes on runs removed go here (each once) instead of to the table.
    QStringList* pCollectedNotes = nullptr;
    std::optional<PassageAssignment::TTime> oStartSeen; // the same at the start gate

    int nMaxRuns = 0;
    bool bReceiving = false;
    bool bResumeMeasuring = false; // measuring was interrupted by the receiver's loss
    Training::TMeassuringState eMeassuringState = static_cast<Training::TMeassuringState>(0);
    QTimer oRestTimer;
    QElapsedTimer oRestClock;
    std::function<qint64()> fRestClock;
    QPointer<StationHandler> pStationHandler;
};
