/*
 * Shows the characters of a symbol font in a grid and hands the chosen one to a registered target
 * or, without one, to the current tool as a simulated key press. The face name lives in the shared
 * program settings: choosing a face writes it there and the grid then loads its font from that
 * slot, so the write must come first. The constructor reduces the installed fonts to symbol faces;
 * the setup fills the box and sizes the window around the grid. Resizing turns the new height back
 * into a row count, which is saved for the next window.
 */
#include "rtx/toolwindows/palettes/SymbolWindow.h"

#include <algorithm>
#include <cstring>

#include "platform/Scoped.h"
#include "platform/classlib/TListBox.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/DcDrawing.h"
#include "rtx/core/base/ViewDrawing.h"
#include "rtx/document/DocumentWindow.h"
#include "rtx/tools/EdBase.h"
#include "rtx/toolwindows/WindowPlacement.h"
#include "rtx/toolwindows/palettes/PanelControls.h"

namespace {

SymbolWin* gSymbolWindow = nullptr;
// Only the pointer is kept, not a copy, so the caller's structure must stay alive until another
// target or null is set.
const SymbolTarget* gSymbolTarget = nullptr;

// The name in the slot may fill it without a terminating zero, so readers here bound the length
// with strnlen and copy at most 32 bytes into a zeroed 33-byte buffer.
char* SymbolFaceSlot() { return reinterpret_cast<char*>(ProgramSettings + kSymbolFaceOffset); }

int SymbolFrameHeight() { return ::GetSystemMetrics(SM_CYSIZEFRAME); }

// The view a chosen symbol is typed into: the one being served, else the current one.
HWND TypingView() {
  if (gViewWindow) return gViewWindow;
  VDefView* view = CurrentView();
  return view ? view->GetHandle() : nullptr;
}

}  // namespace

int SymbolGridRows(int32_t setting) {
  // The row count sits in the high word: 0x70000 gives 7, while 0x40000 (4 rows) and 0x640000 (100
  // rows) fall outside the range and give 5.
  if (setting < 0x50000 || setting > 0x63FFFF) return 5;
  return setting >> 16;
}

// 1024 is 32 * 32: a glyph 64 pixels wide at height 32 gets height 16, which brings its width down
// to about 32 and so inside the 34-pixel cell.
int SymbolCellFontHeight(int width) { return width < 33 ? 32 : 1024 / width; }

void SetSymbolTarget(const SymbolTarget* target) { gSymbolTarget = target; }

// ---- the grid ----

SymbolList::SymbolList(TWindow* parent, int id, int x, int y, int rows)
    : TWindow(parent, nullptr), LatticeList(parent, id, x, y, 204, 170) {
  SetGeometry(kSymbolCell, kSymbolCell, kSymbolColumns, rows);
}

SymbolList::~SymbolList() = default;

void SymbolList::SetupWindow() {
  LatticeList::SetupWindow();
  LoadFont();
}

void SymbolList::LoadFont() {
  char face[33] = {};
  std::memcpy(face, SymbolFaceSlot(), std::min<size_t>(strnlen(SymbolFaceSlot(), kFaceSlotSize), 32));
  // An unchanged face keeps its font and character range; the test on font_ lets the first call,
  // or one after a failed creation, go on.
  if (font_ && std::strcmp(face, face_) == 0) return;
  std::memcpy(face_, face, sizeof face_);
  font_.Reset(::CreateFontA(32, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, face_));
  // An empty range: if no font or no metrics can be had, the count below becomes 31 - 32 + 1 = 0
  // and the grid has no characters.
  first_ = 32;
  last_ = 31;
  if (font_) {
    ScopedGetDC dc(HWindow);
    HGDIOBJ old = ::SelectObject(dc.Get(), font_.Get());
    TEXTMETRICA tm{};
    if (::GetTextMetricsA(dc.Get(), &tm)) {
      // Control codes are left out: a font covering 30 to 255 starts at 32 and gives 224 cells.
      // Cell index and character code differ by first_ from here on.
      first_ = std::max<int>(32, uint8_t(tm.tmFirstChar));
      last_ = uint8_t(tm.tmLastChar);
    }
    ::SelectObject(dc.Get(), old);
  }
  SetCount(std::max(0, last_ - first_ + 1));
  if (HWindow) ::InvalidateRect(HWindow, nullptr, TRUE);
}

int SymbolList::CharWidth(int code) {
  ScopedGetDC dc(HWindow);
  HGDIOBJ old = ::SelectObject(dc.Get(), font_.Get());
  int width = 0;
  ABC abc{};
  // GetCharABCWidthsA works only for TrueType fonts; when it fails, the plain text extent is used
  // instead.
  if ((TextFontOptions.Get() & 0x40) && ::GetCharABCWidthsA(dc.Get(), UINT(code), UINT(code), &abc)) {
    width = abc.abcA + int(abc.abcB) + abc.abcC;
  } else {
    SIZE size{};
    const char c = char(code);
    ::GetTextExtentPoint32A(dc.Get(), &c, 1, &size);
    width = size.cx;
  }
  ::SelectObject(dc.Get(), old);
  return width;
}

void SymbolList::DrawCell(int x, int y, int index) {
  if (!dc_) return;
  RECT r{x, y, x + grid_.cellWidth, y + grid_.cellHeight};
  ::FillRect(dc_, &r, ::GetSysColorBrush(COLOR_WINDOW));
  const int code = first_ + index;
  // Cells past the last character stay blank but still get their frame.
  if (font_ && index >= 0 && code <= last_) {
    const int width = CharWidth(code);
    // Declared before the drawing so that it outlives it: the old font is selected back into dc_
    // before this one is deleted at the end of the block, as GDI cannot delete a font still in
    // use.
    ScopedGdiObject<HFONT> wide;
    // A symbol wider than its cell is drawn in a smaller font of the same face.
    if (width >= 33)
      wide.Reset(::CreateFontA(SymbolCellFontHeight(width), 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, face_));
    HGDIOBJ old = ::SelectObject(dc_, wide ? wide.Get() : font_.Get());
    ::SetBkMode(dc_, TRANSPARENT);
    ::SetTextColor(dc_, RGB(0, 0, 0));
    const char c = char(code);
    ::TextOutA(dc_, x + 1, y + 1, &c, 1);
    ::SelectObject(dc_, old);
  }
  DrawCellFrame(x, y);
}

LRESULT SymbolList::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_ERASEBKGND) {
    RECT c{};
    ::GetClientRect(HWindow, &c);
    ::FillRect(reinterpret_cast<HDC>(wp), &c, ::GetSysColorBrush(COLOR_3DFACE));
    // Nonzero tells Windows that the background has been erased.
    return 1;
  }
  return LatticeList::WindowProc(msg, wp, lp);
}

// ---- the window ----

SymbolWin::SymbolWin() : ToolWin("記号入力ﾊﾟﾚｯﾄ", true, kSymbolWindowSlot, kSymbolWindowSlot) {
  Attr.Style |= WS_THICKFRAME;
  Attr.W = 224;
  Attr.H = 232;
  // The symbol faces of the installed list: the list's two passes never store more than the
  // first one counted.
  {
    ScopedGetDC dc(nullptr);
    list_ = BuildFontList(dc.Get());
  }
  if (list_) {
    std::vector<FontEntry>& e = list_->entries;
    std::vector<FontEntry> kept;
    for (FontEntry& f : e) {
      // A face name listed more than once keeps its first entry only; the font handles of the
      // later ones are deleted below with those of the ordinary fonts.
      const bool seen = std::any_of(kept.begin(), kept.end(),
                                    [&](const FontEntry& k) { return std::strncmp(k.name, f.name, sizeof f.name) == 0; });
      if ((f.flags & kFontSymbol) && !seen) {
        kept.push_back(f);
        f.font = nullptr;  // now owned by `kept`
      }
    }
    // The entries are plain records copied between lists: the faces dropped here are
    // deleted here, the list deletes the ones it keeps.
    for (FontEntry& f : e)
      if (f.font) ::DeleteObject(f.font);
    e.clear();
    for (FontEntry& f : kept) {
      f.flags = uint8_t(f.flags & (kFontSymbol | kFontTrueTypeSymbol));
      e.push_back(f);
    }
  }
  faces_ = new TComboBox(this, kSymbolFaceList, 3, 3, 140, 200, CBS_DROPDOWNLIST | WS_VSCROLL, 32);
  new TButton(this, kSymbolTypeButton, "入力する", 150, 3, 68, 19);
  grid_ = new SymbolList(this, kSymbolGrid, 3, 30, SymbolGridRows(SymbolWindowRows.Get()));
  gSymbolWindow = this;
}

SymbolWin::~SymbolWin() {
  // The pointer is cleared only if it still means this object, so a newer window's registration
  // survives.
  if (gSymbolWindow == this) gSymbolWindow = nullptr;
}

void SymbolWin::SetupWindow() {
  ToolWin::SetupWindow();
  settingUp_ = true;
  HFONT small = reinterpret_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
  for (int id : {kSymbolFaceList, kSymbolTypeButton}) ::SendDlgItemMessageA(HWindow, id, WM_SETFONT, WPARAM(small), 0);
  const int count = list_ ? int(list_->entries.size()) : 0;
  for (int i = 0; i < count; ++i) {
    const int at = faces_->AddString(list_->entries[size_t(i)].name);
    // The item data ties the string to its entry in list_, wherever the box has placed it;
    // ChooseFace reads it back.
    faces_->SendMessage(CB_SETITEMDATA, WPARAM(at), LPARAM(i));
  }
  char face[33] = {};
  std::memcpy(face, SymbolFaceSlot(), std::min<size_t>(strnlen(SymbolFaceSlot(), kFaceSlotSize), 32));
  faces_->SendMessage(CB_SELECTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>(face));
  // The drop-down shows up to 14 faces.
  ::SetWindowPos(faces_->GetHandle(), nullptr, 0, 0, 140, (std::min(count + 1, 15)) * 14 + 17, SWP_NOMOVE | SWP_NOZORDER);
  grid_->FitWindowSize();
  RECT g{};
  ::GetWindowRect(grid_->GetHandle(), &g);
  // The 6 is the grid's 3-pixel margin on both sides; in the height, 33 is the grid's top at 30
  // plus 3 below it.
  const int width = 2 * SymbolFrameHeight() + (g.right - g.left) + 6;
  const int height = 2 * SymbolFrameHeight() + (g.bottom - g.top) + ToolCaptionHeight() + 33;
  // The height at setup becomes the lower limit that WM_SIZING enforces.
  minHeight_ = height;
  // Placed at its remembered position with its final size: the grid makes it wider than
  // it was made, and the window is kept whole on the work area (its default place is the
  // option panel's, at the right edge).
  int x = ToolWindowPositions()[2 * PositionSlot()], y = ToolWindowPositions()[2 * PositionSlot() + 1];
  KeepWholeOnWorkArea(x, y, width, height);
  ::SetWindowPos(HWindow, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  Attr.X = x;
  Attr.Y = y;
  // Cleared only after the window has its final size, so the size messages of the setup do not
  // reach FitRows and overwrite the saved row count.
  settingUp_ = false;
}

bool SymbolWin::TypeSelected() {
  const int index = grid_->GetSelection();
  if (index < 0) return false;
  const int code = grid_->FirstCode() + index;
  if (code > grid_->LastCode()) return false;
  char face[33] = {};
  std::memcpy(face, SymbolFaceSlot(), std::min<size_t>(strnlen(SymbolFaceSlot(), kFaceSlotSize), 32));
  if (gSymbolTarget && gSymbolTarget->type) {
    const char text[2] = {char(code), 0};
    gSymbolTarget->type(text, face);
  } else if (EdBase* tool = CurrentTool(); tool && TypingView()) {
    // The tool draws its feedback into the current view as during a key press there: the
    // click came to this window, so no view has set itself up for the tools.
    const HWND view = TypingView();
    ScopedGetDC dc(view);
    HDC saved = gViewDC;
    const HWND savedWindow = gViewWindow;
    // OnKey takes its input from globals, so the view and the key event are swapped in for the
    // call and put back afterwards. The DC is released only at the end of the block, after gViewDC
    // has its old value again.
    gViewDC = dc.Get();
    gViewWindow = view;
    const uint32_t modifiers = ToolEvents.modifiers;
    const uint8_t key = ToolEvents.key, trail = ToolEvents.keyTrail;
    ToolEvents.modifiers = kToolSymbolKey;
    ToolEvents.key = uint8_t(code);
    ToolEvents.keyTrail = 0;
    tool->OnKey();
    ToolEvents.modifiers = modifiers;
    ToolEvents.key = key;
    ToolEvents.keyTrail = trail;
    gViewDC = saved;
    gViewWindow = savedWindow;
  }
  // With the selection gone, the button types nothing more until another cell is picked.
  grid_->SetSelection(-1);
  ::InvalidateRect(grid_->GetHandle(), nullptr, TRUE);
  return true;
}

void SymbolWin::ChooseFace(int comboIndex) {
  if (!list_ || comboIndex < 0) return;
  const LRESULT entry = faces_->SendMessage(CB_GETITEMDATA, WPARAM(comboIndex), 0);
  // CB_GETITEMDATA returns -1 on failure, which the first test catches before the value is used as
  // an index.
  if (entry < 0 || size_t(entry) >= list_->entries.size()) return;
  const FontEntry& e = list_->entries[size_t(entry)];
  std::memset(SymbolFaceSlot(), 0, kFaceSlotSize);
  std::memcpy(SymbolFaceSlot(), e.name, strnlen(e.name, 32));
  // Bit 0x40 is renewed from the entry before the grid reloads, because CharWidth consults it when
  // the cells are drawn.
  TextFontOptions.Set(uint8_t((TextFontOptions.Get() & ~0x40) | (e.flags & kFontTrueTypeSymbol)));
  faces_->SendMessage(CB_SELECTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>(e.name));
  grid_->LoadFont();
  if (gSymbolTarget && gSymbolTarget->face) gSymbolTarget->face(e.name);
}

LRESULT SymbolWin::EvCommand(UINT id, HWND control, UINT notifyCode) {
  if (id == kSymbolGrid && notifyCode == kLatticeDoubleClicked) {
    TypeSelected();
    return 0;
  }
  if (id == kSymbolTypeButton && notifyCode == BN_CLICKED) {
    TypeSelected();
    return 0;
  }
  if (id == kSymbolFaceList && notifyCode == CBN_SELCHANGE) {
    ChooseFace(int(faces_->SendMessage(CB_GETCURSEL)));
    return 0;
  }
  return ToolWin::EvCommand(id, control, notifyCode);
}

void SymbolWin::FitRows() {
  RECT c{};
  ::GetClientRect(HWindow, &c);
  // Reverses the height sum of the setup: a client height of 210 with 1-pixel borders leaves 210 -
  // 33 - 4 - 2 = 171, and 171 / 34 gives 5 whole rows.
  const int rows = std::clamp<int>((c.bottom - 33 - 4 - 2 * ::GetSystemMetrics(SM_CYBORDER)) / kSymbolCell, 1, 99);
  grid_->SetGeometry(kSymbolCell, kSymbolCell, kSymbolColumns, rows);
  grid_->SetCount(std::max(0, grid_->LastCode() - grid_->FirstCode() + 1));
  grid_->FitWindowSize();
  // Stored in the high word, where SymbolGridRows looks for it; a count below 5 reads back as 5.
  SymbolWindowRows.Set(rows * 65536);
  ::InvalidateRect(HWindow, nullptr, TRUE);
}

LRESULT SymbolWin::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_SIZING) {
    auto* r = reinterpret_cast<RECT*>(lp);
    RECT now{};
    ::GetWindowRect(HWindow, &now);
    // The width stays; the height keeps within the smallest and 1024.
    if (wp == WMSZ_LEFT || wp == WMSZ_TOPLEFT || wp == WMSZ_BOTTOMLEFT) r->left = r->right - (now.right - now.left);
    else r->right = r->left + (now.right - now.left);
    const int h = std::clamp<int>(r->bottom - r->top, minHeight_, 1024);
    // The edge opposite the dragged one stays put. With a minimum of 250 and the bottom at 600, a
    // top dragged to 500 is set back to 350.
    if (wp == WMSZ_TOP || wp == WMSZ_TOPLEFT || wp == WMSZ_TOPRIGHT) r->top = r->bottom - h;
    else r->bottom = r->top + h;
    return TRUE;
  }
  if (msg == WM_SIZE && !settingUp_ && grid_ && grid_->GetHandle()) {
    // The base class handles the new size first; the rows are then fitted to the resulting client
    // area.
    const LRESULT r = ToolWin::WindowProc(msg, wp, lp);
    FitRows();
    return r;
  }
  return ToolWin::WindowProc(msg, wp, lp);
}

SymbolWin* TheSymbolWindow() { return gSymbolWindow; }

void OpenSymbolWindow() {
  if (gSymbolWindow && gSymbolWindow->GetHandle()) {
    ::ShowWindow(gSymbolWindow->GetHandle(), SW_SHOWNA);
    ::SetWindowPos(gSymbolWindow->GetHandle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    return;
  }
  // An object left without a window handle is replaced by a fresh one; its destructor clears the
  // pointer, and deleting null does nothing.
  delete gSymbolWindow;
  auto* window = new SymbolWin;
  TWindow* owner = ToolWindowOwner();
  if (owner && !owner->GetHandle()) {
    delete window;
    return;
  }
  window->Create();
}

void CloseSymbolWindow() {
  SymbolWin* window = gSymbolWindow;
  if (!window) return;
  if (window->GetHandle()) window->Destroy();
  // While the frame itself goes (the text panel closes this window from its destructor),
  // the frame deletes every palette it owns, this one included: deleting it here as well
  // would delete it twice and crash the program on its way out.
  TWindow* owner = window->Parent;
  if (owner && !owner->GetHandle()) {
    // The object lives on until the frame deletes it, but TheSymbolWindow must no longer return
    // it.
    gSymbolWindow = nullptr;
    return;
  }
  delete window;
}
