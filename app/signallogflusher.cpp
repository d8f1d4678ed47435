#include "signallogflusher.h"

#include "logger.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The self-pipe: [0] read by the event loop, [1] written by the handler.
int gPipe[2] = {-1, -1};

const int kLoopSignals[] = {SIGTERM, SIGINT};

void handleLoopSignal(int nSignal)
{
    // Only async-signal-safe calls here; errno is the interrupted code's.
    const int nSavedErrno = errno;
    const unsigned char nByte = static_cast<unsigned char>(nSignal);
    const ssize_t nWritten = ::write(gPipe[1], &nByte, 1);
    Q_UNUSED(nWritten);
    errno = nSavedErrno;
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

void SignalLogFlusher::onSignalPipe_slot()
{
    unsigned char nByte = 0;
    if (::read(gPipe[0], &nByte, 1) != 1)
        return;
    const int nSignal = nByte;
    SYSLOG('I', "ended by signal %d", nSignal);
    Logger::flushAll();
    // Ends the process as the signal always did: no teardown, the default action.
    std::signal(nSignal, SIG_DFL);
    std::raise(nSignal);
}
