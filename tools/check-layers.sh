#!/usr/bin/env bash
# Checks that no folder includes a header from a layer above it.
#   base -> platform (toolkit-free services) -> scripts -> palettes -> platform/qt
#   -> components -> chrome -> dialogs -> app;  cli sits on palettes, scripts and
#   platform. base, platform outside qt/, scripts, palettes and cli include no Qt
#   header.
#
# An include is judged by the file it names, however it is spelt: blanks
# around the #, angle brackets or quotes, a path relative to the including
# file's folder, a continued line. The window descriptions count as files of
# their window's layer: the headers a .ui names for its promoted controls, and
# the ui_*.h that uic makes of it.
#
# tests/support is read too, as two layers of its own. The helpers with Qt in
# their name and those listed in window_support serve the window tests and may
# include anything; every other helper serves the core tests as well, so it
# may include neither Qt, nor a layer with windows, nor a window helper.
#
# Tables keyed by text from outside have one home, base/TextTable.h, whose
# tables hash under the process's secret key or bound their probes: a standard
# or Qt hash table, or std::hash, named anywhere else in the code (outside
# comments) is refused too, since a hash anybody can invert turns chosen names
# into a quadratic wait.
#
# Prints every offending include as FILE:LINE: text and exits 1 if there is any.
set -euo pipefail
root=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
cd "$root"

# The layer of each window description: that of the window it describes.
declare -A ui_layer=([Main]=app [Options]=dialogs [About]=dialogs)
# Window helpers without Qt in their name (tests/support/...).
window_support=(Child.h FakeServices.h FakeWindowSystem.h RecordingMessageBoxes.h)

# What each layer may include besides the headers of no layer of ours (the
# standard library, the system, GoogleTest).
lower="base platform scripts palettes"
declare -A may=(
    [base]="base"
    [platform]="base platform"
    [scripts]="base platform scripts"
    [palettes]="$lower"
    [platform/qt]="$lower platform/qt Qt"
    [components]="$lower platform/qt components Qt"
    [chrome]="$lower platform/qt components chrome Qt"
    [dialogs]="$lower platform/qt components chrome dialogs Qt"
    [app]="$lower platform/qt components chrome dialogs app Qt"
    [cli]="$lower cli"
    [support]="$lower cli support"
    [support/qt]="$lower platform/qt components chrome dialogs app cli support support/qt Qt"
)

# The helpers below answer in a variable, not on standard output: the checker
# calls them for every include, and a subshell each would make it crawl.

# Sets layer to the layer a file of ours belongs to, or to nothing.
layer_of() {
    local p=$1 name
    layer=
    case $p in
    platform/qt/*) layer=platform/qt ;;
    base/* | platform/* | scripts/* | palettes/* | components/* | chrome/* | dialogs/* | app/* | cli/*)
        layer=${p%%/*} ;;
    tests/support/*)
        name=${p##*/}
        if [[ $name == *Qt* || " ${window_support[*]} " == *" $name "* ]]; then
            layer=support/qt
        else
            layer=support
        fi ;;
    tests/*) layer=tests ;;
    resources/*.ui)
        name=${p##*/}
        layer=${ui_layer[${name%.ui}]:-} ;;
    esac
}

# Sets path to $1 with "." and ".." folded out; to nothing for a path that
# leaves the tree.
normalise() {
    local IFS=/ part
    local -a out=()
    path=
    for part in $1; do
        case $part in
        '' | .) ;;
        ..) ((${#out[@]})) || return 0; unset 'out[-1]' ;;
        *) out+=("$part") ;;
        esac
    done
    path=${out[*]}
}

# Sets layer to the layer of the header an include names (Qt for a Qt
# header, nothing for one not ours). $1: the including file, $2: < or ",
# $3: the name as written.
header_layer() {
    local file=$1 form=$2 written=${3//\\//} dir name
    dir=${file%/*}
    name=${written##*/}
    layer=
    # A quoted name is looked for beside the including file first; uic writes
    # the .ui files' headers into the build folder, where only the tree's
    # root applies.
    if [ "$form" = '"' ] && [[ $file != *.ui ]] &&
        [[ $written == ./* || $written == ../* || -e $dir/$written ]]; then
        normalise "$dir/$written"
    elif [[ $written =~ ^Q[A-Za-z] || ($written =~ ^q[a-z0-9_]*\.h$ && $written != quadmath.h) ]]; then
        layer=Qt
        return
    elif [[ $name =~ ^ui_(.+)\.h$ && -n ${ui_layer[${BASH_REMATCH[1]}]:-} ]]; then
        layer=${ui_layer[${BASH_REMATCH[1]}]}
        return
    else
        normalise "$written"
    fi
    [ -z "$path" ] || layer_of "$path"
}

# Prints FILE<tab>LINE<tab>FORM<tab>NAME<tab>TEXT for every include of the
# files named: lines continued with a backslash are joined first, "%:" is the
# digraph of "#", and a .ui file's includes are its <header> and <include>
# entries.
includes() {
    awk '
    FNR == 1 { held = "" }
    FILENAME ~ /\.ui$/ {
        s = $0
        while (match(s, /<(header|include)[^>]*>[^<]*<\//)) {
            tag = substr(s, RSTART, RLENGTH - 2)
            s = substr(s, RSTART + RLENGTH)
            form = tag ~ /location="global"/ ? "<" : "\""
            sub(/^<[^>]*>/, "", tag)
            gsub(/^[ \t]+|[ \t]+$/, "", tag)
            printf "%s\t%d\t%s\t%s\t%s\n", FILENAME, FNR, form, tag, $0
        }
        next
    }
    {
        if (held == "") first = FNR
        line = held $0
        if (line ~ /\\$/) { held = substr(line, 1, length(line) - 1); next }
        held = ""
        if (match(line, /^[ \t]*(#|%:)[ \t]*include(_next)?[ \t]*[<"]/)) {
            rest = substr(line, RLENGTH)
            form = substr(rest, 1, 1)
            close_ = form == "<" ? ">" : "\""
            rest = substr(rest, 2)
            end = index(rest, close_)
            if (end)
                printf "%s\t%d\t%s\t%s\t%s\n", FILENAME, first, form, substr(rest, 1, end - 1), line
        }
    }' "$@"
}

mapfile -t files < <(
    for folder in base platform scripts palettes components chrome dialogs app cli tests/support; do
        [ -d "$folder" ] && find "$folder" -type f \( -name '*.h' -o -name '*.hh' -o -name '*.hpp' \
            -o -name '*.hxx' -o -name '*.inl' -o -name '*.ipp' -o -name '*.c' -o -name '*.cc' \
            -o -name '*.cpp' -o -name '*.cxx' \)
    done | sort
    [ -d resources ] && find resources -maxdepth 1 -name '*.ui' | sort
)
status=0
for file in "${files[@]}"; do
    [[ $file == *.ui ]] || continue
    layer_of "$file"
    [ -n "$layer" ] || { echo "$file: a window description of no known layer"; status=1; }
done
while IFS=$'\t' read -r file line form written text; do
    layer_of "$file"
    [ -n "$layer" ] || continue
    allowed=" ${may[$layer]} "
    header_layer "$file" "$form" "$written"
    [[ -z $layer || $allowed == *" $layer "* ]] && continue
    echo "$file:$line:$text"
    status=1
done < <(((${#files[@]})) && includes "${files[@]}")

# Hash tables outside their home. Comments are left out; what is left is read
# token by token, so a `using` or a namespace alias cannot hide the name.
# The open-addressed tables of the two fast paths, which take their probe
# bound from base/TextTable.h, and the hashes themselves: the only code of the
# program that may hash text.
hashers=" base/TextTable.h base/KeyedHash.h base/KeyedHash.cpp scripts/EntryKeys.h scripts/SectionEntries.h scripts/SectionEntries.cpp scripts/Parser.cpp "
found="${TMPDIR:-/tmp}/check-layers.$$"
if ! for folder in base platform scripts palettes components chrome dialogs app cli tests bench fuzz; do
    [ -d "$folder" ] || continue
    find "$folder" -type f \( -name '*.h' -o -name '*.hh' -o -name '*.hpp' \
        -o -name '*.hxx' -o -name '*.inl' -o -name '*.ipp' -o -name '*.c' -o -name '*.cc' \
        -o -name '*.cpp' -o -name '*.cxx' \) ! -path base/TextTable.h -print0
done | xargs -0 -r awk -v hashers="$hashers" '
    FNR == 1 { comment = 0; product = FILENAME !~ /^(tests|bench|fuzz)\// }
    {
        # Literals first, so that a "//" or "/*" inside one starts no comment.
        line = $0; code = ""
        gsub(/"([^"\\]|\\.)*"/, "\"\"", line)
        gsub(/'"'"'([^'"'"'\\]|\\.)*'"'"'/, "'"''"'", line)
        while (line != "") {
            if (comment) {
                end = index(line, "*/")
                if (!end) { line = ""; break }
                line = substr(line, end + 2); comment = 0; continue
            }
            slash = index(line, "//"); block = index(line, "/*")
            if (slash && (!block || slash < block)) { code = code substr(line, 1, slash - 1); break }
            if (block) { code = code substr(line, 1, block - 1); line = substr(line, block + 2); comment = 1; continue }
            code = code line; break
        }
        if (code ~ /(^|[^A-Za-z0-9_])(unordered_(flat_|node_)?(multi)?(map|set)|hash[ \t]*<|Q(Multi)?Hash|QSet[ \t]*<|qHash[ \t]*\()/)
            printf "%s:%d: a hash table outside base/TextTable.h: %s\n", FILENAME, FNR, $0
        else if (product && index(hashers, " " FILENAME " ") == 0 &&
                 code ~ /(^|[^A-Za-z0-9_])(HashUpper|KeyedHashUpper|KeyedHash|KeyedStringHash|siphash::Hash)[ \t]*[({<]/)
            printf "%s:%d: a hash of text outside the tables that bound their probes: %s\n", FILENAME, FNR, $0
    }' >"$found"; then
    echo "check-layers: the hash-table check could not read the sources"
    status=1
fi
if [ -s "$found" ]; then
    cat "$found"
    status=1
fi
rm -f "$found"
[ $status -eq 0 ] && echo "layers: every include points down; no hash table outside its home"
exit $status
