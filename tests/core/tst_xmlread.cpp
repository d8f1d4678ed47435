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
};

QTEST_GUILESS_MAIN(TestXmlRead)
#include "tst_xmlread.moc"
