#include "passageassignment.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <numeric>
#include <type_traits>
#include <vector>

namespace PassageAssignment {

namespace {

// What a reading pays. A passage called a stray, a gate a runner is said to
// have missed and a missed finish cost a fixed amount; a leg pays for the
// square of how far its pace is from the pace the runner had before.
constexpr double StrayStartCost = 3.5;
constexpr double StrayGateCost = 4.0;
constexpr double MissedGateCost = 3.0;
constexpr double MissedFinishCost = 5.0;
// A leg's pace against the one before, as a log ratio: a sprinter's own
// variation around a small loss, or from a static start the gain after the
// acceleration (wide: starts differ).
constexpr double LegGain = -0.04;
constexpr double LegSpread = 0.07;
constexpr double PaceTailWeight = 1.5;
// A runner who eases off or tires runs far slower than her pace more often
// than far faster: the slower tail is lighter.
constexpr double SlowerTailWeight = 1.0;
// From a static start the gain after the acceleration differs widely between
// runners: any gain in this range fits her pace as well as another, so that a
// crossing of the finish beside her does not win by moving her toward its middle.
constexpr double StaticSecondLegLeast = 0.15;
constexpr double StaticSecondLegMost = 0.35;
constexpr double StaticSecondLegSpread = 0.2;
// Less gain after a static start than usual is rarer than more: the runner
// is still gaining speed unless she pulls up.
constexpr double StaticSecondLegSlowerSpread = 0.10;
// A first leg slower than this is no sprint.
constexpr double SlowestSprintMetresPerSecond = 5.0;
constexpr double SlowSpread = 0.15;
// A first leg past a missed gate faster than this is rare, however possible:
// otherwise a start and a finish of others, read as one leg past her split,
// cost less than the runner's own start and split beside them.
constexpr double FastSprintMetresPerSecond = 10.0;
constexpr double FastSpread = 0.1;
// A runner passes a gate at the first passage that fits: taking a later one
// makes the earlier one a stray just ahead of the runner, a little rarer than
// one just behind. Not by so much that her pace cannot tell a stray before her
// from her own passage.
constexpr double SkippedPassageCost = 1.5;
// Without distances no pace tells: the first passage is hers.
constexpr double UnpacedSkippedPassageCost = 6.0;
// A gate missed by a runner while somebody crossed it on her way past it.
constexpr double MissedBesideStrayCost = 3.0;
// The next athlete is sent once the one before has passed the first gate: a
// runner who passes it after somebody started behind her is rarer than one
// who pulled up before it, the athlete behind then on her own run. One sent
// sooner than she can be at the gate was sent on neither: that tells nothing.
constexpr double SentBeforeFirstGateCost = 3.75;
// A runner called back after a gate and starting again is rarer than a
// crossing of the start by somebody else.
constexpr double CallBackCost = 3.6;
// A start crossing while the runner is on her way to the first gate: her
// false start, or somebody crossing behind her. The runner breaking the beam
// as she sets off and again as she goes is the likelier, by less than the
// doubt margin: it is her false start only where the pace of her legs after it
// fits it, and where her legs fit either start about as well the run keeps no time.
constexpr double FalseStartCost = 2.5;
// A start crossing once the runner could have passed the first gate unseen:
// her false start, or somebody crossing behind her. A false start is the
// likelier, not by so much that the passages after cannot overturn it.
constexpr double LateFalseStartCost = 2.0;
// A false start is called back at once: the athlete is back on the line and
// away again within a few seconds. A start crossing later than this after
// hers, before she passed a gate, follows an attempt that went on (she pulled
// up, or passed the first gate unseen): it is her new run, the old one a run
// that stopped, or somebody else crossing.
constexpr TTime FalseStartWithinMs = 5000;
// A start of the athlete who has finished or given up a run since the coach
// chose her: a repeat without a new choice, rarer than a start the choice
// waits for, but likelier than somebody else crossing the start.
constexpr double RepeatCost = 2.0;
// A repeat before she can have walked back to the start from her last gate:
// rarer still. A crossing taken for the chosen athlete's start, her finish
// the runner's ahead, would have her run again at once. While she is on
// her way to the first gate she shows as on any repeat.
constexpr double RepeatBeforeWalkedBackCost = 0.5;
// A finish refused as faster than a sprinter: cheaper than a stray, so that it
// ends the run at once; the runner's own finish later makes it a stray again.
constexpr double RefusedFinishCost = 3.5;
// A start taken as the chosen person's although the choice is stamped after
// it: the report of a tag read came late. Dearer than the doubt margin, so
// that a start of the person chosen before never loses its time to it alone;
// cheaper than a stray start and a stray gate, so that the swiper's passages
// after it tell.
constexpr double LateChoiceCost = 3.5;
// A stray at a gate where a runner on the course fits this well: she is
// seen there within this long, or she gave up.
constexpr double DueLegCost = 2.0;
constexpr TTime DueWithinMs = 1000;
// A runner on her way to the first gate, weighed as if no further passage
// came: she may still be seen there, so less than a missed finish; and with a
// repeat less than a stray start, so that the athlete still chosen starting
// again shows as on her way, not as somebody crossing.
constexpr double OnHerWayCost = 1.4;
// Readings this much dearer than the best are given up.
constexpr double PruneMargin = 6.5;
// A reading this close to the best that gives a run otherwise leaves it without a time.
constexpr double AmbiguityMargin = 2.5;
// A run whose first leg is slower than a sprint (it starts from a crossing
// well before the runner's) is in doubt up to this margin where a reading has
// nobody run it, or has her start at the later crossing: her passages fit a
// sprinter poorly from that start.
constexpr double NobodyRanMargin = 4.0;
constexpr size_t MaxReadings = 16;
// A reading this close to the best that gives a run another split, over the
// same start and finish, leaves that split out: the time stands, only the
// split is in doubt, and a stray's split shown costs more than one left out.
constexpr double SplitDoubtMargin = 3.5;
// The same further out where that reading gives her an earlier crossing of the
// gate: a runner easing off after her split fits a steadier pace from somebody
// crossing it after her, and runners ease off far more than they speed up.
constexpr double LaterSplitDoubtMargin = 5.0;
// Two crossings of the finish within BesideFinishMs, either of them hers, where
// her leg to the one the best reading gives her is already off her pace: only
// her pace tells them apart, and off it it tells little. Such a run is in doubt
// up to this margin.
constexpr double PaceOnlyMargin = 3.5;
// Off her pace: a leg this many spreads from it, or from a static start one
// spread outside the usual gain (a sprinter's own legs vary less than that).
constexpr double OffPaceSpreads = 1.5;
// With her split in doubt, a crossing of the finish this close to hers may be her finish.
constexpr TTime BesideFinishMs = 1000;
// A runner is given up this long after what the pace leaves for the rest of the course.
constexpr double OverdueFactor = 1.5;
constexpr TTime OverdueSlackMs = 1500;
// Without a pace: the whole course at a walk.
constexpr double WalkMetresPerSecond = 2.0;
constexpr TTime NoDistanceRunMs = 60000;
constexpr TTime LongestPassageMs = 1000;
// A report later than the bound may still change a run not yet closed: the
// walk can go back this much further for it.
constexpr TTime RewalkMs = 10000;
// A report later than a report can come, of a start or finish this close to
// the one a closed run took, takes that run back; runs closed this long
// before what is walked for good are no longer looked back on.
constexpr TTime WithdrawBesideMs = 1000;
constexpr TTime WithdrawWithinMs = 60000;

// A vector that keeps its first N elements in place: a reading is copied for
// every way a passage may go and for every passage walked, and its few runners
// and strays then cost no allocation. Past N it spills to the heap.
template <typename T, size_t N>
class SmallVector
{
    static_assert(std::is_trivially_copyable<T>::value, "copied as bytes");

public:
    using value_type = T;
    using iterator = T*;
    using const_iterator = const T*;

    SmallVector() {}
    SmallVector(const SmallVector& o) : nSize(o.nSize)
    {
        if (nSize <= N)
            std::memcpy(static_cast<void*>(aIn), o.aIn, nSize * sizeof(T));
        else
            lSpill = o.lSpill;
    }
    SmallVector(SmallVector&& o) noexcept : nSize(o.nSize), lSpill(std::move(o.lSpill))
    {
        if (lSpill.empty())
            std::memcpy(static_cast<void*>(aIn), o.aIn, nSize * sizeof(T));
        o.clear();
    }
    SmallVector& operator=(const SmallVector& o)
    {
        if (this != &o) {
            nSize = o.nSize;
            lSpill = o.lSpill;
            if (lSpill.empty())
                std::memcpy(static_cast<void*>(aIn), o.aIn, nSize * sizeof(T));
        }
        return *this;
    }
    SmallVector& operator=(SmallVector&& o) noexcept
    {
        if (this != &o) {
            nSize = o.nSize;
            lSpill = std::move(o.lSpill);
            if (lSpill.empty())
                std::memcpy(static_cast<void*>(aIn), o.aIn, nSize * sizeof(T));
            o.clear();
        }
        return *this;
    }

    size_t size() const { return nSize; }
    bool empty() const { return nSize == 0; }
    // The elements spill exactly when there are more than N of them.
    T* begin() { return nSize <= N ? aIn : lSpill.data(); }
    T* end() { return begin() + nSize; }
    const T* begin() const { return nSize <= N ? aIn : lSpill.data(); }
    const T* end() const { return begin() + nSize; }
    const T* cbegin() const { return begin(); }
    const T* cend() const { return end(); }
    T& operator[](size_t n) { return begin()[n]; }
    const T& operator[](size_t n) const { return begin()[n]; }
    T& back() { return begin()[nSize - 1]; }

    void push_back(const T& x)
    {
        if (nSize < N) {
            aIn[nSize++] = x;
            return;
        }
        if (nSize == N)
            lSpill.assign(aIn, aIn + nSize);
        lSpill.push_back(x);
        ++nSize;
    }
    T* erase(const T* pFirst, const T* pLast)
    {
        T* p = begin() + (pFirst - begin());
        std::copy(pLast, cend(), p);
        const ptrdiff_t nAt = pFirst - cbegin();
        nSize -= size_t(pLast - pFirst);
        if (!lSpill.empty()) {
            lSpill.resize(nSize);
            // Back in place once they fit: every copy made from it would
            // allocate otherwise.
            if (nSize <= N) {
                std::memcpy(static_cast<void*>(aIn), lSpill.data(), nSize * sizeof(T));
                lSpill.clear();
            }
        }
        return begin() + nAt;
    }
    T* erase(const T* pAt) { return erase(pAt, pAt + 1); }
    void clear()
    {
        nSize = 0;
        lSpill.clear();
    }
    bool operator==(const SmallVector& o) const { return nSize == o.nSize && std::equal(cbegin(), cend(), o.cbegin()); }

private:
    // Not constructed until written: the elements are trivially copyable.
    union {
        T aIn[N];
    };
    size_t nSize = 0;
    std::vector<T> lSpill; // all the elements once more than N
};

struct TOpenRun
{
    uint nPerson = 0;
    std::array<int, MaxGates> lPassage; // sorted index per gate, -1 none
    // Small, and beside the flag: a reading copies its runners on the course
    // at every step, and keeps room for four of them.
    qint8 nLastGate = 0;
    qint8 nLegs = 0; // at most one a gate
    // A repeat started before she could have walked back to the start.
    bool bEarlyRepeat = false;
    TTime nLastAt = 0;
    double fLastSpeed = 0.0; // m/s of the last leg, 0 for none
    TTime nDeadline = 0;
    // The start crossing a false start moved her from, -1 for none: a gate
    // crossed where she could have been from it was likely hers.
    TTime nMovedFrom = -1;

    bool operator==(const TOpenRun& o) const { return nPerson == o.nPerson && lPassage == o.lPassage; }
};
static_assert(MaxGates <= 127, "a gate's number fits nLastGate");

struct TClosedNode
{
    TRun oRun; // passages as the walk's indices
    // Cut once what lies below is closed for good in every reading: no
    // reading needs that history any more.
    mutable std::shared_ptr<const TClosedNode> pNext;
    int nDepth = 1; // nodes in the list from here down
};
using TClosedList = std::shared_ptr<const TClosedNode>;

constexpr TTime NoChoice = std::numeric_limits<TTime>::min();
// The time of the choice that begins a fresh line: before every other.
constexpr TTime FirstChoiceAt = NoChoice + 1;

struct TReading
{
    double fCost = 0.0;
    // The latest choice whose person has started since: a start crossing
    // while a choice waits is that person's.
    TTime nServed = NoChoice;
    quint64 nTieBreak = 0; // a hash of the decisions since the readings last agreed
    SmallVector<TOpenRun, 4> lOpen;
    TClosedList pClosed;
    // Starts of closed runs another reading gives otherwise, numbered by
    // timeContest() with what it gives otherwise, and, numbered by
    // splitContest(), splits one gives otherwise while it leaves the run's
    // time alone.
    std::vector<int> lContested;
    // Finish passages (walk indices) that a close reading merged into this
    // one gave to a run with a time, and whose: a run of another person
    // taking one later is in doubt, though that reading is gone.
    std::vector<std::pair<int, uint>> lClaimed;
    SmallVector<int, 6> lStrays; // passages (walk indices) called strays since the readings last agreed
    // Choices taken to have been made before their stamp: (the choice's
    // number in the order given, when).
    std::vector<std::pair<int, TTime>> lMoved;
    // Athletes whose runs ended lately, and when each can be back at the
    // start (person 0: a free slot). Held inline: readings are copied often.
    std::array<std::pair<uint, TTime>, 4> lBackAt{};
    // For each of those slots, when she can have walked back.
    std::array<TTime, 4> lWalkedBackAt{};
};

// The order passages are walked in: by stamp, then a fixed order for equal
// stamps, so that no arrival order shows through.
bool walksBefore(const TPassage& x, const TPassage& y)
{
    if (x.nAt != y.nAt)
        return x.nAt < y.nAt;
    if (x.nGate != y.nGate)
        return x.nGate < y.nGate;
    if (x.nOver != y.nOver)
        return x.nOver < y.nOver;
    return x.nId < y.nId;
}

bool sameRun(const TRun& a, const TRun& b)
{
    return a.nPerson == b.nPerson && a.lPassage == b.lPassage && a.eOutcome == b.eOutcome;
}

// The finished runs of two readings down to where their lists meet: what
// they may disagree on.
void divergent(const TClosedNode* a, const TClosedNode* b, std::vector<const TClosedNode*>& lA,
               std::vector<const TClosedNode*>& lB)
{
    lA.clear();
    lB.clear();
    while (a != b) {
        const int nA = a ? a->nDepth : 0;
        const int nB = b ? b->nDepth : 0;
        if (nA >= nB) {
            lA.push_back(a);
            a = a->pNext.get();
        } else {
            lB.push_back(b);
            b = b->pNext.get();
        }
    }
}

// Where two readings' lists of finished runs meet: from there down they are one.
const TClosedNode* meeting(const TClosedNode* a, const TClosedNode* b)
{
    while (a != b) {
        const int nA = a ? a->nDepth : 0;
        const int nB = b ? b->nDepth : 0;
        if (nA >= nB)
            a = a->pNext.get();
        else
            b = b->pNext.get();
    }
    return a;
}

// A run's time in doubt, with the TRun::TDoubt bits of what a reading gives
// otherwise (0: it cannot say), so that the note can name it once contests
// have been merged from reading to reading.
constexpr int DoubtSpan = 8;
int timeContest(int nStart, int nDoubt)
{
    return nStart * DoubtSpan + nDoubt;
}
// A split in doubt where the time is not, kept among the contested starts:
// one number per run and gate, below every time contest; below every such
// number again where only a reading beyond the doubt margin gives it
// otherwise (bFar), which leaves out the split and never the time.
constexpr int FarSplitBase = 1 << 28;
int splitContest(int nStart, int nGate, bool bFar = false)
{
    return -1 - (nStart * MaxGates + nGate) - (bFar ? FarSplitBase : 0);
}
// Whether a split contest comes only from a reading beyond the doubt margin.
bool farSplit(int nContest)
{
    return nContest < 0 && -1 - nContest >= FarSplitBase;
}
int contestedStart(int nContest)
{
    return nContest >= 0 ? nContest / DoubtSpan : ((-1 - nContest) % FarSplitBase) / MaxGates;
}
// The gate of a split in doubt (nContest below 0).
int contestedGate(int nContest)
{
    return ((-1 - nContest) % FarSplitBase) % MaxGates;
}

// Each once: the list is copied with every reading made from it.
void contest(std::vector<int>& lContested, int nContest)
{
    if (std::find(lContested.cbegin(), lContested.cend(), nContest) == lContested.cend())
        lContested.push_back(nContest);
}

// What another reading, by its finished runs where the two differ, puts in
// doubt of a run with a time, added to lContested once each: the run's start
// where it gives one of its start or finish passages to another run with a
// time, or its runner another time over the same stretch; only a split where
// it gives her the same start and finish and another split passage (hers to
// another runner, or a stray's to her), whose time is then not in doubt. A
// reading in which nobody gets the passage leaves it alone, unless nobody
// gets her start nor her finish: then it says nobody ran. The time's doubt
// says what every such run of the other reading gives otherwise. lTheirOpen:
// the other reading's runners on the course.
// bNobodyOnly: only where the other reading has nobody run it.
void contestRun(const TRun& oRun, const std::vector<const TClosedNode*>& lTheirs, const SmallVector<TOpenRun, 4>& lTheirOpen,
                std::vector<int>& lContested, bool bNobodyOnly = false)
{
    if (oRun.eOutcome != TRun::Timed)
        return;
    // Passages are sorted indices, in time order: the finish is the latest.
    const auto itFinish = std::max_element(oRun.lPassage.cbegin(), oRun.lPassage.cend());
    const int nFinish = *itFinish;
    const size_t nFinishGate = size_t(itFinish - oRun.lPassage.cbegin());
    // Her run in the other reading over the same start and finish, if any.
    const TRun* pSame = nullptr;
    for (const TClosedNode* p : lTheirs) {
        const TRun& oOther = p->oRun;
        if (oOther.eOutcome == TRun::Timed && oOther.nPerson == oRun.nPerson && oOther.start() == oRun.start()
            && oOther.lPassage[nFinishGate] == nFinish)
            pSame = &oOther;
    }
    // What a run of the other reading gives otherwise: another person's run
    // takes her passage, or hers runs from another start or to another finish.
    auto doubtBy = [&oRun, nFinish](const TRun& oOther) {
        if (oOther.nPerson != oRun.nPerson)
            return int(TRun::DoubtAnotherRunner);
        const int nOtherFinish = *std::max_element(oOther.lPassage.cbegin(), oOther.lPassage.cend());
        return (oOther.start() != oRun.start() ? int(TRun::DoubtStart) : 0)
            | (nOtherFinish != nFinish ? int(TRun::DoubtFinish) : 0);
    };
    bool bTime = false;
    int nDoubt = 0;
    std::vector<int> lSplits;
    for (const TClosedNode* p : lTheirs) {
        const TRun& oOther = p->oRun;
        if (bNobodyOnly || oOther.eOutcome != TRun::Timed || sameRun(oOther, oRun))
            continue;
        if (&oOther == pSame) {
            for (size_t g = 1; g < nFinishGate; ++g) {
                if (oRun.lPassage[g] >= 0 && oOther.lPassage[g] != oRun.lPassage[g])
                    lSplits.push_back(int(g));
            }
            continue;
        }
        bool bShared = false;
        for (size_t g = 0; g < oRun.lPassage.size() && !bShared; ++g) {
            if (oRun.lPassage[g] < 0 || oRun.lPassage[g] != oOther.lPassage[g])
                continue;
            if (!pSame || g == 0 || g == nFinishGate)
                bShared = true;
            else
                lSplits.push_back(int(g));
        }
        const int nOtherFinish = *std::max_element(oOther.lPassage.cbegin(), oOther.lPassage.cend());
        if (bShared
            || (oOther.nPerson == oRun.nPerson && oOther.start() <= nFinish && oRun.start() <= nOtherFinish)) {
            bTime = true;
            nDoubt |= doubtBy(oOther);
        }
    }
    if (!bTime) {
        auto holds = [&oRun, nFinish](const std::array<int, MaxGates>& lPassage) {
            return std::find(lPassage.cbegin(), lPassage.cend(), oRun.start()) != lPassage.cend()
                || std::find(lPassage.cbegin(), lPassage.cend(), nFinish) != lPassage.cend();
        };
        // A finish of hers refused as faster than a sprinter blames the
        // distances, not whether she ran.
        const bool bAnybody = std::any_of(lTheirs.cbegin(), lTheirs.cend(), [&](const TClosedNode* p) {
            return holds(p->oRun.lPassage) || (p->oRun.eOutcome == TRun::TooFast && p->oRun.nPerson == oRun.nPerson);
        }) || std::any_of(lTheirOpen.cbegin(), lTheirOpen.cend(), [&](const TOpenRun& o) {
            // Nor does one that has her still on her way to the first gate
            // from another start: it is weighed as if she may yet be seen
            // there, and would leave her time in doubt only until the clock
            // gives her up.
            return holds(o.lPassage) || (o.nPerson == oRun.nPerson && o.nLegs == 0);
        });
        if (!bAnybody) {
            bTime = true;
            for (const TClosedNode* p : lTheirs) {
                if (p->oRun.nPerson == oRun.nPerson && p->oRun.start() <= nFinish)
                    nDoubt |= TRun::DoubtStart;
            }
            for (const TOpenRun& o : lTheirOpen)
                nDoubt |= o.nPerson == oRun.nPerson ? int(TRun::DoubtStart) : 0;
        }
    }
    if (bTime) {
        contest(lContested, timeContest(oRun.start(), nDoubt));
        return;
    }
    if (bNobodyOnly)
        return;
    for (int g : lSplits)
        contest(lContested, splitContest(oRun.start(), g));
}

quint64 mix(quint64 h, quint64 v)
{
    h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    return h;
}

struct TChoiceAt
{
    TChoice oChoice;
    TTime nEarliest = 0; // the earliest it may have been made
    int nSeq = 0;        // its number in the order given: who it is in a reading
};

} // namespace

// What one walk of the passages leaves to the next: the readings where the
// walk was carried to, the passages they still refer to, the choices that may
// still be in force and the runs already reported closed.
struct TCarried
{
    std::vector<TReading> lReadings = std::vector<TReading>(1);
    // Walk indices nFront on. A vector: read by index at every step, let go
    // from the front only when the walk is carried on.
    std::vector<TPassage> lHeld;
    int nFront = 0;
    // Passages stamped before this were walked for good; false until then.
    TTime nFrom = 0;
    bool bCarried = false;
    TTime nLastWalked = 0;
    bool bAnyWalked = false;
    std::vector<TChoiceAt> lChoices; // by stamp
    uint nPersonBefore = 0;
    int nNextSeq = 0;
    // Starts of the runs reported closed that a reading may still hold, in
    // order: looked up for every finished run of every reading.
    std::vector<int> lReported;
};

namespace {

class Decider
{
public:
    explicit Decider(const TCourse& oCourse) : oCourse(oCourse), bDistances(oCourse.hasDistances()) { load(TCarried()); }
    // Goes on from where an earlier walk was carried to.
    void load(const TCarried& oFrom);
    TCarried carried() const;
    // A passage to walk; its walk index is given back. A passage stamped before
    // what was walked for good must come marked late.
    void addPassage(const TPassage& sPassage);
    void addChoice(const TChoice& sChoice);
    void setPersonBefore(uint nPerson);
    TTime from() const { return oState.nFrom; }
    bool carriedOnce() const { return oState.bCarried; }
    int front() const { return oState.nFront; }
    const std::vector<TPassage>& held() const { return oState.lHeld; }
    // Walks what is new, weighs the readings as they stand at nNow, reports
    // the runs not yet reported closed (passages as walk indices) and carries
    // the walk on to what can no longer change.
    TDecision run(TTime nNow);

private:
    const TPassage& passage(int n) const { return oState.lHeld[size_t(n - oState.nFront)]; }
    int walkCount() const { return int(oState.lHeld.size()) - (nBase - oState.nFront); }
    // What a passage is, whatever list it came in: ties are broken by it.
    quint64 passageKey(int nSorted) const
    {
        const TPassage& s = passage(nSorted);
        return mix(quint64(s.nAt), quint64(s.nGate));
    }
    bool reported(int nStart) const
    {
        return std::binary_search(oState.lReported.cbegin(), oState.lReported.cend(), nStart);
    }
    // Who was chosen at nAt in the reading, the choice's stamp (NoChoice:
    // before the choices given) and its place (-1 then).
    uint personAt(const TReading& oReading, TTime nAt, TTime& nChosenAt, int& nIndex) const;
    // The choice after the one in force at nOver that the reading may take to
    // have been made before it; -1 for none.
    int earlierChoice(const TReading& oReading, TTime nOver, int nInForce, uint nPerson) const;
    double metres(int nGate) const { return oCourse.lMetres.at(nGate); }
    TTime deadlineOf(const TOpenRun& oRun) const;
    // When the athlete, last seen at nGate at nAt, can be back at the start.
    TTime backAtStart(int nGate, TTime nAt, double fMetresPerSecond = FastestMetresPerSecond) const;
    // bAnySpeed: the pace cost also of a leg faster than a sprinter.
    double legCost(const TOpenRun& oRun, int nGate, TTime nAt, bool& bPossible, double& fSpeed, bool bAnySpeed = false) const;
    // legCost() of the passage step() walks, weighed once a step for every
    // reading that shares the runner's last passage and pace.
    double stepLegCost(const TOpenRun& oRun, int nGate, TTime nAt, bool& bPossible, double& fSpeed) const
    {
        const bool bSecondLeg = oRun.nLegs == 1;
        for (size_t k = 0; k < nLegsWeighed; ++k) {
            const TLegWeighed& w = aLegsWeighed[k];
            if (w.nLastAt == oRun.nLastAt && w.nLastGate == oRun.nLastGate && w.fLastSpeed == oRun.fLastSpeed
                && w.bSecondLeg == bSecondLeg) {
                bPossible = w.bPossible;
                fSpeed = w.fSpeed;
                return w.fCost;
            }
        }
        const double fCost = legCost(oRun, nGate, nAt, bPossible, fSpeed);
        if (nLegsWeighed < aLegsWeighed.size())
            aLegsWeighed[nLegsWeighed++] = TLegWeighed{oRun.nLastAt, oRun.fLastSpeed, fCost, fSpeed, oRun.nLastGate, bSecondLeg, bPossible};
        return fCost;
    }
    // Whether the runner can pass gate nGate at nAt: legCost()'s bPossible, without the cost.
    bool reachable(const TOpenRun& oRun, int nGate, TTime nAt) const;
    void closeRun(TReading& oReading, const TOpenRun& oRun, bool bFinished) const;
    // Whether any runner was given up.
    bool expire(std::vector<TReading>& lReadings, TTime nAt) const;
    void expire(TReading& oReading, TTime nAt) const;
    // The readings after passage n, from those before it.
    void step(const std::vector<TReading>& lFrom, int n, std::vector<TReading>& lReadings) const;
    void branch(const TReading& oReading, int nSorted, std::vector<TReading>& lOut) const;
    // Who was chosen when a start was over, as personAt() gives it.
    struct TChosen
    {
        uint nPerson = 0;
        TTime nChosenAt = NoChoice;
        int nIndex = -1;
    };
    // pChosen: personAt() of the reading and passage where already asked.
    void branchOn(const TReading& oReading, int nSorted, std::vector<TReading>& lOut, bool bMayStray,
                  const TChosen* pChosen = nullptr) const;
    // By lWeight where given (one per reading), else by the readings' costs.
    void mergeAndPrune(std::vector<TReading>& lReadings, const std::vector<double>* pWeight = nullptr) const;
    // The same over readings known by their places: at(n) reads one,
    // writable(n) gives one about to change. lKept: the places kept, in order.
    template <typename TAt, typename TWritable>
    void mergeAndPrune(size_t nCount, TAt at, TWritable writable, const std::vector<double>* pWeight,
                       std::vector<int>& lKept) const;
    // The runs of a kept reading that another one gives otherwise keep no time.
    void contestAgainst(TReading& oKept, const TReading& oOther) const;
    // What the other reading gives otherwise of the finished runs of the kept
    // one: added to lContested.
    void contestDivergent(const TReading& oKept, const TReading& oOther, std::vector<int>& lContested) const;
    // What the other reading, merged into the kept one, gave to runs with a
    // time that the kept one gives otherwise: kept in its lClaimed.
    void claimDivergent(TReading& oKept, const TReading& oOther) const;
    // The finished runs of the kept reading holding a start or finish that
    // the other reading's lClaimed gives another person: added to lContested.
    void contestClaimed(const TReading& oKept, const TReading& oOther, std::vector<int>& lContested) const;
    // The finished runs of the kept reading whose first leg is slower than a
    // sprint and that the other reading has nobody run, or her run from a
    // later crossing of the start to the same finish: added to lContested.
    void contestSlowStarts(const TReading& oKept, const TReading& oOther, std::vector<int>& lContested) const;
    // Each run with a time that the kept reading finished apart from the
    // other (the other's runs apart from it are left in lTheirsRoom).
    template <typename F>
    void eachTimedKeptOnly(const TReading& oKept, const TReading& oOther, F fEach) const
    {
        divergent(oKept.pClosed.get(), oOther.pClosed.get(), lMineRoom, lTheirsRoom);
        for (const TClosedNode* p : lMineRoom) {
            if (p->oRun.eOutcome == TRun::Timed)
                fEach(p->oRun);
        }
    }
    // The splits of the kept reading's runs that the other gives otherwise
    // while it gives them the same start and finish: added to lContested.
    void contestSplits(const TReading& oKept, const TReading& oOther, std::vector<int>& lContested) const;
    // The same for the splits the other gives at an earlier crossing of that gate.
    void contestLaterSplits(const TReading& oKept, const TReading& oOther, std::vector<int>& lContested) const;
    // Whether somebody crossed gate nGate after the runner's last passage and
    // before passage nBefore, where she could have been.
    // pReading: a crossing that reading gives another runner counts only where she
    // could have reached it at a sprint's usual pace.
    bool crossedOnHerWay(const TOpenRun& oRun, int nGate, int nBefore, const TReading* pReading = nullptr) const;
    // Whether somebody crossed the first gate, before walk index nEnd, where
    // the runner could have been.
    bool passedUnseen(const TOpenRun& oRun, int nEnd) const;
    // Whether somebody crossed the finish close before or after the run's
    // finish (a crossing the reading gives no run), or somebody may have been
    // sent behind her who could have crossed it.
    bool finishBesideAnother(const TReading& oReading, const TRun& oRun) const;
    // The runs of the kept reading that the other, dearer by less than
    // PaceOnlyMargin, gives the same start and gates between and another finish
    // beside hers, where her leg to hers is off her pace: added to lContested.
    void contestFinishBeside(const TReading& oKept, const TReading& oOther, std::vector<int>& lContested) const;
    // After a step at nAt: the kept readings (lReadings, made from
    // lParents[lChildOf[lKeptAtRoom[i]]]) whose runs with a time a parent set
    // aside at this step gives a runner they hold on her way after a false
    // start of a static start; in lSetAsideRoom those set aside at the expiry.
    void contestSetAside(const std::vector<const TReading*>& lParents, const std::vector<int>& lChildOf,
                         std::vector<TReading>& lReadings, TTime nAt) const;
    // A reading as it would stand should no further passage come.
    double shownWeight(const TReading& oReading, int nEnd) const;
    // The same once the clock has given up every runner on the course.
    static double settledWeight(const TReading& oReading) { return oReading.fCost + MissedFinishCost * double(oReading.lOpen.size()); }
    void carryTo(int nAt, TTime nFrom, const std::vector<TReading>* pQuiet);

    const TCourse oCourse;
    bool bDistances = false;
    TCarried oState;
    int nBase = 0; // the walk index the carried readings go on from
    // The readings after each passage walked since: lSnaps[j] after j of them.
    std::vector<std::vector<TReading>> lSnaps;
    // For each snapshot, from when carrying the walk on lets something go
    // from its readings (lettingGoFrom()).
    std::vector<TTime> lSnapLetsGo;
    // Once the walk is carried on past this, some reading of the snapshot
    // has a stray before every runner on the course to let go, or at once
    // where one holds a doubt: in a long rotation most snapshots have none,
    // and are not gone through.
    TTime lettingGoFrom(const std::vector<TReading>& lSnap) const;
    int nDirty = 0;              // the walk holds up to this many passages since
    mutable int nCut = 0;        // readings left out for want of room
    // A reading dearer than this is given up by the merge that follows the
    // step: branchOn() does not copy it (the cheapest made so far, plus the margin).
    mutable double fDropAbove = std::numeric_limits<double>::infinity();
    // Room mergeAndPrune() uses again at every step.
    mutable std::vector<int> lOrderRoom;
    mutable std::vector<int> lKeptAtRoom;
    mutable std::vector<TReading> lKeptRoom;
    mutable std::vector<quint64> lKeptHashRoom;
    mutable std::vector<double> lKeptWeightRoom;
    // Room step() merges in, and the room of snapshots let go, for the next.
    mutable std::vector<TReading> lMergedRoom;
    mutable std::vector<const TReading*> lParentRoom;
    mutable std::vector<const TReading*> lParentKeptRoom;
    mutable std::vector<int> lOwnedRoom;
    mutable std::vector<double> lGivenUpCostRoom;
    // The legs weighed in this step, by what legCost() reads of the runner.
    struct TLegWeighed
    {
        TTime nLastAt;
        double fLastSpeed;
        double fCost;
        double fSpeed;
        qint8 nLastGate;
        bool bSecondLeg;
        bool bPossible;
    };
    mutable std::array<TLegWeighed, 8> aLegsWeighed{};
    mutable size_t nLegsWeighed = 0;
    // Room the finished runs two readings disagree on are listed in: by
    // contestDivergent() and run(), and by contestFinishBeside(), which is
    // called while theirs are in use.
    mutable std::vector<const TClosedNode*> lMineRoom;
    mutable std::vector<const TClosedNode*> lTheirsRoom;
    mutable std::vector<const TClosedNode*> lBesideMineRoom;
    mutable std::vector<const TClosedNode*> lBesideTheirsRoom;
    // Room a step lists its parents set aside in, and which parent each
    // reading it made comes from.
    mutable std::vector<const TReading*> lSetAsideRoom;
    mutable std::vector<int> lChildOfRoom;
    mutable std::vector<char> lKeptParentRoom;
    std::vector<std::vector<TReading>> lSpareSnaps;
    void letGo(std::vector<TReading>& lSnap);
};

void Decider::load(const TCarried& oFrom)
{
    oState = oFrom;
    nBase = oState.nFront + int(oState.lHeld.size());
    lSnaps.assign(1, oState.lReadings);
    lSnapLetsGo.assign(1, lettingGoFrom(lSnaps.front()));
    nDirty = 0;
}

TTime Decider::lettingGoFrom(const std::vector<TReading>& lSnap) const
{
    TTime nFrom = std::numeric_limits<TTime>::max();
    for (const TReading& r : lSnap) {
        if (!r.lContested.empty() || !r.lClaimed.empty())
            return std::numeric_limits<TTime>::min();
        if (r.lStrays.empty())
            continue;
        TTime nStray = std::numeric_limits<TTime>::max();
        for (int n : r.lStrays)
            nStray = std::min(nStray, passage(n).nAt);
        TTime nOpen = std::numeric_limits<TTime>::max();
        for (const TOpenRun& o : r.lOpen)
            nOpen = std::min(nOpen, o.nLastAt);
        if (nStray < nOpen)
            nFrom = std::min(nFrom, nStray);
    }
    return nFrom;
}

TCarried Decider::carried() const
{
    TCarried oOut = oState;
    oOut.lReadings = lSnaps.front();
    oOut.lHeld.resize(size_t(nBase - oState.nFront));
    return oOut;
}

void Decider::addPassage(const TPassage& sPassage)
{
    // In walk order; usually the last.
    const size_t nWalkFrom = size_t(nBase - oState.nFront);
    size_t nAt = oState.lHeld.size();
    while (nAt > nWalkFrom && walksBefore(sPassage, oState.lHeld[nAt - 1]))
        --nAt;
    oState.lHeld.insert(oState.lHeld.begin() + long(nAt), sPassage);
    nDirty = std::min(nDirty, int(nAt - nWalkFrom));
}

void Decider::addChoice(const TChoice& sChoice)
{
    std::vector<TChoiceAt>& l = oState.lChoices;
    auto it = std::upper_bound(l.begin(), l.end(), sChoice.nAt,
                               [](TTime nAt, const TChoiceAt& c) { return nAt < c.oChoice.nAt; });
    const size_t nAt = size_t(it - l.begin());
    // Not walked with yet: only where it may have been made counts below.
    l.insert(it, TChoiceAt{sChoice, std::numeric_limits<TTime>::max(), oState.nNextSeq++});
    // A choice made earlier than stamped still came after the choice
    // stamped before it: the choices keep their order.
    TTime nFrom = std::numeric_limits<TTime>::max();
    for (size_t i = nAt; i < l.size() && i <= nAt + 1; ++i) {
        const TChoice& c = l[i].oChoice;
        TTime nEarliest = c.nAt - std::max<TTime>(c.nEarlierBy, 0);
        if (i > 0)
            nEarliest = std::max(nEarliest, l[i - 1].oChoice.nAt);
        nFrom = std::min({nFrom, l[i].nEarliest, nEarliest});
        l[i].nEarliest = std::min(nEarliest, c.nAt);
    }
    nFrom = std::min(nFrom, l[nAt].nEarliest);
    // Only a start asks who was chosen: walked again from the first start
    // over since it may have been made (usually none: she starts after it).
    for (int j = 0; j < nDirty; ++j) {
        const TPassage& s = passage(nBase + j);
        if (s.nGate == 0 && s.nOver >= nFrom) {
            nDirty = j;
            break;
        }
    }
}

void Decider::setPersonBefore(uint nPerson)
{
    std::vector<TChoiceAt>& l = oState.lChoices;
    l.erase(std::remove_if(l.begin(), l.end(), [](const TChoiceAt& c) { return c.oChoice.nAt == FirstChoiceAt; }), l.end());
    addChoice(TChoice{FirstChoiceAt, nPerson});
    nDirty = 0;
}

uint Decider::personAt(const TReading& oReading, TTime nAt, TTime& nChosenAt, int& nIndex) const
{
    uint nPerson = oState.nPersonBefore;
    nChosenAt = NoChoice;
    nIndex = -1;
    const std::vector<TChoiceAt>& l = oState.lChoices;
    // Every choice stamped by then was made by then; one stamped later only
    // where the reading moved it earlier, never before the one stamped
    // before it: the choices held in a long rotation are not all gone through.
    size_t nFrom = size_t(std::upper_bound(l.cbegin(), l.cend(), nAt,
                                           [](TTime n, const TChoiceAt& c) { return n < c.oChoice.nAt; })
                          - l.cbegin());
    if (nFrom > 0) {
        --nFrom;
        nPerson = l[nFrom].oChoice.nPerson;
        nChosenAt = l[nFrom].oChoice.nAt;
        nIndex = int(nFrom);
        ++nFrom;
    }
    for (size_t i = nFrom; i < l.size(); ++i) {
        const TChoice& sChoice = l[i].oChoice;
        TTime nMade = sChoice.nAt;
        for (const auto& sMoved : oReading.lMoved) {
            if (sMoved.first == l[i].nSeq)
                nMade = sMoved.second;
        }
        if (nMade > nAt)
            break;
        nPerson = sChoice.nPerson;
        // A choice is known by its stamp, wherever the reading puts it.
        nChosenAt = sChoice.nAt;
        nIndex = int(i);
    }
    return nPerson;
}

int Decider::earlierChoice(const TReading& oReading, TTime nOver, int nInForce, uint nPerson) const
{
    const size_t nNext = size_t(nInForce + 1);
    const std::vector<TChoiceAt>& l = oState.lChoices;
    if (nNext >= l.size())
        return -1;
    const TChoice& sNext = l[nNext].oChoice;
    if (sNext.nPerson == nPerson || nOver < l[nNext].nEarliest || nOver >= sNext.nAt)
        return -1;
    for (const auto& sMoved : oReading.lMoved) {
        if (sMoved.first == l[nNext].nSeq)
            return -1;
    }
    return int(nNext);
}

TTime Decider::deadlineOf(const TOpenRun& oRun) const
{
    if (!bDistances)
        return oRun.nLastAt + NoDistanceRunMs;
    const double fLeft = metres(oCourse.finishGate()) - metres(oRun.nLastGate);
    const double fSpeed = oRun.fLastSpeed > 0.0 ? oRun.fLastSpeed / OverdueFactor : WalkMetresPerSecond;
    return oRun.nLastAt + TTime(std::ceil(fLeft / fSpeed * 1000.0)) + OverdueSlackMs;
}

TTime Decider::backAtStart(int nGate, TTime nAt, double fMetresPerSecond) const
{
    if (!bDistances)
        return nAt;
    const double fMetres = metres(nGate) - metres(0);
    return nAt + TTime(std::ceil(fMetres * 1000.0 / fMetresPerSecond));
}

bool Decider::reachable(const TOpenRun& oRun, int nGate, TTime nAt) const
{
    if (nAt <= oRun.nLastAt)
        return false;
    if (!bDistances)
        return true;
    const double fMetres = metres(nGate) - metres(oRun.nLastGate);
    return fMetres <= 0.0 || fMetres * 1000.0 / double(nAt - oRun.nLastAt) <= FastestMetresPerSecond;
}

double Decider::legCost(const TOpenRun& oRun, int nGate, TTime nAt, bool& bPossible, double& fSpeed, bool bAnySpeed) const
{
    bPossible = nAt > oRun.nLastAt;
    fSpeed = 0.0;
    if (!bPossible)
        return 0.0;
    if (!bDistances)
        return 0.0;
    const double fMetres = metres(nGate) - metres(oRun.nLastGate);
    if (fMetres <= 0.0)
        return 0.0;
    fSpeed = fMetres * 1000.0 / double(nAt - oRun.nLastAt);
    if (fSpeed > FastestMetresPerSecond && !bAnySpeed) {
        bPossible = false;
        return 0.0;
    }
    if (oRun.fLastSpeed <= 0.0) {
        const double fSlow = std::log(SlowestSprintMetresPerSecond / fSpeed) / SlowSpread;
        const bool bPastMissed = nGate - oRun.nLastGate > 1;
        const double fFast = bAnySpeed || !bPastMissed ? 0.0 : std::log(fSpeed / FastSprintMetresPerSecond) / FastSpread;
        return fSlow > 0.0 ? fSlow * fSlow / 2.0 : fFast > 0.0 ? fFast * fFast / 2.0 : 0.0;
    }
    const bool bAfterStaticStart = oCourse.bStaticStart && oRun.nLegs == 1;
    const double fLeast = bAfterStaticStart ? StaticSecondLegLeast : LegGain;
    const double fMost = bAfterStaticStart ? StaticSecondLegMost : LegGain;
    const double fLog = std::log(fSpeed / oRun.fLastSpeed);
    const double fSpread = !bAfterStaticStart ? LegSpread : fLog < fLeast ? StaticSecondLegSlowerSpread : StaticSecondLegSpread;
    // Heavy-tailed: close to the pace before tells readings apart, a leg far
    // from it is unlikely, never impossible (a runner may tire or stumble).
    const double fOff = (fLog - std::clamp(fLog, fLeast, fMost)) / fSpread;
    return (fOff < 0.0 ? SlowerTailWeight : PaceTailWeight) * std::log1p(fOff * fOff);
}

void Decider::closeRun(TReading& oReading, const TOpenRun& oRun, bool bFinished) const
{
    // A runner who stops or pulls up never reached the gates ahead: that is
    // one thing, her missed finish. Gates are missed where she was seen beyond.
    if (!bFinished)
        oReading.fCost += MissedFinishCost;
    // When she can be back at the start to run again, in a free slot (one she
    // has walked back from by this run's last passage refuses no start still
    // to walk, nor makes one dearer), else in the one due soonest.
    std::pair<uint, TTime>* pSlot = nullptr;
    for (size_t k = 0; k < oReading.lBackAt.size(); ++k) {
        auto& b = oReading.lBackAt[k];
        if (b.first == oRun.nPerson || oReading.lWalkedBackAt[k] <= oRun.nLastAt)
            b.first = 0;
        if (!pSlot || (pSlot->first != 0 && (b.first == 0 || b.second < pSlot->second)))
            pSlot = &b;
    }
    *pSlot = {oRun.nPerson, backAtStart(oRun.nLastGate, oRun.nLastAt)};
    oReading.lWalkedBackAt[size_t(pSlot - oReading.lBackAt.data())] = backAtStart(oRun.nLastGate, oRun.nLastAt, WalkMetresPerSecond);
    auto pNode = std::make_shared<TClosedNode>();
    pNode->oRun.nPerson = oRun.nPerson;
    pNode->oRun.lPassage = oRun.lPassage;
    pNode->oRun.eOutcome = bFinished ? TRun::Timed : TRun::NoFinish;
    pNode->pNext = oReading.pClosed;
    pNode->nDepth = oReading.pClosed ? oReading.pClosed->nDepth + 1 : 1;
    oReading.pClosed = std::move(pNode);
}

bool Decider::crossedOnHerWay(const TOpenRun& oRun, int nGate, int nBefore, const TReading* pReading) const
{
    const TPassage& sBefore = passage(nBefore);
    for (int n = nBefore - 1; n >= oState.nFront && passage(n).nAt > oRun.nLastAt; --n) {
        const TPassage& s = passage(n);
        if (s.nGate != nGate || !reachable(oRun, nGate, s.nAt))
            continue;
        // Another runner's passage there that she could have reached only
        // faster than a sprint usually goes is his, not one she missed.
        if (pReading && bDistances && std::find(pReading->lStrays.cbegin(), pReading->lStrays.cend(), n) == pReading->lStrays.cend()
            && (metres(nGate) - metres(oRun.nLastGate)) * 1000.0 > FastSprintMetresPerSecond * double(s.nAt - oRun.nLastAt))
            continue;
        if (!bDistances || sBefore.nGate <= nGate)
            return true;
        // And on from there to where she was seen next.
        const double fMetres = metres(sBefore.nGate) - metres(nGate);
        if (fMetres * 1000.0 <= FastestMetresPerSecond * double(sBefore.nAt - s.nAt))
            return true;
    }
    return false;
}

bool Decider::passedUnseen(const TOpenRun& oRun, int nEnd) const
{
    for (int n = nEnd - 1; n >= oState.nFront && passage(n).nAt > oRun.nLastAt; --n) {
        if (passage(n).nGate == 1 && reachable(oRun, 1, passage(n).nAt))
            return true;
    }
    return false;
}

double Decider::shownWeight(const TReading& oReading, int nEnd) const
{
    // A runner past a gate as given up already, in every reading alike (a
    // finish that fits her shows at once; another reading's runner given up
    // later does not make a time go and come back). One still on her way to
    // the first gate pays less until somebody crossed it where she could have
    // been: one who has just started is on her way in every reading alike.
    // A repeat shows as on her way alike, however soon after her last run.
    double fWeight = oReading.fCost;
    for (const TOpenRun& r : oReading.lOpen) {
        fWeight += (r.nLegs == 0 && !passedUnseen(r, nEnd))
            ? OnHerWayCost - (r.bEarlyRepeat ? RepeatBeforeWalkedBackCost : 0.0)
            : MissedFinishCost;
    }
    return fWeight;
}

bool Decider::expire(std::vector<TReading>& lReadings, TTime nAt) const
{
    bool bAny = false;
    for (TReading& oReading : lReadings) {
        const size_t nOpen = oReading.lOpen.size();
        expire(oReading, nAt);
        bAny = bAny || oReading.lOpen.size() != nOpen;
    }
    return bAny;
}

void Decider::expire(TReading& oReading, TTime nAt) const
{
    for (size_t i = 0; i < oReading.lOpen.size();) {
        if (oReading.lOpen[i].nDeadline < nAt) {
            closeRun(oReading, oReading.lOpen[i], false);
            oReading.lOpen.erase(oReading.lOpen.begin() + long(i));
        } else {
            ++i;
        }
    }
}

void Decider::branch(const TReading& oReading, int nSorted, std::vector<TReading>& lOut) const
{
    const TPassage& sPassage = passage(nSorted);
    // A start over while the next choice may already have been made (its
    // report came late): also that person's start, at a cost. Only as a
    // start: as a stray it reads as without the choice.
    if (sPassage.nGate == 0 && !oState.lChoices.empty()) {
        TChosen oChosen;
        oChosen.nPerson = personAt(oReading, sPassage.nOver, oChosen.nChosenAt, oChosen.nIndex);
        const int nEarlier = earlierChoice(oReading, sPassage.nOver, oChosen.nIndex, oChosen.nPerson);
        if (nEarlier >= 0) {
            TReading oMoved = oReading;
            const int nSeq = oState.lChoices[size_t(nEarlier)].nSeq;
            oMoved.lMoved.emplace_back(nSeq, sPassage.nOver);
            oMoved.nTieBreak = mix(oReading.nTieBreak, 0x4c415445ULL + quint64(nSeq));
            // With nobody chosen before there is no athlete of whom the start
            // could be: the swiper's is then the likelier, and taking it as
            // before (nobody's run, or a stray) pays instead.
            if (oChosen.nPerson != 0) {
                oMoved.fCost += LateChoiceCost;
            } else {
                TReading oAsBefore = oReading;
                oAsBefore.fCost += LateChoiceCost;
                branchOn(oMoved, nSorted, lOut, false);
                branchOn(oAsBefore, nSorted, lOut, true, &oChosen);
                return;
            }
            branchOn(oMoved, nSorted, lOut, false);
        }
        branchOn(oReading, nSorted, lOut, true, &oChosen);
        return;
    }
    branchOn(oReading, nSorted, lOut, true);
}

void Decider::branchOn(const TReading& oReading, int nSorted, std::vector<TReading>& lOut, bool bMayStray,
                       const TChosen* pChosen) const
{
    const TPassage& sPassage = passage(nSorted);
    const int nGate = sPassage.nGate;
    const TTime nAt = sPassage.nAt;

    // A start belongs to whom the coach had chosen when it was over.
    TTime nChosenAt = NoChoice;
    int nChoice = -1;
    uint nPerson = 0;
    if (nGate == 0 && pChosen) {
        nPerson = pChosen->nPerson;
        nChosenAt = pChosen->nChosenAt;
        nChoice = pChosen->nIndex;
    } else if (nGate == 0) {
        nPerson = personAt(oReading, sPassage.nOver, nChosenAt, nChoice);
    }
    // A start crossing while that person is on the way to the first gate, a
    // few seconds after her start, is a false start, never a stray: the start
    // moves. One while the chosen
    // person has not started since the choice is that person's start.
    const auto itOnTheWay = nGate != 0 ? oReading.lOpen.cend()
                                       : std::find_if(oReading.lOpen.cbegin(), oReading.lOpen.cend(), [nPerson](const TOpenRun& o) {
                                             return o.nPerson == nPerson && o.nLegs == 0;
                                         });
    const bool bFalseStart = itOnTheWay != oReading.lOpen.cend() && nAt - itOnTheWay->nLastAt <= FalseStartWithinMs;
    // Unless she could have passed the first gate by then, unseen: then it
    // may be somebody crossing behind her, and the passages after tell.
    const bool bMayHavePassed = bFalseStart && bDistances
        && double(nAt - itOnTheWay->nLastAt) * FastestMetresPerSecond >= (metres(1) - metres(0)) * 1000.0;
    const bool bChoiceWaits = nGate == 0 && nChosenAt != NoChoice && oReading.nServed < nChosenAt;
    // A runner on the course who is called back cannot be at the start again
    // sooner than a sprinter runs there: such a crossing is somebody else's.
    const auto itOwn = nGate != 0 || nPerson == 0
        ? oReading.lOpen.cend()
        : std::find_if(oReading.lOpen.cbegin(), oReading.lOpen.cend(), [nPerson](const TOpenRun& o) { return o.nPerson == nPerson; });
    // The same once her run has ended: a crossing before she can be back is
    // not her repeat. A start reported too late is hers whatever came before.
    const bool bNotBackYet = itOwn != oReading.lOpen.cend()
        ? nAt < backAtStart(itOwn->nLastGate, itOwn->nLastAt)
        : nGate == 0 && nPerson != 0 && !sPassage.bLate
            && std::any_of(oReading.lBackAt.cbegin(), oReading.lBackAt.cend(),
                           [nPerson, nAt](const std::pair<uint, TTime>& b) { return b.first == nPerson && nAt < b.second; });
    // Nobody's: a stray. Also a crossing right behind a runner on her way to
    // the first gate: somebody following her, or her false start, the passages
    // after it tell which.
    // Without distances no pace tells them apart: then it is her false start.
    const bool bMayFollow = bFalseStart && !bMayHavePassed && bDistances;
    if (bMayStray && (((!bFalseStart || bMayHavePassed || bMayFollow) && !bChoiceWaits) || bNotBackYet)
        && oReading.fCost + ((nGate == 0) ? StrayStartCost : StrayGateCost) <= fDropAbove) {
        lOut.push_back(oReading);
        lOut.back().fCost += (nGate == 0) ? StrayStartCost : StrayGateCost;
        // A runner due just there and then who is not seen there within a
        // stray's distance of it gave up: the reading is not kept waiting for
        // her to the give-up of a walk.
        for (TOpenRun& oRun : lOut.back().lOpen) {
            bool bPossible = false;
            double fSpeed = 0.0;
            if (nGate <= oRun.nLastGate || stepLegCost(oRun, nGate, nAt, bPossible, fSpeed) >= DueLegCost || !bPossible)
                continue;
            if (nGate == oCourse.finishGate())
                oRun.nDeadline = std::min(oRun.nDeadline, nAt + DueWithinMs);
            else if (oRun.nLegs == 0 && nGate == 1) {
                // On her way to the first gate: there by a sprint's slowest pace.
                const TTime nSlowest = oRun.nLastAt + TTime(std::ceil((metres(1) - metres(0)) * 1000.0 / SlowestSprintMetresPerSecond));
                oRun.nDeadline = std::min(oRun.nDeadline, std::max(nAt, nSlowest) + DueWithinMs);
            }
        }
        lOut.back().nTieBreak = mix(oReading.nTieBreak, passageKey(nSorted) << 8);
        if (nGate > 0) {
            lOut.back().lStrays.push_back(nSorted);
        }
    }

    if (nGate == 0 && !bNotBackYet) {
        TOpenRun oNew;
        oNew.nPerson = nPerson;
        oNew.lPassage.fill(-1);
        oNew.lPassage[0] = nSorted;
        oNew.nLastAt = nAt;
        oNew.nDeadline = deadlineOf(oNew);
        // Made in its place among the readings, not copied and then moved
        // there: every reading before a start takes it, and a reading is
        // large to move.
        lOut.push_back(oReading);
        size_t nTaken = lOut.size() - 1;
        lOut[nTaken].nTieBreak = mix(oReading.nTieBreak, (passageKey(nSorted) << 8) | 1);
        lOut[nTaken].nServed = std::max(oReading.nServed, nChosenAt);
        if (!bChoiceWaits && nPerson != 0 && itOwn == oReading.lOpen.cend()) {
            lOut[nTaken].fCost += RepeatCost;
            for (size_t k = 0; k < oReading.lBackAt.size(); ++k)
                oNew.bEarlyRepeat = oNew.bEarlyRepeat || (oReading.lBackAt[k].first == nPerson && nAt < oReading.lWalkedBackAt[k]);
            if (oNew.bEarlyRepeat)
                lOut[nTaken].fCost += RepeatBeforeWalkedBackCost;
        }
        if (itOwn != oReading.lOpen.cend()) {
            const size_t nOwn = size_t(itOwn - oReading.lOpen.cbegin());
            if (itOwn->nLegs == 0 && bFalseStart) {
                // Still on the way to the first gate: a false start, the start moves.
                TReading& oTaken = lOut[nTaken];
                oTaken.lOpen[nOwn] = oNew;
                oTaken.lOpen[nOwn].nMovedFrom = itOwn->nLastAt;
                oTaken.fCost += bMayHavePassed ? LateFalseStartCost : bMayFollow ? FalseStartCost : 0.0;
                // Still on her way although somebody crossed the first gate
                // when she could have been there.
                if (bMayHavePassed && crossedOnHerWay(*itOwn, 1, nSorted, &oReading))
                    oTaken.fCost += MissedBesideStrayCost;
                return;
            }
            // Long after her start with no gate passed, and not chosen again
            // since: the crossing she seemed to start with may have been
            // somebody else's, and this one her start. That reading comes
            // first, the one below after it.
            if (itOwn->nLegs == 0 && !bChoiceWaits) {
                lOut.push_back(lOut[nTaken]);
                TReading& oMoved = lOut[nTaken];
                oMoved.nTieBreak = mix(oReading.nTieBreak, (passageKey(nSorted) << 8) | 0x41);
                oMoved.lOpen[nOwn] = oNew;
                oMoved.fCost += StrayStartCost;
                ++nTaken;
            }
            // Past a gate, or long after her start: called back (or stopped)
            // and starting again; the passages that follow tell whether that
            // reading holds. The old run ends as one that stopped. Chosen
            // again since, she is on a new run: the choice says why, and
            // where she passed no gate it also says why none was seen, if it
            // came before she could have run the course at a sprint's slowest
            // pace (later she may have run it, her gates unseen); a reading
            // that gave that attempt somebody's finish instead pays for the
            // gates it missed.
            TReading& oTaken = lOut[nTaken];
            const double fBefore = oTaken.fCost;
            closeRun(oTaken, *itOwn, false);
            // In doubles: the choice of the person chosen before the first one
            // held is stamped at the earliest time there is.
            const bool bChosenSoon = !bDistances
                || (double(nChosenAt) - double(itOwn->nLastAt)) * SlowestSprintMetresPerSecond
                    <= (metres(oCourse.finishGate()) - metres(0)) * 1000.0 + SlowestSprintMetresPerSecond * double(OverdueSlackMs);
            if (bChoiceWaits && itOwn->nLegs == 0 && bChosenSoon)
                oTaken.fCost = fBefore;
            if (!bChoiceWaits)
                oTaken.fCost += CallBackCost;
            oTaken.lOpen.erase(oTaken.lOpen.begin() + long(nOwn));
        }
        TReading& oTaken = lOut[nTaken];
        // Without distances no pace tells a slow runner from one who missed
        // the finish: the next start ends the run on the course, which must
        // not take the next runner's finish.
        if (!bDistances) {
            for (const TOpenRun& oOther : oTaken.lOpen)
                closeRun(oTaken, oOther, false);
            oTaken.lOpen.clear();
        }
        oTaken.lOpen.push_back(oNew);
        return;
    }

    for (size_t i = 0; i < oReading.lOpen.size(); ++i) {
        const TOpenRun& oRun = oReading.lOpen[i];
        if (oRun.nLastGate >= nGate)
            continue;
        bool bPossible = false;
        double fSpeed = 0.0;
        const double fLeg = stepLegCost(oRun, nGate, nAt, bPossible, fSpeed);
        if (!bPossible) {
            // The runner's finish after every gate between, faster than a
            // sprinter: the distances are wrong, or it is somebody else's. Read
            // as refused it ends the run without a time; a later finish of the
            // runner makes it a stray.
            // Only where every gate between was passed too fast as well: the
            // template's distances are longer than the gates stand.
            bool bAfterEveryGate = nGate == oCourse.finishGate() && nGate >= 2 && oRun.nLastGate == 0;
            TTime nPassed = oRun.nLastAt;
            int nOwnGates = 0;
            // Distances too long for the gates make every leg too fast by the
            // same factor: the legs still keep a sprinter's pace between them.
            // A crossing beside another runner rarely does.
            TOpenRun oChain = oRun;
            double fPace = 0.0;
            auto paceOn = [this, &oChain, &fPace](int g, TTime nGateAt) {
                bool bAny = false;
                double fChainSpeed = 0.0;
                fPace += legCost(oChain, g, nGateAt, bAny, fChainSpeed, true);
                oChain.nLastGate = qint8(g);
                oChain.nLastAt = nGateAt;
                oChain.nLegs += 1;
                oChain.fLastSpeed = fChainSpeed > 0.0 ? fChainSpeed : oChain.fLastSpeed;
            };
            for (int g = oRun.nLastGate + 1; g < nGate && bAfterEveryGate; ++g) {
                bool bFound = false;
                for (int nStray : oReading.lStrays) {
                    const TPassage& sStray = passage(nStray);
                    if (sStray.nGate == g && sStray.nAt > nPassed && sStray.nAt < nAt && !reachable(oRun, g, sStray.nAt)) {
                        paceOn(g, sStray.nAt);
                        nPassed = sStray.nAt;
                        bFound = true;
                        ++nOwnGates;
                        break;
                    }
                }
                bAfterEveryGate = bFound;
            }
            if (bAfterEveryGate && nAt > nPassed) {
                paceOn(nGate, nAt);
                TReading oRefused = oReading;
                oRefused.nTieBreak = mix(oReading.nTieBreak, (passageKey(nSorted) << 8) | (2 + i) | 0x80);
                const TOpenRun oDone = oRun;
                oRefused.lOpen.erase(oRefused.lOpen.begin() + long(i));
                closeRun(oRefused, oDone, true);
                // The passages between were the runner's own, too fast like
                // the finish: neither strays nor missed gates.
                oRefused.fCost += RefusedFinishCost - nOwnGates * (StrayGateCost + MissedGateCost) + fPace;
                auto pNode = std::make_shared<TClosedNode>(*oRefused.pClosed);
                pNode->oRun.eOutcome = TRun::TooFast;
                pNode->oRun.nRefusedFinish = nSorted;
                oRefused.pClosed = std::move(pNode);
                lOut.push_back(std::move(oRefused));
            }
            continue;
        }
        // Its cost first: most readings too dear to keep are never copied.
        double fCost = oReading.fCost;
        fCost += fLeg + MissedGateCost * (nGate - oRun.nLastGate - 1);
        // What is added below is never negative: a reading already too dear
        // is not weighed further.
        if (fCost > fDropAbove)
            continue;
        if (nGate == 1 && oRun.nLegs == 0 && bDistances) {
            const TOpenRun* pNext = nullptr;
            for (const TOpenRun& o : oReading.lOpen) {
                if (o.nPerson != oRun.nPerson && o.lPassage[0] > oRun.lPassage[0] && (!pNext || o.lPassage[0] < pNext->lPassage[0]))
                    pNext = &o;
            }
            if (pNext && double(passage(pNext->lPassage[0]).nAt - oRun.nLastAt) * FastestMetresPerSecond >= (metres(1) - metres(0)) * 1000.0)
                fCost += SentBeforeFirstGateCost;
        }
        for (int nStray : oReading.lStrays) {
            if (passage(nStray).nGate == nGate && passage(nStray).nAt > oRun.nLastAt) {
                fCost += bDistances ? SkippedPassageCost : UnpacedSkippedPassageCost;
                break;
            }
        }
        // A gate she is said to have missed while somebody crossed it on her
        // way past it: that passage may well have been hers.
        // Before her first gate after a false start: also from where she
        // crossed first.
        const bool bMoved = oRun.nLegs == 0 && oRun.nMovedFrom >= 0;
        TOpenRun oUnmoved = oRun;
        oUnmoved.nLastAt = oRun.nMovedFrom;
        for (int g = oRun.nLastGate + 1; g < nGate; ++g) {
            if (crossedOnHerWay(oRun, g, nSorted) || (bMoved && crossedOnHerWay(oUnmoved, g, nSorted)))
                fCost += MissedBesideStrayCost;
        }
        if (fCost > fDropAbove)
            continue;
        lOut.push_back(oReading);
        TReading& oTaken = lOut.back();
        oTaken.nTieBreak = mix(oReading.nTieBreak, (passageKey(nSorted) << 8) | (2 + i));
        oTaken.fCost = fCost;
        TOpenRun& oMoved = oTaken.lOpen[i];
        oMoved.lPassage[size_t(nGate)] = nSorted;
        oMoved.nLastGate = qint8(nGate);
        oMoved.nLastAt = nAt;
        oMoved.nLegs += 1;
        if (fSpeed > 0.0)
            oMoved.fLastSpeed = fSpeed;
        oMoved.nDeadline = deadlineOf(oMoved);
        if (nGate == oCourse.finishGate()) {
            const TOpenRun oDone = oMoved;
            oTaken.lOpen.erase(oTaken.lOpen.begin() + long(i));
            closeRun(oTaken, oDone, true);
        }
    }
}

void Decider::contestDivergent(const TReading& oKept, const TReading& oOther, std::vector<int>& lContested) const
{
    divergent(oKept.pClosed.get(), oOther.pClosed.get(), lMineRoom, lTheirsRoom);
    for (const TClosedNode* p : lMineRoom)
        contestRun(p->oRun, lTheirsRoom, oOther.lOpen, lContested);
}

void Decider::contestClaimed(const TReading& oKept, const TReading& oOther, std::vector<int>& lContested) const
{
    if (oOther.lClaimed.empty())
        return;
    eachTimedKeptOnly(oKept, oOther, [&](const TRun& oRun) {
        const int nFinish = *std::max_element(oRun.lPassage.cbegin(), oRun.lPassage.cend());
        for (const auto& c : oOther.lClaimed) {
            if (c.second != oRun.nPerson && (c.first == oRun.start() || c.first == nFinish))
                contest(lContested, timeContest(oRun.start(), TRun::DoubtAnotherRunner));
        }
    });
}

void Decider::contestSlowStarts(const TReading& oKept, const TReading& oOther, std::vector<int>& lContested) const
{
    if (!bDistances)
        return;
    eachTimedKeptOnly(oKept, oOther, [&](const TRun& oRun) {
        // Her first gate passed, whichever it is.
        const auto itFirst = std::find_if(oRun.lPassage.cbegin() + 1, oRun.lPassage.cend(), [](int n) { return n >= 0; });
        const TPassage& sFirst = passage(*itFirst);
        const double fMetres = metres(sFirst.nGate) - metres(0);
        if (fMetres * 1000.0 >= SlowestSprintMetresPerSecond * double(sFirst.nAt - passage(oRun.start()).nAt))
            return;
        // Only where another crossing of the start came before that gate: the
        // runner's own start, as likely, from which she sprints. A runner
        // alone who is slow has nobody's crossing to be read from.
        bool bAnotherStart = false;
        for (int n = oRun.start() + 1; n < *itFirst && !bAnotherStart; ++n)
            bAnotherStart = passage(n).nGate == 0;
        if (!bAnotherStart)
            return;
        contestRun(oRun, lTheirsRoom, oOther.lOpen, lContested, true);
        // Nor where it has her run from that later crossing to the same
        // finish: from there her first leg is a sprint, and only her pace
        // after it tells the two apart, which a runner easing off does not keep.
        const auto itFinish = std::max_element(oRun.lPassage.cbegin(), oRun.lPassage.cend());
        for (const TClosedNode* p : lTheirsRoom) {
            const TRun& oLater = p->oRun;
            if (oLater.eOutcome == TRun::Timed && oLater.nPerson == oRun.nPerson && oLater.start() > oRun.start()
                && oLater.start() < *itFirst && oLater.lPassage[size_t(itFinish - oRun.lPassage.cbegin())] == *itFinish)
                contest(lContested, timeContest(oRun.start(), TRun::DoubtStart));
        }
    });
}

void Decider::claimDivergent(TReading& oKept, const TReading& oOther) const
{
    divergent(oKept.pClosed.get(), oOther.pClosed.get(), lMineRoom, lTheirsRoom);
    auto claim = [&oKept](int n, uint nPerson) {
        const std::pair<int, uint> c(n, nPerson);
        if (std::find(oKept.lClaimed.cbegin(), oKept.lClaimed.cend(), c) == oKept.lClaimed.cend())
            oKept.lClaimed.push_back(c);
    };
    auto holds = [](const std::array<int, MaxGates>& lPassage, int n) {
        return std::find(lPassage.cbegin(), lPassage.cend(), n) != lPassage.cend();
    };
    for (const TClosedNode* p : lTheirsRoom) {
        const TRun& oRun = p->oRun;
        if (oRun.eOutcome != TRun::Timed)
            continue;
        // Her finish, where the kept reading gives it nobody (one it gives
        // to a run is weighed against hers already).
        const int nFinish = *std::max_element(oRun.lPassage.cbegin(), oRun.lPassage.cend());
        const bool bHeld = std::any_of(lMineRoom.cbegin(), lMineRoom.cend(), [&](const TClosedNode* q) { return holds(q->oRun.lPassage, nFinish); })
            || std::any_of(oKept.lOpen.cbegin(), oKept.lOpen.cend(), [&](const TOpenRun& o) { return holds(o.lPassage, nFinish); });
        if (!bHeld)
            claim(nFinish, oRun.nPerson);
    }
    for (const auto& c : oOther.lClaimed)
        claim(c.first, c.second);
}

void Decider::contestSplits(const TReading& oKept, const TReading& oOther, std::vector<int>& lContested) const
{
    std::vector<int> lAll;
    contestDivergent(oKept, oOther, lAll);
    for (int nContest : lAll) {
        if (nContest < 0)
            contest(lContested, splitContest(contestedStart(nContest), contestedGate(nContest), true));
    }
}

void Decider::contestLaterSplits(const TReading& oKept, const TReading& oOther, std::vector<int>& lContested) const
{
    eachTimedKeptOnly(oKept, oOther, [&](const TRun& oRun) {
        const int nFinish = *std::max_element(oRun.lPassage.cbegin(), oRun.lPassage.cend());
        for (const TClosedNode* p : lTheirsRoom) {
            const TRun& o = p->oRun;
            if (o.nPerson != oRun.nPerson || o.start() != oRun.start() || o.eOutcome != TRun::Timed
                || *std::max_element(o.lPassage.cbegin(), o.lPassage.cend()) != nFinish)
                continue;
            for (size_t g = 1; g < o.lPassage.size(); ++g) {
                if (oRun.lPassage[g] >= 0 && o.lPassage[g] >= 0 && o.lPassage[g] < oRun.lPassage[g])
                    contest(lContested, splitContest(oRun.start(), int(g), true));
            }
        }
    });
}

void Decider::contestAgainst(TReading& oKept, const TReading& oOther) const
{
    contestDivergent(oKept, oOther, oKept.lContested);
    for (const TOpenRun& oRun : oKept.lOpen) {
        if (std::find(oOther.lOpen.cbegin(), oOther.lOpen.cend(), oRun) == oOther.lOpen.cend())
            contest(oKept.lContested, timeContest(oRun.lPassage[0], 0));
    }
    for (int nContest : oOther.lContested)
        contest(oKept.lContested, nContest);
}

void Decider::mergeAndPrune(std::vector<TReading>& lReadings, const std::vector<double>* pWeight) const
{
    std::vector<int>& lAt = lKeptAtRoom;
    mergeAndPrune(
        lReadings.size(), [&lReadings](int n) -> const TReading& { return lReadings[size_t(n)]; },
        [&lReadings](int n) -> TReading& { return lReadings[size_t(n)]; }, pWeight, lAt);
    // Kept in the order made: nothing to move.
    bool bInPlace = true;
    for (size_t k = 0; k < lAt.size() && bInPlace; ++k)
        bInPlace = lAt[k] == int(k);
    if (bInPlace) {
        lReadings.erase(lReadings.begin() + long(lAt.size()), lReadings.end());
        return;
    }
    // Their room is kept from one call to the next.
    std::vector<TReading>& lKept = lKeptRoom;
    lKept.clear();
    lKept.reserve(lAt.size());
    for (int n : lAt)
        lKept.push_back(std::move(lReadings[size_t(n)]));
    lReadings.swap(lKept);
    lKept.clear();
}

template <typename TAt, typename TWritable>
void Decider::mergeAndPrune(size_t nCount, TAt at, TWritable writable, const std::vector<double>* pWeight,
                            std::vector<int>& lKept) const
{
    auto weight = [&at, pWeight](int nAt) { return pWeight ? (*pWeight)[size_t(nAt)] : at(nAt).fCost; };
    // Cheapest first; equal costs by the decisions made, so that the order
    // never depends on the order readings were made in.
    // Sorted by their places: a reading is large to move.
    std::vector<int>& lOrder = lOrderRoom;
    lOrder.resize(nCount);
    std::iota(lOrder.begin(), lOrder.end(), 0);
    std::sort(lOrder.begin(), lOrder.end(), [&at, &weight](int nA, int nB) {
        const double fA = weight(nA);
        const double fB = weight(nB);
        if (fA != fB)
            return fA < fB;
        return at(nA).nTieBreak < at(nB).nTieBreak;
    });
    // The runners on the course, hashed: most readings differ there.
    // Only tells which readings to compare, by each runner's start and last
    // passage: readings that differ only in a gate between are compared whole.
    auto openHash = [](const TReading& o) {
        quint64 h = mix(o.lOpen.size(), quint64(o.nServed));
        for (const auto& m : o.lMoved)
            h = mix(h, quint64(m.second) + quint64(m.first));
        for (const TOpenRun& r : o.lOpen) {
            const quint64 nRunner = r.nPerson + quint64(r.lPassage[0] + 1) * 0x9e3779b97f4a7c15ULL
                + quint64(r.lPassage[size_t(r.nLastGate)] + 1) * 0xbf58476d1ce4e5b9ULL;
            h = (h ^ nRunner) * 0xff51afd7ed558ccdULL;
        }
        return h;
    };
    // Their room is kept from one call to the next.
    std::vector<quint64>& lKeptHash = lKeptHashRoom;
    std::vector<double>& lKeptWeight = lKeptWeightRoom;
    lKept.clear();
    lKeptHash.clear();
    lKeptWeight.clear();
    const double fBest = nCount == 0 ? 0.0 : weight(lOrder.front());
    for (int nAt : lOrder) {
        const TReading& oReading = at(nAt);
        const double fWeight = weight(nAt);
        if (fWeight > fBest + PruneMargin)
            break;
        // The same runners on the course in the same places: only the cheaper
        // one can still win. When the other came close, the finished runs
        // they disagree on are contested.
        const quint64 nHash = openHash(oReading);
        size_t nSame = lKept.size();
        for (size_t k = 0; k < lKept.size(); ++k) {
            const TReading& oKept = at(lKept[k]);
            if (lKeptHash[k] == nHash && oKept.lOpen == oReading.lOpen && oKept.nServed == oReading.nServed
                && oKept.lMoved == oReading.lMoved) {
                nSame = k;
                break;
            }
        }
        if (nSame != lKept.size()) {
            // Each kind of doubt the reading merged away adds where it came
            // this far from the kept one. Only a reading the doubt is added to is copied.
            const double fApart = fWeight - lKeptWeight[nSame];
            using TContest = void (Decider::*)(const TReading&, const TReading&, std::vector<int>&) const;
            auto addDoubt = [&](double fFrom, double fTo, TContest pContest) {
                if (fApart < fFrom || fApart >= fTo)
                    return;
                std::vector<int> lFound;
                (this->*pContest)(at(lKept[nSame]), oReading, lFound);
                for (int nContest : lFound)
                    contest(writable(lKept[nSame]).lContested, nContest);
            };
            addDoubt(-std::numeric_limits<double>::infinity(), PaceOnlyMargin, &Decider::contestFinishBeside);
            addDoubt(AmbiguityMargin, NobodyRanMargin, &Decider::contestSlowStarts);
            addDoubt(SplitDoubtMargin, LaterSplitDoubtMargin, &Decider::contestLaterSplits);
            addDoubt(AmbiguityMargin, SplitDoubtMargin, &Decider::contestSplits);
            if (fWeight - lKeptWeight[nSame] < AmbiguityMargin) {
                TReading& oKept = writable(lKept[nSame]);
                std::vector<int>& lContested = oKept.lContested;
                contestDivergent(oKept, oReading, lContested);
                contestClaimed(oKept, oReading, lContested);
                // As runners are given up, a merged reading passes on its own
                // doubt only where it came close to the best itself.
                if (!pWeight || fWeight - fBest < AmbiguityMargin) {
                    for (int nContest : oReading.lContested)
                        contest(lContested, nContest);
                    claimDivergent(oKept, oReading);
                }
            }
            continue;
        }
        if (lKept.size() >= MaxReadings) {
            // No more readings are kept, and each left out is counted. One
            // close to the best would leave the runs it gives otherwise
            // without a time: they stay so, as it can no longer come back to tell.
            ++nCut;
            if (fWeight - fBest < AmbiguityMargin) {
                for (int nKept : lKept)
                    contestAgainst(writable(nKept), oReading);
            }
            continue;
        }
        lKept.push_back(nAt);
        lKeptHash.push_back(nHash);
        lKeptWeight.push_back(fWeight);
    }
}

void Decider::step(const std::vector<TReading>& lFrom, int n, std::vector<TReading>& lReadings) const
{
    // The readings come merged from the step before: unchanged, and in an
    // order no tie leaves open, merging again would give them back as they are.
    const bool bTie = std::adjacent_find(lFrom.cbegin(), lFrom.cend(), [](const TReading& a, const TReading& b) {
                          return a.fCost == b.fCost && a.nTieBreak == b.nTieBreak;
                      }) != lFrom.cend();
    // The readings before are walked on as they stand, copied only to give
    // runners up, merge or reset them.
    const TTime nAt = passage(n).nAt;
    const bool bExpires = std::any_of(lFrom.cbegin(), lFrom.cend(), [nAt](const TReading& r) {
        return std::any_of(r.lOpen.cbegin(), r.lOpen.cend(), [nAt](const TOpenRun& o) { return o.nDeadline < nAt; });
    });
    std::vector<const TReading*>& lParents = lParentRoom;
    lParents.clear();
    for (const TReading& r : lFrom)
        lParents.push_back(&r);
    std::vector<TReading>& lMerged = lMergedRoom;
    lMerged.clear();
    lSetAsideRoom.clear();
    if (bExpires || bTie) {
        // A reading is copied where a runner is given up or a merge changes
        // it, each once at most: with room for all, none moves while pointed at.
        lMerged.reserve(lFrom.size());
        // What each costs once its runners are given up: one the merge gives
        // up at once is not copied.
        double fBest = std::numeric_limits<double>::infinity();
        std::vector<double>& lGivenUpCost = lGivenUpCostRoom;
        lGivenUpCost.clear();
        for (const TReading* p : lParents) {
            double fCost = p->fCost;
            for (const TOpenRun& o : p->lOpen)
                fCost += o.nDeadline < nAt ? MissedFinishCost : 0.0;
            lGivenUpCost.push_back(fCost);
            fBest = std::min(fBest, fCost);
        }
        std::vector<int>& lOwned = lOwnedRoom; // its place in lMerged, -1 for none
        lOwned.clear();
        size_t nLeft = 0;
        for (size_t k = 0; k < lParents.size(); ++k) {
            const TReading& r = *lParents[k];
            if (lGivenUpCost[k] > fBest + PruneMargin) {
                lSetAsideRoom.push_back(&r);
                continue;
            }
            lParents[nLeft++] = &r;
            lOwned.push_back(-1);
            if (std::any_of(r.lOpen.cbegin(), r.lOpen.cend(), [nAt](const TOpenRun& o) { return o.nDeadline < nAt; })) {
                lMerged.push_back(r);
                expire(lMerged.back(), nAt);
                lOwned.back() = int(lMerged.size()) - 1;
                lParents[nLeft - 1] = &lMerged.back();
            }
        }
        lParents.resize(nLeft);
        std::vector<int>& lAt = lKeptAtRoom;
        mergeAndPrune(
            lParents.size(), [&lParents](int k) -> const TReading& { return *lParents[size_t(k)]; },
            [&lParents, &lMerged, &lOwned](int k) -> TReading& {
                if (lOwned[size_t(k)] < 0) {
                    lMerged.push_back(*lParents[size_t(k)]);
                    lOwned[size_t(k)] = int(lMerged.size()) - 1;
                    lParents[size_t(k)] = &lMerged.back();
                }
                return lMerged[size_t(lOwned[size_t(k)])];
            },
            nullptr, lAt);
        std::vector<const TReading*>& lKept = lParentKeptRoom;
        lKept.clear();
        for (int k : lAt)
            lKept.push_back(lParents[size_t(k)]);
        lParents.swap(lKept);
    }
    if (lParents.size() == 1 && lParents.front()->lOpen.empty()) {
        // Every reading agrees and nobody is on the course: further decisions
        // no longer depend on what came before.
        TReading* pOwn = nullptr;
        for (TReading& r : lMerged)
            pOwn = &r == lParents.front() ? &r : pOwn;
        if (!pOwn) {
            lMerged.clear();
            lMerged.push_back(*lParents.front());
            pOwn = &lMerged.back();
            lParents.front() = pOwn;
        }
        pOwn->nTieBreak = 0;
        pOwn->fCost = 0.0;
        pOwn->lStrays.clear();
    }
    nLegsWeighed = 0;
    lReadings.clear();
    lReadings.reserve(lParents.size() * 4);
    fDropAbove = std::numeric_limits<double>::infinity();
    // Which parent each reading comes from: only a static start's false
    // start leaves a runner on her way unpaid for (contestSetAside()).
    const bool bSetAside = oCourse.bStaticStart && bDistances;
    std::vector<int>& lChildOf = lChildOfRoom;
    lChildOf.clear();
    for (size_t nParent = 0; nParent < lParents.size(); ++nParent) {
        const TReading& oReading = *lParents[nParent];
        const size_t nMade = lReadings.size();
        branch(oReading, n, lReadings);
        for (size_t k = nMade; k < lReadings.size(); ++k)
            fDropAbove = std::min(fDropAbove, lReadings[k].fCost + PruneMargin);
        if (bSetAside)
            lChildOf.resize(lReadings.size(), int(nParent));
    }
    fDropAbove = std::numeric_limits<double>::infinity();
    mergeAndPrune(lReadings);
    if (bSetAside)
        contestSetAside(lParents, lChildOf, lReadings, nAt);
}

void Decider::contestSetAside(const std::vector<const TReading*>& lParents, const std::vector<int>& lChildOf,
                              std::vector<TReading>& lReadings, TTime nAt) const
{
    // A start crossing read as a false start of a static start, seconds after
    // hers, leaves the runner on her way at no cost until the clock gives her
    // up (the rest of the course at a walk). A reading meanwhile that gave her
    // the finish, and gave up the runner ahead instead, has paid for that
    // runner at once: set aside by the cost paid so far, it may be about as
    // likely as the kept one, weighed with every runner on the course given up.

    // Past this a sprinter is at the first gate: she is no longer on her way at a sprint.
    const TTime nDueMs = TTime(std::ceil((metres(1) - metres(0)) * 1000.0 / SlowestSprintMetresPerSecond)) + DueWithinMs;
    auto overdue = [nAt, nDueMs](const TOpenRun& o) { return o.nLegs == 0 && o.nMovedFrom >= 0 && nAt > o.nLastAt + nDueMs; };
    // Mostly nobody is: nothing to weigh.
    if (std::none_of(lParents.cbegin(), lParents.cend(),
                     [&](const TReading* p) { return std::any_of(p->lOpen.cbegin(), p->lOpen.cend(), overdue); }))
        return;
    std::vector<char>& lKeptParent = lKeptParentRoom;
    lKeptParent.assign(lParents.size(), 0);
    for (int nKept : lKeptAtRoom)
        lKeptParent[size_t(lChildOf[size_t(nKept)])] = 1;
    // Set aside: no reading made from it was kept (merged away, or too dear).
    std::vector<const TReading*>& lSetAside = lSetAsideRoom;
    for (size_t k = 0; k < lParents.size(); ++k) {
        if (!lKeptParent[k])
            lSetAside.push_back(lParents[k]);
    }
    for (size_t i = 0; i < lReadings.size(); ++i) {
        const TReading& oParent = *lParents[size_t(lChildOf[size_t(lKeptAtRoom[i])])];
        for (const TReading* pSetAside : lSetAside) {
            if (settledWeight(*pSetAside) - settledWeight(oParent) >= AmbiguityMargin)
                continue;
            // Her run with a time there, where the kept one has her overdue on her way.
            divergent(oParent.pClosed.get(), pSetAside->pClosed.get(), lMineRoom, lTheirsRoom);
            const TRun* pHers = nullptr;
            for (const TOpenRun& o : oParent.lOpen) {
                for (const TClosedNode* q : lTheirsRoom) {
                    if (!pHers && overdue(o) && q->oRun.nPerson == o.nPerson && q->oRun.eOutcome == TRun::Timed)
                        pHers = &q->oRun;
                }
            }
            if (!pHers)
                continue;
            // The kept runs with a time holding her start or finish there keep no time.
            const TRun oHers = *pHers;
            const int nHerFinish = *std::max_element(oHers.lPassage.cbegin(), oHers.lPassage.cend());
            TReading& oKept = lReadings[i];
            eachTimedKeptOnly(oKept, *pSetAside, [&](const TRun& oRun) {
                const int nFinish = *std::max_element(oRun.lPassage.cbegin(), oRun.lPassage.cend());
                if (nFinish == nHerFinish || oRun.start() == oHers.start())
                    contest(oKept.lContested, timeContest(oRun.start(), TRun::DoubtAnotherRunner));
            });
        }
    }
}

TDecision Decider::run(TTime nNow)
{
    nCut = 0;
    // Walk on from the readings before the earliest passage or choice that
    // came since: usually one passage, the last.
    while (lSnaps.size() > size_t(nDirty) + 1) {
        letGo(lSnaps.back());
        lSnaps.pop_back();
        lSnapLetsGo.pop_back();
    }
    for (int j = nDirty; j < walkCount(); ++j) {
        std::vector<TReading> lNext;
        if (!lSpareSnaps.empty()) {
            lNext = std::move(lSpareSnaps.back());
            lSpareSnaps.pop_back();
        }
        step(lSnaps.back(), nBase + j, lNext);
        lSnaps.push_back(std::move(lNext));
        lSnapLetsGo.push_back(lettingGoFrom(lSnaps.back()));
    }
    nDirty = walkCount();
    const int nEnd = nBase + walkCount();
    // A report is sent once its passage is over: a passage stamped before
    // this can still come only if it lasted longer than a runner's does.
    const TTime nSafe = nNow - LateReportMs - LongestPassageMs;
    const TTime nCarry = oState.bCarried ? std::max(nSafe, oState.nFrom) : nSafe;
    // The passages walked since that no report can precede: they are in stamp order.
    const auto itWalk = oState.lHeld.cbegin() + (nBase - oState.nFront);
    const int nSafeAt = int(std::partition_point(itWalk, oState.lHeld.cend(), [nCarry](const TPassage& s) { return s.nAt < nCarry; })
                            - itWalk);
    const bool bAnyWalked = walkCount() > 0 || oState.bAnyWalked;
    const TTime nLastAt = walkCount() > 0 ? passage(nEnd - 1).nAt : oState.nLastWalked;
    TDecision oDecision;

    // Runners long overdue by now are given up, as a later passage would: in
    // a copy, the readings after the last passage stay as walked.
    std::vector<TReading> lGivenUp;
    const std::vector<TReading>* pReadings = &lSnaps.back();
    bool bQuiet = false;
    if (bAnyWalked && nLastAt < nSafe) {
        lGivenUp = lSnaps.back();
        expire(lGivenUp, nSafe);
        // Kept, merged and dropped by what is shown: by the cost alone a
        // runner still on the course would pay only once given up.
        std::vector<double> lByWeight;
        lByWeight.reserve(lGivenUp.size());
        for (const TReading& o : lGivenUp)
            lByWeight.push_back(shownWeight(o, nEnd));
        mergeAndPrune(lGivenUp, &lByWeight);
        pReadings = &lGivenUp;
        bQuiet = lGivenUp.size() == 1 && lGivenUp.front().lOpen.empty();
    }
    const std::vector<TReading>& lReadings = *pReadings;

    // The clock alone changes no decision: each reading is weighed as it
    // would stand should no further passage come.
    size_t nBest = 0;
    std::vector<double> lWeight;
    lWeight.reserve(lReadings.size());
    for (size_t h = 0; h < lReadings.size(); ++h) {
        lWeight.push_back(shownWeight(lReadings[h], nEnd));
        if (lWeight[h] < lWeight[nBest])
            nBest = h;
    }
    // Closed for good: the runs every reading has closed alike where no
    // report can come before, and every run that started before them too.
    std::vector<int> lFinal;
    int nBlock = std::numeric_limits<int>::max();
    if (bQuiet) {
        for (const TClosedNode* p = lReadings.front().pClosed.get(); p; p = p->pNext.get()) {
            if (!reported(p->oRun.start()))
                lFinal.push_back(p->oRun.start());
        }
    } else {
        const std::vector<TReading>& lSafe = lSnaps[size_t(nSafeAt)];
        // Whether the reading contests the run's time, and which of its splits.
        auto contested = [](const TReading& r, int nStart) {
            uint nWhat = 0;
            for (int n : r.lContested) {
                if (contestedStart(n) == nStart)
                    nWhat |= n >= 0 ? 1u << MaxGates : 1u << contestedGate(n);
            }
            return nWhat;
        };
        auto closedIn = [](const TReading& r, int nStart) -> const TClosedNode* {
            for (const TClosedNode* p = r.pClosed.get(); p; p = p->pNext.get()) {
                if (p->oRun.start() == nStart)
                    return p;
            }
            return nullptr;
        };
        for (const TReading& r : lSafe) {
            for (const TOpenRun& o : r.lOpen)
                nBlock = std::min(nBlock, o.lPassage[0]);
        }
        for (const TReading& r : lSafe) {
            // Where its list meets the first reading's, the runs below were
            // weighed with the first reading's, alike in every reading or not.
            const TClosedNode* pWeighed = &r == &lSafe.front() ? nullptr : meeting(r.pClosed.get(), lSafe.front().pClosed.get());
            for (const TClosedNode* p = r.pClosed.get(); p != pWeighed; p = p->pNext.get()) {
                const int nStart = p->oRun.start();
                // A run that started after one not closed for good stays open
                // whatever the readings give it, and moves nothing: on a course
                // never empty most are so.
                if (nStart >= nBlock || reported(nStart))
                    continue;
                const bool bAlike = std::all_of(lSafe.cbegin(), lSafe.cend(), [&](const TReading& q) {
                    const TClosedNode* pOther = closedIn(q, nStart);
                    return pOther && sameRun(pOther->oRun, p->oRun) && pOther->oRun.nRefusedFinish == p->oRun.nRefusedFinish
                        && contested(q, nStart) == contested(r, nStart);
                });
                if (!bAlike)
                    nBlock = std::min(nBlock, nStart);
                else if (&r == &lSafe.front())
                    lFinal.push_back(nStart);
            }
        }
        lFinal.erase(std::remove_if(lFinal.begin(), lFinal.end(), [nBlock](int n) { return n >= nBlock; }), lFinal.end());
    }
    // The best reading's runs, oldest first; a run that a close reading gives
    // otherwise keeps no time.
    const TReading& oBest = lReadings[nBest];
    // Made in the decision's own list, in place: a report on a course never
    // empty hands back several runs, each appended and copied once more before.
    QVector<TRun>& lOut = oDecision.lRuns;
    int nRuns = int(oBest.lOpen.size());
    for (const TClosedNode* p = oBest.pClosed.get(); p; p = p->pNext.get())
        ++nRuns;
    // A decision without runs keeps an empty list: writing one would allocate.
    if (nRuns > 0)
        lOut.resize(nRuns);
    TRun* const pRoom = nRuns > 0 ? lOut.data() : nullptr;
    TRun* pMade = pRoom;
    for (const TClosedNode* p = oBest.pClosed.get(); p; p = p->pNext.get()) {
        if (reported(p->oRun.start()))
            continue;
        *pMade = p->oRun;
        pMade->bClosed = std::find(lFinal.cbegin(), lFinal.cend(), p->oRun.start()) != lFinal.cend();
        ++pMade;
    }
    // Closed latest first: nearly in start order once turned round, which
    // the sort below then goes through at little cost.
    std::reverse(pRoom, pMade);
    for (const TOpenRun& oOpen : oBest.lOpen) {
        TRun& oRun = *pMade++;
        oRun.nPerson = oOpen.nPerson;
        oRun.lPassage = oOpen.lPassage;
        oRun.eOutcome = TRun::NoFinish;
        oRun.bOnCourse = true;
    }
    const int nMade = int(pMade - pRoom);
    if (nMade == 0)
        lOut = QVector<TRun>();
    else
        lOut.resize(nMade);
    TRun* const pRuns = nMade > 0 ? lOut.data() : nullptr;
    TRun* const pRunsEnd = pRuns + nMade;
    std::vector<int> lContested = oBest.lContested;
    std::vector<const TClosedNode*>& lMine = lMineRoom;
    std::vector<const TClosedNode*>& lTheirs = lTheirsRoom;
    for (size_t h = 0; h < lReadings.size(); ++h) {
        if (h != nBest && lWeight[h] - lWeight[nBest] < PaceOnlyMargin)
            contestFinishBeside(oBest, lReadings[h], lContested);
        if (h != nBest && lWeight[h] - lWeight[nBest] >= AmbiguityMargin && lWeight[h] - lWeight[nBest] < SplitDoubtMargin)
            contestSplits(oBest, lReadings[h], lContested);
        if (h != nBest && lWeight[h] - lWeight[nBest] >= SplitDoubtMargin && lWeight[h] - lWeight[nBest] < LaterSplitDoubtMargin)
            contestLaterSplits(oBest, lReadings[h], lContested);
        // A passage a reading merged away gave another person is weighed
        // with every runner on the course given up, as the clock will: a
        // runner on her way to the first gate, cheap until then, neither
        // holds a time back only to let it show with no report, nor lets it
        // show only to withdraw it.
        if (h != nBest && settledWeight(lReadings[h]) - settledWeight(oBest) < AmbiguityMargin)
            contestClaimed(oBest, lReadings[h], lContested);
        if (h == nBest || lWeight[h] - lWeight[nBest] >= AmbiguityMargin)
            continue;
        // What a close reading already holds in doubt stays so: once its
        // runners are given up it merges into the best and says so, and the
        // time must not show only until then.
        lContested.insert(lContested.end(), lReadings[h].lContested.cbegin(), lReadings[h].lContested.cend());
        contestDivergent(oBest, lReadings[h], lContested);
        // A run still on the course in the best reading is contested only
        // once it has a time, which an open run has not.
    }
    auto startsBefore = [](const TRun& a, const TRun& b) { return a.start() < b.start(); };
    if (!std::is_sorted(pRuns, pRunsEnd, startsBefore))
        std::sort(pRuns, pRunsEnd, startsBefore);
    // A finish refused as faster than a sprinter blames the distances only
    // where no reading kept has her run at a sprinter's pace from another
    // start (the start refused being somebody crossing behind her).
    auto paceFromAnotherStart = [&](const TRun& oRun) {
        for (size_t h = 0; h < lReadings.size(); ++h) {
            if (h == nBest)
                continue;
            for (const TOpenRun& o : lReadings[h].lOpen) {
                if (o.nPerson == oRun.nPerson && o.lPassage[0] != oRun.start() && o.nLastGate > 0)
                    return true;
            }
            divergent(oBest.pClosed.get(), lReadings[h].pClosed.get(), lMine, lTheirs);
            for (const TClosedNode* p : lTheirs) {
                if (p->oRun.nPerson == oRun.nPerson && p->oRun.start() != oRun.start() && p->oRun.eOutcome == TRun::Timed)
                    return true;
            }
        }
        return false;
    };
    for (TRun* pRun = pRuns; pRun != pRunsEnd; ++pRun) {
        TRun& oRun = *pRun;
        if (oRun.eOutcome == TRun::TooFast && paceFromAnotherStart(oRun))
            oRun.nDoubt = TRun::DoubtStart;
        if (oRun.eOutcome == TRun::Timed) {
            bool bInDoubt = false;
            for (int n : lContested) {
                if (n >= 0 && contestedStart(n) == oRun.start()) {
                    bInDoubt = true;
                    oRun.nDoubt |= n % DoubtSpan;
                }
            }
            if (bInDoubt)
                oRun.eOutcome = TRun::Undecided;
        }
        // A split in doubt alone is left out, as a missed one: the time stands,
        // unless somebody crossed the finish just before or after her, whom
        // nobody's run takes, or the start before she finished: with her split
        // in doubt her pace cannot tell another's finish from hers (somebody
        // running beside her crosses both gates).
        if (oRun.eOutcome == TRun::Timed) {
            bool bSplitInDoubt = false;
            for (int n : lContested) {
                if (n < 0 && contestedStart(n) == oRun.start()) {
                    oRun.lPassage[size_t(contestedGate(n))] = -1;
                    // A reading beyond the doubt margin leaves her pace
                    // telling her finish: only her split is left out.
                    bSplitInDoubt = bSplitInDoubt || !farSplit(n);
                }
            }
            if (bSplitInDoubt && finishBesideAnother(oBest, oRun)) {
                oRun.eOutcome = TRun::Undecided;
                oRun.nDoubt = TRun::DoubtFinish;
            }
        }
        // What came before its start report was decided without it: its
        // passages may have gone elsewhere, so no time is sure.
        if (oRun.eOutcome != TRun::TooFast && passage(oRun.start()).bLate)
            oRun.eOutcome = TRun::LateStart;
    }
    oDecision.nReadingsCut = nCut;

    // Carried on to the earliest run not closed for good, at most to where
    // no report can come before.
    oState.lReported.insert(oState.lReported.end(), lFinal.cbegin(), lFinal.cend());
    std::sort(oState.lReported.begin(), oState.lReported.end());
    int nKeep = nBlock == std::numeric_limits<int>::max() ? nSafeAt : std::max(0, std::min(nBlock - nBase, nSafeAt));
    // Not further back than a report later than the bound is still weighed:
    // a runner who pulled up does not keep the passages behind her open.
    while (nKeep < nSafeAt && passage(nBase + nKeep).nAt < nSafe - RewalkMs)
        ++nKeep;
    // Never between two passages stamped alike: one stamp is walked or not.
    while (nKeep > 0 && nKeep < nSafeAt && passage(nBase + nKeep - 1).nAt == passage(nBase + nKeep).nAt)
        --nKeep;
    // A start reported too late is walked where the walk had got to, and
    // carried at once: what was walked for good stays so.
    while (oState.bCarried && nKeep < walkCount() && passage(nBase + nKeep).nAt < oState.nFrom)
        ++nKeep;
    if (nKeep > 0 || (bQuiet && !lFinal.empty()))
        carryTo(nKeep, nKeep == nSafeAt ? nCarry : passage(nBase + nKeep).nAt, bQuiet ? &lReadings : nullptr);
    oDecision.bAnyClosed = oState.bCarried;
    oDecision.nClosedBefore = oState.bCarried ? oState.nFrom : walkCount() > 0 ? passage(nBase).nAt : nSafe;
    return oDecision;
}

void Decider::contestFinishBeside(const TReading& oKept, const TReading& oOther, std::vector<int>& lContested) const
{
    if (!bDistances)
        return;
    std::vector<const TClosedNode*>& lMine = lBesideMineRoom;
    std::vector<const TClosedNode*>& lTheirs = lBesideTheirsRoom;
    divergent(oKept.pClosed.get(), oOther.pClosed.get(), lMine, lTheirs);
    const size_t nFinishGate = size_t(oCourse.finishGate());
    for (const TClosedNode* p : lMine) {
        const TRun& oRun = p->oRun;
        if (oRun.eOutcome != TRun::Timed)
            continue;
        const int nFinish = oRun.lPassage[nFinishGate];
        const bool bBeside = std::any_of(lTheirs.cbegin(), lTheirs.cend(), [&](const TClosedNode* q) {
            const TRun& oOther = q->oRun;
            if (oOther.eOutcome != TRun::Timed || oOther.nPerson != oRun.nPerson || oOther.lPassage[nFinishGate] == nFinish)
                return false;
            for (size_t g = 0; g < nFinishGate; ++g) {
                if (oOther.lPassage[g] != oRun.lPassage[g])
                    return false;
            }
            return std::abs(passage(oOther.lPassage[nFinishGate]).nAt - passage(nFinish).nAt) <= BesideFinishMs;
        });
        if (!bBeside)
            continue;
        // Her last two legs, between the gates she passed.
        int nGates[3] = {int(nFinishGate), -1, -1};
        for (int g = int(nFinishGate) - 1, k = 1; g >= 0 && k < 3; --g) {
            if (oRun.lPassage[size_t(g)] >= 0)
                nGates[k++] = g;
        }
        if (nGates[2] < 0)
            continue;
        auto speed = [this, &oRun](int a, int b) {
            return (metres(b) - metres(a)) / double(passage(oRun.lPassage[size_t(b)]).nAt - passage(oRun.lPassage[size_t(a)]).nAt);
        };
        const double fLog = std::log(speed(nGates[1], nGates[0]) / speed(nGates[2], nGates[1]));
        const bool bAfterStaticStart = oCourse.bStaticStart && nGates[2] == 0;
        const double fLeast = bAfterStaticStart ? StaticSecondLegLeast - StaticSecondLegSlowerSpread : LegGain - OffPaceSpreads * LegSpread;
        const double fMost = bAfterStaticStart ? StaticSecondLegMost + StaticSecondLegSpread : LegGain + OffPaceSpreads * LegSpread;
        if (fLog < fLeast || fLog > fMost)
            contest(lContested, timeContest(oRun.start(), TRun::DoubtFinish));
    }
}

bool Decider::finishBesideAnother(const TReading& oReading, const TRun& oRun) const
{
    const int nFinishGate = oCourse.finishGate();
    const int nFinish = oRun.lPassage[size_t(nFinishGate)];
    const TTime nFinishAt = passage(nFinish).nAt;
    auto taken = [&oReading, nFinishGate](int n) {
        for (const TOpenRun& o : oReading.lOpen) {
            if (o.lPassage[size_t(nFinishGate)] == n)
                return true;
        }
        for (const TClosedNode* p = oReading.pClosed.get(); p; p = p->pNext.get()) {
            if (p->oRun.lPassage[size_t(nFinishGate)] == n)
                return true;
        }
        return false;
    };
    for (int n = nFinish - 1; n >= oState.nFront && passage(n).nAt >= nFinishAt - BesideFinishMs; --n) {
        if (passage(n).nGate == nFinishGate && !taken(n))
            return true;
    }
    const int nEnd = nBase + walkCount();
    for (int n = nFinish + 1; n < nEnd && passage(n).nAt <= nFinishAt + BesideFinishMs; ++n) {
        if (passage(n).nGate == nFinishGate && !taken(n))
            return true;
    }
    // Somebody sent behind her before she finished: the finish may be theirs,
    // or a crossing of it just after hers; or the crossing was her own start,
    // where the first gate was crossed after it. Not a start crossing from
    // which nobody reaches either at a sprinter's pace, nor one past every
    // crossing of the first gate while nobody else was chosen since her
    // start: nobody was sent then, and a reading in which nobody runs from it
    // leaves her time alone.
    TTime nReachBy = nFinishAt;
    for (int n = nFinish + 1; n < nEnd && passage(n).nAt <= nFinishAt + BesideFinishMs; ++n) {
        if (passage(n).nGate == nFinishGate)
            nReachBy = passage(n).nAt;
    }
    const TTime nStartAt = passage(oRun.start()).nAt;
    const double fCourse = metres(nFinishGate) - metres(0);
    int nLastFirstGate = -1;
    for (int n = oRun.start() + 1; n < nFinish; ++n) {
        if (passage(n).nGate == 1)
            nLastFirstGate = n;
    }
    for (int n = oRun.start() + 1; n < nFinish; ++n) {
        const TPassage& s = passage(n);
        if (s.nGate != 0)
            continue;
        if (bDistances && fCourse * 1000.0 > FastestMetresPerSecond * double(nReachBy - s.nAt))
            continue;
        const bool bHers = n < nLastFirstGate;
        const bool bSent = std::any_of(oState.lChoices.cbegin(), oState.lChoices.cend(), [&](const TChoiceAt& c) {
            return c.oChoice.nPerson != oRun.nPerson && c.oChoice.nAt > nStartAt && c.nEarliest <= s.nOver;
        });
        if (bHers || bSent)
            return true;
    }
    return false;
}

void Decider::letGo(std::vector<TReading>& lSnap)
{
    // Its room serves the next step: a walk makes and lets go of a snapshot
    // for nearly every passage.
    lSnap.clear();
    if (lSpareSnaps.size() < 32 && lSnap.capacity() > 0)
        lSpareSnaps.push_back(std::move(lSnap));
}

void Decider::carryTo(int nKeep, TTime nFrom, const std::vector<TReading>* pQuiet)
{
    // The snapshot carried to becomes the front: moved, not copied.
    std::vector<TReading> lBase = pQuiet ? *pQuiet : std::move(lSnaps[size_t(nKeep)]);
    if (pQuiet) {
        // Nobody is on the course in any reading: as the next passage finds it.
        TReading& o = lBase.front();
        o.nTieBreak = 0;
        o.fCost = 0.0;
        o.lStrays.clear();
    }
    if (nKeep > 0) {
        oState.nLastWalked = passage(nBase + nKeep - 1).nAt;
        oState.bAnyWalked = true;
    }
    nBase += nKeep;
    for (int j = 0; j < nKeep; ++j)
        letGo(lSnaps[size_t(j)]);
    lSnaps.erase(lSnaps.begin(), lSnaps.begin() + nKeep);
    lSnaps.front() = std::move(lBase);
    lSnapLetsGo.erase(lSnapLetsGo.begin(), lSnapLetsGo.begin() + nKeep);
    lSnapLetsGo.front() = std::numeric_limits<TTime>::min();
    nDirty = walkCount();
    oState.nFrom = oState.bCarried ? std::max(oState.nFrom, nFrom) : nFrom;
    oState.bCarried = true;

    // What every reading has closed for good is left out of the readings.
    for (TReading& r : lSnaps.front()) {
        const TClosedNode* pDeepest = nullptr;
        for (const TClosedNode* p = r.pClosed.get(); p; p = p->pNext.get()) {
            if (!reported(p->oRun.start()))
                pDeepest = p;
        }
        if (pDeepest) {
            pDeepest->pNext.reset();
        } else if (r.pClosed) {
            r.pClosed->pNext.reset();
            if (pQuiet)
                r.pClosed.reset();
        }
    }
    // Strays before every runner on the course cost nobody any more; a run
    // closed for good is in doubt no longer.
    for (size_t k = 0; k < lSnaps.size(); ++k) {
        if (lSnapLetsGo[k] >= oState.nFrom)
            continue;
        std::vector<TReading>& lSnap = lSnaps[k];
        for (TReading& r : lSnap) {
            if (!r.lStrays.empty()) {
                TTime nEarliest = oState.nFrom;
                for (const TOpenRun& o : r.lOpen)
                    nEarliest = std::min(nEarliest, o.nLastAt);
                const auto itGone = std::remove_if(r.lStrays.begin(), r.lStrays.end(),
                                                   [this, nEarliest](int n) { return passage(n).nAt < nEarliest; });
                if (itGone != r.lStrays.end())
                    r.lStrays.erase(itGone, r.lStrays.end());
            }
            if (!r.lContested.empty()) {
                r.lContested.erase(std::remove_if(r.lContested.begin(), r.lContested.end(),
                                                  [this](int n) { return reported(contestedStart(n)); }),
                                   r.lContested.end());
            }
        }
        if (std::any_of(lSnap.cbegin(), lSnap.cend(), [](const TReading& r) { return !r.lClaimed.empty(); })) {
            // A passage before every run no reading has reported is no run's to take.
            int nOldest = std::numeric_limits<int>::max();
            for (const TReading& r : lSnap) {
                for (const TOpenRun& o : r.lOpen)
                    nOldest = std::min(nOldest, o.lPassage[0]);
                for (const TClosedNode* p = r.pClosed.get(); p; p = p->pNext.get()) {
                    if (!reported(p->oRun.start()))
                        nOldest = std::min(nOldest, p->oRun.start());
                }
            }
            for (TReading& r : lSnap) {
                r.lClaimed.erase(std::remove_if(r.lClaimed.begin(), r.lClaimed.end(),
                                                [nOldest](const std::pair<int, uint>& c) { return c.first < nOldest; }),
                                 r.lClaimed.end());
            }
        }
        lSnapLetsGo[k] = lettingGoFrom(lSnap);
    }
    // The passages the readings no longer refer to (none past the course's gates).
    const size_t nGates = size_t(oCourse.gateCount());
    int nFirst = nBase;
    for (const TReading& r : lSnaps.front()) {
        for (const TOpenRun& o : r.lOpen) {
            for (size_t g = 0; g < nGates; ++g)
                nFirst = o.lPassage[g] >= 0 ? std::min(nFirst, o.lPassage[g]) : nFirst;
        }
        for (const TClosedNode* p = r.pClosed.get(); p; p = p->pNext.get()) {
            for (size_t g = 0; g < nGates; ++g)
                nFirst = p->oRun.lPassage[g] >= 0 ? std::min(nFirst, p->oRun.lPassage[g]) : nFirst;
            nFirst = p->oRun.nRefusedFinish >= 0 ? std::min(nFirst, p->oRun.nRefusedFinish) : nFirst;
        }
        for (int n : r.lStrays)
            nFirst = std::min(nFirst, n);
    }
    if (oState.nFront < nFirst) {
        oState.lHeld.erase(oState.lHeld.begin(), oState.lHeld.begin() + (nFirst - oState.nFront));
        oState.nFront = nFirst;
    }
    // The choice in force when the walk goes on, and all since; and every
    // choice since the earliest passage still held, which a run there may ask
    // whether somebody was sent behind her.
    std::vector<TChoiceAt>& lChoices = oState.lChoices;
    const TTime nHeldFrom = oState.lHeld.empty() ? oState.nFrom : std::min(oState.nFrom, oState.lHeld.front().nAt);
    size_t nInForce = 0;
    while (nInForce + 1 < lChoices.size() && lChoices[nInForce + 1].oChoice.nAt < oState.nFrom)
        ++nInForce;
    size_t nGone = 0;
    while (nGone < nInForce && lChoices[nGone].oChoice.nAt < nHeldFrom)
        ++nGone;
    if (nGone > 0 && lChoices[nInForce].oChoice.nAt < oState.nFrom) {
        oState.nPersonBefore = lChoices[nGone - 1].oChoice.nPerson;
        lChoices.erase(lChoices.begin(), lChoices.begin() + long(nGone));
    }
    oState.lReported.erase(std::remove_if(oState.lReported.begin(), oState.lReported.end(),
                                          [this](int n) { return n < oState.nFront; }),
                           oState.lReported.end());
}

} // namespace

// Passed on from a window's walk to the next: nothing more than the walk.
class Walk : public Decider
{
public:
    using Decider::Decider;
};

bool TCourse::hasDistances() const
{
    if (lMetres.size() < 2)
        return false;
    for (int i = 1; i < lMetres.size(); ++i) {
        if (lMetres.at(i) < 0.0 || lMetres.at(i) <= lMetres.at(i - 1))
            return false;
    }
    return lMetres.first() >= 0.0;
}

namespace {

// The runs of a walk as indices into the passages the caller knows: those
// carried from before (nCarried of them, from the walk index nFront), then
// the ones given, by lOrder (walk index - nBase -> given index).
TDecision given(TDecision oDecision, int nFront, int nCarried, const std::vector<int>& lOrder)
{
    for (TRun& oRun : oDecision.lRuns) {
        for (int& n : oRun.lPassage) {
            if (n >= 0)
                n = n - nFront < nCarried ? n - nFront : nCarried + lOrder[size_t(n - nFront - nCarried)];
        }
        if (oRun.nRefusedFinish >= 0) {
            const int n = oRun.nRefusedFinish - nFront;
            oRun.nRefusedFinish = n < nCarried ? n : nCarried + lOrder[size_t(n - nCarried)];
        }
    }
    return oDecision;
}

TDecision walkOn(Decider& oWalk, const TCarried* pFrom, const QVector<TPassage>& lPassages,
                 const QVector<TChoice>& lChoices, TTime nNow)
{
    const int nFront = oWalk.front();
    const int nCarried = int(oWalk.held().size());
    std::vector<int> lOrder;
    for (int i = 0; i < lPassages.size(); ++i) {
        TPassage s = lPassages.at(i);
        // Stamped before what was walked for good: nobody's, a start taken as late.
        if (pFrom && pFrom->bCarried && s.nAt < pFrom->nFrom) {
            if (s.nGate != 0)
                continue;
            s.bLate = true;
        }
        lOrder.push_back(i);
    }
    std::sort(lOrder.begin(), lOrder.end(),
              [&lPassages](int a, int b) { return walksBefore(lPassages.at(a), lPassages.at(b)); });
    for (int n : lOrder) {
        TPassage s = lPassages.at(n);
        s.bLate = s.bLate || (pFrom && pFrom->bCarried && s.nAt < pFrom->nFrom);
        oWalk.addPassage(s);
    }
    for (const TChoice& c : lChoices)
        oWalk.addChoice(c);
    TDecision oDecision = given(oWalk.run(nNow), nFront, nCarried, lOrder);
    oDecision.pCarried = std::make_shared<const TCarried>(oWalk.carried());
    return oDecision;
}

} // namespace

TDecision decide(const TCourse& oCourse, const QVector<TPassage>& lPassages, const QVector<TChoice>& lChoices,
                 uint nPersonBefore, TTime nNow)
{
    if (oCourse.gateCount() < 2 || oCourse.gateCount() > MaxGates) {
        TDecision oNone;
        oNone.nClosedBefore = nNow - LateReportMs;
        return oNone;
    }
    Decider oWalk(oCourse);
    TCarried oFresh;
    oFresh.nPersonBefore = nPersonBefore;
    oWalk.load(oFresh);
    return walkOn(oWalk, nullptr, lPassages, lChoices, nNow);
}

TDecision decide(const TCourse& oCourse, const TCarried& oFrom, const QVector<TPassage>& lPassages,
                 const QVector<TChoice>& lChoices, TTime nNow)
{
    if (oCourse.gateCount() < 2 || oCourse.gateCount() > MaxGates) {
        TDecision oNone;
        oNone.nClosedBefore = nNow - LateReportMs;
        return oNone;
    }
    Decider oWalk(oCourse);
    oWalk.load(oFrom);
    return walkOn(oWalk, &oFrom, lPassages, lChoices, nNow);
}

QVector<TPassage> carriedPassages(const TCarried& oFrom)
{
    return QVector<TPassage>(oFrom.lHeld.cbegin(), oFrom.lHeld.cend());
}

Window::Window() = default;
Window::~Window() = default;

Walk& Window::walk()
{
    if (!pWalk)
        pWalk = std::make_unique<Walk>(oCourse);
    return *pWalk;
}

void Window::setCourse(const TCourse& oNewCourse)
{
    oCourse = oNewCourse;
    if (!pWalk)
        return;
    // What is held is walked again on the new course.
    auto pNew = std::make_unique<Walk>(oCourse);
    TCarried oFrom = pWalk->carried();
    const std::vector<TPassage>& lHeld = pWalk->held();
    const std::vector<TPassage> lWalk(lHeld.begin() + long(oFrom.lHeld.size()), lHeld.end());
    pNew->load(oFrom);
    for (const TPassage& s : lWalk)
        pNew->addPassage(s);
    pWalk = std::move(pNew);
}

bool Window::addPassage(const TPassage& sPassage)
{
    lRecent.append(sPassage);
    TPassage s = sPassage;
    if (walk().carriedOnce() && s.nAt < walk().from()) {
        // The start of a run already taken back is that run's: no second run.
        if (judgeLate(s, true) || s.nGate != 0)
            return false;
        s.bLate = true;
    }
    lArrived.append(s);
    walk().addPassage(s);
    lPending.append(s);
    return true;
}

bool Window::judgeLate(const TPassage& sLate, bool bRefused)
{
    lLateReports.append(TLateReport{sLate, bRefused});
    const bool bTakenBack = withdrawFor(sLate);
    withdrawByDeciding(sLate);
    return bTakenBack;
}

bool Window::withdrawFor(const TPassage& sLate)
{
    // The late crossing may have been hers, the one taken somebody else's:
    // a start beside hers, before her next gate; a finish after her last gate,
    // before the one she took or beside it; a gate between that her own
    // passages would have given her otherwise. A split only in doubt is left out.
    const int nBefore = lWithdrawn.size();
    for (int i = lClosedTimed.size() - 1; i >= 0; --i) {
        TClosedTimed& c = lClosedTimed[i];
        const TLateEffect eEffect = effectOf(sLate, c);
        if (eEffect == SplitInDoubt) {
            lSplitsLeftOut.append(c.oRun);
            lSplitsLeftOut.last().nGate = sLate.nGate;
            c.lOwn[size_t(sLate.nGate)] = TPassage();
        }
        if (eEffect != RunChanged)
            continue;
        lWithdrawn.append(c.oRun);
        lWithdrawn.last().nGate = sLate.nGate;
        lClosedTimed.remove(i);
    }
    return lWithdrawn.size() != nBefore;
}

void Window::withdrawByDeciding(const TPassage& sLate)
{
    // The runs it may concern (near it), and the passages around them all.
    TTime nFrom = sLate.nAt;
    TTime nTo = sLate.nAt;
    QVector<int> lNear;
    for (int i = 0; i < lClosedTimed.size(); ++i) {
        const TClosedTimed& c = lClosedTimed.at(i);
        if (!near(sLate, c))
            continue;
        lNear << i;
        nFrom = std::min(nFrom, c.nStartAt);
        nTo = std::max(nTo, c.nFinishAt);
    }
    if (lNear.isEmpty())
        return;
    // Alone, and with every other late report left out too (as the runs
    // closed without them); the same where it is the only one around.
    const TAround oAll = decidedAround(nFrom, nTo, nullptr);
    const TAround oAlone = oAll.lWith.size() - oAll.lWithout.size() > 1 ? decidedAround(nFrom, nTo, &sLate) : TAround();
    for (int k = lNear.size() - 1; k >= 0; --k) {
        const TClosedTimed& c = lClosedTimed.at(lNear.at(k));
        if (!oAll.changes(c) && !oAlone.changes(c))
            continue;
        const quint32 nStartId = c.oRun.nStartId;
        lSplitsLeftOut.erase(std::remove_if(lSplitsLeftOut.begin(), lSplitsLeftOut.end(),
                                            [nStartId](const TWithdrawn& w) { return w.nStartId == nStartId; }),
                             lSplitsLeftOut.end());
        lWithdrawn.append(c.oRun);
        lWithdrawn.last().nGate = sLate.nGate;
        lWithdrawn.last().bAround = true;
        lClosedTimed.remove(lNear.at(k));
    }
}

bool Window::near(const TPassage& sLate, const TClosedTimed& c)
{
    return sLate.nAt >= c.nStartAt - FalseStartWithinMs && sLate.nAt <= c.nFinishAt + LateReportMs;
}

const TPassage* Window::lateChangingAround(const TClosedTimed& c) const
{
    const auto itNear = std::find_if(lLateReports.cbegin(), lLateReports.cend(),
                                     [&c](const TLateReport& l) { return near(l.sPassage, c); });
    if (itNear == lLateReports.cend())
        return nullptr;
    const TAround oAll = decidedAround(c.nStartAt, c.nFinishAt, nullptr);
    if (oAll.changes(c))
        return &itNear->sPassage;
    // Each alone where there are more.
    if (oAll.lWith.size() - oAll.lWithout.size() <= 1)
        return nullptr;
    for (auto it = itNear; it != lLateReports.cend(); ++it) {
        if (near(it->sPassage, c) && decidedAround(c.nStartAt, c.nFinishAt, &it->sPassage).changes(c))
            return &it->sPassage;
    }
    return nullptr;
}

Window::TAround Window::decidedAround(TTime nFrom, TTime nTo, const TPassage* pLate) const
{
    nFrom -= RewalkMs;
    nTo += RewalkMs;
    // The reports later than a report can come are those the runs closed
    // without (or with, marked late): left out of the one, in the other.
    TAround oAround;
    for (const TPassage& p : qAsConst(lRecent)) {
        // A gate past the course's is one of a course the template had before.
        if (p.nAt < nFrom || p.nAt > nTo || p.nGate >= oCourse.gateCount())
            continue;
        oAround.lWith << p;
        oAround.lWith.last().bLate = false;
        const bool bLate = pLate ? p.nId == pLate->nId
                                 : std::any_of(lLateReports.cbegin(), lLateReports.cend(),
                                               [&p](const TLateReport& l) { return l.sPassage.nId == p.nId; });
        if (!bLate)
            oAround.lWithout << oAround.lWith.last();
    }
    QVector<TChoice> lChoices;
    for (const TChoice& c : qAsConst(lRecentChoices)) {
        if (c.nAt <= nTo)
            lChoices << c;
    }
    const TTime nLater = std::numeric_limits<TTime>::max() / 2;
    oAround.oWithout = PassageAssignment::decide(oCourse, oAround.lWithout, lChoices, nRecentPersonBefore, nLater);
    oAround.oWith = PassageAssignment::decide(oCourse, oAround.lWith, lChoices, nRecentPersonBefore, nLater);
    return oAround;
}

bool Window::TAround::changes(const TClosedTimed& c) const
{
    return givesAlike(oWithout, lWithout, c) && !givesAlike(oWith, lWith, c);
}

bool Window::givesAlike(const TDecision& oDecision, const QVector<TPassage>& lGiven, const TClosedTimed& c)
{
    // Her time: the same start and finish, kept. A split only left out leaves it.
    for (const TRun& r : oDecision.lRuns) {
        if (r.nPerson != c.oRun.nPerson || r.eOutcome != TRun::Timed || r.start() < 0
            || lGiven.at(r.start()).nId != c.oRun.nStartId)
            continue;
        for (size_t g = 1; g < r.lPassage.size(); ++g) {
            if (c.lOwn[g].nId == c.nFinishId)
                return r.lPassage[g] >= 0 && lGiven.at(r.lPassage[g]).nId == c.nFinishId;
        }
    }
    return false;
}

Window::TLateEffect Window::effectOf(const TPassage& sLate, const TClosedTimed& c) const
{
    // The walk took it when it came: it is the run's own.
    if (sLate.nGate < 0 || sLate.nGate >= MaxGates || sLate.nId == c.lOwn[size_t(sLate.nGate)].nId)
        return Stands;
    if (sLate.nGate == 0)
        return sLate.nAt >= c.nStartAt - WithdrawBesideMs && sLate.nAt < c.nNextAt ? RunChanged : Stands;
    if (sLate.nGate == oCourse.finishGate())
        return sLate.nAt > c.nBeforeAt && sLate.nAt <= c.nFinishAt + WithdrawBesideMs ? RunChanged : Stands;
    // A gate between: her split changes only where her own passages with it
    // give her another one, or none (in doubt), or another time.
    if (sLate.nGate >= oCourse.finishGate() || sLate.nAt <= c.nStartAt || sLate.nAt >= c.nFinishAt)
        return Stands;
    QVector<TPassage> lHers;
    for (int g = 0; g < oCourse.gateCount(); ++g) {
        if (c.lOwn[size_t(g)].nId != 0 && c.lOwn[size_t(g)].nGate < oCourse.gateCount())
            lHers << c.lOwn[size_t(g)];
    }
    lHers << sLate;
    const TChoice oHer{std::min(c.nStartAt, c.lOwn[0].nOver) - 1, c.oRun.nPerson};
    const TDecision oAlone = PassageAssignment::decide(oCourse, lHers, {oHer}, 0, std::numeric_limits<TTime>::max() / 2);
    for (const TRun& r : oAlone.lRuns) {
        if (r.nPerson != c.oRun.nPerson || r.eOutcome != TRun::Timed)
            continue;
        // A gate she passed unseen that it gives her is only a split she
        // lacks: her time and the splits shown stand. A split it leaves in
        // doubt where the late crossing came after it only goes out: a runner
        // passes a gate at the first crossing that fits, and one just after
        // her is as often somebody else's.
        bool bSame = true;
        bool bInDoubt = false;
        for (int g = 0; g < oCourse.gateCount() && bSame; ++g) {
            const int n = r.lPassage[size_t(g)];
            const TPassage& sShown = c.lOwn[size_t(g)];
            if (sShown.nId == 0 || (n >= 0 && lHers.at(n).nId == sShown.nId))
                continue;
            bInDoubt = n < 0 && g == sLate.nGate && sLate.nAt > sShown.nAt;
            bSame = bInDoubt;
        }
        if (bSame)
            return bInDoubt ? SplitInDoubt : Stands;
    }
    return RunChanged;
}

void Window::setPersonBefore(uint nPerson)
{
    // A choice before everything else, waiting for its start like any other.
    nRecentPersonBefore = nPerson;
    walk().setPersonBefore(nPerson);
}

void Window::addChoice(const TChoice& sChoice)
{
    lRecentChoices.append(sChoice);
    walk().addChoice(sChoice);
}

TDecision Window::decide(TTime nNow)
{
    if (oCourse.gateCount() < 2 || oCourse.gateCount() > MaxGates) {
        TDecision oNone;
        oNone.nClosedBefore = nNow - LateReportMs;
        lDecided = lPending;
        return oNone;
    }
    // A report taken although later than a report can come (what it belongs
    // to was still open) may concern a run already reported closed.
    for (const TPassage& s : qAsConst(lArrived)) {
        if (nNow - s.nOver > LateReportMs)
            judgeLate(s, false);
    }
    lArrived.clear();
    Walk& oWalk = walk();
    const int nFront = oWalk.front();
    lDecided.resize(int(oWalk.held().size()));
    std::copy(oWalk.held().cbegin(), oWalk.held().cend(), lDecided.begin());
    TDecision oDecision = oWalk.run(nNow);
    for (TRun& oRun : oDecision.lRuns) {
        // The gates past the course's are never passed.
        for (int g = 0; g < oCourse.gateCount(); ++g)
            oRun.lPassage[size_t(g)] = oRun.lPassage[size_t(g)] >= 0 ? oRun.lPassage[size_t(g)] - nFront : -1;
        if (oRun.nRefusedFinish >= 0)
            oRun.nRefusedFinish -= nFront;
        if (oRun.bClosed && oRun.eOutcome == TRun::Timed) {
            TClosedTimed c;
            const TPassage& sStart = lDecided.at(oRun.start());
            c.oRun = TWithdrawn{oRun.nPerson, sStart.nId, 0};
            c.nStartAt = sStart.nAt;
            const TPassage& sFinish = lDecided.at(oRun.lPassage[size_t(oCourse.finishGate())]);
            c.nFinishAt = sFinish.nAt;
            c.nFinishId = sFinish.nId;
            c.nNextAt = c.nFinishAt;
            c.nBeforeAt = c.nStartAt;
            for (int g = 0; g < oCourse.gateCount(); ++g) {
                if (oRun.lPassage[size_t(g)] >= 0)
                    c.lOwn[size_t(g)] = lDecided.at(oRun.lPassage[size_t(g)]);
            }
            for (int g = 1; g < oCourse.finishGate(); ++g) {
                const int n = oRun.lPassage[size_t(g)];
                if (n < 0)
                    continue;
                c.nNextAt = std::min(c.nNextAt, lDecided.at(n).nAt);
                c.nBeforeAt = std::max(c.nBeforeAt, lDecided.at(n).nAt);
            }
            // A report later than a report can come, before this run closed:
            // weighed as when the run had closed already.
            const TPassage* pChanged = nullptr;
            std::vector<int> lSplitsInDoubt;
            for (const TLateReport& l : qAsConst(lLateReports)) {
                if (!l.bRefused || l.sPassage.nGate == 0)
                    continue;
                const TLateEffect eEffect = effectOf(l.sPassage, c);
                if (eEffect == SplitInDoubt)
                    lSplitsInDoubt.push_back(l.sPassage.nGate);
                if (eEffect == RunChanged) {
                    pChanged = &l.sPassage;
                    break;
                }
            }
            const TPassage* pAround = pChanged ? nullptr : lateChangingAround(c);
            if (pChanged || pAround) {
                lWithdrawn.append(c.oRun);
                lWithdrawn.last().bAround = !pChanged;
                lWithdrawn.last().nGate = pChanged ? pChanged->nGate : pAround->nGate;
            } else {
                // Her split that such a report leaves in doubt is left out,
                // as one in doubt when she closes.
                for (int g : lSplitsInDoubt) {
                    oRun.lPassage[size_t(g)] = -1;
                    c.lOwn[size_t(g)] = TPassage();
                }
                lClosedTimed.append(c);
            }
        }
    }
    // A report comes this late only rarely: the runs of the last minute are
    // enough to look back on.
    // Runs close about in the order they finished: looked at only once the
    // first has gone past.
    const TTime nKeepFrom = oWalk.from() - WithdrawWithinMs;
    if (!lClosedTimed.isEmpty() && lClosedTimed.first().nFinishAt < nKeepFrom)
        lClosedTimed.erase(std::remove_if(lClosedTimed.begin(), lClosedTimed.end(),
                                          [nKeepFrom](const TClosedTimed& c) { return c.nFinishAt < nKeepFrom; }),
                           lClosedTimed.end());
    lLateReports.erase(std::remove_if(lLateReports.begin(), lLateReports.end(),
                                      [nKeepFrom](const TLateReport& l) { return l.sPassage.nAt < nKeepFrom; }),
                       lLateReports.end());
    // Around the runs still looked back on; the choice in force before them too.
    const TTime nRecentFrom = nKeepFrom - 2 * RewalkMs;
    // Let go of in batches: a report seldom comes so late.
    if (!lRecent.isEmpty() && lRecent.first().nAt < nRecentFrom - RewalkMs)
        lRecent.erase(std::remove_if(lRecent.begin(), lRecent.end(),
                                     [nRecentFrom](const TPassage& p) { return p.nAt < nRecentFrom; }),
                      lRecent.end());
    int nChoicesGone = 0;
    while (nChoicesGone + 1 < lRecentChoices.size() && lRecentChoices.at(nChoicesGone + 1).nAt < nRecentFrom)
        ++nChoicesGone;
    if (nChoicesGone > 0)
        lRecentChoices.erase(lRecentChoices.begin(), lRecentChoices.begin() + nChoicesGone);
    oDecision.lWithdrawn.swap(lWithdrawn);
    oDecision.lSplitsLeftOut.swap(lSplitsLeftOut);
    // What the walk no longer holds is closed: the passages it let go from
    // its front, the first of those it held.
    if (oWalk.front() != nFront) {
        std::vector<quint32> lGone;
        lGone.reserve(size_t(oWalk.front() - nFront));
        for (int i = 0; i < oWalk.front() - nFront; ++i)
            lGone.push_back(lDecided.at(i).nId);
        std::sort(lGone.begin(), lGone.end());
        lPending.erase(std::remove_if(lPending.begin(), lPending.end(),
                                      [&lGone](const TPassage& s) { return std::binary_search(lGone.cbegin(), lGone.cend(), s.nId); }),
                       lPending.end());
    }
    return oDecision;
}

void Window::clear()
{
    lLateReports.clear();
    lRecent.clear();
    lRecentChoices.clear();
    nRecentPersonBefore = 0;
    lClosedTimed.clear();
    lArrived.clear();
    lWithdrawn.clear();
    lSplitsLeftOut.clear();
    pWalk.reset();
    lPending.clear();
    lDecided.clear();
}

} // namespace PassageAssignment
