#!/usr/bin/env bash
# Runs the kept-reading and file-replacement tests with their files on file
# systems whose clocks and times are unlike the build machine's: a ramfs
# (times from the kernel's coarse clock, lagging the real one) and an ext2
# image with 128-byte inodes (times in whole seconds).
#   tools/fs-check.sh CORE_TESTS [REPEATS [SLOW_REPEATS]]   (SLOW_REPEATS 0: the quick ones only)
# Needs root (mounts, in a private mount namespace); exits 77 (skipped)
# without it.
set -euo pipefail

tests=$(realpath "$1")
repeats=${2:-500}
slow_repeats=${3:-3}

if [ "$(id -u)" -ne 0 ] || ! unshare -m true 2>/dev/null; then
    echo "skipped: mounting needs root"
    exit 77
fi

# The quick cases that decide whether an edit is ever missed, many times; the
# slow ones (the randomized comparison, the threads, the sleeps) a few times.
# (A text of megabytes is written a few times, not hundreds.)
quick='ParserCacheTest.SeesEveryChangeToTheFile:ParserCacheTest.AnEditWithinOneTickIsNotMissed:ReplaceFileTest.*-ReplaceFileTest.ALongText*'
slow='ParserCacheTest.*:ReplaceFileTest.ALongText*'

exec unshare -m bash -s "$tests" "$repeats" "$quick" "$slow" "$slow_repeats" <<'INNER'
set -euo pipefail
tests=$1 repeats=$2 quick=$3 slow=$4 slow_repeats=$5
mount --make-rprivate /
work=$(mktemp -d)
trap 'umount "$work/ramfs" "$work/ext2" 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir "$work/ramfs" "$work/ext2"
mount -t ramfs ramfs "$work/ramfs"
truncate -s 64M "$work/ext2.img"
mkfs.ext2 -q -F -I 128 "$work/ext2.img" 2>/dev/null
mount -o loop "$work/ext2.img" "$work/ext2"
chmod 1777 "$work/ramfs" "$work/ext2"
status=0
run() { # file system, filter, repeats
    local out="$work/out"
    if TMPDIR="$work/$1" "$tests" --gtest_brief=1 --gtest_filter="$2" --gtest_repeat="$3" \
        >"$out" 2>&1; then
        echo "$1: $2 passed $3 times"
    else
        echo "$1: $2 FAILED in $(grep -c '^\[  FAILED  \].*ms)$' "$out") of $3 runs:"
        grep '^\[  FAILED  \].*ms)$' "$out" | sort | uniq -c
        status=1
    fi
}
for fs in ramfs ext2; do
    run "$fs" "$quick" "$repeats"
    [ "$slow_repeats" -eq 0 ] || run "$fs" "$slow" "$slow_repeats"
done
exit $status
INNER
