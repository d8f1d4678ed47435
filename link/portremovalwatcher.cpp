/*
 * Watches the device node of one serial port on a timer and reports once when it disappears. The
 * presence test can be swapped through PortPresence. By default it is a stat() of the node on
 * Unix, and elsewhere every port counts as present.
 */
#include "portremovalwatcher.h"

#include <logger.h>

#include <QFile>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

QString DeviceNodePresence::devicePath(const QString& sPortName)
{
    // An absolute path is kept as it is; "ttyUSB0" becomes "/dev/ttyUSB0" and "pts/3" becomes
    // "/dev/pts/3".
    if (sPortName.startsWith(QLatin1Char('/')))
        return sPortName;
    return QStringLiteral("/dev/") + sPortName;
}

bool DeviceNodePresence::isPresent(const QString& sPortName) const
{
#ifdef Q_OS_UNIX
    if (sPortName.isEmpty())
        return false;
    struct stat info {};
    // Any failure of stat() counts as the port being gone.
    return ::stat(QFile::encodeName(devicePath(sPortName)).constData(), &info) == 0;
#else
    Q_UNUSED(sPortName)
    return true;
#endif
}

PortRemovalWatcher::PortRemovalWatcher(QObject* parent, std::shared_ptr<PortPresence> pPresence)
    : QObject(parent)
{
    setPresence(std::move(pPresence));
    connect(&oTimer, &QTimer::timeout, this, &PortRemovalWatcher::poll_slot);
}

void PortRemovalWatcher::setPresence(std::shared_ptr<PortPresence> pPresence)
{
    // A null test falls back to the device node, so poll_slot never sees a null pPortPresence.
    pPortPresence = pPresence ? std::move(pPresence) : std::make_shared<DeviceNodePresence>();
}

void PortRemovalWatcher::watch(const QString& sPortName, int nIntervalMs)
{
    sWatched = sPortName;
    // An empty name works like stop().
    if (sWatched.isEmpty()) {
        stop();
        return;
    }
    oTimer.start(nIntervalMs);
}

void PortRemovalWatcher::stop()
{
    oTimer.stop();
    sWatched.clear();
}

void PortRemovalWatcher::poll_slot()
{
    // The empty check covers a tick that was already queued when stop() ran.
    if (sWatched.isEmpty() || pPortPresence->isPresent(sWatched))
        return;
    const QString name = sWatched;
    // Stopped first: a receiver of the signal may spin the event loop, and the
    // removal is reported once.
    stop();
    SYSLOG('I', "serial port removed: %s", qUtf8Printable(name));
    emit onPortRemoved_signal(name);
}
