/*
 * Checks and stores input for the distance row. isAcceptable parses a base-10 whole number against
 * the bounds set from outside. setModelData chooses between the start gate's fixed marker, a
 * stored blank and an accepted number.
 */
#include "templateparamstable_distance_delegate.h"

#include <QLineEdit>

TemplateParamsTable_Distance_Delegate::TemplateParamsTable_Distance_Delegate(QObject* parent)
    : TemplateParamsTable_Delegate(parent, false)
{
}

bool TemplateParamsTable_Distance_Delegate::isAcceptable(const QString& qsText) const
{
    bool ok = false;
    const int value = qsText.toInt(&ok, 10);
    // Both bounds are inclusive and start at 0, so until setMinimum and setMaximum are called only
    // a value of zero passes.
    return ok && value >= nMinimum && value <= nMaximum;
}

void TemplateParamsTable_Distance_Delegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                                         const QModelIndex& index) const
{
    auto* lineEdit = qobject_cast<QLineEdit*>(editor);
    if (!lineEdit || !model)
        return;
    // With several gates column 0 is the start gate: it has no distance before it.
    if (model->columnCount(index.parent()) > 1 && index.column() == 0) {
        model->setData(index, QStringLiteral("---"), Qt::EditRole);
        return;
    }
    const QString text = lineEdit->text();
    if (text.trimmed().isEmpty()) {
        model->setData(index, QStringLiteral(" "), Qt::EditRole);
        return;
    }
    // Text that fails the bounds stores nothing, so the cell keeps its previous value.
    if (isAcceptable(text))
        model->setData(index, text, Qt::EditRole);
}
