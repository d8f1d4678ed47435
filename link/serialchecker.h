#pragma once

#include "receiverportsource.h"

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QTimer>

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
// start and when the user asks, in a listing thread (a driver call that hangs
// must not freeze the window), and takes the list when it comes; the link's
// port search, which runs in the link's worker, hands over what it found, so a
// connect refreshes the list without a scan of its own.
class SerialChecker : public QObject
{
    Q_OBJECT
public:
    // How often a listing that is out is looked at.
    static constexpr int ListingPollMs = 20;

    // Without a source the ports of this machine are listed. The first scan
    // fills the list without announcing it.
    explicit SerialChecker(QObject* parent = nullptr, std::shared_ptr<ReceiverPortSource> pSource = nullptr);

    void setPortSource(std::shared_ptr<ReceiverPortSource> pSource);

    // The receivers among the ports: those that can be chosen by a serial number.
    static QList<TSerialDevice> receiversIn(const QList<TReceiverPort>& lPorts);
    // Rescans; once the list has come, announces it when it changed or when
    // forced. A scan still out is waited for, not doubled.
    void refresh(bool bForce);
    bool isScanning() const { return pListing != nullptr; }
    bool findPortBySerial(const QString& sSerialNumber, QString& sPortName) const;
    // Empties the list without announcing it.
    void clearDevices();

public slots:
    void onForceUpdate();
    // Takes a list scanned elsewhere and announces it.
    void onScanned_slot(QList<TSerialDevice> lScanned);

signals:
    void onUpdate(QList<TSerialDevice> lDevices);

private slots:
    void onListingPoll_slot();

private:
    enum TAnnounce { AnnounceNever, AnnounceChange, AnnounceAlways };
    void startScan(TAnnounce eAnnounce);
    // A scan still out is dropped: a newer list has come or the source changed.
    void dropScan();

    std::shared_ptr<ReceiverPortSource> pPortSource;
    QList<TSerialDevice> lDevices;
    std::shared_ptr<PortListing> pListing;
    TAnnounce eAnnounce = AnnounceNever;
    QTimer oListingPoll;
};
