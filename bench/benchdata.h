// Data the benchmark programs build alike: a course of gates, clubs of squads,
// and the persons services loaded from the current folder.
#pragma once

#include "applicationstatehandler.h"
#include "playergroup.h"
#include "playersdatabase.h"
#include "rfidmanager.h"
#include "systempreferencies.h"
#include "templateparams.h"

#include <QList>

namespace bench {

// A common run over `gates` gates with the ids 11, 12, ...
inline TemplateParams course(Training::TStartType start, int gates)
{
    TemplateParams t;
    t.setRunType(Training::RunType_Common);
    t.setStartType(start);
    t.setNrOfStation(gates);
    for (int i = 0; i < gates; ++i)
        t.setGateId(uint(i), quint8(11 + i));
    return t;
}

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
