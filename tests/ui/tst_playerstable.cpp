// The results table over the real engine: persons come from a persons database
// in a temporary folder, runs are built by feeding events groups to the persons
// handler the way the station handler does, and the table is read back from its
// four table widgets laid out like the main window's results area.
// It is longer than our other files because every case needs that whole
// fixture (engine, persons, the four widgets); split, each part would carry a
// copy of it or a header of its own for one executable's sake.

#include "applicationstatehandler.h"
#include "componentwiring.h"
#include "eventsgroup.h"
#include "groupplayercombidlist.h"
#include "messageboxanswerer.h"
#include "player.h"
#include "playergroup.h"
#include "playersdatabase.h"
#include "playerstable.h"
#include "playerstable_widgets.h"
#include "run.h"
#include "servicesfixture.h"
#include "stationconnectionstates.h"
#include "systempreferencies.h"
#include "testworkdir.h"
#include "traininghandler.h"
#include "trainingplayeritem.h"
#include "trainingplayershandler.h"

#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpacerItem>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// The results area of the main window: buttons and labels, the two radio
// groups, and the four tables with their two spacers.
class ResultsArea : public QWidget
{
public:
    ResultsArea()
    {
        resize(1200, 400);
        auto* pMain = new QVBoxLayout(this);
        auto* pTop = new QHBoxLayout;
        pMain->addLayout(pTop);
        sW.label_MeassuringStatus = new QLabel(this);
        sW.label_MeassuringNote = new QLabel(this);
        sW.pushButton_Meassurement_START = new QPushButton(QStringLiteral("START"), this);
        sW.pushButton_Meassurement_STOP = new QPushButton(QStringLiteral("PAUSE"), this);
        sW.pushButton_Meassurement_StopTest = new QPushButton(QStringLiteral("STOP TEST"), this);
        pTop->addWidget(sW.label_MeassuringStatus);
        pTop->addWidget(sW.label_MeassuringNote);
        pTop->addWidget(sW.pushButton_Meassurement_START);
        pTop->addWidget(sW.pushButton_Meassurement_STOP);
        pTop->addWidget(sW.pushButton_Meassurement_StopTest);
        auto* pInterim = new QGroupBox(this);
        auto* pInterimLayout = new QVBoxLayout(pInterim);
        sW.radioButton_TrainingTableInterim_FinalOnly = new QRadioButton(QStringLiteral("Final Only"), pInterim);
        sW.radioButton_TrainingTableInterim_Individual = new QRadioButton(QStringLiteral("Individuals"), pInterim);
        sW.radioButton_TrainingTableInterim_Sums = new QRadioButton(QStringLiteral("Sums"), pInterim);
        pInterimLayout->addWidget(sW.radioButton_TrainingTableInterim_FinalOnly);
        pInterimLayout->addWidget(sW.radioButton_TrainingTableInterim_Individual);
        pInterimLayout->addWidget(sW.radioButton_TrainingTableInterim_Sums);
        pTop->addWidget(pInterim);
        auto* pMode = new QGroupBox(this);
        auto* pModeLayout = new QVBoxLayout(pMode);
        sW.radioButton_TrainingTableMode_Power = new QRadioButton(QStringLiteral("Power"), pMode);
        sW.radioButton_TrainingTableMode_Speed = new QRadioButton(QStringLiteral("Speed"), pMode);
        sW.radioButton_TrainingTableMode_Time = new QRadioButton(QStringLiteral("Time"), pMode);
        pModeLayout->addWidget(sW.radioButton_TrainingTableMode_Power);
        pModeLayout->addWidget(sW.radioButton_TrainingTableMode_Speed);
        pModeLayout->addWidget(sW.radioButton_TrainingTableMode_Time);
        pTop->addWidget(pMode);

        auto* pHeader = new QHBoxLayout;
        pHeader->setSpacing(0);
        pMain->addLayout(pHeader);
        sW.tableWidget_PlayersTable_NamesHeader = new QTableWidget(this);
        sW.tableWidget_PlayersTable_DataHeader = new QTableWidget(this);
        sW.horizontalSpacer_PlayersTable_Header = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
        pHeader->addWidget(sW.tableWidget_PlayersTable_NamesHeader);
        pHeader->addWidget(sW.tableWidget_PlayersTable_DataHeader);
        pHeader->addItem(sW.horizontalSpacer_PlayersTable_Header);
        sW.horizontalLayout_PlayersTable_Header = pHeader;

        auto* pBody = new QHBoxLayout;
        pBody->setSpacing(0);
        pMain->addLayout(pBody);
        auto* pNamesColumn = new QVBoxLayout;
        pNamesColumn->setSpacing(0);
        sW.tableWidget_PlayersTable_Names = new QTableWidget(this);
        sW.verticalSpacer_PlayersTable_Names = new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
        pNamesColumn->addWidget(sW.tableWidget_PlayersTable_Names);
        pNamesColumn->addItem(sW.verticalSpacer_PlayersTable_Names);
        sW.verticalLayout_PlayersTable_Names = pNamesColumn;
        pBody->addLayout(pNamesColumn);
        sW.tableWidget_PlayersTable_Data = new QTableWidget(this);
        pBody->addWidget(sW.tableWidget_PlayersTable_Data);
    }

    PlayersTable::TWidgets sW;
};

TemplateParams courseTemplate(int nRuns, int nRestSeconds, int nStations = 4, int nSegment = 30,
                              Training::TRunType eType = Training::RunType_Common, int nLaps = 1)
{
    TemplateParams oTemplate;
    oTemplate.setRunType(eType);
    oTemplate.setStartType(Training::StartType_Normal);
    oTemplate.setNrOfStation(static_cast<uint>(nStations));
    int nTotal = 0;
    for (int i = 0; i < nStations; ++i) {
        oTemplate.setGateId(static_cast<uint>(i), static_cast<uint8_t>(11 + i));
        if (i + 1 < nStations) {
            oTemplate.setDistance(static_cast<uint>(i), static_cast<uint>(nSegment));
            nTotal += nSegment;
        }
    }
    oTemplate.setLapRunNrOfLaps(nLaps);
    oTemplate.setTotalDistance(nTotal * nLaps);
    oTemplate.setNrOfRuns(nRuns);
    oTemplate.setRestTime(nRestSeconds);
    return oTemplate;
}

QString cellText(const QTableWidget* pTable, int nRow, int nColumn)
{
    const QTableWidgetItem* pItem = pTable->item(nRow, nColumn);
    return pItem ? pItem->text() : QStringLiteral("<none>");
}

QColor cellColor(const QTableWidget* pTable, int nRow, int nColumn)
{
    // No colour of its own gives an invalid colour.
    const QTableWidgetItem* pItem = pTable->item(nRow, nColumn);
    const QVariant oBackground = pItem ? pItem->data(Qt::BackgroundRole) : QVariant();
    return oBackground.isValid() ? oBackground.value<QBrush>().color() : QColor();
}

// Picks an entry of the next popup menu by its text, through the keyboard.
void chooseFromNextPopup(const QString& sText)
{
    auto* pTimer = new QTimer;
    pTimer->setInterval(20);
    QObject::connect(pTimer, &QTimer::timeout, [pTimer, sText]() {
        auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!pMenu)
            return;
        pTimer->stop();
        pTimer->deleteLater();
        for (QAction* pAction : pMenu->actions()) {
            if (pAction->text() == sText) {
                pMenu->setActiveAction(pAction);
                QTest::keyClick(pMenu, Qt::Key_Return);
                return;
            }
        }
        pMenu->close();
    });
    pTimer->start();
}

} // namespace

class TestPlayersTable : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void columnsPerMode_data();
    void columnsPerMode();
    void withoutTemplate_keepsNamesOnly();
    void cellTexts_timeSpeedSplitsShading_data();
    void cellTexts_timeSpeedSplitsShading();
    void restCells_colouredAgainstTemplateRest();
    void restTick_changesOnlyTheRestCell();
    void finishedRun_changesOnlyThatPersonsRow();
    void runs_keepTheColumnsScrolledToWhileInView_data();
    void runs_keepTheColumnsScrolledToWhileInView();
    void start_bringsTheFirstRowIntoView();
    void finishAhead_bringsItsRowIntoView();
    void refresh_updatesInPlace_deletedRunsLeaveLaidOutCells_data();
    void refresh_updatesInPlace_deletedRunsLeaveLaidOutCells();
    void interimMode_restoredAfterTemplateWithoutSplits();
    void zeroDistance_hidesSpeed_and_StartAsks();
    void status_perMeasuringState_data();
    void status_perMeasuringState();
    void startButton_blinks();
    void spaceKey_drivesMeasuring();
    void testRun_shownAndStoppedBySpace();
    void clickOnCell_selectsRunBlockAndPerson();
    void highlight_forgottenWhenPersonsLeave();
    void personsOfOneNameToldApart();
    void scrollBars_keepNamesAndHeaderLevel();
    void deleteRuns_data();
    void deleteRuns();
    void deleteRuns_tableRefilledWhileAsking();
    void widgetSetters_refuseOutOfRange();

private:
    TrainingPlayersHandler* engine() const { return TrainingHandler::instance()->trainingPlayersHandler(); }
    uint addPerson(const QString& sSurname, const QString& sName);
    void applyTemplate(const TemplateParams& oTemplate);
    void takePart(const QList<uint>& lIds);
    void goReady();
    // A new training of the template with these persons, measuring.
    void startMeasuring(const TemplateParams& oTemplate, const QList<uint>& lIds);
    // One run of the person: the start group ends at lStamps[0], every other
    // gate is crossed at its stamp (0 skips the gate).
    void run(uint nId, const QList<quint32>& lStamps, const QList<int>& lPositions = {0, 1, 2, 9});
    void feed(int ePosition, quint32 nStart, quint32 nDuration);
    int rowOf(uint nId) const;
    // Every item of the four tables: its address and what it shows, by table and cell.
    QMap<QString, QPair<const QTableWidgetItem*, QString>> snapshot() const;
    // The cells that differ from the snapshot: "data 1,0" for a changed value,
    // "new data 1,0" for an item made anew, "gone data 1,0" for one no longer there.
    QStringList changesSince(const QMap<QString, QPair<const QTableWidgetItem*, QString>>& mBefore) const;
    QStringList subHeaders(int nRun) const;

    std::unique_ptr<servicesfixture::GuardedWorkDir> pWorkDir;
    std::unique_ptr<ResultsArea> pArea;
    PlayersTable* pTable = nullptr;
    MessageBoxAnswerer* pAnswerer = nullptr;
    std::function<void()> fWhileAsking;
    quint32 nGroupId = 1;
    // Whether the row is shown whole in the data table.
    bool rowInView(int nRow) const;

    uint nAdams = 0, nBerg = 0, nNovak = 0, nAaron = 0;
    // Persons who sort after the four above, to make a training taller than the table.
    QList<uint> lMore;
};

void TestPlayersTable::initTestCase()
{
    pWorkDir.reset(new servicesfixture::GuardedWorkDir);
    QVERIFY(pWorkDir->isValid());
    SystemPreferencies::instance()->load();
    ApplicationStateHandler::instance();
    QVERIFY(QDir().mkpath(QStringLiteral("persons")));
    PlayersDatabase::instance()->loadFrom(QStringLiteral("groups.grp"), QStringLiteral("persons"));
    // Ids grow in creation order.
    nAdams = addPerson(QStringLiteral("Adams"), QStringLiteral("Eva"));
    nBerg = addPerson(QStringLiteral("Berg"), QStringLiteral("Ola"));
    nNovak = addPerson(QStringLiteral("Novak"), QStringLiteral("Jan"));
    nAaron = addPerson(QStringLiteral("Aaron"), QStringLiteral("Ida"));
    for (const char* sSurname : {"Vogel", "Wagner", "Weber", "Winter", "Wolf", "Zeller"})
        lMore << addPerson(QLatin1String(sSurname), QStringLiteral("Kim"));
}

void TestPlayersTable::cleanupTestCase()
{
    servicesfixture::deleteServices();
    pWorkDir.reset();
}

uint TestPlayersTable::addPerson(const QString& sSurname, const QString& sName)
{
    auto* pPlayer = new Player;
    pPlayer->setSurname(sSurname);
    pPlayer->setName(sName);
    pPlayer->setNotePersonal(QStringLiteral("note of ") + sName);
    PlayersDatabase::instance()->savePlayer(pPlayer);
    return pPlayer->nID;
}

void TestPlayersTable::init()
{
    TrainingHandler::instance();
    pArea.reset(new ResultsArea);
    pTable = new PlayersTable(&pArea->sW, pArea.get());
    // The composition root's own rows that end in the results table.
    ComponentWiring wiring;
    wiring.connectResultsTable(engine(), pTable);
    QCOMPARE(wiring.failedCount(), 0);
    // The main window's modal question box.
    connect(pTable, &iGui::onShowQMessageBox_signal, pTable,
            [this](iGui* pAsker, QString sTitle, QString sText, QMessageBox::StandardButtons buttons) {
                QMessageBox oBox(pArea.get());
                oBox.setWindowTitle(sTitle);
                oBox.setText(sTitle);
                oBox.setInformativeText(sText);
                oBox.setStandardButtons(buttons);
                connect(&oBox, &QMessageBox::buttonClicked, pAsker, &iGui::on_qMessageBox_buttonClicked_slot);
                if (fWhileAsking)
                    fWhileAsking();
                oBox.exec();
            });
    pAnswerer = new MessageBoxAnswerer(pTable);
    pTable->init();
    pArea->show();
    QVERIFY(QTest::qWaitForWindowExposed(pArea.get()));
}

void TestPlayersTable::cleanup()
{
    fWhileAsking = nullptr;
    pArea.reset();
    pTable = nullptr;
    delete TrainingHandler::instance();
}

void TestPlayersTable::applyTemplate(const TemplateParams& oTemplate)
{
    // The order of the composition root: the training first, then the table.
    TrainingHandler::instance()->onCreateNewTraining_slot(oTemplate);
    pTable->onCreateTemplate_slot(oTemplate);
}

void TestPlayersTable::takePart(const QList<uint>& lIds)
{
    GroupPlayerCombIdList lPersons;
    for (uint nId : lIds)
        lPersons.addPlayer(0, nId);
    QVERIFY(engine()->setPlayers(lPersons, true));
}

void TestPlayersTable::goReady()
{
    engine()->onConnectionStateChange_slot(Training::ReceivingOK);
    QCOMPARE(engine()->meassuringState(), Training::Ready);
}

void TestPlayersTable::startMeasuring(const TemplateParams& oTemplate, const QList<uint>& lIds)
{
    applyTemplate(oTemplate);
    takePart(lIds);
    goReady();
    engine()->startMeassuring();
}

void TestPlayersTable::feed(int ePosition, quint32 nStart, quint32 nDuration)
{
    EventsGroup oGroup(nGroupId++);
    oGroup.addEvent(TSensorEvent(nStart, nDuration));
    oGroup.bFinished = true;
    engine()->onStationTimeEvent_slot(static_cast<station::TStationID>(11), static_cast<station::TStationPosition>(ePosition),
                                      &oGroup, StationConnectionStates::allConnected());
}

void TestPlayersTable::run(uint nId, const QList<quint32>& lStamps, const QList<int>& lPositions)
{
    engine()->selectPlayerRun(nId, -1);
    for (int i = 0; i < lStamps.size() && i < lPositions.size(); ++i) {
        if (lStamps.at(i) == 0)
            continue;
        if (i == 0)
            feed(lPositions.at(i), lStamps.at(i) - 200, 200);
        else
            feed(lPositions.at(i), lStamps.at(i), 50);
    }
}

int TestPlayersTable::rowOf(uint nId) const
{
    const QTableWidget* pNames = pArea->sW.tableWidget_PlayersTable_Names;
    for (int r = 0; r < pNames->rowCount(); ++r) {
        if (cellText(pNames, r, 0) == QString::number(nId))
            return r;
    }
    return -1;
}

bool TestPlayersTable::rowInView(int nRow) const
{
    const QTableWidget* pData = pArea->sW.tableWidget_PlayersTable_Data;
    const int nTop = pData->rowViewportPosition(nRow);
    return nRow >= 0 && nTop >= 0 && nTop + pData->rowHeight(nRow) <= pData->viewport()->height();
}

QStringList TestPlayersTable::subHeaders(int nRun) const
{
    const QTableWidget* pHeader = pArea->sW.tableWidget_PlayersTable_DataHeader;
    const int nSub = pTable->tableWidgets()->subColumnsPerRun();
    QStringList l;
    for (int s = 0; s < nSub; ++s)
        l << cellText(pHeader, 1, nRun * nSub + s);
    return l;
}

// ---------------------------------------------------------------- layout

void TestPlayersTable::columnsPerMode_data()
{
    QTest::addColumn<int>("runType");
    QTest::addColumn<int>("stations");
    QTest::addColumn<int>("laps");
    QTest::addColumn<int>("restSeconds");
    QTest::addColumn<int>("interim");
    QTest::addColumn<QString>("subHeaders");

    const int Common = Training::RunType_Common;
    const int Lap = Training::RunType_Lap;
    QTest::newRow("final only, no rest") << Common << 4 << 1 << 0 << int(TableValues::FinalOnly) << "Total";
    QTest::newRow("final only, rest") << Common << 4 << 1 << 45 << int(TableValues::FinalOnly) << "Total|Rst";
    // Four gates: three sections, two intermediate gates.
    QTest::newRow("individuals, rest") << Common << 4 << 1 << 45 << int(TableValues::Individuals)
                                       << "Total|Rst|ST1|ST2|ST3";
    QTest::newRow("sums, no rest") << Common << 4 << 1 << 0 << int(TableValues::Sums) << "Total|ST1|ST2";
    // Two laps over one station: start, lap gate and final gate.
    QTest::newRow("lap, individuals") << Lap << 1 << 2 << 0 << int(TableValues::Individuals) << "Total|ST1|ST2";
    QTest::newRow("lap, sums") << Lap << 1 << 2 << 0 << int(TableValues::Sums) << "Total|ST1";
    // One lap over two stations: the second one stands between start and final gate.
    QTest::newRow("one lap, two gates") << Lap << 2 << 1 << 0 << int(TableValues::Sums) << "Total|ST1";
    // One lap over one station: start and final gate only, no splits.
    QTest::newRow("one lap, one gate") << Lap << 1 << 1 << 0 << int(TableValues::Sums) << "Total";
    // Two gates of a common run have no splits: the interim choice falls back.
    QTest::newRow("two gates, sums") << Common << 2 << 1 << 10 << int(TableValues::Sums) << "Total|Rst";
}

void TestPlayersTable::columnsPerMode()
{
    QFETCH(int, runType);
    QFETCH(int, stations);
    QFETCH(int, laps);
    QFETCH(int, restSeconds);
    QFETCH(int, interim);
    QFETCH(QString, subHeaders);

    applyTemplate(courseTemplate(3, restSeconds, stations, 30, static_cast<Training::TRunType>(runType), laps));
    QRadioButton* pRadios[] = {pArea->sW.radioButton_TrainingTableInterim_FinalOnly,
                               pArea->sW.radioButton_TrainingTableInterim_Individual,
                               pArea->sW.radioButton_TrainingTableInterim_Sums};
    if (!pRadios[interim]->isHidden())
        pRadios[interim]->click();

    const QStringList lExpected = subHeaders.split('|');
    const int nSub = lExpected.size();
    PlayersTable_Widgets* pLayout = pTable->tableWidgets();
    QCOMPARE(pLayout->runCount(), 3);
    QCOMPARE(pLayout->subColumnsPerRun(), nSub);
    QCOMPARE(pArea->sW.tableWidget_PlayersTable_Data->columnCount(), 3 * nSub);
    for (int r = 0; r < 3; ++r) {
        QCOMPARE(this->subHeaders(r), lExpected);
        QCOMPARE(cellText(pArea->sW.tableWidget_PlayersTable_DataHeader, 0, r * nSub), QString("Run %1").arg(r + 1));
    }
    if (nSub > 1)
        QCOMPARE(pArea->sW.tableWidget_PlayersTable_DataHeader->columnSpan(0, nSub), nSub);
}

void TestPlayersTable::withoutTemplate_keepsNamesOnly()
{
    const QTableWidget* pNamesHeader = pArea->sW.tableWidget_PlayersTable_NamesHeader;
    QCOMPARE(pNamesHeader->columnCount(), 4);
    QCOMPARE(QStringList({cellText(pNamesHeader, 0, 0), cellText(pNamesHeader, 0, 1), cellText(pNamesHeader, 0, 2),
                          cellText(pNamesHeader, 0, 3)}),
             QStringList({"ID", "First Name", "Personal Note", "RFID"}));
    QVERIFY(pArea->sW.tableWidget_PlayersTable_Names->isColumnHidden(0));
    QCOMPARE(pArea->sW.tableWidget_PlayersTable_Data->columnCount(), 0);
    // No runs and no rows: scrolling must not divide by the empty counts.
    pTable->tableWidgets()->scrollToCell(0, 1);
    // A training without persons: the rows go, the status is not touched.
    applyTemplate(courseTemplate(2, 0));
    pArea->sW.label_MeassuringStatus->setText(QStringLiteral("unchanged"));
    pTable->onRefresh_slot();
    QCOMPARE(pArea->sW.tableWidget_PlayersTable_Data->rowCount(), 0);
    QCOMPARE(pArea->sW.label_MeassuringStatus->text(), QStringLiteral("unchanged"));
}

// ---------------------------------------------------------------- cells

void TestPlayersTable::highlight_forgottenWhenPersonsLeave()
{
    startMeasuring(courseTemplate(3, 0), {nBerg, nAdams});
    const QTableWidget* pNames = pArea->sW.tableWidget_PlayersTable_Names;
    const QColor oPlain = cellColor(pNames, rowOf(nBerg), 1);
    engine()->selectPlayerRun(nBerg, -1);
    QVERIFY(cellColor(pNames, rowOf(nBerg), 1) != oPlain);

    // A new training (no persons), then the same persons again, as after NEW and
    // OPEN: nobody has been chosen, so nobody is shown as the current person.
    takePart({});
    takePart({nBerg, nAdams});
    QCOMPARE(cellColor(pNames, rowOf(nBerg), 1), oPlain);
    QCOMPARE(cellColor(pNames, rowOf(nAdams), 1), oPlain);

    // A person who sorts first joins: every row moves down, and the row marked
    // before would now show Adams as the current person.
    engine()->selectPlayerRun(nBerg, -1);
    QCOMPARE(rowOf(nBerg), 1);
    takePart({nBerg, nAdams, nAaron});
    QCOMPARE(rowOf(nAdams), 1);
    QVERIFY(!engine()->currentPlayer());
    for (uint nId : {nAaron, nAdams, nBerg})
        QCOMPARE(cellColor(pNames, rowOf(nId), 1), oPlain);
}

void TestPlayersTable::personsOfOneNameToldApart()
{
    // Two persons of one name, in two groups: group and year of birth follow
    // the name while both take part, whole within the names column and its
    // header; the name alone once one of them has left.
    PlayersDatabase* pDatabase = PlayersDatabase::instance();
    QVERIFY(pDatabase->addGroup(0, QStringLiteral("U16")));
    QVERIFY(pDatabase->addGroup(0, QStringLiteral("Masters")));
    QMap<QString, uint> mGroups;
    for (const PlayerGroup* pGroup : pDatabase->rootGroup()->pChildren)
        mGroups.insert(pGroup->sName, pGroup->nID);
    const uint nYoung = servicesfixture::addPerson(QStringLiteral("Bauer"), QStringLiteral("Max"), mGroups["U16"]);
    const uint nOld = servicesfixture::addPerson(QStringLiteral("Bauer"), QStringLiteral("Max"), mGroups["Masters"]);
    pDatabase->playerById(nYoung)->sBirthDate = QStringLiteral("12.05.2010");
    pDatabase->playerById(nOld)->sBirthDate = QStringLiteral("1975");

    applyTemplate(courseTemplate(2, 0));
    GroupPlayerCombIdList lPersons;
    lPersons.addPlayer(mGroups["U16"], nYoung);
    lPersons.addPlayer(mGroups["Masters"], nOld);
    lPersons.addPlayer(0, nAdams);
    QVERIFY(engine()->setPlayers(lPersons, true));

    QTableWidget* pNames = pArea->sW.tableWidget_PlayersTable_Names;
    QTableWidget* pHeader = pArea->sW.tableWidget_PlayersTable_NamesHeader;
    const auto names = [&] {
        QStringList l;
        for (int r = 0; r < pNames->rowCount(); ++r)
            l << cellText(pNames, r, 1);
        std::sort(l.begin(), l.end());
        return l;
    };
    QCOMPARE(names(), QStringList({"Adams Eva", "Bauer Max (Masters, 1975)", "Bauer Max (U16, 2010)"}));
    for (int r = 0; r < pNames->rowCount(); ++r)
        QVERIFY2(pNames->fontMetrics().horizontalAdvance(cellText(pNames, r, 1)) < pNames->columnWidth(1),
                 qPrintable(cellText(pNames, r, 1)));
    QCOMPARE(pHeader->columnWidth(1), pNames->columnWidth(1));
    QCOMPARE(pHeader->width(), pNames->width());
    const int nWide = pNames->columnWidth(1);

    QVERIFY(lPersons.removeItem(mGroups["Masters"], nOld));
    QVERIFY(engine()->setPlayers(lPersons, true));
    QCOMPARE(names(), QStringList({"Adams Eva", "Bauer Max"}));
    QVERIFY(pNames->columnWidth(1) < nWide);
    QCOMPARE(pHeader->columnWidth(1), pNames->columnWidth(1));
}

void TestPlayersTable::scrollBars_keepNamesAndHeaderLevel()
{
    // Twenty runs of 80 px and four rows do not fit: the data table shows both bars.
    pArea->resize(700, 260);
    applyTemplate(courseTemplate(20, 0));
    takePart({nAdams, nBerg, nNovak, nAaron});
    const QTableWidget* pData = pArea->sW.tableWidget_PlayersTable_Data;
    const QScrollBar* pHorizontal = pData->horizontalScrollBar();
    const QScrollBar* pVertical = pData->verticalScrollBar();
    QSpacerItem* pNamesSpacer = pArea->sW.verticalSpacer_PlayersTable_Names;
    QSpacerItem* pHeaderSpacer = pArea->sW.horizontalSpacer_PlayersTable_Header;
    QTRY_VERIFY(pHorizontal->isVisible());
    QTRY_VERIFY(pVertical->isVisible());
    QTRY_COMPARE(pNamesSpacer->sizeHint().height(), pHorizontal->height());
    QTRY_COMPARE(pHeaderSpacer->sizeHint().width(), pVertical->width());

    // Room for everything: both bars go, and the spacers shrink to nothing.
    pArea->resize(1600, 700);
    applyTemplate(courseTemplate(2, 0));
    QTRY_VERIFY(!pHorizontal->isVisible());
    QTRY_VERIFY(!pVertical->isVisible());
    QCOMPARE(pNamesSpacer->sizeHint().height(), 0);
    QCOMPARE(pHeaderSpacer->sizeHint().width(), 0);
}

void TestPlayersTable::cellTexts_timeSpeedSplitsShading_data()
{
    QTest::addColumn<QList<quint32>>("lSecondRun"); // start, gate 1, gate 2, finish
    QTest::addColumn<QString>("sTimes");
    QTest::addColumn<QString>("sSpeeds");
    // 4.6 s to gate 1, 8.4 s for the 60 m on.
    QTest::newRow("13 s at a sprinter's pace") << QList<quint32>{100000, 104600, 0, 113000}
                                               << "13.000 s|4.600 s|-NA-|-NA-" << "6.92 m/s|6.52 m/s|-NA-|-NA-";
    // 30 s to gate 1, 45 s for the 60 m on.
    QTest::newRow("75 s, slow") << QList<quint32>{100000, 130000, 0, 175000} << "1:15.000 min|30.000 s|-NA-|-NA-"
                                << "1.20 m/s|1.00 m/s|-NA-|-NA-";
}

void TestPlayersTable::cellTexts_timeSpeedSplitsShading()
{
    QFETCH(QList<quint32>, lSecondRun);
    QFETCH(QString, sTimes);
    QFETCH(QString, sSpeeds);
    // 3 x 30 m; Adams: 12 s in three 4 s sections, then a run with gate 2
    // missed; Berg has no run.
    startMeasuring(courseTemplate(3, 0), {nBerg, nAdams});
    run(nAdams, {1000, 5000, 9000, 13000});
    run(nAdams, lSecondRun);
    QCOMPARE(engine()->playerItemById(nAdams)->runCount(), 2);

    pArea->sW.radioButton_TrainingTableInterim_Individual->click();
    const QTableWidget* pData = pArea->sW.tableWidget_PlayersTable_Data;
    const QTableWidget* pNames = pArea->sW.tableWidget_PlayersTable_Names;
    const int nA = rowOf(nAdams);
    const int nB = rowOf(nBerg);
    QCOMPARE(nA, 0); // table order is by surname
    QCOMPARE(cellText(pNames, nA, 1), QStringLiteral("Adams Eva"));
    QCOMPARE(cellText(pNames, nA, 2), QStringLiteral("note of Eva"));
    // 4 sub-columns per run: Total, ST1..ST3.
    auto row = [&](int nRow, int nRun) {
        QStringList l;
        for (int s = 0; s < 4; ++s)
            l << cellText(pData, nRow, nRun * 4 + s);
        return l.join('|');
    };
    QCOMPARE(row(nA, 0), QStringLiteral("12.000 s|4.000 s|4.000 s|4.000 s"));
    // The passages give a run of 1 m/s to gate 1 no time: no sprint is that slow.
    if (lSecondRun.at(3) - lSecondRun.at(0) > 60000)
        QEXPECT_FAIL("", "a first leg of 1 m/s is taken for no sprint", Abort);
    QCOMPARE(row(nA, 1), sTimes);
    QCOMPARE(row(nA, 2), QStringLiteral("|||"));
    QCOMPARE(row(nB, 0), QStringLiteral("|||"));

    // Every second run is shaded, filled or not.
    QCOMPARE(cellColor(pData, nA, 0), QColor(Qt::white));
    QCOMPARE(cellColor(pData, nA, 4), QColor(220, 220, 220));
    QCOMPARE(cellColor(pData, nB, 5), QColor(220, 220, 220));
    QCOMPARE(cellColor(pData, nB, 8), QColor());

    QSignalSpy oModes(pTable, SIGNAL(on_SetDisplayMode_signal(TableValues::DisplayMode)));
    pArea->sW.radioButton_TrainingTableMode_Speed->click();
    QVERIFY(!oModes.isEmpty());
    QCOMPARE(oModes.last().first().value<TableValues::DisplayMode>(), TableValues::Speed);
    QCOMPARE(row(nA, 0), QStringLiteral("7.50 m/s|7.50 m/s|7.50 m/s|7.50 m/s"));
    QCOMPARE(row(nA, 1), sSpeeds);

    // Sums reshape the run blocks: Total, ST1, ST2.
    pArea->sW.radioButton_TrainingTableMode_Time->click();
    pArea->sW.radioButton_TrainingTableInterim_Sums->click();
    QCOMPARE(pTable->tableWidgets()->subColumnsPerRun(), 3);
    QCOMPARE(cellText(pData, nA, 1) + "|" + cellText(pData, nA, 2), QStringLiteral("4.000 s|8.000 s"));
}

void TestPlayersTable::restCells_colouredAgainstTemplateRest()
{
    startMeasuring(courseTemplate(3, 45), {nAdams, nBerg});
    for (int i = 0; i < 3; ++i)
        run(nAdams, {1000u + i * 100000u, 5000u + i * 100000u, 9000u + i * 100000u, 13000u + i * 100000u});
    run(nBerg, {400000, 404000, 408000, 412000});
    // The rest clock counts whole seconds of real time; the counted values are set here.
    engine()->playerItemById(nAdams)->run(0)->setRestTime(30000);
    engine()->playerItemById(nAdams)->run(1)->setRestTime(50000);
    engine()->playerItemById(nAdams)->run(2)->setRestTime(70000);
    engine()->playerItemById(nBerg)->run(0)->setRestTime(75000);
    pTable->onRefresh_slot();

    const QTableWidget* pData = pArea->sW.tableWidget_PlayersTable_Data;
    const int nA = rowOf(nAdams);
    const int nB = rowOf(nBerg);
    // Sub-columns: Total, Rst.
    QCOMPARE(cellText(pData, nA, 1), QStringLiteral("30 s"));
    QCOMPARE(cellColor(pData, nA, 1), QColor(Qt::red).lighter(150));
    QCOMPARE(cellText(pData, nA, 3), QStringLiteral("50 s"));
    QCOMPARE(cellColor(pData, nA, 3), QColor(Qt::green).lighter(150));
    QCOMPARE(cellText(pData, nB, 1), QStringLiteral("1:15 min"));
    // The last run has no rest after it.
    QCOMPARE(cellText(pData, nA, 5), QStringLiteral("-NA-"));
}

QMap<QString, QPair<const QTableWidgetItem*, QString>> TestPlayersTable::snapshot() const
{
    QMap<QString, QPair<const QTableWidgetItem*, QString>> mCells;
    const QPair<const char*, const QTableWidget*> aTables[] = {
        {"names header", pArea->sW.tableWidget_PlayersTable_NamesHeader},
        {"names", pArea->sW.tableWidget_PlayersTable_Names},
        {"data header", pArea->sW.tableWidget_PlayersTable_DataHeader},
        {"data", pArea->sW.tableWidget_PlayersTable_Data}};
    for (const auto& sTable : aTables) {
        for (int r = 0; r < sTable.second->rowCount(); ++r) {
            for (int c = 0; c < sTable.second->columnCount(); ++c) {
                const QTableWidgetItem* pItem = sTable.second->item(r, c);
                const QString sShown = pItem ? QStringLiteral("%1|%2|%3").arg(pItem->text(),
                                                                             cellColor(sTable.second, r, c).name())
                                                   .arg(int(pItem->flags()))
                                             : QString();
                mCells.insert(QStringLiteral("%1 %2,%3").arg(QLatin1String(sTable.first)).arg(r).arg(c),
                              qMakePair(pItem, sShown));
            }
        }
    }
    return mCells;
}

QStringList TestPlayersTable::changesSince(const QMap<QString, QPair<const QTableWidgetItem*, QString>>& mBefore) const
{
    const QMap<QString, QPair<const QTableWidgetItem*, QString>> mNow = snapshot();
    QStringList lChanged;
    for (auto it = mNow.cbegin(); it != mNow.cend(); ++it) {
        if (!mBefore.contains(it.key()) || mBefore.value(it.key()).first != it.value().first)
            lChanged << QStringLiteral("new ") + it.key();
        else if (mBefore.value(it.key()).second != it.value().second)
            lChanged << it.key();
    }
    for (auto it = mBefore.cbegin(); it != mBefore.cend(); ++it) {
        if (!mNow.contains(it.key()))
            lChanged << QStringLiteral("gone ") + it.key();
    }
    return lChanged;
}

void TestPlayersTable::restTick_changesOnlyTheRestCell()
{
    // Adams rests after his first run; Berg has not run.
    startMeasuring(courseTemplate(3, 45), {nAdams, nBerg});
    // The rest clock moves a second before each tick.
    const auto pRestClock = std::make_shared<qint64>(0);
    engine()->setRestClock([pRestClock]() { return *pRestClock; });
    run(nAdams, {1000, 5000, 9000, 13000});
    QCOMPARE(engine()->playerItemById(nAdams)->state(), int(TrainingPlayerItem::State_Resting));
    engine()->playerItemById(nAdams)->run(0)->setRestTime(43000);
    // A run block chosen for deletion must not be lost to the clock.
    const PlayersTable_Widgets::TSelectedRunsList lSelected{{0, rowOf(nAdams)}};
    pTable->tableWidgets()->selectRuns(lSelected);

    const QTableWidget* pData = pArea->sW.tableWidget_PlayersTable_Data;
    const int nA = rowOf(nAdams);
    const auto mBefore = snapshot();
    QSignalSpy oFull(engine(), &TrainingPlayersHandler::onRefreshTable_signal);
    *pRestClock += 1000;
    engine()->onRestTime_TimerTimeout_slot();
    // Sub-columns: Total, Rst.
    QCOMPARE(changesSince(mBefore), QStringList(QStringLiteral("data %1,1").arg(nA)));
    QCOMPARE(cellText(pData, nA, 1), QStringLiteral("44 s"));
    QCOMPARE(cellColor(pData, nA, 1), QColor(Qt::red).lighter(150));
    // Reaching the template's rest turns the cell green.
    *pRestClock += 1000;
    engine()->onRestTime_TimerTimeout_slot();
    QCOMPARE(changesSince(mBefore), QStringList(QStringLiteral("data %1,1").arg(nA)));
    QCOMPARE(cellText(pData, nA, 1), QStringLiteral("45 s"));
    QCOMPARE(cellColor(pData, nA, 1), QColor(Qt::green).lighter(150));
    QCOMPARE(oFull.count(), 0);
    QCOMPARE(pTable->tableWidgets()->selectedRuns(), lSelected);
}

void TestPlayersTable::finishedRun_changesOnlyThatPersonsRow()
{
    startMeasuring(courseTemplate(3, 45), {nAdams, nBerg, nNovak});
    run(nAdams, {1000, 5000, 9000, 13000});
    // Berg is on the course, past every gate but the finish.
    run(nBerg, {100000, 104000, 108000});
    const QTableWidget* pData = pArea->sW.tableWidget_PlayersTable_Data;
    const int nB = rowOf(nBerg);
    QCOMPARE(cellText(pData, nB, 0), QStringLiteral("-NA-"));

    const auto mBefore = snapshot();
    QSignalSpy oFull(engine(), &TrainingPlayersHandler::onRefreshTable_signal);
    QSignalSpy oRow(engine(), &TrainingPlayersHandler::onRefreshPlayer_signal);
    feed(9, 112000, 50);
    QCOMPARE(engine()->playerItemById(nBerg)->runDuration(0), 12000);
    QCOMPARE(oFull.count(), 0);
    // The gate's acceptance and the finish each name Berg, and only him.
    QVERIFY(!oRow.isEmpty());
    for (const QList<QVariant>& lArgs : qAsConst(oRow))
        QCOMPARE(lArgs.first().toUInt(), nBerg);
    // The total of Berg's run is the only cell that changes; nothing is made anew.
    QCOMPARE(changesSince(mBefore), QStringList(QStringLiteral("data %1,0").arg(nB)));
    QCOMPARE(cellText(pData, nB, 0), QStringLiteral("12.000 s"));
    QCOMPARE(cellColor(pData, nB, 0), QColor(Qt::white));
}

// Adams's second run, 14 s: at a steady pace after the start, or two legs of
// 4 s and a slower last one.
void TestPlayersTable::runs_keepTheColumnsScrolledToWhileInView_data()
{
    QTest::addColumn<QList<quint32>>("lSecondRun");
    QTest::newRow("steady") << QList<quint32>{100000, 105000, 109500, 114000};
    QTest::newRow("slowing") << QList<quint32>{100000, 104000, 108000, 114000};
}

void TestPlayersTable::runs_keepTheColumnsScrolledToWhileInView()
{
    QFETCH(QList<quint32>, lSecondRun);
    // Ten runs of two columns (total and rest) are wider than the table shows.
    pArea->resize(1000, 400);
    startMeasuring(courseTemplate(10, 45), {nAdams, nBerg});
    const QTableWidget* pData = pArea->sW.tableWidget_PlayersTable_Data;
    const QScrollBar* pBar = pData->horizontalScrollBar();
    const QScrollBar* pHeaderBar = pArea->sW.tableWidget_PlayersTable_DataHeader->horizontalScrollBar();
    QTRY_VERIFY(pBar->isVisible());
    const int nA = rowOf(nAdams);
    const int nB = rowOf(nBerg);
    auto inView = [pData](int nColumn) {
        const int nLeft = pData->columnViewportPosition(nColumn);
        return nLeft >= 0 && nLeft + pData->columnWidth(nColumn) <= pData->viewport()->width();
    };

    // Adams's first and second runs, both in view: the first runs of everyone
    // stay in sight, where the trainer left the table.
    run(nAdams, {1000, 5000, 9000, 13000});
    run(nAdams, lSecondRun);
    QCOMPARE(cellText(pData, nA, 2), QStringLiteral("14.000 s"));
    QVERIFY(inView(2));
    QCOMPARE(pBar->value(), 0);
    QVERIFY(inView(0));

    // Scrolled to the last runs, Berg's first run is out of view: the table
    // brings its total into view, and the header goes along.
    pArea->sW.tableWidget_PlayersTable_Data->horizontalScrollBar()->setValue(pBar->maximum());
    QVERIFY(!inView(0));
    run(nBerg, {200000, 204000, 208000, 212000});
    QCOMPARE(cellText(pData, nB, 0), QStringLiteral("12.000 s"));
    QVERIFY(inView(0));
    QCOMPARE(pHeaderBar->value(), pBar->value());
}

// START with nobody chosen makes the first row the runner: it is shown, also
// when the trainer had scrolled the table down.
void TestPlayersTable::start_bringsTheFirstRowIntoView()
{
    pArea->resize(1000, 300);
    applyTemplate(courseTemplate(2, 0));
    takePart(QList<uint>{nAdams, nBerg} + lMore);
    goReady();
    QScrollBar* pBar = pArea->sW.tableWidget_PlayersTable_Data->verticalScrollBar();
    QTRY_VERIFY(pBar->isVisible());
    pBar->setValue(pBar->maximum());
    const int nFirst = rowOf(nAdams);
    QCOMPARE(nFirst, 0);
    QVERIFY(!rowInView(nFirst));

    engine()->startMeassuring();
    QCOMPARE(engine()->currentPlayer(), engine()->playerItemById(nAdams));
    const QTableWidget* pNames = pArea->sW.tableWidget_PlayersTable_Names;
    QVERIFY(cellColor(pNames, nFirst, 1) != cellColor(pNames, rowOf(nBerg), 1));
    QVERIFY(rowInView(nFirst));
    QCOMPARE(pNames->verticalScrollBar()->value(), pBar->value());
}

// With two on the course the table follows the runner who started last; the
// one ahead finishing brings his row and its time into view, and the highlight
// stays with the runner on the course.
void TestPlayersTable::finishAhead_bringsItsRowIntoView()
{
    pArea->resize(1000, 300);
    startMeasuring(courseTemplate(2, 0), QList<uint>{nAdams} + lMore);
    const uint nLast = lMore.last();
    const QTableWidget* pData = pArea->sW.tableWidget_PlayersTable_Data;
    const QTableWidget* pNames = pArea->sW.tableWidget_PlayersTable_Names;
    QTRY_VERIFY(pData->verticalScrollBar()->isVisible());

    // Adams passes gate 1; the last row's runner is chosen and starts.
    run(nAdams, {1000, 5000});
    run(nLast, {6000});
    QCOMPARE(engine()->currentPlayer(), engine()->playerItemById(nLast));
    const QColor oMarked = cellColor(pNames, rowOf(nLast), 1);
    QVERIFY(rowInView(rowOf(nLast)));
    QVERIFY(!rowInView(rowOf(nAdams)));

    // Adams takes gate 2 and the finish: his time, in view.
    feed(2, 9000, 50);
    feed(9, 13000, 50);
    QCOMPARE(cellText(pData, rowOf(nAdams), 0), QStringLiteral("12.000 s"));
    QVERIFY(rowInView(rowOf(nAdams)));
    QCOMPARE(engine()->currentPlayer(), engine()->playerItemById(nLast));
    QCOMPARE(cellColor(pNames, rowOf(nLast), 1), oMarked);
    QVERIFY(cellColor(pNames, rowOf(nAdams), 1) != oMarked);
    QVERIFY(engine()->isRunInProgress());

    // Control: the runner on the course finishing is what the course view shows;
    // the table stays where it is.
    const int nScrolled = pData->verticalScrollBar()->value();
    feed(1, 10000, 50);
    feed(2, 14000, 50);
    feed(9, 18000, 50);
    QCOMPARE(cellText(pData, rowOf(nLast), 0), QStringLiteral("12.000 s"));
    QCOMPARE(pData->verticalScrollBar()->value(), nScrolled);
}

// Adams's second run, 14 s: at a steady pace after the start, or two legs of
// 4 s and a slower last one.
void TestPlayersTable::refresh_updatesInPlace_deletedRunsLeaveLaidOutCells_data()
{
    QTest::addColumn<QList<quint32>>("lSecondRun");
    QTest::newRow("steady") << QList<quint32>{100000, 105000, 109500, 114000};
    QTest::newRow("slowing") << QList<quint32>{100000, 104000, 108000, 114000};
}

void TestPlayersTable::refresh_updatesInPlace_deletedRunsLeaveLaidOutCells()
{
    QFETCH(QList<quint32>, lSecondRun);
    // Adams ran 12 s and then 14 s, each followed by a counted rest.
    startMeasuring(courseTemplate(3, 45), {nAdams, nBerg});
    run(nAdams, {1000, 5000, 9000, 13000});
    engine()->playerItemById(nAdams)->run(0)->setRestTime(30000);
    run(nAdams, lSecondRun);
    engine()->playerItemById(nAdams)->run(1)->setRestTime(50000);
    engine()->pauseMeassuring();
    const QTableWidget* pData = pArea->sW.tableWidget_PlayersTable_Data;
    const int nA = rowOf(nAdams);
    auto block = [&](int nRun) {
        return QStringList({cellText(pData, nA, 2 * nRun), cellText(pData, nA, 2 * nRun + 1)}).join('|');
    };
    QCOMPARE(block(0) + "/" + block(1), QStringLiteral("12.000 s|30 s/14.000 s|50 s"));

    // A refresh with nothing new changes nothing and makes no item anew.
    const auto mBefore = snapshot();
    pTable->onRefresh_slot();
    QCOMPARE(changesSince(mBefore), QStringList());

    // The first run goes: the second moves into the first block, and the second
    // block is as the layout made it (empty, not selectable, shaded as an odd run).
    QVERIFY(engine()->removeRun(nAdams, 0));
    pTable->onRefresh_slot();
    QCOMPARE(block(0) + "/" + block(1), QStringLiteral("14.000 s|50 s/|"));
    for (int nColumn : {2, 3}) {
        QCOMPARE(pData->item(nA, nColumn)->flags(), Qt::NoItemFlags);
        QCOMPARE(cellColor(pData, nA, nColumn), QColor(220, 220, 220));
    }
    QCOMPARE(cellColor(pData, nA, 1), QColor(Qt::green).lighter(150));
    for (const QString& sChange : changesSince(mBefore))
        QVERIFY2(sChange.startsWith(QStringLiteral("data %1,").arg(nA)), qPrintable(sChange));
}

// ---------------------------------------------------------------- modes

void TestPlayersTable::interimMode_restoredAfterTemplateWithoutSplits()
{
    applyTemplate(courseTemplate(2, 0, 3));
    pArea->sW.radioButton_TrainingTableInterim_Sums->click();
    QCOMPARE(pTable->interimMode(), TableValues::Sums);

    applyTemplate(courseTemplate(2, 0, 1, 30, Training::RunType_Lap, 1));
    QCOMPARE(pTable->interimMode(), TableValues::FinalOnly);
    QVERIFY(pArea->sW.radioButton_TrainingTableInterim_Sums->isHidden());
    QVERIFY(pArea->sW.radioButton_TrainingTableInterim_Individual->isHidden());
    QVERIFY(pArea->sW.radioButton_TrainingTableInterim_FinalOnly->isChecked());

    applyTemplate(courseTemplate(2, 0, 3));
    QCOMPARE(pTable->interimMode(), TableValues::Sums);
    QVERIFY(!pArea->sW.radioButton_TrainingTableInterim_Sums->isHidden());
    QVERIFY(pArea->sW.radioButton_TrainingTableInterim_Sums->isChecked());
    QCOMPARE(subHeaders(1), QStringList({"Total", "ST1"}));
}

void TestPlayersTable::zeroDistance_hidesSpeed_and_StartAsks()
{
    applyTemplate(courseTemplate(2, 0));
    pArea->sW.radioButton_TrainingTableMode_Speed->click();
    QCOMPARE(pTable->displayMode(), TableValues::Speed);
    QVERIFY(pArea->sW.label_MeassuringNote->text().isEmpty());

    TemplateParams oNoDistances = courseTemplate(2, 0, 4, 0);
    oNoDistances.setTotalDistance(0);
    QSignalSpy oModes(pTable, SIGNAL(on_SetDisplayMode_signal(TableValues::DisplayMode)));
    applyTemplate(oNoDistances);
    QVERIFY(pArea->sW.radioButton_TrainingTableMode_Speed->isHidden());
    QCOMPARE(pTable->displayMode(), TableValues::Time);
    QVERIFY(pArea->sW.radioButton_TrainingTableMode_Time->isChecked());
    QCOMPARE(oModes.last().first().value<TableValues::DisplayMode>(), TableValues::Time);
    QCOMPARE(pArea->sW.label_MeassuringNote->text(),
             QStringLiteral("<font color='red' size=5>Check Distance Settings</font>"));
    QVERIFY(pArea->sW.label_MeassuringStatus->isHidden());

    // START with inconsistent distances asks first; No keeps the training ready.
    takePart({nAdams});
    goReady();
    pAnswerer->answer(QStringLiteral("No"));
    pArea->sW.pushButton_Meassurement_START->click();
    QCOMPARE(pAnswerer->seen(),
             QStringList("Start meassurement|Start meassurement|Distances setup is incorrect.\nSpeed calculation "
                         "will be imprecise.\n\nDo you want to continue anyway?"));
    QCOMPARE(engine()->meassuringState(), Training::Ready);
    pAnswerer->answer(QStringLiteral("Yes"));
    pArea->sW.pushButton_Meassurement_START->click();
    QCOMPARE(engine()->meassuringState(), Training::Measuring);
}

// ---------------------------------------------------------------- status

void TestPlayersTable::status_perMeasuringState_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("testRun");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("buttons"); // the shown ones of START, PAUSE, STOP TEST

    QTest::newRow("not ready") << 1 << false << "<font color='red' size=5>Check connection or Import Person</font>"
                               << "";
    QTest::newRow("ready") << 2 << false << "<font color='red' size=5>Click \"START\" to start measurement</font>"
                           << "START";
    QTest::newRow("measuring") << 3 << false << "<font color='green' size=5>Click \"PAUSE\" to stop measurement</font>"
                               << "PAUSE";
    QTest::newRow("not ready, test run") << 1 << true << "<font color='cyan' size=5>Test Meassuring STARTED</font>"
                                         << "STOP TEST";
    // While measuring a started run is a real one.
    QTest::newRow("measuring, run started")
        << 3 << true << "<font color='green' size=5>Click \"PAUSE\" to stop measurement</font>" << "PAUSE";
}

void TestPlayersTable::status_perMeasuringState()
{
    QFETCH(int, state);
    QFETCH(bool, testRun);
    QFETCH(QString, text);
    QFETCH(QString, buttons);

    pTable->onMeassuringStateChange_slot(static_cast<Training::TMeassuringState>(state));
    if (testRun)
        pTable->onStartMeassurement_slot(1000);
    QCOMPARE(pArea->sW.label_MeassuringStatus->text(), text);
    QStringList lShown;
    for (QPushButton* pButton : {pArea->sW.pushButton_Meassurement_START, pArea->sW.pushButton_Meassurement_STOP,
                                 pArea->sW.pushButton_Meassurement_StopTest}) {
        if (!pButton->isHidden())
            lShown << pButton->text();
    }
    QCOMPARE(lShown.join(','), buttons);
}

void TestPlayersTable::startButton_blinks()
{
    QPushButton* pStart = pArea->sW.pushButton_Meassurement_START;
    pTable->onMeassuringStateChange_slot(Training::NotReady);
    pTable->onMeassuringStateChange_slot(Training::Ready);
    QVERIFY(pStart->styleSheet().contains(QStringLiteral("background:red")));
    QTRY_VERIFY(pStart->styleSheet().contains(QStringLiteral("rgb(47, 231, 34)")));
    QTRY_VERIFY(pStart->styleSheet().contains(QStringLiteral("background:red")));
    pTable->onMeassuringStateChange_slot(Training::Measuring);
    QVERIFY(pStart->isHidden());
}

void TestPlayersTable::spaceKey_drivesMeasuring()
{
    applyTemplate(courseTemplate(2, 0));
    takePart({nAdams});
    // Nothing shown yet: Space does nothing.
    pTable->onMeassuringStateChange_slot(Training::NotReady);
    pTable->onKeyPressed_slot(Qt::Key_Space);
    QCOMPARE(engine()->meassuringState(), Training::NotReady);

    goReady();
    QVERIFY(!pArea->sW.pushButton_Meassurement_START->isHidden());
    pTable->onKeyPressed_slot(Qt::Key_Enter); // only Space counts
    QCOMPARE(engine()->meassuringState(), Training::Ready);
    pTable->onKeyPressed_slot(Qt::Key_Space);
    QCOMPARE(engine()->meassuringState(), Training::Measuring);
    QVERIFY(!pArea->sW.pushButton_Meassurement_STOP->isHidden());
    pTable->onKeyPressed_slot(Qt::Key_Space);
    QCOMPARE(engine()->meassuringState(), Training::Ready);
    QVERIFY(pArea->sW.pushButton_Meassurement_STOP->isHidden());
}

void TestPlayersTable::testRun_shownAndStoppedBySpace()
{
    applyTemplate(courseTemplate(2, 0));
    takePart({nAdams});
    goReady();
    // A start crossed while not measuring is a test run of nobody.
    feed(0, 800, 200);
    QVERIFY(pTable->isTestRun());
    QCOMPARE(pArea->sW.label_MeassuringStatus->text(),
             QStringLiteral("<font color='cyan' size=5>Test Meassuring STARTED</font>"));
    QVERIFY(!pArea->sW.pushButton_Meassurement_StopTest->isHidden());
    pTable->onKeyPressed_slot(Qt::Key_Space);
    QVERIFY(!pTable->isTestRun());
    QVERIFY(pArea->sW.pushButton_Meassurement_StopTest->isHidden());
    QVERIFY(!pArea->sW.pushButton_Meassurement_START->isHidden());
    QVERIFY(!engine()->isRunInProgress());

    // A disconnect ends the test run as well.
    feed(0, 5800, 200);
    QVERIFY(pTable->isTestRun());
    pTable->onRFCommandChange_slot(Training::Disconnect);
    QVERIFY(!pTable->isTestRun());
}

// ---------------------------------------------------------------- selection

void TestPlayersTable::clickOnCell_selectsRunBlockAndPerson()
{
    applyTemplate(courseTemplate(3, 0));
    pArea->sW.radioButton_TrainingTableInterim_Individual->click();
    takePart({nAdams, nBerg, nNovak});
    goReady();
    engine()->startMeassuring();
    run(nBerg, {1000, 5000, 9000, 13000});
    for (quint32 t : {100000u, 200000u, 300000u})
        run(nNovak, {t, t + 4000, t + 8000, t + 12000});
    engine()->pauseMeassuring();

    QTableWidget* pData = pArea->sW.tableWidget_PlayersTable_Data;
    QTableWidget* pNames = pArea->sW.tableWidget_PlayersTable_Names;
    QCOMPARE(rowOf(nNovak), 2);
    auto click = [](QTableWidget* pTableWidget, int nRow, int nColumn) {
        pTableWidget->scrollToItem(pTableWidget->item(nRow, nColumn));
        QTest::mouseClick(pTableWidget->viewport(), Qt::LeftButton, {},
                          pTableWidget->visualItemRect(pTableWidget->item(nRow, nColumn)).center());
    };
    auto selected = [this]() {
        QStringList l;
        for (const PlayersTable_Widgets::TSelectedRun& sRun : pTable->tableWidgets()->selectedRuns())
            l << QString("%1:%2").arg(sRun.nRow).arg(sRun.nRun);
        return l.join(',');
    };

    // Four sub-columns per run: column 9 lies in the third run.
    QSignalSpy oClicked(pTable->tableWidgets(), SIGNAL(on_Data_cellClicked_signal(int, int, int)));
    click(pData, 2, 9);
    QCOMPARE(oClicked.count(), 1);
    QCOMPARE(oClicked.first(), QList<QVariant>({2, 2, 0}));
    QList<int> lColumns;
    for (const QTableWidgetItem* pItem : pData->selectedItems())
        lColumns << pItem->column();
    std::sort(lColumns.begin(), lColumns.end());
    QCOMPARE(lColumns, QList<int>({8, 9, 10, 11}));
    QVERIFY(pNames->item(2, 1)->isSelected());
    QVERIFY(!pNames->item(1, 1)->isSelected());

    // The third run was chosen; Berg has only the first one.
    click(pNames, 1, 1);
    QCOMPARE(selected(), QStringLiteral("1:0"));
    QCOMPARE(engine()->currentPlayer(), engine()->playerItemById(nBerg));
    // Adams has no run at all: the person is chosen, no run block.
    click(pNames, 0, 1);
    QCOMPARE(selected(), QString());
    QVERIFY(pNames->item(0, 1)->isSelected());
    QCOMPARE(engine()->currentPlayer(), engine()->playerItemById(nAdams));

    // A run block the person has not run yet cannot be selected; a click on it
    // still chooses the person of its row: Berg's second run, Adams's first.
    oClicked.clear();
    click(pData, 1, 5);
    QCOMPARE(engine()->currentPlayer(), engine()->playerItemById(nBerg));
    click(pData, 0, 2);
    QCOMPARE(engine()->currentPlayer(), engine()->playerItemById(nAdams));
    QCOMPARE(oClicked.count(), 2);
    QCOMPARE(oClicked.at(0), QList<QVariant>({1, 1, 1}));
    QCOMPARE(oClicked.at(1), QList<QVariant>({0, 0, 2}));
    QCOMPARE(selected(), QString());
}

// ---------------------------------------------------------------- deleting runs

void TestPlayersTable::deleteRuns_data()
{
    QTest::addColumn<QString>("selection"); // "person:run,..." with runs from 1
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("left"); // run durations in s left per person: Adams;Berg
    QTest::addColumn<bool>("bSlowing"); // the runs with a last leg slower than the ones before

    // Adams ran 11, 12 and 13 s, Berg 14, 15 and 16 s.
    QTest::newRow("one run") << "A:2" << "Yes" << "Do you want to delete Run # 2 of Adams Eva" << "11,13;14,15,16"
                             << false;
    QTest::newRow("two runs of one person, highest first")
        << "A:1,A:3" << "Yes" << "Do you want to delete Runs # 1, 3 of Adams Eva" << "12;14,15,16" << false;
    QTest::newRow("two persons") << "A:1,B:3,B:1" << "Yes"
                                 << "Do you want to delete Runs # 1, 3 of players Adams Eva, Berg Ola"
                                 << "12,13;15" << false;
    QTest::newRow("answered no") << "A:1,B:2" << "No" << "Do you want to delete Runs # 1, 2 of players Adams Eva, Berg Ola"
                                 << "11,12,13;14,15,16" << false;
    // Slowing: Adams ran 11, 12 and 13 s, Berg 21, 22 and 23 s.
    QTest::newRow("slowing, one run") << "A:2" << "Yes" << "Do you want to delete Run # 2 of Adams Eva"
                                      << "11,13;21,22,23" << true;
    QTest::newRow("slowing, two runs of one person, highest first")
        << "A:1,A:3" << "Yes" << "Do you want to delete Runs # 1, 3 of Adams Eva" << "12;21,22,23" << true;
    QTest::newRow("slowing, two persons") << "A:1,B:3,B:1" << "Yes"
                                          << "Do you want to delete Runs # 1, 3 of players Adams Eva, Berg Ola"
                                          << "12,13;22" << true;
    QTest::newRow("slowing, answered no") << "A:1,B:2" << "No"
                                          << "Do you want to delete Runs # 1, 2 of players Adams Eva, Berg Ola"
                                          << "11,12,13;21,22,23" << true;
}

void TestPlayersTable::deleteRuns()
{
    QFETCH(QString, selection);
    QFETCH(QString, answer);
    QFETCH(QString, question);
    QFETCH(QString, left);
    QFETCH(bool, bSlowing);

    startMeasuring(courseTemplate(3, 0), {nAdams, nBerg});
    // Each run's legs in ms: the first from the static start, the two after it
    // faster and alike; or two of 4 s and a last one slower.
    const QList<QList<quint32>> lAdamsLegs = bSlowing
        ? QList<QList<quint32>>{{4000, 4000, 3000}, {4000, 4000, 4000}, {4000, 4000, 5000}}
        : QList<QList<quint32>>{{4000, 3500, 3500}, {4400, 3800, 3800}, {4600, 4200, 4200}};
    const QList<QList<quint32>> lBergLegs = bSlowing
        ? QList<QList<quint32>>{{4000, 4000, 13000}, {4000, 4000, 14000}, {4000, 4000, 15000}}
        : QList<QList<quint32>>{{5000, 4500, 4500}, {5400, 4800, 4800}, {5600, 5200, 5200}};
    auto stamps = [](quint32 t, const QList<quint32>& lLegs) {
        QList<quint32> l{t};
        for (quint32 nLeg : lLegs)
            l << l.last() + nLeg;
        return l;
    };
    for (int i = 0; i < 3; ++i) {
        const quint32 t = 100000u * static_cast<quint32>(i + 1);
        run(nAdams, stamps(t, lAdamsLegs.at(i)));
        run(nBerg, stamps(t + 50000, lBergLegs.at(i)));
    }
    engine()->pauseMeassuring();
    // A last leg three times the 4 s before it comes long after the runner is
    // given up (what her pace leaves for the course, at two thirds of it, and
    // 1.5 s): Berg's finishes are strays.
    if (bSlowing)
        QEXPECT_FAIL("", "Berg given up before a finish 13 s after gate 2", Abort);
    QCOMPARE(engine()->playerItemById(nBerg)->runCount(), 3);

    PlayersTable_Widgets::TSelectedRunsList lRuns;
    for (const QString& sEntry : selection.split(',')) {
        PlayersTable_Widgets::TSelectedRun sRun;
        sRun.nRow = rowOf(sEntry.startsWith('A') ? nAdams : nBerg);
        sRun.nRun = sEntry.mid(2).toInt() - 1;
        lRuns << sRun;
    }
    QTableWidget* pData = pArea->sW.tableWidget_PlayersTable_Data;
    pTable->tableWidgets()->selectRuns(lRuns);
    pAnswerer->answer(answer);
    chooseFromNextPopup(QStringLiteral("Delete Run"));
    emit pData->customContextMenuRequested(pData->visualItemRect(pData->item(0, 0)).center());

    QCOMPARE(pAnswerer->seen(), QStringList("Delete Run|Delete Run|" + question));
    QStringList lLeft;
    for (uint nId : {nAdams, nBerg}) {
        QStringList lDurations;
        for (const Run* pRun : engine()->playerItemById(nId)->runs()) {
            int nDuration = 0;
            QVERIFY(pRun->duration(nDuration));
            lDurations << QString::number(nDuration / 1000);
        }
        lLeft << lDurations.join(',');
    }
    QCOMPARE(lLeft.join(';'), left);
}

void TestPlayersTable::deleteRuns_tableRefilledWhileAsking()
{
    startMeasuring(courseTemplate(3, 0), {nAdams, nBerg});
    run(nAdams, {1000, 5000, 9000, 13000});
    run(nBerg, {100000, 104000, 108000, 112000});
    engine()->pauseMeassuring();

    // Berg's run is asked about; meanwhile a person who sorts first joins and
    // every row moves down by one.
    PlayersTable_Widgets::TSelectedRunsList lRuns;
    lRuns << PlayersTable_Widgets::TSelectedRun{0, rowOf(nBerg)};
    fWhileAsking = [this]() { takePart({nAdams, nBerg, nAaron}); };
    pAnswerer->answer(QStringLiteral("Yes"));
    pTable->onDeleteRuns_slot(lRuns);

    QCOMPARE(pAnswerer->seen(), QStringList("Delete Run|Delete Run|Do you want to delete Run # 1 of Berg Ola"));
    QCOMPARE(rowOf(nAaron), 0);
    QCOMPARE(engine()->playerItemById(nBerg)->runCount(), 0);
    QCOMPARE(engine()->playerItemById(nAdams)->runCount(), 1);
}

void TestPlayersTable::widgetSetters_refuseOutOfRange()
{
    PlayersTable_Widgets* pLayout = pTable->tableWidgets();
    QVERIFY(!pLayout->setHeaderRowHeight(4));
    QVERIFY(!pLayout->setHeaderRowHeight(51));
    QVERIFY(!pLayout->setDataColumnWidth(49));
    QVERIFY(!pLayout->setRunCount(0));
    QVERIFY(pLayout->setRunCount(2));
    QVERIFY(pLayout->setSubColumnsPerRun(3));
    QVERIFY(pLayout->setPersonRowCount(1));
    QVERIFY(pLayout->setDataCell(1, 2, 0, QStringLiteral("x")));
    QVERIFY(!pLayout->setDataCell(1, 3, 0, QStringLiteral("x")));
    QVERIFY(!pLayout->setDataCell(2, 0, 0, QStringLiteral("x")));
    QVERIFY(!pLayout->setDataCell(0, 0, 1, QStringLiteral("x")));
    // A changed size relayouts (cells are emptied), the same size does not.
    QVERIFY(pLayout->setHeaderRowHeight(20));
    QVERIFY(pLayout->setDataCell(0, 0, 0, QStringLiteral("kept")));
    QVERIFY(pLayout->setHeaderRowHeight(20));
    QCOMPARE(cellText(pArea->sW.tableWidget_PlayersTable_Data, 0, 0), QStringLiteral("kept"));
    QVERIFY(pLayout->setHeaderRowHeight(25));
    QCOMPARE(cellText(pArea->sW.tableWidget_PlayersTable_Data, 0, 0), QString());
}

QTEST_MAIN(TestPlayersTable)
#include "tst_playerstable.moc"
