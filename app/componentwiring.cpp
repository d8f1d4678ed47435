#include "componentwiring.h"

#include "admincenter.h"
#include "applicationstatehandler.h"
#include "checkedconnect.h"
#include "dataexporter.h"
#include "leaderboarddialog.h"
#include "mainwindow.h"
#include "playersdatabase.h"
#include "playersselector_tree.h"
#include "playerstable.h"
#include "portremovalwatcher.h"
#include "rf_master.h"
#include "rfcomwidgets.h"
#include "rfidmanager.h"
#include "serialchecker.h"
#include "stationhandler.h"
#include "systempreferencies.h"
#include "templateeditor.h"
#include "traininghandler.h"
#include "trainingplayershandler.h"
#include "trainingrenderer.h"
#include "trainingui.h"

#include <QByteArray>

bool ComponentWiring::connect(const QObject* sender, const char* signal, const QObject* receiver, const char* method)
{
    ++nRows;
    const QByteArray qsWhere = "Wiring row " + QByteArray::number(nRows);
    const bool bConnected = connectChecked(sender, signal, receiver, method, Qt::AutoConnection, qsWhere.constData());
    if (!bConnected)
        ++nFailed;
    return bConnected;
}

void ComponentWiring::connectApplicationState(ApplicationStateHandler* pState, TrainingHandler* pTraining,
                                              MainWindow* pWindow, PlayersDatabase* pDatabase)
{
    connect(pState, SIGNAL(onAppStateChange_signal(AppState::TAppStateFlags)), pTraining,
            SLOT(onApplicationStateChange_slot(AppState::TAppStateFlags)));
    connect(pState, SIGNAL(onAppStateChange_signal(AppState::TAppStateFlags)), pWindow,
            SLOT(onApplicationStateChange_slot(AppState::TAppStateFlags)));
    connect(pState, SIGNAL(onAppStateChange_signal(AppState::TAppStateFlags)), pDatabase,
            SLOT(onApplicationStateChange_slot(AppState::TAppStateFlags)));
    connect(pState, SIGNAL(onMouseCoursorChange_signal(bool)), pWindow, SLOT(onMouseCoursorChange_slot(bool)));
}

void ComponentWiring::connectPersonsData(PlayersDatabase* pDatabase, RFIDManager* pTags,
                                         PlayersSelector_Tree* pSelector, TrainingPlayersHandler* pPersons)
{
    connect(pDatabase, SIGNAL(onRefreshGroups_signal()), pSelector, SLOT(onRefresh_slot()));
    connect(pDatabase, SIGNAL(onRefreshPlayers_signal()), pSelector, SLOT(onRefresh_slot()));
    connect(pDatabase, SIGNAL(onRefreshPlayers_signal()), pPersons, SLOT(onPersonsChanged_slot()));
    connect(pTags, SIGNAL(onRefreshView_signal()), pSelector, SLOT(onRefresh_slot()));
}

void ComponentWiring::connectAdminCenter(PlayersDatabase* pDatabase, AdminCenter* pAdminCenter)
{
    connect(pDatabase, SIGNAL(onRefreshGroups_signal()), pAdminCenter, SLOT(onRefreshGroups_slot()));
    connect(pDatabase, SIGNAL(onRefreshPlayers_signal()), pAdminCenter, SLOT(onRefreshPlayers_slot()));
}

void ComponentWiring::connectTrainingCommands(MainWindow* pWindow, TrainingHandler* pTraining,
                                              SystemPreferencies* pPreferencies)
{
    TrainingPlayersHandler* pPersons = pTraining->trainingPlayersHandler();
    TrainingUI* pCommands = pWindow->trainingUI();
    connect(pPersons, SIGNAL(onPlayerSelectorTree_SelectGroupPlayers_signal(GroupPlayerCombIdList)),
            pWindow->playersSelector(), SLOT(onSelectGroupPlayers_slot(GroupPlayerCombIdList)));
    connect(pPersons, SIGNAL(onSetTrainingDataTime_signal(QDateTime, bool)), pCommands,
            SLOT(onSetTrainingDataTime_slot(QDateTime, bool)));
    connect(pWindow, SIGNAL(onResetMeassurement_signal()), pTraining, SLOT(onResetMeassurement_slot()));
    connect(pPreferencies, SIGNAL(onSystemPreferenciesUpdate_signal()), pTraining,
            SLOT(onSystemPreferenciesUpdate()));
    connect(pWindow, SIGNAL(onFinishProcesses_Signal()), pTraining, SLOT(onFinishProcessesOrder_slot()));
    connect(pTraining, SIGNAL(onProcessesFinished_signal()), pWindow, SLOT(onCloseApplication_slot()));
    connect(pCommands, SIGNAL(onOpenTrainingFromFile_signal(QString)), pTraining,
            SLOT(onTrainingOpenFile_slot(QString)));
    // A training file the user chose that cannot be opened is reported in the window's message box.
    pWindow->registerController(pTraining);
    connect(pPreferencies, SIGNAL(onSystemPreferenciesUpdate_signal()), pWindow,
            SLOT(onSystemPreferenciesUpdate_slot()));
}

void ComponentWiring::connectReport(TrainingUI* pCommands, DataExporter* pExporter, MainWindow* pWindow)
{
    connect(pCommands, SIGNAL(onExportDataToXLSToFile_signal(QString)), pExporter,
            SLOT(onExportDataToXLS_slot(QString)));
    connect(pExporter, SIGNAL(onShowMessage_signal(GUI::TMessageBoxType, QString, QString)), pWindow,
            SLOT(onShowMessage_slot(GUI::TMessageBoxType, QString, QString)));
}

void ComponentWiring::connectTemplate(TemplateEditor* pEditor, TrainingHandler* pTraining, TrainingRenderer* pRenderer,
                                      PlayersTable* pTable)
{
    connect(pEditor, SIGNAL(onApplyTemplate_signal(TemplateParams)), pTraining,
            SLOT(onCreateNewTraining_slot(TemplateParams)));
    connect(pTraining, SIGNAL(on_setTemplate_signal(TemplateParams)), pEditor,
            SLOT(on_setTemplate_slot(TemplateParams)));
    connect(pEditor, SIGNAL(onApplyTemplate_signal(TemplateParams)), pRenderer,
            SLOT(onCreateTemplate_slot(TemplateParams)));
    connect(pEditor, SIGNAL(onApplyTemplate_signal(TemplateParams)), pTable,
            SLOT(onCreateTemplate_slot(TemplateParams)));
}

void ComponentWiring::connectRadio(RFComWidgets* pRadio, TrainingHandler* pTraining, MainWindow* pWindow,
                                   TrainingRenderer* pRenderer, PlayersTable* pTable)
{
    RF_master* pLink = pTraining->rfMaster();
    connect(pRadio, SIGNAL(onRFCommandChange_signal(Training::TConnection_command)), pTraining,
            SLOT(onRFCommandChange_slot(Training::TConnection_command)));
    connect(pRadio, SIGNAL(onRFParametersChange_signal(RFCom::TRFCountryNorm, int)), pLink,
            SLOT(onRFParametersSet_slot(RFCom::TRFCountryNorm, int)));
    connect(pRadio, SIGNAL(onSetReceiverSN_signal(QString)), pLink, SLOT(onSetReceiverSN_Slot(QString)));
    connect(pLink, SIGNAL(onConnectionStateChange_signal(Training::TConnection_state)), pRadio,
            SLOT(onConnectionStateChange_slot(Training::TConnection_state)));
    connect(pLink->serialChecker(), SIGNAL(onUpdate(QList<TSerialDevice>)), pRadio,
            SLOT(onStationCheckerUpdate(QList<TSerialDevice>)));
    connect(pLink, SIGNAL(onConnectionStateChange_signal(Training::TConnection_state)), pRenderer,
            SLOT(onRFMaster_ConnectionStateChange_slot(Training::TConnection_state)));
    connect(pRadio, SIGNAL(onRFCommandChange_signal(Training::TConnection_command)), pTable,
            SLOT(onRFCommandChange_slot(Training::TConnection_command)));
    // The link's watch of its open port stands in for the platform's device-removal
    // notice: the window announces the removal as it would the platform's.
    connect(pLink->portRemovalWatcher(), SIGNAL(onPortRemoved_signal(QString)), pWindow,
            SIGNAL(onComPortUSBDongle_Disconnected_signal(QString)));
    connect(pWindow, SIGNAL(onComPortUSBDongle_Disconnected_signal(QString)), pLink,
            SLOT(onComPortUSBDongle_Disconnected_slot(QString)));
    // The engine ends the measurement first, then the window tells what was lost.
    connect(pTraining, SIGNAL(onAccidantlyDisconnected_signal(bool)), pWindow,
            SLOT(onRFAccidantlyDisconnected_slot(bool)));
}

void ComponentWiring::connectResultsTable(TrainingPlayersHandler* pPersons, PlayersTable* pTable)
{
    connect(pPersons, SIGNAL(onMeassuringStateChange_signal(Training::TMeassuringState)), pTable,
            SLOT(onMeassuringStateChange_slot(Training::TMeassuringState)));
    connect(pPersons, SIGNAL(onRefreshTable_signal()), pTable, SLOT(onRefresh_slot()));
    // A run's progress and the rest clock touch one person's row, not the table.
    connect(pPersons, SIGNAL(onRefreshPlayer_signal(uint)), pTable, SLOT(onRefreshPlayer_slot(uint)));
    connect(pPersons, SIGNAL(onPlayerRestTime_signal(uint, int)), pTable, SLOT(onPlayerRestTime_slot(uint, int)));
    connect(pPersons, SIGNAL(onPlayerHighlight_signal(uint)), pTable, SLOT(onHiglightPlayer_slot(uint)));
    connect(pPersons, SIGNAL(onPlayerRun_Highlight_signal(uint, int)), pTable,
            SLOT(onJumpToPlayerRun_slot(uint, int)));
    connect(pPersons, SIGNAL(onStartMeassurement_signal(uint)), pTable, SLOT(onStartMeassurement_slot(uint)));
    connect(pPersons, SIGNAL(onFinishMeassurement_signal(uint)), pTable, SLOT(onFinishMeassurement_slot(uint)));
}

void ComponentWiring::connectLeaderBoard(TrainingPlayersHandler* pPersons, LeaderBoardDialog* pLeaderBoard)
{
    connect(pPersons, SIGNAL(onRefreshTable_signal()), pLeaderBoard, SLOT(onRefresh_slot()));
    // The leaderboard ranks finished runs, so a person's change re-ranks it.
    connect(pPersons, SIGNAL(onRefreshPlayer_signal(uint)), pLeaderBoard, SLOT(onRefresh_slot()));
}

void ComponentWiring::connectCourseView(TrainingPlayersHandler* pPersons, StationHandler* pStations,
                                        PlayersTable* pTable, RFComWidgets* pRadio, TrainingRenderer* pRenderer)
{
    connect(pTable, SIGNAL(on_SetDisplayMode_signal(TableValues::DisplayMode)), pRenderer,
            SLOT(onSetDisplayMode_slot(TableValues::DisplayMode)));
    connect(pTable, SIGNAL(on_SetInterimMode_signal(TableValues::InterimMode)), pRenderer,
            SLOT(onSetInterimMode_slot(TableValues::InterimMode)));
    connect(pPersons, SIGNAL(onRenderer_UpdatePlayerItem_signal(TrainingPlayerItem* const)), pRenderer,
            SLOT(onUpdatePlayer_slot(TrainingPlayerItem* const)));
    connect(pPersons, SIGNAL(onRenderer_UpdateRun_signal(Run* const, RunStationEvents* const)), pRenderer,
            SLOT(onUpdateRun_slot(Run* const, RunStationEvents* const)));
    connect(pPersons, SIGNAL(onRenderer_RunChanged_signal(Run* const, RunStationEvents* const)), pRenderer,
            SLOT(onRunChanged_slot(Run* const, RunStationEvents* const)));
    connect(pPersons, SIGNAL(onRenderer_UpdateRun_TempoInfo_signal(TSpeed)), pRenderer,
            SLOT(onUpdateRun_TempoInfo_slot(TSpeed)));
    connect(pPersons, SIGNAL(onRenderer_IndicateStationActivity_signal(station::TStationID)), pRenderer,
            SLOT(onIndicateStation_slot(station::TStationID)));
    connect(pPersons, SIGNAL(onRenderer_Clear_signal()), pRenderer, SLOT(onClear_slot()));
    connect(pRadio, SIGNAL(onDisplay_Clear_signal()), pRenderer, SLOT(onClear_slot()));
    connect(pStations,
            SIGNAL(onStationsCommunicationState_signal(station::TStationID, station::TStationCommunicationState)),
            pRenderer,
            SLOT(onSetStationsCommunicationState_slot(station::TStationID, station::TStationCommunicationState)));
    connect(pStations, SIGNAL(onSetStationBatteryState_signal(station::TStationID, station::TStationBatteryState)),
            pRenderer, SLOT(onSetStationBatteryState_slot(station::TStationID, station::TStationBatteryState)));
}
