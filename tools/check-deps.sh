#!/usr/bin/env bash
# Checks that dependencies point one way. The first-level folders stand in one order, lowest
# first (the ranks at the end of this script); folders of one rank are peers that use nothing
# of each other (the two programs, say: what both use lives below both). Inside a folder
# with layers (the programs) each first-level subfolder is one layer, lowest first; a
# subfolder listed apart may sit below the folder that holds it, never above it, and no two
# first-level subfolders include each other, whatever their subfolders' layers. A file, a
# target or a test uses only what lies in a lower folder, or in its own at or below its own
# layer:
#   - includes: an include counts when it names another path, when it reaches one relative to
#     the including file, or when the header it names exists only there (an include folder
#     added behind the check's back); a test runs inside its program, so it (and its test
#     program) may use every layer of its own first-level folder, never a higher or peer
#     first-level folder;
#   - links: every target_link_libraries and LIBS list of every CMakeLists.txt, between the
#     suite's own targets (a target belongs to the folder whose CMake file defines it; system
#     and outside libraries are not looked at), and the sources a target compiles from
#     another folder; the link graph has no cycle;
#   - tests beside their code: a test file is compiled only by a test program of its own
#     folder (or of a folder that holds it, in the same layer), never by a program above it.
# Besides, the habits the code keeps: a path is scanned for '\' only through sjis::
# (platform/Sjis.h), as in code page 932 the second byte of a character may be 0x5C; and a
# command is named by its program's id header, never written as a number, in a command
# table (a response table, an enabler, a table of commands in braces) or a dispatcher (a
# case label of a switch over a command, a comparison with one, a call of a function that
# takes a command first).
# Tests and benchmarks may do both.
# One line per offence ("file:line: what (why)"); the check fails when there is any.
# Usage: tools/check-deps.sh [source tree [rules file]] (the rules default to those below;
# tools/check-deps-selftest.sh gives a tree and rules of its own).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "${1:-$here/..}" && pwd)

# The system's Python (tools/setup.sh installs it) when there is one: a version manager's
# launcher first on the PATH takes seconds to start, and the self-test starts it often.
python=/usr/bin/python3
[ -x "$python" ] || python=python3

if [ -n "${2:-}" ]; then
  exec "$python" "$here/check-deps.py" "$root" <"$2"
fi

# The rules: "rank" lines give the first-level folders lowest first (folders on one line are
# peers); "layers" lines the layers inside a folder, lowest first.
exec "$python" "$here/check-deps.py" "$root" <<EOF
# The platform, the common image library, the framework, the plug-ins and their contract,
# the plug-in host, the libraries and helper programs the programs use (album folders,
# window designs, similar pictures, 3-D text, scanning, CD-R writing), the slide-show player
# and the composition program (the album program copies the one and starts the other: its
# journeys drive them), the two main programs, and the benchmarks.
rank platform
rank rtxcom3
rank framework
rank plugins
rank xtdhost
rank albumbase
rank slidefiles
rank albumpicture
rank albumconverters
rank slideengine
rank albumtree design01 simseek rtx3dt rtxtwio phxcdr
rank sqv mosaro
rank phx rtx
rank bench

# The album program: base records and files, the slide settings, the image library, the
# catalog, the settings records, the rest of the core, the controls (bars, screen design,
# trees, dialog toolkit), the album windows, search and output, printing, the slide show,
# the dialogs over them, the slide-show settings sheet and movie, the exports, the viewers
# and panels, the one-point guide, and the program.
layers phx frameworkhost core/base imaging core/catalog core/settings core controls \
  search windows printing slideshow dialogs output slideoutput panels opguide app
# The retouch program: base, tool windows, text, core, filters, the raster engine, files,
# controls, the parts libraries' choosers (their grids are controls), the tools, the
# document, the text tools over it, the mask dialog, the floating palettes, the effect
# menu's filters with their dialog bases, plug-ins and sets, colour, and the program.
layers rtx core/base core raster controls files tools document text toolwindows \
  filters/effects filters/dialogs filters/tones filters/blurs filters/cells filters/custom filters/noise \
  filters/deform filters/second filters/text3d filters/plugins filters colour app
# The composition program: the engine, and the program over it.
layers mosaro engine app
EOF
