/*
 * Builds the stopwatch window from its designer form and puts one ScaleableLabel into each of six
 * grid layouts, which the slots fill. The info line is put together from three cached parts (run,
 * lap and tempo), so each slot replaces only its own part before updateInfoLabel rejoins them. The
 * right split box's splitter sizes are remembered when it is hidden and put back when it is shown
 * again. The window and splitter layout are stored under "clockwindow" when a visible window
 * closes.
 */
#include "clock_dialog.h"
#include "guitypes.h"
#include "ui_clock_dialog.h"

#include "dialogform.h"
#include "scaleablelabel.h"
#include "resulttexts.h"
#include "windowplacement.h"

#include <QCloseEvent>
#include <QKeyEvent>

namespace {
const char* const kTitle = "Stopwatch";
// A name of ordinary length: a longer one is shown at the size that fits this
// one and elided, not shrunk until nobody on the track can read it.
const char* const kNameFit = "Maximiliane Oberhuber-Lenz";

ScaleableLabel* addLabel(QWidget* pParent, QGridLayout* pLayout)
{
    auto* pLabel = new ScaleableLabel(50, pParent);
    // The label takes cell 0,0, the only cell each of these layouts receives here.
    pLayout->addWidget(pLabel, 0, 0);
    return pLabel;
}
} // namespace

Clock_Dialog::Clock_Dialog(QWidget* parent)
    : QDialog(parent, GUI::kDialogWindowFlags)
    , ui(new Ui::Clock_Dialog)
{
    setUpDialogForm(this, *ui, QLatin1String(kTitle));
    pPersonLabel = addLabel(this, ui->gridLayout_PlayerInfo);
    pTimeLabel = addLabel(this, ui->gridLayout_Clock);
    pSpeedLabel = addLabel(this, ui->gridLayout_AverageSpeed);
    pLeftSplitLabel = addLabel(this, ui->gridLayout_SplitTimes_Left);
    pRightSplitLabel = addLabel(this, ui->gridLayout_SplitTimes_Right);
    pInfoLabel = addLabel(this, ui->gridLayout_RunInfo);

    // The clock text for time 0 is shown first and later given as template text to both the time
    // and speed labels.
    const QString sClockTemplate = ResultTexts::stopwatchClockText(0, false);
    pTimeLabel->setText(sClockTemplate);
    pSpeedLabel->setText(QString());
    pLeftSplitLabel->setText(QStringLiteral("SPLIT TIMES LEFT"));
    pRightSplitLabel->setText(QStringLiteral("SPLIT TIMES RIGHT"));
    pPersonLabel->setText(QStringLiteral("Athlete"));
    pInfoLabel->setText(QStringLiteral("Run#:100 Lap:1/4"));
    for (ScaleableLabel* pLabel : {pPersonLabel, pLeftSplitLabel, pRightSplitLabel, pInfoLabel})
        pLabel->setAlignment(Qt::AlignLeft);
    pPersonLabel->setElideBeyond(QLatin1String(kNameFit));

    restoreLayout();

    pTimeLabel->setTemplateText(sClockTemplate);
    pSpeedLabel->setTemplateText(sClockTemplate);
}

Clock_Dialog::~Clock_Dialog() = default;

void Clock_Dialog::setTitleSuffix(const QString& sSuffix)
{
    setWindowTitle(QLatin1String(kTitle) + sSuffix);
}

void Clock_Dialog::onClockUpdate_slot(int nTime, bool bFullHundreds, double fSpeed, bool bSpeedValid)
{
    // A negative time blanks the clock. An invalid speed blanks the speed label.
    pTimeLabel->setText(nTime < 0 ? QString() : ResultTexts::stopwatchClockText(nTime, bFullHundreds));
    pSpeedLabel->setText(bSpeedValid ? ResultTexts::speedText(fSpeed) : QString());
}

void Clock_Dialog::onPlayerUpdate_slot(QString sText)
{
    // Sending the same person again keeps the split values. A new person clears the previous
    // person's splits.
    if (sText == pPersonLabel->text())
        return;
    pPersonLabel->setText(sText);
    pLeftSplitLabel->clear();
    pRightSplitLabel->clear();
}

void Clock_Dialog::onLapInfoUpdate_slot(int nActLap, int nNrOfLaps)
{
    // A lap number or lap count of zero or less leaves the lap part empty.
    sLapPart = nActLap > 0 && nNrOfLaps > 0 ? ResultTexts::stopwatchLapText(nActLap, nNrOfLaps) : QString();
    updateInfoLabel();
}

void Clock_Dialog::onRunInfoUpdate_slot(int runId, int)
{
    // The runs count is ignored. A run id of zero or less empties the run part.
    sRunPart = runId > 0 ? ResultTexts::stopwatchRunText(runId) : QString();
    updateInfoLabel();
}

void Clock_Dialog::onTempoInfoUpdate_slot(bool bHasTempo, TSpeed nTempo)
{
    sTempoPart = bHasTempo ? ResultTexts::tempoText(double(nTempo)) : QString();
    updateInfoLabel();
}

void Clock_Dialog::onInterimValuesUpdate_slot(QString& sTitleLeft, QString& sTextLeft, QString& sTitleRight,
                                              QString& sTextRight, bool bShowRight)
{
    ui->groupBox_SplitTimes_Left->setTitle(sTitleLeft);
    pLeftSplitLabel->setText(sTextLeft);
    if (bShowRight) {
        ui->groupBox_SplitTimes_Right->setTitle(sTitleRight);
        pRightSplitLabel->setText(sTextRight);
        if (ui->groupBox_SplitTimes_Right->isHidden()) {
            ui->groupBox_SplitTimes_Right->show();
            // The box gets back the share it had when it was hidden.
            if (lRememberedSplitSizes.size() == 2)
                ui->splitter_splits->setSizes(lRememberedSplitSizes);
        }
        return;
    }
    // isHidden, not isVisible: an update while the window is closed must still
    // hide the box. Sizes of a splitter never laid out are no share to keep.
    if (!ui->groupBox_SplitTimes_Right->isHidden()) {
        if (isVisible())
            lRememberedSplitSizes = ui->splitter_splits->sizes();
        ui->groupBox_SplitTimes_Right->hide();
    }
}

void Clock_Dialog::onClear_slot()
{
    // The cached run, lap and tempo parts are kept, so the next info update shows them again.
    pTimeLabel->setText(QString());
    pSpeedLabel->clear();
    pPersonLabel->clear();
    pInfoLabel->clear();
    pLeftSplitLabel->clear();
    pRightSplitLabel->clear();
}

void Clock_Dialog::updateInfoLabel()
{
    // Example: run "R", an empty lap part and tempo "T" give "R  T". Empty parts and their
    // separators are skipped, and no separator leads the line.
    QString sLine = sRunPart;
    for (const QString& sPart : {sLapPart, sTempoPart}) {
        if (sPart.isEmpty())
            continue;
        if (!sLine.isEmpty())
            sLine += QStringLiteral("  ");
        sLine += sPart;
    }
    pInfoLabel->setText(sLine);
}

void Clock_Dialog::keyPressEvent(QKeyEvent* event)
{
    // Every key goes to the results table; Escape does not close the window.
    emit onKeyPressed_signal(event->key());
}

void Clock_Dialog::closeEvent(QCloseEvent* event)
{
    // A window that is not shown has no layout worth keeping (the exit closes
    // a stopwatch that was never opened).
    if (isVisible())
        saveLayout();
    QDialog::closeEvent(event);
}

void Clock_Dialog::restoreLayout()
{
    WindowLayout oLayout(QStringLiteral("clockwindow"));
    oLayout.restoreGeometry(this);
    // Five sizes for the main splitter and two for the split splitter, with these defaults when
    // none were stored.
    ui->splitter_main->setSizes(oLayout.splitterSizes(QStringLiteral("main"), 5, {100, 300, 300, 100, 100}));
    ui->splitter_splits->setSizes(oLayout.splitterSizes(QStringLiteral("split"), 2, {100, 400}));
}

void Clock_Dialog::saveLayout()
{
    WindowLayout oLayout(QStringLiteral("clockwindow"));
    oLayout.saveGeometry(this);
    oLayout.saveSplitterSizes(QStringLiteral("main"), ui->splitter_main->sizes(), 5);
    // While the box is shown, its current sizes are the share to keep. While it is hidden, the
    // sizes remembered when it was hidden are kept.
    if (!ui->groupBox_SplitTimes_Right->isHidden())
        lRememberedSplitSizes = ui->splitter_splits->sizes();
    // If no sizes were ever remembered, no split sizes are written.
    if (lRememberedSplitSizes.size() >= 2)
        oLayout.saveSplitterSizes(QStringLiteral("split"), lRememberedSplitSizes, 2);
}
