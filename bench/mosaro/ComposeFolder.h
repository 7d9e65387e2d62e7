// The benchmark driver's "compose FOLDER": every picture of the folder (JPEG, BMP, PNG, GIF
// through the format plug-ins, in name order) registered with the engine, laid in one row of
// the layout (the middle one, rounded down, in the reference cell) or in the cells cameras.txt
// gives, and composed as the program composes them. cameras.txt, when it lies beside them,
// holds a line per photo: "name yaw pitch roll focal lens cell-x cell-y" for a camera (as the
// synthetic views are written) or "name x y" for a crop of one flat picture at that place;
// the placement error is then measured between side neighbours at the middle of their
// overlap, in pixels of the photos.
#pragma once
#include <string>

#include "albumconverters/XTDList.h"

namespace benchcompose {

struct FolderResult {
  int photos = 0;         // registered
  int joined = 0;         // placed (the reference photo among them)
  int composed = 0;       // the engine's answer
  int pairs = 0;          // side neighbours both placed, measured
  int unjoinedPairs = 0;  // side neighbours of which one is not placed
  double meanError = 0, worstError = 0;
};

// Composes the folder's pictures read through the formats; prints the features, the photos'
// placements and the figures when asked.
FolderResult ComposeFolder(std::string folder, XTDList& formats, bool print);

}  // namespace benchcompose
