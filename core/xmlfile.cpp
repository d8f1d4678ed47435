#include "xmlfile.h"

#include "atomicfile.h"
#include "logger.h"

#include <QDomDocument>
#include <QFile>
#include <QTextStream>
#include <QXmlStreamReader>

#include <algorithm>

namespace XmlFile {

namespace {

// A surrogate is storable only as half of a pair: storableText looks at both.
bool isStorable(QChar c)
{
    const ushort u = c.unicode();
    if (u < 0x20)
        return u == '\t' || u == '\n' || u == '\r';
    return u != 0xFFFE && u != 0xFFFF;
}

} // namespace

QString storableText(const QString& text)
{
    // Most texts hold nothing to drop: no copy for them.
    const int size = text.size();
    int i = 0;
    for (; i < size; ++i) {
        const QChar c = text.at(i);
        if (!isStorable(c) || c.isSurrogate())
            break;
    }
    if (i == size)
        return text;
    QString kept;
    kept.reserve(size);
    kept.append(text.constData(), i);
    for (; i < size; ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < size && text.at(i + 1).isLowSurrogate()) {
            kept.append(c).append(text.at(++i));
            continue;
        }
        if (isStorable(c) && !c.isSurrogate())
            kept.append(c);
    }
    return kept;
}

QByteArray toBytes(const QDomDocument& document)
{
    QDomDocument copy = document;
    if (!copy.firstChild().isProcessingInstruction()) {
        copy.insertBefore(copy.createProcessingInstruction(QStringLiteral("xml"),
                                                           QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")),
                          copy.firstChild());
    }
    // Serialised as text first: the DOM writes every character of a value as
    // it stands, and a character XML 1.0 forbids would make the reader refuse
    // the whole file. Those are dropped here, on the one way out, whatever
    // field they came in through.
    QString text;
    QTextStream stream(&text, QIODevice::WriteOnly);
    copy.save(stream, 1);
    stream.flush();
    return storableText(text).toUtf8();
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
