#!/usr/bin/env python3
"""Generates the picker's five WAVE resources into resources/sounds/.

Each file is a complete RIFF WAVE file with the chunks "fmt ", "fact" and
"data" ("ENC_005" also a "LIST" information chunk), mono 16-bit PCM. The
sample counts are fixed: the program's timing (a click blocks for exactly its
length) depends on them. The output is the same on every run.
"""
import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "resources", "sounds")


class Noise:
    """A small linear congruential generator, so the noise never changes."""

    def __init__(self, seed):
        self.state = seed

    def __call__(self):
        self.state = (self.state * 1103515245 + 12345) & 0x7FFFFFFF
        return self.state / 0x3FFFFFFF - 1.0


def fade(i, n, edge):
    """A short linear fade at both ends, so no sound starts or stops with a pop."""
    return min(1.0, i / edge, (n - 1 - i) / edge) if edge else 1.0


def click(rate, n):
    # A soft wooden tick: a decaying 1.9 kHz tone over a breath of noise.
    noise = Noise(1)
    out = []
    for i in range(n):
        t = i / rate
        body = math.sin(2 * math.pi * 1900 * t) * math.exp(-t * 70)
        air = noise() * math.exp(-t * 160) * 0.35
        out.append((body + air) * 0.55 * fade(i, n, 24))
    return out


def menu(rate, n):
    # A short swish as a list drops down: noise swelling and fading, low-passed.
    noise = Noise(2)
    out, lp = [], 0.0
    for i in range(n):
        x = i / (n - 1)
        lp += (noise() - lp) * (0.15 + 0.5 * x)
        out.append(lp * math.sin(math.pi * x) ** 2 * 0.7)
    return out


def menu_click(rate, n):
    # Two soft bell tones a fifth apart.
    out = []
    for i in range(n):
        t = i / rate
        a = math.sin(2 * math.pi * 880 * t) * math.exp(-t * 12)
        b = math.sin(2 * math.pi * 1320 * t) * math.exp(-max(0.0, t - 0.06) * 14) if t > 0.06 else 0
        out.append((a + b) * 0.3 * fade(i, n, 64))
    return out


def move_into(rate, n):
    # The shortest tick: one cycle and a half of 3 kHz.
    return [math.sin(2 * math.pi * 3000 * i / rate) * 0.3 * fade(i, n, 8) for i in range(n)]


def panel_expand(rate, n):
    # A rising swish: filtered noise whose brightness sweeps upward.
    noise = Noise(5)
    out, lp = [], 0.0
    for i in range(n):
        x = i / (n - 1)
        lp += (noise() - lp) * (0.02 + 0.3 * x * x)
        out.append(lp * math.sin(math.pi * x) * 1.0 * fade(i, n, 128))
    return out


def chunk(cid, payload):
    data = cid + struct.pack("<I", len(payload)) + payload
    return data + (b"\0" if len(payload) % 2 else b"")


def info_list(fields):
    body = b"INFO"
    for key, text in fields:
        body += chunk(key, text.encode("ascii") + b"\0")
    return chunk(b"LIST", body)


def wave(rate, samples, info=None):
    pcm = b"".join(struct.pack("<h", max(-32767, min(32767, round(s * 32767)))) for s in samples)
    # WAVEFORMATEX: PCM, mono, rate, bytes per second, block align, 16 bits, cbSize 0
    fmt = struct.pack("<HHIIHHH", 1, 1, rate, rate * 2, 2, 16, 0)
    body = b"WAVE" + chunk(b"fmt ", fmt) + chunk(b"fact", struct.pack("<I", len(samples)))
    body += chunk(b"data", pcm)
    if info:
        body += info_list(info)
    return b"RIFF" + struct.pack("<I", len(body)) + body


SOUNDS = [
    # name, rate, sample-data bytes, generator, information chunk
    ("ENC_001", 22050, 4862, click, None),
    ("ENC_002", 22050, 4270, menu, None),
    ("ENC_003", 22050, 14776, menu_click, None),
    ("ENC_004", 22050, 174, move_into, None),
    ("ENC_005", 44100, 46792, panel_expand,
     [(b"INAM", "Panel expand"), (b"ICOP", "Corvantis"), (b"ISFT", "make-sounds.py")]),
]


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, rate, size, make, info in SOUNDS:
        data = wave(rate, make(rate, size // 2), info)
        with open(os.path.join(OUT, name + ".wav"), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
