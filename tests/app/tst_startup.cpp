#include "admincenter.h"
#include "applicationhandler.h"
#include "grouppersondialog.h"
#include "mainwindow.h"
#include "player.h"
#include "playergroup.h"
#include "playersdatabase.h"
#include "resultcodes.h"
#include "rfidmanager.h"
#include "testworkdir.h"

#include <QTreeWidget>
#include <QtTest>

// The program's start with persons on disk: the loads write nothing and the
// selection tree is built once, from the loaded groups and persons, not once
// per refresh the loads would announce.
class TestStartup : public QObject
{
    Q_OBJECT

private:
    static QStringList treeLines(const QTreeWidgetItem* item, const QString& indent = QString())
    {
        QStringList lines;
        for (int i = 0; i < item->childCount(); ++i) {
            lines << indent + item->child(i)->text(0);
            lines << treeLines(item->child(i), indent + QStringLiteral("  "));
        }
        return lines;
    }

private slots:
    void initTestCase()
    {
        Q_INIT_RESOURCE(resources);
    }

    void loadsAnnounceNothingAndTheTreeIsBuiltOnce()
    {
        TestWorkDir dir;
        PlayerGroup root(QString(), nullptr, 0);
        QVERIFY(root.createSubGroup(QStringLiteral("Club"), 11));
        QVERIFY(root.findById(11)->createSubGroup(QStringLiteral("Juniors"), 12));
        QVERIFY(QDir().mkpath(QStringLiteral("data/players")));
        QCOMPARE(root.saveGroupsFile(QStringLiteral("data/players/groups.grp")), Status::Success);
        const struct { uint32_t id; const char* surname; uint32_t group; } persons[] = {
            {1, "Adams", 12}, {2, "Brown", 99}}; // Brown names a group the file lacks
        for (const auto& person : persons) {
            Player p(0);
            p.nID = person.id;
            p.sSurname = QString::fromLatin1(person.surname);
            p.setGroupMembership(person.group, true);
            QCOMPARE(p.writeFile(p.makeFileName(QStringLiteral("data/players"), QStringLiteral(".plr"))),
                     Status::Success);
        }
        const QStringList files = QDir(QStringLiteral("data/players")).entryList(QDir::Files);
        QList<QByteArray> bytes;
        for (const QString& file : files)
            bytes << readFileBytes(QStringLiteral("data/players/") + file);

        // The services exist before the program builds on them, so their
        // announcements during the start can be counted.
        PlayersDatabase* db = PlayersDatabase::instance(nullptr);
        RFIDManager* tags = RFIDManager::instance(nullptr);
        int refreshes = 0;
        connect(db, &PlayersDatabase::onRefreshGroups_signal, this, [&] { ++refreshes; });
        connect(db, &PlayersDatabase::onRefreshPlayers_signal, this, [&] { ++refreshes; });
        connect(tags, &RFIDManager::onRefreshView_signal, this, [&] { ++refreshes; });

        ApplicationHandler handler;
        QCOMPARE(refreshes, 0);
        QTreeWidget* tree = handler.mainWindow()->groupPersonDialog()->playersSelectorTree();
        QCOMPARE(treeLines(tree->invisibleRootItem()),
                 (QStringList{"Club", "  Juniors", "    Adams "}));
        QCOMPARE(db->playerCount(), 2);
        // The administration centre shows the loaded groups and persons from the
        // start, before any change announces itself.
        AdminCenter* center = handler.mainWindow()->adminCenter();
        auto* groups = center->findChild<QTreeWidget*>(QStringLiteral("treeWidget_Groups"));
        auto* people = center->findChild<QTreeWidget*>(QStringLiteral("treeWidget_Players"));
        QVERIFY(groups && people);
        QCOMPARE(treeLines(groups->invisibleRootItem()), (QStringList{"Club", "  Juniors"}));
        const QStringList shownPeople = treeLines(people->invisibleRootItem());
        center->onRefreshPlayers_slot();
        QCOMPARE(shownPeople, treeLines(people->invisibleRootItem()));
        QCOMPARE(people->headerItem()->text(0), QStringLiteral("Surname"));
        QCOMPARE(QDir(QStringLiteral("data/players")).entryList(QDir::Files), files);
        for (int i = 0; i < files.size(); ++i)
            QCOMPARE(readFileBytes(QStringLiteral("data/players/") + files.at(i)), bytes.at(i));

        // After the start, changes announce themselves and reach the tree.
        Player* brown = db->playerById(2);
        brown->setGroupMembership(12, true);
        QVERIFY(db->savePlayer(brown));
        QCOMPARE(refreshes, 1);
        QCOMPARE(treeLines(tree->invisibleRootItem()),
                 (QStringList{"Club", "  Juniors", "    Adams ", "    Brown "}));
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
