/*
 * Tests for PlayerGroup, a tree of groups whose root, built with no parent, always has id 0 and a
 * fixed name and alone holds pIndex, the id index used by lookups from any node. createSubGroup
 * and addSubGroup refuse repeated names, ids already in the tree, id 0 and groups that have
 * members. Removal takes a whole subtree out of both the tree and the index, after which its ids
 * are free again. The groups file is saved only through the root. Loading must leave a consistent,
 * fully indexed tree from duplicated, broken, missing or deeply nested input, while reporting
 * dropped groups and logging F and E lines.
 */
#include "playergroup.h"
#include "personstestsupport.h"
#include "resultcodes.h"
#include "servicesfixture.h"

#include <QDateTime>
#include <QDomElement>
#include <QtTest>

// The group tree: attaching, refusals, lookups, in-use flags, removal, and the
// groups file with the broken and hostile contents it must survive.
class TestPlayerGroup : public QObject
{
    Q_OBJECT

private slots:
    void attachingAndRefusals()
    {
        servicesfixture::GuardedWorkDir dir; // an undeclared error line fails the test
        // Without a parent, the name and id passed in are ignored: the group becomes the root with
        // id 0 and the fixed name, and its path is empty.
        PlayerGroup root(QStringLiteral("anything"), nullptr, 99);
        QCOMPARE(root.nID, 0u);
        QCOMPARE(root.sName, QStringLiteral("___top_group___"));
        QVERIFY(root.pIndex);
        QCOMPARE(root.path(QStringLiteral("~")), QString());

        // Passing id 0 asks for a new id; a repeated name is refused, but a name differing only in
        // case is accepted.
        QVERIFY(root.createSubGroup(QStringLiteral("Juniors"), 0));
        QVERIFY(!root.createSubGroup(QStringLiteral("Juniors"), 0));
        QVERIFY(root.createSubGroup(QStringLiteral("juniors"), 0)); // names compare case-sensitively
        QCOMPARE(root.pChildren.size(), 2);
        QVERIFY(root.pChildren.at(0)->nID != 0);
        // Only the root carries an index; sub-groups are looked up through it.
        QVERIFY(!root.pChildren.at(0)->pIndex);

        // Ids taken from the tree are refused, 0 included (it belongs to the root).
        PlayerGroup* juniors = root.pChildren.at(0);
        QVERIFY(!root.createSubGroup(QStringLiteral("Copy"), juniors->nID));
        // zero is given a parent yet refused by addSubGroup, so ownership stays with the test,
        // which deletes it.
        PlayerGroup* zero = new PlayerGroup(QStringLiteral("Zero"), &root, 1);
        zero->nID = 0;
        QVERIFY(!root.addSubGroup(zero));
        delete zero;
        QVERIFY(!root.addSubGroup(nullptr));

        // A group with members takes no sub-groups until the members are gone.
        juniors->setMember(5, true);
        juniors->setMember(5, true);
        QCOMPARE(juniors->lMemberIds, QList<uint32_t>{5});
        QVERIFY(!juniors->createSubGroup(QStringLiteral("U12"), 0));
        // clearMembers on the root also empties juniors, so it works through the whole tree.
        root.clearMembers();
        QVERIFY(juniors->createSubGroup(QStringLiteral("U12"), 0));
        // The index holds the three sub-groups but not the root.
        QCOMPARE(root.pIndex->size(), 3);
    }

    void newIdsAreUniqueAndNeverZero()
    {
        servicesfixture::GuardedWorkDir dir; // an undeclared error line fails the test
        PlayerGroup root(QString(), nullptr, 0);
        // The current millisecond count, cut to 32 bits, is where fifty taken ids are placed; the
        // new id must land after all of them.
        const uint32_t now = static_cast<uint32_t>(QDateTime::currentMSecsSinceEpoch());
        // Occupy a run of ids from now on: new ids must step over all of them.
        for (uint32_t i = 0; i < 50; ++i)
            QVERIFY(root.createSubGroup(QStringLiteral("G%1").arg(i), now + i));
        QVERIFY(root.createSubGroup(QStringLiteral("new"), 0));
        const uint32_t id = root.pChildren.last()->nID;
        QVERIFY(id >= now + 50);
        QVERIFY(id != 0);
    }

    void lookupsAndInUseFlags()
    {
        servicesfixture::GuardedWorkDir dir; // an undeclared error line fails the test
        PlayerGroup root(QString(), nullptr, 0);
        QVERIFY(root.createSubGroup(QStringLiteral("A"), 10));
        PlayerGroup* a = root.findById(10);
        QVERIFY(a->createSubGroup(QStringLiteral("B"), 20));
        PlayerGroup* b = root.findById(20);
        QVERIFY(b->createSubGroup(QStringLiteral("C"), 30));
        PlayerGroup* c = b->findById(30);
        QVERIFY(root.createSubGroup(QStringLiteral("D"), 40));

        // findById searches the whole tree from any node, and 0 answers the root.
        QCOMPARE(c->findById(0), &root);
        QCOMPARE(c->findById(40)->sName, QStringLiteral("D"));
        QVERIFY(!c->findById(99));
        // path joins names from the top-level group down with the given separator, leaving the
        // root out.
        QCOMPARE(b->path(QStringLiteral("~")), QStringLiteral("A~B"));
        QCOMPARE(a->path(QStringLiteral(" -> ")), QStringLiteral("A"));
        // topLevelGroup is the root's child on the way up; the root answers itself.
        QCOMPARE(c->topLevelGroup(), a);
        QCOMPARE(root.topLevelGroup(), &root);
        // ancestorIds lists the parent first and ends with the root's 0.
        QCOMPARE(c->ancestorIds(), (QList<uint32_t>{20, 10, 0}));
        QVERIFY(root.ancestorIds().isEmpty());
        // allGroupIds covers the whole tree from any node, ascending and without 0.
        QCOMPARE(c->allGroupIds(), (QList<uint32_t>{10, 20, 30, 40}));

        root.setGroupsInUse({30, 40}, true);
        QVERIFY(root.isGroupInUse(30) && c->isGroupInUse(40));
        QVERIFY(!root.isGroupInUse(20));
        // isTreeInUse counts a group in use when any group below it is; the root's id and an
        // unknown id answer false.
        QVERIFY(root.isTreeInUse(10)); // C below A is in use
        QVERIFY(!root.isTreeInUse(0));
        QVERIFY(!root.isTreeInUse(99));
        root.setGroupsInUse({30, 40}, false);
        QVERIFY(!root.isTreeInUse(10) && !root.isGroupInUse(40));
    }

    void removingTakesTheSubtreeOutOfTheIndex()
    {
        servicesfixture::GuardedWorkDir dir; // an undeclared error line fails the test
        PlayerGroup root(QString(), nullptr, 0);
        QVERIFY(root.createSubGroup(QStringLiteral("A"), 10));
        QVERIFY(root.findById(10)->createSubGroup(QStringLiteral("B"), 20));
        QVERIFY(root.findById(20)->createSubGroup(QStringLiteral("C"), 30));
        QVERIFY(root.createSubGroup(QStringLiteral("D"), 40));

        // The root and unknown ids cannot be removed; removal works from any node, here D removing
        // A with B and C.
        QVERIFY(!root.removeById(0));
        QVERIFY(!root.removeById(99));
        QVERIFY(root.findById(40)->removeById(10));
        QCOMPARE(root.allGroupIds(), QList<uint32_t>{40});
        QVERIFY(!root.findById(30));
        // 20 belonged to B and is free again once B left the index.
        QVERIFY(root.createSubGroup(QStringLiteral("A again"), 20)); // the id is free again
        // dumpTree prints name(id) with children in braces in insertion order, so "A again"
        // follows D.
        QCOMPARE(dumpTree(&root), QStringLiteral("___top_group___(0){D(40),A again(20)}"));
    }

    void groupsFileRoundTrip()
    {
        servicesfixture::GuardedWorkDir dir; // an undeclared error line fails the test
        PlayerGroup empty(QString(), nullptr, 0);
        // An empty tree writes a single Group element for the root, with no children.
        QCOMPARE(empty.saveGroupsFile(QStringLiteral("empty.grp")), Status::Success);
        const QDomElement top = parseFile(QStringLiteral("empty.grp")).documentElement();
        QCOMPARE(top.tagName(), QStringLiteral("Group"));
        QCOMPARE(top.attribute(QStringLiteral("id")), QStringLiteral("0"));
        QCOMPARE(top.attribute(QStringLiteral("name")), QStringLiteral("___top_group___"));
        QVERIFY(!top.hasChildNodes());

        PlayerGroup root(QString::fromLatin1(PlayerGroup::kRootName), nullptr, 0);
        QVERIFY(root.createSubGroup(QStringLiteral("Club"), 4000000000u));
        PlayerGroup* club = root.findById(4000000000u);
        QVERIFY(club->createSubGroup(QStringLiteral("Jüniors & <Co>"), 2));
        QVERIFY(club->createSubGroup(QStringLiteral("Seniors"), 3));
        QVERIFY(root.findById(2)->createSubGroup(QStringLiteral("U12"), 5));
        QVERIFY(root.createSubGroup(QStringLiteral("School"), 1));
        // saveGroupsFile creates no missing folders; it fails and logs the open error.
        QCOMPARE(root.saveGroupsFile(QStringLiteral("data/players/groups.grp")), Status::Failure); // no folder
        QUENDAL_VERIFY_LOGGED(dir, {QStringLiteral("cannot open data/players/groups.grp for writing: No such file")});
        QVERIFY(QDir().mkpath(QStringLiteral("data/players")));
        QCOMPARE(root.saveGroupsFile(QStringLiteral("data/players/groups.grp")), Status::Success);
        QCOMPARE(club->saveGroupsFile(QStringLiteral("club.grp")), Status::Failure); // only the root saves

        PlayerGroup loaded(QString::fromLatin1(PlayerGroup::kRootName), nullptr, 0);
        QCOMPARE(loaded.loadGroupsFile(QStringLiteral("data/players/groups.grp")), Status::Success);
        // Comparing dumps checks names, ids, nesting and order, including the escaped characters
        // and the id above the signed range.
        QCOMPARE(dumpTree(&loaded), dumpTree(&root));
        QCOMPARE(loaded.allGroupIds(), root.allGroupIds());
        QCOMPARE(loaded.findById(5)->path(QStringLiteral("~")), QStringLiteral("Club~Jüniors & <Co>~U12"));
    }

    void readingSurvivesBadContent_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("tree");
        QTest::addColumn<int>("failureLines");
        QTest::addColumn<int>("dropped"); // groups left out, each counted with its sub-groups
        QTest::addColumn<int>("errorLines"); // one per repeated group

        QTest::newRow("root keeps its id and name")
            << "groups_root_renamed.grp" << Status::Success << "___top_group___(0){Club(11)}" << 0 << 0 << 0;
        // Three repeated groups are dropped, each with one E line, yet the load still succeeds.
        QTest::newRow("duplicate names and ids, id 0, odd element names")
            << "groups_duplicates.grp" << Status::Success
            << "___top_group___(0){Club(11){Juniors(12),Longer element name(15)},juniors(21)}" << 0 << 3 << 3;
        // Two groups are dropped with their subtrees and logged in two F lines, while the rest of
        // the tree loads.
        QTest::newRow("a group without a valid id is skipped with its subtree")
            << "groups_bad_id.grp" << Status::Failure << "___top_group___(0){Club(11){Seniors(13)},School(31)}" << 2
            << 2 << 0;
        QTest::newRow("not XML leaves the tree empty")
            << "groups_truncated.grp" << Status::Failure << "___top_group___(0)" << 1 << 0 << 0;
        QTest::newRow("missing file") << "no_such.grp" << Status::Failure << "___top_group___(0)" << 1 << 0 << 0;
        QTest::newRow("another document element is not a groups file")
            << "groups_wrong_root.grp" << Status::Failure << "___top_group___(0)" << 1 << 0 << 0;
    }

    void readingSurvivesBadContent()
    {
        QFETCH(QString, file);
        QFETCH(int, result);
        QFETCH(QString, tree);
        QFETCH(int, failureLines);
        QFETCH(int, dropped);
        QFETCH(int, errorLines);

        servicesfixture::GuardedWorkDir dir; // an undeclared error line fails the test
        PlayerGroup root(QString::fromLatin1(PlayerGroup::kRootName), nullptr, 0);
        // Starting at -1 shows that loadGroupsFile writes the count even when it fails.
        int nDropped = -1;
        QCOMPARE(root.loadGroupsFile(personsFixture(file), &nDropped), result);
        QCOMPARE(nDropped, dropped);
        QCOMPARE(dumpTree(&root), tree);
        // Every group of the tree is indexed, and nothing that was dropped is.
        QList<uint32_t> treeIds;
        // collect is a std::function so the lambda can call itself; it checks that each child
        // reached by walking the tree is the object the index returns.
        std::function<void(const PlayerGroup*)> collect = [&](const PlayerGroup* g) {
            for (const PlayerGroup* child : g->pChildren) {
                treeIds.append(child->nID);
                QCOMPARE(root.findById(child->nID), child);
                collect(child);
            }
        };
        collect(&root);
        std::sort(treeIds.begin(), treeIds.end());
        // Sorted tree ids must equal allGroupIds, so the index holds nothing that was dropped.
        QCOMPARE(root.allGroupIds(), treeIds);
        const QStringList logged = dir.takeErrors();
        QCOMPARE(linesOf(logged, 'F').size(), failureLines);
        QCOMPARE(linesOf(logged, 'E').size(), errorLines);
    }

    // A groups file nested 20,000 levels once crashed every start.
    void deepGroupsFileIsAFailedLoad()
    {
        servicesfixture::GuardedWorkDir dir; // an undeclared error line fails the test
        // Each of the 10000 levels opens a SubGroups and a SubGroup element, nesting 20000
        // elements below the root.
        QByteArray bytes("<?xml version=\"1.0\"?>\n<Group id=\"0\" name=\"x\">");
        for (int i = 0; i < 10000; ++i)
            bytes += "<SubGroups><SubGroup id=\"" + QByteArray::number(i + 1) + "\" name=\"g\">";
        for (int i = 0; i < 10000; ++i)
            bytes += "</SubGroup></SubGroups>";
        bytes += "</Group>\n";
        QVERIFY(writeFileBytes(QStringLiteral("groups.grp"), bytes));
        PlayerGroup root(QString(), nullptr, 0);
        // The load fails with one F line and keeps no partial tree.
        QCOMPARE(root.loadGroupsFile(QStringLiteral("groups.grp")), Status::Failure);
        QVERIFY(root.pChildren.isEmpty());
        const QStringList logged = dir.takeErrors();
        QCOMPARE(linesOf(logged, 'F').size(), 1);
        QCOMPARE(logged.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestPlayerGroup)
#include "tst_playergroup.moc"
