#!/usr/bin/env python3
# Draws the album tree's icon strips (run from this folder): 47 cells side by side on light
# grey (0xC0C0C0), which the image lists make transparent. 301 (20 x 16 cells) and 302
# (30 x 24) are the small and large tree icons, 303 and 304 (20 x 20) the split bar's album
# icons turned for its first and second place on a vertical bar. Each closed/open pair
# shares its colour; the open picture has a lighter lid. Cells 23, 24, 35 and 36 are the
# overlays (disc, network, floppy, page) drawn small in the lower left corner.
import struct, sys

GREY = (192, 192, 192)
COLOURS = {1: (128, 64, 160), 3: (224, 176, 32), 5: (48, 144, 64), 7: (48, 80, 200), 9: (224, 200, 48),
           11: (224, 200, 48), 13: (96, 176, 224), 15: (96, 176, 224), 17: (150, 150, 150), 19: (150, 150, 150),
           21: (128, 64, 160), 25: (224, 200, 48), 27: (232, 128, 176), 29: (224, 200, 48), 31: (48, 160, 80),
           33: (96, 176, 224), 37: (240, 160, 200), 39: (232, 140, 40), 41: (40, 80, 200), 43: (90, 90, 90),
           45: (40, 100, 220)}
OVERLAYS = {23: (200, 200, 230), 24: (60, 120, 60), 35: (40, 40, 40), 36: (255, 255, 255)}

def cell(i, w, h):
    px = [[GREY] * w for _ in range(h)]
    def box(x0, y0, x1, y1, c):
        for y in range(max(0, y0), min(h, y1)):
            for x in range(max(0, x0), min(w, x1)):
                px[y][x] = c
    if i in OVERLAYS:
        s = max(5, h // 3)
        box(0, h - s, s, h, (0, 0, 0))
        box(1, h - s + 1, s - 1, h - 1, OVERLAYS[i])
    elif i == 0:
        box(2, 2, w - 2, h - 2, (0, 0, 0))
        box(3, 3, w - 3, h - 3, (200, 40, 40))
    else:
        base = i if i in COLOURS else i - 1
        c = COLOURS.get(base, (100, 100, 100))
        opened = i != base
        box(1, 2, w - 1, h - 1, (0, 0, 0))
        box(2, 3, w - 2, h - 2, c)
        lid = tuple(min(255, v + 70) for v in c) if opened else tuple(v * 3 // 4 for v in c)
        box(2, 3, w - 2, 3 + (h - 5) // 3, lid)
    return px

def strip(path, w, h, turn=0):
    cells = [cell(i, w, h) for i in range(47)]
    if turn:
        # Turned a quarter for a vertical bar: clockwise (303) or counter-clockwise (304).
        cells = [[[c[x][w - 1 - y] if turn > 0 else c[h - 1 - x][y] for x in range(h)] for y in range(w)] if w == h else c
                 for c in cells]
    width = w * 47
    row = (width * 3 + 3) & ~3
    data = bytearray()
    for y in range(h - 1, -1, -1):
        line = bytearray()
        for c in cells:
            for x in range(w):
                r, g, b = c[y][x]
                line += bytes((b, g, r))
        data += line + b'\0' * (row - len(line))
    head = struct.pack('<2sIHHI', b'BM', 54 + len(data), 0, 0, 54)
    info = struct.pack('<IiiHHIIiiII', 40, width, h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    open(path, 'wb').write(head + info + data)

if __name__ == '__main__':
    target = sys.argv[1] if len(sys.argv) > 1 else '.'
    which = sys.argv[2] if len(sys.argv) > 2 else 'all'
    if which in ('all', '301'): strip(f'{target}/bmp301.bmp', 20, 16)
    if which in ('all', '302'): strip(f'{target}/bmp302.bmp', 30, 24)
    if which in ('all', '303'): strip(f'{target}/bmp303.bmp', 20, 20, 1)
    if which in ('all', '304'): strip(f'{target}/bmp304.bmp', 20, 20, -1)

def cursor(path, rows, hot):
    # 32 x 32 monochrome cursor: AND mask (1 = screen kept), XOR mask (1 = white).
    xor = bytearray(128); andm = bytearray(b'\xff' * 128)
    for y, r in enumerate(rows):
        for x, c in enumerate(r):
            if c == '.' or c == ' ': continue
            i = (31 - y) * 4 + x // 8; bit = 0x80 >> (x % 8)
            andm[i] &= ~bit
            if c == 'o': xor[i] |= bit
    header = struct.pack('<IiiHHIIiiII', 40, 32, 64, 1, 1, 0, 256, 0, 0, 2, 2)
    body = header + b'\0\0\0\0' + b'\xff\xff\xff\0' + bytes(xor) + bytes(andm)
    entry = struct.pack('<BBBBHHII', 32, 32, 2, 0, hot[0], hot[1], len(body), 22)
    open(path, 'wb').write(struct.pack('<HHH', 0, 2, 1) + entry + body)

# Cursor 7: the arrow with a small mouse beside it (the item under it can be dragged).
DRAG = ['#', '##', '#o#', '#oo#', '#ooo#', '#oooo#', '#ooooo#', '#oooooo#', '#ooooooo#', '#oooo####',
        '#oo#o#', '#o#.#o#', '##..#o#', '.....#o#   ####', '......##   #oo#o#', '...........#oooo#',
        '...........#oooo#', '...........#oooo#', '............####']
if __name__ == '__main__' and (len(sys.argv) < 3 or sys.argv[2] in ('all', 'cursor7')):
    cursor(f'{sys.argv[1] if len(sys.argv) > 1 else "."}/cursor7.cur', DRAG, (0, 0))
