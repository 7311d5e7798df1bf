#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game on the demo data in a window.
# Options go on to the game, e.g. ./play.sh -w=1024 -h=768, ./play.sh -fs, ./play.sh -lang=de.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target VimboDwenn
exec "$build/VimboDwenn" "$@"
