#!/usr/bin/env python3
"""Compares ImageMagick's decoding (X.im.pam) of every written file X with the pixels
expected of it (X.pam). Fully transparent pixels compare by their alpha only."""
import glob
import sys


def read_pam(path):
    data = open(path, 'rb').read()
    end = data.index(b'ENDHDR\n') + 7
    header = dict(line.split(b' ', 1) for line in data[:end].split(b'\n')[1:-2] if b' ' in line)
    w, h, depth = int(header[b'WIDTH']), int(header[b'HEIGHT']), int(header[b'DEPTH'])
    px = data[end:end + w * h * depth]
    out = []
    for i in range(w * h):
        s = px[i * depth:(i + 1) * depth]
        if depth == 1:
            out.append((s[0], s[0], s[0], 255))
        elif depth == 2:
            out.append((s[0], s[0], s[0], s[1]))
        elif depth == 3:
            out.append((s[0], s[1], s[2], 255))
        else:
            out.append(tuple(s))
    return w, h, out


def main():
    folder = sys.argv[1]
    failures = 0
    expected_files = sorted(p for p in glob.glob(folder + '/*.pam') if not p.endswith('.im.pam'))
    for expected_path in expected_files:
        written = expected_path[:-4]
        ew, eh, e = read_pam(expected_path)
        aw, ah, a = read_pam(written + '.im.pam')
        if (ew, eh) != (aw, ah):
            print('%s: size %dx%d, expected %dx%d' % (written, aw, ah, ew, eh))
            failures += 1
            continue
        for i, (pe, pa) in enumerate(zip(e, a)):
            if (pe[3] == 0) != (pa[3] == 0) or (pe[3] != 0 and pe[:3] != pa[:3]):
                print('%s: pixel (%d, %d) is %s, expected %s' % (written, i % ew, i // ew, pa, pe))
                failures += 1
                break
    print('%d files compared, %d differ' % (len(expected_files), failures))
    return 1 if failures or not expected_files else 0


if __name__ == '__main__':
    sys.exit(main())
