#pragma once

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class Groupdetails_dialog;
}

// Asks for the new name of an existing group; the caller renames the group.
class Groupdetails_dialog : public QDialog
{
    Q_OBJECT
public:
    Groupdetails_dialog(const QString& qsName, const QString& qsTitle, QWidget* parent);
    ~Groupdetails_dialog() override;

    // The name confirmed with OK.
    QString name() const { return sName; }

private slots:
    void on_pushButton_OK_clicked();
    void on_pushButton_Cancel_clicked();

private:
    QString sName;
    std::unique_ptr<Ui::Groupdetails_dialog> ui;
};
