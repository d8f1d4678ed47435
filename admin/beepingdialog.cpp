/*
 * Edits the three beep signals and the long audio start's minimal time. execSettings loads the
 * stored record into sSettings and the spin boxes, and OK reads the boxes back into sSettings and
 * writes it to the preferences. Each signal's eight boxes and eight record fields are paired by
 * position through signalBoxes and signalFields, so both loops are index walks over matching
 * arrays.
 */
#include "beepingdialog.h"
#include "ui_beepingdialog.h"

#include "dialogform.h"
#include "systempreferencies.h"

#include <QSpinBox>

#include <array>

using SystemPreferences::TBeepSignalSettings;

namespace {
// The seven spin boxes of one signal, in the field order of the record.
std::array<QSpinBox*, 8> signalBoxes(QSpinBox* f, QSpinBox* o, QSpinBox* on1, QSpinBox* off1, QSpinBox* on2,
                                     QSpinBox* off2, QSpinBox* on3, QSpinBox* off3)
{
    return {f, o, on1, off1, on2, off2, on3, off3};
}

// Field addresses in the same order as signalBoxes takes its boxes, so index i of each array names
// the same value. The pointers stay valid only while s lives.
std::array<qint32*, 8> signalFields(TBeepSignalSettings& s)
{
    return {&s.nFrequency, &s.nTimeOffset, &s.nTime1_ON, &s.nTime1_OFF,
            &s.nTime2_ON, &s.nTime2_OFF, &s.nTime3_ON, &s.nTime3_OFF};
}
} // namespace

// Pastes the signal prefix into the form's widget names, so SIGNAL_BOXES(tempo) starts with
// ui->spinBox_tempo_Frequency. It uses ui, so only members can expand it.
#define SIGNAL_BOXES(p)                                                                                               \
    signalBoxes(ui->spinBox_##p##_Frequency, ui->spinBox_##p##_TimeOffset, ui->spinBox_##p##_time1_ON,              \
                ui->spinBox_##p##_time1_OFF, ui->spinBox_##p##_time2_ON, ui->spinBox_##p##_time2_OFF,               \
                ui->spinBox_##p##_time3_ON, ui->spinBox_##p##_time3_OFF)

BeepingDialog::BeepingDialog(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::BeepingDialog)
{
    setUpDialogForm(this, *ui, tr("Beep Signals"));
}

BeepingDialog::~BeepingDialog() = default;

void BeepingDialog::execSettings()
{
    sSettings = SystemPreferences::TBeepSettings();
    sSettings = SystemPreferencies::instance()->beepSettings();
    const auto fill = [](const std::array<QSpinBox*, 8>& boxes, TBeepSignalSettings& s) {
        const std::array<qint32*, 8> fields = signalFields(s);
        for (size_t i = 0; i < boxes.size(); ++i)
            boxes[i]->setValue(*fields[i]);
    };
    fill(SIGNAL_BOXES(tempo), sSettings.sTempo);
    fill(SIGNAL_BOXES(AudioStartShort), sSettings.sAudioStart_Short);
    fill(SIGNAL_BOXES(AudioStartLong), sSettings.sAudioStart_Long);
    ui->spinBox_AudioStartLong_minimaTime->setValue(sSettings.nAudioStart_Long_MinimalTime);
    // Modal; the result is seen only through the store, which OK updates.
    exec();
}

void BeepingDialog::on_pushButton_OK_clicked()
{
    const auto read = [](const std::array<QSpinBox*, 8>& boxes, TBeepSignalSettings& s) {
        const std::array<qint32*, 8> fields = signalFields(s);
        for (size_t i = 0; i < boxes.size(); ++i)
            *fields[i] = boxes[i]->value();
    };
    read(SIGNAL_BOXES(tempo), sSettings.sTempo);
    read(SIGNAL_BOXES(AudioStartShort), sSettings.sAudioStart_Short);
    read(SIGNAL_BOXES(AudioStartLong), sSettings.sAudioStart_Long);
    sSettings.nAudioStart_Long_MinimalTime = ui->spinBox_AudioStartLong_minimaTime->value();
    SystemPreferencies* pPreferences = SystemPreferencies::instance();
    // A failed write is still accepted when the store already holds exactly these values.
    if (!pPreferences->setBeepSettings(sSettings) && !(pPreferences->beepSettings() == sSettings)) {
        // Not written, so the store kept the previous signals: say so and leave
        // the values on screen, to try again or to cancel.
        warnSettingsNotWritten(this);
        return;
    }
    accept();
}

void BeepingDialog::on_pushButton_Cancel_clicked()
{
    reject();
}
