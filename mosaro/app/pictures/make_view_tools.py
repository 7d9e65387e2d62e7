#!/usr/bin/env python3
"""Draws the stage views' tool bar strips; run from this folder: python3 make_view_tools.py.

Each strip holds 22 x 22 pictures side by side on the light grey ground the tool bar shows as
its own face: zoom to fit, zoom in and zoom out (a magnifier with a frame, a plus, a minus),
and for the layout stage a fourth, every photo taken off the grid (a grid with a red cross).
"""
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tools", "pictures"))
from pictures import BLACK, BLUE, GREY, GROUND, RED, SKY, WHITE, Picture  # noqa: E402


def magnifier(p):
    p.disc(6.5, 6.5, 5.2, SKY, ring=BLACK)
    p.stroke(10.3, 10.3, 14.5, 14.5, BLACK, width=2.2)


def zoom_fit():
    p = Picture(22, 22)
    p.dashed(0, 0, 15, 15, BLUE)
    magnifier(p)
    return p


def zoom_in():
    p = Picture(22, 22)
    magnifier(p)
    p.fill(4, 6, 9, 7, BLACK)
    p.fill(6, 4, 7, 9, BLACK)
    return p


def zoom_out():
    p = Picture(22, 22)
    magnifier(p)
    p.fill(4, 6, 9, 7, BLACK)
    return p


def clear_grid():
    p = Picture(22, 22)
    p.box(1, 1, 15, 15, WHITE, GREY)
    for u in (5.5, 10.5):
        p.line(u, 1, u, 14, GREY)
        p.line(1, u, 14, u, GREY)
    p.stroke(3, 3, 13, 13, RED, width=2.0)
    p.stroke(13, 3, 3, 13, RED, width=2.0)
    return p


def strip(pictures, path):
    s = Picture(22 * len(pictures), 22)
    for i, q in enumerate(pictures):
        for y in range(22):
            for x in range(22):
                s.px[y][22 * i + x] = q.px[y][x]
    s.save_indexed(path, 4)


if __name__ == "__main__":
    zooms = [zoom_fit(), zoom_in(), zoom_out()]
    strip(zooms + [clear_grid()], "../LayoutViewTools.bmp")
    # The compose and output views show the same three.
    strip(zooms, "../ZoomViewTools.bmp")
