#pragma once

#include <QDialog>
#include <QList>
#include <QPoint>
#include <QString>

#include <cstdint>
#include <memory>

class Player;
class PlayerGroup;
class QTreeWidgetItem;

namespace Ui {
class AdminCenter;
}

// Keeps the persons database: the group tree, the persons of a group or of no
// group, RFID tags given to persons within a group, and opens the RFID,
// settings and about dialogs. One instance lives with the main window; its two
// refresh slots keep the trees current also while it is closed. Every change
// goes through the persons database and marks the current training edited.
// Person files the database set aside are told once, after the change that
// set them aside or when the centre next opens.
class AdminCenter : public QDialog
{
    Q_OBJECT
public:
    explicit AdminCenter(QWidget* parent);
    ~AdminCenter() override;

    void execCenter();

public slots:
    void onRefreshGroups_slot();
    void onRefreshPlayers_slot();

private slots:
    void on_pushButton_AddGroup_clicked();
    void on_pushButton_DeleteGroup_clicked();
    void on_pushButton_EditGroup_clicked();
    void on_treeWidget_Groups_itemClicked(QTreeWidgetItem* item, int column);
    void on_treeWidget_Groups_itemDoubleClicked(QTreeWidgetItem* item, int column);
    void on_radioButton_Players_Assigned_clicked(bool checked);
    void on_radioButton_Players_NotAssigned_clicked(bool checked);
    void on_pushButton_AddPlayer_clicked();
    void on_pushButton_EditPlayer_clicked();
    void on_treeWidget_Players_itemDoubleClicked(QTreeWidgetItem* item, int column);
    void on_pushButton_DeletePlayer_clicked();
    void on_pushButton_RFID_clicked();
    void on_pushButton_SystemPreferencies_clicked();
    void on_pushButton_ExtDisplaySettings_clicked();
    void on_pushButton_Beeping_clicked();
    void on_pushButton_About_clicked();
    void on_pushButton_Help_clicked();
    void on_pushButton_Close_clicked();
    void onTreeWidget_Players_ContextMenu_slot(QPoint pos);

private:
    void updateGroupLabel();
    void setupPlayersHeader(bool bShowRfid);
    QList<uint32_t> collectExpandedGroups(QTreeWidgetItem* pParent) const;
    void fillSubGroups(QTreeWidgetItem* pParent, const PlayerGroup* pGroup, const QList<uint32_t>* pExpanded);
    uint32_t selectedPlayerId(QString* pName, QString* pSurname) const;
    bool setPlayersViewMode(int nMode);
    uint32_t selectedGroupId(QString* pName) const;
    bool editGroup(QTreeWidgetItem* pItem);
    bool editPlayer(QTreeWidgetItem* pItem);
    bool assignRfid(Player* pPerson, uint32_t nRfidId);
    // Runs the person dialog (null: a new person) and saves an accepted result.
    void runPlayerDialog(Player* pPerson);
    // Tells the coach, once, of the person files the database set aside.
    void tellSetAsideFiles();

    uint32_t nGroupId = 0;
    QString sNotAssignedLabel;
    QString sGroupPath;
    int nViewMode = -1;
    std::unique_ptr<Ui::AdminCenter> ui;
};
