#include "applicationhandler.h"

#include "admincenter.h"

#include "applicationstatehandler.h"
#include "appstate.h"
#include "componentwiring.h"
#include "dataexporter.h"
#include "connectionstate.h"
#include "eventsgroup.h"
#include "extdisplaydata.h"
#include "groupplayercombidlist.h"
#include "guitypes.h"
#include "helpers.h"
#include "mainwindow.h"
#include "playersselector_tree.h"
#include "playerstable.h"
#include "portremovalwatcher.h"
#include "rfcomwidgets.h"
#include "serialchecker.h"
#include "templateeditor.h"
#include "trainingrenderer.h"
#include "leaderboarddialog.h"
#include "trainingplayershandler.h"
#include "trainingui.h"
#include "player.h"
#include "playersdatabase.h"
#include "rfidmanager.h"
#include "run.h"
#include "runstationevents.h"
#include "ser_com_messages.h"
#include "stationconnectionstates.h"
#include "stationhandler.h"
#include "stationtypes.h"
#include "systempreferences.h"
#include "systempreferencies.h"
#include "templateparams.h"
#include "rf_master.h"
#include "traininghandler.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QMetaType>
#include <QSignalBlocker>

ApplicationHandler::ApplicationHandler(QObject* parent)
    : QObject(parent)
{
    QCoreApplication::setOrganizationName(QStringLiteral("HalvoSports"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("HalvoSports"));
    QCoreApplication::setApplicationName(QStringLiteral("Quendal"));

    registerMetaTypes();

    // Files of this start are newer than this moment.
    const QDateTime oStarted = QDateTime::currentDateTime();
    pAppStateHandler = ApplicationStateHandler::instance(this);
    // The settings come first: every later service reads them when it is built.
    SystemPreferencies::instance(this)->load();
    // What a crash left half written is no record: gone before anything lists the folders.
    SystemPreferencies::instance()->removeUnfinishedWrites(oStarted);
    // The tag store and the persons database have no QObject parent: this
    // handler deletes them itself, in its own order.
    pRFIDManager = RFIDManager::instance(parent);
    pTrainingHandler = TrainingHandler::instance(this);
    pPlayersDatabase = PlayersDatabase::instance(parent);
    pDataExporter = DataExporter::instance(this);
    // The person files are read while the window is being built.
    pPlayersDatabase->prefetchPlayers();

    pMainWindow = new MainWindow(nullptr);

    ComponentWiring wiring;
    connectComponents(wiring);
    nWiringRows = wiring.rowCount();
    nWiringFailed = wiring.failedCount();

    pMainWindow->show();
    initialize();
}

ApplicationHandler::~ApplicationHandler()
{
    // The engine goes first: its link thread must not emit into a deleted window.
    deleteInOrder(pTrainingHandler, pPlayersDatabase, pMainWindow, pRFIDManager, pDataExporter);
    // The application state and the settings go with the QObject children.
}

void ApplicationHandler::registerMetaTypes()
{
    qRegisterMetaType<Player>("Player");
    qRegisterMetaType<TemplateParams>("TemplateParams");
    qRegisterMetaType<GUI::TMessageBoxType>("GUI::TMessageBoxType");
    qRegisterMetaType<ser_com_messages::PMessage>("ser_com_messages::PMessage");
    qRegisterMetaType<station::TStationPosition>("station::TStationPosition");
    qRegisterMetaType<station::TStationTrainingPosition>("station::TStationTrainingPosition");
    qRegisterMetaType<station::TStationBeepType>("station::TStationBeepType");
    qRegisterMetaType<station::TStationBeepingState>("station::TStationBeepingState");
    qRegisterMetaType<station::TStationBatteryState>("station::TStationBatteryState");
    qRegisterMetaType<station::TStationBeepSignal>("station::TStationBeepSignal");
    qRegisterMetaType<SystemPreferences::TSystemPreferenciesValues>("SystemPreferences::TSystemPreferenciesValues");
    qRegisterMetaType<Training::TConnection_state>("Training::TConnection_state");
    qRegisterMetaType<Training::TConnection_command>("Training::TConnection_command");
    qRegisterMetaType<Training::TMeassuringState>("Training::TMeassuringState");
    qRegisterMetaType<RFCom::TExtDisplayData>("RFCom::TExtDisplayData");
    qRegisterMetaType<AppState::TAppStateFlags>("AppState::TAppStateFlags");
    qRegisterMetaType<SystemPreferences::TExtDisplaySettings>("SystemPreferences::TExtDisplaySettings");
    qRegisterMetaType<TSpeed>("TSpeed");
    qRegisterMetaType<EventsGroup>("EventsGroup");
    qRegisterMetaType<TStationRFIDItem>("TStationRFIDItem");
    qRegisterMetaType<Run*>("Run*");
    qRegisterMetaType<RunStationEvents*>("RunStationEvents*");
    qRegisterMetaType<StationConnectionStates*>("StationConnectionStates*");
    qRegisterMetaType<TGroupPlayerCombId>("TGroupPlayerCombId");
    qRegisterMetaType<GroupPlayerCombIdList>("GroupPlayerCombIdList");
    qRegisterMetaType<TGroupPlayerCombId*>("TGroupPlayerCombId*");
    qRegisterMetaType<GroupPlayerCombIdList*>("GroupPlayerCombIdList*");
}

void ApplicationHandler::connectComponents(ComponentWiring& wiring)
{
    // Rows are made in delivery order: where one signal has several receivers
    // here, the first connected is the first called.
    SystemPreferencies* pPreferencies = SystemPreferencies::instance();
    TrainingPlayersHandler* pPlayers = pTrainingHandler->trainingPlayersHandler();
    RF_master* pLink = pTrainingHandler->rfMaster();
    PlayersSelector_Tree* pSelector = pMainWindow->playersSelector();
    TemplateEditor* pTemplateEditor = pMainWindow->templateEditor();
    PlayersTable* pTable = pMainWindow->playersTable();
    RFComWidgets* pRadio = pMainWindow->rfComWidgets();
    TrainingUI* pTrainingUI = pMainWindow->trainingUI();
    TrainingRenderer* pRenderer = pMainWindow->trainingRenderer();
    LeaderBoardDialog* pLeaderBoard = pMainWindow->leaderBoard();
    StationHandler* pStations = pTrainingHandler->stationHandler();
    AdminCenter* pAdminCenter = pMainWindow->adminCenter();

    wiring.connect(pAppStateHandler, SIGNAL(onAppStateChange_signal(AppState::TAppStateFlags)), pTrainingHandler,
                   SLOT(onApplicationStateChange_slot(AppState::TAppStateFlags)));
    wiring.connect(pAppStateHandler, SIGNAL(onAppStateChange_signal(AppState::TAppStateFlags)), pMainWindow,
                   SLOT(onApplicationStateChange_slot(AppState::TAppStateFlags)));
    wiring.connect(pAppStateHandler, SIGNAL(onAppStateChange_signal(AppState::TAppStateFlags)), pPlayersDatabase,
                   SLOT(onApplicationStateChange_slot(AppState::TAppStateFlags)));
    wiring.connect(pPlayersDatabase, SIGNAL(onRefreshGroups_signal()), pSelector, SLOT(onRefresh_slot()));
    wiring.connect(pPlayersDatabase, SIGNAL(onRefreshPlayers_signal()), pSelector, SLOT(onRefresh_slot()));
    wiring.connect(pPlayersDatabase, SIGNAL(onRefreshPlayers_signal()), pPlayers, SLOT(onPersonsChanged_slot()));
    wiring.connect(pRFIDManager, SIGNAL(onRefreshView_signal()), pSelector, SLOT(onRefresh_slot()));
    wiring.connect(pPlayers, SIGNAL(onPlayerSelectorTree_SelectGroupPlayers_signal(GroupPlayerCombIdList)), pSelector,
                   SLOT(onSelectGroupPlayers_slot(GroupPlayerCombIdList)));
    wiring.connect(pPlayers, SIGNAL(onSetTrainingDataTime_signal(QDateTime, bool)), pTrainingUI,
                   SLOT(onSetTrainingDataTime_slot(QDateTime, bool)));
    wiring.connect(pPlayersDatabase, SIGNAL(onRefreshGroups_signal()), pAdminCenter, SLOT(onRefreshGroups_slot()));
    wiring.connect(pPlayersDatabase, SIGNAL(onRefreshPlayers_signal()), pAdminCenter, SLOT(onRefreshPlayers_slot()));
    wiring.connect(pTemplateEditor, SIGNAL(onApplyTemplate_signal(TemplateParams)), pTrainingHandler,
                   SLOT(onCreateNewTraining_slot(TemplateParams)));
    wiring.connect(pTrainingHandler, SIGNAL(on_setTemplate_signal(TemplateParams)), pTemplateEditor,
                   SLOT(on_setTemplate_slot(TemplateParams)));
    wiring.connect(pTemplateEditor, SIGNAL(onApplyTemplate_signal(TemplateParams)), pRenderer,
                   SLOT(onCreateTemplate_slot(TemplateParams)));
    wiring.connect(pTemplateEditor, SIGNAL(onApplyTemplate_signal(TemplateParams)), pTable,
                   SLOT(onCreateTemplate_slot(TemplateParams)));
    wiring.connect(pMainWindow, SIGNAL(onResetMeassurement_signal()), pTrainingHandler,
                   SLOT(onResetMeassurement_slot()));
    wiring.connect(pRadio, SIGNAL(onRFCommandChange_signal(Training::TConnection_command)), pTrainingHandler,
                   SLOT(onRFCommandChange_slot(Training::TConnection_command)));
    wiring.connect(pRadio, SIGNAL(onRFParametersChange_signal(RFCom::TRFCountryNorm, int)), pLink,
                   SLOT(onRFParametersSet_slot(RFCom::TRFCountryNorm, int)));
    wiring.connect(pRadio, SIGNAL(onSetReceiverSN_signal(QString)), pLink, SLOT(onSetReceiverSN_Slot(QString)));
    wiring.connect(pLink, SIGNAL(onConnectionStateChange_signal(Training::TConnection_state)), pRadio,
                   SLOT(onConnectionStateChange_slot(Training::TConnection_state)));
    wiring.connect(pLink->serialChecker(), SIGNAL(onUpdate(QList<TSerialDevice>)), pRadio,
                   SLOT(onStationCheckerUpdate(QList<TSerialDevice>)));
    wiring.connect(pLink, SIGNAL(onConnectionStateChange_signal(Training::TConnection_state)), pRenderer,
                   SLOT(onRFMaster_ConnectionStateChange_slot(Training::TConnection_state)));
    wiring.connect(pPlayers, SIGNAL(onMeassuringStateChange_signal(Training::TMeassuringState)), pTable,
                   SLOT(onMeassuringStateChange_slot(Training::TMeassuringState)));
    wiring.connect(pTable, SIGNAL(on_SetDisplayMode_signal(TableValues::DisplayMode)), pRenderer,
                   SLOT(onSetDisplayMode_slot(TableValues::DisplayMode)));
    wiring.connect(pTable, SIGNAL(on_SetInterimMode_signal(TableValues::InterimMode)), pRenderer,
                   SLOT(onSetInterimMode_slot(TableValues::InterimMode)));
    wiring.connect(pPlayers, SIGNAL(onRefreshTable_signal()), pTable, SLOT(onRefresh_slot()));
    wiring.connect(pPlayers, SIGNAL(onRefreshTable_signal()), pLeaderBoard, SLOT(onRefresh_slot()));
    // A run's progress and the rest clock touch one person's row, not the table; the
    // leaderboard ranks finished runs, so a person's change re-ranks it too.
    wiring.connect(pPlayers, SIGNAL(onRefreshPlayer_signal(uint)), pTable, SLOT(onRefreshPlayer_slot(uint)));
    wiring.connect(pPlayers, SIGNAL(onRefreshPlayer_signal(uint)), pLeaderBoard, SLOT(onRefresh_slot()));
    wiring.connect(pPlayers, SIGNAL(onPlayerRestTime_signal(uint, int)), pTable,
                   SLOT(onPlayerRestTime_slot(uint, int)));
    wiring.connect(pPlayers, SIGNAL(onPlayerHighlight_signal(uint)), pTable, SLOT(onHiglightPlayer_slot(uint)));
    wiring.connect(pPlayers, SIGNAL(onPlayerRun_Highlight_signal(uint, int)), pTable,
                   SLOT(onJumpToPlayerRun_slot(uint, int)));
    wiring.connect(pPlayers, SIGNAL(onRenderer_UpdatePlayerItem_signal(TrainingPlayerItem* const)), pRenderer,
                   SLOT(onUpdatePlayer_slot(TrainingPlayerItem* const)));
    wiring.connect(pPlayers, SIGNAL(onRenderer_UpdateRun_signal(Run* const, RunStationEvents* const)), pRenderer,
                   SLOT(onUpdateRun_slot(Run* const, RunStationEvents* const)));
    wiring.connect(pPlayers, SIGNAL(onRenderer_RunChanged_signal(Run* const, RunStationEvents* const)), pRenderer,
                   SLOT(onRunChanged_slot(Run* const, RunStationEvents* const)));
    wiring.connect(pPlayers, SIGNAL(onRenderer_UpdateRun_TempoInfo_signal(TSpeed)), pRenderer,
                   SLOT(onUpdateRun_TempoInfo_slot(TSpeed)));
    wiring.connect(pPlayers, SIGNAL(onRenderer_IndicateStationActivity_signal(station::TStationID)), pRenderer,
                   SLOT(onIndicateStation_slot(station::TStationID)));
    wiring.connect(pPlayers, SIGNAL(onRenderer_Clear_signal()), pRenderer, SLOT(onClear_slot()));
    wiring.connect(pRadio, SIGNAL(onDisplay_Clear_signal()), pRenderer, SLOT(onClear_slot()));
    wiring.connect(pStations,
                   SIGNAL(onStationsCommunicationState_signal(station::TStationID, station::TStationCommunicationState)),
                   pRenderer,
                   SLOT(onSetStationsCommunicationState_slot(station::TStationID, station::TStationCommunicationState)));
    wiring.connect(pStations, SIGNAL(onSetStationBatteryState_signal(station::TStationID, station::TStationBatteryState)),
                   pRenderer, SLOT(onSetStationBatteryState_slot(station::TStationID, station::TStationBatteryState)));
    wiring.connect(pPreferencies, SIGNAL(onSystemPreferenciesUpdate_signal()), pTrainingHandler,
                   SLOT(onSystemPreferenciesUpdate()));
    wiring.connect(pMainWindow, SIGNAL(onFinishProcesses_Signal()), pTrainingHandler,
                   SLOT(onFinishProcessesOrder_slot()));
    wiring.connect(pTrainingHandler, SIGNAL(onProcessesFinished_signal()), pMainWindow,
                   SLOT(onCloseApplication_slot()));
    wiring.connect(pTrainingUI, SIGNAL(onOpenTrainingFromFile_signal(QString)), pTrainingHandler,
                   SLOT(onTrainingOpenFile_slot(QString)));
    wiring.connect(pTrainingUI, SIGNAL(onExportDataToXLSToFile_signal(QString)), pDataExporter,
                   SLOT(onExportDataToXLS_slot(QString)));
    wiring.connect(pDataExporter, SIGNAL(onShowMessage_signal(GUI::TMessageBoxType, QString, QString)), pMainWindow,
                   SLOT(onShowMessage_slot(GUI::TMessageBoxType, QString, QString)));
    wiring.connect(pPreferencies, SIGNAL(onSystemPreferenciesUpdate_signal()), pMainWindow,
                   SLOT(on_systemPreferenciesUpdate_slot()));
    wiring.connect(pPlayers, SIGNAL(onStartMeassurement_signal(uint)), pTable, SLOT(onStartMeassurement_slot(uint)));
    wiring.connect(pPlayers, SIGNAL(onFinishMeassurement_signal(uint)), pTable, SLOT(onFinishMeassurement_slot(uint)));
    wiring.connect(pRadio, SIGNAL(onRFCommandChange_signal(Training::TConnection_command)), pTable,
                   SLOT(onRFCommandChange_slot(Training::TConnection_command)));
    wiring.connect(pAppStateHandler, SIGNAL(onMouseCoursorChange_signal(bool)), pMainWindow,
                   SLOT(onMouseCoursorChange_slot(bool)));
    // The link's watch of its open port stands in for the platform's device-removal
    // notice: the window announces the removal as it would the platform's.
    wiring.connect(pLink->portRemovalWatcher(), SIGNAL(onPortRemoved_signal(QString)), pMainWindow,
                   SIGNAL(onComPortUSBDongle_Disconnected_signal(QString)));
    wiring.connect(pMainWindow, SIGNAL(onComPortUSBDongle_Disconnected_signal(QString)), pLink,
                   SLOT(onComPortUSBDongle_Disconnected_slot(QString)));
    // The engine ends the measurement first, then the window tells what was lost.
    wiring.connect(pTrainingHandler, SIGNAL(onAccidantlyDisconnected_signal(bool)), pMainWindow,
                   SLOT(onRFAccidantlyDisconnected_slot(bool)));
}

int ApplicationHandler::initialize()
{
    // Load results are not examined: each service logs its own failures and
    // keeps its defaults or what it could read.
    {
        // Each load announces its own refresh, and the selection tree would be
        // built once per announcement: the views are filled once, below.
        const QSignalBlocker persons(pPlayersDatabase);
        const QSignalBlocker tags(pRFIDManager);
        pPlayersDatabase->load();
        pRFIDManager->load();
    }
    pMainWindow->playersSelector()->onRefresh_slot();
    // The administration centre keeps its trees from the same announcements.
    pMainWindow->adminCenter()->onRefreshGroups_slot();
    pMainWindow->adminCenter()->onRefreshPlayers_slot();
    pTrainingHandler->initialize();
    pMainWindow->init();
    pAppStateHandler->reset();
    return 2;
}
