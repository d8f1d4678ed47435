#include "applicationhandler.h"
#include "componentwiring.h"
#include "logger.h"
#include "mainwindow.h"
#include "testworkdir.h"

#include <portremovalwatcher.h>
#include <rf_master.h>
#include <traininghandler.h>

#include <QDir>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

namespace {
QStringList logLines(const QString& dir)
{
    const QStringList logs = QDir(dir).entryList({QStringLiteral("sysLog_*.txt")});
    if (logs.size() != 1)
        return {};
    return QString::fromUtf8(readFileBytes(QDir(dir).filePath(logs.first())))
        .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

QStringList linesContaining(const QStringList& lines, const QString& text)
{
    QStringList found;
    for (const QString& line : lines)
        if (line.contains(text))
            found << line.mid(13); // without the time
    return found;
}
} // namespace

class TestWiring : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Q_INIT_RESOURCE(resources);
    }

    void everyRowConnects()
    {
        TestWorkDir dir;
        SysLogger::instance();
        {
            ApplicationHandler handler;
            QVERIFY(handler.wiringRowCount() > 0);
            QCOMPARE(handler.wiringFailedCount(), 0);
            QVERIFY(handler.mainWindow()->isVisible());
            QCOMPARE(handler.mainWindow()->windowTitle(), QStringLiteral("Halvo Quendal Channel: 0"));
        }
        delete SysLogger::existing();
        const QStringList lines = logLines(dir.path());
        QCOMPARE(linesContaining(lines, QStringLiteral("F: Wiring")), QStringList());
        // The initial Clear reaches the window exactly once, from the last start-up step.
        QCOMPARE(linesContaining(lines, QStringLiteral("MainWindow >> appstate")),
                 QStringList({"D: MainWindow >> appstate Clear:1 Edit:0 Open:0 Save:0"}));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("settings.dat"))));
    }

    void secondRootInOneProcess()
    {
        // Each service clears its single instance on teardown, so a new root
        // builds fresh ones and connects them again.
        for (int round = 0; round < 2; ++round) {
            TestWorkDir dir;
            ApplicationHandler handler;
            QCOMPARE(handler.wiringFailedCount(), 0);
        }
    }

    void removalOfTheLinksPortIsAnnouncedByTheWindow()
    {
        // The link's watch stands in for the platform's notice: the window announces
        // the port, and the link (which ignores a port it does not hold) hears it.
        TestWorkDir dir;
        ApplicationHandler handler;
        RF_master* pLink = handler.trainingHandler()->rfMaster();
        QSignalSpy announced(handler.mainWindow(), SIGNAL(onComPortUSBDongle_Disconnected_signal(QString)));
        QSignalSpy accident(pLink, &RF_master::onAccidantlyDisconnected_signal);
        emit pLink->portRemovalWatcher()->onPortRemoved_signal(QStringLiteral("ttyUSB9"));
        QCOMPARE(announced.count(), 1);
        QCOMPARE(announced.at(0).at(0).toString(), QStringLiteral("ttyUSB9"));
        QCOMPARE(accident.count(), 0);
    }

    void refusedRowIsLoggedAndCounted()
    {
        // A renamed or retyped end does not compile; a missing object is what
        // is left to refuse when the row is made.
        TestWorkDir dir;
        SysLogger::instance();
        QTimer sender;
        QTimer receiver;
        QTimer* pMissing = nullptr;
        ComponentWiring wiring;
        QVERIFY(!wiring.connect(&sender, &QTimer::timeout, pMissing, &QTimer::stop));
        QVERIFY(!wiring.connect(pMissing, &QTimer::timeout, &receiver, &QTimer::stop));
        QVERIFY(wiring.connect(&sender, &QTimer::timeout, &receiver, &QTimer::stop));
        QCOMPARE(wiring.rowCount(), 3);
        QCOMPARE(wiring.failedCount(), 2);
        delete SysLogger::existing();

        QCOMPARE(linesContaining(logLines(dir.path()), QStringLiteral("F: ")),
                 QStringList({"F: Wiring row 1: connect QTimer to (null) failed",
                              "F: Wiring row 2: connect (null) to QTimer failed"}));
    }
};

QTEST_MAIN(TestWiring)
#include "tst_wiring.moc"
