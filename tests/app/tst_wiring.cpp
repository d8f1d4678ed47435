#include "applicationhandler.h"
#include "componentwiring.h"
#include "logger.h"
#include "mainwindow.h"
#include "messageboxanswerer.h"
#include "servicesfixture.h"
#include "testworkdir.h"
#include "trainingui.h"

#include <igui.h>
#include <portremovalwatcher.h>
#include <rf_master.h>
#include <traininghandler.h>

#include <type_traits>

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
        QVERIFY(!wiring.connect("tick to nobody", &sender, &QTimer::timeout, pMissing, &QTimer::stop));
        QVERIFY(!wiring.connect("nobody to stop", pMissing, &QTimer::timeout, &receiver, &QTimer::stop));
        QVERIFY(wiring.connect("tick to stop", &sender, &QTimer::timeout, &receiver, &QTimer::stop));
        QCOMPARE(wiring.rowCount(), 3);
        QCOMPARE(wiring.failedCount(), 2);
        delete SysLogger::existing();

        // Two rows of the same classes are told apart by their names.
        QCOMPARE(linesContaining(logLines(dir.path()), QStringLiteral("F: ")),
                 QStringList({"F: Wiring row 1 \"tick to nobody\": connect QTimer to (null) failed",
                              "F: Wiring row 2 \"nobody to stop\": connect (null) to QTimer failed"}));
    }

    // The window holds the engine by no pointer of its own: a state change that
    // reaches the window after the engine is gone calls nothing of it (under
    // the address sanitizer a call into the deleted engine ends the test).
    void stateChangeAfterTheEngineIsGone()
    {
        static_assert(!std::is_base_of<iGui, TrainingHandler>::value,
                      "the engine shows its messages through its own signal, not as a controller of the window");
        servicesfixture::ServicesInWorkDir services;
        {
            MainWindow window;
            TrainingHandler* pTraining = TrainingHandler::instance(nullptr);
            ComponentWiring wiring;
            wiring.connectApplicationState(services.oServices.pState, pTraining, &window, PlayersDatabase::instance());
            wiring.connectTrainingCommands(&window, pTraining, services.oServices.pPreferences);
            QCOMPARE(wiring.failedCount(), 0);
            const int nControllers = window.controllers().size();

            delete pTraining;
            services.oServices.pState->reset();
            services.oServices.pState->setEdited(true);
            // The window's own controllers still hear it.
            QCOMPARE(window.controllers().size(), nControllers);
            QVERIFY(window.trainingUI()->stateFlags().bEdit);
        }
        delete PlayersDatabase::instance();
        delete RFIDManager::instance();
    }

    // The engine's message reaches the window's box through the root's row,
    // and a question gets its answer before the emission returns.
    void engineMessagesAreShownByTheWindow_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("click");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<int>("answer");
        const QStringList yesNo({"Yes", "No"});
        QTest::newRow("question, yes") << int(GUI::MessageBox_Question) << "Yes" << yesNo << int(GUI::Answer_Yes);
        QTest::newRow("question, no") << int(GUI::MessageBox_Question) << "No" << yesNo << int(GUI::Answer_No);
        QTest::newRow("warning") << int(GUI::MessageBox_Warning) << "OK" << QStringList("OK")
                                 << int(GUI::Answer_Other);
    }

    void engineMessagesAreShownByTheWindow()
    {
        QFETCH(int, type);
        QFETCH(QString, click);
        TestWorkDir dir;
        ApplicationHandler handler;
        MessageBoxAnswerer answerer;
        answerer.answer(click);
        GUI::TMessageBoxAnswer eAnswer = GUI::Answer_None;
        emit handler.trainingHandler()->onShowMessage_signal(GUI::TMessageBoxType(type), QStringLiteral("Save?"),
                                                             QStringLiteral("The training has runs."), &eAnswer);
        QTEST(int(eAnswer), "answer");
        QCOMPARE(answerer.seen(), QStringList("|Save?|The training has runs."));
        QTEST(answerer.seenButtons().value(0), "buttons");
        QVERIFY(!handler.mainWindow()->findChild<QMessageBox*>());
    }
};

QTEST_MAIN(TestWiring)
#include "tst_wiring.moc"
