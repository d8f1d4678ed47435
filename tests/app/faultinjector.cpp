// Linked with the application's own main() into a test program: the first
// command-line argument picks what happens once the event loop runs, so the
// test sees the real start-up and teardown around it (or sends it a signal).
#include "logger.h"
#include "rf_master.h"
#include "serialcommunication.h"
#include "traininghandler.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QStringList>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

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

void scheduleFault()
{
    const QString mode = QCoreApplication::arguments().value(1);
    if (mode == QLatin1String("answer-box")) {
        answerBoxes();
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
        } else if (mode == QLatin1String("open-training")) {
            openTrainingAndQuit();
        }
    });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(scheduleFault)
