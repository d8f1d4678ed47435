/*
 * Drives the main window under test, mostly headless. Checks cover the settings it shows at start
 * and after later changes, fitting small and large screens, and controls that clicks must still
 * reach. Further checks cover the results rows in sight, persons of one name, hidden widgets, the
 * toolbar, message boxes, the busy cursor and the stopwatch, leaderboard, reset and channel
 * routes. Most tests first create a work folder, then Services, so the preferences are loaded
 * before the window reads them. Helpers in the anonymous namespace record controller calls and key
 * presses, and measure which controls or table rows a user can actually see or click.
 */
#include "applicationhandler.h"
#include "applicationstatehandler.h"
#include "clicklabel.h"
#include "clock_dialog.h"
#include "componentwiring.h"
#include "leaderboarddialog.h"
#include "scaleablelabel.h"
#include "trainingrenderer.h"
#include "igui.h"
#include "logger.h"
#include "mainwindow.h"
#include "messageboxanswerer.h"
#include "paintrecorder.h"
#include "rfcomwidgets.h"
#include "systempreferencies.h"
#include "servicesfixture.h"
#include "templatedialog.h"
#include "testworkdir.h"
#include "windowplacement.h"

#include <player.h>
#include <playergroup.h>
#include <playersdatabase.h>
#include <runfactory.h>
#include <trainingplayeritem.h>
#include <traininghandler.h>
#include <trainingplayershandler.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QTableWidget>
#include <QAction>
#include <QToolBar>
#include <QWindow>
#include <QtTest>

#include <memory>

// Qt queues window-system input only through its platform interface, which has
// no public header; the test needs one queued key press to show that nothing
// queued runs while the busy cursor shows. The declaration matches the exported symbol.
class Q_GUI_EXPORT QWindowSystemInterface
{
public:
    struct AsynchronousDelivery {};
    template <typename Delivery>
    static bool handleKeyEvent(QWindow* window, QEvent::Type t, int k, Qt::KeyboardModifiers mods,
                               const QString& text, bool autorep, ushort count);
};

namespace {

// A controller that records the flags it was handed, in a shared journal.
class RecordingController : public iGui
{
public:
    // The journal is not owned. It must outlive every setStateFlags call on this controller.
    RecordingController(const QString& name, QStringList* journal, QObject* parent)
        : iGui(parent), sName(name), pJournal(journal)
    {
    }
    void setStateFlags(AppState::TAppStateFlags sFlags) override
    {
        // The base class still receives the flags, so its own handling is kept and only the record
        // is added.
        iGui::setStateFlags(sFlags);
        // Booleans format as 1 or 0. A clear-only state therefore reads "name C1E0O0S0".
        pJournal->append(QStringLiteral("%1 C%2E%3O%4S%5")
                             .arg(sName)
                             .arg(sFlags.bClear)
                             .arg(sFlags.bEdit)
                             .arg(sFlags.bOpen)
                             .arg(sFlags.bSave));
    }

private:
    QString sName;
    QStringList* pJournal;
};

class KeyPressCounter : public QObject
{
public:
    int nPresses = 0;

protected:
    // Installed on the application, this filter sees each event of every object.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Count each press once: at the native window, before it is forwarded.
        if (event->type() == QEvent::KeyPress && qobject_cast<QWindow*>(watched))
            ++nPresses;
        // The base filter returns false, so the press is still delivered normally.
        return QObject::eventFilter(watched, event);
    }
};

// The services the window reads, as the composition root creates them: the
// settings are loaded before the window exists (unloaded, the template folder
// would be the work folder itself).
struct Services
{
    // Declared first, so it exists before the singletons that take it as parent. Its destruction
    // then takes them down with the Services object.
    QObject oOwner;
    ApplicationStateHandler* pState = ApplicationStateHandler::instance(&oOwner);
    SystemPreferencies* pPreferences = SystemPreferencies::instance(&oOwner);
    // The comma expression runs load() while the struct is being built, before any window of the
    // test is constructed.
    bool bLoaded = (pPreferences->load(), true);
};

// The points a click on the control must reach it at: a button's centre, and
// the centres of a spin box's - and + buttons (or of its field, without them).
QList<QPoint> clickPoints(const QWidget* pControl)
{
    // Controls other than spin boxes, and spin boxes without buttons, are checked only at their
    // centre.
    const auto* pSpinBox = qobject_cast<const QAbstractSpinBox*>(pControl);
    if (!pSpinBox || pSpinBox->buttonSymbols() == QAbstractSpinBox::NoButtons)
        return {pControl->rect().center()};
    QStyleOptionSpinBox option;
    option.initFrom(pSpinBox);
    option.rect = pSpinBox->rect();
    option.subControls = QStyle::SC_All;
    option.buttonSymbols = pSpinBox->buttonSymbols();
    option.frame = pSpinBox->hasFrame();
    // Both steps are marked enabled so the style reports both button rectangles, even when the
    // value sits at a limit.
    option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
    QList<QPoint> points;
    // Down comes before up, so a covered point names the same button in every run.
    for (const QStyle::SubControl eButton : {QStyle::SC_SpinBoxDown, QStyle::SC_SpinBoxUp})
        points << pSpinBox->style()->subControlRect(QStyle::CC_SpinBox, &option, eButton, pSpinBox).center();
    return points;
}

// "name at x,y: found other" for each click point of the visible buttons and
// spin boxes under the parents where another widget receives the click.
QStringList coveredControls(const QList<QWidget*>& lParents)
{
    QStringList lCovered;
    for (const QWidget* pParent : lParents) {
        QList<QWidget*> lControls;
        for (QAbstractButton* pButton : pParent->findChildren<QAbstractButton*>())
            lControls << pButton;
        for (QAbstractSpinBox* pSpinBox : pParent->findChildren<QAbstractSpinBox*>())
            lControls << pSpinBox;
        // The result is empty when every visible control is reachable at all of its points.
        for (const QWidget* pControl : qAsConst(lControls)) {
            if (!pControl->isVisible())
                continue;
            for (const QPoint& at : clickPoints(pControl)) {
                const QPoint global = pControl->mapToGlobal(at);
                const QWidget* pFound = QApplication::widgetAt(global);
                // A hit on the control itself or on a child counts as reaching it, such as the
                // line edit inside a spin box.
                if (pFound != pControl && !pControl->isAncestorOf(pFound))
                    lCovered << QStringLiteral("%1 at %2,%3: %4")
                                    .arg(pControl->objectName())
                                    .arg(at.x())
                                    .arg(at.y())
                                    .arg(pFound ? pFound->objectName() : QStringLiteral("nothing"));
            }
        }
    }
    return lCovered;
}

QStringList logLines(const QString& dir)
{
    const QStringList logs = QDir(dir).entryList({QStringLiteral("sysLog_*.txt")});
    // Anything but exactly one system log file yields no lines, so a stray or missing log fails
    // the comparison.
    if (logs.size() != 1)
        return {};
    // Log lines end in CR LF, so splitting on that leaves no trailing carriage returns.
    return QString::fromUtf8(readFileBytes(QDir(dir).filePath(logs.first()))).split(QStringLiteral("\r\n"));
}


// How many rows of the table the window shows whole: the table's viewport as
// far as every widget around it (the main scroll area's above all), the window
// and the screen let it be seen.
int rowsInSight(const QTableWidget* pTable)
{
    const QWidget* pViewport = pTable->viewport();
    const QWidget* pWindow = pTable->window();
    // The visible area starts as the viewport in window coordinates and is narrowed by each
    // ancestor up to the window.
    QRect oSeen(pViewport->mapTo(pWindow, QPoint(0, 0)), pViewport->size());
    for (const QWidget* p = pViewport->parentWidget(); p && p != pWindow; p = p->parentWidget())
        oSeen &= QRect(p->mapTo(pWindow, QPoint(0, 0)), p->size());
    oSeen &= pWindow->rect();
    const QRect oScreen = pWindow->screen()->availableGeometry();
    // The screen's available area is mapped into window coordinates, so anything off screen drops
    // out too.
    oSeen &= QRect(pWindow->mapFromGlobal(oScreen.topLeft()), oScreen.size());
    int nRows = 0;
    for (int r = 0; r < pTable->rowCount(); ++r) {
        const int nTop = pViewport->mapTo(pWindow, QPoint(0, pTable->rowViewportPosition(r))).y();
        // A row counts only if its whole height fits. For example, a row with top 100 and height
        // 30 needs seen bottom 129 or more, because QRect's bottom is top plus height minus 1.
        if (!oSeen.isEmpty() && nTop >= oSeen.top() && nTop + pTable->rowHeight(r) - 1 <= oSeen.bottom())
            ++nRows;
    }
    return nRows;
}

// Whether the whole widget is in sight in its window (see rowsInSight).
bool wholeInSight(const QWidget* pWidget)
{
    const QWidget* pWindow = pWidget->window();
    // Unlike rowsInSight this starts from the window rectangle and requires full containment
    // rather than counting rows.
    QRect oSeen = pWindow->rect();
    for (const QWidget* p = pWidget->parentWidget(); p && p != pWindow; p = p->parentWidget())
        oSeen &= QRect(p->mapTo(pWindow, QPoint(0, 0)), p->size());
    const QRect oScreen = pWindow->screen()->availableGeometry();
    oSeen &= QRect(pWindow->mapFromGlobal(oScreen.topLeft()), oScreen.size());
    return oSeen.contains(QRect(pWidget->mapTo(pWindow, QPoint(0, 0)), pWidget->size()));
}

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Q_INIT_RESOURCE(resources);
        // Registering the flags type lets QSignalSpy and the string-based connects carry it.
        qRegisterMetaType<AppState::TAppStateFlags>("AppState::TAppStateFlags");
    }

    void settingsShownAtStart_data()
    {
        QTest::addColumn<int>("system");
        QTest::addColumn<int>("filter");
        QTest::addColumn<int>("channel");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("units");
        QTest::addColumn<QString>("ecpText");
        QTest::addColumn<QString>("ecpStyle");

        // The two columns cast to the units and station-filter enums; the row names say which
        // settings each row stands for.
        QTest::newRow("defaults") << 0 << 0 << 0 << "Halvo Quendal Channel: 0" << "Metric" << "ECP: ON" << "";
        QTest::newRow("imperial, ECP off, channel 3")
            << 1 << 1 << 3 << "Halvo Quendal Channel: 3" << "Imperial" << "<font color='red'>ECP: OFF</font>"
            << "QLabel { color : red; font-weight: bold;}";
    }

    void settingsShownAtStart()
    {
        QFETCH(int, system);
        QFETCH(int, filter);
        QFETCH(int, channel);
        servicesfixture::GuardedWorkDir dir;
        Services services;
        SystemPreferences::TSystemSettings values = services.pPreferences->values();
        values.eSystem = static_cast<SystemPreferences::TMeassurementSystem>(system);
        values.eStationFilter = static_cast<SystemPreferences::TStationFilter>(filter);
        services.pPreferences->setValues(values);
        services.pPreferences->setRFChannel(channel);
        QSignalSpy stateSpy(services.pState, SIGNAL(onAppStateChange_signal(AppState::TAppStateFlags)));

        MainWindow window;
        // The window's own init() result is pinned to the value 2 here.
        QCOMPARE(window.init(), 2);

        // QTEST compares against the data column of the same name.
        QTEST(window.windowTitle(), "title");
        QTEST(window.findChild<QComboBox*>("comboBox_Units")->currentText(), "units");
        auto* ecp = window.findChild<QLabel*>("label_StationFilterMode");
        QTEST(ecp->text(), "ecpText");
        QTEST(ecp->styleSheet(), "ecpStyle");
        QVERIFY(!ecp->isHidden());
        // The start-up refresh of the units box is not a user's edit.
        QCOMPARE(stateSpy.count(), 0);
        QVERIFY(!services.pState->isEdit());
    }

    void settingsChangedLater()
    {
        servicesfixture::GuardedWorkDir dir;
        Services services;
        SystemPreferences::TSystemSettings values = services.pPreferences->values();
        values.eStationFilter = SystemPreferences::ECP_OFF;
        services.pPreferences->setValues(values);

        // The announcement reaches the window through the root's own rows, whose
        // group starts at the engine.
        std::unique_ptr<TrainingHandler> pTraining(TrainingHandler::instance());
        MainWindow window;
        ComponentWiring wiring;
        // The wiring must make every connection it tries, or later setValues would not reach the
        // window.
        wiring.connectTrainingCommands(&window, pTraining.get(), services.pPreferences);
        QCOMPARE(wiring.failedCount(), 0);
        window.init();
        auto* ecp = window.findChild<QLabel*>("label_StationFilterMode");
        QCOMPARE(ecp->text(), QStringLiteral("<font color='red'>ECP: OFF</font>"));

        values.eStationFilter = SystemPreferences::ECP_ON;
        values.eSystem = SystemPreferences::Imperial;
        // Changing the settings after init() must update the label, its style and the units box
        // through the wiring alone.
        services.pPreferences->setValues(values);

        QCOMPARE(ecp->text(), QStringLiteral("ECP: ON"));
        QCOMPARE(ecp->styleSheet(), QString());
        QCOMPARE(window.findChild<QComboBox*>("comboBox_Units")->currentText(), QStringLiteral("Imperial"));
        // A units change made elsewhere reaches the training as an edit.
        QVERIFY(services.pState->isEdit());

        services.pPreferences->setRFChannel(2);
        // The channel alone changes the window title's channel suffix.
        QCOMPARE(window.windowTitle(), QStringLiteral("Halvo Quendal Channel: 2"));
    }

    // The test platform's screen (800 x 600) is smaller than the designed window.
    void windowFitsASmallScreen_data()
    {
        QTest::addColumn<QRect>("stored"); // empty: nothing stored
        QTest::addColumn<QSize>("size"); // empty: shrunk to nearly the screen
        QTest::addColumn<bool>("placeKept");
        QTest::newRow("first start") << QRect() << QSize() << false;
        QTest::newRow("stored from a larger screen") << QRect(0, 0, 1580, 907) << QSize() << false;
        // 400 + 700 passes the 800 px screen width. The size is kept but the window is moved, so
        // the stored place is not.
        QTest::newRow("stored partly off the screen") << QRect(400, 300, 700, 500) << QSize(700, 500) << false;
        // 40 + 640 = 680 and 30 + 480 = 510 both lie within 800 x 600, so both place and size are
        // kept.
        QTest::newRow("stored within the screen") << QRect(40, 30, 640, 480) << QSize(640, 480) << true;
    }

    void windowFitsASmallScreen()
    {
        QFETCH(QRect, stored);
        QFETCH(QSize, size);
        QFETCH(bool, placeKept);
        TestWorkDir dir;
        Services services;
        services.pPreferences->load();
        if (!stored.isEmpty()) {
            // A real shown widget supplies the geometry, saved under the key the main window
            // reads.
            QWidget earlier;
            earlier.setGeometry(stored);
            earlier.show();
            QVERIFY(QTest::qWaitForWindowExposed(&earlier));
            WindowLayout(QStringLiteral("mainwindow")).saveGeometry(&earlier);
        }
        MainWindow window;
        window.init();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRect oScreen = window.screen()->availableGeometry();
        const QRect oFrame = window.frameGeometry();
        QVERIFY2(oScreen.contains(oFrame), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                          .arg(oFrame.x())
                                                          .arg(oFrame.y())
                                                          .arg(oFrame.width())
                                                          .arg(oFrame.height())));
        // An empty expected size means shrunk to more than 9/10 of the screen: wider than 720 and
        // taller than 540 on 800 x 600.
        if (size.isValid())
            QCOMPARE(window.size(), size);
        else
            QVERIFY(window.width() > oScreen.width() * 9 / 10 && window.height() > oScreen.height() * 9 / 10);
        if (placeKept)
            QCOMPARE(window.geometry(), stored);
    }

    void windowKeepsItsDesignedSizeOnALargeScreen()
    {
        TestWorkDir dir;
        Services services;
        services.pPreferences->load();
        MainWindow window;
        const QSize oDesigned(1580, 907);
        window.resize(oDesigned);
        // The designed 1580 x 907 already fits 1920 x 1050, so nothing changes.
        fitIntoArea(&window, QRect(0, 0, 1920, 1050));
        QCOMPARE(window.size(), oDesigned);
        // Shrinking keeps room for a title bar above the window.
        fitIntoArea(&window, QRect(0, 0, 1366, 740));
        // The window is shrunk to fit, but must stay between 1300 and 1366 px wide and between 680
        // and 740 px high.
        QVERIFY(window.width() < 1366 && window.width() > 1300);
        QVERIFY(window.height() < 740 && window.height() > 680);
    }

    // A laptop's screen: the window is fitted to it, and with the lap widgets
    // shown a click on any button of the template still reaches that button.
    void templateControlsUncoveredOnALaptopScreen_data()
    {
        QTest::addColumn<QString>("runType");
        QTest::newRow("run") << "radioButton_RunType_CommonRun";
        QTest::newRow("lap run") << "radioButton_RunType_Lap";
        QTest::newRow("shuttle run") << "radioButton_RunType_ShuttleRun";
    }

    void templateControlsUncoveredOnALaptopScreen()
    {
        QFETCH(QString, runType);
        TestWorkDir dir;
        Services services;
        MainWindow window;
        const QRect area = window.screen()->availableGeometry();
        // The offscreen screen is 800 x 600; CTest runs this under Xvfb too.
        if (area.width() < 1366 || area.height() < 768)
            QSKIP("needs a screen of 1366 x 768");
        window.init();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.width() <= area.width());
        // Each run type shows its own editor widgets, which then must not cover any control.
        window.findChild<QAbstractButton*>(runType)->click();
        const QList<QWidget*> lEditor = {window.findChild<QWidget*>("splitter"),
                                         window.findChild<QWidget*>("groupBox_Tempo")};
        QStringList lCovered;
        // The check retries while the layout settles. The assignment keeps the last list of
        // covered controls for the failure message.
        QTRY_VERIFY2((lCovered = coveredControls(lEditor)).isEmpty(), qPrintable(lCovered.join(QStringLiteral("; "))));
    }

    // A club's day on a laptop's screen: with forty persons the results table
    // shows at least ten of them at once, also with split columns, and the
    // course view stays whole above it.
    void resultsTableShowsTenPersonsOnALaptopScreen_data()
    {
        QTest::addColumn<QString>("interim");
        QTest::newRow("final only") << "radioButton_TrainingTableInterim_FinalOnly";
        QTest::newRow("individual splits") << "radioButton_TrainingTableInterim_Individual";
        QTest::newRow("sums") << "radioButton_TrainingTableInterim_Sums";
    }

    void resultsTableShowsTenPersonsOnALaptopScreen()
    {
        QFETCH(QString, interim);
        servicesfixture::GuardedWorkDir dir;
        // The whole application is built here, so template and persons travel the same routes as
        // in use.
        ApplicationHandler app;
        MainWindow* pWindow = app.mainWindow();
        const QRect area = pWindow->screen()->availableGeometry();
        // The offscreen screen is 800 x 600; CTest runs this under Xvfb too.
        if (area.width() < 1366 || area.height() < 768)
            QSKIP("needs a screen of 1366 x 768");
        QVERIFY(QTest::qWaitForWindowExposed(pWindow));

        PlayersDatabase* pDatabase = PlayersDatabase::instance();
        QVERIFY(pDatabase->addGroup(0, QStringLiteral("Club")));
        const uint nClub = pDatabase->rootGroup()->pChildren.first()->nID;
        GroupPlayerCombIdList lPersons;
        for (int i = 0; i < 40; ++i)
            lPersons.addPlayer(nClub, servicesfixture::addPerson(QStringLiteral("Runner%1").arg(i), QStringLiteral("X"), nClub));
        // Four gates and six runs with a rest: the widest table a club uses.
        TemplateParams t;
        t.setRunType(Training::RunType_Common);
        t.setStartType(Training::StartType_Normal);
        t.setNrOfStation(4);
        for (uint g = 0; g < 4; ++g)
            t.setGateId(g, static_cast<uint8_t>(11 + g));
        for (uint g = 0; g < 3; ++g)
            t.setDistance(g, 20);
        t.setTotalDistance(60);
        t.setNrOfRuns(6);
        t.setRestTime(120);
        // The template is sent as a signal, as the application itself would send it.
        emit app.trainingHandler()->on_setTemplate_signal(t);
        QVERIFY(app.trainingHandler()->trainingPlayersHandler()->setPlayers(lPersons, false));
        pWindow->findChild<QAbstractButton*>(interim)->click();

        auto* pNames = pWindow->findChild<QTableWidget*>("tableWidget_PlayersTable_Names");
        auto* pData = pWindow->findChild<QTableWidget*>("tableWidget_PlayersTable_Data");
        // The table fills later, so the test waits for all 40 rows before counting those in sight.
        QTRY_COMPARE(pData->rowCount(), 40);
        QTRY_VERIFY2(rowsInSight(pData) >= 10, qPrintable(QString::number(rowsInSight(pData))));
        // The names and data tables scroll side by side, so both must show at least ten rows.
        QVERIFY2(rowsInSight(pNames) >= 10, qPrintable(QString::number(rowsInSight(pNames))));
        // The course view and the tempo box must not be pushed off screen by the table.
        QVERIFY(wholeInSight(pWindow->findChild<QWidget*>("groupBox_Renderer")));
        QVERIFY(wholeInSight(pWindow->findChild<QWidget*>("groupBox_Tempo")));
    }

    // Two persons named Bauer Max in the training: the course view and the
    // stopwatch name the one on the track as the results table does.
    void personsOfOneNameToldApartOnTheCourseAndTheStopwatch()
    {
        servicesfixture::GuardedWorkDir dir;
        ApplicationHandler app;
        MainWindow* pWindow = app.mainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(pWindow));
        PlayersDatabase* pDatabase = PlayersDatabase::instance();
        QVERIFY(pDatabase->addGroup(0, QStringLiteral("U16")));
        QVERIFY(pDatabase->addGroup(0, QStringLiteral("Masters")));
        const uint nU16 = pDatabase->rootGroup()->pChildren.at(0)->nID;
        const uint nMasters = pDatabase->rootGroup()->pChildren.at(1)->nID;
        const uint nYoung = servicesfixture::addPerson(QStringLiteral("Bauer"), QStringLiteral("Max"), nU16);
        const uint nOld = servicesfixture::addPerson(QStringLiteral("Bauer"), QStringLiteral("Max"), nMasters);
        // Only the years of these dates appear in the labels checked below.
        pDatabase->playerById(nYoung)->sBirthDate = QStringLiteral("12.05.2010");
        pDatabase->playerById(nOld)->sBirthDate = QStringLiteral("1975");
        TemplateParams t;
        t.setRunType(Training::RunType_Common);
        t.setStartType(Training::StartType_Normal);
        t.setNrOfStation(2);
        t.setGateId(0, 11);
        t.setGateId(1, 9);
        t.setDistance(0, 30);
        t.setTotalDistance(30);
        t.setNrOfRuns(2);
        emit app.trainingHandler()->on_setTemplate_signal(t);
        GroupPlayerCombIdList lPersons;
        lPersons.addPlayer(nU16, nYoung);
        lPersons.addPlayer(nMasters, nOld);
        QVERIFY(app.trainingHandler()->trainingPlayersHandler()->setPlayers(lPersons, false));

        // The trainer picks the older one in the results table and opens the stopwatch.
        const QString sOld = QStringLiteral("Bauer Max (Masters, 1975)");
        auto* pNames = pWindow->findChild<QTableWidget*>("tableWidget_PlayersTable_Names");
        QTRY_COMPARE(pNames->rowCount(), 2);
        int nRow = -1;
        for (int r = 0; r < pNames->rowCount(); ++r)
            if (pNames->item(r, 1) && pNames->item(r, 1)->text() == sOld)
                nRow = r;
        QVERIFY(nRow >= 0);
        // A click on the name cell makes that person the current one.
        QTest::mouseClick(pNames->viewport(), Qt::LeftButton, {}, pNames->visualItemRect(pNames->item(nRow, 1)).center());
        for (QAction* action : pWindow->findChild<QToolBar*>("mainToolBar")->actions())
            if (action->text() == QLatin1String("STOPWATCH"))
                action->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(pWindow->clockDialog()));

        // The stopwatch label updates later, so the test waits for it.
        QTRY_COMPARE(pWindow->clockDialog()->personLabel()->text(), sOld);
        TrainingRenderer* pCourse = pWindow->trainingRenderer();
        QCOMPARE(pCourse->personText(), sOld);
        // What the course view draws, where it has the room: the laptop's screen.
        const QRect area = pWindow->screen()->availableGeometry();
        // The drawn text is checked only where the view is large enough to draw the name.
        if (area.width() >= 1366 && area.height() >= 768) {
            PaintRecorder oPainted(pCourse->width(), pCourse->height());
            pCourse->render(&oPainted);
            QVERIFY2(oPainted.findText(sOld), qPrintable(oPainted.texts().join(QStringLiteral(" | "))));
        }
    }

    void hiddenWidgetsStayHidden()
    {
        servicesfixture::GuardedWorkDir dir;
        Services services;
        MainWindow window;
        // The window is shown before init(), so init() must not reveal the widgets listed below.
        window.show();
        window.init();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        for (const char* name : {"pushButton_RX_Refresh", "label_Radio_RX", "comboBox_radioReceivers",
                                 "groupBox_CommonSettings", "comboBox_Units", "label_LapRun_LapDistance",
                                 "label_LapRun_LapDistanceUnits", "spinBox_LapRun_LapDistance"}) {
            auto* widget = window.findChild<QWidget*>(name);
            QVERIFY2(widget, name);
            QVERIFY2(!widget->isVisible(), name);
        }
        QVERIFY(!window.statusBar()->isVisible());
        QVERIFY(window.findChild<QWidget*>("groupBox_Renderer")->isVisible());
        // Lower on a small screen, where the results table keeps its rows.
        QVERIFY(window.findChild<QWidget*>("groupBox_Renderer")->height() <= 250);
        QVERIFY(window.statusLabel()->isVisible());
        QCOMPARE(window.statusLabel()->text(), QStringLiteral("ahoj"));

        // No push button can take the focus away from the results table's Space
        // key, and spin boxes report typed values only when editing ends.
        for (QPushButton* button : window.findChildren<QPushButton*>())
            QVERIFY2(button->focusPolicy() == Qt::NoFocus, qPrintable(button->objectName()));
        for (QSpinBox* spinBox : window.findChildren<QSpinBox*>())
            QVERIFY2(!spinBox->keyboardTracking(), qPrintable(spinBox->objectName()));
    }

    void toolbarEntries()
    {
        servicesfixture::GuardedWorkDir dir;
        Services services;
        MainWindow window;
        auto* toolBar = window.findChild<QToolBar*>("mainToolBar");
        QStringList entries;
        const QList<QAction*> actions = toolBar->actions();
        for (QAction* action : actions)
            entries << (action->isSeparator() ? QStringLiteral("|") : action->text());
        QCOMPARE(entries, QStringList({"NEW", "OPEN", "SAVE", "SAVE TEMPLATE", "|", "EXPORT REPORT", "OPEN REPORTS",
                                       "|", "STOPWATCH", "|", "ADMIN CENTER", "|", "CONNECT", "DISCONNECT", ""}));
        // The final action's widget is a spacer fixed at exactly 20 px.
        QWidget* spacer = toolBar->widgetForAction(actions.last());
        QVERIFY(spacer);
        QCOMPARE(spacer->minimumWidth(), 20);
        QCOMPARE(spacer->maximumWidth(), 20);
        // No menu on a right click: the toolbar cannot be hidden by the user.
        QCOMPARE(toolBar->contextMenuPolicy(), Qt::CustomContextMenu);
        QVERIFY(!toolBar->isMovable());
        QVERIFY(!toolBar->isFloatable());
    }

    void accidentalDisconnectIsTold()
    {
        servicesfixture::GuardedWorkDir dir;
        Services services;
        MainWindow window;
        MessageBoxAnswerer answerer;
        answerer.answer(QStringLiteral("OK"));
        window.onRFAccidantlyDisconnected_slot();
        // The recorded line is the box's title, text and informative text, joined by "|"; the
        // informative text is empty here.
        QCOMPARE(answerer.seen(), QStringList({"Disconnected|USB Transmitter disconnected|"}));
    }

    void stateForwardedToControllersInOrder()
    {
        // Reads the whole system log of its own folder, so no guard takes it.
        TestWorkDir dir;
        SysLogger::instance();
        QStringList journal;
        {
            Services services;
            MainWindow window;
            // Three controllers are registered; each state change must reach all of them in
            // registration order.
            window.registerController(new RecordingController(QStringLiteral("editor"), &journal, &window));
            window.registerController(new RecordingController(QStringLiteral("table"), &journal, &window));
            window.registerController(new RecordingController(QStringLiteral("training"), &journal, &window));
            // The root's row, copied: its group also needs the engine and the
            // persons database, which this test of the window's order does not build.
            QVERIFY(connect(services.pState, SIGNAL(onAppStateChange_signal(AppState::TAppStateFlags)), &window,
                            SLOT(onApplicationStateChange_slot(AppState::TAppStateFlags))));
            window.init();

            // Reset, open and edit give the three states: clear; open; then open with edit still
            // set.
            services.pState->reset();
            services.pState->onOpenFile_slot(QStringLiteral("a.trn"));
            services.pState->setEdited(true);
            // The edit flag leaves the title unchanged.
            QCOMPARE(window.windowTitle(), QStringLiteral("Halvo Quendal Channel: 0"));
        }
        QCOMPARE(journal, QStringList({"editor C1E0O0S0", "table C1E0O0S0", "training C1E0O0S0",
                                       "editor C0E0O1S0", "table C0E0O1S0", "training C0E0O1S0",
                                       "editor C0E1O1S0", "table C0E1O1S0", "training C0E1O1S0"}));
        // Deleting the logger finishes its file before logLines reads it.
        delete SysLogger::existing();

        QStringList appstate;
        for (const QString& line : logLines(dir.path()))
            if (line.contains(QLatin1String("MainWindow >> appstate")))
                appstate << line.mid(13);
        QCOMPARE(appstate, QStringList({"D: MainWindow >> appstate Clear:1 Edit:0 Open:0 Save:0",
                                        "D: MainWindow >> appstate Clear:0 Edit:0 Open:1 Save:0",
                                        "D: MainWindow >> appstate Clear:0 Edit:1 Open:1 Save:0"}));
    }

    // A controller deleted before the window (its owner went first) is skipped,
    // never called through a stale pointer.
    void deletedControllerIsNotCalled()
    {
        servicesfixture::GuardedWorkDir dir;
        Services services;
        MainWindow window;
        QStringList journal;
        auto* pGone = new RecordingController(QStringLiteral("gone"), &journal, nullptr);
        // This controller has no parent, so deleting it does not go through the window.
        window.registerController(pGone);
        window.registerController(new RecordingController(QStringLiteral("kept"), &journal, &window));
        delete pGone;
        AppState::TAppStateFlags sClear;
        sClear.bClear = true;
        // Only the controller that still exists may write to the journal.
        window.onApplicationStateChange_slot(sClear);
        QCOMPARE(journal, QStringList({"kept C1E0O0S0"}));
    }

    void questionBoxAnswers_data()
    {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<QString>("click");
        QTest::addColumn<int>("answer");
        // Both answer columns hold the numbers the asking controller returns for each clicked
        // button.
        const int yesNo = int(QMessageBox::Yes | QMessageBox::No);
        QTest::newRow("yes") << yesNo << "Yes" << 3;
        QTest::newRow("no") << yesNo << "No" << 4;
        QTest::newRow("ok only") << int(QMessageBox::Ok) << "OK" << -1;
    }

    void questionBoxAnswers()
    {
        QFETCH(int, buttons);
        QFETCH(QString, click);
        servicesfixture::GuardedWorkDir dir;
        Services services;
        MainWindow window;
        QStringList journal;
        auto* controller = new RecordingController(QStringLiteral("asker"), &journal, &window);
        window.registerController(controller);

        MessageBoxAnswerer answerer;
        answerer.answer(click);
        const int result = controller->showQMessageBox(QStringLiteral("Save training"),
                                                       QStringLiteral("Would you like to save?"),
                                                       QMessageBox::StandardButtons(buttons));
        QTEST(result, "answer");
        // The caller's title is the box's text, its text the informative text.
        QCOMPARE(answerer.seen(), QStringList({"|Save training|Would you like to save?"}));
        // The box must no longer be among the window's children once it has been answered.
        QVERIFY(!window.findChild<QMessageBox*>()); // destroyed after it ran
    }

    void questionBoxLooks()
    {
        servicesfixture::GuardedWorkDir dir;
        Services services;
        MainWindow window;
        RecordingController controller(QStringLiteral("asker"), nullptr, nullptr);

        bool bSeen = false;
        QObject* parent = nullptr;
        QString name;
        int width = 0;
        Qt::WindowFlags flags;
        // A zero-delay timer fires inside the box's own event loop and reads its properties while
        // the box is open. Clicking No then ends the box.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            bSeen = true;
            parent = box->parent();
            name = box->objectName();
            width = box->width();
            flags = box->windowFlags();
            box->button(QMessageBox::No)->click();
        });
        window.onShowQMessageBox_slot(&controller, QStringLiteral("T"), QStringLiteral("X"),
                                      QMessageBox::Yes | QMessageBox::No);
        QVERIFY(bSeen);
        QCOMPARE(parent, &window);
        QCOMPARE(name, QStringLiteral("objectName"));
        QVERIFY2(width >= 500, qPrintable(QString::number(width)));
        // Only the box's buttons end it: no close button in its title bar.
        QVERIFY(flags & Qt::CustomizeWindowHint);
        QVERIFY(!(flags & Qt::WindowCloseButtonHint));
        QVERIFY(flags & Qt::WindowMaximizeButtonHint);

        // Without an asking controller nothing is shown (it would never be answered).
        QTimer::singleShot(0, [] { QVERIFY(!QApplication::activeModalWidget()); });
        window.onShowQMessageBox_slot(nullptr, QStringLiteral("T"), QStringLiteral("X"), QMessageBox::Ok);
        // This runs the timer above, since no box's event loop is started here.
        QCoreApplication::processEvents();
    }

    void busyCursorStacksAndRunsNothingMeanwhile()
    {
        servicesfixture::GuardedWorkDir dir;
        Services services;
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        KeyPressCounter keys;
        qApp->installEventFilter(&keys);

        // A key press queued by the platform, and a queued call (as a timer or a
        // queued signal would be), both pending: OPEN or SAVE shows the busy
        // cursor while it works, and neither may run against its half-done training.
        QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
            window.windowHandle(), QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), false, 1);
        bool bQueuedCallRan = false;
        QMetaObject::invokeMethod(this, [&] { bQueuedCallRan = true; }, Qt::QueuedConnection);

        // Each true pushes a wait cursor and each false pops one. The cursor only goes away when
        // the pushes and pops balance.
        window.onMouseCoursorChange_slot(true);
        QVERIFY(QApplication::overrideCursor());
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);

        window.onMouseCoursorChange_slot(true);
        window.onMouseCoursorChange_slot(false);
        QVERIFY(QApplication::overrideCursor());
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);

        window.onMouseCoursorChange_slot(false);
        QVERIFY(!QApplication::overrideCursor());
        // Neither the queued call nor the queued key may run while the cursor calls work.
        QVERIFY(!bQueuedCallRan);
        QCOMPARE(keys.nPresses, 0);

        // The ordinary event loop delivers both afterwards.
        QTRY_VERIFY(bQueuedCallRan);
        QTRY_COMPARE(keys.nPresses, 1);
        // The filter is removed before it goes out of scope, since qApp still holds it.
        qApp->removeEventFilter(&keys);
    }
    // --- Stopwatch and leaderboard windows ----------------------------------

    void stopwatchAndLeaderboardToggleAndCarryTheChannel()
    {
        servicesfixture::GuardedWorkDir dir;
        Services services;
        services.pPreferences->setRFChannel(2);
        MainWindow window;
        window.init();
        QVERIFY(window.trainingRenderer());
        // The course view is placed inside the renderer group box.
        QCOMPARE(window.trainingRenderer()->parentWidget(), window.findChild<QWidget*>("groupBox_Renderer"));
        Clock_Dialog* pClock = window.clockDialog();
        LeaderBoardDialog* pBoard = window.leaderBoard();
        QCOMPARE(pClock->parent(), &window);
        QCOMPARE(pClock->windowTitle(), QStringLiteral("Stopwatch Channel: 2"));
        QCOMPARE(pBoard->windowTitle(), QStringLiteral("LEADERBOARD Channel: 2"));
        // The leaderboard's push buttons must not take focus either.
        for (QPushButton* button : pBoard->findChildren<QPushButton*>())
            QVERIFY2(button->focusPolicy() == Qt::NoFocus, qPrintable(button->objectName()));

        QAction* pStopwatch = nullptr;
        for (QAction* action : window.findChild<QToolBar*>("mainToolBar")->actions())
            if (action->text() == QLatin1String("STOPWATCH"))
                pStopwatch = action;
        QVERIFY(pStopwatch);
        // Each trigger toggles the stopwatch's visibility: shown, then hidden.
        pStopwatch->trigger();
        QVERIFY(pClock->isVisible());
        pStopwatch->trigger();
        QVERIFY(!pClock->isVisible());
        auto* pLeaderBoard = window.findChild<QPushButton*>("pushButton_LeaderBoard");
        pLeaderBoard->click();
        QVERIFY(pBoard->isVisible());
        // The leaderboard button toggles its window in the same way.
        pLeaderBoard->click();
        QVERIFY(!pBoard->isVisible());
    }

    void exitQuestionClosesTheViewWindowsAlsoOnCancel()
    {
        servicesfixture::GuardedWorkDir dir;
        Services services;
        MainWindow window;
        window.init();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.clockDialog()->show();
        window.leaderBoard()->show();
        MessageBoxAnswerer answerer;
        answerer.answer(QStringLiteral("CANCEL"));
        window.close();
        // Closing asks with EXIT and CANCEL buttons.
        QCOMPARE(answerer.seenButtons(), QList<QStringList>({{"EXIT", "CANCEL"}}));
        // Cancel keeps the main window open but still hides both view windows.
        QVERIFY(window.isVisible());
        QVERIFY(!window.clockDialog()->isVisible());
        QVERIFY(!window.leaderBoard()->isVisible());
    }

    void resetDataClearsTheCourseAndTheStopwatch()
    {
        servicesfixture::GuardedWorkDir dir;
        Services services;
        TrainingPlayersHandler* pPersons = TrainingPlayersHandler::instance();
        PlayersDatabase::instance()->addGroup(0, QStringLiteral("Club"));
        const uint nGroup = PlayersDatabase::instance()->groupById(0)->pChildren.first()->nID;
        Player* pPlayer = new Player(0u);
        pPlayer->setSurname(QStringLiteral("Adams"));
        pPlayer->setName(QStringLiteral("Anna"));
        pPlayer->setGroupMembership(nGroup, true);
        // The person must be saved before it is added to the training's list by id.
        PlayersDatabase::instance()->savePlayer(pPlayer);
        TemplateParams t;
        t.setRunType(Training::RunType_Common);
        t.setStartType(Training::StartType_Flying);
        t.setNrOfStation(2);
        t.setGateId(0, 0);
        t.setGateId(1, 9);
        t.setNrOfRuns(2);
        pPersons->setTemplate(t, true);
        GroupPlayerCombIdList lList;
        lList.addPlayer(nGroup, pPlayer->nID);
        pPersons->setPlayers(lList, false);
        // A run without any events is enough to give the person a current run to show.
        pPersons->playerItem(0)->addRun(createRun(nullptr, t));
        {
            MainWindow window;
            window.init();
            // The stopwatch shows the surname, then the first name, of the person passed to the
            // course view.
            window.trainingRenderer()->onUpdatePlayer_slot(pPersons->playerItem(0));
            QCOMPARE(window.clockDialog()->personLabel()->text(), QStringLiteral("Adams Anna"));

            MessageBoxAnswerer answerer;
            answerer.answer(QStringLiteral("Yes"));
            window.findChild<QPushButton*>("pushButton_ResetMeassurement")->click();
            // The reset asks exactly one question; answering Yes clears the stopwatch labels and
            // the course text.
            QCOMPARE(answerer.seen().size(), 1);
            QCOMPARE(window.clockDialog()->personLabel()->text(), QString());
            QCOMPARE(window.clockDialog()->timeLabel()->text(), QString());
            QCOMPARE(window.trainingRenderer()->personText(), QString());
        }
        // Both singletons are deleted after the window's block has ended.
        delete pPersons;
        delete PlayersDatabase::instance();
    }

    // --- Routes the form binds by name ----------------------------------------

    void channelStepRetitlesTheWindowsAndReachesTheLink()
    {
        servicesfixture::GuardedWorkDir dir;
        Services services;
        services.pPreferences->setRFChannel(2);
        MainWindow window;
        window.init();
        QSignalSpy sent(window.rfComWidgets(), &RFComWidgets::onRFParametersChange_signal);
        // One Up key moves the channel from 2 to 3, and the windows, the preferences and the link
        // must all follow.
        QTest::keyClick(window.findChild<QSpinBox*>("spinBox_RFChannel"), Qt::Key_Up);
        QCOMPARE(window.windowTitle(), QStringLiteral("Halvo Quendal Channel: 3"));
        QCOMPARE(window.clockDialog()->windowTitle(), QStringLiteral("Stopwatch Channel: 3"));
        QCOMPARE(window.leaderBoard()->windowTitle(), QStringLiteral("LEADERBOARD Channel: 3"));
        QCOMPARE(services.pPreferences->rfConfig().second, 3);
        // The link hears the change exactly once, with the country norm unchanged and channel 3.
        QCOMPARE(sent.count(), 1);
        QCOMPARE(sent.at(0).at(0).value<RFCom::TRFCountryNorm>(), RFCom::NormUnchanged);
        QCOMPARE(sent.at(0).at(1).toInt(), 3);
    }

    void templatesButtonShowsTheTemplateList()
    {
        servicesfixture::GuardedWorkDir dir;
        Services services;
        MainWindow window;
        window.init();
        auto* pTemplates = window.findChild<TemplateDialog*>();
        // The template dialog exists after init() but stays hidden until its button is clicked.
        QVERIFY(pTemplates && !pTemplates->isVisible());
        window.findChild<QPushButton*>("pushButton_Templates")->click();
        QVERIFY(pTemplates->isVisible());
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
