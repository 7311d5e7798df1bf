#!/bin/sh
# Instructions of a measured function beside its reference, counted by callgrind over one run of a benchmark each,
# for machines too busy for times: instructionRatio.sh PROGRAM FILTER MEASURED_FUNCTION REFERENCE_FUNCTION
# (patterns of the functions' names as callgrind gives them, e.g. '*registerBoxes*'; several, comma-separated, are
# counted together).
set -e
program=$1 filter=$2 measured=$3 reference=$4
out=$(mktemp -d)
count() {
  toggles=$(echo "$1" | tr ',' '\n' | sed 's/^/--toggle-collect=/')
  valgrind --tool=callgrind --callgrind-out-file="$out/cg" $toggles "$program" \
    --benchmark_filter="$filter" --benchmark_min_time=1e-9 >/dev/null 2>&1
  callgrind_annotate "$out/cg" 2>/dev/null | awk '/PROGRAM TOTALS/ { gsub(",", "", $1); print $1 }'
}
a=$(count "$measured")
b=$(count "$reference")
rm -rf "$out"
echo "$filter: $measured $a / $reference $b = $(echo "scale=3; $a / $b" | bc)"
