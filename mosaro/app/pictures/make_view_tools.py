#!/usr/bin/env python3
"""Draws the stage views' and forms' tool bar strips; run from this folder: python3 make_view_tools.py.

Each strip holds 22 x 22 pictures side by side on the light grey ground the tool bar shows as
its own face: zoom to fit, zoom in and zoom out (a magnifier with a frame, a plus, a minus),
and for the layout stage a fourth, every photo taken off the grid (a grid with a red cross);
and the output frame's four rotation handles (a curved double arrow at each corner).
"""
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tools", "pictures"))
from pictures import BLACK, BLUE, GREEN, GREY, GROUND, RED, SKY, WHITE, YELLOW, Picture, save_icon  # noqa: E402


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


def grid(p):
    """The small grid of photo cells, 15 x 15 from (1, 1), three cells a side."""
    p.box(1, 1, 15, 15, WHITE, GREY)
    for u in (5.5, 10.5):
        p.line(u, 1, u, 14, GREY)
        p.line(1, u, 14, u, GREY)


def clear_grid():
    p = Picture(22, 22)
    grid(p)
    p.stroke(3, 3, 13, 13, RED, width=2.0)
    p.stroke(13, 3, 3, 13, RED, width=2.0)
    return p


def strip(pictures, path, bits=4):
    w, h = pictures[0].w, pictures[0].h
    s = Picture(w * len(pictures), h)
    for i, q in enumerate(pictures):
        for y in range(h):
            for x in range(w):
                s.px[y][w * i + x] = q.px[y][x]
    s.save_indexed(path, bits)


# The compose form's methods, 48 x 48: two photos joined flat (linear), on a curved band
# (panorama) and bulging round a centre (fisheye).
def photo_pair(p, curve):
    for i, c in enumerate((SKY, GREEN)):
        x0 = 1.5 + 6 * i
        pts = [(x0, 4 + curve), (x0 + 7, 4), (x0 + 7, 12), (x0, 12 - curve)] if i else \
              [(x0, 4), (x0 + 7, 4 + curve), (x0 + 7, 12 - curve), (x0, 12)]
        p.polygon(pts, c, edge=BLACK)


def method_linear():
    p = Picture(48, 48)
    photo_pair(p, 0)
    return p


def method_panorama():
    p = Picture(48, 48)
    photo_pair(p, 1.5)
    return p


def method_fisheye():
    p = Picture(48, 48)
    p.disc(8, 8, 6.5, SKY, ring=BLACK)
    p.arc(8, 8, 3.5, BLACK, 0, 360)
    p.line(8, 1.5, 8, 14.5, BLACK)
    p.line(1.5, 8, 14.5, 8, BLACK)
    return p


# The output form's shapes, 48 x 48: a rectangle and an ellipse cut from a picture.
def shape_rectangle():
    p = Picture(48, 48)
    p.box(2, 4, 14, 12, SKY, BLUE)
    return p


def shape_ellipse():
    p = Picture(48, 48)
    p.disc(8, 8, 6, SKY, ring=BLUE)
    return p


# The output button, 24 x 21: a page with a picture and an arrow into it.
def output_file():
    p = Picture(24, 21)
    p.box(6, 1, 15, 15, WHITE, BLACK)
    p.fill(8, 4, 13, 9, SKY)
    p.stroke(1, 12, 7, 12, RED, width=2.0)
    p.polygon([(6, 9), (9, 12), (6, 15)], RED)
    return p


# The main window's stage bar, 48 x 48: photos laid on a grid (layout), two photos joined
# (compose), the joined picture going to a disk (output) and an open door (exit); and the
# arrow between the stage buttons, 18 x 60. The bar's pictures go through a list of 16
# colours: they keep to colours of that set.
CYAN = (0, 255, 255)

def stage_layout():
    p = Picture(48, 48)
    grid(p)
    p.fill(6, 6, 10, 10, CYAN)
    p.fill(11, 6, 14, 10, GREEN)
    return p


def stage_compose():
    p = Picture(48, 48)
    p.polygon([(1, 4), (9, 4), (9, 12), (1, 12)], CYAN, edge=BLACK)
    p.polygon([(7, 4), (15, 4), (15, 12), (7, 12)], GREEN, edge=BLACK)
    p.fill(7, 5, 8, 11, YELLOW)
    return p


def stage_output():
    p = Picture(48, 48)
    p.box(1, 1, 10, 8, CYAN, BLACK)
    p.box(7, 8, 15, 15, GREY, BLACK)
    p.fill(9, 9, 13, 11, WHITE)
    p.stroke(4, 9, 4, 13, RED, width=2.0)
    p.polygon([(2, 12), (4, 15), (6, 12)], RED)
    return p


def stage_exit():
    p = Picture(48, 48)
    p.box(3, 1, 13, 15, WHITE, BLACK)
    p.polygon([(3, 1), (9, 3), (9, 15), (3, 15)], RED, edge=BLACK)
    p.fill(7.5, 8, 8.5, 9, YELLOW)
    return p


def stage_arrow():
    p = Picture(18, 60, unit=18 / 16.0)
    p.polygon([(3, -8), (14, 8), (3, 24)], YELLOW, edge=BLACK)
    return p


def rotate_handle(flip_x, flip_y):
    """A curved double arrow round a corner of the output frame; drawn for the top-left corner
    and mirrored for the others."""
    p = Picture(20, 20)
    for r in (7.4, 7.9, 8.4):
        p.arc(12, 12, r, BLUE, 90, 180)
    p.polygon([(11, 1.5), (14.5, 4), (11, 6.5)], BLUE)
    p.polygon([(1.5, 11), (4, 14.5), (6.5, 11)], BLUE)
    if flip_x:
        p.px = [row[::-1] for row in p.px]
    if flip_y:
        p.px = p.px[::-1]
    return p


def save_rotate_handles():
    save_icon("../RotateTopLeft.ico", [rotate_handle(False, False)])
    save_icon("../RotateBottomLeft.ico", [rotate_handle(False, True)])
    save_icon("../RotateBottomRight.ico", [rotate_handle(True, True)])
    save_icon("../RotateTopRight.ico", [rotate_handle(True, False)])


if __name__ == "__main__":
    zooms = [zoom_fit(), zoom_in(), zoom_out()]
    strip(zooms + [clear_grid()], "../LayoutViewTools.bmp")
    # The compose and output views show the same three.
    strip(zooms, "../ZoomViewTools.bmp")
    strip([method_linear(), method_panorama(), method_fisheye()], "../MethodTools.bmp", 8)
    strip([shape_rectangle(), shape_ellipse()], "../ShapeTools.bmp")
    strip([output_file()], "../OutputFileTool.bmp")
    strip([stage_layout(), stage_compose(), stage_output(), stage_exit()], "../StageTools.bmp", 8)
    save_icon("../StageArrow.ico", [stage_arrow()])
    save_rotate_handles()
