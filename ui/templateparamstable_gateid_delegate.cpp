/*
 * Checks and stores input for the gate id row. A base-10 number passes only if the template
 * reports it as a free gate id, and setModelData writes only text that passes.
 */
#include "templateparamstable_gateid_delegate.h"

#include "templateparams.h"

#include <QLineEdit>

TemplateParamsTable_GateID_Delegate::TemplateParamsTable_GateID_Delegate(QObject* parent,
                                                                         const TemplateParams* pTemplate)
    : TemplateParamsTable_Delegate(parent, true)
    , pTemplate(pTemplate)
{
}

bool TemplateParamsTable_GateID_Delegate::isAcceptable(const QString& qsText) const
{
    bool ok = false;
    const int value = qsText.toInt(&ok, 10);
    // Without a template nothing is acceptable, so every edit is refused.
    return ok && pTemplate && pTemplate->isFreeGateId(value);
}

void TemplateParamsTable_GateID_Delegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                                       const QModelIndex& index) const
{
    auto* lineEdit = qobject_cast<QLineEdit*>(editor);
    if (!lineEdit || !model)
        return;
    const QString text = lineEdit->text();
    // Blank or refused input returns without touching the model. This differs from the distance
    // row, which stores a blank.
    if (text.trimmed().isEmpty() || !isAcceptable(text))
        return;
    model->setData(index, text, Qt::EditRole);
}
