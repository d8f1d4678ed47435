#pragma once

#include "receiverportsource.h"

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <memory>

// Notices serial ports that vanish (a receiver pulled out) by listing the ports
// once a second, in place of the platform's device-removal notification. The main
// window relays each name to the link, which ends a connection on that port.
class PortRemovalWatcher : public QObject
{
    Q_OBJECT
public:
    static constexpr int PollIntervalMs = 1000;

    // Without a source the ports of this machine are watched.
    explicit PortRemovalWatcher(QObject* parent = nullptr, std::shared_ptr<ReceiverPortSource> pSource = nullptr);

    // Takes the current list as the reference and polls from now on.
    void start(int nIntervalMs = PollIntervalMs);
    void stop();
    bool isActive() const { return oTimer.isActive(); }

public slots:
    void poll_slot();

signals:
    void onPortRemoved_signal(QString sPortName);

private:
    QStringList currentNames() const;

    std::shared_ptr<ReceiverPortSource> pPortSource;
    QStringList lKnown;
    QTimer oTimer;
};
