#pragma once

#include <QObject>

class ApplicationStateHandler;
class ComponentWiring;
class DataExporter;
class MainWindow;
class PlayersDatabase;
class RFIDManager;
class TrainingHandler;

// The composition root: names the application, registers the value types that
// travel in signals, creates the services and the main window in a fixed order,
// connects them, shows the window and then loads the stored data. The
// destructor tears them down in a fixed order.
class ApplicationHandler : public QObject
{
    Q_OBJECT
public:
    explicit ApplicationHandler(QObject* parent = nullptr);
    ~ApplicationHandler() override;

    // Second stage of start-up, run once at the end of the constructor, after
    // every connection exists. Returns 2.
    int initialize();

    MainWindow* mainWindow() const { return pMainWindow; }
    TrainingHandler* trainingHandler() const { return pTrainingHandler; }
    // The outcome of the connections made at start-up.
    int wiringRowCount() const { return nWiringRows; }
    int wiringFailedCount() const { return nWiringFailed; }

private:
    void registerMetaTypes();
    // Every route between the services and the main window, in delivery order.
    void connectComponents(ComponentWiring& wiring);

    TrainingHandler* pTrainingHandler = nullptr;
    MainWindow* pMainWindow = nullptr;
    PlayersDatabase* pPlayersDatabase = nullptr;
    RFIDManager* pRFIDManager = nullptr;
    DataExporter* pDataExporter = nullptr;
    ApplicationStateHandler* pAppStateHandler = nullptr;
    int nWiringRows = 0;
    int nWiringFailed = 0;
};
