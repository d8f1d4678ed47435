#!/usr/bin/env bash
# Installs what is missing, builds, and starts the application in ./run
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
"$ROOT/scripts/install-deps.sh"
cmake -S "$ROOT" -B "$ROOT/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF
# The receiver emulator is built too, for trying the application without hardware.
cmake --build "$ROOT/build" --target quendal receiver-emulator
mkdir -p "$ROOT/run"
cd "$ROOT/run"
exec "$ROOT/build/app/quendal" "$@"
