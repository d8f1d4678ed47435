#pragma once

#include <QList>
#include <QMap>
#include <QString>

#include <cstdint>

class QDomDocument;
class QDomElement;

// One node of the tree of person groups. The invisible root ("___top_group___",
// id 0) holds the top-level groups and an index of every other group by id.
// A group owns its sub-groups; member lists are rebuilt from the persons by the
// persons database and are not part of the groups file.
class PlayerGroup
{
public:
    static const char* const kRootName; // "___top_group___"
    static const char* const kPathSeparator; // "~"

    // Without a parent the group becomes a root: "___top_group___", id 0 and its
    // own index, whatever sName and nID say. With a parent, nID 0 asks for a new id. The group is
    // not attached to the parent yet (see addSubGroup).
    PlayerGroup(const QString& sName, PlayerGroup* pParent, uint32_t nID);
    ~PlayerGroup();

    PlayerGroup(const PlayerGroup&) = delete;
    PlayerGroup& operator=(const PlayerGroup&) = delete;

    bool isRoot() const { return pParent == nullptr; }
    PlayerGroup* root();
    uint32_t newGroupId();

    // Attaches a group constructed with this group as parent. Refused: no
    // group, this group has members, a child has an equal name, the id is 0 or
    // already in the index.
    bool addSubGroup(PlayerGroup* pChild);
    // Constructs and attaches a sub-group (nID 0: new id); the group is deleted
    // when refused.
    bool createSubGroup(const QString& sName, uint32_t nID);
    bool hasChildNamed(const QString& sName) const;

    // This group or an ancestor with that id (0 gives the root), else the
    // indexed group of that id; null when unknown.
    PlayerGroup* findById(uint32_t nID);
    PlayerGroup* topLevelGroup();
    QString path(const QString& sSeparator) const;
    QList<uint32_t> ancestorIds() const;
    // Every indexed id, ascending (the root's id is not among them).
    QList<uint32_t> allGroupIds() const;

    void setMember(uint32_t nPlayerId, bool bMember);
    void clearMembers();
    void setGroupsInUse(const QList<uint32_t>& lIds, bool bInUse);
    bool isGroupInUse(uint32_t nID) const;
    bool isTreeInUse(uint32_t nID) const;

    void removeAllChildren();
    bool removeChild(uint32_t nID);
    bool removeById(uint32_t nID);
    bool indexGroup(PlayerGroup* pGroup);
    bool unindexGroup(uint32_t nID);

    // Groups file; status codes 2 success, 16 failure. A read leaves out a group
    // without a valid id (16) and one that cannot be attached (a repeated id, a
    // name its siblings have), each with its sub-groups; pDropped, when given,
    // gets how many groups were left out.
    int writeXml(QDomDocument& doc, QDomElement& element) const;
    int readXml(const QDomElement& element, int* pDropped = nullptr);
    int saveGroupsFile(const QString& sPath) const;
    int loadGroupsFile(const QString& sPath, int* pDropped = nullptr);

    uint32_t nID = 0;
    bool bInUse = false;
    QString sName;
    PlayerGroup* pParent = nullptr; // not owned
    QList<uint32_t> lMemberIds;
    QList<PlayerGroup*> pChildren; // owned
    QMap<uint32_t, PlayerGroup*>* pIndex = nullptr; // root only; does not own the groups

private:
    const PlayerGroup* root() const;
    // Takes this group's whole subtree out of the root's index.
    void unindexSubtree(PlayerGroup* pGroup);
    bool anyInUseBelow() const;
    int readSubGroups(const QDomElement& element, int& nDropped);
};
