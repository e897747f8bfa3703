#!/usr/bin/env python3
"""Imports every palette that Debian's packages ship and checks what comes out.

    tools/palette-check.py [CCS_TOOL] [--wine CCS_TOOL_EXE]

The packages (gimp-data, mypaint-data, inkscape, krita-data,
libreoffice-common, scribus-data, x11-common) are downloaded, not installed,
into build-palettes/ and unpacked there. For each palette:
  - `ccs-tool import` must succeed, and the colours it writes must be the
    palette's own, in order, as this script reads them from the source file
    by itself (CMYK and L*a*b* converted here independently);
  - every section, exported with `ccs-tool export --script`, must compile with
    Free Pascal in Delphi mode (`fpc -Mdelphi`);
  - with --wine, ccs-tool.exe under Wine must write the same bytes.
It prints one line per failure and the totals, and exits 1 on any failure.
"""
import glob, os, re, subprocess, sys, tempfile, xml.etree.ElementTree as ET, zipfile

here = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
args = sys.argv[1:]
wine_tool = None
if "--wine" in args:
    i = args.index("--wine")
    wine_tool = args[i + 1]
    del args[i:i + 2]
tool = os.path.abspath(args[0]) if args else os.path.join(here, "build", "ccs-tool")
cache = os.path.join(here, "build-palettes")
packages = ["gimp-data", "mypaint-data", "inkscape", "krita-data", "libreoffice-common",
            "scribus-data", "x11-common"]
root = os.path.join(cache, "root")
if not os.path.isdir(root):
    os.makedirs(os.path.join(cache, "debs"), exist_ok=True)
    os.chmod(cache, 0o755)
    os.chmod(os.path.join(cache, "debs"), 0o777)
    subprocess.run(["apt-get", "download", "-qq"] + packages, cwd=os.path.join(cache, "debs"), check=True)
    os.makedirs(root + ".part", exist_ok=True)
    for deb in glob.glob(os.path.join(cache, "debs", "*.deb")):
        subprocess.run(["dpkg", "-x", deb, root + ".part"], check=True)
    os.rename(root + ".part", root)


def clamp(v):
    return max(0, min(255, int(round(v * 255)) if v == v else 0))


def cmyk(c, m, y, k):
    return tuple(clamp((1 - min(max(v, 0), 1)) * (1 - min(max(k, 0), 1))) for v in (c, m, y))


def lab(l, a, b):
    # CIE L*a*b* (D50) -> XYZ -> linear sRGB (Bradford-adapted) -> sRGB
    fy = (l + 16) / 116
    fx, fz = fy + a / 500, fy - b / 200
    e, k = 216 / 24389, 24389 / 27
    inv = lambda t: t ** 3 if t ** 3 > e else (116 * t - 16) / k
    x, y, z = 0.96422 * inv(fx), (fy ** 3 if l > k * e else l / k), 0.82521 * inv(fz)
    m = [(3.1338561, -1.6168667, -0.4906146), (-0.9787684, 1.9161415, 0.0334540),
         (0.0719453, -0.2289914, 1.4052427)]
    out = []
    for row in m:
        v = row[0] * x + row[1] * y + row[2] * z
        v = 12.92 * v if v <= 0.0031308 else 1.055 * max(v, 0) ** (1 / 2.4) - 0.055
        out.append(clamp(min(max(v, 0), 1)))
    return tuple(out)


def expected(path):
    data = open(path, "rb").read()
    if path.endswith(".sbz"):
        data = zipfile.ZipFile(path).read("swatchbook.xml")
    if path.endswith((".soc",)):
        return [tuple(int(h[i:i + 2], 16) for i in (0, 2, 4))
                for h in re.findall(rb'draw:color="#([0-9a-fA-F]{6})"', data) if True]
    if path.endswith(".xml"):
        out = []
        for c in ET.fromstring(data).iter("COLOR"):
            if "RGB" in c.attrib:
                h = c.attrib["RGB"][1:]
                out.append(tuple(int(h[i:i + 2], 16) for i in (0, 2, 4)))
            else:
                h = c.attrib["CMYK"][1:]
                out.append(cmyk(*[int(h[i:i + 2], 16) / 255 for i in (0, 2, 4, 6)]))
        return out
    if path.endswith(".sbz"):
        book = ET.fromstring(data)
        ns = {"dc": "http://purl.org/dc/elements/1.1/"}
        materials = {c.find("metadata/dc:identifier", ns).text.strip(): c
                     for c in book.find("materials").iter("color")}
        out = []
        for s in book.find("book").iter("swatch"):
            v = materials[s.attrib["material"].strip()].find("values")
            assert v.attrib["model"] == "Lab"
            out.append(lab(*map(float, v.text.split())))
        return out
    out = []  # .gpl and rgb.txt: three numbers and a name
    for n, line in enumerate(data.decode("utf-8", "replace").lstrip("\ufeff").splitlines()):
        t = line.strip()
        if not t or t[0] in "#!" or (n == 0 and t == "GIMP Palette") or t.startswith(("Name:", "Columns:")):
            continue
        out.append(tuple(int(v) for v in t.split()[:3]))
    return out


palettes = sorted(glob.glob(root + "/**/*.gpl", recursive=True) +
                  glob.glob(root + "/**/*.soc", recursive=True) +
                  glob.glob(root + "/usr/share/scribus/swatches/*.xml") +
                  glob.glob(root + "/usr/share/scribus/swatches/*.sbz") +
                  [root + "/usr/share/X11/rgb.txt"])
failures, sections, colours = [], 0, 0
work = tempfile.mkdtemp(prefix="palette-check.")
for path in palettes:
    name = os.path.relpath(path, root)
    r = subprocess.run([tool, "import", path], capture_output=True)
    if r.returncode != 0:
        failures.append(f"{name}: import: {r.stderr.decode(errors='replace').strip()}")
        continue
    if wine_tool:
        w = subprocess.run(["wine", wine_tool, "import", path], capture_output=True)
        if w.stdout != r.stdout:
            failures.append(f"{name}: ccs-tool.exe under Wine writes other bytes")
    got = [(int(m[4:6], 16), int(m[2:4], 16), int(m[0:2], 16))
           for m in re.findall(rb'COLOR "[^"]*" "\$00([0-9A-F]{6})"', r.stdout)]
    want = expected(path)
    colours += len(want)
    if got != want:
        bad = next((i for i, (g, w_) in enumerate(zip(got, want)) if g != w_), min(len(got), len(want)))
        failures.append(f"{name}: {len(got)} colours imported, {len(want)} in the file; "
                        f"first difference at colour {bad + 1}")
    script = os.path.join(work, "p.ccs")
    open(script, "wb").write(r.stdout)
    names = subprocess.run([tool, "sections", script], capture_output=True).stdout
    for section in names.splitlines():  # bytes: names need not be UTF-8
        sections += 1
        unit = os.path.join(work, "u.pas")
        e = subprocess.run([tool, "export", "--script", script, "--unit", "u", section, unit],
                           capture_output=True)
        if e.returncode != 0:
            failures.append(f"{name}: export of {section!r}: "
                            f"{e.stderr.decode(errors='replace').strip()}")
            continue
        c = subprocess.run(["fpc", "-Mdelphi", "-FE" + work, unit], capture_output=True, cwd=work)
        if c.returncode != 0:
            lines = [l for l in c.stdout.decode("latin-1").splitlines() if "Error" in l or "Fatal" in l]
            failures.append(f"{name}: section {section!r} does not compile: {lines[:2]}")
for f in failures:
    print(f)
print(f"{len(palettes)} palettes, {colours} colours, {sections} sections exported and compiled: "
      f"{len(failures)} failures")
sys.exit(1 if failures else 0)
