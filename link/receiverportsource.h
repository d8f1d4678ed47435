#pragma once

#include <QList>
#include <QMutex>
#include <QString>
#include <QWaitCondition>
#include <QtGlobal>

#include <memory>

// One serial port as the platform lists it.
struct TReceiverPort
{
    QString sPortName;      // what QSerialPort::setPortName takes
    QString sSerialNumber;  // the USB chip's serial number, empty when unknown
    QString sDescription;
    QString sManufacturer;
    quint16 nVendorId = 0;  // 0 when unknown

    bool operator==(const TReceiverPort& o) const
    {
        return sPortName == o.sPortName && sSerialNumber == o.sSerialNumber && sDescription == o.sDescription
            && sManufacturer == o.sManufacturer && nVendorId == o.nVendorId;
    }
};

// One port list asked of a source in a thread of its own. That thread owns
// all it touches (this result and the source), so whoever asked may give up
// waiting and go while the call still hangs.
class PortListing
{
public:
    // Waits up to nMs for the list; true, with lPorts filled, once it came.
    bool waitFor(int nMs, QList<TReceiverPort>& lPorts);
    bool isDone() const;

private:
    friend class ReceiverPortSource;
    void finish(const QList<TReceiverPort>& lPorts);

    mutable QMutex oMutex;
    QWaitCondition oDone;
    bool bDone = false;
    QList<TReceiverPort> lFound;
};

// Lists the serial ports and tells which of them are the receiver. It stands in
// for the USB chip vendor's driver library, which maps receiver serial numbers to
// ports on Windows. Implementations are called from the link's worker thread
// and from listing threads, so they must be thread-safe.
class ReceiverPortSource
{
public:
    static constexpr quint16 ReceiverVendorId = 0x0403;

    virtual ~ReceiverPortSource() = default;
    virtual QList<TReceiverPort> availablePorts() const = 0;

    // availablePorts in a thread of its own: a driver call that hangs on a
    // device that no longer answers holds that thread, never the caller's.
    // While a listing of this source is out, it is the one returned: a list
    // that hangs costs one thread however often it is asked for. Null when no
    // thread could be started (logged).
    static std::shared_ptr<PortListing> listInThread(const std::shared_ptr<ReceiverPortSource>& pSource);

    // The receiver's USB chip: its manufacturer name, its vendor id, or the
    // descriptions the Windows driver gives it.
    static bool isReceiver(const TReceiverPort& port);

private:
    QMutex oListingMutex;
    std::shared_ptr<PortListing> pListingOut;
};

// The ports of this machine (QSerialPortInfo), plus the receiver emulator's
// pseudo-terminal named by QUENDAL_SIM_PORT while that device exists:
// pseudo-terminals are not enumerated.
class SystemReceiverPortSource : public ReceiverPortSource
{
public:
    static constexpr const char* SimPortVariable = "QUENDAL_SIM_PORT";
    static constexpr const char* SimSerialNumber = "SIM0";

    QList<TReceiverPort> availablePorts() const override;
};

// A port list set by hand: the seam for tests and tools.
class ListReceiverPortSource : public ReceiverPortSource
{
public:
    ListReceiverPortSource() = default;
    explicit ListReceiverPortSource(const QList<TReceiverPort>& lPorts) : lPorts(lPorts) {}

    QList<TReceiverPort> availablePorts() const override;
    void setPorts(const QList<TReceiverPort>& lNewPorts);

    // A port that passes the receiver test, as the emulator's port is listed.
    static TReceiverPort receiverPort(const QString& sPortName, const QString& sSerialNumber);

private:
    mutable QMutex oMutex;
    QList<TReceiverPort> lPorts;
};
