#!/usr/bin/env bash
# Makes the Wine prefix the Windows tests run in (WINEPREFIX), once, and keeps
# its server running so that every later Wine start is quick;
# `wine-prefix.sh stop` ends that server.
set -euo pipefail
: "${WINEPREFIX:?WINEPREFIX names the prefix}"
if [ "${1:-}" = stop ]; then
    wineserver -k 2>/dev/null || true
    exit 0
fi
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    # The prefix is made beside its place and moved there only once wineboot
    # has finished and its server has gone. A making cut short (a timeout, an
    # interrupted run) leaves registry files behind that would pass for a
    # made prefix, and no later wineboot repairs such a prefix.
    making=$WINEPREFIX.making
    rm -rf "$making" "$making.log"
    start=$(date +%s%N)
    if ! WINEPREFIX=$making wineboot -i </dev/null >"$making.log" 2>&1; then
        echo "wineboot could not make a Wine prefix:" >&2
        cat "$making.log" >&2
        exit 1
    fi
    WINEPREFIX=$making wineserver -w
    # An empty folder in its place is replaced; anything else stays and fails.
    mv -T "$making" "$WINEPREFIX"
    rm -f "$making.log"
    echo "Wine prefix $WINEPREFIX made in $((($(date +%s%N) - start) / 1000000)) ms"
fi
# The server and Wine's own services (started by wineboot) outlive this
# script; their output goes nowhere, since one holding the test runner's pipe
# would keep it waiting for ever.
wineserver -p </dev/null >/dev/null 2>&1
wineboot </dev/null >/dev/null 2>&1
