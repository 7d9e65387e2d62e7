#!/usr/bin/env bash
# The program folder as a user installs it. It holds no stand-in made only for tests (those
# stay beside the tests: a library the program folder held would be found before the one
# the user installed), and each of its programs, libraries and plug-ins imports only system
# libraries and the folder's own (outside libraries such as libpng, zlib or the compiler's
# run-time are linked in, never shipped beside them).
# Usage: check-program-folder.sh <program folder> <system folder> [test stand-in file ...]
set -euo pipefail
bin=$1 system=$2
shift 2
[ -d "$system" ] || { echo "no system folder $system (the Wine prefix is made by the test command)"; exit 1; }
bad=0
listing=$(cd "$bin" && find . -type f | sed 's|^\./||')
for standin in "$@"; do
  while read -r found; do
    [ -n "$found" ] || continue
    echo "the program folder holds the test stand-in $found"
    bad=1
  done < <(grep -i "\(^\|/\)$standin\$" <<<"$listing" || true)
done
known=$( { ls "$system"; sed "s|.*/||" <<<"$listing"; } | tr 'A-Z' 'a-z' | sort -u)
modules=0
while read -r file; do
  [ "$(head -c 2 "$bin/$file")" = MZ ] || continue
  modules=$((modules + 1))
  while read -r dll; do
    lower=$(tr 'A-Z' 'a-z' <<<"$dll")
    if ! grep -qxF "$lower" <<<"$known"; then
      echo "$file imports $dll, neither a system library nor one of the program folder"
      bad=1
    fi
  done < <(x86_64-w64-mingw32-objdump -p "$bin/$file" | sed -n 's/^\s*DLL Name: //p')
done <<<"$listing"
echo "$modules programs, libraries and plug-ins checked"
[ "$modules" -gt 0 ] || bad=1
exit $bad
