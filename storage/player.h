#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

#include <cstdint>

// One group membership of a person, with the RFID tag item that identifies the
// person in that group (0 for none).
struct TPlayerGroupItem
{
    uint32_t nGroupId = 0;
    uint32_t nRFIDId = 0;
};

// A person of the persons database. Stored one file per person
// (<surname>[_<name>]_<hex id>.plr) in the persons folder, with the picture
// (Picture_<hex id>.<ext>) beside it. A plain value type.
class Player
{
public:
    static const char* const kPictureNone; // "PICTURE_NONE": delete the picture at the next save
    static const char* const kFileExtension; // ".plr"

    // An empty person; every caller passes 0.
    explicit Player(uint32_t nId = 0);
    // An empty person, then readFile(path); sFilePath is set only when that succeeds.
    explicit Player(const QString& sPath);
    Player(const Player& other);
    Player& operator=(const Player& other);
    ~Player();

    // id 0, texts empty, sizes 0; path, in-use flag, picture and memberships stay.
    void resetDetails();

    // The name every view and message shows: "<surname> <name>".
    QString displayName() const;

    bool setName(const QString& qsName);
    bool setSurname(const QString& qsSurname); // false for an empty text
    bool setNotePersonal(const QString& qsNote); // false for an empty text
    bool setNote(const QString& qsNote);
    bool setHeightCm(int nCm);
    bool setHeightFeetInches(int nFeet, int nInches);
    bool setWeightKg(int nKg);
    bool setWeightLbs(int nLbs);
    void setPictureNone();
    QString pictureFileName() const { return sPictureFile; }

    int heightCm() const;
    int heightFeet() const;
    int heightInches() const;
    int weightKg() const;
    int weightLbs() const;

    // true adds {group, no tag} unless present (result false); false removes the
    // first membership of the group (result true when one was removed).
    bool setGroupMembership(uint32_t nGroupId, bool bMember);
    bool setRfid(uint32_t nGroupId, uint32_t nRfidId);
    // For a member: rfidId := the membership's tag (also when invalid), result
    // tells whether it is valid. Not a member: false, rfidId untouched.
    bool rfid(uint32_t nGroupId, uint32_t& nRfidId) const;
    bool rfid(uint32_t nGroupId, uint32_t* pRfidId) const;
    static bool isValidRfidId(uint32_t nRfidId) { return nRfidId != 0 && nRfidId != 0xFFFFFFFFu; }

    // The one order of persons in every list: surname, then first name, both
    // compared case-sensitively, then the id, so that two persons of one name
    // always come in the same order.
    static bool lessByName(const Player& a, const Player& b);

    // dir + "/" (when dir is set) + <surname>[_<name>]_<hex id> + extension. Characters
    // that cannot stand in a file name become "_".
    QString makeFileName(const QString& sDir, const QString& sExtension) const;
    QString makePictureFileName(const QString& sDir, const QString& sExtension) const;

    // Writes the person file (renamed to the canonical name when bRename) with
    // the pending picture. The file never names a picture that is not in
    // place, and the old picture goes only after the file stopped naming it
    // (a cut in between leaves a picture no file names). Status: 2 written; 16
    // when the picture could not be copied in or the file not written: then
    // the record, its file and its picture stay as they were and the picture
    // change stays pending.
    int save(const QString& sDir, bool bRename);
    int writeFile(const QString& sPath) const;
    int readFile(const QString& sPath);
    // True for a name this person's pictures take (Picture_<hex id>.<ext>): the
    // only picture files a change or deletion of the person may remove.
    bool isOwnPictureName(const QString& sFileName) const;
    // Deletes the picture file when its name is the person's own, and forgets
    // it; false when such a file stays.
    bool removePicture(const QString& sDir);
    bool deleteFile() const;

    uint32_t nID = 0;
    QString sFilePath;
    QString sName;
    QString sSurname;
    QString sSport;
    QString sPosition;
    QString sBirthDate;
    int nHeight_cm = 0;
    int nHeight_inches = 0;
    int nWeight_kg = 0;
    int nWeight_lbs = 0;
    bool bInUse = false;
    QString sNote;
    QString sNote_Personal;
    QString sPictureSource; // pending: "" none, kPictureNone, or an image path to copy in
    QString sPictureFile; // bare file name in the persons folder; "" none
    QList<TPlayerGroupItem*> lGroups; // owned

private:
    void copyFrom(const Player& other);
    void clearGroups();
};

Q_DECLARE_METATYPE(Player)
Q_DECLARE_METATYPE(Player*)
