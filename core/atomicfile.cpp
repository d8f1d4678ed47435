#include "atomicfile.h"

#include "logger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <functional>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#endif

namespace AtomicFile {

namespace {

bool fail(QSaveFile& file, const QString& path, const char* what, const QString& reason)
{
    SYSLOG('F', "AtomicFile: %s %s: %s; the old file is kept", what, qUtf8Printable(path), qUtf8Printable(reason));
    file.cancelWriting();
    return false;
}

// Every file of the program lies in the working folder, whether its path is
// relative or made absolute (the persons folder): one whose folder resolves
// elsewhere (a linked folder on the way, or "..") would change files outside it.
bool leavesTheWorkingFolder(const QString& path)
{
    const QString folder = QFileInfo(QFileInfo(path).absolutePath()).canonicalFilePath();
    if (folder.isEmpty())
        return false; // a missing folder: opening the file fails and says so
    const QString root = QDir::current().canonicalPath();
    return folder != root && !folder.startsWith(root + QLatin1Char('/'));
}

// Opens the temporary file, lets fill write the content, then makes sure every
// byte reached the disk before the rename. QSaveFile::commit alone is not
// enough: its final flush goes past the error check, so a full disk would
// rename an empty temporary file over the old one and report success.
bool replace(const QString& path, const std::function<bool(QSaveFile&, QString&)>& fill,
             bool bInWorkingFolder = true)
{
    if (isLink(path)) {
        SYSLOG('F', "AtomicFile: %s is a symbolic link; not written through it", qUtf8Printable(path));
        return false;
    }
    if (bInWorkingFolder && leavesTheWorkingFolder(path)) {
        SYSLOG('F', "AtomicFile: %s lies outside the working folder; not written", qUtf8Printable(path));
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        SYSLOG('F', "AtomicFile: cannot open %s for writing: %s", qUtf8Printable(path),
               qUtf8Printable(file.errorString()));
        return false;
    }
    QString reason;
    if (!fill(file, reason))
        return fail(file, path, "cannot write", reason.isEmpty() ? file.errorString() : reason);
    if (!file.flush())
        return fail(file, path, "cannot write", file.errorString());
#ifdef Q_OS_UNIX
    // Some file systems report a full disk only when the data is synced.
    if (::fsync(file.handle()) != 0 && errno != EINVAL && errno != ENOTSUP)
        return fail(file, path, "cannot sync", QString::fromLocal8Bit(std::strerror(errno)));
#endif
    if (!file.commit()) {
        SYSLOG('F', "AtomicFile: cannot replace %s: %s; the old file is kept", qUtf8Printable(path),
               qUtf8Printable(file.errorString()));
        return false;
    }
    return true;
}

// The checks of replace for a change that writes no content: a link is never
// touched, a file outside the working folder never changed.
bool refusedChange(const QString& path, const char* what)
{
    if (isLink(path)) {
        SYSLOG('F', "AtomicFile: %s is a symbolic link; not %s", qUtf8Printable(path), what);
        return true;
    }
    if (leavesTheWorkingFolder(path)) {
        SYSLOG('F', "AtomicFile: %s lies outside the working folder; not %s", qUtf8Printable(path), what);
        return true;
    }
    return false;
}

bool streamInto(QIODevice& source, QSaveFile& file, QString& reason)
{
    char buffer[64 * 1024];
    for (;;) {
        const qint64 n = source.read(buffer, sizeof(buffer));
        if (n < 0) {
            reason = QStringLiteral("reading the source failed: ") + source.errorString();
            return false;
        }
        if (n == 0)
            return true;
        if (file.write(buffer, n) != n)
            return false;
    }
}

} // namespace

bool isLink(const QString& path)
{
    return QFileInfo(path).isSymLink();
}

bool write(const QString& path, const QByteArray& bytes)
{
    return replace(path, [&bytes](QSaveFile& file, QString&) { return file.write(bytes) == bytes.size(); });
}

bool copy(const QString& sourcePath, const QString& targetPath)
{
    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly)) {
        SYSLOG('F', "AtomicFile: cannot read %s: %s", qUtf8Printable(sourcePath), qUtf8Printable(source.errorString()));
        return false;
    }
    return copy(source, targetPath);
}

bool copy(QIODevice& source, const QString& targetPath)
{
    return replace(targetPath, [&source](QSaveFile& file, QString& reason) { return streamInto(source, file, reason); });
}

bool copyToChosenFile(const QString& sourcePath, const QString& targetPath)
{
    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly)) {
        SYSLOG('F', "AtomicFile: cannot read %s: %s", qUtf8Printable(sourcePath), qUtf8Printable(source.errorString()));
        return false;
    }
    return replace(
        targetPath, [&source](QSaveFile& file, QString& reason) { return streamInto(source, file, reason); }, false);
}

bool remove(const QString& path)
{
    if (refusedChange(path, "deleted"))
        return false;
    QFile file(path);
    if (!file.exists())
        return false;
    if (!file.remove()) {
        SYSLOG('F', "AtomicFile: cannot delete %s: %s", qUtf8Printable(path), qUtf8Printable(file.errorString()));
        return false;
    }
    return true;
}

bool move(const QString& sourcePath, const QString& targetPath)
{
    if (refusedChange(sourcePath, "moved") || refusedChange(targetPath, "replaced"))
        return false;
#ifdef Q_OS_UNIX
    // rename(2) replaces the target in one step: it holds the old file or the new, never neither.
    if (::rename(QFile::encodeName(sourcePath).constData(), QFile::encodeName(targetPath).constData()) != 0) {
        SYSLOG('F', "AtomicFile: cannot move %s to %s: %s; the old file is kept", qUtf8Printable(sourcePath),
               qUtf8Printable(targetPath), std::strerror(errno));
        return false;
    }
    return true;
#else
    return copy(sourcePath, targetPath) && remove(sourcePath);
#endif
}

} // namespace AtomicFile
