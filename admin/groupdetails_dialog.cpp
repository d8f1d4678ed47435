#include "groupdetails_dialog.h"
#include "ui_groupdetails_dialog.h"

#include "dialogform.h"
#include "helpers.h"
#include "inputvalidators.h"

#include <QMessageBox>

Groupdetails_dialog::Groupdetails_dialog(const QString& qsName, const QString& qsTitle, QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::Groupdetails_dialog)
{
    setUpDialogForm(this, *ui, qsTitle);
    ui->lineEdit_Name->setText(qsName);
    setNameValidator(ui->lineEdit_Name);
}

Groupdetails_dialog::~Groupdetails_dialog() = default;

void Groupdetails_dialog::on_pushButton_OK_clicked()
{
    // Blanks around a name are never part of it; a name of blanks only is no name.
    sName = ui->lineEdit_Name->text().trimmed();
    if (sName.isEmpty()) {
        QMessageBox::critical(this, tr("Edit Group"), tr("Name is empty"), QMessageBox::Ok);
        return;
    }
    accept();
}

void Groupdetails_dialog::on_pushButton_Cancel_clicked()
{
    reject();
}
