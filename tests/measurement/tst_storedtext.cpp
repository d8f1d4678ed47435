/*
 * Runs one save and restart per forbidden character. A scoped block loads empty services, creates
 * records with the character pasted into their text plus clean neighbours, saves a training that
 * holds both persons, and deletes the handler and services. The test then loads preferences,
 * persons and tags afresh, opens the training, and compares ids, field texts and counts with the
 * values taken before the restart. The singletons must be torn down between the two phases and
 * after every row, or the second phase would read memory instead of files.
 */
#include "applicationstatehandler.h"
#include "groupplayercombidlist.h"
#include "player.h"
#include "playergroup.h"
#include "playersdatabase.h"
#include "rfidmanager.h"
#include "servicesfixture.h"
#include "systempreferencies.h"
#include "templatefiles.h"
#include "testworkdir.h"
#include "traininghandler.h"
#include "trainingplayeritem.h"
#include "trainingplayershandler.h"

#include <QtTest>

#include <memory>

// Text comes in by pasting, and only the name fields have validators: a
// character XML 1.0 forbids, in any text field of any stored record, must
// never make the file that holds it unreadable. Each such character is put
// into every text field of a person, a group, a tag, a template and a
// training; after a save and a new start (or an OPEN) the records and their
// neighbours are all there, and each field lost that character only.
class TestStoredText : public QObject
{
    Q_OBJECT

private slots:
    // Registers TemplateParams under its name so it can travel in signals such as
    // on_setTemplate_signal, whose receiver below takes it by value.
    void initTestCase() { qRegisterMetaType<TemplateParams>("TemplateParams"); }
    // Runs after every row, failed ones too, so a handler or service left by one character's run
    // cannot reach the next.
    void cleanup()
    {
        delete TrainingHandler::existing();
        servicesfixture::deleteServices();
    }
    void forbiddenCharacterIsDroppedRecordsStay_data();
    void forbiddenCharacterIsDroppedRecordsStay();

private:
    // Looks only at direct children of the root group and returns the first id whose name matches
    // exactly. 0 means not found, which the test checks against.
    static uint32_t groupId(const QString& sName)
    {
        for (const PlayerGroup* pGroup : PlayersDatabase::instance()->rootGroup()->pChildren) {
            if (pGroup->sName == sName)
                return pGroup->nID;
        }
        return 0;
    }
};

void TestStoredText::forbiddenCharacterIsDroppedRecordsStay_data()
{
    QTest::addColumn<ushort>("nChar");
    // Covers C0 controls other than tab, LF and CR, the noncharacters U+FFFE and U+FFFF, and lone
    // surrogate halves. Row names are zero-padded upper-case hex, for example U+001B.
    for (const ushort n : {0x0000, 0x0001, 0x0008, 0x000B, 0x000C, 0x001B, 0x001F, 0xFFFE, 0xFFFF, 0xD800, 0xDC00})
        QTest::newRow(qPrintable(QStringLiteral("U+%1").arg(n, 4, 16, QLatin1Char('0')).toUpper())) << n;
}

void TestStoredText::forbiddenCharacterIsDroppedRecordsStay()
{
    QFETCH(ushort, nChar);
    const QChar c(nChar);
    // The character inside a text, and the text that is kept.
    const auto pasted = [c](const QString& s) { return s.left(2) + c + s.mid(2); };

    // Lives across both phases, so the reload reads the files the first block wrote.
    servicesfixture::GuardedWorkDir oDir;
    uint32_t nClub = 0;
    uint32_t nPersonId = 0;
    uint32_t nNeighbourId = 0;
    {
        SystemPreferencies::instance()->load();
        PlayersDatabase* pDb = PlayersDatabase::instance();
        RFIDManager* pTags = RFIDManager::instance();
        pDb->load(); // an empty club
        QVERIFY(pDb->addGroup(0, QStringLiteral("Neighbours")));
        QVERIFY(pDb->addGroup(0, pasted(QStringLiteral("Club"))));
        // Found by the pasted name, because in memory the group still holds the character.
        nClub = groupId(pasted(QStringLiteral("Club")));
        QVERIFY(nClub != 0);

        TRFIDItem oNeighbourTag;
        oNeighbourTag.code = 0xB2;
        oNeighbourTag.alias = QStringLiteral("Blue");
        QVERIFY(pTags->addOrEditItem(oNeighbourTag));
        TRFIDItem oTag;
        oTag.code = 0xA1;
        oTag.alias = pasted(QStringLiteral("Red"));
        QVERIFY(pTags->addOrEditItem(oTag));

        // Added with clean text by the fixture, so the neighbour shows whether a damaged file took
        // other records with it.
        nNeighbourId = servicesfixture::addPerson(QStringLiteral("Adams"), QStringLiteral("Ann"), nClub);
        auto* pPerson = new Player(0u);
        pPerson->setSurname(pasted(QStringLiteral("Brown")));
        pPerson->setName(pasted(QStringLiteral("Bert")));
        pPerson->sSport = pasted(QStringLiteral("Sprint"));
        pPerson->sPosition = pasted(QStringLiteral("Wing"));
        pPerson->sBirthDate = pasted(QStringLiteral("01.02.2003"));
        pPerson->setNote(pasted(QStringLiteral("Left knee")));
        pPerson->setNotePersonal(pasted(QStringLiteral("Captain")));
        pPerson->setGroupMembership(nClub, true);
        pPerson->setRfid(nClub, oTag.ID);
        QVERIFY(pDb->savePlayer(pPerson));
        nPersonId = pPerson->nID;

        TemplateFiles oFiles(SystemPreferencies::instance()->templatesDir());
        TemplateParams oNeighbour = servicesfixture::twoGateCourse();
        oNeighbour.setName(QStringLiteral("Plain"));
        QVERIFY(oFiles.save(oNeighbour, oNeighbour.getName()));
        TemplateParams oTemplate = servicesfixture::twoGateCourse();
        oTemplate.setName(pasted(QStringLiteral("Flying")));
        oTemplate.setNote(pasted(QStringLiteral("Wind")));
        QVERIFY(oFiles.save(oTemplate, oTemplate.getName()));

        TrainingHandler* pHandler = TrainingHandler::instance();
        pHandler->onCreateNewTraining_slot(oTemplate);
        GroupPlayerCombIdList lSelection;
        lSelection.addPlayer(nClub, nNeighbourId);
        lSelection.addPlayer(nClub, nPersonId);
        pHandler->trainingPlayersHandler()->setPlayers(lSelection, true);
        // The training file holds the pasted template and both persons. Deleting the handler and
        // services afterwards forces the second phase to read everything back from disk.
        QVERIFY(pHandler->saveTraining(QStringLiteral("pasted.trn")));
        delete pHandler;
        servicesfixture::deleteServices();
    }

    // A new start.
    SystemPreferencies::instance()->load();
    PlayersDatabase* pDb = PlayersDatabase::instance();
    RFIDManager* pTags = RFIDManager::instance();
    // A forbidden character left in a file would show up here as a load status other than Success.
    QCOMPARE(pDb->load(), int(Status::Success));
    QCOMPARE(pTags->load(), int(Status::Success));

    // The group is now found by its clean name and keeps the id it had before the restart.
    QCOMPARE(groupId(QStringLiteral("Club")), nClub);
    QVERIFY(groupId(QStringLiteral("Neighbours")) != 0);
    QCOMPARE(pTags->count(), 2);
    QString sAlias;
    // The person's tag in the club resolves to the alias with the character removed.
    QVERIFY(pTags->aliasById(pDb->rfidId(nPersonId, nClub), sAlias));
    QCOMPARE(sAlias, QStringLiteral("Red"));

    const Player* pNeighbour = pDb->playerById(nNeighbourId);
    QVERIFY(pNeighbour);
    QCOMPARE(pNeighbour->sSurname, QStringLiteral("Adams"));
    const Player* pPerson = pDb->playerById(nPersonId);
    QVERIFY(pPerson);
    const QStringList lFields{pPerson->sSurname, pPerson->sName,      pPerson->sSport,         pPerson->sPosition,
                              pPerson->sBirthDate, pPerson->sNote, pPerson->sNote_Personal};
    QCOMPARE(lFields, (QStringList{"Brown", "Bert", "Sprint", "Wing", "01.02.2003", "Left knee", "Captain"}));

    TemplateFiles oFiles(SystemPreferencies::instance()->templatesDir());
    QStringList lTemplates;
    for (const TemplateFiles::TEntry& oEntry : oFiles.list())
        lTemplates << oEntry.name;
    // Both template files come back, the pasted name reduced to Flying.
    QCOMPARE(lTemplates, (QStringList{"Flying", "Plain"}));

    TrainingHandler* pHandler = TrainingHandler::instance();
    // Answers on_setTemplate_signal by creating a training from the received template between
    // setLocked(true) and setLocked(false). The checks after openTrainingFile read the template
    // and players of that training.
    connect(pHandler, &TrainingHandler::on_setTemplate_signal, pHandler, [pHandler](TemplateParams oTemplate) {
        ApplicationStateHandler::instance()->setLocked(true);
        pHandler->onCreateNewTraining_slot(oTemplate);
        ApplicationStateHandler::instance()->setLocked(false);
    });
    QVERIFY(pHandler->openTrainingFile(QStringLiteral("pasted.trn")));
    QCOMPARE(pHandler->getTemplateParams().getName(), QStringLiteral("Flying"));
    QCOMPARE(pHandler->getTemplateParams().getNote(), QStringLiteral("Wind"));
    const TrainingPlayersHandler* pPlayers = pHandler->trainingPlayersHandler();
    // Both persons of the saved selection are in the reopened training, the pasted one included.
    QCOMPARE(pPlayers->playerCount(), 2);
    QVERIFY(pPlayers->playerItemById(nNeighbourId));
    QVERIFY(pPlayers->playerItemById(nPersonId));
}

QTEST_GUILESS_MAIN(TestStoredText)
#include "tst_storedtext.moc"
