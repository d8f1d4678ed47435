#pragma once

#include "systempreferences.h"
#include "singleinstance.h"

#include <QDateTime>
#include <QDomDocument>
#include <QDomElement>
#include <QDomNode>
#include <QMutexLocker>
#include <QObject>
#include <QPair>
#include <QRecursiveMutex>
#include <QString>

// The user's settings: units, station filter, radio norm and channel, external
// display, beep signals and the data paths. One per process; loaded once from
// settings.dat in the working directory, saved at once by every setter that
// changes a value. Every load, successful element read and save is announced
// with onSystemPreferenciesUpdate_signal.
class SystemPreferencies : public QObject
{
    Q_OBJECT
public:
    // The file in the working directory.
    static const char* const SettingsFileName; // "settings.dat"
    // What the user is told when a change could not be written (the store then
    // keeps the previous values).
    static QString notWrittenMessage();

    // Creates the service on the first call with the given parent; later calls
    // return it and ignore the argument.
    static SystemPreferencies* instance(QObject* parent = nullptr);
    ~SystemPreferencies() override;

    // Defaults, then settings.dat when it reads cleanly (defaults again when it
    // does not); never writes the file. Emits the update signal at the end.
    void load();
    // The default record; creates the five data folders.
    void setDefaults();
    // Writes settings.dat with the beep settings and emits the update signal,
    // also when writing fails. Returns the write result (2 or 16).
    int save();

    // At start: removes the temporary files of writes a crash cut short
    // (AtomicFile::removeLeftovers) from the working folder and every data
    // folder, those written before the given moment only. Returns how many.
    int removeUnfinishedWrites(const QDateTime& oBefore) const;

    // --- Getters (each a locked copy) ---
    bool isMetric() const;
    SystemPreferences::TMeassurementSystem measurementSystem() const;
    SystemPreferences::TStationFilter stationFilter() const;
    QPair<RFCom::TRFCountryNorm, int> rfConfig() const;
    SystemPreferences::TExtDisplaySettings extDisplaySettings() const;
    SystemPreferences::TBeepSettings beepSettings() const;
    int audioStartLongMinimalTime() const;
    SystemPreferences::TSystemSettings values() const;
    SystemPreferences::TSystemPreferenciesValues allValues() const;

    QString templatesDir() const;
    QString picturesDir() const;
    QString playersDir() const;
    QString groupsFile() const;
    QString rfidFile() const;
    QString trainingsDir() const;
    QString exportDir() const;

    // "m", "km", "mi", "yd"; "-" for a system or unit value out of range.
    QString distanceUnitText() const;
    // "m/s", "km/h", "mph", "yd/s"; "-" for a value out of range.
    QString speedUnitText() const;
    // The same texts for any system and unit, not only those in force (the
    // settings dialog labels the units of both systems).
    static QString distanceUnitText(int eSystem, int eUnit);
    static QString speedUnitText(int eSystem, int eUnit);
    // The distance unit text in brackets, e.g. "[m]".
    QString distanceUnitLabel() const;

    // --- Setters: an equal value does nothing (false); a new one is stored and
    // saved (true). When settings.dat cannot be written the old values are put
    // back and the answer is false; the update signal is emitted all the same so
    // the views show what is kept. The radio setters
    // refuse a norm outside 0..4 or a channel outside 0..3 with false: such a
    // value could not be saved and would stop every later save.
    bool setMeasurementSystem(int eSystem);
    bool setRFNorm(RFCom::TRFCountryNorm eNorm);
    bool setRFChannel(int nChannel);
    bool setValues(const SystemPreferences::TSystemSettings& sValues);
    bool setExtDisplaySettings(const SystemPreferences::TExtDisplaySettings& sSettings);
    bool setBeepSettings(const SystemPreferences::TBeepSettings& sSettings);

    // --- The "SystemPreferencies" element and settings.dat (status codes 2, 16,
    // 0x80000000) ---
    // Appends "MeassurementSystem", optionally "BeepSettings", "RFConfig" and
    // "ExternalDisplay" to parent; 16 when a value cannot be written.
    int writeXml(QDomDocument& doc, QDomElement& parent, bool bWithBeepSettings) const;
    // Reads the children of parent (its own name is not checked) into a working
    // copy and commits it only when every rule holds, then emits the update
    // signal. Templates pass bReadBeepSettings false and bSkipRFConfig true.
    int readXml(const QDomNode& parent, bool bReadBeepSettings, bool bSkipRFConfig);
    static int writeBeepSignalXml(QDomElement& element, const SystemPreferences::TBeepSignalSettings& block);
    static int readBeepSignalXml(const QDomElement& element, SystemPreferences::TBeepSignalSettings& block);
    int readFile(const QString& path, bool bReadBeepSettings);
    int writeFile(const QString& path, bool bWithBeepSettings) const;

signals:
    void onSystemPreferenciesUpdate_signal();

private:
    explicit SystemPreferencies(QObject* parent);
    // Stores the block when it differs and saves; the common part of the setters.
    bool storeAndSave(const SystemPreferences::TSystemSettings& sNew);
    // A copy of one field, taken under the lock: the getters' common part.
    template <typename T>
    T lockedCopy(T SystemPreferences::TSystemPreferenciesValues::*pField) const
    {
        QMutexLocker locker(&oMutex);
        return sPreferences.*pField;
    }

    friend class SingleInstance<SystemPreferencies>;

    // Keeps a copy of a settings file that load() could not read, once, before
    // a save may replace it; false (logged) while no copy can be made.
    bool keepUnreadCopy();
    // settings.dat written, after that copy: the one way the settings reach it.
    int writeOwnFile();

    mutable QRecursiveMutex oMutex;
    SystemPreferences::TSystemPreferenciesValues sPreferences;
    // The settings file load() could not read and its kept copy (GUI thread only).
    QString sUnreadFile;
    QString sUnreadCopy;
};
