#pragma once

#include <QString>
#include <QTemporaryDir>

// Makes a fresh temporary folder the current directory (every path of the
// program is relative) and points QSettings at a temporary folder, so a test
// never touches the user's files or settings store.
//
// While one lives, a "QMetaObject::connectSlotsByName" warning fails the
// running test: a form's on_<widget>_<signal> slot whose widget or signal is
// gone is left unconnected with only that warning (given too for a form's
// signal or hand-connected slot named on_..._..., which the by-name binding
// also tries). Every test that builds a form makes one.
class TestWorkDir
{
public:
    TestWorkDir();
    ~TestWorkDir();

    bool isValid() const { return oDir.isValid(); }
    QString path() const { return oDir.path(); }
    QString filePath(const QString& name) const { return oDir.filePath(name); }

private:
    QTemporaryDir oDir;
    QString sPreviousDir;
};

// Reads a whole file as bytes (empty when it cannot be read).
QByteArray readFileBytes(const QString& path);
// Writes bytes to a file, creating folders on the way; returns success.
bool writeFileBytes(const QString& path, const QByteArray& bytes);
