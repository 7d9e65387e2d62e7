/*
 * Shows a grid of cells and turns mouse clicks into a selection. SetupWindow and EvSize derive
 * cells_ from layout_ and the client size; painting and hit testing then work on those rectangles.
 * A press only previews the new state and remembers the cell in pressed_; the release either
 * commits it through SelectItem and tells the parent, or paints the stored selection back.
 * SetSelection shares SelectItem but sends no notice.
 */
#include "rtx/controls/Selector.h"

#include "platform/Scoped.h"
#include "rtx/controls/ControlDrawing.h"
#include "rtx/core/FrameworkSettings.h"
#include "rtx/core/base/DcDrawing.h"

DEFINE_RESPONSE_TABLE1(Selector, RControl)
  EV_WM_LBUTTONUP,
  EV_WM_LBUTTONDOWN,
  EV_WM_PAINT,
  EV_WM_SIZE,
END_RESPONSE_TABLE;

// TWindow is a virtual base, so the most derived class constructs it, and arguments RControl gives
// it are not used for a Selector.
Selector::Selector(TWindow* parent, int resourceId, const SelectorLayout& layout, TModule* module)
    : TWindow(parent, nullptr, module), RControl(parent, resourceId, module), layout_(layout) {}

// The size comes from the parameter, not from layout_, because the bases are constructed before
// that member.
Selector::Selector(TWindow* parent, int id, const SelectorLayout& layout, int x, int y, TModule* module)
    : TWindow(parent, nullptr, module),
      RControl(parent, id, nullptr, x, y, SelectorWindowSize(layout).cx, SelectorWindowSize(layout).cy,
               module),
      layout_(layout) {}

Selector::~Selector() {
}

void Selector::SetupWindow() {
  RControl::SetupWindow();
  RECT c;
  ::GetClientRect(HWindow, &c);
  cells_ = LayOutSelector(layout_, c.right, c.bottom);
  if (layout_.flags & kSelectorPictures) LoadPictures();
}

// The image index must equal the item index, since DrawItem passes one for the other. The list is
// created from the first bitmap to get its height, that image is removed, and then the items'
// bitmaps are added in order.
void Selector::LoadPictures() {
  if (!layout_.bitmaps || layout_.count <= 0) return;
  HINSTANCE module = *GetModule();
  images_.Reset(ImageList_LoadImageA(module, MAKEINTRESOURCEA(layout_.bitmaps[0]), layout_.cellWidth, 1,
                                     RGB(0xC0, 0xC0, 0xC0), IMAGE_BITMAP,
                                     LR_LOADTRANSPARENT | LR_LOADMAP3DCOLORS));
  if (!images_) return;
  ImageList_Remove(images_.Get(), 0);
  for (int i = 0; i < layout_.count; ++i) {
    // ImageList_AddMasked copies the pixels, so the bitmap can be deleted at the end of each pass.
    const ScopedGdiObject<HBITMAP> b((HBITMAP)::LoadImageA(module, MAKEINTRESOURCEA(layout_.bitmaps[i]), IMAGE_BITMAP,
                                                          0, 0, LR_LOADTRANSPARENT | LR_LOADMAP3DCOLORS));
    if (b) ImageList_AddMasked(images_.Get(), b.Get(), RGB(0xC0, 0xC0, 0xC0));
  }
}

void Selector::EvSize(UINT, const SIZE& size) {
  cells_ = LayOutSelector(layout_, size.cx, size.cy);
}

bool Selector::IsItemSelected(int index) const {
  if (layout_.flags & kSelectorMultiple) return SelectorSelectedBit(layout_.selection, index);
  // The sign test keeps index -1 from counting as selected when the stored selection is -1,
  // meaning none.
  return index >= 0 && index == layout_.selection;
}

void Selector::DrawItem(HDC dc, int index) {
  if (!images_ || index < 0 || index >= int(cells_.rects.size())) return;
  const RECT& r = cells_.rects[index];
  const bool indicator = (layout_.flags & kSelectorIndicator) != 0;
  // Skips the indicator and the 7 pixels LayOutSelector reserves beside it: with an indicator of
  // 16 the picture starts at r.left + 23.
  const int x = indicator ? r.left + cells_.indicator + 7 : r.left + 1;
  const int y = indicator ? r.top : r.top + 1;
  ImageList_Draw(images_.Get(), index, dc, x, y, ILD_NORMAL);
}

// Does not check index; Redraw and EvPaint keep it within cells_.rects. When several style flags
// are set, the indicator wins over buttons, and buttons over frames.
void Selector::DrawState(HDC dc, int index, bool selected) {
  const RECT& r = cells_.rects[index];
  const int cw = cells_.cellWidth, ch = cells_.cellHeight;
  if (layout_.flags & kSelectorIndicator) {
    const int s = cells_.indicator;
    const int y = r.top + (ch - s) / 2;
    const COLORREF fill = selected ? RGB(0x88, 0x88, 0x88) : ProgramWindowBackground();
    if (!(layout_.flags & kSelectorMultiple)) {
      FillSolidRect(dc, r.left, y, s + 1, s + 1, fill);
      DrawRaisedFrame(dc, r.left, y, r.left + s, y + s, !selected);
    } else {
      const int right = r.left + s - 1, bottom = y + s - 1, m = s * 7 / 10;
      const ScopedGdiObject<HBRUSH> brush(::CreateSolidBrush(fill));
      // The old brush must go back in before the scope ends, since GDI cannot delete a brush that
      // is still selected into a device context.
      HGDIOBJ oldBrush = ::SelectObject(dc, brush.Get());
      HGDIOBJ oldPen = ::SelectObject(dc, ::GetStockObject(NULL_PEN));
      ::Ellipse(dc, r.left, y, right + 1, bottom + 1);
      // The light arc upper left unless selected, like the pressed-in square.
      ::SelectObject(dc, ::GetStockObject(selected ? BLACK_PEN : WHITE_PEN));
      ::Arc(dc, r.left, y, right, bottom, right - m, y + m, r.left + m, bottom - m);
      ::SelectObject(dc, ::GetStockObject(selected ? WHITE_PEN : BLACK_PEN));
      ::Arc(dc, r.left, y, right, bottom, r.left + m, bottom - m, right - m, y + m);
      ::SelectObject(dc, oldPen);
      ::SelectObject(dc, oldBrush);
    }
  } else if (layout_.flags & kSelectorButtons) {
    DrawRaisedFrame(dc, r.left, r.top, r.left + cw, r.top + ch, !selected);
  } else if (layout_.flags & kSelectorFrames) {
    DrawRaisedFrame(dc, r.left + 1, r.top + 1, r.left + cw - 2, r.top + ch - 2, !selected);
    // An unselected cell paints this outline in the background colour, which wipes the red left by
    // an earlier selection.
    const COLORREF outline = selected ? RGB(255, 0, 0) : ProgramWindowBackground();
    const int right = r.left + cw - 1, bottom = r.top + ch - 1;
    FillSolidRect(dc, r.left, r.top, cw, 1, outline);
    FillSolidRect(dc, r.left, bottom, cw, 1, outline);
    FillSolidRect(dc, r.left, r.top, 1, ch, outline);
    FillSolidRect(dc, right, r.top, 1, ch, outline);
  }
  if (!IsEnabled(index)) FillRectBackgroundPattern(dc, r.left, r.top, r.right - 1, r.bottom - 1);
}

// Paints at once, outside WM_PAINT, with the frame over the picture. The bounds check lets callers
// pass -1 for no selection; without a window only the stored selection changes.
void Selector::Redraw(int index, bool selected) {
  if (!HWindow || index < 0 || index >= int(cells_.rects.size())) return;
  const ScopedGetDC dc(HWindow);
  DrawItem(dc.Get(), index);
  DrawState(dc.Get(), index, selected);
}

void Selector::EvPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(HWindow, &ps);
  for (int i = 0; i < int(cells_.rects.size()); ++i) {
    DrawItem(dc, i);
    DrawState(dc, i, IsItemSelected(i));
  }
  ::EndPaint(HWindow, &ps);
}

void Selector::SelectItem(int index) {
  if (layout_.flags & kSelectorMultiple) {
    layout_.selection = ToggleSelectorBit(layout_.selection, index);
    Redraw(index, IsItemSelected(index));
    return;
  }
  if (index == layout_.selection) return;
  const int old = layout_.selection;
  layout_.selection = index;
  Redraw(old, false);
  Redraw(index, true);
}

// In single mode -1 clears the selection. In multiple mode -1 is ignored, and an accepted call
// toggles the item rather than setting it.
void Selector::SetSelection(int index) {
  if (layout_.flags & kSelectorMultiple) {
    if (index >= 0 && index < layout_.count && IsEnabled(index)) SelectItem(index);
    return;
  }
  if (index == -1 || (index >= 0 && index < layout_.count && IsEnabled(index))) SelectItem(index);
}

void Selector::EvLButtonDown(UINT, const POINT& p) {
  pressed_ = -1;
  for (int i = 0; i < int(cells_.rects.size()); ++i) {
    if (IsEnabled(i) && ::PtInRect(&cells_.rects[i], p)) {
      pressed_ = i;
      break;
    }
  }
  // Only the screen changes here; layout_.selection keeps its value so that a cancelled press can
  // be undone. The capture below brings the release here even when it happens outside the window.
  if (pressed_ >= 0) {
    if (!(layout_.flags & kSelectorMultiple) && layout_.selection != pressed_)
      Redraw(layout_.selection, false);
    Redraw(pressed_, true);
  }
  ::SetCapture(HWindow);
}

void Selector::EvLButtonUp(UINT, const POINT& p) {
  if (pressed_ >= 0) {
    const int item = pressed_;
    // The enabled bit is tested again because it can change between press and release.
    if (::PtInRect(&cells_.rects[item], p) && IsEnabled(item)) {
      SelectItem(item);
      if (HWND parent = ::GetParent(HWindow))
        ::SendMessageA(parent, WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(HWindow), 0), (LPARAM)HWindow);
    } else {
      // The press is cancelled: the preview is replaced by the stored state, and in single mode
      // the selected cell, painted as unselected on the press, gets its mark back.
      Redraw(item, IsItemSelected(item));
      if (!(layout_.flags & kSelectorMultiple)) Redraw(layout_.selection, true);
    }
  }
  // Cleared only after the parent has handled the notice, so PressedItem() still names the clicked
  // item during it.
  pressed_ = -1;
  ::ReleaseCapture();
}

void RegisterSelectorClass(HINSTANCE module) {
  WNDCLASSA wc{};
  if (::GetClassInfoA(module, "QuorSelector", &wc)) return;
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = ClasslibInitWindowProc;
  wc.hInstance = module;
  wc.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
  wc.lpszClassName = "QuorSelector";
  ::RegisterClassA(&wc);
}
