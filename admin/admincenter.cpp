/*
 * Runs the admin dialog, with groups in one tree and persons in another, and edits both through
 * the players database singleton. Clicking a group stores its id and path in nGroupId and
 * sGroupPath and switches the person tree to view 0, which shows each person's tag alias in that
 * group. View 1 lists database group 0 without tags. Person changes are saved as heap copies
 * through saveRecord, so the database decides which record it keeps. Each successful change marks
 * the application state edited. Set-aside files are told after the centre opens and after each
 * person action.
 */
#include "admincenter.h"
#include "guitypes.h"
#include "ui_admincenter.h"

#include "aboutdialog.h"
#include "addgroupdialog.h"
#include "applicationstatehandler.h"
#include "beepingdialog.h"
#include "dialogform.h"
#include "externaldisplay.h"
#include "externaldisplaysettings_dialog.h"
#include "groupdetails_dialog.h"
#include "personlabels.h"
#include "player.h"
#include "playerdetailsdialog.h"
#include "playergroup.h"
#include "playersdatabase.h"
#include "rfiddialog.h"
#include "rfidmanager.h"
#include "systempreferencies.h"
#include "systemsettings_dialog.h"
#include "traininghandler.h"
#include "trainingplayershandler.h"

#include <QDesktopServices>
#include <QDir>
#include <QIcon>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <QTreeWidgetItem>
#include <QUrl>

#include <functional>

namespace {
// Group rows keep their id as text in this hidden column; column 1 is hidden too.
constexpr int GroupColumnId = 2;
// Person rows hold the surname in column 0, the name in column 1, the tag alias here (view 0 only)
// and the id as text in the hidden last column.
constexpr int PlayerColumnRfid = 2;
constexpr int PlayerColumnId = 3;
// A person row keeps the name it shows, for the messages about that row.
constexpr int PlayerNameRole = Qt::UserRole;
const char* const kPathSeparator = " -> ";
const char* const kTagIcon = ":/Images/Images/icon no.png";
const char* const kManualUrl = "https://www.example.org/halvo-quendal/manual";

// The number of selected items of the tree; the first of them in *ppFirst.
int selectedItems(const QTreeWidget* pTree, QTreeWidgetItem** ppFirst)
{
    // An empty selection gives a count of 0 and a null *ppFirst; ppFirst may be null when only the
    // count is wanted.
    const QList<QTreeWidgetItem*> lItems = pTree->selectedItems();
    if (ppFirst)
        *ppFirst = lItems.value(0, nullptr);
    return lItems.size();
}

void markEdited()
{
    ApplicationStateHandler::instance()->setEdited(true);
}

// Saves a new record of a person. The database keeps the record only when it
// had none of that id; otherwise it copies the data and the record is freed
// here. Only the database knows whether it kept it: ask it, whatever the result.
bool saveRecord(Player* pRecord)
{
    PlayersDatabase* pDatabase = PlayersDatabase::instance();
    const bool bSaved = pDatabase->savePlayer(pRecord);
    if (pDatabase->playerById(pRecord->nID) != pRecord)
        delete pRecord;
    return bSaved;
}

// Saves a changed copy of a stored person, so that a refused save leaves the
// stored record as it was.
bool saveChangedCopy(const Player* pStored, const std::function<bool(Player&)>& change)
{
    auto* pCopy = new Player(*pStored);
    // The callback edits the copy; when it returns false nothing is saved and the copy is freed.
    // Otherwise ownership passes to saveRecord.
    if (!change(*pCopy)) {
        delete pCopy;
        return false;
    }
    return saveRecord(pCopy);
}

// The person as the training's views name it, so that the coach finds the one
// meant among two of one name; the name alone when the training lacks it.
QString trainingName(const Player* pPerson)
{
    const TrainingPlayersHandler* pPlayers = TrainingPlayersHandler::existing();
    const TrainingPlayerItem* pItem = pPlayers ? pPlayers->playerItemById(pPerson->nID) : nullptr;
    return pItem ? PersonLabels::trainingName(pPlayers, pItem) : pPerson->displayName();
}
} // namespace

AdminCenter::AdminCenter(QWidget* parent)
    : QDialog(parent, GUI::kDialogWindowFlags)
    , ui(new Ui::AdminCenter)
{
    setUpDialogForm(this, *ui);
    ui->treeWidget_Groups->setColumnCount(3);
    ui->treeWidget_Players->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // setPlayersViewMode refreshes the person tree only when the mode differs from nViewMode.
    setPlayersViewMode(1);
    // The assigned choice appears once a group is clicked, and hides again when a group is
    // deleted.
    ui->radioButton_Players_Assigned->hide();
    // Their dialogs are complete, but the centre offers neither.
    ui->pushButton_ExtDisplaySettings->hide();
    ui->pushButton_Beeping->hide();
    // Right-clicks on person rows open the tag menu.
    ui->treeWidget_Players->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui->treeWidget_Players, &QTreeWidget::customContextMenuRequested, this,
            &AdminCenter::onTreeWidget_Players_ContextMenu_slot);
}

AdminCenter::~AdminCenter() = default;

void AdminCenter::execCenter()
{
    setWindowTitle(tr("Admin Center"));
    // Files set aside while the centre was closed are told once it shows.
    QTimer::singleShot(0, this, &AdminCenter::tellSetAsideFiles);
    // The queued call runs inside the event loop exec starts; exec returns when Close rejects.
    exec();
}

void AdminCenter::tellSetAsideFiles()
{
    // takeSetAsideFiles hands the list over, so each file is told once; an empty list shows
    // nothing.
    const QStringList lFiles = PlayersDatabase::instance()->takeSetAsideFiles();
    if (lFiles.isEmpty())
        return;
    QStringList lShown;
    for (const QString& sPath : lFiles)
        lShown.append(QDir::toNativeSeparators(sPath));
    QMessageBox::information(this, tr("Files set aside"),
                             tr("Another file of the same person was loaded at the start in place of these files. "
                                "They may hold what it lacks, so they were not deleted but set aside:")
                                 + QStringLiteral("\n\n") + lShown.join(QLatin1Char('\n')),
                             QMessageBox::Ok);
}

// --- Trees --------------------------------------------------------------------

QList<uint32_t> AdminCenter::collectExpandedGroups(QTreeWidgetItem* pParent) const
{
    QList<uint32_t> lIds;
    if (!pParent)
        return lIds;
    // Only expanded items are followed down, and ids that do not parse give 0 and are skipped.
    // Example: A (5, expanded) holding B (7, expanded), beside C (9, collapsed) holding D (11,
    // expanded), gives [5, 7].
    for (int i = 0; i < pParent->childCount(); ++i) {
        QTreeWidgetItem* pChild = pParent->child(i);
        const uint32_t nId = pChild->text(GroupColumnId).toUInt();
        if (!pChild->isExpanded() || nId == 0)
            continue;
        lIds.append(nId);
        lIds.append(collectExpandedGroups(pChild));
    }
    return lIds;
}

void AdminCenter::fillSubGroups(QTreeWidgetItem* pParent, const PlayerGroup* pGroup, const QList<uint32_t>* pExpanded)
{
    // Depth-first in pChildren order; a child is expanded after its subtree exists, when its id
    // was expanded before the refresh.
    for (const PlayerGroup* pChild : pGroup->pChildren) {
        auto* pItem = new QTreeWidgetItem(pParent);
        pItem->setText(0, pChild->sName);
        pItem->setText(GroupColumnId, QString::number(pChild->nID));
        fillSubGroups(pItem, pChild, pExpanded);
        if (pExpanded && pExpanded->contains(pChild->nID))
            pItem->setExpanded(true);
    }
}

void AdminCenter::onRefreshGroups_slot()
{
    QTreeWidget* pTree = ui->treeWidget_Groups;
    // Read before clear() deletes the items whose state it records.
    const QList<uint32_t> lExpanded = collectExpandedGroups(pTree->invisibleRootItem());
    pTree->clear();
    pTree->setColumnCount(3);
    pTree->hideColumn(1);
    pTree->hideColumn(GroupColumnId);
    pTree->setHeaderLabels({tr("Name")});
    // Without a root group the tree stays empty.
    if (const PlayerGroup* pRoot = PlayersDatabase::instance()->rootGroup())
        fillSubGroups(pTree->invisibleRootItem(), pRoot, &lExpanded);
    // A renamed group (or ancestor) changes the path shown above the persons.
    updateGroupLabel();
}

void AdminCenter::setupPlayersHeader(bool bShowRfid)
{
    QTreeWidget* pTree = ui->treeWidget_Players;
    // Clearing also removes every row, so each refresh rebuilds the list.
    pTree->clear();
    pTree->setColumnCount(4);
    pTree->setColumnHidden(PlayerColumnRfid, !bShowRfid);
    pTree->setColumnWidth(0, 100);
    pTree->setColumnWidth(1, 100);
    pTree->hideColumn(PlayerColumnId);
    pTree->setHeaderLabels({tr("Surname"), tr("Name"), tr("RFID")});
}

void AdminCenter::updateGroupLabel()
{
    // In view 1, sGroupPath is left as it is for a later return to view 0.
    if (nViewMode != 0) {
        ui->label_PlayersGroup->setText(sNotAssignedLabel);
        return;
    }
    // Rebuilt from the database so that renames show; with nGroupId 0 or a group not found, the
    // last stored path is shown.
    if (nGroupId != 0)
        if (const PlayerGroup* pGroup = PlayersDatabase::instance()->groupById(nGroupId))
            sGroupPath = pGroup->path(QLatin1String(kPathSeparator));
    ui->label_PlayersGroup->setText(sGroupPath);
}

void AdminCenter::onRefreshPlayers_slot()
{
    // Read before setupPlayersHeader clears the tree; after the rebuild only the first selected
    // person is selected again, matched by id.
    const uint32_t nSelected = selectedPlayerId(nullptr, nullptr);
    // nGroupId is kept while view 1 shows group 0.
    const uint32_t nGroup = nViewMode == 0 ? nGroupId : 0;
    setupPlayersHeader(nViewMode == 0);
    updateGroupLabel();
    PlayersDatabase* pDatabase = PlayersDatabase::instance();
    QTreeWidget* pTree = ui->treeWidget_Players;
    for (const Player* pPerson : pDatabase->playersOfGroup(nGroup)) {
        auto* pItem = new QTreeWidgetItem(pTree);
        pItem->setText(0, pPerson->sSurname);
        pItem->setText(1, pPerson->sName);
        pItem->setData(0, PlayerNameRole, pPerson->displayName());
        pItem->setText(PlayerColumnId, QString::number(pPerson->nID));
        if (nViewMode == 0)
            pItem->setText(PlayerColumnRfid, pDatabase->rfidAlias(pPerson->nID, nGroupId));
        if (nSelected != 0 && pPerson->nID == nSelected)
            pItem->setSelected(true);
    }
}

bool AdminCenter::setPlayersViewMode(int nMode)
{
    // Unchanged means no refresh: callers that need one anyway test the false result.
    if (nMode == nViewMode)
        return false;
    nViewMode = nMode;
    // setChecked emits no clicked signal, so the radio slots are not entered again.
    if (nMode == 0)
        ui->radioButton_Players_Assigned->setChecked(true);
    else
        ui->radioButton_Players_NotAssigned->setChecked(true);
    onRefreshPlayers_slot();
    return true;
}

uint32_t AdminCenter::selectedGroupId(QString* pName) const
{
    QTreeWidgetItem* pItem = nullptr;
    // 0 stands for no selection, and also for an id column that does not parse.
    if (selectedItems(ui->treeWidget_Groups, &pItem) == 0 || !pItem)
        return 0;
    if (pName)
        *pName = pItem->text(0);
    return pItem->text(GroupColumnId).toUInt();
}

uint32_t AdminCenter::selectedPlayerId(QString* pName, QString* pSurname) const
{
    QTreeWidgetItem* pItem = nullptr;
    if (selectedItems(ui->treeWidget_Players, &pItem) == 0 || !pItem)
        return 0;
    if (pName)
        *pName = pItem->text(1);
    if (pSurname)
        *pSurname = pItem->text(0);
    return pItem->text(PlayerColumnId).toUInt();
}

// --- Groups ---------------------------------------------------------------------

void AdminCenter::on_treeWidget_Groups_itemClicked(QTreeWidgetItem* item, int)
{
    if (!item)
        return;
    item->setExpanded(true);
    ui->radioButton_Players_Assigned->show();
    bool bOk = false;
    const uint32_t nId = item->text(GroupColumnId).toUInt(&bOk);
    // A row whose id does not parse leaves the stored group and view as they were.
    if (!bOk)
        return;
    nGroupId = nId;
    // A group missing from the database keeps the previous path.
    if (const PlayerGroup* pGroup = PlayersDatabase::instance()->groupById(nId))
        sGroupPath = pGroup->path(QLatin1String(kPathSeparator));
    // In view 0 already, setPlayersViewMode refreshes nothing, so the new group's persons are
    // loaded here.
    if (!setPlayersViewMode(0))
        onRefreshPlayers_slot();
}

void AdminCenter::on_treeWidget_Groups_itemDoubleClicked(QTreeWidgetItem* item, int)
{
    editGroup(item);
}

void AdminCenter::on_radioButton_Players_Assigned_clicked(bool checked)
{
    if (checked)
        setPlayersViewMode(0);
}

void AdminCenter::on_radioButton_Players_NotAssigned_clicked(bool checked)
{
    if (!checked)
        return;
    // With no group selected, a following Add Group offers only a top-level group; nGroupId is
    // kept for a return to view 0.
    ui->treeWidget_Groups->clearSelection();
    setPlayersViewMode(1);
}

void AdminCenter::on_pushButton_AddGroup_clicked()
{
    AddGroupDialog dialog(this);
    dialog.setInfoPrefix(tr("New Group: "));
    dialog.setTopGroup();
    QString qsSelected;
    const uint32_t nSelected = selectedGroupId(&qsSelected);
    // Subgroup is offered only with a selected group; a selected group missing from the database
    // leaves the parent path empty.
    if (nSelected != 0) {
        if (const PlayerGroup* pGroup = PlayersDatabase::instance()->groupById(nSelected))
            dialog.setParentPath(pGroup->path(QLatin1String(kPathSeparator)));
        dialog.setSubGroupAllowed(true);
    } else {
        dialog.setSubGroupAllowed(false);
    }
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString qsName = dialog.name();
    const bool bSubGroup = dialog.isSubGroup();
    // Parent 0 asks for a top-level group; the selected id is used only when Subgroup was chosen.
    if (PlayersDatabase::instance()->addGroup(bSubGroup ? nSelected : 0, qsName)) {
        markEdited();
        return;
    }
    const QString qsText = bSubGroup ? tr("Subgroup %1 can not be added") : tr("Group %1 can not be added");
    QMessageBox::warning(this, tr("Add group"), qsText.arg(qsName), QMessageBox::Ok);
}

void AdminCenter::on_pushButton_EditGroup_clicked()
{
    QTreeWidgetItem* pItem = nullptr;
    if (selectedItems(ui->treeWidget_Groups, &pItem) == 0 || !pItem) {
        QMessageBox::warning(this, tr("Edit Group"), tr("No group selected."), QMessageBox::Ok);
        return;
    }
    editGroup(pItem);
}

bool AdminCenter::editGroup(QTreeWidgetItem* pItem)
{
    if (!pItem)
        return false;
    // The item goes with the next refresh: everything needed is read now.
    const QString qsOldName = pItem->text(0);
    const uint32_t nId = pItem->text(GroupColumnId).toUInt();
    // A row without a parsable id is not renamed.
    if (nId == 0)
        return false;
    Groupdetails_dialog dialog(qsOldName, tr("Edit Group"), this);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QString qsNewName = dialog.name();
    // An unchanged name calls no database and reports false.
    if (qsNewName == qsOldName)
        return false;
    if (PlayersDatabase::instance()->renameGroup(nId, qsNewName)) {
        markEdited();
        return true;
    }
    QMessageBox::warning(this, tr("Edit group"), tr("Group %1 can not be renamed to %2").arg(qsOldName, qsNewName),
                         QMessageBox::Ok);
    return false;
}

void AdminCenter::on_pushButton_DeleteGroup_clicked()
{
    QString qsName;
    const uint32_t nId = selectedGroupId(&qsName);
    if (nId == 0)
        return;
    PlayersDatabase* pDatabase = PlayersDatabase::instance();
    const QString qsTitle = tr("Delete Group");
    // The group itself is checked first, then the groups below it; either refusal comes before any
    // question.
    if (pDatabase->isGroupInUse(nId)) {
        QMessageBox::warning(this, qsTitle, tr("Group %1 is already in use and can not be deleted.").arg(qsName),
                             QMessageBox::Ok);
        return;
    }
    if (pDatabase->isGroupTreeInUse(nId)) {
        QMessageBox::warning(
            this, qsTitle,
            tr("Group %1 contains subgroup, which is currently in use and therefore can not be deleted.").arg(qsName),
            QMessageBox::Ok);
        return;
    }
    if (QMessageBox::question(this, qsTitle, tr("Do you want to delete group ") + qsName + QStringLiteral("?"),
                              QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    // Groups with subgroups need a second confirmation.
    if (pDatabase->subGroupCount(nId) != 0
        && QMessageBox::question(this, qsTitle,
                                 tr("Group ") + qsName
                                     + tr(" contains subgroups, are you really shure you want to delete it?"),
                                 QMessageBox::Yes | QMessageBox::No)
            != QMessageBox::Yes)
        return;
    QList<uint32_t> lNotUpdated;
    // lNotUpdated receives the ids of persons the database could not update.
    if (!pDatabase->removeGroup(nId, &lNotUpdated)) {
        QMessageBox::warning(this, qsTitle, tr("Group %1 can not be removed.").arg(qsName), QMessageBox::Ok);
        return;
    }
    // The group may have been the shown one: the centre falls back to view 1 with no stored group.
    nGroupId = 0;
    sGroupPath.clear();
    ui->radioButton_Players_Assigned->hide();
    ui->radioButton_Players_NotAssigned->setChecked(true);
    ui->treeWidget_Groups->clearSelection();
    setPlayersViewMode(1);
    markEdited();
    if (!lNotUpdated.isEmpty()) {
        // The removal stands; these files still name the group.
        QStringList lNames;
        for (const Player* pPerson : pDatabase->playersByIds(lNotUpdated))
            lNames.append(pPerson->displayName());
        QMessageBox::warning(this, qsTitle,
                             tr("Group %1 was removed, but these persons could not be updated: %2.")
                                 .arg(qsName, lNames.join(QStringLiteral(", "))),
                             QMessageBox::Ok);
    }
}

// --- Persons --------------------------------------------------------------------

void AdminCenter::runPlayerDialog(Player* pPerson)
{
    PlayerDetailsDialog dialog(this);
    // A null person opens the dialog for a new one, as Add Player does.
    dialog.execPlayer(pPerson);
    if (dialog.result() != QDialog::Accepted)
        return;
    // A heap copy, since saveRecord either keeps it as the stored record or frees it.
    auto* pRecord = new Player(dialog.player());
    // Read before saving, because the record may be freed by saveRecord.
    const QString qsWho = pRecord->displayName();
    if (saveRecord(pRecord))
        markEdited();
    else
        QMessageBox::warning(this, tr("Personal Info"), tr("%1 could not be saved.").arg(qsWho), QMessageBox::Ok);
    // Any files set aside by now are told at once, whatever the save's result.
    tellSetAsideFiles();
}

void AdminCenter::on_pushButton_AddPlayer_clicked()
{
    runPlayerDialog(nullptr);
}

void AdminCenter::on_pushButton_EditPlayer_clicked()
{
    QTreeWidgetItem* pItem = nullptr;
    const int nCount = selectedItems(ui->treeWidget_Players, &pItem);
    // Editing needs exactly one selected person; count and first item come from one call.
    if (nCount == 0) {
        QMessageBox::warning(this, tr("Personal Info"), tr("No person is selected."), QMessageBox::Ok);
        return;
    }
    if (nCount > 1) {
        QMessageBox::warning(this, tr("Personal Info"), tr("Please select only one player."), QMessageBox::Ok);
        return;
    }
    editPlayer(pItem);
}

void AdminCenter::on_treeWidget_Players_itemDoubleClicked(QTreeWidgetItem* item, int)
{
    editPlayer(item);
}

bool AdminCenter::editPlayer(QTreeWidgetItem* pItem)
{
    if (!pItem)
        return false;
    bool bOk = false;
    const uint32_t nId = pItem->text(PlayerColumnId).toUInt(&bOk);
    // A row whose person is no longer in the database does nothing.
    Player* pPerson = bOk ? PlayersDatabase::instance()->playerById(nId) : nullptr;
    if (!pPerson)
        return false;
    runPlayerDialog(pPerson);
    return true;
}

void AdminCenter::on_pushButton_DeletePlayer_clicked()
{
    struct TRow
    {
        uint32_t nId;
        QString qsWho;
    };
    // The rows go with the first refresh a deletion causes: read them all first.
    QList<TRow> lRows;
    for (const QTreeWidgetItem* pItem : ui->treeWidget_Players->selectedItems())
        lRows.append({pItem->text(PlayerColumnId).toUInt(), pItem->data(0, PlayerNameRole).toString()});
    if (lRows.isEmpty())
        return;

    // Persons that cannot be deleted are told before the question, so that a
    // refused delete asks nothing and changes nothing.
    PlayersDatabase* pDatabase = PlayersDatabase::instance();
    QList<TRow> lCollected;
    for (const TRow& row : qAsConst(lRows)) {
        if (row.nId == 0)
            break;
        const Player* pPerson = pDatabase->playerById(row.nId);
        // A selected person missing from the database stops the whole delete before any question.
        if (!pPerson) {
            QMessageBox::critical(this, tr("Delete Player"), tr("Player ID:%1 not found in database").arg(row.nId),
                                  QMessageBox::Ok);
            return;
        }
        if (pPerson->bInUse) {
            // A refusal, not a question: the person is skipped, the others go on.
            QMessageBox box(QMessageBox::Warning, tr("Delete Player"),
                            tr("Player %1 is already in use and can not be deleted").arg(trainingName(pPerson)),
                            QMessageBox::Ok, this);
            box.setInformativeText(tr("Close the training first (NEW), then delete the person."));
            box.exec();
            continue;
        }
        lCollected.append(row);
    }
    if (lCollected.isEmpty())
        return;

    // The training files are not touched: opening one shows a deleted person's
    // runs under the names it stores, and saving it keeps them.
    const QString qsQuestion = lCollected.size() == 1
        ? tr("Do you realy want to delete %1?").arg(lCollected.first().qsWho) + QLatin1Char('\n')
            + tr("Saved trainings keep the person's results.")
        : tr("Do you realy want to delete %1 players?").arg(lCollected.size()) + QLatin1Char('\n')
            + tr("Saved trainings keep their results.");
    if (QMessageBox::question(this, tr("Delete Person"), qsQuestion, QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;

    QStringList lFailed;
    // Each id is deleted on its own and failures are gathered by name. Example: three collected
    // and one failed gives 1 < 3, so the state is marked edited.
    for (const TRow& row : qAsConst(lCollected))
        if (!pDatabase->deletePlayer(row.nId))
            lFailed.append(row.qsWho);
    if (lFailed.size() < lCollected.size())
        markEdited();
    // Refreshed whatever the outcome, since some rows may be gone.
    onRefreshPlayers_slot();
    if (!lFailed.isEmpty())
        QMessageBox::warning(this, tr("Delete Person"),
                             tr("Could not delete %1.").arg(lFailed.join(QStringLiteral(", "))), QMessageBox::Ok);
    tellSetAsideFiles();
}

// --- RFID tags of the stored group -------------------------------------------------

void AdminCenter::onTreeWidget_Players_ContextMenu_slot(QPoint pos)
{
    // Tags belong to a person within a group: the menu needs view 0, a stored group and exactly
    // one selected person.
    if (nViewMode != 0 || nGroupId == 0)
        return;
    QTreeWidgetItem* pItem = nullptr;
    if (selectedItems(ui->treeWidget_Players, &pItem) != 1 || !pItem)
        return;
    bool bOk = false;
    const uint32_t nPersonId = pItem->text(PlayerColumnId).toUInt(&bOk);
    PlayersDatabase* pDatabase = PlayersDatabase::instance();
    if (!bOk || !pDatabase->playerById(nPersonId))
        return;

    // Tags already held by someone in this group, marked with kTagIcon.
    QList<uint32_t> lGroupTags;
    for (const TRFIDItem& sTag : pDatabase->rfidItemsOfGroup(nGroupId))
        lGroupTags.append(sTag.ID);

    QMenu menu(this);
    QMenu* pSubMenu = menu.addMenu(tr("Select RFID"));
    RFIDManager* pStore = RFIDManager::instance();
    if (pStore->count() == 0) {
        pSubMenu->addAction(tr("-- none --"))->setEnabled(false);
    } else {
        const QIcon oTaken(QString::fromLatin1(kTagIcon));
        // Every stored tag is listed; a failed itemAt ends the list early.
        for (int i = 0; i < pStore->count(); ++i) {
            TRFIDItem sTag;
            if (!pStore->itemAt(i, sTag))
                break;
            QAction* pAction = pSubMenu->addAction(sTag.alias);
            // The action carries the tag id, read back after the menu closes.
            pAction->setData(sTag.ID);
            if (lGroupTags.contains(sTag.ID))
                pAction->setIcon(oTaken);
        }
    }
    // exec also returns actions chosen in the submenu, and null when the menu is dismissed.
    const QAction* pChosen = menu.exec(ui->treeWidget_Players->viewport()->mapToGlobal(pos));
    if (!pChosen)
        return;
    const uint32_t nTagId = pChosen->data().toUInt(&bOk);
    TRFIDItem sTag;
    // The menu ran an event loop: look the person up again.
    Player* pPerson = pDatabase->playerById(nPersonId);
    // The tag must still be in the store; the chosen entry only recorded its id.
    if (bOk && pPerson && pStore->findById(nTagId, sTag))
        assignRfid(pPerson, nTagId);
    tellSetAsideFiles();
}

bool AdminCenter::assignRfid(Player* pPerson, uint32_t nRfidId)
{
    if (!pPerson)
        return false;
    PlayersDatabase* pDatabase = PlayersDatabase::instance();
    const uint32_t nGroup = nGroupId;
    // Id and name are read before any save; the person is looked up again by id before its own
    // save.
    const uint32_t nPersonId = pPerson->nID;
    const QString qsPerson = pPerson->displayName();
    QString qsTag;
    RFIDManager::instance()->aliasById(nRfidId, qsTag);
    // Every save rebuilds the member lists: the holders are collected first.
    QList<uint32_t> lHolders;
    for (const Player* pMember : pDatabase->playersOfGroup(nGroup)) {
        uint32_t nHeld = 0;
        // The person is left out, so reassigning a tag it already holds frees no one. Example: B
        // holds tag 12 in group 3 and A is given 12: B is saved with 0, then A with 12; if A's
        // save fails, B gets 12 back.
        if (pMember->nID != nPersonId && pMember->rfid(nGroup, &nHeld) && nHeld == nRfidId)
            lHolders.append(pMember->nID);
    }

    // Used for the person and for giving back: it sets nRfidId for nGroup on a copy.
    const auto giveTag = [nGroup, nRfidId](Player& oCopy) { return oCopy.setRfid(nGroup, nRfidId); };
    // The tag goes back to the members that gave it up; the names of those it
    // could not be given back to.
    QList<uint32_t> lFreed;
    // Runs after a failed save; each freed member is looked up again by id, and one no longer
    // stored is passed over.
    const auto giveBack = [&]() {
        QStringList lLost;
        for (const uint32_t nId : qAsConst(lFreed)) {
            const Player* pHolder = pDatabase->playerById(nId);
            if (!pHolder)
                continue;
            const QString qsHolder = pHolder->displayName();
            if (!saveChangedCopy(pHolder, giveTag))
                lLost.append(qsHolder);
        }
        if (lLost.isEmpty())
            return QString();
        // Stored differently than before: the training's persons changed.
        markEdited();
        return QLatin1Char(' ')
            + tr("The tag could not be given back to %1, who now has no tag in this group.")
                  .arg(lLost.join(QStringLiteral(", ")));
    };

    // The holders give the tag up before the person gets it: never two members
    // of one group with one tag, whichever save fails.
    for (const uint32_t nId : qAsConst(lHolders)) {
        const Player* pHolder = pDatabase->playerById(nId);
        if (!pHolder)
            continue;
        const QString qsHolder = pHolder->displayName();
        // Tag 0 for this group takes the tag from the holder.
        if (saveChangedCopy(pHolder, [nGroup](Player& oCopy) { return oCopy.setRfid(nGroup, 0); })) {
            lFreed.append(nId);
            continue;
        }
        // A failed release gives back the tags taken so far and stops before the person is
        // touched.
        const QString qsLost = giveBack();
        QMessageBox::warning(this, tr("Select RFID"),
                             tr("%1 could not be saved: the tag %2 stays with %1 and was not given to %3.")
                                     .arg(qsHolder, qsTag, qsPerson)
                                 + qsLost,
                             QMessageBox::Ok);
        return false;
    }

    // A person no longer stored counts as a failed save.
    const Player* pStored = pDatabase->playerById(nPersonId);
    if (pStored && saveChangedCopy(pStored, giveTag)) {
        markEdited();
        return true;
    }
    const QString qsLost = giveBack();
    QMessageBox::warning(this, tr("Select RFID"),
                         tr("%1 could not be saved: the tag %2 was not given.").arg(qsPerson, qsTag) + qsLost,
                         QMessageBox::Ok);
    return false;
}

// --- Side buttons ---------------------------------------------------------------------

void AdminCenter::on_pushButton_RFID_clicked()
{
    RFIDDialog dialog(this);
    dialog.exec();
    // The tag column shows aliases from the tag store, so it is rebuilt after the RFID dialog.
    onRefreshPlayers_slot();
}

void AdminCenter::on_pushButton_SystemPreferencies_clicked()
{
    SystemSettings_Dialog dialog(this);
    dialog.execSettings();
}

void AdminCenter::on_pushButton_ExtDisplaySettings_clicked()
{
    TrainingHandler* pTraining = TrainingHandler::existing();
    ExternalDisplay* pDisplay = pTraining ? pTraining->externalDisplay() : nullptr;
    ExternalDisplaySettings_Dialog dialog(this);
    // Only with a running training's display: the dialog's signal previews the settings on it.
    if (pDisplay)
        connect(&dialog, &ExternalDisplaySettings_Dialog::on_ExtClockSettingsChange_signal,
                pDisplay, &ExternalDisplay::onExtDisplaySettingsChange_slot);
    SystemPreferencies* pPreferencies = SystemPreferencies::instance();
    // Accepted when the write succeeds or the stored settings already equal the choice.
    dialog.setAcceptCheck([&dialog, pPreferencies](const SystemPreferences::TExtDisplaySettings& sChosen) {
        if (pPreferencies->setExtDisplaySettings(sChosen) || pPreferencies->extDisplaySettings() == sChosen)
            return true;
        // Not written: the store kept the previous settings. The choice stays
        // on screen, to try again or to cancel.
        warnSettingsNotWritten(&dialog);
        return false;
    });
    // The dialog starts from the stored backlight settings.
    const SystemPreferences::TExtDisplaySettings sStored = pPreferencies->extDisplaySettings();
    if (!dialog.execSettings(sStored.bBacklightEnabled, sStored.nBacklightValue) && pDisplay)
        // The preview stays in every later display frame unless the stored
        // settings are put back.
        pDisplay->onSystemPreferenciesUpdate_slot();
    // The connection goes before the dialog on the stack is destroyed.
    if (pDisplay)
        disconnect(&dialog, nullptr, pDisplay, nullptr);
}

void AdminCenter::on_pushButton_Beeping_clicked()
{
    BeepingDialog dialog(this);
    dialog.execSettings();
}

void AdminCenter::on_pushButton_About_clicked()
{
    AboutDialog dialog(this);
    dialog.execAbout();
}

void AdminCenter::on_pushButton_Help_clicked()
{
    // Opens the manual address with the system's default handler.
    QDesktopServices::openUrl(QUrl(QLatin1String(kManualUrl)));
}

void AdminCenter::on_pushButton_Close_clicked()
{
    // Rejecting ends the exec started by execCenter.
    reject();
}
