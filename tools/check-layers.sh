#!/usr/bin/env bash
# Checks that no folder includes a header from a layer above it.
#   base -> platform (toolkit-free services) -> scripts -> platform/qt, components
#   -> chrome -> dialogs -> app;  cli sits on scripts and platform.
# Prints every offending include as FILE:LINE: text and exits 1 if there is any.
set -euo pipefail
root=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
cd "$root"

ours='(platform|scripts|components|chrome|dialogs|app|cli)/'
qt='#include <Q'
window='"(platform/qt|components|chrome|dialogs|app)/'

# folder | files to skip (a regex on the path, or "") | forbidden include pattern
rules=(
    "base||#include \"$ours|$qt"
    "platform|^platform/qt/|#include \"(scripts|platform/qt|components|chrome|dialogs|app|cli)/|$qt"
    "scripts||#include $window|#include \"cli/|$qt"
    "platform/qt||#include \"(components|chrome|dialogs|app|cli)/"
    "components||#include \"(chrome|dialogs|app|cli)/"
    "chrome||#include \"(dialogs|app|cli)/"
    "dialogs||#include \"(app|cli)/"
    "cli||#include $window|$qt"
)

status=0
for rule in "${rules[@]}"; do
    IFS='|' read -r folder skip pattern <<<"$rule"
    pattern=${rule#"$folder|$skip|"}
    [ -d "$folder" ] || continue
    while IFS= read -r file; do
        [ -n "$skip" ] && [[ $file =~ $skip ]] && continue
        if out=$(grep -nE "$pattern" "$file"); then
            while IFS= read -r line; do
                echo "$file:$line"
            done <<<"$out"
            status=1
        fi
    done < <(find "$folder" -type f \( -name '*.h' -o -name '*.cpp' \) | sort)
done
[ $status -eq 0 ] && echo "layers: every include points down"
exit $status
