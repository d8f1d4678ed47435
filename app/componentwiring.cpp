/*
 * Connects the services to the main window's parts in named groups, one labelled row per
 * connection. count() tallies the rows, logs each failed row with its label and the class names of
 * both ends, and counts the failures; the caller reads both totals afterwards. The groups and the
 * rows within them run in a fixed order. For a signal with several receivers, Qt calls them in the
 * order they were connected, so moving a row or a group changes which receiver reacts first.
 */
#include "componentwiring.h"

#include "admincenter.h"
#include "applicationstatehandler.h"
#include "dataexporter.h"
#include "leaderboarddialog.h"
#include "logger.h"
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

bool ComponentWiring::count(const char* sRow, bool bConnected, const QObject* sender, const QObject* receiver)
{
    // The row counter goes up before the check, so a logged row number is that row's position
    // among all rows so far, starting at 1.
    ++nRows;
    if (bConnected)
        return true;
    ++nFailed;
    // A null sender or receiver is logged as "(null)" instead of being dereferenced.
    auto name = [](const QObject* pObject) {
        return QByteArray(pObject ? pObject->metaObject()->className() : "(null)");
    };
    SYSLOG('F', "Wiring row %d \"%s\": connect %s to %s failed", nRows, sRow, name(sender).constData(),
           name(receiver).constData());
    return false;
}

void ComponentWiring::connectApplicationState(ApplicationStateHandler* pState, TrainingHandler* pTraining,
                                              MainWindow* pWindow, PlayersDatabase* pDatabase)
{
    // Three receivers share the state signal and are called in this order: the engine, then the
    // window, then the persons database.
    connect("state to engine", pState, &ApplicationStateHandler::onAppStateChange_signal, pTraining,
            &TrainingHandler::onApplicationStateChange_slot);
    connect("state to window", pState, &ApplicationStateHandler::onAppStateChange_signal, pWindow,
            &MainWindow::onApplicationStateChange_slot);
    connect("state to persons database", pState, &ApplicationStateHandler::onAppStateChange_signal, pDatabase,
            &PlayersDatabase::onApplicationStateChange_slot);
    // The busy-cursor signal has the window as its only receiver.
    connect("busy cursor to window", pState, &ApplicationStateHandler::onMouseCoursorChange_signal, pWindow,
            &MainWindow::onMouseCoursorChange_slot);
}

void ComponentWiring::connectPersonsData(PlayersDatabase* pDatabase, RFIDManager* pTags,
                                         PlayersSelector_Tree* pSelector, TrainingPlayersHandler* pPersons)
{
    // Group refreshes and person refreshes both rebuild the whole selector through the same slot.
    connect("groups to selector", pDatabase, &PlayersDatabase::onRefreshGroups_signal, pSelector,
            &PlayersSelector_Tree::onRefresh_slot);
    connect("persons to selector", pDatabase, &PlayersDatabase::onRefreshPlayers_signal, pSelector,
            &PlayersSelector_Tree::onRefresh_slot);
    // On a persons refresh the training's persons are updated after the selector's slot, because
    // this row follows the selector row.
    connect("persons to training persons", pDatabase, &PlayersDatabase::onRefreshPlayers_signal, pPersons,
            &TrainingPlayersHandler::onPersonsChanged_slot);
    // A change in the tag store also rebuilds the selector, since the selector's view of persons
    // depends on the tags.
    connect("tags to selector", pTags, &RFIDManager::onRefreshView_signal, pSelector,
            &PlayersSelector_Tree::onRefresh_slot);
}

void ComponentWiring::connectAdminCenter(PlayersDatabase* pDatabase, AdminCenter* pAdminCenter)
{
    // The admin centre gets the same two refreshes. Its group is wired later, so it is called
    // after the selector and the training persons.
    connect("groups to admin centre", pDatabase, &PlayersDatabase::onRefreshGroups_signal, pAdminCenter,
            &AdminCenter::onRefreshGroups_slot);
    connect("persons to admin centre", pDatabase, &PlayersDatabase::onRefreshPlayers_signal, pAdminCenter,
            &AdminCenter::onRefreshPlayers_slot);
}

void ComponentWiring::connectTrainingCommands(MainWindow* pWindow, TrainingHandler* pTraining,
                                              SystemPreferencies* pPreferencies)
{
    TrainingPlayersHandler* pPersons = pTraining->trainingPlayersHandler();
    TrainingUI* pCommands = pWindow->trainingUI();
    // The training persons can ask the selector to select a group's persons, and they pass the
    // training date to the command widgets.
    connect("training persons to selector", pPersons,
            &TrainingPlayersHandler::onPlayerSelectorTree_SelectGroupPlayers_signal, pWindow->playersSelector(),
            &PlayersSelector_Tree::onSelectGroupPlayers_slot);
    connect("training date to commands", pPersons, &TrainingPlayersHandler::onSetTrainingDataTime_signal, pCommands,
            &TrainingUI::onSetTrainingDataTime_slot);
    connect("reset to engine", pWindow, &MainWindow::onResetMeassurement_signal, pTraining,
            &TrainingHandler::onResetMeassurement_slot);
    // The settings signal reaches the engine before the window, whose row comes last in this
    // group.
    connect("settings to engine", pPreferencies, &SystemPreferencies::onSystemPreferenciesUpdate_signal, pTraining,
            &TrainingHandler::onSystemPreferenciesUpdate);
    // Closing is a handshake: the window orders the engine to finish its processes, and only the
    // engine's finished signal reaches the window's close slot.
    connect("exit order to engine", pWindow, &MainWindow::onFinishProcesses_Signal, pTraining,
            &TrainingHandler::onFinishProcessesOrder_slot);
    connect("engine finished to window", pTraining, &TrainingHandler::onProcessesFinished_signal, pWindow,
            &MainWindow::onCloseApplication_slot);
    connect("open to engine", pCommands, &TrainingUI::onOpenTrainingFromFile_signal, pTraining,
            &TrainingHandler::onTrainingOpenFile_slot);
    // A training file the user chose that cannot be opened is reported in the window's message box.
    // Direct: the box's answer goes to the emitter's stack, which a queued call would outlive.
    connect("engine message to window", pTraining, &TrainingHandler::onShowMessage_signal, pWindow,
            &MainWindow::onShowTrainingMessage_slot, Qt::DirectConnection);
    connect("settings to window", pPreferencies, &SystemPreferencies::onSystemPreferenciesUpdate_signal, pWindow,
            &MainWindow::onSystemPreferenciesUpdate_slot);
}

void ComponentWiring::connectReport(TrainingUI* pCommands, DataExporter* pExporter, MainWindow* pWindow)
{
    // Export requests go to the exporter, and its messages come back to the window's general
    // message slot, not the training message slot.
    connect("export to exporter", pCommands, &TrainingUI::onExportDataToXLSToFile_signal, pExporter,
            &DataExporter::onExportDataToXLS_slot);
    connect("exporter message to window", pExporter, &DataExporter::onShowMessage_signal, pWindow,
            &MainWindow::onShowMessage_slot);
}

void ComponentWiring::connectTemplate(TemplateEditor* pEditor, TrainingHandler* pTraining, TrainingRenderer* pRenderer,
                                      PlayersTable* pTable)
{
    // A member pointer cannot leave out the slot's defaulted arguments: the lambda does.
    connect("template to engine", pEditor, &TemplateEditor::onApplyTemplate_signal, pTraining,
            [pTraining](const TemplateParams& oTemplate) { pTraining->onCreateNewTraining_slot(oTemplate); });
    connect("engine template to editor", pTraining, &TrainingHandler::on_setTemplate_signal, pEditor,
            &TemplateEditor::on_setTemplate_slot);
    // The template signal reaches the engine, then the course view, then the table, in the order
    // of these rows.
    connect("template to course view", pEditor, &TemplateEditor::onApplyTemplate_signal, pRenderer,
            &TrainingRenderer::onCreateTemplate_slot);
    connect("template to table", pEditor, &TemplateEditor::onApplyTemplate_signal, pTable,
            &PlayersTable::onCreateTemplate_slot);
}

void ComponentWiring::connectRadio(RFComWidgets* pRadio, TrainingHandler* pTraining, MainWindow* pWindow,
                                   TrainingRenderer* pRenderer, PlayersTable* pTable)
{
    // pTraining must be non-null: it is dereferenced for the link, and the link is then
    // dereferenced for its serial checker and port watcher.
    RF_master* pLink = pTraining->rfMaster();
    // A connect command reaches the engine first and the table later, through a row further down
    // in this group.
    connect("connect command to engine", pRadio, &RFComWidgets::onRFCommandChange_signal, pTraining,
            &TrainingHandler::onRFCommandChange_slot);
    // Radio parameters and the receiver serial go straight to the link, not through the engine.
    connect("radio parameters to link", pRadio, &RFComWidgets::onRFParametersChange_signal, pLink,
            &RF_master::onRFParametersSet_slot);
    connect("receiver to link", pRadio, &RFComWidgets::onSetReceiverSN_signal, pLink, &RF_master::onSetReceiverSN_Slot);
    connect("link state to radio", pLink, &RF_master::onConnectionStateChange_signal, pRadio,
            &RFComWidgets::onConnectionStateChange_slot);
    // Receiver updates come from the link's serial checker, not from the link itself.
    connect("receivers to radio", pLink->serialChecker(), &SerialChecker::onUpdate, pRadio,
            &RFComWidgets::onStationCheckerUpdate);
    // Link state changes reach the radio widgets first and the course view second.
    connect("link state to course view", pLink, &RF_master::onConnectionStateChange_signal, pRenderer,
            &TrainingRenderer::onRFMaster_ConnectionStateChange_slot);
    connect("connect command to table", pRadio, &RFComWidgets::onRFCommandChange_signal, pTable,
            &PlayersTable::onRFCommandChange_slot);
    // The link's watch of its open port stands in for the platform's device-removal
    // notice: the window announces the removal as it would the platform's.
    connect("port removed to window", pLink->portRemovalWatcher(), &PortRemovalWatcher::onPortRemoved_signal, pWindow,
            &MainWindow::onComPortUSBDongle_Disconnected_signal);
    // The window's removal signal, fed by the watcher row above, is passed on here to the link.
    connect("window port removed to link", pWindow, &MainWindow::onComPortUSBDongle_Disconnected_signal, pLink,
            &RF_master::onComPortUSBDongle_Disconnected_slot);
    // The engine ends the measurement first, then the window tells what was lost.
    connect("disconnected to window", pTraining, &TrainingHandler::onAccidantlyDisconnected_signal, pWindow,
            &MainWindow::onRFAccidantlyDisconnected_slot);
}

void ComponentWiring::connectResultsTable(TrainingPlayersHandler* pPersons, PlayersTable* pTable)
{
    // This group has the results table as its only receiver and carries the measuring state,
    // refreshes, highlights, run notes and the start and finish of a measurement.
    connect("measuring state to table", pPersons, &TrainingPlayersHandler::onMeassuringStateChange_signal, pTable,
            &PlayersTable::onMeassuringStateChange_slot);
    connect("refresh to table", pPersons, &TrainingPlayersHandler::onRefreshTable_signal, pTable,
            &PlayersTable::onRefresh_slot);
    // A run's progress and the rest clock touch one person's row, not the table.
    connect("person to table", pPersons, &TrainingPlayersHandler::onRefreshPlayer_signal, pTable,
            &PlayersTable::onRefreshPlayer_slot);
    connect("rest time to table", pPersons, &TrainingPlayersHandler::onPlayerRestTime_signal, pTable,
            &PlayersTable::onPlayerRestTime_slot);
    connect("highlight to table", pPersons, &TrainingPlayersHandler::onPlayerHighlight_signal, pTable,
            &PlayersTable::onHiglightPlayer_slot);
    // A person highlight and a run highlight use separate table slots, and the run highlight jumps
    // to that run.
    connect("run highlight to table", pPersons, &TrainingPlayersHandler::onPlayerRun_Highlight_signal, pTable,
            &PlayersTable::onJumpToPlayerRun_slot);
    connect("start to table", pPersons, &TrainingPlayersHandler::onStartMeassurement_signal, pTable,
            &PlayersTable::onStartMeassurement_slot);
    connect("finish to table", pPersons, &TrainingPlayersHandler::onFinishMeassurement_signal, pTable,
            &PlayersTable::onFinishMeassurement_slot);
    connect("run note to table", pPersons, &TrainingPlayersHandler::onRunNote_signal, pTable,
            &PlayersTable::onRunNote_slot);
    connect("finish ahead to table", pPersons, &TrainingPlayersHandler::onRunAheadFinished_signal, pTable,
            &PlayersTable::onRunAheadFinished_slot);
}

void ComponentWiring::connectLeaderBoard(TrainingPlayersHandler* pPersons, LeaderBoardDialog* pLeaderBoard)
{
    // A table refresh and a per-person refresh both cause a full leaderboard refresh. The
    // leaderboard is called after the results table because its group is wired later.
    connect("refresh to leaderboard", pPersons, &TrainingPlayersHandler::onRefreshTable_signal, pLeaderBoard,
            &LeaderBoardDialog::onRefresh_slot);
    // The leaderboard ranks finished runs, so a person's change re-ranks it.
    connect("person to leaderboard", pPersons, &TrainingPlayersHandler::onRefreshPlayer_signal, pLeaderBoard,
            &LeaderBoardDialog::onRefresh_slot);
}

void ComponentWiring::connectCourseView(TrainingPlayersHandler* pPersons, StationHandler* pStations,
                                        PlayersTable* pTable, RFComWidgets* pRadio, TrainingRenderer* pRenderer)
{
    // The table's choice of display mode and interim mode steers the course view.
    connect("display mode to course view", pTable, &PlayersTable::on_SetDisplayMode_signal, pRenderer,
            &TrainingRenderer::onSetDisplayMode_slot);
    connect("interim mode to course view", pTable, &PlayersTable::on_SetInterimMode_signal, pRenderer,
            &TrainingRenderer::onSetInterimMode_slot);
    // The training persons' per-person and per-run updates go to the course view's own slots for
    // each.
    connect("person to course view", pPersons, &TrainingPlayersHandler::onRenderer_UpdatePlayerItem_signal, pRenderer,
            &TrainingRenderer::onUpdatePlayer_slot);
    connect("run to course view", pPersons, &TrainingPlayersHandler::onRenderer_UpdateRun_signal, pRenderer,
            &TrainingRenderer::onUpdateRun_slot);
    connect("run changed to course view", pPersons, &TrainingPlayersHandler::onRenderer_RunChanged_signal, pRenderer,
            &TrainingRenderer::onRunChanged_slot);
    connect("tempo to course view", pPersons, &TrainingPlayersHandler::onRenderer_UpdateRun_TempoInfo_signal, pRenderer,
            &TrainingRenderer::onUpdateRun_TempoInfo_slot);
    connect("station activity to course view", pPersons,
            &TrainingPlayersHandler::onRenderer_IndicateStationActivity_signal, pRenderer,
            &TrainingRenderer::onIndicateStation_slot);
    // Two sources clear the course view: the training persons and the radio widgets.
    connect("clear to course view", pPersons, &TrainingPlayersHandler::onRenderer_Clear_signal, pRenderer,
            &TrainingRenderer::onClear_slot);
    connect("radio clear to course view", pRadio, &RFComWidgets::onDisplay_Clear_signal, pRenderer,
            &TrainingRenderer::onClear_slot);
    // Station communication and battery states come straight from the station handler, not through
    // the training persons.
    connect("station state to course view", pStations, &StationHandler::onStationsCommunicationState_signal, pRenderer,
            &TrainingRenderer::onSetStationsCommunicationState_slot);
    connect("battery to course view", pStations, &StationHandler::onSetStationBatteryState_signal, pRenderer,
            &TrainingRenderer::onSetStationBatteryState_slot);
}
