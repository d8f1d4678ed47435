/*
 * Qt Test case that drives saving, listing, loading and deleting course templates through a real
 * MainWindow, plus the note and the Picture widget. Each test gets a fresh work directory and
 * services in init(). Tests that need stored templates write them before calling makeWindow(), and
 * the templates tree then shows them. Message boxes are answered in advance by a
 * MessageBoxAnswerer, which also records the text of each box it sees. A QSignalSpy on the
 * editor's onApplyTemplate_signal records every template handed to the training. cleanup()
 * destroys these objects in the reverse order of their creation.
 */
#include "applicationstatehandler.h"
#include "mainwindow.h"
#include "messageboxanswerer.h"
#include "picture.h"
#include "servicesfixture.h"
#include "systempreferencies.h"
#include "templatedialog.h"
#include "templateeditor.h"
#include "templatenotedialog.h"
#include "testworkdir.h"

#include <QAction>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolBar>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

// Template files: their names, the save, replace, load and delete questions,
// the templates list, and the note and picture of the template.
namespace {

const QString kFixtures = QStringLiteral(QUENDAL_TEST_DATA "/templates");

// Builds a two-gate common run from gate 0 to gate 9 with one segment of 30, which is also the
// total. Only the name and nRuns vary, so a test can tell stored copies apart by nRuns.
TemplateParams courseTemplate(const QString& name, int nRuns)
{
    TemplateParams t(SystemPreferencies::instance()->templatesDir());
    t.setName(name);
    t.setNrOfStation(2);
    t.setGateId(0, 0);
    t.setGateId(1, 9);
    t.setDistance(0, 30);
    t.setTotalDistance(30);
    t.setRunType(Training::RunType_Common);
    t.setStartType(Training::StartType_Normal);
    t.setNrOfRuns(nRuns);
    return t;
}

// Collects the text of column c from every top-level row, in row order. In the templates tree,
// column 0 holds the template name and column 1 holds the absolute file path.
QStringList column(const QTreeWidget* tree, int c)
{
    QStringList texts;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        texts << tree->topLevelItem(i)->text(c);
    return texts;
}

QString hex(const QByteArray& utf8)
{
    // qChecksum over the UTF-8 bytes, printed in lower-case hex with no leading zeros. It is
    // compared with the tail of a rewritten file name.
    return QString::number(qChecksum(utf8.constData(), static_cast<uint>(utf8.size())), 16);
}

} // namespace

// Every fixture is held in a unique_ptr so that cleanup() can destroy them in a fixed order, which
// the window and the spy depend on.
class TestTemplateDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void fileNames_data();
    void fileNames();
    void saveAsksAndWrites();
    void saveQuestionsRefused();
    void failedWriteIsReported();
    void listSortedWithoutApplyingSettings();
    void loadFillsAndClosesTheDialog();
    void loadOfAVanishedFileChangesNothing();
    void deleteAsks();
    void noteDialogCancelAndOk();
    void noteAndPicture();
    void pictureBoxRecordsTheChoice();
    void pictureBoxDrawsScaled_data();
    void pictureBoxDrawsScaled();
    void pictureBoxDecodesOnceAndFollowsResizes();

private:
    // Builds the window and attaches the spy to its editor, then resets the application state so
    // that the window's own start-up does not count as an edit.
    void makeWindow();
    TemplateEditor* editor() const { return pWindow->templateEditor(); }
    // findChild returns the first TemplateDialog under the window; the tests assume there is only
    // one.
    TemplateDialog* dialog() const { return pWindow->findChild<TemplateDialog*>(); }
    QTreeWidget* tree() const { return dialog()->templatesTree(); }
    QAction* saveAction() const
    {
        // The action is found by its visible text, so a renamed action stops the whole run at the
        // qFatal below. The return after it only satisfies the non-void function.
        for (QAction* action : pWindow->findChildren<QAction*>())
            if (action->text() == QLatin1String("SAVE TEMPLATE"))
                return action;
        qFatal("no SAVE TEMPLATE action");
        return nullptr;
    }
    QString templatesDir() const { return SystemPreferencies::instance()->templatesDir(); }
    void writeTemplate(const QString& fileName, const TemplateParams& t)
    {
        // The write goes through a local copy because t is const. If QCOMPARE fails here, it
        // returns only from this helper; the calling test keeps running but is already marked
        // failed.
        TemplateParams copy = t;
        QCOMPARE(copy.saveToFile(templatesDir() + QLatin1Char('/') + fileName), Result::Done);
    }
    void typeName(const QString& name)
    {
        auto* edit = pWindow->findChild<QLineEdit*>(QStringLiteral("lineEdit_Name"));
        edit->setText(name);
        // setText does not emit editingFinished, so the signal is emitted by hand; that is what
        // makes the editor take the name.
        emit edit->editingFinished();
    }
    // An out-of-range row gives a null item, which clears the current selection.
    void selectRow(int row) { tree()->setCurrentItem(tree()->topLevelItem(row)); }

    std::unique_ptr<servicesfixture::GuardedWorkDir> pWorkDir;
    std::unique_ptr<servicesfixture::OwnedServices> pServices;
    std::unique_ptr<MainWindow> pWindow;
    std::unique_ptr<QSignalSpy> pApplied;
    std::unique_ptr<MessageBoxAnswerer> pAnswerer;
};

// Setting the organisation and application names keeps QSettings away from the real application's
// settings. Registering TemplateParams lets the spy store the signal's argument and lets
// value<TemplateParams>() read it back.
void TestTemplateDialog::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("QuendalTest"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_templatedialog"));
    qRegisterMetaType<TemplateParams>("TemplateParams");
}

// The window is not built here, so that each test can first put files in the templates directory.
// mkpath also succeeds when a directory already exists.
void TestTemplateDialog::init()
{
    pWorkDir = std::make_unique<servicesfixture::GuardedWorkDir>();
    pServices = std::make_unique<servicesfixture::OwnedServices>();
    QVERIFY(QDir().mkpath(templatesDir()));
    QVERIFY(QDir().mkpath(pServices->pPreferences->picturesDir()));
    pAnswerer = std::make_unique<MessageBoxAnswerer>();
}

void TestTemplateDialog::makeWindow()
{
    pWindow = std::make_unique<MainWindow>();
    pApplied = std::make_unique<QSignalSpy>(editor(), SIGNAL(onApplyTemplate_signal(TemplateParams)));
    pServices->pState->reset();
}

void TestTemplateDialog::cleanup()
{
    // The answerer and the spy go before the window, because the spy watches the editor the window
    // owns. The window goes before the services it uses, and the work directory goes last.
    pAnswerer.reset();
    pApplied.reset();
    pWindow.reset();
    pServices.reset();
    pWorkDir.reset();
}

void TestTemplateDialog::fileNames_data()
{
    // The rows show the rule under test. Names made only of letters and digits, including
    // non-ASCII letters, are kept as they are. Any other character becomes an underscore, and the
    // checksum of the name is then appended. "a_b" gets a suffix too, even though it already looks
    // unchanged.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("file");
    // Expected checksums are CRC-16/X.25 values worked out independently.
    QTest::newRow("letters and digits") << "Sprint30" << "Sprint30";
    QTest::newRow("blank") << "Sprint 30" << "Sprint_30348b";
    QTest::newRow("underscore looks unchanged") << "a_b" << "a_b8976";
    QTest::newRow("hyphen") << "sprint-2" << "sprint_2f8d3";
    QTest::newRow("letter outside ASCII") << QString::fromUtf8("Café") << QString::fromUtf8("Café");
    QTest::newRow("letter outside ASCII and blank") << QString::fromUtf8("Café 1") << QString::fromUtf8("Café_1744d");
}

void TestTemplateDialog::fileNames()
{
    QFETCH(QString, name);
    QFETCH(QString, file);
    QCOMPARE(TemplateEditor::templateFileName(name), file);
    // The suffix is checked only when the name was rewritten. The checksum covers the UTF-8 of the
    // original name, so for "Café 1" the two bytes of é are included.
    if (file != name)
        QVERIFY(file.endsWith(hex(name.toUtf8())));
}

void TestTemplateDialog::saveAsksAndWrites()
{
    makeWindow();
    // The surrounding blanks are trimmed before the question and before the file name are made, so
    // the file is Sprint_30348b.tmpl, as in the fileNames rows.
    typeName(QStringLiteral("  Sprint 30 "));
    pWindow->findChild<QSpinBox*>(QStringLiteral("spinBox_NrOfRuns"))->setValue(4);
    // The spy is emptied so that the check below sees only what the save itself applied.
    pApplied->clear();

    pAnswerer->answer(QStringLiteral("Yes"));
    saveAction()->trigger();
    QCOMPARE(pAnswerer->seen(),
             QStringList{QStringLiteral("|Save template|Would you like to save Sprint 30 as a template?")});
    const QString path = templatesDir() + QStringLiteral("/Sprint_30348b.tmpl");
    TemplateParams saved;
    QCOMPARE(saved.loadFromFile(path, false), Result::Done);
    QCOMPARE(saved.name, QStringLiteral("Sprint 30"));
    QCOMPARE(saved.nrOfRuns, 4);
    // A successful save clears the template's modified flag.
    QVERIFY(!editor()->templateParams().isModified());
    QCOMPARE(column(tree(), 0), QStringList{QStringLiteral("Sprint 30")});
    QCOMPARE(column(tree(), 1), QStringList{QFileInfo(path).absoluteFilePath()});
    // The training gets the template as shown, and then a new training begins.
    QVERIFY(!pApplied->isEmpty());
    QVERIFY(pServices->pState->stateFlags().bClear);

    // Saving again asks before replacing; "sprint 30" is another file name.
    pAnswerer->answerAll({QStringLiteral("Yes"), QStringLiteral("Yes")});
    saveAction()->trigger();
    // The list still holds the question from the first save, so mid(1) skips it. clear() below
    // empties the list before the third save.
    QCOMPARE(pAnswerer->seen().mid(1),
             (QStringList{QStringLiteral("|Save template|Would you like to save Sprint 30 as a template?"),
                          QStringLiteral("|Save template|Template Sprint 30 already exists. Do you want to "
                                         "replace it?")}));
    pAnswerer->clear();
    typeName(QStringLiteral("sprint 30"));
    pAnswerer->answer(QStringLiteral("Yes"));
    saveAction()->trigger();
    // Only one question is asked: the case change gives a different file name and checksum, so
    // nothing needs replacing.
    QCOMPARE(pAnswerer->seen().size(), 1);
    // Sorted by file name ignoring case: Sprint_30348b before sprint_30c3b2.
    QCOMPARE(column(tree(), 0), (QStringList{QStringLiteral("Sprint 30"), QStringLiteral("sprint 30")}));
}

void TestTemplateDialog::saveQuestionsRefused()
{
    makeWindow();
    // No name: told so, nothing written, but applied.
    pAnswerer->answer(QStringLiteral("OK"));
    saveAction()->trigger();
    QCOMPARE(pAnswerer->seen(), QStringList{QStringLiteral("|Save template|Please Enter Name")});
    QVERIFY(!pApplied->isEmpty());

    typeName(QStringLiteral("Dash"));
    // Refusing the save question leaves the templates directory empty.
    pAnswerer->answer(QStringLiteral("No"));
    saveAction()->trigger();
    QCOMPARE(QDir(templatesDir()).entryList(QDir::Files), QStringList());

    // Replacing refused: the stored file stays as it was, the training stays.
    writeTemplate(QStringLiteral("Dash.tmpl"), courseTemplate(QStringLiteral("Dash"), 8));
    const QByteArray before = readFileBytes(templatesDir() + QStringLiteral("/Dash.tmpl"));
    // The state is marked as edited first, so the isEdit check at the end shows the refusal did
    // not clear the training.
    pServices->pState->setEdited(true);
    pAnswerer->answerAll({QStringLiteral("Yes"), QStringLiteral("No")});
    saveAction()->trigger();
    // Zero pending answers show that both questions were asked.
    QCOMPARE(pAnswerer->pending(), 0);
    QCOMPARE(readFileBytes(templatesDir() + QStringLiteral("/Dash.tmpl")), before);
    QVERIFY(pServices->pState->isEdit());
}

void TestTemplateDialog::failedWriteIsReported()
{
    makeWindow();
    // A folder where the file belongs: the write cannot succeed.
    QVERIFY(QDir(templatesDir()).mkdir(QStringLiteral("Dash.tmpl")));
    typeName(QStringLiteral("Dash"));
    pServices->pState->setEdited(true);
    // The first answer is for the save question, the second for the error box.
    pAnswerer->answerAll({QStringLiteral("Yes"), QStringLiteral("OK")});
    saveAction()->trigger();
    QCOMPARE(pAnswerer->pending(), 0);
    QCOMPARE(pAnswerer->seen().size(), 2);
    QVERIFY(pAnswerer->seen().at(1).startsWith(QStringLiteral("Save template|Template Dash could not be written")));
    // Not cleared: nothing was saved.
    QVERIFY(pServices->pState->isEdit());
    QUENDAL_VERIFY_LOGGED(*pWorkDir, {QStringLiteral("cannot open data/templates/Dash.tmpl for writing")});
}

void TestTemplateDialog::listSortedWithoutApplyingSettings()
{
    // The list is sorted by file name ignoring case (A, b, c.old, y). c.old is listed despite its
    // extension. d.tmpl (no name) and e.tmpl (not XML) are left out, and the failure to read
    // e.tmpl is logged. So four rows remain.
    writeTemplate(QStringLiteral("b.tmpl"), courseTemplate(QStringLiteral("Bravo"), 1));
    writeTemplate(QStringLiteral("A.tmpl"), courseTemplate(QStringLiteral("Alpha"), 1));
    writeTemplate(QStringLiteral("c.old"), courseTemplate(QStringLiteral("Charlie"), 1));
    writeTemplate(QStringLiteral("d.tmpl"), courseTemplate(QString(), 1)); // no name: left out
    QVERIFY(writeFileBytes(templatesDir() + QStringLiteral("/e.tmpl"), "not a template"));
    QVERIFY(QFile::copy(kFixtures + QStringLiteral("/imperial.tmpl"), templatesDir() + QStringLiteral("/y.tmpl")));
    // Precondition: metric units are in force before the window opens, so the later change can
    // only come from loading.
    QVERIFY(pServices->pPreferences->isMetric());

    makeWindow();
    QCOMPARE(column(tree(), 0), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Bravo"),
                                             QStringLiteral("Charlie"), QStringLiteral("Yards 40")}));
    QVERIFY(tree()->isColumnHidden(1));
    // Opening the list never changes the units in force.
    QVERIFY(pServices->pPreferences->isMetric());

    // Loading the template does.
    selectRow(3);
    // Row 3 is the copied imperial fixture; loading it switches the preferences away from metric.
    dialog()->loadButton()->click();
    QCOMPARE(editor()->templateParams().name, QStringLiteral("Yards 40"));
    QVERIFY(!pServices->pPreferences->isMetric());
    QUENDAL_VERIFY_LOGGED(*pWorkDir, {QStringLiteral("/templates/e.tmpl: Start tag expected")});
}

void TestTemplateDialog::loadFillsAndClosesTheDialog()
{
    writeTemplate(QStringLiteral("Alpha.tmpl"), courseTemplate(QStringLiteral("Alpha"), 7));
    makeWindow();
    // The dialog is shown so that the isVisible checks can tell whether a load closed it.
    dialog()->show();

    // Nothing selected: nothing happens.
    dialog()->loadButton()->click();
    QVERIFY(pApplied->isEmpty());
    QVERIFY(dialog()->isVisible());

    selectRow(0);
    dialog()->loadButton()->click();
    QCOMPARE(pApplied->size(), 1);
    // The signal's only argument is the applied template.
    const TemplateParams applied = pApplied->last().at(0).value<TemplateParams>();
    QCOMPARE(applied.name, QStringLiteral("Alpha"));
    QCOMPARE(applied.nrOfRuns, 7);
    QCOMPARE(pWindow->findChild<QSpinBox*>(QStringLiteral("spinBox_NrOfRuns"))->value(), 7);
    QCOMPARE(pWindow->findChild<QLineEdit*>(QStringLiteral("lineEdit_Name"))->text(), QStringLiteral("Alpha"));
    QVERIFY(!dialog()->isVisible());
    QVERIFY(!pServices->pState->isEdit()); // LOAD does not mark the training

    // A double click loads too, and marks it.
    dialog()->show();
    // The signal is emitted directly instead of simulating a mouse double click.
    emit tree()->itemDoubleClicked(tree()->topLevelItem(0), 0);
    QCOMPARE(pApplied->size(), 2);
    QVERIFY(!dialog()->isVisible());
    QVERIFY(pServices->pState->isEdit());
}

void TestTemplateDialog::loadOfAVanishedFileChangesNothing()
{
    writeTemplate(QStringLiteral("Alpha.tmpl"), courseTemplate(QStringLiteral("Alpha"), 7));
    makeWindow();
    typeName(QStringLiteral("Mine"));
    pWindow->findChild<QSpinBox*>(QStringLiteral("spinBox_NrOfRuns"))->setValue(3);
    pApplied->clear();
    dialog()->show();

    // The file is removed after the window has listed it, so the row stays while its file is gone.
    QVERIFY(QFile::remove(templatesDir() + QStringLiteral("/Alpha.tmpl")));
    selectRow(0);
    // The failed load applies nothing, keeps the dialog open, and leaves the values typed into the
    // editor in place; the missing file is logged.
    dialog()->loadButton()->click();
    QVERIFY(pApplied->isEmpty());
    QVERIFY(dialog()->isVisible());
    QCOMPARE(editor()->templateParams().name, QStringLiteral("Mine"));
    QCOMPARE(editor()->templateParams().nrOfRuns, 3);
    QUENDAL_VERIFY_LOGGED(*pWorkDir, {QStringLiteral("Alpha.tmpl: No such file")});
}

void TestTemplateDialog::deleteAsks()
{
    writeTemplate(QStringLiteral("Alpha.tmpl"), courseTemplate(QStringLiteral("Alpha"), 1));
    writeTemplate(QStringLiteral("Bravo.tmpl"), courseTemplate(QStringLiteral("Bravo"), 1));
    makeWindow();

    // With no selection, no question is asked and nothing is deleted.
    dialog()->deleteButton()->click(); // nothing selected
    QCOMPARE(pAnswerer->seen().size(), 0);

    selectRow(1);
    // Refusing the delete keeps both rows, and deleting a template never applies anything.
    pAnswerer->answer(QStringLiteral("No"));
    dialog()->deleteButton()->click();
    QCOMPARE(pAnswerer->seen(), QStringList{QStringLiteral("|Delete template|Do you want to delete Bravo?")});
    QCOMPARE(tree()->topLevelItemCount(), 2);

    selectRow(1);
    pAnswerer->answer(QStringLiteral("Yes"));
    dialog()->deleteButton()->click();
    QVERIFY(!QFile::exists(templatesDir() + QStringLiteral("/Bravo.tmpl")));
    QCOMPARE(column(tree(), 0), QStringList{QStringLiteral("Alpha")});
    QVERIFY(pApplied->isEmpty());
}

void TestTemplateDialog::noteDialogCancelAndOk()
{
    makeWindow();
    // The object name is used exactly as the window defines it.
    auto* note = pWindow->findChild<QPushButton*>(QStringLiteral("pushButton_ActivittNote"));
    // Cancelling the note dialog leaves the training unmarked.
    pAnswerer->answer(QStringLiteral("CANCEL"));
    note->click();
    QCOMPARE(pAnswerer->pending(), 0);
    QVERIFY(!pServices->pState->isEdit());

    // OK without a change still marks the training.
    pAnswerer->answer(QStringLiteral("OK"));
    note->click();
    QCOMPARE(pAnswerer->pending(), 0);
    QVERIFY(pServices->pState->isEdit());
    QVERIFY(editor()->templateParams().note.isEmpty());
}

void TestTemplateDialog::noteAndPicture()
{
    makeWindow();
    const QString first = pWorkDir->filePath(QStringLiteral("first.jpg"));
    const QString second = pWorkDir->filePath(QStringLiteral("second.jpg"));
    QVERIFY(writeFileBytes(first, "first picture"));
    QVERIFY(writeFileBytes(second, "second picture"));

    // takeNote trims blank lines and spaces around the note and copies the picture file into the
    // pictures directory under a stored name; t.picture then holds that name.
    editor()->takeNote(QStringLiteral(" \n Wind from the left \n"), true, first);
    // t is a reference to the editor's template, so every later check sees the state after the
    // latest takeNote.
    const TemplateParams& t = editor()->templateParams();
    QCOMPARE(t.note, QStringLiteral("Wind from the left"));
    QVERIFY(!t.picture.isEmpty());
    const QString firstCopy = t.pictureFullPath();
    QCOMPARE(readFileBytes(firstCopy), QByteArray("first picture"));
    QVERIFY(pServices->pState->isEdit());

    // A new picture is copied; the old copy stays for whatever still names it.
    editor()->takeNote(t.note, true, second);
    QCOMPARE(readFileBytes(t.pictureFullPath()), QByteArray("second picture"));
    QVERIFY(QFile::exists(firstCopy));

    // Cleared: no picture, and still no file deleted.
    const QString secondCopy = t.pictureFullPath();
    editor()->takeNote(QStringLiteral("  \n "), true, QString());
    QVERIFY(t.picture.isEmpty());
    QVERIFY(t.note.isEmpty());
    QVERIFY(QFile::exists(secondCopy));

    // A picture that cannot be read keeps the one the template had.
    editor()->takeNote(QString(), true, first);
    const QString kept = t.picture;
    pAnswerer->answer(QStringLiteral("OK"));
    // Reading a missing file raises one box, answered with OK, and the previous picture name
    // stays.
    editor()->takeNote(QString(), true, pWorkDir->filePath(QStringLiteral("missing.jpg")));
    QCOMPARE(pAnswerer->pending(), 0);
    QCOMPARE(t.picture, kept);

    // The note dialog shows the template's note and picture.
    TemplateNoteDialog noteDialog(pWindow.get());
    pAnswerer->answer(QStringLiteral("CANCEL"));
    noteDialog.execNote(QStringLiteral("Text"), t.pictureFullPath());
    QCOMPARE(noteDialog.noteText(), QStringLiteral("Text"));
    QCOMPARE(noteDialog.picture()->fileName(), t.pictureFullPath());
    // A picture passed in by its owner does not count as a change.
    QVERIFY(!noteDialog.picture()->isChanged());
    QUENDAL_VERIFY_LOGGED(*pWorkDir, {QStringLiteral("cannot read picture")});
}

void TestTemplateDialog::pictureBoxRecordsTheChoice()
{
    QPushButton upload;
    QPushButton clear;
    // Picture uses the two buttons it is given to start an upload and to clear the picture; this
    // test has no parent widget.
    Picture box(qMakePair(&upload, &clear), nullptr);
    const QString shown = pWorkDir->filePath(QStringLiteral("shown.png"));
    const QString chosen = pWorkDir->filePath(QStringLiteral("chosen.png"));
    QVERIFY(QImage(4, 4, QImage::Format_RGB32).save(shown));
    QVERIFY(QImage(4, 4, QImage::Format_RGB32).save(chosen));

    // The owner's picture is shown, not a change.
    QVERIFY(box.setFileName(shown));
    QVERIFY(box.hasPicture());
    QVERIFY(!box.isChanged());

    // A cancelled file dialog leaves everything as it was.
    onNextModal<QFileDialog>([](QFileDialog* pDialog) { pDialog->reject(); });
    upload.click();
    QCOMPARE(box.fileName(), shown);
    QVERIFY(!box.isChanged());

    onNextModal<QFileDialog>([chosen](QFileDialog* pDialog) {
        chooseFile(pDialog, chosen);
    });
    upload.click();
    // The paths are compared in canonical form because the dialog may return the chosen path in
    // another form.
    QCOMPARE(QFileInfo(box.fileName()).canonicalFilePath(), QFileInfo(chosen).canonicalFilePath());
    QVERIFY(box.isChanged());

    clear.click();
    QVERIFY(!box.hasPicture());
    QVERIFY(box.fileName().isEmpty());
    QVERIFY(box.isChanged());
}

void TestTemplateDialog::pictureBoxDrawsScaled_data()
{
    QTest::addColumn<QSize>("image");
    QTest::addColumn<bool>("keepAspect");
    // Worked numbers: 200 x 100 scaled by 0.5 gives 100 x 50 at the top left. 50 x 200 scaled by
    // 0.5 gives 25 x 100, and centring gives x = (100 - 25) / 2 = 37. Without keepAspect, the
    // image fills the box.
    QTest::addColumn<QRect>("drawn"); // in a 100 x 100 box; empty: nothing drawn
    QTest::newRow("wide, proportions kept: full width from x 0") << QSize(200, 100) << true << QRect(0, 0, 100, 50);
    QTest::newRow("tall, proportions kept: centred at the top") << QSize(50, 200) << true << QRect(37, 0, 25, 100);
    QTest::newRow("tall, stretched over the box") << QSize(50, 200) << false << QRect(0, 0, 100, 100);
    QTest::newRow("not an image") << QSize() << true << QRect();
}

void TestTemplateDialog::pictureBoxDrawsScaled()
{
    QFETCH(QSize, image);
    QFETCH(bool, keepAspect);
    QFETCH(QRect, drawn);
    const QString file = pWorkDir->filePath(QStringLiteral("picture.png"));
    if (image.isValid()) {
        QImage red(image, QImage::Format_RGB32);
        red.fill(Qt::red);
        QVERIFY(red.save(file));
    } else {
        QVERIFY(writeFileBytes(file, "not an image"));
    }
    QPushButton upload;
    QPushButton clear;
    QWidget owner;
    Picture box(qMakePair(&upload, &clear), &owner);
    box.keepAspect = keepAspect;
    // The geometry is set before the file, so the grab below is exactly 100 x 100.
    box.setGeometry(0, 0, 100, 100);
    box.setFileName(file);

    const QImage shot = box.grab().toImage();
    QCOMPARE(shot.size(), QSize(100, 100));
    // Every third pixel is sampled, 34 x 34 points, which is enough to hit the inside and the
    // outside of each expected rectangle. The message names the first pixel that disagrees.
    for (int y = 0; y < 100; y += 3) {
        for (int x = 0; x < 100; x += 3) {
            const bool bRed = shot.pixelColor(x, y) == QColor(Qt::red);
            if (bRed != drawn.contains(x, y))
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2 %3").arg(x).arg(y).arg(bRed ? "drawn" : "blank")));
        }
    }
}

// The file is decoded when first painted and not read again: the picture is
// still drawn, at every size up to the one it was decoded at, once it is gone.
void TestTemplateDialog::pictureBoxDecodesOnceAndFollowsResizes()
{
    const QString file = pWorkDir->filePath(QStringLiteral("picture.png"));
    QImage red(QSize(400, 200), QImage::Format_RGB32);
    red.fill(Qt::red);
    QVERIFY(red.save(file));
    QPushButton upload;
    QPushButton clear;
    QWidget owner;
    Picture box(qMakePair(&upload, &clear), &owner);
    box.keepAspect = true;
    box.setGeometry(0, 0, 100, 100);
    box.setFileName(file);
    // Returns the bounding rectangle of all red pixels by uniting one-pixel rectangles; it is
    // empty when no pixel is red.
    const auto redArea = [&box]() {
        const QImage shot = box.grab().toImage();
        QRect area;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (shot.pixelColor(x, y) == QColor(Qt::red))
                    area |= QRect(x, y, 1, 1);
        return area;
    };
    // 400 x 200 in 100 x 100 is scaled by 0.25 to 100 x 50. After the resize to 60 wide, the
    // factor is 0.15, giving 60 x 30.
    QCOMPARE(redArea(), QRect(0, 0, 100, 50));
    QVERIFY(QFile::remove(file));
    QCOMPARE(redArea(), QRect(0, 0, 100, 50));
    box.resize(60, 100);
    QCOMPARE(redArea(), QRect(0, 0, 60, 30));
    box.resize(100, 100);
    QCOMPARE(redArea(), QRect(0, 0, 100, 50));

    // Another picture is decoded anew.
    QImage blue(QSize(50, 50), QImage::Format_RGB32);
    blue.fill(Qt::blue);
    QVERIFY(blue.save(file));
    // The same path now holds a new blue image, and setFileName makes the box decode it again, so
    // no red is left.
    box.setFileName(file);
    QCOMPARE(redArea(), QRect());
    QCOMPARE(box.grab().toImage().pixelColor(50, 50), QColor(Qt::blue));
}

// QTEST_MAIN creates the application object and runs each private slot as a test. The moc include
// is needed because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestTemplateDialog)
#include "tst_templatedialog.moc"
