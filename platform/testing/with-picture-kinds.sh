#!/usr/bin/env bash
# Makes the pictures of every kind with ImageMagick (the PNG plug-in's fixture script, at
# 120 x 80, and the JPEG plug-in's four-colour photos) in a folder of its own and runs one
# end-to-end test on them: the test takes them from SUITE_PICTURE_FOLDER (PictureKinds.h).
# Usage: with-picture-kinds.sh PREFIX SOURCE_DIR TEST_EXE GTEST_FILTER
set -euo pipefail
prefix=$1 src=$2 exe=$3 filter=$4
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
bash "$src/plugins/pngxtd/testdata/make-fixtures.sh" "$out" 120 80
bash "$src/plugins/jpegxtd/testdata/make-fixtures.sh" "$out"
echo "pictures made by ImageMagick: $(cd "$out" && ls *.png *.jpg | tr '\n' ' ')"
SUITE_PICTURE_FOLDER="Z:${out//\//\\}" SUITE_SOURCE_DIR="Z:${src//\//\\}" \
  "$src/tools/wine-run.sh" "$prefix" "$exe" --gtest_color=no --gtest_filter="$filter"
