/*
 * Gates outgoing messages around received frames with two single-shot timers that each frame
 * restarts. The trigger marks the sender busy and opens a send window after TriggerDelayMs. The
 * timeout clears both after BusyTimeoutMs without frames. Non-forced messages sent while busy are
 * queued. onCycleRefresh_slot drains them: all at once when not busy, or up to BatchSize per
 * opened window.
 */
#include "txmsgsender.h"

using ser_com_messages::TMessage;

TxMsgSender::TxMsgSender(QObject* parent)
    : QObject(parent)
{
    oTriggerTimer.setSingleShot(true);
    oTimeoutTimer.setSingleShot(true);
    connect(&oTriggerTimer, &QTimer::timeout, this, &TxMsgSender::onSendTXMsg_Trig_Timer_slot);
    connect(&oTimeoutTimer, &QTimer::timeout, this, &TxMsgSender::onSendTXMsg_Timeout_Timer_slot);
}

int TxMsgSender::clear()
{
    const int n = lQueue.size();
    lQueue.clear();
    nQueued = 0;
    return n;
}

void TxMsgSender::onMessageReceived_slot()
{
    // Busy is only set when the trigger fires, so a message sent within 10 ms of the first frame
    // still goes out directly.
    oTimeoutTimer.start(BusyTimeoutMs);
    oTriggerTimer.start(TriggerDelayMs);
}

void TxMsgSender::onSendTXMsg_Trig_Timer_slot()
{
    oTriggerTimer.stop();
    bWindowOpen = true;
    bBusy = true;
    emit onSerialPortWriteToLog_signal(QStringLiteral("TX send Trigger Timer"));
}

void TxMsgSender::onSendTXMsg_Timeout_Timer_slot()
{
    oTimeoutTimer.stop();
    bWindowOpen = false;
    bBusy = false;
    emit onSerialPortWriteToLog_signal(QStringLiteral("TX send Timeout Timer"));
}

void TxMsgSender::onSendMessage_slot(TMessage oMessage, bool bForceSend)
{
    if (bForceSend) {
        emit onSerialPortWriteToLog_signal(QStringLiteral("TX: Send - forced"));
        emit onSendMessageToSerialCom_signal(oMessage);
    } else if (bBusy) {
        emit onSerialPortWriteToLog_signal(QStringLiteral("TX: Send - append"));
        lQueue.append(oMessage);
        nQueued = lQueue.size();
    } else {
        emit onSerialPortWriteToLog_signal(QStringLiteral("TX: Send - direct"));
        emit onSendMessageToSerialCom_signal(oMessage);
    }
}

void TxMsgSender::onCycleRefresh_slot(int nTimeNow)
{
    Q_UNUSED(nTimeNow)
    if (!bBusy) {
        while (!lQueue.isEmpty())
            sendFirst();
    } else if (bWindowOpen) {
        bWindowOpen = false;
        // The window closes before sending, so each received frame allows one batch. For example,
        // 12 queued messages over three frames go out as 5, 5 and 2.
        for (int i = 0; i < BatchSize && !lQueue.isEmpty(); ++i)
            sendFirst();
    }
}

void TxMsgSender::sendFirst()
{
    const TMessage message = lQueue.takeFirst();
    nQueued = lQueue.size();
    emit onSendMessageToSerialCom_signal(message);
}
