#pragma once

#include <QObject>

class AdminCenter;
class ApplicationStateHandler;
class DataExporter;
class LeaderBoardDialog;
class MainWindow;
class PlayersDatabase;
class PlayersSelector_Tree;
class PlayersTable;
class RFComWidgets;
class RFIDManager;
class RF_master;
class StationHandler;
class SystemPreferencies;
class TemplateEditor;
class TrainingHandler;
class TrainingPlayersHandler;
class TrainingRenderer;
class TrainingUI;

// Makes the composition root's connections: each by member function pointer
// with the automatic connection type (a row whose signal carries a pointer to
// the caller's answer connects directly), so a renamed or retyped signal or slot
// does not compile. Each row has a name of its own. A connection that still
// fails when it is made (a missing object) is written to the system log as an
// "F" line naming the row, and counted.
//
// The rows come in groups, so that a test building only part of the program
// makes the very rows the program makes. Within a group the rows are in
// delivery order; where one signal reaches receivers of two groups, the root
// calls the earlier group first.
class ComponentWiring
{
public:
    // sRow names the row in the log; signal and method are member function
    // pointers of the sender's and the receiver's classes (a signal of the
    // receiver relays the signal).
    // eType: the automatic connection unless a signal's contract asks for another.
    template <typename Sender, typename Signal, typename Receiver, typename Method>
    bool connect(const char* sRow, const Sender* sender, Signal signal, const Receiver* receiver, Method method,
                 Qt::ConnectionType eType = Qt::AutoConnection)
    {
        return count(sRow, sender && receiver && QObject::connect(sender, signal, receiver, method, eType), sender,
                     receiver);
    }

    // The application state into the engine, the window and the persons
    // database; its mouse cursor into the window.
    void connectApplicationState(ApplicationStateHandler* pState, TrainingHandler* pTraining, MainWindow* pWindow,
                                 PlayersDatabase* pDatabase);
    // Changes of the stored persons, groups and tags into the choice of persons
    // and the training's persons.
    void connectPersonsData(PlayersDatabase* pDatabase, RFIDManager* pTags, PlayersSelector_Tree* pSelector,
                            TrainingPlayersHandler* pPersons);
    // Changes of the stored persons and groups into the administration centre
    // (after the persons data).
    void connectAdminCenter(PlayersDatabase* pDatabase, AdminCenter* pAdminCenter);
    // The training commands of the window (choice of persons, date, open, reset,
    // exit) and settings changes, between the window and the engine.
    void connectTrainingCommands(MainWindow* pWindow, TrainingHandler* pTraining, SystemPreferencies* pPreferencies);
    // The report: its export order and the exporter's messages.
    void connectReport(TrainingUI* pCommands, DataExporter* pExporter, MainWindow* pWindow);
    // An applied template into the engine and the views; the engine's template
    // back into the editor.
    void connectTemplate(TemplateEditor* pEditor, TrainingHandler* pTraining, TrainingRenderer* pRenderer,
                         PlayersTable* pTable);
    // The radio controls, the link's state and the removal of its port.
    void connectRadio(RFComWidgets* pRadio, TrainingHandler* pTraining, MainWindow* pWindow,
                      TrainingRenderer* pRenderer, PlayersTable* pTable);
    // The training's persons into the results table.
    void connectResultsTable(TrainingPlayersHandler* pPersons, PlayersTable* pTable);
    // The training's persons into the leaderboard (after the results table).
    void connectLeaderBoard(TrainingPlayersHandler* pPersons, LeaderBoardDialog* pLeaderBoard);
    // The runs, the stations and the table's modes into the course view.
    void connectCourseView(TrainingPlayersHandler* pPersons, StationHandler* pStations, PlayersTable* pTable,
                           RFComWidgets* pRadio, TrainingRenderer* pRenderer);

    int rowCount() const { return nRows; }
    int failedCount() const { return nFailed; }

private:
    // Counts the row, and logs and counts it as failed unless bConnected.
    bool count(const char* sRow, bool bConnected, const QObject* sender, const QObject* receiver);

    int nRows = 0;
    int nFailed = 0;
};
