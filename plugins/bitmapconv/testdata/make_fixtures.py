#!/usr/bin/env python3
"""Makes the BMP reading fixtures of Bitmapconv's tests and their expected pixels.

Pictures are drawn here, written as BMP by ImageMagick's convert where it writes the
variant, or put together byte by byte where it does not (inverted and coloured 1-bit,
RLE4 and RLE8 with moves and an early end, 16-bit, top-down, a damaged colour count).
The expected pixels of every file are ImageMagick's own decoding of it, as binary PPM.
Run from this folder: python3 make_fixtures.py
"""
import struct
import subprocess

W, H = 13, 7
PAL16 = [(0, 0, 0), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255), (255, 0, 255),
         (0, 255, 255), (255, 255, 255), (192, 192, 192), (128, 0, 0), (0, 128, 0),
         (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128), (100, 100, 100)]


def ppm(name, pixels):
    with open(name, 'wb') as f:
        f.write(b'P6\n%d %d\n255\n' % (W, H))
        f.write(bytes(pixels))


def sources():
    p16, bw, c200, full = [], [], [], []
    for y in range(H):
        for x in range(W):
            p16 += PAL16[(x * 3 + y * 5) % 16]
            v = 255 if (x + 2 * y) % 3 else 0
            bw += [v, v, v]
            i = (x * 7 + y * 13) % 200
            c200 += [(i * 37) % 256, (i * 91) % 256, (i * 53 + 7) % 256]
            full += [(x * 19 + y * 3) % 256, (x * 5 + y * 40) % 256, (x * x + y * y * 3) % 256]
    ppm('src16.ppm', p16)
    ppm('srcbw.ppm', bw)
    ppm('src200.ppm', c200)
    ppm('srcfull.ppm', full)


def convert(*args):
    subprocess.run(['convert', *args], check=True)


def bmp(name, width, height, bits, table, data, compression=0, top_down=False, used=None):
    offset = 54 + len(table)
    header = struct.pack('<2sIHHI', b'BM', offset + len(data), 0, 0, offset)
    info = struct.pack('<IiiHHIIiiII', 40, width, -height if top_down else height, 1, bits,
                       compression, len(data), 2835, 2835,
                       len(table) // 4 if used is None else used, 0)
    with open(name, 'wb') as f:
        f.write(header + info + table + data)


def table(colours):
    return b''.join(struct.pack('BBBB', b, g, r, 0) for r, g, b in colours)


def rows_1bit(pixels_of):
    out = b''
    for y in range(H - 1, -1, -1):
        row = bytearray(4)
        for x in range(W):
            if pixels_of(x, y):
                row[x >> 3] |= 0x80 >> (x & 7)
        out += bytes(row)
    return out


def crafted():
    bit = lambda x, y: (x + 2 * y) % 3 != 0
    # White first, black second: the bits are the other way round.
    bmp('bw_inverted.bmp', W, H, 1, table([(255, 255, 255), (0, 0, 0)]),
        rows_1bit(lambda x, y: not bit(x, y)))
    bmp('redblue.bmp', W, H, 1, table([(255, 0, 0), (0, 0, 255)]), rows_1bit(bit))
    # RLE4: runs, odd and even literals, a row ended early and a move within a row.
    # (Moves to later rows and an early end of the picture are tested in the unit tests:
    # ImageMagick refuses those files.)
    rle4 = bytes([
        5, 0x12, 0, 3, 0x34, 0x50, 0, 0,             # row 0: 1 2 1 2 1 3 4 5, the rest 0
        4, 0x67, 0, 2, 3, 0, 6, 0x89, 0, 0,          # row 1: 6 7 6 7, 3 zeros, 8 9 8 9 8 9
        13, 0x0F, 0, 0,                              # row 2
        0, 5, 0xAB, 0xCD, 0xE0, 0, 8, 0x33, 0, 0,    # row 3: A B C D E, 3 3 3 3 3 3 3 3
        13, 0xF1, 0, 0,                              # row 4
        0, 13, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xD0, 0, 0, 0,  # row 5: 13-pixel literal
        2, 0x44, 11, 0x55, 0, 0,                     # row 6
        0, 1])
    bmp('rle4.bmp', W, H, 4, table(PAL16), rle4, compression=2)
    pal = [(i * 7 % 256, i * 13 % 256, i * 29 % 256) for i in range(256)]
    rle8 = bytes([
        13, 200, 0, 0,
        0, 5, 1, 2, 3, 4, 5, 0, 3, 9, 0, 0,
        0, 3, 10, 11, 12, 0, 0, 2, 4, 0, 2, 77, 0, 0,
        4, 100, 0, 0,
        1, 1, 1, 2, 1, 3, 10, 4, 0, 0,
        0, 4, 255, 254, 253, 252, 9, 251, 0, 0,
        255 - 242, 33, 0, 0,
        0, 1])
    bmp('rle8.bmp', W, H, 8, table(pal), rle8, compression=1)
    # 16 bits, 5-5-5, uncompressed.
    data = b''
    for y in range(H - 1, -1, -1):
        row = b''
        for x in range(W):
            r, g, b = (x * 19 + y * 3) % 32, (x * 5 + y * 4) % 32, (x * x + y) % 32
            row += struct.pack('<H', (r << 10) | (g << 5) | b)
        data += row + b'\0' * (-len(row) % 4)
    bmp('rgb555.bmp', W, H, 16, b'', data)
    # Top-down: the same 24-bit rows stored the other way round.
    with open('full.bmp', 'rb') as f:
        d = f.read()
    stride = (W * 3 + 3) & ~3
    rows = [d[54 + i * stride:54 + (i + 1) * stride] for i in range(H)]
    bmp('full_topdown.bmp', W, H, 24, b'', b''.join(reversed(rows)), top_down=True)
    with open('p16.bmp', 'rb') as f:
        d = bytearray(f.read())
    # A colour count far beyond what the file holds.
    d[46:50] = struct.pack('<I', 0xFFFFFFFF)
    with open('p16_clrused.bmp', 'wb') as f:
        f.write(d)


def main():
    sources()
    convert('srcbw.ppm', '-type', 'bilevel', 'BMP3:bw.bmp')
    convert('srcbw.ppm', '-type', 'bilevel', 'BMP2:os2_bw.bmp')
    convert('src16.ppm', '-type', 'palette', 'BMP3:p16.bmp')
    convert('src16.ppm', '-type', 'palette', 'BMP2:os2_16.bmp')
    convert('src200.ppm', '-type', 'palette', '-compress', 'None', 'BMP3:p200.bmp')
    convert('src200.ppm', '-type', 'palette', '-compress', 'RLE', 'BMP3:p200_rle.bmp')
    convert('src200.ppm', '-type', 'palette', 'BMP2:os2_200.bmp')
    convert('srcfull.ppm', 'BMP3:full.bmp')
    convert('srcfull.ppm', 'BMP2:os2_full.bmp')
    convert('srcfull.ppm', 'BMP:full_v5.bmp')
    crafted()
    for name in ['bw', 'os2_bw', 'bw_inverted', 'redblue', 'p16', 'os2_16', 'rle4', 'p200',
                 'p200_rle', 'os2_200', 'rle8', 'rgb555', 'full', 'os2_full', 'full_v5',
                 'full_topdown']:
        convert(name + '.bmp', '-depth', '8', 'ppm:' + name + '.ppm')
    for name in ['src16', 'srcbw', 'src200', 'srcfull']:
        subprocess.run(['rm', '-f', name + '.ppm'], check=True)


if __name__ == '__main__':
    main()
