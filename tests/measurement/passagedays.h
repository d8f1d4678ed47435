// Generated club days for the function that decides who gets which passage,
// shared by tst_passageassignment (the function alone) and tst_generatedday
// (the same days through the persons handler): the coach, the runners, the
// strays and the radio's late reports, with the truth of every sprint, and the
// feeding of a day report by report as the handler feeds it.
//
// The day: a coach who chooses the next athlete (a tag swiped right after the
// one before started, or later) and sends her 1.5 to 8 s after the one before
// really finished (the beam saw it or not), 0.9 to 8 s after one who pulled up
// at the start, or once the one before passed the split; sprinters whose second
// leg follows their split pace (faster from a static start), some who ease off
// (the second leg up to 60 % slower than the split's pace, never past the
// README's give-up), some who stop after the split (days without misses) and
// some who pull up right after the start; missed splits and finishes (one kind
// of day); reports up to the radio's bound late; people crossing every gate
// 0.1 to 1 s before or after a runner, crossing the start at any time once the
// runner there has passed the split (standing in a static start's beam is such
// a crossing too), and crossing a gate well after a runner or while nobody is on
// the course. Nobody starts before she can be back at the start.
//
// What it leaves out, as no rule can tell it from a runner's own passages:
// - a crossing of a gate closer than 0.1 s to a runner's passage there (one
//   covering of the beam as far as the stamps go);
// - a crossing of the split or finish where a runner whose passage there went
//   unseen (missed, or she stopped or pulled up) may still be passing it, from
//   a sprinter's time after her start to the README's give-up: it is hers as
//   far as anyone can tell;
// - a crossing of the split or finish after a start crossing that was over once
//   the next athlete was chosen and before her real start: that crossing is her
//   start as far as anyone can tell, and the gates after it hers;
// - a crossing of the start, other than beside a runner's start, while a runner
//   whose split and finish both went unseen may still be on her way (her false
//   start as far as anyone can tell);
// - overtaking, and sending the next athlete right behind a runner whose split
//   went unseen (whose split is the next one's then cannot be told).
// A start crossing beside a runner comes at most 1 s after her start: with splits
// of 1.15 to 1.7 s, a later one would leave her a first leg faster than a sprinter.
#pragma once

#include <passageassignment.h>

#include <QHash>
#include <QPair>
#include <QSet>
#include <QStringList>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace passagedays {

using namespace PassageAssignment;

constexpr TTime kFastestSplitMs = 770;   // 10 m at 13 m/s
constexpr TTime kFastestSecondMs = 1539; // 20 m
// A crossing beside a runner comes this close to her passage at a gate, at most.
constexpr TTime kBesideMinMs = 100;
constexpr TTime kBesideMaxMs = 1000;

struct TSprint
{
    enum TEnd {
        Finishes,
        Stops,   // after the split
        PullsUp, // right after the start, before the first gate
    };
    uint nAthlete = 0;
    TTime nChoice = 0; // when the coach chose her
    TTime nStart = 0;
    // When she passed the split and the finish, or would have had she gone on.
    TTime nSplit = 0;
    TTime nFinish = 0;
    TEnd eEnd = Finishes;
    bool bEasesOff = false;
    bool bSplitSeen = true;  // false: missed, or she never got there
    bool bFinishSeen = true; // false: missed, or she never got there
    quint32 nStartId = 0;
    quint32 nSplitId = 0;
    quint32 nFinishId = 0;

    // Her time and split are on the passages: a run must show these.
    bool measurable() const { return eEnd == Finishes && bFinishSeen; }
    TTime time() const { return nFinish - nStart; }
    TTime split() const { return nSplit - nStart; }
};

// A crossing of somebody not running, with the sprint it was placed beside
// (-1 for none) for the traces.
struct TStray
{
    quint32 nId = 0;
    int nGate = 0;
    TTime nAt = 0;
    int nBeside = -1;
};

struct TDay
{
    TCourse oCourse;
    std::vector<TSprint> lSprints; // GCC 12 takes QVector<TSprint>::append for an overflow
    QVector<TPassage> lPassages;
    QVector<TChoice> lChoices;
    QVector<TStray> lStrays;
    int nOverlaps = 0;
};

// A passage of the day, numbered in the order added, over 80 ms after its stamp.
inline quint32 addPassage(TDay& oDay, int nGate, TTime nAt)
{
    TPassage sPassage;
    sPassage.nId = quint32(oDay.lPassages.size() + 1);
    sPassage.nGate = nGate;
    sPassage.nAt = nAt;
    sPassage.nOver = nAt + 80;
    oDay.lPassages.append(sPassage);
    return sPassage.nId;
}

// When a runner whose finish went unseen is given up, as the README says: one
// and a half times what her split pace leaves for the rest of the course and
// 1.5 s more, the whole course at a walk when her split went unseen too.
inline TTime givenUpAt(const TSprint& s)
{
    return s.bSplitSeen ? s.nSplit + 3 * (s.nSplit - s.nStart) + 1500 : s.nStart + 15000 + 1500;
}

// Free of every runner as the passages tell: after her finish, or once she is given up.
inline TTime courseFreeAt(const TSprint& s)
{
    return s.bFinishSeen ? s.nFinish : givenUpAt(s);
}

class Generator
{
public:
    explicit Generator(quint32 nSeed) : oRandom(nSeed) {}
    TDay day(int nSprints, bool bMisses, bool bStatic, int nAthletes = 12, double fOverlap = 0.3);
    TTime uniform(TTime a, TTime b) { return std::uniform_int_distribution<TTime>(a, b)(oRandom); }
    bool chance(double p) { return std::bernoulli_distribution(p)(oRandom); }

private:
    void placeRunners(TDay& oDay, int nSprints, bool bMisses, bool bStatic, int nAthletes, double fOverlap);
    void placeStrays(TDay& oDay);
    void placeStraysBeside(TDay& oDay, int nFirstGate, int nLastGate);
    quint32 add(TDay& oDay, int nGate, TTime nAt) { return addPassage(oDay, nGate, nAt); }
    void addStray(TDay& oDay, int nGate, TTime nAt, int nBeside = -1)
    {
        oDay.lStrays.append(TStray{add(oDay, nGate, nAt), nGate, nAt, nBeside});
    }
    // Free of any passage at the gate by at least nMs.
    static bool clearOf(const TDay& oDay, int nGate, TTime nAt, TTime nMs)
    {
        return std::none_of(oDay.lPassages.cbegin(), oDay.lPassages.cend(), [&](const TPassage& s) {
            return s.nGate == nGate && std::abs(s.nAt - nAt) < nMs;
        });
    }
    // A runner whose passage at the gate went unseen may be passing it then.
    static bool unseenMayPass(const TDay& oDay, int nGate, TTime nAt)
    {
        return std::any_of(oDay.lSprints.cbegin(), oDay.lSprints.cend(), [&](const TSprint& s) {
            const bool bSeen = nGate == 1 ? s.bSplitSeen : s.bFinishSeen;
            const TTime nEarliest = s.nStart + (nGate == 1 ? kFastestSplitMs : kFastestSplitMs + kFastestSecondMs);
            const TTime nLatest = nGate == 1 && s.bFinishSeen ? s.nFinish : givenUpAt(s) + kBesideMaxMs;
            return !bSeen && nAt >= nEarliest && nAt <= nLatest;
        });
    }
    // A start crossing over once the next athlete was chosen, before her real
    // start, is her start as far as anyone can tell: nothing at the other
    // gates may come between.
    static bool afterTakenStart(const TDay& oDay, TTime nAt)
    {
        for (const TStray& t : oDay.lStrays) {
            if (t.nGate != 0 || t.nAt >= nAt)
                continue;
            for (const TSprint& s : oDay.lSprints) {
                if (s.nChoice <= t.nAt + 80 && s.nStart > t.nAt && s.nStart > nAt)
                    return true;
            }
        }
        return false;
    }
    std::mt19937 oRandom;
};

inline void Generator::placeRunners(TDay& oDay, int nSprints, bool bMisses, bool bStatic, int nAthletes, double fOverlap)
{
    oDay.lSprints.reserve(size_t(nSprints));
    uint nLast = 0;
    uint nBeforeLast = 0;
    for (int i = 0; i < nSprints; ++i) {
        TSprint sRun;
        const TTime nSplitMs = uniform(1150, 1700);
        // From a static start the second leg is faster than the first.
        TTime nSecondMs = std::max(kFastestSecondMs, bStatic ? TTime(double(nSplitMs * 2) / std::exp(double(uniform(5, 50)) / 100.0))
                                                             : nSplitMs * 2 * uniform(95, 115) / 100);
        if (chance(0.1)) {
            // Eases off: the second leg at 40 to 90 % of the split's pace,
            // finished before she would be given up.
            sRun.bEasesOff = true;
            nSecondMs = std::min(nSplitMs * 2 * 100 / uniform(40, 90), 3 * nSplitMs + 1500 - 300);
        }
        if (chance(0.03)) {
            sRun.eEnd = TSprint::PullsUp;
            sRun.bSplitSeen = false;
            sRun.bFinishSeen = false;
        } else if (bMisses) {
            sRun.bSplitSeen = !chance(0.1);
            sRun.bFinishSeen = !chance(0.12);
        } else if (chance(0.05)) {
            sRun.eEnd = TSprint::Stops;
            sRun.bFinishSeen = false;
        }
        const TSprint* pPrev = oDay.lSprints.empty() ? nullptr : &oDay.lSprints.back();
        bool bOverlap = false;
        if (pPrev && pPrev->eEnd != TSprint::PullsUp && pPrev->bSplitSeen && chance(fOverlap)) {
            // Sent once the one ahead has passed the split, never to overtake.
            sRun.nStart = uniform(pPrev->nSplit + 300, pPrev->nFinish - 600);
            bOverlap = sRun.nStart + nSplitMs > pPrev->nSplit + 300 && sRun.nStart + nSplitMs + nSecondMs > pPrev->nFinish + 300;
        }
        if (bOverlap) {
            ++oDay.nOverlaps;
        } else if (pPrev) {
            // After the one before really finished, whether the beam saw it or
            // not (or would have, had she not stopped); soon after one who
            // pulled up at the start.
            sRun.nStart = pPrev->eEnd == TSprint::PullsUp ? pPrev->nStart + uniform(900, 8000)
                                                          : pPrev->nFinish + uniform(1500, 8000);
        } else {
            sRun.nStart = 10000;
        }
        // Nobody runs who may still be on the course, or who cannot be back
        // at the start yet (nobody runs back faster than a sprinter).
        auto backAt = [&oDay](uint nAthlete) {
            for (auto it = oDay.lSprints.crbegin(); it != oDay.lSprints.crend(); ++it) {
                if (it->nAthlete == nAthlete)
                    return it->nFinish + kFastestSplitMs + kFastestSecondMs;
            }
            return TTime(0);
        };
        do {
            sRun.nAthlete = uint(uniform(1, nAthletes));
        } while (sRun.nAthlete == nLast || sRun.nAthlete == nBeforeLast || backAt(sRun.nAthlete) > sRun.nStart);
        nBeforeLast = nLast;
        nLast = sRun.nAthlete;
        sRun.nSplit = sRun.nStart + nSplitMs;
        sRun.nFinish = sRun.nSplit + nSecondMs;
        // The coach chooses during the run before (a tag swiped right after its
        // start) or after it.
        const TTime nEarliest = pPrev ? pPrev->nStart + 200 : sRun.nStart - 3000;
        sRun.nChoice = uniform(nEarliest, sRun.nStart - 200);
        oDay.lChoices.append(TChoice{sRun.nChoice, sRun.nAthlete});
        sRun.nStartId = add(oDay, 0, sRun.nStart);
        if (sRun.bSplitSeen)
            sRun.nSplitId = add(oDay, 1, sRun.nSplit);
        if (sRun.bFinishSeen)
            sRun.nFinishId = add(oDay, 2, sRun.nFinish);
        oDay.lSprints.push_back(sRun);
    }
}

// Somebody crossing a gate 0.1 to 1 s before or after a runner's passage there.
inline void Generator::placeStraysBeside(TDay& oDay, int nFirstGate, int nLastGate)
{
    for (int i = 0; i < int(oDay.lSprints.size()); ++i) {
        const TSprint sRun = oDay.lSprints.at(size_t(i));
        for (int nGate = nFirstGate; nGate <= nLastGate; ++nGate) {
            const bool bSeen = nGate == 0 || (nGate == 1 ? sRun.bSplitSeen : sRun.bFinishSeen);
            if (!bSeen || !chance(0.05))
                continue;
            const TTime nOffset = (chance(0.5) ? 1 : -1) * uniform(kBesideMinMs, kBesideMaxMs);
            const TTime nAt = (nGate == 0 ? sRun.nStart : nGate == 1 ? sRun.nSplit : sRun.nFinish) + nOffset;
            if (!clearOf(oDay, nGate, nAt, kBesideMinMs))
                continue;
            if (nGate > 0 && (unseenMayPass(oDay, nGate, nAt) || afterTakenStart(oDay, nAt)))
                continue;
            addStray(oDay, nGate, nAt, i);
        }
    }
}

inline void Generator::placeStrays(TDay& oDay)
{
    for (size_t i = 0; i + 1 < oDay.lSprints.size(); ++i) {
        const TSprint& sRun = oDay.lSprints.at(i);
        const TSprint& sNext = oDay.lSprints.at(i + 1);
        // At the start, after the runner's split, before the next start.
        if (sRun.nSplit + 200 < sNext.nStart - 200 && chance(0.25)) {
            const TTime nAt = uniform(sRun.nSplit + 200, sNext.nStart - 200);
            bool bInside = false;
            for (const TSprint& s : oDay.lSprints)
                bInside = bInside || (nAt > s.nStart - 100 && nAt < (s.bSplitSeen || s.bFinishSeen ? s.nSplit + 200 : givenUpAt(s)));
            if (!bInside && clearOf(oDay, 0, nAt, 200)) {
                addStray(oDay, 0, nAt);
                // A crossing that was over after the next athlete was chosen
                // is that athlete's start until the real one: nobody crosses
                // a gate in between.
                if (sNext.nChoice <= nAt + 80)
                    continue;
            }
        }
        // At a gate well after the runner, with nobody else on the course.
        const bool bAlone = sNext.nStart > sRun.nFinish + 2000 && (i == 0 || oDay.lSprints.at(i - 1).nFinish + 2000 < sRun.nStart);
        if (bAlone && sRun.bFinishSeen && chance(0.2)) {
            const int nGate = chance(0.5) ? 1 : 2;
            const TTime nAt = (nGate == 1 ? sRun.nSplit : sRun.nFinish) + uniform(500, 1500);
            if (nAt < sNext.nStart - 500 && clearOf(oDay, nGate, nAt, 500) && !unseenMayPass(oDay, nGate, nAt)
                && !afterTakenStart(oDay, nAt))
                addStray(oDay, nGate, nAt);
        }
        // At a gate while nobody is on the course.
        const TTime nCourseFree = courseFreeAt(sRun);
        if (sNext.nStart > nCourseFree + 1500 && chance(0.2)) {
            const TTime nAt = uniform(nCourseFree + 500, sNext.nStart - 500);
            const int nGate = chance(0.5) ? 1 : 2;
            if (clearOf(oDay, nGate, nAt, 500) && sNext.nChoice >= nAt && !unseenMayPass(oDay, nGate, nAt))
                addStray(oDay, nGate, nAt);
        }
    }
}

inline TDay Generator::day(int nSprints, bool bMisses, bool bStatic, int nAthletes, double fOverlap)
{
    TDay oDay;
    oDay.oCourse.lMetres = {0.0, 10.0, 30.0};
    oDay.oCourse.bStaticStart = bStatic;
    placeRunners(oDay, nSprints, bMisses, bStatic, nAthletes, fOverlap);
    // The start crossings first: whether a crossing at another gate may come
    // depends on them.
    placeStraysBeside(oDay, 0, 0);
    placeStrays(oDay);
    placeStraysBeside(oDay, 1, 2);
    return oDay;
}

// The sprints and strays of a day from nFrom to nTo, for a trace.
inline QStringList describeAround(const TDay& oDay, TTime nFrom, TTime nTo)
{
    QStringList lLines;
    for (const TSprint& s : oDay.lSprints) {
        if (s.nFinish + 9000 < nFrom || s.nStart > nTo + 3000)
            continue;
        static const char* const kEnd[] = {"", " stops after the split", " pulls up"};
        lLines << QStringLiteral("sprint a%1 chosen %2: %3 -> %4%5 -> %6%7%8%9")
                      .arg(s.nAthlete).arg(s.nChoice).arg(s.nStart).arg(s.nSplit).arg(s.bSplitSeen ? "" : " (unseen)")
                      .arg(s.nFinish).arg(s.bFinishSeen ? "" : " (unseen)").arg(kEnd[s.eEnd]).arg(s.bEasesOff ? " eases off" : "");
    }
    for (const TStray& t : oDay.lStrays) {
        if (t.nAt + 9000 < nFrom || t.nAt > nTo + 3000)
            continue;
        lLines << QStringLiteral("stray at gate %1 at %2%3").arg(t.nGate).arg(t.nAt)
                      .arg(t.nBeside < 0 ? QString() : QStringLiteral(" beside a%1").arg(oDay.lSprints.at(size_t(t.nBeside)).nAthlete));
    }
    return lLines;
}

// What is wrong with the day's runs against the generator's truth.
struct TFaults
{
    QStringList lWrongTimes;  // another sprint's start or finish, or faster than a sprinter
    QStringList lWrongSplits; // her own time with another's split
    QStringList lLostSplits;  // her own time, her split seen but left out
    QStringList lNoTime;      // a sprint whose finish was seen left without a time
};

inline TFaults faults(const TDay& oDay, const QVector<TRun>& lRuns)
{
    TFaults oFaults;
    QHash<quint32, const TSprint*> mByPassage;
    for (const TSprint& s : oDay.lSprints) {
        for (quint32 nId : {s.nStartId, s.nSplitId, s.nFinishId}) {
            if (nId)
                mByPassage.insert(nId, &s);
        }
    }
    QSet<const TSprint*> lTimed;
    for (const TRun& oRun : lRuns) {
        if (oRun.eOutcome != TRun::Timed)
            continue;
        const TPassage& sStart = oDay.lPassages.at(oRun.start());
        const TPassage& sFinish = oDay.lPassages.at(oRun.lPassage[size_t(oDay.oCourse.finishGate())]);
        const TSprint* pSprint = mByPassage.value(sStart.nId);
        if (!pSprint || mByPassage.value(sFinish.nId) != pSprint || pSprint->nAthlete != oRun.nPerson) {
            oFaults.lWrongTimes << QStringLiteral("a%1 got %2 ms from %3, none of the athlete's sprints")
                                       .arg(oRun.nPerson).arg(sFinish.nAt - sStart.nAt).arg(sStart.nAt);
            continue;
        }
        if (sFinish.nAt - sStart.nAt < kFastestSplitMs + kFastestSecondMs)
            oFaults.lWrongTimes << QStringLiteral("a%1 from %2: faster than a sprinter").arg(oRun.nPerson).arg(sStart.nAt);
        if (oRun.lPassage[1] >= 0 && oDay.lPassages.at(oRun.lPassage[1]).nId != pSprint->nSplitId)
            oFaults.lWrongSplits << QStringLiteral("a%1 from %2: split %3 ms, ran %4")
                                        .arg(oRun.nPerson).arg(sStart.nAt).arg(oDay.lPassages.at(oRun.lPassage[1]).nAt - sStart.nAt)
                                        .arg(pSprint->split());
        if (oRun.lPassage[1] < 0 && pSprint->bSplitSeen)
            oFaults.lLostSplits << QStringLiteral("a%1 from %2: split left out").arg(oRun.nPerson).arg(sStart.nAt);
        lTimed.insert(pSprint);
    }
    for (const TSprint& s : oDay.lSprints) {
        if (s.measurable() && !lTimed.contains(&s))
            oFaults.lNoTime << QStringLiteral("a%1 %2 -> %3 -> %4 has no time").arg(s.nAthlete).arg(s.nStart).arg(s.nSplit).arg(s.nFinish);
    }
    return oFaults;
}

// A count a test plays, more when the environment asks for it.
inline int envCount(const char* pName, int nDefault)
{
    return qEnvironmentVariableIsSet(pName) ? qEnvironmentVariableIntValue(pName) : nDefault;
}

// A run as compared between two decisions.
inline QString describe(const TDay& oDay, const TRun& oRun)
{
    auto idAt = [&](int nGate) { return oRun.lPassage[size_t(nGate)] < 0 ? 0u : oDay.lPassages.at(oRun.lPassage[size_t(nGate)]).nId; };
    return QStringLiteral("a%1 %2/%3/%4 %5").arg(oRun.nPerson).arg(idAt(0)).arg(idAt(1)).arg(idAt(2)).arg(int(oRun.eOutcome));
}

// The runs as a handler would keep them: reports fed one by one in the order
// given (each with its arrival time) into a window, each closed run once, and
// what is still open long after the day. Passages as indices into the day's
// list; fRefused hears of each report the window refused as too late.
template <typename TRefused>
QVector<TRun> keptRuns(const TDay& oDay, const QVector<QPair<TTime, int>>& lArrivals, TRefused fRefused)
{
    QVector<TRun> lKept;
    Window oWindow;
    oWindow.setCourse(oDay.oCourse);
    QVector<TChoice> lChoices = oDay.lChoices;
    std::sort(lChoices.begin(), lChoices.end(), [](const TChoice& a, const TChoice& b) { return a.nAt < b.nAt; });
    int nNextChoice = 0;
    QHash<quint32, int> mIndexOfId;
    for (int i = 0; i < oDay.lPassages.size(); ++i)
        mIndexOfId.insert(oDay.lPassages.at(i).nId, i);
    auto call = [&](TTime nNow, bool bLast) {
        // A choice is stamped when the coach makes it.
        while (nNextChoice < lChoices.size() && lChoices.at(nNextChoice).nAt <= nNow)
            oWindow.addChoice(lChoices.at(nNextChoice++));
        const TDecision oDecision = oWindow.decide(nNow);
        for (TRun oRun : oDecision.lRuns) {
            if (!oRun.bClosed && !bLast)
                continue;
            for (int& n : oRun.lPassage)
                n = n < 0 ? -1 : mIndexOfId.value(oWindow.passages().at(n).nId);
            lKept << oRun;
        }
        // A run taken back by a report too late is not kept.
        for (const TWithdrawn& w : oDecision.lWithdrawn) {
            lKept.erase(std::remove_if(lKept.begin(), lKept.end(),
                                       [&](const TRun& r) {
                                           return r.nPerson == w.nPerson && r.start() >= 0
                                               && oDay.lPassages.at(r.start()).nId == w.nStartId;
                                       }),
                        lKept.end());
        }
        // Nor a split such a report put in doubt.
        for (const TWithdrawn& w : oDecision.lSplitsLeftOut) {
            for (TRun& r : lKept) {
                if (r.nPerson == w.nPerson && r.start() >= 0 && oDay.lPassages.at(r.start()).nId == w.nStartId)
                    r.lPassage[size_t(w.nGate)] = -1;
            }
        }
    };
    for (const auto& sArrival : lArrivals) {
        if (!oWindow.addPassage(oDay.lPassages.at(sArrival.second)))
            fRefused(oDay.lPassages.at(sArrival.second), sArrival.first);
        call(sArrival.first, false);
    }
    // Long after the day: everything closes.
    call(lArrivals.isEmpty() ? 0 : lArrivals.last().first + 120000, true);
    return lKept;
}

// The same, described for comparing two feeds.
inline QStringList feedReportByReport(const TDay& oDay, const QVector<QPair<TTime, int>>& lArrivals)
{
    QStringList lKept;
    for (const TRun& oRun : keptRuns(oDay, lArrivals, [](const TPassage&, TTime) {}))
        lKept << describe(oDay, oRun) + (oRun.bClosed ? QString() : QStringLiteral(" open"));
    return lKept;
}

inline QVector<QPair<TTime, int>> arrivals(const TDay& oDay, Generator& oRandom, TTime nMaxLate)
{
    QVector<QPair<TTime, int>> lArrivals;
    for (int i = 0; i < oDay.lPassages.size(); ++i)
        lArrivals << qMakePair(oDay.lPassages.at(i).nOver + oRandom.uniform(0, nMaxLate), i);
    std::stable_sort(lArrivals.begin(), lArrivals.end(),
                     [](const QPair<TTime, int>& a, const QPair<TTime, int>& b) { return a.first < b.first; });
    return lArrivals;
}

} // namespace passagedays
