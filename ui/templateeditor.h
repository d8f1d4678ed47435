#pragma once

#include "igui.h"
#include "resultcodes.h"
#include "templatefiles.h"
#include "templateparams.h"

#include <QString>

#include <functional>

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableView;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QRadioButton;
class TemplateGatesTable;
class TemplateTempoTable;

// Controller of the template widgets of the main window and of the templates
// dialog. It keeps the template being edited, shows it, turns every user edit
// into a change of it and applies it to the training through
// onApplyTemplate_signal; it also saves, lists, loads and deletes template files
// (TemplateFiles does the file work, the editor asks and reports). The gates and
// tempo tables are views of their own that report their edits here.
class TemplateEditor : public iGui
{
    Q_OBJECT
public:
    // The widgets the editor drives; it owns none of them.
    struct TWidgets {
        QLineEdit* lineEdit_Name = nullptr;
        QSpinBox* spinBox_NrOfStations = nullptr;
        QSpinBox* spinBox_NrOfRuns = nullptr;
        QLabel* label_LapRun_NrOfLaps = nullptr;
        QSpinBox* spinBox_LapRun_NrOfLaps = nullptr;
        QSpinBox* spinBox_TotalDistance = nullptr;
        QLabel* label_TotalDistanceUnits = nullptr;
        QLabel* label_NrOfSprints = nullptr;
        QTableView* tableView_StationsParameters = nullptr;
        QGroupBox* groupBox_Tempo = nullptr;
        QTableWidget* tableWidget_Tempo = nullptr;
        QCheckBox* checkBox_AllowTempo = nullptr;
        QRadioButton* radioButton_StartType_Flying = nullptr;
        QRadioButton* radioButton_StartType_Normal = nullptr;
        QRadioButton* radioButton_RunType_CommonRun = nullptr;
        QRadioButton* radioButton_RunType_Lap = nullptr;
        QRadioButton* radioButton_RunType_ShuttleRun = nullptr;
        QSpinBox* spinBox_RestTime_min = nullptr;
        QSpinBox* spinBox_RestTime_sec = nullptr;
        QCheckBox* checkBox_AudioStart = nullptr;
        QTreeWidget* treeWidget_Templates = nullptr;
        QPushButton* pushButton_LoadTemplate = nullptr;
        QPushButton* pushButton_DeleteTemplate = nullptr;
        QAction* action_SaveTemplate = nullptr;
        QLabel* label_TotalDistanceValue = nullptr;
        QLabel* label_LapRun_LapDistance = nullptr;
        QLabel* label_LapRun_LapDistanceUnits = nullptr;
        QSpinBox* spinBox_LapRun_LapDistance = nullptr;
    };

    // Every pointer of the record must be set; the record is copied.
    TemplateEditor(const TWidgets* widgets, QObject* parent);
    ~TemplateEditor() override;

    // Emits onApplyTemplate_signal with a copy of the template, unless blocked.
    void applyTemplate();
    // Unit labels and the tempo table follow the settings.
    void onPreferencesUpdate();
    // Clear resets the editor to a new template; other flags are ignored.
    void setStateFlags(AppState::TAppStateFlags sFlags) override;

    // The template being edited; the NOTE command changes note and picture.
    TemplateParams& templateParams() { return oTemplate; }
    const TemplateParams& templateParams() const { return oTemplate; }
    // Takes the note dialog's result: the note (trimmed) when it differs; a
    // changed picture is copied in (pictureFile set) or dropped (empty). The
    // previous picture file stays on disk: saved templates and trainings may
    // name it. Marks the training edited in every case.
    void takeNote(const QString& note, bool bPictureChanged, const QString& pictureFile);

    // Saves the current training with its own question; true only when it was
    // written. Asked before a template save clears a training with unsaved runs;
    // without one such a training is never cleared.
    void setTrainingSaver(std::function<bool()> fnSaver) { fnTrainingSaver = std::move(fnSaver); }

    // File base name of a template name (TemplateFiles::fileName).
    static QString templateFileName(const QString& name);
    // A name from a file reduced to the characters the name field accepts.
    static QString cleanTemplateName(const QString& name);

    // Fills the widgets from a template and applies it; 16 (nothing changed)
    // for a template with no 1..10 gates or an unset start or run type.
    TResult setTemplate(const TemplateParams& oTemplateParams);
    // Loads a template file into the editor: 2 loaded, 16 not.
    TResult loadTemplate(const QString& path);
    // Writes the template as the file of the given name; true when written.
    bool saveTemplateAs(const QString& name);
    void refreshTemplatesList();

signals:
    void onApplyTemplate_signal(TemplateParams oTemplate);
    void onTemplateDialogClose_signal();
    void onShowMessage_signal(GUI::TMessageBoxType eMessageType, QString qsTitle, QString qsText);

public slots:
    void on_commitAllData_slot();
    void on_setTemplate_slot(TemplateParams oTemplateParams);

private slots:
    void on_lineEdit_Name_editingFinished();
    void on_spinBox_NrOfStations_valueChanged(int nCount);
    void on_spinBox_NrOfRuns_valueChanged(int arg1);
    void on_spinBox_LapRun_NrOfLaps_valueChanged(int arg1);
    void on_spinBox_LapRun_LapDistance_editingFinished();
    void on_spinBox_RestTime_valueChanged();
    void on_spinBox_TotalDistance_editingFinished();
    void on_checkBox_AudioStart_clicked(bool checked);
    void on_checkBox_AllowTempo_toggled(bool checked);
    void on_treeWidget_templates_doubleClicked(QTreeWidgetItem* pItem, int nColumn);
    void onSaveButtonClicked_slot();
    void onLoadButtonClicked_slot();
    void onDeleteButtonClicked_slot();

private:
    void connectWidgets();
    void commitWidgets();
    void setNrOfStations(int n);
    void setStartType(int t);
    // bAsk false: a reset, which never asks and is never refused.
    bool setRunType(int t, bool bAsk = true);
    void runTypeEdit(int t, bool checked);
    void startTypeEdit(int t, bool checked);
    void updateLapDistanceWidgets(int eRunType);
    void updateTotalFromLapDistance();
    void updateAudioStartVisibility();
    void resetTemplate();
    void rebuildGatesTable();
    void rebuildTempoTable();
    void onGateIdEdited(int nSlot, int nId);
    void onDistanceEdited(int nSlot, int nValue);
    void onTempoEdited(int nRun, float fSpeed);
    void updateRunTypeChoice();
    // The gates spin box offers the gate counts the run type can be measured
    // with; a course with more gates gives up its last ones.
    void fitGateCountToRunType();
    void markEdited();
    static int totalRunCount();
    static void resetMeassurement();
    QRadioButton* runTypeButton(int t) const;
    static bool isUsableTemplate(const TemplateParams& oTemplateParams, const char* sWhat);

    TWidgets sWidgets;
    TemplateParams oTemplate;
    TemplateGatesTable* pGatesTable = nullptr;
    TemplateTempoTable* pTempoTable = nullptr;
    bool bApplyBlocked = true;
    bool bLoading = false;
    bool bFilling = false;
    TemplateFiles oFiles;
    std::function<bool()> fnTrainingSaver;
};
