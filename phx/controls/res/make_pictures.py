#!/usr/bin/env python3
"""Draws the album program's pictures and cursors; run from this folder: python3 make_pictures.py.

The bar pictures and the shared pictograms are in bar_pictures.py (see there for the sizes and
the colours); this file adds the cursors, the trees' and the split bar's pictures, the built-in
viewers' and the exhibit window's tool bar strips, the album tree pane's buttons, the previous /
next arrows, the dialogs' pictures, the about box's picture and the program's icon, and writes
every file.
"""
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bar_pictures import *  # noqa: E402,F401,F403  (the pictograms, the shared primitives and colours)

# ---- cursors: '#' black, '.' white, anything else transparent ----

POINTING_HAND = [
    "     ##",
    "    #..#",
    "    #..#",
    "    #..#",
    "    #..###",
    "    #..#..##",
    "    #..#..#.##",
    " ## #..#..#.#.#",
    "#..##........#",
    "#...#........#",
    " #...........#",
    "  #..........#",
    "  #.........#",
    "   #........#",
    "    #......#",
    "    ########",
]

HELP_ARROW = [
    "#",
    "##",
    "#.#",
    "#..#",
    "#...#       ####",
    "#....#     #....#",
    "#.....#   #..##..#",
    "#......#  ####..#",
    "#.......#    #..#",
    "#........#  #..#",
    "#.....#####  ##",
    "#..#..#      ..",
    "#.# #..#    #..#",
    "##  #..#     ##",
    "#    #..#",
    "     #..#",
    "      ##",
]

UP_DOWN = [
    "     #",
    "    #.#",
    "   #...#",
    "  #.....#",
    " #.......#",
    "####...####",
    "   #...#",
    "############",
    "#..........#",
    "############",
    "   #...#",
    "####...####",
    " #.......#",
    "  #.....#",
    "   #...#",
    "    #.#",
    "     #",
]

LEFT_RIGHT = [
    "    #  ###  #",
    "   ##  #.#  ##",
    "  #.#  #.#  #.#",
    " #..####.####..#",
    "#.......#.......#",
    " #..####.####..#",
    "  #.#  #.#  #.#",
    "   ##  #.#  ##",
    "    #  ###  #",
]


# The quick viewer's and the built-in viewers' tool cursors (10000-10006).
MAGNIFIER = [
    "    ####",
    "  ##....##",
    " #........#",
    " #........#",
    "#..........#",
    "#..........#",
    "#..........#",
    "#..........#",
    " #........#",
    " #........#",
    "  ##....####",
    "    ####  ###",
    "           ###",
    "            ###",
    "             ###",
    "              ##",
]


def with_sign(art, sign):
    """The magnifier with a plus or minus drawn in black inside its glass."""
    art = [list(r.ljust(16)) for r in art]
    for x in range(3, 9):
        art[5][x] = art[6][x] = "#"
    if sign == "+":
        for y in range(3, 9):
            art[y][5] = art[y][6] = "#"
    return ["".join(r).rstrip() for r in art]


OPEN_HAND = [
    "       ##",
    "   ## #..###",
    "  #..##..#..#",
    "  #..##..#..#",
    "   #..#..#..# #",
    "   #..#..#..##.#",
    " ## #.......#..#",
    "#..##..........#",
    "#...#.........#",
    " #............#",
    "  #...........#",
    "  #..........#",
    "   #.........#",
    "    #.......#",
    "     #......#",
    "     #......#",
]

CLOSED_HAND = [
    "",
    "",
    "",
    "    ## ## ##",
    "   #..#..#..##",
    "   #..#..#..#.#",
    " ## #.......#.#",
    "#..#........#.#",
    "#.............#",
    " #............#",
    "  #...........#",
    "  #..........#",
    "   #.........#",
    "    #.......#",
    "     #......#",
    "     #......#",
]

SELECTION = [
    "      #",
    "      #",
    "      #",
    "      #",
    "",
    "####     ####",
    "",
    "      #",
    "      #",
    "      #",
    "      #",
    "",
    "        # # # #",
    "        #     #",
    "        #     #",
    "        # # # #",
]


def linked(art):
    """A hand with two small chain links at its lower right: linked scrolling is on."""
    art = [list(r.ljust(24)) for r in art] + [list(" " * 24) for _ in range(8)]
    link = ["  ####", " #....#", "#..##..####", "#.#  #.#..#", "#..###..##.#", " #...#.#  #.#",
            "  ####..###..#", "      #.....#", "       #####"]
    for j, row in enumerate(link):
        for i, c in enumerate(row):
            if c != " ":
                art[14 + j][10 + i] = c
    return ["".join(r).rstrip() for r in art]


def viewer_buttons():
    """160 x 16: the built-in viewers' tool bar, ten 16 x 16 pictures in its button order:
    previous, next, zoom, split viewer, enlarge viewer area, restore, automatic update, linked
    scrolling, unlink, close."""
    cells = []
    for draw in (v_previous, v_next, v_zoom, v_split, v_enlarge, v_restore, v_auto, v_linked, v_unlink, v_close):
        p = Picture(16, 16)
        draw(p)
        cells.append(p)
    return strip(cells)


def strip(cells):
    w = sum(c.w for c in cells)
    out = Picture(w, cells[0].h, unit=1)
    x = 0
    for c in cells:
        for j in range(c.h):
            out.px[j][x:x + c.w] = c.px[j]
        x += c.w
    return out


def v_previous(p):
    p.polygon([(2, 8), (10, 2), (10, 14)], BLUE, edge=NAVY)
    p.fill(11.5, 2, 14, 14, BLUE)


def v_next(p):
    p.polygon([(14, 8), (6, 2), (6, 14)], BLUE, edge=NAVY)
    p.fill(2, 2, 4.5, 14, BLUE)


def v_zoom(p):
    magnifier(p, 6.5, 6.5, 4.8)
    p.stroke(4.5, 6.5, 8.5, 6.5, BLACK, 1.2)
    p.stroke(6.5, 4.5, 6.5, 8.5, BLACK, 1.2)


def v_split(p):
    p.box(1, 1, 15, 15, WHITE)
    p.fill(2, 2, 14, 7.5, SKY)
    p.fill(2, 8.5, 14, 14, SKY)
    p.line(1, 8, 15, 8, BLACK)


def v_enlarge(p):
    p.box(1, 4, 15, 15, WHITE)
    arrow(p, 8, 12, 8, 1, RED, 1.8, 4)


def v_restore(p):
    p.box(1, 1, 15, 12, WHITE)
    arrow(p, 8, 3, 8, 15, BLUE, 1.8, 4)


def v_auto(p):
    photo(p, 1, 3, 11, 12)
    curved_arrow(p, 10.5, 10, 4, 200, -60, GREEN, 1.4)


def chain(p, c):
    p.arc(5.5, 10.5, 3.5, c, 0, 360)
    p.arc(5.5, 10.5, 2.8, c, 0, 360)
    p.arc(10.5, 5.5, 3.5, c, 0, 360)
    p.arc(10.5, 5.5, 2.8, c, 0, 360)


def v_linked(p):
    chain(p, BLUE)


def v_unlink(p):
    chain(p, MID)
    p.stroke(2, 14, 14, 2, RED, 1.6)


def v_close(p):
    p.stroke(3.5, 3.5, 12.5, 12.5, BLACK, 2)
    p.stroke(12.5, 3.5, 3.5, 12.5, BLACK, 2)


def program_icon(size):
    """The program's icon: a camera in front of a photo album."""
    p = Picture(size, size)
    p.box(5, 0.5, 15.5, 11, (40, 90, 210), (20, 45, 105))
    p.fill(5, 0.5, 6.5, 11, (20, 45, 105))
    photo(p, 8, 2.5, 14, 7.5)
    camera(p, 0.5, 7, 11, 15.5)
    return p


def about_picture():
    """64 x 64: the about box's picture, a camera in front of a photo."""
    p = Picture(64, 64)
    photo(p, 5, 0.5, 15.5, 9)
    camera(p, 0.5, 5.5, 12, 15.5)
    return p


# ---- the album trees' icons: 47 cells, by image index ----

def shade(c, f):
    return tuple(max(0, min(255, int(v * f))) for v in c)


def folder_icon(p, c, opened):
    edge = shade(c, 0.55)
    p.polygon([(1, 3), (6, 3), (7.5, 4.5), (15, 4.5), (15, 14), (1, 14)], shade(c, 0.85), edge=edge)
    if opened:
        p.polygon([(3.5, 7), (16, 7), (13.5, 14), (1, 14)], shade(c, 1.25), edge=edge)
    else:
        p.polygon([(1, 6), (15, 6), (15, 14), (1, 14)], c, edge=edge)


def album_icon(p, c, opened):
    edge = shade(c, 0.5)
    if opened:
        p.polygon([(0.5, 4), (8, 5), (15.5, 4), (15.5, 14), (8, 15), (0.5, 14)], c, edge=edge)
        p.polygon([(1.5, 4), (7.6, 5), (7.6, 13.6), (1.5, 12.8)], WHITE)
        p.polygon([(8.4, 5), (14.5, 4), (14.5, 12.8), (8.4, 13.6)], WHITE)
        p.fill(2.5, 6, 6.8, 9.5, SKY)
        p.fill(9.2, 6, 13.5, 9.5, SKY)
        p.fill(2.5, 8.5, 6.8, 9.5, GREEN)
        p.fill(9.2, 8.5, 13.5, 9.5, GREEN)
    else:
        p.box(3, 1, 14, 15, c, edge)
        p.fill(3, 1, 5, 15, edge)
        p.box(6.5, 4, 12.5, 9.5, WHITE, edge)
        p.fill(7.5, 5, 11.5, 8.5, SKY)
        p.fill(7.5, 7.5, 11.5, 8.5, GREEN)


def parts_icon(p, c, opened):
    edge = shade(c, 0.5)
    p.box(1, 5, 15, 15, c, edge)
    p.fill(1, 5, 15, 7, shade(c, 1.25))
    p.frame(1, 5, 15, 15, edge)
    if opened:
        photo(p, 3, 1, 8.5, 7)
        photo(p, 7.5, 2, 13, 7.5)
    p.box(6, 9.5, 10, 11.5, shade(c, 1.35), edge)


def sakura(p, selected):
    import math
    for i in range(5):
        a = math.radians(90 + i * 72)
        p.disc(8 + 4 * math.cos(a), 8.5 - 4 * math.sin(a), 3.2, (250, 170, 200) if not selected else (255, 200, 220),
               ring=(200, 80, 130))
    p.disc(8, 8.5, 2, YELLOW)


def notebook(p, selected):
    p.box(3, 1, 14, 15, (120, 60, 30))
    p.fill(4, 2, 13, 14, (150, 80, 40) if not selected else (180, 110, 60))
    p.fill(11, 1, 12.5, 15, (200, 30, 40))
    p.fill(3, 7, 14, 8.5, (60, 30, 10))


def bag(p, selected):
    p.arc(8, 5, 3.5, (90, 50, 20), 0, 180)
    p.box(1, 5, 15, 14, (160, 90, 40) if not selected else (190, 120, 60), (90, 50, 20))
    p.fill(1, 8, 15, 9, (90, 50, 20))
    p.fill(7, 7.5, 9, 10, YELLOW)


def pot(p, selected):
    p.box(2, 6, 14, 14, (130, 130, 140) if not selected else (170, 170, 180), BLACK)
    p.fill(0.5, 7, 2, 8.5, BLACK)
    p.fill(14, 7, 15.5, 8.5, BLACK)
    p.fill(1.5, 4.5, 14.5, 6, (90, 90, 100))
    p.fill(7, 3, 9, 4.5, BLACK)


def ball(p, selected):
    p.disc(8, 8, 6.5, WHITE if not selected else (255, 250, 210), ring=BLACK)
    p.polygon([(8, 5.5), (10.3, 7.2), (9.4, 10), (6.6, 10), (5.7, 7.2)], BLACK)


def shelf(p, opened):
    """The album tree's root: albums standing side by side."""
    for i, c in enumerate(((200, 60, 60), (40, 110, 200), (40, 150, 80), (230, 170, 30))):
        x = 1 + i * 3.6
        p.box(x, 3 if i % 2 else 2, x + 3.2, 14, c, shade(c, 0.5))
    p.fill(0.5, 14, 15.5, 15.5, (120, 80, 40))


def everything(p, opened):
    """The catalog's root group: a drawer cabinet."""
    p.box(2, 1, 14, 15, (170, 120, 70), (90, 60, 30))
    for y in (2, 6.5, 11):
        p.box(3, y, 13, y + 3.5, (200, 150, 90), (90, 60, 30))
        p.fill(7, y + 1.3, 9, y + 2.2, BLACK)
    if opened:
        p.box(3, 6.5, 13, 10, WHITE, (90, 60, 30))


def overlay(p, kind):
    """A small mark for the lower left corner: CD, network, removable disk, index in the photo
    folder."""
    q = Picture(16, 16)
    if kind == 23:
        q.disc(8, 8, 7.5, (210, 225, 245), ring=BLACK)
        q.disc(8, 8, 2.2, GROUND, ring=BLACK)
    elif kind == 24:
        for x in (1, 10):
            q.box(x, 1, x + 5, 6, SKY)
        q.box(5.5, 10, 10.5, 15, SKY)
        q.line(3.5, 6, 8, 10, BLACK)
        q.line(12.5, 6, 8, 10, BLACK)
    elif kind == 35:
        disk(q, 1, 1, 15, 15)
    else:
        page(q, 2, 0.5, 14, 15.5)
    # Half the cell, in its lower left corner.
    n = max(7, p.h * 9 // 16)
    for y in range(n):
        for x in range(n):
            c = q.px[y * 16 // n][x * 16 // n]
            if c != GROUND:
                p.dot(x, p.h - n + y, c)


GROUP_COLOURS = {1: (140, 70, 180), 9: (240, 200, 40), 13: (90, 170, 230), 17: (180, 180, 190),
                 19: (150, 150, 150), 21: (140, 70, 180), 25: FOLDER, 27: (240, 140, 190)}
ALBUM_COLOURS = {3: (240, 140, 30), 7: (40, 90, 210), 29: (240, 200, 40), 31: (40, 160, 80), 33: (90, 170, 230)}
PARTS_COLOURS = {11: (30, 140, 140), 15: (150, 80, 170)}
SPECIAL = {37: sakura, 39: notebook, 41: bag, 43: pot, 45: ball}


def tree_icon(p, i):
    base = i if i % 2 == 1 or i in (0, 36) else i - 1
    second = i != base  # the open group or the selected album
    if i in (23, 24, 35, 36):
        overlay(p, i)
    elif i == 0:
        everything(p, False)
    elif base == 5:
        shelf(p, second)
    elif base in ALBUM_COLOURS:
        album_icon(p, ALBUM_COLOURS[base], second)
    elif base in PARTS_COLOURS:
        parts_icon(p, PARTS_COLOURS[base], second)
    elif base == 19:
        parts_icon(p, GROUP_COLOURS[19], second)
    elif base in SPECIAL:
        SPECIAL[base](p, second)
    else:
        folder_icon(p, GROUP_COLOURS.get(base, (150, 150, 150)), second)


def tree_icons(w, h, turn=0):
    """The 47 cells side by side; turn > 0 turns each cell a quarter clockwise, turn < 0
    counter-clockwise (the split bar's icons on a vertical bar)."""
    cells = []
    for i in range(47):
        p = Picture(w, h)
        tree_icon(p, i)
        if turn > 0:
            p.px = [list(r) for r in zip(*p.px[::-1])]
        elif turn < 0:
            p.px = [list(r) for r in zip(*p.px)][::-1]
        cells.append(p)
    return strip(cells)


# Cursor 7: the arrow with a small mouse beside it (what lies under it can be dragged).
DRAG_ARROW = [
    "#",
    "##",
    "#.#",
    "#..#",
    "#...#",
    "#....#",
    "#.....#",
    "#......#",
    "#.......#",
    "#....#####",
    "#..#..#",
    "#.# #..#",
    "##  #..#    ###",
    "     #..#  #...#",
    "     #..# #.#.#.#",
    "      ##  #.....#",
    "          #.....#",
    "          #.....#",
    "           #...#",
    "            ###",
]


# ---- the split bar's buttons: copy and move arrows, collapse grips, hold magnifiers ----

def save_pixels(path, w, h, pixel):
    p = Picture(w, h, unit=1)
    p.px = [[pixel(x, y) for x in range(w)] for y in range(h)]
    p.save(path)


def split_arrow(path, w, h, towards, double, plus):
    # An arrow pointing right/left/down/up (towards the other window), a plus sign when asked.
    def pixel(x, y):
        horizontal = towards in ('left', 'right')
        along, across, length, width = (x, y, w, h) if horizontal else (y, x, h, w)
        if towards in ('left', 'up'):
            along = length - 1 - along
        mid = width // 2
        tip = length - 3
        if along <= tip and abs(across - mid) <= max(0, along - (tip - 4)) and along >= tip - 4:
            return (0, 0, 0)
        if along < tip - 4 and along >= 2 and abs(across - mid) <= 1:
            return (0, 0, 0)
        if double and along <= 6 and along >= 2 and abs(across - mid) <= 6 - along:
            return (0, 0, 0)
        if plus and ((abs(across - 3) <= 0 and 1 <= along <= 5) or (abs(along - 3) <= 0 and 1 <= across <= 5)):
            return (0x1F, 0x7F, 0x1F)
        return GROUND
    save_pixels(path, w, h, pixel)


def split_grip(path, w, h):
    save_pixels(path, w, h, lambda x, y: (0x40, 0x40, 0x40) if (x + y) % 3 == 0 and 1 <= x < w - 1 and 1 <= y < h - 1 else GROUND)


def split_magnifier(path, w, h, pressed):
    cx, cy = w // 2 - 1, h // 2 - 1
    def pixel(x, y):
        d = (x - cx) ** 2 + (y - cy) ** 2
        if 9 <= d <= 16:
            return (0, 0, 0)
        if d < 9:
            return (0xFF, 0xFF, 0x60) if pressed else (0xE0, 0xF0, 0xFF)
        if x - cx == y - cy and 3 < x - cx < 7:
            return (0x60, 0x30, 0x10)
        return GROUND
    save_pixels(path, w, h, pixel)



def split_pictures():
    # Horizontal bar (stacked windows): first group points down, second up; 14 x 20.
    # Vertical bar (side by side): first group points right, second left; 20 x 14.
    split_arrow('bmp440.bmp', 14, 20, 'down', False, True)
    split_arrow('bmp441.bmp', 20, 14, 'right', False, True)
    split_arrow('bmp442.bmp', 14, 20, 'up', False, True)
    split_arrow('bmp443.bmp', 20, 14, 'left', False, True)
    split_arrow('bmp444.bmp', 14, 20, 'down', True, False)
    split_arrow('bmp445.bmp', 20, 14, 'right', True, False)
    split_arrow('bmp446.bmp', 14, 20, 'up', True, False)
    split_arrow('bmp447.bmp', 20, 14, 'left', True, False)
    split_grip('bmp448.bmp', 8, 20)
    split_grip('bmp449.bmp', 20, 8)
    for bid, (w, h) in {451: (14, 20), 452: (20, 14), 453: (14, 20), 454: (20, 14)}.items():
        split_magnifier('bmp%d.bmp' % bid, w, h, False)
        split_magnifier('bmp%d.bmp' % (bid + 4), w, h, True)

# ---- the album tree pane's buttons (261-270) ----

def pane_button(word, draw_icon):
    """73 x 23: a picture beside the word フォルダ or アルバム."""
    p = Picture(73, 23, unit=23 / 16)
    p.ox = 0
    draw_icon(p)
    p.text(24, 5, word, BLACK, 11)
    return p


def small_button(draw):
    p = Picture(17, 17)
    draw(p)
    return p


def tree_symbol(p):
    p.line(4, 3, 4, 13, BLACK)
    for y in (5, 9, 13):
        p.line(4, y, 8, y, BLACK)
    p.box(2, 1, 6.5, 4.5, FOLDER, FOLDER_EDGE)
    for y in (3, 7, 11):
        p.box(9, y, 14, y + 4, FOLDER, FOLDER_EDGE)


def list_page(p):
    p.box(3, 1, 13, 15, WHITE)
    for y in (4, 7, 10):
        p.line(5, y, 11, y, BLACK)
    p.line(5, 13, 9, 13, BLACK)


def blue_book(p):
    p.box(4, 1.5, 13, 15, (32, 80, 192), (16, 32, 96))
    p.line(6, 2.5, 6, 14, (224, 224, 224))


def tree_pane_buttons():
    pane_button("フォルダ", lambda p: folder_icon(p, FOLDER, False)).save("bmp261.bmp")
    pane_button("アルバム", lambda p: blue_book(p)).save("bmp268.bmp")
    for rid in (262, 269):
        small_button(tree_symbol).save("bmp%d.bmp" % rid)
    small_button(list_page).save("bmp263.bmp")
    small_button(blue_book).save("bmp270.bmp")
    small_button(lambda p: p.polygon([(8, 1.5), (14.5, 8), (10.5, 8), (10.5, 14.5), (5.5, 14.5), (5.5, 8), (1.5, 8)],
                                     BLACK)).save("bmp264.bmp")
    small_button(lambda p: [p.fill(3, y, 13, y + 1.8, BLACK) for y in (3, 7, 11)]).save("bmp265.bmp")
    small_button(lambda p: p.polygon([(3, 6), (13, 6), (8, 11)], BLACK)).save("bmp266.bmp")
    small_button(lambda p: p.polygon([(3, 11), (13, 11), (8, 6)], BLACK)).save("bmp267.bmp")


# ---- the previous / next buttons' arrows (401-404): 12 x 12 with a colour table, in the
# interface greys that the loader maps to the user's 3-D colours ----

def glyph(points, disabled):
    p = Picture(12, 12, unit=1)
    p.ox = p.oy = 0
    if disabled:
        p.polygon([(x + 1, y + 1) for (x, y) in points], WHITE)
    p.polygon(points, GREY if disabled else BLACK)
    return p


def glyphs():
    left, right = [(8.5, 1.5), (8.5, 10), (4, 5.75)], [(3.5, 1.5), (3.5, 10), (8, 5.75)]
    glyph(left, False).save_indexed("glyph401.bmp", 4)
    glyph(right, False).save_indexed("glyph402.bmp", 4)
    glyph(left, True).save_indexed("glyph403.bmp", 4)
    glyph(right, True).save_indexed("glyph404.bmp", 4)


# ---- the dialogs' pictures ----

def system_colours():
    """96 x 72: the design dialog's preview of the system's own colours, a small window."""
    p = Picture(96, 72, unit=1)
    p.ox = p.oy = 0
    p.fill(0, 0, 96, 72, LIGHT)
    p.box(4, 4, 92, 68, GROUND, BLACK)
    p.fill(5, 5, 91, 14, NAVY)
    p.fill(7, 7, 30, 12, WHITE)
    p.box(9, 18, 58, 62, WHITE, DARK)
    for i, y in enumerate((22, 29, 36, 43, 50)):
        if i == 1:
            p.fill(10, y - 1, 57, y + 5, NAVY)
            p.fill(13, y + 1, 45, y + 3, WHITE)
        else:
            p.fill(13, y + 1, 50 - i * 3, y + 3, BLACK)
    for y in (18, 34):
        p.box(64, y, 88, y + 11, GROUND, BLACK)
        p.line(64, y, 87, y, WHITE)
        p.line(64, y, 64, y + 10, WHITE)
        p.fill(70, y + 4, 82, y + 6, BLACK)
    return p


def turn_picture(clockwise):
    """16 x 16: the rotation dialog's turn right / turn left."""
    p = Picture(16, 16)
    photo(p, 4, 5, 12, 13) if clockwise else photo(p, 4, 5, 12, 13)
    if clockwise:
        curved_arrow(p, 8, 8.5, 6.5, 170, 20, BLUE, 1.6)
    else:
        curved_arrow(p, 8, 8.5, 6.5, 10, 160, BLUE, 1.6)
    return p


def import_picture():
    """32 x 32: the photo import dialog's picture, a camera handing over a photo."""
    p = Picture(32, 32)
    photo(p, 8.5, 0.5, 15.5, 7)
    camera(p, 0.5, 5, 13, 15.5)
    return p


def exhibit_buttons():
    """128 x 16, 4 bits: the exhibit window's tool bar, eight pictures: scroll up, stop,
    scroll down, loop off, loop on, without names, with names, close."""
    def up(p): arrow(p, 8, 14, 8, 2, BLACK, 2.5, 5)
    def stop(p): p.fill(4, 4, 12, 12, BLACK)
    def down(p): arrow(p, 8, 2, 8, 14, BLACK, 2.5, 5)
    def loop_off(p):
        p.arc(8, 8, 5.5, MID, 0, 360); p.arc(8, 8, 4.8, MID, 0, 360)
        p.stroke(3, 13, 13, 3, RED, 1.4)
    def loop_on(p):
        curved_arrow(p, 8, 8, 5, 100, 400, GREEN, 1.4)
    def names_off(p): p.box(3, 2, 13, 11, WHITE)
    def names_on(p):
        p.box(3, 2, 13, 11, WHITE)
        for x in (3, 5.5, 8, 10.5):
            p.fill(x, 13, x + 1.5, 14.5, BLACK)
    def close(p):
        p.stroke(3.5, 3.5, 12.5, 12.5, BLACK, 1.6)
        p.stroke(12.5, 3.5, 3.5, 12.5, BLACK, 1.6)
    cells = []
    for draw in (up, stop, down, loop_off, loop_on, names_off, names_on, close):
        c = Picture(16, 16)
        draw(c)
        cells.append(c)
    return strip(cells)


def main():
    for rid, draw in TOOLBAR.items():
        p = Picture(22, 22)
        draw(p)
        save_bar(p, "bmp%d.bmp" % rid)
    for rid, draw in COMMANDBAR.items():
        p = Picture(48, 48)
        draw(p)
        save_bar(p, "bmp%d.bmp" % rid)
        save_bar(p.greyed(), "bmp%d.bmp" % (rid + 30))
    for rid, (name, colour) in SECTIONS.items():
        p = Picture(50, 16, unit=1)
        p.ox = p.oy = 0
        p.fill(0, 1, 50, 15, colour)
        p.fill(1, 0, 49, 16, colour)
        label_text(p, name, WHITE, 11)
        save_bar(p, "bmp%d.bmp" % rid)
    save_bar(help_button(), "bmp201.bmp")
    save_bar(label_list_picture(), "bmp280.bmp")
    save_bar(section_list_picture(), "bmp281.bmp")
    drop_arrow().save("bmp282.bmp")
    flat_arrow().save("bmp420.bmp")
    instruction_picture().save("bmp460.bmp")
    save_cursor("cursor3.cur", POINTING_HAND, (5, 0))
    save_cursor("cursor4.cur", HELP_ARROW, (0, 0))
    save_cursor("cursor5.cur", UP_DOWN, (5, 8))
    save_cursor("cursor6.cur", LEFT_RIGHT, (8, 4))
    save_cursor("cursor10000.cur", with_sign(MAGNIFIER, "+"), (5, 5))
    save_cursor("cursor10001.cur", with_sign(MAGNIFIER, "-"), (5, 5))
    save_cursor("cursor10002.cur", OPEN_HAND, (8, 8))
    save_cursor("cursor10003.cur", CLOSED_HAND, (8, 8))
    save_cursor("cursor10004.cur", SELECTION, (6, 5))
    save_cursor("cursor10005.cur", linked(OPEN_HAND), (8, 8))
    save_cursor("cursor10006.cur", linked(CLOSED_HAND), (8, 8))
    save_cursor("cursor7.cur", DRAG_ARROW, (0, 0))
    tree_icons(20, 16).save("bmp301.bmp")
    tree_icons(30, 24).save("bmp302.bmp")
    tree_icons(20, 20, 1).save("bmp303.bmp")
    tree_icons(20, 20, -1).save("bmp304.bmp")
    split_pictures()
    tree_pane_buttons()
    glyphs()
    system_colours().save("../../dialogs/res/system_colours.bmp")
    turn_picture(True).save("../../dialogs/res/turn_right.bmp")
    turn_picture(False).save("../../dialogs/res/turn_left.bmp")
    import_picture().save("../../dialogs/res/bmp461.bmp")
    exhibit_buttons().save_indexed("../../panels/ExhibitButtons.bmp", 4)
    viewer_buttons().save("../../panels/ViewerButtons.bmp")
    about_picture().save("../../app/about1000.bmp")
    save_icon("../../app/PHX.ico", [program_icon(32), program_icon(16)])


def save_bar(p, path):
    """Saves a bar picture, moving any middle grey off the customisation lists' transparent
    colour."""
    p.px = [[MID if c == GREY else c for c in row] for row in p.px]
    p.save(path)


if __name__ == "__main__":
    main()
