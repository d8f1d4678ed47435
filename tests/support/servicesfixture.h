#pragma once

// Setup and teardown of the application's single-instance services for tests
// that link the storage layer. Header-only: test_support itself links only Qt.

#include "logguard.h"
#include "testworkdir.h"

#include <applicationstatehandler.h>
#include <player.h>
#include <playersdatabase.h>
#include <rfidmanager.h>
#include <systempreferencies.h>
#include <templateparams.h>

#include <QDir>
#include <QFile>
#include <QObject>
#include <QString>
#include <QtTest>

namespace servicesfixture {

// Deletes the services a test may have created, so that the next test starts
// with none; instance() on a missing one builds an empty object first, which
// is harmless.
inline void deleteServices()
{
    delete PlayersDatabase::instance();
    delete RFIDManager::instance();
    delete SystemPreferencies::instance();
    delete ApplicationStateHandler::instance();
}

// Saves a new person in the database (which keeps the record) and returns its
// id. With a group, the person is its member and carries the tag there (0: none).
inline uint addPerson(const QString& sSurname, const QString& sName, uint nGroupId = 0, quint32 nTagId = 0)
{
    Player* pPlayer = new Player(0u);
    pPlayer->setSurname(sSurname);
    pPlayer->setName(sName);
    if (nGroupId != 0) {
        pPlayer->setGroupMembership(nGroupId, true);
        pPlayer->setRfid(nGroupId, nTagId);
    }
    PlayersDatabase::instance()->savePlayer(pPlayer);
    return pPlayer->nID;
}

// Copies the groups file and the persons folder of sDataDir into the current
// folder; false when a file could not be copied.
inline bool copyPersonsData(const QString& sDataDir)
{
    if (!QDir().mkpath(QStringLiteral("persons")))
        return false;
    if (!QFile::copy(sDataDir + "/groups.grp", QStringLiteral("groups.grp")))
        return false;
    for (const QString& sName : QDir(sDataDir + "/persons").entryList(QDir::Files)) {
        if (!QFile::copy(sDataDir + "/persons/" + sName, "persons/" + sName))
            return false;
    }
    return true;
}

// Puts a folder where settings.dat is written, so that every save of the
// settings fails as on a file that cannot be replaced (a read-only file does
// not do: root writes it, and the save replaces it by renaming). The setters
// then keep the previous values. False when it could not be made.
inline bool makeSettingsUnwritable()
{
    const QString sName = QString::fromLatin1(SystemPreferencies::SettingsFileName);
    QFile::remove(sName);
    return QDir().mkdir(sName);
}

// The state handler and the settings, loaded as at start-up, owned by one
// object so that they go with it.
struct OwnedServices
{
    QObject oOwner;
    ApplicationStateHandler* pState = ApplicationStateHandler::instance(&oOwner);
    SystemPreferencies* pPreferences = SystemPreferencies::instance(&oOwner);
    // Settings are in force before any window exists.
    bool bLoaded = (pPreferences->load(), true);
};

// A fresh work folder with the system log running into it. An error (E) or
// failure (F) line that the test has not declared (taken with takeExpected()
// or takeErrors()) fails the running test when the folder goes. Make it before
// any service and end it after every service and thread that may log.
class GuardedWorkDir : public TestWorkDir, public LogGuard
{
public:
    ~GuardedWorkDir()
    {
        const QStringList lErrors = takeErrors();
        if (!lErrors.isEmpty())
            QTest::qFail(qPrintable(QStringLiteral("Unexpected error lines:\n") + lErrors.join(QLatin1Char('\n'))),
                         __FILE__, __LINE__);
    }
};

// The services above, started inside a fresh work folder; they go before the
// folder does.
struct ServicesInWorkDir
{
    GuardedWorkDir oDir;
    OwnedServices oServices;
};

// A flying start over gates 11 and 12, the course the emulator's default
// scenarios play.
inline TemplateParams twoGateCourse()
{
    TemplateParams oTemplate;
    oTemplate.setRunType(Training::RunType_Common);
    oTemplate.setStartType(Training::StartType_Flying);
    oTemplate.setNrOfStation(2);
    oTemplate.setGateId(0, 11);
    oTemplate.setGateId(1, 12);
    return oTemplate;
}

} // namespace servicesfixture
