// The windows an image document is shown in: the MDI child (VDefWind), its pane with the
// scroll bars and rulers (VDefPane) and the view (VDefView), a child of the pane's frame
// exactly as large as the picture at the current zoom, moved inside the pane to scroll.
#pragma once

#include <cstdint>
#include <string>

#include "framework/RDocItem.h"
#include "framework/RDocPane.h"
#include "framework/RDocView.h"
#include "framework/RDocWind.h"

class VDefData;
struct vdatadef;

// Item ids of the pane's status items and the size item's unit commands.
enum : int {
  kBaseItemId = 100,
  kZoomItemId = 101,
  kSizeItemId = 104,
  kCmUnitDots = 1185,
  kCmUnitCentimetres = 1186,
  kCmUnitInches = 1187,
};

// The zoom item's text: "x%d" from 100 % up, else "1/%d".
std::string ZoomItemText(int32_t zoom);
// The size item's text: the colour kind, a full-width space and the size in dots (unit 0),
// centimetres (1) or inches (2).
std::string SizeItemText(const vdatadef& picture, int unit);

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

// The status items in the scroll-bar row: the background colour, the zoom, and the colour
// kind with the picture's size.
class VDefBaseButton : public RDocItem {
 public:
  using RDocItem::RDocItem;
  void GetDesiredSize(TSize& size) override;
  void PaintFace(TDC& dc) override;
};

class VDefZoomButton : public RDocItem {
 public:
  using RDocItem::RDocItem;
  void GetDesiredSize(TSize& size) override;
  void PaintFace(TDC& dc) override;
};

class VDefSizeButton : public RDocItem {
 public:
  using RDocItem::RDocItem;
  void GetDesiredSize(TSize& size) override;
  void PaintFace(TDC& dc) override;
  // The pop-up menu of units, the current one checked.
  void RightClicked(UINT modKeys, const TPoint& point) override;
  int Unit() const { return unit_; }
  void SetUnit(int unit) { unit_ = unit; }

 private:
  int unit_ = 0;
};

class VDefPane : public RDocPane {
 public:
  VDefPane(RDocWind* window, VDefData* document, int32_t zoom);
  VDefView* GetImageView() const { return imageView_; }
  VDefData* GetImageDocument() const { return imageView_->GetImageDocument(); }
  // Sets a zoom of the table; false (nothing changed) for the zoom shown, one outside the
  // table or one that would make the view wider or taller than kMaxViewSide.
  bool SetZoom(int32_t zoom);
  // Between 100 % and the last other zoom this pane showed (800 % when it never showed
  // another); false when nothing changed.
  bool ToggleActualSize();
  int32_t LastOtherZoom() const { return lastOtherZoom_; }
  void ItemClicked(int itemId) override;
  void RefreshItem(int itemId);
  VDefSizeButton* SizeItem();

 protected:
  void CmUnit(WPARAM id);

 private:
  VDefView* imageView_;
  int32_t lastOtherZoom_;

  DECLARE_RESPONSE_TABLE(VDefPane);
};

class VDefWind : public RDocWind {
 public:
  // Sized to show the picture whole at the largest zoom that fits the area (the MDI
  // client's size when it is not given).
  VDefWind(VDefData* document, int32_t areaWidth = 0, int32_t areaHeight = 0);
  VDefPane* GetImagePane() const { return imagePane_; }
  // One step along the zoom table; the window follows the picture's new size.
  bool StepZoom(bool in);
  // Sizes the window so that the pane shows the view whole with room for the scroll bars,
  // the rulers when they are shown and the status items; nothing when maximised or iconic.
  void FitToPicture();
  void OnActivated() override;
  void OnDeactivated() override;
  ~VDefWind() override;

 private:
  VDefPane* imagePane_;
};

// The program-wide operations on the active document window; each does nothing and
// answers false without one.
VDefWind* GetActiveDocumentWindow();
bool StepActiveZoom(int direction);  // 0 in, other out
bool ToggleActualSize();
bool RefitActiveDocumentWindow();
// A second window on the active window's document; the document's drawing colours stay
// as they were. Null when there is no active window or the window cannot be made.
VDefWind* OpenSecondWindow();
// Re-lays out every pane of every open image document (after the rulers were switched).
void RefreshAllPanes();
// Repaints every view of every open image document (after the grid was switched).
void RepaintAllViews();
