#!/usr/bin/env bash
# Runs the built picker on real desktops and checks what unit tests cannot see:
#   tools/desktop-check.sh          both checks below
#   tools/desktop-check.sh sway     Wayland: sway nested in Xvfb, the picker on
#                                   QT_QPA_PLATFORM=wayland
#   tools/desktop-check.sh icewm    X11: icewm on Xvfb, the picker on xcb
# Each check prints what it measured and keeps its screenshots; the folder is
# printed at the end (look at them). Exits 1 when a check fails.
# sway refuses to run as root: run as root, the Wayland check runs sway and the
# picker as the user nobody; run as another user, it runs them as that user.
# Uses the build in build/ (or $CCP_BUILD_DIR); installs the missing Debian
# packages when run as root.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${CCP_BUILD_DIR:-$here/build}"
picker="$build/corvantis-color-picker"
which_checks=${1:-all}
case "$which_checks" in all | sway | icewm) ;; *)
    sed -n '2,12p' "$0" >&2
    exit 2
    ;;
esac

packages=(sway qt6-wayland wl-clipboard clipman xvfb xdotool x11-utils imagemagick icewm python3)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed$' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    if [ "$(id -u)" -ne 0 ]; then
        echo "error: missing Debian packages: ${missing[*]}" >&2
        exit 1
    fi
    echo "Installing missing packages: ${missing[*]}"
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
[ -x "$picker" ] || {
    echo "error: no picker at $picker; build first (tools/dev.sh run or cmake --build build)" >&2
    exit 1
}

work=$(mktemp -d "${TMPDIR:-/tmp}/ccp-desktop-check.XXXXXX")
chmod 755 "$work"
pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
}
trap cleanup EXIT

failures=0
pass() { echo "  ok    $*"; }
fail() {
    echo "  FAIL  $*"
    failures=$((failures + 1))
}
expect() { # expect WHAT ACTUAL EXPECTED
    if [ "$2" = "$3" ]; then pass "$1: $2"; else fail "$1: $2, expected $3"; fi
}
# Polls a command for up to 10 seconds.
wait_for() {
    local i
    for i in $(seq 100); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}

# A registry with one script, so that the main window has sections and colours.
make_config() {
    mkdir -p "$1/corvantis-color-picker"
    printf 'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Corvantis\\Color Picker\\2.0\\Color Tables]\r\n"Count"=dword:00000001\r\n"Table0"="%s"\r\n' \
        "$here/samples/basic16.ccs" >"$1/corvantis-color-picker/registry.reg"
}

# Starts Xvfb on a free display (1024 x 768); its number goes to $display.
start_xvfb() {
    local fd_file="$work/display.$1"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fd_file" >"$work/xvfb.$1.log" 2>&1 &
    pids+=($!)
    wait_for test -s "$fd_file"
    display=$(cat "$fd_file")
}

# The hint window in a screenshot: its frame around the yellow arrow field,
# within 400 pixels of the point given. Prints "left top width height", or
# nothing when no hint shows.
find_hint() { # find_hint PNG X Y
    convert "$1" -depth 8 rgb:- | python3 -c '
import sys
data = sys.stdin.buffer.read()
W, H = 1024, 768
px, py = int(sys.argv[1]), int(sys.argv[2])
def at(x, y):
    i = (y * W + x) * 3
    return tuple(data[i:i + 3])
field = [(x, y) for y in range(max(0, py - 400), min(H, py + 400))
         for x in range(max(0, px - 400), min(W, px + 400)) if at(x, y) == (255, 210, 83)]
if not field:
    sys.exit(0)
left = min(x for x, _ in field) - 1
top = min(y for _, y in field) - 1
bottom = max(y for _, y in field) + 1
right = left
while right + 1 < W and at(right + 1, top) == (0, 0, 0):
    right += 1
# The right border must show whole, or the hint runs off the screen.
whole = all(at(right, y) == (0, 0, 0) for y in range(top, bottom + 1)) and at(right - 1, top + 1) != (0, 0, 0)
print(left, top, right - left + 1 if whole else 0, bottom - top + 1)
' "$2" "$3"
}

check_hint() { # check_hint PNG POINTER_X POINTER_Y
    local hint
    hint=$(find_hint "$@")
    if [ -z "$hint" ]; then
        fail "hint at the right edge: no hint shows"
        return
    fi
    read -r hx hy hw hh <<<"$hint"
    if [ "$hw" -gt 0 ] && [ "$hx" -ge 0 ] && [ $((hx + hw)) -le 1024 ] && [ $((hy + hh)) -le 768 ]; then
        pass "hint at the right edge: ${hw} x ${hh} at $hx,$hy, wholly on the 1024 x 768 screen (pointer at $2,$3)"
    else
        fail "hint at the right edge runs off the screen: $hint (pointer at $2,$3)"
    fi
}

pixel() { # pixel PNG X Y: the colour there, as #RRGGBB
    convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | tail -1 | grep -o '#[0-9A-F]\{6\}'
}

drag() { # drag DISPLAY X Y DX DY: a left-button drag in small steps
    local d=$1 x=$2 y=$3 dx=$4 dy=$5 i
    DISPLAY=:$d xdotool mousemove "$x" "$y"
    sleep 0.3
    DISPLAY=:$d xdotool mousedown 1
    sleep 0.2
    for i in 1 2 3 4 5; do
        DISPLAY=:$d xdotool mousemove $((x + dx * i / 5)) $((y + dy * i / 5))
        sleep 0.05
    done
    sleep 0.2
    DISPLAY=:$d xdotool mouseup 1
    sleep 0.5
}

click() { # click DISPLAY X Y
    DISPLAY=:$1 xdotool mousemove "$2" "$3"
    sleep 0.2
    DISPLAY=:$1 xdotool click 1
}

hover() { # hover DISPLAY X Y: comes from aside, rests long enough for a hint
    DISPLAY=:$1 xdotool mousemove $(($2 - 60)) $(($3 + 200))
    sleep 0.3
    DISPLAY=:$1 xdotool mousemove "$2" "$3"
    sleep 1.2
}

# ---- Wayland: sway --------------------------------------------------------

check_sway() {
    echo "Wayland (sway, nested in Xvfb)"
    local d run="$work/sway-run" home="$work/sway-home" config="$work/sway-config"
    start_xvfb sway
    d=$display
    mkdir -p "$run" "$home/.local/share"
    chmod 700 "$run"
    make_config "$config"
    cat >"$work/sway.conf" <<EOF
xwayland disable
output * bg #406080 solid_color
output X11-1 resolution 1024x768 position 0 0
EOF
    local as_user=()
    if [ "$(id -u)" -eq 0 ]; then
        as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
        chown -R nobody:nogroup "$run" "$home" "$config"
    fi
    local env=(env -i PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$run")
    (cd "$work" && exec "${as_user[@]}" "${env[@]}" DISPLAY=":$d" WLR_BACKENDS=x11 WLR_RENDERER=pixman \
        WLR_LIBINPUT_NO_DEVICES=1 sway -c "$work/sway.conf" >"$work/sway.log" 2>&1) &
    pids+=($!)
    if ! wait_for compgen -G "$run/sway-ipc.*.sock"; then
        fail "sway did not start (see $work/sway.log)"
        return
    fi
    local sock wayland
    sock=$(compgen -G "$run/sway-ipc.*.sock")
    wayland=$(cd "$run" && compgen -G 'wayland-*' | grep -v lock | head -1)
    swaymsg() { "${as_user[@]}" "${env[@]}" SWAYSOCK="$sock" /usr/bin/swaymsg "$@"; }
    # name x y width height floating|tiled, one line per window of the picker
    windows() {
        swaymsg -t get_tree | python3 -c '
import json, sys
def walk(n):
    if n.get("pid") and n.get("name") is not None:
        r = n["rect"]
        kind = "floating" if n["type"] == "floating_con" else "tiled"
        print("%s|%d %d %d %d %s" % (n["name"], r["x"], r["y"], r["width"], r["height"], kind))
    for c in n.get("nodes", []) + n.get("floating_nodes", []):
        walk(c)
walk(json.load(sys.stdin))'
    }
    window() { windows | sed -n "s/^$1|//p"; }
    has_window() { [ -n "$(window "$1")" ]; }
    no_window() { [ -z "$(window "$1")" ]; }

    (cd "$work" && exec "${as_user[@]}" "${env[@]}" WAYLAND_DISPLAY="$wayland" QT_QPA_PLATFORM=wayland \
        XDG_CONFIG_HOME="$config" "$picker" >"$work/sway-picker.log" 2>&1) &
    local picker_pid=$!
    pids+=("$picker_pid")
    if ! wait_for has_window 'Corvantis Color Picker'; then
        fail "the picker's window did not appear (see $work/sway-picker.log)"
        return
    fi
    sleep 0.5
    local x y w h kind
    read -r x y w h kind <<<"$(window 'Corvantis Color Picker')"
    expect "main window, size and kind" "$w x $h $kind" "449 x 297 floating"
    echo "        placed by sway at $x,$y"

    drag "$d" $((x + 100)) $((y + 8)) 50 30
    local x2 y2
    read -r x2 y2 _ <<<"$(window 'Corvantis Color Picker')"
    expect "a 50,30 drag of the main window's title strip moved it by" "$((x2 - x)),$((y2 - y))" "50,30"
    DISPLAY=:$d import -window root "$work/sway-main.png"

    # About: the button at 376,144 (65 x 25) in the main window.
    click "$d" $((x2 + 408)) $((y2 + 156))
    if ! wait_for has_window About; then
        fail "About did not open"
        return
    fi
    sleep 0.5
    local ax ay aw ah akind
    read -r ax ay aw ah akind <<<"$(window About)"
    expect "About, size and kind" "$aw x $ah $akind" "353 x 266 floating"
    drag "$d" $((ax + 100)) $((ay + 8)) -40 60
    local ax2 ay2
    read -r ax2 ay2 _ <<<"$(window About)"
    expect "a -40,60 drag of About's title strip moved it by" "$((ax2 - ax)),$((ay2 - ay))" "-40,60"
    local mx my
    read -r mx my _ <<<"$(window 'Corvantis Color Picker')"
    expect "the main window stayed at" "$mx,$my" "$x2,$y2"
    # The close button's hint, beside the pointer although the program never
    # learns where the compositor put the dialog.
    hover "$d" $((ax2 + 344)) $((ay2 + 8))
    DISPLAY=:$d import -window root "$work/sway-about.png"
    local hint
    hint=$(find_hint "$work/sway-about.png" $((ax2 + 344)) $((ay2 + 8)))
    read -r hx hy _ <<<"${hint:-x x}"
    expect "About's close hint, from the pointer" "$((hx - ax2 - 344)),$((hy - ay2 - 8))" "0,20"
    # OK at 280,232 (65 x 25) closes it.
    click "$d" $((ax2 + 312)) $((ay2 + 244))
    if wait_for no_window About; then
        pass "About closed with OK"
    else
        fail "About did not close"
    fi

    # Options (376,112), then OK (272,48): the restart notice, modal over Options.
    click "$d" $((x2 + 408)) $((y2 + 124))
    if wait_for has_window Options; then
        local ox oy
        read -r ox oy _ <<<"$(window Options)"
        click "$d" $((ox + 304)) $((oy + 60))
        sleep 1.5
        local names
        names=$(windows | cut -d'|' -f1 | grep -vx -e 'Corvantis Color Picker' -e Options || true)
        expect "the restart notice's title, blank" "\"$names\"" '" "'
        DISPLAY=:$d import -window root "$work/sway-notice.png"
        DISPLAY=:$d xdotool key Return
        if wait_for no_window Options; then pass "the notice and Options closed"; else fail "Options did not close"; fi
    else
        fail "Options did not open"
    fi

    # Minimise (415,0): sway has no minimised state and keeps the window; the
    # program goes on as before.
    click "$d" $((x2 + 423)) $((y2 + 8))
    sleep 0.5
    expect "after minimise, sway keeps the main window at" \
        "$(window 'Corvantis Color Picker' | cut -d' ' -f1,2)" "$x2 $y2"

    # A hint on Copy (376,48), the pointer out of the window, then straight onto
    # Options (376,112): its raised edge (a white top line) shows, although
    # the program learns where the pointer is only from its own events.
    local i raised=0
    for i in 1 2 3; do
        hover "$d" $((x2 + 408)) $((y2 + 60))
        DISPLAY=:$d xdotool mousemove 100 100
        sleep 0.3
        DISPLAY=:$d xdotool mousemove $((x2 + 408)) $((y2 + 124))
        sleep 0.8
        DISPLAY=:$d import -window root "$work/sway-hover.png"
        [ "$(pixel "$work/sway-hover.png" $((x2 + 381)) $((y2 + 112)))" = "#FFFFFF" ] && raised=$((raised + 1))
    done
    expect "Options entered from outside after a hint, raised" "$raised of 3" "3 of 3"

    # The section list drops down below its field (8,48, 353 x 21).
    click "$d" $((x2 + 350)) $((y2 + 58))
    sleep 0.8
    DISPLAY=:$d import -window root "$work/sway-dropdown.png"
    DISPLAY=:$d xdotool key Escape
    sleep 0.3

    # A hint at the right edge: the window moved against it, the pointer on Copy.
    swaymsg "[app_id=corvantis-color-picker] move position 570 235" >/dev/null
    sleep 0.5
    hover "$d" 1000 295
    DISPLAY=:$d import -window root "$work/sway-hint.png"
    check_hint "$work/sway-hint.png" 1000 295

    # Close (376,176) ends the program; the colour copied before stays on the
    # clipboard, served by the keeper, until another program copies.
    keeper_round "" 570 235 "$picker_pid"

    # Again with a clipboard manager watching the clipboard.
    (cd "$work" && exec "${as_user[@]}" "${env[@]}" WAYLAND_DISPLAY="$wayland" \
        HOME="$home" wl-paste -t text --watch clipman store >"$work/clipman.log" 2>&1) &
    pids+=($!)
    (cd "$work" && exec "${as_user[@]}" "${env[@]}" WAYLAND_DISPLAY="$wayland" QT_QPA_PLATFORM=wayland \
        XDG_CONFIG_HOME="$config" "$picker" >"$work/sway-picker2.log" 2>&1) &
    picker_pid=$!
    pids+=("$picker_pid")
    if wait_for has_window 'Corvantis Color Picker'; then
        sleep 0.5
        read -r x y _ <<<"$(window 'Corvantis Color Picker')"
        keeper_round "with clipman: " "$x" "$y" "$picker_pid"
    else
        fail "the picker did not start again"
    fi
}

# A colour copied with Alt+P, then Close at (376,176): wl-paste gives the
# literal at once and 5 s later, another wl-copy takes the clipboard over, and
# no process of the picker is left (a zombie no one reaps, in a container
# without an init, does not count). Runs inside check_sway.
keeper_round() { # keeper_round LABEL X Y PICKER_PID
    local label=$1 x=$2 y=$3 pid=$4 copied keeper
    wl() { "${as_user[@]}" "${env[@]}" WAYLAND_DISPLAY="$wayland" "$@"; }
    click "$d" $((x + 100)) $((y + 150))
    DISPLAY=:$d xdotool key alt+p
    sleep 0.5
    copied=$(wl timeout 5 wl-paste -n 2>&1 || true)
    click "$d" $((x + 408)) $((y + 188))
    if wait_for bash -c "! kill -0 $pid 2>/dev/null || grep -q '^[0-9]* ([^)]*) Z' /proc/$pid/stat"; then
        pass "${label}Close ended the program"
    else
        fail "${label}Close did not end the program"
    fi
    case "$copied" in '$'[0-9A-F]*) ;; *) fail "${label}Alt+P copied no literal: $copied" ;; esac
    expect "${label}wl-paste at once after Close" "$(wl timeout 5 wl-paste -n 2>&1 || true)" "$copied"
    sleep 5
    expect "${label}wl-paste 5 s after Close" "$(wl timeout 5 wl-paste -n 2>&1 || true)" "$copied"
    keeper=$(pgrep -f -- "^$picker --keep-clipboard" | head -1 || true)
    expect "${label}windows of the picker left" "$(windows | grep -c . || true)" "0"
    (cd "$work" && exec "${as_user[@]}" "${env[@]}" WAYLAND_DISPLAY="$wayland" \
        wl-copy --foreground "another program's text" >/dev/null 2>&1) &
    pids+=($!)
    local i
    for i in $(seq 50); do
        [ "$(wl timeout 5 wl-paste -n 2>/dev/null)" = "another program's text" ] && break
        sleep 0.1
    done
    expect "${label}wl-paste after another wl-copy" "$(wl timeout 5 wl-paste -n 2>&1 || true)" "another program's text"
    # A clipboard manager may have taken the clipboard over before Close
    # (clipman serves every copy itself): then no keeper was needed.
    echo "        keeper after Close: ${keeper:-none}"
    if wait_for bash -c "! pgrep -f -- '^$picker' >/dev/null"; then
        pass "${label}no process of the picker left once another program copied"
    else
        fail "${label}still running: $(pgrep -af -- "^$picker" | tr '\n' ' ')"
    fi
}

# ---- X11: icewm ------------------------------------------------------------

check_icewm() {
    echo "X11 (icewm on Xvfb)"
    local d config="$work/x11-config" home="$work/x11-home"
    start_xvfb icewm
    d=$display
    make_config "$config"
    mkdir -p "$home"
    (DISPLAY=:$d HOME="$home" exec icewm >"$work/icewm.log" 2>&1) &
    pids+=($!)
    sleep 1.5
    (DISPLAY=:$d HOME="$home" XDG_CONFIG_HOME="$config" QT_QPA_PLATFORM=xcb exec "$picker" \
        >"$work/x11-picker.log" 2>&1) &
    local picker_pid=$!
    pids+=("$picker_pid")
    local main
    main=$(DISPLAY=:$d xdotool search --sync --onlyvisible --name '^Corvantis Color Picker$' | head -1)
    sleep 0.5
    geometry() { DISPLAY=:$d xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} /Width:/{w=$NF} /Height:/{h=$NF} END{print x, y, w, h}'; }
    hints() { DISPLAY=:$d xprop -id "$1" WM_NORMAL_HINTS | sed -n 's/.*program specified \(minimum\|maximum\) size: \([0-9]*\) by \([0-9]*\).*/\1 \2x\3/p' | tr '\n' ' ' | sed 's/ $//'; }
    local x y w h
    read -r x y w h <<<"$(geometry "$main")"
    expect "main window's size hints" "$(hints "$main")" "minimum 449x297 maximum 449x297"
    expect "main window centred: (1024 - 449) div 2, (768 - 297) div 2" "$x,$y" "287,235"
    expect "main window's class (the desktop entry's StartupWMClass)" \
        "$(DISPLAY=:$d xprop -id "$main" WM_CLASS | sed 's/.*= //')" '"corvantis-color-picker", "corvantis-color-picker"'

    # Tab reaches the minimise button first: its focus ring, enlarged.
    DISPLAY=:$d xdotool windowactivate --sync "$main" key Tab 2>/dev/null || true
    sleep 0.3
    DISPLAY=:$d import -window root "$work/icewm-focus.png"
    convert "$work/icewm-focus.png" -crop "40x20+$((x + 410))+$y" +repage -scale 800% "$work/icewm-focus-zoom.png"

    drag "$d" $((x + 100)) $((y + 8)) 50 30
    local x2 y2
    read -r x2 y2 _ <<<"$(geometry "$main")"
    expect "a 50,30 drag of the title strip moved the main window by" "$((x2 - x)),$((y2 - y))" "50,30"
    DISPLAY=:$d xdotool windowmove "$main" "$x" "$y"
    sleep 0.3

    # About
    click "$d" $((x + 408)) $((y + 156))
    local about
    about=$(DISPLAY=:$d xdotool search --sync --onlyvisible --name '^About$' | head -1)
    sleep 0.5
    local ax ay aw ah
    read -r ax ay aw ah <<<"$(geometry "$about")"
    expect "About centred: (1024 - 353) div 2, (768 - 266) div 2" "$ax,$ay" "335,251"
    expect "About's size hints" "$(hints "$about")" "minimum 353x266 maximum 353x266"
    expect "About transient for the main window" \
        "$(DISPLAY=:$d xprop -id "$about" WM_TRANSIENT_FOR | sed 's/.*# //')" "$(printf '0x%x' "$main")"
    drag "$d" $((ax + 100)) $((ay + 8)) -40 60
    local ax2 ay2
    read -r ax2 ay2 _ <<<"$(geometry "$about")"
    expect "a -40,60 drag of About's title strip moved it by" "$((ax2 - ax)),$((ay2 - ay))" "-40,60"
    DISPLAY=:$d import -window root "$work/icewm-about.png"
    click "$d" $((ax2 + 312)) $((ay2 + 244))
    sleep 0.5

    # Options, then OK: the restart notice.
    click "$d" $((x + 408)) $((y + 124))
    local options
    options=$(DISPLAY=:$d xdotool search --sync --onlyvisible --name '^Options$' | head -1)
    sleep 0.5
    local ox oy
    read -r ox oy _ <<<"$(geometry "$options")"
    expect "Options centred: (1024 - 345) div 2, (768 - 209) div 2" "$ox,$oy" "339,279"
    expect "Options transient for the main window" \
        "$(DISPLAY=:$d xprop -id "$options" WM_TRANSIENT_FOR | sed 's/.*# //')" "$(printf '0x%x' "$main")"
    # Controls are drawn into their window: no X window inside the main
    # window or Options while a dialog is open, but the 1 x 1 one Qt gives
    # each top-level window under a window manager for _NET_WM_USER_TIME.
    children() { DISPLAY=:$d xwininfo -id "$1" -tree | grep '^ *0x' | grep -vc '"Qt NET_WM User Time Window"' || true; }
    expect "X windows inside the main window and Options" "$(children "$main") $(children "$options")" "0 0"
    click "$d" $((ox + 304)) $((oy + 60))
    sleep 1.5
    # The window the window manager lists besides the main window and Options.
    local notice="" id
    for id in $(DISPLAY=:$d xprop -root _NET_CLIENT_LIST | sed 's/.*# //; s/,/ /g'); do
        [ $((id)) = "$main" ] || [ $((id)) = "$options" ] || notice=$((id))
    done
    if [ -z "$notice" ]; then
        fail "no restart notice"
    else
        expect "the restart notice's title (_NET_WM_NAME)" \
            "\"$(DISPLAY=:$d xprop -id "$notice" _NET_WM_NAME | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = //p')\"" '""'
        expect "the restart notice transient for Options" \
            "$(DISPLAY=:$d xprop -id "$notice" WM_TRANSIENT_FOR | sed 's/.*# //')" "$(printf '0x%x' "$options")"
        DISPLAY=:$d import -window root "$work/icewm-notice.png"
        DISPLAY=:$d xdotool key Return
        wait_for bash -c "! DISPLAY=:$d xwininfo -id $notice | grep -q IsViewable" ||
            fail "the restart notice did not close"
        wait_for bash -c "! DISPLAY=:$d xwininfo -id $options | grep -q IsViewable" ||
            fail "Options did not close after the notice"
    fi

    # The minimise button (415,0) takes the window away; activating it brings it back.
    click "$d" $((x + 423)) $((y + 8))
    sleep 0.5
    expect "minimised" "$(DISPLAY=:$d xprop -id "$main" WM_STATE | sed -n 's/.*window state: //p')" "Iconic"
    DISPLAY=:$d xdotool windowactivate "$main" 2>/dev/null || true
    sleep 0.5
    expect "restored" "$(DISPLAY=:$d xprop -id "$main" WM_STATE | sed -n 's/.*window state: //p')" "Normal"

    click "$d" $((x + 350)) $((y + 58))
    sleep 0.8
    DISPLAY=:$d import -window root "$work/icewm-dropdown.png"
    DISPLAY=:$d xdotool key Escape
    sleep 0.3

    # A hint at the right edge.
    DISPLAY=:$d xdotool windowmove "$main" 570 235
    sleep 0.5
    hover "$d" 1000 295
    DISPLAY=:$d import -window root "$work/icewm-hint.png"
    check_hint "$work/icewm-hint.png" 1000 295
    DISPLAY=:$d xdotool mousemove 200 200
    sleep 0.3
    DISPLAY=:$d import -window root "$work/icewm-main.png"

    click "$d" $((570 + 408)) $((235 + 188))
    if wait_for bash -c "! kill -0 $picker_pid 2>/dev/null"; then pass "Close ended the program"; else fail "Close did not end the program"; fi
}

[ "$which_checks" = icewm ] || check_sway
[ "$which_checks" = sway ] || check_icewm

echo "Screenshots and logs: $work"
for png in "$work"/*.png; do [ -e "$png" ] && echo "  $png"; done
if [ $failures -gt 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "every check passed"
