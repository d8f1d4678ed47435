#include "rfidmanager.h"
#include "personstestsupport.h"
#include "resultcodes.h"
#include "servicesfixture.h"
#include "systempreferencies.h"
#include "tinyvolume.h"

#include <QDomElement>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

// The RFID tag store: uniqueness rules of add and edit, rfid.dat written and
// read back, bad entries in the file, and a file that cannot be written.
class TestRFIDManager : public QObject
{
    Q_OBJECT

private:
    // An undeclared error line fails the test when the folder goes.
    std::unique_ptr<servicesfixture::GuardedWorkDir> pDir;
    std::unique_ptr<SystemPreferencies> pSettings;
    std::unique_ptr<RFIDManager> pStore;

    static QStringList dump(const RFIDManager& store)
    {
        QStringList list;
        for (const TRFIDItem& item : store.items())
            list.append(QStringLiteral("%1:%2:%3").arg(item.ID).arg(item.code, 0, 16).arg(item.alias));
        return list;
    }

    static TRFIDItem tag(uint32_t id, TRFIDCode code, const QString& alias)
    {
        TRFIDItem item;
        item.ID = id;
        item.code = code;
        item.alias = alias;
        return item;
    }

private slots:
    void init()
    {
        pDir.reset(new servicesfixture::GuardedWorkDir);
        pSettings.reset(SystemPreferencies::instance());
        pSettings->setDefaults(); // data/rfid.dat below the test folder
        pStore.reset(RFIDManager::instance());
    }

    void cleanup()
    {
        pStore.reset();
        pSettings.reset();
        pDir.reset();
    }

    void addEditAndRemoveKeepTagsUnique()
    {
        QSignalSpy refreshed(pStore.get(), &RFIDManager::onRefreshView_signal);
        TRFIDItem red = tag(0, 0xA1, QStringLiteral("Red"));
        QVERIFY(pStore->addOrEditItem(red));
        QVERIFY(red.ID != 0);
        TRFIDItem blue = tag(0, 0xB2, QStringLiteral("Blue"));
        QVERIFY(pStore->addOrEditItem(blue));
        QVERIFY(blue.ID != red.ID);
        QCOMPARE(refreshed.count(), 2);

        const QStringList before = dump(*pStore);
        TRFIDItem refused[] = {
            tag(0, 0xC3, QStringLiteral("Red")), // alias taken
            tag(0, 0xA1, QStringLiteral("Green")), // code taken
            tag(0, 0, QStringLiteral("Green")), // no code
            tag(0, 0xC3, QString()), // no alias
            tag(red.ID, 0xB2, QStringLiteral("Red")), // edit to another tag's code
            tag(red.ID, 0xA1, QStringLiteral("Blue")), // edit to another tag's alias
            tag(12345, 0xC3, QStringLiteral("Green")), // unknown ID
        };
        for (TRFIDItem& item : refused)
            QVERIFY2(!pStore->addOrEditItem(item), qPrintable(item.alias));
        QCOMPARE(dump(*pStore), before);
        QCOMPARE(refreshed.count(), 2);

        TRFIDItem same = red;
        QVERIFY(pStore->addOrEditItem(same)); // its own alias and code
        TRFIDItem renamed = tag(red.ID, 0xA1A1, QStringLiteral("Crimson"));
        QVERIFY(pStore->addOrEditItem(renamed));
        TRFIDItem found;
        QVERIFY(pStore->findByCode(0xA1A1, found));
        QCOMPARE(found.alias, QStringLiteral("Crimson"));
        QVERIFY(!pStore->findByCode(0xA1, found));
        QString alias;
        QVERIFY(pStore->aliasById(blue.ID, alias));
        QCOMPARE(alias, QStringLiteral("Blue"));
        QVERIFY(pStore->itemAt(1, found));
        QCOMPARE(found.ID, blue.ID);
        QVERIFY(!pStore->itemAt(2, found) && !pStore->itemAt(-1, found));

        refreshed.clear();
        QVERIFY(!pStore->removeItem(12345));
        QCOMPARE(refreshed.count(), 0);
        QVERIFY(pStore->removeItem(red.ID));
        QCOMPARE(refreshed.count(), 1);
        QVERIFY(!pStore->findById(red.ID, found));

        // Every change went to the file at once.
        RFIDManager* store = pStore.release();
        delete store;
        pStore.reset(RFIDManager::instance());
        QCOMPARE(pStore->load(), Status::Success);
        QCOMPARE(dump(*pStore), QStringList{QStringLiteral("%1:b2:Blue").arg(blue.ID)});
    }

    // A first start has no rfid.dat yet: no tags, and nothing to report as a failure.
    void firstStartWithoutTheFileLogsNoFailure()
    {
        QCOMPARE(pStore->load(), Status::Failure);
        QVERIFY(pStore->items().isEmpty());
        QUENDAL_VERIFY_LOGGED(*pDir, {});
    }

    void fileRoundTrip()
    {
        TRFIDItem items[] = {tag(0, 0x0FEDCBA987654321ull, QStringLiteral("Zoë's tag")),
                             tag(0, 0xFFFFFFFFFFFFFFFFull, QStringLiteral("<max> & \"quoted\"")),
                             tag(0, 0x1, QStringLiteral("one"))};
        for (TRFIDItem& item : items)
            QVERIFY(pStore->addOrEditItem(item));

        const QDomElement root = parseFile(QStringLiteral("data/rfid.dat")).documentElement();
        QCOMPARE(root.tagName(), QStringLiteral("RFIDs"));
        const QDomElement first = root.firstChildElement(QStringLiteral("Details")).firstChildElement(QStringLiteral("RFID"));
        QCOMPARE(first.attribute(QStringLiteral("code")), QStringLiteral("FEDCBA987654321"));
        QCOMPARE(first.attribute(QStringLiteral("ID")), QString::number(items[0].ID));

        const QStringList written = dump(*pStore);
        pStore->clear();
        QVERIFY(pStore->items().isEmpty());
        QCOMPARE(pStore->loadFile(QStringLiteral("data/rfid.dat")), Status::Success);
        QCOMPARE(dump(*pStore), written);

        // An empty store writes an empty Details element, which reads back as a failure.
        pStore->clear();
        QCOMPARE(pStore->saveFile(QStringLiteral("empty.dat")), Status::Success);
        QCOMPARE(pStore->loadFile(QStringLiteral("empty.dat")), Status::Failure);
        QUENDAL_VERIFY_LOGGED(*pDir, {QStringLiteral("no tags in the Details element")});
        QVERIFY(pStore->items().isEmpty());
    }

    void badEntriesAreSkippedOthersRead()
    {
        QSignalSpy refreshed(pStore.get(), &RFIDManager::onRefreshView_signal);
        // Read in the working folder: the skipped tags are kept as a copy beside it.
        QVERIFY(QFile::copy(personsFixture(QStringLiteral("rfid_bad_tags.dat")), QStringLiteral("bad_tags.dat")));
        QCOMPARE(pStore->loadFile(QStringLiteral("bad_tags.dat")), Status::Failure);
        // A second tag of one id is skipped: an edit or removal by id would reach the first.
        QCOMPARE(dump(*pStore), (QStringList{"101:a1b2c3:Red", "105:abcdef0123:Blue"}));
        QCOMPARE(refreshed.count(), 1);
        // One line per skipped entry and one for the file.
        const QStringList logged = pDir->takeErrors();
        QCOMPARE(linesOf(logged, 'E').size(), 6);
        QCOMPARE(logged.size(), 6);
        QCOMPARE(readFileBytes(QStringLiteral("bad_tags.dat.bad")),
                 readFileBytes(personsFixture(QStringLiteral("rfid_bad_tags.dat"))));

        // The last Details element wins; a code held twice is found at its first place.
        QVERIFY(QFile::copy(personsFixture(QStringLiteral("rfid_two_details.dat")), QStringLiteral("two_details.dat")));
        QCOMPARE(pStore->loadFile(QStringLiteral("two_details.dat")), Status::Success);
        QCOMPARE(dump(*pStore), (QStringList{"2:2:New", "3:2:Twin"}));
        QUENDAL_VERIFY_LOGGED(*pDir, {QStringLiteral("the 2 tags read from an earlier Details element are replaced"),
                                      QStringLiteral("the 1 tags read from an earlier Details element are replaced"),
                                      QStringLiteral("two_details.dat not read whole (2 tags read); a copy is kept")});
        TRFIDItem found;
        QVERIFY(pStore->findByCode(2, found));
        QCOMPARE(found.ID, 2u);

        QCOMPARE(pStore->loadFile(QStringLiteral("missing.dat")), Status::Failure);
        // Read as a file that could not be read whole (the tags of the last
        // load stay); load() itself does not come here without the file.
        QUENDAL_VERIFY_LOGGED(*pDir, {QStringLiteral("cannot open missing.dat: No such file"),
                                      QStringLiteral("cannot read missing.dat to keep a copy"),
                                      QStringLiteral("missing.dat not read whole (2 tags read); no copy")});
        QCOMPARE(pStore->readItems(QDomNode()), Status::MissingArgument);
        QDomDocument doc;
        QDomElement parent;
        QCOMPARE(pStore->writeItems(doc, parent), Status::MissingArgument);
    }

    // Tags the reader drops from a file that parses are in no list the
    // trainer sees, and the next change writes the file without them: the file
    // as read is kept first. What is listed is what a restart lists.
    void droppedTagsAreKeptBeforeTheNextChange_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QStringList>("logged"); // the E lines, in order
        const QString notWhole = QStringLiteral("not read whole (%1 tags read); a copy is kept as data/rfid.dat.bad");
        QTest::newRow("two Details elements")
            << QByteArray("<RFIDs><Details><RFID alias=\"Old\" code=\"1\" ID=\"1\"/></Details>"
                          "<Details><RFID alias=\"New\" code=\"2\" ID=\"2\"/></Details></RFIDs>")
            << QStringList{"2:2:New"}
            << QStringList{"the 1 tags read from an earlier Details element are replaced", notWhole.arg(1)};
        QTest::newRow("an empty Details element before the tags")
            << QByteArray("<RFIDs><Details/><Details><RFID alias=\"New\" code=\"2\" ID=\"2\"/></Details></RFIDs>")
            << QStringList()
            << QStringList{"no tags in the Details element", "the Details elements after an empty one are not read",
                           notWhole.arg(0)};
        QTest::newRow("an alias made only of a character XML forbids")
            << QByteArray("<RFIDs><Details><RFID alias=\"&#1;\" code=\"1\" ID=\"1\"/>"
                          "<RFID alias=\"New\" code=\"2\" ID=\"2\"/></Details></RFIDs>")
            << QStringList{"2:2:New"}
            << QStringList{"tag 0 (alias \"\", code \"1\", ID \"1\") is not valid; skipped", notWhole.arg(1)};
        QTest::newRow("a forbidden character inside an alias")
            << QByteArray("<RFIDs><Details><RFID alias=\"Re&#1;d\" code=\"1\" ID=\"1\"/></Details></RFIDs>")
            << QStringList{"1:1:Red"} << QStringList();
    }

    void droppedTagsAreKeptBeforeTheNextChange()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, listed);
        QFETCH(QStringList, logged);
        const QString path = QStringLiteral("data/rfid.dat");
        QVERIFY(writeFileBytes(path, file));
        QStringList errors;
        {
            pStore->load();
            QCOMPARE(dump(*pStore), listed);
            const QStringList logged = pDir->takeErrors();
            errors = linesOf(logged, 'E') + linesOf(logged, 'F');
        }
        QCOMPARE(errors.size(), logged.size());
        for (int i = 0; i < logged.size(); ++i)
            QVERIFY2(errors.at(i).contains(logged.at(i)), qPrintable(errors.at(i)));
        const bool bCopy = !logged.isEmpty();
        QCOMPARE(QFileInfo::exists(path + ".bad"), bCopy);
        if (bCopy)
            QCOMPARE(readFileBytes(path + ".bad"), file);

        TRFIDItem added = tag(0, 0xC3, QStringLiteral("Added"));
        QVERIFY(pStore->addOrEditItem(added));
        QVERIFY(readFileBytes(path) != file);
        if (bCopy)
            QCOMPARE(readFileBytes(path + ".bad"), file);
        pStore.reset();
        pStore.reset(RFIDManager::instance());
        QUENDAL_VERIFY_LOGGED(*pDir, {}); // the setup logged no error
        QCOMPARE(pStore->load(), Status::Success);
        QCOMPARE(dump(*pStore), listed + QStringList{QStringLiteral("%1:c3:Added").arg(added.ID)});
        QUENDAL_VERIFY_LOGGED(*pDir, {});
    }

    // A tags file cut short (a crash of a copy tool) reads as no tags: it is
    // kept byte for byte before the next tag change replaces it.
    void unreadableFileIsKeptBeforeItIsReplaced()
    {
        for (int i = 1; i <= 40; ++i) {
            TRFIDItem item = tag(0, 0x1000 + i, QStringLiteral("Tag %1").arg(i));
            QVERIFY(pStore->addOrEditItem(item));
        }
        const QString file = QStringLiteral("data/rfid.dat");
        const QByteArray whole = readFileBytes(file);
        int cut = 0;
        for (int i = 0; i < 27; ++i)
            cut = whole.indexOf("<RFID ", cut + 1);
        const QByteArray broken = whole.left(cut + 20); // 26 whole tags and part of one
        QVERIFY(writeFileBytes(file, broken));

        pStore.reset();
        pStore.reset(RFIDManager::instance());
        QUENDAL_VERIFY_LOGGED(*pDir, {}); // the setup logged no error
        QCOMPARE(pStore->load(), Status::Failure);
        QCOMPARE(pStore->count(), 0);
        QCOMPARE(pStore->unreadFile(), file);
        QCOMPARE(pStore->unreadFileCopy(), file + ".bad");
        QCOMPARE(readFileBytes(file + ".bad"), broken);
        const QStringList logged = pDir->takeErrors();
        const QStringList errors = linesOf(logged, 'E');
        QCOMPARE(errors.size(), 1);
        QVERIFY(errors.first().contains(file + ".bad"));
        QCOMPARE(linesOf(logged, 'F').size(), 1); // the parser's

        TRFIDItem added = tag(0, 0xA1, QStringLiteral("New"));
        QVERIFY(pStore->addOrEditItem(added));
        QCOMPARE(readFileBytes(file + ".bad"), broken);
        QVERIFY(readFileBytes(file).contains("alias=\"New\""));

        // The file the change wrote reads whole: no other copy, nothing to tell.
        pStore.reset();
        pStore.reset(RFIDManager::instance());
        QCOMPARE(pStore->load(), Status::Success);
        QVERIFY(pStore->unreadFile().isEmpty());
        QCOMPARE(QDir(QStringLiteral("data")).entryList({QStringLiteral("rfid.dat*")}, QDir::Files),
                 QStringList({"rfid.dat", "rfid.dat.bad"}));
    }

    // No copy could be kept at the load (a full disk): the file is not
    // replaced until one is.
    void unreadableFileWithoutACopyIsNotReplaced()
    {
        pStore.reset();
        TinyVolume volume(QStringLiteral("data"));
        if (!volume.isMounted())
            QSKIP(qPrintable(volume.reason()));
        const QString file = QStringLiteral("data/rfid.dat");
        const QByteArray broken = "<RFIDs><Details><RFID alias=\"Red\" code=\"A1\" ID=\"7\"/><RFID ali";
        QVERIFY(writeFileBytes(file, broken));
        QVERIFY(volume.fill());
        pStore.reset(RFIDManager::instance());
        QCOMPARE(pStore->load(), Status::Failure);
        QCOMPARE(pStore->unreadFile(), file);
        QVERIFY(pStore->unreadFileCopy().isEmpty());
        const QString full = QStringLiteral("cannot write data/rfid.dat.bad: No space left on device");
        QUENDAL_VERIFY_LOGGED(*pDir, {QStringLiteral("cannot parse data/rfid.dat"), full,
                                      QStringLiteral("not read whole (0 tags read); no copy could be made")});

        TRFIDItem blue = tag(0, 0xB2, QStringLiteral("Blue"));
        QVERIFY(!pStore->addOrEditItem(blue));
        QCOMPARE(readFileBytes(file), broken);
        QUENDAL_VERIFY_LOGGED(*pDir, {full, QStringLiteral("was not read whole and no copy of it can be made"),
                                      QStringLiteral("rfid.dat not written; the tag list is left as it was")});
        // Room again: the copy comes first, then the change.
        QVERIFY(QFile::remove(QStringLiteral("data/ballast")));
        QVERIFY(pStore->addOrEditItem(blue));
        QCOMPARE(pStore->unreadFileCopy(), file + ".bad");
        QCOMPARE(readFileBytes(file + ".bad"), broken);
        QVERIFY(readFileBytes(file).contains("alias=\"Blue\""));
        pStore.reset();
    }

    void failedSaveLeavesTheStoreUnchanged()
    {
        TRFIDItem red = tag(0, 0xA1, QStringLiteral("Red"));
        QVERIFY(pStore->addOrEditItem(red));
        const QStringList stored = dump(*pStore);
        // A folder where rfid.dat should be: every write fails from now on.
        QVERIFY(QFile::remove(QStringLiteral("data/rfid.dat")));
        QVERIFY(QDir().mkpath(QStringLiteral("data/rfid.dat")));
        QSignalSpy refreshed(pStore.get(), &RFIDManager::onRefreshView_signal);

        // False means nothing changed: what the list shows is what a restart reads.
        TRFIDItem blue = tag(0, 0xB2, QStringLiteral("Blue"));
        QVERIFY(!pStore->addOrEditItem(blue));
        QCOMPARE(blue.ID, 0u);
        QCOMPARE(dump(*pStore), stored);
        TRFIDItem edited = tag(red.ID, 0xA2, QStringLiteral("Rot"));
        QVERIFY(!pStore->addOrEditItem(edited));
        QCOMPARE(dump(*pStore), stored);
        QVERIFY(!pStore->removeItem(red.ID));
        QCOMPARE(dump(*pStore), stored);
        const QString folder = QStringLiteral("cannot open data/rfid.dat for writing: it is a folder");
        const QString kept = QStringLiteral("rfid.dat not written; the tag list is left as it was");
        QUENDAL_VERIFY_LOGGED(*pDir, {folder, kept, folder, kept, folder, kept});
        // Each attempt ends with the views shown the list as it is.
        QCOMPARE(refreshed.count(), 3);
        // The same tag can still be added once the file can be written.
        QVERIFY(QDir().rmdir(QStringLiteral("data/rfid.dat")));
        QVERIFY(pStore->addOrEditItem(blue));
        QCOMPARE(dump(*pStore).size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestRFIDManager)
#include "tst_rfidmanager.moc"
