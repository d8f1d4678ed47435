#include "dataexporter.h"

#include "atomicfile.h"
#include "logger.h"
#include "traininghandler.h"
#include "trainingplayershandler.h"
#include "trainingreport.h"
#include "xlsxdocument.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QUrl>

namespace {

// A workbook is a zip archive, which ends with its end-of-directory record: a
// file cut short by a full disk lacks it.
bool isWholeArchive(const QString& sPath)
{
    QFile oFile(sPath);
    if (!oFile.open(QIODevice::ReadOnly) || oFile.size() < 22 || !oFile.seek(oFile.size() - 22))
        return false;
    return oFile.read(4) == QByteArray("PK\x05\x06", 4);
}

bool openWithDesktop(const QUrl& oUrl)
{
    return QDesktopServices::openUrl(oUrl);
}

} // namespace

DataExporter* DataExporter::instance(QObject* parent)
{
    return SingleInstance<DataExporter>::obtain(parent);
}

DataExporter::DataExporter(QObject* parent)
    : QObject(parent)
    , fOpenUrl(openWithDesktop)
{
}

DataExporter::~DataExporter()
{
    SingleInstance<DataExporter>::forget(this);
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
    if (!exportTraining(sFileName, pHandler->getTemplateParams(), *pHandler->trainingPlayersHandler())) {
        // The trainer asked for this file: a report that is not there must not look written.
        emit onShowMessage_signal(GUI::MessageBox_Critical, QStringLiteral("Export Data to XLSX"),
                                  QStringLiteral("The report could not be written to\n%1")
                                      .arg(QDir::toNativeSeparators(QFileInfo(sFileName).absoluteFilePath())));
    }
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
    // A report the trainer marked read-only is kept: replacing a file ignores
    // its permissions.
    if (oTarget.exists()
        && (!oTarget.isWritable() || !(oTarget.permissions() & QFile::WriteOwner))) {
        SYSLOG_FUNC('E', "%s is read-only", qUtf8Printable(sFileName));
        return false;
    }
    // The library writes the workbook itself; it goes to a private temporary
    // file first and reaches the target only through the checked replace.
    QTemporaryFile oTemp(QDir::tempPath() + QStringLiteral("/report.XXXXXX.xlsx"));
    if (!oTemp.open()) {
        SYSLOG_FUNC('E', "no temporary file for %s: %s", qUtf8Printable(sFileName),
                    qUtf8Printable(oTemp.errorString()));
        return false;
    }
    const QString sTempName = oTemp.fileName();
    oTemp.close();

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
    if (!isWholeArchive(sTempName)) {
        SYSLOG_FUNC('F', "the workbook for %s was not written whole", qUtf8Printable(sFileName));
        return false;
    }
    return AtomicFile::copyToChosenFile(sTempName, sFileName);
}
