#include "dataexporter.h"

#include "logger.h"
#include "traininghandler.h"
#include "trainingplayershandler.h"
#include "trainingreport.h"
#include "xlsxdocument.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QUrl>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cstdio>
#endif

DataExporter* DataExporter::pInstance = nullptr;

namespace {

// Moves the finished file over the target in one step, replacing it.
bool replaceFile(const QString& sFrom, const QString& sTo)
{
#ifdef Q_OS_WIN
    const QString from = QFileInfo(sFrom).absoluteFilePath();
    const QString to = QFileInfo(sTo).absoluteFilePath();
    return MoveFileExW(reinterpret_cast<LPCWSTR>(from.utf16()), reinterpret_cast<LPCWSTR>(to.utf16()),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
        != 0;
#else
    return std::rename(QFile::encodeName(sFrom).constData(), QFile::encodeName(sTo).constData()) == 0;
#endif
}

bool openWithDesktop(const QUrl& oUrl)
{
    return QDesktopServices::openUrl(oUrl);
}

} // namespace

DataExporter* DataExporter::instance(QObject* parent)
{
    if (!pInstance)
        pInstance = new DataExporter(parent);
    return pInstance;
}

DataExporter::DataExporter(QObject* parent)
    : QObject(parent)
    , fOpenUrl(openWithDesktop)
{
}

DataExporter::~DataExporter()
{
    if (pInstance == this)
        pInstance = nullptr;
}

void DataExporter::setOpenUrlHook(TOpenUrlHook fHook)
{
    fOpenUrl = fHook ? std::move(fHook) : TOpenUrlHook(openWithDesktop);
}

void DataExporter::onExportDataToXLS_slot(QString sFileName)
{
    if (sFileName.isEmpty())
        return;
    TrainingHandler* pHandler = TrainingHandler::existing();
    if (!pHandler || !pHandler->trainingPlayersHandler()) {
        SYSLOG_FUNC('E', "no training to export to %s", qUtf8Printable(sFileName));
        return;
    }
    exportTraining(sFileName, pHandler->getTemplateParams(), *pHandler->trainingPlayersHandler());
}

bool DataExporter::exportTraining(const QString& sFileName, const TemplateParams& oTemplate,
                                  const TrainingPlayersHandler& oPlayers)
{
    if (sFileName.isEmpty())
        return false;
    if (!writeWorkbook(sFileName, oTemplate, oPlayers))
        return false;
    // The desktop resolves a relative name against its own folder, not ours.
    if (!fOpenUrl(QUrl::fromLocalFile(QFileInfo(sFileName).absoluteFilePath())))
        SYSLOG_FUNC('I', "no application opened %s", qUtf8Printable(sFileName));
    return true;
}

bool DataExporter::writeWorkbook(const QString& sFileName, const TemplateParams& oTemplate,
                                 const TrainingPlayersHandler& oPlayers)
{
    const QFileInfo oTarget(sFileName);
    if (oTarget.isDir()) {
        SYSLOG_FUNC('E', "%s is a folder", qUtf8Printable(sFileName));
        return false;
    }
    // A report the trainer marked read-only is kept: the move below would
    // replace it regardless of its permissions.
    if (oTarget.exists()
        && (!oTarget.isWritable() || !(oTarget.permissions() & QFile::WriteOwner))) {
        SYSLOG_FUNC('E', "%s is read-only", qUtf8Printable(sFileName));
        return false;
    }
    // Same folder as the target, so the final move never crosses file systems.
    QTemporaryFile oTemp(oTarget.absolutePath() + QStringLiteral("/") + oTarget.fileName() + QStringLiteral(".XXXXXX"));
    if (!oTemp.open()) {
        SYSLOG_FUNC('E', "no temporary file beside %s: %s", qUtf8Printable(sFileName),
                    qUtf8Printable(oTemp.errorString()));
        return false;
    }
    const QString sTempName = oTemp.fileName();
    oTemp.close(); // the library writes the file itself; the object removes it on failure

    {
        XlsxDocument oDoc(sTempName);
        if (!oDoc.isValid())
            return false;
        TrainingReport oReport(oTemplate, oPlayers);
        if (!oReport.write(oDoc)) {
            SYSLOG_FUNC('E', "no sheet written for %s", qUtf8Printable(sFileName));
            return false;
        }
        if (!oDoc.save())
            return false;
    }

    // The temporary name is private to the owner; the report gets the target's
    // permissions, or those of a new file.
    const QFile::Permissions ePermissions = oTarget.exists()
        ? QFile::permissions(sFileName)
        : (QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup
           | QFile::ReadOther);
    QFile::setPermissions(sTempName, ePermissions);

    if (!replaceFile(sTempName, sFileName)) {
        SYSLOG_FUNC('E', "%s could not be replaced", qUtf8Printable(sFileName));
        return false;
    }
    oTemp.setAutoRemove(false);
    return true;
}
