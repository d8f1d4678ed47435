// Generated training days for the function that decides who gets which
// passage: the coach, the runners, the strays and the radio's late reports
// (see tst_passageassignment.cpp for what the generator plays and leaves out),
// and the feeding of a day report by report as the persons handler feeds it.
#pragma once

#include <passageassignment.h>

#include <QHash>
#include <QPair>
#include <QStringList>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <random>

namespace passagedays {

using namespace PassageAssignment;

constexpr TTime kFastestSplitMs = 770;   // 10 m at 13 m/s
constexpr TTime kFastestSecondMs = 1539; // 20 m

struct TSprint
{
    uint nAthlete = 0;
    TTime nStart = 0;
    TTime nSplit = 0;
    TTime nFinish = 0;
    bool bSplitSeen = true;
    bool bFinishSeen = true; // false: missed, or the runner stopped
    quint32 nStartId = 0;
    quint32 nSplitId = 0;
    quint32 nFinishId = 0;
};

struct TDay
{
    TCourse oCourse;
    QVector<TSprint> lSprints;
    QVector<TPassage> lPassages;
    QVector<TChoice> lChoices;
};

class Generator
{
public:
    explicit Generator(quint32 nSeed) : oRandom(nSeed) {}
    TDay day(int nSprints, bool bMisses, bool bStatic, int nAthletes = 12, double fOverlap = 0.3);
    TTime uniform(TTime a, TTime b) { return std::uniform_int_distribution<TTime>(a, b)(oRandom); }
    bool chance(double p) { return std::bernoulli_distribution(p)(oRandom); }

private:
    quint32 add(TDay& oDay, int nGate, TTime nAt)
    {
        TPassage sPassage;
        sPassage.nId = quint32(oDay.lPassages.size() + 1);
        sPassage.nGate = nGate;
        sPassage.nAt = nAt;
        sPassage.nOver = nAt + 80;
        oDay.lPassages.append(sPassage);
        return sPassage.nId;
    }
    // Free of any runner's passage at the gate by at least nMs.
    static bool clearOf(const TDay& oDay, int nGate, TTime nAt, TTime nMs)
    {
        return std::none_of(oDay.lPassages.cbegin(), oDay.lPassages.cend(), [&](const TPassage& s) {
            return s.nGate == nGate && std::abs(s.nAt - nAt) < nMs;
        });
    }
    std::mt19937 oRandom;
};

// When a runner whose finish went unseen is given up, as the README says: one
// and a half times what her split pace leaves for the rest of the course and
// 1.5 s more, the whole course at a walk when her split went unseen too.
inline TTime givenUpAt(const TSprint& s)
{
    return s.bSplitSeen ? s.nSplit + 3 * (s.nSplit - s.nStart) + 1500 : s.nStart + 15000 + 1500;
}

// Free of every runner: after her finish, or once she is given up.
inline TTime courseFreeAt(const TSprint& s)
{
    return s.bFinishSeen ? s.nFinish : givenUpAt(s);
}

inline TDay Generator::day(int nSprints, bool bMisses, bool bStatic, int nAthletes, double fOverlap)
{
    TDay oDay;
    oDay.oCourse.lMetres = {0.0, 10.0, 30.0};
    oDay.oCourse.bStaticStart = bStatic;
    uint nLast = 0;
    uint nBeforeLast = 0;
    for (int i = 0; i < nSprints; ++i) {
        TSprint sRun;
        const TTime nSplitMs = uniform(1150, 1700);
        // From a static start the second leg is faster than the first.
        const TTime nSecondMs = std::max(kFastestSecondMs, bStatic ? TTime(double(nSplitMs * 2) / std::exp(double(uniform(5, 50)) / 100.0))
                                                                   : nSplitMs * 2 * uniform(95, 115) / 100);
        if (bMisses) {
            sRun.bSplitSeen = !chance(0.1);
            sRun.bFinishSeen = !chance(0.12);
        } else if (chance(0.05)) {
            sRun.bFinishSeen = false; // stops after the split
        }
        const TSprint* pPrev = oDay.lSprints.isEmpty() ? nullptr : &oDay.lSprints.last();
        bool bOverlap = false;
        if (pPrev && pPrev->bSplitSeen && chance(fOverlap)) {
            // Sent once the one ahead has passed the split, never to overtake.
            sRun.nStart = uniform(pPrev->nSplit + 300, pPrev->nFinish - 600);
            bOverlap = sRun.nStart + nSplitMs > pPrev->nSplit + 300 && sRun.nStart + nSplitMs + nSecondMs > pPrev->nFinish + 300;
        }
        if (!bOverlap && pPrev) {
            // After a missed finish only once the runner is long overdue.
            sRun.nStart = courseFreeAt(*pPrev) + uniform(1500, 8000);
        } else if (!pPrev) {
            sRun.nStart = 10000;
        }
        // Nobody runs who may still be on the course, or who cannot be back
        // at the start yet (nobody runs back faster than a sprinter).
        auto backAt = [&oDay](uint nAthlete) {
            for (int k = oDay.lSprints.size() - 1; k >= 0; --k) {
                if (oDay.lSprints.at(k).nAthlete == nAthlete)
                    return oDay.lSprints.at(k).nFinish + kFastestSplitMs + kFastestSecondMs;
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
        oDay.lChoices.append(TChoice{uniform(nEarliest, sRun.nStart - 200), sRun.nAthlete});
        sRun.nStartId = add(oDay, 0, sRun.nStart);
        if (sRun.bSplitSeen)
            sRun.nSplitId = add(oDay, 1, sRun.nSplit);
        if (sRun.bFinishSeen)
            sRun.nFinishId = add(oDay, 2, sRun.nFinish);
        oDay.lSprints.append(sRun);
    }
    // Strays, once the runners are placed.
    for (int i = 0; i + 1 < oDay.lSprints.size(); ++i) {
        const TSprint& sRun = oDay.lSprints.at(i);
        const TSprint& sNext = oDay.lSprints.at(i + 1);
        // At the start, after the runner's split, before the next start.
        if (sRun.nSplit + 200 < sNext.nStart - 200 && chance(0.25)) {
            const TTime nAt = uniform(sRun.nSplit + 200, sNext.nStart - 200);
            bool bInside = false;
            for (const TSprint& s : oDay.lSprints)
                bInside = bInside || (nAt > s.nStart - 100 && nAt < (s.bSplitSeen || s.bFinishSeen ? s.nSplit + 200 : givenUpAt(s)));
            if (!bInside && clearOf(oDay, 0, nAt, 200)) {
                add(oDay, 0, nAt);
                // A crossing that was over after the next athlete was chosen
                // is that athlete's start until the real one: nobody crosses
                // a gate in between.
                const TTime nOver = oDay.lPassages.last().nOver;
                if (std::any_of(oDay.lChoices.cbegin(), oDay.lChoices.cend(),
                                [&](const TChoice& c) { return c.nAt <= nOver && c.nPerson == sNext.nAthlete; }))
                    continue;
            }
        }
        // At a gate well after the runner, with nobody else on the course.
        const bool bAlone = sNext.nStart > sRun.nFinish + 2000 && (i == 0 || oDay.lSprints.at(i - 1).nFinish + 2000 < sRun.nStart);
        if (bAlone && sRun.bFinishSeen && chance(0.2)) {
            const int nGate = chance(0.5) ? 1 : 2;
            const TTime nAt = (nGate == 1 ? sRun.nSplit : sRun.nFinish) + uniform(500, 1500);
            // Not behind a split that went unseen: the stray then is her split
            // as far as anyone can tell.
            const bool bBehindUnseen = nGate == 1 && !sRun.bSplitSeen;
            if (!bBehindUnseen && nAt < sNext.nStart - 500 && clearOf(oDay, nGate, nAt, 500))
                add(oDay, nGate, nAt);
        }
        // At a gate while nobody is on the course.
        const TTime nCourseFree = courseFreeAt(sRun);
        if (sNext.nStart > nCourseFree + 1500 && chance(0.2)) {
            const TTime nAt = uniform(nCourseFree + 500, sNext.nStart - 500);
            const int nGate = chance(0.5) ? 1 : 2;
            if (clearOf(oDay, nGate, nAt, 500) && std::none_of(oDay.lChoices.cbegin(), oDay.lChoices.cend(), [&](const TChoice& c) {
                    return c.nPerson == sNext.nAthlete && c.nAt < nAt;
                }))
                add(oDay, nGate, nAt);
        }
    }
    return oDay;
}

// A run as compared between two decisions.
inline QString describe(const TDay& oDay, const TRun& oRun)
{
    auto idAt = [&](int nGate) { return oRun.lPassage[size_t(nGate)] < 0 ? 0u : oDay.lPassages.at(oRun.lPassage[size_t(nGate)]).nId; };
    return QStringLiteral("a%1 %2/%3/%4 %5").arg(oRun.nPerson).arg(idAt(0)).arg(idAt(1)).arg(idAt(2)).arg(int(oRun.eOutcome));
}

// The runs as a handler would keep them: reports fed one by one in the order
// given (each with its arrival time) into a window, the closed runs kept.
inline QStringList feedReportByReport(const TDay& oDay, const QVector<QPair<TTime, int>>& lArrivals)
{
    // By start: a run closes once no report can change it, not in start order.
    QVector<QPair<TTime, QString>> lKept;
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
        for (const TRun& oRun : oDecision.lRuns) {
            if (!oRun.bClosed && !bLast)
                continue;
            TRun oDayRun = oRun;
            for (int& n : oDayRun.lPassage)
                n = n < 0 ? -1 : mIndexOfId.value(oWindow.passages().at(n).nId);
            lKept << qMakePair(oDay.lPassages.at(oDayRun.start()).nAt,
                               describe(oDay, oDayRun) + (oRun.bClosed ? QString() : QStringLiteral(" open")));
        }
    };
    for (const auto& sArrival : lArrivals) {
        oWindow.addPassage(oDay.lPassages.at(sArrival.second));
        call(sArrival.first, false);
    }
    // Long after the day: everything closes.
    call(lArrivals.isEmpty() ? 0 : lArrivals.last().first + 120000, true);
    std::stable_sort(lKept.begin(), lKept.end(),
                     [](const QPair<TTime, QString>& a, const QPair<TTime, QString>& b) { return a.first < b.first; });
    QStringList lRuns;
    for (const auto& sKept : qAsConst(lKept))
        lRuns << sKept.second;
    return lRuns;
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
