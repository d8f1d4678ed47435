#include "xmlfile.h"

#include "atomicfile.h"
#include "logger.h"

#include <QDomDocument>
#include <QFile>
#include <QTextStream>
#include <QXmlStreamReader>

#include <algorithm>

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

// QDomDocument parses recursively: a document nested some ten thousand levels
// overflows the stack. Nothing this program writes goes beyond a dozen levels.
constexpr int kMaxReadDepth = 256;

// The depth of the document's elements, counted without building a tree; stops
// counting past the limit. A parse error ends the count: the DOM parse reports it.
static int elementDepth(const QByteArray& bytes)
{
    QXmlStreamReader reader(bytes);
    int depth = 0;
    int deepest = 0;
    while (!reader.atEnd() && deepest <= kMaxReadDepth) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: deepest = std::max(deepest, ++depth); break;
        case QXmlStreamReader::EndElement: --depth; break;
        default: break;
        }
    }
    return deepest;
}

bool read(const QString& path, QDomDocument& document)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        SYSLOG('F', "XmlFile: cannot open %s: %s", qUtf8Printable(path), qUtf8Printable(file.errorString()));
        return false;
    }
    const QByteArray bytes = file.readAll();
    // Every element starts with a '<' byte (in UTF-8 and UTF-16 alike): a file
    // with few of them, such as a person file, needs no depth pass.
    if (bytes.count('<') > kMaxReadDepth && elementDepth(bytes) > kMaxReadDepth) {
        SYSLOG('F', "XmlFile: refused %s: elements nested deeper than %d levels", qUtf8Printable(path),
               kMaxReadDepth);
        return false;
    }
    QString message;
    int line = 0;
    int column = 0;
    if (!document.setContent(bytes, &message, &line, &column)) {
        SYSLOG('F', "XmlFile: cannot parse %s: %s (line %d, column %d)", qUtf8Printable(path),
               qUtf8Printable(message), line, column);
        return false;
    }
    return true;
}

} // namespace XmlFile
