#include "applicationhandler.h"
#include "folderlock.h"
#include "logger.h"
#include "mainwindow.h"
#include "signallogflusher.h"
#include "trainingrecovery.h"

#include <QApplication>
#include <QDebug>
#include <QTimer>

#include <csignal>
#include <cstdlib>
#include <exception>

#include <unistd.h>

// A fault may come from any thread, also while a lock is held that this
// handler would wait on for ever (the allocator's, when glibc aborts on a
// corrupted heap; the logger's): only async-signal-safe calls here. The logs
// write their queued lines with write(2) and are never deleted here.
void handleCrashSignal(int nSignal)
{
    // A second fault inside this handler ends the process at once.
    std::signal(nSignal, SIG_DFL);
    static const char kMessage[] = "SIGSEGV\n";
    const ssize_t nWritten = ::write(STDERR_FILENO, kMessage, sizeof(kMessage) - 1);
    Q_UNUSED(nWritten);
    Logger::emergencyFlushAll();
    // The logs are written: the abort that follows needs no flush of its own.
    std::signal(SIGABRT, SIG_DFL);
    std::abort();
}

int main(int argc, char* argv[])
{
    // Before the first file of the folder is made (the logs): a second instance
    // on the folder writes nothing. Held until the very end.
    FolderLock oFolderLock;
    const FolderLock::TClaim eClaim = oFolderLock.claim();
    if (eClaim != FolderLock::Claimed) {
        QApplication application(argc, argv);
        oFolderLock.showRefusal(eClaim);
        return 1;
    }

    // The log exists (and its writer runs) before anything else can fail.
    SysLogger::instance()->setEnabled(true);
    std::signal(SIGSEGV, handleCrashSignal);
    SignalLogFlusher::installAbortHandler();

    QApplication* application = new QApplication(argc, argv);
    Q_INIT_RESOURCE(resources);
    SignalLogFlusher* flusher = new SignalLogFlusher();

    ApplicationHandler* handler = new ApplicationHandler(nullptr);
    // A shutdown or a logout asks nothing: measured runs not yet saved go to
    // a file of their own, named at the next start.
    flusher->setBeforeEnd([] { TrainingRecovery::saveUnsaved(); });
    QTimer::singleShot(0, handler, [handler] { TrainingRecovery::tellSaved(handler->mainWindow()); });
    try {
        application->exec();
    } catch (const std::exception& e) {
        qDebug().noquote().nospace() << "Exception: " << e.what();
    } catch (...) {
        qDebug().noquote().nospace() << "Some exception:";
    }

    delete handler;
    delete flusher;
    delete SysLogger::existing();
    delete application;
    return 0;
}
