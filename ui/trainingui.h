#pragma once

#include "igui.h"

#include <QDateTime>
#include <QString>

class QAction;
class QLabel;
class QLineEdit;

// The training commands of the main window's toolbar (NEW, OPEN, SAVE, EXPORT
// REPORT, OPEN REPORTS) and the training date label. Asks through the main
// window's question box, chooses files with the standard file dialogs and hands
// the work to the training handler, the application state and the report writer.
class TrainingUI : public iGui
{
    Q_OBJECT
public:
    struct TWidgets
    {
        QAction* action_New = nullptr;
        QAction* action_Open = nullptr;
        QAction* action_Save = nullptr;
        QAction* action_ExportToXLS = nullptr;
        QAction* action_OpenReports = nullptr;
        QLineEdit* lineEdit_Name = nullptr; // held, not used
        QLabel* label_TrainingDateTime = nullptr;
    };

    TrainingUI(const TWidgets* widgets, QObject* parent);
    ~TrainingUI() override;

    void init() {}
    void setStateFlags(AppState::TAppStateFlags sFlags) override;

    // Commits the editor, asks (unless bAsk is false: the trainer has just said
    // to save), writes the training file; true when written. Also used by the
    // main window's "SAVE AND EXIT".
    bool saveTraining(bool bAsk = true);
    // Lets the user choose a training file and announces it; true when chosen.
    bool openTrainingFile();

    // The name given to a chosen file: the extension is appended unless the
    // name already ends with it (case-sensitive). With bKeepExisting a file that
    // exists exactly as named keeps its name ("abc.TRN" stays).
    static QString withExtension(const QString& sName, const QString& sExtension, bool bKeepExisting);
    // The report file the export proposes: export folder / group-template-date.xlsx.
    QString proposedReportPath() const;

signals:
    void onCommitAllData_signal();
    void onOpenTrainingFromFile_signal(QString sFileName);
    void onExportDataToXLSToFile_signal(QString sFileName);

public slots:
    void onActionNew_click_slot();
    void onActionOpen_click_slot();
    void onActionSave_click_slot();
    void onActionExportToXLS_click_slot();
    void onActionOpenReports_click_slot();
    void onSetTrainingDataTime_slot(QDateTime oDateTime, bool bShow);

private:
    // Asks whether to save the current training before it is replaced; false
    // when the command is to stop (cancelled, or the save did not happen).
    bool saveBeforeReplacing();

    TWidgets sWidgets;
    QString sTrainingDateTime; // "yyyy_MM_dd_hh_mm", for report names
};
