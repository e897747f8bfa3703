#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer, then runs each for a while.
#   tools/fuzz.sh [SECONDS [TARGET...]]     default: 600 seconds, every target
# A finding is saved under fuzz/findings/TARGET/; copy it into fuzz/corpus/TARGET/
# once fixed, and the normal test run replays it from then on.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$here/build-fuzz"
seconds=${1:-600}
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(reader strtoint hive unit export palette)

if [ ! -f "$build/CMakeCache.txt" ]; then
    CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCCP_FUZZ=ON -DCCP_BUILD_TESTS=OFF -DCCP_BUILD_BENCH=OFF >/dev/null
fi
cmake --build "$build" --target "${targets[@]/#/fuzz_}"

for t in "${targets[@]}"; do
    work="$build/corpus/$t"
    findings="$here/fuzz/findings/$t"
    mkdir -p "$work" "$findings"
    echo "== fuzz_$t for ${seconds}s"
    # New inputs go to the working corpus; the committed seeds are read only.
    "$build/fuzz/fuzz_$t" "$work" "$here/fuzz/corpus/$t" -max_total_time="$seconds" \
        -artifact_prefix="$findings/" -print_final_stats=1 2>&1 | grep -E '^#[0-9]+.*(DONE|cov)|stat::|ERROR|SUMMARY' | tail -8
done
