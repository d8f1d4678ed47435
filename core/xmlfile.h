#pragma once

#include <QString>

#include <functional>

class QDomDocument;
class QXmlStreamReader;

namespace XmlFile {

// Serialises the document (XML declaration 1.0/UTF-8, one-space indent, LF line
// ends, no byte order mark) and replaces the file through AtomicFile::write: a
// crash or a full disk never leaves a truncated file behind, a symbolic link is
// never written through. Logs an "F" line with the path on failure and returns
// false.
bool write(const QDomDocument& document, const QString& path);

// The bytes write() would put into the file. Characters XML 1.0 forbids (the
// control characters other than tab, line feed and carriage return, U+FFFE,
// U+FFFF and unpaired surrogates) are dropped: every document written can be
// read back.
QByteArray toBytes(const QDomDocument& document);

// The text without the characters toBytes() drops.
QString storableText(const QString& text);

// Reads and parses the file. On failure logs an "F" line with the path (and the
// parser's message, line and column) and returns false. Refused: a file of more
// than 64 MB (then *pWhy, when given, says so for the user), a document that
// declares a document type (DTD, where entities are declared), and one nested
// deeper than any file of this program. Attribute values and text come back as
// storableText() has them, as the next write would keep them.
bool read(const QString& path, QDomDocument& document, QString* pWhy = nullptr);

// The same read, with the same refusals and log lines, in one pass without a
// tree, for a file of a few elements read often (a person file at every
// start): the tree costs more than the parse. Each start element goes to
// onElement with its depth (1: the root) as the parser meets it. What it saw
// is the file's content only when the result is true: a fault further on
// refuses the whole file.
bool readElements(const QString& path, const std::function<void(int nDepth, const QXmlStreamReader& reader)>& onElement,
                  QString* pWhy = nullptr);

} // namespace XmlFile
