#pragma once

#include "templateparamstable_delegate.h"

class TemplateParams;

// Editor of the gate id row of the template's gates table: accepts a whole
// number that no gate of the template holds yet (TemplateParams::isFreeGateId);
// anything else is refused silently and the cell keeps its id. The cell's own
// id is held by its gate, so the editor normally opens empty.
class TemplateParamsTable_GateID_Delegate : public TemplateParamsTable_Delegate
{
    Q_OBJECT
public:
    TemplateParamsTable_GateID_Delegate(QObject* parent, const TemplateParams* pTemplate);

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    bool isAcceptable(const QString& qsText) const override;

    const TemplateParams* pTemplate = nullptr;
};
