#pragma once

#include <QString>

// A tiny tmpfs mounted on a folder for the life of the object, to let writes
// meet a real full disk. Mounting needs root (as on CI); otherwise isMounted()
// is false and reason() says why, for the test's QSKIP.
class TinyVolume
{
public:
    // Creates the folder when missing and mounts a volume of the given size on it.
    explicit TinyVolume(const QString& folder, int nKiB = 64);
    ~TinyVolume();
    TinyVolume(const TinyVolume&) = delete;
    TinyVolume& operator=(const TinyVolume&) = delete;

    bool isMounted() const { return bMounted; }
    QString reason() const { return sReason; }
    QString path() const { return sFolder; }

    // Fills the free space with a ballast file so that any further data write
    // fails with "no space left"; true when the volume is full afterwards.
    bool fill();

private:
    QString sFolder;
    QString sReason;
    bool bMounted = false;
};
