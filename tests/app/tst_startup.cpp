/*
 * Checks what a full start of the program, an ApplicationHandler built in a fresh TestWorkDir,
 * does to the files it finds and to the widgets it fills. Each test plants files, builds the
 * handler, then compares either the folders, through snapshot's sorted path-and-bytes lines, or
 * the trees, through treeLines' indented text lines, against what was planted. The hostile-files
 * test works from a "work" subfolder so that planted links can reach an "outside" sibling whose
 * snapshot must not change. The last test creates the players database and tag manager before the
 * handler, so that signals emitted during the start can be counted.
 */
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

#include <QDirIterator>
#include <QTreeWidget>
#include <QtTest>

// The program's start with persons on disk: the loads write nothing and the
// selection tree is built once, from the loaded groups and persons, not once
// per refresh the loads would announce.
class TestStartup : public QObject
{
    Q_OBJECT

private:
    // Walks depth first and lists each child's column-0 text before its own children, indented two
    // more spaces; the item itself is left out, so the invisible root yields just the visible
    // tree, e.g. Club > Juniors > Adams gives "Club", "  Juniors", "    Adams ".
    static QStringList treeLines(const QTreeWidgetItem* item, const QString& indent = QString())
    {
        QStringList lines;
        for (int i = 0; i < item->childCount(); ++i) {
            lines << indent + item->child(i)->text(0);
            lines << treeLines(item->child(i), indent + QStringLiteral("  "));
        }
        return lines;
    }


    // Every file below the folder with its bytes (links as their target's name).
    static QStringList snapshot(const QString& folder)
    {
        QStringList lines;
        // Hidden and System are needed so dot-named files such as ".~x.saving" and dangling links
        // are listed; NoDotAndDotDot keeps the walk from revisiting the folder or its parent.
        QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo info(it.next());
            // Relative paths let a snapshot of the same folder taken before and after the start be
            // compared line by line.
            QString line = QDir(folder).relativeFilePath(info.filePath());
            // Tested before isFile, which follows links: a link is recorded by its target name and
            // the target's bytes are never read through it.
            if (info.isSymLink())
                line += QStringLiteral(" -> ") + info.symLinkTarget();
            else if (info.isFile())
                line += QLatin1Char(' ') + QString::fromLatin1(readFileBytes(info.filePath()).toBase64());
            lines << line;
        }
        // Sorted because QDirIterator gives no fixed order.
        lines.sort();
        return lines;
    }

private slots:
    void initTestCase()
    {
        Q_INIT_RESOURCE(resources);
    }

    void hostileFilesAreReadNotRewritten_data()
    {
        QTest::addColumn<QStringList>("lFiles"); // "path=content", "path/" a folder, "path@target" a link
        const QString sPerson = QStringLiteral("data/players/P_1.plr=<Player><ID value=\"1\"/><Details Surname=\"P\"/>"
                                               "<Groups><Group_0 id=\"5\" RFID=\"0\"/></Groups></Player>");
        // Each file the start reads is a directory instead, so any attempt to read or replace it
        // meets a folder.
        QTest::newRow("folders where files belong")
            << QStringList{"settings.dat/", "data/players/groups.grp/", "data/rfid.dat/", "data/players/Q_2.plr/",
                           "data/templates/T.tmpl/"};
        QTest::newRow("empty files") << QStringList{"settings.dat=", "data/players/groups.grp=", "data/rfid.dat=",
                                                    "data/players/Q_2.plr=", "data/templates/T.tmpl="};
        // The person row is sPerson without its last 20 characters, so the XML ends inside the
        // Groups element.
        QTest::newRow("files cut short")
            << QStringList{"settings.dat=<SystemPreferencies><MeassurementSystem System=\"Met",
                           "data/players/groups.grp=<Group><SubGroups><SubGroup name=\"A\" id=\"5\"/>",
                           "data/rfid.dat=<RFID><Details><Item alias=\"x\" code=\"1A\" ID=\"3\"/>",
                           sPerson.left(sPerson.size() - 20), "data/templates/T.tmpl=<Template><TemplateDetails name="};
        QTest::newRow("values past every range")
            << QStringList{"settings.dat=<SystemPreferencies><AudioStartSignals Long_MinimalTime=\"-2147483648\">"
                           "<Short Frequency=\"-1\" TimeOffset=\"2147483647\" Time1_ON=\"-1\" Time1_OFF=\"99999999\" "
                           "Time2_ON=\"0\" Time2_OFF=\"0\" Time3_ON=\"0\" Time3_OFF=\"0\"/></AudioStartSignals>"
                           "<RFConfig Norm=\"EU\" Channel=\"2147483647\"/>"
                           "<ExternalDisplay BacklightEnabled=\"-5\" BacklightValue=\"2147483647\"/></SystemPreferencies>",
                           "data/players/groups.grp=<Group><SubGroups><SubGroup name=\"../x\" id=\"0\"/>"
                           "<SubGroup name=\"A\" id=\"4294967295\"/><SubGroup name=\"B\" id=\"4294967295\"/>"
                           "</SubGroups></Group>",
                           "data/rfid.dat=<RFID><Details><Item alias=\"x\" code=\"FFFFFFFFFFFFFFFFFF\" ID=\"3\"/>"
                           "<Item alias=\"y\" code=\"1\" ID=\"3\"/><Item alias=\"y\" code=\"1\" ID=\"4\"/></Details></RFID>",
                           "data/players/Q_2.plr=<Player><ID value=\"4294967295\"/><Details Surname=\"/etc/passwd\" "
                           "Height_cm=\"-2147483648\" Weight_kg=\"nan\"/><Picture Path=\"../../x.png\"/>"
                           "<Groups><Group_0 id=\"0\"/><Group_1 id=\"4294967295\" RFID=\"-1\"/></Groups></Player>",
                           "data/templates/T.tmpl=<Template><TemplateDetails name=\"T\" nrOfStation=\"10\" nrOfRuns=\"2147483647\" "
                           "restTime=\"2147483647\" tempoEnabled=\"1\" audioEnabled=\"1\" totalDistance=\"-1\" "
                           "lapRunNrOfLaps=\"2147483647\" startType=\"normal\" runType=\"lap\"/></Template>"};
        // Link targets are relative to the link's own folder: from work/data/players, "../../../"
        // reaches the folder above work, where "outside" lies; rfid.dat points at a file that does
        // not exist.
        QTest::newRow("links to files outside")
            << QStringList{"../outside/settings.dat=<SystemPreferencies/>", "settings.dat@../outside/settings.dat",
                           "../outside/groups.grp=<Group><SubGroups>", "data/players/groups.grp@../../../outside/groups.grp",
                           "../outside/p.plr=<Player><ID value=\"7\"/></Player>", "data/players/R_7.plr@../../../outside/p.plr",
                           "data/rfid.dat@../../outside/missing.dat"};
        // The person and template folders exist as plain files, so the start cannot list or create
        // anything in them.
        QTest::newRow("a persons folder that is a file") << QStringList{"data/players=x", "data/templates=y"};
    }

    // A start over broken, cut or planted files logs and goes on with what it could
    // read; it rewrites none of them and writes nothing outside the working folder.
    void hostileFilesAreReadNotRewritten()
    {
        QFETCH(QStringList, lFiles);
        TestWorkDir outer;
        QVERIFY(QDir().mkpath(QStringLiteral("work")));
        QVERIFY(QDir::setCurrent(QStringLiteral("work")));
        // A trailing '/' plants a folder; an '@' before any '=' plants a link; otherwise the text
        // is split at the first '=' into path and content, which may be empty, as in
        // "settings.dat=".
        for (const QString& sEntry : lFiles) {
            const int nLink = sEntry.indexOf(QLatin1Char('@'));
            const int nEq = sEntry.indexOf(QLatin1Char('='));
            if (sEntry.endsWith(QLatin1Char('/'))) {
                QVERIFY(QDir().mkpath(sEntry));
            } else if (nLink > 0 && (nEq < 0 || nLink < nEq)) {
                const QString sPath = sEntry.left(nLink);
                // QFile::link does not create the link's folder, so it is made first.
                QVERIFY(QDir().mkpath(QFileInfo(sPath).path()));
                QVERIFY(QFile::link(sEntry.mid(nLink + 1), sPath));
            } else {
                QVERIFY(writeFileBytes(sEntry.left(nEq), sEntry.mid(nEq + 1).toUtf8()));
            }
        }
        // Rows without links have no "outside" folder; both snapshots are then empty lists and
        // still compare.
        const QStringList lOutside = snapshot(outer.filePath(QStringLiteral("outside")));
        const QStringList lBefore = snapshot(QStringLiteral("."));
        {
            ApplicationHandler handler;
            QCoreApplication::processEvents();
        }
        QCOMPARE(snapshot(outer.filePath(QStringLiteral("outside"))), lOutside);
        // What the start may add: the data folders, a copy of a broken settings,
        // groups or tags file, the serial traffic log.
        QStringList lAfter = snapshot(QStringLiteral("."));
        // Only entries that are new and of an allowed kind are dropped; a changed file's line
        // differs from its old one, so it stays and makes the comparison fail, as does any removed
        // entry.
        for (QStringList::iterator it = lAfter.begin(); it != lAfter.end();) {
            const QString sPath = it->section(' ', 0, 0);
            if (!lBefore.contains(*it)
                && (QFileInfo(sPath).isDir() || sPath.endsWith(QStringLiteral(".grp.bad"))
                    || sPath.endsWith(QStringLiteral("rfid.dat.bad"))
                    || sPath == QStringLiteral("settings.dat.bad")
                    || sPath.startsWith(QStringLiteral("serialComLog_"))))
                it = lAfter.erase(it);
            else
                ++it;
        }
        QCOMPARE(lAfter, lBefore);
        // Returns to the folder the row started in before outer goes out of scope.
        QVERIFY(QDir::setCurrent(outer.path()));
    }

    // Writes a crash cut short left behind: those older than the start go,
    // wherever the program writes; nothing else does.
    void startRemovesLeftoversOfUnfinishedWrites()
    {
        TestWorkDir dir;
        // An hour either side of now puts each planted file clearly before or after the moment the
        // start begins.
        const QDateTime old = QDateTime::currentDateTime().addSecs(-3600);
        const QDateTime later = QDateTime::currentDateTime().addSecs(3600);
        // setFileTime needs an open file, so the file is written first and then reopened to set
        // its modification time.
        const auto plant = [](const QString& path, const QDateTime& time) {
            QFile file(path);
            return writeFileBytes(path, "<Template/>") && file.open(QIODevice::ReadWrite)
                && file.setFileTime(time, QFileDevice::FileModificationTime);
        };
        const QStringList leftovers{"data/templates/.~Sprint.tmpl.k3j9x0.saving",
                                    "data/players/.~Adams_1.plr.q8w2e4.saving", "data/.~rfid.dat.0a1b2c.saving",
                                    ".~settings.dat.zz9900.saving",
                                    "trainings/Club/Sprint/.~Club_Sprint.trn.m3n4b5.saving"};
        for (const QString& path : leftovers)
            QVERIFY(plant(path, old));
        // These three must survive: one dated after the start, an ordinary file, and a ".~" name
        // without the ".saving" ending.
        QVERIFY(plant(QStringLiteral("data/templates/.~Later.tmpl.abcdef.saving"), later));
        QVERIFY(plant(QStringLiteral("data/templates/Sprint.tmpl"), old));
        QVERIFY(plant(QStringLiteral("data/templates/.~Sprint.tmpl"), old));
        {
            ApplicationHandler handler;
            QCoreApplication::processEvents();
        }
        for (const QString& path : leftovers)
            QVERIFY2(!QFileInfo::exists(path), qPrintable(path));
        QCOMPARE(QDir(QStringLiteral("data/templates")).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                 QStringList({".~Later.tmpl.abcdef.saving", ".~Sprint.tmpl", "Sprint.tmpl"}));
        // The ordinary file is checked for its bytes as well as its presence.
        QCOMPARE(readFileBytes(QStringLiteral("data/templates/Sprint.tmpl")), QByteArray("<Template/>"));
    }

    void loadsAnnounceNothingAndTheTreeIsBuiltOnce()
    {
        TestWorkDir dir;
        // Two groups, Club (11) holding Juniors (12), written as the groups file the start will
        // load.
        PlayerGroup root(QString(), nullptr, 0);
        QVERIFY(root.createSubGroup(QStringLiteral("Club"), 11));
        QVERIFY(root.findById(11)->createSubGroup(QStringLiteral("Juniors"), 12));
        QVERIFY(QDir().mkpath(QStringLiteral("data/players")));
        QCOMPARE(root.saveGroupsFile(QStringLiteral("data/players/groups.grp")), Status::Success);
        // Brown's group 99 is missing from the file, so he is loaded and counted but appears under
        // no group in the selection tree.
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
        // The names and bytes are kept to prove later that loading rewrote no person file; both
        // reads use the same name-sorted list, so indices line up.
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

        // The handler lives to the end of the test; a count of zero after construction shows the
        // loads emitted none of the three refresh signals.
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
        // Refreshing by hand and comparing proves the list shown at start already matches a
        // freshly built one.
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

// QTEST_MAIN rather than the GUI-less form, because the main window and its tree widgets are
// built.
QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
