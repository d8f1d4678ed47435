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
    // The groups in this order keep each signal's receivers in delivery order:
    // the first connected is the first called.
    TrainingPlayersHandler* pPlayers = pTrainingHandler->trainingPlayersHandler();
    PlayersTable* pTable = pMainWindow->playersTable();
    RFComWidgets* pRadio = pMainWindow->rfComWidgets();
    TrainingRenderer* pRenderer = pMainWindow->trainingRenderer();

    wiring.connectApplicationState(pAppStateHandler, pTrainingHandler, pMainWindow, pPlayersDatabase);
    wiring.connectPersonsData(pPlayersDatabase, pRFIDManager, pMainWindow->playersSelector(), pPlayers);
    wiring.connectAdminCenter(pPlayersDatabase, pMainWindow->adminCenter());
    wiring.connectTrainingCommands(pMainWindow, pTrainingHandler, SystemPreferencies::instance());
    wiring.connectReport(pMainWindow->trainingUI(), pDataExporter, pMainWindow);
    wiring.connectTemplate(pMainWindow->templateEditor(), pTrainingHandler, pRenderer, pTable);
    wiring.connectRadio(pRadio, pTrainingHandler, pMainWindow, pRenderer, pTable);
    wiring.connectResultsTable(pPlayers, pTable);
    wiring.connectLeaderBoard(pPlayers, pMainWindow->leaderBoard());
    wiring.connectCourseView(pPlayers, pTrainingHandler->stationHandler(), pTable, pRadio, pRenderer);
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
