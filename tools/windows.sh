#!/usr/bin/env bash
# Builds the picker and ccs-tool for 64-bit Windows, zips them with the Qt DLLs
# they need, and tries the zip under Wine on a virtual X display.
#   tools/windows.sh          Qt (cached), the programs, the zip, the Wine check
#   tools/windows.sh qt       only Qt
#   tools/windows.sh build    Qt, the programs, the zip and the MSI; no Wine check
#   tools/windows.sh installer the installer alone, checked under Wine without
#                             Qt: ccs-tool.exe and a stand-in for the picker
# The Wine check runs on a display of its own (Xvfb; CCP_WIN_DISPLAY=N picks
# :N), in a fresh Wine prefix, and keeps its screenshots in
# build-windows/screenshots; look at them. CCP_WIN_KEEP=1 keeps its folder too.
# Qt for Windows is cross-built once per machine from the distribution's own
# source of the Qt the host has, so that the host's moc, rcc and uic match it.
# The prefix is kept under $CCP_WIN_QT_CACHE (default ~/.cache/ccp-win-qt),
# in a folder named by the source version and a hash of what went into it.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
step=${1:-all}
case "$step" in all | qt | build | installer) ;; *)
    sed -n '2,15p' "$0" >&2
    exit 2
    ;;
esac
toolchain="$here/cmake/mingw-w64-x86_64.cmake"
cache=${CCP_WIN_QT_CACHE:-$HOME/.cache/ccp-win-qt}
build="$here/build-windows"
jobs=${CCP_JOBS:-2}

log() { printf '== %s\n' "$*"; }
die() {
    printf 'error: %s\n' "$*" >&2
    exit 1
}

# Each step's commands, with the Debian packages that bring them.
need() { # need COMMAND:PACKAGE...
    local pair missing=()
    for pair in "$@"; do
        command -v "${pair%%:*}" >/dev/null || missing+=("${pair#*:}")
    done
    [ ${#missing[@]} -eq 0 ] || die "missing Debian packages: ${missing[*]}"
}
need cmake:cmake ninja:ninja-build dpkg-source:dpkg-dev x86_64-w64-mingw32-g++-posix:g++-mingw-w64-x86-64-posix \
    x86_64-w64-mingw32-objdump:binutils-mingw-w64-x86-64 zip:zip
[ -f /usr/x86_64-w64-mingw32/lib/libz.a ] || die "missing Debian packages: libz-mingw-w64-dev"
[ "$step" = qt ] || need wixl:wixl msiinfo:msitools
[ "$step" = all ] || [ "$step" = installer ] && need wine:wine64 Xvfb:xvfb xdpyinfo:x11-utils xdotool:xdotool xclip:xclip \
    import:imagemagick unzip:unzip

# --- Qt ----------------------------------------------------------------------

qt_version=$(dpkg-query -W -f='${Version}' qt6-base-dev-tools 2>/dev/null) ||
    die "the host's Qt tools are missing (apt-get install qt6-base-dev-tools)"

# Only what the picker uses: Core, Gui, Widgets, the Windows platform plugin and
# its native style. The source has no tablet header, and DirectWrite 3 needs
# Direct2D; neither matters to the picker.
qt_options=(
    -DCMAKE_BUILD_TYPE=Release
    -DBUILD_SHARED_LIBS=ON
    -DQT_HOST_PATH=/usr
    "-DQT_HOST_PATH_CMAKE_DIR=/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake"
    -DQT_BUILD_EXAMPLES=OFF
    -DQT_BUILD_TESTS=OFF
    -DQT_BUILD_BENCHMARKS=OFF
    -DFEATURE_sql=OFF
    -DFEATURE_network=OFF
    -DFEATURE_dbus=OFF
    -DFEATURE_testlib=OFF
    -DFEATURE_printsupport=OFF
    -DFEATURE_concurrent=OFF
    -DFEATURE_xml=OFF
    -DFEATURE_opengl=OFF
    -DFEATURE_vulkan=OFF
    -DFEATURE_direct2d=OFF
    -DFEATURE_directwrite3=OFF
    -DFEATURE_tabletevent=OFF
    -DFEATURE_jpeg=OFF
    -DFEATURE_gif=OFF
)

# Qt 6.4.2's Windows platform plugin asks the OpenGL library whether it is a
# software one whenever dynamic OpenGL is configured, even with OpenGL off,
# and then does not compile. Without OpenGL the answer is no.
qt_patch_file=src/plugins/platforms/windows/qwindowswindow.cpp
qt_patch='/^static inline bool isSoftwareGl()/,/^}/ s/^#if QT_CONFIG(dynamicgl)$/#if QT_CONFIG(dynamicgl) \&\& QT_CONFIG(opengl)/'

qt_key() {
    {
        echo "$qt_version"
        printf '%s\n' "${qt_options[@]}" "$qt_patch"
        x86_64-w64-mingw32-g++-posix --version | head -n 1
        cat "$toolchain"
    } | sha256sum | cut -c 1-12
}
qt_prefix="$cache/qt-${qt_version//[^A-Za-z0-9.+-]/_}-$(qt_key)"

build_qt() {
    if [ -f "$qt_prefix/.complete" ]; then
        log "Qt $qt_version for Windows: $qt_prefix (cached)"
        return
    fi
    log "Qt $qt_version for Windows: building into $qt_prefix"
    local qtwork started
    started=$(date +%s)
    qtwork=$(mktemp -d "${TMPDIR:-/tmp}/ccp-win-qt.XXXXXX")
    "$here/tools/debian-source.sh" "$qtwork/src" "qt6-base=$qt_version" >"$qtwork/source.log" 2>&1 ||
        { cat "$qtwork/source.log" >&2; die "fetching the source of qt6-base=$qt_version failed"; }
    local src="$qtwork/src/qt6-base"
    sed -i "$qt_patch" "$src/$qt_patch_file"
    grep -q 'QT_CONFIG(dynamicgl) && QT_CONFIG(opengl)' "$src/$qt_patch_file" ||
        die "the source of $qt_patch_file has changed: check the patch in $0"
    log "configuring (log: $qtwork/qt.log)"
    nice -n 10 cmake -S "$src" -B "$qtwork/build" -G Ninja --toolchain "$toolchain" \
        -DCMAKE_INSTALL_PREFIX="$qt_prefix" "${qt_options[@]}" >"$qtwork/qt.log" 2>&1 ||
        { tail -n 40 "$qtwork/qt.log" >&2; die "configuring Qt failed"; }
    log "building with -j$jobs (log: $qtwork/qt.log)"
    nice -n 10 cmake --build "$qtwork/build" -j "$jobs" >>"$qtwork/qt.log" 2>&1 ||
        { tail -n 40 "$qtwork/qt.log" >&2; die "building Qt failed"; }
    # Installed where it is used, since the prefix is written into some of its
    # files; only the mark at the end makes it count as built.
    rm -rf "$qt_prefix"
    cmake --install "$qtwork/build" >>"$qtwork/qt.log" 2>&1 ||
        { tail -n 40 "$qtwork/qt.log" >&2; die "installing Qt failed"; }
    touch "$qt_prefix/.complete"
    rm -rf "$qtwork"
    log "Qt built in $(($(date +%s) - started)) s; prefix $(du -sh "$qt_prefix" | cut -f 1)"
}

# --- the programs and the zip --------------------------------------------------

mingw=x86_64-w64-mingw32
version=$(sed -n 's/^project([A-Za-z]* VERSION \([0-9.]*\).*/\1/p' "$here/CMakeLists.txt")
[ -n "$version" ] || die "no project version in CMakeLists.txt"
name="corvantis-color-picker-$version-win64"
zip="$build/$name.zip"

build_programs() {
    log "the picker and ccs-tool for Windows (log: $build/programs.log)"
    mkdir -p "$build"
    # ccs-tool's XML and zip libraries, which Debian ships for Linux only.
    "$here/tools/debian-source.sh" "$build/sources" pugixml libzip
    # Qt's own toolchain file adds its prefix to the places searched and
    # hands on to ours, named here so that the cached prefix follows this tree.
    nice -n 10 cmake -S "$here" -B "$build/programs" -G Ninja \
        --toolchain "$qt_prefix/lib/cmake/Qt6/qt.toolchain.cmake" \
        -DQT_CHAINLOAD_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DCCP_WIN_SOURCES="$build/sources" \
        -DCCP_CORE_ONLY=OFF -DCCP_BUILD_TESTS=OFF -DCCP_BUILD_BENCH=OFF >"$build/programs.log" 2>&1 ||
        { tail -n 30 "$build/programs.log" >&2; die "configuring the Windows build failed"; }
    nice -n 10 cmake --build "$build/programs" -j "$jobs" --target corvantis-color-picker ccs-tool \
        >>"$build/programs.log" 2>&1 ||
        { tail -n 30 "$build/programs.log" >&2; die "building for Windows failed"; }
}

# The DLLs a PE file imports by name.
imports() { "$mingw-objdump" -p "$1" | sed -n 's/^[[:space:]]*DLL Name: //p'; }

# Where a DLL of ours to ship is: Qt's, or the compiler's run time. The
# system's own DLLs are found in neither, and stay behind.
find_dll() {
    local found=
    [ -d "$qt_prefix/bin" ] && found=$(find "$qt_prefix/bin" -maxdepth 1 -iname "$1" -print -quit)
    [ -n "$found" ] || found=$("$mingw-g++-posix" -print-file-name="$1")
    # A name the compiler does not know comes back bare: never look for it
    # in the current folder.
    case $found in /*) [ -f "$found" ] && echo "$found" ;; *) return 1 ;; esac
}

# Completes a folder holding the programs (and Qt's plugins): the DLLs they
# import that are not the system's, stripped, the samples, and the notices of
# the libraries linked into ccs-tool.exe.
ship_with() { # ship_with STAGE
    local stage=$1 dll path found queue=() seen=" "
    queue=("$stage"/*.exe)
    for path in "$stage"/*/*.dll; do [ -e "$path" ] && queue+=("$path"); done
    while [ ${#queue[@]} -gt 0 ]; do
        path=${queue[0]}
        queue=("${queue[@]:1}")
        for dll in $(imports "$path"); do
            case "$seen" in *" ${dll,,} "*) continue ;; esac
            seen+="${dll,,} "
            if found=$(find_dll "$dll"); then
                cp "$found" "$stage/"
                queue+=("$stage/$(basename "$found")")
            fi
        done
    done
    find "$stage" -iname '*.dll' -exec "$mingw-strip" --strip-unneeded {} +
    "$mingw-strip" --strip-all "$stage"/*.exe
    mkdir -p "$stage/samples" "$stage/licenses"
    cp "$here"/samples/*.ccs "$stage/samples/"
    cp "$build/sources/pugixml/LICENSE.md" "$stage/licenses/pugixml.txt"
    cp "$build/sources/libzip/LICENSE" "$stage/licenses/libzip.txt"
    cp /usr/share/doc/libz-mingw-w64-dev/copyright "$stage/licenses/zlib.txt"
}

make_zip() {
    local stage="$build/stage/$name" plugin
    rm -rf "$build/stage" "$zip"
    mkdir -p "$stage/platforms" "$stage/styles" "$stage/imageformats" "$stage/samples"
    cp "$build/programs/corvantis-color-picker.exe" "$build/programs/ccs-tool.exe" "$stage/"
    # The Windows platform, its native style, and the reader of the .ico icon.
    for plugin in platforms/qwindows.dll styles/qwindowsvistastyle.dll imageformats/qico.dll; do
        cp "$qt_prefix/plugins/$plugin" "$stage/$plugin"
    done
    ship_with "$stage"
    (cd "$build/stage" && zip -qr9 "$zip" "$name")
    log "$zip: $(du -h "$zip" | cut -f 1); $(find "$stage" -type f | wc -l) files:"
    (cd "$stage" && find . -type f -not -path './samples/*' | sort | sed 's|^\./|    |')
}

# --- the installer --------------------------------------------------------------

# Ties every version of the installer together: a newer MSI finds the older
# installation by it and replaces it. Never change it.
upgrade_code=A1C2F7CE-84EF-4E9D-9098-9F1DE49173FE
msi="$build/$name.msi"

xml() { # xml TEXT: escaped for an attribute
    local t=${1//&/&amp;}
    t=${t//</&lt;}
    t=${t//>/&gt;}
    printf '%s' "${t//\"/&quot;}"
}
# A name for the installer's tables, and a component GUID, from a path: the
# same path gets the same ones in every version, as an upgrade needs.
msi_id() { printf '%s_%s' "$1" "$(printf '%s' "$2" | sha1sum | cut -c 1-20)"; }
msi_guid() {
    local h
    h=$(printf '%s:%s' "$upgrade_code" "$1" | sha1sum | tr 'a-f' 'A-F')
    printf '%s-%s-5%s-8%s-%s' "${h:0:8}" "${h:8:4}" "${h:13:3}" "${h:17:3}" "${h:20:12}"
}

# The MSI of a staged folder: installed for the user who runs it, needing no
# administrator, into %LOCALAPPDATA%\Programs\Corvantis Color Picker, with a
# Start-menu entry for the picker and an entry under installed programs. An
# upgrade removes the older version first (MajorUpgrade); an uninstall removes
# what was installed and leaves the registered list in the registry alone.
make_msi() { # make_msi STAGE VERSION OUT
    local stage=$1 ver=$2 out=$3 wxs="$build/msi/picker-$2.wxs" dir file rel first refs=""
    mkdir -p "$build/msi"
    # wixl takes a source file's path as relative to the description's folder.
    local from
    from=$(realpath --relative-to="$build/msi" "$stage")
    local reg='Software\Corvantis\Color Picker\Installer'
    {
        cat <<WXS
<?xml version="1.0" encoding="utf-8"?>
<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi">
  <Product Id="*" Name="Corvantis Color Picker" Manufacturer="Corvantis" Version="$ver"
           Language="1033" Codepage="1252" UpgradeCode="$upgrade_code">
    <Package InstallerVersion="500" Compressed="yes" InstallScope="perUser"
             Description="Corvantis Color Picker $ver" Manufacturer="Corvantis"/>
    <MajorUpgrade DowngradeErrorMessage="A newer version of Corvantis Color Picker is already installed."/>
    <Media Id="1" Cabinet="picker.cab" EmbedCab="yes"/>
    <Icon Id="picker.ico" SourceFile="$(xml "$(realpath --relative-to="$build/msi" "$here/resources/icons/ccp.ico")")"/>
    <Property Id="ARPPRODUCTICON" Value="picker.ico"/>
    <Property Id="ARPNOMODIFY" Value="1"/>
    <Directory Id="TARGETDIR" Name="SourceDir">
      <Directory Id="LocalAppDataFolder">
        <Directory Id="UserPrograms" Name="Programs">
          <Directory Id="INSTALLDIR" Name="Corvantis Color Picker">
WXS
        # One component per file, keyed by the file; the folders one deep.
        for dir in "" $(cd "$stage" && find . -mindepth 1 -maxdepth 1 -type d -printf '%P\n' | sort); do
            [ -z "$dir" ] || echo "            <Directory Id=\"$(msi_id D "$dir")\" Name=\"$(xml "$dir")\">"
            first=yes
            while IFS= read -r file; do
                rel=${dir:+$dir/}$file
                echo "              <Component Id=\"$(msi_id C "$rel")\" Guid=\"$(msi_guid "$rel")\">"
                echo "                <File Id=\"$(msi_id F "$rel")\" Name=\"$(xml "$file")\" Source=\"$(xml "$from/$rel")\" KeyPath=\"yes\"/>"
                # The folder goes with its files.
                [ -z "$first" ] || echo "                <RemoveFolder Id=\"$(msi_id R "${dir:-.}")\" On=\"uninstall\"/>"
                first=
                echo "              </Component>"
                refs+="      <ComponentRef Id=\"$(msi_id C "$rel")\"/>"$'\n'
            done < <(cd "$stage/$dir" && find . -mindepth 1 -maxdepth 1 -type f -printf '%P\n' | sort)
            [ -z "$dir" ] || echo "            </Directory>"
        done
        cat <<WXS
          </Directory>
        </Directory>
      </Directory>
      <Directory Id="ProgramMenuFolder"/>
    </Directory>
    <DirectoryRef Id="ProgramMenuFolder">
      <Component Id="StartMenu" Guid="$(msi_guid "start menu")">
        <Shortcut Id="PickerShortcut" Name="Corvantis Color Picker" Description="Pick a colour from the registered colour scripts"
                  Target="[INSTALLDIR]corvantis-color-picker.exe" WorkingDirectory="INSTALLDIR"/>
WXS
        cat <<WXS
        <RegistryValue Root="HKCU" Key="$(xml "$reg")" Name="Version" Type="string" Value="$ver" KeyPath="yes"/>
      </Component>
    </DirectoryRef>
    <Feature Id="Picker" Title="Corvantis Color Picker" Level="1">
      <ComponentRef Id="StartMenu"/>
$refs    </Feature>
  </Product>
</Wix>
WXS
    } >"$wxs"
    wixl -a x64 -o "$out" "$wxs" >"$build/msi/wixl-$ver.log" 2>&1 ||
        { cat "$build/msi/wixl-$ver.log" >&2; die "wixl failed on $wxs"; }
    log "$out: $(du -h "$out" | cut -f 1), version $ver"
}

# The version an upgrade is tried with: one more in the third field.
next_version() {
    local a b c
    IFS=. read -r a b c <<<"$1"
    echo "$a.${b:-0}.$((${c:-0} + 1))"
}

# --- the smoke test under Wine --------------------------------------------------

failures=0
pass() { echo "  ok    $*"; }
fail() {
    echo "  FAIL  $*"
    failures=$((failures + 1))
}
expect() { # expect WHAT ACTUAL EXPECTED
    if [ "$2" = "$3" ]; then pass "$1: $2"; else fail "$1: '$2', expected '$3'"; fi
}
# Polls a command for up to 20 seconds.
wait_for() {
    for _ in $(seq 200); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}
# The one visible window with this exact title.
window() { xdotool search --onlyvisible --name "^$1\$" | head -n 1; }
has_window() { [ -n "$(window "$1")" ]; }
not_running() { ! kill -0 "$1" 2>/dev/null; }
no_window() { [ -z "$(window "$1")" ]; }
geometry() { # geometry ID: "X Y W H"
    xdotool getwindowgeometry --shell "$1" |
        sed -n 's/^\(X\|Y\|WIDTH\|HEIGHT\)=//p' | paste -sd ' ' -
}
shot() {
    import -display "$DISPLAY" -window root "$shots/$1.png"
    echo "  shot  $shots/$1.png"
}
keys() {
    xdotool key --delay 80 "$@"
    sleep 0.5
}
# The colour of one pixel of a screenshot: "R G B".
pixel() { # pixel PNG X Y
    convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | sed -n 's/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\)).*/\1 \2 \3/p' | head -n 1
}

# The 31 system colours, by index, under the names Windows keeps them by in
# HKCU\Control Panel\Colors.
sys_colour_names=(Scrollbar Background ActiveTitle InactiveTitle Menu Window WindowFrame MenuText
    WindowText TitleText ActiveBorder InactiveBorder AppWorkSpace Hilight HilightText ButtonFace
    ButtonShadow GrayText ButtonText InactiveTitleText ButtonHilight ButtonDkShadow ButtonLight
    InfoText InfoWindow ButtonAlternateFace HotTrackingColor GradientActiveTitle
    GradientInactiveTitle MenuHilight MenuBar)
# A colour of its own for each index, "R G B", unlike Wine's defaults and
# unlike the classic table.
sys_colour() { echo "$((8 * $1 + 7)) $((250 - 7 * $1)) $(((41 * $1 + 90) % 256))"; }

# Types a path into the file dialog with this title and accepts it.
choose_file() { # choose_file TITLE WINDOWS_PATH
    wait_for has_window "$1" || { fail "no file dialog '$1'"; return; }
    sleep 1
    # The name field proposes the last name: replace it.
    keys Home shift+End
    xdotool type --delay 20 "$2"
    keys Return
    wait_for no_window "$1" || fail "the file dialog '$1' stays open"
}

# A display of our own: a free one, or the one named.
start_display() {
    if [ -n "${CCP_WIN_DISPLAY:-}" ]; then
        # Never the user's own desktop: a display that answers already is in use.
        if xdpyinfo -display ":$CCP_WIN_DISPLAY" >/dev/null 2>&1; then
            die "display :$CCP_WIN_DISPLAY is in use; name a free one"
        fi
        Xvfb ":$CCP_WIN_DISPLAY" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
        pids+=($!)
        export DISPLAY=":$CCP_WIN_DISPLAY"
    else
        Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
        pids+=($!)
        wait_for test -s "$work/display" || die "Xvfb did not start"
        DISPLAY=":$(cat "$work/display")"
        export DISPLAY
    fi
    wait_for xdpyinfo || die "no X display $DISPLAY"
}

# A fresh Wine prefix in $work, without the .NET and HTML engines it would
# offer to install, and without ALSA, so that no sound device is found.
fresh_prefix() {
    own_prefix="$work/wine"
    export WINEPREFIX="$own_prefix" WINEDEBUG=-all WINEDLLOVERRIDES="winealsa.drv=d;mscoree,mshtml=d"
    local started
    started=$(date +%s)
    wineboot -i >"$work/wine.log" 2>&1 || die "wineboot failed (log: $work/wine.log)"
    echo "  Wine prefix made in $(($(date +%s) - started)) s"
}

smoke_test() {
    log "smoke test under Wine"
    work=$(mktemp -d "${TMPDIR:-/tmp}/ccp-win-smoke.XXXXXX")
    shots="$build/screenshots"
    rm -rf "$shots"
    mkdir -p "$shots" "$work/scripts" "$work/ref" "$work/out/tool"

    # The Linux ccs-tool writes the units to compare with.
    linux_tool="$here/build/ccs-tool"
    if [ ! -x "$linux_tool" ]; then
        linux_tool="$build/linux/ccs-tool"
        { nice -n 10 cmake -S "$here" -B "$build/linux" -G Ninja -DCCP_BUILD_TESTS=OFF \
            -DCCP_BUILD_BENCH=OFF && nice -n 10 cmake --build "$build/linux" -j "$jobs" --target ccs-tool; } \
            >"$build/linux.log" 2>&1 || { tail -n 30 "$build/linux.log" >&2; die "building the Linux ccs-tool failed"; }
    fi
    cp "$here/samples/corvantis.ccs" "$here/samples/basic16.ccs" "$work/scripts/"
    mkdir -p "$work/linux-config/corvantis-color-picker"
    # A REGEDIT4 string: backslashes and quotes escaped.
    local escaped="$work/scripts/corvantis.ccs"
    escaped=${escaped//\\/\\\\}
    escaped=${escaped//\"/\\\"}
    printf 'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Corvantis\\Color Picker\\2.0\\Color Tables]\r\n"Count"=dword:00000001\r\n"Table0"="%s"\r\n' \
        "$escaped" >"$work/linux-config/corvantis-color-picker/registry.reg"
    local sections first second
    sections=$("$linux_tool" sections "$work/scripts/corvantis.ccs")
    first=$(sed -n 1p <<<"$sections")
    second=$(sed -n 2p <<<"$sections")
    XDG_CONFIG_HOME="$work/linux-config" "$linux_tool" export "$first" "$work/ref/first.pas"
    XDG_CONFIG_HOME="$work/linux-config" "$linux_tool" export "$second" "$work/ref/second.pas"

    start_display

    fresh_prefix
    (cd "$work" && unzip -q "$zip")
    local app="$work/$name" key='HKCU\Software\Corvantis\Color Picker\2.0\Color Tables'
    local sample basic
    sample=$(winepath -w "$work/scripts/corvantis.ccs")
    basic=$(winepath -w "$work/scripts/basic16.ccs")
    # Type smoothed as Windows smooths it by default (ClearType); Wine's own
    # default draws 11-pixel type in black and white, losing thin stems.
    {
        wine reg add 'HKCU\Control Panel\Desktop' /v FontSmoothingType /t REG_DWORD /d 2 /f
        wine reg add "$key" /v Count /t REG_DWORD /d 1 /f
        wine reg add "$key" /v Table0 /t REG_SZ /d "$sample" /f
    } >>"$work/wine.log" 2>&1

    # ccs-tool.exe, as zipped, reads the registry and writes the same unit.
    expect "ccs-tool.exe installed" "$(wine "$app/ccs-tool.exe" installed 2>&1 | tr -d '\r')" "$sample"
    wine "$app/ccs-tool.exe" export "$first" "$(winepath -w "$work/out/tool/first.pas")" >>"$work/wine.log" 2>&1 || true
    same "ccs-tool.exe export \"$first\"" "$work/out/tool/first.pas" "$work/ref/first.pas"

    (cd "$app" && exec wine ./corvantis-color-picker.exe >"$work/picker.log" 2>&1) &
    local picker=$!
    pids+=("$picker")
    wait_for has_window "Corvantis Color Picker" || die "the picker's window did not appear"
    sleep 2
    local main x y w h
    main=$(window "Corvantis Color Picker")
    read -r x y w h <<<"$(geometry "$main")"
    expect "main window size" "$w x $h" "449 x 297"
    shot main

    # The first section shows at start: its unit, exported.
    xdotool mousemove $((x + 60)) $((y + 105)) click 1
    sleep 0.5
    keys alt+e
    choose_file "Export Colors To..." "$(winepath -w "$work/out/first.pas")"
    wait_for test -s "$work/out/first.pas" || true
    same "Export of \"$first\"" "$work/out/first.pas" "$work/ref/first.pas"

    # The selector drops down with the script's sections; the second is taken.
    xdotool mousemove $((x + 180)) $((y + 58)) click 1
    sleep 1
    shot sections
    keys Down Return
    # Its first colour, onto the clipboard.
    xdotool mousemove $((x + 60)) $((y + 105)) click 1
    sleep 0.5
    keys alt+p
    local colour value
    colour=$("$linux_tool" colors "$work/scripts/corvantis.ccs" "$second" | head -n 1)
    value=$("$linux_tool" value "$work/scripts/corvantis.ccs" "$second" "$colour")
    expect "Alt+P on $colour of \"$second\": the clipboard holds" "$(xclip -o -selection clipboard 2>/dev/null)" "$value"
    keys alt+e
    choose_file "Export Colors To..." "$(winepath -w "$work/out/second.pas")"
    wait_for test -s "$work/out/second.pas" || true
    same "Export of \"$second\"" "$work/out/second.pas" "$work/ref/second.pas"

    # A hint, for the record.
    xdotool mousemove $((x + 400)) $((y + 92))
    sleep 1.5
    shot hint

    # Options: Add a second script, OK, and the registry holds the list.
    keys alt+o
    if wait_for has_window Options; then
        read -r _ _ w h <<<"$(geometry "$(window Options)")"
        expect "Options size" "$w x $h" "345 x 209"
        keys alt+a
        choose_file "Add Corvantis Color Table..." "$basic"
        shot options
        keys alt+o
        # The reminder that the change takes effect at the next start.
        sleep 1
        shot restart-notice
        keys Return
        wait_for no_window Options || fail "Options stays open after OK"
    else
        fail "Options did not open"
    fi
    local stored
    stored=$(wine reg query "$key" 2>/dev/null | tr -d '\r' | sed -n 's/^ *\(Count\|Table[0-9]*\) *\(REG_[A-Z_]*\) *\(.*\)$/\1 \2 \3/p')
    expect "wine reg query after Options' OK" "$stored" "$(printf 'Count REG_DWORD 0x2\nTable0 REG_SZ %s\nTable1 REG_SZ %s' "$sample" "$basic")"

    # About opens, with the memory line.
    keys alt+a
    if wait_for has_window About; then
        read -r _ _ w h <<<"$(geometry "$(window About)")"
        expect "About size" "$w x $h" "353 x 266"
        sleep 1
        shot about
        local about
        about=$(window About)
        read -r x y _ _ <<<"$(geometry "$about")"
        xdotool mousemove $((x + 344)) $((y + 8)) click 1
        wait_for no_window About || fail "About's cross leaves it open"
    else
        fail "About did not open"
    fi

    # Wine keeps the clipboard in its desktop process, which ends a moment
    # after the last Windows program has: another one stays open, as the
    # program the literal is pasted into would. It waits at a pause until
    # its input, a pipe held open here, closes.
    mkfifo "$work/hold"
    wine cmd /c pause <"$work/hold" >/dev/null 2>&1 &
    pids+=($!)
    exec 7>"$work/hold"
    sleep 2
    keys alt+c
    if wait_for no_window "Corvantis Color Picker" && wait_for not_running "$picker"; then
        local status=0
        wait "$picker" || status=$?
        expect "the picker's exit status after Close" "$status" 0
        expect "after Close, the clipboard holds" "$(xclip -o -selection clipboard 2>/dev/null)" "$value"
        sleep 5
        expect "5 s later, the clipboard holds" "$(xclip -o -selection clipboard 2>/dev/null)" "$value"
    else
        fail "Close leaves the picker running"
    fi
    exec 7>&-

    system_colours "$app"
    make_msi "$build/stage/$name" "$next" "$build/msi/upgrade-$next.msi"
    installer_check picker "$build/stage/$name" "$msi" "$build/msi/upgrade-$next.msi" "$next"
    echo "screenshots: $shots"
    [ "$failures" -eq 0 ] || die "$failures smoke test check(s) failed"
    log "smoke test passed"
}

# Each of the 31 system colours set in Wine's settings to a colour of its
# own; a script lists their codes in four sections, and the picker, started
# afresh, draws each swatch in the colour Wine gives for its index.
system_colours() { # system_colours APP_FOLDER
    local key='HKCU\Software\Corvantis\Color Picker\2.0\Color Tables' script="$work/scripts/system.ccs"
    local i s first last
    # The session wineboot began keeps the colours it started with, whatever
    # the settings say later: it ends first (the clipboard's stand-in has
    # gone), and the next session reads them.
    wineserver -w
    for i in $(seq 0 30); do
        wine reg add 'HKCU\Control Panel\Colors' /v "${sys_colour_names[$i]}" /t REG_SZ /d "$(sys_colour "$i")" /f
    done >>"$work/wine.log" 2>&1
    # Nine rows show whole in the list: nine codes a section.
    section_rows() { # section_rows S: the first and last index of section S
        first=$((9 * $1 - 9))
        last=$((9 * $1 - 1))
        [ "$last" -le 30 ] || last=30
    }
    for s in 1 2 3 4; do
        section_rows "$s"
        printf 'BEGIN_SECTION "System %d"\r\n' "$s"
        for i in $(seq "$first" "$last"); do
            printf '  COLOR "sys%d" "$800000%02X"\r\n' "$i" "$i"
        done
        printf 'END_SECTION\r\n'
    done >"$script"
    {
        wine reg delete "$key" /f
        wine reg add "$key" /v Count /t REG_DWORD /d 1 /f
        wine reg add "$key" /v Table0 /t REG_SZ /d "$(winepath -w "$script")" /f
    } >>"$work/wine.log" 2>&1

    (cd "$1" && exec wine ./corvantis-color-picker.exe >"$work/picker-system.log" 2>&1) &
    local picker=$!
    pids+=("$picker")
    wait_for has_window "Corvantis Color Picker" || { fail "the picker did not start again"; return; }
    sleep 2
    local x y actual expected
    read -r x y _ _ <<<"$(geometry "$(window "Corvantis Color Picker")")"
    for s in 1 2 3 4; do
        if [ "$s" -gt 1 ]; then
            xdotool mousemove $((x + 180)) $((y + 58)) click 1
            sleep 1
            keys Down Return
        fi
        sleep 0.5
        shot "system-colours-$s"
        section_rows "$s"
        actual=
        expected=
        # Swatch centres: the list at 9,97 in the window, rows 20 high.
        for i in $(seq "$first" "$last"); do
            actual+="$(pixel "$shots/system-colours-$s.png" $((x + 19)) $((y + 107 + 20 * (i - first))));"
            expected+="$(sys_colour "$i");"
        done
        expect "swatches of \$800000$(printf %02X "$first") to \$800000$(printf %02X "$last")" "$actual" "$expected"
    done
    keys alt+c
    wait_for not_running "$picker" || fail "Close leaves the picker running"
}

# The MSI under Wine, in the prefix made before: a per-user install with
# msiexec /qn, the files, the Start-menu entry and the entry under installed
# programs; the picker started from its Start-menu entry; an upgrade by an MSI
# of a higher version; an uninstall; and a list of what is left. KIND is
# picker (the real one) or standin (tools/win/standin.c).
installer_check() { # installer_check KIND STAGE OLD_MSI NEW_MSI NEW_VERSION
    local kind=$1 stage=$2 old=$3 new=$4 newver=$5
    local key='HKCU\Software\Corvantis\Color Picker\2.0\Color Tables' kept
    local installer_key='HKCU\Software\Corvantis\Color Picker\Installer'
    kept=$(winepath -w "$here/samples/basic16.ccs")
    log "the installer under Wine"
    winvar() { wine cmd /c echo "%$1%" 2>/dev/null | tr -d '\r'; }
    local folder lnk status
    folder=$(winepath -u "$(winvar LOCALAPPDATA)\\Programs\\Corvantis Color Picker")
    lnk="$(winvar APPDATA)\\Microsoft\\Windows\\Start Menu\\Programs\\Corvantis Color Picker.lnk"
    # The user's registered list: no install, upgrade or uninstall touches it.
    {
        wine reg delete "$key" /f || true
        wine reg add "$key" /v Count /t REG_DWORD /d 1 /f
        wine reg add "$key" /v Table0 /t REG_SZ /d "$kept" /f
    } >>"$work/wine.log" 2>&1
    files() { (cd "$1" 2>/dev/null && find . -type f | sort | sed 's|^\./||'); }
    # name|version of each entry under installed programs that is the picker's
    entries() {
        local k
        for k in 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall' \
            'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'; do
            wine reg query "$k" /s 2>/dev/null | tr -d '\r' | awk '
                /^HK/ { if (name ~ /Corvantis/) print name "|" version; name = version = "" }
                $1 == "DisplayName" { $1 = $2 = ""; sub(/^ +/, ""); name = $0 }
                $1 == "DisplayVersion" { version = $3 }
                END { if (name ~ /Corvantis/) print name "|" version }'
        done
    }
    installed_list() { wine reg query "$key" /v Table0 2>/dev/null | tr -d '\r' | sed -n 's/^ *Table0 *REG_SZ *//p'; }

    # Wine grants what Windows would ask an administrator for: what the MSI
    # asks for is read from it. Its summary's word count says "no elevated
    # privileges" (bit 8), and no ALLUSERS asks for an install for everyone.
    local words
    words=$(msiinfo suminfo "$old" | sed -n 's/^Source: \([0-9]*\).*/\1/p')
    expect "the MSI asks for administrator rights" "$([ $((words & 8)) -ne 0 ] && echo no || echo yes)" no
    expect "the MSI's ALLUSERS" "$(msiinfo export "$old" Property | sed -n 's/^ALLUSERS\t//p')" ""
    status=0
    wine msiexec /i "$(winepath -w "$old")" /qn >>"$work/wine.log" 2>&1 || status=$?
    expect "msiexec /i $(basename "$old") /qn" "$status" 0
    expect "installed into $folder: the $(files "$stage" | wc -l) staged files, by name" \
        "$(files "$folder" | md5sum)" "$(files "$stage" | md5sum)"
    expect "the Start-menu entry" "$(test -f "$(winepath -u "$lnk")" && echo there)" there
    expect "under installed programs" "$(entries)" "Corvantis Color Picker|$version"
    expect "the installed ccs-tool.exe lists the registered script" \
        "$(wine "$folder/ccs-tool.exe" installed 2>&1 | tr -d '\r')" "$kept"

    # Started as a user starts it: from the Start menu.
    if [ "$kind" = standin ]; then
        local report
        report="$(winepath -u "$(winvar LOCALAPPDATA)")/ccp-standin.txt"
        rm -f "$report"
        # start waits for the shortcut's program only on some Wine versions.
        wine start /wait "$lnk" >>"$work/wine.log" 2>&1 || true
        wait_for test -s "$report" || true
        expect "the Start-menu entry started, in its folder" "$(tr -d '\r' <"$report" 2>/dev/null | paste -sd '|')" \
            "$(winepath -w "$folder/corvantis-color-picker.exe")|$(winepath -w "$folder")"
    else
        wine start "$lnk" >>"$work/wine.log" 2>&1 || true
        if wait_for has_window "Corvantis Color Picker"; then
            sleep 2
            local x y w h
            read -r x y w h <<<"$(geometry "$(window "Corvantis Color Picker")")"
            expect "the installed picker, from the Start menu: main window size" "$w x $h" "449 x 297"
            shot installed
            xdotool mousemove $((x + 60)) $((y + 105)) click 1
            sleep 0.5
            keys alt+c
            wait_for no_window "Corvantis Color Picker" || fail "Close leaves the installed picker open"
        else
            fail "the installed picker's window did not appear"
        fi
    fi

    status=0
    wine msiexec /i "$(winepath -w "$new")" /qn >>"$work/wine.log" 2>&1 || status=$?
    expect "upgraded by msiexec /i $(basename "$new") /qn" "$status" 0
    expect "after the upgrade, under installed programs, once" "$(entries)" "Corvantis Color Picker|$newver"
    expect "after the upgrade, the installed files" "$(files "$folder" | md5sum)" "$(files "$stage" | md5sum)"

    # The older MSI over the newer installation: refused, nothing changed.
    status=0
    wine msiexec /i "$(winepath -w "$old")" /qn >>"$work/wine.log" 2>&1 || status=$?
    expect "msiexec /i $(basename "$old") over it" "$([ "$status" -ne 0 ] && echo refused || echo installed)" refused
    expect "after that, under installed programs" "$(entries)" "Corvantis Color Picker|$newver"

    status=0
    wine msiexec /x "$(winepath -w "$new")" /qn >>"$work/wine.log" 2>&1 || status=$?
    expect "msiexec /x $(basename "$new") /qn" "$status" 0
    echo "  left after the uninstall:"
    local left
    left=$( (
        find "$folder" 2>/dev/null
        test -e "$(winepath -u "$lnk")" && winepath -u "$lnk"
        entries || true
        if wine reg query "$installer_key" >/dev/null 2>&1; then echo "$installer_key"; fi
    ) | sed 's/^/        /')
    echo "${left:-        nothing}"
    expect "left of the installation" "$left" ""
    expect "the registered list after the uninstall" "$(installed_list)" "$kept"
}

# ccs-tool.exe from the toolkit-free Windows build and the stand-in picker,
# staged as the programs are for the zip, into $build/stage-standin.
stage_standin() {
    log "ccs-tool.exe and a stand-in for the picker (log: $build/tool.log)"
    mkdir -p "$build"
    "$here/tools/debian-source.sh" "$build/sources" pugixml libzip
    { nice -n 10 cmake -S "$here" -B "$build/tool" -G Ninja --toolchain "$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DCCP_WIN_SOURCES="$build/sources" \
        -DCCP_BUILD_TESTS=OFF -DCCP_BUILD_BENCH=OFF &&
        nice -n 10 cmake --build "$build/tool" -j "$jobs" --target ccs-tool; } >"$build/tool.log" 2>&1 ||
        { tail -n 30 "$build/tool.log" >&2; die "building ccs-tool.exe failed"; }
    standin_stage="$build/stage-standin/$name"
    rm -rf "$build/stage-standin"
    mkdir -p "$standin_stage"
    cp "$build/tool/ccs-tool.exe" "$standin_stage/"
    "$mingw-gcc-posix" -O2 -Wall -o "$standin_stage/corvantis-color-picker.exe" "$here/tools/win/standin.c"
    ship_with "$standin_stage"
}

same() { # same WHAT FILE REFERENCE
    if [ ! -e "$2" ]; then
        fail "$1: nothing written"
    elif cmp -s "$2" "$3"; then
        pass "$1: the same $(wc -c <"$2") bytes as the Linux build's"
    else
        fail "$1: differs from the Linux build's ($(cmp "$2" "$3" 2>&1 | head -n 1))"
    fi
}

cleanup() {
    local pid
    # Only the server of the prefix made here: never the user's own Wine.
    if [ -n "${own_prefix:-}" ]; then WINEPREFIX="$own_prefix" wineserver -k 2>/dev/null || true; fi
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    if [ -n "${work:-}" ] && [ -z "${CCP_WIN_KEEP:-}" ]; then rm -rf "$work"; fi
}
pids=()
own_prefix=

trap cleanup EXIT
mkdir -p "$cache"
next=$(next_version "$version")
if [ "$step" = installer ]; then
    # No Qt: the installer's mechanics with ccs-tool.exe and a stand-in.
    stage_standin
    make_msi "$standin_stage" "$version" "$build/msi/standin-$version.msi"
    make_msi "$standin_stage" "$next" "$build/msi/standin-$next.msi"
    work=$(mktemp -d "${TMPDIR:-/tmp}/ccp-win-installer.XXXXXX")
    start_display
    fresh_prefix
    installer_check standin "$standin_stage" "$build/msi/standin-$version.msi" "$build/msi/standin-$next.msi" "$next"
    [ "$failures" -eq 0 ] || die "$failures installer check(s) failed"
    log "installer check passed"
    exit 0
fi
build_qt
[ "$step" = qt ] && exit 0
build_programs
make_zip
make_msi "$build/stage/$name" "$version" "$msi"
[ "$step" = build ] && exit 0
smoke_test
