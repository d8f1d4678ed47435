#include "applicationhandler.h"

#include "applicationstatehandler.h"
#include "appstate.h"
#include "componentwiring.h"
#include "guitypes.h"
#include "helpers.h"
#include "mainwindow.h"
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
    delete pMainWindow;
    pMainWindow = nullptr;
    // The application state and the settings go with the QObject children.
}

void ApplicationHandler::registerMetaTypes()
{
    qRegisterMetaType<TemplateParams>("TemplateParams");
    qRegisterMetaType<GUI::TMessageBoxType>("GUI::TMessageBoxType");
    qRegisterMetaType<SystemPreferences::TSystemPreferenciesValues>("SystemPreferences::TSystemPreferenciesValues");
    qRegisterMetaType<AppState::TAppStateFlags>("AppState::TAppStateFlags");
    qRegisterMetaType<SystemPreferences::TExtDisplaySettings>("SystemPreferences::TExtDisplaySettings");
    qRegisterMetaType<TSpeed>("TSpeed");
}

void ApplicationHandler::connectComponents(ComponentWiring& wiring)
{
    wiring.connect(pAppStateHandler, SIGNAL(onAppStateChange_signal(AppState::TAppStateFlags)), pMainWindow,
                   SLOT(onApplicationStateChange_slot(AppState::TAppStateFlags)));
    wiring.connect(pAppStateHandler, SIGNAL(onMouseCoursorChange_signal(bool)), pMainWindow,
                   SLOT(onMouseCoursorChange_slot(bool)));
    wiring.connect(SystemPreferencies::instance(), SIGNAL(onSystemPreferenciesUpdate_signal()), pMainWindow,
                   SLOT(on_systemPreferenciesUpdate_slot()));
}

int ApplicationHandler::initialize()
{
    pMainWindow->init();
    pAppStateHandler->reset();
    return 2;
}
