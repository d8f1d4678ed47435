#pragma once

#include "templatetable.h"

class QTableWidget;
class QTableWidgetItem;
class TemplateParams;

// The tempo table of the template editor: one column per run with the speed the
// tempo beeps set for it. Hidden while the template has tempo off. It shows the
// template and reports the speeds typed in; text that is no speed is put back.
class TemplateTempoTable : public TemplateTable
{
    Q_OBJECT
public:
    // The template outlives the table.
    TemplateTempoTable(QTableWidget* pTable, const TemplateParams* pTemplate, int nMaxRuns, QObject* parent);

    // sSpeedUnit names the unit in the row's header.
    void rebuild(const QString& sSpeedUnit);

signals:
    // A speed above 0 typed for the run (from 0), or -1 for a cell emptied.
    void onTempoEdited_signal(int nRun, float fSpeed);

private:
    void onItemChanged(QTableWidgetItem* pItem);
    void fitColumns(const QFontMetrics& metrics) override;
    QString tempoText(int nRun) const;

    QTableWidget* const pTable;
    const TemplateParams* pTemplate;
    const int nMaxRuns;
    bool bRebuilding = false;
};
