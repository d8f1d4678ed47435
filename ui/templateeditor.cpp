/*
 * Keeps one TemplateParams, oTemplate, in step with the template widgets and the stored template
 * files. Widget edits, wired in connectWidgets, write into oTemplate and redraw the gates and
 * tempo tables, which hold a pointer to it. They then call applyTemplate, which emits
 * onApplyTemplate_signal only when no fill or load is running and the course is usable; markEdited
 * flags the application state. setTemplate and resetTemplate fill every widget with bFilling or
 * bApplyBlocked set and apply once at the end. Loading, saving and deleting go through
 * TemplateFiles and the templates tree, whose hidden second column holds each file's path.
 */
#include "templateeditor.h"

#include "applicationstatehandler.h"
#include "inputvalidators.h"
#include "logger.h"
#include "systempreferencies.h"
#include "templategatestable.h"
#include "templatetempotable.h"
#include "trainingplayershandler.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QTreeWidget>

#include <algorithm>

namespace {

// Upper limit of the runs spin box; the tempo table gets the same limit.
const int kMaxRuns = 250;
const int kMaxLaps = TemplateParams::MaxNrOfLaps;

// Brings a value into the box's range, so oTemplate holds what the box will show. With a range of
// 1 to 250, 300 gives 250 and 0 gives 1.
int clampToSpinBox(int value, const QSpinBox* pSpinBox)
{
    return std::max(pSpinBox->minimum(), std::min(pSpinBox->maximum(), value));
}

} // namespace

TemplateEditor::TemplateEditor(const TWidgets* widgets, QObject* parent)
    : iGui(parent)
    , sWidgets(*widgets)
    , oTemplate(SystemPreferencies::instance()->templatesDir())
    , oFiles(SystemPreferencies::instance()->templatesDir())
{
    setNameValidator(sWidgets.lineEdit_Name);

    sWidgets.spinBox_NrOfStations->setRange(1, TemplateParams::MaxStations);
    sWidgets.spinBox_NrOfRuns->setRange(1, kMaxRuns);
    sWidgets.spinBox_LapRun_NrOfLaps->setRange(1, kMaxLaps);
    // These two boxes are read on editingFinished, not on each value change.
    sWidgets.spinBox_TotalDistance->setButtonSymbols(QAbstractSpinBox::NoButtons);
    sWidgets.spinBox_LapRun_LapDistance->setButtonSymbols(QAbstractSpinBox::NoButtons);
    // The tables must exist before connectWidgets, which connects their signals.
    pGatesTable = new TemplateGatesTable(sWidgets.tableView_StationsParameters, &oTemplate, this);
    pTempoTable = new TemplateTempoTable(sWidgets.tableWidget_Tempo, &oTemplate, kMaxRuns, this);

    connectWidgets();

    // The reset fills the widgets and oTemplate with defaults and applies them once.
    refreshTemplatesList();
    resetTemplate();
}

TemplateEditor::~TemplateEditor() = default;

void TemplateEditor::connectWidgets()
{
    const TWidgets& w = sWidgets;
    // Names the int valueChanged signal explicitly so the pointer to member is unambiguous.
    const auto spinBoxValueChanged = QOverload<int>::of(&QSpinBox::valueChanged);
    connect(w.lineEdit_Name, &QLineEdit::editingFinished, this, &TemplateEditor::on_lineEdit_Name_editingFinished);
    connect(w.spinBox_NrOfStations, spinBoxValueChanged, this, &TemplateEditor::on_spinBox_NrOfStations_valueChanged);
    connect(w.spinBox_NrOfRuns, spinBoxValueChanged, this, &TemplateEditor::on_spinBox_NrOfRuns_valueChanged);
    connect(w.spinBox_LapRun_NrOfLaps, spinBoxValueChanged, this,
            &TemplateEditor::on_spinBox_LapRun_NrOfLaps_valueChanged);
    connect(w.spinBox_LapRun_LapDistance, &QSpinBox::editingFinished, this,
            &TemplateEditor::on_spinBox_LapRun_LapDistance_editingFinished);
    // Both rest boxes feed one handler, which rebuilds the seconds from both.
    connect(w.spinBox_RestTime_min, spinBoxValueChanged, this, &TemplateEditor::on_spinBox_RestTime_valueChanged);
    connect(w.spinBox_RestTime_sec, spinBoxValueChanged, this, &TemplateEditor::on_spinBox_RestTime_valueChanged);
    connect(w.spinBox_TotalDistance, &QSpinBox::editingFinished, this,
            &TemplateEditor::on_spinBox_TotalDistance_editingFinished);
    // Each button's lambda carries its own type, so startTypeEdit learns which type was clicked.
    for (const int t : {Training::StartType_Flying, Training::StartType_Normal}) {
        QRadioButton* button =
            t == Training::StartType_Flying ? w.radioButton_StartType_Flying : w.radioButton_StartType_Normal;
        connect(button, &QRadioButton::clicked, this, [this, t](bool checked) { startTypeEdit(t, checked); });
    }
    for (const int t : {Training::RunType_Common, Training::RunType_Lap, Training::RunType_Shuttle})
        connect(runTypeButton(t), &QRadioButton::clicked, this, [this, t](bool checked) { runTypeEdit(t, checked); });
    // Audio start listens to clicked, so only user clicks reach it. Allow-tempo listens to
    // toggled, so setChecked in code fires it too, and its handler returns while bFilling is set.
    connect(w.checkBox_AudioStart, &QCheckBox::clicked, this, &TemplateEditor::on_checkBox_AudioStart_clicked);
    connect(w.checkBox_AllowTempo, &QCheckBox::toggled, this, &TemplateEditor::on_checkBox_AllowTempo_toggled);
    connect(w.treeWidget_Templates, &QTreeWidget::itemDoubleClicked, this,
            &TemplateEditor::on_treeWidget_templates_doubleClicked);
    connect(pGatesTable, &TemplateGatesTable::onGateIdEdited_signal, this, &TemplateEditor::onGateIdEdited);
    connect(pGatesTable, &TemplateGatesTable::onDistanceEdited_signal, this, &TemplateEditor::onDistanceEdited);
    connect(pTempoTable, &TemplateTempoTable::onTempoEdited_signal, this, &TemplateEditor::onTempoEdited);
    connect(w.action_SaveTemplate, &QAction::triggered, this, &TemplateEditor::onSaveButtonClicked_slot);
    connect(w.pushButton_LoadTemplate, &QPushButton::clicked, this, &TemplateEditor::onLoadButtonClicked_slot);
    connect(w.pushButton_DeleteTemplate, &QPushButton::clicked, this, &TemplateEditor::onDeleteButtonClicked_slot);
}

// --- Application and state -----------------------------------------------------

void TemplateEditor::applyTemplate()
{
    // bApplyBlocked is set during setTemplate and resetTemplate, and bLoading during loadTemplate.
    // Either keeps a half-filled template from being emitted; each of those ends with its own
    // application.
    if (bApplyBlocked || bLoading)
        return;
    // The training, the stations and the views get only a course the engine can measure.
    if (!isUsableTemplate(oTemplate, "applying:"))
        return;
    emit onApplyTemplate_signal(oTemplate);
}

void TemplateEditor::markEdited()
{
    ApplicationStateHandler::instance()->setEdited(true);
}

int TemplateEditor::totalRunCount()
{
    // Without a players handler the count is 0, so no question about resetting measurements is
    // asked.
    TrainingPlayersHandler* pHandler = TrainingPlayersHandler::existing();
    return pHandler ? pHandler->totalRunCount() : 0;
}

void TemplateEditor::resetMeassurement()
{
    if (TrainingPlayersHandler* pHandler = TrainingPlayersHandler::existing())
        pHandler->resetMeassurement();
}

void TemplateEditor::setStateFlags(AppState::TAppStateFlags sFlags)
{
    // Of the state flags, only a clear is acted on here: it resets the template.
    if (sFlags.bClear)
        resetTemplate();
}

void TemplateEditor::onPreferencesUpdate()
{
    const QString unit = SystemPreferencies::instance()->distanceUnitLabel();
    sWidgets.label_TotalDistanceUnits->setText(unit);
    sWidgets.label_LapRun_LapDistanceUnits->setText(unit);
    // The tempo table is rebuilt with the current speed unit text.
    rebuildTempoTable();
}

void TemplateEditor::on_commitAllData_slot()
{
    // Boxes that report only on editingFinished may hold values not yet in oTemplate; all are read
    // before the application.
    commitWidgets();
    applyTemplate();
}

void TemplateEditor::on_setTemplate_slot(TemplateParams oTemplateParams)
{
    setTemplate(oTemplateParams);
}

void TemplateEditor::commitWidgets()
{
    const TWidgets& w = sWidgets;
    // The raw text is compared but the trimmed text is stored.
    if (w.lineEdit_Name->text() != oTemplate.name)
        oTemplate.setName(w.lineEdit_Name->text().trimmed());
    oTemplate.setNrOfStation(static_cast<uint>(w.spinBox_NrOfStations->value()));
    oTemplate.setNrOfRuns(w.spinBox_NrOfRuns->value());
    oTemplate.setLapRunNrOfLaps(w.spinBox_LapRun_NrOfLaps->value());
    // Rest time is kept in seconds: 2 min 30 s gives 150.
    oTemplate.setRestTime(w.spinBox_RestTime_min->value() * 60 + w.spinBox_RestTime_sec->value());
    // The total box is kept equal to lap × laps for lap runs, so it is right for every run type.
    oTemplate.setTotalDistance(w.spinBox_TotalDistance->value());
}

// --- Parameter widgets ---------------------------------------------------------

void TemplateEditor::on_lineEdit_Name_editingFinished()
{
    // During a fill the template already holds the name.
    if (bFilling)
        return;
    const QString text = sWidgets.lineEdit_Name->text();
    if (text != oTemplate.name)
        oTemplate.setName(text.trimmed());
    // The name reaches the training with the next application.
    markEdited();
}

void TemplateEditor::on_spinBox_NrOfStations_valueChanged(int nCount)
{
    if (bFilling)
        return;
    setNrOfStations(nCount);
}

// This is not guarded by bFilling. setTemplate calls it itself, and during fills bApplyBlocked
// keeps its application from emitting.
void TemplateEditor::on_spinBox_NrOfRuns_valueChanged(int arg1)
{
    oTemplate.setNrOfRuns(arg1);
    rebuildTempoTable();
    applyTemplate();
    markEdited();
}

void TemplateEditor::on_spinBox_LapRun_NrOfLaps_valueChanged(int arg1)
{
    oTemplate.setLapRunNrOfLaps(arg1);
    // For a lap run the total follows the boxes: 400 per lap over 5 laps gives 2000.
    if (oTemplate.runType == Training::RunType_Lap)
        updateTotalFromLapDistance();
    applyTemplate();
    markEdited();
}

void TemplateEditor::on_spinBox_LapRun_LapDistance_editingFinished()
{
    if (oTemplate.runType == Training::RunType_Lap) {
        updateTotalFromLapDistance();
        const int value = sWidgets.spinBox_LapRun_LapDistance->value();
        // On a one-gate lap course the single gate's distance is the lap distance, so both are
        // kept equal.
        if (oTemplate.nrOfStation == 1 && value != oTemplate.distance(0)) {
            oTemplate.setDistance(0, static_cast<uint>(value));
            rebuildGatesTable();
        }
    }
    applyTemplate();
    markEdited();
}

void TemplateEditor::on_spinBox_RestTime_valueChanged()
{
    if (bFilling)
        return;
    oTemplate.setRestTime(sWidgets.spinBox_RestTime_min->value() * 60 + sWidgets.spinBox_RestTime_sec->value());
    // The audio-start box depends on the rest time.
    updateAudioStartVisibility();
    applyTemplate();
    markEdited();
}

void TemplateEditor::on_spinBox_TotalDistance_editingFinished()
{
    const int value = sWidgets.spinBox_TotalDistance->value();
    const bool bChanged = value != oTemplate.totalDistance;
    if (bChanged)
        oTemplate.setTotalDistance(value);
    // The total may let fillMissingDistance complete the gate distances; the gates table is then
    // redrawn.
    const bool bFilled = oTemplate.fillMissingDistance();
    if (bFilled) {
        oTemplate.setModified(true);
        rebuildGatesTable();
    }
    // Leaving the box without a change neither applies nor marks an edit.
    if (!bChanged && !bFilled)
        return;
    applyTemplate();
    markEdited();
}

void TemplateEditor::startTypeEdit(int t, bool checked)
{
    // Only a checked button that changes the type edits the template. A click on the current type
    // still marks the state edited.
    if (checked && oTemplate.startType != t) {
        setStartType(t);
        applyTemplate();
    }
    markEdited();
}

void TemplateEditor::runTypeEdit(int t, bool checked)
{
    if (checked && oTemplate.runType != t) {
        // The user refused to lose the measurement: nothing is applied or marked.
        if (!setRunType(t))
            return;
        updateAudioStartVisibility();
        // A lap run takes its total from the lap boxes; the other types get the total box back.
        if (t == Training::RunType_Lap)
            updateTotalFromLapDistance();
        else
            updateLapDistanceWidgets(t);
        applyTemplate();
    }
    markEdited();
}

void TemplateEditor::on_checkBox_AudioStart_clicked(bool checked)
{
    oTemplate.setAudioEnabled(checked);
    applyTemplate();
    markEdited();
}

void TemplateEditor::on_checkBox_AllowTempo_toggled(bool checked)
{
    if (bFilling)
        return;
    oTemplate.setTempoEnabled(checked);
    updateAudioStartVisibility();
    rebuildTempoTable();
    applyTemplate();
    markEdited();
}

// --- Operations ----------------------------------------------------------------

QRadioButton* TemplateEditor::runTypeButton(int t) const
{
    switch (t) {
    case Training::RunType_Common: return sWidgets.radioButton_RunType_CommonRun;
    case Training::RunType_Shuttle: return sWidgets.radioButton_RunType_ShuttleRun;
    case Training::RunType_Lap: return sWidgets.radioButton_RunType_Lap;
    // Unknown types get no button; callers check for null.
    default: return nullptr;
    }
}

void TemplateEditor::updateRunTypeChoice()
{
    // A gate count that only a lap run allows hides the common and shuttle choices.
    const bool bChoice = !TemplateParams::isLapRunOnlyGateCount(oTemplate.nrOfStation);
    sWidgets.radioButton_RunType_CommonRun->setVisible(bChoice);
    sWidgets.radioButton_RunType_ShuttleRun->setVisible(bChoice);
}

void TemplateEditor::setNrOfStations(int n)
{
    // This copy lets a refused run-type switch restore the course.
    const TemplateParams oPrevious = oTemplate;
    // The course keeps its old shape if reshapeCourse refuses the new count.
    if (!oTemplate.reshapeCourse(n, sWidgets.spinBox_LapRun_LapDistance->value()))
        return;
    if (TemplateParams::isLapRunOnlyGateCount(n) && oTemplate.runType != Training::RunType_Lap) {
        // This may ask the user, when runs have been measured, before switching to a lap run.
        runTypeEdit(Training::RunType_Lap, true);
        if (oTemplate.runType != Training::RunType_Lap) {
            // Refused: a one-gate course of another run type has no start
            // gate, so the previous course comes back untouched.
            oTemplate = oPrevious;
            // Blocked, so restoring the box does not run this handler again. The value stays at
            // least 1, the box's minimum.
            const QSignalBlocker blocker(sWidgets.spinBox_NrOfStations);
            sWidgets.spinBox_NrOfStations->setValue(std::max(1, static_cast<int>(oPrevious.nrOfStation)));
            rebuildGatesTable();
            return;
        }
    }
    updateRunTypeChoice();
    rebuildGatesTable();
    applyTemplate();
    markEdited();
}

void TemplateEditor::fitGateCountToRunType()
{
    // A limit of 0 or less means the run type sets none, and MaxStations holds.
    const int nMax = TemplateParams::maxGateCount(oTemplate.runType);
    QSpinBox* pSpinBox = sWidgets.spinBox_NrOfStations;
    {
        // The template follows below, not through the spin box's own edit.
        const QSignalBlocker blocker(pSpinBox);
        pSpinBox->setMaximum(nMax > 0 ? nMax : static_cast<int>(TemplateParams::MaxStations));
    }
    // A lowered maximum can cut the box's value; the course is reshaped to the new limit.
    if (oTemplate.nrOfStation > pSpinBox->maximum())
        oTemplate.reshapeCourse(pSpinBox->maximum(), sWidgets.spinBox_LapRun_LapDistance->value());
}

void TemplateEditor::setStartType(int t)
{
    // The radio buttons are set in code; setChecked does not emit clicked, so startTypeEdit is not
    // re-entered.
    oTemplate.setStartType(static_cast<Training::TStartType>(t));
    if (t == Training::StartType_Normal)
        sWidgets.radioButton_StartType_Normal->setChecked(true);
    else if (t == Training::StartType_Flying)
        sWidgets.radioButton_StartType_Flying->setChecked(true);
    updateAudioStartVisibility();
    // The gates table is redrawn from the changed template.
    rebuildGatesTable();
}

bool TemplateEditor::setRunType(int t, bool bAsk)
{
    bool bResult = true;
    // The question is asked only for a real change, when asking is allowed and runs have been
    // measured.
    if (t != oTemplate.runType && bAsk && totalRunCount() > 0) {
        const int answer = showQMessageBox(QStringLiteral("Change run type"),
                                           QStringLiteral("Do you really want to change run type? Meassurement will be reseted"),
                                           QMessageBox::Yes | QMessageBox::No);
        if (answer == ResultYes) {
            resetMeassurement();
        } else {
            // On No the current type is applied again, which re-checks its button in place of the
            // clicked one.
            t = oTemplate.runType;
            bResult = false;
        }
    }
    if (t != oTemplate.runType)
        updateLapDistanceWidgets(t);
    oTemplate.setRunType(static_cast<Training::TRunType>(t));
    // The gate limit follows the run type and may shrink the course.
    fitGateCountToRunType();

    if (QRadioButton* button = runTypeButton(t))
        button->setChecked(true);
    sWidgets.label_NrOfSprints->setText(QStringLiteral("# of Runs"));
    const bool bLap = t == Training::RunType_Lap;
    sWidgets.label_LapRun_NrOfLaps->setVisible(bLap);
    sWidgets.spinBox_LapRun_NrOfLaps->setVisible(bLap);
    rebuildGatesTable();
    return bResult;
}

void TemplateEditor::updateLapDistanceWidgets(int eRunType)
{
    const bool bLap = eRunType == Training::RunType_Lap;
    sWidgets.label_LapRun_LapDistance->setVisible(bLap);
    sWidgets.label_LapRun_LapDistanceUnits->setVisible(bLap);
    sWidgets.spinBox_LapRun_LapDistance->setVisible(bLap);
    sWidgets.label_TotalDistanceValue->setVisible(bLap);
    // A lap run shows its total as a label, derived from the lap boxes. Other types edit the total
    // directly.
    sWidgets.spinBox_TotalDistance->setVisible(!bLap);
}

void TemplateEditor::updateTotalFromLapDistance()
{
    // 400 × 3 gives 1200, written to the box, the template and the label alike.
    const int total = sWidgets.spinBox_LapRun_LapDistance->value() * sWidgets.spinBox_LapRun_NrOfLaps->value();
    sWidgets.spinBox_TotalDistance->setValue(total);
    oTemplate.setTotalDistance(total);
    sWidgets.label_TotalDistanceValue->setText(QString::number(total));
}

void TemplateEditor::updateAudioStartVisibility()
{
    // Visibility of its own: the window may not be shown (yet).
    QCheckBox* checkBox = sWidgets.checkBox_AudioStart;
    // Only the transitions act. Rest under 2 s hides the box and turns audio off. Its return shows
    // it unchecked. While it stays visible the user's choice stands.
    if (oTemplate.restTime < 2) {
        if (!checkBox->isHidden()) {
            checkBox->hide();
            checkBox->setChecked(false);
            oTemplate.setAudioEnabled(false);
        }
    } else if (checkBox->isHidden()) {
        oTemplate.setAudioEnabled(false);
        checkBox->setChecked(false);
        checkBox->show();
    }
}

bool TemplateEditor::isUsableTemplate(const TemplateParams& oTemplateParams, const char* sWhat)
{
    // A refusal is logged with sWhat as its prefix, naming the gate count and both types.
    if (oTemplateParams.isUsableCourse())
        return true;
    SYSLOG_FUNC('E', "%s template %s refused: %d gates, start type %d, run type %d", sWhat,
                qUtf8Printable(oTemplateParams.name), oTemplateParams.nrOfStation,
                static_cast<int>(oTemplateParams.startType), static_cast<int>(oTemplateParams.runType));
    return false;
}

QString TemplateEditor::cleanTemplateName(const QString& name)
{
    // Removes everything but spaces, word characters, underscores and hyphens; the Unicode option
    // lets \w match letters beyond ASCII. "Run/1.a" becomes "Run1a".
    static const QRegularExpression oOutside(QStringLiteral("[^ \\w_-]"),
                                             QRegularExpression::UseUnicodePropertiesOption);
    QString cleaned = name;
    cleaned.remove(oOutside);
    return cleaned;
}

TResult TemplateEditor::setTemplate(const TemplateParams& oTemplateParams)
{
    // Checked before any widget or state is touched.
    if (!isUsableTemplate(oTemplateParams, "filling:"))
        return Result::Failed;

    ApplicationStateHandler* pState = ApplicationStateHandler::instance();
    // Busy and locked for the whole fill, released at the end.
    pState->setBusy(true);
    bFilling = true;
    pState->setLocked(true);

    const TWidgets& w = sWidgets;
    const QString sFolder = oTemplate.folder;
    oTemplate = oTemplateParams;
    // Saves always go to the templates folder, wherever the record came from.
    oTemplate.folder = sFolder;
    oTemplate.name = cleanTemplateName(oTemplate.name);
    // The counts and rest time are clamped to the boxes' ranges, so later setValue calls leave
    // them unchanged.
    oTemplate.nrOfRuns = clampToSpinBox(oTemplate.nrOfRuns, w.spinBox_NrOfRuns);
    oTemplate.lapRunNrOfLaps = clampToSpinBox(oTemplate.lapRunNrOfLaps, w.spinBox_LapRun_NrOfLaps);
    const int nMaxRest = w.spinBox_RestTime_min->maximum() * 60 + w.spinBox_RestTime_sec->maximum();
    oTemplate.restTime = std::max(0, std::min(nMaxRest, static_cast<int>(oTemplate.restTime)));
    bApplyBlocked = true;

    w.lineEdit_Name->setText(oTemplate.name);
    w.lineEdit_Name->setCursorPosition(0);
    // The limit of the template's run type first, so that the count is shown whole.
    fitGateCountToRunType();
    // This setValue emits valueChanged, but bFilling stops its handler.
    w.spinBox_NrOfStations->setValue(oTemplate.nrOfStation);
    w.spinBox_RestTime_min->setValue(oTemplate.restTime / 60);
    w.spinBox_RestTime_sec->setValue(oTemplate.restTime % 60);
    // setChecked emits no clicked, so runTypeEdit and startTypeEdit do not run. setRunType below
    // does the run-type work without asking.
    if (QRadioButton* button = runTypeButton(oTemplate.runType))
        button->setChecked(true);
    if (oTemplate.startType == Training::StartType_Flying)
        w.radioButton_StartType_Flying->setChecked(true);
    else
        w.radioButton_StartType_Normal->setChecked(true);
    // This emits toggled, but its handler returns while bFilling is set.
    w.checkBox_AllowTempo->setChecked(oTemplate.tempoEnabled);
    // The laps edit recomputes a lap run's total from the lap distance box, so
    // that box is written first, from the template's own total.
    const int nTotal = oTemplate.totalDistance;
    if (oTemplate.runType == Training::RunType_Lap)
        w.spinBox_LapRun_LapDistance->setValue(nTotal / oTemplate.lapRunNrOfLaps);
    else
        w.spinBox_TotalDistance->setValue(std::max(0, nTotal));
    w.spinBox_NrOfRuns->setValue(oTemplate.nrOfRuns);
    w.spinBox_LapRun_NrOfLaps->setValue(oTemplate.lapRunNrOfLaps);
    if (oTemplate.runType == Training::RunType_Lap)
        updateTotalFromLapDistance();

    // No question while filling: the caller has already decided.
    setRunType(oTemplate.runType, false);
    updateLapDistanceWidgets(oTemplate.runType);
    updateRunTypeChoice();

    // The edits below run as if the user had made them; one application at the
    // end carries the complete template.
    bFilling = false;
    // Each handler updates oTemplate and the views. Their applications are held back by
    // bApplyBlocked.
    on_spinBox_NrOfRuns_valueChanged(w.spinBox_NrOfRuns->value());
    on_spinBox_LapRun_NrOfLaps_valueChanged(w.spinBox_LapRun_NrOfLaps->value());
    on_spinBox_LapRun_LapDistance_editingFinished();
    on_spinBox_TotalDistance_editingFinished();

    // The box is shown first, so updateAudioStartVisibility keeps the template's audio setting
    // when the rest time allows it. From hidden it would switch audio off.
    w.checkBox_AudioStart->show();
    w.checkBox_AudioStart->setChecked(oTemplate.audioEnabled);
    rebuildGatesTable();
    rebuildTempoTable();
    updateAudioStartVisibility();
    bApplyBlocked = false;
    // The one application of the fill.
    applyTemplate();

    pState->setLocked(false);
    pState->setBusy(false);
    return Result::Done;
}

void TemplateEditor::resetTemplate()
{
    ApplicationStateHandler* pState = ApplicationStateHandler::instance();
    // Locked and blocked so the many edits below emit nothing until the end.
    pState->setLocked(true);
    bApplyBlocked = true;
    oTemplate.reset();

    const TWidgets& w = sWidgets;
    {
        // Each widget is set with its signals blocked and its handler is then called directly.
        // Every handler runs once even when the value did not change, as with a box already at 1,
        // which emits nothing.
        const QSignalBlocker blocker(w.lineEdit_Name);
        w.lineEdit_Name->clear();
    }
    on_lineEdit_Name_editingFinished();
    w.radioButton_StartType_Normal->setChecked(true);
    setStartType(Training::StartType_Normal);
    w.radioButton_RunType_CommonRun->setChecked(true);
    // A reset never asks: the training it belongs to is being dropped.
    setRunType(Training::RunType_Common, false);
    // The box is written without blocking; its total is read on editingFinished, not here.
    oTemplate.setTotalDistance(0);
    w.spinBox_TotalDistance->setValue(0);
    {
        const QSignalBlocker blocker(w.spinBox_NrOfRuns);
        w.spinBox_NrOfRuns->setValue(1);
    }
    on_spinBox_NrOfRuns_valueChanged(1);
    {
        const QSignalBlocker blocker(w.spinBox_LapRun_NrOfLaps);
        w.spinBox_LapRun_NrOfLaps->setValue(1);
    }
    on_spinBox_LapRun_NrOfLaps_valueChanged(1);
    {
        const QSignalBlocker blocker(w.spinBox_NrOfStations);
        w.spinBox_NrOfStations->setValue(2);
    }
    if (!bFilling)
        setNrOfStations(2);
    {
        const QSignalBlocker blockMin(w.spinBox_RestTime_min);
        const QSignalBlocker blockSec(w.spinBox_RestTime_sec);
        w.spinBox_RestTime_min->setValue(0);
        w.spinBox_RestTime_sec->setValue(0);
    }
    if (!bFilling)
        on_spinBox_RestTime_valueChanged();
    w.checkBox_AudioStart->setChecked(false);
    on_checkBox_AudioStart_clicked(false);
    {
        const QSignalBlocker blocker(w.checkBox_AllowTempo);
        w.checkBox_AllowTempo->setChecked(false);
    }
    if (!bFilling)
        on_checkBox_AllowTempo_toggled(false);

    // Reads every box back, so oTemplate matches what is shown.
    commitWidgets();
    updateAudioStartVisibility();
    rebuildGatesTable();
    rebuildTempoTable();

    bApplyBlocked = false;
    // The one application of the reset.
    applyTemplate();
    pState->setLocked(false);
}

// --- Note and picture ----------------------------------------------------------

void TemplateEditor::takeNote(const QString& note, bool bPictureChanged, const QString& pictureFile)
{
    // The note is kept even if the picture could not be copied.
    if (note != oTemplate.note)
        oTemplate.setNote(note.trimmed());
    // A picture copy that fails is reported.
    if (bPictureChanged && !TemplateFiles::changePicture(oTemplate, pictureFile))
        emit onShowMessage_signal(GUI::MessageBox_Critical, QStringLiteral("Note"),
                                  QStringLiteral("The picture %1 could not be copied.").arg(pictureFile));
    // The state is marked edited even when nothing changed.
    markEdited();
}

// --- Template files ------------------------------------------------------------

QString TemplateEditor::templateFileName(const QString& name)
{
    return TemplateFiles::fileName(name);
}

void TemplateEditor::refreshTemplatesList()
{
    QTreeWidget* tree = sWidgets.treeWidget_Templates;
    // Rebuilt from scratch each time. The hidden column 1 holds the path that load and delete
    // read.
    tree->clear();
    tree->setColumnCount(2);
    tree->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("FileName")});
    tree->hideColumn(1);
    for (const TemplateFiles::TEntry& entry : oFiles.list()) {
        auto* item = new QTreeWidgetItem(tree);
        item->setText(0, entry.name);
        item->setText(1, entry.path);
    }
}

bool TemplateEditor::saveTemplateAs(const QString& name)
{
    // The saved template is the one shown, including edits not yet committed.
    commitWidgets();
    if (oFiles.contains(name)) {
        const int answer = showQMessageBox(QStringLiteral("Save template"),
                                           QStringLiteral("Template ") + name
                                               + QStringLiteral(" already exists. Do you want to replace it?"),
                                           QMessageBox::Yes | QMessageBox::No);
        // Only a clear Yes overwrites a stored template.
        if (answer != ResultYes)
            return false;
    }
    QString sPath;
    // save reports the target path, also when it fails, for the message.
    if (!oFiles.save(oTemplate, name, &sPath)) {
        emit onShowMessage_signal(GUI::MessageBox_Critical, QStringLiteral("Save template"),
                                  QStringLiteral("Template %1 could not be written to %2.").arg(name, sPath));
        return false;
    }
    return true;
}

void TemplateEditor::onSaveButtonClicked_slot()
{
    // The training gets the template as shown, whatever the user answers below.
    commitWidgets();
    applyTemplate();

    const QString name = oTemplate.name.trimmed();
    if (name.isEmpty()) {
        showQMessageBox(QStringLiteral("Save template"), QStringLiteral("Please Enter Name"), QMessageBox::Ok);
        return;
    }
    if (showQMessageBox(QStringLiteral("Save template"),
                        QStringLiteral("Would you like to save ") + name + QStringLiteral(" as a template?"),
                        QMessageBox::Yes | QMessageBox::No)
        != ResultYes)
        return;
    // A refused overwrite or a failed write leaves the list and the training as they are.
    if (!saveTemplateAs(name))
        return;
    refreshTemplatesList();

    // The save starts a new training: measured runs not yet in a file are saved
    // first, or the training stays as it is.
    ApplicationStateHandler* pState = ApplicationStateHandler::instance();
    if (totalRunCount() > 0 && pState->isEdit()) {
        // Without a saver, or when its save fails, the template stays stored but the training is
        // not cleared.
        if (!fnTrainingSaver || !fnTrainingSaver())
            return;
    }
    pState->onClear_slot();
}

TResult TemplateEditor::loadTemplate(const QString& path)
{
    // bLoading holds every application, including setTemplate's own, until the end of the load.
    bLoading = true;
    // An empty path loads nothing; the current template is applied as it is.
    if (path.isEmpty()) {
        bLoading = false;
        applyTemplate();
        return Result::Done;
    }
    // Checked before anything is asked or reset: a file that does not load
    // must not cost the training its runs.
    TemplateParams oCheckTemplate(oTemplate.folder);
    if (!TemplateFiles::read(path, oCheckTemplate, false) || !isUsableTemplate(oCheckTemplate, "loading:")) {
        bLoading = false;
        return Result::Failed;
    }
    if (totalRunCount() > 0) {
        const int answer = showQMessageBox(QStringLiteral("Load template"),
                                           QStringLiteral("Do you really want to load new template? Meassurement will be reseted"),
                                           QMessageBox::Yes | QMessageBox::No);
        if (answer != ResultYes) {
            bLoading = false;
            return Result::Failed;
        }
        resetMeassurement();
    }
    // This read puts the file's units and display settings into force.
    TemplateParams oLoaded(oTemplate.folder);
    // setTemplate emits nothing here because bLoading is still set. A failed read or a refused
    // template falls back to a reset.
    if (!TemplateFiles::read(path, oLoaded, true) || setTemplate(oLoaded) != Result::Done)
        resetTemplate();
    bLoading = false;
    // The one application of the load.
    applyTemplate();
    return Result::Done;
}

void TemplateEditor::onLoadButtonClicked_slot()
{
    const QList<QTreeWidgetItem*> selected = sWidgets.treeWidget_Templates->selectedItems();
    if (selected.isEmpty())
        return;
    // Column 1 holds the path; only the first selected item counts.
    const QString path = selected.first()->text(1);
    if (path.isEmpty())
        return;
    // The dialog closes only on a successful load.
    if (loadTemplate(path) == Result::Done)
        emit onTemplateDialogClose_signal();
}

void TemplateEditor::on_treeWidget_templates_doubleClicked(QTreeWidgetItem* pItem, int)
{
    if (!pItem)
        return;
    if (loadTemplate(pItem->text(1)) == Result::Done)
        emit onTemplateDialogClose_signal();
    // The state is marked edited even when the load failed.
    markEdited();
}

void TemplateEditor::onDeleteButtonClicked_slot()
{
    const QList<QTreeWidgetItem*> selected = sWidgets.treeWidget_Templates->selectedItems();
    if (selected.isEmpty())
        return;
    const QString name = selected.first()->text(0);
    const QString path = selected.first()->text(1);
    if (path.isEmpty())
        return;
    if (showQMessageBox(QStringLiteral("Delete template"), QStringLiteral("Do you want to delete ") + name + QLatin1Char('?'),
                        QMessageBox::Yes | QMessageBox::No)
        != ResultYes)
        return;
    // The list is refreshed only when the file was removed.
    if (oFiles.remove(path))
        refreshTemplatesList();
}

// --- Gates and tempo tables ----------------------------------------------------

void TemplateEditor::rebuildGatesTable()
{
    pGatesTable->rebuild();
}

void TemplateEditor::onGateIdEdited(int nSlot, int nId)
{
    // Ignored during a fill, or when setGateId refuses the id.
    if (bFilling || !oTemplate.setGateId(static_cast<uint>(nSlot), static_cast<uint8_t>(nId)))
        return;
    applyTemplate();
    markEdited();
}

void TemplateEditor::onDistanceEdited(int nSlot, int nValue)
{
    if (bFilling)
        return;
    bool bChanged = false;
    if (nValue != oTemplate.distance(static_cast<uint>(nSlot))) {
        // A negative distance, or one setDistance refuses, changes nothing.
        if (nValue < 0 || !oTemplate.setDistance(static_cast<uint>(nSlot), static_cast<uint>(nValue)))
            return;
        bChanged = true;
    }
    const int sum = oTemplate.sumOfDistances();
    if (oTemplate.runType == Training::RunType_Common || oTemplate.runType == Training::RunType_Shuttle) {
        // A sum of -1 leaves the total alone. Otherwise the total follows the gates: 10, 20 and 30
        // give 60.
        if (sum != -1 && sum != sWidgets.spinBox_TotalDistance->value()) {
            oTemplate.setTotalDistance(sum);
            sWidgets.spinBox_TotalDistance->setValue(sum);
            bChanged = true;
        }
    } else if (oTemplate.runType == Training::RunType_Lap && oTemplate.nrOfStation == 1) {
        // On a one-gate lap course the lap distance follows the gate, and the total is recomputed
        // from it.
        if (sum > 0 && sum != sWidgets.spinBox_LapRun_LapDistance->value()) {
            sWidgets.spinBox_LapRun_LapDistance->setValue(sum);
            updateTotalFromLapDistance();
            bChanged = true;
        }
    }
    // Only a real change is applied and marked.
    if (bChanged) {
        applyTemplate();
        markEdited();
    }
}

void TemplateEditor::rebuildTempoTable()
{
    pTempoTable->rebuild(SystemPreferencies::instance()->speedUnitText());
    // Applies only when tempo is on.
    if (oTemplate.tempoEnabled)
        applyTemplate();
}

void TemplateEditor::onTempoEdited(int nRun, float fSpeed)
{
    // setTempo reports whether the run's tempo took the value; only then is it applied and marked.
    if (oTemplate.setTempo(static_cast<uint>(nRun), fSpeed)) {
        applyTemplate();
        markEdited();
    }
}
