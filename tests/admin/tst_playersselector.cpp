// Choosing the training's persons: check states of the group tree, the list of
// chosen persons, APPLY into the real training (persons with runs stay, with
// the "Remove Persons" box), COLLAPSE / EXPAND and RESET PERSONS.

#include "grouppersondialog.h"
#include "messageboxanswerer.h"
#include "playersselector_tree.h"
#include "selectionfixture.h"
#include "servicesfixture.h"
#include "testworkdir.h"
#include "trainingui.h"

#include <applicationstatehandler.h>
#include <groupplayercombidlist.h>
#include <playersdatabase.h>
#include <runfactory.h>
#include <systempreferencies.h>
#include <templateparams.h>
#include <traininghandler.h>
#include <trainingplayeritem.h>
#include <trainingplayershandler.h>

#include <QPushButton>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

using namespace selectionfixture;

// The tests drive PlayersSelector_Tree inside GroupPersonDialog. Checking rows changes only
// currentSelection and the chosen-persons list; APPLY writes into the training's
// TrainingPlayersHandler. The selector tree keeps a name and an RFID in visible columns 0 and 1,
// and an id, a parent group id and a "G" or "P" kind in hidden columns 2 to 4.
class TestPlayersSelector : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void treeAndHiddenColumns();
    void checkingALeafGroup();
    void checkingAPersonInAnotherGroupMovesIt();
    void groupWithSubGroupsSelectsNobody();
    void partialGroupClickChecksAll();
    void removedGroupsItemIsIgnored();
    void chosenPersonsList();
    void refreshKeepsUnappliedChoice();
    void loadedTrainingIsChecked();
    void applyNeedsBothOwners();
    void applySetsTheTrainingAndCloses();
    void applyKeepsPersonsWithRuns_data();
    void applyKeepsPersonsWithRuns();
    void applyMovingAPersonAsksNothing();
    void collapseToggles();
    void resetPersons();

private:
    // The real training's persons, which only APPLY or RESET PERSONS change.
    TrainingPlayersHandler* persons() const { return pHandler->trainingPlayersHandler(); }
    QTreeWidget* tree() const { return pDialog->playersSelectorTree(); }
    QTreeWidget* details() const { return pDialog->playersDetailsTree(); }
    // The item of a group, or of a person under a group (0: the group itself).
    QTreeWidgetItem* item(uint nGroupId, uint nPersonId = 0) const;
    void check(QTreeWidgetItem* pItem, Qt::CheckState eState) { pItem->setCheckState(0, eState); }
    // "Surname First|group" of each row of the chosen-persons list.
    QStringList detailRows() const;
    // One "group:person" entry per pair of the training, in groupPlayerCombIds order.
    QStringList trainingPairs() const;
    // QVERIFY inside this void helper records the failure and returns from the helper only.
    void giveRuns(uint nPersonId, int nRuns);
    // APPLY needs both the training UI and the main window; applyNeedsBothOwners shows that
    // setting only the main window does nothing.
    void setControllersOwners();

    // The dialog is parented to pMainWindow and goes with it in cleanup; pHandler is deleted
    // separately. oTemplate is kept for createRun in giveRuns.
    std::unique_ptr<servicesfixture::GuardedWorkDir> pWorkDir;
    TrainingHandler* pHandler = nullptr;
    GroupPersonDialog* pDialog = nullptr;
    PlayersSelector_Tree* pSelector = nullptr;
    TrainingUI* pTrainingUi = nullptr;
    QWidget* pMainWindow = nullptr;
    // The course the training was created from; giveRuns builds its runs from it too.
    TemplateParams oTemplate;
};

// Preferences and the application state handler come up before the database loads. The new
// training exists before onRefresh_slot builds the tree.
void TestPlayersSelector::init()
{
    pWorkDir = std::make_unique<servicesfixture::GuardedWorkDir>();
    QVERIFY(writeFiles(pWorkDir->filePath("groups.grp"), pWorkDir->filePath("persons")));
    SystemPreferencies::instance()->load();
    ApplicationStateHandler::instance();
    PlayersDatabase::instance()->loadFrom(pWorkDir->filePath("groups.grp"), pWorkDir->filePath("persons"));
    pHandler = TrainingHandler::instance();

    oTemplate = servicesfixture::twoGateCourse();
    oTemplate.setName(QStringLiteral("Flying 20"));
    // A fresh training has no persons, which checkingALeafGroup relies on.
    pHandler->onCreateNewTraining_slot(oTemplate);

    pMainWindow = new QWidget;
    pDialog = new GroupPersonDialog(pMainWindow);
    // Built and connected as the main window builds it.
    pSelector = PlayersSelector_Tree::createForDialog(pDialog, pMainWindow);
    pTrainingUi = new TrainingUI(nullptr, pMainWindow);
    pSelector->onRefresh_slot();
}

void TestPlayersSelector::cleanup()
{
    // The main window goes first, taking its children, so no widget outlives the training handler
    // or the services deleted after it.
    delete pMainWindow;
    pMainWindow = nullptr;
    delete pHandler;
    pHandler = nullptr;
    servicesfixture::deleteServices();
    pWorkDir.reset();
}

void TestPlayersSelector::setControllersOwners()
{
    pSelector->setTrainingUi(pTrainingUi);
    pSelector->setMainWindow(pMainWindow);
}

QTreeWidgetItem* TestPlayersSelector::item(uint nGroupId, uint nPersonId) const
{
    // A person id of 0 means "the group itself", so 0 can never be looked up as a person.
    const QString sKind = nPersonId == 0 ? QStringLiteral("G") : QStringLiteral("P");
    const uint nId = nPersonId == 0 ? nGroupId : nPersonId;
    for (QTreeWidgetItemIterator it(tree()); *it; ++it) {
        QTreeWidgetItem* p = *it;
        if (p->text(4) != sKind || p->text(2) != QString::number(nId))
            continue;
        if (nPersonId != 0 && p->text(3) != QString::number(nGroupId))
            continue;
        return p;
    }
    return nullptr;
}

QStringList TestPlayersSelector::detailRows() const
{
    QStringList l;
    for (int i = 0; i < details()->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* p = details()->topLevelItem(i);
        // Columns 1 and 2 hold surname and first name, and column 5 the group name, giving rows
        // like "Adams Anna|Juniors".
        l << p->text(1) + ' ' + p->text(2) + '|' + p->text(5);
    }
    return l;
}

QStringList TestPlayersSelector::trainingPairs() const
{
    QStringList l;
    const GroupPlayerCombIdList lPairs = persons()->groupPlayerCombIds();
    for (const TGroupPlayerCombId& pair : lPairs.items())
        l << QStringLiteral("%1:%2").arg(pair.nGroupId).arg(pair.nPlayerId);
    return l;
}

void TestPlayersSelector::giveRuns(uint nPersonId, int nRuns)
{
    TrainingPlayerItem* pItem = persons()->playerItemById(nPersonId);
    QVERIFY(pItem);
    for (int i = 0; i < nRuns; ++i)
        QVERIFY(pItem->addRun(createRun(persons(), oTemplate)));
}

// ---------------------------------------------------------------------------

void TestPlayersSelector::treeAndHiddenColumns()
{
    // The chosen-persons list has 9 columns with 0, 6, 7 and 8 hidden; chosenPersonsList reads the
    // person id from 7 and the group id from 8.
    QCOMPARE(tree()->columnCount(), 5);
    QCOMPARE(tree()->headerItem()->text(0), QStringLiteral("Name"));
    QCOMPARE(tree()->headerItem()->text(1), QStringLiteral("RFID"));
    for (int c : {2, 3, 4})
        QVERIFY(tree()->isColumnHidden(c));
    QCOMPARE(details()->columnCount(), 9);
    for (int c : {0, 6, 7, 8})
        QVERIFY(details()->isColumnHidden(c));

    // Top level: Club, Guests; persons only under groups without sub-groups, by name.
    QCOMPARE(tree()->topLevelItemCount(), 2);
    QTreeWidgetItem* pClub = tree()->topLevelItem(0);
    QCOMPARE(pClub->text(0), QStringLiteral("Club"));
    // Column 3 holds the parent group id: "0" at top level, and Club's id, "100", on its children.
    QCOMPARE(pClub->text(3), QStringLiteral("0"));
    QCOMPARE(pClub->childCount(), 3);
    QCOMPARE(pClub->child(0)->text(3), QStringLiteral("100"));
    QCOMPARE(item(kJuniors)->child(0)->text(0), QStringLiteral("Adams Anna"));
    QCOMPARE(item(kJuniors)->child(1)->text(0), QStringLiteral("Brown Bob"));
    QCOMPARE(item(kJuniors)->child(0)->foreground(0).color(), QColor(Qt::blue));
    // Names keep their characters; ids above the signed range stay unsigned.
    QTreeWidgetItem* pMax = item(kGuests, kMax);
    QVERIFY(pMax);
    QCOMPARE(pMax->text(0), QStringLiteral("Müller Max"));
    // 3000000001 is above 2147483647 yet still prints as itself, not as a negative number.
    QCOMPARE(pMax->text(2), QStringLiteral("3000000001"));
    for (QTreeWidgetItemIterator it(tree()); *it; ++it)
        QCOMPARE((*it)->checkState(0), Qt::Unchecked);
}

// Checking a leaf group chooses all its members and opens it. Club becomes partly checked, and the
// training stays empty until APPLY.
void TestPlayersSelector::checkingALeafGroup()
{
    check(item(kJuniors), Qt::Checked);
    QCOMPARE(pSelector->currentSelection().count(), 2);
    QVERIFY(pSelector->currentSelection().contains(kJuniors, kAnna));
    QVERIFY(pSelector->currentSelection().contains(kJuniors, kBob));
    QCOMPARE(item(kJuniors)->checkState(0), Qt::Checked);
    QVERIFY(item(kJuniors)->isExpanded());
    QCOMPARE(item(kJuniors, kAnna)->checkState(0), Qt::Checked);
    // Juniors full, Seniors and the empty group not: the club is partly chosen.
    QCOMPARE(item(kClub)->checkState(0), Qt::PartiallyChecked);
    // The training is untouched until APPLY.
    QCOMPARE(persons()->playerCount(), 0);

    check(item(kSeniors), Qt::Checked);
    // Both person groups full, but the empty group counts as unchecked.
    QCOMPARE(item(kClub)->checkState(0), Qt::PartiallyChecked);
    check(item(kJuniors), Qt::Unchecked);
    // Unchecking Juniors removes only its members; Max stays chosen through Seniors.
    QCOMPARE(pSelector->currentSelection().count(), 1);
    QVERIFY(pSelector->currentSelection().contains(kSeniors, kMax));
    QCOMPARE(item(kJuniors, kBob)->checkState(0), Qt::Unchecked);
}

void TestPlayersSelector::checkingAPersonInAnotherGroupMovesIt()
{
    // Max is Seniors' only member, so checking him makes Seniors fully checked.
    check(item(kSeniors, kMax), Qt::Checked);
    QCOMPARE(item(kSeniors)->checkState(0), Qt::Checked);
    // A person can be chosen under one group only: checking Max in Guests takes him out of
    // Seniors, and Seniors drops to Unchecked.
    check(item(kGuests, kMax), Qt::Checked);
    QCOMPARE(pSelector->currentSelection().count(), 1);
    QVERIFY(pSelector->currentSelection().contains(kGuests, kMax));
    QCOMPARE(item(kSeniors, kMax)->checkState(0), Qt::Unchecked);
    QCOMPARE(item(kSeniors)->checkState(0), Qt::Unchecked);
    QCOMPARE(item(kGuests)->checkState(0), Qt::PartiallyChecked);
}

// A group with sub-groups chooses nobody itself. Its box is recomputed from its sub-groups, so a
// click on it ends Unchecked but still opens it.
void TestPlayersSelector::groupWithSubGroupsSelectsNobody()
{
    check(item(kClub), Qt::Checked);
    QVERIFY(pSelector->currentSelection().isEmpty());
    QCOMPARE(item(kClub)->checkState(0), Qt::Unchecked);
    QVERIFY(item(kClub)->isExpanded());

    // Unchecking it removes nothing: the box returns to its sub-groups' state.
    check(item(kJuniors), Qt::Checked);
    // The uncheck removes nobody: Juniors' two stay chosen, and Club shows Partially from them.
    check(item(kClub), Qt::Unchecked);
    QCOMPARE(pSelector->currentSelection().count(), 2);
    QCOMPARE(item(kClub)->checkState(0), Qt::PartiallyChecked);
}

// A partly checked group clicked to Checked chooses all its members, not only the ones already
// checked.
void TestPlayersSelector::partialGroupClickChecksAll()
{
    check(item(kGuests, kCid), Qt::Checked);
    QCOMPARE(item(kGuests)->checkState(0), Qt::PartiallyChecked);
    // A click on a partly checked box makes it Checked.
    check(item(kGuests), Qt::Checked);
    QCOMPARE(item(kGuests)->checkState(0), Qt::Checked);
    QVERIFY(pSelector->currentSelection().contains(kGuests, kMax));
    QVERIFY(pSelector->currentSelection().contains(kGuests, kCid));
}

// The tree is not rebuilt after the removal, so a stale Guests row remains; checking it must
// choose nobody.
void TestPlayersSelector::removedGroupsItemIsIgnored()
{
    // The tree still shows Guests when the group is gone from the database: its
    // members must not be chosen under a group that no longer exists.
    QVERIFY(PlayersDatabase::instance()->removeGroup(kGuests));
    QTreeWidgetItem* pStale = item(kGuests);
    QVERIFY(pStale);
    check(pStale, Qt::Checked);
    QVERIFY(pSelector->currentSelection().isEmpty());
}

// The sort compares code points, so "Müller" ('M' 0x4D) comes before "cole" ('c' 0x63). Column 3
// shows the personal note, and column 4 turns red for a tag shared by two chosen persons.
void TestPlayersSelector::chosenPersonsList()
{
    check(item(kGuests), Qt::Checked);
    check(item(kJuniors), Qt::Checked);
    // Sorted by surname then name, case-sensitive: upper case first.
    QCOMPARE(detailRows(), (QStringList{"Adams Anna|Juniors", "Brown Bob|Juniors", "Müller Max|Guests",
                                        "cole cid|Guests"}));
    QCOMPARE(details()->topLevelItem(0)->text(3), QStringLiteral("left knee"));
    QCOMPARE(details()->topLevelItem(2)->text(7), QStringLiteral("3000000001"));
    QCOMPARE(details()->topLevelItem(2)->text(8), QString::number(kGuests));
    // Anna and Bob share tag 7: both red. Max's tag 9 is his alone; Cid's 0 never counts.
    const QColor red(Qt::red);
    QCOMPARE(details()->topLevelItem(0)->background(4).color(), red);
    QCOMPARE(details()->topLevelItem(1)->background(4).color(), red);
    QVERIFY(details()->topLevelItem(2)->background(4).style() == Qt::NoBrush);
    QVERIFY(details()->topLevelItem(3)->background(4).style() == Qt::NoBrush);

    // Moving Max to Seniors (tag 0) next to Cid (tag 0) makes no red cell either.
    check(item(kSeniors, kMax), Qt::Checked);
    QCOMPARE(detailRows().at(2), QStringLiteral("Müller Max|Seniors"));
    QVERIFY(details()->topLevelItem(2)->background(4).style() == Qt::NoBrush);
}

// A rebuild keeps an unapplied choice and opens exactly the groups holding a chosen person, so
// Guests, opened by hand, closes again.
void TestPlayersSelector::refreshKeepsUnappliedChoice()
{
    check(item(kSeniors, kMax), Qt::Checked);
    item(kGuests)->setExpanded(true);
    pSelector->onRefresh_slot();
    QCOMPARE(item(kSeniors, kMax)->checkState(0), Qt::Checked);
    // A rebuild expands exactly the groups with chosen persons.
    QVERIFY(item(kSeniors)->isExpanded());
    QVERIFY(item(kClub)->isExpanded());
    QVERIFY(!item(kGuests)->isExpanded());

    // Showing the window reloads from the training: the unapplied choice goes.
    pDialog->show();
    QVERIFY(pSelector->currentSelection().isEmpty());
    QCOMPARE(item(kSeniors, kMax)->checkState(0), Qt::Unchecked);
}

// Person 999 has no row in the tree or the list, yet it is kept in currentSelection, so the count
// is 2. Juniors is only partly checked because Anna is not.
void TestPlayersSelector::loadedTrainingIsChecked()
{
    GroupPlayerCombIdList lLoaded;
    lLoaded.addPlayer(kJuniors, kBob);
    lLoaded.addPlayer(kGuests, 999); // a person the database does not know
    pSelector->onSelectGroupPlayers_slot(lLoaded);
    QCOMPARE(item(kJuniors, kBob)->checkState(0), Qt::Checked);
    QCOMPARE(item(kJuniors)->checkState(0), Qt::PartiallyChecked);
    QVERIFY(item(kJuniors)->isExpanded());
    QVERIFY(!item(kGuests)->isExpanded());
    QCOMPARE(detailRows(), QStringList{"Brown Bob|Juniors"});
    QCOMPARE(pSelector->currentSelection().count(), 2);
}

// With only the main window set, APPLY leaves the training empty and asks for no close.
void TestPlayersSelector::applyNeedsBothOwners()
{
    QSignalSpy closes(pSelector, &PlayersSelector_Tree::onDialogCloseRequest_signal);
    check(item(kJuniors), Qt::Checked);
    pSelector->setMainWindow(pMainWindow);
    pDialog->applyButton()->click();
    QCOMPARE(persons()->playerCount(), 0);
    QCOMPARE(closes.count(), 0);
}

// A plain APPLY asks nothing: it sets the pairs, hides the dialog as Accepted, and switches the
// application into edit state.
void TestPlayersSelector::applySetsTheTrainingAndCloses()
{
    setControllersOwners();
    pDialog->show();
    // Waits until the dialog is on screen, so the isVisible check after APPLY means the dialog
    // really closed.
    QVERIFY(QTest::qWaitForWindowExposed(pDialog));
    check(item(kJuniors), Qt::Checked);
    check(item(kGuests, kMax), Qt::Checked);
    MessageBoxAnswerer answerer;
    pDialog->applyButton()->click();
    QCOMPARE(answerer.seen(), QStringList());
    // Juniors' two persons, then Max under Guests, in the training's own order.
    QCOMPARE(trainingPairs(), (QStringList{"101:1001", "101:1002", "200:3000000001"}));
    QVERIFY(!pDialog->isVisible());
    QCOMPARE(pDialog->result(), int(QDialog::Accepted));
    QVERIFY(ApplicationStateHandler::instance()->isEdit());
}

void TestPlayersSelector::applyKeepsPersonsWithRuns_data()
{
    QTest::addColumn<QString>("sAnnaName");
    QTest::addColumn<int>("nAnnaRuns");
    QTest::addColumn<int>("nBobRuns");
    QTest::addColumn<QString>("sText");
    QTest::newRow("one person") << "Anna" << 3 << 0
                                << "Person Adams Anna has 3 measured runs. Therefore, the person cannot be removed. "
                                   "Remove the measured runs before removing the person";
    // A '%' in a name is text, not a placeholder for the run count.
    QTest::newRow("percent sign in the name")
        << "An%1na" << 3 << 0
        << "Person Adams An%1na has 3 measured runs. Therefore, the person cannot be removed. "
           "Remove the measured runs before removing the person";
    // With two persons the text turns plural and adds up their runs: 2 + 5 = 7.
    QTest::newRow("two persons") << "Anna" << 2 << 5
                                 << "Persons Adams Anna, Brown Bob have 7 meassured runs. Therefore, these persons "
                                    "cannot be removed. Remove the measured runs before removing persons";
}

// Juniors and Cid are applied, runs are given, then Juniors is unchecked. Persons with runs stay
// in the training and stay checked, and one box with only a CLOSE button names them; persons
// without runs leave. Cid stays because he is still checked.
void TestPlayersSelector::applyKeepsPersonsWithRuns()
{
    QFETCH(QString, sAnnaName);
    QFETCH(int, nAnnaRuns);
    QFETCH(int, nBobRuns);
    QFETCH(QString, sText);
    setControllersOwners();
    check(item(kJuniors), Qt::Checked);
    check(item(kGuests, kCid), Qt::Checked);
    pDialog->applyButton()->click();
    giveRuns(kAnna, nAnnaRuns);
    // The name is changed after the first APPLY; the box takes whatever name the database holds at
    // the second APPLY.
    PlayersDatabase::instance()->playerById(kAnna)->sName = sAnnaName;
    giveRuns(kBob, nBobRuns);

    pDialog->show();
    check(item(kJuniors), Qt::Unchecked);
    MessageBoxAnswerer answerer;
    answerer.answer(QStringLiteral("CLOSE"));
    pDialog->applyButton()->click();
    QCOMPARE(answerer.seen(), QStringList{"Remove Persons|" + sText + "|"});
    QCOMPARE(answerer.seenButtons(), QList<QStringList>{QStringList{"CLOSE"}});

    QStringList lExpected{"101:1001", "101:1002", "200:1004"};
    // Bob without runs is removed, so his pair drops out of the expected list.
    if (nBobRuns == 0)
        lExpected.removeOne("101:1002");
    QCOMPARE(trainingPairs(), lExpected);
    QCOMPARE(item(kJuniors, kAnna)->checkState(0), Qt::Checked);
    QCOMPARE(item(kJuniors, kBob)->checkState(0), nBobRuns > 0 ? Qt::Checked : Qt::Unchecked);
    QCOMPARE(persons()->playerItemById(kAnna)->runCount(), nAnnaRuns);
}

// Moving a person with runs to another group removes nothing: no box appears, and his one run goes
// with him to the Guests pair.
void TestPlayersSelector::applyMovingAPersonAsksNothing()
{
    setControllersOwners();
    check(item(kSeniors, kMax), Qt::Checked);
    pDialog->applyButton()->click();
    giveRuns(kMax, 1);
    pDialog->show();
    check(item(kGuests, kMax), Qt::Checked);
    MessageBoxAnswerer answerer;
    pDialog->applyButton()->click();
    QCOMPARE(answerer.seen(), QStringList());
    QCOMPARE(trainingPairs(), QStringList{"200:3000000001"});
    QCOMPARE(persons()->playerItemById(kMax)->runCount(), 1);
}

// The button flips between COLLAPSE and EXPAND. Collapse closes every row; expand reopens only the
// groups holding a chosen person, the same set a rebuild opens.
void TestPlayersSelector::collapseToggles()
{
    check(item(kJuniors, kAnna), Qt::Checked);
    QPushButton* pCollapse = pDialog->collapseButton();
    QCOMPARE(pCollapse->text(), QStringLiteral("COLLAPSE"));
    pCollapse->click();
    QCOMPARE(pCollapse->text(), QStringLiteral("EXPAND"));
    for (QTreeWidgetItemIterator it(tree()); *it; ++it)
        QVERIFY(!(*it)->isExpanded());
    pCollapse->click();
    QCOMPARE(pCollapse->text(), QStringLiteral("COLLAPSE"));
    QVERIFY(item(kClub)->isExpanded());
    QVERIFY(item(kJuniors)->isExpanded());
    QVERIFY(!item(kSeniors)->isExpanded());
    QVERIFY(!item(kGuests)->isExpanded());
}

// With nothing in the training no question is asked. Later, NO keeps all three persons; YES
// removes those without runs and raises the "Remove Persons" box for Bob, who has 2 runs.
void TestPlayersSelector::resetPersons()
{
    MessageBoxAnswerer answerer;
    // Nothing chosen: nothing asked.
    pDialog->resetPersonsButton()->click();
    QCOMPARE(answerer.seen(), QStringList());

    setControllersOwners();
    check(item(kJuniors), Qt::Checked);
    check(item(kGuests, kCid), Qt::Checked);
    pDialog->applyButton()->click();
    giveRuns(kBob, 2);

    pDialog->show();
    answerer.answer(QStringLiteral("NO"));
    pSelector->onButtonResetPersons_Clicked_slot();
    QCOMPARE(answerer.seen(),
             QStringList{"Reset Persons|Do you want to remove all persons from the list?\n\nNote: To delete selected "
                         "persons go to Groups / Persons|"});
    QCOMPARE(answerer.seenButtons().first(), (QStringList{"YES", "NO"}));
    // After NO, Anna, Bob and Cid are all still in the training.
    QCOMPARE(persons()->playerCount(), 3);

    answerer.clear();
    // YES answers the reset question and CLOSE the box about Bob's runs, in the order the two
    // boxes appear.
    answerer.answerAll({QStringLiteral("YES"), QStringLiteral("CLOSE")});
    QSignalSpy closes(pSelector, &PlayersSelector_Tree::onDialogCloseRequest_signal);
    pSelector->onButtonResetPersons_Clicked_slot();
    QCOMPARE(answerer.seen().size(), 2);
    QVERIFY(answerer.seen().at(1).startsWith("Remove Persons|Person Brown Bob has 2 measured runs."));
    // Only Bob, kept by his runs, remains. He stays checked, no close is requested and the dialog
    // stays open.
    QCOMPARE(trainingPairs(), QStringList{"101:1002"});
    QCOMPARE(item(kJuniors, kBob)->checkState(0), Qt::Checked);
    QCOMPARE(closes.count(), 0);
    QVERIFY(pDialog->isVisible());
}

QTEST_MAIN(TestPlayersSelector)
#include "tst_playersselector.moc"
