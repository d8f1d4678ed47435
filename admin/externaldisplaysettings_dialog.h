#pragma once

#include "systempreferences.h"

#include <QDialog>

class QCheckBox;
class QSpinBox;

// The backlight of the external display: enabled and its level 1..10. Every
// change is announced at once as a preview; the dialog stores nothing itself.
class ExternalDisplaySettings_Dialog : public QDialog
{
    Q_OBJECT
public:
    explicit ExternalDisplaySettings_Dialog(QWidget* parent);

    SystemPreferences::TExtDisplaySettings settings() const;
    // True when accepted.
    bool execSettings(bool bEnabled, int nLevel);

signals:
    void on_ExtClockSettingsChange_signal(SystemPreferences::TExtDisplaySettings sSettings);

private slots:
    void on_checkBox_BacklightEnabled_clicked(bool checked);
    void on_spinBox_BacklightValueChange_slot(int nValue);
    void on_pushButton_OK_clicked_slot();
    void on_pushButton_Cancel_clicked_slot();

private:
    QCheckBox* pCheckBox = nullptr;
    QSpinBox* pSpinBox = nullptr;
};
