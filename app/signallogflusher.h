#pragma once

#include <QObject>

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

private slots:
    void onSignalPipe_slot();

private:
    QSocketNotifier* pNotifier = nullptr;
};
