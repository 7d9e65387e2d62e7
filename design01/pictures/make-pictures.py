#!/usr/bin/env python3
"""Draws the window designs' pictures and writes each design's values.

Run from this folder: python3 make-pictures.py. For every design below it writes
  barNN.bmp      bitmap 1001, the bars' background, 1024 x 3, tiled over every bar area;
  previewNN.bmp  bitmap 1003, the chooser's preview, 217 x 168: the main window in miniature;
  ../designNN.h  the flags, colours and title the library hands to the album program.
Both pictures are 8 bits a pixel with a full 256-entry colour table, written by the
shared drawing primitives (tools/pictures). Colours are given as (r, g, b).
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "pictures"))
import pictures  # noqa: E402

DESIGNS = [
    {
        # Grey bars over black panes: the design the album program starts with.
        "number": 1, "title": "シック", "flags": 0x100,
        "bar": (0x80, 0x80, 0x80), "barText": (0, 0, 0),
        "tree": (0x33, 0x33, 0x33), "treeText": (0xB4, 0xB4, 0xB4),
        "view": (0x33, 0x33, 0x33), "extra": (0, 0, 0), "frame": (0, 0, 0),
        "stripes": [(0x8C, 0x8C, 0x8C), (0x80, 0x80, 0x80), (0x76, 0x76, 0x76)],
        "description": "デジカメVelmoraの標準の画面です。グレーと黒のツートーンカラーのシックな画面です。",
    },
    {
        # Deep blue bars and panes with light text, the frame lines in sea blue.
        "number": 2, "title": "マリン", "flags": 0x40100,
        "bar": (0x3C, 0x5A, 0x82), "barText": (0xFF, 0xFF, 0xFF),
        "tree": (0x14, 0x28, 0x46), "treeText": (0xC8, 0xDC, 0xF0),
        "view": (0x1E, 0x32, 0x50), "extra": (0, 0, 0), "frame": (0x50, 0x8C, 0xC8),
        "stripes": [(0x46, 0x64, 0x8C), (0x3C, 0x5A, 0x82), (0x34, 0x50, 0x78)],
        "description": "深い青でまとめた画面です。枠の線も海の色になります。",
    },
    {
        # Light sand-coloured bars over white panes, the frame lines in brown.
        "number": 3, "title": "ナチュラル", "flags": 0x40100,
        "bar": (0xDC, 0xD2, 0xBE), "barText": (0x3C, 0x32, 0x28),
        "tree": (0xFA, 0xF8, 0xF2), "treeText": (0x3C, 0x32, 0x28),
        "view": (0xFF, 0xFF, 0xFF), "extra": (0, 0, 0), "frame": (0x8C, 0x6E, 0x50),
        "stripes": [(0xE4, 0xDA, 0xC8), (0xDC, 0xD2, 0xBE), (0xD2, 0xC8, 0xB4)],
        "description": "明るい砂色と白の、やわらかな画面です。枠の線は茶色になります。",
    },
]

WHITE = pictures.WHITE
SKY, HILL, SUN, SEA = (0x78, 0xB4, 0xE6), (0x46, 0x8C, 0x3C), (0xF0, 0xC8, 0x3C), (0x28, 0x64, 0xB4)


class Picture(pictures.Picture):
    """A picture drawn in pixels (the shared primitives' grid of one unit a pixel, from the
    top-left corner)."""

    def __init__(self, w, h, ground):
        super().__init__(w, h, ground, unit=1)
        self.ox = self.oy = 0

    def tile(self, x0, y0, x1, y1, pattern):
        """Tiles a picture over the rectangle, aligned to the picture's origin."""
        ph, pw = len(pattern), len(pattern[0])
        for y in range(max(y0, 0), min(y1, self.h)):
            for x in range(max(x0, 0), min(x1, self.w)):
                self.px[y][x] = pattern[y % ph][x % pw]


def bar_picture(d):
    """Three rows of the design's stripes with a faint grain every 8 pixels across."""
    p = Picture(1024, 3, d["bar"])
    for y, c in enumerate(d["stripes"]):
        for x in range(1024):
            shade = 4 if (x // 8) % 2 else 0
            p.px[y][x] = tuple(max(0, v - shade) for v in c)
    return p


def thumbnail(p, x, y, w, h, kind):
    p.fill(x - 1, y - 1, x + w + 1, y + h + 1, WHITE)
    p.fill(x, y, x + w, y + h, SKY)
    if kind == 0:
        p.fill(x, y + h * 2 // 3, x + w, y + h, HILL)
        p.fill(x + w - 7, y + 2, x + w - 3, y + 6, SUN)
    elif kind == 1:
        p.fill(x, y + h // 2, x + w, y + h, SEA)
        p.fill(x + 3, y + 3, x + 7, y + 7, SUN)
    else:
        p.fill(x + w // 3, y + h // 3, x + w * 2 // 3, y + h, HILL)
        p.fill(x, y + h - 3, x + w, y + h, HILL)


def preview_picture(d, bar):
    """The main window in the design: tool bar, command bar, tree pane, photos, status bar."""
    W, H = 217, 168
    p = Picture(W, H, d["view"])
    stripes = [row[:] for row in bar.px]
    p.fill(0, 0, W, 10, (0x28, 0x28, 0x50))  # caption
    p.fill(4, 3, 60, 7, (0xE0, 0xE0, 0xE0))
    p.fill(0, 10, W, 16, (0xD4, 0xD0, 0xC8))  # menu line
    for i in range(5):
        p.fill(4 + i * 22, 12, 18 + i * 22, 14, (0x40, 0x40, 0x40))
    p.tile(0, 16, W, 34, stripes)  # tool bar
    for i in range(7):
        p.frame(4 + i * 20, 19, 20 + i * 20, 31, d["barText"])
    p.tile(0, 34, 22, H - 10, stripes)  # command bar
    for i in range(6):
        p.frame(4, 38 + i * 20, 18, 52 + i * 20, d["barText"])
    p.fill(22, 34, 80, H - 10, d["tree"])  # tree pane
    for i in range(9):
        indent = 4 if i in (0, 4) else 10
        p.fill(22 + indent, 40 + i * 12, 22 + indent + 6, 46 + i * 12, d["treeText"])
        p.fill(22 + indent + 9, 42 + i * 12, 22 + indent + 9 + 26 - indent, 44 + i * 12, d["treeText"])
    p.fill(80, 34, 82, H - 10, d["frame"] if d["flags"] & 0x40000 else (0x80, 0x80, 0x80))
    for row in range(3):
        for col in range(4):
            thumbnail(p, 90 + col * 31, 42 + row * 36, 24, 18, (row + col) % 3)
            p.fill(90 + col * 31, 64 + row * 36, 90 + col * 31 + 20, 66 + row * 36, d["treeText"])
    p.tile(0, H - 10, W, H, stripes)  # status bar
    p.fill(4, H - 7, 50, H - 4, d["barText"])
    return p


def colorref(c):
    r, g, b = c
    return "0x%02X%02X%02X" % (b, g, r)


def write_values(d):
    n = d["number"]
    colours = [d[k] for k in ("bar", "barText", "tree", "treeText", "tree", "treeText", "view", "extra")]
    with open("../design%02d.h" % n, "w", encoding="utf-8") as f:
        f.write("/* Written by pictures/make-pictures.py: design %d, \"%s\". */\n" % (n, d["title"]))
        f.write("#define DESIGN_TITLE \"%s\"\n" % d["title"])
        f.write("#define DESIGN_FLAGS 0x%X\n" % d["flags"])
        f.write("#define DESIGN_COLOURS {%s}\n" % ", ".join(colorref(c) for c in colours))
        f.write("#define DESIGN_FRAME %s\n" % colorref(d["frame"]))
        f.write("#define DESIGN_DESCRIPTION \"%s\"\n" % d["description"])


for d in DESIGNS:
    bar = bar_picture(d)
    bar.save_indexed("bar%02d.bmp" % d["number"], 8)
    preview_picture(d, bar).save_indexed("preview%02d.bmp" % d["number"], 8)
    write_values(d)
