#!/bin/sh
# runCompilerFuzz.sh <source folder> <build folder>: builds the compiler's fuzz target with clang and runs it
# for a bounded time; exit 77 (skipped) without clang.
set -e
FUZZ_SECONDS=${FUZZ_SECONDS:-30}
command -v clang++ >/dev/null 2>&1 || { echo "clang++ not found: skipped"; exit 77; }
cmake -S "$1" -B "$2" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DPAMMARO_FUZZ=ON -DPAMMARO_TESTS=OFF -DPAMMARO_BENCH=OFF >/dev/null
cmake --build "$2" --target fuzz_compiler
corpus="$2/fuzz-compiler-corpus"
mkdir -p "$corpus"
cp "$1"/data-src/scripts/*.def "$1"/data-src/scripts/*/*.def "$corpus"/ 2>/dev/null || true
exec "$2/fuzz/fuzz_compiler" -max_total_time="$FUZZ_SECONDS" -timeout=10 -rss_limit_mb=2048 -close_fd_mask=3 "$corpus"
