#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks to build the suite and run it under Wine.
# Safe to run again: it installs only what is missing.
set -euo pipefail

PKGS="g++-mingw-w64-x86-64 g++-mingw-w64-i686 wine64 wine libwine fonts-wine xvfb xauth
imagemagick fonts-ipafont-gothic fonts-ipafont-mincho locales libgl1 libglx-mesa0
libgl1-mesa-dri libosmesa6 libxrender1 libxrandr2 libxi6 libxcursor1 libxinerama1
libxcomposite1 libxfixes3 libxxf86vm1 cmake ninja-build googletest ccache dpkg-dev nasm
libz-mingw-w64-dev libjpeg-turbo-progs libimage-exiftool-perl python3 flock util-linux ffmpeg libvips-tools x11-utils
ghostscript chromium xdotool gstreamer1.0-plugins-base gstreamer1.0-plugins-good
gstreamer1.0-libav"

SUDO=""
[ "$(id -u)" = 0 ] || SUDO="sudo"

# One query for all packages (a query per package costs seconds on a busy machine).
# dpkg-query fails when any name is unknown to it (the flock marker, a package never
# installed): the list of what is installed is all that counts here.
installed=$({ dpkg-query -W -f='${Package} ${Status}\n' $PKGS 2>/dev/null || true; } | awk '/install ok installed/ {print $1}')
missing=""
for p in $PKGS; do
  grep -qx "$p" <<<"$installed" || missing="$missing $p"
done
# flock ships in util-linux; the name above is only a marker for the check.
missing=$(echo "$missing" | sed 's/\bflock\b//')

# Source packages (libjpeg-turbo, libpng, Google Benchmark) are built for the cross target.
need_src=0
if ! grep -rqsE '^(deb-src|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  need_src=1
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    $SUDO sed -i 's/^Types: deb$/Types: deb deb-src/' /etc/apt/sources.list.d/debian.sources
  else
    grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' | $SUDO tee -a /etc/apt/sources.list >/dev/null
  fi
fi

if [ -n "$(echo $missing)" ] || [ $need_src = 1 ]; then
  $SUDO apt-get update -qq
fi
if [ -n "$(echo $missing)" ]; then
  echo "setup: installing$missing"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing >/dev/null
fi

if ! locale -a 2>/dev/null | grep -qi '^ja_JP.utf8$'; then
  $SUDO sed -i 's/^# *ja_JP.UTF-8 UTF-8/ja_JP.UTF-8 UTF-8/' /etc/locale.gen
  grep -q '^ja_JP.UTF-8 UTF-8' /etc/locale.gen || echo 'ja_JP.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
  $SUDO locale-gen >/dev/null
fi
