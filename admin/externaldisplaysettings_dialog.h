#pragma once

#include "systempreferences.h"

#include <QDialog>

#include <functional>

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
    // Asked with the dialog's values when OK is pressed; false keeps the dialog
    // open (the opener could not store them and has said so).
    void setAcceptCheck(std::function<bool(const SystemPreferences::TExtDisplaySettings&)> fCheck);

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
    std::function<bool(const SystemPreferences::TExtDisplaySettings&)> fAcceptCheck;
};
