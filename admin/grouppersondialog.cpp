/*
 * Holds the person-selection widgets for the selector that drives them. It restores its geometry
 * and splitter from the "grouppersontree" layout store on construction and saves them on close. It
 * emits onShowEvent_signal on each show so the owner can reload.
 */
#include "grouppersondialog.h"
#include "guitypes.h"
#include "ui_grouppersondialog.h"

#include "dialogform.h"
#include "windowplacement.h"

#include <QCloseEvent>
#include <QShowEvent>

GroupPersonDialog::GroupPersonDialog(QWidget* parent)
    : QDialog(parent, GUI::kDialogWindowFlags)
    , ui(new Ui::GroupPersonDialog)
{
    setUpDialogForm(this, *ui, tr("Select Groups / Persons"));
    // Called after the form is set up, since it needs the splitter.
    restoreLayout();
    // The window reloads from the training on every show; a reload button
    // would only repeat that.
    ui->pushButton_Reload->hide();
}

GroupPersonDialog::~GroupPersonDialog() = default;

QTreeWidget* GroupPersonDialog::playersSelectorTree() const { return ui->treeWidget_PlayersSelector; }
QTreeWidget* GroupPersonDialog::playersDetailsTree() const { return ui->treeWidget_PlayersDetails; }
QPushButton* GroupPersonDialog::applyButton() const { return ui->pushButton_ApplyPlayerSelection; }
QPushButton* GroupPersonDialog::reloadButton() const { return ui->pushButton_Reload; }
QPushButton* GroupPersonDialog::resetPersonsButton() const { return ui->pushButton_ResetPersons; }
QPushButton* GroupPersonDialog::collapseButton() const { return ui->pushButton_Collapse; }

void GroupPersonDialog::onDialogCloseRequest_slot()
{
    accept();
}

void GroupPersonDialog::on_pushButton_Close_clicked()
{
    reject();
}

void GroupPersonDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Emitted after the base handling, so the window is already shown when listeners reload.
    emit onShowEvent_signal();
}

void GroupPersonDialog::closeEvent(QCloseEvent* event)
{
    saveLayout();
    QDialog::closeEvent(event);
}

void GroupPersonDialog::saveLayout()
{
    WindowLayout oLayout(QStringLiteral("grouppersontree"));
    oLayout.saveGeometry(this);
    // Two pane sizes are stored under "main"; restoreLayout falls back to 100 and 200 when none
    // are stored.
    oLayout.saveSplitterSizes(QStringLiteral("main"), ui->splitter->sizes(), 2);
}

void GroupPersonDialog::restoreLayout()
{
    WindowLayout oLayout(QStringLiteral("grouppersontree"));
    oLayout.restoreGeometry(this);
    ui->splitter->setSizes(oLayout.splitterSizes(QStringLiteral("main"), 2, {100, 200}));
}
