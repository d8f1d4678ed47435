#include "resulttexts.h"

#include "helpers.h"
#include "systempreferencies.h"

#include <QtGlobal>

namespace ResultTexts {

QString notAvailable()
{
    return QStringLiteral("-NA-");
}

QString timeText(int nMs)
{
    return formatTime(nMs, true, false);
}

QString courseClockText(int nMs, bool bTenths)
{
    return formatTime(nMs, true, bTenths);
}

QString stopwatchClockText(int nMs, bool bTenths)
{
    return formatClockTime(nMs, bTenths);
}

QString speedValue(double fSpeed)
{
    // A run timed backward may carry a negative speed; it is no slower.
    return QString::asprintf("%.2f", qAbs(fSpeed));
}

QString speedText(double fSpeed)
{
    return speedValue(fSpeed) + QLatin1Char(' ') + SystemPreferencies::instance()->speedUnitText();
}

QString tempoText(double fTempo)
{
    return QString::asprintf("Tempo: %.1f ", fTempo) + SystemPreferencies::instance()->speedUnitText();
}

QString courseRunText(int nRun)
{
    return QString::asprintf("Run#:  %d", nRun);
}

QString courseLapText(int nLap, int nLaps)
{
    return QString::asprintf("Lap:  %d/%d", nLap, nLaps);
}

QString stopwatchRunText(int nRun)
{
    return QString::asprintf("Run#: %d", nRun);
}

QString stopwatchLapText(int nLap, int nLaps)
{
    return QString::asprintf("Lap: %d/%d", nLap, nLaps);
}

QStringList splitTimeTexts(const QList<int>& lTimes)
{
    QStringList lTexts;
    for (int nTime : lTimes)
        lTexts << (nTime == 0 ? notAvailable() : timeText(nTime));
    return lTexts;
}

QStringList splitSpeedTexts(const QList<float>& lSpeeds, bool bUnit)
{
    QStringList lTexts;
    for (float fSpeed : lSpeeds) {
        if (fSpeed > 0.0f)
            lTexts << (bUnit ? speedText(fSpeed) : speedValue(fSpeed));
        else
            lTexts << notAvailable();
    }
    return lTexts;
}

QColor provisionalColor()
{
    // A dark amber: apart from the black of a final time and the red of a run
    // under way, and legible on white and on the grey of odd run columns.
    return QColor(166, 92, 0);
}

QString provisionalTip()
{
    return QStringLiteral("Not final yet: a late station report may still change this time.");
}

} // namespace ResultTexts
