#!/usr/bin/env bash
# Mosaro's engine against Hugin on the same photos, in the same minute: the engine's driver
# (under Wine) makes side x side 4000 x 3000 JPEG views of a synthetic scene, loads them
# through the JPEG plug-in, composes, renders at a long side of 1600 and writes a BMP;
# natively Hugin's command-line tools (pto_gen, cpfind --multirow, autooptimiser -a -m -l -s,
# pano_modify, nona) and enblend make the same picture from the same files. Prints both
# times, their ratio, and both placement errors against the cameras (pixels in the
# 4000-pixel photos, at points that two side neighbours both see; Hugin's through
# pano_trafo), and the same for the picture alone: the engine's render against nona and
# enblend; last, smooth crops at 2400 and 4000 pixels beside the panorama tools. Usage: bench/mosaro/run-bench.sh [build folder] [side (2 or 4)]
# Hugin's tools come from the Debian packages hugin-tools and enblend: when they are missing
# they are installed here (as tools/setup.sh installs the suite's packages, so as root or
# through sudo); where that is not allowed the command is named and the run stops.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
side=${2:-2}

need="pto_gen cpfind autooptimiser pano_modify nona pano_trafo enblend"
missing=$(for t in $need; do command -v "$t" >/dev/null || echo "$t"; done | xargs)
if [ -n "$missing" ]; then
  install="apt-get install -y --no-install-recommends hugin-tools enblend"
  SUDO=""
  [ "$(id -u)" = 0 ] || SUDO="sudo -n"
  if [ -z "$SUDO" ] || sudo -n true 2>/dev/null; then
    echo "run-bench: installing hugin-tools and enblend (missing: $missing)"
    if ! { $SUDO apt-get update -qq && DEBIAN_FRONTEND=noninteractive $SUDO $install -qq >/dev/null; }; then
      echo "run-bench: the installation failed; install them with: sudo $install" >&2
      exit 1
    fi
  else
    echo "run-bench: Hugin's tools are missing ($missing); install them with: sudo $install" >&2
    exit 1
  fi
fi
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
work="$build/tests/TMP/mosaro$side"
mkdir -p "$work"
now() { date +%s%N; }
ms() { echo $(( ($2 - $1) / 1000000 )); }
# The processor time (user and system) of the programs this script has run and waited for,
# in ms: on a shared machine it changes less with the load than the wall time does.
tick=$(getconf CLK_TCK)
cpu() { awk -v t="$tick" '{ printf "%d", ($16 + $17) * 1000 / t }' "/proc/$$/stat"; }

load=$(cut -d' ' -f1-3 /proc/loadavg)
t0=$(now)
out=$(cd "$build/tests" && "$root/tools/wine-run.sh" "$build/wineprefix" ./mosaro_bench.exe "$side" "TMP\\mosaro$side" 2>/dev/null | tr -d '\r')
t1=$(now)
echo "$out"
engine_ms=$(echo "$out" | awk '/^load_ms/ { print $2 + $4 + $6 + $12 }')

# Hugin, natively, on the same files. Its OpenMP threads wait for work without spinning:
# spinning threads on a machine shared with other work made enblend take minutes instead
# of seconds.
export OMP_WAIT_POLICY=passive
hugin="$work/hugin"
rm -rf "$hugin" && mkdir -p "$hugin"
cd "$hugin"
h0=$(now) c0=$(cpu)
pto_gen -f 50 -o p.pto "$work"/view*.jpg >/dev/null 2>&1
h1=$(now) c1=$(cpu)
cpfind --multirow -o p.pto p.pto >/dev/null 2>&1
h2=$(now) c2=$(cpu)
autooptimiser -a -m -l -s -o p.pto p.pto >/dev/null 2>&1
h3=$(now) c3=$(cpu)
pano_modify --canvas=AUTO --crop=AUTO -o p.pto p.pto >/dev/null 2>&1
# The same long side as the engine's picture.
size=$(awk '/^p / { for (i = 2; i <= NF; i++) { if ($i ~ /^w/) w = substr($i, 2); if ($i ~ /^h/) h = substr($i, 2) } } END { print w, h }' p.pto)
read -r w h <<<"$size"
scale=$(awk -v w="$w" -v h="$h" 'BEGIN { m = w > h ? w : h; printf "%d", 1600 * 100 / m }')
pano_modify --canvas="${scale}%" --crop=AUTO -o p.pto p.pto >/dev/null 2>&1
h4=$(now) c4=$(cpu)
nona -m TIFF_m -o part p.pto >/dev/null 2>&1
h5=$(now) c5=$(cpu)
enblend -o hugin.tif part*.tif >/dev/null 2>&1
h6=$(now) c6=$(cpu)
hugin_ms=$(ms "$h0" "$h6")

# Hugin's placement error: B's pixel through the panorama into A, against the truth.
herr=$(while read -r a b bx by tx ty; do
  pano=$(echo "$bx $by" | pano_trafo p.pto "$b" 2>/dev/null)
  ina=$(echo "$pano" | pano_trafo -r p.pto "$a" 2>/dev/null)
  echo "$ina $tx $ty"
done <"$work/pairs.txt" | awk '{ d = sqrt(($1 - $3)^2 + ($2 - $4)^2); s += d; if (d > m) m = d; n++ }
  END { if (n) printf "mean %.2f worst %.2f over %d pairs", s / n, m, n }')

# The engine's stages: wall time, and the processor time of all its threads beside it.
echo "load average before the run: $load"
printf '\n%-28s %10s %10s %10s %10s\n' stage engine_ms engine_cpu hugin_ms hugin_cpu
echo "$out" | awk '/^load_ms/ { split($0, w) } /^cpu_ms/ { split($0, c) }
  END { printf "%-28s %10s %10s\n%-28s %10s %10s\n%-28s %10s %10s\n%-28s %10s\n%-28s %10s\n%-28s %10s %10s\n",
          "load (JPEG)", w[2], c[3], "features", w[4], c[5], "compose", w[6], c[7],
          "  search + tie points", w[8], "  refinement", w[10], "render 1600", w[12], c[9] }'
step=("pto_gen" "cpfind --multirow" "autooptimiser -a -m -l -s" "pano_modify" "nona" "enblend")
h=("$h0" "$h1" "$h2" "$h3" "$h4" "$h5" "$h6") c=("$c0" "$c1" "$c2" "$c3" "$c4" "$c5" "$c6")
for i in 0 1 2 3 4 5; do
  printf '%-28s %10s %10s %10s %10s\n' "${step[$i]}" - - "$(ms "${h[$i]}" "${h[$i + 1]}")" $((c[i + 1] - c[i]))
done
engine_cpu=$(echo "$out" | awk '/^cpu_ms/ { print $3 + $5 + $7 + $9 }')
printf '%-28s %10s %10s %10s %10s\n' "total" "$engine_ms" "$engine_cpu" "$hugin_ms" $((c6 - c0))
render_ms=$(echo "$out" | awk '/^load_ms/ { print $12 }')
blend_ms=$(ms "$h4" "$h6")
awk -v e="$engine_ms" -v h="$hugin_ms" -v ec="$engine_cpu" -v hc=$((c6 - c0)) \
  'BEGIN { printf "engine/hugin time ratio %.2f (whole run; processor time %.2f)\n", e / h, ec / hc }'
awk -v e="$render_ms" -v h="$blend_ms" 'BEGIN { printf "engine/hugin time ratio %.2f (render %d ms against nona + enblend %d ms)\n", e / h, e, h }'
echo "$out" | awk '/^compose_view/ { printf "compose view: %s ms at zoom %s in %s steps, floor (one copy of the picture) %s ms\n", $7, $3, $5, $9 }'
echo "engine placement error: $(echo "$out" | sed -n 's/^placement_error_px //p')"
echo "hugin placement error:  $herr"
echo "(engine wall time under Wine, photo making included: $(ms "$t0" "$t1") ms)"

# Smooth crops beside the panorama tools: a plasma scene (ImageMagick's convert) cut into
# crops of one row, at 2400 pixels a side (four, 1200 apart) and at 4000 × 3000 (three of a
# softer scene, 2400 apart): the pairs each joins and the placement error at the middle of
# each overlap against the crops' true places (the panorama tools' pairs: side neighbours
# with three control points or more). The crops of one flat picture differ by a shift, which
# a turning camera only approaches as its view narrows: the tools' lens is given a view of
# 1° (a focal length 57 times the width, within a tenth of a pixel of a shift over these
# overlaps); a 50° lens would bend each shift into a turn of 26° to 31°, and the tools'
# error would be that lens's, not their placement's.
if command -v convert >/dev/null; then
  printf '\n%-24s %14s %22s %14s %22s %20s\n' "smooth crops" engine_joined engine_error hugin_pairs hugin_error \
    hugin_stray_points
  for set in "2400 2400 6000 2400 1200 4 0" "4000 4000 9000 3000 2400 3 2"; do
    read -r name cw sw sh step count blur <<<"$set"
    dir="$build/tests/TMP/smooth$name"
    rm -rf "$dir" && mkdir -p "$dir"
    convert -seed 3 -size "${sw}x${sh}" plasma:fractal -blur "0x$blur" "$dir/scene.png"
    : >"$dir/cameras.txt"
    for ((i = 0; i < count; i++)); do
      convert "$dir/scene.png" -crop "${cw}x${sh}+$((i * step))+0" +repage -quality 92 "$dir/crop$i.jpg"
      echo "crop$i.jpg $((i * step)) 0" >>"$dir/cameras.txt"
    done
    rm "$dir/scene.png"
    res=$(cd "$build/tests" && "$root/tools/wine-run.sh" "$build/wineprefix" ./mosaro_bench.exe compose "TMP\\smooth$name" 2>/dev/null | tr -d '\r')
    ejoined=$(echo "$res" | awk '/^photos/ { print $4 " of " $2 }')
    eerr=$(echo "$res" | sed -n 's/^placement_error_px mean \([^ ]*\) worst \([^ ]*\).*/mean \1 worst \2/p')
    (cd "$dir" && pto_gen -f 1 -o p.pto crop*.jpg >/dev/null 2>&1 && cpfind --multirow -o p.pto p.pto >/dev/null 2>&1 &&
      autooptimiser -a -m -l -s -o p.pto p.pto >/dev/null 2>&1) || true
    hpairs=$(awk '/^c / { split($2, a, "n"); split($3, b, "N"); d = a[2] - b[2]; if (d == 1 || d == -1) n[a[2] < b[2] ? a[2] : b[2]]++ }
      END { for (k in n) if (n[k] >= 3) j++; printf "%d", j }' "$dir/p.pto")
    herr=$(for ((i = 0; i + 1 < count; i++)); do
      mid=$(( i * step + step / 2 + cw / 2 ))
      for ab in "$i $((i + 1))" "$((i + 1)) $i"; do
        read -r a b <<<"$ab"
        pano=$(echo "$(( mid - b * step )) $(( sh / 2 ))" | pano_trafo "$dir/p.pto" "$b" 2>/dev/null)
        ina=$(echo "$pano" | pano_trafo -r "$dir/p.pto" "$a" 2>/dev/null)
        echo "$ina $(( mid - a * step )) $(( sh / 2 ))"
      done
    done | awk 'NF == 4 { d = sqrt(($1 - $3)^2 + ($2 - $4)^2); s += d; if (d > m) m = d; n++ }
      END { if (n) printf "mean %.2f worst %.2f", s / n, m }')
    # Control points the tools set between crops that do not overlap at all: each is a false
    # match, and it pulls their placement as much as a true one does.
    hstray=$(awk '/^c / { split($2, a, "n"); split($3, b, "N"); d = a[2] - b[2]; if (d > 1 || d < -1) n++ }
      END { printf "%d", n }' "$dir/p.pto")
    printf '%-24s %14s %22s %14s %22s %20s\n' "$name ($count crops)" "$ejoined" "$eerr" "$hpairs of $((count - 1))" \
      "$herr" "$hstray"
  done
fi
