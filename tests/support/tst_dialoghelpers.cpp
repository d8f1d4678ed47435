// The dialog helpers of the GUI tests: a dialog they cannot close fails the
// test within the deadline instead of hanging it until CTest kills it.

#include "messageboxanswerer.h"
#include "testworkdir.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QtTest>

namespace {
constexpr int kShortDeadlineMs = 300;

// A dialog that refuses to close the way the act asks.
class StubbornDialog : public QDialog
{
public:
    void done(int) override {}
};

// Cases that must fail; run in a child process so their failures are checked
// rather than counted against this test.
class StuckDialogs : public QObject
{
    Q_OBJECT

private slots:
    void actDoesNotClose()
    {
        StubbornDialog dialog;
        onNextModal<QDialog>([](QDialog* pDialog) { pDialog->accept(); }, kShortDeadlineMs);
        dialog.exec();
        qInfo("exec returned");
    }

    void noMatchingAnswer()
    {
        MessageBoxAnswerer answerer;
        answerer.setDeadline(kShortDeadlineMs);
        answerer.answer(QStringLiteral("Maybe"));
        QMessageBox::question(nullptr, QStringLiteral("Asked"), QStringLiteral("Save?"));
        qInfo("exec returned");
    }

    void fileNotThere()
    {
        // accept() on a missing file keeps the dialog open and shows a box on top.
        TestWorkDir dir;
        onNextModal<QFileDialog>([&dir](QFileDialog* pDialog) { chooseFile(pDialog, dir.filePath("missing.trn")); },
                                 kShortDeadlineMs);
        QFileDialog::getOpenFileName(nullptr, QStringLiteral("Open"), dir.path(), QString(), nullptr,
                                     QFileDialog::DontUseNativeDialog);
        qInfo("exec returned");
    }
};
} // namespace

class TestDialogHelpers : public QObject
{
    Q_OBJECT

private slots:
    void stuckDialogFailsFast_data();
    void stuckDialogFailsFast();
    void chosenFileReachesTheCaller();
    void watchEndsWithItsTest_data();
    void watchEndsWithItsTest();
};

void TestDialogHelpers::stuckDialogFailsFast_data()
{
    QTest::addColumn<QString>("sCase");
    QTest::addColumn<QString>("sMessage");
    QTest::newRow("the act leaves it open") << "actDoesNotClose" << "still open 300 ms after the test acted on it";
    QTest::newRow("no button for the answer") << "noMatchingAnswer"
                                              << "QMessageBox \"Asked\" saying \"Save?\", buttons [Yes,No]: left open 300 ms, no button \"Maybe\" among [Yes,No]";
    QTest::newRow("the chosen file is missing") << "fileNotThere" << "QFileDialog \"Open\"";
}

void TestDialogHelpers::stuckDialogFailsFast()
{
    QFETCH(QString, sCase);
    QFETCH(QString, sMessage);
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer clock;
    clock.start();
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--stuck"), sCase});
    // A hang would run into this wait; the helper's own deadline is far below it.
    QVERIFY(child.waitForFinished(60000));
    const QString sOutput = QString::fromLocal8Bit(child.readAll());
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 1, qPrintable(sOutput));
    QVERIFY2(sOutput.contains(QStringLiteral("FAIL!  : StuckDialogs::") + sCase), qPrintable(sOutput));
    QVERIFY2(sOutput.contains(sMessage), qPrintable(sOutput));
    // The code waiting in exec() got control back.
    QVERIFY2(sOutput.contains(QStringLiteral("exec returned")), qPrintable(sOutput));
    qInfo("%s: failed after %lld ms", qPrintable(sCase), clock.elapsed());
}

void TestDialogHelpers::chosenFileReachesTheCaller()
{
    // The name field has the focus, as in a shown dialog of its own accord.
    TestWorkDir dir;
    QVERIFY(writeFileBytes(dir.filePath("abc.trn"), "x"));
    onNextModal<QFileDialog>([&dir](QFileDialog* pDialog) {
        auto* pName = pDialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(pName);
        QApplication::setActiveWindow(pDialog);
        pName->setFocus();
        QVERIFY(pName->hasFocus());
        chooseFile(pDialog, dir.filePath("abc.trn"));
    });
    QCOMPARE(QFileDialog::getOpenFileName(nullptr, QStringLiteral("Open"), dir.path(), QString(), nullptr,
                                          QFileDialog::DontUseNativeDialog),
             dir.filePath("abc.trn"));
}

void TestDialogHelpers::watchEndsWithItsTest_data()
{
    QTest::addColumn<bool>("bLeaveWatch");
    QTest::newRow("leaves a watch that meets nothing") << true;
    QTest::newRow("a box of the next test") << false;
}

void TestDialogHelpers::watchEndsWithItsTest()
{
    QFETCH(bool, bLeaveWatch);
    if (bLeaveWatch) {
        onNextModal<QMessageBox>([](QMessageBox* pBox) { pBox->reject(); });
        return;
    }
    // The watch of the row before must not answer this box.
    MessageBoxAnswerer answerer;
    answerer.answer(QStringLiteral("Yes"));
    QCOMPARE(QMessageBox::question(nullptr, QStringLiteral("Asked"), QStringLiteral("Save?")), QMessageBox::Yes);
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--stuck") == 0) {
        StuckDialogs cases;
        return QTest::qExec(&cases, QStringList{QString::fromLocal8Bit(argv[0]), QString::fromLocal8Bit(argv[2])});
    }
    TestDialogHelpers test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_dialoghelpers.moc"
