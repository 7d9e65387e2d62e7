#!/usr/bin/env python3
"""Draws the acquisition program's icon (TW_APP_ICO): a scanner lid over a glass with a
picture on it. Run from this folder: python3 make-icon.py."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "pictures"))
import pictures  # noqa: E402

BLACK = (0, 0, 0)
p = pictures.Picture(32, 32)
p.box(2, 14, 29, 27, (0x70, 0x70, 0x78))              # the body
p.fill(4, 16, 27, 19, (0x60, 0xC0, 0xF0))             # the glass
p.box(3, 6, 28, 12, (0xD8, 0xD8, 0xE0))               # the lid, raised
p.box(9, 1, 22, 10, (0xFF, 0xFF, 0xF0))               # a picture going in
p.fill(11, 4, 20, 8, (0x40, 0xA0, 0x40))
p.fill(5, 23, 8, 25, (0x40, 0xE0, 0x40))              # the lamp
pictures.save_icon(os.path.join(os.path.dirname(os.path.abspath(__file__)), "twapp.ico"), [p])
