// Cost of saving, opening and exporting a large training: 50 persons with 20
// runs each over a course of 6 gates, every gate passed with a group of three
// sensor events.
//
// Prints, per operation, the best and the median round and the file size,
// beside its floor: writing the same bytes (save, export), reading the file (open).
// Usage: bench_training [rounds]   (default 5)
// Build it in a release folder for meaningful figures, e.g.
//   cmake -S . -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
//   cmake --build build-rel --target bench_training && build-rel/bench/bench_training

#include "applicationstatehandler.h"
#include "atomicfile.h"
#include "dataexporter.h"
#include "groupplayercombidlist.h"
#include "player.h"
#include "playergroup.h"
#include "playersdatabase.h"
#include "rfidmanager.h"
#include "run.h"
#include "runfactory.h"
#include "systempreferencies.h"
#include "traininghandler.h"
#include "trainingplayeritem.h"
#include "trainingplayershandler.h"
#include "xmlfile.h"

#include "benchsupport.h"

#include <QApplication>
#include <QDir>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// The workload: 50 persons with 20 runs each make 1000 runs, the count that buildTraining and
// every open are checked against; each run passes all 6 gates.
constexpr int kPersons = 50;
constexpr int kRuns = 20;
constexpr int kGates = 6;

using bench::Figures;
using bench::msSince;
using bench::summarize;

// Adds the group, then finds its id by scanning the parent's children for the name; the first
// child with that name wins, and 0 comes back when none matches.
uint32_t addGroup(PlayersDatabase* pDatabase, uint32_t nParent, const QString& sName)
{
    pDatabase->addGroup(nParent, sName);
    for (const PlayerGroup* pGroup : pDatabase->groupById(nParent)->pChildren) {
        if (pGroup->sName == sName)
            return pGroup->nID;
    }
    return 0;
}

// A course of 6 gates with ids 11 to 16, set up as a common run with a flying start, 20 runs and a
// rest time of 60.
TemplateParams makeTemplate()
{
    TemplateParams oTemplate(SystemPreferencies::instance()->templatesDir());
    oTemplate.setName(QStringLiteral("Sprint 50"));
    oTemplate.setRunType(Training::RunType_Common);
    oTemplate.setStartType(Training::StartType_Flying);
    oTemplate.setNrOfStation(kGates);
    for (int i = 0; i < kGates; ++i) {
        oTemplate.setGateId(static_cast<uint>(i), static_cast<uint8_t>(11 + i));
        // A distance lies only between a gate and the next one, so 6 gates get 5 distances of 10
        // each.
        if (i + 1 < kGates)
            oTemplate.setDistance(static_cast<uint>(i), 10);
    }
    // 10 * (6 - 1) = 50, the sum of the five distances set above.
    oTemplate.setTotalDistance(10 * (kGates - 1));
    oTemplate.setNrOfRuns(kRuns);
    oTemplate.setRestTime(60);
    oTemplate.setNote(QStringLiteral("Benchmark"));
    return oTemplate;
}

// A finished run: every gate passed with three events, 1.2 s apart plus jitter.
Run* makeRun(QObject* pOwner, const TemplateParams& oTemplate, quint32 nStart, quint32 nSeed)
{
    Run* pRun = createRun(pOwner, oTemplate);
    const StationConnectionStates oAll = StationConnectionStates::allConnected();
    quint32 nId = 1;
    for (int i = 0; i < kGates; ++i) {
        // Gate i is passed near nStart + i * 1200 plus a jitter of 0 to 149; for seed 0 at gate 2
        // the jitter is (0 + 22) % 150 = 22, so t = nStart + 2422.
        const quint32 t = nStart + i * 1200 + (nSeed * 37 + i * 11) % 150;
        // Event group ids start again at 1 in every run.
        EventsGroup oGroup(nId++);
        oGroup.addEvent(TSensorEvent(t, 60));
        oGroup.addEvent(TSensorEvent(t + 90, 40));
        oGroup.addEvent(TSensorEvent(t + 160, 20));
        oGroup.bFinished = true;
        // Slot i is mapped to its station position by the template, and all stations are reported
        // connected.
        pRun->processEvent(static_cast<station::TStationPosition>(oTemplate.positionOfSlot(i)), &oGroup, oAll);
    }
    // The rest time falls between 45000 and 74999, derived from the seed.
    pRun->setRestTime(45000 + static_cast<int>(nSeed % 30000));
    return pRun;
}

bool buildTraining(TrainingHandler* pHandler)
{
    PlayersDatabase* pDatabase = PlayersDatabase::instance();
    // The database is loaded before any group or person is added to it.
    pDatabase->load();
    const uint32_t nClub = addGroup(pDatabase, 0, QStringLiteral("Club"));
    // Two squads below one club; the persons alternate between them, even indexes to Juniors and
    // odd ones to Seniors.
    const uint32_t lSquads[2] = {addGroup(pDatabase, nClub, QStringLiteral("Juniors")),
                                 addGroup(pDatabase, nClub, QStringLiteral("Seniors"))};
    GroupPlayerCombIdList lSelection;
    for (int i = 0; i < kPersons; ++i) {
        Player* pPlayer = new Player(0u); // kept by the database
        // The surname index is padded to two digits, e.g. "Surname07".
        pPlayer->setSurname(QStringLiteral("Surname%1").arg(i, 2, 10, QLatin1Char('0')));
        pPlayer->setName(QStringLiteral("Name%1").arg(i));
        pPlayer->setNotePersonal(QStringLiteral("note %1").arg(i));
        const uint32_t nGroup = lSquads[i % 2];
        pPlayer->setGroupMembership(nGroup, true);
        pDatabase->savePlayer(pPlayer);
        // The selection pairs each person with their squad; the person's id is read only after
        // savePlayer has run.
        lSelection.addPlayer(nGroup, pPlayer->nID);
    }

    const TemplateParams oTemplate = makeTemplate();
    // The training is created from the template first, so that the persons and runs added next
    // belong to it.
    pHandler->onCreateNewTraining_slot(oTemplate);
    TrainingPlayersHandler* pPlayers = pHandler->trainingPlayersHandler();
    pPlayers->setPlayers(lSelection, true);
    for (int p = 0; p < pPlayers->playerCount(); ++p) {
        TrainingPlayerItem* pItem = pPlayers->playerItem(p);
        for (int r = 0; r < kRuns; ++r)
            pItem->addRun(makeRun(pPlayers, oTemplate, 1000 + (p * kRuns + r) * 20000, p * 31 + r));
    }
    // A fixed date and time, so every round saves the same training date.
    pPlayers->setTrainingDateTime(QDateTime(QDate(2024, 3, 5), QTime(9, 7, 41)));
    // The build counts as successful only with exactly 50 persons and 1000 runs.
    return pPlayers->playerCount() == kPersons && pPlayers->totalRunCount() == kPersons * kRuns;
}

void print(const char* sWhat, const Figures& f, const Figures& floor, qint64 nBytes)
{
    std::printf("%-8s best %8.1f ms   median %8.1f ms   floor %8.1f / %8.1f ms   file %9lld bytes\n", sWhat, f.best,
                f.median, floor.best, floor.median, static_cast<long long>(nBytes));
}

// The floors: the least a save, an open and an export do with the same file.
// A save and an export write their bytes through the checked atomic path; an
// open reads and parses the file.
bool timeFloors(const QString& sTraining, const QString& sReport, std::vector<double>& lSave,
                std::vector<double>& lOpen, std::vector<double>& lExport)
{
    // These are the files the round's real save and export have just written, so each floor
    // handles the very same bytes.
    QFile training(sTraining);
    QFile report(sReport);
    if (!training.open(QIODevice::ReadOnly) || !report.open(QIODevice::ReadOnly))
        return false;
    const QByteArray trainingBytes = training.readAll();
    const QByteArray reportBytes = report.readAll();
    QElapsedTimer oTimer;
    oTimer.start();
    // The floors write to files of their own, so training.trn and report.xlsx stay as the real
    // operations left them.
    if (!AtomicFile::write(QStringLiteral("floor.trn"), trainingBytes))
        return false;
    lSave.push_back(msSince(oTimer));
    oTimer.start();
    QDomDocument oDocument;
    // The open floor parses floor.trn, the copy just written, without building any training from
    // it.
    if (!XmlFile::read(QStringLiteral("floor.trn"), oDocument))
        return false;
    lOpen.push_back(msSince(oTimer));
    oTimer.start();
    if (!AtomicFile::write(QStringLiteral("floor.xlsx"), reportBytes))
        return false;
    lExport.push_back(msSince(oTimer));
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    bench::preferOffscreenPlatform();
    QApplication app(argc, argv);
    // A count that does not parse gives 0 from toInt, which max raises to 1 round.
    const int nRounds = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 5;

    QTemporaryDir oDir;
    // Every relative path below, and the files the program writes, land in the temporary folder.
    if (!oDir.isValid() || !QDir::setCurrent(oDir.path())) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    ApplicationStateHandler* pState = ApplicationStateHandler::instance();
    SystemPreferencies::instance()->load();
    TrainingHandler* pHandler = TrainingHandler::instance();
    // The template editor's part when a file is opened: apply the template back.
    QObject::connect(pHandler, &TrainingHandler::on_setTemplate_signal, pHandler,
                     [pHandler](TemplateParams oTemplate) { pHandler->onCreateNewTraining_slot(oTemplate); });
    DataExporter* pExporter = DataExporter::instance();
    // Any URL handed to the hook is only answered with success.
    pExporter->setOpenUrlHook([](const QUrl&) { return true; });

    if (!buildTraining(pHandler)) {
        std::fprintf(stderr, "the training could not be built\n");
        return 1;
    }
    std::printf("%d persons x %d runs x %d gates, %d rounds\n", kPersons, kRuns, kGates, nRounds);

    const QString sTraining = QStringLiteral("training.trn");
    const QString sReport = QStringLiteral("report.xlsx");
    std::vector<double> lSave, lOpen, lExport, lSaveFloor, lOpenFloor, lExportFloor;
    // Each round saves, reopens the saved file (which replaces the training in memory), exports
    // it, and then takes the three floors from the resulting files.
    for (int i = 0; i < nRounds; ++i) {
        QElapsedTimer oTimer;
        oTimer.start();
        if (!pHandler->saveTraining(sTraining)) {
            std::fprintf(stderr, "save failed\n");
            return 1;
        }
        lSave.push_back(msSince(oTimer));

        oTimer.start();
        // An open is accepted only when it reports success and brings back all 1000 runs.
        if (!pHandler->openTrainingFile(sTraining)
            || pHandler->trainingPlayersHandler()->totalRunCount() != kPersons * kRuns) {
            std::fprintf(stderr, "open failed\n");
            return 1;
        }
        lOpen.push_back(msSince(oTimer));

        oTimer.start();
        if (!pExporter->exportTraining(sReport, pHandler->getTemplateParams(), *pHandler->trainingPlayersHandler())) {
            std::fprintf(stderr, "export failed\n");
            return 1;
        }
        lExport.push_back(msSince(oTimer));
        if (!timeFloors(sTraining, sReport, lSaveFloor, lOpenFloor, lExportFloor)) {
            std::fprintf(stderr, "the floors could not be taken\n");
            return 1;
        }
    }
    // The sizes are those of the files left by the last round.
    print("save", summarize(lSave), summarize(lSaveFloor), QFileInfo(sTraining).size());
    print("open", summarize(lOpen), summarize(lOpenFloor), QFileInfo(sTraining).size());
    print("export", summarize(lExport), summarize(lExportFloor), QFileInfo(sReport).size());
    // Each guard compares the best round to the best floor, with limits of 90, 4.5 and 450 times.
    bench::guard("training: save / writing its bytes (best)", summarize(lSave).best, summarize(lSaveFloor).best, 90.0);
    bench::guard("training: open / reading the file (best)", summarize(lOpen).best, summarize(lOpenFloor).best, 4.5);
    bench::guard("training: export / writing its bytes (best)", summarize(lExport).best, summarize(lExportFloor).best,
                 450.0);

    // The singletons are deleted one by one, with the application state handler, fetched first,
    // deleted last.
    delete pExporter;
    delete pHandler;
    delete PlayersDatabase::instance();
    delete RFIDManager::instance();
    delete SystemPreferencies::instance();
    delete pState;
    return bench::guardsExitCode();
}
