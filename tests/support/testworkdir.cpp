#include "testworkdir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

TestWorkDir::TestWorkDir()
    : sPreviousDir(QDir::currentPath())
{
    QDir().mkpath(oDir.filePath(QStringLiteral("qsettings")));
    QDir::setCurrent(oDir.path());
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, oDir.filePath(QStringLiteral("qsettings")));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, oDir.filePath(QStringLiteral("qsettings")));
    QCoreApplication::setOrganizationName(QStringLiteral("QuendalTests"));
    QCoreApplication::setApplicationName(QStringLiteral("QuendalTests"));
}

TestWorkDir::~TestWorkDir()
{
    QDir::setCurrent(sPreviousDir);
}

QByteArray readFileBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

bool writeFileBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(bytes) == bytes.size();
}
