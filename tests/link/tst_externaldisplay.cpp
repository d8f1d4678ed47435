// The external display: time digits, backlight byte, the four frames, one frame
// per 500 ms with the rest queued in order, and the measuring-state latch.

#include <externaldisplay.h>
#include <systempreferencies.h>

#include "servicesfixture.h"
#include "testworkdir.h"

#include <QSignalSpy>
#include <QtTest>

using RFCom::TExtDisplayData;

namespace {

// A ceiling for waits on a state, never a pace: each wait ends as soon as its
// state holds, so only a failing test spends it.
constexpr int kStateWaitMs = 20000;

// The nine bytes of a frame as hex, in wire order.
QString bytes(const TExtDisplayData& d)
{
    QByteArray a;
    a.append(char(d.nCommand));
    for (quint8 digit : d.aDigits)
        a.append(char(digit));
    a.append(char(d.nMask)).append(char(d.nBacklight));
    return QString::fromLatin1(a.toHex());
}

QStringList shown(const QSignalSpy& spy)
{
    QStringList l;
    for (const QList<QVariant>& args : spy)
        l << bytes(args.at(0).value<TExtDisplayData>());
    return l;
}

} // namespace

class TestExternalDisplay : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void timeDigits_data();
    void timeDigits();
    void backlightByte_data();
    void backlightByte();
    void startAndStopArePaced();
    void measuringStateLatch();
    void settingsChangeResetsWithNewBacklight();
};

void TestExternalDisplay::initTestCase()
{
    qRegisterMetaType<TExtDisplayData>("RFCom::TExtDisplayData");
}

void TestExternalDisplay::timeDigits_data()
{
    QTest::addColumn<quint32>("time");
    QTest::addColumn<QByteArray>("digits");
    QTest::newRow("zero") << 0u << QByteArray::fromHex("000000000000");
    QTest::newRow("1:23.456") << 83456u << QByteArray::fromHex("000102030405");
    QTest::newRow("59:59.999") << 3599999u << QByteArray::fromHex("050905090909");
    QTest::newRow("100 min") << 6000000u << QByteArray::fromHex("0a0000000000");
    // Far beyond any run, the tens of minutes stop at the largest byte, never wrap.
    QTest::newRow("uint max") << 0xFFFFFFFFu << QByteArray::fromHex("ff0204070209");
}

void TestExternalDisplay::timeDigits()
{
    QFETCH(quint32, time);
    quint8 digits[6] = {};
    ExternalDisplay::timeDigits(time, digits);
    QTEST(QByteArray(reinterpret_cast<const char*>(digits), 6), "digits");
}

void TestExternalDisplay::backlightByte_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("byte");
    QTest::newRow("on 10") << true << 10 << 0xFF;
    QTest::newRow("off 10") << false << 10 << 0x7F;
    QTest::newRow("on 1") << true << 1 << 0x8C;
    QTest::newRow("off 5") << false << 5 << 63;
    QTest::newRow("on 8") << true << 8 << (0x80 | 101);
    QTest::newRow("off 0") << false << 0 << 0x00;
    // A level out of range must not reach the on/off bit.
    QTest::newRow("off 11") << false << 11 << 0x7F;
    QTest::newRow("off -3") << false << -3 << 0x00;
}

void TestExternalDisplay::backlightByte()
{
    QFETCH(bool, enabled);
    QFETCH(int, level);
    SystemPreferences::TExtDisplaySettings s;
    s.bBacklightEnabled = enabled;
    s.nBacklightValue = level;
    QTEST(int(ExternalDisplay::backlightByte(s)), "byte");
}

void TestExternalDisplay::startAndStopArePaced()
{
    ExternalDisplay display;
    display.onExtDisplaySettingsChange_slot({ true, 10 });
    QSignalSpy spy(&display, &ExternalDisplay::onExtDisplayShow_signal);

    // The reset frame went out at once; these two wait for the next ticks.
    display.onStartMeassurement_slot(1234);
    display.onStopMeassurement_slot(83456);
    QCOMPARE(spy.count(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, kStateWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 2, kStateWaitMs);
    QCOMPARE(shown(spy), (QStringList { "04000000000100" "3f0a", "01000102030405" "3fff" }));

    // A quiet display sends the start frame at once.
    ExternalDisplay fresh;
    QSignalSpy freshSpy(&fresh, &ExternalDisplay::onExtDisplayShow_signal);
    fresh.onStartMeassurement_slot(0);
    fresh.onStopMeassurement_slot(1000);
    QCOMPARE(freshSpy.count(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(freshSpy.count(), 2, kStateWaitMs);
    QCOMPARE(shown(freshSpy).last(), QStringLiteral("01000000010000" "3f00"));
}

void TestExternalDisplay::measuringStateLatch()
{
    ExternalDisplay display;
    QSignalSpy spy(&display, &ExternalDisplay::onExtDisplayShow_signal);
    const QString reset = QStringLiteral("02010101010101" "0000");
    const QString zero = QStringLiteral("01000000000000" "3f0a");

    // Measuring announced twice shows zero time once; ready, not ready and ready
    // again are one kind and reset once; an unknown state forgets the latch.
    for (int state : { 3, 3, 2, 1, 2, 3, 0, 3, 7, 2 })
        display.onMeassuringStateChange_slot(Training::TMeassuringState(state));
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 5, kStateWaitMs);
    QCOMPARE(shown(spy), (QStringList { zero, reset, zero, zero, reset }));
}

void TestExternalDisplay::settingsChangeResetsWithNewBacklight()
{
    servicesfixture::GuardedWorkDir dir;
    QObject owner;
    SystemPreferencies* prefs = SystemPreferencies::instance(&owner);
    prefs->load();
    prefs->setExtDisplaySettings({ false, 5 });

    ExternalDisplay display;
    QSignalSpy spy(&display, &ExternalDisplay::onExtDisplayShow_signal);
    display.initialize();
    QCOMPARE(display.backlight(), quint8(63));
    prefs->setExtDisplaySettings({ true, 1 });
    display.onSystemPreferenciesUpdate_slot();
    QCOMPARE(display.backlight(), quint8(0x8C));
    display.onStopMeassurement_slot(0);
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 3, kStateWaitMs);
    QCOMPARE(shown(spy), (QStringList { "02010101010101" "003f", "02010101010101" "008c", "01000000000000" "3f8c" }));
}

QTEST_GUILESS_MAIN(TestExternalDisplay)
#include "tst_externaldisplay.moc"
