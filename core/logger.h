#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QElapsedTimer>

#include <atomic>
#include <cstdarg>

class QByteArray;

// A thread that takes formatted lines from any thread, echoes them to the debug
// output and appends them to a text file in blocks of 1000 lines.
class Logger : public QThread
{
    Q_OBJECT
public:
    Logger(char separator, bool timeDelta, const QString& path);
    ~Logger() override;

    static Logger* create(char separator, bool timeDelta, const QString& path);
    static bool canWriteFile(const QString& path);

    void print(char level, const char* format, ...) Q_ATTRIBUTE_FORMAT_PRINTF(3, 4);
    void printFunc(char level, const char* functionName, const char* format, ...) Q_ATTRIBUTE_FORMAT_PRINTF(4, 5);
    void printByteArray(char level, const QByteArray* bytes, const char* format, ...) Q_ATTRIBUTE_FORMAT_PRINTF(4, 5);

    void setEnabled(bool enabled);
    void setConsoleOutput(bool enabled);
    bool setFile(const QString& path);
    QString filePath() const;

    void stop();

    // Writes what is queued, for the signal handlers: only async-signal-safe
    // calls (write(2) on the open file, atomics, nanosleep), no lock, no
    // allocation, so a fault inside the allocator or under any lock cannot hold
    // it. Waits a bounded time for a block the writer thread is writing; when
    // the fault came from that very write, the lines are given up.
    void emergencyFlush();
    // emergencyFlush, then one more line of the given level and text (plain,
    // no format) written the same way: why the process ends, from a signal
    // handler. The time comes from the clock offset last taken, without a new
    // wall-clock reading.
    void emergencyFlushWithLine(char level, const char* text);
    // Writes what is queued, after the block the writer thread may be writing,
    // so that the lines keep their order. For a thread that may wait.
    void flush();

    // The same for every logger alive (the system log and the serial traffic
    // log): for an end of the process that skips the normal teardown.
    static void flushAll();
    static void emergencyFlushAll();

protected:
    void run() override;

private:
    // The local time of day in ms, from the monotonic clock plus an offset to the
    // wall clock that is taken again once a minute. Called from any thread.
    int msecsOfDay();
    // What the print functions share: nothing while disabled, else one line of
    // header, "function::" (when given), the formatted text and the bytes in hex
    // (when given).
    void printArgs(char level, const char* functionName, const char* format, va_list args,
                   const QByteArray* bytes);
    QString makeHeader(char level);
    void enqueue(const QString& line);
    // The write turn: whoever holds it writes queued bytes to the file (or
    // changes the file). bInSignal: a bounded wait with nanosleep only.
    bool takeWriteTurn(bool bInSignal);
    void releaseWriteTurn();
    // With the turn: the whole queued lines to the file, in order; false when
    // the file cannot be written (the lines stay queued). Written chunks are
    // freed only when bMayFree (never in a signal handler).
    bool writePending(bool bMayFree);
    // With the turn, from a thread that may wait: writes the queue to the
    // file, opening it when it is not open yet, or drops it without a file.
    void writeBlock();
    // With the turn: replaces the open file (-1: none).
    void replaceFd(int nNewFd);

    struct Chunk;

    bool bEnabled = true;
    bool bRunning = true;
    bool bConsoleOutput = false;
    bool bFileOutput = false;
    bool bTimeDelta = false;
    char cSeparator = ' ';
    QElapsedTimer oLastLineTime;
    QElapsedTimer oMonotonic;
    std::atomic<qint64> nWallOffset { 0 };
    std::atomic<qint64> nWallReadAt { 0 };
    std::atomic<bool> bWallRead { false };
    QStringList lConsoleQueue;
    mutable QMutex oMutex;
    bool bFlushRequested = false;
    // Lines queued since the writer thread last took a block (under the lock).
    int nLinesSinceBlock = 0;
    QString sLogFilePath;
    // The lines for the file, as the bytes that go into it, in chunks that do
    // not move while queued: a signal handler can write them as they are.
    // Callers append at the tail under the lock; the holder of the write turn
    // writes from the head and frees what is written, never the tail.
    Chunk* pTail = nullptr;
    std::atomic<Chunk*> pHead { nullptr };
    // The log file, open for appending while there is one (-1: none).
    std::atomic<int> nFd { -1 };
    std::atomic<bool> bWriteTurn { false };
};

// The system log: one per process, created by the first instance() call.
class SysLogger : public Logger
{
public:
    static SysLogger* instance();
    // Returns the instance without creating it (null before the first instance()
    // call and after the instance was destroyed).
    static SysLogger* existing();
    ~SysLogger() override;

private:
    SysLogger();
};

// Logging shortcuts; user text must go in as a "%s" argument, never as the format.
#define SYSLOG(level, ...) \
    do { if (SysLogger* _l = SysLogger::existing()) _l->print(level, __VA_ARGS__); } while (0)
#define SYSLOG_FUNC(level, ...) \
    do { if (SysLogger* _l = SysLogger::existing()) _l->printFunc(level, Q_FUNC_INFO, __VA_ARGS__); } while (0)
