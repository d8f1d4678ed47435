/*
 * Tests how templates are written to and read back from their XML files, how the reader handles
 * bad input, how settings carried in a template are applied, and how the template's picture is
 * copied into and removed from the pictures folder. Each test runs in a fresh guarded working
 * folder set up by init and torn down by cleanup. The preferences singleton is loaded there, and
 * its templates and pictures folders are the ones the code under test uses. Private helpers build
 * fixture paths, generated XML and a template that can be saved. Data-driven tests pair each _data
 * row with one run of the test of the same name.
 */
#include "systempreferencies.h"
#include "templatefiles.h"
#include "servicesfixture.h"
#include "templateparams.h"
#include "testworkdir.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The template file (written and read back, the reader's checks, the settings it
// carries) and the template picture in the pictures folder.
class TestTemplateFile : public QObject
{
    Q_OBJECT

private:
    // An undeclared error line fails the test when the folder goes.
    std::unique_ptr<servicesfixture::GuardedWorkDir> pDir;

    // The data root comes from a compile-time string macro joined to the literal by
    // adjacent-literal concatenation, so a fixture name like "imperial.tmpl" ends up under that
    // root's templates folder.
    static QString fixture(const QString& name)
    {
        return QStringLiteral(QUENDAL_TEST_DATA "/templates/") + name;
    }

    // Returns the root element of the XML file at the path, or a null element when the file cannot
    // be opened or parsed; callers then see an empty tag name.
    static QDomElement parseRoot(const QString& path)
    {
        static QDomDocument document; // keeps the returned element's document alive
        // Reset first so nothing from an earlier call's content remains in the shared document.
        document = QDomDocument();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly) || !document.setContent(&file))
            return QDomElement();
        return document.documentElement();
    }

    // A valid "TemplateDetails" with one attribute replaced (or dropped when the
    // value is null) and the given children.
    static QByteArray details(const QString& attribute, const QString& value, const QString& children)
    {
        // QMap keeps its keys sorted, so the attributes are written in alphabetical order; these
        // base values form a template the reader accepts.
        QMap<QString, QString> attributes{{"name", "T"},           {"nrOfStation", "3"},  {"nrOfRuns", "2"},
                                          {"restTime", "45"},      {"tempoEnabled", "1"}, {"audioEnabled", "0"},
                                          {"totalDistance", "60"}, {"lapRunNrOfLaps", "1"},
                                          {"normalStartResetTimeout", "1500"},
                                          {"startType", "normal"}, {"runType", "common"}};
        // The null check comes first, so details({}, {}, ...) tries to remove the empty key, which
        // is never present, and leaves every base value in place.
        if (value.isNull())
            attributes.remove(attribute);
        else if (!attribute.isEmpty())
            attributes[attribute] = value;
        QString text = QStringLiteral("<Template><TemplateDetails");
        for (auto it = attributes.cbegin(); it != attributes.cend(); ++it)
            text += QStringLiteral(" %1=\"%2\"").arg(it.key(), it.value());
        text += QStringLiteral(">") + children + QStringLiteral("</TemplateDetails></Template>");
        return text.toUtf8();
    }

    // Both folders come from the singleton, which is only loaded between init and cleanup.
    static QString picturesDir() { return SystemPreferencies::instance()->picturesDir(); }
    static QString templatesDir() { return SystemPreferencies::instance()->templatesDir(); }

    // A template that can be saved, of the templates folder.
    static TemplateParams course()
    {
        // Sets the run type, start type and a station count within the table, the values
        // unsavableTemplateTouchesNoFile shows the saver refusing when they are invalid.
        TemplateParams t(templatesDir());
        t.setRunType(Training::RunType_Common);
        t.setStartType(Training::StartType_Flying);
        t.setNrOfStation(2);
        t.setGateId(0, 11);
        t.setGateId(1, 12);
        return t;
    }

    static QString writeSource(const QString& path, const QByteArray& bytes)
    {
        // The absolute path is returned so setPicture gets a full source path.
        writeFileBytes(path, bytes);
        return QFileInfo(path).absoluteFilePath();
    }

private slots:
    void init()
    {
        // The working folder comes first so that loading the preferences creates its data folders
        // inside it.
        pDir = std::make_unique<servicesfixture::GuardedWorkDir>();
        SystemPreferencies::instance()->load(); // defaults, and the data folders
    }

    void cleanup()
    {
        // The preferences go first, while the working folder still exists; resetting pDir then
        // ends the folder and checks its error lines.
        delete SystemPreferencies::instance();
        pDir.reset();
    }

    // Two names that differ only in characters that become "_", with one
    // checksum: each is a template of its own, and only the exact name is
    // "already there".
    void clashingNamesGetFilesOfTheirOwn()
    {
        const QString first = QStringLiteral("S-p r-i_n_t_3 0 m");
        const QString second = QStringLiteral("S p r i n-t-3 0-m");
        // Both names map to the same file name, so the second save has to find a file of its own.
        QCOMPARE(TemplateFiles::fileName(first), TemplateFiles::fileName(second));
        TemplateFiles files(SystemPreferencies::instance()->templatesDir());
        // Reads each listed template with the third argument false, the form that does not put its
        // settings in force, and writes "?" when a file cannot be read.
        const auto notes = [&files]() {
            QStringList list;
            for (const TemplateFiles::TEntry& entry : files.list()) {
                TemplateParams t;
                list << entry.name + QLatin1Char('=')
                        + (TemplateFiles::read(entry.path, t, false) ? t.getNote() : QStringLiteral("?"));
            }
            return list;
        };
        const auto save = [&files](const QString& name, const QString& note) {
            TemplateParams t = course();
            t.setName(name);
            t.setNote(note);
            return files.save(t, name);
        };

        QVERIFY(save(first, QStringLiteral("one")));
        // contains matches the exact template name, not the shared file name.
        QVERIFY(files.contains(first));
        QVERIFY(!files.contains(second));
        QVERIFY(save(second, QStringLiteral("two")));
        QVERIFY(files.contains(second));
        QCOMPARE(notes(), (QStringList{first + "=one", second + "=two"}));
        // Saving again replaces the template's own file only.
        QVERIFY(save(first, QStringLiteral("one again")));
        QVERIFY(save(second, QStringLiteral("two again")));
        QCOMPARE(notes(), (QStringList{first + "=one again", second + "=two again"}));
        // Two files only: repeated saves replaced files in place and left no extra copies.
        QCOMPARE(QDir(templatesDir()).entryList(QDir::Files).size(), 2);

        // With the first one gone, the second still finds its own file; the
        // first then takes the free name.
        for (const TemplateFiles::TEntry& entry : files.list()) {
            // Only the first template's file is removed; the second's must still be found by its
            // own name.
            if (entry.name == first)
                QVERIFY(files.remove(entry.path));
        }
        QVERIFY(save(second, QStringLiteral("two 3")));
        QCOMPARE(notes(), QStringList{second + "=two 3"});
        QVERIFY(save(first, QStringLiteral("one 3")));
        QCOMPARE(notes(), (QStringList{first + "=one 3", second + "=two 3"}));

        // A file of that name that cannot be read is never overwritten.
        const QString third = QStringLiteral("S p-r i n-t-3 0-m");
        // An unreadable file is written under the third name's base file name; it cannot be read,
        // so contains does not report the name as present.
        QVERIFY(writeFileBytes(templatesDir() + QLatin1Char('/') + TemplateFiles::fileName(third) + ".tmpl", "<cut"));
        QVERIFY(!files.contains(third));
        QString path;
        TemplateParams t = course();
        t.setName(third);
        QVERIFY(files.save(t, third, &path));
        QCOMPARE(readFileBytes(templatesDir() + QLatin1Char('/') + TemplateFiles::fileName(third) + ".tmpl"),
                 QByteArray("<cut"));
        // The save went to a suffixed name instead of replacing the unreadable file, whose bytes
        // are checked unchanged just above.
        QVERIFY(path.endsWith(QStringLiteral("_2.tmpl")));
        // Read once for the lookup and once for the save.
        QUENDAL_VERIFY_LOGGED(*pDir, {QStringLiteral("cannot parse"), QStringLiteral("cannot parse")});
    }

    // A save killed between its finished temporary file and the rename leaves
    // a complete copy under the temporary name: never listed as a template.
    void leftoverOfAnInterruptedSaveIsNotListed()
    {
        TemplateFiles files(SystemPreferencies::instance()->templatesDir());
        TemplateParams t = course();
        t.setName(QStringLiteral("Sprint"));
        QString path;
        QVERIFY(files.save(t, t.getName(), &path));
        // A complete copy of the saved file under a hidden temporary-style name; list must still
        // report only the real file, with its absolute path.
        QVERIFY(QFile::copy(path, templatesDir() + QStringLiteral("/.~Sprint.tmpl.k3j9x0.saving")));
        QCOMPARE(files.list().size(), 1);
        QCOMPARE(files.list().first().path, QFileInfo(path).absoluteFilePath());
        QVERIFY(files.contains(QStringLiteral("Sprint")));
    }

    void roundTrip()
    {
        TemplateParams t(SystemPreferencies::instance()->templatesDir());
        // XML special characters and non-ASCII letters check that the name is escaped on write and
        // restored on read.
        t.setName(QStringLiteral("Sprint 30 m \u00e9t\u00e9 <&>\""));
        t.setNote(QStringLiteral("line one\nline two"));
        t.setNrOfStation(4);
        t.setGateId(0, 0);
        t.setGateId(1, 1);
        t.setGateId(3, 9); // slot 2 holds no gate
        t.setDistance(0, 10);
        t.setDistance(1, 20);
        // Index 6 lies past the four stations, so it is not written; on reading back it holds 255
        // like any empty slot.
        t.setGateId(6, 4); // beyond the course: not written
        t.setNrOfRuns(5);
        // A negative rest time is kept as it is, -15 after the round trip.
        t.setRestTime(-15);
        t.setTotalDistance(60);
        t.setLapRunNrOfLaps(2);
        t.setTempoEnabled(true);
        t.setAudioEnabled(true);
        t.setTempo(0, 7.5f);
        t.setTempo(4, 12.3456789f);
        // 248 is the highest tempo index the reader keeps; the reader rows show 249 skipped.
        t.setTempo(248, 3.0f);
        t.setStartType(Training::StartType_Flying);
        t.setRunType(Training::RunType_Shuttle);
        t.normalStartResetTimeout = 1234;
        t.picture = QStringLiteral("1700000000000.png");
        QVERIFY(t.isModified());

        // A successful save clears the modified flag.
        QCOMPARE(t.save(QStringLiteral("sprint")), Result::Done);
        QVERIFY(!t.isModified());
        const QString path = QStringLiteral("data/templates/sprint.tmpl");
        // The templates folder is relative to the working folder, hence the relative expected
        // path.
        QCOMPARE(t.templateFilePath(QStringLiteral("sprint")), path);

        // The file as written: station and tempo elements only where set.
        const QDomElement root = parseRoot(path);
        QCOMPARE(root.tagName(), QStringLiteral("Template"));
        const QDomElement detailsElement = root.firstChildElement(QStringLiteral("TemplateDetails"));
        QStringList stationNames;
        for (QDomElement e = detailsElement.firstChildElement(QStringLiteral("Stations")).firstChildElement();
             !e.isNull(); e = e.nextSiblingElement())
            stationNames << e.tagName();
        QCOMPARE(stationNames, QStringList({"Station_0", "Station_1", "Station_3"}));
        const QDomElement tempo = detailsElement.firstChildElement(QStringLiteral("TempoSettings"));
        // Three tempo elements, one each for indexes 0, 4 and 248.
        QCOMPARE(tempo.childNodes().count(), 3);
        QCOMPARE(tempo.firstChildElement(QStringLiteral("Tempo_0")).attribute("val"), QStringLiteral("7.5"));
        // The value is written with six significant digits: 12.3456789 becomes "12.3457".
        QCOMPARE(tempo.firstChildElement(QStringLiteral("Tempo_4")).attribute("val"), QStringLiteral("12.3457"));
        QCOMPARE(detailsElement.attribute("startType"), QStringLiteral("flying"));
        QCOMPARE(detailsElement.attribute("runType"), QStringLiteral("shuttle"));
        const QDomElement settings = detailsElement.nextSiblingElement();
        QCOMPARE(settings.tagName(), QStringLiteral("SystemPreferencies"));
        // The settings element carries some preferences only: measurement system present, beep
        // settings absent.
        QVERIFY(settings.firstChildElement(QStringLiteral("BeepSettings")).isNull());
        QVERIFY(!settings.firstChildElement(QStringLiteral("MeassurementSystem")).isNull());

        // Loading does not change the folder given to the constructor.
        TemplateParams back(QStringLiteral("elsewhere"));
        QCOMPARE(back.loadFromFile(path), Result::Done);
        QCOMPARE(back.folder, QStringLiteral("elsewhere"));
        QCOMPARE(back.name, t.name);
        QCOMPARE(back.note, t.note);
        QCOMPARE(back.nrOfStation, 4);
        QCOMPARE(back.nrOfRuns, 5);
        QCOMPARE(back.restTime, -15);
        QCOMPARE(back.totalDistance, 60);
        QCOMPARE(back.lapRunNrOfLaps, 2);
        QCOMPARE(back.normalStartResetTimeout, 1234);
        QVERIFY(back.tempoEnabled && back.audioEnabled);
        QCOMPARE(back.startType, Training::StartType_Flying);
        QCOMPARE(back.runType, Training::RunType_Shuttle);
        QCOMPARE(back.picture, t.picture);
        // Slots without a gate read 255 and slots without a distance read -1, across all
        // MaxStations entries.
        const QList<int> ids{0, 1, 255, 9, 255, 255, 255, 255, 255, 255};
        const QList<int> dists{10, 20, -1, -1, -1, -1, -1, -1, -1, -1};
        for (int i = 0; i < TemplateParams::MaxStations; ++i) {
            QCOMPARE(back.gateId(i), ids.at(i));
            QCOMPARE(back.distance(i), dists.at(i));
        }
        float speed = 0;
        QVERIFY(back.tempo(0, speed));
        QCOMPARE(speed, 7.5f);
        QVERIFY(back.tempo(4, speed));
        // What comes back is the six-digit written value, not the original float.
        QCOMPARE(speed, 12.3457f);
        QVERIFY(back.tempo(248, speed));
        // An unset tempo returns false and sets the out value to -1.
        QVERIFY(!back.tempo(1, speed));
        QCOMPARE(speed, -1.0f);
        QVERIFY(!back.isModified());
    }

    void unsavableTemplateTouchesNoFile_data()
    {
        QTest::addColumn<int>("startType");
        QTest::addColumn<int>("runType");
        QTest::addColumn<int>("stations");
        // -1 is no valid type and 11 stations is one past the ten-entry table; each row must make
        // save fail.
        QTest::newRow("no run type") << 0 << -1 << 2;
        QTest::newRow("no start type") << -1 << 0 << 2;
        QTest::newRow("station count past the table") << 0 << 0 << 11;
    }

    void unsavableTemplateTouchesNoFile()
    {
        QFETCH(int, startType);
        QFETCH(int, runType);
        QFETCH(int, stations);
        TemplateParams t(QStringLiteral("data/templates"));
        t.startType = static_cast<Training::TStartType>(startType);
        t.runType = static_cast<Training::TRunType>(runType);
        t.nrOfStation = stations;
        QCOMPARE(t.save(QStringLiteral("new")), Result::Failed);
        // Save checks the values before any file is created, so no file appears and one error line
        // is logged.
        QVERIFY(!QFile::exists(QStringLiteral("data/templates/new.tmpl")));
        QUENDAL_VERIFY_LOGGED(
            *pDir, {QStringLiteral("not saved to data/templates/new.tmpl: a value cannot be written")});

        // An existing file of the same name keeps its bytes when the save fails.
        QVERIFY(writeFileBytes(QStringLiteral("data/templates/old.tmpl"), "keep me"));
        QCOMPARE(t.save(QStringLiteral("old")), Result::Failed);
        QCOMPARE(readFileBytes(QStringLiteral("data/templates/old.tmpl")), QByteArray("keep me"));
        QUENDAL_VERIFY_LOGGED(
            *pDir, {QStringLiteral("not saved to data/templates/old.tmpl: a value cannot be written")});
        // An empty path also fails; no error line is declared for it, so it must log none before
        // cleanup's check.
        QCOMPARE(t.saveToFile(QString()), Result::Failed);
    }

    void reader_data()
    {
        QTest::addColumn<QByteArray>("xml");
        // The result column holds readXml's Result as a plain int, compared after the call.
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QStringList>("logged"); // the error lines, one part each

        const QString noChildren;
        // The unchanged base XML; restTime reads 45 as written.
        QTest::newRow("valid") << details({}, {}, noChildren) << 2 << "restTime"
                               << "45" << QStringList();
        // A missing reset timeout reads as 2000, a missing lap count as 1.
        QTest::newRow("no reset timeout reads 2000")
            << details("normalStartResetTimeout", QString(), noChildren) << 2 << "normalStartResetTimeout"
            << "2000" << QStringList();
        QTest::newRow("no lap count reads 1")
            << details("lapRunNrOfLaps", QString(), noChildren) << 2 << "lapRunNrOfLaps"
            << "1" << QStringList();
        // Lap counts are bounded to 1..99: 0 and -5 become 1, 1000000 becomes 99.
        QTest::newRow("lap count 0 stored as 1") << details("lapRunNrOfLaps", "0", noChildren) << 2 << "lapRunNrOfLaps"
                                                 << "1" << QStringList();
        QTest::newRow("negative lap count stored as 1")
            << details("lapRunNrOfLaps", "-5", noChildren) << 2 << "lapRunNrOfLaps"
            << "1" << QStringList();
        QTest::newRow("huge lap count bounded")
            << details("lapRunNrOfLaps", "1000000", noChildren) << 2 << "lapRunNrOfLaps"
            << "99" << QStringList();
        // A missing rest time fails the read, yet the runs count read alongside it keeps its value
        // of 2.
        QTest::newRow("no rest time fails") << details("restTime", QString(), noChildren) << 16 << "nrOfRuns"
                                            << "2" << QStringList();
        // Station counts outside 0..10 are refused with a logged line, leaving the count 0; both
        // ends of the range are accepted below.
        QTest::newRow("station count 11 refused")
            << details("nrOfStation", "11", noChildren) << 16 << "nrOfStation"
            << "0" << QStringList{QStringLiteral("station count 11 outside 0..10")};
        QTest::newRow("negative station count refused")
            << details("nrOfStation", "-1", noChildren) << 16 << "nrOfStation"
            << "0" << QStringList{QStringLiteral("station count -1 outside 0..10")};
        QTest::newRow("station count 0 accepted") << details("nrOfStation", "0", noChildren) << 2 << "nrOfStation"
                                                  << "0" << QStringList();
        QTest::newRow("station count 10 accepted") << details("nrOfStation", "10", noChildren) << 2 << "nrOfStation"
                                                   << "10" << QStringList();
        // Text that is not a number is stored as 0 and fails the read; flags accept only numbers,
        // so "true" fails as well.
        QTest::newRow("runs not a number stored as 0") << details("nrOfRuns", "x", noChildren) << 16 << "nrOfRuns"
                                                       << "0" << QStringList();
        QTest::newRow("audio flag true fails") << details("audioEnabled", "true", noChildren) << 16 << "audioEnabled"
                                               << "0" << QStringList();
        // The start type is matched without case and after trimming blanks; " FLYING " reads as 1.
        QTest::newRow("flying in capitals with blanks")
            << details("startType", " FLYING ", noChildren) << 2 << "startType"
            << "1" << QStringList();
        QTest::newRow("unknown run type fails") << details("runType", "laps", noChildren) << 16 << "runType"
                                                << "-1" << QStringList();
        // A station index past the table is skipped without failing, and Station_1 is still read.
        QTest::newRow("station index 12 skipped")
            << details({}, {}, "<Stations><Station_12 id=\"3\" distance=\"5\"/><Station_1 id=\"4\" distance=\"7\"/>"
                               "</Stations>")
            << 2 << "gate1" << "4" << QStringList();
        // Only the low byte of the id is kept: 258 becomes 2.
        QTest::newRow("station id keeps its low 8 bits")
            << details({}, {}, "<Stations><Station_0 id=\"258\" distance=\"5\"/></Stations>") << 2 << "gate0"
            << "2" << QStringList();
        // A bad station index, an unknown element or a bad distance fails the read and leaves gate
        // 0 at 255.
        QTest::newRow("station index not a number")
            << details({}, {}, "<Stations><Station_x id=\"3\" distance=\"5\"/></Stations>") << 16 << "gate0"
            << "255" << QStringList();
        QTest::newRow("other element in stations")
            << details({}, {}, "<Stations><Gate id=\"3\" distance=\"5\"/></Stations>") << 16 << "gate0"
            << "255" << QStringList();
        QTest::newRow("station distance not a number")
            << details({}, {}, "<Stations><Station_0 id=\"3\" distance=\"far\"/></Stations>") << 16 << "gate0"
            << "255" << QStringList();
        // Tempo index 249 is past the table and skipped, while Tempo_248 is still read as 6.5.
        QTest::newRow("tempo index 249 skipped")
            << details({}, {}, "<TempoSettings><Tempo_249 val=\"5\"/><Tempo_248 val=\"6.5\"/></TempoSettings>") << 2
            << "tempo248"
            << "6.5" << QStringList();
        QTest::newRow("tempo value not a number")
            << details({}, {}, "<TempoSettings><Tempo_1 val=\"fast\"/></TempoSettings>") << 16 << "tempo248"
            << "-1" << QStringList();
        QTest::newRow("bare picture name") << details({}, {}, "<Picture Path=\"1700000000000.jpg\"/>") << 2 << "picture"
                                           << "1700000000000.jpg" << QStringList();
        // Only a bare file name is kept; names with a parent folder, a slash, a backslash or an
        // absolute path are dropped with a logged line, and the template still reads.
        QTest::newRow("picture with parent folder")
            << details({}, {}, "<Picture Path=\"../settings.dat\"/>") << 2 << "picture"
            << "" << QStringList{QStringLiteral("picture name ../settings.dat ignored")};
        QTest::newRow("picture with slash") << details({}, {}, "<Picture Path=\"sub/1.png\"/>") << 2 << "picture"
                                            << "" << QStringList{QStringLiteral("picture name sub/1.png ignored")};
        QTest::newRow("picture with backslash")
            << details({}, {}, "<Picture Path=\"..\\\\x\\\\1.png\"/>") << 2 << "picture"
            << "" << QStringList{QStringLiteral("picture name ..\\\\x\\\\1.png ignored")};
        QTest::newRow("absolute picture path")
            << details({}, {}, "<Picture Path=\"/etc/passwd\"/>") << 2 << "picture"
            << "" << QStringList{QStringLiteral("picture name /etc/passwd ignored")};
        // The root tag is not checked: a different root name still reads the details.
        QTest::newRow("other root element")
            << details({}, {}, noChildren).replace("Template>", "Training>") << 2 << "restTime"
            << "45" << QStringList();
        // Without a details element the read succeeds and the template reads as reset, with 0
        // stations.
        QTest::newRow("no details reads as reset") << QByteArray("<Template><Other/></Template>") << 2 << "nrOfStation"
                                                   << "0" << QStringList();
    }

    void reader()
    {
        QFETCH(QByteArray, xml);
        QFETCH(int, result);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        QFETCH(QStringList, logged);

        QDomDocument document;
        QVERIFY2(document.setContent(xml), xml.constData());
        const QDomElement root = document.documentElement();
        TemplateParams t;
        // readXml takes a pointer to the root element; error lines it logs are checked against the
        // row right after.
        QCOMPARE(int(t.readXml(&root)), result);
        QUENDAL_VERIFY_LOGGED(*pDir, logged);

        QString actual;
        float speed = 0;
        // Each field name picks the member or accessor to print, so every row compares one value
        // as text.
        if (field == "restTime") actual = QString::number(t.restTime);
        else if (field == "normalStartResetTimeout") actual = QString::number(t.normalStartResetTimeout);
        else if (field == "lapRunNrOfLaps") actual = QString::number(t.lapRunNrOfLaps);
        else if (field == "nrOfStation") actual = QString::number(t.nrOfStation);
        else if (field == "nrOfRuns") actual = QString::number(t.nrOfRuns);
        else if (field == "audioEnabled") actual = QString::number(t.audioEnabled);
        else if (field == "startType") actual = QString::number(t.startType);
        else if (field == "runType") actual = QString::number(t.runType);
        else if (field == "gate0") actual = QString::number(t.gateId(0));
        else if (field == "gate1") actual = QString::number(t.gateId(1));
        else if (field == "tempo248") { t.tempo(248, speed); actual = QString::number(speed); }
        else if (field == "picture") actual = t.picture;
        QCOMPARE(actual, expected);
    }

    void readerRefusesMissingParent()
    {
        TemplateParams t;
        t.setName(QStringLiteral("kept"));
        // A null element is refused with BadArgument before anything in the template changes.
        QCOMPARE(t.readXml(nullptr), Result::BadArgument);
        QCOMPARE(t.name, QStringLiteral("kept"));
        // A file that cannot be opened and one cut short both return Failed, each with its own
        // logged reason.
        QCOMPARE(t.loadFromFile(QStringLiteral("missing.tmpl")), Result::Failed);
        QUENDAL_VERIFY_LOGGED(*pDir, {QStringLiteral("cannot open missing.tmpl: No such file")});
        QVERIFY(writeFileBytes(QStringLiteral("broken.tmpl"), "<Template><TemplateDetails"));
        QCOMPARE(t.loadFromFile(QStringLiteral("broken.tmpl")), Result::Failed);
        QUENDAL_VERIFY_LOGGED(*pDir, {QStringLiteral("cannot parse broken.tmpl: Premature end of document")});
    }

    void imperialTemplateSwitchesOnlyTheRunningUnits()
    {
        SystemPreferencies* settings = SystemPreferencies::instance();
        // Setting the channel writes settings.dat; its bytes and the beep settings are kept to
        // compare after the template is applied.
        QVERIFY(settings->setRFChannel(2)); // writes settings.dat
        const QByteArray settingsFile = readFileBytes(QStringLiteral("settings.dat"));
        QVERIFY(!settingsFile.isEmpty());
        const auto beepsBefore = settings->beepSettings();

        // Listing templates reads them without putting their settings in force.
        TemplateParams listed;
        // With false the file is read but its settings are not applied, so the units stay metric.
        QCOMPARE(listed.loadFromFile(fixture("imperial.tmpl"), false), Result::Done);
        QCOMPARE(listed.name, QStringLiteral("Yards 40"));
        QVERIFY(settings->isMetric());

        QSignalSpy updates(settings, &SystemPreferencies::onSystemPreferenciesUpdate_signal);
        TemplateParams loaded;
        // Loading normally applies the template's settings: units, station filter and backlight
        // change, and the update signal fires exactly once.
        QCOMPARE(loaded.loadFromFile(fixture("imperial.tmpl")), Result::Done);
        QVERIFY(!settings->isMetric());
        QCOMPARE(settings->distanceUnitText(), QStringLiteral("yd"));
        QCOMPARE(settings->speedUnitText(), QStringLiteral("mph"));
        QCOMPARE(settings->stationFilter(), SystemPreferences::ECP_OFF);
        QVERIFY(settings->extDisplaySettings().bBacklightEnabled);
        QCOMPARE(updates.count(), 1);

        // The radio config, the beeps and settings.dat stay as before: applying a template does
        // not write the settings file.
        QCOMPARE(settings->rfConfig().first, RFCom::Europe);
        QCOMPARE(settings->rfConfig().second, 2);
        QVERIFY(settings->beepSettings() == beepsBefore);
        QCOMPARE(readFileBytes(QStringLiteral("settings.dat")), settingsFile);
    }

    void badSettingsElementDoesNotFailTheTemplate()
    {
        QByteArray xml = details({}, {}, QString());
        // A measurement element without its System attribute is added after the details; the
        // template still loads with a logged line.
        xml.replace("</Template>", "<SystemPreferencies><MeassurementSystem System=\"metric\"/></SystemPreferencies>"
                                   "</Template>");
        QVERIFY(writeFileBytes(QStringLiteral("bad.tmpl"), xml));
        TemplateParams t;
        QCOMPARE(t.loadFromFile(QStringLiteral("bad.tmpl")), Result::Done);
        QCOMPARE(t.name, QStringLiteral("T"));
        QUENDAL_VERIFY_LOGGED(*pDir, {QStringLiteral("MeassurementSystem: bad or missing attribute System")});
    }

    void pictureIsCopiedUnderATimeName()
    {
        // The source name has two dots; the copy keeps only the part after the last one, ".png".
        const QString source = writeSource(QStringLiteral("in/photo.v2.png"), "PNG1");
        TemplateParams t;
        QVERIFY(t.setPicture(source));
        // The copy gets a name of 13 or more digits plus the extension, and the source stays in
        // place.
        QVERIFY(QRegularExpression(QStringLiteral("^\\d{13,}\\.png$")).match(t.picture).hasMatch());
        QCOMPARE(t.pictureFullPath(), picturesDir() + QLatin1Char('/') + t.picture);
        QCOMPARE(readFileBytes(t.pictureFullPath()), QByteArray("PNG1"));
        QVERIFY(QFile::exists(source));

        // Two pictures in the same millisecond still get two names.
        TemplateParams other;
        // A second copy made right after still gets a different name, and the first copy is kept.
        QVERIFY(other.setPicture(source));
        QVERIFY(other.picture != t.picture);
        QVERIFY(QFile::exists(t.pictureFullPath()));
    }

    void replacingAPicture()
    {
        const QString first = writeSource(QStringLiteral("in/first.png"), "ONE");
        const QString second = writeSource(QStringLiteral("in/second.jpeg"), "TWO");
        TemplateParams t;
        QVERIFY(t.setPicture(first));
        const QString firstCopy = t.pictureFullPath();

        // The current picture chosen again: nothing changes.
        QVERIFY(t.setPicture(firstCopy));
        QCOMPARE(t.pictureFullPath(), firstCopy);
        QVERIFY(QFile::exists(firstCopy));

        // Replacing the picture copies the new file with its own extension and deletes the old
        // copy.
        QVERIFY(t.setPicture(second));
        QVERIFY(t.picture.endsWith(QLatin1String(".jpeg")));
        QCOMPARE(readFileBytes(t.pictureFullPath()), QByteArray("TWO"));
        QVERIFY(!QFile::exists(firstCopy));

        const QString secondCopy = t.pictureFullPath();
        // Removing clears the name and deletes the copy, leaving the pictures folder empty.
        t.removePicture();
        QVERIFY(t.picture.isEmpty());
        QVERIFY(t.pictureFullPath().isEmpty());
        QVERIFY(!QFile::exists(secondCopy));
        QCOMPARE(QDir(picturesDir()).entryList(QDir::Files).count(), 0);
        QVERIFY(t.setPicture(QStringLiteral("PICTURE_NONE"))); // nothing to drop: still fine
    }

    void failedPictureChangeKeepsTheOldPicture_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QStringList>("logged"); // the error lines, one part each
        // Each row names a source setPicture must refuse, with the error lines expected.
        QTest::newRow("missing source") << "in/missing.png" << QStringList{"cannot read picture in/missing.png"};
        QTest::newRow("no extension") << "in/photo" << QStringList{"picture in/photo has no extension"};
        // A dot that starts the file name, or one only in a folder name, does not count as an
        // extension.
        QTest::newRow("only a leading dot") << "in/.png" << QStringList{"picture in/.png has no extension"};
        QTest::newRow("dot only in the folder name")
            << "in/dir.v2/photo" << QStringList{"picture in/dir.v2/photo has no extension"};
        // Too long a name for the folder: the copy itself fails.
        QTest::newRow("copy fails") << QStringLiteral("in/p.") + QString(245, QLatin1Char('x'))
                                    << QStringList{"File name too long; the old file is kept",
                                                   "cannot copy picture in/p.x"};
    }

    void failedPictureChangeKeepsTheOldPicture()
    {
        QFETCH(QString, source);
        QFETCH(QStringList, logged);
        const QString old = writeSource(QStringLiteral("in/old.png"), "OLD");
        // Every source but the missing one is created so that only the named check fails.
        if (!source.endsWith(QLatin1String("missing.png")))
            QVERIFY(writeFileBytes(source, "NEW"));
        TemplateParams t;
        QVERIFY(t.setPicture(old));
        const QString oldName = t.picture;

        // After the failed change the old name, its file and the one-file folder are all
        // unchanged.
        QVERIFY(!t.setPicture(source));
        QUENDAL_VERIFY_LOGGED(*pDir, logged);
        QCOMPARE(t.picture, oldName);
        QCOMPARE(readFileBytes(t.pictureFullPath()), QByteArray("OLD"));
        QCOMPARE(QDir(picturesDir()).entryList(QDir::Files), QStringList{oldName});
    }

    // A templates folder linked outside the working folder: neither a picture
    // nor a template file there is deleted.
    void linkedFolderDeletesNothingOutside()
    {
        QTemporaryDir outside;
        // The real templates folder is replaced by a link to a temporary folder outside the
        // working folder.
        QVERIFY(writeFileBytes(outside.filePath(QStringLiteral("templates/pictures/old.png")), "OLD"));
        QVERIFY(writeFileBytes(outside.filePath(QStringLiteral("templates/Sprint.tmpl")), "TEMPLATE"));
        const QString folder = SystemPreferencies::instance()->templatesDir();
        QVERIFY(QDir(folder).removeRecursively());
        QVERIFY(QFile::link(outside.filePath(QStringLiteral("templates")), folder));

        TemplateParams t;
        t.picture = QStringLiteral("old.png");
        // The picture under the link resolves outside the working folder, so removePicture logs
        // and keeps it.
        t.removePicture();
        QCOMPARE(readFileBytes(outside.filePath(QStringLiteral("templates/pictures/old.png"))), QByteArray("OLD"));
        QUENDAL_VERIFY_LOGGED(*pDir, {QStringLiteral("pictures/old.png lies outside the working folder; not deleted")});
        TemplateFiles files(folder);
        // remove refuses a template file that resolves outside and returns false.
        QVERIFY(!files.remove(folder + QStringLiteral("/Sprint.tmpl")));
        QUENDAL_VERIFY_LOGGED(*pDir, {QStringLiteral("Sprint.tmpl lies outside the working folder; not deleted")});
        QCOMPARE(readFileBytes(outside.filePath(QStringLiteral("templates/Sprint.tmpl"))), QByteArray("TEMPLATE"));
    }

    void hostilePictureNameDeletesNothingOutside()
    {
        QVERIFY(writeFileBytes(QStringLiteral("victim.txt"), "precious"));
        TemplateParams t;
        // The fixture's picture name climbs out of the folder; the reader drops it and logs it,
        // and the template still loads.
        QCOMPARE(t.loadFromFile(fixture("traversal_picture.tmpl")), Result::Done);
        QCOMPARE(t.name, QStringLiteral("Hostile picture"));
        QVERIFY(t.picture.isEmpty());
        QUENDAL_VERIFY_LOGGED(*pDir, {QStringLiteral("picture name ../../../victim.txt ignored")});
        t.removePicture();

        // A name put into the field directly is not followed either.
        t.picture = QStringLiteral("../../../victim.txt");
        QVERIFY(t.setPicture(writeSource(QStringLiteral("in/new.png"), "NEW")));
        t.picture = QStringLiteral("../../../victim.txt");
        // removePicture on such a name clears the field and leaves the file outside the pictures
        // folder untouched.
        t.removePicture();
        QVERIFY(t.picture.isEmpty());
        QCOMPARE(readFileBytes(QStringLiteral("victim.txt")), QByteArray("precious"));
    }
};

// Runs the tests under a non-GUI application object; the moc include is needed because the
// Q_OBJECT class is declared in this file.
QTEST_GUILESS_MAIN(TestTemplateFile)
#include "tst_templatefile.moc"
