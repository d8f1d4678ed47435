// Start-up of the whole program with a large persons database, to the first
// drawn pixels of the main window, each start in a process of its own (as a
// trainer starts it: loading the libraries and the platform included).
//
// Prints, best and median of the rounds:
//   - the floor: a program that only shows a bare QMainWindow of the same size;
//   - the program (ApplicationHandler) with 2000 persons in 50 groups;
//   - the same persons when each names a group that groups.grp lacks (each
//     person "losing" a membership at start-up);
//   - the program with no person at all: what the window itself costs.
// Beside the whole start, the part from building the program's objects to the
// first paint. A start is timed to the moment its first frame is drawn, also
// when the program draws it before its construction has returned. Each start
// gets freshly written folders, so nothing one start writes reaches the next.
//
// Usage: bench_startup [rounds] [persons]   (default 5 rounds, 2000 persons)
// Build it in a release folder and run it on a real X server (the window
// system's part of a start counts), e.g.
//   cmake -S . -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF
//   cmake --build build-rel --target bench_startup
//   xvfb-run -a -s "-screen 0 1600x1000x24" build-rel/bench/bench_startup

#include "applicationhandler.h"
#include "mainwindow.h"
#include "player.h"
#include "playergroup.h"
#include "resultcodes.h"

#include "benchdata.h"
#include "benchsupport.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QMainWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <vector>

namespace {

constexpr int kClubs = 5;
constexpr int kSquadsPerClub = 10;
constexpr uint32_t kLostGroupId = 999999; // named by persons, absent from groups.grp

// Writes groups.grp and the person files below `folder` (the program's
// default paths, relative to its working folder).
bool writeData(const QString& folder, int persons, bool loseMembership)
{
    const QString playersDir = folder + QStringLiteral("/data/players");
    if (!QDir().mkpath(playersDir))
        return false;
    PlayerGroup root(QString(), nullptr, 0);
    QList<uint32_t> squads;
    if (!bench::addClubs(root, kClubs, kSquadsPerClub, squads))
        return false;
    if (root.saveGroupsFile(playersDir + QStringLiteral("/groups.grp")) != Status::Success)
        return false;
    for (int i = 0; i < persons; ++i) {
        Player p(0);
        p.nID = 0x10000u + static_cast<uint32_t>(i) * 37u;
        p.sSurname = QStringLiteral("Surname%1").arg(i);
        p.sName = QStringLiteral("Name%1").arg(i % 97);
        p.sSport = QStringLiteral("Athletics");
        p.sNote_Personal = QStringLiteral("personal note of person %1").arg(i);
        p.setHeightCm(160 + i % 40);
        p.setGroupMembership(squads.at(i % squads.size()), true);
        if (loseMembership)
            p.setGroupMembership(kLostGroupId, true);
        if (p.writeFile(p.makeFileName(playersDir, QString::fromLatin1(Player::kFileExtension))) != Status::Success)
            return false;
    }
    return true;
}

// Monotonic clock shared by every process of this machine, in ms.
double nowMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Notes the moment the watched window's first frame is on the screen: the
// note is queued at its first paint, so it runs after that frame has been
// drawn and flushed. The program may draw that frame while it is still being
// built (and go on working after it): the note is taken then, not when the
// construction returns.
class FirstPaint : public QObject
{
public:
    explicit FirstPaint(QEventLoop* loop) : pLoop(loop) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!bSeen && event->type() == QEvent::Paint && watched->isWidgetType()
            && qobject_cast<QMainWindow*>(static_cast<QWidget*>(watched)->window())) {
            bSeen = true;
            QTimer::singleShot(0, pLoop, [this] {
                paintedMs = nowMs();
                pLoop->quit();
            });
        }
        return false;
    }
    bool bSeen = false;
    double paintedMs = 0;

private:
    QEventLoop* pLoop;
};

// Runs `start` (which shows a main window) and returns the moment of that
// window's first frame; `ownMs` gets the time from the call of `start` to it.
template <typename Start>
double firstFrameAt(Start start, double& ownMs)
{
    QEventLoop loop;
    FirstPaint watch(&loop);
    qApp->installEventFilter(&watch);
    const double startedMs = nowMs();
    start();
    while (watch.paintedMs == 0)
        loop.exec();
    qApp->removeEventFilter(&watch);
    ownMs = watch.paintedMs - startedMs;
    return watch.paintedMs;
}

struct Case
{
    const char* name;
    const char* mode; // of the child
    bool lose;
    bool noPersons;
    std::vector<double> wallMs;
    std::vector<double> ownMs;
};

// The child: shows the bare window or builds the program in the current
// folder, and prints the moment of the first frame and the time from the
// start of that work to it.
int runChild(int argc, char** argv, const QString& mode, const QSize& size)
{
    QApplication app(argc, argv);
    double ownMs = 0;
    double at = 0;
    if (mode == QLatin1String("bare")) {
        at = firstFrameAt(
            [&] {
                auto* bare = new QMainWindow;
                bare->resize(size);
                bare->show();
            },
            ownMs);
    } else {
        at = firstFrameAt([] { new ApplicationHandler(nullptr); }, ownMs);
    }
    std::printf("painted %.3f %.3f\n", at, ownMs);
    std::fflush(stdout);
    std::_Exit(0); // the teardown is not part of a start
}

// Starts the child and returns the wall time from its start to its first frame.
bool timeChild(const QStringList& args, const QString& folder, double& wallMs, double& ownMs)
{
    QProcess child;
    child.setWorkingDirectory(folder);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const double startedMs = nowMs();
    child.start(QCoreApplication::applicationFilePath(), args);
    QByteArray out;
    while (!out.contains('\n')) {
        if (!child.waitForReadyRead(600000))
            return false;
        out += child.readAllStandardOutput();
    }
    child.waitForFinished();
    const QList<QByteArray> words = out.trimmed().split(' ');
    if (words.size() != 3 || words.at(0) != "painted")
        return false;
    wallMs = words.at(1).toDouble() - startedMs;
    ownMs = words.at(2).toDouble();
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // The window size of the program at its first start (1580x907 here).
    const QSize size(1580, 907);
    Q_INIT_RESOURCE(resources);
    if (argc > 2 && qstrcmp(argv[1], "--child") == 0)
        return runChild(argc, argv, QString::fromLatin1(argv[2]), size);

    QCoreApplication app(argc, argv);
    const int rounds = bench::countArgument(argc, argv, 5);
    const int persons = bench::countArgument(argc, argv, 2000, 1, 2);

    // The program writes only inside its current folder: the data is made there.
    QTemporaryDir temp;
    if (!bench::enterTemporaryFolder(temp))
        return 1;
    Case cases[] = {{"bare QMainWindow (floor)", "bare", false, false, {}, {}},
                    {"program, normal", "app", false, false, {}, {}},
                    {"program, each losing one", "app", true, false, {}, {}},
                    {"program, no persons", "app", false, true, {}, {}}};
    int folder = 0;
    // Round 0 warms the file cache up and is not counted.
    for (int r = 0; r <= rounds; ++r) {
        for (Case& c : cases) {
            const QString dir = temp.filePath(QStringLiteral("run%1").arg(folder++));
            if (!writeData(dir, c.noPersons ? 0 : persons, c.lose)) {
                std::fprintf(stderr, "cannot write the data into %s\n", qPrintable(dir));
                return 1;
            }
            double wall = 0;
            double own = 0;
            if (!timeChild({QStringLiteral("--child"), QString::fromLatin1(c.mode)}, dir, wall, own)) {
                std::fprintf(stderr, "the %s start did not report its first paint\n", c.name);
                return 1;
            }
            if (r > 0) {
                c.wallMs.push_back(wall);
                c.ownMs.push_back(own);
            }
        }
    }

    std::printf("start-up to the first drawn main window (%dx%d), %d persons in %d groups, %d rounds (best / median)\n",
                size.width(), size.height(), persons, kClubs * kSquadsPerClub, rounds);
    std::printf("  %-26s %21s %7s %25s\n", "", "process start, ms", "", "objects built to paint, ms");
    const double floor = bench::summarize(cases[0].wallMs).best;
    for (const Case& c : cases) {
        const bench::Figures wall = bench::summarize(c.wallMs);
        const bench::Figures own = bench::summarize(c.ownMs);
        std::printf("  %-26s %9.1f / %9.1f %6.2fx %11.1f / %11.1f\n", c.name, wall.best, wall.median,
                    wall.best / floor, own.best, own.median);
    }
    std::printf("  goals: program / floor <= 1.5x; losing one / normal <= 2x (here %.2fx)\n",
                bench::summarize(cases[2].wallMs).best / bench::summarize(cases[1].wallMs).best);
    bench::guard("start-up: program / bare window (best)", bench::summarize(cases[1].wallMs).best, floor, 6.5);
    bench::guard("start-up: each losing one / normal (best)", bench::summarize(cases[2].wallMs).best,
                 bench::summarize(cases[1].wallMs).best, 3.5);
    return bench::guardsExitCode();
}
