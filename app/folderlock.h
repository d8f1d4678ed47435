#pragma once

#include <QDateTime>
#include <QLockFile>
#include <QString>

// One instance of the program per working folder: two instances on one folder
// would overwrite each other's stored changes and truncate each other's logs.
// The lock is a file in the working folder, taken before anything else is
// written there and given up when the object goes. A lock left by an instance
// of this computer that was killed is stale and taken over. A lock that names
// another computer is never taken over: that instance may still run there (a
// folder on a share), and whether it does cannot be seen from here.
class FolderLock
{
public:
    enum TClaim {
        Claimed,          // the folder is ours (or cannot be written at all)
        HeldHere,         // an instance on this computer holds it
        HeldElsewhere,    // the lock names another computer
        NotALockFile,     // a folder or a link stands where the lock file goes
        NotWritten        // the folder takes writes, but not the lock file (a full disk)
    };

    FolderLock();

    // Anything but Claimed refuses the start. A folder that cannot be written
    // at all is not refused: nothing can be overwritten there. A lock file that
    // cannot be written for any other reason (a full disk) is: once space is
    // freed, this instance would write without the lock and a second start
    // would take it. Removes nothing but a stale lock file of this computer.
    TClaim claim();

    // What the refused start tells the user: the truth about the lock, what it
    // is called and how to release it. Empty for Claimed.
    QString refusalText(TClaim eClaim) const;

    // Says it in a message box. Needs the application object; writes nothing.
    void showRefusal(TClaim eClaim) const;

    static const char* const kFileName;

private:
    // Whether the holder named in the lock file is this computer, compared as
    // QLockFile compares it (its machine id when the file has one, else the
    // host name).
    bool namesThisHost(const QString& qsHost) const;
    // What a failed tryLock means when the lock is not held by anybody.
    TClaim unheldFailure() const;

    QLockFile oLock;
    QString sPath;
    QString sHolderHost;
    QDateTime oLockedAt;
};
