#!/usr/bin/env bash
# Checks that dependencies point one way: the shared framework includes no program's
# header (nothing of rtx/ or phx/), the plug-ins include no host's header (nothing of
# phx/ or rtx/), and neither program includes the other's (what both use lives below
# both). An include counts when it names such a path, when it reaches one relative
# to the including file, or when the header it names exists only there (an include folder
# added behind the check's back). Each offence is printed as "file:line: include"; the
# check fails when there is any. Usage: tools/check-deps.sh [source tree]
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

check framework rtx phx
check plugins phx rtx
check rtx phx
check phx rtx

if [ "$offences" -gt 0 ]; then
  echo "check-deps: $offences include(s) against the direction of dependencies" >&2
  exit 1
fi
