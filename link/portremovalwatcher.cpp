#include "portremovalwatcher.h"

#include <logger.h>

PortRemovalWatcher::PortRemovalWatcher(QObject* parent, std::shared_ptr<ReceiverPortSource> pSource)
    : QObject(parent)
    , pPortSource(pSource ? std::move(pSource) : std::make_shared<SystemReceiverPortSource>())
{
    connect(&oTimer, &QTimer::timeout, this, &PortRemovalWatcher::poll_slot);
}

void PortRemovalWatcher::start(int nIntervalMs)
{
    lKnown = currentNames();
    oTimer.start(nIntervalMs);
}

void PortRemovalWatcher::stop()
{
    oTimer.stop();
}

QStringList PortRemovalWatcher::currentNames() const
{
    QStringList names;
    const QList<TReceiverPort> ports = pPortSource->availablePorts();
    for (const TReceiverPort& port : ports)
        names.append(port.sPortName);
    return names;
}

void PortRemovalWatcher::poll_slot()
{
    const QStringList now = currentNames();
    const QStringList before = lKnown;
    // Store first: a receiver of the signal may spin the event loop.
    lKnown = now;
    for (const QString& name : before) {
        if (!now.contains(name)) {
            SYSLOG('I', "serial port removed: %s", qUtf8Printable(name));
            emit onPortRemoved_signal(name);
        }
    }
}
