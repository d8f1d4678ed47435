#include "mainwindow.h"
#include "ui_mainwindow.h"


#include "admincenter.h"
#include "applicationstatehandler.h"
#include "clicklabel.h"
#include "clock_dialog.h"
#include "dialogform.h"
#include "leaderboarddialog.h"
#include "trainingrenderer.h"
#include "windowplacement.h"
#include "grouppersondialog.h"
#include "playersselector_tree.h"
#include "igui.h"
#include "logger.h"
#include "playerstable.h"
#include "playerstable_widgets.h"
#include "rfcomwidgets.h"
#include "systempreferencies.h"
#include "picture.h"
#include "templatedialog.h"
#include "templateeditor.h"
#include "templatenotedialog.h"
#include "trainingplayershandler.h"
#include "trainingui.h"
#include "widebutton.h"

#include <QAbstractButton>
#include <QAction>
#include <QFile>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QApplication>
#include <QCoreApplication>
#include <QFont>
#include <QGridLayout>
#include <QPushButton>
#include <QResizeEvent>
#include <QSplitter>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>

namespace {
const char* const kTitle = "Halvo Quendal";
const char* const kLayoutPrefix = "mainwindow";
// A bar being dragged moves many times a second: stored once it rests.
constexpr int kSplitterSaveDelayMs = 250;

// Shows a hidden window, closes a shown one.
void toggleWindow(QWidget* pWindow)
{
    if (pWindow->isVisible())
        pWindow->close();
    else
        pWindow->show();
}
} // namespace

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
    , ui(new Ui::MainWindow)
{
    ui->setupUi(this);

    ui->mainToolBar->setMovable(false);
    ui->mainToolBar->setFloatable(false);
    // With nothing behind a custom menu, a right click offers no "hide" entry:
    // a hidden toolbar would take NEW, OPEN and SAVE away with no way back.
    ui->mainToolBar->setContextMenuPolicy(Qt::CustomContextMenu);
    // Receiver selection is automatic: its widgets never show.
    ui->pushButton_RX_Refresh->hide();
    ui->label_Radio_RX->hide();
    ui->comboBox_radioReceivers->hide();

    createStatusLabel();

    pAdminCenter = new AdminCenter(this);
    pTemplateDialog = new TemplateDialog(this);
    pGroupPersonDialog = new GroupPersonDialog(this);
    createTemplateEditor();
    createTrainingActions();
    createStopwatchAction();
    createRenderer();

    createPlayersTable();
    createPersonsSelector();
    createRFComWidgets();
    createTrainingUI();
    createAdminCenterAction();

    ui->label_LapRun_LapDistance->hide();
    ui->label_LapRun_LapDistanceUnits->hide();
    ui->spinBox_LapRun_LapDistance->hide();
    keepTemplatePaneWideEnough();

    // The course view draws the editor's first template (the engine hears of
    // one only once the composition root has connected it).
    pTemplateEditor->applyTemplate();

    ui->groupBox_CommonSettings->hide();
    ui->comboBox_Units->addItem(QStringLiteral("Metric"));
    ui->comboBox_Units->addItem(QStringLiteral("Imperial"));
    ui->statusBar->hide();

    bInitialising = false;

    createClockAndLeaderBoard();

    setPushButtonsFocusPolicy(this, Qt::NoFocus);

    // The selector's boxes and APPLY need the finished window.
    pPlayersSelector->setTrainingUi(pTrainingUI);
    pPlayersSelector->setMainWindow(this);

    restoreLayout();
    // A bar the trainer moves is stored when it rests, not only by the closing
    // sequence: a logout or a shutdown ends the program by SIGTERM, which
    // never runs it.
    auto* pSplitterSave = new QTimer(this);
    pSplitterSave->setSingleShot(true);
    pSplitterSave->setInterval(kSplitterSaveDelayMs);
    connect(pSplitterSave, &QTimer::timeout, this, &MainWindow::saveLayout);
    for (QSplitter* pSplitter : {ui->splitter, ui->splitter_Results})
        connect(pSplitter, &QSplitter::splitterMoved, pSplitterSave, qOverload<>(&QTimer::start));
    applyStyleSheet();
}

MainWindow::~MainWindow() = default;

void MainWindow::applyStyleSheet()
{
    QFile file(QStringLiteral(":/mainwindow.qss"));
    if (file.open(QIODevice::ReadOnly))
        setStyleSheet(QString::fromUtf8(file.readAll()));
}

void MainWindow::createStatusLabel()
{
    pStatusLabel = new ClickLabel(this);
    ui->horizontalLayout_RFClickLabel->addWidget(pStatusLabel);
    pStatusLabel->setMinimumWidth(200);
    pStatusLabel->setText(QStringLiteral("ahoj"));
    pStatusLabel->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    QFont font(QStringLiteral("Arial"), 11);
    font.setBold(true);
    font.setWeight(75);
    pStatusLabel->setFont(font);
}

void MainWindow::createTemplateEditor()
{
    pActionSaveTemplate = addToolBarAction(QStringLiteral("SAVE TEMPLATE"));

    TemplateEditor::TWidgets widgets;
    widgets.lineEdit_Name = ui->lineEdit_Name;
    widgets.spinBox_NrOfStations = ui->spinBox_NrOfStations;
    widgets.spinBox_NrOfRuns = ui->spinBox_NrOfRuns;
    widgets.label_LapRun_NrOfLaps = ui->label_LapRun_NrOfLaps;
    widgets.spinBox_LapRun_NrOfLaps = ui->spinBox_LapRun_NrOfLaps;
    widgets.spinBox_TotalDistance = ui->spinBox_TotalDistance;
    widgets.label_TotalDistanceUnits = ui->label_TotalDistanceUnits;
    widgets.label_NrOfSprints = ui->label_NrOfSprints;
    widgets.tableView_StationsParameters = ui->tableView_StationsParameters;
    widgets.groupBox_Tempo = ui->groupBox_Tempo;
    widgets.tableWidget_Tempo = ui->tableWidget_Tempo;
    widgets.checkBox_AllowTempo = ui->checkBox_AllowTempo;
    widgets.radioButton_StartType_Flying = ui->radioButton_StartType_Flying;
    widgets.radioButton_StartType_Normal = ui->radioButton_StartType_Normal;
    widgets.radioButton_RunType_CommonRun = ui->radioButton_RunType_CommonRun;
    widgets.radioButton_RunType_Lap = ui->radioButton_RunType_Lap;
    widgets.radioButton_RunType_ShuttleRun = ui->radioButton_RunType_ShuttleRun;
    widgets.spinBox_RestTime_min = ui->spinBox_RestTime_min;
    widgets.spinBox_RestTime_sec = ui->spinBox_RestTime_sec;
    widgets.checkBox_AudioStart = ui->checkBox_AudioStart;
    widgets.treeWidget_Templates = pTemplateDialog->templatesTree();
    widgets.pushButton_LoadTemplate = pTemplateDialog->loadButton();
    widgets.pushButton_DeleteTemplate = pTemplateDialog->deleteButton();
    widgets.action_SaveTemplate = pActionSaveTemplate;
    widgets.label_TotalDistanceValue = ui->label_TotalDistanceValue;
    widgets.label_LapRun_LapDistance = ui->label_LapRun_LapDistance;
    widgets.label_LapRun_LapDistanceUnits = ui->label_LapRun_LapDistanceUnits;
    widgets.spinBox_LapRun_LapDistance = ui->spinBox_LapRun_LapDistance;
    pTemplateEditor = new TemplateEditor(&widgets, this);

    connect(pTemplateEditor, &TemplateEditor::onShowMessage_signal, this, &MainWindow::onShowMessage_slot);
    registerController(pTemplateEditor);
    connect(pTemplateEditor, &TemplateEditor::onTemplateDialogClose_signal, pTemplateDialog,
            &TemplateDialog::onCloseWindowRequest_slot);
}

void MainWindow::createStopwatchAction()
{
    QAction* pStopwatch = addToolBarAction(QStringLiteral("STOPWATCH"));
    ui->mainToolBar->addSeparator();
    connect(pStopwatch, &QAction::triggered, this, &MainWindow::onActivityClockWindow_slot);
}

QAction* MainWindow::addToolBarAction(const QString& sText)
{
    auto* pAction = new QAction(sText, this);
    ui->mainToolBar->addAction(pAction);
    return pAction;
}

void MainWindow::createRenderer()
{
    pTrainingRenderer = new TrainingRenderer(this);
    ui->layout_TrainingRenderer->addWidget(pTrainingRenderer);
    // The applied template reaches the course view through the composition
    // root, after the engine has taken it; a second route here built it twice.
}

void MainWindow::createClockAndLeaderBoard()
{
    pClockDialog = new Clock_Dialog(this);
    pClockDialog->setTitleSuffix(sTitleSuffix);
    pLeaderBoard = new LeaderBoardDialog(this);
    pLeaderBoard->setTitleSuffix(sTitleSuffix);

    // The course view is the stopwatch's only source.
    connect(pTrainingRenderer, &TrainingRenderer::onClockWindow_Clear_signal, pClockDialog,
            &Clock_Dialog::onClear_slot);
    connect(pTrainingRenderer, &TrainingRenderer::onClockWindow_ClockUpdate_signal, pClockDialog,
            &Clock_Dialog::onClockUpdate_slot);
    connect(pTrainingRenderer, &TrainingRenderer::onClockWindow_PlayerUpdate_signal, pClockDialog,
            &Clock_Dialog::onPlayerUpdate_slot);
    connect(pTrainingRenderer, &TrainingRenderer::onClockWindow_RunInfoUpdate_signal, pClockDialog,
            &Clock_Dialog::onRunInfoUpdate_slot);
    connect(pTrainingRenderer, &TrainingRenderer::onClockWindow_TempoInfoUpdate_signal, pClockDialog,
            &Clock_Dialog::onTempoInfoUpdate_slot);
    connect(pTrainingRenderer, &TrainingRenderer::onClockWindow_LapInfoUpdate_signal, pClockDialog,
            &Clock_Dialog::onLapInfoUpdate_slot);
    connect(pTrainingRenderer, &TrainingRenderer::onClockWindow_InterimValuesUpdate_signal, pClockDialog,
            &Clock_Dialog::onInterimValuesUpdate_slot);
    // Space works in both windows.
    connect(pClockDialog, &Clock_Dialog::onKeyPressed_signal, pPlayersTable, &PlayersTable::onKeyPressed_slot);
}

void MainWindow::onActivityClockWindow_slot(bool)
{
    toggleWindow(pClockDialog);
}

void MainWindow::on_pushButton_LeaderBoard_clicked()
{
    toggleWindow(pLeaderBoard);
}

void MainWindow::closeViewWindows()
{
    pClockDialog->close();
    pLeaderBoard->close();
}

void MainWindow::on_pushButton_Templates_clicked()
{
    pTemplateDialog->show();
}

void MainWindow::on_pushButton_ActivittNote_clicked()
{
    TemplateNoteDialog dialog(this);
    const TemplateParams& oTemplate = pTemplateEditor->templateParams();
    dialog.execNote(oTemplate.note, oTemplate.pictureFullPath());
    if (dialog.result() != QDialog::Accepted)
        return;
    pTemplateEditor->takeNote(dialog.noteText(), dialog.picture()->isChanged(), dialog.picture()->fileName());
}

void MainWindow::createPlayersTable()
{
    PlayersTable::TWidgets widgets;
    widgets.pushButton_Meassurement_START = ui->pushButton_Meassurement_START;
    widgets.pushButton_Meassurement_STOP = ui->pushButton_Meassurement_STOP;
    widgets.pushButton_Meassurement_StopTest = ui->pushButton_Meassurement_StopTest;
    widgets.radioButton_TrainingTableMode_Time = ui->radioButton_TrainingTableMode_Time;
    widgets.radioButton_TrainingTableMode_Speed = ui->radioButton_TrainingTableMode_Speed;
    widgets.radioButton_TrainingTableMode_Power = ui->radioButton_TrainingTableMode_Power;
    widgets.radioButton_TrainingTableInterim_FinalOnly = ui->radioButton_TrainingTableInterim_FinalOnly;
    widgets.radioButton_TrainingTableInterim_Sums = ui->radioButton_TrainingTableInterim_Sums;
    widgets.radioButton_TrainingTableInterim_Individual = ui->radioButton_TrainingTableInterim_Individual;
    widgets.label_MeassuringStatus = ui->label_MeassuringStatus;
    widgets.label_MeassuringNote = ui->label_MeassuringNote;
    widgets.tableWidget_PlayersTable_NamesHeader = ui->tableWidget_PlayersTable_NamesHeader;
    widgets.tableWidget_PlayersTable_Names = ui->tableWidget_PlayersTable_Names;
    widgets.tableWidget_PlayersTable_DataHeader = ui->tableWidget_PlayersTable_DataHeader;
    widgets.tableWidget_PlayersTable_Data = ui->tableWidget_PlayersTable_Data;
    widgets.horizontalSpacer_PlayersTable_Header = ui->horizontalSpacer_PlayersTable_Header;
    widgets.verticalSpacer_PlayersTable_Names = ui->verticalSpacer_PlayersTable_Names;
    widgets.horizontalLayout_PlayersTable_Header = ui->horizontalLayout_PlayersTable_Header;
    widgets.verticalLayout_PlayersTable_Names = ui->verticalLayout_PlayersTable_Names;
    pPlayersTable = new PlayersTable(&widgets, this);
    registerController(pPlayersTable);
    // The header and names tables follow the data table's size.
    connect(this, &MainWindow::onResizeEvent_signal, pPlayersTable->tableWidgets(),
            &PlayersTable_Widgets::on_Resize_slot);
    // The results table decides what the Space key does.
    connect(this, &MainWindow::onKeyPressed_signal, pPlayersTable, &PlayersTable::onKeyPressed_slot);
}

void MainWindow::createRFComWidgets()
{
    // Hidden for good by the radio controls: the status label connects and
    // disconnects.
    pActionConnect = new QAction(this);
    pActionConnect->setObjectName(QStringLiteral("connect"));
    ui->mainToolBar->addAction(pActionConnect);
    if (QWidget* button = ui->mainToolBar->widgetForAction(pActionConnect))
        button->setObjectName(QStringLiteral("connect"));
    pActionDisconnect = new QAction(this);
    ui->mainToolBar->addAction(pActionDisconnect);
    // A fixed 20-pixel gap ends the row; entries added later go before the
    // radio actions.
    auto* pSpacer = new QWidget(this);
    pSpacer->setFixedWidth(20);
    pSpacer->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    ui->mainToolBar->addWidget(pSpacer);
    pSpacer->show();

    RFComWidgets::TWidgets widgets;
    widgets.pActionConnect = pActionConnect;
    widgets.pActionDisconnect = pActionDisconnect;
    widgets.pPushButtonReceiversRefresh = ui->pushButton_RX_Refresh;
    widgets.pComboBoxNorm = ui->comboBox_radioNorm;
    widgets.pComboBoxReceivers = ui->comboBox_radioReceivers;
    widgets.pSpinBoxChannel = ui->spinBox_RFChannel;
    widgets.pLabelStatus = pStatusLabel;
    pRFComWidgets = new RFComWidgets(&widgets, this);
    registerController(pRFComWidgets);
}

void MainWindow::createTrainingActions()
{
    // NEW, OPEN and SAVE come before SAVE TEMPLATE; the report actions after it.
    pActionNew = new QAction(QStringLiteral("NEW"), this);
    pActionOpen = new QAction(QStringLiteral("OPEN"), this);
    pActionSave = new QAction(QStringLiteral("SAVE"), this);
    ui->mainToolBar->insertActions(pActionSaveTemplate, {pActionNew, pActionOpen, pActionSave});
    ui->mainToolBar->addSeparator();
    pActionExport = addToolBarAction(QStringLiteral("EXPORT REPORT"));
    pActionOpenReports = addToolBarAction(QStringLiteral("OPEN REPORTS"));
    ui->mainToolBar->addSeparator();
}

void MainWindow::createAdminCenterAction()
{
    // After the report actions and their separator, before the radio actions.
    auto* pAdminCenterAction = new QAction(QStringLiteral("ADMIN CENTER"), this);
    ui->mainToolBar->insertAction(pActionConnect, pAdminCenterAction);
    ui->mainToolBar->insertSeparator(pActionConnect);
    connect(pAdminCenterAction, &QAction::triggered, this, &MainWindow::onActivityAdminCenter_slot);
}

void MainWindow::onActivityAdminCenter_slot(bool)
{
    pAdminCenter->execCenter();
    if (pPlayersTable)
        pPlayersTable->onRefresh_slot();
}

void MainWindow::createPersonsSelector()
{
    pPlayersSelector = PlayersSelector_Tree::createForDialog(pGroupPersonDialog, this);
    registerController(pPlayersSelector);
}

void MainWindow::createTrainingUI()
{
    TrainingUI::TWidgets widgets;
    widgets.action_New = pActionNew;
    widgets.action_Open = pActionOpen;
    widgets.action_Save = pActionSave;
    widgets.action_ExportToXLS = pActionExport;
    widgets.action_OpenReports = pActionOpenReports;
    widgets.lineEdit_Name = ui->lineEdit_Name;
    widgets.label_TrainingDateTime = ui->label_TrainingDateTime;
    pTrainingUI = new TrainingUI(&widgets, this);
    registerController(pTrainingUI);
    connect(pTrainingUI, &TrainingUI::onCommitAllData_signal, pTemplateEditor,
            &TemplateEditor::on_commitAllData_slot);
    // A template save that clears the training first offers to save its runs.
    TrainingUI* pCommands = pTrainingUI;
    pTemplateEditor->setTrainingSaver([pCommands]() { return pCommands->saveTraining(); });
}

void MainWindow::keyPressEvent(QKeyEvent* event)
{
    // Only Space has a meaning here (the results table decides which); other
    // keys are dropped on purpose.
    if (event->key() == Qt::Key_Space)
        emit onKeyPressed_signal(Qt::Key_Space);
}

void MainWindow::on_pushButton_GroupPerson_clicked()
{
    pGroupPersonDialog->show();
}

void MainWindow::on_pushButton_ResetPersons_clicked()
{
    pPlayersSelector->onButtonResetPersons_Clicked_slot();
}

void MainWindow::on_pushButton_ResetMeassurement_clicked()
{
    const TrainingPlayersHandler* pPersons = TrainingPlayersHandler::existing();
    if (!pPersons || (pPersons->totalRunCount() == 0 && !pPersons->isRunInProgress()))
        return;
    if (QMessageBox::question(this, QStringLiteral("Reset Data"), QStringLiteral("Do you want to reset all measured data?"),
                              QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    emit onResetMeassurement_signal();
    if (pTrainingRenderer)
        pTrainingRenderer->onClear_slot();
}

void MainWindow::keepTemplatePaneWideEnough()
{
    // The form's minimum width of the pane is a floor only: an explicit minimum
    // replaces what the rows ask for, so a pane held at the floor (the splitter
    // on a 1366 px screen) laid "# of Laps" over the runs' + button once the lap
    // widgets showed. The layout now sets the pane's minimum to what its rows
    // need, whichever widgets are shown, and a strut keeps the floor.
    QBoxLayout* pLayout = ui->verticalLayout_2;
    const QMargins oMargins = pLayout->contentsMargins();
    pLayout->addStrut(ui->groupBox_Data->minimumWidth() - oMargins.left() - oMargins.right());
    pLayout->setSizeConstraint(QLayout::SetMinimumSize);
}

void MainWindow::saveLayout()
{
    WindowLayout oLayout{QLatin1String(kLayoutPrefix)};
    oLayout.saveGeometry(this);
    oLayout.saveSplitterSizes(QStringLiteral("main"), ui->splitter->sizes(), 3);
    oLayout.saveSplitterSizes(QStringLiteral("results"), ui->splitter_Results->sizes(), 2);
}

void MainWindow::restoreLayout()
{
    WindowLayout oLayout{QLatin1String(kLayoutPrefix)};
    restoreState(oLayout.settings().value(oLayout.key(QStringLiteral("windowState"))).toByteArray(), 0);
    oLayout.restoreGeometry(this);
    // The designed size, or a size kept from a larger screen, must not push
    // buttons and the table's bottom off a laptop's screen.
    fitIntoScreen(this);
    ui->splitter->setSizes(oLayout.splitterSizes(QStringLiteral("main"), 3, {548, 658, 543}));
    // Between the course view and the results table. The table keeps room for
    // ten persons (its minimum height) and the course view is drawn whole at any
    // height it is given, up to its own 250 px. A change of the window's height
    // goes to the table: the course view keeps the height the trainer gave it.
    ui->splitter_Results->setStretchFactor(0, 0);
    ui->splitter_Results->setStretchFactor(1, 1);
    ui->splitter_Results->setSizes(oLayout.splitterSizes(QStringLiteral("results"), 2, {250, 334}));
}

void MainWindow::registerController(iGui* pController)
{
    if (!pController)
        return;
    lControllers.append(QPointer<iGui>(pController));
    connect(pController, &iGui::onShowQMessageBox_signal, this, &MainWindow::onShowQMessageBox_slot);
}

int MainWindow::init()
{
    pPlayersTable->init();
    pRFComWidgets->init();
    pTrainingUI->init();
    bInitialising = true;
    onSystemPreferenciesUpdate_slot();
    bInitialising = false;
    emit onResizeEvent_signal();
    updateTitle();
    return 2;
}

void MainWindow::setPushButtonsFocusPolicy(QObject* parent, Qt::FocusPolicy policy)
{
    if (!parent)
        return;
    for (QObject* child : parent->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (!widget)
            continue;
        if (auto* spinBox = qobject_cast<QSpinBox*>(widget))
            spinBox->setKeyboardTracking(false);
        if (auto* button = qobject_cast<QPushButton*>(widget)) {
            button->setFocusPolicy(policy);
            continue;
        }
        setPushButtonsFocusPolicy(widget, policy);
    }
}

QMessageBox* MainWindow::newQuestionBox(const QString& qsTitle, const QString& qsText,
                                        QMessageBox::StandardButtons buttons)
{
    QMessageBox* box = new QMessageBox(this);
    box->setObjectName(QStringLiteral("objectName"));
    // No close button and no system menu: the box ends only through one of its
    // buttons, so the asking component always gets an answer.
    box->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMaximizeButtonHint);
    box->setText(qsTitle);
    box->setInformativeText(qsText);
    box->setStandardButtons(buttons);
    box->setMinimumWidth(500);
    box->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    // A message box fixes its own size from its layout when shown, so the
    // minimum width only holds through an item of that width in the layout.
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout()))
        grid->addItem(new QSpacerItem(500, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                      grid->columnCount());
    return box;
}

void MainWindow::onShowQMessageBox_slot(iGui* oObject, QString qsTitle, QString qsText,
                                        QMessageBox::StandardButtons buttons)
{
    if (!oObject)
        return;
    QMessageBox* box = newQuestionBox(qsTitle, qsText, buttons);
    connect(box, &QMessageBox::buttonClicked, oObject, &iGui::on_qMessageBox_buttonClicked_slot);
    box->exec();
    delete box;
}

void MainWindow::onShowTrainingMessage_slot(GUI::TMessageBoxType eType, QString qsTitle, QString qsText,
                                            GUI::TMessageBoxAnswer* pAnswer)
{
    const bool bQuestion = eType == GUI::MessageBox_Question;
    QMessageBox* box = newQuestionBox(qsTitle, qsText, bQuestion ? QMessageBox::Yes | QMessageBox::No
                                                                 : QMessageBox::StandardButtons(QMessageBox::Ok));
    box->exec();
    const QMessageBox::StandardButton eClicked = box->standardButton(box->clickedButton());
    delete box;
    if (!pAnswer)
        return;
    *pAnswer = eClicked == QMessageBox::Yes ? GUI::Answer_Yes
        : eClicked == QMessageBox::No       ? GUI::Answer_No
                                            : GUI::Answer_Other;
}

void MainWindow::onShowMessage_slot(GUI::TMessageBoxType eMessageType, QString qsTitle, QString qsText)
{
    switch (eMessageType) {
    case GUI::MessageBox_Warning: QMessageBox::warning(this, qsTitle, qsText, QMessageBox::Ok); break;
    case GUI::MessageBox_Question: QMessageBox::question(this, qsTitle, qsText, QMessageBox::Ok); break;
    case GUI::MessageBox_Information: QMessageBox::information(this, qsTitle, qsText, QMessageBox::Ok); break;
    case GUI::MessageBox_Critical: QMessageBox::critical(this, qsTitle, qsText, QMessageBox::Ok); break;
    default: break;
    }
}

void MainWindow::onApplicationStateChange_slot(AppState::TAppStateFlags sAppStateFlags)
{
    SYSLOG('D', "MainWindow >> appstate Clear:%d Edit:%d Open:%d Save:%d", sAppStateFlags.bClear ? 1 : 0,
           sAppStateFlags.bEdit ? 1 : 0, sAppStateFlags.bOpen ? 1 : 0, sAppStateFlags.bSave ? 1 : 0);
    for (const QPointer<iGui>& controller : qAsConst(lControllers)) {
        if (controller)
            controller->setStateFlags(sAppStateFlags);
    }
    updateTitle();
}

void MainWindow::onMouseCoursorChange_slot(bool isBusy)
{
    if (isBusy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
    // No events are processed here: the cursor goes to the window system at
    // once, while a timer or a queued signal run now would meet a training that
    // OPEN or SAVE has only half done.
}

void MainWindow::onSystemPreferenciesUpdate_slot()
{
    pPlayersTable->onPreferencesUpdate();
    pTemplateEditor->onPreferencesUpdate();
    pRFComWidgets->onPreferencesUpdate();
    updateSystemLabels();
}

void MainWindow::updateSystemLabels()
{
    SystemPreferencies* preferences = SystemPreferencies::instance();
    const QString units = preferences->isMetric() ? QStringLiteral("Metric") : QStringLiteral("Imperial");
    if (ui->comboBox_Units->currentText() != units)
        ui->comboBox_Units->setCurrentText(units);

    if (preferences->stationFilter() == SystemPreferences::ECP_ON) {
        ui->label_StationFilterMode->setStyleSheet(QString());
        ui->label_StationFilterMode->setText(QStringLiteral("ECP: ON"));
    } else {
        ui->label_StationFilterMode->setStyleSheet(QStringLiteral("QLabel { color : red; font-weight: bold;}"));
        ui->label_StationFilterMode->setText(QStringLiteral("<font color='red'>ECP: OFF</font>"));
    }
    ui->label_StationFilterMode->show();
}

void MainWindow::on_comboBox_Units_currentTextChanged(QString qsText)
{
    if (bInitialising)
        return;
    SystemPreferencies* pPreferences = SystemPreferencies::instance();
    bool bKept = true;
    if (qsText == QLatin1String("Imperial"))
        bKept = pPreferences->setMeasurementSystem(SystemPreferences::Imperial)
            || pPreferences->measurementSystem() == SystemPreferences::Imperial;
    else if (qsText == QLatin1String("Metric"))
        bKept = pPreferences->setMeasurementSystem(SystemPreferences::Metric)
            || pPreferences->measurementSystem() == SystemPreferences::Metric;
    if (!bKept) {
        // The settings update has already put the kept units back into the box.
        warnSettingsNotWritten(this);
        return;
    }
    ApplicationStateHandler::instance()->setEdited(true);
}

void MainWindow::on_spinBox_RFChannel_valueChanged(int value)
{
    sTitleSuffix = QString::asprintf(" Channel: %d", value);
    updateTitle();
    if (pClockDialog)
        pClockDialog->setTitleSuffix(sTitleSuffix);
    if (pLeaderBoard)
        pLeaderBoard->setTitleSuffix(sTitleSuffix);
}

void MainWindow::updateTitle()
{
    setWindowTitle(QLatin1String(kTitle) + sTitleSuffix);
}

void MainWindow::onRFAccidantlyDisconnected_slot(QStringList lNotRecorded, bool bResumes)
{
    QMessageBox box(QMessageBox::Information, QStringLiteral("Disconnected"),
                    QStringLiteral("USB Transmitter disconnected"), QMessageBox::Ok, this);
    QStringList lDetails = lNotRecorded;
    if (bResumes)
        lDetails << QStringLiteral("Measuring goes on when the receiver is connected again.");
    box.setInformativeText(lDetails.join(QLatin1Char('\n')));
    box.exec();
}

void MainWindow::onCloseApplication_slot()
{
    bClosable = true;
    saveLayout();
    close();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (bClosable) {
        closeViewWindows();
        event->accept();
        return;
    }
    {
        // Geometry and state only: the position is kept by saveLayout.
        WindowLayout oLayout{QLatin1String(kLayoutPrefix)};
        oLayout.settings().setValue(oLayout.key(QStringLiteral("geometry")), saveGeometry());
        oLayout.settings().setValue(oLayout.key(QStringLiteral("windowState")), saveState(0));
    }

    QMessageBox box(this);
    box.setWindowTitle(QStringLiteral("Close Application"));
    box.setText(QStringLiteral("Do you want to exit HALVO Quendal?"));
    box.setIcon(QMessageBox::Question);
    box.setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    // Measuring goes on under the question: a run that finishes, or is still
    // on the course, turns it into an offer to save, as it is shown.
    auto runsUnderWay = []() {
        const TrainingPlayersHandler* pPersons = TrainingPlayersHandler::existing();
        QStringList lLines;
        for (const QString& sName : pPersons ? pPersons->runnersUnderWay() : QStringList()) {
            // A test run of nobody is never stored.
            if (!sName.isEmpty())
                lLines << QStringLiteral("The run of %1 is under way and not saved yet.").arg(sName);
        }
        return lLines;
    };
    auto mayLoseRuns = [&runsUnderWay]() {
        return ApplicationStateHandler::instance()->isEdit() || !runsUnderWay().isEmpty();
    };
    const bool bOffered = mayLoseRuns();
    QPushButton* pSaveAndExit =
        bOffered ? addWideButton(box, QStringLiteral("SAVE AND EXIT"), QMessageBox::YesRole) : nullptr;
    QPushButton* pExit =
        addWideButton(box, bOffered ? QStringLiteral("EXIT, NO SAVING") : QStringLiteral("EXIT"), QMessageBox::NoRole);
    QPushButton* pCancel = addWideButton(box, QStringLiteral("CANCEL"), QMessageBox::ApplyRole);
    // A stray Escape or a closed box must never throw unsaved work away.
    box.setEscapeButton(bOffered ? pCancel : pExit);
    auto offerToSave = [&box, &pSaveAndExit, pExit, pCancel, &runsUnderWay, &mayLoseRuns]() {
        box.setInformativeText(runsUnderWay().join(QLatin1Char('\n')));
        if (pSaveAndExit || !mayLoseRuns())
            return;
        pSaveAndExit = addWideButton(box, QStringLiteral("SAVE AND EXIT"), QMessageBox::YesRole);
        pExit->setText(QStringLiteral("EXIT, NO SAVING"));
        box.setEscapeButton(pCancel);
    };
    offerToSave();
    QList<QMetaObject::Connection> lWatches;
    lWatches << connect(ApplicationStateHandler::instance(), &ApplicationStateHandler::onAppStateChange_signal, &box,
                        offerToSave);
    if (TrainingPlayersHandler* pPersons = TrainingPlayersHandler::existing()) {
        lWatches << connect(pPersons, &TrainingPlayersHandler::onRefreshPlayer_signal, &box, offerToSave);
        lWatches << connect(pPersons, &TrainingPlayersHandler::onRefreshTable_signal, &box, offerToSave);
    }
    box.exec();
    for (const QMetaObject::Connection& oWatch : qAsConst(lWatches))
        disconnect(oWatch);
    QAbstractButton* pClicked = box.clickedButton();

    if (pClicked == pSaveAndExit && pSaveAndExit) {
        // A refused or failed save keeps the application open as it was.
        if (!pTrainingUI || !pTrainingUI->saveTraining()) {
            event->ignore();
            return;
        }
    } else if (pClicked != pExit) {
        event->ignore();
        closeViewWindows();
        return;
    }
    // The window closes for good only once the link has finished: when its
    // thread is not running the answer comes back inside this emission.
    emit onFinishProcesses_Signal();
    if (bClosable)
        event->accept();
    else
        event->ignore();
    closeViewWindows();
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    emit onResizeEvent_signal();
}
