#include "logger.h"

#include <QByteArray>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QTime>
#include <QTextStream>

#include <atomic>
#include <cstdarg>

namespace {
constexpr int kBlockLines = 1000;
constexpr int kStopWaits = 5000;
constexpr qint64 kWallRefreshMs = 60000;
constexpr qint64 kMsecsPerDay = 24 * 3600 * 1000;

QString vformat(const char* format, va_list args)
{
    return QString::vasprintf(format, args);
}

// Every logger alive, for the flushes of a process ended by a signal. Atomics in
// a fixed table: a signal handler reads it and may take no lock.
constexpr int kMaxLoggers = 8;
std::atomic<Logger*> gLoggers[kMaxLoggers];

void registerLogger(Logger* logger)
{
    for (std::atomic<Logger*>& slot : gLoggers) {
        Logger* empty = nullptr;
        if (slot.compare_exchange_strong(empty, logger))
            return;
    }
}

void unregisterLogger(Logger* logger)
{
    for (std::atomic<Logger*>& slot : gLoggers) {
        Logger* self = logger;
        slot.compare_exchange_strong(self, nullptr);
    }
}
} // namespace

Logger::Logger(char separator, bool timeDelta, const QString& path)
    : bConsoleOutput(path.isEmpty())
    , bFileOutput(!path.isEmpty())
    , bTimeDelta(timeDelta)
    , cSeparator(separator)
    , pActiveBuffer(&lFileBufferA)
    , sLogFilePath(path)
{
    oLastLineTime.start();
    oMonotonic.start();
    start(QThread::InheritPriority);
    registerLogger(this);
}

Logger::~Logger()
{
    unregisterLogger(this);
    stop();
}

Logger* Logger::create(char separator, bool timeDelta, const QString& path)
{
    if (!path.isEmpty() && !canWriteFile(path))
        return nullptr;
    return new Logger(separator, timeDelta, path);
}

bool Logger::canWriteFile(const QString& path)
{
    QFile file(path);
    const bool opened = file.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Truncate);
    file.close();
    return opened;
}

void Logger::setEnabled(bool enabled)
{
    QMutexLocker lock(&oMutex);
    bEnabled = enabled;
}

void Logger::setConsoleOutput(bool enabled)
{
    QMutexLocker lock(&oMutex);
    bConsoleOutput = enabled;
}

bool Logger::setFile(const QString& path)
{
    if (!path.isEmpty() && !canWriteFile(path))
        return false;
    QMutexLocker lock(&oMutex);
    sLogFilePath = path;
    bFileOutput = !path.isEmpty();
    return true;
}

QString Logger::filePath() const
{
    QMutexLocker lock(&oMutex);
    return sLogFilePath;
}

int Logger::msecsOfDay()
{
    // The wall clock is read (with its time-zone lookup) once a minute; in
    // between the time runs on from the monotonic clock.
    const qint64 now = oMonotonic.elapsed();
    if (now - nWallReadAt.load(std::memory_order_relaxed) >= kWallRefreshMs || !bWallRead.load()) {
        const qint64 before = oMonotonic.elapsed();
        const int wall = QTime::currentTime().msecsSinceStartOfDay();
        nWallOffset.store(wall - before, std::memory_order_relaxed);
        nWallReadAt.store(before, std::memory_order_relaxed);
        bWallRead.store(true);
    }
    const qint64 ms = (oMonotonic.elapsed() + nWallOffset.load(std::memory_order_relaxed)) % kMsecsPerDay;
    return int(ms < 0 ? ms + kMsecsPerDay : ms);
}

QString Logger::makeHeader(char level)
{
    const int ms = msecsOfDay();
    // "hh:mm:ss:zzz", written digit by digit: QTime::toString parses its format on every call.
    QChar time[12];
    const int fields[4] = { ms / 3600000, (ms / 60000) % 60, (ms / 1000) % 60, ms % 1000 };
    int pos = 0;
    for (int f = 0; f < 4; ++f) {
        if (f > 0)
            time[pos++] = QLatin1Char(':');
        if (f == 3)
            time[pos++] = QLatin1Char(char('0' + fields[f] / 100));
        time[pos++] = QLatin1Char(char('0' + (fields[f] / 10) % 10));
        time[pos++] = QLatin1Char(char('0' + fields[f] % 10));
    }
    QString header(time, pos);
    header += QLatin1Char(cSeparator);
    if (bTimeDelta) {
        header += QString::asprintf("+%6d", int(oLastLineTime.restart()));
        header += QLatin1Char(cSeparator);
    }
    switch (level) {
    case 'D': header += QLatin1String("D:"); break;
    case 'E': header += QLatin1String("E:"); break;
    case 'F': header += QLatin1String("F:"); break;
    case 'I': header += QLatin1String("I:"); break;
    case ' ': break;
    default: header += QLatin1String(" ?? "); break;
    }
    header += QLatin1Char(cSeparator);
    return header;
}

void Logger::print(char level, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    printArgs(level, nullptr, format, args, nullptr);
    va_end(args);
}

void Logger::printFunc(char level, const char* functionName, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    printArgs(level, functionName, format, args, nullptr);
    va_end(args);
}

void Logger::printByteArray(char level, const QByteArray* bytes, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    printArgs(level, nullptr, format, args, bytes);
    va_end(args);
}

void Logger::printArgs(char level, const char* functionName, const char* format, va_list args,
                       const QByteArray* bytes)
{
    {
        QMutexLocker lock(&oMutex);
        if (!bEnabled)
            return;
    }
    QString text = vformat(format, args);
    if (functionName)
        text.prepend(QString::fromLatin1(functionName) + QLatin1String("::"));
    if (bytes) {
        for (const char byte : *bytes)
            text += QString::asprintf(" 0x%02X", static_cast<unsigned char>(byte));
    }
    enqueue(makeHeader(level) + text);
}

void Logger::enqueue(const QString& line)
{
    {
        QMutexLocker lock(&oMutex);
        if (bFileOutput) {
            pActiveBuffer->append(line);
            if (!bFlushRequested && pActiveBuffer->size() >= kBlockLines)
                bFlushRequested = true;
        }
    }
    {
        QMutexLocker lock(&oMutex);
        if (bConsoleOutput)
            lConsoleQueue.append(line);
    }
}

int Logger::writeToFile(QStringList* buffer, const QString& path)
{
    if (!buffer || buffer->isEmpty() || path.isEmpty())
        return -1;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return -2;
    QTextStream out(&file);
    while (!buffer->isEmpty())
        out << "\r\n" << buffer->takeFirst();
    out.flush();
    file.close();
    return 0;
}

void Logger::run()
{
    for (;;) {
        QThread::msleep(10);
        int pending = 0;
        {
            QMutexLocker lock(&oMutex);
            if (!bRunning)
                break;
            pending = lConsoleQueue.size();
        }
        for (int i = 0; i < pending; ++i) {
            QMutexLocker lock(&oMutex);
            if (lConsoleQueue.isEmpty())
                break;
            qDebug().noquote() << lConsoleQueue.takeFirst();
        }
        QStringList* full = nullptr;
        QString path;
        {
            QMutexLocker lock(&oMutex);
            if (!bFlushRequested)
                continue;
            full = pActiveBuffer;
            pActiveBuffer = (pActiveBuffer == &lFileBufferA) ? &lFileBufferB : &lFileBufferA;
            bFlushRequested = false;
            bWritingInactive = true;
            // The flag and the path are read under the lock: setFile may change them.
            if (bFileOutput)
                path = sLogFilePath;
        }
        // The inactive buffer is not touched by callers, so it is written unlocked.
        if (path.isEmpty())
            full->clear();
        else
            writeToFile(full, path);
        QMutexLocker lock(&oMutex);
        bWritingInactive = false;
    }

    QMutexLocker lock(&oMutex);
    while (!lConsoleQueue.isEmpty())
        qDebug().noquote() << lConsoleQueue.takeFirst();
    const QString path = bFileOutput ? sLogFilePath : QString();
    QStringList* inactive = (pActiveBuffer == &lFileBufferA) ? &lFileBufferB : &lFileBufferA;
    writeToFile(inactive, path);
    writeToFile(pActiveBuffer, path);
}

void Logger::stop()
{
    {
        QMutexLocker lock(&oMutex);
        bRunning = false;
    }
    for (int i = 0; i < kStopWaits && !isFinished(); ++i)
        QThread::msleep(1);
    // A thread object must never be destroyed while its thread runs.
    wait();
}

void Logger::emergencyFlush()
{
    if (!oMutex.tryLock(200))
        return;
    const QString path = bFileOutput ? sLogFilePath : QString();
    QStringList* inactive = (pActiveBuffer == &lFileBufferA) ? &lFileBufferB : &lFileBufferA;
    if (!bWritingInactive)
        writeToFile(inactive, path);
    writeToFile(pActiveBuffer, path);
    oMutex.unlock();
}

void Logger::flush()
{
    for (int i = 0; i < kStopWaits; ++i) {
        {
            QMutexLocker lock(&oMutex);
            if (!bWritingInactive) {
                const QString path = bFileOutput ? sLogFilePath : QString();
                QStringList* inactive = (pActiveBuffer == &lFileBufferA) ? &lFileBufferB : &lFileBufferA;
                writeToFile(inactive, path);
                writeToFile(pActiveBuffer, path);
                return;
            }
        }
        QThread::msleep(1);
    }
}

void Logger::flushAll()
{
    for (std::atomic<Logger*>& slot : gLoggers) {
        if (Logger* logger = slot.load())
            logger->flush();
    }
}

void Logger::emergencyFlushAll()
{
    for (std::atomic<Logger*>& slot : gLoggers) {
        if (Logger* logger = slot.load())
            logger->emergencyFlush();
    }
}

// ---------------------------------------------------------------------------

namespace {
std::atomic<SysLogger*> gSysLogger{nullptr};
}

SysLogger::SysLogger()
    : Logger(' ', false, QString())
{
    setConsoleOutput(true);
    setFile(QStringLiteral("./sysLog_") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmmss"))
            + QStringLiteral(".txt"));
}

SysLogger::~SysLogger()
{
    // Out of reach first, so no line is queued into a logger being torn down.
    SysLogger* self = this;
    gSysLogger.compare_exchange_strong(self, nullptr);
    stop();
}

SysLogger* SysLogger::instance()
{
    SysLogger* logger = gSysLogger.load();
    if (!logger) {
        logger = new SysLogger();
        gSysLogger.store(logger);
    }
    return logger;
}

SysLogger* SysLogger::existing()
{
    return gSysLogger.load();
}
