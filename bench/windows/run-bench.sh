#!/usr/bin/env bash
# Runs the album windows' benchmarks under Wine, then natively times Python's configparser
# writing the same "PHXTREE.INI" (its sections and keys as the program wrote them, code page
# 932) and ImageMagick's montage making the same 1,000-cell thumbnail sheet from the same
# thumbnails (one thread, as the program draws on one), and `cp` and `mv` copying the 200
# camera photos to another folder and moving them there and back, and prints the ratios.
# Usage: bench/windows/run-bench.sh [build folder [benchmark options]]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
shift $(( $# > 0 ? 1 : 0 ))
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
results="$work/results.json"
photos=$("$root/bench/make-photos.sh")
mkdir -p "$work/thumbs"
# The benchmark opens windows: without a display, a virtual one.
. "$root/tools/virtual-display.sh"
trap 'rm -rf "$work"; WINEPREFIX="$build/wineprefix" wineserver -k 2>/dev/null; suite_stop_virtual_display' EXIT
suite_virtual_display 361 390
PHX_BENCH_THUMBS="Z:$(echo "$work/thumbs" | tr '/' '\\')" \
PHX_BENCH_TREE="Z:$(echo "$work/PHXTREE.INI" | tr '/' '\\')" \
PHX_BENCH_PHOTOS="Z:$(echo "$photos" | tr '/' '\\')" \
  "$root/tools/wine-run.sh" "$build/wineprefix" "$build/tests/windows_bench.exe" \
  --benchmark_counters_tabular=true --benchmark_out="Z:$(echo "$results" | tr '/' '\\')" \
  --benchmark_out_format=json "$@"
python3 - "$results" "$work/PHXTREE.INI" "$work/py.ini" "$work/thumbs" "$photos" "$work" <<'PY'
import configparser, glob, json, os, subprocess, sys, time
runs = {b['name']: b for b in json.load(open(sys.argv[1]))['benchmarks']}
def ms(name):
    b = runs[name]
    return b['real_time'] * {'ms': 1, 'us': 1e-3, 'ns': 1e-6, 's': 1e3}[b['time_unit']]
b = runs['BM_RebuildGroupTreeIndex1000Albums']
ours = b['real_time'] * {'ms': 1, 'us': 1e-3, 'ns': 1e-6, 's': 1e3}[b['time_unit']]
source = configparser.ConfigParser(interpolation=None, strict=False)
source.optionxform = str
source.read(sys.argv[2], encoding='cp932')
sections = [(s, list(source[s].items())) for s in source.sections()]
keys = sum(len(k) for _, k in sections)
times = []
for _ in range(20):
    start = time.perf_counter()
    out = configparser.ConfigParser(interpolation=None)
    out.optionxform = str
    for name, items in sections:
        out[name] = dict(items)
    with open(sys.argv[3], 'w', encoding='cp932') as f:
        out.write(f)
    times.append((time.perf_counter() - start) * 1000)
py = sorted(times)[len(times) // 2]
print(f"PHXTREE.INI of {len(sections)} sections, {keys} keys: rebuilt in {ours:.1f} ms under Wine; "
      f"configparser writes it in {py:.1f} ms; ratio {ours / py:.1f}")
open_ms = ms('BM_OpenAlbumWindowOf10000ToFirstPaint')
page = runs['BM_PageThrough10000']
print(f"album window of 10,000 entries: first paint after {open_ms:.0f} ms; paging through "
      f"{page['pages']:.0f} pages took {ms('BM_PageThrough10000'):.0f} ms ({page['pages_per_s']:.1f} pages/s)")
sheet = runs['BM_ThumbnailSheetOf1000/iterations:3']
cols, cw, ch = int(sheet['columns']), int(sheet['cell_width']), int(sheet['cell_height'])
thumbs = sorted(glob.glob(os.path.join(sys.argv[4], 't*.bmp')))
times = []
for _ in range(3):
    start = time.perf_counter()
    subprocess.run(['montage', '-limit', 'thread', '1', *thumbs, '-tile', f'{cols}x',
                    '-geometry', f'{cw}x{ch}+0+0>', '-background', 'white',
                    os.path.join(sys.argv[4], 'montage.bmp')], check=True)
    times.append((time.perf_counter() - start) * 1000)
mont = sorted(times)[1]
sheet_ms = ms('BM_ThumbnailSheetOf1000/iterations:3')
print(f"thumbnail sheet of {len(thumbs)} cells ({cols} x {cw} by {ch} pixels): {sheet_ms:.0f} ms under Wine; "
      f"montage {mont:.0f} ms; ratio {sheet_ms / mont:.2f}")
# The photo transfers beside cp and mv of the same 200 files (mv within one file system only
# renames; the program's move copies each file and deletes its source).
photos, work = sys.argv[5], sys.argv[6]
names = [f'P{i:04d}.JPG' for i in range(200)]
there, back = os.path.join(work, 'there'), os.path.join(work, 'back')
def median(f, n=3):
    times = []
    for _ in range(n):
        times.append(f())
    return sorted(times)[n // 2]
def cp():
    shutil.rmtree(there, ignore_errors=True)
    os.makedirs(there)
    start = time.perf_counter()
    subprocess.run(['cp', *[os.path.join(photos, n) for n in names], there], check=True)
    return (time.perf_counter() - start) * 1000
def mv():
    shutil.rmtree(back, ignore_errors=True)
    os.makedirs(back)
    start = time.perf_counter()
    subprocess.run(['mv', *[os.path.join(there, n) for n in names], back], check=True)
    subprocess.run(['mv', *[os.path.join(back, n) for n in names], there], check=True)
    return (time.perf_counter() - start) * 1000
import shutil
cp_ms = median(cp)
mv_ms = median(mv)
copy_ms = ms('BM_CopyTwoHundredPhotosToAnotherFolderAlbum/iterations:2')
move_ms = ms('BM_MoveTwoHundredPhotosThereAndBack/iterations:2')
print(f"200 camera photos copied to another folder album: {copy_ms:.0f} ms under Wine; cp {cp_ms:.0f} ms; "
      f"ratio {copy_ms / cp_ms:.1f}")
print(f"moved there and back: {move_ms:.0f} ms under Wine; mv there and back {mv_ms:.0f} ms; "
      f"ratio {move_ms / mv_ms:.1f}")
PY
