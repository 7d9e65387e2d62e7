#!/usr/bin/env bash
# Installs the device stand-ins into the run prefix so that a person can try the scanner
# and CD-R roads by hand, or removes them again:
#   tools/devices-standins.sh install   the stand-in TWAIN source as the manager's
#                                       twain_64\sane.ds (the manager's own file kept aside),
#                                       the manager file TWAIN_32.DLL in the Windows folder,
#                                       and both stand-in CD writers registered
#   tools/devices-standins.sh remove    everything back as it was
# The stand-in source reads its pictures from the file named by TWAIN_STANDIN (see
# rtxtwio/standins/twainsource/TwainSource.cpp); without one it gives one small colour
# picture. Build first (tools/run.sh or the targets twainsource_standin, cdwriter_gold24,
# cdwriter_wincdr671).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${SUITE_BUILD:-$root/build}
export WINEPREFIX="$build/wineprefix"
windows="$WINEPREFIX/drive_c/windows"
programs="$WINEPREFIX/drive_c/Program Files/Suite stand-ins"
reg() { wine reg "$@" >/dev/null 2>&1 || true; }

case "${1:-}" in
  install)
    [ -f "$windows/twain_64/sane.ds.suite" ] || cp "$windows/twain_64/sane.ds" "$windows/twain_64/sane.ds.suite"
    cp "$build/tests/twainsource/STANDIN.DS" "$windows/twain_64/sane.ds"
    printf 'MZ' > "$windows/TWAIN_32.DLL"
    mkdir -p "$programs/gold" "$programs/wincdr" "$programs/work"
    cp "$build/tests/cdwriter/gold24/BSGOLD.EXE" "$programs/gold/"
    cp "$build/tests/cdwriter/wincdr671/WINCDR.EXE" "$programs/wincdr/"
    reg add 'HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\App Paths\BSGOLD.EXE' /ve /d 'C:\Program Files\Suite stand-ins\gold\BSGOLD.EXE' /f
    reg add 'HKU\.DEFAULT\Software\Aplix\WinCDR\CDWriter' /v Package /d 1 /f
    reg add 'HKCU\Software\Aplix\WinCDR\CDWriter' /v WorkDirectory /d 'C:\Program Files\Suite stand-ins\work' /f
    reg add 'HKCU\Software\Aplix\WinCDR\CDWriter' /v Exe /d 'C:\Program Files\Suite stand-ins\wincdr\WINCDR.EXE' /f
    echo "devices-standins: installed into $WINEPREFIX"
    ;;
  remove)
    if [ -f "$windows/twain_64/sane.ds.suite" ]; then
      mv -f "$windows/twain_64/sane.ds.suite" "$windows/twain_64/sane.ds"
    fi
    rm -f "$windows/TWAIN_32.DLL"
    rm -rf "$programs"
    reg delete 'HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\App Paths\BSGOLD.EXE' /f
    reg delete 'HKU\.DEFAULT\Software\Aplix' /f
    reg delete 'HKCU\Software\Aplix' /f
    echo "devices-standins: removed from $WINEPREFIX"
    ;;
  *)
    echo "usage: $0 install|remove" >&2
    exit 2
    ;;
esac
