#!/usr/bin/env python3
"""Draws the program icon into resources/icons/ccp.ico: 32 x 32 pixels in
256 colours (an 8-bit palette image with a transparency mask).

The picture is a palette card: a light card with a dark edge and a soft
shadow, holding a 3 x 3 grid of colour swatches. The output is the same on
every run.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "resources", "icons", "ccp.ico")
N = 32

SWATCHES = [
    (220, 50, 47), (245, 166, 35), (250, 220, 60),
    (46, 160, 67), (38, 139, 210), (108, 80, 200),
    (211, 54, 130), (0, 0, 128), (88, 88, 88),
]
EDGE = (40, 40, 48)
CARD = (239, 233, 224)   # the buttons' face colour
SHADOW = (120, 115, 100)
GRID = (162, 154, 130)   # the windows' frame grey


def ico(px):
    colours = []
    for row in px:
        for c in row:
            if c is not None and c not in colours:
                colours.append(c)
    assert len(colours) <= 255
    palette = [(0, 0, 0)] + colours  # index 0: behind the transparent pixels
    palette += [(0, 0, 0)] * (256 - len(palette))
    index = {c: i for i, c in enumerate(palette) if i}

    header = struct.pack("<IiiHHIIiiII", 40, N, N * 2, 1, 8, 0, N * N + N * 4, 0, 0, 256, 0)
    pal = b"".join(struct.pack("BBBB", b, g, r, 0) for r, g, b in palette)
    xor = b"".join(bytes(index.get(c, 0) if c else 0 for c in row) for row in reversed(px))
    mask = b""
    for row in reversed(px):
        bits = 0
        for x, c in enumerate(row):
            if c is None:
                bits |= 1 << (31 - x)
        mask += struct.pack(">I", bits)
    image = header + pal + xor + mask
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", N, N, 0, 0, 1, 8, len(image), 6 + 16)
    return directory + entry + image


def draw_at(n):
    """The card drawn for an n-pixel icon (None: transparent): its parts
    placed on the 32-pixel design's proportions, rounded to whole pixels."""
    k = n / N
    px = [[None] * n for _ in range(n)]

    def at(v):
        return int(round(v * k))

    def rect(x0, y0, x1, y1, c):  # in design units, end exclusive
        for y in range(at(y0), max(at(y0) + 1, at(y1))):
            for x in range(at(x0), max(at(x0) + 1, at(x1))):
                if 0 <= x < n and 0 <= y < n:
                    px[y][x] = c

    rect(3, 3, 31, 31, SHADOW)
    rect(1, 1, 30, 30, EDGE)
    r = max(1, at(1))  # rounded corners: a square of the radius left out
    for cx, cy in [(at(1), at(1)), (at(30) - r, at(1)), (at(1), at(30) - r),
                   (at(30) - r, at(30) - r)]:
        for y in range(cy, cy + r):
            for x in range(cx, cx + r):
                px[y][x] = None
    rect(2, 2, 29, 29, CARD)
    for i, c in enumerate(SWATCHES):
        x0 = 4 + (i % 3) * 8
        y0 = 4 + (i // 3) * 8
        rect(x0 - 1, y0 - 1, x0 + 8, y0 + 8, GRID)
        rect(x0, y0, x0 + 7, y0 + 7, c)
        lit = tuple(min(255, v + 60) for v in c)
        rect(x0, y0, x0 + 7, y0 + 1, lit)
        rect(x0, y0, x0 + 1, y0 + 7, lit)
    return px


def png(px):
    """An RGBA PNG of a square drawing."""
    import zlib
    n = len(px)
    rows = b""
    for y in range(n):
        row = b"\0"
        for x in range(n):
            c = px[y][x]
            row += bytes(c) + b"\xff" if c else b"\0\0\0\0"
        rows += row

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", n, n, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def svg():
    """The card as a scalable drawing, on the 32-unit design grid."""
    def hexc(c):
        return "#%02x%02x%02x" % c
    parts = ['<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">',
             '<rect x="3" y="3" width="28" height="28" fill="%s"/>' % hexc(SHADOW),
             '<rect x="1" y="1" width="29" height="29" rx="1" fill="%s"/>' % hexc(EDGE),
             '<rect x="2" y="2" width="27" height="27" fill="%s"/>' % hexc(CARD)]
    for i, c in enumerate(SWATCHES):
        x0, y0 = 4 + (i % 3) * 8, 4 + (i // 3) * 8
        lit = tuple(min(255, v + 60) for v in c)
        parts.append('<rect x="%d" y="%d" width="9" height="9" fill="%s"/>'
                     % (x0 - 1, y0 - 1, hexc(GRID)))
        parts.append('<rect x="%d" y="%d" width="7" height="7" fill="%s"/>' % (x0, y0, hexc(c)))
        parts.append('<path d="M%d %dh7v1h-6v6h-1z" fill="%s"/>' % (x0, y0, hexc(lit)))
    parts.append("</svg>\n")
    return "\n".join(parts)


def main():
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    picture = draw_at(N)
    with open(OUT, "wb") as f:
        f.write(ico(picture))
    # The desktop's icon theme: 32 pixels is the 256-colour design itself;
    # larger sizes are drawn for their size; the SVG scales to any.
    folder = os.path.dirname(OUT)
    with open(os.path.join(folder, "ccp-32.png"), "wb") as f:
        f.write(png(picture))
    for n in (48, 128, 256):
        with open(os.path.join(folder, "ccp-%d.png" % n), "wb") as f:
            f.write(png(draw_at(n)))
    with open(os.path.join(folder, "ccp.svg"), "w") as f:
        f.write(svg())


if __name__ == "__main__":
    main()
