#!/usr/bin/env bash
# Builds the benchmarks (optimised) and runs them; each kept-reading row stands
# beside its direct-reading baseline in the same run.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$here/build-bench"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCCP_BUILD_BENCH=ON \
    -DCCP_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target parser_bench sound_bench scale_bench palette_bench mechanism_bench \
    hostile_bench
"$build/bench/parser_bench" --benchmark_min_time=0.2 "$@"
"$build/bench/scale_bench" --benchmark_min_time=0.5 "$@"
"$build/bench/palette_bench" --benchmark_min_time=1 "$@"
"$build/bench/hostile_bench" --benchmark_min_time=0.5 "$@"
"$build/bench/mechanism_bench" --benchmark_min_time=1 --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true "$@"
# The click is timed against a real X clipboard where Xvfb is at hand.
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
    xvfb-run -a "$build/bench/sound_bench" --benchmark_min_time=0.2 "$@"
else
    "$build/bench/sound_bench" --benchmark_min_time=0.2 "$@"
fi
