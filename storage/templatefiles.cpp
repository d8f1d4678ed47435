#include "templatefiles.h"

#include "atomicfile.h"
#include "helpers.h"
#include "resultcodes.h"
#include "templateparams.h"

#include <QFileInfo>

#include <algorithm>

TemplateFiles::TemplateFiles(const QString& folder)
    : oFolder(folder)
{
    if (!oFolder.exists())
        oFolder.mkpath(QStringLiteral("."));
    oFolder.setFilter(QDir::Files | QDir::NoSymLinks | QDir::Hidden);
    oFolder.setSorting(QDir::Name | QDir::IgnoreCase);
}

QString TemplateFiles::fileName(const QString& templateName)
{
    QString sFile;
    sFile.reserve(templateName.size() + 5);
    bool bReplaced = false;
    for (const QChar c : templateName) {
        const ushort u = c.unicode();
        const bool bAscii = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9');
        if (bAscii || (u > 0x7F && c.isLetterOrNumber())) {
            sFile.append(c);
        } else {
            sFile.append(QLatin1Char('_'));
            bReplaced = true;
        }
    }
    // Only the length is left to cut here. Keeps names that differ only in
    // replaced characters, or beyond the cut, apart.
    const QString sPart = safeFileNamePart(sFile);
    if (bReplaced || sPart != sFile) {
        const QByteArray utf8 = templateName.toUtf8();
        return sPart + QString::number(qChecksum(utf8.constData(), static_cast<uint>(utf8.size())), 16);
    }
    return sPart;
}

QVector<TemplateFiles::TEntry> TemplateFiles::list()
{
    oFolder.refresh();
    QVector<TEntry> entries;
    const QFileInfoList files = oFolder.entryInfoList();
    for (const QFileInfo& file : files) {
        TemplateParams oListed(oFolder.path());
        if (read(file.absoluteFilePath(), oListed, false) && !oListed.name.isEmpty())
            entries.append({oListed.name, file.absoluteFilePath()});
    }
    return entries;
}

bool TemplateFiles::contains(const QString& templateName)
{
    const QString sFile = fileName(templateName);
    oFolder.refresh();
    const QFileInfoList files = oFolder.entryInfoList();
    return std::any_of(files.cbegin(), files.cend(), [&sFile](const QFileInfo& file) { return file.baseName() == sFile; });
}

bool TemplateFiles::save(TemplateParams& oTemplate, const QString& templateName, QString* pPath) const
{
    const QString sFile = fileName(templateName);
    if (pPath)
        *pPath = oTemplate.templateFilePath(sFile);
    return oTemplate.save(sFile) == Result::Done;
}

bool TemplateFiles::read(const QString& path, TemplateParams& oTemplate, bool bApplySettings)
{
    return oTemplate.loadFromFile(path, bApplySettings) == Result::Done;
}

bool TemplateFiles::remove(const QString& path)
{
    return AtomicFile::remove(path);
}

bool TemplateFiles::changePicture(TemplateParams& oTemplate, const QString& pictureFile)
{
    // Forgetting the name first keeps the record's picture change from
    // deleting the previous file.
    const QString sPrevious = oTemplate.picture;
    oTemplate.picture.clear();
    if (pictureFile.isEmpty()) {
        oTemplate.setModified(true);
        return true;
    }
    if (oTemplate.setPicture(pictureFile))
        return true;
    oTemplate.picture = sPrevious;
    return false;
}
