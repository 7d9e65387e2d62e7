// What the framework's tests expect of the album build where the two builds differ.
#pragma once
#include <vector>

#include "framework/StatusLayout.h"

namespace fwtest::build {

// The dialogs' placement bit for the bottom-right corner counts.
constexpr bool kDialogPlacesInCorner = false;
// A resizable dialog may grow to the whole screen.
constexpr bool kDialogTracksToScreen = true;
// The icon bitmap is drawn without an edge.
constexpr bool kIconbitmapFramed = false;
// The status bar's part edges.
inline std::vector<int> LayoutStatusBar(const StatusLayoutInput& in) { return LayoutAlbumStatusParts(in); }

}  // namespace fwtest::build
