// Every top-level window opens within the available area of its screen, at
// its designed size or at one kept from a larger screen: a window taller than
// the screen hides its lower part and its buttons. The test platform's screen
// (800 x 600) is smaller than most of the windows.

#include "servicesfixture.h"

#include <aboutdialog.h>
#include <addgroupdialog.h>
#include <admincenter.h>
#include <beepingdialog.h>
#include <clock_dialog.h>
#include <externaldisplaysettings_dialog.h>
#include <grouppersondialog.h>
#include <leaderboarddialog.h>
#include <playerdetailsdialog.h>
#include <rfiddialog.h>
#include <systemsettings_dialog.h>
#include <templatedialog.h>
#include <templatenotedialog.h>
#include <windowplacement.h>

#include <QScreen>
#include <QSettings>
#include <QtTest>

#include <functional>
#include <memory>

namespace {
using WindowFactory = std::function<QDialog*(QWidget*)>;

template <class Window>
WindowFactory factory()
{
    return [](QWidget* pParent) -> QDialog* { return new Window(pParent); };
}

QString frameText(const QWidget& window)
{
    const QRect oFrame = window.frameGeometry();
    return QStringLiteral("%1,%2 %3x%4").arg(oFrame.x()).arg(oFrame.y()).arg(oFrame.width()).arg(oFrame.height());
}
} // namespace
Q_DECLARE_METATYPE(WindowFactory)

class TestWindowFitting : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Q_INIT_RESOURCE(resources); }
    void init() { pFixture = std::make_unique<servicesfixture::ServicesInWorkDir>(); }
    void cleanup()
    {
        pFixture.reset();
        servicesfixture::deleteServices();
    }

    void windowsOpenWithinTheScreen_data()
    {
        QTest::addColumn<WindowFactory>("create");
        QTest::addColumn<QString>("layoutPrefix"); // the window's stored layout, empty: none
        QTest::addColumn<QRect>("stored");         // empty: nothing stored
        const QRect oLarger(0, 0, 1600, 1000);
        QTest::newRow("stopwatch") << factory<Clock_Dialog>() << QString() << QRect();
        QTest::newRow("stopwatch, kept from a larger screen")
            << factory<Clock_Dialog>() << QStringLiteral("clockwindow") << oLarger;
        QTest::newRow("leaderboard") << factory<LeaderBoardDialog>() << QString() << QRect();
        QTest::newRow("leaderboard, kept from a larger screen")
            << factory<LeaderBoardDialog>() << QStringLiteral("leaderboard") << oLarger;
        QTest::newRow("groups / persons") << factory<GroupPersonDialog>() << QString() << QRect();
        QTest::newRow("groups / persons, kept from a larger screen")
            << factory<GroupPersonDialog>() << QStringLiteral("grouppersontree") << oLarger;
        QTest::newRow("admin centre") << factory<AdminCenter>() << QString() << QRect();
        QTest::newRow("person details") << factory<PlayerDetailsDialog>() << QString() << QRect();
        QTest::newRow("add group") << factory<AddGroupDialog>() << QString() << QRect();
        QTest::newRow("RFID tags") << factory<RFIDDialog>() << QString() << QRect();
        QTest::newRow("system settings") << factory<SystemSettings_Dialog>() << QString() << QRect();
        QTest::newRow("external display") << factory<ExternalDisplaySettings_Dialog>() << QString() << QRect();
        QTest::newRow("beep signals") << factory<BeepingDialog>() << QString() << QRect();
        QTest::newRow("about") << factory<AboutDialog>() << QString() << QRect();
        QTest::newRow("templates") << factory<TemplateDialog>() << QString() << QRect();
        QTest::newRow("note") << factory<TemplateNoteDialog>() << QString() << QRect();
    }

    void windowsOpenWithinTheScreen()
    {
        QFETCH(WindowFactory, create);
        QFETCH(QString, layoutPrefix);
        QFETCH(QRect, stored);
        if (!stored.isEmpty()) {
            QWidget earlier;
            earlier.setGeometry(stored);
            earlier.show();
            QVERIFY(QTest::qWaitForWindowExposed(&earlier));
            WindowLayout(layoutPrefix).saveGeometry(&earlier);
        }
        // The owner every window is made with (the main window), in the middle
        // of the screen as a dialog centres itself over it.
        const QRect oScreen = QGuiApplication::primaryScreen()->availableGeometry();
        QWidget owner;
        owner.setGeometry(oScreen.adjusted(oScreen.width() / 8, oScreen.height() / 8, -oScreen.width() / 8,
                                           -oScreen.height() / 8));
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));

        std::unique_ptr<QDialog> pWindow(create(&owner));
        const QRect oArea = pWindow->screen()->availableGeometry();
        // The windows are made for a laptop's screen; the test platform's
        // default screen is smaller than some of them can be.
        if ((oArea.width() < 1366 || oArea.height() < 768)
            && (pWindow->minimumSizeHint().width() > oArea.width() - 20
                || pWindow->minimumSizeHint().height() > oArea.height() - 40))
            QSKIP("the window's smallest size is larger than this screen; CTest runs this on 1366 x 768 (Xvfb) too");
        // Opened twice, the second time after a resize beyond the screen.
        for (int i = 0; i < 2; ++i) {
            pWindow->show();
            QVERIFY(QTest::qWaitForWindowExposed(pWindow.get()));
            QVERIFY2(oArea.contains(pWindow->frameGeometry()), qPrintable(frameText(*pWindow)));
            pWindow->hide();
            pWindow->resize(pWindow->width() + 500, pWindow->height() + 500);
        }
    }

private:
    std::unique_ptr<servicesfixture::ServicesInWorkDir> pFixture;
};

QTEST_MAIN(TestWindowFitting)
#include "tst_windowfitting.moc"
