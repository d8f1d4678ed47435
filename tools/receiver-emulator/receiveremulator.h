#pragma once

#include "stationreportbuilder.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVector>

class QSocketNotifier;

// Plays the USB radio receiver and its stations on a pseudo-terminal, so the
// application's real serial port, frame parser, send queue and link state
// machine run exactly as with hardware. Its frame code is written from the
// protocol, not taken from the application's.
//
// Default behaviour: switch-off, radio settings, positioning and switch-on are
// answered OK (0xAA, firmware version), the master-time request with the clock
// (0x06, big-endian ms), malformed requests with 0xE0/0xE3 and unknown codes with
// 0xE1. Display frames and beeps are not answered. After the switch-on, the
// positioned stations report every 200 ms, starting at the application's first
// frame after the switch-on's answer (a report arriving while the link still
// waits for that answer would be dropped). A switch-off stops the reports.
// Outgoing bytes are paced like a 19200 baud line, unless burst mode is on.
class ReceiverEmulator : public QObject
{
    Q_OBJECT
public:
    enum FailureMode {
        NoFailure,
        // Answers the first <argument> requests, then nothing at all.
        SilentAfter,
        // Answers the first request with code <argument> with 0xEE (failure), later ones normally.
        FailAnswerTo,
        // Answers the radio settings <argument> times (at least once) with 0xE4, then OK.
        BusyThenOk,
        // Answers the first request with code <argument> with 0xE1 (wrong command).
        UnexpectedAnswer,
        // A station report (the first positioned station's, or id 0) goes out just
        // before the answer to each request with code <argument>.
        StationDataDuringConfiguration,
        // Every outgoing frame is written one byte at a time, <argument> ms apart.
        SplitFrames,
        // Line noise ('#' with impossible lengths, stray bytes) precedes every frame.
        NoiseBeforeStart,
        // Hangs up right after answering <argument> requests.
        PortVanishes,
        // When the stations start reporting, the receiver falls silent (no answer,
        // no report) for <argument> ms, then carries on; once.
        SilentWhileReceiving,
        // Once <argument> requests are answered (0: at once) the line stalls as on a
        // hung USB adapter: nothing more is read and the application's bytes back
        // up unwritten from its next write on (setLineStalled). Output goes on.
        StalledLine,
        // While the stations report, only every <argument>-th clock poll is
        // answered, as by a receiver on a poor USB link; all else as usual.
        ClockPollsAnsweredEvery,
    };
    Q_ENUM(FailureMode)

    struct TReceivedFrame
    {
        QByteArray aBytes;  // '#' to '*'
        qint64 nAtMs = 0;   // ms since the emulator was made
        quint8 code() const { return aBytes.size() > 2 ? quint8(aBytes.at(2)) : 0; }
        QByteArray data() const { return aBytes.mid(3, aBytes.size() - 4); }
    };

    static constexpr double ByteTimeMs = 10.0 * 1000.0 / 19200.0;
    static constexpr int DefaultReportPeriodMs = 200;
    static constexpr quint32 DefaultClockStart = 5000000;

    explicit ReceiverEmulator(QObject* parent = nullptr);
    ~ReceiverEmulator() override;

    // Creates the pseudo-terminal (raw, no echo). False when that fails.
    bool open();
    bool isOpen() const { return nMasterFd >= 0; }
    // The path the application opens, e.g. /dev/pts/7.
    QString portName() const { return sSlavePath; }
    // Closes both ends: the application's port sees a hang-up and the device vanishes.
    void hangUp();

    void setFailureMode(FailureMode eMode, int nArgument = 0);
    // While silent, nothing goes out: no answers, no station reports, as from a
    // receiver that hangs with its USB link still up. Frames are still read.
    void setSilent(bool bNowSilent);
    bool isSilent() const { return bSilent; }
    // No line pacing: frames due at the same moment leave in one write.
    void setBurst(bool bBurst) { bBurstMode = bBurst; }
    void setAnswerDelay(int nMs) { nAnswerDelayMs = nMs; }
    void setAnswerDisplayFrames(bool bAnswer) { bAnswerDisplay = bAnswer; }
    void setFirmwareVersion(quint8 nVersion) { nFirmwareVersion = nVersion; }
    void setReportPeriod(int nMs);
    // While false, nothing is read from the line: the application's writes back up
    // as on a stalled USB link.
    void setReading(bool bReading);
    // Stalled: nothing is read, and the line is held so that the application's
    // writes do not leave its port at all. A pseudo-terminal would otherwise take
    // some 16 KB first, which a USB adapter's buffer does not.
    void setLineStalled(bool bStalled);
    bool isLineStalled() const { return bLineStalled; }
    // The master clock reads nNow at this moment and runs on (wrapping at 2^32).
    void setMasterClock(quint32 nNow);
    quint32 masterClock() const;

    // Script: frames go out through the paced output like answers.
    void sendFrame(quint8 nCode, const QByteArray& aData);
    void sendRaw(const QByteArray& aBytes);
    void sendRawAfter(const QByteArray& aBytes, int nDelayMs);
    void sendMasterTime();
    void sendStationReport(quint8 nStationID);
    void sendNotResponding(quint8 nStationID);
    void sendErrorCode(quint8 nCode);
    // A passage at a positioned station (ignored for others); false when not positioned.
    bool addPassage(quint8 nStationID, const QVector<TEmuCovering>& lCoverings);
    // Nullptr when the station is not positioned.
    StationReportBuilder* station(quint8 nStationID);
    QList<quint8> positionedStations() const { return lPositioned; }
    bool isReporting() const { return oReportTimer.isActive(); }
    // Keeps a station from reporting until the given master time.
    void muteStation(quint8 nStationID, quint32 nUntilMasterTime);

    QList<TReceivedFrame> receivedFrames() const { return lReceived; }
    QList<QByteArray> receivedBytes() const;
    int countReceived(quint8 nCode) const;
    void clearReceived() { lReceived.clear(); }

signals:
    void frameReceived(QByteArray aFrame);
    void reportingStarted(quint32 nMasterTime);
    void reportingStopped();
    void hungUp();
    // One human-readable line per event, for the command-line front end.
    void logLine(QString sLine);

private slots:
    void onReadable_slot();
    void pumpOutput_slot();
    void onReportTick_slot();

private:
    struct TOutChunk
    {
        QByteArray aBytes;
        qint64 nNotBeforeNs = 0;
    };

    void handleFrame(const QByteArray& aFrame);
    void answer(const QByteArray& aFrame, quint8 nCode, const QByteArray& aData);
    void queueFrame(const QByteArray& aFrame, int nDelayMs);
    void scheduleOutput();
    void startReporting();
    void stopReporting();
    static QByteArray frameBytes(quint8 nCode, const QByteArray& aData);
    QByteArray okAnswer() const;

    int nMasterFd = -1;
    int nSlaveFd = -1;
    QString sSlavePath;
    QSocketNotifier* pNotifier = nullptr;
    QByteArray aInput;

    FailureMode eFailure = NoFailure;
    int nFailureArgument = 0;
    int nFailuresLeft = 0;
    int nRequestsAnswered = 0;
    int nClockPollsWhileReporting = 0;
    bool bSilent = false;
    bool bLineStalled = false;
    bool bBurstMode = false;
    int nAnswerDelayMs = 0;
    bool bAnswerDisplay = false;
    quint8 nFirmwareVersion = 0x21;

    QElapsedTimer oClock;
    quint32 nClockBase = DefaultClockStart;
    qint64 nClockBaseAtMs = 0;

    QList<TOutChunk> lOutput;
    qint64 nLineFreeAtNs = 0;
    QTimer oOutputTimer;

    QList<quint8> lPositioned;
    QMap<quint8, StationReportBuilder*> mStations;
    QMap<quint8, quint32> mMutedUntil;
    bool bSwitchedOn = false;
    int nReportPeriodMs = DefaultReportPeriodMs;
    QTimer oReportTimer;

    QList<TReceivedFrame> lReceived;
};
