#include "xmlfile.h"

#include "atomicfile.h"
#include "logger.h"

#include <QDomDocument>
#include <QFile>
#include <QTextStream>

namespace XmlFile {

QByteArray toBytes(const QDomDocument& document)
{
    QDomDocument copy = document;
    if (!copy.firstChild().isProcessingInstruction()) {
        copy.insertBefore(copy.createProcessingInstruction(QStringLiteral("xml"),
                                                           QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")),
                          copy.firstChild());
    }
    QByteArray bytes;
    QTextStream stream(&bytes, QIODevice::WriteOnly);
    stream.setCodec("UTF-8");
    copy.save(stream, 1);
    stream.flush();
    return bytes;
}

bool write(const QDomDocument& document, const QString& path)
{
    return AtomicFile::write(path, toBytes(document));
}

bool read(const QString& path, QDomDocument& document)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        SYSLOG('F', "XmlFile: cannot open %s: %s", qUtf8Printable(path), qUtf8Printable(file.errorString()));
        return false;
    }
    QString message;
    int line = 0;
    int column = 0;
    if (!document.setContent(&file, &message, &line, &column)) {
        SYSLOG('F', "XmlFile: cannot parse %s: %s (line %d, column %d)", qUtf8Printable(path),
               qUtf8Printable(message), line, column);
        return false;
    }
    return true;
}

} // namespace XmlFile
