/*
 * Builds a filter dialog from a zoomable sample, a zoom slider, a text naming the zoom and an
 * optional unfiltered view, and passes events between them. The constructor creates the controls,
 * and once the windows are set up AfterSetup lays out the sample first and then the unfiltered
 * view. Slider movements arrive as WM_HSCROLL, change the sample's zoom and repaint the text,
 * which reads the slider's position. Zooms are counted in sixteenths, so 16 is 1:1.
 */
#include "rtx/filters/dialogs/FilterDialogEx.h"

#include <cstdio>

#include "rtx/core/FrameworkSettings.h"
#include "rtx/document/DisplayObject.h"
#include "rtx/filters/dialogs/FilterDialog.h"

const int32_t SampleZoomSteps[7] = {2, 4, 8, 16, 32, 64, 128};

// ---- FilterSliderEx ----

DEFINE_RESPONSE_TABLE1(FilterSliderEx, RHSlider)
  EV_WM_SETFOCUS,
END_RESPONSE_TABLE;

FilterSliderEx::FilterSliderEx(FilterDialogEx* dialog, FilterSampleEx* sample)
    : TWindow(dialog, nullptr, nullptr), RHSlider(dialog, kFilterZoomSliderId), sample_(sample) {}

void FilterSliderEx::SetupWindow() {
  RHSlider::SetupWindow();
  tickStep = 1;
  snapToTicks = 0;
  SetRange(0, 6);
  // Starts at the step equal to the sample's zoom, for example position 4 for zoom 32.
  for (int i = 0; i < 7; ++i)
    if (SampleZoomSteps[i] == sample_->Zoom()) SetPosition(i);
}

void FilterSliderEx::EvSetFocus(HWND lost) {
  // Focus that came from no window, or from one destroyed since, has nowhere to return to.
  if (lost && ::IsWindow(lost)) ::SetFocus(lost);
}

// ---- FilterStaticEx ----

DEFINE_RESPONSE_TABLE1(FilterStaticEx, RControl)
  EV_WM_PAINT,
END_RESPONSE_TABLE;

FilterStaticEx::FilterStaticEx(FilterDialogEx* dialog, FilterSliderEx* slider)
    : TWindow(dialog, nullptr, nullptr), RControl(dialog, kFilterZoomTextId), slider_(slider) {}

void FilterStaticEx::SetupWindow() {
  RControl::SetupWindow();
  RECT c{};
  ::GetClientRect(HWindow, &c);
  // A positive height asks for the character cell height, so a control 20 pixels high gets a
  // 16-pixel cell.
  font_.Reset(::CreateFontA(c.bottom - 4, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                            CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "ＭＳ Ｐゴシック"));
}

void FilterStaticEx::ZoomText(int32_t position, char* out, size_t size) {
  // Positions outside 0 to 6 take the nearest end. Zoom 4 then reads "1/4" and zoom 64 reads "x4".
  const int32_t z = SampleZoomSteps[position < 0 ? 0 : position > 6 ? 6 : position];
  if (z < 16) std::snprintf(out, size, "1/%d", (int)(16 / z));
  else std::snprintf(out, size, "x%d", (int)(z / 16));
}

void FilterStaticEx::EvPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(HWindow, &ps);
  RECT c{};
  ::GetClientRect(HWindow, &c);
  const ScopedGdiObject<HBRUSH> brush(::CreateSolidBrush(ProgramWindowBackground()));
  ::FillRect(dc, &c, brush.Get());
  char text[8];
  ZoomText(slider_->GetPosition(), text, sizeof text);
  if (OneShotMode) ::SetTextColor(dc, RGB(255, 255, 255));
  ScopedSelectObject font(dc, font_.Get());
  ::SetBkMode(dc, TRANSPARENT);
  ::DrawTextA(dc, text, -1, &c, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  ::EndPaint(HWindow, &ps);
}

// ---- FilterDialogEx ----

DEFINE_RESPONSE_TABLE1(FilterDialogEx, RDialog)
  EV_WM_PALETTECHANGED,
  EV_WM_QUERYNEWPALETTE,
  EV_WM_HSCROLL,
  EV_COMMAND(kFilterLivePreviewId, CmLivePreview),
END_RESPONSE_TABLE;

FilterDialogEx::FilterDialogEx(TWindow*, TResId resId, FilterClass* filter, bool withUnfilteredView,
                               bool reducedPreview)
    : RDialog(nullptr, resId), reducedPreview_(reducedPreview ? 1 : 0), filter_(filter) {
  SetPlacementByte(kPlaceCursor);
  // The sample reads the run's unfiltered backup, so the live preview's changes to the
  // target never reach it.
  Colorpctldef source = *filter->target;
  // Redirects this local copy alone; the filter's target record keeps its own pixel pointer.
  source.pixels = filter->backup;
  sample_ = new FilterSampleEx(this, &source, filter->palette, filter->grey != 0, filter->floating != 0);
  slider_ = new FilterSliderEx(this, sample_);
  text_ = new FilterStaticEx(this, slider_);
  if (withUnfilteredView) {
    origin_ = new FilterOriginEx(this, sample_);
    sample_->SetOrigin(origin_);
  }
  displayPalette_.Reset(MakeDisplayPalette(*filter->target, filter->palette, 256));
}

FilterDialogEx::~FilterDialogEx() = default;

void FilterDialogEx::SetupWindow() {
  RDialog::SetupWindow();
  SetCursor(nullptr, IDC_ARROW);
}

void FilterDialogEx::AfterSetup() {
  RDialog::AfterSetup();
  sample_->InitialLayout();
  if (origin_) origin_->Relayout();
}

bool FilterDialogEx::SetColorPicker(FColorPickerControl* picker) {
  // A dialog built with withUnfilteredView already has its view, so a picker needs that argument
  // false.
  if (origin_) return false;
  origin_ = picker;
  sample_->SetOrigin(picker);
  return true;
}

void FilterDialogEx::EvHScroll(UINT code, UINT, HWND control) {
  if (control && ::GetDlgCtrlID(control) == kFilterZoomSliderId) EvZoomNotify(code);
}

// Code 5 is SB_THUMBTRACK. Dragging from position 3 to 5 shows "x4" while the sample stays at zoom
// 16.
void FilterDialogEx::EvZoomNotify(UINT code) {
  // While the thumb is dragged only the text follows; the zoom changes when it is let go.
  if (code != 5) sample_->SetZoom(SampleZoomSteps[slider_->GetPosition()], false);
  if (text_->GetHandle()) ::InvalidateRect(text_->GetHandle(), nullptr, TRUE);
}

void FilterDialogEx::EvPaletteChanged(HWND changer) {
  DefaultProcessing();
  // Answering a change this window caused itself could set off further palette messages.
  if (changer != GetHandle()) RealizeDialogPalette(GetHandle(), displayPalette_.Get(), true);
}

bool FilterDialogEx::EvQueryNewPalette() {
  RealizeDialogPalette(GetHandle(), displayPalette_.Get(), false);
  return true;
}
