/*
 * Exercises the shared helper functions through Qt's data-driven tests: time text, speed and
 * distance conversion between metric and imperial units, conversions between type codes and their
 * texts, clamping, folder and file checks, file-name cleaning, and body measures. Each _data slot
 * fills a table whose columns the slot of the same name fetches by name and type, so a column
 * renamed or retyped in one must change in the other. Tests that touch files first create a
 * TestWorkDir and then work with paths relative to it.
 */
#include "helpers.h"
#include "testworkdir.h"

#include <QDir>
#include <QtTest>

#include <limits>

class TestHelpers : public QObject
{
    Q_OBJECT

private slots:
    // Below 60000 ms formatTime gives seconds with an s unit, and from 60000 ms on it gives
    // minutes:seconds with min. formatClockTime always shows minutes:seconds.milliseconds with
    // minutes of at least two digits, and it does not take showMs, so only round changes it.
    void formatsTimes_data()
    {
        QTest::addColumn<int>("ms");
        QTest::addColumn<bool>("showMs");
        QTest::addColumn<bool>("round");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("clock");

        QTest::newRow("zero") << 0 << true << false << "0.000 s" << "00:00.000";
        QTest::newRow("3 s") << 3000 << true << false << "3.000 s" << "00:03.000";
        QTest::newRow("last second form") << 59999 << true << false << "59.999 s" << "00:59.999";
        QTest::newRow("first minute form") << 60000 << true << false << "1:00.000 min" << "01:00.000";
        QTest::newRow("1:01.234") << 61234 << true << false << "1:01.234 min" << "01:01.234";
        QTest::newRow("1:01.234 cut to tenths") << 61234 << true << true << "1:01.200 min" << "01:01.200";
        // Rounding cuts to tenths and never carries: 9999 ms gives 9.900, not 10.000, and 61234 ms
        // above gives 1:01.200.
        QTest::newRow("tenths never round up") << 9999 << true << true << "9.900 s" << "00:09.900";
        // Without milliseconds the seconds are cut, not rounded: 9876 ms shows as 9 s.
        QTest::newRow("9.876 without ms") << 9876 << false << false << "9 s" << "00:09.876";
        QTest::newRow("minutes without ms") << 754321 << false << false << "12:34 min" << "12:34.321";
        QTest::newRow("12 minutes, no padding") << 754321 << true << false << "12:34.321 min" << "12:34.321";
        QTest::newRow("clock past two digits") << 6000000 << true << false << "100:00.000 min" << "100:00.000";
        QTest::newRow("negative seconds") << -1500 << true << false << "-1.500 s" << "-00:01.500";
        // Rounding cuts toward zero for negative times too: -250 ms becomes -0.200 s, and the
        // minus sign stays even below one second.
        QTest::newRow("negative below one second") << -250 << true << true << "-0.200 s" << "-00:00.200";
        QTest::newRow("negative minutes") << -61234 << false << false << "-1:01 min" << "-01:01.234";
        // The size of the lowest int, 2147483648 ms, is 35791 minutes (2147460000 ms) plus 23648
        // ms, so the expected text shows that taking the sign off does not overflow.
        QTest::newRow("int minimum") << std::numeric_limits<int>::min() << true << false << "-35791:23.648 min"
                                     << "-35791:23.648";
    }

    void formatsTimes()
    {
        QFETCH(int, ms);
        QFETCH(bool, showMs);
        QFETCH(bool, round);
        QFETCH(QString, time);
        QFETCH(QString, clock);
        QCOMPARE(formatTime(ms, showMs, round), time);
        QCOMPARE(formatClockTime(ms, round), clock);
    }

    // Columns: distance in the given unit, time in seconds, unit system, distance unit, speed
    // unit, the expected speed, and the expected speed in thousandths as an int.
    void computesSpeeds_data()
    {
        using namespace SpeedUnits;
        QTest::addColumn<double>("distance");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<int>("system");
        QTest::addColumn<int>("distanceUnit");
        QTest::addColumn<int>("speedUnit");
        QTest::addColumn<double>("speed");
        QTest::addColumn<int>("milli");

        // Metric rows: 100 m in 10 s is 10 m/s, which times 3.6 gives 36 km/h; 0.1 km is the same
        // 100 m.
        QTest::newRow("m m/s") << 100.0 << 10.0 << Metric << Metre << MetrePerSecond << 10.0 << 10000;
        QTest::newRow("m km/h") << 100.0 << 10.0 << Metric << Metre << KmPerHour << 36.0 << 36000;
        QTest::newRow("km m/s") << 0.1 << 10.0 << Metric << Kilometre << MetrePerSecond << 10.0 << 10000;
        QTest::newRow("km km/h") << 0.1 << 10.0 << Metric << Kilometre << KmPerHour << 36.0 << 36000;
        // Imperial rows: 1760 yd make a mile, so 1760 yd in an hour is 1 mph, and 1 mile in 360 s
        // is 10 mph.
        QTest::newRow("yd yd/s") << 100.0 << 8.0 << Imperial << Yard << YardPerSecond << 12.5 << 12500;
        QTest::newRow("yd mph") << 1760.0 << 3600.0 << Imperial << Yard << MilePerHour << 1.0 << 1000;
        QTest::newRow("mi yd/s") << 1.0 << 1760.0 << Imperial << Mile << YardPerSecond << 1.0 << 1000;
        QTest::newRow("mi mph") << 1.0 << 360.0 << Imperial << Mile << MilePerHour << 10.0 << 10000;
        // An unknown distance or speed unit gives plain distance over time with no conversion: 100
        // / 8 = 12.5 here, and 0.1 / 10 = 0.01 in the next row.
        QTest::newRow("unknown unit is d/t") << 100.0 << 8.0 << Metric << 7 << MetrePerSecond << 12.5 << 12500;
        QTest::newRow("large distance, unknown speed unit is d/t") << 0.1 << 10.0 << Imperial << Mile << 7 << 0.01 << 10;
        // An unknown system is treated as metric: 100 m in 10 s still gives 36 km/h.
        QTest::newRow("unknown system is metric") << 100.0 << 10.0 << 5 << Metre << KmPerHour << 36.0 << 36000;
        // The rounded 1000/3600 factor puts these a hair below the whole number.
        QTest::newRow("1 m in 1 s km/h") << 1.0 << 1.0 << Metric << Metre << KmPerHour << 3.6 << 3600;
        QTest::newRow("1 km in 1 s km/h") << 1.0 << 1.0 << Metric << Kilometre << KmPerHour << 3600.0 << 3600000;
        QTest::newRow("1 yd in 1 s mph") << 1.0 << 1.0 << Imperial << Yard << MilePerHour << 3600.0 / 1760.0 << 2045;
        QTest::newRow("10 m in 2.7 s km/h") << 10.0 << 2.7 << Metric << Metre << KmPerHour << 13.333333333333334
                                            << 13333;
        QTest::newRow("zero distance") << 0.0 << 10.0 << Metric << Metre << KmPerHour << 0.0 << 0;
        // Zero time gives 0 rather than an infinite speed.
        QTest::newRow("zero time") << 100.0 << 0.0 << Imperial << Mile << MilePerHour << 0.0 << 0;
        // Thousandths beyond the int range are held at its limits: 1e9 times 1000 in either
        // direction becomes INT_MAX or INT_MIN.
        QTest::newRow("above int range") << 1e9 << 1.0 << Metric << Metre << MetrePerSecond << 1e9
                                         << std::numeric_limits<int>::max();
        QTest::newRow("below int range") << -1e9 << 1.0 << Metric << Metre << MetrePerSecond << -1e9
                                         << std::numeric_limits<int>::min();
        QTest::newRow("negative truncates toward zero") << -10.0 << 3.0 << Metric << Metre << MetrePerSecond
                                                        << -10.0 / 3.0 << -3333;
    }

    void computesSpeeds()
    {
        QFETCH(double, distance);
        QFETCH(double, seconds);
        QFETCH(int, system);
        QFETCH(int, distanceUnit);
        QFETCH(int, speedUnit);
        QFETCH(double, speed);
        QFETCH(int, milli);
        const double computed = computeSpeed(distance, seconds, system, distanceUnit, speedUnit);
        // The tolerance is relative to the expected speed but never tighter than 1e-9 absolute,
        // and a failure prints the computed value to 17 digits.
        QVERIFY2(qAbs(computed - speed) <= 1e-9 * qMax(1.0, qAbs(speed)), qPrintable(QString::number(computed, 'g', 17)));
        QCOMPARE(computeSpeedMilli(distance, seconds, system, distanceUnit, speedUnit), milli);
    }

    // What the engine measures a course's plausibility by: every unit in metres.
    void convertsDistancesToMetres_data()
    {
        using namespace SpeedUnits;
        QTest::addColumn<int>("system");
        QTest::addColumn<int>("distanceUnit");
        QTest::addColumn<double>("metres"); // for a distance of 30
        QTest::newRow("metres") << Metric << Metre << 30.0;
        QTest::newRow("kilometres") << Metric << Kilometre << 30000.0;
        // A yard is 0.9144 m and a mile 1609.344 m, so 30 yd = 27.432 m and 30 mi = 48280.32 m.
        QTest::newRow("yards") << Imperial << Yard << 27.432;
        QTest::newRow("miles") << Imperial << Mile << 48280.32;
    }

    void convertsDistancesToMetres()
    {
        QFETCH(int, system);
        QFETCH(int, distanceUnit);
        QFETCH(double, metres);
        const double computed = distanceInMetres(30.0, system, distanceUnit);
        // Every expected value here is positive, so a purely relative tolerance is enough.
        QVERIFY2(qAbs(computed - metres) <= 1e-9 * metres, qPrintable(QString::number(computed, 'g', 17)));
    }

    void convertsTypeTexts()
    {
        QString out = QStringLiteral("untouched");
        // The ...ToText functions return whether the code is known and write out only then: after
        // the failures below, out still reads untouched.
        QVERIFY(startTypeToText(1, out));
        QCOMPARE(out, QStringLiteral("flying"));
        QVERIFY(runTypeToText(2, out));
        QCOMPARE(out, QStringLiteral("lap"));
        QVERIFY(stationFilterToText(1, out));
        QCOMPARE(out, QStringLiteral("ECP_OFF"));
        out = QStringLiteral("untouched");
        QVERIFY(!startTypeToText(2, out));
        QVERIFY(!runTypeToText(-1, out));
        QVERIFY(!stationFilterToText(2, out));
        QCOMPARE(out, QStringLiteral("untouched"));

        int n = 99;
        QString text = QStringLiteral(" Lap ");
        // The textTo... functions trim whitespace and ignore case; textToRunType also rewrites the
        // text in its lower-case form, so " Lap " becomes "lap".
        QVERIFY(textToRunType(text, n));
        QCOMPARE(n, 2);
        QCOMPARE(text, QStringLiteral("lap"));
        text = QStringLiteral("laps");
        // A failed run type or start type sets the number to -1.
        QVERIFY(!textToRunType(text, n));
        QCOMPARE(n, -1);
        text = QStringLiteral("\tFLYING\n");
        QVERIFY(textToStartType(text, n));
        QCOMPARE(n, 1);
        text = QStringLiteral("static");
        QVERIFY(!textToStartType(text, n));
        QCOMPARE(n, -1);
        text = QStringLiteral("ecp_off");
        QVERIFY(textToStationFilter(text, n));
        QCOMPARE(n, 1);
        text = QStringLiteral(" ECP_On ");
        QVERIFY(textToStationFilter(text, n));
        QCOMPARE(n, 0);
        n = 5;
        text = QStringLiteral("1");
        // A failed station filter instead leaves 0, not -1 and not the 5 it held before.
        QVERIFY(!textToStationFilter(text, n));
        QCOMPARE(n, 0);
    }

    void clampsValues()
    {
        uint v = 3;
        // clampValue changes its argument in place and keeps both bounds inclusive: 3 rises to 5,
        // 11 falls to 10, and 7 stays.
        clampValue(v, 5, 10);
        QCOMPARE(v, 5u);
        v = 11;
        clampValue(v, 5, 10);
        QCOMPARE(v, 10u);
        v = 7;
        clampValue(v, 5, 10);
        QCOMPARE(v, 7u);
    }

    void foldersAndFiles()
    {
        TestWorkDir dir;
        QVERIFY(!QDir(QStringLiteral("data")).exists());
        // ensureFolder makes both missing levels in one call.
        QVERIFY(ensureFolder(QStringLiteral("data/players")));
        QVERIFY(QDir(QStringLiteral("data/players")).exists());
        QVERIFY(ensureFolder(QStringLiteral("data/players"))); // existing: left alone
        QVERIFY(writeFileBytes(QStringLiteral("data/players/a.plr"), "x"));
        QVERIFY(isExistingFile(QStringLiteral("data/players/a.plr")));
        // isExistingFile is false for a folder as well as for a missing name, and isFileInFolder
        // is likewise false for a subfolder's name.
        QVERIFY(!isExistingFile(QStringLiteral("data/players")));
        QVERIFY(!isExistingFile(QStringLiteral("data/players/b.plr")));
        QVERIFY(isFileInFolder(QStringLiteral("data/players"), QStringLiteral("a.plr")));
        QVERIFY(!isFileInFolder(QStringLiteral("data"), QStringLiteral("players")));
    }

    void linksTakeTheName()
    {
        // A free name is one a save may create: a link there, even one
        // pointing nowhere, would send the file out of the folder.
        TestWorkDir dir;
        QVERIFY(ensureFolder(QStringLiteral("trainings")));
        QVERIFY(writeFileBytes(QStringLiteral("outside/kept.trn"), "x"));
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("outside/kept.trn")), QStringLiteral("trainings/a.trn")));
        // Nothing was ever written at outside/new.trn, so b.trn is a link pointing nowhere, yet it
        // still counts as a taken name.
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("outside/new.trn")), QStringLiteral("trainings/b.trn")));
        QVERIFY(isFileInFolder(QStringLiteral("trainings"), QStringLiteral("a.trn")));
        QVERIFY(isFileInFolder(QStringLiteral("trainings"), QStringLiteral("b.trn")));
        QVERIFY(!isFileInFolder(QStringLiteral("trainings"), QStringLiteral("c.trn")));
    }

    void cleansFileNameParts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("part");

        const QString sEmoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // one character, two UTF-16 units
        QTest::newRow("validator's characters kept") << QString::fromUtf8("Sprint 30-m_\xC3\x84" "2")
                                                     << QString::fromUtf8("Sprint 30-m_\xC3\x84" "2");
        QTest::newRow("dot inside kept") << "v1.2" << "v1.2";
        QTest::newRow("empty stays empty") << "" << "";
        QTest::newRow("separators") << "a/b\\c" << "a_b_c";
        // Every .. becomes one _ and every separator becomes one _, so ../../up turns into four
        // underscores before up.
        QTest::newRow("parent folders") << "../../up" << "____up";
        QTest::newRow("..") << ".." << "_";
        // Dots pair up from the left: ... leaves one _ for the pair, and the lone dot after it is
        // kept.
        QTest::newRow("...") << "..." << "_.";
        QTest::newRow(".") << "." << "_";
        QTest::newRow("characters Windows refuses") << "a<b>c:d\"e|f?g*h" << "a_b_c_d_e_f_g_h";
        // Each of the five control characters becomes a single _.
        QTest::newRow("control characters") << QString::fromUtf8("a\tb\nc\x01" "d\x7F" "e\xC2\x85") << "a_b_c_d_e_";
        QTest::newRow("very long") << QString(300, QLatin1Char('x')) << QString(MaxFileNamePartBytes, QLatin1Char('x'));
        // 3 bytes each in UTF-8: 33 fit into 100 bytes.
        QTest::newRow("very long, letters of three bytes")
            << QString(50, QChar(0x8A9E)) << QString(33, QChar(0x8A9E));
        // 1 + 24 x 4 bytes fit; the 25th would pass the limit, and a pair is never split.
        QTest::newRow("very long, characters of two units") << QStringLiteral("a") + sEmoji.repeated(30)
                                                            << QStringLiteral("a") + sEmoji.repeated(24);
        // The part ends as 99 letters plus one _ standing for the two dots, with no dot left at
        // its end.
        QTest::newRow("long name cut before its dots") << QString(99, QLatin1Char('x')) + QStringLiteral("..")
                                                       << QString(99, QLatin1Char('x')) + QStringLiteral("_");
    }

    void cleansFileNameParts()
    {
        QFETCH(QString, text);
        QFETCH(QString, part);
        const QString cleaned = safeFileNamePart(text);
        QCOMPARE(cleaned, part);
        // Whatever came in, what goes out names one file in its folder.
        QVERIFY(cleaned.toUtf8().size() <= MaxFileNamePartBytes);
        // An empty part is let through here because isBareFileName rejects the empty name, as its
        // own table shows.
        QVERIFY(cleaned.isEmpty() || isBareFileName(cleaned));
    }

    void recognisesBareFileNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("bare");

        QTest::newRow("person's picture") << "Picture_ff.jpg" << true;
        QTest::newRow("template's picture") << "1700000000000.png" << true;
        // A leading dot on its own is accepted; only . and .. themselves, and any .. inside a
        // name, are refused.
        QTest::newRow("hidden file") << ".png" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow(".") << "." << false;
        QTest::newRow("..") << ".." << false;
        QTest::newRow("parent folder") << "../x.png" << false;
        QTest::newRow("dots inside") << "a..png" << false;
        QTest::newRow("slash") << "pictures/x.png" << false;
        QTest::newRow("backslash") << "pictures\\x.png" << false;
        // A drive prefix is refused, as are both kinds of separator and an absolute path.
        QTest::newRow("drive") << "C:x.png" << false;
        QTest::newRow("absolute") << "/etc/passwd" << false;
    }

    void recognisesBareFileNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, bare);
        QCOMPARE(isBareFileName(name), bare);
    }

    void convertsBodyMeasures_data()
    {
        QTest::addColumn<int>("cm");
        QTest::addColumn<int>("feet");
        QTest::addColumn<int>("inches");
        QTest::addColumn<int>("cmBack");

        // Both directions cut rather than round: 180 cm / 2.54 = 70.87 in gives 5 ft 10 in, and 70
        // in * 2.54 = 177.8 gives 177 cm, so a round trip can come back lower.
        QTest::newRow("180 cm") << 180 << 5 << 10 << 177;
        QTest::newRow("183 cm") << 183 << 6 << 0 << 182;
        QTest::newRow("0 cm") << 0 << 0 << 0 << 0;
    }

    void convertsBodyMeasures()
    {
        QFETCH(int, cm);
        QFETCH(int, feet);
        QFETCH(int, inches);
        QFETCH(int, cmBack);
        // Both outputs start at -1, so a conversion that leaves either one unwritten fails the
        // comparison.
        int f = -1;
        int i = -1;
        cmToFeetInches(cm, f, i);
        QCOMPARE(f, feet);
        QCOMPARE(i, inches);
        QCOMPARE(feetInchesToCm(f, i), cmBack);
    }

    void convertsFeetInchesAndWeights()
    {
        QCOMPARE(feetInchesToCm(6, 0), 182);
        // 71 in * 2.54 = 180.34 cm, which is cut to 180.
        QCOMPARE(feetInchesToCm(5, 11), 180);
        // QCOMPARE on floats compares fuzzily, so the pound value need only agree to float
        // precision, and converting it back yields 80 again.
        QCOMPARE(kgToLbs(80.0f), 176.36981f);
        QCOMPARE(lbsToKg(176.36981f), 80.0f);
    }
};

QTEST_MAIN(TestHelpers)
#include "tst_helpers.moc"
