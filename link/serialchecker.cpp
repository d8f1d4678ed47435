#include "serialchecker.h"

#include <logger.h>

SerialChecker::SerialChecker(QObject* parent, std::shared_ptr<ReceiverPortSource> pSource)
    : QObject(parent)
    , pPortSource(pSource ? std::move(pSource) : std::make_shared<SystemReceiverPortSource>())
{
    qRegisterMetaType<TSerialDevice>("TSerialDevice");
    qRegisterMetaType<QList<TSerialDevice>>("QList<TSerialDevice>");
    refresh(true);
}

void SerialChecker::setPortSource(std::shared_ptr<ReceiverPortSource> pSource)
{
    pPortSource = pSource ? std::move(pSource) : std::make_shared<SystemReceiverPortSource>();
}

int SerialChecker::scanAvailablePorts(QList<TSerialDevice>& lFound)
{
    SYSLOG('I', "\n\n\nscanAvailablePorts");
    const QList<TReceiverPort> ports = pPortSource->availablePorts();
    for (const TReceiverPort& port : ports)
        SYSLOG('I', "    com port found: port:%s desc:%s manuf:%s", qUtf8Printable(port.sPortName),
               qUtf8Printable(port.sDescription), qUtf8Printable(port.sManufacturer));
    lFound.append(receiversIn(ports));
    return 0;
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
    lDevices = lScanned;
    emit onUpdate(lDevices);
}

void SerialChecker::refresh(bool bForce)
{
    QList<TSerialDevice> lNew;
    scanAvailablePorts(lNew);
    if (!bForce && lNew == lDevices)
        return;
    lDevices = lNew;
    emit onUpdate(lDevices);
}

void SerialChecker::onForceUpdate()
{
    refresh(true);
}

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
