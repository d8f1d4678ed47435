/*
 * Qt Test case that drives TemplateEditor through the main window's named widgets. Each check
 * compares the editor's live template (tmpl()) with the last template it emitted on
 * onApplyTemplate_signal (lastApplied()). init() builds a fresh window for every test and then
 * resets the application state, so that only the test's own changes count as edits.
 * giveTrainingARun() adds a person with one measured run; with that run present, run-type changes
 * must ask before the measurements are dropped. cleanup() deletes the players handler and database
 * singletons that this helper creates.
 */
#include "applicationstatehandler.h"
#include "groupplayercombidlist.h"
#include "mainwindow.h"
#include "messageboxanswerer.h"
#include "playersdatabase.h"
#include "runfactory.h"
#include "servicesfixture.h"
#include "station.h"
#include "stationhandler.h"
#include "systempreferencies.h"
#include "templateeditor.h"
#include "testworkdir.h"
#include "trainingplayeritem.h"
#include "trainingplayershandler.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QTableWidget>
#include <QtTest>

#include <memory>

// The template editor driven through the main window's widgets: reset values,
// gate counts, distances, run and start types, rest time and audio start, the
// tempo table, filling from a template, and what each change applies.
namespace {

// One gate's id and distance cell as the table shows them: "id/distance".
QString gatesText(const QAbstractItemModel* model)
{
    // Each column gives "header:id/distance": row 0 holds the gate id and row 1 the distance cell,
    // for example "Start:0/--- Finish:9/".
    QStringList columns;
    for (int c = 0; c < model->columnCount(); ++c)
        columns << model->headerData(c, Qt::Horizontal).toString() + QLatin1Char(':')
                       + model->index(0, c).data().toString() + QLatin1Char('/')
                       + model->index(1, c).data().toString();
    return columns.join(QLatin1Char(' '));
}

QString slotsText(const TemplateParams& t)
{
    // Gives "gateId/distance" for each slot in use; a distance of -1 is unset, so a fresh two-gate
    // template reads "0/-1 9/-1".
    QStringList lSlots;
    for (int i = 0; i < t.nrOfStation; ++i)
        lSlots << QStringLiteral("%1/%2").arg(t.gateId(i)).arg(t.distance(i));
    return lSlots.join(QLatin1Char(' '));
}

TemplateParams lapTemplate(int nTotal, int nLaps)
{
    // No lap distance is set, so the editor has to derive it from nTotal and nLaps, as
    // fillingFromATemplate checks.
    TemplateParams t;
    t.setName(QStringLiteral("Track"));
    t.setNrOfStation(1);
    t.setGateId(0, 0);
    t.setRunType(Training::RunType_Lap);
    t.setStartType(Training::StartType_Flying);
    t.setNrOfRuns(2);
    t.setLapRunNrOfLaps(nLaps);
    t.setTotalDistance(nTotal);
    return t;
}

} // namespace

// The fixtures mirror those of the template dialog test, but here the window is built in init(),
// because no test needs files to exist before it.
class TestTemplateEditor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void resetShowsTheNewTemplate();
    void clearStateResetsAfterEdits();
    void nameAloneIsNotApplied();
    void oneGateMakesALapRun();
    void refusedLapSwitchKeepsTheCourse();
    void gateCountFollowsTheRunType();
    void typedGateCountEndsAtTheMaximum();
    void moreGatesGetIds();
    void idsStayDistinctThroughOneGate();
    void distancesSetTheTotal();
    void totalFillsTheMissingDistance();
    void gateIdCells();
    void runTypeQuestion();
    void saveWithUnsavedRuns_data();
    void saveWithUnsavedRuns();
    void lapDistanceGivesTheTotal();
    void restTimeAndAudioStart();
    void tempoCells();
    void lastRunHasNoTempo();
    void fillingFromATemplate();
    void fillingRefusesUnusableTemplates_data();
    void fillingRefusesUnusableTemplates();
    void fillingClampsAndCleans();

private:
    template <typename T>
    T* widget(const char* name) const
    {
        // The lookup is by object name; a renamed widget stops the whole run at the qFatal.
        T* w = pWindow->findChild<T*>(QLatin1String(name));
        if (!w)
            qFatal("no widget %s", name);
        return w;
    }
    TemplateEditor* editor() const { return pWindow->templateEditor(); }
    const TemplateParams& tmpl() const { return editor()->templateParams(); }
    QStandardItemModel* gatesModel() const
    {
        // qobject_cast yields null if the table's model is not a QStandardItemModel.
        return qobject_cast<QStandardItemModel*>(widget<QTableView>("tableView_StationsParameters")->model());
    }
    // The template of the last application.
    TemplateParams lastApplied() const
    {
        // When nothing was applied, this returns a default template, so comparisons fail instead
        // of reading past the spy's end.
        return pApplied->isEmpty() ? TemplateParams() : pApplied->last().at(0).value<TemplateParams>();
    }
    // setValue emits only valueChanged. finishSpin also emits editingFinished, for fields that the
    // editor takes only when editing ends, such as the total and the lap distance.
    void setSpin(const char* name, int value) { widget<QSpinBox>(name)->setValue(value); }
    void finishSpin(const char* name, int value)
    {
        QSpinBox* spin = widget<QSpinBox>(name);
        spin->setValue(value);
        emit spin->editingFinished();
    }
    // A person of the training with one measured run.
    void giveTrainingARun();

    std::unique_ptr<servicesfixture::GuardedWorkDir> pWorkDir;
    std::unique_ptr<servicesfixture::OwnedServices> pServices;
    std::unique_ptr<MainWindow> pWindow;
    std::unique_ptr<QSignalSpy> pApplied;
    std::unique_ptr<MessageBoxAnswerer> pAnswerer;
};

void TestTemplateEditor::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("QuendalTest"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_templateeditor"));
    qRegisterMetaType<TemplateParams>("TemplateParams");
}

void TestTemplateEditor::init()
{
    pWorkDir = std::make_unique<servicesfixture::GuardedWorkDir>();
    pServices = std::make_unique<servicesfixture::OwnedServices>();
    // The spy is attached right after the window is built, so it sees every application the tests
    // cause.
    pWindow = std::make_unique<MainWindow>();
    pApplied = std::make_unique<QSignalSpy>(editor(), SIGNAL(onApplyTemplate_signal(TemplateParams)));
    pAnswerer = std::make_unique<MessageBoxAnswerer>();
    // The training starts unedited after the window's own start-up.
    pServices->pState->reset();
}

void TestTemplateEditor::cleanup()
{
    pAnswerer.reset();
    pApplied.reset();
    pWindow.reset();
    // Both singletons exist only after giveTrainingARun; deleting a null pointer is a no-op.
    delete TrainingPlayersHandler::existing();
    delete PlayersDatabase::instance();
    pServices.reset();
    pWorkDir.reset();
}

void TestTemplateEditor::giveTrainingARun()
{
    // The database is owned by the services' owner object and loads the checked-in groups and
    // persons.
    PlayersDatabase* pDatabase = PlayersDatabase::instance(&pServices->oOwner);
    const QString sData = QStringLiteral(QUENDAL_TEST_DATA "/trainings");
    pDatabase->loadFrom(sData + "/groups.grp", sData + "/persons");
    TrainingPlayersHandler* pHandler = TrainingPlayersHandler::instance(&pServices->oOwner);
    // The handler gets the editor's current template, so that the run created below matches the
    // course under test.
    pHandler->setTemplate(tmpl(), true);
    GroupPlayerCombIdList lSelection;
    // This selects person 1001 in group 101, whose item is then fetched by the id 1001.
    lSelection.addPlayer(101, 1001);
    QVERIFY(pHandler->setPlayers(lSelection, true));
    TrainingPlayerItem* pItem = pHandler->playerItemById(1001);
    QVERIFY(pItem);
    // After this one run, totalRunCount is 1, which the run-type tests watch for a reset.
    QVERIFY(pItem->addRun(createRun(pHandler, tmpl())));
    QCOMPARE(pHandler->totalRunCount(), 1);
}

void TestTemplateEditor::resetShowsTheNewTemplate()
{
    QCOMPARE(widget<QLineEdit>("lineEdit_Name")->text(), QString());
    QCOMPARE(widget<QSpinBox>("spinBox_NrOfStations")->value(), 2);
    QCOMPARE(widget<QSpinBox>("spinBox_NrOfRuns")->value(), 1);
    QCOMPARE(widget<QSpinBox>("spinBox_RestTime_min")->value(), 0);
    QCOMPARE(widget<QSpinBox>("spinBox_RestTime_sec")->value(), 0);
    QVERIFY(widget<QRadioButton>("radioButton_StartType_Normal")->isChecked());
    QVERIFY(widget<QRadioButton>("radioButton_RunType_CommonRun")->isChecked());
    QVERIFY(widget<QCheckBox>("checkBox_AudioStart")->isHidden());
    QVERIFY(!widget<QCheckBox>("checkBox_AllowTempo")->isChecked());
    QVERIFY(widget<QTableWidget>("tableWidget_Tempo")->isHidden());
    QVERIFY(widget<QSpinBox>("spinBox_LapRun_NrOfLaps")->isHidden());
    QVERIFY(widget<QSpinBox>("spinBox_LapRun_LapDistance")->isHidden());
    QVERIFY(!widget<QSpinBox>("spinBox_TotalDistance")->isHidden());
    QCOMPARE(widget<QLabel>("label_NrOfSprints")->text(), QStringLiteral("# of Runs"));
    // Column c's distance cell shows slot c-1's distance, since a segment ends at its gate; the
    // start column has no segment and shows "---".
    QCOMPARE(gatesText(gatesModel()), QStringLiteral("Start:0/--- Finish:9/"));

    const TemplateParams& t = tmpl();
    QCOMPARE(slotsText(t), QStringLiteral("0/-1 9/-1"));
    QCOMPARE(t.startType, Training::StartType_Normal);
    QCOMPARE(t.runType, Training::RunType_Common);
    QCOMPARE(t.nrOfRuns, 1);
    QCOMPARE(t.lapRunNrOfLaps, 1);
    QCOMPARE(t.totalDistance, 0);
    QCOMPARE(t.restTime, 0);
    QVERIFY(!t.audioEnabled && !t.tempoEnabled);
    QVERIFY(t.name.isEmpty() && t.note.isEmpty() && t.picture.isEmpty());
    // A reset is not a user edit.
    QVERIFY(!pServices->pState->isEdit());
}

void TestTemplateEditor::clearStateResetsAfterEdits()
{
    setSpin("spinBox_NrOfStations", 5);
    setSpin("spinBox_NrOfRuns", 7);
    widget<QCheckBox>("checkBox_AllowTempo")->setChecked(true);
    QVERIFY(pServices->pState->isEdit());
    pApplied->clear();

    // A default-constructed flags value is relied on to ask for a clear; sEdit below turns bClear
    // off explicitly.
    AppState::TAppStateFlags sClear;
    editor()->setStateFlags(sClear);
    QCOMPARE(widget<QSpinBox>("spinBox_NrOfStations")->value(), 2);
    QCOMPARE(widget<QSpinBox>("spinBox_NrOfRuns")->value(), 1);
    QVERIFY(widget<QTableWidget>("tableWidget_Tempo")->isHidden());
    // The clear also applies the fresh two-gate template, with unset distances and one run.
    QCOMPARE(slotsText(lastApplied()), QStringLiteral("0/-1 9/-1"));
    QCOMPARE(lastApplied().nrOfRuns, 1);

    // Other flags leave the template alone.
    setSpin("spinBox_NrOfRuns", 4);
    AppState::TAppStateFlags sEdit;
    sEdit.bClear = false;
    sEdit.bEdit = true;
    editor()->setStateFlags(sEdit);
    QCOMPARE(tmpl().nrOfRuns, 4);
}

void TestTemplateEditor::nameAloneIsNotApplied()
{
    QLineEdit* name = widget<QLineEdit>("lineEdit_Name");
    // The surrounding blanks are trimmed. Changing the name marks the training as edited but
    // applies nothing; the name travels with the next change that is applied.
    name->setText(QStringLiteral("  Sprint 30 "));
    emit name->editingFinished();
    QCOMPARE(tmpl().name, QStringLiteral("Sprint 30"));
    QVERIFY(pApplied->isEmpty());
    QVERIFY(pServices->pState->isEdit());

    setSpin("spinBox_NrOfRuns", 3);
    QCOMPARE(lastApplied().name, QStringLiteral("Sprint 30"));
}

void TestTemplateEditor::oneGateMakesALapRun()
{
    setSpin("spinBox_NrOfStations", 3);
    QStandardItemModel* model = gatesModel();
    // A first segment of 30 is set before dropping to one gate; the lap distance below is not
    // taken from it.
    model->setData(model->index(1, 1), QStringLiteral("30"));
    pApplied->clear();
    // One gate can only form a lap run, so the run type switches to lap, the common and shuttle
    // choices are hidden, and the lap fields and the computed total replace the total spin box.
    setSpin("spinBox_NrOfStations", 1);

    QVERIFY(widget<QRadioButton>("radioButton_RunType_Lap")->isChecked());
    QVERIFY(widget<QRadioButton>("radioButton_RunType_CommonRun")->isHidden());
    QVERIFY(widget<QRadioButton>("radioButton_RunType_ShuttleRun")->isHidden());
    QVERIFY(!widget<QSpinBox>("spinBox_LapRun_LapDistance")->isHidden());
    QVERIFY(!widget<QSpinBox>("spinBox_LapRun_NrOfLaps")->isHidden());
    QVERIFY(!widget<QLabel>("label_TotalDistanceValue")->isHidden());
    QVERIFY(widget<QSpinBox>("spinBox_TotalDistance")->isHidden());
    // The old first segment does not pass for the lap distance.
    const int nLap = widget<QSpinBox>("spinBox_LapRun_LapDistance")->value();
    QCOMPARE(gatesText(gatesModel()), QStringLiteral("Start / Finish:0/%1").arg(nLap));
    QCOMPARE(lastApplied().distance(0), nLap);
    QCOMPARE(lastApplied().totalDistance, nLap);
    // Every application carries a course the engine can run: never one gate
    // of a common run.
    for (const QList<QVariant>& args : qAsConst(*pApplied)) {
        const TemplateParams t = args.at(0).value<TemplateParams>();
        QVERIFY(t.nrOfStation != 1 || t.runType == Training::RunType_Lap);
    }
    QCOMPARE(lastApplied().nrOfStation, 1);
    QCOMPARE(lastApplied().runType, Training::RunType_Lap);

    // Back at two gates, the run type stays lap. The new gate gets id 1 and an unset distance,
    // while the lap distance stays in slot 0 and appears under gate 1's column.
    setSpin("spinBox_NrOfStations", 2);
    QVERIFY(!widget<QRadioButton>("radioButton_RunType_CommonRun")->isHidden());
    QVERIFY(!widget<QRadioButton>("radioButton_RunType_ShuttleRun")->isHidden());
    QCOMPARE(tmpl().runType, Training::RunType_Lap);
    QCOMPARE(slotsText(tmpl()), QStringLiteral("0/%1 1/-1").arg(nLap));
    QCOMPARE(gatesText(gatesModel()), QStringLiteral("Start / Finish:0/--- 1:1/%1").arg(nLap));
}

void TestTemplateEditor::refusedLapSwitchKeepsTheCourse()
{
    setSpin("spinBox_NrOfStations", 3);
    giveTrainingARun();
    // The spy and the state are reset after the run is added, so that the refusal below can be
    // seen to apply nothing and mark nothing.
    pApplied->clear();
    pServices->pState->reset();

    // The drop to one gate would force a lap run and drop the measurement, so it asks first.
    // Refusing restores the spin box to 3 and keeps the course, the run type and the measured run.
    pAnswerer->answer(QStringLiteral("No"));
    setSpin("spinBox_NrOfStations", 1);
    QCOMPARE(pAnswerer->seen(),
             QStringList{QStringLiteral("|Change run type|Do you really want to change run type? Meassurement will be reseted")});
    QCOMPARE(widget<QSpinBox>("spinBox_NrOfStations")->value(), 3);
    QCOMPARE(tmpl().nrOfStation, 3);
    QCOMPARE(tmpl().runType, Training::RunType_Common);
    QCOMPARE(slotsText(tmpl()), QStringLiteral("0/-1 1/-1 9/-1"));
    QVERIFY(widget<QRadioButton>("radioButton_RunType_CommonRun")->isChecked());
    QVERIFY(pApplied->isEmpty());
    QVERIFY(!pServices->pState->isEdit());
    QCOMPARE(TrainingPlayersHandler::existing()->totalRunCount(), 1);
}

void TestTemplateEditor::gateCountFollowsTheRunType()
{
    QSpinBox* pGates = widget<QSpinBox>("spinBox_NrOfStations");
    // A common run takes at most 10 gates.
    QCOMPARE(pGates->maximum(), 10);
    setSpin("spinBox_NrOfStations", 10);
    QCOMPARE(tmpl().nrOfStation, 10);
    pApplied->clear();

    // A lap run has no finish: ten gates of a common run become nine.
    widget<QRadioButton>("radioButton_RunType_Lap")->click();
    QCOMPARE(pGates->maximum(), 9);
    QCOMPARE(pGates->value(), 9);
    QCOMPARE(tmpl().nrOfStation, 9);
    QCOMPARE(gatesModel()->columnCount(), 9);
    QVERIFY(gatesText(gatesModel()).endsWith(QStringLiteral(" 7:7/ 8:8/")));
    QCOMPARE(lastApplied().runType, Training::RunType_Lap);
    QCOMPARE(lastApplied().nrOfStation, 9);
    // A tenth gate cannot be given to it.
    setSpin("spinBox_NrOfStations", 10);
    QCOMPARE(pGates->value(), 9);
    QCOMPARE(tmpl().nrOfStation, 9);

    // Every application is a course the stations take whole.
    StationHandler* pStations = StationHandler::instance(&pServices->oOwner);
    for (const QList<QVariant>& args : qAsConst(*pApplied)) {
        const TemplateParams t = args.at(0).value<TemplateParams>();
        QCOMPARE(pStations->createStations(t), Status::Success);
        QCOMPARE(pStations->stations().size(), t.nrOfStation);
    }

    // Back to a common run, ten gates again.
    widget<QRadioButton>("radioButton_RunType_CommonRun")->click();
    QCOMPARE(pGates->maximum(), 10);
    setSpin("spinBox_NrOfStations", 10);
    QCOMPARE(lastApplied().nrOfStation, 10);
    QCOMPARE(lastApplied().positionOfSlot(9), 9);
}

void TestTemplateEditor::typedGateCountEndsAtTheMaximum()
{
    QSpinBox* pGates = widget<QSpinBox>("spinBox_NrOfStations");
    setSpin("spinBox_NrOfStations", 3);
    widget<QRadioButton>("radioButton_RunType_Lap")->click();
    QCOMPARE(pGates->maximum(), 9);
    pApplied->clear();

    // "10" typed by a coach on a lap course: the count ends at the largest one
    // the course takes, not at the "1" left when the "0" is refused.
    pGates->selectAll();
    QTest::keyClicks(pGates, QStringLiteral("10"));
    QTest::keyClick(pGates, Qt::Key_Enter);
    QCOMPARE(pGates->value(), 9);
    QCOMPARE(tmpl().nrOfStation, 9);
    QCOMPARE(tmpl().runType, Training::RunType_Lap);
    QVERIFY(!pApplied->isEmpty());
    for (const QList<QVariant>& args : qAsConst(*pApplied))
        QCOMPARE(args.at(0).value<TemplateParams>().nrOfStation, 9);
    QVERIFY(!widget<QRadioButton>("radioButton_RunType_CommonRun")->isHidden());
    QVERIFY(!widget<QRadioButton>("radioButton_RunType_ShuttleRun")->isHidden());

    // A count within the range is taken as typed, also when leaving the field.
    pGates->selectAll();
    QTest::keyClicks(pGates, QStringLiteral("4"));
    QTest::keyClick(pGates, Qt::Key_Enter);
    QCOMPARE(tmpl().nrOfStation, 4);
    pGates->selectAll();
    QTest::keyClicks(pGates, QStringLiteral("25"));
    // "25" is above the maximum too; leaving the field by focus-out ends at 9 just as Enter does.
    QFocusEvent focusOut(QEvent::FocusOut);
    QCoreApplication::sendEvent(pGates, &focusOut);
    QCOMPARE(pGates->value(), 9);
    QCOMPARE(lastApplied().nrOfStation, 9);
}

void TestTemplateEditor::moreGatesGetIds()
{
    // A distance left behind in slot 3 must not survive as a segment.
    editor()->templateParams().stations[3].distance = 50;
    setSpin("spinBox_NrOfStations", 4);
    // New middle gates get ids 1 and 2, and the finish keeps id 9.
    QCOMPARE(slotsText(tmpl()), QStringLiteral("0/-1 1/-1 2/-1 9/-1"));
    QCOMPARE(gatesText(gatesModel()), QStringLiteral("Start:0/--- 1:1/ 2:2/ Finish:9/"));
    QCOMPARE(slotsText(lastApplied()), slotsText(tmpl()));

    // Shuttle: the same ids; back to 2 gates the finish moves down.
    widget<QRadioButton>("radioButton_RunType_ShuttleRun")->click();
    // Shrinking a shuttle run to two gates moves the finish id 9 down into slot 1.
    setSpin("spinBox_NrOfStations", 2);
    QCOMPARE(slotsText(tmpl()), QStringLiteral("0/-1 9/-1"));
}

void TestTemplateEditor::idsStayDistinctThroughOneGate()
{
    // Typed ids 3 and 0; one gate takes id 0, so the old slot 1 would share it.
    setSpin("spinBox_NrOfStations", 3);
    QStandardItemModel* model = gatesModel();
    model->setData(model->index(0, 0), 3, Qt::EditRole);
    model->setData(model->index(0, 1), 0, Qt::EditRole);
    QCOMPARE(slotsText(tmpl()), QStringLiteral("3/-1 0/-1 9/-1"));
    // Going to one gate forces id 0 on the single gate.
    setSpin("spinBox_NrOfStations", 1);
    QCOMPARE(tmpl().gateId(0), 0);

    // Back at three gates, the run type is still lap, which has no finish, so the ids are 0, 1 and
    // 2 and slot 0 keeps the lap distance.
    setSpin("spinBox_NrOfStations", 3);
    const int nLap = widget<QSpinBox>("spinBox_LapRun_LapDistance")->value();
    QCOMPARE(slotsText(tmpl()), QStringLiteral("0/%1 1/-1 2/-1").arg(nLap));
    QCOMPARE(slotsText(lastApplied()), slotsText(tmpl()));
}

void TestTemplateEditor::distancesSetTheTotal()
{
    setSpin("spinBox_NrOfStations", 3);
    QStandardItemModel* model = gatesModel();
    model->setData(model->index(1, 1), QStringLiteral("30"));
    QCOMPARE(tmpl().distance(0), 30);
    // The total is computed only once every segment is known: 30 alone leaves it at 0, and 30 + 40
    // gives 70.
    QCOMPARE(tmpl().totalDistance, 0); // a segment is still missing
    model->setData(model->index(1, 2), QStringLiteral("40"));
    QCOMPARE(tmpl().distance(1), 40);
    QCOMPARE(tmpl().totalDistance, 70);
    QCOMPARE(widget<QSpinBox>("spinBox_TotalDistance")->value(), 70);
    QCOMPARE(lastApplied().totalDistance, 70);

    // A blank cell brings the template's value back.
    model->setData(model->index(1, 2), QStringLiteral(" "));
    // QTRY_COMPARE lets the event loop run until the restored value shows in the cell.
    QTRY_COMPARE(gatesText(model), QStringLiteral("Start:0/--- 1:1/30 Finish:9/40"));
    QCOMPARE(tmpl().distance(1), 40);
}

void TestTemplateEditor::totalFillsTheMissingDistance()
{
    // Two gates: the only segment takes the total.
    finishSpin("spinBox_TotalDistance", 100);
    QCOMPARE(tmpl().distance(0), 100);
    QCOMPARE(gatesText(gatesModel()), QStringLiteral("Start:0/--- Finish:9/100"));
    QCOMPARE(lastApplied().distance(0), 100);

    // Three gates, one segment known: the other becomes the remainder.
    setSpin("spinBox_NrOfStations", 3);
    QStandardItemModel* model = gatesModel();
    model->setData(model->index(1, 1), QStringLiteral("30"));
    QCOMPARE(tmpl().distance(1), -1);
    // With one segment of 30 known and a total of 100, the missing one becomes 100 - 30 = 70.
    finishSpin("spinBox_TotalDistance", 100);
    QCOMPARE(slotsText(tmpl()), QStringLiteral("0/30 1/70 9/-1"));
    QCOMPARE(gatesText(model), QStringLiteral("Start:0/--- 1:1/30 Finish:9/70"));

    // The same total again fills nothing: no application, not edited.
    pApplied->clear();
    pServices->pState->reset();
    // An unchanged total fills nothing, so nothing is applied and the training stays unedited.
    finishSpin("spinBox_TotalDistance", 100);
    QVERIFY(pApplied->isEmpty());
    QVERIFY(!pServices->pState->isEdit());
}

void TestTemplateEditor::gateIdCells()
{
    setSpin("spinBox_NrOfStations", 3);
    QStandardItemModel* model = gatesModel();
    pApplied->clear();
    // Row 0 holds the ids; setting column 1 to 5 changes gate 1's id and applies it.
    model->setData(model->index(0, 1), 5, Qt::EditRole);
    QCOMPARE(tmpl().gateId(1), 5);
    QCOMPARE(lastApplied().gateId(1), 5);

    // Another gate's id or one outside 0..9 is put back.
    model->setData(model->index(0, 1), 9, Qt::EditRole);
    QTRY_COMPARE(model->index(0, 1).data().toInt(), 5);
    model->setData(model->index(0, 1), 10, Qt::EditRole);
    QTRY_COMPARE(model->index(0, 1).data().toInt(), 5);
    QCOMPARE(slotsText(tmpl()), QStringLiteral("0/-1 5/-1 9/-1"));
}

void TestTemplateEditor::runTypeQuestion()
{
    giveTrainingARun();
    QRadioButton* shuttle = widget<QRadioButton>("radioButton_RunType_ShuttleRun");
    pApplied->clear();
    pServices->pState->reset();

    // With a measured run present, the run-type change asks first. "No" puts the common run back,
    // applies nothing, and keeps the run.
    pAnswerer->answer(QStringLiteral("No"));
    shuttle->click();
    QCOMPARE(pAnswerer->seen().size(), 1);
    QVERIFY(widget<QRadioButton>("radioButton_RunType_CommonRun")->isChecked());
    QCOMPARE(tmpl().runType, Training::RunType_Common);
    QVERIFY(pApplied->isEmpty());
    QVERIFY(!pServices->pState->isEdit());
    QCOMPARE(TrainingPlayersHandler::existing()->totalRunCount(), 1);

    // "Yes" switches to shuttle, applies it, drops the measured run (count 0), and marks the
    // training as edited.
    pAnswerer->answer(QStringLiteral("Yes"));
    shuttle->click();
    QCOMPARE(tmpl().runType, Training::RunType_Shuttle);
    QCOMPARE(lastApplied().runType, Training::RunType_Shuttle);
    QCOMPARE(TrainingPlayersHandler::existing()->totalRunCount(), 0);
    QVERIFY(pServices->pState->isEdit());
}

void TestTemplateEditor::saveWithUnsavedRuns_data()
{
    QTest::addColumn<bool>("trainingSaved");
    QTest::newRow("training saved: a new training begins") << true;
    QTest::newRow("training not saved: it stays") << false;
}

void TestTemplateEditor::saveWithUnsavedRuns()
{
    QFETCH(bool, trainingSaved);
    // The save writes into this directory, so it has to exist.
    QVERIFY(QDir().mkpath(SystemPreferencies::instance()->templatesDir()));
    giveTrainingARun();
    auto* name = widget<QLineEdit>("lineEdit_Name");
    name->setText(QStringLiteral("Sprint"));
    emit name->editingFinished();
    // The state is reset and then set to edited, so that the checks below reflect only what the
    // save does.
    pServices->pState->reset();
    pServices->pState->setEdited(true);
    int nAsked = 0;
    // The saver is the editor's hook for saving the training first; the counter proves it is
    // called exactly once.
    editor()->setTrainingSaver([&]() {
        ++nAsked;
        return trainingSaved;
    });

    pAnswerer->answer(QStringLiteral("Yes"));
    // The slot is invoked by name; invokeMethod returns false if no such slot exists, which
    // QVERIFY catches.
    QVERIFY(QMetaObject::invokeMethod(editor(), "onSaveButtonClicked_slot"));
    QCOMPARE(nAsked, 1);
    // "Sprint" is made only of letters, so the file name is unchanged apart from .tmpl.
    QVERIFY(QFileInfo::exists(SystemPreferencies::instance()->templatesDir() + QStringLiteral("/Sprint.tmpl")));
    // The template is saved either way; the measured run is lost only after the
    // training was saved.
    QCOMPARE(pServices->pState->stateFlags().bClear, trainingSaved);
    QCOMPARE(pServices->pState->isEdit(), !trainingSaved);
}

void TestTemplateEditor::lapDistanceGivesTheTotal()
{
    setSpin("spinBox_NrOfStations", 1);
    setSpin("spinBox_LapRun_NrOfLaps", 99);
    finishSpin("spinBox_LapRun_LapDistance", 9999);
    // Total = lap distance x laps = 9999 x 99 = 989901, shown in the label because a lap run hides
    // the total spin box.
    QCOMPARE(tmpl().totalDistance, 9999 * 99);
    QCOMPARE(widget<QLabel>("label_TotalDistanceValue")->text(), QString::number(9999 * 99));
    QCOMPARE(tmpl().distance(0), 9999);
    QCOMPARE(lastApplied().totalDistance, 9999 * 99);

    // The one distance cell is the lap distance.
    QStandardItemModel* model = gatesModel();
    // In a one-gate lap run, column 0's distance cell feeds the lap distance, giving 400 x 99 =
    // 39600.
    model->setData(model->index(1, 0), QStringLiteral("400"));
    QCOMPARE(widget<QSpinBox>("spinBox_LapRun_LapDistance")->value(), 400);
    QCOMPARE(tmpl().totalDistance, 400 * 99);
}

void TestTemplateEditor::restTimeAndAudioStart()
{
    QCheckBox* audio = widget<QCheckBox>("checkBox_AudioStart");
    // At a rest of 2 s the audio start box appears, still unchecked.
    setSpin("spinBox_RestTime_sec", 2);
    QVERIFY(!audio->isHidden());
    QVERIFY(!audio->isChecked());
    audio->click();
    QVERIFY(tmpl().audioEnabled);
    QVERIFY(lastApplied().audioEnabled);

    setSpin("spinBox_RestTime_min", 1);
    // 1 min + 2 s gives 62, and the box stays checked.
    QCOMPARE(tmpl().restTime, 62);
    QVERIFY(audio->isChecked());

    setSpin("spinBox_RestTime_min", 0);
    // At a rest of 1 s the box is hidden and unchecked, and the applied template loses audio
    // start.
    setSpin("spinBox_RestTime_sec", 1);
    QVERIFY(audio->isHidden());
    QVERIFY(!audio->isChecked());
    QVERIFY(!tmpl().audioEnabled);
    QCOMPARE(lastApplied().restTime, 1);
    QVERIFY(!lastApplied().audioEnabled);

    // A template with audio start but too short a rest loses it when shown.
    TemplateParams t = lapTemplate(400, 1);
    t.setRestTime(1);
    t.setAudioEnabled(true);
    QCOMPARE(editor()->setTemplate(t), Result::Done);
    QVERIFY(!tmpl().audioEnabled);
    QVERIFY(audio->isHidden());
}

void TestTemplateEditor::tempoCells()
{
    setSpin("spinBox_NrOfRuns", 3);
    widget<QCheckBox>("checkBox_AllowTempo")->setChecked(true);
    QTableWidget* table = widget<QTableWidget>("tableWidget_Tempo");
    QVERIFY(!table->isHidden());
    QCOMPARE(table->columnCount(), 3);
    QCOMPARE(table->verticalHeaderItem(0)->text(), QStringLiteral("Speed [m/s]"));

    struct Step {
        int column;
        const char* typed;
        const char* shown;
        float stored; // -1: no tempo
    };
    // Each step types into one cell of row 0. Invalid input ("abc", "0", "-1") puts back the last
    // good value, shown in its short form "10". An empty cell removes the tempo. Large values are
    // kept as typed.
    const Step steps[] = {
        {0, "7.5", "7.5", 7.5f},   {1, "10.0", "10.0", 10.0f}, {1, "abc", "10", 10.0f},
        {1, "0", "10", 10.0f},     {1, "-1", "10", 10.0f},     {0, "", "", -1.0f},
        {2, "1234567", "1234567", 1234567.0f},
    };
    for (const Step& step : steps) {
        table->item(0, step.column)->setText(QLatin1String(step.typed));
        QCOMPARE(table->item(0, step.column)->text(), QLatin1String(step.shown));
        // stored starts at -1, so a column without a tempo compares equal to the expected -1.
        float stored = -1.0f;
        tmpl().tempo(static_cast<uint>(step.column), stored);
        QCOMPARE(stored, step.stored);
    }
    QVERIFY(pServices->pState->isEdit());
    float applied = 0.0f;
    // The last application has no tempo for column 0 (it was cleared) and 10 for column 1.
    QVERIFY(!lastApplied().tempo(0, applied));
    QVERIFY(lastApplied().tempo(1, applied));
    QCOMPARE(applied, 10.0f);

    // A rebuild shows the stored values in their short form.
    setSpin("spinBox_NrOfRuns", 4);
    QCOMPARE(table->item(0, 1)->text(), QStringLiteral("10"));
    QCOMPARE(table->item(0, 2)->text(), QStringLiteral("1.23457e+06"));

    widget<QCheckBox>("checkBox_AllowTempo")->setChecked(false);
    QVERIFY(table->isHidden());
    QVERIFY(tmpl().tempo(1, applied)); // kept while hidden
}

void TestTemplateEditor::lastRunHasNoTempo()
{
    // With 250 runs the table has 250 columns; only the final column, index 249, is read-only.
    setSpin("spinBox_NrOfRuns", 250);
    widget<QCheckBox>("checkBox_AllowTempo")->setChecked(true);
    QTableWidget* table = widget<QTableWidget>("tableWidget_Tempo");
    QCOMPARE(table->columnCount(), 250);
    QVERIFY(table->item(0, 248)->flags() & Qt::ItemIsEditable);
    QVERIFY(!(table->item(0, 249)->flags() & Qt::ItemIsEditable));
}

void TestTemplateEditor::fillingFromATemplate()
{
    // A lap total that is no multiple of the laps comes back as lap x laps.
    TemplateParams t = lapTemplate(1001, 2);
    t.setGateId(0, 4);
    t.setRestTime(125);
    t.setTempoEnabled(true);
    t.setTempo(1, 6.5f);
    pApplied->clear();
    QCOMPARE(editor()->setTemplate(t), Result::Done);

    QCOMPARE(widget<QLineEdit>("lineEdit_Name")->text(), QStringLiteral("Track"));
    QCOMPARE(widget<QSpinBox>("spinBox_NrOfStations")->value(), 1);
    QCOMPARE(widget<QSpinBox>("spinBox_LapRun_LapDistance")->value(), 500);
    QCOMPARE(widget<QSpinBox>("spinBox_LapRun_NrOfLaps")->value(), 2);
    QCOMPARE(widget<QSpinBox>("spinBox_RestTime_min")->value(), 2);
    QCOMPARE(widget<QSpinBox>("spinBox_RestTime_sec")->value(), 5);
    QVERIFY(widget<QRadioButton>("radioButton_StartType_Flying")->isChecked());
    QVERIFY(widget<QRadioButton>("radioButton_RunType_Lap")->isChecked());
    QVERIFY(widget<QRadioButton>("radioButton_RunType_CommonRun")->isHidden());
    QCOMPARE(widget<QLabel>("label_TotalDistanceValue")->text(), QStringLiteral("1000"));
    QCOMPARE(widget<QTableWidget>("tableWidget_Tempo")->item(0, 1)->text(), QStringLiteral("6.5"));
    QCOMPARE(gatesText(gatesModel()), QStringLiteral("Start / Finish:4/500"));
    // The gate id is the template's own, not a default.
    QCOMPARE(tmpl().gateId(0), 4);
    QCOMPARE(tmpl().totalDistance, 1000);
    QVERIFY(!pApplied->isEmpty());
    QCOMPARE(lastApplied().totalDistance, 1000);
    QCOMPARE(lastApplied().name, QStringLiteral("Track"));
    // Filling from a template is not a user edit, and it leaves the state unlocked.
    QVERIFY(!pServices->pState->isEdit());
    QVERIFY(!pServices->pState->isLocked());

    // Back to a two-gate common template: both choices return.
    TemplateParams c;
    c.setName(QStringLiteral("Dash"));
    c.setNrOfStation(2);
    c.setGateId(0, 3);
    c.setGateId(1, 9);
    c.setDistance(0, 60);
    c.setTotalDistance(60);
    c.setRunType(Training::RunType_Common);
    c.setStartType(Training::StartType_Normal);
    c.setNrOfRuns(1);
    QCOMPARE(editor()->setTemplate(c), Result::Done);
    QVERIFY(!widget<QRadioButton>("radioButton_RunType_CommonRun")->isHidden());
    QVERIFY(widget<QSpinBox>("spinBox_LapRun_LapDistance")->isHidden());
    QCOMPARE(widget<QSpinBox>("spinBox_TotalDistance")->value(), 60);
    // A two-gate common template brings back the run-type choices and the total spin box, showing
    // its 60 under the finish column.
    QCOMPARE(gatesText(gatesModel()), QStringLiteral("Start:3/--- Finish:9/60"));
}

void TestTemplateEditor::fillingRefusesUnusableTemplates_data()
{
    QTest::addColumn<int>("nStations");
    QTest::addColumn<int>("eStart");
    QTest::addColumn<int>("eRun");
    // Each row breaks one rule the tests hold elsewhere: 1 to 10 gates, set start and run types, a
    // single gate only as a lap run, and at most nine gates for a lap run.
    QTest::newRow("no gates") << 0 << 0 << 0;
    QTest::newRow("eleven gates") << 11 << 0 << 0;
    QTest::newRow("unset start type") << 3 << -1 << 0;
    QTest::newRow("unset run type") << 3 << 0 << -1;
    QTest::newRow("one gate, common run") << 1 << 0 << 0;
    QTest::newRow("one gate, shuttle run") << 1 << 1 << 1;
    QTest::newRow("ten gates, lap run") << 10 << 0 << 2;
}

void TestTemplateEditor::fillingRefusesUnusableTemplates()
{
    QFETCH(int, nStations);
    QFETCH(int, eStart);
    QFETCH(int, eRun);
    // Six runs are set first, so a refused template can be seen to leave this value alone.
    setSpin("spinBox_NrOfRuns", 6);
    const TemplateParams before = tmpl();
    pApplied->clear();

    TemplateParams t;
    t.setName(QStringLiteral("Broken"));
    t.nrOfStation = nStations;
    t.startType = static_cast<Training::TStartType>(eStart);
    t.runType = static_cast<Training::TRunType>(eRun);
    t.nrOfRuns = 2;
    // A refused template returns Failed, is logged with its gate count, and leaves the editor, the
    // applications and the lock as they were.
    QCOMPARE(editor()->setTemplate(t), Result::Failed);
    QUENDAL_VERIFY_LOGGED(*pWorkDir, {QStringLiteral("template Broken refused: %1 gates").arg(nStations)});
    QCOMPARE(tmpl().name, before.name);
    QCOMPARE(tmpl().nrOfRuns, 6);
    QCOMPARE(slotsText(tmpl()), slotsText(before));
    QVERIFY(pApplied->isEmpty());
    QVERIFY(!pServices->pState->isLocked());
}

void TestTemplateEditor::fillingClampsAndCleans()
{
    TemplateParams t = lapTemplate(400, 1);
    // Characters other than letters and digits are removed from the name, giving "Sprint30x".
    t.name = QStringLiteral("../Sprint:*30/x");
    t.nrOfRuns = 999;
    t.lapRunNrOfLaps = 500;
    t.restTime = 100000;
    // Out-of-range values are clamped: runs 999 to 250, laps 500 to 99, and a rest of 100000 s to
    // 99 min 59 s = 5999.
    QCOMPARE(editor()->setTemplate(t), Result::Done);
    QCOMPARE(tmpl().name, QStringLiteral("Sprint30x"));
    QCOMPARE(widget<QLineEdit>("lineEdit_Name")->text(), QStringLiteral("Sprint30x"));
    QCOMPARE(tmpl().nrOfRuns, 250);
    QCOMPARE(widget<QSpinBox>("spinBox_NrOfRuns")->value(), 250);
    QCOMPARE(tmpl().lapRunNrOfLaps, 99);
    QCOMPARE(tmpl().restTime, 99 * 60 + 59);
    QCOMPARE(lastApplied().nrOfRuns, 250);
}

// QTEST_MAIN creates the application object and runs each private slot as a test; the moc include
// serves the Q_OBJECT class defined in this file.
QTEST_MAIN(TestTemplateEditor)
#include "tst_templateeditor.moc"
