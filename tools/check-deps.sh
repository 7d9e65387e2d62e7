#!/usr/bin/env bash
# Checks that dependencies point one way: the shared framework includes no program's
# header (nothing of rtx/ or phx/), the plug-ins include no host's header (nothing of
# phx/ or rtx/), and neither program includes the other's (what both use lives below
# both). An include counts when it names such a path, when it reaches one relative
# to the including file, or when the header it names exists only there (an include folder
# added behind the check's back). Inside each program the folders form layers, listed
# below from the lowest up: a file includes nothing from a folder of a higher layer, so the
# include graph drawn folder by folder runs one way, as the library links do. Each offence
# is printed as "file:line: include"; the check fails when there is any.
# Usage: tools/check-deps.sh [source tree]
set -euo pipefail
root=$(cd "${1:-$(dirname "$0")/..}" && pwd)
cd "$root"

offences=0

# check <folder> <forbidden folder>...
check() {
  local dir=$1
  shift
  if [ ! -d "$dir" ]; then
    echo "check-deps: the folder $dir is missing" >&2
    offences=$((offences + 1))
    return
  fi
  local forbidden=("$@")
  local present=()
  local f
  for f in "${forbidden[@]}"; do [ -d "$f" ] && present+=("$f"); done
  # Headers that live in the forbidden folders, by every tail of their path, for includes
  # that name only their tail.
  local -A owned=()
  local h tail
  if [ ${#present[@]} -gt 0 ]; then
    while IFS= read -r h; do
      tail=$h
      while :; do
        owned[$tail]=1
        [[ $tail == */* ]] || break
        tail=${tail#*/}
      done
    done < <(find "${present[@]}" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.inl' \))
  fi

  local file line number text path resolved bad
  while IFS= read -r line; do
    file=${line%%:*}
    line=${line#*:}
    number=${line%%:*}
    text=${line#*:}
    # The included name between quotes or angle brackets.
    if [[ $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*[\"\<]([^\"\>]+)[\"\>] ]]; then
      path=${BASH_REMATCH[1]}
    else
      continue
    fi
    bad=""
    resolved=""
    if [ -e "${file%/*}/$path" ]; then
      resolved=${file%/*}/$path
    elif [ -e "$path" ]; then
      resolved=$path
    fi
    if [[ $resolved == *..* ]]; then
      resolved=$(realpath -m --relative-to="$root" "$resolved")
    fi
    for f in "${forbidden[@]}"; do
      case "$path" in "$f"/* | */"$f"/*) bad=1 ;; esac
      case "$resolved" in "$f"/*) bad=1 ;; esac
    done
    # A quoted name found nowhere else but in a forbidden folder.
    if [ -z "$bad" ] && [ -z "$resolved" ] && [[ $text == *\"* ]] && [ -n "${owned[$path]:-}" ]; then
      bad=1
    fi
    if [ -n "$bad" ]; then
      echo "$file:$number: ${text#"${text%%[![:space:]]*}"}"
      offences=$((offences + 1))
    fi
  done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include' "$dir" \
             --include='*.h' --include='*.hpp' --include='*.inl' --include='*.c' \
             --include='*.cc' --include='*.cpp' --include='*.rc' --include='*.rc2' | sort -t: -k1,1 -s)
}

# layers <program folder> <layer>...
# Each layer is one folder below the program folder, or several joined by "+" that may
# include each other (their libraries are still interleaved). A file belongs to the longest
# listed folder that holds it; a folder not listed belongs to the nearest listed one above
# it, and a file that belongs to none is an offence, so a new folder is placed on purpose.
layers() {
  local top=$1
  shift
  local -A rank=()
  local i=0 layer f
  for layer in "$@"; do
    i=$((i + 1))
    for f in ${layer//+/ }; do
      [ -d "$top/$f" ] || { echo "check-deps: the folder $top/$f is missing" >&2; offences=$((offences + 1)); }
      rank[$top/$f]=$i
    done
  done
  # The folder rank of a path (into "found"): its longest listed folder, 0 for none.
  local found
  folder_rank() {
    local d=${1%/*}
    found=0
    while [ -n "$d" ]; do
      if [ -n "${rank[$d]:-}" ]; then found=${rank[$d]}; return; fi
      [[ $d == */* ]] || break
      d=${d%/*}
    done
  }
  local line file number text path resolved from to
  local -A seen=()
  while IFS= read -r line; do
    file=${line%%:*}
    line=${line#*:}
    number=${line%%:*}
    text=${line#*:}
    if [ -z "${seen[$file]:-}" ]; then
      folder_rank "$file"
      seen[$file]=$found
      if [ "${seen[$file]}" = 0 ]; then
        echo "$file: in no layer of $top"
        offences=$((offences + 1))
      fi
    fi
    from=${seen[$file]}
    [[ $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([^\"]+)\" ]] || continue
    path=${BASH_REMATCH[1]}
    if [ -e "${file%/*}/$path" ]; then
      resolved=${file%/*}/$path
      [[ $resolved == *..* ]] && resolved=$(realpath -m --relative-to="$root" "$resolved")
    elif [ -e "$path" ]; then
      resolved=$path
    else
      continue
    fi
    [[ $resolved == "$top"/* ]] || continue
    folder_rank "$resolved"
    to=$found
    if [ "$to" -gt "$from" ]; then
      echo "$file:$number: ${text#"${text%%[![:space:]]*}"} (a higher layer)"
      offences=$((offences + 1))
    fi
  done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include' "$top" \
             --include='*.h' --include='*.hpp' --include='*.inl' --include='*.c' \
             --include='*.cc' --include='*.cpp' --include='*.rc' --include='*.rc2' | sort -t: -k1,1 -s)
}

check framework rtx phx
check plugins phx rtx
check albumtree phx rtx mosaro
check rtx phx
check design01 phx rtx
check phxcdr phx rtx
check rtxtwio phx rtx
check phx rtx

# The album program: its answers to the framework, the imaging (the picture record and the
# converters below the parts and pictures), the core (base library, catalog, settings
# records), the controls (bars, screen design, group pickers, dialog toolkit), the search,
# the album windows, printing, the slide show (its engine below it), the dialogs over them,
# the output and exchange, the slide-show settings sheet and movie, the viewers and panels,
# the one-point guide, and the program. (The base records, streams and the slide show's
# files that the album program shares with the player live below it, in albumbase/ and
# slidefiles/.)
layers phx frameworkhost imaging/picture imaging/converters imaging core/base core/catalog core/settings controls \
  search windows printing slideshow/engine slideshow dialogs output slideoutput panels opguide app
# The retouch program: base and core, the raster engine with the pixel engines, controls,
# files with the file dialogs and the parts libraries' choosers (their grids are controls),
# the tools, the document with the mask dialog and the tools that need it, text with the
# text tools over the document, the tool windows and floating palettes; the filters: the
# effect menu's table and run driver, the dialog bases, the filter sets, the plug-ins and
# the factory that registers the sets; colour, and the program.
layers rtx core/base core raster controls files tools document text toolwindows \
  filters/effects filters/dialogs filters/tones filters/blurs filters/cells filters/custom filters/noise \
  filters/deform filters/second filters/text3d filters/plugins filters colour app

# A command in a response table, an enabler or a command table is named by the program's id
# header (or a dialog's own ids), never written as a number: an entry whose first argument
# is a literal is refused. Tests may drive windows of their own with made-up numbers.
raw_commands=0
while IFS= read -r hit; do
  echo "$hit (a command number without its name)"
  raw_commands=$((raw_commands + 1))
done < <(grep -rnE '\b[A-Z_]*(COMMAND|ENABLE|ENTRY)[A-Z_]*\([[:space:]]*[0-9]' \
           framework platform plugins phx rtx rtxcom3 simseek design01 xtdhost mosaro sqv \
           --include='*.h' --include='*.c' --include='*.cpp' 2>/dev/null |
         grep -vE '_test\.(cpp|h):|/tests/|/testing/' || true)

if [ "$offences" -gt 0 ]; then
  echo "check-deps: $offences include(s) against the direction of dependencies" >&2
fi
if [ "$raw_commands" -gt 0 ]; then
  echo "check-deps: $raw_commands command table entr(y/ies) with a raw number" >&2
fi
if [ "$offences" -gt 0 ] || [ "$raw_commands" -gt 0 ]; then
  exit 1
fi
