#pragma once

#include <QString>
#include <QStringList>

// Runs a program as a child whose file changes are watched (the renames and
// deletions of its main thread), and kills it with SIGKILL at one of them
// before the change is made, as a kill or a power cut between two steps would
// stop it. Counting begins once the child deletes a file named kCutMarker
// (which need not exist), so that its start-up does not count. Linux on
// x86-64 only; elsewhere isSupported() says why not.
namespace SyscallCut {

constexpr const char* kCutMarker = "cut-counting-starts-here";

struct TResult
{
    bool bStarted = false; // false: the child could not be started or traced
    bool bKilled = false; // killed at the change asked for
    int nExitCode = -1; // when it ran to its end
    QString sChange; // the change it was killed at: "rename a -> b", "unlink a"
};

bool isSupported(QString* pReason = nullptr);

// Runs the program with the arguments and kills it at its nCutAt-th change
// (counted from 1) after the marker; a child that makes fewer runs to its end.
TResult run(const QString& sProgram, const QStringList& lArguments, int nCutAt);

} // namespace SyscallCut
