#pragma once

#include <QItemDelegate>

// A cell editor of the template's gates table: a line edit over the cell that
// opens with the cell's text when that text is acceptable, empty otherwise.
// What is acceptable and what an edit stores is the row's own rule.
class TemplateParamsTable_Delegate : public QItemDelegate
{
    Q_OBJECT
public:
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

protected:
    TemplateParamsTable_Delegate(QObject* parent, bool bCentered);

    virtual bool isAcceptable(const QString& qsText) const = 0;

private:
    const bool bCentered;
};
