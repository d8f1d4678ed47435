/*
 * Holds the persons chosen for a training as (group, person) pairs in a QList, in insertion order
 * until sortByName reorders it. addPlayer is the single entry for additions: the exclusive path
 * first drops every pair of the person, so a person stays under one group, while the other path
 * rejects only an identical pair. playerIds and groupIds give distinct ids in first-seen order;
 * comparePlayers and groupLabel build on them. Name order and tag checks use the PlayersDatabase
 * instance; without one, names fall back to id order and the database queries return false.
 */
#include "groupplayercombidlist.h"

#include "player.h"
#include "playersdatabase.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

// What a person id sorts by; looked up once per id rather than once per comparison.
struct TNameKey {
    const Player* pPlayer = nullptr; // null: unknown to the database
    uint nId = 0;
};

TNameKey nameKey(uint nPlayerId)
{
    TNameKey key;
    key.nId = nPlayerId;
    // With no database instance every key stays unknown, so every sort here falls back to plain id
    // order.
    if (PlayersDatabase* pDatabase = PlayersDatabase::instance())
        key.pPlayer = pDatabase->playerById(nPlayerId);
    return key;
}

// Known persons in the persons' order (Player::lessByName, whose last key is the
// id); unknown ids after them, by id. Strict and weak, so the sort never sees a cycle.
bool lessKey(const TNameKey& a, const TNameKey& b)
{
    // One known and one unknown: the known one is less, so lessKey(known, unknown) is true and
    // lessKey(unknown, known) is false.
    if ((a.pPlayer != nullptr) != (b.pPlayer != nullptr))
        return a.pPlayer != nullptr;
    if (a.pPlayer)
        return Player::lessByName(*a.pPlayer, *b.pPlayer);
    return a.nId < b.nId;
}

} // namespace

void GroupPlayerCombIdList::addItem(const TGroupPlayerCombId& item)
{
    // Removing first moves the person to the end: [(1,5),(2,7)] plus {3,5} gives [(2,7),(3,5)].
    removePlayerFromAllGroups(item.nPlayerId);
    lItems.append(item);
}

bool GroupPlayerCombIdList::addPlayer(uint nGroupId, uint nPlayerId, bool bExclusive)
{
    const TGroupPlayerCombId item{nGroupId, nPlayerId};
    if (bExclusive) {
        addItem(item);
        return true;
    }
    // Only here can a person end up under several groups; groupOfPlayer then sees only the first
    // pair.
    if (lItems.contains(item))
        return false;
    lItems.append(item);
    return true;
}

int GroupPlayerCombIdList::addPlayers(uint nGroupId, const QList<uint>& lPlayerIds, bool bExclusive)
{
    int appended = 0;
    for (uint nPlayerId : lPlayerIds) {
        // An exclusive re-add of a present pair still counts: [(1,5)] with addPlayers(1, {5})
        // returns 1 while count() stays 1.
        if (addPlayer(nGroupId, nPlayerId, bExclusive))
            ++appended;
    }
    return appended;
}

void GroupPlayerCombIdList::removePlayerFromAllGroups(uint nPlayerId)
{
    // Erase-remove keeps the remaining pairs in their order.
    lItems.erase(std::remove_if(lItems.begin(), lItems.end(),
                                [nPlayerId](const TGroupPlayerCombId& item) { return item.nPlayerId == nPlayerId; }),
                 lItems.end());
}

void GroupPlayerCombIdList::removeGroup(uint nGroupId)
{
    lItems.erase(std::remove_if(lItems.begin(), lItems.end(),
                                [nGroupId](const TGroupPlayerCombId& item) { return item.nGroupId == nGroupId; }),
                 lItems.end());
}

bool GroupPlayerCombIdList::removeItem(uint nGroupId, uint nPlayerId)
{
    return lItems.removeOne(TGroupPlayerCombId{nGroupId, nPlayerId});
}

bool GroupPlayerCombIdList::contains(uint nGroupId, uint nPlayerId) const
{
    return lItems.contains(TGroupPlayerCombId{nGroupId, nPlayerId});
}

bool GroupPlayerCombIdList::groupOfPlayer(uint nPlayerId, uint& nGroupId) const
{
    for (const TGroupPlayerCombId& item : lItems) {
        if (item.nPlayerId == nPlayerId) {
            nGroupId = item.nGroupId;
            return true;
        }
    }
    return false;
}

namespace {

// The values of one field over the items, each once, in first-seen order.
QList<uint> distinctIds(const QList<TGroupPlayerCombId>& items, uint TGroupPlayerCombId::*field)
{
    // A set beside the list: a club of thousands of persons must not cost a scan per person.
    QList<uint> ids;
    QSet<uint> seen;
    seen.reserve(items.count());
    for (const TGroupPlayerCombId& item : items) {
        // Over nGroupId, pairs (1,5),(2,7),(1,9) give [1,2].
        if (!seen.contains(item.*field)) {
            seen.insert(item.*field);
            ids.append(item.*field);
        }
    }
    return ids;
}

} // namespace

QList<uint> GroupPlayerCombIdList::playerIds() const
{
    return distinctIds(lItems, &TGroupPlayerCombId::nPlayerId);
}

QList<uint> GroupPlayerCombIdList::groupIds() const
{
    return distinctIds(lItems, &TGroupPlayerCombId::nGroupId);
}

int GroupPlayerCombIdList::comparePlayers(const GroupPlayerCombIdList& newList, QList<uint>& lAdded,
                                          QList<uint>& lRemoved) const
{
    // Cleared in every case: callers reuse their lists, and stale ids would be
    // taken for changes.
    lAdded.clear();
    lRemoved.clear();
    const QList<uint> oldIds = playerIds();
    const QList<uint> newIds = newList.playerIds();
    // Compared by person only: person 5 under group 1 in the old list and group 2 in the new
    // appears in neither out-list.
    const QSet<uint> oldSet(oldIds.cbegin(), oldIds.cend());
    const QSet<uint> newSet(newIds.cbegin(), newIds.cend());
    for (uint id : oldIds) {
        if (!newSet.contains(id))
            lRemoved.append(id);
    }
    for (uint id : newIds) {
        if (!oldSet.contains(id))
            lAdded.append(id);
    }
    // 0 means both lists hold the same persons.
    return lAdded.count() + lRemoved.count();
}

bool GroupPlayerCombIdList::groupLabel(QString& label) const
{
    if (lItems.isEmpty())
        return false;
    PlayersDatabase* pDatabase = PlayersDatabase::instance();
    // The label comes from the distinct group ids; no database means false.
    return pDatabase != nullptr && pDatabase->groupLabel(groupIds(), label);
}

bool GroupPlayerCombIdList::findDuplicateRfids(QList<uint>& lPlayerIds) const
{
    if (lItems.count() < 2)
        return false;
    PlayersDatabase* pDatabase = PlayersDatabase::instance();
    if (pDatabase == nullptr)
        return false;
    QHash<uint, QList<int>> pairsByRfid;
    for (int i = 0; i < lItems.count(); ++i) {
        // Tag 0 counts as no tag and never makes a duplicate; each tag collects the indices of its
        // pairs.
        const uint rfid = pDatabase->rfidId(lItems.at(i).nPlayerId, lItems.at(i).nGroupId);
        if (rfid != 0)
            pairsByRfid[rfid].append(i);
    }
    bool found = false;
    for (auto it = pairsByRfid.cbegin(); it != pairsByRfid.cend(); ++it) {
        if (it.value().count() < 2)
            continue;
        found = true;
        for (int i : it.value())
            lPlayerIds.append(lItems.at(i).nPlayerId);
    }
    return found;
}

void GroupPlayerCombIdList::sortByName()
{
    QList<QPair<TNameKey, TGroupPlayerCombId>> keyed;
    keyed.reserve(lItems.count());
    // Keys can tie only for the same person id, since lessByName ends with the id; stable_sort
    // keeps such pairs in their order.
    for (const TGroupPlayerCombId& item : lItems)
        keyed.append(qMakePair(nameKey(item.nPlayerId), item));
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const QPair<TNameKey, TGroupPlayerCombId>& a, const QPair<TNameKey, TGroupPlayerCombId>& b) {
                         return lessKey(a.first, b.first);
                     });
    lItems.clear();
    for (const auto& entry : keyed)
        lItems.append(entry.second);
}

bool lessPlayerIdByName(uint a, uint b)
{
    // Two database lookups per comparison; a whole list sorts cheaper through sortPlayerIdsByName.
    return lessKey(nameKey(a), nameKey(b));
}

void sortPlayerIdsByName(QList<uint>& lPlayerIds)
{
    QList<TNameKey> keys;
    keys.reserve(lPlayerIds.count());
    for (uint id : lPlayerIds)
        keys.append(nameKey(id));
    std::stable_sort(keys.begin(), keys.end(), lessKey);
    // Each key carries its id, so repeated ids come back as often as they went in.
    for (int i = 0; i < keys.count(); ++i)
        lPlayerIds[i] = keys.at(i).nId;
}
