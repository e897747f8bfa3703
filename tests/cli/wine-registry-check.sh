#!/usr/bin/env bash
# The Windows registry backend against Wine's own registry tools.
#   wine-registry-check.sh reg-add   CCS_TOOL_EXE
#       a list written with `reg add` is what ccs-tool.exe prints
#   wine-registry-check.sh import    CCS_TOOL_EXE LINUX_CCS_TOOL
#       the Linux settings file imported with `regedit` prints, through
#       ccs-tool.exe, exactly what the Linux ccs-tool prints from the file
#   wine-registry-check.sh export    CCS_TOOL_EXE LINUX_CCS_TOOL
#       the key exported with `regedit /E` loads as the Linux settings file
# Runs in the WINEPREFIX the environment names.
set -euo pipefail
mode=$1 exe=$2 linux=${3:-}
export LC_ALL=C.UTF-8
key='HKEY_CURRENT_USER\Software\Corvantis\Color Picker\2.0\Color Tables'
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# ccs-tool.exe ends its lines as Windows programs do.
win_installed() { wine "$exe" installed | tr -d '\r'; }

fail() {
    echo "FAIL: $1" >&2
    echo "--- expected" >&2
    printf '%s\n' "$2" >&2
    echo "--- got" >&2
    printf '%s\n' "$3" >&2
    exit 1
}

wine reg delete "$key" /f >/dev/null 2>&1 || true

case $mode in
reg-add)
    wine reg add "$key" /v Count /t REG_DWORD /d 2 /f >/dev/null
    wine reg add "$key" /v Table0 /t REG_SZ /d 'C:\Scripts\Web Colors.ccs' /f >/dev/null
    wine reg add "$key" /v Table1 /t REG_SZ /d 'Z:\home\u\brand.ccs' /f >/dev/null
    wine reg add "$key" /v Table2 /t REG_SZ /d 'C:\past the count.ccs' /f >/dev/null
    expected=$'C:\\Scripts\\Web Colors.ccs\nZ:\\home\\u\\brand.ccs'
    got=$(win_installed)
    [ "$got" = "$expected" ] || fail "reg add, then ccs-tool.exe installed" "$expected" "$got"
    ;;
import)
    # The settings file as the Linux ccs-tool writes it, with the characters
    # that REGEDIT4 escapes and a name that is not ASCII.
    mkdir -p "$tmp/cfg" "$tmp/s p a c e" "$tmp/Café"
    for f in "$tmp/s p a c e/a.ccs" "$tmp/Café/b \"quoted\".ccs" "$tmp/back\\slash.ccs"; do
        printf 'BEGIN_X\r\nc=1\r\nEND_X\r\n' >"$f"
    done
    XDG_CONFIG_HOME=$tmp/cfg "$linux" register "$tmp/s p a c e/a.ccs" "$tmp/Café/b \"quoted\".ccs" \
        "$tmp/back\\slash.ccs"
    hive=$tmp/cfg/corvantis-color-picker/registry.reg
    expected=$(XDG_CONFIG_HOME=$tmp/cfg "$linux" installed)
    [ "$(printf '%s\n' "$expected" | wc -l)" -eq 3 ] || fail "the Linux list" "3 paths" "$expected"
    wine regedit /S "$(winepath -w "$hive")"
    got=$(win_installed)
    [ "$got" = "$expected" ] || fail "regedit import, then ccs-tool.exe installed" "$expected" "$got"
    ;;
export)
    wine reg add "$key" /v Count /t REG_DWORD /d 3 /f >/dev/null
    wine reg add "$key" /v Table0 /t REG_SZ /d 'C:\Scripts\Web Colors.ccs' /f >/dev/null
    wine reg add "$key" /v Table1 /t REG_SZ /d 'C:\Café\b "quoted".ccs' /f >/dev/null
    wine reg add "$key" /v Table2 /t REG_EXPAND_SZ /d '%USERPROFILE%\x.ccs' /f >/dev/null
    mkdir -p "$tmp/cfg/corvantis-color-picker"
    hive=$tmp/cfg/corvantis-color-picker/registry.reg
    wine regedit /E "$(winepath -w "$hive")" "$key"
    [ "$(head -c 2 "$hive" | od -An -tx1 | tr -d ' ')" = fffe ] ||
        fail "regedit /E writes UTF-16" "fffe" "$(head -c 2 "$hive" | od -An -tx1)"
    expected=$'C:\\Scripts\\Web Colors.ccs\nC:\\Café\\b "quoted".ccs\n%USERPROFILE%\\x.ccs'
    got=$(XDG_CONFIG_HOME=$tmp/cfg "$linux" installed)
    [ "$got" = "$expected" ] || fail "regedit /E, then Linux ccs-tool installed" "$expected" "$got"
    ;;
*)
    echo "usage: $0 reg-add|import|export CCS_TOOL_EXE [LINUX_CCS_TOOL]" >&2
    exit 2
    ;;
esac
wine reg delete "$key" /f >/dev/null 2>&1 || true
echo "ok: $mode"
