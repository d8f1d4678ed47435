#!/usr/bin/env bash
# Installs what is missing, builds with the address and undefined-behaviour
# sanitizers, and runs every test offscreen.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
"$ROOT/scripts/install-deps.sh" --tests
BUILD="$ROOT/build-tests"
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUENDAL_SANITIZE=ON -DBUILD_TESTING=ON
cmake --build "$BUILD"
cd "$BUILD"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=fast_unwind_on_malloc=0
export LSAN_OPTIONS="suppressions=$ROOT/tests/lsan.supp"
ctest --output-on-failure -j "$(nproc)"
