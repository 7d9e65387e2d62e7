#!/usr/bin/env python3
# Draws bitmap 461, the photo import dialog's picture: a 32 x 32 camera beside the photo
# card it fills, on the light grey (192, 192, 192) that the image list makes transparent.
# 24-bit bottom-up BMP, written without any imaging library.
import struct
import sys

W = H = 32
GREY = (192, 192, 192)
px = [[GREY for _ in range(W)] for _ in range(H)]


def rect(x0, y0, x1, y1, c):
    for y in range(y0, y1):
        for x in range(x0, x1):
            px[y][x] = c


def frame(x0, y0, x1, y1, c):
    for x in range(x0, x1):
        px[y0][x] = c
        px[y1 - 1][x] = c
    for y in range(y0, y1):
        px[y][x0] = c
        px[y][x1 - 1] = c


def disc(cx, cy, r, c):
    for y in range(H):
        for x in range(W):
            if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                px[y][x] = c


BLACK = (0, 0, 0)
BODY = (64, 64, 72)
TOP = (96, 96, 104)
LENS = (40, 80, 160)
GLASS = (150, 200, 240)
CARD = (240, 240, 230)
PHOTO = (70, 150, 90)
SKY = (120, 180, 230)

# The photo card, leaning out behind the camera at the top right.
rect(17, 2, 30, 14, CARD)
rect(19, 4, 28, 12, SKY)
rect(19, 8, 28, 12, PHOTO)
frame(17, 2, 30, 14, BLACK)
# The camera: body, top with the shutter button, lens.
rect(2, 12, 28, 29, BODY)
rect(6, 9, 14, 12, TOP)
rect(22, 10, 26, 12, (200, 40, 40))
frame(2, 12, 28, 29, BLACK)
disc(14, 20, 6, BLACK)
disc(14, 20, 5, LENS)
disc(13, 19, 2, GLASS)

out = sys.argv[1] if len(sys.argv) > 1 else "bmp461.bmp"
row = W * 3
pad = (4 - row % 4) % 4
data = b"".join(bytes(v for p in px[y] for v in (p[2], p[1], p[0])) + b"\0" * pad for y in range(H - 1, -1, -1))
header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
info = struct.pack("<IiiHHIIiiII", 40, W, H, 1, 24, 0, len(data), 2835, 2835, 0, 0)
with open(out, "wb") as f:
    f.write(header + info + data)
