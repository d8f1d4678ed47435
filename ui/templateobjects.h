#pragma once

#include "eventsgroup.h"
#include "runstationevents.h"
#include "stationtypes.h"
#include "trainingtypes.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <QString>
#include <QTimer>

class QPainter;
class Run;
class TrainingRenderer;

// One drawing object of the course view: paints itself with its reference
// point at (x, y) and returns where the next object starts. Created without a
// Qt parent; the course view connects, lays out and deletes it.
class TemplateObject_Base : public QObject
{
    Q_OBJECT
public:
    explicit TemplateObject_Base(TrainingRenderer* pRenderer);
    ~TemplateObject_Base() override;

    virtual QPoint paint(QPainter* painter, int x, int y) = 0;
    TrainingRenderer* renderer() const { return pRenderer; }

public slots:
    virtual void onRunTimerTimeout_slot();
    virtual void onUpdateRun_slot(Run* const pRun, RunStationEvents* const pRunStationEvents);
    virtual void onIndicateStation_slot(station::TStationID nID);
    virtual void onSetCommunicationState_slot(station::TStationID nID, station::TStationCommunicationState eComState);
    virtual void onSetBatteryState_slot(station::TStationID nID, station::TStationBatteryState eState);
    virtual void onSetRFCommunicationState_slot(bool bReceivingON);

signals:
    void onUpdate_signal();

private:
    TrainingRenderer* pRenderer = nullptr;
};

// A gate: one station of the course with its live state (lit picture, link and
// battery symbol) and, for the start and finish, the trace of the sensor
// coverings of the shown run.
class TemplateObject_Full_Station_Base : public TemplateObject_Base
{
    Q_OBJECT
public:
    static constexpr int LightTimeMs = 1500;
    static constexpr int GateHeight = 130;
    static constexpr int RunnerHeight = 60;
    static constexpr int TraceWidth = 200;
    static constexpr int TraceHeight = 60;

    TemplateObject_Full_Station_Base(TrainingRenderer* pRenderer, station::TStationID nStationID);
    ~TemplateObject_Full_Station_Base() override;

    // Rebuilds the caption from the station id.
    virtual void updateLabel() = 0;
    // The horizontal room the course view reserves for the gate.
    virtual int width() const { return 0; }

    station::TStationID stationId() const { return nStationID; }
    void setStationId(station::TStationID nID);
    // False (nothing added) when an entry of the same lap exists.
    bool addEntry(int ePosition, station::TStationID nStationID, int nLap);
    const QList<TRunGate>& entries() const { return lEntries; }
    void reset();
    void addSensorInterval(quint32 nStart, quint32 nDuration);
    void setHighlighted(bool bOn);

    bool isLit() const { return bLit; }
    bool isBackward() const { return bBackward; }
    bool blink() const { return bBlink; }
    int linkState() const { return nLinkState; }
    bool isLinkUsable() const { return bLinkUsable; }
    QString batteryText() const { return sBatteryText; }
    QString batteryWarningText() const { return sBatteryWarning; }
    QColor batteryColor() const { return oBatteryColor; }
    const QList<TSensorEvent>& sensorIntervals() const { return lIntervals; }
    quint32 marker() const { return nMarker; }
    quint32 runStart() const { return nRunStart; }
    const QPixmap& gatePicture() const { return oGatePicture; }

public slots:
    void onRunTimerTimeout_slot() override;
    void onUpdateRun_slot(Run* const pRun, RunStationEvents* const pRunStationEvents) override;
    void onIndicateStation_slot(station::TStationID nID) override;
    void onSetCommunicationState_slot(station::TStationID nID, station::TStationCommunicationState eComState) override;
    void onSetBatteryState_slot(station::TStationID nID, station::TStationBatteryState eState) override;
    void onSetRFCommunicationState_slot(bool bReceivingON) override;

protected:
    // The trace box at (x, y), 200 x 60.
    void paintSensorTrace(QPainter* painter, int x, int y) const;
    // Link and battery symbol around the centre of the gate picture.
    void paintStatus(QPainter* painter, int cx, int cy) const;
    // Runner picture centred at (cx, cy), mirrored for a backward run; its width.
    int paintRunner(QPainter* painter, const QString& sPath, int cx, int cy) const;

    QTimer oLightTimer;
    bool bLit = false;
    bool bBackward = false;
    bool bBlink = false;
    QPixmap oGatePicture;
    station::TStationID nStationID = station::NoStationID;
    quint32 nRunStart = 0;
    QList<TRunGate> lEntries;
    int nLinkState = 2; // not yet known
    station::TStationBatteryState sBattery;
    QString sBatteryText;
    QString sBatteryWarning;
    QColor oBatteryColor;
    bool bLinkUsable = false;
    QList<TSensorEvent> lIntervals;
    quint32 nMarker = 0;
};

class TemplateObject_Full_StartGate : public TemplateObject_Full_Station_Base
{
    Q_OBJECT
public:
    TemplateObject_Full_StartGate(TrainingRenderer* pRenderer, Training::TStartType eStartType,
                                  Training::TRunType eRunType, station::TStationID nStationID, bool bLap);
    QPoint paint(QPainter* painter, int x, int y) override;
    void updateLabel() override;
    int width() const override { return 80; }
    QString caption() const { return sCaption; }

private:
    bool bLap = false;
    Training::TStartType eStartType = Training::StartType_None;
    Training::TRunType eRunType = Training::RunType_None;
    QString sCaption;
};

class TemplateObject_Full_FinishGate : public TemplateObject_Full_Station_Base
{
    Q_OBJECT
public:
    TemplateObject_Full_FinishGate(TrainingRenderer* pRenderer, Training::TRunType eRunType,
                                   station::TStationID nStationID);
    QPoint paint(QPainter* painter, int x, int y) override;
    void updateLabel() override;
    int width() const override { return 80; }
    QString caption() const { return sCaption; }

private:
    Training::TRunType eRunType = Training::RunType_None;
    QString sCaption;
};

class TemplateObject_Full_SimpleGate : public TemplateObject_Full_Station_Base
{
    Q_OBJECT
public:
    TemplateObject_Full_SimpleGate(TrainingRenderer* pRenderer, station::TStationID nStationID);
    QPoint paint(QPainter* painter, int x, int y) override;
    void updateLabel() override {}
    int width() const override { return 20; }
};

// A distance segment between two gates; draws no run values.
class TemplateObject_Full_SimpleDistance : public TemplateObject_Base
{
    Q_OBJECT
public:
    enum TAlignment { AlignLeft = 0, AlignRight = 1, AlignCentre = 2 };

    TemplateObject_Full_SimpleDistance(TrainingRenderer* pRenderer, int nDistance, bool bEndTicks);
    QPoint paint(QPainter* painter, int x, int y) override;

    int distance() const { return nDistance; }
    int length() const { return nLength; }
    void setLength(int nPixels) { nLength = nPixels; }
    void setTextAlignment(int eAlignment) { eTextAlignment = eAlignment; }
    // "-" for an unknown distance, else the distance with its unit.
    QString text() const;

private:
    int nDistance = 0;
    int nLength = 0;
    bool bEndTicks = false;
    int eTextAlignment = AlignCentre;
};

// The running-direction arrow below the course: 1 right, 2 both ways.
class TemplateObject_RunningArrow : public TemplateObject_Base
{
    Q_OBJECT
public:
    explicit TemplateObject_RunningArrow(TrainingRenderer* pRenderer);
    QPoint paint(QPainter* painter, int x, int y) override;

    void setWidth(int nPixels) { nWidth = nPixels; }
    int width() const { return nWidth; }
    void setKind(int eKind) { nKind = eKind; }
    int kind() const { return nKind; }

private:
    int nWidth = 0;
    int nKind = 0;
};
