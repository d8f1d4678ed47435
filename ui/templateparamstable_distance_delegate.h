#pragma once

#include <QItemDelegate>

// Editor of the distance row of the template's gates table: a whole number
// within minimum..maximum is stored; a blank input stores a blank, which makes
// the editor put the template's value back; the start gate's cell stays "---".
class TemplateParamsTable_Distance_Delegate : public QItemDelegate
{
    Q_OBJECT
public:
    explicit TemplateParamsTable_Distance_Delegate(QObject* parent);

    void setMinimum(int nValue) { nMinimum = nValue; }
    void setMaximum(int nValue) { nMaximum = nValue; }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

private:
    bool isInRange(const QString& qsText) const;

    int nMinimum = 0;
    int nMaximum = 0;
};
