#pragma once

#include "systempreferences.h"

#include <QDialog>

#include <memory>

namespace Ui {
class SystemSettings_Dialog;
}

// The unit system, the distance and speed unit of each system and error
// correction. Reads the settings when it opens and stores them itself on OK.
class SystemSettings_Dialog : public QDialog
{
    Q_OBJECT
public:
    explicit SystemSettings_Dialog(QWidget* parent);
    ~SystemSettings_Dialog() override;

    void execSettings();

private slots:
    void on_radioButton_SystemMetric_clicked(bool checked);
    void on_radioButton_SystemImperial_clicked(bool checked);
    void on_pushButton_OK_clicked();
    void on_pushButton_Cancel_clicked();

private:
    // Checks the system's button and shows only that system's unit groups.
    void showSystem(SystemPreferences::TMeassurementSystem eSystem);

    SystemPreferences::TSystemSettings sValues;
    std::unique_ptr<Ui::SystemSettings_Dialog> ui;
};
