#!/usr/bin/env bash
# Installs what is missing, builds and runs every test offscreen.
#   scripts/test.sh            Debug build with the address and undefined-behaviour sanitizers (build-tests)
#   scripts/test.sh --release  the same suite in a plain RelWithDebInfo build (build-release): other
#                              timing, no sanitizer slowing it down, so races and hangs show differently
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
case "${1:-}" in
    "") BUILD="$ROOT/build-tests"
        CONFIG=(-DCMAKE_BUILD_TYPE=Debug -DQUENDAL_SANITIZE=ON) ;;
    --release) BUILD="$ROOT/build-release"
        CONFIG=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUENDAL_SANITIZE=OFF) ;;
    *) echo "usage: $0 [--release]" >&2; exit 2 ;;
esac
"$ROOT/scripts/install-deps.sh" --tests
cmake -S "$ROOT" -B "$BUILD" -G Ninja "${CONFIG[@]}" -DBUILD_TESTING=ON
cmake --build "$BUILD"
cd "$BUILD"
export QT_QPA_PLATFORM=offscreen
ctest --output-on-failure -j "$(nproc)"
