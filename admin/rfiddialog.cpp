/*
 * Lists the RFID store's tags by name and code, with each tag's store id in a hidden column, and
 * edits them through the store. Add and edit run an RFIDEditBox and write with addOrEditItem, and
 * delete removes every selected id. While the dialog is open, a tag read at a station selects the
 * matching row. That connection is dropped while an edit box runs and made again afterwards. The
 * list is refilled on the store's refresh signal and after each button action.
 */
#include "rfiddialog.h"
#include "ui_rfiddialog.h"

#include "applicationstatehandler.h"
#include "dialogform.h"
#include "rfideditbox.h"
#include "stationhandler.h"
#include "traininghandler.h"

#include <QLabel>
#include <QMessageBox>
#include <QPalette>
#include <QTreeWidgetItem>

namespace {
// Hidden column with the store id. rowId gives 0 for a null row or a non-number, and 0 is treated
// as no id.
constexpr int ColumnId = 2;

uint rowId(const QTreeWidgetItem* pItem)
{
    return pItem ? pItem->text(ColumnId).toUInt() : 0;
}
} // namespace

RFIDDialog::RFIDDialog(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::RFIDDialog)
{
    // The store announces every change it keeps or undoes: an add or edit
    // refills the list through that announcement only.
    connect(RFIDManager::instance(), &RFIDManager::onRefreshView_signal, this, &RFIDDialog::onRefresh_slot);
    setUpDialogForm(this, *ui, tr("RFID Settings"));
    ui->pushButton_Save->hide();
    ui->pushButton_Load->hide();
    // Shown before the first fill, so the notice sits above the list.
    showUnreadTagsFile();
    onRefresh_slot();
    connectRfidReceived(true);
}

// Qt drops the connections of a destroyed receiver.
RFIDDialog::~RFIDDialog() = default;

void RFIDDialog::showUnreadTagsFile()
{
    const RFIDManager* pStore = RFIDManager::instance();
    const QString qsFile = pStore->unreadFile();
    // No file name from the store means nothing to report, and no label is added.
    if (qsFile.isEmpty())
        return;
    // Tags missing from the list would otherwise look deleted: the trainer is
    // told where they are kept.
    QString qsText = tr("The stored RFID tags could not be read: some or all tags of %1 are missing from this list.")
                         .arg(qsFile);
    const QString qsCopy = pStore->unreadFileCopy();
    qsText += QLatin1Char(' ')
        + (qsCopy.isEmpty() ? tr("No copy of that file could be made: tag changes are not stored.")
                            : tr("The file is kept as %1.").arg(qsCopy));
    auto* pLabel = new QLabel(qsText, this);
    pLabel->setObjectName(QStringLiteral("label_StoredTagsUnread"));
    pLabel->setWordWrap(true);
    QPalette oPalette = pLabel->palette();
    oPalette.setColor(QPalette::WindowText, Qt::darkRed);
    pLabel->setPalette(oPalette);
    // Inserted at index 0, the top of the layout.
    ui->verticalLayout_2->insertWidget(0, pLabel);
}

void RFIDDialog::connectRfidReceived(bool bConnect)
{
    // With no training or no station handler, nothing is connected or disconnected.
    TrainingHandler* pTraining = TrainingHandler::existing();
    StationHandler* pStations = pTraining ? pTraining->stationHandler() : nullptr;
    if (!pStations)
        return;
    // Both in the function-pointer form: the compiler checks the ends, and a
    // disconnect finds only a connection made in the same form.
    if (bConnect)
        connect(pStations, &StationHandler::onRFIDReceived_signal, this, &RFIDDialog::onStationRFIDReceived_slot,
                Qt::UniqueConnection);
    else
        disconnect(pStations, &StationHandler::onRFIDReceived_signal, this, &RFIDDialog::onStationRFIDReceived_slot);
}

void RFIDDialog::onRefresh_slot()
{
    QTreeWidget* pTree = ui->treeWidget_Items;
    // Rebuilt from scratch each time, so the selection is lost.
    pTree->clear();
    pTree->setColumnCount(3);
    pTree->hideColumn(ColumnId);
    pTree->setHeaderLabels({tr("RFID Name"), tr("RFID Code")});
    RFIDManager* pStore = RFIDManager::instance();
    const int nCount = pStore->count();
    for (int i = 0; i < nCount; ++i) {
        TRFIDItem sItem;
        // Stops at the first index the store cannot give.
        if (!pStore->itemAt(i, sItem))
            break;
        auto* pRow = new QTreeWidgetItem(pTree);
        pRow->setText(0, sItem.alias);
        pRow->setText(1, RFIDEditBox::codeText(sItem.code));
        pRow->setText(ColumnId, QString::number(sItem.ID));
    }
}

// Appends to lIds without clearing it, skipping rows with id 0. Returns true when at least one id
// was found.
bool RFIDDialog::selectedIds(QList<uint>& lIds) const
{
    for (const QTreeWidgetItem* pItem : ui->treeWidget_Items->selectedItems()) {
        const uint nId = rowId(pItem);
        if (nId != 0)
            lIds.append(nId);
    }
    return !lIds.isEmpty();
}

void RFIDDialog::onStationRFIDReceived_slot(station::TStationPosition, TStationRFIDItem sStationRFIDItem)
{
    TRFIDItem sItem;
    QTreeWidget* pTree = ui->treeWidget_Items;
    // A code that is not in the store clears the selection. A known code selects only its row and
    // deselects every other row. The station position is not used.
    if (!RFIDManager::instance()->findByCode(sStationRFIDItem.nCode, sItem)) {
        pTree->clearSelection();
        return;
    }
    for (int i = 0; i < pTree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* pRow = pTree->topLevelItem(i);
        pRow->setSelected(rowId(pRow) == sItem.ID);
    }
}

void RFIDDialog::on_pushButton_Add_clicked()
{
    runEditBox(TRFIDItem(), tr("Add RFID"), tr("Could not add new RFID item"));
    // Also after a cancelled or refused box, which the store does not announce:
    // the refill drops the selection.
    onRefresh_slot();
}

void RFIDDialog::on_pushButton_Edit_clicked()
{
    QList<uint> lIds;
    if (!selectedIds(lIds))
        return;
    TRFIDItem sItem;
    // Only the first selected id is edited.
    if (!RFIDManager::instance()->findById(lIds.first(), sItem))
        return;
    editItem(sItem);
    onRefresh_slot();
}

void RFIDDialog::on_treeWidget_Items_itemDoubleClicked(QTreeWidgetItem* item, int)
{
    const uint nId = rowId(item);
    TRFIDItem sItem;
    if (nId == 0 || !RFIDManager::instance()->findById(nId, sItem))
        return;
    // The row goes with the refill the store announces: nothing of it is read
    // after the edit.
    editItem(sItem);
}

void RFIDDialog::editItem(TRFIDItem sItem)
{
    runEditBox(sItem, tr("Edit RFID"), tr("Could not edit RFID item, check parameters"));
}

void RFIDDialog::runEditBox(TRFIDItem sItem, const QString& qsTitle, const QString& qsFailure)
{
    // Station reads stop selecting rows while the box is open. They are reconnected afterwards,
    // whatever the box's result.
    connectRfidReceived(false);
    RFIDEditBox box(this);
    box.execEdit(qsTitle, sItem.alias, sItem.code);
    if (box.result() == QDialog::Accepted) {
        sItem.alias = box.alias();
        sItem.code = box.code();
        // Only a successful store write marks the application state as edited.
        if (RFIDManager::instance()->addOrEditItem(sItem))
            ApplicationStateHandler::instance()->setEdited(true);
        else
            QMessageBox::critical(this, tr("RFID"), qsFailure, QMessageBox::Ok);
    }
    connectRfidReceived(true);
}

void RFIDDialog::on_pushButton_Delete_clicked()
{
    QList<uint> lIds;
    if (!selectedIds(lIds))
        return;
    QString qsAlias;
    RFIDManager::instance()->aliasById(lIds.first(), qsAlias);
    // The question names only the first selected tag, but every selected id is deleted, each
    // failure with its own message.
    const QString qsQuestion = tr("Do you want to delete RFID ") + qsAlias + QStringLiteral("?");
    if (QMessageBox::question(this, tr("Delete RFID"), qsQuestion, QMessageBox::Yes | QMessageBox::No)
        == QMessageBox::Yes) {
        for (const uint nId : qAsConst(lIds)) {
            if (RFIDManager::instance()->removeItem(nId))
                ApplicationStateHandler::instance()->setEdited(true);
            else
                QMessageBox::critical(this, tr("RFID"), tr("RFID item could not be deleted"), QMessageBox::Ok);
        }
    }
    // Also after No: the refill drops the selection.
    onRefresh_slot();
}

void RFIDDialog::on_pushButton_Cancel_clicked()
{
    close();
}
