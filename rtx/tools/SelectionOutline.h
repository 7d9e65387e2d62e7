// The marching outline of a floating selection: its border shown on the view as dashes that
// move on by one of four phases every half second. The border is kept as small one-bit
// images prepared at the view's zoom and drawn by exclusive-or, so that drawing an image
// again erases it and a step of the dashes inverts only the pixels that change (the
// difference of two phases). A rectangle of any size is kept as two strips of one pixel,
// and the images are never more than four times the selection's size: the rest of a high
// zoom's enlargement happens as they are drawn.
#pragma once

#include <cstdint>

#include "rtxcom3/rtxcom3.h"

// The dash pattern of row j at phase p is entry p + (j mod 4), repeated along the row; the
// step table's entry turns the dashes of phase p - 1 into those of phase p.
extern const uint8_t kOutlineDashTable[8];
extern const uint8_t kOutlineStepTable[8];

class SelOutlinectl {
 public:
  SelOutlinectl();
  ~SelOutlinectl();
  SelOutlinectl(const SelOutlinectl&) = delete;
  SelOutlinectl& operator=(const SelOutlinectl&) = delete;

  // Prepares the images for a selection at (x, y), width x height picture pixels, at the
  // view zoom (sixteenths). mask: a byte a pixel in rows of width, non-zero selected; null
  // for the whole rectangle. When memory is short the outline has no images and draws
  // nothing. The dashes start at phase 0; the outline is not drawn yet.
  void Build(int32_t x, int32_t y, uint32_t width, uint32_t height, const uint8_t* mask, int32_t zoom);
  // Draws the images on the current view by exclusive-or at the outline's position: drawn
  // twice, the view is as it was. The outline counts as shown afterwards.
  void Draw();
  // The timer's step, while the outline is shown: the next phase, its difference drawn.
  void Advance();
  void SetPosition(int32_t x, int32_t y);
  bool HasImages() const { return partCount > 0; }

  // The outline plane of each part: the border pixels, under the drawn plane.
  unsigned char* strip[2];
  // One-bit images of h rows each, drawn by exclusive-or; the outline plane follows the h
  // rows of the drawn one.
  Colorpctldef part[2];
  int32_t partCount;  // 1 one image, 2 a vertical and a horizontal strip
  int32_t x, y;
  uint32_t width, height;
  int32_t drawScale;   // the view scale the images are drawn at; 0 at 16
  int32_t buildScale;  // the scale they were prepared at
  int32_t zoom;        // the view's zoom when they were prepared
  uint8_t phase;       // 0-3
  uint8_t shownState;  // 0 not drawn, 1 drawn (the timer steps it), 2 prepared again, not drawn yet
  int32_t rectMode;

 private:
  void FreeOutlineImages();
  // Every drawn row from its outline row and the table's entry (inverted when asked).
  void ApplyDashPattern(const uint8_t* table, bool invert);
};

// Scales a one-bit plane by the zoom (sixteenths): enlarged, each bit repeated and each row
// copied z / 16 times; reduced, every (16 / z)-th bit of every (16 / z)-th row.
void ScaleMonoPlane(const Colorpctldef& source, Colorpctldef* target, int32_t zoom);
