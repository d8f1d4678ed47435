/*
 * Runs a program as a traced child and kills it at the entry of a chosen file change, so that
 * change is never made. The child stops at each system call entry and return; at entries,
 * changeOf() reads the registers and the child's memory to describe renames and removals. Counting
 * starts after the removal of a path ending in kCutMarker, and the nCutAt-th change after it is
 * killed and reported. Builds other than Linux x86-64 report no support.
 */
#include "syscallcut.h"

#include <QByteArray>
#include <QFileInfo>
#include <QProcessEnvironment>

#include <vector>

#if defined(__linux__) && defined(__x86_64__)
// The register names used below are those of x86-64 Linux, so tracing is built only there.
#define QUENDAL_SYSCALL_CUT 1
#include <csignal>
#include <cerrno>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace SyscallCut {

#ifdef QUENDAL_SYSCALL_CUT

namespace {

QByteArray readString(pid_t pid, unsigned long long address)
{
    QByteArray text;
    for (int i = 0; i < 4096 / int(sizeof(long)); ++i) {
        // A peeked word may itself be -1, so errno, cleared first, is what tells a failed read
        // apart from data.
        errno = 0;
        const long word = ::ptrace(PTRACE_PEEKDATA, pid, reinterpret_cast<void*>(address + i * sizeof(long)), nullptr);
        if (errno != 0)
            break;
        const char* bytes = reinterpret_cast<const char*>(&word);
        for (size_t k = 0; k < sizeof(long); ++k) {
            if (bytes[k] == '\0')
                return text;
            text.append(bytes[k]);
        }
    }
    return text;
}

// The file change the system call is about to make; empty for any other call.
QString changeOf(pid_t pid, const user_regs_struct& regs)
{
    const auto path = [pid](unsigned long long address) { return QString::fromLocal8Bit(readString(pid, address)); };
    // orig_rax keeps the call number at entry. Arguments follow the x86-64 order rdi, rsi, rdx,
    // r10.
    switch (regs.orig_rax) {
    case SYS_rename:
        return QStringLiteral("rename %1 -> %2").arg(path(regs.rdi), path(regs.rsi));
    case SYS_renameat:
    case SYS_renameat2:
        // renameat(olddirfd, oldpath, newdirfd, newpath) takes its paths as the second and fourth
        // arguments, which are shown as passed, whether relative or not.
        return QStringLiteral("rename %1 -> %2").arg(path(regs.rsi), path(regs.r10));
    case SYS_unlink:
    case SYS_rmdir:
        return QStringLiteral("unlink %1").arg(path(regs.rdi));
    case SYS_unlinkat:
        return QStringLiteral("unlink %1").arg(path(regs.rsi));
    default:
        return QString();
    }
}

} // namespace

bool isSupported(QString* pReason)
{
    Q_UNUSED(pReason)
    return true;
}

TResult run(const QString& sProgram, const QStringList& lArguments, int nCutAt)
{
    TResult result;
    // Everything the child needs is made before the fork: after it, only exec.
    std::vector<QByteArray> lArgs{QFileInfo(sProgram).absoluteFilePath().toLocal8Bit()};
    for (const QString& argument : lArguments)
        lArgs.push_back(argument.toLocal8Bit());
    // The leak checker traces the process at its exit, which a traced process cannot allow.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString asan = environment.value(QStringLiteral("ASAN_OPTIONS"));
    // Existing options are kept, with detect_leaks=0 appended after a ':'.
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       (asan.isEmpty() ? QString() : asan + QLatin1Char(':')) + QStringLiteral("detect_leaks=0"));
    std::vector<QByteArray> lEnv;
    for (const QString& entry : environment.toStringList())
        lEnv.push_back(entry.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& a : lArgs)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (QByteArray& e : lEnv)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid < 0)
        return result;
    // The child asks to be traced, then stops with SIGTRAP once execve() succeeds. A failed exec
    // exits with 127, which the check below treats as not started.
    if (pid == 0) {
        ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    int status = 0;
    // Stopped at its exec.
    if (::waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status)) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        return result;
    }
    ::ptrace(PTRACE_SETOPTIONS, pid, nullptr, reinterpret_cast<void*>(PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL));
    result.bStarted = true;
    bool bCounting = false;
    bool bInCall = false; // stops come at the entry of a call and at its return
    int nChanges = 0;
    int nSignal = 0;
    for (;;) {
        // Resumes the child to the next call entry or return, delivering any signal held back from
        // the previous stop.
        if (::ptrace(PTRACE_SYSCALL, pid, nullptr, reinterpret_cast<void*>(static_cast<long>(nSignal))) != 0)
            break;
        nSignal = 0;
        if (::waitpid(pid, &status, 0) != pid)
            break;
        if (WIFEXITED(status)) {
            result.nExitCode = WEXITSTATUS(status);
            return result;
        }
        if (WIFSIGNALED(status))
            return result;
        if (!WIFSTOPPED(status))
            continue;
        if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
            // A signal of its own is delivered as it came; the trap of an exec
            // (a runtime that starts itself again) is the tracer's.
            nSignal = WSTOPSIG(status) == SIGTRAP ? 0 : WSTOPSIG(status);
            continue;
        }
        // Only entry stops are examined, so the kill lands before the kernel makes the change.
        bInCall = !bInCall;
        if (!bInCall)
            continue;
        user_regs_struct regs{};
        if (::ptrace(PTRACE_GETREGS, pid, nullptr, &regs) != 0)
            continue;
        const QString change = changeOf(pid, regs);
        if (change.isEmpty())
            continue;
        if (!bCounting) {
            // The marker removal itself is not counted. With nCutAt 2, suppose a rename (1) and
            // then an unlink (2) follow it: the child dies at the unlink, and sChange names that
            // unlink. An nCutAt of 0 or less never matches.
            bCounting = change.startsWith(QLatin1String("unlink")) && change.endsWith(QLatin1String(kCutMarker));
            continue;
        }
        if (++nChanges == nCutAt) {
            // Killed at the entry of the call: the change is never made.
            result.sChange = change;
            result.bKilled = true;
            ::kill(pid, SIGKILL);
            while (::waitpid(pid, &status, 0) == pid && !WIFEXITED(status) && !WIFSIGNALED(status)) {
            }
            return result;
        }
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return result;
}

#else

bool isSupported(QString* pReason)
{
    if (pReason)
        *pReason = QStringLiteral("killing a child at a system call is done on Linux x86-64 only");
    return false;
}

TResult run(const QString&, const QStringList&, int)
{
    return TResult();
}

#endif

} // namespace SyscallCut
