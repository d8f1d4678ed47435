/*
 * Mounts a tmpfs of nKiB kibibytes on a folder when running as root under Linux, and records why
 * not otherwise. The destructor detaches the mount. fill() appends 4096-byte blocks to a ballast
 * file until the kernel refuses one, so that later writes in the folder meet ENOSPC.
 */
#include "tinyvolume.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>
#endif

// Made absolute at once, so the mount and the later unmount name the same folder even if the
// current directory changes in between.
TinyVolume::TinyVolume(const QString& folder, int nKiB)
    : sFolder(QFileInfo(folder).absoluteFilePath())
{
#ifdef Q_OS_LINUX
    if (::geteuid() != 0) {
        sReason = QStringLiteral("mounting a tiny tmpfs to fill the disk needs root");
        return;
    }
    QDir().mkpath(sFolder);
    // For example, nKiB 64 gives the option string "size=64k".
    const QByteArray options = "size=" + QByteArray::number(nKiB) + "k";
    if (::mount("tmpfs", QFile::encodeName(sFolder).constData(), "tmpfs", 0, options.constData()) != 0) {
        sReason = QStringLiteral("cannot mount a tiny tmpfs: ") + QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    bMounted = true;
#else
    Q_UNUSED(nKiB)
    sReason = QStringLiteral("a tiny tmpfs can only be mounted on Linux");
#endif
}

TinyVolume::~TinyVolume()
{
#ifdef Q_OS_LINUX
    // A lazy detach, so the volume is unmounted even while a file in it is still open; a failure
    // is ignored.
    if (bMounted)
        ::umount2(QFile::encodeName(sFolder).constData(), MNT_DETACH);
#endif
}

bool TinyVolume::fill()
{
#ifdef Q_OS_LINUX
    if (!bMounted)
        return false;
    // Unbuffered, so the first refused byte is seen here.
    const QByteArray path = QFile::encodeName(sFolder + QStringLiteral("/ballast"));
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd < 0)
        return false;
    const QByteArray block(4096, 'b');
    bool bFull = false;
    // Each full block of 4096 bytes loops again; only a refused or short write ends the loop.
    for (;;) {
        const ssize_t n = ::write(fd, block.constData(), size_t(block.size()));
        if (n < 0) {
            bFull = errno == ENOSPC;
            break;
        }
        // A short write leaves the last bytes of free space used. One more byte then has to fail
        // with ENOSPC to prove the volume is full.
        if (n < block.size()) {
            // The last partial block; the next byte meets the full disk.
            const ssize_t one = ::write(fd, block.constData(), 1);
            bFull = one < 0 && errno == ENOSPC;
            break;
        }
    }
    ::close(fd);
    return bFull;
#else
    return false;
#endif
}
