/*
 * Holds one training template: name, note, picture, a fixed array of station slots (gate id and
 * segment distance), a tempo table, run and start types and a few counters. Each setter marks the
 * record modified only when the value really changes, and reshapeCourse and fillMissingDistance
 * build on those setters and queries to keep a course consistent. saveToFile builds a DOM of the
 * details, stations, tempo entries, note, picture and the global preferences and hands it to
 * XmlFile. loadFromFile reads through XmlFile, and readXml resets the record, parses each
 * TemplateDetails child and only then, on request, puts the stored settings into force. A
 * successful save or load clears the modified mark. setPicture copies a picture into the pictures
 * folder under a fresh name and deletes the previous file only once the copy exists.
 */
#include "templateparams.h"

#include "atomicfile.h"
#include "helpers.h"
#include "logger.h"
#include "systempreferencies.h"
#include "xmlfile.h"
#include "xmlnames.h"

#include <QDateTime>
#include <QDomDocument>
#include <QDomElement>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <functional>
#include <limits>

// Sentinel path for setPicture that drops the picture instead of copying one; removePicture passes
// it.
const char* const TemplateParams::PictureNone = "PICTURE_NONE";

namespace {

// Element names shared by writeXml and readDetails, so a file this code writes is a file it reads;
// the prefixes get the slot index appended, as in "Station_0".
const QString kDetails = QStringLiteral("TemplateDetails");
const QString kStations = QStringLiteral("Stations");
const QString kStationPrefix = QStringLiteral("Station_");
const QString kTempoSettings = QStringLiteral("TempoSettings");
const QString kTempoPrefix = QStringLiteral("Tempo_");

// Index behind a fixed element-name prefix ("Station_3" -> 3).
bool indexAfterPrefix(const QString& nodeName, const QString& prefix, uint& index)
{
    if (!nodeName.startsWith(prefix))
        return false;
    bool ok = false;
    // An empty or non-numeric remainder, as in "Station_" or "Station_x", leaves ok false and so
    // refuses the child.
    index = nodeName.mid(prefix.size()).toUInt(&ok, 10);
    return ok;
}

// Reads the children "<prefix>0", "<prefix>1", ... of parent with read; an index
// at or past count is passed over. False at the first child of another name
// (text and comments included) or the first that read refuses.
bool readIndexedChildren(const QDomNode& parent, const QString& prefix, int count,
                         const std::function<bool(uint index, const QDomElement& child)>& read)
{
    for (QDomNode child = parent.firstChild(); !child.isNull(); child = child.nextSibling()) {
        uint index = 0;
        if (!indexAfterPrefix(child.nodeName(), prefix, index))
            return false;
        // Skipping indices at or past count keeps the read inside the arrays, since the read
        // callbacks index stations and tempoTable without checking.
        if (index < static_cast<uint>(count) && !read(index, child.toElement()))
            return false;
    }
    return true;
}

// Only the exact texts "1" and "0" count; "true", an empty attribute or "2" return false, leave
// out unchanged and make readDetails refuse the file.
bool readFlag(const QString& text, bool& out)
{
    if (text == QLatin1String("1")) {
        out = true;
        return true;
    }
    if (text == QLatin1String("0")) {
        out = false;
        return true;
    }
    return false;
}

// A setter's change: the field takes the value, and a different value sets the
// record's modified mark.
template <typename T>
void assignMarked(T& field, const T& value, bool& bModified)
{
    // Comparing first means writing the same value again leaves the mark as it was; this helper
    // never clears it.
    if (field != value) {
        field = value;
        bModified = true;
    }
}

// Sums in 64 bits: distances read from a file are not range-checked, and a
// course longer than an int can hold counts as not set.
int boundedSum(qint64 sum)
{
    // Only the upper bound needs checking: segmentsSum adds positive distances only, so two
    // segments of 2,000,000,000 give 4,000,000,000 and thus -1.
    return sum > std::numeric_limits<int>::max() ? -1 : static_cast<int>(sum);
}

} // namespace

TemplateParams::TemplateParams(const QString& folder)
    : folder(folder)
{
    // reset() leaves totalDistance alone, so the constructor gives it the not-set value here.
    totalDistance = -1;
    // reset() sets the modified mark, so a fresh record counts as modified until it is saved or
    // loaded.
    reset();
}

// Called by readXml before parsing, so nothing from a previously read file survives into the next
// one; totalDistance and restTime are left as they are.
void TemplateParams::reset()
{
    name.clear();
    note.clear();
    picture.clear();
    nrOfStation = 0;
    nrOfRuns = 0;
    lapRunNrOfLaps = 1;
    normalStartResetTimeout = 2000;
    tempoEnabled = false;
    audioEnabled = false;
    startType = Training::StartType_None;
    runType = Training::RunType_None;
    for (TStationSlot& slot : stations)
        slot = TStationSlot{NoGate, -1};
    std::fill(std::begin(tempoTable), std::end(tempoTable), -1.0f);
    modified = true;
}

int TemplateParams::usedSlots() const
{
    // Clamping keeps every loop over the used slots inside the array even when nrOfStation holds a
    // value out of range: -3 gives 0, MaxStations + 5 gives MaxStations.
    return std::max(0, std::min(static_cast<int>(nrOfStation), MaxStations));
}

int TemplateParams::lapsDivisor() const
{
    // A divisor of at least 1: a lap count of 0 divides by 1 rather than by zero.
    return std::max(1, static_cast<int>(lapRunNrOfLaps));
}

// --- Setters -------------------------------------------------------------------

bool TemplateParams::setNrOfStation(uint n)
{
    // A count of 0 is refused here, although readDetails accepts 0 from a file.
    if (n < 1 || n > static_cast<uint>(MaxStations))
        return false;
    assignMarked(nrOfStation, static_cast<int32_t>(n), modified);
    return true;
}

bool TemplateParams::setGateId(uint index, uint8_t id)
{
    if (index >= static_cast<uint>(MaxStations))
        return false;
    assignMarked(stations[index].id, id, modified);
    return true;
}

// Clears only the first slot holding the id, searching all MaxStations slots and not just the used
// ones; reshapeCourse calls it in a loop to clear every copy.
bool TemplateParams::clearGateId(uint8_t id)
{
    for (TStationSlot& slot : stations) {
        if (slot.id == id) {
            slot.id = NoGate;
            modified = true;
            return true;
        }
    }
    return false;
}

bool TemplateParams::setDistance(uint index, uint value)
{
    if (index >= static_cast<uint>(MaxStations))
        return false;
    // Anything outside 1..10000, 0 included, is stored as -1, meaning not set: setDistance(i, 0)
    // is how reshapeCourse empties a slot.
    const int32_t stored = (value >= 1 && value <= 10000) ? static_cast<int32_t>(value) : -1;
    assignMarked(stations[index].distance, stored, modified);
    return true;
}

bool TemplateParams::setTempo(uint index, float speed)
{
    if (index >= static_cast<uint>(TempoTableSize))
        return false;
    // Zero, negatives and NaN all fail the comparison and become -1, which tempo() and writeXml
    // treat as unset.
    const float stored = speed > 0.0f ? speed : -1.0f;
    assignMarked(tempoTable[index], stored, modified);
    return true;
}

void TemplateParams::setName(const QString& text)
{
    assignMarked(name, text, modified);
}

void TemplateParams::setNote(const QString& text)
{
    assignMarked(note, text, modified);
}

void TemplateParams::setNrOfRuns(int n)
{
    assignMarked(nrOfRuns, n, modified);
}

void TemplateParams::setRestTime(int seconds)
{
    assignMarked(restTime, seconds, modified);
}

void TemplateParams::setAudioEnabled(bool bEnabled)
{
    assignMarked(audioEnabled, bEnabled, modified);
}

void TemplateParams::setTempoEnabled(bool bEnabled)
{
    assignMarked(tempoEnabled, bEnabled, modified);
}

void TemplateParams::setLapRunNrOfLaps(int n)
{
    // A lap run of no laps could never finish, and the distance per lap divides by it.
    assignMarked(lapRunNrOfLaps, std::max(1, n), modified);
}

void TemplateParams::setTotalDistance(int value)
{
    assignMarked(totalDistance, value, modified);
}

void TemplateParams::setStartType(Training::TStartType eType)
{
    assignMarked(startType, eType, modified);
}

void TemplateParams::setRunType(Training::TRunType eType)
{
    assignMarked(runType, eType, modified);
}

bool TemplateParams::fillMissingDistance()
{
    // Only common and shuttle runs with a known total have gaps to fill.
    if (totalDistance <= 0 || (runType != Training::RunType_Common && runType != Training::RunType_Shuttle))
        return false;
    const int n = usedSlots();
    if (n < 2)
        return false;
    // With two gates there is only segment 0, so it takes the whole total, e.g. 400; false when it
    // holds that already.
    if (n == 2) {
        if (stations[0].distance == totalDistance)
            return false;
        stations[0].distance = totalDistance;
        return true;
    }
    // Segments 0..n-2 are summed in 64 bits; exactly one may be missing and the known ones must
    // stay below the total. Example: n = 4, total 300, segments 100, unset, 120 gives sum 220, and
    // slot 1 gets 80.
    qint64 sum = 0;
    int missing = 0;
    int missingIndex = -1;
    for (int i = 0; i <= n - 2; ++i) {
        if (stations[i].distance > 0) {
            sum += stations[i].distance;
        } else {
            ++missing;
            missingIndex = i;
        }
    }
    if (missing != 1 || sum >= totalDistance)
        return false;
    // The difference is below totalDistance, so it fits the 32-bit field.
    stations[missingIndex].distance = static_cast<int32_t>(totalDistance - sum);
    return true;
}

bool TemplateParams::reshapeCourse(int n, int nLapDistance)
{
    // Run types without a maximum (0) fall back to the array size.
    const int nMax = maxGateCount(runType) > 0 ? maxGateCount(runType) : static_cast<int>(MaxStations);
    if (n < 1 || n > nMax || !setNrOfStation(static_cast<uint>(n)))
        return false;
    // With minimums 1 and 2 and a lap maximum one below the others', a lap-run-only count is a
    // single gate: it takes id 0 and the lap distance as its segment.
    if (isLapRunOnlyGateCount(n)) {
        setGateId(0, 0);
        // The lap distance, not a segment left over from the longer course.
        if (distance(0) != nLapDistance)
            setDistance(0, static_cast<uint>(nLapDistance));
        return true;
    }
    // Without a run type only the count changes; ids and distances stay as they were.
    if (runType == Training::RunType_None)
        return true;
    // Repeats until no slot, used or not, still holds the finish id.
    while (clearGateId(FinishGateId)) {
    }
    int nFillTo = n;
    // Common and shuttle courses end with the finish gate in the last used slot; a lap run has no
    // separate finish, so all n slots get ordinary ids.
    if (runType != Training::RunType_Lap) {
        setGateId(static_cast<uint>(n - 1), FinishGateId);
        nFillTo = n - 1;
    }
    // A slot coming back into use may still hold an id that another gate took
    // meanwhile (one gate always takes id 0): the later one gets a new id.
    for (int i = 1; i < nFillTo; ++i) {
        const int id = stations[i].id;
        // Scans the earlier slots only, so of two slots sharing an id the lower one keeps it.
        for (int j = 0; j < i && id != NoGate; ++j) {
            if (stations[j].id == id)
                setGateId(static_cast<uint>(i), NoGate);
        }
    }
    // An empty slot i gets id i unless another used slot already holds i; then it stays empty.
    // Example: a common run reshaped to 3 gives ids 0, 1 and the finish id.
    for (int i = 0; i < nFillTo; ++i) {
        if (stations[i].id == NoGate && indexOfGateId(static_cast<uint8_t>(i)) < 0)
            setGateId(static_cast<uint>(i), static_cast<uint8_t>(i));
    }
    // n gates use the n-1 segment distances before the last slot.
    if (distance(static_cast<uint>(n - 1)) != -1)
        setDistance(static_cast<uint>(n - 1), 0);
    return true;
}

// --- Queries -------------------------------------------------------------------

int TemplateParams::gateId(uint index) const
{
    // -1 for an index outside the array cannot be mistaken for any stored 8-bit id.
    return index < static_cast<uint>(MaxStations) ? stations[index].id : -1;
}

int TemplateParams::distance(uint index) const
{
    return index < static_cast<uint>(MaxStations) ? stations[index].distance : -1;
}

int TemplateParams::indexOfGateId(uint8_t id) const
{
    // Only used slots are searched, so ids left in slots past the count do not count as taken.
    const int n = usedSlots();
    for (int i = 0; i < n; ++i) {
        if (stations[i].id == id)
            return i;
    }
    return -1;
}

bool TemplateParams::isFreeGateId(int id, int nSlot) const
{
    // A slot may keep its own id: the id counts as free when nobody or slot nSlot itself holds it.
    if (id < 0 || id > MaxGateId)
        return false;
    const int holder = indexOfGateId(static_cast<uint8_t>(id));
    return holder < 0 || holder == nSlot;
}

int TemplateParams::positionOfSlot(int index) const
{
    const int n = usedSlots();
    if (index < 0 || index >= n)
        return NoPosition;
    // The last used slot of a non-lap run is the finish; e.g. 3 common gates give positions 0, 1
    // and FinishPosition.
    if (index == n - 1 && runType != Training::RunType_Lap)
        return FinishPosition;
    return index < FinishPosition ? index : NoPosition;
}

int TemplateParams::minGateCount(int eRunType)
{
    // A common or shuttle run needs a start and a finish gate; 0 marks a run type that cannot be
    // measured at all.
    switch (eRunType) {
    case Training::RunType_Common:
    case Training::RunType_Shuttle: return 2;
    case Training::RunType_Lap: return 1;
    default: return 0;
    }
}

int TemplateParams::maxGateCount(int eRunType)
{
    switch (eRunType) {
    case Training::RunType_Common:
    case Training::RunType_Shuttle: return FinishPosition + 1;
    case Training::RunType_Lap: return FinishPosition;
    default: return 0;
    }
}

bool TemplateParams::isMeasurableGateCount(int eRunType, int nGates)
{
    // A minimum of 0 makes every count unmeasurable for that run type.
    return minGateCount(eRunType) > 0 && nGates >= minGateCount(eRunType) && nGates <= maxGateCount(eRunType);
}

bool TemplateParams::isLapRunOnlyGateCount(int nGates)
{
    return isMeasurableGateCount(Training::RunType_Lap, nGates)
           && !isMeasurableGateCount(Training::RunType_Common, nGates)
           && !isMeasurableGateCount(Training::RunType_Shuttle, nGates);
}

bool TemplateParams::isUsableCourse() const
{
    // A usable course needs both a normal or flying start and a gate count its run type can
    // measure.
    const bool bStart = startType == Training::StartType_Normal || startType == Training::StartType_Flying;
    return bStart && isMeasurableGateCount(runType, nrOfStation);
}

bool TemplateParams::tempo(uint index, float& out) const
{
    if (index >= static_cast<uint>(TempoTableSize)) {
        out = -1.0f;
        return false;
    }
    out = tempoTable[index];
    // The stored value is handed out even when it is unset (-1); only the return value tells the
    // two apart.
    return out > 0.0f;
}

qint64 TemplateParams::segmentsSum(int n) const
{
    qint64 sum = 0;
    // n gates have the n-1 segments before the last slot; one unset segment makes the whole sum
    // unknown, and n below 2 gives 0.
    for (int i = 0; i <= n - 2; ++i) {
        if (stations[i].distance <= 0)
            return -1;
        sum += stations[i].distance;
    }
    return sum;
}

int TemplateParams::sumOfDistances() const
{
    const int n = usedSlots();
    // A single gate has no segment unless it is a lap run, where its own distance is the lap.
    if (n == 1) {
        if (runType != Training::RunType_Lap)
            return 0;
        return stations[0].distance > 0 ? stations[0].distance : -1;
    }
    if (n <= 0)
        return 0;
    const qint64 sum = segmentsSum(n);
    return sum < 0 ? -1 : boundedSum(sum);
}

int TemplateParams::remainingDistance() const
{
    const int n = usedSlots();
    // A one-gate lap run reports the per-lap share, e.g. total 1200 over 3 laps gives 400.
    if (runType == Training::RunType_Lap && n == 1)
        return totalDistance / lapsDivisor();
    if (totalDistance <= 0)
        return -1;
    // Remaining is the per-lap share minus the known segments, only when every segment is set and
    // their sum is still short: total 400, 1 lap, 3 gates with segments 100 and 150 gives 150.
    const int perLap = totalDistance / lapsDivisor();
    if (n < 2)
        return -1;
    const qint64 sum = segmentsSum(n);
    return sum >= 0 && sum < perLap ? static_cast<int>(perLap - sum) : -1;
}

// --- Template file -------------------------------------------------------------

QString TemplateParams::templateFilePath(const QString& baseName) const
{
    // Built from the folder given to the constructor, not from the pictures folder.
    return folder + QLatin1Char('/') + baseName + QStringLiteral(".tmpl");
}

TResult TemplateParams::save(const QString& baseName)
{
    return saveToFile(templateFilePath(baseName));
}

TResult TemplateParams::saveToFile(const QString& path)
{
    if (path.isEmpty())
        return Result::Failed;
    QDomDocument document;
    QDomElement root = document.createElement(XmlNames::Template);
    // The DOM is built fully before anything is written, so a value that cannot be written leaves
    // the file on disk as it was.
    if (writeXml(document, root) != Result::Done) {
        SYSLOG_FUNC('F', "template %s not saved to %s: a value cannot be written", qUtf8Printable(name),
                    qUtf8Printable(path));
        return Result::Failed;
    }
    document.appendChild(root);
    // The mark is cleared only once XmlFile has written the file.
    if (!XmlFile::write(document, path))
        return Result::Failed;
    modified = false;
    return Result::Done;
}

TResult TemplateParams::loadFromFile(const QString& path, bool bApplySettings)
{
    QDomDocument document;
    if (!XmlFile::read(path, document))
        return Result::Failed;
    const QDomElement root = document.documentElement();
    // A file refused after reset leaves the record partly read and still marked modified; a null
    // root returns before reset and leaves the record as it was.
    const TResult result = readXml(&root, bApplySettings);
    if (result == Result::Done)
        modified = false;
    return result;
}

TResult TemplateParams::writeXml(QDomDocument& document, QDomElement& parent) const
{
    // A count beyond the table would be refused by the reader: never write such a file.
    if (nrOfStation < 0 || nrOfStation > MaxStations)
        return Result::Failed;
    QString startText;
    QString runText;
    // Enum values without a text form fail the save rather than writing a file the reader would
    // refuse.
    if (!startTypeToText(startType, startText) || !runTypeToText(runType, runText))
        return Result::Failed;

    QDomElement details = document.createElement(kDetails);
    details.setAttribute(QStringLiteral("name"), name);
    details.setAttribute(QStringLiteral("nrOfStation"), nrOfStation);
    details.setAttribute(QStringLiteral("nrOfRuns"), nrOfRuns);
    details.setAttribute(QStringLiteral("restTime"), restTime);
    details.setAttribute(QStringLiteral("tempoEnabled"), tempoEnabled ? 1 : 0);
    details.setAttribute(QStringLiteral("audioEnabled"), audioEnabled ? 1 : 0);
    details.setAttribute(QStringLiteral("totalDistance"), totalDistance);
    details.setAttribute(QStringLiteral("lapRunNrOfLaps"), lapRunNrOfLaps);
    details.setAttribute(QStringLiteral("normalStartResetTimeout"), normalStartResetTimeout);
    details.setAttribute(QStringLiteral("startType"), startText);
    details.setAttribute(QStringLiteral("runType"), runText);
    parent.appendChild(details);

    QDomElement stationsElement = document.createElement(kStations);
    // Slots without a gate are left out, so the indices in the file can skip; the reader leaves
    // such slots at their reset values.
    for (int i = 0; i < nrOfStation; ++i) {
        if (stations[i].id == NoGate)
            continue;
        QDomElement station = document.createElement(kStationPrefix + QString::number(i));
        station.setAttribute(QStringLiteral("id"), stations[i].id);
        station.setAttribute(QStringLiteral("distance"), stations[i].distance);
        stationsElement.appendChild(station);
    }
    details.appendChild(stationsElement);

    QDomElement tempoElement = document.createElement(kTempoSettings);
    for (int i = 0; i < TempoTableSize; ++i) {
        // The negated comparison also skips NaN entries.
        if (!(tempoTable[i] > 0.0f))
            continue;
        QDomElement entry = document.createElement(kTempoPrefix + QString::number(i));
        // Six significant digits, so a speed read back may come back rounded.
        entry.setAttribute(QStringLiteral("val"), QString::number(tempoTable[i], 'g', 6));
        tempoElement.appendChild(entry);
    }
    details.appendChild(tempoElement);

    QDomElement noteElement = document.createElement(XmlNames::Note);
    noteElement.setAttribute(QStringLiteral("val"), note);
    details.appendChild(noteElement);
    QDomElement pictureElement = document.createElement(XmlNames::Picture);
    pictureElement.setAttribute(QStringLiteral("Path"), picture);
    details.appendChild(pictureElement);

    QDomElement settings = document.createElement(XmlNames::Settings);
    // The global preferences are stored inside every template; if they cannot be written the whole
    // save fails.
    if (static_cast<int>(SystemPreferencies::instance()->writeXml(document, settings, false)) != Status::Success)
        return Result::Failed;
    parent.appendChild(settings);
    return Result::Done;
}

TResult TemplateParams::readXml(const QDomNode* parent, bool bApplySettings)
{
    // Refused before reset, so a bad argument leaves the record as it was.
    if (parent == nullptr || parent->isNull())
        return Result::BadArgument;
    reset();
    for (QDomNode node = parent->firstChild(); !node.isNull(); node = node.nextSibling()) {
        // Only TemplateDetails children are parsed here; the Settings child is handled by
        // applySettings.
        if (node.nodeName() == kDetails) {
            const TResult result = readDetails(node.toElement());
            if (result != Result::Done)
                return result;
        }
    }
    // Only once the template has read: a refused one changes no setting.
    if (bApplySettings)
        applySettings(parent);
    return Result::Done;
}

void TemplateParams::applySettings(const QDomNode* parent)
{
    if (parent == nullptr)
        return;
    for (QDomNode node = parent->firstChild(); !node.isNull(); node = node.nextSibling()) {
        // A bad settings element does not fail the template; the radio
        // configuration and the beeps of a template are never applied.
        if (node.nodeName() == XmlNames::Settings)
            SystemPreferencies::instance()->readXml(node, false, true);
    }
}

TResult TemplateParams::readDetails(const QDomElement& details)
{
    bool ok = false;
    // Read first so that the log messages below can name the template.
    name = details.attribute(QStringLiteral("name"));

    // The count, runs, rest time, total and both flags are required and fail the file when missing
    // or not numeric; the reset timeout and lap count fall back to defaults instead.
    const int stationCount = details.attribute(QStringLiteral("nrOfStation")).toInt(&ok, 10);
    if (!ok)
        return Result::Failed;
    if (stationCount < 0 || stationCount > MaxStations) {
        SYSLOG_FUNC('F', "template %s: station count %d outside 0..%d", qUtf8Printable(name), stationCount,
                    MaxStations);
        return Result::Failed;
    }
    nrOfStation = stationCount;

    nrOfRuns = details.attribute(QStringLiteral("nrOfRuns")).toInt(&ok, 10);
    if (!ok)
        return Result::Failed;

    normalStartResetTimeout = details.attribute(QStringLiteral("normalStartResetTimeout")).toInt(&ok, 10);
    if (!ok)
        normalStartResetTimeout = 2000;

    restTime = details.attribute(QStringLiteral("restTime")).toInt(&ok, 10);
    if (!ok)
        return Result::Failed;

    totalDistance = details.attribute(QStringLiteral("totalDistance")).toInt(&ok, 10);
    if (!ok)
        return Result::Failed;

    const int laps = details.attribute(QStringLiteral("lapRunNrOfLaps")).toInt(&ok, 10);
    // A lap count of 0 or an unparsable one becomes 1; one above MaxNrOfLaps is cut to
    // MaxNrOfLaps.
    lapRunNrOfLaps = (ok && laps >= 1) ? std::min(laps, int(MaxNrOfLaps)) : 1;

    if (!readFlag(details.attribute(QStringLiteral("audioEnabled")), audioEnabled))
        return Result::Failed;
    if (!readFlag(details.attribute(QStringLiteral("tempoEnabled")), tempoEnabled))
        return Result::Failed;

    int value = -1;
    QString text = details.attribute(QStringLiteral("startType"));
    const bool startOk = textToStartType(text, value);
    startType = startOk ? static_cast<Training::TStartType>(value) : Training::StartType_None;
    if (!startOk)
        return Result::Failed;
    text = details.attribute(QStringLiteral("runType"));
    const bool runOk = textToRunType(text, value);
    runType = runOk ? static_cast<Training::TRunType>(value) : Training::RunType_None;
    if (!runOk)
        return Result::Failed;

    for (QDomNode node = details.firstChild(); !node.isNull(); node = node.nextSibling()) {
        const QString nodeName = node.nodeName();
        if (nodeName == kStations) {
            // Slots are bounded by MaxStations, not by the count read above, so a file may fill
            // slots past the count; they are stored but lie outside usedSlots.
            const bool bRead = readIndexedChildren(node, kStationPrefix, MaxStations,
                                                   [this](uint index, const QDomElement& station) {
                bool bOk = false;
                const int id = station.attribute(QStringLiteral("id")).toInt(&bOk, 10);
                if (!bOk)
                    return false;
                const int dist = station.attribute(QStringLiteral("distance")).toInt(&bOk, 10);
                if (!bOk)
                    return false;
                // Only the low 8 bits are kept: 256 becomes 0 and -1 becomes 255.
                stations[index].id = static_cast<uint8_t>(id & 0xFF);
                // Unlike setDistance the value is stored unchecked, which is why sums are taken in
                // 64 bits.
                stations[index].distance = dist;
                return true;
            });
            if (!bRead)
                return Result::Failed;
        } else if (nodeName == kTempoSettings) {
            const bool bRead = readIndexedChildren(node, kTempoPrefix, TempoTableSize,
                                                   [this](uint index, const QDomElement& tempo) {
                bool bOk = false;
                const float speed = tempo.attribute(QStringLiteral("val")).toFloat(&bOk);
                // An unparsable speed refuses the whole file; a parsed zero or negative one is
                // stored and then reads as unset through tempo().
                if (bOk)
                    tempoTable[index] = speed;
                return bOk;
            });
            if (!bRead)
                return Result::Failed;
        } else if (nodeName == XmlNames::Note) {
            note = node.toElement().attribute(QStringLiteral("val"));
        } else if (nodeName == XmlNames::Picture) {
            const QString fileName = node.toElement().attribute(QStringLiteral("Path"));
            if (isBareFileName(fileName)) {
                picture = fileName;
            } else {
                // Anything but a bare name could make a later picture change delete
                // a file outside the pictures folder.
                picture.clear();
                if (!fileName.isEmpty())
                    SYSLOG_FUNC('E', "template %s: picture name %s ignored", qUtf8Printable(name),
                                qUtf8Printable(fileName));
            }
        }
    }
    return Result::Done;
}

// --- Picture -------------------------------------------------------------------

QString TemplateParams::picturesFilePath(const QString& fileName)
{
    // The pictures folder comes from the global preferences, not from the template folder.
    return SystemPreferencies::instance()->picturesDir() + QLatin1Char('/') + fileName;
}

QString TemplateParams::pictureFullPath() const
{
    return picture.isEmpty() ? QString() : picturesFilePath(picture);
}

bool TemplateParams::setPicture(const QString& sourcePath)
{
    // The field may have been written directly: never delete through anything
    // but a bare name inside the pictures folder.
    const QString oldName = isBareFileName(picture) ? picture : QString();

    // Dropping deletes the old file as well; TemplateFiles::changePicture clears the name first
    // precisely so that this deletion does not happen.
    if (sourcePath == QLatin1String(PictureNone)) {
        if (!oldName.isEmpty())
            AtomicFile::remove(picturesFilePath(oldName));
        if (!picture.isEmpty()) {
            picture.clear();
            modified = true;
        }
        return true;
    }

    const QFileInfo source(sourcePath);
    // Canonical paths make a different path to the same file count as the current picture, so
    // nothing is copied or deleted; exists() is checked because a missing file has no canonical
    // path.
    if (!oldName.isEmpty() && source.exists()
        && source.canonicalFilePath() == QFileInfo(picturesFilePath(oldName)).canonicalFilePath())
        return true; // the current picture chosen again

    // A fresh name each time, never one that is taken.
    const QString folder = SystemPreferencies::instance()->picturesDir();
    const QString newName = copyPictureInto(sourcePath, folder, [&folder](const QString& extension) {
        // Candidates are the current milliseconds plus k with the source's extension, re-reading
        // the clock each round; a name taken by a file or a link moves on to k + 1.
        for (qint64 k = 0;; ++k) {
            const QString name = QString::number(QDateTime::currentMSecsSinceEpoch() + k) + extension;
            const QString target = folder + QLatin1Char('/') + name;
            if (!QFileInfo::exists(target) && !AtomicFile::isLink(target))
                return name;
        }
    });
    // An empty name means the copy failed: the field and the old picture file are kept.
    if (newName.isEmpty())
        return false;
    // Only now that the new copy exists is the old picture given up.
    if (!oldName.isEmpty())
        AtomicFile::remove(picturesFilePath(oldName));
    picture = newName;
    modified = true;
    return true;
}

void TemplateParams::removePicture()
{
    // Goes through the PictureNone branch, so the current picture file is deleted too.
    setPicture(QLatin1String(PictureNone));
}
