/*
 * Checks what Logger writes and when: create takes a separator, a flag for an extra numbered field
 * and a file path, and returns null for a path in a missing folder, while an empty path gives a
 * logger with no file. Each line is a 12-character time of day, then the separator and a level
 * tag, and ends with CR LF. The tests expect lines to reach disk in blocks of 1000, when the
 * logger is destroyed, or on emergencyFlush. SysLogger is one process-wide logger behind SYSLOG
 * that can be deleted and created again.
 */
#include "logger.h"
#include "testworkdir.h"

#include <QFile>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

class TestLogger : public QObject
{
    Q_OBJECT

private:
    static QStringList fileLines(const QString& path)
    {
        // readFileBytes gives the whole file, which is decoded with the local 8-bit codec before
        // splitting.
        QString text = QString::fromLocal8Bit(readFileBytes(path));
        QStringList lines = text.split(QStringLiteral("\r\n"));
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast(); // every line ends with CR LF, so nothing follows the last one
        return lines;
    }

private slots:
    void lineFormats()
    {
        TestWorkDir dir;
        {
            std::unique_ptr<Logger> sys(Logger::create(' ', false, QStringLiteral("sys.txt")));
            std::unique_ptr<Logger> ser(Logger::create('\t', true, QStringLiteral("ser.txt")));
            QVERIFY(sys && ser);
            sys->print('I', "hello %d", 5);
            // The % in the argument is printed as is, and the function signature goes before the
            // message, joined to it by ::.
            sys->printFunc('F', "int Foo::bar(int)", "%s", "100% sure");
            sys->print('X', "odd");
            sys->print(' ', "plain");
            const QByteArray bytes("\x01\xAB", 2);
            sys->printByteArray('D', &bytes, "frame");
            const QByteArray empty;
            sys->printByteArray('D', &empty, "none");
            ser->print('D', "rx");
        }
        const QByteArray raw = readFileBytes(QStringLiteral("sys.txt"));
        // Each line ends with its own line break, the last one too.
        QCOMPARE(raw.count("\r\n"), 6);
        QVERIFY(raw.endsWith(" D: none\r\n"));
        const QStringList sys = fileLines(QStringLiteral("sys.txt"));
        QCOMPARE(sys.size(), 6);
        const QRegularExpression time(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d:\\d\\d\\d "));
        for (const QString& line : sys)
            QVERIFY2(time.match(line).hasMatch(), qPrintable(line));
        // The time takes the first 12 characters, so mid(12) starts at the separator.
        QCOMPARE(sys[0].mid(12), QStringLiteral(" I: hello 5"));
        QCOMPARE(sys[1].mid(12), QStringLiteral(" F: int Foo::bar(int)::100% sure"));
        QCOMPARE(sys[2].mid(12), QStringLiteral("  ??  odd"));
        QCOMPARE(sys[3].mid(12), QStringLiteral("  plain"));
        // Bytes follow the label as 0x with two upper-case hex digits, one space apart.
        QCOMPARE(sys[4].mid(12), QStringLiteral(" D: frame 0x01 0xAB"));
        QCOMPARE(sys[5].mid(12), QStringLiteral(" D: none"));

        const QStringList ser = fileLines(QStringLiteral("ser.txt"));
        QCOMPARE(ser.size(), 1);
        // With the flag set, fields are tab-separated, and a + field holding a right-aligned
        // six-character number comes after the time.
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d:\\d\\d\\d\\t\\+[ \\d]{5}\\d\\tD:\\trx$"))
                     .match(ser[0]).hasMatch(),
                 qPrintable(ser[0]));
    }

    void headerTimeIsTheTimeOfDay()
    {
        // The time runs on from a monotonic clock between readings of the wall
        // clock: it must still read as the local time of day, to the millisecond.
        TestWorkDir dir;
        QList<QPair<QTime, QTime>> windows;
        {
            std::unique_ptr<Logger> log(Logger::create(' ', false, QStringLiteral("time.txt")));
            QVERIFY(log);
            for (int i = 0; i < 5; ++i) {
                const QTime before = QTime::currentTime();
                log->print('D', "line %d", i);
                windows.append({before, QTime::currentTime()});
                QTest::qWait(37);
            }
        }
        const QStringList lines = fileLines(QStringLiteral("time.txt"));
        QCOMPARE(lines.size(), windows.size());
        for (int i = 0; i < lines.size(); ++i) {
            const QTime stamped = QTime::fromString(lines.at(i).left(12), QStringLiteral("hh:mm:ss:zzz"));
            QVERIFY2(stamped.isValid(), qPrintable(lines.at(i)));
            // Two milliseconds of slack on each side of the window read around the print.
            const int from = windows.at(i).first.msecsSinceStartOfDay() - 2;
            const int to = windows.at(i).second.msecsSinceStartOfDay() + 2;
            // A window that crosses midnight wraps, so from exceeds to and the line cannot be
            // checked.
            if (from > to)
                continue;  // across midnight
            QVERIFY2(stamped.msecsSinceStartOfDay() >= from && stamped.msecsSinceStartOfDay() <= to,
                     qPrintable(QStringLiteral("%1 not in %2..%3").arg(lines.at(i).left(12))
                                    .arg(windows.at(i).first.toString(QStringLiteral("hh:mm:ss:zzz")),
                                         windows.at(i).second.toString(QStringLiteral("hh:mm:ss:zzz")))));
        }
    }

    void writesInBlocksAndFlushesOnStop()
    {
        TestWorkDir dir;
        std::unique_ptr<Logger> log(Logger::create(' ', false, QStringLiteral("block.txt")));
        for (int i = 0; i < 999; ++i)
            log->print('D', "line %d", i);
        // After 999 lines and a pause, nothing is on disk yet: the lines are still queued.
        QTest::qWait(50);
        QCOMPARE(readFileBytes(QStringLiteral("block.txt")).size(), 0);
        log->print('D', "line %d", 999);
        // The thousandth line sends the block; QTRY_COMPARE polls because the write may land a
        // little later.
        QTRY_COMPARE(fileLines(QStringLiteral("block.txt")).size(), 1000);
        log->print('D', "tail");
        // Destroying the logger writes the last line, which falls short of a block.
        log.reset();
        const QStringList lines = fileLines(QStringLiteral("block.txt"));
        QCOMPARE(lines.size(), 1001);
        QVERIFY(lines.last().endsWith(QStringLiteral("tail")));
        QVERIFY(lines.first().endsWith(QStringLiteral("line 0")));
    }

    void disabledAndConsoleOnly()
    {
        TestWorkDir dir;
        {
            std::unique_ptr<Logger> log(Logger::create(' ', false, QStringLiteral("off.txt")));
            // A disabled logger drops lines rather than queuing them, so the file stays empty
            // after the logger is destroyed.
            log->setEnabled(false);
            log->print('I', "dropped");
        }
        QCOMPARE(readFileBytes(QStringLiteral("off.txt")).size(), 0);
        std::unique_ptr<Logger> console(Logger::create(' ', false, QString()));
        QVERIFY(console);
        QVERIFY(console->filePath().isEmpty());
        QVERIFY(!Logger::create(' ', false, QStringLiteral("no/such/folder/x.txt")));
    }

    void emergencyFlushWritesQueuedLines()
    {
        TestWorkDir dir;
        std::unique_ptr<Logger> log(Logger::create(' ', false, QStringLiteral("crash.txt")));
        log->print('E', "before crash");
        // Writes the queued line at once, without a full block or destruction.
        log->emergencyFlush();
        QCOMPARE(fileLines(QStringLiteral("crash.txt")).size(), 1);
    }

    void systemLogLeavesReachWhenDeleted()
    {
        TestWorkDir dir;
        SysLogger* logger = SysLogger::instance();
        // instance() hands back the same logger every time, and existing() reports it.
        QCOMPARE(SysLogger::instance(), logger);
        QCOMPARE(SysLogger::existing(), logger);
        const QString path = logger->filePath();
        QVERIFY(QRegularExpression(QStringLiteral("^\\./sysLog_\\d{8}_\\d{6}\\.txt$")).match(path).hasMatch());
        QVERIFY(QFile::exists(path)); // created before any line
        SYSLOG('I', "%s", "kept");
        // Deleting the system logger writes its pending line and clears existing().
        delete logger;
        QVERIFY(SysLogger::existing() == nullptr);
        SYSLOG('I', "%s", "after teardown"); // must be a harmless no-op
        const QStringList lines = fileLines(path);
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines.first().endsWith(QStringLiteral(" I: kept")));

        // A second start in the same process gets a working log again.
        SysLogger* again = SysLogger::instance();
        QVERIFY(again);
        QCOMPARE(SysLogger::existing(), again);
        delete again;
        QVERIFY(SysLogger::existing() == nullptr);
    }
};

QTEST_GUILESS_MAIN(TestLogger)
#include "tst_logger.moc"
