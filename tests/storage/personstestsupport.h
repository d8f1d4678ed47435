#pragma once

#include "logger.h"
#include "playergroup.h"
#include "testworkdir.h"

#include <QDomDocument>
#include <QString>
#include <QStringList>

// Collects the system log lines written while it lives (the logger is created
// for it and torn down by lines(), which flushes it).
class LogCapture
{
public:
    LogCapture()
    {
        SysLogger* logger = SysLogger::instance();
        logger->setConsoleOutput(false);
        logger->setFile(QStringLiteral("capture.log"));
    }
    ~LogCapture() { delete SysLogger::existing(); }

    QStringList lines()
    {
        delete SysLogger::existing();
        QStringList result;
        for (const QString& line : QString::fromUtf8(readFileBytes(QStringLiteral("capture.log"))).split(QStringLiteral("\r\n"))) {
            if (!line.isEmpty())
                result.append(line);
        }
        return result;
    }
    // Lines of that level ("hh:mm:ss:zzz F: ...").
    QStringList lines(char level)
    {
        QStringList result;
        const QString tag = QStringLiteral(" %1: ").arg(QLatin1Char(level));
        for (const QString& line : lines()) {
            if (line.mid(12, 4) == tag)
                result.append(line);
        }
        return result;
    }
};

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
