#pragma once

#include <QItemDelegate>

class TemplateParams;

// Editor of the gate id row of the template's gates table: accepts a whole
// number within minimum..maximum that no gate of the template holds yet;
// anything else is refused silently and the cell keeps its id.
class TemplateParamsTable_GateID_Delegate : public QItemDelegate
{
    Q_OBJECT
public:
    TemplateParamsTable_GateID_Delegate(QObject* parent, const TemplateParams* pTemplate);

    void setMinimum(int nValue) { nMinimum = nValue; }
    void setMaximum(int nValue) { nMaximum = nValue; }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

private:
    // A free id: a whole number in range that no gate of the template holds.
    bool isFreeId(const QString& qsText) const;

    int nMinimum = 0;
    int nMaximum = 0;
    const TemplateParams* pTemplate = nullptr;
};
