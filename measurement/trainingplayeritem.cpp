/*
 * Holds one person's entry in a training: the runs it owns, a rest clock that adds rest to the
 * last finished run, and the person's XML element. Runs leave through deleteRuns, which calls
 * fRunsRemovalHook before deleting them. The rest clock keeps its state in nRestCountedTo,
 * nRestCarryMs, pRestRun and nRestSuspendedMs. beginRest starts it, countRest advances it,
 * holdRest pauses it and resumeRest restarts it. removeRun, removeUnfinishedRuns and setState stop
 * it or resume it, so rest time follows the runs actually held.
 */
#include "trainingplayeritem.h"

#include "groupplayercombidlist.h"
#include "player.h"
#include "resultcodes.h"
#include "run.h"
#include "runfactory.h"

#include <QDomDocument>
#include <QDomElement>

#include <algorithm>
#include <limits>

TrainingPlayerItem::TrainingPlayerItem(QObject* pHandler, Player* pPlayer, int nMaxRuns)
    : pHandler(pHandler), pPlayer(pPlayer), nMaxRuns(nMaxRuns)
{
}

// The item owns this record, and pPlayer points into it.
TrainingPlayerItem::TrainingPlayerItem(QObject* pHandler, std::unique_ptr<Player> pOwnRecord, int nMaxRuns)
    : pHandler(pHandler), pOwnRecord(std::move(pOwnRecord)), nMaxRuns(nMaxRuns)
{
    // This must read the member, since the parameter of the same name has already been moved from.
    pPlayer = this->pOwnRecord.get();
}

TrainingPlayerItem::~TrainingPlayerItem()
{
    deleteAllRuns();
}

// The hook runs before qDeleteAll, so its receiver can still read the runs. An empty list calls no
// hook.
void TrainingPlayerItem::deleteRuns(const QList<Run*>& lGoing)
{
    if (lGoing.isEmpty())
        return;
    if (fRunsRemovalHook)
        fRunsRemovalHook(this, lGoing);
    qDeleteAll(lGoing);
}

Run* TrainingPlayerItem::run(int i) const
{
    return isValidIndex(i) ? lRuns.at(i) : nullptr;
}

// Gives 0 both for a bad index and for a run that reports no duration.
int TrainingPlayerItem::runDuration(int i) const
{
    int nDuration = 0;
    if (!isValidIndex(i) || !lRuns.at(i)->duration(nDuration))
        return 0;
    return nDuration;
}

bool TrainingPlayerItem::getRunRestTime(int i, int& nMs) const
{
    if (!isValidIndex(i))
        return false;
    nMs = lRuns.at(i)->restTime();
    return true;
}

// An nMaxRuns below 1 means no limit. With nMaxRuns 3 and three runs held, the call is refused. On
// false the caller still owns pRun.
bool TrainingPlayerItem::addRun(Run* pRun)
{
    if (!pRun || (nMaxRuns >= 1 && lRuns.size() >= nMaxRuns))
        return false;
    lRuns.append(pRun);
    return true;
}

bool TrainingPlayerItem::removeRun(int i)
{
    if (!isValidIndex(i))
        return false;
    Run* pRun = lRuns.at(i);
    // The list is changed first so that the hook sees the person without the run.
    lRuns.removeAt(i);
    // Never compared with a run made later at the same address.
    if (pRun == pRestRun)
        stopRestClock();
    // If a later run was removed, the rest run may be the last one again, and its suspended rest
    // goes on.
    resumeRestOfRemovedRuns();
    deleteRuns({pRun});
    return true;
}

// The runs go to the hook last-first, and the list is already empty when the hook sees them.
void TrainingPlayerItem::deleteAllRuns()
{
    QList<Run*> lGoing;
    for (int i = lRuns.size() - 1; i >= 0; --i)
        lGoing.append(lRuns.at(i));
    lRuns.clear();
    stopRestClock();
    deleteRuns(lGoing);
}

// Hands the runs to the caller without the hook or deletion.
QList<Run*> TrainingPlayerItem::releaseRuns()
{
    QList<Run*> lTaken;
    lTaken.swap(lRuns);
    stopRestClock();
    return lTaken;
}

int TrainingPlayerItem::removeUnfinishedRuns()
{
    QList<Run*> lGoing;
    // Walking backwards keeps takeAt from shifting indexes not yet visited.
    for (int i = lRuns.size() - 1; i >= 0; --i) {
        if (!lRuns.at(i)->isFinished())
            lGoing.append(lRuns.takeAt(i));
    }
    resumeRestOfRemovedRuns();
    deleteRuns(lGoing);
    return lGoing.size();
}

bool TrainingPlayerItem::abortRunningRun()
{
    removeUnfinishedRuns();
    // A person whose rest the aborted run had suspended rests on.
    if (eState != State_Resting)
        setState(State_Ready);
    return true;
}

Run* TrainingPlayerItem::lastRun() const
{
    return lRuns.isEmpty() ? nullptr : lRuns.last();
}

// Only the last run can count as running.
int TrainingPlayerItem::runningRunIndex() const
{
    if (lRuns.isEmpty() || lRuns.last()->runState() != Run::RunState_Running)
        return -1;
    return lRuns.size() - 1;
}

// Never true when the run count is unlimited.
bool TrainingPlayerItem::hasAllRuns() const
{
    if (nMaxRuns < 1 || lRuns.size() < nMaxRuns)
        return false;
    return std::all_of(lRuns.cbegin(), lRuns.cend(), [](const Run* pRun) { return pRun->isFinished(); });
}

bool TrainingPlayerItem::lastRunRestTime(int& nMs) const
{
    if (lRuns.isEmpty())
        return false;
    nMs = lRuns.last()->restTime();
    return true;
}

void TrainingPlayerItem::addLastRunRestTime(int nMs)
{
    if (!lRuns.isEmpty())
        lRuns.last()->setRestTime(lRuns.last()->restTime() + nMs);
}

void TrainingPlayerItem::setState(int eNewState)
{
    eState = eNewState;
    // Running suspends the rest: the run that began may still be removed.
    if (eState != State_Resting && eState != State_Running)
        stopRestClock();
}

void TrainingPlayerItem::stopRestClock()
{
    nRestCountedTo = -1;
    nRestCarryMs = 0;
    pRestRun = nullptr;
    nRestSuspendedMs = 0;
}

// The time counted while a later run suspended the rest moves into the carry. The person then
// rests again; eState is set directly so the rest clock is not stopped.
void TrainingPlayerItem::resumeRestOfRemovedRuns()
{
    if (!pRestRun || pRestRun != lastRun() || (eState != State_Running && eState != State_Resting))
        return;
    nRestCarryMs += nRestSuspendedMs;
    nRestSuspendedMs = 0;
    eState = State_Resting;
}

void TrainingPlayerItem::beginRest(qint64 nSince)
{
    nRestCountedTo = nSince;
    nRestCarryMs = 0;
    pRestRun = lastRun();
    nRestSuspendedMs = 0;
}

// Returns true only when whole seconds were added to the last run. nRestCountedTo only moves
// forward, so an earlier nNow counts 0 ms.
bool TrainingPlayerItem::countRest(qint64 nNow)
{
    if (nRestCountedTo < 0)
        return false;
    const qint64 nSpan = qMax<qint64>(0, nNow - nRestCountedTo);
    nRestCountedTo = qMax(nRestCountedTo, nNow);
    const Run* pLast = lastRun();
    // The rest counts only while its run is last and finished.
    if (!pLast || pLast != pRestRun || !pLast->isFinished()) {
        // A later run under way suspends the rest; one that has finished ends it.
        if (pRestRun && pLast && !pLast->isFinished() && lRuns.contains(const_cast<Run*>(pRestRun)))
            nRestSuspendedMs += nSpan;
        else if (pLast != pRestRun)
            stopRestClock();
        return false;
    }
    // For example, a carry of 300 and a span of 1900 make 2200: 2000 ms is added and 200 is
    // carried to the next count.
    const qint64 nTotal = nRestCarryMs + nSpan;
    nRestCarryMs = nTotal % 1000;
    const qint64 nWhole = nTotal - nRestCarryMs;
    if (nWhole == 0)
        return false;
    const qint64 nRest = qint64(pLast->restTime()) + nWhole;
    // The total is clamped to the int range.
    lRuns.last()->setRestTime(static_cast<int>(qMin<qint64>(nRest, std::numeric_limits<int>::max())));
    return true;
}

// Counts up to nNow, then stops counting while keeping the carry and pRestRun, so resumeRest can
// go on from there.
void TrainingPlayerItem::holdRest(qint64 nNow)
{
    countRest(nNow);
    nRestCountedTo = -1;
}

// Restarts only a paused clock, and only for a resting person or one with a rest run.
void TrainingPlayerItem::resumeRest(qint64 nNow)
{
    if (nRestCountedTo < 0 && (eState == State_Resting || pRestRun))
        nRestCountedTo = nNow;
}

bool TrainingPlayerItem::lessBySurnameName(const TrainingPlayerItem* pA, const TrainingPlayerItem* pB)
{
    return Player::lessByName(*pA->pPlayer, *pB->pPlayer);
}

// Runs in lLeaveOut are skipped, and the others are numbered Run_0, Run_1 and so on without gaps.
// The Runs element is left out when no run was written.
int TrainingPlayerItem::writeXml(QDomDocument& oDoc, QDomElement& oElement, const QList<const Run*>& lLeaveOut) const
{
    if (!pPlayer)
        return Status::Failure;
    oElement.setAttribute("Surname", pPlayer->sSurname);
    oElement.setAttribute("Name", pPlayer->sName);
    oElement.setAttribute("id", QString::number(pPlayer->nID));
    oElement.setAttribute("group_id", QString::number(nGroupId));

    QDomElement oDetails = oDoc.createElement("Details");
    // Decimal as the reader takes it back (a row is never negative once placed).
    oDetails.setAttribute("Order", QString::number(nOrder));
    oElement.appendChild(oDetails);

    QDomElement oRuns = oDoc.createElement("Runs");
    int nWritten = 0;
    for (const Run* pRun : lRuns) {
        if (lLeaveOut.contains(pRun))
            continue;
        QDomElement oRun = oDoc.createElement(QString::asprintf("%s%d", "Run_", nWritten++));
        pRun->writeXml(oDoc, oRun);
        oRuns.appendChild(oRun);
    }
    if (nWritten > 0)
        oElement.appendChild(oRuns);
    return Status::Success;
}

// Accepts "Run_" followed by unsigned decimal digits: "Run_12" passes, while "Run_" alone or
// "Run_x" does not.
static bool isRunElementName(const QString& sName)
{
    if (!sName.startsWith("Run_"))
        return false;
    bool bOk = false;
    sName.mid(4).toUInt(&bOk, 10);
    return bOk;
}

// A group_id that does not parse becomes 0. The runs read are appended to those already held.
int TrainingPlayerItem::readXml(const QDomElement* pElement)
{
    if (!pElement || pElement->isNull())
        return Status::Failure;
    bool bOk = false;
    const uint nGroup = pElement->attribute("group_id").toUInt(&bOk, 10);
    nGroupId = bOk ? nGroup : 0;
    if (!pElement->hasChildNodes())
        return Status::Failure;

    for (QDomNode oNode = pElement->firstChild(); !oNode.isNull(); oNode = oNode.nextSibling()) {
        const QString sName = oNode.nodeName();
        if (sName == "Details") {
            // Details without a decimal Order fails the whole read.
            const int nValue = oNode.toElement().attribute("Order").toInt(&bOk, 10);
            if (!bOk)
                return Status::Failure;
            nOrder = nValue;
        } else if (sName == "Runs") {
            for (QDomNode oRunNode = oNode.firstChild(); !oRunNode.isNull(); oRunNode = oRunNode.nextSibling()) {
                if (!isRunElementName(oRunNode.nodeName()))
                    continue;
                const QDomElement oRunElement = oRunNode.toElement();
                int eRunType = -1;
                if (!Run::readRunType(oRunElement, eRunType))
                    return Status::Failure;
                Run* pRun = createRun(pHandler, eRunType);
                if (!pRun)
                    return Status::Failure;
                // A run that cannot be read is deleted here, because nothing owns it yet.
                if (pRun->readXml(oRunElement) != Status::Success) {
                    delete pRun;
                    return Status::Failure;
                }
                // More runs than the template allows: the extra ones are dropped.
                if (!addRun(pRun))
                    delete pRun;
            }
        }
    }
    return Status::Success;
}

// The result tells only whether id parsed; a bad group_id just gives 0.
bool TrainingPlayerItem::readIds(const QDomElement* pElement, TGroupPlayerCombId* pIds)
{
    if (!pElement || pElement->isNull() || !pIds)
        return false;
    bool bOk = false;
    const uint nGroup = pElement->attribute("group_id").toUInt(&bOk, 10);
    pIds->nGroupId = bOk ? nGroup : 0;
    const uint nId = pElement->attribute("id").toUInt(&bOk, 10);
    pIds->nPlayerId = bOk ? nId : 0;
    return bOk;
}
