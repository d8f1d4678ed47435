// The radio connection controls on their own widgets: norm and channel become
// settings and radio parameters, link states become label texts, colours and
// widget states, a click on the label becomes a connect or disconnect order.

#include "clicklabel.h"
#include "mainwindow.h"
#include "receiveremulator.h"
#include "rfcomwidgets.h"
#include "systempreferencies.h"
#include "servicesfixture.h"
#include "testworkdir.h"

#include <receiverportsource.h>
#include <rf_master.h>

#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QToolBar>
#include <QWidget>
#include <QtTest>

#include <memory>

namespace {

// Everything the controls receive, in one ordered journal.
class Journal : public QObject
{
    Q_OBJECT
public:
    // Each of the five outgoing signals feeds one lambda that appends a line to the same list, so
    // the test sees the order across different signals; enum arguments are logged as plain ints.
    explicit Journal(RFComWidgets* pControls)
    {
        connect(pControls, &RFComWidgets::onRFParametersChange_signal, this,
                [this](RFCom::TRFCountryNorm n, int c) { lines << QStringLiteral("params %1 %2").arg(int(n)).arg(c); });
        connect(pControls, &RFComWidgets::onRFCommandChange_signal, this,
                [this](Training::TConnection_command c) { lines << QStringLiteral("command %1").arg(int(c)); });
        connect(pControls, &RFComWidgets::onDisplay_Clear_signal, this, [this]() { lines << QStringLiteral("clear"); });
        connect(pControls, &RFComWidgets::onSetReceiverSN_signal, this,
                [this](const QString& sn) { lines << QStringLiteral("sn ") + sn; });
        connect(pControls, &RFComWidgets::onRFRefreshReceivers, this, [this]() { lines << QStringLiteral("refresh"); });
    }
    // Hands back every line since the last call and empties the list, so each check sees only what
    // the step just before it caused.
    QStringList take()
    {
        const QStringList out = lines;
        lines.clear();
        return out;
    }
    QStringList lines;
};

// The form's widgets as the main window hands them over.
struct Form
{
    // Declared first so it exists before the members below use it as parent; it owns every widget
    // and deletes them when the Form goes.
    QWidget oHost;
    QAction* pConnect = new QAction(&oHost);
    QAction* pDisconnect = new QAction(&oHost);
    QPushButton* pRefresh = new QPushButton(QStringLiteral("Refresh"), &oHost);
    QComboBox* pNorm = new QComboBox(&oHost);
    QComboBox* pReceivers = new QComboBox(&oHost);
    QSpinBox* pChannel = new QSpinBox(&oHost);
    ClickLabel* pLabel = new ClickLabel(&oHost);

    // The range 0..99 and the value 50 are deliberately not what the controls want;
    // constructionSetsUpWidgetsSilently proves the controls replace both.
    Form()
    {
        pChannel->setRange(0, 99);
        pChannel->setValue(50);
    }
    // Only copies the pointers; ownership stays with oHost.
    RFComWidgets::TWidgets widgets() const
    {
        RFComWidgets::TWidgets w;
        w.pActionConnect = pConnect;
        w.pActionDisconnect = pDisconnect;
        w.pPushButtonReceiversRefresh = pRefresh;
        w.pComboBoxNorm = pNorm;
        w.pComboBoxReceivers = pReceivers;
        w.pSpinBoxChannel = pChannel;
        w.pLabelStatus = pLabel;
        return w;
    }
};

// Member order matters: the work directory and preferences exist before the controls and are torn
// down after them, and the journal is destroyed first.
struct Fixture
{
    servicesfixture::GuardedWorkDir oDir;
    QObject oOwner;
    SystemPreferencies* pPreferences = SystemPreferencies::instance(&oOwner);
    Form oForm;
    std::unique_ptr<RFComWidgets> pControls;
    std::unique_ptr<Journal> pJournal;

    // Norm and channel are stored before the controls are built, and the journal is attached only
    // afterwards, so signals sent during construction never reach it.
    explicit Fixture(RFCom::TRFCountryNorm eNorm = RFCom::Europe, int nChannel = 0)
    {
        pPreferences->load();
        pPreferences->setRFNorm(eNorm);
        pPreferences->setRFChannel(nChannel);
        const RFComWidgets::TWidgets w = oForm.widgets();
        pControls = std::make_unique<RFComWidgets>(&w, &oForm.oHost);
        pJournal = std::make_unique<Journal>(pControls.get());
    }
    // What the main window does on every settings announcement.
    void followSettings()
    {
        // Without this, stored changes would not flow back into the controls, and the tests that
        // expect a pair line after each stored change would miss it.
        QObject::connect(pPreferences, &SystemPreferencies::onSystemPreferenciesUpdate_signal, pControls.get(),
                         [this]() { pControls->onPreferencesUpdate(); });
    }
    // Clicks through the ClickLabel itself, so the label's own click handling decides between
    // connect and disconnect.
    void click() { QTest::mouseClick(oForm.pLabel, Qt::LeftButton); }
};

} // namespace

class TestRFComWidgets : public QObject
{
    Q_OBJECT

private slots:
    void constructionSetsUpWidgetsSilently();
    void showsEveryLinkState_data();
    void showsEveryLinkState();
    void preferencesUpdateAndUserChoices();
    void unknownNormIsPassedOnButNotStored();
    void channelThatCannotBeSavedIsRefusedAloud();
    void refillsTheReceiversBox();
    void mainWindowHostsTheControls();
    void silentReceiverShowsOnTheLabel();
};

// The Fixture is only used for its work directory and preferences; a second form and set of
// controls is built here so construction can be watched on its own.
void TestRFComWidgets::constructionSetsUpWidgetsSilently()
{
    Fixture f;
    // Set up before the controls exist, so a save made during construction would be counted.
    QSignalSpy saved(f.pPreferences, &SystemPreferencies::onSystemPreferenciesUpdate_signal);
    Form form;
    const RFComWidgets::TWidgets w = form.widgets();
    RFComWidgets controls(&w, &form.oHost);
    Journal journal(&controls);

    QCOMPARE(form.pConnect->text(), QStringLiteral("CONNECT"));
    QCOMPARE(form.pDisconnect->text(), QStringLiteral("DISCONNECT"));
    QVERIFY(!form.pConnect->isVisible());
    QVERIFY(!form.pDisconnect->isVisible());
    QStringList norms;
    for (int i = 0; i < form.pNorm->count(); ++i)
        norms << form.pNorm->itemText(i);
    QCOMPARE(norms, (QStringList { "EUROPE - E", "AMERICA - A", "CHINA - C", "INDIA - I", "AU AS - U" }));
    QCOMPARE(form.pNorm->currentText(), QStringLiteral("EUROPE - E"));
    // The stored channel 0 replaces the form's 50, and the maximum shrinks from 99 to 3.
    QCOMPARE(form.pChannel->value(), 0);
    QCOMPARE(form.pChannel->maximum(), 3);
    // Construction reads settings but never writes them.
    QCOMPARE(saved.count(), 0);
    QCOMPARE(controls.init(), 2);
    QCOMPARE(controls.widgetState(), 0);

    // The hidden actions still order: a disconnect always clears the course view first.
    form.pConnect->trigger();
    // Actions trigger even while hidden, so their wiring can be checked without showing the form.
    form.pDisconnect->trigger();
    QPushButton* refresh = form.pRefresh;
    QTest::mouseClick(refresh, Qt::LeftButton);
    // Connect gives one command; disconnect sends the clear before its command, and the refresh
    // button adds its own line.
    QCOMPARE(journal.take(), (QStringList { "command 0", "clear", "command 1", "refresh" }));
}

// "before" is a state applied first (-1 for none), so each row can fix what the label's click
// orders; "enabled" covers the norm, channel and receiver boxes together.
void TestRFComWidgets::showsEveryLinkState_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("style");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QStringList>("click");

    // Styles come from the class constants, so the rows follow any change to the sheets.
    const QString white = QLatin1String(RFComWidgets::StyleWhite);
    const QString red = QLatin1String(RFComWidgets::StyleRed);
    const QString green = QLatin1String(RFComWidgets::StyleGreen);
    const QStringList connect { "command 0" };
    const QStringList disconnect { "clear", "command 1" };

    // With no earlier state, a fresh control is at state 0 and a click orders a connect.
    QTest::newRow("0 at start") << -1 << 0 << "Uninitialized" << white << true << connect;
    QTest::newRow("1 ready") << 9 << 1 << "CLICK to CONNECT" << red << true << connect;
    QTest::newRow("2 no receiver") << 12 << 2 << "Can Not Find Device" << white << true << connect;
    QTest::newRow("3 port") << 12 << 3 << "Unable to Open Com Port" << white << true << connect;
    QTest::newRow("4 init timeout") << 8 << 4 << "Initialization time out" << white << true << connect;
    QTest::newRow("5 parameters") << 12 << 5 << "Wrong Station Parameters" << white << true << connect;
    QTest::newRow("6 reset") << 11 << 6 << "Reset device failed" << white << true << connect;
    QTest::newRow("7 deinit timeout") << 11 << 7 << "Deinitialization time out" << white << false << disconnect;
    QTest::newRow("8 connected") << 12 << 8 << "Connected" << white << false << disconnect;
    QTest::newRow("9 receiving") << 8 << 9 << "Connection OK - CLICK to DISCONNECT" << green << false << disconnect;
    QTest::newRow("10 failed") << 9 << 10 << "Receiving FAILED" << red << false << disconnect;
    QTest::newRow("11 disconnecting") << 9 << 11 << "Disconnecting" << white << false << disconnect;
    QTest::newRow("12 disconnected") << 11 << 12 << "Disconnected" << white << true << connect;
    QTest::newRow("13 ended") << 12 << 13 << "CLICK to CONNECT" << red << true << connect;
    // Neither changes what a click orders: the last applied state decides.
    QTest::newRow("0 after connected") << 9 << 0 << "Uninitialized" << white << true << disconnect;
    // State 14 falls outside the known texts and shows "default"; after state 9 the click still
    // orders a disconnect.
    QTest::newRow("out of range") << 9 << 14 << "default" << white << true << disconnect;
}

void TestRFComWidgets::showsEveryLinkState()
{
    QFETCH(int, before);
    QFETCH(int, state);
    Fixture f;
    // Rows with -1 start straight from the freshly built controls.
    if (before >= 0)
        f.pControls->onConnectionStateChange_slot(Training::TConnection_state(before));

    f.pControls->onConnectionStateChange_slot(Training::TConnection_state(state));
    QTEST(f.oForm.pLabel->text(), "text");
    QTEST(f.oForm.pLabel->styleSheet(), "style");
    QTEST(f.oForm.pNorm->isEnabled(), "enabled");
    QTEST(f.oForm.pChannel->isEnabled(), "enabled");
    QTEST(f.oForm.pReceivers->isEnabled(), "enabled");
    // The click result is checked last, after the label has been updated.
    f.click();
    QTEST(f.pJournal->take(), "click");
}

void TestRFComWidgets::preferencesUpdateAndUserChoices()
{
    // Start-up with a stored norm and channel other than the boxes show: each box
    // reports its change, then the pair follows; nothing is saved.
    {
        // Stored America and channel 2 while the boxes still show the constructor's choice, so the
        // update must move both boxes.
        Fixture f(RFCom::America, 2);
        f.followSettings();
        QSignalSpy saved(f.pPreferences, &SystemPreferencies::onSystemPreferenciesUpdate_signal);
        f.pControls->onPreferencesUpdate();
        // The norm box reports its change with -1 for the channel, the spin box with -1 for the
        // norm, then the full pair follows.
        QCOMPARE(f.pJournal->take(), (QStringList { "params 1 -1", "params -1 2", "params 1 2" }));
        QCOMPARE(f.oForm.pNorm->currentText(), QStringLiteral("AMERICA - A"));
        QCOMPARE(f.oForm.pChannel->value(), 2);
        QCOMPARE(saved.count(), 0);

        // A second update that changes nothing touches no widget.
        f.pControls->onPreferencesUpdate();
        // Nothing changed, so only the pair is sent again.
        QCOMPARE(f.pJournal->take(), (QStringList { "params 1 2" }));
    }
    // The user picks a norm, then a channel: each is stored, the settings update
    // sends the pair first, then the slot the single change.
    {
        Fixture f;
        f.followSettings();
        f.pControls->onPreferencesUpdate();
        // Drops the start-up lines so the check below sees only the user's choices.
        f.pJournal->take();
        f.oForm.pNorm->setCurrentIndex(3);
        QCOMPARE(f.pPreferences->rfConfig().first, RFCom::India);
        f.oForm.pChannel->setValue(1);
        QCOMPARE(f.pPreferences->rfConfig().second, 1);
        // Each user change is stored; the store's update runs onPreferencesUpdate, which sends the
        // pair ("params 3 0") before the box's own single-value line ("params 3 -1"); the channel
        // change repeats this with "params 3 1" then "params -1 1".
        QCOMPARE(f.pJournal->take(), (QStringList { "params 3 0", "params 3 -1", "params 3 1", "params -1 1" }));
    }
}

void TestRFComWidgets::unknownNormIsPassedOnButNotStored()
{
    Fixture f(RFCom::China, 1);
    QSignalSpy saved(f.pPreferences, &SystemPreferencies::onSystemPreferenciesUpdate_signal);
    f.oForm.pNorm->addItem(QStringLiteral("europe - e"));  // case counts
    // Selecting the added item is the user's choice of a text that matches no known norm.
    f.oForm.pNorm->setCurrentIndex(f.oForm.pNorm->count() - 1);
    // An unknown norm goes out as -1 with channel -1, and nothing is written.
    QCOMPARE(f.pJournal->take(), (QStringList { "params -1 -1" }));
    QCOMPARE(saved.count(), 0);
    QCOMPARE(f.pPreferences->rfConfig().first, RFCom::China);
}

void TestRFComWidgets::channelThatCannotBeSavedIsRefusedAloud()
{
    Fixture f(RFCom::Europe, 1);
    f.followSettings();
    QStringList lBoxes;
    // Records every message box as "title|text" instead of showing it.
    QObject::connect(f.pControls.get(), &iGui::onShowQMessageBox_signal, f.pControls.get(),
                     [&lBoxes](iGui*, QString sTitle, QString sText) { lBoxes << sTitle + '|' + sText; });
    QVERIFY(servicesfixture::makeSettingsUnwritable());
    // Clears earlier lines, so lSent below holds only what the refused change sent.
    f.pJournal->take();

    // 3 is within the spin box range for this norm, so only the failed write can refuse it.
    f.oForm.pChannel->setValue(3);
    QCOMPARE(lBoxes, QStringList{"Settings|The settings could not be written to settings.dat; the previous value is kept."});
    // The box is only recorded here, so its question is logged unanswered.
    QUENDAL_VERIFY_LOGGED(f.oDir, {QStringLiteral("cannot open settings.dat for writing"),
                                   QStringLiteral("settings not saved to settings.dat"),
                                   QStringLiteral("settings not stored: settings.dat could not be written"),
                                   QStringLiteral("question \"Settings\" got no answer")});
    // The box, the store and the link all keep channel 1.
    QCOMPARE(f.pPreferences->rfConfig().second, 1);
    // The spin box is set back to the stored value.
    QCOMPARE(f.oForm.pChannel->value(), 1);
    const QStringList lSent = f.pJournal->take();
    QVERIFY(!lSent.isEmpty());
    // Whatever else was sent, the last order carries channel 1 again.
    QVERIFY2(lSent.last().endsWith(QStringLiteral(" 1")), qPrintable(lSent.join(',')));
    QVERIFY2(lSent.filter(QStringLiteral(" 3")).isEmpty(), qPrintable(lSent.join(',')));
}

void TestRFComWidgets::refillsTheReceiversBox()
{
    Fixture f;
    QComboBox* box = f.oForm.pReceivers;
    // Each entry pairs a port with a serial; the box lists the serials, and the first fill makes
    // the first one current and reports it.
    f.pControls->onStationCheckerUpdate({ { "/dev/ttyUSB0", "A1" }, { "/dev/ttyUSB1", "B2" } });
    QCOMPARE(box->count(), 2);
    QCOMPARE(box->currentText(), QStringLiteral("A1"));
    // A user selection reports the newly chosen serial.
    box->setCurrentIndex(1);
    QCOMPARE(f.pJournal->take(), (QStringList { "sn A1", "sn B2" }));

    // Same length: items renamed in place, the current one stays current.
    f.pControls->onStationCheckerUpdate({ { "/dev/ttyUSB0", "C3" }, { "/dev/ttyUSB1", "D4" } });
    // Renaming in place keeps index 1 current.
    QCOMPARE(box->currentIndex(), 1);
    QCOMPARE(box->itemText(0), QStringLiteral("C3"));
    QCOMPARE(box->currentText(), QStringLiteral("D4"));

    // Another length: rebuilt, the first receiver becomes current.
    f.pJournal->take();
    f.pControls->onStationCheckerUpdate({ { "/dev/ttyUSB2", "E5" } });
    QCOMPARE(box->count(), 1);
    QCOMPARE(box->currentText(), QStringLiteral("E5"));
    // Rebuilding makes the only entry current, and its serial is the last line sent.
    QCOMPARE(f.pJournal->take().last(), QStringLiteral("sn E5"));
    // An empty list leaves the box empty.
    f.pControls->onStationCheckerUpdate({});
    QCOMPARE(box->count(), 0);
}

void TestRFComWidgets::mainWindowHostsTheControls()
{
    servicesfixture::GuardedWorkDir dir;
    QObject owner;
    // Norm and channel are stored before the window is built, so its start-up has something to
    // apply.
    SystemPreferencies* preferences = SystemPreferencies::instance(&owner);
    preferences->load();
    preferences->setRFNorm(RFCom::Universal);
    preferences->setRFChannel(3);

    MainWindow window;
    RFComWidgets* controls = window.rfComWidgets();
    QVERIFY(controls);
    // The window builds the controls itself and lists them among its controllers.
    QVERIFY(window.controllers().contains(controls));
    QAction* connectAction = window.findChild<QAction*>(QStringLiteral("connect"));
    QVERIFY(connectAction);
    QCOMPARE(connectAction->text(), QStringLiteral("CONNECT"));
    QVERIFY(!connectAction->isVisible());
    // The hidden action is still placed on the tool bar as a widget named "connect".
    QVERIFY(window.findChild<QToolBar*>()->findChild<QWidget*>(QStringLiteral("connect")));

    // Attached after the window exists, so only init's lines are recorded.
    Journal journal(controls);
    QCOMPARE(window.init(), 2);
    // The same three-line start-up as a bare update: norm, channel, then the pair.
    QCOMPARE(journal.take(), (QStringList { "params 4 -1", "params -1 3", "params 4 3" }));
    // The title shows the channel the window started with.
    QCOMPARE(window.windowTitle(), QStringLiteral("Halvo Quendal Channel: 3"));

    controls->onConnectionStateChange_slot(Training::ReceivingOK);
    QCOMPARE(window.statusLabel()->text(), QStringLiteral("Connection OK - CLICK to DISCONNECT"));
    // The window's status label is the label the controls drive, so its click orders the
    // disconnect.
    QTest::mouseClick(window.statusLabel(), Qt::LeftButton);
    QCOMPARE(journal.take(), (QStringList { "clear", "command 1" }));
}

void TestRFComWidgets::silentReceiverShowsOnTheLabel()
{
    // The real link on the emulated receiver drives the label.
    Fixture f;
    // Opening must succeed, or the link has no port to find.
    ReceiverEmulator emulator;
    QVERIFY(emulator.open());
    RF_master link;
    // The link only sees this one port, announced with serial SIM0.
    link.setPortSource(std::make_shared<ListReceiverPortSource>(
        QList<TReceiverPort> { ListReceiverPortSource::receiverPort(emulator.portName(), QStringLiteral("SIM0")) }));
    // The root's row, copied: its radio group needs the engine that owns the
    // link, the window and the views; this test drives a bare link.
    connect(&link, &RF_master::onConnectionStateChange_signal, f.pControls.get(),
            &RFComWidgets::onConnectionStateChange_slot);
    // Initialize, set the radio parameters and create a positioning before asking to connect.
    link.initialize();
    link.onRFParametersSet_slot(RFCom::Europe, 0);
    link.createNewPositioning(2, { 11, 12, 0, 0, 0, 0, 0, 0, 0, 0 });
    link.setConnectionCommand(Training::Connect);

    const QString ok = QStringLiteral("Connection OK - CLICK to DISCONNECT");
    // Waits up to 15 s for both the emulator reporting and the label showing the receiving text.
    QTRY_VERIFY_WITH_TIMEOUT(emulator.isReporting() && f.oForm.pLabel->text() == ok, 15000);
    QCOMPARE(f.oForm.pLabel->styleSheet(), QLatin1String(RFComWidgets::StyleGreen));

    // The receiver hangs: after three unanswered clock polls the trainer sees it.
    emulator.setSilent(true);
    QTRY_COMPARE_WITH_TIMEOUT(f.oForm.pLabel->text(), QStringLiteral("Receiving FAILED"), 6000);
    QCOMPARE(f.oForm.pLabel->styleSheet(), QLatin1String(RFComWidgets::StyleRed));
    // When the receiver talks again, the label must turn back to green within 3 s.
    emulator.setSilent(false);
    QTRY_COMPARE_WITH_TIMEOUT(f.oForm.pLabel->text(), ok, 3000);
    QCOMPARE(f.oForm.pLabel->styleSheet(), QLatin1String(RFComWidgets::StyleGreen));

    link.setConnectionCommand(Training::Disconnect);
    // Waiting for the link to finish ensures the silence line has been logged before the log is
    // checked.
    QTRY_VERIFY_WITH_TIMEOUT(link.isFinished(), 10000);
    QUENDAL_VERIFY_LOGGED(f.oDir, {QStringLiteral("receiver silent: 3 master-time polls unanswered")});
}

QTEST_MAIN(TestRFComWidgets)
#include "tst_rfcomwidgets.moc"
