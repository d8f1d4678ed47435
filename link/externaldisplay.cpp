/*
 * Turns measuring-state reports, measurement start and stop, and settings changes into nine-byte
 * display frames, and paces what goes out. The first frame is emitted at once and starts a 500 ms
 * timer. Frames that arrive while the timer runs wait in a queue, and each tick emits one of them.
 * A tick that finds the queue empty stops the timer, so the next frame goes out at once again. The
 * backlight byte taken from the settings is stored and reused by the reset and run-time frames. A
 * latch keeps a repeated state report from sending its frame twice.
 */
#include "externaldisplay.h"

#include <systempreferencies.h>

using RFCom::TExtDisplayData;

namespace {
constexpr quint8 kFixedBacklight = 0x0A;  // zero-time and start frames ignore the setting
constexpr quint8 kAllDigits = 0x3F;
}

ExternalDisplay::ExternalDisplay(QObject* parent)
    : QObject(parent)
{
    qRegisterMetaType<RFCom::TExtDisplayData>("RFCom::TExtDisplayData");
    qRegisterMetaType<Training::TMeassuringState>("Training::TMeassuringState");
    oPacingTimer.setInterval(PacingMs);
    connect(&oPacingTimer, &QTimer::timeout, this, &ExternalDisplay::onRunTimerTimeout_slot);
}

void ExternalDisplay::initialize()
{
    onSystemPreferenciesUpdate_slot();
}

quint8 ExternalDisplay::backlightByte(const SystemPreferences::TExtDisplaySettings& sSettings)
{
    // The level is clamped, then scaled to 0..127 with integer division: 5 gives 5*127/10 = 63 and
    // 14 becomes 10, giving 127. With the backlight enabled, 63 becomes 63|0x80 = 0xBF.
    const int level = qBound(0, int(sSettings.nBacklightValue), MaxBacklightLevel);
    const quint8 value = quint8(level * 127 / MaxBacklightLevel);
    return sSettings.bBacklightEnabled ? quint8(value | 0x80) : quint8(value & 0x7F);
}

// For example, t = 754321 gives r = 34321 and the digits 1 2 3 4 3 2, shown as 12:34.32. The first
// digit is capped at 255 so it fits in a byte.
void ExternalDisplay::timeDigits(quint32 t, quint8 aDigits[6])
{
    const quint32 r = t % 60000u;
    // The tens of minutes are not reduced: 100 minutes and more show 10 and above.
    aDigits[0] = quint8(qMin<quint32>(t / 600000u, 255u));
    aDigits[1] = quint8((t / 60000u) % 10u);
    aDigits[2] = quint8(r / 10000u);
    aDigits[3] = quint8((r / 1000u) % 10u);
    aDigits[4] = quint8((r % 1000u) / 100u);
    aDigits[5] = quint8(((r % 1000u) / 10u) % 10u);
}

TExtDisplayData ExternalDisplay::resetFrame(quint8 nBacklightByte)
{
    TExtDisplayData frame;
    frame.nCommand = TExtDisplayData::Reset;
    for (quint8& d : frame.aDigits)
        d = 1;
    frame.nMask = 0x00;
    frame.nBacklight = nBacklightByte;
    return frame;
}

TExtDisplayData ExternalDisplay::zeroTimeFrame()
{
    TExtDisplayData frame;
    frame.nCommand = TExtDisplayData::ShowDigits;
    frame.nMask = kAllDigits;
    frame.nBacklight = kFixedBacklight;
    return frame;
}

TExtDisplayData ExternalDisplay::startFrame()
{
    TExtDisplayData frame;
    frame.nCommand = TExtDisplayData::Start;
    frame.aDigits[4] = 1;
    frame.nMask = kAllDigits;
    frame.nBacklight = kFixedBacklight;
    return frame;
}

TExtDisplayData ExternalDisplay::runTimeFrame(quint32 nTime, quint8 nBacklightByte)
{
    TExtDisplayData frame;
    frame.nCommand = TExtDisplayData::ShowDigits;
    timeDigits(nTime, frame.aDigits);
    frame.nMask = kAllDigits;
    frame.nBacklight = nBacklightByte;
    return frame;
}

// Without a settings instance, the default-constructed settings are applied.
void ExternalDisplay::onSystemPreferenciesUpdate_slot()
{
    SystemPreferences::TExtDisplaySettings settings;
    if (SystemPreferencies* prefs = SystemPreferencies::instance())
        settings = prefs->extDisplaySettings();
    onExtDisplaySettingsChange_slot(settings);
}

// Each settings change sends a reset frame, so the new backlight shows at once.
void ExternalDisplay::onExtDisplaySettingsChange_slot(SystemPreferences::TExtDisplaySettings sSettings)
{
    nBacklight = backlightByte(sSettings);
    sendFrame(resetFrame(nBacklight));
}

void ExternalDisplay::onExternalDisplayReset_slot()
{
    // The latch is left as it is: a later NotReady or Ready report while it is already Latch_Reset
    // sends nothing more.
    sendFrame(resetFrame(nBacklight));
}

void ExternalDisplay::onMeassuringStateChange_slot(Training::TMeassuringState eState)
{
    // NotReady and Ready share one latch, so Ready after NotReady sends no second reset frame. Any
    // other value clears the latch, so the next known state sends its frame again.
    switch (eState) {
    case Training::NotReady:
    case Training::Ready:
        if (nLatch != Latch_Reset) {
            nLatch = Latch_Reset;
            sendFrame(resetFrame(nBacklight));
        }
        break;
    case Training::Measuring:
        if (nLatch != Latch_ZeroTime) {
            nLatch = Latch_ZeroTime;
            sendFrame(zeroTimeFrame());
        }
        break;
    default:
        nLatch = Latch_None;
        break;
    }
}

void ExternalDisplay::onStartMeassurement_slot(uint nTimeOffset)
{
    Q_UNUSED(nTimeOffset)
    sendFrame(startFrame());
}

void ExternalDisplay::onStopMeassurement_slot(uint nTime)
{
    // The stop time in ms is shown as digits with the stored backlight.
    sendFrame(runTimeFrame(nTime, nBacklight));
}

void ExternalDisplay::sendFrame(const TExtDisplayData& sFrame)
{
    // While bReady is false the pacing timer runs, and every frame waits its turn in order.
    if (bReady) {
        bReady = false;
        oPacingTimer.start();
        emit onExtDisplayShow_signal(sFrame);
    } else {
        lQueue.append(sFrame);
    }
}

void ExternalDisplay::onRunTimerTimeout_slot()
{
    if (lQueue.isEmpty()) {
        bReady = true;
        oPacingTimer.stop();
        return;
    }
    emit onExtDisplayShow_signal(lQueue.takeFirst());
}
