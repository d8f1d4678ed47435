#pragma once

#include "connectionstate.h"
#include "igui.h"
#include "playerstable_widgets.h"
#include "tablevalues.h"
#include "templateparams.h"

#include <QMap>
#include <QString>
#include <QTimer>

#include <array>

class QLabel;
class QLayout;
class QPushButton;
class QRadioButton;
class QSpacerItem;
class QTableWidget;
class TrainingPlayerItem;
class TrainingPlayersHandler;

// The results area of the main window: one row per person of the training, one
// block of columns per run (total, rest, splits) in time or speed, the START /
// PAUSE / STOP TEST buttons with the measuring status, and the radio groups that
// choose the value kind and the split columns. Reads everything from the
// training; owns none of the widgets it drives.
class PlayersTable : public iGui
{
    Q_OBJECT
public:
    // Pointers into the main window's form; the four tables with their spacers
    // and layouts (the inherited part) are handed on to PlayersTable_Widgets.
    struct TWidgets : PlayersTable_Widgets::TWidgets
    {
        QPushButton* pushButton_Meassurement_START = nullptr;
        QPushButton* pushButton_Meassurement_STOP = nullptr;
        QPushButton* pushButton_Meassurement_StopTest = nullptr;
        QRadioButton* radioButton_TrainingTableMode_Time = nullptr;
        QRadioButton* radioButton_TrainingTableMode_Speed = nullptr;
        QRadioButton* radioButton_TrainingTableMode_Power = nullptr;
        QRadioButton* radioButton_TrainingTableInterim_FinalOnly = nullptr;
        QRadioButton* radioButton_TrainingTableInterim_Sums = nullptr;
        QRadioButton* radioButton_TrainingTableInterim_Individual = nullptr;
        QLabel* label_MeassuringStatus = nullptr;
        QLabel* label_MeassuringNote = nullptr;
    };

    // Every pointer of the record must be set.
    PlayersTable(const TWidgets* pWidgets, QObject* parent = nullptr);
    ~PlayersTable() override;

    // After all connections exist: headers, then the current modes are announced.
    void init();
    // The settings changed (units): refresh.
    void onPreferencesUpdate();

    // False (nothing changes) for a value outside 0..2; else the radio button,
    // the mode and the table follow, and the mode is announced.
    bool setDisplayMode(TableValues::DisplayMode eMode);
    bool setInterimMode(TableValues::InterimMode eMode);

    TableValues::DisplayMode displayMode() const { return eDisplayMode; }
    TableValues::InterimMode interimMode() const { return eInterimMode; }
    bool isTestRun() const { return bTestRun; }
    // The layout object of the four tables; the main window sends it its resizes.
    PlayersTable_Widgets* tableWidgets() const { return pTableWidgets; }

signals:
    // The result is not used.
    bool on_SetDisplayMode_signal(TableValues::DisplayMode eMode);
    bool on_SetInterimMode_signal(TableValues::InterimMode eMode);

public slots:
    void onRefresh_slot();
    // One person's runs changed: that row only.
    void onRefreshPlayer_slot(uint nPlayerID);
    // The rest clock counted: that person's rest cell only.
    void onPlayerRestTime_slot(uint nPlayerID, int nSeconds);
    void onCreateTemplate_slot(TemplateParams oTemplateParams);
    void onMeassuringStateChange_slot(Training::TMeassuringState eState);
    void onStartMeassurement_slot(uint nTimeOfStart);
    // A run that gets no time, and why: shown until the next such note or
    // until measuring is started or paused.
    void onRunNote_slot(QString sText);
    void onFinishMeassurement_slot(uint nDuration);
    void onRFCommandChange_slot(Training::TConnection_command eCommand);
    void onHiglightPlayer_slot(uint nID);
    void onJumpToPlayerRun_slot(uint nPlayerID, int nRun);
    // A runner ahead of the current person finished: the row and its time come
    // into view; the highlight stays with the person who runs.
    void onRunAheadFinished_slot(uint nPlayerID, int nRun);
    void onKeyPressed_slot(int nKey);
    void on_tableWidgets_Data_cellClicked_slot(int row, int nMasterColumn, int nSubColumn);
    void on_tableWidgets_Player_cellClicked_slot(int row);
    void onPushButton_Start_clicked_slot();
    void onPushButton_Stop_clicked_slot();
    void onPushButton_StopTest_clicked_slot();
    void onTimer_StartButton_slot();
    void onDeleteRuns_slot(PlayersTable_Widgets::TSelectedRunsList lSelectedRuns);

private:
    // The training's persons handler; null while no training engine exists.
    static TrainingPlayersHandler* players();

    void buildHeaders();
    void refresh();
    // True while the laid-out columns and rows still fit the template, the
    // split columns and the persons in table order.
    bool layoutFits(const TrainingPlayersHandler* pPlayers) const;
    // The person's item in this row of the table, or null when the table is
    // not in step with the training for that person.
    TrainingPlayerItem* itemInRow(uint nPlayerID, int& nRow) const;
    void fillRow(int nRow, TrainingPlayerItem* pItem, TrainingPlayersHandler* pPlayers);
    // Marks the person's row in the names column; the row, or -1 when the person
    // has none.
    int highlightPlayerRow(uint nPlayerID);
    void fillRestCell(int nRow, int nRun, const TrainingPlayersHandler* pPlayers, bool bKnown, int nRestMs);
    QString formatRunValue(const TrainingPlayerItem* pItem, int nRun, TrainingPlayersHandler* pPlayers) const;
    // The radio buttons of the display modes and of the split modes, each
    // indexed by its mode's value.
    typedef std::array<QRadioButton*, 3> TModeButtons;
    TModeButtons displayModeButtons() const;
    TModeButtons interimModeButtons() const;
    // A button that becomes checked chooses its mode.
    template <typename Mode>
    void connectModeButtons(const TModeButtons& aButtons, bool (PlayersTable::*choose)(Mode));
    // Both mode setters: a new mode is checked, taken and announced before the
    // table is laid out again; the mode in force is announced in every case.
    template <typename Mode>
    bool chooseMode(Mode eMode, Mode& eCurrent, const TModeButtons& aButtons, bool (PlayersTable::*announce)(Mode));
    void updateSpeedAvailability();
    void updateStatus();
    // The note beside the status: the distances that make speeds imprecise, or
    // that the person who runs next has no run left.
    void updateNote();
    QString sRunNote;
    void setStartButtonVisible(bool bVisible);

    TemplateParams* pTemplate = nullptr;
    TableValues::DisplayMode eDisplayMode = TableValues::DisplayMode_NotSet;
    TableValues::InterimMode eInterimMode = TableValues::InterimMode_NotSet;
    TableValues::InterimMode eSavedInterimMode = TableValues::InterimMode_NotSet;
    bool bSplitsAvailable = false;
    TWidgets sWidgets;
    QMap<int, uint> mRowToPlayer;
    QMap<uint, int> mPlayerToRow;
    QTimer oBlinkTimer;
    bool bBlinkPhase = false;
    int nHighlightedRow = -1;
    Training::TMeassuringState eMeassuringState = static_cast<Training::TMeassuringState>(0);
    bool bTestRun = false;
    PlayersTable_Widgets* pTableWidgets = nullptr;
    bool bRestColumn = false;
    int nFirstSplitColumn = 0;
    int nSplitColumns = 0;
    // Set by a new template or a mode change: the next refresh lays the table out
    // anew instead of updating the cells in place.
    bool bLayoutStale = true;
};
