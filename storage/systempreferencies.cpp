/*
 * Keeps the process-wide settings record behind a recursive mutex and moves it to and from
 * settings.dat as XML. load() puts the defaults in place, then reads the file through readFile and
 * readXml. readXml builds a working copy from the current values and commits it only when every
 * strict element passes. A file that exists but fails to read is remembered and copied once before
 * any write may replace it. Setters go through storeAndSave, which swaps in the new block, writes
 * the file through writeOwnFile and puts the old block back when writing fails. writeXml and
 * readXml share the name tables below, so an entry's position is the value it stands for in both
 * directions.
 */
#include "systempreferencies.h"

#include "atomicfile.h"
#include "helpers.h"
#include "logger.h"
#include "resultcodes.h"
#include "xmlfile.h"
#include "xmlnames.h"

#include <QFileInfo>
#include <QMutexLocker>
#include <QSet>

using namespace SystemPreferences;

const char* const SystemPreferencies::SettingsFileName = "settings.dat";

QString SystemPreferencies::notWrittenMessage()
{
    return QStringLiteral("The settings could not be written to %1; the previous value is kept.")
        .arg(QString::fromLatin1(SettingsFileName));
}

namespace {

// Arguments follow the declaration order of TBeepSignalSettings, so aggregate initialisation maps
// each one to the field of the same position.
TBeepSignalSettings beepSignal(int f, int offset, int on1, int off1, int on2, int off2, int on3, int off3)
{
    return {f, offset, on1, off1, on2, off2, on3, off3};
}

// The values the constructor and setDefaults() start from; a block in a file that fails to read
// does not fall back to these but to the fallback records below.
TBeepSettings defaultBeepSettings()
{
    TBeepSettings s;
    s.sAudioStart_Short = beepSignal(1200, -750, 750, 0, 0, 0, 0, 0);
    s.sAudioStart_Long = beepSignal(1200, -2000, 250, 750, 250, 750, 750, 0);
    s.sTempo = beepSignal(900, -750, 750, 0, 0, 0, 0, 0);
    s.nAudioStart_Long_MinimalTime = 3000;
    return s;
}

// What a broken block in "BeepSettings" becomes (the audio starts at 1000 Hz,
// unlike the defaults).
const TBeepSignalSettings kShortFallback = beepSignal(1000, -750, 750, 0, 0, 0, 0, 0);
const TBeepSignalSettings kLongFallback = beepSignal(1000, -2000, 250, 750, 250, 750, 750, 0);
const TBeepSignalSettings kTempoFallback = beepSignal(900, -750, 750, 0, 0, 0, 0, 0);
// Used when AudioStart_Long_MinimalTime is missing or not a decimal integer, so a broken attribute
// gives 5 ms, not the 3000 of the defaults.
const int kMinimalTimeFallback = 5;

// Element and attribute names; "MeassurementSystem" is spelled as stored files have it.
const QString kMeasurement = QStringLiteral("MeassurementSystem");
const QString kBeep = QStringLiteral("BeepSettings");
const QString kRFConfig = QStringLiteral("RFConfig");
const QString kExtDisplay = QStringLiteral("ExternalDisplay");
const QString kMinimalTime = QStringLiteral("AudioStart_Long_MinimalTime");
const QString kShort = QStringLiteral("AudioStart_Short");
const QString kLong = QStringLiteral("AudioStart_Long");
const QString kTempo = QStringLiteral("Tempo");

// The six unit attributes: name and the texts of the values 0 and 1.
struct TUnitAttribute
{
    const char* name;
    const char* text0;
    const char* text1;
};
// The enumerators 0..5 are also the case labels of unitValue and setUnitValue, so all three must
// keep the same order.
enum TUnitAttributeIndex { SystemIndex, StationFilterIndex, ImperialDistanceIndex, ImperialSpeedIndex,
                           MetricDistanceIndex, MetricSpeedIndex };
// Row i names the attribute of unit field i; text0 stands for the value 0 and text1 for 1, which
// is why only those two values can be read or written. For example MetricSpeed with value 1 is
// written as km/h.
const TUnitAttribute kUnitAttributes[6] = {
    {"System", "Metric", "Imperial"},
    {"StationFilter", "ECP_ON", "ECP_OFF"},
    {"ImperialDistance", "mi", "yd"},
    {"ImperialSpeed", "mph", "yd/s"},
    {"MetricDistance", "m", "km"},
    {"MetricSpeed", "m/s", "km/h"},
};

// A text's position is the norm's value: writeXml indexes this by eRFNorm, and readXml turns a
// matching text back into its index.
const char* const kNormTexts[5] = {"Europe", "America", "China", "India", "Universal"};
// Names in the field order beepField uses, so attribute i is always read into and written from the
// same field.
const char* const kBeepAttributes[8] = {"Frequency", "TimeOffset", "Time1_ON", "Time1_OFF",
                                        "Time2_ON", "Time2_OFF", "Time3_ON", "Time3_OFF"};

// The six unit fields in the order of kUnitAttributes.
qint32 unitValue(const TSystemSettings& s, int index)
{
    // Any index outside 0..4 falls to the metric speed field.
    switch (index) {
    case 0: return s.eSystem;
    case 1: return s.eStationFilter;
    case 2: return s.eImperialDistance;
    case 3: return s.eImperialSpeed;
    case 4: return s.eMetricDistance;
    default: return s.eMetricSpeed;
    }
}

void setUnitValue(TSystemSettings& s, int index, qint32 n)
{
    // The cast takes any qint32; readXml only ever passes 0 or 1.
    switch (index) {
    case 0: s.eSystem = static_cast<TMeassurementSystem>(n); break;
    case 1: s.eStationFilter = static_cast<TStationFilter>(n); break;
    case 2: s.eImperialDistance = static_cast<TImperialDistanceUnit>(n); break;
    case 3: s.eImperialSpeed = static_cast<TImperialSpeedUnit>(n); break;
    case 4: s.eMetricDistance = static_cast<TMetricDistanceUnit>(n); break;
    default: s.eMetricSpeed = static_cast<TMetricSpeedUnit>(n); break;
    }
}

bool isZeroOrOne(int n)
{
    return n == 0 || n == 1;
}

// The shown text of a distance or speed unit is the text the file stores for
// it; "-" for a value outside the system's two units.
QString unitText(int eSystem, int eUnit, int nMetricAttribute, int nImperialAttribute)
{
    // eSystem chooses which attribute row supplies the texts. Example: Imperial (1) with distance
    // unit 0 uses the ImperialDistance row and gives mi; Metric with speed unit 1 gives km/h; a
    // system value 2 or a unit 3 gives -.
    if ((eSystem != Metric && eSystem != Imperial) || !isZeroOrOne(eUnit))
        return QStringLiteral("-");
    const TUnitAttribute& a = kUnitAttributes[eSystem == Metric ? nMetricAttribute : nImperialAttribute];
    return QString::fromLatin1(eUnit == 0 ? a.text0 : a.text1);
}

// The eight fields in the order of kBeepAttributes; const for a const block.
template <typename TBlock>
auto beepField(TBlock& s, int index) -> decltype(&s.nFrequency)
{
    // Built on each call from the block's addresses; for a const block the elements are pointers
    // to const, so reading a field through the result cannot change it. The index must be 0..7.
    decltype(&s.nFrequency) fields[8] = {&s.nFrequency, &s.nTimeOffset, &s.nTime1_ON, &s.nTime1_OFF,
                                         &s.nTime2_ON,  &s.nTime2_OFF,  &s.nTime3_ON, &s.nTime3_OFF};
    return fields[index];
}

} // namespace

SystemPreferencies* SystemPreferencies::instance(QObject* parent)
{
    return SingleInstance<SystemPreferencies>::obtain(parent);
}

// Only the beep block is set apart from the struct initialisers; the paths stay empty until
// setDefaults() runs.
SystemPreferencies::SystemPreferencies(QObject* parent)
    : QObject(parent)
{
    // Getters are defined before load(): defaults in memory, no folders yet.
    sPreferences.sValues.sBeep = defaultBeepSettings();
}

SystemPreferencies::~SystemPreferencies()
{
    SingleInstance<SystemPreferencies>::forget(this);
}

// Builds the whole record locally and creates the folders outside the lock, then replaces
// sPreferences in one locked assignment, so a getter sees either the old record or the new one.
// The external display block keeps its initial false and 0; no file is created here.
void SystemPreferencies::setDefaults()
{
    TSystemPreferenciesValues s;
    s.sValues.eSystem = Metric;
    s.sValues.eStationFilter = ECP_ON;
    s.sValues.eImperialDistance = Yards;
    s.sValues.eImperialSpeed = YardsPerSecond;
    s.sValues.eMetricDistance = Metres;
    s.sValues.eMetricSpeed = MetresPerSecond;
    s.sValues.eRFNorm = RFCom::Europe;
    s.sValues.nRFChannel = 0;
    s.sTemplatesDir = QStringLiteral("data/templates");
    s.sPicturesDir = QStringLiteral("data/templates/pictures");
    s.sPlayersDir = QStringLiteral("data/players");
    s.sGroupsFile = QStringLiteral("data/players/groups.grp");
    s.sRFIDFile = QStringLiteral("data/rfid.dat");
    s.sTrainingsDir = QStringLiteral("trainings");
    s.sExportDir = QStringLiteral("export");
    ensureFolder(s.sTemplatesDir);
    ensureFolder(s.sPicturesDir);
    ensureFolder(s.sPlayersDir);
    ensureFolder(s.sTrainingsDir);
    ensureFolder(s.sExportDir);
    s.sValues.sBeep = defaultBeepSettings();
    QMutexLocker locker(&oMutex);
    sPreferences = s;
}

void SystemPreferencies::load()
{
    // A file that fails to read leaves the values untouched, so the defaults
    // set here stay in force without making the folders a second time.
    setDefaults();
    const QString path = QString::fromLatin1(SettingsFileName);
    // Cleared so a second load() does not reuse a copy from an earlier failure; keepUnreadCopy()
    // then makes a fresh one for the file just read.
    sUnreadFile.clear();
    sUnreadCopy.clear();
    // readFile also fails when there is no file; the exists() and link check separates that first
    // start, which needs no copy, from a file present but unreadable. A failed read commits
    // nothing, so the defaults set above stay whole.
    if (readFile(path, true) != Status::Success && (QFileInfo::exists(path) || AtomicFile::isLink(path))) {
        // The first settings change writes the defaults over the file: keep
        // what could not be read first.
        sUnreadFile = path;
        // The result is not checked here: a failed copy leaves sUnreadCopy empty, and
        // writeOwnFile() retries it and refuses to write until it succeeds.
        keepUnreadCopy();
    }
    emit onSystemPreferenciesUpdate_signal();
}

bool SystemPreferencies::keepUnreadCopy()
{
    // Nothing unread, or a copy already made, lets the write go ahead. The copy is made once, so
    // later saves do not copy a file that may by then hold values written here.
    if (sUnreadFile.isEmpty() || !sUnreadCopy.isEmpty())
        return true;
    sUnreadCopy = AtomicFile::keepBrokenCopy(sUnreadFile);
    // keepBrokenCopy gives an empty name when no copy was made; sUnreadCopy then stays empty and
    // the next write tries again.
    if (sUnreadCopy.isEmpty()) {
        SYSLOG_FUNC('E', "settings file %s not read; no copy could be made, it is not replaced",
                    qUtf8Printable(sUnreadFile));
        return false;
    }
    SYSLOG_FUNC('E', "settings file %s not read; a copy is kept as %s", qUtf8Printable(sUnreadFile),
                qUtf8Printable(sUnreadCopy));
    return true;
}

int SystemPreferencies::writeOwnFile()
{
    // A refused copy reports failure without touching the file, which storeAndSave() turns into
    // putting the previous values back. The beep settings are always part of settings.dat.
    return keepUnreadCopy() ? writeFile(QString::fromLatin1(SettingsFileName), true) : int(Status::Failure);
}

int SystemPreferencies::save()
{
    const int nResult = writeOwnFile();
    emit onSystemPreferenciesUpdate_signal();
    return nResult;
}

int SystemPreferencies::removeUnfinishedWrites(const QDateTime& oBefore) const
{
    // One locked copy of the record, so the folder list is fixed while leftovers are removed.
    const TSystemPreferenciesValues s = allValues();
    // The trainings folder holds a folder per group and template.
    const QList<QPair<QString, bool>> lFolders = {
        {QStringLiteral("."), false},
        {s.sTemplatesDir, false},
        {s.sPicturesDir, false},
        {s.sPlayersDir, false},
        {QFileInfo(s.sGroupsFile).path(), false},
        {QFileInfo(s.sRFIDFile).path(), false},
        {s.sTrainingsDir, true},
        {s.sExportDir, false},
    };
    // Folders are compared by canonical path: the groups file's folder data/players resolves to
    // the same path as the players folder, so it is cleaned once. A folder that does not exist has
    // an empty canonical path and is skipped.
    QSet<QString> lSeen;
    int nRemoved = 0;
    for (const auto& oFolder : lFolders) {
        const QString sCanonical = QFileInfo(oFolder.first).canonicalFilePath();
        if (sCanonical.isEmpty() || lSeen.contains(sCanonical))
            continue;
        lSeen.insert(sCanonical);
        nRemoved += AtomicFile::removeLeftovers(oFolder.first, oBefore, oFolder.second);
    }
    return nRemoved;
}

// --- Getters -----------------------------------------------------------------

bool SystemPreferencies::isMetric() const
{
    // Each getter holds oMutex only for the read and returns a copy, so no caller keeps a
    // reference into sPreferences.
    QMutexLocker locker(&oMutex);
    return sPreferences.sValues.eSystem == Metric;
}

TMeassurementSystem SystemPreferencies::measurementSystem() const
{
    QMutexLocker locker(&oMutex);
    return sPreferences.sValues.eSystem;
}

TStationFilter SystemPreferencies::stationFilter() const
{
    QMutexLocker locker(&oMutex);
    return sPreferences.sValues.eStationFilter;
}

QPair<RFCom::TRFCountryNorm, int> SystemPreferencies::rfConfig() const
{
    QMutexLocker locker(&oMutex);
    return qMakePair(sPreferences.sValues.eRFNorm, int(sPreferences.sValues.nRFChannel));
}

TExtDisplaySettings SystemPreferencies::extDisplaySettings() const
{
    QMutexLocker locker(&oMutex);
    return sPreferences.sValues.sExtDisplay;
}

TBeepSettings SystemPreferencies::beepSettings() const
{
    QMutexLocker locker(&oMutex);
    return sPreferences.sValues.sBeep;
}

int SystemPreferencies::audioStartLongMinimalTime() const
{
    QMutexLocker locker(&oMutex);
    return sPreferences.sValues.sBeep.nAudioStart_Long_MinimalTime;
}

TSystemSettings SystemPreferencies::values() const
{
    // The whole settings block in one locked copy; callers needing several fields use this so they
    // all come from the same moment.
    return lockedCopy(&TSystemPreferenciesValues::sValues);
}

TSystemPreferenciesValues SystemPreferencies::allValues() const
{
    QMutexLocker locker(&oMutex);
    return sPreferences;
}

QString SystemPreferencies::templatesDir() const
{
    return lockedCopy(&TSystemPreferenciesValues::sTemplatesDir);
}

QString SystemPreferencies::picturesDir() const
{
    return lockedCopy(&TSystemPreferenciesValues::sPicturesDir);
}

QString SystemPreferencies::playersDir() const
{
    return lockedCopy(&TSystemPreferenciesValues::sPlayersDir);
}

QString SystemPreferencies::groupsFile() const
{
    return lockedCopy(&TSystemPreferenciesValues::sGroupsFile);
}

QString SystemPreferencies::rfidFile() const
{
    return lockedCopy(&TSystemPreferenciesValues::sRFIDFile);
}

QString SystemPreferencies::trainingsDir() const
{
    return lockedCopy(&TSystemPreferenciesValues::sTrainingsDir);
}

QString SystemPreferencies::exportDir() const
{
    return lockedCopy(&TSystemPreferenciesValues::sExportDir);
}

QString SystemPreferencies::distanceUnitText(int eSystem, int eUnit)
{
    // Distance and speed texts sit in different rows, so each passes its own metric and imperial
    // row index.
    return unitText(eSystem, eUnit, MetricDistanceIndex, ImperialDistanceIndex);
}

QString SystemPreferencies::speedUnitText(int eSystem, int eUnit)
{
    return unitText(eSystem, eUnit, MetricSpeedIndex, ImperialSpeedIndex);
}

QString SystemPreferencies::distanceUnitText() const
{
    const TSystemSettings s = values();
    // The unit field is chosen by the system in force; for any system other than Metric the
    // imperial field is passed, and unitText gives - when that system is not Imperial either.
    return distanceUnitText(s.eSystem, s.eSystem == Metric ? int(s.eMetricDistance) : int(s.eImperialDistance));
}

QString SystemPreferencies::speedUnitText() const
{
    const TSystemSettings s = values();
    return speedUnitText(s.eSystem, s.eSystem == Metric ? int(s.eMetricSpeed) : int(s.eImperialSpeed));
}

QString SystemPreferencies::distanceUnitLabel() const
{
    // Built from distanceUnitText(), so an out-of-range unit gives [-].
    return QString::asprintf("[%s]", qUtf8Printable(distanceUnitText()));
}

// --- Setters -----------------------------------------------------------------

bool SystemPreferencies::storeAndSave(const TSystemSettings& sNew)
{
    // The old block is kept before the new one goes in so it can be put back. The lock is released
    // before writing; writeXml takes its own locked copy through values(). An equal block returns
    // false with no write and no signal.
    TSystemSettings sOld;
    {
        QMutexLocker locker(&oMutex);
        // Equality is field by field over tied(), nested records included.
        if (sPreferences.sValues == sNew)
            return false;
        sOld = sPreferences.sValues;
        sPreferences.sValues = sNew;
    }
    const bool bSaved = writeOwnFile() == Status::Success;
    if (!bSaved) {
        // A value kept only in memory would silently be gone at the next start.
        SYSLOG_FUNC('E', "settings not stored: %s could not be written; the previous values are kept",
                    SettingsFileName);
        QMutexLocker locker(&oMutex);
        // Only the settings block is put back; setters never change the paths.
        sPreferences.sValues = sOld;
    }
    emit onSystemPreferenciesUpdate_signal();
    return bSaved;
}

bool SystemPreferencies::setMeasurementSystem(int eSystem)
{
    // The value is not checked here. A system other than 0 or 1 is refused by writeXml during the
    // save, and storeAndSave then restores the previous block: setMeasurementSystem(2) changes
    // nothing and returns false.
    TSystemSettings s = values();
    s.eSystem = static_cast<TMeassurementSystem>(eSystem);
    return storeAndSave(s);
}

bool SystemPreferencies::setRFNorm(RFCom::TRFCountryNorm eNorm)
{
    if (!RFCom::isValidNorm(eNorm))
        return false;
    TSystemSettings s = values();
    s.eRFNorm = eNorm;
    return storeAndSave(s);
}

bool SystemPreferencies::setRFChannel(int nChannel)
{
    if (!RFCom::isValidChannel(nChannel))
        return false;
    TSystemSettings s = values();
    s.nRFChannel = nChannel;
    return storeAndSave(s);
}

bool SystemPreferencies::setValues(const TSystemSettings& sValues)
{
    // The whole block is replaced, radio values included; those are checked only by writeXml
    // during the save, with the same restore on refusal.
    return storeAndSave(sValues);
}

bool SystemPreferencies::setExtDisplaySettings(const TExtDisplaySettings& sSettings)
{
    TSystemSettings s = values();
    s.sExtDisplay = sSettings;
    return storeAndSave(s);
}

bool SystemPreferencies::setBeepSettings(const TBeepSettings& sSettings)
{
    TSystemSettings s = values();
    s.sBeep = sSettings;
    return storeAndSave(s);
}

// --- Element -------------------------------------------------------------------

int SystemPreferencies::writeBeepSignalXml(QDomElement& element, const TBeepSignalSettings& block)
{
    // Each of the eight fields is written as a decimal integer under its name; the result is
    // always success.
    for (int i = 0; i < 8; ++i)
        element.setAttribute(QLatin1String(kBeepAttributes[i]), QString::number(*beepField(block, i)));
    return Status::Success;
}

int SystemPreferencies::readBeepSignalXml(const QDomElement& element, TBeepSignalSettings& block)
{
    // Stops at the first missing or non-decimal attribute. Fields before it are already changed in
    // block, which is why readXml replaces the whole block with its fallback on failure.
    for (int i = 0; i < 8; ++i) {
        const QString name = QLatin1String(kBeepAttributes[i]);
        if (!element.hasAttribute(name))
            return Status::Failure;
        bool bOk = false;
        const int n = element.attribute(name).toInt(&bOk, 10);
        if (!bOk)
            return Status::Failure;
        *beepField(block, i) = n;
    }
    return Status::Success;
}

int SystemPreferencies::writeXml(QDomDocument& doc, QDomElement& parent, bool bWithBeepSettings) const
{
    // A null parent is refused before anything is appended.
    if (parent.isNull())
        return Status::MissingArgument;
    // One locked copy, so every element comes from the same values.
    const TSystemSettings s = values();

    QDomElement measurement = doc.createElement(kMeasurement);
    // Only 0 and 1 have a text; a value such as 2 stops the write before this element is appended.
    for (int i = 0; i < 6; ++i) {
        const qint32 n = unitValue(s, i);
        if (!isZeroOrOne(n)) {
            SYSLOG_FUNC('E', "%s value %d cannot be written", kUnitAttributes[i].name, int(n));
            return Status::Failure;
        }
        measurement.setAttribute(QLatin1String(kUnitAttributes[i].name),
                                 QLatin1String(n == 0 ? kUnitAttributes[i].text0 : kUnitAttributes[i].text1));
    }
    parent.appendChild(measurement);

    // writeOwnFile always passes true, so settings.dat always holds this block.
    if (bWithBeepSettings) {
        QDomElement beep = doc.createElement(kBeep);
        beep.setAttribute(kMinimalTime, QString::number(s.sBeep.nAudioStart_Long_MinimalTime));
        QDomElement shortStart = doc.createElement(kShort);
        writeBeepSignalXml(shortStart, s.sBeep.sAudioStart_Short);
        beep.appendChild(shortStart);
        QDomElement longStart = doc.createElement(kLong);
        writeBeepSignalXml(longStart, s.sBeep.sAudioStart_Long);
        beep.appendChild(longStart);
        QDomElement tempo = doc.createElement(kTempo);
        writeBeepSignalXml(tempo, s.sBeep.sTempo);
        beep.appendChild(tempo);
        parent.appendChild(beep);
    }

    // A norm or channel the reader would refuse must not reach a file: the next
    // start would then drop every setting.
    if (!RFCom::isValidNorm(s.eRFNorm) || !RFCom::isValidChannel(s.nRFChannel)) {
        SYSLOG_FUNC('E', "radio norm %d / channel %d cannot be written", int(s.eRFNorm), int(s.nRFChannel));
        // Elements already appended stay in parent; writeFile discards the whole document on this
        // result.
        return Status::Failure;
    }
    // Indexing kNormTexts relies on the check above keeping eRFNorm within 0..4.
    QDomElement rf = doc.createElement(kRFConfig);
    rf.setAttribute(QStringLiteral("Norm"), QLatin1String(kNormTexts[s.eRFNorm]));
    rf.setAttribute(QStringLiteral("Channel"), QString::number(s.nRFChannel));
    parent.appendChild(rf);

    QDomElement display = doc.createElement(kExtDisplay);
    // Written as 1 or 0; readXml treats any non-zero integer as enabled.
    display.setAttribute(QStringLiteral("BacklightEnabled"), s.sExtDisplay.bBacklightEnabled ? QStringLiteral("1")
                                                                                          : QStringLiteral("0"));
    display.setAttribute(QStringLiteral("BacklightValue"), QString::number(s.sExtDisplay.nBacklightValue));
    parent.appendChild(display);
    return Status::Success;
}

int SystemPreferencies::readXml(const QDomNode& parent, bool bReadBeepSettings, bool bSkipRFConfig)
{
    if (parent.isNull())
        return Status::MissingArgument;
    // Starts from the values in force, so an element the file lacks leaves that setting as it is;
    // nothing is stored until the loop ends.
    TSystemSettings s = values();

    // Unknown element names are ignored; a repeated element is read again and its values override
    // the earlier ones.
    for (QDomElement element = parent.firstChildElement(); !element.isNull();
         element = element.nextSiblingElement()) {
        const QString name = element.nodeName();
        if (name == kMeasurement) {
            for (int i = 0; i < 6; ++i) {
                const QString attribute = QLatin1String(kUnitAttributes[i].name);
                const QString text = element.attribute(attribute);
                // hasAttribute is needed because attribute() gives an empty string for a missing
                // one. Example: System="Imperial" sets eSystem to 1, while System="imperial"
                // matches neither text and fails the whole read.
                if (element.hasAttribute(attribute) && text == QLatin1String(kUnitAttributes[i].text0)) {
                    setUnitValue(s, i, 0);
                } else if (element.hasAttribute(attribute) && text == QLatin1String(kUnitAttributes[i].text1)) {
                    setUnitValue(s, i, 1);
                } else {
                    SYSLOG_FUNC('E', "%s: bad or missing attribute %s", qUtf8Printable(kMeasurement),
                                kUnitAttributes[i].name);
                    // Returning here commits nothing: every setting stays as before and no signal
                    // is sent.
                    return Status::Failure;
                }
            }
        } else if (name == kRFConfig) {
            // The radio element is skipped whole, keeping the current norm and channel.
            if (bSkipRFConfig)
                continue;
            const QString norm = element.attribute(QStringLiteral("Norm"));
            int nNorm = -1;
            // nNorm stays -1 when the attribute is missing or matches none of the five texts;
            // Europe gives 0.
            for (int i = 0; i < 5; ++i) {
                if (element.hasAttribute(QStringLiteral("Norm")) && norm == QLatin1String(kNormTexts[i]))
                    nNorm = i;
            }
            if (nNorm < 0) {
                SYSLOG_FUNC('E', "%s: bad norm \"%s\"", qUtf8Printable(kRFConfig), qUtf8Printable(norm));
                return Status::Failure;
            }
            bool bOk = false;
            const QString channel = element.attribute(QStringLiteral("Channel"));
            const int nChannel = channel.toInt(&bOk, 10);
            // A missing Channel attribute fails toInt and so fails the read, like an out-of-range
            // channel.
            if (!bOk || !RFCom::isValidChannel(nChannel)) {
                SYSLOG_FUNC('E', "%s: bad channel \"%s\"", qUtf8Printable(kRFConfig), qUtf8Printable(channel));
                return Status::Failure;
            }
            s.eRFNorm = static_cast<RFCom::TRFCountryNorm>(nNorm);
            s.nRFChannel = nChannel;
        } else if (name == kExtDisplay) {
            // Unlike the other elements, a missing or malformed backlight attribute never fails
            // the read: that field just keeps its value.
            bool bOk = false;
            const int nEnabled = element.attribute(QStringLiteral("BacklightEnabled")).toInt(&bOk, 10);
            if (bOk)
                s.sExtDisplay.bBacklightEnabled = nEnabled != 0;
            const int nValue = element.attribute(QStringLiteral("BacklightValue")).toInt(&bOk, 10);
            if (bOk)
                s.sExtDisplay.nBacklightValue = nValue;
        } else if (name == kBeep) {
            // Without bReadBeepSettings the current beep values stay untouched.
            if (!bReadBeepSettings)
                continue;
            bool bOk = false;
            const int nMinimal = element.attribute(kMinimalTime).toInt(&bOk, 10);
            s.sBeep.nAudioStart_Long_MinimalTime = bOk ? nMinimal : kMinimalTimeFallback;
            // Blocks are matched by element name and others skipped; a block absent from the file
            // keeps its current values.
            for (QDomElement block = element.firstChildElement(); !block.isNull();
                 block = block.nextSiblingElement()) {
                const QString blockName = block.nodeName();
                TBeepSignalSettings* pTarget = nullptr;
                const TBeepSignalSettings* pFallback = nullptr;
                if (blockName == kShort) {
                    pTarget = &s.sBeep.sAudioStart_Short;
                    pFallback = &kShortFallback;
                } else if (blockName == kLong) {
                    pTarget = &s.sBeep.sAudioStart_Long;
                    pFallback = &kLongFallback;
                } else if (blockName == kTempo) {
                    pTarget = &s.sBeep.sTempo;
                    pFallback = &kTempoFallback;
                } else {
                    continue;
                }
                // A failed block may be half overwritten, so it is replaced whole by its fallback
                // rather than by the previous values; the read still succeeds.
                if (readBeepSignalXml(block, *pTarget) != Status::Success) {
                    SYSLOG_FUNC('E', "%s: bad block %s, fallback used", qUtf8Printable(kBeep),
                                qUtf8Printable(blockName));
                    *pTarget = *pFallback;
                }
            }
        }
    }

    {
        // Committed in one locked assignment, so getters never see a half-read record.
        QMutexLocker locker(&oMutex);
        sPreferences.sValues = s;
    }
    emit onSystemPreferenciesUpdate_signal();
    return Status::Success;
}

int SystemPreferencies::readFile(const QString& path, bool bReadBeepSettings)
{
    // No file is the normal first start: nothing to report.
    if (!QFileInfo::exists(path))
        return Status::Failure;
    QDomDocument document;
    // A failure from XmlFile::read ends the read before any value is touched.
    if (!XmlFile::read(path, document))
        return Status::Failure;
    // The document element's own name is not checked; the radio settings are always read from a
    // settings file.
    return readXml(document.documentElement(), bReadBeepSettings, false);
}

int SystemPreferencies::writeFile(const QString& path, bool bWithBeepSettings) const
{
    if (path.isEmpty()) {
        SYSLOG_FUNC('F', "settings not saved: no file name");
        return Status::Failure;
    }
    // XmlFile adds the XML declaration.
    QDomDocument document;
    // A refused value returns before XmlFile::write, so the existing file stays as it was.
    QDomElement root = document.createElement(XmlNames::Settings);
    if (writeXml(document, root, bWithBeepSettings) != Status::Success) {
        SYSLOG_FUNC('F', "settings not saved to %s: a value cannot be written", qUtf8Printable(path));
        return Status::Failure;
    }
    document.appendChild(root);
    if (!XmlFile::write(document, path)) {
        // XmlFile has logged the cause; this line says what was lost.
        SYSLOG_FUNC('F', "settings not saved to %s", qUtf8Printable(path));
        return Status::Failure;
    }
    return Status::Success;
}
