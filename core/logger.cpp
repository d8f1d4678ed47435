#include "logger.h"

#include <QByteArray>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QTime>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <unistd.h>

namespace {
constexpr int kBlockLines = 1000;
constexpr int kStopWaits = 5000;
constexpr qint64 kWallRefreshMs = 60000;
constexpr qint64 kMsecsPerDay = 24 * 3600 * 1000;
// Room for about 600 lines; a longer line gets a chunk of its own size.
constexpr size_t kChunkBytes = 64 * 1024;
// How long a signal handler waits for a block the writer thread is writing.
constexpr int kSignalTurnWaits = 500;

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

// Kept open while the logger has the file: a signal handler can only write to
// a descriptor that is already there.
int openForAppending(const QString& path)
{
    return ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
}
} // namespace

struct Logger::Chunk
{
    explicit Chunk(size_t nBytes) : nCapacity(nBytes), pData(new char[nBytes]) {}
    ~Chunk() { delete[] pData; }
    Chunk(const Chunk&) = delete;
    Chunk& operator=(const Chunk&) = delete;

    const size_t nCapacity;
    char* const pData;
    // Bytes of whole lines in it; raised (release) only after a line is copied.
    std::atomic<size_t> nUsed { 0 };
    // Bytes of it already in the file.
    std::atomic<size_t> nWritten { 0 };
    // Set (release) once no line goes into this chunk any more.
    std::atomic<Chunk*> pNext { nullptr };
};

Logger::Logger(char separator, bool timeDelta, const QString& path)
    : bConsoleOutput(path.isEmpty())
    , bFileOutput(!path.isEmpty())
    , bTimeDelta(timeDelta)
    , cSeparator(separator)
    , sLogFilePath(path)
    , pTail(new Chunk(kChunkBytes))
{
    pHead.store(pTail);
    if (!path.isEmpty())
        nFd.store(openForAppending(path));
    oLastLineTime.start();
    oMonotonic.start();
    start(QThread::InheritPriority);
    registerLogger(this);
}

Logger::~Logger()
{
    unregisterLogger(this);
    stop();
    replaceFd(-1);
    for (Chunk* chunk = pHead.load(); chunk;) {
        Chunk* next = chunk->pNext.load();
        delete chunk;
        chunk = next;
    }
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
    // With the turn: no block is being written to the file being replaced.
    const bool bTurn = takeWriteTurn(false);
    replaceFd(path.isEmpty() ? -1 : openForAppending(path));
    {
        QMutexLocker lock(&oMutex);
        sLogFilePath = path;
        bFileOutput = !path.isEmpty();
    }
    if (bTurn)
        releaseWriteTurn();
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
    // Encoded here, as the text stream of the file would (the locale's
    // encoding): what is queued is what the file gets.
    QByteArray bytes = line.toLocal8Bit();
    bytes += "\r\n";
    const size_t nBytes = size_t(bytes.size());
    {
        QMutexLocker lock(&oMutex);
        if (bFileOutput) {
            size_t nUsed = pTail->nUsed.load(std::memory_order_relaxed);
            if (pTail->nCapacity - nUsed < nBytes) {
                Chunk* next = new Chunk(std::max(kChunkBytes, nBytes));
                pTail->pNext.store(next, std::memory_order_release);
                pTail = next;
                nUsed = 0;
            }
            std::memcpy(pTail->pData + nUsed, bytes.constData(), nBytes);
            pTail->nUsed.store(nUsed + nBytes, std::memory_order_release);
            if (!bFlushRequested && ++nLinesSinceBlock >= kBlockLines)
                bFlushRequested = true;
        }
    }
    {
        QMutexLocker lock(&oMutex);
        if (bConsoleOutput)
            lConsoleQueue.append(line);
    }
}

bool Logger::takeWriteTurn(bool bInSignal)
{
    const int nWaits = bInSignal ? kSignalTurnWaits : kStopWaits;
    for (int i = 0;; ++i) {
        bool bFree = false;
        if (bWriteTurn.compare_exchange_strong(bFree, true, std::memory_order_acquire))
            return true;
        if (i >= nWaits)
            return false;
        if (bInSignal) {
            const timespec oMs = {0, 1000000};
            ::nanosleep(&oMs, nullptr);
        } else {
            QThread::msleep(1);
        }
    }
}

void Logger::releaseWriteTurn()
{
    bWriteTurn.store(false, std::memory_order_release);
}

bool Logger::writePending(bool bMayFree)
{
    const int fd = nFd.load();
    Chunk* chunk = pHead.load(std::memory_order_acquire);
    while (chunk) {
        const size_t nUsed = chunk->nUsed.load(std::memory_order_acquire);
        size_t nWritten = chunk->nWritten.load(std::memory_order_relaxed);
        while (nWritten < nUsed) {
            if (fd < 0)
                return false;
            const ssize_t n = ::write(fd, chunk->pData + nWritten, nUsed - nWritten);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            nWritten += size_t(n);
            chunk->nWritten.store(nWritten, std::memory_order_relaxed);
        }
        Chunk* next = chunk->pNext.load(std::memory_order_acquire);
        if (!next)
            return true;
        // A line may have gone in before the chunk was closed.
        if (chunk->nUsed.load(std::memory_order_acquire) != nUsed)
            continue;
        if (bMayFree) {
            pHead.store(next, std::memory_order_release);
            delete chunk;
        }
        chunk = next;
    }
    return true;
}

void Logger::writeBlock()
{
    QString path;
    {
        QMutexLocker lock(&oMutex);
        if (bFileOutput)
            path = sLogFilePath;
    }
    if (path.isEmpty()) {
        // Nowhere to go: the queued lines are dropped.
        for (Chunk* chunk = pHead.load(); chunk; chunk = chunk->pNext.load())
            chunk->nWritten.store(chunk->nUsed.load());
        replaceFd(-1);
    } else if (nFd.load() < 0) {
        // Not opened when the path was given: tried again at every block.
        replaceFd(openForAppending(path));
    }
    writePending(true);
}

void Logger::replaceFd(int nNewFd)
{
    const int nOld = nFd.exchange(nNewFd);
    if (nOld >= 0)
        ::close(nOld);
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
        {
            QMutexLocker lock(&oMutex);
            if (!bFlushRequested)
                continue;
            bFlushRequested = false;
            nLinesSinceBlock = 0;
        }
        // Written outside the lock: callers go on queueing meanwhile.
        if (takeWriteTurn(false)) {
            writeBlock();
            releaseWriteTurn();
        }
    }

    {
        QMutexLocker lock(&oMutex);
        while (!lConsoleQueue.isEmpty())
            qDebug().noquote() << lConsoleQueue.takeFirst();
    }
    if (takeWriteTurn(false)) {
        writeBlock();
        releaseWriteTurn();
    }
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
    if (!takeWriteTurn(true))
        return;
    writePending(false);
    releaseWriteTurn();
}

void Logger::emergencyFlushWithLine(char level, const char* text)
{
    if (!takeWriteTurn(true))
        return;
    if (writePending(false) && nFd.load() >= 0) {
        // Built on the stack: the header as makeHeader has it (no time delta:
        // only the system log ends like this), the text cut to fit.
        char line[512];
        size_t n = 0;
        const qint64 nMs = (oMonotonic.elapsed() + nWallOffset.load(std::memory_order_relaxed)) % kMsecsPerDay;
        const int ms = int(nMs < 0 ? nMs + kMsecsPerDay : nMs);
        const int fields[4] = { ms / 3600000, (ms / 60000) % 60, (ms / 1000) % 60, ms % 1000 };
        for (int f = 0; f < 4; ++f) {
            if (f > 0)
                line[n++] = ':';
            if (f == 3)
                line[n++] = char('0' + fields[f] / 100);
            line[n++] = char('0' + (fields[f] / 10) % 10);
            line[n++] = char('0' + fields[f] % 10);
        }
        line[n++] = cSeparator;
        if (level != ' ') {
            line[n++] = level;
            line[n++] = ':';
        }
        line[n++] = cSeparator;
        for (; *text && n < sizeof(line) - 2; ++text)
            line[n++] = *text;
        line[n++] = '\r';
        line[n++] = '\n';
        for (size_t nDone = 0; nDone < n;) {
            const ssize_t nWritten = ::write(nFd.load(), line + nDone, n - nDone);
            if (nWritten < 0 && errno == EINTR)
                continue;
            if (nWritten <= 0)
                break;
            nDone += size_t(nWritten);
        }
    }
    releaseWriteTurn();
}

void Logger::flush()
{
    if (!takeWriteTurn(false))
        return;
    writeBlock();
    releaseWriteTurn();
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
