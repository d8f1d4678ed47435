#include "templateeditor.h"

#include "applicationstatehandler.h"
#include "customscrollbar.h"
#include "helpers.h"
#include "logger.h"
#include "systempreferencies.h"
#include "templateparamstable_distance_delegate.h"
#include "templateparamstable_gateid_delegate.h"
#include "trainingplayershandler.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QTableWidget>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>

namespace {

const int kMaxRuns = 250;
const int kMaxLaps = TemplateParams::MaxNrOfLaps;

QFont boldFont(const QWidget* pWidget)
{
    QFont font = pWidget->font();
    font.setWeight(75);
    return font;
}

void connectOrLog(const QObject* sender, const char* signal, const QObject* receiver, const char* slot)
{
    if (!QObject::connect(sender, signal, receiver, slot))
        SYSLOG_FUNC('F', "connect %s to %s failed", signal, slot);
}

QString tempoText(const TemplateParams& oTemplate, int nRun)
{
    float value = -1.0f;
    return oTemplate.tempo(static_cast<uint>(nRun), value) ? QString::number(value, 'g', 6) : QString();
}

int clampToSpinBox(int value, const QSpinBox* pSpinBox)
{
    return std::max(pSpinBox->minimum(), std::min(pSpinBox->maximum(), value));
}

} // namespace

TemplateEditor::TemplateEditor(const TWidgets* widgets, QObject* parent)
    : iGui(parent)
    , sWidgets(*widgets)
    , oTemplate(SystemPreferencies::instance()->templatesDir())
    , oCheckTemplate(SystemPreferencies::instance()->templatesDir())
    , oTemplatesDir(SystemPreferencies::instance()->templatesDir())
{
    setNameValidator(sWidgets.lineEdit_Name);

    pGateIdDelegate = new TemplateParamsTable_GateID_Delegate(this, &oTemplate);
    pGateIdDelegate->setMinimum(0);
    pGateIdDelegate->setMaximum(9);
    pDistanceDelegate = new TemplateParamsTable_Distance_Delegate(this);
    pDistanceDelegate->setMinimum(1);
    pDistanceDelegate->setMaximum(10000);
    modelParams = new QStandardItemModel();

    sWidgets.spinBox_NrOfStations->setRange(1, TemplateParams::MaxStations);
    sWidgets.spinBox_NrOfRuns->setRange(1, kMaxRuns);
    sWidgets.spinBox_LapRun_NrOfLaps->setRange(1, kMaxLaps);
    sWidgets.tableView_StationsParameters->setModel(modelParams);
    sWidgets.tableView_StationsParameters->setCornerButtonEnabled(false);
    sWidgets.tableWidget_Tempo->setCornerButtonEnabled(false);
    sWidgets.spinBox_TotalDistance->setButtonSymbols(QAbstractSpinBox::NoButtons);
    sWidgets.spinBox_LapRun_LapDistance->setButtonSymbols(QAbstractSpinBox::NoButtons);

    connectWidgets();
    setupTables();

    if (!oTemplatesDir.exists())
        oTemplatesDir.mkpath(QStringLiteral("."));
    oTemplatesDir.setFilter(QDir::Files | QDir::NoSymLinks | QDir::Hidden);
    oTemplatesDir.setSorting(QDir::Name | QDir::IgnoreCase);

    const QFontMetrics metrics(boldFont(sWidgets.tableView_StationsParameters));
    nFinishColumnWidth = metrics.horizontalAdvance(QStringLiteral("Finish")) + 10;
    nStartFinishColumnWidth = metrics.horizontalAdvance(QStringLiteral("Start / Finish")) + 10;

    refreshTemplatesList();
    resetTemplate();
}

TemplateEditor::~TemplateEditor()
{
    delete modelParams;
    delete pGateIdDelegate;
    delete pDistanceDelegate;
    delete pGateCornerLabel.data();
    delete pRunCornerLabel.data();
}

void TemplateEditor::connectWidgets()
{
    const TWidgets& w = sWidgets;
    connectOrLog(w.lineEdit_Name, SIGNAL(editingFinished()), this, SLOT(on_lineEdit_Name_editingFinished()));
    connectOrLog(w.spinBox_NrOfStations, SIGNAL(valueChanged(int)), this,
                 SLOT(on_spinBox_NrOfStations_valueChanged(int)));
    connectOrLog(w.spinBox_NrOfRuns, SIGNAL(valueChanged(int)), this, SLOT(on_spinBox_NrOfRuns_valueChanged(int)));
    connectOrLog(w.spinBox_LapRun_NrOfLaps, SIGNAL(valueChanged(int)), this,
                 SLOT(on_spinBox_LapRun_NrOfLaps_valueChanged(int)));
    connectOrLog(w.spinBox_LapRun_LapDistance, SIGNAL(editingFinished()), this,
                 SLOT(on_spinBox_LapRun_LapDistance_editingFinished()));
    connectOrLog(w.spinBox_RestTime_min, SIGNAL(valueChanged(int)), this,
                 SLOT(on_spinBox_RestTime_Min_valueChanged(int)));
    connectOrLog(w.spinBox_RestTime_sec, SIGNAL(valueChanged(int)), this,
                 SLOT(on_spinBox_RestTime_Sec_valueChanged(int)));
    connectOrLog(w.spinBox_TotalDistance, SIGNAL(editingFinished()), this,
                 SLOT(on_spinBox_TotalDistance_editingFinished()));
    connectOrLog(w.radioButton_StartType_Flying, SIGNAL(clicked(bool)), this,
                 SLOT(on_radioButton_StartType_Flying_clicked(bool)));
    connectOrLog(w.radioButton_StartType_Normal, SIGNAL(clicked(bool)), this,
                 SLOT(on_radioButton_StartType_Normal_clicked(bool)));
    connectOrLog(w.radioButton_RunType_CommonRun, SIGNAL(clicked(bool)), this,
                 SLOT(on_radioButton_RunType_CommonRun_clicked(bool)));
    connectOrLog(w.radioButton_RunType_Lap, SIGNAL(clicked(bool)), this,
                 SLOT(on_radioButton_RunType_Lap_clicked(bool)));
    connectOrLog(w.radioButton_RunType_ShuttleRun, SIGNAL(clicked(bool)), this,
                 SLOT(on_radioButton_RunType_ShuttleRun_clicked(bool)));
    connectOrLog(w.checkBox_AudioStart, SIGNAL(clicked(bool)), this, SLOT(on_checkBox_AudioStart_clicked(bool)));
    connectOrLog(w.checkBox_AllowTempo, SIGNAL(toggled(bool)), this, SLOT(on_checkBox_AllowTempo_toggled(bool)));
    connectOrLog(w.treeWidget_Templates, SIGNAL(itemDoubleClicked(QTreeWidgetItem*, int)), this,
                 SLOT(on_treeWidget_templates_doubleClicked(QTreeWidgetItem*, int)));
    connectOrLog(w.tableWidget_Tempo, SIGNAL(itemChanged(QTableWidgetItem*)), this,
                 SLOT(on_tableTempo_ItemChanged_slot(QTableWidgetItem*)));
    connectOrLog(modelParams, SIGNAL(itemChanged(QStandardItem*)), this,
                 SLOT(on_modelParams_ItemChanged_slot(QStandardItem*)));
    connectOrLog(w.action_SaveTemplate, SIGNAL(triggered(bool)), this, SLOT(onSaveButtonClicked_slot()));
    connectOrLog(w.pushButton_LoadTemplate, SIGNAL(clicked()), this, SLOT(onLoadButtonClicked_slot()));
    connectOrLog(w.pushButton_DeleteTemplate, SIGNAL(clicked()), this, SLOT(onDeleteButtonClicked_slot()));
}

void TemplateEditor::setupTables()
{
    QTableView* gates = sWidgets.tableView_StationsParameters;
    QTableWidget* tempo = sWidgets.tableWidget_Tempo;

    pGatesScrollBar = new CustomScrollBar(gates);
    gates->setHorizontalScrollBar(pGatesScrollBar);
    gates->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pTempoScrollBar = new CustomScrollBar(tempo);
    tempo->setHorizontalScrollBar(pTempoScrollBar);
    tempo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connectOrLog(pGatesScrollBar, SIGNAL(onVisibleChange_signal(bool)), this,
                 SLOT(on_TableParams_HorizontalScrollBar_VisibleChange_slot(bool)));
    connectOrLog(pTempoScrollBar, SIGNAL(onVisibleChange_signal(bool)), this,
                 SLOT(on_TableTempo_HorizontalScrollBar_VisibleChange_slot(bool)));

    pGateCornerLabel = new QLabel(QStringLiteral("Gate"), gates);
    pRunCornerLabel = new QLabel(QStringLiteral("Run #"), tempo);
    for (QLabel* label : {pGateCornerLabel.data(), pRunCornerLabel.data()}) {
        label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    connectOrLog(gates->verticalHeader(), SIGNAL(geometriesChanged()), this, SLOT(on_TableParams_ResizeCorner()));
    connectOrLog(gates->horizontalHeader(), SIGNAL(geometriesChanged()), this, SLOT(on_TableParams_ResizeCorner()));
    connectOrLog(tempo->verticalHeader(), SIGNAL(geometriesChanged()), this, SLOT(on_TableTempo_ResizeCorner()));
    connectOrLog(tempo->horizontalHeader(), SIGNAL(geometriesChanged()), this, SLOT(on_TableTempo_ResizeCorner()));
}

// --- Application and state -----------------------------------------------------

void TemplateEditor::applyTemplate()
{
    if (bApplyBlocked || bLoading)
        return;
    emit onApplyTemplate_signal(oTemplate);
}

void TemplateEditor::markEdited()
{
    ApplicationStateHandler::instance()->setEdited(true);
}

int TemplateEditor::totalRunCount()
{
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
    if (sFlags.bClear)
        resetTemplate();
}

void TemplateEditor::onPreferencesUpdate()
{
    const QString unit = SystemPreferencies::instance()->distanceUnitLabel();
    sWidgets.label_TotalDistanceUnits->setText(unit);
    sWidgets.label_LapRun_LapDistanceUnits->setText(unit);
    rebuildTempoTable();
}

void TemplateEditor::on_commitAllData_slot()
{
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
    if (w.lineEdit_Name->text() != oTemplate.name)
        oTemplate.setName(w.lineEdit_Name->text().trimmed());
    oTemplate.setNrOfStation(static_cast<uint>(w.spinBox_NrOfStations->value()));
    oTemplate.setNrOfRuns(w.spinBox_NrOfRuns->value());
    oTemplate.setLapRunNrOfLaps(w.spinBox_LapRun_NrOfLaps->value());
    oTemplate.setRestTime(w.spinBox_RestTime_min->value() * 60 + w.spinBox_RestTime_sec->value());
    oTemplate.setTotalDistance(w.spinBox_TotalDistance->value());
}

// --- Parameter widgets ---------------------------------------------------------

void TemplateEditor::on_lineEdit_Name_editingFinished()
{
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
        if (oTemplate.nrOfStation == 1 && value != oTemplate.distance(0)) {
            oTemplate.setDistance(0, static_cast<uint>(value));
            rebuildGatesTable();
        }
    }
    applyTemplate();
    markEdited();
}

void TemplateEditor::on_spinBox_RestTime_Min_valueChanged(int arg1)
{
    if (bFilling)
        return;
    oTemplate.setRestTime(arg1 * 60 + sWidgets.spinBox_RestTime_sec->value());
    updateAudioStartVisibility();
    applyTemplate();
    markEdited();
}

void TemplateEditor::on_spinBox_RestTime_Sec_valueChanged(int arg1)
{
    if (bFilling)
        return;
    oTemplate.setRestTime(sWidgets.spinBox_RestTime_min->value() * 60 + arg1);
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
    const bool bFilled = oTemplate.fillMissingDistance();
    if (bFilled) {
        oTemplate.setModified(true);
        rebuildGatesTable();
    }
    if (!bChanged && !bFilled)
        return;
    applyTemplate();
    markEdited();
}

void TemplateEditor::on_radioButton_StartType_Flying_clicked(bool checked)
{
    startTypeEdit(Training::StartType_Flying, checked);
}

void TemplateEditor::on_radioButton_StartType_Normal_clicked(bool checked)
{
    startTypeEdit(Training::StartType_Normal, checked);
}

void TemplateEditor::startTypeEdit(int t, bool checked)
{
    if (checked && oTemplate.startType != t) {
        setStartType(t);
        applyTemplate();
    }
    markEdited();
}

void TemplateEditor::on_radioButton_RunType_CommonRun_clicked(bool checked)
{
    runTypeEdit(Training::RunType_Common, checked);
}

void TemplateEditor::on_radioButton_RunType_Lap_clicked(bool checked)
{
    runTypeEdit(Training::RunType_Lap, checked);
}

void TemplateEditor::on_radioButton_RunType_ShuttleRun_clicked(bool checked)
{
    runTypeEdit(Training::RunType_Shuttle, checked);
}

void TemplateEditor::runTypeEdit(int t, bool checked)
{
    if (checked && oTemplate.runType != t) {
        if (!setRunType(t))
            return;
        updateAudioStartVisibility();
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
    default: return nullptr;
    }
}

void TemplateEditor::updateRunTypeChoice()
{
    // A single gate is always a lap run.
    const bool bChoice = oTemplate.nrOfStation != 1;
    sWidgets.radioButton_RunType_CommonRun->setVisible(bChoice);
    sWidgets.radioButton_RunType_ShuttleRun->setVisible(bChoice);
}

void TemplateEditor::setNrOfStations(int n)
{
    const int nPrevious = oTemplate.nrOfStation;
    const int nPreviousFirstId = oTemplate.gateId(0);
    if (n < 1 || !oTemplate.setNrOfStation(static_cast<uint>(n)))
        return;

    if (n == 1) {
        oTemplate.setGateId(0, 0);
        if (oTemplate.runType != Training::RunType_Lap) {
            runTypeEdit(Training::RunType_Lap, true);
            if (oTemplate.runType != Training::RunType_Lap) {
                // Refused: a one-gate course of another run type has no start
                // gate, so the previous course comes back untouched.
                if (nPrevious >= 1)
                    oTemplate.setNrOfStation(static_cast<uint>(nPrevious));
                else
                    oTemplate.nrOfStation = nPrevious;
                oTemplate.setGateId(0, static_cast<uint8_t>(nPreviousFirstId));
                const QSignalBlocker blocker(sWidgets.spinBox_NrOfStations);
                sWidgets.spinBox_NrOfStations->setValue(std::max(1, nPrevious));
                rebuildGatesTable();
                return;
            }
        }
        // The one gate's distance is the lap distance shown beside it, not a
        // segment left over from the longer course.
        const int nLapDistance = sWidgets.spinBox_LapRun_LapDistance->value();
        if (oTemplate.distance(0) != nLapDistance)
            oTemplate.setDistance(0, static_cast<uint>(nLapDistance));
    } else {
        const int eRunType = oTemplate.runType;
        if (eRunType != Training::RunType_None) {
            while (oTemplate.clearGateId(TemplateParams::FinishPosition)) {
            }
            int nFillTo = n;
            if (eRunType != Training::RunType_Lap) {
                oTemplate.setGateId(static_cast<uint>(n - 1), TemplateParams::FinishPosition);
                nFillTo = n - 1;
            }
            // A slot coming back into use may still hold an id that another gate
            // took meanwhile (one gate always takes id 0); two gates with one id
            // could not be told apart on the radio, so the later one gets a new id.
            for (int i = 1; i < nFillTo; ++i) {
                const int id = oTemplate.gateId(static_cast<uint>(i));
                for (int j = 0; j < i && id != TemplateParams::NoGate; ++j) {
                    if (oTemplate.gateId(static_cast<uint>(j)) == id)
                        oTemplate.setGateId(static_cast<uint>(i), TemplateParams::NoGate);
                }
            }
            for (int i = 0; i < nFillTo; ++i) {
                if (oTemplate.gateId(static_cast<uint>(i)) == TemplateParams::NoGate
                    && oTemplate.indexOfGateId(static_cast<uint8_t>(i)) < 0)
                    oTemplate.setGateId(static_cast<uint>(i), static_cast<uint8_t>(i));
            }
            // n gates use the n-1 segment distances before the last slot.
            if (oTemplate.distance(static_cast<uint>(n - 1)) != -1)
                oTemplate.setDistance(static_cast<uint>(n - 1), 0);
        }
    }
    updateRunTypeChoice();
    rebuildGatesTable();
    applyTemplate();
    markEdited();
}

void TemplateEditor::setStartType(int t)
{
    oTemplate.setStartType(static_cast<Training::TStartType>(t));
    if (t == Training::StartType_Normal)
        sWidgets.radioButton_StartType_Normal->setChecked(true);
    else if (t == Training::StartType_Flying)
        sWidgets.radioButton_StartType_Flying->setChecked(true);
    updateAudioStartVisibility();
    rebuildGatesTable();
}

bool TemplateEditor::setRunType(int t, bool bAsk)
{
    bool bResult = true;
    if (t != oTemplate.runType && bAsk && totalRunCount() > 0) {
        const int answer = showQMessageBox(QStringLiteral("Change run type"),
                                           QStringLiteral("Do you really want to change run type? Meassurement will be reseted"),
                                           QMessageBox::Yes | QMessageBox::No);
        if (answer == ResultYes) {
            resetMeassurement();
        } else {
            t = oTemplate.runType;
            bResult = false;
        }
    }
    if (t != oTemplate.runType)
        updateLapDistanceWidgets(t);
    oTemplate.setRunType(static_cast<Training::TRunType>(t));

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
    sWidgets.spinBox_TotalDistance->setVisible(!bLap);
}

void TemplateEditor::updateTotalFromLapDistance()
{
    const int total = sWidgets.spinBox_LapRun_LapDistance->value() * sWidgets.spinBox_LapRun_NrOfLaps->value();
    sWidgets.spinBox_TotalDistance->setValue(total);
    oTemplate.setTotalDistance(total);
    sWidgets.label_TotalDistanceValue->setText(QString::number(total));
}

void TemplateEditor::updateAudioStartVisibility()
{
    // Visibility of its own: the window may not be shown (yet).
    QCheckBox* checkBox = sWidgets.checkBox_AudioStart;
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
    const int n = oTemplateParams.nrOfStation;
    const int eStart = oTemplateParams.startType;
    const int eRun = oTemplateParams.runType;
    const bool bStations = n >= 1 && n <= TemplateParams::MaxStations;
    const bool bStart = eStart == Training::StartType_Normal || eStart == Training::StartType_Flying;
    const bool bRun = eRun == Training::RunType_Common || eRun == Training::RunType_Shuttle
                      || eRun == Training::RunType_Lap;
    // One gate has no separate start and finish: only a lap run can use it.
    const bool bCourse = n != 1 || eRun == Training::RunType_Lap;
    if (bStations && bStart && bRun && bCourse)
        return true;
    SYSLOG_FUNC('E', "%s template %s refused: %d gates, start type %d, run type %d", sWhat,
                qUtf8Printable(oTemplateParams.name), n, eStart, eRun);
    return false;
}

QString TemplateEditor::cleanTemplateName(const QString& name)
{
    static const QRegularExpression oOutside(QStringLiteral("[^ \\w_-]"),
                                             QRegularExpression::UseUnicodePropertiesOption);
    QString cleaned = name;
    cleaned.remove(oOutside);
    return cleaned;
}

TResult TemplateEditor::setTemplate(const TemplateParams& oTemplateParams)
{
    if (!isUsableTemplate(oTemplateParams, "filling:"))
        return Result::Failed;

    ApplicationStateHandler* pState = ApplicationStateHandler::instance();
    pState->setBusy(true);
    bFilling = true;
    pState->setLocked(true);

    const TWidgets& w = sWidgets;
    const QString sFolder = oTemplate.folder;
    oTemplate = oTemplateParams;
    // Saves always go to the templates folder, wherever the record came from.
    oTemplate.folder = sFolder;
    oTemplate.name = cleanTemplateName(oTemplate.name);
    oTemplate.nrOfRuns = clampToSpinBox(oTemplate.nrOfRuns, w.spinBox_NrOfRuns);
    oTemplate.lapRunNrOfLaps = clampToSpinBox(oTemplate.lapRunNrOfLaps, w.spinBox_LapRun_NrOfLaps);
    const int nMaxRest = w.spinBox_RestTime_min->maximum() * 60 + w.spinBox_RestTime_sec->maximum();
    oTemplate.restTime = std::max(0, std::min(nMaxRest, static_cast<int>(oTemplate.restTime)));
    bApplyBlocked = true;

    w.lineEdit_Name->setText(oTemplate.name);
    w.lineEdit_Name->setCursorPosition(0);
    w.spinBox_NrOfStations->setValue(oTemplate.nrOfStation);
    w.spinBox_RestTime_min->setValue(oTemplate.restTime / 60);
    w.spinBox_RestTime_sec->setValue(oTemplate.restTime % 60);
    if (QRadioButton* button = runTypeButton(oTemplate.runType))
        button->setChecked(true);
    if (oTemplate.startType == Training::StartType_Flying)
        w.radioButton_StartType_Flying->setChecked(true);
    else
        w.radioButton_StartType_Normal->setChecked(true);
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

    setRunType(oTemplate.runType, false);
    updateLapDistanceWidgets(oTemplate.runType);
    updateRunTypeChoice();

    // The edits below run as if the user had made them; one application at the
    // end carries the complete template.
    bFilling = false;
    on_spinBox_NrOfRuns_valueChanged(w.spinBox_NrOfRuns->value());
    on_spinBox_LapRun_NrOfLaps_valueChanged(w.spinBox_LapRun_NrOfLaps->value());
    on_spinBox_LapRun_LapDistance_editingFinished();
    on_spinBox_TotalDistance_editingFinished();

    w.checkBox_AudioStart->show();
    w.checkBox_AudioStart->setChecked(oTemplate.audioEnabled);
    rebuildGatesTable();
    rebuildTempoTable();
    updateAudioStartVisibility();
    bApplyBlocked = false;
    applyTemplate();

    pState->setLocked(false);
    pState->setBusy(false);
    return Result::Done;
}

void TemplateEditor::resetTemplate()
{
    ApplicationStateHandler* pState = ApplicationStateHandler::instance();
    pState->setLocked(true);
    bApplyBlocked = true;
    oTemplate.reset();

    const TWidgets& w = sWidgets;
    {
        const QSignalBlocker blocker(w.lineEdit_Name);
        w.lineEdit_Name->clear();
    }
    on_lineEdit_Name_editingFinished();
    w.radioButton_StartType_Normal->setChecked(true);
    setStartType(Training::StartType_Normal);
    w.radioButton_RunType_CommonRun->setChecked(true);
    // A reset never asks: the training it belongs to is being dropped.
    setRunType(Training::RunType_Common, false);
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
    if (!bFilling) {
        on_spinBox_RestTime_Min_valueChanged(0);
        on_spinBox_RestTime_Sec_valueChanged(0);
    }
    w.checkBox_AudioStart->setChecked(false);
    on_checkBox_AudioStart_clicked(false);
    {
        const QSignalBlocker blocker(w.checkBox_AllowTempo);
        w.checkBox_AllowTempo->setChecked(false);
    }
    if (!bFilling)
        on_checkBox_AllowTempo_toggled(false);

    commitWidgets();
    updateAudioStartVisibility();
    rebuildGatesTable();
    rebuildTempoTable();

    bApplyBlocked = false;
    applyTemplate();
    pState->setLocked(false);
}

// --- Note and picture ----------------------------------------------------------

void TemplateEditor::takeNote(const QString& note, bool bPictureChanged, const QString& pictureFile)
{
    if (note != oTemplate.note)
        oTemplate.setNote(note.trimmed());
    if (bPictureChanged) {
        // The previous picture file is left on disk: saved templates and
        // trainings that name it still need it. Forgetting the name first keeps
        // the record's picture change from deleting it.
        const QString sPrevious = oTemplate.picture;
        oTemplate.picture.clear();
        if (pictureFile.isEmpty()) {
            oTemplate.setModified(true);
        } else if (!oTemplate.setPicture(pictureFile)) {
            oTemplate.picture = sPrevious;
            emit onShowMessage_signal(GUI::MessageBox_Critical, QStringLiteral("Note"),
                                      QStringLiteral("The picture %1 could not be copied.").arg(pictureFile));
        }
    }
    markEdited();
}

// --- Template files ------------------------------------------------------------

QString TemplateEditor::templateFileName(const QString& name)
{
    QString sFile;
    sFile.reserve(name.size() + 5);
    bool bReplaced = false;
    for (const QChar c : name) {
        const ushort u = c.unicode();
        const bool bAscii = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9');
        if (bAscii || (u > 0x7F && c.isLetterOrNumber())) {
            sFile.append(c);
        } else {
            sFile.append(QLatin1Char('_'));
            bReplaced = true;
        }
    }
    // Keeps names that differ only in replaced characters apart.
    if (bReplaced) {
        const QByteArray utf8 = name.toUtf8();
        sFile.append(QString::number(qChecksum(utf8.constData(), static_cast<uint>(utf8.size())), 16));
    }
    return sFile;
}

void TemplateEditor::refreshTemplatesList()
{
    QTreeWidget* tree = sWidgets.treeWidget_Templates;
    oTemplatesDir.refresh();
    tree->clear();
    tree->setColumnCount(2);
    tree->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("FileName")});
    tree->hideColumn(1);
    const QFileInfoList entries = oTemplatesDir.entryInfoList();
    for (const QFileInfo& entry : entries) {
        TemplateParams oListed(oTemplatesDir.path());
        // Listing must not put the settings stored in each file into force.
        if (oListed.loadFromFile(entry.absoluteFilePath(), false) != Result::Done || oListed.name.isEmpty())
            continue;
        auto* item = new QTreeWidgetItem(tree);
        item->setText(0, oListed.name);
        item->setText(1, entry.absoluteFilePath());
    }
}

bool TemplateEditor::saveTemplateAs(const QString& name)
{
    commitWidgets();
    const QString sFile = templateFileName(name);
    oTemplatesDir.refresh();
    const QFileInfoList entries = oTemplatesDir.entryInfoList();
    const bool bExists = std::any_of(entries.cbegin(), entries.cend(),
                                     [&sFile](const QFileInfo& entry) { return entry.baseName() == sFile; });
    if (bExists) {
        const int answer = showQMessageBox(QStringLiteral("Save template"),
                                           QStringLiteral("Template ") + name
                                               + QStringLiteral(" already exists. Do you want to replace it?"),
                                           QMessageBox::Yes | QMessageBox::No);
        // Only a clear Yes overwrites a stored template.
        if (answer != ResultYes)
            return false;
    }
    if (oTemplate.save(sFile) != Result::Done) {
        emit onShowMessage_signal(GUI::MessageBox_Critical, QStringLiteral("Save template"),
                                  QStringLiteral("Template %1 could not be written to %2.")
                                      .arg(name, oTemplate.templateFilePath(sFile)));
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
    if (!saveTemplateAs(name))
        return;
    refreshTemplatesList();

    // The save starts a new training: measured runs not yet in a file are saved
    // first, or the training stays as it is.
    ApplicationStateHandler* pState = ApplicationStateHandler::instance();
    if (totalRunCount() > 0 && pState->isEdit()) {
        if (!fnTrainingSaver || !fnTrainingSaver())
            return;
    }
    pState->onClear_slot();
}

TResult TemplateEditor::loadTemplate(const QString& path)
{
    bLoading = true;
    if (path.isEmpty()) {
        bLoading = false;
        applyTemplate();
        return Result::Done;
    }
    // Checked before anything is asked or reset: a file that does not load
    // must not cost the training its runs.
    if (oCheckTemplate.loadFromFile(path, false) != Result::Done || !isUsableTemplate(oCheckTemplate, "loading:")) {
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
    if (oLoaded.loadFromFile(path, true) != Result::Done || setTemplate(oLoaded) != Result::Done)
        resetTemplate();
    bLoading = false;
    applyTemplate();
    return Result::Done;
}

void TemplateEditor::onLoadButtonClicked_slot()
{
    const QList<QTreeWidgetItem*> selected = sWidgets.treeWidget_Templates->selectedItems();
    if (selected.isEmpty())
        return;
    const QString path = selected.first()->text(1);
    if (path.isEmpty())
        return;
    if (loadTemplate(path) == Result::Done)
        emit onTemplateDialogClose_signal();
}

void TemplateEditor::on_treeWidget_templates_doubleClicked(QTreeWidgetItem* pItem, int)
{
    if (!pItem)
        return;
    if (loadTemplate(pItem->text(1)) == Result::Done)
        emit onTemplateDialogClose_signal();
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
    if (oTemplatesDir.remove(QFileInfo(path).absoluteFilePath()))
        refreshTemplatesList();
}

// --- Gates table ---------------------------------------------------------------

void TemplateEditor::rebuildGatesTable()
{
    if (bTableRebuilding)
        return;
    bTableRebuilding = true;

    QTableView* table = sWidgets.tableView_StationsParameters;
    modelParams->clear();
    modelParams->setRowCount(2);
    modelParams->setVerticalHeaderLabels({QStringLiteral("ID"), QStringLiteral("Distance")});
    table->setItemDelegateForRow(0, pGateIdDelegate);
    table->setItemDelegateForRow(1, pDistanceDelegate);

    const int n = std::max(0, std::min(static_cast<int>(oTemplate.nrOfStation), TemplateParams::MaxStations));
    for (int i = 0; i < n; ++i) {
        auto* idItem = new QStandardItem();
        const int id = oTemplate.gateId(static_cast<uint>(i));
        if (id != TemplateParams::NoGate)
            idItem->setData(id, Qt::EditRole);
        auto* distanceItem = new QStandardItem();
        if (n == 1 || i > 0) {
            const int distance = oTemplate.distance(static_cast<uint>(n == 1 ? 0 : i - 1));
            if (distance != -1)
                distanceItem->setData(distance, Qt::EditRole);
        } else {
            distanceItem->setData(QStringLiteral("---"), Qt::EditRole);
        }
        idItem->setTextAlignment(Qt::AlignCenter);
        distanceItem->setTextAlignment(Qt::AlignCenter);
        modelParams->setItem(0, i, idItem);
        modelParams->setItem(1, i, distanceItem);
        table->setColumnWidth(i, nFinishColumnWidth);
    }

    QStringList headers;
    if ((oTemplate.runType == Training::RunType_Common || oTemplate.runType == Training::RunType_Shuttle) && n >= 2) {
        headers << QStringLiteral("Start");
        for (int i = 1; i <= n - 2; ++i)
            headers << QString::number(i);
        headers << QStringLiteral("Finish");
    } else if (oTemplate.runType == Training::RunType_Lap && n >= 1) {
        headers << QStringLiteral("Start / Finish");
        for (int i = 1; i <= n - 1; ++i)
            headers << QString::number(i);
        table->setColumnWidth(0, nStartFinishColumnWidth);
    }
    if (!headers.isEmpty())
        modelParams->setHorizontalHeaderLabels(headers);

    bTableRebuilding = false;
    fitGatesTableHeight(pGatesScrollBar->isVisible());
}

void TemplateEditor::on_modelParams_ItemChanged_slot(QStandardItem* item)
{
    if (bTableRebuilding || bFilling || !item)
        return;
    bool ok = false;
    const int value = item->data(Qt::DisplayRole).toString().toInt(&ok, 10);
    // The model is still inside the item's change here: rebuild it afterwards.
    const auto rebuildLater = [this]() {
        QMetaObject::invokeMethod(this, [this]() { rebuildGatesTable(); }, Qt::QueuedConnection);
    };
    if (!ok) {
        // "---", a blank or any text: the template's values come back.
        rebuildLater();
        return;
    }
    const int column = item->column();
    if (item->row() == 0) {
        if ((value & 0xFF) == oTemplate.gateId(static_cast<uint>(column)))
            return;
        // Two gates with one id could not be told apart on the radio.
        const int holder = oTemplate.indexOfGateId(static_cast<uint8_t>(value & 0xFF));
        if (value < 0 || value > 9 || (holder >= 0 && holder != column)) {
            rebuildLater();
            return;
        }
        if (!oTemplate.setGateId(static_cast<uint>(column), static_cast<uint8_t>(value)))
            return;
        applyTemplate();
        markEdited();
        return;
    }
    if (item->row() != 1)
        return;

    const int slot = oTemplate.nrOfStation == 1 ? column : column - 1;
    if (slot < 0)
        return;
    bool bChanged = false;
    if (value != oTemplate.distance(static_cast<uint>(slot))) {
        if (value < 0 || !oTemplate.setDistance(static_cast<uint>(slot), static_cast<uint>(value)))
            return;
        bChanged = true;
    }
    const int sum = oTemplate.sumOfDistances();
    if (oTemplate.runType == Training::RunType_Common || oTemplate.runType == Training::RunType_Shuttle) {
        if (sum != -1 && sum != sWidgets.spinBox_TotalDistance->value()) {
            oTemplate.setTotalDistance(sum);
            sWidgets.spinBox_TotalDistance->setValue(sum);
            applyTemplate();
            markEdited();
            return;
        }
    } else if (oTemplate.runType == Training::RunType_Lap && oTemplate.nrOfStation == 1) {
        if (sum > 0 && sum != sWidgets.spinBox_LapRun_LapDistance->value()) {
            sWidgets.spinBox_LapRun_LapDistance->setValue(sum);
            updateTotalFromLapDistance();
            applyTemplate();
            markEdited();
            return;
        }
    }
    if (bChanged) {
        applyTemplate();
        markEdited();
    }
}

// --- Tempo table ---------------------------------------------------------------

void TemplateEditor::rebuildTempoTable()
{
    QTableWidget* table = sWidgets.tableWidget_Tempo;
    if (!oTemplate.tempoEnabled) {
        table->hide();
        return;
    }
    table->hide();
    disconnect(table, SIGNAL(itemChanged(QTableWidgetItem*)), this, SLOT(on_tableTempo_ItemChanged_slot(QTableWidgetItem*)));
    const bool bWasBlocked = bApplyBlocked;
    bApplyBlocked = true;

    const int nRuns = std::max(0, std::min(static_cast<int>(oTemplate.nrOfRuns), kMaxRuns));
    table->clear();
    table->setRowCount(2);
    table->setColumnCount(nRuns);
    table->setRowHeight(0, 20);
    table->setRowHeight(1, 20);
    table->setVerticalHeaderItem(
        0, new QTableWidgetItem(QString::asprintf("%s [%s]", "Speed",
                                                  qUtf8Printable(SystemPreferencies::instance()->speedUnitText()))));
    for (int i = 0; i < nRuns; ++i) {
        auto* item = new QTableWidgetItem(tempoText(oTemplate, i));
        item->setTextAlignment(Qt::AlignCenter);
        // The template keeps no tempo for the last possible run.
        if (i >= TemplateParams::TempoTableSize)
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        table->setItem(0, i, item);
        table->setColumnWidth(i, 40);
        table->setHorizontalHeaderItem(i, new QTableWidgetItem(QString::number(i + 1)));
    }

    table->show();
    connect(table, SIGNAL(itemChanged(QTableWidgetItem*)), this, SLOT(on_tableTempo_ItemChanged_slot(QTableWidgetItem*)));
    fitTempoTableHeight(pTempoScrollBar->isVisible());
    on_TableTempo_ResizeCorner();
    bApplyBlocked = bWasBlocked;
    applyTemplate();
}

void TemplateEditor::on_tableTempo_ItemChanged_slot(QTableWidgetItem* item)
{
    if (!item || item->row() != 0)
        return;
    const int column = item->column();
    const QString text = item->text().trimmed();
    if (text.isEmpty()) {
        // An emptied cell takes the run's tempo away.
        if (oTemplate.setTempo(static_cast<uint>(column), -1.0f)) {
            applyTemplate();
            markEdited();
        }
        return;
    }
    bool ok = false;
    const float value = text.toFloat(&ok);
    if (ok && std::isfinite(value) && value > 0.0f) {
        if (oTemplate.setTempo(static_cast<uint>(column), value)) {
            applyTemplate();
            markEdited();
        }
        return;
    }
    const QSignalBlocker blocker(sWidgets.tableWidget_Tempo);
    item->setText(tempoText(oTemplate, column));
}

// --- Table heights and corners -------------------------------------------------

void TemplateEditor::fitGatesTableHeight(bool bScrollBarVisible)
{
    QTableView* table = sWidgets.tableView_StationsParameters;
    const int rowHeight = QFontMetrics(boldFont(table)).height() + 6;
    table->setRowHeight(0, rowHeight);
    table->setRowHeight(1, rowHeight);
    int height = table->horizontalHeader()->sizeHint().height() + 2 * rowHeight + 2 * table->frameWidth();
    if (bScrollBarVisible)
        height += pGatesScrollBar->sizeHint().height();
    table->setMinimumHeight(height);
    table->setMaximumHeight(height);
}

void TemplateEditor::fitTempoTableHeight(bool bScrollBarVisible)
{
    QTableWidget* table = sWidgets.tableWidget_Tempo;
    const QFontMetrics metrics(boldFont(table));
    const int rowHeight = metrics.height() + 6;
    table->setRowHeight(0, rowHeight);
    const int columnWidth = metrics.horizontalAdvance(QStringLiteral("99.9")) + 6;
    for (int i = 0; i < table->columnCount(); ++i)
        table->setColumnWidth(i, columnWidth);
    int height = table->horizontalHeader()->sizeHint().height() + rowHeight + 2 * table->frameWidth();
    if (bScrollBarVisible)
        height += pTempoScrollBar->sizeHint().height();
    table->setMinimumHeight(height);
    table->setMaximumHeight(height);
}

void TemplateEditor::on_TableParams_HorizontalScrollBar_VisibleChange_slot(bool bValue)
{
    fitGatesTableHeight(bValue);
}

void TemplateEditor::on_TableTempo_HorizontalScrollBar_VisibleChange_slot(bool bValue)
{
    fitTempoTableHeight(bValue);
}

void TemplateEditor::on_TableParams_ResizeCorner()
{
    QTableView* table = sWidgets.tableView_StationsParameters;
    if (!pGateCornerLabel)
        return;
    pGateCornerLabel->setGeometry(0, 0, table->verticalHeader()->width(), table->horizontalHeader()->height());
    pGateCornerLabel->raise();
}

void TemplateEditor::on_TableTempo_ResizeCorner()
{
    QTableWidget* table = sWidgets.tableWidget_Tempo;
    if (!pRunCornerLabel || table->isHidden())
        return;
    pRunCornerLabel->setGeometry(0, 0, table->verticalHeader()->width(), table->horizontalHeader()->height());
    pRunCornerLabel->raise();
}
