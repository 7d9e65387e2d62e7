#!/usr/bin/env python3
"""Draws the movie plug-ins' preview mark, icon 101 (MovieIcon.ico); run from this folder:
python3 make_movie_icon.py.

A strip of film across the corner of a movie's preview: a black band with white sprocket holes
above and below a slate-blue picture window that holds a white play triangle; around the strip
the preview shows through. One 32 x 32 image, 24 bits with its mask.
"""
import os
import struct

SIZE = 32
BLACK = (24, 24, 24)
HOLE = (255, 255, 255)
WINDOW = (70, 96, 140)
PLAY = (255, 255, 255)


def pixel(x, y):
    """The mark's colour at (x, y), top row first; None where the preview shows through."""
    if not (1 <= x <= 30 and 5 <= y <= 26):
        return None
    if (6 <= y <= 7 or 24 <= y <= 25) and (x - 3) % 5 < 3 and 3 <= x <= 28:
        return HOLE
    if 10 <= y <= 21 and 4 <= x <= 27:
        # The play triangle: from (12, 11) and (12, 20) to (21, 15.5).
        if 12 <= x <= 21 and abs(y - 15.5) <= (21 - x) * 4.5 / 9:
            return PLAY
        return WINDOW
    return BLACK


def icon():
    colour = bytearray()
    mask = bytearray()
    for y in reversed(range(SIZE)):  # rows bottom first
        bits = 0
        for x in range(SIZE):
            c = pixel(x, y)
            if c is None:
                colour += bytes((0, 0, 0))
                bits |= 1 << (31 - x)
            else:
                colour += bytes((c[2], c[1], c[0]))
        mask += struct.pack(">I", bits)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, 2 * SIZE, 1, 24, 0, len(colour) + len(mask), 0, 0, 0, 0)
    image = header + bytes(colour) + bytes(mask)
    directory = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 1, 24, len(image), 22)
    return directory + image


if __name__ == "__main__":
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "MovieIcon.ico"), "wb") as out:
        out.write(icon())
