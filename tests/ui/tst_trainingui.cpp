// The training commands (NEW, OPEN, SAVE, EXPORT REPORT, the date label) and
// the main window's RESET PERSONS, RESET DATA, exit question and kept layout,
// over the real window, training handler and persons database.

#include "../admin/selectionfixture.h"
#include "componentwiring.h"
#include "grouppersondialog.h"
#include "mainwindow.h"
#include "messageboxanswerer.h"
#include "playersselector_tree.h"
#include "servicesfixture.h"
#include "testworkdir.h"
#include "trainingui.h"

#include <applicationstatehandler.h>
#include <groupplayercombidlist.h>
#include <playersdatabase.h>
#include <rfidmanager.h>
#include <runfactory.h>
#include <systempreferencies.h>
#include <templateeditor.h>
#include <traininghandler.h>
#include <trainingplayeritem.h>
#include <trainingplayershandler.h>

#include <QAction>
#include <QDesktopServices>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSettings>
#include <QScreen>
#include <QSignalSpy>
#include <QSplitter>
#include <QtTest>

#include <functional>
#include <memory>

using namespace selectionfixture;

namespace {
// Collects the box's button texts in the order the box itself lists them, so exitQuestion can
// compare the offered choices as a whole, for example {"EXIT", "CANCEL"}.
QStringList buttonTexts(QMessageBox* pBox)
{
    QStringList l;
    for (QAbstractButton* b : pBox->buttons())
        l << b->text();
    return l;
}

// Refuses every file dialog shown while it lives and counts them; unlike a
// one-shot helper it does not linger to meet a dialog of a later test.
class FileDialogRefuser : public QObject
{
public:
    // The number of file dialogs refused so far; openAsksOnlyWithPersons compares it with nDialogs
    // to tell whether OPEN got as far as asking for a file.
    int nShown = 0;
    FileDialogRefuser()
    {
        // Polls the active modal widget every 20 ms and rejects it only when it is a QFileDialog,
        // so message boxes shown in between are left to the MessageBoxAnswerer.
        connect(&oTimer, &QTimer::timeout, this, [this] {
            if (auto* pDialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                ++nShown;
                pDialog->reject();
            }
        });
        oTimer.start(20);
    }

private:
    // Held by value, so the polling stops as soon as the refuser goes out of scope at the end of
    // its test.
    QTimer oTimer;
};

// Receives the URLs the desktop would open, in place of the desktop.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    // Every URL handed to open, in arrival order; openReports expects one entry after a chosen
    // file and still one after a cancelled dialog.
    QList<QUrl> lUrls;
public slots:
    // Named as the slot of QDesktopServices::setUrlHandler for the file scheme, so the desktop's
    // opening of a local file lands here instead.
    void open(const QUrl& url) { lUrls << url; }
};
} // namespace

// init builds a new work directory, cleared settings, database, training handler and wired main
// window for every test, and cleanup takes them all down again, so no test sees the state another
// one left.
class TestTrainingUI : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void newAsksOnlyWithEdits_data();
    void newAsksOnlyWithEdits();
    void saveQuestionsAndCodes();
    void openKeepsAnExistingName();
    void nothingQueuedRunsWhileOpenWorks();
    void openAsksOnlyWithPersons_data();
    void openAsksOnlyWithPersons();
    void openReports();
    void chosenNameExtension_data();
    void chosenNameExtension();
    void exportProposal();
    void dateLabel();
    void resetPersonsAndResetData();
    void resetDataAsksWhenRunsExist();
    void exitQuestion_data();
    void exitQuestion();
    void layoutKeptAcrossStarts();
    void resultsBarKeptWithoutTheClosingSequence();

private:
    // The persons of the current training, as the handler owns them; valid only between init and
    // cleanup.
    TrainingPlayersHandler* persons() const { return pHandler->trainingPlayersHandler(); }
    TrainingUI* commands() const { return pWindow->trainingUI(); }
    // Fills the template name and puts two persons of kJuniors into the training, then checks that
    // the application now counts as edited, which the NEW, OPEN, SAVE and exit tests need before
    // any save question can appear.
    void choosePersons(const QString& sTemplateName);

    // Created first in init and released last in cleanup, after the services that read and wrote
    // inside it are gone.
    std::unique_ptr<servicesfixture::GuardedWorkDir> pWorkDir;
    TrainingHandler* pHandler = nullptr;
    MainWindow* pWindow = nullptr;
};

void TestTrainingUI::initTestCase()
{
    Q_INIT_RESOURCE(resources);
    // Registered so QSignalSpy and queued connections can carry these two types in signal
    // arguments.
    qRegisterMetaType<AppState::TAppStateFlags>("AppState::TAppStateFlags");
    qRegisterMetaType<GroupPlayerCombIdList>("GroupPlayerCombIdList");
}

void TestTrainingUI::init()
{
    pWorkDir = std::make_unique<servicesfixture::GuardedWorkDir>();
    // Stored settings are wiped so that a window position or splitter size kept by an earlier test
    // (see layoutKeptAcrossStarts) cannot place this test's window.
    QSettings(QStringLiteral("HalvoSport"), QStringLiteral("KVX")).clear();
    QVERIFY(writeFiles(pWorkDir->filePath("groups.grp"), pWorkDir->filePath("persons")));
    ApplicationStateHandler* pState = ApplicationStateHandler::instance();
    SystemPreferencies::instance()->load();
    // The database reads the group file and persons folder written just before; preferences are
    // loaded first, ahead of the handler and window that are created next.
    PlayersDatabase::instance()->loadFrom(pWorkDir->filePath("groups.grp"), pWorkDir->filePath("persons"));
    pHandler = TrainingHandler::instance();
    pWindow = new MainWindow;

    // The composition root's own rows that these commands travel on.
    ComponentWiring wiring;
    // The same connections the application makes are made here, so the commands under test travel
    // their real paths; failedCount of 0 then checks that every one of them was made.
    wiring.connectApplicationState(pState, pHandler, pWindow, PlayersDatabase::instance());
    wiring.connectPersonsData(PlayersDatabase::instance(), RFIDManager::instance(), pWindow->playersSelector(),
                              persons());
    wiring.connectAdminCenter(PlayersDatabase::instance(), pWindow->adminCenter());
    wiring.connectTrainingCommands(pWindow, pHandler, SystemPreferencies::instance());
    wiring.connectTemplate(pWindow->templateEditor(), pHandler, pWindow->trainingRenderer(), pWindow->playersTable());
    QCOMPARE(wiring.failedCount(), 0);
    pWindow->show();
    QCOMPARE(pWindow->init(), 2);
    // The selector is refreshed so it shows the persons just loaded, and the state is reset so
    // each test starts from the same application state, whatever the setup left behind.
    pWindow->playersSelector()->onRefresh_slot();
    pState->reset();
}

void TestTrainingUI::cleanup()
{
    // Torn down in reverse order of creation: window, handler, the remaining singletons, and last
    // the work directory they used.
    delete pWindow;
    pWindow = nullptr;
    delete pHandler;
    pHandler = nullptr;
    servicesfixture::deleteServices();
    pWorkDir.reset();
}

void TestTrainingUI::choosePersons(const QString& sTemplateName)
{
    pWindow->findChild<QLineEdit*>("lineEdit_Name")->setText(sTemplateName);
    GroupPlayerCombIdList lList;
    lList.addPlayer(kJuniors, kAnna);
    lList.addPlayer(kJuniors, kBob);
    persons()->setPlayers(lList, false);
    QVERIFY(ApplicationStateHandler::instance()->isEdit());
}

// ---------------------------------------------------------------------------

void TestTrainingUI::newAsksOnlyWithEdits_data()
{
    // bEdited picks between choosing persons and merely opening a file; lAnswers are the answers
    // given in order; bCleared is the expected bClear flag afterwards; sLastText is how the last
    // message seen must end.
    QTest::addColumn<bool>("bEdited");
    QTest::addColumn<QString>("sTemplateName");
    QTest::addColumn<QStringList>("lAnswers");
    QTest::addColumn<bool>("bCleared");
    QTest::addColumn<QString>("sLastText");
    QTest::newRow("no edits: at once") << false << "" << QStringList() << true << "";
    QTest::newRow("No") << true << "" << QStringList{"&No"} << true << "Do you want to save current training?";
    QTest::newRow("Cancel stops") << true << "" << QStringList{"Cancel"} << false
                                  << "Do you want to save current training?";
    // Yes finds no template name to save under, OK dismisses that warning, and NEW stops with the
    // training kept.
    QTest::newRow("Yes without template name")
        << true << "" << QStringList{"&Yes", "OK"} << false << "Please enter template name.";
    // Yes was the answer to whether to save: the save asks no second time.
    QTest::newRow("Yes saves, asked once")
        << true << "Flying 20" << QStringList{"&Yes"} << true << "Do you want to save current training?";
}

void TestTrainingUI::newAsksOnlyWithEdits()
{
    QFETCH(bool, bEdited);
    QFETCH(QString, sTemplateName);
    QFETCH(QStringList, lAnswers);
    QFETCH(bool, bCleared);
    QFETCH(QString, sLastText);
    // A save lands under the group's folder and the template's folder, named group_template.trn:
    // for group Club and template "Flying 20" that is Club/Flying 20/Club_Flying 20.trn.
    const QString sSaved = SystemPreferencies::instance()->trainingsDir() + "/Club/Flying 20/Club_Flying 20.trn";
    if (bEdited)
        choosePersons(sTemplateName);
    else
        ApplicationStateHandler::instance()->onOpenFile_slot(QStringLiteral("x.trn"));
    MessageBoxAnswerer answerer;
    for (QString sAnswer : lAnswers)
        answerer.answer(sAnswer.remove('&'));
    commands()->onActionNew_click_slot();
    QCOMPARE(answerer.seen().size(), lAnswers.size());
    if (!lAnswers.isEmpty())
        QVERIFY2(answerer.seen().last().endsWith(sLastText), qPrintable(answerer.seen().last()));
    QCOMPARE(ApplicationStateHandler::instance()->stateFlags().bClear, bCleared);
    // The two persons remain only when NEW stopped on an edited training: the rows "Cancel stops"
    // and "Yes without template name".
    QCOMPARE(persons()->playerCount(), bCleared || !bEdited ? 0 : 2);
    // Only the row that has a template name can write a file, and it does so after a single Yes.
    QCOMPARE(QFileInfo::exists(sSaved), !sTemplateName.isEmpty());
}

void TestTrainingUI::saveQuestionsAndCodes()
{
    MessageBoxAnswerer answerer;
    pWindow->findChild<QLineEdit*>("lineEdit_Name")->setText(QStringLiteral("Flying 20"));
    answerer.answer(QStringLiteral("OK"));
    // A template name but no persons: the save is refused with a warning, answered by OK, and
    // returns false.
    QVERIFY(!commands()->saveTraining());
    QVERIFY(answerer.seen().last().endsWith("Unable to save training|Please add persons."));

    choosePersons(QStringLiteral("Flying 20"));
    answerer.answer(QStringLiteral("No"));
    // No to the confirmation returns false, writes nothing and leaves the training edited.
    QVERIFY(!commands()->saveTraining());
    QCOMPARE(answerer.seen().last(), QStringLiteral("|Save training|Would you like to save the training?\nClub_Flying 20.trn"));
    QVERIFY(!QFileInfo::exists("trainings/Club/Flying 20/Club_Flying 20.trn"));
    QVERIFY(ApplicationStateHandler::instance()->isEdit());

    answerer.answer(QStringLiteral("Yes"));
    // Yes through the menu slot writes the file, clears the edited state and sets bSave.
    commands()->onActionSave_click_slot();
    QVERIFY(QFileInfo::exists(SystemPreferencies::instance()->trainingsDir() + "/Club/Flying 20/Club_Flying 20.trn"));
    QVERIFY(!ApplicationStateHandler::instance()->isEdit());
    QVERIFY(ApplicationStateHandler::instance()->stateFlags().bSave);
}

void TestTrainingUI::openKeepsAnExistingName()
{
    // The upper-case extension belongs to an existing file, so OPEN must pass the name on as it is
    // and not as abc.TRN.trn.
    QVERIFY(writeFileBytes(pWorkDir->filePath("abc.TRN"), "<Training/>"));
    QSignalSpy opened(commands(), &TrainingUI::onOpenTrainingFromFile_signal);
    onNextModal<QFileDialog>([this](QFileDialog* pDialog) {
        chooseFile(pDialog, pWorkDir->filePath("abc.TRN"));
    });
    QVERIFY(commands()->openTrainingFile());
    QCOMPARE(opened.count(), 1);
    QCOMPARE(opened.first().first().toString(), pWorkDir->filePath("abc.TRN"));

    onNextModal<QFileDialog>([](QFileDialog* pDialog) { pDialog->reject(); });
    // A rejected dialog makes openTrainingFile return false and emits nothing more, so the count
    // stays at 1.
    QVERIFY(!commands()->openTrainingFile());
    QCOMPARE(opened.count(), 1);
}

void TestTrainingUI::nothingQueuedRunsWhileOpenWorks()
{
    // OPEN shows the busy cursor while it applies the template and reads the
    // persons: a timer or queued signal run in between would meet half a training.
    choosePersons(QStringLiteral("Flying 20"));
    const QString sPath = pWorkDir->filePath("club.trn");
    // Saved directly through the handler, so the file holds the two persons the reopened training
    // must show.
    QVERIFY(pHandler->saveTraining(sPath));

    bool bOpenReturned = false;
    bool bRan = false;
    bool bRanAfterOpen = false;
    // Posted before OPEN starts; it may run only once the event loop is reached after
    // openTrainingFile has returned, which bRanAfterOpen records.
    QMetaObject::invokeMethod(
        this,
        [&] {
            bRan = true;
            bRanAfterOpen = bOpenReturned;
        },
        Qt::QueuedConnection);
    QVERIFY(pHandler->openTrainingFile(sPath));
    bOpenReturned = true;
    // QTRY_VERIFY spins the event loop until the queued call has run.
    QTRY_VERIFY(bRan);
    QVERIFY(bRanAfterOpen);
    QCOMPARE(persons()->playerCount(), 2);
}

void TestTrainingUI::openAsksOnlyWithPersons_data()
{
    QTest::addColumn<bool>("bPersons");
    QTest::addColumn<QStringList>("lAnswers");
    // nDialogs is how many file dialogs OPEN is expected to reach; bSaveFails blocks the save's
    // folder so the save after Yes fails.
    QTest::addColumn<int>("nDialogs");
    QTest::addColumn<bool>("bSaved");
    QTest::addColumn<bool>("bSaveFails");
    QTest::newRow("edited, no persons: no question") << false << QStringList() << 1 << false << false;
    QTest::newRow("No: opens without saving") << true << QStringList{"No"} << 1 << false << false;
    QTest::newRow("Cancel stops") << true << QStringList{"Cancel"} << 0 << false << false;
    // Saved without a second question, then the file is chosen.
    QTest::newRow("Yes: saves, then opens") << true << QStringList{"Yes"} << 1 << true << false;
    // The save fails after Yes (its folder cannot be made): nothing is
    // opened over the training that is not in its file.
    QTest::newRow("Yes, save fails: stops") << true << QStringList{"Yes", "OK"} << 0 << false << true;
}

void TestTrainingUI::openAsksOnlyWithPersons()
{
    QFETCH(bool, bPersons);
    QFETCH(QStringList, lAnswers);
    QFETCH(bool, bSaveFails);
    if (bPersons)
        choosePersons(QStringLiteral("Flying 20"));
    else
        ApplicationStateHandler::instance()->setEdited(true);
    QVERIFY(ApplicationStateHandler::instance()->isEdit());
    // A file where the group's folder of trainings would be.
    if (bSaveFails)
        QVERIFY(writeFileBytes(SystemPreferencies::instance()->trainingsDir() + "/Club", "x"));

    MessageBoxAnswerer answerer;
    answerer.answerAll(lAnswers);
    // Every file dialog is refused, so OPEN never loads anything and the training on screen can be
    // checked afterwards.
    FileDialogRefuser dialogs;
    commands()->onActionOpen_click_slot();

    QCOMPARE(answerer.seen().size(), lAnswers.size());
    if (!lAnswers.isEmpty())
        QCOMPARE(answerer.seen().first(), QStringLiteral("|New Training|Do you want to save current training?"));
    if (bSaveFails) {
        QVERIFY2(answerer.seen().last().startsWith(QLatin1String("|Unable ta save training|")),
                 qPrintable(answerer.seen().last()));
        QUENDAL_VERIFY_LOGGED(*pWorkDir, {QStringLiteral("cannot create trainings/Club/Flying 20"),
                                          QStringLiteral("cannot open trainings/Club/Flying 20/Club_Flying 20.trn")});
    }
    QTEST(dialogs.nShown, "nDialogs");
    // The training on screen stays while no file was chosen; it is in its file
    // only when the trainer said to save it.
    QFETCH(bool, bSaved);
    QCOMPARE(QFileInfo::exists(SystemPreferencies::instance()->trainingsDir() + "/Club/Flying 20/Club_Flying 20.trn"),
             bSaved);
    // The training stays edited unless it was saved.
    QCOMPARE(ApplicationStateHandler::instance()->isEdit(), !bSaved);
    // No file was chosen in any row, so the persons on screen are exactly the ones set up before
    // OPEN.
    QCOMPARE(persons()->playerCount(), bPersons ? 2 : 0);
}

void TestTrainingUI::openReports()
{
    UrlCatcher catcher;
    // From here until the unset at the end, QDesktopServices hands file URLs to the catcher
    // instead of the desktop.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    const QString sReport = SystemPreferencies::instance()->exportDir() + "/done.xlsx";
    QVERIFY(QDir().mkpath(SystemPreferencies::instance()->exportDir()));
    QVERIFY(writeFileBytes(sReport, "x"));
    QString sStartDir;
    onNextModal<QFileDialog>([&](QFileDialog* pDialog) {
        sStartDir = pDialog->directory().absolutePath();
        chooseFile(pDialog, sReport);
    });
    commands()->onActionOpenReports_click_slot();
    // The report dialog opens in the export folder, and the chosen file is handed over as a
    // local-file URL with its absolute path.
    QCOMPARE(sStartDir, QDir(SystemPreferencies::instance()->exportDir()).absolutePath());
    QCOMPARE(catcher.lUrls, QList<QUrl>{QUrl::fromLocalFile(QFileInfo(sReport).absoluteFilePath())});

    // A cancelled dialog opens nothing.
    onNextModal<QFileDialog>([](QFileDialog* pDialog) { pDialog->reject(); });
    commands()->onActionOpenReports_click_slot();
    QCOMPARE(catcher.lUrls.size(), 1);
    // Removed before the catcher is destroyed at the end of this scope.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

void TestTrainingUI::chosenNameExtension_data()
{
    QTest::addColumn<QString>("sName");
    QTest::addColumn<QString>("sExtension");
    QTest::addColumn<bool>("bKeepExisting");
    QTest::addColumn<QString>("sResult");
    // With bKeepExisting, a name is kept as typed when it already ends in the lower-case extension
    // or names an existing file; otherwise the extension is appended, so def.TRN, which does not
    // exist, becomes def.TRN.trn; an export never keeps, so abc.XLSX becomes abc.XLSX.xlsx.
    QTest::newRow("open: missing") << "abc" << ".trn" << true << "abc.trn";
    QTest::newRow("open: has it") << "abc.trn" << ".trn" << true << "abc.trn";
    QTest::newRow("open: exists as named") << "abc.TRN" << ".trn" << true << "abc.TRN";
    QTest::newRow("open: upper case, missing") << "def.TRN" << ".trn" << true << "def.TRN.trn";
    QTest::newRow("export: upper case") << "abc.XLSX" << ".xlsx" << false << "abc.XLSX.xlsx";
}

void TestTrainingUI::chosenNameExtension()
{
    // abc.TRN is written before each row so that the "exists as named" row finds it.
    QVERIFY(writeFileBytes(pWorkDir->filePath("abc.TRN"), "x"));
    QFETCH(QString, sName);
    QFETCH(QString, sExtension);
    QFETCH(bool, bKeepExisting);
    QTEST(TrainingUI::withExtension(sName, sExtension, bKeepExisting), "sResult");
}

void TestTrainingUI::exportProposal()
{
    const QString sDir = SystemPreferencies::instance()->exportDir() + "/";
    // Nothing known (no group, no template name, no date announced yet).
    TrainingUI fresh(nullptr, nullptr);
    QCOMPARE(fresh.proposedReportPath(), sDir + "report.xlsx");

    pWindow->findChild<QLineEdit*>("lineEdit_Name")->setText(QStringLiteral("Flying 30"));
    // Emitting the commit signal on the window's commands changes what the separate fresh object
    // proposes too: the template name becomes the report name.
    emit pWindow->trainingUI()->onCommitAllData_signal();
    QCOMPARE(fresh.proposedReportPath(), sDir + "Flying 30.xlsx");

    choosePersons(QStringLiteral("Flying 30"));
    commands()->onSetTrainingDataTime_slot(QDateTime(QDate(2024, 5, 17), QTime(9, 30)), true);
    // With a group and an announced date, the parts are joined by '-' and the date is written
    // yyyy_MM_dd_hh_mm: Club-Flying 30-2024_05_17_09_30.xlsx.
    QCOMPARE(commands()->proposedReportPath(), sDir + "Club-Flying 30-2024_05_17_09_30.xlsx");

    // Through the dialog: the proposal is offered, the chosen name gets its extension.
    QSignalSpy exported(commands(), &TrainingUI::onExportDataToXLSToFile_signal);
    QString sOffered;
    onNextModal<QFileDialog>([&sOffered, this](QFileDialog* pDialog) {
        // The dialog's preselected file is the proposal; the file actually chosen is "mine",
        // without any extension.
        sOffered = pDialog->selectedFiles().value(0);
        chooseFile(pDialog, pWorkDir->filePath("mine"));
    });
    commands()->onActionExportToXLS_click_slot();
    QCOMPARE(QFileInfo(sOffered).fileName(), QStringLiteral("Club-Flying 30-2024_05_17_09_30.xlsx"));
    QCOMPARE(exported.count(), 1);
    // The chosen name reaches the export signal with .xlsx appended.
    QVERIFY(exported.first().first().toString().endsWith("/mine.xlsx"));
}

void TestTrainingUI::dateLabel()
{
    auto* pLabel = pWindow->findChild<QLabel*>("label_TrainingDateTime");
    const QDateTime oDate(QDate(2024, 5, 17), QTime(9, 30));
    commands()->onSetTrainingDataTime_slot(oDate, true);
    // When the second argument is true the label shows the date as dd.MM.yyyy hh:mm.
    QCOMPARE(pLabel->text(), QStringLiteral("17.05.2024 09:30"));
    commands()->onSetTrainingDataTime_slot(oDate.addDays(1), false);
    // When it is false the label is blanked to a single space, yet the date passed in is still
    // kept.
    QCOMPARE(pLabel->text(), QStringLiteral(" "));
    // The report name still carries the moment of the clear.
    QVERIFY(commands()->proposedReportPath().endsWith("2024_05_18_09_30.xlsx"));
}

void TestTrainingUI::resetPersonsAndResetData()
{
    MessageBoxAnswerer answerer;
    // No runs and nothing running: RESET DATA asks nothing.
    pWindow->findChild<QPushButton*>("pushButton_ResetMeassurement")->click();
    // The RESET DATA button is clicked with no runs present, and no question is expected.
    QCOMPARE(answerer.seen(), QStringList());

    choosePersons(QStringLiteral("Flying 20"));
    // The selector is given the training's persons, so the GROUPS / PERSONS check below shows
    // whether it was reloaded after the reset.
    pWindow->playersSelector()->onSelectGroupPlayers_slot(persons()->groupPlayerCombIds());
    // Answers the RESET PERSONS question, whose button text is matched here in upper case.
    answerer.answer(QStringLiteral("YES"));
    pWindow->findChild<QPushButton*>("pushButton_ResetPersons")->click();
    QCOMPARE(answerer.seen().size(), 1);
    QVERIFY(answerer.seen().first().startsWith("Reset Persons|"));
    QCOMPARE(persons()->playerCount(), 0);

    // GROUPS / PERSONS shows the window, reloaded from the (now empty) training.
    pWindow->findChild<QPushButton*>("pushButton_GroupPerson")->click();
    QVERIFY(pWindow->groupPersonDialog()->isVisible());
    // The selector was reloaded from the emptied training, so nothing in it remains selected.
    QVERIFY(pWindow->playersSelector()->currentSelection().isEmpty());
}

void TestTrainingUI::resetDataAsksWhenRunsExist()
{
    choosePersons(QStringLiteral("Flying 20"));
    TrainingPlayerItem* pAnna = persons()->playerItemById(kAnna);
    QVERIFY(pAnna);
    // One run for Anna is enough to make RESET DATA ask first.
    QVERIFY(pAnna->addRun(createRun(persons(), pHandler->getTemplateParams())));
    QSignalSpy reset(pWindow, SIGNAL(onResetMeassurement_signal()));
    auto* pButton = pWindow->findChild<QPushButton*>("pushButton_ResetMeassurement");

    MessageBoxAnswerer answerer;
    answerer.answer(QStringLiteral("No"));
    pButton->click();
    QCOMPARE(answerer.seen(), QStringList{"Reset Data|Do you want to reset all measured data?|"});
    // No leaves the run in place and emits no reset.
    QCOMPARE(reset.count(), 0);
    QCOMPARE(persons()->totalRunCount(), 1);

    answerer.answer(QStringLiteral("Yes"));
    pButton->click();
    QCOMPARE(reset.count(), 1);
    QCOMPARE(persons()->totalRunCount(), 0);
    // Yes emits the reset once and removes every run, while both persons stay in the training.
    QCOMPARE(persons()->playerCount(), 2);
}

void TestTrainingUI::exitQuestion_data()
{
    QTest::addColumn<bool>("bEdited");
    QTest::addColumn<QString>("sAnswer"); // "Escape" presses the key
    QTest::addColumn<QStringList>("lButtons");
    QTest::addColumn<bool>("bCloses");
    const QStringList plain{"EXIT", "CANCEL"};
    const QStringList edited{"SAVE AND EXIT", "EXIT, NO SAVING", "CANCEL"};
    // Without edits the box offers two buttons and Escape counts as EXIT; with edits it offers
    // three, and Escape or closing the box keeps the window open.
    QTest::newRow("no edits, EXIT") << false << "EXIT" << plain << true;
    QTest::newRow("no edits, Escape exits") << false << "Escape" << plain << true;
    QTest::newRow("no edits, CANCEL") << false << "CANCEL" << plain << false;
    QTest::newRow("edits, Escape keeps the training") << true << "Escape" << edited << false;
    QTest::newRow("edits, CANCEL") << true << "CANCEL" << edited << false;
    QTest::newRow("edits, EXIT, NO SAVING") << true << "EXIT, NO SAVING" << edited << true;
    QTest::newRow("edits, box closed keeps the training") << true << "Close" << edited << false;
    // These two rows give the same first answer; exitQuestion answers the second question with No
    // or Yes according to bCloses.
    QTest::newRow("edits, SAVE AND EXIT, save refused") << true << "SAVE AND EXIT" << edited << false;
    QTest::newRow("edits, SAVE AND EXIT, saved") << true << "SAVE AND EXIT" << edited << true;
}

void TestTrainingUI::exitQuestion()
{
    QFETCH(bool, bEdited);
    QFETCH(QString, sAnswer);
    QFETCH(QStringList, lButtons);
    QFETCH(bool, bCloses);
    if (bEdited)
        choosePersons(QStringLiteral("Flying 20"));

    QStringList lSeenButtons;
    QString sSeen;
    // Records the box's title and text and its buttons, then presses Escape, closes the box, or
    // clicks the button whose text equals the row's answer.
    onNextModal<QMessageBox>([&](QMessageBox* pBox) {
        sSeen = pBox->windowTitle() + '|' + pBox->text();
        lSeenButtons = buttonTexts(pBox);
        if (sAnswer == QLatin1String("Escape")) {
            QTest::keyClick(pBox, Qt::Key_Escape);
            return;
        }
        if (sAnswer == QLatin1String("Close")) {
            pBox->close();
            return;
        }
        for (QAbstractButton* b : pBox->buttons()) {
            if (b->text() == sAnswer)
                b->click();
        }
    });
    // SAVE AND EXIT asks once more; No there keeps the application open.
    MessageBoxAnswerer answerer;
    if (sAnswer == QLatin1String("SAVE AND EXIT"))
        answerer.answer(bCloses ? QStringLiteral("Yes") : QStringLiteral("No"));

    // Closing the window is what brings up the exit question.
    pWindow->close();
    QCOMPARE(sSeen, QStringLiteral("Close Application|Do you want to exit HALVO Quendal?"));
    QCOMPARE(lSeenButtons, lButtons);
    QCOMPARE(pWindow->isVisible(), !bCloses);
    if (!bCloses)
        QCOMPARE(persons()->playerCount(), bEdited ? 2 : 0);
    if (sAnswer == QLatin1String("SAVE AND EXIT")) {
        QCOMPARE(answerer.seen().size(), 1);
        QCOMPARE(QFileInfo::exists(SystemPreferencies::instance()->trainingsDir() + "/Club/Flying 20/Club_Flying 20.trn"),
                 bCloses);
    }
}

void TestTrainingUI::layoutKeptAcrossStarts()
{
    // The window and its splitter's parts at their minimum need a real screen:
    // on a smaller one the window is fitted in and the splitter cannot keep its
    // sizes. The offscreen screen is 800 x 600; CTest runs this under Xvfb too.
    const QRect area = pWindow->screen()->availableGeometry();
    // Skipped on screens too small to hold the window at its requested size.
    if (area.width() < 1450 || area.height() < 950)
        QSKIP("needs a screen of at least 1450 x 950");
    pWindow->resize(1400, 900);
    pWindow->move(40, 30);
    QSplitter* pSplitter = pWindow->findChild<QSplitter*>("splitter");
    QVERIFY(QTest::qWaitForWindowExposed(pWindow));
    pSplitter->setSizes({300, 600, 400});
    // The sizes are read back from the splitter because it may adjust the requested ones; the
    // stored values must match what it actually applied.
    const QList<int> lStored = pSplitter->sizes();
    // The course view made lower than its 250 px, for more persons in sight.
    QSplitter* pResults = pWindow->findChild<QSplitter*>("splitter_Results");
    // The first two parts keep their combined height: the course view gets 160 and the table gets
    // the rest.
    const int nResultsTotal = pResults->sizes().value(0) + pResults->sizes().value(1);
    pResults->setSizes({160, nResultsTotal - 160});
    QCOMPARE(pResults->sizes().value(0), 160);
    pWindow->onCloseApplication_slot(); // the end of the closing sequence stores the layout
    QVERIFY(!pWindow->isVisible());

    QSettings store(QStringLiteral("HalvoSport"), QStringLiteral("KVX"));
    // These settings keys hold what the closing sequence stored, read back directly from the
    // settings store.
    QCOMPARE(store.value("mainwindow_splitter_main_size_0").toInt(), lStored.at(0));
    QCOMPARE(store.value("mainwindow_splitter_results_size_0").toInt(), 160);
    QCOMPARE(store.value("mainwindow_position_x").toInt(), 40);

    MainWindow next;
    // The position is already applied when the window is created; its size and splitters are
    // checked only after it has been shown.
    QCOMPARE(next.pos(), QPoint(40, 30));
    next.show();
    QVERIFY(QTest::qWaitForWindowExposed(&next));
    QCOMPARE(next.size(), QSize(1400, 900));
    QCOMPARE(next.findChild<QSplitter*>("splitter")->sizes(), lStored);
    // The course view's height is kept; the table has the rest of the window.
    QCOMPARE(next.findChild<QSplitter*>("splitter_Results")->sizes().value(0), 160);
}

void TestTrainingUI::resultsBarKeptWithoutTheClosingSequence()
{
    // A logout or a shutdown ends the program by SIGTERM, without the closing
    // sequence: the bar between the course view and the results table is kept
    // all the same, stored when the trainer moved it. It has room to move only
    // on a screen taller than a laptop's (see layoutKeptAcrossStarts).
    const QRect area = pWindow->screen()->availableGeometry();
    if (area.width() < 1450 || area.height() < 950)
        QSKIP("needs a screen of at least 1450 x 950");
    pWindow->resize(1400, 900);
    QVERIFY(QTest::qWaitForWindowExposed(pWindow));
    QSplitter* pResults = pWindow->findChild<QSplitter*>("splitter_Results");
    const int nBefore = pResults->sizes().value(0);

    // Dragged 60 px up with the mouse: a lower course view, more persons in sight.
    QWidget* pHandle = pResults->handle(1);
    // handle(1) is the bar between the splitter's first and second parts.
    const QPoint from = pHandle->rect().center();
    const QPoint to = from - QPoint(0, 60);
    QTest::mousePress(pHandle, Qt::LeftButton, {}, from);
    // The move event is built by hand so that it carries the pressed left button, which the handle
    // needs in order to drag.
    QMouseEvent move(QEvent::MouseMove, to, pHandle->mapToGlobal(to), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pHandle, &move);
    QTest::mouseRelease(pHandle, Qt::LeftButton, {}, to);
    const int nMoved = pResults->sizes().value(0);
    QCOMPARE(nMoved, nBefore - 60);
    const auto stored = [] {
        return QSettings(QStringLiteral("HalvoSport"), QStringLiteral("KVX")).value("mainwindow_splitter_results_size_0");
    };
    // Waits in case the size is stored only some time after the drag.
    QTRY_COMPARE(stored().toInt(), nMoved);

    // Gone without onCloseApplication_slot, as SIGTERM ends the program.
    delete pWindow;
    // Nulled so that cleanup's delete does nothing a second time.
    pWindow = nullptr;
    MainWindow next;
    next.show();
    QVERIFY(QTest::qWaitForWindowExposed(&next));
    // The new window takes the bar's position from the value stored during the drag alone.
    QCOMPARE(next.findChild<QSplitter*>("splitter_Results")->sizes().value(0), nMoved);
}

QTEST_MAIN(TestTrainingUI)
#include "tst_trainingui.moc"
