// Command 40: the outline of the object inside a rough selection, traced into a polygon
// that the polygon selection editor then offers for adjusting. The selection's pixels are
// made grey, blurred and turned into edge strengths; the thinned edge map is walked from
// eight starting points found on rays out from the middle, the walk is freed of loops and
// straight runs become single sides.
#pragma once

#include <cstdint>
#include <vector>

#include <windows.h>

// The grey levels (and the mask, 0 outside) of the selected pixels, width x height, whose
// top-left lies at origin in the picture.
struct OutlineInput {
  int32_t width = 0, height = 0;
  int32_t originX = 0, originY = 0;
  std::vector<uint8_t> grey, mask;
};

enum : int32_t {
  kOutlineFound = 0,
  kOutlineNothingToSelect = 6146,  // "選択できる画像がありません。"
  kOutlineNarrowTheRange = 6147,   // "自動選択する画像の範囲を狭めて再実行してください。"
  kOutlineFailed = -1,             // no selection, or too few outline points: said by nobody
};

// The polygon (picture points, not closed) of the object's outline, or the reason for none.
int32_t TraceObjectOutline(const OutlineInput& in, std::vector<POINT>* polygon);

// Command 40: the selection's outline opens in the polygon editor. Without one (or when the
// trace fails) the rectangle selection tool is chosen instead; the messages above are shown.
bool RunAutoOutlineSelect();
