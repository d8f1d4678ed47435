// Linked with the application's own main() into a test program: the first
// command-line argument picks what happens once the event loop runs, so the
// test sees the real start-up and teardown around it.
#include "logger.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTimer>

#include <csignal>
#include <stdexcept>

namespace {

void scheduleFault()
{
    const QString mode = QCoreApplication::arguments().value(1);
    QTimer::singleShot(0, [mode] {
        if (mode == QLatin1String("quit")) {
            QCoreApplication::quit();
        } else if (mode == QLatin1String("throw-std")) {
            throw std::runtime_error("injected failure");
        } else if (mode == QLatin1String("throw-other")) {
            throw 42;
        } else if (mode == QLatin1String("segv")) {
            // Queued only: the crash handler has to flush it.
            SYSLOG('I', "last line before the fault");
            std::raise(SIGSEGV);
        }
    });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(scheduleFault)
