// The sample window of the extended filter dialog, its unfiltered view, the point picker
// and the colour swatch.
#include <algorithm>
#include <cstring>

#include "platform/classlib/TXOwl.h"
#include "rtx/tools/SelectTools.h"
#include "rtx/core/FrameworkSettings.h"
#include "rtx/core/base/Cursors.h"
#include "rtx/core/base/PictureOps.h"
#include "rtx/core/base/ViewCoordinates.h"
#include "rtx/document/ImageDocument.h"
#include "rtx/document/LayerDocument.h"
#include "rtx/document/LayerList.h"
#include "rtx/document/PictureDrawing.h"
#include "rtx/filters/dialogs/FilterDialogEx.h"

namespace {

constexpr int kClosedHandCursor = 16, kOpenHandCursor = 22;

LayerId DocumentCurrentLayer() {
  VDefData* document = ActiveImageDocument();
  VDefLayerList* list = document ? document->Layers() : nullptr;
  // Layer id 0 stands for no document, no layer list or no current layer.
  return list && list->Current() ? list->Current()->Id() : 0;
}

bool SelectionRect(EdRect* out) {
  if (!SelectionExists()) return false;
  *out = CurrentSelection().rect;
  return true;
}

const SampleViewHost kDocumentViewHost = {DocumentCurrentLayer, SelectionRect};
SampleViewHost gViewHost = kDocumentViewHost;

HCURSOR HandCursor(int id) { return FilterHandCursor(id); }

SIZE ClientOf(HWND window) {
  RECT r{};
  if (window) ::GetClientRect(window, &r);
  return SIZE{r.right, r.bottom};
}

// The offset that places a display of size extent in a window of size window so that the
// picture point mapped to centre comes to the window's middle, kept inside the picture;
// a display that fits is centred.
int32_t PlaceAxis(int32_t window, int32_t extent, int32_t centre) {
  // With a window of 200 and an extent of 500, centre 400 gives offset -300 and centre 50 gives 0.
  // Centre 450 would give -350, but is held at -300 so that no gap opens at the far edge.
  if (extent <= window) return (window - extent) / 2;
  int32_t offset = window / 2 - centre;
  return std::max(window - extent, std::min(0, offset));
}

// The display rectangle of the whole source at a zoom, placed about the centre of the
// visible rectangle.
RECT PlaceDisplay(const Colorpctldef& source, int32_t zoom, const FilterRect& visible, SIZE window) {
  const RECT whole{0, 0, (LONG)source.width, (LONG)source.height};
  RECT display{};
  RectPictureToView(&display, &whole, zoom);
  const LongPoint centre{visible.left + (visible.right - visible.left) / 2,
                         visible.top + (visible.bottom - visible.top) / 2};
  LongPoint mapped{};
  PicturePointToView(&mapped, &centre, zoom);
  // The whole picture starts at 0,0, so the mapped right and bottom edges serve as its display
  // width and height.
  OffsetRect(&display, PlaceAxis(window.cx, display.right, mapped.x), PlaceAxis(window.cy, display.bottom, mapped.y));
  return display;
}

// The bands of the client area outside the display rectangle, in the frame's background.
void PaintBands(HDC dc, SIZE client, const RECT& display) {
  const ScopedGdiObject<HBRUSH> brush(::CreateSolidBrush(ProgramWindowBackground()));
  // The side bands span the display's height and the top and bottom bands the full client width,
  // so they do not overlap. For a 200 by 100 client and a display of 50,20 to 150,80, the left
  // band is 0,20 to 50,80 and the top band 0,0 to 200,20. Sides that the display covers give empty
  // bands, which the loop skips.
  const RECT bands[] = {
      {0, std::max<LONG>(0, display.top), std::max<LONG>(0, display.left), std::min<LONG>(client.cy, display.bottom)},
      {std::min<LONG>(client.cx, display.right), std::max<LONG>(0, display.top), client.cx,
       std::min<LONG>(client.cy, display.bottom)},
      {0, 0, client.cx, std::max<LONG>(0, std::min<LONG>(client.cy, display.top))},
      {0, std::max<LONG>(0, display.bottom), client.cx, client.cy},
  };
  for (const RECT& band : bands)
    if (band.right > band.left && band.bottom > band.top) ::FillRect(dc, &band, brush.Get());
}

// The unfiltered source inside a window rectangle, at the zoom, with the display's origin.
void DrawSourcePart(HDC dc, const RECT& paint, const RECT& display, int32_t zoom, const Colorpctldef& source,
                    const PalletDef* palette) {
  RECT view = paint;
  // Window coordinates become display coordinates here, because the zoom conversion measures from
  // the picture's own corner.
  OffsetRect(&view, -display.left, -display.top);
  RECT part{};
  RectViewToPicture(&part, &view, zoom);
  const RECT whole{0, 0, (LONG)source.width, (LONG)source.height};
  if (!IntersectRect(&part, &part, &whole)) return;
  // A copy of the record loses its mask and mask flags, so the picture is drawn without them while
  // the source keeps its own.
  Colorpctldef shown = source;
  shown.flags &= ~(0x1000u | 0x200u);
  shown.mask = nullptr;
  DrawImageRectToDC(dc, display.left, display.top, (uint32_t)zoom, &shown, palette, part, 0);
}

// Right and bottom edges are outside, as in Win32 rectangles.
bool Inside(const RECT& r, POINT p) { return p.x >= r.left && p.y >= r.top && p.x < r.right && p.y < r.bottom; }

bool MaskSelected(const Colorpctldef& source, int32_t x, int32_t y) {
  const uint8_t* row = source.mask + (size_t)y * (uint32_t)source.maskRowBytes;
  // With 0x200 the mask holds one byte per pixel, otherwise one bit with the leftmost pixel in the
  // high bit. Pixel x = 10 is then in byte 1, shifted right by 5. The caller makes sure that a
  // mask exists and that x and y lie inside the picture.
  if (source.flags & 0x200) return row[x] != 0;
  return (row[x >> 3] >> (7 - (x & 7))) & 1;
}

}  // namespace

HCURSOR FilterHandCursor(int id) {
  HCURSOR cursor = ::LoadCursorA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id));
  // The system's four-way arrow stands in when the module has no such cursor.
  return cursor ? cursor : ::LoadCursorA(nullptr, IDC_SIZEALL);
}

// Outlives the dialogs: RememberView writes it as a sample window closes, and the next sample
// reads it. A zoom of 0 means that nothing has been remembered yet.
SampleViewMemoryRecord SampleViewMemory = {};

void SetSampleViewHost(const SampleViewHost* host) { gViewHost = host ? *host : kDocumentViewHost; }

void RegisterFilterDialogClasses(HINSTANCE module) {
  for (const char* name : {"QUORFILTERSAMPLEEX", "QUORFILTERORIGINEX", "SPblur", "KALEIDOTRIMMING", "WAVESAMPLE"}) {
    WNDCLASSA wc{};
    // Classes already registered are skipped, so calling this again does no harm.
    if (::GetClassInfoA(module, name, &wc)) continue;
    wc.lpfnWndProc = ClasslibInitWindowProc;
    wc.hInstance = module;
    wc.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = name;
    ::RegisterClassA(&wc);
  }
}

// ---- FilterSampleEx ----

DEFINE_RESPONSE_TABLE1(FilterSampleEx, RControl)
  EV_WM_PAINT,
  EV_WM_LBUTTONDOWN,
  EV_WM_LBUTTONUP,
  EV_WM_MOUSEMOVE,
  EV_WM_SETCURSOR,
END_RESPONSE_TABLE;

FilterSampleEx::FilterSampleEx(FilterDialogEx* dialog, const Colorpctldef* source, const PalletDef* palette,
                               bool grey, bool floating)
    : TWindow(dialog, nullptr, nullptr), RControl(dialog, kFilterSampleId), dialog_(dialog), source_(*source),
      floating_(floating) {
  if (grey && source_.bits == 8) source_.flags |= 0x100000;
  if (palette) std::memcpy(palette_, palette, sizeof palette_);
  const SampleViewMemoryRecord& m = SampleViewMemory;
  // The remembered view is taken up only for the same layer and the same size: that of the
  // floating selection (mode 2) or of the whole source (mode 1). Otherwise restoreMode_ stays as
  // it was, and InitialLayout centres the picture.
  if (m.zoom && gViewHost.currentLayer && gViewHost.currentLayer() == m.layer) {
    EdRect r{};
    if (floating_ && gViewHost.floatingRect && gViewHost.floatingRect(&r) && r.right - r.left == m.width &&
        r.bottom - r.top == m.height && m.floating == 1)
      restoreMode_ = 2;
    else if (!floating_ && (int32_t)source_.width == m.width && (int32_t)source_.height == m.height && m.floating == 0)
      restoreMode_ = 1;
    if (restoreMode_) zoom_ = m.zoom;
  }
  const RECT whole{0, 0, (LONG)source_.width, (LONG)source_.height};
  RectPictureToView(&display_, &whole, zoom_);
}

// Only the preview's bits belong to this window; source_ is a copied record whose pixels and mask
// are left alone.
FilterSampleEx::~FilterSampleEx() { FreePictureBits(&preview_); }

SIZE FilterSampleEx::Client() const { return ClientOf(HWindow); }

// Zoom counts in sixteenths, 16 being actual size. A reduced preview at zoom 4 is computed at
// quarter size, while at 16 and above the filter works on full-resolution pixels.
int32_t FilterSampleEx::PreviewZoom() const { return dialog_->ReducedPreview() && zoom_ < 16 ? zoom_ : 16; }

void FilterSampleEx::CleanupWindow() {
  if (dragging_ && ::GetCapture() == HWindow) ::ReleaseCapture();
  dragging_ = 0;
  // Must come before the base class cleans up, since it measures the client area through HWindow.
  RememberView();
  RControl::CleanupWindow();
}

void FilterSampleEx::RememberView() {
  const SIZE c = Client();
  SampleViewMemoryRecord& m = SampleViewMemory;
  m.zoom = zoom_;
  m.layer = gViewHost.currentLayer ? gViewHost.currentLayer() : 0;
  // Stores the distance from the display's corner to the window's middle, so the same picture
  // point returns to the middle in a window of another size. With a client width of 200 and left
  // at -150, dx is 250; a client of 300 later gives 150 - 250 = -100.
  m.dx = c.cx / 2 - display_.left;
  m.dy = c.cy / 2 - display_.top;
  EdRect r{};
  if (floating_ && gViewHost.floatingRect && gViewHost.floatingRect(&r)) {
    m.width = r.right - r.left;
    m.height = r.bottom - r.top;
    m.floating = 1;
  } else {
    m.width = (int32_t)source_.width;
    m.height = (int32_t)source_.height;
    m.floating = 0;
  }
}

// Each axis is handled alone: a display larger than the client may leave no gap at either edge,
// and a smaller one is centred. With a client width of 200, a display from -350 to 150 moves right
// by 50, to -300 and 200.
void FilterSampleEx::ClampPosition() {
  const SIZE c = Client();
  const LONG w = display_.right - display_.left, h = display_.bottom - display_.top;
  if (w > c.cx) {
    if (display_.left > 0) MoveDisplay(-display_.left, 0);
    else if (display_.right < c.cx) MoveDisplay(c.cx - display_.right, 0);
  } else {
    MoveDisplay((c.cx - w) / 2 - display_.left, 0);
  }
  if (h > c.cy) {
    if (display_.top > 0) MoveDisplay(0, -display_.top);
    else if (display_.bottom < c.cy) MoveDisplay(0, c.cy - display_.bottom);
  } else {
    MoveDisplay(0, (c.cy - h) / 2 - display_.top);
  }
}

void FilterSampleEx::InitialLayout() {
  const SIZE c = Client();
  if (restoreMode_) {
    MoveDisplay(c.cx / 2 - SampleViewMemory.dx - display_.left, c.cy / 2 - SampleViewMemory.dy - display_.top);
  } else {
    // The constructor left the display at 0,0, so the shift is itself the centred position.
    MoveDisplay((c.cx - (display_.right - display_.left)) / 2, (c.cy - (display_.bottom - display_.top)) / 2);
  }
  ClampPosition();
  // When the opening view shows no selected pixel, the display scrolls to the first one in row
  // order, so that the sample starts where the filter has something to show.
  if ((source_.flags & 0x1000) && source_.mask) {
    RECT view{-display_.left, -display_.top, c.cx - display_.left, c.cy - display_.top};
    RECT seen{};
    RectViewToPicture(&seen, &view, zoom_);
    const RECT whole{0, 0, (LONG)source_.width, (LONG)source_.height};
    bool visibleSelection = false;
    if (IntersectRect(&seen, &seen, &whole))
      for (LONG y = seen.top; y < seen.bottom && !visibleSelection; ++y)
        for (LONG x = seen.left; x < seen.right && !visibleSelection; ++x) visibleSelection = MaskSelected(source_, x, y);
    if (!visibleSelection) {
      bool found = false;
      for (uint32_t y = 0; y < source_.height && !found; ++y)
        for (uint32_t x = 0; x < source_.width && !found; ++x)
          if (MaskSelected(source_, (int32_t)x, (int32_t)y)) {
            found = true;
            // Brings the pixel to the window's top left corner: x = 100 at zoom 32 puts the left
            // edge at -200. The clamp afterwards may shift it further into the window to avoid a
            // gap.
            MoveDisplay(-(int32_t)(x * zoom_ / 16) - display_.left, -(int32_t)(y * zoom_ / 16) - display_.top);
            ClampPosition();
          }
    }
  }
  // Last, because the visible rectangle is derived from the final position.
  PreparePreview();
}

// Derives visible_ from the display's position and fills preview_ with the matching source pixels,
// sized for PreviewZoom. The filter itself is not run here; Refresh does that, so callers that
// move or zoom the view call both in this order.
void FilterSampleEx::PreparePreview() {
  const SIZE c = Client();
  RECT view{-display_.left, -display_.top, c.cx - display_.left, c.cy - display_.top};
  RECT seen{};
  RectViewToPicture(&seen, &view, zoom_);
  const RECT whole{0, 0, (LONG)source_.width, (LONG)source_.height};
  if (!IntersectRect(&seen, &seen, &whole)) seen = RECT{};
  visible_ = FilterRect{seen.left, seen.top, seen.right, seen.bottom};
  const int32_t z = PreviewZoom();
  uint32_t w = (uint32_t)(seen.right - seen.left), h = (uint32_t)(seen.bottom - seen.top);
  if (z < 16) {
    const uint32_t e = (uint32_t)(16 / z);
    // Rounded up so that a partial block at the edge still gets a pixel: 101 source pixels at zoom
    // 4 make (101 + 3) / 4 = 26.
    w = (w + e - 1) / e;
    h = (h + e - 1) / e;
  }
  bool reallocated = false;
  if (w == 0 || h == 0) {
    // Nothing of the picture shows: no preview to compute.
    FreePictureBits(&preview_);
    preview_.width = preview_.height = 0;
    return;
  }
  // The bitmap is kept while its size is unchanged; the dialog learns through the reallocated flag
  // when it has been replaced.
  if (preview_.width != w || preview_.height != h || !preview_.pixels) {
    FreePictureBits(&preview_);
    preview_ = Colorpctldef{};
    preview_.flags = source_.flags;
    preview_.bits = source_.bits;
    preview_.width = w;
    preview_.height = h;
    preview_.color0 = source_.color0;
    preview_.color1 = source_.color1;
    if (!AllocPictureBits(&preview_)) {
      // A zero size cannot match a later request, so the next call allocates afresh.
      preview_.width = preview_.height = 0;
      throw TXOutOfMemory();
    }
    reallocated = true;
  }
  CopyPreviewRect(&source_, &visible_, &preview_, z);
  dialog_->OnPreviewPrepared(&preview_, reallocated);
}

void FilterSampleEx::Refresh() {
  // There is no preview while nothing of the picture lies in the window.
  if (!preview_.pixels) return;
  BeginWaitCursor();
  dialog_->Preview(&source_, palette_, &visible_, &preview_, PreviewZoom());
  EndWaitCursor();
  // No background erase is asked for, as EvPaint fills the bands and draws the picture itself.
  if (HWindow) ::InvalidateRect(HWindow, nullptr, FALSE);
}

void FilterSampleEx::SetZoom(int32_t zoom, bool force) {
  // With force, layout and preview are redone even at an unchanged zoom.
  if (zoom == zoom_ && !force) return;
  zoom_ = zoom;
  if (!HWindow) return;
  // visible_ still describes the view at the old zoom, which keeps the same picture point in the
  // middle. Both this placement and the origin's need that old rectangle, so they come before
  // PreparePreview overwrites it.
  display_ = PlaceDisplay(source_, zoom_, visible_, Client());
  if (origin_) origin_->Relayout();
  PreparePreview();
  Refresh();
}

void FilterSampleEx::ScrollBy(POINT point) {
  const SIZE c = Client();
  int32_t dx = 0, dy = 0;
  // The shift stops where an edge of the display meets the window, and an axis that fits does not
  // move. With a client of 200 and a display from -250 to 250, a drag of 300 to the right is cut
  // to 250, bringing the left edge to 0.
  if (display_.right - display_.left > c.cx)
    dx = std::max<int32_t>(c.cx - display_.right, std::min<int32_t>(-display_.left, point.x - last_.x));
  if (display_.bottom - display_.top > c.cy)
    dy = std::max<int32_t>(c.cy - display_.bottom, std::min<int32_t>(-display_.top, point.y - last_.y));
  if (!dx && !dy) return;
  // EvPaint draws the strip uncovered by the scroll from the moved display_, so the two must shift
  // by the same amount.
  MoveDisplay(dx, dy);
  ::ScrollWindow(HWindow, dx, dy, nullptr, nullptr);
}

void FilterSampleEx::EvLButtonDown(UINT, const POINT& point) {
  if (dragging_) return;
  // While this is set, EvPaint shows the unfiltered source, so the whole window is invalidated to
  // replace the filtered pixels.
  dragging_ = 1;
  last_ = point;
  ::SetCapture(HWindow);
  ::SetCursor(HandCursor(kClosedHandCursor));
  ::InvalidateRect(HWindow, nullptr, FALSE);
}

void FilterSampleEx::EvMouseMove(UINT, const POINT& point) {
  if (!dragging_) return;
  ScrollBy(point);
  // Advances even when the scroll was cut short, so reversing the mouse moves the picture at once.
  last_ = point;
}

void FilterSampleEx::EvLButtonUp(UINT, const POINT& point) {
  if (!dragging_) return;
  ScrollBy(point);
  // Cleared before Refresh so that the next paint shows the filtered preview again.
  dragging_ = 0;
  ::ReleaseCapture();
  ::SetCursor(::LoadCursorA(nullptr, IDC_ARROW));
  // The filter runs once at the end of a drag, not on each mouse move. The origin follows last
  // because it centres on the visible rectangle computed here.
  PreparePreview();
  Refresh();
  if (origin_) origin_->Relayout();
}

bool FilterSampleEx::EvSetCursor(HWND window, UINT hitTest, UINT) {
  POINT p{};
  ::GetCursorPos(&p);
  ::ScreenToClient(HWindow, &p);
  // The open hand appears only over the picture; the bands around it and a running drag go to
  // default processing.
  if (!dragging_ && window == HWindow && hitTest == HTCLIENT && Inside(display_, p)) {
    ::SetCursor(HandCursor(kOpenHandCursor));
    return true;
  }
  return DefaultProcessing() != 0;
}

void FilterSampleEx::EvPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(HWindow, &ps);
  const SIZE c = Client();
  PaintBands(dc, c, display_);
  ScopedSelectPalette palette(dc, dialog_->DisplayPalette(), false);
  if (dialog_->DisplayPalette()) ::RealizePalette(dc);
  if (!dragging_ && preview_.pixels) {
    const RECT part{visible_.left, visible_.top, visible_.right, visible_.bottom};
    RECT at{};
    // This rectangle is relative to the display's corner, hence the added display_.left and
    // display_.top below.
    RectPictureToView(&at, &part, zoom_);
    Colorpctldef shown = preview_;
    shown.flags &= ~(0x1000u | 0x200u);
    shown.mask = nullptr;
    // A reduced preview already has its display size and is drawn at 16. A full-resolution one
    // still has to be scaled by the current zoom.
    const int32_t drawZoom = PreviewZoom() == 16 ? zoom_ : 16;
    DrawImageToDCWithPalette(dc, display_.left + at.left, display_.top + at.top, (uint32_t)drawZoom, &shown,
                             palette_, 0);
  } else {
    // Limited to the invalid rectangle, so scrolling redraws little more than the uncovered strip.
    DrawSourcePart(dc, ps.rcPaint, display_, zoom_, source_, palette_);
  }
  ::EndPaint(HWindow, &ps);
}

// ---- FilterOriginEx ----

DEFINE_RESPONSE_TABLE1(FilterOriginEx, RControl)
  EV_WM_PAINT,
END_RESPONSE_TABLE;

FilterOriginEx::FilterOriginEx(FilterDialogEx* dialog, FilterSampleEx* sample)
    : TWindow(dialog, nullptr, nullptr), RControl(dialog, kFilterOriginId), dialog_(dialog), sample_(sample),
      display_(sample->DisplayRect()) {}

void FilterOriginEx::Relayout() {
  if (!HWindow) return;
  // Uses this window's own client size, so the origin and the sample may differ in size and still
  // centre on the same picture point.
  display_ = PlaceDisplay(*sample_->Source(), sample_->Zoom(), sample_->Visible(), ClientOf(HWindow));
  if (::IsWindowVisible(HWindow)) ::InvalidateRect(HWindow, nullptr, FALSE);
}

void FilterOriginEx::EvPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(HWindow, &ps);
  const SIZE c = ClientOf(HWindow);
  PaintBands(dc, c, display_);
  ScopedSelectPalette palette(dc, dialog_->DisplayPalette(), false);
  if (dialog_->DisplayPalette()) ::RealizePalette(dc);
  DrawSourcePart(dc, ps.rcPaint, display_, sample_->Zoom(), *sample_->Source(), sample_->Palette());
  ::EndPaint(HWindow, &ps);
}

// ---- FColorPickerControl ----

DEFINE_RESPONSE_TABLE1(FColorPickerControl, FilterOriginEx)
  EV_WM_LBUTTONDOWN,
END_RESPONSE_TABLE;

FColorPickerControl::FColorPickerControl(FilterDialogEx* dialog, FilterSampleEx* sample)
    : TWindow(dialog, nullptr, nullptr), FilterOriginEx(dialog, sample) {}

void FColorPickerControl::EvLButtonDown(UINT, const POINT& point) {
  const SIZE c = ClientOf(HWindow);
  // The display may extend beyond the window or leave bands inside it, so the point has to lie
  // within both.
  if (!Inside(display_, point) || !Inside(RECT{0, 0, c.cx, c.cy}, point)) return;
  // Converts back to picture pixels: with left at -40 and zoom 32, a click at 24 gives 64 * 16 /
  // 32 = 32. The point is stored before the command is sent, because SendMessage runs the dialog's
  // handler before returning.
  picked_.x = ((point.x - display_.left) * 16) / sample_->Zoom();
  picked_.y = ((point.y - display_.top) * 16) / sample_->Zoom();
  ::SendMessageA(dialog_->GetHandle(), WM_COMMAND, MAKEWPARAM(kFilterOriginId, 0), (LPARAM)HWindow);
}

// ---- FDrawColorControl ----

DEFINE_RESPONSE_TABLE1(FDrawColorControl, TStatic)
  EV_WM_PAINT,
END_RESPONSE_TABLE;

FDrawColorControl::FDrawColorControl(FilterDialogEx* dialog, int controlId)
    : TWindow(dialog, nullptr, nullptr), TStatic(dialog, controlId), dialog_(dialog) {}

void FDrawColorControl::SetColor(COLORREF color) {
  color_ = color;
  // Before the window exists the colour is only stored, and the first paint picks it up.
  if (HWindow) ::InvalidateRect(HWindow, nullptr, FALSE);
}

void FDrawColorControl::EvPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(HWindow, &ps);
  ScopedSelectPalette palette(dc, dialog_->DisplayPalette(), false);
  if (dialog_->DisplayPalette()) ::RealizePalette(dc);
  RECT c{};
  ::GetClientRect(HWindow, &c);
  // With a display palette, the high byte makes this a PALETTERGB value, which GDI matches to the
  // nearest palette entry instead of dithering.
  const ScopedGdiObject<HBRUSH> brush(::CreateSolidBrush(dialog_->DisplayPalette() ? (color_ | 0x02000000) : color_));
  ::FillRect(dc, &c, brush.Get());
  ::EndPaint(HWindow, &ps);
}
