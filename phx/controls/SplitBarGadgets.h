// The small gadgets of the split bar between two album windows: buttons that show a second
// picture while pressed or down (one with a black edge line), the collapse button with its
// line, the slanted piece between the two groups and the one-pixel start line; and the
// rules of the album-name gadget (its icon, overlay and length). A bar is horizontal when
// the album windows are stacked.
#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>

#include "phx/controls/BarGadgets.h"
#include "platform/Scoped.h"

// A flat button whose picture is the pressed picture while pressed or down.
class PhxSinkImageGadget : public PhxFlatButtonGadget {
 public:
  PhxSinkImageGadget(int bitmapId, int command, int pressedBitmapId, HINSTANCE module);
  ~PhxSinkImageGadget() override;

 protected:
  void Draw(HDC dc, int w, int h) override;

 private:
  std::unique_ptr<TImageList> pressedPicture_;
};

// A sink-image button with a black line along its right column (lineOnRight) or bottom row.
class PhxBlackLineGadget : public PhxSinkImageGadget {
 public:
  PhxBlackLineGadget(int bitmapId, int command, int pressedBitmapId, HINSTANCE module, bool lineOnRight);

 protected:
  void Draw(HDC dc, int w, int h) override;

 private:
  uint8_t lineOnRight_;
};

// A flat button with a black line two pixels in from its far edge across the bar.
class PhxSplitGadget : public PhxFlatButtonGadget {
 public:
  PhxSplitGadget(int bitmapId, int command, HINSTANCE module, bool horizontal);

 protected:
  void Draw(HDC dc, int w, int h) override;

 private:
  uint8_t horizontal_;
};

// The slanted piece between the two groups: 34 x 22 on a horizontal bar, 22 x 34 across.
class PhxPaddingGadget : public TGadget {
 public:
  explicit PhxPaddingGadget(bool horizontal);
  void GetDesiredSize(TSize& size) override;
  void Paint(TDC& dc) override;
  void Draw(HDC dc, int w, int h);

 private:
  uint8_t horizontal_;
};

// The one-pixel start line: vertical (1 x 22) on a horizontal bar, else horizontal (22 x 1).
class PhxOneLineGadget : public TGadget {
 public:
  explicit PhxOneLineGadget(bool verticalLine);
  void GetDesiredSize(TSize& size) override;
  void Paint(TDC& dc) override;

 private:
  uint8_t verticalLine_;
};

// What the album-name gadget shows of an album (the split bar reads it from the album of
// its window).
struct CategoryNameFacts {
  int32_t iconNumber;   // the album's own icon, 0 none
  uint16_t kind;        // 0 folder, 1 reference, 2 parts
  uint16_t subKind;
  uint32_t flags;
  int32_t driveType;    // of the album's location; -1 a UNC path
  const char* name;
};

// The album-name gadget: the album's icon (with its overlay) and name, turned a quarter on a
// vertical bar, between edge lines that join it to its group. The icons come from bitmap 301
// (horizontal bar), 303 (first place, vertical) or 304 (second place, vertical); without
// them the gadget draws nothing but its edges.
class PhxCategoryNameGadget : public TTextGadget {
 public:
  PhxCategoryNameGadget(bool firstPlace, bool horizontal, HINSTANCE module = nullptr);
  ~PhxCategoryNameGadget() override;

  // The album to show; none: no icon, no overlay, no text.
  void SetAlbum(const CategoryNameFacts* album);
  int Icon() const { return icon_; }
  int Overlay() const { return overlay_; }
  uint32_t TextAlignment() const { return textAlign_; }
  HFONT Font() const { return ownFont_.Get(); }
  HIMAGELIST Images() const { return images_ ? static_cast<HIMAGELIST>(*images_) : nullptr; }

  void GetDesiredSize(TSize& size) override;
  void Paint(TDC& dc) override;
  // The paint at a size, with the bar's client length for nothing; for memory canvases.
  void Draw(HDC dc, int w, int h);

 private:
  uint8_t firstPlace_;
  uint8_t horizontal_;
  uint32_t textAlign_;
  int32_t icon_ = -1;
  int32_t overlay_ = 0;
  std::unique_ptr<TImageList> images_;
  ScopedGdiObject<HFONT> ownFont_;
};

// Draws an image of the list (with its overlay, 0 none) embossed as a disabled icon: its
// shape in the highlight colour one pixel down and right, then in the shadow colour.
void DrawDisabledIcon(HDC dc, int x, int y, HIMAGELIST images, int image, int overlay);

// The album-name gadget's rules.
// The icon: the album's own number when it has one, else by kind (folder 3, reference 7,
// parts 11/15/19 by sub-kind, others 19).
int AlbumIconNumber(int32_t iconNumber, uint16_t kind, uint16_t subKind);
// The overlay 0-4: 4 for flag 0x80000000; else, except for reference albums, by the drive
// type of the album's location.
int AlbumOverlay(uint32_t flags, uint16_t kind, int32_t driveType);
// The length along the bar: 22 + min(A, B), A = text width + 36 (at least 22, 22 without
// text), B = half the bar's client length - 94 (at least 22).
int CategoryNameLength(bool hasText, int textWidth, int barLength);
