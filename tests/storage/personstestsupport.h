#pragma once

#include "logger.h"
#include "logguard.h"
#include "playergroup.h"
#include "testworkdir.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QString>
#include <QStringList>

// The lines of one level ('E', 'F', ...) among lines of the log
// ("hh:mm:ss:zzz E: ...").
inline QStringList linesOf(const QStringList& lLines, char level)
{
    QStringList result;
    const QString tag = QStringLiteral(" %1: ").arg(QLatin1Char(level));
    for (const QString& line : lLines) {
        if (line.mid(12, 4) == tag)
            result.append(line);
    }
    return result;
}

// Every line of the guard's log so far, of any level, taking none: its error
// lines are still to be declared. Call it while no other thread logs.
inline QStringList peekLog(LogGuard& oGuard)
{
    Q_UNUSED(oGuard) // the guard whose file this reads must be running
    delete SysLogger::existing(); // writes what is queued
    const QString sPath = QDir::current().absoluteFilePath(QStringLiteral("logguard.txt"));
    const QByteArray bytes = readFileBytes(sPath);
    SysLogger* pLogger = SysLogger::instance();
    pLogger->setConsoleOutput(false);
    pLogger->setFile(sPath); // empties the file: what it held goes back in
    QFile file(sPath);
    if (!file.open(QIODevice::Append) || file.write(bytes) != bytes.size())
        qFatal("peekLog: cannot restore %s", qPrintable(sPath));
    file.close();
    QStringList result;
    for (const QString& line : QString::fromUtf8(bytes).split(QStringLiteral("\r\n"))) {
        if (!line.isEmpty())
            result.append(line);
    }
    return result;
}

// The tree below a group as text: name(id){child,child}.
inline QString dumpTree(const PlayerGroup* group)
{
    QString text = QStringLiteral("%1(%2)").arg(group->sName).arg(group->nID);
    if (!group->pChildren.isEmpty()) {
        QStringList children;
        for (const PlayerGroup* child : group->pChildren)
            children.append(dumpTree(child));
        text += QLatin1Char('{') + children.join(QLatin1Char(',')) + QLatin1Char('}');
    }
    return text;
}

// A file of the persons test data.
inline QString personsFixture(const QString& name)
{
    return QStringLiteral(QUENDAL_TEST_DATA "/persons/") + name;
}

inline QDomDocument parseFile(const QString& path)
{
    QDomDocument doc;
    doc.setContent(readFileBytes(path));
    return doc;
}
