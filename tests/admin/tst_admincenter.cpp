// The administration centre over a real persons database in a temporary
// folder: its views, the warnings and questions of every refused or risky
// change, deleting several persons, the "Select RFID" menu, refreshes, the
// edited mark, and files that cannot be written.

#include "admincenter.h"
#include "componentwiring.h"
#include "addgroupdialog.h"
#include "dialogfixture.h"
#include "groupdetails_dialog.h"
#include "messageboxanswerer.h"
#include "playerdetailsdialog.h"
#include "popuphelper.h"
#include "selectionfixture.h"
#include "servicesfixture.h"
#include "testworkdir.h"

#include <applicationstatehandler.h>
#include <player.h>
#include <playergroup.h>
#include <playersdatabase.h>
#include <rfidmanager.h>
#include <systempreferencies.h>
#include <trainingplayershandler.h>

#include <QAbstractButton>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QUrl>
#include <QtTest>

#include <functional>
#include <memory>

using namespace dialogfixture;
using namespace selectionfixture;

namespace {
// Takes the links the program hands to the desktop.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    // Every link handed to the catcher, in the order it arrived. The help check expects exactly
    // one entry.
    QList<QUrl> lOpened;
public slots:
    // QDesktopServices::setUrlHandler names this slot by its text "open", so renaming it would
    // stop the handler from being found.
    void open(const QUrl& url) { lOpened << url; }
};

using Action = std::function<void(AdminCenter*)>;
using AnsweredAction = std::function<void(AdminCenter*, MessageBoxAnswerer*)>;
} // namespace
// Registering both function types lets QTest::addColumn and QFETCH carry lambdas as data-row
// values in the table-driven checks.
Q_DECLARE_METATYPE(Action)
Q_DECLARE_METATYPE(AnsweredAction)

class TestAdminCenter : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before all checks. It makes the resource collection named "resources" available
    // before any centre or dialog is built.
    void initTestCase();
    // Runs before every check: a fresh work folder, freshly started services and a new centre, so
    // no check sees another's changes.
    void init();
    void cleanup();

    // Each slot from here on is run by QTest as one check, between init and cleanup.
    void startsInTheNotAssignedView();
    void bothViews();
    void warningsAndQuestions_data();
    void warningsAndQuestions();
    void deletingPersonsInUse_data();
    void deletingPersonsInUse();
    void refusalTellsTwoOfOneNameApart();
    void aFailedDeleteIsTold();
    void aGroupRemovalNamesThePersonsNotUpdated();
    void filesSetAsideAreToldOnce();
    void changesMarkTheTrainingEdited_data();
    void changesMarkTheTrainingEdited();
    void selectRfidWithAnEmptyStore();
    void selectRfidMarksAndMovesTags();
    void selectRfidWithUnwritableFiles_data();
    void selectRfidWithUnwritableFiles();
    void refreshKeepsExpansionAndSelection();
    void groupPathFollowsARename();
    void personsFolderReplacedByAFile();
    void groupsFileReplacedByAFolder();
    void settingsButtonsOpenTheirDialogs_data();
    void settingsButtonsOpenTheirDialogs();
    void helpOpensTheManual();

private:
    // Both trees are found by object name on every call; a missing one ends the run through child.
    QTreeWidget* groups() const { return child<QTreeWidget>(pCenter, "treeWidget_Groups"); }
    QTreeWidget* persons() const { return child<QTreeWidget>(pCenter, "treeWidget_Players"); }
    // Column 2 of the group tree holds the group id. The item is made current and the click signal
    // is emitted too, because other checks show that buttons read the current item while the
    // persons view follows the click.
    void clickGroup(uint nId)
    {
        QTreeWidgetItem* pItem = findItem(groups(), 2, nId);
        groups()->setCurrentItem(pItem);
        emit groups()->itemClicked(pItem, 0);
    }
    // Column 3 of the persons list holds the person id. Every id asked for must be listed in the
    // current view, because the found item is used without a check.
    void selectPersons(const QList<uint>& lIds);
    // "Surname|Name|RFID" of each row.
    QStringList rows() const;
    // nId is the tag's id in the store, the number a person's group entry refers to; nCode is
    // written in hex without a prefix.
    void addTag(uint nId, const QString& sAlias, quint64 nCode);
    // Chooses the tag of that alias in the person's "Select RFID" menu; the
    // aliases the menu marks as taken go to *pMarked.
    void chooseTag(uint nPerson, const QString& sTag, QStringList* pMarked = nullptr);
    // The edited mark of the application state, which every change made through the centre is
    // expected to set.
    bool isEdited() const { return ApplicationStateHandler::instance()->isEdit(); }

    // Owned here and reset in cleanup, after the services are gone.
    std::unique_ptr<servicesfixture::GuardedWorkDir> pWorkDir;
    // Built without a parent in init and deleted by hand in cleanup.
    AdminCenter* pCenter = nullptr;
};

void TestAdminCenter::initTestCase()
{
    // Must run before any centre or dialog that may draw on these resources is created.
    Q_INIT_RESOURCE(resources);
}

void TestAdminCenter::init()
{
    // A new work folder per check, so the files written below start from the fixture state each
    // time.
    pWorkDir = std::make_unique<servicesfixture::GuardedWorkDir>();
    // Writes the fixture files, loads the settings and starts the state handler. The persons are
    // deliberately not loaded yet.
    QVERIFY(writeFilesAndStartServices(*pWorkDir));
    PlayersDatabase* pDatabase = PlayersDatabase::instance();
    // Created after the settings are loaded and before the persons, so its views can be wired to
    // the database first.
    pCenter = new AdminCenter(nullptr);
    // The composition root's own rows.
    ComponentWiring wiring;
    // The same connections the program makes, so the centre reacts to database signals as it would
    // in use.
    wiring.connectAdminCenter(pDatabase, pCenter);
    // Any connection that failed to be made fails init, rather than showing up later as a view
    // that never refreshes.
    QCOMPARE(wiring.failedCount(), 0);
    // Loaded after the wiring, so the centre hears the load and fills its trees.
    loadPersons(*pWorkDir);
    // Cleared so that every isEdited check in a test sees only what that test did.
    ApplicationStateHandler::instance()->setEdited(false);
}

void TestAdminCenter::cleanup()
{
    // The centre goes first, while the database it was wired to still exists; the work folder goes
    // last.
    delete pCenter;
    pCenter = nullptr;
    servicesfixture::deleteServices();
    pWorkDir.reset();
}

void TestAdminCenter::selectPersons(const QList<uint>& lIds)
{
    // Clearing first makes the selection exactly the given ids, whatever an earlier step selected.
    persons()->clearSelection();
    for (uint nId : lIds)
        findItem(persons(), 3, nId)->setSelected(true);
}

QStringList TestAdminCenter::rows() const
{
    // Only top-level rows are read. Each gives, for example, "Adams|Anna|T7", and a person without
    // a tag gives "Brown|Bob|" with a trailing separator.
    QStringList l;
    for (int i = 0; i < persons()->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* p = persons()->topLevelItem(i);
        l << p->text(0) + '|' + p->text(1) + '|' + p->text(2);
    }
    return l;
}

void TestAdminCenter::addTag(uint nId, const QString& sAlias, quint64 nCode)
{
    // The store gives new tags ids of its own; the fixture's persons hold 7 and 9.
    const QString sPath = SystemPreferencies::instance()->rfidFile();
    // The RFID file is written again in full: the store's current items, then the new one.
    QString sXml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<RFIDs>\n <Details>\n");
    // Carrying the current items over keeps tags from earlier addTag calls in the same check.
    const QList<TRFIDItem> lItems = RFIDManager::instance()->items();
    for (const TRFIDItem& s : lItems)
        sXml += QStringLiteral("  <RFID alias=\"%1\" code=\"%2\" ID=\"%3\"/>\n").arg(s.alias).arg(s.code, 0, 16).arg(s.ID);
    sXml += QStringLiteral("  <RFID alias=\"%1\" code=\"%2\" ID=\"%3\"/>\n").arg(sAlias).arg(nCode, 0, 16).arg(nId);
    sXml += QStringLiteral(" </Details>\n</RFIDs>\n");
    // A failed write records a failure and returns from this helper only, leaving the store
    // untouched.
    QVERIFY(writeFileBytes(sPath, sXml.toUtf8()));
    // Emptied and then loaded, so what the store holds comes from the file just written.
    RFIDManager::instance()->clear();
    RFIDManager::instance()->load();
}

void TestAdminCenter::chooseTag(uint nPerson, const QString& sTag, QStringList* pMarked)
{
    // The chosen person must be the only selection when the menu opens.
    selectPersons({nPerson});
    // The popup handler is registered before the signal is emitted, so it is in place when the
    // menu appears.
    onNextPopup<QMenu>([=](QMenu* pMenu) {
        // The first entry of the context menu carries the "Select RFID" submenu, whose title the
        // empty-store check confirms.
        QAction* pSubAction = pMenu->actions().value(0);
        QMenu* pSub = pSubAction->menu();
        for (QAction* pAction : pSub->actions())
            if (pMarked && !pAction->icon().isNull())
                *pMarked << pAction->text();
        // The submenu is opened by keyboard, as a user would: Right on its active entry.
        pMenu->setActiveAction(pSubAction);
        QTest::keyClick(pMenu, Qt::Key_Right);
        auto* pOpen = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // Confirms that the submenu really is the open popup before an entry in it is chosen.
        QCOMPARE(pOpen, pSub);
        pSub->setActiveAction(findMenuAction(pSub, sTag));
        // Return triggers the active entry, which hands the tag to the selected person.
        QTest::keyClick(pSub, Qt::Key_Return);
    });
    // The point lies near the top left of the list. The centre shows the menu for the persons
    // selected above.
    emit persons()->customContextMenuRequested(QPoint(5, 5));
}

void TestAdminCenter::startsInTheNotAssignedView()
{
    // Added without a group; every fixture person belongs to a group, so this is the only row of
    // the not-assigned view.
    servicesfixture::addPerson(QStringLiteral("Zed"), QStringLiteral("Zoe"));
    QCOMPARE(rows(), QStringList {"Zed|Zoe|"});
    // Column 2 (tag) and column 3 (id) are hidden in this view; the id stays readable through
    // text(3).
    QVERIFY(persons()->isColumnHidden(2));
    QVERIFY(persons()->isColumnHidden(3));
    QCOMPARE(child<QLabel>(pCenter, "label_PlayersGroup")->text(), QString());
    QVERIFY(child<QRadioButton>(pCenter, "radioButton_Players_NotAssigned")->isChecked());
    QVERIFY(child<QRadioButton>(pCenter, "radioButton_Players_Assigned")->isHidden());
    QVERIFY(child<QWidget>(pCenter, "pushButton_ExtDisplaySettings")->isHidden());
    QVERIFY(child<QWidget>(pCenter, "pushButton_Beeping")->isHidden());
    // Only the group names show.
    QCOMPARE(groups()->topLevelItemCount(), 2);
    QVERIFY(groups()->isColumnHidden(1) && groups()->isColumnHidden(2));

    // No menu in this view.
    bool bMenu = false;
    // A menu that opened would set bMenu and be closed. The 400 ms wait below is longer than the
    // 300 passed here.
    onNextPopup<QMenu>([&](QMenu* pMenu) {
        bMenu = true;
        pMenu->close();
    }, 300);
    // The id of the single row, read from the hidden column.
    selectPersons({persons()->topLevelItem(0)->text(3).toUInt()});
    emit persons()->customContextMenuRequested(QPoint(5, 5));
    QTest::qWait(400);
    QVERIFY(!bMenu);
}

void TestAdminCenter::bothViews()
{
    // Both Juniors members hold tag id 7, so giving that id the alias T7 shows T7 on both rows.
    addTag(7, QStringLiteral("T7"), 0x700);
    // A click on a group switches the centre to the assigned view and shows that group's path.
    clickGroup(kJuniors);
    QVERIFY(!child<QRadioButton>(pCenter, "radioButton_Players_Assigned")->isHidden());
    QVERIFY(child<QRadioButton>(pCenter, "radioButton_Players_Assigned")->isChecked());
    QCOMPARE(child<QLabel>(pCenter, "label_PlayersGroup")->text(), QStringLiteral("Club -> Juniors"));
    // Rows are in surname order, with the tag alias in the third column.
    QCOMPARE(rows(), (QStringList {"Adams|Anna|T7", "Brown|Bob|T7"}));
    QVERIFY(!persons()->isColumnHidden(2));

    // Every fixture person is in some group, so the not-assigned view is empty. Switching also
    // clears the group selection and the path.
    child<QRadioButton>(pCenter, "radioButton_Players_NotAssigned")->click();
    QCOMPARE(rows(), QStringList());
    QVERIFY(groups()->selectedItems().isEmpty());
    QCOMPARE(child<QLabel>(pCenter, "label_PlayersGroup")->text(), QString());

    // Switching back shows the last clicked group again, without a new click.
    child<QRadioButton>(pCenter, "radioButton_Players_Assigned")->click();
    QCOMPARE(rows(), (QStringList {"Adams|Anna|T7", "Brown|Bob|T7"}));
    QCOMPARE(child<QLabel>(pCenter, "label_PlayersGroup")->text(), QStringLiteral("Club -> Juniors"));
}

void TestAdminCenter::warningsAndQuestions_data()
{
    // Each action queues its answers once the centre's own dialogs are out of
    // the way: the answerer clicks the first "OK" of any modal window.
    QTest::addColumn<AnsweredAction>("action");
    // Each seen entry joins window title, text and a further text with '|'. The last part is empty
    // in every row here but the in-use refusals.
    QTest::addColumn<QStringList>("seen");
    using A = MessageBoxAnswerer;

    QTest::newRow("edit without a group") << AnsweredAction([](AdminCenter* c, A* a) {
        // The answer is queued before the click, because the box is modal and appears while the
        // click is still running.
        a->answer("OK");
        click(c, "pushButton_EditGroup");
    }) << QStringList {"Edit Group|No group selected.|"};
    QTest::newRow("personal info without a person") << AnsweredAction([](AdminCenter* c, A* a) {
        a->answer("OK");
        click(c, "pushButton_EditPlayer");
    }) << QStringList {"Personal Info|No person is selected.|"};
    // Anna and Bob are both Juniors, so after the group click both can be selected together.
    QTest::newRow("personal info with two persons") << AnsweredAction([this](AdminCenter* c, A* a) {
        clickGroup(kJuniors);
        selectPersons({kAnna, kBob});
        a->answer("OK");
        click(c, "pushButton_EditPlayer");
    }) << QStringList {"Personal Info|Please select only one player.|"};
    QTest::newRow("group name taken") << AnsweredAction([](AdminCenter* c, A* a) {
        // The centre opens the dialog; inside it the answer is queued before OK, since the refusal
        // appears while that OK is handled.
        whileOpen<AddGroupDialog>(
            [a](AddGroupDialog* d) {
                // Guests already exists at the top level, the level a new group is added to here.
                child<QLineEdit>(d, "lineEdit_Name")->setText(QStringLiteral("Guests"));
                a->answer("OK");
                click(d, "pushButton_OK");
            },
            [c]() { click(c, "pushButton_AddGroup"); });
    }) << QStringList {"Add group|Group Guests can not be added|"};
    // Guests has members (Max and cid), and the rows show that a group with members takes no
    // subgroup. Making it current is enough for the add button to use it.
    QTest::newRow("subgroup under a group with members") << AnsweredAction([this](AdminCenter* c, A* a) {
        groups()->setCurrentItem(findItem(groups(), 2, kGuests));
        whileOpen<AddGroupDialog>(
            [a](AddGroupDialog* d) {
                child<QLineEdit>(d, "lineEdit_Name")->setText(QStringLiteral("Kids"));
                child<QRadioButton>(d, "radioButton_SubGroup")->click();
                a->answer("OK");
                click(d, "pushButton_OK");
            },
            [c]() { click(c, "pushButton_AddGroup"); });
    }) << QStringList {"Add group|Subgroup Kids can not be added|"};
    // Seniors is Juniors' sibling under Club, so the rename would give two siblings one name.
    QTest::newRow("rename to a sibling's name") << AnsweredAction([this](AdminCenter*, A* a) {
        whileOpen<Groupdetails_dialog>(
            [a](Groupdetails_dialog* d) {
                child<QLineEdit>(d, "lineEdit_Name")->setText(QStringLiteral("Seniors"));
                a->answer("OK");
                click(d, "pushButton_OK");
            },
            [this]() { emit groups()->itemDoubleClicked(findItem(groups(), 2, kJuniors), 0); });
    }) << QStringList {"Edit group|Group Juniors can not be renamed to Seniors|"};
    QTest::newRow("delete a group in use") << AnsweredAction([this](AdminCenter* c, A* a) {
        // Marks Juniors as used, for example by an open training, which forbids deleting it.
        PlayersDatabase::instance()->setGroupsInUse({kJuniors}, true);
        groups()->setCurrentItem(findItem(groups(), 2, kJuniors));
        a->answer("OK");
        click(c, "pushButton_DeleteGroup");
    }) << QStringList {"Delete Group|Group Juniors is already in use and can not be deleted.|"};
    // Club itself is not in use, but its subgroup Juniors is; the refusal names Club.
    QTest::newRow("delete a group whose subgroup is in use") << AnsweredAction([this](AdminCenter* c, A* a) {
        PlayersDatabase::instance()->setGroupsInUse({kJuniors}, true);
        groups()->setCurrentItem(findItem(groups(), 2, kClub));
        a->answer("OK");
        click(c, "pushButton_DeleteGroup");
    }) << QStringList {
        "Delete Group|Group Club contains subgroup, which is currently in use and therefore can not be deleted.|"};
    QTest::newRow("delete a group with subgroups asks twice") << AnsweredAction([this](AdminCenter* c, A* a) {
        groups()->setCurrentItem(findItem(groups(), 2, kClub));
        // Yes to the first question and No to the second, so Club survives; the check body
        // confirms it still exists.
        a->answerAll({"Yes", "No"});
        click(c, "pushButton_DeleteGroup");
    }) << QStringList {"Delete Group|Do you want to delete group Club?|",
                       "Delete Group|Group Club contains subgroups, are you really shure you want to delete it?|"};
    QTest::newRow("person gone from the database") << AnsweredAction([this](AdminCenter* c, A* a) {
        clickGroup(kSeniors);
        selectPersons({kMax});
        // With signals blocked, the centre still lists Max after the database has dropped him. The
        // delete button then finds no record, and the message shows his id, above the signed
        // range, unsigned.
        PlayersDatabase::instance()->blockSignals(true);
        PlayersDatabase::instance()->deletePlayer(kMax);
        // Unblocked at once, so later database signals reach the centre again.
        PlayersDatabase::instance()->blockSignals(false);
        a->answer("OK");
        click(c, "pushButton_DeletePlayer");
    }) << QStringList {"Delete Player|Player ID:3000000001 not found in database|"};
    QTest::newRow("a placeholder in a name is text") << AnsweredAction([this](AdminCenter* c, A* a) {
        // %1 and %2 must appear as typed: the question must not treat the name as a format string.
        const uint nId = servicesfixture::addPerson(QStringLiteral("Pct%1"), QStringLiteral("%2"));
        selectPersons({nId});
        // No leaves the person in place.
        a->answer("No");
        click(c, "pushButton_DeletePlayer");
    }) << QStringList {"Delete Person|Do you realy want to delete Pct%1 %2?\nSaved trainings keep the person's results.|"};
}

void TestAdminCenter::warningsAndQuestions()
{
    QFETCH(AnsweredAction, action);
    QFETCH(QStringList, seen);
    // Lives across the whole action, so it answers every box the action opens.
    MessageBoxAnswerer answerer;
    action(pCenter, &answerer);
    // The boxes seen, in the order they appeared.
    QCOMPARE(answerer.seen(), seen);
    // Nothing here changes the database: every box ends with nothing changed.
    QVERIFY(!isEdited());
    // Both groups that some rows try to delete or change must still exist.
    QVERIFY(PlayersDatabase::instance()->groupById(kClub));
    QVERIFY(PlayersDatabase::instance()->groupById(kJuniors));
}

void TestAdminCenter::deletingPersonsInUse_data()
{
    // Ash, Birch and Cedar; Birch is in the open training. The refusal comes
    // before the question, and a delete that deletes nobody leaves the training
    // unchanged (NEW does not ask to save it).
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QStringList>("seen");
    QTest::addColumn<QStringList>("remaining");
    QTest::addColumn<bool>("bEdited");
    // The refusal for Birch, with its hint as the third part.
    const QString sInUse = QStringLiteral("Delete Player|Player Birch Ben is already in use and can not be deleted|"
                                          "Close the training first (NEW), then delete the person.");
    const QStringList all {"Ash|Ann|", "Birch|Ben|", "Cedar|Cy|"};
    // With all three selected, Birch is refused and skipped, so the question counts the remaining
    // two.
    QTest::newRow("Ok skips the person in use")
        << QStringList {"Ash", "Birch", "Cedar"} << QStringList {"OK", "Yes"}
        << QStringList {sInUse, "Delete Person|Do you realy want to delete 2 players?\nSaved trainings keep their results.|"}
        << QStringList {"Birch|Ben|"} << true;
    // With one person left after the skip, the question names that person instead of giving a
    // count.
    QTest::newRow("Ok then one person left names that person")
        << QStringList {"Ash", "Birch"} << QStringList {"OK", "Yes"}
        << QStringList {sInUse, "Delete Person|Do you realy want to delete Ash Ann?\nSaved trainings keep the person's results.|"}
        << QStringList {"Birch|Ben|", "Cedar|Cy|"} << true;
    // Nothing is deletable, so no question follows; the list keeps all three and the mark stays
    // cleared.
    QTest::newRow("only the person in use: no question") << QStringList {"Birch"} << QStringList {"OK"}
                                                         << QStringList {sInUse} << all << false;
}

void TestAdminCenter::deletingPersonsInUse()
{
    QFETCH(QStringList, selected);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, seen);
    QFETCH(QStringList, remaining);
    QFETCH(bool, bEdited);
    // Each name is mapped to the id addPerson returned, so a row can pick persons by name.
    const QMap<QString, uint> ids {{"Ash", servicesfixture::addPerson(QStringLiteral("Ash"), QStringLiteral("Ann"))},
                                   {"Birch", servicesfixture::addPerson(QStringLiteral("Birch"), QStringLiteral("Ben"))},
                                   {"Cedar", servicesfixture::addPerson(QStringLiteral("Cedar"), QStringLiteral("Cy"))}};
    // Sets the in-use mark directly on the record, standing for an open training.
    PlayersDatabase::instance()->playerById(ids["Birch"])->bInUse = true;
    // Cleared after the additions, so the mark reflects only the delete.
    ApplicationStateHandler::instance()->setEdited(false);
    QList<uint> lSelected;
    for (const QString& sWho : qAsConst(selected))
        lSelected.append(ids[sWho]);
    selectPersons(lSelected);

    // The state change signal fires only when the edited mark is set, so the spy stays empty when
    // nothing was deleted.
    QSignalSpy states(ApplicationStateHandler::instance(), &ApplicationStateHandler::onAppStateChange_signal);
    MessageBoxAnswerer answerer;
    answerer.answerAll(answers);
    // Answers are used in the order the boxes appear: OK for the refusal, then Yes for the
    // question where one follows.
    click(pCenter, "pushButton_DeletePlayer");
    QCOMPARE(answerer.seen(), seen);
    // A plain refusal: nothing to choose but OK.
    QCOMPARE(answerer.seenButtons().value(0), QStringList {"OK"});
    QCOMPARE(rows(), remaining);
    QCOMPARE(isEdited(), bEdited);
    QCOMPARE(states.isEmpty(), !bEdited);
}

void TestAdminCenter::refusalTellsTwoOfOneNameApart()
{
    // Two persons named Birch Ben in the open training, one for the juniors and
    // one for the seniors: the refusal names the one meant as the results
    // table does.
    const uint nYoung = servicesfixture::addPerson(QStringLiteral("Birch"), QStringLiteral("Ben"));
    const uint nOld = servicesfixture::addPerson(QStringLiteral("Birch"), QStringLiteral("Ben"));
    // Different birth dates are what tell the two apart; the refusal shows group and date, as in
    // "(Seniors, 1975)".
    PlayersDatabase::instance()->playerById(nYoung)->sBirthDate = QStringLiteral("12.05.2010");
    PlayersDatabase::instance()->playerById(nOld)->sBirthDate = QStringLiteral("1975");
    // Owned for the length of the check, so the training handler is deleted when it returns.
    std::unique_ptr<TrainingPlayersHandler> pTraining(TrainingPlayersHandler::instance());
    GroupPlayerCombIdList lList;
    // The same person name is entered once under Juniors and once under Seniors.
    lList.addPlayer(kJuniors, nYoung);
    lList.addPlayer(kSeniors, nOld);
    QVERIFY(pTraining->setPlayers(lList, false));
    // Putting the persons into the training marks them in use, which the refusal depends on.
    QVERIFY(PlayersDatabase::instance()->playerById(nOld)->bInUse);

    selectPersons({nOld});
    MessageBoxAnswerer answerer;
    answerer.answer(QStringLiteral("OK"));
    click(pCenter, "pushButton_DeletePlayer");
    QCOMPARE(answerer.seen(),
             QStringList {"Delete Player|Player Birch Ben (Seniors, 1975) is already in use and can not be deleted|"
                          "Close the training first (NEW), then delete the person."});
    // The box offered only OK.
    QCOMPARE(answerer.seenButtons(), QList<QStringList> {{"OK"}});
    // The refused person is still in the database.
    QVERIFY(PlayersDatabase::instance()->playerById(nOld));
}

void TestAdminCenter::aFailedDeleteIsTold()
{
    // Added without a group, so the not-assigned view lists this person.
    const uint nId = servicesfixture::addPerson(QStringLiteral("Stuck"), QStringLiteral("Sam"));
    // A person file that cannot be removed: a folder with content in its place.
    const QString sPath = PlayersDatabase::instance()->playerById(nId)->sFilePath;
    // Replaced by a folder with content, so removing the path as a file fails.
    QVERIFY(QFile::remove(sPath));
    QVERIFY(QDir().mkpath(sPath + "/inner"));
    selectPersons({nId});
    MessageBoxAnswerer answerer;
    // Yes answers the question, OK the failure notice that follows.
    answerer.answerAll({QStringLiteral("Yes"), QStringLiteral("OK")});
    click(pCenter, "pushButton_DeletePlayer");
    QCOMPARE(answerer.seen().value(1), QStringLiteral("Delete Person|Could not delete Stuck Sam.|"));
    // Both the storage layer and the database write a line for the failed removal.
    QUENDAL_VERIFY_LOGGED(*pWorkDir, {QStringLiteral("AtomicFile: cannot delete ") + sPath,
                                      QStringLiteral("cannot delete person file ") + sPath});
    // The person stays listed, because nothing was deleted.
    QCOMPARE(rows(), QStringList {"Stuck|Sam|"});
}

void TestAdminCenter::aGroupRemovalNamesThePersonsNotUpdated()
{
    // A member's file that cannot be rewritten: a folder in its place.
    const QString sPath = PlayersDatabase::instance()->playerById(kMax)->sFilePath;
    QVERIFY(QFile::remove(sPath));
    // An empty folder at the file's path already makes opening it for writing fail.
    QVERIFY(QDir().mkpath(sPath));
    groups()->setCurrentItem(findItem(groups(), 2, kSeniors));
    MessageBoxAnswerer answerer;
    answerer.answerAll({QStringLiteral("Yes"), QStringLiteral("OK")});
    click(pCenter, "pushButton_DeleteGroup");
    // The group is removed even so, and the notice names each person whose file kept the old
    // membership.
    QCOMPARE(answerer.seen(),
             (QStringList {"Delete Group|Do you want to delete group Seniors?|",
                           QStringLiteral("Delete Group|Group Seniors was removed, but these persons could not be "
                                          "updated: Müller Max.|")}));
    QUENDAL_VERIFY_LOGGED(*pWorkDir, {QStringLiteral("cannot open ") + sPath + QStringLiteral(" for writing"),
                                      QStringLiteral("person file ") + sPath + QStringLiteral(" not rewritten")});
    QVERIFY(!PlayersDatabase::instance()->groupById(kSeniors));
    // The removal counts as a change although one file was not rewritten.
    QVERIFY(isEdited());
}

// A person's file that a start skipped (another file of the id was loaded) is
// set aside when the person is saved or deleted: the coach hears of it once,
// at once when the centre made the change, else when the centre next opens.
void TestAdminCenter::filesSetAsideAreToldOnce()
{
    // Absolute, because the notice shows the full path with native separators.
    const QString sFolder = QDir(pWorkDir->filePath(QStringLiteral("persons"))).absolutePath();
    const QString sAnnaCopy = sFolder + QStringLiteral("/Adams_Anna_3e9 - Copy.plr");
    const QString sBobCopy = sFolder + QStringLiteral("/Brown_Bob_3ea (1).plr");
    // Second files with Anna's and Bob's ids; the next load keeps the first file of each id and
    // skips these.
    QVERIFY(writeFileBytes(sAnnaCopy, personFile(kAnna, "Adams", "Anna", "", {{kJuniors, 7}})));
    QVERIFY(writeFileBytes(sBobCopy, personFile(kBob, "Brown", "Bob", "", {{kJuniors, 7}})));
    // The next start.
    delete PlayersDatabase::instance();
    ComponentWiring wiring;
    wiring.connectAdminCenter(PlayersDatabase::instance(), pCenter);
    loadPersons(*pWorkDir);
    QUENDAL_VERIFY_LOGGED(*pWorkDir, {QStringLiteral("Adams_Anna_3e9 - Copy.plr is skipped and left alone"),
                                      QStringLiteral("Brown_Bob_3ea (1).plr is skipped and left alone")});
    // A notice matches a copy when it has the set-aside title and ends, after a blank line, with
    // that copy's path plus ".skipped".
    const auto names = [](const QString& sNotice, const QString& sPath) {
        return sNotice.startsWith(QStringLiteral("Files set aside|"))
            && sNotice.endsWith(QStringLiteral("\n\n") + QDir::toNativeSeparators(sPath) + QStringLiteral(".skipped|"));
    };

    clickGroup(kJuniors);
    selectPersons({kBob});
    {
        MessageBoxAnswerer answerer;
        // Yes to the delete question, then OK to the set-aside notice that follows at once.
        answerer.answerAll({QStringLiteral("Yes"), QStringLiteral("OK")});
        click(pCenter, "pushButton_DeletePlayer");
        QCOMPARE(answerer.seen().size(), 2);
        QVERIFY2(names(answerer.seen().at(1), sBobCopy), qPrintable(answerer.seen().at(1)));
    }
    // The skipped copy is renamed with the .skipped suffix, not deleted.
    QVERIFY(QFileInfo::exists(sBobCopy + QStringLiteral(".skipped")));

    // Saved while the centre is closed (nothing in it tells): told at the
    // next opening, and only then.
    Player oEdit(*PlayersDatabase::instance()->playerById(kAnna));
    oEdit.setNote(QStringLiteral("right knee"));
    QVERIFY(PlayersDatabase::instance()->savePlayer(&oEdit));
    QVERIFY(QFileInfo::exists(sAnnaCopy + QStringLiteral(".skipped")));
    // Opened twice: the first opening tells of Anna's copy before the centre shows, and the second
    // tells nothing.
    for (int nOpening = 0; nOpening < 2; ++nOpening) {
        MessageBoxAnswerer answerer;
        if (nOpening == 0)
            answerer.answer(QStringLiteral("OK"));
        // CLOSE ends the centre's own window, so execCenter returns.
        answerer.answer(QStringLiteral("CLOSE"));
        pCenter->execCenter();
        // Two boxes (notice and centre) on the first opening, one on the second.
        QCOMPARE(answerer.seen().size(), 2 - nOpening);
        if (nOpening == 0)
            QVERIFY2(names(answerer.seen().at(0), sAnnaCopy), qPrintable(answerer.seen().at(0)));
        // The centre's window, titled "Admin Center", is always the last box seen.
        QCOMPARE(answerer.seen().last(), QStringLiteral("Admin Center"));
    }
}

void TestAdminCenter::changesMarkTheTrainingEdited_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<bool>("bEdited");
    // Each row is an action through the centre, paired with whether it must set the edited mark.
    QTest::newRow("add a group") << Action([this](AdminCenter* c) {
        whileOpen<AddGroupDialog>(
            [](AddGroupDialog* d) {
                child<QLineEdit>(d, "lineEdit_Name")->setText(QStringLiteral("Masters"));
                click(d, "pushButton_OK");
            },
            [c]() { click(c, "pushButton_AddGroup"); });
        // The new group is added at the top level, next to Club and Guests.
        QCOMPARE(groups()->topLevelItemCount(), 3);
    }) << true;
    QTest::newRow("rename a group") << Action([this](AdminCenter* c) {
        groups()->setCurrentItem(findItem(groups(), 2, kGuests));
        whileOpen<Groupdetails_dialog>(
            [](Groupdetails_dialog* d) {
                child<QLineEdit>(d, "lineEdit_Name")->setText(QStringLiteral("Visitors"));
                click(d, "pushButton_OK");
            },
            [c]() { click(c, "pushButton_EditGroup"); });
        QCOMPARE(findItem(groups(), 2, kGuests)->text(0), QStringLiteral("Visitors"));
    }) << true;
    // OK without changing the name changes nothing, so the mark stays cleared.
    QTest::newRow("rename to the same name") << Action([this](AdminCenter* c) {
        groups()->setCurrentItem(findItem(groups(), 2, kGuests));
        whileOpen<Groupdetails_dialog>([](Groupdetails_dialog* d) { click(d, "pushButton_OK"); },
                                        [c]() { click(c, "pushButton_EditGroup"); });
    }) << false;
    QTest::newRow("delete a group") << Action([this](AdminCenter* c) {
        // Guests is shown first, so deleting it also leaves the assigned view.
        clickGroup(kGuests);
        MessageBoxAnswerer answerer;
        answerer.answer(QStringLiteral("Yes"));
        click(c, "pushButton_DeleteGroup");
        QVERIFY(!findItem(groups(), 2, kGuests));
        // With the shown group gone, the centre falls back to the not-assigned view and clears the
        // path.
        QVERIFY(child<QRadioButton>(c, "radioButton_Players_NotAssigned")->isChecked());
        QVERIFY(child<QRadioButton>(c, "radioButton_Players_Assigned")->isHidden());
        QCOMPARE(child<QLabel>(c, "label_PlayersGroup")->text(), QString());
    }) << true;
    QTest::newRow("add a person") << Action([this](AdminCenter* c) {
        whileOpen<PlayerDetailsDialog>(
            [](PlayerDetailsDialog* d) {
                child<QLineEdit>(d, "lineEdit_Surname")->setText(QStringLiteral("New"));
                // Local to the dialog action; QTRY_VERIFY below keeps it alive until the dialog's
                // question has been answered and the dialog has closed.
                MessageBoxAnswerer answerer;
                answerer.answer(QStringLiteral("Yes"));
                click(d, "pushButton_OK");
                QTRY_VERIFY(!d->isVisible());
            },
            [c]() { click(c, "pushButton_AddPlayer"); });
        // The new person has no group, so the not-assigned view lists them: surname New, no name
        // and no tag.
        QCOMPARE(rows(), QStringList {"New||"});
    }) << true;
    QTest::newRow("edit a person") << Action([this](AdminCenter*) {
        clickGroup(kJuniors);
        whileOpen<PlayerDetailsDialog>(
            [](PlayerDetailsDialog* d) {
                child<QLineEdit>(d, "lineEdit_Name")->setText(QStringLiteral("Annie"));
                click(d, "pushButton_OK");
            },
            [this]() { emit persons()->itemDoubleClicked(findItem(persons(), 3, kAnna), 0); });
        QCOMPARE(PlayersDatabase::instance()->playerById(kAnna)->sName, QStringLiteral("Annie"));
    }) << true;
    QTest::newRow("cancel a person's edit") << Action([this](AdminCenter* c) {
        clickGroup(kJuniors);
        selectPersons({kAnna});
        // Cancel leaves the record alone, so the mark stays cleared.
        whileOpen<PlayerDetailsDialog>([](PlayerDetailsDialog* d) { click(d, "pushButton_Cancel"); },
                                        [c]() { click(c, "pushButton_EditPlayer"); });
    }) << false;
    QTest::newRow("delete a person") << Action([this](AdminCenter* c) {
        // cid is in Guests only.
        clickGroup(kGuests);
        selectPersons({kCid});
        MessageBoxAnswerer answerer;
        answerer.answer(QStringLiteral("Yes"));
        click(c, "pushButton_DeletePlayer");
        QVERIFY(!PlayersDatabase::instance()->playerById(kCid));
    }) << true;
}

void TestAdminCenter::changesMarkTheTrainingEdited()
{
    QFETCH(Action, action);
    QFETCH(bool, bEdited);
    // The spy must stay empty exactly when the row expects no change.
    QSignalSpy states(ApplicationStateHandler::instance(), &ApplicationStateHandler::onAppStateChange_signal);
    action(pCenter);
    QCOMPARE(isEdited(), bEdited);
    QCOMPARE(states.isEmpty(), !bEdited);
}

void TestAdminCenter::selectRfidWithAnEmptyStore()
{
    clickGroup(kJuniors);
    selectPersons({kAnna});
    QStringList entries;
    // Holds the enabled state of the last entry; with one entry, that entry's state.
    bool bEnabled = true;
    onNextPopup<QMenu>([&](QMenu* pMenu) {
        QMenu* pSub = pMenu->actions().value(0)->menu();
        QCOMPARE(pSub->title(), QStringLiteral("Select RFID"));
        for (QAction* pAction : pSub->actions()) {
            entries << pAction->text();
            bEnabled = pAction->isEnabled();
        }
        pMenu->close();
    });
    emit persons()->customContextMenuRequested(QPoint(5, 5));
    // With no tags in the store, the submenu's single entry is a disabled placeholder.
    QCOMPARE(entries, QStringList {"-- none --"});
    QVERIFY(!bEnabled);
    QVERIFY(!isEdited());
}

void TestAdminCenter::selectRfidMarksAndMovesTags()
{
    // Tag ids 7 and 9 are held in the fixture (the Juniors pair and Max in Guests); 12 is held by
    // nobody.
    addTag(7, QStringLiteral("T7"), 0x700);
    addTag(9, QStringLiteral("T9"), 0x900);
    addTag(12, QStringLiteral("T12"), 0xC00);
    clickGroup(kJuniors);
    QCOMPARE(rows(), (QStringList {"Adams|Anna|T7", "Brown|Bob|T7"}));

    // Choose T12 for Anna, then for Bob: the second choice takes it from Anna.
    QStringList marked;
    chooseTag(kAnna, QStringLiteral("T12"), &marked);
    // Only tags held within Juniors are marked: Bob's T7. T9 belongs to a Guests membership.
    QCOMPARE(marked, QStringList {"T7"});
    QCOMPARE(rows(), (QStringList {"Adams|Anna|T12", "Brown|Bob|T7"}));
    QVERIFY(isEdited());

    marked.clear();
    chooseTag(kBob, QStringLiteral("T12"), &marked);
    // Anna now holds T12, so both T7 and T12 are marked for Bob.
    QCOMPARE(marked, (QStringList {"T7", "T12"}));
    // Giving T12 to Bob takes it from Anna, who is left with no tag in Juniors.
    QCOMPARE(rows(), (QStringList {"Adams|Anna|", "Brown|Bob|T12"}));
    // Stored, not only shown: the files say the same to a database that reads them afresh.
    delete PlayersDatabase::instance();
    loadPersons(*pWorkDir);
    // 0 means no tag in that group.
    QCOMPARE(PlayersDatabase::instance()->rfidId(kAnna, kJuniors), 0u);
    QCOMPARE(PlayersDatabase::instance()->rfidId(kBob, kJuniors), 12u);
}

void TestAdminCenter::selectRfidWithUnwritableFiles_data()
{
    // The person files to block, as ids.
    QTest::addColumn<QList<uint>>("lBlocked");
    // Blocks only once the first save has gone through, instead of before the choice.
    QTest::addColumn<bool>("bBlockAfterFirstSave");
    QTest::addColumn<QString>("sMessage");
    QTest::addColumn<uint>("nAnnaTag");
    QTest::addColumn<bool>("bEdited");
    // Each failed save writes the two lines of one list; in the last row Bob's save fails first,
    // then the attempt to give Anna her tag back.
    QTest::addColumn<QStringList>("lLogged"); // the failed saves, in order
    const QStringList lAnnaFails {QStringLiteral("Adams_Anna_3e9.plr for writing"),
                                  QStringLiteral("person Adams Anna (id 3e9) not written")};
    const QStringList lBobFails {QStringLiteral("Brown_Bob_3ea.plr for writing"),
                                 QStringLiteral("person Brown Bob (id 3ea) not written")};
    // Anna's file blocked: her giving up T12 fails first, so Bob's save is never tried and nothing
    // changes.
    QTest::newRow("holder's file") << QList<uint> {kAnna} << false
                                   << "Select RFID|Adams Anna could not be saved: the tag T12 stays with Adams Anna "
                                      "and was not given to Brown Bob.|"
                                   << 12u << false << lAnnaFails;
    // Bob's file blocked: Anna's release succeeds, Bob's save fails, and Anna's tag is restored,
    // leaving her file's bytes as before.
    QTest::newRow("chosen person's file") << QList<uint> {kBob} << false
                                          << "Select RFID|Brown Bob could not be saved: the tag T12 was not given.|"
                                          << 12u << false << lBobFails;
    // Anna gives T12 up, then both files are blocked. Bob's save fails and so does restoring Anna,
    // so she ends with no tag and the change counts as an edit.
    QTest::newRow("both, once the holder gave the tag up")
        << QList<uint> {kAnna, kBob} << true
        << "Select RFID|Brown Bob could not be saved: the tag T12 was not given. The tag could not be given back to "
           "Adams Anna, who now has no tag in this group.|"
        << 0u << true << lBobFails + lAnnaFails;
}

// Anna holds T12 and Bob T7; T12 is chosen for Bob while person files cannot be
// written (a folder in a file's place). Whatever fails is told, and no two
// members of the group hold one tag, in the database or in the files.
void TestAdminCenter::selectRfidWithUnwritableFiles()
{
    QFETCH(QList<uint>, lBlocked);
    QFETCH(bool, bBlockAfterFirstSave);
    QFETCH(QString, sMessage);
    QFETCH(uint, nAnnaTag);
    QFETCH(bool, bEdited);
    QFETCH(QStringList, lLogged);
    addTag(7, QStringLiteral("T7"), 0x700);
    addTag(12, QStringLiteral("T12"), 0xC00);
    clickGroup(kJuniors);
    // Anna gets T12 first, so Anna is the holder and Bob keeps T7.
    chooseTag(kAnna, QStringLiteral("T12"));
    QCOMPARE(rows(), (QStringList {"Adams|Anna|T12", "Brown|Bob|T7"}));
    // Cleared so that only the choice made for Bob can set the mark.
    ApplicationStateHandler::instance()->setEdited(false);

    PlayersDatabase* pDatabase = PlayersDatabase::instance();
    // The paths and the bytes from before the choice, for comparing files left writable.
    QHash<uint, QString> paths;
    QHash<uint, QByteArray> bytes;
    for (uint nId : {kAnna, kBob}) {
        paths[nId] = pDatabase->playerById(nId)->sFilePath;
        bytes[nId] = readFileBytes(paths[nId]);
    }
    QHash<uint, QByteArray> blockedBytes;
    // Keeps a blocked file's bytes, then puts a folder with content in its place, so the file can
    // be neither written nor removed.
    const auto block = [&]() {
        for (uint nId : lBlocked) {
            blockedBytes[nId] = readFileBytes(paths[nId]);
            QVERIFY(QFile::remove(paths[nId]));
            QVERIFY(QDir().mkpath(paths[nId] + "/inner"));
        }
    };
    QMetaObject::Connection oHook;
    if (bBlockAfterFirstSave)
        oHook = connect(pDatabase, &PlayersDatabase::onRefreshPlayers_signal, this, [&]() {
            disconnect(oHook);
            block();
        });
    else
        block();

    MessageBoxAnswerer answerer;
    answerer.answer(QStringLiteral("OK"));
    // Bob holds T7 when T12 is chosen for him.
    chooseTag(kBob, QStringLiteral("T12"));
    // Waits, because the notice may appear only after the menu has closed.
    QTRY_COMPARE(answerer.seen(), QStringList {sMessage});
    QUENDAL_VERIFY_LOGGED(*pWorkDir, lLogged);
    // Disconnected again in case the hook never fired, since its lambda refers to locals of this
    // function.
    disconnect(oHook);
    QCOMPARE(pDatabase->rfidId(kAnna, kJuniors), nAnnaTag);
    // Bob keeps T7 in every row: his new tag was never saved.
    QCOMPARE(pDatabase->rfidId(kBob, kJuniors), 7u);
    QCOMPARE(isEdited(), bEdited);
    // A file left writable holds what it held, unless its tag is gone for good.
    for (uint nId : {kAnna, kBob})
        if (!lBlocked.contains(nId))
            QCOMPARE(readFileBytes(paths[nId]), bytes[nId]);

    // The files say the same once the blocked ones are files again.
    for (uint nId : lBlocked) {
        // The folders are removed and the saved bytes written back, so the reload reads the files
        // as they stood when they were blocked.
        QVERIFY(QDir(paths[nId]).removeRecursively());
        QVERIFY(writeFileBytes(paths[nId], blockedBytes[nId]));
    }
    delete PlayersDatabase::instance();
    loadPersons(*pWorkDir);
    // The database and the files agree after a fresh load.
    QCOMPARE(PlayersDatabase::instance()->rfidId(kAnna, kJuniors), nAnnaTag);
    QCOMPARE(PlayersDatabase::instance()->rfidId(kBob, kJuniors), 7u);
}

void TestAdminCenter::refreshKeepsExpansionAndSelection()
{
    // Only Club is expanded, so the refresh must keep that state for Club without expanding
    // Guests.
    findItem(groups(), 2, kClub)->setExpanded(true);
    clickGroup(kJuniors);
    selectPersons({kBob});
    // A new top-level group makes the group tree refresh.
    PlayersDatabase::instance()->addGroup(0, QStringLiteral("Masters"));
    QVERIFY(findItem(groups(), 2, kClub)->isExpanded());
    QVERIFY(!findItem(groups(), 2, kGuests)->isExpanded());
    // A new Juniors member makes the persons list refresh while Juniors is shown.
    servicesfixture::addPerson(QStringLiteral("Zed"), QStringLiteral("Zoe"), kJuniors);
    QCOMPARE(rows().size(), 3);
    const QList<QTreeWidgetItem*> selected = persons()->selectedItems();
    // Bob, selected before both refreshes, is still the one selected row.
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected.first()->text(3).toUInt(), kBob);
}

void TestAdminCenter::groupPathFollowsARename()
{
    clickGroup(kJuniors);
    // Renames through the database, not the centre; the path label follows each rename.
    QVERIFY(PlayersDatabase::instance()->renameGroup(kClub, QStringLiteral("Academy")));
    QCOMPARE(child<QLabel>(pCenter, "label_PlayersGroup")->text(), QStringLiteral("Academy -> Juniors"));
    QVERIFY(PlayersDatabase::instance()->renameGroup(kJuniors, QStringLiteral("U13")));
    QCOMPARE(child<QLabel>(pCenter, "label_PlayersGroup")->text(), QStringLiteral("Academy -> U13"));
}

void TestAdminCenter::personsFolderReplacedByAFile()
{
    const int nBefore = PlayersDatabase::instance()->playerCount();
    // The persons folder is replaced by a plain file, so no new person file can be written.
    QVERIFY(QDir(pWorkDir->filePath("persons")).removeRecursively());
    QVERIFY(writeFileBytes(pWorkDir->filePath("persons"), "not a folder"));
    MessageBoxAnswerer answerer;
    whileOpen<PlayerDetailsDialog>(
        [&](PlayerDetailsDialog* d) {
            child<QLineEdit>(d, "lineEdit_Surname")->setText(QStringLiteral("Lost"));
            // Yes to the dialog's question, then OK to the save failure.
            answerer.answerAll({QStringLiteral("Yes"), QStringLiteral("OK")});
            click(d, "pushButton_OK");
        },
        [this]() { click(pCenter, "pushButton_AddPlayer"); });
    QTRY_COMPARE(answerer.seen().size(), 2);
    // The surname is followed by a space and the empty name, hence the double space.
    QCOMPARE(answerer.seen().at(1), QStringLiteral("Personal Info|Lost  could not be saved.|"));
    // Only the start of the file name and of the record text is known, because the new id is not.
    QUENDAL_VERIFY_LOGGED(*pWorkDir, {QStringLiteral("Lost_"), QStringLiteral("person Lost  (id ")});
    // Every record the database holds is still a live one (the sanitizer would object).
    int nLive = 0;
    // Looks through the no-group list (0) and the three groups that have members.
    for (uint nGroup : {0u, kJuniors, kSeniors, kGuests})
        for (const Player* p : PlayersDatabase::instance()->playersOfGroup(nGroup))
            nLive += p->sSurname.isEmpty() ? 0 : 1;
    QVERIFY(nLive >= nBefore);
    // A refused save leaves the store as it was.
    QCOMPARE(PlayersDatabase::instance()->playerCount(), nBefore);
    QVERIFY(!isEdited());
}

void TestAdminCenter::groupsFileReplacedByAFolder()
{
    // A folder in place of the groups file, so the groups cannot be saved.
    QVERIFY(QFile::remove(pWorkDir->filePath("groups.grp")));
    QVERIFY(QDir().mkpath(pWorkDir->filePath("groups.grp")));
    QSignalSpy states(ApplicationStateHandler::instance(), &ApplicationStateHandler::onAppStateChange_signal);
    MessageBoxAnswerer answerer;
    whileOpen<AddGroupDialog>(
        [&](AddGroupDialog* d) {
            // A new top-level "Juniors" is allowed by name, because the existing Juniors is under
            // Club, so only the failed write refuses it.
            child<QLineEdit>(d, "lineEdit_Name")->setText(QStringLiteral("Juniors"));
            answerer.answer(QStringLiteral("OK"));
            click(d, "pushButton_OK");
        },
        [this]() { click(pCenter, "pushButton_AddGroup"); });
    QCOMPARE(answerer.seen(), QStringList {"Add group|Group Juniors can not be added|"});
    QUENDAL_VERIFY_LOGGED(*pWorkDir, {QStringLiteral("groups.grp for writing: it is a folder")});
    // Neither the tree nor the database's top level gained the group.
    QCOMPARE(groups()->topLevelItemCount(), 2);
    QCOMPARE(PlayersDatabase::instance()->rootGroup()->pChildren.size(), 2);
    QVERIFY(!isEdited());
    // No state change was signalled at all.
    QVERIFY(states.isEmpty());
}

void TestAdminCenter::settingsButtonsOpenTheirDialogs_data()
{
    QTest::addColumn<QString>("button");
    // The button's object name and the expected dialog.
    QTest::addColumn<QString>("opened"); // "class|title" of the dialog shown
    QTest::newRow("RFID") << "pushButton_RFID" << "RFIDDialog|RFID Settings";
    QTest::newRow("system settings") << "pushButton_SystemPreferencies" << "SystemSettings_Dialog|System Settings";
    QTest::newRow("About") << "pushButton_About" << "AboutDialog|About";
}

void TestAdminCenter::settingsButtonsOpenTheirDialogs()
{
    QFETCH(QString, button);
    QString sOpened;
    // The class name records which dialog subclass actually opened.
    whileOpen<QDialog>(
        [&](QDialog* d) {
            sOpened = QLatin1String(d->metaObject()->className()) + '|' + d->windowTitle();
            // Rejected, so nothing set in it is applied.
            d->reject();
        },
        [&]() { click(pCenter, qPrintable(button)); });
    // Compares with the "opened" column of the current row.
    QTEST(sOpened, "opened");
    // Looking is no change.
    QVERIFY(!isEdited());
}

void TestAdminCenter::helpOpensTheManual()
{
    UrlCatcher catcher;
    // While registered, https links the program opens go to the catcher's open slot instead of a
    // browser.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    click(pCenter, "pushButton_Help");
    // Unregistered at once, so no later check hands links to this local object after it is gone.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    // The help button opened exactly one link, the manual's.
    QCOMPARE(catcher.lOpened, QList<QUrl>({QUrl(QStringLiteral("https://www.example.org/halvo-quendal/manual"))}));
}

// Builds the application object the widgets need and runs each private slot as a check, with init
// and cleanup around each.
QTEST_MAIN(TestAdminCenter)
#include "tst_admincenter.moc"
