// Processing cost of a long training in the GUI thread: 50 persons x 20 runs over
// a common course of 6 gates. Every station reports every 200 ms (master time,
// simulated); the reports go through the station handler (stations, events
// groups) to the persons handler (runs, starts, finishes, rest, beeps), exactly as
// the link delivers them. After each finished run the results are recomputed the
// way the results table and the leaderboard refill: every person, every run.
//
// Prints the processing time per station message and per finished run, and the
// ratio of the per-message time to the ~14 ms between two frames of the serial
// line (19200 baud, 28-byte frames).
//
// Usage: bench_engine [rounds]   (default 3; the best and the median round are printed)
// Build it in a release folder for meaningful figures, e.g.
//   cmake -S . -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
//   cmake --build build-rel --target bench_engine && build-rel/bench/bench_engine

#include "benchdata.h"
#include "benchsupport.h"
#include "groupplayercombidlist.h"
#include "player.h"
#include "runtesthelpers.h"
#include "stationframes.h"
#include "stationhandler.h"
#include "stationreportbuilder.h"
#include "trainingplayershandler.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

namespace {

constexpr int kPersons = 50;
constexpr int kRunsEach = 20;
constexpr int kGates = 6;
constexpr quint32 kReportPeriodMs = 200;
constexpr quint32 kGateGapMs = 1200;   // between two gates of a run
constexpr quint32 kRunGapMs = 3000;    // from one run's finish to the next start
constexpr double kFrameIntervalUs = 28.0 * 10.0 / 19200.0 * 1e6; // ~14.6 ms

struct Round
{
    double messageUs = 0;     // per station message, without the results refill
    double groupMessageUs = 0; // per message that completed an events group (a passage)
    double worstMessageUs = 0;
    double worstFinishUs = 0; // the slowest message that finished a run
    int groupMessages = 0;
    double refillUs = 0;      // per finished run, the views' recomputation
    int messages = 0;
    int runs = 0;
    double checksum = 0;      // keeps the recomputation from being optimised away
};

TemplateParams courseTemplate()
{
    TemplateParams t = runtest::makeTemplate(Training::RunType_Common, Training::StartType_Flying, kGates);
    for (int i = 0; i < kGates - 1; ++i)
        t.setDistance(uint(i), 10);
    t.setTotalDistance(10 * (kGates - 1));
    t.setNrOfRuns(kRunsEach);
    t.setRestTime(3);
    t.setAudioEnabled(true);
    t.setTempoEnabled(true);
    for (int i = 0; i < kRunsEach; ++i)
        t.setTempo(uint(i), 8.0f);
    return t;
}

// What the results table and the leaderboard read on a refill.
double refillViews(const TrainingPlayersHandler* h)
{
    double sum = 0;
    for (int row = 0; row < h->playerCount(); ++row) {
        const TrainingPlayerItem* p = h->playerItem(row);
        for (int r = 0; r < p->runCount(); ++r) {
            int duration = 0;
            double speed = 0;
            int rest = 0;
            QList<int> times;
            QList<float> speeds;
            if (RunResults::runTime(p, r, duration))
                sum += duration;
            if (h->results().playerRunSpeed(p, r, speed))
                sum += speed;
            if (p->getRunRestTime(r, rest))
                sum += rest;
            h->results().playerRunSplitTimes(p, r, TableValues::Individuals, times);
            h->results().playerRunSplitSpeeds(p, r, TableValues::Individuals, speeds);
            for (int t : times)
                sum += t;
            for (float s : speeds)
                sum += s;
        }
        int average = 0, best = 0, bestIndex = 0;
        double averageSpeed = 0;
        if (RunResults::averageRunTime(p, average))
            sum += average;
        if (RunResults::bestRunTime(p, best, bestIndex))
            sum += best + bestIndex;
        if (h->results().averageSpeed(p, averageSpeed))
            sum += averageSpeed;
    }
    return sum;
}

Round runOnce(const QList<uint32_t>& personIds, uint32_t groupId)
{
    Round round;
    quint32 now = 100000;
    StationHandler* stations = StationHandler::instance();
    stations->setMasterClock([&now](quint32& t) {
        t = now;
        return true;
    });
    TrainingPlayersHandler* persons = TrainingPlayersHandler::instance();
    persons->setStationHandler(stations);
    QObject::connect(stations, &StationHandler::onStationTimeEvent_signal, persons,
                     &TrainingPlayersHandler::onStationTimeEvent_slot);
    QObject::connect(persons, &TrainingPlayersHandler::onStationBeep_signal, stations,
                     &StationHandler::onStationBeep_slot);
    QObject::connect(persons, &TrainingPlayersHandler::onStationBeep_CancelAll_signal, stations,
                     &StationHandler::onStationBeep_CancelAll_slot);
    bool finished = false;
    bool grouped = false;
    QObject::connect(stations, &StationHandler::onStationTimeEvent_signal, persons,
                     [&grouped]() { grouped = true; });
    QObject::connect(persons, &TrainingPlayersHandler::onFinishMeassurement_signal, persons,
                     [&finished](uint) { finished = true; });

    const TemplateParams course = courseTemplate();
    stations->createStations(course);
    persons->setTemplate(course, true);
    GroupPlayerCombIdList selection;
    for (uint32_t id : personIds)
        selection.addPlayer(groupId, id);
    persons->setPlayers(selection, false);
    persons->onConnectionStateChange_slot(Training::ReceivingOK);
    persons->startMeassuring();
    persons->selectPlayerRun(personIds.first(), -1);

    std::map<quint8, StationReportBuilder> builders;
    for (int g = 0; g < kGates; ++g)
        builders.emplace(quint8(11 + g), StationReportBuilder(quint8(11 + g), now));

    // Every person runs once per round of the table, twenty rounds.
    quint32 t = now + 1000;
    for (int r = 0; r < kRunsEach; ++r) {
        for (int p = 0; p < kPersons; ++p) {
            const quint32 jitter = quint32((p * 37 + r * 11) % 300);
            for (int g = 0; g < kGates; ++g)
                builders.at(quint8(11 + g)).addPassage({ { t + quint32(g) * (kGateGapMs + jitter), 60 + quint32(g) } });
            t += quint32(kGates - 1) * (kGateGapMs + jitter) + kRunGapMs;
        }
    }
    const quint32 end = t + 5 * kReportPeriodMs;

    QElapsedTimer messageTimer;
    qint64 messageNs = 0;
    qint64 refillNs = 0;
    qint64 groupNs = 0;
    for (; now <= end; now += kReportPeriodMs) {
        for (auto& station : builders) {
            const ser_com_messages::TMessage message = stationframes::stationDataFrame(station.second.reportAt(now));
            finished = false;
            grouped = false;
            messageTimer.start();
            stations->onRF_MessageReceived_slot(message);
            const qint64 ns = messageTimer.nsecsElapsed();
            messageNs += ns;
            ++round.messages;
            round.worstMessageUs = std::max(round.worstMessageUs, ns / 1e3);
            if (grouped) {
                groupNs += ns;
                ++round.groupMessages;
            }
            if (finished) {
                round.worstFinishUs = std::max(round.worstFinishUs, ns / 1e3);
                messageTimer.start();
                round.checksum += refillViews(persons);
                refillNs += messageTimer.nsecsElapsed();
                ++round.runs;
                // The trainer picks the next runner in the table (not timed).
                persons->selectPlayerRun(personIds.at(round.runs % kPersons), -1);
            }
        }
    }
    round.messageUs = messageNs / 1e3 / round.messages;
    round.groupMessageUs = round.groupMessages ? groupNs / 1e3 / round.groupMessages : 0;
    round.refillUs = round.runs ? refillNs / 1e3 / round.runs : 0;
    if (persons->totalRunCount() != kPersons * kRunsEach)
        std::fprintf(stderr, "warning: %d runs measured, %d expected\n", persons->totalRunCount(),
                     kPersons * kRunsEach);

    delete persons;
    delete stations;
    return round;
}

} // namespace

int main(int argc, char** argv)
{
    // The persons database is an iGui controller: a widgets application.
    bench::preferOffscreenPlatform();
    bench::Program<QApplication> program(argc, argv, 3);
    if (!program.ready())
        return 1;
    bench::PersonsServices services;
    PlayersDatabase* database = services.database;
    if (!database->addGroup(0, QStringLiteral("Squad")) || database->groupById(0)->pChildren.isEmpty()) {
        std::fprintf(stderr, "cannot create the group\n");
        return 1;
    }
    const uint32_t groupId = database->groupById(0)->pChildren.first()->nID;
    QList<uint32_t> personIds;
    for (int i = 0; i < kPersons; ++i) {
        Player* player = new Player(0u); // the database keeps a new record
        player->setSurname(QStringLiteral("Runner%1").arg(i, 2, 10, QLatin1Char('0')));
        player->setName(QStringLiteral("N"));
        player->setGroupMembership(groupId, true);
        database->savePlayer(player);
        personIds.append(player->nID);
    }

    std::vector<double> messageUs, groupUs, worstUs, worstFinishUs, refillUs;
    Round last;
    for (int r = 0; r < program.count; ++r) {
        last = runOnce(personIds, groupId);
        messageUs.push_back(last.messageUs);
        groupUs.push_back(last.groupMessageUs);
        worstUs.push_back(last.worstMessageUs);
        worstFinishUs.push_back(last.worstFinishUs);
        refillUs.push_back(last.refillUs);
    }
    std::printf("training: %d persons x %d runs over %d gates; %d station messages, %d finished runs per round\n",
                kPersons, kRunsEach, kGates, last.messages, last.runs);
    const bench::Figures message = bench::summarize(messageUs);
    const bench::Figures group = bench::summarize(groupUs);
    const bench::Figures worst = bench::summarize(worstUs);
    const bench::Figures worstFinish = bench::summarize(worstFinishUs);
    const bench::Figures refill = bench::summarize(refillUs);
    std::printf("per station message (all):            best %9.2f us  median %9.2f us  (target < 50 us)\n",
                message.best, message.median);
    std::printf("per message with a passage (%d a round): best %9.2f us  median %9.2f us\n", last.groupMessages,
                group.best, group.median);
    std::printf("slowest single message:               best %9.2f us  median %9.2f us\n", worst.best, worst.median);
    std::printf("slowest message that finished a run:  best %9.2f us  median %9.2f us\n", worstFinish.best,
                worstFinish.median);
    std::printf("per finished run, views' refill of %d persons: best %9.2f us  median %9.2f us\n", kPersons,
                refill.best, refill.median);
    std::printf("frame interval %.0f us: headroom per message %.0fx, per message with a passage %.0fx, "
                "refill after a run %.1fx\n",
                kFrameIntervalUs, kFrameIntervalUs / message.median, kFrameIntervalUs / group.median,
                kFrameIntervalUs / refill.median);
    std::printf("(checksum %.0f)\n", last.checksum);
    // The floor here is the time the serial line leaves between two frames.
    bench::guard("engine: station message (median) / frame interval", message.median, kFrameIntervalUs, 0.00015);
    bench::guard("engine: message with a passage (median) / frame interval", group.median, kFrameIntervalUs, 0.0011);
    bench::guard("engine: views' refill after a run (median) / frame interval", refill.median, kFrameIntervalUs, 0.15);
    return bench::guardsExitCode();
}
