#pragma once

#include "systempreferences.h"

#include <QDialog>

#include <memory>

namespace Ui {
class BeepingDialog;
}

// The three beep signals the stations sound (tempo, short and long audio
// start) and the minimal rest that takes the long audio start.
class BeepingDialog : public QDialog
{
    Q_OBJECT
public:
    explicit BeepingDialog(QWidget* parent);
    ~BeepingDialog() override;

    void execSettings();

private slots:
    void on_pushButton_OK_clicked();
    void on_pushButton_Cancel_clicked();

private:
    SystemPreferences::TBeepSettings sSettings;
    std::unique_ptr<Ui::BeepingDialog> ui;
};
