/*
 * Tests for Player, the person record. They cover setters that refuse empty input, and height and
 * weight kept in one unit at a time with the getters converting to the other. They also cover
 * group memberships with RFID tags that copies must own, file names built from surname, name and
 * the hex id, and XML person files read and written element by element. Saving is tested with
 * rename and picture copy, where every failure must leave the file on disk, the picture and the
 * record as they were. Each test runs inside a GuardedWorkDir, so every expected error line is
 * claimed through QUENDAL_VERIFY_LOGGED or takeErrors.
 */
#include "player.h"
#include "helpers.h"
#include "personstestsupport.h"
#include "resultcodes.h"
#include "servicesfixture.h"

#include <QDir>
#include <QDomElement>
#include <QFileInfo>
#include <QtTest>

// The person record: units and memberships, the person file (name, writer,
// reader, rename) and the picture beside it, including file contents that try
// to reach outside the persons folder.
class TestPlayer : public QObject
{
    Q_OBJECT

private:
    // Flattens lGroups into (group id, RFID) pairs in list order, so whole membership lists, order
    // included, can be compared in one QCOMPARE.
    static QList<QPair<uint32_t, uint32_t>> memberships(const Player& p)
    {
        QList<QPair<uint32_t, uint32_t>> list;
        for (const TPlayerGroupItem* item : p.lGroups)
            list.append(qMakePair(item->nGroupId, item->nRFIDId));
        return list;
    }

    // Collects the tag names of the direct child elements only, in document order, so a check pins
    // both which elements were written and their sequence.
    static QStringList childNames(const QDomElement& element)
    {
        QStringList names;
        for (QDomElement e = element.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
            names.append(e.tagName());
        return names;
    }

private slots:
    void accessorsUnitsAndMemberships()
    {
        servicesfixture::GuardedWorkDir dir; // an undeclared error line fails the test
        Player p(0);
        // setSurname refuses an empty string and returns false, leaving "Smith" in place;
        // setNotePersonal below behaves the same way.
        QVERIFY(p.setSurname(QStringLiteral("Smith")));
        QVERIFY(!p.setSurname(QString()));
        QCOMPARE(p.sSurname, QStringLiteral("Smith"));
        QVERIFY(p.setNotePersonal(QStringLiteral("left-footed")));
        QVERIFY(!p.setNotePersonal(QString()));
        QCOMPARE(p.sNote_Personal, QStringLiteral("left-footed"));
        // Unlike the surname, setName takes an empty string, returns true and clears the name.
        p.setName(QStringLiteral("John"));
        QVERIFY(p.setName(QString()));
        QVERIFY(p.sName.isEmpty());

        // Only one height unit is stored at a time: feet and inches give 5*12+11 = 71 inches and
        // zero nHeight_cm, and heightCm converts on demand, 71 * 2.54 = 180.34 giving 180.
        p.setHeightCm(180);
        p.setHeightFeetInches(5, 11);
        QCOMPARE(p.nHeight_inches, 71);
        QCOMPARE(p.nHeight_cm, 0);
        QCOMPARE(p.heightFeet(), 5);
        QCOMPARE(p.heightInches(), 11);
        QCOMPARE(p.heightCm(), 180);
        // Back to imperial: 183 / 2.54 = 72.05, so 72 inches, read as 6 feet 0 inches, while the
        // stored inch field is cleared.
        p.setHeightCm(183);
        QCOMPARE(p.nHeight_inches, 0);
        QCOMPARE(p.heightFeet(), 6);
        QCOMPARE(p.heightInches(), 0);
        // Weight follows the same one-unit rule: 150 lbs * 0.4536 = 68.04 gives 68 kg, and 70 kg *
        // 2.2046 = 154.3 gives 154 lbs.
        p.setWeightLbs(150);
        QCOMPARE(p.weightKg(), 68);
        p.setWeightKg(70);
        QCOMPARE(p.nWeight_lbs, 0);
        QCOMPARE(p.weightLbs(), 154);
        // A default-constructed player holds neither unit, so every getter answers 0.
        Player none;
        QCOMPARE(none.heightCm() + none.heightFeet() + none.heightInches() + none.weightKg() + none.weightLbs(), 0);

        QVERIFY(!p.setGroupMembership(5, true)); // adding always answers false
        // Adding group 5 a second time leaves a single entry, so the three adds give two
        // memberships.
        QVERIFY(!p.setGroupMembership(5, true));
        QVERIFY(!p.setGroupMembership(7, true));
        QCOMPARE(p.lGroups.size(), 2);
        // setRfid fails for group 6, which the player is not in, and succeeds for member group 7.
        QVERIFY(!p.setRfid(6, 1));
        QVERIFY(p.setRfid(7, 0xFFFFFFFFu));
        // The tag is preset to 42 so each rfid call shows whether it wrote to its out parameter.
        uint32_t tag = 42;
        QVERIFY(!p.rfid(7, tag));
        QCOMPARE(tag, 0xFFFFFFFFu); // handed out although invalid
        // The pointer form leaves the target untouched when the player is not in the group.
        tag = 42;
        QVERIFY(!p.rfid(6, &tag));
        QCOMPARE(tag, 42u);
        QVERIFY(p.setRfid(5, 9));
        QVERIFY(p.rfid(5, &tag));
        QCOMPARE(tag, 9u);

        // Copies own their memberships.
        Player copy(p);
        // assigned starts with its own membership of 99, so the assignment must replace its list,
        // not merge into it.
        Player assigned;
        assigned.setGroupMembership(99, true);
        assigned = p;
        // Removing a membership answers true once and false when it is already gone; the copies
        // still list group 5 afterwards, so they share no items with p.
        QVERIFY(p.setGroupMembership(5, false));
        QVERIFY(!p.setGroupMembership(5, false));
        QCOMPARE(memberships(copy), (QList<QPair<uint32_t, uint32_t>>{{5, 9}, {7, 0xFFFFFFFFu}}));
        QCOMPARE(memberships(assigned), memberships(copy));

        p.nID = 3;
        p.bInUse = true;
        p.sPictureFile = QStringLiteral("Picture_3.jpg");
        // resetDetails clears the id and the personal details, but keeps bInUse, the picture file
        // name and the remaining membership of group 7.
        p.resetDetails();
        QCOMPARE(p.nID, 0u);
        QVERIFY(p.sSurname.isEmpty() && p.sNote_Personal.isEmpty());
        QCOMPARE(p.nHeight_cm + p.nWeight_kg, 0);
        QVERIFY(p.bInUse);
        QCOMPARE(p.pictureFileName(), QStringLiteral("Picture_3.jpg"));
        QCOMPARE(p.lGroups.size(), 1);
    }

    // Every row uses the id 6699, whose lowercase hex form 1a2b ends each expected name; surname
    // and name are joined by underscores, and the .plr extension follows.
    void fileNames_data()
    {
        QTest::addColumn<QString>("surname");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");

        QTest::newRow("surname and name") << "Smith" << "John" << "Smith_John_1a2b.plr";
        // With an empty first name, the name part and its underscore are left out.
        QTest::newRow("no first name") << "Smith" << "" << "Smith_1a2b.plr";
        QTest::newRow("non-ASCII kept") << "Müller" << "Zoë" << "Müller_Zoë_1a2b.plr";
        // Each ".." and each "/" becomes one underscore, giving four underscores before "evil", so
        // no part of the name can point to a parent folder.
        QTest::newRow("folder climbing") << "../../evil" << "a/b" << "____evil_a_b_1a2b.plr";
        QTest::newRow("backslash and drive") << "C:\\Windows" << "x" << "C__Windows_x_1a2b.plr";
        QTest::newRow("control characters") << "Tab\tNew\nLine" << "" << "Tab_New_Line_1a2b.plr";
        // "a...b" becomes "a_.b": two dots turn into one underscore and the third stays; a name of
        // a single dot becomes "_".
        QTest::newRow("dots in a row") << "a...b" << "." << "a_.b___1a2b.plr";
    }

    void fileNames()
    {
        QFETCH(QString, surname);
        QFETCH(QString, name);
        QFETCH(QString, expected);

        servicesfixture::GuardedWorkDir dir; // an undeclared error line fails the test
        Player p(0);
        p.nID = 6699;
        p.sSurname = surname;
        p.sName = name;
        // With an empty folder makeFileName returns the bare name; with a folder it puts the
        // folder and a slash in front.
        QCOMPARE(p.makeFileName(QString(), QStringLiteral(".plr")), expected);
        const QString inFolder = p.makeFileName(dir.path(), QStringLiteral(".plr"));
        QCOMPARE(inFolder, dir.path() + QLatin1Char('/') + expected);
        // The file really lands in the folder, whatever the name held.
        QCOMPARE(p.save(dir.path(), true), Status::Success);
        // Comparing absolute folders confirms the saved path lies directly in dir, so no sanitised
        // name reached a parent or a sub-folder.
        QCOMPARE(QFileInfo(p.sFilePath).absolutePath(), QFileInfo(dir.path()).absoluteFilePath());
        QVERIFY(QFileInfo::exists(inFolder));
    }

    void writeAndReadBack()
    {
        servicesfixture::GuardedWorkDir dir; // an undeclared error line fails the test
        Player p(0);
        // 4000000000 is above the signed 32-bit range, so the id must be written and read as
        // unsigned.
        p.nID = 4000000000u;
        // The surname holds XML special characters and the name a non-ASCII letter, so escaping
        // and encoding must survive the round trip.
        p.sSurname = QStringLiteral("O'Neil & <Sons>");
        p.sName = QStringLiteral("Zoë");
        p.sSport = QStringLiteral("Sprint");
        p.sPosition = QStringLiteral("Wing");
        p.sBirthDate = QStringLiteral("1.2.2003");
        p.sNote_Personal = QStringLiteral("personal\nnote");
        p.sNote = QStringLiteral("general");
        p.setHeightFeetInches(6, 1);
        p.setWeightKg(80);
        p.sPictureFile = QStringLiteral("Picture_ee6b2800.jpg");
        p.bInUse = true;
        // Group 0 is placed between 5 and 7, so the file shows it skipped while the position
        // numbering goes on.
        for (uint32_t g : {5u, 0u, 7u})
            p.lGroups.append(new TPlayerGroupItem{g, g == 7 ? 9u : 0u});
        QCOMPARE(p.writeFile(QStringLiteral("p.plr")), Status::Success);

        const QDomElement root = parseFile(QStringLiteral("p.plr")).documentElement();
        QCOMPARE(root.tagName(), QStringLiteral("Player"));
        QCOMPARE(childNames(root), (QStringList{"ID", "Details", "Note", "Groups", "Picture"}));
        const QDomElement details = root.firstChildElement(QStringLiteral("Details"));
        // Only the unit set last is written: inches from setHeightFeetInches and kilograms from
        // setWeightKg.
        QVERIFY(details.hasAttribute(QStringLiteral("Height_inches")) && !details.hasAttribute(QStringLiteral("Height_cm")));
        QVERIFY(details.hasAttribute(QStringLiteral("Weight_kg")) && !details.hasAttribute(QStringLiteral("Weight_lbs")));
        // The membership of group 0 is not written, and keeps its position number.
        const QDomElement groups = root.firstChildElement(QStringLiteral("Groups"));
        QCOMPARE(childNames(groups), (QStringList{"Group_0", "Group_2"}));
        QCOMPARE(groups.firstChildElement(QStringLiteral("Group_2")).attribute(QStringLiteral("RFID")), QStringLiteral("9"));

        // Constructing from a path reads the file at once and remembers the path in sFilePath.
        Player back(QStringLiteral("p.plr"));
        QCOMPARE(back.sFilePath, QStringLiteral("p.plr"));
        QCOMPARE(back.nID, p.nID);
        QCOMPARE(back.sSurname, p.sSurname);
        QCOMPARE(back.sName, p.sName);
        QCOMPARE(back.sSport, p.sSport);
        QCOMPARE(back.sPosition, p.sPosition);
        QCOMPARE(back.sBirthDate, p.sBirthDate);
        QCOMPARE(back.sNote_Personal, p.sNote_Personal);
        QCOMPARE(back.sNote, p.sNote);
        // 6 feet 1 inch comes back only in the inch field, as 6*12+1 = 73.
        QCOMPARE(back.nHeight_inches, 73);
        QCOMPARE(back.nWeight_kg, 80);
        QCOMPARE(back.sPictureFile, p.sPictureFile);
        QVERIFY(!back.bInUse); // never stored
        // Group 0 does not come back, and RFID 9 stays attached to group 7.
        QCOMPARE(memberships(back), (QList<QPair<uint32_t, uint32_t>>{{5, 0}, {7, 9}}));

        // An empty note writes no Note element; no memberships an empty Groups element.
        Player bare(0);
        bare.nID = 1;
        QCOMPARE(bare.writeFile(QStringLiteral("bare.plr")), Status::Success);
        const QDomElement bareRoot = parseFile(QStringLiteral("bare.plr")).documentElement();
        QCOMPARE(childNames(bareRoot), (QStringList{"ID", "Details", "Groups", "Picture"}));
        QVERIFY(!bareRoot.firstChildElement(QStringLiteral("Groups")).hasChildNodes());
    }

    void readingEdgeCases()
    {
        servicesfixture::GuardedWorkDir dir; // an undeclared error line fails the test
        // The expected values pin what reading makes of the fixture: the unsigned id is kept, the
        // birth date is empty, height is only in inches, and a weight of -3 lbs is stored
        // unchanged.
        Player p(personsFixture(QStringLiteral("player_edge_cases.plr")));
        QCOMPARE(p.nID, 4000000000u);
        QVERIFY(p.sBirthDate.isEmpty());
        QCOMPARE(p.nHeight_cm, 0);
        QCOMPARE(p.nHeight_inches, 70);
        QCOMPARE(p.nWeight_lbs, -3);
        QCOMPARE(p.sNote, QStringLiteral("second"));
        // Memberships only from the direct children of Groups.
        QCOMPARE(memberships(p), (QList<QPair<uint32_t, uint32_t>>{{5, 9}, {12, 0}, {5, 1}, {6, 2}}));
        QCOMPARE(p.sPictureFile, QStringLiteral("Picture_ee6b2800.png"));

        // logged: the error line of each of the two reads.
        const struct { const char* text; int result; const char* logged; } ids[] = {
            {"<Player><ID value=\"abc\"/></Player>", Status::Failure, "id.plr: invalid ID \"abc\""},
            {"<Player><ID value=\"-5\"/></Player>", Status::Failure, "id.plr: invalid ID \"-5\""},
            {"<Player><ID/></Player>", Status::Failure, "id.plr: invalid ID \"\""},
            {"<Player><Details Surname=\"NoId\"/></Player>", Status::Success, nullptr},
            {"<Player><ID value=\"7\"", Status::Failure, "cannot parse id.plr"},
        };
        // Each row is read twice, through the path constructor and through readFile on a fresh
        // player, so both routes are held to the same result and the same error line.
        for (const auto& row : ids) {
            QVERIFY(writeFileBytes(QStringLiteral("id.plr"), row.text));
            Player q(QStringLiteral("id.plr"));
            // The id stays 0 in every row: bad or missing values never set it, and the truncated
            // row fails to parse before any element is used.
            QCOMPARE(q.nID, 0u);
            Player r(0);
            QCOMPARE(r.readFile(QStringLiteral("id.plr")), row.result);
            // The constructor records sFilePath only when the read succeeded.
            QCOMPARE(q.sFilePath.isEmpty(), row.result != Status::Success);
            if (row.logged)
                QUENDAL_VERIFY_LOGGED(dir, {QString::fromUtf8(row.logged), QString::fromUtf8(row.logged)});
            else
                QUENDAL_VERIFY_LOGGED(dir, {});
        }
    }

    // A fault anywhere in a person file keeps nothing of what came before it;
    // an invalid id keeps what came before it and nothing after, and the
    // lines come in the file's order.
    void readKeepsNothingPastAFault()
    {
        servicesfixture::GuardedWorkDir dir; // an undeclared error line fails the test
        Player p(0);
        p.sSurname = QStringLiteral("Kept");
        p.lGroups.append(new TPlayerGroupItem{3, 0});
        // A complete Player followed by a second top-level element is not well-formed XML, so
        // parsing fails before any element is applied. The earlier id, surname and memberships
        // stay, and the outside picture path is never reached, so only the parse line is logged.
        QVERIFY(writeFileBytes(QStringLiteral("f.plr"), "<Player><ID value=\"7\"/><Details Surname=\"New\"/><Groups>"
                                                       "<Group_0 ID=\"5\"/></Groups><Picture Path=\"../x.jpg\"/>"
                                                       "</Player><Player/>"));
        QCOMPARE(p.readFile(QStringLiteral("f.plr")), Status::Failure);
        QCOMPARE(p.nID, 0u);
        QCOMPARE(p.sSurname, QStringLiteral("Kept"));
        QCOMPARE(memberships(p), (QList<QPair<uint32_t, uint32_t>>{{3, 0}}));
        QUENDAL_VERIFY_LOGGED(dir, {QStringLiteral("cannot parse f.plr")});

        // This file parses, so its elements are applied in order. The outside picture is logged
        // and dropped, the surname "New" is taken, and the bad ID then stops reading, leaving the
        // Note and the second picture unread and unlogged.
        QVERIFY(writeFileBytes(QStringLiteral("f.plr"), "<Player><Picture Path=\"../x.jpg\"/><Details Surname=\"New\"/>"
                                                       "<ID value=\"x\"/><Note val=\"after\"/>"
                                                       "<Picture Path=\"../y.jpg\"/></Player>"));
        QCOMPARE(p.readFile(QStringLiteral("f.plr")), Status::Failure);
        QCOMPARE(p.nID, 0u);
        QCOMPARE(p.sSurname, QStringLiteral("New"));
        QVERIFY(p.sNote.isEmpty());
        QUENDAL_VERIFY_LOGGED(dir, {QStringLiteral("f.plr: picture \"../x.jpg\""), QStringLiteral("f.plr: invalid ID \"x\"")});
    }

    void saveRenamesAndKeepsTheOldFileOnFailure()
    {
        servicesfixture::GuardedWorkDir dir; // an undeclared error line fails the test
        const QString folder = dir.path();
        Player p(0);
        // 255 gives the hex suffix ff in every file name below.
        p.nID = 255;
        p.sSurname = QStringLiteral("Smith");
        QCOMPARE(p.save(folder, true), Status::Success);
        QCOMPARE(p.sFilePath, folder + QStringLiteral("/Smith_ff.plr"));

        p.setName(QStringLiteral("John"));
        QCOMPARE(p.save(folder, false), Status::Success); // no rename asked: same file
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("/Smith_ff.plr")));
        // With rename asked, the file is written under the new name and the old one is deleted.
        QCOMPARE(p.save(folder, true), Status::Success);
        QCOMPARE(p.sFilePath, folder + QStringLiteral("/Smith_John_ff.plr"));
        QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/Smith_ff.plr")));
        QCOMPARE(p.save(folder, true), Status::Success); // name already right: rewritten, nothing deleted
        // Exactly one person file remains, so neither the rename nor the rewrite left a copy
        // behind.
        QCOMPARE(QDir(folder).entryList({QStringLiteral("*.plr")}), QStringList{"Smith_John_ff.plr"});

        // The new name cannot be written (a folder stands there): the old file and path stay.
        p.setSurname(QStringLiteral("Jones"));
        // A folder at the target name makes opening it for writing fail.
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/Jones_John_ff.plr")));
        QCOMPARE(p.save(folder, true), Status::Failure);
        QUENDAL_VERIFY_LOGGED(dir, {QStringLiteral("Jones_John_ff.plr for writing: it is a folder")});
        QCOMPARE(p.sFilePath, folder + QStringLiteral("/Smith_John_ff.plr"));
        // Reading the old file back shows it still holds the earlier surname, so nothing of the
        // failed save reached it.
        QCOMPARE(Player(p.sFilePath).sSurname, QStringLiteral("Smith"));

        // deleteFile answers true once, false when the file is already gone, and false for a
        // player with no path.
        QVERIFY(p.deleteFile());
        QVERIFY(!p.deleteFile());
        QVERIFY(!Player().deleteFile());
    }

    void pictureIsReplacedOnlyAfterTheCopySucceeded()
    {
        servicesfixture::GuardedWorkDir dir; // an undeclared error line fails the test
        QVERIFY(QDir().mkpath(QStringLiteral("players")));
        const QString folder = dir.filePath(QStringLiteral("players"));
        QVERIFY(writeFileBytes(QStringLiteral("img/photo.JPG"), "first"));
        QVERIFY(writeFileBytes(QStringLiteral("img/other.png"), "second"));
        // img.d/photo has no suffix, which a picture copy needs to build its name.
        QVERIFY(writeFileBytes(QStringLiteral("img.d/photo"), "no extension"));

        Player p(0);
        p.nID = 255;
        p.sSurname = QStringLiteral("Smith");
        p.sPictureSource = QStringLiteral("img/photo.JPG");
        // The source is copied in as Picture_ plus the hex id plus the source suffix, its case
        // kept, and the pending source is cleared once the save succeeds.
        QCOMPARE(p.save(folder, true), Status::Success);
        QCOMPARE(p.pictureFileName(), QStringLiteral("Picture_ff.JPG"));
        QVERIFY(p.sPictureSource.isEmpty());
        const QString jpg = folder + QStringLiteral("/Picture_ff.JPG");
        QCOMPARE(readFileBytes(jpg), QByteArray("first"));

        // A picture that cannot be copied in fails the save: the person file,
        // the picture and the record stay as they were, the change pending.
        const QStringList failing = {QStringLiteral("img/missing.png"), QStringLiteral("img.d/photo"),
                                     QStringLiteral("img/other.png")};
        const QList<QStringList> logged = {
            {QStringLiteral("cannot read picture img/missing.png")},
            {QStringLiteral("picture img.d/photo has no extension")},
            {QStringLiteral("Picture_ff.png: Is a directory; the old file is kept"),
             QStringLiteral("picture Picture_ff.png not put in place")}};
        // A folder at Picture_ff.png blocks the copy of the .png source, so that row fails at the
        // copy itself.
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/Picture_ff.png"))); // makes the third copy fail
        const QByteArray personFile = readFileBytes(p.sFilePath);
        // With sName set, a successful save would also rename the person file to
        // Smith_John_ff.plr.
        p.sName = QStringLiteral("John"); // a rename that must not happen either
        // For each failing source, the pending source stays set, and the picture name, its bytes,
        // the person file name and its bytes are all unchanged.
        for (int i = 0; i < failing.size(); ++i) {
            const QString& source = failing.at(i);
            p.sPictureSource = source;
            QCOMPARE(p.save(folder, true), Status::Failure);
            QUENDAL_VERIFY_LOGGED(dir, logged.at(i));
            QCOMPARE(p.sPictureSource, source);
            QCOMPARE(p.pictureFileName(), QStringLiteral("Picture_ff.JPG"));
            QCOMPARE(readFileBytes(jpg), QByteArray("first"));
            QCOMPARE(QFileInfo(p.sFilePath).fileName(), QStringLiteral("Smith_ff.plr"));
            QCOMPARE(readFileBytes(p.sFilePath), personFile);
        }
        p.sName.clear();
        p.sPictureSource.clear();

        // The picture copied in, then the person file not written (its new
        // name is taken by a folder): the new copy goes, the old one stays.
        QVERIFY(QDir().rmdir(folder + QStringLiteral("/Picture_ff.png")));
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/Smith_John_ff.plr")));
        p.sName = QStringLiteral("John");
        p.sPictureSource = QStringLiteral("img/other.png");
        QCOMPARE(p.save(folder, true), Status::Failure);
        QUENDAL_VERIFY_LOGGED(dir, {QStringLiteral("Smith_John_ff.plr for writing: it is a folder")});
        QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/Picture_ff.png")));
        QCOMPARE(readFileBytes(jpg), QByteArray("first"));
        QCOMPARE(p.pictureFileName(), QStringLiteral("Picture_ff.JPG"));
        QCOMPARE(readFileBytes(p.sFilePath), personFile);
        QVERIFY(QDir().rmdir(folder + QStringLiteral("/Smith_John_ff.plr")));
        p.sName.clear();
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/Picture_ff.png")));
        QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/Picture_ff")));
        QVERIFY(QDir().rmdir(folder + QStringLiteral("/Picture_ff.png")));

        // The current picture chosen again: nothing to copy, nothing lost.
        p.sPictureSource = jpg;
        QCOMPARE(p.save(folder, true), Status::Success);
        QCOMPARE(p.pictureFileName(), QStringLiteral("Picture_ff.JPG"));
        QCOMPARE(readFileBytes(jpg), QByteArray("first"));

        // Another picture: copied in, then the old one goes.
        p.sPictureSource = QStringLiteral("img/other.png");
        QCOMPARE(p.save(folder, true), Status::Success);
        QCOMPARE(p.pictureFileName(), QStringLiteral("Picture_ff.png"));
        QCOMPARE(readFileBytes(folder + QStringLiteral("/Picture_ff.png")), QByteArray("second"));
        QVERIFY(!QFileInfo::exists(jpg));
        QCOMPARE(Player(p.sFilePath).pictureFileName(), QStringLiteral("Picture_ff.png"));

        // setPictureNone followed by save deletes the picture in the folder but leaves the file it
        // was copied from.
        p.setPictureNone();
        QCOMPARE(p.save(folder, true), Status::Success);
        QVERIFY(p.pictureFileName().isEmpty());
        QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/Picture_ff.png")));
        QVERIFY(QFileInfo::exists(QStringLiteral("img/other.png")));
    }

    // The person file cannot be written (its new name is taken by a folder)
    // after the new picture was copied in: the old picture keeps its bytes,
    // also when the new one has the same name, and no copy is left behind.
    void failedSaveKeepsTheOldPicture_data()
    {
        // Both rows replace the same old .JPG; in the first the new file would take the old
        // picture's own name, so the old bytes must survive a failure anyway.
        QTest::addColumn<QString>("source");
        QTest::newRow("same extension") << QStringLiteral("img/new.JPG");
        QTest::newRow("other extension") << QStringLiteral("img/new.png");
    }
    void failedSaveKeepsTheOldPicture()
    {
        QFETCH(QString, source);
        servicesfixture::GuardedWorkDir dir; // an undeclared error line fails the test
        const QString folder = dir.filePath(QStringLiteral("players"));
        QVERIFY(writeFileBytes(QStringLiteral("img/photo.JPG"), "old picture"));
        QVERIFY(writeFileBytes(source, "new picture"));
        Player p(0);
        p.nID = 255;
        p.sSurname = QStringLiteral("Smith");
        p.sPictureSource = QStringLiteral("img/photo.JPG");
        QVERIFY(QDir().mkpath(folder));
        QCOMPARE(p.save(folder, true), Status::Success);
        const QByteArray personFile = readFileBytes(p.sFilePath);

        // A folder at the renamed person file's name makes the second save fail after the new
        // picture was copied.
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/Smith_John_ff.plr")));
        p.sName = QStringLiteral("John");
        p.sPictureSource = source;
        QCOMPARE(p.save(folder, true), Status::Failure);
        QUENDAL_VERIFY_LOGGED(dir, {QStringLiteral("Smith_John_ff.plr for writing: it is a folder")});
        QCOMPARE(readFileBytes(folder + QStringLiteral("/Picture_ff.JPG")), QByteArray("old picture"));
        // Listing hidden files too shows that no temporary or leftover copy stays beside the old
        // picture and the person file.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                 (QStringList{"Picture_ff.JPG", "Smith_ff.plr"}));
        QCOMPARE(readFileBytes(p.sFilePath), personFile);
        QCOMPARE(p.pictureFileName(), QStringLiteral("Picture_ff.JPG"));
        // The source stays pending, so a later save can retry it.
        QCOMPARE(p.sPictureSource, source);

        // Once the file can be written, the pending picture goes in and the old one goes.
        QVERIFY(QDir().rmdir(folder + QStringLiteral("/Smith_John_ff.plr")));
        // With the folder removed, the same save goes through: the rename, the new picture in, and
        // the old picture out, leaving exactly two files.
        QCOMPARE(p.save(folder, true), Status::Success);
        // The expected picture name takes the suffix of the row's source, JPG or png.
        const QString picture = QStringLiteral("Picture_ff.") + QFileInfo(source).suffix();
        QCOMPARE(p.pictureFileName(), picture);
        QCOMPARE(readFileBytes(folder + QLatin1Char('/') + picture), QByteArray("new picture"));
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                 (QStringList{picture, "Smith_John_ff.plr"}));
    }

    void pictureNameFromAFileNeverLeavesTheFolder()
    {
        servicesfixture::GuardedWorkDir dir; // an undeclared error line fails the test
        QVERIFY(QDir().mkpath(QStringLiteral("players")));
        const QString folder = dir.filePath(QStringLiteral("players"));
        QVERIFY(writeFileBytes(QStringLiteral("victim.jpg"), "keep me"));
        // The fixture's picture path points outside the folder; loading keeps the id, drops the
        // picture name and logs a single E line.
        QVERIFY(QFile::copy(personsFixture(QStringLiteral("player_traversal_picture.plr")), folder + QStringLiteral("/Smith_ff.plr")));

        Player p(folder + QStringLiteral("/Smith_ff.plr"));
        QCOMPARE(p.nID, 255u);
        QVERIFY(p.pictureFileName().isEmpty());
        const QStringList logged = dir.takeErrors();
        QCOMPARE(linesOf(logged, 'E').size(), 1);
        QCOMPARE(logged.size(), 1);

        // Saving with no picture and then with a new one must leave victim.jpg alone, although it
        // sits one folder above players.
        p.setPictureNone();
        QCOMPARE(p.save(folder, true), Status::Success);
        QVERIFY(writeFileBytes(QStringLiteral("new.jpg"), "new"));
        p.sPictureSource = QStringLiteral("new.jpg");
        QCOMPARE(p.save(folder, true), Status::Success);
        QCOMPARE(p.pictureFileName(), QStringLiteral("Picture_ff.jpg"));
        QCOMPARE(readFileBytes(QStringLiteral("victim.jpg")), QByteArray("keep me"));

        // Names set in memory are held to the same rule.
        for (const QString& name : {QStringLiteral("../victim.jpg"), QStringLiteral("..\\victim.jpg"),
                                    QStringLiteral("/tmp/x.jpg"), QStringLiteral("C:x.jpg")})
            QVERIFY2(!isBareFileName(name), qPrintable(name));
        QVERIFY(isBareFileName(QStringLiteral("Picture_ff.jpg")));
        // A traversal name forced into memory is not followed: removePicture still reports true,
        // yet victim.jpg stays.
        p.sPictureFile = QStringLiteral("../victim.jpg");
        QVERIFY(p.removePicture(folder));
        QVERIFY(QFileInfo::exists(QStringLiteral("victim.jpg")));

        // No folder: the picture is looked for in the working folder, never at the root.
        QVERIFY(writeFileBytes(QStringLiteral("Picture_ff.jpg"), "here"));
        p.sPictureFile = QStringLiteral("Picture_ff.jpg");
        // An empty folder means the working folder, so the bare name is removed there.
        QVERIFY(p.removePicture(QString()));
        QVERIFY(!QFileInfo::exists(QStringLiteral("Picture_ff.jpg")));
    }
};

// QTEST_GUILESS_MAIN builds a main without a GUI application; the moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestPlayer)
#include "tst_player.moc"
