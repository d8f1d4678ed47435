#include "signallogflusher.h"

#include "logger.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The self-pipe: [0] read by the event loop, [1] written by the handler.
int gPipe[2] = {-1, -1};

const int kLoopSignals[] = {SIGTERM, SIGINT};

// The first loop signal, which the watchdog ends the process with (0: none yet).
volatile sig_atomic_t gPendingSignal = 0;
// What the watchdog waits for: 0 the loop's answer, 1 the work before the end.
volatile sig_atomic_t gWatchedPhase = 0;
// What the watchdog says, per phase and signal, made beforehand: its handler cannot format.
char gUnansweredLine[2][2][128];
char gUnansweredError[2][64];

int loopSignalIndex(int nSignal)
{
    return nSignal == SIGTERM ? 0 : 1;
}

void handleLoopSignal(int nSignal)
{
    // Only async-signal-safe calls here; errno is the interrupted code's.
    const int nSavedErrno = errno;
    const unsigned char nByte = static_cast<unsigned char>(nSignal);
    const ssize_t nWritten = ::write(gPipe[1], &nByte, 1);
    Q_UNUSED(nWritten);
    // Armed once: a second signal does not put the end off.
    if (gPendingSignal == 0) {
        gPendingSignal = nSignal;
        ::alarm(SignalLogFlusher::kAnswerSeconds);
    }
    errno = nSavedErrno;
}

void handleUnansweredSignal(int)
{
    const int nSignal = gPendingSignal;
    if (nSignal == 0)
        return;
    const int nIndex = loopSignalIndex(nSignal);
    const ssize_t nWritten = ::write(STDERR_FILENO, gUnansweredError[nIndex], std::strlen(gUnansweredError[nIndex]));
    Q_UNUSED(nWritten);
    Logger::emergencyFlushAll();
    if (SysLogger* pLog = SysLogger::existing())
        pLog->emergencyFlushWithLine('F', gUnansweredLine[gWatchedPhase ? 1 : 0][nIndex]);
    // Ends the process as the signal would have: the default action, not
    // blocked here (only SIGALRM is, while this handler runs).
    std::signal(nSignal, SIG_DFL);
    std::raise(nSignal);
}

void handleAbortSignal(int nSignal)
{
    // A second abort inside this handler ends the process at once.
    std::signal(nSignal, SIG_DFL);
    Logger::emergencyFlushAll();
    // Blocked while the handler runs, delivered with the default action when it returns.
    std::raise(nSignal);
}

void setHandler(int nSignal, void (*pHandler)(int))
{
    struct sigaction sAction = {};
    sAction.sa_handler = pHandler;
    sigemptyset(&sAction.sa_mask);
    // A system call the signal interrupts goes on as if nothing happened.
    sAction.sa_flags = SA_RESTART;
    sigaction(nSignal, &sAction, nullptr);
}

} // namespace

void SignalLogFlusher::installAbortHandler()
{
    setHandler(SIGABRT, handleAbortSignal);
}

SignalLogFlusher::SignalLogFlusher(QObject* parent) : QObject(parent)
{
    if (gPipe[0] >= 0)
        return; // one watcher per process
    if (::pipe(gPipe) != 0) {
        SYSLOG('E', "SignalLogFlusher: no pipe for the termination signals, errno %d", errno);
        gPipe[0] = gPipe[1] = -1;
        return;
    }
    for (int fd : gPipe) {
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    pNotifier = new QSocketNotifier(gPipe[0], QSocketNotifier::Read, this);
    connect(pNotifier, &QSocketNotifier::activated, this, &SignalLogFlusher::onSignalPipe_slot);
    for (int nSignal : kLoopSignals) {
        const int nIndex = loopSignalIndex(nSignal);
        std::snprintf(gUnansweredLine[0][nIndex], sizeof(gUnansweredLine[0][nIndex]),
                      "ended by signal %d: the event loop did not answer it within %u s", nSignal, kAnswerSeconds);
        std::snprintf(gUnansweredLine[1][nIndex], sizeof(gUnansweredLine[1][nIndex]),
                      "ended by signal %d: the save before the end did not finish within %u s", nSignal,
                      kBeforeEndSeconds);
        std::snprintf(gUnansweredError[nIndex], sizeof(gUnansweredError[nIndex]), "signal %d not answered\n",
                      nSignal);
    }
    setHandler(SIGALRM, handleUnansweredSignal);
    for (int nSignal : kLoopSignals)
        setHandler(nSignal, handleLoopSignal);
}

SignalLogFlusher::~SignalLogFlusher()
{
    if (!pNotifier)
        return;
    for (int nSignal : kLoopSignals)
        std::signal(nSignal, SIG_DFL);
    delete pNotifier;
    pNotifier = nullptr;
    ::close(gPipe[0]);
    ::close(gPipe[1]);
    gPipe[0] = gPipe[1] = -1;
}

void SignalLogFlusher::setBeforeEnd(std::function<void()> fBeforeEndIn)
{
    fBeforeEnd = std::move(fBeforeEndIn);
}

void SignalLogFlusher::onSignalPipe_slot()
{
    unsigned char nByte = 0;
    if (::read(gPipe[0], &nByte, 1) != 1)
        return;
    const int nSignal = nByte;
    if (fBeforeEnd) {
        // The loop has answered: the save gets a budget of its own, still
        // guarded (the alarm set now replaces the one of the answer).
        gWatchedPhase = 1;
        ::alarm(kBeforeEndSeconds);
        fBeforeEnd();
    }
    SYSLOG('I', "ended by signal %d", nSignal);
    Logger::flushAll();
    // Ends the process as the signal always did: no teardown, the default action.
    std::signal(nSignal, SIG_DFL);
    std::raise(nSignal);
}
