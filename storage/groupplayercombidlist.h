#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

// One person chosen for a training, with the group under which it was chosen
// (the group selects the person's RFID tag and names the training's group).
struct TGroupPlayerCombId {
    uint nGroupId = 0;
    uint nPlayerId = 0;

    bool operator==(const TGroupPlayerCombId& other) const
    {
        return nGroupId == other.nGroupId && nPlayerId == other.nPlayerId;
    }
    bool operator!=(const TGroupPlayerCombId& other) const { return !(*this == other); }
};

// The persons chosen for a training as (group id, person id) pairs in the order
// of insertion. Every addition of the system is exclusive, so a person is held
// under one group at a time. A value type.
class GroupPlayerCombIdList
{
public:
    // Removes every pair of the pair's person, then appends the pair.
    void addItem(const TGroupPlayerCombId& item);
    // Exclusive: as addItem, always true. Otherwise appends only an absent pair
    // (false when it is already there).
    bool addPlayer(uint nGroupId, uint nPlayerId, bool bExclusive = true);
    // addPlayer for each id in order; the number of pairs appended.
    int addPlayers(uint nGroupId, const QList<uint>& lPlayerIds, bool bExclusive = true);
    void removePlayerFromAllGroups(uint nPlayerId);
    void removeGroup(uint nGroupId);
    // Removes the first equal pair; false when there is none.
    bool removeItem(uint nGroupId, uint nPlayerId);
    void clear() { lItems.clear(); }

    bool contains(uint nGroupId, uint nPlayerId) const;
    // Group of the person's first pair; false (and nGroupId untouched) when absent.
    bool groupOfPlayer(uint nPlayerId, uint& nGroupId) const;
    QList<uint> playerIds() const;
    QList<uint> groupIds() const;
    // Person ids that newList adds to and removes from this list (group moves are
    // no change); both out-lists are cleared first. Returns their total size.
    int comparePlayers(const GroupPlayerCombIdList& newList, QList<uint>& lAdded, QList<uint>& lRemoved) const;
    // Name of the single common top-level group, "MixGroup" for several; false when empty.
    bool groupLabel(QString& label) const;
    // Appends the person ids of pairs that share a non-zero RFID item id with
    // another pair; true when there were any.
    bool findDuplicateRfids(QList<uint>& lPlayerIds) const;
    // Orders the pairs by their persons' names (see lessPlayerIdByName).
    void sortByName();

    int count() const { return lItems.count(); }
    bool isEmpty() const { return lItems.isEmpty(); }
    const TGroupPlayerCombId& at(int i) const { return lItems.at(i); }
    const QList<TGroupPlayerCombId>& items() const { return lItems; }

    bool operator==(const GroupPlayerCombIdList& other) const { return lItems == other.lItems; }
    bool operator!=(const GroupPlayerCombIdList& other) const { return lItems != other.lItems; }

private:
    QList<TGroupPlayerCombId> lItems;
};

// Strict weak order of person ids by name: persons known to the persons database
// by surname, then first name (case-sensitive), then id; unknown ids after all
// known ones, by id.
bool lessPlayerIdByName(uint a, uint b);
void sortPlayerIdsByName(QList<uint>& lPlayerIds);

Q_DECLARE_METATYPE(TGroupPlayerCombId)
Q_DECLARE_METATYPE(TGroupPlayerCombId*)
Q_DECLARE_METATYPE(GroupPlayerCombIdList)
Q_DECLARE_METATYPE(GroupPlayerCombIdList*)
