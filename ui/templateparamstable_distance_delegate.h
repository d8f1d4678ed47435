#pragma once

#include "templateparamstable_delegate.h"

// Editor of the distance row of the template's gates table: a whole number
// within minimum..maximum is stored; a blank input stores a blank, which makes
// the editor put the template's value back; the start gate's cell stays "---".
class TemplateParamsTable_Distance_Delegate : public TemplateParamsTable_Delegate
{
    Q_OBJECT
public:
    explicit TemplateParamsTable_Distance_Delegate(QObject* parent);

    void setMinimum(int nValue) { nMinimum = nValue; }
    void setMaximum(int nValue) { nMaximum = nValue; }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    bool isAcceptable(const QString& qsText) const override;

    int nMinimum = 0;
    int nMaximum = 0;
};
