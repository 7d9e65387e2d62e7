#!/usr/bin/env python3
"""Draws the player's own pictures: the start-up logo (bitmap 611), the controller's four
tool images (bitmap 600) and the program icon. Run from this folder; writes the files."""
import math
import struct


def bmp24(path, w, h, pixel):
    row = (w * 3 + 3) & ~3
    data = bytearray()
    for y in range(h - 1, -1, -1):
        line = bytearray()
        for x in range(w):
            r, g, b = pixel(x, y)
            line += bytes((b, g, r))
        line += b"\0" * (row - w * 3)
        data += line
    head = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    open(path, "wb").write(head + info + data)


def logo(x, y):
    w, h = 400, 240
    # A dusk sky over a hill, a film strip along the bottom and a round sun.
    t = y / h
    r, g, b = int(40 + 150 * t), int(60 + 80 * t), int(140 - 60 * t)
    if y > 150 + 20 * math.sin(x / 50.0):
        r, g, b = 40, 90 + (x % 40 == 0) * 10, 50
    if (x - 290) ** 2 + (y - 90) ** 2 < 30 ** 2:
        r, g, b = 250, 200, 80
    if y >= 200:
        r, g, b = 20, 20, 20
        if 208 <= y < 216 and (x // 12) % 2 == 0:
            r, g, b = 230, 230, 230
        if 224 <= y < 232 and (x // 12) % 2 == 0:
            r, g, b = 230, 230, 230
    # A frame of four slides in the sky.
    for i in range(4):
        left = 30 + i * 52
        if left <= x < left + 44 and 30 <= y < 66:
            edge = x in (left, left + 43) or y in (30, 65)
            r, g, b = (255, 255, 255) if edge else (90 + 30 * i, 140, 200 - 30 * i)
    return r, g, b


def tools(x, y):
    grey = (192, 192, 192)
    image, u, v = x // 16, x % 16, y
    ink = (0, 0, 0)
    if image == 0:  # back arrow
        return ink if 3 <= u <= 12 and abs(v - 8) <= (u - 3) * 5 // 9 + 0 and u <= 8 or (8 < u <= 12 and 6 <= v <= 10) else grey
    if image == 1:  # square
        return ink if 4 <= u <= 11 and 4 <= v <= 11 else grey
    if image == 2:  # forward arrow
        m = 15 - u
        return ink if 3 <= m <= 12 and abs(v - 8) <= (m - 3) * 5 // 9 and m <= 8 or (8 < m <= 12 and 6 <= v <= 10) else grey
    # cross
    return ink if 3 <= u <= 12 and 3 <= v <= 12 and (abs(u - v) <= 1 or abs(u + v - 15) <= 1) else grey


def icon(path):
    size = 32
    pixels = bytearray()
    for y in range(size - 1, -1, -1):
        for x in range(size):
            r, g, b = logo(x * 400 // size, y * 240 // size)
            if x in (0, size - 1) or y in (0, size - 1):
                r, g, b = 250, 250, 250
            pixels += bytes((b, g, r, 255))
    mask = b"\0" * (4 * size)
    info = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(pixels) + len(mask), 0, 0, 0, 0)
    body = info + pixels + mask
    head = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(body), 22)
    open(path, "wb").write(head + body)


bmp24("logo611.bmp", 400, 240, logo)
bmp24("tools600.bmp", 64, 16, tools)
icon("SQV.ico")
