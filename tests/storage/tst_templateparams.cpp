/*
 * Unit tests for TemplateParams, the record of one training course: setters with their limits and
 * modified mark, reset, gate ids across the ten slots, slot positions per run type, segment sums,
 * the remaining distance, filling a missing segment and reshaping a course to a new gate count.
 * Each test builds its own record, so no state passes between tests. The helpers write counts and
 * slots straight into the public fields, bypassing the setters, so rows can hold zero gates or
 * counts above the table. Each _data function fills a table that QFETCH and QTEST read back, row
 * by row, in the test of the same name.
 */
#include "templateparams.h"

#include <QtTest>

// The template record: setter limits, derived course values, and that a record
// whose counts were written directly (as a file or the editor may) never makes an
// operation reach past the ten slots or divide by zero.
class TestTemplateParams : public QObject
{
    Q_OBJECT

private:
    // A course of the given gate count and run type with the given segment distances.
    static TemplateParams course(int gates, Training::TRunType eRunType, const QList<int>& distances,
                                 int total = -1, int laps = 1)
    {
        TemplateParams t;
        t.nrOfStation = gates; // directly: rows also cover counts the setter refuses
        t.runType = eRunType;
        // The default of -1 is what the distance rows use for a course with no total set.
        t.totalDistance = total;
        t.lapRunNrOfLaps = laps;
        // Bounded by MaxStations so a row listing too many distances cannot write past the table;
        // slots not listed keep their default distance of -1.
        for (int i = 0; i < distances.size() && i < TemplateParams::MaxStations; ++i)
            t.stations[i].distance = distances.at(i);
        return t;
    }

    // "id/distance" of each used slot, e.g. "0/30 1/-1 9/-1".
    static QString slotsText(const TemplateParams& t)
    {
        QStringList parts;
        // Walks nrOfStation rather than the whole table, so only used slots appear; the rows that
        // call this keep the count within ten.
        for (int i = 0; i < t.nrOfStation; ++i)
            parts << QStringLiteral("%1/%2").arg(t.gateId(i)).arg(t.distance(i));
        return parts.join(QLatin1Char(' '));
    }

    // A course of the run type from "id/distance" slots; slots behind it stay empty.
    static TemplateParams fromSlots(Training::TRunType eRunType, const QString& text)
    {
        TemplateParams t;
        t.runType = eRunType;
        // SkipEmptyParts makes empty text give zero slots and lets doubled spaces pass.
        const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Set directly, without the setter's range check, so rows can start from any count.
        t.nrOfStation = parts.size();
        for (int i = 0; i < parts.size(); ++i) {
            const QStringList pair = parts.at(i).split(QLatin1Char('/'));
            // Narrowed to a byte; "255" in the text gives the empty id that gateId reports after
            // construction or reset.
            t.stations[i].id = static_cast<uint8_t>(pair.at(0).toInt());
            t.stations[i].distance = pair.at(1).toInt();
        }
        return t;
    }

private slots:
    void constructionAndReset()
    {
        TemplateParams t(QStringLiteral("data/templates"));
        QCOMPARE(t.folder, QStringLiteral("data/templates"));
        QCOMPARE(t.totalDistance, -1);
        QCOMPARE(t.lapRunNrOfLaps, 1);
        QCOMPARE(t.normalStartResetTimeout, 2000);
        // 255 marks a slot with no gate id, and -1 a slot with no distance.
        QCOMPARE(t.gateId(0), 255);
        QCOMPARE(t.distance(9), -1);

        // Every field is changed first so the checks after reset() show which ones it clears and
        // which it keeps.
        t.setName(QStringLiteral("Sprint"));
        t.setNote(QStringLiteral("note"));
        t.setNrOfStation(4);
        t.setNrOfRuns(6);
        t.setGateId(2, 7);
        t.setDistance(1, 30);
        t.setTempo(5, 7.5f);
        t.setStartType(Training::StartType_Flying);
        t.setRunType(Training::RunType_Lap);
        t.setLapRunNrOfLaps(3);
        t.setAudioEnabled(true);
        t.setTotalDistance(400);
        t.setRestTime(90);
        t.reset();

        // reset() keeps totalDistance, restTime and folder; the lap count returns to 1, not 0.
        QCOMPARE(t.totalDistance, 400);
        QCOMPARE(t.restTime, 90);
        QCOMPARE(t.folder, QStringLiteral("data/templates"));
        QVERIFY(t.name.isEmpty() && t.note.isEmpty() && t.picture.isEmpty());
        QCOMPARE(t.nrOfStation, 0);
        QCOMPARE(t.nrOfRuns, 0);
        QCOMPARE(t.lapRunNrOfLaps, 1);
        QCOMPARE(t.startType, Training::StartType_None);
        QCOMPARE(t.runType, Training::RunType_None);
        QVERIFY(!t.audioEnabled);
        QCOMPARE(t.gateId(2), 255);
        QCOMPARE(t.distance(1), -1);
        // speed starts at 0 so the -1 below proves that tempo() writes its out value even when it
        // returns false.
        float speed = 0;
        QVERIFY(!t.tempo(5, speed));
        QCOMPARE(speed, -1.0f);
    }

    void setterLimits()
    {
        TemplateParams t;
        // A distance of 0 or above 10000 is accepted (returns true) but stored as -1, clearing the
        // slot; 10000 itself is kept.
        QVERIFY(t.setDistance(3, 0));
        QCOMPARE(t.distance(3), -1);
        QVERIFY(t.setDistance(3, 10001));
        QCOMPARE(t.distance(3), -1);
        QVERIFY(t.setDistance(3, 10000));
        QCOMPARE(t.distance(3), 10000);
        // Only an index past the ten slots makes setDistance return false.
        QVERIFY(!t.setDistance(10, 50));
        QCOMPARE(t.distance(10), -1);

        float speed = 0;
        // For tempo the highest accepted index is 248; 249 is refused on both set and get.
        QVERIFY(t.setTempo(248, 6.5f));
        QVERIFY(t.tempo(248, speed));
        QCOMPARE(speed, 6.5f);
        QVERIFY(!t.setTempo(249, 6.5f));
        QVERIFY(!t.tempo(249, speed));
        QCOMPARE(speed, -1.0f);
        // A tempo of 0 is accepted yet reads back as unset: false and -1.
        QVERIFY(t.setTempo(10, 0.0f));
        QVERIFY(!t.tempo(10, speed));
        QCOMPARE(speed, -1.0f);

        QVERIFY(t.setNrOfStation(4));
        // Refused counts leave the earlier value, so nrOfStation is still 4 afterwards.
        QVERIFY(!t.setNrOfStation(0));
        QVERIFY(!t.setNrOfStation(11));
        QCOMPARE(t.nrOfStation, 4);
        QVERIFY(t.setNrOfStation(10));

        QVERIFY(!t.setGateId(10, 3));
        // Out of the table gateId returns -1, unlike the 255 of an empty slot inside it.
        QCOMPARE(t.gateId(10), -1);

        // Lap counts below 1 are held at 1.
        t.setLapRunNrOfLaps(0);
        QCOMPARE(t.lapRunNrOfLaps, 1);
        t.setLapRunNrOfLaps(-4);
        QCOMPARE(t.lapRunNrOfLaps, 1);
    }

    void modifiedMark()
    {
        TemplateParams t;
        t.setModified(false);
        QVERIFY(t.setNrOfStation(1) && t.isModified());
        t.setModified(false);
        // Setters that write the value already held leave the mark clear: count 1 again, an empty
        // name, and distance 0, which would be stored as the -1 the slot already has.
        t.setNrOfStation(1);
        t.setName(QString());
        t.setDistance(0, 0); // already -1
        QVERIFY(!t.isModified());
        t.setTempo(0, 3.0f);
        QVERIFY(t.isModified());
        t.setModified(false);
        t.setTotalDistance(100);
        t.setRunType(Training::RunType_Common);
        t.setNrOfStation(2);
        t.setModified(false);
        // With two gates and a total of 100 the single segment takes the total (see the fill
        // rows); the call reports true yet is expected to leave the mark clear.
        QVERIFY(t.fillMissingDistance());
        QVERIFY(!t.isModified());
    }

    void gateIdsAcrossTheSlots()
    {
        TemplateParams t;
        t.setNrOfStation(3);
        t.setGateId(1, 5);
        // setGateId accepts a slot past the used count of three.
        t.setGateId(6, 9); // beyond the used slots
        QCOMPARE(t.indexOfGateId(5), 1);
        // The search covers only the used slots, so id 9 in slot 6 is not found here, while
        // clearGateId below does find and clear it.
        QCOMPARE(t.indexOfGateId(9), -1);
        QVERIFY(t.clearGateId(9));
        QCOMPARE(t.gateId(6), 255);
        QVERIFY(!t.clearGateId(9));

        t.setGateId(4, 5);
        // With id 5 in slots 1 and 4, only slot 1, the first holder, is cleared.
        QVERIFY(t.clearGateId(5)); // only the first holder
        QCOMPARE(t.gateId(1), 255);
        QCOMPARE(t.gateId(4), 5);

        TemplateParams empty;
        empty.setGateId(0, 1);
        QCOMPARE(empty.indexOfGateId(1), -1); // no used slot
        empty.nrOfStation = 25;                // written directly: the search stays in the table
        // With the count at 25 the search still stops at ten slots: slot 0 holds 1 and slot 1
        // holds 255, so the first match is 1.
        QCOMPARE(empty.indexOfGateId(255), 1);
    }

    void positionOfSlot_data()
    {
        QTest::addColumn<int>("gates");
        QTest::addColumn<int>("runType");
        QTest::addColumn<int>("slot");
        QTest::addColumn<int>("position");
        const int common = Training::RunType_Common;
        const int lap = Training::RunType_Lap;
        // Expected positions: the start is 0, an intermediate slot keeps its index, the finish of
        // a common or shuttle run is 9, and an index outside the course gives 255.
        QTest::newRow("start") << 4 << common << 0 << 0;
        QTest::newRow("intermediate") << 4 << common << 2 << 2;
        QTest::newRow("finish") << 4 << common << 3 << 9;
        QTest::newRow("beyond the course") << 4 << common << 4 << 255;
        // A lap run has no finish, so its last slot keeps its own index.
        QTest::newRow("lap run last slot") << 4 << lap << 3 << 3;
        QTest::newRow("shuttle finish") << 2 << int(Training::RunType_Shuttle) << 1 << 9;
        QTest::newRow("negative index") << 4 << common << -1 << 255;
        QTest::newRow("no gates") << 0 << common << 0 << 255;
        QTest::newRow("ten gates finish") << 10 << common << 9 << 9;
        // A count of 12 is read as ten slots: slot 9 is then the finish and slot 10 lies outside.
        QTest::newRow("count past the table, slot 9") << 12 << common << 9 << 9;
        QTest::newRow("count past the table, slot 10") << 12 << common << 10 << 255;
    }

    void positionOfSlot()
    {
        QFETCH(int, gates);
        QFETCH(int, runType);
        QFETCH(int, slot);
        QFETCH(int, position);
        TemplateParams t = course(gates, static_cast<Training::TRunType>(runType), {});
        QCOMPARE(t.positionOfSlot(slot), position);
    }

    // The one rule of which gate counts each run type can be measured with, and
    // the positions its slots then take: the editor's limit, the record's check
    // and the stations all follow it.
    void gateCountsOfEachRunType_data()
    {
        QTest::addColumn<int>("runType");
        QTest::addColumn<int>("gates");
        QTest::addColumn<bool>("measurable");
        QTest::addColumn<int>("maxGates");
        QTest::addColumn<QString>("positions");
        const int common = Training::RunType_Common;
        const int shuttle = Training::RunType_Shuttle;
        const int lap = Training::RunType_Lap;
        // A single gate in a common run is not measurable; its only slot stands at the finish, 9.
        QTest::newRow("common, one gate") << common << 1 << false << 10 << "9";
        QTest::newRow("common, two gates") << common << 2 << true << 10 << "0 9";
        QTest::newRow("common, ten gates") << common << 10 << true << 10 << "0 1 2 3 4 5 6 7 8 9";
        // Eleven gates exceed the maximum of 10; the positions cover only the first ten slots
        // because of the qMin below.
        QTest::newRow("common, eleven gates") << common << 11 << false << 10 << "0 1 2 3 4 5 6 7 8 9";
        QTest::newRow("shuttle, one gate") << shuttle << 1 << false << 10 << "9";
        QTest::newRow("shuttle, ten gates") << shuttle << 10 << true << 10 << "0 1 2 3 4 5 6 7 8 9";
        // A lap run allows at most nine gates and needs at least one.
        QTest::newRow("lap, no gate") << lap << 0 << false << 9 << "";
        QTest::newRow("lap, one gate") << lap << 1 << true << 9 << "0";
        QTest::newRow("lap, nine gates") << lap << 9 << true << 9 << "0 1 2 3 4 5 6 7 8";
        // The tenth gate would stand at the finish, which a lap run has not.
        QTest::newRow("lap, ten gates") << lap << 10 << false << 9 << "0 1 2 3 4 5 6 7 8 255";
        // With no or an unknown run type the maximum is 0, yet positions still follow the common
        // pattern, giving "0 1 9" for three gates.
        QTest::newRow("no run type") << int(Training::RunType_None) << 3 << false << 0 << "0 1 9";
        QTest::newRow("unknown run type") << 7 << 3 << false << 0 << "0 1 9";
    }

    void gateCountsOfEachRunType()
    {
        QFETCH(int, runType);
        QFETCH(int, gates);
        QFETCH(bool, measurable);
        TemplateParams t = course(gates, static_cast<Training::TRunType>(runType), {});
        // A flying start is set so that isUsableCourse here depends on the gate count alone.
        t.startType = Training::StartType_Flying;
        QCOMPARE(TemplateParams::isMeasurableGateCount(runType, gates), measurable);
        QCOMPARE(t.isUsableCourse(), measurable);
        QTEST(TemplateParams::maxGateCount(runType), "maxGates");
        // A single gate, and only that, leaves no run type but the lap run.
        QCOMPARE(TemplateParams::isLapRunOnlyGateCount(gates), gates == 1);
        QStringList lPositions;
        // qMin keeps the loop inside the ten slots for rows whose count is larger.
        for (int i = 0; i < qMin(gates, int(TemplateParams::MaxStations)); ++i)
            lPositions << QString::number(t.positionOfSlot(i));
        QTEST(lPositions.join(QLatin1Char(' ')), "positions");
        // Without a start type no course is usable.
        t.startType = Training::StartType_None;
        QVERIFY(!t.isUsableCourse());
    }

    void distances_data()
    {
        QTest::addColumn<int>("gates");
        QTest::addColumn<int>("runType");
        QTest::addColumn<QList<int>>("distances");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("laps");
        QTest::addColumn<int>("sum");
        QTest::addColumn<int>("remaining");
        const int common = Training::RunType_Common;
        const int lap = Training::RunType_Lap;
        // Three gates have two segments, slots 0 and 1, so slot 2's -1 does not count: 30 + 40 =
        // 70, and 100 - 70 leaves 30.
        QTest::newRow("last slot not part of the course")
            << 3 << common << QList<int>{30, 40, -1} << 100 << 1 << 70 << 30;
        // A missing segment makes both the sum and the remaining distance -1.
        QTest::newRow("missing segment") << 3 << common << QList<int>{30, -1, 50} << 100 << 1 << -1 << -1;
        // A sum equal to the total leaves nothing, which is reported as -1.
        QTest::newRow("total too short") << 3 << common << QList<int>{30, 40} << 70 << 1 << 70 << -1;
        QTest::newRow("no total") << 3 << common << QList<int>{30, 40} << -1 << 1 << 70 << -1;
        // One gate in a common run has no segment: the sum is 0 and the remaining distance -1.
        QTest::newRow("one gate common") << 1 << common << QList<int>{50} << 100 << 1 << 0 << -1;
        // For a lap run the total is split per lap, 1200 / 3 = 400; with one gate the remaining
        // distance is that lap length, even when the slot has no distance (next row).
        QTest::newRow("one gate lap") << 1 << lap << QList<int>{400} << 1200 << 3 << 400 << 400;
        QTest::newRow("one gate lap, no distance") << 1 << lap << QList<int>{-1} << 1200 << 3 << -1 << 400;
        // Three gates in a lap run: 1200 / 3 = 400 per lap, minus 100 + 100 leaves 200.
        QTest::newRow("lap course per lap") << 3 << lap << QList<int>{100, 100} << 1200 << 3 << 200 << 200;
        // A lap count of 0 or below divides as 1, so 400 / 1 - 400 still gives 400 with one gate
        // and no division by zero.
        QTest::newRow("zero laps count as one") << 1 << lap << QList<int>{400} << 400 << 0 << 400 << 400;
        QTest::newRow("negative laps count as one") << 3 << lap << QList<int>{100, 100} << 400 << -2 << 200 << 200;
        QTest::newRow("no gates") << 0 << common << QList<int>{} << 100 << 1 << 0 << -1;
        // Fifteen gates are read as ten slots with nine segments: 9 × 10 = 90, and 200 - 90 = 110.
        QTest::newRow("count past the table")
            << 15 << common << QList<int>{10, 10, 10, 10, 10, 10, 10, 10, 10, 10} << 200 << 1 << 90 << 110;
        // Two segments of 2000000000 would overflow an int; both values are then -1.
        QTest::newRow("sum beyond int") << 3 << common << QList<int>{2000000000, 2000000000} << 100 << 1 << -1 << -1;
    }

    void distances()
    {
        QFETCH(int, gates);
        QFETCH(int, runType);
        QFETCH(QList<int>, distances);
        QFETCH(int, total);
        QFETCH(int, laps);
        QFETCH(int, sum);
        QFETCH(int, remaining);
        const TemplateParams t = course(gates, static_cast<Training::TRunType>(runType), distances, total, laps);
        QCOMPARE(t.sumOfDistances(), sum);
        QCOMPARE(t.remainingDistance(), remaining);
    }

    void fillMissingDistance_data()
    {
        QTest::addColumn<int>("gates");
        QTest::addColumn<int>("runType");
        QTest::addColumn<QList<int>>("distances");
        QTest::addColumn<int>("total");
        QTest::addColumn<bool>("filled");
        QTest::addColumn<QList<int>>("after");
        const int common = Training::RunType_Common;
        // Four gates give three segments: 100 - (30 + 20) = 50 goes into the one missing slot.
        QTest::newRow("one missing") << 4 << common << QList<int>{30, -1, 20} << 100 << true << QList<int>{30, 50, 20};
        // With two segments missing the share is unknown, so nothing is filled.
        QTest::newRow("two missing") << 4 << common << QList<int>{30, -1, -1} << 100 << false << QList<int>{30, -1, -1};
        QTest::newRow("lap run") << 4 << int(Training::RunType_Lap) << QList<int>{30, -1, 20} << 100 << false
                                 << QList<int>{30, -1, 20};
        // The known segments already reach the total (60 + 40 = 100), so there is nothing to fill.
        QTest::newRow("sum not below total") << 4 << common << QList<int>{60, -1, 40} << 100 << false
                                             << QList<int>{60, -1, 40};
        // With two gates the single segment is set to the total, replacing the 30 already there.
        QTest::newRow("two gates take the total") << 2 << int(Training::RunType_Shuttle) << QList<int>{30} << 100
                                                  << true << QList<int>{100};
        QTest::newRow("two gates already equal") << 2 << common << QList<int>{100} << 100 << false << QList<int>{100};
        QTest::newRow("no total") << 4 << common << QList<int>{30, -1, 20} << -1 << false << QList<int>{30, -1, 20};
        // Thirty gates are read as ten slots with segments in slots 0 to 8: 100 - 8 × 10 = 20 goes
        // into slot 8, and slot 9 keeps its 10.
        QTest::newRow("count past the table") << 30 << common << QList<int>{10, 10, 10, 10, 10, 10, 10, 10, -1, 10}
                                              << 100 << true << QList<int>{10, 10, 10, 10, 10, 10, 10, 10, 20, 10};
    }

    void fillMissingDistance()
    {
        QFETCH(int, gates);
        QFETCH(int, runType);
        QFETCH(QList<int>, distances);
        QFETCH(int, total);
        QFETCH(bool, filled);
        QFETCH(QList<int>, after);
        TemplateParams t = course(gates, static_cast<Training::TRunType>(runType), distances, total);
        QCOMPARE(t.fillMissingDistance(), filled);
        for (int i = 0; i < after.size(); ++i)
            QCOMPARE(t.distance(i), after.at(i));
    }

    void reshapeCourse_data()
    {
        QTest::addColumn<int>("runType");
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("gates");
        QTest::addColumn<int>("lapDistance");
        QTest::addColumn<bool>("done");
        QTest::addColumn<QString>("after");
        const int common = Training::RunType_Common;
        const int shuttle = Training::RunType_Shuttle;
        const int lap = Training::RunType_Lap;
        const int none = Training::RunType_None;

        QTest::newRow("common grows: finish moves up, new slot takes its index")
            << common << "0/30 1/40 9/-1" << 4 << 200 << true << "0/30 1/40 2/-1 9/-1";
        QTest::newRow("common shrinks: finish moves down, its segment goes")
            << common << "0/30 1/40 2/50 9/-1" << 2 << 200 << true << "0/30 9/-1";
        QTest::newRow("segment behind the new last gate goes")
            << common << "0/30 1/40 2/50 9/60" << 3 << 200 << true << "0/30 1/40 9/-1";
        QTest::newRow("shuttle grows") << shuttle << "0/100 9/-1" << 3 << 200 << true << "0/100 1/-1 9/-1";
        // A lap run has no finish id, so the new slot 2 simply takes id 2.
        QTest::newRow("lap run has no finish id") << lap << "0/400 1/-1" << 3 << 200 << true << "0/400 1/-1 2/-1";
        QTest::newRow("typed id is kept") << common << "0/-1 5/-1 9/-1" << 4 << 200 << true
                                          << "0/-1 5/-1 2/-1 9/-1";
        QTest::newRow("own index held by another gate: no id")
            << common << "0/-1 2/-1 9/-1" << 4 << 200 << true << "0/-1 2/-1 255/-1 9/-1";
        QTest::newRow("id taken meanwhile by the one gate is given up")
            << lap << "0/200 0/-1 9/-1" << 3 << 200 << true << "0/200 1/-1 2/-1";
        QTest::newRow("ten gates") << common << "0/-1 9/-1" << 10 << 200 << true
                                   << "0/-1 1/-1 2/-1 3/-1 4/-1 5/-1 6/-1 7/-1 8/-1 9/-1";
        QTest::newRow("one gate: id 0 and the lap distance")
            << common << "3/30 0/40 9/-1" << 1 << 200 << true << "0/200";
        // A lap distance of 0 is out of range, as in setDistance, so the slot stays at -1.
        QTest::newRow("one gate, lap distance out of range") << lap << "0/30 1/-1" << 1 << 0 << true << "0/-1";
        // With no run type only the count changes; the new slot keeps the empty id 255.
        QTest::newRow("no run type: only the count")
            << none << "255/-1 255/-1" << 3 << 200 << true << "255/-1 255/-1 255/-1";
        // Refused counts return false and leave every slot as it was.
        QTest::newRow("no gates refused") << common << "0/30 9/-1" << 0 << 200 << false << "0/30 9/-1";
        QTest::newRow("past the table refused") << common << "0/30 9/-1" << 11 << 200 << false << "0/30 9/-1";
        QTest::newRow("lap run: nine gates") << lap << "0/400 1/-1" << 9 << 200 << true
                                             << "0/400 1/-1 2/-1 3/-1 4/-1 5/-1 6/-1 7/-1 8/-1";
        // Ten gates exceed the lap run's maximum of nine.
        QTest::newRow("lap run: a tenth gate refused") << lap << "0/400 1/-1" << 10 << 200 << false << "0/400 1/-1";
    }

    void reshapeCourse()
    {
        QFETCH(int, runType);
        QFETCH(QString, before);
        QFETCH(int, gates);
        QFETCH(int, lapDistance);
        TemplateParams t = fromSlots(static_cast<Training::TRunType>(runType), before);
        QTEST(t.reshapeCourse(gates, lapDistance), "done");
        QTEST(slotsText(t), "after");
        // reshapeCourse must not change the run type the record already has.
        QCOMPARE(t.runType, static_cast<Training::TRunType>(runType)); // the caller's choice
    }

    void freeGateIds_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("slot");
        QTest::addColumn<bool>("free");
        // Course "0 5 9".
        QTest::newRow("unused id") << 3 << -1 << true;
        QTest::newRow("held id") << 5 << -1 << false;
        QTest::newRow("held by another slot") << 5 << 0 << false;
        // An id counts as free for the slot that already holds it.
        QTest::newRow("held by the slot itself") << 5 << 1 << true;
        // Id 9 is held by slot 2, the finish.
        QTest::newRow("highest id") << 9 << 1 << false;
        QTest::newRow("negative") << -1 << -1 << false;
        // Ids outside 0 to 9 are never free.
        QTest::newRow("above the radio range") << 10 << -1 << false;
        // 259 narrowed to a byte would be 3, which is free here; the row expects false, so the id
        // must be checked before any narrowing.
        QTest::newRow("wraps to a free byte") << 259 << -1 << false;
    }

    void freeGateIds()
    {
        QFETCH(int, id);
        QFETCH(int, slot);
        // Every row checks against the same course, ids 0, 5 and 9 in slots 0 to 2.
        const TemplateParams t = fromSlots(Training::RunType_Common, QStringLiteral("0/-1 5/-1 9/-1"));
        QTEST(t.isFreeGateId(id, slot), "free");
    }
};

// Runs the tests under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestTemplateParams)
#include "tst_templateparams.moc"
