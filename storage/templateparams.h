#pragma once

#include "resultcodes.h"
#include "trainingtypes.h"

#include <QMetaType>
#include <QString>

#include <cstdint>

class QDomDocument;
class QDomElement;
class QDomNode;

// The record of a training template: the gates of the course in course order with
// the distances between them, the run rules, the tempo table, a name, a note and a
// picture. A plain value type, copied whole in signals; the template editor reads
// and writes its fields directly and goes through the setters where a limit applies.
class TemplateParams
{
public:
    static constexpr int MaxStations = 10;
    // A lap run has its gates once per lap: the bound keeps a hand-edited
    // file from making millions of them.
    static constexpr int MaxNrOfLaps = 99;
    static constexpr int TempoTableSize = 249;
    static constexpr uint8_t NoGate = 255;
    static constexpr int NoPosition = 255;
    static constexpr int FinishPosition = 9;
    static_assert(FinishPosition + 1 == MaxStations, "the finish is the last position a slot can take");
    // Gate ids are radio addresses 0..MaxGateId.
    static constexpr int MaxGateId = 9;
    // The id of the finish gate of a common or shuttle run.
    static constexpr uint8_t FinishGateId = MaxGateId;
    // Marker handed to setPicture to drop the picture.
    static const char* const PictureNone;

    struct TStationSlot {
        uint8_t id;       // gate (station) radio address, 255 = no gate
        int32_t distance; // distance from this gate to the next, -1 = not set
    };

    explicit TemplateParams(const QString& folder = QString());

    void reset();

    // Setters; a refused call (false) changes nothing. A change sets the modified mark.
    bool setNrOfStation(uint n);
    bool setGateId(uint index, uint8_t id);
    bool clearGateId(uint8_t id);
    bool setDistance(uint index, uint value);
    bool setTempo(uint index, float speed);
    void setName(const QString& text);
    void setNote(const QString& text);
    void setNrOfRuns(int n);
    void setRestTime(int seconds);
    void setAudioEnabled(bool bEnabled);
    void setTempoEnabled(bool bEnabled);
    void setLapRunNrOfLaps(int n);   // below 1 is stored as 1
    void setTotalDistance(int value);
    void setStartType(Training::TStartType eType);
    void setRunType(Training::TRunType eType);
    void setModified(bool bModified) { modified = bModified; }
    // Completes the single missing segment distance from the total distance.
    bool fillMissingDistance();
    // Gives the course n gates (1..maxGateCount of the run type, or MaxStations
    // without one; false and no change otherwise).
    // A single gate is the start and finish of a lap run: it takes id 0 and the
    // lap distance. With more gates and a run type, a common or shuttle run has
    // its finish (id 9) in the last slot; a slot coming back into use keeps its
    // id unless an earlier gate holds it, and a slot without an id takes its own
    // index when that is free; the slot behind the last gate has no distance.
    // The caller makes a single gate a lap run.
    bool reshapeCourse(int n, int nLapDistance);

    // Queries.
    int gateId(uint index) const;
    int distance(uint index) const;
    int indexOfGateId(uint8_t id) const;
    // An id the gate of slot nSlot may take: within 0..MaxGateId and held by no
    // other gate of the course (nSlot -1: by no gate at all). Two gates with one
    // id could not be told apart on the radio.
    bool isFreeGateId(int id, int nSlot = -1) const;
    // The one numbering of the course: the course role of slot index, 0 start,
    // 1..8 intermediate, 9 finish (the last slot of every run but a lap run),
    // 255 none. A lap run has no finish, so a slot that would reach its
    // position has none.
    int positionOfSlot(int index) const;
    bool tempo(uint index, float& out) const;
    // A gate count the run type can be measured with, a start type and a run type.
    bool isUsableCourse() const;
    // The gate counts each run type can be measured with, the one rule for the
    // editor, the record and the stations: a common or shuttle run has a start,
    // up to eight intermediate gates and a finish (2..10); a lap run has no
    // finish, so a start and up to eight intermediate gates (1..9). 0 and 0 for
    // anything else.
    static int minGateCount(int eRunType);
    static int maxGateCount(int eRunType);
    static bool isMeasurableGateCount(int eRunType, int nGates);
    // A gate count only a lap run can be measured with: a single gate is its
    // start and finish in one.
    static bool isLapRunOnlyGateCount(int nGates);
    int sumOfDistances() const;
    int remainingDistance() const;

    // Plain getters.
    int getNrOfStation() const { return nrOfStation; }
    int getNrOfRuns() const { return nrOfRuns; }
    int getTotalDistance() const { return totalDistance; }
    int getLapRunNrOfLaps() const { return lapRunNrOfLaps; }
    const QString& getNote() const { return note; }
    const QString& getName() const { return name; }
    int getRestTime() const { return restTime; }
    Training::TStartType getStartType() const { return startType; }
    Training::TRunType getRunType() const { return runType; }
    bool isModified() const { return modified; }

    // Template file.
    QString templateFilePath(const QString& baseName) const;
    TResult save(const QString& baseName);
    TResult saveToFile(const QString& path);
    // bApplySettings: whether the file's settings element is put into force.
    // Listing templates reads files with false so the running units stay.
    TResult loadFromFile(const QString& path, bool bApplySettings = true);
    TResult writeXml(QDomDocument& document, QDomElement& parent) const;
    // Reads the template element's details; with bApplySettings, and only when
    // they read, the settings element it carries is put into force too.
    TResult readXml(const QDomNode* parent, bool bApplySettings = true);
    // Puts the settings element of a template element into force (units,
    // station filter, external display): for a template read without them,
    // once everything read alongside it has read as well.
    static void applySettings(const QDomNode* parent);

    // Picture, kept in the pictures folder of the settings under `picture`.
    static QString picturesFilePath(const QString& fileName);
    QString pictureFullPath() const;
    bool setPicture(const QString& sourcePath);
    void removePicture();
    // Fields, in declaration order.
    QString folder;
    TStationSlot stations[MaxStations];
    float tempoTable[TempoTableSize];
    int32_t nrOfStation = 0;
    int32_t nrOfRuns = 0;
    int32_t totalDistance = -1;
    int32_t lapRunNrOfLaps = 1;
    bool tempoEnabled = false;
    QString note;
    QString name;
    QString picture;
    int32_t restTime = 0;
    int32_t normalStartResetTimeout = 2000;
    bool audioEnabled = false;
    Training::TStartType startType = Training::StartType_None;
    Training::TRunType runType = Training::RunType_None;
    bool modified = false;

private:
    // The used slots, bounded to the table even when the count was set directly.
    int usedSlots() const;
    int lapsDivisor() const;
    // Sum of the n-1 segment distances of n gates; -1 when one is not set.
    qint64 segmentsSum(int n) const;
    TResult readDetails(const QDomElement& details);
};

Q_DECLARE_METATYPE(TemplateParams)
