// The save a SIGTERM asks for (a logout with unsaved runs) has time of its own
// once the event loop has answered the signal: a slow medium does not lose the
// runs, and a save that hangs still ends the process.

#include "testworkdir.h"

#include <signallogflusher.h>

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QtTest>

#include <csignal>

#include <signal.h>

class TestSignalSave : public QObject
{
    Q_OBJECT

private:
    static constexpr const char* kCoach = "trainings/Club/Sprint 20/Club_Sprint 20_20231130_1745.trn";

    // Starts the child on a changed training whose save takes nSeconds (-1: for
    // ever), sends SIGTERM and waits until the save has begun. False on any failure.
    static bool startAndSignal(QProcess& child, const TestWorkDir& dir, int nSeconds)
    {
        if (!writeFileBytes(dir.filePath(QString::fromLatin1(kCoach)),
                            readFileBytes(QStringLiteral(QUENDAL_TEST_DATA "/trainings/report_full.trn"))))
            return false;
        child.setWorkingDirectory(dir.path());
        child.start(QStringLiteral(QUENDAL_FAULT_CHILD), {QStringLiteral("unsaved-runs-slow-save"),
                                                          QString::fromLatin1(kCoach), QString::number(nSeconds)});
        if (!child.waitForStarted(10000))
            return false;
        QByteArray aOut;
        while (!aOut.contains("ready") && child.waitForReadyRead(30000))
            aOut += child.readAllStandardOutput();
        if (!aOut.contains("ready") || ::kill(pid_t(child.processId()), SIGTERM) != 0)
            return false;
        while (!aOut.contains("saving") && child.waitForReadyRead(10000))
            aOut += child.readAllStandardOutput();
        return aOut.contains("saving");
    }

    static QStringList recovered(const TestWorkDir& dir)
    {
        return QDir(dir.filePath(QStringLiteral("trainings"))).entryList({QStringLiteral("*_unsaved_*.trn")});
    }

    static QString systemLog(const TestWorkDir& dir)
    {
        const QStringList lLogs = QDir(dir.path()).entryList({QStringLiteral("sysLog_*.txt")});
        return lLogs.size() == 1 ? QString::fromUtf8(readFileBytes(dir.filePath(lLogs.first()))) : QString();
    }

private slots:
    // Longer than the loop's answer may take, well within the save's budget.
    void slowSaveIsWaitedFor()
    {
        TestWorkDir dir;
        QProcess child;
        QVERIFY2(startAndSignal(child, dir, int(SignalLogFlusher::kAnswerSeconds) + 3),
                 child.readAllStandardError().right(2000).constData());
        QVERIFY(child.waitForFinished(int(SignalLogFlusher::kBeforeEndSeconds) * 1000 + 20000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QCOMPARE(child.exitCode(), int(SIGTERM));

        QCOMPARE(recovered(dir).size(), 1);
        QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("trainings/unsaved-trainings.txt"))));
        const QString sLog = systemLog(dir);
        QVERIFY2(sLog.contains(QLatin1String("TrainingRecovery: the unsaved training was written to")),
                 qPrintable(sLog.right(2000)));
        QVERIFY2(sLog.endsWith(QLatin1String("I: ended by signal 15\r\n")), qPrintable(sLog.right(300)));
    }

    // A save that never returns is ended by the watchdog once its budget is spent.
    void hangingSaveStillEnds()
    {
        TestWorkDir dir;
        QProcess child;
        QVERIFY2(startAndSignal(child, dir, -1), child.readAllStandardError().right(2000).constData());
        QElapsedTimer timer;
        timer.start();
        const bool bEnded = child.waitForFinished(int(SignalLogFlusher::kBeforeEndSeconds) * 1000 + 20000);
        if (!bEnded) {
            child.kill();
            child.waitForFinished();
        }
        QVERIFY2(bEnded, "the hanging save kept the process alive");
        qInfo("ended %lld ms after the save began", timer.elapsed());
        QVERIFY(timer.elapsed() >= qint64(SignalLogFlusher::kBeforeEndSeconds - SignalLogFlusher::kAnswerSeconds) * 1000);
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QCOMPARE(child.exitCode(), int(SIGTERM));
        const QString sLog = systemLog(dir);
        QVERIFY2(sLog.endsWith(
                     QLatin1String(" F: ended by signal 15: the save before the end did not finish within 20 s\r\n")),
                 qPrintable(sLog.right(300)));
    }
};

QTEST_GUILESS_MAIN(TestSignalSave)
#include "tst_signalsave.moc"
