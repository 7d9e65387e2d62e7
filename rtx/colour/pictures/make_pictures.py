#!/usr/bin/env python3
"""Draws the colour tools' pictures as 24-bit BMP files.

Run from this folder: python3 make_pictures.py. The pictures are drawn dot by dot with the
shared primitives of tools/pictures/pictures.py on the light grey (0xC0C0C0) ground that the
program treats as transparent.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tools", "pictures"))
from pictures import Picture, BLACK  # noqa: E402


def reverse_arrows():
    """The gradation page's reverse button (5696): an arrow to the right above an arrow to
    the left, 11 x 15 dots."""
    p = Picture(11, 15)
    for x in range(1, 10):
        p.dot(x, 4, BLACK)
        p.dot(x, 10, BLACK)
    for d in (1, 2):  # the heads
        for y in (4 - d, 4 + d):
            p.dot(9 - d, y, BLACK)
        for y in (10 - d, 10 + d):
            p.dot(1 + d, y, BLACK)
    return p


if __name__ == "__main__":
    os.chdir(os.path.dirname(os.path.abspath(__file__)))
    reverse_arrows().save("grad5696.bmp")
