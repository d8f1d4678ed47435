/*
 * Implements the line-edit editor shared by the template's gates table. createEditor makes the
 * edit, centred when asked. setEditorData fills it only with text the subclass's isAcceptable
 * passes. updateEditorGeometry lays it over the cell. Storing an edit is left to each subclass's
 * setModelData.
 */
#include "templateparamstable_delegate.h"

#include <QLineEdit>

TemplateParamsTable_Delegate::TemplateParamsTable_Delegate(QObject* parent, bool bCentered)
    : QItemDelegate(parent)
    , bCentered(bCentered)
{
}

QWidget* TemplateParamsTable_Delegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                                    const QModelIndex&) const
{
    auto* editor = new QLineEdit(parent);
    if (bCentered)
        editor->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    return editor;
}

void TemplateParamsTable_Delegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* lineEdit = qobject_cast<QLineEdit*>(editor);
    if (!lineEdit)
        return;
    const QString text = index.data(Qt::EditRole).toString();
    // Blank text, or text the row's rule refuses, opens the editor empty, so the user types a
    // value afresh instead of editing one that could not be stored.
    lineEdit->setText(!text.trimmed().isEmpty() && isAcceptable(text) ? text : QString());
}

void TemplateParamsTable_Delegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                                        const QModelIndex&) const
{
    editor->setGeometry(option.rect);
}
