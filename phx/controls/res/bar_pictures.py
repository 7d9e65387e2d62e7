"""The album program's bar pictures and the pictograms its other pictures share (used by
make_pictures.py, which writes the files).

Run from this folder: python3 make_pictures.py (needs ImageMagick and the IPA Gothic font for
the few pictures that carry words). Every picture is drawn from the shared primitives of
tools/pictures/pictures.py on light grey (0xC0C0C0), which the bars make transparent, on a
16-unit grid scaled to the picture's size:

- the tool bar's buttons, 22 x 22 (101-151), one pictogram per command;
- the command bar's help button, 51 x 27 (201), its section pictures, 50 x 16 (202-206), its
  large buttons, 48 x 48 (211-229), and their disabled twins in light greys (id + 30);
- the customisation sheet's list pictures of a label, 22 x 22 (280), and of a section,
  48 x 48 (281), its instruction picture, 26 x 21 (460), and the sort button's arrow,
  11 x 22 (282), and the flat arrow gadget's, 8 x 16 (420);
- cursors 3 (pointing hand), 4 (help hover), 5 and 6 (up-down and left-right moves), and
  the viewers' tool cursors 10000-10006 (zoom in and out, open and closed hand, selection,
  the hands with the linked-scrolling mark);
- the album trees' icons, 47 cells of 20 x 16 (301) and 30 x 24 (302), and the split bar's
  album icons turned for a vertical bar, 47 cells of 20 x 20 (303, 304), and cursor 7 (an
  arrow with a small mouse: what lies under it can be dragged);
- the split bar's copy and move buttons (440-447), its collapse grips (448, 449) and its
  hold buttons with their pressed twins (451-458);
- the built-in viewers' tool bar strip (../../panels/ViewerButtons.bmp, ten 16 x 16 pictures)
  and the about box's picture (../../app/about1000.bmp, 64 x 64).

The customisation sheet shows the bar pictures with middle grey (0x808080) as its transparent
colour, so no bar picture uses that grey: MID stands in for it.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tools", "pictures"))
from pictures import *  # noqa: E402,F401,F403  (Picture, save_cursor and the colours)

MID, LIGHT, PAPER = (112, 112, 112), (224, 224, 224), (255, 255, 240)
DEEP_GREEN, CREAM, BROWN = (0, 100, 40), (250, 236, 200), (150, 90, 30)
FOLDER, FOLDER_EDGE = (246, 204, 60), (150, 110, 0)


# ---- shared pictograms (16-unit grid) ----

def photo(p, x0, y0, x1, y1):
    """A landscape photo: sky, sun and a green hill in a white border."""
    p.box(x0, y0, x1, y1, WHITE)
    p.fill(x0 + 1, y0 + 1, x1 - 1, y1 - 1, SKY)
    w, h = x1 - x0, y1 - y0
    p.disc(x0 + w * 0.72, y0 + h * 0.32, max(h * 0.13, 0.8), YELLOW)
    ridge = [(x0 + 1, y1 - 1), (x0 + w * 0.38, y0 + h * 0.45), (x0 + w * 0.62, y0 + h * 0.7),
             (x0 + w * 0.75, y0 + h * 0.6), (x1 - 1, y1 - 1)]
    p.polygon(ridge, GREEN)
    # A white ridge line, so that the embossed look of a disabled button keeps the hills.
    if w >= 6:
        for (a, b), (c, d) in zip(ridge[:-2], ridge[1:-1]):
            p.line(a, b, c, d, WHITE)
    p.frame(x0, y0, x1, y1, BLACK)


def window(p, x0, y0, x1, y1, inside=WHITE):
    p.box(x0, y0, x1, y1, inside)
    p.fill(x0, y0, x1, y0 + 2, NAVY)
    p.frame(x0, y0, x1, y1, BLACK)


def arrow(p, x0, y0, x1, y1, c, width=1.6, head=3.0):
    """A thick arrow from (x0, y0) to (x1, y1) with a filled head."""
    dx, dy = x1 - x0, y1 - y0
    n = (dx * dx + dy * dy) ** 0.5 or 1
    ux, uy = dx / n, dy / n
    bx, by = x1 - ux * head, y1 - uy * head
    p.stroke(x0, y0, bx, by, c, width)
    p.polygon([(x1, y1), (bx - uy * head * 0.7, by + ux * head * 0.7), (bx + uy * head * 0.7, by - ux * head * 0.7)], c)


def curved_arrow(p, cx, cy, r, start, end, c, width=1.5):
    """An arc from angle start to end (degrees, counter-clockwise positive) with a head at end."""
    import math
    steps = 24
    pts = []
    for i in range(steps + 1):
        a = math.radians(start + (end - start) * i / steps)
        pts.append((cx + r * math.cos(a), cy - r * math.sin(a)))
    for (a, b), (c2, d) in zip(pts[:-4], pts[1:-3]):
        p.stroke(a, b, c2, d, c, width)
    # The head points along the arc's tangent at its end.
    a = math.radians(end)
    turn = 1 if end > start else -1
    tx, ty = -math.sin(a) * turn, -math.cos(a) * turn
    x1, y1 = pts[-1]
    head = max(3.2, width * 2.2)
    bx, by = x1 - tx * head, y1 - ty * head
    p.polygon([(x1 + tx * 0.8, y1 + ty * 0.8), (bx - ty * head * 0.75, by + tx * head * 0.75),
               (bx + ty * head * 0.75, by - tx * head * 0.75)], c)


def gear(p, cx, cy, r, c=MID):
    import math
    for i in range(8):
        a = math.radians(i * 45)
        p.stroke(cx + r * 0.6 * math.cos(a), cy + r * 0.6 * math.sin(a),
                 cx + r * math.cos(a), cy + r * math.sin(a), c, r * 0.38)
    p.disc(cx, cy, r * 0.72, c)
    p.disc(cx, cy, r * 0.3, GROUND)


def magnifier(p, cx, cy, r, glass=WHITE):
    p.stroke(cx + r * 0.7, cy + r * 0.7, cx + r * 1.9, cy + r * 1.9, BROWN, r * 0.5)
    p.disc(cx, cy, r, glass, ring=BLACK)
    p.disc(cx, cy, r - 0.9, glass)
    p.arc(cx, cy, r, BLACK, 0, 360)


def calendar(p, x0, y0, x1, y1):
    p.box(x0, y0, x1, y1, WHITE)
    p.fill(x0, y0, x1, y0 + (y1 - y0) * 0.3, RED)
    p.frame(x0, y0, x1, y1, BLACK)
    for j in range(2):
        for i in range(3):
            x = x0 + (x1 - x0) * (0.2 + i * 0.27)
            y = y0 + (y1 - y0) * (0.48 + j * 0.25)
            p.fill(x, y, x + (x1 - x0) * 0.14, y + (y1 - y0) * 0.12, BLACK)


def clock(p, cx, cy, r):
    p.disc(cx, cy, r, WHITE, ring=BLACK)
    p.stroke(cx, cy, cx, cy - r * 0.7, BLACK, 0.8)
    p.stroke(cx, cy, cx + r * 0.5, cy, BLACK, 0.8)


def plus(p, cx, cy, c=GREEN, r=2.5):
    p.disc(cx, cy, r, c)
    p.stroke(cx - r * 0.6, cy, cx + r * 0.6, cy, WHITE, r * 0.35)
    p.stroke(cx, cy - r * 0.6, cx, cy + r * 0.6, WHITE, r * 0.35)


def folder(p, x0, y0, x1, y1):
    p.polygon([(x0, y0 + 1), (x0 + (x1 - x0) * 0.4, y0 + 1), (x0 + (x1 - x0) * 0.5, y0 + 2.5),
               (x1, y0 + 2.5), (x1, y1), (x0, y1)], FOLDER, edge=FOLDER_EDGE)
    p.line(x0, y0 + 4, x1, y0 + 4, FOLDER_EDGE)


def page(p, x0, y0, x1, y1, lines=True):
    p.box(x0, y0, x1, y1, WHITE)
    if lines:
        for y in range(int(y0 + 3), int(y1 - 1), 2):
            p.line(x0 + 2, y, x1 - 2, y, MID)


def printer(p, sheet_art=None):
    """A printer with a sheet coming out; sheet_art draws on the sheet (x0, y0, x1, y1)."""
    p.box(3, 1, 13, 7, WHITE)
    p.box(1, 6, 15, 12, LIGHT)
    p.fill(1, 11, 15, 12, MID)
    p.fill(12, 8, 13.5, 9, GREEN)
    p.box(3, 10, 13, 15.5, WHITE)
    if sheet_art:
        sheet_art(4, 11, 12, 15)


def band(p, c):
    """The rounded band of a section picture."""
    p.fill(0.5, 1, 15.5, 15, c)
    p.fill(0.25, 2, 15.75, 14, c)


def label_text(p, text, colour, size=11):
    w = p.text_width(text, size)
    p.text((p.w - w) // 2, (p.h - size - 3) // 2, text, colour, size)


# ---- the tool bar (22 x 22) by bitmap id ----

def b_list(p):
    for y in (1, 8.5):
        for x in (1, 8.5):
            photo(p, x, y, x + 6.5, y + 6.5)


def detail_rows(p, memo=False):
    for y in (1.5, 6.5, 11.5):
        photo(p, 1, y, 5, y + 3.5)
        p.line(6.5, y + 1, 15 if not memo else 10, y + 1, BLACK)
        p.line(6.5, y + 2.7, 12 if not memo else 9, y + 2.7, MID)


def b_details(p):
    detail_rows(p)


def b_memo(p):
    detail_rows(p, memo=True)
    p.polygon([(10.5, 6), (15.5, 6), (15.5, 13), (13, 15.5), (10.5, 15.5)], YELLOW, edge=BLACK)
    p.line(11.5, 8.5, 14.5, 8.5, BROWN)
    p.line(11.5, 10.5, 14.5, 10.5, BROWN)


def b_viewer(p):
    window(p, 0.5, 1, 15.5, 15)
    photo(p, 2, 4, 14, 13.5)


def b_split_lr(p):
    window(p, 0.5, 1, 15.5, 15)
    photo(p, 1.7, 4, 7.5, 13.8)
    photo(p, 8.5, 4, 14.3, 13.8)


def b_split_tb(p):
    window(p, 0.5, 1, 15.5, 15)
    photo(p, 1.7, 3.7, 14.3, 8.8)
    photo(p, 1.7, 9.6, 14.3, 14.3)


def sort_arrow(p):
    arrow(p, 13, 1.5, 13, 14.5, BLUE, 1.6, 3.2)


def b_sort_name(p):
    # A over Z beside a downward arrow.
    p.stroke(1.5, 7, 4, 1, BLACK, 1.1); p.stroke(4, 1, 6.5, 7, BLACK, 1.1); p.stroke(2.6, 5, 5.4, 5, BLACK, 1)
    p.stroke(1.8, 9.5, 6.5, 9.5, BLACK, 1.1); p.stroke(6.3, 9.5, 1.8, 15, BLACK, 1.1)
    p.stroke(1.8, 15, 6.5, 15, BLACK, 1.1)
    sort_arrow(p)


def b_sort_kind(p):
    p.disc(4, 3.5, 2.5, RED, ring=BLACK)
    p.box(1.5, 6.5, 6.5, 11, BLUE)
    p.polygon([(4, 11.5), (6.8, 15.5), (1.2, 15.5)], GREEN, edge=BLACK)
    sort_arrow(p)


def b_sort_date(p):
    calendar(p, 0.5, 3, 10, 13)
    sort_arrow(p)


def b_sort_colours(p):
    for i, c in enumerate((RED, YELLOW, GREEN, BLUE)):
        p.disc(3 + (i % 2) * 4.5, 4 + (i // 2) * 5.5, 2.2, c, ring=BLACK)
    p.fill(2, 12.5, 9, 14.5, PURPLE)
    sort_arrow(p)


def b_sort_image_size(p):
    p.box(1, 5, 10, 13, SKY)
    arrow(p, 3, 11, 9.5, 2, RED, 1.0, 2.4)
    sort_arrow(p)


def b_sort_file_size(p):
    page(p, 1, 1, 9, 15, lines=False)
    for i, h in enumerate((3, 6, 9)):
        p.fill(2.5 + i * 2, 13.5 - h, 4 + i * 2, 13.5, NAVY)
    sort_arrow(p)


def camera(p, x0, y0, x1, y1):
    w, h = x1 - x0, y1 - y0
    p.box(x0, y0 + h * 0.22, x1, y1, DARK)
    p.box(x0 + w * 0.3, y0, x0 + w * 0.65, y0 + h * 0.25, DARK)
    p.disc(x0 + w * 0.5, y0 + h * 0.6, min(w, h) * 0.28, SKY, ring=BLACK)
    p.fill(x0 + w * 0.78, y0 + h * 0.32, x0 + w * 0.92, y0 + h * 0.42, YELLOW)


def b_sort_shot_date(p):
    camera(p, 0.5, 1, 10.5, 8.5)
    calendar(p, 2, 9, 9.5, 15.5)
    sort_arrow(p)


def b_rotate_right(p):
    photo(p, 2, 6, 11, 15)
    curved_arrow(p, 8, 8, 6, 165, 15, RED, 1.6)


def b_rotate_left(p):
    photo(p, 5, 6, 14, 15)
    curved_arrow(p, 8, 8, 6, 15, 165, RED, 1.6)


def sparkle(p, cx, cy, r, c=YELLOW):
    p.polygon([(cx, cy - r), (cx + r * 0.3, cy - r * 0.3), (cx + r, cy), (cx + r * 0.3, cy + r * 0.3),
               (cx, cy + r), (cx - r * 0.3, cy + r * 0.3), (cx - r, cy), (cx - r * 0.3, cy - r * 0.3)], c)


def b_effect(p):
    p.stroke(2, 14.5, 10, 6.5, BLACK, 1.6)
    p.stroke(9, 7.5, 11, 5.5, WHITE, 1.3)
    sparkle(p, 12, 3.5, 3.2, ORANGE)
    sparkle(p, 5, 4, 2.2, YELLOW)
    sparkle(p, 13.5, 11, 2.0, PURPLE)


def b_refresh(p):
    curved_arrow(p, 8, 8, 5.5, 100, 260, GREEN, 1.6)
    curved_arrow(p, 8, 8, 5.5, 280, 440, GREEN, 1.6)


def sun(p, cx, cy, r):
    import math
    for i in range(8):
        a = math.radians(i * 45)
        p.stroke(cx + r * 1.3 * math.cos(a), cy + r * 1.3 * math.sin(a),
                 cx + r * 1.8 * math.cos(a), cy + r * 1.8 * math.sin(a), ORANGE, 0.9)
    p.disc(cx, cy, r, YELLOW, ring=ORANGE)


def b_auto_bright(p):
    sun(p, 8, 8, 4)
    p.stroke(6.5, 9.5, 8, 6.2, BLACK, 0.8); p.stroke(8, 6.2, 9.5, 9.5, BLACK, 0.8)
    p.stroke(7, 8.5, 9, 8.5, BLACK, 0.6)


def b_photo_adjust(p):
    photo(p, 0.5, 1, 11, 10)
    for i, x in enumerate((3, 8, 13)):
        p.line(x, 11, x, 15.5, BLACK)
        y = (13.5, 12, 14.5)[i]
        p.fill(x - 1.3, y - 0.7, x + 1.4, y + 0.8, RED)
    p.line(13, 2, 13, 9, BLACK)
    p.fill(11.7, 4, 14.4, 5.5, RED)


def b_sharpen(p):
    p.polygon([(8, 1), (15, 14.5), (1, 14.5)], WHITE, edge=BLACK)
    p.polygon([(8, 5), (12, 12.5), (4, 12.5)], NAVY)
    p.line(8, 1, 8, 14, SKY)


def b_resize(p):
    p.box(1, 7, 9, 15, SKY)
    p.dashed(1, 1, 15, 15, BLACK)
    arrow(p, 6, 10, 13.5, 2.5, RED, 1.3, 3)


def histogram(p, c, x0=1, y1=14):
    for i, h in enumerate((3, 5, 9, 12, 10, 7, 4, 2)):
        p.fill(x0 + i * 1.75, y1 - h, x0 + 1.5 + i * 1.75, y1, c)
    p.line(0.5, y1, 15.5, y1, BLACK)


def b_levels(p):
    histogram(p, DARK, y1=12)
    for x, c in ((1.5, BLACK), (8, MID), (14.5, WHITE)):
        p.polygon([(x, 12.5), (x + 1.6, 15.5), (x - 1.6, 15.5)], c, edge=BLACK)


def b_tone_curve(p):
    p.box(1, 1, 15, 15, WHITE)
    p.line(1, 15, 15, 1, LIGHT)
    import math
    prev = None
    for i in range(15):
        t = i / 14
        pt = (1.5 + 13 * t, 14.5 - 13 * (1 - (1 - t) ** 2.2))
        if prev:
            p.stroke(prev[0], prev[1], pt[0], pt[1], BLUE, 1.2)
        prev = pt


def b_variation(p):
    for i, c in enumerate((RED, GREEN, BLUE, YELLOW)):
        x, y = 1 + (i % 2) * 7.5, 1 + (i // 2) * 7.5
        p.box(x, y, x + 6.5, y + 6.5, c)


def b_white_balance(p):
    p.disc(8, 8, 6.8, WHITE, ring=BLACK)
    p.polygon([(8, 1.5), (8, 14.5), (3.5, 13), (1.5, 8), (3.5, 3)], (255, 200, 120))
    p.polygon([(8.5, 1.5), (12.5, 3), (14.5, 8), (12.5, 13), (8.5, 14.5)], (150, 200, 255))
    p.arc(8, 8, 6.8, BLACK, 0, 360)
    p.line(8, 1.5, 8, 14.5, WHITE)
    p.disc(8, 8, 2.2, WHITE)


def b_undo(p):
    curved_arrow(p, 8, 9.5, 5.5, -40, 185, BLUE, 1.8)


def b_redo(p):
    curved_arrow(p, 8, 9.5, 5.5, 220, -5, BLUE, 1.8)


def b_delete(p):
    p.stroke(3, 3, 13, 13, RED, 2.4)
    p.stroke(13, 3, 3, 13, RED, 2.4)


def b_delete_file(p):
    p.box(3, 4, 13, 15.5, LIGHT)
    for x in (5.5, 8, 10.5):
        p.line(x, 6, x, 14, MID)
    p.box(1.5, 2.5, 14.5, 4.5, MID)
    p.box(6, 0.5, 10, 2.5, MID)


def b_select_all(p):
    for y in (2, 9):
        for x in (2, 9):
            p.box(x, y, x + 5, y + 5, SKY)
    p.dashed(0.5, 0.5, 15.5, 15.5, BLACK)


def b_deselect(p):
    p.dashed(1, 1, 15, 15, BLACK)
    p.stroke(4, 4, 12, 12, RED, 1.4)
    p.stroke(12, 4, 4, 12, RED, 1.4)


def b_jump_source(p):
    photo(p, 6, 6, 15.5, 15.5)
    arrow(p, 1, 1, 9, 9, RED, 1.5, 3)


def b_list_settings(p):
    for y in (1, 6.5):
        for x in (1, 6.5):
            p.box(x, y, x + 4.5, y + 4.5, SKY)
    gear(p, 11.5, 11.5, 4)


def b_rename(p):
    p.box(0.5, 4.5, 15.5, 11.5, WHITE)
    p.stroke(2.5, 9.5, 4, 6.5, BLACK, 0.7); p.stroke(4, 6.5, 5.5, 9.5, BLACK, 0.7)
    p.line(7, 6.5, 7, 9.5, BLACK); p.arc(8.2, 8.7, 1.1, BLACK, -180, 180)
    p.line(11.5, 3, 11.5, 13, BLUE)
    p.line(10.5, 3, 12.5, 3, BLUE)
    p.line(10.5, 13, 12.5, 13, BLUE)


def b_title_number(p):
    p.box(0.5, 3, 15.5, 13, WHITE)
    p.line(2, 6, 9, 6, BLACK)
    p.line(2, 8, 7, 8, BLACK)
    # "1 2" as small digits
    p.line(11, 6, 11, 11, RED); p.line(10, 7, 11, 6, RED)
    p.line(12.5, 6.5, 14, 6.5, RED); p.line(14, 6.5, 14, 8.5, RED); p.line(14, 8.5, 12.5, 10.5, RED)
    p.line(12.5, 10.5, 14.5, 10.5, RED)


def b_add_date(p):
    calendar(p, 0.5, 1, 11.5, 12)
    plus(p, 12.5, 12.5)


def b_add_time(p):
    clock(p, 6.5, 6.5, 5.8)
    plus(p, 12.5, 12.5)


def big_a(p, x0, y0, x1, y1, c, w=1.6):
    mx = (x0 + x1) / 2
    p.stroke(x0, y1, mx, y0, c, w)
    p.stroke(mx, y0, x1, y1, c, w)
    p.stroke(x0 + (x1 - x0) * 0.25, y0 + (y1 - y0) * 0.65, x1 - (x1 - x0) * 0.25, y0 + (y1 - y0) * 0.65, c, w * 0.8)


def b_upper(p):
    big_a(p, 1, 1.5, 11, 14.5, BLACK)
    arrow(p, 14, 14, 14, 2, RED, 1.2, 2.5)


def b_lower(p):
    p.arc(5.5, 10.5, 3.5, BLACK, 0, 360)
    p.arc(5.5, 10.5, 2.8, BLACK, 0, 360)
    p.stroke(9, 7, 9, 14.5, BLACK, 1.3)
    arrow(p, 14, 2, 14, 14, BLUE, 1.2, 2.5)


def b_panorama(p):
    p.box(0.5, 4.5, 15.5, 11.5, SKY)
    p.polygon([(1, 11), (4, 7), (6, 9), (9, 6), (12, 9), (15, 7.5), (15, 11)], GREEN)
    for (a, b), (c, d) in zip([(1, 11), (4, 7), (6, 9), (9, 6), (12, 9)], [(4, 7), (6, 9), (9, 6), (12, 9), (15, 7.5)]):
        p.line(a, b, c, d, WHITE)
    p.disc(12, 6.5, 1.2, YELLOW)
    p.frame(0.5, 4.5, 15.5, 11.5, BLACK)


def b_info(p):
    p.disc(8, 8, 7, BLUE, ring=NAVY)
    p.disc(8, 4.3, 1.2, WHITE)
    p.stroke(8, 7, 8, 12.5, WHITE, 1.8)


def slide_screen(p, x0, y0, x1, y1):
    p.line((x0 + x1) / 2, y1 - 1, (x0 + x1) / 2, y1 + 1.5, BLACK)
    p.box(x0, y0, x1, y1, WHITE)
    p.fill(x0 - 0.5, y0 - 1, x1 + 0.5, y0, DARK)


def b_slide_settings(p):
    slide_screen(p, 1, 2, 13, 11)
    p.polygon([(5, 4), (10, 6.5), (5, 9)], GREEN)
    gear(p, 12.5, 12.5, 3.2)


def b_convert(p):
    page(p, 0.5, 0.5, 7.5, 9.5)
    p.box(8.5, 6.5, 15.5, 15.5, SKY)
    p.fill(9.5, 7.5, 14.5, 8.5, ORANGE)
    arrow(p, 4, 11, 4, 14, RED, 1.2, 2.2)
    arrow(p, 4, 14, 7.5, 14, RED, 1.2, 2.2)


def b_rebuild_thumbnails(p):
    for y in (1, 8.5):
        for x in (1, 8.5):
            p.box(x, y, x + 6.5, y + 6.5, SKY)
    curved_arrow(p, 8, 8, 4, 90, 340, GREEN, 1.3)


def b_register(p):
    folder(p, 0.5, 3, 13, 14)
    plus(p, 12.5, 12, GREEN, 3)


def b_retouch(p):
    photo(p, 0.5, 3, 12, 14)
    p.stroke(15, 1, 8, 8, BROWN, 1.5)
    p.stroke(8.5, 7.5, 6.5, 10, RED, 2.2)


def palette_picture(p, cx=8, cy=8.5, r=7):
    p.disc(cx, cy, r, WHITE, ring=BROWN)
    p.arc(cx, cy, r - 0.6, BROWN, 0, 360)
    for (dx, dy, c) in ((-3.5, -2.5, RED), (0, -4, YELLOW), (3.5, -2.5, GREEN), (4, 1.5, BLUE), (-4, 1.5, PURPLE)):
        p.disc(cx + dx, cy + dy, r * 0.2, c)
    p.disc(cx + 0.5, cy + 3.5, r * 0.2, GROUND, ring=BROWN)


def b_design(p):
    palette_picture(p)


def b_viewer_settings(p):
    window(p, 0.5, 1, 13, 12)
    photo(p, 2, 4, 11.5, 10.5)
    gear(p, 12.3, 12.3, 3.4)


def b_options(p):
    gear(p, 8, 8, 7)


def globe(p, cx, cy, r):
    p.disc(cx, cy, r, SKY, ring=NAVY)
    p.polygon([(cx - r * 0.6, cy - r * 0.5), (cx - r * 0.1, cy - r * 0.7), (cx + r * 0.1, cy - r * 0.1),
               (cx - r * 0.3, cy + r * 0.6), (cx - r * 0.7, cy + r * 0.1)], GREEN)
    p.polygon([(cx + r * 0.3, cy - r * 0.1), (cx + r * 0.8, cy - r * 0.2), (cx + r * 0.6, cy + r * 0.6),
               (cx + r * 0.2, cy + r * 0.4)], GREEN)
    # White meridian and equator: they survive the embossed look of a disabled button.
    p.line(cx - r, cy, cx + r, cy, WHITE)
    p.arc(cx, cy, r * 0.45, WHITE, 90, 270)
    p.arc(cx, cy, r * 0.45, WHITE, -90, 90)
    p.arc(cx, cy, r, NAVY, 0, 360)


def b_web(p):
    globe(p, 8, 8, 7)


def b_full_screen(p):
    p.box(2.5, 3.5, 13.5, 12.5, WHITE)
    p.fill(4.5, 5.5, 11.5, 10.5, SKY)
    for (x0, y0, x1, y1) in ((5.5, 5.5, 1, 1), (10.5, 5.5, 15, 1), (5.5, 10.5, 1, 15), (10.5, 10.5, 15, 15)):
        arrow(p, x0, y0, x1, y1, RED, 1.2, 2.6)


TOOLBAR = {
    101: b_list, 102: b_details, 103: b_memo, 104: b_viewer, 105: b_split_lr, 106: b_split_tb,
    107: b_sort_name, 108: b_rotate_left, 109: b_rotate_right, 110: b_effect, 111: b_refresh,
    112: b_sort_kind, 113: b_sort_date, 114: b_sort_colours, 115: b_sort_image_size,
    116: b_sort_file_size, 117: b_sort_shot_date, 118: b_auto_bright, 119: b_photo_adjust,
    120: b_sharpen, 121: b_resize, 122: b_levels, 123: b_tone_curve, 124: b_variation,
    125: b_white_balance, 126: b_undo, 127: b_redo, 128: b_delete, 129: b_delete_file,
    130: b_select_all, 131: b_deselect, 132: b_jump_source, 133: b_list_settings, 134: b_rename,
    135: b_title_number, 136: b_add_date, 137: b_add_time, 138: b_upper, 139: b_lower,
    140: b_panorama, 141: b_info, 142: b_slide_settings, 143: b_convert, 144: b_rebuild_thumbnails,
    145: b_register, 146: b_retouch, 147: b_design, 148: b_viewer_settings, 149: b_options,
    150: b_web, 151: b_full_screen,
}


# ---- the command bar (48 x 48) by bitmap id ----

def c_memory_card(p):
    p.polygon([(2, 2), (8, 2), (10, 4), (10, 14), (2, 14)], NAVY, edge=BLACK)
    for x in (3.5, 5.5, 7.5):
        p.fill(x, 2.5, x + 1, 4.5, YELLOW)
    p.box(3, 7, 9, 12.5, WHITE)
    arrow(p, 9, 8, 15, 8, GREEN, 2, 3.5)
    photo(p, 10.5, 10, 15.5, 15)


def c_twain(p):
    p.box(1, 7, 15, 13, LIGHT)
    p.fill(1, 6, 15, 7.5, DARK)
    p.fill(2, 8, 14, 9, SKY)
    p.fill(11, 11, 13, 12, GREEN)
    photo(p, 4, 1, 12, 6.5)
    arrow(p, 8, 13, 8, 15.8, GREEN, 1.2, 2)


def c_image_print(p):
    printer(p, lambda x0, y0, x1, y1: photo(p, x0, y0, x1, y1))


def c_list_print(p):
    def grid(x0, y0, x1, y1):
        for i in range(4):
            for j in range(2):
                x, y = x0 + 0.3 + i * 2, y0 + 0.3 + j * 2
                p.fill(x, y, x + 1.5, y + 1.5, SKY)
    printer(p, grid)


def c_photo_print(p):
    printer(p, lambda x0, y0, x1, y1: photo(p, x0 + 1, y0, x1 - 1, y1))
    p.fill(3.5, 2, 12.5, 5.5, SKY)
    p.disc(10.5, 3, 1, YELLOW)


def c_label_print(p):
    p.box(2, 1, 14, 15, WHITE)
    for j in range(3):
        for i in range(2):
            x, y = 3 + i * 5.5, 2 + j * 4.3
            p.box(x, y, x + 4.5, y + 3.5, (255, 220, 230))
            p.disc(x + 2.25, y + 1.75, 1.1, RED)
    p.polygon([(10.5, 15), (14, 11.5), (14, 15)], LIGHT, edge=BLACK)


def c_template_print(p):
    p.box(2.5, 1, 13.5, 15, WHITE)
    photo(p, 4, 2.5, 12, 8)
    p.line(4, 9.5, 12, 9.5, BLACK)
    photo(p, 4, 11, 7.5, 14)
    photo(p, 8.5, 11, 12, 14)


def c_slide_show(p):
    slide_screen(p, 1, 2, 15, 12)
    photo(p, 3, 3.5, 13, 10.5)
    p.polygon([(6.5, 4.5), (11, 7), (6.5, 9.5)], WHITE, edge=BLACK)


def c_auto_browse(p):
    for d in (4, 2, 0):
        photo(p, 1 + d, 1 + d, 11 + d, 9 + d)
    p.disc(12.5, 12.5, 3.2, GREEN, ring=BLACK)
    p.polygon([(11.5, 10.8), (14.5, 12.5), (11.5, 14.2)], WHITE)


def c_print_service(p):
    p.polygon([(1, 6), (8, 1.5), (15, 6)], RED, edge=BLACK)
    p.box(2, 6, 14, 15, CREAM)
    p.box(3.5, 8, 8, 15, SKY)
    photo(p, 9, 8, 13.5, 12)


def c_save_html(p):
    page(p, 1, 1, 11, 15)
    p.fill(2, 2, 10, 3, NAVY)
    globe(p, 11, 11, 4.5)


def disk(p, x0, y0, x1, y1):
    p.box(x0, y0, x1, y1, NAVY)
    w, h = x1 - x0, y1 - y0
    p.fill(x0 + w * 0.2, y0, x1 - w * 0.2, y0 + h * 0.38, WHITE)
    p.fill(x0 + w * 0.55, y0 + h * 0.05, x0 + w * 0.7, y0 + h * 0.32, NAVY)
    p.fill(x0 + w * 0.2, y1 - h * 0.38, x1 - w * 0.2, y1, LIGHT)


def c_save_slides(p):
    slide_screen(p, 1, 2, 12, 10)
    p.polygon([(5, 3.7), (8.5, 5.8), (5, 8)], GREEN)
    disk(p, 9, 9, 15.5, 15.5)


def film(p, x0, y0, x1, y1):
    p.box(x0, y0, x1, y1, DARK)
    x = x0 + 0.6
    while x < x1 - 0.6:
        p.fill(x, y0 + 0.4, x + 0.7, y0 + 1.1, WHITE)
        p.fill(x, y1 - 1.1, x + 0.7, y1 - 0.4, WHITE)
        x += 1.5


def c_save_avi(p):
    film(p, 0.5, 3, 15.5, 13)
    photo(p, 1.5, 4.8, 7.5, 11.2)
    photo(p, 8.5, 4.8, 14.5, 11.2)


def c_exit(p):
    p.box(3, 1, 11, 15, BROWN)
    p.polygon([(3, 1), (8, 2.5), (8, 15.5), (3, 15)], (200, 130, 60), edge=BLACK)
    p.disc(7, 8.5, 0.7, YELLOW)
    arrow(p, 8, 8, 15.5, 8, RED, 2, 3.5)


def c_search(p):
    magnifier(p, 6.5, 6.5, 5)


def c_similar(p):
    photo(p, 0.5, 1, 8.5, 7.5)
    photo(p, 7.5, 8.5, 15.5, 15)
    magnifier(p, 8, 7.5, 3.5, glass=(220, 240, 255))
    p.fill(6.5, 6.5, 9.5, 7.3, SKY)


def envelope(p, x0, y0, x1, y1):
    p.box(x0, y0, x1, y1, WHITE)
    p.line(x0, y0, (x0 + x1) / 2, (y0 + y1) / 2 + 0.5, BLACK)
    p.line(x1, y0, (x0 + x1) / 2, (y0 + y1) / 2 + 0.5, BLACK)


def c_mail(p):
    envelope(p, 0.5, 4, 12, 13)
    arrow(p, 8, 2, 15.5, 2, GREEN, 1.6, 3)


def c_cdr(p):
    p.disc(8, 8, 7, (200, 220, 240), ring=MID)
    p.arc(8, 8, 5, (170, 140, 230), 20, 110)
    p.arc(8, 8, 4, (140, 220, 200), 200, 290)
    p.disc(8, 8, 2.2, WHITE, ring=MID)
    p.disc(8, 8, 1, GROUND)
    p.stroke(11, 14, 15, 10, RED, 1.3)


def c_net_order(p):
    camera(p, 0.5, 1, 10, 9)
    globe(p, 10.5, 10.5, 5)
    p.disc(4, 13, 2.2, YELLOW, ring=BLACK)


COMMANDBAR = {
    211: c_memory_card, 212: c_twain, 213: c_image_print, 214: c_list_print, 215: c_label_print,
    216: c_template_print, 217: c_slide_show, 218: c_auto_browse, 219: c_print_service,
    220: c_save_html, 221: c_save_slides, 222: c_save_avi, 223: c_exit, 224: c_search,
    225: c_similar, 226: c_mail, 227: c_photo_print, 228: c_cdr, 229: c_net_order,
}

# The section pictures: a band with the section's name.
SECTIONS = {202: ("取り込み", (40, 96, 160)), 203: ("印刷", (40, 130, 70)), 204: ("その他", (110, 80, 150)),
            205: ("表示", (190, 110, 20)), 206: ("出力", (170, 50, 50))}


def help_button():
    """51 x 27: a question mark on a disc beside the word ヘルプ."""
    p = Picture(51, 27, unit=1)
    p.ox = p.oy = 0
    # White inside, so that the embossed look of the disabled button keeps the mark and the word.
    p.fill(1, 2, 50, 25, WHITE)
    p.frame(1, 2, 50, 25, NAVY)
    p.disc(11, 13.5, 8, ORANGE)
    p.disc(11, 13.5, 6.5, WHITE)
    p.text(7, 4, "?", NAVY, 15)
    p.text(20, 6, "ヘルプ", NAVY, 10)
    return p


def label_list_picture():
    """22 x 22: a label of the tool bar in the customisation lists, a tag with a word's lines."""
    p = Picture(22, 22)
    p.polygon([(1, 4), (11, 4), (15, 8), (11, 12), (1, 12)], CREAM, edge=BLACK)
    p.line(3, 7, 9, 7, BLACK)
    p.line(3, 9, 7, 9, BLACK)
    return p


def section_list_picture():
    """48 x 48: a section of the command bar in the customisation lists."""
    p = Picture(48, 48)
    band(p, (40, 96, 160))
    p.fill(2, 5, 14, 7, WHITE)
    p.fill(2, 9, 10, 11, WHITE)
    return p


def instruction_picture():
    """26 x 21: the customisation sheet's instruction icon: two bars with a drag arrow."""
    p = Picture(26, 21, unit=1)
    p.ox = p.oy = 0
    p.box(1, 2, 10, 19, LIGHT)
    p.box(16, 2, 25, 19, LIGHT)
    for y in (4, 8, 12):
        p.fill(3, y, 8, y + 2, SKY)
        p.fill(18, y, 23, y + 2, (240, 200, 120))
    arrow(p, 8, 15, 20, 15, RED, 1.6, 3)
    return p


def flat_arrow():
    """8 x 16: the flat arrow gadget's picture, a small black triangle pointing right."""
    p = Picture(8, 16, unit=1)
    p.ox = p.oy = 0
    for i in range(4):
        for y in range(4 + i, 12 - i):
            p.dot(2 + i, y, BLACK)
    return p


def drop_arrow():
    """11 x 22: the sort button's arrow part, a small black triangle."""
    p = Picture(11, 22, unit=1)
    p.ox = p.oy = 0
    for i in range(4):
        for x in range(2 + i, 9 - i):
            p.dot(x, 9 + i, BLACK)
    return p
