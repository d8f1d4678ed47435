#pragma once

#include "receiverportsource.h"

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>

#include <memory>

// One USB receiver: its serial port and the serial number of its USB chip.
struct TSerialDevice
{
    QString sPortName;
    QString sSerialNumber;

    bool operator==(const TSerialDevice& o) const
    {
        return sPortName == o.sPortName && sSerialNumber == o.sSerialNumber;
    }
    bool operator!=(const TSerialDevice& o) const { return !(*this == o); }
};

Q_DECLARE_METATYPE(TSerialDevice)
Q_DECLARE_METATYPE(QList<TSerialDevice>)

// Lists the USB receivers plugged in, so that one can be chosen by its serial
// number. Lives in the GUI thread as a member of the link object. It scans at
// start and when the user asks; the link's port search, which runs in the link's
// worker, hands over what it found, so a connect refreshes the list without a
// scan in the GUI thread.
class SerialChecker : public QObject
{
    Q_OBJECT
public:
    // Without a source the ports of this machine are listed.
    explicit SerialChecker(QObject* parent = nullptr, std::shared_ptr<ReceiverPortSource> pSource = nullptr);

    void setPortSource(std::shared_ptr<ReceiverPortSource> pSource);

    // Appends one entry per receiver found; returns 0.
    int scanAvailablePorts(QList<TSerialDevice>& lDevices);
    // The receivers among the ports: those that can be chosen by a serial number.
    static QList<TSerialDevice> receiversIn(const QList<TReceiverPort>& lPorts);
    // Rescans; announces the list when it changed or when forced.
    void refresh(bool bForce);
    bool findPortBySerial(const QString& sSerialNumber, QString& sPortName) const;
    // Empties the list without announcing it.
    void clearDevices();

public slots:
    void onForceUpdate();
    // Takes a list scanned elsewhere and announces it.
    void onScanned_slot(QList<TSerialDevice> lScanned);

signals:
    void onUpdate(QList<TSerialDevice> lDevices);

private:
    std::shared_ptr<ReceiverPortSource> pPortSource;
    QList<TSerialDevice> lDevices;
};
