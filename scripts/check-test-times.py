#!/usr/bin/env python3
"""Names every CTest entry of a build that took longer than 30 s in its last run.

An entry must take at most 30 s alone; in the last run it shared the machine
with the other entries (and whatever else ran), so each one named is run again
alone (ctest -j1). Past the limit alone too, less the time its processes waited
for a core (other work on the machine), is a failure: split the entry
(add_split_test in tests/CMakeLists.txt) or make it faster. Past it only in the
full run, or alone only with those waits, is a warning: a busy machine must not
fail CI by timing alone, and the slow entry is still seen.

  scripts/check-test-times.py [build folder]   (default: the current folder)
      --limit S     the limit alone, in seconds (default 30)
      --budget S    the reruns stop once they took that long (default 300): on
                    a loaded machine many entries are past the limit, and
                    running them all again would make CI longer still
      --times FILE  "<entry> <seconds>" lines instead of the last run's log, to
                    try the check itself: a quick entry at 45 s is a warning,
                    and with --limit 0.1 a real entry fails alone
Exit status 1 when an entry is past the limit alone, 0 otherwise.
"""
import argparse
import os
import re
import resource
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ET

# Busy: a task of the machine waited for a core a tenth of the rerun's time or more.
BUSY_STALL = 0.10


def last_run_times(build):
    """Entry -> seconds, from the log CTest writes of its last run."""
    times = {}
    name = None
    with open(os.path.join(build, "Testing", "Temporary", "LastTest.log"), errors="replace") as log:
        for line in log:
            m = re.match(r"^\d+/\d+ Test: (\S+)$", line)
            if m:
                name = m.group(1)
                continue
            m = re.match(r"^Test time =\s*([0-9.]+) sec$", line)
            if m and name:
                times[name] = float(m.group(1))
                name = None
    return times


def fake_times(path):
    times = {}
    with open(path) as f:
        for line in f:
            if line.strip() and not line.startswith("#"):
                name, seconds = line.split()
                times[name] = float(seconds)
    return times


def cpu_stall_us():
    """Microseconds that some task of the machine waited for a core (Linux
    pressure stall information); None without it."""
    try:
        with open("/proc/pressure/cpu") as f:
            return int(re.search(r"^some .* total=(\d+)$", f.read(), re.M).group(1))
    except (OSError, AttributeError):
        return None


def tree_run_delays(pid, delays):
    """Adds the time each thread of the process tree under pid has waited for a
    core so far (its run delay, in seconds) to delays, by thread."""
    try:
        tids = os.listdir("/proc/%d/task" % pid)
    except OSError:
        return
    for tid in tids:
        try:
            with open("/proc/%d/task/%s/schedstat" % (pid, tid)) as f:
                delays[(pid, tid)] = int(f.read().split()[1]) / 1e9
            with open("/proc/%d/task/%s/children" % (pid, tid)) as f:
                children = f.read().split()
        except (OSError, IndexError, ValueError):
            continue
        for child in children:
            tree_run_delays(int(child), delays)


def rerun_alone(build, name):
    """(the entry's time, its time less what it waited for a core, whether it
    passed, the processor time of the rerun, whether the machine was busy)"""
    with tempfile.TemporaryDirectory() as tmp:
        junit = os.path.join(tmp, "alone.xml")
        stall0, wall0 = cpu_stall_us(), time.monotonic()
        usage0 = resource.getrusage(resource.RUSAGE_CHILDREN)
        # A fixture the entry needs runs before it; its own time is the one read.
        ctest = subprocess.Popen(["ctest", "-R", "^%s$" % re.escape(name), "-j1", "--output-on-failure",
                                  "--output-junit", junit], cwd=build)
        # On a loaded machine the entry also waits for a core: that wait is no
        # part of its time alone. Threads are sampled until they end, so a wait
        # missed makes the estimate longer, never shorter.
        delays = {}
        while ctest.poll() is None:
            tree_run_delays(ctest.pid, delays)
            time.sleep(0.05)
        usage1 = resource.getrusage(resource.RUSAGE_CHILDREN)
        stall1, wall1 = cpu_stall_us(), time.monotonic()
        seconds = None
        try:
            for case in ET.parse(junit).getroot().iter("testcase"):
                if case.get("name") == name:
                    seconds = float(case.get("time"))
        except (OSError, ET.ParseError):
            pass
    wall = max(wall1 - wall0, 1e-3)
    cpu = (usage1.ru_utime - usage0.ru_utime) + (usage1.ru_stime - usage0.ru_stime)
    busy = stall0 is None or stall1 is None or (stall1 - stall0) / 1e6 / wall > BUSY_STALL
    alone = None
    if seconds is not None:
        alone = seconds - sum(delays.values())
        if busy:
            # Cores shared with other work (a hyper-thread's sibling, the
            # caches, the memory bus) also run slower: three sanitizer suites at
            # once on eight cores gave an entry that computes twice its
            # processor time alone. Up to two and a half times slower, then: an
            # entry that waits on real time keeps its time, one that computes is
            # told only on a quiet machine.
            alone -= cpu * 0.6
    return seconds, alone, ctest.returncode == 0, cpu, busy


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build", nargs="?", default=".")
    parser.add_argument("--limit", type=float, default=30.0)
    parser.add_argument("--budget", type=float, default=300.0)
    parser.add_argument("--times")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    times = fake_times(args.times) if args.times else last_run_times(build)
    if not times:
        print("check-test-times: no entry times found in %s" % build, file=sys.stderr)
        return 1
    slow = sorted((t, n) for n, t in times.items() if t > args.limit)
    print("check-test-times: %d entries, %d past %g s in the last run" % (len(times), len(slow), args.limit))
    failed, warned = [], []
    started = time.monotonic()
    for loaded, name in reversed(slow):
        if time.monotonic() - started > args.budget:
            warned.append("%s: %.1f s with the other entries, not run again alone: the reruns took their %g s"
                          % (name, loaded, args.budget))
            continue
        print("check-test-times: %s took %.1f s, past %g s: run again alone" % (name, loaded, args.limit),
              flush=True)
        seconds, alone, passed, cpu, busy = rerun_alone(build, name)
        figures = "%.1f s with the other entries, %.1f s alone (%.1f s of it not waiting for a core%s), " \
                  "%.1f s of processor time" % (loaded, seconds or 0, alone or 0, ", machine busy" if busy else "", cpu)
        if not passed or seconds is None:
            failed.append("%s failed when run again alone" % name)
        elif seconds <= args.limit:
            warned.append("%s: %s: past %g s only under load" % (name, figures, args.limit))
        elif alone <= args.limit:
            warned.append("%s: %s: past %g s alone, but the machine was too busy to tell: run it alone on a "
                          "quiet machine" % (name, figures, args.limit))
        else:
            failed.append("%s: %s: past %g s alone: split it (add_split_test) or make it faster"
                          % (name, figures, args.limit))
    for line in warned:
        print("check-test-times: WARNING " + line)
    for line in failed:
        print("check-test-times: FAILED " + line)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
