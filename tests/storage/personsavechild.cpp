// Loads the persons of data/players below the current folder and saves one of
// them changed through the database, as the person dialog does, so that a
// test can kill it at each file change of the save (see SyscallCut).
//   persons_save_child <hex id> <surname> <picture: "-" unchanged, "none", or an image path>
// Exit code 0 saved, 3 not saved, 2 bad arguments or unknown person.
#include "player.h"
#include "playersdatabase.h"
#include "syscallcut.h"

#include <QCoreApplication>
#include <QStringList>

#include <memory>

#include <unistd.h>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 4)
        return 2;
    bool ok = false;
    const uint32_t id = args.at(1).toUInt(&ok, 16);
    std::unique_ptr<PlayersDatabase> db(PlayersDatabase::instance());
    db->loadFrom(QStringLiteral("data/players/groups.grp"), QStringLiteral("data/players"));
    const Player* stored = ok ? db->playerById(id) : nullptr;
    if (!stored)
        return 2;
    Player copy(*stored);
    copy.sSurname = args.at(2);
    if (args.at(3) == QLatin1String("none"))
        copy.setPictureNone();
    else if (args.at(3) != QLatin1String("-"))
        copy.sPictureSource = args.at(3);
    ::unlink(SyscallCut::kCutMarker);
    return db->savePlayer(&copy) ? 0 : 3;
}
