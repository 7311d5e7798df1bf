#!/bin/sh
# runFuzz.sh build <source folder> <fuzz build folder>: builds every libFuzzer target with clang, with the demo
#   data its seeds come from.
# runFuzz.sh run <source folder> <fuzz build folder> <target>: runs fuzz_<target> for FUZZ_SECONDS from its seeds,
#   with the libFuzzer options of FUZZ_FLAGS added.
# Both exit 77 (skipped) without clang; the build runs FUZZ_BUILD_JOBS (8) jobs at once.
set -e
FUZZ_SECONDS=${FUZZ_SECONDS:-15}
FUZZ_RSS_LIMIT_MB=${FUZZ_RSS_LIMIT_MB:-2048}
command -v clang++ >/dev/null 2>&1 || { echo "clang++ not found: skipped"; exit 77; }
mode=$1 source=$2 build=$3 target=$4

if [ "$mode" = build ]; then
  # The demo data builders run under the sanitizers too; what they leak at exit is not the fuzzers' concern.
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
  cmake -S "$source" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ -DPAMMARO_FUZZ=ON -DPAMMARO_TESTS=OFF -DPAMMARO_BENCH=OFF >/dev/null
  exec cmake --build "$build" --target fuzz_targets -j "${FUZZ_BUILD_JOBS:-8}"
fi
[ "$mode" = run ] && [ -n "$target" ] || { echo "usage: $0 build|run <source> <build> [target]"; exit 2; }

media="$build/media"
launcher="$build/launcher"
seeds() {
  case $target in
    archive) ls "$media"/build/objects/*.ar "$media"/actors/*.ar ;;
    cameraShake) ls "$media"/shaking_camera_offset.ar ;;
    compiler) ls "$source"/data-src/scripts/*.def "$source"/data-src/scripts/*/*.def ;;
    degradationList) ls "$media"/objects/geoproxy_degradation.TXT ;;
    fontLayout) ls "$media"/menu/fonts/*.ar ;;
    geometry) ls "$media"/build/objects/*.ar ;;
    imageFiles) ls "$source"/fuzz/seeds/launcherPicture/*.bmp ;;
    iniFile) ls "$media"/gantrell2.ini "$media"/levels/*/misc.ini "$launcher"/launcher.Ini ;;
    langFile) ls "$media"/localization/*/lang_*.ini "$media"/localization/lang_extra.ini ;;
    launcherIni) ls "$launcher"/launcher.Ini "$launcher"/data/*.ini "$launcher"/data/Launcher.lng ;;
    launcherPicture) ls "$build"/fuzz-seeds/launcher/* ;;
    launcherSkin) ls "$build"/fuzz-seeds/launcher/*.bmp "$source"/fuzz/seeds/launcherPicture/*.bmp ;;
    level) ls "$media"/build/levels/psp/*.ar "$media"/build/objects/*.ar ;;
    meshEffect | xrefScene) ls "$media"/build/objects/*.ar ;;
    midiSong) ls "$media"/music/MusicGamesScore/*.mid ;;
    optionFile) ls "$media"/gantrell2.ini ;;
    rainSplash) ls "$media"/build/particle/fx/*.ar ;;
    dogCartLeash) ls "$media"/build/fx/DogCartSmycz2.ar ;;
    scriptCheck) ls "$source"/data-src/scripts/*/*.def ;;
    visRecords) ls "$media"/build/levels/psp/demo_vis.ar ;;
  esac
  [ -d "$source/fuzz/seeds/$target" ] && ls "$source/fuzz/seeds/$target"/* || true
}
# Undefined behaviour is a finding, as a crash is.
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
# The GL targets draw through Mesa's software rasteriser, which starts a thread per core; every leak check stops
# them all with the leak checker's tracer. Drawing on the calling thread leaves the tracer three threads to stop,
# and the runtime's guess at a pre-2.25 glibc header in front of each dynamic TLS block (wrong for this glibc, and
# able to send the tracer reading a bogus range) is not made. Leaks are still found and reported.
export LP_NUM_THREADS=${LP_NUM_THREADS:-0}
export ASAN_OPTIONS="intercept_tls_get_addr=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
# The readers take their inputs from files; on a memory file system the syncs of whole writes cost nothing.
if [ -z "$TMPDIR" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
corpus="$build/fuzz-corpus/$target"
artifacts="$build/fuzz-artifacts/$target"
mkdir -p "$corpus" "$artifacts"
seeds | while read -r seed; do cp "$seed" "$corpus/"; done
# Targets whose first bytes choose the reader take their seeds behind those bytes.
prefixed() {
  prefix=$1
  shift
  for seed in "$@"; do { printf "$prefix"; cat "$seed"; } > "$corpus/$(basename "$seed").seed"; done
}
case $target in
  isect) prefixed '\000\000\000\000\000\000\000\000\000' "$media"/build/objects/*.ar ;;
  soundInput)
    prefixed '\000' "$media"/sound/characters/pelikan/step1.wav
    prefixed '\001' "$media"/music/empty.ogg "$media"/music/menu.ogg ;;
esac
# The level start reaches a hundred thousand coverage features an input: the entropic schedule, which weighs each
# of them after every run, would take more time than the runs.
flags=
[ "$target" = level ] && flags=-entropic=0
exec "$build/fuzz/fuzz_$target" $flags -max_total_time="$FUZZ_SECONDS" -timeout=10 -error_exitcode=1 \
  -rss_limit_mb="$FUZZ_RSS_LIMIT_MB" -close_fd_mask=3 -artifact_prefix="$artifacts/" $FUZZ_FLAGS "$corpus"
