#pragma once

#include "testworkdir.h"

#include <applicationstatehandler.h>
#include <playersdatabase.h>
#include <systempreferencies.h>

#include <QString>
#include <QStringList>

// A persons folder and groups file in the current (temporary) folder:
//   Club(100) { Juniors(101), Seniors(102), Empty(103) }, Guests(200)
// Persons: Adams Anna (1001, Juniors, tag 7), Brown Bob (1002, Juniors, tag 7:
// the same tag), Müller Max (3000000001, Seniors tag 0 and Guests tag 9),
// cole cid (1004, Guests, tag 0).
namespace selectionfixture {

constexpr uint kAnna = 1001;
constexpr uint kBob = 1002;
constexpr uint kMax = 3000000001u; // above the signed range: ids are unsigned
constexpr uint kCid = 1004;
constexpr uint kClub = 100;
constexpr uint kJuniors = 101;
constexpr uint kSeniors = 102;
constexpr uint kEmpty = 103;
constexpr uint kGuests = 200;

inline QByteArray personFile(uint nId, const QString& sSurname, const QString& sName, const QString& sNote,
                             const QList<QPair<uint, uint>>& lGroups)
{
    QString s = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Player>\n <ID value=\"%1\"/>\n"
                               " <Details Surname=\"%2\" Name=\"%3\" BirthDate=\"\" Note_Personal=\"%4\" Sport=\"\" "
                               "Position=\"\"/>\n <Groups>\n")
                    .arg(nId)
                    .arg(sSurname, sName, sNote);
    for (int i = 0; i < lGroups.size(); ++i)
        s += QStringLiteral("  <Group_%1 ID=\"%2\" RFID=\"%3\"/>\n").arg(i).arg(lGroups[i].first).arg(lGroups[i].second);
    s += QStringLiteral(" </Groups>\n <Picture Path=\"\"/>\n</Player>\n");
    return s.toUtf8();
}

// Writes the files; returns false when one could not be written.
inline bool writeFiles(const QString& sGroupsFile, const QString& sPlayersDir)
{
    const QByteArray groups = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                              "<Group id=\"0\" name=\"___top_group___\">\n <SubGroups>\n"
                              "  <SubGroup id=\"100\" name=\"Club\">\n   <SubGroups>\n"
                              "    <SubGroup id=\"101\" name=\"Juniors\"/>\n"
                              "    <SubGroup id=\"102\" name=\"Seniors\"/>\n"
                              "    <SubGroup id=\"103\" name=\"Empty\"/>\n"
                              "   </SubGroups>\n  </SubGroup>\n"
                              "  <SubGroup id=\"200\" name=\"Guests\"/>\n"
                              " </SubGroups>\n</Group>\n";
    bool bOk = writeFileBytes(sGroupsFile, groups);
    bOk &= writeFileBytes(sPlayersDir + "/Adams_Anna_3e9.plr",
                          personFile(kAnna, "Adams", "Anna", "left knee", {{kJuniors, 7}}));
    bOk &= writeFileBytes(sPlayersDir + "/Brown_Bob_3ea.plr", personFile(kBob, "Brown", "Bob", "", {{kJuniors, 7}}));
    bOk &= writeFileBytes(sPlayersDir + "/Mueller_Max_b2d05e01.plr",
                          personFile(kMax, QStringLiteral("Müller"), "Max", "", {{kSeniors, 0}, {kGuests, 9}}));
    bOk &= writeFileBytes(sPlayersDir + "/cole_cid_3ec.plr", personFile(kCid, "cole", "cid", "", {{kGuests, 0}}));
    return bOk;
}

// Writes the files into the work folder, loads the settings and starts the
// state handler; false when a file could not be written. The persons are not
// loaded yet, so that views can be connected to the database first.
inline bool writeFilesAndStartServices(const TestWorkDir& oDir)
{
    if (!writeFiles(oDir.filePath("groups.grp"), oDir.filePath("persons")))
        return false;
    SystemPreferencies::instance()->load();
    ApplicationStateHandler::instance();
    return true;
}

// Loads the persons database from the files in the work folder.
inline void loadPersons(const TestWorkDir& oDir)
{
    PlayersDatabase::instance()->loadFrom(oDir.filePath("groups.grp"), oDir.filePath("persons"));
}

} // namespace selectionfixture
