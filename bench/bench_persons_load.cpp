// Start-up cost of the persons database and the RFID tag store for a large club.
//
// Builds, in a temporary folder, 2000 persons in 50 groups with 300 RFID tags,
// then measures PlayersDatabase::load + RFIDManager::load and one savePlayer,
// and prints them beside the floor: the time to just read the same files' bytes.
//
// Usage: bench_persons_load [rounds]   (default 5; the best and the median round are printed)
// Build it in a release folder for meaningful figures, e.g.
//   cmake -S . -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
//   cmake --build build-rel --target bench_persons_load && build-rel/bench/bench_persons_load

#include "player.h"
#include "playergroup.h"
#include "playersdatabase.h"
#include "resultcodes.h"
#include "rfidmanager.h"
#include "systempreferencies.h"

#include "benchdata.h"
#include "benchsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Checked at exit: a run whose load finds any other person count returns 1.
constexpr int kPersons = 2000;
constexpr int kClubs = 5;
// With kClubs this gives 5 × 10 = 50 squads, the groups every person is put into.
constexpr int kSquadsPerClub = 10; // 50 groups that hold persons
// Must not exceed kPersons, since persons 0 to kTags-1 each take tag i.
constexpr int kTags = 300;

using bench::Figures;
using bench::msSince;
using bench::summarize;

// Writes the groups file, the RFID store and one file per person to the paths the preferences
// give, and stops at the first failure with false; squadIds receives the squads addClubs creates.
bool createData(QList<uint32_t>& squadIds)
{
    SystemPreferencies* settings = SystemPreferencies::instance();

    PlayerGroup root(QString(), nullptr, 0);
    if (!bench::addClubs(root, kClubs, kSquadsPerClub, squadIds))
        return false;
    if (root.saveGroupsFile(settings->groupsFile()) != Status::Success)
        return false;

    RFIDManager* tags = RFIDManager::instance();
    QList<uint32_t> tagIds;
    for (int t = 0; t < kTags; ++t) {
        TRFIDItem item;
        // The step is nonzero and t stays below 300, so every tag gets its own code.
        item.code = 0xE200341201000000ull + static_cast<TRFIDCode>(t) * 7919u;
        item.alias = QStringLiteral("Tag %1").arg(t + 1, 3, 10, QLatin1Char('0'));
        if (!tags->addOrEditItem(item))
            return false;
        // The ID is read after addOrEditItem, which must have filled it; setRfid below links
        // person i to tagIds[i].
        tagIds.append(item.ID);
    }
    // The instance used for writing is destroyed; each round in main fetches one again with
    // instance().
    delete tags;

    const QString dir = QDir(settings->playersDir()).absolutePath();
    static const char* const surnames[] = {"Smith", "Müller", "García", "Novák", "Kowalski", "Rossi",
                                           "Dubois", "Jensen", "Horvat", "O'Neil", "Silva", "Ivanova"};
    // The empty entry gives every ninth person no first name.
    static const char* const names[] = {"Anna", "Ben", "Chloé", "David", "Eva", "Filip", "Greta", "Hugo", ""};
    for (int i = 0; i < kPersons; ++i) {
        Player p(0);
        // A step of 37 keeps the 2000 IDs distinct, from 0x10000 up to 0x10000 + 1999 × 37.
        p.nID = 0x10000u + static_cast<uint32_t>(i) * 37u;
        // i % 12 and i / 12 together fix i, so every surname is distinct: i = 25 gives "Müller2".
        p.sSurname = QString::fromUtf8(surnames[i % 12]) + QString::number(i / 12);
        p.sName = QString::fromUtf8(names[i % 9]);
        p.sSport = QStringLiteral("Athletics");
        p.sPosition = QStringLiteral("Sprinter");
        // Day 1–28, month 1–12 and year 2000–2009 with two padded digits; i = 13 gives
        // "14.2.2003".
        p.sBirthDate = QStringLiteral("%1.%2.20%3").arg(1 + i % 28).arg(1 + i % 12).arg(i % 10, 2, 10, QLatin1Char('0'));
        p.sNote_Personal = QStringLiteral("personal note of person %1").arg(i);
        if (i % 3 == 0)
            p.sNote = QStringLiteral("a longer general note about training goals and progress, person %1").arg(i);
        p.setHeightCm(160 + i % 40);
        p.setWeightKg(50 + i % 45);
        // Every fifth person joins a second squad seven places on; modulo 50 it never matches the
        // first (i = 0 joins squads 0 and 7).
        p.setGroupMembership(squadIds.at(i % squadIds.size()), true);
        if (i % 5 == 0)
            p.setGroupMembership(squadIds.at((i + 7) % squadIds.size()), true);
        // The tag is recorded in the person's first squad.
        if (i < kTags)
            p.setRfid(squadIds.at(i % squadIds.size()), tagIds.at(i));
        // Only the file name is set for every fourth person; no picture is written.
        if (i % 4 == 0)
            p.sPictureFile = p.makePictureFileName(QString(), QStringLiteral(".jpg"));
        if (p.writeFile(p.makeFileName(dir, QString::fromLatin1(Player::kFileExtension))) != Status::Success)
            return false;
    }
    return true;
}

// The floor: list the same folder and read every byte the loads read.
qint64 readAllBytes(const SystemPreferencies* settings, int& files)
{
    qint64 bytes = 0;
    files = 0;
    // Files that fail to open are skipped and left out of both counts.
    const auto readOne = [&](const QString& path) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            bytes += file.readAll().size();
            ++files;
        }
    };
    readOne(settings->groupsFile());
    readOne(settings->rfidFile());
    const QDir dir(settings->playersDir());
    // Hidden files are listed and symbolic links left out.
    for (const QFileInfo& entry : dir.entryInfoList({QStringLiteral("*.plr")}, QDir::Files | QDir::NoSymLinks | QDir::Hidden,
                                                    QDir::Name | QDir::IgnoreCase))
        readOne(entry.absoluteFilePath());
    return bytes;
}

} // namespace

int main(int argc, char** argv)
{
    bench::Program<QCoreApplication> program(argc, argv, 5);
    // Leaves with 1 if the program's setup did not succeed.
    if (!program.ready())
        return 1;
    SystemPreferencies* settings = SystemPreferencies::instance();
    // Defaults are set before any data exists, so createData, the floor read and the loads all use
    // the same paths.
    settings->setDefaults();

    QList<uint32_t> squadIds;
    QElapsedTimer setup;
    setup.start();
    if (!createData(squadIds)) {
        std::fprintf(stderr, "cannot create the test data in %s\n", qPrintable(program.folder.path()));
        return 1;
    }
    std::printf("data: %d persons in %d groups, %d RFID tags (created in %.0f ms)\n", kPersons,
                kClubs * kSquadsPerClub, kTags, msSince(setup));

    std::vector<double> floorMs, playersMs, tagsMs, totalMs, saveMs;
    int files = 0;
    qint64 bytes = 0;
    int loadedPersons = 0;
    int loadedTags = 0;
    // Within each round the floor read comes first, then the persons load, then the tag load, each
    // timed on its own.
    for (int r = 0; r < program.count; ++r) {
        QElapsedTimer timer;
        timer.start();
        bytes = readAllBytes(settings, files);
        floorMs.push_back(msSince(timer));

        PlayersDatabase* db = PlayersDatabase::instance();
        RFIDManager* tags = RFIDManager::instance();
        timer.restart();
        db->load();
        const double players = msSince(timer);
        timer.restart();
        tags->load();
        const double tagLoad = msSince(timer);
        playersMs.push_back(players);
        tagsMs.push_back(tagLoad);
        // The start-up figure is the sum of both loads, compared below with the floor.
        totalMs.push_back(players + tagLoad);
        loadedPersons = db->playerCount();
        loadedTags = tags->count();

        // One edit as the administration makes it: a copy with a changed name, saved (and renamed).
        Player* stored = db->playersOfGroup(squadIds.at(r % squadIds.size())).value(0);
        // r % 50 picks a different squad each round; a squad with no persons gives null, and that
        // round times no save.
        if (stored) {
            Player* copy = new Player(*stored);
            copy->setName(copy->sName + QStringLiteral("x"));
            timer.restart();
            db->savePlayer(copy);
            saveMs.push_back(msSince(timer));
            // savePlayer may take the copy into the database; it is freed here only when the
            // database holds a different object for that ID.
            if (db->playerById(copy->nID) != copy)
                delete copy;
        }
        // Both instances are deleted at the end of the round; the next round asks instance()
        // again.
        delete db;
        delete tags;
    }

    const Figures floor = summarize(floorMs);
    const Figures players = summarize(playersMs);
    const Figures tagLoad = summarize(tagsMs);
    const Figures total = summarize(totalMs);
    std::printf("loaded: %d persons, %d tags; %d rounds (best / median)\n", loadedPersons, loadedTags,
                program.count);
    std::printf("  PlayersDatabase::load          %8.1f / %8.1f ms\n", players.best, players.median);
    std::printf("  RFIDManager::load              %8.1f / %8.1f ms\n", tagLoad.best, tagLoad.median);
    std::printf("  start-up load (both)           %8.1f / %8.1f ms\n", total.best, total.median);
    std::printf("  floor: read %d files, %lld bytes %8.1f / %8.1f ms\n", files, static_cast<long long>(bytes),
                floor.best, floor.median);
    // The best start-up load is held against the best floor with a factor of 5.0; the outcome
    // feeds guardsExitCode.
    bench::guard("persons: start-up load / reading the files (best)", total.best, floor.best, 5.0);
    // saveMs stays empty when no round found a person in its squad.
    if (!saveMs.empty()) {
        const Figures save = summarize(saveMs);
        std::printf("  PlayersDatabase::savePlayer    %8.1f / %8.1f ms\n", save.best, save.median);
    }
    delete settings;
    // A count mismatch returns 1 whatever the guards say: 1999 persons loaded gives 1.
    return loadedPersons == kPersons && loadedTags == kTags ? bench::guardsExitCode() : 1;
}
