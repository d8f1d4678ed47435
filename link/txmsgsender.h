#pragma once

#include "ser_com_messages.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>

// Holds back messages that are not forced while the receiver is sending: from
// 10 ms after a received frame until 500 ms after the last one they wait and go
// out in batches of at most 5, one batch in the pause after each received frame.
// Forced messages (the link's configuration requests) go out at once. Lives in
// the GUI thread; the link's worker drives it with queued refreshes.
class TxMsgSender : public QObject
{
    Q_OBJECT
public:
    static constexpr int TriggerDelayMs = 10;
    static constexpr int BusyTimeoutMs = 500;
    static constexpr int BatchSize = 5;

    explicit TxMsgSender(QObject* parent = nullptr);

    // True when nothing is queued; safe to call from the link's worker thread.
    bool isIdle() const { return nQueued.load() == 0; }
    // Drops every queued message and returns how many there were.
    int clear();

public slots:
    void onMessageReceived_slot();
    void onSendTXMsg_Trig_Timer_slot();
    void onSendTXMsg_Timeout_Timer_slot();
    void onSendMessage_slot(ser_com_messages::TMessage oMessage, bool bForceSend);
    void onCycleRefresh_slot(int nTimeNow);

signals:
    void onSendMessageToSerialCom_signal(ser_com_messages::TMessage oMessage);
    void onSerialPortWriteToLog_signal(QString sText);

private:
    void sendFirst();

    QTimer oTriggerTimer;
    QTimer oTimeoutTimer;
    QList<ser_com_messages::TMessage> lQueue;
    std::atomic<int> nQueued { 0 };
    bool bWindowOpen = false;
    bool bBusy = false;
};
