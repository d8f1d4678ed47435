#pragma once

#include <QString>

#include <cstdint>
#include <functional>

// A speed in the selected speed unit.
typedef float TSpeed;

// --- Time texts -------------------------------------------------------------
// "m:ss.zzz min" / "m:ss min" from one minute on, "s.zzz s" / "s s" below; a
// negative time is "-" followed by the text of its absolute value.
// bRoundTo100ms cuts the milliseconds down to whole tenths of a second.
QString formatTime(int ms, bool bShowMs, bool bRoundTo100ms);
// "mm:ss.zzz" (the minutes grow past two digits when needed).
QString formatClockTime(int ms, bool bRoundTo100ms);

// --- Speed ------------------------------------------------------------------
// Unit values as the settings hold them (0/1 each); the distance and speed unit
// are those of the system in force.
namespace SpeedUnits {
constexpr int Metric = 0;
constexpr int Imperial = 1;
constexpr int Metre = 0, Kilometre = 1;          // metric distance
constexpr int MetrePerSecond = 0, KmPerHour = 1;  // metric speed
constexpr int Mile = 0, Yard = 1;                 // imperial distance
constexpr int MilePerHour = 0, YardPerSecond = 1; // imperial speed
} // namespace SpeedUnits

// Speed of a distance (in the distance unit) covered in the given seconds, in the
// speed unit; 0 when the distance or the time is 0. Unknown unit values give d / t.
// The two-argument forms that read the units from the settings live with the
// settings service (speedcomputation.h).
double computeSpeed(double distance, double seconds, int eSystem, int eDistanceUnit, int eSpeedUnit);
// The same times 1000, truncated toward zero and bounded to the int range.
int computeSpeedMilli(double distance, double seconds, int eSystem, int eDistanceUnit, int eSpeedUnit);
// A distance in the given units, in metres (an unknown unit counts as metres or yards).
double distanceInMetres(double distance, int eSystem, int eDistanceUnit);

// --- Text forms used in the XML files ----------------------------------------
// Set out and return true for a known value; leave out untouched otherwise.
bool startTypeToText(int type, QString& out);
bool runTypeToText(int type, QString& out);
bool stationFilterToText(int filter, QString& out);
// These first replace text with its trimmed, lower-cased form (in place).
// Unknown text: out -1 (start and run type) or 0 (station filter) and false.
bool textToStartType(QString& text, int& out);
bool textToRunType(QString& text, int& out);
bool textToStationFilter(QString& text, int& out);

// Deletes the objects in the order given and clears each pointer right after
// its object goes, so that a later destructor finds no dangling pointer.
template <typename... T>
void deleteInOrder(T*&... pointers)
{
    ((delete pointers, pointers = nullptr), ...);
}

// value := lo when below lo, else hi when above hi.
void clampValue(uint& value, uint lo, uint hi);

// A new record id: the clock's milliseconds since the epoch cut to 32 bits,
// counted up past the ids isTaken names and past 0, which means "no id".
uint32_t newClockId(const std::function<bool(uint32_t)>& isTaken);

// --- Folders and files -------------------------------------------------------
// Creates the folder with its missing parents; true when it exists afterwards.
bool ensureFolder(const QString& path);
bool isExistingFile(const QString& path);
// True for a file of that name, and for a symbolic link of that name (dangling
// or not); a folder of that name is no file.
bool isFileInFolder(QString folder, const QString& name);
// Text from a user or a file (a group label, a template or person name) made
// fit to be one component of a file path: path separators, control characters
// and the characters Windows refuses (\ / : * ? " < > |) become "_", so does
// every "..", and a lone "." becomes "_"; the result is cut to at most
// MaxFileNamePartBytes UTF-8 bytes, never inside a character. Names the name
// validators allow (letters, digits, blanks, "_", "-") pass unchanged unless
// they are that long. Empty text stays empty: callers leave such a part out.
constexpr int MaxFileNamePartBytes = 100;
QString safeFileNamePart(const QString& text);
// A file name alone, naming a file inside its folder and nothing else: not
// empty, not "." and with no "..", "/", "\" or ":".
bool isBareFileName(const QString& name);
// Two paths naming one file: the same canonical path, or (on a file system that
// ignores letter case) names that differ only in case where the folder does not
// list both.
bool isSameFile(const QString& pathA, const QString& pathB);
// Copies a picture into folder (empty: the working folder) under the name
// targetName gives for the source's extension (".png", taken from the file name
// only), through the checked write path. Refused with a log line: a source that
// cannot be read, a file name without extension, a target name that is no bare
// file name. A target that already is the source is kept as it is. Returns the
// bare target name; empty when nothing was copied.
QString copyPictureInto(const QString& sourcePath, const QString& folder,
                        const std::function<QString(const QString& extension)>& targetName);

// --- Body measures (every conversion truncates) ------------------------------
void cmToFeetInches(int cm, int& feet, int& inches);
int feetInchesToCm(int feet, int inches);
float kgToLbs(float kg);
float lbsToKg(float lbs);
