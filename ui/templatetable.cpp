/*
 * Sets up a table view for the template editor. The constructor installs the custom horizontal
 * scroll bar and a corner label. fitHeight sizes the shown rows and pins the view's height, and
 * placeCornerLabel keeps the label over the header corner. Subclasses call these after filling the
 * table and size columns through fitColumns.
 */
#include "templatetable.h"

#include "customscrollbar.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>

TemplateTable::TemplateTable(QTableView* pTable, const QString& sCornerText, int nShownRows, QObject* parent)
    : QObject(parent)
    , pView(pTable)
    , nShownRows(nShownRows)
{
    pView->setCornerButtonEnabled(false);
    pScrollBar = new CustomScrollBar(pView);
    pView->setHorizontalScrollBar(pScrollBar);
    pView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // When the scroll bar appears or hides, the height is refitted, so the bar adds room below the
    // rows instead of covering one.
    connect(pScrollBar, &CustomScrollBar::onVisibleChange_signal, this,
            [this](bool bVisible) { fitHeight(bVisible); });

    pCornerLabel = new QLabel(sCornerText, pView);
    pCornerLabel->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    pCornerLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(pView->verticalHeader(), &QHeaderView::geometriesChanged, this, &TemplateTable::placeCornerLabel);
    connect(pView->horizontalHeader(), &QHeaderView::geometriesChanged, this, &TemplateTable::placeCornerLabel);
}

TemplateTable::~TemplateTable()
{
    // The QPointer is null once the table has deleted its child, so a label already gone is not
    // deleted twice.
    delete pCornerLabel.data();
}

QFont TemplateTable::boldFont() const
{
    QFont font = pView->font();
    font.setWeight(75);
    return font;
}

void TemplateTable::fitHeight()
{
    fitHeight(pScrollBar->isVisible());
}

void TemplateTable::fitHeight(bool bScrollBarVisible)
{
    const QFontMetrics metrics(boldFont());
    const int rowHeight = metrics.height() + 6;
    for (int i = 0; i < nShownRows; ++i)
        pView->setRowHeight(i, rowHeight);
    fitColumns(metrics);
    // Example: header 25, one row of 22, frame 1 gives 25 + 22 + 2 = 49, plus the bar's hint when
    // it shows. Minimum and maximum are set equal so layouts cannot stretch the view.
    int height = pView->horizontalHeader()->sizeHint().height() + nShownRows * rowHeight + 2 * pView->frameWidth();
    if (bScrollBarVisible)
        height += pScrollBar->sizeHint().height();
    pView->setMinimumHeight(height);
    pView->setMaximumHeight(height);
}

void TemplateTable::fitColumns(const QFontMetrics&) {}

void TemplateTable::placeCornerLabel()
{
    if (!pCornerLabel || pView->isHidden())
        return;
    pCornerLabel->setGeometry(0, 0, pView->verticalHeader()->width(), pView->horizontalHeader()->height());
    pCornerLabel->raise();
}
