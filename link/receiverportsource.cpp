/*
 * Lists the serial ports and can run the listing in a detached thread. The result lands in a
 * PortListing that waiters check under its mutex. The thread's lambda holds shared pointers to
 * both the source and the listing, so both outlive a caller that stops waiting. A source remembers
 * its unfinished listing and returns that same listing, so a listing that hangs is never started
 * twice.
 */
#include "receiverportsource.h"

#include <logger.h>

#include <QFileInfo>
#include <QSerialPortInfo>

#include <system_error>
#include <thread>

bool PortListing::waitFor(int nMs, QList<TReceiverPort>& lPorts)
{
    QMutexLocker lock(&oMutex);
    // The wait happens only when the list is not yet done and nMs is positive; zero or less just
    // checks. bDone is read again afterwards because the wait can end early.
    if (!bDone && nMs > 0)
        oDone.wait(&oMutex, static_cast<unsigned long>(nMs));
    if (bDone)
        lPorts = lFound;
    return bDone;
}

bool PortListing::isDone() const
{
    QMutexLocker lock(&oMutex);
    return bDone;
}

void PortListing::finish(const QList<TReceiverPort>& lPorts)
{
    QMutexLocker lock(&oMutex);
    lFound = lPorts;
    bDone = true;
    // wakeAll is used because listInThread hands the same listing to several waiters.
    oDone.wakeAll();
}

std::shared_ptr<PortListing> ReceiverPortSource::listInThread(const std::shared_ptr<ReceiverPortSource>& pSource)
{
    if (!pSource)
        return nullptr;
    QMutexLocker lock(&pSource->oListingMutex);
    // A finished listing is not reused: the next call starts a new thread, so the list is current.
    if (pSource->pListingOut && !pSource->pListingOut->isDone())
        return pSource->pListingOut;
    auto pListing = std::make_shared<PortListing>();
    try {
        std::thread([pSource, pListing]() { pListing->finish(pSource->availablePorts()); }).detach();
    } catch (const std::system_error& e) {
        SYSLOG_FUNC('E', "no thread for the port list (%s)", e.what());
        return nullptr;
    }
    pSource->pListingOut = pListing;
    return pListing;
}

bool ReceiverPortSource::isReceiver(const TReceiverPort& port)
{
    // Either test is enough, so a port whose vendor id is unknown (0) still passes through its
    // manufacturer name.
    if (port.sManufacturer == QLatin1String("FTDI"))
        return true;
    return port.nVendorId == ReceiverVendorId;
}

QList<TReceiverPort> SystemReceiverPortSource::availablePorts() const
{
    QList<TReceiverPort> ports;
    const QList<QSerialPortInfo> infos = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo& info : infos) {
        TReceiverPort port;
        port.sPortName = info.portName();
        port.sSerialNumber = info.serialNumber();
        port.sDescription = info.description();
        port.sManufacturer = info.manufacturer();
        port.nVendorId = info.hasVendorIdentifier() ? info.vendorIdentifier() : 0;
        ports.append(port);
    }

    const QString simPath = QString::fromLocal8Bit(qgetenv(SimPortVariable));
    // The emulator's port is added only while its path exists. It is built by receiverPort, so it
    // passes isReceiver.
    if (!simPath.isEmpty() && QFileInfo::exists(simPath))
        ports.append(ListReceiverPortSource::receiverPort(simPath, QLatin1String(SimSerialNumber)));
    return ports;
}

QList<TReceiverPort> ListReceiverPortSource::availablePorts() const
{
    QMutexLocker lock(&oMutex);
    // A copy is returned under the lock, so setPorts from another thread never changes a list
    // while it is being read.
    return lPorts;
}

void ListReceiverPortSource::setPorts(const QList<TReceiverPort>& lNewPorts)
{
    QMutexLocker lock(&oMutex);
    lPorts = lNewPorts;
}

TReceiverPort ListReceiverPortSource::receiverPort(const QString& sPortName, const QString& sSerialNumber)
{
    TReceiverPort port;
    port.sPortName = sPortName;
    port.sSerialNumber = sSerialNumber;
    port.sDescription = QStringLiteral("USB Serial Port");
    port.sManufacturer = QStringLiteral("FTDI");
    port.nVendorId = ReceiverPortSource::ReceiverVendorId;
    return port;
}
