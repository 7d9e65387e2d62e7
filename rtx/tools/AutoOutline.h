// Command 40: the outline of the object inside a rough selection, traced into a polygon
// that the polygon selection editor then offers for adjusting. The selection's pixels are
// made grey, blurred and turned into edge strengths; the thinned edge map is walked from
// eight starting points found on rays out from the middle, the walk is freed of loops and
// straight runs become single sides. The polygon points nearest the starting points are its
// anchors: while the editor runs, the edge map stays, and an anchor moved by the user is
// joined to its neighbouring anchors again along the nearest edges.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <windows.h>

#include "rtx/raster/Geometry.h"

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
  kOutlineNoMemory = 32761,        // "メモリが確保できません。"
};

class OutlineEdgeMap;

// One traced outline: its thinned edge map and the anchors of its polygon.
class QuorAutoSelect {
 public:
  QuorAutoSelect();
  ~QuorAutoSelect();
  QuorAutoSelect(const QuorAutoSelect&) = delete;
  QuorAutoSelect& operator=(const QuorAutoSelect&) = delete;

  // Traces the outline: the polygon (picture points, not closed) or the reason for none.
  int32_t Trace(const OutlineInput& in, std::vector<POINT>* polygon);

  // Polygon indices, ascending, the first 0.
  const std::vector<int32_t>& Anchors() const { return anchors_; }
  void SetAnchors(const std::vector<int32_t>& anchors) { anchors_ = anchors; }

  // The anchor at position b of the list was dragged: closed (its last point the copy of its
  // first) holds the polygon with that anchor at its new place. The outline between the
  // neighbouring anchors and the moved one is traced again along the nearest edges (with
  // straight, two straight sides instead); loops in the new stretch are cut and a stretch
  // crossing the rest of the outline becomes a straight side. False, with both left as they
  // were, when the polygon would keep four points or fewer (the closing copy counted).
  bool MoveAnchor(std::vector<ShapePoint>* closed, size_t b, bool straight);

  // The outline followed from a to b (picture points), both moved onto the nearest edge
  // first: the path starts at the snapped a and ends at the snapped b. polygonCount thins a
  // long path the more, the more points the polygon already has.
  std::vector<ShapePoint> Retrace(ShapePoint a, ShapePoint b, size_t polygonCount) const;

 private:
  std::unique_ptr<OutlineEdgeMap> map_;
  int32_t originX_ = 0, originY_ = 0;
  std::vector<int32_t> anchors_;
};

// The outline being edited: it lives from command 40 until its polygon editor ends.
QuorAutoSelect* CurrentAutoOutline();
void EndAutoOutline();

// Command 40: the selection closes in on its object (CloseSelectionInOnObject) and the
// object's outline opens in the polygon editor. Without a selection (or when the trace fails)
// the rectangle selection tool is chosen instead; the messages above are shown.
bool RunAutoOutlineSelect();
