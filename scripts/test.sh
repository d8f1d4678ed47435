#!/usr/bin/env bash
# Installs what is missing, builds and runs every test offscreen. Every build turns warnings into errors.
#   scripts/test.sh            Debug build with the address and undefined-behaviour sanitizers (build-tests);
#                              the benchmarks are left out, the release build runs them
#   scripts/test.sh --release  the same suite in a plain RelWithDebInfo build (build-release): other
#                              timing, no sanitizer slowing it down, so races and hangs show differently;
#                              then every benchmark once, failing on a ratio past its guard (scripts/bench.sh)
#   scripts/test.sh --clang    the same suite in a plain Debug build made with clang 14 (build-clang): the
#                              code must compile, without a warning, with both compilers
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
DEPS=(--tests)
case "${1:-}" in
    "") BUILD="$ROOT/build-tests"
        CONFIG=(-DCMAKE_BUILD_TYPE=Debug -DQUENDAL_SANITIZE=ON -DQUENDAL_BENCH=OFF) ;;
    --release) BUILD="$ROOT/build-release"
        # Line tables are enough for a stack trace, and the full debug information
        # made the optimised compile a fifth slower.
        CONFIG=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUENDAL_SANITIZE=OFF "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG") ;;
    --clang) BUILD="$ROOT/build-clang"
        CONFIG=(-DCMAKE_BUILD_TYPE=Debug -DQUENDAL_SANITIZE=OFF -DCMAKE_CXX_COMPILER=clang++-14)
        DEPS+=(--clang) ;;
    *) echo "usage: $0 [--release | --clang]" >&2; exit 2 ;;
esac
"$ROOT/scripts/install-deps.sh" "${DEPS[@]}"
cmake -S "$ROOT" -B "$BUILD" -G Ninja "${CONFIG[@]}" -DQUENDAL_WERROR=ON -DBUILD_TESTING=ON
time cmake --build "$BUILD"
cd "$BUILD"
export QT_QPA_PLATFORM=offscreen
# Most tests wait on real time (sprints played by the emulator, saves that
# hang on purpose) and use little of a core: three per core, so that a machine
# of two cores is not idle while they wait. An entry that computes takes a
# core's three (QUENDAL_COMPUTING_TESTS in tests/CMakeLists.txt).
JOBS=$(( $(nproc) * 3 ))
[ "$JOBS" -gt 16 ] && JOBS=16
# CI runs of this project side by side on one machine share those slots: three
# sanitizer suites at once on eight cores (48 entries, load past 60) kept the
# emulator from answering the link's polls for seconds, and the link rightly
# called the receiver silent. Each test stage leaves its mark for as long as it
# runs; the stages running when this one starts split the slots between them.
MARKS="${TMPDIR:-/tmp}/quendal-test-stages-$(id -u)"
mkdir -p "$MARKS"
touch "$MARKS/$$"
trap 'rm -f "$MARKS/$$"' EXIT
# Stages started at the same moment see each other.
sleep 2
STAGES=0
for MARK in "$MARKS"/*; do
    if kill -0 "${MARK##*/}" 2>/dev/null; then
        STAGES=$(( STAGES + 1 ))
    else
        rm -f "$MARK"
    fi
done
JOBS=$(( JOBS / (STAGES > 0 ? STAGES : 1) ))
[ "$JOBS" -lt 2 ] && JOBS=2
echo "test stages on this machine: $STAGES; entries at once: $JOBS"
# Counted before the run: `ctest -N` writes an empty log over the run's.
NTOTAL=$(ctest -N | sed -n 's/^Total Tests: //p')
STATUS=0
time ctest --output-on-failure -j "$JOBS" || STATUS=$?
if [ "$STATUS" -ne 0 ]; then
    # A test program serves its serial line from its main thread: starved of a core
    # for three seconds on a crowded machine, the link rightly calls the receiver
    # silent. An entry that failed beside other work runs again, one at a time,
    # and fails CI only when it fails then too; one that passes is named. Many
    # failures at once are a broken build, not a busy machine.
    TEMP=Testing/Temporary
    FAILED=$(cut -d: -f2 "$TEMP/LastTestsFailed.log" 2>/dev/null | tr '\n' ' ')
    NFAILED=$(wc -w <<< "$FAILED")
    if [ "$NFAILED" -eq 0 ] || [ $(( NFAILED * 10 )) -gt "$NTOTAL" ]; then
        exit "$STATUS"
    fi
    echo "failed beside other work, run again one at a time: $FAILED"
    cp "$TEMP/LastTest.log" "$TEMP/LastTest-suite.log"
    time ctest --output-on-failure --rerun-failed -j 1
    # The time check reads the whole suite's times.
    mv "$TEMP/LastTest-suite.log" "$TEMP/LastTest.log"
    echo "WARNING: passed one at a time, failed beside other work: $FAILED"
fi
if [ -z "${1:-}" ]; then
    # At most 30 s alone per entry, in the slowest build: an entry past it in
    # the run above runs again alone, and fails only when past it alone too.
    time python3 "$ROOT/scripts/check-test-times.py" "$BUILD"
fi
if [ "${1:-}" = --release ]; then
    time "$ROOT/scripts/bench.sh" "$BUILD"
fi
