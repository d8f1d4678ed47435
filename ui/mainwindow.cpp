#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "applicationstatehandler.h"
#include "clicklabel.h"
#include "igui.h"
#include "logger.h"
#include "rfcomwidgets.h"
#include "systempreferencies.h"
#include "picture.h"
#include "templatedialog.h"
#include "templateeditor.h"
#include "templatenotedialog.h"

#include <QAbstractButton>
#include <QAction>
#include <QCloseEvent>
#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFont>
#include <QGridLayout>
#include <QPushButton>
#include <QResizeEvent>
#include <QSpinBox>
#include <QStatusBar>

namespace {
const char* const kTitle = "Halvo Quendal";
}

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
    , ui(new Ui::MainWindow)
{
    ui->setupUi(this);

    ui->mainToolBar->setMovable(false);
    ui->mainToolBar->setFloatable(false);
    // Receiver selection is automatic: its widgets never show.
    ui->pushButton_RX_Refresh->hide();
    ui->label_Radio_RX->hide();
    ui->comboBox_radioReceivers->hide();

    createStatusLabel();

    pTemplateDialog = new TemplateDialog(this);
    createTemplateEditor();

    createRFComWidgets();

    ui->label_LapRun_LapDistance->hide();
    ui->label_LapRun_LapDistanceUnits->hide();
    ui->spinBox_LapRun_LapDistance->hide();

    // The course view draws the editor's first template (the engine hears of
    // one only once the composition root has connected it).
    pTemplateEditor->applyTemplate();

    ui->groupBox_CommonSettings->hide();
    ui->comboBox_Units->addItem(QStringLiteral("Metric"));
    ui->comboBox_Units->addItem(QStringLiteral("Imperial"));
    ui->statusBar->hide();

    bInitialising = false;

    // The name-bound slot runs too; the title it sets is the same both times.
    if (!connect(ui->spinBox_RFChannel, SIGNAL(valueChanged(int)), this, SLOT(on_spinBox_RFChannel_valueChanged(int))))
        SYSLOG_FUNC('F', "connect spinBox_RFChannel failed");

    setPushButtonsFocusPolicy(this, Qt::NoFocus);
}

MainWindow::~MainWindow()
{
    delete ui;
    ui = nullptr;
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

void MainWindow::createTemplateEditor()
{
    pActionSaveTemplate = new QAction(this);
    pActionSaveTemplate->setText(QStringLiteral("SAVE TEMPLATE"));
    ui->mainToolBar->addAction(pActionSaveTemplate);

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

    if (!connect(pTemplateEditor, SIGNAL(onShowMessage_signal(GUI::TMessageBoxType, QString, QString)), this,
                 SLOT(onShowMessage_slot(GUI::TMessageBoxType, QString, QString))))
        SYSLOG_FUNC('F', "connect template editor onShowMessage_signal failed");
    registerController(pTemplateEditor);
    if (!connect(pTemplateEditor, SIGNAL(onTemplateDialogClose_signal()), pTemplateDialog,
                 SLOT(on_CloseWindowRequest_slot())))
        SYSLOG_FUNC('F', "connect onTemplateDialogClose_signal failed");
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

void MainWindow::registerController(iGui* pController)
{
    if (!pController)
        return;
    lControllers.append(pController);
    if (!connect(pController,
                 SIGNAL(onShowQMessageBox_signal(iGui*, QString, QString, QMessageBox::StandardButtons)), this,
                 SLOT(onShowQMessageBox_slot(iGui*, QString, QString, QMessageBox::StandardButtons))))
        SYSLOG_FUNC('F', "connect onShowQMessageBox_signal of %s failed", pController->metaObject()->className());
}

int MainWindow::init()
{
    if (pRFComWidgets)
        pRFComWidgets->init();
    bInitialising = true;
    on_systemPreferenciesUpdate_slot();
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

void MainWindow::onShowQMessageBox_slot(iGui* oObject, QString qsTitle, QString qsText,
                                        QMessageBox::StandardButtons buttons)
{
    if (!oObject)
        return;
    QMessageBox* box = new QMessageBox(this);
    box->setObjectName(QStringLiteral("objectName"));
    // No close button and no system menu: the box ends only through one of its
    // buttons, so the asking controller always gets an answer.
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
    if (!connect(box, SIGNAL(buttonClicked(QAbstractButton*)), oObject,
                 SLOT(on_qMessageBox_buttonClicked_slot(QAbstractButton*))))
        SYSLOG_FUNC('F', "connect buttonClicked to %s failed", oObject->metaObject()->className());
    box->exec();
    delete box;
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
    for (iGui* controller : qAsConst(lControllers))
        controller->setStateFlags(sAppStateFlags);
    updateTitle();
}

void MainWindow::onMouseCoursorChange_slot(bool isBusy)
{
    if (isBusy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
    // Lets the cursor change show before the long operation starts, but holds
    // back clicks and keys: OPEN, SAVE or close must not start on a half-loaded
    // training.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    update();
}

void MainWindow::on_systemPreferenciesUpdate_slot()
{
    // Without radio controls nobody else puts the stored channel into its box.
    if (!pRFComWidgets)
        ui->spinBox_RFChannel->setValue(SystemPreferencies::instance()->rfConfig().second);
    if (pTemplateEditor)
        pTemplateEditor->onPreferencesUpdate();
    if (pRFComWidgets)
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
    if (qsText == QLatin1String("Imperial"))
        SystemPreferencies::instance()->setMeasurementSystem(SystemPreferences::Imperial);
    else if (qsText == QLatin1String("Metric"))
        SystemPreferencies::instance()->setMeasurementSystem(SystemPreferences::Metric);
    ApplicationStateHandler::instance()->setEdited(true);
}

void MainWindow::on_spinBox_RFChannel_valueChanged(int value)
{
    sTitleSuffix = QString::asprintf(" Channel: %d", value);
    updateTitle();
}

void MainWindow::updateTitle()
{
    setWindowTitle(QLatin1String(kTitle) + sTitleSuffix);
}

void MainWindow::onRFAccidantlyDisconnected_slot()
{
    QMessageBox::information(this, QStringLiteral("Disconnected"), QStringLiteral("USB Transmitter disconnected"),
                             QMessageBox::Ok);
}

void MainWindow::onCloseApplication_slot()
{
    bClosable = true;
    close();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (bClosable) {
        event->accept();
        return;
    }
    // The window closes for good only once the link has finished: when its
    // thread is not running the answer comes back inside this emission.
    emit onFinishProcesses_Signal();
    if (bClosable)
        event->accept();
    else
        event->ignore();
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    emit onResizeEvent_signal();
}
