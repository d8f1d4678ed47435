#pragma once

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class AddGroupDialog;
}

// Asks for the name of a new group and whether it becomes a top-level group or
// a sub-group of the group selected by the caller. Touches no stored data: the
// caller reads name() and isSubGroup() after an accepted run.
class AddGroupDialog : public QDialog
{
    Q_OBJECT
public:
    explicit AddGroupDialog(QWidget* parent);
    ~AddGroupDialog() override;

    // Put before the name in the info line while "Group" is chosen.
    void setInfoPrefix(const QString& qsPrefix) { infoPrefix = qsPrefix; }
    // The selected group's path, shown while "Subgroup" is chosen.
    void setParentPath(const QString& qsPath) { parentPath = qsPath; }
    void setTopGroup();
    // Without a parent group only a top-level group can be made: the choice is hidden.
    void setSubGroupAllowed(bool bAllowed);

    QString name() const;
    bool isSubGroup() const { return subGroupSelected; }

private slots:
    void on_radioButton_TopGroup_clicked();
    void on_radioButton_SubGroup_clicked();
    void on_lineEdit_Name_textChanged(QString qsText);
    void on_pushButton_OK_clicked();
    void on_pushButton_Cancel_clicked();

private:
    void updateInfo(const QString& qsName);

    QString infoPrefix;
    QString parentPath;
    bool subGroupSelected = false;
    std::unique_ptr<Ui::AddGroupDialog> ui;
};
