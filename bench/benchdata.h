// Data the benchmark programs build alike: clubs of squads and the persons
// services loaded from the current folder. A course of gates comes from the run
// tests' makeTemplate.
#pragma once

#include "applicationstatehandler.h"
#include "playergroup.h"
#include "playersdatabase.h"
#include "rfidmanager.h"
#include "systempreferencies.h"

#include <QList>

namespace bench {

// `clubs` clubs below `root`, each with `squadsPerClub` squads, the ids counted on
// from `nextId`; the squads' ids are appended to `squadIds`.
inline bool addClubs(PlayerGroup& root, int clubs, int squadsPerClub, QList<uint32_t>& squadIds,
                     uint32_t nextId = 1000)
{
    for (int c = 0; c < clubs; ++c) {
        const uint32_t clubId = nextId++;
        if (!root.createSubGroup(QStringLiteral("Club %1").arg(c + 1), clubId))
            return false;
        for (int s = 0; s < squadsPerClub; ++s) {
            const uint32_t squadId = nextId++;
            if (!root.findById(clubId)->createSubGroup(QStringLiteral("Squad %1").arg(s + 1), squadId))
                return false;
            squadIds.append(squadId);
        }
    }
    return true;
}

// The services a persons handler needs, loaded from the current folder for the
// program's lifetime.
class PersonsServices
{
public:
    PersonsServices()
    {
        SystemPreferencies::instance()->load();
        ApplicationStateHandler::instance();
        RFIDManager::instance();
        database = PlayersDatabase::instance();
        database->load();
    }
    ~PersonsServices()
    {
        delete database;
        delete RFIDManager::instance();
        delete ApplicationStateHandler::instance();
        delete SystemPreferencies::instance();
    }
    PersonsServices(const PersonsServices&) = delete;
    PersonsServices& operator=(const PersonsServices&) = delete;

    PlayersDatabase* database = nullptr;
};

} // namespace bench
