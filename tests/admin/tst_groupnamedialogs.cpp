// The two group name dialogs: what can be typed, the info line and title per
// radio button, and the empty-name refusal that keeps the dialog open.

#include "addgroupdialog.h"
#include "dialogfixture.h"
#include "groupdetails_dialog.h"
#include "messageboxanswerer.h"
#include "testworkdir.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <memory>

using namespace dialogfixture;

// Qt Test runs each private slot of this class as a test in declaration order; initTestCase and
// cleanupTestCase bracket the whole run, so one TestWorkDir serves every test.
class TestGroupNameDialogs : public QObject
{
    Q_OBJECT

private slots:
    // Keeps the settings store out of the user's and checks the forms' slots.
    void initTestCase() { pDir = std::make_unique<TestWorkDir>(); }
    // Resetting the pointer destroys the work directory object once the last test has finished.
    void cleanupTestCase() { pDir.reset(); }
    void onlyNameCharactersCanBeTyped();
    void infoLineFollowsTheRadioButtons();
    void withoutParentOnlyATopGroup();
    // Qt Test runs emptyNameKeepsTheDialogOpen once for each row this slot adds.
    void emptyNameKeepsTheDialogOpen_data();
    void emptyNameKeepsTheDialogOpen();
    void renameDialogStartsWithTheName();

private:
    // Created in initTestCase and owned here, so it outlives every test slot.
    std::unique_ptr<TestWorkDir> pDir;
};

void TestGroupNameDialogs::onlyNameCharactersCanBeTyped()
{
    AddGroupDialog add(nullptr);
    // The typed text mixes kept and refused characters: '/', '.' and '%' are dropped while
    // letters, the blank, '_' and '-' stay, so "A/b.c d_e-f%" becomes "Abc d_e-f".
    QTest::keyClicks(child<QLineEdit>(&add, "lineEdit_Name"), QStringLiteral("A/b.c d_e-f%"));
    QCOMPARE(add.name(), QStringLiteral("Abc d_e-f"));

    // Because the start name is empty, the edit holds only what survives the filter, so "A/b.c"
    // leaves "Abc".
    Groupdetails_dialog rename(QString(), QStringLiteral("Edit Group"), nullptr);
    auto* pEdit = child<QLineEdit>(&rename, "lineEdit_Name");
    QTest::keyClicks(pEdit, QStringLiteral("A/b.c"));
    QCOMPARE(pEdit->text(), QStringLiteral("Abc"));
}

void TestGroupNameDialogs::infoLineFollowsTheRadioButtons()
{
    AddGroupDialog dialog(nullptr);
    dialog.setInfoPrefix(QStringLiteral("New Group: "));
    dialog.setTopGroup();
    dialog.setParentPath(QStringLiteral("Club -> Juniors"));
    dialog.setSubGroupAllowed(true);
    // isVisible is only true for a shown widget, so the dialog is shown before the radio buttons
    // are checked.
    dialog.show();
    auto* pInfo = child<QLabel>(&dialog, "label_info");
    auto* pBox = child<QGroupBox>(&dialog, "groupBox_details");
    auto* pSub = child<QRadioButton>(&dialog, "radioButton_SubGroup");
    auto* pTop = child<QRadioButton>(&dialog, "radioButton_TopGroup");
    QVERIFY(pSub->isVisible() && pTop->isVisible() && pTop->isChecked());
    // With the top group chosen and no name yet, the info line is the prefix alone.
    QCOMPARE(pInfo->text(), QStringLiteral("New Group: "));

    QTest::keyClicks(child<QLineEdit>(&dialog, "lineEdit_Name"), QStringLiteral("U12"));
    QCOMPARE(pInfo->text(), QStringLiteral("New Group: U12"));
    QCOMPARE(pBox->title(), QStringLiteral("Add Group"));

    QTest::mouseClick(pSub, Qt::LeftButton);
    // For a subgroup the info line is the parent path, " -> ", then the name.
    QCOMPARE(pInfo->text(), QStringLiteral("Club -> Juniors -> U12"));
    QCOMPARE(pBox->title(), QStringLiteral("Add Subgroup for:"));
    child<QLineEdit>(&dialog, "lineEdit_Name")->clear();
    // With the name cleared, only the parent path remains, with no trailing arrow.
    QCOMPARE(pInfo->text(), QStringLiteral("Club -> Juniors"));

    QTest::mouseClick(pTop, Qt::LeftButton);
    // The name is still empty, so switching back leaves the bare prefix.
    QCOMPARE(pInfo->text(), QStringLiteral("New Group: "));
    QCOMPARE(pBox->title(), QStringLiteral("Add Group"));

    QTest::keyClicks(child<QLineEdit>(&dialog, "lineEdit_Name"), QStringLiteral("U13"));
    QTest::mouseClick(pSub, Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(&dialog, "pushButton_OK"), Qt::LeftButton);
    // OK with a non-empty name accepts, and the radio choice and name can still be read
    // afterwards.
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(dialog.isSubGroup());
    QCOMPARE(dialog.name(), QStringLiteral("U13"));
}

void TestGroupNameDialogs::withoutParentOnlyATopGroup()
{
    AddGroupDialog dialog(nullptr);
    dialog.setInfoPrefix(QStringLiteral("New Group: "));
    dialog.setTopGroup();
    dialog.setSubGroupAllowed(false);
    dialog.show();
    // Without a parent both radio buttons are hidden, yet the top one stays checked.
    QVERIFY(!child<QRadioButton>(&dialog, "radioButton_SubGroup")->isVisible());
    QVERIFY(!child<QRadioButton>(&dialog, "radioButton_TopGroup")->isVisible());
    QVERIFY(child<QRadioButton>(&dialog, "radioButton_TopGroup")->isChecked());
    QCOMPARE(child<QGroupBox>(&dialog, "groupBox_details")->title(), QStringLiteral("Add Group"));
    // The window title matches the group box title in this mode.
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Add Group"));
}

void TestGroupNameDialogs::emptyNameKeepsTheDialogOpen_data()
{
    QTest::addColumn<bool>("bRename");
    QTest::addColumn<QString>("sTitle");
    QTest::addColumn<QString>("sName");
    QTest::newRow("add") << false << QStringLiteral("Add Group") << QString();
    // The blank-only rows check that blanks alone count as an empty name; sTitle is the title the
    // refusal box carries.
    QTest::newRow("add, blanks only") << false << QStringLiteral("Add Group") << QStringLiteral("   ");
    QTest::newRow("rename") << true << QStringLiteral("Edit Group") << QString();
    QTest::newRow("rename, blanks only") << true << QStringLiteral("Edit Group") << QStringLiteral(" ");
}

void TestGroupNameDialogs::emptyNameKeepsTheDialogOpen()
{
    QFETCH(bool, bRename);
    QFETCH(QString, sTitle);
    QFETCH(QString, sName);
    // Held as QDialog so one body drives both dialog types; the pointer destroys the dialog when
    // the row ends.
    std::unique_ptr<QDialog> pDialog;
    if (bRename)
        pDialog = std::make_unique<Groupdetails_dialog>(QStringLiteral("Juniors"), sTitle, nullptr);
    else
        pDialog = std::make_unique<AddGroupDialog>(nullptr);
    child<QLineEdit>(pDialog.get(), "lineEdit_Name")->setText(sName);
    // The answerer is primed to press "OK" on the message box the refusal raises.
    MessageBoxAnswerer answerer;
    answerer.answer(QStringLiteral("OK"));
    // open() returns at once, unlike exec(), so the clicks that follow run while the dialog is up.
    pDialog->open();
    QTest::mouseClick(child<QPushButton>(pDialog.get(), "pushButton_OK"), Qt::LeftButton);
    // For the rename rows the recorded entry is "Edit Group|Name is empty|".
    QCOMPARE(answerer.seen(), QStringList {sTitle + QStringLiteral("|Name is empty|")});
    QVERIFY(pDialog->isVisible());
    // The refusal leaves the dialog's initial Rejected result untouched.
    QCOMPARE(pDialog->result(), int(QDialog::Rejected));

    // Cancel then closes it, still with Rejected.
    QTest::mouseClick(child<QPushButton>(pDialog.get(), "pushButton_Cancel"), Qt::LeftButton);
    QVERIFY(!pDialog->isVisible());
    QCOMPARE(pDialog->result(), int(QDialog::Rejected));
}

void TestGroupNameDialogs::renameDialogStartsWithTheName()
{
    // The constructor takes the start name and then the window title.
    Groupdetails_dialog dialog(QStringLiteral("Juniors"), QStringLiteral("Edit Group"), nullptr);
    QCOMPARE(child<QLineEdit>(&dialog, "lineEdit_Name")->text(), QStringLiteral("Juniors"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Edit Group"));
    dialog.open();
    QTest::mouseClick(child<QPushButton>(&dialog, "pushButton_OK"), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.name(), QStringLiteral("Juniors"));

    // Blanks around a name are not kept.
    child<QLineEdit>(&dialog, "lineEdit_Name")->setText(QStringLiteral("  U13 "));
    // Accepting hid the dialog, so it is opened again before the second OK.
    dialog.open();
    QTest::mouseClick(child<QPushButton>(&dialog, "pushButton_OK"), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.name(), QStringLiteral("U13"));
}

// The moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestGroupNameDialogs)
#include "tst_groupnamedialogs.moc"
