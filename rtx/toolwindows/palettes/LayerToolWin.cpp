#include "rtx/toolwindows/palettes/LayerToolWin.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/classlib/TDC.h"
#include "platform/classlib/TGadgetWindow.h"
#include "rtx/core/FrameworkSettings.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/document/LayerList.h"
#include "rtx/document/Layers.h"
#include "rtx/core/base/DcPictures.h"
#include "rtx/core/base/Messages.h"
#include "rtx/core/base/PictureRecord.h"
#include "rtx/document/DocumentWindow.h"
#include "rtx/document/EditDocument.h"
#include "rtx/document/MaskList.h"
#include "rtx/toolwindows/NameDialog.h"
#include "rtx/raster/UndoTiles.h"
#include "rtx/tools/EdBase.h"
#include "rtx/tools/masks/MaskCommands.h"
#include "platform/classlib/TXOwl.h"
#include "rtx/toolwindows/palettes/PaletteGeometry.h"
#include "rtx/toolwindows/ToolWindowState.h"

namespace {

constexpr int kRowHeight = 42;
constexpr int kEyeWidth = 22;
constexpr int kPaletteWidth = 226;
constexpr int kSavedHeightOffset = 697;
// The names a layer keeps: 255 bytes and the terminator.
constexpr UINT kLayerNameBytes = 255;
// The mask rows' menu: sub-menu 14 of the context menus; its delete asks first.
constexpr int kContextMenus = 10100;
constexpr int kMaskMenu = 14;
constexpr int kMaskDelete = 182;
constexpr int kMaskRename = 183;
constexpr int kMaskShow = 168;
constexpr UINT kAskDelete = 10214;
constexpr COLORREF kMaskNameColour = RGB(0, 0x60, 0x60);
// Column 1 of a row: the thumbnail in a 42-pixel square 9 pixels in, the text from 52.
constexpr int kThumbLeft = 9;
constexpr int kTextLeft = 52;

// A thumbnail 1:1 in the row's square, without its mask, with a shadow line below and right.
void DrawThumbnail(HDC h, int left, int top, const Colorpctldef& thumbnail, const PalletDef* palette) {
  if (!thumbnail.pixels || !thumbnail.width || !thumbnail.height) return;
  Colorpctldef plain = thumbnail;
  plain.mask = nullptr;
  plain.maskRowBytes = 0;
  plain.flags &= ~0x1200u;
  const int w = (int)plain.width, ht = (int)plain.height;
  const int x = left + kThumbLeft + (kRowHeight - w) / 2, y = top - 1 + (kRowHeight - ht) / 2;
  DrawPicture(h, x, y, &plain, palette);
  RECT below{x + 1, y + ht, x + 1 + w, y + ht + 1}, right{x + w, y + 1, x + w + 1, y + 1 + ht};
  ::FillRect(h, &below, ::GetSysColorBrush(COLOR_BTNSHADOW));
  ::FillRect(h, &right, ::GetSysColorBrush(COLOR_BTNSHADOW));
}

const PalletDef* GreyPalette() {
  static PalletDef grey[PALLET_ENTRIES];
  static bool made = false;
  if (!made) {
    for (int i = 0; i < PALLET_ENTRIES; ++i) grey[i] = PalletDef{(uint8_t)i, (uint8_t)i, (uint8_t)i, (uint8_t)i};
    made = true;
  }
  return grey;
}

LayerToolWin* gLayers = nullptr;


struct BarItem {
  int bitmap;
  int command;
};
// 0: a separator.
constexpr BarItem kBarItems[] = {{8000, 192}, {8001, 201}, {8002, 193}, {0, 0},    {8004, 202}, {8003, 203},
                                 {0, 0},      {8007, 204}, {0, 0},      {8005, 198}, {8006, 199}};
constexpr int kBarTipFirst = 6872;

class LayerCmdTool : public TControlBar {
 public:
  explicit LayerCmdTool(TWindow* parent) : TWindow(parent, nullptr), TControlBar(parent, Horizontal, new TGadgetWindowFont(10)) {
    Attr.Id = kLayerBarId;
    SetShrinkWrap(false, true);
    TGadget::TMargins m = Margins;
    m.Units = TGadget::TMargins::Pixels;
    m.Left = m.Right = ::GetSystemMetrics(SM_CXBORDER);
    m.Top = 3;
    m.Bottom = 5;
    SetMargins(m);
    SetHintMode(EnterHints);
    for (const BarItem& item : kBarItems) {
      std::unique_ptr<TGadget> g;
      if (!item.bitmap) g.reset(new TSeparatorGadget(6));
      else
        g.reset(new TButtonGadget(TResId(item.bitmap), item.command,
                                  item.command == 204 ? TButtonGadget::NonExclusive : TButtonGadget::Command));
      Insert(*g);
      g.release();
    }
    EnableTooltip(true);
  }
  const char* GetClassName() override { return "RtxLayerCmdTool"; }
  LRESULT EvNeedText(NMHDR& nm) override {
    int tip = 0;
    for (const BarItem& item : kBarItems)
      if (item.bitmap && item.command == (int)nm.idFrom) break;
      else if (item.bitmap) ++tip;
    if (tip >= 8) return TControlBar::EvNeedText(nm);
    static std::string text;
    text = GetModule()->LoadString((UINT)(kBarTipFirst + tip));
    auto& t = reinterpret_cast<NMTTDISPINFOA&>(nm);
    t.hinst = nullptr;
    t.lpszText = const_cast<char*>(text.c_str());
    return 0;
  }
  void Paint(TDC& dc, bool erase, TRect& rect) override {
    TControlBar::Paint(dc, erase, rect);
    RECT c{};
    ::GetClientRect(GetHandle(), &c);
    RECT shadow{0, c.bottom - 2, c.right, c.bottom - 1}, light{0, c.bottom - 1, c.right, c.bottom};
    ::FillRect(dc, &shadow, ::GetSysColorBrush(COLOR_BTNSHADOW));
    ::FillRect(dc, &light, ::GetSysColorBrush(COLOR_BTNHIGHLIGHT));
  }
};

}  // namespace

// The rows: eye, name and size of every layer, top layer first.
class LayerRows : public TWindow {
 public:
  explicit LayerRows(LayerToolWin* owner) : TWindow(owner, nullptr), owner_(owner) {
    Attr.Id = kLayerListId;
    Attr.Style = WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_CLIPSIBLINGS;
    Attr.ExStyle = WS_EX_CLIENTEDGE;
  }
  const char* GetClassName() override { return "RtxLayerRows"; }
  void GetWindowClass(WNDCLASSA& wc) override {
    TWindow::GetWindowClass(wc);
    wc.style |= CS_DBLCLKS;
    wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
  }
  void Paint(TDC& dc, bool, TRect&) override {
    HDC h = dc;
    RECT c{};
    ::GetClientRect(GetHandle(), &c);
    HGDIOBJ oldFont = ::SelectObject(h, SmallWindowFont());
    ::SetBkMode(h, TRANSPARENT);
    const int current = owner_->CurrentRow();
    for (int row = top_; row < owner_->RowCount(); ++row) {
      const int y = (row - top_) * kRowHeight;
      if (y > c.bottom) break;
      if (VDefMask* mask = owner_->MaskOfRow(row)) {
        PaintMaskRow(h, c, y, row, *mask);
        continue;
      }
      VDefLayer* layer = owner_->LayerOfRow(row);
      if (!layer) continue;
      RECT body{kEyeWidth, y, c.right, y + kRowHeight - 1};
      ::FillRect(h, &body, ::GetSysColorBrush(row == current ? COLOR_HIGHLIGHT : COLOR_WINDOW));
      RECT eye{0, y, kEyeWidth - 1, y + kRowHeight - 1};
      ::FillRect(h, &eye, ::GetSysColorBrush(COLOR_BTNFACE));
      if (layer->IsVisible()) {
        HGDIOBJ oldBrush = ::SelectObject(h, ::GetStockObject(WHITE_BRUSH));
        ::Ellipse(h, 3, y + 15, 19, y + 27);
        ::SelectObject(h, ::GetStockObject(BLACK_BRUSH));
        ::Ellipse(h, 8, y + 17, 14, y + 25);
        ::SelectObject(h, oldBrush);
      }
      RECT line{0, y + kRowHeight - 1, c.right, y + kRowHeight};
      ::FillRect(h, &line, ::GetSysColorBrush(COLOR_BTNSHADOW));
      DrawThumbnail(h, kEyeWidth, y, layer->thumbnail, gCurrentPicture ? gCurrentPicture->palette : nullptr);
      ::SetTextColor(h, ::GetSysColor(row == current ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
      RECT name{kEyeWidth + kTextLeft, y + 6, c.right - 2, y + 20};
      ::DrawTextA(h, layer->record.name, -1, &name, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
      char size[48];
      std::snprintf(size, sizeof size, "%d x %d%s", (int)layer->record.width, (int)layer->record.height,
                    layer->IsProtected() ? "  (保護)" : "");
      RECT second{kEyeWidth + kTextLeft, y + 22, c.right - 2, y + 36};
      ::DrawTextA(h, size, -1, &second, DT_SINGLELINE | DT_NOPREFIX);
    }
    ::SelectObject(h, oldFont);
  }
  // A mask row: its name in the masks' colour, centred; the current mask marked beside it
  // and its eye open while the picture shows the mask.
  void PaintMaskRow(HDC h, const RECT& c, int y, int row, const VDefMask& mask) {
    const bool current = row == owner_->CurrentMaskRow();
    RECT body{kEyeWidth, y, c.right, y + kRowHeight - 1};
    ::FillRect(h, &body, ::GetSysColorBrush(COLOR_WINDOW));
    RECT eye{0, y, kEyeWidth - 1, y + kRowHeight - 1};
    ::FillRect(h, &eye, ::GetSysColorBrush(COLOR_BTNFACE));
    if (current && gCurrentPicture && (gCurrentPicture->flags & kPictMaskShown)) {
      HGDIOBJ oldBrush = ::SelectObject(h, ::GetStockObject(WHITE_BRUSH));
      ::Ellipse(h, 3, y + 15, 19, y + 27);
      ::SelectObject(h, ::GetStockObject(BLACK_BRUSH));
      ::Ellipse(h, 8, y + 17, 14, y + 25);
      ::SelectObject(h, oldBrush);
    }
    if (current) {
      RECT mark{kEyeWidth + 1, y + 17, kEyeWidth + 7, y + 24};
      ::FillRect(h, &mark, ::GetSysColorBrush(COLOR_WINDOWTEXT));
    }
    DrawThumbnail(h, kEyeWidth, y, mask.Preview(), GreyPalette());
    RECT line{0, y + kRowHeight - 1, c.right, y + kRowHeight};
    ::FillRect(h, &line, ::GetSysColorBrush(COLOR_BTNSHADOW));
    ::SetTextColor(h, kMaskNameColour);
    RECT name{kEyeWidth + kTextLeft, y, c.right - 2, y + kRowHeight - 1};
    ::DrawTextA(h, mask.Name().c_str(), -1, &name, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
  }
  int RowAt(int y) const { return y < 0 ? -1 : top_ + y / kRowHeight; }
  LRESULT EvLButtonDown(WPARAM, LPARAM lp) {
    const int x = (short)LOWORD(lp), row = RowAt((short)HIWORD(lp));
    if (row < 0 || row >= owner_->RowCount()) return 0;
    if (x < kEyeWidth) {
      owner_->ToggleRowVisible(row);
      return 0;
    }
    owner_->SelectRow(row);
    // A layer other than the background can be dragged onto another layer's row.
    VDefLayer* layer = owner_->LayerOfRow(row);
    if (layer && !layer->IsBackground()) {
      dragRow_ = row;
      dragging_ = false;
      ::SetCapture(GetHandle());
    }
    return 0;
  }
  LRESULT EvMouseMove(WPARAM, LPARAM lp) {
    if (dragRow_ < 0) return 0;
    const int row = RowAt((short)HIWORD(lp));
    if (row != dragRow_ && !dragging_) {
      dragging_ = true;
      ::SetCursor(::LoadCursorA(GetModule() ? (HINSTANCE)*GetModule() : nullptr, MAKEINTRESOURCEA(16)));
    }
    return 0;
  }
  LRESULT EvLButtonUp(WPARAM, LPARAM lp) {
    if (dragRow_ < 0) return 0;
    const int from = dragRow_, to = RowAt((short)HIWORD(lp));
    const bool dropped = dragging_;
    dragRow_ = -1;
    dragging_ = false;
    if (::GetCapture() == GetHandle()) ::ReleaseCapture();
    if (dropped && to >= 0 && to < owner_->RowCount()) owner_->MoveLayerRow(from, to);
    return 0;
  }
  // The right button on a mask row: the mask commands, run for that row.
  LRESULT EvRButtonDown(WPARAM, LPARAM lp) {
    const int row = RowAt((short)HIWORD(lp));
    if (!owner_->MaskOfRow(row)) return 0;
    HMENU menus = ::LoadMenuA(GetModule() ? (HINSTANCE)*GetModule() : nullptr, MAKEINTRESOURCEA(kContextMenus));
    HMENU menu = menus ? ::GetSubMenu(menus, kMaskMenu) : nullptr;
    if (menu && ::GetMenuItemCount(menu) > 1) {
      POINT at{(short)LOWORD(lp), (short)HIWORD(lp)};
      ::ClientToScreen(GetHandle(), &at);
      const int command = (int)::TrackPopupMenu(menu, TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY, at.x, at.y, 0,
                                                GetHandle(), nullptr);
      if (command > 0) owner_->RunMaskCommand(command, row);
    }
    if (menus) ::DestroyMenu(menus);
    return 0;
  }
  LRESULT EvLButtonDblClk(WPARAM, LPARAM lp) {
    const int x = (short)LOWORD(lp), row = RowAt((short)HIWORD(lp));
    if (row < 0 || row >= owner_->RowCount() || x < kEyeWidth) return 0;
    if (owner_->MaskOfRow(row)) {
      owner_->RunMaskCommand(kMaskRename, row);
      return 0;
    }
    VDefLayer* layer = owner_->LayerOfRow(row);
    if (!layer || layer->IsBackground()) return 0;
    char name[kLayerNameBytes + 1];
    lstrcpynA(name, layer->record.name, sizeof name);
    if (AskNameDialog(nullptr, name, kLayerNameBytes, owner_)) owner_->RenameRow(row, name);
    return 0;
  }
  LRESULT EvVScroll(WPARAM wp, LPARAM) {
    const int page = Page(), count = owner_->RowCount();
    int top = top_;
    switch (LOWORD(wp)) {
      case SB_LINEUP: --top; break;
      case SB_LINEDOWN: ++top; break;
      case SB_PAGEUP: top -= page; break;
      case SB_PAGEDOWN: top += page; break;
      case SB_THUMBTRACK:
      case SB_THUMBPOSITION: top = HIWORD(wp); break;
    }
    SetTop(top, count);
    return 0;
  }
  int Page() const {
    RECT c{};
    ::GetClientRect(GetHandle(), &c);
    return LayerListPage(c.bottom - c.top, kRowHeight);
  }
  void SetTop(int top, int count) {
    top = std::max(0, std::min(top, std::max(0, count - Page())));
    top_ = top;
    SCROLLINFO si{sizeof si, SIF_ALL | SIF_DISABLENOSCROLL, 0, std::max(0, count - 1), (UINT)Page(), top_, 0};
    ::SetScrollInfo(GetHandle(), SB_VERT, &si, TRUE);
    Invalidate(true);
  }
  void EnsureVisible(int row) { SetTop(EnsureRowVisibleTop(top_, row, Page(), owner_->RowCount()), owner_->RowCount()); }
  int Top() const { return top_; }

 private:
  LayerToolWin* owner_;
  int top_ = 0;
  int dragRow_ = -1;
  bool dragging_ = false;
  DECLARE_RESPONSE_TABLE(LayerRows);
};

DEFINE_RESPONSE_TABLE1(LayerRows, TWindow)
  EV_MESSAGE(WM_LBUTTONDOWN, EvLButtonDown),
  EV_MESSAGE(WM_LBUTTONDBLCLK, EvLButtonDblClk),
  EV_MESSAGE(WM_RBUTTONDOWN, EvRButtonDown),
  EV_MESSAGE(WM_MOUSEMOVE, EvMouseMove),
  EV_MESSAGE(WM_LBUTTONUP, EvLButtonUp),
  EV_MESSAGE(WM_VSCROLL, EvVScroll),
END_RESPONSE_TABLE;

int LayerListPage(int height, int rowHeight) { return rowHeight > 0 ? std::max(1, height / rowHeight) : 1; }

int EnsureRowVisibleTop(int top, int row, int page, int rowCount) {
  if (row < 0 || row >= rowCount) return top;
  if (row < top) return row;
  if (row >= top + page) return row - page + 1;
  return top;
}

DEFINE_RESPONSE_TABLE1(LayerToolWin, ToolWin)
  EV_MESSAGE(WM_SIZE, EvSize),
  EV_MESSAGE(WM_GETMINMAXINFO, EvGetMinMaxInfo),
  EV_MESSAGE(WM_HSCROLL, EvHScroll),
  EV_MESSAGE(WM_VSCROLL, EvVScroll),
END_RESPONSE_TABLE;

LayerToolWin::LayerToolWin() : ToolWin("ﾚｲﾔｰ", true, kLayerPaletteSlot, kLayerPaletteSlot) {
  gLayers = this;
  SetHelpId(5779);
  Attr.Style |= WS_THICKFRAME;
  PanelFlags.Set(PanelFlags.Get() | kUiLayerOpen);
  int32_t saved = 0;
  std::memcpy(&saved, ProgramSettings + kSavedHeightOffset, sizeof saved);
  Attr.W = kPaletteWidth;
  Attr.H = std::max(ToolCaptionHeight() + 184, (saved > 0 && saved < 4000) ? (int)saved : 0);
  rows_ = new LayerRows(this);
  bar_ = new LayerCmdTool(this);
}

LayerToolWin::~LayerToolWin() {
  if (gLayers == this) gLayers = nullptr;
}

void LayerToolWin::SetupWindow() {
  ToolWin::SetupWindow();
  HINSTANCE module = GetModule() ? (HINSTANCE)*GetModule() : nullptr;
  auto make = [&](const char* cls, const char* text, DWORD style, int id) {
    HWND h = ::CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 10, 10, HWindow,
                               (HMENU)(INT_PTR)id, module, nullptr);
    ::SendMessageA(h, WM_SETFONT, (WPARAM)SmallWindowFont(), FALSE);
    return h;
  };
  label_ = make("STATIC", "透明", SS_LEFT, kOpacityLabelId);
  slider_ = make(TRACKBAR_CLASSA, "", TBS_HORZ | TBS_NOTICKS | WS_TABSTOP, kOpacitySliderId);
  edit_ = make("EDIT", "", ES_NUMBER | WS_BORDER | ES_RIGHT, kOpacityEditId);
  ::SendMessageA(edit_, EM_LIMITTEXT, 4, 0);
  arrows_ = make(UPDOWN_CLASSA, "", UDS_SETBUDDYINT | UDS_ARROWKEYS, kOpacityArrowsId);
  ::SendMessageA(arrows_, UDM_SETBUDDY, (WPARAM)edit_, 0);
  ::SendMessageA(arrows_, UDM_SETRANGE32, 0, 100);
  ::SendMessageA(slider_, TBM_SETRANGE, FALSE, MAKELPARAM(0, 100));
  ::SendMessageA(slider_, TBM_SETPAGESIZE, 0, 10);
  percent_ = make("STATIC", "%", SS_LEFT, kPercentLabelId);
  protect_ = make("BUTTON", "透明領域の保護", BS_AUTOCHECKBOX, kProtectBoxId);
  Layout();
  Refresh();
}

void LayerToolWin::Layout() {
  if (!HWindow) return;
  RECT c{};
  ::GetClientRect(HWindow, &c);
  const int W = c.right, H = c.bottom, f = ::GetSystemMetrics(SM_CYFRAME);
  int b = 0;
  if (bar_ && bar_->GetHandle()) {
    RECT r{};
    ::GetWindowRect(bar_->GetHandle(), &r);
    b = r.bottom - r.top;
    ::SetWindowPos(bar_->GetHandle(), nullptr, 0, 0, W, b, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  auto place = [](HWND h, int x, int y, int w, int ht) {
    if (h) ::SetWindowPos(h, nullptr, x, y, w, ht, SWP_NOZORDER | SWP_NOACTIVATE);
  };
  place(label_, 8, f + b, 32, 11);
  place(slider_, 40, f + b, W - 101, 17);
  place(edit_, W - 57, f + b, 24, 17);
  place(arrows_, W - 33, f + b, 15, 17);
  place(percent_, W - 16, f + b, 8, 11);
  place(protect_, 4, 2 * f + b + 17, 114, 14);
  if (rows_ && rows_->GetHandle()) {
    place(rows_->GetHandle(), 0, 2 * f + b + 32, W, std::max(0, H - (2 * f + b + 32)));
    rows_->SetTop(rows_->Top(), RowCount());
  }
}

LRESULT LayerToolWin::EvSize(WPARAM, LPARAM) {
  const LRESULT result = DefaultProcessing();
  Layout();
  return result;
}

LRESULT LayerToolWin::EvGetMinMaxInfo(WPARAM, LPARAM lp) {
  auto* info = reinterpret_cast<MINMAXINFO*>(lp);
  info->ptMinTrackSize.x = kPaletteWidth;
  info->ptMinTrackSize.y = ToolCaptionHeight() + 184;
  info->ptMaxTrackSize.x = kPaletteWidth;
  return 0;
}

VDefLayerList* LayerToolWin::List() const { return gCurrentPicture ? LayerListOf(gCurrentPicture) : nullptr; }

// The stored masks of the active editable document showing the current picture.
VDefMaskList* LayerToolWin::Masks() const {
  VDefWind* window = GetActiveDocumentWindow();
  auto* document = window ? dynamic_cast<VDefEditData*>(window->GetDocument()) : nullptr;
  VDefMaskList* masks = document ? document->Masks() : nullptr;
  return masks && masks->Picture() == gCurrentPicture ? masks : nullptr;
}

int LayerToolWin::MaskRowCount() const {
  VDefMaskList* masks = Masks();
  return masks ? masks->Count() : 0;
}

int LayerToolWin::RowCount() const {
  VDefLayerList* list = List();
  return MaskRowCount() + (list ? list->Count() : 0);
}

VDefMask* LayerToolWin::MaskOfRow(int row) const {
  VDefMaskList* masks = Masks();
  if (!masks || row < 0 || row >= masks->Count()) return nullptr;
  return masks->At(row);
}

int LayerToolWin::CurrentMaskRow() const {
  VDefMaskList* masks = Masks();
  return masks && masks->Current() ? masks->IndexOf(masks->Current()) : -1;
}

VDefLayer* LayerToolWin::LayerOfRow(int row) const {
  VDefLayerList* list = List();
  row -= MaskRowCount();
  if (!list || row < 0 || row >= list->Count()) return nullptr;
  return list->At(list->Count() - 1 - row);
}

int LayerToolWin::CurrentRow() const {
  VDefLayerList* list = List();
  if (!list || !list->Current()) return -1;
  return MaskRowCount() + list->Count() - 1 - list->IndexOf(list->Current());
}

void LayerToolWin::SelectRow(int row) {
  if (VDefMask* mask = MaskOfRow(row)) {
    VDefMaskList* masks = Masks();
    if (mask == masks->Current()) return;
    // The undo chain cannot step back across another mask.
    DropMaskUndo();
    try {
      masks->SetCurrent(mask);
    } catch (const TXOwl& e) {
      // An unreadable mask file: the mask before stays current.
      ::MessageBoxA(HWindow, e.why().c_str(), nullptr, MB_OK | MB_ICONEXCLAMATION);
    }
    InvalidatePictRect(nullptr);
    Refresh();
    return;
  }
  VDefLayerList* list = List();
  VDefLayer* layer = LayerOfRow(row);
  if (!list || !layer || layer == list->Current()) return;
  list->SetCurrent(layer);
  Refresh();
}

void LayerToolWin::RunMaskCommand(int command, int row) {
  VDefMaskList* masks = Masks();
  VDefMask* mask = MaskOfRow(row);
  if (!masks || !mask) return;
  if (command == kMaskRename) {
    char name[kLayerNameBytes + 1];
    lstrcpynA(name, mask->Name().c_str(), sizeof name);
    if (AskNameDialog(nullptr, name, kLayerNameBytes, this) && mask->Name() != name) {
      mask->SetName(name);
      masks->SetChanged(true);
    }
    Refresh();
    return;
  }
  // The menu's commands act on the current mask: the row's mask becomes current first.
  SelectRow(row);
  if (masks->Current() != mask) return;
  if (command == kMaskDelete) {
    if (!AskId(0, kAskDelete)) return;
    DropMaskUndo();
    masks->DeleteCurrent();
    InvalidatePictRect(nullptr);
    Refresh();
    return;
  }
  if (TWindow* owner = ToolWindowOwner()) owner->PostMessage(WM_COMMAND, (WPARAM)command, 0);
}

void LayerToolWin::ToggleRowVisible(int row) {
  if (MaskOfRow(row)) {
    // The current mask's eye shows or hides the mask; the others have none.
    if (row == CurrentMaskRow())
      if (TWindow* owner = ToolWindowOwner()) owner->PostMessage(WM_COMMAND, kMaskShow, 0);
    return;
  }
  VDefLayerList* list = List();
  VDefLayer* layer = LayerOfRow(row);
  if (!list || !layer) return;
  list->ShowLayer(layer, !layer->IsVisible());
  Refresh();
}

bool LayerToolWin::RenameRow(int row, const char* name) {
  VDefLayerList* list = List();
  VDefLayer* layer = LayerOfRow(row);
  if (!list || !layer || !name) return false;
  // A layer keeps 255 bytes of its name, cut before a character that would not fit whole.
  char kept[kLayerNameBytes + 1];
  const size_t length = WholeCharacterBytes(name, kLayerNameBytes);
  std::memcpy(kept, name, length);
  kept[length] = '\0';
  const bool changed = list->RenameLayer(layer, kept);
  Refresh();
  return changed;
}

bool LayerToolWin::MoveLayerRow(int from, int to) {
  VDefLayerList* list = List();
  VDefLayer* source = LayerOfRow(from);
  VDefLayer* target = LayerOfRow(to);
  if (!list || !source || !target || source == target || source->IsBackground() || LayerLifted) return false;
  // The background keeps the bottom: a layer dropped on it goes just above it.
  int wanted = list->IndexOf(target);
  if (target->IsBackground()) ++wanted;
  if (wanted == list->IndexOf(source)) return false;
  {
    LayerStepScope scope(list);
    while (list->IndexOf(source) < wanted) list->MoveUp(source);
    while (list->IndexOf(source) > wanted) list->MoveDown(source);
    scope.Record(kUndoLayerOrder);
  }
  Refresh();
  return true;
}

void LayerToolWin::ApplyOpacity(int value) {
  VDefLayerList* list = List();
  VDefLayer* layer = list ? list->Current() : nullptr;
  value = std::clamp(value, 0, 100);
  if (layer && !layer->IsBackground() && layer->record.transparency != value) layer->SetTransparency(value);
  UpdateControls();
}

void LayerToolWin::UpdateControls() {
  if (!HWindow) return;
  updating_ = true;
  VDefLayerList* list = List();
  VDefLayer* layer = list ? list->Current() : nullptr;
  int value = 0;
  bool enabled = false;
  if (layer && !layer->IsBackground()) {
    value = layer->record.transparency;
    ::SendMessageA(protect_, BM_SETCHECK, layer->IsProtected() ? BST_CHECKED : BST_UNCHECKED, 0);
    enabled = true;
  }
  if (gCurrentPicture && (gCurrentPicture->flags & kPictReadOnly)) enabled = false;
  for (HWND h : {label_, slider_, edit_, arrows_, percent_, protect_}) ::EnableWindow(h, enabled);
  ::SendMessageA(slider_, TBM_SETPOS, TRUE, value);
  ::SendMessageA(arrows_, UDM_SETPOS32, 0, value);
  char text[8];
  std::snprintf(text, sizeof text, "%d", value);
  ::SetWindowTextA(edit_, text);
  if (bar_)
    if (auto* g = dynamic_cast<TButtonGadget*>(bar_->GadgetWithId(204)))
      g->SetButtonState(gCurrentPicture && (gCurrentPicture->flags & kPictAlphaEdit) ? TButtonGadget::Down
                                                                                    : TButtonGadget::Up);
  updating_ = false;
}

LRESULT LayerToolWin::EvHScroll(WPARAM wp, LPARAM lp) {
  if ((HWND)lp == slider_ && !updating_) {
    const int code = LOWORD(wp);
    if (code == TB_ENDTRACK || code == TB_THUMBPOSITION) {
      // The slider stops on tens, as the opacity is usually set.
      int value = (int)::SendMessageA(slider_, TBM_GETPOS, 0, 0);
      if (code == TB_THUMBPOSITION) value = (value + 5) / 10 * 10;
      ApplyOpacity(value);
    }
    return 0;
  }
  return DefaultProcessing();
}

LRESULT LayerToolWin::EvVScroll(WPARAM wp, LPARAM lp) {
  if ((HWND)lp == arrows_ && !updating_ && LOWORD(wp) == SB_THUMBPOSITION) {
    ApplyOpacity((int)::SendMessageA(arrows_, UDM_GETPOS32, 0, 0));
    return 0;
  }
  return DefaultProcessing();
}

LRESULT LayerToolWin::EvCommand(UINT id, HWND control, UINT notifyCode) {
  if (control && id == kProtectBoxId && notifyCode == BN_CLICKED) {
    // The menu's command does it, so that the check mark and the picture's flag agree.
    if (TWindow* owner = ToolWindowOwner()) owner->PostMessage(WM_COMMAND, 208, 0);
    return 0;
  }
  if (control && id == kOpacityEditId) {
    if (notifyCode == EN_KILLFOCUS && !updating_) {
      char text[16] = "";
      ::GetWindowTextA(edit_, text, sizeof text);
      ApplyOpacity(std::atoi(text));
    }
    return 0;
  }
  return ToolWin::EvCommand(id, control, notifyCode);
}

void LayerToolWin::OnUserClose() { PanelFlags.Set(PanelFlags.Get() & ~kUiLayerOpen); }

void LayerToolWin::RestoreSavedPosition() {
  if (HWindow) {
    RECT r{};
    ::GetWindowRect(HWindow, &r);
    const int32_t height = r.bottom - r.top;
    std::memcpy(ProgramSettings + kSavedHeightOffset, &height, sizeof height);
  }
  ToolWin::RestoreSavedPosition();
}

uint64_t LayerToolWin::Signature() const {
  uint64_t s = (uint64_t)(uintptr_t)gCurrentPicture * 1000003u;
  if (gCurrentPicture) s ^= (uint64_t)(gCurrentPicture->flags & (kPictReadOnly | kPictAlphaEdit | kPictMaskShown)) << 3;
  if (VDefMaskList* masks = Masks()) {
    s = s * 31 + (uint64_t)(uintptr_t)masks->Current();
    for (int i = 0; i < masks->Count(); ++i) {
      s = s * 131 + (uint64_t)(uintptr_t)masks->At(i);
      for (const char c : masks->At(i)->Name()) s = s * 33 + (uint8_t)c;
    }
  }
  VDefLayerList* list = List();
  if (!list) return s;
  s = s * 31 + (uint64_t)(uintptr_t)list->Current();
  for (int i = 0; i < list->Count(); ++i) {
    const VDefLayer* l = list->At(i);
    s = s * 131 + (uint64_t)(uintptr_t)l;
    s = s * 131 + l->record.flags;
    s = s * 131 + (uint32_t)l->record.transparency;
    s = s * 131 + (uint32_t)l->record.width * 7 + (uint32_t)l->record.height;
    for (const char* c = l->record.name; *c; ++c) s = s * 33 + (uint8_t)*c;
  }
  return s;
}

void LayerToolWin::Refresh() {
  shown_ = Signature();
  if (rows_ && rows_->GetHandle()) {
    rows_->SetTop(rows_->Top(), RowCount());
    if (CurrentRow() >= 0) rows_->EnsureVisible(CurrentRow());
  }
  UpdateControls();
}

void LayerToolWin::OnToolChanged() { Refresh(); }

bool LayerToolWin::IdleAction(long idleCount) {
  const bool more = ToolWin::IdleAction(idleCount);
  if (HWindow && Signature() != shown_) Refresh();
  return more;
}

LayerToolWin* TheLayerPalette() { return gLayers; }

void OpenLayerPalette() {
  if (ToolWindowAt(kLayerPaletteSlot)) return;
  auto* palette = new LayerToolWin;
  if (ToolWindowOwner() && ToolWindowOwner()->GetHandle()) palette->Create();
}

void CloseLayerPalette() {
  if (auto* w = dynamic_cast<LayerToolWin*>(ToolWindowAt(kLayerPaletteSlot))) {
    w->RestoreSavedPosition();
    w->Destroy();
    delete w;
  }
}

void ToggleLayerPalette() {
  if (PanelFlags.Get() & kUiLayerOpen && ToolWindowAt(kLayerPaletteSlot)) {
    PanelFlags.Set(PanelFlags.Get() & ~kUiLayerOpen);
    CloseLayerPalette();
    return;
  }
  OpenLayerPalette();
}

void RedrawLayerPalette() {
  if (gLayers && gLayers->GetHandle()) {
    gLayers->Refresh();
    ::RedrawWindow(gLayers->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
  }
}
