// Linked with the application's own main() into a test program: the first
// command-line argument picks what happens once the event loop runs, so the
// test sees the real start-up and teardown around it.
#include "logger.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QStringList>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <memory>
#include <stdexcept>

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
        }
    });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(scheduleFault)
