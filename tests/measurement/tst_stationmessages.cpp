/*
 * Exercises the station protocol with data-driven Qt tests. Station data reports are built by the
 * stationData and notResponding frame helpers and decoded by StationMessage_StationData; beep
 * signals are encoded by Station::beepMessage and compared byte by byte; the position tables and
 * the StationConnectionStates mask are probed at in-range, gap and out-of-range indices. Each
 * _data slot fills rows that its paired slot reads with QFETCH, so column names and types must
 * match on both sides. No state is shared between slots: every check builds its own message.
 */
#include "station.h"
#include "stationconnectionstates.h"
#include "stationframes.h"
#include "stationmessage_stationdata.h"

#include <QtTest>

using namespace stationframes;

typedef QVector<quint8> Bytes;
typedef QVector<qint16> Intervals;

class TestStationMessages : public QObject
{
    Q_OBJECT
private slots:
    void decodeIntervals_data();
    void decodeIntervals();
    void decodeFlags_data();
    void decodeFlags();
    void wrongLengthOrCodeIsNotDecoded();
    void specialCodesCompareEqual();
    void beepCommand_data();
    void beepCommand();
    void positionTables_data();
    void positionTables();
    void connectionMask();
};

void TestStationMessages::decodeIntervals_data()
{
    QTest::addColumn<Bytes>("codes");
    QTest::addColumn<quint8>("flagsB");
    QTest::addColumn<Intervals>("intervals");
    QTest::addColumn<bool>("overflow");
    QTest::addColumn<quint32>("endTime"); // the stamp is 10000

    // Covered first: the pair (127, 128) is complete, (628, -2) is not.
    QTest::newRow("code steps and specials") << Bytes{127, 128, 253, 254, 255} << quint8(0)
                                             << Intervals{127, 128, 628, -2, -1, -2, -2, -2, -2, -2} << true
                                             << quint32(10000 + 127 + 128);
    // Overflow is reported because B_Overflow is set in flags byte B, even though no code is
    // special. The first interval is covered, so the pair (10, 20) is complete: 10000 + 10 + 20 =
    // 10030.
    QTest::newRow("overflow flag alone") << Bytes{10, 20} << B_Overflow << Intervals{10, 20, -2, -2, -2, -2, -2, -2, -2, -2}
                                         << true << quint32(10030);
    // 200 = 128 + 4 * 72 = 416; the pair (50, 254) is incomplete.
    QTest::newRow("covered first, incomplete pair") << Bytes{100, 200, 50, 254} << quint8(0)
                                                    << Intervals{100, 416, 50, -2, -2, -2, -2, -2, -2, -2} << false
                                                    << quint32(10000 + 100 + 416);
    // With the first interval uncovered and its code 254 (decoded -2), the end time stays 0.
    // inheritEndTime in specialCodesCompareEqual fills such a report in later.
    QTest::newRow("uncovered first, first code none") << Bytes{254, 30} << B_FirstUncovered
                                                      << Intervals{-2, 30, -2, -2, -2, -2, -2, -2, -2, -2} << false
                                                      << quint32(0);
    // d0 and the pairs (d1, d2) .. (d7, d8); d9 has no partner: 1 + 2 + ... + 9.
    QTest::newRow("uncovered first, all regular") << Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10} << B_FirstUncovered
                                                  << Intervals{1, 2, 3, 4, 5, 6, 7, 8, 9, 10} << false
                                                  << quint32(10000 + 45);
    // Covered first, the ten codes pair up as (d0, d1) .. (d8, d9), so all of them count: 1 + ...
    // + 10 = 55, against 45 when d0 is uncovered.
    QTest::newRow("covered first, all regular") << Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10} << quint8(0)
                                                << Intervals{1, 2, 3, 4, 5, 6, 7, 8, 9, 10} << false
                                                << quint32(10000 + 55);
}

// Decodes a report from station 7 stamped 10000, using each row's codes and flags byte B, and
// reads intervals 0..9 one at a time. Index 10 lies past the ten codes and must read -1.
// bFirstIntervalCovered must be the inverse of the B_FirstUncovered bit.
void TestStationMessages::decodeIntervals()
{
    QFETCH(Bytes, codes);
    QFETCH(quint8, flagsB);
    QFETCH(Intervals, intervals);
    QFETCH(bool, overflow);
    QFETCH(quint32, endTime);

    // From the calls in this file, the argument order of stationData is station id, stamp, codes,
    // flags A, flags B, and then battery and RFID bytes.
    const StationMessage_StationData sReport(stationData(7, 10000, codes, 0, flagsB));
    QVERIFY(sReport.bValid);
    QCOMPARE(sReport.nStationID, station::TStationID(7));
    QCOMPARE(sReport.nTimeStamp, 10000u);
    Intervals lDecoded;
    for (uint i = 0; i < 10; ++i)
        lDecoded << sReport.interval(i);
    QCOMPARE(lDecoded, intervals);
    QCOMPARE(sReport.interval(10), qint16(-1));
    QCOMPARE(sReport.bOverflow, overflow);
    QCOMPARE(sReport.bFirstIntervalCovered, !(flagsB & B_FirstUncovered));
    QCOMPARE(sReport.nEndTime, endTime);
}

void TestStationMessages::decodeFlags_data()
{
    QTest::addColumn<quint8>("flagsA");
    QTest::addColumn<quint8>("battery");
    QTest::addColumn<Bytes>("rfid");
    QTest::addColumn<int>("beepState");
    QTest::addColumn<quint16>("voltage");
    QTest::addColumn<QString>("batteryFlags"); // charging formatting low temperature
    QTest::addColumn<bool>("toggle");
    QTest::addColumn<bool>("covered");
    QTest::addColumn<quint64>("code");

    // Flags A 0x09 gives beep state 3 where 0x01 alone gives 2. The voltage grows 15 per battery
    // step from 3000: 3000 + 15 * 255 = 6825, 80 gives 4200, 1 gives 3015. The five RFID bytes
    // land most significant first above a zero low byte, so {1, 2, 3, 4, 5} becomes
    // 0x010203040500.
    QTest::newRow("beep held wins") << quint8(0x09) << quint8(0) << Bytes{1, 2, 3, 4, 5} << 3 << quint16(3000) << "0000"
                                    << false << false << Q_UINT64_C(0x010203040500);
    QTest::newRow("beep pending") << quint8(0x01) << quint8(255) << Bytes{0xFF, 0, 0, 0, 0x80} << 2 << quint16(6825)
                                  << "0000" << false << false << Q_UINT64_C(0xFF0000008000);
    QTest::newRow("idle, no flags") << quint8(0x00) << quint8(80) << Bytes{0, 0, 0, 0, 0} << 1 << quint16(4200)
                                    << "0000" << false << false << Q_UINT64_C(0);
    // 0xF6: toggle, covered, low, temperature, formatting, charging.
    QTest::newRow("all battery flags") << quint8(0xF6) << quint8(1) << Bytes{0, 0, 0, 0, 1} << 1 << quint16(3015)
                                       << "1111" << true << true << Q_UINT64_C(0x100);
    // The single bits 0x80 and 0x10 each set one flag, which places charging first and low battery
    // third in the batteryFlags string.
    QTest::newRow("charging only") << quint8(0x80) << quint8(1) << Bytes{0, 0, 0, 0, 0} << 1 << quint16(3015) << "1000"
                                   << false << false << Q_UINT64_C(0);
    QTest::newRow("low battery only") << quint8(0x10) << quint8(1) << Bytes{0, 0, 0, 0, 0} << 1 << quint16(3015)
                                      << "0010" << false << false << Q_UINT64_C(0);
}

// Decodes a report from station 3 stamped 1 that has no interval codes, so only flags A, the
// battery byte and the RFID bytes vary. The four battery flags are printed as digits and joined,
// so a single compare shows all of them.
void TestStationMessages::decodeFlags()
{
    QFETCH(quint8, flagsA);
    QFETCH(quint8, battery);
    QFETCH(Bytes, rfid);
    QFETCH(int, beepState);
    QFETCH(quint16, voltage);
    QFETCH(QString, batteryFlags);
    QFETCH(bool, toggle);
    QFETCH(bool, covered);
    QFETCH(quint64, code);

    const StationMessage_StationData sReport(stationData(3, 1, {}, flagsA, 0, battery, rfid));
    QCOMPARE(int(sReport.eBeepingState), beepState);
    QCOMPARE(sReport.sBatteryState.nVoltage, voltage);
    const QString sFlags = QString("%1%2%3%4")
                               .arg(sReport.sBatteryState.Charging)
                               .arg(sReport.sBatteryState.Formatting)
                               .arg(sReport.sBatteryState.BatteryLow)
                               .arg(sReport.sBatteryState.WrongTemperature);
    QCOMPARE(sFlags, batteryFlags);
    QCOMPARE(sReport.bRFIDToggle, toggle);
    QCOMPARE(sReport.bSensorActive, covered);
    QCOMPARE(sReport.nRFIDCode, code);
}

// A rejected frame still yields its station id, while the stamp and sensor state keep their
// defaults, even though A_SensorCovered was sent. A frame of another kind (notResponding) is also
// invalid but keeps its id. A default-constructed report has NoStationID.
void TestStationMessages::wrongLengthOrCodeIsNotDecoded()
{
    ser_com_messages::TMessage m = stationData(9, 5000, {100, 50}, A_SensorCovered);
    // Overwrites only the length that stationData set, so the length alone makes the frame wrong.
    m.nDataLength = 22;
    const StationMessage_StationData sShort(m);
    QVERIFY(!sShort.bValid);
    QCOMPARE(sShort.nStationID, station::TStationID(9));
    QCOMPARE(sShort.nTimeStamp, 0u);
    QVERIFY(!sShort.bSensorActive);

    const StationMessage_StationData sOther(notResponding(9));
    QVERIFY(!sOther.bValid);
    QCOMPARE(sOther.nStationID, station::TStationID(9));

    const StationMessage_StationData sDefault;
    QCOMPARE(sDefault.nStationID, station::NoStationID);
    QVERIFY(!sDefault.bValid);
}

// intervalsEqual treats codes 254 and 255 as equal: {10, 254, 255} matches {10, 255, 254}, even
// though they decode to -2 and -1, while 10 against 11 differs. inheritEndTime gives an open
// report the end of the earlier one: 1000 + 100 + 20 = 1120.
void TestStationMessages::specialCodesCompareEqual()
{
    const StationMessage_StationData a(stationData(1, 1, {10, 254, 255}));
    const StationMessage_StationData b(stationData(1, 1, {10, 255, 254}));
    const StationMessage_StationData c(stationData(1, 1, {11, 255, 254}));
    QVERIFY(a.intervalsEqual(b));
    QVERIFY(!a.intervalsEqual(c));

    StationMessage_StationData sOpen(stationData(1, 2000, {254}, 0, B_FirstUncovered));
    QCOMPARE(sOpen.nEndTime, 0u);
    sOpen.inheritEndTime(StationMessage_StationData(stationData(1, 1000, {100, 20})));
    QCOMPARE(sOpen.nEndTime, 1120u);
}

void TestStationMessages::beepCommand_data()
{
    QTest::addColumn<QVector<int>>("beep"); // frequency, time, on1, off1, on2, off2, on3, off3
    QTest::addColumn<Bytes>("data");

    // Byte 0 is the station id passed to beepMessage, and bytes 1..4 hold nTime big-endian. Per
    // the formula below, 1000 gives 250000 / 1000 - 1 = 249 = 0xF9. Each on/off pair shares one
    // byte, in tenths of a second in the high and low nibble: 300 and 200 give 0x32.
    QTest::newRow("clamped pulses") << QVector<int>{1000, 0x12345678, 300, 200, 0, 0, 1600, -5}
                                    << Bytes{5, 0x12, 0x34, 0x56, 0x78, 0xF9, 0x32, 0x00, 0xFF};
    // Per the formula, 100 would give 2499 and is held at 255, while 10000 would give 24 and is
    // raised to 30.
    QTest::newRow("low frequency") << QVector<int>{100, 1, 0, 0, 0, 0, 0, 0} << Bytes{5, 0, 0, 0, 1, 255, 0, 0, 0};
    QTest::newRow("high frequency") << QVector<int>{10000, 1, 0, 0, 0, 0, 0, 0} << Bytes{5, 0, 0, 0, 1, 30, 0, 0, 0};
    // 250000 / 1200 - 1 = 207; 750 ms is 7 tenths.
    QTest::newRow("short audio start") << QVector<int>{1200, 65000, 750, 0, 0, 0, 0, 0}
                                       << Bytes{5, 0, 0, 0xFD, 0xE8, 207, 0x70, 0, 0};
    QTest::newRow("cancel") << QVector<int>{1000, 1, 0, 0, 0, 0, 0, 0} << Bytes{5, 0, 0, 0, 1, 0xF9, 0, 0, 0};
}

// Copies all eight values into the signal and checks code 0x05, data length 9, receive counter 0
// and the nine bytes. aData is read up to index 24, and bytes 9 to 24 must stay zero.
void TestStationMessages::beepCommand()
{
    QFETCH(QVector<int>, beep);
    QFETCH(Bytes, data);

    station::TStationBeepSignal sBeep;
    sBeep.nFrequency = beep[0];
    sBeep.nTime = beep[1];
    sBeep.nTime1_ON = beep[2];
    sBeep.nTime1_OFF = beep[3];
    sBeep.nTime2_ON = beep[4];
    sBeep.nTime2_OFF = beep[5];
    sBeep.nTime3_ON = beep[6];
    sBeep.nTime3_OFF = beep[7];
    const ser_com_messages::TMessage m = Station::beepMessage(5, sBeep);
    QCOMPARE(m.nCode, quint8(0x05));
    QCOMPARE(m.nDataLength, quint8(9));
    QCOMPARE(m.nReceiveCounter, quint8(0));
    QCOMPARE(Bytes(m.aData, m.aData + 9), data);
    for (int i = 9; i < 25; ++i)
        QCOMPARE(m.aData[i], quint8(0));
}

// Both tables agree on 0..9 and 15, then diverge. 10 becomes station position 16 but has no
// training position (-1), 16 maps to training position 10, and 11, 255 and -1 give 255 and -1.
void TestStationMessages::positionTables_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("stationPosition");
    QTest::addColumn<int>("trainingPosition");

    QTest::newRow("start") << 0 << 0 << 0;
    QTest::newRow("gate 8") << 8 << 8 << 8;
    QTest::newRow("finish") << 9 << 9 << 9;
    QTest::newRow("10") << 10 << 16 << -1;
    QTest::newRow("11") << 11 << 255 << -1;
    QTest::newRow("15") << 15 << 15 << 15;
    QTest::newRow("16") << 16 << 255 << 10;
    QTest::newRow("255") << 255 << 255 << -1;
    // uint(-1) is 4294967295, far past both tables.
    QTest::newRow("negative") << -1 << 255 << -1;
}

void TestStationMessages::positionTables()
{
    QFETCH(int, n);
    QFETCH(int, stationPosition);
    QFETCH(int, trainingPosition);
    QCOMPARE(int(toStationPosition(uint(n))), stationPosition);
    QCOMPARE(int(toTrainingPosition(uint(n))), trainingPosition);
}

// set reports whether the position is accepted. Position_None and 12 are refused and leave the
// mask unchanged, and setting 3 and clearing it again leaves no bit behind.
void TestStationMessages::connectionMask()
{
    StationConnectionStates oStates;
    QVERIFY(oStates.set(station::Position_FinalGate, true));
    QCOMPARE(oStates.mask(), 1u << 10);
    QVERIFY(oStates.set(station::Position_LapGate, true));
    QVERIFY(oStates.set(3, true));
    QVERIFY(oStates.set(3, false));
    QCOMPARE(oStates.mask(), (1u << 10) | (1u << 15));
    QVERIFY(!oStates.set(station::Position_None, true));
    QVERIFY(!oStates.set(12, true));
    QCOMPARE(oStates.mask(), (1u << 10) | (1u << 15));

    bool bConnected = true;
    QVERIFY(oStates.get(0, bConnected));
    QVERIFY(!bConnected);
    // get(16) reads connected even though only bits 10 and 15 are set, so the argument of get is
    // not a bit number. get(255) is refused.
    QVERIFY(oStates.get(16, bConnected));
    QVERIFY(bConnected);
    QVERIFY(!oStates.get(255, bConnected));
    // allConnected sets all 32 bits, and clear empties the mask.
    QCOMPARE(StationConnectionStates::allConnected().mask(), 0xFFFFFFFFu);
    oStates.clear();
    QCOMPARE(oStates.mask(), 0u);
}

QTEST_GUILESS_MAIN(TestStationMessages)
#include "tst_stationmessages.moc"
