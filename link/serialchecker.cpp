/*
 * Keeps the list of plugged-in receivers by starting a port listing through
 * ReceiverPortSource::listInThread and polling it every ListingPollMs until waitFor(0, ...) yields
 * the ports. startScan, onListingPoll_slot and dropScan share pListing and eAnnounce: at most one
 * listing is out, and eAnnounce holds the strongest announce request made while it runs. A list
 * handed in through onScanned_slot drops any listing still out and is announced at once.
 */
#include "serialchecker.h"

#include <logger.h>

SerialChecker::SerialChecker(QObject* parent, std::shared_ptr<ReceiverPortSource> pSource)
    : QObject(parent)
    , pPortSource(pSource ? std::move(pSource) : std::make_shared<SystemReceiverPortSource>())
{
    qRegisterMetaType<TSerialDevice>("TSerialDevice");
    qRegisterMetaType<QList<TSerialDevice>>("QList<TSerialDevice>");
    oListingPoll.setInterval(ListingPollMs);
    connect(&oListingPoll, &QTimer::timeout, this, &SerialChecker::onListingPoll_slot);
    // Nothing is connected to onUpdate yet.
    startScan(AnnounceNever);
}

void SerialChecker::setPortSource(std::shared_ptr<ReceiverPortSource> pSource)
{
    dropScan();
    pPortSource = pSource ? std::move(pSource) : std::make_shared<SystemReceiverPortSource>();
}

QList<TSerialDevice> SerialChecker::receiversIn(const QList<TReceiverPort>& lPorts)
{
    QList<TSerialDevice> lFound;
    for (const TReceiverPort& port : lPorts) {
        // A receiver without a serial number cannot be chosen by it.
        if (!ReceiverPortSource::isReceiver(port) || port.sSerialNumber.isEmpty())
            continue;
        SYSLOG('D', "receiver: port:%s SN:%s", qUtf8Printable(port.sPortName), qUtf8Printable(port.sSerialNumber));
        lFound.append(TSerialDevice { port.sPortName, port.sSerialNumber });
    }
    return lFound;
}

void SerialChecker::onScanned_slot(QList<TSerialDevice> lScanned)
{
    dropScan();
    lDevices = lScanned;
    emit onUpdate(lDevices);
}

void SerialChecker::refresh(bool bForce)
{
    startScan(bForce ? AnnounceAlways : AnnounceChange);
}

void SerialChecker::startScan(TAnnounce eNew)
{
    // Relies on the enum order Never < Change < Always: a forced refresh while the silent startup
    // scan runs upgrades that scan, so its result is announced instead of a second scan being
    // started.
    eAnnounce = qMax(eAnnounce, eNew);
    if (pListing)
        return;
    pListing = ReceiverPortSource::listInThread(pPortSource);
    // A listing that could not be started forgets the request, so a later scan does not inherit
    // it.
    if (!pListing) {
        eAnnounce = AnnounceNever;
        return;
    }
    oListingPoll.start();
}

void SerialChecker::dropScan()
{
    oListingPoll.stop();
    pListing.reset();
    eAnnounce = AnnounceNever;
}

void SerialChecker::onListingPoll_slot()
{
    QList<TReceiverPort> ports;
    if (!pListing || !pListing->waitFor(0, ports))
        return;
    // Copied before dropScan, which resets eAnnounce to AnnounceNever.
    const TAnnounce eDone = eAnnounce;
    dropScan();
    SYSLOG('I', "\n\n\nscanAvailablePorts");
    for (const TReceiverPort& port : qAsConst(ports))
        SYSLOG('I', "    com port found: port:%s desc:%s manuf:%s", qUtf8Printable(port.sPortName),
               qUtf8Printable(port.sDescription), qUtf8Printable(port.sManufacturer));
    const QList<TSerialDevice> lNew = receiversIn(ports);
    // QList equality is order-sensitive. The same two receivers in the same order give no signal
    // under AnnounceChange, while a reordering counts as a change.
    if (eDone == AnnounceNever || (eDone == AnnounceChange && lNew == lDevices)) {
        lDevices = lNew;
        return;
    }
    lDevices = lNew;
    emit onUpdate(lDevices);
}

void SerialChecker::onForceUpdate()
{
    refresh(true);
}

// Searches only the last list taken; if a serial number appears twice, the first entry wins.
bool SerialChecker::findPortBySerial(const QString& sSerialNumber, QString& sPortName) const
{
    for (const TSerialDevice& device : lDevices) {
        if (device.sSerialNumber == sSerialNumber) {
            sPortName = device.sPortName;
            return true;
        }
    }
    return false;
}

void SerialChecker::clearDevices()
{
    lDevices.clear();
}
