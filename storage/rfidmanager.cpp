/*
 * Keeps the list of RFID tags (alias, hex code, id) in memory and mirrors it to one XML file.
 * loadFile parses the file, and readItems fills lItems from its Details element, skipping bad or
 * repeated entries. When anything is skipped, the path and a kept copy are remembered, so that
 * saveFile replaces that file only once a copy of it exists. Each add, edit or removal writes the
 * whole list through saveOrRestore, which puts the previous list back if the write fails and then
 * emits onRefreshView_signal. instance() and the destructor register with and leave
 * SingleInstance.
 */
#include "rfidmanager.h"

#include "atomicfile.h"
#include "logger.h"
#include "resultcodes.h"
#include "systempreferencies.h"
#include "xmlfile.h"
#include "xmlnames.h"

#include <QDateTime>
#include <QDomDocument>
#include <QDomElement>
#include <QFileInfo>


namespace {
const QString kRootElement = QStringLiteral("RFIDs");
const QString kItemElement = QStringLiteral("RFID");
const QString kAliasAttribute = QStringLiteral("alias");
const QString kCodeAttribute = QStringLiteral("code");
}

RFIDManager* RFIDManager::instance(QObject* parent)
{
    return SingleInstance<RFIDManager>::obtain(parent);
}

RFIDManager::~RFIDManager()
{
    SingleInstance<RFIDManager>::forget(this);
}

int RFIDManager::load()
{
    // No file yet (no tag was ever stored) is the normal first start, no failure.
    const QString sPath = SystemPreferencies::instance()->rfidFile();
    if (!QFileInfo::exists(sPath))
        return Status::Failure;
    return loadFile(sPath);
}

int RFIDManager::loadFile(const QString& sPath)
{
    // The unread state of an earlier load must not protect or block the new file. lItems is not
    // cleared here: readItems empties it only when it reaches a Details element.
    sUnreadFile.clear();
    sUnreadCopy.clear();
    bEntriesSkipped = false;
    QDomDocument doc;
    const bool bParsed = XmlFile::read(sPath, doc);
    // readItems' own result when the file parsed; Failure when it did not, and then lItems stays
    // untouched.
    const int result = bParsed ? readItems(doc.documentElement()) : int(Status::Failure);
    if (!bParsed || bEntriesSkipped) {
        // The next tag change writes the tags in memory over the file: what
        // could not be read would be gone for good.
        sUnreadFile = sPath;
        // An empty result means no copy could be made. saveFile then tries again and refuses to
        // replace the file until a copy exists.
        sUnreadCopy = AtomicFile::keepBrokenCopy(sPath);
        SYSLOG_FUNC('E', "tags file %s not read whole (%d tags read); %s%s", qUtf8Printable(sPath), lItems.size(),
                    sUnreadCopy.isEmpty() ? "no copy could be made; it is not replaced"
                                          : "a copy is kept as ",
                    qUtf8Printable(sUnreadCopy));
    }
    return result;
}

int RFIDManager::readItems(const QDomNode& root)
{
    if (root.isNull())
        return Status::MissingArgument;
    int result = Status::Success;
    // Children with any other name are passed over without a log line and without marking the file
    // as not read whole.
    for (QDomNode node = root.firstChild(); !node.isNull(); node = node.nextSibling()) {
        if (node.nodeName() != XmlNames::Details)
            continue;
        // The last Details element of the file wins. The tags of an earlier one
        // are read and dropped: the next save writes only these.
        if (!lItems.isEmpty()) {
            SYSLOG_FUNC('E', "the %d tags read from an earlier Details element are replaced by a later one",
                        lItems.size());
            bEntriesSkipped = true;
        }
        lItems.clear();
        // An empty Details element ends the read with Failure and an empty list. The file counts
        // as not read whole only when another Details element follows.
        if (!node.hasChildNodes()) {
            SYSLOG_FUNC('E', "no tags in the Details element");
            if (!node.nextSiblingElement(XmlNames::Details).isNull()) {
                SYSLOG_FUNC('E', "the Details elements after an empty one are not read");
                bEntriesSkipped = true;
            }
            return Status::Failure;
        }
        int position = 0;
        // position counts every child node, comments included, so a logged entry number matches
        // its place in the file.
        for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling(), ++position) {
            // One bad entry (a hand edit, a comment) costs that entry only.
            if (!child.isElement()) {
                SYSLOG_FUNC('E', "entry %d of the tags is no element; skipped", position);
                bEntriesSkipped = true;
                result = Status::Failure;
                continue;
            }
            const QDomElement element = child.toElement();
            TRFIDItem item;
            item.alias = element.attribute(kAliasAttribute);
            bool codeOk = false;
            // The code is hexadecimal: "1A2B" gives 6699. A failed parse leaves codeOk false, and
            // the check below rejects the entry.
            item.code = element.attribute(kCodeAttribute).toULongLong(&codeOk, 16);
            bool idOk = false;
            // A decimal id that does not parse becomes 0, which the validity check rejects like a
            // missing id.
            item.ID = element.attribute(XmlNames::Id).toUInt(&idOk, 10);
            if (!idOk)
                item.ID = 0;
            if (!codeOk || item.code == 0 || item.ID == 0 || item.alias.isEmpty()) {
                SYSLOG_FUNC('E', "tag %d (alias \"%s\", code \"%s\", ID \"%s\") is not valid; skipped", position,
                            qUtf8Printable(item.alias), qUtf8Printable(element.attribute(kCodeAttribute)),
                            qUtf8Printable(element.attribute(XmlNames::Id)));
                bEntriesSkipped = true;
                result = Status::Failure;
                continue;
            }
            // Edits and removals find a tag by its id: a second tag of that id
            // could never be changed, and changing it would change the first.
            if (indexOfId(item.ID) >= 0) {
                SYSLOG_FUNC('E', "tag %d (alias \"%s\") repeats ID %u; skipped", position, qUtf8Printable(item.alias),
                            item.ID);
                bEntriesSkipped = true;
                result = Status::Failure;
                continue;
            }
            lItems.append(item);
        }
        emit onRefreshView_signal();
    }
    return result;
}

int RFIDManager::save()
{
    return saveFile(SystemPreferencies::instance()->rfidFile());
}

int RFIDManager::saveFile(const QString& sPath)
{
    // No copy could be made at the load: one more try before the file is replaced.
    if (AtomicFile::keepCopyBeforeReplacing(sPath, sUnreadFile, sUnreadCopy) == Result::Failed) {
        SYSLOG_FUNC('E', "%s was not read whole and no copy of it can be made; not replaced", qUtf8Printable(sPath));
        return Status::Failure;
    }
    QDomDocument doc;
    QDomElement root = doc.createElement(kRootElement);
    doc.appendChild(root);
    writeItems(doc, root);
    return XmlFile::write(doc, sPath) ? Status::Success : Status::Failure;
}

int RFIDManager::writeItems(QDomDocument& doc, QDomElement& parent) const
{
    if (doc.isNull() || parent.isNull())
        return Status::MissingArgument;
    QDomElement details = doc.createElement(XmlNames::Details);
    for (const TRFIDItem& item : lItems) {
        QDomElement element = doc.createElement(kItemElement);
        element.setAttribute(kAliasAttribute, item.alias);
        // Written as upper-case hex: 6699 becomes "1A2B", which readItems parses back with base
        // 16.
        element.setAttribute(kCodeAttribute, QString::number(item.code, 16).toUpper());
        element.setAttribute(XmlNames::Id, QString::number(item.ID));
        details.appendChild(element);
    }
    parent.appendChild(details);
    return Status::Success;
}

// Out-of-range indexes, negative ones included, return false and leave sItem as it was.
bool RFIDManager::itemAt(int nIndex, TRFIDItem& sItem) const
{
    if (nIndex < 0 || nIndex >= lItems.size())
        return false;
    sItem = lItems.at(nIndex);
    return true;
}

int RFIDManager::indexOfId(uint32_t nID) const
{
    for (int i = 0; i < lItems.size(); ++i) {
        if (lItems.at(i).ID == nID)
            return i;
    }
    return -1;
}

bool RFIDManager::findById(uint32_t nID, TRFIDItem& sItem) const
{
    const int index = indexOfId(nID);
    if (index < 0)
        return false;
    sItem = lItems.at(index);
    return true;
}

// Returns the first match. addOrEditItem rejects a code that another tag already has, so a list
// built through it has one match at most.
bool RFIDManager::findByCode(TRFIDCode nCode, TRFIDItem& sItem) const
{
    for (const TRFIDItem& item : lItems) {
        if (item.code == nCode) {
            sItem = item;
            return true;
        }
    }
    return false;
}

bool RFIDManager::aliasById(uint32_t nID, QString& sAlias) const
{
    const int index = indexOfId(nID);
    if (index < 0)
        return false;
    sAlias = lItems.at(index).alias;
    return true;
}

bool RFIDManager::addOrEditItem(TRFIDItem& sItem)
{
    // The alias as rfid.dat will hold it: the clash checks below and the list
    // shown must see what a restart reads.
    sItem.alias = XmlFile::storableText(sItem.alias);
    if (sItem.code == 0 || sItem.alias.isEmpty())
        return false;
    // A snapshot taken before any change, so that a failed write can restore the exact list.
    const QList<TRFIDItem> lBefore = lItems;
    const bool bAdd = sItem.ID == 0;
    // An id of 0 means a new tag. Any tag with the same alias or the same code refuses it.
    if (bAdd) {
        for (const TRFIDItem& item : qAsConst(lItems)) {
            if (item.alias == sItem.alias || item.code == sItem.code)
                return false;
        }
        // The id is set before the append, so both the stored copy and the caller's item hold it.
        sItem.ID = newItemId();
        lItems.append(sItem);
    } else {
        const int target = indexOfId(sItem.ID);
        if (target < 0)
            return false;
        for (int i = 0; i < lItems.size(); ++i) {
            if (i == target)
                continue;
            // The clash tests apply only to a value that changes, so saving a tag with its own
            // alias and code passes.
            if (sItem.alias != lItems.at(target).alias && lItems.at(i).alias == sItem.alias)
                return false;
            if (sItem.code != lItems.at(target).code && lItems.at(i).code == sItem.code)
                return false;
        }
        lItems[target].code = sItem.code;
        lItems[target].alias = sItem.alias;
    }
    if (!saveOrRestore(lBefore)) {
        // The caller's item gets its id 0 back, matching the list, which no longer holds it.
        if (bAdd)
            sItem.ID = 0;
        return false;
    }
    return true;
}

bool RFIDManager::removeItem(uint32_t nID)
{
    const int index = indexOfId(nID);
    if (index < 0)
        return false;
    const QList<TRFIDItem> lBefore = lItems;
    lItems.removeAt(index);
    // The list is written without the removed entry; if that fails, the entry comes back.
    return saveOrRestore(lBefore);
}

bool RFIDManager::saveOrRestore(const QList<TRFIDItem>& lBefore)
{
    const bool bSaved = save() == Status::Success;
    if (!bSaved) {
        // A change only in memory would show a tag that is gone after a restart.
        SYSLOG_FUNC('E', "rfid.dat not written; the tag list is left as it was");
        lItems = lBefore;
    }
    // Emitted also after a failed write, so the view shows the restored list.
    emit onRefreshView_signal();
    return bSaved;
}

// Empties the list in memory only: no file is written and no signal is sent.
void RFIDManager::clear()
{
    lItems.clear();
}

uint32_t RFIDManager::newItemId() const
{
    // The low 32 bits of the current time in milliseconds are the first candidate.
    uint32_t candidate = static_cast<uint32_t>(QDateTime::currentMSecsSinceEpoch());
    for (;;) {
        if (indexOfId(candidate) >= 0) {
            // A taken candidate is raised by one: if 500 is taken and 501 is free, 501 is
            // returned.
            ++candidate;
            continue;
        }
        if (candidate == 0) {
            // 0 marks a new item in addOrEditItem, so a candidate that wraps to 0 moves on to 1.
            candidate = 1;
            continue;
        }
        return candidate;
    }
}
