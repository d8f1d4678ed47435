/*
 * Asks for a group name and a choice between a top-level group and a subgroup, keeping an info
 * line in step with both. Each radio click and each name edit goes through updateInfo. OK records
 * the choice and accepts only with a non-blank name; the caller reads name() and isSubGroup()
 * after an accepted run.
 */
#include "addgroupdialog.h"
#include "ui_addgroupdialog.h"

#include "dialogform.h"
#include "helpers.h"
#include "inputvalidators.h"

#include <QMessageBox>

AddGroupDialog::AddGroupDialog(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::AddGroupDialog)
{
    setUpDialogForm(this, *ui, tr("Add Group"));
    setNameValidator(ui->lineEdit_Name);
}

AddGroupDialog::~AddGroupDialog() = default;

void AddGroupDialog::setTopGroup()
{
    ui->radioButton_TopGroup->setChecked(true);
    updateInfo(ui->lineEdit_Name->text());
}

void AddGroupDialog::setSubGroupAllowed(bool bAllowed)
{
    // Group is chosen before the buttons are hidden, so hidden buttons can never leave Subgroup
    // selected.
    if (!bAllowed)
        setTopGroup();
    ui->radioButton_TopGroup->setVisible(bAllowed);
    ui->radioButton_SubGroup->setVisible(bAllowed);
}

// Blanks around a name are never part of it; a name of blanks only is no name.
QString AddGroupDialog::name() const
{
    return ui->lineEdit_Name->text().trimmed();
}

void AddGroupDialog::updateInfo(const QString& qsName)
{
    // Group shows infoPrefix; Subgroup replaces it with parentPath and adds " -> " before the
    // name. Example: parentPath "A -> B" with the name C gives "A -> B -> C". The name shown is as
    // typed, untrimmed.
    QString text = infoPrefix;
    const bool bSub = ui->radioButton_SubGroup->isChecked();
    if (bSub) {
        text = parentPath;
        ui->groupBox_details->setTitle(tr("Add Subgroup for:"));
    } else {
        ui->groupBox_details->setTitle(tr("Add Group"));
    }
    if (!qsName.isEmpty()) {
        if (bSub)
            text += QStringLiteral(" -> ");
        text += qsName;
    }
    ui->label_info->setText(text);
}

void AddGroupDialog::on_radioButton_TopGroup_clicked()
{
    updateInfo(ui->lineEdit_Name->text());
}

void AddGroupDialog::on_radioButton_SubGroup_clicked()
{
    updateInfo(ui->lineEdit_Name->text());
}

void AddGroupDialog::on_lineEdit_Name_textChanged(QString qsText)
{
    updateInfo(qsText);
}

void AddGroupDialog::on_pushButton_OK_clicked()
{
    // Stored before the name check, so a refused OK also records the choice.
    subGroupSelected = ui->radioButton_SubGroup->isChecked();
    if (name().isEmpty()) {
        QMessageBox::critical(this, tr("Add Group"), tr("Name is empty"), QMessageBox::Ok);
        return;
    }
    accept();
}

void AddGroupDialog::on_pushButton_Cancel_clicked()
{
    reject();
}
