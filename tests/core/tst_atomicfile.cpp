/*
 * Tests AtomicFile, which replaces, copies, moves and deletes files through a temporary file
 * beside the target, along with XmlFile::write, which the data-driven cases treat as a third
 * writer. The cases check that a failed write leaves the old file and no temporary file behind,
 * that no write, move or delete follows a symbolic link or leaves the working folder, and that
 * permissions survive a replacement. They also check how leftover temporary files and broken files
 * are handled at start. Each case runs in its own TestWorkDir with paths resolved there; the
 * permission case, when run as root, runs this program again through main to write as another
 * account.
 */
#include "atomicfile.h"
#include "logger.h"
#include "testworkdir.h"
#include "tinyvolume.h"
#include "xmlfile.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QtTest>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A writer takes only the target path and reports success, so each data row can wrap a different
// API behind one column.
typedef std::function<bool(const QString& target)> TWriter;

// An account that is not root ("nobody" on most systems).
constexpr unsigned kCoachId = 65534;

// The content that must survive every failed write; cases compare against it byte for byte.
const QByteArray kOld = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Old value=\"kept\"/>\n";

// Gives XmlFile::write a small but real document of twenty Run elements to serialise.
QDomDocument bigDocument()
{
    QDomDocument doc;
    QDomElement root = doc.createElement(QStringLiteral("Training"));
    doc.appendChild(root);
    for (int i = 0; i < 20; ++i) {
        QDomElement run = doc.createElement(QStringLiteral("Run"));
        run.setAttribute(QStringLiteral("time"), i * 137);
        root.appendChild(run);
    }
    return doc;
}

// The three ways a file is replaced. The contents are small, as a person or
// a settings file is: they stay in the write buffer until the final flush,
// the step whose failure must be seen before the rename.
void addWriters()
{
    // Each row wraps one API in a writer, so the full-disk and link cases run unchanged against
    // all three.
    QTest::addColumn<TWriter>("writer");
    QTest::newRow("XmlFile::write") << TWriter([](const QString& target) {
        return XmlFile::write(bigDocument(), target);
    });
    QTest::newRow("AtomicFile::write") << TWriter([](const QString& target) {
        return AtomicFile::write(target, QByteArray(2000, 'n'));
    });
    QTest::newRow("AtomicFile::copy") << TWriter([](const QString& target) {
        // The source is written in the test folder, not under full, so on the full volume only the
        // copy itself runs out of room.
        return writeFileBytes(QStringLiteral("picture.jpg"), QByteArray(5000, 'p'))
            && AtomicFile::copy(QStringLiteral("picture.jpg"), target);
    });
}

// A source that, on its first read, notes the hidden files beside the target:
// the temporary file of the write in progress.
class PeekingSource : public QBuffer
{
public:
    // Keeps the folder to list; the bytes are served by the buffer as usual.
    PeekingSource(const QByteArray& bytes, const QString& folder) : sFolder(folder) { setData(bytes); }
    QStringList lSeen;

protected:
    // Lists on the first read only, while the copy is in progress and its temporary file exists;
    // once lSeen holds that listing, later reads leave it alone.
    qint64 readData(char* data, qint64 maxSize) override
    {
        if (lSeen.isEmpty())
            lSeen = QDir(sFolder).entryList(QDir::Files | QDir::Hidden);
        return QBuffer::readData(data, maxSize);
    }

private:
    QString sFolder;
};

} // namespace

// Lets QTest keep std::function writers in a data column and return them through QFETCH.
Q_DECLARE_METATYPE(TWriter)

class TestAtomicFile : public QObject
{
    Q_OBJECT

private slots:
    void replacesTheFile()
    {
        TestWorkDir dir;
        QVERIFY(writeFileBytes(QStringLiteral("a.dat"), kOld));
        QVERIFY(AtomicFile::write(QStringLiteral("a.dat"), "new"));
        QCOMPARE(readFileBytes(QStringLiteral("a.dat")), QByteArray("new"));
        QVERIFY(writeFileBytes(QStringLiteral("src.jpg"), "picture"));
        QVERIFY(AtomicFile::copy(QStringLiteral("src.jpg"), QStringLiteral("b.jpg")));
        QCOMPARE(readFileBytes(QStringLiteral("b.jpg")), QByteArray("picture"));
        // The listing proves that neither the write nor the copy leaves a temporary file beside
        // its target.
        QCOMPARE(QDir().entryList(QDir::Files, QDir::Name),
                 QStringList({QStringLiteral("a.dat"), QStringLiteral("b.jpg"), QStringLiteral("src.jpg")}));
    }

    // A replaced file keeps the permissions the coach gave it, but stays
    // readable and writable by its owner: a replacement the coach cannot
    // read would not load at the next start.
    void replacementStaysReadableByItsOwner_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("replaced");
        // Each row gives the octal mode set before the write and the owner, group and other bits
        // expected after it: owner read and write are added and the rest kept, so 0466 becomes
        // 0666 and 0000 or 0200 become 0600.
        QTest::newRow("usual") << 0644 << 0644;
        QTest::newRow("private") << 0600 << 0600;
        QTest::newRow("no permission at all") << 0000 << 0600;
        QTest::newRow("write only") << 0200 << 0600;
        QTest::newRow("read only, group and others may write") << 0466 << 0666;
    }

    void replacementStaysReadableByItsOwner()
    {
        QFETCH(int, mode);
        QFETCH(int, replaced);
        TestWorkDir dir;
        QVERIFY(writeFileBytes(QStringLiteral("a.dat"), kOld));
        const auto toPermissions = [](int bits) {
            QFileDevice::Permissions permissions;
            // flags[i] is the permission for bit i of the octal mode, lowest first; for example
            // 0644 sets bits 8, 7, 5 and 2, which map to ReadOwner, WriteOwner, ReadGroup and
            // ReadOther.
            const QFileDevice::Permission flags[9] = {
                QFileDevice::ExeOther,  QFileDevice::WriteOther, QFileDevice::ReadOther,
                QFileDevice::ExeGroup,  QFileDevice::WriteGroup, QFileDevice::ReadGroup,
                QFileDevice::ExeOwner,  QFileDevice::WriteOwner, QFileDevice::ReadOwner};
            for (int i = 0; i < 9; ++i) {
                if (bits & (1 << i))
                    permissions |= flags[i];
            }
            return permissions;
        };
        // Qt reports the owner's bits a second time as User permissions; masking with these nine
        // limits the comparison to the bits toPermissions can produce.
        const QFileDevice::Permissions others = QFileDevice::ReadOwner | QFileDevice::WriteOwner
            | QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
            | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        QVERIFY(QFile::setPermissions(QStringLiteral("a.dat"), toPermissions(mode)));
        if (::geteuid() == 0) {
            // Root reads any file: the write runs as a coach's account, in a
            // child (this program, see main) that owns the folder and the file.
            QVERIFY(::chown(".", kCoachId, kCoachId) == 0 && ::chown("a.dat", kCoachId, kCoachId) == 0);
            // The coach's account owns the folder and must be able to create the temporary file in
            // it.
            QVERIFY(QFile::setPermissions(QStringLiteral("."), toPermissions(0755)));
            QProcess child;
            // The leak check cannot trace a process that changed its account.
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("ASAN_OPTIONS"),
                               environment.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
            child.setProcessEnvironment(environment);
            child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--write-as-coach"),
                                                                  QStringLiteral("a.dat")});
            QVERIFY(child.waitForFinished(30000));
            // The child must exit normally with code 0; the last 2000 bytes of its standard error
            // explain a failure.
            QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                     child.readAllStandardError().right(2000).constData());
        } else {
            QVERIFY(AtomicFile::write(QStringLiteral("a.dat"), "new"));
        }
        // Checked before the mode is reset below, so it sees what the replacement was given.
        QCOMPARE(QFile::permissions(QStringLiteral("a.dat")) & others, toPermissions(replaced));
        QVERIFY(QFile::setPermissions(QStringLiteral("a.dat"), toPermissions(0644)));
        QCOMPARE(readFileBytes(QStringLiteral("a.dat")), QByteArray("new"));
    }

    void fullDiskKeepsTheOldFile_data() { addWriters(); }
    void fullDiskKeepsTheOldFile()
    {
        QFETCH(TWriter, writer);
        TestWorkDir dir;
        // TinyVolume provides a small filesystem at full; where it cannot be mounted, the case is
        // skipped with its reason instead of failing.
        TinyVolume volume(QStringLiteral("full"));
        if (!volume.isMounted())
            QSKIP(qPrintable(volume.reason()));
        QVERIFY(writeFileBytes(QStringLiteral("full/old.dat"), kOld));
        // Filled after the old file is written, so the target exists and only the data of its
        // replacement lacks room.
        QVERIFY(volume.fill());

        QVERIFY(!writer(QStringLiteral("full/old.dat")));
        QCOMPARE(readFileBytes(QStringLiteral("full/old.dat")), kOld);
        // A new target must not appear at all, not even empty, when its content cannot be written.
        QVERIFY(!writer(QStringLiteral("full/new.dat")));
        QVERIFY(!QFileInfo::exists(QStringLiteral("full/new.dat")));
        // No temporary file is left behind.
        QCOMPARE(QDir(QStringLiteral("full")).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                 QStringList({QStringLiteral("ballast"), QStringLiteral("old.dat")}));
    }

    void neverWritesThroughALink_data()
    {
        addWriters();
    }
    void neverWritesThroughALink()
    {
        QFETCH(TWriter, writer);
        TestWorkDir dir;
        QVERIFY(writeFileBytes(QStringLiteral("outside/victim.dat"), kOld));
        QVERIFY(writeFileBytes(QStringLiteral("work/inside.dat"), kOld));
        const QString victim = dir.filePath(QStringLiteral("outside/victim.dat"));
        const QString missing = dir.filePath(QStringLiteral("outside/created.dat"));
        // Three kinds of link are tried: one to a file outside, one dangling to an outside path
        // that does not exist, and one to a file inside work; all three are refused, even the one
        // inside.
        QVERIFY(QFile::link(victim, QStringLiteral("work/to-file.dat")));
        QVERIFY(QFile::link(missing, QStringLiteral("work/dangling.dat")));
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("work/inside.dat")), QStringLiteral("work/to-inside.dat")));

        for (const QString& link : {QStringLiteral("work/to-file.dat"), QStringLiteral("work/dangling.dat"),
                                    QStringLiteral("work/to-inside.dat")}) {
            QVERIFY2(!writer(link), qPrintable(link));
            // The link must still be a link afterwards, not replaced by a regular file.
            QVERIFY2(QFileInfo(link).isSymLink(), qPrintable(link));
        }
        QCOMPARE(readFileBytes(victim), kOld);
        QVERIFY(!QFileInfo::exists(missing));
        QCOMPARE(readFileBytes(QStringLiteral("work/inside.dat")), kOld);
        // Only the victim remains outside: no write that reached a link left a temporary file or
        // created the missing target there.
        QCOMPARE(QDir(QStringLiteral("outside")).entryList(QDir::Files | QDir::Hidden),
                 QStringList({QStringLiteral("victim.dat")}));
    }

    void neverWritesThroughALinkedFolder_data()
    {
        addWriters();
    }
    void neverWritesThroughALinkedFolder()
    {
        // The working folder is "work"; "data" in it links to a folder outside.
        QFETCH(TWriter, writer);
        TestWorkDir dir;
        QVERIFY(QDir().mkpath(QStringLiteral("outside")));
        QVERIFY(QDir().mkpath(QStringLiteral("work/real")));
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("outside")), QStringLiteral("work/data")));
        QVERIFY(QDir::setCurrent(dir.filePath(QStringLiteral("work"))));
        // A relative path into the linked folder, the same path made absolute, and a path climbing
        // out with .. are all refused; a plain subfolder is accepted.
        QVERIFY(!writer(QStringLiteral("data/person.plr")));
        QVERIFY(!writer(QDir::current().absoluteFilePath(QStringLiteral("data/person.plr"))));
        QVERIFY(!writer(QStringLiteral("../escaped.plr")));
        QVERIFY(writer(QStringLiteral("real/kept.plr")));
        // Back in the test folder, so the checks below resolve their paths from there.
        QVERIFY(QDir::setCurrent(dir.path()));
        QCOMPARE(QDir(QStringLiteral("outside")).entryList(QDir::Files | QDir::Hidden), QStringList());
        QVERIFY(!QFileInfo::exists(QStringLiteral("escaped.plr")));
        QVERIFY(QFileInfo::exists(QStringLiteral("work/real/kept.plr")));
    }

    // The file a write is in is recognisable as such, whatever the target.
    void temporaryNameIsRecognised()
    {
        TestWorkDir dir;
        // The targets include a name with no extension and one of 120 accented characters, so the
        // temporary name is also built from long and non-ASCII names.
        for (const QString& target : {QStringLiteral("data/Smith_John_ff.plr"), QStringLiteral("data/noextension"),
                                      QStringLiteral("data/") + QString(120, QChar(0x00E9)) + QStringLiteral(".tmpl")}) {
            QVERIFY(QDir().mkpath(QStringLiteral("data")));
            // Copying from the peeking source catches the folder while the write is in progress;
            // exactly one file is there at that moment.
            PeekingSource source("content", QStringLiteral("data"));
            QVERIFY(source.open(QIODevice::ReadOnly));
            QVERIFY(AtomicFile::copy(source, target));
            QCOMPARE(source.lSeen.size(), 1);
            QVERIFY2(AtomicFile::isTemporaryName(source.lSeen.first()), qPrintable(source.lSeen.first()));
            // After the copy only the target remains, with the temporary file renamed onto it.
            QCOMPARE(QDir(QStringLiteral("data")).entryList(QDir::Files | QDir::Hidden),
                     QStringList{QFileInfo(target).fileName()});
            // Removed so that each target starts from a freshly made, empty data folder.
            QVERIFY(QDir(QStringLiteral("data")).removeRecursively());
        }
        // Names that must not count as temporary: each differs from the working form in one part,
        // such as the prefix, the suffix, the length, case or separator of the part before the
        // suffix, or a trailing character.
        for (const char* name : {"Sprint.tmpl", ".~Sprint.tmpl", ".~.saving", ".~a.tmpl.abc12.saving",
                                    ".~a.tmpl.ABC123.saving", ".~a.tmpl-abc123.saving", "~a.tmpl.abc123.saving",
                                    ".~a.tmpl.abc123.saving~"})
            QVERIFY2(!AtomicFile::isTemporaryName(QString::fromLatin1(name)), name);
    }

    // At start, leftovers older than the start go; newer ones (a write in
    // flight), links of such a name and real files stay.
    void leftoversAreRemovedNothingElse()
    {
        TestWorkDir dir;
        const QDateTime start = QDateTime::currentDateTime();
        const QDateTime before = start.addSecs(-60);
        // plant writes a file and, for an old one, sets its modification time a minute before
        // start; a new one keeps its write time, which is not before start.
        const auto plant = [&before](const QString& path, bool bOld) {
            if (!writeFileBytes(path, "<Template/>"))
                return false;
            QFile file(path);
            return !bOld || (file.open(QIODevice::ReadWrite) && file.setFileTime(before, QFileDevice::FileModificationTime));
        };
        QVERIFY(plant(QStringLiteral("t/.~Sprint.tmpl.k3j9x0.saving"), true));
        QVERIFY(plant(QStringLiteral("t/.~Sprint.tmpl.aaaaaa.saving"), false));
        QVERIFY(plant(QStringLiteral("t/Sprint.tmpl"), true));
        QVERIFY(plant(QStringLiteral("t/.~notes.saving"), true));
        QVERIFY(plant(QStringLiteral("t/sub/.~Run.trn.000000.saving"), true));
        QVERIFY(plant(QStringLiteral("outside.tmpl"), true));
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("outside.tmpl")), QStringLiteral("t/.~Link.tmpl.abcdef.saving")));

        // Logging goes to a file in the test folder, so the removals can be counted afterwards.
        SysLogger::instance()->setConsoleOutput(false);
        SysLogger::instance()->setFile(QStringLiteral("capture.log"));
        // Of the six entries under t, only .~Sprint.tmpl.k3j9x0.saving is removed: the aaaaaa one
        // is newer than start, .~notes.saving lacks the middle part, Sprint.tmpl is a real file,
        // the link is a link, and sub is not searched without the third argument.
        QCOMPARE(AtomicFile::removeLeftovers(QStringLiteral("t"), start), 1);
        QCOMPARE(QDir(QStringLiteral("t")).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name),
                 QStringList({".~Link.tmpl.abcdef.saving", ".~Sprint.tmpl.aaaaaa.saving", ".~notes.saving",
                              "Sprint.tmpl"}));
        QVERIFY(QFileInfo::exists(QStringLiteral("t/sub/.~Run.trn.000000.saving")));
        // With the third argument true the search goes into sub as well; the return value counts
        // only this call's removal.
        QCOMPARE(AtomicFile::removeLeftovers(QStringLiteral("t"), start, true), 1);
        QVERIFY(!QFileInfo::exists(QStringLiteral("t/sub/.~Run.trn.000000.saving")));
        // The link was removed neither by itself nor through its target, which still holds its
        // content.
        QCOMPARE(readFileBytes(QStringLiteral("outside.tmpl")), QByteArray("<Template/>"));
        // Deleting the logger ends its writing before capture.log is read.
        delete SysLogger::existing();
        const QString log = QString::fromUtf8(readFileBytes(QStringLiteral("capture.log")));
        // One log line per removal, two across both calls.
        QCOMPARE(log.count(QStringLiteral(" I: AtomicFile: removed ")), 2);
    }

    // Each broken file is kept once, never over an earlier copy nor through a link.
    void brokenFilesAreKeptAsNumberedCopies()
    {
        TestWorkDir dir;
        const QString file = QStringLiteral("data/groups.grp");
        QVERIFY(writeFileBytes(file, "<Group first"));
        // The first copy of a broken file gets the .bad suffix.
        QCOMPARE(AtomicFile::keepBrokenCopy(file), file + ".bad");
        // The same broken file at the next start: no second copy.
        QCOMPARE(AtomicFile::keepBrokenCopy(file), file + ".bad");
        QVERIFY(writeFileBytes(file, "<Group second"));
        // Different content takes the next free number, starting at 2.
        QCOMPARE(AtomicFile::keepBrokenCopy(file), file + ".bad2");
        QVERIFY(writeFileBytes(QStringLiteral("outside.grp"), "kept"));
        // .bad3 is taken by a link, which is neither overwritten nor followed, so the third
        // content goes to .bad4.
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("outside.grp")), file + ".bad3"));
        QVERIFY(writeFileBytes(file, "<Group third"));
        QCOMPARE(AtomicFile::keepBrokenCopy(file), file + ".bad4");
        QVERIFY(writeFileBytes(file, "<Group first"));
        // Content matching an earlier copy returns that copy's name instead of making another.
        QCOMPARE(AtomicFile::keepBrokenCopy(file), file + ".bad");

        QCOMPARE(readFileBytes(file + ".bad"), QByteArray("<Group first"));
        QCOMPARE(readFileBytes(file + ".bad2"), QByteArray("<Group second"));
        QCOMPARE(readFileBytes(file + ".bad4"), QByteArray("<Group third"));
        QCOMPARE(readFileBytes(QStringLiteral("outside.grp")), QByteArray("kept"));
        // A missing file yields an empty name.
        QVERIFY(AtomicFile::keepBrokenCopy(QStringLiteral("data/missing.grp")).isEmpty());
    }

    // The copy of an unread file before a save replaces it: the callers log a
    // copy made by this save, and stop the save while none can be made.
    void copyBeforeReplacingSaysWhatItDid()
    {
        TestWorkDir dir;
        const QString file = QStringLiteral("data/rfid.dat");
        QVERIFY(writeFileBytes(file, "<RFIDs broken"));
        QString copy;
        QCOMPARE(AtomicFile::keepCopyBeforeReplacing(file, QString(), copy), Result::NothingToDo); // read whole
        // A target other than the file left unread needs no copy either.
        QCOMPARE(AtomicFile::keepCopyBeforeReplacing(QStringLiteral("data/other.dat"), file, copy),
                 Result::NothingToDo);
        QVERIFY(copy.isEmpty());
        QVERIFY(!QFileInfo::exists(file + ".bad"));
        // The absolute and relative forms of the same path match, so the copy is made and its name
        // is returned through copy.
        QCOMPARE(AtomicFile::keepCopyBeforeReplacing(dir.filePath(file), file, copy), Result::Done);
        QCOMPARE(copy, file + ".bad");
        QCOMPARE(readFileBytes(copy), QByteArray("<RFIDs broken"));
        QCOMPARE(AtomicFile::keepCopyBeforeReplacing(file, file, copy), Result::NothingToDo); // kept already
        QCOMPARE(copy, file + ".bad");

        copy.clear();
        QVERIFY(QFile::remove(file));
        QCOMPARE(AtomicFile::keepCopyBeforeReplacing(file, file, copy), Result::NothingToDo); // gone since
        QVERIFY(QFile::link(QStringLiteral("nowhere.dat"), file));
        // A dangling link in the file's place yields Failed, not NothingToDo, and copy stays
        // empty.
        QCOMPARE(AtomicFile::keepCopyBeforeReplacing(file, file, copy), Result::Failed);
        QVERIFY(copy.isEmpty());
    }

    // Deleting and moving pass the same checks as writing, whatever the form
    // of the path; an export goes where the trainer chose, never through a link.
    void deletesAndMovesKeepToTheWorkingFolder()
    {
        TestWorkDir dir;
        QVERIFY(writeFileBytes(QStringLiteral("outside/victim.dat"), kOld));
        QVERIFY(writeFileBytes(QStringLiteral("work/real/a.dat"), "a"));
        QVERIFY(writeFileBytes(QStringLiteral("work/real/b.dat"), "b"));
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("outside")), QStringLiteral("work/data")));
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("work/real/a.dat")), QStringLiteral("work/real/link.dat")));
        QVERIFY(QDir::setCurrent(dir.filePath(QStringLiteral("work"))));
        // Each path reaches outside through the linked folder, an absolute form of it or a ..
        // climb, or is itself a link; remove and move in either direction must refuse every one.
        for (const QString& path : {QStringLiteral("data/victim.dat"),
                                    QDir::current().absoluteFilePath(QStringLiteral("data/victim.dat")),
                                    QStringLiteral("../outside/victim.dat"), QStringLiteral("real/link.dat")}) {
            QVERIFY2(!AtomicFile::remove(path), qPrintable(path));
            QVERIFY2(!AtomicFile::move(QStringLiteral("real/b.dat"), path), qPrintable(path));
            QVERIFY2(!AtomicFile::move(path, QStringLiteral("real/moved.dat")), qPrintable(path));
        }
        // A move inside the working folder replaces an existing target: a.dat then holds b's
        // content and b.dat is gone.
        QVERIFY(AtomicFile::move(QStringLiteral("real/b.dat"), QStringLiteral("real/a.dat")));
        QCOMPARE(readFileBytes(QStringLiteral("real/a.dat")), QByteArray("b"));
        QVERIFY(!QFileInfo::exists(QStringLiteral("real/b.dat")));
        QVERIFY(AtomicFile::remove(QDir::current().absoluteFilePath(QStringLiteral("real/a.dat"))));
        // Removing a file that no longer exists reports failure.
        QVERIFY(!AtomicFile::remove(QStringLiteral("real/a.dat")));

        QVERIFY(writeFileBytes(QStringLiteral("report.tmp"), "report"));
        // An export may go outside the working folder to the path chosen, but a link as target is
        // still refused and stays a link.
        QVERIFY(AtomicFile::copyToChosenFile(QStringLiteral("report.tmp"), dir.filePath(QStringLiteral("outside/report.xlsx"))));
        QVERIFY(!AtomicFile::copyToChosenFile(QStringLiteral("report.tmp"), QStringLiteral("real/link.dat")));
        QVERIFY(QDir::setCurrent(dir.path()));
        QCOMPARE(readFileBytes(QStringLiteral("outside/victim.dat")), kOld);
        QCOMPARE(readFileBytes(QStringLiteral("outside/report.xlsx")), QByteArray("report"));
        QVERIFY(QFileInfo(QStringLiteral("work/real/link.dat")).isSymLink());
        QCOMPARE(QDir(QStringLiteral("outside")).entryList(QDir::Files, QDir::Name),
                 (QStringList{"report.xlsx", "victim.dat"}));
    }

    void aFolderIsNoTarget()
    {
        TestWorkDir dir;
        QVERIFY(QDir().mkpath(QStringLiteral("folder.dat")));
        // A directory as target makes the write fail and is left in place.
        QVERIFY(!AtomicFile::write(QStringLiteral("folder.dat"), "x"));
        QVERIFY(QFileInfo(QStringLiteral("folder.dat")).isDir());
        // A missing source copies nothing.
        QVERIFY(!AtomicFile::copy(QStringLiteral("none.jpg"), QStringLiteral("b.jpg")));
        QVERIFY(!QFileInfo::exists(QStringLiteral("b.jpg")));
    }
};

// With "--write-as-coach <file>", replaces the file as the coach's account
// (for replacementStaysReadableByItsOwner, run as root); else runs the tests.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // The coach branch runs only with exactly these two arguments, before any test object exists.
    if (argc == 3 && qstrcmp(argv[1], "--write-as-coach") == 0) {
        // The group is dropped before the user, since after setuid the process could no longer
        // change its group. Exit codes: 2 if the account cannot be taken, 1 if the write fails,
        // and 0, which the parent requires, on success.
        if (::setgid(kCoachId) != 0 || ::setuid(kCoachId) != 0)
            return 2;
        return AtomicFile::write(QString::fromLocal8Bit(argv[2]), "new") ? 0 : 1;
    }
    TestAtomicFile test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_atomicfile.moc"
