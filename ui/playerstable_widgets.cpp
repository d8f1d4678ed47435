/*
 * Builds and writes the four tables of the results area: a data table of run blocks, each run
 * spanning nSubColumnsPerRun columns, a two-row data header above it, and a names table with its
 * header beside it. The layout setters store a value and call relayout, which rebuilds counts,
 * spans, empty items and sizes; syncHeaderSizes then fixes header heights, names widths and
 * spacers so the four tables line up with the data table, whose custom scroll bars report when
 * they appear. Cell writers address a cell by run, sub-column and row and touch only the
 * properties that differ. The selection slots widen any click to a whole run block and keep the
 * names row in step, using two guard flags against re-entry; clicks and delete requests leave as
 * signals.
 */
#include "playerstable_widgets.h"

#include "customscrollbar.h"
#include "logger.h"

#include <QAction>
#include <QBrush>
#include <QHeaderView>
#include <QLayout>
#include <QMenu>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSpacerItem>
#include <QTableWidget>

#include <climits>

namespace {
// Text of the only context menu action; the chosen action is recognised by comparing its text with
// this.
const char* const kDeleteRun = "Delete Run";

// Background of every odd-numbered run block (runs 1, 3, ...), so neighbouring runs alternate;
// relayout and clearDataCell both use it.
QColor oddRunColor()
{
    return QColor(220, 220, 220);
}

// The tables serve as each other's headers through their cells, so Qt's own row and column headers
// are hidden.
void hideHeaderViews(QTableWidget* pTable)
{
    pTable->horizontalHeader()->hide();
    pTable->verticalHeader()->hide();
}

// Each bar follows the other.
void mirrorScrollBars(QScrollBar* pA, QScrollBar* pB)
{
    // No endless loop: QScrollBar::setValue emits valueChanged only when the value really changes.
    QObject::connect(pA, &QScrollBar::valueChanged, pB, &QScrollBar::setValue);
    QObject::connect(pB, &QScrollBar::valueChanged, pA, &QScrollBar::setValue);
}

// Headers and names scroll only through the mirrored bars of the data table, so their own bars are
// never shown.
void switchOffScrollBars(QTableWidget* pTable)
{
    pTable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pTable->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

QTableWidgetItem* emptyItem()
{
    // No flags means neither enabled nor selectable, so isSelectable is false for it and clicks on
    // such a cell reach the cellClicked slots.
    auto* pItem = new QTableWidgetItem;
    pItem->setFlags(Qt::NoItemFlags);
    return pItem;
}

// A selectable cell announces its click through the selection it changes.
bool isSelectable(const QTableWidget* pTable, int nRow, int nColumn)
{
    // A missing table or a missing item counts as not selectable, so the click slots handle such
    // cells themselves.
    const QTableWidgetItem* pItem = pTable ? pTable->item(nRow, nColumn) : nullptr;
    return pItem && (pItem->flags() & Qt::ItemIsSelectable);
}
} // namespace

PlayersTable_Widgets::PlayersTable_Widgets(const TWidgets& sWidgets_, QObject* parent)
    : QObject(parent)
    , sWidgets(sWidgets_)
    , pHeaderLayout(sWidgets_.horizontalLayout_PlayersTable_Header)
    , pNamesLayout(sWidgets_.verticalLayout_PlayersTable_Names)
{
    QTableWidget* pData = sWidgets.tableWidget_PlayersTable_Data;
    QTableWidget* pNames = sWidgets.tableWidget_PlayersTable_Names;
    QTableWidget* pDataHeader = sWidgets.tableWidget_PlayersTable_DataHeader;
    // All four tables must exist; otherwise the record is emptied, and every method that checks
    // the data table pointer returns early from then on.
    if (!pData || !pNames || !pDataHeader || !sWidgets.tableWidget_PlayersTable_NamesHeader) {
        SYSLOG_FUNC('E', "results table widgets missing; the table stays empty");
        sWidgets = TWidgets();
        return;
    }

    // Own bars, so that the header and the names column can follow their coming and going.
    pHorizontalBar = new CustomScrollBar(pData);
    pHorizontalBar->setOrientation(Qt::Horizontal);
    pVerticalBar = new CustomScrollBar(pData);
    pVerticalBar->setOrientation(Qt::Vertical);
    // The custom bars replace the table's default bars and are parented to the data table.
    pData->setHorizontalScrollBar(pHorizontalBar);
    pData->setVerticalScrollBar(pVerticalBar);

    // With a custom policy a right click arrives as customContextMenuRequested with a viewport
    // position, taken by the two slots below.
    pData->setContextMenuPolicy(Qt::CustomContextMenu);
    pNames->setContextMenuPolicy(Qt::CustomContextMenu);

    connect(pData, &QWidget::customContextMenuRequested, this,
            &PlayersTable_Widgets::onTableData_customContextMenuRequested_slot);
    connect(pNames, &QWidget::customContextMenuRequested, this,
            &PlayersTable_Widgets::onTableNames_customContextMenuRequested_slot);
    // The visibility signals feed bHorizontalBarVisible and bVerticalBarVisible, which
    // syncHeaderSizes turns into spacer sizes.
    connect(pHorizontalBar, &CustomScrollBar::onVisibleChange_signal, this,
            &PlayersTable_Widgets::onTableData_HorizontalScrollBar_VisibleChange_slot);
    connect(pVerticalBar, &CustomScrollBar::onVisibleChange_signal, this,
            &PlayersTable_Widgets::onTableData_VerticalScrollBar_VisibleChange_slot);
    // The header and the names follow the data table, and the data table them.
    mirrorScrollBars(pDataHeader->horizontalScrollBar(), pData->horizontalScrollBar());
    connect(pDataHeader->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            &PlayersTable_Widgets::onPrintHorisontalScrollBar_slot);
    // The names rows scroll with the data rows; the names table's bar is switched off but its
    // value still moves.
    mirrorScrollBars(pNames->verticalScrollBar(), pData->verticalScrollBar());
    // Both selection and clicks are connected: selectable cells are reported through the selection
    // they change, non-selectable ones through cellClicked.
    connect(pData, &QTableWidget::itemSelectionChanged, this, &PlayersTable_Widgets::on_TableData_itemSelectionChanged_slot);
    connect(pNames, &QTableWidget::itemSelectionChanged, this,
            &PlayersTable_Widgets::on_TableNames_itemSelectionChanged_slot);
    connect(pData, &QTableWidget::cellClicked, this, &PlayersTable_Widgets::on_TableData_cellClicked_slot);
    connect(pNames, &QTableWidget::cellClicked, this, &PlayersTable_Widgets::on_TableNames_cellClicked_slot);

    pNames->clearSelection();
    pData->clearSelection();
    // -1 in both nSelectedRun and nSelectedRow means no run is chosen.
    nSelectedRun = -1;
    nSelectedRow = -1;
}

// The scroll bars go with the data table that parents them.
PlayersTable_Widgets::~PlayersTable_Widgets() = default;

// ---------------------------------------------------------------- setters

bool PlayersTable_Widgets::setLayoutValue(int& nField, int nValue, int nMin, int nMax)
{
    // An out-of-range value is refused and the field kept; an equal value returns true without a
    // relayout, so setting the same value twice rebuilds the tables only once.
    if (nValue < nMin || nValue > nMax)
        return false;
    if (nValue != nField) {
        nField = nValue;
        relayout();
    }
    return true;
}

bool PlayersTable_Widgets::setRunCount(int nCount)
{
    // At least one run; together with setSubColumnsPerRun's lower bound of 1, these setters never
    // let the divisions by nSubColumnsPerRun elsewhere see zero.
    return setLayoutValue(nRunCount, nCount, 1, INT_MAX);
}

bool PlayersTable_Widgets::setSubColumnsPerRun(int nCount)
{
    return setLayoutValue(nSubColumnsPerRun, nCount, 1, INT_MAX);
}

bool PlayersTable_Widgets::setNameColumnCount(int nCount)
{
    // Zero is allowed for names columns and rows: a training without persons lays out an empty
    // body.
    return setLayoutValue(nNameColumnCount, nCount, 0, INT_MAX);
}

bool PlayersTable_Widgets::setPersonRowCount(int nCount)
{
    return setLayoutValue(nRowCount, nCount, 0, INT_MAX);
}

bool PlayersTable_Widgets::setHeaderRowHeight(int nHeight)
{
    // Row heights are kept within 5..50 pixels, e.g. setHeaderRowHeight(60) returns false and
    // nothing changes.
    return setLayoutValue(nHeaderRowHeight, nHeight, 5, 50);
}

bool PlayersTable_Widgets::setBodyRowHeight(int nHeight)
{
    return setLayoutValue(nBodyRowHeight, nHeight, 5, 50);
}

bool PlayersTable_Widgets::setDataColumnWidth(int nWidth)
{
    // Column widths are kept within 50..500 pixels.
    return setLayoutValue(nDataColumnWidth, nWidth, 50, 500);
}

// ---------------------------------------------------------------- cells

bool PlayersTable_Widgets::isDataCell(int nRun, int nSub, int nRow) const
{
    // Checks against the stored counts, which relayout makes equal to the widgets' counts. Since
    // nSub is below nSubColumnsPerRun, the last test amounts to nRun < nRunCount: with 3 runs of 4
    // sub-columns, run 2 sub 3 is column 11 < 12 and accepted, run 3 sub 0 is column 12 and
    // refused.
    if (nRun < 0 || nSub < 0 || nSub >= nSubColumnsPerRun || nRow < 0 || nRow >= nRowCount)
        return false;
    return nRun * nSubColumnsPerRun + nSub < nRunCount * nSubColumnsPerRun;
}

bool PlayersTable_Widgets::setRunHeader(int nRun, const QString& sText)
{
    QTableWidget* pHeader = sWidgets.tableWidget_PlayersTable_DataHeader;
    // The run title sits in row 0 at the run's first column, which relayout spans over its
    // sub-columns; run 2 with 3 sub-columns is column 6, spanning 6..8.
    const int nColumn = nRun * nSubColumnsPerRun;
    if (!pHeader || nRun < 0 || nRun >= nRunCount || nColumn >= pHeader->columnCount())
        return false;
    auto* pItem = new QTableWidgetItem(sText);
    // Enabled but not selectable: header cells show text and take no selection.
    pItem->setFlags(Qt::ItemIsEnabled);
    pItem->setTextAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    pHeader->setItem(0, nColumn, pItem);
    return true;
}

bool PlayersTable_Widgets::setSubHeader(int nRun, int nSub, const QString& sText)
{
    QTableWidget* pHeader = sWidgets.tableWidget_PlayersTable_DataHeader;
    if (!pHeader || nRun < 0 || nRun >= nRunCount || nSub < 0 || nSub >= nSubColumnsPerRun)
        return false;
    const int nColumn = nRun * nSubColumnsPerRun + nSub;
    // Sub-headers live in row 1, one per column; before relayout has made the two rows this
    // returns false.
    if (nColumn >= pHeader->columnCount() || pHeader->rowCount() < 2)
        return false;
    auto* pItem = new QTableWidgetItem(sText);
    pItem->setFlags(Qt::ItemIsEnabled);
    pHeader->setItem(1, nColumn, pItem);
    return true;
}

bool PlayersTable_Widgets::setNamesHeader(int nColumn, const QString& sText)
{
    QTableWidget* pHeader = sWidgets.tableWidget_PlayersTable_NamesHeader;
    // Row 0 only: relayout spans each names header column over both header rows.
    if (!pHeader || nColumn < 0 || nColumn >= pHeader->columnCount() || pHeader->rowCount() < 1)
        return false;
    auto* pItem = new QTableWidgetItem(sText);
    pItem->setFlags(Qt::ItemIsEnabled);
    pHeader->setItem(0, nColumn, pItem);
    return true;
}

// Cells are changed on the item already there, and only where a value differs:
// a new item for every write would cost the view a full re-read, and the table
// is written once a second while anyone rests.
QTableWidgetItem* PlayersTable_Widgets::cellItem(QTableWidget* pTable, int nRow, int nColumn)
{
    QTableWidgetItem* pItem = pTable->item(nRow, nColumn);
    // A cell emptied by clearAll gets a fresh empty item first; later writes then change that item
    // in place.
    if (!pItem) {
        pItem = emptyItem();
        pTable->setItem(nRow, nColumn, pItem);
    }
    return pItem;
}

void PlayersTable_Widgets::writeCell(QTableWidgetItem* pItem, const QString& sText, Qt::ItemFlags eFlags,
                                     const QVariant& oBackground)
{
    // An empty text on a laid-out cell that has none is no change.
    if (pItem->text() != sText)
        pItem->setText(sText);
    // Flags and background are compared too: clearDataCell sets no flags and setDataCell sets
    // selectable ones, so a cleared cell becomes clickable again only when written.
    if (pItem->flags() != eFlags)
        pItem->setFlags(eFlags);
    if (pItem->data(Qt::BackgroundRole) != oBackground)
        pItem->setData(Qt::BackgroundRole, oBackground);
}

bool PlayersTable_Widgets::setNameCell(int nColumn, int nRow, const QString& sText)
{
    QTableWidget* pNames = sWidgets.tableWidget_PlayersTable_Names;
    if (!pNames || nColumn < 0 || nColumn >= pNames->columnCount() || nRow < 0 || nRow >= pNames->rowCount())
        return false;
    // The background is the row highlight's: it stays.
    QTableWidgetItem* pItem = cellItem(pNames, nRow, nColumn);
    // Names cells are always selectable and enabled, so a click on a name goes through
    // on_TableNames_itemSelectionChanged_slot.
    writeCell(pItem, sText, Qt::ItemIsSelectable | Qt::ItemIsEnabled, pItem->data(Qt::BackgroundRole));
    return true;
}

bool PlayersTable_Widgets::setDataCell(int nRun, int nSub, int nRow, const QString& sText)
{
    QTableWidget* pData = sWidgets.tableWidget_PlayersTable_Data;
    if (!pData || !isDataCell(nRun, nSub, nRow))
        return false;
    // Column = run × sub-columns + sub, e.g. run 1 sub 2 with 4 sub-columns is column 6. The empty
    // background removes the odd-run shade while the cell holds a value.
    writeCell(cellItem(pData, nRow, nRun * nSubColumnsPerRun + nSub), sText, Qt::ItemIsSelectable | Qt::ItemIsEnabled,
              QVariant());
    return true;
}

bool PlayersTable_Widgets::setDataCellColored(int nRun, int nSub, int nRow, const QString& sText,
                                              const QColor& oColor)
{
    QTableWidget* pData = sWidgets.tableWidget_PlayersTable_Data;
    if (!pData || !isDataCell(nRun, nSub, nRow))
        return false;
    // Same as setDataCell, but the given colour takes the place of the shade.
    writeCell(cellItem(pData, nRow, nRun * nSubColumnsPerRun + nSub), sText, Qt::ItemIsSelectable | Qt::ItemIsEnabled,
              QBrush(oColor));
    return true;
}

bool PlayersTable_Widgets::setDataCellMark(int nRun, int nSub, int nRow, const QColor& oText, const QString& sTip)
{
    QTableWidget* pData = sWidgets.tableWidget_PlayersTable_Data;
    if (!pData || !isDataCell(nRun, nSub, nRow))
        return false;
    // Only text colour, italics and tooltip change; text, flags and background stay as the writers
    // left them.
    markCell(cellItem(pData, nRow, nRun * nSubColumnsPerRun + nSub), oText, sTip);
    return true;
}

void PlayersTable_Widgets::markCell(QTableWidgetItem* pItem, const QColor& oText, const QString& sTip)
{
    // Only what changes is set: the cells are written on every report.
    const QVariant oForeground = oText.isValid() ? QVariant(QBrush(oText)) : QVariant();
    if (pItem->data(Qt::ForegroundRole) != oForeground)
        pItem->setData(Qt::ForegroundRole, oForeground);
    if (pItem->font().italic() != oText.isValid()) {
        QFont oFont = pItem->font();
        oFont.setItalic(oText.isValid());
        pItem->setFont(oFont);
    }
    if (pItem->toolTip() != sTip)
        pItem->setToolTip(sTip);
}

bool PlayersTable_Widgets::clearDataCell(int nRun, int nSub, int nRow)
{
    QTableWidget* pData = sWidgets.tableWidget_PlayersTable_Data;
    if (!pData || !isDataCell(nRun, nSub, nRow))
        return false;
    QTableWidgetItem* pItem = cellItem(pData, nRow, nRun * nSubColumnsPerRun + nSub);
    // Back to relayout's look: no text, no flags, and the shade on odd runs only, so run 3 is
    // shaded and run 2 plain.
    writeCell(pItem, QString(), Qt::NoItemFlags, nRun % 2 == 1 ? QVariant(QBrush(oddRunColor())) : QVariant());
    markCell(pItem, QColor(), QString());
    return true;
}

void PlayersTable_Widgets::setNameColumnHidden(int nColumn, bool bHide)
{
    QTableWidget* pNames = sWidgets.tableWidget_PlayersTable_Names;
    QTableWidget* pHeader = sWidgets.tableWidget_PlayersTable_NamesHeader;
    if (!pNames)
        return;
    // Hiding what is hidden already changes nothing: no relayout.
    if (pNames->isColumnHidden(nColumn) != bHide) {
        pNames->setColumnHidden(nColumn, bHide);
        relayout();
    }
    if (nColumn >= 0 && nColumn < pHeader->columnCount() && pHeader->isColumnHidden(nColumn) != bHide) {
        pHeader->setColumnHidden(nColumn, bHide);
        relayout();
    }
}

void PlayersTable_Widgets::fitNameColumn(int nColumn)
{
    QTableWidget* pNames = sWidgets.tableWidget_PlayersTable_Names;
    QTableWidget* pHeader = sWidgets.tableWidget_PlayersTable_NamesHeader;
    if (!pNames || nColumn < 0 || nColumn >= pNames->columnCount())
        return;
    const int nDefault = pNames->horizontalHeader()->defaultSectionSize();
    const int nOld = pNames->columnWidth(nColumn);
    pNames->resizeColumnToContents(nColumn);
    // A very long name is elided rather than pushing the results off the screen.
    const int nWidth = qBound(nDefault, pNames->columnWidth(nColumn), 3 * nDefault);
    pNames->setColumnWidth(nColumn, nWidth);
    // The header column takes the same width so header and names stay aligned.
    if (pHeader && nColumn < pHeader->columnCount())
        pHeader->setColumnWidth(nColumn, nWidth);
    // Only a changed width needs the fixed widths recomputed.
    if (nWidth != nOld)
        syncHeaderSizes();
}

void PlayersTable_Widgets::clearAll()
{
    if (!sWidgets.tableWidget_PlayersTable_Data)
        return;
    // QTableWidget::clear removes items but keeps row and column counts; cellItem recreates items
    // on the next write. Only the data header loses its spans here.
    sWidgets.tableWidget_PlayersTable_Data->clear();
    sWidgets.tableWidget_PlayersTable_DataHeader->clear();
    sWidgets.tableWidget_PlayersTable_DataHeader->clearSpans();
    sWidgets.tableWidget_PlayersTable_Names->clear();
    sWidgets.tableWidget_PlayersTable_NamesHeader->clear();
}

// ---------------------------------------------------------------- highlight, scroll, selection

void PlayersTable_Widgets::highlightNamesRow(int nRow)
{
    QTableWidget* pNames = sWidgets.tableWidget_PlayersTable_Names;
    if (!pNames)
        return;
    // Clearing the data selection fires on_TableData_itemSelectionChanged_slot, which with nothing
    // selected resets nSelectedRun and nSelectedRow; that is why the names slot reads the previous
    // run before announcing a click.
    pNames->clearSelection();
    sWidgets.tableWidget_PlayersTable_Data->clearSelection();
    const QBrush oMarked(QColor(Qt::blue).lighter(150));
    const QBrush oPlain(QColor(254, 254, 254));
    // Only existing items are coloured: the chosen row light blue, every other row near-white; -1
    // leaves all rows plain. setNameCell keeps this background.
    for (int r = 0; r < pNames->rowCount(); ++r) {
        for (int c = 0; c < pNames->columnCount(); ++c) {
            if (QTableWidgetItem* pItem = pNames->item(r, c))
                pItem->setData(Qt::BackgroundRole, r == nRow ? oMarked : oPlain);
        }
    }
}

void PlayersTable_Widgets::scrollToCell(int nRow, int nRun)
{
    QTableWidget* pData = sWidgets.tableWidget_PlayersTable_Data;
    // Nothing to scroll to.
    if (!pData || nRunCount <= 0 || nRowCount <= 0 || nRow < 0 || nRow >= pData->rowCount()
        || pData->columnCount() == 0)
        return;
    // The least scrolling that shows the row whole: a row in view stays where
    // it is, and so do the rows around it. Sideways only when the run's total
    // is out of view, and then the least that brings it in: the columns the
    // trainer scrolled to (the other persons' first runs) stay in sight while
    // the runs go on. The names table and the data header follow the bars.
    int nColumn = -1;
    if (nRun >= 0 && nRun * nSubColumnsPerRun < pData->columnCount()) {
        const int nTotal = nRun * nSubColumnsPerRun;
        const int nLeft = pData->columnViewportPosition(nTotal);
        // E.g. a viewport 600 wide with the run's total starting at 550 and 100 wide ends at 650,
        // so the view scrolls to it; a start of -20 means it lies left of the view.
        if (nLeft < 0 || nLeft + pData->columnWidth(nTotal) > pData->viewport()->width())
            nColumn = nTotal;
    }
    QScrollBar* pSideways = pData->horizontalScrollBar();
    const int nSideways = pSideways->value();
    // Column 0 only names the row when no sideways scroll is wanted; the saved bar value is put
    // back, so only the vertical move remains.
    pData->scrollTo(pData->model()->index(nRow, qMax(0, nColumn)), QAbstractItemView::EnsureVisible);
    if (nColumn < 0)
        pSideways->setValue(nSideways);
}

PlayersTable_Widgets::TSelectedRunsList PlayersTable_Widgets::selectedRuns() const
{
    // Each selected item maps to its run by integer division, and the sub-columns of one block
    // collapse into one entry: with 3 sub-columns, columns 3, 4 and 5 of row 2 give run 1, row 2
    // once.
    TSelectedRunsList lRuns;
    QTableWidget* pData = sWidgets.tableWidget_PlayersTable_Data;
    if (!pData || nSubColumnsPerRun <= 0)
        return lRuns;
    const QList<QTableWidgetItem*> lItems = pData->selectedItems();
    for (const QTableWidgetItem* pItem : lItems) {
        TSelectedRun sRun;
        sRun.nRun = pData->column(pItem) / nSubColumnsPerRun;
        sRun.nRow = pData->row(pItem);
        if (!lRuns.contains(sRun))
            lRuns.append(sRun);
    }
    return lRuns;
}

void PlayersTable_Widgets::selectRunBlock(int nRow, int nRun)
{
    // No range check here; both callers test isDataCell first. The block is added to the
    // selection, so several blocks can stay selected, and the last one sets nSelectedRow and
    // nSelectedRun.
    const int nFirst = nRun * nSubColumnsPerRun;
    sWidgets.tableWidget_PlayersTable_Data->setRangeSelected(
        QTableWidgetSelectionRange(nRow, nFirst, nRow, nFirst + nSubColumnsPerRun - 1), true);
    nSelectedRow = nRow;
    nSelectedRun = nRun;
}

void PlayersTable_Widgets::selectRuns(const TSelectedRunsList& lRuns)
{
    if (!sWidgets.tableWidget_PlayersTable_Data)
        return;
    sWidgets.tableWidget_PlayersTable_Data->clearSelection();
    nSelectedRun = -1;
    nSelectedRow = -1;
    for (const TSelectedRun& sRun : lRuns) {
        // Runs outside the laid-out table are skipped.
        if (isDataCell(sRun.nRun, 0, sRun.nRow))
            selectRunBlock(sRun.nRow, sRun.nRun);
    }
}

void PlayersTable_Widgets::on_TableData_itemSelectionChanged_slot()
{
    if (bDataSelectionGuard || !sWidgets.tableWidget_PlayersTable_Data)
        return;
    const TSelectedRunsList lRuns = selectedRuns();
    // A single run is announced with sub-column 0 before the selection is widened; several runs or
    // none announce nothing.
    if (lRuns.size() == 1)
        emit on_Data_cellClicked_signal(lRuns.first().nRow, lRuns.first().nRun, 0);

    {
        // A click on any cell selects the whole run block.
        QScopedValueRollback<bool> oGuard(bDataSelectionGuard, true);
        // The guard keeps the selection changes below from re-entering this slot and is restored
        // at the end of the block.
        sWidgets.tableWidget_PlayersTable_Names->clearSelection();
        selectRuns(lRuns);
    }
    {
        // This guard keeps the names slot from taking the mirrored row selection for a click on a
        // name.
        QScopedValueRollback<bool> oGuard(bNamesSelectionGuard, true);
        if (lRuns.size() == 1) {
            nSelectedRun = lRuns.first().nRun;
            nSelectedRow = lRuns.first().nRow;
            sWidgets.tableWidget_PlayersTable_Names->selectRow(nSelectedRow);
        } else {
            sWidgets.tableWidget_PlayersTable_Names->clearSelection();
        }
    }
}

void PlayersTable_Widgets::on_TableData_cellClicked_slot(int nRow, int nColumn)
{
    // Selectable cells were already announced through the selection slot, so only empty or cleared
    // cells are reported here, and a click is never announced twice. With 4 sub-columns, column 9
    // is run 2, sub 1.
    if (nSubColumnsPerRun <= 0 || isSelectable(sWidgets.tableWidget_PlayersTable_Data, nRow, nColumn))
        return;
    const int nRun = nColumn / nSubColumnsPerRun;
    const int nSub = nColumn % nSubColumnsPerRun;
    if (isDataCell(nRun, nSub, nRow))
        emit on_Data_cellClicked_signal(nRow, nRun, nSub);
}

void PlayersTable_Widgets::on_TableNames_cellClicked_slot(int nRow, int nColumn)
{
    // Name cells written by setNameCell are selectable and go through the selection slot; only
    // cells never written are reported here.
    if (nRow < 0 || nRow >= nRowCount || isSelectable(sWidgets.tableWidget_PlayersTable_Names, nRow, nColumn))
        return;
    emit on_Player_cellClicked_signal(nRow);
}

void PlayersTable_Widgets::on_TableNames_itemSelectionChanged_slot()
{
    QTableWidget* pNames = sWidgets.tableWidget_PlayersTable_Names;
    QTableWidget* pData = sWidgets.tableWidget_PlayersTable_Data;
    if (bNamesSelectionGuard || !pNames)
        return;
    const QList<QTableWidgetItem*> lItems = pNames->selectedItems();
    // Anything other than exactly one selected item, none or several, clears both tables and the
    // chosen run.
    if (lItems.size() != 1) {
        QScopedValueRollback<bool> oGuard(bNamesSelectionGuard, true);
        pNames->clearSelection();
        pData->clearSelection();
        nSelectedRun = -1;
        nSelectedRow = -1;
        return;
    }
    const int nRow = lItems.first()->row();
    // Taken before the announcement: the engine's answer highlights the row,
    // which clears the selections and with them the run chosen before.
    const int nPreviousRun = (nSelectedRun == -1 || nSelectedRow == -1) ? 0 : nSelectedRun;
    emit on_Player_cellClicked_signal(nRow);
    {
        // The answer to the announcement cleared the selections, so the row is selected again
        // under the guard.
        QScopedValueRollback<bool> oGuard(bNamesSelectionGuard, true);
        pNames->clearSelection();
        pNames->selectRow(nRow);
    }

    // Show the run chosen before in this row, else the nearest earlier run with a result.
    int nChosen = -1;
    // Walks back from the previous run to run 0 looking for a non-empty total cell: previous run 3
    // with totals only in runs 0 and 1 chooses run 1; with no totals nothing is selected.
    for (int nRun = nPreviousRun; nRun >= 0; --nRun) {
        const QTableWidgetItem* pTotal = pData->item(nRow, nRun * nSubColumnsPerRun);
        if (pTotal && !pTotal->text().isEmpty()) {
            nChosen = nRun;
            break;
        }
    }
    // Held to the end of the method, so the run selection made below is not taken for a click on
    // data.
    QScopedValueRollback<bool> oGuard(bDataSelectionGuard, true);
    pData->clearSelection();
    nSelectedRun = -1;
    nSelectedRow = -1;
    if (nChosen >= 0 && isDataCell(nChosen, 0, nRow))
        selectRunBlock(nRow, nChosen);
}

void PlayersTable_Widgets::onTableData_customContextMenuRequested_slot(QPoint pos)
{
    QTableWidget* pData = sWidgets.tableWidget_PlayersTable_Data;
    // The menu appears only while at least one run is selected.
    if (!pData || selectedRuns().isEmpty())
        return;
    QMenu oMenu(pData);
    oMenu.addSeparator();
    oMenu.addAction(QString::fromLatin1(kDeleteRun));
    // The position comes in the coordinates of the table's viewport.
    QAction* pChosen = oMenu.exec(pData->viewport()->mapToGlobal(pos));
    // exec returns null when the menu is dismissed; the runs are read again at the moment of
    // choosing.
    if (pChosen && pChosen->text() == QLatin1String(kDeleteRun))
        emit onDeleteRuns_signal(selectedRuns());
}

void PlayersTable_Widgets::onTableNames_customContextMenuRequested_slot(QPoint pos)
{
    Q_UNUSED(pos)
}

void PlayersTable_Widgets::onPrintHorisontalScrollBar_slot(int nValue)
{
    Q_UNUSED(nValue)
}

// ---------------------------------------------------------------- layout

void PlayersTable_Widgets::onTableData_HorizontalScrollBar_VisibleChange_slot(bool bIsVisible)
{
    // Stored for syncHeaderSizes, which sizes the spacers from it.
    bHorizontalBarVisible = bIsVisible;
    syncHeaderSizes();
}

void PlayersTable_Widgets::onTableData_VerticalScrollBar_VisibleChange_slot(bool bIsVisible)
{
    bVerticalBarVisible = bIsVisible;
    syncHeaderSizes();
}

void PlayersTable_Widgets::on_Resize_slot()
{
    // A resize only recomputes header and spacer sizes; the tables are not rebuilt.
    syncHeaderSizes();
}

void PlayersTable_Widgets::relayout()
{
    QTableWidget* pDataHeader = sWidgets.tableWidget_PlayersTable_DataHeader;
    QTableWidget* pNames = sWidgets.tableWidget_PlayersTable_Names;
    QTableWidget* pNamesHeader = sWidgets.tableWidget_PlayersTable_NamesHeader;
    QTableWidget* pData = sWidgets.tableWidget_PlayersTable_Data;
    if (!pData)
        return;
    const int nDataColumns = nRunCount * nSubColumnsPerRun;

    // Stale spans of an earlier geometry would swallow columns of the new one.
    pDataHeader->clearSpans();
    // Two header rows: run titles above, sub-column titles below.
    pDataHeader->setRowCount(2);
    pDataHeader->setColumnCount(nDataColumns);
    // With 3 runs of 2 sub-columns the spans start at columns 0, 2 and 4, each 2 wide; a single
    // sub-column needs no span.
    if (nSubColumnsPerRun > 1) {
        for (int r = 0; r < nRunCount; ++r)
            pDataHeader->setSpan(0, r * nSubColumnsPerRun, 1, nSubColumnsPerRun);
    }
    hideHeaderViews(pDataHeader);
    switchOffScrollBars(pDataHeader);
    pDataHeader->setEditTriggers(QAbstractItemView::NoEditTriggers);

    pNames->setRowCount(nRowCount);
    pNames->setColumnCount(nNameColumnCount);
    hideHeaderViews(pNames);
    switchOffScrollBars(pNames);
    pNames->setEditTriggers(QAbstractItemView::NoEditTriggers);

    pNamesHeader->clearSpans();
    pNamesHeader->setRowCount(2);
    pNamesHeader->setColumnCount(nNameColumnCount);
    for (int c = 0; c < nNameColumnCount; ++c) {
        // Each names header column spans both rows, giving the names header the data header's
        // height.
        pNamesHeader->setSpan(0, c, 2, 1);
        for (int r = 0; r < nRowCount; ++r)
            pNames->setItem(r, c, emptyItem());
    }
    hideHeaderViews(pNamesHeader);
    switchOffScrollBars(pNamesHeader);

    pData->setColumnCount(nDataColumns);
    pData->setRowCount(nRowCount);
    hideHeaderViews(pData);
    // Every data cell starts empty and unselectable; with 2 sub-columns, columns 2, 3, 6 and 7
    // (runs 1 and 3) are shaded.
    const QBrush oShade(oddRunColor());
    for (int r = 0; r < nRowCount; ++r) {
        for (int c = 0; c < nDataColumns; ++c) {
            QTableWidgetItem* pItem = emptyItem();
            if ((c / nSubColumnsPerRun) % 2 == 1)
                pItem->setData(Qt::BackgroundRole, oShade);
            pData->setItem(r, c, pItem);
        }
    }

    // Names and data rows share one height so the mirrored bars keep them level.
    for (int r = 0; r < nRowCount; ++r) {
        pNames->setRowHeight(r, nBodyRowHeight);
        pData->setRowHeight(r, nBodyRowHeight);
    }
    // Header and data columns share one width so titles stand above their values.
    for (int c = 0; c < nDataColumns; ++c) {
        pDataHeader->setColumnWidth(c, nDataColumnWidth);
        pData->setColumnWidth(c, nDataColumnWidth);
    }
    // Both headers get the same two row heights, which syncHeaderSizes relies on when it doubles
    // row 0.
    for (int r = 0; r < 2; ++r) {
        pDataHeader->setRowHeight(r, nHeaderRowHeight);
        pNamesHeader->setRowHeight(r, nHeaderRowHeight);
    }
    syncHeaderSizes();
}

void PlayersTable_Widgets::syncHeaderSizes()
{
    QTableWidget* pNames = sWidgets.tableWidget_PlayersTable_Names;
    if (!pNames)
        return;
    // The names column ends level with the last data row above the horizontal bar.
    QSpacerItem* pNamesSpacer = sWidgets.verticalSpacer_PlayersTable_Names;
    if (pNamesSpacer && pNamesLayout) {
        // Under the names sits a spacer as tall as the horizontal bar when it shows, so the last
        // name stays level with the last data row; invalidate makes the layout take the new size.
        pNamesSpacer->changeSize(0, bHorizontalBarVisible ? pHorizontalBar->height() : 0, QSizePolicy::Fixed,
                                 QSizePolicy::Fixed);
        pNamesLayout->invalidate();
    }
    // The data header stops where the vertical bar of the data begins.
    QSpacerItem* pHeaderSpacer = sWidgets.horizontalSpacer_PlayersTable_Header;
    if (pHeaderSpacer && pHeaderLayout) {
        // Beside the data header a spacer as wide as the vertical bar when it shows.
        pHeaderSpacer->changeSize(bVerticalBarVisible ? pVerticalBar->width() : 0, 0, QSizePolicy::Fixed,
                                  QSizePolicy::Fixed);
        pHeaderLayout->invalidate();
    }

    // Frames on both sides plus visible columns: frame 1 and columns of 120 and 80 with the second
    // hidden give 122.
    int nNamesWidth = 2 * pNames->frameWidth();
    for (int c = 0; c < pNames->columnCount(); ++c) {
        if (!pNames->isColumnHidden(c))
            nNamesWidth += pNames->columnWidth(c);
    }
    QTableWidget* pDataHeader = sWidgets.tableWidget_PlayersTable_DataHeader;
    // Row 0 stands for both header rows; with row height 20 and frame 1 the headers are 42 high.
    const int nHeaderHeight = 2 * (pDataHeader->rowHeight(0) + pDataHeader->frameWidth());

    QTableWidget* pNamesHeader = sWidgets.tableWidget_PlayersTable_NamesHeader;
    // Equal minimum and maximum fix the sizes, so names header and names table stay as wide as
    // their visible columns and both headers as high as two header rows.
    pDataHeader->setMinimumHeight(nHeaderHeight);
    pDataHeader->setMaximumHeight(nHeaderHeight);
    pNamesHeader->setMinimumHeight(nHeaderHeight);
    pNamesHeader->setMaximumHeight(nHeaderHeight);
    pNamesHeader->setMinimumWidth(nNamesWidth);
    pNamesHeader->setMaximumWidth(nNamesWidth);
    pNames->setMinimumWidth(nNamesWidth);
    pNames->setMaximumWidth(nNamesWidth);
}
