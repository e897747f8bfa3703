#!/usr/bin/env bash
# Sets up, builds and then starts the picker (run) or runs every test (test).
#   tools/dev.sh run     build and start the Corvantis Color Picker
#   tools/dev.sh test    build and run the whole test suite
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${CCP_BUILD_DIR:-$here/build}"

# Debian 12 packages the build, the picker and the tests need.
packages=(
    cmake ninja-build g++ pkg-config
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    qt6-base-dev qt6-base-dev-tools libgl-dev libxcb1-dev libxcb-xtest0-dev libwayland-dev qt6-wayland
    libasound2-dev fonts-dejavu-core fonts-liberation
    libpugixml-dev libzip-dev nlohmann-json3-dev
)
test_packages=(fp-compiler e2fsprogs mount util-linux appstream xvfb xauth)
# The Windows build of the toolkit-free tree and Wine to run its tests.
# pugixml and libzip have no MinGW packages: their Debian source is fetched
# (dpkg-dev unpacks it) and built against the MinGW zlib.
windows_packages=(g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine64
    libz-mingw-w64-dev dpkg-dev)

missing_packages() {
    local p
    for p in "$@"; do
        dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed$' ||
            printf '%s\n' "$p"
    done
}

setup() {
    local missing
    mapfile -t missing < <(missing_packages "$@")
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing missing packages: ${missing[*]}"
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        if command -v sudo >/dev/null; then
            sudo=(sudo)
        else
            echo "error: these Debian packages are missing and this user cannot install them:" >&2
            echo "  ${missing[*]}" >&2
            echo "Ask an administrator to run: apt-get install ${missing[*]}" >&2
            exit 1
        fi
    fi
    export DEBIAN_FRONTEND=noninteractive
    if ! "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null 2>&1; then
        "${sudo[@]}" apt-get update -qq &&
            "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" || {
            echo "error: could not install: ${missing[*]}" >&2
            exit 1
        }
    fi
}

# Debug information as line tables only (-g1): backtraces and a debugger's
# place in the source still work, and it compiles in about a fifth less time
# than full -g, which matters most in the two-core CI.
line_tables=(-DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG")

build() {
    if [ ! -f "$build/CMakeCache.txt" ]; then
        # The benchmarks are built by bench/run.sh, in a Release build of their own.
        cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${line_tables[@]}" \
            -DCCP_BUILD_BENCH=OFF >/dev/null
    fi
    cmake --build "$build" -j "$(nproc)"
}

# The whole suite once more, built with AddressSanitizer and
# UndefinedBehaviorSanitizer: any finding fails the run. The checks of the
# sources alone (layering, the desktop metadata) run no program of ours, so
# the first run's word on them stands.
sanitized_tests() {
    local asan="${CCP_ASAN_BUILD_DIR:-$here/build-asan}"
    if [ ! -f "$asan/CMakeCache.txt" ]; then
        cmake -S "$here" -B "$asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCCP_BUILD_BENCH=OFF \
            -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1 \
            -DCCP_SANITIZE=address,undefined >/dev/null
    fi
    cmake --build "$asan" -j "$(nproc)"
    cd "$asan"
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
        LSAN_OPTIONS=suppressions="$here/tools/lsan.supp":print_suppressions=0 \
        UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        ctest --output-on-failure -j "$(nproc)" -E '^(AppStream|Layering|LayeringCheck)$'
}

# The toolkit-free tree built for Windows (base, platform, scripts, ccs-tool
# and their tests) and tested under Wine, in a prefix of the build's own; the
# cross-checks compare with the Linux build's ccs-tool.
windows_tests() {
    local win="${CCP_WIN_BUILD_DIR:-$here/build-win}"
    "$here/tools/debian-source.sh" "$win/sources" pugixml libzip
    if [ ! -f "$win/CMakeCache.txt" ]; then
        cmake -S "$here" -B "$win" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${line_tables[@]}" \
            -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-w64-x86_64.cmake" \
            -DCCP_LINUX_CCS_TOOL="$build/ccs-tool" >/dev/null
    fi
    cmake --build "$win" -j "$(nproc)"
    (cd "$win" && ctest --output-on-failure -j "$(nproc)")
}

# Runs a phase of the command and says how long it took, so that a slow run
# shows where its time went.
timed() {
    local name=$1 start=$SECONDS
    shift
    "$@"
    echo "dev.sh: $name took $((SECONDS - start)) s" >&2
}

linux_tests() {
    (cd "$build" && ctest --output-on-failure -j "$(nproc)")
}

case "${1:-}" in
run)
    setup "${packages[@]}"
    build
    exec "$build/corvantis-color-picker"
    ;;
test)
    timed set-up setup "${packages[@]}" "${test_packages[@]}" "${windows_packages[@]}"
    timed build build
    timed tests linux_tests
    timed "Windows build and tests" windows_tests
    timed "sanitized build and tests" sanitized_tests
    ;;
*)
    echo "usage: tools/dev.sh run|test" >&2
    exit 2
    ;;
esac
