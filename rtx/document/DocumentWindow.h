// The windows an image document is shown in: the MDI child (VDefWind), its pane with the
// scroll bars and rulers (VDefPane) and the view (VDefView), a child of the pane's frame
// exactly as large as the picture at the current zoom, moved inside the pane to scroll.
#pragma once

#include <cstdint>

#include "framework/RDocPane.h"
#include "framework/RDocView.h"
#include "framework/RDocWind.h"

class VDefData;

// The zoom table in sixteenths: 12.5 % to 1600 %.
constexpr int32_t kZoomSteps[9] = {2, 4, 8, 16, 32, 64, 96, 128, 256};
// The largest view side a zoom may give.
constexpr int32_t kMaxViewSide = 32767;

// The next zoom of the table from zoom (in: larger, out: smaller); zoom itself at either
// end of the table or when it is not in the table.
int32_t StepZoom(int32_t zoom, bool in);
// The largest zoom of the table at which a width x height picture fits into the area, at
// most 100 %; the smallest zoom of the table when none fits.
int32_t FittingZoom(int32_t width, int32_t height, int32_t areaWidth, int32_t areaHeight);

class VDefView : public RDocView {
 public:
  VDefView(RDocPane* pane, VDefData* document, int32_t zoom);

  int GetZoom() override { return zoom_; }
  int GetResolution(bool horizontal) override;
  void Paint(TDC& dc, bool erase, TRect& rect) override;

  // Changes the zoom and the view's size; false (nothing changed) for a zoom outside the
  // table or one that would make the view larger than kMaxViewSide.
  bool SetZoom(int32_t zoom);
  VDefData* GetImageDocument() const { return image_; }

 private:
  VDefData* image_;
  int32_t zoom_;
};

class VDefPane : public RDocPane {
 public:
  VDefPane(RDocWind* window, VDefData* document, int32_t zoom);
  VDefView* GetImageView() const { return imageView_; }
  bool SetZoom(int32_t zoom);

 private:
  VDefView* imageView_;
};

class VDefWind : public RDocWind {
 public:
  // Sized to show the picture whole at the largest zoom that fits the area (the MDI
  // client's size when it is not given).
  VDefWind(VDefData* document, int32_t areaWidth = 0, int32_t areaHeight = 0);
  VDefPane* GetImagePane() const { return imagePane_; }
  // One step along the zoom table; the window follows the picture's new size.
  bool StepZoom(bool in);

 private:
  void FitToPicture();
  VDefPane* imagePane_;
};
