#pragma once

#include "appstate.h"
#include "connectionstate.h"
#include "guitypes.h"
#include "singleinstance.h"
#include "templateparams.h"

#include <resultcodes.h>

#include <QObject>
#include <QString>
#include <QStringList>

class ExternalDisplay;
class RF_master;
class StationHandler;
class TrainingPlayersHandler;

// The one training the application works on, and the engine's single entry
// point: creates the link object and the external display, takes hold of the
// station handler and the persons handler and connects them to each other; sets
// a training up from a template, passes connect and disconnect commands to the
// link, follows the application state and the settings, resets the measured
// data, runs the shutdown handshake with the link thread, keeps the receiver's
// firmware version, and saves and opens training files. One per process. A
// training file the user chose that cannot be opened whole is reported through
// onShowMessage_signal, which the main window shows.
class TrainingHandler : public QObject
{
    Q_OBJECT
public:
    static TrainingHandler* instance(QObject* parent = nullptr);
    // The existing instance or null; never creates one.
    static TrainingHandler* existing() { return SingleInstance<TrainingHandler>::existing(); }
    ~TrainingHandler() override;

    // The link goes to its initial state, the external display is reset. Always 2.
    TResult initialize();
    TemplateParams getTemplateParams() const { return oTemplateParams; }

    // The engine's objects, valid for the handler's lifetime.
    TrainingPlayersHandler* trainingPlayersHandler() const { return pPlayersHandler; }
    StationHandler* stationHandler() const { return pStationHandler; }
    RF_master* rfMaster() const { return pRFMaster; }
    ExternalDisplay* externalDisplay() const { return pExternalDisplay; }
    // The receiver's firmware version as last reported; 0 until the first report.
    quint32 firmwareVersion() const { return nFirmwareVersion; }

    // The training file (defined with the training file's code).
    enum class TrainingFilePath {
        Made,           // the path and name are set
        NoTemplateName, // the template has no name
        NoPersons,      // the training has no persons or no group
    };
    Q_ENUM(TrainingFilePath)
    TrainingFilePath makeTrainingFilePath(QString& sPath, QString& sFileName);
    // An empty path saves to the file last opened. False when nothing was written.
    bool saveTraining(QString sPath);
    // Reads a training file into the training; true when it was read. The file
    // is read whole before any of it is applied: on false the training is as it
    // was, and pWhy (when given) says for the user what could not be read. True
    // with pWhy set: opened without runs the training cannot hold, which pWhy
    // names; the file is then not taken as the open one. Nor is a file without
    // its "Details" element: the training opened has then no file of its own.
    bool openTrainingFile(const QString& sFileName, QString* pWhy = nullptr);
    // The training's own file, the one a save replaces; empty when it has none
    // (new, or opened from a file not taken as its own).
    QString trainingFileName() const { return sTrainingFileName; }
    void setTrainingFileName(const QString& sFileName) { sTrainingFileName = sFileName; }

public slots:
    void onCreateNewTraining_slot(TemplateParams oTemplateParams, QString sTrainingName = QString(),
                                  bool bCreateNewTeam = false);
    void onTrainingOpenFile_slot(QString qsFileName);
    void onSystemPreferenciesUpdate();
    // DISCONNECT stops measuring at once; the link is let go once the runs on
    // the course are decided (the reports of their passages come over it).
    void onRFCommandChange_slot(Training::TConnection_command eCommand);
    // The receiver vanished while the link held it: the open runs are decided
    // with the passages received, the runs still under way end as with
    // DISCONNECT; measuring goes on once the receiver is connected again.
    void onRFAccidantlyDisconnected_slot();
    void onRF_FirmwareVersionUpdate_slot(uint nFWVersion);
    void onFinishProcessesOrder_slot();
    void onFinishProcessesRFCom_slot();
    void onResetMeassurement_slot();
    void onApplicationStateChange_slot(AppState::TAppStateFlags sAppStateFlags);

signals:
    void onProcessesFinished_signal();
    void on_setTemplate_signal(TemplateParams oTemplateParams);
    // A new template is applied: the course view stops showing its run.
    void onTrainingRenderer_ForceStop_signal();
    // The receiver vanished while the link held it; lNotRecorded: one sentence
    // for each run that was open, naming its runner: dropped, unrecorded, or
    // decided with the passages received (none when no run was open);
    // bResumes: measuring was on and goes on by itself once the link receives again.
    void onAccidantlyDisconnected_signal(QStringList lNotRecorded, bool bResumes);
    // A message for the trainer: qsTitle is the box's text, qsText the text under
    // it; a question has Yes and No, any other type OK. The receiver runs the box
    // before the emission returns and stores the answer in *pAnswer, which lives
    // on the emitter's stack: connect it with Qt::DirectConnection, never queued
    // (the engine emits it in the GUI thread only, where the box may run).
    void onShowMessage_signal(GUI::TMessageBoxType eType, QString qsTitle, QString qsText,
                              GUI::TMessageBoxAnswer* pAnswer);

private:
    explicit TrainingHandler(QObject* parent);
    void connectEngine();
    void disconnectLink();
    // The runs DISCONNECT waited for are decided.
    void onStopSettled_slot();
    // Emits onShowMessage_signal and returns the answer; Answer_None when no box
    // answered (no receiver), which never waits.
    GUI::TMessageBoxAnswer showMessage(GUI::TMessageBoxType eType, const QString& sTitle, const QString& sText);

    friend class SingleInstance<TrainingHandler>;

    RF_master* pRFMaster = nullptr;
    StationHandler* pStationHandler = nullptr;
    TrainingPlayersHandler* pPlayersHandler = nullptr;
    ExternalDisplay* pExternalDisplay = nullptr;
    QString sTrainingFileName;
    TemplateParams oTemplateParams;
    quint32 nFirmwareVersion = 0;
    bool bDisconnectWaits = false;
};
