#include "atomicfile.h"
#include "logguard.h"
#include "player.h"
#include "playergroup.h"
#include "playersdatabase.h"
#include "resultcodes.h"
#include "syscallcut.h"
#include "testworkdir.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QtTest>

#include <memory>

// Saves of a person killed at each file change they make (a child process
// killed before the rename or deletion happens). Whatever the cut, the next
// start shows the person as before or as after the save, with the picture its
// file names, and leaves no picture that no person names; a later save of the
// person is what every later start shows, whatever order the file names sort in.
class TestPersonCuts : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestWorkDir> pDir;
    std::unique_ptr<LogGuard> pLog;
    std::unique_ptr<PlayersDatabase> pDb;

    static QString playersDir() { return QStringLiteral("data/players"); }

    // A fresh persons folder: Club(11){Juniors(12)} and the one person of id ff.
    static void writeFolder(const QString& surname, const QString& picture)
    {
        QVERIFY(QDir(playersDir()).removeRecursively());
        QVERIFY(QDir().mkpath(playersDir()));
        PlayerGroup root(QString(), nullptr, 0);
        QVERIFY(root.createSubGroup(QStringLiteral("Club"), 11));
        QVERIFY(root.findById(11)->createSubGroup(QStringLiteral("Juniors"), 12));
        QCOMPARE(root.saveGroupsFile(playersDir() + QStringLiteral("/groups.grp")), Status::Success);
        Player p(0);
        p.nID = 0xff;
        p.sSurname = surname;
        p.setGroupMembership(12, true);
        p.sPictureFile = picture;
        QCOMPARE(p.writeFile(p.makeFileName(playersDir(), QStringLiteral(".plr"))), Status::Success);
        if (!picture.isEmpty())
            QVERIFY(writeFileBytes(playersDir() + QLatin1Char('/') + picture, "old picture"));
    }

    // Every file of the folder with its bytes, those a start removes (left by
    // a write that never finished) apart.
    static QMap<QString, QByteArray> folderBytes()
    {
        QMap<QString, QByteArray> files;
        for (const QString& name : QDir(playersDir()).entryList(QDir::Files | QDir::Hidden)) {
            if (!AtomicFile::isTemporaryName(name))
                files.insert(name, readFileBytes(playersDir() + QLatin1Char('/') + name));
        }
        return files;
    }

    // What the application does at a start: the leftovers of unfinished
    // writes go, then the persons are loaded.
    void startUp()
    {
        AtomicFile::removeLeftovers(playersDir(), QDateTime::currentDateTime().addSecs(1));
        pDb.reset();
        pDb.reset(PlayersDatabase::instance());
        pDb->loadFrom(playersDir() + QStringLiteral("/groups.grp"), playersDir());
    }

    // Runs the save in a child killed at its nth file change; false once the
    // child made fewer and ran to its end.
    static bool cutSave(int n, const QStringList& arguments, QString* pChange)
    {
        const SyscallCut::TResult result = SyscallCut::run(QStringLiteral(QUENDAL_SAVE_CHILD), arguments, n);
        [&] { QVERIFY(result.bStarted); }();
        *pChange = result.sChange;
        if (!result.bKilled)
            [&] { QCOMPARE(result.nExitCode, 0); }();
        return result.bKilled;
    }

private slots:
    void initTestCase()
    {
        QString reason;
        if (!SyscallCut::isSupported(&reason))
            QSKIP(qPrintable(reason));
    }

    void init()
    {
        pDir.reset(new TestWorkDir);
        pLog.reset(new LogGuard);
    }

    void cleanup()
    {
        pDb.reset();
        pLog.reset();
        pDir.reset();
    }

    // A rename cut short leaves two files of the id, the old one and the new
    // one; the start shows either. A later rename of the person then stays,
    // also when its new name sorts after the file the start skipped.
    void laterEditAfterACutRenameStays_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("third");
        QTest::newRow("old name first") << QStringLiteral("Adams") << QStringLiteral("Baker") << QStringLiteral("Young");
        QTest::newRow("new name first") << QStringLiteral("Young") << QStringLiteral("Baker") << QStringLiteral("Zorn");
    }
    void laterEditAfterACutRenameStays()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, third);
        int n = 1;
        for (;; ++n) {
            writeFolder(first, QString());
            QString change;
            const bool bCut = cutSave(n, {QStringLiteral("ff"), second, QStringLiteral("-")}, &change);
            if (QTest::currentTestFailed())
                return;
            if (!bCut)
                break;
            const QMap<QString, QByteArray> before = folderBytes();
            startUp();
            const Player* person = pDb->playerById(0xff);
            QVERIFY(person);
            QVERIFY2(person->sSurname == first || person->sSurname == second, qPrintable(change));
            // The start deletes and rewrites nothing, the skipped file included.
            QCOMPARE(folderBytes(), before);
            if (before.size() == 3) // two person files: the second is named in a line of its own
                QCOMPARE(pLog->takeErrors().size(), 1);

            // The file the start skipped is set aside by the edit, never deleted.
            QMap<QString, QByteArray> expected = before;
            for (const QString& file : before.keys()) {
                if (file.endsWith(QStringLiteral(".plr")))
                    expected.remove(file);
                if (file.endsWith(QStringLiteral(".plr")) && file != QFileInfo(person->sFilePath).fileName())
                    expected.insert(file + QStringLiteral(".skipped"), before.value(file));
            }
            Player edit(*person);
            edit.sSurname = third;
            QVERIFY(pDb->savePlayer(&edit));
            const QString name = edit.makeFileName(QString(), QStringLiteral(".plr"));
            expected.insert(name, readFileBytes(playersDir() + QLatin1Char('/') + name));
            for (int start = 0; start < 2; ++start) {
                startUp();
                QCOMPARE(pDb->playerCount(), 1);
                QVERIFY2(pDb->playerById(0xff)->sSurname == third, qPrintable(change));
                QCOMPARE(folderBytes(), expected);
            }
            QVERIFY(pLog->takeErrors().isEmpty());
        }
        QCOMPARE(n, 3); // the new file written, the old one deleted
    }

    // A new picture saved with the person, killed at each step: the person has
    // the old picture or the new one, and no other picture is left.
    void cutPictureSaveLeavesOnePicture_data()
    {
        QTest::addColumn<QString>("surname");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("newPicture");
        QTest::addColumn<int>("changes"); // the renames and deletions of the save
        QTest::newRow("other extension")
            << QStringLiteral("Smith") << QStringLiteral("img/new.png") << QStringLiteral("Picture_ff.png") << 4;
        QTest::newRow("same extension")
            << QStringLiteral("Smith") << QStringLiteral("img/new.jpg") << QStringLiteral("Picture_ff.jpg") << 3;
        QTest::newRow("other extension, renamed")
            << QStringLiteral("Smithers") << QStringLiteral("img/new.png") << QStringLiteral("Picture_ff.png") << 5;
        QTest::newRow("picture removed") << QStringLiteral("Smith") << QStringLiteral("none") << QString() << 2;
    }
    void cutPictureSaveLeavesOnePicture()
    {
        QFETCH(QString, surname);
        QFETCH(QString, source);
        QFETCH(QString, newPicture);
        QFETCH(int, changes);
        const QString oldPicture = QStringLiteral("Picture_ff.jpg");
        QVERIFY(writeFileBytes(QStringLiteral("img/new.png"), "new picture"));
        QVERIFY(writeFileBytes(QStringLiteral("img/new.jpg"), "new picture"));
        int n = 1;
        for (;; ++n) {
            writeFolder(QStringLiteral("Smith"), oldPicture);
            QString change;
            const bool bCut = cutSave(n, {QStringLiteral("ff"), surname, source}, &change);
            if (QTest::currentTestFailed())
                return;
            startUp();
            const Player* person = pDb->playerById(0xff);
            QVERIFY(person);
            const QString picture = person->pictureFileName();
            const QByteArray bytes = readFileBytes(playersDir() + QLatin1Char('/') + picture);
            const bool bOld = picture == oldPicture && bytes == "old picture";
            const bool bNew = picture == newPicture && (picture.isEmpty() || bytes == "new picture");
            QVERIFY2(bNew || (bCut && bOld),
                     qPrintable(QStringLiteral("%1: %2, \"%3\"").arg(change, picture, QString::fromLatin1(bytes))));
            // The pictures left are those the person files name (a file the
            // start skipped included: it goes with its picture at the next save).
            QStringList named;
            for (const QString& file : QDir(playersDir()).entryList({QStringLiteral("*.plr")}, QDir::Files)) {
                const QString name = Player(playersDir() + QLatin1Char('/') + file).pictureFileName();
                if (!name.isEmpty() && !named.contains(name))
                    named.append(name);
            }
            named.sort();
            QStringList left = QDir(playersDir()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
            left.removeOne(QStringLiteral("groups.grp"));
            left = left.filter(QRegularExpression(QStringLiteral("^(?!.*\\.plr$)")));
            QVERIFY2(left == named, qPrintable(change + QStringLiteral(": ") + left.join(QLatin1Char(','))));
            QVERIFY(pLog->takeErrors().size() <= 1); // at most the second person file, skipped
            if (!bCut)
                break;
        }
        QCOMPARE(n, changes + 1);
    }
};

QTEST_GUILESS_MAIN(TestPersonCuts)
#include "tst_personcuts.moc"
