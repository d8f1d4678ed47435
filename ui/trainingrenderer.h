#pragma once

#include "connectionstate.h"
#include "helpers.h"
#include "runstationevents.h"
#include "stationtypes.h"
#include "tablevalues.h"
#include "templateparams.h"

#include <QElapsedTimer>
#include <QFont>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <memory>

class QPainter;
class Run;
class TemplateObject_Base;
class TemplateObject_Full_Station_Base;
class TemplateObject_RunningArrow;
class TrainingPlayerItem;

// The course view in the middle of the main window: draws the template's course
// (a straight row of gates, or an oval for a lap run), follows the run of the
// current person live, keeps a clock in tenths while it runs, and feeds the
// stopwatch window through its onClockWindow_ signals.
class TrainingRenderer : public QWidget
{
    Q_OBJECT
public:
    explicit TrainingRenderer(QWidget* parent = nullptr);
    ~TrainingRenderer() override;

    QSize minimumSizeHint() const override;

    // The course is laid out for a view 246 pixels high (the course view's
    // designed height). A lower view, as the splitter above the results table
    // makes it, draws the same course whole, scaled down where it must be; the
    // canvas is the area the course is laid out in, in its own pixels.
    qreal canvasScale() const;
    int canvasWidth() const;
    int canvasHeight() const;

    // For tests and the drawing objects.
    const QList<TemplateObject_Base*>& objects() const { return lObjects; }
    TemplateObject_RunningArrow* arrow() const { return pArrow; }
    int gatesWidth() const { return nGatesWidth; }
    bool isForward() const { return bForward; }
    bool isRunInProgress() const { return bRunInProgress; }
    int currentLap() const { return nCurrentLap; }
    QString personText() const { return sPersonText; }
    QString timeText() const { return sTimeText; }
    bool isClockRunning() const { return oClockTimer.isActive(); }
    // The time shown is a finish that a late report may still change.
    bool isTimeProvisional() const;
    Run* runCopy() const { return pRunCopy; }
    TrainingPlayerItem* person() const { return pPerson; }

signals:
    void onUpdateRun_signal(Run* const pRun, RunStationEvents* const pRunStationEvents);
    void onIndicateStation_signal(station::TStationID nID);
    void onSetStationsCommunicationState_signal(station::TStationID nID,
                                                station::TStationCommunicationState eComState);
    void onSetStationBatteryState_signal(station::TStationID nID, station::TStationBatteryState eState);
    void onSetRFCommunicationState_signal(bool bReceivingON);

    void onClockWindow_ClockUpdate_signal(int nTime, bool bFullHundreds, double fSpeed, bool bSpeedValid);
    void onClockWindow_PlayerUpdate_signal(QString sText);
    void onClockWindow_RunInfoUpdate_signal(int nRunId, int nRunsCount);
    void onClockWindow_TempoInfoUpdate_signal(bool bHasTempo, TSpeed nTempo);
    void onClockWindow_LapInfoUpdate_signal(int nActLap, int nNrOfLaps);
    void onClockWindow_InterimValuesUpdate_signal(QString& sTitleLeft, QString& sTextLeft, QString& sTitleRight,
                                                  QString& sTextRight, bool bShowRight);
    void onClockWindow_Clear_signal();

public slots:
    void onCreateTemplate_slot(TemplateParams oTemplateParams);
    void onUpdate_slot();

    void onUpdateRun_slot(Run* const pRun, RunStationEvents* const pRunStationEvents);
    // A run changed outside its measurement (a late report): shown anew when it is the shown one.
    void onRunChanged_slot(Run* const pRun, RunStationEvents* const pRunStationEvents);
    void onUpdatePlayer_slot(TrainingPlayerItem* const pPlayerItem);
    void onUpdateRun_TempoInfo_slot(TSpeed fSpeed);
    void onIndicateStation_slot(station::TStationID nID);
    void onSetStationsCommunicationState_slot(station::TStationID nID,
                                              station::TStationCommunicationState eComState);
    void onSetStationBatteryState_slot(station::TStationID nID, station::TStationBatteryState eState);
    void onRFMaster_ConnectionStateChange_slot(Training::TConnection_state eState);
    void onSetDisplayMode_slot(TableValues::DisplayMode eMode);
    void onSetInterimMode_slot(TableValues::InterimMode eMode);
    void onClear_slot();
    void onRunTimerTimeout_slot();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // What the header line and the stopwatch's info line show.
    struct TRunInfo
    {
        bool bPerson = false;
        int nRun = -1;      // 1-based, -1 none
        int nRuns = -1;
        bool bTempo = false;
        TSpeed fTempo = 0;
        bool bLap = false;  // a lap course with at least two laps and a run in progress
        int nLap = -1;
        int nLaps = -1;
    };

    void buildStraightCourse(const TemplateParams& t);
    void buildLapCourse(const TemplateParams& t);
    void removeObjects();
    void resetObjects();
    void connectStationObject(TemplateObject_Full_Station_Base* pGate);
    void connectDistanceObject(TemplateObject_Base* pDistance);
    void appendGate(TemplateObject_Full_Station_Base* pGate);

    void paintStraightCourse(QPainter* painter);
    void paintLapCourse(QPainter* painter);
    void paintCourseLine(QPainter* painter);
    void paintRunHeader(QPainter* painter, const TRunInfo& info);
    void paintPlayerBox(QPainter* painter, const TRunInfo& info);
    // The person's name elided to the width the view has for it beside the
    // header texts of info.
    QString shownPersonText(const TRunInfo& info) const;

    TRunInfo runInfo() const;
    // Sends run, lap and tempo to the stopwatch. Called by every slot that may
    // change them, never by a paint: the stopwatch must stay right with the
    // main window minimised, and a repaint is no change.
    void announceRunInfo();

    bool swapEndGates(bool bForward);
    void startRunTimer();
    void setClockTime(int ms, bool bFullHundreds, double fSpeed, bool bSpeedValid);
    void resetClock();
    void stopRun();
    void setPersonText(const QString& sText);
    void updateInterimValues();
    void updateInterimTimes();
    void updateInterimSpeeds();

    QList<TemplateObject_Base*> lObjects;
    TemplateObject_RunningArrow* pArrow = nullptr;
    std::unique_ptr<TemplateParams> pTemplate;
    QString sPersonText = QStringLiteral("PlayerName");
    QString sTimeText = QStringLiteral("PlayerTime");
    // A monotonic clock: a wall-clock adjustment mid-run must not jump the time.
    QElapsedTimer oRunStart;
    // The radio link is up (connected or receiving); new gates start from it.
    bool bLinkUsable = false;
    QTimer oClockTimer;
    QFont oFont20;
    QFont oFont16;
    QFont oFont14;
    bool bForward = true;
    bool bRunInProgress = false;
    quint32 nShownStartStamp = 0;
    int nGatesWidth = 0;
    // The kind of course the objects were built for (-1 none): painting follows
    // it, not a later template whose types are unset.
    int eBuiltRunType = -1;
    int nCurrentLap = 0;
    TableValues::DisplayMode eDisplayMode = TableValues::DisplayMode_NotSet;
    TableValues::InterimMode eInterimMode = TableValues::InterimMode_NotSet;
    Run* pRunCopy = nullptr;
    // The engine's run that pRunCopy copies; null when it is gone.
    QPointer<Run> pShownRun;
    QMetaObject::Connection oShownRunGone;
    TrainingPlayerItem* pPerson = nullptr;
};
