/*
 * Lets the user pick, group by group, the {group, person} pairs of the training, with the member
 * `selection` as the only record of the choice. fillGroups copies the database's group tree into
 * the selector tree, and hidden columns hold each item's id, parent group id and kind. A user
 * check edits `selection`, then refreshCheckStates redraws every check box and the right-hand list
 * from it. The `filling` flag is set around those redraws, so their own itemChanged signals are
 * ignored. reload reads the pairs from the training, and applySelection hands them back and
 * reloads.
 */
#include "playersselector_tree.h"

#include "grouppersondialog.h"
#include "logger.h"
#include "player.h"
#include "playergroup.h"
#include "playersdatabase.h"
#include "traininghandler.h"
#include "trainingplayeritem.h"
#include "trainingplayershandler.h"
#include "widebutton.h"

#include <QBrush>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QTreeWidget>
#include <QTreeWidgetItem>

namespace {
// Columns of the selector tree.
enum TSelectorColumn { Col_Name = 0, Col_Rfid = 1, Col_Id = 2, Col_ParentId = 3, Col_Kind = 4, Col_Count = 5 };
// Columns of the selected-persons list.
enum TDetailsColumn {
    Det_Id = 0,
    Det_LastName = 1,
    Det_FirstName = 2,
    Det_Note = 3,
    Det_Rfid = 4,
    Det_Group = 5,
    Det_GroupId = 6,
    Det_ItemId = 7,
    Det_ParentId = 8,
    Det_Count = 9
};

// Kind-column tags: onTreeView_ItemChanged and updateCheckStates tell group items from person
// items only by this text.
const QString kGroupKind = QStringLiteral("G");
const QString kPersonKind = QStringLiteral("P");

// Null when there is no TrainingHandler instance; otherwise whatever it reports, which the callers
// still test for null.
TrainingPlayersHandler* trainingPersons()
{
    TrainingHandler* pHandler = TrainingHandler::instance();
    return pHandler ? pHandler->trainingPlayersHandler() : nullptr;
}

// Only title, text and icon are shared; each caller adds its own buttons.
void prepareQuestionBox(QMessageBox& box, const QString& sTitle, const QString& sText)
{
    box.setWindowTitle(sTitle);
    box.setText(sText);
    box.setIcon(QMessageBox::Question);
    box.setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
}
} // namespace

// Any widget in the struct may be null; each use below is guarded, and a null pointer for the
// whole struct gives all-null widgets.
PlayersSelector_Tree::PlayersSelector_Tree(const TWidgets* widgets, QObject* parent)
    : iGui(parent)
    , sWidgets(widgets ? *widgets : TWidgets())
{
    if (sWidgets.pushButton_Collapse)
        sWidgets.pushButton_Collapse->setText(QStringLiteral("COLLAPSE"));

    if (sWidgets.treeWidget_PlayersSelector)
        connect(sWidgets.treeWidget_PlayersSelector, &QTreeWidget::itemChanged, this,
                &PlayersSelector_Tree::onTreeView_ItemChanged);
    // Button and slot pairs, so that the loop below connects only the buttons that exist.
    const QList<QPair<QPushButton*, void (PlayersSelector_Tree::*)()>> buttons = {
        {sWidgets.pushButton_ApplyPlayerSelection, &PlayersSelector_Tree::onButtonApply_Clicked_slot},
        {sWidgets.pushButton_Reload, &PlayersSelector_Tree::onButtonReload_Clicked_slot},
        {sWidgets.pushButton_ResetPersons, &PlayersSelector_Tree::onButtonResetPersons_Clicked_slot},
        {sWidgets.pushButton_Collapse, &PlayersSelector_Tree::onButtonCollapse_Clicked_slot},
    };
    for (const auto& button : buttons) {
        if (button.first)
            connect(button.first, &QPushButton::clicked, this, button.second);
    }
}

PlayersSelector_Tree::~PlayersSelector_Tree() = default;

// pDialog must not be null. The selector is owned by `parent`, and each show of the dialog reloads
// the selection from the training.
PlayersSelector_Tree* PlayersSelector_Tree::createForDialog(GroupPersonDialog* pDialog, QObject* parent)
{
    TWidgets widgets;
    widgets.treeWidget_PlayersSelector = pDialog->playersSelectorTree();
    widgets.treeWidget_PlayersDetails = pDialog->playersDetailsTree();
    widgets.pushButton_ApplyPlayerSelection = pDialog->applyButton();
    widgets.pushButton_ResetPersons = pDialog->resetPersonsButton();
    widgets.pushButton_Collapse = pDialog->collapseButton();
    widgets.pushButton_Reload = pDialog->reloadButton();
    auto* pSelector = new PlayersSelector_Tree(&widgets, parent);
    connect(pDialog, &GroupPersonDialog::onShowEvent_signal, pSelector, &PlayersSelector_Tree::onShowDialog_slot);
    connect(pSelector, &PlayersSelector_Tree::onDialogCloseRequest_signal, pDialog,
            &GroupPersonDialog::onDialogCloseRequest_slot);
    return pSelector;
}

// ---------------------------------------------------------------------------
// Public slots

void PlayersSelector_Tree::onRefresh_slot()
{
    rebuild();
}

// Replaces the whole choice, then expands only the groups that hold checked persons.
void PlayersSelector_Tree::onSelectGroupPlayers_slot(GroupPlayerCombIdList oGroupsPlayersIds)
{
    selection = oGroupsPlayersIds;
    refreshCheckStates(ExpandChecked);
}

void PlayersSelector_Tree::onTreeView_ItemChanged(QTreeWidgetItem* item, int column)
{
    // Only the check box column counts. Without the `filling` test, the check states set by
    // refreshCheckStates would come back here and recurse.
    if (!item || column != Col_Name || filling)
        return;
    bool bIdOk = false;
    const uint nId = item->text(Col_Id).toUInt(&bIdOk);
    if (!bIdOk)
        return;
    const QString sKind = item->text(Col_Kind);

    // Unchecked drops every pair of the group, and Checked adds one pair per member. For example,
    // checking group 7 with members {3, 5} adds (7,3) and (7,5). PartiallyChecked is only ever set
    // by the redraw and is ignored.
    if (sKind == kGroupKind) {
        PlayersDatabase* pDatabase = PlayersDatabase::instance();
        const PlayerGroup* pGroup = pDatabase->groupById(nId);
        // Id 0 is the invisible root, never an item of the tree.
        if (!pGroup || pGroup->isRoot())
            return;
        switch (item->checkState(Col_Name)) {
        case Qt::Unchecked:
            selection.removeGroup(nId);
            refreshCheckStates(KeepExpansion);
            break;
        case Qt::Checked:
            selection.addPlayers(nId, pGroup->lMemberIds);
            // Expanded so that the newly checked persons are visible.
            item->setExpanded(true);
            refreshCheckStates(KeepExpansion);
            break;
        default:
            break;
        }
        return;
    }

    if (sKind == kPersonKind) {
        // The pair's group is the parent group column, so the same person under two groups forms
        // two separate pairs.
        const uint nGroupId = item->text(Col_ParentId).toUInt();
        if (item->checkState(Col_Name) == Qt::Unchecked)
            selection.removeItem(nGroupId, nId);
        else if (item->checkState(Col_Name) == Qt::Checked)
            selection.addPlayer(nGroupId, nId);
        // Redrawn so that the parent groups' tri-states follow the change.
        refreshCheckStates(KeepExpansion);
    }
}

void PlayersSelector_Tree::onShowDialog_slot()
{
    reload();
}

void PlayersSelector_Tree::onButtonReload_Clicked_slot()
{
    reload();
}

void PlayersSelector_Tree::onButtonApply_Clicked_slot()
{
    // Both are set from outside; until then APPLY neither applies nor closes the dialog.
    if (!trainingUi || !mainWindow)
        return;
    applySelection();
    // The close request goes to the dialog connected in createForDialog.
    emit onDialogCloseRequest_signal();
}

void PlayersSelector_Tree::onButtonCollapse_Clicked_slot()
{
    toggleCollapse();
}

void PlayersSelector_Tree::onButtonResetPersons_Clicked_slot()
{
    resetPersons();
}

// ---------------------------------------------------------------------------
// Trees

void PlayersSelector_Tree::setupDetailsHeader()
{
    // The details list is cleared here on every redraw and rebuilt from scratch by fillPersons.
    if (QTreeWidget* pDetails = sWidgets.treeWidget_PlayersDetails) {
        pDetails->clear();
        pDetails->setColumnCount(Det_Count);
        pDetails->setHeaderLabels({QStringLiteral("ID"), QStringLiteral("Last Name"), QStringLiteral("First Name"),
                                   QStringLiteral("Personal Note"), QStringLiteral("RFID"), QStringLiteral("Group"),
                                   QStringLiteral("Group ID"), QStringLiteral("Item ID"), QStringLiteral("Parent ID")});
        // The id columns stay in the items for lookups but are never shown.
        for (int column : {Det_Id, Det_GroupId, Det_ItemId, Det_ParentId})
            pDetails->hideColumn(column);
    }
    if (QTreeWidget* pSelector = sWidgets.treeWidget_PlayersSelector) {
        for (int column : {Col_Id, Col_ParentId, Col_Kind})
            pSelector->hideColumn(column);
    }
}

void PlayersSelector_Tree::setupHeaders()
{
    if (QTreeWidget* pSelector = sWidgets.treeWidget_PlayersSelector) {
        pSelector->clear();
        pSelector->setColumnCount(Col_Count);
        // Five columns but only two labels: the id, parent id and kind columns are hidden by
        // setupDetailsHeader.
        pSelector->setColumnWidth(Col_Name, 250);
        pSelector->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("RFID")});
    }
    setupDetailsHeader();
}

// Depth-first copy of the group tree; the database's root group itself gets no item.
void PlayersSelector_Tree::fillGroups(QTreeWidgetItem* pParentItem, const PlayerGroup* pGroup)
{
    if (!pParentItem || !pGroup)
        return;
    PlayersDatabase* pDatabase = PlayersDatabase::instance();
    for (const PlayerGroup* pSubGroup : pGroup->pChildren) {
        auto* pGroupItem = new QTreeWidgetItem(pParentItem);
        pGroupItem->setText(Col_Name, pSubGroup->sName);
        pGroupItem->setText(Col_Id, QString::number(pSubGroup->nID));
        // A top-level group gets parent id 0 rather than the root's id.
        const uint nParentId = (pSubGroup->pParent && !pSubGroup->pParent->isRoot()) ? pSubGroup->pParent->nID : 0u;
        pGroupItem->setText(Col_ParentId, QString::number(nParentId));
        pGroupItem->setText(Col_Kind, kGroupKind);
        pGroupItem->setCheckState(Col_Name, Qt::Unchecked);

        // A group that has sub-groups gets only sub-group items, so its own members never appear
        // in the tree.
        if (!pSubGroup->pChildren.isEmpty()) {
            fillGroups(pGroupItem, pSubGroup);
            continue;
        }
        // Persons are listed only under groups without sub-groups.
        for (const Player* pPlayer : pDatabase->playersByIds(pSubGroup->lMemberIds)) {
            auto* pPersonItem = new QTreeWidgetItem(pGroupItem);
            pPersonItem->setText(Col_Name, pPlayer->displayName());
            pPersonItem->setForeground(Col_Name, QBrush(Qt::blue));
            // The RFID alias depends on both the person and the group.
            pPersonItem->setText(Col_Rfid, pDatabase->rfidAlias(pPlayer->nID, pSubGroup->nID));
            pPersonItem->setText(Col_Id, QString::number(pPlayer->nID));
            pPersonItem->setText(Col_ParentId, QString::number(pSubGroup->nID));
            pPersonItem->setText(Col_Kind, kPersonKind);
            pPersonItem->setCheckState(Col_Name, Qt::Unchecked);
        }
    }
}

// Works from the children up and returns the group's state to its caller. A partly checked
// sub-group counts as both checked and unchecked, so its parent also becomes partial. For example,
// persons A checked and B unchecked give 1 and 1, so PartiallyChecked. A group with no children
// gives 0 and 0, so Unchecked.
PlayersSelector_Tree::TCheckResult PlayersSelector_Tree::updateCheckStates(QTreeWidgetItem* pGroupItem,
                                                                           TExpandMode eMode)
{
    int nChecked = 0;
    int nUnchecked = 0;
    const uint nGroupId = pGroupItem->text(Col_Id).toUInt();
    for (int i = 0; i < pGroupItem->childCount(); ++i) {
        QTreeWidgetItem* pChild = pGroupItem->child(i);
        const QString sKind = pChild->text(Col_Kind);
        if (sKind == kGroupKind) {
            switch (updateCheckStates(pChild, eMode)) {
            case CheckedAll: ++nChecked; break;
            case CheckedNone: ++nUnchecked; break;
            case CheckedSome:
                ++nChecked;
                ++nUnchecked;
                break;
            }
        } else if (sKind == kPersonKind) {
            if (selection.contains(nGroupId, pChild->text(Col_Id).toUInt())) {
                pChild->setCheckState(Col_Name, Qt::Checked);
                ++nChecked;
            } else {
                pChild->setCheckState(Col_Name, Qt::Unchecked);
                ++nUnchecked;
            }
        }
    }

    // Expansion is decided after the children are counted. With ExpandChecked, a group opens when
    // any child is checked or partly checked.
    switch (eMode) {
    case ExpandAll: pGroupItem->setExpanded(true); break;
    case ExpandChecked: pGroupItem->setExpanded(nChecked > 0); break;
    case CollapseAll: pGroupItem->setExpanded(false); break;
    case KeepExpansion: break;
    }

    if (nChecked > 0 && nUnchecked == 0) {
        pGroupItem->setCheckState(Col_Name, Qt::Checked);
        return CheckedAll;
    }
    if (nChecked > 0) {
        pGroupItem->setCheckState(Col_Name, Qt::PartiallyChecked);
        return CheckedSome;
    }
    pGroupItem->setCheckState(Col_Name, Qt::Unchecked);
    return CheckedNone;
}

// Rebuilds the right-hand list from `selection`, sorted by name. Pairs whose person is no longer
// in the database are skipped.
void PlayersSelector_Tree::fillPersons()
{
    setupDetailsHeader();
    if (!sWidgets.treeWidget_PlayersDetails)
        return;
    QList<uint> lDuplicates;
    // Persons whose id ends up in lDuplicates get a red RFID cell below.
    selection.findDuplicateRfids(lDuplicates);
    selection.sortByName();

    PlayersDatabase* pDatabase = PlayersDatabase::instance();
    for (const TGroupPlayerCombId& pair : selection.items()) {
        const Player* pPlayer = pDatabase->playerById(pair.nPlayerId);
        if (!pPlayer)
            continue;
        auto* pItem = new QTreeWidgetItem(sWidgets.treeWidget_PlayersDetails);
        pItem->setText(Det_LastName, pPlayer->sSurname);
        pItem->setText(Det_FirstName, pPlayer->sName);
        pItem->setText(Det_Note, pPlayer->sNote_Personal);
        pItem->setText(Det_Rfid, pDatabase->rfidAlias(pair.nPlayerId, pair.nGroupId));
        if (lDuplicates.contains(pair.nPlayerId))
            pItem->setBackground(Det_Rfid, QBrush(Qt::red));
        QString sGroupName;
        // The group cell stays blank when the database has no name for the id.
        if (pDatabase->groupName(pair.nGroupId, sGroupName))
            pItem->setText(Det_Group, sGroupName);
        pItem->setText(Det_ItemId, QString::number(pair.nPlayerId));
        pItem->setText(Det_ParentId, QString::number(pair.nGroupId));
    }
}

// The previous flag is restored rather than cleared, so a call from rebuild keeps it set until
// rebuild itself ends.
void PlayersSelector_Tree::refreshCheckStates(TExpandMode eMode)
{
    const bool bWasFilling = filling;
    filling = true;
    if (QTreeWidget* pSelector = sWidgets.treeWidget_PlayersSelector) {
        for (int i = 0; i < pSelector->topLevelItemCount(); ++i)
            updateCheckStates(pSelector->topLevelItem(i), eMode);
    }
    fillPersons();
    filling = bWasFilling;
}

// Refills the whole tree from the database, then redraws the checks, so user changes to the check
// boxes are lost.
void PlayersSelector_Tree::rebuild()
{
    const bool bWasFilling = filling;
    filling = true;
    setupHeaders();
    if (QTreeWidget* pSelector = sWidgets.treeWidget_PlayersSelector)
        fillGroups(pSelector->invisibleRootItem(), PlayersDatabase::instance()->rootGroup());
    refreshCheckStates(ExpandChecked);
    filling = bWasFilling;
}

void PlayersSelector_Tree::reload()
{
    // Without a training persons handler, the selection is emptied.
    if (TrainingPlayersHandler* pPersons = trainingPersons())
        selection = pPersons->groupPlayerCombIds();
    else
        selection.clear();
    rebuild();
}

// Toggles between two states only: CollapseAll and ExpandChecked. The button text names the action
// the next click will take.
void PlayersSelector_Tree::toggleCollapse()
{
    if (expandMode == CollapseAll) {
        expandMode = ExpandChecked;
        if (sWidgets.pushButton_Collapse)
            sWidgets.pushButton_Collapse->setText(QStringLiteral("COLLAPSE"));
    } else {
        expandMode = CollapseAll;
        if (sWidgets.pushButton_Collapse)
            sWidgets.pushButton_Collapse->setText(QStringLiteral("EXPAND"));
    }
    refreshCheckStates(expandMode);
}

// ---------------------------------------------------------------------------
// Handing the choice to the training

void PlayersSelector_Tree::applySelection()
{
    TrainingPlayersHandler* pPersons = trainingPersons();
    if (!pPersons) {
        SYSLOG_FUNC('E', "no training persons handler");
        return;
    }
    // comparePlayers fills the person ids that the new selection adds and removes compared with
    // the training's current pairs.
    const GroupPlayerCombIdList current = pPersons->groupPlayerCombIds();
    QList<uint> lAdded;
    QList<uint> lRemoved;
    current.comparePlayers(selection, lAdded, lRemoved);

    if (!lRemoved.isEmpty()) {
        // Any removal first aborts the current run.
        pPersons->abortCurrentRun();
        QList<uint> lKept;
        // Removed persons who already have measured runs are collected for the notice.
        for (uint nId : qAsConst(lRemoved)) {
            const TrainingPlayerItem* pItem = pPersons->playerItemById(nId);
            if (pItem && pItem->runCount() > 0)
                lKept.append(nId);
        }
        if (!lKept.isEmpty())
            showRemovePersonsBox(lKept);
    }
    // Persons with measured runs stay: the training never loses a run here.
    pPersons->setPlayers(selection, false);
    // Reloaded, so the tree shows what the training actually kept: persons who were refused show
    // as checked again.
    reload();
}

// Only informs, with a single CLOSE button. One person is named with their own run count. Several
// persons are named together with the summed runs, so runs of 2 and 3 read as 5.
void PlayersSelector_Tree::showRemovePersonsBox(const QList<uint>& lKept)
{
    TrainingPlayersHandler* pPersons = trainingPersons();
    QString sText;
    if (lKept.size() == 1) {
        const TrainingPlayerItem* pItem = pPersons->playerItemById(lKept.first());
        const Player* pPlayer = pItem->player();
        // Built with one arg() call: names keep every character whatever the
        // locale, and a '%' in a name is never taken for a placeholder.
        sText = QStringLiteral("Person %1 has %2 measured runs. Therefore, the person cannot be removed. "
                               "Remove the measured runs before removing the person")
                    .arg(pPlayer ? pPlayer->displayName() : QString(), QString::number(pItem->runCount()));
    } else {
        QStringList lNames;
        int nRuns = 0;
        for (uint nId : lKept) {
            const TrainingPlayerItem* pItem = pPersons->playerItemById(nId);
            if (pItem->player())
                lNames.append(pItem->player()->displayName());
            nRuns += pItem->runCount();
        }
        sText = QStringLiteral("Persons ") + lNames.join(QStringLiteral(", ")) + QStringLiteral(" have ")
                + QString::number(nRuns)
                + QStringLiteral(" meassured runs. Therefore, these persons cannot be removed. Remove the measured "
                                 "runs before removing persons");
    }
    QMessageBox box(mainWindow);
    prepareQuestionBox(box, QStringLiteral("Remove Persons"), sText);
    addWideButton(box, QStringLiteral("CLOSE"), QMessageBox::NoRole);
    box.exec();
}

void PlayersSelector_Tree::resetPersons()
{
    // An empty choice shows no box.
    if (selection.isEmpty())
        return;
    QMessageBox box(mainWindow);
    prepareQuestionBox(box, QStringLiteral("Reset Persons"),
                       QStringLiteral("Do you want to remove all persons from the list?\n\nNote: To delete selected "
                                      "persons go to Groups / Persons"));
    QPushButton* pYes = addWideButton(box, QStringLiteral("YES"), QMessageBox::YesRole);
    addWideButton(box, QStringLiteral("NO"), QMessageBox::NoRole);
    box.exec();
    // Any answer other than YES, including closing the box, leaves everything unchanged.
    if (box.clickedButton() != pYes)
        return;
    selection.clear();
    refreshCheckStates(expandMode);
    // Unlike a check box change, a reset reaches the training at once, without APPLY.
    applySelection();
}
