#include "receiverportsource.h"

#include <QFileInfo>
#include <QSerialPortInfo>

bool ReceiverPortSource::isReceiver(const TReceiverPort& port)
{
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
    if (!simPath.isEmpty() && QFileInfo::exists(simPath))
        ports.append(ListReceiverPortSource::receiverPort(simPath, QLatin1String(SimSerialNumber)));
    return ports;
}

QList<TReceiverPort> ListReceiverPortSource::availablePorts() const
{
    QMutexLocker lock(&oMutex);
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
