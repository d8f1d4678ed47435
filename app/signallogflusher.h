#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

// Keeps the logs when the process is ended by a signal. Their lines reach the
// files in blocks, so a process killed by SIGTERM (a logout, a shutdown, kill),
// SIGINT or SIGABRT would leave them empty: the diagnosis of the very problem
// lost. SIGTERM and SIGINT reach the event loop through a self-pipe (their
// handler only writes the signal's number into it); the loop flushes both logs
// and lets the signal end the process as it would have. SIGABRT may come from
// any thread with no loop to return to, also from inside the allocator (glibc
// aborts on a corrupted heap holding its lock): its handler writes the queued
// lines with async-signal-safe calls only, then the abort goes on.
// A GUI thread that is busy or hung never reads the pipe: a SIGTERM or SIGINT
// the loop has not answered within kAnswerSeconds ends the process anyway,
// from a watchdog alarm whose handler writes the logs the way the SIGABRT
// handler does. Once the loop has answered, the work before the end (the
// recovery save, whose fsync a slow USB stick can hold for seconds) has
// kBeforeEndSeconds of its own under the same watchdog: session managers wait
// far longer than that before they kill.
class SignalLogFlusher : public QObject
{
    Q_OBJECT
public:
    // Installs the SIGABRT handler; needs no application object.
    static void installAbortHandler();

    // Needs the application object: the SIGTERM and SIGINT handlers are
    // installed only once their pipe is watched.
    explicit SignalLogFlusher(QObject* parent = nullptr);
    // The default actions come back, and the pipe is closed.
    ~SignalLogFlusher() override;

    // Runs in the event loop when SIGTERM or SIGINT came, before the logs are
    // written and the signal ends the process (within kBeforeEndSeconds of the
    // loop's answer).
    void setBeforeEnd(std::function<void()> fBeforeEnd);

    static constexpr unsigned kAnswerSeconds = 5;
    static constexpr unsigned kBeforeEndSeconds = 20;

private slots:
    void onSignalPipe_slot();

private:
    QSocketNotifier* pNotifier = nullptr;
    std::function<void()> fBeforeEnd;
};
