#include "player.h"

#include "atomicfile.h"
#include "helpers.h"
#include "logger.h"
#include "resultcodes.h"
#include "xmlfile.h"
#include "xmlnames.h"

#include <QDomDocument>
#include <QDomElement>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

const char* const Player::kPictureNone = "PICTURE_NONE";
const char* const Player::kFileExtension = ".plr";

namespace {
const QString kRootElement = QStringLiteral("Player");
const QString kGroupsElement = QStringLiteral("Groups");
const QString kGroupPrefix = QStringLiteral("Group_");
// A new picture waits under a name of the atomic writes' temporary kind, so
// that folder listings skip it and the next start removes one a crash left.
const QString kStagedPicturePrefix = QStringLiteral(".~");
const QString kStagedPictureSuffix = QStringLiteral(".staged.saving");

// A height stored in inches or, when that is 0, in centimetres, as feet and inches.
void feetAndInches(int nTotalInches, int nCm, int& feet, int& inches)
{
    if (nTotalInches != 0) {
        feet = nTotalInches / 12;
        inches = nTotalInches % 12;
    } else {
        cmToFeetInches(nCm, feet, inches);
    }
}

// A measure kept in one of two units (0: not given) in the first unit; 0 when
// neither is given.
int inOwnUnit(int nValue, int nOtherUnitValue, float (*fromOtherUnit)(float))
{
    if (nValue != 0)
        return nValue;
    if (nOtherUnitValue != 0)
        return static_cast<int>(fromOtherUnit(static_cast<float>(nOtherUnitValue)));
    return 0;
}

} // namespace

Player::Player(uint32_t nId)
    : nID(nId)
{
}

Player::Player(const QString& sPath)
{
    if (readFile(sPath) == Status::Success)
        sFilePath = sPath;
}

Player::Player(const Player& other)
{
    copyFrom(other);
}

Player& Player::operator=(const Player& other)
{
    if (this != &other) {
        clearGroups();
        copyFrom(other);
    }
    return *this;
}

Player::~Player()
{
    clearGroups();
}

void Player::copyFrom(const Player& other)
{
    nID = other.nID;
    sFilePath = other.sFilePath;
    sName = other.sName;
    sSurname = other.sSurname;
    sSport = other.sSport;
    sPosition = other.sPosition;
    sBirthDate = other.sBirthDate;
    nHeight_cm = other.nHeight_cm;
    nHeight_inches = other.nHeight_inches;
    nWeight_kg = other.nWeight_kg;
    nWeight_lbs = other.nWeight_lbs;
    bInUse = other.bInUse;
    sNote = other.sNote;
    sNote_Personal = other.sNote_Personal;
    sPictureSource = other.sPictureSource;
    sPictureFile = other.sPictureFile;
    lGroups.reserve(other.lGroups.size());
    for (const TPlayerGroupItem* item : other.lGroups)
        lGroups.append(new TPlayerGroupItem(*item));
}

void Player::clearGroups()
{
    qDeleteAll(lGroups);
    lGroups.clear();
}

QString Player::displayName() const
{
    return sSurname + QLatin1Char(' ') + sName;
}

void Player::resetDetails()
{
    nID = 0;
    sName.clear();
    sSurname.clear();
    sSport.clear();
    sPosition.clear();
    sBirthDate.clear();
    sNote.clear();
    sNote_Personal.clear();
    nHeight_cm = 0;
    nHeight_inches = 0;
    nWeight_kg = 0;
    nWeight_lbs = 0;
}

bool Player::lessByName(const Player& a, const Player& b)
{
    const int nSurname = QString::compare(a.sSurname, b.sSurname, Qt::CaseSensitive);
    if (nSurname != 0)
        return nSurname < 0;
    const int nName = QString::compare(a.sName, b.sName, Qt::CaseSensitive);
    if (nName != 0)
        return nName < 0;
    return a.nID < b.nID;
}

bool Player::setName(const QString& qsName)
{
    sName = qsName;
    return true;
}

bool Player::setSurname(const QString& qsSurname)
{
    // A surname of blanks only is no surname.
    if (qsSurname.trimmed().isEmpty())
        return false;
    sSurname = qsSurname;
    return true;
}

bool Player::setNotePersonal(const QString& qsNote)
{
    if (qsNote.isEmpty())
        return false;
    sNote_Personal = qsNote;
    return true;
}

bool Player::setNote(const QString& qsNote)
{
    sNote = qsNote;
    return true;
}

bool Player::setHeightCm(int nCm)
{
    nHeight_cm = nCm;
    nHeight_inches = 0;
    return true;
}

bool Player::setHeightFeetInches(int nFeet, int nInches)
{
    nHeight_inches = nFeet * 12 + nInches;
    nHeight_cm = 0;
    return true;
}

bool Player::setWeightKg(int nKg)
{
    nWeight_kg = nKg;
    nWeight_lbs = 0;
    return true;
}

bool Player::setWeightLbs(int nLbs)
{
    nWeight_lbs = nLbs;
    nWeight_kg = 0;
    return true;
}

void Player::setPictureNone()
{
    sPictureSource = QString::fromLatin1(kPictureNone);
}

int Player::heightCm() const
{
    if (nHeight_cm != 0)
        return nHeight_cm;
    if (nHeight_inches != 0)
        return feetInchesToCm(0, nHeight_inches);
    return 0;
}

int Player::heightFeet() const
{
    int feet = 0;
    int inches = 0;
    feetAndInches(nHeight_inches, nHeight_cm, feet, inches);
    return feet;
}

int Player::heightInches() const
{
    int feet = 0;
    int inches = 0;
    feetAndInches(nHeight_inches, nHeight_cm, feet, inches);
    return inches;
}

int Player::weightKg() const
{
    return inOwnUnit(nWeight_kg, nWeight_lbs, lbsToKg);
}

int Player::weightLbs() const
{
    return inOwnUnit(nWeight_lbs, nWeight_kg, kgToLbs);
}

bool Player::setGroupMembership(uint32_t nGroupId, bool bMember)
{
    for (int i = 0; i < lGroups.size(); ++i) {
        if (lGroups.at(i)->nGroupId != nGroupId)
            continue;
        if (bMember)
            return false;
        delete lGroups.takeAt(i);
        return true;
    }
    if (bMember) {
        TPlayerGroupItem* item = new TPlayerGroupItem;
        item->nGroupId = nGroupId;
        lGroups.append(item);
    }
    return false;
}

bool Player::setRfid(uint32_t nGroupId, uint32_t nRfidId)
{
    for (TPlayerGroupItem* item : qAsConst(lGroups)) {
        if (item->nGroupId == nGroupId) {
            item->nRFIDId = nRfidId;
            return true;
        }
    }
    return false;
}

bool Player::rfid(uint32_t nGroupId, uint32_t& nRfidId) const
{
    for (const TPlayerGroupItem* item : lGroups) {
        if (item->nGroupId == nGroupId) {
            nRfidId = item->nRFIDId;
            return isValidRfidId(item->nRFIDId);
        }
    }
    return false;
}

bool Player::rfid(uint32_t nGroupId, uint32_t* pRfidId) const
{
    uint32_t value = 0;
    return pRfidId ? rfid(nGroupId, *pRfidId) : rfid(nGroupId, value);
}

QString Player::makeFileName(const QString& sDir, const QString& sExtension) const
{
    QString path;
    if (!sDir.isEmpty())
        path = sDir + QLatin1Char('/');
    path += safeFileNamePart(sSurname);
    if (!sName.isEmpty())
        path += QLatin1Char('_') + safeFileNamePart(sName);
    path += QLatin1Char('_') + QString::number(nID, 16);
    path += sExtension;
    return path;
}

QString Player::makePictureFileName(const QString& sDir, const QString& sExtension) const
{
    QString path;
    if (!sDir.isEmpty())
        path = sDir + QLatin1Char('/');
    return path + QStringLiteral("Picture_") + QString::number(nID, 16) + sExtension;
}

bool Player::isOwnPictureName(const QString& sFileName) const
{
    // "Picture_<hex id>" and one extension, nothing else: the picture of id 1
    // is never taken for "Picture_1a.jpg", the picture of id 0x1a.
    const QString sStem = makePictureFileName(QString(), QStringLiteral("."));
    return nID != 0 && sFileName.startsWith(sStem) && sFileName.indexOf(QLatin1Char('.'), sStem.size()) < 0
        && isBareFileName(sFileName);
}

bool Player::removePicture(const QString& sDir)
{
    // No folder means the working folder, as for the person file: "" + "/" would
    // name a file at the file system's root.
    const QString path = sDir.isEmpty() ? sPictureFile : sDir + QLatin1Char('/') + sPictureFile;
    const bool bStays = isOwnPictureName(sPictureFile) && !AtomicFile::remove(path) && QFileInfo::exists(path);
    sPictureFile.clear();
    return !bStays;
}

bool Player::deleteFile() const
{
    if (sFilePath.isEmpty())
        return false;
    return AtomicFile::remove(sFilePath);
}

int Player::save(const QString& sDir, bool bRename)
{
    // The person file never names a picture that is not in place. The pending
    // picture is copied in under a temporary name (which folder listings skip
    // and the next start removes); under a new name it takes that name before
    // the person file names it, under the old picture's name it replaces that
    // picture only once the person file is stored. The old person file goes
    // before the old picture, so that no file left names a deleted picture; a
    // cut between two steps leaves at most a picture that no file names, which
    // the next load removes. A save that fails leaves the record, its file and
    // its picture as they were, the picture change still pending.
    const QString prefix = sDir.isEmpty() ? QString() : sDir + QLatin1Char('/');
    const QString sOldPicture = sPictureFile;
    QString sNewPicture = sPictureFile;
    QString sStaged; // the new picture's bytes until they take its name
    if (sPictureSource == QLatin1String(kPictureNone)) {
        if (!sDir.isEmpty())
            sNewPicture.clear();
    } else if (!sPictureSource.isEmpty()) {
        const QString name = copyPictureInto(sPictureSource, sDir, [this](const QString& extension) {
            return kStagedPicturePrefix + makePictureFileName(QString(), extension) + kStagedPictureSuffix;
        });
        if (name.isEmpty())
            return Status::Failure;
        sNewPicture = name.mid(kStagedPicturePrefix.size()).chopped(kStagedPictureSuffix.size());
        sStaged = prefix + name;
        // The current picture chosen again: it is already in place.
        if (QFileInfo::exists(prefix + sNewPicture) && isSameFile(sPictureSource, prefix + sNewPicture)) {
            AtomicFile::remove(sStaged);
            sStaged.clear();
        }
    }

    // A picture under a name the old one does not take (on a file system that
    // ignores case, one differing in case only is the old one) is put in place
    // first: until the person file names it, nothing does.
    const bool bOldPlace = sNewPicture == sOldPicture
        || (!sOldPicture.isEmpty() && QFileInfo::exists(prefix + sNewPicture)
            && isSameFile(prefix + sOldPicture, prefix + sNewPicture));
    QString sPlaced; // the new picture in its place, not yet named by the file
    if (!sStaged.isEmpty() && !bOldPlace) {
        if (!AtomicFile::move(sStaged, prefix + sNewPicture)) {
            AtomicFile::remove(sStaged);
            SYSLOG_FUNC('E', "picture %s not put in place; %s is as it was", qUtf8Printable(sNewPicture),
                        qUtf8Printable(sFilePath));
            return Status::Failure;
        }
        sStaged.clear();
        sPlaced = prefix + sNewPicture;
    }

    QString path = sFilePath;
    if (sFilePath.isEmpty() || bRename)
        path = makeFileName(sDir, QString::fromLatin1(kFileExtension));
    // What the person file's place held, to put back should the new picture
    // not take the old one's name after the file was written.
    const bool bPathExisted = QFileInfo::exists(path);
    QByteArray aPrevious;
    bool bRestorable = !bPathExisted;
    if (!sStaged.isEmpty() && bPathExisted) {
        QFile previous(path);
        bRestorable = previous.open(QIODevice::ReadOnly);
        aPrevious = previous.readAll();
    }

    sPictureFile = sNewPicture;
    if (writeFile(path) != Status::Success) {
        sPictureFile = sOldPicture;
        if (!sStaged.isEmpty())
            AtomicFile::remove(sStaged);
        if (!sPlaced.isEmpty())
            AtomicFile::remove(sPlaced);
        return Status::Failure;
    }
    if (!sStaged.isEmpty() && !AtomicFile::move(sStaged, prefix + sNewPicture)) {
        sPictureFile = sOldPicture;
        AtomicFile::remove(sStaged);
        const bool bRestored =
            bRestorable && (bPathExisted ? AtomicFile::write(path, aPrevious) : AtomicFile::remove(path));
        SYSLOG_FUNC(bRestored ? 'E' : 'F', "picture %s not put in place; %s %s", qUtf8Printable(sNewPicture),
                    qUtf8Printable(path), bRestored ? "is as it was" : "names it and could not be put back");
        return Status::Failure;
    }
    sPictureSource.clear();
    // An old file that stays still names the old picture, which then stays too.
    bool bOldFileGone = true;
    if (!sFilePath.isEmpty() && path != sFilePath && !isSameFile(sFilePath, path)) {
        bOldFileGone = deleteFile() || !QFileInfo::exists(sFilePath);
        if (!bOldFileGone)
            SYSLOG_FUNC('E', "old person file %s of id %x stays beside %s", qUtf8Printable(sFilePath), nID,
                        qUtf8Printable(path));
    }
    sFilePath = path;
    // Of two different picture files, the one the person file no longer names goes.
    const bool bTwoFiles = sOldPicture != sNewPicture
        && (sOldPicture.isEmpty() || sNewPicture.isEmpty() || !isSameFile(prefix + sOldPicture, prefix + sNewPicture));
    if (bOldFileGone && bTwoFiles && isOwnPictureName(sOldPicture))
        AtomicFile::remove(prefix + sOldPicture);
    return Status::Success;
}

int Player::writeFile(const QString& sPath) const
{
    QDomDocument doc;
    QDomElement root = doc.createElement(kRootElement);
    doc.appendChild(root);

    QDomElement id = doc.createElement(XmlNames::Id);
    id.setAttribute(QStringLiteral("value"), QString::number(nID));
    root.appendChild(id);

    QDomElement details = doc.createElement(XmlNames::Details);
    details.setAttribute(QStringLiteral("Name"), sName);
    details.setAttribute(QStringLiteral("Surname"), sSurname);
    details.setAttribute(QStringLiteral("BirthDate"), sBirthDate);
    details.setAttribute(QStringLiteral("Note_Personal"), sNote_Personal);
    details.setAttribute(QStringLiteral("Sport"), sSport);
    details.setAttribute(QStringLiteral("Position"), sPosition);
    if (nHeight_cm != 0)
        details.setAttribute(QStringLiteral("Height_cm"), QString::number(nHeight_cm));
    else if (nHeight_inches != 0)
        details.setAttribute(QStringLiteral("Height_inches"), QString::number(nHeight_inches));
    if (nWeight_kg != 0)
        details.setAttribute(QStringLiteral("Weight_kg"), QString::number(nWeight_kg));
    else if (nWeight_lbs != 0)
        details.setAttribute(QStringLiteral("Weight_lbs"), QString::number(nWeight_lbs));
    root.appendChild(details);

    if (!sNote.isEmpty()) {
        QDomElement note = doc.createElement(XmlNames::Note);
        note.setAttribute(QStringLiteral("val"), sNote);
        root.appendChild(note);
    }

    QDomElement groups = doc.createElement(kGroupsElement);
    for (int i = 0; i < lGroups.size(); ++i) {
        const TPlayerGroupItem* item = lGroups.at(i);
        if (item->nGroupId == 0)
            continue; // a skipped membership keeps its position: numbers may have gaps
        QDomElement group = doc.createElement(kGroupPrefix + QString::number(i));
        group.setAttribute(XmlNames::Id, QString::number(item->nGroupId));
        group.setAttribute(QStringLiteral("RFID"), QString::number(item->nRFIDId));
        groups.appendChild(group);
    }
    root.appendChild(groups);

    QDomElement picture = doc.createElement(XmlNames::Picture);
    picture.setAttribute(QStringLiteral("Path"), sPictureFile);
    root.appendChild(picture);

    return XmlFile::write(doc, sPath) ? Status::Success : Status::Failure;
}

int Player::readFile(const QString& sPath)
{
    // Read in one pass, without a tree: a club's thousands of person files are
    // read at every start. The elements are taken as a walk over the tree took
    // them, into a copy kept only once the whole file has read: the root's
    // children in order, the memberships inside Groups, nothing after an
    // invalid id; the lines that walk logged come after the read, in order.
    Player read(*this);
    QString sBadId;
    bool bBadId = false;
    QStringList lBadPictures;
    bool bInGroups = false;
    const auto takeElement = [&](int nDepth, const QXmlStreamReader& reader) {
        if (bBadId || nDepth < 2)
            return;
        const QStringRef name = reader.qualifiedName();
        const QXmlStreamAttributes attributes = reader.attributes();
        const auto text = [&attributes](const char* sName) {
            return attributes.value(QLatin1String(sName)).toString();
        };
        if (nDepth > 2) {
            if (nDepth > 3 || !bInGroups || !name.startsWith(kGroupPrefix))
                return;
            const uint groupId = attributes.value(XmlNames::Id).toUInt();
            if (groupId == 0)
                return;
            TPlayerGroupItem* item = new TPlayerGroupItem;
            item->nGroupId = groupId;
            item->nRFIDId = attributes.value(QLatin1String("RFID")).toUInt();
            read.lGroups.append(item);
            return;
        }
        bInGroups = name == kGroupsElement;
        if (name == XmlNames::Id) {
            bool ok = false;
            const uint id = attributes.value(QLatin1String("value")).toUInt(&ok, 10);
            if (!ok) {
                read.nID = 0;
                sBadId = text("value");
                bBadId = true;
                return;
            }
            read.nID = id;
        } else if (name == XmlNames::Details) {
            read.sName = text("Name");
            read.sSurname = text("Surname");
            read.sBirthDate = text("BirthDate");
            if (read.sBirthDate == QLatin1String("--"))
                read.sBirthDate.clear();
            read.sNote_Personal = text("Note_Personal");
            read.sSport = text("Sport");
            read.sPosition = text("Position");
            read.nHeight_cm = attributes.value(QLatin1String("Height_cm")).toInt();
            read.nHeight_inches = attributes.value(QLatin1String("Height_inches")).toInt();
            read.nWeight_kg = attributes.value(QLatin1String("Weight_kg")).toInt();
            read.nWeight_lbs = attributes.value(QLatin1String("Weight_lbs")).toInt();
        } else if (name == XmlNames::Picture) {
            const QString picture = text("Path");
            // Anything but a bare name could reach (and later delete) files outside the folder.
            if (picture.isEmpty() || isBareFileName(picture)) {
                read.sPictureFile = picture;
            } else {
                lBadPictures.append(picture);
                read.sPictureFile.clear();
            }
        } else if (name == XmlNames::Note) {
            read.sNote = text("val");
        }
    };
    if (!XmlFile::readElements(sPath, takeElement))
        return Status::Failure;
    *this = read;
    for (const QString& picture : qAsConst(lBadPictures))
        SYSLOG_FUNC('E', "%s: picture \"%s\" is not a bare file name; ignored", qUtf8Printable(sPath),
                    qUtf8Printable(picture));
    if (bBadId) {
        SYSLOG_FUNC('E', "%s: invalid ID \"%s\"", qUtf8Printable(sPath), qUtf8Printable(sBadId));
        return Status::Failure;
    }
    return Status::Success;
}
