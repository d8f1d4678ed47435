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

} // namespace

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
    using namespace SpeedUnits;
    if (distance == 0.0 || seconds == 0.0)
        return 0.0;
    const double d = distance;
    const double t = seconds;
    if (eSystem == Imperial) {
        if (eDistanceUnit == Yard && eSpeedUnit == YardPerSecond)
            return d / t;
        if (eDistanceUnit == Yard && eSpeedUnit == MilePerHour)
            return (d / 1760.0) / (t / 3600.0);
        if (eDistanceUnit == Mile && eSpeedUnit == YardPerSecond)
            return d * 1760.0 / t;
        if (eDistanceUnit == Mile && eSpeedUnit == MilePerHour)
            return d / (t / 3600.0);
        return d / t;
    }
    if (eDistanceUnit == Metre && eSpeedUnit == MetrePerSecond)
        return d / t;
    if (eDistanceUnit == Metre && eSpeedUnit == KmPerHour)
        return (d / 1000.0) / (t / 3600.0);
    if (eDistanceUnit == Kilometre && eSpeedUnit == MetrePerSecond)
        return d * 1000.0 / t;
    if (eDistanceUnit == Kilometre && eSpeedUnit == KmPerHour)
        return d / (t / 3600.0);
    return d / t;
}

int computeSpeedMilli(double distance, double seconds, int eSystem, int eDistanceUnit, int eSpeedUnit)
{
    using namespace SpeedUnits;
    if (distance == 0.0 || seconds == 0.0)
        return 0;
    const double d = distance;
    const double t = seconds;
    const double A = kYardsPerHourToMilesPerHourFactor;
    const double B = kMetresPerHourToKmPerHourFactor;
    double v = 0.0;
    if (eSystem == Imperial) {
        if (eDistanceUnit == Yard && eSpeedUnit == YardPerSecond)
            v = d / t * 1000.0;
        else if (eDistanceUnit == Yard && eSpeedUnit == MilePerHour)
            v = d / (t * A) * 1000.0;
        else if (eDistanceUnit == Mile && eSpeedUnit == YardPerSecond)
            v = (d * 1760.0) / t * 1000.0;
        else if (eDistanceUnit == Mile && eSpeedUnit == MilePerHour)
            v = (d * 1760.0) / (t * A) * 1000.0;
        else
            v = d / t * 1000.0;
    } else {
        if (eDistanceUnit == Metre && eSpeedUnit == MetrePerSecond)
            v = d / t * 1000.0;
        else if (eDistanceUnit == Metre && eSpeedUnit == KmPerHour)
            v = d / (t * B) * 1000.0;
        else if (eDistanceUnit == Kilometre && eSpeedUnit == MetrePerSecond)
            v = (d * 1000.0) / t * 1000.0;
        else if (eDistanceUnit == Kilometre && eSpeedUnit == KmPerHour)
            v = (d * 1000.0) / (t * B) * 1000.0;
        else
            v = d / t * 1000.0;
    }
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

bool startTypeToText(int type, QString& out)
{
    switch (type) {
    case 0: out = QStringLiteral("normal"); return true;
    case 1: out = QStringLiteral("flying"); return true;
    default: return false;
    }
}

bool runTypeToText(int type, QString& out)
{
    switch (type) {
    case 0: out = QStringLiteral("common"); return true;
    case 1: out = QStringLiteral("shuttle"); return true;
    case 2: out = QStringLiteral("lap"); return true;
    default: return false;
    }
}

bool stationFilterToText(int filter, QString& out)
{
    switch (filter) {
    case 0: out = QStringLiteral("ECP_ON"); return true;
    case 1: out = QStringLiteral("ECP_OFF"); return true;
    default: return false;
    }
}

bool textToStartType(QString& text, int& out)
{
    text = text.trimmed().toLower();
    if (text == QLatin1String("normal")) { out = 0; return true; }
    if (text == QLatin1String("flying")) { out = 1; return true; }
    out = -1;
    return false;
}

bool textToRunType(QString& text, int& out)
{
    text = text.trimmed().toLower();
    if (text == QLatin1String("common")) { out = 0; return true; }
    if (text == QLatin1String("shuttle")) { out = 1; return true; }
    if (text == QLatin1String("lap")) { out = 2; return true; }
    out = -1;
    return false;
}

bool textToStationFilter(QString& text, int& out)
{
    text = text.trimmed().toLower();
    if (text.compare(QLatin1String("ECP_ON"), Qt::CaseInsensitive) == 0) { out = 0; return true; }
    if (text.compare(QLatin1String("ECP_OFF"), Qt::CaseInsensitive) == 0) { out = 1; return true; }
    out = 0;
    return false;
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
    {
        QFile source(sourcePath);
        if (!source.open(QIODevice::ReadOnly)) {
            SYSLOG('E', "copyPictureInto: cannot read picture %s", qUtf8Printable(sourcePath));
            return QString();
        }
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
    if (!AtomicFile::copy(sourcePath, target)) {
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
