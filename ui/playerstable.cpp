/*
 * Controller of the results grid: one row per person and one block of sub-columns per run, laid
 * out from the current template and course and filled with times or speeds, rest times and splits.
 * refresh is the central path: it rebuilds headers and rows only when layoutFits finds the shape
 * changed, and otherwise rewrites the existing cells. The per-person slots update a single row
 * through the row/player maps that fillRow keeps. The radio buttons pick the display and interim
 * modes through chooseMode, which marks the layout stale and refreshes. The measuring state and
 * the test-run flag decide the status text and which measuring button is shown; START blinks while
 * it is visible.
 */
#include "playerstable.h"

#include "coursegeometry.h"
#include "helpers.h"
#include "personlabels.h"
#include "player.h"
#include "playersdatabase.h"
#include "resulttexts.h"
#include "traininghandler.h"
#include "trainingplayeritem.h"
#include "trainingplayershandler.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>
#include <cstdlib>

namespace {
// The sub-columns of a run block for a template, the course's gate count and
// the interim mode.
struct TRunColumns
{
    // Whether each run block has a rest sub-column ("Rst").
    bool bRest = false;
    // Sub-column index of the first split: 1 after "Total", or 2 when the rest column sits between
    // them.
    int nFirstSplit = 1;
    // Number of split sub-columns per run, as RunResults::splitCount gives for the gates and the
    // interim mode.
    int nSplits = 0;
};

// Example: a template with restTime 30 and a count of 3 splits gives bRest true, nFirstSplit 2 and
// nSplits 3, so 5 sub-columns per run (Total, Rst, ST1, ST2, ST3). A restTime of 0 or less gives
// nFirstSplit 1.
TRunColumns runColumns(const TemplateParams& oTemplate, int nGates, TableValues::InterimMode eMode)
{
    TRunColumns sColumns;
    sColumns.bRest = oTemplate.restTime > 0;
    sColumns.nFirstSplit = sColumns.bRest ? 2 : 1;
    sColumns.nSplits = RunResults::splitCount(nGates, eMode);
    return sColumns;
}
} // namespace

// The widgets are copied only when given; every widget used later is null-checked before use.
PlayersTable::PlayersTable(const TWidgets* pWidgets, QObject* parent)
    : iGui(parent)
{
    if (pWidgets)
        sWidgets = *pWidgets;
    // Registered by name so these types can travel through queued signal connections.
    qRegisterMetaType<PlayersTable_Widgets::TSelectedRunsList>("PlayersTable_Widgets::TSelectedRunsList");
    qRegisterMetaType<TableValues::DisplayMode>("TableValues::DisplayMode");
    qRegisterMetaType<TableValues::InterimMode>("TableValues::InterimMode");

    // Built on the copied widget set; the destructor deletes it.
    pTableWidgets = new PlayersTable_Widgets(sWidgets, this);

    connect(pTableWidgets, &PlayersTable_Widgets::on_Data_cellClicked_signal, this,
            &PlayersTable::on_tableWidgets_Data_cellClicked_slot);
    connect(pTableWidgets, &PlayersTable_Widgets::on_Player_cellClicked_signal, this,
            &PlayersTable::on_tableWidgets_Player_cellClicked_slot);
    connect(pTableWidgets, &PlayersTable_Widgets::onDeleteRuns_signal, this, &PlayersTable::onDeleteRuns_slot);
    const QList<QPair<QAbstractButton*, void (PlayersTable::*)()>> lButtons = {
        {sWidgets.pushButton_Meassurement_START, &PlayersTable::onPushButton_Start_clicked_slot},
        {sWidgets.pushButton_Meassurement_STOP, &PlayersTable::onPushButton_Stop_clicked_slot},
        {sWidgets.pushButton_Meassurement_StopTest, &PlayersTable::onPushButton_StopTest_clicked_slot},
    };
    connectPresent(lButtons, &QAbstractButton::clicked);
    // The index of a button in the list becomes the mode value, so the button order in
    // displayModeButtons and interimModeButtons must follow the enum order.
    connectModeButtons(displayModeButtons(), &PlayersTable::setDisplayMode);
    connectModeButtons(interimModeButtons(), &PlayersTable::setInterimMode);
    connect(&oBlinkTimer, &QTimer::timeout, this, &PlayersTable::onTimer_StartButton_slot);

    // Both modes are set through the normal path so the buttons are checked and the mode signals
    // go out.
    setDisplayMode(TableValues::Time);
    setInterimMode(TableValues::FinalOnly);
    // The interim mode to restore when a template with splits follows one without (see
    // onCreateTemplate_slot).
    eSavedInterimMode = eInterimMode;

    for (QPushButton* pButton : {sWidgets.pushButton_Meassurement_START, sWidgets.pushButton_Meassurement_STOP,
                                 sWidgets.pushButton_Meassurement_StopTest}) {
        if (pButton)
            pButton->setFocusPolicy(Qt::NoFocus);
    }
    // Power has no values (formatRunValue shows "--"), so its button is never offered.
    if (sWidgets.radioButton_TrainingTableMode_Power)
        sWidgets.radioButton_TrainingTableMode_Power->hide();
    oBlinkTimer.setInterval(250);
}

PlayersTable::~PlayersTable()
{
    // Stopped before the widgets go, so no blink timeout runs against a deleted view.
    oBlinkTimer.stop();
    delete pTableWidgets;
    pTableWidgets = nullptr;
    delete pTemplate;
    pTemplate = nullptr;
}

// Null while no training exists; every caller checks for that.
TrainingPlayersHandler* PlayersTable::players()
{
    TrainingHandler* pTraining = TrainingHandler::existing();
    return pTraining ? pTraining->trainingPlayersHandler() : nullptr;
}

// ---------------------------------------------------------------- set-up

void PlayersTable::init()
{
    buildHeaders();
    // Laid out, not filled: the first refresh fills every row.
    bLayoutStale = true;
    // Announces the current modes so the listeners start in step with the buttons.
    emit on_SetDisplayMode_signal(eDisplayMode);
    emit on_SetInterimMode_signal(eInterimMode);
}

void PlayersTable::onPreferencesUpdate()
{
    refresh();
}

// The run columns are computed from the course's gate count (0 without a training) and the interim
// mode, then cached in bRestColumn, nFirstSplitColumn and nSplitColumns, which fillRow and
// layoutFits read. Example: 3 runs, a rest and 2 splits give headers "Run 1" to "Run 3", each over
// Total, Rst, ST1, ST2.
void PlayersTable::buildHeaders()
{
    if (!pTemplate) {
        // Both are refused: the columns of an earlier layout stay.
        pTableWidgets->setRunCount(0);
        pTableWidgets->setSubColumnsPerRun(0);
    } else {
        pTableWidgets->clearAll();
        pTableWidgets->setHeaderRowHeight(20);
        pTableWidgets->setDataColumnWidth(80);
        pTableWidgets->setBodyRowHeight(20);

        const TrainingPlayersHandler* pPlayers = players();
        const TRunColumns sColumns = runColumns(*pTemplate, pPlayers ? pPlayers->course().gateCount() : 0, eInterimMode);
        bRestColumn = sColumns.bRest;
        nFirstSplitColumn = sColumns.nFirstSplit;
        nSplitColumns = sColumns.nSplits;

        pTableWidgets->setRunCount(pTemplate->nrOfRuns);
        pTableWidgets->setSubColumnsPerRun(nFirstSplitColumn + nSplitColumns);
        for (int i = 0; i < pTemplate->nrOfRuns; ++i) {
            pTableWidgets->setRunHeader(i, QString::asprintf("Run %d", i + 1));
            pTableWidgets->setSubHeader(i, 0, QStringLiteral("Total"));
            if (bRestColumn)
                pTableWidgets->setSubHeader(i, 1, QStringLiteral("Rst"));
            for (int j = 0; j < nSplitColumns; ++j)
                pTableWidgets->setSubHeader(i, nFirstSplitColumn + j, QString::asprintf("ST%d", j + 1));
        }
    }
    // Name columns: 0 the hidden ID, 1 the name, 2 the personal note, 3 the RFID alias; fillRow
    // writes them with the same indexes.
    pTableWidgets->setNameColumnCount(4);
    pTableWidgets->setNamesHeader(0, QStringLiteral("ID"));
    pTableWidgets->setNamesHeader(1, QStringLiteral("First Name"));
    pTableWidgets->setNamesHeader(3, QStringLiteral("RFID"));
    pTableWidgets->setNamesHeader(2, QStringLiteral("Personal Note"));
    pTableWidgets->setNameColumnHidden(0, true);
    pTableWidgets->relayout();
}

// ---------------------------------------------------------------- refresh

void PlayersTable::onRefresh_slot()
{
    refresh();
}

// The note is updated first, so it also changes on the path that leaves early when there are no
// persons.
void PlayersTable::refresh()
{
    TrainingPlayersHandler* pPlayers = players();
    updateNote();

    // Headers and layout only for a new shape (template, split columns, persons,
    // modes); otherwise the values are brought up to date in the cells there are.
    const bool bRebuild = !layoutFits(pPlayers);
    if (bRebuild)
        buildHeaders();
    updateSpeedAvailability();

    const int nPersons = pPlayers ? pPlayers->playerCount() : 0;
    if (bRebuild) {
        // After a rebuild the maps are emptied; fillRow fills them again row by row.
        pTableWidgets->setPersonRowCount(nPersons);
        mRowToPlayer.clear();
        mPlayerToRow.clear();
        bLayoutStale = false;
    }
    // With no persons nothing more is done: no rows are filled, and neither the highlight nor the
    // status is updated.
    if (nPersons == 0) {
        // The row belonged to a person who is gone: the next persons start unhighlighted.
        nHighlightedRow = -1;
        return;
    }

    for (int i = 0; i < nPersons; ++i) {
        TrainingPlayerItem* pItem = pPlayers->playerItem(i);
        // A row whose item has no player stays unmapped; layoutFits reads 0 for it both in the map
        // and from the item, so it still fits.
        if (pItem && pItem->player())
            fillRow(i, pItem, pPlayers);
    }
    // The name column is fitted to the new texts and the highlight is applied again over the
    // rewritten cells.
    pTableWidgets->fitNameColumn(1);
    pTableWidgets->highlightNamesRow(nHighlightedRow);
    updateStatus();
}

// The layout fits only when the cached column shape equals the one computed now, the table's run
// and sub-column counts match the template, and each row still maps to the person at that
// position. Example: two persons trading places make row 0 map to the other id, so the table is
// rebuilt.
bool PlayersTable::layoutFits(const TrainingPlayersHandler* pPlayers) const
{
    if (bLayoutStale || !pTemplate)
        return false;
    const TRunColumns sColumns = runColumns(*pTemplate, pPlayers ? pPlayers->course().gateCount() : 0, eInterimMode);
    if (sColumns.bRest != bRestColumn || sColumns.nSplits != nSplitColumns
        || pTableWidgets->runCount() != pTemplate->nrOfRuns
        || pTableWidgets->subColumnsPerRun() != sColumns.nFirstSplit + sColumns.nSplits)
        return false;
    const int nPersons = pPlayers ? pPlayers->playerCount() : 0;
    if (pTableWidgets->personRowCount() != nPersons)
        return false;
    for (int i = 0; i < nPersons; ++i) {
        const TrainingPlayerItem* pItem = pPlayers->playerItem(i);
        const uint nId = (pItem && pItem->player()) ? pItem->player()->nID : 0u;
        if (mRowToPlayer.value(i, 0u) != nId)
            return false;
    }
    return true;
}

// Returns the item only if the row recorded for the id still holds a person with that id and lies
// inside the table; otherwise null, with nRow still set from the map (-1 for an unknown id).
TrainingPlayerItem* PlayersTable::itemInRow(uint nPlayerID, int& nRow) const
{
    nRow = mPlayerToRow.value(nPlayerID, -1);
    const TrainingPlayersHandler* pPlayers = players();
    TrainingPlayerItem* pItem = pPlayers ? pPlayers->playerItem(nRow) : nullptr;
    if (!pItem || !pItem->player() || pItem->player()->nID != nPlayerID || nRow >= pTableWidgets->personRowCount())
        return nullptr;
    return pItem;
}

// The note shows, in this order: a distance warning (with the status label hidden), a next person
// who has no runs left, the stored run note, or nothing.
void PlayersTable::updateNote()
{
    if (!sWidgets.label_MeassuringNote || !sWidgets.label_MeassuringStatus)
        return;
    const TrainingPlayersHandler* pPlayers = players();
    if (pPlayers && !pPlayers->course().distancesValid()) {
        sWidgets.label_MeassuringNote->setText(
            QStringLiteral("<font color='red' size=5>Check Distance Settings</font>"));
        sWidgets.label_MeassuringStatus->hide();
        return;
    }
    sWidgets.label_MeassuringStatus->show();
    // Runs beyond a person's runs are measured as nobody's and never stored:
    // the trainer is told before the next sprint, not after it.
    const TrainingPlayerItem* pNext = nullptr;
    // While measuring, the next person is checked if there is one, else the current one.
    if (pPlayers && pPlayers->meassuringState() == Training::Measuring)
        pNext = pPlayers->nextPlayer() ? pPlayers->nextPlayer() : pPlayers->currentPlayer();
    const Player* pPerson = pNext && pNext->hasAllRuns() ? pNext->player() : nullptr;
    if (pPerson) {
        sWidgets.label_MeassuringNote->setText(QStringLiteral("<font color='red' size=5>%1 has done all runs</font>")
                                                   .arg(pPerson->displayName().toHtmlEscaped()));
    } else if (!sRunNote.isEmpty()) {
        sWidgets.label_MeassuringNote->setText(
            QStringLiteral("<font color='red' size=4>%1</font>").arg(sRunNote.toHtmlEscaped()));
    } else {
        sWidgets.label_MeassuringNote->clear();
    }
}

// Kept so later note updates show it again; a change of the measuring state clears it.
void PlayersTable::onRunNote_slot(QString sText)
{
    sRunNote = sText;
    updateNote();
}

// Fast path for a single person's row; without a row for the id or with a changed shape the whole
// table is refreshed.
void PlayersTable::onRefreshPlayer_slot(uint nPlayerID)
{
    updateNote();
    int nRow = -1;
    TrainingPlayerItem* pItem = itemInRow(nPlayerID, nRow);
    TrainingPlayersHandler* pPlayers = players();
    if (!pItem || !layoutFits(pPlayers)) {
        // The table missed a change of the persons or the template: all anew.
        refresh();
        return;
    }
    fillRow(nRow, pItem, pPlayers);
    pTableWidgets->fitNameColumn(1);
}

// Writes the live rest time into the block of the person's latest run.
void PlayersTable::onPlayerRestTime_slot(uint nPlayerID, int nSeconds)
{
    int nRow = -1;
    TrainingPlayerItem* pItem = itemInRow(nPlayerID, nRow);
    if (!pItem) {
        refresh();
        return;
    }
    // Not null here: itemInRow returned an item, which it only finds through the training handler.
    TrainingPlayersHandler* pPlayers = players();
    const int nRun = pItem->runCount() - 1;
    // Only when a rest column exists and the run lies inside both the training's runs per person
    // and the table's run blocks.
    if (!bRestColumn || nRun < 0 || nRun >= qMin(pPlayers->runsPerPerson(), pTableWidgets->runCount()))
        return;
    fillRestCell(nRow, nRun, pPlayers, true, nSeconds);
}

// Both maps are updated here, which lets the per-person slots, the clicks and the deletion find
// the row of a person and the person of a row.
void PlayersTable::fillRow(int nRow, TrainingPlayerItem* pItem, TrainingPlayersHandler* pPlayers)
{
    const Player* pPlayer = pItem->player();
    const uint nId = pPlayer->nID;
    mRowToPlayer.insert(nRow, nId);
    mPlayerToRow.insert(nId, nRow);

    pTableWidgets->setNameCell(1, nRow, PersonLabels::trainingName(pPlayers, pItem));
    pTableWidgets->setNameCell(2, nRow, pPlayer->sNote_Personal);
    pTableWidgets->setNameCell(0, nRow, QString::number(nId));
    pTableWidgets->setNameCell(
        3, nRow, pItem->rfidUnique() ? PlayersDatabase::instance()->rfidAlias(nId, pItem->groupId()) : QString());

    // Every cell of the row is written: the row may be updated in place, where a
    // run that is gone or a value that became unknown must not leave its old text.
    const int nRuns = qMin(pPlayers->runsPerPerson(), pItem->runCount());
    const int nSubColumns = pTableWidgets->subColumnsPerRun();
    for (int r = 0; r < pTableWidgets->runCount(); ++r) {
        if (r >= nRuns) {
            for (int s = 0; s < nSubColumns; ++s)
                pTableWidgets->clearDataCell(r, s, nRow);
            continue;
        }
        // Odd run indexes (Run 2, Run 4, ...) are grey so the blocks stand apart.
        const QColor oRunColor = (r % 2 == 1) ? QColor(220, 220, 220) : QColor(Qt::white);
        pTableWidgets->setDataCellColored(r, 0, nRow, formatRunValue(pItem, r, pPlayers), oRunColor);
        // A time a late report may still change is told from a final one.
        const Run* pRun = pItem->run(r);
        // A run gets the provisional mark only when it is both finished and provisional; otherwise
        // an invalid color and an empty tip are passed.
        const bool bProvisional = pRun && pRun->isProvisional() && pRun->isFinished();
        const QColor oMark = bProvisional ? ResultTexts::provisionalColor() : QColor();
        const QString sTip = bProvisional ? ResultTexts::provisionalTip() : QString();
        pTableWidgets->setDataCellMark(r, 0, nRow, oMark, sTip);

        if (bRestColumn) {
            int nRestMs = 0;
            const bool bKnown = pItem->getRunRestTime(r, nRestMs);
            // The rest time is kept in milliseconds and shown in whole seconds, e.g. 45500 ms
            // gives 45.
            fillRestCell(nRow, r, pPlayers, bKnown, nRestMs / 1000);
        }

        if (nSplitColumns <= 0)
            continue;
        QStringList lTexts;
        // In Power mode no split texts are made, so the split cells are cleared.
        if (eDisplayMode == TableValues::Time) {
            QList<int> lTimes;
            if (pPlayers->results().playerRunSplitTimes(pItem, r, eInterimMode, lTimes))
                lTexts = ResultTexts::splitTimeTexts(lTimes);
        } else if (eDisplayMode == TableValues::Speed) {
            QList<float> lSpeeds;
            if (pPlayers->results().playerRunSplitSpeeds(pItem, r, eInterimMode, lSpeeds))
                lTexts = ResultTexts::splitSpeedTexts(lSpeeds, true);
        }
        // The splits are written only when there is exactly one text per split column; any other
        // count clears them.
        const bool bWritten = lTexts.size() == nSplitColumns;
        for (int j = 0; j < nSplitColumns; ++j) {
            if (bWritten) {
                pTableWidgets->setDataCellColored(r, nFirstSplitColumn + j, nRow, lTexts.at(j), oRunColor);
                pTableWidgets->setDataCellMark(r, nFirstSplitColumn + j, nRow, oMark, sTip);
            } else
                pTableWidgets->clearDataCell(r, nFirstSplitColumn + j, nRow);
        }
    }
}

// Rest sub-column (index 1) of one run block. bKnown false or a template rest of 0 clears the
// cell.
void PlayersTable::fillRestCell(int nRow, int nRun, const TrainingPlayersHandler* pPlayers, bool bKnown,
                                int nRestSeconds)
{
    // Truncated to whole seconds, e.g. 1500 ms gives 1.
    const int nTemplateRest = pPlayers->restTimeMs() / 1000;
    if (nRun == pPlayers->runsPerPerson() - 1) {
        // No rest follows the training's last run.
        pTableWidgets->setDataCell(nRun, 1, nRow, ResultTexts::notAvailable());
    } else if (nTemplateRest != 0 && bKnown) {
        // Red when the rest was shorter than the template's, green otherwise: with a template rest
        // of 60 s, 45 s is red and 60 s is green. The magnitude is shown, so a negative value
        // appears without its sign.
        const QColor oColor =
            nRestSeconds < nTemplateRest ? QColor(Qt::red).lighter(150) : QColor(Qt::green).lighter(150);
        pTableWidgets->setDataCellColored(nRun, 1, nRow, formatTime(std::abs(nRestSeconds) * 1000, false, false),
                                          oColor);
    } else {
        pTableWidgets->clearDataCell(nRun, 1, nRow);
    }
}

// A value that cannot be computed shows the not-available text rather than an empty cell.
QString PlayersTable::formatRunValue(const TrainingPlayerItem* pItem, int nRun, TrainingPlayersHandler* pPlayers) const
{
    switch (eDisplayMode) {
    case TableValues::Time: {
        int nTime = 0;
        if (!RunResults::runTime(pItem, nRun, nTime))
            return ResultTexts::notAvailable();
        return ResultTexts::timeText(nTime);
    }
    case TableValues::Speed: {
        double fSpeed = 0.0;
        if (!pPlayers->results().playerRunSpeed(pItem, nRun, fSpeed))
            return ResultTexts::notAvailable();
        return ResultTexts::speedText(fSpeed);
    }
    case TableValues::Power: return QStringLiteral("--");
    default: return QString();
    }
}

// ---------------------------------------------------------------- modes

PlayersTable::TModeButtons PlayersTable::displayModeButtons() const
{
    return {sWidgets.radioButton_TrainingTableMode_Time, sWidgets.radioButton_TrainingTableMode_Speed,
            sWidgets.radioButton_TrainingTableMode_Power};
}

PlayersTable::TModeButtons PlayersTable::interimModeButtons() const
{
    // FinalOnly, Individual, Sums: the order of the interim mode values.
    return {sWidgets.radioButton_TrainingTableInterim_FinalOnly, sWidgets.radioButton_TrainingTableInterim_Individual,
            sWidgets.radioButton_TrainingTableInterim_Sums};
}

// Null buttons are skipped; a click only chooses the mode when it leaves the button checked, so
// the release of the previously checked button does nothing.
template <typename Mode>
void PlayersTable::connectModeButtons(const TModeButtons& aButtons, bool (PlayersTable::*choose)(Mode))
{
    for (int i = 0; i < int(aButtons.size()); ++i) {
        if (!aButtons[i])
            continue;
        const Mode eMode = Mode(i);
        connect(aButtons[i], &QAbstractButton::clicked, this, [this, choose, eMode](bool bChecked) {
            if (bChecked)
                (this->*choose)(eMode);
        });
    }
}

// A mode outside the button list is refused with false. A change checks its button, stores the
// mode, emits it, marks the layout stale and refreshes; the signal is then emitted once more, so
// it also goes out when the mode did not change.
template <typename Mode>
bool PlayersTable::chooseMode(Mode eMode, Mode& eCurrent, const TModeButtons& aButtons,
                              bool (PlayersTable::*announce)(Mode))
{
    if (eMode < 0 || eMode >= int(aButtons.size()))
        return false;
    if (eMode != eCurrent) {
        if (aButtons[eMode])
            aButtons[eMode]->setChecked(true);
        eCurrent = eMode;
        emit(this->*announce)(eCurrent);
        bLayoutStale = true;
        refresh();
    }
    emit(this->*announce)(eCurrent);
    return true;
}

bool PlayersTable::setDisplayMode(TableValues::DisplayMode eMode)
{
    return chooseMode(eMode, eDisplayMode, displayModeButtons(), &PlayersTable::on_SetDisplayMode_signal);
}

bool PlayersTable::setInterimMode(TableValues::InterimMode eMode)
{
    return chooseMode(eMode, eInterimMode, interimModeButtons(), &PlayersTable::on_SetInterimMode_signal);
}

// Speed is offered only for a course with a non-zero total distance.
void PlayersTable::updateSpeedAvailability()
{
    QRadioButton* pSpeed = sWidgets.radioButton_TrainingTableMode_Speed;
    if (!pSpeed)
        return;
    const TrainingPlayersHandler* pPlayers = players();
    if (pPlayers && pPlayers->course().totalDistance() != 0) {
        if (pSpeed->isHidden())
            pSpeed->show();
    } else if (!pSpeed->isHidden()) {
        // Without a distance there is no speed to show.
        pSpeed->hide();
        setDisplayMode(TableValues::Time);
    }
}

// The table keeps its own copy of the template; any new one forces a rebuild at the refresh below.
void PlayersTable::onCreateTemplate_slot(TemplateParams oTemplateParams)
{
    const bool bFirst = !pTemplate;
    if (bFirst)
        pTemplate = new TemplateParams(oTemplateParams);
    else
        *pTemplate = oTemplateParams;
    bLayoutStale = true;

    const bool bSplitsPossible = CourseGeometry::hasSplits(*pTemplate);

    QRadioButton* pIndividuals = sWidgets.radioButton_TrainingTableInterim_Individual;
    QRadioButton* pSums = sWidgets.radioButton_TrainingTableInterim_Sums;
    // The interim buttons change only when split possibility changes, or on the first template.
    // Example: with Sums chosen, a template without splits saves Sums and forces FinalOnly; a
    // later template with splits brings Sums back.
    if (bSplitsPossible && (bFirst || !bSplitsAvailable)) {
        bSplitsAvailable = true;
        if (pIndividuals)
            pIndividuals->show();
        if (pSums)
            pSums->show();
        setInterimMode(eSavedInterimMode);
    } else if (!bSplitsPossible && (bFirst || bSplitsAvailable)) {
        eSavedInterimMode = eInterimMode;
        bSplitsAvailable = false;
        if (pIndividuals)
            pIndividuals->hide();
        if (pSums)
            pSums->hide();
        setInterimMode(TableValues::FinalOnly);
    }
    refresh();
}

// ---------------------------------------------------------------- measuring state

void PlayersTable::onMeassuringStateChange_slot(Training::TMeassuringState eState)
{
    // A repeated state changes nothing, so the run note survives repeats.
    if (eState == eMeassuringState)
        return;
    eMeassuringState = eState;
    // Back at Ready a test run is over.
    if (eState == Training::Ready)
        bTestRun = false;
    sRunNote.clear();
    updateStatus();
    updateNote();
}

// A start reported by the engine marks a test run; updateStatus only shows it while the state is
// NotReady or Ready.
void PlayersTable::onStartMeassurement_slot(uint nTimeOfStart)
{
    Q_UNUSED(nTimeOfStart)
    bTestRun = true;
    updateStatus();
}

void PlayersTable::onFinishMeassurement_slot(uint nDuration)
{
    Q_UNUSED(nDuration)
    bTestRun = false;
    updateStatus();
}

// Losing the radio link ends a test run; any other command only refreshes the status.
void PlayersTable::onRFCommandChange_slot(Training::TConnection_command eCommand)
{
    if (eCommand == Training::Disconnect)
        bTestRun = false;
    updateStatus();
}

// A test run in NotReady or Ready wins: only Stop Test is offered and the highlight is removed.
// Otherwise Ready offers START, Measuring offers STOP, and NotReady offers no button. Any other
// state clears the text and hides all three, so at most one button is ever visible.
void PlayersTable::updateStatus()
{
    QString sText;
    bool bStart = false;
    bool bPause = false;
    bool bStopTest = false;
    if ((eMeassuringState == Training::NotReady || eMeassuringState == Training::Ready) && bTestRun) {
        sText = QStringLiteral("<font color='cyan' size=5>Test Meassuring STARTED</font>");
        bStopTest = true;
        nHighlightedRow = -1;
        pTableWidgets->highlightNamesRow(-1);
    } else if (eMeassuringState == Training::Ready) {
        sText = QStringLiteral("<font color='red' size=5>Click \"START\" to start measurement</font>");
        bStart = true;
    } else if (eMeassuringState == Training::Measuring) {
        sText = QStringLiteral("<font color='green' size=5>Click \"PAUSE\" to stop measurement</font>");
        bPause = true;
    } else if (eMeassuringState == Training::NotReady) {
        sText = QStringLiteral("<font color='red' size=5>Check connection or Import Person</font>");
    }
    if (sWidgets.label_MeassuringStatus)
        sWidgets.label_MeassuringStatus->setText(sText);
    setStartButtonVisible(bStart);
    if (sWidgets.pushButton_Meassurement_STOP)
        sWidgets.pushButton_Meassurement_STOP->setVisible(bPause);
    if (sWidgets.pushButton_Meassurement_StopTest)
        sWidgets.pushButton_Meassurement_StopTest->setVisible(bStopTest);
}

// Showing a START that is already visible returns early, so the blinking is not restarted.
void PlayersTable::setStartButtonVisible(bool bVisible)
{
    QPushButton* pStart = sWidgets.pushButton_Meassurement_START;
    if (!pStart)
        return;
    if (bVisible) {
        if (!pStart->isHidden())
            return;
        bBlinkPhase = false;
        pStart->show();
        // Paints the first phase (red) at once instead of waiting for the first timeout.
        onTimer_StartButton_slot();
    } else {
        pStart->hide();
        oBlinkTimer.stop();
    }
}

// Alternates red and green every 250 ms; the stop and start restart the countdown each time.
void PlayersTable::onTimer_StartButton_slot()
{
    oBlinkTimer.stop();
    if (QPushButton* pStart = sWidgets.pushButton_Meassurement_START) {
        if (bBlinkPhase) {
            pStart->setStyleSheet(QStringLiteral("QPushButton{border: white; background:rgb(47, 231, 34);}"));
            bBlinkPhase = false;
        } else {
            pStart->setStyleSheet(QStringLiteral("QPushButton{border: white; background:red;}"));
            bBlinkPhase = true;
        }
    }
    oBlinkTimer.start(250);
}

// ---------------------------------------------------------------- commands

void PlayersTable::onKeyPressed_slot(int nKey)
{
    if (nKey != Qt::Key_Space)
        return;
    // isHidden, not isVisible: the answer must not depend on whether the window is shown.
    for (QPushButton* pButton : {sWidgets.pushButton_Meassurement_START, sWidgets.pushButton_Meassurement_STOP,
                                 sWidgets.pushButton_Meassurement_StopTest}) {
        if (pButton && !pButton->isHidden()) {
            pButton->click();
            return;
        }
    }
}

void PlayersTable::onPushButton_Start_clicked_slot()
{
    TrainingPlayersHandler* pPlayers = players();
    if (!pPlayers)
        return;
    // With invalid distances the trainer is asked first; only a No stops the start.
    if (!pPlayers->course().distancesValid()) {
        const int nAnswer = showQMessageBox(
            QStringLiteral("Start meassurement"),
            QStringLiteral("Distances setup is incorrect.\nSpeed calculation will be imprecise.\n\n"
                           "Do you want to continue anyway?"),
            QMessageBox::Yes | QMessageBox::No);
        if (nAnswer == ResultNo)
            return;
    }
    pPlayers->startMeassuring();
}

// STOP pauses the measuring, while Stop Test stops it; the test flag is cleared in both.
void PlayersTable::onPushButton_Stop_clicked_slot()
{
    if (TrainingPlayersHandler* pPlayers = players())
        pPlayers->pauseMeassuring();
    bTestRun = false;
    updateStatus();
}

void PlayersTable::onPushButton_StopTest_clicked_slot()
{
    if (TrainingPlayersHandler* pPlayers = players())
        pPlayers->stopMeassuring();
    bTestRun = false;
    updateStatus();
}

// ---------------------------------------------------------------- selection

void PlayersTable::onHiglightPlayer_slot(uint nID)
{
    updateNote();
    // The engine names nobody (-1) when the persons were replaced and re-sorted:
    // the row marked so far may now belong to someone else.
    if (nID == static_cast<uint>(-1)) {
        nHighlightedRow = -1;
        pTableWidgets->highlightNamesRow(-1);
        return;
    }
    // The person who runs next is in sight (START with nobody chosen takes the
    // first row, which may be scrolled away).
    const int nRow = highlightPlayerRow(nID);
    if (nRow != -1)
        pTableWidgets->scrollToCell(nRow, -1);
}

// Scrolls to the finished run without moving the highlight.
void PlayersTable::onRunAheadFinished_slot(uint nPlayerID, int nRun)
{
    const int nRow = mPlayerToRow.value(nPlayerID, -1);
    if (nRow != -1)
        pTableWidgets->scrollToCell(nRow, nRun);
}

// A negative run names no cell, so nothing happens.
void PlayersTable::onJumpToPlayerRun_slot(uint nPlayerID, int nRun)
{
    if (nRun < 0)
        return;
    const int nRow = highlightPlayerRow(nPlayerID);
    if (nRow != -1)
        pTableWidgets->scrollToCell(nRow, nRun);
}

// An unknown id leaves the current highlight in place and returns -1.
int PlayersTable::highlightPlayerRow(uint nPlayerID)
{
    const int nRow = mPlayerToRow.value(nPlayerID, -1);
    if (nRow != -1) {
        nHighlightedRow = nRow;
        pTableWidgets->highlightNamesRow(nRow);
    }
    return nRow;
}

// A row that maps to no person (id 0) selects nothing.
void PlayersTable::on_tableWidgets_Data_cellClicked_slot(int row, int nMasterColumn, int nSubColumn)
{
    Q_UNUSED(nSubColumn)
    const uint nId = mRowToPlayer.value(row, 0);
    TrainingPlayersHandler* pPlayers = players();
    if (nId != 0 && pPlayers)
        pPlayers->selectPlayerRun(nId, nMasterColumn);
}

// A name cell selects the person with run -1.
void PlayersTable::on_tableWidgets_Player_cellClicked_slot(int row)
{
    on_tableWidgets_Data_cellClicked_slot(row, -1, 0);
}

// ---------------------------------------------------------------- deleting runs

void PlayersTable::onDeleteRuns_slot(PlayersTable_Widgets::TSelectedRunsList lSelectedRuns)
{
    TrainingPlayersHandler* pPlayers = players();
    if (lSelectedRuns.isEmpty() || !pPlayers)
        return;

    // The (person, run) pairs are fixed before the question: live station data
    // may refill the table (and move its rows) while the question is open.
    QMap<uint, QList<int>> mRunsOfPerson;
    QList<int> lRunNumbers;
    QStringList lNames;
    for (const PlayersTable_Widgets::TSelectedRun& sRun : qAsConst(lSelectedRuns)) {
        const uint nId = mRowToPlayer.value(sRun.nRow, 0);
        const TrainingPlayerItem* pItem = nId != 0 ? pPlayers->playerItemById(nId) : nullptr;
        // Only runs the person has: an empty block has nothing to delete.
        if (!pItem || !pItem->player() || sRun.nRun < 0 || sRun.nRun >= pItem->runCount())
            continue;
        if (!mRunsOfPerson.value(nId).contains(sRun.nRun))
            mRunsOfPerson[nId].append(sRun.nRun);
        if (!lRunNumbers.contains(sRun.nRun))
            lRunNumbers.append(sRun.nRun);
    }
    if (mRunsOfPerson.isEmpty())
        return;
    std::sort(lRunNumbers.begin(), lRunNumbers.end());
    for (auto it = mRunsOfPerson.constBegin(); it != mRunsOfPerson.constEnd(); ++it)
        lNames.append(pPlayers->playerItemById(it.key())->player()->displayName());

    QString sText = QStringLiteral("Do you want to delete ");
    if (lRunNumbers.size() == 1) {
        sText += QString::asprintf("Run # %d ", lRunNumbers.first() + 1);
    } else {
        QStringList lNumbers;
        for (int nRun : qAsConst(lRunNumbers))
            lNumbers.append(QString::number(nRun + 1));
        sText += QStringLiteral("Runs # ") + lNumbers.join(QStringLiteral(", ")) + QLatin1Char(' ');
    }
    if (lNames.size() == 1)
        sText += QStringLiteral("of ") + lNames.first();
    else
        sText += QStringLiteral("of players ") + lNames.join(QStringLiteral(", "));

    if (showQMessageBox(QStringLiteral("Delete Run"), sText, QMessageBox::Yes | QMessageBox::No) != ResultYes)
        return;
    // The training may have gone while the question was open.
    pPlayers = players();
    if (!pPlayers)
        return;

    // Ascending person id; each person's runs from the highest index down, so
    // that the indexes still to come stay valid.
    for (auto it = mRunsOfPerson.begin(); it != mRunsOfPerson.end(); ++it) {
        QList<int>& lRuns = it.value();
        std::sort(lRuns.begin(), lRuns.end(), std::greater<int>());
        for (int nRun : qAsConst(lRuns))
            pPlayers->removeRun(it.key(), nRun);
    }
    refresh();
}
