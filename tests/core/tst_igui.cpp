/*
 * Tests how iGui asks a question: showQMessageBox emits onShowQMessageBox_signal, a connected
 * shower builds a QMessageBox and routes its buttonClicked to on_qMessageBox_buttonClicked_slot,
 * and the call returns what that slot recorded: 3 for a yes, 4 for a no and -1 otherwise.
 * BoxShower plays the shower, either running the box modally, where a MessageBoxAnswerer clicks
 * for the test, or clicking a chosen button at once. An answer counts only if the slot runs before
 * the emission returns, so no shower, or a queued one, gives -1.
 */
#include "igui.h"
#include "messageboxanswerer.h"
#include "testworkdir.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QWidget>
#include <QtTest>

// Plays the main window's part: shows the box for the asking controller and
// wires the box's clicks back to it.
class BoxShower : public QObject
{
    Q_OBJECT
public:
    // Set to click a button directly instead of running the box.
    std::function<QAbstractButton*(QMessageBox&)> pickButton;
    // Titles of every box shown, in order, so a test can see that a queued box still ran.
    QStringList lTitles;

public slots:
    void onShowQMessageBox_slot(iGui* oObject, QString qsTitle, QString qsText, QMessageBox::StandardButtons buttons)
    {
        lTitles << qsTitle;
        QMessageBox box;
        box.setText(qsTitle);
        box.setInformativeText(qsText);
        box.setStandardButtons(buttons);
        // Wired before any click, so the answer reaches the controller while its emission is still
        // running.
        connect(&box, &QMessageBox::buttonClicked, oObject, &iGui::on_qMessageBox_buttonClicked_slot);
        // With a picker set, no modal loop runs; a picker that finds no button leaves the box
        // unanswered.
        if (pickButton) {
            if (QAbstractButton* button = pickButton(box))
                button->click();
            return;
        }
        box.exec();
    }
};

class TestIGui : public QObject
{
    Q_OBJECT

private slots:
    void answersFromARunningModalBox()
    {
        TestWorkDir dir;
        iGui controller;
        BoxShower shower;
        connect(&controller, &iGui::onShowQMessageBox_signal, &shower, &BoxShower::onShowQMessageBox_slot);
        MessageBoxAnswerer answerer;
        // Three answers, taken one per box in order; the third box offers only Ok, which counts as
        // neither yes nor no.
        answerer.answerAll({QStringLiteral("Yes"), QStringLiteral("No"), QStringLiteral("OK")});
        const auto yesNo = QMessageBox::Yes | QMessageBox::No;
        QCOMPARE(controller.showQMessageBox(QStringLiteral("Save?"), QStringLiteral("t"), yesNo), 3);
        QCOMPARE(controller.showQMessageBox(QStringLiteral("Save?"), QStringLiteral("t"), yesNo), 4);
        QCOMPARE(controller.showQMessageBox(QStringLiteral("Info"), QStringLiteral("t"), QMessageBox::Ok), -1);
        QCOMPARE(answerer.pending(), 0);
    }

    void clickedButtonMapsByRoleThenText_data()
    {
        QTest::addColumn<int>("role");        // QMessageBox::StandardButton, NoButton for a custom button
        QTest::addColumn<QString>("text");    // text put on the button ("" keeps Qt's)
        QTest::addColumn<int>("expected");

        QTest::newRow("Yes") << int(QMessageBox::Yes) << QString() << 3;
        QTest::newRow("No") << int(QMessageBox::No) << QString() << 4;
        // Translated labels do not matter for standard buttons, because the role decides.
        QTest::newRow("Yes translated") << int(QMessageBox::Yes) << QStringLiteral("&Ja") << 3;
        QTest::newRow("No translated") << int(QMessageBox::No) << QStringLiteral("&Nein") << 4;
        QTest::newRow("Cancel") << int(QMessageBox::Cancel) << QString() << -1;
        // The role wins over the label: an Ok button reading &Yes still gives -1.
        QTest::newRow("Ok labelled &Yes") << int(QMessageBox::Ok) << QStringLiteral("&Yes") << -1;
        // Only a button with no standard role falls back to its text, and then only the exact
        // texts &Yes and &No count, mnemonic and case included.
        QTest::newRow("custom &Yes") << int(QMessageBox::NoButton) << QStringLiteral("&Yes") << 3;
        QTest::newRow("custom &No") << int(QMessageBox::NoButton) << QStringLiteral("&No") << 4;
        QTest::newRow("custom Yes without mnemonic") << int(QMessageBox::NoButton) << QStringLiteral("Yes") << -1;
        QTest::newRow("custom &yes lower case") << int(QMessageBox::NoButton) << QStringLiteral("&yes") << -1;
    }

    void clickedButtonMapsByRoleThenText()
    {
        QFETCH(int, role);
        QFETCH(QString, text);
        QFETCH(int, expected);
        TestWorkDir dir;
        iGui controller;
        BoxShower shower;
        shower.pickButton = [&](QMessageBox& box) -> QAbstractButton* {
            QAbstractButton* button = nullptr;
            // A custom button is added with AcceptRole; otherwise the standard button the box was
            // given is looked up.
            if (role == int(QMessageBox::NoButton))
                button = box.addButton(text, QMessageBox::AcceptRole);
            else
                button = box.button(static_cast<QMessageBox::StandardButton>(role));
            if (button && !text.isEmpty())
                button->setText(text);
            return button;
        };
        connect(&controller, &iGui::onShowQMessageBox_signal, &shower, &BoxShower::onShowQMessageBox_slot);
        // A custom-button row gives the box no standard buttons, so the added button is its only
        // one.
        const auto buttons = role == int(QMessageBox::NoButton)
            ? QMessageBox::StandardButtons(QMessageBox::NoButton)
            : QMessageBox::StandardButtons(static_cast<QMessageBox::StandardButton>(role));
        QCOMPARE(controller.showQMessageBox(QStringLiteral("q"), QStringLiteral("t"), buttons), expected);
    }

    void buttonOutsideABoxFallsBackToItsText()
    {
        QPushButton yes(QStringLiteral("&Yes"));
        QPushButton no(QStringLiteral("&No"));
        QPushButton other(QStringLiteral("Maybe"));
        // A button box's role counts like a message box's.
        QDialogButtonBox buttons;
        QPushButton* apply = buttons.addButton(QDialogButtonBox::Yes);
        apply->setText(QStringLiteral("Oui"));
        // The subclass reads nMessageBoxResult, which the slot overwrites on every click, so each
        // result below comes from that click alone.
        struct Probe : iGui { int result() const { return nMessageBoxResult; } };
        Probe probe;
        probe.on_qMessageBox_buttonClicked_slot(&yes);
        QCOMPARE(probe.result(), 3);
        probe.on_qMessageBox_buttonClicked_slot(&no);
        QCOMPARE(probe.result(), 4);
        probe.on_qMessageBox_buttonClicked_slot(&other);
        QCOMPARE(probe.result(), -1);
        // A Yes button of a QDialogButtonBox counts by its role, so its label Oui is ignored.
        probe.on_qMessageBox_buttonClicked_slot(apply);
        QCOMPARE(probe.result(), 3);
        probe.on_qMessageBox_buttonClicked_slot(nullptr);
        QCOMPARE(probe.result(), -1);
    }

    void unansweredQuestionReturnsAtOnceWithoutAStaleAnswer()
    {
        iGui controller;
        BoxShower shower;
        shower.pickButton = [](QMessageBox& box) { return box.button(QMessageBox::Yes); };
        auto connection = connect(&controller, &iGui::onShowQMessageBox_signal, &shower,
                                  &BoxShower::onShowQMessageBox_slot);
        QCOMPARE(controller.showQMessageBox(QStringLiteral("q"), QString(), QMessageBox::Yes | QMessageBox::No), 3);
        disconnect(connection);
        // With nothing connected, the call returns -1 at once rather than the 3 from the previous
        // question.
        QCOMPARE(controller.showQMessageBox(QStringLiteral("q"), QString(), QMessageBox::Yes | QMessageBox::No), -1);

        // A queued connection cannot answer within the emission either.
        connect(&controller, &iGui::onShowQMessageBox_signal, &shower, &BoxShower::onShowQMessageBox_slot,
                Qt::QueuedConnection);
        // Queued, the slot runs only after the call has already returned -1.
        QCOMPARE(controller.showQMessageBox(QStringLiteral("late"), QString(), QMessageBox::Yes), -1);
        QCoreApplication::processEvents(); // the late box runs now and must not crash
        QCOMPARE(shower.lTitles.last(), QStringLiteral("late"));
    }

    void keepsAWidgetParentAndTheStateFlags()
    {
        QWidget widget;
        QObject object;
        iGui underWidget(&widget);
        iGui underObject(&object);
        iGui orphan;
        // parentWidget gives the parent only when it is a QWidget; a plain QObject parent and no
        // parent both give null.
        QCOMPARE(underWidget.parentWidget(), &widget);
        QVERIFY(underObject.parentWidget() == nullptr);
        QVERIFY(orphan.parentWidget() == nullptr);

        AppState::TAppStateFlags flags;
        flags.bClear = false;
        flags.bSave = true;
        flags.bEdit = true;
        underObject.setStateFlags(flags);
        QVERIFY(underObject.stateFlags() == flags);
    }
};

QTEST_MAIN(TestIGui)
#include "tst_igui.moc"
