#include "templateparamstable_gateid_delegate.h"

#include "templateparams.h"

#include <QLineEdit>

TemplateParamsTable_GateID_Delegate::TemplateParamsTable_GateID_Delegate(QObject* parent,
                                                                         const TemplateParams* pTemplate)
    : QItemDelegate(parent)
    , pTemplate(pTemplate)
{
}

QWidget* TemplateParamsTable_GateID_Delegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                                           const QModelIndex&) const
{
    auto* editor = new QLineEdit(parent);
    editor->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    return editor;
}

bool TemplateParamsTable_GateID_Delegate::isFreeId(const QString& qsText) const
{
    bool ok = false;
    const int value = qsText.toInt(&ok, 10);
    if (!ok || value < nMinimum || value > nMaximum || !pTemplate)
        return false;
    return pTemplate->indexOfGateId(static_cast<uint8_t>(value)) < 0;
}

void TemplateParamsTable_GateID_Delegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* lineEdit = qobject_cast<QLineEdit*>(editor);
    if (!lineEdit)
        return;
    const QString text = index.data(Qt::EditRole).toString();
    // The cell's own id is held by its gate, so the editor normally opens empty.
    lineEdit->setText(!text.trimmed().isEmpty() && isFreeId(text) ? text : QString());
}

void TemplateParamsTable_GateID_Delegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                                       const QModelIndex& index) const
{
    auto* lineEdit = qobject_cast<QLineEdit*>(editor);
    if (!lineEdit || !model)
        return;
    const QString text = lineEdit->text();
    if (text.trimmed().isEmpty() || !isFreeId(text))
        return;
    model->setData(index, text, Qt::EditRole);
}

void TemplateParamsTable_GateID_Delegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                                               const QModelIndex&) const
{
    editor->setGeometry(option.rect);
}
