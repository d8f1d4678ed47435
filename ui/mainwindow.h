#pragma once

#include "appstate.h"
#include "guitypes.h"

#include <QList>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

namespace Ui {
class MainWindow;
}

class ClickLabel;
class iGui;
class QAction;
class QResizeEvent;

// The views hosted by the window, reached by the composition root through the
// accessors below.
class TemplateEditor;
class TrainingRenderer;
class PlayersTable;
class PlayersSelector_Tree;
class RFComWidgets;
class TrainingUI;
class Clock_Dialog;
class LeaderBoardDialog;
class AdminCenter;
class TemplateDialog;
class GroupPersonDialog;

// The application's only top-level window: builds the training screen from its
// form, creates the view controllers on the form's widgets and offers them the
// shared services (question box, state forwarding, title, busy cursor).
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // Second stage, after the composition root's connections exist and the
    // window is shown: initialises the views from the settings. Returns 2.
    int init();

    // The components, for the composition root's connections.
    TemplateEditor* templateEditor() const { return pTemplateEditor; }
    TrainingRenderer* trainingRenderer() const { return pTrainingRenderer; }
    PlayersTable* playersTable() const { return pPlayersTable; }
    PlayersSelector_Tree* playersSelector() const { return pPlayersSelector; }
    RFComWidgets* rfComWidgets() const { return pRFComWidgets; }
    TrainingUI* trainingUI() const { return pTrainingUI; }
    LeaderBoardDialog* leaderBoard() const { return pLeaderBoard; }
    Clock_Dialog* clockDialog() const { return pClockDialog; }
    AdminCenter* adminCenter() const { return pAdminCenter; }
    ClickLabel* statusLabel() const { return pStatusLabel; }
    GroupPersonDialog* groupPersonDialog() const { return pGroupPersonDialog; }

    // A controller joins the question-box service and the state forwarding.
    // Controllers are registered in the order they receive the state flags:
    // template editor, results table, persons selector, radio controls,
    // training commands.
    void registerController(iGui* pController);
    // The controllers that receive the state flags, in forwarding order; one
    // deleted meanwhile is null.
    QList<QPointer<iGui>> controllers() const { return lControllers; }

    // Visits the children of parent: spin boxes stop tracking typed keys, push
    // buttons get the focus policy; other widgets are descended into.
    static void setPushButtonsFocusPolicy(QObject* parent, Qt::FocusPolicy policy);

signals:
    void onFinishProcesses_Signal();
    void onResetMeassurement_signal();
    void onResizeEvent_signal();
    void onComPortUSBDongle_Disconnected_signal(QString sPortName);
    void onKeyPressed_signal(int nKey);

public slots:
    void onShowQMessageBox_slot(iGui* oObject, QString qsTitle, QString qsText, QMessageBox::StandardButtons buttons);
    void onShowMessage_slot(GUI::TMessageBoxType eMessageType, QString qsTitle, QString qsText);
    // The engine's messages, in the controllers' question box: Yes and No for a
    // question, else OK. The answer is stored in *pAnswer before the slot returns.
    void onShowTrainingMessage_slot(GUI::TMessageBoxType eType, QString qsTitle, QString qsText,
                                    GUI::TMessageBoxAnswer* pAnswer);
    void onApplicationStateChange_slot(AppState::TAppStateFlags sAppStateFlags);
    void onMouseCoursorChange_slot(bool isBusy);
    void onSystemPreferenciesUpdate_slot();
    // lNotRecorded: a sentence for each run dropped with the link; bResumes:
    // measuring goes on once the receiver is back. The box says both.
    void onRFAccidantlyDisconnected_slot(QStringList lNotRecorded = QStringList(), bool bResumes = false);
    void onCloseApplication_slot();

private slots:
    // Bound by name to the form's widgets.
    void on_comboBox_Units_currentTextChanged(QString qsText);
    void on_spinBox_RFChannel_valueChanged(int value);
    void on_pushButton_GroupPerson_clicked();
    void on_pushButton_ResetPersons_clicked();
    void on_pushButton_ResetMeassurement_clicked();
    void on_pushButton_Templates_clicked();
    void on_pushButton_ActivittNote_clicked();
    void on_pushButton_LeaderBoard_clicked();

    // Connected to the toolbar's actions, which the form does not hold.
    // The STOPWATCH action: shows the stopwatch window or closes it.
    void onActivityClockWindow_slot(bool value);
    // The ADMIN CENTER action.
    void onActivityAdminCenter_slot(bool value);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void applyStyleSheet();
    // The modal box of the question services, over the window: qsTitle as its
    // text, qsText under it. The caller runs and deletes it.
    QMessageBox* newQuestionBox(const QString& qsTitle, const QString& qsText, QMessageBox::StandardButtons buttons);
    void createStatusLabel();
    void createTrainingActions();
    void createPersonsSelector();
    void createAdminCenterAction();
    void createTrainingUI();
    void saveLayout();
    void restoreLayout();
    // The template pane is never narrower than its rows need, nor than the form's floor.
    void keepTemplatePaneWideEnough();
    void createRFComWidgets();
    void createTemplateEditor();
    void createStopwatchAction();
    // A new action of the window, appended to the toolbar.
    QAction* addToolBarAction(const QString& sText);
    void createRenderer();
    void createClockAndLeaderBoard();
    // The stopwatch and the leaderboard close with every answer of the exit
    // question but a failed save.
    void closeViewWindows();
    void createPlayersTable();
    void updateSystemLabels();
    void updateTitle();

    std::unique_ptr<Ui::MainWindow> ui;
    QString sTitleSuffix;
    TemplateEditor* pTemplateEditor = nullptr;
    TrainingRenderer* pTrainingRenderer = nullptr;
    PlayersTable* pPlayersTable = nullptr;
    PlayersSelector_Tree* pPlayersSelector = nullptr;
    RFComWidgets* pRFComWidgets = nullptr;
    TrainingUI* pTrainingUI = nullptr;
    Clock_Dialog* pClockDialog = nullptr;
    LeaderBoardDialog* pLeaderBoard = nullptr;
    ClickLabel* pStatusLabel = nullptr;
    bool bClosable = false;
    // The two hidden radio actions of the toolbar.
    QAction* pActionConnect = nullptr;
    QAction* pActionDisconnect = nullptr;
    AdminCenter* pAdminCenter = nullptr;
    TemplateDialog* pTemplateDialog = nullptr;
    GroupPersonDialog* pGroupPersonDialog = nullptr;
    QAction* pActionSaveTemplate = nullptr;
    QAction* pActionNew = nullptr;
    QAction* pActionOpen = nullptr;
    QAction* pActionSave = nullptr;
    QAction* pActionExport = nullptr;
    QAction* pActionOpenReports = nullptr;
    // While set the units combo box does not write the settings (its text
    // changes then come from the window itself).
    bool bInitialising = true;
    // Guarded: a controller deleted before the window is never called.
    QList<QPointer<iGui>> lControllers;
};
