/*
 * Wraps the designer-built templates form. It sets the form up under the name Templates, hands out
 * its tree and its load and delete buttons, and closes by accept when a load asks it to and by
 * reject from its close button.
 */
#include "templatedialog.h"
#include "guitypes.h"
#include "ui_templatedialog.h"

#include "dialogform.h"

TemplateDialog::TemplateDialog(QWidget* parent)
    : QDialog(parent, GUI::kDialogWindowFlags)
    , ui(new Ui::TemplateDialog)
{
    setUpDialogForm(this, *ui, QStringLiteral("Templates"));
}

TemplateDialog::~TemplateDialog() = default;

QTreeWidget* TemplateDialog::templatesTree() const
{
    return ui->treeWidget_Templates;
}

QPushButton* TemplateDialog::loadButton() const
{
    return ui->pushButton_LoadTemplate;
}

QPushButton* TemplateDialog::deleteButton() const
{
    return ui->pushButton_DeleteTemplate;
}

void TemplateDialog::onCloseWindowRequest_slot()
{
    accept();
}

void TemplateDialog::on_pushButton_Close_clicked()
{
    reject();
}
