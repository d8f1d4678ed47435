#include "playersdatabase.h"

#include "atomicfile.h"
#include "helpers.h"
#include "logger.h"
#include "player.h"
#include "playergroup.h"
#include "resultcodes.h"
#include "systempreferencies.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <functional>

PlayersDatabase* PlayersDatabase::instance(QObject* parent)
{
    return SingleInstance<PlayersDatabase>::obtain(parent);
}

PlayersDatabase::PlayersDatabase(QObject* parent)
    : iGui(parent)
    , pPlayers(new QMap<uint32_t, Player*>())
    , pRootGroup(new PlayerGroup(QString::fromLatin1(PlayerGroup::kRootName), nullptr, 0))
{
}

PlayersDatabase::~PlayersDatabase()
{
    SingleInstance<PlayersDatabase>::forget(this);
    if (oPrefetch.valid())
        oPrefetch.wait(); // its records are freed with the future
    clearPlayers();
    delete pPlayers;
    delete pRootGroup;
}

// --- Lookups ---

PlayerGroup* PlayersDatabase::groupById(uint32_t nId) const
{
    return pRootGroup->findById(nId);
}

bool PlayersDatabase::groupName(uint32_t nId, QString& sName) const
{
    const PlayerGroup* group = groupById(nId);
    if (!group)
        return false;
    sName = group->sName;
    return true;
}

int PlayersDatabase::subGroupCount(uint32_t nId) const
{
    const PlayerGroup* group = groupById(nId);
    return group ? group->pChildren.size() : 0;
}

bool PlayersDatabase::groupAncestorIds(uint32_t nId, QList<uint32_t>& lIds) const
{
    const PlayerGroup* group = groupById(nId);
    if (!group)
        return false;
    lIds = group->ancestorIds();
    return true;
}

bool PlayersDatabase::isGroupInUse(uint32_t nId) const
{
    return pRootGroup->isGroupInUse(nId);
}

bool PlayersDatabase::isGroupTreeInUse(uint32_t nId) const
{
    return pRootGroup->isTreeInUse(nId);
}

Player* PlayersDatabase::playerById(uint32_t nId) const
{
    return pPlayers->value(nId, nullptr);
}

namespace {
bool lessByName(const Player* pA, const Player* pB)
{
    return Player::lessByName(*pA, *pB);
}
} // namespace

QList<Player*> PlayersDatabase::playersOfGroup(uint32_t nGroupId) const
{
    QList<Player*> result;
    if (nGroupId == 0) {
        // Memberships of groups missing from the tree are kept (only the user's
        // removal of a group strips them); such persons are listed here rather
        // than nowhere.
        for (Player* player : qAsConst(*pPlayers)) {
            const bool inTree = std::any_of(player->lGroups.cbegin(), player->lGroups.cend(),
                                            [this](const TPlayerGroupItem* item) {
                                                return item->nGroupId != 0 && groupById(item->nGroupId);
                                            });
            if (!inTree)
                result.append(player);
        }
    } else {
        const PlayerGroup* group = groupById(nGroupId);
        if (!group)
            return result;
        for (uint32_t id : group->lMemberIds) {
            if (Player* player = playerById(id))
                result.append(player);
        }
    }
    if (result.size() > 1)
        std::sort(result.begin(), result.end(), lessByName);
    return result;
}

QList<Player*> PlayersDatabase::playersByIds(const QList<uint32_t>& lIds) const
{
    QList<Player*> result;
    for (uint32_t id : lIds) {
        if (Player* player = playerById(id))
            result.append(player);
    }
    if (result.size() > 1)
        std::sort(result.begin(), result.end(), lessByName);
    return result;
}

uint32_t PlayersDatabase::rfidId(uint32_t nPersonId, uint32_t nGroupId) const
{
    const Player* player = playerById(nPersonId);
    uint32_t id = 0;
    if (player && player->rfid(nGroupId, id))
        return id;
    return 0;
}

QString PlayersDatabase::rfidAlias(uint32_t nPersonId, uint32_t nGroupId) const
{
    const Player* player = playerById(nPersonId);
    if (!player)
        return QStringLiteral("ERR");
    uint32_t id = 0;
    QString alias;
    if (!player->rfid(nGroupId, id) || !RFIDManager::instance()->aliasById(id, alias))
        return QString();
    return alias;
}

QList<TRFIDItem> PlayersDatabase::rfidItemsOfGroup(uint32_t nGroupId) const
{
    QList<TRFIDItem> items;
    RFIDManager* store = RFIDManager::instance();
    for (const Player* player : playersOfGroup(nGroupId)) {
        uint32_t id = 0;
        TRFIDItem item;
        if (player->rfid(nGroupId, id) && store->findById(id, item))
            items.append(item);
    }
    return items;
}

bool PlayersDatabase::groupLabel(const QList<uint32_t>& lGroupIds, QString& sLabel) const
{
    if (lGroupIds.isEmpty())
        return false;
    QList<uint32_t> topIds;
    for (uint32_t id : lGroupIds) {
        PlayerGroup* group = groupById(id);
        if (!group)
            continue;
        const uint32_t topId = group->topLevelGroup()->nID;
        if (!topIds.contains(topId))
            topIds.append(topId);
    }
    if (topIds.isEmpty())
        return false;
    if (topIds.size() == 1)
        return groupName(topIds.first(), sLabel);
    sLabel = QStringLiteral("MixGroup");
    return true;
}

// --- Changes ---

QString PlayersDatabase::groupsFilePath() const
{
    return sGroupsFile.isEmpty() ? SystemPreferencies::instance()->groupsFile() : sGroupsFile;
}

int PlayersDatabase::load()
{
    SystemPreferencies* settings = SystemPreferencies::instance();
    return loadFrom(settings->groupsFile(), settings->playersDir());
}

int PlayersDatabase::loadFrom(const QString& sGroupsFile_, const QString& sPlayersDir)
{
    sGroupsFile = sGroupsFile_;
    sGroupsFileCopy.clear();
    sGroupsFileUnread.clear();
    const bool groupsFileFound = QFileInfo::exists(sGroupsFile);
    bool groupsFileRead = groupsFileFound;
    int nDropped = 0;
    if (groupsFileFound && pRootGroup->loadGroupsFile(sGroupsFile, &nDropped) != Status::Success) {
        // Keep the broken file for repair; the persons' memberships are left alone
        // (see reportUnknownMemberships).
        groupsFileRead = false;
        sGroupsFileUnread = sGroupsFile;
        sGroupsFileCopy = AtomicFile::keepBrokenCopy(sGroupsFile);
        SYSLOG_FUNC('F', "groups file %s not read whole; %s %s; memberships are kept", qUtf8Printable(sGroupsFile),
                    sGroupsFileCopy.isEmpty() ? "no copy could be made" : "copy kept as",
                    qUtf8Printable(sGroupsFileCopy));
    } else if (nDropped > 0) {
        // Read, but without groups it could not attach (a repeated id, a name
        // twice under one parent): the next group change writes the tree over
        // the file, and they would be gone with no trace.
        groupsFileRead = false;
        sGroupsFileUnread = sGroupsFile;
        sGroupsFileCopy = AtomicFile::keepBrokenCopy(sGroupsFile);
        SYSLOG_FUNC('E', "groups file %s read without %d groups it repeats; %s %s; memberships are kept",
                    qUtf8Printable(sGroupsFile), nDropped,
                    sGroupsFileCopy.isEmpty() ? "no copy could be made" : "copy kept as",
                    qUtf8Printable(sGroupsFileCopy));
    }
    loadPlayers(sPlayersDir);
    reportUnknownMemberships(groupsFileFound ? (groupsFileRead ? "read" : "not read whole") : "missing");
    syncGroupMembers();
    emit onRefreshGroups_signal();
    emit onRefreshPlayers_signal();
    return Status::Success;
}

uint32_t PlayersDatabase::newPlayerId() const
{
    return newClockId([this](uint32_t id) { return pPlayers->contains(id); });
}

bool PlayersDatabase::addOrUpdatePlayer(Player* pPlayer)
{
    if (!pPlayer || pPlayer->nID == 0)
        return false;
    Player* stored = pPlayers->value(pPlayer->nID, nullptr);
    if (stored == pPlayer)
        return true;
    if (stored) {
        *stored = *pPlayer;
        return true;
    }
    pPlayers->insert(pPlayer->nID, pPlayer);
    return true;
}

bool PlayersDatabase::savePlayer(Player* pPlayer)
{
    if (!pPlayer)
        return false;
    const bool bNewId = pPlayer->nID == 0;
    if (bNewId)
        pPlayer->nID = newPlayerId();
    // The files of the id the load skipped are set aside before the person's
    // file changes: one under its own name and written later (a clock set
    // back) would be what the next start loads instead of this save.
    const QList<TSkippedFile> lSkipped = mSkippedFiles.values(pPlayer->nID);
    const bool bSkippedGone = setAsideSkippedFiles(pPlayer->nID, "saved");
    const int written = bSkippedGone ? pPlayer->save(sPlayersPath, true) : Status::Failure;
    if (written != Status::Success) {
        SYSLOG_FUNC('E', "person %s (id %x) not written to %s; nothing stored", qUtf8Printable(pPlayer->displayName()),
                    pPlayer->nID,
                    qUtf8Printable(pPlayer->makeFileName(sPlayersPath, QString::fromLatin1(Player::kFileExtension))));
        // The database holds what the files hold: a new record is not taken, a
        // stored one changed in place gets its file's content back.
        if (playerById(pPlayer->nID) == pPlayer)
            restoreFromFile(pPlayer);
        else if (bNewId)
            pPlayer->nID = 0;
        if (const Player* pStored = playerById(pPlayer->nID))
            deletePictures(pStored, pictureNames(lSkipped));
        return false;
    }
    addOrUpdatePlayer(pPlayer);
    deletePictures(playerById(pPlayer->nID), pictureNames(lSkipped));
    syncGroupMembers();
    emit onRefreshPlayers_signal();
    return true;
}

void PlayersDatabase::restoreFromFile(Player* pStored)
{
    const Player fromFile(pStored->sFilePath);
    if (pStored->sFilePath.isEmpty() || fromFile.sFilePath.isEmpty() || fromFile.nID != pStored->nID) {
        SYSLOG_FUNC('E', "person %x: %s does not read back; the record keeps its unsaved changes", pStored->nID,
                    qUtf8Printable(pStored->sFilePath));
        return;
    }
    const bool bInUse = pStored->bInUse; // a flag of the session, not of the file
    *pStored = fromFile;
    pStored->bInUse = bInUse;
    // The member lists were last built from what the file holds: nothing to sync.
}

bool PlayersDatabase::deletePlayer(uint32_t nId)
{
    Player* player = playerById(nId);
    if (!player)
        return false;
    // The files of the id the load skipped are set aside first: one that
    // stayed would bring the person back at the next start.
    const QList<TSkippedFile> lSkipped = mSkippedFiles.values(nId);
    if (!setAsideSkippedFiles(nId, "deleted"))
        return false;
    if (!player->deleteFile() && !player->sFilePath.isEmpty() && QFileInfo::exists(player->sFilePath)) {
        // Dropping the record while its file stays would bring the person back at the next start.
        SYSLOG_FUNC('E', "cannot delete person file %s", qUtf8Printable(player->sFilePath));
        return false;
    }
    emit onTrainingTable_DeletePlayer_signal(player);
    pPlayers->remove(nId);
    deletePictures(player, QStringList(player->sPictureFile) + pictureNames(lSkipped));
    delete player;
    syncGroupMembers();
    emit onRefreshPlayers_signal();
    return true;
}

QString PlayersDatabase::freeSetAsideName(const QString& sPath)
{
    // Never over another file: an earlier set-aside of the same name stays.
    constexpr int kMaxNames = 1000;
    for (int n = 1; n <= kMaxNames; ++n) {
        const QString name =
            sPath + QString::fromLatin1(kSetAsideSuffix) + (n == 1 ? QString() : QString::number(n));
        if (!QFileInfo::exists(name) && !AtomicFile::isLink(name))
            return name;
    }
    return QString();
}

bool PlayersDatabase::setAsideSkippedFiles(uint32_t nId, const char* sWhy)
{
    const QList<TSkippedFile> lSkipped = mSkippedFiles.values(nId);
    mSkippedFiles.remove(nId);
    const Player oOwner(nId);
    bool bAllGone = true;
    for (const TSkippedFile& skipped : lSkipped) {
        if (!QFileInfo::exists(skipped.sPath) && !AtomicFile::isLink(skipped.sPath))
            continue; // removed by hand since the start
        // Never deleted: it may hold what the loaded file lacks. Under a name
        // the load does not list (as the kept copies of broken files), and
        // never over another file. Its picture goes aside with it, copied: the
        // person may name the same picture, and this save may replace it; the
        // original then goes as any picture no file names. Set aside, its
        // name is no person's own, so no clean-up takes it.
        QString sPictureAside;
        bool bPictureKept = true;
        const QString sPicture = sPlayersPath + QLatin1Char('/') + skipped.sPicture;
        const QFileInfo picture(sPicture);
        if (oOwner.isOwnPictureName(skipped.sPicture) && picture.isFile() && !picture.isSymLink()) {
            sPictureAside = freeSetAsideName(sPicture);
            bPictureKept = !sPictureAside.isEmpty() && AtomicFile::copy(sPicture, sPictureAside);
        }
        const QString aside = bPictureKept ? freeSetAsideName(skipped.sPath) : QString();
        if (!aside.isEmpty() && AtomicFile::move(skipped.sPath, aside)) {
            SYSLOG_FUNC('I', "person file %s, skipped at the start as another file of id %x was loaded, set aside as "
                             "%s%s%s as the person is %s",
                        qUtf8Printable(skipped.sPath), nId, qUtf8Printable(aside),
                        sPictureAside.isEmpty() ? "" : ", its picture as ", qUtf8Printable(sPictureAside), sWhy);
            lSetAside.append(aside);
            if (!sPictureAside.isEmpty())
                lSetAside.append(sPictureAside);
            continue;
        }
        SYSLOG_FUNC('E', "cannot set aside person file %s of id %x%s; the person is not %s",
                    qUtf8Printable(skipped.sPath), nId, bPictureKept ? "" : " with its picture", sWhy);
        if (bPictureKept && !sPictureAside.isEmpty())
            AtomicFile::remove(sPictureAside); // the file still names the picture in its place
        mSkippedFiles.insert(nId, skipped);
        bAllGone = false;
    }
    return bAllGone;
}

QStringList PlayersDatabase::takeSetAsideFiles()
{
    QStringList lFiles;
    lFiles.swap(lSetAside);
    return lFiles;
}

QStringList PlayersDatabase::pictureNames(const QList<TSkippedFile>& lSkipped)
{
    QStringList lNames;
    for (const TSkippedFile& skipped : lSkipped)
        lNames.append(skipped.sPicture);
    return lNames;
}

void PlayersDatabase::deletePictures(const Player* pOwner, QStringList lNames)
{
    lNames.removeDuplicates();
    for (const QString& name : qAsConst(lNames)) {
        // A name that is not the person's own (a file edited by hand) may be another person's picture.
        if (!pOwner->isOwnPictureName(name))
            continue;
        // The owner's record and the skipped files that stay may name it too.
        if (playerById(pOwner->nID) == pOwner && pOwner->sPictureFile == name)
            continue;
        if (std::any_of(mSkippedFiles.cbegin(), mSkippedFiles.cend(),
                        [&](const TSkippedFile& skipped) { return skipped.sPicture == name; }))
            continue;
        const bool bNamedByAnother = std::any_of(pPlayers->cbegin(), pPlayers->cend(), [&](const Player* pOther) {
            return pOther != pOwner && pOther->sPictureFile == name;
        });
        const QString path = sPlayersPath + QLatin1Char('/') + name;
        if (bNamedByAnother)
            SYSLOG_FUNC('I', "picture %s of person %x is kept: another person names it", qUtf8Printable(path),
                        pOwner->nID);
        else if (!AtomicFile::remove(path) && QFileInfo::exists(path))
            SYSLOG_FUNC('E', "picture %s of person %x could not be deleted", qUtf8Printable(path), pOwner->nID);
    }
}

bool PlayersDatabase::addGroup(uint32_t nParentId, const QString& sName)
{
    if (sName.trimmed().isEmpty())
        return false;
    PlayerGroup* parent = groupById(nParentId);
    if (!parent || !parent->createSubGroup(sName, 0))
        return false;
    if (saveGroups() != Status::Success) {
        // A group only in memory would be gone at the next start.
        pRootGroup->removeById(parent->pChildren.last()->nID);
        return false;
    }
    return true;
}

bool PlayersDatabase::renameGroup(uint32_t nId, const QString& sName)
{
    if (sName.trimmed().isEmpty())
        return false;
    PlayerGroup* group = groupById(nId);
    if (!group || !group->pParent || group->pParent->hasChildNamed(sName))
        return false;
    const QString sOldName = group->sName;
    group->sName = sName;
    if (saveGroups() != Status::Success) {
        group->sName = sOldName;
        return false;
    }
    return true;
}

bool PlayersDatabase::removeGroup(uint32_t nId, QList<uint32_t>* pNotUpdatedIds)
{
    if (pNotUpdatedIds)
        pNotUpdatedIds->clear();
    PlayerGroup* group = nId == 0 ? nullptr : groupById(nId);
    if (!group || !group->pParent)
        return false;
    // The reduced tree is written before anything is dropped: while groups.grp
    // still holds the group, its members must keep their memberships. The
    // group is only taken out of its parent's list for the write and put back
    // in its place when the write fails.
    PlayerGroup* parent = group->pParent;
    const int nPosition = parent->pChildren.indexOf(group);
    parent->pChildren.removeAt(nPosition);
    const int written = saveGroups();
    parent->pChildren.insert(nPosition, group);
    if (written != Status::Success)
        return false;
    QSet<uint32_t> removedIds;
    collectSubtreeIds(group, removedIds);
    if (!pRootGroup->removeById(nId))
        return false;
    // The user removed these groups: their memberships go, unlike those of groups
    // the groups file merely lacks (see reportUnknownMemberships).
    const QList<uint32_t> lNotUpdated =
        dropMemberships([&removedIds](uint32_t nId) { return removedIds.contains(nId); });
    if (pNotUpdatedIds)
        *pNotUpdatedIds = lNotUpdated;
    syncGroupMembers();
    emit onRefreshGroups_signal();
    emit onRefreshPlayers_signal();
    return true;
}

void PlayersDatabase::setGroupsInUse(const QList<uint32_t>& lIds, bool bInUse)
{
    pRootGroup->setGroupsInUse(lIds, bInUse);
}

int PlayersDatabase::saveGroups()
{
    const QString path = groupsFilePath();
    // No copy could be made at the load (a full disk, a file the coach cannot
    // read): one more try before the tree in memory replaces what could not be read.
    const TResult copied = AtomicFile::keepCopyBeforeReplacing(path, sGroupsFileUnread, sGroupsFileCopy);
    if (copied == Result::Failed) {
        SYSLOG_FUNC('E', "groups file %s was not read whole and no copy of it can be made; not replaced",
                    qUtf8Printable(path));
        return Status::Failure;
    }
    if (copied == Result::Done)
        SYSLOG_FUNC('E', "groups file %s was not read whole; a copy is kept as %s", qUtf8Printable(path),
                    qUtf8Printable(sGroupsFileCopy));
    const int result = pRootGroup->saveGroupsFile(path);
    if (result == Status::Success)
        emit onRefreshGroups_signal();
    return result;
}

void PlayersDatabase::onApplicationStateChange_slot(AppState::TAppStateFlags sAppStateFlags)
{
    if (sAppStateFlags.bClear)
        clearInUseFlags();
}

// --- Internal ---

void PlayersDatabase::syncGroupMembers()
{
    pRootGroup->clearMembers();
    for (const Player* player : qAsConst(*pPlayers)) {
        for (const TPlayerGroupItem* item : player->lGroups) {
            if (item->nGroupId == 0)
                continue;
            if (PlayerGroup* group = groupById(item->nGroupId))
                group->setMember(player->nID, true);
        }
    }
}

void PlayersDatabase::collectSubtreeIds(const PlayerGroup* pGroup, QSet<uint32_t>& sIds)
{
    sIds.insert(pGroup->nID);
    for (const PlayerGroup* child : pGroup->pChildren)
        collectSubtreeIds(child, sIds);
}

bool PlayersDatabase::dropGroupItems(Player* pPlayer, const std::function<bool(uint32_t)>& isDropped)
{
    bool removed = false;
    for (int i = pPlayer->lGroups.size() - 1; i >= 0; --i) {
        if (isDropped(pPlayer->lGroups.at(i)->nGroupId)) {
            delete pPlayer->lGroups.takeAt(i);
            removed = true;
        }
    }
    return removed;
}

QList<uint32_t> PlayersDatabase::dropMemberships(const std::function<bool(uint32_t)>& isDropped)
{
    QList<uint32_t> lNotRewritten;
    for (Player* player : qAsConst(*pPlayers)) {
        if (dropGroupItems(player, isDropped) && player->save(sPlayersPath, false) != Status::Success) {
            SYSLOG_FUNC('E', "person file %s not rewritten", qUtf8Printable(player->sFilePath));
            lNotRewritten.append(player->nID);
        }
    }
    return lNotRewritten;
}

void PlayersDatabase::prefetchPlayers()
{
    const QString sDirectory = SystemPreferencies::instance()->playersDir();
    const QDir dir(sDirectory);
    if (oPrefetch.valid() || sDirectory.isEmpty() || !dir.exists())
        return;
    sPrefetchedDir = dir.absolutePath();
    oPrefetch = std::async(std::launch::async, &PlayersDatabase::readPlayerFiles, sPrefetchedDir);
}

PlayersDatabase::TRecords PlayersDatabase::readPlayerFiles(const QString& sAbsoluteDir)
{
    const QFileInfoList entries =
        QDir(sAbsoluteDir)
            .entryInfoList(QStringList() << QStringLiteral("*.plr"), QDir::Files | QDir::NoSymLinks | QDir::Hidden,
                           QDir::Name | QDir::IgnoreCase);
    TRecords records;
    records.lRecords.reserve(static_cast<size_t>(entries.size()));
    for (const QFileInfo& entry : entries) {
        auto record = std::make_unique<Player>(entry.absoluteFilePath());
        // Unreadable or without an id: the file is left alone.
        if (record->nID != 0 && !record->sFilePath.isEmpty())
            records.lRecords.push_back(std::move(record));
        else
            ++records.nUnread;
    }
    return records;
}

int PlayersDatabase::loadPlayers(const QString& sDirectory)
{
    const QDir dir(sDirectory);
    if (sDirectory.isEmpty() || !dir.exists()) {
        SYSLOG_FUNC('E', "persons folder %s not found", qUtf8Printable(sDirectory));
        return Status::Failure;
    }
    sPlayersPath = dir.absolutePath();
    clearPlayers();

    TRecords records;
    bool read = false;
    if (oPrefetch.valid()) {
        // A read of another folder (the settings changed since) is dropped.
        records = oPrefetch.get();
        read = sPrefetchedDir == sPlayersPath;
    }
    if (!read)
        records = readPlayerFiles(sPlayersPath);
    for (std::unique_ptr<Player>& record : records.lRecords) {
        const uint32_t id = record->nID; // read before the release below empties the pointer
        Player* stored = pPlayers->value(id, nullptr);
        if (!stored) {
            pPlayers->insert(id, record.release());
            continue;
        }
        // A stray copy (a file manager's "... - Copy.plr", a backup put back)
        // must not take over the person, nor have either file rewritten or
        // deleted: the skipped one is set aside at the person's next save.
        const char* sWhy = nullptr;
        const bool bTakesOver = takesPrecedence(*record, *stored, &sWhy);
        const Player* kept = bTakesOver ? record.get() : stored;
        const Player* skipped = bTakesOver ? stored : record.get();
        SYSLOG_FUNC('E', "person files %s and %s have id %x; %s is loaded (%s), %s is skipped and left alone",
                    qUtf8Printable(stored->sFilePath), qUtf8Printable(record->sFilePath), id,
                    qUtf8Printable(kept->sFilePath), sWhy, qUtf8Printable(skipped->sFilePath));
        mSkippedFiles.insert(id, {skipped->sFilePath, skipped->sPictureFile});
        if (bTakesOver) {
            pPlayers->insert(id, record.release());
            delete stored;
        }
    }
    deleteUnnamedPictures(records.nUnread);
    return Status::Success;
}

bool PlayersDatabase::takesPrecedence(const Player& oFile, const Player& oOther, const char** ppWhy)
{
    // The name a save gives the file: a copy made beside it has another.
    const auto isOwnName = [](const Player& p) {
        const QString own = p.makeFileName(QString(), QString::fromLatin1(Player::kFileExtension));
        return QFileInfo(p.sFilePath).fileName() == own;
    };
    const bool bOwn = isOwnName(oFile);
    if (bOwn != isOwnName(oOther)) {
        *ppWhy = "under the person's own file name";
        return bOwn;
    }
    // Both copies, or both under their own names (a rename cut short leaves
    // the old file beside the new one): the last written.
    const QDateTime modified = QFileInfo(oFile.sFilePath).lastModified();
    const QDateTime otherModified = QFileInfo(oOther.sFilePath).lastModified();
    if (modified != otherModified) {
        *ppWhy = "written last";
        return modified > otherModified;
    }
    *ppWhy = "listed first";
    return false;
}

void PlayersDatabase::deleteUnnamedPictures(int nUnread)
{
    // A save cut short leaves the old or the new picture beside the one the
    // person file names (a save puts a new picture in place before the file
    // names it, and deletes the old one after). Names are compared without
    // regard to case: on a file system that ignores it, both are one file.
    QSet<QString> named;
    for (const Player* player : qAsConst(*pPlayers))
        named.insert(player->sPictureFile.toLower());
    for (const TSkippedFile& skipped : qAsConst(mSkippedFiles))
        named.insert(skipped.sPicture.toLower());
    const QString prefix = QStringLiteral("Picture_");
    const QStringList lNames = QDir(sPlayersPath).entryList({prefix + QLatin1Char('*')},
                                                            QDir::Files | QDir::NoSymLinks, QDir::Name);
    for (const QString& name : lNames) {
        if (named.contains(name.toLower()))
            continue;
        bool ok = false;
        const uint32_t id = name.mid(prefix.size(), name.indexOf(QLatin1Char('.')) - prefix.size()).toUInt(&ok, 16);
        const Player* owner = ok ? playerById(id) : nullptr;
        // Not the owner's own name: a picture set aside with a skipped file
        // ("Picture_ff.png.skipped") or one kept by hand.
        if (!owner || !owner->isOwnPictureName(name))
            continue;
        const QString path = sPlayersPath + QLatin1Char('/') + name;
        if (nUnread > 0) {
            // An unreadable person file may be the one that names it.
            SYSLOG_FUNC('I', "picture %s is named by no person file read; kept, as %d person files could not be read",
                        qUtf8Printable(path), nUnread);
        } else if (AtomicFile::remove(path)) {
            SYSLOG_FUNC('I', "picture %s of person %x, named by no person file, deleted", qUtf8Printable(path), id);
        } else if (QFileInfo::exists(path)) {
            SYSLOG_FUNC('E', "picture %s of person %x, named by no person file, could not be deleted",
                        qUtf8Printable(path), id);
        }
    }
}

void PlayersDatabase::reportUnknownMemberships(const char* sGroupsFileState) const
{
    QSet<uint32_t> unknownGroups;
    int persons = 0;
    for (const Player* player : qAsConst(*pPlayers)) {
        bool named = false;
        for (const TPlayerGroupItem* item : player->lGroups) {
            if (item->nGroupId != 0 && !groupById(item->nGroupId)) {
                unknownGroups.insert(item->nGroupId);
                named = true;
            }
        }
        if (named)
            ++persons;
    }
    if (persons == 0)
        return;
    // A missing, replaced or broken groups file and a group the user removed look
    // alike here: the memberships stay, so the person files keep what they hold.
    const QString copy = sGroupsFileCopy.isEmpty() ? sGroupsFile + QStringLiteral(".bad") : sGroupsFileCopy;
    const QByteArray copyNote =
        QFileInfo::exists(copy) ? (QStringLiteral(", a broken one is kept as ") + copy).toUtf8() : QByteArray();
    SYSLOG_FUNC('E', "groups file %s (%s) lacks %d groups that %d persons name%s; their memberships are kept",
                qUtf8Printable(sGroupsFile), sGroupsFileState, unknownGroups.size(), persons, copyNote.constData());
}

void PlayersDatabase::clearPlayers()
{
    qDeleteAll(*pPlayers);
    pPlayers->clear();
    mSkippedFiles.clear();
}

void PlayersDatabase::clearInUseFlags()
{
    for (Player* player : qAsConst(*pPlayers))
        player->bInUse = false;
}
