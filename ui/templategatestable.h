#pragma once

#include "templatetable.h"

class QStandardItem;
class QStandardItemModel;
class TemplateParams;
class TemplateParamsTable_Distance_Delegate;
class TemplateParamsTable_GateID_Delegate;

// The gates table of the template editor: one column per gate, the gate ids in
// the first row, the distance from the previous gate in the second. It shows the
// template and reports the edits a gate may take; the editor changes the template.
class TemplateGatesTable : public TemplateTable
{
    Q_OBJECT
public:
    // The template outlives the table.
    TemplateGatesTable(QTableView* pTable, const TemplateParams* pTemplate, QObject* parent);
    ~TemplateGatesTable() override;

    void rebuild();

signals:
    // An id typed for the gate of the slot that no other gate holds.
    void onGateIdEdited_signal(int nSlot, int nId);
    // A whole number typed as the distance of the segment slot.
    void onDistanceEdited_signal(int nSlot, int nValue);

private:
    void onItemChanged(QStandardItem* pItem);
    // The model is still inside an item's change when it is refused: the
    // template's values come back afterwards.
    void rebuildLater();

    const TemplateParams* pTemplate;
    QStandardItemModel* pModel = nullptr;
    TemplateParamsTable_GateID_Delegate* pGateIdDelegate = nullptr;
    TemplateParamsTable_Distance_Delegate* pDistanceDelegate = nullptr;
    bool bRebuilding = false;
    int nFinishColumnWidth = 0;
    int nStartFinishColumnWidth = 0;
};
