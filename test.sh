#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
# Every clone shares the compiler cache: paths are hashed relative to the source folder.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-true}"
scripts/deps.sh
build=${BUILD_DIR:-build}
options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
# SANITIZE=1: everything built with clang's address and undefined-behaviour sanitizers, in build-asan/.
if [ -n "${SANITIZE:-}" ]; then
  build=${BUILD_DIR:-build-asan}
  options+=(-DPAMMARO_SANITIZE=ON)
fi
cmake -S . -B "$build" -G Ninja "${options[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)"
cd "$build"
# Tests labelled gl need a display; the rest run without one.
ctest --output-on-failure -j"$(nproc)" -LE gl
if [ -n "$(ctest -N -L gl | grep 'Test *#')" ]; then
  # -noreset: the server would otherwise reset whenever its last client goes, failing a test that connects then.
  # At most eight at once: the play tests each drive a whole game, and more of them at a time starve their frames.
  gl_jobs=$(( $(nproc) < 8 ? $(nproc) : 8 ))
  xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" ctest --output-on-failure -j"$gl_jobs" -L gl
fi
