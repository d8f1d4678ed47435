#!/usr/bin/env bash
# Runs every benchmark of a build once, with short round counts, and fails when
# one of them reports a ratio past its guard ("guard <name>: <ratio>x, at most
# <limit>x  PAST ITS GUARD") or does not finish. A benchmark past a guard runs a
# second time before it fails: a regression is past it both times, a machine
# busy for a moment seldom is.
#   scripts/bench.sh [build folder]   (default build-release)
set -uo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="$(cd "${1:-$ROOT/build-release}" && pwd)"
# The start-up is measured in a real X server: scripts/test.sh exports the
# offscreen platform for the tests, which would draw both windows without one.
XVFB=(env QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1600x1000x24")
# name, then its arguments (short counts: rounds or seconds)
RUNS=(
    "bench_persons_load 3"
    "bench_engine 2"
    "bench_training 2"
    "bench_events_read 2"
    "bench_log 3"
    "bench_resttick 20"
    "bench_picture 20"
    "bench_portwatch 2"
    "bench_linkstall 3"
    "bench_startup 3"
    "bench_passageassignment 3"
)
# Microseconds some task of the machine waited for a core (the kernel's pressure
# stall information), empty without it.
stall_us() {
    sed -n 's/^some .* total=\([0-9]*\)$/\1/p' /proc/pressure/cpu 2>/dev/null
}
failed=()
warned=()
for run in "${RUNS[@]}"; do
    read -r name args <<<"$run"
    command=("$BUILD/bench/$name")
    [ "$name" = bench_startup ] && command=("${XVFB[@]}" "$BUILD/bench/$name")
    busy=0
    for attempt in 1 2; do
        [ $attempt -eq 1 ] && echo "== $name $args" || echo "== $name $args (second run)"
        stall0="$(stall_us)"
        start=$(date +%s%N)
        # Each in a folder of its own, away from the build.
        output="$(cd "$(mktemp -d)" && timeout 300 "${command[@]}" $args 2>/dev/null)"
        status=$?
        stall1="$(stall_us)"
        wall_us=$(( ($(date +%s%N) - start) / 1000 + 1 ))
        # Some guards hold a figure against a fixed budget (a serial frame): on
        # a machine where tasks waited for a core a tenth of the run or more,
        # such a figure says more of the machine than of the code.
        if [ -n "$stall0" ] && [ -n "$stall1" ] && [ $(( (stall1 - stall0) * 10 )) -ge "$wall_us" ]; then
            busy=$(( busy + 1 ))
        fi
        grep -E '^guard ' <<<"$output"
        if [ $status -eq 0 ] && grep -q '^guard ' <<<"$output"; then
            break
        fi
        echo "$output" | grep -v '^guard ' | tail -n 20
        if [ $attempt -eq 2 ]; then
            # Past a guard both times with the machine busy both times: a
            # warning; a run alone on a quiet machine tells. A crash or a hang
            # (no guard printed) fails whatever the load.
            if [ $status -eq 3 ] && [ $busy -eq 2 ]; then
                warned+=("$name")
            else
                failed+=("$name (exit $status)")
            fi
        fi
    done
done
if [ ${#warned[@]} -gt 0 ]; then
    echo "WARNING: past a guard with the machine busy both times (run scripts/bench.sh alone on a quiet machine): ${warned[*]}" >&2
fi
if [ ${#failed[@]} -gt 0 ]; then
    echo "benchmarks past a guard or failed: ${failed[*]}" >&2
    exit 1
fi
echo "every benchmark within its guards"
