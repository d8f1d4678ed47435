// Cost of one rest-clock tick in the GUI thread with the results table on screen:
// 10, 50 and 200 persons, 20 run blocks each, every person resting after 19
// finished runs. The table is wired to the persons handler by the composition
// root's own rows; a tick is the persons handler's rest slot with the
// table answering inside the call.
//
// The floor is the same tick done the simplest way: the persons handler counts
// with no view listening, then the rest cell of each resting person is given its
// new text and colour on the item already there.
//
// Also printed: the finish of a run (the message that ends a person's 20th run)
// with the table listening against the persons handler alone.
//
// Usage: bench_resttick [ticks]   (default 40 per size; best and median printed)
// Build it in a release folder, e.g.
//   cmake -S . -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF
//   cmake --build build-rel --target bench_resttick && build-rel/bench/bench_resttick

#include "benchdata.h"
#include "benchsupport.h"
#include "componentwiring.h"
#include "eventsgroup.h"
#include "groupplayercombidlist.h"
#include "helpers.h"
#include "player.h"
#include "playergroup.h"
#include "playerstable.h"
#include "runtesthelpers.h"
#include "stationconnectionstates.h"
#include "testworkdir.h"
#include "traininghandler.h"
#include "trainingplayeritem.h"
#include "trainingplayershandler.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpacerItem>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int kRuns = 20;
constexpr int kRestSeconds = 60;

TemplateParams courseTemplate()
{
    TemplateParams t = runtest::makeTemplate(Training::RunType_Common, Training::StartType_Normal, 4);
    for (int i = 0; i < 3; ++i)
        t.setDistance(uint(i), 30);
    t.setTotalDistance(90);
    t.setNrOfRuns(kRuns);
    t.setRestTime(kRestSeconds);
    return t;
}

// The results area of the main window, laid out as its form does.
class ResultsArea : public QWidget
{
public:
    ResultsArea()
    {
        resize(1400, 900);
        auto* main = new QVBoxLayout(this);
        auto* top = new QHBoxLayout;
        main->addLayout(top);
        w.label_MeassuringStatus = new QLabel(this);
        w.label_MeassuringNote = new QLabel(this);
        w.pushButton_Meassurement_START = new QPushButton(QStringLiteral("START"), this);
        w.pushButton_Meassurement_STOP = new QPushButton(QStringLiteral("PAUSE"), this);
        w.pushButton_Meassurement_StopTest = new QPushButton(QStringLiteral("STOP TEST"), this);
        w.radioButton_TrainingTableInterim_FinalOnly = new QRadioButton(QStringLiteral("Final Only"), this);
        w.radioButton_TrainingTableInterim_Individual = new QRadioButton(QStringLiteral("Individuals"), this);
        w.radioButton_TrainingTableInterim_Sums = new QRadioButton(QStringLiteral("Sums"), this);
        w.radioButton_TrainingTableMode_Power = new QRadioButton(QStringLiteral("Power"), this);
        w.radioButton_TrainingTableMode_Speed = new QRadioButton(QStringLiteral("Speed"), this);
        w.radioButton_TrainingTableMode_Time = new QRadioButton(QStringLiteral("Time"), this);
        for (QWidget* widget : std::initializer_list<QWidget*>{
                 w.label_MeassuringStatus, w.label_MeassuringNote, w.pushButton_Meassurement_START,
                 w.pushButton_Meassurement_STOP, w.pushButton_Meassurement_StopTest})
            top->addWidget(widget);

        auto* header = new QHBoxLayout;
        main->addLayout(header);
        w.tableWidget_PlayersTable_NamesHeader = new QTableWidget(this);
        w.tableWidget_PlayersTable_DataHeader = new QTableWidget(this);
        w.horizontalSpacer_PlayersTable_Header = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
        header->addWidget(w.tableWidget_PlayersTable_NamesHeader);
        header->addWidget(w.tableWidget_PlayersTable_DataHeader);
        header->addItem(w.horizontalSpacer_PlayersTable_Header);
        w.horizontalLayout_PlayersTable_Header = header;

        auto* body = new QHBoxLayout;
        main->addLayout(body);
        auto* names = new QVBoxLayout;
        w.tableWidget_PlayersTable_Names = new QTableWidget(this);
        w.verticalSpacer_PlayersTable_Names = new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
        names->addWidget(w.tableWidget_PlayersTable_Names);
        names->addItem(w.verticalSpacer_PlayersTable_Names);
        w.verticalLayout_PlayersTable_Names = names;
        body->addLayout(names);
        w.tableWidget_PlayersTable_Data = new QTableWidget(this);
        body->addWidget(w.tableWidget_PlayersTable_Data);
    }

    PlayersTable::TWidgets w;
};

class Course
{
public:
    explicit Course(TrainingPlayersHandler* persons) : persons(persons) {}

    void feed(int position, quint32 start, quint32 duration)
    {
        EventsGroup group(groupId++);
        group.addEvent(TSensorEvent(start, duration));
        group.bFinished = true;
        persons->onStationTimeEvent_slot(station::TStationID(11), station::TStationPosition(position), &group,
                                         StationConnectionStates::allConnected());
    }

    // Start, two gates; the finish is left to the caller.
    void runToLastGate(uint id)
    {
        persons->selectPlayerRun(id, -1);
        feed(0, t, 200);
        feed(1, t + 4200, 50);
        feed(2, t + 8200, 50);
    }
    void finish() { feed(9, t + 12200, 50); t += 20000; }

private:
    TrainingPlayersHandler* persons;
    quint32 groupId = 1;
    quint32 t = 1000;
};

struct SizeFigures
{
    bench::Figures tick;
    bench::Figures engineTick;
    bench::Figures floor;
    bench::Figures finish;
    bench::Figures engineFinish;
    int resting = 0;
};

// CPU time of the calling thread in microseconds: the machine may be shared, and
// what matters is what the GUI thread itself spends.
double threadCpuUs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e6 + now.tv_nsec / 1e3;
}

bench::Figures measure(int rounds, const std::function<void()>& work)
{
    std::vector<double> values;
    for (int i = 0; i < rounds; ++i) {
        const double start = threadCpuUs();
        work();
        values.push_back(threadCpuUs() - start);
        // Paints and deferred deletions between rounds, not timed.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return bench::summarize(values);
}

SizeFigures runSize(const QList<uint>& ids, int persons, int ticks)
{
    SizeFigures figures;
    TrainingHandler* training = TrainingHandler::instance();
    TrainingPlayersHandler* engine = training->trainingPlayersHandler();
    // The rest clock moves one second per tick, as the timer's would: each tick
    // then gives every resting person a new rest to show.
    qint64 restClock = 0;
    engine->setRestClock([&restClock]() { return restClock; });
    const TemplateParams course = courseTemplate();
    training->onCreateNewTraining_slot(course);
    GroupPlayerCombIdList selection;
    for (int i = 0; i < persons; ++i)
        selection.addPlayer(0, ids.at(i));
    engine->setPlayers(selection, true);
    engine->onConnectionStateChange_slot(Training::ReceivingOK);
    engine->startMeassuring();

    // 19 finished runs each, made before any view listens.
    Course runs(engine);
    for (int r = 0; r < kRuns - 1; ++r) {
        for (int p = 0; p < persons; ++p) {
            runs.runToLastGate(ids.at(p));
            runs.finish();
        }
    }
    for (int p = 0; p < persons; ++p)
        figures.resting += engine->playerItemById(ids.at(p))->state() == TrainingPlayerItem::State_Resting;

    // The floor: the persons handler alone, then the rest cells set directly.
    figures.engineTick = measure(ticks, [engine, &restClock]() {
        restClock += 1000;
        engine->onRestTime_TimerTimeout_slot();
    });

    auto area = std::make_unique<ResultsArea>();
    auto* table = new PlayersTable(&area->w, area.get());
    ComponentWiring().connectResultsTable(engine, table);
    table->onCreateTemplate_slot(course);
    table->init();
    table->onRefresh_slot();
    area->show();
    QCoreApplication::processEvents();

    QTableWidget* data = area->w.tableWidget_PlayersTable_Data;
    const int sub = table->tableWidgets()->subColumnsPerRun();
    auto setRestCells = [engine, data, sub]() {
        for (int row = 0; row < engine->playerCount(); ++row) {
            const TrainingPlayerItem* item = engine->playerItem(row);
            int ms = 0;
            if (item->state() != TrainingPlayerItem::State_Resting || !item->lastRunRestTime(ms))
                continue;
            const int seconds = ms / 1000;
            QTableWidgetItem* cell = data->item(row, (item->runCount() - 1) * sub + 1);
            cell->setText(formatTime(seconds * 1000, false, false));
            cell->setBackground(seconds < kRestSeconds ? QColor(Qt::red).lighter(150)
                                                       : QColor(Qt::green).lighter(150));
        }
    };
    const bool blocked = engine->blockSignals(true);
    const bench::Figures engineOnly = measure(ticks, [engine, &restClock]() {
        restClock += 1000;
        engine->onRestTime_TimerTimeout_slot();
    });
    engine->blockSignals(blocked);
    const bench::Figures cellsOnly = measure(ticks, setRestCells);
    figures.floor = {engineOnly.best + cellsOnly.best, engineOnly.median + cellsOnly.median};

    figures.tick = measure(ticks, [engine, &restClock]() {
        restClock += 1000;
        engine->onRestTime_TimerTimeout_slot();
    });

    // The 20th run of the first persons: its finish, with and without the table.
    const int finishes = std::min(persons, 10);
    std::vector<double> withTable, alone;
    for (int p = 0; p < 2 * finishes; ++p) {
        const bool listening = p % 2 == 0;
        runs.runToLastGate(ids.at(p));
        const bool wasBlocked = engine->blockSignals(!listening);
        const double start = threadCpuUs();
        runs.finish();
        (listening ? withTable : alone).push_back(threadCpuUs() - start);
        engine->blockSignals(wasBlocked);
        QCoreApplication::processEvents();
    }
    figures.finish = bench::summarize(withTable);
    figures.engineFinish = bench::summarize(alone);

    area.reset();
    delete training;
    return figures;
}

} // namespace

int main(int argc, char** argv)
{
    bench::preferOffscreenPlatform();
    QApplication app(argc, argv);
    const int ticks = bench::countArgument(argc, argv, 40, 3);

    TestWorkDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "cannot use a temporary folder\n");
        return 1;
    }
    bench::PersonsServices services;
    PlayersDatabase* database = services.database;
    QList<uint> ids;
    for (int i = 0; i < 200; ++i) {
        Player* player = new Player(0u);
        player->setSurname(QStringLiteral("Runner%1").arg(i, 3, 10, QLatin1Char('0')));
        player->setName(QStringLiteral("N"));
        database->savePlayer(player);
        ids.append(player->nID);
    }

    std::printf("rest tick with the results table shown, %d run blocks, every person resting "
                "(GUI-thread CPU us; best / median of %d ticks)\n", kRuns, ticks);
    for (int persons : {10, 50, 200}) {
        const SizeFigures f = runSize(ids, persons, ticks);
        std::printf("%3d persons (%3d resting): tick %9.1f / %9.1f   floor %7.1f / %7.1f   ratio %6.1fx "
                    "(goal <= 10x)   [engine alone %6.1f]\n",
                    persons, f.resting, f.tick.best, f.tick.median, f.floor.best, f.floor.median,
                    f.tick.median / f.floor.median, f.engineTick.median);
        std::printf("             finish of a run: with the table %9.1f / %9.1f   persons handler alone "
                    "%7.1f / %7.1f\n",
                    f.finish.best, f.finish.median, f.engineFinish.best, f.engineFinish.median);
        const QByteArray name = "rest tick: " + QByteArray::number(persons) + " persons / floor (median)";
        bench::guard(name.constData(), f.tick.median, f.floor.median, 7.0);
    }
    return bench::guardsExitCode();
}
