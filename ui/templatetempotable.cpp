/*
 * Fills and watches the tempo table. rebuild lays out one column per run from the template, and
 * fitColumns sizes them for the bold font. onItemChanged turns an edit into onTempoEdited_signal
 * or restores the template's text. bRebuilding keeps the items set during rebuild from being
 * reported as edits.
 */
#include "templatetempotable.h"

#include "templateparams.h"

#include <QFontMetrics>
#include <QSignalBlocker>
#include <QTableWidget>

#include <algorithm>
#include <cmath>

TemplateTempoTable::TemplateTempoTable(QTableWidget* pTable, const TemplateParams* pTemplate, int nMaxRuns,
                                       QObject* parent)
    : TemplateTable(pTable, QStringLiteral("Run #"), 1, parent)
    , pTable(pTable)
    , pTemplate(pTemplate)
    , nMaxRuns(nMaxRuns)
{
    connect(pTable, &QTableWidget::itemChanged, this, &TemplateTempoTable::onItemChanged);
}

QString TemplateTempoTable::tempoText(int nRun) const
{
    float value = -1.0f;
    // A run without a stored tempo shows an empty cell; a stored one prints with up to 6
    // significant digits.
    return pTemplate->tempo(static_cast<uint>(nRun), value) ? QString::number(value, 'g', 6) : QString();
}

void TemplateTempoTable::rebuild(const QString& sSpeedUnit)
{
    pTable->hide();
    // With tempo off the table stays hidden, and its old content is left as it was.
    if (!pTemplate->tempoEnabled)
        return;
    bRebuilding = true;

    // The run count is clamped to 0..nMaxRuns; for example, 12 runs with nMaxRuns 10 gives 10
    // columns.
    const int nRuns = std::max(0, std::min(static_cast<int>(pTemplate->nrOfRuns), nMaxRuns));
    pTable->clear();
    pTable->setRowCount(2);
    pTable->setColumnCount(nRuns);
    pTable->setRowHeight(0, 20);
    pTable->setRowHeight(1, 20);
    pTable->setVerticalHeaderItem(0, new QTableWidgetItem(QStringLiteral("Speed [%1]").arg(sSpeedUnit)));
    for (int i = 0; i < nRuns; ++i) {
        auto* item = new QTableWidgetItem(tempoText(i));
        item->setTextAlignment(Qt::AlignCenter);
        // The template keeps no tempo for the last possible run.
        if (i >= TemplateParams::TempoTableSize)
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        pTable->setItem(0, i, item);
        pTable->setColumnWidth(i, 40);
        pTable->setHorizontalHeaderItem(i, new QTableWidgetItem(QString::number(i + 1)));
    }

    pTable->show();
    bRebuilding = false;
    // Heights are fitted only after the table is shown, because fitHeight reads whether the scroll
    // bar is visible.
    fitHeight();
    placeCornerLabel();
}

void TemplateTempoTable::fitColumns(const QFontMetrics& metrics)
{
    const int columnWidth = metrics.horizontalAdvance(QStringLiteral("99.9")) + 6;
    for (int i = 0; i < pTable->columnCount(); ++i)
        pTable->setColumnWidth(i, columnWidth);
}

void TemplateTempoTable::onItemChanged(QTableWidgetItem* pItem)
{
    if (bRebuilding || !pItem || pItem->row() != 0)
        return;
    const int column = pItem->column();
    const QString text = pItem->text().trimmed();
    if (text.isEmpty()) {
        emit onTempoEdited_signal(column, -1.0f);
        return;
    }
    bool ok = false;
    const float value = text.toFloat(&ok);
    // Zero, negative, NaN or infinite input is not a speed and falls through to be restored.
    if (ok && std::isfinite(value) && value > 0.0f) {
        emit onTempoEdited_signal(column, value);
        return;
    }
    // Signals are blocked so that restoring the text does not re-enter this slot.
    const QSignalBlocker blocker(pTable);
    pItem->setText(tempoText(column));
}
