#!/usr/bin/env bash
# Reads what `ccs-tool export --format ase` writes with a decoder nobody here
# wrote, the npm package ase-utils, and compares every name and colour with
# the GIMP palette that `export --format gpl` writes of the same section.
#
#   tools/ase-check.sh CCS_TOOL SCRIPT SECTION...
#
# node must find ase-utils: `npm install ase-utils` in a folder outside the
# tree, then NODE_PATH=that/folder/node_modules. Prints one line per section
# that differs and exits 1 when any does.
set -euo pipefail
tool=$1
script=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
for section in "$@"; do
    "$tool" export --format ase --script "$script" "$section" "$work/p.ase" 2>/dev/null
    "$tool" export --format gpl --script "$script" "$section" "$work/p.gpl" 2>/dev/null
    if ! node - "$work/p.ase" "$work/p.gpl" <<'JS'; then
const ase = require("ase-utils");
const fs = require("fs");
const [asePath, gplPath] = process.argv.slice(2);
const decoded = ase.decode(fs.readFileSync(asePath));
const gpl = fs.readFileSync(gplPath, "utf8").split("\n");
const want = gpl.slice(3).filter((l) => l !== "" && !l.startsWith("#")).map((l) => {
    const [rgb, name] = [l.slice(0, 11), l.slice(12)];
    return rgb.trim().split(/ +/).map(Number).join(" ") + "\t" + name;
});
const groups = decoded.groups || [];
if (groups.length !== 1 || groups[0].name !== gpl[1].slice("Name: ".length)) {
    console.log(`one group named as the section expected, got ${JSON.stringify(groups.map((g) => g.name))}`);
    process.exit(1);
}
const got = groups[0].colors.map((c) => {
    if (c.model.trim() !== "RGB") return `model ${c.model}\t${c.name}`;
    return c.color.map((v) => Math.round(v * 255)).join(" ") + "\t" + c.name;
});
for (let i = 0; i < Math.max(got.length, want.length); ++i)
    if (got[i] !== want[i]) {
        console.log(`colour ${i + 1}: swatch exchange has ${JSON.stringify(got[i])}, the GIMP palette ${JSON.stringify(want[i])}`);
        process.exit(1);
    }
JS
        echo "$script: section '$section' differs"
        failed=1
    fi
done
exit $failed
