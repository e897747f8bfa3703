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
    start=$(date +%s%N)
    wineboot -i </dev/null >/dev/null 2>&1
    wineserver -w
    echo "Wine prefix $WINEPREFIX made in $((($(date +%s%N) - start) / 1000000)) ms"
fi
# The server and Wine's own services (started by wineboot) outlive this
# script; their output goes nowhere, since one holding the test runner's pipe
# would keep it waiting for ever.
wineserver -p </dev/null >/dev/null 2>&1
wineboot </dev/null >/dev/null 2>&1
