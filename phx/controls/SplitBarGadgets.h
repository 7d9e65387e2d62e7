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

class PhxCategory;

// The album's name with its icon, one per place. On a vertical bar the text runs down the
// bar (first place, aligned to the bottom) or up it (second place).
class PhxCategoryNameGadget : public TTextGadget {
 public:
  PhxCategoryNameGadget(bool firstPlace, bool horizontal);
  ~PhxCategoryNameGadget() override;

  // Icon, overlay and text from the album; none clears them.
  void SetAlbum(PhxCategory* album);
  void GetDesiredSize(TSize& size) override;
  void Paint(TDC& dc) override;
  void Draw(HDC dc, int w, int h);

  int Icon() const { return icon_; }
  int Overlay() const { return overlay_; }
  bool IsFirstPlace() const { return firstPlace_ != 0; }
  HIMAGELIST Images() const { return images_ ? (HIMAGELIST)*images_ : nullptr; }
  HFONT Font() const { return font_; }

 private:
  uint8_t firstPlace_;
  uint8_t horizontal_;
  uint32_t alignment_;
  int32_t icon_ = -1;
  int32_t overlay_ = 0;
  std::unique_ptr<TImageList> images_;
  HFONT font_ = nullptr;
};

// An image drawn with its overlay as a disabled icon: embossed in the button highlight and
// shadow colours.
void DrawDisabledIcon(HDC dc, int x, int y, HIMAGELIST images, int image, int overlay);
