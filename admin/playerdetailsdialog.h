#pragma once

#include "player.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <memory>

class Picture;
class PlayerGroup;
class QLineEdit;
class QTreeWidgetItem;

namespace Ui {
class PlayerDetailsDialog;
}

// Creates or edits one person: names, notes, sizes in the unit system of the
// settings, picture and group memberships. Works on its own copy of the person
// and never writes to the persons database: the owner takes player() after an
// accepted run and saves it.
class PlayerDetailsDialog : public QDialog
{
    Q_OBJECT
public:
    explicit PlayerDetailsDialog(QWidget* parent);
    ~PlayerDetailsDialog() override;

    // Fills the dialog from the person (null: a new person) and runs it modally.
    void execPlayer(Player* pPerson);
    const Player& player() const { return oPlayer; }

private slots:
    void on_pushButton_OK_clicked();
    void on_pushButton_Cancel_clicked();
    void on_treeWidget_Groups_itemChanged(QTreeWidgetItem* item, int column);
    void on_treeWidget_Groups_itemClicked(QTreeWidgetItem* item, int column);

private:
    void buildDetails();
    void clearFields();
    bool fillFields(Player* pPerson);
    bool fillGroupsTree();
    void addGroupItems(QTreeWidgetItem* pParent, const PlayerGroup* pGroup, const Player* pMember,
                       const QList<uint32_t>* pExpandIds);
    // The size fields; false (with the field's message shown) for a value that is
    // not a number, negative or does not fit the stored sizes.
    bool takeSizes();
    void warn(const QString& qsText);

    std::unique_ptr<Ui::PlayerDetailsDialog> ui;
    QLineEdit* pSurname = nullptr;
    QLineEdit* pName = nullptr;
    QLineEdit* pNotePersonal = nullptr;
    QLineEdit* pBirthDate = nullptr;
    QLineEdit* pSport = nullptr;
    QLineEdit* pPosition = nullptr;
    QLineEdit* pHeight = nullptr; // metric cm, or feet
    QLineEdit* pHeightInches = nullptr; // imperial only
    QLineEdit* pWeight = nullptr;
    Picture* pPicture = nullptr;
    Player oPlayer;
    bool bFilling = true;
    bool bMetric = true;
    // The size texts as filled in: a field still showing its text was not
    // edited, and its stored value and unit stay as they were.
    QString sFilledHeight;
    QString sFilledHeightInches;
    QString sFilledWeight;
};
