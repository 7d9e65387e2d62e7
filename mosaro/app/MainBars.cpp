/*
 * Builds the bar along the top and paints the message bar at the bottom. CreateBar adds the
 * buttons and separators from one table, lays a static window over each separator and then widens
 * the last one so that the exit button ends up at the right; every later size change repeats that
 * last step. Until CreateBar has found the filler there is no stretch index and the layout does
 * nothing. The message bar lets its base class paint and then draws its pane over the result.
 */
#include "mosaro/app/MainBars.h"

#include <commctrl.h>

#include <algorithm>
#include <vector>

#include "mosaro/app/FormToolBar.h"
#include "mosaro/app/MosaroIds.h"
#include "platform/Scoped.h"
#include "platform/classlib/TXOwl.h"
#include "platform/classlib/docview/CFrameWnd.h"

namespace mosaro {

namespace {

// The stage buttons with the arrows between them, the filler and the exit button.
const ToolButtonEntry kStageTools[CMainToolBar::kEntries] = {
    {1, ID_STAGE_LAYOUT, 0}, {0, IDC_STAGE_ARROW1, 18}, {1, ID_STAGE_COMPOSE, 1}, {0, IDC_STAGE_ARROW2, 18},
    {1, ID_STAGE_OUTPUT, 2}, {0, CMainToolBar::kStretchId, 18}, {1, ID_APP_EXIT, 3}};

// A COLORREF holds red in its lowest byte, so 0x79111A is red 0x1A, green 0x11 and blue 0x79.
const COLORREF kBackground = 0x79111A, kHighlight = 0xDDD9E2, kShadow = 0x150000;

}  // namespace

// ---- the stage bar -----------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(CMainToolBar, CToolBar)
  EV_WM_SIZE,
  EV_MESSAGE(WM_IDLEUPDATECMDUI, EvIdleUpdateCmdUI),
END_RESPONSE_TABLE;

CMainToolBar::CMainToolBar(TWindow* parent)
    : CToolBar(parent, AFX_IDW_TOOLBAR, WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_TOOLTIPS | CCS_TOP) {}

CMainToolBar::~CMainToolBar() {
  // The statics are children of the bar and may have gone with its window, hence the IsWindow
  // test. The icon was loaded without LR_SHARED and belongs to this class, so it is destroyed
  // here, after the windows that show it.
  for (HWND& s : statics_)
    if (s && ::IsWindow(s)) ::DestroyWindow(s);
  if (arrow_) ::DestroyIcon(arrow_);
}

int CMainToolBar::CreateBar() {
  try {
    if (!Create()) return 0;
  } catch (const TXOwl&) {
    return 0;
  }
  SetColours(kBackground, kHighlight, kShadow);
  SetButtonSize(55, 54);
  SetBitmapSize(48, 48);
  // The pictures' light grey ground shows the bar's own colour.
  SetImageList(IDB_STAGE_TOOLS, 48, RGB(0xC0, 0xC0, 0xC0));
  for (const ToolButtonEntry& e : kStageTools) {
    TBBUTTON b{};
    // In a separator this number is the width in pixels, so the gaps start 18 wide; in a button it
    // is the picture's index.
    b.iBitmap = e.image;
    if (e.button) {
      b.idCommand = e.command;
      b.fsState = TBSTATE_ENABLED;
      b.fsStyle = TBSTYLE_BUTTON;
    } else {
      b.fsStyle = TBSTYLE_SEP;
    }
    if (!AddButtons(1, &b)) return 0;
  }
  arrow_ = static_cast<HICON>(
      ::LoadImageA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_STAGE_ARROW), IMAGE_ICON, 0, 0, LR_DEFAULTCOLOR));
  if (!arrow_) return 0;
  int made = 0;
  for (int i = 0; i < kEntries && made < staticCount_; ++i) {
    const ToolButtonEntry& e = kStageTools[i];
    // Entries 1, 3 and 5 are the separators, which makes the three windows statics_ has room for.
    if (e.button || e.command == 0) continue;
    RECT r;
    GetItemRect(i, r);
    const bool filler = e.command == kStretchId;
    HWND s = ::CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE | (filler ? 0 : SS_ICON | SS_CENTERIMAGE), r.left,
                               r.top, r.right - r.left, r.bottom - r.top, HWindow,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(e.command)), ::GetModuleHandleA(nullptr),
                               nullptr);
    if (!s) continue;
    if (!filler) ::SendMessageA(s, STM_SETICON, reinterpret_cast<WPARAM>(arrow_), 0);
    else stretchIndex_ = i;
    statics_[made++] = s;
    SetSeparatorWindow(i, s, e.image);
  }
  LayoutStretchSeparator();
  return 1;
}

void CMainToolBar::LayoutStretchSeparator() {
  if (stretchIndex_ < 0 || !HWindow) return;
  RECT client, before, exitButton;
  ::GetClientRect(HWindow, &client);
  if (!GetItemRect(stretchIndex_ - 1, before) || !GetItemRect(stretchIndex_ + 1, exitButton)) return;
  // With a client width of 1000, the output button ending at 260 and an exit button 55 wide, the
  // filler gets 1000 - 260 - 55 = 685. At a width of 300 the sum is -15 and the minimum of 6
  // holds. Only the exit button's width counts, not its place, so repeated calls give the same
  // result.
  const int width = std::max<int>(6, client.right - before.right - (exitButton.right - exitButton.left));
  SetSeparatorWidth(stretchIndex_, width);
}

void CMainToolBar::EvSize(UINT sizeType, const TSize& size) {
  CToolBar::EvSize(sizeType, size);
  LayoutStretchSeparator();
}

LRESULT CMainToolBar::EvIdleUpdateCmdUI(WPARAM, LPARAM) {
  // The stage buttons checked by the document, the exit button by the frame.
  if (Parent) UpdateButtons(*Parent);
  return 0;
}

// ---- the message bar ---------------------------------------------------------------------

void CMainStatusBar::SetStagePrompt(UINT id) {
  char text[512] = {};
  ::LoadStringA(::GetModuleHandleA(nullptr), id, text, sizeof text);
  SetIdleReplacement(text);
}

LRESULT CMainStatusBar::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  // The base paints first; drawn before it, the pane would be covered again.
  const LRESULT r = CStatusBar::WindowProc(msg, wp, lp);
  if (msg == WM_PAINT) PaintPane();
  return r;
}

void CMainStatusBar::PaintPane() {
  ScopedGetDC dc(HWindow);
  if (!dc) return;
  const std::string text = GetText();
  HGDIOBJ oldFont = ::SelectObject(dc.Get(), reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)));
  const COLORREF oldBack = ::SetBkColor(dc.Get(), ::GetSysColor(COLOR_BTNHIGHLIGHT));
  const COLORREF oldText = ::SetTextColor(dc.Get(), ::GetSysColor(COLOR_BTNTEXT));
  RECT r;
  SendMessage(SB_GETRECT, 0, reinterpret_cast<LPARAM>(&r));
  // One line runs up the left edge and along the top in the shadow colour, then down the right and
  // back along the bottom in the light one, which makes the pane look sunken.
  if (!::IsRectEmpty(&r)) {
    ScopedGdiObject<HPEN> shadow(::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNSHADOW)));
    ScopedGdiObject<HPEN> light(::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNHIGHLIGHT)));
    HGDIOBJ oldPen = ::SelectObject(dc.Get(), shadow.Get());
    ::MoveToEx(dc.Get(), r.left, r.bottom - 1, nullptr);
    ::LineTo(dc.Get(), r.left, r.top);
    ::LineTo(dc.Get(), r.right - 1, r.top);
    ::SelectObject(dc.Get(), light.Get());
    ::LineTo(dc.Get(), r.right - 1, r.bottom - 1);
    ::LineTo(dc.Get(), r.left, r.bottom - 1);
    ::SelectObject(dc.Get(), oldPen);
  }
  ::InflateRect(&r, -1, -1);
  // The rectangle has shrunk by one pixel on each side, so the opaque fill replaces the base's
  // text without touching the edge just drawn.
  if (!::IsRectEmpty(&r))
    ::ExtTextOutA(dc.Get(), r.left + 2, r.top + 2, ETO_OPAQUE | ETO_CLIPPED, &r, text.c_str(),
                  static_cast<UINT>(text.size()), nullptr);
  ::SetTextColor(dc.Get(), oldText);
  ::SetBkColor(dc.Get(), oldBack);
  ::SelectObject(dc.Get(), oldFont);
}

}  // namespace mosaro
