#pragma once

#include "templateparams.h"
#include "xlsxformat.h"

#include <QString>

class TrainingPlayerItem;
class TrainingPlayersHandler;
class XlsxDocument;

// Writes the results of a training into a workbook: the sheets "Summary",
// "Time Individual", "Time Sum" and "Speed", each with the same header block
// (template, group, date, course and units) and a table of one row per person.
// Times are day fractions shown through a number format; speeds are in the
// speed unit of the settings. Reads the template, the training's persons and
// results, the persons database and the settings; changes nothing.
class TrainingReport
{
public:
    enum TSheet { Sheet_Summary = 0, Sheet_TimeIndividual, Sheet_TimeSum, Sheet_Speed };

    TrainingReport(const TemplateParams& oTemplate, const TrainingPlayersHandler& oPlayers);

    // The four sheets in order. A sheet whose name the workbook refuses is left
    // out; false only when no sheet could be written at all.
    bool write(XlsxDocument& oDocument) const;

    static QString sheetName(TSheet eSheet);
    // A time of t milliseconds as the spreadsheet's fraction of a day.
    static double dayFraction(double fMs) { return fMs / 86400000.0; }

private:
    // The role of a column inside one run's group of columns.
    enum TColumn { Column_Time, Column_Speed, Column_Rest, Column_Split };

    struct TColumnSpec
    {
        TColumn eRole;
        int nSplit; // SP number for Column_Split
    };

    void writeSheet(XlsxDocument& oDoc, TSheet eSheet) const;
    // Returns the last header row.
    int writeHeader(XlsxDocument& oDoc, TSheet eSheet) const;
    void writeTable(XlsxDocument& oDoc, TSheet eSheet, int nTitleRow) const;
    QList<TColumnSpec> groupColumns(TSheet eSheet) const;
    // Number of run groups: the template's runs, more when a person has more.
    int runGroupCount() const;
    XlsxFormat rowFormat(int nPerson, int nPersons) const;
    XlsxFormat cellFormat(TSheet eSheet, const XlsxFormat& oRow, const TColumnSpec& sSpec, int nPerson,
                          bool bFirst, bool bLast) const;
    // The value of one run cell; false leaves the cell blank.
    bool cellValue(TSheet eSheet, const TrainingPlayerItem* pItem, int nRun, const TColumnSpec& sSpec,
                   double& fValue) const;
    void writeFormatLegend(XlsxDocument& oDoc, TSheet eSheet, int nRow) const;

    TemplateParams oTemplate;
    const TrainingPlayersHandler& oPlayers;

    // Base fonts, then the formats several places share.
    XlsxFormat fB20, fR14, fR10, fB10, fR9, fB9, fR8;
    XlsxFormat fLabel, fValue, fTitle;
};
