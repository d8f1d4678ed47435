// The runs of a common course while measuring, as the passage assignment
// decides them: every passage goes into the window of passages not yet decided
// for good, the decision is made again from all of them at each report, and
// the difference is applied to the persons' runs. A run's time may still change
// while a late report can come; once no report can change it, it is closed:
// kept with its time, or named in the results table and not kept.

#include "trainingplayershandler.h"

#include "logger.h"
#include "mastertime.h"
#include "player.h"
#include "runfactory.h"
#include "station.h"
#include "stationhandler.h"
#include "systempreferencies.h"

#include <algorithm>

using PassageAssignment::TRun;

// Every gate of the longest course a template can hold has its place in a decided run.
static_assert(PassageAssignment::MaxGates >= TemplateParams::MaxStations,
              "a course of the template's gates must fit the passage assignment");

bool TrainingPlayersHandler::decidesRuns() const
{
    // Every run of a common course, test runs of nobody before START or after
    // PAUSE included: runners overlap there whoever they are.
    return isCommonCourse();
}

bool TrainingPlayersHandler::isDecided(const Run* pRun) const
{
    return std::any_of(lDecided.cbegin(), lDecided.cend(), [pRun](const TDecidedRun& s) { return s.pRun == pRun; });
}

void TrainingPlayersHandler::setDecidedCourse()
{
    PassageAssignment::TCourse oCourseLine;
    const QMap<int, double> mMetres = gateDistancesInMetres();
    lDecidedGates.clear();
    for (const TRunGate& sGate : oCourse.gates()) {
        lDecidedGates.append(sGate.ePosition);
        oCourseLine.lMetres.append(mMetres.value(sGate.ePosition, -1.0));
    }
    oCourseLine.bStaticStart = oTemplate.getStartType() == Training::StartType_Normal;
    oWindow.setCourse(oCourseLine);
}

PassageAssignment::TTime TrainingPlayersHandler::onDecidedLine(quint32 nMasterTime)
{
    // One continuous line from the first time seen: the 32-bit clock's wrap
    // never reverses it (its signed distance is taken).
    if (!bLineStarted) {
        nLineBase = nMasterTime;
        bLineStarted = true;
    }
    return PassageAssignment::TTime(MasterTime::elapsed(nLineBase, nMasterTime));
}

PassageAssignment::TTime TrainingPlayersHandler::decidedNow()
{
    // Never before a passage already reported: the clock may not be known,
    // or may not have been read again since.
    quint32 nNow = 0;
    if (stations() && stations()->masterTimeNow(nNow))
        return std::max(onDecidedLine(nNow), nLatestSeen);
    return nLatestSeen;
}

void TrainingPlayersHandler::noteDecidedChoice(uint nPersonId, std::optional<station::TStationPosition> oTagAt)
{
    if (!isCommonCourse())
        return;
    // On a fresh line (a new receiver clock, or measuring begun again) the
    // choice is who runs first, whenever the first start is stamped.
    // A later choice of another person, before any report of the line, is
    // stamped when the clock is known: a start made before it may still be
    // reported.
    quint32 nNow = 0;
    const bool bClock = stations() && stations()->masterTimeNow(nNow);
    if (!bLineStarted && oWindow.isEmpty() && (!bFirstChoiceMade || nPersonId == nFirstChoice || !bClock)) {
        oWindow.setPersonBefore(nPersonId);
        bFirstChoiceMade = true;
        nFirstChoice = nPersonId;
        return;
    }
    // Made after every passage reported so far.
    const PassageAssignment::TTime nAt = std::max(decidedNow(), nLatestSeen + 1);
    PassageAssignment::TChoice sChoice{nAt, nPersonId};
    // A tag read travels in a station's report, which may come late and
    // carries no time of the read: the swipe may lie before the passages
    // reported so far. Choosing nobody (a pause) is a command, never late.
    if (oTagAt && nPersonId != 0)
        sChoice.nEarlierBy = nAt - earliestTagRead(*oTagAt, nAt);
    oWindow.addChoice(sChoice);
}

PassageAssignment::TTime TrainingPlayersHandler::earliestTagRead(station::TStationPosition eTagAt,
                                                                 PassageAssignment::TTime nReported)
{
    PassageAssignment::TTime nEarliest = nReported - PassageAssignment::LateReportMs;
    if (lDecidedGates.isEmpty() || eTagAt != lDecidedGates.first())
        return nEarliest;
    // Read at the start: a station reports in order, and each report says
    // whether a tag was read since the one before. What the start station
    // reported before this read (the passages decided, and the coverings it
    // still collects) was over before the read.
    if (oStartSeen)
        nEarliest = std::max(nEarliest, *oStartSeen + 1);
    if (stations() && bLineStarted) {
        for (const Station* pStation : stations()->stations()) {
            if (pStation->position() != eTagAt)
                continue;
            // The groups it holds, the one still collecting coverings too.
            for (const EventsGroup* pGroup : pStation->groups()) {
                if (pGroup->nLatestEnd != 0)
                    nEarliest = std::max(nEarliest, onDecidedLine(pGroup->nLatestEnd) + 1);
            }
        }
    }
    return std::min(nEarliest, nReported);
}

void TrainingPlayersHandler::clearDecided()
{
    // What is no longer decided stays as it stands: its time is final now.
    for (const TDecidedRun& sDecided : std::vector<TDecidedRun>(lDecided))
        settleRun(sDecided.pRun);
    // A run ended at once can no longer come back: its note is final.
    for (const TEndedNote& sEnded : std::vector<TEndedNote>(lEndedNotes)) {
        if (!sEnded.bTold)
            tellRunNote(sEnded.sNote);
    }
    lEndedNotes.clear();
    oWindow.clear();
    mDecidedGroups.clear();
    lDecided.clear();
    lEndedStarts.clear();
    lClosedByStart.clear();
    bLineStarted = false;
    bFirstChoiceMade = false;
    nLatestSeen = 0;
    oStartSeen.reset();
    // Nothing is left to decide after a command that waited for it.
    if (bStopPending) {
        bStopPending = false;
        oSettleTimer.stop();
        emit onStopSettled_signal();
    }
}

bool TrainingPlayersHandler::keepsDeciding() const
{
    return decidesRuns()
        && std::any_of(lDecided.cbegin(), lDecided.cend(), [](const TDecidedRun& s) { return s.pRun && !s.bOwned; });
}

void TrainingPlayersHandler::decideWithPassagesInHand()
{
    if (!decidesRuns() || oWindow.isEmpty())
        return;
    // Long after every passage: no report is awaited, each run closes as its
    // passages stand.
    constexpr PassageAssignment::TTime kDayMs = 24 * 3600 * 1000;
    applyDecision(nLatestSeen + kDayMs);
}

void TrainingPlayersHandler::settleStop()
{
    if (!bStopPending)
        return;
    bStopPending = false;
    oSettleTimer.stop();
    if (decidesRuns() && !oWindow.isEmpty())
        applyDecision();
    // A run without a finish before the command was under way: it is not kept.
    for (const TDecidedRun& s : std::vector<TDecidedRun>(lDecided)) {
        uint nFinish = 0;
        if (!s.pRun || s.bOwned
            || (s.pRun->isFinished() && s.pRun->finishTime(nFinish) && onDecidedLine(nFinish) <= nStopAt))
            continue;
        const QPointer<Run> pEnded = s.pRun;
        forgetDecided(pEnded, true);
        if (pEnded)
            removeUnfinishedRun(pEnded, "measuring was stopped");
    }
    updateRunsOnCourse();
    // A person chosen while the runs ran waited only for them to end.
    if (pNextPlayer)
        makeNextPlayerCurrent();
    emit onStopSettled_signal();
}

void TrainingPlayersHandler::endRunsOfNobody()
{
    for (const TDecidedRun& s : std::vector<TDecidedRun>(lDecided)) {
        if (s.bOwned && s.pRun)
            forgetDecided(s.pRun, true);
    }
    if (pOwnedRun && !pOwnedRun->isFinished())
        emit onRenderer_UpdateRun_signal(nullptr, nullptr);
    destroyRun(pOwnedRun);
}

void TrainingPlayersHandler::forgetDecided(const Run* pRun, bool bEnded)
{
    const auto it = std::find_if(lDecided.begin(), lDecided.end(), [pRun](const TDecidedRun& s) { return s.pRun == pRun; });
    if (it == lDecided.end())
        return;
    if (bEnded && it->lIds[0])
        lEndedStarts.insert(it->lIds[0]);
    const bool bOwned = it->bOwned;
    QPointer<Run> pGoing = it->pRun;
    lDecided.erase(it);
    // A run of nobody belongs to no person: it goes here, unless it is the one
    // the views show as the last test run.
    if (bOwned && pGoing && pGoing != pOwnedRun) {
        forgetRuns({pGoing.data()});
        delete pGoing.data();
    } else if (bOwned && bEnded) {
        destroyRun(pOwnedRun);
    }
}

void TrainingPlayersHandler::decidePassage(station::TStationPosition ePosition, const EventsGroup* pGroup)
{
    const int nGate = lDecidedGates.indexOf(ePosition);
    if (!isUsableGroup(pGroup) || nGate < 0)
        return;
    // The window keeps its own copy: the station's is not needed any more.
    if (stations())
        stations()->removeGroup(ePosition, pGroup->nID);
    PassageAssignment::TPassage sPassage;
    sPassage.nId = pGroup->nID;
    sPassage.nGate = nGate;
    sPassage.nAt = onDecidedLine(Run::passageTime(ePosition, pGroup, oTemplate.getStartType(),
                                                  SystemPreferencies::instance()->stationFilter()));
    sPassage.nOver = onDecidedLine(pGroup->nLatestEnd);
    nLatestSeen = std::max(nLatestSeen, sPassage.nOver);
    if (nGate == 0)
        oStartSeen = std::max(oStartSeen.value_or(sPassage.nOver), sPassage.nOver);
    if (!oWindow.addPassage(sPassage)) {
        SYSLOG_FUNC('W', "passage stamped %u at position %d came after its runs were closed: nobody's",
                    pGroup->nLongestStart, int(ePosition));
        // It may still take back a run it would have changed.
        applyDecision();
        return;
    }
    if (oWindow.pending().last().bLate)
        SYSLOG_FUNC('W', "start stamped %u came after the passages around it were closed: its run keeps no time",
                    pGroup->nLongestStart);
    mDecidedGroups.insert(pGroup->nID, TDecidedGroup{*pGroup, ePosition});
    applyDecision();
    // What is open is decided again once a second until it closes, also when
    // no report follows: after PAUSE the timer stops once nothing is open.
    if (!oWindow.isEmpty() && !oRestTimer.isActive())
        oRestTimer.start();
    if (lDecidedGates.size() == 2 && nGate == 1)
        noteTooFastFinish(pGroup->nID);
}

void TrainingPlayersHandler::noteTooFastFinish(quint32 nFinishId)
{
    // On a course without a gate between nothing tells a finish faster than a
    // sprinter from somebody crossing: the run waits for another finish, but
    // the coach learns why this one was not taken (the template's distances
    // may be longer than the gates stand). Once per run, for the earliest.
    const auto it = mDecidedGroups.constFind(nFinishId);
    if (it == mDecidedGroups.cend())
        return;
    for (TDecidedRun& s : lDecided) {
        uint nStart = 0;
        if (!s.pRun || s.bFinishShown || !s.pRun->startTime(nStart)
            || std::find(s.lIds.cbegin(), s.lIds.cend(), nFinishId) != s.lIds.cend())
            continue;
        const quint32 nFinish = s.pRun->passageTime(it->ePosition, &it->oGroup);
        if (!MasterTime::isBefore(nStart, nFinish))
            continue;
        if (!s.bTooFastNoted && !s.pRun->isPlausiblePassage(station::Position_Finish, nFinish)) {
            s.bTooFastNoted = true;
            emit onRunNote_signal(tooFastNote(s.bOwned ? nullptr : playerItemById(s.nPerson), s.pRun, nFinishId));
        }
        return;
    }
}

void TrainingPlayersHandler::applyDecision(std::optional<PassageAssignment::TTime> nAt)
{
    const PassageAssignment::TDecision oDecision = oWindow.decide(nAt ? *nAt : decidedNow());
    if (oDecision.nReadingsCut > 0)
        SYSLOG_FUNC('W', "%d readings of the passages left out for want of room: the runs those close to the best give otherwise keep no time",
                    oDecision.nReadingsCut);
    const QVector<PassageAssignment::TPassage>& lPassages = oWindow.passages();
    QSet<Run*> lSeen;
    for (const TRun& sRun : oDecision.lRuns) {
        // A run a command ended is not made again from its passages.
        if (sRun.start() >= 0 && lEndedStarts.contains(lPassages.at(sRun.start()).nId))
            continue;
        TDecidedRun sWanted;
        sWanted.nPerson = sRun.nPerson;
        sWanted.lIds.fill(0);
        for (int g = 0; g < lDecidedGates.size() && g < PassageAssignment::MaxGates; ++g) {
            const int n = sRun.lPassage[size_t(g)];
            // A run without a time shows none: its finish stays out.
            const bool bFinish = (g == lDecidedGates.size() - 1);
            if (n >= 0 && (!bFinish || sRun.eOutcome == TRun::Timed))
                sWanted.lIds[size_t(g)] = lPassages.at(n).nId;
        }
        TDecidedRun* pHeld = findDecided(sWanted, lSeen);
        TrainingPlayerItem* pItem = sRun.nPerson ? playerItemById(sRun.nPerson) : nullptr;
        // A finish faster than a sprinter after every gate between: the run
        // ends at once without a time. The runner's own finish, should it
        // still come, makes it a run again; the table names the run once.
        if (sRun.eOutcome == TRun::TooFast) {
            if (pHeld && pHeld->pRun && !pHeld->bOwned && sRun.nRefusedFinish >= 0) {
                const QPointer<Run> pEnded = pHeld->pRun;
                // Where another reading has her at a sprinter's pace from
                // another start, the distances are not to blame.
                const QString sNote = sRun.nDoubt ? doubtNote(pItem, sRun)
                                                  : tooFastNote(pItem, pEnded, lPassages.at(sRun.nRefusedFinish).nId);
                if (pHeld->bFinishShown)
                    markEdited();
                // The distances to check are told at once, before the next
                // runner goes. A reading in doubt is told once the passages
                // close it: a later report may well give her the run again.
                const bool bTellNow = (sRun.bClosed || !sRun.nDoubt) && !pHeld->bNotKeptNoted;
                const PassageAssignment::TTime nRefusedAt = lPassages.at(sRun.nRefusedFinish).nAt;
                TEndedNote sEnded{pHeld->nPerson, sWanted.lIds,
                                  sRun.start() >= 0 ? lPassages.at(sRun.start()).nAt : nRefusedAt, nRefusedAt, sNote,
                                  bTellNow || pHeld->bNotKeptNoted};
                lDecided.erase(lDecided.begin() + (pHeld - lDecided.data()));
                removeUnfinishedRun(pEnded, "its finish was faster than a sprinter", sNote, bTellNow);
                if (!sRun.bClosed)
                    lEndedNotes.push_back(sEnded);
            } else if (sRun.bClosed) {
                // The run ended at once closes as it was ended.
                const auto itEnded = endedNoteOf(sRun);
                if (itEnded != lEndedNotes.end()) {
                    if (!itEnded->bTold)
                        tellRunNote(sRun.nDoubt ? doubtNote(pItem, sRun) : itEnded->sNote);
                    lEndedNotes.erase(itEnded);
                }
            }
            continue;
        }
        if (pHeld && pHeld->bOwned != (pItem == nullptr) && !pHeld->bOwned) {
            dropDecided(pHeld, "the start is nobody's");
            pHeld = nullptr;
        }
        if (!pHeld) {
            Run* pRun = createRun(this, oTemplate);
            if (!pRun)
                continue;
            pRun->setGateDistances(gateDistancesInMetres());
            // The person's rest ends where this run begins.
            if (pItem && pItem->state() == TrainingPlayerItem::State_Resting)
                pItem->countRest(restClockNow());
            // Its time may change until the passages close it.
            pRun->setProvisional(true);
            TDecidedRun sNew;
            sNew.pRun = pRun;
            sNew.nPerson = sRun.nPerson;
            // Nobody's start (after PAUSE), or a person who has all runs: a
            // run of nobody, shown as the test run and never stored.
            if (!pItem || !pItem->addRun(pRun)) {
                if (pItem)
                    SYSLOG_FUNC('I', "%s has all runs: the run is nobody's", qUtf8Printable(nameOf(pItem)));
                pItem = nullptr;
                // A test run still decided keeps its run: it goes once closed.
                if (!pOwnedRun || !isDecided(pOwnedRun))
                    destroyRun(pOwnedRun);
                pOwnedRun = pRun;
                connectRun(pRun, false);
                sNew.bOwned = true;
            }
            lDecided.push_back(sNew);
            pHeld = &lDecided.back();
        }
        if (pHeld->bOwned)
            pItem = nullptr;
        lSeen.insert(pHeld->pRun.data());
        // A run ended at once is a run again, from the same passages or
        // others a later report gives her: what it ends with is told, unless
        // the table named it already.
        const auto itEnded = endedNoteOf(sRun);
        if (itEnded != lEndedNotes.end()) {
            pHeld->bNotKeptNoted = pHeld->bNotKeptNoted || itEnded->bTold;
            lEndedNotes.erase(itEnded);
        }
        const bool bNew = !pHeld->bStarted;
        const std::array<quint32, PassageAssignment::MaxGates> lBefore = pHeld->lIds;
        const bool bChanged = feedDecided(*pHeld, sWanted.lIds);
        Run* pRun = pHeld->pRun.data();
        if (!pRun)
            continue;
        if (bNew && pRun->startTime(pHeld->nStartShown)) {
            pHeld->bStarted = true;
            decidedStart(pItem, pRun);
        } else if (bChanged && !(pRun->isFinished() && !pHeld->bFinishShown)) {
            uint nStart = 0;
            if (pRun->startTime(nStart) && nStart != pHeld->nStartShown) {
                SYSLOG_FUNC('I', "%s's start moves from %u to %u", qUtf8Printable(nameOf(pItem)), pHeld->nStartShown,
                            nStart);
                pHeld->nStartShown = nStart;
            }
            emit onRenderer_RunChanged_signal(pRun, nullptr);
            // The display shows the finished run's time as it now is, unless a
            // later run counts there.
            int nDuration = 0;
            if (ownsDisplay(pRun) && pRun->duration(nDuration))
                emit onExtDisplay_StopMeassurement_signal(static_cast<uint>(nDuration));
        }
        // The run measured now shows each gate it took, in course order.
        if (pRun == pPendingRun) {
            for (int g = 1; g < lDecidedGates.size() && g < PassageAssignment::MaxGates; ++g) {
                if (sWanted.lIds[size_t(g)] && sWanted.lIds[size_t(g)] != lBefore[size_t(g)])
                    emit onRenderer_UpdateRun_signal(pRun, pRun->findStationEvents(TRunGate(lDecidedGates.at(g), station::NoStationID, -1)));
            }
        }
        const bool bFinished = pRun->isFinished();
        // Only a row whose run changed is drawn again: this runs on every report and rest tick.
        const bool bRowChanged = bNew || bChanged || sRun.bClosed || bFinished != pHeld->bFinishShown;
        if (bFinished && !pHeld->bFinishShown) {
            pHeld->bFinishShown = true;
            decidedFinish(pItem, pRun);
        } else if (!bFinished && pHeld->bFinishShown) {
            pHeld->bFinishShown = false;
            SYSLOG_FUNC('I', "the time shown for %s is withdrawn: a later report gives the finish otherwise",
                        qUtf8Printable(nameOf(pItem)));
            // The station display must not go on showing it while no later run counts there.
            if (ownsDisplay(pRun))
                emit onExtDisplay_StopMeassurement_signal(0);
            // A save may have written the time: the next one must not say unchanged.
            if (pItem)
                markEdited();
        } else if (bFinished && bChanged) {
            int nDuration = 0;
            pRun->duration(nDuration);
            SYSLOG_FUNC('I', "the time of %s is now %d ms: a later report changed the run", qUtf8Printable(nameOf(pItem)),
                        nDuration);
            if (pItem)
                markEdited();
        }
        // A runner given up is named now, not once the runners behind are
        // through: by then the note would seem to be about another run.
        if (!sRun.bClosed && !sRun.bOnCourse && sRun.eOutcome == TRun::NoFinish && !pHeld->bOwned
            && !pHeld->bNotKeptNoted && pHeld->bStarted) {
            pHeld->bNotKeptNoted = true;
            emit onRunNote_signal(noFinishNote(pItem));
        }
        if (sRun.bClosed) {
            const QPointer<Run> pClosed = pRun;
            const bool bOwned = pHeld->bOwned;
            const bool bNoted = pHeld->bNotKeptNoted;
            lDecided.erase(lDecided.begin() + (pHeld - lDecided.data()));
            if (sRun.eOutcome == TRun::Timed)
                settleRun(pClosed);
            if (sRun.eOutcome == TRun::Timed && !bOwned && pClosed) {
                // The window looks back a minute: a run closes every second at most.
                constexpr size_t kRecent = 120;
                lClosedByStart.emplace_back(lPassages.at(sRun.start()).nId, pClosed);
                if (lClosedByStart.size() > kRecent)
                    lClosedByStart.pop_front();
            }
            // A test run without a time is simply gone; with one it stays shown,
            // unless a later test run has taken the views.
            if (bOwned) {
                if (sRun.eOutcome != TRun::Timed && pClosed == pOwnedRun) {
                    destroyRun(pOwnedRun);
                } else if (pClosed && pClosed != pOwnedRun) {
                    forgetRuns({pClosed.data()});
                    delete pClosed.data();
                }
                continue;
            }
            if (sRun.eOutcome == TRun::TooFast && sRun.nRefusedFinish >= 0)
                removeUnfinishedRun(pClosed, "its finish was faster than a sprinter",
                                    sRun.nDoubt ? doubtNote(pItem, sRun)
                                                : tooFastNote(pItem, pClosed, lPassages.at(sRun.nRefusedFinish).nId),
                                    !bNoted);
            else if (sRun.eOutcome == TRun::LateStart)
                removeUnfinishedRun(pClosed, "its start was reported too late",
                                    tr("The run of %1 is not kept: the report of its start came too late.")
                                        .arg(nameOf(pItem)),
                                    !bNoted);
            else if (sRun.eOutcome == TRun::Undecided)
                removeUnfinishedRun(pClosed, "another reading of the passages gives it otherwise",
                                    doubtNote(pItem, sRun), !bNoted);
            else if (sRun.eOutcome != TRun::Timed)
                removeUnfinishedRun(pClosed, "the passages give it no finish", QString(), !bNoted);
        }
        if (bRowChanged)
            refreshPlayers({idOf(pItem)});
    }
    withdrawClosedRuns(oDecision.lWithdrawn);
    leaveOutClosedSplits(oDecision.lSplitsLeftOut);
    // Runs the decision no longer holds (a start that proved a stray).
    for (int i = int(lDecided.size()) - 1; i >= 0; --i) {
        if (!lSeen.contains(lDecided[size_t(i)].pRun.data()))
            dropDecided(&lDecided[size_t(i)], "a later report gives its passages otherwise");
    }
    // Passages of closed runs are no longer needed.
    for (auto it = mDecidedGroups.begin(); it != mDecidedGroups.end();) {
        const bool bOpen = std::any_of(oWindow.pending().cbegin(), oWindow.pending().cend(),
                                       [&it](const PassageAssignment::TPassage& s) { return s.nId == it.key(); });
        it = bOpen ? std::next(it) : mDecidedGroups.erase(it);
    }
    // A run ended at once whose passages closed in another run, or in none:
    // it is lost as it was ended.
    for (auto it = lEndedNotes.begin(); it != lEndedNotes.end();) {
        const bool bOpen = std::any_of(it->lIds.cbegin(), it->lIds.cend(),
                                       [this](quint32 nId) { return nId && mDecidedGroups.contains(nId); });
        if (bOpen) {
            ++it;
        } else {
            if (!it->bTold)
                tellRunNote(it->sNote);
            it = lEndedNotes.erase(it);
        }
    }
    updateRunsOnCourse();
}

std::vector<TrainingPlayersHandler::TEndedNote>::iterator TrainingPlayersHandler::endedNoteOf(const TRun& sRun)
{
    if (lEndedNotes.empty() || sRun.nPerson == 0)
        return lEndedNotes.end();
    // A person runs once at a time: her run that spans any of the time of
    // the one ended is the same run, read otherwise.
    const QVector<PassageAssignment::TPassage>& lPassages = oWindow.passages();
    std::optional<PassageAssignment::TTime> oFrom;
    PassageAssignment::TTime nTo = 0;
    for (int g = 0; g < lDecidedGates.size() && g < PassageAssignment::MaxGates; ++g) {
        const int n = sRun.lPassage[size_t(g)];
        if (n < 0)
            continue;
        oFrom = std::min(oFrom.value_or(lPassages.at(n).nAt), lPassages.at(n).nAt);
        nTo = std::max(nTo, lPassages.at(n).nAt);
    }
    if (sRun.nRefusedFinish >= 0)
        nTo = std::max(nTo, lPassages.at(sRun.nRefusedFinish).nAt);
    if (!oFrom)
        return lEndedNotes.end();
    return std::find_if(lEndedNotes.begin(), lEndedNotes.end(), [&sRun, &oFrom, nTo](const TEndedNote& s) {
        return s.nPerson == sRun.nPerson && *oFrom <= s.nTo && nTo >= s.nFrom;
    });
}

void TrainingPlayersHandler::tellRunNote(const QString& sNote)
{
    if (sNote.isEmpty())
        return;
    // While the receiver is gone the runs it leaves are named together.
    if (pCollectedNotes) {
        if (!pCollectedNotes->contains(sNote))
            pCollectedNotes->append(sNote);
    } else {
        emit onRunNote_signal(sNote);
    }
}

TrainingPlayersHandler::TDecidedRun* TrainingPlayersHandler::findDecided(const TDecidedRun& sWanted,
                                                                         const QSet<Run*>& lSeen)
{
    // The same start; else an open run of the person not yet matched (a false
    // start moved its start): the run stays the same object.
    for (TDecidedRun& s : lDecided) {
        if (s.nPerson == sWanted.nPerson && s.lIds[0] == sWanted.lIds[0] && !lSeen.contains(s.pRun.data()))
            return &s;
    }
    // A run that keeps a passage of it (a late report moved its start).
    for (TDecidedRun& s : lDecided) {
        if (s.nPerson != sWanted.nPerson || lSeen.contains(s.pRun.data()))
            continue;
        for (quint32 nId : sWanted.lIds) {
            if (nId && std::find(s.lIds.cbegin(), s.lIds.cend(), nId) != s.lIds.cend())
                return &s;
        }
    }
    for (TDecidedRun& s : lDecided) {
        if (s.nPerson == sWanted.nPerson && !s.bFinishShown && !lSeen.contains(s.pRun.data()))
            return &s;
    }
    return nullptr;
}

bool TrainingPlayersHandler::feedDecided(TDecidedRun& sRun, const std::array<quint32, PassageAssignment::MaxGates>& lIds)
{
    if (sRun.lIds == lIds || !sRun.pRun)
        return false;
    Run* pRun = sRun.pRun.data();
    pRun->reset(true);
    sRun.lIds = lIds;
    for (int g = 0; g < lDecidedGates.size() && g < PassageAssignment::MaxGates; ++g) {
        const quint32 nId = lIds[size_t(g)];
        auto it = mDecidedGroups.constFind(nId);
        if (nId == 0 || it == mDecidedGroups.cend())
            continue;
        if (!pRun->processEvent(it->ePosition, &it->oGroup, StationConnectionStates::allConnected()))
            SYSLOG_FUNC('W', "the run refused the passage %u at position %d that was decided its", nId,
                        int(it->ePosition));
    }
    return true;
}

TrainingPlayersHandler::TClosedRuns::iterator TrainingPlayersHandler::closedRunStarted(quint32 nStartId)
{
    return std::find_if(lClosedByStart.begin(), lClosedByStart.end(),
                        [nStartId](const std::pair<quint32, QPointer<Run>>& c) { return c.first == nStartId; });
}

void TrainingPlayersHandler::withdrawClosedRuns(const QVector<PassageAssignment::TWithdrawn>& lWithdrawn)
{
    for (const PassageAssignment::TWithdrawn& w : lWithdrawn) {
        const auto it = closedRunStarted(w.nStartId);
        if (it == lClosedByStart.end())
            continue;
        const QPointer<Run> pRun = it->second;
        lClosedByStart.erase(it);
        // Removed by the trainer meanwhile: nothing to take back.
        if (!pRun || !ownerOf(pRun))
            continue;
        const QString sName = nameOf(ownerOf(pRun));
        const bool bFinish = w.nGate == oWindow.course().finishGate();
        const char* pWhere = w.nGate == 0 ? "start" : bFinish ? "finish" : "gate between";
        SYSLOG_FUNC('I', "the closed run of %s is taken back: the report of a crossing of the %s came too late%s",
                    qUtf8Printable(sName), pWhere, w.bAround ? ", and the passages around give the run otherwise" : "");
        removeUnfinishedRun(pRun, nullptr,
                            w.bAround    ? tr("The run of %1 is not kept: a report that came too late would have changed it.").arg(sName)
                            : w.nGate == 0 ? tr("The run of %1 is not kept: the report of its start came too late.").arg(sName)
                            : bFinish    ? tr("The run of %1 is not kept: the report of its finish came too late.").arg(sName)
                                         : tr("The run of %1 is not kept: the report of its split came too late.").arg(sName));
    }
}

void TrainingPlayersHandler::leaveOutClosedSplits(const QVector<PassageAssignment::TWithdrawn>& lSplits)
{
    for (const PassageAssignment::TWithdrawn& w : lSplits) {
        const auto it = closedRunStarted(w.nStartId);
        if (it == lClosedByStart.end() || w.nGate <= 0 || w.nGate >= lDecidedGates.size())
            continue;
        const QPointer<Run> pRun = it->second;
        TrainingPlayerItem* pOwner = pRun ? ownerOf(pRun) : nullptr;
        if (!pOwner || !pRun->clearInnerGate(lDecidedGates.at(w.nGate)))
            continue;
        SYSLOG_FUNC('I', "the split of the closed run of %s at position %d is left out: a crossing there reported too late "
                         "puts it in doubt",
                    qUtf8Printable(nameOf(pOwner)), int(lDecidedGates.at(w.nGate)));
        // A save may have written it.
        markEdited();
        emit onRenderer_RunChanged_signal(pRun, nullptr);
        refreshPlayers({idOf(pOwner)});
    }
}

void TrainingPlayersHandler::settleRun(Run* pRun)
{
    if (!pRun || !pRun->isProvisional())
        return;
    pRun->setProvisional(false);
    // The views that show the run drop their mark of a time not yet final.
    emit onRenderer_RunChanged_signal(pRun, nullptr);
    refreshPlayers({idOf(ownerOf(pRun))});
}

void TrainingPlayersHandler::dropDecided(TDecidedRun* pDecided, const char* pWhy)
{
    const QPointer<Run> pRun = pDecided->pRun;
    const bool bOwned = pDecided->bOwned;
    const bool bFinishShown = pDecided->bFinishShown;
    lDecided.erase(lDecided.begin() + (pDecided - lDecided.data()));
    TrainingPlayerItem* pOwner = ownerOf(pRun);
    if (pRun && (pRun == pOwnedRun || bOwned)) {
        if (pRun == pOwnedRun) {
            destroyRun(pOwnedRun);
        } else {
            forgetRuns({pRun.data()});
            delete pRun.data();
        }
        emit onRenderer_UpdateRun_signal(nullptr, nullptr);
        return;
    }
    if (!pRun || !pOwner)
        return;
    SYSLOG_FUNC('I', "the run of %s is withdrawn: %s", qUtf8Printable(nameOf(pOwner)), pWhy);
    // A save may have written its time.
    if (bFinishShown)
        markEdited();
    pOwner->removeRun(pOwner->runs().indexOf(pRun.data()));
    if (pOwner->state() == TrainingPlayerItem::State_Running && pOwner->runningRunIndex() < 0)
        pOwner->setState(TrainingPlayerItem::State_Ready);
    emit onRenderer_UpdateRun_signal(nullptr, nullptr);
    refreshPlayers({idOf(pOwner)});
}

void TrainingPlayersHandler::decidedStart(TrainingPlayerItem* pItem, Run* pRun)
{
    uint nStart = 0;
    pRun->startTime(nStart);
    if (pItem) {
        pItem->setState(TrainingPlayerItem::State_Running);
        // The chosen person started: the person running before stays on the course.
        if (pItem == pNextPlayer)
            makeNextPlayerCurrent();
        if (pItem != pCurrentPlayer)
            return;
    }
    quint32 nNow = 0;
    uint nElapsed = 0;
    if (stations() && stations()->masterTimeNow(nNow) && MasterTime::isBefore(nStart, nNow))
        nElapsed = static_cast<uint>(MasterTime::elapsed(nStart, nNow));
    pPendingRun = pRun;
    emit onRenderer_UpdatePlayerItem_signal(pItem);
    emit onRenderer_UpdateRun_signal(pRun, nullptr);
    emit onStartMeassurement_signal(nStart);
    emit onExtDisplay_StartMeassurement_signal(nElapsed);
    if (!pItem)
        return;
    emit onStationBeep_CancelAll_signal(station::NoStationID);
    const float fTempo = scheduleTempoBeeps(pRun->runsForward(), nStart);
    pRun->setTempoSpeed(fTempo);
    emit onRenderer_UpdateRun_TempoInfo_signal(fTempo);
    if (pItem->player())
        emit onPlayerRun_Highlight_signal(pItem->player()->nID, pItem->runs().indexOf(pRun));
}

void TrainingPlayersHandler::decidedFinish(TrainingPlayerItem* pItem, Run* pRun)
{
    int nDuration = 0;
    if (!pRun->duration(nDuration))
        return;
    const bool bShown = (pRun == pPendingRun);
    if (bShown) {
        emit onFinishMeassurement_signal(static_cast<uint>(nDuration));
        emit onExtDisplay_StopMeassurement_signal(static_cast<uint>(nDuration));
        // The course view was given the finish gate with the run's passages.
        pPendingRun = nullptr;
        pHeldRun = pRun;
    } else if (ownsDisplay(pRun)) {
        // A finish taken back and given again: the display still belongs to this run.
        emit onExtDisplay_StopMeassurement_signal(static_cast<uint>(nDuration));
    }
    if (!pItem)
        return;
    // Beeps for the rest only when no other runner's tempo is on.
    handleRestAtFinish(pRun, pItem, bShown);
    if (bShown && pNextPlayer)
        makeNextPlayerCurrent(false);
    if (!bShown)
        emit onRunAheadFinished_signal(idOf(pItem), pItem->runs().indexOf(pRun));
    markEdited();
}

void TrainingPlayersHandler::updateRunsOnCourse()
{
    // The runs still without a finish: the current person's latest is the one
    // measured now, the others are ahead of it.
    lAheadRuns.clear();
    Run* pShown = nullptr;
    for (const TDecidedRun& s : qAsConst(lDecided)) {
        if (!s.pRun || s.bFinishShown)
            continue;
        if (s.bOwned || ownerOf(s.pRun) == pCurrentPlayer)
            pShown = s.pRun.data();
        else
            lAheadRuns.append(s.pRun);
    }
    if (pShown)
        pPendingRun = pShown;
    else if (pPendingRun && !pPendingRun->isFinished())
        pPendingRun = nullptr;
}

QString TrainingPlayersHandler::tooFastNote(const TrainingPlayerItem* pItem, const Run* pRun, quint32 nFinishId) const
{
    const auto it = mDecidedGroups.constFind(nFinishId);
    uint nStart = 0;
    const QList<TRunGate>& lGates = oCourse.gates();
    if (it == mDecidedGroups.cend() || !pRun || !pRun->startTime(nStart) || lGates.size() < 2)
        return QString();
    const quint32 nFinish = pRun->passageTime(it->ePosition, &it->oGroup);
    return tr("Finish at station %1 (%2) refused: %3 %4 in %5 s is faster than a sprinter; check the template's distances.")
        .arg(lGates.last().nStationID)
        .arg(nameOf(pItem))
        .arg(oCourse.gateDistance(lGates.first(), lGates.last()))
        .arg(SystemPreferencies::instance()->distanceUnitText())
        .arg(QString::number(MasterTime::elapsed(nStart, nFinish) / 1000.0, 'f', 1));
}

// What was in doubt, as little as says it: another runner is named only where
// a reading gives one of the run's passages to another person's run.
QString TrainingPlayersHandler::doubtNote(const TrainingPlayerItem* pItem, const TRun& sRun)
{
    const QString sName = nameOf(pItem);
    const int nDoubt = sRun.nDoubt;
    if (nDoubt & TRun::DoubtAnotherRunner)
        return tr("The run of %1 is not kept: its passages fit another runner's run as well.").arg(sName);
    if ((nDoubt & TRun::DoubtStart) && (nDoubt & TRun::DoubtFinish))
        return tr("The run of %1 is not kept: other crossings of the start and of the finish fit it as well.").arg(sName);
    if (nDoubt & TRun::DoubtStart)
        return tr("The run of %1 is not kept: another crossing of the start fits it as well.").arg(sName);
    if (nDoubt & TRun::DoubtFinish)
        return tr("The run of %1 is not kept: another crossing of the finish fits it as well.").arg(sName);
    return tr("The run of %1 is not kept: its passages can be read another way as well.").arg(sName);
}
