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


# --- Course drawing pictures (gates and runners) ------------------------------
# Drawn for the course view: a gate is a post with its sensor head (20 x 130,
# grey, or lit in colour while its station reports), a runner faces right
# (about 60 x 60) and is mirrored by the view for a backward shuttle.


def capsule_distance(x, y, ax, ay, bx, by):
    """Distance from (x, y) to the segment a-b."""
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy
    t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / length2))
    return math.hypot(x - (ax + t * dx), y - (ay + t * dy))


def gate(lit):
    """20 x 130: a foot, a post and a sensor head with its lens."""
    width, height = 20, 130
    post = (70, 70, 70) if lit else (110, 110, 110)
    foot = (50, 50, 50) if lit else (90, 90, 90)
    head_top, head_bottom = ((255, 214, 60), (230, 140, 20)) if lit else ((205, 205, 205), (150, 150, 150))
    lens = (230, 30, 30) if lit else (70, 70, 70)
    glow = (255, 120, 120) if lit else (120, 120, 120)

    def shade(x, y):
        if 7.0 <= x <= 13.0 and 28.0 <= y <= 124.0:
            return mix(post, (160, 160, 160), (x - 7.0) / 12.0) + (1.0,)
        if 2.0 <= x <= 18.0 and 123.0 <= y <= 129.5:
            return foot + (1.0,)
        if 2.5 <= x <= 17.5 and 6.0 <= y <= 30.0:
            d = math.hypot(x - 10.0, y - 16.0)
            if d <= 3.2:
                return lens + (1.0,)
            if d <= 4.6:
                return glow + (1.0,)
            return mix(head_top, head_bottom, (y - 6.0) / 24.0) + (1.0,)
        return None

    return width, height, render(width, height, shade)


def runner(pose):
    """60 x 60 stick figure facing right: "start" leans into a sprint, "finish"
    crosses the line with its arms up."""
    width, height = 60, 60
    body = (25, 25, 25)
    shirt = (200, 30, 30)
    thick = 2.6
    if pose == "start":
        head = (38.0, 9.0)
        segments = [
            ((35.0, 15.0), (24.0, 32.0), shirt, 3.4),   # torso, leaning forward
            ((33.0, 18.0), (42.0, 26.0), body, thick),  # front upper arm
            ((42.0, 26.0), (49.0, 20.0), body, thick),  # front forearm
            ((31.0, 19.0), (22.0, 22.0), body, thick),  # back upper arm
            ((22.0, 22.0), (15.0, 28.0), body, thick),  # back forearm
            ((24.0, 32.0), (35.0, 40.0), body, thick),  # front thigh
            ((35.0, 40.0), (33.0, 55.0), body, thick),  # front shin
            ((24.0, 32.0), (14.0, 42.0), body, thick),  # back thigh
            ((14.0, 42.0), (5.0, 40.0), body, thick),   # back shin
        ]
    else:
        head = (31.0, 8.0)
        segments = [
            ((30.0, 14.0), (27.0, 33.0), shirt, 3.4),
            ((30.0, 17.0), (39.0, 10.0), body, thick),
            ((39.0, 10.0), (43.0, 1.5), body, thick),
            ((29.0, 17.0), (20.0, 10.0), body, thick),
            ((20.0, 10.0), (17.0, 1.5), body, thick),
            ((27.0, 33.0), (37.0, 42.0), body, thick),
            ((37.0, 42.0), (40.0, 57.0), body, thick),
            ((27.0, 33.0), (21.0, 45.0), body, thick),
            ((21.0, 45.0), (12.0, 53.0), body, thick),
        ]

    def shade(x, y):
        if math.hypot(x - head[0], y - head[1]) <= 5.0:
            return body + (1.0,)
        for (a, b, colour, t) in segments:
            if capsule_distance(x, y, a[0], a[1], b[0], b[1]) <= t / 2.0 + 0.4:
                return colour + (1.0,)
        return None

    return width, height, render(width, height, shade)


COURSE_IMAGES = {
    "gates_bw.png": lambda: gate(False),
    "gates_color.png": lambda: gate(True),
    "runner_flying_start2.png": lambda: runner("start"),
    "runner_finish.png": lambda: runner("finish"),
}


def main():
    os.makedirs(OUT_DIR, exist_ok=True)
    images = {
        "radio_unchecked.png": indicator(False),
        "radio_checked.png": indicator(True),
        "pict_minus.png": sign(False),
        "pict_plus.png": sign(True),
    }
    for name, draw in COURSE_IMAGES.items():
        images[name] = draw()
    for name, (w, h, pixels) in images.items():
        path = os.path.join(OUT_DIR, name)
        write_png(path, w, h, pixels)
        print("wrote", os.path.normpath(path))


if __name__ == "__main__":
    main()
