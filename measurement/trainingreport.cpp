/*
 * Writes a training's results into an XLSX workbook as four sheets: Summary, Time Individual, Time
 * Sum and Speed. write adds each sheet and calls writeSheet, which draws the header block of
 * template details and returns its last row; the results table then starts three rows below that
 * row. writeTable builds one row per person and one column group per run. The groups' columns come
 * from groupColumns, their count from runGroupCount, and each cell's look and value from
 * cellFormat and cellValue; a format legend closes the sheet. All data is read from the template
 * and the players handler given to the constructor; nothing in them is changed.
 */
#include "trainingreport.h"

#include "player.h"
#include "playersdatabase.h"
#include "run.h"
#include "runstationevents.h"
#include "systempreferencies.h"
#include "trainingplayeritem.h"
#include "trainingplayershandler.h"
#include "xlsxdocument.h"

#include <QColor>
#include <QDateTime>

#include <cmath>

namespace {

// QColor::rgb carries alpha in its top byte; the mask keeps only red, green and blue, so Qt::gray
// (0xFFA0A0A4) becomes 0xA0A0A4.
uint32_t rgbOf(Qt::GlobalColor eColor)
{
    return QColor(eColor).rgb() & 0xFFFFFFu;
}

// Spreadsheet number-format codes: kTimeFormat serves totals and time splits, kRestFormat rests,
// kSpeedFormat speeds and speed splits; writeFormatLegend also prints kTimeFormat as text.
const QString kTimeFormat = QStringLiteral("mm:ss.000");
const QString kRestFormat = QStringLiteral("mm:ss");
const QString kSpeedFormat = QStringLiteral("0.00");
// Columns 1 to 5 hold the number, surname, first name, group and personal note, so the first run
// group starts at column 6 (F).
constexpr int kFirstRunColumn = 6;
constexpr double kColumnWidth = 10.0;
constexpr double kTallRow = 26.0;

// Any start type other than the two named ones is shown as "---".
QString startTypeText(int eType)
{
    switch (eType) {
    case Training::StartType_Normal: return QStringLiteral("Normal");
    case Training::StartType_Flying: return QStringLiteral("Flying");
    default: return QStringLiteral("---");
    }
}

// Any run type other than the three named ones is shown as "---".
QString runTypeText(int eType)
{
    switch (eType) {
    case Training::RunType_Common: return QStringLiteral("Run");
    case Training::RunType_Shuttle: return QStringLiteral("Shuttle");
    case Training::RunType_Lap: return QStringLiteral("Lap");
    default: return QStringLiteral("---");
    }
}

// Only systems 0 and 1 have a name; any other value of the preference is shown as "---".
QString unitsText(int eSystem)
{
    switch (eSystem) {
    case 0: return QStringLiteral("Metric");
    case 1: return QStringLiteral("Imperial");
    default: return QStringLiteral("---");
    }
}

// On these two sheets the split columns use the time format; on the Speed sheet they use the
// number format.
bool isTimeSheet(TrainingReport::TSheet eSheet)
{
    return eSheet == TrainingReport::Sheet_TimeIndividual || eSheet == TrainingReport::Sheet_TimeSum;
}

} // namespace

// The fonts are built first because the initializer list runs in declaration order; fLabel, fValue
// and fTitle are derived from them in the body, and every cell format of the report starts from
// one of these.
TrainingReport::TrainingReport(const TemplateParams& oTemplateParams, const TrainingPlayersHandler& oPlayersHandler)
    : oTemplate(oTemplateParams)
    , oPlayers(oPlayersHandler)
    , fB20(QStringLiteral("Arial"), 20, true)
    , fR14(QStringLiteral("Arial"), 14)
    , fR10(QStringLiteral("Arial"), 10)
    , fB10(QStringLiteral("Arial"), 10, true)
    , fR9(QStringLiteral("Arial"), 9)
    , fB9(QStringLiteral("Arial"), 9, true)
    , fR8(QStringLiteral("Arial"), 8)
{
    fLabel = XlsxFormat(fB10).setVAlign(XlsxFormat::VAlign_Center).setHAlign(XlsxFormat::HAlign_Right);
    fValue = XlsxFormat(fR10).setVAlign(XlsxFormat::VAlign_Center).setHAlign(XlsxFormat::HAlign_Left);
    fTitle = XlsxFormat(fB9)
                 .addBorders(XlsxFormat::Border_All)
                 .setTextWrap(true)
                 .setFillColor(rgbOf(Qt::gray))
                 .setHAlign(XlsxFormat::HAlign_Center)
                 .setVAlign(XlsxFormat::VAlign_Center);
}

// The same string names the workbook sheet and fills row 2 of its header; a value outside the four
// sheets gives an empty name.
QString TrainingReport::sheetName(TSheet eSheet)
{
    switch (eSheet) {
    case Sheet_Summary: return QStringLiteral("Summary");
    case Sheet_TimeIndividual: return QStringLiteral("Time Individual");
    case Sheet_TimeSum: return QStringLiteral("Time Sum");
    case Sheet_Speed: return QStringLiteral("Speed");
    }
    return QString();
}

// A sheet that addSheet refuses is skipped and the rest are still written; the result is true when
// at least one sheet got written.
bool TrainingReport::write(XlsxDocument& oDoc) const
{
    int nWritten = 0;
    for (TSheet eSheet : {Sheet_Summary, Sheet_TimeIndividual, Sheet_TimeSum, Sheet_Speed}) {
        if (!oDoc.addSheet(sheetName(eSheet)))
            continue;
        writeSheet(oDoc, eSheet);
        ++nWritten;
    }
    return nWritten > 0;
}

// Columns 1 to 10 get the default width so the header fits even without persons. The table starts
// at the header's last row + 3: with no note the header ends on row 7, the run titles go on row 9
// and the column titles on row 10, leaving row 8 empty.
void TrainingReport::writeSheet(XlsxDocument& oDoc, TSheet eSheet) const
{
    oDoc.setColumnWidth(1, 10, kColumnWidth);
    const int nLastHeaderRow = writeHeader(oDoc, eSheet);
    writeTable(oDoc, eSheet, nLastHeaderRow + 3);
}

// Returns the last row the header uses: 7 without a template note, 9 with one.
int TrainingReport::writeHeader(XlsxDocument& oDoc, TSheet eSheet) const
{
    SystemPreferencies* pSettings = SystemPreferencies::instance();
    auto greyCentred = [](const XlsxFormat& oBase) {
        return XlsxFormat(oBase)
            .setFillColor(rgbOf(Qt::gray))
            .setHAlign(XlsxFormat::HAlign_Center)
            .setVAlign(XlsxFormat::VAlign_Center);
    };

    // Row 1: template name and the report title.
    oDoc.setRowHeight(1, kTallRow);
    XlsxFormat f = greyCentred(fB20);
    oDoc.mergeCells(QStringLiteral("A1:F1"), f);
    oDoc.writeText(QStringLiteral("A1"), oTemplate.getName(), f);
    f = greyCentred(fR14).addBorders(XlsxFormat::Border_Bottom);
    oDoc.mergeCells(QStringLiteral("G1:I1"), f);
    oDoc.writeText(QStringLiteral("G1"), QStringLiteral("Training Report"), f);

    // Row 2: the sheet's name.
    f = XlsxFormat(fR8).setHAlign(XlsxFormat::HAlign_Center).setVAlign(XlsxFormat::VAlign_Center);
    oDoc.mergeCells(QStringLiteral("A2:I2"), f);
    oDoc.writeText(QStringLiteral("A2"), sheetName(eSheet), f);

    // Row 3: group and total distance.
    oDoc.setRowHeight(3, kTallRow);
    // A failed lookup clears whatever the call left in sGroup, so the cell reads just "Group: ".
    QString sGroup;
    if (!oPlayers.groupName(sGroup))
        sGroup.clear();
    const XlsxFormat fGroup = XlsxFormat(fR14).setFillColor(rgbOf(Qt::gray)).setVAlign(XlsxFormat::VAlign_Center);
    oDoc.mergeCells(QStringLiteral("A3:E3"), fGroup);
    oDoc.writeText(QStringLiteral("A3"), QStringLiteral("Group: ") + sGroup, fGroup);
    const XlsxFormat fDistanceLabel = XlsxFormat(fGroup).setHAlign(XlsxFormat::HAlign_Right);
    oDoc.mergeCells(QStringLiteral("F3:G3"), fDistanceLabel);
    oDoc.writeText(QStringLiteral("F3"), QStringLiteral("Distance:"), fDistanceLabel);
    const XlsxFormat fDistance = XlsxFormat(fDistanceLabel).addBorders(XlsxFormat::Border_Bottom);
    oDoc.mergeCells(QStringLiteral("H3:I3"), fDistance);
    oDoc.writeText(QStringLiteral("H3"),
                   QString::asprintf("%d %s", oTemplate.getTotalDistance(),
                                     qUtf8Printable(pSettings->distanceUnitText())),
                   XlsxFormat(fDistance).setHAlign(XlsxFormat::HAlign_Center));

    // Row 4: date.
    oDoc.mergeCells(QStringLiteral("A4:B4"), fLabel);
    oDoc.writeText(QStringLiteral("A4"), QStringLiteral("DATE:"), fLabel);
    // Without a training date C4 stays an empty bordered cell.
    QDateTime oDate;
    const QString sDate = oPlayers.trainingDateTime(&oDate) ? oDate.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"))
                                                            : QString();
    const XlsxFormat fDate = XlsxFormat(fValue).addBorders(XlsxFormat::Border_Bottom);
    oDoc.mergeCells(QStringLiteral("C4:F4"), fDate);
    oDoc.writeText(QStringLiteral("C4"), sDate, fDate);

    // Row 5: start and run type, laps, runs.
    oDoc.mergeCells(QStringLiteral("A5:B5"), fLabel);
    oDoc.writeText(QStringLiteral("A5"), QStringLiteral("START Type:"), fLabel);
    oDoc.writeText(QStringLiteral("C5"), startTypeText(oTemplate.getStartType()), fValue);
    oDoc.mergeCells(QStringLiteral("D5:E5"), fLabel);
    oDoc.writeText(QStringLiteral("D5"), QStringLiteral("RUN Type:"), fLabel);
    oDoc.writeText(QStringLiteral("F5"), runTypeText(oTemplate.getRunType()), fValue);
    // The lap count is written only for lap courses; on other courses G5 to I5 stay empty.
    if (oTemplate.getRunType() == Training::RunType_Lap) {
        oDoc.mergeCells(QStringLiteral("G5:H5"), fLabel);
        oDoc.writeText(QStringLiteral("G5"), QStringLiteral("Number of Laps:"), fLabel);
        oDoc.writeText(QStringLiteral("I5"), QString::number(oTemplate.getLapRunNrOfLaps()), fValue);
    }
    oDoc.mergeCells(QStringLiteral("J5:K5"), fLabel);
    oDoc.writeText(QStringLiteral("J5"), QStringLiteral("Number of Runs:"), fLabel);
    // A template that allows any number of runs (0) leaves L5 blank rather than showing 0; gates
    // and rest below follow the same rule.
    if (oTemplate.getNrOfRuns() > 0)
        oDoc.writeNumber(QStringLiteral("L5"), oTemplate.getNrOfRuns(), fValue);

    // Row 6: gates and rest time.
    oDoc.mergeCells(QStringLiteral("A6:B6"), fLabel);
    oDoc.writeText(QStringLiteral("A6"), QStringLiteral("Number of Gates:"), fLabel);
    if (oTemplate.getNrOfStation() > 0)
        oDoc.writeNumber(QStringLiteral("C6"), oTemplate.getNrOfStation(), fValue);
    oDoc.mergeCells(QStringLiteral("D6:E6"), fLabel);
    oDoc.writeText(QStringLiteral("D6"), QStringLiteral("Rest Time:"), fLabel);
    // The template's rest time is multiplied by 1000 before dayFraction, whereas run durations and
    // person rests in cellValue are passed unscaled.
    if (oTemplate.getRestTime() > 0)
        oDoc.writeNumber(QStringLiteral("F6"), dayFraction(oTemplate.getRestTime() * 1000.0),
                         XlsxFormat(fValue).setNumberFormat(kRestFormat));

    // Row 7: units.
    oDoc.mergeCells(QStringLiteral("A7:B7"), fLabel);
    oDoc.writeText(QStringLiteral("A7"), QStringLiteral("Units:"), fLabel);
    oDoc.writeText(QStringLiteral("C7"), unitsText(pSettings->measurementSystem()), fValue);
    oDoc.mergeCells(QStringLiteral("D7:E7"), fLabel);
    oDoc.writeText(QStringLiteral("D7"), QStringLiteral("Distance:"), fLabel);
    oDoc.writeText(QStringLiteral("F7"), pSettings->distanceUnitText(), fValue);
    oDoc.mergeCells(QStringLiteral("G7:H7"), fLabel);
    oDoc.writeText(QStringLiteral("G7"), QStringLiteral("Speed:"), fLabel);
    oDoc.writeText(QStringLiteral("I7"), pSettings->speedUnitText(), fValue);

    // Without a note the header stops at row 7; the return value tells writeSheet where to place
    // the table.
    if (oTemplate.getNote().isEmpty())
        return 7;
    // Rows 8 and 9: the note.
    oDoc.writeText(QStringLiteral("A8"), QStringLiteral("NOTES:"), fLabel);
    oDoc.mergeCells(QStringLiteral("A9:H9"),
                    XlsxFormat(fLabel).setHAlign(XlsxFormat::HAlign_Left).addBorders(XlsxFormat::Border_All));
    oDoc.writeText(QStringLiteral("A9"), oTemplate.getNote(), fValue);
    return 9;
}

// Example: a template of 3 runs with a person who has 5 gives 5 groups; a template of 0 runs with
// persons who have 2 and 4 runs gives 4 groups.
int TrainingReport::runGroupCount() const
{
    // Every run a person has gets its titled, formatted group, also when the
    // template allows any number of runs (0) or fewer than the person has.
    int nGroups = qMax(0, oPlayers.runsPerPerson());
    for (int i = 0; i < oPlayers.playerCount(); ++i) {
        if (const TrainingPlayerItem* pItem = oPlayers.playerItem(i))
            nGroups = qMax(nGroups, pItem->runCount());
    }
    return nGroups;
}

// Summary always has Time and Speed. The other sheets have Time or Speed, then Rest when the
// template has a rest time, then one split per gap between gates: 4 gates with a rest give Time,
// Rest, SP1, SP2, SP3, so 5 columns per run.
QList<TrainingReport::TColumnSpec> TrainingReport::groupColumns(TSheet eSheet) const
{
    QList<TColumnSpec> l;
    if (eSheet == Sheet_Summary) {
        l << TColumnSpec{Column_Time, 0} << TColumnSpec{Column_Speed, 0};
        return l;
    }
    l << TColumnSpec{eSheet == Sheet_Speed ? Column_Speed : Column_Time, 0};
    if (oTemplate.getRestTime() > 0)
        l << TColumnSpec{Column_Rest, 0};
    const int g = oPlayers.course().gateCount();
    for (int k = 1; k <= g - 1; ++k)
        l << TColumnSpec{Column_Split, k};
    return l;
}

// Persons at odd indexes (the 2nd, 4th, ...) get a light grey fill, striping the table; the last
// person's row gets a bottom border that closes it.
XlsxFormat TrainingReport::rowFormat(int nPerson, int nPersons) const
{
    XlsxFormat f = XlsxFormat(fR9).setVAlign(XlsxFormat::VAlign_Center);
    if (nPerson % 2 == 1)
        f.setFillColor(rgbOf(Qt::lightGray));
    if (nPerson == nPersons - 1)
        f.addBorders(XlsxFormat::Border_Bottom);
    return f;
}

// The first column of each run group gets a left border and, on even-index rows, a cyan fill; the
// last column gets a right border, so every run stands out as a boxed block.
XlsxFormat TrainingReport::cellFormat(TSheet eSheet, const XlsxFormat& oRow, const TColumnSpec& sSpec, int nPerson,
                                      bool bFirst, bool bLast) const
{
    XlsxFormat f = XlsxFormat(oRow).setHAlign(XlsxFormat::HAlign_Left);
    switch (sSpec.eRole) {
    case Column_Time: f.setNumberFormat(kTimeFormat); break;
    case Column_Speed: f.setNumberFormat(kSpeedFormat); break;
    case Column_Rest: f.setNumberFormat(kRestFormat); break;
    case Column_Split: f.setNumberFormat(isTimeSheet(eSheet) ? kTimeFormat : kSpeedFormat); break;
    }
    if (bFirst) {
        f.addBorders(XlsxFormat::Border_Left);
        if (nPerson % 2 == 0)
            f.setFillColor(rgbOf(Qt::cyan));
    }
    if (bLast)
        f.addBorders(XlsxFormat::Border_Right);
    return f;
}

// Returns false whenever the cell must stay blank: no such run, no duration, no speed, no rest, or
// no split gates.
bool TrainingReport::cellValue(TSheet eSheet, const TrainingPlayerItem* pItem, int nRun, const TColumnSpec& sSpec,
                               double& fValue) const
{
    const Run* pRun = pItem->run(nRun);
    if (!pRun)
        return false;
    switch (sSpec.eRole) {
    case Column_Time: {
        // A run without a duration stays blank rather than showing 00:00.000.
        int nDuration = 0;
        if (!pRun->duration(nDuration))
            return false;
        // The absolute value is taken, so a negative duration is shown by its size.
        fValue = dayFraction(std::abs(static_cast<double>(nDuration)));
        return true;
    }
    case Column_Speed: {
        double fSpeed = 0.0;
        if (!oPlayers.results().playerRunSpeed(pItem, nRun, fSpeed))
            return false;
        fValue = std::abs(fSpeed);
        return true;
    }
    case Column_Rest: {
        // As the results table: no rest follows the training's last run, where
        // the table shows "-NA-"; the cell stays blank rather than 00:00.
        const int nRuns = oPlayers.runsPerPerson();
        int nRest = 0;
        // With a fixed number of runs, the last one has no rest: for 5 runs, indexes 0 to 3 may
        // show a rest and index 4 stays blank. With 0 (any number) every run asks getRunRestTime.
        if ((nRuns > 0 && nRun >= nRuns - 1) || !pItem->getRunRestTime(nRun, nRest))
            return false;
        fValue = dayFraction(nRest);
        return true;
    }
    case Column_Split: break;
    }

    // "Time Sum" has a split more than the table's sums: its last runs from the start gate to the finish.
    const RunResults& oResults = oPlayers.results();
    // Time Sum asks for splits measured from the start gate, the other sheets for splits between
    // neighbouring gates, both by the results' InterimMode.
    const TableValues::InterimMode eMode = eSheet == Sheet_TimeSum ? TableValues::Sums : TableValues::Individuals;
    TRunGate sA, sB;
    // splitGates turns the split number of the column into the two gates it spans; without them
    // the cell stays blank.
    if (!oResults.splitGates(pRun, eMode, sSpec.nSplit, sA, sB))
        return false;
    if (eSheet == Sheet_Speed) {
        double fSpeed = 0.0;
        if (!oResults.playerRunGateSpeed(pItem, nRun, sA, sB, fSpeed))
            return false;
        fValue = std::abs(fSpeed);
        return true;
    }
    // Time splits come from a static call on the item; speed splits above need the results object.
    int nSplit = 0;
    if (!RunResults::playerRunSplitTime(pItem, nRun, sA, sB, nSplit))
        return false;
    fValue = dayFraction(std::abs(static_cast<double>(nSplit)));
    return true;
}

// Run titles go on the row above the column titles, each merged across its group: with 5 columns
// per run, Run1 spans F to J and Run2 K to O.
void TrainingReport::writeTable(XlsxDocument& oDoc, TSheet eSheet, int nTitleRow) const
{
    const QList<TColumnSpec> lColumns = groupColumns(eSheet);
    const int w = lColumns.size();
    const int nGroups = runGroupCount();

    // Titles.
    const QStringList lFixed = {QStringLiteral("#"), QStringLiteral("Last Name"), QStringLiteral("First Name"),
                                QStringLiteral("Group"), QStringLiteral("Personal Note")};
    for (int c = 0; c < lFixed.size(); ++c)
        oDoc.writeText(nTitleRow, c + 1, lFixed.at(c), fTitle);
    const XlsxFormat fRunTitle = XlsxFormat(fTitle).setFillColor(rgbOf(Qt::white));
    for (int n = 0; n < nGroups; ++n) {
        const int nFirst = kFirstRunColumn + n * w;
        oDoc.mergeCells(nTitleRow - 1, nFirst, nTitleRow - 1, nFirst + w - 1, fRunTitle);
        oDoc.writeText(nTitleRow - 1, nFirst, QString::asprintf("Run%d", n + 1), fRunTitle);
        for (int c = 0; c < w; ++c) {
            const TColumnSpec& s = lColumns.at(c);
            QString sTitle;
            switch (s.eRole) {
            case Column_Time: sTitle = QStringLiteral("Total Time"); break;
            case Column_Speed: sTitle = QStringLiteral("Speed"); break;
            case Column_Rest: sTitle = QStringLiteral("Rest Time"); break;
            case Column_Split: sTitle = QString::asprintf("SP%d", s.nSplit); break;
            }
            oDoc.writeText(nTitleRow, nFirst + c, sTitle, fTitle);
        }
    }

    const int nPersons = oPlayers.playerCount();
    // Without persons the sheet keeps only its titles: the column widths from writeSheet stay and
    // no legend is written.
    if (nPersons <= 0)
        return;

    PlayersDatabase* pDatabase = PlayersDatabase::instance();
    int nWidthEnd = kFirstRunColumn;
    for (int i = 0; i < nPersons; ++i) {
        const TrainingPlayerItem* pItem = oPlayers.playerItem(i);
        const int nRow = nTitleRow + 1 + i;
        const XlsxFormat fRow = rowFormat(i, nPersons);
        const XlsxFormat fLeft = XlsxFormat(fRow).setHAlign(XlsxFormat::HAlign_Left);
        const Player* pPlayer = pItem ? pItem->player() : nullptr;

        oDoc.writeNumber(nRow, 1, i + 1,
                         XlsxFormat(fRow).setHAlign(XlsxFormat::HAlign_Center).addBorders(XlsxFormat::Border_Left));
        QString sGroup;
        // A group id the database does not name leaves the Group cell empty.
        if (!pItem || !pDatabase->groupName(pItem->groupId(), sGroup))
            sGroup.clear();
        oDoc.writeText(nRow, 2, pPlayer ? pPlayer->sSurname : QString(), fLeft);
        oDoc.writeText(nRow, 3, pPlayer ? pPlayer->sName : QString(), fLeft);
        oDoc.writeText(nRow, 4, sGroup, fLeft);
        oDoc.writeText(nRow, 5, pPlayer ? pPlayer->sNote_Personal : QString(),
                       XlsxFormat(fLeft).addBorders(XlsxFormat::Border_Right));

        // A person's runs are capped at the group count; cells past their last run are still
        // written as formatted blanks, so stripes and borders run unbroken across all groups.
        const int nRuns = pItem ? qMin(pItem->runCount(), nGroups) : 0;
        for (int n = 0; n < nGroups; ++n) {
            const int nFirst = kFirstRunColumn + n * w;
            for (int c = 0; c < w; ++c) {
                const XlsxFormat fCell = cellFormat(eSheet, fRow, lColumns.at(c), i, c == 0, c == w - 1);
                double fNumber = 0.0;
                if (n < nRuns && cellValue(eSheet, pItem, n, lColumns.at(c), fNumber))
                    oDoc.writeNumber(nRow, nFirst + c, fNumber, fCell);
                else
                    oDoc.writeBlank(nRow, nFirst + c, fCell);
            }
        }
        nWidthEnd = kFirstRunColumn + nRuns * w;
    }
    oDoc.setColumnWidth(1, nWidthEnd, kColumnWidth);
    // Persons fill rows nTitleRow + 1 to nTitleRow + nPersons, so the legend starts after one
    // empty row.
    writeFormatLegend(oDoc, eSheet, nTitleRow + nPersons + 2);
}

// The Summary legend has two lines, one per format; the other sheets have one line naming the
// format of all their value cells.
void TrainingReport::writeFormatLegend(XlsxDocument& oDoc, TSheet eSheet, int nRow) const
{
    const XlsxFormat fName = XlsxFormat(fB9).setHAlign(XlsxFormat::HAlign_Right);
    const XlsxFormat fText = XlsxFormat(fR9).setHAlign(XlsxFormat::HAlign_Left);
    auto line = [&](int r, const QString& sName, const QString& sFormat) {
        oDoc.mergeCells(r, 1, r, 2, fName);
        oDoc.writeText(r, 1, sName, fName);
        oDoc.writeText(r, 3, sFormat, fText);
    };
    if (eSheet == Sheet_Summary) {
        line(nRow, QStringLiteral("Time Cell Format:"), kTimeFormat);
        line(nRow + 1, QStringLiteral("Speed Cell Format:"), QStringLiteral("Number"));
        return;
    }
    line(nRow, QStringLiteral("Cell Format:"), isTimeSheet(eSheet) ? kTimeFormat : QStringLiteral("Number"));
}
