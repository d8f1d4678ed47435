#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

// Tells whether a serial port's device is still there. Asked once a second in the
// GUI thread, so it must cost next to nothing.
class PortPresence
{
public:
    virtual ~PortPresence() = default;
    virtual bool isPresent(const QString& sPortName) const = 0;
};

// The port's device node: one stat() of "/dev/ttyUSB0" (a bare name such as
// "ttyUSB0" or "pts/3" is looked up under /dev). Where ports have no device node
// (Windows names them COM3) every port counts as present: the platform's own
// removal notice covers them.
class DeviceNodePresence : public PortPresence
{
public:
    bool isPresent(const QString& sPortName) const override;
    static QString devicePath(const QString& sPortName);
};

// Notices that the port the link has open vanishes (a receiver pulled out) and
// names it, in place of the platform's device-removal notification. It watches
// one port, only while the link holds it open: other ports, plugged in or pulled
// out, are none of its business.
class PortRemovalWatcher : public QObject
{
    Q_OBJECT
public:
    static constexpr int PollIntervalMs = 1000;

    // Without a presence test the device node is looked at.
    explicit PortRemovalWatcher(QObject* parent = nullptr, std::shared_ptr<PortPresence> pPresence = nullptr);

    void setPresence(std::shared_ptr<PortPresence> pPresence);
    // Watches this port from now on, in place of any other.
    void watch(const QString& sPortName, int nIntervalMs = PollIntervalMs);
    void stop();
    bool isActive() const { return oTimer.isActive(); }
    QString watchedPort() const { return sWatched; }

public slots:
    void poll_slot();

signals:
    void onPortRemoved_signal(QString sPortName);

private:
    std::shared_ptr<PortPresence> pPortPresence;
    QString sWatched;
    QTimer oTimer;
};
