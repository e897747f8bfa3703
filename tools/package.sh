#!/usr/bin/env bash
# Builds the Debian package, installs it with apt as a user would, starts both
# programs from /usr/bin, checks the menu entry, the AppStream metadata, the
# icon and the MIME type, and removes it again, checking that nothing is left
# behind. Needs root (apt).
#   tools/package.sh            build, install, try, remove
#   tools/package.sh build      only build the package (into build-pkg/)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$here/build-pkg"

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCCP_BUILD_TESTS=OFF \
    -DCCP_BUILD_BENCH=OFF >/dev/null
cmake --build "$build"
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/corvantis-color-picker_*.deb)
echo "package: $deb"
command -v lintian >/dev/null && lintian --allow-root "$deb" || true
[ "${1:-}" = build ] && exit 0

export DEBIAN_FRONTEND=noninteractive
apt-get install -y -qq "$deb" >/dev/null
echo "installed: $(dpkg-query -W -f='${Package} ${Version}' corvantis-color-picker)"
/usr/bin/ccs-tool --help | head -1
/usr/bin/ccs-tool sections /usr/share/corvantis-color-picker/samples/corvantis.ccs
# The picker starts and keeps running until it is closed.
QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME=$(mktemp -d) timeout 3 /usr/bin/corvantis-color-picker &&
    { echo "error: the picker ended by itself" >&2; exit 1; } || [ $? -eq 124 ]
echo "picker: started"
desktop-file-validate /usr/share/applications/corvantis-color-picker.desktop
appstreamcli validate --pedantic --no-net /usr/share/metainfo/example.corvantis.colorpicker.metainfo.xml
ls /usr/share/icons/hicolor/32x32/apps/corvantis-color-picker.png
sample=$(mktemp --suffix=.ccs)
printf 'BEGIN_SECTION "A"\r\n' >"$sample"
echo "type of a .ccs file: $(xdg-mime query filetype "$sample")"
rm -f "$sample"

apt-get remove --purge -y -qq corvantis-color-picker >/dev/null
left=$(ls /usr/bin/ccs-tool /usr/bin/corvantis-color-picker /usr/share/corvantis-color-picker \
    /usr/share/doc/corvantis-color-picker /usr/share/applications/corvantis-color-picker.desktop \
    /usr/share/mime/packages/corvantis-color-picker.xml \
    /usr/share/metainfo/example.corvantis.colorpicker.metainfo.xml 2>/dev/null || true)
[ -z "$left" ] || { echo "error: left behind: $left" >&2; exit 1; }
echo "removed: nothing left behind"
