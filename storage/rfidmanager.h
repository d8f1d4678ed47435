#pragma once

#include "singleinstance.h"

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>

#include <cstdint>

class QDomDocument;
class QDomElement;
class QDomNode;

// The code a station's reader reports for a tag.
typedef uint64_t TRFIDCode;

// A stored RFID tag: ID 0 means not stored yet; a stored tag has a non-zero code
// and a non-empty alias.
struct TRFIDItem
{
    uint32_t ID = 0;
    TRFIDCode code = 0;
    QString alias;
};
Q_DECLARE_METATYPE(TRFIDItem)

// The RFID tags the system knows, kept in memory in file/add order and written
// to rfid.dat after every change. One per process.
class RFIDManager : public QObject
{
    Q_OBJECT
public:
    static RFIDManager* instance(QObject* parent = nullptr);
    ~RFIDManager() override;

    // Reads the settings' rfid.dat; status 2, or 16 when the file cannot be read
    // or holds bad tags (the good ones are still read).
    int load();
    // A file that does not parse, or holds tags that are skipped (bad or
    // repeated tags, those of a Details element a later one replaces), is kept
    // as a copy (AtomicFile::keepBrokenCopy) before any save can replace it;
    // while no copy could be made, saves to that file are refused.
    int loadFile(const QString& sPath);
    // The file last loaded when it was not read whole (empty when it was), and
    // its kept copy (empty when none could be made).
    QString unreadFile() const { return sUnreadFile; }
    QString unreadFileCopy() const { return sUnreadCopy; }
    // 2; 16 when a Details element is empty or a tag is bad (skipped, logged);
    // 0x80000000 for a null node.
    int readItems(const QDomNode& root);
    int save();
    int saveFile(const QString& sPath);
    int writeItems(QDomDocument& doc, QDomElement& parent) const;

    const QList<TRFIDItem>& items() const { return lItems; }
    int count() const { return lItems.size(); }
    bool itemAt(int nIndex, TRFIDItem& sItem) const;
    bool findById(uint32_t nID, TRFIDItem& sItem) const;
    bool findByCode(TRFIDCode nCode, TRFIDItem& sItem) const;
    bool aliasById(uint32_t nID, QString& sAlias) const;

    // ID 0 adds (the new ID is written back), any other ID edits that tag; the
    // alias loses the characters a file cannot hold (written back too). False
    // for a zero code, an empty alias, a clash of alias or code with another tag,
    // an unknown ID, and when rfid.dat could not be written. False always means
    // the store is unchanged: a failed write puts the list back (announced
    // through onRefreshView_signal) and an add's ID back to 0.
    bool addOrEditItem(TRFIDItem& sItem);
    // False for an unknown ID, and when rfid.dat could not be written (the tag
    // is then put back).
    bool removeItem(uint32_t nID);
    void clear();
    uint32_t newItemId() const;

signals:
    void onRefreshView_signal();

private:
    explicit RFIDManager(QObject* parent) : QObject(parent) {}
    int indexOfId(uint32_t nID) const;
    // Writes rfid.dat; on failure puts lBefore back. Announces the list either way.
    bool saveOrRestore(const QList<TRFIDItem>& lBefore);

    friend class SingleInstance<RFIDManager>;
    QList<TRFIDItem> lItems;
    QString sUnreadFile;
    QString sUnreadCopy;
    bool bEntriesSkipped = false; // set by readItems when it skipped a tag
};
