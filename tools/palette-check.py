#!/usr/bin/env python3
"""Imports every palette that Debian's and npm's packages ship and checks what comes out.

    tools/palette-check.py [CCS_TOOL] [--wine CCS_TOOL_EXE] [--cache DIR]

The Debian packages (gimp-data, mypaint-data, inkscape, krita-data,
libreoffice-common, scribus-data, x11-common) are downloaded, not installed,
and the npm packages that ship designers' palettes (open-color,
@catppuccin/palette, @carbon/colors, @radix-ui/colors,
@esri/calcite-design-tokens, and the design systems @primer/primitives,
bootstrap and open-props: CSS, SCSS and LESS variables, design tokens and
JSON) are packed with `npm pack`, not installed, into DIR (build-palettes/)
and unpacked there. For each palette:
  - `ccs-tool import` must succeed, and the colours it writes must be the
    palette's own, as this script reads them from the source file by itself
    (CMYK, L*a*b*, HSL and CSS's colour names converted here independently):
    in order for the Debian palettes and design tokens; for CSS, SCSS and
    LESS every variable given a colour directly must come out under its name,
    and every colour that comes out must be one the file writes;
  - every section, exported with `ccs-tool export --script`, must compile with
    Free Pascal in Delphi mode (`fpc -Mdelphi`);
  - every section, exported as GPL, CSS and JSON and imported back, must give
    the same colours in order, each under its constant's name or the
    palette's own;
  - with --wine, ccs-tool.exe under Wine must write the same bytes.
It prints one line per failure and the totals, and exits 1 on any failure.
"""
import colorsys, glob, json, os, re, subprocess, sys, tarfile, tempfile
import xml.etree.ElementTree as ET, zipfile

here = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
args = sys.argv[1:]
wine_tool = None
if "--wine" in args:
    i = args.index("--wine")
    wine_tool = args[i + 1]
    del args[i:i + 2]
cache = os.path.join(here, "build-palettes")
if "--cache" in args:
    i = args.index("--cache")
    cache = os.path.abspath(args[i + 1])
    del args[i:i + 2]
tool = os.path.abspath(args[0]) if args else os.path.join(here, "build", "ccs-tool")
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

# npm packages that ship palettes, at the versions checked.
npm_packages = ["open-color@1.9.1", "@catppuccin/palette@1.8.0", "@carbon/colors@11.61.0",
                "@radix-ui/colors@3.0.0", "@esri/calcite-design-tokens@3.2.1",
                "@primer/primitives@11.10.0", "bootstrap@5.3.9", "open-props@1.7.23"]
# A folder for each list of packages, so that a list grown is packed anew.
npm_root = os.path.join(cache, "npm-%d" % len(npm_packages))
if not os.path.isdir(npm_root):
    os.makedirs(npm_root + ".part", exist_ok=True)
    subprocess.run(["npm", "pack", "--silent"] + npm_packages, cwd=npm_root + ".part",
                   check=True, capture_output=True)
    for tgz in glob.glob(os.path.join(npm_root + ".part", "*.tgz")):
        with tarfile.open(tgz) as t:
            t.extractall(tgz[:-4], filter="data")
    os.rename(npm_root + ".part", npm_root)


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


# CSS's colour names: X11's, but for the web's own values of these and the
# names X11 lacks.
web_names = {"gray": (128, 128, 128), "grey": (128, 128, 128), "green": (0, 128, 0),
             "maroon": (128, 0, 0), "purple": (128, 0, 128), "aqua": (0, 255, 255),
             "fuchsia": (255, 0, 255), "lime": (0, 255, 0), "olive": (128, 128, 0),
             "silver": (192, 192, 192), "teal": (0, 128, 128), "crimson": (220, 20, 60),
             "indigo": (75, 0, 130), "rebeccapurple": (102, 51, 153)}
x11_names = {}
for line in open(root + "/usr/share/X11/rgb.txt", encoding="latin-1"):
    p = line.split()
    if len(p) >= 4 and not line.startswith("!"):
        x11_names.setdefault("".join(p[3:]).lower(), tuple(int(v) for v in p[:3]))


def css_colour(text):
    """A CSS colour's RGB, or None: hex, rgb(), hsl() or a name."""
    t = text.strip().lower()
    m = re.fullmatch(r"#([0-9a-f]{3,8})", t)
    if m and len(m.group(1)) in (3, 4, 6, 8):
        h = m.group(1)
        if len(h) <= 4:
            h = "".join(c * 2 for c in h)
        return tuple(int(h[i:i + 2], 16) for i in (0, 2, 4))
    m = re.fullmatch(r"(rgba?|hsla?)\((.*)\)", t)
    if m:
        parts = [v for v in re.split(r"[\s,/]+", m.group(2).strip()) if v]
        if len(parts) not in (3, 4):
            return None
        try:
            if m.group(1).startswith("rgb"):
                return tuple(clamp(float(v[:-1]) / 100 if v.endswith("%") else float(v) / 255)
                             for v in parts[:3])
            h = float(parts[0].removesuffix("deg")) % 360 / 360
            s_, l_ = (float(v.removesuffix("%")) / 100 for v in parts[1:3])
            return tuple(clamp(v) for v in colorsys.hls_to_rgb(h, l_, s_))
        except ValueError:
            return None
    if t in web_names:
        return web_names[t]
    if t in x11_names and t.isalpha() and t != "transparent":
        return x11_names[t]
    return None


def css_read(path):
    """What a CSS, SCSS or LESS file gives directly: (name, colour) of each
    variable whose value is a colour as written, and every colour written."""
    text = open(path, encoding="utf-8").read()
    text = re.sub(r"/\*.*?\*/", " ", text, flags=re.S)
    text = re.sub(r"(^|\s)//[^\n]*", r"\1", text)
    direct = []
    for m in re.finditer(r"(?:^|[{;\s])(?:--|\$|@)([A-Za-z0-9_-]+)\s*:\s*([^;{}]*?)\s*"
                         r"(?:!default\s*)?(?=[;}\n])", text):
        c = css_colour(m.group(2))
        if c is not None:
            direct.append((m.group(1), c))
    written = set()
    for m in re.finditer(r"#[0-9a-fA-F]{3,8}\b|(?:rgba?|hsla?)\([^)]*\)|\b[a-zA-Z]+\b", text):
        c = css_colour(m.group(0))
        if c is not None:
            written.add(c)
    return direct, written


def tokens_read(path):
    """The colours of a design tokens file (or JSON of names to colours):
    (name, colour) of each, aliases followed."""
    doc = json.load(open(path, encoding="utf-8"))
    found = {}  # path -> (name, value)
    order = []

    def walk(node, path, typ):
        typ = node.get("$type", typ) if isinstance(node, dict) else typ
        for k, v in node.items():
            if k.startswith("$"):
                continue
            at = path + [k]
            if isinstance(v, str) and v.startswith("#"):
                found[".".join(at)] = (k, v)
                order.append(".".join(at))
            elif isinstance(v, list):
                for i, item in enumerate(v):
                    if isinstance(item, str) and item.startswith("#"):
                        found[".".join(at + [str(i)])] = (str(i), item)
                        order.append(".".join(at + [str(i)]))
            elif isinstance(v, dict) and "$value" in v:
                if v.get("$type", typ) in ("color", None):
                    found[".".join(at)] = (k, v["$value"])
                    order.append(".".join(at))
            elif isinstance(v, dict):
                walk(v, at, typ)

    walk(doc, [], None)

    def value(v, seen=()):
        if isinstance(v, str) and v.startswith("{") and v.endswith("}"):
            return value(found[v[1:-1]][1], seen + (v,))
        if isinstance(v, str):
            return css_colour(v)
        space, comps = v.get("colorSpace"), v.get("components")
        if space == "srgb" and comps:
            return tuple(clamp(c) for c in comps)
        if space == "hsl" and comps:
            return tuple(clamp(c) for c in colorsys.hls_to_rgb(comps[0] % 360 / 360,
                                                                 comps[2] / 100, comps[1] / 100))
        if space == "lab" and comps:
            return lab(*comps)
        return css_colour(v["hex"])

    out = []
    for p in order:
        c = value(found[p][1])
        if c is not None:
            out.append((found[p][0], c))
    return out


debian = sorted(glob.glob(root + "/**/*.gpl", recursive=True) +
                glob.glob(root + "/**/*.soc", recursive=True) +
                glob.glob(root + "/usr/share/scribus/swatches/*.xml") +
                glob.glob(root + "/usr/share/scribus/swatches/*.sbz") +
                [root + "/usr/share/X11/rgb.txt"])
npm = sorted(glob.glob(npm_root + "/open-color-*/package/open-color.*") +
             glob.glob(npm_root + "/catppuccin-palette-*/package/css/*.css") +
             glob.glob(npm_root + "/catppuccin-palette-*/package/scss/*.scss") +
             # catppuccin-mixins.less holds a LESS mixin, not variables: left out
             [p for p in glob.glob(npm_root + "/catppuccin-palette-*/package/less/*.less")
              if not p.endswith("mixins.less")] +
             glob.glob(npm_root + "/carbon-colors-*/package/tokens/*.json") +
             glob.glob(npm_root + "/radix-ui-colors-*/package/*.css") +
             # the rest of Calcite's CSS holds sizes and classes, no colours
             [p for f in ("core", "light", "dark", "index")
              for p in glob.glob(npm_root + "/esri-calcite-design-tokens-*/package/dist/*/" + f +
                                 ".*css")] +
             # GitHub's themes, Bootstrap's variables and Open Props' colours: design
             # systems as their users take them from npm
             glob.glob(npm_root + "/primer-primitives-*/package/dist/css/functional/themes/*.css") +
             glob.glob(npm_root + "/bootstrap-*/package/scss/_variables.scss") +
             glob.glob(npm_root + "/open-props-*/package/colors.min.css"))
npm = [p for p in npm if p.endswith((".css", ".scss", ".less", ".json"))]
failures, sections, colours, roundtrips = [], 0, 0, 0
work = tempfile.mkdtemp(prefix="palette-check.")


def run(*command):
    return subprocess.run(list(command), capture_output=True)


def entries(script):
    """Each section's entries of an imported script: (constant, own name, literal)."""
    out, note = {}, None
    section = None
    for line in script.decode("utf-8", "replace").split("\r\n"):
        m = re.match(r'BEGIN_SECTION "(.*)"$', line)
        if m:
            section = m.group(1)
            out.setdefault(section, [])
            continue
        m = re.match(r"  ; (.*)$", line)
        if m:
            # The designer's name, then "; alpha A" and "; as MODEL" parts.
            text = m.group(1)
            note = text.split(";")[0].strip()
            continue
        m = re.match(r'  COLOR "(.*)" "(\$00[0-9A-F]{6})"$', line)
        if m and section is not None:
            out[section].append((m.group(1), note if note else m.group(1), m.group(2)))
        note = None
    return out


def rgb_of(literal):
    return (int(literal[7:9], 16), int(literal[5:7], 16), int(literal[3:5], 16))


for path in debian + npm:
    name = os.path.relpath(path, cache)
    r = run(tool, "import", path)
    if r.returncode != 0:
        failures.append(f"{name}: import: {r.stderr.decode(errors='replace').strip()}")
        continue
    if wine_tool:
        w = run("wine", wine_tool, "import", path)
        if w.stdout != r.stdout:
            failures.append(f"{name}: ccs-tool.exe under Wine writes other bytes")
    got = [(c, o, rgb_of(v)) for es in entries(r.stdout).values() for c, o, v in es]
    if path in debian:
        want = expected(path)
        colours += len(want)
        if [g[2] for g in got] != want:
            bad = next((i for i, (g, w_) in enumerate(zip(got, want)) if g[2] != w_),
                       min(len(got), len(want)))
            failures.append(f"{name}: {len(got)} colours imported, {len(want)} in the file; "
                            f"first difference at colour {bad + 1}")
    elif path.endswith(".json"):
        want = tokens_read(path)
        colours += len(want)
        if sorted((o, c) for _, o, c in got) != sorted(want):
            failures.append(f"{name}: {len(got)} colours imported, {len(want)} tokens in the file "
                            f"read otherwise")
    else:
        direct, written = css_read(path)
        colours += len(got)
        owned = {(o, c) for _, o, c in got}
        lost = [d for d in direct if d not in owned]
        # A colour computed by mix(), lighten() and the like is not in the
        # file as written; tools/css-languages-check.sh checks those values.
        text = open(path, encoding="utf-8", errors="replace").read()
        computed = set(re.findall(r"[-$@]-?([\w-]+)\s*:\s*(?:mix|lighten|darken|rgba|fade|"
                                  r"color-mix)\(", text))
        made = [g for g in got if g[2] not in written and g[1] not in computed]
        if lost or made:
            failures.append(f"{name}: variables lost {lost[:3]}, colours not in the file {made[:3]}")
    script = os.path.join(work, "p.ccs")
    open(script, "wb").write(r.stdout)
    own = entries(r.stdout)
    names = run(tool, "sections", script).stdout
    for section in names.splitlines():  # bytes: names need not be UTF-8
        sections += 1
        unit = os.path.join(work, "u.pas")
        e = run(tool, "export", "--script", script, "--unit", "u", section, unit)
        if e.returncode != 0:
            failures.append(f"{name}: export of {section!r}: "
                            f"{e.stderr.decode(errors='replace').strip()}")
            continue
        c = subprocess.run(["fpc", "-Mdelphi", "-FE" + work, unit], capture_output=True, cwd=work)
        if c.returncode != 0:
            lines = [l for l in c.stdout.decode("latin-1").splitlines() if "Error" in l or "Fatal" in l]
            failures.append(f"{name}: section {section!r} does not compile: {lines[:2]}")
        # Out to each designers' format and back in: the same colours, in
        # order, each under its constant's name or the palette's own.
        mine = own.get(section.decode("utf-8", "replace"), [])
        for fmt in ("gpl", "css", "json"):
            out = os.path.join(work, "out." + fmt)
            e = run(tool, "export", "--format", fmt, "--script", script, section, out)
            if e.returncode != 0:
                failures.append(f"{name}: export --format {fmt} of {section!r}: "
                                f"{e.stderr.decode(errors='replace').strip()}")
                continue
            back = run(tool, "import", "--keep-names", out)
            roundtrips += 1
            if back.returncode != 0:
                failures.append(f"{name}: {fmt} of {section!r} does not import back: "
                                f"{back.stderr.decode(errors='replace').strip()}")
                continue
            again = [e_ for es in entries(back.stdout).values() for e_ in es]
            # What export says it changes: design tokens take no "{", "}",
            # "." or leading "$" in a name, and leave out a name given again
            # with the same colour; a name given again comes back numbered.
            expect = mine
            if fmt == "json":
                expect, seen = [], set()
                for c_, o, v in mine:
                    o = re.sub(r"[{}.]", "_", o)
                    o = "_" + o[1:] if o.startswith("$") else o
                    if (o, v) not in seen:
                        seen.add((o, v))
                        expect.append((c_, o, v))
            def same(n, c_, o):
                return n in (c_, o) or re.fullmatch(re.escape(o) + r"(_| |-)\d+", n)
            if ([v for _, _, v in again] != [v for _, _, v in expect] or
                    not all(same(n, c_, o) for (n, _, _), (c_, o, _) in zip(again, expect))):
                failures.append(f"{name}: {fmt} of {section!r} imports back to other colours "
                                f"or names")
for f in failures:
    print(f)
print(f"{len(debian)} Debian and {len(npm)} npm palettes, {colours} colours, {sections} sections "
      f"exported and compiled, {roundtrips} exports imported back: {len(failures)} failures")
sys.exit(1 if failures else 0)
