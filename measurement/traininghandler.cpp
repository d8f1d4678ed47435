#include "traininghandler.h"

#include "externaldisplay.h"
#include "rf_master.h"
#include "stationhandler.h"
#include "systempreferencies.h"
#include "trainingplayershandler.h"

#include "helpers.h"
#include "logger.h"
#include "resultcodes.h"

TrainingHandler* TrainingHandler::instance(QObject* parent)
{
    return SingleInstance<TrainingHandler>::obtain(parent);
}

TrainingHandler::TrainingHandler(QObject* parent) : QObject(parent), oTemplateParams(QString())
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
    connect(pRFMaster, &RF_master::onMessageReceived_signal, pStationHandler,
            &StationHandler::onRF_MessageReceived_slot);
    connect(pRFMaster, &RF_master::onProcessesFinished_signal, this, &TrainingHandler::onFinishProcessesRFCom_slot);
    connect(pRFMaster, &RF_master::onFirmwareVersionUpdate_signal, this,
            &TrainingHandler::onRF_FirmwareVersionUpdate_slot);
    connect(pRFMaster, &RF_master::onAccidantlyDisconnected_signal, this,
            &TrainingHandler::onRFAccidantlyDisconnected_slot);
    connect(pStationHandler, &StationHandler::onStationTimeEvent_signal, pPlayersHandler,
            &TrainingPlayersHandler::onStationTimeEvent_slot);
    connect(pStationHandler, &StationHandler::onStationSensorActivity_signal, pPlayersHandler,
            &TrainingPlayersHandler::onStationSensorActivity_slot);
    connect(pStationHandler, &StationHandler::onStationSensorCovered_signal, pPlayersHandler,
            &TrainingPlayersHandler::onStationSensorCovered_slot);
    connect(pStationHandler, &StationHandler::onRFIDReceived_signal, pPlayersHandler,
            &TrainingPlayersHandler::onStationRFIDReceived_slot);
    connect(pRFMaster, &RF_master::onConnectionStateChange_signal, pPlayersHandler,
            &TrainingPlayersHandler::onConnectionStateChange_slot);
    connect(pStationHandler, &StationHandler::onMessageSend_signal, pRFMaster, &RF_master::onMessageSend_slot);
    connect(pPlayersHandler, &TrainingPlayersHandler::onStationBeep_signal, pStationHandler,
            &StationHandler::onStationBeep_slot);
    connect(pPlayersHandler, &TrainingPlayersHandler::onStationBeep_CancelAll_signal, pStationHandler,
            &StationHandler::onStationBeep_CancelAll_slot);
    connect(pPlayersHandler, &TrainingPlayersHandler::onMeassuringStateChange_signal, pExternalDisplay,
            &ExternalDisplay::onMeassuringStateChange_slot);
    connect(pPlayersHandler, &TrainingPlayersHandler::onExtDisplay_StartMeassurement_signal, pExternalDisplay,
            &ExternalDisplay::onStartMeassurement_slot);
    connect(pPlayersHandler, &TrainingPlayersHandler::onExtDisplay_StopMeassurement_signal, pExternalDisplay,
            &ExternalDisplay::onStopMeassurement_slot);
    connect(pExternalDisplay, &ExternalDisplay::onExtDisplayShow_signal, pRFMaster, &RF_master::onExtDisplayShow_slot);
    connect(pRFMaster, &RF_master::onExternalDisplayReset_signal, pExternalDisplay,
            &ExternalDisplay::onExternalDisplayReset_slot);
    connect(pPlayersHandler, &TrainingPlayersHandler::onStopSettled_signal, this, &TrainingHandler::onStopSettled_slot);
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
    showMessage(GUI::MessageBox_Warning,
                bOpened ? QStringLiteral("Training opened in part") : QStringLiteral("Unable to open training"),
                qsFileName + QLatin1Char('\n') + sWhy);
}

GUI::TMessageBoxAnswer TrainingHandler::showMessage(GUI::TMessageBoxType eType, const QString& sTitle,
                                                     const QString& sText)
{
    GUI::TMessageBoxAnswer eAnswer = GUI::Answer_None;
    emit onShowMessage_signal(eType, sTitle, sText, &eAnswer);
    if (eAnswer == GUI::Answer_None)
        SYSLOG_FUNC('E', "message \"%s\" was shown to nobody", qUtf8Printable(sTitle));
    return eAnswer;
}

void TrainingHandler::onSystemPreferenciesUpdate()
{
    pPlayersHandler->refreshTable();
    pExternalDisplay->onSystemPreferenciesUpdate_slot();
}

void TrainingHandler::onRFCommandChange_slot(Training::TConnection_command eCommand)
{
    if (eCommand != Training::Disconnect) {
        bDisconnectWaits = false;
        pRFMaster->setConnectionCommand(eCommand);
        return;
    }
    // A time shown may still be changed by a report under way: the link stays
    // until no report of a passage before the click can come.
    pPlayersHandler->stopMeassuring();
    if (pPlayersHandler->isStopSettling()) {
        SYSLOG_FUNC('I', "DISCONNECT waits for the late reports of the runs on the course");
        bDisconnectWaits = true;
        return;
    }
    disconnectLink();
}

void TrainingHandler::disconnectLink()
{
    bDisconnectWaits = false;
    pRFMaster->setConnectionCommand(Training::Disconnect);
    pStationHandler->onForceStopMeassurement_slot();
}

void TrainingHandler::onStopSettled_slot()
{
    if (bDisconnectWaits)
        disconnectLink();
}

void TrainingHandler::onRFAccidantlyDisconnected_slot()
{
    // Emitted in the GUI thread before the link's queued state changes arrive,
    // so the persons handler still counts as receiving and the measurement
    // ends in state Ready, as after the trainer's own DISCONNECT, but remembers
    // to go on when the receiver is back. Every run on the course is named,
    // not only the current person's.
    bDisconnectWaits = false;
    pStationHandler->onForceStopMeassurement_slot();
    QStringList lNamed;
    const bool bResumes = pPlayersHandler->interruptMeassuring(&lNamed);
    emit onAccidantlyDisconnected_signal(lNamed, bResumes);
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
    // A new training (NEW, a template saved) has no file of its own yet.
    sTrainingFileName.clear();
    pPlayersHandler->clearTraining();
    // A new training starts undated: the old date must not name the next file.
    pPlayersHandler->clearTrainingDateTime();
    pStationHandler->removeAllStations();
    pRFMaster->setConnectionCommand(Training::Disconnect);
}
