#!/usr/bin/env python3
"""Draws the player's flat artwork as PNG files (standard library only).

Run from this folder; the loading animation is made separately with ffmpeg
(see the end of this file). The files are committed, so the build never runs this.
"""
import math
import struct
import zlib

SS = 4  # supersampling per axis


def png(path, w, h, shader):
    rows = []
    for y in range(h):
        row = bytearray([0])
        for x in range(w):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SS):
                for sx in range(SS):
                    px = x + (sx + 0.5) / SS
                    py = y + (sy + 0.5) / SS
                    r, g, b, a = shader(px, py)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            n = SS * SS
            a = acc[3] / n
            if a > 0:
                r, g, b = (acc[i] / acc[3] for i in range(3))
            else:
                r = g = b = 0
            row += bytes([int(r), int(g), int(b), int(round(a * 255))])
        rows.append(bytes(row))
    raw = b"".join(rows)

    def chunk(tag, data):
        c = struct.pack(">I", len(data)) + tag + data
        return c + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def hexc(s, a=1.0):
    s = s.lstrip("#")
    return (int(s[0:2], 16), int(s[2:4], 16), int(s[4:6], 16), a)


CLEAR = (0, 0, 0, 0.0)


def layers(*shapes):
    """Each shape is (inside(x, y) -> bool, colour); later shapes paint over earlier."""
    def shader(x, y):
        out = CLEAR
        for inside, colour in shapes:
            if inside(x, y):
                out = colour
        return out
    return shader


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x < x1 and y0 <= y < y1


def rrect(x0, y0, x1, y1, r):
    def inside(x, y):
        if not (x0 <= x < x1 and y0 <= y < y1):
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return inside


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r, width):
    return lambda x, y: (r - width) ** 2 <= (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def triangle(p0, p1, p2):
    def side(a, b, x, y):
        return (b[0] - a[0]) * (y - a[1]) - (b[1] - a[1]) * (x - a[0])

    def inside(x, y):
        d0, d1, d2 = side(p0, p1, x, y), side(p1, p2, x, y), side(p2, p0, x, y)
        neg = d0 < 0 or d1 < 0 or d2 < 0
        pos = d0 > 0 or d1 > 0 or d2 > 0
        return not (neg and pos)
    return inside


def line(x0, y0, x1, y1, width):
    dx, dy = x1 - x0, y1 - y0
    length2 = dx * dx + dy * dy

    def inside(x, y):
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / length2))
        px, py = x0 + t * dx, y0 + t * dy
        return (x - px) ** 2 + (y - py) ** 2 <= (width / 2) ** 2
    return inside


def arc(cx, cy, r, width, a0, a1):
    def inside(x, y):
        d = math.hypot(x - cx, y - cy)
        ang = math.degrees(math.atan2(y - cy, x - cx))
        return abs(d - r) <= width / 2 and a0 <= ang <= a1
    return inside


def either(*fs):
    return lambda x, y: any(f(x, y) for f in fs)


DARK = hexc("#3c3c3c")
RED = hexc("#e8453c")
GREY = hexc("#c8c8c8")
WHITE = hexc("#ffffff")

speaker = either(rect(4, 9, 9, 15), triangle((8, 9), (14, 4), (14, 20)), triangle((8, 15), (14, 20), (8, 9)))

png("main_logo.png", 64, 64, layers((rrect(2, 2, 62, 62, 12), hexc("#e8453c")),
                                     (triangle((24, 18), (24, 46), (47, 32)), WHITE)))
png("pause_normal.png", 24, 24, layers((rect(6, 4, 10, 20), DARK), (rect(14, 4, 18, 20), DARK)))
png("play_normal.png", 24, 24, layers((triangle((6, 3), (6, 21), (20, 12)), DARK)))
png("sound_normal.png", 24, 24, layers((speaker, DARK), (arc(13, 12, 5, 1.6, -50, 50), DARK),
                                       (arc(13, 12, 9, 1.6, -50, 50), DARK)))
png("sound_forbiden_normal.png", 24, 24, layers((speaker, DARK), (line(16, 8, 22, 16, 1.8), RED),
                                                (line(22, 8, 16, 16, 1.8), RED)))


def brackets(colour):
    w = 2
    return layers((either(rect(2, 2, 8, 2 + w), rect(2, 2, 2 + w, 8),
                          rect(12, 2, 18, 2 + w), rect(18 - w, 2, 18, 8),
                          rect(2, 18 - w, 8, 18), rect(2, 12, 2 + w, 18),
                          rect(12, 18 - w, 18, 18), rect(18 - w, 12, 18, 18)), colour))


png("enlarge_normal.png", 20, 20, brackets(DARK))
png("enlarge_hover.png", 20, 20, brackets(RED))
png("radio_btn_normal.png", 48, 24, layers((rrect(1, 2, 47, 22, 5), hexc("#9a9a9a")),
                                           (rrect(2, 3, 46, 21, 4), hexc("#f4f4f4"))))
png("radio_btn_hover.png", 48, 24, layers((rrect(1, 2, 47, 22, 5), RED), (rrect(2, 3, 46, 21, 4), hexc("#fde8e6"))))
png("red_line_radio_normal.png", 8, 4, layers((rect(0, 0, 8, 4), RED)))
png("gray_line_radio_normal.png", 8, 4, layers((rect(0, 0, 8, 4), GREY)))
png("voice_red_line_normal.png", 8, 4, layers((rect(0, 0, 8, 4), RED)))
png("voice_gray_line_normal.png", 8, 4, layers((rect(0, 0, 8, 4), GREY)))
png("dot_normal.png", 16, 16, layers((circle(8, 8, 7), RED), (circle(8, 8, 3), WHITE)))
png("camera_bk_big.png", 160, 90, layers((rect(0, 0, 160, 90), hexc("#202020")),
                                         (rrect(58, 30, 102, 62, 6), hexc("#383838")),
                                         (circle(80, 46, 11), hexc("#202020")),
                                         (circle(80, 46, 7), hexc("#383838")),
                                         (rect(70, 25, 90, 31), hexc("#383838"))))
png("closeNetStatus.png", 17, 17, layers((line(4, 4, 13, 13, 1.8), WHITE), (line(13, 4, 4, 13, 1.8), WHITE)))
png("btn_radio_unchecked.png", 20, 20, layers((ring(10, 10, 8, 1.6), WHITE)))
png("btn_radio_unchecked_pressed.png", 20, 20, layers((ring(10, 10, 8, 1.6), WHITE), (circle(10, 10, 4.5), RED)))

# loading.gif (three dots running left to right, 100 x 40):
#   ffmpeg -f lavfi -i "color=c=white:s=100x40:d=1.2:r=10,format=rgb24,
#     drawbox=x='20+30*mod(floor(t*10/4),3)':y=16:w=8:h=8:c=0xe8453c:t=fill" -loop 0 loading.gif
