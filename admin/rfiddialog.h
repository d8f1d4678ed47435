#pragma once

#include "rfidmanager.h"
#include "stationtypes.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <memory>

class QTreeWidgetItem;

namespace Ui {
class RFIDDialog;
}

// Lists every stored RFID tag and adds, edits and deletes tags through the tag
// edit box. While no edit box is open, a swipe on any station's reader selects
// the swiped tag's row.
class RFIDDialog : public QDialog
{
    Q_OBJECT
public:
    explicit RFIDDialog(QWidget* parent);
    ~RFIDDialog() override;

public slots:
    void onRefresh_slot();
    void on_pushButton_Add_clicked();
    void on_pushButton_Delete_clicked();
    void on_pushButton_Edit_clicked();
    void on_pushButton_Cancel_clicked();
    void onStationRFIDReceived_slot(station::TStationPosition ePosition, TStationRFIDItem sStationRFIDItem);
    void on_treeWidget_Items_itemDoubleClicked(QTreeWidgetItem* item, int column);

private:
    // A visible note when rfid.dat was not read whole at the load.
    void showUnreadTagsFile();
    // Swipes reach only the innermost open swipe-aware dialog.
    void connectRfidReceived(bool bConnect);
    bool selectedIds(QList<uint>& lIds) const;
    void editItem(TRFIDItem sItem);
    // Runs the tag edit box on the item (a new one: ID 0) and stores what it
    // returns; swipes go to the box meanwhile.
    void runEditBox(TRFIDItem sItem, const QString& qsTitle, const QString& qsFailure);

    std::unique_ptr<Ui::RFIDDialog> ui;
};
