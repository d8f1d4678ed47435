#include "serialcommunication.h"

#include <logger.h>

#include <QDateTime>

#ifdef Q_OS_UNIX
#include <poll.h>
#endif

using namespace ser_com_messages;

namespace {
constexpr qint64 kSilenceResetMs = 1000;
constexpr int kSendAttempts = 9;
constexpr int kSendWaitMs = 100;
constexpr int kMaxTransientErrors = 100;
}

SerialCommunication::SerialCommunication(QObject* parent)
    : QObject(parent)
    , pPort(new QSerialPort(this))
{
    qRegisterMetaType<ser_com_messages::TMessage>("ser_com_messages::TMessage");
    qRegisterMetaType<TAtomicResult*>("TAtomicResult*");

    const QString path = QStringLiteral("./serialComLog_")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmmss")) + QStringLiteral(".txt");
    pTrafficLog = Logger::create('\t', true, path);

    oRxClock.start();
    oSendWaitTimer.setSingleShot(true);
    connect(pPort, &QSerialPort::readyRead, this, &SerialCommunication::RX_CycleState_slot);
    connect(pPort, &QSerialPort::errorOccurred, this, &SerialCommunication::onPortError_slot);
    connect(pPort, &QSerialPort::bytesWritten, this, &SerialCommunication::onBytesWritten_slot);
    connect(&oSendWaitTimer, &QTimer::timeout, this, &SerialCommunication::onSendWaitTimeout_slot);
}

SerialCommunication::~SerialCommunication()
{
    closePort();
    delete pTrafficLog;
    pTrafficLog = nullptr;
}

QString SerialCommunication::portName() const
{
    return sOpenedPortName;
}

QString SerialCommunication::trafficLogPath() const
{
    return pTrafficLog ? pTrafficLog->filePath() : QString();
}

void SerialCommunication::connect_slot(bool bConnectOrder, QString sPortName, TAtomicResult* result)
{
    const TResult r = bConnectOrder ? openPort(sPortName) : closePort();
    if (result)
        result->storeRelease(r);
}

TResult SerialCommunication::openPort(const QString& sName)
{
    if (pPort->isOpen())
        closePort();
    sOpenedPortName = sName;
    pPort->setPortName(sName);
    pPort->setBaudRate(QSerialPort::Baud19200);
    pPort->setDataBits(QSerialPort::Data8);
    pPort->setParity(QSerialPort::NoParity);
    pPort->setStopBits(QSerialPort::OneStop);
    pPort->setFlowControl(QSerialPort::NoFlowControl);
    bLostClosePending = false;
    nTransientErrors = 0;
    if (!pPort->open(QIODevice::ReadWrite)) {
        bPortOpen = false;
        SYSLOG_FUNC('F', "unable to open %s: %s", qUtf8Printable(sName), qUtf8Printable(pPort->errorString()));
        return Result::Failed;
    }
    // A port keeps no stale parser state from an earlier connection.
    nRxPhase = WaitStart;
    aRxRawFrame.clear();
    if (pTrafficLog)
        pTrafficLog->print('I', "serial port opened");
    SYSLOG_FUNC('I', "serial port opened: %s", qUtf8Printable(sName));
    bPortOpen = true;
    emit onPortOpened_signal(sName);
    return Result::Done;
}

TResult SerialCommunication::closePort()
{
    if (!pPort)
        return Result::NothingToDo;
    const bool bWasOpen = pPort->isOpen();
    // Frames still waiting for the line go to the port as they would have, in
    // order: what the flush below gets out leaves, the rest goes with the port.
    oSendWaitTimer.stop();
    for (const TTxFrame& sFrame : qAsConst(lTxFrames)) {
        if (bWasOpen && !sFrame.aPending.isEmpty())
            pPort->write(sFrame.aPending);
    }
    lTxFrames.clear();
    if (bWasOpen) {
        // flush() on a port whose other end is gone only fails; skip it then.
        if (!bLostClosePending)
            pPort->flush();
        pPort->close();
    }
    bPortOpen = false;
    if (pTrafficLog)
        pTrafficLog->print('I', "serial port closed");
    if (bWasOpen)
        emit onPortClosed_signal();
    return Result::Done;
}

void SerialCommunication::onPortError_slot(QSerialPort::SerialPortError eError)
{
    // On a pseudo-terminal a hang-up shows as ReadError, on a USB device as
    // ResourceError; Qt repeats it at full speed until the port is closed. Close it
    // from the event loop, not inside the port's own notification.
    if (eError != QSerialPort::ReadError && eError != QSerialPort::ResourceError)
        return;
    if (!pPort->isOpen() || bLostClosePending)
        return;
    bLostClosePending = true;
    QMetaObject::invokeMethod(this, &SerialCommunication::closeLostPort_slot, Qt::QueuedConnection);
}

bool SerialCommunication::isOtherEndGone() const
{
#ifdef Q_OS_UNIX
    // A read that only found nothing to read (a readiness already served by an
    // earlier read) is reported as ReadError too; only a hang-up or a vanished
    // device shows in poll().
    pollfd p {};
    p.fd = int(pPort->handle());
    p.events = POLLIN;
    if (p.fd < 0)
        return true;
    if (::poll(&p, 1, 0) < 0)
        return false;
    return (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
#else
    return true;
#endif
}

void SerialCommunication::resumeReading()
{
    // Setting the read buffer size is the public call that turns the port's read
    // notification back on (Qt 5.15: it is how a port whose full buffer stopped
    // reading goes on). The size stays as it is.
    pPort->setReadBufferSize(pPort->readBufferSize());
}

void SerialCommunication::closeLostPort_slot()
{
    if (!bLostClosePending)
        return;
    // An error that keeps coming back without any byte read in between is a lost
    // port even when poll() does not say so.
    if (pPort->isOpen() && !isOtherEndGone() && ++nTransientErrors < kMaxTransientErrors) {
        SYSLOG_FUNC('D', "transient port error ignored: %s", qUtf8Printable(pPort->errorString()));
        pPort->clearError();
        bLostClosePending = false;
        // An empty read that finds EAGAIN left in errno is a resource error to
        // Qt, and it stops reading the port for good: the answers that follow
        // (a switch-off's among them) would never arrive.
        resumeReading();
        return;
    }
    const QString name = sOpenedPortName;
    SYSLOG_FUNC('E', "port %s lost: %s", qUtf8Printable(name), qUtf8Printable(pPort->errorString()));
    closePort();
    bLostClosePending = false;
    emit onPortLost_signal(name);
}

void SerialCommunication::writeToLog_slot(QString sText)
{
    if (pTrafficLog)
        pTrafficLog->print('I', "%s", qUtf8Printable(sText));
}

QByteArray SerialCommunication::frameOf(const TMessage& oMessage)
{
    const int n = qMin<int>(oMessage.nDataLength, MaxDataLength);
    QByteArray frame;
    frame.reserve(n + 4);
    frame.append(char(StartByte));
    frame.append(char(n + 2));
    frame.append(char(oMessage.nCode));
    frame.append(reinterpret_cast<const char*>(oMessage.aData), n);
    frame.append(char(EndByte));
    return frame;
}

void SerialCommunication::sendMessage_slot(TMessage oMessage)
{
    const QByteArray frame = frameOf(oMessage);
    if (pTrafficLog)
        pTrafficLog->printByteArray('D', &frame, "SEND: ");
    lTxFrames.append(TTxFrame { frame, 1 });
    // One frame at a time, in order: the others wait until it has left or is given up.
    if (!oSendWaitTimer.isActive())
        sendFrames();
}

void SerialCommunication::sendFrames()
{
    // A frame that QSerialPort has taken into its buffer is never written a second
    // time: a slow line would otherwise put duplicate beeps or configuration on air.
    while (!lTxFrames.isEmpty() && !oSendWaitTimer.isActive()) {
        TTxFrame& sFrame = lTxFrames.first();
        if (sFrame.nAttempt > kSendAttempts) {
            // Given up; its bytes that the port holds still leave when the line frees.
            lTxFrames.removeFirst();
            continue;
        }
        if (!sFrame.aPending.isEmpty()) {
            const qint64 written = pPort->write(sFrame.aPending);
            if (written <= 0) {
                if (pTrafficLog)
                    pTrafficLog->print('D', "Sending failed: written bytes : %d", int(written));
            } else {
                sFrame.aPending.remove(0, int(written));
            }
        }
        if (sFrame.aPending.isEmpty() && pPort->isOpen()) {
            if (pPort->bytesToWrite() == 0) {
                frameSent();
                continue;
            }
            // The port writes when the line can take the bytes; its bytesWritten or
            // the end of the wait comes back here. The GUI thread never sits in a
            // wait on a line that takes nothing.
            oSendWaitTimer.start(kSendWaitMs);
            return;
        }
        attemptFailed();
    }
}

void SerialCommunication::frameSent()
{
    if (pTrafficLog)
        pTrafficLog->print('D', "Sending ok...");
    lTxFrames.removeFirst();
}

void SerialCommunication::attemptFailed()
{
    TTxFrame& sFrame = lTxFrames.first();
    if (pTrafficLog)
        pTrafficLog->print('D', "Sending failed: attempt : %d", sFrame.nAttempt);
    ++sFrame.nAttempt;
}

void SerialCommunication::onBytesWritten_slot()
{
    if (!oSendWaitTimer.isActive() || lTxFrames.isEmpty())
        return;
    oSendWaitTimer.stop();
    if (pPort->bytesToWrite() == 0)
        frameSent();
    else
        attemptFailed();
    sendFrames();
}

void SerialCommunication::onSendWaitTimeout_slot()
{
    if (lTxFrames.isEmpty())
        return;
    attemptFailed();
    sendFrames();
}

void SerialCommunication::RX_CycleState_slot()
{
    // A receiver of our signal that runs an event loop of its own can deliver
    // readyRead again; the outer call reads whatever arrived meanwhile.
    if (bInReceive)
        return;
    bInReceive = true;

    const qint64 now = oRxClock.elapsed();
    if (now > nRxDeadline)
        nRxPhase = WaitStart;
    nRxDeadline = now + kSilenceResetMs;

    while (pPort->isOpen() && pPort->bytesAvailable() > 0) {
        const QByteArray bytes = pPort->readAll();
        if (bytes.isEmpty())
            break;
        nTransientErrors = 0;
        parseBytes(bytes);
    }
    bInReceive = false;
}

void SerialCommunication::startFrame()
{
    sRxMessage.clear();
    aRxRawFrame.clear();
    aRxRawFrame.append(char(StartByte));
    nRxPhase = WaitLength;
}

void SerialCommunication::parseBytes(const QByteArray& bytes)
{
    for (int i = 0; i < bytes.size(); ++i) {
        const quint8 b = quint8(bytes.at(i));
        switch (nRxPhase) {
        case WaitStart:
            if (b == StartByte)
                startFrame();
            break;
        case WaitLength:
            if (b >= 2 && b <= MaxDataLength) {
                aRxRawFrame.append(char(b));
                sRxMessage.nDataLength = quint8(b - 2);
                nRxPhase = WaitCode;
            } else if (b == StartByte) {
                startFrame();  // the bad frame's '#' was noise; this one may be real
            } else {
                nRxPhase = WaitStart;
            }
            break;
        case WaitCode:
            if (Response::isKnown(b)) {
                aRxRawFrame.append(char(b));
                sRxMessage.nCode = b;
                nRxDataIndex = 0;
                nRxPhase = sRxMessage.nDataLength > 0 ? WaitData : WaitEnd;
            } else if (b == StartByte) {
                startFrame();
            } else {
                // Resynchronise on the next '#': frames after a bad code in the
                // same read are still delivered.
                nRxPhase = WaitStart;
            }
            break;
        case WaitData:
            aRxRawFrame.append(char(b));
            sRxMessage.aData[nRxDataIndex++] = b;
            if (nRxDataIndex >= sRxMessage.nDataLength)
                nRxPhase = WaitEnd;
            break;
        case WaitEnd:
        default:
            nRxPhase = WaitStart;
            if (b == EndByte) {
                aRxRawFrame.append(char(b));
                sRxMessage.nReceiveCounter = ++nRxFrameCount;
                const TMessage message = sRxMessage;
                const QByteArray raw = aRxRawFrame;
                aRxRawFrame.clear();
                if (pTrafficLog)
                    pTrafficLog->print('D', ">>> message received: 0x%02X, %d, 0x%02X,", message.nCode,
                                       int(message.nDataLength), message.aData[0]);
                emit onMessageReceived_signal(message);
                if (pTrafficLog) {
                    pTrafficLog->printByteArray('D', &raw, "RECV: ");
                    if (const char* info = Response::infoText(message.nCode))
                        pTrafficLog->print('I', "%s", info);
                }
            } else if (b == StartByte) {
                startFrame();
            }
            break;
        }
    }
}
