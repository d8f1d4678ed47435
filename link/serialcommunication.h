#pragma once

#include "ser_com_messages.h"

#include <resultcodes.h>

#include <QAtomicInteger>
#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <QTimer>

#include <atomic>

class Logger;

// An open result handed across threads: the link's worker waits on it while the
// GUI thread writes the outcome of the open order.
typedef QAtomicInteger<TResult> TAtomicResult;
Q_DECLARE_METATYPE(TAtomicResult*)

// Owns the serial port to the USB receiver (GUI thread): opens and closes it on
// order, writes frames, assembles received bytes into messages, and records every
// frame in the serial-traffic log.
class SerialCommunication : public QObject
{
    Q_OBJECT
public:
    explicit SerialCommunication(QObject* parent = nullptr);
    ~SerialCommunication() override;

    TResult openPort(const QString& sPortName);
    TResult closePort();
    // Read by the link's worker thread.
    bool isPortOpen() const { return bPortOpen.load(); }
    QString portName() const;
    // The serial-traffic log file, empty when it could not be created.
    QString trafficLogPath() const;
    // Frames taken for sending that have neither left nor been given up: the
    // first waits for the line to take its bytes, the others behind it.
    int framesWaiting() const { return lTxFrames.size(); }

    // The frame bytes of a message: '#', n + 2, code, data, '*'.
    static QByteArray frameOf(const ser_com_messages::TMessage& oMessage);

public slots:
    void connect_slot(bool bConnectOrder, QString sPortName = QString(), TAtomicResult* result = nullptr);
    void sendMessage_slot(ser_com_messages::TMessage oMessage);
    void RX_CycleState_slot();
    void writeToLog_slot(QString sText);

signals:
    void onMessageReceived_signal(ser_com_messages::TMessage sMessage);
    // The other end went away (hang-up, device unplugged); the port has been closed.
    void onPortLost_signal(QString sPortName);
    // The port named as given to openPort is open; closed again (for any reason).
    void onPortOpened_signal(QString sPortName);
    void onPortClosed_signal();

private slots:
    void onPortError_slot(QSerialPort::SerialPortError eError);
    void closeLostPort_slot();
    void onBytesWritten_slot();
    void onSendWaitTimeout_slot();

private:
    enum Phase { WaitStart = 0, WaitLength = 1, WaitCode = 2, WaitData = 3, WaitEnd = 4 };

    // A frame on its way out: the bytes the port has not taken yet, and its attempt.
    struct TTxFrame
    {
        QByteArray aPending;
        int nAttempt = 1;
    };

    void parseBytes(const QByteArray& bytes);
    bool isOtherEndGone() const;
    // Re-arms the port's read notification after an error that switched it off.
    void resumeReading();
    void startFrame();
    // Sends the frames in order until one has to wait for the line.
    void sendFrames();
    void frameSent();
    void attemptFailed();

    QSerialPort* pPort = nullptr;
    Logger* pTrafficLog = nullptr;
    std::atomic<bool> bPortOpen { false };
    QString sOpenedPortName;  // as given: QSerialPort shortens "/dev/pts/3" to "pts/3"

    ser_com_messages::TMessage sRxMessage;
    QByteArray aRxRawFrame;
    int nRxPhase = WaitStart;
    int nRxDataIndex = 0;
    quint8 nRxFrameCount = 0;
    QElapsedTimer oRxClock;     // monotonic: the silence rule must not follow wall-clock jumps
    qint64 nRxDeadline = 0;
    bool bInReceive = false;
    QList<TTxFrame> lTxFrames;
    QTimer oSendWaitTimer;      // one attempt's wait for the line to take a frame
    bool bLostClosePending = false;
    int nTransientErrors = 0;
};
