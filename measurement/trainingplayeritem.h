#pragma once

#include <QList>
#include <QMetaType>

#include <functional>
#include <memory>

class Player;
class QDomDocument;
class QDomElement;
class QObject;
class Run;
struct TGroupPlayerCombId;

// One person taking part in the current training: the person's record, the group
// under which the person runs, the row in the results table, the person's runs in
// the order they were measured, and the place in the run sequence.
class TrainingPlayerItem
{
public:
    enum TState {
        State_New = 0,
        State_Ready = 1,   // the run in progress was aborted
        State_Running = 2,
        State_Resting = 3,
        State_Done = 4
    };

    // Called with the runs an operation is about to delete, before they are
    // deleted, so that whoever holds one of them can let go.
    typedef std::function<void(TrainingPlayerItem* pItem, const QList<Run*>& lRuns)> TRunsRemovalHook;

    // pHandler: the persons handler, parent of the runs read from a file.
    TrainingPlayerItem(QObject* pHandler, Player* pPlayer, int nMaxRuns);
    // A person of a training file whom the persons database no longer holds:
    // the item keeps the record made from the names the file stores, so that
    // the person's runs are shown, exported and saved again.
    TrainingPlayerItem(QObject* pHandler, std::unique_ptr<Player> pOwnRecord, int nMaxRuns);
    ~TrainingPlayerItem();
    TrainingPlayerItem(const TrainingPlayerItem&) = delete;
    TrainingPlayerItem& operator=(const TrainingPlayerItem&) = delete;

    void setRunsRemovalHook(TRunsRemovalHook fHook) { fRunsRemovalHook = std::move(fHook); }

    Player* player() const { return pPlayer; }
    // True when the record is the item's own, not one of the persons database.
    bool isTrainingOnly() const { return pOwnRecord != nullptr; }
    QObject* handler() const { return pHandler; }
    int order() const { return nOrder; }
    void setOrder(int nNewOrder) { nOrder = nNewOrder; }
    uint groupId() const { return nGroupId; }
    void setGroupId(uint nId) { nGroupId = nId; }
    bool rfidUnique() const { return bRFIDUsable; }
    void setRfidUnique(bool bUnique) { bRFIDUsable = bUnique; }
    int state() const { return eState; }
    // Leaving the resting state ends the rest: nothing more is counted while the
    // person runs, after an aborted run or once the person has all runs.
    void setState(int eNewState);
    int maxRuns() const { return nMaxRuns; }
    void setMaxRuns(int nMax) { nMaxRuns = nMax; }

    int runCount() const { return lRuns.size(); }
    const QList<Run*>& runs() const { return lRuns; }
    Run* run(int i) const;
    int runDuration(int i) const;
    bool getRunRestTime(int i, int& nMs) const;
    bool addRun(Run* pRun);
    bool removeRun(int i);
    void deleteAllRuns();
    // Hands the runs, in order, to the caller, who owns them from now on; the
    // item is left without runs and tells no one.
    QList<Run*> releaseRuns();
    int removeUnfinishedRuns();
    bool abortRunningRun();
    Run* lastRun() const;
    int runningRunIndex() const;
    // Every run the person may have is measured and finished: a further run
    // would belong to nobody.
    bool hasAllRuns() const;
    bool lastRunRestTime(int& nMs) const;
    void addLastRunRestTime(int nMs);

    // The rest after the last run, measured on the caller's clock (ms): it runs
    // from beginRest to now, less the time it was held. countRest adds the time
    // since the previous count to the last run's rest in whole seconds, as the
    // file stores it, and carries the part below a second to the next count;
    // time in which the last run is not finished (the next run has begun) is no
    // rest, unless every run begun since is removed: then it was, and the rest
    // goes on (the person rests again). True when the stored rest grew.
    void beginRest(qint64 nSince);
    bool countRest(qint64 nNow);
    // A paused measurement: counted up to now, then nothing until resumeRest.
    void holdRest(qint64 nNow);
    void resumeRest(qint64 nNow);

    // Results-table order: the persons' order (Player::lessByName).
    static bool lessBySurnameName(const TrainingPlayerItem* pA, const TrainingPlayerItem* pB);

    // Fills a "Player" element that the caller created.
    // lLeaveOut: runs not to write (the runs under way of a save while measuring).
    int writeXml(QDomDocument& oDoc, QDomElement& oElement, const QList<const Run*>& lLeaveOut = {}) const;
    int readXml(const QDomElement* pElement);
    static bool readIds(const QDomElement* pElement, TGroupPlayerCombId* pIds);

private:
    bool isValidIndex(int i) const { return i >= 0 && i < lRuns.size(); }
    // Tells the hook, then deletes.
    void deleteRuns(const QList<Run*>& lGoing);

    QObject* pHandler = nullptr;
    std::unique_ptr<Player> pOwnRecord;
    Player* pPlayer = nullptr;
    int nOrder = -1;
    uint nGroupId = 0;
    bool bRFIDUsable = true;
    int eState = State_New;
    int nMaxRuns = 0;
    QList<Run*> lRuns;
    TRunsRemovalHook fRunsRemovalHook;
    // The rest clock ends for good when a later run finishes or the person
    // leaves running and resting; a run under way only suspends it.
    void stopRestClock();
    // After runs were removed: the rest suspended by them goes on.
    void resumeRestOfRemovedRuns();

    qint64 nRestCountedTo = -1; // clock ms up to which the rest is counted; -1: not counting
    qint64 nRestCarryMs = 0;    // counted, not yet a whole second
    const Run* pRestRun = nullptr; // the run whose rest the clock counts
    qint64 nRestSuspendedMs = 0;   // counted since a later run began: rest only if that run goes
};

Q_DECLARE_METATYPE(TrainingPlayerItem*)
