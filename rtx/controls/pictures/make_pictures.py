#!/usr/bin/env python3
"""Draws the retouch program's tool pictures as 24-bit BMP files.

Run from this folder: python3 make_pictures.py. Every picture is drawn here from the shared
primitives of tools/pictures/pictures.py on a light grey (0xC0C0C0) ground, the colour the
program treats as transparent.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tools", "pictures"))
from pictures import *  # noqa: E402,F401,F403  (Picture, save_cursor and the colours)


# ---- the pictograms ----

def sheet(p, x0=3, y0=1, x1=13, y1=15):
    p.box(x0, y0, x1, y1, WHITE)
    p.line(x1 - 3, y0, x1 - 1, y0 + 2, BLACK)


def arrow_head(p, x, y, dx, dy, c):
    p.line(x, y, x - 3 * dx - 3 * dy, y - 3 * dy + 3 * dx, c)
    p.line(x, y, x - 3 * dx + 3 * dy, y - 3 * dy - 3 * dx, c)


def new_image(p):
    sheet(p)
    p.line(8, 5, 8, 11, ORANGE)
    p.line(5, 8, 11, 8, ORANGE)


def open_file(p):
    p.box(1, 4, 13, 14, YELLOW)
    p.fill(1, 3, 6, 5, YELLOW)
    p.line(4, 8, 15, 8, BLACK)
    p.line(15, 8, 13, 14, BLACK)


def save_file(p):
    p.box(2, 2, 14, 14, NAVY)
    p.fill(4, 2, 12, 7, WHITE)
    p.fill(5, 10, 11, 14, GREY)


def image_list(p):
    for y in (2, 9):
        for x in (2, 9):
            p.box(x, y, x + 5, y + 5, SKY)


def scissors(p):
    p.line(4, 1, 10, 10, BLACK)
    p.line(12, 1, 6, 10, BLACK)
    p.disc(5, 12, 2.5, WHITE, ring=RED)
    p.disc(11, 12, 2.5, WHITE, ring=RED)


def copy(p):
    sheet(p, 1, 1, 10, 11)
    sheet(p, 6, 5, 15, 15)


def paste(p):
    p.box(2, 2, 12, 15, ORANGE)
    p.fill(5, 1, 9, 4, GREY)
    sheet(p, 7, 6, 15, 15)


def undo(p):
    p.arc(8, 9, 5, BLUE, 10, 180)
    arrow_head(p, 3, 9, 0, 1, BLUE)


def redo(p):
    p.arc(8, 9, 5, BLUE, 0, 170)
    arrow_head(p, 13, 9, 0, 1, BLUE)


def scanner(p):
    p.box(1, 7, 15, 13, GREY)
    p.fill(2, 6, 14, 7, SKY)
    p.line(3, 11, 6, 11, GREEN)


def printer(p):
    p.box(1, 7, 15, 13, GREY)
    sheet(p, 4, 2, 12, 8)
    p.fill(4, 13, 12, 15, WHITE)
    p.dot(p._x(13), p._y(9), GREEN)


def colours(p):
    p.disc(6, 6, 3, RED)
    p.disc(10, 6, 3, GREEN)
    p.disc(8, 10, 3, BLUE)


def resize(p):
    p.box(2, 6, 10, 14, WHITE)
    p.line(7, 9, 14, 2, RED)
    arrow_head(p, 14, 2, 1, -1, RED)


def part(p):
    p.box(2, 2, 14, 14, GREEN)
    p.disc(8, 8, 3, YELLOW, ring=BLACK)


def select_all(p):
    p.fill(2, 2, 14, 14, SKY)
    p.dashed(2, 2, 14, 14)


def deselect(p):
    p.dashed(2, 2, 14, 14)
    p.line(4, 4, 12, 12, RED)
    p.line(12, 4, 4, 12, RED)


def clear_all(p):
    sheet(p)
    p.line(4, 5, 12, 13, RED)
    p.line(12, 5, 4, 13, RED)


def gradation(p):
    for i in range(12):
        v = 255 - i * 20
        p.fill(2 + i, 3, 3 + i, 13, (v, v, 255))
    p.frame(2, 3, 14, 13, BLACK)


def mask_on(p):
    p.box(1, 3, 15, 13, GREY)
    p.disc(8, 8, 4, RED)


def mask_show(p):
    p.disc(8, 8, 6, WHITE, ring=BLACK)
    p.disc(8, 8, 3, RED)
    p.disc(8, 8, 1.2, BLACK)


def direct_edit(p):
    p.box(1, 3, 11, 13, RED)
    p.line(15, 1, 7, 9, BLACK)
    p.line(14, 1, 6, 9, YELLOW)


def window_edit(p):
    p.box(1, 1, 10, 10, WHITE)
    p.fill(1, 1, 10, 3, NAVY)
    p.box(6, 6, 15, 15, RED)
    p.fill(6, 6, 15, 8, NAVY)


def mask_invert(p):
    p.fill(1, 3, 8, 13, RED)
    p.fill(8, 3, 15, 13, WHITE)
    p.frame(1, 3, 15, 13, BLACK)


def new_window(p):
    p.box(1, 2, 15, 14, WHITE)
    p.fill(1, 2, 15, 5, NAVY)
    p.line(8, 7, 8, 13, ORANGE)
    p.line(5, 10, 11, 10, ORANGE)


def tile_rows(p):
    for y in (1, 8):
        p.box(1, y, 15, y + 7, WHITE)
        p.fill(1, y, 15, y + 2, NAVY)


def tile_columns(p):
    for x in (1, 8):
        p.box(x, 1, x + 7, 15, WHITE)
        p.fill(x, 1, x + 7, 3, NAVY)


def cascade(p):
    for d in (0, 3, 6):
        p.box(1 + d, 1 + d, 10 + d, 10 + d, WHITE)
        p.fill(1 + d, 1 + d, 10 + d, 3 + d, NAVY)


def options(p):
    p.disc(8, 8, 6, GREY, ring=BLACK)
    p.disc(8, 8, 2.5, GROUND, ring=BLACK)
    for (a, b, c, d) in ((8, 0, 8, 3), (8, 13, 8, 16), (0, 8, 3, 8), (13, 8, 16, 8)):
        p.line(a, b, c, d, BLACK)


def help_mark(p):
    p.disc(8, 8, 7, YELLOW, ring=BLACK)
    p.arc(8, 6, 2.5, BLACK, -60, 200)
    p.line(8, 9, 8, 10, BLACK)
    p.fill(7.5, 12, 8.5, 13, BLACK)


def rotate_left(p):
    p.box(5, 6, 13, 14, WHITE)
    p.arc(8, 8, 6, BLUE, 20, 160)
    arrow_head(p, 2, 6, 0, 1, BLUE)


def rotate_right(p):
    p.box(3, 6, 11, 14, WHITE)
    p.arc(8, 8, 6, BLUE, 20, 160)
    arrow_head(p, 14, 6, 0, 1, BLUE)


def photo_adjust(p):
    p.box(1, 3, 15, 13, SKY)
    p.disc(11, 6, 2, YELLOW)
    p.line(1, 12, 6, 7, GREEN)
    p.line(6, 7, 10, 12, GREEN)


def photo_cutout(p):
    p.box(1, 3, 15, 13, SKY)
    p.disc(8, 8, 4, WHITE)
    p.dashed(3, 4, 13, 12)


def invert_selection(p):
    p.fill(1, 1, 15, 15, SKY)
    p.fill(5, 5, 11, 11, GROUND)
    p.dashed(5, 5, 11, 11)


def histogram(p, c):
    heights = (3, 5, 9, 12, 10, 7, 4, 2)
    for i, h in enumerate(heights):
        p.fill(1 + i * 1.75, 14 - h, 2.5 + i * 1.75, 14, c)
    p.line(1, 14, 15, 14, BLACK)


def auto_level(p):
    histogram(p, GREY)
    p.fill(11, 1, 15, 5, YELLOW)
    p.frame(11, 1, 15, 5, BLACK)


def mask_clear(p):
    p.box(1, 3, 15, 13, WHITE)
    p.disc(8, 8, 4, GROUND, ring=RED)
    p.line(3, 12, 13, 4, BLACK)


def variation(p):
    for i, c in enumerate((RED, GREEN, BLUE, YELLOW)):
        x, y = 2 + (i % 2) * 6, 2 + (i // 2) * 6
        p.box(x, y, x + 6, y + 6, c)


def level(p):
    histogram(p, DARK)


def tone_curve(p):
    p.box(1, 1, 15, 15, WHITE)
    p.arc(15, 15, 13, BLUE, 90, 180)
    p.line(1, 15, 15, 1, GREY, dashed=True)


def auto_bright(p):
    p.disc(8, 8, 4, YELLOW, ring=ORANGE)
    for (a, b, c, d) in ((8, 0, 8, 2), (8, 14, 8, 16), (0, 8, 2, 8), (14, 8, 16, 8),
                         (2, 2, 3.5, 3.5), (14, 2, 12.5, 3.5), (2, 14, 3.5, 12.5), (14, 14, 12.5, 12.5)):
        p.line(a, b, c, d, ORANGE)


def separator(p):
    p.line(7, 1, 7, 14, GREY)
    p.line(8, 1, 8, 14, WHITE)


# The tool-bar commands by index: (command, small picture id, drawing).
TOOLBAR = [
    (10020, 5100, new_image), (10021, 5101, open_file), (24333, 5102, save_file),
    (10009, 5124, image_list), (3, 5103, scissors), (2, 5104, copy), (4, 5105, paste),
    (1, 5106, undo), (16, 5107, redo), (10008, 5123, scanner), (24337, 5108, printer),
    (10002, 5109, colours), (10000, 5122, resize), (5, 5110, part), (31, 5111, select_all),
    (32, 5128, deselect), (10041, 5119, clear_all), (242, 5112, gradation), (169, 5127, mask_on),
    (168, 5125, mask_show), (176, 5113, direct_edit), (177, 5114, window_edit),
    (174, 5126, mask_invert), (10023, 5115, new_window), (24363, 5116, tile_rows),
    (24367, 5117, tile_columns), (24361, 5118, cascade), (10006, 5120, options),
    (10065, 5121, help_mark), (10003, 5129, rotate_left), (10004, 5130, rotate_right),
    (10052, 5131, photo_adjust), (11062, 5132, photo_cutout), (141, 5133, invert_selection),
    (10054, 5134, auto_level), (175, 5135, mask_clear), (12012, 5136, variation),
    (12015, 5137, level), (12017, 5138, tone_curve), (12013, 5139, auto_bright),
]


# ---- the tool palette's buttons (25 x 21) ----

def t_rect_select(p): p.dashed(3, 3, 13, 13)
def t_free_select(p):
    p.line(3, 5, 8, 2, BLACK, True); p.line(8, 2, 13, 7, BLACK, True)
    p.line(13, 7, 9, 14, BLACK, True); p.line(9, 14, 3, 5, BLACK, True)
def t_poly_select(p):
    p.line(2, 12, 5, 3, BLACK, True); p.line(5, 3, 14, 6, BLACK, True); p.line(14, 6, 2, 12, BLACK, True)
def t_trim(p):
    p.line(4, 1, 4, 12, BLACK); p.line(4, 12, 15, 12, BLACK)
    p.line(1, 4, 12, 4, BLACK); p.line(12, 4, 12, 15, BLACK)
def t_same_colour(p): p.disc(8, 8, 5, RED); p.dashed(2, 2, 14, 14)
def t_magnifier(p): p.disc(6, 6, 4, WHITE, ring=BLACK); p.line(9, 9, 14, 14, BLACK); p.line(10, 9, 15, 14, BLACK)
def t_layer_move(p):
    p.box(1, 5, 10, 14, WHITE); p.box(5, 1, 14, 10, SKY)
def t_dropper(p): p.line(3, 13, 11, 5, BLACK); p.disc(12, 4, 2, DARK)
def t_brush(p): p.line(12, 2, 6, 9, BROWN); p.disc(5, 11, 2.5, BLUE)
def t_eraser(p): p.box(3, 6, 13, 11, PINK)
def t_text(p): p.line(3, 3, 13, 3, BLACK); p.line(8, 3, 8, 13, BLACK)
def t_text_many(p):
    p.line(2, 3, 8, 3, BLACK); p.line(5, 3, 5, 12, BLACK); p.line(9, 6, 14, 6, BLACK); p.line(11, 6, 11, 14, BLACK)
def t_pencil(p): p.line(3, 13, 12, 4, ORANGE); p.line(4, 13, 13, 4, ORANGE); p.dot(p._x(3), p._y(13), BLACK)
def t_fill(p): p.box(3, 5, 11, 13, GREY); p.disc(13, 11, 2, BLUE)
def t_spray(p):
    p.box(3, 7, 8, 14, GREY)
    for (x, y) in ((10, 3), (12, 5), (14, 2), (11, 7), (14, 6)):
        p.dot(p._x(x), p._y(y), BLACK)
def t_line(p): p.line(2, 13, 14, 3, BLACK)
def t_rectangle(p): p.frame(2, 4, 14, 12, BLACK)
def t_ellipse(p): p.disc(8, 8, 6, GROUND, ring=BLACK)
def t_bezier(p): p.arc(8, 12, 6, BLACK, 0, 180)
def t_fixed(p): p.disc(5, 8, 3, RED); p.box(9, 5, 15, 11, BLUE)
def t_smudge(p): p.line(2, 8, 14, 8, GREY); p.line(2, 9, 14, 10, DARK); p.disc(13, 8, 2, SKY)
def t_blur(p): p.disc(8, 8, 5, (150, 150, 220)); p.disc(8, 8, 3, BLUE)
def t_scroll(p):
    p.box(6, 3, 11, 13, (240, 200, 160))
    for x in (6, 8, 10): p.line(x, 1, x, 4, BLACK)
def t_brighten(p): p.disc(6, 8, 4, YELLOW, ring=BLACK); p.disc(11, 8, 4, DARK, ring=BLACK)
def t_stamp(p): p.box(4, 9, 12, 13, RED); p.fill(7, 3, 9, 9, BROWN)
def t_quick_copy(p): p.box(1, 2, 8, 9, SKY); p.box(7, 7, 14, 14, SKY); p.line(5, 6, 10, 11, RED)
def t_stamp_roller(p): p.disc(8, 6, 4, RED, ring=BLACK); p.line(8, 10, 8, 15, BROWN)


BROWN, PINK = (140, 80, 20), (250, 170, 190)

# Tool palette bitmaps by resource id.
PALETTE = {
    17: t_rect_select, 18: t_free_select, 19: t_poly_select, 20: t_same_colour, 35: t_trim,
    34: t_layer_move, 64: t_dropper, 67: t_brush, 75: t_eraser, 74: t_pencil, 66: t_text,
    5072: t_text_many, 72: t_fill, 5045: t_spray, 5015: t_line, 5022: t_rectangle,
    5034: t_ellipse, 69: t_bezier, 87: t_fixed, 81: t_smudge, 5046: t_blur, 82: t_quick_copy,
    78: t_brighten, 4990: t_stamp, 4992: t_stamp_roller, 4996: t_scroll, 4994: t_magnifier,
    5013: t_free_select, 5014: t_poly_select,
}


# Variants the palette shows by the tools' settings: rectangles and ellipses outlined,
# outlined and filled, filled; the line kinds; lighten, darken; and the pictures of the
# shape settings (origin, corners, tilt, portions).
def shape_variants():
    def rect(kind):
        def draw(p):
            if kind == 0: p.frame(2, 4, 14, 12, BLACK)
            elif kind == 1: p.box(2, 4, 14, 12, SKY)
            else: p.fill(2, 4, 14, 12, NAVY)
        return draw

    def ellipse(kind):
        def draw(p):
            if kind == 0: p.disc(8, 8, 6, GROUND, ring=BLACK)
            elif kind == 1: p.disc(8, 8, 6, SKY, ring=BLACK)
            else: p.disc(8, 8, 6, NAVY)
        return draw

    # Line kinds: a straight line, connected lines, a closed polygon outlined and filled,
    # filled only, an arrow.
    def line(kind):
        corners = [(2, 13), (6, 4), (10, 11), (14, 3)]
        triangle = [(2, 13), (8, 3), (14, 13)]
        def draw(p):
            if kind == 0: p.line(2, 13, 14, 3, BLACK)
            elif kind == 1:
                for (x0, y0), (x1, y1) in zip(corners, corners[1:]): p.line(x0, y0, x1, y1, BLACK)
            elif kind == 2: p.polygon(triangle, SKY, edge=BLACK)
            elif kind == 3: p.polygon(triangle, NAVY)
            else: p.line(2, 13, 14, 3, BLACK); arrow_head(p, 14, 3, 1, -1, BLACK)
        return draw

    # Where a drag starts a figure: from a corner, from the centre.
    def origin(centre):
        def draw(p):
            p.dashed(3, 4, 13, 12)
            if centre: p.disc(8, 8, 1.5, RED); p.line(8, 8, 12, 11, RED)
            else: p.disc(3, 4, 1.5, RED); p.line(3, 4, 12, 11, RED)
        return draw

    # Rectangle corners: square, then rounded from the smallest radius to the largest.
    def corners(k):
        def draw(p):
            if k == 0:
                p.frame(2, 4, 14, 12, BLACK)
                return
            r = 1.2 * k
            p.line(2 + r, 4, 14 - r, 4, BLACK); p.line(2 + r, 11.6, 14 - r, 11.6, BLACK)
            p.line(2, 4 + r, 2, 11.6 - r, BLACK); p.line(13.6, 4 + r, 13.6, 11.6 - r, BLACK)
            p.arc(2 + r, 4 + r, r, BLACK, 90, 180); p.arc(13.6 - r, 4 + r, r, BLACK, 0, 90)
            p.arc(2 + r, 11.6 - r, r, BLACK, 180, 270); p.arc(13.6 - r, 11.6 - r, r, BLACK, 270, 360)
        return draw

    # Ellipse portions: the left half, the upper half, the upper-left quarter, three quarters.
    def portion(k):
        spans = [(90, 270), (0, 180), (90, 180), (-90, 180)]
        def draw(p):
            start, end = spans[k]
            p.arc(8, 8, 6, BLACK, start, end)
            import math
            for a in (start, end):
                p.line(8, 8, 8 + 6 * math.cos(math.radians(a)), 8 - 6 * math.sin(math.radians(a)), BLACK)
        return draw

    def tilted(p):
        import math
        for i in range(97):
            a = 2 * math.pi * i / 96
            x, y = 6 * math.cos(a), 3.5 * math.sin(a)
            c, s = math.cos(math.radians(35)), math.sin(math.radians(35))
            p.dot(p._x(8 + x * c - y * s), p._y(8 - x * s - y * c), BLACK)

    def upright(p):
        import math
        for i in range(97):
            a = 2 * math.pi * i / 96
            p.dot(p._x(8 + 6 * math.cos(a)), p._y(8 - 3.5 * math.sin(a)), BLACK)

    out = {}
    for k in range(3):
        out[5022 + k] = rect(k)
        out[5034 + k] = ellipse(k)
    for k in range(5):
        out[5015 + k] = line(k)
    for k in range(2):
        out[5020 + k] = origin(k)
        out[5030 + k] = origin(k)
    for k in range(4):
        out[5025 + k] = corners(k)
        out[5037 + k] = portion(k)
    out[5032] = tilted
    out[5033] = upright
    out[79] = lambda p: p.disc(8, 8, 5, DARK, ring=BLACK)
    # The variant chooser's items: curve and preset shape, brighten and darken.
    out[5002] = t_bezier
    out[5003] = t_fixed
    out[5048] = t_brighten
    out[5047] = out[79]
    return out


# The information window's row icons (22 x 22): pointer, offset, size, distance, angle,
# number, percentages (two), plain number, RGB, HSV, CMY.
def info_icons():
    def cross(p):
        p.line(8, 2, 8, 14, BLACK); p.line(2, 8, 14, 8, BLACK)
    def offset(p):
        p.line(3, 13, 13, 13, BLUE); p.line(13, 13, 13, 3, RED)
    def size(p):
        p.frame(3, 3, 13, 13, BLACK); arrow_head(p, 13, 13, 1, 1, BLUE)
    def distance(p):
        p.line(3, 13, 13, 3, BLACK); p.dot(p._x(3), p._y(13), RED)
    def angle(p):
        p.line(3, 13, 14, 13, BLACK); p.line(3, 13, 12, 4, BLACK); p.arc(3, 13, 6, RED, 0, 45)
    def number(p):
        p.line(5, 3, 5, 13, BLACK); p.line(10, 3, 10, 13, BLACK); p.line(2, 6, 13, 6, BLACK); p.line(2, 10, 13, 10, BLACK)
    def percent(p):
        p.disc(4, 4, 2, GROUND, ring=BLACK); p.disc(12, 12, 2, GROUND, ring=BLACK); p.line(3, 14, 13, 2, BLACK)
    def percent_right(p):
        arrow_head(p, 13, 8, 1, 0, BLACK); p.line(3, 8, 13, 8, BLACK)
    def plain(p):
        p.box(3, 5, 13, 11, WHITE)
    def model(colours):
        def draw(p):
            for i, c in enumerate(colours):
                p.fill(2 + 4 * i, 4, 5 + 4 * i, 12, c)
        return draw
    draws = [cross, offset, size, distance, angle, number, percent, percent_right, plain,
             model((RED, GREEN, BLUE)), model((ORANGE, GREY, WHITE)), model((SKY, (255, 0, 255), YELLOW))]
    return {5180 + i: d for i, d in enumerate(draws)}


# The layer palette's command bar (18 x 18): new layer, selection to layer, delete, merge
# down, merge all, one up, one down, direct transparency editing.
def layer_bar():
    def sheets(p):
        p.box(2, 6, 10, 14, WHITE); p.box(6, 2, 14, 10, SKY)
    def new_layer(p):
        sheets(p); p.line(11, 3, 11, 9, ORANGE); p.line(8, 6, 14, 6, ORANGE)
    def from_selection(p):
        p.dashed(2, 2, 10, 10); p.box(6, 6, 14, 14, SKY)
    def delete(p):
        sheets(p); p.line(3, 3, 13, 13, RED); p.line(13, 3, 3, 13, RED)
    def merge_down(p):
        p.box(3, 9, 13, 14, WHITE); p.line(8, 2, 8, 8, BLACK); arrow_head(p, 8, 8, 0, 1, BLACK)
    def merge_all(p):
        p.box(3, 2, 13, 5, SKY); p.box(3, 7, 13, 10, SKY); p.box(3, 12, 13, 15, WHITE)
    def up(p):
        p.line(8, 14, 8, 3, BLACK); arrow_head(p, 8, 3, 0, -1, BLACK)
    def down(p):
        p.line(8, 2, 8, 13, BLACK); arrow_head(p, 8, 13, 0, 1, BLACK)
    def alpha(p):
        for y in range(2, 14, 4):
            for x in range(2, 14, 4):
                p.fill(x, y, x + 2, y + 2, GREY); p.fill(x + 2, y + 2, x + 4, y + 4, GREY)
        p.frame(2, 2, 14, 14, BLACK)
    draws = [new_layer, from_selection, delete, merge_down, merge_all, up, down, alpha]
    return {8000 + i: d for i, d in enumerate(draws)}


def effect_palette():
    """The effect palette's group buttons, colour, blur and sharpen, touch, deformation and the
    plug-ins (5150..5154), and its undo fader button (5155)."""
    def colour(p):
        p.disc(6, 6, 4, RED); p.disc(10, 6, 4, GREEN); p.disc(8, 10, 4, BLUE)
    def blur(p):
        p.disc(5, 8, 4, (170, 190, 240)); p.disc(5, 8, 2, (120, 150, 230))
        p.disc(11, 8, 4, BLUE, ring=BLACK)
    def touch(p):
        for y in range(2, 14, 4):
            for x in range(2, 14, 4):
                p.fill(x, y, x + 4, y + 4, (ORANGE, YELLOW, RED)[(x + y) // 4 % 3])
    def deform(p):
        p.arc(5, 8, 3, NAVY, 180, 360); p.arc(11, 8, 3, NAVY, 0, 180)
        p.line(1, 8, 2, 8, NAVY); p.line(14, 8, 15, 8, NAVY)
    def plugin(p):
        p.box(3, 6, 13, 13, GREY); p.fill(5, 2, 7, 6, DARK); p.fill(9, 2, 11, 6, DARK)
    def fader(p):
        p.line(2, 11, 14, 11, BLACK); p.box(8, 8, 10, 14, WHITE)
        p.arc(8, 6, 3, RED, 180, 360); arrow_head(p, 5, 6, 0, 1, RED)
    draws = [colour, blur, touch, deform, plugin, fader]
    return {5150 + i: d for i, d in enumerate(draws)}


def pen_size_marks():
    """The pen size page's lock, shut (5192, width and height locked) and open (5193), and
    the marks of its width and height rows (5195, 5196)."""
    def shackle(p, x1):
        p.line(5, 7, 5, 4, BLACK); p.line(5, 4, 7, 2, BLACK); p.line(7, 2, 9, 2, BLACK)
        p.line(9, 2, x1, 4, BLACK); p.line(x1, 4, x1, 7 if x1 == 11 else 5, BLACK)
    def shut(p):
        shackle(p, 11); p.box(3, 7, 13, 14, YELLOW)
    def open_lock(p):
        p.line(9, 7, 9, 4, BLACK); p.line(9, 4, 11, 2, BLACK); p.line(11, 2, 13, 2, BLACK)
        p.line(13, 2, 15, 4, BLACK); p.box(1, 7, 11, 14, YELLOW)
    def width(p):
        p.line(1, 8, 15, 8, NAVY); arrow_head(p, 1, 8, -1, 0, NAVY); arrow_head(p, 15, 8, 1, 0, NAVY)
    def height(p):
        p.line(8, 1, 8, 15, NAVY); arrow_head(p, 8, 1, 0, -1, NAVY); arrow_head(p, 8, 15, 0, 1, NAVY)
    return {5192: shut, 5193: open_lock, 5195: width, 5196: height}


def spray_pictures():
    """The spray panel's preset cells, on white for drawing with AND: circles (5436-5439) and
    squares (5440-5443) of the diameters 26, 22, 14 and 8 inside a 25-pixel cell; and the four
    dot sizes of its dot-size column (5074-5077), rows of dots one to four pixels wide on
    36 x 15."""
    out = {}
    for row in range(2):
        for column, diameter in enumerate((26, 22, 14, 8)):
            p = Picture(25, 25, ground=WHITE, unit=1)
            side = diameter - 2
            a = (25 - side) // 2
            if row == 0:
                p.disc(12.5 - p.ox, 12.5 - p.oy, side / 2 - 0.4, WHITE, ring=BLACK)
            else:
                p.frame(a - p.ox, a - p.oy, a + side - p.ox, a + side - p.oy, BLACK)
            out[5436 + 4 * row + column] = p
    for size in range(1, 5):
        p = Picture(36, 15, unit=1)
        top = (15 - size) // 2
        for k in range(4):
            left = 4 + k * 8
            for y in range(top, top + size):
                for x in range(left, left + size):
                    p.dot(x, y, BLACK)
        out[5073 + size] = p
    return out


def diagonal_arrows(down):
    """A 15-pixel double arrow from top-left to bottom-right (down) or from bottom-left to
    top-right, black with a white rim, hot spot in the middle."""
    n = 15
    cells = set()
    for i in range(n):
        cells.add((i, i))
        if i < 5:
            cells.add((i, 0)); cells.add((0, i)); cells.add((n - 1 - i, n - 1)); cells.add((n - 1, n - 1 - i))
    if not down:
        cells = {(n - 1 - x, y) for x, y in cells}
    art = [[" "] * (n + 2) for _ in range(n + 2)]
    for x, y in cells:
        for dx in (-1, 0, 1):
            for dy in (-1, 0, 1):
                if art[y + 1 + dy][x + 1 + dx] == " ":
                    art[y + 1 + dy][x + 1 + dx] = "."
    for x, y in cells:
        art[y + 1][x + 1] = "#"
    return ["".join(row) for row in art]


# ---- shared small pictures: slider thumbs and box marks ----

def thumb_down(p):
    """9 x 9 slider thumb pointing down."""
    for y in range(9):
        for x in range(y // 2, 9 - y // 2):
            p.dot(x, y, GREY if y > 4 else (224, 224, 224))
    for y in range(9):
        p.dot(y // 2, y, WHITE)
        p.dot(8 - y // 2, y, BLACK)


def small_pictures():
    out = {}
    # 5050..5057: 9 x 9 thumbs and marks (down, up, right, left; then their pressed looks).
    for i in range(8):
        p = Picture(9, 9, unit=9 / 16)
        thumb_down(p)
        if i % 4 == 1:
            p.px = p.px[::-1]
        elif i % 4 == 2:
            p.px = [list(r) for r in zip(*p.px)]
        elif i % 4 == 3:
            p.px = [list(r) for r in zip(*p.px[::-1])]
        if i >= 4:
            p.px = [[(max(r - 40, 0), max(g - 40, 0), b) if (r, g, b) != GROUND else GROUND for (r, g, b) in row]
                    for row in p.px]
        out[5050 + i] = p
    for i, c in ((0, BLACK), (1, GREY)):  # 8 x 8 check marks
        p = Picture(8, 8, unit=0.5)
        p.line(2, 8, 6, 12, c)
        p.line(6, 12, 14, 3, c)
        out[8008 + i] = p
    for i, c in ((0, (224, 224, 224)), (1, GREY)):  # 11 x 11 horizontal slider thumb
        p = Picture(11, 11, unit=11 / 16)
        p.box(2, 0, 14, 16, c)
        p.line(8, 3, 8, 13, BLACK)
        out[5058 + i] = p
    return out


def menu_icons():
    """20 x 20 on white (drawn with AND over the menu's ground): the Edit menu's transform
    items 5065-5069 and the placement positions 10110-10120 of the tools' context menu."""
    out = {}

    def icon(draw):
        p = Picture(20, 20, ground=WHITE)
        draw(p)
        return p

    def flip_vertical(p):
        p.fill(3, 2, 13, 7, SKY)
        p.line(2, 8, 14, 8, BLACK, dashed=True)
        p.fill(3, 9, 13, 14, NAVY)
        arrow_head(p, 8, 3, 0, -1, BLACK)
        arrow_head(p, 8, 13, 0, 1, BLACK)

    def flip_horizontal(p):
        p.fill(2, 3, 7, 13, SKY)
        p.line(8, 2, 8, 14, BLACK, dashed=True)
        p.fill(9, 3, 14, 13, NAVY)
        arrow_head(p, 3, 8, -1, 0, BLACK)
        arrow_head(p, 13, 8, 1, 0, BLACK)

    def slide(p):
        for (a, b, c, d) in ((5, 2, 14, 2), (14, 2, 11, 14), (11, 14, 2, 14), (2, 14, 5, 2)):
            p.line(a, b, c, d, BLACK)

    def trapezoid(p):
        for (a, b, c, d) in ((5, 2, 11, 2), (11, 2, 14, 14), (14, 14, 2, 14), (2, 14, 5, 2)):
            p.line(a, b, c, d, BLACK)

    def free_form(p):
        for (a, b, c, d) in ((3, 3, 12, 1), (12, 1, 14, 13), (14, 13, 2, 11), (2, 11, 3, 3)):
            p.line(a, b, c, d, BLACK)
        for (x, y) in ((3, 3), (12, 1), (14, 13), (2, 11)):
            p.fill(x - 1, y - 1, x + 1, y + 1, RED)

    for i, draw in enumerate((flip_vertical, flip_horizontal, slide, trapezoid, free_form)):
        out[5065 + i] = icon(draw)

    # Where a placed object goes inside the picture (the frame), as a filled block.
    places = ((1, 1), (9, 1), (1, 9), (9, 9), (1, 5), (9, 5), (5, 1), (5, 9), (5, None), (None, 5), (5, 5))
    for i, (x, y) in enumerate(places):
        def draw(p, x=x, y=y):
            p.frame(0, 0, 16, 16, BLACK)
            if x is None:
                p.fill(2, y, 14, y + 6, BLUE)
            elif y is None:
                p.fill(x, 2, x + 6, 14, BLUE)
            else:
                p.fill(x, y, x + 6, y + 6, BLUE)
        out[10110 + i] = icon(draw)
    return out


def page_picture():
    """26 x 21: the options pages' small picture of a tool bar."""
    p = Picture(26, 21, unit=1)
    p.ox = p.oy = 0
    p.box(0, 2, 26, 19, (224, 224, 224))
    for i, c in enumerate((RED, GREEN, BLUE, YELLOW)):
        p.box(2 + i * 6, 6, 7 + i * 6, 14, c)
    return p


# The closed hand of a drag (program cursor 16): a fist seen from the back, knuckles up.
# '#' black outline, '.' white fill, anything else transparent; 32 x 32, one bit per pixel,
# the hot spot in the palm.
# The pen of the tone curve's trace method: its tip at the bottom left.
PEN = [
    "              ##",
    "             #..#",
    "            #...#",
    "           #...#",
    "          #...#",
    "         #...#",
    "        #...#",
    "       #...#",
    "      #...#",
    "     #...#",
    "    #...#",
    "   ##..#",
    "   #.##",
    "  ##",
    "  #",
]


CLOSED_HAND = [
    "", "", "", "", "", "", "",
    "          ## ## ##",
    "         #..#..#..##",
    "         #..#..#..#.#",
    "       ## #.......#.#",
    "      #..#........#.#",
    "      #...........#.#",
    "      #..............#",
    "       #.............#",
    "       #.............#",
    "        #............#",
    "        #...........#",
    "         #..........#",
    "         #.........#",
    "          #........#",
    "          #........#",
    "          ##########",
]


def write_mode_pictures():
    """5140..5143: the status bar's write modes (normal through the mask, only on other
    colours, only on the background colour, only the figure's set parts)."""
    out = {}
    p = Picture(16, 16)  # 5140: a stroke through the mask, the masked corner left alone
    p.box(1, 1, 15, 15, WHITE)
    p.fill(9, 2, 14, 7, SKY)
    p.line(2, 13, 12, 3, RED)
    p.line(3, 13, 13, 3, RED)
    out[5140] = p
    p = Picture(16, 16)  # 5141: painted only where the picture has another colour
    p.box(1, 1, 15, 15, WHITE)
    p.disc(8, 8, 5, GREEN)
    p.line(2, 8, 14, 8, RED)
    p.line(2, 9, 14, 9, RED)
    out[5141] = p
    p = Picture(16, 16)  # 5142: painted only on the background colour
    p.box(1, 1, 15, 15, RED)
    p.disc(8, 8, 5, GREEN)
    out[5142] = p
    p = Picture(16, 16)  # 5143: only the set parts of the figure or pattern
    p.box(1, 1, 15, 15, WHITE)
    for y in range(3, 14, 3):
        for x in range(3 + (y // 3) % 2, 14, 3):
            p.fill(x, y, x + 1, y + 1, NAVY)
    out[5143] = p
    return out


def selection_edit_pictures():
    """The selection panel's buttons (25 x 21, id = command): scale, rotate, numeric, free
    corner, slide, trapezoid, register as part, edit in a window, diagonal and surrounding
    shadow, transparency, background colour through, grow or shrink, fit to the content."""
    def sel(p, x0=3, y0=3, x1=13, y1=13):
        p.dashed(x0, y0, x1, y1)

    def scale(p):
        sel(p, 2, 6, 9, 13)
        p.frame(2, 2, 14, 14, NAVY)
        arrow_head(p, 13, 3, 1, -1, RED)
        p.line(8, 8, 13, 3, RED)

    def rotate(p):
        sel(p, 4, 4, 12, 12)
        p.arc(8, 8, 6, RED, 20, 250)
        arrow_head(p, 13, 6, 0, 1, RED)

    def numeric(p):
        sel(p, 2, 2, 14, 14)
        p.line(5, 5, 5, 11, NAVY)
        p.line(8, 5, 11, 5, NAVY)
        p.line(11, 5, 8, 11, NAVY)

    def free_corner(p):
        for a, b, c, d in ((3, 3, 13, 5), (13, 5, 11, 13), (11, 13, 3, 12), (3, 12, 3, 3)):
            p.line(a, b, c, d, BLACK, dashed=True)
        p.fill(10, 12, 13, 15, RED)

    def slide(p):
        for a, b, c, d in ((5, 3, 14, 3), (14, 3, 11, 13), (11, 13, 2, 13), (2, 13, 5, 3)):
            p.line(a, b, c, d, BLACK, dashed=True)
        p.line(6, 8, 12, 8, RED)
        arrow_head(p, 12, 8, 1, 0, RED)

    def trapezoid(p):
        for a, b, c, d in ((5, 3, 11, 3), (11, 3, 14, 13), (14, 13, 2, 13), (2, 13, 5, 3)):
            p.line(a, b, c, d, BLACK, dashed=True)

    def register(p):
        sel(p, 1, 1, 9, 9)
        p.box(7, 7, 15, 15, YELLOW)
        p.line(9, 11, 13, 11, BLACK)

    def window(p):
        p.box(2, 3, 14, 14, WHITE)
        p.fill(2, 3, 14, 5, NAVY)
        sel(p, 5, 7, 11, 12)

    def diagonal_shadow(p):
        p.fill(5, 5, 14, 14, GREY)
        p.box(2, 2, 11, 11, WHITE)

    def around_shadow(p):
        p.fill(1, 1, 15, 15, GREY)
        p.box(4, 4, 12, 12, WHITE)

    def transparent(p):
        for y in range(2, 14, 3):
            for x in range(2 + (y // 3) % 2 * 3, 14, 6):
                p.fill(x, y, x + 3, y + 3, WHITE)
        sel(p, 2, 2, 14, 14)

    def background_through(p):
        p.box(2, 2, 14, 14, WHITE)
        p.disc(8, 8, 4, RED)
        sel(p, 2, 2, 14, 14)

    def grow_shrink(p):
        sel(p, 5, 5, 11, 11)
        p.frame(1, 1, 15, 15, NAVY)
        arrow_head(p, 2, 2, -1, -1, RED)
        arrow_head(p, 14, 14, 1, 1, RED)

    def fit(p):
        p.frame(1, 1, 15, 15, GREY)
        p.disc(8, 8, 4, GREEN)
        sel(p, 4, 4, 12, 12)

    return {6: scale, 7: rotate, 9: numeric, 24: free_corner, 22: slide, 23: trapezoid,
            29: register, 26: window, 135: diagonal_shadow, 136: around_shadow, 137: transparent,
            27: background_through, 139: grow_shrink, 140: fit}


def text_panel_pictures():
    """The text panel's buttons (16 x 16, id = control): the style toggles bold, italic,
    shadow, outline and border (5544..5548), and the alignments left, centred, right, and in
    vertical writing bottom and top (5576..5580), the anchor drawn as a red line."""
    letter_a = ((3, 14, 8, 2), (8, 2, 13, 14), (5, 10, 11, 10))

    def a(p, c, width, dx=0, dy=0):
        for x0, y0, x1, y1 in letter_a:
            p.stroke(x0 + dx, y0 + dy, x1 + dx, y1 + dy, c, width)

    def bold(p):
        p.fill(3, 2, 7, 14, BLACK)
        p.fill(7, 2, 10, 5, BLACK); p.fill(7, 7, 11, 9, BLACK); p.fill(7, 11, 11, 14, BLACK)
        p.fill(10, 3, 12, 8, BLACK); p.fill(11, 8, 13, 13, BLACK)

    def italic(p):
        p.stroke(9.5, 2.5, 6.5, 13.5, BLACK, 1.6)
        p.line(7, 2, 13, 2, BLACK); p.line(3, 13, 9, 13, BLACK)

    def shadow(p):
        a(p, GREY, 1.6, 2, 1)
        a(p, BLACK, 1.6, -1, 0)

    def outline(p):
        a(p, BLACK, 3.8)
        a(p, WHITE, 1.2)

    def border(p):
        a(p, ORANGE, 4.2)
        a(p, BLACK, 1.6)

    lengths = (12, 8, 10, 6)

    def horizontal(where):  # 0 left, 1 centred, 2 right
        def draw(p):
            for i, n in enumerate(lengths):
                x0 = (2, 8 - n // 2, 14 - n)[where]
                p.fill(x0, 2 + 3 * i, x0 + n, 3 + 3 * i, BLACK)
            x = (1, 7.5, 14.5)[where]
            p.line(x, 0, x, 15, RED)
        return draw

    def vertical(bottom):  # columns from right to left
        def draw(p):
            for i, n in enumerate(lengths):
                y0 = 14 - n if bottom else 2
                p.fill(12 - 3 * i, y0, 13 - 3 * i, y0 + n, BLACK)
            y = 15 if bottom else 1
            p.line(0, y, 15, y, RED)
        return draw

    draws = [bold, italic, shadow, outline, border, horizontal(0), horizontal(1), horizontal(2),
             vertical(True), vertical(False)]
    return {(5544 + i if i < 5 else 5576 + i - 5): d for i, d in enumerate(draws)}


def save_drawn(draws, prefix, w, h, unit=None):
    """Draws each picture of {resource id: drawing} at w x h and saves it as prefix<id>.bmp."""
    for rid, draw in draws.items():
        p = Picture(w, h, unit=unit)
        draw(p)
        p.save("%s%d.bmp" % (prefix, rid))


def main():
    for command, small, draw in TOOLBAR:
        big = Picture(24, 24)
        draw(big)
        big.save("bar%d.bmp" % command)
        p = Picture(16, 16)
        draw(p)
        p.save("bar%d.bmp" % small)
    p = Picture(16, 16)
    separator(p)
    p.save("bar5149.bmp")
    for rid, p in write_mode_pictures().items():
        p.save("bar%d.bmp" % rid)
    save_drawn(PALETTE, "tool", 25, 21, unit=21 / 16)
    save_drawn(selection_edit_pictures(), "tool", 25, 21, unit=21 / 16)
    save_drawn(shape_variants(), "tool", 25, 21, unit=21 / 16)
    save_drawn(text_panel_pictures(), "tool", 16, 16, unit=1)
    save_drawn(layer_bar(), "layer", 18, 18, unit=18 / 16)
    save_drawn(effect_palette(), "tool", 18, 18, unit=18 / 16)
    save_drawn(pen_size_marks(), "tool", 16, 16, unit=1)
    for rid, p in spray_pictures().items():
        p.save("tool%d.bmp" % rid)
    save_drawn(info_icons(), "info", 22, 22)
    for rid, p in small_pictures().items():
        p.save("mark%d.bmp" % rid)
    page_picture().save("page7160.bmp")
    for rid, p in menu_icons().items():
        p.save("menu%d.bmp" % rid)
    write_resource_script()


def write_resource_script():
    """Writes ../ToolPictures.rc naming every picture drawn above."""
    import glob, os, re
    out = ["// The tool pictures (drawn by pictures/make_pictures.py): the main tool bar's large (id =",
           "// command) and small (5100..5139) pictures and its separator (5149), the tool palette's",
           "// buttons (25 x 21), the sliders' thumbs and marks, the options pages' small picture and",
           "// the menu icons (20 x 20).",
           "#pragma code_page(65001)", ""]
    for prefix in ("bar", "tool", "mark", "menu", "info", "layer"):
        ids = sorted(int(re.match(prefix + r"(\d+)\.bmp", os.path.basename(f)).group(1))
                     for f in glob.glob(prefix + "*.bmp"))
        out += ['%d BITMAP "rtx/controls/pictures/%s%d.bmp"' % (i, prefix, i) for i in ids] + [""]
    out.append('7160 BITMAP "rtx/controls/pictures/page7160.bmp"')
    save_cursor("cursor16.cur", CLOSED_HAND, (14, 15))
    out += ["", '16 CURSOR "rtx/controls/pictures/cursor16.cur"']
    save_cursor("cursor19.cur", PEN, (2, 14))
    out.append('19 CURSOR "rtx/controls/pictures/cursor19.cur"')
    save_cursor("cursor46.cur", diagonal_arrows(True), (8, 8))
    out.append('46 CURSOR "rtx/controls/pictures/cursor46.cur"')
    save_cursor("cursor47.cur", diagonal_arrows(False), (8, 8))
    out.append('47 CURSOR "rtx/controls/pictures/cursor47.cur"')
    # The 80 x 16 strip 5156 (the kind icons of the album folders, on teal) is hand-drawn and
    # defined once in rtx/files/AlbumFolders.rc.
    with open("../ToolPictures.rc", "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
