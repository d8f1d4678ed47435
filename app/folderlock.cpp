#include "folderlock.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

namespace {
// A lock file that names no holder was cut short between its creation and its
// content (a kill in that instant); past this age it is nobody's.
constexpr qint64 kUnreadableLockAgeMs = 10000;
} // namespace

const char* const FolderLock::kFileName = "quendal.lock";

FolderLock::FolderLock()
    : oLock(QLatin1String("./") + QLatin1String(kFileName))
{
    // The holder may run for days: only a holder that no longer runs makes the
    // lock stale, never its age.
    oLock.setStaleLockTime(0);
}

bool FolderLock::claim()
{
    if (oLock.tryLock(0))
        return true;
    if (oLock.error() != QLockFile::LockFailedError)
        return true;
    qint64 nPid = 0;
    QString qsHost;
    QString qsApp;
    const QFileInfo oInfo(QLatin1String("./") + QLatin1String(kFileName));
    if (!oLock.getLockInfo(&nPid, &qsHost, &qsApp)
        && oInfo.lastModified().msecsTo(QDateTime::currentDateTime()) > kUnreadableLockAgeMs
        && oLock.removeStaleLockFile())
        return oLock.tryLock(0) || oLock.error() != QLockFile::LockFailedError;
    return false;
}

void FolderLock::showAlreadyRunning()
{
    QMessageBox::critical(nullptr, QStringLiteral("Halvo Quendal"),
                          QStringLiteral("Halvo Quendal already runs on the folder %1.\n"
                                         "Only one instance may work on a folder; this one ends.")
                              .arg(QDir::toNativeSeparators(QDir::currentPath())),
                          QMessageBox::Ok);
}
