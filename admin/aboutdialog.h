#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class AboutDialog;
}

// The logo and the program, receiver firmware, framework and build versions.
class AboutDialog : public QDialog
{
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent);
    ~AboutDialog() override;

    // Builds the text (the firmware version as last reported) and runs the box.
    void execAbout();
    // The text execAbout shows.
    static QString aboutText();

private slots:
    void on_pushButton_Close_clicked();

private:
    std::unique_ptr<Ui::AboutDialog> ui;
};
