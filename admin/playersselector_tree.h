#pragma once

#include "groupplayercombidlist.h"
#include "igui.h"

#include <QObject>

class GroupPersonDialog;
class PlayerGroup;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class TrainingUI;

// Chooses, group by group, the persons who take part in the current training.
// Drives the two trees and the buttons of the groups and persons window: the
// left tree holds the whole group tree with check boxes, the right one lists the
// checked persons. The choice is a list of {group, person} pairs that reaches
// the training only on APPLY or a confirmed RESET PERSONS.
class PlayersSelector_Tree : public iGui
{
    Q_OBJECT
public:
    struct TWidgets
    {
        QTreeWidget* treeWidget_PlayersSelector = nullptr;
        QTreeWidget* treeWidget_PlayersDetails = nullptr;
        QPushButton* pushButton_ApplyPlayerSelection = nullptr;
        QPushButton* pushButton_ResetPersons = nullptr;
        QPushButton* pushButton_Collapse = nullptr;
        QPushButton* pushButton_Reload = nullptr;
    };

    // How a refresh of the check states treats the expansion of group items.
    enum TExpandMode : int { KeepExpansion = -1, ExpandAll = 0, ExpandChecked = 1, CollapseAll = 2 };

    PlayersSelector_Tree(const TWidgets* widgets, QObject* parent);
    ~PlayersSelector_Tree() override;

    // The selector over the trees and buttons of the groups and persons window,
    // connected to it: each show of the window refreshes the selector, and the
    // selector closes the window after APPLY.
    static PlayersSelector_Tree* createForDialog(GroupPersonDialog* pDialog, QObject* parent);

    // Set by the main window once it is built; APPLY does nothing until both are
    // set. The main window is the parent of the selector's boxes.
    void setTrainingUi(TrainingUI* pTrainingUi) { trainingUi = pTrainingUi; }
    void setMainWindow(QWidget* pMainWindow) { mainWindow = pMainWindow; }

    const GroupPlayerCombIdList& currentSelection() const { return selection; }

signals:
    void onDialogCloseRequest_signal();

public slots:
    void onRefresh_slot();
    void onSelectGroupPlayers_slot(GroupPlayerCombIdList oGroupsPlayersIds);
    void onTreeView_ItemChanged(QTreeWidgetItem* item, int column);
    void onShowDialog_slot();
    void onButtonReload_Clicked_slot();
    void onButtonApply_Clicked_slot();
    void onButtonCollapse_Clicked_slot();
    void onButtonResetPersons_Clicked_slot();

private:
    enum TCheckResult { CheckedNone, CheckedAll, CheckedSome };

    void setupDetailsHeader();
    void setupHeaders();
    void fillGroups(QTreeWidgetItem* pParentItem, const PlayerGroup* pGroup);
    TCheckResult updateCheckStates(QTreeWidgetItem* pGroupItem, TExpandMode eMode);
    void fillPersons();
    void refreshCheckStates(TExpandMode eMode);
    void rebuild();
    void reload();
    void toggleCollapse();
    void applySelection();
    void resetPersons();
    void showRemovePersonsBox(const QList<uint>& lKept);

    TWidgets sWidgets; // copied at construction; none is owned
    TrainingUI* trainingUi = nullptr;
    QWidget* mainWindow = nullptr;
    GroupPlayerCombIdList selection;
    TExpandMode expandMode = ExpandChecked;
    // Set while the selector writes the trees itself: the item changes that
    // causes are not the user's.
    bool filling = false;
};
