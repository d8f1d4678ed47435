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


# --- Administration centre pictures -------------------------------------------
# "icon no.png" marks the RFID tags already given within a group; the about
# box shows halvo_logotype_170.jpg, a plain JPEG 170 pixels wide. Both are
# neutral drawings of our own.


def no_mark():
    """16 x 16: a red disc crossed by a white bar."""
    size = 16
    cx = cy = size / 2.0
    radius = 7.2
    disc_top, disc_bottom = (235, 70, 60), (170, 25, 20)

    def shade(x, y):
        d = math.hypot(x - cx, y - cy)
        if d > radius:
            return None
        if abs(y - cy) <= 1.4 and abs(x - cx) <= 4.6:
            return (255, 255, 255, 1.0)
        return mix(disc_top, disc_bottom, y / size) + (1.0,)

    return size, size, render(size, size, shade)


def logo_pixels(width, height):
    """Gate posts on a track, gold on a dark gradient: rows of (r, g, b)."""
    posts = (30, 85, 140)
    post_half, post_top, track_y = 3.0, 14.0, height - 16.0
    gold_light, gold_dark = (247, 204, 103), (217, 168, 32)
    sky_top, sky_bottom = (20, 20, 24), (96, 96, 104)

    def shade(x, y):
        if abs(y - track_y) <= 2.0:
            return (200, 200, 200, 1.0)
        for px in posts:
            if abs(x - px) <= post_half and post_top <= y <= track_y:
                return mix(gold_light, gold_dark, abs(x - px) / post_half) + (1.0,)
        # The light beam between the posts, at half height.
        beam_y = (post_top + track_y) / 2.0
        if posts[0] <= x <= posts[-1] and abs(y - beam_y) <= 0.8:
            return (255, 120, 90, 1.0)
        return mix(sky_top, sky_bottom, y / height) + (1.0,)

    rgba = render(width, height, shade)
    return [[(r, g, b) for r, g, b, _ in row] for row in rgba]


def write_jpeg(path, width, height, rows):
    """Baseline JPEG, YCbCr 4:4:4, one Huffman table pair of fixed-length codes
    (valid for every symbol, so no statistics are needed)."""
    zigzag = sorted(((u, v) for u in range(8) for v in range(8)),
                    key=lambda p: (p[0] + p[1], p[1] if (p[0] + p[1]) % 2 == 0 else p[0]))
    quant = [[2 + (u + v) // 2 for v in range(8)] for u in range(8)]
    cos_table = [[math.cos((2 * x + 1) * u * math.pi / 16.0) for x in range(8)] for u in range(8)]
    scale = [1.0 / math.sqrt(2.0)] + [1.0] * 7

    dc_symbols = list(range(12))
    ac_symbols = [0x00, 0xF0] + [(run << 4) | size for run in range(16) for size in range(1, 11)]
    dc_codes = {sym: (i, 4) for i, sym in enumerate(dc_symbols)}
    ac_codes = {sym: (i, 8) for i, sym in enumerate(ac_symbols)}

    out = bytearray()
    bit_buf, bit_count = 0, 0

    def put_bits(value, length):
        nonlocal bit_buf, bit_count
        for i in range(length - 1, -1, -1):
            bit_buf = (bit_buf << 1) | ((value >> i) & 1)
            bit_count += 1
            if bit_count == 8:
                out.append(bit_buf)
                if bit_buf == 0xFF:
                    out.append(0)
                bit_buf, bit_count = 0, 0

    def category(v):
        v = abs(v)
        n = 0
        while v:
            n += 1
            v >>= 1
        return n

    def amplitude(v, size):
        return v if v >= 0 else v + (1 << size) - 1

    def fdct(block):
        res = [[0.0] * 8 for _ in range(8)]
        for u in range(8):
            for v in range(8):
                acc = 0.0
                for x in range(8):
                    cu = cos_table[u][x]
                    row = block[x]
                    for y in range(8):
                        acc += row[y] * cu * cos_table[v][y]
                res[u][v] = 0.25 * scale[u] * scale[v] * acc
        return res

    def pixel(x, y):
        return rows[min(y, height - 1)][min(x, width - 1)]

    def channel(r, g, b, c):
        if c == 0:
            return 0.299 * r + 0.587 * g + 0.114 * b - 128.0
        if c == 1:
            return -0.168736 * r - 0.331264 * g + 0.5 * b
        return 0.5 * r - 0.418688 * g - 0.081312 * b

    previous_dc = [0, 0, 0]
    for by in range(0, height, 8):
        for bx in range(0, width, 8):
            for c in range(3):
                block = [[channel(*pixel(bx + x, by + y), c) for x in range(8)] for y in range(8)]
                coeffs = fdct(block)
                q = [int(round(coeffs[u][v] / quant[u][v])) for u, v in zigzag]
                diff = q[0] - previous_dc[c]
                previous_dc[c] = q[0]
                size = category(diff)
                put_bits(*dc_codes[size])
                if size:
                    put_bits(amplitude(diff, size), size)
                run = 0
                for k in range(1, 64):
                    if q[k] == 0:
                        run += 1
                        continue
                    while run > 15:
                        put_bits(*ac_codes[0xF0])
                        run -= 16
                    size = category(q[k])
                    put_bits(*ac_codes[(run << 4) | size])
                    put_bits(amplitude(q[k], size), size)
                    run = 0
                if run:
                    put_bits(*ac_codes[0x00])
    if bit_count:
        put_bits((1 << (8 - bit_count)) - 1, 8 - bit_count)

    def segment(marker, payload):
        return bytes((0xFF, marker)) + struct.pack(">H", len(payload) + 2) + payload

    def huffman_table(table_class, table_id, symbols, length):
        counts = [0] * 16
        counts[length - 1] = len(symbols)
        return bytes(((table_class << 4) | table_id,)) + bytes(counts) + bytes(symbols)

    data = b"\xFF\xD8"
    data += segment(0xE0, b"JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00")
    data += segment(0xDB, b"\x00" + bytes(quant[u][v] for u, v in zigzag))
    data += segment(0xC0, struct.pack(">BHHB", 8, height, width, 3) + b"\x01\x11\x00\x02\x11\x00\x03\x11\x00")
    data += segment(0xC4, huffman_table(0, 0, dc_symbols, 4) + huffman_table(1, 0, ac_symbols, 8))
    data += segment(0xDA, b"\x03\x01\x00\x02\x00\x03\x00\x00\x3F\x00")
    data += bytes(out) + b"\xFF\xD9"
    with open(path, "wb") as f:
        f.write(data)


def admin_images():
    w, h, pixels = no_mark()
    path = os.path.join(OUT_DIR, "icon no.png")
    write_png(path, w, h, pixels)
    print("wrote", os.path.normpath(path))
    width, height = 170, 96
    path = os.path.join(OUT_DIR, "halvo_logotype_170.jpg")
    write_jpeg(path, width, height, logo_pixels(width, height))
    print("wrote", os.path.normpath(path))

# --- end of the administration centre pictures ---------------------------------


if __name__ == "__main__":
    main()
    admin_images()
