#include "rtx/toolwindows/palettes/LayerToolWin.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/Scoped.h"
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
#include "rtx/raster/UndoTiles.h"
#include "rtx/tools/EdBase.h"
#include "rtx/document/masks/MaskCommands.h"
#include "rtx/controls/MenuIcons.h"
#include "rtx/core/base/DcDrawing.h"
#include "rtx/core/base/RtxIds.h"
#include "platform/classlib/TXOwl.h"
#include "rtx/toolwindows/palettes/PaletteGeometry.h"
#include "rtx/toolwindows/palettes/RMultiListBox.h"
#include "rtx/core/ToolWindowState.h"
#include "platform/Sjis.h"
#include "rtx/controls/ToolImages.h"
#include "framework/RNumEdit.h"
#include "platform/classlib/TCommCtrl.h"
#include "rtx/controls/RSlider.h"

namespace {

constexpr int kRowHeight = 42;
constexpr int kEyeWidth = 14;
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
// The layer rows' menus: one layer, or the alignments of the marked layers; the layer
// menu's order sub-menu sits at position 8.
constexpr int kLayerMenu = 10;
constexpr int kAlignMenu = 13;
constexpr UINT kOrderSubMenuPosition = 8;
constexpr int kAlignFirst = 10114, kAlignLast = 10120;
const char* const kAlignTexts[] = {"左揃え", "右揃え", "上揃え", "下揃え", "左右中央揃え", "上下中央揃え", "中央揃え"};
// Commands of the layer menu that the palette runs itself.
constexpr int kTransformCommand = 37;
constexpr int kEditTextCommand = 84;
constexpr int kRenameCommand = 205;
// The rename editor's answers to the list: keep the name, drop it.
constexpr UINT kRenameKeep = IDOK;
constexpr UINT kRenameDrop = IDCANCEL;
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

// The colours of a row's names: the background layer's, a mask's.
constexpr COLORREF kBackgroundNameColour = RGB(0, 0x80, 0x80);

// The list's ground: dark in the one-shot mode, else the window colour.
COLORREF ListBackground() { return OneShotMode ? kOneShotBackground : ::GetSysColor(COLOR_WINDOW); }

void FillRectSolid(HDC dc, const RECT& r, COLORREF colour) {
  const ScopedGdiObject<HBRUSH> brush(::CreateSolidBrush(colour));
  ::FillRect(dc, &r, brush.Get());
}

}  // namespace

std::string ShortenedText(HDC dc, const char* text, int width) {
  const size_t length = std::strlen(text);
  SIZE size{};
  ::GetTextExtentPoint32A(dc, text, (int)length, &size);
  if (size.cx <= width || length >= 1021) return text;
  std::string prefix;
  for (const char* p = text; *p; p = sjis::Next(p)) {
    const std::string tried = prefix + std::string(p, sjis::Next(p)) + "...";
    ::GetTextExtentPoint32A(dc, tried.c_str(), (int)tried.size(), &size);
    if (size.cx > width) break;
    prefix.append(p, sjis::Next(p));
  }
  return prefix + "...";
}

void DrawTextEllipsis(HDC dc, const RECT& rect, const char* text, UINT format) {
  if (::IsRectEmpty(&rect)) return;
  const std::string shown = ShortenedText(dc, text, rect.right - rect.left);
  RECT r = rect;
  ::DrawTextA(dc, shown.c_str(), -1, &r, format | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

void DrawSizeText(HDC dc, const RECT& rect, int width, int height, UINT format) {
  if (::IsRectEmpty(&rect)) return;
  char text[32];
  std::snprintf(text, sizeof text, "%d x %d", width, height);
  RECT r = rect;
  ::DrawTextA(dc, text, -1, &r, format | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

namespace {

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
                                  item.command == CM_RTX_LAYER_ALPHA_EDIT ? TButtonGadget::NonExclusive : TButtonGadget::Command));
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

// The rename editor: an edit box over the name. Return and Escape answer the list; Return
// and line feeds never reach the text; losing the keyboard drops the name unless a click
// elsewhere is keeping it. One editor holds the mouse hook at a time.
HHOOK gRenameHook = nullptr;
HWND gRenameEditor = nullptr;
HWND gRenameList = nullptr;
bool gRenameKeeping = false;
WNDPROC gEditProc = nullptr;

LRESULT CALLBACK RenameEditProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  const WNDPROC base = gEditProc;
  switch (msg) {
    case WM_CHAR:
      if (wp == '\r' || wp == '\n') return 0;
      break;
    case WM_KEYDOWN: {
      const LRESULT r = ::CallWindowProcA(base, h, msg, wp, lp);
      if (h == gRenameEditor && (wp == VK_RETURN || wp == VK_ESCAPE))
        ::PostMessageA(gRenameList, WM_COMMAND, wp == VK_RETURN ? kRenameKeep : kRenameDrop, 0);
      return r;
    }
    case WM_KILLFOCUS: {
      const LRESULT r = ::CallWindowProcA(base, h, msg, wp, lp);
      if (h == gRenameEditor && !gRenameKeeping) ::PostMessageA(gRenameList, WM_COMMAND, kRenameDrop, 0);
      return r;
    }
    default: break;
  }
  return ::CallWindowProcA(base, h, msg, wp, lp);
}

// The layer menu opens with an item under the pointer. The release of the right button that
// opened it ends the opening click and chooses nothing while the pointer has not left the
// drag square round the press (a hand drifts a dot or two before it lets go); once the
// pointer has left it, or anything else was done in the menu, a release chooses as always.
HHOOK gMenuReleaseHook = nullptr;
RECT gMenuPressSquare{};
bool gMenuReleaseFree = false;

LRESULT CALLBACK LayerMenuReleaseFilter(int code, WPARAM wp, LPARAM lp) {
  if (code == MSGF_MENU && lp && !gMenuReleaseFree) {
    const MSG* msg = reinterpret_cast<const MSG*>(lp);
    const bool inside = ::PtInRect(&gMenuPressSquare, msg->pt) != FALSE;
    if (msg->message == WM_RBUTTONUP) {
      gMenuReleaseFree = true;
      if (inside) return TRUE;  // taken out of the menu's queue
    } else if ((msg->message == WM_MOUSEMOVE && !inside) || msg->message == WM_LBUTTONDOWN ||
               msg->message == WM_RBUTTONDOWN || msg->message == WM_KEYDOWN) {
      gMenuReleaseFree = true;
    }
  }
  return ::CallNextHookEx(gMenuReleaseHook, code, wp, lp);
}

// TrackPopupMenu for a menu opened by a press of the right button at `press` (screen).
int TrackMenuOpenedByPress(HMENU menu, UINT flags, POINT at, int top, HWND owner, POINT press) {
  const int cx = std::max(1, ::GetSystemMetrics(SM_CXDRAG)), cy = std::max(1, ::GetSystemMetrics(SM_CYDRAG));
  gMenuPressSquare = RECT{press.x - cx, press.y - cy, press.x + cx + 1, press.y + cy + 1};
  gMenuReleaseFree = false;
  gMenuReleaseHook = ::SetWindowsHookExA(WH_MSGFILTER, LayerMenuReleaseFilter, nullptr, ::GetCurrentThreadId());
  const int command = (int)::TrackPopupMenu(menu, flags, at.x, top, 0, owner, nullptr);
  if (gMenuReleaseHook) ::UnhookWindowsHookEx(gMenuReleaseHook);
  gMenuReleaseHook = nullptr;
  return command;
}

}  // namespace

LRESULT CALLBACK LayerRenameMouseHook(int code, WPARAM wp, LPARAM lp) {
  if (code >= 0 && gRenameEditor && ::IsWindow(gRenameEditor) && lp) {
    const auto* mouse = reinterpret_cast<const MOUSEHOOKSTRUCT*>(lp);
    if (mouse->hwnd != gRenameEditor) {
      if (wp == WM_LBUTTONDOWN || wp == WM_NCLBUTTONDOWN) {
        gRenameKeeping = true;
        ::PostMessageA(gRenameList, WM_COMMAND, kRenameKeep, 0);
      } else if (wp == WM_RBUTTONDOWN || wp == WM_NCRBUTTONDOWN) {
        ::PostMessageA(gRenameList, WM_COMMAND, kRenameDrop, 0);
      }
    }
  }
  return ::CallNextHookEx(gRenameHook, code, wp, lp);
}

// The rows: eye, name and size of every layer, top layer first, after the stored masks.
// Column 0 shows or hides, column 1 picks the layer or mask (and renames the current
// layer); a layer other than the background is dragged onto another row by its column 1.
class LayerListBox : public RMultiListBox {
 public:
  explicit LayerListBox(LayerToolWin* owner) : TWindow(owner, nullptr), RMultiListBox(owner, kLayerListId, 2), owner_(owner) {}
  const char* GetClassName() override { return "LayerListBox"; }
  void GetWindowClass(WNDCLASSA& wc) override {
    RMultiListBox::GetWindowClass(wc);
    wc.style |= CS_DBLCLKS;
  }
  int ColumnWidth(int column) override {
    RECT c{};
    if (GetHandle()) ::GetClientRect(GetHandle(), &c);
    return column == 0 ? kEyeWidth : c.right - kEyeWidth;
  }
  int RowHeight() override { return kRowHeight; }
  bool CanPress(int row, int column) override {
    if (LayerLifted) return false;
    const vdatadef* picture = gCurrentPicture;
    if (!picture) return true;
    VDefLayer* layer = owner_->LayerOfRow(row);
    if (column != 0 && (picture->flags & kPictAlphaEdit) && layer && layer->IsBackground()) return false;
    if (picture->flags & (kPictReadOnly | kPictMaskEdit)) return false;
    if (layer && owner_->RowCount() - owner_->MaskRowCount() == 1) return false;
    return true;
  }
  bool CanDrag(int row, int column) override {
    VDefLayer* layer = owner_->LayerOfRow(row);
    return layer && column == 1 && !LayerLifted && !layer->IsBackground() && !owner_->MarkCount();
  }
  // The pressed look is the same as the other.
  void DrawCell(HDC h, const RECT& cell, int row, int column, bool) override {
    const COLORREF ground = ListBackground();
    VDefMask* mask = owner_->MaskOfRow(row);
    VDefLayer* layer = owner_->LayerOfRow(row);
    if (!mask && !layer) {
      FillRectSolid(h, cell, ground);
      return;
    }
    const vdatadef* picture = gCurrentPicture;
    const bool currentLayer = layer && row == owner_->CurrentRow();
    const bool currentMask = mask && row == owner_->CurrentMaskRow();
    if (column == 0) {
      FillRectSolid(h, cell, ground);
      const bool marker = layer ? layer->IsVisible() || (layer->lifted && layer->shownBeforeLift)
                                : currentMask && picture && (picture->flags & kPictMaskShown);
      if (marker) {
        const bool alone = layer && layer->IsBackground() && owner_->RowCount() - owner_->MaskRowCount() == 1;
        const int x = cell.left + (cell.right - cell.left - 8) / 2, y = cell.top + (cell.bottom - cell.top - 8) / 2;
        if (HIMAGELIST marks = ToolImageList(kCheckMarks)) ImageList_Draw(marks, alone ? 1 : 0, h, x, y, ILD_TRANSPARENT);
        // Showing only the current layer, the others' markers are covered.
        if (layer && !currentLayer && picture && (picture->flags & kPictCurrentLayerOnly))
          FillRectBackgroundPattern(h, x, y, x + 8, y + 8);
      }
      DrawCellLines(h, cell);
      return;
    }
    COLORREF text = OneShotMode ? RGB(255, 255, 255) : ::GetSysColor(COLOR_WINDOWTEXT), back = ground;
    const bool renaming = owner_->RenameEditor() != nullptr;
    if (mask) {
      text = kMaskNameColour;
    } else if (!renaming) {
      if ((owner_->MarkCount() && owner_->IsRowMarked(row)) || currentLayer) {
        text = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
        back = ::GetSysColor(COLOR_HIGHLIGHT);
      } else if (layer->IsBackground()) {
        text = kBackgroundNameColour;
      } else if (!OneShotMode) {
        text = ::GetSysColor(COLOR_BTNTEXT);
      }
    }
    FillRectSolid(h, cell, back);
    if (renaming && row == owner_->RenameRowShown()) FrameRenamedCell(h, cell);
    else DrawCellLines(h, cell);
    const Colorpctldef& thumbnail = mask ? mask->Preview() : layer->thumbnail;
    if (currentMask) {
      // The current mask's mark beside its thumbnail.
      const int x = cell.left + kThumbLeft + (kRowHeight - (int)thumbnail.width) / 2;
      if (HIMAGELIST marks = ToolImageList(kSliderMarks)) ImageList_Draw(marks, 6, h, x - 10, cell.top + 15, ILD_TRANSPARENT);
    }
    DrawThumbnail(h, cell.left, cell.top, thumbnail, mask ? GreyPalette() : picture ? picture->palette : nullptr);
    ::SetTextColor(h, text);
    ::SetBkMode(h, TRANSPARENT);
    RECT band{cell.left + kTextLeft, cell.top, cell.right + 10, cell.bottom};
    if (mask || layer->IsBackground()) {
      DrawTextEllipsis(h, band, mask ? mask->Name().c_str() : layer->record.name, DT_LEFT);
      return;
    }
    SIZE a{};
    ::GetTextExtentPoint32A(h, "a", 1, &a);
    const int gap = (kRowHeight - 2 * (int)a.cy) / 3;
    band.top = cell.top + gap;
    band.bottom = band.top + a.cy;
    DrawTextEllipsis(h, band, layer->record.name, DT_LEFT);
    band.top = band.bottom + gap;
    band.bottom = band.top + a.cy;
    DrawSizeText(h, band, (int)layer->record.width, (int)layer->record.height, DT_LEFT);
  }
  // One-pixel lines in the shadow colour along the cell's bottom row and right column.
  static void DrawCellLines(HDC h, const RECT& cell) {
    const RECT bottom{cell.left, cell.bottom - 1, cell.right, cell.bottom};
    const RECT right{cell.right - 1, cell.top, cell.right, cell.bottom};
    ::FillRect(h, &bottom, ::GetSysColorBrush(COLOR_BTNSHADOW));
    ::FillRect(h, &right, ::GetSysColorBrush(COLOR_BTNSHADOW));
  }
  // The cell whose name is being edited: a black frame two pixels wide along its edges.
  static void FrameRenamedCell(HDC h, const RECT& cell) {
    HBRUSH black = static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH));
    const RECT edges[] = {{cell.left, cell.top, cell.right, cell.top + 2},
                          {cell.left, cell.bottom - 2, cell.right, cell.bottom},
                          {cell.left, cell.top, cell.left + 2, cell.bottom},
                          {cell.right - 2, cell.top, cell.right, cell.bottom}};
    for (const RECT& e : edges) ::FillRect(h, &e, black);
  }
  int RowAt(POINT p) {
    int row = -1, column = -1;
    RECT cell{};
    HitTest(p, &row, &column, &cell);
    return row;
  }
  // A press while the name is edited only keeps the name. Ctrl marks the pressed layer
  // (and with the first mark the current one); a press without Ctrl drops the marks.
  void EvLButtonDown(UINT keys, POINT p) override {
    if (owner_->RenameEditor()) {
      owner_->EndRename();
      return;
    }
    if (!Pressing()) RMultiListBox::EvLButtonDown(keys, p);
    if (!Pressing()) return;
    if (keys & MK_CONTROL) {
      if (!owner_->MaskOfRow(PressedRow())) owner_->CtrlClickRow(PressedRow());
    } else {
      owner_->ClearMarks();
    }
  }
  // The eye shows or hides; a click on the current layer's name renames it (not the
  // background's, nor while layers are marked); on another row it picks the row.
  void OnClick(int row, int column) override {
    if (owner_->RenameEditor()) {
      owner_->CancelRename();
      return;
    }
    if (column == 0) {
      owner_->ToggleRowVisible(row);
      RedrawCell(row, 0);
      return;
    }
    if (row == owner_->CurrentRow()) {
      VDefLayer* layer = owner_->LayerOfRow(row);
      if (layer && !layer->IsBackground() && !owner_->MarkCount()) owner_->BeginRename(row);
      return;
    }
    owner_->SelectRow(row);
  }
  void OnDrop(int dropRow, int, int pressedRow, int) override { owner_->MoveLayerRow(pressedRow, dropRow); }
  // The right button: the mask commands on a mask row, the layer commands or the
  // alignments on a layer row, run for that row. While a name is edited it only drops it.
  // The rows take double clicks: a second press soon after the first (a menu closed by a
  // key and opened again) comes as a double click, and is a press like the first; else it
  // would open nothing, and its release would bring up the palette's help menu.
  LRESULT EvRButtonDown(WPARAM, LPARAM lp) {
    if (owner_->RenameEditor()) {
      owner_->CancelRename();
      return 0;
    }
    const int row = RowAt(POINT{(short)LOWORD(lp), (short)HIWORD(lp)});
    if (owner_->LayerOfRow(row)) {
      POINT at{(short)LOWORD(lp), (short)HIWORD(lp)};
      ::ClientToScreen(GetHandle(), &at);
      ShowLayerMenu(row, at);
      return 0;
    }
    if (!owner_->MaskOfRow(row)) return 0;
    const ScopedMenu menus(::LoadMenuA(GetModule() ? (HINSTANCE)*GetModule() : nullptr, MAKEINTRESOURCEA(kContextMenus)));
    HMENU menu = menus ? ::GetSubMenu(menus.Get(), kMaskMenu) : nullptr;
    if (menu && ::GetMenuItemCount(menu) > 1) {
      POINT at{(short)LOWORD(lp), (short)HIWORD(lp)};
      ::ClientToScreen(GetHandle(), &at);
      const int command = (int)::TrackPopupMenu(menu, TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY, at.x, at.y, 0,
                                                GetHandle(), nullptr);
      if (command > 0) owner_->RunMaskCommand(command, row);
    }
    return 0;
  }
  // The second press of a double click on a layer row is a press like the first (so a
  // double click on a layer's name makes it current and renames it); on a mask's name it
  // renames the mask.
  LRESULT EvLButtonDblClk(WPARAM wp, LPARAM lp) {
    const POINT p{(short)LOWORD(lp), (short)HIWORD(lp)};
    const int row = RowAt(p);
    if (!owner_->RenameEditor() && owner_->MaskOfRow(row) && p.x >= kEyeWidth && !(wp & MK_CONTROL)) {
      owner_->RunMaskCommand(kMaskRename, row);
      return 0;
    }
    return EvLButtonDownMsg(wp, lp);
  }
  // The editor's answers (posted), and the commands of the menus.
  LRESULT EvCommand(UINT id, HWND control, UINT notifyCode) override {
    if (!control && id == kRenameKeep) {
      owner_->EndRename();
      return 0;
    }
    if (!control && id == kRenameDrop) {
      owner_->CancelRename();
      return 0;
    }
    return RMultiListBox::EvCommand(id, control, notifyCode);
  }
  void ShowLayerMenu(int row, POINT at) {
    ScopedMenu menu(owner_->MakeLayerMenu(row));
    if (!menu) return;
    // The alignments are drawn with their pictures, loaded while the menu shows.
    HINSTANCE module = GetModule() ? (HINSTANCE)*GetModule() : nullptr;
    if (owner_->MarkCount())
      for (int i = 0; i < 7; ++i)
        alignIcons_[i].Reset(static_cast<HBITMAP>(::LoadImageA(module, MAKEINTRESOURCEA(kAlignFirst + i), IMAGE_BITMAP, 0, 0, 0)));
    const int items = ::GetMenuItemCount(menu.Get());
    const int top = ClampTopToScreen(at.y - 4 * ::GetSystemMetrics(SM_CYMENU), items * ::GetSystemMetrics(SM_CYMENU));
    const int command = TrackMenuOpenedByPress(menu.Get(), TPM_RIGHTBUTTON | TPM_RETURNCMD, at, top, GetHandle(), at);
    menu.Reset();
    for (ScopedGdiObject<HBITMAP>& b : alignIcons_) b.Reset();
    if (command > 0) owner_->RunLayerMenuCommand(command, row);
  }
  LRESULT EvMeasureItem(WPARAM, LPARAM lp) {
    auto& item = *reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
    if (item.CtlType != ODT_MENU || item.itemData >= 7) return DefaultProcessing();
    MeasureIconMenuItem(item, kAlignTexts[item.itemData]);
    return TRUE;
  }
  LRESULT EvDrawItem(WPARAM, LPARAM lp) {
    const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
    if (item.CtlType != ODT_MENU || item.itemData >= 7) return DefaultProcessing();
    DrawMenuItemWithIcon(item, alignIcons_[item.itemData].Get(), kAlignTexts[item.itemData]);
    return TRUE;
  }

 private:
  LayerToolWin* owner_;
  ScopedGdiObject<HBITMAP> alignIcons_[7];  // loaded while the layer menu shows
  DECLARE_RESPONSE_TABLE(LayerListBox);
};

DEFINE_RESPONSE_TABLE1(LayerListBox, RMultiListBox)
  EV_MESSAGE(WM_LBUTTONDBLCLK, EvLButtonDblClk),
  EV_MESSAGE(WM_RBUTTONDOWN, EvRButtonDown),
  EV_MESSAGE(WM_RBUTTONDBLCLK, EvRButtonDown),
  EV_MESSAGE(WM_MEASUREITEM, EvMeasureItem),
  EV_MESSAGE(WM_DRAWITEM, EvDrawItem),
END_RESPONSE_TABLE;

DEFINE_RESPONSE_TABLE1(LayerToolWin, ToolWin)
  EV_MESSAGE(WM_SIZE, EvSize),
  EV_MESSAGE(WM_GETMINMAXINFO, EvGetMinMaxInfo),
  EV_MESSAGE(WM_HSCROLL, EvHScroll),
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
  rows_ = new LayerListBox(this);
  bar_ = new LayerCmdTool(this);
  // The opacity: the slider, the number (clamped to its range) and its arrows move together.
  opacitySlider_ = new RHSlider(this, kOpacitySliderId, 0, 0, 10, 17);
  opacityEdit_ = new RNumEdit(this, kOpacityEditId, 0, 0, 24, 17);
  opacityEdit_->Attr.Style |= WS_BORDER | ES_RIGHT;
  opacityEdit_->SetClamp(true);
  opacityArrows_ = new TUpDown(this, kOpacityArrowsId, 0, 0, 15, 17, opacityEdit_, 0, 100);
  opacityArrows_->Attr.Style = (opacityArrows_->Attr.Style & ~UDS_ALIGNRIGHT) | UDS_AUTOBUDDY;
  opacityEdit_->AttachUpDown(opacityArrows_);
  opacityEdit_->AttachSlider(opacitySlider_);
}

LayerToolWin::~LayerToolWin() {
  CloseEditor();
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
  slider_ = opacitySlider_->GetHandle();
  edit_ = opacityEdit_->GetHandle();
  arrows_ = opacityArrows_->GetHandle();
  ::SendMessageA(edit_, WM_SETFONT, (WPARAM)SmallWindowFont(), FALSE);
  ::SendMessageA(edit_, EM_LIMITTEXT, 4, 0);
  ::SendMessageA(rows_->GetHandle(), WM_SETFONT, (WPARAM)SmallWindowFont(), FALSE);
  if (!ToolImageList(kCheckMarks) || !ToolImageList(kSliderMarks)) LoadToolImageLists(module);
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
    rows_->SetRowCount(RowCount(), rows_->TopRow(), true);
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
  // What the tool holds, a floating selection above all, goes down on the layer it was made
  // on (its own undo step) before another layer becomes current.
  FlushCurrentTool();
  BeginUndoStep(-1);
  list->SetCurrent(layer);
  Refresh();
}

void LayerToolWin::RunMaskCommand(int command, int row) {
  VDefMaskList* masks = Masks();
  VDefMask* mask = MaskOfRow(row);
  if (!masks || !mask) return;
  if (command == kMaskRename) {
    BeginRename(row);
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
  // A floating selection goes down first, as for the Layer menu's commands.
  FlushCurrentTool();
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
  FlushCurrentTool();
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
  FlushCurrentTool();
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
  opacityEdit_->SetRange(0, 100);
  opacitySlider_->tickStep = 10;
  opacitySlider_->snapToTicks = 1;
  opacitySlider_->SetRange(0, 100, true);
  opacityEdit_->SetValue(value);
  if (bar_)
    if (auto* g = dynamic_cast<TButtonGadget*>(bar_->GadgetWithId(204)))
      g->SetButtonState(gCurrentPicture && (gCurrentPicture->flags & kPictAlphaEdit) ? TButtonGadget::Down
                                                                                    : TButtonGadget::Up);
  updating_ = false;
}

// The slider's final position (the thumb let go, or a number typed or stepped into the
// edit, which moves the slider) goes to the current layer.
LRESULT LayerToolWin::EvHScroll(WPARAM wp, LPARAM lp) {
  TWindow::EvHScroll(LOWORD(wp), HIWORD(wp), (HWND)lp);
  if ((HWND)lp == slider_ && !updating_ && LOWORD(wp) == SB_THUMBPOSITION) ApplyOpacity(opacityEdit_->GetValue());
  return 0;
}

LRESULT LayerToolWin::EvCommand(UINT id, HWND control, UINT notifyCode) {
  if (control && id == kProtectBoxId && notifyCode == BN_CLICKED) {
    // The menu's command does it, so that the check mark and the picture's flag agree.
    if (TWindow* owner = ToolWindowOwner()) owner->PostMessage(WM_COMMAND, 208, 0);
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
    s = s * 131 + l->thumbnailStamp;
    for (const char* c = l->record.name; *c; ++c) s = s * 33 + (uint8_t)*c;
  }
  return s;
}

void LayerToolWin::Refresh() {
  shown_ = Signature();
  // Rows name other layers once the set changes: the marks and an open editor go.
  const uint64_t set = LayerSet();
  if (set != layerSet_) {
    layerSet_ = set;
    CancelRename();
    if (!marks_.empty()) ClearMarks();
  }
  if (rows_ && rows_->GetHandle()) {
    rows_->SetRowCount(RowCount(), rows_->TopRow(), true);
    if (CurrentRow() >= 0) rows_->EnsureRowVisible(CurrentRow());
    // A thumbnail rebuilt after a stroke shows at once.
    rows_->Invalidate(false);
  }
  UpdateControls();
}

void LayerToolWin::OnToolChanged() { Refresh(); }

bool LayerToolWin::IdleAction(long idleCount) {
  const bool more = ToolWin::IdleAction(idleCount);
  // Another tool drops the marks.
  if (ToolEvents.toolId != toolSeen_) {
    toolSeen_ = ToolEvents.toolId;
    if (!marks_.empty()) ClearMarks();
  }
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
    gLayers->ClearMarks();
    gLayers->Refresh();
    ::RedrawWindow(gLayers->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
  }
}

// ---- marks and alignment ----

uint64_t LayerToolWin::LayerSet() const {
  uint64_t s = (uint64_t)MaskRowCount();
  if (VDefLayerList* list = List())
    for (int i = 0; i < list->Count(); ++i) s = s * 131 + (uint64_t)(uintptr_t)list->At(i);
  return s;
}

void LayerToolWin::CtrlClickRow(int row) {
  // The background keeps its place under the others: it is never marked.
  VDefLayer* layer = LayerOfRow(row);
  if (!layer || layer->IsBackground()) return;
  if (marks_.empty())
    if (VDefLayer* current = LayerOfRow(CurrentRow()); current && !current->IsBackground()) marks_.push_back(current);
  if (!IsRowMarked(row)) marks_.push_back(layer);
  if (rows_ && rows_->GetHandle()) rows_->Invalidate(false);
}

bool LayerToolWin::IsRowMarked(int row) const {
  const VDefLayer* layer = LayerOfRow(row);
  return layer && std::find(marks_.begin(), marks_.end(), layer) != marks_.end();
}

void LayerToolWin::ClearMarks() {
  if (marks_.empty()) return;
  marks_.clear();
  if (rows_ && rows_->GetHandle()) rows_->Invalidate(true);
}

void AlignedLayerPlace(int command, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t width, int32_t height,
                       int32_t* x, int32_t* y) {
  const bool across = command == kAlignFirst + 4 || command == kAlignFirst + 6;
  const bool down = command == kAlignFirst + 5 || command == kAlignFirst + 6;
  if (command == kAlignFirst) *x = x0;
  if (command == kAlignFirst + 1) *x = x1 - width + 1;
  if (command == kAlignFirst + 2) *y = y0;
  if (command == kAlignFirst + 3) *y = y1 - height + 1;
  // Halves truncate toward zero.
  if (across) *x = (x0 + x1 + 1 - width) / 2;
  if (down) *y = (y0 + y1 + 1 - height) / 2;
}

bool LayerToolWin::AlignMarkedLayers(int command) {
  VDefLayerList* list = List();
  if (!list || command < kAlignFirst || command > kAlignLast) return false;
  std::vector<VDefLayer*> marked;
  for (int row = 0; row < RowCount(); ++row)
    if (IsRowMarked(row)) marked.push_back(LayerOfRow(row));
  if (marked.empty()) return false;
  FlushCurrentTool();
  // The box around them all, inclusive.
  int32_t x0 = INT32_MAX, y0 = INT32_MAX, x1 = INT32_MIN, y1 = INT32_MIN;
  for (const VDefLayer* l : marked) {
    x0 = std::min(x0, l->record.x);
    y0 = std::min(y0, l->record.y);
    x1 = std::max(x1, l->record.x + l->record.width - 1);
    y1 = std::max(y1, l->record.y + l->record.height - 1);
  }
  {
    LayerStepScope scope(list);
    for (VDefLayer* l : marked) {
      int32_t x = l->record.x, y = l->record.y;
      AlignedLayerPlace(command, x0, y0, x1, y1, l->record.width, l->record.height, &x, &y);
      if (x == l->record.x && y == l->record.y) continue;
      l->MoveTo(x, y);
      if (l == list->Current()) {
        list->Picture()->layerX = x;
        list->Picture()->layerY = y;
      }
    }
    scope.Record(kUndoLayersMoved);
  }
  list->Picture()->flags |= kPictRefreshViews;
  Refresh();
  if (rows_ && rows_->GetHandle()) rows_->Invalidate(false);
  return true;
}

// ---- the layer rows' menu ----

HMENU LayerToolWin::MakeLayerMenu(int row) const {
  VDefLayer* layer = LayerOfRow(row);
  if (!layer) return nullptr;
  HINSTANCE module = GetModule() ? (HINSTANCE)*GetModule() : nullptr;
  ScopedMenu menus(::LoadMenuA(module, MAKEINTRESOURCEA(kContextMenus)));
  if (!menus) return nullptr;
  const int index = marks_.empty() ? kLayerMenu : kAlignMenu;
  HMENU menu = ::GetSubMenu(menus.Get(), index);
  // The sub-menu leaves the bar before the bar goes.
  if (menu) ::RemoveMenu(menus.Get(), (UINT)index, MF_BYPOSITION);
  menus.Reset();
  if (!menu) return nullptr;
  if (index == kAlignMenu) {
    for (int i = 0; i < 7; ++i)
      ::ModifyMenuA(menu, (UINT)(kAlignFirst + i), MF_BYCOMMAND | MF_OWNERDRAW, (UINT_PTR)(kAlignFirst + i),
                    reinterpret_cast<LPCSTR>((uintptr_t)i));
    return menu;
  }
  // Only the current layer, and never the background, is offered anything.
  vdatadef* picture = List()->Picture();
  const bool offered = layer == List()->Current() && !layer->IsBackground();
  const bool lifted = LayerLifted != 0;
  const bool editable = LayerCommandAllowed(picture, CM_RTX_LAYER_NEW);
  const int count = ::GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    const UINT id = ::GetMenuItemID(menu, i);
    if (id == 0 || id == (UINT)-1) continue;
    bool on = false, checked = false;
    if (offered) {
      switch ((int)id) {
        case kTransformCommand:
          on = !lifted && editable;
          checked = lifted && (picture->flags & kPictAlphaEdit);
          break;
        case kEditTextCommand: on = !lifted && editable && layer->GetTextObject(); break;
        case kRenameCommand: on = true; break;
        case CM_RTX_LAYER_SHOW_ONLY:
          on = LayerCommandAllowed(picture, CM_RTX_LAYER_SHOW_ONLY);
          checked = (picture->flags & kPictCurrentLayerOnly) != 0;
          break;
        default: on = !lifted && LayerCommandAllowed(picture, (int32_t)id); break;
      }
    }
    ::EnableMenuItem(menu, (UINT)i, MF_BYPOSITION | (on ? MF_ENABLED : MF_GRAYED));
    ::CheckMenuItem(menu, (UINT)i, MF_BYPOSITION | (checked ? MF_CHECKED : MF_UNCHECKED));
  }
  // The order: not while lifted or editing the mask or the transparency directly, not for
  // the background or another layer than the current, nor with only one layer above the
  // background.
  const bool order = offered && !lifted && !(picture->flags & (kPictMaskEdit | kPictAlphaEdit)) &&
                     List()->Count() > 2;
  if (HMENU sub = ::GetSubMenu(menu, (int)kOrderSubMenuPosition)) {
    ::EnableMenuItem(menu, kOrderSubMenuPosition, MF_BYPOSITION | (order ? MF_ENABLED : MF_GRAYED));
    for (int i = 0; i < ::GetMenuItemCount(sub); ++i)
      ::EnableMenuItem(sub, (UINT)i, MF_BYPOSITION |
                                         (order && LayerCommandAllowed(picture, (int32_t)::GetMenuItemID(sub, i))
                                              ? MF_ENABLED
                                              : MF_GRAYED));
  }
  return menu;
}

void LayerToolWin::RunLayerMenuCommand(int command, int row) {
  if (command >= kAlignFirst && command <= kAlignLast) {
    if (!marks_.empty()) AlignMarkedLayers(command);
    return;
  }
  VDefLayer* layer = LayerOfRow(row);
  if (!layer) return;
  if (command == kRenameCommand) {
    if (!layer->IsBackground()) BeginRename(row);
    return;
  }
  if (command == kTransformCommand || command == kEditTextCommand) {
    if (!TheToolHost.postViewCommand) return;
    // A lifted layer is put down first.
    if (LayerLifted) TheToolHost.postViewCommand(14);
    if (command == kEditTextCommand && !layer->GetTextObject()) return;
    TheToolHost.postViewCommand(command);
    return;
  }
  // The Layer menu's commands act on the current layer, as the menu bar's do.
  if (TWindow* owner = ToolWindowOwner()) owner->PostMessage(WM_COMMAND, (WPARAM)command, 0);
}

// ---- renaming in place ----

void LayerToolWin::BeginRename(int row) {
  CloseEditor();
  VDefLayer* layer = LayerOfRow(row);
  VDefMask* mask = MaskOfRow(row);
  if ((!layer && !mask) || (layer && layer->IsBackground()) || !rows_ || !rows_->GetHandle()) return;
  HWND list = rows_->GetHandle();
  RECT c{};
  ::GetClientRect(list, &c);
  const int h = 2 * ::GetSystemMetrics(SM_CYBORDER) + 12;
  const int cellTop = (row - rows_->TopRow()) * kRowHeight;
  const int top = layer ? cellTop + (kRowHeight - 2 * h) / 3 : cellTop + (kRowHeight - h) / 2;
  HINSTANCE module = GetModule() ? (HINSTANCE)*GetModule() : nullptr;
  HWND edit = ::CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOHSCROLL, kEyeWidth + kTextLeft,
                                top, std::max(0, (int)c.right - 2 - (kEyeWidth + kTextLeft)), h, list, nullptr, module, nullptr);
  if (!edit) return;
  // A name keeps 255 bytes.
  ::SendMessageA(edit, EM_LIMITTEXT, kLayerNameBytes, 0);
  ::SendMessageA(edit, WM_SETFONT, ::SendMessageA(list, WM_GETFONT, 0, 0) ? ::SendMessageA(list, WM_GETFONT, 0, 0)
                                                                           : (WPARAM)SmallWindowFont(),
                 FALSE);
  ::SetWindowTextA(edit, layer ? layer->record.name : mask->Name().c_str());
  ::SendMessageA(edit, EM_SETSEL, 0, -1);
  gEditProc = reinterpret_cast<WNDPROC>(::SetWindowLongPtrA(edit, GWLP_WNDPROC, (LONG_PTR)RenameEditProc));
  editor_ = edit;
  editorRow_ = row;
  gRenameKeeping = false;
  if (!gRenameHook) {
    gRenameHook = ::SetWindowsHookExA(WH_MOUSE, LayerRenameMouseHook, nullptr, ::GetCurrentThreadId());
  }
  gRenameEditor = edit;
  gRenameList = list;
  ::SetFocus(edit);
  rows_->Invalidate(false);
}

void LayerToolWin::CloseEditor() {
  if (!editor_) return;
  HWND edit = editor_;
  editor_ = nullptr;
  editorRow_ = -1;
  // The editor going takes the keyboard away: that is no cancel of a later rename.
  gRenameKeeping = true;
  if (gRenameEditor == edit) {
    if (gRenameHook) ::UnhookWindowsHookEx(gRenameHook);
    gRenameHook = nullptr;
    gRenameEditor = nullptr;
    gRenameList = nullptr;
  }
  if (::IsWindow(edit)) ::DestroyWindow(edit);
  if (rows_ && rows_->GetHandle()) rows_->Invalidate(false);
}

void LayerToolWin::EndRename() {
  if (!editor_) return;
  const int row = editorRow_;
  char text[kLayerNameBytes + 1] = "";
  ::GetWindowTextA(editor_, text, sizeof text);
  CloseEditor();
  if (LayerOfRow(row)) {
    RenameRow(row, text);
  } else if (VDefMask* mask = MaskOfRow(row)) {
    if (mask->Name() != text) {
      mask->SetName(text);
      if (VDefMaskList* masks = Masks()) masks->SetChanged(true);
    }
    Refresh();
  }
}

void LayerToolWin::CancelRename() { CloseEditor(); }
