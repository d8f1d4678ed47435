#pragma once

#include "rfcountrynorm.h"

#include <QMetaType>
#include <QString>

#include <tuple>
#include <utility>

// Value types of the settings service (SystemPreferencies). Every enumeration
// is stored as a signed 32-bit integer; a value read from nowhere else than the
// settings element is always 0 or 1.
namespace SystemPreferences {

enum TMeassurementSystem : qint32 { Metric = 0, Imperial = 1 };
enum TStationFilter : qint32 { ECP_ON = 0, ECP_OFF = 1 };
enum TImperialDistanceUnit : qint32 { Miles = 0, Yards = 1 };
enum TImperialSpeedUnit : qint32 { MilesPerHour = 0, YardsPerSecond = 1 };
enum TMetricDistanceUnit : qint32 { Metres = 0, Kilometres = 1 };
enum TMetricSpeedUnit : qint32 { MetresPerSecond = 0, KilometresPerHour = 1 };

// The records below compare field by field over the fields their tied() names.
template <typename T, typename = decltype(std::declval<const T&>().tied())>
bool operator==(const T& a, const T& b)
{
    return a.tied() == b.tied();
}
template <typename T, typename = decltype(std::declval<const T&>().tied())>
bool operator!=(const T& a, const T& b)
{
    return !(a == b);
}

struct TExtDisplaySettings
{
    bool bBacklightEnabled = false;
    qint32 nBacklightValue = 0;

    auto tied() const { return std::tie(bBacklightEnabled, nBacklightValue); }
};

// One station beep: tone frequency, offset to the ordered moment (negative:
// earlier) and up to three on/off pulses, all in Hz or milliseconds.
struct TBeepSignalSettings
{
    qint32 nFrequency = 0;
    qint32 nTimeOffset = 0;
    qint32 nTime1_ON = 0;
    qint32 nTime1_OFF = 0;
    qint32 nTime2_ON = 0;
    qint32 nTime2_OFF = 0;
    qint32 nTime3_ON = 0;
    qint32 nTime3_OFF = 0;

    auto tied() const
    {
        return std::tie(nFrequency, nTimeOffset, nTime1_ON, nTime1_OFF, nTime2_ON, nTime2_OFF, nTime3_ON, nTime3_OFF);
    }
};

struct TBeepSettings
{
    TBeepSignalSettings sAudioStart_Short;
    TBeepSignalSettings sAudioStart_Long;
    TBeepSignalSettings sTempo;
    // Rests up to this long (ms) end with the short audio start, longer ones with the long.
    qint32 nAudioStart_Long_MinimalTime = 0;

    auto tied() const { return std::tie(sAudioStart_Short, sAudioStart_Long, sTempo, nAudioStart_Long_MinimalTime); }
};

// Every setting except the paths. Both unit pairs are kept; eSystem picks one.
struct TSystemSettings
{
    TMeassurementSystem eSystem = Metric;
    TStationFilter eStationFilter = ECP_ON;
    TImperialDistanceUnit eImperialDistance = Yards;
    TImperialSpeedUnit eImperialSpeed = YardsPerSecond;
    TMetricDistanceUnit eMetricDistance = Metres;
    TMetricSpeedUnit eMetricSpeed = MetresPerSecond;
    RFCom::TRFCountryNorm eRFNorm = RFCom::Europe;
    qint32 nRFChannel = 0;
    TExtDisplaySettings sExtDisplay;
    TBeepSettings sBeep;

    auto tied() const
    {
        return std::tie(eSystem, eStationFilter, eImperialDistance, eImperialSpeed, eMetricDistance, eMetricSpeed,
                        eRFNorm, nRFChannel, sExtDisplay, sBeep);
    }
};

// The whole record: settings plus the data paths (relative to the working
// directory, fixed defaults, never stored in a file).
struct TSystemPreferenciesValues
{
    TSystemSettings sValues;
    QString sTemplatesDir;
    QString sPicturesDir;
    QString sPlayersDir;
    QString sGroupsFile;
    QString sTrainingsDir;
    QString sExportDir;
    QString sRFIDFile;

    auto tied() const
    {
        return std::tie(sValues, sTemplatesDir, sPicturesDir, sPlayersDir, sGroupsFile, sTrainingsDir, sExportDir,
                        sRFIDFile);
    }
};

} // namespace SystemPreferences

Q_DECLARE_METATYPE(SystemPreferences::TExtDisplaySettings)
Q_DECLARE_METATYPE(SystemPreferences::TSystemPreferenciesValues)
