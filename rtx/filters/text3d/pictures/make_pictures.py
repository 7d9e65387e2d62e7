#!/usr/bin/env python3
"""Draws the 3-D text sheet's alignment pictures (60 x 20, ids 7120..7129) and the edge page's
edge kinds (32 x 30, ids 4113..4115: round, flat, hollow) as 24-bit BMP files.

Run from this folder: python3 make_pictures.py. Each picture shows little black letters "A"
laid out the way the alignment lays out the text, on the light grey (0xC0C0C0) ground the
list treats as transparent; letters further back are drawn smaller.
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "tools", "pictures"))
from pictures import BLACK, RED, Picture  # noqa: E402


def letter(p, cx, cy, size):
    """A letter "A" of size x size pixels centred on (cx, cy): two legs meeting at the top and a
    bar across. (A closed box with a bar would read as the box a font shows for a character it
    lacks.)"""
    x0, y0 = math.floor(cx - size / 2 + 0.5), math.floor(cy - size / 2 + 0.5)
    half = (size - 1) / 2
    last = max(size - 1, 1)
    for i in range(size):
        reach = half * i / last
        p.dot(int(math.floor(x0 + half - reach + 0.5)), y0 + i, BLACK)
        p.dot(int(math.floor(x0 + half + reach + 0.5)), y0 + i, BLACK)
    bar = y0 + (size * 2) // 3
    reach = half * (bar - y0) / last
    for x in range(int(math.floor(x0 + half - reach + 0.5)), int(math.floor(x0 + half + reach + 0.5)) + 1):
        p.dot(x, bar, BLACK)


def arrow_left(p, x, y):
    for i in range(7):
        p.dot(x + i, y, RED)
    for i in range(1, 3):
        p.dot(x + i, y - i, RED)
        p.dot(x + i, y + i, RED)


def row(p, points):
    for cx, cy, size in points:
        letter(p, cx, cy, size)


def straight(p):
    row(p, [(8 + 11 * i, 10, 7) for i in range(5)])


def falling(p):
    row(p, [(10 + 10 * i, 4 + 4 * i, 6) for i in range(4)])


def vertical(p):
    row(p, [(30, 3 + 7 * i, 6) for i in range(3)])


def front_to_back(p):
    row(p, [(6 + 12 * i - i * i, 10, 9 - 2 * i) for i in range(4)])


def right_to_left(p):
    row(p, [(18 + 10 * i, 12, 7) for i in range(4)])
    arrow_left(p, 4, 12)


def arc(p, cx, cy, rx, ry, start, end, count, size, depth=None):
    for i in range(count):
        a = math.radians(start + (end - start) * i / max(count - 1, 1))
        s = size if depth is None else max(3, int(round(size - depth * (1 + math.sin(a)) / 2)))
        row(p, [(cx + rx * math.cos(a), cy - ry * math.sin(a), s)])


def bulge_up(p):
    arc(p, 30, 18, 24, 13, 160, 20, 5, 6)


def bulge_back(p):
    arc(p, 30, 10, 24, 0, 180, 0, 5, 8, depth=4)


def front_back_bulge(p):
    pts = [(6, 12, 8), (17, 8, 6), (28, 6, 5), (38, 6, 4), (47, 8, 3)]
    row(p, pts)


def clock(p):
    for i in range(8):
        a = math.radians(90 - 45 * i)
        row(p, [(30 + 8 * math.cos(a), 10 - 8 * math.sin(a), 4)])


def ring(p):
    for i in range(8):
        a = math.radians(-90 + 45 * i)
        size = 6 if math.sin(a) < -0.1 else (4 if abs(math.sin(a)) <= 0.1 else 3)
        row(p, [(30 + 24 * math.cos(a), 10 - 6 * math.sin(a), size)])


DRAWS = [straight, falling, vertical, front_to_back, right_to_left, bulge_up, bulge_back, front_back_bulge, clock, ring]


def edge_reach(kind, t):
    """How far across the edge's width the letter reaches at depth t (0 at the front face, 1 where
    the side begins), as a share of the width."""
    if kind == 0:  # round: a quarter circle
        return math.sqrt(max(0.0, 1 - (1 - t) * (1 - t)))
    if kind == 1:  # flat: a straight bevel
        return t
    return 1 - math.sqrt(max(0.0, 1 - t * t))  # hollow: a quarter circle cut in


def edge_kind(p, kind):
    """A letter's corner cut across: the front face on top, the side on the right, and the edge
    between them in the kind's profile."""
    width, left, top, right, bottom = 12, 3, 4, 28, 26
    for y in range(top, bottom + 1):
        for x in range(left, right + 1):
            dx, dy = x - (right - width), y - top
            if dx >= 0 and dy < width and dx > width * edge_reach(kind, (dy + 0.5) / width) + 0.5:
                continue
            p.dot(x, y, RED)


def main():
    for i, draw in enumerate(DRAWS):
        p = Picture(60, 20, unit=1)
        draw(p)
        p.save("align%d.bmp" % (7120 + i))
    for kind in range(3):
        p = Picture(32, 30, unit=1)
        edge_kind(p, kind)
        p.save("edge%d.bmp" % (4113 + kind))


if __name__ == "__main__":
    main()
