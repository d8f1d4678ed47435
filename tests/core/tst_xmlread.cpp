#include "logger.h"
#include "testworkdir.h"
#include "xmlfile.h"

#include <QDomDocument>
#include <QtTest>

// Reading an XML file: a document nested far deeper than any file of this
// program is refused before the tree parser (which recurses) can overflow the
// stack, and the refusal is logged as a failed read.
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

    // Files written before that, with raw control characters, read as they did.
    void rawControlCharactersOnDiskStillRead()
    {
        TestWorkDir dir;
        QVERIFY(writeFileBytes(QStringLiteral("old.xml"), "<?xml version=\"1.0\"?>\n<R v=\"a\x01" "b\"/>\n"));
        QDomDocument doc;
        QVERIFY(XmlFile::read(QStringLiteral("old.xml"), doc));
        QCOMPARE(doc.documentElement().attribute(QStringLiteral("v")), QStringLiteral("a\u0001b"));
    }
};

QTEST_GUILESS_MAIN(TestXmlRead)
#include "tst_xmlread.moc"
