/*
 * Fills a two-row item model from the template and turns each edited cell into an id or distance
 * signal for the editor; the table itself never writes the template. Row 0 holds the gate ids and
 * row 1 the distances, with one column per gate. rebuild() raises bRebuilding so that the items it
 * sets itself do not come back as edits. A refused or unreadable entry is undone by a queued
 * rebuild, which runs once the model has finished the change.
 */
#include "templategatestable.h"

#include "templateparams.h"
#include "templateparamstable_distance_delegate.h"
#include "templateparamstable_gateid_delegate.h"

#include <QFontMetrics>
#include <QStandardItemModel>
#include <QTableView>

#include <algorithm>

TemplateGatesTable::TemplateGatesTable(QTableView* pTable, const TemplateParams* pTemplate, QObject* parent)
    : TemplateTable(pTable, QStringLiteral("Gate"), 2, parent)
    , pTemplate(pTemplate)
{
    pGateIdDelegate = new TemplateParamsTable_GateID_Delegate(this, pTemplate);
    pDistanceDelegate = new TemplateParamsTable_Distance_Delegate(this);
    pDistanceDelegate->setMinimum(1);
    pDistanceDelegate->setMaximum(10000);
    pModel = new QStandardItemModel();
    pView->setModel(pModel);
    connect(pModel, &QStandardItemModel::itemChanged, this, &TemplateGatesTable::onItemChanged);

    // Column widths come from the bold font's widths of the two longest headers, plus a 10 px
    // margin.
    const QFontMetrics metrics(boldFont());
    nFinishColumnWidth = metrics.horizontalAdvance(QStringLiteral("Finish")) + 10;
    nStartFinishColumnWidth = metrics.horizontalAdvance(QStringLiteral("Start / Finish")) + 10;
}

TemplateGatesTable::~TemplateGatesTable()
{
    delete pModel;
}

void TemplateGatesTable::rebuild()
{
    // A rebuild started while one is running is dropped.
    if (bRebuilding)
        return;
    bRebuilding = true;

    const TemplateParams& oTemplate = *pTemplate;
    pModel->clear();
    pModel->setRowCount(2);
    pModel->setVerticalHeaderLabels({QStringLiteral("ID"), QStringLiteral("Distance")});
    pView->setItemDelegateForRow(0, pGateIdDelegate);
    pView->setItemDelegateForRow(1, pDistanceDelegate);

    // The count is clamped to 0..MaxStations, so a bad nrOfStation never asks the template for a
    // gate it cannot hold.
    const int n = std::max(0, std::min(static_cast<int>(oTemplate.nrOfStation), TemplateParams::MaxStations));
    for (int i = 0; i < n; ++i) {
        auto* idItem = new QStandardItem();
        const int id = oTemplate.gateId(static_cast<uint>(i));
        if (id != TemplateParams::NoGate)
            idItem->setData(id, Qt::EditRole);
        auto* distanceItem = new QStandardItem();
        // Example with 3 gates: column 0 shows "---", column 1 shows distance(0) and column 2
        // shows distance(1). With 1 gate, column 0 shows distance(0) as the lap distance. A
        // distance of -1 stays blank.
        if (n == 1 || i > 0) {
            const int distance = oTemplate.distance(static_cast<uint>(n == 1 ? 0 : i - 1));
            if (distance != -1)
                distanceItem->setData(distance, Qt::EditRole);
        } else {
            distanceItem->setData(QStringLiteral("---"), Qt::EditRole);
        }
        idItem->setTextAlignment(Qt::AlignCenter);
        distanceItem->setTextAlignment(Qt::AlignCenter);
        pModel->setItem(0, i, idItem);
        pModel->setItem(1, i, distanceItem);
        pView->setColumnWidth(i, nFinishColumnWidth);
    }

    QStringList headers;
    // Four common gates give "Start, 1, 2, Finish"; three lap gates give "Start / Finish, 1, 2".
    // Any other case sets no labels.
    if ((oTemplate.runType == Training::RunType_Common || oTemplate.runType == Training::RunType_Shuttle) && n >= 2) {
        headers << QStringLiteral("Start");
        for (int i = 1; i <= n - 2; ++i)
            headers << QString::number(i);
        headers << QStringLiteral("Finish");
    } else if (oTemplate.runType == Training::RunType_Lap && n >= 1) {
        headers << QStringLiteral("Start / Finish");
        for (int i = 1; i <= n - 1; ++i)
            headers << QString::number(i);
        pView->setColumnWidth(0, nStartFinishColumnWidth);
    }
    if (!headers.isEmpty())
        pModel->setHorizontalHeaderLabels(headers);

    bRebuilding = false;
    fitHeight();
}

void TemplateGatesTable::rebuildLater()
{
    // Queued so that the model is cleared only after itemChanged returns; clearing it inside the
    // signal would delete the item being changed.
    QMetaObject::invokeMethod(this, [this]() { rebuild(); }, Qt::QueuedConnection);
}

void TemplateGatesTable::onItemChanged(QStandardItem* pItem)
{
    if (bRebuilding || !pItem)
        return;
    bool ok = false;
    // The value is read as display text, so "---" and blanks fail the parse instead of reading as
    // 0.
    const int value = pItem->data(Qt::DisplayRole).toString().toInt(&ok, 10);
    if (!ok) {
        // "---", a blank or any text.
        rebuildLater();
        return;
    }
    const int column = pItem->column();
    if (pItem->row() == 0) {
        if (value == pTemplate->gateId(static_cast<uint>(column)))
            return;
        if (!pTemplate->isFreeGateId(value, column)) {
            rebuildLater();
            return;
        }
        emit onGateIdEdited_signal(column, value);
        return;
    }
    if (pItem->row() != 1)
        return;
    // One gate has its lap distance in its own column; otherwise a column
    // shows the segment that ends at its gate.
    const int slot = pTemplate->nrOfStation == 1 ? column : column - 1;
    if (slot >= 0)
        emit onDistanceEdited_signal(slot, value);
}
