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

// A file larger than this is refused unread: the largest training holds a few
// megabytes, and the decoded text and its tree take some ten times the file.
constexpr int kMaxFileBytes = 64 * 1024 * 1024;
constexpr int kReadChunkBytes = 1024 * 1024;

// The tree's own operations (saving, copying) recurse into the children: a
// document nested some ten thousand levels overflows the stack. Nothing this
// program writes goes beyond a dozen levels.
constexpr int kMaxReadDepth = 256;

// The depth of the document's elements, counted without building a tree; stops
// counting past the limit. A parse error ends the count: the DOM parse reports it.
static int elementDepth(const QString& text)
{
    QXmlStreamReader reader(text);
    reader.setNamespaceProcessing(false);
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

// No file of this program declares a document type, and the parser expands
// internal entities without a bound on their total: a file of 160 kB that
// refers 20,000 times to one entity of 100 kB asks for gigabytes. The parser
// that builds the tree looks at the prolog (what stands before the root
// element) first, so that the check and the tree can never read it apart; it
// stops at the root element or at a fault, which the tree's parse reports.
static bool prologDeclaresType(const QString& text)
{
    QXmlStreamReader reader(text);
    reader.setNamespaceProcessing(false);
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD: return true;
        case QXmlStreamReader::StartElement:
        case QXmlStreamReader::Invalid: return false;
        default: break;
        }
    }
    return false;
}

// The end of an XML declaration at the start of the bytes (the index of its
// "?>"), -1 when there is none. A quoted value is skipped as the parser skips
// it: a "?>" inside quotes does not end the declaration.
static int declarationEnd(const QByteArray& bytes)
{
    if (!bytes.startsWith("<?xml"))
        return -1;
    char quote = 0;
    for (int i = 5; i + 1 < bytes.size(); ++i) {
        const char c = bytes.at(i);
        if (quote != 0) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '?' && bytes.at(i + 1) == '>') {
            return i;
        }
    }
    return -1;
}

// The value of the encoding pseudo-attribute of an XML declaration in ASCII
// bytes; null when there is none.
static QByteArray declaredEncoding(const QByteArray& bytes)
{
    const int end = declarationEnd(bytes);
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

// Whether XML 1.0 lets a character reference name the code point.
static bool isCharCodePoint(uint code)
{
    if (code < 0x20)
        return code == '\t' || code == '\n' || code == '\r';
    return (code <= 0xD7FF) || (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
}

// The value of an ASCII digit (hexadecimal with bHex); -1 for anything else.
static int digitValue(QChar c, bool bHex)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (bHex && u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (bHex && u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// The parser refuses a whole file for one character reference to a character
// XML forbids ("&#1;", as files written before the writer dropped them have
// it): each is dropped here as the writer drops the character, so that what a
// load shows is what the next save keeps. Comments, CDATA sections and
// processing instructions hold no references; their text stays as it is.
static QString withoutForbiddenReferences(const QString& text)
{
    if (!text.contains(QLatin1String("&#")))
        return text;
    const int size = text.size();
    QString kept;
    kept.reserve(size);
    int i = 0;
    const auto copyThrough = [&](QLatin1String end, int from) {
        int j = text.indexOf(end, from);
        j = j < 0 ? size : j + end.size();
        kept.append(text.midRef(i, j - i));
        i = j;
    };
    while (i < size) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('<')) {
            const QStringRef rest = text.midRef(i);
            if (rest.startsWith(QLatin1String("<!--")))
                copyThrough(QLatin1String("-->"), i + 4);
            else if (rest.startsWith(QLatin1String("<![CDATA[")))
                copyThrough(QLatin1String("]]>"), i + 9);
            else if (rest.startsWith(QLatin1String("<?")))
                copyThrough(QLatin1String("?>"), i + 2);
            else
                kept.append(text.at(i++));
            continue;
        }
        if (c == QLatin1Char('&') && i + 1 < size && text.at(i + 1) == QLatin1Char('#')) {
            int j = i + 2;
            const bool bHex = j < size && text.at(j) == QLatin1Char('x');
            if (bHex)
                ++j;
            const int digits = j;
            const uint base = bHex ? 16 : 10;
            uint code = 0;
            for (int digit; j < size && (digit = digitValue(text.at(j), bHex)) >= 0; ++j)
                code = std::min<uint>(code * base + uint(digit), 0x110000); // 0x110000: beyond any character
            if (j > digits && j < size && text.at(j) == QLatin1Char(';') && !isCharCodePoint(code)) {
                i = j + 1;
                continue;
            }
        }
        kept.append(c);
        ++i;
    }
    return kept;
}

// The text of the file as both reads parse it: read up to the size bound,
// decoded, without the characters XML forbids. False, logged, when the file
// cannot be opened, is too large or has an encoding there is no decoder for.
static bool readText(const QString& path, QString& text, QString* pWhy)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        SYSLOG('F', "XmlFile: cannot open %s: %s", qUtf8Printable(path), qUtf8Printable(file.errorString()));
        return false;
    }
    // Read no further than the bound, whatever size the file claims. A read
    // allocates all it asks for before reading a byte: what the file claims
    // and one byte more comes at once; only a file that gives more than it
    // claimed (a growing file, a device) is read on, in chunks.
    const qint64 nClaimed = file.size();
    QByteArray bytes;
    if (nClaimed <= kMaxFileBytes) {
        bytes = file.read(nClaimed + 1);
        if (bytes.size() > nClaimed) {
            while (bytes.size() <= kMaxFileBytes) {
                const QByteArray chunk = file.read(std::min<qint64>(kReadChunkBytes, kMaxFileBytes + 1 - bytes.size()));
                if (chunk.isEmpty())
                    break;
                bytes += chunk;
            }
        }
    }
    if (nClaimed > kMaxFileBytes || bytes.size() > kMaxFileBytes) {
        SYSLOG('F', "XmlFile: refused %s: %lld bytes, more than the %d MB a file of this program may hold",
               qUtf8Printable(path), static_cast<long long>(std::max<qint64>(nClaimed, bytes.size())),
               kMaxFileBytes / (1024 * 1024));
        if (pWhy)
            *pWhy = QStringLiteral("it is larger than %1 MB, more than any file of this program holds.")
                        .arg(kMaxFileBytes / (1024 * 1024));
        return false;
    }
    QString encoding;
    if (!decodeText(bytes, text, encoding)) {
        SYSLOG('F', "XmlFile: cannot parse %s: unknown encoding \"%s\"", qUtf8Printable(path),
               qUtf8Printable(encoding));
        return false;
    }
    // A character XML forbids, raw from an older file or by a reference, is
    // dropped as the writer would drop it, before the parser refuses the file
    // for it: what a load shows (a tag alias, a group name) is what the next
    // save keeps, and the readers' checks for empty and repeated names see it.
    text = withoutForbiddenReferences(storableText(text));
    return true;
}

static void logTypeRefused(const QString& path)
{
    SYSLOG('F', "XmlFile: refused %s: it declares a document type (DTD), which no file of this program has",
           qUtf8Printable(path));
}

static void logDepthRefused(const QString& path)
{
    SYSLOG('F', "XmlFile: refused %s: elements nested deeper than %d levels", qUtf8Printable(path), kMaxReadDepth);
}

static void logParseFault(const QString& path, const QString& message, int line, int column)
{
    SYSLOG('F', "XmlFile: cannot parse %s: %s (line %d, column %d)", qUtf8Printable(path), qUtf8Printable(message),
           line, column);
}

bool read(const QString& path, QDomDocument& document, QString* pWhy)
{
    QString text;
    if (!readText(path, text, pWhy))
        return false;
    if (prologDeclaresType(text)) {
        logTypeRefused(path);
        return false;
    }
    // Every element starts with a '<': a file with few of them, such as a
    // person file, needs no depth pass.
    if (text.count(QLatin1Char('<')) > kMaxReadDepth && elementDepth(text) > kMaxReadDepth) {
        logDepthRefused(path);
        return false;
    }
    QString message;
    int line = 0;
    int column = 0;
    // Parsed from the text: the declaration's encoding is not looked at again.
    // The same parser read the prolog above, so the tree has no document type.
    QXmlStreamReader reader(text);
    reader.setNamespaceProcessing(false);
    if (!document.setContent(&reader, false, &message, &line, &column)) {
        logParseFault(path, message, line, column);
        // The parser leaves what it built up to the fault: nothing of it is kept.
        document = QDomDocument();
        return false;
    }
    return true;
}

bool readElements(const QString& path, const std::function<void(int nDepth, const QXmlStreamReader& reader)>& onElement,
                  QString* pWhy)
{
    QString text;
    if (!readText(path, text, pWhy))
        return false;
    // One parser for the checks and the content. A document type comes
    // before the first element, so it is refused before any reference to an
    // entity could be expanded; the depth is refused where the tree's read
    // would refuse it, before the parser reports a fault further on.
    QXmlStreamReader reader(text);
    reader.setNamespaceProcessing(false);
    int depth = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD: logTypeRefused(path); return false;
        case QXmlStreamReader::StartElement:
            if (++depth > kMaxReadDepth) {
                logDepthRefused(path);
                return false;
            }
            onElement(depth, reader);
            break;
        case QXmlStreamReader::EndElement: --depth; break;
        default: break;
        }
    }
    if (reader.hasError()) {
        logParseFault(path, reader.errorString(), int(reader.lineNumber()), int(reader.columnNumber()));
        return false;
    }
    return true;
}

} // namespace XmlFile
