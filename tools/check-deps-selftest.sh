#!/usr/bin/env bash
# The dependency check's own test: a tiny tree of five folders in a temporary folder, which
# the check passes, and the same tree with one planted offence at a time, which it refuses
# with the line that names the offence: a wrong-way include (of a file, or of a test outside
# its program), link and compiled source, a test compiled away from its code, a link cycle, a
# use of a peer, two folders of a program that include each other, a path scanned byte by byte, a
# raw command number (in a table, a case label, a comparison), a folder in no rank, a
# program's folder that is no layer or a layer above the folder that holds it, a "+" group.
# Usage: tools/check-deps-selftest.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The clean tree: base/ (lowest), app/ with the layers core and ui, and the peers one/ and
# two/ above both.
clean=$work/clean
mkdir -p "$clean"/{base,app/core,app/ui,one,two}
cat >"$work/rules" <<'EOF'
rank base
rank app
rank one two
layers app core ui
EOF
cat >"$clean/base/CMakeLists.txt" <<'EOF'
add_library(base_lib STATIC Path.cpp)
target_link_libraries(base_lib PUBLIC gdi32 Suite::jpeg)
suite_test(base_test SOURCES Path_test.cpp LIBS base_lib)
EOF
cat >"$clean/base/Path.h" <<'EOF'
#include <string>
std::string WithSeparator(std::string path);
EOF
cat >"$clean/base/Path.cpp" <<'EOF'
#include "base/Path.h"
std::string WithSeparator(std::string path) {
  path += '\\';
  return path + "\\";
}
EOF
cat >"$clean/base/Path_test.cpp" <<'EOF'
#include "base/Path.h"
const char* Last(const char* p) { return strrchr(p, '\\'); }
EOF
cat >"$clean/app/core/CMakeLists.txt" <<'EOF'
set(core_sources Core.cpp)
add_library(app_core STATIC ${core_sources})
target_link_libraries(app_core PUBLIC base_lib)
suite_test(core_test SOURCES Core_test.cpp LIBS app_ui)
EOF
cat >"$clean/app/ui/CMakeLists.txt" <<'EOF'
foreach(t app_ui)
  add_library(${t} STATIC Ui.cpp)
  target_link_libraries(${t} PRIVATE app_core base_lib)
endforeach()
add_executable(app WIN32 Main.cpp)
EOF
cat >"$clean/app/core/Ids.h" <<'EOF'
#define CM_OPEN 101
EOF
cat >"$clean/app/core/Core.h" <<'EOF'
#include "base/Path.h"
#include "app/core/Ids.h"
bool Run(int command);
EOF
cat >"$clean/app/core/Core.cpp" <<'EOF'
#include "Core.h"
bool Run(int command) {
  switch (command) {
    case CM_OPEN:
      return true;
  }
  return command == CM_OPEN;
}
EOF
cat >"$clean/app/ui/Ui.cpp" <<'EOF'
#include "app/core/Core.h"
#include "../core/Ids.h"
EOF
: >"$clean/app/ui/Main.cpp"
: >"$clean/app/ui/Ui.h"
# A test of the core that needs the whole program: it sits beside the core, and its program
# links the program's higher layer.
printf '#include "app/ui/Ui.h"\n' >"$clean/app/core/Core_test.cpp"
for peer in one two; do
  echo "add_library(${peer}_lib STATIC ${peer^}.cpp)" >"$clean/$peer/CMakeLists.txt"
  echo "target_link_libraries(${peer}_lib PRIVATE app_core)" >>"$clean/$peer/CMakeLists.txt"
  printf '#include "app/core/Core.h"\n' >"$clean/$peer/${peer^}.cpp"
  printf '#pragma once\n' >"$clean/$peer/${peer^}.h"
done

# Lines that scan a path byte by byte, planted at the end of base/Path.cpp.
cat >"$work/scan-call" <<'EOF'
const char* Last(const char* p) { return strrchr(p, '\\'); }
EOF
cat >"$work/scan-loop" <<'EOF'
int Last(const char* s) { int n = -1; for (int i = 0; s[i]; ++i) if (s[i] == '\\') n = i; return n; }
EOF

failures=0
fail() {
  echo "check-deps-selftest: $*" >&2
  failures=$((failures + 1))
}

if ! output=$(bash "$here/check-deps.sh" "$clean" "$work/rules" 2>&1); then
  fail "the clean tree fails:"
  echo "$output" >&2
elif [ -n "$output" ]; then
  fail "the clean tree passes with output:"
  echo "$output" >&2
fi

# plant <what> <expected line> <shell commands run in a copy of the clean tree>
plant() {
  local what=$1 expected=$2 change=$3 tree=$work/$1 rules=$work/rules output
  rm -rf "$tree"
  cp -r "$clean" "$tree"
  (cd "$tree" && eval "$change")
  if [ -f "$tree/.rules" ]; then rules=$tree/.rules; fi
  if output=$(bash "$here/check-deps.sh" "$tree" "$rules" 2>&1); then
    fail "$what: the check passes"
  elif ! grep -qxF -- "$expected" <<<"$output"; then
    fail "$what: the check fails without the line \"$expected\":"
    echo "$output" >&2
  fi
}

plant include-up 'base/Path.cpp:2: #include "app/core/Core.h" (a higher folder)' \
  'sed -i "1a #include \"app/core/Core.h\"" base/Path.cpp'
plant include-layer 'app/core/Core.cpp:2: #include "../ui/Ui.h" (a higher layer)' \
  'touch app/ui/Ui.h; sed -i "1a #include \"../ui/Ui.h\"" app/core/Core.cpp'
plant include-pair 'app/core <-> app/ui: 1 and 2 includes (e.g. app/core/deep/Deep.cpp:1, app/ui/Ui.cpp:1)' \
  'mkdir app/core/deep && echo "#include \"app/ui/Ui.h\"" >app/core/deep/Deep.cpp && touch app/ui/Ui.h && sed "s/^layers app core ui$/layers app core\/deep ui core/" ../rules >.rules'
plant include-peer 'one/One.cpp:2: #include "two/Two.h" (a folder beside it)' \
  'echo "#include \"two/Two.h\"" >>one/One.cpp'
plant include-folder 'base/Path.cpp:2: #include "One.h" (a higher folder)' \
  'sed -i "1a #include \"One.h\"" base/Path.cpp'
plant link-up 'base/CMakeLists.txt:5: base_extra links app_core (a higher folder)' \
  'printf "add_library(base_extra STATIC Path.cpp)\ntarget_link_libraries(base_extra PRIVATE app_core)\n" >>base/CMakeLists.txt'
plant link-layer 'app/core/CMakeLists.txt:5: app_core links app_ui (a higher layer)' \
  'echo "target_link_libraries(app_core PRIVATE app_ui)" >>app/core/CMakeLists.txt'
plant link-test 'base/CMakeLists.txt:4: base_test links one_lib (a higher folder)' \
  'echo "suite_test(base_test SOURCES Path_test.cpp LIBS one_lib)" >>base/CMakeLists.txt'
plant test-up 'app/core/Core_test.cpp:2: #include "one/One.h" (a higher folder)' \
  'echo "#include \"one/One.h\"" >>app/core/Core_test.cpp'
plant test-away 'app/ui/CMakeLists.txt:6: ui_test compiles app/core/Core_test.cpp (a test away from the code it tests)' \
  'echo "suite_test(ui_test SOURCES \${CMAKE_SOURCE_DIR}/app/core/Core_test.cpp LIBS app_ui)" >>app/ui/CMakeLists.txt'
plant test-above 'app/core/CMakeLists.txt:5: core_test compiles base/Path_test.cpp (a test away from the code it tests)' \
  'echo "target_sources(core_test PRIVATE \${CMAKE_SOURCE_DIR}/base/Path_test.cpp)" >>app/core/CMakeLists.txt'
plant source-up 'base/CMakeLists.txt:4: base_lib compiles app/core/Core.cpp (a higher folder)' \
  'echo "target_sources(base_lib PRIVATE \${CMAKE_SOURCE_DIR}/app/core/Core.cpp)" >>base/CMakeLists.txt'
plant cycle 'base/CMakeLists.txt:6: base_a -> base_b -> base_a (a link cycle)' \
  'printf "add_library(base_a STATIC Path.cpp)\nadd_library(base_b STATIC Path.cpp)\ntarget_link_libraries(base_a PUBLIC base_b)\ntarget_link_libraries(base_b PUBLIC base_a)\n" >>base/CMakeLists.txt'
plant path-scan "base/Path.cpp:6: $(cat "$work/scan-call")" 'cat "$work/scan-call" >>base/Path.cpp'
plant path-loop "base/Path.cpp:6: $(cat "$work/scan-loop")" 'cat "$work/scan-loop" >>base/Path.cpp'
plant raw-table 'app/core/Core.cpp:9: EV_COMMAND(102, CmOpen), (a command number without its name)' \
  'echo "  EV_COMMAND(102, CmOpen)," >>app/core/Core.cpp'
plant raw-case 'app/core/Core.cpp:9: bool Other(int command) { switch (command) { case 102: return true; } return false; } (a command number in a dispatcher)' \
  'echo "bool Other(int command) { switch (command) { case 102: return true; } return false; }" >>app/core/Core.cpp'
plant raw-compare 'app/core/Core.cpp:9: bool Open(int command) { return command == 101; } (a command number in a dispatcher)' \
  'echo "bool Open(int command) { return command == 101; }" >>app/core/Core.cpp'
plant no-rank 'three: in no rank of the folder order' \
  'mkdir three && touch three/Three.cpp'
plant layer-above 'app/core/deep: a layer above app/core, the folder that holds it' \
  'mkdir app/core/deep && touch app/core/deep/Deep.cpp && sed "s/^layers app core ui$/layers app core ui core\/deep/" ../rules >.rules'
plant not-a-layer 'app/extra: a first-level folder of app that is not a layer of its own' \
  'mkdir app/extra && touch app/extra/Extra.cpp'
plant plus-group 'rules:4: app/core+ui: one folder a layer, no "+" groups' \
  'sed "s/^layers app core ui$/layers app core+ui/" ../rules >.rules'

if [ "$failures" -gt 0 ]; then
  echo "check-deps-selftest: $failures failure(s)" >&2
  exit 1
fi
echo "check-deps-selftest: the clean tree passes, 22 planted offences are refused"
