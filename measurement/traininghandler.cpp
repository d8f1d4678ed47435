#include "traininghandler.h"

#include "externaldisplay.h"
#include "rf_master.h"
#include "stationhandler.h"
#include "systempreferencies.h"
#include "trainingplayershandler.h"

#include "checkedconnect.h"
#include "helpers.h"
#include "logger.h"
#include "resultcodes.h"

TrainingHandler* TrainingHandler::instance(QObject* parent)
{
    return SingleInstance<TrainingHandler>::obtain(parent);
}

TrainingHandler::TrainingHandler(QObject* parent) : iGui(parent), oTemplateParams(QString())
{
    pPlayersHandler = TrainingPlayersHandler::instance(this);
    pStationHandler = StationHandler::instance(this);
    pRFMaster = new RF_master(this);
    pExternalDisplay = new ExternalDisplay(this);
    pStationHandler->setRFMaster(pRFMaster);
    pPlayersHandler->setStationHandler(pStationHandler);
    connectEngine();
}

TrainingHandler::~TrainingHandler()
{
    // The link thread ends first (its destructor stops the worker and waits for
    // it, bounded), so that nothing it emits meets a half-deleted engine.
    deleteInOrder(pRFMaster, pPlayersHandler, pStationHandler, pExternalDisplay);
    SingleInstance<TrainingHandler>::forget(this);
}

void TrainingHandler::connectEngine()
{
    auto link = [](const QObject* pSender, const char* sSignal, const QObject* pReceiver, const char* sSlot) {
        connectChecked(pSender, sSignal, pReceiver, sSlot, Qt::AutoConnection, "TrainingHandler");
    };
    link(pRFMaster, SIGNAL(onMessageReceived_signal(ser_com_messages::TMessage)), pStationHandler,
         SLOT(onRF_MessageReceived_slot(ser_com_messages::TMessage)));
    link(pRFMaster, SIGNAL(onProcessesFinished_signal()), this, SLOT(onFinishProcessesRFCom_slot()));
    link(pRFMaster, SIGNAL(onFirmwareVersionUpdate_signal(uint)), this, SLOT(onRF_FirmwareVersionUpdate_slot(uint)));
    link(pRFMaster, SIGNAL(onAccidantlyDisconnected_signal()), this, SLOT(onRFAccidantlyDisconnected_slot()));
    link(pStationHandler,
         SIGNAL(onStationTimeEvent_signal(station::TStationID, station::TStationPosition, EventsGroup* const,
                                          StationConnectionStates)),
         pPlayersHandler,
         SLOT(onStationTimeEvent_slot(station::TStationID, station::TStationPosition, EventsGroup* const,
                                      StationConnectionStates)));
    link(pStationHandler, SIGNAL(onStationSensorActivity_signal(station::TStationID, station::TStationPosition)),
         pPlayersHandler, SLOT(onStationSensorActivity_slot(station::TStationID, station::TStationPosition)));
    link(pStationHandler,
         SIGNAL(onStationSensorCovered_signal(station::TStationID, station::TStationPosition, uint, uint)),
         pPlayersHandler, SLOT(onStationSensorCovered_slot(station::TStationID, station::TStationPosition, uint, uint)));
    link(pStationHandler, SIGNAL(onRFIDReceived_signal(station::TStationPosition, TStationRFIDItem)), pPlayersHandler,
         SLOT(onStationRFIDReceived_slot(station::TStationPosition, TStationRFIDItem)));
    link(pRFMaster, SIGNAL(onConnectionStateChange_signal(Training::TConnection_state)), pPlayersHandler,
         SLOT(onConnectionStateChange_slot(Training::TConnection_state)));
    link(pStationHandler, SIGNAL(onMessageSend_signal(ser_com_messages::TMessage)), pRFMaster,
         SLOT(onMessageSend_slot(ser_com_messages::TMessage)));
    link(pPlayersHandler, SIGNAL(onStationBeep_signal(station::TStationID, station::TStationBeepType, uint)),
         pStationHandler, SLOT(onStationBeep_slot(station::TStationID, station::TStationBeepType, uint)));
    link(pPlayersHandler, SIGNAL(onStationBeep_CancelAll_signal(station::TStationID)), pStationHandler,
         SLOT(onStationBeep_CancelAll_slot(station::TStationID)));
    link(pPlayersHandler, SIGNAL(onMeassuringStateChange_signal(Training::TMeassuringState)), pExternalDisplay,
         SLOT(onMeassuringStateChange_slot(Training::TMeassuringState)));
    link(pPlayersHandler, SIGNAL(onExtDisplay_StartMeassurement_signal(uint)), pExternalDisplay,
         SLOT(onStartMeassurement_slot(uint)));
    link(pPlayersHandler, SIGNAL(onExtDisplay_StopMeassurement_signal(uint)), pExternalDisplay,
         SLOT(onStopMeassurement_slot(uint)));
    link(pExternalDisplay, SIGNAL(onExtDisplayShow_signal(RFCom::TExtDisplayData)), pRFMaster,
         SLOT(onExtDisplayShow_slot(RFCom::TExtDisplayData)));
    link(pRFMaster, SIGNAL(onExternalDisplayReset_signal()), pExternalDisplay, SLOT(onExternalDisplayReset_slot()));
}

TResult TrainingHandler::initialize()
{
    pRFMaster->initialize();
    pExternalDisplay->initialize();
    return Result::Done;
}

void TrainingHandler::onCreateNewTraining_slot(TemplateParams oTemplate, QString sTrainingName, bool bCreateNewTeam)
{
    Q_UNUSED(sTrainingName)
    emit onTrainingRenderer_ForceStop_signal();
    oTemplateParams = oTemplate;
    // The stations refuse a course they cannot measure as a whole, so no run is
    // timed over a part of it. The editor applies no such course; one that comes
    // another way (a stored training) is kept for its results and reported here.
    // A template with no gate at all is the empty training: nothing to report.
    const int nResult = pStationHandler->createStations(oTemplateParams);
    if (nResult != Status::Success && oTemplate.getNrOfStation() > 0)
        SYSLOG_FUNC('E', "template \"%s\" cannot be measured (%d gates, run type %d): no stations (status %d)",
                    qUtf8Printable(oTemplate.getName()), oTemplate.getNrOfStation(),
                    static_cast<int>(oTemplate.getRunType()), nResult);
    pRFMaster->createNewPositioning(oTemplateParams);
    pPlayersHandler->setTemplate(TemplateParams(oTemplateParams), bCreateNewTeam);
}

void TrainingHandler::onTrainingOpenFile_slot(QString qsFileName)
{
    QString sWhy;
    const bool bOpened = openTrainingFile(qsFileName, &sWhy);
    // Opened whole: nothing to say.
    if (bOpened && sWhy.isEmpty())
        return;
    // The user chose the file: a refusal must not look like an open that did
    // nothing, nor a training opened in part like the whole file.
    showQMessageBox(bOpened ? QStringLiteral("Training opened in part") : QStringLiteral("Unable to open training"),
                    qsFileName + QLatin1Char('\n') + sWhy, QMessageBox::Ok);
}

void TrainingHandler::onSystemPreferenciesUpdate()
{
    pPlayersHandler->refreshTable();
    pExternalDisplay->onSystemPreferenciesUpdate_slot();
}

void TrainingHandler::onRFCommandChange_slot(Training::TConnection_command eCommand)
{
    pRFMaster->setConnectionCommand(eCommand);
    if (eCommand != Training::Disconnect)
        return;
    pStationHandler->onForceStopMeassurement_slot();
    pPlayersHandler->stopMeassuring();
}

void TrainingHandler::onRFAccidantlyDisconnected_slot()
{
    // Emitted in the GUI thread before the link's queued state changes arrive,
    // so the persons handler still counts as receiving and the measurement
    // ends in state Ready, as after the trainer's own DISCONNECT.
    const bool bRunAborted = pPlayersHandler->isRunInProgress();
    pStationHandler->onForceStopMeassurement_slot();
    pPlayersHandler->stopMeassuring();
    emit onAccidantlyDisconnected_signal(bRunAborted);
}

void TrainingHandler::onRF_FirmwareVersionUpdate_slot(uint nFWVersion)
{
    nFirmwareVersion = nFWVersion;
}

void TrainingHandler::onFinishProcessesOrder_slot()
{
    pRFMaster->finishProcesses();
}

void TrainingHandler::onFinishProcessesRFCom_slot()
{
    emit onProcessesFinished_signal();
}

void TrainingHandler::onResetMeassurement_slot()
{
    pPlayersHandler->resetMeassurement();
}

void TrainingHandler::onApplicationStateChange_slot(AppState::TAppStateFlags sAppStateFlags)
{
    if (!sAppStateFlags.bClear)
        return;
    pPlayersHandler->clearTraining();
    // A new training starts undated: the old date must not name the next file.
    pPlayersHandler->clearTrainingDateTime();
    pStationHandler->removeAllStations();
    pRFMaster->setConnectionCommand(Training::Disconnect);
}
