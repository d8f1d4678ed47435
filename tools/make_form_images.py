#!/usr/bin/env python3
"""Draws the small pictures of the main window's form (radio/check indicators,
spin box plus and minus) and writes them as PNG files into resources/Images.

Pure standard library: shapes are rasterised with 4x4 supersampling so the edges
are smooth, then written as 8-bit RGBA PNGs. Run it again after changing a shape:

    /usr/bin/python3 tools/make_form_images.py
"""
import math
import os
import struct
import zlib

SUPERSAMPLE = 4
OUT_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "Images")


def write_png(path, width, height, pixels):
    """pixels: list of rows, each a list of (r, g, b, a) tuples with 0..255 values."""
    raw = bytearray()
    for row in pixels:
        raw.append(0)  # filter type: none
        for r, g, b, a in row:
            raw.extend((r, g, b, a))

    def chunk(tag, data):
        body = tag + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def render(width, height, shade):
    """shade(x, y) -> (r, g, b, a) floats for a point in pixel units, or None for
    transparent. Each output pixel averages SUPERSAMPLE^2 samples (premultiplied)."""
    rows = []
    n = SUPERSAMPLE
    for py in range(height):
        row = []
        for px in range(width):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(n):
                for sx in range(n):
                    c = shade(px + (sx + 0.5) / n, py + (sy + 0.5) / n)
                    if c is None:
                        continue
                    r, g, b, a = c
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            a = acc[3] / (n * n)
            if a <= 0.0:
                row.append((0, 0, 0, 0))
                continue
            r, g, b = (acc[i] / acc[3] for i in range(3))
            row.append((round(r), round(g), round(b), round(a * 255)))
        rows.append(row)
    return rows


def mix(c1, c2, t):
    return tuple(c1[i] + (c2[i] - c1[i]) * t for i in range(3))


def indicator(checked):
    """18 x 18: a ring with a dark, softly lit well; checked adds a gold dot."""
    size = 18
    cx = cy = size / 2.0
    outer, inner, dot = 8.4, 6.6, 3.9
    ring_top, ring_bottom = (235, 235, 235), (150, 150, 150)
    well_top, well_bottom = (40, 40, 40), (95, 95, 95)
    dot_centre, dot_edge = (255, 236, 120), (214, 160, 20)

    def shade(x, y):
        d = math.hypot(x - cx, y - cy)
        t = y / size
        if d > outer:
            return None
        if d > inner:
            return mix(ring_top, ring_bottom, t) + (1.0,)
        if checked and d <= dot:
            return mix(dot_centre, dot_edge, d / dot) + (1.0,)
        return mix(well_top, well_bottom, t) + (1.0,)

    return size, size, render(size, size, shade)


def sign(plus):
    """21 x 24: a dark rounded bar (and a vertical one for plus) on transparent."""
    width, height = 21, 24
    cx, cy = width / 2.0, height / 2.0
    half_len, half_thick = 6.0, 1.6
    colour = (20, 20, 20)

    def in_bar(x, y, horizontal):
        dx, dy = abs(x - cx), abs(y - cy)
        if not horizontal:
            dx, dy = dy, dx
        if dy > half_thick:
            return False
        if dx <= half_len - half_thick:
            return True
        return math.hypot(dx - (half_len - half_thick), dy) <= half_thick

    def shade(x, y):
        if in_bar(x, y, True) or (plus and in_bar(x, y, False)):
            return colour + (1.0,)
        return None

    return width, height, render(width, height, shade)


def main():
    os.makedirs(OUT_DIR, exist_ok=True)
    images = {
        "radio_unchecked.png": indicator(False),
        "radio_checked.png": indicator(True),
        "pict_minus.png": sign(False),
        "pict_plus.png": sign(True),
    }
    for name, (w, h, pixels) in images.items():
        path = os.path.join(OUT_DIR, name)
        write_png(path, w, h, pixels)
        print("wrote", os.path.normpath(path))


if __name__ == "__main__":
    main()
