#include "atomicfile.h"

#include "logger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QDateTime>
#include <QDirIterator>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif
#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace AtomicFile {

namespace {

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

const QLatin1String kTemporaryPrefix(".~");
const QLatin1String kTemporarySuffix(".saving");
constexpr int kRandomLength = 6;
// The name part taken from the target, in characters: the temporary name must
// stay a valid file name, and a prefix of the target's name is enough to tell
// whose it was.
constexpr int kMaxNamePart = 100;

QString temporaryPath(const QString& path)
{
    static const char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    const QFileInfo target(path);
    QString part = target.fileName().left(kMaxNamePart);
    if (!part.isEmpty() && part.at(part.size() - 1).isHighSurrogate())
        part.chop(1);
    QString name = kTemporaryPrefix + part + QLatin1Char('.');
    for (int i = 0; i < kRandomLength; ++i)
        name += QLatin1Char(kAlphabet[QRandomGenerator::global()->bounded(int(sizeof(kAlphabet) - 1))]);
    name += kTemporarySuffix;
    return target.path() + QLatin1Char('/') + name;
}

bool fail(QFile& file, const QString& path, const char* what, const QString& reason)
{
    SYSLOG('F', "AtomicFile: %s %s: %s; the old file is kept", what, qUtf8Printable(path), qUtf8Printable(reason));
    file.close();
    file.remove();
    return false;
}

bool renameOver(const QString& from, const QString& to, QString& reason)
{
#ifdef Q_OS_WIN
    if (::MoveFileExW(reinterpret_cast<LPCWSTR>(QDir::toNativeSeparators(from).utf16()),
                      reinterpret_cast<LPCWSTR>(QDir::toNativeSeparators(to).utf16()),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    reason = QStringLiteral("error %1").arg(::GetLastError());
    return false;
#else
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    reason = QString::fromLocal8Bit(std::strerror(errno));
    return false;
#endif
}

// Writes the content to a new file of a recognisable temporary name beside the
// target (created exclusively: never an existing file, never through a link),
// makes sure every byte reached the disk, and only then renames it over the
// target. A crash on the way leaves the temporary file, which folder listings
// skip and the next start removes (see isTemporaryName).
bool replace(const QString& path, const std::function<bool(QFile&, QString&)>& fill, bool bInWorkingFolder = true)
{
    if (isLink(path)) {
        SYSLOG('F', "AtomicFile: %s is a symbolic link; not written through it", qUtf8Printable(path));
        return false;
    }
    if (bInWorkingFolder && leavesTheWorkingFolder(path)) {
        SYSLOG('F', "AtomicFile: %s lies outside the working folder; not written", qUtf8Printable(path));
        return false;
    }
    const QFileInfo target(path);
    if (target.isDir()) {
        SYSLOG('F', "AtomicFile: cannot open %s for writing: it is a folder", qUtf8Printable(path));
        return false;
    }
    QFile file;
    for (int attempt = 0; !file.isOpen(); ++attempt) {
        file.setFileName(temporaryPath(path));
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            break;
        // Another name when this one is taken; any other cause repeats itself.
        if (attempt == 20 || (!QFileInfo::exists(file.fileName()) && !isLink(file.fileName()))) {
            SYSLOG('F', "AtomicFile: cannot open %s for writing: %s", qUtf8Printable(path),
                   qUtf8Printable(file.errorString()));
            return false;
        }
    }
    // A replaced file keeps its permissions, as an edit in place would, but
    // its owner can always read and write it: a file the coach cannot read
    // back could not be read at the next start either.
    if (target.exists())
        file.setPermissions(target.permissions() | QFileDevice::ReadOwner | QFileDevice::WriteOwner);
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
    file.close();
    if (file.error() != QFileDevice::NoError)
        return fail(file, path, "cannot write", file.errorString());
    if (!renameOver(file.fileName(), path, reason)) {
        SYSLOG('F', "AtomicFile: cannot replace %s: %s; the old file is kept", qUtf8Printable(path),
               qUtf8Printable(reason));
        file.remove();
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

bool streamInto(QIODevice& source, QFile& file, QString& reason)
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

bool isTemporaryName(const QString& fileName)
{
    const int minimum = kTemporaryPrefix.size() + 1 + 1 + kRandomLength + kTemporarySuffix.size();
    if (fileName.size() < minimum || !fileName.startsWith(kTemporaryPrefix) || !fileName.endsWith(kTemporarySuffix))
        return false;
    const int randomStart = fileName.size() - kTemporarySuffix.size() - kRandomLength;
    if (fileName.at(randomStart - 1) != QLatin1Char('.'))
        return false;
    for (int i = randomStart; i < randomStart + kRandomLength; ++i) {
        const QChar c = fileName.at(i);
        if (!(c >= QLatin1Char('a') && c <= QLatin1Char('z')) && !(c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            return false;
    }
    return true;
}

QString keepBrokenCopy(const QString& path)
{
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly)) {
        SYSLOG('E', "AtomicFile: cannot read %s to keep a copy: %s", qUtf8Printable(path),
               qUtf8Printable(source.errorString()));
        return QString();
    }
    const QByteArray bytes = source.readAll();
    if (source.error() != QFileDevice::NoError) {
        SYSLOG('E', "AtomicFile: cannot read %s to keep a copy: %s", qUtf8Printable(path),
               qUtf8Printable(source.errorString()));
        return QString();
    }
    source.close();
    constexpr int kMaxCopies = 1000;
    for (int n = 1; n <= kMaxCopies; ++n) {
        const QString copy = path + QStringLiteral(".bad") + (n == 1 ? QString() : QString::number(n));
        const QFileInfo info(copy);
        if (info.isSymLink() || info.exists()) {
            // The same broken file at every start is kept once. Anything else of
            // that name, a link included, is left alone.
            if (!info.isSymLink() && info.isFile() && info.size() == bytes.size()) {
                QFile kept(copy);
                if (kept.open(QIODevice::ReadOnly) && kept.readAll() == bytes)
                    return copy;
            }
            continue;
        }
        return write(copy, bytes) ? copy : QString();
    }
    SYSLOG('E', "AtomicFile: %s has %d kept copies already; no other is made", qUtf8Printable(path), kMaxCopies);
    return QString();
}

TResult keepCopyBeforeReplacing(const QString& targetPath, const QString& unreadPath, QString& copyPath)
{
    if (unreadPath.isEmpty() || !copyPath.isEmpty()
        || QFileInfo(targetPath).absoluteFilePath() != QFileInfo(unreadPath).absoluteFilePath()
        || !(QFileInfo::exists(unreadPath) || isLink(unreadPath)))
        return Result::NothingToDo;
    copyPath = keepBrokenCopy(unreadPath);
    return copyPath.isEmpty() ? Result::Failed : Result::Done;
}

int removeLeftovers(const QString& folder, const QDateTime& before, bool bSubfolders)
{
    int removed = 0;
    QDirIterator it(folder, {kTemporaryPrefix + QLatin1Char('*') + kTemporarySuffix},
                    QDir::Files | QDir::Hidden | QDir::System,
                    bSubfolders ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        // A link of that name is no file of ours; a newer file may be another
        // writer's, still in flight.
        if (!isTemporaryName(info.fileName()) || info.isSymLink() || !info.isFile() || info.lastModified() >= before)
            continue;
        if (QFile::remove(path)) {
            SYSLOG('I', "AtomicFile: removed %s, left by a write that never finished", qUtf8Printable(path));
            ++removed;
        } else {
            SYSLOG('E', "AtomicFile: cannot remove %s, left by a write that never finished", qUtf8Printable(path));
        }
    }
    return removed;
}

bool write(const QString& path, const QByteArray& bytes)
{
    return replace(path, [&bytes](QFile& file, QString&) { return file.write(bytes) == bytes.size(); });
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
    return replace(targetPath, [&source](QFile& file, QString& reason) { return streamInto(source, file, reason); });
}

bool copyToChosenFile(const QString& sourcePath, const QString& targetPath)
{
    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly)) {
        SYSLOG('F', "AtomicFile: cannot read %s: %s", qUtf8Printable(sourcePath), qUtf8Printable(source.errorString()));
        return false;
    }
    return replace(
        targetPath, [&source](QFile& file, QString& reason) { return streamInto(source, file, reason); }, false);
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
    // One rename: the target holds the old file or the new, never neither.
    QString reason;
    if (!renameOver(sourcePath, targetPath, reason)) {
        SYSLOG('F', "AtomicFile: cannot move %s to %s: %s; the old file is kept", qUtf8Printable(sourcePath),
               qUtf8Printable(targetPath), qUtf8Printable(reason));
        return false;
    }
    return true;
}

} // namespace AtomicFile
