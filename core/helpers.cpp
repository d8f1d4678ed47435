#include "helpers.h"

#include "atomicfile.h"
#include "logger.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <limits>

namespace {

// Milliseconds kept in the text, cut down to whole tenths when asked.
int shownMillis(qint64 ms, bool bRoundTo100ms)
{
    int millis = int(ms % 1000);
    if (bRoundTo100ms)
        millis = millis / 100 * 100;
    return millis;
}

QString formatNonNegativeTime(qint64 ms, bool bShowMs, bool bRoundTo100ms)
{
    const int millis = shownMillis(ms, bRoundTo100ms);
    if (ms >= 60000) {
        const int minutes = int(ms / 60000);
        const int seconds = int((ms % 60000) / 1000);
        if (bShowMs)
            return QString::asprintf("%d:%02d.%03d min", minutes, seconds, millis);
        return QString::asprintf("%d:%02d min", minutes, seconds);
    }
    const int seconds = int(ms / 1000);
    if (bShowMs)
        return QString::asprintf("%d.%03d s", seconds, millis);
    return QString::asprintf("%d s", seconds);
}

QString formatNonNegativeClockTime(qint64 ms, bool bRoundTo100ms)
{
    return QString::asprintf("%02d:%02d.%03d", int(ms / 60000), int((ms % 60000) / 1000),
                             shownMillis(ms, bRoundTo100ms));
}

const double kYardsPerHourToMilesPerHourFactor = 0.4888888888888889; // 1760 / 3600
const double kMetresPerHourToKmPerHourFactor = 0.2777777777777778;   // 1000 / 3600

// One measurement system's unit values: the small and the large distance unit,
// the speed per second and per hour, the small units in a large one and the
// factor from small units per second to large units per hour. Any system value
// but imperial is metric.
struct TSystemUnits
{
    int nSmall;
    int nLarge;
    int nPerSecond;
    int nPerHour;
    double dSmallPerLarge;
    double dHourFactor;

    bool isKnown(int eDistanceUnit, int eSpeedUnit) const
    {
        return (eDistanceUnit == nSmall || eDistanceUnit == nLarge)
            && (eSpeedUnit == nPerSecond || eSpeedUnit == nPerHour);
    }
};

TSystemUnits systemUnits(int eSystem)
{
    using namespace SpeedUnits;
    if (eSystem == Imperial)
        return {Yard, Mile, YardPerSecond, MilePerHour, 1760.0, kYardsPerHourToMilesPerHourFactor};
    return {Metre, Kilometre, MetrePerSecond, KmPerHour, 1000.0, kMetresPerHourToKmPerHourFactor};
}

} // namespace

double distanceInMetres(double distance, int eSystem, int eDistanceUnit)
{
    constexpr double kMetresPerYard = 0.9144;
    const TSystemUnits u = systemUnits(eSystem);
    const double dSmall = eDistanceUnit == u.nLarge ? distance * u.dSmallPerLarge : distance;
    return eSystem == SpeedUnits::Imperial ? dSmall * kMetresPerYard : dSmall;
}

QString formatTime(int ms, bool bShowMs, bool bRoundTo100ms)
{
    // Widen first: the absolute value of INT_MIN does not fit an int.
    const qint64 value = ms;
    if (value < 0)
        return QStringLiteral("-") + formatNonNegativeTime(-value, bShowMs, bRoundTo100ms);
    return formatNonNegativeTime(value, bShowMs, bRoundTo100ms);
}

QString formatClockTime(int ms, bool bRoundTo100ms)
{
    const qint64 value = ms;
    if (value < 0)
        return QStringLiteral("-") + formatNonNegativeClockTime(-value, bRoundTo100ms);
    return formatNonNegativeClockTime(value, bRoundTo100ms);
}

double computeSpeed(double distance, double seconds, int eSystem, int eDistanceUnit, int eSpeedUnit)
{
    if (distance == 0.0 || seconds == 0.0)
        return 0.0;
    const double d = distance;
    const double t = seconds;
    const TSystemUnits u = systemUnits(eSystem);
    if (!u.isKnown(eDistanceUnit, eSpeedUnit))
        return d / t;
    if (eSpeedUnit == u.nPerSecond)
        return eDistanceUnit == u.nLarge ? d * u.dSmallPerLarge / t : d / t;
    return (eDistanceUnit == u.nLarge ? d : d / u.dSmallPerLarge) / (t / 3600.0);
}

int computeSpeedMilli(double distance, double seconds, int eSystem, int eDistanceUnit, int eSpeedUnit)
{
    if (distance == 0.0 || seconds == 0.0)
        return 0;
    const TSystemUnits u = systemUnits(eSystem);
    double d = distance;
    double t = seconds;
    if (u.isKnown(eDistanceUnit, eSpeedUnit)) {
        if (eDistanceUnit == u.nLarge)
            d = d * u.dSmallPerLarge;
        if (eSpeedUnit == u.nPerHour)
            t = t * u.dHourFactor;
    }
    double v = d / t * 1000.0;
    if (std::isnan(v))
        return 0;
    // The rounded factors put exact results a hair below the whole number
    // (1 m in 1 s gives 3599.9999999999995 km/h x 1000); nudge away from zero
    // before truncating.
    v += v * 1e-9;
    const double lo = double(std::numeric_limits<int>::min());
    const double hi = double(std::numeric_limits<int>::max());
    if (v <= lo)
        return std::numeric_limits<int>::min();
    if (v >= hi)
        return std::numeric_limits<int>::max();
    return int(std::trunc(v));
}

namespace {

// The stored texts of the start type, the run type and the station filter, by value.
const char* const kStartTypeTexts[] = {"normal", "flying"};
const char* const kRunTypeTexts[] = {"common", "shuttle", "lap"};
const char* const kStationFilterTexts[] = {"ECP_ON", "ECP_OFF"};

template <int N>
bool valueToText(const char* const (&texts)[N], int value, QString& out)
{
    if (value < 0 || value >= N)
        return false;
    out = QLatin1String(texts[value]);
    return true;
}

// Trims and lower-cases text in place; the value whose lower-cased text it is,
// or -1.
template <int N>
int textToValue(const char* const (&texts)[N], QString& text)
{
    text = text.trimmed().toLower();
    for (int i = 0; i < N; ++i) {
        if (text == QString::fromLatin1(texts[i]).toLower())
            return i;
    }
    return -1;
}

} // namespace

bool startTypeToText(int type, QString& out)
{
    return valueToText(kStartTypeTexts, type, out);
}

bool runTypeToText(int type, QString& out)
{
    return valueToText(kRunTypeTexts, type, out);
}

bool stationFilterToText(int filter, QString& out)
{
    return valueToText(kStationFilterTexts, filter, out);
}

bool textToStartType(QString& text, int& out)
{
    out = textToValue(kStartTypeTexts, text);
    return out >= 0;
}

bool textToRunType(QString& text, int& out)
{
    out = textToValue(kRunTypeTexts, text);
    return out >= 0;
}

bool textToStationFilter(QString& text, int& out)
{
    const int value = textToValue(kStationFilterTexts, text);
    out = value < 0 ? 0 : value;
    return value >= 0;
}

void clampValue(uint& value, uint lo, uint hi)
{
    if (value < lo)
        value = lo;
    else if (value > hi)
        value = hi;
}

uint32_t newClockId(const std::function<bool(uint32_t)>& isTaken)
{
    uint32_t id = static_cast<uint32_t>(QDateTime::currentMSecsSinceEpoch());
    for (;;) {
        if (isTaken(id)) {
            ++id; // wraps at 2^32
            continue;
        }
        if (id == 0) {
            id = 1;
            continue;
        }
        return id;
    }
}

bool ensureFolder(const QString& path)
{
    QDir dir(path);
    if (dir.exists())
        return true;
    if (!dir.mkpath(QStringLiteral("."))) {
        SYSLOG('E', "ensureFolder: cannot create %s", qUtf8Printable(path));
        return false;
    }
    return true;
}

bool isExistingFile(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() && info.isFile();
}

bool isFileInFolder(QString folder, const QString& name)
{
    const QString path = folder + QLatin1Char('/') + name;
    // A link, even a dangling one, takes the name: a file written there would
    // land wherever the link points.
    return isExistingFile(path) || QFileInfo(path).isSymLink();
}

QString safeFileNamePart(const QString& text)
{
    static const QString kRefused = QStringLiteral("/\\:*?\"<>|");
    QString part = text;
    for (QChar& c : part) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c.category() == QChar::Other_Control || kRefused.contains(c))
            c = QLatin1Char('_');
    }
    // One pass is enough: a "_" put in never forms a new "..".
    part.replace(QLatin1String(".."), QLatin1String("_"));
    // File systems count a name's bytes; a long name that fails every save
    // would keep a training or a person from ever being written.
    int nBytes = 0;
    for (int i = 0; i < part.size(); ++i) {
        const ushort u = part.at(i).unicode();
        const bool bPair = part.at(i).isHighSurrogate() && i + 1 < part.size() && part.at(i + 1).isLowSurrogate();
        const int nChar = bPair ? 4 : u < 0x80 ? 1 : u < 0x800 ? 2 : 3;
        if (nBytes + nChar > MaxFileNamePartBytes) {
            part.truncate(i);
            break;
        }
        nBytes += nChar;
        if (bPair)
            ++i;
    }
    if (part == QLatin1String("."))
        part = QStringLiteral("_");
    return part;
}

bool isBareFileName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String("."))
        return false;
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QLatin1Char(':'))
        && !name.contains(QLatin1String(".."));
}

bool isSameFile(const QString& pathA, const QString& pathB)
{
    const QFileInfo a(pathA);
    const QFileInfo b(pathB);
    if (a.exists() && b.exists() && a.canonicalFilePath() == b.canonicalFilePath())
        return true;
    if (a.absoluteFilePath().compare(b.absoluteFilePath(), Qt::CaseInsensitive) != 0)
        return false;
    const QStringList entries = QDir(a.absolutePath()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    return !(entries.contains(a.fileName()) && entries.contains(b.fileName()));
}

QString copyPictureInto(const QString& sourcePath, const QString& folder,
                        const std::function<QString(const QString& extension)>& targetName)
{
    // Opened once: checked here, before a target name is made, and copied
    // from below.
    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly)) {
        SYSLOG('E', "copyPictureInto: cannot read picture %s", qUtf8Printable(sourcePath));
        return QString();
    }
    // A dot in a folder name is no extension.
    const QString fileName = QFileInfo(sourcePath).fileName();
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 1) {
        SYSLOG('E', "copyPictureInto: picture %s has no extension", qUtf8Printable(sourcePath));
        return QString();
    }
    const QString name = targetName(fileName.mid(dot));
    if (!isBareFileName(name)) {
        SYSLOG('E', "copyPictureInto: %s is no file name of its own; %s not copied", qUtf8Printable(name),
               qUtf8Printable(sourcePath));
        return QString();
    }
    const QString target = folder.isEmpty() ? name : folder + QLatin1Char('/') + name;
    // The current picture chosen again: copying it onto itself would destroy it.
    if (QFileInfo::exists(target) && isSameFile(sourcePath, target))
        return name;
    if (!AtomicFile::copy(source, target)) {
        SYSLOG('E', "copyPictureInto: cannot copy picture %s to %s", qUtf8Printable(sourcePath),
               qUtf8Printable(target));
        return QString();
    }
    return name;
}

void cmToFeetInches(int cm, int& feet, int& inches)
{
    feet = int(std::trunc(cm / 30.48));
    const float rest = float(cm - feet * 30.48);
    const float fInches = rest / 30.48f * 12.0f;
    inches = int(std::trunc(fInches));
}

int feetInchesToCm(int feet, int inches)
{
    const float cm = float((inches / 12.0 + feet) * 30.48);
    return int(std::trunc(cm));
}

float kgToLbs(float kg)
{
    return float(kg * 2.204622622);
}

float lbsToKg(float lbs)
{
    return float(lbs / 2.204622622);
}
