#!/usr/bin/env bash
# SQV.EXE stands alone: it imports system DLLs only (no library of the suite, no C++ runtime
# DLL). Usage: check-imports.sh <SQV.EXE>
set -euo pipefail
allowed='^(ADVAPI32|COMCTL32|comdlg32|GDI32|IMM32|KERNEL32|MPR|msvcrt|SHLWAPI|USER32|AVIFIL32|MSVFW32|WINMM|SHELL32|ole32)\.dll$'
bad=0
while read -r dll; do
  if ! [[ $dll =~ $allowed ]]; then
    echo "SQV.EXE imports $dll"
    bad=1
  fi
done < <(x86_64-w64-mingw32-objdump -p "$1" | sed -n 's/^\s*DLL Name: //p')
exit $bad
