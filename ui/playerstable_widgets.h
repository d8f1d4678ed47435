#pragma once

#include <QColor>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QVariant>

class CustomScrollBar;
class QLayout;
class QSpacerItem;
class QTableWidget;
class QTableWidgetItem;

// Makes four table widgets behave as one results table: a fixed block of name
// columns on the left, a fixed two-row header on top, and the data cells that
// alone scroll. The names table follows the data vertically, the data header
// follows it horizontally. Keeps the run-block geometry (runs x sub-columns),
// pre-fills and shades the cells, mirrors the selection between names and data,
// and offers "Delete Run" on selected run blocks.
class PlayersTable_Widgets : public QObject
{
    Q_OBJECT
public:
    // Pointers into the main window's form; none is owned.
    struct TWidgets
    {
        QTableWidget* tableWidget_PlayersTable_NamesHeader = nullptr;
        QTableWidget* tableWidget_PlayersTable_Names = nullptr;
        QTableWidget* tableWidget_PlayersTable_DataHeader = nullptr;
        QTableWidget* tableWidget_PlayersTable_Data = nullptr;
        QSpacerItem* horizontalSpacer_PlayersTable_Header = nullptr;
        QSpacerItem* verticalSpacer_PlayersTable_Names = nullptr;
        QLayout* horizontalLayout_PlayersTable_Header = nullptr;
        QLayout* verticalLayout_PlayersTable_Names = nullptr;
    };

    struct TSelectedRun
    {
        int nRun = -1; // 0-based run index
        int nRow = -1; // table row
        bool operator==(const TSelectedRun& other) const { return nRun == other.nRun && nRow == other.nRow; }
    };
    typedef QList<TSelectedRun> TSelectedRunsList;

    PlayersTable_Widgets(const TWidgets& sWidgets, QObject* parent = nullptr);
    ~PlayersTable_Widgets() override;

    // Setters: false (nothing changes) for a value out of range; a changed
    // value relayouts the tables.
    bool setRunCount(int nCount);           // > 0
    bool setSubColumnsPerRun(int nCount);   // > 0
    bool setNameColumnCount(int nCount);    // >= 0
    bool setPersonRowCount(int nCount);     // >= 0
    bool setHeaderRowHeight(int nHeight);   // 5..50
    bool setBodyRowHeight(int nHeight);     // 5..50
    bool setDataColumnWidth(int nWidth);    // 50..500

    int runCount() const { return nRunCount; }
    int subColumnsPerRun() const { return nSubColumnsPerRun; }
    int personRowCount() const { return nRowCount; }

    // Cell operations: false when the target cell is outside the table.
    bool setRunHeader(int nRun, const QString& sText);
    bool setSubHeader(int nRun, int nSub, const QString& sText);
    bool setNamesHeader(int nColumn, const QString& sText);
    bool setNameCell(int nColumn, int nRow, const QString& sText);
    bool setDataCell(int nRun, int nSub, int nRow, const QString& sText);
    bool setDataCellColored(int nRun, int nSub, int nRow, const QString& sText, const QColor& oColor);
    // Marks a written data cell: its text in italics in oText, with the
    // tooltip sTip; an invalid colour takes the mark off.
    bool setDataCellMark(int nRun, int nSub, int nRow, const QColor& oText, const QString& sTip);
    // Puts a data cell back as the layout made it: empty, not selectable, shaded in odd runs.
    bool clearDataCell(int nRun, int nSub, int nRow);
    void setNameColumnHidden(int nColumn, bool bHide);
    // Widens a names column to its longest text (never below the table's
    // default width), so that what tells two persons of one name apart shows.
    void fitNameColumn(int nColumn);
    void clearAll();

    // Marks a person's row in the names table; -1 removes the mark.
    void highlightNamesRow(int nRow);
    // Scrolls no more than needed to show the row whole (a row in view stays
    // where it is), and sideways only when the run's total cell is out of view;
    // nRun -1: never sideways.
    void scrollToCell(int nRow, int nRun);
    // The selected run blocks, each {run, row} once, in selection order.
    TSelectedRunsList selectedRuns() const;
    // Selects the whole block of each entry (the previous selection goes).
    void selectRuns(const TSelectedRunsList& lRuns);

    void relayout();
    void syncHeaderSizes();

signals:
    // Exactly one run block was selected; nSubColumn is always 0.
    void on_Data_cellClicked_signal(int row, int nMasterColumn, int nSubColumn);
    // Exactly one cell of the names table was selected.
    void on_Player_cellClicked_signal(int row);
    void onDeleteRuns_signal(PlayersTable_Widgets::TSelectedRunsList lSelectedRuns);

public slots:
    void onTableData_HorizontalScrollBar_VisibleChange_slot(bool bIsVisible);
    void onTableData_VerticalScrollBar_VisibleChange_slot(bool bIsVisible);
    void on_Resize_slot();
    void onTableData_customContextMenuRequested_slot(QPoint pos);
    void onTableNames_customContextMenuRequested_slot(QPoint pos);
    void onPrintHorisontalScrollBar_slot(int nValue);
    void on_TableData_itemSelectionChanged_slot();
    void on_TableNames_itemSelectionChanged_slot();
    // A click on a cell that cannot be selected (a run the person has not run
    // yet, an empty name column) changes no selection; it still chooses the
    // person of its row, as a click on any other cell of the row does.
    void on_TableData_cellClicked_slot(int nRow, int nColumn);
    void on_TableNames_cellClicked_slot(int nRow, int nColumn);

private:
    // Stores a value within nMin..nMax (false otherwise); a change relayouts.
    bool setLayoutValue(int& nField, int nValue, int nMin, int nMax);
    bool isDataCell(int nRun, int nSub, int nRow) const;
    // The cell's item, made as the layout makes it when there is none.
    static QTableWidgetItem* cellItem(QTableWidget* pTable, int nRow, int nColumn);
    static void writeCell(QTableWidgetItem* pItem, const QString& sText, Qt::ItemFlags eFlags,
                          const QVariant& oBackground);
    static void markCell(QTableWidgetItem* pItem, const QColor& oText, const QString& sTip);
    void selectRunBlock(int nRow, int nRun);

    TWidgets sWidgets;
    // The spacers belong to these layouts, which a closing window deletes
    // before it hides the scroll bars: a null guard means the spacer is gone.
    QPointer<QLayout> pHeaderLayout;
    QPointer<QLayout> pNamesLayout;
    CustomScrollBar* pHorizontalBar = nullptr;
    CustomScrollBar* pVerticalBar = nullptr;
    int nRunCount = 0;
    int nSubColumnsPerRun = 0;
    int nNameColumnCount = 0;
    int nRowCount = 0;
    int nHeaderRowHeight = 10;
    int nBodyRowHeight = 20;
    int nDataColumnWidth = 150;
    // Set while this object changes a selection itself, so that its own
    // selection slots do not react to it.
    bool bDataSelectionGuard = false;
    bool bNamesSelectionGuard = false;
    bool bHorizontalBarVisible = false;
    bool bVerticalBarVisible = false;
    int nSelectedRun = -1;
    int nSelectedRow = -1;
};

Q_DECLARE_METATYPE(PlayersTable_Widgets::TSelectedRunsList)
