// The checked connection by signature text: a refused connection is false and
// leaves one F line naming both ends; a made one (or a unique one already
// there) is true and leaves none.

#include "checkedconnect.h"
#include "logguard.h"
#include "testworkdir.h"

#include <QTimer>
#include <QtTest>

class TestCheckedConnect : public QObject
{
    Q_OBJECT

private slots:
    // Each row feeds one refused connection: signature texts built by Qt's SIGNAL and SLOT macros,
    // whether a receiver is passed, the connection type as a plain int for the table, and the log
    // text expected from its "F: " onward.
    void refusedConnectionsAreLoggedWithBothEnds_data()
    {
        QTest::addColumn<QByteArray>("signal");
        QTest::addColumn<bool>("bReceiver");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<int>("eType");
        QTest::addColumn<QString>("sLine");

        // The expected text names the signal without the code character the macros put in front,
        // and names the sender by its class with its object name in brackets.
        QTest::newRow("unknown signal") << QByteArray(SIGNAL(noSuchSignal_signal())) << true
                                        << QByteArray(SLOT(stop())) << int(Qt::AutoConnection)
                                        << "F: connect QTimer(ticker)::noSuchSignal_signal() to QTimer::stop() failed";
        QTest::newRow("unknown slot") << QByteArray(SIGNAL(timeout())) << true << QByteArray(SLOT(halt()))
                                      << int(Qt::AutoConnection)
                                      << "F: connect QTimer(ticker)::timeout() to QTimer::halt() failed";
        // QTimer has no slot that takes a QString, so the argument list alone makes this text
        // match nothing.
        QTest::newRow("arguments differ") << QByteArray(SIGNAL(timeout())) << true
                                          << QByteArray(SLOT(start(QString))) << int(Qt::AutoConnection)
                                          << "F: connect QTimer(ticker)::timeout() to QTimer::start(QString) failed";
        // With no receiver, the far end is logged as (null) in place of a class name.
        QTest::newRow("no receiver") << QByteArray(SIGNAL(timeout())) << false << QByteArray(SLOT(stop()))
                                     << int(Qt::AutoConnection)
                                     << "F: connect QTimer(ticker)::timeout() to (null)::stop() failed";
        // Asking for a unique connection does not hide a refusal: the slot is still unknown and is
        // still logged.
        QTest::newRow("unique, unknown slot")
            << QByteArray(SIGNAL(timeout())) << true << QByteArray(SLOT(halt())) << int(Qt::UniqueConnection)
            << "F: connect QTimer(ticker)::timeout() to QTimer::halt() failed";
    }

    void refusedConnectionsAreLoggedWithBothEnds()
    {
        QFETCH(QByteArray, signal);
        QFETCH(bool, bReceiver);
        QFETCH(QByteArray, method);
        QFETCH(int, eType);
        QFETCH(QString, sLine);
        TestWorkDir dir;
        LogGuard log;
        QTimer sender;
        // Only the sender gets a name, which is why the receiver appears as a bare QTimer in every
        // expected line.
        sender.setObjectName(QStringLiteral("ticker"));
        QTimer receiver;
        QVERIFY(!connectChecked(&sender, signal.constData(), bReceiver ? &receiver : nullptr, method.constData(),
                                Qt::ConnectionType(eType)));
        const QStringList lLines = log.takeErrors();
        QCOMPARE(lLines.size(), 1);
        // Whatever the log puts ahead of the message is skipped by comparing from the first "F: "
        // on.
        QCOMPARE(lLines.first().mid(lLines.first().indexOf(QLatin1String("F: "))), sLine);
    }

    void madeConnectionsAreQuiet()
    {
        TestWorkDir dir;
        LogGuard log;
        QObject sender;
        QTimer receiver;
        // Started so that stop() has a visible effect: isActive() below shows that the connection
        // delivered.
        receiver.start(60000);
        QVERIFY(connectChecked(&sender, SIGNAL(objectNameChanged(QString)), &receiver, SLOT(stop())));
        // A unique connection already there is what its caller wants.
        QVERIFY(connectChecked(&sender, SIGNAL(objectNameChanged(QString)), &receiver, SLOT(stop()),
                               Qt::UniqueConnection, "Somewhere"));
        sender.setObjectName(QStringLiteral("renamed"));
        QVERIFY(!receiver.isActive());
        QVERIFY(sender.disconnect(&receiver));
        QVERIFY(!sender.disconnect(&receiver)); // exactly one connection was made
        QCOMPARE(log.takeErrors(), QStringList());
    }
};

QTEST_MAIN(TestCheckedConnect)
#include "tst_checkedconnect.moc"
