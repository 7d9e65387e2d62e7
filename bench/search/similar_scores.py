"""The weighted distances of the similar-picture search in numpy, over the feature blocks
that similar_score_bench exported: one reference (the first block) against all 10,000,
the same five distances and weights as simseek.dll, then the 101 lowest scores ranked.
Prints the time (best of 20) and the largest difference from the library's own scores."""
import sys
import time

import numpy as np

folder = sys.argv[1]
blocks = np.fromfile(f"{folder}/features.bin", dtype=np.uint8).reshape(-1, 708)
weights = np.fromfile(f"{folder}/weights.bin", dtype=np.float64)
library = np.fromfile(f"{folder}/scores.bin", dtype=np.float64)

# The block: count, 0, five offsets, then each feature as kind, length and its bytes.
count = int(blocks[0, :4].view(np.int32)[0])
at = 8 + 4 * count
features = []
for _ in range(count):
    kind, length = blocks[0, at:at + 8].view(np.int32)
    features.append((int(kind), blocks[:, at + 8:at + 8 + length].astype(np.int16)))
    at += 8 + int(length)


def scores(ref):
    total = np.zeros(len(blocks))
    for w, (kind, data) in zip(weights, features):
        if w == 0.0:
            continue
        gap = np.abs(data - data[ref])
        if kind == 3:  # cumulative brightness: the largest gap
            d = gap.max(axis=1) / 255.0
        elif kind == 5:  # colour layout: mean RGB distance of the cells
            cells = gap.reshape(len(blocks), -1, 3).astype(np.float64)
            d = np.sqrt((cells * cells).sum(axis=2)).sum(axis=1) / (cells.shape[1] * np.sqrt(3.0) * 255.0)
        else:  # histogram, correlogram, brightness layout: mean absolute gap
            d = gap.sum(axis=1) / 255.0 / data.shape[1]
        total += w * d
    return total


def ranked(total):
    best = np.argpartition(total[1:], 99)[:100] + 1  # the reference is listed first anyway
    return best[np.lexsort((best, total[best]))]


times = []
for _ in range(20):
    t = time.perf_counter()
    total = scores(0)
    top = ranked(total)
    times.append(time.perf_counter() - t)
best = min(times)
print(f"numpy: {len(blocks)} weighted distances and ranked 101 in {best * 1000:.2f} ms "
      f"= {len(blocks) / best:.0f} scores/s (best of 20)")
print(f"numpy: largest difference from simseek.dll's scores {np.abs(total[1:] - library[1:]).max():.3g}")
print(" ".join(f"P{i:05d}.BMP" for i in top[:2]), "... last", f"P{top[-1]:05d}.BMP")
