// OPEN of a training file that cannot be read whole, through the real
// application: the trainer's OPEN command and file dialog, the message box of
// the main window. The training on screen stays as it was, the file is left as
// it is, and a later SAVE finds the training unchanged since the file opened whole.

#include "messageboxanswerer.h"
#include "sessionfixture.h"
#include "testworkdir.h"

#include <applicationstatehandler.h>
#include <traininghandler.h>
#include <trainingplayershandler.h>

#include <QAction>
#include <QDirIterator>
#include <QFileDialog>
#include <QFileInfo>
#include <QtTest>

namespace {

constexpr int kAnnaRuns = 12;
constexpr int kBobRuns = 3;

// One run over the three gates, as a save writes it; its times from nStart on.
QString runText(int nRun, quint32 nStart, const QString& sRestTime)
{
    QString sGates;
    const int lPositions[] = {0, 1, 9};
    const quint32 lOffsets[] = {0, 1400 + 10u * nRun, 3000 + 20u * nRun};
    for (int i = 0; i < 3; ++i) {
        const quint32 nTime = nStart + lOffsets[i];
        sGates += QStringLiteral("     <StationEvent Position=\"%1\" StationID=\"%2\" LapID=\"-1\">\n"
                                 "      <EventsGroup TimeStamp=\"%3\">\n"
                                 "       <Details ID=\"%4\" Finished=\"1\"/>\n"
                                 "       <Events>\n"
                                 "        <Event StartTime=\"%3\" Duration=\"90\"/>\n"
                                 "       </Events>\n"
                                 "      </EventsGroup>\n"
                                 "     </StationEvent>\n")
                      .arg(lPositions[i])
                      .arg(21 + i)
                      .arg(nTime)
                      .arg(nStart / 10 + static_cast<quint32>(i));
    }
    return QStringLiteral("    <Run_%1 RunState=\"2\" RestTime=\"%2\" TempoSpeed=\"0\" FilterMode=\"ECP_ON\" "
                          "StartType=\"flying\" RunType=\"common\">\n%3    </Run_%1>\n")
        .arg(nRun)
        .arg(sRestTime)
        .arg(sGates);
}

QString personText(const char* sSurname, const char* sName, int nId, int nOrder, int nRuns, quint32 nFirst,
                   int nBadRun)
{
    QString sRuns;
    for (int n = 0; n < nRuns; ++n)
        sRuns += runText(n, nFirst + 10000u * n, n == nBadRun ? QStringLiteral("x") : QStringLiteral("30000"));
    return QStringLiteral("  <Player Surname=\"%1\" Name=\"%2\" id=\"%3\" group_id=\"101\">\n"
                          "   <Details Order=\"%4\"/>\n"
                          "   <Runs>\n%5   </Runs>\n"
                          "  </Player>\n")
        .arg(QLatin1String(sSurname), QLatin1String(sName))
        .arg(nId)
        .arg(nOrder)
        .arg(sRuns);
}

// Anna with twelve runs (or nAnnaRuns), then Bob with three; with nBadRun >= 0
// Anna's run of that index has a rest time no save writes. Without bDetails the
// file is one of an older or hand-made kind, with no "Details" element.
QByteArray trainingBytes(int nBadRun = -1, bool bDetails = true, int nAnnaRuns = kAnnaRuns)
{
    QString sText = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<Training>\n");
    if (bDetails)
        sText += QStringLiteral(" <Details DateTime=\"12.12.2026 10:15:00\"/>\n");
    sText += QStringLiteral(
        " <Template>\n"
        "  <TemplateDetails name=\"Sprint 30\" nrOfStation=\"3\" nrOfRuns=\"12\" restTime=\"30\" tempoEnabled=\"0\" "
        "audioEnabled=\"0\" totalDistance=\"30\" lapRunNrOfLaps=\"1\" normalStartResetTimeout=\"2000\" "
        "startType=\"flying\" runType=\"common\">\n"
        "   <Stations>\n"
        "    <Station_0 id=\"21\" distance=\"10\"/>\n"
        "    <Station_1 id=\"22\" distance=\"20\"/>\n"
        "    <Station_2 id=\"23\" distance=\"-1\"/>\n"
        "   </Stations>\n"
        "   <TempoSettings/>\n"
        "   <Note val=\"\"/>\n"
        "   <Picture Path=\"\"/>\n"
        "  </TemplateDetails>\n"
        "  <SystemPreferencies>\n"
        "   <MeassurementSystem System=\"Metric\" StationFilter=\"ECP_ON\" ImperialDistance=\"yd\" "
        "ImperialSpeed=\"mph\" MetricDistance=\"m\" MetricSpeed=\"m/s\"/>\n"
        "   <ExternalDisplay BacklightEnabled=\"0\" BacklightValue=\"1\"/>\n"
        "  </SystemPreferencies>\n"
        " </Template>\n"
        " <Players GroupId=\"101\">\n");
    sText += personText("Adams", "Anna", 2001, 0, nAnnaRuns, 1000, nBadRun);
    sText += personText("Brown", "Bob", 2002, 1, kBobRuns, 500000, -1);
    sText += QStringLiteral(" </Players>\n</Training>\n");
    return sText.toUtf8();
}

} // namespace

class TestTrainingOpen : public SessionFixture
{
    Q_OBJECT

private slots:
    void init() { startApplication(); }
    void cleanup() { endApplication(); }
    void unreadableFileIsRefused_data();
    void unreadableFileIsRefused();
    void saveNeverReplacesAnotherTrainingsFile_data();
    void saveNeverReplacesAnotherTrainingsFile();
    void replacingTheTrainingForgetsItsFile_data();
    void replacingTheTrainingForgetsItsFile();

private:
    void open(const QString& sPath)
    {
        onNextModal<QFileDialog>([sPath](QFileDialog* pDialog) { chooseFile(pDialog, sPath); });
        action(QStringLiteral("OPEN"))->trigger();
    }
    // The training files under trainings/ other than those listed.
    QStringList otherFiles(const QStringList& lKnown) const
    {
        QStringList lOthers;
        for (QDirIterator it(pWorkDir->filePath("trainings"), {"*.trn"}, QDir::Files, QDirIterator::Subdirectories);
             it.hasNext();) {
            const QString sPath = it.next();
            if (!lKnown.contains(sPath))
                lOthers << sPath;
        }
        return lOthers;
    }
};

void TestTrainingOpen::unreadableFileIsRefused_data()
{
    QTest::addColumn<QByteArray>("aBroken");
    QTest::addColumn<QString>("sWhy");   // in the message
    QTest::addColumn<QString>("sLogged");
    const QByteArray aWhole = trainingBytes();
    QTest::newRow("does not parse") << aWhole.left(aWhole.size() / 2) << "It could not be read: "
                                    << "XmlFile: cannot parse";
    QTest::newRow("bad value in the 6th of 12 runs")
        << trainingBytes(5)
        << "It could not be read whole, so nothing of it was opened. The entry of Adams Anna (person 2001) cannot be "
           "read past run 5."
        << "broken.trn cannot be read whole";
}

void TestTrainingOpen::unreadableFileIsRefused()
{
    QFETCH(QByteArray, aBroken);
    QFETCH(QString, sWhy);
    QFETCH(QString, sLogged);
    const QString sWhole = pWorkDir->filePath("trainings/whole.trn");
    const QString sBroken = pWorkDir->filePath("trainings/broken.trn");
    QVERIFY(writeFileBytes(sWhole, trainingBytes()));
    QVERIFY(writeFileBytes(sBroken, aBroken));

    open(sWhole);
    QTRY_COMPARE(personNames(), QStringList({kAnna, kBob}));
    QCOMPARE(persons()->totalRunCount(), kAnnaRuns + kBobRuns);
    const QStringList lAnna = rowCells(kAnna);
    const QStringList lBob = rowCells(kBob);

    lExpectedErrors << sLogged;
    MessageBoxAnswerer answerer;
    answerer.answer(QStringLiteral("OK"));
    open(sBroken);
    QTRY_COMPARE(answerer.seen().size(), 1);
    const QString sSeen = answerer.seen().constFirst();
    QVERIFY2(sSeen.startsWith("|Unable to open training|" + sBroken + '\n' + sWhy), qPrintable(sSeen));
    QVERIFY2(sSeen.endsWith("\nThe training on screen is unchanged."), qPrintable(sSeen));
    QCOMPARE(personNames(), QStringList({kAnna, kBob}));
    QCOMPARE(rowCells(kAnna), lAnna);
    QCOMPARE(rowCells(kBob), lBob);
    QCOMPARE(persons()->totalRunCount(), kAnnaRuns + kBobRuns);
    QCOMPARE(readFileBytes(sBroken), aBroken);

    // The training on screen is still the one of the file opened whole: SAVE
    // says so and writes nothing.
    const QByteArray aWhole = readFileBytes(sWhole);
    answerer.answer(QStringLiteral("OK"));
    action(QStringLiteral("SAVE"))->trigger();
    QCOMPARE(answerer.seen().size(), 2);
    QCOMPARE(answerer.seen().at(1),
             QStringLiteral("|Save training|The training has not changed since it was opened or saved:\nwhole.trn"));
    QCOMPARE(readFileBytes(sWhole), aWhole);
    QCOMPARE(readFileBytes(sWhole).count("<Run_"), kAnnaRuns + kBobRuns);
    QCOMPARE(otherFiles({sWhole, sBroken}), QStringList());
    QCOMPARE(readFileBytes(sBroken), aBroken);
}

void TestTrainingOpen::saveNeverReplacesAnotherTrainingsFile_data()
{
    QTest::addColumn<bool>("bDetails");
    QTest::newRow("second file records itself") << true;
    QTest::newRow("second file without Details") << false;
}

// SAVE gives the first training its file; a second training opened over it
// must never be written into that file. One from a file without "Details" has
// no file of its own: SAVE makes a new one and leaves both files as they are.
void TestTrainingOpen::saveNeverReplacesAnotherTrainingsFile()
{
    QFETCH(bool, bDetails);
    const QString sFirst = pWorkDir->filePath("trainings/first.trn");
    const QString sSecond = pWorkDir->filePath("trainings/second.trn");
    constexpr int kSecondAnnaRuns = 2;
    QVERIFY(writeFileBytes(sFirst, trainingBytes()));
    QVERIFY(writeFileBytes(sSecond, trainingBytes(-1, bDetails, kSecondAnnaRuns)));
    ApplicationStateHandler* pState = ApplicationStateHandler::instance();

    open(sFirst);
    QTRY_COMPARE(persons()->totalRunCount(), kAnnaRuns + kBobRuns);
    MessageBoxAnswerer answerer;
    answerer.answer(QStringLiteral("Yes"));
    pState->setEdited(true);
    action(QStringLiteral("SAVE"))->trigger();
    QCOMPARE(answerer.seen(), QStringList("|Save training|Would you like to save the training?\nfirst.trn"));
    const QByteArray aFirst = readFileBytes(sFirst);
    QCOMPARE(aFirst.count("<Run_"), kAnnaRuns + kBobRuns);

    open(sSecond);
    QTRY_COMPARE(persons()->totalRunCount(), kSecondAnnaRuns + kBobRuns);
    const QByteArray aSecond = readFileBytes(sSecond);

    // Unchanged since it was opened: only a file of its own is named so.
    answerer.clear();
    answerer.answer(bDetails ? QStringLiteral("OK") : QStringLiteral("No"));
    action(QStringLiteral("SAVE"))->trigger();
    QCOMPARE(answerer.seen().size(), 1);
    if (bDetails) {
        QCOMPARE(answerer.seen().first(),
                 QStringLiteral("|Save training|The training has not changed since it was opened or saved:\n"
                                "second.trn"));
    } else {
        QVERIFY2(answerer.seen().first().startsWith("|Save training|Would you like to save the training?\n"),
                 qPrintable(answerer.seen().first()));
    }

    // After an edit, SAVE proposes the training's own file, or a new one.
    answerer.clear();
    answerer.answer(QStringLiteral("Yes"));
    pState->setEdited(true);
    action(QStringLiteral("SAVE"))->trigger();
    QCOMPARE(answerer.seen().size(), 1);
    const QString sQuestion = answerer.seen().first();
    QCOMPARE(readFileBytes(sFirst), aFirst);
    const QStringList lNew = otherFiles({sFirst, sSecond});
    if (bDetails) {
        QCOMPARE(sQuestion, QStringLiteral("|Save training|Would you like to save the training?\nsecond.trn"));
        QCOMPARE(lNew, QStringList());
        QCOMPARE(readFileBytes(sSecond).count("<Run_"), kSecondAnnaRuns + kBobRuns);
    } else {
        QCOMPARE(lNew.size(), 1);
        QCOMPARE(sQuestion,
                 "|Save training|Would you like to save the training?\n" + QFileInfo(lNew.first()).fileName());
        QCOMPARE(readFileBytes(lNew.first()).count("<Run_"), kSecondAnnaRuns + kBobRuns);
        QCOMPARE(readFileBytes(sSecond), aSecond);
    }
    QVERIFY(!pState->isEdit());
}

void TestTrainingOpen::replacingTheTrainingForgetsItsFile_data()
{
    QTest::addColumn<QString>("sCommand");
    QTest::addColumn<QStringList>("lAnswers");
    QTest::newRow("NEW") << "NEW" << QStringList();
    QTest::newRow("SAVE TEMPLATE") << "SAVE TEMPLATE" << QStringList{"Yes"};
}

// A new training on screen has no file: nothing of it (a later save, the file
// a signal's save is named after) may point at the file of the one before.
void TestTrainingOpen::replacingTheTrainingForgetsItsFile()
{
    QFETCH(QString, sCommand);
    QFETCH(QStringList, lAnswers);
    const QString sFirst = pWorkDir->filePath("trainings/first.trn");
    QVERIFY(writeFileBytes(sFirst, trainingBytes()));
    open(sFirst);
    QTRY_COMPARE(persons()->totalRunCount(), kAnnaRuns + kBobRuns);
    QCOMPARE(pHandler->trainingHandler()->trainingFileName(), sFirst);

    MessageBoxAnswerer answerer;
    answerer.answerAll(lAnswers);
    action(sCommand)->trigger();
    QCOMPARE(answerer.seen().size(), lAnswers.size());
    QTRY_VERIFY(ApplicationStateHandler::instance()->stateFlags().bClear);
    QCOMPARE(persons()->playerCount(), 0);
    QCOMPARE(pHandler->trainingHandler()->trainingFileName(), QString());
}

QTEST_MAIN(TestTrainingOpen)
#include "tst_trainingopen.moc"
