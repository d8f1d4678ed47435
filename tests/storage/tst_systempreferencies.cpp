/*
 * Tests the SystemPreferencies singleton: defaults on a first start, setters that write
 * settings.dat and emit one update signal only on a real change, range checks on radio values, the
 * fixed shape of the written file, per-element reader rules, template elements, unit texts,
 * refused and failed saves, broken files kept as a .bad copy, and speeds computed in the units in
 * force. Each test gets a fresh guarded work folder, and init() creates and loads an instance
 * inside it. cleanup() deletes that instance before the folder goes. describe() flattens a
 * settings block into short keys so a row compares only the fields it names. Tests that delete the
 * instance and call instance() again stand in for a restart that reads settings.dat anew.
 */
#include "resultcodes.h"
#include "servicesfixture.h"
#include "speedcomputation.h"
#include "systempreferencies.h"
#include "testworkdir.h"
#include "xmlfile.h"

#include <QDir>
#include <QDomDocument>
#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <memory>

using namespace SystemPreferences;

namespace {

// Joins the eight numbers of one beep block with commas in a fixed order: frequency, offset, then
// three ON/OFF pairs. So kDefaultShort "1200,-750,750,0,0,0,0,0" means frequency 1200, offset
// -750, first ON 750, and every other time 0.
QString beepText(const TBeepSignalSettings& b)
{
    return QString::asprintf("%d,%d,%d,%d,%d,%d,%d,%d", b.nFrequency, b.nTimeOffset, b.nTime1_ON, b.nTime1_OFF,
                             b.nTime2_ON, b.nTime2_OFF, b.nTime3_ON, b.nTime3_OFF);
}

// Every field of the block under a short key, so a table row names only what it checks.
QMap<QString, QString> describe(const TSystemSettings& s)
{
    QMap<QString, QString> m;
    m[QStringLiteral("system")] = QString::number(s.eSystem);
    m[QStringLiteral("filter")] = QString::number(s.eStationFilter);
    m[QStringLiteral("impDist")] = QString::number(s.eImperialDistance);
    m[QStringLiteral("impSpeed")] = QString::number(s.eImperialSpeed);
    m[QStringLiteral("metDist")] = QString::number(s.eMetricDistance);
    m[QStringLiteral("metSpeed")] = QString::number(s.eMetricSpeed);
    m[QStringLiteral("norm")] = QString::number(s.eRFNorm);
    m[QStringLiteral("channel")] = QString::number(s.nRFChannel);
    // The flag is printed as a number, so a row compares "0" or "1" rather than true or false.
    m[QStringLiteral("backlight")] = QString::number(s.sExtDisplay.bBacklightEnabled);
    m[QStringLiteral("level")] = QString::number(s.sExtDisplay.nBacklightValue);
    m[QStringLiteral("minimal")] = QString::number(s.sBeep.nAudioStart_Long_MinimalTime);
    m[QStringLiteral("short")] = beepText(s.sBeep.sAudioStart_Short);
    m[QStringLiteral("long")] = beepText(s.sBeep.sAudioStart_Long);
    m[QStringLiteral("tempo")] = beepText(s.sBeep.sTempo);
    return m;
}

// The default beep blocks in beepText form. firstStartMakesFoldersButNoSettingsFile checks the
// defaults against them, and readerRules rows use them to show a BeepSettings block the reader
// left alone.
const char* const kDefaultShort = "1200,-750,750,0,0,0,0,0";
const char* const kDefaultLong = "1200,-2000,250,750,250,750,750,0";
const char* const kDefaultTempo = "900,-750,750,0,0,0,0,0";

// A complete units element with every attribute at its default text. The reader rows copy it and
// replace one attribute to make exactly that attribute invalid.
const QString kUnits = QStringLiteral(
    "<MeassurementSystem System=\"Metric\" StationFilter=\"ECP_ON\" ImperialDistance=\"yd\" ImperialSpeed=\"yd/s\""
    " MetricDistance=\"m\" MetricSpeed=\"m/s\"/>");

// Builds one beep element whose timing attributes run -1 to 7. A valid block therefore reads back
// as "<frequency>,-1,2,3,4,5,6,7". A non-numeric frequency such as "abc" makes the block bad, so
// the reader takes that block's fallback.
QString beepBlock(const char* name, const char* frequency)
{
    return QString::asprintf("<%s Frequency=\"%s\" TimeOffset=\"-1\" Time1_ON=\"2\" Time1_OFF=\"3\" Time2_ON=\"4\""
                             " Time2_OFF=\"5\" Time3_ON=\"6\" Time3_OFF=\"7\"/>",
                             name, frequency);
}

} // namespace

// Each slot runs between init() and cleanup(), so every test starts in an empty folder with a
// freshly loaded instance.
class TestSystemPreferencies : public QObject
{
    Q_OBJECT

private:
    // An undeclared error line fails the test when the folder goes.
    std::unique_ptr<servicesfixture::GuardedWorkDir> pDir;
    // Owned by the test, not by a parent object. It is deleted in cleanup() and wherever a restart
    // is simulated, then replaced through instance(). It is reset to null so cleanup() never
    // deletes it twice.
    SystemPreferencies* pPrefs = nullptr;

    // The lines of a save the writer refuses for the value sValue names.
    static QStringList refusedSave(const QString& sValue)
    {
        // The three lines a refused block save logs, in this order: the value the writer cannot
        // express, the save that stopped, and the values not stored. QUENDAL_VERIFY_LOGGED matches
        // each as a part of a logged line.
        return {sValue + QStringLiteral(" cannot be written"),
                QStringLiteral("settings not saved to settings.dat: a value cannot be written"),
                QStringLiteral("settings not stored: settings.dat could not be written")};
    }

    static QStringList failureLines(const QStringList& lines)
    {
        // Keeps only lines whose first token is followed by " F: ", the failure-level lines. The
        // anchor at the start keeps an " F: " later in a message from counting.
        return lines.filter(QRegularExpression(QStringLiteral("^\\S+ F: ")));
    }

private slots:
    void initTestCase()
    {
        // QSignalSpy stores signal arguments as QVariant. A spied signal can only be recorded if
        // the type of an argument it carries is registered under this name.
        qRegisterMetaType<SystemPreferences::TExtDisplaySettings>("SystemPreferences::TExtDisplaySettings");
    }

    void init()
    {
        // The folder comes first: load() creates its data folders relative to the working folder
        // this guard provides.
        pDir.reset(new servicesfixture::GuardedWorkDir);
        pPrefs = SystemPreferencies::instance();
        pPrefs->load();
    }

    void cleanup()
    {
        // Reverse order of init(): the instance made inside the folder goes first. The folder,
        // whose destruction checks for undeclared error lines, goes last.
        delete pPrefs;
        pPrefs = nullptr;
        pDir.reset();
    }

    void firstStartMakesFoldersButNoSettingsFile()
    {
        // init() loaded in the empty folder.
        for (const char* folder : {"data/templates", "data/templates/pictures", "data/players", "trainings", "export"})
            QVERIFY2(QDir(QLatin1String(folder)).exists(), folder);
        // A load in an empty folder makes folders only. Neither the settings file nor the groups
        // or tag files are created until something is saved.
        QVERIFY(!QFile::exists(QStringLiteral("settings.dat")));
        QVERIFY(!QFile::exists(QStringLiteral("data/players/groups.grp")));
        QVERIFY(!QFile::exists(QStringLiteral("data/rfid.dat")));

        QSignalSpy spy(pPrefs, &SystemPreferencies::onSystemPreferenciesUpdate_signal);
        // A second load with still no file emits the update signal once and still writes nothing.
        pPrefs->load();
        QCOMPARE(spy.count(), 1);
        QVERIFY(!QFile::exists(QStringLiteral("settings.dat")));

        // Enumeration values as describe() prints them. unitTexts rows pair them with their texts:
        // system 0 with metric units 0 gives "m" and "m/s", and imperial 1 gives "yd" and "yd/s".
        const QMap<QString, QString> defaults = {
            {"system", "0"},  {"filter", "0"}, {"impDist", "1"},  {"impSpeed", "1"},  {"metDist", "0"},
            {"metSpeed", "0"}, {"norm", "0"},   {"channel", "0"},  {"backlight", "0"}, {"level", "0"},
            {"minimal", "3000"}, {"short", kDefaultShort}, {"long", kDefaultLong}, {"tempo", kDefaultTempo}};
        QCOMPARE(describe(pPrefs->values()), defaults);
        QCOMPARE(pPrefs->audioStartLongMinimalTime(), 3000);
        QVERIFY(pPrefs->isMetric());
        QCOMPARE(pPrefs->stationFilter(), ECP_ON);
        QCOMPARE(pPrefs->rfConfig(), qMakePair(RFCom::Europe, 0));
        QCOMPARE(pPrefs->distanceUnitText(), QStringLiteral("m"));
        QCOMPARE(pPrefs->speedUnitText(), QStringLiteral("m/s"));
        QCOMPARE(pPrefs->templatesDir(), QStringLiteral("data/templates"));
        QCOMPARE(pPrefs->picturesDir(), QStringLiteral("data/templates/pictures"));
        QCOMPARE(pPrefs->playersDir(), QStringLiteral("data/players"));
        QCOMPARE(pPrefs->groupsFile(), QStringLiteral("data/players/groups.grp"));
        QCOMPARE(pPrefs->rfidFile(), QStringLiteral("data/rfid.dat"));
        QCOMPARE(pPrefs->trainingsDir(), QStringLiteral("trainings"));
        QCOMPARE(pPrefs->exportDir(), QStringLiteral("export"));
    }

    void settersSaveOnlyRealChanges()
    {
        TExtDisplaySettings display;
        display.bBacklightEnabled = true;
        display.nBacklightValue = 6;
        TBeepSettings beeps = pPrefs->beepSettings();
        beeps.sTempo.nFrequency = 950;
        TSystemSettings block = pPrefs->values();
        block.eMetricSpeed = KilometresPerHour;
        block.eStationFilter = ECP_OFF;

        // Each row is called twice. The first call must change something, return true, write
        // settings.dat and emit once. The repeat with the same value must return false, write
        // nothing and emit nothing.
        const QList<QPair<const char*, std::function<bool()>>> setters = {
            {"norm", [&] { return pPrefs->setRFNorm(RFCom::China); }},
            {"channel", [&] { return pPrefs->setRFChannel(3); }},
            {"system", [&] {
                 // setMeasurementSystem's own result is not used. The row reports whether the
                 // system was metric before the call: true the first time, false once it is
                 // already 1.
                 const bool bWasMetric = pPrefs->isMetric();
                 pPrefs->setMeasurementSystem(1);
                 return bWasMetric;
             }},
            {"display", [&] { return pPrefs->setExtDisplaySettings(display); }},
            {"beeps", [&] { return pPrefs->setBeepSettings(beeps); }},
            {"block", [&] {
                 // Every field of the block is set to what the earlier rows already stored, except
                 // eMetricSpeed and eStationFilter. Only those two count as a change, and taking
                 // eSystem from the instance keeps the block from undoing the system row.
                 block.eSystem = pPrefs->measurementSystem(); // keep what the earlier rows set
                 block.eRFNorm = RFCom::China;
                 block.nRFChannel = 3;
                 block.sExtDisplay = display;
                 block.sBeep = beeps;
                 return pPrefs->setValues(block);
             }},
        };
        for (const auto& setter : setters) {
            // settings.dat is removed before each call, so its existence afterwards shows whether
            // that call saved.
            QFile::remove(QStringLiteral("settings.dat"));
            QSignalSpy spy(pPrefs, &SystemPreferencies::onSystemPreferenciesUpdate_signal);
            QVERIFY2(setter.second(), setter.first);
            QVERIFY2(QFile::exists(QStringLiteral("settings.dat")), setter.first);
            QCOMPARE(spy.count(), 1);
            QFile::remove(QStringLiteral("settings.dat"));
            QVERIFY2(!setter.second(), setter.first);
            QVERIFY2(!QFile::exists(QStringLiteral("settings.dat")), setter.first);
            // Still 1: the spy was made before the first call, and the repeat adds no signal.
            QCOMPARE(spy.count(), 1);
        }

        // What the file holds comes back on the next start.
        QVERIFY(pPrefs->setRFChannel(1));
        const TSystemSettings saved = pPrefs->values();
        // Simulated restart: a fresh instance reads only what settings.dat holds.
        delete pPrefs;
        pPrefs = SystemPreferencies::instance();
        pPrefs->load();
        QCOMPARE(describe(pPrefs->values()), describe(saved));
        QVERIFY(!pPrefs->isMetric());
        // The system row left imperial in force, and the default imperial speed unit 1 reads as
        // "yd/s".
        QCOMPARE(pPrefs->speedUnitText(), QStringLiteral("yd/s"));
    }

    void radioValuesOutOfRangeAreRefused()
    {
        QSignalSpy spy(pPrefs, &SystemPreferencies::onSystemPreferenciesUpdate_signal);
        // Norm 5 and NormUnchanged are both refused. Channels outside 0..3 are refused too. No
        // signal is sent and no file is written for any of them.
        QVERIFY(!pPrefs->setRFNorm(static_cast<RFCom::TRFCountryNorm>(5)));
        QVERIFY(!pPrefs->setRFNorm(RFCom::NormUnchanged));
        QVERIFY(!pPrefs->setRFChannel(4));
        QVERIFY(!pPrefs->setRFChannel(-1));
        QCOMPARE(spy.count(), 0);
        QVERIFY(!QFile::exists(QStringLiteral("settings.dat")));
        QCOMPARE(pPrefs->rfConfig(), qMakePair(RFCom::Europe, 0));
        // The bounds themselves are taken.
        QVERIFY(pPrefs->setRFNorm(RFCom::Universal));
        QVERIFY(pPrefs->setRFChannel(3));
        QCOMPARE(pPrefs->rfConfig(), qMakePair(RFCom::Universal, 3));
    }

    void defaultsFileHasTheFixedShapeAndReadsBack()
    {
        // Writes the defaults under a name of its own. The bytes must start with this declaration
        // and root, and use LF line ends only.
        QCOMPARE(pPrefs->writeFile(QStringLiteral("defaults.dat"), true), Status::Success);
        const QByteArray bytes = readFileBytes(QStringLiteral("defaults.dat"));
        QVERIFY(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SystemPreferencies>\n <MeassurementSystem "));
        QVERIFY(!bytes.contains('\r'));

        QDomDocument doc;
        QVERIFY(doc.setContent(bytes));
        const QDomElement root = doc.documentElement();
        QCOMPARE(root.tagName(), QStringLiteral("SystemPreferencies"));
        QStringList children;
        for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
            children << e.tagName();
        // The children appear in this fixed order, whatever order the values were set in.
        QCOMPARE(children, QStringList({"MeassurementSystem", "BeepSettings", "RFConfig", "ExternalDisplay"}));

        const QDomElement units = root.firstChildElement(QStringLiteral("MeassurementSystem"));
        const QList<QPair<QString, QString>> unitTexts = {{"System", "Metric"},        {"StationFilter", "ECP_ON"},
                                                          {"ImperialDistance", "yd"},  {"ImperialSpeed", "yd/s"},
                                                          {"MetricDistance", "m"},     {"MetricSpeed", "m/s"}};
        // Exactly six attributes, so the writer adds nothing beyond the listed unit texts.
        QCOMPARE(units.attributes().count(), 6);
        for (const auto& a : unitTexts)
            QCOMPARE(units.attribute(a.first), a.second);
        const QDomElement beep = root.firstChildElement(QStringLiteral("BeepSettings"));
        QCOMPARE(beep.attribute(QStringLiteral("AudioStart_Long_MinimalTime")), QStringLiteral("3000"));
        QStringList blocks;
        for (QDomElement e = beep.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
            blocks << e.tagName();
        QCOMPARE(blocks, QStringList({"AudioStart_Short", "AudioStart_Long", "Tempo"}));
        const QDomElement longStart = beep.firstChildElement(QStringLiteral("AudioStart_Long"));
        // -2000 and 750 are the second and seventh numbers of kDefaultLong, so the long block is
        // written field by field.
        QCOMPARE(longStart.attribute(QStringLiteral("TimeOffset")), QStringLiteral("-2000"));
        QCOMPARE(longStart.attribute(QStringLiteral("Time3_ON")), QStringLiteral("750"));
        const QDomElement rf = root.firstChildElement(QStringLiteral("RFConfig"));
        QCOMPARE(rf.attribute(QStringLiteral("Norm")), QStringLiteral("Europe"));
        QCOMPARE(rf.attribute(QStringLiteral("Channel")), QStringLiteral("0"));
        const QDomElement display = root.firstChildElement(QStringLiteral("ExternalDisplay"));
        QCOMPARE(display.attribute(QStringLiteral("BacklightEnabled")), QStringLiteral("0"));
        QCOMPARE(display.attribute(QStringLiteral("BacklightValue")), QStringLiteral("0"));

        const TSystemSettings before = pPrefs->values();
        // Reading the defaults file back leaves every field as it was, which closes the round
        // trip.
        QCOMPARE(pPrefs->readFile(QStringLiteral("defaults.dat"), true), Status::Success);
        QCOMPARE(describe(pPrefs->values()), describe(before));
    }

    void readsAFullFileInAnyOrderAndWritesItBack()
    {
        QSignalSpy spy(pPrefs, &SystemPreferencies::onSystemPreferenciesUpdate_signal);
        // Reading a full fixture replaces every field and emits once. Its elements may come in any
        // order.
        QCOMPARE(pPrefs->readFile(QStringLiteral(QUENDAL_TEST_DATA "/settings/custom.dat"), true), Status::Success);
        QCOMPARE(spy.count(), 1);
        QMap<QString, QString> expected = {
            {"system", "1"},  {"filter", "1"},    {"impDist", "0"},   {"impSpeed", "0"},   {"metDist", "1"},
            {"metSpeed", "1"}, {"norm", "4"},     {"channel", "3"},   {"backlight", "1"},  {"level", "7"},
            {"minimal", "4500"}, {"short", "1300,-500,600,10,20,30,40,50"},
            {"long", "1500,-2500,100,200,300,400,500,600"}, {"tempo", "800,-2,3,4,5,6,7,8"}};
        QCOMPARE(describe(pPrefs->values()), expected);
        // Imperial distance 0 and speed 0 are "mi" and "mph", the same pairing the unitTexts
        // "imperial 0" row checks.
        QCOMPARE(pPrefs->distanceUnitText(), QStringLiteral("mi"));
        QCOMPARE(pPrefs->speedUnitText(), QStringLiteral("mph"));

        QCOMPARE(pPrefs->writeFile(QStringLiteral("again.dat"), true), Status::Success);
        // Defaults first, so the second read has to restore every custom value from again.dat
        // alone.
        pPrefs->setDefaults();
        QCOMPARE(pPrefs->readFile(QStringLiteral("again.dat"), true), Status::Success);
        QCOMPARE(describe(pPrefs->values()), expected);
    }

    void readerRules_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("expect"); // key=value;... after a successful read
        QTest::addColumn<QStringList>("logged"); // the error lines, one part each

        // Added to rows that give no BeepSettings element, to show all three blocks keep their
        // defaults.
        const QString beepDefaults = QStringLiteral(";short=") + kDefaultShort + ";long=" + kDefaultLong
            + ";tempo=" + kDefaultTempo;
        // The root element's name is not checked. Only its children are read.
        QTest::newRow("any root name") << "<Anything>" + kUnits + "</Anything>" << 2 << "system=0;minimal=3000"
            << QStringList();
        QTest::newRow("no children at all") << "<SystemPreferencies/>" << 2 << "channel=0" + beepDefaults
            << QStringList();
        // Any bad or absent units attribute fails the whole read with one error line. readerRules
        // then checks that no value changed.
        QTest::newRow("units without StationFilter")
            << "<R><MeassurementSystem System=\"Metric\" ImperialDistance=\"yd\" ImperialSpeed=\"yd/s\""
               " MetricDistance=\"m\" MetricSpeed=\"m/s\"/></R>" << 16 << ""
            << QStringList{"MeassurementSystem: bad or missing attribute StationFilter"};
        // Attribute texts are matched exactly, so "metric" in lower case is refused.
        QTest::newRow("System written metric") << "<R>" + QString(kUnits).replace("\"Metric\"", "\"metric\"") + "</R>"
                                               << 16 << ""
            << QStringList{"MeassurementSystem: bad or missing attribute System"};
        QTest::newRow("MetricSpeed kmh") << "<R>" + QString(kUnits).replace("\"m/s\"", "\"kmh\"") + "</R>" << 16 << ""
            << QStringList{"MeassurementSystem: bad or missing attribute MetricSpeed"};
        // Channel 3 is taken, and the table pairs China with norm 2.
        QTest::newRow("channel 3") << "<R><RFConfig Norm=\"China\" Channel=\"3\"/></R>" << 2 << "norm=2;channel=3"
            << QStringList();
        QTest::newRow("channel 4") << "<R><RFConfig Norm=\"China\" Channel=\"4\"/></R>" << 16 << ""
            << QStringList{"RFConfig: bad channel \"4\""};
        QTest::newRow("channel -1") << "<R><RFConfig Norm=\"China\" Channel=\"-1\"/></R>" << 16 << ""
            << QStringList{"RFConfig: bad channel \"-1\""};
        QTest::newRow("channel x") << "<R><RFConfig Norm=\"China\" Channel=\"x\"/></R>" << 16 << ""
            << QStringList{"RFConfig: bad channel \"x\""};
        // An absent channel is reported as an empty text, the same way as a bad one.
        QTest::newRow("channel missing") << "<R><RFConfig Norm=\"China\"/></R>" << 16 << ""
            << QStringList{"RFConfig: bad channel \"\""};
        QTest::newRow("norm europe") << "<R><RFConfig Norm=\"europe\" Channel=\"1\"/></R>" << 16 << ""
            << QStringList{"RFConfig: bad norm \"europe\""};
        QTest::newRow("norm missing") << "<R><RFConfig Channel=\"1\"/></R>" << 16 << ""
            << QStringList{"RFConfig: bad norm \"\""};
        // With two RFConfig elements the later one is applied: India (3) with channel 2.
        QTest::newRow("later element wins")
            << "<R><RFConfig Norm=\"China\" Channel=\"1\"/><RFConfig Norm=\"India\" Channel=\"2\"/></R>" << 2
            << "norm=3;channel=2"
            << QStringList();
        // A nonzero number such as 2 reads as backlight on, and the level 12 is taken as written.
        QTest::newRow("backlight 2 is on") << "<R><ExternalDisplay BacklightEnabled=\"2\" BacklightValue=\"12\"/></R>"
                                           << 2 << "backlight=1;level=12"
            << QStringList();
        // Non-numeric texts are not an error: the flag and level keep their current values and no
        // line is logged.
        QTest::newRow("backlight yes keeps the flag")
            << "<R><ExternalDisplay BacklightEnabled=\"yes\" BacklightValue=\"x\"/></R>" << 2 << "backlight=0;level=0"
            << QStringList();
        // Only the bad long block takes its fallback, 1000,-2000,250,... It differs from
        // kDefaultLong only in frequency. The valid short and tempo blocks are read as written,
        // and the rest of the document still applies.
        QTest::newRow("bad long block takes its fallback")
            << "<R><BeepSettings AudioStart_Long_MinimalTime=\"2500\">" + beepBlock("AudioStart_Short", "1111")
                   + beepBlock("AudioStart_Long", "abc") + beepBlock("Tempo", "777")
                   + "</BeepSettings><RFConfig Norm=\"America\" Channel=\"2\"/></R>"
            << 2
            << "minimal=2500;short=1111,-1,2,3,4,5,6,7;long=1000,-2000,250,750,250,750,750,0;"
               "tempo=777,-1,2,3,4,5,6,7;norm=1;channel=2"
            << QStringList{"BeepSettings: bad block AudioStart_Long, fallback used"};
        // A block with only a frequency, and an empty Tempo, each take their fallback and log a
        // line. The absent AudioStart_Long logs nothing and keeps the default.
        QTest::newRow("bad short and tempo blocks take theirs")
            << "<R><BeepSettings AudioStart_Long_MinimalTime=\"2500\"><AudioStart_Short Frequency=\"1\"/>"
               "<Tempo/></BeepSettings></R>"
            << 2 << QStringLiteral("short=1000,-750,750,0,0,0,0,0;tempo=900,-750,750,0,0,0,0,0;long=") + kDefaultLong
            << QStringList{"BeepSettings: bad block AudioStart_Short, fallback used",
                           "BeepSettings: bad block Tempo, fallback used"};
        // An empty or absent minimal time gives 5, not the 3000 default, and logs no line.
        QTest::newRow("empty minimal time") << "<R><BeepSettings AudioStart_Long_MinimalTime=\"\"/></R>" << 2
                                            << "minimal=5" + beepDefaults
            << QStringList();
        QTest::newRow("missing minimal time") << "<R><BeepSettings/></R>" << 2 << "minimal=5"
            << QStringList();
        // Comments, text and unknown elements are skipped. The Unknown element's Channel 9 is not
        // applied.
        QTest::newRow("comments, text and unknown elements")
            << "<R><!-- c -->text<Unknown Channel=\"9\"/>" + kUnits + "</R>" << 2 << "system=0;channel=0"
            << QStringList();
        // The read is all or nothing. The valid ExternalDisplay read before the bad channel is not
        // kept either.
        QTest::newRow("failure after good elements commits nothing")
            << "<R><ExternalDisplay BacklightEnabled=\"1\" BacklightValue=\"5\"/><RFConfig Norm=\"China\" "
               "Channel=\"9\"/></R>"
            << 16 << ""
            << QStringList{"RFConfig: bad channel \"9\""};
    }

    void readerRules()
    {
        QFETCH(QString, xml);
        QFETCH(int, result);
        QFETCH(QString, expect);
        QFETCH(QStringList, logged);
        QDomDocument doc;
        QVERIFY(doc.setContent(xml));
        const QMap<QString, QString> before = describe(pPrefs->values());
        QSignalSpy spy(pPrefs, &SystemPreferencies::onSystemPreferenciesUpdate_signal);

        // Reads the element directly. The logged lines must match this row's list and nothing
        // more.
        QCOMPARE(pPrefs->readXml(doc.documentElement(), true, false), result);
        QUENDAL_VERIFY_LOGGED(*pDir, logged);

        const QMap<QString, QString> after = describe(pPrefs->values());
        // A failed read must leave the block as it was and emit nothing.
        if (result != Status::Success) {
            QCOMPARE(after, before);
            QCOMPARE(spy.count(), 0);
            return;
        }
        QCOMPARE(spy.count(), 1);
        // Only the keys a row names are checked. For example, "norm=3;channel=2" compares two
        // fields, and section('=', 1) keeps everything after the first '='.
        for (const QString& pair : expect.split(';', Qt::SkipEmptyParts)) {
            const QString key = pair.section('=', 0, 0);
            QVERIFY2(after.contains(key), qPrintable(key));
            QCOMPARE(after[key], pair.section('=', 1));
        }
    }

    void readerNeedsANode()
    {
        // A null node is refused before anything is read.
        QCOMPARE(pPrefs->readXml(QDomNode(), true, false), Status::MissingArgument);
    }

    void templateElementAppliesUnitsAndDisplayOnly()
    {
        // Makes settings.dat exist, with metric units, so the template read below can be shown not
        // to touch it.
        QVERIFY(pPrefs->setRFChannel(1)); // settings.dat now exists, metric
        const QByteArray fileBefore = readFileBytes(QStringLiteral("settings.dat"));
        QDomDocument doc;
        QVERIFY(XmlFile::read(QStringLiteral(QUENDAL_TEST_DATA "/settings/template_element.tmpl"), doc));
        const QDomElement element = doc.documentElement().firstChildElement(QStringLiteral("SystemPreferencies"));
        QSignalSpy spy(pPrefs, &SystemPreferencies::onSystemPreferenciesUpdate_signal);

        // With these arguments the element applies units, station filter and display only. The
        // radio values keep channel 1, the beeps keep their defaults, and settings.dat stays byte
        // for byte the same.
        QCOMPARE(pPrefs->readXml(element, false, true), Status::Success);

        QCOMPARE(spy.count(), 1);
        QVERIFY(!pPrefs->isMetric());
        QCOMPARE(pPrefs->distanceUnitLabel(), QStringLiteral("[yd]"));
        QCOMPARE(pPrefs->stationFilter(), ECP_OFF);
        QCOMPARE(pPrefs->extDisplaySettings().nBacklightValue, 4);
        QCOMPARE(pPrefs->rfConfig(), qMakePair(RFCom::Europe, 1));
        QCOMPARE(describe(pPrefs->values())[QStringLiteral("tempo")], QString(kDefaultTempo));
        QCOMPARE(pPrefs->audioStartLongMinimalTime(), 3000);
        QCOMPARE(readFileBytes(QStringLiteral("settings.dat")), fileBefore);

        // The template writer's form: no beeps.
        QDomDocument out;
        QDomElement parent = out.createElement(QStringLiteral("SystemPreferencies"));
        // The template form written with false holds three children and no BeepSettings.
        QCOMPARE(pPrefs->writeXml(out, parent, false), Status::Success);
        QVERIFY(parent.firstChildElement(QStringLiteral("BeepSettings")).isNull());
        QCOMPARE(parent.childNodes().count(), 3);
    }

    void unitTexts_data()
    {
        QTest::addColumn<int>("system");
        QTest::addColumn<int>("unit"); // both units of the system in force
        QTest::addColumn<QString>("distance");
        QTest::addColumn<QString>("speed");

        QTest::newRow("metric 0") << 0 << 0 << "m" << "m/s";
        QTest::newRow("metric 1") << 0 << 1 << "km" << "km/h";
        QTest::newRow("imperial 0") << 1 << 0 << "mi" << "mph";
        QTest::newRow("imperial 1") << 1 << 1 << "yd" << "yd/s";
        // Values the settings file cannot hold are refused: the units in force
        // (the default metric ones) stay.
        QTest::newRow("metric unit 2") << 0 << 2 << "m" << "m/s";
        QTest::newRow("imperial unit -1") << 1 << -1 << "m" << "m/s";
        QTest::newRow("system 2") << 2 << 0 << "m" << "m/s";
    }

    void unitTexts()
    {
        QFETCH(int, system);
        QFETCH(int, unit);
        QFETCH(QString, distance);
        QFETCH(QString, speed);
        TSystemSettings s = pPrefs->values();
        s.eSystem = static_cast<TMeassurementSystem>(system);
        s.eMetricDistance = static_cast<TMetricDistanceUnit>(unit);
        s.eMetricSpeed = static_cast<TMetricSpeedUnit>(unit);
        s.eImperialDistance = static_cast<TImperialDistanceUnit>(unit);
        s.eImperialSpeed = static_cast<TImperialSpeedUnit>(unit);
        // writable marks rows the writer can express, e.g. system 1 with unit 0.
        const bool writable = system >= 0 && system <= 1 && unit >= 0 && unit <= 1;
        // Taken before the call: the arguments of one comparison run in no fixed order.
        const bool changed = !(s == pPrefs->values());
        // A save needs both a writable value and a real change. For example, the "metric 0" row
        // matches the defaults, so setValues returns false and logs nothing.
        QCOMPARE(pPrefs->setValues(s), writable && changed);
        // The first unit the writer meets that it cannot express.
        const QString refused = system < 0 || system > 1 ? QStringLiteral("System value %1").arg(system)
                                                         : QStringLiteral("value %1").arg(unit);
        QUENDAL_VERIFY_LOGGED(*pDir, writable ? QStringList() : refusedSave(refused));
        QCOMPARE(pPrefs->distanceUnitText(), distance);
        QCOMPARE(pPrefs->speedUnitText(), speed);
        QCOMPARE(pPrefs->distanceUnitLabel(), "[" + distance + "]");
        // The static forms name any pair; one outside the system's units is "-".
        QCOMPARE(SystemPreferencies::distanceUnitText(system, unit), writable ? distance : QStringLiteral("-"));
        QCOMPARE(SystemPreferencies::speedUnitText(system, unit), writable ? speed : QStringLiteral("-"));
    }

    void failedSavesKeepTheFileAndLogAFailure()
    {
        // A first valid save makes the good file the failed saves below must leave intact.
        QVERIFY(pPrefs->setRFChannel(2));
        const QByteArray good = readFileBytes(QStringLiteral("settings.dat"));
        QVERIFY(!good.isEmpty());
        QUENDAL_VERIFY_LOGGED(*pDir, {});

        // A unit value the writer cannot express: the setter refuses it, keeps
        // the stored values and announces them; the file stays as it was.
        QSignalSpy spy(pPrefs, &SystemPreferencies::onSystemPreferenciesUpdate_signal);
        const TSystemSettings stored = pPrefs->values();
        TSystemSettings s = stored;
        s.eMetricSpeed = static_cast<TMetricSpeedUnit>(7);
        // Speed unit 7 is refused. The stored values stay, but one signal still announces them.
        // Three lines follow, at least one of them an F line naming settings.dat.
        QVERIFY(!pPrefs->setValues(s));
        QVERIFY(pPrefs->values() == stored);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(readFileBytes(QStringLiteral("settings.dat")), good);
        QStringList logged = pDir->takeErrors();
        QStringList failures = failureLines(logged);
        QVERIFY2(!failures.isEmpty(), "no F line for a refused save");
        QVERIFY(failures.first().contains(QStringLiteral("settings.dat")));
        QCOMPARE(logged.size(), 3);
        QVERIFY(logged.first().contains(QStringLiteral("MetricSpeed value 7 cannot be written")));
        QVERIFY(logged.last().contains(QStringLiteral("settings not stored")));

        // A file that cannot be replaced: the channel is not kept, and says so.
        QVERIFY(QFile::remove(QStringLiteral("settings.dat")));
        // A folder under the file's name makes every later write fail.
        QVERIFY(QDir().mkdir(QStringLiteral("settings.dat")));
        QVERIFY(!pPrefs->setRFChannel(3));
        QCOMPARE(pPrefs->rfConfig().second, 2);
        QVERIFY(!pPrefs->setMeasurementSystem(Imperial));
        QVERIFY(pPrefs->isMetric());
        // 1 from the refused unit plus 1 for each failing setter: each announces the unchanged
        // values.
        QCOMPARE(spy.count(), 3);
        logged = pDir->takeErrors();
        failures = failureLines(logged);
        QVERIFY2(!failures.isEmpty(), "no F line for an unwritable file");
        // Per setter: the file, the save, and the values not stored.
        QCOMPARE(failures.size(), 4);
        QCOMPARE(logged.size(), 6);
        QCOMPARE(logged.filter(QStringLiteral("settings not stored")).size(), 2);
        // An empty file name fails with a single line of its own.
        QCOMPARE(pPrefs->writeFile(QString(), true), Status::Failure);
        QUENDAL_VERIFY_LOGGED(*pDir, {QStringLiteral("settings not saved: no file name")});
    }

    void writerRefusesRadioValuesItCannotReadBack_data()
    {
        QTest::addColumn<int>("norm");
        QTest::addColumn<int>("channel");
        QTest::newRow("norm 7") << 7 << 0;
        QTest::newRow("norm -1") << -1 << 0;
        QTest::newRow("channel 4") << 0 << 4;
        QTest::newRow("channel -1") << 0 << -1;
    }

    void writerRefusesRadioValuesItCannotReadBack()
    {
        QFETCH(int, norm);
        QFETCH(int, channel);
        QVERIFY(pPrefs->setRFChannel(2));
        const QByteArray good = readFileBytes(QStringLiteral("settings.dat"));
        TSystemSettings s = pPrefs->values();
        s.eRFNorm = static_cast<RFCom::TRFCountryNorm>(norm);
        s.nRFChannel = channel;
        // The block setter leaves ranges to its callers; the writer refuses such
        // values, so they are not kept.
        QVERIFY(!pPrefs->setValues(s));
        QUENDAL_VERIFY_LOGGED(*pDir, refusedSave(QStringLiteral("radio norm %1 / channel %2").arg(norm).arg(channel)));
        QCOMPARE(pPrefs->rfConfig().second, 2);
        QCOMPARE(readFileBytes(QStringLiteral("settings.dat")), good);

        // A later valid change saves again.
        QVERIFY(pPrefs->setRFNorm(RFCom::India));
        QVERIFY(pPrefs->setRFChannel(1));
        QVERIFY(readFileBytes(QStringLiteral("settings.dat")) != good);
        pPrefs->load();
        QCOMPARE(pPrefs->rfConfig(), qMakePair(RFCom::India, 1));
    }

    void brokenSettingsFileFallsBackToDefaultsAndStays_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("logged"); // the reader's error line, before the copy's
        QTest::newRow("not XML") << QByteArray("<SystemPreferencies><RFConfig Norm=")
                                 << "cannot parse settings.dat: Premature end of document";
        QTest::newRow("empty") << QByteArray() << "cannot parse settings.dat: Premature end of document";
        // The file parses, but its bad channel fails the whole read. The minimal time 10 in the
        // same file is not taken either.
        QTest::newRow("channel out of range")
            << QByteArray("<SystemPreferencies><BeepSettings AudioStart_Long_MinimalTime=\"10\"/>"
                          "<RFConfig Norm=\"India\" Channel=\"4\"/></SystemPreferencies>")
            << "RFConfig: bad channel \"4\"";
    }

    void brokenSettingsFileFallsBackToDefaultsAndStays()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, logged);
        QVERIFY(pPrefs->setRFNorm(RFCom::China));
        // The defaults are the current values with the norm set back to 0, since China was the
        // only change.
        const QMap<QString, QString> defaults = [&] {
            QMap<QString, QString> m = describe(pPrefs->values());
            m[QStringLiteral("norm")] = QStringLiteral("0");
            return m;
        }();
        // The broken bytes are written and a fresh instance loads them. The load must fall back to
        // defaults, emit once and leave settings.dat byte for byte as written.
        QVERIFY(writeFileBytes(QStringLiteral("settings.dat"), content));
        delete pPrefs;
        pPrefs = SystemPreferencies::instance();
        QSignalSpy spy(pPrefs, &SystemPreferencies::onSystemPreferenciesUpdate_signal);
        pPrefs->load();
        QUENDAL_VERIFY_LOGGED(*pDir, {logged, QStringLiteral("a copy is kept as settings.dat.bad")});
        QCOMPARE(spy.count(), 1);
        QCOMPARE(describe(pPrefs->values()), defaults);
        QCOMPARE(readFileBytes(QStringLiteral("settings.dat")), content);
        // The first change replaces the file only once a copy of it is kept.
        QVERIFY(pPrefs->setRFChannel(2));
        QCOMPARE(readFileBytes(QStringLiteral("settings.dat.bad")), content);
        QVERIFY(readFileBytes(QStringLiteral("settings.dat")) != content);
    }

    void deletingTheOwnerLetsAFreshInstanceBeCreated()
    {
        delete pPrefs;
        auto* owner = new QObject;
        // With an owner, the singleton becomes its child. instance() without an argument returns
        // that same object.
        pPrefs = SystemPreferencies::instance(owner);
        QCOMPARE(SystemPreferencies::instance(), pPrefs);
        QCOMPARE(pPrefs->parent(), owner);
        // Deleting the owner deletes the instance as its child. pPrefs dangles until the next line
        // replaces it with a fresh, parentless instance.
        delete owner;
        pPrefs = SystemPreferencies::instance();
        QVERIFY(pPrefs->parent() == nullptr);
        pPrefs->load();
        QVERIFY(pPrefs->isMetric());
    }

    void speedsUseTheUnitsInForce()
    {
        TSystemSettings s = pPrefs->values();
        s.eMetricDistance = Metres;
        s.eMetricSpeed = KilometresPerHour;
        s.eImperialDistance = Yards;
        s.eImperialSpeed = YardsPerSecond;
        pPrefs->setValues(s);
        // The results fit a distance divided by a time, scaled by 3.6 for km/h. 1 over 1 gives 3.6
        // km/h, which is 3600 in thousandths, and 100 over 10 gives 36.
        QCOMPARE(computeSpeedMilli(1.0, 1.0), 3600);
        QCOMPARE(computeSpeed(100.0, 10.0), 36.0);
        pPrefs->setMeasurementSystem(Imperial);
        // In yards per second, 100 over 8 is 12.5, or 12500 in thousandths.
        QCOMPARE(computeSpeedMilli(100.0, 8.0), 12500);
        QCOMPARE(computeSpeed(100.0, 8.0), 12.5);
        QCOMPARE(computeSpeed(0.0, 8.0), 0.0);
        // A zero time gives 0, the same as a zero distance.
        QCOMPARE(computeSpeedMilli(100.0, 0.0), 0);
    }
};

// Runs the slots under a core application, with no GUI.
QTEST_GUILESS_MAIN(TestSystemPreferencies)
#include "tst_systempreferencies.moc"
