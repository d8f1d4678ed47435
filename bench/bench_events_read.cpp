// Reading one large events group from a training file (EventsGroup::readXml).
//
// Builds "EventsGroup" elements of 10k to 80k events in start order, as the
// program writes them (gaps, with some events touching the previous one), and
// times the read of each beside its floor: the same elements' attributes read
// into a plain list. The read should grow linearly: 8x the events in at most
// about 8x the time.
//
// Usage: bench_events_read [rounds]   (default 3; the best round is printed)
// Build it in a release folder for meaningful figures, e.g.
//   cmake -S . -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
//   cmake --build build-rel --target bench_events_read && build-rel/bench/bench_events_read

#include "eventsgroup.h"
#include "resultcodes.h"

#include "benchsupport.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QDomElement>

#include <cstdio>
#include <vector>

namespace {

QDomElement buildGroup(QDomDocument& doc, int nEvents)
{
    QDomElement group = doc.createElement(QStringLiteral("EventsGroup"));
    doc.appendChild(group);
    QDomElement details = doc.createElement(QStringLiteral("Details"));
    details.setAttribute(QStringLiteral("ID"), 7);
    details.setAttribute(QStringLiteral("Finished"), 1);
    group.appendChild(details);
    QDomElement events = doc.createElement(QStringLiteral("Events"));
    quint32 start = 100000;
    for (int i = 0; i < nEvents; ++i) {
        const quint32 duration = 5 + (i * 7919u) % 40;
        QDomElement event = doc.createElement(QStringLiteral("Event"));
        event.setAttribute(QStringLiteral("StartTime"), QString::number(start));
        event.setAttribute(QStringLiteral("Duration"), QString::number(duration));
        events.appendChild(event);
        // Every tenth event touches the next one (they merge); the others leave a gap.
        start += duration + (i % 10 == 0 ? 0 : 3 + i % 17);
    }
    group.appendChild(events);
    return group;
}

// The floor: the same attributes read into a list, nothing ordered or merged.
int readAttributesOnly(const QDomElement& group, std::vector<TSensorEvent>& out)
{
    out.clear();
    const QDomElement events = group.firstChildElement(QStringLiteral("Events"));
    for (QDomElement e = events.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        out.emplace_back(e.attribute(QStringLiteral("StartTime")).toUInt(),
                         e.attribute(QStringLiteral("Duration")).toUInt());
    return static_cast<int>(out.size());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = bench::countArgument(argc, argv, 3);
    const int sizes[] = {10000, 20000, 40000, 80000};

    std::printf("EventsGroup::readXml of one group, best of %d rounds; own = read - floor (ordering, merging, edges)\n",
                rounds);
    std::printf("  %8s %10s %10s %10s %11s   %-34s\n", "events", "read ms", "floor ms", "own ms", "read/floor",
                "growth vs 10k: read / floor / own");
    double first = 0;
    double firstFloor = 0;
    double firstOwn = 0;
    bool ok = true;
    for (int n : sizes) {
        QDomDocument doc;
        const QDomElement group = buildGroup(doc, n);
        std::vector<double> readMs, floorMs;
        for (int r = 0; r < rounds; ++r) {
            std::vector<TSensorEvent> plain;
            QElapsedTimer timer;
            timer.start();
            readAttributesOnly(group, plain);
            floorMs.push_back(bench::msSince(timer));

            EventsGroup read;
            timer.restart();
            ok = ok && read.readXml(group) == Status::Success;
            readMs.push_back(bench::msSince(timer));
        }
        const double best = bench::summarize(readMs).best;
        const double floor = bench::summarize(floorMs).best;
        const double own = std::max(best - floor, 0.001);
        if (first == 0) {
            first = best;
            firstFloor = floor;
            firstOwn = own;
        }
        std::printf("  %8d %10.1f %10.1f %10.1f %10.1fx   %5.1fx / %5.1fx / %5.1fx (goal <= ~%dx)\n", n, best, floor,
                    own, best / floor, best / first, floor / firstFloor, own / firstOwn, n / sizes[0]);
        const QByteArray name = QByteArray("events read: ") + QByteArray::number(n) + " events / floor";
        bench::guard(name.constData(), best, floor, 6.0);
    }
    return ok ? bench::guardsExitCode() : 1;
}
