// Linked with the application's own main() into a test program: the first
// command-line argument picks what happens once the event loop runs, so the
// test sees the real start-up and teardown around it (or sends it a signal).
#include "applicationstatehandler.h"
#include "logger.h"
#include "player.h"
#include "rf_master.h"
#include "serialcommunication.h"
#include "traininghandler.h"
#include "trainingplayeritem.h"
#include "trainingplayershandler.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QSemaphore>
#include <QSocketNotifier>
#include <QStringList>
#include <QThread>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define QUENDAL_CHILD_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUENDAL_CHILD_ASAN 1
#endif
#endif

namespace {

// Runs until the standard input closes, so that the test can start another
// instance meanwhile; says on stderr when its event loop runs.
void holdUntilInputCloses()
{
    auto* pNotifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, qApp);
    QObject::connect(pNotifier, &QSocketNotifier::activated, [pNotifier] {
        char c = 0;
        if (::read(STDIN_FILENO, &c, 1) <= 0) {
            pNotifier->setEnabled(false);
            QCoreApplication::quit();
        }
    });
    std::fprintf(stderr, "holding\n");
    std::fflush(stderr);
}

// Writes each message box to stderr ("box: title|text") and closes it; quits
// when no box has come for a second.
void answerBoxes()
{
    auto* pTimer = new QTimer(qApp);
    auto pIdle = std::make_shared<QElapsedTimer>();
    pIdle->start();
    QObject::connect(pTimer, &QTimer::timeout, [pTimer, pIdle] {
        if (auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            std::fprintf(stderr, "box: %s|%s\n", qUtf8Printable(pBox->windowTitle()), qUtf8Printable(pBox->text()));
            std::fflush(stderr);
            pBox->done(QMessageBox::Ok);
            pIdle->restart();
        } else if (pIdle->elapsed() > 1000) {
            pTimer->stop();
            QCoreApplication::quit();
        }
    });
    pTimer->start(20);
}

// The process is killed (SIGKILL: nothing of it runs on) while the first
// message box is open, after writing it to stderr as answerBoxes does.
void killAtFirstBox()
{
    auto* pTimer = new QTimer(qApp);
    QObject::connect(pTimer, &QTimer::timeout, [] {
        if (auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            std::fprintf(stderr, "box: %s|%s\n", qUtf8Printable(pBox->windowTitle()), qUtf8Printable(pBox->text()));
            std::fflush(stderr);
            std::raise(SIGKILL);
        }
    });
    pTimer->start(20);
}

// Waits for the application to be up, writes a line into each log (the serial
// traffic log notes a port opened: a pseudo-terminal of no receiver) and tells
// the test on stdout that it may send its signal.
void awaitSignal()
{
    TrainingHandler* pTraining = TrainingHandler::existing();
    if (!pTraining) {
        QTimer::singleShot(20, awaitSignal);
        return;
    }
    const int nMaster = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (nMaster < 0 || ::grantpt(nMaster) != 0 || ::unlockpt(nMaster) != 0)
        qFatal("no pseudo-terminal");
    pTraining->rfMaster()->serialCommunication()->connect_slot(true, QString::fromLocal8Bit(::ptsname(nMaster)),
                                                               nullptr);
    SYSLOG('I', "last line before the signal");
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
}

// Opens the training file named by the second argument, as the training
// view's open does once the trainer has chosen it, then ends as usual.
void openTrainingAndQuit()
{
    TrainingHandler* pTraining = TrainingHandler::existing();
    if (!pTraining) {
        QTimer::singleShot(20, openTrainingAndQuit);
        return;
    }
    const bool bOpened = pTraining->openTrainingFile(QCoreApplication::arguments().value(2));
    std::fprintf(stderr, "opened: %d\n", int(bOpened));
    std::fflush(stderr);
    QCoreApplication::quit();
}

// Opens the training file named by the second argument and removes the first
// person's first run, a change of the runs the file does not have, then tells
// the test on stdout that it may send its signal.
void changeRunsUnsaved()
{
    TrainingHandler* pTraining = TrainingHandler::existing();
    if (!pTraining) {
        QTimer::singleShot(20, changeRunsUnsaved);
        return;
    }
    TrainingPlayersHandler* pPersons = pTraining->trainingPlayersHandler();
    if (!pTraining->openTrainingFile(QCoreApplication::arguments().value(2)) || pPersons->playerCount() == 0
        || !pPersons->removeRun(pPersons->playerItem(0)->player()->nID, 0))
        qFatal("the training to change could not be opened");
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
}

// changeRunsUnsaved, and the save that the signal's end makes takes the
// seconds of the third argument (-1: for ever) in the GUI thread, as an fsync
// on a slow USB stick does.
void changeRunsUnsavedSlowSave()
{
    if (!TrainingHandler::existing()) {
        QTimer::singleShot(20, changeRunsUnsavedSlowSave);
        return;
    }
    changeRunsUnsaved();
    const int nSeconds = QCoreApplication::arguments().value(3).toInt();
    // The save asks for the busy cursor before it writes.
    QObject::connect(ApplicationStateHandler::instance(), &ApplicationStateHandler::onMouseCoursorChange_signal,
                     [nSeconds](bool bBusy) {
                         if (!bBusy)
                             return;
                         std::fputs("saving\n", stdout);
                         std::fflush(stdout);
                         if (nSeconds < 0) {
                             for (;;)
                                 ::pause();
                         }
                         QThread::sleep(static_cast<unsigned long>(nSeconds));
                     });
}

// A GUI thread stuck in a long call: it never returns to the event loop. The
// line before it is queued only, for the signal's end to write.
void blockGuiThread()
{
    if (!TrainingHandler::existing()) {
        QTimer::singleShot(20, blockGuiThread);
        return;
    }
    SYSLOG('I', "last line before the signal");
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    for (;;)
        ::pause();
}

// Tells the test on stdout that the fault comes now: from here the process has
// a few seconds to end.
void sayFaulting()
{
    std::fputs("faulting\n", stdout);
    std::fflush(stdout);
}

// A heap corruption that glibc finds with its arena's lock held, and aborts
// from there: a block too large for the per-thread cache freed twice. A guard
// block after it keeps it from merging into the top of the heap.
void freeTwice()
{
#ifdef QUENDAL_CHILD_ASAN
    qFatal("double-free needs glibc's allocator; the address sanitizer replaces it");
#else
    char* volatile pBlock = static_cast<char*>(std::malloc(4000));
    void* volatile pGuard = std::malloc(4000);
    Q_UNUSED(pGuard);
    // Said before the first free: nothing may allocate between the two, or the
    // freed block may be handed out again and the second free go unnoticed.
    sayFaulting();
    std::free(pBlock);
    std::free(pBlock);
#endif
}

// The logger's writer thread stuck while it echoes a line to the console (a
// terminal that does not read, a full pipe), holding the logger's lock.
QSemaphore gConsoleHeld;
QtMessageHandler gPreviousHandler = nullptr;
const char kHoldConsole[] = "console output stops here";

void holdingMessageHandler(QtMsgType eType, const QMessageLogContext& oContext, const QString& sMessage)
{
    if (sMessage.contains(QLatin1String(kHoldConsole))) {
        gConsoleHeld.release();
        for (;;)
            ::pause();
    }
    gPreviousHandler(eType, oContext, sMessage);
}

void abortWhileLoggerLocked()
{
    gPreviousHandler = qInstallMessageHandler(holdingMessageHandler);
    SYSLOG('I', "last line before the fault");
    SYSLOG('I', "%s", kHoldConsole);
    gConsoleHeld.acquire();
    sayFaulting();
    std::raise(SIGABRT);
}

void scheduleFault()
{
    const QString mode = QCoreApplication::arguments().value(1);
    if (mode == QLatin1String("answer-box")) {
        answerBoxes();
        return;
    }
    if (mode == QLatin1String("kill-at-box")) {
        killAtFirstBox();
        return;
    }
    QTimer::singleShot(0, [mode] {
        if (mode == QLatin1String("quit")) {
            QCoreApplication::quit();
        } else if (mode == QLatin1String("throw-std")) {
            throw std::runtime_error("injected failure");
        } else if (mode == QLatin1String("throw-other")) {
            throw 42;
        } else if (mode == QLatin1String("hold")) {
            holdUntilInputCloses();
        } else if (mode == QLatin1String("segv")) {
            // Queued only: the crash handler has to flush it.
            SYSLOG('I', "last line before the fault");
            std::raise(SIGSEGV);
        } else if (mode == QLatin1String("await-signal")) {
            awaitSignal();
        } else if (mode == QLatin1String("unsaved-runs")) {
            changeRunsUnsaved();
        } else if (mode == QLatin1String("unsaved-runs-slow-save")) {
            changeRunsUnsavedSlowSave();
        } else if (mode == QLatin1String("block-gui")) {
            blockGuiThread();
        } else if (mode == QLatin1String("open-training")) {
            openTrainingAndQuit();
        } else if (mode == QLatin1String("double-free")) {
            SYSLOG('I', "last line before the fault");
            freeTwice();
        } else if (mode == QLatin1String("abort-logger-locked")) {
            abortWhileLoggerLocked();
        }
    });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(scheduleFault)
