// The stopwatch window: what each slot shows, the info line, keys passed on,
// the layout it keeps, the font search of its labels, and how names fit them.

#include "paintrecorder.h"
#include "servicesfixture.h"

#include <clock_dialog.h>
#include <scaleablelabel.h>

#include <QFile>
#include <QGroupBox>
#include <QSettings>
#include <QSignalSpy>
#include <QSplitter>
#include <QtTest>

#include <memory>

namespace {
// The settings store that layout keys are checked in. init and cleanup empty it, so no test sees
// the layout of another.
QSettings store()
{
    return QSettings(QStringLiteral("HalvoSport"), QStringLiteral("KVX"));
}

// A shorthand for the dialog's interim slot; bRight asks for the right split box to show.
void interim(Clock_Dialog& dialog, QString sLeftTitle, QString sLeft, QString sRightTitle, QString sRight, bool bRight)
{
    dialog.onInterimValuesUpdate_slot(sLeftTitle, sLeft, sRightTitle, sRight, bRight);
}
} // namespace

class TestClockDialog : public QObject
{
    Q_OBJECT

private slots:
    // Makes the ":/mainwindow.qss" resource readable for the styled name test.
    void initTestCase() { Q_INIT_RESOURCE(resources); }
    void init()
    {
        pFixture = std::make_unique<servicesfixture::ServicesInWorkDir>();
        store().clear();
    }
    // Empties the store before dropping the fixture, the reverse of init.
    void cleanup()
    {
        store().clear();
        pFixture.reset();
    }

    // Rows trace the formatting. 1234 ms with tenths shows "00:01.200", cut to tenths. 8.746 m/s
    // shows "8.75 m/s" at two places. An invalid speed or a negative time shows nothing. A valid
    // -7.5 shows "7.50 m/s".
    void slotsShowTheirValues_data()
    {
        QTest::addColumn<int>("time");
        QTest::addColumn<bool>("tenths");
        QTest::addColumn<double>("speed");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("timeText");
        QTest::addColumn<QString>("speedText");
        QTest::newRow("finished") << 3430 << false << 8.746 << true << "00:03.430" << "8.75 m/s";
        QTest::newRow("running, tenths") << 1234 << true << 0.0 << false << "00:01.200" << "";
        QTest::newRow("reset") << 0 << false << 0.0 << false << "00:00.000" << "";
        QTest::newRow("negative time") << -5 << false << 0.0 << false << "" << "";
        QTest::newRow("negative speed without its sign") << 61000 << false << -7.5 << true << "01:01.000" << "7.50 m/s";
    }

    void slotsShowTheirValues()
    {
        QFETCH(int, time);
        QFETCH(bool, tenths);
        QFETCH(double, speed);
        QFETCH(bool, valid);
        Clock_Dialog dialog;
        dialog.onClockUpdate_slot(time, tenths, speed, valid);
        QTEST(dialog.timeLabel()->text(), "timeText");
        QTEST(dialog.speedLabel()->text(), "speedText");
    }

    // Info parts are joined by two blanks. A zero run or lap drops its part, leaving "Tempo: 7.5
    // m/s" alone, and a disabled tempo empties the line.
    void infoLineAndPerson()
    {
        Clock_Dialog dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Stopwatch"));
        dialog.setTitleSuffix(QStringLiteral(" Channel: 0"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Stopwatch Channel: 0"));
        QVERIFY(!(dialog.windowFlags() & Qt::WindowContextHelpButtonHint));

        dialog.onRunInfoUpdate_slot(1, 3);
        QCOMPARE(dialog.infoLabel()->text(), QStringLiteral("Run#: 1"));
        dialog.onLapInfoUpdate_slot(2, 3);
        dialog.onTempoInfoUpdate_slot(true, 7.5f);
        QCOMPARE(dialog.infoLabel()->text(), QStringLiteral("Run#: 1  Lap: 2/3  Tempo: 7.5 m/s"));
        dialog.onRunInfoUpdate_slot(0, 3);
        dialog.onLapInfoUpdate_slot(0, 3);
        QCOMPARE(dialog.infoLabel()->text(), QStringLiteral("Tempo: 7.5 m/s")); // no leading blanks
        dialog.onTempoInfoUpdate_slot(false, 7.5f);
        QCOMPARE(dialog.infoLabel()->text(), QString());

        // The same person again keeps the splits; another one clears them.
        dialog.onPlayerUpdate_slot(QStringLiteral("Adams Anna"));
        // Fills the left splits so the next two person updates can show whether they survive.
        interim(dialog, "Split Time", "1.420 s; 2.010 s", "Split Time", "", false);
        dialog.onPlayerUpdate_slot(QStringLiteral("Adams Anna"));
        QCOMPARE(dialog.leftSplitLabel()->text(), QStringLiteral("1.420 s; 2.010 s"));
        dialog.onPlayerUpdate_slot(QStringLiteral("Brown Bob"));
        QCOMPARE(dialog.leftSplitLabel()->text(), QString());

        // Names come from person files: shown as they are, never as markup.
        QCOMPARE(dialog.personLabel()->textFormat(), Qt::PlainText);
        QCOMPARE(dialog.infoLabel()->textFormat(), Qt::PlainText);

        // Clearing empties both the person and the time.
        dialog.onClear_slot();
        QCOMPARE(dialog.personLabel()->text(), QString());
        QCOMPARE(dialog.timeLabel()->text(), QString());
    }

    void rightBoxFollowsTheModeAlsoWhileClosed()
    {
        Clock_Dialog dialog;
        auto* pRight = dialog.findChild<QGroupBox*>(QStringLiteral("groupBox_SplitTimes_Right"));
        auto* pLeft = dialog.findChild<QGroupBox*>(QStringLiteral("groupBox_SplitTimes_Left"));
        // Never shown: a Time update still hides the box, and keeps no sizes of
        // a splitter that was never laid out.
        interim(dialog, "Split Time", "1.420 s", "Split Time", "1.420 s", false);
        QVERIFY(pRight->isHidden());
        QVERIFY(dialog.rememberedSplitSizes().isEmpty());
        QCOMPARE(pLeft->title(), QStringLiteral("Split Time"));

        interim(dialog, "Total Speed [m/s]", "8.75", "Split Speed [m/s]", "7.04; 9.95", true);
        QVERIFY(!pRight->isHidden());
        QCOMPARE(pRight->title(), QStringLiteral("Split Speed [m/s]"));
        QCOMPARE(dialog.rightSplitLabel()->text(), QStringLiteral("7.04; 9.95"));

        // Once the window is shown, hiding the right box must store the two splitter sizes, which
        // the assertions below check.
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        interim(dialog, "Split Time", "", "Split Time", "", false);
        QVERIFY(pRight->isHidden());
        QCOMPARE(dialog.rememberedSplitSizes().size(), 2);
        QCOMPARE(dialog.rightSplitLabel()->text(), QStringLiteral("7.04; 9.95")); // left as it was
        // Shown again, the box takes back its share.
        const QList<int> lShare = dialog.rememberedSplitSizes();
        interim(dialog, "Total Speed [m/s]", "8.75", "Split Speed [m/s]", "7.04; 9.95", true);
        auto* pSplits = dialog.findChild<QSplitter*>(QStringLiteral("splitter_splits"));
        // Retried, since the splitter takes its sizes back only after queued layout events.
        QTRY_COMPARE(pSplits->sizes(), lShare);
        QVERIFY(pSplits->sizes().at(1) > 0);
    }

    // Escape reaches the signal like any key rather than rejecting the dialog, which the final
    // visibility check confirms.
    void keysArePassedOnEscapeIncluded()
    {
        Clock_Dialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QSignalSpy keys(&dialog, SIGNAL(onKeyPressed_signal(int)));
        QTest::keyClick(&dialog, Qt::Key_Space);
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QCOMPARE(keys.count(), 2);
        QCOMPARE(keys.at(0).at(0).toInt(), int(Qt::Key_Space));
        QCOMPARE(keys.at(1).at(0).toInt(), int(Qt::Key_Escape));
        QVERIFY(dialog.isVisible());
    }

    void layoutIsKeptOnlyFromAShownWindow()
    {
        {
            // The exit closes a stopwatch that was never opened: nothing stored.
            Clock_Dialog dialog;
            dialog.close();
            // A dialog closed without ever being shown must write no key at all.
            QVERIFY(store().allKeys().isEmpty());
        }
        QList<int> lShownMain;
        {
            Clock_Dialog dialog;
            auto* pMain = dialog.findChild<QSplitter*>(QStringLiteral("splitter_main"));
            // A fixed size large enough that the five panes get heights worth comparing.
            dialog.resize(1000, 900);
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            lShownMain = pMain->sizes();
            QCOMPARE(lShownMain.size(), 5);
            // The five panes share the height with the fallback's proportions.
            QVERIFY(lShownMain.at(1) > lShownMain.at(0));
            QVERIFY(lShownMain.at(4) > 50);
            dialog.close();
        }
        QSettings settings = store();
        // Each of these geometry, position and splitter keys must be written by the close of a
        // shown window.
        for (const char* key : {"clockwindow_geometry", "clockwindow_position_x", "clockwindow_position_y",
                                "clockwindow_splitter_main_size_0", "clockwindow_splitter_main_size_4",
                                "clockwindow_splitter_split_size_0", "clockwindow_splitter_split_size_1"})
            QVERIFY2(settings.contains(QLatin1String(key)), key);
        QCOMPARE(settings.value(QStringLiteral("clockwindow_splitter_main_size_1")).toInt(), lShownMain.at(1));
        QVERIFY(settings.value(QStringLiteral("clockwindow_splitter_split_size_1")).toInt() > 50);

        // A position on no screen is not taken; the window stays where its
        // geometry put it.
        settings.setValue(QStringLiteral("clockwindow_position_x"), -20000);
        settings.setValue(QStringLiteral("clockwindow_position_y"), -20000);
        settings.sync();
        // A new dialog reads the stored far-off position, which it must not take.
        Clock_Dialog again;
        QVERIFY(again.pos().x() > -10000);
    }

    void namesKeepClearOfTheCaptionAndFitTheirSpace_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("elided");
        QTest::newRow("accented capitals") << QString::fromUtf8("ÄÖÜ Ärger Émile") << false;
        // Repeated until the name cannot fit the label, so the drawn text must be elided.
        QTest::newRow("210 characters") << QString::fromUtf8("Übermüller-").repeated(19) + QStringLiteral("Z Ann")
                                        << true;
    }

    // Renders the styled dialog into a recorder and reads where the caption and the name were
    // drawn, without matching font pixels.
    void namesKeepClearOfTheCaptionAndFitTheirSpace()
    {
        QFETCH(QString, name);
        QFETCH(bool, elided);
        // Styled as in the program: the dialog belongs to the main window, whose style sheet it takes.
        QWidget styled;
        QFile qss(QStringLiteral(":/mainwindow.qss"));
        QVERIFY(qss.open(QIODevice::ReadOnly));
        styled.setStyleSheet(QString::fromUtf8(qss.readAll()));
        Clock_Dialog dialog(&styled);
        dialog.resize(900, 700);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.onPlayerUpdate_slot(name);
        QCOMPARE(dialog.personLabel()->text(), name);

        PaintRecorder painted(dialog.width(), dialog.height());
        dialog.render(&painted);
        const PaintRecorder::TText* pCaption = painted.findText(QStringLiteral("Name:"));
        const PaintRecorder::TText* pName = nullptr;
        // Matched by its first three characters, since an elided name differs from the text set;
        // the last match is kept.
        for (const PaintRecorder::TText& t : painted.lTexts)
            if (t.sText.startsWith(name.left(3)))
                pName = &t;
        QVERIFY(pCaption && pName);
        // The name's full ascent (accents above capitals) lies below the caption.
        QVERIFY2(pName->at.y() - pName->ascent >= pCaption->at.y() + pCaption->descent,
                 qPrintable(QStringLiteral("%1 - %2 above %3").arg(pName->at.y()).arg(pName->ascent).arg(pCaption->at.y())));
        // An elided name ends in U+2026, the single-character ellipsis, and only then differs from
        // the text set.
        QCOMPARE(pName->sText.endsWith(QChar(0x2026)), elided);
        QCOMPARE(pName->sText == name, !elided);
        // right() is left + width - 1, hence the +1 in the bound below. For example, a label at x
        // 10 with width 200 allows text to end at 210.
        const QRect oLabel(dialog.personLabel()->mapTo(&dialog, QPoint(0, 0)), dialog.personLabel()->size());
        QVERIFY2(pName->at.x() + pName->width <= oLabel.right() + 1,
                 qPrintable(QStringLiteral("%1 + %2").arg(pName->at.x()).arg(pName->width)));
        // Large type for the track, not a hairline.
        QVERIFY2(dialog.personLabel()->font().pixelSize() >= oLabel.height() / 2,
                 qPrintable(QString::number(dialog.personLabel()->font().pixelSize())));
    }

    void fontSearchStaysWithinItsBounds()
    {
        ScaleableLabel label(50);
        label.setText(QStringLiteral("00:01.200"));
        label.show(); // resizes reach a shown label at once
        // The bounds checked here are sizes 1 and 1001; between them the found size must lie on
        // the step 1, 6, 11, …, so 596 passes since (596 - 1) % 5 is 0.
        label.resize(10, 10); // nothing fits: the first size is taken
        QCOMPARE(label.font().pixelSize(), 1);
        label.resize(100000, 100000); // everything fits: capped
        QCOMPARE(label.font().pixelSize(), 1001);
        label.resize(600, 200);
        const int nSize = label.font().pixelSize();
        QVERIFY(nSize > 1 && nSize < 1001);
        QCOMPARE((nSize - 1) % 5, 0);
        // A template text keeps the size while the digits change.
        label.setTemplateText(QStringLiteral("00:00.000"));
        const int nTemplateSize = label.font().pixelSize();
        label.setText(QStringLiteral("1"));
        QCOMPARE(label.font().pixelSize(), nTemplateSize);
        // An empty text leaves the font alone.
        ScaleableLabel empty(50);
        empty.resize(600, 200);
        const QFont before = empty.font();
        empty.setText(QString());
        QCOMPARE(empty.font(), before);
    }

private:
    // Made anew in init and dropped in cleanup, so each test function gets a fresh fixture.
    std::unique_ptr<servicesfixture::ServicesInWorkDir> pFixture;
};

// Builds the application and runs every private slot above as a test.
QTEST_MAIN(TestClockDialog)
#include "tst_clockdialog.moc"
