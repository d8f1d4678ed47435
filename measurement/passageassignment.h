#pragma once

#include <QVector>
#include <QtGlobal>

#include <array>
#include <memory>

// Who gets which passage on a common course: one function of the passages
// seen (gate, master-clock stamp) and of the coach's choices stamped on the
// same clock. It holds no state, knows no widget, timer or arrival order: the
// same passages and choices give the same runs whatever order their reports
// came in.
//
// It weighs every reading of the passages the way a tracker weighs tracks:
// runners are tracks, passages are observations, strays are false alarms.
// A reading costs something for every passage it calls a stray, every gate
// and finish a runner is said to have missed, and every leg whose pace does not
// follow from the runner's pace before it; no leg may be faster than a
// sprinter. The cheapest reading wins; where another reading comes close and
// gives a run otherwise, that run keeps no time. Readings are kept side by
// side until the passages tell them apart, so a late report can still
// overturn what an earlier one suggested until no report can come any more.
namespace PassageAssignment {

// Times are milliseconds on one continuous line: the caller unwraps the
// receiver's 32-bit clock around a reference.
using TTime = qint64;

constexpr int MaxGates = 10;
// No sprinter is faster than this between any two gates.
constexpr double FastestMetresPerSecond = 13.0;
// How late a station's report may come on the radio link, after the passage is over.
constexpr TTime LateReportMs = 3000;

struct TCourse
{
    // Distance of each gate from the start in metres, in course order: the
    // start first, the finish last. A negative distance is unknown.
    QVector<double> lMetres;
    bool bStaticStart = false;

    int gateCount() const { return lMetres.size(); }
    int finishGate() const { return lMetres.size() - 1; }
    bool hasDistances() const;
};

struct TPassage
{
    quint32 nId = 0;  // the events group's id, unique among the passages given
    int nGate = 0;    // index into the course's gates: 0 the start
    TTime nAt = 0;    // the stamp a run measures with
    TTime nOver = 0;  // when the passage was over (a choice made before it counts for it)
    // Reported later than a report can come, after what it would have
    // changed was closed: the run it starts keeps no time.
    bool bLate = false;
};

struct TChoice
{
    TTime nAt = 0;
    uint nPerson = 0; // 0: nobody
    // The choice may have been made up to this much before nAt (a tag read
    // whose report came late): a start crossing over in that span is weighed
    // both ways, as the chosen person's start at a cost, or as before.
    TTime nEarlierBy = 0;
};

struct TRun
{
    enum TOutcome {
        Timed,       // start and finish
        NoFinish,    // the runner never reached the finish, as far as the passages tell
        Undecided,   // another reading gives this run otherwise: no time rather than a doubtful one
        TooFast,     // the finish it would have had is faster than a sprinter: check the distances
        LateStart,   // its start was reported too late to decide the passages around it
    };
    uint nPerson = 0;
    // Per gate the index of the passage in the given list, -1 for none.
    std::array<int, MaxGates> lPassage{};
    TOutcome eOutcome = NoFinish;
    // Its passages are final: no report still to come can change the run.
    bool bClosed = false;
    // The runner is still on the course as far as the passages tell: a run
    // without a time that is not on the course has been given up.
    bool bOnCourse = false;
    // For TooFast: the finish passage that was refused.
    int nRefusedFinish = -1;
    // For Undecided: what a close reading gives otherwise, TDoubt bits; 0
    // where the function cannot say (a reading left out for want of room),
    // or where a close reading has nobody run it at all.
    // For TooFast: DoubtStart where a reading kept has her run at a
    // sprinter's pace from another start crossing (the distances may be right).
    enum TDoubt {
        DoubtAnotherRunner = 1, // one of her passages to another person's run with a time
        DoubtStart = 2,         // her another start crossing
        DoubtFinish = 4,        // her another finish crossing
    };
    int nDoubt = 0;

    int start() const { return lPassage[0]; }
};

// What one decision leaves to the next: the readings of the passages walked
// for good, with the passages and choices they still refer to.
struct TCarried;
class Walk;

// A run reported closed with a time that a report later than a report can
// come may have changed: a start crossing beside hers, or a finish crossing
// after her last gate and before the finish she took (or beside it). It is
// not kept.
struct TWithdrawn
{
    uint nPerson = 0;
    quint32 nStartId = 0; // the id of the start passage the run took
    int nGate = 0;        // where the late report was
    // Taken back because the passages around, with the late one, give the
    // run otherwise: the late crossing need not have been hers.
    bool bAround = false;
};

struct TDecision
{
    QVector<TRun> lRuns; // in start order; a run reported closed is not given again
    // Runs reported closed before, taken back (Window only).
    QVector<TWithdrawn> lWithdrawn;
    // Runs reported closed before whose split at nGate a report later than a
    // report can come leaves in doubt: the time stands, the split is left out
    // (Window only).
    QVector<TWithdrawn> lSplitsLeftOut;
    // Passages stamped before this were walked for good (no report of one can
    // still come, or every run around them is closed): a later one is nobody's,
    // a start so late is taken, marked late. Equal to the first stamp given
    // when nothing was walked for good yet.
    TTime nClosedBefore = 0;
    bool bAnyClosed = false;
    // Readings left out because no more are kept; where one came close to
    // the best, the runs it gives otherwise keep no time. Worth a line in the log.
    int nReadingsCut = 0;
    // What the next decision goes on from.
    std::shared_ptr<const TCarried> pCarried;
};

// The runs of the passages and choices given (in any order). nPersonBefore is
// who was chosen before the first choice given. nNow is the time of the call
// on the same line (a report older than LateReportMs can no longer come). A
// run closes once no report that could change it can still come, whoever
// else is on the course.
TDecision decide(const TCourse& oCourse, const QVector<TPassage>& lPassages, const QVector<TChoice>& lChoices,
                 uint nPersonBefore, TTime nNow);
// The same, going on from what an earlier decision carried: lPassages and
// lChoices are those since. TRun::lPassage indexes carriedPassages(oFrom)
// followed by lPassages.
TDecision decide(const TCourse& oCourse, const TCarried& oFrom, const QVector<TPassage>& lPassages,
                 const QVector<TChoice>& lChoices, TTime nNow);
QVector<TPassage> carriedPassages(const TCarried& oFrom);

// The passages and choices as a handler feeds them report by report: each
// decide() gives what the function gives going on from the last, but walks
// only what came since (from the earliest passage or choice a report
// changes), and holds only what is not closed for good. Fed so, a day gives
// the runs the function gives for the whole day at once.
class Window
{
public:
    Window();
    ~Window();
    void setCourse(const TCourse& oCourse);
    const TCourse& course() const { return oCourse; }
    // False for a passage stamped before what is closed: its report came later
    // than a report can, and it is nobody's. A start so late is taken, marked
    // late: somebody started then, and her passages that are still open must
    // not go to another runner, nor a later crossing count as her start.
    bool addPassage(const TPassage& sPassage);
    void addChoice(const TChoice& sChoice);
    // Who runs first on a fresh line, chosen before every passage and choice
    // the window holds: that person's first start is theirs, not a repeat.
    void setPersonBefore(uint nPerson);
    // The runs of the open passages; TRun::lPassage indexes passages() as they
    // were for this call. Closed runs are reported once, then left out.
    TDecision decide(TTime nNow);
    const QVector<TPassage>& passages() const { return lDecided; }
    // The passages still held after the last call, in the order they came.
    const QVector<TPassage>& pending() const { return lPending; }
    bool isEmpty() const { return lPending.isEmpty(); }
    void clear();

private:
    Walk& walk();

    // The runs reported closed with a time lately: where each took its start
    // and finish.
    struct TClosedTimed
    {
        TWithdrawn oRun;
        TTime nStartAt = 0;
        TTime nNextAt = 0;   // its first passage after the start
        TTime nBeforeAt = 0; // its last passage before the finish
        TTime nFinishAt = 0;
        quint32 nFinishId = 0;
        // Its passages gate by gate (nId 0 for a gate it passed unseen): a
        // late crossing of a gate between is weighed against them alone.
        std::array<TPassage, MaxGates> lOwn{};
    };
    // Whether a report later than a report can come (refused, or taken while
    // what it belongs to was still open) may have changed a run reported
    // closed with a time: that run is then taken back.
    bool withdrawFor(const TPassage& sLate);
    // A report later than a report can come, judged every way against the
    // runs closed before it: whether one was taken back as its own.
    bool judgeLate(const TPassage& sLate, bool bRefused);
    // The same judged by the function itself: the passages and choices around
    // decided at once without the late report (or without every late one, as
    // the runs closed) and with them; a run closed with a time that the first
    // gives alike and the second does not is taken back.
    void withdrawByDeciding(const TPassage& sLate);
    // A late report that may concern the run: from a false start's few
    // seconds before her start to a report's bound after her finish.
    static bool near(const TPassage& sLate, const TClosedTimed& c);
    // The report later than a report can come near the run (all of them, or
    // one alone where there are more) whose passages around, decided with and
    // without it, give the run otherwise; nullptr for none.
    const TPassage* lateChangingAround(const TClosedTimed& c) const;
    struct TAround
    {
        QVector<TPassage> lWithout;
        QVector<TPassage> lWith;
        TDecision oWithout;
        TDecision oWith;
        // Given alike without the late report, otherwise with it.
        bool changes(const TClosedTimed& c) const;
    };
    // The passages and choices from nFrom to nTo and a walk's reach around,
    // decided at once without the late report pLate, or without every report
    // later than a report can come, and with it.
    TAround decidedAround(TTime nFrom, TTime nTo, const TPassage* pLate) const;
    static bool givesAlike(const TDecision& oDecision, const QVector<TPassage>& lGiven, const TClosedTimed& c);
    // What a late crossing does to a run closed with a time: a start or
    // finish by where it came, a gate between weighed against her own
    // passages alone.
    enum TLateEffect { Stands, SplitInDoubt, RunChanged };
    TLateEffect effectOf(const TPassage& sLate, const TClosedTimed& c) const;

    TCourse oCourse;
    std::unique_ptr<Walk> pWalk;
    QVector<TPassage> lPending;
    QVector<TPassage> lDecided;
    QVector<TClosedTimed> lClosedTimed;
    // Every report later than a report can come, refused or taken: a run
    // closing after it is judged against it as a run closed before it was.
    // One the walk took was weighed by every run still open; a finish or gate
    // between it refused is weighed by its own rules against a run that
    // closes with passages it would have changed.
    struct TLateReport
    {
        TPassage sPassage;
        bool bRefused = false;
    };
    QVector<TLateReport> lLateReports;
    // Passages taken since the last call: one that came later than a report
    // can come may still concern a run reported closed.
    QVector<TPassage> lArrived;
    QVector<TWithdrawn> lWithdrawn;
    QVector<TWithdrawn> lSplitsLeftOut;
    // Every passage and choice of the last minute or so, let go by the walk
    // or not: what a late report is judged against.
    QVector<TPassage> lRecent;
    QVector<TChoice> lRecentChoices;
    uint nRecentPersonBefore = 0;
};

} // namespace PassageAssignment
