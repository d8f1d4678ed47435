// The person details dialog: what the fields accept and the exact refusal
// messages, the membership tree, the picture box's hand-over, and sizes that
// survive a round trip through the other unit system unchanged.

#include "admincenter.h"
#include "dialogfixture.h"
#include "messageboxanswerer.h"
#include "picture.h"
#include "playerdetailsdialog.h"
#include "selectionfixture.h"
#include "servicesfixture.h"
#include "testworkdir.h"

#include <applicationstatehandler.h>
#include <player.h>
#include <playersdatabase.h>
#include <systempreferencies.h>

#include <QAbstractButton>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <QtTest>

#include <functional>
#include <memory>

using namespace dialogfixture;
using namespace selectionfixture;

namespace {
// Looks a group's row up by its id in column 1 through findItem; the dialog hides that column, as
// membershipTree checks, so the id is never shown to the user.
QTreeWidgetItem* groupItem(QTreeWidget* pTree, uint nId)
{
    return findItem(pTree, 1, nId);
}

// The box seen when a person with no group checked is saved, in the "title|text|" form
// MessageBoxAnswerer::seen records; refusedInputs builds its expected "Player|...|" the same way.
const char* const kNoGroupQuestion = "Edit Player|Player has no associated group, will be stored in \"Not "
                                     "Assigned\". Do you really want to save this player without associated group?|";
} // namespace

// Every test queues a handler with onNextModal before execPlayer, because exec blocks until that
// handler closes the dialog. init rebuilds the files and services each time, so a save in one test
// cannot reach the next.
class TestPlayerDetailsDialog : public QObject
{
    Q_OBJECT

private slots:
    // Writes the files, starts the services and loads the persons; QVERIFY leaves init before
    // loadPersons if writing or starting fails.
    void init();
    // Services are deleted before the work directory goes, so nothing still holds its files when
    // they are removed.
    void cleanup();

    void refusedInputs_data();
    void refusedInputs();
    void newPersonFieldsTakeOnlyTheirCharacters();
    void newPersonWithoutGroupIsAskedFor();
    void keptAndClearedValues();
    void membershipTree();
    void uncheckAndRecheckDropsTheTag();
    void pictureClearAndUpload();
    void sizesRoundTripThroughTheOtherSystem_data();
    void sizesRoundTripThroughTheOtherSystem();

private:
    // Opens the dialog on the person (null: new), lets fAct fill it, presses OK
    // and returns the boxes seen; the dialog is left for the caller to read.
    // pStayedOpen: whether the dialog was still open once OK had been handled.
    QStringList runOk(PlayerDetailsDialog& dialog, Player* pPerson, const std::function<void(PlayerDetailsDialog*)>& fAct,
                      const QStringList& lAnswers = {}, bool* pStayedOpen = nullptr);
    // The preference is global, not the dialog's, so each test that needs the other unit system
    // calls this before it builds the dialog.
    void setMetric(bool bMetric)
    {
        SystemPreferencies::instance()->setMeasurementSystem(bMetric ? SystemPreferences::Metric
                                                                     : SystemPreferences::Imperial);
    }

    // One directory per test: made in init, reset in cleanup.
    std::unique_ptr<servicesfixture::GuardedWorkDir> pWorkDir;
};

void TestPlayerDetailsDialog::init()
{
    pWorkDir = std::make_unique<servicesfixture::GuardedWorkDir>();
    QVERIFY(writeFilesAndStartServices(*pWorkDir));
    loadPersons(*pWorkDir);
}

void TestPlayerDetailsDialog::cleanup()
{
    servicesfixture::deleteServices();
    pWorkDir.reset();
}

// The answers are queued before OK is pressed, so a box raised inside the click finds them. The
// 100 ms wait lets that box run; a dialog still visible afterwards is rejected, so execPlayer
// always returns and no test can hang on a refused OK. For example, refusedInputs passes {"OK"}
// and expects exactly one box in the returned list.
QStringList TestPlayerDetailsDialog::runOk(PlayerDetailsDialog& dialog, Player* pPerson,
                                           const std::function<void(PlayerDetailsDialog*)>& fAct,
                                           const QStringList& lAnswers, bool* pStayedOpen)
{
    // The answerer outlives the handler, so seen() after execPlayer returns holds every box raised
    // during the run.
    MessageBoxAnswerer answerer;
    onNextModal<PlayerDetailsDialog>([&](PlayerDetailsDialog* d) {
        fAct(d);
        answerer.answerAll(lAnswers);
        click(d, "pushButton_OK");
        // A refused OK keeps the dialog open: look, then leave it.
        QTest::qWait(100);
        if (pStayedOpen)
            *pStayedOpen = d->isVisible();
        if (d->isVisible())
            d->reject();
    });
    // Blocks until the handler's OK or reject closes the dialog.
    dialog.execPlayer(pPerson);
    return answerer.seen();
}

void TestPlayerDetailsDialog::refusedInputs_data()
{
    // bMetric picks the unit system, bNew opens an empty dialog instead of Anna's, sField and
    // sText are the edited line edit and its text, and sMessage is the refusal expected.
    QTest::addColumn<bool>("bMetric");
    QTest::addColumn<bool>("bNew");
    QTest::addColumn<QString>("sField");
    QTest::addColumn<QString>("sText");
    QTest::addColumn<QString>("sMessage");

    QTest::newRow("new, no last name") << true << true << "lineEdit_Surname" << "" << "Parameter Surname is required";
    QTest::newRow("emptied last name") << true << false << "lineEdit_Surname" << "" << "Parameter Surname is required";
    // Blanks and tabs alone count as no surname, just like an empty field.
    QTest::newRow("new, last name of blanks") << true << true << "lineEdit_Surname" << " \t "
                                              << "Parameter Surname is required";
    QTest::newRow("last name blanked") << true << false << "lineEdit_Surname" << "   "
                                       << "Parameter Surname is required";
    // The second character is the letter O, not a zero.
    QTest::newRow("metric weight, letters") << true << false << "lineEdit_Weight" << "7O" << "Wrong Parameter Weight";
    QTest::newRow("metric weight, negative") << true << false << "lineEdit_Weight" << "-5" << "Wrong Parameter Weight";
    // 2000000000 fits in a 32-bit int (max 2147483647) but not after the roughly 2.2 times
    // multiplication into pounds, which the row name gives as the reason for the refusal.
    QTest::newRow("metric weight beyond pounds") << true << false << "lineEdit_Weight" << "2000000000"
                                                 << "Wrong Parameter Weight";
    // A decimal value such as 1.80 is refused: the height field takes whole numbers only.
    QTest::newRow("metric height, letters") << true << false << "lineEdit_Height" << "1.80" << "Wrong Parameter Height";
    QTest::newRow("metric height, too large") << true << false << "lineEdit_Height" << "99999999999"
                                              << "Wrong Parameter Height";
    // A new person's validator would block this text, so the test lifts it first; the check at OK
    // still refuses the value.
    QTest::newRow("new, digits beyond int") << true << true << "lineEdit_Weight" << "99999999999"
                                            << "Wrong Parameter Weight";
    QTest::newRow("imperial weight, negative") << false << false << "lineEdit_Weight" << "-1" << "Wrong Parameter Weight";
    QTest::newRow("feet, letters") << false << false << "lineEdit_HeightFeet" << "six"
                                   << "Wrong Parameter Feet (Height)";
    // 300000000 feet is 3600000000 inches, above 2147483647, so the feet field is refused.
    QTest::newRow("feet overflow inches") << false << false << "lineEdit_HeightFeet" << "300000000"
                                          << "Wrong Parameter Feet (Height)";
    // Fractions are refused, not read as half an inch.
    QTest::newRow("inches, letters") << false << false << "lineEdit_HeightInches" << "1/2"
                                     << "Wrong Parameter Inches (Height)";
    QTest::newRow("inches, negative") << false << false << "lineEdit_HeightInches" << "-3"
                                      << "Wrong Parameter Inches (Height)";
}

// For each row, OK raises exactly one box, the dialog stays open, runOk's reject ends it as
// Rejected, and Anna's file stays byte for byte as it was: a refused OK stores nothing.
void TestPlayerDetailsDialog::refusedInputs()
{
    QFETCH(bool, bMetric);
    QFETCH(bool, bNew);
    QFETCH(QString, sField);
    QFETCH(QString, sText);
    QFETCH(QString, sMessage);
    setMetric(bMetric);
    Player* pAnna = PlayersDatabase::instance()->playerById(kAnna);
    // Anna's file is read for new-person rows too, to show that those rows never touch a stored
    // person.
    const QString sFileBefore = QString::fromUtf8(readFileBytes(pAnna->sFilePath));
    PlayerDetailsDialog dialog(nullptr);
    bool bStayedOpen = false;
    const QStringList seen = runOk(
        dialog, bNew ? nullptr : pAnna,
        [&](PlayerDetailsDialog* d) {
            if (bNew) {
                // New rows get a valid surname first, so the tested field is the only fault;
                // surname rows then overwrite it with the blank text.
                child<QLineEdit>(d, "lineEdit_Surname")->setText(QStringLiteral("New"));
                // Past the validator, as a paste of digits would be.
                child<QLineEdit>(d, sField)->setValidator(nullptr);
            }
            child<QLineEdit>(d, sField)->setText(sText);
        },
        {QStringLiteral("OK")}, &bStayedOpen);
    // One entry only: for new-person rows the field refusal comes without the no-group question
    // following it.
    QCOMPARE(seen, QStringList {QStringLiteral("Player|") + sMessage + QLatin1Char('|')});
    QVERIFY(bStayedOpen);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(QString::fromUtf8(readFileBytes(pAnna->sFilePath)), sFileBefore);
}

// A new person's validators filter keystrokes. The text fields turn "A/b.c d_e-f" into "Abc d_e-f"
// ('/' and '.' dropped; letters, space, '_' and '-' kept), and the number fields turn "-1a2.3"
// into "123", digits only.
void TestPlayerDetailsDialog::newPersonFieldsTakeOnlyTheirCharacters()
{
    PlayerDetailsDialog dialog(nullptr);
    onNextModal<PlayerDetailsDialog>([](PlayerDetailsDialog* d) {
        for (const char* name : {"lineEdit_Surname", "lineEdit_Name", "lineEdit_Sport", "lineEdit_Position"}) {
            QTest::keyClicks(child<QLineEdit>(d, QLatin1String(name)), QStringLiteral("A/b.c d_e-f"));
            QCOMPARE(child<QLineEdit>(d, QLatin1String(name))->text(), QStringLiteral("Abc d_e-f"));
        }
        for (const char* name : {"lineEdit_Weight", "lineEdit_Height"}) {
            QTest::keyClicks(child<QLineEdit>(d, QLatin1String(name)), QStringLiteral("-1a2.3"));
            QCOMPARE(child<QLineEdit>(d, QLatin1String(name))->text(), QStringLiteral("123"));
        }
        // An existing person's dialog would take any text: only a new one has validators.
        QVERIFY(child<QLineEdit>(d, "lineEdit_NotePersonal")->validator() == nullptr);
        d->reject();
    });
    dialog.execPlayer(nullptr);

    // An existing person's dialog has no validators at all, which is why refusedInputs can type
    // letters straight into Anna's fields.
    PlayerDetailsDialog existing(nullptr);
    onNextModal<PlayerDetailsDialog>([](PlayerDetailsDialog* d) {
        QVERIFY(child<QLineEdit>(d, "lineEdit_Surname")->validator() == nullptr);
        QVERIFY(child<QLineEdit>(d, "lineEdit_Weight")->validator() == nullptr);
        d->reject();
    });
    existing.execPlayer(PlayersDatabase::instance()->playerById(kAnna));
}

// Each OK on a group-less new person asks the same question. The two answers are queued one after
// the other inside the handler, so the box is seen twice.
void TestPlayerDetailsDialog::newPersonWithoutGroupIsAskedFor()
{
    PlayerDetailsDialog dialog(nullptr);
    // No keeps the dialog open with what was typed; Yes then accepts.
    MessageBoxAnswerer answerer;
    onNextModal<PlayerDetailsDialog>([&](PlayerDetailsDialog* d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("Personal Info"));
        child<QLineEdit>(d, "lineEdit_Surname")->setText(QStringLiteral("Solo"));
        answerer.answer(QStringLiteral("No"));
        click(d, "pushButton_OK");
        QVERIFY(d->isVisible());
        QCOMPARE(child<QLineEdit>(d, "lineEdit_Surname")->text(), QStringLiteral("Solo"));
        answerer.answer(QStringLiteral("Yes"));
        click(d, "pushButton_OK");
    });
    dialog.execPlayer(nullptr);
    // Two identical questions: the No did not end the dialog, and the Yes did.
    QCOMPARE(answerer.seen(), (QStringList {kNoGroupQuestion, kNoGroupQuestion}));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // player() is the dialog's edited copy; the untouched first name stays a null QString.
    QCOMPARE(dialog.player().sSurname, QStringLiteral("Solo"));
    QCOMPARE(dialog.player().sName, QString());
}

// In metric, an emptied note or height keeps the stored value. In imperial, emptying both feet and
// inches stores 0 in both units, so the two systems treat a cleared height differently.
void TestPlayerDetailsDialog::keptAndClearedValues()
{
    // Anna: personal note "left knee", 180 cm stored.
    Player* pAnna = PlayersDatabase::instance()->playerById(kAnna);
    // A known height, so "kept" can be compared against 180.
    pAnna->setHeightCm(180);
    {
        PlayerDetailsDialog dialog(nullptr);
        runOk(dialog, pAnna, [](PlayerDetailsDialog* d) {
            child<QLineEdit>(d, "lineEdit_NotePersonal")->clear();
            child<QLineEdit>(d, "lineEdit_Height")->clear();
        });
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.player().sNote_Personal, QStringLiteral("left knee"));
        QCOMPARE(dialog.player().nHeight_cm, 180);
    }
    // Set before the second dialog is built, so it shows the feet and inches fields.
    setMetric(false);
    PlayerDetailsDialog dialog(nullptr);
    runOk(dialog, pAnna, [](PlayerDetailsDialog* d) {
        child<QLineEdit>(d, "lineEdit_HeightFeet")->clear();
        child<QLineEdit>(d, "lineEdit_HeightInches")->clear();
    });
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.player().heightCm(), 0);
    QCOMPARE(dialog.player().heightInches(), 0);
}

// For a new person: column 1 is hidden and the header says "Group". Every row is collapsed. Leaf
// groups carry an unchecked box, and groups with children carry no check-state data at all, so
// they have no box.
void TestPlayerDetailsDialog::membershipTree()
{
    QStringList collapsed;
    PlayerDetailsDialog dialog(nullptr);
    onNextModal<PlayerDetailsDialog>([&](PlayerDetailsDialog* d) {
        auto* pTree = child<QTreeWidget>(d, "treeWidget_Groups");
        QVERIFY(pTree->isColumnHidden(1));
        QCOMPARE(pTree->headerItem()->text(0), QStringLiteral("Group"));
        QTreeWidgetItemIterator it(pTree);
        for (; *it; ++it) {
            QVERIFY(!(*it)->isExpanded());
            if ((*it)->childCount() == 0)
                QCOMPARE((*it)->checkState(0), Qt::Unchecked);
            else
                QVERIFY(!(*it)->data(0, Qt::CheckStateRole).isValid());
            collapsed << (*it)->text(0);
        }
        d->reject();
    });
    dialog.execPlayer(nullptr);
    // The iterator walks depth first, so Club's three sub-groups come between Club and Guests.
    QCOMPARE(collapsed, (QStringList {"Club", "Juniors", "Seniors", "Empty", "Guests"}));

    // A member of a nested group: opened down to it, its box checked.
    PlayerDetailsDialog member(nullptr);
    onNextModal<PlayerDetailsDialog>([](PlayerDetailsDialog* d) {
        auto* pTree = child<QTreeWidget>(d, "treeWidget_Groups");
        // Anna belongs to Juniors, so Club is opened to show it, while Guests, which holds none of
        // her groups, stays closed.
        QVERIFY(groupItem(pTree, kClub)->isExpanded());
        QCOMPARE(groupItem(pTree, kJuniors)->checkState(0), Qt::Checked);
        QCOMPARE(groupItem(pTree, kSeniors)->checkState(0), Qt::Unchecked);
        QVERIFY(!groupItem(pTree, kGuests)->isExpanded());
        // A box checked and unchecked again leaves the memberships alone.
        groupItem(pTree, kGuests)->setCheckState(0, Qt::Checked);
        groupItem(pTree, kGuests)->setCheckState(0, Qt::Unchecked);
        groupItem(pTree, kSeniors)->setCheckState(0, Qt::Checked);
        click(d, "pushButton_OK");
    });
    member.execPlayer(PlayersDatabase::instance()->playerById(kAnna));
    QCOMPARE(member.result(), int(QDialog::Accepted));
    QList<uint> lGroups;
    for (const TPlayerGroupItem* p : member.player().lGroups)
        lGroups << p->nGroupId;
    // The existing membership comes first and the newly checked Seniors is appended; Guests,
    // checked and unchecked again, is absent.
    QCOMPARE(lGroups, (QList<uint> {kJuniors, kSeniors}));
}

// Unchecking and rechecking Juniors rebuilds that membership, so the copy no longer holds the RFID
// tag it had.
void TestPlayerDetailsDialog::uncheckAndRecheckDropsTheTag()
{
    PlayerDetailsDialog dialog(nullptr);
    onNextModal<PlayerDetailsDialog>([](PlayerDetailsDialog* d) {
        QTreeWidgetItem* pJuniors = groupItem(child<QTreeWidget>(d, "treeWidget_Groups"), kJuniors);
        pJuniors->setCheckState(0, Qt::Unchecked);
        pJuniors->setCheckState(0, Qt::Checked);
        click(d, "pushButton_OK");
    });
    dialog.execPlayer(PlayersDatabase::instance()->playerById(kAnna));
    // 99 is a sentinel: seeing 0 afterwards shows rfid writes its out value even when it returns
    // false.
    uint nTag = 99;
    QVERIFY(!dialog.player().rfid(kJuniors, nTag));
    QCOMPARE(nTag, 0u);
    // The stored person still holds tag 7: the dialog works on its own copy.
    QCOMPARE(PlayersDatabase::instance()->rfidId(kAnna, kJuniors), 7u);
}

// There are three picture outcomes: a clear stores kPictureNone, an upload stores the chosen path,
// and an untouched picture box leaves sPictureSource empty, which keeps it apart from a clear.
void TestPlayerDetailsDialog::pictureClearAndUpload()
{
    const QString sImage = pWorkDir->filePath("face.png");
    // A real 8×8 PNG (the format follows the suffix), so the file dialog and Picture have a file
    // to load.
    QImage(8, 8, QImage::Format_RGB32).save(sImage);
    Player* pAnna = PlayersDatabase::instance()->playerById(kAnna);
    {
        PlayerDetailsDialog dialog(nullptr);
        runOk(dialog, pAnna, [](PlayerDetailsDialog* d) { click(d, "pushButton_ClearPicture"); });
        QCOMPARE(dialog.player().sPictureSource, QString::fromLatin1(Player::kPictureNone));
    }
    {
        PlayerDetailsDialog dialog(nullptr);
        runOk(dialog, pAnna, [&](PlayerDetailsDialog* d) {
            // Queued before the upload click, because that click opens the file dialog modally
            // inside the outer handler.
            onNextModal<QFileDialog>([&](QFileDialog* f) { chooseFile(f, sImage); });
            click(d, "pushButton_UploadPicture");
            // The Picture widget already shows the chosen file before OK is pressed.
            QCOMPARE(d->findChild<Picture*>()->fileName(), sImage);
        });
        QCOMPARE(dialog.player().sPictureSource, sImage);
    }
    PlayerDetailsDialog untouched(nullptr);
    runOk(untouched, pAnna, [](PlayerDetailsDialog*) {});
    QCOMPARE(untouched.player().sPictureSource, QString());
}

void TestPlayerDetailsDialog::sizesRoundTripThroughTheOtherSystem_data()
{
    QTest::addColumn<bool>("bStoredMetric");
    QTest::newRow("metric sizes, imperial dialog") << true;
    QTest::newRow("imperial sizes, metric dialog") << false;
}

void TestPlayerDetailsDialog::sizesRoundTripThroughTheOtherSystem()
{
    // Each row stores the sizes in one system and edits the person in the other, through the admin
    // centre as a user would.
    QFETCH(bool, bStoredMetric);
    PlayersDatabase* pDatabase = PlayersDatabase::instance();
    Player* pAnna = pDatabase->playerById(kAnna);
    if (bStoredMetric) {
        pAnna->setHeightCm(180);
        pAnna->setWeightKg(70);
    } else {
        // 6 ft 0 in is stored as 72 inches (6 × 12), which the check below looks for in the file.
        pAnna->setHeightFeetInches(6, 0);
        pAnna->setWeightLbs(200);
    }
    // Saved so that the file, not just memory, holds the sizes being compared.
    QVERIFY(pDatabase->savePlayer(pAnna));
    const QByteArray before = readFileBytes(pAnna->sFilePath);
    QVERIFY(before.contains(bStoredMetric ? "Height_cm=\"180\"" : "Height_inches=\"72\""));

    // Through the centre: only the note changes, in the other unit system.
    setMetric(!bStoredMetric);
    // The persons list fills only after the groups are refreshed and Juniors is clicked. The group
    // id is compared against column 2 of the centre's tree, and row 0 of the persons list is Anna.
    AdminCenter center(nullptr);
    center.onRefreshGroups_slot();
    QTreeWidget* pGroups = child<QTreeWidget>(&center, "treeWidget_Groups");
    QTreeWidgetItemIterator it(pGroups);
    for (; *it; ++it)
        if ((*it)->text(2).toUInt() == kJuniors)
            emit pGroups->itemClicked(*it, 0);
    QTreeWidget* pPersons = child<QTreeWidget>(&center, "treeWidget_Players");
    onNextModal<PlayerDetailsDialog>([](PlayerDetailsDialog* d) {
        // The note is changed through plainTextEdit_note, a field separate from
        // lineEdit_NotePersonal, so the save has a real change to write.
        child<QPlainTextEdit>(d, "plainTextEdit_note")->setPlainText(QStringLiteral("fast"));
        click(d, "pushButton_OK");
    });
    emit pPersons->itemDoubleClicked(pPersons->topLevelItem(0), 0);

    const QByteArray after = readFileBytes(pDatabase->playerById(kAnna)->sFilePath);
    QVERIFY(after.contains("fast"));
    // Each size attribute is in the file after the edit exactly when it was before: no converted
    // value is added and the stored one is not lost.
    for (const char* size : {"Height_cm=\"180\"", "Weight_kg=\"70\"", "Height_inches=\"72\"", "Weight_lbs=\"200\""})
        QCOMPARE(after.contains(size), before.contains(size));
}

QTEST_MAIN(TestPlayerDetailsDialog)
#include "tst_playerdetailsdialog.moc"
