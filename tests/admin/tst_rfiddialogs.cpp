// The RFID tag list and edit box with swipes from the receiver emulator: the
// real serial port and link, a two-gate course, tags read at station 11.
// Also the about box's firmware line from the emulated receiver, and a tag
// store whose file cannot be written.

#include "aboutdialog.h"
#include "dialogfixture.h"
#include "emulatorscenario.h"
#include "messageboxanswerer.h"
#include "receiveremulator.h"
#include "rfiddialog.h"
#include "rfideditbox.h"
#include "servicesfixture.h"
#include "testworkdir.h"

#include <applicationstatehandler.h>
#include <receiverportsource.h>
#include <rf_master.h>
#include <rfidmanager.h>
#include <systempreferencies.h>
#include <templateparams.h>
#include <traininghandler.h>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <QtTest>

#include <functional>
#include <memory>

using namespace dialogfixture;

namespace {
// The tag code as the link decodes a read: the five tag bytes in bits 8..47.
// Shown as "%010llX": at least ten digits, all of them when it needs more.
constexpr quint64 kStoredCode = 0x0A0B0C0D0EULL << 8;
} // namespace

// Each slot runs between init and cleanup, which set up a fresh work directory, two stored tags
// and an emulated receiver, and then take them down again in the opposite order.
class TestRfidDialogs : public QObject
{
    Q_OBJECT

private slots:
    // Stores "Ann" and then "Bob" in that order, because the list tests read rows by index. Also
    // opens the emulator and points the training handler's receiver link at the emulator's port.
    void init();
    // Deletes the training handler before the emulator, so the link stops before its port goes.
    // Only after that are the expected log lines checked.
    void cleanup();

    void listShowsTheStore();
    void swipeSelectsTheStoredTagsRow();
    void addTakesTheCodeFromASwipe();
    void editBoxSwipes();
    void editBoxRefusals();
    // Supplies the three rows run by the next slot. An empty alias in a row means the box is
    // cancelled.
    void everyEditBoxEndRefillsTheList_data();
    void everyEditBoxEndRefillsTheList();
    void refusedAddAndDelete();
    void tagFileReplacedByAFolder();
    void unreadTagsFileIsShown();
    void firmwareVersionInTheAboutBox();

private:
    // Returns whether the emulator began reporting within 15 s. Every caller wraps it in QVERIFY.
    bool connectLink();
    // Plays one read of the given ten-digit tag at station 11 on the emulator.
    void swipe(const QString& sTag);
    QStringList selectedAliases(RFIDDialog* pDialog) const;
    void addRefused(RFIDDialog* pDialog, MessageBoxAnswerer* pAnswerer, const QString& sAlias);

    // Reset last in cleanup, after the logged lines have been checked against it.
    std::unique_ptr<servicesfixture::GuardedWorkDir> pWorkDir;
    // Destroyed in cleanup only after the training handler, whose link uses its port.
    std::unique_ptr<ReceiverEmulator> pEmulator;
    // Raw pointer from TrainingHandler::instance(); cleanup deletes it and sets it to null.
    TrainingHandler* pTraining = nullptr;
    // The ID that addOrEditItem gave "Bob". editBoxRefusals uses it to find the tag again after
    // its alias changes.
    uint nStoredId = 0;
    QStringList lLogged; // the E and F lines the test expects
};

void TestRfidDialogs::init()
{
    // Made first, so the preferences loaded next and the tags added below belong to this test's
    // own directory.
    pWorkDir = std::make_unique<servicesfixture::GuardedWorkDir>();
    SystemPreferencies::instance()->load();
    ApplicationStateHandler::instance()->setEdited(false);
    TRFIDItem sOther;
    // Shifted like kStoredCode, so the list shows it as "112233445500".
    sOther.code = 0x1122334455ULL << 8;
    sOther.alias = QStringLiteral("Ann");
    QVERIFY(RFIDManager::instance()->addOrEditItem(sOther));
    TRFIDItem sTag;
    sTag.code = kStoredCode;
    sTag.alias = QStringLiteral("Bob");
    QVERIFY(RFIDManager::instance()->addOrEditItem(sTag));
    // Read back from sTag after the call, so addOrEditItem must have filled in the ID.
    nStoredId = sTag.ID;
    // Cleared again after the two adds. Tests such as refusedAddAndDelete expect the edited flag
    // to be clear, and addTakesTheCodeFromASwipe expects it set only by its own add.
    ApplicationStateHandler::instance()->setEdited(false);

    pEmulator = std::make_unique<ReceiverEmulator>();
    QVERIFY(pEmulator->open());
    pTraining = TrainingHandler::instance();
    // Lists only the emulator's port under the name "SIM0", so the link can find no other
    // receiver.
    pTraining->rfMaster()->setPortSource(std::make_shared<ListReceiverPortSource>(QList<TReceiverPort> {
        ListReceiverPortSource::receiverPort(pEmulator->portName(), QStringLiteral("SIM0"))}));
    // Radio parameters are set before initialize.
    pTraining->rfMaster()->onRFParametersSet_slot(RFCom::Europe, 2);
    pTraining->initialize();
}

void TestRfidDialogs::cleanup()
{
    delete pTraining;
    pTraining = nullptr;
    pEmulator.reset();
    servicesfixture::deleteServices();
    // Copied and cleared before the check, so a failing check cannot carry this test's
    // expectations into the next test.
    const QStringList lExpected = lLogged;
    lLogged.clear();
    QUENDAL_VERIFY_LOGGED(*pWorkDir, lExpected);
    pWorkDir.reset();
}

bool TestRfidDialogs::connectLink()
{
    // A new two-gate training must exist before Connect is sent.
    pTraining->onCreateNewTraining_slot(servicesfixture::twoGateCourse(), QString(), true);
    pTraining->onRFCommandChange_slot(Training::Connect);
    // Polls for up to 15000 ms while the event loop keeps running.
    return QTest::qWaitFor([this]() { return pEmulator->isReporting(); }, 15000);
}

void TestRfidDialogs::swipe(const QString& sTag)
{
    EmulatorScenario oScenario;
    QString sError;
    // Scenario line: at time 0, an rfid read at station 11 of the given tag. A parse error fails
    // with the parser's own message.
    QVERIFY2(oScenario.parse(QStringLiteral("0 rfid 11 ") + sTag, &sError), qPrintable(sError));
    oScenario.play(pEmulator.get(), pEmulator->masterClock());
}

// Adds a swiped tag under that alias through the edit box; the store refuses it.
void TestRfidDialogs::addRefused(RFIDDialog* pDialog, MessageBoxAnswerer* pAnswerer, const QString& sAlias)
{
    // The first lambda runs once the edit box is modal. The second opens it with the list's Add
    // button.
    whileOpen<RFIDEditBox>(
        [&](RFIDEditBox* p) {
            child<QLineEdit>(p, "lineEdit_Alias")->setText(sAlias);
            // A tag that is not in the store, so any refusal comes from the alias or from the
            // write, never from the code.
            swipe(QStringLiteral("0102030405"));
            // Waits for the swipe to reach the box, because the box refuses OK while its code is
            // still 0.
            QTRY_VERIFY_WITH_TIMEOUT(p->code() != 0, 5000);
            // Queued just before OK, so that only the store's refusal box takes this answer.
            pAnswerer->answer(QStringLiteral("OK"));
            click(p, "pushButton_OK");
        },
        [&]() { click(pDialog, "pushButton_Add"); });
    // Exactly one message box, the store's refusal.
    QCOMPARE(pAnswerer->seen(), QStringList {"RFID|Could not add new RFID item|"});
}

QStringList TestRfidDialogs::selectedAliases(RFIDDialog* pDialog) const
{
    // Column 0 of each selected row, which is the alias.
    QStringList l;
    for (const QTreeWidgetItem* p : child<QTreeWidget>(pDialog, "treeWidget_Items")->selectedItems())
        l << p->text(0);
    return l;
}

void TestRfidDialogs::listShowsTheStore()
{
    TRFIDItem sShort;
    sShort.code = 0x12AB;
    sShort.alias = QStringLiteral("Short");
    TRFIDItem sLong;
    sLong.code = 0x123456789ABCULL;
    sLong.alias = QStringLiteral("Long");
    // Added after Ann and Bob, so the rows below follow the order in which the tags were added.
    QVERIFY(RFIDManager::instance()->addOrEditItem(sShort));
    QVERIFY(RFIDManager::instance()->addOrEditItem(sLong));
    RFIDDialog dialog(nullptr);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("RFID Settings"));
    QVERIFY(child<QWidget>(&dialog, "pushButton_Save")->isHidden());
    QVERIFY(child<QWidget>(&dialog, "pushButton_Load")->isHidden());
    auto* pTree = child<QTreeWidget>(&dialog, "treeWidget_Items");
    QCOMPARE(pTree->headerItem()->text(0), QStringLiteral("RFID Name"));
    QCOMPARE(pTree->headerItem()->text(1), QStringLiteral("RFID Code"));
    QVERIFY(pTree->isColumnHidden(2));
    QStringList rows;
    for (int i = 0; i < pTree->topLevelItemCount(); ++i)
        rows << pTree->topLevelItem(i)->text(0) + '|' + pTree->topLevelItem(i)->text(1);
    // kStoredCode is 0x0A0B0C0D0E00. With "%010llX" that is "A0B0C0D0E00", eleven digits with no
    // leading zero. 0x12AB is padded to "00000012AB", and the twelve-digit codes are shown whole.
    QCOMPARE(rows, (QStringList {"Ann|112233445500", "Bob|A0B0C0D0E00", "Short|00000012AB", "Long|123456789ABC"}));
    // The unread-file label exists only when rfid.dat could not be read.
    QVERIFY(!dialog.findChild<QLabel*>(QStringLiteral("label_StoredTagsUnread")));
}

void TestRfidDialogs::swipeSelectsTheStoredTagsRow()
{
    QVERIFY(connectLink());
    RFIDDialog dialog(nullptr);
    dialog.show();
    // Ann's row is selected first, so the next wait shows the swipe moving the selection.
    child<QTreeWidget>(&dialog, "treeWidget_Items")->topLevelItem(0)->setSelected(true);
    swipe(QStringLiteral("0A0B0C0D0E"));
    // Bob's tag selects only Bob's row.
    QTRY_COMPARE_WITH_TIMEOUT(selectedAliases(&dialog), QStringList {"Bob"}, 5000);
    swipe(QStringLiteral("0102030405"));
    // A tag that is not stored clears the selection and selects nothing.
    QTRY_COMPARE_WITH_TIMEOUT(selectedAliases(&dialog), QStringList(), 5000);
}

void TestRfidDialogs::addTakesTheCodeFromASwipe()
{
    QVERIFY(connectLink());
    RFIDDialog dialog(nullptr);
    dialog.show();
    child<QTreeWidget>(&dialog, "treeWidget_Items")->topLevelItem(0)->setSelected(true);
    whileOpen<RFIDEditBox>(
        [&](RFIDEditBox* p) {
            QCOMPARE(p->windowTitle(), QStringLiteral("Add RFID"));
            // A new box starts with code 0, shown as ten zeros.
            QCOMPARE(child<QLabel>(p, "label_Code")->text(), QStringLiteral("Code: 0000000000"));
            child<QLineEdit>(p, "lineEdit_Alias")->setText(QStringLiteral("Cid"));
            swipe(QStringLiteral("0A0B0C0D0E"));
            // In an Add box, a code that is already stored is still taken as a new code.
            QTRY_COMPARE_WITH_TIMEOUT(child<QLabel>(p, "label_Code")->text(), QStringLiteral("New Code: A0B0C0D0E00"),
                                      5000);
            QCOMPARE(child<QLabel>(p, "label_Info")->text(), QStringLiteral("New RFID code received"));
            // The list does not follow swipes while the box is open.
            QCOMPARE(selectedAliases(&dialog), QStringList {"Ann"});
            swipe(QStringLiteral("0102030405"));
            // The last swipe wins: 0x010203040500 is shown as "10203040500".
            QTRY_COMPARE_WITH_TIMEOUT(child<QLabel>(p, "label_Code")->text(), QStringLiteral("New Code: 10203040500"),
                                      5000);
            QCOMPARE(selectedAliases(&dialog), QStringList {"Ann"});
            click(p, "pushButton_OK");
        },
        [&]() { click(&dialog, "pushButton_Add"); });
    TRFIDItem sAdded;
    QVERIFY(RFIDManager::instance()->findByCode(0x0102030405ULL << 8, sAdded));
    QCOMPARE(sAdded.alias, QStringLiteral("Cid"));
    // Ann, Bob and the new Cid.
    QCOMPARE(child<QTreeWidget>(&dialog, "treeWidget_Items")->topLevelItemCount(), 3);
    QVERIFY(ApplicationStateHandler::instance()->isEdit());
    // The list follows swipes again.
    swipe(QStringLiteral("0102030405"));
    // Once the box has closed, a swipe of Cid's tag selects Cid's row.
    QTRY_COMPARE_WITH_TIMEOUT(selectedAliases(&dialog), QStringList {"Cid"}, 5000);
}

void TestRfidDialogs::editBoxSwipes()
{
    QVERIFY(connectLink());
    // Opened with Bob's alias and code, so the box starts with that code as its own.
    RFIDEditBox box(nullptr);
    whileOpen<RFIDEditBox>([&](RFIDEditBox* p) {
        QCOMPARE(child<QLabel>(p, "label_Code")->text(), QStringLiteral("Code: A0B0C0D0E00"));
        QCOMPARE(child<QLabel>(p, "label_Info")->text(), QString());
        swipe(QStringLiteral("0A0B0C0D0E"));
        // A swipe of the box's current code only changes the info text; the code label stays the
        // same.
        QTRY_COMPARE_WITH_TIMEOUT(child<QLabel>(p, "label_Info")->text(), QStringLiteral("Identical Code Received"),
                                  5000);
        QCOMPARE(child<QLabel>(p, "label_Code")->text(), QStringLiteral("Code: A0B0C0D0E00"));
        child<QLineEdit>(p, "lineEdit_Alias")->setText(QStringLiteral("Bobby"));
        swipe(QStringLiteral("0102030405"));
        // A different tag replaces the code held by the box.
        QTRY_COMPARE_WITH_TIMEOUT(p->code(), quint64(0x0102030405ULL << 8), 5000);
        // The opening tag again after another: it is the box's code again.
        swipe(QStringLiteral("0A0B0C0D0E"));
        QTRY_COMPARE_WITH_TIMEOUT(p->code(), kStoredCode, 5000);
        QCOMPARE(child<QLabel>(p, "label_Code")->text(), QStringLiteral("Code: A0B0C0D0E00"));
        // Swipes never touch the alias that was typed.
        QCOMPARE(p->alias(), QStringLiteral("Bobby"));
        click(p, "pushButton_OK");
    }, [&]() { box.execEdit(QStringLiteral("Edit RFID"), QStringLiteral("Bob"), kStoredCode); });
    QCOMPARE(box.result(), int(QDialog::Accepted));
    // The title comes from the first argument of execEdit.
    QCOMPARE(box.windowTitle(), QStringLiteral("Edit RFID"));
}

void TestRfidDialogs::editBoxRefusals()
{
    // No link is connected in this test, so the box's code stays 0.
    RFIDEditBox box(nullptr);
    MessageBoxAnswerer answerer;
    onNextModal<RFIDEditBox>([&](RFIDEditBox* p) {
        // One answer for each of the three refusals that follow.
        answerer.answerAll({QStringLiteral("OK"), QStringLiteral("OK"), QStringLiteral("OK")});
        // With an empty alias, the box refuses OK with the alias message.
        click(p, "pushButton_OK");
        // Blanks only are no alias either.
        child<QLineEdit>(p, "lineEdit_Alias")->setText(QStringLiteral("  "));
        click(p, "pushButton_OK");
        // This alias passes once it is trimmed, so the next refusal is about the code of 0.
        child<QLineEdit>(p, "lineEdit_Alias")->setText(QStringLiteral(" Cid "));
        click(p, "pushButton_OK");
        QVERIFY(p->isVisible());
        // The box is still open after all three refusals, so it has to be closed here.
        p->reject();
    });
    box.execEdit(QStringLiteral("Add RFID"), QString(), 0);
    QCOMPARE(answerer.seen(), (QStringList {"RFID|Please enter RFID alias|", "RFID|Please enter RFID alias|",
                                            "RFID|RFID code was not readed|"}));
    // alias() gives the trimmed text: " Cid " becomes "Cid". This holds even though the box was
    // rejected.
    QCOMPARE(box.alias(), QStringLiteral("Cid"));

    // Editing only the alias keeps the tag's code.
    RFIDDialog dialog(nullptr);
    // A double-click on Bob's row, row 1, opens that tag in an Edit box.
    whileOpen<RFIDEditBox>(
        [](RFIDEditBox* p) {
            child<QLineEdit>(p, "lineEdit_Alias")->setText(QStringLiteral("Robert"));
            click(p, "pushButton_OK");
        },
        [&]() { emit child<QTreeWidget>(&dialog, "treeWidget_Items")->itemDoubleClicked(
                    child<QTreeWidget>(&dialog, "treeWidget_Items")->topLevelItem(1), 0); });
    TRFIDItem sTag;
    QVERIFY(RFIDManager::instance()->findById(nStoredId, sTag));
    QCOMPARE(sTag.alias, QStringLiteral("Robert"));
    // The box was opened with the stored code, and no swipe replaced it.
    QCOMPARE(sTag.code, kStoredCode);

    // The alias another tag has: refused with the edit's own message.
    answerer.clear();
    // Opened again on Bob's row, which now shows "Robert".
    whileOpen<RFIDEditBox>(
        [&](RFIDEditBox* p) {
            QCOMPARE(p->windowTitle(), QStringLiteral("Edit RFID"));
            child<QLineEdit>(p, "lineEdit_Alias")->setText(QStringLiteral("Ann"));
            answerer.answer(QStringLiteral("OK"));
            click(p, "pushButton_OK");
        },
        [&]() { emit child<QTreeWidget>(&dialog, "treeWidget_Items")->itemDoubleClicked(
                    child<QTreeWidget>(&dialog, "treeWidget_Items")->topLevelItem(1), 0); });
    QCOMPARE(answerer.seen(), QStringList {"RFID|Could not edit RFID item, check parameters|"});
    QVERIFY(RFIDManager::instance()->findById(nStoredId, sTag));
    // The refused edit left the earlier alias in place.
    QCOMPARE(sTag.alias, QStringLiteral("Robert"));
}

void TestRfidDialogs::everyEditBoxEndRefillsTheList_data()
{
    QTest::addColumn<QString>("sButton");
    QTest::addColumn<QString>("sAlias");
    QTest::addColumn<QStringList>("lSeen");
    // The empty alias makes the slot cancel the box rather than type into it.
    QTest::newRow("add cancelled") << "pushButton_Add" << QString() << QStringList();
    QTest::newRow("edit cancelled") << "pushButton_Edit" << QString() << QStringList();
    // "Ann" already belongs to the other tag, so this edit of Bob is refused.
    QTest::newRow("edit refused") << "pushButton_Edit" << "Ann"
                                  << QStringList {"RFID|Could not edit RFID item, check parameters|"};
}

// The store announces no change after a cancelled or refused box; the list is
// refilled all the same and the selection goes.
void TestRfidDialogs::everyEditBoxEndRefillsTheList()
{
    QFETCH(QString, sButton);
    QFETCH(QString, sAlias);
    QFETCH(QStringList, lSeen);
    RFIDDialog dialog(nullptr);
    dialog.show();
    // Selects Bob's row. pushButton_Edit then opens it, and the last check shows that the
    // selection is gone afterwards.
    child<QTreeWidget>(&dialog, "treeWidget_Items")->topLevelItem(1)->setSelected(true);
    MessageBoxAnswerer answerer;
    whileOpen<RFIDEditBox>(
        [&](RFIDEditBox* p) {
            if (sAlias.isEmpty()) {
                click(p, "pushButton_Cancel");
                return;
            }
            child<QLineEdit>(p, "lineEdit_Alias")->setText(sAlias);
            answerer.answer(QStringLiteral("OK"));
            click(p, "pushButton_OK");
        },
        [&]() { click(&dialog, qPrintable(sButton)); });
    QCOMPARE(answerer.seen(), lSeen);
    // Neither a cancel nor a refused edit changes the store's two tags.
    QCOMPARE(RFIDManager::instance()->count(), 2);
    QCOMPARE(child<QTreeWidget>(&dialog, "treeWidget_Items")->topLevelItemCount(), 2);
    QCOMPARE(selectedAliases(&dialog), QStringList());
}

void TestRfidDialogs::refusedAddAndDelete()
{
    QVERIFY(connectLink());
    RFIDDialog dialog(nullptr);
    MessageBoxAnswerer answerer;
    // The alias another tag already has.
    child<QTreeWidget>(&dialog, "treeWidget_Items")->topLevelItem(0)->setSelected(true);
    // "Ann" is already in use, so the store refuses this add even though the tag is new.
    addRefused(&dialog, &answerer, QStringLiteral("Ann"));
    QCOMPARE(child<QTreeWidget>(&dialog, "treeWidget_Items")->topLevelItemCount(), 2);
    QCOMPARE(selectedAliases(&dialog), QStringList());

    // No keeps the tag, and refills the list all the same.
    answerer.clear();
    child<QTreeWidget>(&dialog, "treeWidget_Items")->topLevelItem(1)->setSelected(true);
    // Queued before Delete, so the confirmation box is answered No.
    answerer.answer(QStringLiteral("No"));
    click(&dialog, "pushButton_Delete");
    // The confirmation names the selected row's alias.
    QCOMPARE(answerer.seen(), QStringList {"Delete RFID|Do you want to delete RFID Bob?|"});
    QCOMPARE(RFIDManager::instance()->count(), 2);
    QVERIFY(child<QTreeWidget>(&dialog, "treeWidget_Items")->selectedItems().isEmpty());
    // A declined delete leaves the edited flag clear.
    QVERIFY(!ApplicationStateHandler::instance()->isEdit());
}

void TestRfidDialogs::tagFileReplacedByAFolder()
{
    QVERIFY(connectLink());
    const QString sFile = SystemPreferencies::instance()->rfidFile();
    // The file is removed and a folder is made at its path, so every write of rfid.dat must fail.
    QFile::remove(sFile);
    QVERIFY(QDir().mkpath(sFile));
    RFIDDialog dialog(nullptr);
    MessageBoxAnswerer answerer;
    // "Cid" is unused and the tag is new, so the refusal can only come from the failed write.
    addRefused(&dialog, &answerer, QStringLiteral("Cid"));
    // Taken once the link's thread has ended (at cleanup): none may log into a
    // guard that is changing its file.
    lLogged = QStringList{QStringLiteral("cannot open data/rfid.dat for writing"),
                          QStringLiteral("rfid.dat not written; the tag list is left as it was")};
    // The list and the store both keep only the two tags from init.
    QCOMPARE(child<QTreeWidget>(&dialog, "treeWidget_Items")->topLevelItemCount(), 2);
    QCOMPARE(RFIDManager::instance()->count(), 2);
    QVERIFY(!ApplicationStateHandler::instance()->isEdit());
}

// Tags missing after a start that could not read rfid.dat must not look
// deleted: the dialog says so, and where the file is kept.
void TestRfidDialogs::unreadTagsFileIsShown()
{
    const QString sFile = SystemPreferencies::instance()->rfidFile();
    const QByteArray aWhole = readFileBytes(sFile);
    // rfid.dat is cut just before Bob's alias attribute, so the file can no longer be parsed.
    QVERIFY(writeFileBytes(sFile, aWhole.left(aWhole.indexOf("alias=\"Bob\""))));
    // The store is emptied first, so what the dialog shows comes only from this load.
    RFIDManager::instance()->clear();
    QCOMPARE(RFIDManager::instance()->load(), 16);
    lLogged = QStringList{QStringLiteral("cannot parse data/rfid.dat"),
                          QStringLiteral("a copy is kept as data/rfid.dat.bad")};
    RFIDDialog dialog(nullptr);
    dialog.show();
    const auto* pLabel = dialog.findChild<QLabel*>(QStringLiteral("label_StoredTagsUnread"));
    QVERIFY(pLabel);
    QVERIFY(pLabel->isVisible());
    QCOMPARE(pLabel->text(), QStringLiteral("The stored RFID tags could not be read: some or all tags of data/rfid.dat "
                                            "are missing from this list. The file is kept as data/rfid.dat.bad."));
    // The failed parse leaves no rows at all.
    QCOMPARE(child<QTreeWidget>(&dialog, "treeWidget_Items")->topLevelItemCount(), 0);
}

void TestRfidDialogs::firmwareVersionInTheAboutBox()
{
    // Before any link has reported, the about text says NA.
    QVERIFY(AboutDialog::aboutText().contains(QStringLiteral("\nFirmware Version: NA\n")));
    // Set before connecting, so the emulator reports this version when the link starts.
    pEmulator->setFirmwareVersion(0xA7);
    QVERIFY(connectLink());
    // The version is shown as lower-case hex, so 0xA7 appears as "a7".
    QTRY_VERIFY_WITH_TIMEOUT(AboutDialog::aboutText().contains(QStringLiteral("\nFirmware Version: a7\n")), 5000);
}

// Supplies the main() that runs every private slot of the class, each between init and cleanup.
QTEST_MAIN(TestRfidDialogs)
#include "tst_rfiddialogs.moc"
