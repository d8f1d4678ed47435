#include "applicationhandler.h"

#include "applicationstatehandler.h"
#include "appstate.h"
#include "componentwiring.h"
#include "connectionstate.h"
#include "eventsgroup.h"
#include "extdisplaydata.h"
#include "groupplayercombidlist.h"
#include "guitypes.h"
#include "helpers.h"
#include "mainwindow.h"
#include "player.h"
#include "playersdatabase.h"
#include "rfidmanager.h"
#include "run.h"
#include "runstationevents.h"
#include "ser_com_messages.h"
#include "stationconnectionstates.h"
#include "stationtypes.h"
#include "systempreferences.h"
#include "systempreferencies.h"
#include "templateparams.h"

#include <QCoreApplication>
#include <QMetaType>

ApplicationHandler::ApplicationHandler(QObject* parent)
    : QObject(parent)
{
    QCoreApplication::setOrganizationName(QStringLiteral("HalvoSports"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("HalvoSports"));
    QCoreApplication::setApplicationName(QStringLiteral("Quendal"));

    registerMetaTypes();

    pAppStateHandler = ApplicationStateHandler::instance(this);
    // The settings come first: every later service reads them when it is built.
    SystemPreferencies::instance(this)->load();
    // The tag store and the persons database have no QObject parent: this
    // handler deletes them itself, in its own order.
    pRFIDManager = RFIDManager::instance(parent);
    pPlayersDatabase = PlayersDatabase::instance(parent);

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
    delete pPlayersDatabase;
    pPlayersDatabase = nullptr;
    delete pMainWindow;
    pMainWindow = nullptr;
    delete pRFIDManager;
    pRFIDManager = nullptr;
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
    // A state change reaches the main window before the persons database.
    wiring.connect(pAppStateHandler, SIGNAL(onAppStateChange_signal(AppState::TAppStateFlags)), pMainWindow,
                   SLOT(onApplicationStateChange_slot(AppState::TAppStateFlags)));
    wiring.connect(pAppStateHandler, SIGNAL(onAppStateChange_signal(AppState::TAppStateFlags)), pPlayersDatabase,
                   SLOT(onApplicationStateChange_slot(AppState::TAppStateFlags)));
    wiring.connect(SystemPreferencies::instance(), SIGNAL(onSystemPreferenciesUpdate_signal()), pMainWindow,
                   SLOT(on_systemPreferenciesUpdate_slot()));
    wiring.connect(pAppStateHandler, SIGNAL(onMouseCoursorChange_signal(bool)), pMainWindow,
                   SLOT(onMouseCoursorChange_slot(bool)));
}

int ApplicationHandler::initialize()
{
    // Load results are not examined: each service logs its own failures and
    // keeps its defaults or what it could read.
    pPlayersDatabase->load();
    pRFIDManager->load();
    pMainWindow->init();
    pAppStateHandler->reset();
    return 2;
}
