#!/usr/bin/env bash
# Fetches Debian's source of each PACKAGE (the version the machine's apt
# configuration offers, or PACKAGE=VERSION) and unpacks it, Debian's patches
# applied, as DIR/PACKAGE.
#   tools/debian-source.sh DIR PACKAGE[=VERSION]...
# A package already unpacked there is left as it is. apt works in a private
# folder under DIR with deb-src lines made from the machine's own deb entries;
# the machine's apt set-up is not changed. Needs dpkg-source (dpkg-dev).
set -euo pipefail

[ $# -ge 2 ] || { echo "usage: $0 DIR PACKAGE..." >&2; exit 2; }
dir=$(mkdir -p "$1" && cd "$1" && pwd)
shift

die() { echo "debian-source.sh: $*" >&2; exit 1; }

# A deb-src line for every deb entry of the machine's own apt configuration,
# in both the one-line and the deb822 format, with the same signing keys.
source_list() {
    local f
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$f" ] || continue
        sed -n 's/^[[:space:]]*deb[[:space:]]\+/deb-src /p' "$f"
    done
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        awk '
            function flush(   u, s, i, j, n, m, us, ss, opt) {
                if (types ~ /(^| )deb( |$)/ && enabled != "no" && uris != "") {
                    n = split(uris, us, " "); m = split(suites, ss, " ")
                    opt = signed != "" ? "[signed-by=" signed "] " : ""
                    for (i = 1; i <= n; i++)
                        for (j = 1; j <= m; j++)
                            print "deb-src " opt us[i] " " ss[j] " " comps
                }
                types = uris = suites = comps = signed = enabled = ""
            }
            /^[[:space:]]*#/ { next }
            /^[[:space:]]*$/ { flush(); next }
            {
                key = tolower($1); sub(/:$/, "", key); $1 = ""; sub(/^ +/, "")
                if (key == "types") types = $0
                else if (key == "uris") uris = $0
                else if (key == "suites") suites = $0
                else if (key == "components") comps = $0
                else if (key == "signed-by") signed = $0
                else if (key == "enabled") enabled = tolower($0)
            }
            END { flush() }
        ' "$f"
    done
}

wanted=()
for p in "$@"; do
    [ -d "$dir/${p%%=*}" ] || wanted+=("$p")
done
[ ${#wanted[@]} -eq 0 ] && exit 0

work="$dir/.apt"
rm -rf "$work"
mkdir -p "$work/lists/partial" "$work/cache/archives/partial" "$work/parts" "$work/src"
# apt's download user has to reach the private folders.
chmod 755 "$dir" "$work" "$work/src"
source_list >"$work/sources.list"
[ -s "$work/sources.list" ] || die "no deb entries in the apt configuration"
apt=(-o "Dir::Etc::SourceList=$work/sources.list" -o "Dir::Etc::SourceParts=$work/parts"
    -o "Dir::State::Lists=$work/lists" -o "Dir::Cache=$work/cache")
apt-get "${apt[@]}" -qq update || die "apt-get update (of the deb-src lines) failed"
for p in "${wanted[@]}"; do
    (cd "$work/src" && apt-get "${apt[@]}" -qq source "$p") >"$work/source.log" 2>&1 ||
        { cat "$work/source.log" >&2; die "apt-get source $p failed"; }
    src=$(find "$work/src" -mindepth 1 -maxdepth 1 -type d -name "${p%%=*}-*" | head -n 1)
    [ -n "$src" ] || die "no ${p%%=*} source folder after apt-get source $p"
    mv "$src" "$dir/${p%%=*}"
done
rm -rf "$work"
