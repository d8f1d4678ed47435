#include "applicationstatehandler.h"
#include "groupplayercombidlist.h"
#include "player.h"
#include "playersdatabase.h"
#include "run.h"
#include "runfactory.h"
#include "servicesfixture.h"
#include "systempreferencies.h"
#include "testworkdir.h"
#include "tinyvolume.h"
#include "traininghandler.h"
#include "trainingplayeritem.h"
#include "trainingplayershandler.h"

#include <QDomDocument>
#include <QtTest>

#include <memory>

// The training file: its name and folder, the save and open flows, and what a
// saved training looks like when it is opened again.
namespace {

const QString kData = QStringLiteral(QUENDAL_TEST_DATA "/trainings");
const QDateTime kDate(QDate(2024, 3, 5), QTime(9, 7, 41));

// "101:1001,200:1003" -> the selection of those (group, person) pairs.
GroupPlayerCombIdList selection(const QString& sPairs)
{
    GroupPlayerCombIdList lList;
    for (const QString& sPair : sPairs.split(',', Qt::SkipEmptyParts))
        lList.addPlayer(sPair.section(':', 0, 0).toUInt(), sPair.section(':', 1, 1).toUInt());
    return lList;
}

// A flying-start common run over gates 11, 12, ... with 10 m between them.
TemplateParams makeTemplate(const QString& sName, int nStations = 4)
{
    TemplateParams oTemplate(SystemPreferencies::instance()->templatesDir());
    oTemplate.setName(sName);
    oTemplate.setRunType(Training::RunType_Common);
    oTemplate.setStartType(Training::StartType_Flying);
    oTemplate.setNrOfStation(static_cast<uint>(nStations));
    for (int i = 0; i < nStations; ++i) {
        oTemplate.setGateId(static_cast<uint>(i), static_cast<uint8_t>(11 + i));
        if (i + 1 < nStations)
            oTemplate.setDistance(static_cast<uint>(i), 10);
    }
    oTemplate.setTotalDistance(10 * (nStations - 1));
    oTemplate.setNrOfRuns(3);
    oTemplate.setRestTime(90);
    oTemplate.setNote(QStringLiteral("Wind from the left"));
    return oTemplate;
}

// A run of the template fed one finished group per gate: "T+d,T+d" per slot.
Run* makeRun(TrainingPlayersHandler* pOwner, const TemplateParams& oTemplate, const QStringList& lGroups)
{
    Run* pRun = createRun(pOwner, oTemplate);
    const StationConnectionStates oAll = StationConnectionStates::allConnected();
    quint32 nId = 1;
    for (int i = 0; i < lGroups.size(); ++i) {
        if (lGroups.at(i).isEmpty())
            continue;
        EventsGroup oGroup(nId++);
        for (const QString& sEvent : lGroups.at(i).split(','))
            oGroup.addEvent(TSensorEvent(sEvent.section('+', 0, 0).toUInt(), sEvent.section('+', 1, 1).toUInt()));
        oGroup.bFinished = true;
        pRun->processEvent(static_cast<station::TStationPosition>(oTemplate.positionOfSlot(i)), &oGroup, oAll);
    }
    return pRun;
}

// "duration|split,split,..." of every run of a person, gate to gate.
QString results(const TrainingPlayersHandler* pHandler, const TrainingPlayerItem* pItem)
{
    QStringList lRuns;
    for (const Run* pRun : pItem->runs()) {
        int nDuration = 0;
        QString s = pRun->duration(nDuration) ? QString::number(nDuration) : QStringLiteral("-");
        QStringList lSplits;
        for (int k = 1; k < pHandler->course().gateCount(); ++k) {
            TRunGate a, b;
            int nSplit = 0;
            pHandler->course().gate(static_cast<uint>(k - 1), a);
            pHandler->course().gate(static_cast<uint>(k), b);
            lSplits << (pRun->splitTime(a, b, nSplit) ? QString::number(nSplit) : QStringLiteral("-"));
        }
        lRuns << s + '|' + lSplits.join(',');
    }
    return lRuns.join(' ');
}

} // namespace

class TestTrainingFile : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void naming_data();
    void naming();
    void roundTrip();
    void handWrittenFile();
    void openRefused_data();
    void openRefused();
    void halfReadFile_data();
    void halfReadFile();
    void leftOutRunsAreNamed_data();
    void leftOutRunsAreNamed();
    void undatedFileClearsDate();
    void personListedTwice();
    void hostileValues_data();
    void hostileValues();
    void failedSave();
    void deletedPersonKeepsResults();

private:
    TrainingPlayersHandler* players() const { return pHandler->trainingPlayersHandler(); }
    QString personsText() const;
    QByteArray save(const QString& sPath);
    // Each message box the engine asks for, as "title|text", answered at once.
    void recordBoxes(QStringList* pBoxes);
    // The hand-written training with sFrom replaced by sTo, written under sName;
    // its bytes, empty when sFrom is not in it or the file was not written.
    static QByteArray writeEditedFixture(const QString& sName, const QString& sFrom, const QString& sTo);

    std::unique_ptr<servicesfixture::GuardedWorkDir> pWorkDir;
    TrainingHandler* pHandler = nullptr;
    QList<bool> lBusy;
};

void TestTrainingFile::initTestCase()
{
    // Attribute order follows the hash seed: fixed, so that two saves compare byte for byte.
    qSetGlobalQHashSeed(0);
    QCoreApplication::setOrganizationName(QStringLiteral("QuendalTests"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_trainingfile"));
}

void TestTrainingFile::init()
{
    pWorkDir = std::make_unique<servicesfixture::GuardedWorkDir>();
    QVERIFY(servicesfixture::copyPersonsData(kData));

    SystemPreferencies::instance()->load();
    lBusy.clear();
    connect(ApplicationStateHandler::instance(), &ApplicationStateHandler::onMouseCoursorChange_signal, this,
            [this](bool bBusy) { lBusy << bBusy; });
    PlayersDatabase::instance()->loadFrom(pWorkDir->filePath("groups.grp"), pWorkDir->filePath("persons"));
    pHandler = TrainingHandler::instance();
    // The template editor's part: it shows a template read from a file under the
    // state lock, applies it back to the handler and releases the lock.
    connect(pHandler, &TrainingHandler::on_setTemplate_signal, pHandler, [this](TemplateParams oTemplate) {
        ApplicationStateHandler::instance()->setLocked(true);
        pHandler->onCreateNewTraining_slot(oTemplate);
        ApplicationStateHandler::instance()->setLocked(false);
    });
}

void TestTrainingFile::cleanup()
{
    delete pHandler;
    pHandler = nullptr;
    servicesfixture::deleteServices();
    pWorkDir.reset();
}

QString TestTrainingFile::personsText() const
{
    QStringList l;
    for (int i = 0; i < players()->playerCount(); ++i) {
        const TrainingPlayerItem* pItem = players()->playerItem(i);
        l << QStringLiteral("%1@%2[%3]")
                 .arg(pItem->player()->sSurname)
                 .arg(pItem->groupId())
                 .arg(results(players(), pItem));
    }
    return l.join(QStringLiteral("; "));
}

QByteArray TestTrainingFile::save(const QString& sPath)
{
    if (!pHandler->saveTraining(sPath))
        return QByteArray();
    return readFileBytes(sPath);
}

void TestTrainingFile::naming_data()
{
    QTest::addColumn<QString>("sTemplate");
    QTest::addColumn<QString>("sPersons");
    QTest::addColumn<bool>("bDated");
    QTest::addColumn<QStringList>("lExisting");
    QTest::addColumn<TrainingHandler::TrainingFilePath>("eResult");
    QTest::addColumn<QString>("sPath");

    const QStringList none;
    const auto made = TrainingHandler::TrainingFilePath::Made;
    const auto noName = TrainingHandler::TrainingFilePath::NoTemplateName;
    const auto noPersons = TrainingHandler::TrainingFilePath::NoPersons;
    QTest::newRow("no template name, no persons") << "" << "" << false << none << noName << "";
    QTest::newRow("no template name") << "" << "101:1001" << false << none << noName << "";
    QTest::newRow("no persons") << "Sprint" << "" << false << none << noPersons << "";
    QTest::newRow("one top group, undated")
        << "Sprint" << "101:1001,102:1002" << false << none << made << "trainings/Club/Sprint/Club_Sprint.trn";
    QTest::newRow("dated") << "Sprint" << "101:1001" << true << none << made
                           << "trainings/Club/Sprint/Club_Sprint_20240305_0907.trn";
    QTest::newRow("taken once") << "Sprint" << "101:1001" << false << QStringList{"Club_Sprint.trn"} << made
                                << "trainings/Club/Sprint/Club_Sprint_1.trn";
    QTest::newRow("taken twice, dated")
        << "Sprint" << "101:1001" << true
        << QStringList{"Club_Sprint_20240305_0907.trn", "Club_Sprint_20240305_0907_1.trn"} << made
        << "trainings/Club/Sprint/Club_Sprint_20240305_0907_2.trn";
    QTest::newRow("two top groups") << "Sprint" << "101:1001,200:1003" << false << none << made
                                    << "trainings/MixGroup/Sprint/MixGroup_Sprint.trn";
    QTest::newRow("validator's characters kept") << "Sprint 30-m_Ä2" << "200:1003" << false << none << made
                                                 << "trainings/Guests/Sprint 30-m_Ä2/Guests_Sprint 30-m_Ä2.trn";
    QTest::newRow("parent folder in the name") << "../../up" << "101:1001" << false << none << made
                                               << "trainings/Club/____up/Club_____up.trn";
    QTest::newRow("characters Windows refuses") << "a<b>c:d\"e|f?g*h\\i" << "101:1001" << false << none << made
                                                << "trainings/Club/a_b_c_d_e_f_g_h_i/Club_a_b_c_d_e_f_g_h_i.trn";
    QTest::newRow("separator in the group") << "Sprint" << "300:1003" << false << none << made
                                            << "trainings/Team A_B_ 1/Sprint/Team A_B_ 1_Sprint.trn";
}

void TestTrainingFile::naming()
{
    QFETCH(QString, sTemplate);
    QFETCH(QString, sPersons);
    QFETCH(bool, bDated);
    QFETCH(QStringList, lExisting);
    QFETCH(TrainingHandler::TrainingFilePath, eResult);
    QFETCH(QString, sPath);

    pHandler->onCreateNewTraining_slot(makeTemplate(sTemplate));
    players()->setPlayers(selection(sPersons), true);
    if (bDated)
        players()->setTrainingDateTime(kDate);
    const QString sFolder = QFileInfo(sPath).path();
    for (const QString& sName : lExisting)
        QVERIFY(writeFileBytes(sFolder + '/' + sName, "x"));

    const QStringList lTopBefore = QDir().entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    QString sFullPath = QStringLiteral("untouched");
    QString sFileName = QStringLiteral("untouched");
    QCOMPARE(pHandler->makeTrainingFilePath(sFullPath, sFileName), eResult);
    if (eResult != TrainingHandler::TrainingFilePath::Made) {
        QCOMPARE(sFullPath, QStringLiteral("untouched"));
        return;
    }
    QCOMPARE(sFullPath, sPath);
    QCOMPARE(sFileName, QFileInfo(sPath).fileName());
    QVERIFY(QFileInfo(sFolder).isDir());
    // Nothing was made outside the trainings folder.
    QCOMPARE(QDir().entryList(QDir::AllEntries | QDir::NoDotAndDotDot), lTopBefore);
    QCOMPARE(QDir(QStringLiteral("trainings")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{sPath.section('/', 1, 1)});
}

void TestTrainingFile::roundTrip()
{
    const TemplateParams oTemplate = makeTemplate(QStringLiteral("Sprint"));
    pHandler->onCreateNewTraining_slot(oTemplate);
    players()->setPlayers(selection(QStringLiteral("101:1001,200:1003")), true);
    TrainingPlayerItem* pAdams = players()->playerItemById(1001);
    TrainingPlayerItem* pCole = players()->playerItemById(1003);
    QVERIFY(pAdams && pCole);

    Run* pRun = makeRun(players(), oTemplate, {"1000+80,1100+20", "2500+50", "3900+60", "5200+70,5300+10"});
    pRun->setRestTime(45000);
    pAdams->addRun(pRun);
    pRun = makeRun(players(), oTemplate, {"9000+80", "", "11800+50", "13100+90"});
    pRun->setFilterMode(Run::Filter_ECP_OFF);
    pAdams->addRun(pRun);
    pCole->addRun(makeRun(players(), oTemplate, {"20000+40", "21300+40"})); // still running
    players()->setTrainingDateTime(kDate);

    const QString sBefore = personsText();
    QCOMPARE(sBefore, QStringLiteral("Adams@101[4200|1500,1400,1300 4100|-,-,1300]; "
                                     "Cole@200[-|1300,-,-]"));

    const QString sFirst = QStringLiteral("first.trn");
    const QByteArray aFirst = save(sFirst);
    QVERIFY(!aFirst.isEmpty());
    QVERIFY(aFirst.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Training>\n <Details DateTime=\"05.03.2024 09:07:41\"/>\n <Template>"));
    QCOMPARE(lBusy, (QList<bool>{true, false}));
    // Saving leaves the file name and the state to the caller.
    QVERIFY(pHandler->trainingFileName().isEmpty());

    // A new training: the Clear state, then an empty template.
    ApplicationStateHandler::instance()->onClear_slot();
    pHandler->onCreateNewTraining_slot(TemplateParams(QString()), QString(), true);
    QCOMPARE(players()->playerCount(), 0);
    QDateTime oDate;
    QVERIFY(!players()->trainingDateTime(&oDate));

    lBusy.clear();
    QVERIFY(pHandler->openTrainingFile(sFirst));
    QCOMPARE(lBusy, (QList<bool>{true, false}));
    QCOMPARE(personsText(), sBefore);
    QVERIFY(players()->trainingDateTime(&oDate));
    QCOMPARE(oDate, kDate);
    const TemplateParams oRead = pHandler->getTemplateParams();
    QCOMPARE(oRead.getName(), QStringLiteral("Sprint"));
    QCOMPARE(oRead.getRestTime(), 90);
    QCOMPARE(oRead.getNote(), oTemplate.getNote());
    QCOMPARE(players()->playerItemById(1001)->run(0)->restTime(), 45000);
    QCOMPARE(players()->playerItemById(1001)->run(1)->filterMode(), int(Run::Filter_ECP_OFF));
    QCOMPARE(pHandler->trainingFileName(), sFirst);
    ApplicationStateHandler* pState = ApplicationStateHandler::instance();
    QVERIFY(pState->stateFlags().bOpen);
    QVERIFY(!pState->isEdit());
    QVERIFY(!pState->isLocked());

    // Everything read is written again, to the byte (an empty name saves to the open file).
    QVERIFY(QFile::rename(sFirst, QStringLiteral("first.orig")));
    QVERIFY(pHandler->saveTraining(QString()));
    QCOMPARE(readFileBytes(sFirst), aFirst);
}

void TestTrainingFile::handWrittenFile()
{
    QVERIFY(pHandler->openTrainingFile(kData + "/hand_written.trn"));
    QCOMPARE(pHandler->getTemplateParams().getName(), QStringLiteral("Hand 20"));
    QCOMPARE(players()->course().gateCount(), 3);
    // The person the database does not know is taken under the names the file
    // stores; group_id 0 takes the Players element's GroupId; the persons are in
    // name order.
    QCOMPARE(personsText(),
             QStringLiteral("Adams@101[3250|1250,2000 -|-,-]; Brown@102[2900|1450,1450]; Nobody@101[]"));
    QVERIFY(players()->playerItemById(4242)->isTrainingOnly());
    QVERIFY(!PlayersDatabase::instance()->playerById(4242));
    QCOMPARE(players()->playerItemById(1001)->run(0)->restTime(), 30000);
    QDateTime oDate;
    QVERIFY(players()->trainingDateTime(&oDate));
    QCOMPARE(oDate, QDateTime(QDate(2023, 11, 30), QTime(17, 45, 9)));
    QCOMPARE(pHandler->trainingFileName(), kData + "/hand_written.trn");
}

void TestTrainingFile::openRefused_data()
{
    QTest::addColumn<QByteArray>("aContent");
    QTest::addColumn<QString>("sLogged");
    QTest::addColumn<qint64>("nSize"); // the file made that large, sparse; 0: as written
    QTest::addColumn<QString>("sSaid"); // in the message after "It could not be read: "
    const QString sDamaged = QStringLiteral("it is missing, damaged or no XML file.");
    QTest::newRow("missing file") << QByteArray() << "cannot open refused.trn: No such file" << qint64(0) << sDamaged;
    QTest::newRow("not XML") << QByteArray("<Training><Details>") << "cannot parse refused.trn" << qint64(0)
                             << sDamaged;
    QTest::newRow("lower-case root") << QByteArray("<training><Details DateTime=\"01.01.2024 10:00:00\"/></training>")
                                     << "refused.trn is no training file (root training)" << qint64(0)
                                     << QStringLiteral("it is no training file.");
    // Entities expand without a bound (the crafted file of gigabytes: tst_main).
    QTest::newRow("document type declared")
        << QByteArray("<!DOCTYPE Training [<!ENTITY e \"01.01.2024 10:00:00\">]><Training><Details DateTime=\"&e;\"/>"
                      "</Training>")
        << "refused refused.trn: it declares a document type" << qint64(0) << sDamaged;
    // Once a stack overflow in the parser, losing the training on screen.
    QTest::newRow("nested 28,000 levels")
        << "<Training>" + QByteArray("<Players>").repeated(28000) + QByteArray("</Players>").repeated(28000)
               + "</Training>"
        << "refused refused.trn: elements nested deeper than 256 levels" << qint64(0) << sDamaged;
    QTest::newRow("larger than 64 MB")
        << QByteArray("<Training>") << "refused refused.trn: 67108865 bytes, more than the 64 MB" << qint64(67108865)
        << "it is larger than 64 MB, more than any file of this program holds.";
}

void TestTrainingFile::openRefused()
{
    QFETCH(QByteArray, aContent);
    QFETCH(QString, sLogged);
    QFETCH(qint64, nSize);
    QFETCH(QString, sSaid);
    pHandler->onCreateNewTraining_slot(makeTemplate(QStringLiteral("Kept")));
    players()->setPlayers(selection(QStringLiteral("101:1001")), true);
    players()->setTrainingDateTime(kDate);
    pHandler->setTrainingFileName(QStringLiteral("kept.trn"));
    if (!aContent.isEmpty())
        QVERIFY(writeFileBytes(QStringLiteral("refused.trn"), aContent));
    if (nSize > 0)
        QVERIFY(QFile::resize(QStringLiteral("refused.trn"), nSize));

    lBusy.clear();
    QString sWhy;
    QVERIFY(!pHandler->openTrainingFile(QStringLiteral("refused.trn"), &sWhy));
    QUENDAL_VERIFY_LOGGED(*pWorkDir, {sLogged});
    QCOMPARE(sWhy, "It could not be read: " + sSaid + "\nThe training on screen is unchanged.");
    QCOMPARE(lBusy, (QList<bool>{true, false}));
    QCOMPARE(pHandler->getTemplateParams().getName(), QStringLiteral("Kept"));
    QCOMPARE(players()->playerCount(), 1);
    QDateTime oDate;
    QVERIFY(players()->trainingDateTime(&oDate));
    QCOMPARE(pHandler->trainingFileName(), QStringLiteral("kept.trn"));
    QVERIFY(!ApplicationStateHandler::instance()->isLocked());
}

void TestTrainingFile::halfReadFile_data()
{
    QTest::addColumn<QString>("sFrom");
    QTest::addColumn<QString>("sTo");
    QTest::addColumn<QString>("sWhy"); // in the log line and the message
    QTest::newRow("person without usable id")
        << "id=\"1002\"" << "id=\"x1002\"" << "The entry of Brown Bob has no usable id.";
    QTest::newRow("run of an unknown kind")
        << "RunType=\"common\"" << "RunType=\"sideways\"" << "The entry of Brown Bob (person 1002) cannot be read.";
    // Once read, and then saved as a number the reader refuses.
    QTest::newRow("gate at no course position")
        << "Position=\"1\"" << "Position=\"12\"" << "The entry of Brown Bob (person 1002) cannot be read.";
    // The persons before, and the run before, read; the file is refused even so.
    QTest::newRow("late run of the last person")
        << "RunState=\"0\"" << "RunState=\"x\"" << "The entry of Adams Anna (person 1001) cannot be read past run 1.";
    QTest::newRow("unreadable template") << "nrOfRuns=\"3\"" << "nrOfRuns=\"three\""
                                         << "The template cannot be read.";
    QTest::newRow("unreadable date") << "DateTime=\"30.11.2023 17:45:09\"" << "DateTime=\"yesterday\""
                                     << "The training date \"yesterday\" cannot be read.";
}

QByteArray TestTrainingFile::writeEditedFixture(const QString& sName, const QString& sFrom, const QString& sTo)
{
    QString sText = QString::fromUtf8(readFileBytes(kData + "/hand_written.trn"));
    if (!sText.contains(sFrom))
        return QByteArray();
    const QByteArray aBytes = sText.replace(sFrom, sTo).toUtf8();
    return writeFileBytes(sName, aBytes) ? aBytes : QByteArray();
}

void TestTrainingFile::recordBoxes(QStringList* pBoxes)
{
    connect(pHandler, &TrainingHandler::onShowMessage_signal, this,
            [pBoxes](GUI::TMessageBoxType, const QString& sTitle, const QString& sText,
                     GUI::TMessageBoxAnswer* pAnswer) {
                *pBoxes << sTitle + '|' + sText;
                *pAnswer = GUI::Answer_Other;
            },
            Qt::DirectConnection);
}

// A file that reads only in part is refused as a whole, through the slot the
// OPEN command reaches: the training shown stays as it was, nothing of the file
// is taken, and the message names the file and what could not be read.
void TestTrainingFile::halfReadFile()
{
    QFETCH(QString, sFrom);
    QFETCH(QString, sTo);
    QFETCH(QString, sWhy);
    const QByteArray aWritten = writeEditedFixture(QStringLiteral("broken.trn"), sFrom, sTo);
    QVERIFY(!aWritten.isEmpty());
    pHandler->onCreateNewTraining_slot(makeTemplate(QStringLiteral("Kept")));
    players()->setPlayers(selection(QStringLiteral("101:1001,200:1003")), true);
    players()->playerItem(0)->addRun(makeRun(players(), pHandler->getTemplateParams(), {"100+10", "", "", "2100+10"}));
    players()->setTrainingDateTime(kDate);
    pHandler->setTrainingFileName(QStringLiteral("kept.trn"));
    const QString sShown = personsText();
    QStringList lBoxes;
    recordBoxes(&lBoxes);
    lBusy.clear();

    pHandler->onTrainingOpenFile_slot(QStringLiteral("broken.trn"));
    QUENDAL_VERIFY_LOGGED(*pWorkDir, {"broken.trn cannot be read whole: " + sWhy});
    QCOMPARE(lBoxes, QStringList("Unable to open training|broken.trn\nIt could not be read whole, so nothing of it "
                                 "was opened. "
                                 + sWhy + "\nThe training on screen is unchanged."));
    QCOMPARE(pHandler->getTemplateParams().getName(), QStringLiteral("Kept"));
    QCOMPARE(personsText(), sShown);
    QDateTime oDate;
    QVERIFY(players()->trainingDateTime(&oDate));
    QCOMPARE(oDate, kDate);
    QCOMPARE(pHandler->trainingFileName(), QStringLiteral("kept.trn"));
    QVERIFY(!ApplicationStateHandler::instance()->stateFlags().bOpen);
    QVERIFY(!ApplicationStateHandler::instance()->isLocked());
    QCOMPARE(lBusy, (QList<bool>{true, false}));
    QCOMPARE(readFileBytes(QStringLiteral("broken.trn")), aWritten);
}

void TestTrainingFile::leftOutRunsAreNamed_data()
{
    QTest::addColumn<QString>("sFrom");
    QTest::addColumn<QString>("sTo");
    QTest::addColumn<QStringList>("lLogged");
    QTest::addColumn<QString>("sLeftOut");
    // The coach lowered the number of runs after measuring more.
    QTest::newRow("more runs than the template holds")
        << "nrOfRuns=\"3\"" << "nrOfRuns=\"1\"" << QStringList() << "1 of the 2 runs of Adams Anna";
    QTest::newRow("second entry of a person")
        << "id=\"1002\" group_id=\"102\"" << "id=\"1001\" group_id=\"102\""
        << QStringList{QStringLiteral("person 1001 is listed twice")} << "2 of the 3 runs of Brown Bob";
}

// Runs of the file that the training does not take are named to the trainer,
// and no file is taken as the open one, so no save replaces one.
void TestTrainingFile::leftOutRunsAreNamed()
{
    QFETCH(QString, sFrom);
    QFETCH(QString, sTo);
    QFETCH(QStringList, lLogged);
    QFETCH(QString, sLeftOut);
    const QByteArray aWritten = writeEditedFixture(QStringLiteral("part.trn"), sFrom, sTo);
    QVERIFY(!aWritten.isEmpty());
    pHandler->setTrainingFileName(QStringLiteral("kept.trn"));
    QStringList lBoxes;
    recordBoxes(&lBoxes);

    pHandler->onTrainingOpenFile_slot(QStringLiteral("part.trn"));
    QUENDAL_VERIFY_LOGGED(*pWorkDir, lLogged);
    QCOMPARE(lBoxes, QStringList("Training opened in part|part.trn\nIt was opened without runs the training cannot "
                                 "hold: "
                                 + sLeftOut + ".\nIt is not taken as the open file, so a save does not replace it."));
    // Nor is the file opened before: the training on screen is another one now.
    QCOMPARE(pHandler->trainingFileName(), QString());
    QCOMPARE(ApplicationStateHandler::instance()->currentFileName(), QString());
    QVERIFY(!ApplicationStateHandler::instance()->isEdit());
    QVERIFY(!ApplicationStateHandler::instance()->isLocked());
    QCOMPARE(readFileBytes(QStringLiteral("part.trn")), aWritten);
}

void TestTrainingFile::undatedFileClearsDate()
{
    QString sText = QString::fromUtf8(readFileBytes(kData + "/hand_written.trn"));
    sText.replace(QStringLiteral(" DateTime=\"30.11.2023 17:45:09\""), QString());
    QVERIFY(writeFileBytes(QStringLiteral("undated.trn"), sText.toUtf8()));
    players()->setTrainingDateTime(kDate);

    QVERIFY(pHandler->openTrainingFile(QStringLiteral("undated.trn")));
    QDateTime oDate;
    QVERIFY(!players()->trainingDateTime(&oDate));
    QCOMPARE(pHandler->trainingFileName(), QStringLiteral("undated.trn"));

    // Without a "Details" element the file loads but is not taken as the open
    // one, nor is the file of the training it replaced.
    sText.replace(QStringLiteral("<Details/>"), QString());
    QVERIFY(writeFileBytes(QStringLiteral("no_details.trn"), sText.toUtf8()));
    QVERIFY(pHandler->openTrainingFile(QStringLiteral("no_details.trn")));
    QCOMPARE(players()->playerCount(), 3);
    QCOMPARE(pHandler->trainingFileName(), QString());
    QCOMPARE(ApplicationStateHandler::instance()->currentFileName(), QString());
}

void TestTrainingFile::personListedTwice()
{
    QVERIFY(!writeEditedFixture(QStringLiteral("twice.trn"), QStringLiteral("id=\"1002\" group_id=\"102\""),
                                QStringLiteral("id=\"1001\" group_id=\"102\""))
                 .isEmpty());
    // The first entry is the person's; the runs of the second are not added to it.
    QVERIFY(pHandler->openTrainingFile(QStringLiteral("twice.trn")));
    QUENDAL_VERIFY_LOGGED(*pWorkDir, {QStringLiteral("person 1001 is listed twice; the second entry is skipped")});
    QCOMPARE(personsText(), QStringLiteral("Adams@102[2900|1450,1450]; Nobody@101[]"));
}

void TestTrainingFile::hostileValues_data()
{
    QTest::addColumn<QString>("sFrom");
    QTest::addColumn<QString>("sTo");
    QTest::addColumn<QStringList>("lLogged"); // by the first open
    const auto row = [](const char* sName, const char* sFrom, const char* sTo, const QStringList& lLogged = {}) {
        QTest::newRow(sName) << QString::fromUtf8(sFrom) << QString::fromUtf8(sTo) << lLogged;
    };
    row("runs negative", "nrOfRuns=\"3\"", "nrOfRuns=\"-5\"");
    row("runs beyond the persons' runs", "nrOfRuns=\"3\"", "nrOfRuns=\"2147483647\"");
    row("rest time at the int floor", "restTime=\"30\"", "restTime=\"-2147483648\"");
    row("distances past the int range", "distance=\"10\"", "distance=\"2147483647\"");
    row("zero distances", "distance=\"10\"", "distance=\"0\"");
    row("ten stations, three described", "nrOfStation=\"3\"", "nrOfStation=\"10\"");
    row("gate id beyond a byte", "<Station_1 id=\"22\"", "<Station_1 id=\"2147483647\"");
    row("two gates of one id", "<Station_1 id=\"22\"", "<Station_1 id=\"21\"",
        {QStringLiteral("position 1 or station 21 already present")});
    row("tempo table not finite", "<TempoSettings/>",
        "<TempoSettings><Tempo_0 val=\"nan\"/><Tempo_1 val=\"inf\"/><Tempo_2 val=\"1e-45\"/></TempoSettings>");
    row("run tempo not finite", "TempoSpeed=\"0\"", "TempoSpeed=\"inf\"");
    row("run rest times at the int ends", "RestTime=\"30000\"", "RestTime=\"2147483647\"");
    row("unknown run state", "RunState=\"2\"", "RunState=\"-9\"");
    row("gate of no station", "StationID=\"22\"", "StationID=\"-1\"");
    row("lap past the int range", "StationID=\"22\" LapID=\"-1\"", "StationID=\"22\" LapID=\"2147483647\"");
    row("events at the clock's end", "StartTime=\"4250\" Duration=\"60\"",
        "StartTime=\"4294967295\" Duration=\"4294967295\"");
    row("finish before the start", "StartTime=\"4250\" Duration=\"60\"", "StartTime=\"10\" Duration=\"60\"");
    row("rows at the int ends", "Order=\"2\"", "Order=\"-2147483648\"");
    row("group nobody knows", "group_id=\"102\"", "group_id=\"4294967295\"");
    row("one person twice", "id=\"1002\" group_id=\"102\"", "id=\"1001\" group_id=\"101\"",
        {QStringLiteral("person 1001 is listed twice")});
    row("lap template, common runs", "runType=\"common\"", "runType=\"lap\"");
    // No record is ever given the id 0: such an element names nobody.
    row("person of id 0", "id=\"4242\"", "id=\"0\"", {QStringLiteral("a Player element has the id 0")});
    row("name with separators", "name=\"Hand 20\"", "name=\"../../x\\y:z\"");
    row("long non-Latin name", "name=\"Hand 20\"",
        qPrintable(QStringLiteral("name=\"%1\"").arg(QString(3000, QChar(0x4E2D)))));
}

// Values no save writes: the open takes or refuses them without harm, the persons'
// files stay untouched, and what a save then writes opens again to the same bytes.
void TestTrainingFile::hostileValues()
{
    QFETCH(QString, sFrom);
    QFETCH(QString, sTo);
    QFETCH(QStringList, lLogged);
    const QByteArray aWritten = writeEditedFixture(QStringLiteral("hostile.trn"), sFrom, sTo);
    QVERIFY(!aWritten.isEmpty());
    QDir oPersons(pWorkDir->filePath("persons"));
    QStringList lBefore;
    for (const QFileInfo& oInfo : oPersons.entryInfoList(QDir::Files))
        lBefore << oInfo.fileName() + QString::fromLatin1(readFileBytes(oInfo.filePath()).toBase64());
    const QByteArray aGroups = readFileBytes(pWorkDir->filePath("groups.grp"));

    const bool bOpened = pHandler->openTrainingFile(QStringLiteral("hostile.trn"));
    QUENDAL_VERIFY_LOGGED(*pWorkDir, lLogged);
    QStringList lAfter;
    for (const QFileInfo& oInfo : oPersons.entryInfoList(QDir::Files))
        lAfter << oInfo.fileName() + QString::fromLatin1(readFileBytes(oInfo.filePath()).toBase64());
    QCOMPARE(lAfter, lBefore);
    QCOMPARE(readFileBytes(pWorkDir->filePath("groups.grp")), aGroups);
    if (!bOpened)
        return;
    const QString sShown = personsText();
    const QByteArray aSaved = save(QStringLiteral("again.trn"));
    QVERIFY(!aSaved.isEmpty());
    QVERIFY(pHandler->openTrainingFile(QStringLiteral("again.trn")));
    QCOMPARE(personsText(), sShown);
    QCOMPARE(save(QStringLiteral("third.trn")), aSaved);
}

void TestTrainingFile::failedSave()
{
    const TemplateParams oTemplate = makeTemplate(QStringLiteral("Sprint"));
    pHandler->onCreateNewTraining_slot(oTemplate);
    players()->setPlayers(selection(QStringLiteral("101:1001")), true);
    QVERIFY(writeFileBytes(QStringLiteral("old.trn"), "old content"));

    // A target that cannot be written: a folder in its place, a missing folder.
    QVERIFY(QDir().mkpath(QStringLiteral("taken.trn")));
    for (const QString& sPath : {QStringLiteral("taken.trn"), QStringLiteral("missing/x.trn")}) {
        players()->onConnectionStateChange_slot(Training::ReceivingOK);
        players()->startMeassuring();
        QCOMPARE(players()->meassuringState(), Training::Measuring);
        lBusy.clear();
        QVERIFY(!pHandler->saveTraining(sPath));
        QUENDAL_VERIFY_LOGGED(*pWorkDir, {QStringLiteral("cannot open ") + sPath + QStringLiteral(" for writing")});
        // Measuring goes on, and the busy cursor is cleared.
        QCOMPARE(players()->meassuringState(), Training::Measuring);
        QCOMPARE(lBusy, (QList<bool>{true, false}));
    }
    QVERIFY(QFileInfo(QStringLiteral("taken.trn")).isDir());
    QVERIFY(!QFileInfo::exists(QStringLiteral("missing")));

    // No open file and no name: nothing is written.
    QVERIFY(!pHandler->saveTraining(QString()));
    QUENDAL_VERIFY_LOGGED(*pWorkDir, {QStringLiteral("no file name to save the training to")});

    // A name as long as the file system allows still has room for the
    // temporary file beside it, and nothing else is left there.
    const QString sLong = QString(250, QLatin1Char('t')) + QStringLiteral(".trn");
    QVERIFY(writeFileBytes(sLong, "old content"));
    QVERIFY(pHandler->saveTraining(sLong));
    QVERIFY(readFileBytes(sLong).startsWith("<?xml"));
    QCOMPARE(QDir().entryList({"t*", ".~*"}, QDir::Files | QDir::Hidden), QStringList{sLong});

    // A failed write leaves the previous file as it was: a full disk.
    TinyVolume oVolume(QStringLiteral("full"));
    if (!oVolume.isMounted())
        QSKIP(qPrintable(oVolume.reason()));
    QVERIFY(writeFileBytes(QStringLiteral("full/old.trn"), "old content"));
    QVERIFY(oVolume.fill());
    QVERIFY(!pHandler->saveTraining(QStringLiteral("full/old.trn")));
    QUENDAL_VERIFY_LOGGED(*pWorkDir, {QStringLiteral("full/old.trn")});
    QCOMPARE(readFileBytes(QStringLiteral("full/old.trn")), QByteArray("old content"));
    QCOMPARE(QDir(QStringLiteral("full")).entryList(QDir::Files | QDir::Hidden, QDir::Name),
             QStringList({"ballast", "old.trn"}));
}

namespace {

// The text of the person's "Player" element in a saved file.
QByteArray playerElement(const QByteArray& aFile, uint nId)
{
    const QRegularExpression oElement(
        QStringLiteral("<Player [^>]*\\bid=\"%1\"[^>]*>.*?</Player>").arg(nId),
        QRegularExpression::DotMatchesEverythingOption);
    return oElement.match(QString::fromUtf8(aFile)).captured(0).toUtf8();
}

} // namespace

// A person deleted from the database after the training was saved keeps the
// runs of that training: opening shows them under the names the file stores,
// without taking the person back into the database, and saving over the file
// writes the person's element as it was. So does a person whose group was
// removed in the meantime.
void TestTrainingFile::deletedPersonKeepsResults()
{
    const TemplateParams oTemplate = makeTemplate(QStringLiteral("Sprint"));
    pHandler->onCreateNewTraining_slot(oTemplate);
    players()->setPlayers(selection(QStringLiteral("101:1001,102:1002,200:1003")), true);
    players()->playerItemById(1001)->addRun(
        makeRun(players(), oTemplate, {"1000+80", "2500+50", "3900+60", "5200+70"}));
    for (uint nId : {1002u, 1003u}) {
        Run* pRun = makeRun(players(), oTemplate, {"9000+80", "10400+50", "11800+50", "13100+90"});
        pRun->setRestTime(30000);
        players()->playerItemById(nId)->addRun(pRun);
        players()->playerItemById(nId)->addRun(makeRun(players(), oTemplate, {"20000+40", "21300+40"}));
    }
    players()->setTrainingDateTime(kDate);
    const QString sShown = personsText();
    QCOMPARE(sShown, QStringLiteral("Adams@101[4200|1500,1400,1300]; Brown@102[4100|1400,1400,1300 -|1300,-,-]; "
                                    "Cole@200[4100|1400,1400,1300 -|1300,-,-]"));
    const QString sFile = QStringLiteral("kept.trn");
    const QByteArray aSaved = save(sFile);
    const QByteArray aBrown = playerElement(aSaved, 1002);
    QVERIFY(aBrown.contains("Surname=\"Brown\"") && aBrown.contains("<Run_1"));

    // The training is closed; Brown is deleted, Cole's group removed.
    pHandler->onCreateNewTraining_slot(TemplateParams(QString()), QString(), true);
    PlayersDatabase* pDatabase = PlayersDatabase::instance();
    QVERIFY(pDatabase->deletePlayer(1002));
    QVERIFY(pDatabase->removeGroup(200));
    const QStringList lPersonFiles = QDir(pWorkDir->filePath("persons")).entryList(QDir::Files);
    QCOMPARE(lPersonFiles.filter(QStringLiteral("Brown")), QStringList());

    QVERIFY(pHandler->openTrainingFile(sFile));
    QCOMPARE(personsText(), sShown);
    const TrainingPlayerItem* pBrown = players()->playerItemById(1002);
    QVERIFY(pBrown->isTrainingOnly());
    QCOMPARE(pBrown->player()->displayName(), QStringLiteral("Brown Bob"));
    QVERIFY(!players()->playerItemById(1003)->isTrainingOnly());
    // Shown, not taken back: no record, no file.
    QVERIFY(!pDatabase->playerById(1002));
    QCOMPARE(QDir(pWorkDir->filePath("persons")).entryList(QDir::Files), lPersonFiles);

    // Saved over the file it came from (an empty name is the open file).
    QVERIFY(pHandler->saveTraining(QString()));
    const QByteArray aAgain = readFileBytes(sFile);
    QCOMPARE(playerElement(aAgain, 1002), aBrown);
    QCOMPARE(aAgain, aSaved);
    QCOMPARE(QDir(pWorkDir->filePath("persons")).entryList(QDir::Files), lPersonFiles);
}

QTEST_MAIN(TestTrainingFile)
#include "tst_trainingfile.moc"
