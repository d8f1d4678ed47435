/*
 * Edits the unit settings in a modal dialog. execSettings labels the unit buttons with the
 * preferences' unit texts, copies the stored values into sValues, shows them in paired radio
 * buttons and blocks in exec(). Clicking a system button shows only that system's unit groups. OK
 * reads every pair back into sValues, hands them to the preferences store and marks the
 * application edited, while a store that fails keeps the dialog open. sValues is the state carried
 * from opening to OK.
 */
#include "systemsettings_dialog.h"
#include "ui_systemsettings_dialog.h"

#include "applicationstatehandler.h"
#include "dialogform.h"
#include "systempreferencies.h"

#include <QRadioButton>

using namespace SystemPreferences;

namespace {
// Checks the first button for 0, the second for 1 and neither otherwise (a
// button of an exclusive group cannot simply be unchecked).
void checkPair(int nValue, QRadioButton* pFor0, QRadioButton* pFor1)
{
    if (nValue == 0) {
        pFor0->setChecked(true);
    } else if (nValue == 1) {
        pFor1->setChecked(true);
    } else {
        for (QRadioButton* pButton : {pFor0, pFor1}) {
            // Auto-exclusion is dropped only while unchecking, since an exclusive button will not
            // uncheck itself, and is then restored so the group behaves as before.
            pButton->setAutoExclusive(false);
            pButton->setChecked(false);
            pButton->setAutoExclusive(true);
        }
    }
}

QString unitText(const char* format, const QString& unit)
{
    // The format is a Latin-1 literal with one %1 place, so "miles [%1]" with a unit text X gives
    // "miles [X]".
    return QString::fromLatin1(format).arg(unit);
}
} // namespace

SystemSettings_Dialog::SystemSettings_Dialog(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::SystemSettings_Dialog)
{
    setUpDialogForm(this, *ui, tr("System Settings"));
}

SystemSettings_Dialog::~SystemSettings_Dialog() = default;

void SystemSettings_Dialog::showSystem(TMeassurementSystem eSystem)
{
    // Any value other than Metric counts as imperial here, but execSettings passes only Metric or
    // Imperial.
    const bool bMetric = eSystem == Metric;
    (bMetric ? ui->radioButton_SystemMetric : ui->radioButton_SystemImperial)->setChecked(true);
    ui->groupBox_MetricDistance->setVisible(bMetric);
    ui->groupBox_MetricSpeed->setVisible(bMetric);
    ui->groupBox_ImperialDistance->setVisible(!bMetric);
    ui->groupBox_ImperialSpeed->setVisible(!bMetric);
}

void SystemSettings_Dialog::execSettings()
{
    ui->radioButton_Distance_Imperial_mi->setText(unitText("miles [%1]", SystemPreferencies::distanceUnitText(Imperial, Miles)));
    ui->radioButton_Distance_Imperial_yd->setText(unitText("yards [%1]", SystemPreferencies::distanceUnitText(Imperial, Yards)));
    ui->radioButton_Distance_Metric_m->setText(unitText("meters [%1]", SystemPreferencies::distanceUnitText(Metric, Metres)));
    ui->radioButton_Distance_Metric_km->setText(
        unitText("kilometers [%1]", SystemPreferencies::distanceUnitText(Metric, Kilometres)));
    ui->radioButton_SpeedImperial_miph->setText(
        unitText("miles per hour [%1]", SystemPreferencies::speedUnitText(Imperial, MilesPerHour)));
    ui->radioButton_SpeedImperial_ydps->setText(
        unitText("yards/seconds [%1]", SystemPreferencies::speedUnitText(Imperial, YardsPerSecond)));
    ui->radioButton_SpeedMetric_mps->setText(
        unitText("meters/seconds [%1]", SystemPreferencies::speedUnitText(Metric, MetresPerSecond)));
    ui->radioButton_SpeedMetric_kmph->setText(
        unitText("kilometers/hour [%1]", SystemPreferencies::speedUnitText(Metric, KilometresPerHour)));

    sValues = TSystemSettings();
    sValues = SystemPreferencies::instance()->values();

    if (sValues.eSystem == Metric || sValues.eSystem == Imperial) {
        showSystem(sValues.eSystem);
    } else {
        // A stored system that is neither Metric nor Imperial leaves both system buttons unchecked
        // and all four unit groups visible. Clicking a system hides the other system's groups
        // again, and OK with neither button clicked stores Imperial.
        checkPair(-1, ui->radioButton_SystemMetric, ui->radioButton_SystemImperial);
        for (QWidget* pGroup : {static_cast<QWidget*>(ui->groupBox_MetricDistance), static_cast<QWidget*>(ui->groupBox_MetricSpeed),
                                static_cast<QWidget*>(ui->groupBox_ImperialDistance), static_cast<QWidget*>(ui->groupBox_ImperialSpeed)})
            pGroup->show();
    }
    // In each pair the first button stands for value 0 and the second for 1. Any other stored
    // value leaves both unchecked, and OK then stores the second choice, so an out-of-range
    // imperial distance comes back as Yards.
    checkPair(sValues.eImperialDistance, ui->radioButton_Distance_Imperial_mi, ui->radioButton_Distance_Imperial_yd);
    checkPair(sValues.eImperialSpeed, ui->radioButton_SpeedImperial_miph, ui->radioButton_SpeedImperial_ydps);
    checkPair(sValues.eMetricDistance, ui->radioButton_Distance_Metric_m, ui->radioButton_Distance_Metric_km);
    checkPair(sValues.eMetricSpeed, ui->radioButton_SpeedMetric_mps, ui->radioButton_SpeedMetric_kmph);
    checkPair(sValues.eStationFilter, ui->radioButton_ECP_On, ui->radioButton_ECP_Off);
    exec();
}

void SystemSettings_Dialog::on_radioButton_SystemMetric_clicked(bool checked)
{
    if (checked)
        showSystem(Metric);
}

void SystemSettings_Dialog::on_radioButton_SystemImperial_clicked(bool checked)
{
    if (checked)
        showSystem(Imperial);
}

void SystemSettings_Dialog::on_pushButton_OK_clicked()
{
    // The hidden system's groups keep their buttons: its units survive a change of system.
    sValues.eSystem = ui->radioButton_SystemMetric->isChecked() ? Metric : Imperial;
    sValues.eImperialDistance = ui->radioButton_Distance_Imperial_mi->isChecked() ? Miles : Yards;
    sValues.eMetricDistance = ui->radioButton_Distance_Metric_km->isChecked() ? Kilometres : Metres;
    sValues.eImperialSpeed = ui->radioButton_SpeedImperial_miph->isChecked() ? MilesPerHour : YardsPerSecond;
    sValues.eMetricSpeed = ui->radioButton_SpeedMetric_kmph->isChecked() ? KilometresPerHour : MetresPerSecond;
    sValues.eStationFilter = ui->radioButton_ECP_On->isChecked() ? ECP_ON : ECP_OFF;
    SystemPreferencies* pPreferences = SystemPreferencies::instance();
    if (!pPreferences->setValues(sValues) && pPreferences->values() != sValues) {
        // Not written, so the store kept the previous values: say so and leave
        // the choice on screen, to try again or to cancel.
        warnSettingsNotWritten(this);
        return;
    }
    // Reached when the store took the values or already held them. The application is marked
    // edited before accept closes the dialog.
    ApplicationStateHandler::instance()->setEdited(true);
    accept();
}

void SystemSettings_Dialog::on_pushButton_Cancel_clicked()
{
    reject();
}
