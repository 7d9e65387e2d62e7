#!/usr/bin/env python3
"""Writes the expected single-character folds of width, case and kana, taken from Python's
unicodedata rather than from the library's own tables, so that the test program catches a
slip in the tables. Usage: make_fold_oracle.py <output .inc>"""
import sys
import unicodedata

WIDTH, CASE, HALF_KANA, HIRAGANA = 0x4, 0x8, 0x10, 0x20
rows = []

# Full-width forms by their compatibility decomposition.
to_full = {}
for code in range(0xFF01, 0xFF5F):
    to_full[unicodedata.normalize("NFKC", chr(code))] = chr(code)
exceptions = {" ": "\u3000", '"': "\u201D", "'": "\u2019", "\\": "\uFFE5", "~": "\uFFE3"}

def full(c):
    return exceptions.get(c) or to_full[c]

for code in range(0x20, 0x7F):
    c = chr(code)
    rows.append((WIDTH, c, full(c)))
    if c.isalpha():
        rows.append((CASE, c, c.upper()))
        rows.append((WIDTH | CASE, c, full(c.upper())))
        rows.append((WIDTH | CASE, full(c), full(c.upper())))
        rows.append((CASE, full(c), full(c.upper())))
        rows.append((WIDTH, full(c), full(c)))

# Greek and Cyrillic lower case: the simple upper-case mapping; final sigma and U+0450 stay.
for code in list(range(0x3B1, 0x3CA)) + list(range(0x430, 0x452)):
    c = chr(code)
    keep = code in (0x3C2, 0x450)
    rows.append((CASE, c, c if keep else c.upper()))
    rows.append((0, c, c))

# Hiragana to katakana by character name.
for code in range(0x3041, 0x3094):
    c = chr(code)
    name = unicodedata.name(c)
    rows.append((HIRAGANA, c, unicodedata.lookup(name.replace("HIRAGANA", "KATAKANA"))))
    rows.append((0, c, c))

# Half-width katakana by their compatibility mapping.
for code in [0xFF66] + list(range(0xFF71, 0xFF9E)):
    c = chr(code)
    rows.append((HALF_KANA, c, unicodedata.normalize("NFKC", c)))
    rows.append((0, c, c))

with open(sys.argv[1], "w", encoding="ascii") as out:
    out.write("// Generated at build time by make_fold_oracle.py.\n")
    for flags, source, folded in rows:
        assert len(folded) == 1
        out.write("{0x%X, 0x%04X, 0x%04X},\n" % (flags, ord(source), ord(folded)))
