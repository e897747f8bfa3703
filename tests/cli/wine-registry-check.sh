#!/usr/bin/env bash
# The Windows registry backend against Wine's own registry tools.
#   wine-registry-check.sh reg-add   CCS_TOOL_EXE
#       a list written with `reg add` is what ccs-tool.exe prints
#   wine-registry-check.sh import    CCS_TOOL_EXE LINUX_CCS_TOOL
#       the Linux settings file imported with `regedit` prints, through
#       ccs-tool.exe, exactly what the Linux ccs-tool prints from the file
#   wine-registry-check.sh export    CCS_TOOL_EXE LINUX_CCS_TOOL
#       the key exported with `regedit /E` loads as the Linux settings file
#   wine-registry-check.sh output    CCS_TOOL_EXE LINUX_CCS_TOOL
#       what ccs-tool.exe prints is byte for byte what the Linux one prints
# Runs in the WINEPREFIX the environment names.
set -euo pipefail
# Never the user's own Wine: this deletes and rewrites the program's key.
: "${WINEPREFIX:?set WINEPREFIX to a prefix of this build}"
mode=${1:-} exe=${2:-} linux=${3:-}
export LC_ALL=C.UTF-8
key='HKEY_CURRENT_USER\Software\Corvantis\Color Picker\2.0\Color Tables'
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Outputs are compared as files, byte for byte: a shell variable would drop
# a stray zero byte.
fail() {
    echo "FAIL: $1" >&2
    echo "--- expected" >&2
    od -An -c "$2" >&2
    echo "--- got" >&2
    od -An -c "$3" >&2
    exit 1
}
same() { cmp -s "$2" "$3" || fail "$@"; }

wine reg delete "$key" /f >/dev/null 2>&1 || true

case $mode in
reg-add)
    wine reg add "$key" /v Count /t REG_DWORD /d 2 /f >/dev/null
    wine reg add "$key" /v Table0 /t REG_SZ /d 'C:\Scripts\Web Colors.ccs' /f >/dev/null
    wine reg add "$key" /v Table1 /t REG_SZ /d 'Z:\home\u\brand.ccs' /f >/dev/null
    wine reg add "$key" /v Table2 /t REG_SZ /d 'C:\past the count.ccs' /f >/dev/null
    printf '%s\n' 'C:\Scripts\Web Colors.ccs' 'Z:\home\u\brand.ccs' >"$tmp/expected"
    wine "$exe" installed >"$tmp/got"
    same "reg add, then ccs-tool.exe installed" "$tmp/expected" "$tmp/got"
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
    XDG_CONFIG_HOME=$tmp/cfg "$linux" installed >"$tmp/expected"
    [ "$(wc -l <"$tmp/expected")" -eq 3 ] || fail "the Linux list" /dev/null "$tmp/expected"
    wine regedit /S "$(winepath -w "$hive")"
    wine "$exe" installed >"$tmp/got"
    same "regedit import, then ccs-tool.exe installed" "$tmp/expected" "$tmp/got"
    ;;
export)
    wine reg add "$key" /v Count /t REG_DWORD /d 3 /f >/dev/null
    wine reg add "$key" /v Table0 /t REG_SZ /d 'C:\Scripts\Web Colors.ccs' /f >/dev/null
    wine reg add "$key" /v Table1 /t REG_SZ /d 'C:\Café\b "quoted".ccs' /f >/dev/null
    wine reg add "$key" /v Table2 /t REG_EXPAND_SZ /d '%USERPROFILE%\x.ccs' /f >/dev/null
    mkdir -p "$tmp/cfg/corvantis-color-picker"
    hive=$tmp/cfg/corvantis-color-picker/registry.reg
    wine regedit /E "$(winepath -w "$hive")" "$key"
    printf '\377\376' >"$tmp/bom"
    head -c 2 "$hive" >"$tmp/start"
    same "regedit /E writes UTF-16" "$tmp/bom" "$tmp/start"
    printf '%s\n' 'C:\Scripts\Web Colors.ccs' 'C:\Café\b "quoted".ccs' '%USERPROFILE%\x.ccs' \
        >"$tmp/expected"
    XDG_CONFIG_HOME=$tmp/cfg "$linux" installed >"$tmp/got"
    same "regedit /E, then Linux ccs-tool installed" "$tmp/expected" "$tmp/got"
    ;;
output)
    # A colour script on standard output keeps its CR LF line ends.
    printf 'GIMP Palette\nName: Brand\n255 0 0 Red\n0 0 255 Blue\n' >"$tmp/brand.gpl"
    "$linux" import-gpl "$tmp/brand.gpl" >"$tmp/expected"
    wine "$exe" import-gpl "$(winepath -w "$tmp/brand.gpl")" >"$tmp/got"
    same "ccs-tool.exe import-gpl" "$tmp/expected" "$tmp/got"
    ;;
*)
    echo "usage: $0 reg-add|import|export|output CCS_TOOL_EXE [LINUX_CCS_TOOL]" >&2
    exit 2
    ;;
esac
wine reg delete "$key" /f >/dev/null 2>&1 || true
echo "ok: $mode"
