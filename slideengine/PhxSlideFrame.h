// PhxSlideFrame: a slide's border cut from one frame picture of the slide frame library.
// The picture is one row of 4 + 4n squares of p pixels (p its height): the four corners
// (top-left, top-right, bottom-right, bottom-left), then n pieces each of the top, right,
// bottom and left edges; n is the last character of the frame's name (1..9). The frame is
// composed over the show's background once and kept as eight ready bitmaps, so drawing a
// frame is a few dozen plain block copies.
#pragma once
#include <windows.h>

#include <string>

#include "albumpicture/ImageRecord.h"
#include "slideengine/PhxSlideLayout.h"
#include "platform/Scoped.h"

class PhxSlideFrame {
 public:
  // From the slide frame library; raises 11501 (no library), 11500 (no such frame) or 11200
  // (the picture does not have the frame's shape).
  PhxSlideFrame(const char* name, HPALETTE palette);
  // From a picture at hand (the settings page's preview, the tests); 11200 as above.
  PhxSlideFrame(const ImageRecord& picture, const char* name, HPALETTE palette);
  ~PhxSlideFrame();
  PhxSlideFrame(const PhxSlideFrame&) = delete;
  PhxSlideFrame& operator=(const PhxSlideFrame&) = delete;

  const SlideFrameMetrics& Metrics() const { return metrics_; }
  bool SetBackground(COLORREF colour);
  bool PrepareStrips();
  bool HasStrips() const { return static_cast<bool>(strips_[0]); }
  void Draw(HDC dc, const PhxSlideLayout& layout) const;
  bool DrawPrepared(HDC dc, int x, int y, int cx, int cy) const;
  void DrawPieces(HDC dc, const PhxSlideLayout& layout) const;

  // n from the name and p from the picture's width; 11200 when they do not fit.
  static SlideFrameMetrics ParseName(const char* name, int32_t width, int32_t height);

 private:
  void Make(const ImageRecord& picture, const char* name);
  void FreeStrips();
  // Source x of piece j of chain k (0..3 corners, 4..7 edges top, right, bottom, left).
  int PieceX(int chain, int j) const;
  void Free();

  SlideFrameMetrics metrics_;
  HPALETTE palette_;
  ScopedGdiObject<HBITMAP> picture_;
  ScopedGdiObject<HBITMAP> mask_;
  // Corners top-left, top-right, bottom-right, bottom-left; units top, right, bottom, left.
  ScopedGdiObject<HBITMAP> strips_[8];
  COLORREF background_ = RGB(255, 255, 255);
};
