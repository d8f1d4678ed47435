#include "folderlock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QSysInfo>

#include <sys/statvfs.h>

namespace {
// A lock file that names no holder was cut short between its creation and its
// content (a kill in that instant); past this age it is nobody's.
constexpr qint64 kUnreadableLockAgeMs = 10000;

// "5 minutes", "3 hours", "2 days": how long ago the lock was taken, as far as
// the clocks of both computers agree.
QString ageText(const QDateTime& oSince)
{
    const qint64 nMinutes = oSince.secsTo(QDateTime::currentDateTime()) / 60;
    if (nMinutes < 1)
        return QStringLiteral("less than a minute");
    if (nMinutes < 120)
        return QStringLiteral("%1 minute%2").arg(nMinutes).arg(nMinutes == 1 ? QString() : QStringLiteral("s"));
    if (nMinutes < 48 * 60)
        return QStringLiteral("%1 hours").arg(nMinutes / 60);
    return QStringLiteral("%1 days").arg(nMinutes / (24 * 60));
}
} // namespace

const char* const FolderLock::kFileName = "quendal.lock";

FolderLock::FolderLock()
    : oLock(QLatin1String("./") + QLatin1String(kFileName))
    , sPath(QLatin1String("./") + QLatin1String(kFileName))
{
    // The holder may run for days: only a holder that no longer runs makes the
    // lock stale, never its age.
    oLock.setStaleLockTime(0);
}

FolderLock::TClaim FolderLock::claim()
{
    // A link is never followed nor removed, and a folder is nobody's lock: both
    // are left to the user, who put them there.
    const QFileInfo oPresent(sPath);
    if (oPresent.isSymLink() || (oPresent.exists() && !oPresent.isFile()))
        return NotALockFile;
    if (oLock.tryLock(0))
        return Claimed;
    if (oLock.error() != QLockFile::LockFailedError)
        return unheldFailure();
    qint64 nPid = 0;
    QString qsHost;
    QString qsApp;
    const QFileInfo oInfo(sPath);
    if (oLock.getLockInfo(&nPid, &qsHost, &qsApp)) {
        if (namesThisHost(qsHost))
            return HeldHere;
        sHolderHost = qsHost;
        oLockedAt = oInfo.lastModified();
        return HeldElsewhere;
    }
    if (oInfo.lastModified().msecsTo(QDateTime::currentDateTime()) > kUnreadableLockAgeMs
        && oLock.removeStaleLockFile()) {
        if (oLock.tryLock(0))
            return Claimed;
        return oLock.error() != QLockFile::LockFailedError ? unheldFailure() : HeldHere;
    }
    return HeldHere;
}

FolderLock::TClaim FolderLock::unheldFailure() const
{
    // A permission error is a folder that takes no writes at all (read-only,
    // not ours): nothing can be overwritten there, so the start goes on. Any
    // other error (no space left, the lock's content cut short, an I/O error)
    // leaves a folder that will take writes later.
    return oLock.error() == QLockFile::PermissionError ? Claimed : NotWritten;
}

bool FolderLock::namesThisHost(const QString& qsHost) const
{
    // The lines are: pid, application, host name and, from newer writers, the
    // machine id, which decides when both sides have one.
    QFile oFile(sPath);
    QByteArray aMachineId;
    if (oFile.open(QIODevice::ReadOnly | QIODevice::Text)) {
        for (int nLine = 0; nLine < 4 && !oFile.atEnd(); ++nLine) {
            const QByteArray aLine = oFile.readLine().trimmed();
            if (nLine == 3)
                aMachineId = aLine;
        }
    }
    const QByteArray aOurId = QSysInfo::machineUniqueId();
    if (!aMachineId.isEmpty() && !aOurId.isEmpty())
        return aMachineId == aOurId;
    return qsHost.isEmpty() || qsHost == QSysInfo::machineHostName();
}

QString FolderLock::refusalText(TClaim eClaim) const
{
    const QString qsFolder = QDir::toNativeSeparators(QDir::currentPath());
    const QString qsFile = QLatin1String(kFileName);
    switch (eClaim) {
    case Claimed:
        return QString();
    case HeldHere:
        return QStringLiteral("Halvo Quendal already runs on the folder %1.\n"
                              "Only one instance may work on a folder; this one ends.")
            .arg(qsFolder);
    case HeldElsewhere:
        return QStringLiteral("The folder %1 is locked by Halvo Quendal on the computer %2, since %3 (%4 ago).\n"
                              "Only one instance may work on a folder; this one ends.\n"
                              "If Halvo Quendal no longer runs on %2, delete the file %5 in this folder to "
                              "release it, then start again.")
            .arg(qsFolder, sHolderHost, oLockedAt.toString(QStringLiteral("yyyy-MM-dd hh:mm")),
                 ageText(oLockedAt), qsFile);
    case NotALockFile: {
        const QFileInfo oInfo(sPath);
        const QString qsWhat = oInfo.isSymLink() ? QStringLiteral("a link")
            : oInfo.isDir()                      ? QStringLiteral("a folder")
                                                 : QStringLiteral("not a file");
        return QStringLiteral("Halvo Quendal cannot lock the folder %1: its lock file %2 is %3.\n"
                              "Only one instance may work on a folder, and without the lock this one ends.\n"
                              "Remove %2 from this folder, then start again.")
            .arg(qsFolder, qsFile, qsWhat);
    }
    case NotWritten: {
        struct statvfs sVolume = {};
        const bool bFull = ::statvfs(".", &sVolume) == 0 && (sVolume.f_bavail == 0 || sVolume.f_favail == 0);
        return QStringLiteral("Halvo Quendal cannot lock the folder %1: its lock file %2 cannot be written%3.\n"
                              "Only one instance may work on a folder, and without the lock this one ends.\n"
                              "%4, then start again.")
            .arg(qsFolder, qsFile,
                 bFull ? QStringLiteral(", the disk is full") : QString(),
                 bFull ? QStringLiteral("Free some space on the disk")
                       : QStringLiteral("Check that the disk has space and works"));
    }
    }
    return QString();
}

void FolderLock::showRefusal(TClaim eClaim) const
{
    QMessageBox::critical(nullptr, QStringLiteral("Halvo Quendal"), refusalText(eClaim), QMessageBox::Ok);
}
