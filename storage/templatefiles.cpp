#include "templatefiles.h"

#include "atomicfile.h"
#include "helpers.h"
#include "resultcodes.h"
#include "templateparams.h"
#include "xmlfile.h"

#include <QFileInfo>
#include <QSet>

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
        // A save cut short leaves a complete copy under a temporary name.
        if (AtomicFile::isTemporaryName(file.fileName()))
            continue;
        TemplateParams oListed(oFolder.path());
        if (read(file.absoluteFilePath(), oListed, false) && !oListed.name.isEmpty())
            entries.append({oListed.name, file.absoluteFilePath()});
    }
    return entries;
}

bool TemplateFiles::findFile(const QString& templateName_, QString& path)
{
    static const QLatin1String kExtension(".tmpl");
    // The name as the file will hold it.
    const QString templateName = XmlFile::storableText(templateName_);
    const QString sBase = fileName(templateName);
    oFolder.refresh();
    const QFileInfoList files = oFolder.entryInfoList();
    // Slot 1 is the base name itself, slot n the base name with "_n": two names
    // whose base names clash (different characters replaced by "_", a checksum
    // shared) each get a file of their own. File names are compared ignoring
    // case, as some file systems do.
    QSet<int> takenSlots;
    for (const QFileInfo& file : files) {
        const QString sName = file.fileName();
        if (!sName.endsWith(kExtension, Qt::CaseInsensitive) || AtomicFile::isTemporaryName(sName))
            continue;
        const QString sStem = sName.left(sName.size() - kExtension.size());
        int nSlot = 0;
        if (sStem.compare(sBase, Qt::CaseInsensitive) == 0) {
            nSlot = 1;
        } else if (sStem.size() > sBase.size() + 1 && sStem.startsWith(sBase, Qt::CaseInsensitive)
                   && sStem.at(sBase.size()) == QLatin1Char('_') && sStem.at(sBase.size() + 1) != QLatin1Char('0')) {
            bool bNumber = false;
            nSlot = sStem.mid(sBase.size() + 1).toInt(&bNumber, 10);
            if (!bNumber || nSlot < 2 || sStem.mid(sBase.size() + 1) != QString::number(nSlot))
                nSlot = 0;
        }
        if (nSlot == 0)
            continue;
        // A file that cannot be read keeps its slot: it is never overwritten.
        takenSlots.insert(nSlot);
        TemplateParams oStored(oFolder.path());
        if (read(file.absoluteFilePath(), oStored, false) && oStored.name == templateName) {
            path = file.filePath();
            return true;
        }
    }
    int nFree = 1;
    while (takenSlots.contains(nFree))
        ++nFree;
    path = oFolder.filePath(sBase + (nFree == 1 ? QString() : QLatin1Char('_') + QString::number(nFree)) + kExtension);
    return false;
}

bool TemplateFiles::contains(const QString& templateName)
{
    QString path;
    return findFile(templateName, path);
}

bool TemplateFiles::save(TemplateParams& oTemplate, const QString& templateName, QString* pPath)
{
    QString sPath;
    findFile(templateName, sPath);
    if (pPath)
        *pPath = sPath;
    return oTemplate.saveToFile(sPath) == Result::Done;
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
