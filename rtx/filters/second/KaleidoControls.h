// The kaleidoscope dialog's own controls: the trimming control, on which the region is
// dragged over a reduced copy of the picture; the tile preview; the pattern preview, the
// reduced picture covered with the tile; and the list of the nine tilings.
#pragma once

#include <windows.h>

#include <cstdint>

#include "rtx/controls/LatticeList.h"
#include "rtx/controls/RControl.h"
#include "rtx/filters/second/KaleidoTilings.h"
#include "rtxcom3/rtxcom3.h"

class FilterDialog;
class Kaleido;

constexpr int kKaleidoPreviewId = 4411, kKaleidoTrimmingId = 4412, kKaleidoTilePreviewId = 4413,
              kKaleidoSizeTextId = 4424, kKaleidoTypeListId = 4416;

// The scale in units of unit that fits a source into a target: unit for equal sizes, else
// the smaller of the two side ratios, at least 1.
int32_t FitScale(int32_t sourceWidth, int32_t sourceHeight, int32_t targetWidth, int32_t targetHeight, int32_t unit);

// Lines that invert what lies under them: drawn twice, a figure is gone.
class RDrawInvert {
 public:
  explicit RDrawInvert(HDC dc);
  ~RDrawInvert();
  RDrawInvert(const RDrawInvert&) = delete;
  RDrawInvert& operator=(const RDrawInvert&) = delete;
  void Line(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
  void Polyline(const POINT* points, int32_t count);
  // The outline inside the right and bottom edges.
  void Frame(const RECT& r);

 private:
  HDC dc_;
  HGDIOBJ pen_;
  int rop_;
};

class KSTilePreviewCtrl : public RControl {
 public:
  KSTilePreviewCtrl(FilterDialog* dialog, Kaleido* worker);
  ~KSTilePreviewCtrl() override;
  // The tile reduced to fit (never enlarged); false when memory is short.
  bool SetTile(const Colorpctldef* tile);
  const Colorpctldef& Picture() const { return picture_; }

 protected:
  void EvPaint();

 private:
  FilterDialog* dialog_;
  Kaleido* worker_;
  Colorpctldef picture_{};
  DECLARE_RESPONSE_TABLE(KSTilePreviewCtrl);
};

class KSTrimmingCtrl : public RControl {
 public:
  KSTrimmingCtrl(FilterDialog* dialog, Kaleido* worker);
  ~KSTrimmingCtrl() override;
  const char* GetClassName() override { return "KALEIDOTRIMMING"; }

  bool Attach(Colorpctldef* target, KSTilePreviewCtrl* tilePreview, bool restored);
  // 0 while a drag is under way or when the region cannot be made.
  int32_t SetKind(int32_t kind);
  bool RenderTile();

  Colorpctldef* ScaledPicture() { return scaled_.pixels ? &scaled_ : nullptr; }
  Colorpctldef* Tile() { return tile_.pixels ? &tile_ : nullptr; }
  KSPolygon* Region() const { return region_; }
  int32_t Scale() const { return scale_; }
  KSPoint* Points() { return points_; }
  // 0 nothing, 1 handle A, 2 handle B, 3 inside the region.
  int32_t HitTest(POINT p) const;

 protected:
  void EvPaint();
  bool EvSetCursor(HWND window, UINT hitTest, UINT message);
  void EvLButtonDown(UINT keys, const POINT& p);
  void EvMouseMove(UINT keys, const POINT& p);
  void EvLButtonUp(UINT keys, const POINT& p);
  void EvCancelMode();
  void EvCaptureChanged(HWND newCapture);

 private:
  void UpdateHandles();
  void DrawOutline(HDC dc);
  void DragTo(POINT p);
  void UpdateSizeText();

  FilterDialog* dialog_;
  Kaleido* worker_;
  Colorpctldef* target_ = nullptr;
  Colorpctldef scaled_{};
  int32_t scale_ = 256;
  KSPoint points_[5]{};
  bool releasing_ = false;  // the control lets the capture go itself
  KSPolygon* region_ = nullptr;
  Colorpctldef tile_{};
  KSTilePreviewCtrl* tilePreview_ = nullptr;
  RECT handleA_{}, handleB_{};
  int32_t dragState_ = 0;
  KSPoint dragCopy_[5]{};
  POINT dragStart_{};
  DECLARE_RESPONSE_TABLE(KSTrimmingCtrl);
};

class KSPreviewCtrl : public RControl {
 public:
  KSPreviewCtrl(FilterDialog* dialog, Kaleido* worker);
  ~KSPreviewCtrl() override;
  bool Attach(KSTrimmingCtrl* trimming);
  Colorpctldef* Picture() { return picture_.pixels ? &picture_ : nullptr; }

 protected:
  void EvPaint();

 private:
  FilterDialog* dialog_;
  Kaleido* worker_;
  KSTrimmingCtrl* trimming_ = nullptr;
  Colorpctldef picture_{};
  DECLARE_RESPONSE_TABLE(KSPreviewCtrl);
};

class KSTypeList : public LatticeList {
 public:
  explicit KSTypeList(TWindow* parent);
  ~KSTypeList() override;
  bool LoadBitmaps();
  void DrawCell(int x, int y, int index) override;

 private:
  void FreeBitmaps();
  HBITMAP bitmaps_[kKaleidoKinds]{};
};
