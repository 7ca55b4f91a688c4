#!/usr/bin/env python3
"""Draws the launcher's own small icons (32x32 RGBA PNG) with the standard library only.

Run it from anywhere; it rewrites the PNG files beside itself:
    python3 src/resources/icons/draw_icons.py
"""
import math
import os
import struct
import zlib

SIZE = 32
SAMPLES = 4  # per axis, for smooth edges


def png(path, pixels):
    raw = b''.join(b'\x00' + bytes(v for px in row for v in px) for row in pixels)

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)

    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n')
        f.write(chunk(b'IHDR', struct.pack('>IIBBBBB', SIZE, SIZE, 8, 6, 0, 0, 0)))
        f.write(chunk(b'IDAT', zlib.compress(raw, 9)))
        f.write(chunk(b'IEND', b''))


def render(inside, color):
    """inside(x, y) -> bool in icon coordinates (0..32); returns rows of RGBA tuples."""
    rows = []
    for py in range(SIZE):
        row = []
        for px in range(SIZE):
            hits = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    if inside(px + (sx + 0.5) / SAMPLES, py + (sy + 0.5) / SAMPLES):
                        hits += 1
            alpha = round(255 * hits / (SAMPLES * SAMPLES))
            row.append((*color, alpha) if alpha else (0, 0, 0, 0))
        rows.append(row)
    return rows


def in_triangle(x, y, a, b, c):
    def side(p, q):
        return (x - q[0]) * (p[1] - q[1]) - (p[0] - q[0]) * (y - q[1])
    d1, d2, d3 = side(a, b), side(b, c), side(c, a)
    negative = d1 < 0 or d2 < 0 or d3 < 0
    positive = d1 > 0 or d2 > 0 or d3 > 0
    return not (negative and positive)


def globe(x, y):
    # A page of any site: a globe, outline with equator, two parallels and one meridian.
    cx, cy, r, w = 16, 16, 13, 1.6
    d = math.hypot(x - cx, y - cy)
    if d > r:
        return False
    if d >= r - w:
        return True
    if abs(y - cy) <= w / 2 or abs(abs(y - cy) - 6.5) <= w / 2:
        return True
    # meridian: an ellipse of half-width 5.5
    e = math.hypot((x - cx) / 5.5, (y - cy) / r)
    return abs(e - 1) * 5.5 <= w / 2 or abs(x - cx) <= w / 2


def refresh(x, y):
    # Loading: a circular arrow, open at the upper right, with its head there.
    cx, cy, r, w = 16, 16.5, 10.5, 3.2
    d = math.hypot(x - cx, y - cy)
    angle = math.degrees(math.atan2(cy - y, x - cx)) % 360
    if abs(d - r) <= w / 2 and not (20 <= angle <= 75):
        return True
    # head at the ring's end at 75 degrees, pointing on along the ring (clockwise)
    a = math.radians(75)
    ex, ey = cx + r * math.cos(a), cy - r * math.sin(a)
    tx, ty = math.sin(a), math.cos(a)       # along the ring
    nx, ny = math.cos(a), -math.sin(a)      # away from the centre
    return in_triangle(x, y, (ex + 6.5 * tx, ey + 6.5 * ty), (ex + 5.5 * nx, ey + 5.5 * ny),
                       (ex - 5.5 * nx, ey - 5.5 * ny))


def arrow(direction):
    def shape(x, y):
        if direction > 0:
            x = SIZE - x
        if 13 <= x <= 27 and abs(y - 16) <= 2.6:
            return True
        return in_triangle(x, y, (4, 16), (15, 6), (15, 26))
    return shape


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    png(os.path.join(here, 'defaulticon.png'), render(globe, (74, 111, 138)))
    png(os.path.join(here, 'view-refresh.png'), render(refresh, (58, 123, 213)))
    png(os.path.join(here, 'go-previous.png'), render(arrow(-1), (70, 70, 70)))
    png(os.path.join(here, 'go-next.png'), render(arrow(1), (70, 70, 70)))


if __name__ == '__main__':
    main()
