/*
 * Qt Test suite that checks the persons database against real files in a guarded work folder. Each
 * test writes group and person files directly through PlayerGroup and Player, then loads, saves,
 * deletes or changes groups through the database. It checks the files on disk, the records in
 * memory, the logged error lines and the refresh signals. init creates the preferences, the tag
 * manager and the database in that order, and cleanup releases them in reverse. newDatabase stands
 * for a restart: it replaces the database and records its refresh signals in lSignals. Many checks
 * compare file bytes before and after a step to show that a load, or a write that failed, left the
 * folder as it was.
 */
#include "atomicfile.h"
#include "player.h"
#include "playergroup.h"
#include "playersdatabase.h"
#include "personstestsupport.h"
#include "resultcodes.h"
#include "rfidmanager.h"
#include "servicesfixture.h"
#include "systempreferencies.h"
#include "tinyvolume.h"

#include <QDir>
#include <QDomElement>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>

// The persons database: loading the groups and persons (writing nothing, and
// keeping memberships whatever the groups file lacks), saving, renaming and deleting
// persons, group changes with their effect on memberships, and the lookups the
// views use.
class TestPlayersDatabase : public QObject
{
    Q_OBJECT

private:
    // An undeclared error line fails the test when the folder goes.
    std::unique_ptr<servicesfixture::GuardedWorkDir> pDir;
    // Preferences object owned by the fixture; init calls setDefaults on it, which makes the
    // persons folder inside the work folder that every test writes into.
    std::unique_ptr<SystemPreferencies> pSettings;
    // Tag store owned by the fixture; the round-trip and lookup tests add items to it so that the
    // database can turn a person's tag ids into aliases and items.
    std::unique_ptr<RFIDManager> pTags;
    // The database under test; newDatabase replaces it to simulate a restart that reads the same
    // folder again.
    std::unique_ptr<PlayersDatabase> pDb;
    // Cleared by newDatabase and again before each step whose signals are checked, so a comparison
    // such as {"G", "P"} covers that step alone and also checks the order of the emissions.
    QStringList lSignals; // "G" groups refreshed, "P" persons refreshed

    // Persons folder as a path relative to the current folder; playersFolder returns its absolute
    // form, as loadBuildsMemberLists checks.
    static const QString& playersDir()
    {
        // A function-local static is built once, on first use, and the returned reference stays
        // valid for the whole run.
        static const QString dir = QStringLiteral("data/players");
        return dir;
    }

    // Club(11){Juniors(12),Seniors(13)}, School(31)
    static void writeGroups()
    {
        // QVERIFY and QCOMPARE inside a helper return from the helper only, so a failure here is
        // recorded but the calling test keeps running. The unnamed root of id 0 stands for the top
        // of the tree, and only its sub-groups carry the ids that person files name.
        PlayerGroup root(QString(), nullptr, 0);
        QVERIFY(root.createSubGroup(QStringLiteral("Club"), 11));
        // Juniors and Seniors are hung under Club through findById(11), so Club has to be created
        // before them.
        QVERIFY(root.findById(11)->createSubGroup(QStringLiteral("Juniors"), 12));
        QVERIFY(root.findById(11)->createSubGroup(QStringLiteral("Seniors"), 13));
        QVERIFY(root.createSubGroup(QStringLiteral("School"), 31));
        // Saved at the groups path that load reads by default, so a test only has to call
        // writeGroups before load.
        QCOMPARE(root.saveGroupsFile(QStringLiteral("data/players/groups.grp")), Status::Success);
    }

    // Writes a person file straight through Player, bypassing the database, so that a load meets
    // files as an earlier session or a hand edit would leave them. Memberships are set in the
    // order given, and the tests expect lGroups to keep that order: {99, 12} reads back as {99,
    // 12}.
    static void writePerson(const QString& file, uint32_t id, const QString& surname, const QString& name,
                            const QList<uint32_t>& groups, const QString& picture = QString())
    {
        Player p(0);
        p.nID = id;
        p.sSurname = surname;
        p.sName = name;
        p.sPictureFile = picture;
        for (uint32_t g : groups)
            p.setGroupMembership(g, true);
        // The file name comes from the caller and not from makeFileName, so a test can plant names
        // that differ from the person's own, such as copies or leftovers.
        QCOMPARE(p.writeFile(playersDir() + QLatin1Char('/') + file), Status::Success);
    }

    // Keeps the order of the list it is given, so a comparison checks the order in which the
    // database returns persons as well as which persons it returns.
    static QStringList surnames(const QList<Player*>& players)
    {
        QStringList list;
        for (const Player* p : players)
            list.append(p->sSurname);
        return list;
    }

    // Membership ids in lGroups order, which is the order of the setGroupMembership calls that
    // made them.
    static QList<uint32_t> groupsOf(const Player* p)
    {
        QList<uint32_t> ids;
        for (const TPlayerGroupItem* item : p->lGroups)
            ids.append(item->nGroupId);
        return ids;
    }

    // Only *.plr entries, sorted by name ignoring case. Case-insensitive sorting puts "broken.plr"
    // between "Adams_c.plr" and "Brown_b.plr"; without IgnoreCase it would come after every
    // capitalised name. QDir name filters also ignore case by default, so "zz_odd.PLR" is listed.
    static QStringList personFiles()
    {
        return QDir(playersDir()).entryList({QStringLiteral("*.plr")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    }

    // A load gives the same whether the person files were read at the load or
    // read ahead in a worker thread while the window was being built.
    static void addReadAheadRows()
    {
        // Each test that calls this in its _data slot runs twice, once for each row, and reads the
        // flag with QFETCH(bool, readAhead).
        QTest::addColumn<bool>("readAhead");
        QTest::newRow("read at the load") << false;
        QTest::newRow("read ahead") << true;
    }

    // The old database is released before instance() is called again, so two databases never exist
    // at once, and the connections to the old one go with it.
    void newDatabase()
    {
        pDb.reset();
        pDb.reset(PlayersDatabase::instance());
        lSignals.clear();
        // this is passed as the context object, so each connection is dropped when the test object
        // goes; each emission appends one letter.
        connect(pDb.get(), &PlayersDatabase::onRefreshGroups_signal, this, [this] { lSignals.append("G"); });
        connect(pDb.get(), &PlayersDatabase::onRefreshPlayers_signal, this, [this] { lSignals.append("P"); });
    }

private slots:
    void initTestCase()
    {
        // QSignalSpy can only store Player* arguments once the type is registered; deletingAPerson
        // reads such an argument back with value<Player*>().
        qRegisterMetaType<Player*>();
    }

    void init()
    {
        // A new guarded folder for each test; per the comment on pDir, error lines left unchecked
        // fail the test when this object is reset in cleanup.
        pDir.reset(new servicesfixture::GuardedWorkDir);
        // Preferences come first because the database created in newDatabase works in the folder
        // that setDefaults makes.
        pSettings.reset(SystemPreferencies::instance());
        pSettings->setDefaults(); // creates data/players below the test folder
        pTags.reset(RFIDManager::instance());
        newDatabase();
    }

    // Reverse order of init: the database goes before the tag manager and the preferences it uses,
    // and the work folder goes last, after every object that could still write to it or log.
    void cleanup()
    {
        pDb.reset();
        pTags.reset();
        pSettings.reset();
        pDir.reset();
    }

    // Data rows: the test runs once with files read at the load and once with files read ahead.
    void loadBuildsMemberLists_data() { addReadAheadRows(); }
    void loadBuildsMemberLists()
    {
        QFETCH(bool, readAhead);
        writeGroups();
        // File names, ids and surnames are deliberately out of step: Brown_b has id 0xb, Adams_c
        // has 0xc and Zeta_a has 0xa. The member lists (by id) and the person lists (by surname)
        // can therefore each be told apart from the file order.
        writePerson(QStringLiteral("Brown_b.plr"), 0xb, QStringLiteral("Brown"), QString(), {12});
        writePerson(QStringLiteral("Adams_c.plr"), 0xc, QStringLiteral("Adams"), QString(), {12, 31});
        writePerson(QStringLiteral("Zeta_a.plr"), 0xa, QStringLiteral("Zeta"), QString(), {12});
        // Listed after Zeta_a, holds a group the tree lacks, and an upper-case extension.
        writePerson(QStringLiteral("zz_odd.PLR"), 0x5, QStringLiteral("smith"), QStringLiteral("Al"), {99, 12});
        // A person with no membership at all; the lookups list it under group 0.
        writePerson(QStringLiteral("Loner_d.plr"), 0xd, QStringLiteral("Loner"), QString(), {});
        // The ID is not a number, so the load logs the file and leaves it out: five of the six
        // .plr files give a person.
        QVERIFY(writeFileBytes(playersDir() + QStringLiteral("/broken.plr"), "<Player><ID value=\"x\"/></Player>"));
        // Not a .plr file, so the load skips it without a log line.
        QVERIFY(writeFileBytes(playersDir() + QStringLiteral("/notes.txt"), "not a person"));

        // Bytes taken before the load, to show later that naming a group the tree lacks does not
        // make the load rewrite the file.
        const QByteArray smithBytes = readFileBytes(playersDir() + QStringLiteral("/zz_odd.PLR"));

        // Checks that writing the fixture files logged nothing, so that later log checks cover the
        // load alone.
        QUENDAL_VERIFY_LOGGED(*pDir, {}); // the setup logged no error
        // In the read-ahead row the person files are read before load is called; the results below
        // must match the other row exactly.
        if (readAhead)
            pDb->prefetchPlayers();
        // Five persons: Brown, Adams, Zeta, smith and Loner, with broken.plr left out.
        QCOMPARE(pDb->load(), Status::Success);
        QCOMPARE(pDb->playerCount(), 5);
        QCOMPARE(pDb->playersFolder(), QDir(playersDir()).absolutePath());
        // One group refresh, then one person refresh, each emitted once by a single load.
        QCOMPARE(lSignals, (QStringList{"G", "P"}));

        // The membership of the group the tree lacks is kept, and the file is not touched.
        Player* smith = pDb->playerById(5);
        // The unknown group 99 stays in the record, in its original place ahead of 12.
        QCOMPARE(groupsOf(smith), (QList<uint32_t>{99, 12}));
        // The listing is the one written above, so the load added, removed and renamed nothing,
        // including broken.plr.
        QCOMPARE(personFiles(), (QStringList{"Adams_c.plr", "broken.plr", "Brown_b.plr", "Loner_d.plr",
                                             "Zeta_a.plr", "zz_odd.PLR"}));
        QCOMPARE(readFileBytes(playersDir() + QStringLiteral("/zz_odd.PLR")), smithBytes);
        // Two lines: the unreadable ID in broken.plr, and the summary that one group (99) named by
        // one person (smith) is missing from the tree.
        QUENDAL_VERIFY_LOGGED(*pDir, {QStringLiteral("broken.plr: invalid ID \"x\""),
                                      QStringLiteral("lacks 1 groups that 1 persons name")});

        // Member ids come in ascending order (5, 0xa, 0xb, 0xc), whatever the file names or the
        // surnames would give.
        QCOMPARE(pDb->groupById(12)->lMemberIds, (QList<uint32_t>{5, 0xa, 0xb, 0xc}));
        // Sorted by surname with upper case before lower case: "Adams", "Brown" and "Zeta" come
        // before "smith".
        QCOMPARE(surnames(pDb->playersOfGroup(12)), (QStringList{"Adams", "Brown", "Zeta", "smith"}));
        // Group 0 yields the persons who belong to no group of the tree; Loner belongs to none at
        // all.
        QCOMPARE(surnames(pDb->playersOfGroup(0)), QStringList{"Loner"});
        QVERIFY(pDb->playersOfGroup(11).isEmpty()); // a group with sub-groups has no members
        // An id not in the tree yields an empty list, not an error.
        QVERIFY(pDb->playersOfGroup(77).isEmpty());
        // The unknown id 77 is dropped, and the rest come by surname rather than in the order
        // asked: 0xa (Zeta) and 0xc (Adams) come back as Adams, Zeta.
        QCOMPARE(surnames(pDb->playersByIds({0xa, 77, 0xc})), (QStringList{"Adams", "Zeta"}));

        // A missing persons folder changes nothing and still announces.
        QVERIFY(QDir(playersDir()).removeRecursively());
        lSignals.clear();
        // The load reports success and still emits both refresh signals, but keeps the five
        // records of the previous load.
        QCOMPARE(pDb->load(), Status::Success);
        QCOMPARE(lSignals, (QStringList{"G", "P"}));
        QCOMPARE(pDb->playerCount(), 5);
        // The folder is logged as not found, and the summary carries the "(missing)" mark because
        // no groups file could be read.
        QUENDAL_VERIFY_LOGGED(*pDir, {QStringLiteral("persons folder data/players not found"),
                                      QStringLiteral("(missing) lacks 1 groups that 1 persons name")});
    }

    void duplicateIdKeepsTheFirstFileAndTouchesNone_data() { addReadAheadRows(); }
    void duplicateIdKeepsTheFirstFileAndTouchesNone()
    {
        QFETCH(bool, readAhead);
        writeGroups();
        // The file name follows the surname_name_id pattern of this person, with id 7 written in
        // hex.
        writePerson(QStringLiteral("Adams_Anna_7.plr"), 7, QStringLiteral("Adams"), QStringLiteral("Anna"), {12});
        // A stray copy listed later, with a group the tree lacks (which once had it rewritten).
        writePerson(QStringLiteral("zz_copy.plr"), 7, QStringLiteral("Copy"), QString(), {13, 99});
        // Bytes of both files, to show that the load leaves them as they were.
        const QByteArray adams = readFileBytes(playersDir() + QStringLiteral("/Adams_Anna_7.plr"));
        const QByteArray copy = readFileBytes(playersDir() + QStringLiteral("/zz_copy.plr"));
        QUENDAL_VERIFY_LOGGED(*pDir, {}); // the setup logged no error
        if (readAhead)
            pDb->prefetchPlayers();
        // The return value is not checked; only the resulting state and the log matter here.
        pDb->load();
        // Two files carry id 7, but a single record is made.
        QCOMPARE(pDb->playerCount(), 1);
        // The first file, named after the person, wins over the copy named zz_copy.
        QCOMPARE(pDb->playerById(7)->sSurname, QStringLiteral("Adams"));
        // Memberships come only from the file that was kept: the copy's group 13 adds no member,
        // and its unknown 99 causes no summary line.
        QCOMPARE(pDb->groupById(12)->lMemberIds, QList<uint32_t>{7});
        QVERIFY(pDb->groupById(13)->lMemberIds.isEmpty());
        // Both files are still there under their own names, with unchanged bytes.
        QCOMPARE(personFiles(), (QStringList{"Adams_Anna_7.plr", "zz_copy.plr"}));
        QCOMPARE(readFileBytes(playersDir() + QStringLiteral("/Adams_Anna_7.plr")), adams);
        QCOMPARE(readFileBytes(playersDir() + QStringLiteral("/zz_copy.plr")), copy);
        // The skipped copy is the only line logged; its unknown group is not reported.
        QUENDAL_VERIFY_LOGGED(*pDir, {QStringLiteral("zz_copy.plr is skipped and left alone")});
    }

    // Sets the file's modification time, minutes from now.
    static void touch(const QString& path, int minutes)
    {
        QFile file(path);
        // setFileTime only works on an open file, so the file is opened for read and write without
        // changing its bytes.
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Minutes become seconds: -10 sets the time ten minutes back, and -90000 sets it 5,400,000
        // seconds (62.5 days) back.
        const QDateTime time = QDateTime::currentDateTime().addSecs(minutes * 60);
        QVERIFY(file.setFileTime(time, QFileDevice::FileModificationTime));
    }

    // Several files of one id: a file manager's copy of a person file
    // ("... - Copy.plr", "... (1).plr") sorts before the original and may be
    // older or newer; a rename cut short leaves two files under their own
    // names. The file under the person's own name wins, else the one written
    // last; the load touches no file; the next save sets the others aside
    // under a name no load lists, byte for byte, and every later start shows
    // that save.
    void backupCopyNeverTakesOverThePerson_data()
    {
        // Each entry holds four fields separated by '|', and the test splits it with
        // QString::split.
        QTest::addColumn<QStringList>("files"); // "file name|surname|note|minutes from now"
        QTest::addColumn<QString>("loaded");
        // The original is newer than the copy, and it is also the file named after the person, so
        // it wins on both counts.
        QTest::newRow("an older copy, put back beside it")
            << QStringList{"Smith_ff.plr|Smith|note of March|-10",
                           "Smith_ff - Copy.plr|Smith|note of January|-90000"}
            << "Smith_ff.plr";
        // The copy is newer (written one minute ago), but the file named after the person still
        // wins.
        QTest::newRow("a copy newer than the original")
            << QStringList{"Smith_ff.plr|Smith|note of March|-10", "Smith_ff (copy).plr|Smith|note of January|-1"}
            << "Smith_ff.plr";
        // Neither file has the person's own name, so the one written last, "(1)" at -10 minutes,
        // wins over the older "- Copy".
        QTest::newRow("two copies, no original")
            << QStringList{"Smith_ff - Copy.plr|Smith|note of January|-90000",
                           "Smith_ff (1).plr|Smith|note of March|-10"}
            << "Smith_ff (1).plr";
        // Both names are the own names of the surnames inside the files; the newer Smith file wins
        // and sorts last.
        QTest::newRow("a rename cut short, the new name sorting last")
            << QStringList{"Adams_ff.plr|Adams|note of January|-90000", "Smith_ff.plr|Smith|note of March|-10"}
            << "Smith_ff.plr";
        // The same with the newer file sorting first: Adams_ff.plr wins because it was written
        // last, not because of where it sorts.
        QTest::newRow("a rename cut short, the new name sorting first")
            << QStringList{"Adams_ff.plr|Adams|note of March|-10", "Smith_ff.plr|Smith|note of January|-90000"}
            << "Adams_ff.plr";
    }

    void backupCopyNeverTakesOverThePerson()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, loaded);
        writeGroups();
        // Every file carries id 0xff, so the load has to pick one; the modification times are set
        // after writing, since writing resets them.
        for (const QString& file : files) {
            const QStringList parts = file.split(QLatin1Char('|'));
            Player p(0);
            p.nID = 0xff;
            p.sSurname = parts.at(1);
            p.sNote = parts.at(2);
            QCOMPARE(p.writeFile(playersDir() + QLatin1Char('/') + parts.at(0)), Status::Success);
            touch(playersDir() + QLatin1Char('/') + parts.at(0), parts.at(3).toInt());
        }
        // Includes hidden entries, so a temporary file that a save left behind would show up in
        // the comparison.
        const auto folder = [] {
            QMap<QString, QByteArray> bytes;
            for (const QString& name : QDir(playersDir()).entryList(QDir::Files | QDir::Hidden))
                bytes.insert(name, readFileBytes(playersDir() + QLatin1Char('/') + name));
            return bytes;
        };
        const QMap<QString, QByteArray> before = folder();
        QUENDAL_VERIFY_LOGGED(*pDir, {}); // the setup logged no error
        // Two starts: the second shows that the first load changed nothing that would move the
        // choice.
        for (int start = 0; start < 2; ++start) {
            newDatabase();
            pDb->load();
            QCOMPARE(pDb->playerCount(), 1);
            // In every row the winning file is the one holding "note of March", so the note proves
            // which file was read.
            QCOMPARE(pDb->playerById(0xff)->sNote, QStringLiteral("note of March"));
            QCOMPARE(QFileInfo(pDb->playerById(0xff)->sFilePath).fileName(), loaded);
            QCOMPARE(folder(), before);
            // The leading slash makes the match start at the beginning of the file name in the
            // logged path.
            QUENDAL_VERIFY_LOGGED(*pDir, {QLatin1Char('/') + loaded + QStringLiteral(" is loaded")});
        }

        // Edits a copy of the stored record, as a view does, and saves it through the database.
        Player edit(*pDb->playerById(0xff));
        edit.sNote = QStringLiteral("note of April");
        QVERIFY(pDb->savePlayer(&edit));
        // The person's own file name, which the save writes; in the two-copies row that is
        // "Smith_ff.plr", a name that did not exist before.
        const QString saved = edit.makeFileName(QString(), QStringLiteral(".plr"));
        QMap<QString, QByteArray> expected;
        // The expected folder after the save: the groups file unchanged, each .plr other than the
        // loaded one renamed with ".skipped" and the same bytes, and the loaded file replaced by
        // the saved one.
        expected.insert(QStringLiteral("groups.grp"), before.value(QStringLiteral("groups.grp")));
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            if (it.key().endsWith(QStringLiteral(".plr")) && it.key() != loaded)
                expected.insert(it.key() + QStringLiteral(".skipped"), it.value());
        }
        const QMap<QString, QByteArray> after = folder();
        // The saved file's bytes are taken from the folder itself, since only its presence and
        // name are checked. If the file were missing, the empty value would make the comparison
        // fail.
        expected.insert(saved, after.value(saved));
        QCOMPARE(after, expected);
        // Setting files aside is logged as information, not as an error, so it is looked for in
        // the 'I' lines.
        const QStringList info = linesOf(peekLog(*pDir), 'I');
        QVERIFY(std::any_of(info.cbegin(), info.cend(),
                            [](const QString& line) { return line.contains(QStringLiteral(".plr.skipped")); }));
        // Later starts read the saved note, leave the folder as the save left it, and log nothing:
        // the .skipped files are not listed as persons.
        for (int start = 0; start < 2; ++start) {
            newDatabase();
            pDb->load();
            QCOMPARE(pDb->playerById(0xff)->sNote, QStringLiteral("note of April"));
            QCOMPARE(folder(), after);
            QUENDAL_VERIFY_LOGGED(*pDir, {});
        }
    }

    // A read ahead of the settings' folder is not taken by a load of another
    // folder, and a database deleted before its load frees what was read.
    void readAheadServesOnlyItsOwnFolder()
    {
        writeGroups();
        writePerson(QStringLiteral("Adams_a.plr"), 0xa, QStringLiteral("Adams"), QString(), {12});
        // A second persons folder beside data/players, holding a person the settings' folder does
        // not have.
        QVERIFY(QDir().mkpath(QStringLiteral("other")));
        Player other(0);
        other.nID = 0xb;
        other.sSurname = QStringLiteral("Brown");
        QCOMPARE(other.writeFile(QStringLiteral("other/Brown_b.plr")), Status::Success);

        // The read-ahead reads the folder named in the settings, data/players.
        pDb->prefetchPlayers();
        // Loading from "other" yields only Brown; Adams, who was read ahead from data/players, is
        // not taken.
        QCOMPARE(pDb->loadFrom(QStringLiteral("data/players/groups.grp"), QStringLiteral("other")), Status::Success);
        QCOMPARE(surnames(pDb->playersByIds({0xa, 0xb})), QStringList{"Brown"});

        // A fresh database starts a read-ahead and is destroyed without any load; the test passes
        // when the destruction completes.
        newDatabase();
        pDb->prefetchPlayers();
        pDb.reset();
    }

    // Whatever the groups file lacks, a start strips no membership and writes no
    // person file; the persons of unknown groups list as in no group.
    void startUpKeepsMembershipsTheGroupsFileLacks_data()
    {
        // An empty value makes the test write no groups file at all.
        QTest::addColumn<QByteArray>("groupsFile"); // empty: no file
        // False leaves the persons folder without person files.
        QTest::addColumn<bool>("persons");
        // Surnames expected under group 0 after the load.
        QTest::addColumn<QStringList>("inNoGroup");
        // Counts of 'E' and 'F' log lines the load is expected to write.
        QTest::addColumn<int>("errorLines");
        QTest::addColumn<int>("failureLines");

        // The XML declaration the rows prefix to their documents.
        const QByteArray decl("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
        // Nothing to read and nothing to report: a first start logs no line.
        QTest::newRow("first start: no groups, no persons") << QByteArray() << false << QStringList() << 0 << 0;
        // Without a groups file the tree is empty, so Adams (12, 31) and Brown (13) both list
        // under group 0.
        QTest::newRow("groups file missing") << QByteArray() << true << QStringList{"Adams", "Brown"} << 1 << 0;
        // A root with no sub-groups gives the same result as a missing file.
        QTest::newRow("root without groups")
            << decl + "<Group id=\"0\" name=\"___top_group___\"/>\n" << true << QStringList{"Adams", "Brown"} << 1
            << 0;
        // A document whose element is not a group tree: one error line and two failure lines, and
        // no group is read.
        QTest::newRow("another document element")
            << decl + "<Player><SubGroups><SubGroup id=\"11\" name=\"Club\"/></SubGroups></Player>\n" << true
            << QStringList{"Adams", "Brown"} << 1 << 2;
        // The file holds Club (11) and Juniors (12) only. Adams still has Juniors, so only Brown,
        // whose single group 13 is gone, lists under group 0.
        QTest::newRow("a group removed while persons name it")
            << decl + "<Group id=\"0\" name=\"___top_group___\"><SubGroups><SubGroup id=\"11\" name=\"Club\">"
                      "<SubGroups><SubGroup id=\"12\" name=\"Juniors\"/></SubGroups></SubGroup></SubGroups></Group>\n"
            << true << QStringList{"Brown"} << 1 << 0;
    }

    void startUpKeepsMembershipsTheGroupsFileLacks()
    {
        QFETCH(QByteArray, groupsFile);
        QFETCH(bool, persons);
        QFETCH(QStringList, inNoGroup);
        QFETCH(int, errorLines);
        QFETCH(int, failureLines);

        const QString groupsPath = QStringLiteral("data/players/groups.grp");
        // For an empty row value no file is written, so the load meets no groups file.
        if (!groupsFile.isEmpty())
            QVERIFY(writeFileBytes(groupsPath, groupsFile));
        QMap<QString, QByteArray> before;
        if (persons) {
            Player adams(0);
            adams.nID = 1;
            adams.sSurname = QStringLiteral("Adams");
            adams.setGroupMembership(12, true);
            adams.setGroupMembership(31, true);
            // A tag for group 31, to show that the tag is kept together with a membership the file
            // may lack.
            adams.setRfid(31, 4);
            QCOMPARE(adams.writeFile(playersDir() + QStringLiteral("/Adams_1.plr")), Status::Success);
            writePerson(QStringLiteral("Brown_2.plr"), 2, QStringLiteral("Brown"), QString(), {13});
        }
        // Snapshot of every file in the folder, groups file included, taken after all the writes.
        for (const QString& file : QDir(playersDir()).entryList(QDir::Files))
            before.insert(file, readFileBytes(playersDir() + QLatin1Char('/') + file));

        QUENDAL_VERIFY_LOGGED(*pDir, {}); // the setup logged no error
        QCOMPARE(pDb->load(), Status::Success);
        QCOMPARE(lSignals, (QStringList{"G", "P"}));
        // Takes the logged lines, so that the counts below see exactly what the load wrote.
        const QStringList logged = pDir->takeErrors();
        QCOMPARE(linesOf(logged, 'E').size(), errorLines);
        QCOMPARE(linesOf(logged, 'F').size(), failureLines);
        // Only persons whose every group is missing from the tree list here; a person with one
        // known group does not.
        QCOMPARE(surnames(pDb->playersOfGroup(0)), inNoGroup);
        if (persons) {
            // Memberships and the tag survive the load in every row, whether or not the tree holds
            // 12 and 31.
            QCOMPARE(groupsOf(pDb->playerById(1)), (QList<uint32_t>{12, 31}));
            QCOMPARE(pDb->rfidId(1, 31), 4u);
            QCOMPARE(groupsOf(pDb->playerById(2)), QList<uint32_t>{13});
        }
        // Nothing written: the files are those of before (plus the copy of a broken groups file).
        QStringList after = QDir(playersDir()).entryList(QDir::Files);
        after.removeAll(QStringLiteral("groups.grp.bad"));
        // QMap keys come sorted, in the same order as the default by-name listing of QDir.
        QCOMPARE(after, QStringList(before.keys()));
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            QCOMPARE(readFileBytes(playersDir() + QLatin1Char('/') + it.key()), it.value());
    }

    void brokenGroupsFileKeepsEveryMembership_data()
    {
        // Fixture file copied in as the groups file.
        QTest::addColumn<QString>("file");
        // Names of the root's sub-groups after the load, in order.
        QTest::addColumn<QStringList>("groups");
        // Surnames listed under group 0 after the load.
        QTest::addColumn<QStringList>("inNoGroup");
        QTest::addColumn<QStringList>("logged"); // the error lines of the load, one part each
        QTest::addColumn<QString>("lacks"); // the groups the persons name that the file lacks
        // Nothing is read from the truncated file, so the persons' groups 11, 13 and 22 are all
        // missing: three groups named by two persons, and both persons list under group 0.
        QTest::newRow("not XML") << "groups_truncated.grp" << QStringList() << QStringList{"Adams", "Brown"}
                                 << QStringList{"F: XmlFile: cannot parse data/players/groups.grp",
                                                "not read whole; copy kept as data/players/groups.grp.bad;",
                                                "(not read whole) lacks 3 groups that 2 persons name"}
                                 << "lacks 3 groups that 2 persons name";
        // Club and School are read, and two failure lines come from reading sub-groups. Only
        // Adams's group 22 is missing, and since Adams keeps 13 and Brown keeps 11, nobody lists
        // under group 0.
        QTest::newRow("a group without id")
            << "groups_bad_id.grp" << QStringList{"Club", "School"} << QStringList()
            << QStringList{"F: int PlayerGroup::readSubGroups", "F: int PlayerGroup::readSubGroups",
                           "not read whole; copy kept as data/players/groups.grp.bad;",
                           "(not read whole) lacks 1 groups that 1 persons name"}
            << "lacks 1 groups that 1 persons name";
    }

    void brokenGroupsFileKeepsEveryMembership()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, groups);
        QFETCH(QStringList, inNoGroup);
        QFETCH(QStringList, logged);
        QFETCH(QString, lacks);

        const QString groupsFile = QStringLiteral("data/players/groups.grp");
        // Copies the fixture to the default groups path, so the load reads it in place of a file
        // written by writeGroups.
        QVERIFY(QFile::copy(personsFixture(file), groupsFile));
        const QByteArray original = readFileBytes(groupsFile);
        // Adams names 13 and 22 and Brown names 11, so which of them the file lacks depends on the
        // row.
        writePerson(QStringLiteral("Adams_1.plr"), 1, QStringLiteral("Adams"), QString(), {13, 22});
        writePerson(QStringLiteral("Brown_2.plr"), 2, QStringLiteral("Brown"), QString(), {11});
        const QByteArray adams = readFileBytes(QStringLiteral("data/players/Adams_1.plr"));

        QUENDAL_VERIFY_LOGGED(*pDir, {}); // the setup logged no error
        pDb->load();
        // The copy beside the file holds the exact bytes that were read.
        QCOMPARE(readFileBytes(groupsFile + QStringLiteral(".bad")), original);
        QUENDAL_VERIFY_LOGGED(*pDir, logged); // failure lines among them
        QStringList names;
        // Only the root's direct children are compared.
        for (const PlayerGroup* g : pDb->rootGroup()->pChildren)
            names.append(g->sName);
        QCOMPARE(names, groups);

        // No person lost a membership, in memory or on disk.
        QCOMPARE(readFileBytes(QStringLiteral("data/players/Adams_1.plr")), adams);
        QCOMPARE(groupsOf(pDb->playerById(1)), (QList<uint32_t>{13, 22}));
        QCOMPARE(groupsOf(pDb->playerById(2)), QList<uint32_t>{11});
        // Persons whose every group the file lost are listed with those in no group.
        QCOMPARE(surnames(pDb->playersOfGroup(0)), inNoGroup);
        // Also not when persons are saved or groups change during the session.
        Player* brown = pDb->playerById(2);
        // Saving Brown writes the file with his unknown group 11 still in it, as the re-read below
        // shows.
        brown->setName(QStringLiteral("Bo"));
        QVERIFY(pDb->savePlayer(brown));
        // Adding a group rewrites the groups file from the tree in memory, which lacks the lost
        // groups; no membership is stripped.
        QVERIFY(pDb->addGroup(0, QStringLiteral("New")));
        QCOMPARE(groupsOf(pDb->playerById(1)), (QList<uint32_t>{13, 22}));
        QCOMPARE(groupsOf(std::unique_ptr<Player>(new Player(brown->sFilePath)).get()), QList<uint32_t>{11});
        // That rewrite does not replace the copy made at the load.
        QCOMPARE(readFileBytes(groupsFile + QStringLiteral(".bad")), original);

        // A group the user removes takes its memberships along; the kept ones stay.
        const PlayerGroup* added = pDb->rootGroup()->pChildren.last();
        QCOMPARE(added->sName, QStringLiteral("New"));
        const uint32_t newId = added->nID;
        // Brown joins the new group and is saved, so the removal below has a membership to strip
        // from his record and his file.
        brown->setGroupMembership(newId, true);
        QVERIFY(pDb->savePlayer(brown));
        // The removal strips the membership of the removed group only, leaving the unknown group
        // 11 in the record and in the file.
        QVERIFY(pDb->removeGroup(newId));
        QCOMPARE(groupsOf(brown), QList<uint32_t>{11});
        QCOMPARE(groupsOf(std::unique_ptr<Player>(new Player(brown->sFilePath)).get()), QList<uint32_t>{11});
        QCOMPARE(groupsOf(pDb->playerById(1)), (QList<uint32_t>{13, 22}));

        // The session rewrote groups.grp without the lost groups: the next start
        // still strips nothing while the copy is there, and keeps the first copy.
        newDatabase();
        pDb->load();
        QCOMPARE(groupsOf(pDb->playerById(1)), (QList<uint32_t>{13, 22}));
        QCOMPARE(readFileBytes(QStringLiteral("data/players/Adams_1.plr")), adams);
        QUENDAL_VERIFY_LOGGED(*pDir, {QStringLiteral("(read) ") + lacks
                                      + QStringLiteral(", a broken one is kept as data/players/groups.grp.bad;")});
        // The rewritten file is saved and then replaced by an unparsable document.
        const QByteArray rewritten = readFileBytes(groupsFile);
        QVERIFY(writeFileBytes(groupsFile, "<Group"));
        newDatabase();
        pDb->load();
        // The first copy is not overwritten: the new broken file gets the next name, .bad2.
        QCOMPARE(readFileBytes(groupsFile + QStringLiteral(".bad")), original);
        QUENDAL_VERIFY_LOGGED(*pDir, {QStringLiteral("cannot parse data/players/groups.grp"),
                                      QStringLiteral("not read whole; copy kept as data/players/groups.grp.bad2;"),
                                      QStringLiteral("(not read whole) lacks 3 groups that 2 persons name")});
        // A second broken file gets a copy of its own, which the next group
        // change does not touch either.
        QCOMPARE(readFileBytes(groupsFile + QStringLiteral(".bad2")), QByteArray("<Group"));
        // With a copy of the broken file kept, a group change may replace the file.
        QVERIFY(pDb->addGroup(0, QStringLiteral("Newer")));
        QCOMPARE(readFileBytes(groupsFile + QStringLiteral(".bad")), original);
        QCOMPARE(readFileBytes(groupsFile + QStringLiteral(".bad2")), QByteArray("<Group"));

        // Nor once the copy is gone: only the user's removal of a group strips.
        QVERIFY(QFile::remove(groupsFile + QStringLiteral(".bad")));
        QVERIFY(writeFileBytes(groupsFile, rewritten));
        newDatabase();
        pDb->load();
        QCOMPARE(groupsOf(pDb->playerById(1)), (QList<uint32_t>{13, 22}));
        QCOMPARE(readFileBytes(QStringLiteral("data/players/Adams_1.plr")), adams);
        // The summary ends with the memberships being kept; the load still rewrites no person
        // file.
        QUENDAL_VERIFY_LOGGED(*pDir, {QStringLiteral("(read) ") + lacks + QStringLiteral("; their memberships")});
    }

    // Groups the reader leaves out of a file that parses (a repeated id, a name
    // twice under one parent, also once the characters XML forbids are
    // dropped) are in no tree the trainer sees, and the next group change
    // writes the file without them: the file as read is kept first. What is
    // listed is what a restart lists.
    void droppedGroupsAreKeptBeforeTheNextChange_data()
    {
        // Sub-group elements placed under the root of each document.
        QTest::addColumn<QByteArray>("subGroups");
        // Tree after the load, in the form dumpTree gives.
        QTest::addColumn<QString>("listed");
        QTest::addColumn<QString>("duplicate"); // the group the E line names; empty: none dropped
        // Both entries have id 11; the second, School, is dropped.
        QTest::newRow("a repeated id")
            << QByteArray("<SubGroup id=\"11\" name=\"Club\"/><SubGroup id=\"11\" name=\"School\"/>")
            << "___top_group___(0){Club(11)}" << "group \"School\" (id 11)";
        // The second Club (13) is dropped together with its sub-group U14 (14), and only the first
        // Club and its U12 remain.
        QTest::newRow("two siblings of one name, each with a sub-group")
            << QByteArray("<SubGroup id=\"11\" name=\"Club\"><SubGroups><SubGroup id=\"12\" name=\"U12\"/>"
                          "</SubGroups></SubGroup><SubGroup id=\"13\" name=\"Club\"><SubGroups>"
                          "<SubGroup id=\"14\" name=\"U14\"/></SubGroups></SubGroup>")
            << "___top_group___(0){Club(11){U12(12)}}" << "group \"Club\" (id 13)";
        // With the forbidden character reference dropped, the second name equals "Zero", so group
        // 12 is a duplicate.
        QTest::newRow("a name that differs by a forbidden character only")
            << QByteArray("<SubGroup id=\"11\" name=\"Zero\"/><SubGroup id=\"12\" name=\"Zero&#1;\"/>")
            << "___top_group___(0){Zero(11)}" << "group \"Zero\" (id 12)";
        // The character is dropped from a name no other group shares, so nothing is a duplicate,
        // nothing is logged and no copy is made.
        QTest::newRow("a forbidden character in a name of its own")
            << QByteArray("<SubGroup id=\"11\" name=\"Ze&#1;ro\"/>") << "___top_group___(0){Zero(11)}" << "";
    }

    void droppedGroupsAreKeptBeforeTheNextChange()
    {
        QFETCH(QByteArray, subGroups);
        QFETCH(QString, listed);
        QFETCH(QString, duplicate);
        const QString groupsFile = QStringLiteral("data/players/groups.grp");
        // A complete groups file: declaration, root of id 0, and the row's sub-groups.
        const QByteArray original = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Group id=\"0\" name=\"___top_group___\">"
                                    "<SubGroups>" + subGroups + "</SubGroups></Group>\n";
        QVERIFY(writeFileBytes(groupsFile, original));
        QStringList errors;
        {
            QUENDAL_VERIFY_LOGGED(*pDir, {}); // the setup logged no error
            pDb->load();
            QCOMPARE(dumpTree(pDb->rootGroup()), listed);
            const QStringList logged = pDir->takeErrors();
            errors = linesOf(logged, 'E') + linesOf(logged, 'F');
        }
        // A row names a duplicate only when groups were dropped, and only then is a copy expected.
        const bool bCopy = !duplicate.isEmpty();
        if (bCopy) {
            // Two lines: the duplicate itself, then a summary of level E naming the copy of the
            // file as read.
            QCOMPARE(errors.size(), 2);
            QVERIFY2(errors.at(0).contains(duplicate + QStringLiteral(" below \"___top_group___\" is a duplicate")),
                     qPrintable(errors.at(0)));
            QVERIFY2(errors.at(1).contains(QStringLiteral(" E: ")), qPrintable(errors.at(1)));
            QVERIFY2(errors.at(1).contains(QStringLiteral("groups file data/players/groups.grp read without 1 groups "
                                                          "it repeats; copy kept as data/players/groups.grp.bad")),
                     qPrintable(errors.at(1)));
            // The copy holds the document exactly as written, dropped groups included.
            QCOMPARE(readFileBytes(groupsFile + QStringLiteral(".bad")), original);
        } else {
            QCOMPARE(errors, QStringList());
            // A dropped character alone leaves no copy behind.
            QVERIFY(!QFileInfo::exists(groupsFile + QStringLiteral(".bad")));
        }

        // The change writes the file from the tree in memory, so the dropped groups and characters
        // leave the file.
        QVERIFY(pDb->addGroup(0, QStringLiteral("New")));
        QVERIFY(readFileBytes(groupsFile) != original);
        if (bCopy)
            QCOMPARE(readFileBytes(groupsFile + QStringLiteral(".bad")), original);
        // Inserts the new group at the end of the root's list: "___top_group___(0){Club(11)}"
        // becomes "___top_group___(0){Club(11),New(n)}", where n is the id given to New.
        const QString withNew = listed.left(listed.size() - 1) + QStringLiteral(",New(%1)}")
                                                                     .arg(pDb->rootGroup()->pChildren.last()->nID);
        QCOMPARE(dumpTree(pDb->rootGroup()), withNew);
        // A restart reads the rewritten file to the same tree and logs nothing, because it no
        // longer repeats any group.
        newDatabase();
        QUENDAL_VERIFY_LOGGED(*pDir, {}); // the setup logged no error
        pDb->load();
        QCOMPARE(dumpTree(pDb->rootGroup()), withNew);
        QUENDAL_VERIFY_LOGGED(*pDir, {});
    }

    // A person save killed before its rename leaves a complete copy under the
    // temporary name: not a second file of that id, nor a second person.
    void leftoverOfAnInterruptedSaveIsNotListed()
    {
        writeGroups();
        writePerson(QStringLiteral("Adams_1.plr"), 1, QStringLiteral("Adams"), QString(), {});
        // A full copy of Adams_1.plr under a hidden temporary save name ending in ".saving".
        QVERIFY(QFile::copy(playersDir() + QStringLiteral("/Adams_1.plr"),
                            playersDir() + QStringLiteral("/.~Adams_1.plr.q8w2e4.saving")));
        QUENDAL_VERIFY_LOGGED(*pDir, {}); // the setup logged no error
        pDb->load();
        // One Adams only: the leftover gives no second person.
        QCOMPARE(surnames(pDb->playersOfGroup(0)), QStringList{"Adams"});
        // The record points at the real file, not at the leftover.
        QCOMPARE(QFileInfo(pDb->playerById(1)->sFilePath).fileName(), QStringLiteral("Adams_1.plr"));
        QUENDAL_VERIFY_LOGGED(*pDir, {});
    }

    // A groups file the load could not read whole, on a full disk, where no
    // copy of it could be made: no group change replaces it while there is
    // none; once there is room, the next change keeps the copy first.
    void unreadGroupsFileIsReplacedOnlyOnceACopyIsKept()
    {
        // The persons folder becomes a small volume that can be filled; the test is skipped where
        // no such volume can be mounted.
        TinyVolume volume(playersDir());
        if (!volume.isMounted())
            QSKIP(qPrintable(volume.reason()));
        const QString groupsFile = playersDir() + QStringLiteral("/groups.grp");
        // The truncated fixture cannot be parsed, so the load will need to copy it aside.
        QVERIFY(QFile::copy(personsFixture(QStringLiteral("groups_truncated.grp")), groupsFile));
        const QByteArray original = readFileBytes(groupsFile);
        writePerson(QStringLiteral("Adams_1.plr"), 1, QStringLiteral("Adams"), QString(), {13});
        // Fills the volume, so that copying the groups file fails for lack of space.
        QVERIFY(volume.fill());
        // Sorted listing including hidden entries, so that a temporary file left by a failed write
        // would show.
        const auto files = [] { return QDir(playersDir()).entryList(QDir::Files | QDir::Hidden, QDir::Name); };
        const QStringList before = files();

        QUENDAL_VERIFY_LOGGED(*pDir, {}); // the setup logged no error
        pDb->load();
        // The copy fails for lack of space; the load goes on without the groups and logs the
        // missing one.
        QUENDAL_VERIFY_LOGGED(*pDir, {QStringLiteral("cannot parse data/players/groups.grp"),
                                      QStringLiteral("groups.grp.bad: No space left on device"),
                                      QStringLiteral("not read whole; no copy could be made"),
                                      QStringLiteral("(not read whole) lacks 1 groups that 1 persons name")});
        // Two attempts, each refused the same way: the copy is tried again each time and fails
        // again.
        for (const QString& name : {QStringLiteral("Juniors"), QStringLiteral("Seniors")}) {
            QVERIFY(!pDb->addGroup(0, name));
            QUENDAL_VERIFY_LOGGED(*pDir,
                                  {QStringLiteral("groups.grp.bad: No space left on device"),
                                   QStringLiteral("not read whole and no copy of it can be made; not replaced")});
            QCOMPARE(readFileBytes(groupsFile), original);
            QCOMPARE(files(), before);
            // The refused group does not appear in memory either; the tree stays empty.
            QVERIFY(pDb->rootGroup()->pChildren.isEmpty());
        }

        // Frees the space taken by the ballast file that fill created.
        QVERIFY(QFile::remove(volume.path() + QStringLiteral("/ballast")));
        // The copy is made first, and only then is the file replaced.
        QVERIFY(pDb->addGroup(0, QStringLiteral("Juniors")));
        QUENDAL_VERIFY_LOGGED(*pDir, {QStringLiteral("not read whole; a copy is kept as data/players/groups.grp.bad")});
        QCOMPARE(readFileBytes(groupsFile + QStringLiteral(".bad")), original);
        QCOMPARE(dumpTree(pDb->rootGroup()),
                 QStringLiteral("___top_group___(0){Juniors(%1)}").arg(pDb->rootGroup()->pChildren.first()->nID));
        // A second change does not copy again, and the copy keeps the original bytes.
        QVERIFY(pDb->addGroup(0, QStringLiteral("Seniors")));
        QCOMPARE(readFileBytes(groupsFile + QStringLiteral(".bad")), original);
        // No temporary or second copy remains: exactly the person file, the groups file and its
        // one copy.
        QCOMPARE(files(), (QStringList{"Adams_1.plr", "groups.grp", "groups.grp.bad"}));
        // The membership of group 13, which the new file lacks, is still kept.
        QCOMPARE(groupsOf(pDb->playerById(1)), QList<uint32_t>{13});
    }

    void brokenGroupsFileCopyNeverGoesThroughALink()
    {
        // A link planted as the copy's name, pointing out of the working folder:
        // the copy is not made there, the broken file stays, memberships stay.
        const QString groupsFile = QStringLiteral("data/players/groups.grp");
        // A truncated fixture, so the load has to copy it aside.
        QVERIFY(QFile::copy(personsFixture(QStringLiteral("groups_truncated.grp")), groupsFile));
        const QByteArray original = readFileBytes(groupsFile);
        QVERIFY(QDir().mkpath(QStringLiteral("outside")));
        // Absolute path in a folder outside data/players that does not exist yet, so it is created
        // only if a write goes through the link.
        const QString target = QDir::current().absoluteFilePath(QStringLiteral("outside/stolen.grp"));
        // The link takes the first name the copy would use.
        QVERIFY(QFile::link(target, groupsFile + QStringLiteral(".bad")));
        writePerson(QStringLiteral("Adams_1.plr"), 1, QStringLiteral("Adams"), QString(), {13});

        QUENDAL_VERIFY_LOGGED(*pDir, {}); // the setup logged no error
        pDb->load();
        // The link's target was never created.
        QVERIFY(!QFileInfo::exists(target));
        QCOMPARE(readFileBytes(groupsFile), original);
        QCOMPARE(groupsOf(pDb->playerById(1)), QList<uint32_t>{13});
        // The copy goes by the next free name (failure lines among these).
        QUENDAL_VERIFY_LOGGED(*pDir, {QStringLiteral("cannot parse data/players/groups.grp"),
                                      QStringLiteral("not read whole; copy kept as data/players/groups.grp.bad2;"),
                                      QStringLiteral("(not read whole) lacks 1 groups that 1 persons name")});
    }

    void personRoundTripThroughTheDatabase()
    {
        writeGroups();
        pDb->load();
        // The picture source lies in the work folder, outside the persons folder; the save copies
        // it in.
        QVERIFY(writeFileBytes(QStringLiteral("photo.jpeg"), "jpeg bytes"));
        TRFIDItem tagItem;
        tagItem.code = 0xABC;
        tagItem.alias = QStringLiteral("Red");
        // Whatever ID tagItem holds after addOrEditItem is what setRfid stores below, and what
        // rfidAlias and rfidId are checked against.
        QVERIFY(pTags->addOrEditItem(tagItem));

        // A raw pointer on purpose: on a successful save the database keeps this record, as the
        // check of playerById shows.
        Player* p = new Player(0);
        p->setSurname(QStringLiteral("Smith"));
        p->setNote(QStringLiteral("fast"));
        p->setHeightCm(181);
        p->sPictureSource = QStringLiteral("photo.jpeg");
        p->setGroupMembership(12, true);
        p->setGroupMembership(31, true);
        p->setRfid(31, tagItem.ID);
        lSignals.clear();
        QVERIFY(pDb->savePlayer(p));
        // A save emits only the person refresh, not the group refresh.
        QCOMPARE(lSignals, QStringList{"P"});
        // The save assigns an id to a new person.
        QVERIFY(p->nID != 0);
        QCOMPARE(pDb->playerById(p->nID), p); // the database keeps the new record
        // The file name is the surname followed by the id in lower-case hex: an id of 0x2a would
        // give "Smith_2a.plr".
        const QString fileName = QStringLiteral("Smith_%1.plr").arg(p->nID, 0, 16);
        QCOMPARE(QFileInfo(p->sFilePath).fileName(), fileName);
        QCOMPARE(pDb->rfidAlias(p->nID, 31), QStringLiteral("Red"));
        const uint32_t id = p->nID;

        // A restart reads everything back from disk alone.
        newDatabase();
        pDb->load();
        const Player* back = pDb->playerById(id);
        QVERIFY(back);
        QCOMPARE(back->sSurname, QStringLiteral("Smith"));
        QCOMPARE(back->sNote, QStringLiteral("fast"));
        QCOMPARE(back->heightCm(), 181);
        QCOMPARE(groupsOf(back), (QList<uint32_t>{12, 31}));
        QCOMPARE(pDb->rfidId(id, 31), tagItem.ID);
        // The picture was copied into the persons folder with its bytes unchanged.
        QCOMPARE(readFileBytes(pDb->playersFolder() + QLatin1Char('/') + back->pictureFileName()), QByteArray("jpeg bytes"));
        // The picture is named after the id, keeping the source's extension: Picture_<hex
        // id>.jpeg.
        QCOMPARE(back->pictureFileName(), QStringLiteral("Picture_%1.jpeg").arg(id, 0, 16));
    }

    void editingThroughACopyRenamesTheFile()
    {
        writeGroups();
        writePerson(QStringLiteral("Smith_ff.plr"), 0xff, QStringLiteral("Smith"), QString(), {12});
        pDb->load();
        Player* stored = pDb->playerById(0xff);
        // Edits a copy, as a view does, leaving the stored record alone until the save.
        std::unique_ptr<Player> copy(new Player(*stored));
        copy->setName(QStringLiteral("John"));
        copy->setGroupMembership(12, false);
        copy->setGroupMembership(13, true);
        // The save applies the copy's data to the stored record and renames the file after the new
        // full name.
        QVERIFY(pDb->savePlayer(copy.get()));
        QCOMPARE(pDb->playerById(0xff), stored); // the copy stays the caller's
        QCOMPARE(stored->sName, QStringLiteral("John"));
        // The old Smith_ff.plr is gone: the rename replaces it rather than leaving a second file
        // of id 0xff.
        QCOMPARE(personFiles(), QStringList{"Smith_John_ff.plr"});
        QCOMPARE(stored->sFilePath, pDb->playersFolder() + QStringLiteral("/Smith_John_ff.plr"));
        // The member lists follow the change: 0xff leaves Juniors (12) and joins Seniors (13).
        QVERIFY(pDb->groupById(12)->lMemberIds.isEmpty());
        QCOMPARE(pDb->groupById(13)->lMemberIds, QList<uint32_t>{0xff});
    }

    void failedWriteStoresNothing()
    {
        writeGroups();
        writePerson(QStringLiteral("Smith_ff.plr"), 0xff, QStringLiteral("Smith"), QString(), {12});
        pDb->load();
        // Bytes of the file, to show at the end that no failed save touched it.
        const QByteArray smithFile = readFileBytes(playersDir() + QStringLiteral("/Smith_ff.plr"));
        // A file where the persons folder was: nothing can be written into it.
        const QString folder = pDb->playersFolder();
        // The persons folder is moved aside and a plain file takes its name, so every write into
        // it fails.
        QVERIFY(QDir(folder).rename(folder, folder + QStringLiteral(".moved")));
        QVERIFY(writeFileBytes(folder, "in the way"));

        QUENDAL_VERIFY_LOGGED(*pDir, {}); // the setup logged no error
        lSignals.clear();
        // A new record is not taken: it stays the caller's, without an id.
        std::unique_ptr<Player> p(new Player(0));
        p->setSurname(QStringLiteral("Jones"));
        QVERIFY(!pDb->savePlayer(p.get()));
        // The id is given only on success, so the record stays at 0.
        QCOMPARE(p->nID, 0u);
        QCOMPARE(pDb->playerCount(), 1);
        QVERIFY(p->sFilePath.isEmpty());
        // The two spaces after "Jones" come from the empty first name between surname and id.
        QUENDAL_VERIFY_LOGGED(*pDir, {QStringLiteral("for writing: Not a directory"),
                                      QStringLiteral("person Jones  (id ")});

        // A copy of a stored person: the stored record keeps its data.
        Player* stored = pDb->playerById(0xff);
        std::unique_ptr<Player> copy(new Player(*stored));
        copy->setName(QStringLiteral("John"));
        copy->setGroupMembership(13, true);
        QVERIFY(!pDb->savePlayer(copy.get()));
        QCOMPARE(pDb->playerById(0xff), stored);
        // The failed save applied nothing to the stored record: its name is still empty and its
        // groups are still {12}.
        QVERIFY(stored->sName.isEmpty());
        QCOMPARE(groupsOf(stored), QList<uint32_t>{12});
        QUENDAL_VERIFY_LOGGED(*pDir, {QStringLiteral("Smith_John_ff.plr for writing: Not a directory"),
                                      QStringLiteral("person Smith John (id ff) not written")});

        // The stored record changed in place reads its file back.
        QVERIFY(QFile::remove(folder));
        QVERIFY(QDir().rename(folder + QStringLiteral(".moved"), folder));
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/Smith_John_ff.plr"))); // the renamed file cannot be made
        stored->setName(QStringLiteral("John"));
        stored->setGroupMembership(12, false);
        stored->bInUse = true;
        // After the failure the stored record, changed in place, reloads its data from its file:
        // the name goes back to empty and group 12 comes back.
        QVERIFY(!pDb->savePlayer(stored));
        QCOMPARE(pDb->playerById(0xff), stored);
        QVERIFY(stored->sName.isEmpty());
        QCOMPARE(groupsOf(stored), QList<uint32_t>{12});
        QVERIFY(stored->bInUse); // a mark of the session, not of the file
        QUENDAL_VERIFY_LOGGED(*pDir, {QStringLiteral("Smith_John_ff.plr for writing: it is a folder"),
                                      QStringLiteral("person Smith John (id ff) not written")});
        // The old file still holds its bytes, and the group's member list still holds 0xff.
        QCOMPARE(readFileBytes(playersDir() + QStringLiteral("/Smith_ff.plr")), smithFile);
        QCOMPARE(pDb->groupById(12)->lMemberIds, QList<uint32_t>{0xff});
        // None of the three failed saves emitted a signal.
        QVERIFY(lSignals.isEmpty());
    }

    void renameOnAFullDiskKeepsTheFile()
    {
        // A small volume in place of the persons folder; the test is skipped where it cannot be
        // mounted.
        TinyVolume volume(playersDir());
        if (!volume.isMounted())
            QSKIP(qPrintable(volume.reason()));
        writeGroups();
        writePerson(QStringLiteral("Smith_ff.plr"), 0xff, QStringLiteral("Smith"), QString(), {12});
        pDb->load();
        const QByteArray before = readFileBytes(playersDir() + QStringLiteral("/Smith_ff.plr"));
        // Filled after the load, so only the write of the renamed file lacks space.
        QVERIFY(volume.fill());

        Player* stored = pDb->playerById(0xff);
        std::unique_ptr<Player> copy(new Player(*stored));
        copy->setSurname(QStringLiteral("Smithers"));
        // A surname change needs a new file, Smithers_ff.plr, which cannot be written.
        QVERIFY(!pDb->savePlayer(copy.get()));
        QUENDAL_VERIFY_LOGGED(*pDir, {QStringLiteral("Smithers_ff.plr: No space left on device; the old file is kept"),
                                      QStringLiteral("person Smithers  (id ff) not written")});
        // The old file stays, with its bytes, and no second file appears.
        QCOMPARE(readFileBytes(playersDir() + QStringLiteral("/Smith_ff.plr")), before);
        QCOMPARE(personFiles(), QStringList{"Smith_ff.plr"});
        // The stored record keeps the old surname.
        QCOMPARE(stored->sSurname, QStringLiteral("Smith"));
    }

    void groupChangeThatCannotBeWrittenChangesNothing_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("fullDisk");
        // Ten rows: five changes, each under a full disk and under a folder in place of the groups
        // file.
        for (const bool full : {false, true}) {
            const char* how = full ? "full disk" : "groups file a folder";
            for (const char* change : {"add", "add sub-group", "rename", "remove", "remove branch"})
                QTest::addRow("%s, %s", change, how) << QString::fromLatin1(change) << full;
        }
    }
    void groupChangeThatCannotBeWrittenChangesNothing()
    {
        QFETCH(QString, change);
        QFETCH(bool, fullDisk);
        // Created only for the full-disk rows, where the persons folder becomes a small volume.
        std::unique_ptr<TinyVolume> volume;
        if (fullDisk) {
            volume.reset(new TinyVolume(playersDir()));
            if (!volume->isMounted())
                QSKIP(qPrintable(volume->reason()));
        }
        writeGroups();
        writePerson(QStringLiteral("Adams_1.plr"), 1, QStringLiteral("Adams"), QString(), {12, 31});
        writePerson(QStringLiteral("Brown_2.plr"), 2, QStringLiteral("Brown"), QString(), {13});
        pDb->load();
        const QString groupsFile = playersDir() + QStringLiteral("/groups.grp");
        // The groups file as written by writeGroups, compared in the full-disk rows to show it is
        // unchanged.
        const QByteArray groups = readFileBytes(groupsFile);
        const QByteArray adams = readFileBytes(playersDir() + QStringLiteral("/Adams_1.plr"));
        // Tree as text, to show that the refused change leaves it unchanged in memory.
        const QString tree = dumpTree(pDb->rootGroup());
        if (fullDisk) {
            QVERIFY(volume->fill());
        } else {
            // A folder of the same name takes the place of the groups file, so opening it for
            // writing fails.
            QVERIFY(QFile::remove(groupsFile));
            QVERIFY(QDir().mkpath(groupsFile));
        }
        lSignals.clear();

        // Each branch below sets done; the last branch removes Club (11) together with Juniors and
        // Seniors.
        bool done = true;
        if (change == QLatin1String("add"))
            done = pDb->addGroup(0, QStringLiteral("Juniors"));
        else if (change == QLatin1String("add sub-group"))
            done = pDb->addGroup(11, QStringLiteral("Masters"));
        else if (change == QLatin1String("rename"))
            done = pDb->renameGroup(12, QStringLiteral("U13"));
        else if (change == QLatin1String("remove"))
            done = pDb->removeGroup(31);
        else
            done = pDb->removeGroup(11);
        QVERIFY(!done);
        QUENDAL_VERIFY_LOGGED(*pDir,
                              {fullDisk ? QStringLiteral("groups.grp: No space left on device; the old file is kept")
                                        : QStringLiteral("groups.grp for writing: it is a folder")});
        QCOMPARE(dumpTree(pDb->rootGroup()), tree);
        QVERIFY(lSignals.isEmpty());
        // Memberships are unchanged even for the removals of 31 and 11, which Adams and Brown
        // name.
        QCOMPARE(groupsOf(pDb->playerById(1)), (QList<uint32_t>{12, 31}));
        QCOMPARE(groupsOf(pDb->playerById(2)), QList<uint32_t>{13});
        QCOMPARE(pDb->groupById(12)->lMemberIds, QList<uint32_t>{1});
        // Adams's file was not rewritten, although removing 31 or 11 would strip a membership from
        // it.
        QCOMPARE(readFileBytes(playersDir() + QStringLiteral("/Adams_1.plr")), adams);
        if (fullDisk)
            QCOMPARE(readFileBytes(groupsFile), groups);

        // The same change goes through once the file can be written again.
        if (fullDisk) {
            // Space is freed, or the folder taken away, so the groups file can be written again.
            QVERIFY(QFile::remove(playersDir() + QStringLiteral("/ballast")));
        } else {
            QVERIFY(QDir().rmdir(groupsFile));
        }
        // Only add, rename and remove are retried; the "add sub-group" and "remove branch" rows
        // end with the failure check.
        if (change == QLatin1String("add"))
            QVERIFY(pDb->addGroup(0, QStringLiteral("Juniors")));
        else if (change == QLatin1String("rename"))
            QVERIFY(pDb->renameGroup(12, QStringLiteral("U13")));
        else if (change == QLatin1String("remove"))
            QVERIFY(pDb->removeGroup(31));
    }

    void aPersonFileThatStaysIsNotDeleted()
    {
        writeGroups();
        writePerson(QStringLiteral("Smith_ff.plr"), 0xff, QStringLiteral("Smith"), QString(), {12},
                    QStringLiteral("Picture_ff.jpg"));
        QVERIFY(writeFileBytes(playersDir() + QStringLiteral("/Picture_ff.jpg"), "picture"));
        pDb->load();
        // A folder with content under the file's name cannot be removed.
        const QString file = pDb->playerById(0xff)->sFilePath;
        QVERIFY(QFile::remove(file));
        QVERIFY(writeFileBytes(file + QStringLiteral("/inside"), "x"));
        lSignals.clear();
        // Deletion fails, and the person, the signals and the picture stay as they were.
        QVERIFY(!pDb->deletePlayer(0xff));
        QUENDAL_VERIFY_LOGGED(*pDir, {QStringLiteral("Smith_ff.plr: Is a directory"),
                                      QStringLiteral("cannot delete person file")});
        QVERIFY(pDb->playerById(0xff));
        QVERIFY(lSignals.isEmpty());
        QCOMPARE(readFileBytes(playersDir() + QStringLiteral("/Picture_ff.jpg")), QByteArray("picture"));
    }

    // A person's picture goes with the person; a picture another person names,
    // or one whose name is not the person's own, stays.
    void deletingAPersonDeletesOnlyItsOwnPicture()
    {
        writeGroups();
        // The files of ids 1 and 4 (edited by hand) name a picture that is not
        // theirs: that of id 0x1b, whose name begins with that of id 1, and
        // that of id 3.
        writePerson(QStringLiteral("A_1.plr"), 0x1, QStringLiteral("A"), QString(), {}, QStringLiteral("Picture_1b.jpg"));
        // Id 0x1a names its own picture, the only one of the three that may be deleted with it.
        writePerson(QStringLiteral("B_1a.plr"), 0x1a, QStringLiteral("B"), QString(), {},
                    QStringLiteral("Picture_1a.jpg"));
        writePerson(QStringLiteral("D_3.plr"), 0x3, QStringLiteral("D"), QString(), {}, QStringLiteral("Picture_3.jpg"));
        // Id 4 names the picture of id 3, so Picture_3.jpg stays while E_4.plr names it.
        writePerson(QStringLiteral("E_4.plr"), 0x4, QStringLiteral("E"), QString(), {}, QStringLiteral("Picture_3.jpg"));
        for (const QString& picture : QStringList{"Picture_1a.jpg", "Picture_1b.jpg", "Picture_3.jpg"})
            QVERIFY(writeFileBytes(playersDir() + QLatin1Char('/') + picture, picture.toUtf8()));
        pDb->load();
        const auto picturesLeft = [] {
            return QDir(playersDir()).entryList({QStringLiteral("Picture_*")}, QDir::Files, QDir::Name);
        };

        // Id 1 named a picture that is not its own, so deleting it leaves Picture_1b.jpg.
        QVERIFY(pDb->deletePlayer(0x1));
        // Picture_3.jpg is id 3's own picture, but E_4.plr still names it, so it stays.
        QVERIFY(pDb->deletePlayer(0x3));
        QCOMPARE(picturesLeft(), (QStringList{"Picture_1a.jpg", "Picture_1b.jpg", "Picture_3.jpg"}));
        // Id 0x1a's own picture, named by no other file, goes with it.
        QVERIFY(pDb->deletePlayer(0x1a));
        QCOMPARE(picturesLeft(), (QStringList{"Picture_1b.jpg", "Picture_3.jpg"}));
        // The pictures that stay are left with their original bytes.
        QCOMPARE(readFileBytes(playersDir() + QStringLiteral("/Picture_1b.jpg")), QByteArray("Picture_1b.jpg"));
        QCOMPARE(readFileBytes(playersDir() + QStringLiteral("/Picture_3.jpg")), QByteArray("Picture_3.jpg"));
        QCOMPARE(personFiles(), QStringList{"E_4.plr"});
    }

    // A rename cut short by a kill leaves the old and the new file of one id:
    // every start loads the newer and leaves both alone; deleting the person
    // deletes its file and picture and sets the other aside with its picture,
    // so that it does not come back.
    void renameLeftoverGoesWithThePerson()
    {
        writeGroups();
        // A fixture folder holding the two files of id 0xff that a cut-short rename leaves behind.
        const QString fixture = personsFixture(QStringLiteral("rename_leftover"));
        const QStringList files = QDir(fixture).entryList(QDir::Files, QDir::Name);
        QCOMPARE(files, (QStringList{"Smith_ff.plr", "Smithers_ff.plr"}));
        for (const QString& name : files)
            QVERIFY(QFile::copy(fixture + QLatin1Char('/') + name, playersDir() + QLatin1Char('/') + name));
        // Smithers_ff.plr becomes an hour older than the freshly copied Smith_ff.plr, so Smith is
        // the newer file and is loaded.
        touch(playersDir() + QStringLiteral("/Smithers_ff.plr"), -60); // renamed to Smith since
        QVERIFY(writeFileBytes(playersDir() + QStringLiteral("/Picture_ff.jpg"), "jpg"));
        QVERIFY(writeFileBytes(playersDir() + QStringLiteral("/Picture_ff.png"), "png"));
        const QString leftover = playersDir() + QStringLiteral("/Smithers_ff.plr");
        for (int start = 0; start < 2; ++start) {
            newDatabase();
            pDb->load();
            QCOMPARE(pDb->playerCount(), 1);
            QCOMPARE(pDb->playerById(0xff)->sSurname, QStringLiteral("Smith"));
            for (const QString& name : files)
                QCOMPARE(readFileBytes(playersDir() + QLatin1Char('/') + name), readFileBytes(fixture + QLatin1Char('/') + name));
            QUENDAL_VERIFY_LOGGED(*pDir, {QStringLiteral("Smithers_ff.plr is skipped and left alone")});
        }

        // The skipped file cannot be set aside (a link in its place): the
        // person, its file and its pictures stay.
        QVERIFY(QFile::remove(leftover));
        // A symbolic link takes the leftover's place, so the leftover cannot be moved aside.
        QVERIFY(QFile::link(QStringLiteral("elsewhere.plr"), leftover));
        // Deletion needs the leftover set aside first; that fails, so the person is not deleted.
        QVERIFY(!pDb->deletePlayer(0xff));
        QUENDAL_VERIFY_LOGGED(*pDir, {QStringLiteral("Smithers_ff.plr is a symbolic link; not moved"),
                                      QStringLiteral("Smithers_ff.plr of id ff; the person is not deleted")});
        QVERIFY(pDb->playerById(0xff));
        QCOMPARE(readFileBytes(playersDir() + QStringLiteral("/Smith_ff.plr")),
                 readFileBytes(fixture + QStringLiteral("/Smith_ff.plr")));
        // Both pictures stay: neither the own picture nor the leftover's is removed when the
        // deletion fails.
        QVERIFY(QFileInfo::exists(playersDir() + QStringLiteral("/Picture_ff.jpg")));
        QVERIFY(QFileInfo::exists(playersDir() + QStringLiteral("/Picture_ff.png")));
        // The link is replaced by a real copy of the leftover, so the next deletion can set it
        // aside.
        QVERIFY(QFile::remove(leftover));
        QVERIFY(QFile::copy(fixture + QStringLiteral("/Smithers_ff.plr"), leftover));

        QUENDAL_VERIFY_LOGGED(*pDir, {}); // the setup logged no error
        QVERIFY(pDb->deletePlayer(0xff));
        QVERIFY(personFiles().isEmpty());
        // Smith_ff.plr and Picture_ff.jpg are deleted, while the leftover and the png picture are
        // kept under .skipped names; groups.grp is untouched.
        QCOMPARE(QDir(playersDir()).entryList(QDir::Files, QDir::Name),
                 (QStringList{"Picture_ff.png.skipped", "Smithers_ff.plr.skipped", "groups.grp"}));
        QCOMPARE(readFileBytes(leftover + QStringLiteral(".skipped")),
                 readFileBytes(fixture + QStringLiteral("/Smithers_ff.plr")));
        QCOMPARE(readFileBytes(playersDir() + QStringLiteral("/Picture_ff.png.skipped")), QByteArray("png"));
        // The setting aside is logged as information and names the leftover file.
        const QStringList info = linesOf(peekLog(*pDir), 'I');
        QVERIFY(std::any_of(info.cbegin(), info.cend(),
                            [](const QString& line) { return line.contains(QStringLiteral("Smithers_ff.plr")); }));
        // A restart finds no person: the .skipped file is not listed.
        newDatabase();
        pDb->load();
        QCOMPARE(pDb->playerCount(), 0);
    }

    // The same state, then the person renamed to a name that sorts after the
    // skipped file: the save sets that file aside with its picture first, so
    // that every later start shows the new name and no clean-up takes the
    // picture. A skipped file that cannot be set aside fails the save and
    // changes nothing.
    void savingThePersonRetiresTheSkippedFile()
    {
        writeGroups();
        const QString fixture = personsFixture(QStringLiteral("rename_leftover"));
        for (const QString& name : {QStringLiteral("Smith_ff.plr"), QStringLiteral("Smithers_ff.plr")})
            QVERIFY(QFile::copy(fixture + QLatin1Char('/') + name, playersDir() + QLatin1Char('/') + name));
        touch(playersDir() + QStringLiteral("/Smithers_ff.plr"), -60); // renamed to Smith since
        QVERIFY(writeFileBytes(playersDir() + QStringLiteral("/Picture_ff.jpg"), "jpg"));
        QVERIFY(writeFileBytes(playersDir() + QStringLiteral("/Picture_ff.png"), "png"));
        const QString leftover = playersDir() + QStringLiteral("/Smithers_ff.plr");
        pDb->load();
        QUENDAL_VERIFY_LOGGED(*pDir, {QStringLiteral("Smithers_ff.plr is skipped and left alone")});
        QCOMPARE(pDb->playerById(0xff)->sSurname, QStringLiteral("Smith"));
        // A copy of the stored record, given a surname whose file name sorts after the skipped
        // Smithers_ff.plr.
        Player young(*pDb->playerById(0xff));
        young.setSurname(QStringLiteral("Young"));

        QVERIFY(QFile::remove(leftover));
        // A link takes the leftover's place, so setting it aside fails.
        QVERIFY(QFile::link(QStringLiteral("elsewhere.plr"), leftover));
        const QByteArray smith = readFileBytes(playersDir() + QStringLiteral("/Smith_ff.plr"));
        {
            QUENDAL_VERIFY_LOGGED(*pDir, {}); // the setup logged no error
            QVERIFY(!pDb->savePlayer(&young));
            const QStringList logged = pDir->takeErrors();
            // Two error lines: one for the skipped file, then one for the person not written; the
            // move itself logs the single failure line.
            QCOMPARE(linesOf(logged, 'E').size(), 2); // the skipped file, then the person not written
            QCOMPARE(linesOf(logged, 'F').size(), 1); // the move itself
        }
        QCOMPARE(pDb->playerById(0xff)->sSurname, QStringLiteral("Smith"));
        QCOMPARE(personFiles(), QStringList{"Smith_ff.plr"});
        // The link is still in place; the failed save did not move it.
        QVERIFY(AtomicFile::isLink(leftover));
        QCOMPARE(readFileBytes(playersDir() + QStringLiteral("/Smith_ff.plr")), smith);
        // The picture of the skipped file was not copied aside either.
        QCOMPARE(readFileBytes(playersDir() + QStringLiteral("/Picture_ff.png")), QByteArray("png"));
        QVERIFY(!QFileInfo::exists(playersDir() + QStringLiteral("/Picture_ff.png.skipped")));
        // A failed save reports no set-aside files.
        QVERIFY(pDb->takeSetAsideFiles().isEmpty());
        QVERIFY(QFile::remove(leftover));
        // A real copy of the leftover replaces the link, so the next save can set it aside.
        QVERIFY(QFile::copy(fixture + QStringLiteral("/Smithers_ff.plr"), leftover));

        // The save succeeds and sets aside the leftover and its picture before writing
        // Young_ff.plr.
        QVERIFY(pDb->savePlayer(&young));
        QCOMPARE(personFiles(), QStringList{"Young_ff.plr"});
        const QString folder = QDir(playersDir()).absolutePath();
        // Absolute paths: the person file comes first, then its picture.
        QCOMPARE(pDb->takeSetAsideFiles(), (QStringList{folder + QStringLiteral("/Smithers_ff.plr.skipped"),
                                                        folder + QStringLiteral("/Picture_ff.png.skipped")}));
        QVERIFY(pDb->takeSetAsideFiles().isEmpty()); // told once
        const QByteArray stored = readFileBytes(playersDir() + QStringLiteral("/Young_ff.plr"));
        // Each later start shows Young, with Picture_ff.jpg as its picture and both .skipped files
        // left where they are.
        for (int start = 0; start < 2; ++start) {
            newDatabase();
            pDb->load();
            QCOMPARE(pDb->playerById(0xff)->sSurname, QStringLiteral("Young"));
            QCOMPARE(readFileBytes(playersDir() + QStringLiteral("/Young_ff.plr")), stored);
            QCOMPARE(QDir(playersDir()).entryList(QDir::Files, QDir::Name),
                     (QStringList{"Picture_ff.jpg", "Picture_ff.png.skipped", "Smithers_ff.plr.skipped",
                                  "Young_ff.plr", "groups.grp"}));
            QCOMPARE(readFileBytes(leftover + QStringLiteral(".skipped")),
                     readFileBytes(fixture + QStringLiteral("/Smithers_ff.plr")));
            QCOMPARE(readFileBytes(playersDir() + QStringLiteral("/Picture_ff.png.skipped")), QByteArray("png"));
            QVERIFY(pDb->takeSetAsideFiles().isEmpty());
        }
    }

    // The picture of a skipped file is copied aside with it before the save
    // touches any picture: whether the person names the same picture and the
    // save replaces or removes it, the set-aside file's picture is kept,
    // after the save and after every later start.
    void setAsideFileKeepsItsPicture_data()
    {
        // Picture named by the loaded file, Smith_ff.plr.
        QTest::addColumn<QString>("loadedPicture");
        // Picture named by the skipped copy, "Smith_ff - Copy.plr".
        QTest::addColumn<QString>("skippedPicture");
        QTest::addColumn<QString>("pictureSource"); // the save's picture change
        QTest::addColumn<QStringList>("pictures"); // "name|bytes" of the pictures after the save
        // Only the skipped copy names the png, so the png is set aside and the jpg stays
        // untouched.
        QTest::newRow("a picture only the skipped file names")
            << "Picture_ff.jpg" << "Picture_ff.png" << QString()
            << QStringList{"Picture_ff.jpg|jpg", "Picture_ff.png.skipped|png"};
        // Both files name the jpg; the save writes new.jpg over it, but the old bytes are first
        // copied aside as .skipped.
        QTest::newRow("the person's picture, replaced by the save")
            << "Picture_ff.jpg" << "Picture_ff.jpg" << "new.jpg"
            << QStringList{"Picture_ff.jpg|new", "Picture_ff.jpg.skipped|jpg"};
        // kPictureNone removes the person's picture; only the set-aside copy of the old picture
        // remains.
        QTest::newRow("the person's picture, removed by the save")
            << "Picture_ff.jpg" << "Picture_ff.jpg" << QString::fromLatin1(Player::kPictureNone)
            << QStringList{"Picture_ff.jpg.skipped|jpg"};
    }

    void setAsideFileKeepsItsPicture()
    {
        QFETCH(QString, loadedPicture);
        QFETCH(QString, skippedPicture);
        QFETCH(QString, pictureSource);
        QFETCH(QStringList, pictures);
        writeGroups();
        writePerson(QStringLiteral("Smith_ff.plr"), 0xff, QStringLiteral("Smith"), QString(), {12}, loadedPicture);
        writePerson(QStringLiteral("Smith_ff - Copy.plr"), 0xff, QStringLiteral("Smith"), QString(), {12},
                    skippedPicture);
        // Each picture's bytes are the last three characters of its name: "jpg" or "png". When
        // both rows name the same file, it is written twice with the same bytes.
        for (const QString& name : {loadedPicture, skippedPicture})
            QVERIFY(writeFileBytes(playersDir() + QLatin1Char('/') + name, name.right(3).toUtf8()));
        // The replacement picture lies in the work folder and holds "new".
        QVERIFY(writeFileBytes(QStringLiteral("new.jpg"), "new"));
        const auto picturesLeft = [] {
            QStringList list;
            for (const QString& name :
                 QDir(playersDir()).entryList({QStringLiteral("Picture_*")}, QDir::Files, QDir::Name))
                list << name + QLatin1Char('|') + readFileBytes(playersDir() + QLatin1Char('/') + name);
            return list;
        };
        pDb->load();
        QUENDAL_VERIFY_LOGGED(*pDir, {QStringLiteral("Smith_ff - Copy.plr is skipped and left alone")});

        Player edit(*pDb->playerById(0xff));
        // An empty source leaves the picture as it is; "new.jpg" replaces it; kPictureNone removes
        // it.
        edit.sPictureSource = pictureSource;
        QVERIFY(pDb->savePlayer(&edit));
        QCOMPARE(picturesLeft(), pictures);
        // The skipped person file is set aside by the same save.
        QVERIFY(QFileInfo::exists(playersDir() + QStringLiteral("/Smith_ff - Copy.plr.skipped")));
        for (int start = 0; start < 2; ++start) {
            newDatabase();
            pDb->load();
            QCOMPARE(picturesLeft(), pictures);
            QUENDAL_VERIFY_LOGGED(*pDir, {});
        }
    }

    // A save cut short leaves a picture of the person's own name that no
    // person file names: the load deletes it, but no picture of another
    // name, nor one a skipped file names, and none while a person file of
    // the folder cannot be read (it may be the one that names it).
    void loadDeletesThePictureNoFileNames()
    {
        writeGroups();
        // The loaded file names Picture_ff.png.
        writePerson(QStringLiteral("Smith_ff.plr"), 0xff, QStringLiteral("Smith"), QString(), {},
                    QStringLiteral("Picture_ff.png"));
        // A skipped file of the same id names Picture_ff.gif, which therefore has to stay.
        writePerson(QStringLiteral("zz_copy_ff.plr"), 0xff, QStringLiteral("Copy"), QString(), {},
                    QStringLiteral("Picture_ff.gif"));
        writePerson(QStringLiteral("Jones_a.plr"), 0xa, QStringLiteral("Jones"), QString(), {});
        // The ff.jpg picture is of the person's own name and is named by no readable file. The
        // other names either belong to no person, are named by a file, or have a suffix after the
        // extension.
        const QStringList pictures = {"Picture_1b.jpg", "Picture_a.jpg.bak", "Picture_ff.gif", "Picture_ff.jpg",
                                      "Picture_ff.png"};
        for (const QString& name : pictures)
            QVERIFY(writeFileBytes(playersDir() + QLatin1Char('/') + name, name.toUtf8()));
        const QString broken = playersDir() + QStringLiteral("/broken.plr");
        // A truncated file naming Picture_ff.jpg that cannot be parsed, so it is not known which
        // picture it names.
        QVERIFY(writeFileBytes(broken, "<Player><ID value=\"255\"/><Picture Path=\"Picture_ff.jpg\""));
        const auto picturesLeft = [] {
            return QDir(playersDir()).entryList({QStringLiteral("Picture_*")}, QDir::Files, QDir::Name);
        };

        pDb->load();
        // While a file cannot be read, no picture is deleted.
        QCOMPARE(picturesLeft(), pictures);
        // The parse failure and the skipped copy are logged; deleting nothing is not an error.
        QUENDAL_VERIFY_LOGGED(*pDir, {QStringLiteral("cannot parse"),
                                      QStringLiteral("zz_copy_ff.plr is skipped and left alone")});
        // With the broken file gone, Picture_ff.jpg is named by no file and can be removed by the
        // next load.
        QVERIFY(QFile::remove(broken));
        newDatabase();
        pDb->load();
        QCOMPARE(picturesLeft(), (QStringList{"Picture_1b.jpg", "Picture_a.jpg.bak", "Picture_ff.gif",
                                              "Picture_ff.png"}));
        // The loaded person's picture keeps its bytes.
        QCOMPARE(readFileBytes(playersDir() + QStringLiteral("/Picture_ff.png")), QByteArray("Picture_ff.png"));
        const QStringList info = linesOf(peekLog(*pDir), 'I');
        // The deletion of the orphaned picture is logged as information.
        QVERIFY(std::any_of(info.cbegin(), info.cend(),
                            [](const QString& line) { return line.contains(QStringLiteral("Picture_ff.jpg")); }));
        QUENDAL_VERIFY_LOGGED(*pDir, {QStringLiteral("zz_copy_ff.plr is skipped and left alone")});
    }

    // A persons folder that links outside the working folder: no person file
    // or picture is written or deleted there, as the groups file is not.
    void personsFolderLinkedOutsideIsRefused()
    {
        // A temporary folder outside the work folder, removed when the test ends.
        QTemporaryDir outside;
        writeGroups();
        writePerson(QStringLiteral("Smith_ff.plr"), 0xff, QStringLiteral("Smith"), QString(), {12},
                    QStringLiteral("Picture_ff.jpg"));
        QVERIFY(writeFileBytes(playersDir() + QStringLiteral("/Picture_ff.jpg"), "picture"));
        const QString target = outside.filePath(QStringLiteral("players"));
        // The persons folder is moved outside and a link to it left in its place.
        QVERIFY(QDir().rename(playersDir(), target));
        QVERIFY(QFile::link(target, playersDir()));
        // Listing with each file's text, to show that nothing was written, renamed or deleted
        // outside.
        const auto contents = [&target] {
            QStringList list;
            for (const QString& name : QDir(target).entryList(QDir::Files | QDir::Hidden, QDir::Name))
                list.append(name + QLatin1Char('=') + QString::fromUtf8(readFileBytes(target + QLatin1Char('/') + name)));
            return list;
        };
        const QStringList before = contents();
        // Reading through the link works: the load finds the one person.
        pDb->load();
        QCOMPARE(pDb->playerCount(), 1);
        QVERIFY(writeFileBytes(QStringLiteral("new.jpg"), "new"));

        std::unique_ptr<Player> copy(new Player(*pDb->playerById(0xff)));
        copy->setName(QStringLiteral("John"));
        // The rename would write Smith_John_ff.plr outside, so it is refused.
        QVERIFY(!pDb->savePlayer(copy.get()));
        const QString outsideLine = QStringLiteral(" lies outside the working folder; not ");
        QUENDAL_VERIFY_LOGGED(*pDir, {QStringLiteral("Smith_John_ff.plr") + outsideLine + QStringLiteral("written"),
                                      QStringLiteral("person Smith John (id ff) not written")});
        copy->sName.clear();
        // Only a picture change this time: the staging file for the picture is refused before the
        // person file is written.
        copy->sPictureSource = QStringLiteral("new.jpg");
        QVERIFY(!pDb->savePlayer(copy.get()));
        QUENDAL_VERIFY_LOGGED(*pDir, {QStringLiteral("Picture_ff.jpg.staged.saving") + outsideLine,
                                      QStringLiteral("cannot copy picture new.jpg"),
                                      QStringLiteral("person Smith  (id ff) not written")});
        std::unique_ptr<Player> added(new Player(0));
        added->setSurname(QStringLiteral("Jones"));
        // A new person is refused as well; its id is not given in the log.
        QVERIFY(!pDb->savePlayer(added.get()));
        QUENDAL_VERIFY_LOGGED(*pDir, {outsideLine + QStringLiteral("written"), QStringLiteral("person Jones  (id ")});
        // Deleting the file through the link is refused, and the person stays.
        QVERIFY(!pDb->deletePlayer(0xff));
        QUENDAL_VERIFY_LOGGED(*pDir, {QStringLiteral("Smith_ff.plr") + outsideLine + QStringLiteral("deleted"),
                                      QStringLiteral("cannot delete person file")});
        QVERIFY(pDb->playerById(0xff));
        // The groups file lies behind the same link, so group changes are refused too.
        QVERIFY(!pDb->addGroup(0, QStringLiteral("Beta")));
        QUENDAL_VERIFY_LOGGED(*pDir, {QStringLiteral("groups.grp") + outsideLine + QStringLiteral("written")});
        // The folder outside holds exactly what it held before the load.
        QCOMPARE(contents(), before);
    }

    // The removal stands when a member's file cannot be rewritten (a folder in
    // its place); the caller learns which persons still name the group.
    void groupRemovalNamesThePersonsNotRewritten()
    {
        writeGroups();
        writePerson(QStringLiteral("Adams_1.plr"), 1, QStringLiteral("Adams"), QString(), {12, 31});
        writePerson(QStringLiteral("Brown_2.plr"), 2, QStringLiteral("Brown"), QString(), {13});
        writePerson(QStringLiteral("Clark_3.plr"), 3, QStringLiteral("Clark"), QString(), {31});
        pDb->load();
        const QByteArray clark = readFileBytes(playersDir() + QStringLiteral("/Clark_3.plr"));
        // A folder put at Brown's path makes his file impossible to rewrite when Club's groups are
        // removed.
        const QString brown = pDb->playerById(2)->sFilePath;
        QVERIFY(QFile::remove(brown));
        QVERIFY(QDir().mkpath(brown));

        // Pre-filled, to show that the call replaces the list rather than appending to it.
        QList<uint32_t> notUpdated{99};
        // Removing Club (11) also removes Juniors (12) and Seniors (13); the removal succeeds
        // although Brown, a member of 13, cannot be rewritten.
        QVERIFY(pDb->removeGroup(11, &notUpdated));
        // Only Brown is listed; Adams was rewritten without 12, and Clark, not a member, needed no
        // rewrite.
        QCOMPARE(notUpdated, QList<uint32_t>{2});
        QUENDAL_VERIFY_LOGGED(*pDir, {QStringLiteral("Brown_2.plr for writing: it is a folder"),
                                      QStringLiteral("Brown_2.plr not rewritten")});
        QVERIFY(!pDb->groupById(12));
        QCOMPARE(groupsOf(std::unique_ptr<Player>(new Player(QStringLiteral("data/players/Adams_1.plr"))).get()),
                 QList<uint32_t>{31});
        // Clark's file is untouched: a person outside the removed groups is not rewritten.
        QCOMPARE(readFileBytes(playersDir() + QStringLiteral("/Clark_3.plr")), clark);

        // School's members Adams and Clark are both rewritten, so the list comes back empty.
        QVERIFY(pDb->removeGroup(31, &notUpdated));
        QVERIFY(notUpdated.isEmpty());
    }

    void deletingAPerson()
    {
        writeGroups();
        writePerson(QStringLiteral("Smith_ff.plr"), 0xff, QStringLiteral("Smith"), QString(), {12});
        pDb->load();
        // Put there after the load, which would have deleted a picture of the
        // person's name that no file names.
        QVERIFY(writeFileBytes(playersDir() + QStringLiteral("/Picture_ff.jpg"), "picture"));
        // Spy on the deletion signal; its first argument is the Player* registered in
        // initTestCase.
        QSignalSpy deleted(pDb.get(), &PlayersDatabase::onTrainingTable_DeletePlayer_signal);
        lSignals.clear();
        // An unknown id is refused, with no signal of either kind.
        QVERIFY(!pDb->deletePlayer(0x1234));
        QVERIFY(lSignals.isEmpty() && deleted.isEmpty());

        Player* stored = pDb->playerById(0xff);
        QVERIFY(pDb->deletePlayer(0xff));
        QCOMPARE(deleted.count(), 1);
        // The signal carries the stored record's pointer, read back through QVariant.
        QCOMPARE(deleted.first().first().value<Player*>(), stored);
        QCOMPARE(lSignals, QStringList{"P"});
        QVERIFY(!pDb->playerById(0xff));
        // The person leaves the member list of group 12.
        QVERIFY(pDb->groupById(12)->lMemberIds.isEmpty());
        QVERIFY(personFiles().isEmpty());
        // The person file named no picture, so Picture_ff.jpg, though of the person's own name, is
        // not deleted.
        QVERIFY(QFileInfo::exists(playersDir() + QStringLiteral("/Picture_ff.jpg")));
    }

    void groupChanges()
    {
        writeGroups();
        writePerson(QStringLiteral("Adams_1.plr"), 1, QStringLiteral("Adams"), QString(), {12, 31});
        writePerson(QStringLiteral("Brown_2.plr"), 2, QStringLiteral("Brown"), QString(), {13});
        pDb->load();
        lSignals.clear();

        // Refused: an empty name, an unknown parent (77), a parent that has members (Juniors), and
        // a name already used under Club.
        QVERIFY(!pDb->addGroup(0, QString()));
        QVERIFY(!pDb->addGroup(77, QStringLiteral("X")));
        QVERIFY(!pDb->addGroup(12, QStringLiteral("U12"))); // Juniors has members
        QVERIFY(!pDb->addGroup(11, QStringLiteral("Juniors")));
        QVERIFY(lSignals.isEmpty());
        QVERIFY(pDb->addGroup(11, QStringLiteral("Masters")));
        // A successful add emits only the group refresh.
        QCOMPARE(lSignals, QStringList{"G"});
        // Club now has Juniors, Seniors and Masters.
        QCOMPARE(pDb->subGroupCount(11), 3);

        // Refused: a group's own name, a sibling's name, a rename of the root, and an empty name.
        QVERIFY(!pDb->renameGroup(12, QStringLiteral("Juniors"))); // its own name
        QVERIFY(!pDb->renameGroup(12, QStringLiteral("Seniors")));
        QVERIFY(!pDb->renameGroup(0, QStringLiteral("Root")));
        QVERIFY(!pDb->renameGroup(12, QString()));
        // A name differing only in case is accepted, so names are compared with case.
        QVERIFY(pDb->renameGroup(12, QStringLiteral("juniors")));

        // A separate tree read from disk, to show that the file matches the tree in memory after
        // the changes.
        PlayerGroup fromFile(QString(), nullptr, 0);
        QCOMPARE(fromFile.loadGroupsFile(QStringLiteral("data/players/groups.grp")), Status::Success);
        QCOMPARE(dumpTree(&fromFile), dumpTree(pDb->rootGroup()));

        // Removing Club takes Juniors and Seniors with it, and the memberships too.
        QVERIFY(!pDb->removeGroup(0));
        QVERIFY(!pDb->removeGroup(77));
        lSignals.clear();
        QVERIFY(pDb->removeGroup(11));
        // Two group refreshes, then a person refresh for the memberships stripped.
        QCOMPARE(lSignals, (QStringList{"G", "G", "P"}));
        // Adams keeps only School; Brown, a member of Seniors only, is left in no group.
        QCOMPARE(groupsOf(pDb->playerById(1)), QList<uint32_t>{31});
        QVERIFY(groupsOf(pDb->playerById(2)).isEmpty());
        QCOMPARE(groupsOf(std::unique_ptr<Player>(new Player(QStringLiteral("data/players/Adams_1.plr"))).get()),
                 QList<uint32_t>{31});
        // Brown now lists under group 0.
        QCOMPARE(surnames(pDb->playersOfGroup(0)), QStringList{"Brown"});
        // Read into the tree that still holds School, the file repeats it.
        QCOMPARE(fromFile.loadGroupsFile(QStringLiteral("data/players/groups.grp")), Status::Success);
        QUENDAL_VERIFY_LOGGED(*pDir,
                              {QStringLiteral("group \"School\" (id 31) below \"___top_group___\" is a duplicate")});
    }

    // Two persons of one name come by their ids, whatever order the members or
    // the asked ids are in.
    void personsOfOneNameComeByTheirIds()
    {
        writeGroups();
        // Written in the order 0x30, 0x10, 0x20, all named Twin Same, so neither the file order
        // nor the name gives their order.
        for (const uint32_t id : {0x30u, 0x10u, 0x20u})
            writePerson(QStringLiteral("Twin_%1.plr").arg(id, 0, 16), id, QStringLiteral("Twin"), QStringLiteral("Same"),
                        {12});
        writePerson(QStringLiteral("Adams_40.plr"), 0x40, QStringLiteral("Adams"), QStringLiteral("Same"), {12});
        pDb->load();
        auto ids = [](const QList<Player*>& players) {
            QList<uint32_t> list;
            for (const Player* p : players)
                list.append(p->nID);
            return list;
        };
        // Adams comes first by surname, then the three Twins by ascending id.
        const QList<uint32_t> expected{0x40, 0x10, 0x20, 0x30};
        // Two different request orders and the group's member list all give the same order.
        QCOMPARE(ids(pDb->playersByIds({0x30, 0x20, 0x40, 0x10})), expected);
        QCOMPARE(ids(pDb->playersByIds({0x20, 0x30, 0x10, 0x40})), expected);
        QCOMPARE(ids(pDb->playersOfGroup(12)), expected);
    }

    void lookupsAndInUseFlags()
    {
        writeGroups();
        writePerson(QStringLiteral("Adams_1.plr"), 1, QStringLiteral("Adams"), QString(), {12, 31});
        pDb->load();

        QString label;
        // Refused: no ids, or only ids the tree lacks.
        QVERIFY(!pDb->groupLabel({}, label));
        QVERIFY(!pDb->groupLabel({77}, label));
        // 12 and 13 both lie under Club, and 77 is passed over, so the label is Club.
        QVERIFY(pDb->groupLabel({12, 77, 13}, label));
        QCOMPARE(label, QStringLiteral("Club"));
        // 12 and 31 lie in different branches, and the label becomes "MixGroup".
        QVERIFY(pDb->groupLabel({12, 31}, label));
        QCOMPARE(label, QStringLiteral("MixGroup"));

        QList<uint32_t> ancestors;
        QVERIFY(!pDb->groupAncestorIds(77, ancestors));
        QVERIFY(pDb->groupAncestorIds(12, ancestors));
        // Ancestors run from the nearest up to the root: Club (11), then 0.
        QCOMPARE(ancestors, (QList<uint32_t>{11, 0}));
        QVERIFY(pDb->groupName(0, label));
        QCOMPARE(label, QStringLiteral("___top_group___"));
        // An unknown group counts zero sub-groups rather than failing.
        QCOMPARE(pDb->subGroupCount(77), 0);

        // Tags: unknown person, no tag, a tag the store lacks, a stored tag.
        TRFIDItem tagItem;
        tagItem.code = 0x77;
        tagItem.alias = QStringLiteral("Blue");
        QVERIFY(pTags->addOrEditItem(tagItem));
        Player* adams = pDb->playerById(1);
        // A tag id the store does not hold, set for group 12.
        adams->setRfid(12, 0xDEAD);
        adams->setRfid(31, tagItem.ID);
        // An unknown person gives "ERR", while a known person without a tag for the group gives an
        // empty string.
        QCOMPARE(pDb->rfidAlias(9, 12), QStringLiteral("ERR"));
        QCOMPARE(pDb->rfidAlias(1, 13), QString());
        // A tag missing from the store has no alias, but rfidId still returns the stored id.
        QCOMPARE(pDb->rfidAlias(1, 12), QString());
        QCOMPARE(pDb->rfidId(1, 12), 0xDEADu);
        QCOMPARE(pDb->rfidAlias(1, 31), QStringLiteral("Blue"));
        // Group 12's tag is not in the store, so it yields no item; group 31 yields the stored
        // one.
        QCOMPARE(pDb->rfidItemsOfGroup(12).size(), 0);
        QCOMPARE(pDb->rfidItemsOfGroup(31).size(), 1);
        QCOMPARE(pDb->rfidItemsOfGroup(31).first().code, TRFIDCode(0x77));

        pDb->setGroupsInUse({12}, true);
        adams->bInUse = true;
        QVERIFY(pDb->isGroupInUse(12) && !pDb->isGroupInUse(13));
        // Club's tree is in use because its child 12 is. School is not, and neither is the root.
        QVERIFY(pDb->isGroupTreeInUse(11) && !pDb->isGroupTreeInUse(31) && !pDb->isGroupTreeInUse(0));
        AppState::TAppStateFlags edited;
        edited.bClear = false;
        edited.bEdit = true;
        // A state change that does not clear leaves the persons' in-use marks.
        pDb->onApplicationStateChange_slot(edited);
        QVERIFY(adams->bInUse);
        // A default-constructed flags value clears the persons' in-use marks.
        pDb->onApplicationStateChange_slot(AppState::TAppStateFlags());
        QVERIFY(!adams->bInUse);
        QVERIFY(pDb->isGroupInUse(12)); // group flags stay until set again
    }
};

// Generates main, which creates the application object and runs every private slot of the class as
// a test, with its _data slot where there is one.
QTEST_MAIN(TestPlayersDatabase)
#include "tst_playersdatabase.moc"
