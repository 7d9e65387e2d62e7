// Test support: a view in memory for what the tools draw by inversion. While it lives the
// tools' drawing context is a canvas of one grey at the given zoom; the tests read which
// dots the drawing inverted.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>

#include "rtx/core/base/DibCanvasTestSupport.h"
#include "rtx/core/base/ViewCoordinates.h"
#include "rtx/core/base/ViewDrawing.h"

class ViewCanvas {
 public:
  ViewCanvas(int width, int height, int32_t scale)
      : canvas_(width, height), width_(width), height_(height), oldScale_(gViewScale) {
    if (canvas_.Valid()) std::fill(canvas_.Pixels(), canvas_.Pixels() + width * height, kGround);
    gViewDC = canvas_.Get();
    gViewScale = scale;
  }
  ~ViewCanvas() {
    gViewDC = nullptr;
    gViewScale = oldScale_;
    SetPixelCellSize();
  }
  ViewCanvas(const ViewCanvas&) = delete;
  ViewCanvas& operator=(const ViewCanvas&) = delete;

  bool Valid() const { return canvas_.Valid(); }
  bool On(int x, int y) const { return (canvas_.Pixels()[y * width_ + x] & 0xFFFFFF) != kGround; }
  // The dots of a part of the view as rows of '#' (inverted) and '.'.
  std::string Rows(int x0, int y0, int columns, int rows) const {
    std::string s;
    for (int y = y0; y < y0 + rows; ++y) {
      for (int x = x0; x < x0 + columns; ++x) s += On(x, y) ? '#' : '.';
      s += '\n';
    }
    return s;
  }
  std::string All() const { return Rows(0, 0, width_, height_); }
  int Count() const {
    int n = 0;
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) n += On(x, y);
    return n;
  }

 private:
  static constexpr uint32_t kGround = 0x404040;
  DibCanvas canvas_;
  int width_, height_;
  int32_t oldScale_;
};
