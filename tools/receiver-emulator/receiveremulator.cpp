/*
 * Emulates the receiver on a pseudo-terminal: onReadable_slot drains the master end into aInput,
 * cuts out '#', length, code, data, '*' frames and hands each to handleFrame, which records it,
 * applies the failure mode and answers. Answers, script frames and station reports are all queued
 * as timed chunks in lOutput; scheduleOutput arms one single-shot timer for the first chunk and
 * pumpOutput_slot writes chunks in order, paced per byte unless burst mode is on. After the
 * switch-on answer, the next received frame starts the report timer, each tick building one report
 * per positioned, unmuted station.
 */
#include "receiveremulator.h"

#include <QSocketNotifier>

#include <cerrno>
#include <climits>
#include <cmath>
#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr char kStart = 0x23;  // '#'
constexpr char kEnd = 0x2A;    // '*'
// The length byte counts code, data and end byte, so valid length bytes run from 2 to kMaxData + 2
// = 27.
constexpr int kMaxData = 25;

// Requests, PC to receiver.
constexpr quint8 kRadioSettings = 0x01;
constexpr quint8 kPositioning = 0x02;
constexpr quint8 kStationSettings = 0x03;
constexpr quint8 kDisplayFrame = 0x04;
constexpr quint8 kBeep = 0x05;
constexpr quint8 kMasterTimeRequest = 0x86;

// Answers, receiver to PC.
constexpr quint8 kMasterTime = 0x06;
constexpr quint8 kStationData = 0x08;
constexpr quint8 kDisplayAnswered = 0x09;
constexpr quint8 kNotResponding = 0x0C;
constexpr quint8 kOK = 0xAA;
constexpr quint8 kWrongLength = 0xE0;
constexpr quint8 kWrongCommand = 0xE1;
constexpr quint8 kWrongData = 0xE3;
constexpr quint8 kStillCommunicating = 0xE4;
constexpr quint8 kFail = 0xEE;

// 5000000 (0x004C4B40) becomes the bytes 00 4C 4B 40, most significant first.
QByteArray be32(quint32 v)
{
    QByteArray b;
    b.append(char((v >> 24) & 0xFF));
    b.append(char((v >> 16) & 0xFF));
    b.append(char((v >> 8) & 0xFF));
    b.append(char(v & 0xFF));
    return b;
}

// Noise a sound parser must skip: stray bytes, an end byte, and starts followed by
// impossible lengths (0x80, 0x1A, 0x01).
const QByteArray kNoise = QByteArray::fromHex("552a0023802319ff231a2301");

} // namespace

// oClock starts here, so received times, chunk due times and the master clock all count from
// construction. The output timer is single-shot because scheduleOutput re-arms it for each next
// chunk; PreciseTimer keeps millisecond pacing and the report period from being coarsened.
ReceiverEmulator::ReceiverEmulator(QObject* parent)
    : QObject(parent)
{
    oClock.start();
    oOutputTimer.setSingleShot(true);
    oOutputTimer.setTimerType(Qt::PreciseTimer);
    connect(&oOutputTimer, &QTimer::timeout, this, &ReceiverEmulator::pumpOutput_slot);
    oReportTimer.setTimerType(Qt::PreciseTimer);
    connect(&oReportTimer, &QTimer::timeout, this, &ReceiverEmulator::onReportTick_slot);
}

// The station builders are owned here; positioning creates them.
ReceiverEmulator::~ReceiverEmulator()
{
    if (isOpen())
        hangUp();
    qDeleteAll(mStations);
}

// When already open, true is returned without a new terminal. Each failing step closes what it
// made and resets nMasterFd to -1, so isOpen() stays false.
bool ReceiverEmulator::open()
{
    if (isOpen())
        return true;
    nMasterFd = posix_openpt(O_RDWR | O_NOCTTY);
    if (nMasterFd < 0)
        return false;
    char name[128] = {};
    if (grantpt(nMasterFd) != 0 || unlockpt(nMasterFd) != 0 || ptsname_r(nMasterFd, name, sizeof(name)) != 0) {
        ::close(nMasterFd);
        nMasterFd = -1;
        return false;
    }
    sSlavePath = QString::fromLocal8Bit(name);
    // Holding a slave descriptor keeps the master readable while the application
    // has its port closed (otherwise every read fails with EIO).
    nSlaveFd = ::open(name, O_RDWR | O_NOCTTY);
    if (nSlaveFd < 0) {
        ::close(nMasterFd);
        nMasterFd = -1;
        return false;
    }
    // The slave end is made raw so the application's bytes arrive unchanged and nothing is echoed
    // back; if tcgetattr fails the settings are left as they are.
    termios tio {};
    if (tcgetattr(nSlaveFd, &tio) == 0) {
        cfmakeraw(&tio);
        tio.c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
        tcsetattr(nSlaveFd, TCSANOW, &tio);
    }
    // Non-blocking lets onReadable_slot read until EAGAIN and lets pumpOutput_slot see a full line
    // instead of blocking the event loop.
    fcntl(nMasterFd, F_SETFL, fcntl(nMasterFd, F_GETFL) | O_NONBLOCK);

    pNotifier = new QSocketNotifier(nMasterFd, QSocketNotifier::Read, this);
    connect(pNotifier, &QSocketNotifier::activated, this, &ReceiverEmulator::onReadable_slot);
    emit logLine(QStringLiteral("receiver on %1").arg(sSlavePath));
    // A stall requested before open() had no terminal to act on (setLineStalled returns early), so
    // it is applied here.
    if (eFailure == StalledLine && nFailureArgument <= 0)
        setLineStalled(true);
    return true;
}

void ReceiverEmulator::hangUp()
{
    if (!isOpen())
        return;
    // Reporting and output stop before the descriptors close, so no timer writes to a closed
    // descriptor afterwards. bLineStalled is cleared because the next open() makes a fresh
    // terminal.
    stopReporting();
    oOutputTimer.stop();
    lOutput.clear();
    delete pNotifier;
    pNotifier = nullptr;
    ::close(nSlaveFd);
    nSlaveFd = -1;
    bLineStalled = false;
    ::close(nMasterFd);
    nMasterFd = -1;
    emit logLine(QStringLiteral("hang-up"));
    emit hungUp();
}

void ReceiverEmulator::setFailureMode(FailureMode eMode, int nArgument)
{
    eFailure = eMode;
    nFailureArgument = nArgument;
    // BusyThenOk gives at least one busy answer (argument 0 gives 1); the other counted modes fire
    // once. Resetting every counter lets a mode be changed mid-run.
    nFailuresLeft = eMode == BusyThenOk ? qMax(1, nArgument) : 1;
    nRequestsAnswered = 0;
    nClockPollsWhileReporting = 0;
    bSilent = false;
    if (eMode == StalledLine && nArgument <= 0)
        setLineStalled(true);
}

void ReceiverEmulator::setSilent(bool bNowSilent)
{
    if (bSilent == bNowSilent)
        return;
    bSilent = bNowSilent;
    emit logLine(bSilent ? QStringLiteral("silent") : QStringLiteral("answering again"));
}

void ReceiverEmulator::setReportPeriod(int nMs)
{
    // Zero or negative becomes 1 ms; a running timer restarts at once with the new period.
    nReportPeriodMs = qMax(1, nMs);
    if (oReportTimer.isActive())
        oReportTimer.start(nReportPeriodMs);
}

void ReceiverEmulator::setReading(bool bReading)
{
    if (pNotifier)
        pNotifier->setEnabled(bReading);
    // The queued read picks up bytes that piled up while reading was off, even if the notifier
    // reports nothing new.
    if (bReading && isOpen())
        QMetaObject::invokeMethod(this, "onReadable_slot", Qt::QueuedConnection);
}

void ReceiverEmulator::setLineStalled(bool bStalled)
{
    if (!isOpen() || bStalled == bLineStalled)
        return;
    bLineStalled = bStalled;
    // Suspending the terminal's output toward this end holds the application's
    // bytes in its own port at once.
    ::tcflow(nSlaveFd, bStalled ? TCOOFF : TCOON);
    // Reading stops with the stall, so frames already on the line wait until it is freed.
    setReading(!bStalled);
    emit logLine(bStalled ? QStringLiteral("line stalled") : QStringLiteral("line free again"));
}

void ReceiverEmulator::setMasterClock(quint32 nNow)
{
    nClockBase = nNow;
    nClockBaseAtMs = oClock.elapsed();
}

quint32 ReceiverEmulator::masterClock() const
{
    // The elapsed span is cut to 32 bits and added modulo 2^32: with base 4294967000, after 500 ms
    // the clock reads 204.
    return nClockBase + quint32(quint64(oClock.elapsed() - nClockBaseAtMs) & 0xFFFFFFFFu);
}

QList<QByteArray> ReceiverEmulator::receivedBytes() const
{
    QList<QByteArray> list;
    for (const TReceivedFrame& f : lReceived)
        list.append(f.aBytes);
    return list;
}

int ReceiverEmulator::countReceived(quint8 nCode) const
{
    int n = 0;
    for (const TReceivedFrame& f : lReceived)
        n += f.code() == nCode ? 1 : 0;
    return n;
}

// ------------------------------------------------------------------ input

void ReceiverEmulator::onReadable_slot()
{
    char buffer[512];
    // Everything readable is drained before parsing; a frame split across reads waits in aInput.
    for (;;) {
        const ssize_t n = ::read(nMasterFd, buffer, sizeof(buffer));
        if (n > 0) {
            aInput.append(buffer, int(n));
            continue;
        }
        break;  // EAGAIN, or EIO while no slave is open
    }

    // Frames: '#', L = n + 2, code, n data bytes, '*'. Anything else is skipped
    // up to the next '#'.
    for (;;) {
        // Bytes before the next '#' are dropped; with no '#' at all the whole buffer goes.
        const int start = aInput.indexOf(kStart);
        if (start < 0) {
            aInput.clear();
            return;
        }
        aInput.remove(0, start);
        if (aInput.size() < 2)
            return;
        const int length = quint8(aInput.at(1));
        // A length outside 2..27 cannot start a frame, so only this '#' is dropped and the search
        // resumes after it.
        if (length < 2 || length > kMaxData + 2) {
            aInput.remove(0, 1);
            continue;
        }
        const int total = length + 2;
        // An incomplete frame stays in aInput for the next read.
        if (aInput.size() < total)
            return;
        // A wrong end byte means this '#' was not a frame start; dropping one byte lets a later
        // '#' inside the candidate be tried.
        if (aInput.at(total - 1) != kEnd) {
            aInput.remove(0, 1);
            continue;
        }
        const QByteArray frame = aInput.left(total);
        aInput.remove(0, total);
        handleFrame(frame);
        // Slots connected to handleFrame's signals may hang up; parsing stops once the terminal is
        // closed.
        if (!isOpen())
            return;
    }
}

void ReceiverEmulator::handleFrame(const QByteArray& aFrame)
{
    // Each frame is recorded and signalled before silence or a failure mode applies, so
    // receivedFrames also lists requests that got no answer.
    TReceivedFrame received;
    received.aBytes = aFrame;
    received.nAtMs = oClock.elapsed();
    lReceived.append(received);
    emit frameReceived(aFrame);
    emit logLine(QStringLiteral("recv %1").arg(QString::fromLatin1(aFrame.toHex(' '))));

    const quint8 code = received.code();
    const QByteArray data = received.data();

    // Reports start with the application's first frame after the switch-on answer.
    if (bSwitchedOn && !oReportTimer.isActive())
        startReporting();

    // Display frames and beeps are handled even while silent and never count toward
    // nRequestsAnswered.
    if (code == kDisplayFrame) {
        if (bAnswerDisplay && !bSilent) {
            QByteArray answerData(11, 0);
            answerData[10] = char(0x7B);  // the display's voltage
            queueFrame(frameBytes(kDisplayAnswered, answerData), nAnswerDelayMs);
        }
        return;
    }
    if (code == kBeep) {
        if (data.size() >= 5) {
            const quint8 id = quint8(data.at(0));
            // Five data bytes: station id, then a big-endian master time. Time 1 clears a pending
            // beep, any other time sets the beep pending until then; unpositioned stations are
            // ignored.
            const quint32 t = (quint32(quint8(data.at(1))) << 24) | (quint32(quint8(data.at(2))) << 16)
                | (quint32(quint8(data.at(3))) << 8) | quint32(quint8(data.at(4)));
            if (StationReportBuilder* s = station(id)) {
                if (t == 1)
                    s->clearBeep();
                else
                    s->setBeepPendingUntil(t);
            }
        }
        return;
    }

    if (bSilent)
        return;
    // With argument 3, three requests are answered and the fourth turns the receiver silent
    // without an answer; it stays silent until setSilent(false) or setFailureMode.
    if (eFailure == SilentAfter && nRequestsAnswered >= nFailureArgument) {
        bSilent = true;
        emit logLine(QStringLiteral("silent from now on"));
        return;
    }

    // The code byte is compared with the argument, e.g. FailAnswerTo:1 fails the first
    // radio-settings request; nFailuresLeft is 1 here, so only the first match fails.
    if (eFailure == FailAnswerTo && code == nFailureArgument && nFailuresLeft > 0) {
        --nFailuresLeft;
        answer(aFrame, kFail, {});
        return;
    }
    if (eFailure == UnexpectedAnswer && code == nFailureArgument && nFailuresLeft > 0) {
        --nFailuresLeft;
        answer(aFrame, kWrongCommand, {});
        return;
    }
    // With argument 2, the first two radio-settings requests get 0xE4 and the third goes through
    // the normal checks.
    if (eFailure == BusyThenOk && code == kRadioSettings && nFailuresLeft > 0) {
        --nFailuresLeft;
        answer(aFrame, kStillCommunicating, {});
        return;
    }
    // The report is queued before the answer, and output leaves in order, so the application sees
    // it first; processing then goes on to the normal answer.
    if (eFailure == StationDataDuringConfiguration && code == nFailureArgument)
        sendStationReport(lPositioned.isEmpty() ? 0 : lPositioned.first());

    // While reporting, each poll advances the counter; with argument 3, polls 3, 6, 9 are answered
    // and the rest dropped. Outside reporting every poll is answered and the counter stays.
    if (eFailure == ClockPollsAnsweredEvery && code == kMasterTimeRequest && oReportTimer.isActive()
        && ++nClockPollsWhileReporting % qMax(1, nFailureArgument) != 0)
        return;

    const int n = data.size();
    switch (code) {
    case kMasterTimeRequest:
        answer(aFrame, kMasterTime, be32(masterClock()));
        break;
    case kRadioSettings:
        // Exactly two data bytes; the first may be at most 3 and the second at most 4, else 0xE3.
        if (n != 2)
            answer(aFrame, kWrongLength, {});
        else if (quint8(data.at(0)) > 3 || quint8(data.at(1)) > 4)
            answer(aFrame, kWrongData, {});
        else
            answer(aFrame, kOK, okAnswer());
        break;
    case kPositioning: {
        // Data is a count followed by that many station ids, so n must be count + 1 with count 1
        // to 10; e.g. 02 05 07 positions stations 5 and 7.
        const int count = n > 0 ? quint8(data.at(0)) : 0;
        if (n < 2 || n != count + 1) {
            answer(aFrame, kWrongLength, {});
        } else if (count < 1 || count > 10) {
            answer(aFrame, kWrongData, {});
        } else {
            // New positioning ends reporting and requires a fresh switch-on. Id 255 and repeated
            // ids are skipped; each station gets a new builder started at the current master time,
            // replacing an older one.
            stopReporting();
            bSwitchedOn = false;
            lPositioned.clear();
            const quint32 now = masterClock();
            for (int i = 1; i <= count; ++i) {
                const quint8 id = quint8(data.at(i));
                if (id == 255 || lPositioned.contains(id))
                    continue;
                lPositioned.append(id);
                delete mStations.take(id);
                mStations.insert(id, new StationReportBuilder(id, now));
            }
            answer(aFrame, kOK, okAnswer());
        }
        break;
    }
    case kStationSettings:
        // The first byte selects switch-off (0) or switch-on (1); the second is only
        // length-checked.
        if (n != 2) {
            answer(aFrame, kWrongLength, {});
        } else if (data.at(0) == 0) {
            stopReporting();
            bSwitchedOn = false;
            answer(aFrame, kOK, okAnswer());
        } else if (data.at(0) == 1) {
            answer(aFrame, kOK, okAnswer());
            // Set after the answer is queued: reports begin at the next received frame, so none
            // can precede this answer.
            bSwitchedOn = true;
        } else {
            answer(aFrame, kWrongData, {});
        }
        break;
    default:
        answer(aFrame, kWrongCommand, {});
        break;
    }
}

QByteArray ReceiverEmulator::okAnswer() const
{
    return QByteArray(1, char(nFirmwareVersion));
}

void ReceiverEmulator::answer(const QByteArray& aFrame, quint8 nCode, const QByteArray& aData)
{
    Q_UNUSED(aFrame)
    ++nRequestsAnswered;
    queueFrame(frameBytes(nCode, aData), nAnswerDelayMs);
    if (eFailure == StalledLine && nRequestsAnswered >= nFailureArgument)
        setLineStalled(true);
    if (eFailure == PortVanishes && nRequestsAnswered >= nFailureArgument) {
        // Let the answer reach the line first.
        const int lineMs = int(std::ceil(frameBytes(nCode, aData).size() * ByteTimeMs)) + nAnswerDelayMs + 20;
        QTimer::singleShot(lineMs, this, &ReceiverEmulator::hangUp);
    }
}

// ------------------------------------------------------------------ output

QByteArray ReceiverEmulator::frameBytes(quint8 nCode, const QByteArray& aData)
{
    QByteArray frame;
    frame.append(kStart);
    // The length byte counts code, data and end byte: one data byte gives 3, in a 5-byte frame.
    frame.append(char(aData.size() + 2));
    frame.append(char(nCode));
    frame.append(aData);
    frame.append(kEnd);
    return frame;
}

void ReceiverEmulator::sendFrame(quint8 nCode, const QByteArray& aData)
{
    queueFrame(frameBytes(nCode, aData), 0);
}

void ReceiverEmulator::sendRaw(const QByteArray& aBytes)
{
    TOutChunk chunk;
    chunk.aBytes = aBytes;
    // Raw bytes skip the noise and splitting that queueFrame applies, but still wait for line
    // pacing.
    chunk.nNotBeforeNs = oClock.nsecsElapsed();
    lOutput.append(chunk);
    scheduleOutput();
}

void ReceiverEmulator::sendRawAfter(const QByteArray& aBytes, int nDelayMs)
{
    TOutChunk chunk;
    chunk.aBytes = aBytes;
    chunk.nNotBeforeNs = oClock.nsecsElapsed() + qint64(nDelayMs) * 1000000;
    lOutput.append(chunk);
    scheduleOutput();
}

void ReceiverEmulator::sendMasterTime()
{
    sendFrame(kMasterTime, be32(masterClock()));
}

void ReceiverEmulator::sendStationReport(quint8 nStationID)
{
    StationReportBuilder* s = station(nStationID);
    // An unpositioned id reports through a builder made on the spot at the current master time.
    StationReportBuilder temporary(nStationID, masterClock());
    sendFrame(kStationData, (s ? s : &temporary)->reportAt(masterClock()));
}

void ReceiverEmulator::sendNotResponding(quint8 nStationID)
{
    sendFrame(kNotResponding, QByteArray(1, char(nStationID)));
}

void ReceiverEmulator::sendErrorCode(quint8 nCode)
{
    sendFrame(nCode, {});
}

void ReceiverEmulator::queueFrame(const QByteArray& aFrame, int nDelayMs)
{
    const qint64 due = oClock.nsecsElapsed() + qint64(nDelayMs) * 1000000;
    QByteArray bytes = aFrame;
    if (eFailure == NoiseBeforeStart)
        bytes.prepend(kNoise);
    // With SplitFrames:5, a 5-byte frame becomes five 1-byte chunks due 0, 5, 10, 15 and 20 ms
    // after its due time.
    if (eFailure == SplitFrames) {
        const qint64 step = qint64(qMax(0, nFailureArgument)) * 1000000;
        for (int i = 0; i < bytes.size(); ++i) {
            TOutChunk chunk;
            chunk.aBytes = bytes.mid(i, 1);
            chunk.nNotBeforeNs = due + step * i;
            lOutput.append(chunk);
        }
    } else {
        TOutChunk chunk;
        chunk.aBytes = bytes;
        chunk.nNotBeforeNs = due;
        lOutput.append(chunk);
    }
    scheduleOutput();
}

void ReceiverEmulator::scheduleOutput()
{
    if (lOutput.isEmpty() || !isOpen())
        return;
    const qint64 now = oClock.nsecsElapsed();
    // Only the first chunk matters because chunks leave strictly in order; paced, it also waits
    // until the line is free.
    qint64 due = lOutput.first().nNotBeforeNs;
    if (!bBurstMode)
        due = qMax(due, nLineFreeAtNs);
    // Rounded up so the timer never fires before the chunk is due: 1.2 ms left becomes 2.
    const int waitMs = due <= now ? 0 : int((due - now + 999999) / 1000000);
    // An earlier wait replaces a later pending timeout; an earlier pending timeout is kept.
    if (!oOutputTimer.isActive() || oOutputTimer.remainingTime() > waitMs)
        oOutputTimer.start(waitMs);
}

void ReceiverEmulator::pumpOutput_slot()
{
    if (!isOpen())
        return;
    const qint64 now = oClock.nsecsElapsed();
    QByteArray bytes;
    // Chunks leave strictly in order; paced, one frame occupies the line for its
    // bytes at 19200 baud; in burst mode everything due leaves in one write.
    while (!lOutput.isEmpty() && lOutput.first().nNotBeforeNs <= now) {
        // Paced, at most one chunk leaves per pump, and none while the previous one still holds
        // the line.
        if (!bBurstMode && (now < nLineFreeAtNs || !bytes.isEmpty()))
            break;
        const TOutChunk chunk = lOutput.takeFirst();
        bytes.append(chunk.aBytes);
        if (!bBurstMode)
            nLineFreeAtNs = now + qint64(chunk.aBytes.size() * ByteTimeMs * 1000000.0);
    }
    if (!bytes.isEmpty()) {
        const char* p = bytes.constData();
        qint64 left = bytes.size();
        while (left > 0) {
            const ssize_t w = ::write(nMasterFd, p, size_t(left));
            if (w > 0) {
                p += w;
                left -= w;
            } else if (w < 0 && errno == EINTR) {
                continue;
            } else {
                // The line is full (nobody reads): keep the rest for later.
                TOutChunk rest;
                // The unwritten tail goes back to the front, due again in 10 ms, so byte order is
                // kept.
                rest.aBytes = QByteArray(p, int(left));
                rest.nNotBeforeNs = now + 10000000;
                lOutput.prepend(rest);
                break;
            }
        }
    }
    scheduleOutput();
}

// -------------------------------------------------------------- stations

StationReportBuilder* ReceiverEmulator::station(quint8 nStationID)
{
    // Only stations in the latest positioning count, even if mStations still holds an older
    // builder.
    if (!lPositioned.contains(nStationID))
        return nullptr;
    return mStations.value(nStationID, nullptr);
}

bool ReceiverEmulator::addPassage(quint8 nStationID, const QVector<TEmuCovering>& lCoverings)
{
    StationReportBuilder* s = station(nStationID);
    if (!s)
        return false;
    s->addPassage(lCoverings);
    return true;
}

void ReceiverEmulator::muteStation(quint8 nStationID, quint32 nUntilMasterTime)
{
    // A later call replaces the station's mute time; onReportTick_slot drops the entry once that
    // time is reached.
    mMutedUntil.insert(nStationID, nUntilMasterTime);
}

void ReceiverEmulator::startReporting()
{
    // With no positioned station nothing starts, and the next received frame tries again.
    if (lPositioned.isEmpty())
        return;
    // Once only, silence begins with reporting and a timer lifts it after the argument in ms;
    // ticks while silent send nothing.
    if (eFailure == SilentWhileReceiving && nFailuresLeft > 0) {
        --nFailuresLeft;
        setSilent(true);
        QTimer::singleShot(qMax(0, nFailureArgument), this, [this]() { setSilent(false); });
    }
    oReportTimer.start(nReportPeriodMs);
    emit logLine(QStringLiteral("stations report from master time %1").arg(masterClock()));
    // Listeners such as the scenario player get the start time before the first report, which is
    // built at once rather than one period later.
    emit reportingStarted(masterClock());
    onReportTick_slot();
}

void ReceiverEmulator::stopReporting()
{
    if (!oReportTimer.isActive())
        return;
    oReportTimer.stop();
    emit reportingStopped();
}

void ReceiverEmulator::onReportTick_slot()
{
    if (bSilent)
        return;
    const quint32 now = masterClock();
    for (quint8 id : qAsConst(lPositioned)) {
        const auto muted = mMutedUntil.constFind(id);
        if (muted != mMutedUntil.constEnd()) {
            // The signed difference copes with clock wrap: muted until 10 with the clock at
            // 4294967290 gives -16, still muted.
            if (qint32(now - muted.value()) < 0)
                continue;
            mMutedUntil.remove(id);
        }
        if (StationReportBuilder* s = mStations.value(id, nullptr))
            sendFrame(kStationData, s->reportAt(now));
    }
}
