// The persons of the training: the list in results-table order, the database's
// "in use" flags and groups, and the "Players" element of the training file.
#include "trainingplayershandler.h"

#include "logger.h"
#include "player.h"
#include "playersdatabase.h"

#include <QDomDocument>
#include <QDomElement>
#include <QHash>
#include <QSet>

#include <algorithm>

TrainingPlayerItem* TrainingPlayersHandler::addPlayer(Player* pPlayer)
{
    if (!pPlayer || playerItemById(pPlayer->nID))
        return nullptr;
    return appendItem(pPlayer);
}

TrainingPlayerItem* TrainingPlayersHandler::appendItem(Player* pPlayer)
{
    TrainingPlayerItem* pItem = createItem(pPlayer);
    pItem->setOrder(lPlayers.size());
    lPlayers.append(pItem);
    return pItem;
}

TrainingPlayerItem* TrainingPlayersHandler::appendTrainingOnlyItem(const TFilePerson& oPerson)
{
    auto pRecord = std::make_unique<Player>();
    pRecord->nID = oPerson.sIds.nPlayerId;
    pRecord->sSurname = oPerson.sSurname;
    pRecord->sName = oPerson.sName;
    SYSLOG_FUNC('I', "person %u (%s) is not in the persons database; taken from the training file",
                pRecord->nID, qUtf8Printable(pRecord->displayName()));
    TrainingPlayerItem* pItem = createItem(std::move(pRecord));
    // No group of the database holds the person: no tag chooses it, none is shown.
    pItem->setRfidUnique(false);
    pItem->setOrder(lPlayers.size());
    lPlayers.append(pItem);
    return pItem;
}

bool TrainingPlayersHandler::removePlayer(uint nPlayerID, bool bForce)
{
    TrainingPlayerItem* pItem = playerItemById(nPlayerID);
    if (!pItem || (!bForce && pItem->runCount() > 0))
        return false;
    if (pItem->player())
        pItem->player()->bInUse = false;
    lPlayers.removeOne(pItem);
    if (pNextPlayer == pItem)
        pNextPlayer = nullptr;
    // The current person may leave too (a forced removal): never keep a dangling one.
    if (pCurrentPlayer == pItem)
        pCurrentPlayer = nullptr;
    delete pItem;
    for (int i = 0; i < lPlayers.size(); ++i)
        lPlayers.at(i)->setOrder(i);
    return true;
}

bool TrainingPlayersHandler::sortPlayers()
{
    std::stable_sort(lPlayers.begin(), lPlayers.end(), &TrainingPlayerItem::lessBySurnameName);
    for (int i = 0; i < lPlayers.size(); ++i)
        lPlayers.at(i)->setOrder(i);
    return true;
}

void TrainingPlayersHandler::clearPlayers()
{
    emit onRenderer_UpdatePlayerItem_signal(nullptr);
    pCurrentPlayer = nullptr;
    pNextPlayer = nullptr;
    pHeldRun = nullptr;
    pPendingRun = nullptr;
    const QList<TrainingPlayerItem*> lGoing = lPlayers;
    lPlayers.clear();
    for (TrainingPlayerItem* pItem : lGoing) {
        // The record stays in the database: it must not stay marked as taking part.
        if (pItem->player())
            pItem->player()->bInUse = false;
        delete pItem;
    }
}

TrainingPlayerItem* TrainingPlayersHandler::playerItem(int nRow) const
{
    return (nRow >= 0 && nRow < lPlayers.size()) ? lPlayers.at(nRow) : nullptr;
}

TrainingPlayerItem* TrainingPlayersHandler::playerItemById(uint nPlayerID) const
{
    for (TrainingPlayerItem* pItem : lPlayers) {
        if (pItem->player() && pItem->player()->nID == nPlayerID)
            return pItem;
    }
    return nullptr;
}

GroupPlayerCombIdList TrainingPlayersHandler::groupPlayerCombIds() const
{
    GroupPlayerCombIdList lList;
    for (const TrainingPlayerItem* pItem : lPlayers) {
        if (pItem->player())
            lList.addPlayer(pItem->groupId(), pItem->player()->nID);
    }
    return lList;
}

bool TrainingPlayersHandler::groupName(QString& sName) const
{
    return groupPlayerCombIds().groupLabel(sName);
}

bool TrainingPlayersHandler::setPlayers(const GroupPlayerCombIdList& lGroupPlayers, bool bForce)
{
    abortCurrentRun();
    commandMeassuringState(Training::Ready);
    pCurrentPlayer = nullptr;
    emit onPlayerHighlight_signal(static_cast<uint>(-1));
    emit onRenderer_UpdatePlayerItem_signal(nullptr);
    emit onRenderer_UpdateRun_signal(nullptr, nullptr);

    QList<uint> lAdded;
    QList<uint> lRemoved;
    groupPlayerCombIds().comparePlayers(lGroupPlayers, lAdded, lRemoved);

    // Each person's group (its first pair) and the persons present, looked up
    // once: a whole club chosen at once must not cost a scan per person.
    QHash<uint, uint> groupOf;
    groupOf.reserve(lGroupPlayers.count());
    for (const TGroupPlayerCombId& pair : lGroupPlayers.items()) {
        if (!groupOf.contains(pair.nPlayerId))
            groupOf.insert(pair.nPlayerId, pair.nGroupId);
    }
    QSet<uint> present;
    present.reserve(lPlayers.size() + lAdded.size());
    for (const TrainingPlayerItem* pItem : qAsConst(lPlayers)) {
        if (pItem->player())
            present.insert(pItem->player()->nID);
    }

    PlayersDatabase* pDatabase = PlayersDatabase::instance();
    for (uint nId : qAsConst(lAdded)) {
        Player* pPlayer = pDatabase->playerById(nId);
        if (!pPlayer || present.contains(pPlayer->nID))
            continue;
        TrainingPlayerItem* pItem = appendItem(pPlayer);
        present.insert(pPlayer->nID);
        pPlayer->bInUse = true;
        pItem->setGroupId(groupOf.value(nId, 0u));
    }
    for (uint nId : qAsConst(lRemoved)) {
        if (removePlayer(nId, bForce))
            emit onRenderer_UpdatePlayerItem_signal(nullptr);
    }

    for (TrainingPlayerItem* pItem : qAsConst(lPlayers)) {
        const auto it = pItem->player() ? groupOf.constFind(pItem->player()->nID) : groupOf.constEnd();
        if (it != groupOf.constEnd())
            pItem->setGroupId(it.value());
    }
    updateRfidUnique();

    if (lPlayers.size() >= 2)
        sortPlayers();
    pDatabase->setGroupsInUse(lGroupPlayers.groupIds(), true);

    abortCurrentRun();
    commandMeassuringState(Training::Ready);
    emit onRefreshTable_signal();
    markEdited();
    return true;
}

void TrainingPlayersHandler::updateRfidUnique()
{
    // Shared tags among the persons the training really has: persons kept for
    // their runs count, persons the database did not know do not.
    QList<uint> lDuplicates;
    if (!groupPlayerCombIds().findDuplicateRfids(lDuplicates))
        lDuplicates.clear();
    const QSet<uint> duplicates(lDuplicates.cbegin(), lDuplicates.cend());
    for (TrainingPlayerItem* pItem : qAsConst(lPlayers))
        pItem->setRfidUnique(!(pItem->player() && duplicates.contains(pItem->player()->nID))
                             && !pItem->isTrainingOnly());
}

void TrainingPlayersHandler::onPersonsChanged_slot()
{
    // Tags are given and taken in the administration while a training runs.
    updateRfidUnique();
}

TResult TrainingPlayersHandler::writePlayers(QDomDocument& oDoc, QDomElement& oPlayers) const
{
    // Measuring goes on through a save: a run under way (every runner's on the
    // course, not only the current person's) has no result yet, and the next
    // save writes it once it has finished.
    QList<const Run*> lUnderWay;
    for (const Run* pRun : runsOnCourse())
        lUnderWay.append(pRun);
    if (pPendingRun && !pPendingRun->isFinished() && !lUnderWay.contains(pPendingRun.data()))
        lUnderWay.append(pPendingRun.data());
    for (const TrainingPlayerItem* pItem : lPlayers) {
        QDomElement oPlayer = oDoc.createElement("Player");
        if (pItem->writeXml(oDoc, oPlayer, lUnderWay) != Status::Success) {
            SYSLOG_FUNC('E', "a person of the training has no record; the training is not written");
            return Result::Failed;
        }
        oPlayers.appendChild(oPlayer);
    }
    return Result::Done;
}

TResult TrainingPlayersHandler::readPersons(const QDomElement* pPlayers, std::vector<TFilePerson>& lPersons,
                                            QString* pWhy)
{
    lPersons.clear();
    if (!pPlayers)
        return Result::BadArgument;
    auto failed = [pWhy](const QString& sWhy) {
        if (pWhy)
            *pWhy = sWhy;
        return Result::Failed;
    };
    bool bOk = false;
    const uint nDefaultGroup = pPlayers->attribute("GroupId").toUInt(&bOk);
    const uint nGroupDefault = bOk ? nDefaultGroup : 0u;
    for (QDomElement oPlayer = pPlayers->firstChildElement("Player"); !oPlayer.isNull();
         oPlayer = oPlayer.nextSiblingElement("Player")) {
        TFilePerson oPerson;
        oPerson.sSurname = oPlayer.attribute(QStringLiteral("Surname"));
        oPerson.sName = oPlayer.attribute(QStringLiteral("Name"));
        const QString sWho = (oPerson.sSurname + QLatin1Char(' ') + oPerson.sName).trimmed();
        if (!TrainingPlayerItem::readIds(&oPlayer, &oPerson.sIds))
            return failed(QStringLiteral("The entry of %1 has no usable id.").arg(sWho));
        if (oPerson.sIds.nGroupId == 0)
            oPerson.sIds.nGroupId = nGroupDefault;
        // No limit on the runs: the caller learns how many the file holds.
        oPerson.pRead = std::make_unique<TrainingPlayerItem>(nullptr, nullptr, 0);
        if (oPerson.pRead->readXml(&oPlayer) != Status::Success) {
            const int nRead = oPerson.pRead->runCount();
            if (nRead == 0)
                return failed(QStringLiteral("The entry of %1 (person %2) cannot be read.")
                                  .arg(sWho)
                                  .arg(oPerson.sIds.nPlayerId));
            return failed(QStringLiteral("The entry of %1 (person %2) cannot be read past run %3.")
                              .arg(sWho)
                              .arg(oPerson.sIds.nPlayerId)
                              .arg(nRead));
        }
        lPersons.push_back(std::move(oPerson));
    }
    return Result::Done;
}

void TrainingPlayersHandler::takePersons(std::vector<TFilePerson>& lPersons)
{
    clearPlayers();
    GroupPlayerCombIdList lList;
    for (const TFilePerson& oPerson : lPersons)
        lList.addPlayer(oPerson.sIds.nGroupId, oPerson.sIds.nPlayerId);

    if (!lList.isEmpty()) {
        emit onPlayerSelectorTree_SelectGroupPlayers_signal(lList);
        setPlayers(lList, true);
        QHash<uint, TrainingPlayerItem*> itemById;
        itemById.reserve(lPlayers.size());
        for (TrainingPlayerItem* pItem : qAsConst(lPlayers)) {
            if (pItem->player() && !itemById.contains(pItem->player()->nID))
                itemById.insert(pItem->player()->nID, pItem);
        }
        QSet<uint> lTaken;
        for (TFilePerson& oPerson : lPersons) {
            const uint nId = oPerson.sIds.nPlayerId;
            TrainingPlayerItem* pItem = itemById.value(nId, nullptr);
            if (!pItem) {
                // Deleted from the database since the training was saved: the
                // person's runs are still the training's, shown, exported and
                // saved back under the names the file stores.
                if (nId == 0) {
                    SYSLOG_FUNC('E', "a Player element has the id 0; it is skipped");
                    continue;
                }
                pItem = appendTrainingOnlyItem(oPerson);
                itemById.insert(nId, pItem);
            }
            // A second element of one person would add its runs to the first's.
            if (lTaken.contains(nId)) {
                SYSLOG_FUNC('E', "person %u is listed twice; the second entry is skipped", nId);
                continue;
            }
            lTaken.insert(nId);
            pItem->setOrder(oPerson.pRead->order());
            // More runs than the template allows: the extra ones are dropped.
            for (Run* pRun : oPerson.pRead->releaseRuns()) {
                pRun->setParent(this);
                if (!pItem->addRun(pRun))
                    delete pRun;
            }
            pItem->setGroupId(oPerson.sIds.nGroupId);
        }
        if (lPlayers.size() >= 2)
            sortPlayers();
    }
    emit onRefreshTable_signal();
}

TResult TrainingPlayersHandler::readPlayers(const QDomElement* pPlayers)
{
    if (!pPlayers)
        return Result::BadArgument;
    std::vector<TFilePerson> lPersons;
    QString sWhy;
    if (readPersons(pPlayers, lPersons, &sWhy) != Result::Done) {
        SYSLOG_FUNC('E', "the persons are not read, nothing of them is taken: %s", qUtf8Printable(sWhy));
        return Result::Failed;
    }
    takePersons(lPersons);
    return Result::Done;
}
