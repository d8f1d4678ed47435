// Receiver discovery: which ports are the receiver, the list of receivers and
// its announcements, the emulator's port named in the environment, and the
// watcher that notices the open port of a receiver pulled out.

#include "receiveremulator.h"
#include "servicesfixture.h"
#include "testworkdir.h"

#include <portremovalwatcher.h>
#include <receiverportsource.h>
#include <serialchecker.h>

#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// A ceiling for waits on a state, never a pace: each wait ends as soon as its
// state holds, so only a failing test spends it.
constexpr int kStateWaitMs = 20000;

TReceiverPort port(const QString& name, const QString& serial, const QString& manufacturer, quint16 vendor)
{
    TReceiverPort p;
    p.sPortName = name;
    p.sSerialNumber = serial;
    p.sManufacturer = manufacturer;
    p.sDescription = QStringLiteral("FT232R USB UART");
    p.nVendorId = vendor;
    return p;
}

// Ports present by hand; records what it was asked.
class SetPresence : public PortPresence
{
public:
    bool isPresent(const QString& sPortName) const override
    {
        asked.append(sPortName);
        return present.contains(sPortName);
    }
    QSet<QString> present;
    mutable QStringList asked;
};

QList<TSerialDevice> devicesOf(const QSignalSpy& spy, int i)
{
    return spy.at(i).at(0).value<QList<TSerialDevice>>();
}

} // namespace

class TestReceiverDiscovery : public QObject
{
    Q_OBJECT

private slots:
    void init() { pWorkDir = std::make_unique<servicesfixture::GuardedWorkDir>(); }
    void cleanup() { pWorkDir.reset(); }

    void receiverTest_data();
    void receiverTest();
    void listsAndAnnouncesReceivers();
    void listsTheEmulatorPortFromTheEnvironment();
    void watcherAsksOnlyForTheWatchedPort();
    void deviceNodePresence_data();
    void deviceNodePresence();
    void deviceNodeOfARealPort();

private:
    std::unique_ptr<servicesfixture::GuardedWorkDir> pWorkDir;
};

void TestReceiverDiscovery::receiverTest_data()
{
    QTest::addColumn<QString>("manufacturer");
    QTest::addColumn<int>("vendor");
    QTest::addColumn<bool>("receiver");
    QTest::newRow("FTDI by name") << "FTDI" << 0 << true;
    QTest::newRow("FTDI by vendor id") << "" << 0x0403 << true;
    QTest::newRow("name is case-sensitive") << "ftdi" << 0 << false;
    QTest::newRow("another chip") << "Prolific" << 0x067b << false;
    QTest::newRow("nothing known") << "" << 0 << false;
}

void TestReceiverDiscovery::receiverTest()
{
    QFETCH(QString, manufacturer);
    QFETCH(int, vendor);
    QTEST(ReceiverPortSource::isReceiver(port(QStringLiteral("/dev/ttyUSB0"), QStringLiteral("A1"), manufacturer,
                                              quint16(vendor))),
          "receiver");
}

void TestReceiverDiscovery::listsAndAnnouncesReceivers()
{
    auto source = std::make_shared<ListReceiverPortSource>();
    SerialChecker checker(nullptr, source);
    QSignalSpy updates(&checker, &SerialChecker::onUpdate);
    // The scans run in a thread of their own; each is awaited before the next.
    const auto scanned = [&checker] { return QTest::qWaitFor([&checker] { return !checker.isScanning(); }, 5000); };
    // The first scan, at construction, is not announced.
    QVERIFY(scanned());
    QCOMPARE(updates.count(), 0);

    // Nothing plugged in: a forced refresh still announces the empty list.
    checker.onForceUpdate();
    QVERIFY(scanned());
    QCOMPARE(updates.count(), 1);
    QVERIFY(devicesOf(updates, 0).isEmpty());

    source->setPorts({ port("/dev/ttyS0", "", "", 0), port("/dev/ttyUSB0", "A1", "FTDI", 0x0403),
                       port("/dev/ttyACM0", "X9", "Arduino", 0x2341), port("/dev/ttyUSB1", "B2", "", 0x0403) });
    checker.refresh(false);
    QVERIFY(scanned());
    QCOMPARE(updates.count(), 2);
    QCOMPARE(devicesOf(updates, 1),
             (QList<TSerialDevice> { { "/dev/ttyUSB0", "A1" }, { "/dev/ttyUSB1", "B2" } }));

    checker.refresh(false);  // the same list: no news
    QVERIFY(scanned());
    QCOMPARE(updates.count(), 2);
    checker.refresh(true);
    QVERIFY(scanned());
    QCOMPARE(updates.count(), 3);
    source->setPorts({ port("/dev/ttyUSB1", "B2", "FTDI", 0x0403), port("/dev/ttyUSB0", "A1", "FTDI", 0x0403) });
    checker.refresh(false);  // another order is a change
    QVERIFY(scanned());
    QCOMPARE(updates.count(), 4);

    QString portName = QStringLiteral("unchanged");
    QVERIFY(checker.findPortBySerial(QStringLiteral("A1"), portName));
    QCOMPARE(portName, QStringLiteral("/dev/ttyUSB0"));
    portName = QStringLiteral("unchanged");
    QVERIFY(!checker.findPortBySerial(QStringLiteral("Z0"), portName));
    QCOMPARE(portName, QStringLiteral("unchanged"));

    checker.clearDevices();  // silently
    QCOMPARE(updates.count(), 4);
    QVERIFY(!checker.findPortBySerial(QStringLiteral("A1"), portName));
}

void TestReceiverDiscovery::listsTheEmulatorPortFromTheEnvironment()
{
    ReceiverEmulator emulator;
    QVERIFY(emulator.open());
    const QByteArray previous = qgetenv(SystemReceiverPortSource::SimPortVariable);
    SystemReceiverPortSource source;

    qputenv(SystemReceiverPortSource::SimPortVariable, emulator.portName().toLocal8Bit());
    QList<TReceiverPort> listed = source.availablePorts();
    QVERIFY(!listed.isEmpty());
    QCOMPARE(listed.last().sPortName, emulator.portName());
    QCOMPARE(listed.last().sSerialNumber, QStringLiteral("SIM0"));
    QVERIFY(ReceiverPortSource::isReceiver(listed.last()));

    // A path that does not exist (the emulator has ended) is not listed.
    qputenv(SystemReceiverPortSource::SimPortVariable, QByteArray("/dev/quendal-no-such-port"));
    listed = source.availablePorts();
    for (const TReceiverPort& p : listed)
        QVERIFY(p.sPortName != QLatin1String("/dev/quendal-no-such-port"));

    if (previous.isNull())
        qunsetenv(SystemReceiverPortSource::SimPortVariable);
    else
        qputenv(SystemReceiverPortSource::SimPortVariable, previous);
}

void TestReceiverDiscovery::watcherAsksOnlyForTheWatchedPort()
{
    auto presence = std::make_shared<SetPresence>();
    presence->present = { "/dev/ttyUSB0", "/dev/ttyUSB1", "/dev/ttyS0" };
    PortRemovalWatcher watcher(nullptr, presence);
    QSignalSpy removed(&watcher, &PortRemovalWatcher::onPortRemoved_signal);

    // Nothing open: nothing looked at, whatever comes and goes.
    presence->present.remove("/dev/ttyS0");
    watcher.poll_slot();
    QVERIFY(!watcher.isActive());
    QVERIFY(presence->asked.isEmpty());

    // Other ports vanishing are none of its business.
    watcher.watch(QStringLiteral("/dev/ttyUSB0"), 20);
    QVERIFY(watcher.isActive());
    presence->present.remove("/dev/ttyUSB1");
    QTRY_VERIFY(presence->asked.size() >= 2);
    QCOMPARE(removed.count(), 0);
    QCOMPARE(QSet<QString>(presence->asked.begin(), presence->asked.end()), QSet<QString>({ "/dev/ttyUSB0" }));

    // The watched port vanishes: named once, then nothing is watched any more.
    presence->present.remove("/dev/ttyUSB0");
    QVERIFY(removed.wait(kStateWaitMs));
    QCOMPARE(removed.at(0).at(0).toString(), QStringLiteral("/dev/ttyUSB0"));
    QVERIFY(!watcher.isActive());
    presence->asked.clear();
    watcher.poll_slot();
    QTest::qWait(60);
    QCOMPARE(removed.count(), 1);
    QVERIFY(presence->asked.isEmpty());

    // A stop (the port closed) ends the watch before a removal is seen.
    watcher.watch(QStringLiteral("/dev/ttyUSB1"), 20);
    watcher.stop();
    watcher.poll_slot();
    QTest::qWait(60);
    QCOMPARE(removed.count(), 1);
}

void TestReceiverDiscovery::deviceNodePresence_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("path");
    QTest::newRow("full path") << "/dev/ttyUSB0" << "/dev/ttyUSB0";
    QTest::newRow("bare name as the platform lists it") << "ttyUSB0" << "/dev/ttyUSB0";
    QTest::newRow("pseudo-terminal as the serial port shortens it") << "pts/3" << "/dev/pts/3";
}

void TestReceiverDiscovery::deviceNodePresence()
{
    QFETCH(QString, port);
    QFETCH(QString, path);
    QCOMPARE(DeviceNodePresence::devicePath(port), path);
}

void TestReceiverDiscovery::deviceNodeOfARealPort()
{
    // The emulator's pseudo-terminal is there while it lives and gone after it.
    DeviceNodePresence presence;
    auto emulator = std::make_unique<ReceiverEmulator>();
    QVERIFY(emulator->open());
    const QString path = emulator->portName();
    QVERIFY(presence.isPresent(path));
    QVERIFY(presence.isPresent(path.mid(int(qstrlen("/dev/")))));
    emulator.reset();
    QVERIFY(!presence.isPresent(path));
    QVERIFY(!presence.isPresent(QString()));
}

QTEST_GUILESS_MAIN(TestReceiverDiscovery)
#include "tst_receiverdiscovery.moc"
