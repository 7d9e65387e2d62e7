#!/usr/bin/env python3
"""Writes the program folder's tile pattern file RTX_TILE.BMP: 192 patterns of 16 x 16
dots, one bit a dot (a set bit is painted), laid out as the painting tools read them: a
256 x 256 one-bit bitmap whose first 192 stored rows hold twelve bands of sixteen patterns,
pattern 16 * band + column in bytes 2 * column and 2 * column + 1 of the band's rows.

Usage: tools/make-tile-patterns.py OUTPUT
"""
import struct
import sys

BAYER4 = [[0, 8, 2, 10], [12, 4, 14, 6], [3, 11, 1, 9], [15, 7, 13, 5]]


def bayer8(x, y):
    v = 0
    for bit in range(3):
        xb, yb = (x >> bit) & 1, (y >> bit) & 1
        v |= ((xb ^ yb) << (2 * (2 - bit) + 1)) | (yb << (2 * (2 - bit)))
    return v


def pattern(n):
    """The 16 x 16 dots of pattern n as a function (x, y) -> set."""
    band, i = divmod(n, 16)
    if band == 0:  # ordered dither, 1 to 16 of every 16 dots
        return lambda x, y: BAYER4[y % 4][x % 4] < i + 1
    if band == 1:  # horizontal lines: spacing and thickness
        gap, thick = [2, 2, 4, 4, 4, 8, 8, 8, 8, 16, 16, 16, 16, 16, 16, 16][i], [1, 1, 1, 2, 3, 1, 2, 4, 6, 1, 2, 4, 6, 8, 10, 12][i]
        return lambda x, y: y % gap < thick
    if band == 2:  # vertical lines
        gap, thick = [2, 2, 4, 4, 4, 8, 8, 8, 8, 16, 16, 16, 16, 16, 16, 16][i], [1, 1, 1, 2, 3, 1, 2, 4, 6, 1, 2, 4, 6, 8, 10, 12][i]
        return lambda x, y: x % gap < thick
    if band in (3, 4):  # diagonals rising (3) and falling (4)
        gap = [2, 4, 4, 8, 8, 8, 16, 16, 16, 16, 4, 8, 8, 16, 16, 16][i]
        thick = [1, 1, 2, 1, 2, 4, 1, 2, 4, 8, 3, 6, 7, 12, 14, 15][i]
        if band == 3:
            return lambda x, y: (x + y) % gap < thick
        return lambda x, y: (x - y) % gap < thick
    if band == 5:  # square grids
        gap, thick = [2, 4, 4, 8, 8, 8, 16, 16, 16, 16, 4, 8, 16, 16, 8, 16][i], [1, 1, 2, 1, 2, 3, 1, 2, 3, 4, 3, 6, 12, 14, 7, 15][i]
        return lambda x, y: x % gap < thick or y % gap < thick
    if band == 6:  # diagonal grids
        gap, thick = [4, 4, 8, 8, 8, 16, 16, 16, 16, 4, 8, 8, 16, 16, 16, 16][i], [1, 2, 1, 2, 3, 1, 2, 3, 4, 3, 6, 7, 12, 13, 14, 15][i]
        return lambda x, y: (x + y) % gap < thick or (x - y) % gap < thick
    if band == 7:  # checks of 1, 2, 4 and 8 dots, and bricks
        if i < 4:
            s = 1 << i
            return lambda x, y: ((x // s) + (y // s)) % 2 == 0
        if i < 8:
            s = 1 << (i - 4)
            return lambda x, y: ((x // s) + (y // s)) % 2 != 0
        h = [2, 4, 4, 8, 8, 8, 16, 16][i - 8]
        w = 2 * h

        def brick(x, y, h=h, w=w):
            row = y // h
            xx = (x + (w // 2 if row % 2 else 0)) % w
            return y % h == h - 1 or xx == w - 1
        return brick
    if band == 8:  # round dots on a grid: cell and radius
        cell = [4, 4, 8, 8, 8, 8, 16, 16, 16, 16, 16, 16, 8, 16, 16, 16][i]
        r = [0.8, 1.5, 1.0, 2.0, 3.0, 3.8, 1.5, 3.0, 4.5, 6.0, 7.0, 7.9, 2.5, 5.0, 6.5, 7.5][i]
        return lambda x, y: ((x % cell) - cell / 2 + 0.5) ** 2 + ((y % cell) - cell / 2 + 0.5) ** 2 <= r * r
    if band == 9:  # zigzags and waves
        amp = [1, 2, 3, 4, 1, 2, 3, 4, 2, 3, 4, 5, 2, 3, 4, 6][i]
        gap = [4, 8, 8, 8, 4, 8, 8, 16, 8, 8, 16, 16, 8, 16, 16, 16][i]
        vertical = i >= 8

        def zig(x, y, amp=amp, gap=gap, vertical=vertical):
            a, b = (y, x) if vertical else (x, y)
            period = 2 * amp if amp else 1
            t = a % (2 * period)
            off = t if t < period else 2 * period - t
            return (b - off // 2) % gap == 0
        return zig
    if band == 10:  # diamonds and rings
        cell = [4, 8, 8, 16, 16, 16, 16, 16, 8, 8, 16, 16, 16, 16, 16, 16][i]
        if i < 8:
            size = [1, 2, 3, 3, 5, 7, 2, 4][i]
            return lambda x, y: abs((x % cell) - cell // 2) + abs((y % cell) - cell // 2) <= size
        r = [2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 3.0, 5.5][i - 8]
        return lambda x, y: abs((((x % cell) - cell / 2 + 0.5) ** 2 + ((y % cell) - cell / 2 + 0.5) ** 2) ** 0.5 - r) < 0.75
    # band 11: scattered dots and textures of rising density
    return lambda x, y: bayer8(x % 8, y % 8) < (i + 1) * 4 and ((x * 7 + y * 13) % 5 != 0 or i > 12)


def main():
    rows = [bytearray(32) for _ in range(256)]
    for n in range(192):
        band, column = divmod(n, 16)
        dots = pattern(n)
        for k in range(16):
            bits = 0
            for x in range(16):
                if dots(x, k):
                    bits |= 0x8000 >> x
            rows[16 * band + k][2 * column] = bits >> 8
            rows[16 * band + k][2 * column + 1] = bits & 0xFF
    pixels = b"".join(bytes(r) for r in rows)
    head = struct.pack("<2sIHHI", b"BM", 62 + len(pixels), 0, 0, 62)
    info = struct.pack("<IiiHHIIiiII", 40, 256, 256, 1, 1, 0, len(pixels), 2835, 2835, 2, 2)
    palette = bytes([255, 255, 255, 0, 0, 0, 0, 0])  # a clear dot white, a set dot black
    with open(sys.argv[1], "wb") as out:
        out.write(head + info + palette + pixels)


if __name__ == "__main__":
    main()
