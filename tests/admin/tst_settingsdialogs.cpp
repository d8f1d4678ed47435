// The settings dialogs behind the administration centre: units and error
// correction, beep signals, the external display's backlight preview, and the
// about box.

#include "aboutdialog.h"
#include "admincenter.h"
#include "beepingdialog.h"
#include "dialogfixture.h"
#include "externaldisplaysettings_dialog.h"
#include "messageboxanswerer.h"
#include "servicesfixture.h"
#include "systemsettings_dialog.h"
#include "testworkdir.h"

#include <applicationstatehandler.h>
#include <externaldisplay.h>
#include <systempreferencies.h>
#include <traininghandler.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QtTest>

#include <functional>
#include <memory>

using namespace SystemPreferences;
using namespace dialogfixture;

namespace {
// The field of the beep record a spin box edits.
using BeepField = std::function<qint32&(TBeepSettings&)>;

// What an OK that cannot be written shows and logs.
const QStringList lNotWrittenShown{
    "Settings|The settings could not be written to settings.dat; the previous value is kept.|"};
// The three lines, in order, that a refused OK logs, checked after each of the refusedAloud tests.
const QStringList lNotWrittenLogged{QStringLiteral("cannot open settings.dat for writing"),
                                    QStringLiteral("settings not saved to settings.dat"),
                                    QStringLiteral("settings not stored: settings.dat could not be written")};
} // namespace
// Lets QTest::addColumn and QFETCH carry the field selector as row data.
Q_DECLARE_METATYPE(BeepField)

class TestSettingsDialogs : public QObject
{
    Q_OBJECT

private slots:
    // A fresh work directory and services for each test, with the edited flag cleared.
    void init();
    // Deletes any training handler a test created with instance(), then the services, then the
    // work directory.
    void cleanup();

    void systemSettingsShowOnlyTheChosenSystem();
    void metricOkKeepsTheImperialUnits();
    void okWithoutChangeStoresNothingButMarksEdited();
    void cancelStoresNothing();
    void okThatCannotBeWrittenIsRefusedAloud();
    void unknownSystemIsNeverOffered();

    // 24 rows, one for each field in each of the three signal groups, plus the long start's
    // minimal time. That makes 25, one row for each spin box the dialog has.
    void beepSpinBoxesEditTheirFields_data();
    void beepSpinBoxesEditTheirFields();
    void beepValueOutOfRangeIsStoredAsItsBound();
    void beepCancelAndUnchangedOkWriteNothing();
    void beepOkThatCannotBeWrittenIsRefusedAloud();

    // The external display slots check the live backlight preview, what Cancel restores, what OK
    // stores, and what happens when OK cannot be written.
    void extDisplayPreviewsOncePerChange();
    void extDisplayCancelRestoresTheStoredBacklight();
    void extDisplayOkStoresTheSettings();
    void extDisplayOkThatCannotBeWrittenIsRefusedAloud();

    void aboutText();

private:
    bool isEdited() const { return ApplicationStateHandler::instance()->isEdit(); }
    // Presses OK on an opened dialog with settings.dat unwritable: the box must
    // say so, the dialog stay open, and the store keep what it had.
    template <typename T>
    void refusedAloud(const std::function<void(T*)>& fChange, const std::function<void()>& fOpen);

    // Reset last in cleanup, after pServices.
    std::unique_ptr<servicesfixture::GuardedWorkDir> pWorkDir;
    // Reset before the work directory, and after any training handler has been deleted.
    std::unique_ptr<servicesfixture::OwnedServices> pServices;
};

void TestSettingsDialogs::init()
{
    pWorkDir = std::make_unique<servicesfixture::GuardedWorkDir>();
    pServices = std::make_unique<servicesfixture::OwnedServices>();
    ApplicationStateHandler::instance()->setEdited(false);
}

void TestSettingsDialogs::cleanup()
{
    delete TrainingHandler::existing();
    pServices.reset();
    pWorkDir.reset();
}

void TestSettingsDialogs::systemSettingsShowOnlyTheChosenSystem()
{
    // Set before the dialog opens, so the dialog must open on the imperial choice.
    SystemPreferencies::instance()->setMeasurementSystem(Imperial);
    SystemSettings_Dialog dialog(nullptr);
    whileOpen<SystemSettings_Dialog>(
        [](SystemSettings_Dialog* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("System Settings"));
            QVERIFY(child<QRadioButton>(d, "radioButton_SystemImperial")->isChecked());
            QVERIFY(child<QGroupBox>(d, "groupBox_ImperialDistance")->isVisible());
            QVERIFY(child<QGroupBox>(d, "groupBox_ImperialSpeed")->isVisible());
            QVERIFY(!child<QGroupBox>(d, "groupBox_MetricDistance")->isVisible());
            QVERIFY(!child<QGroupBox>(d, "groupBox_MetricSpeed")->isVisible());
            const QStringList texts = {
                child<QRadioButton>(d, "radioButton_Distance_Imperial_mi")->text(),
                child<QRadioButton>(d, "radioButton_Distance_Imperial_yd")->text(),
                child<QRadioButton>(d, "radioButton_Distance_Metric_m")->text(),
                child<QRadioButton>(d, "radioButton_Distance_Metric_km")->text(),
                child<QRadioButton>(d, "radioButton_SpeedImperial_miph")->text(),
                child<QRadioButton>(d, "radioButton_SpeedImperial_ydps")->text(),
                child<QRadioButton>(d, "radioButton_SpeedMetric_mps")->text(),
                child<QRadioButton>(d, "radioButton_SpeedMetric_kmph")->text()};
            QCOMPARE(texts, (QStringList {"miles [mi]", "yards [yd]", "meters [m]", "kilometers [km]",
                                          "miles per hour [mph]", "yards/seconds [yd/s]", "meters/seconds [m/s]",
                                          "kilometers/hour [km/h]"}));
            // Switching systems while the dialog is open swaps which unit groups are visible.
            child<QRadioButton>(d, "radioButton_SystemMetric")->click();
            QVERIFY(child<QGroupBox>(d, "groupBox_MetricDistance")->isVisible());
            QVERIFY(!child<QGroupBox>(d, "groupBox_ImperialSpeed")->isVisible());
            click(d, "pushButton_Cancel");
        },
        [&]() { dialog.execSettings(); });
}

void TestSettingsDialogs::metricOkKeepsTheImperialUnits()
{
    // The imperial units are given known values, so it can be seen that they survive a switch to
    // metric.
    TSystemSettings s = SystemPreferencies::instance()->values();
    s.eSystem = Imperial;
    s.eImperialDistance = Miles;
    s.eImperialSpeed = MilesPerHour;
    s.eMetricDistance = Metres;
    SystemPreferencies::instance()->setValues(s);
    SystemSettings_Dialog dialog(nullptr);
    whileOpen<SystemSettings_Dialog>(
        [](SystemSettings_Dialog* d) {
            child<QRadioButton>(d, "radioButton_SystemMetric")->click();
            child<QRadioButton>(d, "radioButton_Distance_Metric_km")->click();
            child<QRadioButton>(d, "radioButton_ECP_Off")->click();
            click(d, "pushButton_OK");
        },
        [&]() { dialog.execSettings(); });
    const TSystemSettings stored = SystemPreferencies::instance()->values();
    // The metric choices are stored together with the error-correction choice.
    QCOMPARE(stored.eSystem, Metric);
    QCOMPARE(stored.eMetricDistance, Kilometres);
    QCOMPARE(stored.eStationFilter, ECP_OFF);
    // The imperial units the dialog hid are stored as they were.
    QCOMPARE(stored.eImperialDistance, Miles);
    QCOMPARE(stored.eImperialSpeed, MilesPerHour);
    // Unlike Cancel, OK marks the application as edited.
    QVERIFY(isEdited());
}

void TestSettingsDialogs::okWithoutChangeStoresNothingButMarksEdited()
{
    QSignalSpy updates(SystemPreferencies::instance(), &SystemPreferencies::onSystemPreferenciesUpdate_signal);
    SystemSettings_Dialog dialog(nullptr);
    whileOpen<SystemSettings_Dialog>([](SystemSettings_Dialog* d) { click(d, "pushButton_OK"); },
                                     [&]() { dialog.execSettings(); });
    QCOMPARE(updates.count(), 0);
    QVERIFY(isEdited());
}

void TestSettingsDialogs::cancelStoresNothing()
{
    const TSystemSettings before = SystemPreferencies::instance()->values();
    QSignalSpy updates(SystemPreferencies::instance(), &SystemPreferencies::onSystemPreferenciesUpdate_signal);
    SystemSettings_Dialog dialog(nullptr);
    whileOpen<SystemSettings_Dialog>(
        [](SystemSettings_Dialog* d) {
            child<QRadioButton>(d, "radioButton_SystemImperial")->click();
            child<QRadioButton>(d, "radioButton_ECP_Off")->click();
            click(d, "pushButton_Cancel");
        },
        [&]() { dialog.execSettings(); });
    // Cancel after changes sends no signal and marks nothing edited.
    QCOMPARE(updates.count(), 0);
    QVERIFY(SystemPreferencies::instance()->values() == before);
    QVERIFY(!isEdited());
}

void TestSettingsDialogs::okThatCannotBeWrittenIsRefusedAloud()
{
    const TSystemSettings before = SystemPreferencies::instance()->values();
    // From here on, every write of settings.dat fails.
    QVERIFY(servicesfixture::makeSettingsUnwritable());
    MessageBoxAnswerer answerer;
    bool bStillOpen = false;
    SystemSettings_Dialog dialog(nullptr);
    whileOpen<SystemSettings_Dialog>(
        [&](SystemSettings_Dialog* d) {
            child<QRadioButton>(d, "radioButton_SystemImperial")->click();
            // Queued only now: the dialog's own OK must not take the answer.
            answerer.answer(QStringLiteral("OK"));
            click(d, "pushButton_OK");
            // The choice is still on screen, to try again or to cancel.
            bStillOpen = d->isVisible();
            click(d, "pushButton_Cancel");
        },
        [&]() { dialog.execSettings(); });
    QVERIFY(bStillOpen);
    QCOMPARE(answerer.seen(), lNotWrittenShown);
    QUENDAL_VERIFY_LOGGED(*pWorkDir, lNotWrittenLogged);
    // A failed write keeps both the stored values and the edited flag as they were.
    QVERIFY(SystemPreferencies::instance()->values() == before);
    QVERIFY(!isEdited());
}

void TestSettingsDialogs::unknownSystemIsNeverOffered()
{
    // settings.dat cannot hold a system other than the two: the store refuses it,
    // so the dialog always opens on one of them.
    TSystemSettings s = SystemPreferencies::instance()->values();
    // A value that is neither of the two systems.
    s.eSystem = static_cast<TMeassurementSystem>(2);
    // setValues returns false when the value cannot be written.
    QVERIFY(!SystemPreferencies::instance()->setValues(s));
    QUENDAL_VERIFY_LOGGED(*pWorkDir, {QStringLiteral("System value 2 cannot be written"),
                                      QStringLiteral("settings not saved to settings.dat: a value cannot be written"),
                                      QStringLiteral("settings not stored: settings.dat could not be written")});
    // The refused call leaves the stored system as Metric.
    QCOMPARE(SystemPreferencies::instance()->values().eSystem, Metric);
    SystemSettings_Dialog dialog(nullptr);
    whileOpen<SystemSettings_Dialog>(
        [](SystemSettings_Dialog* d) {
            // The dialog opens on the stored Metric system.
            QVERIFY(child<QRadioButton>(d, "radioButton_SystemMetric")->isChecked());
            QVERIFY(child<QGroupBox>(d, QLatin1String("groupBox_MetricDistance"))->isVisible());
            QVERIFY(!child<QGroupBox>(d, QLatin1String("groupBox_ImperialDistance"))->isVisible());
            click(d, "pushButton_Cancel");
        },
        [&]() { dialog.execSettings(); });
}

void TestSettingsDialogs::beepSpinBoxesEditTheirFields_data()
{
    QTest::addColumn<QString>("sSpinBox");
    QTest::addColumn<BeepField>("field");
    // Each entry picks one signal group out of the beep record. The fields list below then picks a
    // field within that group.
    const QList<QPair<QString, std::function<TBeepSignalSettings&(TBeepSettings&)>>> groups = {
        {"tempo", [](TBeepSettings& s) -> TBeepSignalSettings& { return s.sTempo; }},
        {"AudioStartShort", [](TBeepSettings& s) -> TBeepSignalSettings& { return s.sAudioStart_Short; }},
        {"AudioStartLong", [](TBeepSettings& s) -> TBeepSignalSettings& { return s.sAudioStart_Long; }}};
    const QList<QPair<QString, qint32 TBeepSignalSettings::*>> fields = {
        {"Frequency", &TBeepSignalSettings::nFrequency}, {"TimeOffset", &TBeepSignalSettings::nTimeOffset},
        {"time1_ON", &TBeepSignalSettings::nTime1_ON},   {"time1_OFF", &TBeepSignalSettings::nTime1_OFF},
        {"time2_ON", &TBeepSignalSettings::nTime2_ON},   {"time2_OFF", &TBeepSignalSettings::nTime2_OFF},
        {"time3_ON", &TBeepSignalSettings::nTime3_ON},   {"time3_OFF", &TBeepSignalSettings::nTime3_OFF}};
    for (const auto& group : groups) {
        for (const auto& f : fields) {
            // For example "spinBox_tempo_Frequency": the group name, then the field name.
            const QString name = QStringLiteral("spinBox_%1_%2").arg(group.first, f.first);
            // Copied into locals so the row's lambda holds its own copies after the loop moves on.
            const auto pick = group.second;
            const auto member = f.second;
            QTest::newRow(qPrintable(name)) << name
                                            << BeepField([pick, member](TBeepSettings& s) -> qint32& {
                                                   // Applies the pointer to member to the signal group
                                                   // that pick chose.
                                                   return pick(s).*member;
                                               });
        }
    }
    // The one field that lies outside the three signal groups.
    QTest::newRow("spinBox_AudioStartLong_minimaTime")
        << QStringLiteral("spinBox_AudioStartLong_minimaTime")
        << BeepField([](TBeepSettings& s) -> qint32& { return s.nAudioStart_Long_MinimalTime; });
}

void TestSettingsDialogs::beepSpinBoxesEditTheirFields()
{
    QFETCH(QString, sSpinBox);
    QFETCH(BeepField, field);
    // Every field gets a value of its own, so a box bound to another field shows a wrong one.
    TBeepSettings s = SystemPreferencies::instance()->beepSettings();
    // Every group gets a different frequency and different times, so a box bound to the wrong
    // group or field shows a different value.
    s.sTempo = {901, -100, 1, 2, 3, 4, 5, 6};
    s.sAudioStart_Short = {902, -200, 11, 12, 13, 14, 15, 16};
    s.sAudioStart_Long = {903, -300, 21, 22, 23, 24, 25, 26};
    s.nAudioStart_Long_MinimalTime = 4321;
    SystemPreferencies::instance()->setBeepSettings(s);

    BeepingDialog dialog(nullptr);
    whileOpen<BeepingDialog>(
        [&](BeepingDialog* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Beep Signals"));
            // 24 spin boxes for the groups and 1 for the minimal time.
            QCOMPARE(d->findChildren<QSpinBox*>().size(), 25);
            auto* pBox = child<QSpinBox>(d, sSpinBox);
            QCOMPARE(pBox->value(), field(s));
            // Only this one box is changed, by +7.
            pBox->setValue(field(s) + 7);
            click(d, "pushButton_OK");
        },
        [&]() { dialog.execSettings(); });
    TBeepSettings expected = s;
    // Only the picked field changes in the expected record, so a box that wrote a different field
    // fails the comparison.
    field(expected) += 7;
    QVERIFY(SystemPreferencies::instance()->beepSettings() == expected);
    // A beep OK leaves the edited flag clear, unlike OK in the system settings dialog.
    QVERIFY(!isEdited());
}

void TestSettingsDialogs::beepValueOutOfRangeIsStoredAsItsBound()
{
    TBeepSettings s = SystemPreferencies::instance()->beepSettings();
    // 2000 lies above the highest value the box accepts.
    s.sTempo.nTime1_ON = 2000;
    SystemPreferencies::instance()->setBeepSettings(s);
    BeepingDialog dialog(nullptr);
    whileOpen<BeepingDialog>(
        [](BeepingDialog* d) {
            // QSpinBox clamps 2000 to its maximum of 1500.
            QCOMPARE(child<QSpinBox>(d, "spinBox_tempo_time1_ON")->value(), 1500);
            click(d, "pushButton_OK");
        },
        [&]() { dialog.execSettings(); });
    // OK stores the clamped value, so the stored 2000 becomes 1500.
    QCOMPARE(SystemPreferencies::instance()->beepSettings().sTempo.nTime1_ON, 1500);
}

void TestSettingsDialogs::beepCancelAndUnchangedOkWriteNothing()
{
    QSignalSpy updates(SystemPreferencies::instance(), &SystemPreferencies::onSystemPreferenciesUpdate_signal);
    BeepingDialog dialog(nullptr);
    whileOpen<BeepingDialog>(
        [](BeepingDialog* d) {
            // 5000 is set and then dropped by Cancel.
            child<QSpinBox>(d, "spinBox_tempo_Frequency")->setValue(5000);
            click(d, "pushButton_Cancel");
        },
        [&]() { dialog.execSettings(); });
    // The same dialog is opened again and closed with OK, with nothing changed.
    whileOpen<BeepingDialog>([](BeepingDialog* d) { click(d, "pushButton_OK"); }, [&]() { dialog.execSettings(); });
    QCOMPARE(updates.count(), 0);
    // Neither closing wrote settings.dat, because the file was never created.
    QVERIFY(!QFile::exists(SystemPreferencies::SettingsFileName));
}

template <typename T>
void TestSettingsDialogs::refusedAloud(const std::function<void(T*)>& fChange, const std::function<void()>& fOpen)
{
    // Made unwritable before the dialog opens, so even the first OK fails.
    QVERIFY(servicesfixture::makeSettingsUnwritable());
    MessageBoxAnswerer answerer;
    bool bStillOpen = false;
    whileOpen<T>(
        [&](T* d) {
            fChange(d);
            // Queued only now: the dialog's own OK must not take the answer.
            answerer.answer(QStringLiteral("OK"));
            click(d, "pushButton_OK");
            // Read before Cancel: a dialog still showing after OK means the refusal kept it open.
            bStillOpen = d->isVisible();
            click(d, "pushButton_Cancel");
        },
        fOpen);
    QVERIFY(bStillOpen);
    QCOMPARE(answerer.seen(), lNotWrittenShown);
    QUENDAL_VERIFY_LOGGED(*pWorkDir, lNotWrittenLogged);
}

void TestSettingsDialogs::beepOkThatCannotBeWrittenIsRefusedAloud()
{
    const TBeepSettings before = SystemPreferencies::instance()->beepSettings();
    BeepingDialog dialog(nullptr);
    refusedAloud<BeepingDialog>(
        [](BeepingDialog* d) { child<QSpinBox>(d, "spinBox_tempo_Frequency")->setValue(5000); },
        [&]() { dialog.execSettings(); });
    // The failed OK and the Cancel leave the beep settings as they were.
    QVERIFY(SystemPreferencies::instance()->beepSettings() == before);
}

void TestSettingsDialogs::extDisplayPreviewsOncePerChange()
{
    // QSignalSpy needs the metatype registered to record the signal's argument, and value<>() then
    // reads it back from the recording.
    qRegisterMetaType<TExtDisplaySettings>("SystemPreferences::TExtDisplaySettings");
    ExternalDisplaySettings_Dialog dialog(nullptr);
    QSignalSpy previews(&dialog, &ExternalDisplaySettings_Dialog::on_ExtClockSettingsChange_signal);
    const auto preview = [&](int i) {
        const TExtDisplaySettings s = previews.at(i).at(0).value<TExtDisplaySettings>();
        // Formats one preview as "enabled,level", with enabled shown as 0 or 1.
        return QStringLiteral("%1,%2").arg(s.bBacklightEnabled).arg(s.nBacklightValue);
    };
    whileOpen<ExternalDisplaySettings_Dialog>(
        [&](ExternalDisplaySettings_Dialog* d) {
            // Disabled at level 4: (false, 1), then (false, 4); the level box hidden.
            QCOMPARE(previews.count(), 2);
            QCOMPARE(preview(0), QStringLiteral("0,1"));
            QCOMPARE(preview(1), QStringLiteral("0,4"));
            auto* pSpin = child<QSpinBox>(d, "spinBox_BacklightValue");
            QVERIFY(!pSpin->isVisible());
            child<QCheckBox>(d, "checkBox_BacklightEnabled")->click();
            // Each change sends exactly one more preview: the check box gives the third.
            QCOMPARE(previews.count(), 3);
            QCOMPARE(preview(2), QStringLiteral("1,4"));
            QVERIFY(pSpin->isVisible());
            // Raises the level from 4 to 5, which sends the fourth preview.
            pSpin->stepUp();
            QCOMPARE(previews.count(), 4);
            QCOMPARE(preview(3), QStringLiteral("1,5"));
            click(d, "pushButton_Cancel");
        },
        [&]() { QVERIFY(!dialog.execSettings(false, 4)); });

    ExternalDisplaySettings_Dialog fresh(nullptr);
    QSignalSpy freshPreviews(&fresh, &ExternalDisplaySettings_Dialog::on_ExtClockSettingsChange_signal);
    whileOpen<ExternalDisplaySettings_Dialog>(
        [&](ExternalDisplaySettings_Dialog* d) {
            // Opened enabled at level 1, the dialog sends only one preview.
            QCOMPARE(freshPreviews.count(), 1);
            click(d, "pushButton_OK");
        },
        [&]() { QVERIFY(fresh.execSettings(true, 1)); });
}

void TestSettingsDialogs::extDisplayCancelRestoresTheStoredBacklight()
{
    TrainingHandler* pTraining = TrainingHandler::instance();
    // The display belongs to the training handler, which instance() creates here.
    ExternalDisplay* pDisplay = pTraining->externalDisplay();
    const TExtDisplaySettings sStored {true, 3};
    SystemPreferencies::instance()->setExtDisplaySettings(sStored);
    // Applies the stored settings to the display, so its backlight starts at the stored byte.
    pDisplay->onSystemPreferenciesUpdate_slot();
    const quint8 nStoredByte = ExternalDisplay::backlightByte(sStored);
    QCOMPARE(pDisplay->backlight(), nStoredByte);

    AdminCenter center(nullptr);
    quint8 nPreviewed = 0;
    whileOpen<ExternalDisplaySettings_Dialog>(
        [&](ExternalDisplaySettings_Dialog* d) {
            // A change in the box is sent to the display at once, before OK or Cancel.
            child<QSpinBox>(d, "spinBox_BacklightValue")->setValue(10);
            nPreviewed = pDisplay->backlight();
            click(d, "pushButton_Cancel");
        },
        [&]() { click(&center, "pushButton_ExtDisplaySettings"); });
    QCOMPARE(nPreviewed, ExternalDisplay::backlightByte({true, 10}));
    // Cancel puts the stored backlight back on the display.
    QCOMPARE(pDisplay->backlight(), nStoredByte);
    QVERIFY(SystemPreferencies::instance()->extDisplaySettings() == sStored);
}

void TestSettingsDialogs::extDisplayOkStoresTheSettings()
{
    // The training handler is created before the admin centre opens the dialog; cleanup deletes
    // it.
    TrainingHandler::instance();
    SystemPreferencies::instance()->setExtDisplaySettings({true, 3});
    AdminCenter center(nullptr);
    whileOpen<ExternalDisplaySettings_Dialog>(
        [](ExternalDisplaySettings_Dialog* d) {
            child<QSpinBox>(d, "spinBox_BacklightValue")->setValue(8);
            click(d, "pushButton_OK");
        },
        [&]() { click(&center, "pushButton_ExtDisplaySettings"); });
    // OK stores the changed level together with the stored enabled flag.
    QVERIFY(SystemPreferencies::instance()->extDisplaySettings() == TExtDisplaySettings({true, 8}));
}

void TestSettingsDialogs::extDisplayOkThatCannotBeWrittenIsRefusedAloud()
{
    TrainingHandler::instance();
    SystemPreferencies::instance()->setExtDisplaySettings({true, 3});
    AdminCenter center(nullptr);
    refusedAloud<ExternalDisplaySettings_Dialog>(
        [](ExternalDisplaySettings_Dialog* d) { child<QSpinBox>(d, "spinBox_BacklightValue")->setValue(8); },
        [&]() { click(&center, "pushButton_ExtDisplaySettings"); });
    // The failed write keeps the stored {true, 3}.
    QVERIFY(SystemPreferencies::instance()->extDisplaySettings() == TExtDisplaySettings({true, 3}));
}

void TestSettingsDialogs::aboutText()
{
    AboutDialog dialog(nullptr);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("About"));
    QString sShown;
    whileOpen<AboutDialog>(
        [&](AboutDialog* d) {
            auto* pText = child<QLabel>(d, "label_Text");
            // Plain text, so the about text is never read as rich text.
            QCOMPARE(pText->textFormat(), Qt::PlainText);
            QVERIFY(pText->wordWrap());
            sShown = pText->text();
            click(d, "pushButton_Close");
        },
        [&]() { dialog.execAbout(); });
    // With no receiver reporting, the firmware line says NA.
    QVERIFY(sShown.startsWith(QStringLiteral("Halvo Quendal \n\nVersion: 1.4b\n\nFirmware Version: NA\n\n")));
    // The Qt version is the one the test itself was compiled against.
    QVERIFY(sShown.contains(QStringLiteral("\nBased on Qt " QT_VERSION_STR "\nBuild on: ")));
    QVERIFY(!sShown.contains(QStringLiteral("5.9.2")));
    QVERIFY(sShown.endsWith(QStringLiteral("SOFTWARE.\n\n")));
}

// Supplies the main() that runs every private slot of the class, each between init and cleanup.
QTEST_MAIN(TestSettingsDialogs)
#include "tst_settingsdialogs.moc"
