/*
 * Runs the application in a child process, started from QUENDAL_FAULT_CHILD with a mode argument,
 * inside a fresh TestWorkDir, and checks what it leaves behind: exit status and code, error
 * output, the files in the folder and the lines of its single sysLog. runChild and runBoundedChild
 * start the child, wait for it to end and collect an Outcome through finishedOutcome. startHolder
 * and startUntilReady wait instead for a handshake word from the child, so the test can act while
 * it runs. snapshot is taken before and after a run, and the two are compared to show that the run
 * wrote, removed and replaced nothing.
 */
#include "testworkdir.h"
#include "tinyvolume.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QSysInfo>
#include <QtTest>

#include <csignal>

#include <signal.h>

#if defined(__SANITIZE_ADDRESS__)
// Set when the address sanitizer is on, whether it is reported by the GCC macro or by clang's
// __has_feature; abortEndsTheProcessWhateverLockIsHeld reads it to skip its double-free row.
#define QUENDAL_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUENDAL_TEST_ASAN 1
#endif
#endif

// Runs the application's main() in a child process (with a fault scheduled
// into its event loop, or sent a signal) inside an empty working folder.
class TestMain : public QObject
{
    Q_OBJECT

private:
    // The defaults are what runChild and runBoundedChild return for a child that did not start or
    // did not end in time. An exit code of -1 then fails every test that expects 0 or 1.
    struct Outcome
    {
        // Kept apart from nExitCode: on a CrashExit, QProcess gives the signal number as the exit
        // code, which the signal tests compare against.
        QProcess::ExitStatus eStatus = QProcess::NormalExit;
        int nExitCode = -1;
        QString sStderr;
        QStringList lLog;
        QStringList lEntries;
    };

    // Gives the child 10 s to start and 60 s to end. If either wait fails, the child is killed and
    // an empty Outcome comes back instead of partial output.
    static Outcome runChild(const QString& mode, const QString& dir)
    {
        Outcome outcome;
        QProcess child;
        child.setWorkingDirectory(dir);
        child.start(QStringLiteral(QUENDAL_FAULT_CHILD), {mode});
        if (!child.waitForStarted(10000) || !child.waitForFinished(60000)) {
            child.kill();
            // Waits after the kill so that the QProcess is not destroyed while its process still
            // runs.
            child.waitForFinished();
            return outcome;
        }
        return finishedOutcome(child, dir);
    }

    // What a child that has ended left: its exit, its error output, the folder's
    // entries and the lines of its system log.
    static Outcome finishedOutcome(QProcess& child, const QString& dir)
    {
        // Reads only after the child has ended, so the folder listing and the log are final.
        Outcome outcome;
        outcome.eStatus = child.exitStatus();
        outcome.nExitCode = child.exitCode();
        outcome.sStderr = QString::fromUtf8(child.readAllStandardError());
        // The listing leaves out "." and ".."; tests look in it for files such as settings.dat.
        outcome.lEntries = QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        // The log is parsed only when exactly one sysLog file exists. With none or several, lLog
        // stays empty, and every countContaining check on it gives 0.
        const QStringList logs = QDir(dir).entryList({QStringLiteral("sysLog_*.txt")});
        if (logs.size() == 1)
            outcome.lLog = QString::fromUtf8(readFileBytes(QDir(dir).filePath(logs.first())))
                               .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        return outcome;
    }

    // The child's resident memory in kB, as the kernel counts it; -1 once it is gone.
    static qint64 residentKb(qint64 nPid)
    {
        // Reads the Linux /proc status file of that pid. Once the process is gone the open fails
        // and -1 comes back, and -1 never exceeds a bound.
        QFile status(QStringLiteral("/proc/%1/status").arg(nPid));
        if (!status.open(QIODevice::ReadOnly))
            return -1;
        // Example: the line "VmRSS:   123456 kB" loses its six-character prefix, is simplified to
        // "123456 kB", and its first word gives 123456.
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                return line.mid(6).simplified().split(' ').value(0).toLongLong();
        }
        return -1;
    }

    // runChild for a child that might run away: its memory is watched while it
    // runs and it is killed once it holds more than nMaxKb (bOverBound set).
    static Outcome runBoundedChild(const QStringList& args, const QString& dir, qint64 nMaxKb, bool* bOverBound)
    {
        *bOverBound = false;
        // On a failed start this Outcome is returned with bOverBound still false. The test then
        // fails on the default exit code rather than on the bound.
        Outcome outcome;
        QProcess child;
        child.setWorkingDirectory(dir);
        child.start(QStringLiteral(QUENDAL_FAULT_CHILD), args);
        if (!child.waitForStarted(10000))
            return outcome;
        QElapsedTimer timer;
        timer.start();
        // Polls every 10 ms, so memory is sampled often enough to catch a fast-growing parse
        // before it takes gigabytes.
        while (!child.waitForFinished(10)) {
            // waitForFinished also returns false for a process that is no longer running; without
            // this check the loop would spin until the 60 s limit.
            if (child.state() == QProcess::NotRunning)
                break;
            // Memory and elapsed time share one flag, so a child that hangs without growing is
            // also killed and reported as over its bound.
            if (residentKb(child.processId()) > nMaxKb || timer.hasExpired(60000)) {
                *bOverBound = true;
                child.kill();
                child.waitForFinished();
                return outcome;
            }
        }
        return finishedOutcome(child, dir);
    }

    // Every file under the folder with its bytes.
    static QMap<QString, QByteArray> snapshot(const QString& dir)
    {
        // Keys are paths relative to the folder, and QMap keeps them sorted, so two snapshots
        // compare equal only with the same entries and the same bytes.
        QMap<QString, QByteArray> files;
        // System: a link whose target is missing is listed too.
        QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QFileInfo info = it.fileInfo();
            // A symbolic link is stored as "-> target" rather than read through, so a link to
            // nothing is recorded and a change of its target shows. A folder is stored as empty
            // bytes, so only its presence counts.
            files.insert(QDir(dir).relativeFilePath(path),
                         info.isSymLink() ? "-> " + info.symLinkTarget().toUtf8()
                                          : info.isFile() ? readFileBytes(path) : QByteArray());
        }
        return files;
    }

    // Starts an instance that runs until its standard input closes; true once its event loop runs.
    static bool startHolder(QProcess& holder, const QString& dir)
    {
        // The holder keeps the folder's lock until the test closes its standard input, which gives
        // a second instance something to meet.
        holder.setWorkingDirectory(dir);
        // Separate channels keep the child's stdout out of the stderr bytes searched for the
        // handshake.
        holder.setProcessChannelMode(QProcess::SeparateChannels);
        holder.start(QStringLiteral(QUENDAL_FAULT_CHILD), {QStringLiteral("hold")});
        if (!holder.waitForStarted(10000))
            return false;
        // Stderr is gathered over successive reads for up to 30 s, since "holding\n" may arrive in
        // more than one piece.
        QByteArray err;
        return QTest::qWaitFor(
            [&]() {
                err += holder.readAllStandardError();
                return err.contains("holding\n");
            },
            30000);
    }

    // Starts the child and waits until it says on stdout that it is ready for its signal.
    static bool startUntilReady(QProcess& child, const QStringList& args, const QString& dir)
    {
        // Used before sending a signal: a signal sent before the child says "ready" could land
        // before its handlers or logs are set up.
        child.setWorkingDirectory(dir);
        child.start(QStringLiteral(QUENDAL_FAULT_CHILD), args);
        if (!child.waitForStarted(10000))
            return false;
        QByteArray aOut;
        // The loop ends on "ready" or when no output comes within 30 s, including after the child
        // has ended; the return value tells which.
        while (!aOut.contains("ready") && child.waitForReadyRead(30000))
            aOut += child.readAllStandardOutput();
        return aOut.contains("ready");
    }

    // Counts matching lines, not occurrences. Tests expect exactly 1, so a line logged twice fails
    // as surely as a missing one.
    static int countContaining(const QStringList& lines, const QString& text)
    {
        int n = 0;
        for (const QString& line : lines)
            n += line.contains(text) ? 1 : 0;
        return n;
    }

private slots:
    // The plain "quit" mode in an empty folder must end with code 0, log its appstate line once
    // and create the data folders.
    void normalEndInEmptyFolder()
    {
        TestWorkDir dir;
        const Outcome out = runChild(QStringLiteral("quit"), dir.path());
        QCOMPARE(out.eStatus, QProcess::NormalExit);
        QCOMPARE(out.nExitCode, 0);
        QCOMPARE(countContaining(out.lLog, QStringLiteral("D: MainWindow >> appstate Clear:1 Edit:0 Open:0 Save:0")), 1);
        // A normal start and end does not write a settings file of its own.
        QVERIFY2(!out.lEntries.contains(QStringLiteral("settings.dat")), qPrintable(out.lEntries.join(' ')));
        for (const char* folder : {"data/templates", "data/templates/pictures", "data/players", "trainings", "export"})
            QVERIFY2(QFileInfo(dir.filePath(QLatin1String(folder))).isDir(), folder);
    }

    // The settings file below stops in the middle of its document. The start must still go on, and
    // the file must keep its exact bytes.
    void brokenSettingsFileIsLeftAlone()
    {
        TestWorkDir dir;
        const QByteArray broken("<SystemPreferencies><RFConfig Norm=\"Europe\" Channel=\"9\"/>");
        QVERIFY(writeFileBytes(dir.filePath(QStringLiteral("settings.dat")), broken));
        const Outcome out = runChild(QStringLiteral("quit"), dir.path());
        QCOMPARE(out.nExitCode, 0);
        QCOMPARE(readFileBytes(dir.filePath(QStringLiteral("settings.dat"))), broken);
        QCOMPARE(countContaining(out.lLog, QStringLiteral("D: MainWindow >> appstate Clear:1 Edit:0 Open:0 Save:0")), 1);
    }

    // One row for a file read at every start, one for a training passed on the command line.
    // sOpened is the text the child prints on stderr after opening.
    void documentTypeDeclaringEntitiesIsRefused_data()
    {
        QTest::addColumn<QString>("sFile");
        QTest::addColumn<QStringList>("lArgs");
        QTest::addColumn<QString>("sOpened"); // on stderr; empty: nothing opened
        const QString sTraining = QStringLiteral("trainings/Club/Sprint/Club_Sprint.trn");
        QTest::newRow("settings file at start") << "settings.dat" << QStringList{"quit"} << "";
        QTest::newRow("training received from another coach, opened")
            << sTraining << QStringList{"open-training", sTraining} << "opened: 0";
    }

    // A file of 160 kB declaring one entity of 100 kB that it refers to 20,000
    // times: expanded, 2 GB, once an abort at every start. It is refused before
    // it is parsed, within a small memory bound, kept as it is, and the start
    // goes on.
    void documentTypeDeclaringEntitiesIsRefused()
    {
        QFETCH(QString, sFile);
        QFETCH(QStringList, lArgs);
        QFETCH(QString, sOpened);
        TestWorkDir dir;
        const QByteArray aBomb = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE R [\n<!ENTITY e \""
            + QByteArray(100 * 1024, 'x') + "\">\n]>\n<R>" + QByteArray("&e;").repeated(20000) + "</R>\n";
        // Creates the file's parent folders. For settings.dat the parent is the working folder
        // itself, which already exists.
        QVERIFY(QDir(dir.path()).mkpath(QFileInfo(sFile).path()));
        QVERIFY(writeFileBytes(dir.filePath(sFile), aBomb));

        // A start holds some 160 MB with the sanitizers, less without; parsing
        // this file takes gigabytes.
        bool bOverBound = false;
        // The bound is 512 * 1024 kB, i.e. 512 MB: above a normal start, far below what expanding
        // the entity would take.
        const Outcome out = runBoundedChild(lArgs, dir.path(), 512 * 1024, &bOverBound);
        QVERIFY2(!bOverBound, "the child ran past 512 MB or 60 s and was killed");
        QCOMPARE(out.eStatus, QProcess::NormalExit);
        QCOMPARE(out.nExitCode, 0);
        // The refusal is logged with the relative path that the row gives, and exactly once.
        QCOMPARE(countContaining(out.lLog, QStringLiteral("F: XmlFile: refused ") + sFile
                                               + QStringLiteral(": it declares a document type")),
                 1);
        QCOMPARE(countContaining(out.lLog, QStringLiteral("D: MainWindow >> appstate Clear:1 Edit:0 Open:0 Save:0")), 1);
        if (!sOpened.isEmpty())
            QVERIFY2(out.sStderr.contains(sOpened), qPrintable(out.sStderr.right(2000)));
        // A refused file is not rewritten, renamed or removed.
        QCOMPARE(readFileBytes(dir.filePath(sFile)), aBomb);
    }

    // Two modes throw from inside the event loop: one a standard exception with a known message,
    // one of another type.
    void exceptionFromEventLoop_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("message");
        QTest::newRow("standard exception") << "throw-std" << "Exception: injected failure";
        QTest::newRow("any other exception") << "throw-other" << "Some exception:";
    }

    // An exception reaching the event loop must be reported on stderr and still end with code 0
    // through the normal teardown.
    void exceptionFromEventLoop()
    {
        QFETCH(QString, mode);
        QFETCH(QString, message);
        TestWorkDir dir;
        const Outcome out = runChild(mode, dir.path());
        QCOMPARE(out.eStatus, QProcess::NormalExit);
        QCOMPARE(out.nExitCode, 0);
        QVERIFY2(out.sStderr.contains(message), qPrintable(out.sStderr.right(2000)));
        // The normal teardown ran: the logger wrote its lines when it stopped.
        QCOMPARE(countContaining(out.lLog, QStringLiteral("MainWindow >> appstate Clear:1")), 1);
    }

    // A second instance on a folder that another one holds must show its message, end with 1 and
    // change nothing, including writing no log of its own.
    void secondInstanceOnTheFolderWritesNothing()
    {
        TestWorkDir dir;
        QProcess first;
        QVERIFY(startHolder(first, dir.path()));
        const QMap<QString, QByteArray> before = snapshot(dir.path());
        // The lock file exists while the holder runs and is part of the snapshot, so the second
        // instance may neither remove nor rewrite it.
        QVERIFY(before.contains(QStringLiteral("quendal.lock")));

        // "answer-box" makes the child print each message box on stderr as "box: title|text" and
        // answer it.
        const Outcome second = runChild(QStringLiteral("answer-box"), dir.path());
        QCOMPARE(second.eStatus, QProcess::NormalExit);
        QCOMPARE(second.nExitCode, 1);
        QVERIFY2(second.sStderr.contains(QStringLiteral("box: Halvo Quendal|Halvo Quendal already runs on the folder ")
                                         + QDir::toNativeSeparators(QDir(dir.path()).canonicalPath())),
                 qPrintable(second.sStderr.right(2000)));
        QCOMPARE(snapshot(dir.path()), before);

        // The first instance goes on and ends as usual, and gives the folder up.
        first.closeWriteChannel();
        QVERIFY(first.waitForFinished(60000));
        QCOMPARE(first.exitStatus(), QProcess::NormalExit);
        QCOMPARE(first.exitCode(), 0);
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("quendal.lock"))));
    }

    void lockThatIsNotOursSaysWhatItIs_data()
    {
        // Each row: what stands at quendal.lock (a file with those lines, a
        // folder, a link to a file with those lines), and parts of the message.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("parts");
        // The host name of this machine, used to build locks that claim to come from it.
        const QByteArray ownHost = QSysInfo::machineHostName().toUtf8();
        // The test runner's own pid is surely alive, so the second row shows that a live pid alone
        // does not make a foreign host's lock ours.
        const QByteArray livePid = QByteArray::number(QCoreApplication::applicationPid());
        const QStringList foreign {"is locked by Halvo Quendal on the computer field-laptop, since ", "(3 hours ago)",
                                   "If Halvo Quendal no longer runs on field-laptop, delete the file quendal.lock "
                                   "in this folder to release it"};
        QTest::newRow("another computer, dead pid") << "file" << QByteArray("999999\nquendal\nfield-laptop\n")
                                                    << foreign;
        QTest::newRow("another computer, pid alive here")
            << "file" << QByteArray(livePid + "\nquendal_faultchild\nfield-laptop\n") << foreign;
        // A laptop copied from this one keeps its host name; newer writers add the machine id.
        if (!QSysInfo::machineUniqueId().isEmpty())
            QTest::newRow("another computer of the same name")
                << "file" << QByteArray("999999\nquendal\n" + ownHost + "\n0123456789abcdef\nboot\n")
                << QStringList {"is locked by Halvo Quendal on the computer " + QString::fromUtf8(ownHost) + ", since ",
                                "(3 hours ago)", "delete the file quendal.lock"};
        // Expected for a folder or a link at the lock's place: the start refuses to treat it as a
        // lock at all.
        const QStringList notAFile {"cannot lock the folder ", "its lock file quendal.lock is a ",
                                    "Remove quendal.lock from this folder, then start again."};
        QTest::newRow("folder") << "folder" << QByteArray() << notAFile;
        // A stale lock of this computer behind a link: the link is neither followed nor removed.
        QTest::newRow("link to a stale lock") << "link" << QByteArray("999999\nquendal\n" + ownHost + "\n")
                                              << notAFile;
        // With empty content the link's target is never written, so it is left dangling.
        QTest::newRow("link to nothing") << "link" << QByteArray() << notAFile;
    }

    // Builds each kind of lock that no live instance here holds. The start must name the folder,
    // explain what it found, end with 1 and touch nothing.
    void lockThatIsNotOursSaysWhatItIs()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, content);
        QFETCH(QStringList, parts);
        TestWorkDir dir;
        const QString lock = dir.filePath(QStringLiteral("quendal.lock"));
        if (kind == QLatin1String("folder")) {
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("quendal.lock")));
        } else if (kind == QLatin1String("link")) {
            // The link target is relative, so it resolves to other.lock inside the same folder.
            if (!content.isEmpty())
                QVERIFY(writeFileBytes(dir.filePath(QStringLiteral("other.lock")), content));
            QVERIFY(QFile::link(QStringLiteral("other.lock"), lock));
        } else {
            QVERIFY(writeFileBytes(lock, content));
            QFile file(lock);
            QVERIFY(file.open(QIODevice::ReadWrite));
            // Backdated by 3 hours and 1 minute, so the age shown is "(3 hours ago)".
            QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-3 * 3600 - 60),
                                     QFileDevice::FileModificationTime));
        }
        const QMap<QString, QByteArray> before = snapshot(dir.path());

        const Outcome out = runChild(QStringLiteral("answer-box"), dir.path());
        QCOMPARE(out.eStatus, QProcess::NormalExit);
        QCOMPARE(out.nExitCode, 1);
        const QString folder = QDir::toNativeSeparators(QDir(dir.path()).canonicalPath());
        QVERIFY2(out.sStderr.contains(QStringLiteral("box: Halvo Quendal|")), qPrintable(out.sStderr.right(2000)));
        // Excluded so that these cases cannot pass through the message of a live second instance.
        QVERIFY2(!out.sStderr.contains(QStringLiteral("already runs")), qPrintable(out.sStderr.right(2000)));
        QVERIFY2(out.sStderr.contains(folder), qPrintable(out.sStderr.right(2000)));
        for (const QString& part : parts)
            QVERIFY2(out.sStderr.contains(part), qPrintable(part + QStringLiteral(" in ") + out.sStderr.right(2000)));
        // Also shows that the link and its target, or the stray folder, were left in place.
        QCOMPARE(snapshot(dir.path()), before);
    }

    // Once space is freed, an instance that ran without its lock would share
    // the folder with the next start.
    void fullDiskAtStartEndsTheStart()
    {
        TestWorkDir dir;
        // A small volume mounted inside the work folder; where mounting is not possible, the test
        // is skipped with the reason TinyVolume gives.
        TinyVolume volume(dir.filePath(QStringLiteral("club")));
        if (!volume.isMounted())
            QSKIP(qPrintable(volume.reason()));
        // Fills the volume before the start, so the very first write, the lock, finds no space.
        QVERIFY(volume.fill());
        const QMap<QString, QByteArray> before = snapshot(volume.path());

        const Outcome out = runChild(QStringLiteral("answer-box"), volume.path());
        QCOMPARE(out.eStatus, QProcess::NormalExit);
        QCOMPARE(out.nExitCode, 1);
        const QString folder = QDir::toNativeSeparators(QDir(volume.path()).canonicalPath());
        QVERIFY2(out.sStderr.contains(QStringLiteral("box: Halvo Quendal|Halvo Quendal cannot lock the folder ") + folder
                                      + QStringLiteral(": its lock file quendal.lock cannot be written, the disk is "
                                                       "full.\n")),
                 qPrintable(out.sStderr.right(2000)));
        QVERIFY2(out.sStderr.contains(QStringLiteral("Free some space on the disk, then start again.")),
                 qPrintable(out.sStderr.right(2000)));
        // With the disk full, the start must leave the volume exactly as it found it.
        QCOMPARE(snapshot(volume.path()), before);
    }

    // A holder killed without cleanup leaves its lock behind; the next start must see that the
    // lock is stale and go on.
    void lockOfAKilledInstanceDoesNotBlock()
    {
        TestWorkDir dir;
        QProcess first;
        QVERIFY(startHolder(first, dir.path()));
        // QProcess::kill sends SIGKILL on Unix, so no handler of the holder runs and the lock
        // stays.
        first.kill();
        QVERIFY(first.waitForFinished(10000));
        QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("quendal.lock"))));
        // Only the next instance's log is read below.
        for (const QString& log : QDir(dir.path()).entryList({QStringLiteral("*Log_*.txt")}))
            QVERIFY(QFile::remove(dir.filePath(log)));

        // After the log removal above, finishedOutcome finds exactly one sysLog, the next
        // instance's own.
        const Outcome next = runChild(QStringLiteral("quit"), dir.path());
        QCOMPARE(next.eStatus, QProcess::NormalExit);
        QVERIFY2(next.nExitCode == 0, qPrintable(next.sStderr.right(2000)));
        QCOMPARE(countContaining(next.lLog, QStringLiteral("D: MainWindow >> appstate Clear:1 Edit:0 Open:0 Save:0")),
                 1);
    }

    // A segmentation fault must be reported on stderr, flush the log including its last line, and
    // end the process through SIGABRT.
    void segmentationFaultFlushesLogAndAborts()
    {
        TestWorkDir dir;
        const Outcome out = runChild(QStringLiteral("segv"), dir.path());
        QCOMPARE(out.eStatus, QProcess::CrashExit);
        // On a crash QProcess reports the ending signal as the exit code; SIGABRT here, not
        // SIGSEGV.
        QCOMPARE(out.nExitCode, int(SIGABRT));
        QVERIFY2(out.sStderr.contains(QLatin1String("SIGSEGV")), qPrintable(out.sStderr.right(2000)));
        QCOMPARE(countContaining(out.lLog, QStringLiteral("MainWindow >> appstate Clear:1")), 1);
        QCOMPARE(countContaining(out.lLog, QStringLiteral("I: last line before the fault")), 1);
    }

    void abortEndsTheProcessWhateverLockIsHeld_data()
    {
        QTest::addColumn<QString>("mode");
        // glibc aborts on a heap it finds corrupted while it holds the arena's lock.
        QTest::newRow("allocator's lock (double free)") << "double-free";
        // The writer thread holds the logger's lock while its console does not read.
        QTest::newRow("logger's lock") << "abort-logger-locked";
    }

    // Each mode faults while some lock is held; a handler that takes that lock again would hang,
    // which the 5 s wait detects.
    void abortEndsTheProcessWhateverLockIsHeld()
    {
        QFETCH(QString, mode);
#ifdef QUENDAL_TEST_ASAN
        if (mode == QLatin1String("double-free"))
            QSKIP("The address sanitizer replaces glibc's allocator: it reports a double free itself and ends the "
                  "process before any handler runs, and holds no lock there. The logger's-lock row covers this "
                  "build.");
#endif
        TestWorkDir dir;
        QProcess child;
        child.setWorkingDirectory(dir.path());
        child.start(QStringLiteral(QUENDAL_FAULT_CHILD), {mode});
        QVERIFY(child.waitForStarted(10000));
        QByteArray aOut;
        // Waits for "faulting" on stdout, so the 5 s below count from the fault and not from the
        // start.
        while (!aOut.contains("faulting") && child.waitForReadyRead(30000))
            aOut += child.readAllStandardOutput();
        // On failure the child's stderr is shown instead of a plain false.
        QVERIFY2(aOut.contains("faulting"), child.readAllStandardError().right(2000).constData());
        // Without the handler such a fault ends the process at once.
        const bool bEnded = child.waitForFinished(5000);
        // The child is killed and reaped before the check, so a hung child does not outlive the
        // test.
        if (!bEnded) {
            child.kill();
            child.waitForFinished();
        }
        QVERIFY2(bEnded, "the process hangs in its fault handler");
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QCOMPARE(child.exitCode(), int(SIGABRT));
        const QStringList lSysLogs = QDir(dir.path()).entryList({QStringLiteral("sysLog_*.txt")});
        QCOMPARE(lSysLogs.size(), 1);
        const QString sLog = QString::fromUtf8(readFileBytes(dir.filePath(lSysLogs.first())));
        QVERIFY2(sLog.contains(QLatin1String("I: last line before the fault\r\n")), qPrintable(sLog.right(2000)));
        // The log ends with a line break, so its last line was written whole before the abort.
        QVERIFY2(sLog.endsWith(QLatin1String("\r\n")), qPrintable(sLog.right(200)));
    }

    // Rows for two signals that end the process by default and for SIGABRT, which also passes
    // through the abort path.
    void endedBySignalKeepsBothLogs_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGABRT") << int(SIGABRT);
    }

    // After "ready", the signal is sent; both logs must then be complete on disk, although neither
    // filled a block.
    void endedBySignalKeepsBothLogs()
    {
        // Both logs hold far fewer lines than a block: unflushed, the files stay empty.
        QFETCH(int, signal);
        TestWorkDir dir;
        QProcess child;
        child.setWorkingDirectory(dir.path());
        child.start(QStringLiteral(QUENDAL_FAULT_CHILD), {QStringLiteral("await-signal")});
        QVERIFY(child.waitForStarted(10000));
        QByteArray aOut;
        while (!aOut.contains("ready") && child.waitForReadyRead(30000))
            aOut += child.readAllStandardOutput();
        QVERIFY2(aOut.contains("ready"), child.readAllStandardError().right(2000).constData());
        // POSIX kill on the child's pid; 0 means the signal was delivered to a live process.
        QCOMPARE(::kill(pid_t(child.processId()), signal), 0);
        QVERIFY(child.waitForFinished(30000));

        // Ended by the signal, as without the flush.
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        // The child still ends by the signal it got, so a parent sees the usual status.
        QCOMPARE(child.exitCode(), signal);
        const QStringList lSysLogs = QDir(dir.path()).entryList({QStringLiteral("sysLog_*.txt")});
        const QStringList lTrafficLogs = QDir(dir.path()).entryList({QStringLiteral("serialComLog_*.txt")});
        QCOMPARE(lSysLogs.size(), 1);
        QCOMPARE(lTrafficLogs.size(), 1);
        const QString sLog = QString::fromUtf8(readFileBytes(dir.filePath(lSysLogs.first())));
        const QStringList lLog = sLog.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(countContaining(lLog, QStringLiteral("MainWindow >> appstate Clear:1")), 1);
        QCOMPARE(countContaining(lLog, QStringLiteral("I: last line before the signal")), 1);
        const QString sTraffic = QString::fromUtf8(readFileBytes(dir.filePath(lTrafficLogs.first())));
        QVERIFY2(sTraffic.contains(QLatin1String("serial port opened")), qPrintable(sTraffic));
        // Every line ends with its line break, the last ones too.
        QVERIFY2(sLog.endsWith(QLatin1String("\r\n")), qPrintable(sLog.right(200)));
        QVERIFY2(sTraffic.endsWith(QLatin1String("\r\n")), qPrintable(sTraffic.right(200)));
        // Only SIGTERM and SIGINT must log an "ended by signal" line as their last one.
        if (signal != SIGABRT)
            QVERIFY2(sLog.endsWith(QStringLiteral("I: ended by signal %1\r\n").arg(signal)), qPrintable(sLog.right(200)));
    }

    // A logout asks nothing: the runs the close button would have offered to
    // save go to a file of their own, the coach's file stays as it is, and the
    // next start that shows its message to the end (only that one) says where
    // they are.
    void shutdownKeepsUnsavedRunsInAFileOfTheirOwn()
    {
        // The coach's file is a copy of test data with more than one run, so that one run fewer in
        // the recovered file can be counted.
        TestWorkDir dir;
        const QString coach = QStringLiteral("trainings/Club/Sprint 20/Club_Sprint 20_20231130_1745.trn");
        const QByteArray original = readFileBytes(QStringLiteral(QUENDAL_TEST_DATA "/trainings/report_full.trn"));
        QVERIFY(original.count("<Run_") > 1);
        QVERIFY(writeFileBytes(dir.filePath(coach), original));

        QProcess child;
        // "unsaved-runs" opens the coach's file and leaves runs unsaved before saying "ready";
        // SIGTERM then stands for a logout.
        QVERIFY2(startUntilReady(child, {QStringLiteral("unsaved-runs"), coach}, dir.path()),
                 child.readAllStandardError().right(2000).constData());
        QCOMPARE(::kill(pid_t(child.processId()), SIGTERM), 0);
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QCOMPARE(child.exitCode(), int(SIGTERM));

        // The coach's file keeps its exact bytes; the unsaved runs go elsewhere.
        QCOMPARE(readFileBytes(dir.filePath(coach)), original);
        // Lists only the top of trainings, not subfolders, so the coach's file below it is not
        // counted and exactly one new file must stand there.
        const QStringList saved = QDir(dir.filePath(QStringLiteral("trainings"))).entryList({QStringLiteral("*.trn")});
        QCOMPARE(saved.size(), 1);
        QVERIFY2(saved.first().startsWith(QLatin1String("Club_Sprint 20_20231130_1745_unsaved_")),
                 qPrintable(saved.first()));
        const QByteArray recovered = readFileBytes(dir.filePath(QStringLiteral("trainings/") + saved.first()));
        // The recovered file must hold one run fewer than the coach's file.
        QCOMPARE(recovered.count("<Run_"), original.count("<Run_") - 1);
        QVERIFY(recovered.contains("Surname=\"Adams\""));

        // The path the message is expected to show, with native separators, built from the
        // canonical folder.
        const QString shown = QDir::toNativeSeparators(QDir(dir.path()).canonicalPath() + QStringLiteral("/trainings/")
                                                       + saved.first());
        // A start ended while its message is open has not told the trainer: the
        // next one names the file again.
        const Outcome killed = runChild(QStringLiteral("kill-at-box"), dir.path());
        QCOMPARE(killed.eStatus, QProcess::CrashExit);
        QVERIFY2(killed.sStderr.contains(QStringLiteral("They were saved to:\n") + shown + QLatin1Char('\n')),
                 qPrintable(killed.sStderr.right(2000)));

        // The next start shows the same path again and ends normally.
        const Outcome next = runChild(QStringLiteral("answer-box"), dir.path());
        QVERIFY2(next.nExitCode == 0, qPrintable(next.sStderr.right(2000)));
        QVERIFY2(next.sStderr.contains(QStringLiteral("box: Halvo Quendal|")), qPrintable(next.sStderr.right(2000)));
        QVERIFY2(next.sStderr.contains(QStringLiteral("They were saved to:\n") + shown + QLatin1Char('\n')),
                 qPrintable(next.sStderr.right(2000)));
        // Once a start has shown the message to the end, no later start shows any box, and the
        // recovered file is not rewritten.
        const Outcome after = runChild(QStringLiteral("answer-box"), dir.path());
        QCOMPARE(after.nExitCode, 0);
        QVERIFY2(!after.sStderr.contains(QStringLiteral("box: ")), qPrintable(after.sStderr.right(2000)));
        QCOMPARE(readFileBytes(dir.filePath(QStringLiteral("trainings/") + saved.first())), recovered);
    }

    // The handler only wakes the event loop; a GUI thread stuck in a long
    // call never reads it, and the process still ends, its logs written.
    void signalTheEventLoopDoesNotAnswerStillEnds()
    {
        // "block-gui" keeps the GUI thread in a long call, so the handler's wake-up is never read
        // and the process must end by another path.
        TestWorkDir dir;
        QProcess child;
        QVERIFY2(startUntilReady(child, {QStringLiteral("block-gui")}, dir.path()),
                 child.readAllStandardError().right(2000).constData());
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(::kill(pid_t(child.processId()), SIGTERM), 0);
        const bool bEnded = child.waitForFinished(30000);
        if (!bEnded) {
            child.kill();
            child.waitForFinished();
        }
        QVERIFY2(bEnded, "SIGTERM left unanswered: the process runs on");
        // Printed for information only; the elapsed time is not checked.
        qInfo("ended %lld ms after SIGTERM", timer.elapsed());
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QCOMPARE(child.exitCode(), int(SIGTERM));
        // Signal 15 is SIGTERM, sent above.
        QVERIFY2(child.readAllStandardError().contains("signal 15 not answered"), "nothing said on stderr");
        const QStringList lSysLogs = QDir(dir.path()).entryList({QStringLiteral("sysLog_*.txt")});
        QCOMPARE(lSysLogs.size(), 1);
        const QString sLog = QString::fromUtf8(readFileBytes(dir.filePath(lSysLogs.first())));
        QVERIFY2(sLog.contains(QLatin1String("I: last line before the signal\r\n")), qPrintable(sLog.right(2000)));
        QVERIFY2(sLog.endsWith(QLatin1String(" F: ended by signal 15: the event loop did not answer it within 5 s\r\n")),
                 qPrintable(sLog.right(300)));
    }
};

// Runs without a GUI: the test only drives child processes and reads their files.
QTEST_GUILESS_MAIN(TestMain)
#include "tst_main.moc"
