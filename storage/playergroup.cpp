/*
 * Keeps a tree of groups whose root alone holds a map from id to every other group, so lookups, id
 * checks and removals by id go through the root however deep the caller sits. A group is built
 * pointing at its parent but enters the tree only through addSubGroup, which indexes it before
 * appending it; removeChild and removeAllChildren take a subtree's ids out of the index before
 * deleting its groups. In-use flags are set across the whole index at once and queried per group
 * or per subtree. The tree is written to and read from an XML groups file whose document element
 * is Group, with sub-groups nested as SubGroup elements under SubGroups; a read attaches each
 * group's subtree before the group itself and counts the groups it leaves out.
 */
#include "playergroup.h"

#include "helpers.h"
#include "logger.h"
#include "resultcodes.h"
#include "xmlfile.h"

#include <QDomDocument>
#include <QDomElement>
#include <QSet>

#include <limits>

const char* const PlayerGroup::kRootName = "___top_group___";
const char* const PlayerGroup::kPathSeparator = "~";

namespace {
const QString kGroupElement = QStringLiteral("Group");
const QString kSubGroupsElement = QStringLiteral("SubGroups");
const QString kSubGroupElement = QStringLiteral("SubGroup");
const QString kIdAttribute = QStringLiteral("id");
const QString kNameAttribute = QStringLiteral("name");
}

PlayerGroup::PlayerGroup(const QString& sName_, PlayerGroup* pParent_, uint32_t nID_)
    : sName(sName_)
    , pParent(pParent_)
{
    // A parentless group is always a root: the given name and id are ignored, and only the root
    // allocates the index, so every lookup by id ends there.
    if (!pParent) {
        sName = QString::fromLatin1(kRootName);
        nID = 0;
        pIndex = new QMap<uint32_t, PlayerGroup*>();
    } else {
        // The group is still in neither the parent's children nor the index until addSubGroup
        // takes it.
        nID = (nID_ == 0) ? pParent->newGroupId() : nID_;
    }
}

PlayerGroup::~PlayerGroup()
{
    // Only a root has an index, so for any other group this deletes null; children are deleted
    // recursively by their own destructors without touching the index.
    delete pIndex;
    pIndex = nullptr;
    qDeleteAll(pChildren);
    pChildren.clear();
}

PlayerGroup* PlayerGroup::root()
{
    PlayerGroup* group = this;
    while (group->pParent)
        group = group->pParent;
    return group;
}

const PlayerGroup* PlayerGroup::root() const
{
    const PlayerGroup* group = this;
    while (group->pParent)
        group = group->pParent;
    return group;
}

// The predicate reports ids already in the root's index; the root's own 0 is never in it.
uint32_t PlayerGroup::newGroupId()
{
    const PlayerGroup* top = root();
    return newClockId([top](uint32_t id) { return top->pIndex && top->pIndex->contains(id); });
}

bool PlayerGroup::addSubGroup(PlayerGroup* pChild)
{
    if (!pChild)
        return false;
    if (!lMemberIds.isEmpty())
        return false;
    if (hasChildNamed(pChild->sName))
        return false;
    // Id 0 belongs to the root: a sub-group carrying it is refused like a duplicate.
    if (pChild->nID == 0 || !indexGroup(pChild))
        return false;
    // Indexing comes first: when the id is taken nothing has changed, and the caller still owns
    // the child.
    pChild->pParent = this;
    pChildren.append(pChild);
    return true;
}

bool PlayerGroup::createSubGroup(const QString& sName_, uint32_t nID_)
{
    // Built with this group as parent, so an id of 0 is drawn from this tree's index.
    PlayerGroup* child = new PlayerGroup(sName_, this, nID_);
    if (!addSubGroup(child)) {
        delete child;
        return false;
    }
    return true;
}

bool PlayerGroup::hasChildNamed(const QString& sName_) const
{
    for (const PlayerGroup* child : pChildren) {
        if (child->sName == sName_)
            return true;
    }
    return false;
}

PlayerGroup* PlayerGroup::findById(uint32_t nID_)
{
    // Walking up first finds the root for id 0, which the index never holds: findById(0) from any
    // group returns the root.
    for (PlayerGroup* group = this; group; group = group->pParent) {
        if (group->nID == nID_)
            return group;
    }
    PlayerGroup* top = root();
    if (top->pIndex)
        return top->pIndex->value(nID_, nullptr);
    return nullptr;
}

PlayerGroup* PlayerGroup::topLevelGroup()
{
    if (!pParent)
        return this;
    PlayerGroup* group = this;
    // Stops at the child of the root; for root, A, B, C, starting at C it passes B and stops at A.
    while (group->pParent && group->pParent->pParent)
        group = group->pParent;
    return group;
}

QString PlayerGroup::path(const QString& sSeparator) const
{
    if (!pParent)
        return QString();
    const QString parentPath = pParent->path(sSeparator);
    // A top-level group's path is its name alone; for root, A, B with "~" the path of B is "A~B".
    return parentPath.isEmpty() ? sName : parentPath + sSeparator + sName;
}

QList<uint32_t> PlayerGroup::ancestorIds() const
{
    QList<uint32_t> ids;
    // Nearest first, ending with the root's 0; a root gets an empty list.
    for (const PlayerGroup* group = pParent; group; group = group->pParent)
        ids.append(group->nID);
    return ids;
}

QList<uint32_t> PlayerGroup::allGroupIds() const
{
    const PlayerGroup* top = root();
    return top->pIndex ? top->pIndex->keys() : QList<uint32_t>();
}

void PlayerGroup::setMember(uint32_t nPlayerId, bool bMember)
{
    // Adding keeps the list free of duplicates; removing takes every copy.
    if (bMember) {
        if (!lMemberIds.contains(nPlayerId))
            lMemberIds.append(nPlayerId);
    } else {
        lMemberIds.removeAll(nPlayerId);
    }
}

void PlayerGroup::clearMembers()
{
    lMemberIds.clear();
    for (PlayerGroup* child : qAsConst(pChildren))
        child->clearMembers();
}

void PlayerGroup::setGroupsInUse(const QList<uint32_t>& lIds, bool bInUse_)
{
    PlayerGroup* top = root();
    if (!top->pIndex)
        return;
    const QSet<uint32_t> ids(lIds.begin(), lIds.end());
    // Every indexed group is set: with bInUse_ false all flags clear whatever lIds holds, with
    // true exactly the listed ids are set and the rest cleared. The root's own flag is never
    // touched.
    for (auto it = top->pIndex->begin(); it != top->pIndex->end(); ++it)
        it.value()->bInUse = bInUse_ && ids.contains(it.key());
}

bool PlayerGroup::isGroupInUse(uint32_t nID_) const
{
    // Answered by this group or an ancestor whose id matches, else by the root's index; an unknown
    // id gives false.
    if (nID_ == nID)
        return bInUse;
    if (pParent)
        return pParent->isGroupInUse(nID_);
    const PlayerGroup* group = pIndex ? pIndex->value(nID_, nullptr) : nullptr;
    return group && group->bInUse;
}

bool PlayerGroup::anyInUseBelow() const
{
    if (bInUse)
        return true;
    for (const PlayerGroup* child : pChildren) {
        if (child->anyInUseBelow())
            return true;
    }
    return false;
}

bool PlayerGroup::isTreeInUse(uint32_t nID_) const
{
    const PlayerGroup* top = root();
    // The root's id is not in the index, so isTreeInUse(0) is always false; any other group counts
    // when it or a descendant is flagged.
    const PlayerGroup* group = top->pIndex ? top->pIndex->value(nID_, nullptr) : nullptr;
    return group && group->anyInUseBelow();
}

void PlayerGroup::removeAllChildren()
{
    while (!pChildren.isEmpty()) {
        // Children go from the last, each emptied of its own subtree before its id leaves the
        // index and it is deleted.
        PlayerGroup* child = pChildren.last();
        child->removeAllChildren();
        unindexGroup(child->nID);
        delete child;
        pChildren.removeLast();
    }
}

bool PlayerGroup::removeChild(uint32_t nID_)
{
    // Only direct children are searched; removeById finds the right parent for any indexed id.
    for (int i = 0; i < pChildren.size(); ++i) {
        PlayerGroup* child = pChildren.at(i);
        if (child->nID != nID_)
            continue;
        child->removeAllChildren();
        unindexGroup(child->nID);
        delete child;
        pChildren.removeAt(i);
        return true;
    }
    return false;
}

bool PlayerGroup::removeById(uint32_t nID_)
{
    PlayerGroup* top = root();
    PlayerGroup* group = top->pIndex ? top->pIndex->value(nID_, nullptr) : nullptr;
    // The root has no parent and is never removed.
    if (!group || !group->pParent)
        return false;
    return group->pParent->removeChild(nID_);
}

bool PlayerGroup::indexGroup(PlayerGroup* pGroup)
{
    PlayerGroup* top = root();
    // The first group to claim an id keeps its entry; a later one with the same id is refused.
    if (!pGroup || !top->pIndex || top->pIndex->contains(pGroup->nID))
        return false;
    top->pIndex->insert(pGroup->nID, pGroup);
    return true;
}

bool PlayerGroup::unindexGroup(uint32_t nID_)
{
    PlayerGroup* top = root();
    return top->pIndex && top->pIndex->remove(nID_) > 0;
}

// A group being read had its sub-groups indexed before it was attached, since their parent chain
// already reaches the root; this takes those entries out when the group is refused.
void PlayerGroup::unindexSubtree(PlayerGroup* pGroup)
{
    PlayerGroup* top = root();
    if (!top->pIndex)
        return;
    // Only entries that point at this subtree: a group refused for a duplicate id
    // must not take the other group's entry with it.
    if (top->pIndex->value(pGroup->nID, nullptr) == pGroup)
        top->pIndex->remove(pGroup->nID);
    for (PlayerGroup* child : qAsConst(pGroup->pChildren))
        unindexSubtree(child);
}

int PlayerGroup::writeXml(QDomDocument& doc, QDomElement& element) const
{
    // The root writes its id 0 and fixed name too, which a read ignores; member lists are not
    // written, and the result is always success.
    element.setAttribute(kIdAttribute, QString::number(nID));
    element.setAttribute(kNameAttribute, sName);
    if (!pChildren.isEmpty()) {
        QDomElement subGroups = doc.createElement(kSubGroupsElement);
        for (const PlayerGroup* child : pChildren) {
            QDomElement subGroup = doc.createElement(kSubGroupElement);
            child->writeXml(doc, subGroup);
            subGroups.appendChild(subGroup);
        }
        element.appendChild(subGroups);
    }
    return Status::Success;
}

int PlayerGroup::readXml(const QDomElement& element, int* pDropped)
{
    int nDropped = 0;
    if (pDropped)
        *pDropped = 0;
    // Another document (a person file, a template) copied over the groups file
    // holds no groups: read as one, it would look like a tree whose groups were
    // all removed.
    if (!pParent && element.tagName() != kGroupElement) {
        SYSLOG_FUNC('F', "the document element is <%s>, not <%s>: not a groups file",
                    qUtf8Printable(element.tagName()), qUtf8Printable(kGroupElement));
        return Status::Failure;
    }
    // The root is fixed; a file cannot rename it or give it another id.
    if (pParent) {
        sName = element.attribute(kNameAttribute);
        bool ok = false;
        const uint id = element.attribute(kIdAttribute).toUInt(&ok, 10);
        if (!ok) {
            SYSLOG_FUNC('F', "group \"%s\" has no valid id", qUtf8Printable(sName));
            return Status::Failure;
        }
        nID = id;
    }
    // The status is failure when any group below lacked a valid id; groups refused as duplicates
    // only raise the count.
    const int result = readSubGroups(element, nDropped);
    if (pDropped)
        *pDropped = nDropped;
    return result;
}

int PlayerGroup::readSubGroups(const QDomElement& element, int& nDropped)
{
    int result = Status::Success;
    // Every SubGroups element is read, and within each any element whose tag begins with SubGroup.
    for (QDomElement subGroups = element.firstChildElement(kSubGroupsElement); !subGroups.isNull();
         subGroups = subGroups.nextSiblingElement(kSubGroupsElement)) {
        for (QDomElement subElement = subGroups.firstChildElement(); !subElement.isNull();
             subElement = subElement.nextSiblingElement()) {
            if (!subElement.tagName().startsWith(kSubGroupElement))
                continue;
            // The placeholder id only keeps the constructor from drawing a new id.
            PlayerGroup* child = new PlayerGroup(QStringLiteral("__new__"), this,
                                                 std::numeric_limits<uint32_t>::max());
            // A group without a valid id is skipped with its subtree; the rest is read.
            bool ok = false;
            const uint id = subElement.attribute(kIdAttribute).toUInt(&ok, 10);
            if (!ok) {
                SYSLOG_FUNC('F', "group \"%s\" below \"%s\" has no valid id \"%s\"; skipped with its sub-groups",
                            qUtf8Printable(subElement.attribute(kNameAttribute)), qUtf8Printable(sName),
                            qUtf8Printable(subElement.attribute(kIdAttribute)));
                delete child;
                result = Status::Failure;
                ++nDropped;
                continue;
            }
            // The child's subtree is read and attached below it first; only then is the child
            // checked against its siblings' names and the index.
            child->nID = id;
            child->sName = subElement.attribute(kNameAttribute);
            const int nDroppedBefore = nDropped;
            if (child->readSubGroups(subElement, nDropped) != Status::Success)
                result = Status::Failure;
            if (!addSubGroup(child)) {
                SYSLOG_FUNC('E', "group \"%s\" (id %u) below \"%s\" is a duplicate; skipped with its sub-groups",
                            qUtf8Printable(child->sName), child->nID, qUtf8Printable(sName));
                unindexSubtree(child);
                delete child;
                // E.g. 2 dropped before, and the refused child's subtree dropped 1 more: the count
                // becomes 3, the child alone standing for its subtree.
                nDropped = nDroppedBefore + 1; // what its subtree left out goes with it
            }
        }
    }
    return result;
}

int PlayerGroup::saveGroupsFile(const QString& sPath) const
{
    // Only a root saves, under the Group document element that readXml requires of a root.
    if (pParent || sPath.isEmpty())
        return Status::Failure;
    QDomDocument doc;
    QDomElement top = doc.createElement(kGroupElement);
    writeXml(doc, top);
    doc.appendChild(top);
    return XmlFile::write(doc, sPath) ? Status::Success : Status::Failure;
}

int PlayerGroup::loadGroupsFile(const QString& sPath, int* pDropped)
{
    if (pDropped)
        *pDropped = 0;
    QDomDocument doc;
    // A file that does not read fails before the tree is touched, leaving pDropped at 0.
    if (!XmlFile::read(sPath, doc))
        return Status::Failure;
    return readXml(doc.documentElement(), pDropped);
}
