#!/usr/bin/env python3
"""Draws the device check's artwork: flat shapes in the house colours.

Writes PNG pictures and GIF animations into images/ beside this script.
Needs nothing but the Python standard library; run it again after a change.
"""
import math
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "images")

RED = (206, 61, 58, 255)
PINK = (250, 213, 212, 255)
GREEN = (114, 215, 46, 255)
GREY = (137, 137, 137, 255)
DARK = (51, 51, 51, 255)
WHITE = (255, 255, 255, 255)
BLUE = (64, 140, 230, 255)
NONE = (0, 0, 0, 0)


def canvas(w, h, fill=NONE):
    return [[fill] * w for _ in range(h)]


def paint(img, inside, color):
    h, w = len(img), len(img[0])
    for y in range(h):
        for x in range(w):
            if inside(x + 0.5, y + 0.5):
                img[y][x] = color


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r1, r2):
    return lambda x, y: r1 * r1 <= (x - cx) ** 2 + (y - cy) ** 2 <= r2 * r2


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def rounded(x0, y0, x1, y1, r):
    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return inside


def polygon(points):
    def inside(x, y):
        result = False
        j = len(points) - 1
        for i in range(len(points)):
            xi, yi = points[i]
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                result = not result
            j = i
        return result
    return inside


def segment(x0, y0, x1, y1, width):
    def inside(x, y):
        dx, dy = x1 - x0, y1 - y0
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / float(dx * dx + dy * dy)))
        px, py = x0 + t * dx, y0 + t * dy
        return (x - px) ** 2 + (y - py) ** 2 <= (width / 2.0) ** 2
    return inside


def arc(cx, cy, r1, r2, a0, a1):
    def inside(x, y):
        d = (x - cx) ** 2 + (y - cy) ** 2
        if not (r1 * r1 <= d <= r2 * r2):
            return False
        a = math.degrees(math.atan2(y - cy, x - cx)) % 360
        return (a - a0) % 360 <= (a1 - a0) % 360
    return inside


def write_png(name, img):
    h, w = len(img), len(img[0])
    raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in img)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(os.path.join(OUT, name + ".png"), "wb") as f:
        f.write(data)


def write_gif(name, frames, delay_cs=12):
    """Frames of RGBA pixels; a shared palette, transparency for alpha 0."""
    colours = [NONE]
    for frame in frames:
        for row in frame:
            for px in row:
                if px[3] and px not in colours:
                    colours.append(px)
    assert len(colours) <= 256
    bits = max(1, (len(colours) - 1).bit_length())
    size = 1 << bits
    palette = b"".join(bytes(c[:3]) for c in colours) + b"\x00\x00\x00" * (size - len(colours))
    h, w = len(frames[0]), len(frames[0][0])
    out = b"GIF89a" + struct.pack("<HHBBB", w, h, 0x80 | (bits - 1), 0, 0) + palette
    out += b"\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00"
    min_code = max(2, bits)
    for frame in frames:
        index = {c: i for i, c in enumerate(colours)}
        pixels = [index[px] if px[3] else 0 for row in frame for px in row]
        out += b"\x21\xf9\x04" + struct.pack("<BHBB", 0x09, delay_cs, 0, 0)
        out += b"\x2c" + struct.pack("<HHHHB", 0, 0, w, h, 0) + bytes([min_code])
        # LZW without compression: a clear code before the table would grow.
        clear, end = 1 << min_code, (1 << min_code) + 1
        width = min_code + 1
        codes = []
        run = (1 << width) - (1 << min_code) - 3
        for i, p in enumerate(pixels):
            if i % run == 0:
                codes.append(clear)
            codes.append(p)
        codes.append(end)
        acc, nacc, stream = 0, 0, bytearray()
        for c in codes:
            acc |= c << nacc
            nacc += width
            while nacc >= 8:
                stream.append(acc & 0xFF)
                acc >>= 8
                nacc -= 8
        if nacc:
            stream.append(acc & 0xFF)
        for i in range(0, len(stream), 255):
            block = stream[i:i + 255]
            out += bytes([len(block)]) + bytes(block)
        out += b"\x00"
    out += b"\x3b"
    with open(os.path.join(OUT, name + ".gif"), "wb") as f:
        f.write(out)


def speaker_glyph(img, ox, oy, s, color, waves=2):
    paint(img, rect(ox + 0.10 * s, oy + 0.35 * s, ox + 0.30 * s, oy + 0.65 * s), color)
    paint(img, polygon([(ox + 0.28 * s, oy + 0.35 * s), (ox + 0.52 * s, oy + 0.15 * s),
                        (ox + 0.52 * s, oy + 0.85 * s), (ox + 0.28 * s, oy + 0.65 * s)]), color)
    for i in range(waves):
        r = (0.20 + 0.14 * i) * s
        paint(img, arc(ox + 0.52 * s, oy + 0.5 * s, r, r + 0.06 * s, 300, 60), color)


def mic_glyph(img, ox, oy, s, color):
    paint(img, rounded(ox + 0.38 * s, oy + 0.10 * s, ox + 0.62 * s, oy + 0.60 * s, 0.12 * s), color)
    paint(img, arc(ox + 0.5 * s, oy + 0.45 * s, 0.20 * s, 0.25 * s, 0, 180), color)
    paint(img, rect(ox + 0.475 * s, oy + 0.70 * s, ox + 0.525 * s, oy + 0.85 * s), color)
    paint(img, rect(ox + 0.35 * s, oy + 0.84 * s, ox + 0.65 * s, oy + 0.89 * s), color)


def camera_glyph(img, ox, oy, s, color, lens=WHITE):
    paint(img, rounded(ox + 0.10 * s, oy + 0.28 * s, ox + 0.90 * s, oy + 0.80 * s, 0.08 * s), color)
    paint(img, rect(ox + 0.35 * s, oy + 0.20 * s, ox + 0.65 * s, oy + 0.30 * s), color)
    paint(img, circle(ox + 0.5 * s, oy + 0.54 * s, 0.17 * s), lens)
    paint(img, circle(ox + 0.5 * s, oy + 0.54 * s, 0.10 * s), color)


def digit(img, n, s, color):
    # Seven-segment figures are enough for 1, 2, 3.
    segs = {1: "bc", 2: "abged", 3: "abgcd"}[n]
    x0, x1, y0, y1, y2 = 0.36 * s, 0.64 * s, 0.24 * s, 0.5 * s, 0.76 * s
    lines = {"a": (x0, y0, x1, y0), "b": (x1, y0, x1, y1), "c": (x1, y1, x1, y2), "d": (x0, y2, x1, y2),
             "e": (x0, y1, x0, y2), "f": (x0, y0, x0, y1), "g": (x0, y1, x1, y1)}
    for k in segs:
        paint(img, segment(*lines[k], 0.09 * s), color)


def check_mark(img, s, color, width):
    paint(img, segment(0.28 * s, 0.52 * s, 0.44 * s, 0.68 * s, width), color)
    paint(img, segment(0.44 * s, 0.68 * s, 0.74 * s, 0.36 * s, width), color)


def cross(img, s, color, width):
    paint(img, segment(0.32 * s, 0.32 * s, 0.68 * s, 0.68 * s, width), color)
    paint(img, segment(0.68 * s, 0.32 * s, 0.32 * s, 0.68 * s, width), color)


def main():
    os.makedirs(OUT, exist_ok=True)

    img = canvas(990, 610)
    paint(img, rounded(6, 6, 984, 604, 8), (0, 0, 0, 40))
    paint(img, rounded(12, 12, 978, 598, 6), WHITE)
    write_png("background", img)

    img = canvas(16, 16)
    paint(img, segment(3, 3, 13, 13, 2), (102, 102, 102, 255))
    paint(img, segment(13, 3, 3, 13, 2), (102, 102, 102, 255))
    write_png("close_button", img)

    for n in (1, 2, 3):
        img = canvas(30, 30)
        paint(img, circle(15, 15, 14), RED)
        digit(img, n, 30, WHITE)
        write_png("num%d" % n, img)

    for name, glyph in (("speaker", speaker_glyph), ("mic", mic_glyph), ("camera", camera_glyph)):
        img = canvas(88, 88)
        paint(img, circle(44, 44, 43), PINK)
        glyph(img, 14, 14, 60, RED)
        write_png(name, img)

    img = canvas(140, 42)
    paint(img, rounded(0, 0, 140, 42, 20), RED)
    write_png("start_detect_pushbutton", img)
    img = canvas(140, 42)
    paint(img, rounded(0, 0, 140, 42, 20), RED)
    paint(img, rounded(2, 2, 138, 40, 18), WHITE)
    write_png("click_no_pushbutton", img)
    img = canvas(140, 42)
    paint(img, rounded(0, 0, 140, 42, 20), RED)
    write_png("click_yes_pushbutton", img)
    img = canvas(142, 42)
    paint(img, rounded(0, 0, 142, 42, 20), GREEN)
    paint(img, rounded(2, 2, 140, 40, 18), WHITE)
    write_png("result_pushbutton", img)

    img = canvas(65, 68)
    paint(img, circle(32, 36, 30), (255, 214, 102, 255))
    paint(img, circle(22, 30, 4), DARK)
    paint(img, circle(42, 30, 4), DARK)
    paint(img, arc(32, 38, 13, 16, 20, 160), DARK)
    write_png("process_hi", img)

    for name, glyph in (("process_speaker", speaker_glyph), ("process_mic", mic_glyph),
                        ("process_camera", camera_glyph)):
        img = canvas(36, 36)
        paint(img, circle(18, 18, 17), GREY)
        glyph(img, 6, 6, 24, WHITE, *(() if glyph is not camera_glyph else (GREY,)))
        write_png(name, img)
    for name, glyph in (("process_speaker_right", speaker_glyph), ("process_mic_right", mic_glyph)):
        img = canvas(41, 42)
        paint(img, circle(20, 21, 19), GREEN)
        glyph(img, 7, 8, 26, WHITE)
        write_png(name, img)

    img = canvas(60, 68)
    camera_glyph(img, 0, 4, 60, RED)
    write_png("big_camera", img)

    img = canvas(200, 20)
    paint(img, rect(0, 0, 200, 20), (206, 61, 58, 255))
    paint(img, rect(1, 1, 199, 19), WHITE)
    write_png("combox_camera", img)
    img = canvas(10, 6)
    paint(img, polygon([(0, 0), (10, 0), (5, 6)]), RED)
    write_png("combox_drop_camera", img)

    img = canvas(104, 104)
    paint(img, circle(52, 52, 50), GREEN)
    check_mark(img, 104, WHITE, 9)
    write_png("result_right", img)
    img = canvas(104, 104)
    paint(img, circle(52, 52, 50), RED)
    cross(img, 104, WHITE, 9)
    write_png("result_error", img)

    img = canvas(40, 30)
    speaker_glyph(img, 5, 0, 30, DARK)
    write_png("result_speaker", img)
    img = canvas(22, 36)
    mic_glyph(img, -7, 0, 36, DARK)
    write_png("result_mic", img)
    img = canvas(32, 36)
    camera_glyph(img, 0, 2, 32, DARK)
    write_png("result_camera", img)
    img = canvas(34, 26)
    for i, hgt in enumerate((6, 11, 17, 23)):
        paint(img, rect(2 + i * 8, 25 - hgt, 7 + i * 8, 25), DARK)
    write_png("result_network", img)

    frames = []
    for step in range(12):
        img = canvas(84, 84)
        paint(img, ring(42, 42, 30, 38), PINK)
        paint(img, arc(42, 42, 30, 38, step * 30, step * 30 + 90), RED)
        frames.append(img)
    write_gif("wait_circle", frames, 8)

    frames = []
    for waves in (0, 1, 2, 3):
        img = canvas(98, 77)
        speaker_glyph(img, 12, 0, 77, RED, waves)
        frames.append(img)
    write_gif("big_speaker", frames, 30)

    frames = []
    for level in (1, 2, 3, 2):
        img = canvas(114, 70)
        mic_glyph(img, 22, 0, 70, RED)
        for side in (-1, 1):
            for i in range(level):
                x = 57 + side * (26 + i * 8)
                paint(img, rect(x - 2, 35 - 6 - i * 5, x + 2, 35 + 6 + i * 5), RED)
        frames.append(img)
    write_gif("big_mic", frames, 25)


if __name__ == "__main__":
    main()
