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
static int elementDepth(const QString& text)
{
    QXmlStreamReader reader(text);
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
static bool prologDeclaresType(const QString& text)
{
    const int size = text.size();
    int i = 0;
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

// The value of the encoding pseudo-attribute of an XML declaration in ASCII
// bytes; null when there is none.
static QByteArray declaredEncoding(const QByteArray& bytes)
{
    const int end = bytes.startsWith("<?xml") ? bytes.indexOf("?>") : -1;
    if (end < 0)
        return QByteArray();
    const QByteArray declaration = bytes.left(end);
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    for (int i = declaration.indexOf("encoding"); i > 0; i = declaration.indexOf("encoding", i + 1)) {
        if (!isSpace(declaration.at(i - 1)))
            continue;
        int j = i + 8;
        while (j < end && isSpace(declaration.at(j)))
            ++j;
        if (j == end || declaration.at(j) != '=')
            continue;
        ++j;
        while (j < end && isSpace(declaration.at(j)))
            ++j;
        if (j == end || (declaration.at(j) != '"' && declaration.at(j) != '\''))
            continue;
        const int close = declaration.indexOf(declaration.at(j), j + 1);
        if (close > j)
            return declaration.mid(j + 1, close - j - 1);
    }
    return QByteArray();
}

// The text of the file, decoded once, here: the parser and the checks before
// it read this text, never the bytes, so that no encoding the parser knows can
// hide a document type declaration from the checks. The encoding is found as
// XML has it: a byte order mark, else the zero bytes around the first "<"
// (UTF-16 or UTF-32 without a mark), else the declaration's encoding (the
// markup then being ASCII), else UTF-8. False for an encoding there is no
// decoder for.
static bool decodeText(const QByteArray& bytes, QString& text, QString& encoding)
{
    const auto startsWith = [&bytes](const char* prefix, int size) {
        return bytes.size() >= size && std::equal(prefix, prefix + size, bytes.constData());
    };
    int mib = 0;
    if (startsWith("\xEF\xBB\xBF", 3))
        mib = 106; // UTF-8
    else if (startsWith("\x00\x00\xFE\xFF", 4) || startsWith("\x00\x00\x00<", 4))
        mib = 1018; // UTF-32BE
    else if (startsWith("\xFF\xFE\x00\x00", 4) || startsWith("<\x00\x00\x00", 4))
        mib = 1019; // UTF-32LE
    else if (startsWith("\xFE\xFF", 2) || startsWith("\x00<", 2))
        mib = 1013; // UTF-16BE
    else if (startsWith("\xFF\xFE", 2) || startsWith("<\x00", 2))
        mib = 1014; // UTF-16LE
    const QTextCodec* codec = mib != 0 ? QTextCodec::codecForMib(mib) : nullptr;
    if (mib == 0) {
        encoding = QStringLiteral("UTF-8");
        const QByteArray declared = declaredEncoding(bytes);
        if (!declared.isNull())
            encoding = QString::fromLatin1(declared);
        codec = QTextCodec::codecForName(encoding.toLatin1());
    }
    if (!codec)
        return false;
    text = codec->toUnicode(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return true;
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
    QString text;
    QString encoding;
    if (!decodeText(file.readAll(), text, encoding)) {
        SYSLOG('F', "XmlFile: cannot parse %s: unknown encoding \"%s\"", qUtf8Printable(path),
               qUtf8Printable(encoding));
        return false;
    }
    if (prologDeclaresType(text)) {
        SYSLOG('F', "XmlFile: refused %s: it declares a document type (DTD), which no file of this program has",
               qUtf8Printable(path));
        return false;
    }
    // Every element starts with a '<': a file with few of them, such as a
    // person file, needs no depth pass.
    if (text.count(QLatin1Char('<')) > kMaxReadDepth && elementDepth(text) > kMaxReadDepth) {
        SYSLOG('F', "XmlFile: refused %s: elements nested deeper than %d levels", qUtf8Printable(path),
               kMaxReadDepth);
        return false;
    }
    QString message;
    int line = 0;
    int column = 0;
    // Parsed from the text: the declaration's encoding is not looked at again.
    if (!document.setContent(text, &message, &line, &column)) {
        SYSLOG('F', "XmlFile: cannot parse %s: %s (line %d, column %d)", qUtf8Printable(path),
               qUtf8Printable(message), line, column);
        return false;
    }
    dropUnstorableCharacters(document);
    return true;
}

} // namespace XmlFile
