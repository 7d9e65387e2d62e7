// The extended base of the built-in filters' parameter dialogs: the filtered picture in a
// sample window zoomed in seven steps from 1/8 to 8 times and scrolled by dragging, a zoom
// slider with its text, optionally an unfiltered view of the same region beside it (or a
// variant that picks a point by a click), and the live preview of the simpler base. Only
// the visible region is filtered, and below 1:1 only every (16 / zoom)-th pixel of it.
//
// Template (id = the filter's id): 4503 the sample ("QUORFILTERSAMPLEEX"), 4504 the zoom
// slider ("RHSlider"), 4505 the zoom text (static), 4506 the live preview's check box, and
// for dialogs with an unfiltered view 4502 ("QUORFILTERORIGINEX").
#pragma once

#include <windows.h>

#include <cstdint>

#include "framework/RDialog.h"
#include "platform/Scoped.h"
#include "platform/classlib/TControl.h"
#include "rtx/controls/RControl.h"
#include "rtx/controls/RSlider.h"
#include "rtx/core/base/EdRect.h"
#include "rtx/core/base/PictureRecord.h"
#include "rtx/filters/dialogs/FilterPreview.h"
#include "rtx/filters/effects/FilterTable.h"

class FilterDialogEx;
class FilterOriginEx;

constexpr int kFilterOriginId = 4502;
constexpr int kFilterZoomSliderId = 4504;
constexpr int kFilterZoomTextId = 4505;

// Zooms in sixteenths by slider position: 1/8, 1/4, 1/2, 1, 2, 4, 8 times.
extern const int32_t SampleZoomSteps[7];

// The view a sample window leaves for the next dialog on the same layer and target size,
// for the program's run only.
struct SampleViewMemoryRecord {
  int32_t zoom;
  int32_t dx, dy;  // the window's centre minus the display rectangle's top-left corner
  int32_t width, height;
  LayerId layer;
  int32_t floating;
};
extern SampleViewMemoryRecord SampleViewMemory;

// What the sample asks of the open document; tests replace it (null restores the
// document's own).
struct SampleViewHost {
  // The current picture's current layer.
  LayerId (*currentLayer)();
  // The floating selection's rectangle; false without one.
  bool (*floatingRect)(EdRect* out);
};
void SetSampleViewHost(const SampleViewHost* host);

// "QUORFILTERSAMPLEEX", "QUORFILTERORIGINEX", the blur picker "SPblur", the kaleidoscope's
// trimming control "KALEIDOTRIMMING" and the ripples' centre picker "WAVESAMPLE", once per
// module.
void RegisterFilterDialogClasses(HINSTANCE module);
// The program's hand cursors (16 closed, 22 open), the platform's four-way arrows when the
// program has none.
HCURSOR FilterHandCursor(int id);

class FilterSampleEx : public RControl {
 public:
  FilterSampleEx(FilterDialogEx* dialog, const Colorpctldef* source, const PalletDef* palette, bool grey,
                 bool floating);
  ~FilterSampleEx() override;
  const char* GetClassName() override { return "QUORFILTERSAMPLEEX"; }
  void CleanupWindow() override;

  void SetZoom(int32_t zoom, bool force);
  void InitialLayout();
  void ClampPosition();
  // Refills the preview picture with the unfiltered visible region; throws TXOutOfMemory.
  void PreparePreview();
  void Refresh();
  void ScrollBy(POINT point);
  void RememberView();

  int32_t Zoom() const { return zoom_; }
  // The zoom the preview is computed at: the zoom below 1:1 with a reduced preview, else 16.
  int32_t PreviewZoom() const;
  const RECT& DisplayRect() const { return display_; }
  const FilterRect& Visible() const { return visible_; }
  Colorpctldef* Source() { return &source_; }
  Colorpctldef* PreviewPicture() { return &preview_; }
  PalletDef* Palette() { return palette_; }
  int32_t RestoreMode() const { return restoreMode_; }
  void SetOrigin(FilterOriginEx* origin) { origin_ = origin; }

 protected:
  void EvPaint();
  void EvLButtonDown(UINT modKeys, const POINT& point);
  void EvMouseMove(UINT modKeys, const POINT& point);
  void EvLButtonUp(UINT modKeys, const POINT& point);
  bool EvSetCursor(HWND window, UINT hitTest, UINT mouseMsg);

 private:
  SIZE Client() const;
  void MoveDisplay(int32_t dx, int32_t dy) { OffsetRect(&display_, dx, dy); }

  FilterDialogEx* dialog_;
  FilterOriginEx* origin_ = nullptr;
  Colorpctldef source_;
  PalletDef palette_[256]{};
  Colorpctldef preview_{};
  FilterRect visible_{};
  int32_t zoom_ = 16;
  RECT display_{};
  uint8_t dragging_ = 0;
  POINT last_{};
  int32_t restoreMode_ = 0;
  bool floating_;

  DECLARE_RESPONSE_TABLE(FilterSampleEx);
};

class FilterSliderEx : public RHSlider {
 public:
  FilterSliderEx(FilterDialogEx* dialog, FilterSampleEx* sample);
  void SetupWindow() override;

 protected:
  // The slider never keeps the keyboard focus.
  void EvSetFocus(HWND lost);

 private:
  FilterSampleEx* sample_;
  DECLARE_RESPONSE_TABLE(FilterSliderEx);
};

class FilterStaticEx : public RControl {
 public:
  FilterStaticEx(FilterDialogEx* dialog, FilterSliderEx* slider);
  void SetupWindow() override;
  // "1/8" .. "x8" for a slider position.
  static void ZoomText(int32_t position, char* out, size_t size);

 protected:
  void EvPaint();

 private:
  FilterSliderEx* slider_;
  ScopedGdiObject<HFONT> font_;
  DECLARE_RESPONSE_TABLE(FilterStaticEx);
};

// The same region as the sample, unfiltered, at the sample's zoom.
class FilterOriginEx : public RControl {
 public:
  FilterOriginEx(FilterDialogEx* dialog, FilterSampleEx* sample);
  const char* GetClassName() override { return "QUORFILTERORIGINEX"; }
  void Relayout();
  const RECT& DisplayRect() const { return display_; }

 protected:
  void EvPaint();

  FilterDialogEx* dialog_;
  FilterSampleEx* sample_;
  RECT display_{};

 private:
  DECLARE_RESPONSE_TABLE(FilterOriginEx);
};

// The unfiltered view that picks a point of the picture by a click and tells the dialog
// (WM_COMMAND with its id).
class FColorPickerControl : public FilterOriginEx {
 public:
  FColorPickerControl(FilterDialogEx* dialog, FilterSampleEx* sample);
  void GetPoint(int32_t out[2]) const {
    out[0] = picked_.x;
    out[1] = picked_.y;
  }

 protected:
  void EvLButtonDown(UINT modKeys, const POINT& point);

 private:
  POINT picked_{};
  DECLARE_RESPONSE_TABLE(FColorPickerControl);
};

// A swatch where a filter dialog shows a picked colour.
class FDrawColorControl : public TStatic {
 public:
  FDrawColorControl(FilterDialogEx* dialog, int controlId);
  void SetColor(COLORREF color);
  COLORREF Color() const { return color_; }

 protected:
  void EvPaint();

 private:
  FilterDialogEx* dialog_;
  COLORREF color_ = 0xFFFFFF;
  DECLARE_RESPONSE_TABLE(FDrawColorControl);
};

class FilterDialogEx : public RDialog {
 public:
  FilterDialogEx(TWindow* parent, TResId resId, FilterClass* filter, bool withUnfilteredView, bool reducedPreview);
  ~FilterDialogEx() override;

  void SetupWindow() override;
  void AfterSetup() override;
  // The preview picture has been refilled with the unfiltered visible region (reallocated:
  // its planes are new).
  virtual void OnPreviewPrepared(Colorpctldef* preview, bool reallocated) {
    (void)preview;
    (void)reallocated;
  }
  // Fills the whole preview picture with the filter of source over visible, stepping
  // 16 / zoom source pixels a preview pixel when zoom is below 16.
  virtual void Preview(Colorpctldef* source, PalletDef* palette, const FilterRect* visible, Colorpctldef* preview,
                       int32_t zoom) = 0;

  // Installs a picker the dialog made for 4502 as its unfiltered view; false when it has one.
  bool SetColorPicker(FColorPickerControl* picker);
  void AttachLivePreview(FilterClass* filter) { livePreview_.Attach(filter); }
  void SetLivePreview(bool on) { livePreview_.Set(on); }
  bool IsLivePreviewOn() const { return livePreview_.IsOn(); }
  int32_t UpdateLivePreview() { return livePreview_.Update(); }

  FilterSampleEx* Sample() { return sample_; }
  FilterSliderEx* ZoomSlider() { return slider_; }
  FilterOriginEx* Origin() { return origin_; }
  FilterClass* Filter() { return filter_; }
  HPALETTE DisplayPalette() const { return displayPalette_.Get(); }
  bool ReducedPreview() const { return reducedPreview_ != 0; }

 protected:
  void EvPaletteChanged(HWND changer);
  bool EvQueryNewPalette();
  void CmLivePreview() { livePreview_.FollowCheckBox(GetHandle()); }
  void EvHScroll(UINT code, UINT position, HWND control);
  void EvZoomNotify(UINT code);

 private:
  FilterSampleEx* sample_ = nullptr;
  FilterSliderEx* slider_ = nullptr;
  FilterStaticEx* text_ = nullptr;
  FilterOriginEx* origin_ = nullptr;
  ScopedGdiObject<HPALETTE> displayPalette_;
  uint8_t reducedPreview_;
  LivePreviewSwitch livePreview_;
  FilterClass* filter_;

  DECLARE_RESPONSE_TABLE(FilterDialogEx);
};
