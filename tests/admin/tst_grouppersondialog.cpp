// The groups and persons window: its layout kept in the settings store (only a
// close from the frame writes it), the show announcement, the hidden RELOAD.

#include "grouppersondialog.h"
#include "servicesfixture.h"
#include "testworkdir.h"

#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSplitter>
#include <QtTest>

#include <memory>

class TestGroupPersonDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void firstStartUsesTheFormsLayout();
    void frameCloseStoresAndNextStartRestores();
    void unconvertiblePositionDoesNotMove();
    void positionOffEveryScreenDoesNotMove();
    void acceptAndRejectStoreNothing();
    void everyShowIsAnnouncedOnce();

private:
    static QSettings settings() { return QSettings(QStringLiteral("HalvoSport"), QStringLiteral("KVX")); }
    static QSplitter* splitter(GroupPersonDialog& dialog) { return dialog.findChild<QSplitter*>("splitter"); }

    std::unique_ptr<servicesfixture::GuardedWorkDir> pWorkDir;
};

void TestGroupPersonDialog::init()
{
    pWorkDir = std::make_unique<servicesfixture::GuardedWorkDir>();
    QSettings(QStringLiteral("HalvoSport"), QStringLiteral("KVX")).clear();
}

void TestGroupPersonDialog::cleanup()
{
    pWorkDir.reset();
}

void TestGroupPersonDialog::firstStartUsesTheFormsLayout()
{
    GroupPersonDialog dialog(nullptr);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Select Groups / Persons"));
    QVERIFY(!(dialog.windowFlags() & Qt::WindowContextHelpButtonHint));
    QCOMPARE(dialog.size(), QSize(1095, 664));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(!dialog.reloadButton()->isVisible());
    QVERIFY(dialog.applyButton()->isVisible());
    // The default 100 : 200 division, stretched to the window: the list pane is the wider.
    const QList<int> sizes = splitter(dialog)->sizes();
    QVERIFY(sizes.at(0) < sizes.at(1));
}

void TestGroupPersonDialog::frameCloseStoresAndNextStartRestores()
{
    QList<int> lStored;
    {
        GroupPersonDialog dialog(nullptr);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Within the test screen (800 x 600): a larger window is fitted into it when it opens.
        dialog.resize(700, 450);
        dialog.move(60, 80);
        splitter(dialog)->setSizes({400, 250});
        lStored = splitter(dialog)->sizes();
        dialog.close(); // what the window frame does: a close event
    }
    QSettings store = settings();
    QCOMPARE(store.value("grouppersontree_position_x").toInt(), 60);
    QCOMPARE(store.value("grouppersontree_position_y").toInt(), 80);
    QCOMPARE(store.value("grouppersontree_splitter_main_size_0").toInt(), lStored.at(0));
    QCOMPARE(store.value("grouppersontree_splitter_main_size_1").toInt(), lStored.at(1));
    QVERIFY(!store.value("grouppersontree_geometry").toByteArray().isEmpty());

    GroupPersonDialog next(nullptr);
    QCOMPARE(next.pos(), QPoint(60, 80));
    QCOMPARE(next.size(), QSize(700, 450));
    next.show();
    QVERIFY(QTest::qWaitForWindowExposed(&next));
    QCOMPARE(splitter(next)->sizes(), lStored);
}

void TestGroupPersonDialog::unconvertiblePositionDoesNotMove()
{
    {
        QSettings store = settings();
        store.setValue("grouppersontree_position_x", 300);
        store.setValue("grouppersontree_position_y", "top");
        store.setValue("grouppersontree_splitter_main_size_0", 400);
    }
    GroupPersonDialog dialog(nullptr);
    QVERIFY(dialog.pos().x() != 300);
    // One splitter size alone is not used either: the default division stays.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QList<int> sizes = splitter(dialog)->sizes();
    QVERIFY(sizes.at(0) < sizes.at(1));
}

void TestGroupPersonDialog::positionOffEveryScreenDoesNotMove()
{
    // Stored while a second display was attached: the window must not open
    // where nobody can see or reach it.
    {
        QSettings store = settings();
        store.setValue("grouppersontree_position_x", 40000);
        store.setValue("grouppersontree_position_y", 30000);
    }
    GroupPersonDialog dialog(nullptr);
    QVERIFY(dialog.pos() != QPoint(40000, 30000));
}

void TestGroupPersonDialog::acceptAndRejectStoreNothing()
{
    GroupPersonDialog dialog(nullptr);
    QPushButton* close = dialog.findChild<QPushButton*>("pushButton_Close");
    QVERIFY(close);

    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    close->click();
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));

    dialog.show();
    dialog.onDialogCloseRequest_slot();
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));

    QVERIFY(settings().allKeys().isEmpty());
}

void TestGroupPersonDialog::everyShowIsAnnouncedOnce()
{
    GroupPersonDialog dialog(nullptr);
    QSignalSpy shows(&dialog, &GroupPersonDialog::onShowEvent_signal);
    dialog.show();
    QCOMPARE(shows.count(), 1);
    dialog.show(); // already visible: no new show event, nothing reloaded
    QCOMPARE(shows.count(), 1);
    dialog.reject();
    dialog.show();
    QCOMPARE(shows.count(), 2);
    QVERIFY(!dialog.reloadButton()->isVisible());
}

QTEST_MAIN(TestGroupPersonDialog)
#include "tst_grouppersondialog.moc"
