#include "testworkdir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QThread>
#include <QtTest>

namespace {
// The handler in force before the first work folder: Qt Test's, which prints
// the message. Counted, not stacked: a test may make the next folder before
// the last one goes.
QtMessageHandler pTestHandler = nullptr;
int nWorkDirs = 0;

void failOnUnboundFormSlot(QtMsgType eType, const QMessageLogContext& oContext, const QString& sMessage)
{
    if (pTestHandler)
        pTestHandler(eType, oContext, sMessage);
    // Forms are built in the GUI thread, where a failure can be recorded.
    if (eType == QtWarningMsg && sMessage.contains(QLatin1String("QMetaObject::connectSlotsByName"))
        && QTest::currentTestFunction() && QCoreApplication::instance()
        && QThread::currentThread() == QCoreApplication::instance()->thread())
        QTest::qFail(qPrintable(QStringLiteral("A form slot is not bound: ") + sMessage), __FILE__, __LINE__);
}
} // namespace

TestWorkDir::TestWorkDir()
    : sPreviousDir(QDir::currentPath())
{
    if (nWorkDirs++ == 0)
        pTestHandler = qInstallMessageHandler(failOnUnboundFormSlot);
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
    if (--nWorkDirs == 0)
        qInstallMessageHandler(pTestHandler);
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
