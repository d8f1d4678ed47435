#include "xmlfile.h"

#include "atomicfile.h"
#include "logger.h"

#include <QDomDocument>
#include <QFile>
#include <QTextCodec>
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

// No file of this program declares a document type, and the tree parser expands
// internal entities without a bound: a file of 160 kB that refers 20,000 times
// to one entity of 100 kB asks for gigabytes. The prolog (what may stand before
// the root element: the declaration, processing instructions, comments) is
// skipped as the grammar allows; any other "<!" there is a document type
// declaration, or a fault the parser would report anyway.
static bool prologDeclaresType(const QString& text, int start)
{
    const int size = text.size();
    int i = start;
    for (;;) {
        while (i < size && (text.at(i) == QLatin1Char(' ') || text.at(i) == QLatin1Char('\t')
                            || text.at(i) == QLatin1Char('\n') || text.at(i) == QLatin1Char('\r')))
            ++i;
        QLatin1String end;
        if (text.midRef(i).startsWith(QLatin1String("<?")))
            end = QLatin1String("?>");
        else if (text.midRef(i).startsWith(QLatin1String("<!--")))
            end = QLatin1String("-->");
        else
            return text.midRef(i).startsWith(QLatin1String("<!"));
        i = text.indexOf(end, i + 2);
        if (i < 0)
            return false; // never closed: the parser says so
        i += end.size();
    }
}

static bool declaresDocumentType(const QByteArray& bytes)
{
    // The parser takes a file for UTF-16 by its first two bytes (a byte order
    // mark, or "<" next to a zero byte); every other encoding it reads writes
    // the markup in ASCII.
    const uchar first = bytes.size() >= 2 ? uchar(bytes.at(0)) : 0;
    const uchar second = bytes.size() >= 2 ? uchar(bytes.at(1)) : 0;
    int mib = 0;
    if ((first == 0xFE && second == 0xFF) || (first == 0xFF && second == 0xFE))
        mib = 1015; // UTF-16 by its byte order mark
    else if (first == '<' && second == 0)
        mib = 1014; // UTF-16LE
    else if (first == 0 && second == '<')
        mib = 1013; // UTF-16BE
    if (mib != 0) {
        const QTextCodec* codec = QTextCodec::codecForMib(mib);
        if (!codec)
            return false;
        const QString text = codec->toUnicode(bytes);
        return prologDeclaresType(text, text.startsWith(QChar(0xFEFF)) ? 1 : 0);
    }
    // The markup is ASCII: read byte for byte, the positions stay those of the bytes.
    return prologDeclaresType(QString::fromLatin1(bytes), bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0);
}

// Text as it will be stored. A character XML forbids, read from a character
// reference ("&#1;") or raw from an older file, is dropped here as the writer
// would drop it, so that what a load shows (a tag alias, a group name) is what
// the next save keeps, and the readers' checks for empty and repeated names see
// that text.
static void dropUnstorableCharacters(QDomDocument& document)
{
    QDomNode node = document.firstChild();
    while (!node.isNull()) {
        if (node.isElement()) {
            const QDomNamedNodeMap attributes = node.attributes();
            for (int i = 0; i < attributes.count(); ++i) {
                QDomAttr attribute = attributes.item(i).toAttr();
                const QString value = attribute.value();
                const QString kept = storableText(value);
                if (kept.size() != value.size())
                    attribute.setValue(kept);
            }
        } else if (node.isText() || node.isCharacterData()) {
            // A CDATA section is text, but the DOM does not call it character data.
            QDomCharacterData data = node.isText() ? node.toText() : node.toCharacterData();
            const QString value = data.data();
            const QString kept = storableText(value);
            if (kept.size() != value.size())
                data.setData(kept);
        }
        // The next node in document order (the depth is bounded above).
        if (node.hasChildNodes()) {
            node = node.firstChild();
            continue;
        }
        while (!node.isNull() && node.nextSibling().isNull())
            node = node.parentNode();
        if (!node.isNull())
            node = node.nextSibling();
    }
}

bool read(const QString& path, QDomDocument& document)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        SYSLOG('F', "XmlFile: cannot open %s: %s", qUtf8Printable(path), qUtf8Printable(file.errorString()));
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (declaresDocumentType(bytes)) {
        SYSLOG('F', "XmlFile: refused %s: it declares a document type (DTD), which no file of this program has",
               qUtf8Printable(path));
        return false;
    }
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
    dropUnstorableCharacters(document);
    return true;
}

} // namespace XmlFile
