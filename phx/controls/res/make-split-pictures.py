#!/usr/bin/env python3
# Draws the split bar's pictures (run from this folder): the album-name icons 301 (47 cells
# of 20 x 16, horizontal bar), 303 and 304 (47 cells of 20 x 20, the first and second
# place on a vertical bar; overlays in cells 23, 24, 35 and 36), the copy and move buttons
# 440-447, the collapse grips 448 and 449, and the hold buttons 451-454 with their pressed
# twins 455-458. Light grey (0xC0C0C0) is transparent.
import struct

GREY = (0xC0, 0xC0, 0xC0)
COLOURS = [(0x1F, 0x5F, 0xBF), (0xBF, 0x3F, 0x1F), (0x2F, 0x8F, 0x3F), (0x8F, 0x3F, 0xAF), (0xCF, 0x8F, 0x1F)]


def save(path, w, h, pixel):
    row = (w * 3 + 3) & ~3
    data = bytearray()
    for y in range(h - 1, -1, -1):
        line = bytearray()
        for x in range(w):
            r, g, b = pixel(x, y)
            line += bytes((b, g, r))
        data += line + b'\0' * (row - w * 3)
    head = struct.pack('<2sIHHI', b'BM', 54 + len(data), 0, 0, 54)
    info = struct.pack('<IiiHHIIiiII', 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    open(path, 'wb').write(head + info + data)


def icons(path, cw, ch):
    def pixel(x, y):
        cell, cx = divmod(x, cw)
        if cell in (23, 24, 35, 36):  # overlays: a small mark in the lower left corner
            return (0, 0, 0) if cx < 7 and y >= ch - 7 and (cx + y) % 2 == 0 else GREY
        if 2 <= cx < cw - 2 and 2 <= y < ch - 2:
            if cx == 2 or y == 2 or cx == cw - 3 or y == ch - 3:
                return (0, 0, 0)
            return COLOURS[cell % len(COLOURS)]
        return GREY
    save(path, cw * 47, ch, pixel)


def arrow(path, w, h, towards, double, plus):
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
        return GREY
    save(path, w, h, pixel)


def grip(path, w, h):
    save(path, w, h, lambda x, y: (0x40, 0x40, 0x40) if (x + y) % 3 == 0 and 1 <= x < w - 1 and 1 <= y < h - 1 else GREY)


def magnifier(path, w, h, pressed):
    cx, cy = w // 2 - 1, h // 2 - 1
    def pixel(x, y):
        d = (x - cx) ** 2 + (y - cy) ** 2
        if 9 <= d <= 16:
            return (0, 0, 0)
        if d < 9:
            return (0xFF, 0xFF, 0x60) if pressed else (0xE0, 0xF0, 0xFF)
        if x - cx == y - cy and 3 < x - cx < 7:
            return (0x60, 0x30, 0x10)
        return GREY
    save(path, w, h, pixel)


icons('bmp301.bmp', 20, 16)
icons('bmp303.bmp', 20, 20)
icons('bmp304.bmp', 20, 20)
# Horizontal bar (stacked windows): first group points down, second up; 14 x 20.
# Vertical bar (side by side): first group points right, second left; 20 x 14.
arrow('bmp440.bmp', 14, 20, 'down', False, True)
arrow('bmp441.bmp', 20, 14, 'right', False, True)
arrow('bmp442.bmp', 14, 20, 'up', False, True)
arrow('bmp443.bmp', 20, 14, 'left', False, True)
arrow('bmp444.bmp', 14, 20, 'down', True, False)
arrow('bmp445.bmp', 20, 14, 'right', True, False)
arrow('bmp446.bmp', 14, 20, 'up', True, False)
arrow('bmp447.bmp', 20, 14, 'left', True, False)
grip('bmp448.bmp', 8, 20)
grip('bmp449.bmp', 20, 8)
for bid, (w, h) in {451: (14, 20), 452: (20, 14), 453: (14, 20), 454: (20, 14)}.items():
    magnifier('bmp%d.bmp' % bid, w, h, False)
    magnifier('bmp%d.bmp' % (bid + 4), w, h, True)
