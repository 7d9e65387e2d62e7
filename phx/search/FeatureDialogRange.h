// The range choices of the similar-search dialog: "すべての分類", then the catalog's group tree
// depth first, each group followed by its albums, indented by depth.
#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

class PhxData;

constexpr int32_t kRangeAllAlbums = -1;

// Fills the drop-down list (emptied first) and answers the id of every item in order.
std::vector<int32_t> RangeChoices(PhxData& catalog, HWND combo);
