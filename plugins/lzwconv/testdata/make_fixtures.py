#!/usr/bin/env python3
"""Makes the GIF reading fixtures of Lzwconv's tests and their expected pixels.

Pictures are drawn here and written as GIF by ImageMagick's convert (GIF87a by
rewriting the signature of a file without extensions). The expected pixels of every file
are ImageMagick's decoding of its first picture, as PAM (with alpha for transparency).
Run from this folder: python3 make_fixtures.py
"""
import random
import subprocess


def netpbm(name, w, h, pixels, alpha=None):
    with open(name, 'wb') as f:
        if alpha is None:
            f.write(b'P6\n%d %d\n255\n' % (w, h))
            f.write(bytes(pixels))
        else:
            f.write(b'P7\nWIDTH %d\nHEIGHT %d\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n' % (w, h))
            out = bytearray()
            for i in range(w * h):
                out += bytes(pixels[3 * i:3 * i + 3]) + bytes([alpha[i]])
            f.write(out)


def picture(w, h, colours, seed=None):
    rng = random.Random(seed)
    table = [((i * 37) % 256, (i * 91 + 5) % 256, (i * 53 + 7) % 256) for i in range(colours)]
    px = []
    for y in range(h):
        for x in range(w):
            i = rng.randrange(colours) if seed is not None else (x * 7 + y * 13) % colours
            px += table[i]
    return px


def convert(*args):
    subprocess.run(['convert', *args], check=True)


def main():
    netpbm('c200.ppm', 13, 7, picture(13, 7, 200))
    netpbm('c3.ppm', 13, 7, picture(13, 7, 3))
    netpbm('c16.ppm', 13, 7, picture(13, 7, 16))
    netpbm('second.ppm', 13, 7, picture(13, 7, 5))
    netpbm('noise.ppm', 96, 64, picture(96, 64, 256, seed=5))
    px = picture(13, 7, 12)
    netpbm('alpha.pam', 13, 7, px, [0 if (x + y) % 4 == 0 else 255 for y in range(7) for x in range(13)])

    convert('c200.ppm', 'plain.gif')
    convert('c16.ppm', 'old.gif')
    with open('old.gif', 'rb') as f:
        data = f.read()
    # Drop the opaque graphic-control extension: GIF87a has no extensions.
    table_end = 13 + 3 * (2 << (data[10] & 7))
    if data[table_end:table_end + 2] == b'!\xf9':
        data = data[:table_end] + data[table_end + 8:]
    assert data[table_end:table_end + 1] == b',', 'an extension would not be GIF87a'
    with open('old.gif', 'wb') as f:
        f.write(b'GIF87a' + data[6:])
    convert('c200.ppm', '-interlace', 'GIF', 'interlaced.gif')
    convert('alpha.pam', 'transparent.gif')
    convert('c16.ppm', '-set', 'comment', 'A' * 20 + 'B' * 20 + 'C' * 19 + 'D' * 21, 'comment.gif')
    convert('c16.ppm', 'second.ppm', '-loop', '0', 'anim.gif')
    convert('c3.ppm', 'four.gif')
    convert('noise.ppm', 'noise.gif')
    for name in ['plain', 'old', 'interlaced', 'transparent', 'comment', 'anim', 'four', 'noise']:
        convert(name + '.gif[0]', '-depth', '8', 'PAM:' + name + '.pam')
    subprocess.run(['rm', '-f', 'c200.ppm', 'c3.ppm', 'c16.ppm', 'second.ppm', 'noise.ppm', 'alpha.pam'],
                   check=True)


if __name__ == '__main__':
    main()
