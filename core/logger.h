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

    // Writes what is queued without waiting for the writer thread. Used by the
    // crash handler: it only try-locks (for a bounded time), so it never deadlocks
    // on a mutex held by the thread that faulted, and it frees nothing.
    void emergencyFlush();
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
    int writeToFile(QStringList* buffer, const QString& path);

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
    QStringList lFileBufferA;
    QStringList lFileBufferB;
    QStringList* pActiveBuffer = nullptr;
    mutable QMutex oMutex;
    bool bFlushRequested = false;
    // The writer thread is writing the inactive buffer outside the lock; the
    // crash flush must leave that buffer alone.
    bool bWritingInactive = false;
    QString sLogFilePath;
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
