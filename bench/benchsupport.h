// What the benchmark programs share: the best and the median of the rounds, their
// command-line counts and their temporary working folder.
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace bench {

struct Figures
{
    double best = 0;
    double median = 0;
};

inline Figures summarize(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return {values.front(), values[values.size() / 2]};
}

inline double msSince(const QElapsedTimer& timer)
{
    return timer.nsecsElapsed() / 1e6;
}

// The count given as argument `index` (the rounds, the seconds, ...), `fallback`
// when there is none; never below `minimum`.
inline int countArgument(int argc, char** argv, int fallback, int minimum = 1, int index = 1)
{
    return std::max(minimum, argc > index ? QString::fromLocal8Bit(argv[index]).toInt() : fallback);
}

// Runs the event loop until fDone holds or nMs have passed; whether it holds.
inline bool waitFor(const std::function<bool()>& fDone, int nMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!fDone() && timer.elapsed() < nMs) {
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return fDone();
}

// Starts the receiver-emulator tool of the same build with the given arguments;
// the path of its pseudo-terminal, empty (said on stderr) when it did not start.
inline QString startEmulator(QProcess& emulator, const QStringList& lArguments)
{
    const QString tool = QCoreApplication::applicationDirPath() + QStringLiteral("/../tools/receiver-emulator");
    emulator.start(tool, lArguments);
    if (!emulator.waitForStarted(5000) || !emulator.waitForReadyRead(5000)) {
        std::fprintf(stderr, "cannot start %s\n", qPrintable(tool));
        return QString();
    }
    return QString::fromLocal8Bit(emulator.readLine()).trimmed();
}

// Makes `temp` the current folder, so that the program's relative paths land
// there; says so when it cannot.
inline bool enterTemporaryFolder(const QTemporaryDir& temp)
{
    if (temp.isValid() && QDir::setCurrent(temp.path()))
        return true;
    std::fprintf(stderr, "cannot use a temporary folder\n");
    return false;
}

// The opening of a benchmark program: its application object, the count given
// as first argument (the rounds, the seconds, ...) and a temporary folder made
// current, so that the program's relative paths land there.
template <typename Application>
struct Program
{
    Program(int& argc, char** argv, int fallbackCount)
        : app(argc, argv)
        , count(countArgument(argc, argv, fallbackCount))
        , inFolder(enterTemporaryFolder(folder))
    {
    }

    // False (said on stderr) when there is no temporary folder to work in.
    bool ready() const { return inFolder; }

    Application app;
    const int count;
    QTemporaryDir folder;

private:
    const bool inFolder;
};

// A guard on the ratio of a figure to its floor: printed as
// "guard <name>: <ratio>x, at most <limit>x", marked when past its limit, and
// then guardsExitCode() fails the program (scripts/bench.sh runs them all).
// A limit is set well above the ratio measured, for a machine busy with other work.
inline int& guardsPast()
{
    static int count = 0;
    return count;
}

inline void guard(const char* name, double figure, double floor, double limit)
{
    const double ratio = floor > 0 ? figure / floor : (figure > 0 ? 1e9 : 1.0);
    const bool past = !(ratio <= limit);
    std::printf("guard %s: %.3gx, at most %.3gx%s\n", name, ratio, limit, past ? "  PAST ITS GUARD" : "");
    if (past)
        ++guardsPast();
}

inline int guardsExitCode()
{
    std::fflush(stdout);
    return guardsPast() > 0 ? 3 : 0;
}

// A widgets benchmark draws off screen unless a platform is named.
inline void preferOffscreenPlatform()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

} // namespace bench
