// The leaderboard: ranking by average, best run or one run, times or speeds,
// its highlights, its run spin box, and refreshing only while shown.

#include "servicesfixture.h"

#include <leaderboarddialog.h>
#include <playergroup.h>
#include <playersdatabase.h>
#include <run.h>
#include <runfactory.h>
#include <templateparams.h>
#include <trainingplayeritem.h>
#include <trainingplayershandler.h>

#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QTableWidget>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {
// Common run, flying start, two gates 30 m apart: a run's duration is the time
// between the starts of the two coverings.
TemplateParams courseTemplate(int nRuns)
{
    TemplateParams t;
    t.setRunType(Training::RunType_Common);
    t.setStartType(Training::StartType_Flying);
    t.setNrOfStation(2);
    t.setGateId(0, 0);
    t.setGateId(1, 9);
    // All speeds in these tests are worked from this 30 m. For example, 30 m over 12 s gives 2.50
    // m/s.
    t.setDistance(0, 30);
    t.setTotalDistance(30);
    t.setNrOfRuns(nRuns);
    return t;
}
} // namespace

// Each test gets its own services fixture, persons handler and dialog from init(). cleanup()
// destroys them again, so no person, run or sort choice carries over into the next test.
class TestLeaderBoard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Q_INIT_RESOURCE(resources); }
    void init()
    {
        pFixture = std::make_unique<servicesfixture::ServicesInWorkDir>();
        // Clearing the stored settings lets the dialog start from its defaults. It also lets the
        // close test see that no geometry key was written.
        QSettings(QStringLiteral("HalvoSport"), QStringLiteral("KVX")).clear();
        pPersons = TrainingPlayersHandler::instance();
        pDialog = std::make_unique<LeaderBoardDialog>();
        // The table is owned by the dialog, so this pointer dangles once pDialog is reset.
        pTable = pDialog->findChild<QTableWidget*>(QStringLiteral("tableWidget_Players"));
    }
    void cleanup()
    {
        // Teardown runs in reverse order of creation: dialog, persons handler, services, then the
        // work folder.
        pDialog.reset();
        delete pPersons;
        pPersons = nullptr;
        servicesfixture::deleteServices();
        pFixture.reset();
    }

    void startsTimedByBestRunAndRefreshesOnlyWhileShown()
    {
        QCOMPARE(pDialog->windowTitle(), QStringLiteral("LEADERBOARD"));
        pDialog->setTitleSuffix(QStringLiteral(" Channel: 0"));
        QCOMPARE(pDialog->windowTitle(), QStringLiteral("LEADERBOARD Channel: 0"));
        QCOMPARE(pDialog->valueMode(), TableValues::Time);
        QCOMPARE(pDialog->sortType(), LeaderBoardDialog::SortBestRun);

        training(3, {{"Adams", {12000}}, {"Brown", {}}});
        // While the dialog is hidden a refresh fills nothing. Rows appear only once it is shown.
        pDialog->onRefresh_slot();
        QCOMPARE(pTable->rowCount(), 0);
        pDialog->show();
        QCOMPARE(pTable->rowCount(), 2);
        // With three runs there are six columns: number, name, average and one column per run.
        QCOMPARE(pTable->columnCount(), 6);
        QStringList lHeaders;
        for (int c = 0; c < pTable->columnCount(); ++c)
            lHeaders << pTable->horizontalHeaderItem(c)->text();
        QCOMPARE(lHeaders, QStringList({"Nr.", "Name", "Average", "Run 1", "Run 2", "Run 3"}));
        QVERIFY(pTable->isColumnHidden(0));
        // Each name is the surname followed by the first name "X", led by two blanks.
        QCOMPARE(pTable->item(0, 1)->text(), QStringLiteral("  Adams X"));
        QCOMPARE(pTable->item(0, 3)->text(), QStringLiteral(" 12.000 s"));
        // Yellow marks the value the ranking uses, here the best run. Grey 220 marks a run slot
        // that holds no run.
        QCOMPARE(pTable->item(0, 3)->background().color(), QColor(Qt::yellow));
        QCOMPARE(pTable->item(0, 4)->background().color(), QColor(220, 220, 220));
        // A person with no runs has an empty average cell.
        QCOMPARE(pTable->item(1, 2)->text(), QString());

        // Close hides without a close event: no layout stored.
        pDialog->findChild<QPushButton*>(QStringLiteral("pushButton_Close"))->click();
        QVERIFY(!pDialog->isVisible());
        QVERIFY(!QSettings(QStringLiteral("HalvoSport"), QStringLiteral("KVX")).contains("leaderboard_geometry"));
    }

    void rankingByAverage()
    {
        // 12.5 s, none, 11.9 s: the person without runs comes last.
        training(3, {{"Adams", {12000, 13000}}, {"Brown", {}}, {"Cole", {11900}}});
        pDialog->show();
        pDialog->findChild<QRadioButton*>(QStringLiteral("radioButton_Average"))->click();
        // Times of 12000 and 13000 ms average to 12.500 s, which ranks behind 11.900 s. The person
        // with no runs comes last.
        QCOMPARE(column(1), QStringList({"  Cole X", "  Adams X", "  Brown X"}));
        QCOMPARE(column(2), QStringList({" 11.900 s", " 12.500 s", ""}));
        QCOMPARE(pTable->item(0, 2)->background().color(), QColor(Qt::yellow));
        // Rows with a value in the ranked column are yellow; a row without one stays white.
        QCOMPARE(pTable->item(1, 2)->background().color(), QColor(Qt::yellow));
        QCOMPARE(pTable->item(2, 2)->background().color(), QColor(Qt::white));

        // Speeds keep the order by time.
        pDialog->findChild<QRadioButton*>(QStringLiteral("radioButton_Speed"))->click();
        // Speed is 30 m over the time: 30 / 11.9 = 2.52 and 30 / 13 = 2.31. A shorter time is a
        // higher speed, so the order does not change.
        QCOMPARE(column(1), QStringList({"  Cole X", "  Adams X", "  Brown X"}));
        QCOMPARE(column(2), QStringList({" 2.52 m/s", " 2.40 m/s", ""}) /* mean of 2.50 and 2.31 */);
        QCOMPARE(pTable->item(1, 4)->text(), QStringLiteral(" 2.31 m/s"));
    }

    void aRunInProgressKeepsThePersonsAverage()
    {
        // A run joins its person's runs with its first group, before it has a time.
        training(3, {{"Adams", {3430}}, {"Brown", {2960, -1}}});
        pDialog->show();
        pDialog->findChild<QRadioButton*>(QStringLiteral("radioButton_Average"))->click();
        QCOMPARE(column(1), QStringList({"  Brown X", "  Adams X"}));
        // The unfinished run adds no time, so the average stays 2.960 s instead of being pulled
        // down by a zero.
        QCOMPARE(column(2), QStringList({" 2.960 s", " 3.430 s"}));
        pDialog->findChild<QRadioButton*>(QStringLiteral("radioButton_Speed"))->click();
        // 30 / 2.96 = 10.14 m/s and 30 / 3.43 = 8.75 m/s.
        QCOMPARE(column(2), QStringList({" 10.14 m/s", " 8.75 m/s"}));
    }

    void rankingByOneRunAndByBestRun()
    {
        // Run 2 times are 8000, none, 6000 and 8500 ms. Ranking by run 2 therefore orders them
        // 6000, 8000, 8500, and the person without a run 2 comes last.
        training(3, {{"Adams", {9000, 8000}}, {"Brown", {7000}}, {"Cole", {-1, 6000}}, {"Dunn", {9500, 8500}}});
        pDialog->show();
        // A click on the header of run 2 ranks by run 2 and marks that column.
        pTable->horizontalHeader()->sectionClicked(4);
        QVERIFY(pDialog->findChild<QRadioButton*>(QStringLiteral("radioButton_RunIndex"))->isChecked());
        // The spin box counts runs from 1, while sortRun() counts from 0. A spin value of 4 gives
        // sortRun() 3 below.
        QCOMPARE(pDialog->findChild<QSpinBox*>(QStringLiteral("spinBox_RunIndex"))->value(), 2);
        QCOMPARE(column(1), QStringList({"  Cole X", "  Adams X", "  Dunn X", "  Brown X"}));
        for (int row = 0; row < 3; ++row)
            QCOMPARE(pTable->item(row, 4)->background().color(), QColor(Qt::yellow));
        QCOMPARE(pTable->item(3, 4)->background().color(), QColor(220, 220, 220)); // Brown has no run 2

        // The "Name" header: best run, over the runs that have a time (Cole's
        // first run has none, his second is the best of all).
        pTable->horizontalHeader()->sectionClicked(1);
        QVERIFY(pDialog->findChild<QRadioButton*>(QStringLiteral("radioButton_BestRun"))->isChecked());
        // Best runs are 8000, 7000, 6000 and 8500 ms, giving the order 6000, 7000, 8000, 8500.
        QCOMPARE(column(1), QStringList({"  Cole X", "  Brown X", "  Adams X", "  Dunn X"}));
        QCOMPARE(pTable->item(0, 4)->background().color(), QColor(Qt::yellow));
        QCOMPARE(pTable->item(0, 3)->background().color(), QColor(Qt::white));
        QCOMPARE(pTable->item(1, 3)->background().color(), QColor(Qt::yellow));
        QCOMPARE(pTable->item(2, 4)->background().color(), QColor(Qt::yellow));
        QCOMPARE(pTable->item(1, 4)->background().color(), QColor(220, 220, 220)); // Brown has no run 2
    }

    void equalTimesKeepTheTableOrder()
    {
        training(2, {{"Adams", {5000}}, {"Brown", {5000}}, {"Cole", {5000}}, {"Dunn", {4000}}, {"Evans", {5000}}});
        pDialog->show();
        // The 4000 ms run ranks first. The four 5000 ms ties keep the order in which they were
        // added.
        QCOMPARE(column(1), QStringList({"  Dunn X", "  Adams X", "  Brown X", "  Cole X", "  Evans X"}));
    }

    void runSpinBoxFollowsTheTrainingWithoutChoosingByItself()
    {
        training(5, {{"Adams", {5000, 4000, 3000, 6000}}});
        pDialog->show();
        auto* pSpin = pDialog->findChild<QSpinBox*>(QStringLiteral("spinBox_RunIndex"));
        // The spin box range follows the template: 1 up to the number of runs, here 5.
        QCOMPARE(pSpin->minimum(), 1);
        QCOMPARE(pSpin->maximum(), 5);
        pSpin->setValue(4);
        QCOMPARE(pDialog->sortType(), LeaderBoardDialog::SortRun);
        // Spin value 4 maps to run index 3, and setting the value alone switches the sort to
        // SortRun.
        QCOMPARE(pDialog->sortRun(), 3);
        pDialog->findChild<QRadioButton*>(QStringLiteral("radioButton_BestRun"))->click();

        // Three runs per person now: the clamp to 3 is no choice of "Run No.:".
        pPersons->setTemplate(courseTemplate(3), false);
        pDialog->onRefresh_slot();
        QCOMPARE(pSpin->maximum(), 3);
        // The value clamps from 4 to the new maximum 3. The sort type stays BestRun, as last
        // chosen.
        QCOMPARE(pSpin->value(), 3);
        QCOMPARE(pDialog->sortType(), LeaderBoardDialog::SortBestRun);
        QVERIFY(pDialog->findChild<QRadioButton*>(QStringLiteral("radioButton_BestRun"))->isChecked());

        // Under "Run No.:" the run follows the clamped value.
        pSpin->setValue(3);
        pDialog->findChild<QRadioButton*>(QStringLiteral("radioButton_RunIndex"))->click();
        // Spin value 3 gives run index 2.
        QCOMPARE(pDialog->sortRun(), 2);
        pPersons->setTemplate(courseTemplate(2), false);
        pDialog->onRefresh_slot();
        QCOMPARE(pDialog->sortType(), LeaderBoardDialog::SortRun);
        // With two runs the value clamps to 2, so the index becomes 1. The sort stays SortRun
        // because that is the current choice.
        QCOMPARE(pDialog->sortRun(), 1);
    }

    void personsOfOneNameToldApart()
    {
        // Two persons of one name in different groups: what tells them apart
        // follows the name, whole within the column; a name no one else in
        // the training has stays as it is.
        PlayersDatabase* pDatabase = PlayersDatabase::instance();
        QVERIFY(pDatabase->addGroup(0, QStringLiteral("U16")));
        QVERIFY(pDatabase->addGroup(0, QStringLiteral("Masters")));
        // Children are read in the order the groups were added: U16 first, then Masters.
        const uint nU16 = pDatabase->groupById(0)->pChildren.at(0)->nID;
        const uint nMasters = pDatabase->groupById(0)->pChildren.at(1)->nID;
        const uint nYoung = servicesfixture::addPerson(QStringLiteral("Bauer"), QStringLiteral("Max"), nU16);
        const uint nOld = servicesfixture::addPerson(QStringLiteral("Bauer"), QStringLiteral("Max"), nMasters);
        const uint nOther = servicesfixture::addPerson(QStringLiteral("Adams"), QStringLiteral("Eva"), nU16);
        // The labels below show only the year of these dates: 2010 and 1975.
        pDatabase->playerById(nYoung)->sBirthDate = QStringLiteral("12.05.2010");
        pDatabase->playerById(nOld)->sBirthDate = QStringLiteral("1975");
        pDatabase->playerById(nOther)->sBirthDate = QStringLiteral("2011-01-30");
        pPersons->setTemplate(courseTemplate(2), true);
        GroupPlayerCombIdList lList;
        lList.addPlayer(nU16, nYoung);
        lList.addPlayer(nMasters, nOld);
        lList.addPlayer(nU16, nOther);
        pPersons->setPlayers(lList, false);
        pDialog->show();

        QStringList lNames = column(1);
        // Sorting first means the check covers the labels, not their ranking.
        std::sort(lNames.begin(), lNames.end());
        QCOMPARE(lNames, QStringList({"  Adams Eva", "  Bauer Max (Masters, 1975)", "  Bauer Max (U16, 2010)"}));
        for (int row = 0; row < pTable->rowCount(); ++row)
            QVERIFY2(pTable->fontMetrics().horizontalAdvance(pTable->item(row, 1)->text()) < pTable->columnWidth(1),
                     qPrintable(pTable->item(row, 1)->text()));
    }

private:
    // Persons (surname, first name "X") with their runs' durations in ms; -1
    // is a run that has started and not finished.
    void training(int nRuns, const QList<QPair<QString, QList<int>>>& lPersons)
    {
        PlayersDatabase::instance()->addGroup(0, QStringLiteral("Club"));
        // This takes the root group's first child as the new group. It relies on training()
        // running once per test, in a fresh database.
        const uint nGroup = PlayersDatabase::instance()->groupById(0)->pChildren.first()->nID;
        const TemplateParams t = courseTemplate(nRuns);
        pPersons->setTemplate(t, true);
        GroupPlayerCombIdList lList;
        // Runs are keyed by surname, so the surnames in one call must differ. The lookup below
        // goes by surname because the handler's row order need not follow lPersons.
        QMap<QString, QList<int>> mRuns;
        for (const auto& person : lPersons) {
            lList.addPlayer(nGroup, servicesfixture::addPerson(person.first, QStringLiteral("X"), nGroup));
            mRuns.insert(person.first, person.second);
        }
        pPersons->setPlayers(lList, false);
        // Each event group gets its own id, counting up from 1 across all runs.
        quint32 nId = 1;
        for (int row = 0; row < pPersons->playerCount(); ++row) {
            TrainingPlayerItem* pItem = pPersons->playerItem(row);
            for (int nDuration : mRuns.value(pItem->player()->sSurname)) {
                Run* pRun = createRun(nullptr, t);
                const StationConnectionStates oAll = StationConnectionStates::allConnected();
                EventsGroup oStart(nId++);
                // Every run starts at 10000 and finishes at 10000 plus its duration. For example,
                // 12000 ms gives a finish at 22000.
                oStart.addEvent(TSensorEvent(10000, 100));
                oStart.bFinished = true;
                QVERIFY(pRun->processEvent(station::Position_Start, &oStart, oAll));
                // A duration of -1 gets no finish event, which leaves the run started but without
                // a time.
                if (nDuration >= 0) {
                    EventsGroup oFinish(nId++);
                    oFinish.addEvent(TSensorEvent(10000 + quint32(nDuration), 100));
                    oFinish.bFinished = true;
                    QVERIFY(pRun->processEvent(station::Position_Finish, &oFinish, oAll));
                }
                // Each run must be accepted by its person. Otherwise the rankings checked
                // afterwards would miss it.
                QVERIFY(pItem->addRun(pRun));
            }
        }
    }

    QStringList column(int nColumn) const
    {
        QStringList l;
        for (int row = 0; row < pTable->rowCount(); ++row)
            l << (pTable->item(row, nColumn) ? pTable->item(row, nColumn)->text() : QStringLiteral("<none>"));
        return l;
    }

    std::unique_ptr<servicesfixture::ServicesInWorkDir> pFixture;
    // Owned here and deleted in cleanup().
    TrainingPlayersHandler* pPersons = nullptr;
    std::unique_ptr<LeaderBoardDialog> pDialog;
    // Owned by pDialog; reset to null only when the next init() looks it up again.
    QTableWidget* pTable = nullptr;
};

QTEST_MAIN(TestLeaderBoard)
#include "tst_leaderboard.moc"
