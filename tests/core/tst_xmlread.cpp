#include "logger.h"
#include "testworkdir.h"
#include "xmlfile.h"

#include <QDomDocument>
#include <QTextCodec>
#include <QXmlStreamReader>
#include <QtTest>

#include <algorithm>

#include <cstdio>

namespace {

// A number from /proc/<pid>/status ("VmRSS", "VmHWM"), in kB; -1 when there is none.
qint64 statusKb(const QString& pid, const QByteArray& field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).simplified().split(' ').value(0).toLongLong();
    }
    return -1;
}

// The file in the encoding: through the codec of that name, with or without
// the byte order mark the codec writes.
QByteArray encoded(const QString& text, const char* codecName, bool bByteOrderMark)
{
    QTextCodec* codec = QTextCodec::codecForName(codecName);
    if (!codec)
        return QByteArray();
    QTextEncoder encoder(codec, bByteOrderMark ? QTextCodec::DefaultConversion : QTextCodec::IgnoreHeader);
    return encoder.fromUnicode(text);
}

} // namespace

// Reading an XML file: a document nested far deeper than any file of this
// program, or one that declares a document type, is refused before the tree
// parser can overflow the stack or expand entities, and the refusal is logged
// as a failed read; characters the writer would drop are dropped as read.
class TestXmlRead : public QObject
{
    Q_OBJECT

private:
    // `depth` nested elements named `name`, the outermost being `root`.
    static QByteArray nested(int depth, const QByteArray& root = "Group", const QByteArray& name = "SubGroups")
    {
        QByteArray bytes("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + root + ">");
        for (int i = 1; i < depth; ++i)
            bytes += "<" + name + ">";
        for (int i = 1; i < depth; ++i)
            bytes += "</" + name + ">";
        return bytes + "</" + root + ">\n";
    }

    static QStringList failureLines()
    {
        delete SysLogger::existing();
        QStringList lines;
        for (const QString& line : QString::fromUtf8(readFileBytes(QStringLiteral("capture.log"))).split(QStringLiteral("\r\n"))) {
            if (line.mid(12, 4) == QStringLiteral(" F: "))
                lines.append(line);
        }
        return lines;
    }

    static void startCapture()
    {
        SysLogger* logger = SysLogger::instance();
        logger->setConsoleOutput(false);
        logger->setFile(QStringLiteral("capture.log"));
    }

    // Reads the file in a child process (this program, see main) that is
    // killed once it holds more than nMaxKb or runs a minute. Empty when it
    // was killed; else "read" or "refused", then its peak memory in kB.
    static QStringList readInAChild(const QString& path, qint64 nMaxKb)
    {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--read-child"), path});
        if (!child.waitForStarted(10000))
            return {};
        QElapsedTimer timer;
        timer.start();
        while (!child.waitForFinished(10) && child.state() != QProcess::NotRunning) {
            if (statusKb(QString::number(child.processId()), "VmRSS") > nMaxKb || timer.hasExpired(60000)) {
                child.kill();
                child.waitForFinished();
                return {};
            }
        }
        if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
            return {};
        const QList<QByteArray> lines = child.readAllStandardOutput().trimmed().split('\n');
        return QString::fromLatin1(lines.last()).split(QLatin1Char(' '));
    }

    // One line per element: its depth, its name and its attributes (sorted:
    // the tree keeps no order of them).
    static QString elementLine(int depth, const QString& name, QStringList attributes)
    {
        std::sort(attributes.begin(), attributes.end());
        return QStringLiteral("%1 %2 %3").arg(depth).arg(name, attributes.join(QLatin1Char(' ')));
    }

    static void walkTree(const QDomElement& element, int depth, QStringList& lines)
    {
        QStringList attributes;
        const QDomNamedNodeMap map = element.attributes();
        for (int i = 0; i < map.count(); ++i)
            attributes.append(map.item(i).nodeName() + QLatin1Char('=') + map.item(i).nodeValue());
        lines.append(elementLine(depth, element.tagName(), attributes));
        for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
            walkTree(child, depth + 1, lines);
    }

    // The failure lines without their time.
    static QStringList failuresWithoutTime()
    {
        QStringList lines = failureLines();
        for (QString& line : lines)
            line = line.mid(12);
        return lines;
    }

private slots:
    void depthLimit_data()
    {
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("read");
        QTest::newRow("one element") << 1 << true;
        QTest::newRow("at the limit") << 256 << true;
        QTest::newRow("one past the limit") << 257 << false;
        QTest::newRow("20,000 levels") << 20000 << false;
    }

    void depthLimit()
    {
        QFETCH(int, depth);
        QFETCH(bool, read);
        TestWorkDir dir;
        QVERIFY(writeFileBytes(QStringLiteral("deep.xml"), nested(depth)));
        startCapture();
        QDomDocument doc;
        QCOMPARE(XmlFile::read(QStringLiteral("deep.xml"), doc), read);
        const QStringList failures = failureLines();
        if (read) {
            QVERIFY(failures.isEmpty());
            QCOMPARE(doc.documentElement().tagName(), QStringLiteral("Group"));
        } else {
            QCOMPARE(failures.size(), 1);
            QVERIFY(failures.first().contains(QStringLiteral("deep.xml")));
            QVERIFY(failures.first().contains(QStringLiteral("256")));
        }
    }

    // A file is read up to 64 MB; a larger one is refused unread, logged, with a
    // reason the caller can show.
    void sizeLimit_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("read");
        QTest::newRow("64 MB") << qint64(64) * 1024 * 1024 << true;
        QTest::newRow("one byte more") << qint64(64) * 1024 * 1024 + 1 << false;
        QTest::newRow("4 GB") << qint64(4) * 1024 * 1024 * 1024 << false;
    }

    void sizeLimit()
    {
        QFETCH(qint64, size);
        QFETCH(bool, read);
        TestWorkDir dir;
        QFile file(QStringLiteral("big.xml"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        if (read) {
            // A document of that size: the root, blanks, the root's end.
            const QByteArray blanks(1024 * 1024, ' ');
            QCOMPARE(file.write("<R>"), qint64(3));
            while (file.size() + blanks.size() + 4 <= size)
                QCOMPARE(file.write(blanks), qint64(blanks.size()));
            // Counted before the write: the two sides of a comparison may be
            // evaluated in either order.
            const qint64 nRest = size - file.size() - 4;
            QCOMPARE(file.write(QByteArray(int(nRest), ' ')), nRest);
            QCOMPARE(file.write("</R>"), qint64(4));
        } else {
            // Sparse: no disk is written, no byte is read.
            QVERIFY(file.resize(size));
        }
        file.close();
        QCOMPARE(QFileInfo(file).size(), size);
        startCapture();
        QDomDocument doc;
        QString why;
        QCOMPARE(XmlFile::read(QStringLiteral("big.xml"), doc, &why), read);
        const QStringList failures = failureLines();
        if (read) {
            QCOMPARE(failures, QStringList());
            QCOMPARE(doc.documentElement().tagName(), QStringLiteral("R"));
            QVERIFY(why.isEmpty());
        } else {
            QCOMPARE(failures.size(), 1);
            const QString refusal = QStringLiteral("refused big.xml: %1 bytes, more than the 64 MB").arg(size);
            QVERIFY2(failures.first().contains(refusal), qPrintable(failures.first()));
            QCOMPARE(why, QStringLiteral("it is larger than 64 MB, more than any file of this program holds."));
        }
    }

    // A file that claims no size and never ends (a device; a file still
    // growing is read the same way) is read only up to the bound, then refused.
    void sizeLimitOfAFileThatGivesMoreThanItClaims()
    {
        QFile device(QStringLiteral("/dev/zero"));
        QCOMPARE(device.size(), qint64(0));
        TestWorkDir dir;
        startCapture();
        QDomDocument doc;
        QString why;
        QVERIFY(!XmlFile::read(device.fileName(), doc, &why));
        const QStringList failures = failureLines();
        QCOMPARE(failures.size(), 1);
        const QString refusal = QStringLiteral("refused /dev/zero: %1 bytes, more than the 64 MB").arg(64 * 1024 * 1024 + 1);
        QVERIFY2(failures.first().contains(refusal), qPrintable(failures.first()));
        QCOMPARE(why, QStringLiteral("it is larger than 64 MB, more than any file of this program holds."));
    }

    // The depth pass leaves other faults to the parser and its message.
    void malformedStillReportsTheParserMessage()
    {
        TestWorkDir dir;
        QVERIFY(writeFileBytes(QStringLiteral("cut.xml"), "<Group><SubGroups>"));
        startCapture();
        QDomDocument doc;
        QVERIFY(!XmlFile::read(QStringLiteral("cut.xml"), doc));
        const QStringList failures = failureLines();
        QCOMPARE(failures.size(), 1);
        QVERIFY(failures.first().contains(QStringLiteral("cannot parse")));
    }

    // The writer drops only what XML 1.0 forbids: whitespace, characters beyond
    // the basic plane (a surrogate pair) and the other noncharacters stay, in
    // attributes and text alike.
    void writerDropsOnlyForbiddenCharacters()
    {
        TestWorkDir dir;
        const QString kept = QStringLiteral("a\tb\nc\rd \U0001F3C3 \uFDD0 \u0085 \u007F \U0010FFFF e");
        const QString forbidden = QString(QChar(0x01)) + QChar(0x1F) + QChar(0xFFFE) + QChar(0xFFFF) + QChar(0xDBFF)
            + QChar(0xDC00);
        QString value;
        for (int i = 0; i < kept.size(); ++i)
            value += kept.at(i) + (i < forbidden.size() ? QString(forbidden.at(i)) : QString());
        QDomDocument doc;
        QDomElement root = doc.createElement(QStringLiteral("R"));
        root.setAttribute(QStringLiteral("v"), value);
        root.appendChild(doc.createTextNode(value));
        doc.appendChild(root);
        QVERIFY(XmlFile::write(doc, QStringLiteral("text.xml")));
        QDomDocument read;
        QVERIFY(XmlFile::read(QStringLiteral("text.xml"), read));
        QCOMPARE(read.documentElement().attribute(QStringLiteral("v")), kept);
        QCOMPARE(read.documentElement().text(), kept);
        QCOMPARE(XmlFile::storableText(value), kept);
    }

    // What the writer would drop is dropped as it is read, whether it stands
    // raw in the file (written before the writer dropped it) or as a character
    // reference: a value read is the value the next write keeps.
    void forbiddenCharactersAreDroppedAsRead_data()
    {
        QTest::addColumn<QByteArray>("value"); // as it stands in the attribute and the text
        QTest::addColumn<QString>("read");
        QTest::newRow("raw control character") << QByteArray("a\x01" "b") << "ab";
        QTest::newRow("character reference") << QByteArray("Zero&#1;") << "Zero";
        QTest::newRow("nothing but references") << QByteArray("&#1;&#x1F;") << "";
        QTest::newRow("noncharacters and a lone surrogate by reference")
            << QByteArray("&#xFFFE;x&#xFFFF;&#xD800;&#0;") << "x";
        QTest::newRow("allowed references stay") << QByteArray("&#9;&#x41;&#xE9;") << QStringLiteral("\tA\u00E9");
    }

    void forbiddenCharactersAreDroppedAsRead()
    {
        QFETCH(QByteArray, value);
        QFETCH(QString, read);
        TestWorkDir dir;
        QVERIFY(writeFileBytes(QStringLiteral("old.xml"), "<?xml version=\"1.0\"?>\n<R v=\"" + value
                                                              + "\"><S>" + value + "</S><![CDATA[c\x01&#1;]]></R>\n"));
        QDomDocument doc;
        QVERIFY(XmlFile::read(QStringLiteral("old.xml"), doc));
        const QDomElement root = doc.documentElement();
        QCOMPARE(root.attribute(QStringLiteral("v")), read);
        QCOMPARE(root.firstChildElement(QStringLiteral("S")).text(), read);
        // A CDATA section holds no references: its text stays as written.
        QCOMPARE(root.lastChild().toCDATASection().data(), QStringLiteral("c&#1;"));
        // Written again, the file reads back the same.
        QVERIFY(XmlFile::write(doc, QStringLiteral("new.xml")));
        QDomDocument again;
        QVERIFY(XmlFile::read(QStringLiteral("new.xml"), again));
        QCOMPARE(again.documentElement().attribute(QStringLiteral("v")), read);
        QCOMPARE(again.documentElement().firstChildElement(QStringLiteral("S")).text(), read);
        QCOMPARE(again.documentElement().lastChild().toCDATASection().data(), QStringLiteral("c&#1;"));
    }

    // No file of this program declares a document type: one that does (where
    // entities are declared, which the tree parser expands without a bound)
    // is refused before it is parsed. The crafted file that would take
    // gigabytes is run in a child process with a memory bound by tst_main.
    void documentTypeIsRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("refusal"); // in the log line; empty: the file reads
        const QByteArray body("<R a=\"&e;\"/>\n");
        const QString typed = QStringLiteral("refused typed.xml: it declares a document type");
        QTest::newRow("internal entity")
            << QByteArray("<?xml version=\"1.0\"?>\n<!DOCTYPE R [<!ENTITY e \"x\">]>\n" + body) << typed;
        QTest::newRow("external subset only") << QByteArray("<!DOCTYPE R SYSTEM \"r.dtd\"><R/>") << typed;
        QTest::newRow("after a comment and a processing instruction")
            << QByteArray("\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n<!-- <R/> --><?pi x?>\n<!DOCTYPE R []><R/>")
            << typed;
        // Not a declaration to the parser, which refuses the file for it.
        QTest::newRow("lower case, which the grammar forbids")
            << QByteArray("<!doctype R><R/>") << QStringLiteral("cannot parse typed.xml");
        QByteArray utf16("\xFF\xFE");
        for (char c : QByteArray("<?xml version=\"1.0\" encoding=\"UTF-16\"?><!DOCTYPE R [<!ENTITY e \"x\">]><R/>"))
            utf16 += QByteArray(1, c) + QByteArray(1, '\0');
        QTest::newRow("UTF-16") << utf16 << typed;
        QTest::newRow("the words in a comment")
            << QByteArray("<?xml version=\"1.0\"?><!-- <!DOCTYPE R> --><R a=\"&lt;!DOCTYPE\"/>") << QString();
        QTest::newRow("the words inside the root") << QByteArray("<R><!-- <!DOCTYPE R> --></R>") << QString();
    }

    void documentTypeIsRefused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, refusal);
        TestWorkDir dir;
        QVERIFY(writeFileBytes(QStringLiteral("typed.xml"), bytes));
        startCapture();
        QDomDocument doc;
        QCOMPARE(XmlFile::read(QStringLiteral("typed.xml"), doc), refusal.isEmpty());
        const QStringList failures = failureLines();
        if (!refusal.isEmpty()) {
            QCOMPARE(failures.size(), 1);
            QVERIFY2(failures.first().contains(refusal), qPrintable(failures.first()));
            QVERIFY(doc.isNull());
        } else {
            QCOMPARE(failures, QStringList());
            QCOMPARE(doc.documentElement().tagName(), QStringLiteral("R"));
        }
    }

    // The parser reads more encodings than UTF-8 and UTF-16: UTF-32, with a
    // byte order mark or by the zero bytes around the first "<", and any the
    // declaration names, such as an 8-bit one or one that switches its
    // character set by escape sequences. A declaration of a document type is
    // found in each, also behind an escape sequence that decodes to nothing;
    // and the same file without it reads as written.
    // The read without a tree refuses what the tree's read refuses, with the
    // same line, and meets the elements the tree holds, in their order.
    void elementReadAgreesWithTheTreeRead_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("read");
        const QByteArray declaration("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
        QTest::newRow("nested, with text, comments and CDATA")
            << QByteArray(declaration + "<!-- c --><?pi x?><P a=\"1\" b='&lt;&amp;'>t<Q>u<R c=\"&#x41;\"/></Q><![CDATA[<S/>]]>"
                          "<S xmlns:n=\"urn:x\" n:d=\"2\"/></P>\n")
            << true;
        QTest::newRow("forbidden characters, raw and by reference")
            << QByteArray("<P a=\"x\x01y&#1;z\"><Q b=\"&#xFFFE;\"/></P>") << true;
        QTest::newRow("UTF-16 with a byte order mark") << QByteArray("\xFF\xFE<\0P\0/\0>\0", 10) << true;
        QTest::newRow("at the depth limit") << nested(256) << true;
        QTest::newRow("one past the depth limit") << nested(257) << false;
        QTest::newRow("past the depth limit, cut short there") << nested(300).left(300 * 11) << false;
        QTest::newRow("cut short above the depth limit") << nested(100).left(100 * 11) << false;
        QTest::newRow("a fault above the depth limit, 300 levels")
            << nested(300).replace("<SubGroups><SubGroups>", "<SubGroups a=\"1\" a=\"2\"><SubGroups>") << false;
        QTest::newRow("cut short") << QByteArray("<Player><ID value=\"7\"") << false;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("text before the root") << QByteArray("x<P/>") << false;
        QTest::newRow("a second root") << QByteArray("<P/><Q/>") << false;
        QTest::newRow("end tag of another element") << QByteArray("<P><Q></P>") << false;
        QTest::newRow("repeated attribute") << QByteArray("<P a=\"1\" a=\"2\"/>") << false;
        QTest::newRow("undeclared entity") << QByteArray("<P a=\"&e;\"/>") << false;
        QTest::newRow("unknown encoding") << QByteArray("<?xml version=\"1.0\" encoding=\"x-none\"?><P/>") << false;
        QTest::newRow("document type") << QByteArray("<!DOCTYPE P [<!ENTITY e \"x\">]><P a=\"&e;\"/>") << false;
        QTest::newRow("document type after a comment, cut short after it")
            << QByteArray(declaration + "<!-- c --><!DOCTYPE P SYSTEM \"p.dtd\"><P>") << false;
    }

    void elementReadAgreesWithTheTreeRead()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, read);
        TestWorkDir dir;
        QVERIFY(writeFileBytes(QStringLiteral("f.xml"), bytes));
        startCapture();
        QDomDocument doc;
        QCOMPARE(XmlFile::read(QStringLiteral("f.xml"), doc), read);
        const QStringList treeFailures = failuresWithoutTime();
        QStringList tree;
        if (read)
            walkTree(doc.documentElement(), 1, tree);

        startCapture();
        QStringList seen;
        const bool elementsRead = XmlFile::readElements(QStringLiteral("f.xml"), [&seen](int depth, const QXmlStreamReader& reader) {
            QStringList attributes;
            for (const QXmlStreamAttribute& attribute : reader.attributes())
                attributes.append(attribute.qualifiedName() + QLatin1Char('=') + attribute.value());
            seen.append(elementLine(depth, reader.qualifiedName().toString(), attributes));
        });
        QCOMPARE(elementsRead, read);
        QCOMPARE(failuresWithoutTime(), treeFailures);
        QCOMPARE(treeFailures.size(), read ? 0 : 1);
        if (read)
            QCOMPARE(seen, tree);
    }

    void documentTypeIsRefusedInEveryEncoding_data()
    {
        QTest::addColumn<QByteArray>("codec");
        QTest::addColumn<QString>("declaration"); // with the encoding the file declares
        QTest::addColumn<bool>("byteOrderMark");
        QTest::addColumn<QByteArray>("start"); // the file's first four bytes
        QTest::addColumn<QByteArray>("escape"); // put before the first element or type
        QTest::addColumn<QString>("name"); // a value the encoding holds
        QTest::addColumn<bool>("wellFormed"); // the file without the type reads
        const QString zoe = QStringLiteral("Zo\u00EB");
        // The declaration as written, and with a "?>" inside a quoted value,
        // which the parser skips: the declaration does not end there.
        struct TForm {
            const char* tag;
            const char* text;
        };
        const TForm forms[] = {
            {"", "<?xml version=\"1.0\" encoding=\"%1\"?>\n"},
            {", \"?>\" in the encoding", "<?xml version=\"1.0\" encoding=\"?>\"?>\n"},
            {", '?>' in the encoding", "<?xml version='1.0' encoding='?>'?>\n"},
        };
        for (const TForm& form : forms) {
            const bool wellFormed = form.tag[0] == '\0';
            const auto declaration = [&form, wellFormed](const char* declared) {
                const QString text = QString::fromLatin1(form.text);
                return wellFormed ? text.arg(QLatin1String(declared)) : text;
            };
            const auto row = [&](const char* tag, const char* codec, const char* declared, bool bByteOrderMark,
                                 const char* start) {
                QTest::newRow(qPrintable(QLatin1String(tag) + QLatin1String(form.tag)))
                    << QByteArray(codec) << declaration(declared)
                    << bByteOrderMark << QByteArray(start, 4) << QByteArray() << zoe << wellFormed;
            };
            row("UTF-8", "UTF-8", "UTF-8", false, "<?xm");
            row("UTF-8 with a byte order mark", "UTF-8", "UTF-8", true, "\xEF\xBB\xBF<");
            row("UTF-16LE with a byte order mark", "UTF-16LE", "UTF-16", true, "\xFF\xFE<\x00");
            row("UTF-16BE with a byte order mark", "UTF-16BE", "UTF-16", true, "\xFE\xFF\x00<");
            row("UTF-16LE", "UTF-16LE", "UTF-16", false, "<\x00?\x00");
            row("UTF-16BE", "UTF-16BE", "UTF-16", false, "\x00<\x00?");
            row("UTF-32LE with a byte order mark", "UTF-32LE", "UTF-32", true, "\xFF\xFE\x00\x00");
            row("UTF-32BE with a byte order mark", "UTF-32BE", "UTF-32", true, "\x00\x00\xFE\xFF");
            row("UTF-32LE, 3C 00 00 00", "UTF-32LE", "UTF-32", false, "<\x00\x00\x00");
            row("UTF-32BE, 00 00 00 3C", "UTF-32BE", "UTF-32", false, "\x00\x00\x00<");
            row("declared ISO-8859-1", "ISO-8859-1", "ISO-8859-1", false, "<?xm");
            // "ESC ( B" switches to ASCII, which is on already: it decodes to nothing.
            QTest::newRow(qPrintable(QLatin1String("declared ISO-2022-JP, an escape sequence before")
                                     + QLatin1String(form.tag)))
                << QByteArray("ISO-2022-JP") << declaration("ISO-2022-JP")
                << false << QByteArray("<?xm", 4) << QByteArray("\x1B(B") << QStringLiteral("\u8D70\u308B")
                << wellFormed;
        }
    }

    void documentTypeIsRefusedInEveryEncoding()
    {
        QFETCH(QByteArray, codec);
        QFETCH(QString, declaration);
        QFETCH(bool, byteOrderMark);
        QFETCH(QByteArray, start);
        QFETCH(QByteArray, escape);
        QFETCH(QString, name);
        QFETCH(bool, wellFormed);
        TestWorkDir dir;
        const auto withEscape = [&](const QString& text) {
            QByteArray bytes = encoded(text, codec, byteOrderMark);
            if (!escape.isEmpty())
                bytes.insert(bytes.indexOf(encoded(text.mid(declaration.size(), 2), codec, false)), escape);
            return bytes;
        };
        const QByteArray plain = withEscape(declaration + QStringLiteral("<R a=\"%1\"/>\n").arg(name));
        QCOMPARE(plain.left(4), start);

        // One entity of 100 kB, referred to 20,000 times: expanded, gigabytes.
        const QString bomb = declaration + QStringLiteral("<!DOCTYPE R [<!ENTITY e \"")
            + QString(100 * 1024, QLatin1Char('x')) + QStringLiteral("\">]>\n<R>")
            + QStringLiteral("&e;").repeated(20000) + QStringLiteral("</R>\n");
        const QByteArray bytes = withEscape(bomb);
        QVERIFY(writeFileBytes(QStringLiteral("typed.xml"), bytes));
        // A run of this program holds some 40 MB with the sanitizers, less without.
        const QStringList outcome = readInAChild(QStringLiteral("typed.xml"), 256 * 1024);
        QVERIFY2(!outcome.isEmpty(), "the child ran past 256 MB or a minute, or failed");
        QCOMPARE(outcome.value(0), QStringLiteral("refused"));
        QVERIFY2(outcome.value(1).toLongLong() < 128 * 1024, qPrintable(outcome.value(1)));
        QCOMPARE(readFileBytes(QStringLiteral("typed.xml")), bytes);

        QVERIFY(writeFileBytes(QStringLiteral("plain.xml"), plain));
        QDomDocument doc;
        // An encoding named "?>" is no encoding: the parser refuses the file.
        QCOMPARE(XmlFile::read(QStringLiteral("plain.xml"), doc), wellFormed);
        if (wellFormed)
            QCOMPARE(doc.documentElement().attribute(QStringLiteral("a")), name);
    }
};

// With "--read-child <file>", reads the one file for readInAChild and prints
// whether it was read and the process's peak memory; else runs the tests.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--read-child") == 0) {
        // Both reads: the tree's and the one without a tree.
        QDomDocument doc;
        const QString path = QString::fromLocal8Bit(argv[2]);
        bool read = XmlFile::read(path, doc);
        read = XmlFile::readElements(path, [](int, const QXmlStreamReader&) {}) || read;
        std::printf("\n%s %lld\n", read ? "read" : "refused", statusKb(QStringLiteral("self"), "VmHWM"));
        return 0;
    }
    TestXmlRead test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_xmlread.moc"
