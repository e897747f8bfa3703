#!/usr/bin/env bash
# Builds the benchmarks (optimised) and runs them; each kept-reading row stands
# beside its direct-reading baseline in the same run.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$here/build-bench"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCCP_BUILD_BENCH=ON \
    -DCCP_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target parser_bench
"$build/bench/parser_bench" --benchmark_min_time=0.2 "$@"
