#pragma once

#include <QObject>
#include <QPointer>

class CustomScrollBar;
class QFont;
class QFontMetrics;
class QLabel;
class QTableView;

// What the gates and the tempo table of the template editor share: a horizontal
// scroll bar that makes the table taller instead of covering a row, no vertical
// bar, a label in the header corner and a height that fits the shown rows.
class TemplateTable : public QObject
{
    Q_OBJECT
public:
    ~TemplateTable() override;

protected:
    TemplateTable(QTableView* pTable, const QString& sCornerText, int nShownRows, QObject* parent);

    // Rows and headers are sized for the bold table font.
    QFont boldFont() const;
    void fitHeight();
    void placeCornerLabel();

    QTableView* const pView;

private:
    void fitHeight(bool bScrollBarVisible);
    // Column widths of a table that fits them to its font.
    virtual void fitColumns(const QFontMetrics& metrics);

    CustomScrollBar* pScrollBar = nullptr;
    // A child of the table: it may go before this object.
    QPointer<QLabel> pCornerLabel;
    const int nShownRows;
};
