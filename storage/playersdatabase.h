#pragma once

#include "appstate.h"
#include "igui.h"
#include "rfidmanager.h"
#include "singleinstance.h"

#include <QList>
#include <QMap>
#include <QMultiHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <vector>

class Player;
class PlayerGroup;

// The persons and the group tree. Loaded once at start-up from the persons
// folder and the groups file of the settings; every change is written to its
// file at once and announced through the two refresh signals. One per process.
class PlayersDatabase : public iGui
{
    Q_OBJECT
public:
    static PlayersDatabase* instance(QObject* parent = nullptr);
    ~PlayersDatabase() override;

    // --- Lookups ---
    PlayerGroup* rootGroup() const { return pRootGroup; }
    PlayerGroup* groupById(uint32_t nId) const; // the root for 0, null when unknown
    bool groupName(uint32_t nId, QString& sName) const;
    int subGroupCount(uint32_t nId) const;
    bool groupAncestorIds(uint32_t nId, QList<uint32_t>& lIds) const;
    bool isGroupInUse(uint32_t nId) const;
    bool isGroupTreeInUse(uint32_t nId) const;
    Player* playerById(uint32_t nId) const;
    int playerCount() const { return pPlayers->size(); }
    // Members of the group (0: persons in no group of the tree), by surname, name.
    QList<Player*> playersOfGroup(uint32_t nGroupId) const;
    // Known persons of the ids, by surname, name.
    QList<Player*> playersByIds(const QList<uint32_t>& lIds) const;
    uint32_t rfidId(uint32_t nPersonId, uint32_t nGroupId) const;
    // "ERR" for an unknown person, "" when the person has no stored tag in the group.
    QString rfidAlias(uint32_t nPersonId, uint32_t nGroupId) const;
    QList<TRFIDItem> rfidItemsOfGroup(uint32_t nGroupId) const;
    // The single top-level group of the groups, or "MixGroup"; false for an empty
    // list or when no id is known.
    bool groupLabel(const QList<uint32_t>& lGroupIds, QString& sLabel) const;
    // Absolute path of the persons folder, set by a load that found it.
    QString playersFolder() const { return sPlayersPath; }

    // --- Changes ---
    // Groups file, then persons from the settings' paths; always 2. Writes no
    // file: memberships of groups the groups file lacks (missing, broken or
    // replaced file) are kept and logged; of several files of one id, the one
    // under the person's own file name wins over a copy, else the one written
    // last, and the others are skipped and left alone. Deletes only a picture
    // of a person's own name that no person file names (left by a save cut
    // short), and none while a person file of the folder cannot be read.
    int load();
    // The same from the given paths (the groups file is then also where
    // saveGroups writes).
    int loadFrom(const QString& sGroupsFile, const QString& sPlayersDir);
    // Starts reading the person files of the settings' folder in a worker
    // thread, so that the reading overlaps the building of the window; the next
    // load takes what it read. Only parses the files: the checks across them
    // (duplicate ids, memberships) stay with the load.
    void prefetchPlayers();
    // Gives a new id when it is 0, sets the files of the id the load skipped
    // aside with their pictures (see setAsideSkippedFiles), writes the person
    // file (renamed to its canonical name), stores the record and announces
    // it. A record that had no stored counterpart is kept (owned) by the
    // database; one whose id was stored is copied into the stored record and
    // stays the caller's. Ask playerById(player->nID) == player to know which.
    // False when the file or its picture could not be written, or a skipped
    // file could not be set aside: then nothing is stored or announced. A new
    // record is not kept (it stays the caller's, its new id taken back); a
    // stored record changed in place is read back from its file.
    bool savePlayer(Player* pPlayer);
    // Sets the files of the same id the load skipped aside with their
    // pictures, then deletes the person file, then the person's own picture
    // (never one another person names). False for an unknown id, or when one
    // of the person files exists and cannot be set aside or deleted (the
    // record then stays).
    bool deletePlayer(uint32_t nId);
    // The three group changes write groups.grp; when that fails they change
    // nothing (no membership either) and return false. A groups file the load
    // could not read whole is replaced only once a copy of it is kept (tried
    // again at each change while there is none). A removal then rewrites
    // the files of the removed groups' members; the ids of the persons whose
    // file could not be rewritten (it still names a removed group) go to
    // pNotUpdatedIds, the removal stands.
    bool addGroup(uint32_t nParentId, const QString& sName);
    bool renameGroup(uint32_t nId, const QString& sName);
    bool removeGroup(uint32_t nId, QList<uint32_t>* pNotUpdatedIds = nullptr);
    void setGroupsInUse(const QList<uint32_t>& lIds, bool bInUse);
    int saveGroups();
    // The paths of the person files and pictures set aside in this process
    // since the last call, for the coach to be told once; the log says the same.
    QStringList takeSetAsideFiles();

signals:
    void onRefreshGroups_signal();
    void onRefreshPlayers_signal();
    // The person is about to be deleted (still valid during the emission).
    void onTrainingTable_DeletePlayer_signal(Player* pPlayer);

public slots:
    void onApplicationStateChange_slot(AppState::TAppStateFlags sAppStateFlags);

private:
    explicit PlayersDatabase(QObject* parent);

    uint32_t newPlayerId() const;
    bool addOrUpdatePlayer(Player* pPlayer);
    // Puts the stored record back to its file's content after a failed save.
    void restoreFromFile(Player* pStored);
    // Rebuilds every group's member list from the persons' memberships.
    void syncGroupMembers();
    // Logs one line when persons name groups that the tree lacks.
    void reportUnknownMemberships(const char* sGroupsFileState) const;
    // Removes the memberships whose group id the predicate picks from every
    // person, rewriting the files of the persons that had one; the ids of the
    // persons whose file was not rewritten.
    QList<uint32_t> dropMemberships(const std::function<bool(uint32_t)>& isDropped);
    // The same for one person, without writing; true when one was removed.
    static bool dropGroupItems(Player* pPlayer, const std::function<bool(uint32_t)>& isDropped);
    static void collectSubtreeIds(const PlayerGroup* pGroup, QSet<uint32_t>& sIds);
    int loadPlayers(const QString& sDirectory);
    struct TRecords
    {
        std::vector<std::unique_ptr<Player>> lRecords; // by file name
        int nUnread = 0; // person files that could not be read or have no id
    };
    // The readable person files of the folder (an absolute path).
    static TRecords readPlayerFiles(const QString& sAbsoluteDir);
    // Deletes the pictures of a person's own name that neither a person nor a
    // skipped file names.
    void deleteUnnamedPictures(int nUnread);
    void clearPlayers();
    void clearInUseFlags();
    QString groupsFilePath() const;

    friend class SingleInstance<PlayersDatabase>;

    // A person file the load skipped because another file of its id was
    // loaded (a rename cut short leaves the old file beside the new one; a
    // file manager's copy lies beside the original).
    struct TSkippedFile
    {
        QString sPath;
        QString sPicture;
    };
    // Renames the skipped files of the id to "<name>.skipped" (or
    // ".skipped2", ...: a free name), which the load does not list, and
    // copies the picture each names to "<picture>.skipped" the same way, as
    // the person is sWhy ("saved", "deleted"); false when one stays.
    bool setAsideSkippedFiles(uint32_t nId, const char* sWhy);
    // "<path>.skipped", or ".skipped2", ... when taken; empty when all are.
    static QString freeSetAsideName(const QString& sPath);
    static constexpr const char* kSetAsideSuffix = ".skipped";
    // Of two person files of one id, whether the first is the one to load
    // (the one under the person's own file name, else the one written last);
    // ppWhy gets the reason, for the log.
    static bool takesPrecedence(const Player& oFile, const Player& oOther, const char** ppWhy);
    static QStringList pictureNames(const QList<TSkippedFile>& lSkipped);
    // Deletes the pictures of the names that are the owner's own and that no
    // other person and no skipped file names (nor the owner, while stored).
    void deletePictures(const Player* pOwner, QStringList lNames);

    QString sPlayersPath;
    QMap<uint32_t, Player*>* pPlayers = nullptr; // owned, with the records
    QMultiHash<uint32_t, TSkippedFile> mSkippedFiles;
    QStringList lSetAside; // set aside, the coach not told yet
    PlayerGroup* pRootGroup = nullptr; // owned
    QString sGroupsFile; // where the tree was loaded from; empty: the settings' path
    QString sGroupsFileUnread; // that file, when it was not read whole
    QString sGroupsFileCopy; // the kept copy of that file when it was not read whole
    QString sPrefetchedDir; // absolute folder the pending read is for
    std::future<TRecords> oPrefetch;
};
