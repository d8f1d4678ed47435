/*
 * Checks the pure list operations on lists built in memory, then the operations that look persons
 * up through a database loaded into a fresh working folder. Each test gets its own guarded working
 * folder in init, and cleanup deletes the services before that folder is dropped. The helpers
 * pairs and listOf turn a list into (group, person) pairs and back, so every expectation reads as
 * a literal list whose order is checked too. The database tests create their groups and persons
 * first, then query lists that name them.
 */
#include "groupplayercombidlist.h"
#include "player.h"
#include "playergroup.h"
#include "playersdatabase.h"
#include "servicesfixture.h"
#include "systempreferencies.h"
#include "testworkdir.h"

#include <QtTest>

#include <algorithm>
#include <memory>

using servicesfixture::addPerson;

// (group id, person id) pairs in list order.
typedef QList<QPair<uint, uint>> Pairs;

// The selection list of persons: exclusive and plain additions, removals, the
// comparison of two selections, and what it asks of the persons database (name
// order, shared tags, group label).
class TestGroupPlayerCombIdList : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<servicesfixture::GuardedWorkDir> pDir;

    // Reads the items in list order, so a comparison checks order as well as content.
    static Pairs pairs(const GroupPlayerCombIdList& list)
    {
        Pairs result;
        for (const TGroupPlayerCombId& item : list.items())
            result.append(qMakePair(item.nGroupId, item.nPlayerId));
        return result;
    }

    // Plain additions keep a person's pairs in several groups, in the order given, where an
    // exclusive addition would move the person.
    static GroupPlayerCombIdList listOf(const Pairs& items)
    {
        GroupPlayerCombIdList list;
        for (const auto& item : items)
            list.addPlayer(item.first, item.second, false);
        return list;
    }

    // A database with the persons folder and groups file of a fresh working folder.
    static PlayersDatabase* database()
    {
        SystemPreferencies::instance()->load();
        PlayersDatabase* db = PlayersDatabase::instance();
        db->load();
        return db;
    }

    // Finds the new group's id by its name among the parent's children, since addGroup only
    // reports success; 0 when the add fails or no child has that name.
    static uint addGroup(PlayersDatabase* db, uint parentId, const QString& name)
    {
        if (!db->addGroup(parentId, name))
            return 0;
        for (const PlayerGroup* group : db->groupById(parentId)->pChildren) {
            if (group->sName == name)
                return group->nID;
        }
        return 0;
    }

private slots:
    void init() { pDir = std::make_unique<servicesfixture::GuardedWorkDir>(); }

    void cleanup()
    {
        servicesfixture::deleteServices();
        // The working folder goes only after the services are deleted.
        pDir.reset();
    }

    void exclusiveAdditions()
    {
        GroupPlayerCombIdList list;
        // An exclusive addition moves person 7: the pair (5, 7) is dropped and (6, 7) takes its
        // place.
        QVERIFY(list.addPlayer(5, 7));
        QVERIFY(list.addPlayer(6, 7));
        QCOMPARE(pairs(list), (Pairs{{6, 7}}));

        list = listOf({{5, 7}, {5, 8}});
        // Adding an existing pair removes it and appends it again, so (5, 7) moves behind (5, 8).
        list.addItem(TGroupPlayerCombId{5, 7});
        QCOMPARE(pairs(list), (Pairs{{5, 8}, {5, 7}}));

        // Every id is appended, each after dropping the person's earlier pair.
        list.clear();
        // Trace of {1, 2, 1}: (3,1), then (3,2), then 1 again drops (3,1) and appends it; each of
        // the three appends counts.
        QCOMPARE(list.addPlayers(3, {1, 2, 1}), 3);
        QCOMPARE(pairs(list), (Pairs{{3, 2}, {3, 1}}));
        QCOMPARE(list.addPlayers(4, {}), 0);
    }

    void plainAdditions()
    {
        GroupPlayerCombIdList list = listOf({{5, 7}});
        // A plain addition refuses only the exact pair; the same person in another group is
        // accepted.
        QVERIFY(!list.addPlayer(5, 7, false));
        QVERIFY(list.addPlayer(6, 7, false));
        QCOMPARE(pairs(list), (Pairs{{5, 7}, {6, 7}}));
        // 7 is already in group 5 and the second 8 repeats the first, so only one pair is added.
        QCOMPARE(list.addPlayers(5, {7, 8, 8}, false), 1);
        QCOMPARE(pairs(list), (Pairs{{5, 7}, {6, 7}, {5, 8}}));
        // Ids come out once each, in the order first seen.
        QCOMPARE(list.playerIds(), (QList<uint>{7, 8}));
        QCOMPARE(list.groupIds(), (QList<uint>{5, 6}));
    }

    void removalsAndQueries()
    {
        GroupPlayerCombIdList list = listOf({{5, 7}, {6, 8}, {5, 9}});
        GroupPlayerCombIdList copy = list;
        list.removeGroup(5);
        QCOMPARE(pairs(list), (Pairs{{6, 8}}));
        QCOMPARE(copy.count(), 3); // copies are independent

        // Both ids must match: person 7 is in group 5, not 6.
        QVERIFY(!copy.removeItem(6, 7));
        QCOMPARE(copy.count(), 3);
        QVERIFY(copy.removeItem(6, 8));
        QCOMPARE(pairs(copy), (Pairs{{5, 7}, {5, 9}}));

        copy = listOf({{1, 7}, {2, 8}, {3, 7}});
        QVERIFY(copy.contains(3, 7));
        QVERIFY(!copy.contains(2, 7));
        uint group = 99;
        // The first pair of the person decides: group 1, not 3; on a miss the output keeps its
        // value.
        QVERIFY(copy.groupOfPlayer(7, group));
        QCOMPARE(group, 1u);
        group = 99;
        QVERIFY(!copy.groupOfPlayer(4, group));
        QCOMPARE(group, 99u);
        copy.removePlayerFromAllGroups(7);
        QCOMPARE(pairs(copy), (Pairs{{2, 8}}));
    }

    void comparePlayers_data()
    {
        QTest::addColumn<Pairs>("oldList");
        QTest::addColumn<Pairs>("newList");
        QTest::addColumn<QList<uint>>("added");
        QTest::addColumn<QList<uint>>("removed");
        // Group ids are ignored: added are persons only in the new list, removed those only in the
        // old one, and the count is their sum.
        QTest::newRow("one in, one out") << Pairs{{1, 10}, {1, 11}} << Pairs{{2, 11}, {2, 12}} << QList<uint>{12}
                                         << QList<uint>{10};
        QTest::newRow("new list empty") << Pairs{{1, 10}, {2, 11}} << Pairs{} << QList<uint>{}
                                        << QList<uint>{10, 11};
        QTest::newRow("old list empty") << Pairs{} << Pairs{{1, 12}, {1, 10}} << QList<uint>{12, 10}
                                        << QList<uint>{};
        QTest::newRow("group move is no change") << Pairs{{1, 10}} << Pairs{{2, 10}} << QList<uint>{}
                                                 << QList<uint>{};
        // Old persons 10, 11, 10 and new 12, 12, 13, 12 give added 12, 13 and removed 10, 11, each
        // once.
        QTest::newRow("ids in several groups, each once, first seen first")
            << Pairs{{1, 10}, {2, 11}, {3, 10}} << Pairs{{2, 12}, {3, 12}, {2, 13}, {4, 12}} << QList<uint>{12, 13}
            << QList<uint>{10, 11};
        QTest::newRow("both empty") << Pairs{} << Pairs{} << QList<uint>{} << QList<uint>{};
    }

    void comparePlayers()
    {
        QFETCH(Pairs, oldList);
        QFETCH(Pairs, newList);
        QFETCH(QList<uint>, added);
        QFETCH(QList<uint>, removed);
        // Stale content from an earlier call must not survive into the answer.
        QList<uint> outAdded{77, 78};
        QList<uint> outRemoved{79};
        QCOMPARE(listOf(oldList).comparePlayers(listOf(newList), outAdded, outRemoved), added.size() + removed.size());
        QCOMPARE(outAdded, added);
        QCOMPARE(outRemoved, removed);
    }

    void nameOrder()
    {
        PlayersDatabase* db = database();
        const uint bakerAnna = addPerson("Baker", "Anna");
        const uint bakerLower = addPerson("Baker", "anna");
        const uint adams = addPerson("Adams", "Zoe");
        const uint twinA = addPerson("Twin", "Same");
        const uint twinB = addPerson("Twin", "Same");
        // Two unknown ids at both ends of the range show that unknown ids sort by id after every
        // known one.
        const uint unknownLow = 1;
        const uint unknownHigh = 0xFFFFFF00u;
        QVERIFY(!db->playerById(unknownLow) && !db->playerById(unknownHigh));
        QCOMPARE(db->playerCount(), 5);

        // Expected order: surname first, then first name with "Anna" before "anna", equal names by
        // id, unknown ids last.
        QList<uint> ids{unknownHigh, twinB, bakerLower, unknownLow, twinA, bakerAnna, adams};
        sortPlayerIdsByName(ids);
        const QList<uint> expected{adams, bakerAnna, bakerLower, std::min(twinA, twinB), std::max(twinA, twinB),
                                   unknownLow, unknownHigh};
        QCOMPARE(ids, expected);

        // A strict weak order over known and unknown ids alike.
        for (uint a : expected) {
            QVERIFY(!lessPlayerIdByName(a, a));
            for (uint b : expected) {
                if (lessPlayerIdByName(a, b))
                    QVERIFY2(!lessPlayerIdByName(b, a), "asymmetry");
                for (uint c : expected) {
                    if (lessPlayerIdByName(a, b) && lessPlayerIdByName(b, c))
                        QVERIFY2(lessPlayerIdByName(a, c), "transitivity");
                }
            }
        }

        GroupPlayerCombIdList list;
        list.addPlayer(4, unknownLow);
        list.addPlayer(3, bakerLower);
        list.addPlayer(2, adams);
        list.addPlayer(1, bakerAnna);
        // Pairs follow their person's name; the group id plays no part.
        list.sortByName();
        QCOMPARE(pairs(list), (Pairs{{2, adams}, {1, bakerAnna}, {3, bakerLower}, {4, unknownLow}}));
    }

    void duplicateRfids()
    {
        PlayersDatabase* db = database();
        const uint team = addGroup(db, 0, "Team");
        const uint other = addGroup(db, 0, "Other");
        // The fourth argument is the tag of the person in that group, 0 for none.
        const uint a = addPerson("A", "", team, 4);
        const uint b = addPerson("B", "", team, 4);
        const uint c = addPerson("C", "", team, 0);
        const uint d = addPerson("D", "", team, 0);
        const uint e = addPerson("E", "", other, 4);
        QCOMPARE(db->rfidId(a, team), 4u);

        // A list without duplicates returns false and leaves the output as it was.
        QList<uint> found{42};
        GroupPlayerCombIdList single;
        single.addPlayer(team, a);
        QVERIFY(!single.findDuplicateRfids(found));
        QCOMPARE(found, QList<uint>{42});

        GroupPlayerCombIdList three = listOf({{team, a}, {team, b}, {team, c}});
        found.clear();
        // a and b share tag 4 while c has none; the order found is not fixed, hence the sort.
        QVERIFY(three.findDuplicateRfids(found));
        std::sort(found.begin(), found.end());
        QCOMPARE(found, (QList<uint>{std::min(a, b), std::max(a, b)}));

        // No tag is no duplicate; the pair's group picks the tag (e has none in Team).
        found.clear();
        QVERIFY(!listOf({{team, c}, {team, d}, {team, e}}).findDuplicateRfids(found));
        QVERIFY(found.isEmpty());
        // e's tag 4 in Other matches a's tag 4 in Team, so tags clash across groups too.
        QVERIFY(listOf({{team, a}, {other, e}}).findDuplicateRfids(found));
    }

    void groupLabel()
    {
        PlayersDatabase* db = database();
        const uint club = addGroup(db, 0, "Club");
        const uint juniors = addGroup(db, club, "Juniors");
        const uint seniors = addGroup(db, club, "Seniors");
        const uint guests = addGroup(db, 0, "Guests");
        QVERIFY(club && juniors && seniors && guests);

        QString label = QStringLiteral("untouched");
        QVERIFY(!GroupPlayerCombIdList().groupLabel(label));
        // Juniors and Seniors share the parent Club, whose name becomes the label.
        QVERIFY(listOf({{juniors, 1}, {seniors, 2}}).groupLabel(label));
        QCOMPARE(label, QStringLiteral("Club"));
        // Groups without a common parent give the label "MixGroup".
        QVERIFY(listOf({{juniors, 1}, {guests, 2}}).groupLabel(label));
        QCOMPARE(label, QStringLiteral("MixGroup"));
    }
};


// Runs the slots in a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestGroupPlayerCombIdList)
#include "tst_groupplayercombidlist.moc"
