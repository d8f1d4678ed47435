/*
 * Shows the training persons in a table sorted by best run, by average or by a chosen run, with
 * times or speeds as values. Radio buttons, the run spin box and header clicks all go through
 * setSortType, which stores eSortType and the zero-based nSortRun and then refreshes.
 * onRefresh_slot rebuilds the whole table from TrainingPlayersHandler only while the window is
 * visible, and showEvent refreshes when the window appears. sortEntries fills lSortItems with one
 * sort key per person, and the refresh walks these row by row, marking the cells the order rests
 * on in yellow.
 */
#include "leaderboarddialog.h"
#include "guitypes.h"
#include "ui_leaderboarddialog.h"

#include "dialogform.h"
#include "helpers.h"
#include "logger.h"
#include "personlabels.h"
#include "player.h"
#include "run.h"
#include "resulttexts.h"
#include "trainingplayeritem.h"
#include "trainingplayershandler.h"
#include "windowplacement.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTableWidgetItem>

#include <algorithm>
#include <climits>

namespace {
const char* const kTitle = "LEADERBOARD";
// Background of every second run column.
const QColor kShade(220, 220, 220);

// The leaderboard's values stand one blank off the cell's edge.
QString cellText(const QString& sValue)
{
    return QLatin1Char(' ') + sValue;
}
} // namespace

LeaderBoardDialog::LeaderBoardDialog(QWidget* parent)
    : QDialog(parent, GUI::kDialogWindowFlags)
    , ui(new Ui::LeaderBoardDialog)
{
    setUpDialogForm(this, *ui, QLatin1String(kTitle));
    ui->label_Name->hide();
    restoreLayout();
    // Clicking runs the radio slots, so value mode and order are set as if chosen by the user. The
    // refresh they trigger returns at once until the window is visible.
    ui->radioButton_Time->click();
    ui->radioButton_BestRun->click();

    connect(ui->tableWidget_Players, &QTableWidget::cellClicked, this, &LeaderBoardDialog::on_cellClicked);
    connect(ui->tableWidget_Players->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &LeaderBoardDialog::on_headerClicked);
    ui->tableWidget_Players->horizontalHeader()->setStyleSheet(QStringLiteral("QHeaderView { font-size: 14pt; }"));
    ui->tableWidget_Players->verticalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView { font-size: 14pt; width: 30pt;}"));

    // This label covers the table's top-left corner and ignores the mouse.
    // onResizeTableCorner_slot sizes it to the headers.
    pCornerLabel = new QLabel(ui->tableWidget_Players);
    pCornerLabel->setAlignment(Qt::AlignCenter);
    pCornerLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    pCornerLabel->setStyleSheet(QStringLiteral(
        "QLabel{ background: qlineargradient( x1:0 y1:0, x2:0 y2:1, stop:0 black, stop:1 grey);color: white;}"));
}

LeaderBoardDialog::~LeaderBoardDialog()
{
    delete pCornerLabel;
    pCornerLabel = nullptr;
}

void LeaderBoardDialog::setTitleSuffix(const QString& sSuffix)
{
    setWindowTitle(QLatin1String(kTitle) + sSuffix);
}

// Switching between best run and average resets nSortRun to -1 only when the type actually
// changes. SortRun always takes nRun. Any other type returns false without a refresh.
bool LeaderBoardDialog::setSortType(TSortType eType, int nRun)
{
    switch (eType) {
    case SortBestRun:
    case SortAverage:
        if (eType != eSortType) {
            eSortType = eType;
            nSortRun = -1;
        }
        SYSLOG_FUNC('D', "%s", eType == SortBestRun ? "SortBestRun" : "SortAverage");
        break;
    case SortRun:
        eSortType = eType;
        nSortRun = nRun;
        SYSLOG_FUNC('D', "SortRun : %d", nRun);
        break;
    default:
        return false;
    }
    onRefresh_slot();
    return true;
}

void LeaderBoardDialog::onResizeTableCorner_slot()
{
    if (!pCornerLabel)
        return;
    // The corner is as wide as the row header and as high as the column header.
    pCornerLabel->setGeometry(0, 0, ui->tableWidget_Players->verticalHeader()->width(),
                              ui->tableWidget_Players->horizontalHeader()->height());
}

void LeaderBoardDialog::on_pushButton_Close_clicked()
{
    reject();
}

void LeaderBoardDialog::on_radioButton_Time_clicked()
{
    if (eValueMode == TableValues::Time)
        return;
    eValueMode = TableValues::Time;
    onRefresh_slot();
}

void LeaderBoardDialog::on_radioButton_Speed_clicked()
{
    if (eValueMode == TableValues::Speed)
        return;
    eValueMode = TableValues::Speed;
    onRefresh_slot();
}

void LeaderBoardDialog::on_radioButton_BestRun_clicked()
{
    setSortType(SortBestRun, -1);
}

void LeaderBoardDialog::on_radioButton_Average_clicked()
{
    setSortType(SortAverage, -1);
}

void LeaderBoardDialog::on_radioButton_RunIndex_clicked()
{
    // The spin box counts runs from 1 and nSortRun from 0: a value of 3 sorts by run index 2.
    setSortType(SortRun, ui->spinBox_RunIndex->value() - 1);
}

void LeaderBoardDialog::on_spinBox_RunIndex_valueChanged(int arg1)
{
    // setChecked does not emit clicked, so the sort is set here directly. Editing the run while
    // another order is checked switches to sorting by that run.
    if (!ui->radioButton_RunIndex->isChecked()) {
        ui->radioButton_RunIndex->setChecked(true);
        setSortType(SortRun, arg1 - 1);
    } else if (eSortType == SortRun) {
        setSortType(SortRun, arg1 - 1);
    }
}

void LeaderBoardDialog::on_spinBox_RunIndex_editingFinished()
{
    // Finishing the edit runs the same path again with the value now shown.
    on_spinBox_RunIndex_valueChanged(ui->spinBox_RunIndex->value());
}

void LeaderBoardDialog::on_headerClicked(int logicalIndex)
{
    // Column 0 is the hidden number and does nothing. Column 1 (Name) orders by best run, column 2
    // by average, and column 3 + k by run k + 1.
    if (logicalIndex == 1) {
        ui->radioButton_BestRun->setChecked(true);
        setSortType(SortBestRun, -1);
    } else if (logicalIndex == 2) {
        ui->radioButton_Average->setChecked(true);
        setSortType(SortAverage, -1);
    } else if (logicalIndex >= 3) {
        {
            // The header says which run: the spin box follows without choosing on its own.
            const QSignalBlocker blocker(ui->spinBox_RunIndex);
            // Example: column 3 sets the spin box to 1, which becomes run index 0.
            ui->spinBox_RunIndex->setValue(logicalIndex - 2);
        }
        ui->radioButton_RunIndex->setChecked(true);
        // The slot is called directly because setChecked does not emit clicked.
        on_radioButton_RunIndex_clicked();
    }
}

void LeaderBoardDialog::on_cellClicked(int nRow, int nColumn)
{
    // A cell click is only logged.
    SYSLOG_FUNC('D', "cell: %d, %d", nRow, nColumn);
}

void LeaderBoardDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The refresh comes after the base handling, so isVisible is already true and the table is
    // built.
    onRefresh_slot();
}

void LeaderBoardDialog::closeEvent(QCloseEvent* event)
{
    // Closing a window that was never shown stores no layout.
    if (isVisible())
        saveLayout();
    QDialog::closeEvent(event);
}

// A person without the needed result gets key INT_MAX and sorts after everyone with one. nRun
// records the run to highlight for that person, -1 when there is no best run.
void LeaderBoardDialog::sortEntries(TSortType eType, int nRun)
{
    lSortItems.clear();
    const TrainingPlayersHandler* pPlayers = TrainingPlayersHandler::existing();
    if (!pPlayers)
        return;
    for (int i = 0; i < pPlayers->playerCount(); ++i) {
        TrainingPlayerItem* pItem = pPlayers->playerItem(i);
        if (!pItem)
            continue;
        TSortItem item;
        item.pPlayerItem = pItem;
        switch (eType) {
        case SortAverage:
            if (!RunResults::averageRunTime(pItem, item.nKey))
                item.nKey = INT_MAX;
            item.nRun = 0;
            break;
        case SortBestRun:
            if (!RunResults::bestRunTime(pItem, item.nKey, item.nRun)) {
                item.nKey = INT_MAX;
                item.nRun = -1;
            }
            break;
        case SortRun: {
            int nTime = 0;
            if (RunResults::runTime(pItem, nRun, nTime)) {
                item.nKey = nTime;
                item.nRun = nRun;
            } else {
                item.nKey = INT_MAX;
                item.nRun = 0;
            }
            break;
        }
        }
        lSortItems.append(item);
    }
    // Ties keep the results table's order.
    std::stable_sort(lSortItems.begin(), lSortItems.end(),
                     [](const TSortItem& a, const TSortItem& b) { return a.nKey < b.nKey; });
}

bool LeaderBoardDialog::setCell(int nRow, int nColumn, const QString& sText, const QColor& oColor)
{
    QTableWidget* pTable = ui->tableWidget_Players;
    // A cell outside the current row or column count is rejected with false and no item is
    // created.
    if (nRow < 0 || nRow >= pTable->rowCount() || nColumn < 0 || nColumn >= pTable->columnCount())
        return false;
    auto* pItem = new QTableWidgetItem(sText);
    // Only ItemIsEnabled is set, so cells can be neither selected nor edited.
    pItem->setFlags(Qt::ItemIsEnabled);
    pItem->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    pItem->setData(Qt::BackgroundRole, oColor);
    pTable->setItem(nRow, nColumn, pItem);
    return true;
}

void LeaderBoardDialog::onRefresh_slot()
{
    // A hidden window skips the rebuild; showEvent brings it up to date.
    if (!isVisible())
        return;
    QTableWidget* pTable = ui->tableWidget_Players;
    pTable->clear();
    const TrainingPlayersHandler* pPlayers = TrainingPlayersHandler::existing();
    const int n = pPlayers ? pPlayers->playerCount() : 0;
    const int R = pPlayers ? pPlayers->runsPerPerson() : 0;
    {
        // A clamped value is no choice of the user: it must not switch the
        // order to "Run No.:" nor refresh from inside this refresh.
        const QSignalBlocker blocker(ui->spinBox_RunIndex);
        ui->spinBox_RunIndex->setMinimum(1);
        // With no runs the maximum falls to 0, below the minimum of 1.
        ui->spinBox_RunIndex->setMaximum(R);
    }
    // The clamp can move the spin box value, so the run sort follows the value shown. Example:
    // with run 5 chosen and runs per person dropping to 3, the box shows 3 and nSortRun becomes 2.
    if (eSortType == SortRun && nSortRun != ui->spinBox_RunIndex->value() - 1)
        nSortRun = ui->spinBox_RunIndex->value() - 1;
    if (n == 0) {
        pTable->setRowCount(0);
        return;
    }

    pTable->setRowCount(n);
    for (int row = 0; row < n; ++row)
        pTable->setRowHeight(row, 30);
    // Columns are the hidden number, the name, the average and one column per run. Four runs give
    // 7 columns.
    pTable->setColumnCount(R + 3);
    pTable->setColumnWidth(0, 50);
    pTable->setColumnWidth(1, 200);
    pTable->setColumnWidth(2, 120);
    for (int k = 0; k < R; ++k)
        pTable->setColumnWidth(3 + k, 120);
    pTable->setColumnHidden(0, true);
    QStringList lHeaders({QStringLiteral("Nr."), QStringLiteral("Name"), QStringLiteral("Average")});
    for (int k = 0; k < R; ++k)
        lHeaders << QString::asprintf("%s%d", "Run ", k + 1);
    pTable->setHorizontalHeaderLabels(lHeaders);

    sortEntries(eSortType, nSortRun);
    const bool bSpeed = eValueMode == TableValues::Speed;
    for (int p = 0; p < lSortItems.size(); ++p) {
        const TSortItem& item = lSortItems.at(p);
        const TrainingPlayerItem* pItem = item.pPlayerItem;
        setCell(p, 0, QString::number(p + 1), Qt::lightGray);
        const Player* pPlayer = pItem->player();
        // The name is shown only for an item that has a player.
        setCell(p, 1, pPlayer ? QStringLiteral("  ") + PersonLabels::trainingName(pPlayers, pItem) : QString(),
                Qt::white);

        QString sAverage;
        if (bSpeed) {
            double fSpeed = 0.0;
            if (pPlayers->results().averageSpeed(pItem, fSpeed))
                sAverage = cellText(ResultTexts::speedText(fSpeed));
        } else {
            int nAverage = 0;
            if (RunResults::averageRunTime(pItem, nAverage))
                sAverage = cellText(ResultTexts::timeText(nAverage));
        }
        // The average cell turns yellow only when sorting by average and the person has at least
        // one run.
        setCell(p, 2, sAverage, eSortType == SortAverage && pItem->runCount() > 0 ? QColor(Qt::yellow) : QColor(Qt::white));

        // Runs beyond R are not shown. Cells past the person's run count stay blank but keep their
        // column shade.
        const int nShown = std::min(R, pItem->runCount());
        for (int k = 0; k < R; ++k) {
            QColor oColor = k % 2 == 0 ? QColor(Qt::white) : kShade;
            QString sText;
            if (k < nShown) {
                // A person with no best run has nRun -1, so no run cell of theirs turns yellow.
                if ((eSortType == SortBestRun && k == item.nRun) || (eSortType == SortRun && k == nSortRun))
                    oColor = Qt::yellow;
                if (bSpeed) {
                    double fSpeed = 0.0;
                    if (pPlayers->results().playerRunSpeed(pItem, k, fSpeed))
                        sText = cellText(ResultTexts::speedText(fSpeed));
                } else {
                    int nTime = 0;
                    if (RunResults::runTime(pItem, k, nTime))
                        sText = cellText(ResultTexts::timeText(nTime));
                }
            }
            setCell(p, 3 + k, sText, oColor);
        }
    }
    // Names that tell two persons of one name apart are longer: the column
    // widens to them rather than cutting off what tells them apart.
    pTable->resizeColumnToContents(1);
    // After fitting its contents the name column is kept at least 200 pixels wide.
    pTable->setColumnWidth(1, std::max(200, pTable->columnWidth(1)));
    // The headers may have changed size, so the corner label is fitted again.
    onResizeTableCorner_slot();
}

void LeaderBoardDialog::restoreLayout()
{
    // Only the window geometry is stored, under "leaderboard".
    WindowLayout(QStringLiteral("leaderboard")).restoreGeometry(this);
}

void LeaderBoardDialog::saveLayout()
{
    WindowLayout(QStringLiteral("leaderboard")).saveGeometry(this);
}
