#pragma once

#include "connectionstate.h"
#include "extdisplaydata.h"

#include <systempreferences.h>

#include <QList>
#include <QObject>
#include <QTimer>

// Builds the frames of the optional external display (six digits and a
// backlight) from the course of the training, and sends at most one frame per
// 500 ms, queueing the rest. Lives in the GUI thread; the link passes the frames
// on only while it is receiving.
class ExternalDisplay : public QObject
{
    Q_OBJECT
public:
    static constexpr int PacingMs = 500;
    static constexpr int MaxBacklightLevel = 10;

    explicit ExternalDisplay(QObject* parent = nullptr);

    // Takes the backlight from the settings service and sends a reset frame.
    void initialize();

    // The backlight byte for a setting; the level is clamped to 0..10.
    static quint8 backlightByte(const SystemPreferences::TExtDisplaySettings& sSettings);
    // The six digits of a time in ms shown as mm:ss.hh.
    static void timeDigits(quint32 nTime, quint8 aDigits[6]);

    static RFCom::TExtDisplayData resetFrame(quint8 nBacklight);
    static RFCom::TExtDisplayData zeroTimeFrame();
    static RFCom::TExtDisplayData startFrame();
    static RFCom::TExtDisplayData runTimeFrame(quint32 nTime, quint8 nBacklight);

    quint8 backlight() const { return nBacklight; }

public slots:
    void onSystemPreferenciesUpdate_slot();
    void onExtDisplaySettingsChange_slot(SystemPreferences::TExtDisplaySettings sSettings);
    void onExternalDisplayReset_slot();
    void onMeassuringStateChange_slot(Training::TMeassuringState eState);
    void onStartMeassurement_slot(uint nTimeOffset);
    void onStopMeassurement_slot(uint nTime);
    void onRunTimerTimeout_slot();

signals:
    void onExtDisplayShow_signal(RFCom::TExtDisplayData sData);

private:
    enum Latch { Latch_None = 0, Latch_Reset = 1, Latch_ZeroTime = 2 };

    void sendFrame(const RFCom::TExtDisplayData& sFrame);

    quint8 nBacklight = 0;
    int nLatch = Latch_None;
    bool bReady = true;
    QList<RFCom::TExtDisplayData> lQueue;
    QTimer oPacingTimer;
};
