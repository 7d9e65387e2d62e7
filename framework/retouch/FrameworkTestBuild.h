// What the framework's tests expect of the retouch build where the two builds differ.
#pragma once
#include <vector>

#include "framework/StatusLayout.h"

namespace fwtest::build {

// The dialogs' placement bit for the bottom-right corner counts.
constexpr bool kDialogPlacesInCorner = true;
// A resizable dialog keeps the system's largest tracking size.
constexpr bool kDialogTracksToScreen = false;
// The icon bitmap has a sunken one-pixel edge.
constexpr bool kIconbitmapFramed = true;
// The status bar's part edges.
inline std::vector<int> LayoutStatusBar(const StatusLayoutInput& in) { return LayoutStatusParts(in); }

}  // namespace fwtest::build
