/*
 * Paints a control in the manner of a drop-down list and runs the popup that holds its group tree.
 * Both windows work on one setup record: the popup writes the tree's selection into it, and the
 * combo looks up the name to show from it at each paint. Each time the popup is shown it saves the
 * choice, selects it in the tree and places itself next to the combo. A registered message closes
 * it: a cancelled choice is put back, the popup is hidden, the focus returns to the combo, and the
 * record's callback runs last.
 */
#include "phx/controls/GroupTreeCombo.h"

#include <string>

#include "framework/FrameworkHost.h"
#include "albumbase/PhxMessages.h"
#include "albumbase/PhxWindowServices.h"
#include "phx/core/catalog/CatalogRecords.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/PhxGroup.h"
#include "platform/classlib/TDC.h"
#include "platform/Scoped.h"

namespace {

// This must stay equal to the text GetClassName returns in the header, which is a separate
// literal; otherwise windows would be asked for under a class that was not registered.
constexpr char kComboClass[] = "PhxGroupTreeCombo";
constexpr char kCloseMessageName[] = "PhxGroupCombo_Message";
constexpr DWORD kDropTreeStyle = 0x56001637;  // child, visible, clipping, and the tree styles

// One line of the 3-D edges as two three-point polylines over an inclusive rectangle: the
// top and left in one colour, the bottom and right in the other.
void DrawEdge3D(HDC dc, int l, int t, int r, int b, COLORREF topLeft, COLORREF bottomRight) {
  {
    ScopedGdiObject<HPEN> pen(::CreatePen(PS_SOLID, 1, topLeft));
    ScopedSelectObject selected(dc, pen.Get());
    const POINT tl[3] = {{l, b}, {l, t}, {r, t}};
    ::Polyline(dc, tl, 3);
  }
  ScopedGdiObject<HPEN> pen(::CreatePen(PS_SOLID, 1, bottomRight));
  ScopedSelectObject selected(dc, pen.Get());
  // GDI leaves out the last point of a line, so ending at t - 1 still colours the corner (r, t).
  // The first polyline stopped just short of that corner.
  const POINT br[3] = {{l, b}, {r, b}, {r, t - 1}};
  ::Polyline(dc, br, 3);
}

// Draws from x1 up to but not including x2, as LineTo leaves out its end point.
void Line(HDC dc, int x1, int x2, int y, COLORREF colour) {
  ScopedGdiObject<HPEN> pen(::CreatePen(PS_SOLID, 1, colour));
  ScopedSelectObject selected(dc, pen.Get());
  ::MoveToEx(dc, x1, y, nullptr);
  ::LineTo(dc, x2, y);
}

COLORREF Sys(int index) { return ::GetSysColor(index); }

}  // namespace

bool IsRootGroupOfTree(const GroupComboSetup& setup) {
  return !setup.selectAll && setup.selectedId == static_cast<int32_t>(kRootGroupId);
}

bool RegisterGroupTreeComboClass(HINSTANCE module) {
  WNDCLASSA wc{};
  // Each combo constructor calls this, so a class that is already registered counts as success.
  if (::GetClassInfoA(module, kComboClass, &wc)) return true;
  wc.lpfnWndProc = ::DefWindowProcA;
  wc.hInstance = module;
  wc.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
  wc.lpszClassName = kComboClass;
  return ::RegisterClassA(&wc) != 0;
}

// ---- the combo ------------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(GroupTreeCombo, TControl)
  EV_WM_PAINT,
  EV_WM_LBUTTONDOWN,
  EV_WM_TIMER,
  EV_WM_KEYDOWN,
  EV_WM_GETDLGCODE,
  EV_WM_SETFOCUS,
  EV_WM_KILLFOCUS,
END_RESPONSE_TABLE;

// TWindow is a virtual base of TControl, so this class has to initialise it itself; the arguments
// TControl would pass to it are not used.
GroupTreeCombo::GroupTreeCombo(TWindow* parent, int id, PhxData* catalog, GroupComboSetup* setup, TModule* module)
    : TWindow(parent, nullptr, module), TControl(parent, id, module), catalog_(catalog), setup_(setup) {
  RegisterGroupTreeComboClass(*GetModule());
}

GroupTreeCombo::GroupTreeCombo(TWindow* parent, int id, const char* title, int x, int y, int w, int h,
                               PhxData* catalog, GroupComboSetup* setup, TModule* module)
    : TWindow(parent, title, module), TControl(parent, id, title, x, y, w, h, module), catalog_(catalog), setup_(setup) {
  RegisterGroupTreeComboClass(*GetModule());
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
}

void GroupTreeCombo::SetupWindow() {
  TControl::SetupWindow();
  // A failure is shown and the dialog is cancelled, instead of the exception leaving the window's
  // set-up. The popup object may then exist without a window, which is why later uses test both
  // the pointer and the handle.
  try {
    popup_ = new GroupDropdownList(this, setup_);
    popup_->Create();
  } catch (...) {
    ShowCaughtException(HWindow);
    PostCommandToDialog(HWindow, IDCANCEL);
  }
}

void GroupTreeCombo::CleanupWindow() {
  if (popup_ && popup_->GetHandle()) ::PostMessageA(popup_->GetHandle(), WM_CLOSE, 0, 0);
  TControl::CleanupWindow();
}

void GroupTreeCombo::RemoveAlbumNodes() {
  if (popup_ && popup_->Tree()) popup_->Tree()->RemoveAlbumNodes();
}

void GroupTreeCombo::OpenDropDown() {
  if (!popup_ || !popup_->GetHandle()) return;
  // Showing runs the popup's EvShowWindow, which selects the current choice and places the window;
  // the focus given next is passed on to the tree.
  popup_->Show(SW_SHOW);
  ::SetFocus(popup_->GetHandle());
}

std::string GroupTreeCombo::SelectionText() const {
  if (!setup_) return std::string();
  if (setup_->selectAll) return "ﾌｫﾙﾀﾞ";
  const int32_t id = setup_->selectedId;
  // Groups are tested first because the album test below accepts every id from 0 up. An id that
  // the catalog does not find gives an empty text.
  if (IsGroupNodeId(id)) {
    if (id == static_cast<int32_t>(kRootGroupId)) return setup_->rootText ? setup_->rootText : "";
    const PhxGroup* group = catalog_ ? catalog_->FindGroup(static_cast<uint32_t>(id)) : nullptr;
    return group ? group->Name() : "";
  }
  if (id >= 0) {
    const PhxCategory* album = catalog_ ? catalog_->FindAlbum(id) : nullptr;
    return album ? album->Name() : "";
  }
  return std::string();
}

void GroupTreeCombo::EvLButtonDown(UINT, const TPoint& p) {
  RECT r;
  ::GetClientRect(HWindow, &r);
  ::InflateRect(&r, -2, -2);
  // Clicks on the two-pixel edge are ignored; anywhere inside, text included, opens the popup.
  if (!::PtInRect(&r, p)) return;
  ::SetFocus(HWindow);
  // The button is drawn pressed before the popup takes the focus. The timer, not the release of
  // the mouse button, draws it raised again after half a second.
  DrawPressed(true);
  OpenDropDown();
  ::SetTimer(HWindow, kPressTimer, kPressTime, nullptr);
}

void GroupTreeCombo::EvTimer(UINT id) {
  if (id != kPressTimer) {
    DefaultProcessing();
    return;
  }
  ::KillTimer(HWindow, kPressTimer);
  DrawPressed(false);
}

void GroupTreeCombo::EvKeyDown(UINT key, UINT, UINT) {
  if (key == VK_DOWN) OpenDropDown();
}

// Without the arrow-key flag a dialog would use the down arrow to move between controls, and
// EvKeyDown would not see it.
UINT GroupTreeCombo::EvGetDlgCode(MSG*) { return static_cast<UINT>(DefaultProcessing()) | DLGC_WANTARROWS; }

void GroupTreeCombo::EvSetFocus(HWND) {
  DefaultProcessing();
  // The face is highlighted only while focused, so gaining and losing the focus both need a
  // repaint.
  Invalidate();
}

void GroupTreeCombo::EvKillFocus(HWND) {
  DefaultProcessing();
  Invalidate();
}

void GroupTreeCombo::DrawPressed(bool pressed) {
  // The flag is kept so that a later full paint shows the same state; only the button is drawn
  // here, at once, without waiting for a paint message.
  pressed_ = pressed;
  if (!HWindow) return;
  ScopedGetDC dc(HWindow);
  RECT client;
  ::GetClientRect(HWindow, &client);
  PaintButton(dc.Get(), client);
}

void GroupTreeCombo::EvPaint() {
  TPaintDC dc(HWindow);
  TRect r(dc.Ps.rcPaint);
  Paint(dc, dc.Ps.fErase != 0, r);
}

void GroupTreeCombo::Paint(TDC& tdc, bool, TRect&) {
  HDC dc = tdc;
  RECT c;
  ::GetClientRect(HWindow, &c);
  // DrawEdge3D takes inclusive corners, hence one less than the client size.
  const int r = c.right - 1, b = c.bottom - 1;
  DrawEdge3D(dc, 0, 0, r, b, Sys(COLOR_3DSHADOW), Sys(COLOR_3DHILIGHT));
  DrawEdge3D(dc, 1, 1, r - 1, b - 1, Sys(COLOR_3DDKSHADOW), Sys(COLOR_3DLIGHT));
  PaintText(dc, c);
  // The button comes last, since PaintText fills the whole interior, including the button's place.
  PaintButton(dc, c);
}

void GroupTreeCombo::PaintText(HDC dc, const RECT& client) {
  RECT r = client;
  ::InflateRect(&r, -2, -2);
  const bool enabled = ::IsWindowEnabled(HWindow) != 0;
  // A disabled combo is not treated as focused, so it gets neither the highlight nor the focus
  // frame.
  const bool focused = enabled && ::GetFocus() == HWindow;
  const int back = !enabled ? COLOR_3DFACE : focused ? COLOR_HIGHLIGHT : COLOR_WINDOW;
  const int fore = !enabled ? COLOR_GRAYTEXT : focused ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT;
  ::FillRect(dc, &r, ScopedGdiObject<HBRUSH>(::CreateSolidBrush(Sys(back))).Get());
  const std::string text = SelectionText();
  if (!text.empty()) {
    HFONT font = GetFrameworkHost().DialogFont();
    HGDIOBJ old = font ? ::SelectObject(dc, font) : nullptr;
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, Sys(fore));
    RECT t = r;
    t.left += 2;
    ::DrawTextA(dc, text.c_str(), -1, &t, DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER);
    if (old) ::SelectObject(dc, old);
  }
  // The focus frame is drawn by inverting pixels, so it has to follow the fill and the text.
  if (focused) {
    ::SetTextColor(dc, RGB(0, 0, 0));
    ::SetBkColor(dc, RGB(255, 255, 255));
    ::DrawFocusRect(dc, &r);
  }
}

void GroupTreeCombo::PaintButton(HDC dc, const RECT& client) {
  // One pixel is dropped at the right and bottom before the edge is taken off. A client area of
  // 100 by 20 gives an inner area from (2, 2) to (97, 17), so the button is 15 on a side and
  // starts at x = 82.
  RECT inner{client.left, client.top, client.right - 1, client.bottom - 1};
  ::InflateRect(&inner, -2, -2);
  const int side = inner.bottom - inner.top;
  if (side <= 0) return;
  RECT sq{inner.right - side, inner.top, inner.right, inner.bottom};
  ::FillRect(dc, &sq, ScopedGdiObject<HBRUSH>(::CreateSolidBrush(Sys(COLOR_3DFACE))).Get());
  const int l = sq.left, t = sq.top, r = sq.right - 1, b = sq.bottom - 1;
  if (!pressed_) {
    DrawEdge3D(dc, l, t, r, b, Sys(COLOR_3DLIGHT), Sys(COLOR_3DDKSHADOW));
    DrawEdge3D(dc, l + 1, t + 1, r - 1, b - 1, Sys(COLOR_3DHILIGHT), Sys(COLOR_3DSHADOW));
  } else {
    DrawEdge3D(dc, l, t, r, b, Sys(COLOR_3DDKSHADOW), Sys(COLOR_3DLIGHT));
    DrawEdge3D(dc, l + 1, t + 1, r - 1, b - 1, Sys(COLOR_3DSHADOW), Sys(COLOR_3DHILIGHT));
  }
  const int cx = (sq.left + sq.right) / 2, cy = (sq.top + sq.bottom) / 2;
  const bool enabled = ::IsWindowEnabled(HWindow) != 0;
  const COLORREF ink = enabled ? RGB(0, 0, 0) : Sys(COLOR_GRAYTEXT);
  // x1 and x2 start 9 apart and close by 2 a row, so the arrow has five rows of 9, 7, 5, 3 and 1
  // pixels. The odd distance means they pass each other without ever being equal.
  for (int x1 = cx - 4, x2 = cx + 5, y = cy - 2; x1 <= x2; ++x1, --x2, ++y) {
    Line(dc, x1, x2, y, ink);
    if (!enabled) {
      ::SetPixel(dc, x2, y + 1, RGB(255, 255, 255));
      // This is the pixel just right of the next, shorter row; after the one-pixel row there is
      // none, and the test fails.
      if (x1 + 1 < x2) ::SetPixel(dc, x2 - 1, y + 1, RGB(255, 255, 255));
    }
  }
}

// ---- the drop-down --------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(GroupDropdownList, TWindow)
  EV_WM_SETFOCUS,
  EV_WM_SHOWWINDOW,
  EV_WM_SIZE,
END_RESPONSE_TABLE;

RECT GroupDropdownList::PlaceFor(const RECT& combo, const RECT& workArea, int height) {
  const int width = combo.right - combo.left;
  // The popup opens below only if room is left over. With a work area ending at 1000 and a height
  // of 270, a combo ending at 700 opens down, while one ending at 730 has exactly 270 and opens
  // up.
  if (height < workArea.bottom - combo.bottom) return RECT{combo.left, combo.bottom, combo.left + width, combo.bottom + height};
  return RECT{combo.left, combo.top - height, combo.left + width, combo.top};
}

GroupDropdownList::GroupDropdownList(GroupTreeCombo* combo, GroupComboSetup* setup)
    : TWindow(combo, nullptr, nullptr), combo_(combo), setup_(setup) {
  savedId_ = setup ? setup->selectedId : -1;
  savedSelectAll_ = setup ? setup->selectAll : 0;
  // A border around the tree, which the drop height counts.
  Attr.Style = WS_POPUP | WS_CLIPCHILDREN | WS_BORDER;
  RECT c{};
  if (combo && combo->GetHandle()) ::GetWindowRect(combo->GetHandle(), &c);
  // This first place uses the whole desktop and the default height, as there is no tree to measure
  // yet; EvShowWindow works it out again at each opening.
  RECT desktop{};
  ::GetWindowRect(::GetDesktopWindow(), &desktop);
  Attr.X = c.left;
  Attr.W = c.right - c.left;
  Attr.H = kDefaultHeight;
  Attr.Y = desktop.bottom - c.bottom <= kDefaultHeight ? c.top - kDefaultHeight : c.bottom;
}

void GroupDropdownList::SetupWindow() {
  TWindow::SetupWindow();
  RECT r;
  ::GetClientRect(HWindow, &r);
  // With no record the tree is built from zeros, so the code below needs no further null tests.
  GroupComboSetup empty{};
  const GroupComboSetup& s = setup_ ? *setup_ : empty;
  tree_ = new GroupTreeView(this, kTreeId, 0, 0, r.right, r.bottom, kDropTreeStyle, combo_ ? combo_->Catalog() : nullptr,
                            static_cast<uint32_t>(s.kinds), s.showEmpty != 0, s.twoTree != 0);
  // The root text and the selection are handed over before the tree's window is created.
  tree_->SetRootText(s.rootText);
  if (s.twoTree && s.selectAll)
    tree_->SelectAll();
  else
    tree_->SelectGroup(s.selectedId);
  tree_->Create();
  tree_->Show(SW_SHOW);
  // Registering the same name gives the same number throughout the session. Zero means failure:
  // the tree could then not ask for closing, so the dialog is cancelled.
  closeMessage_ = ::RegisterWindowMessageA(kCloseMessageName);
  if (!closeMessage_) {
    ShowInternalError(HWindow);
    PostCommandToDialog(combo_ ? combo_->GetHandle() : nullptr, IDCANCEL);
    return;
  }
  tree_->SetCloseMessage(closeMessage_);
}

int GroupDropdownList::DropHeight() const {
  HTREEITEM first = tree_ && tree_->GetHandle() ? TreeView_GetRoot(tree_->GetHandle()) : nullptr;
  if (!first) return kDefaultHeight;
  RECT r{};
  if (!TreeView_GetItemRect(tree_->GetHandle(), first, &r, FALSE)) return kDefaultHeight;
  // Items 16 pixels high and a one-pixel border give 12 * 16 + 2 = 194.
  return 12 * (r.bottom - r.top) + 2 * ::GetSystemMetrics(SM_CXBORDER);
}

// A changed selection comes back through EvNotify and writes the record, so callers must save what
// they need from it first.
void GroupDropdownList::Reselect() {
  if (!tree_ || !setup_) return;
  if (setup_->twoTree && setup_->selectAll)
    tree_->SelectAll();
  else
    tree_->SelectGroup(setup_->selectedId);
}

void GroupDropdownList::EvShowWindow(bool show, UINT status) {
  (void)status;
  DefaultProcessing();
  if (!show || !setup_) return;
  // Saved before Reselect, which can overwrite the record through the tree's notification; a
  // cancel would otherwise put back the wrong choice.
  savedId_ = setup_->selectedId;
  savedSelectAll_ = setup_->selectAll;
  Reselect();
  const int height = DropHeight();
  RECT combo{}, work{};
  if (combo_ && combo_->GetHandle()) ::GetWindowRect(combo_->GetHandle(), &combo);
  GetWorkArea(work);
  const RECT at = PlaceFor(combo, work, height);
  ::SetWindowPos(HWindow, nullptr, at.left, at.top, at.right - at.left, at.bottom - at.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void GroupDropdownList::EvSize(UINT, const TSize& size) {
  // Size messages can arrive while the popup is being created, before there is a tree.
  if (tree_ && tree_->GetHandle()) ::MoveWindow(tree_->GetHandle(), 0, 0, size.cx, size.cy, TRUE);
}

void GroupDropdownList::EvSetFocus(HWND) {
  if (tree_ && tree_->GetHandle()) ::SetFocus(tree_->GetHandle());
}

LRESULT GroupDropdownList::EvNotify(UINT id, NMHDR& info) {
  if (id == static_cast<UINT>(kTreeId) && (info.code == TVN_SELCHANGEDA || info.code == TVN_SELCHANGEDW)) {
    if (setup_) {
      // The ANSI structure serves for both codes: the two forms differ only in the type of the
      // text pointer, and just the item handle and its value are read.
      const NMTREEVIEWA& change = reinterpret_cast<const NMTREEVIEWA&>(info);
      const int32_t chosen = change.itemNew.hItem ? static_cast<int32_t>(change.itemNew.lParam) : -1;
      if (chosen == kAllFoldersNodeId) {
        // The all-folders node has no id of its own in the record: it is stored as the root id
        // plus the flag. Any other node clears the flag, so the two fields have to be written
        // together.
        setup_->selectedId = static_cast<int32_t>(kRootGroupId);
        setup_->selectAll = 1;
      } else {
        setup_->selectedId = chosen;
        setup_->selectAll = 0;
      }
    }
    if (combo_ && combo_->GetHandle()) {
      // The combo is repainted at once, so its face follows the selection while the popup is still
      // open.
      combo_->Invalidate();
      ::UpdateWindow(combo_->GetHandle());
    }
    return 0;
  }
  return TWindow::EvNotify(id, info);
}

LRESULT GroupDropdownList::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  // The number is known only at run time, so it is compared here. Until it is registered it is 0,
  // and without the first test the null message would count as a close.
  if (closeMessage_ && msg == closeMessage_) {
    EvCloseMessage(wp);
    return 0;
  }
  return TWindow::WindowProc(msg, wp, lp);
}

void GroupDropdownList::EvCloseMessage(WPARAM how) {
  // Hiding moves the focus out of the tree, which posts a close of its own: a popup that is
  // already closed takes no second close, so the callback hears of each closing once.
  if (!::IsWindowVisible(HWindow)) return;
  // Only the value 2 cancels; any other keeps what the tree has already written into the record.
  const bool cancelled = how == 2;
  if (cancelled && setup_) {
    setup_->selectedId = savedId_;
    setup_->selectAll = savedSelectAll_;
    Reselect();
    // Reselecting tells the record again, as nothing when the node is gone: the saved
    // choice stands.
    setup_->selectedId = savedId_;
    setup_->selectAll = savedSelectAll_;
  }
  Show(SW_HIDE);
  if (combo_ && combo_->GetHandle()) {
    // The window holding the combo takes the activation back from the popup first: the
    // focus cannot go to the combo while its window is inactive.
    HWND top = ::GetAncestor(combo_->GetHandle(), GA_ROOT);
    if (top && ::GetActiveWindow() != top) ::SetActiveWindow(top);
    ::SetFocus(combo_->GetHandle());
    combo_->Invalidate();
    // The callback comes last, when the record is final, the popup hidden and the focus back on
    // the combo.
    if (setup_ && setup_->closed) setup_->closed(combo_, cancelled);
  }
}
