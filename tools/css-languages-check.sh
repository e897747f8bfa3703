#!/usr/bin/env bash
# Checks that ccs-tool import settles SCSS and LESS variables as sass and
# lessc do: each case's variable $b (@b) is compiled by the language's own
# compiler and read by ccs-tool, and the two colours must agree. Not in the
# test command: the compilers come from the npm registry (installed into
# TOOLS, by default a folder of the build's).
#   tools/css-languages-check.sh [CCS_TOOL] [TOOLS]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
tool=${1:-$here/build/ccs-tool}
tools=${2:-$here/build/npm-tools}
if [ ! -x "$tools/node_modules/.bin/sass" ] || [ ! -x "$tools/node_modules/.bin/lessc" ]; then
    mkdir -p "$tools"
    (cd "$tools" && npm install --silent --no-audit --no-fund sass less >/dev/null)
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# What a compiler printed for "out { c: VALUE; }", as #rrggbb.
compiled_hex() {
    python3 -c '
import math, re, sys
text = sys.stdin.read()
m = re.search(r"c:\s*([^;]+);", text)
v = m.group(1).strip() if m else ""
def hexof(r, g, b):
    return "#%02x%02x%02x" % tuple(int(x + 0.5) for x in (r, g, b))  # half up, as CSS rounds
names = {"red": (255, 0, 0), "black": (0, 0, 0), "white": (255, 255, 255), "blue": (0, 0, 255)}
if re.fullmatch(r"#[0-9a-fA-F]{6}", v): print(v.lower())
elif re.fullmatch(r"#[0-9a-fA-F]{3}", v): print("#" + "".join(c * 2 for c in v[1:]).lower())
elif v in names: print(hexof(*names[v]))
elif v.startswith("rgb"):
    parts = re.findall(r"[-\d.]+%?", v)[:3]
    vals = [float(p[:-1]) * 2.55 if p.endswith("%") else float(p) for p in parts]
    print(hexof(*vals))
else: print("?" + v)
'
}

# What ccs-tool made of variable b, as #rrggbb.
tool_hex() {
    local script=$work/s.ccs
    "$tool" import --name S "$1" >"$script" 2>/dev/null || { echo "refused"; return; }
    "$tool" export --format json-flat --names constant --script "$script" S - 2>/dev/null |
        python3 -c 'import json, sys; d = json.load(sys.stdin); print(d.get("clB", "none")[:7])'
}

failures=0
check() { # LANGUAGE DECLARATIONS
    local language=$1 text=$2 file expected got
    file=$work/case.$language
    if [ "$language" = scss ]; then
        printf '%s\nout { c: $b; }\n' "$text" >"$file"
        expected=$("$tools/node_modules/.bin/sass" --no-source-map --quiet "$file" | compiled_hex)
    else
        printf '%s\nout { c: @b; }\n' "$text" >"$file"
        expected=$("$tools/node_modules/.bin/lessc" "$file" | compiled_hex)
    fi
    got=$(tool_hex "$file")
    if [ "$expected" = "$got" ]; then
        echo "ok    $language: $text ($got)"
    else
        echo "FAIL  $language: $text: $language says $expected, ccs-tool $got"
        failures=$((failures + 1))
    fi
}

check scss '$a: red; .x { $a: black; } $b: $a;'
check scss '$a: red; $b: $a; $a: black;'
check scss '$a: red; .x { $a: black !global; } $b: $a;'
check scss '$a: #3366cc; $b: mix($a, white, 20%);'
check scss '$a: #3366cc; $b: mix($a, #000, 75%);'
check scss '$m: ("b": (rgb(59, 167, 85))); $b: map-get($m, "b");'
check scss '$a: #ff0000; $c: $a; $b: $c;'
check less '@a: red; @b: @a; @a: black;'
check less '@a: red; .x { @a: black; } @b: @a;'
check less '@a: #3366cc; @b: lighten(@a, 10%);'
check less '@a: #3366cc; @b: darken(@a, 10%);'
check less '@a: #3366cc; @b: mix(@a, white, 20%);'
check less '@l: red, #00ff00, blue; @b: extract(@l, 2);'
check less '@b: @c; @c: @d; @d: #123456;'
[ "$failures" -eq 0 ] || { echo "$failures cases differ" >&2; exit 1; }
