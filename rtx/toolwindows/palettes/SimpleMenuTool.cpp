/*
 * Shows a small dark palette that stands in for the menu and posts the chosen command to the owner
 * window. Mouse messages are turned into a row by SimpleMenuHitRow, Track moves the highlight, and
 * releasing the button over a row runs it through RunRow. A timer removes the highlight once the
 * pointer has left. Whether a row is enabled is worked out afresh from the current picture at each
 * drawing and each click, so no enabled state is stored.
 */
#include "rtx/toolwindows/palettes/SimpleMenuTool.h"

#include <cstdio>
#include <cstring>

#include "platform/Scoped.h"
#include "platform/classlib/TDC.h"
#include "rtx/core/FrameworkSettings.h"
#include "rtx/core/base/PictureRecord.h"
#include "rtx/core/ToolWindowState.h"
#include "rtx/core/base/RtxIds.h"

namespace {

constexpr COLORREF kDark = RGB(0x33, 0x33, 0x33);
constexpr COLORREF kLight = RGB(0xC0, 0xC0, 0xC0);
constexpr UINT_PTR kHoverTimer = 10;
// While this is null, ItemEnabled treats undo as unavailable.
bool (*gCanUndo)() = nullptr;

}  // namespace

// The position in this table is the row on screen, and DrawRow, ItemEnabled and RunRow index it
// directly. Adding an entry means raising kSimpleMenuItems and the fixed client height in the
// constructor.
const SimpleMenuItem SimpleMenuItems[kSimpleMenuItems] = {
    {"取り消し", 1},           {"自動明るさ補正", 12013},    {"写真調整...", 10052},
    {"シャープ細かく...", 12031}, {"画像の拡大縮小...", 10000}, {"レベル補正...", 12015},
    {"トーンカーブ補正...", 12017}, {"バリエーション...", 12012}, {"ホワイトバランス...", 12011},
    {"メニュー表示", 10028},   {"終了", 24310},
};

// Zoom counts in sixteenths, and both divisions drop the remainder: 5 shows as 1/3 and 24 as x1.
// Zero or a negative zoom is taken as 16, which also avoids a division by zero.
void SimpleMenuCaption(int32_t zoom, char* out, int size) {
  if (zoom <= 0) zoom = 16;
  if (zoom < 16) std::snprintf(out, (size_t)size, "メニュー (1/%d)", 16 / zoom);
  else std::snprintf(out, (size_t)size, "メニュー (x%d)", zoom / 16);
}

int SimpleMenuHitRow(int x, int y, int width) {
  if (x < 0 || x >= width) return -1;
  const int d = y - 4;
  if (d < 0) return -1;  // above the first row (the division would give row 0)
  // Rows are 17 pixels high and start at y 4: y 20 is still row 0, y 21 is row 1, and from y 191
  // on the result is 11, which is no row.
  const int row = d / 17;
  return row < kSimpleMenuItems ? row : -1;
}

// The order of the tests matters: the commands that ignore the picture come first, and the image
// size is let through before the read-only test. An 8-bit picture that is neither grey nor
// read-only allows the photo adjustment but none of the commands that reach the last line.
bool SimpleMenuItemEnabled(int command, bool havePicture, uint32_t bits, uint32_t pictureFlags, bool canUndo) {
  if (command == CM_RTX_UNDO) return canUndo;
  if (command == CM_RTX_END_ONE_SHOT || command == CM_RTX_EXIT) return true;
  if (!havePicture || command == CM_RTX_IMAGE_SIZE) return true;
  if (pictureFlags & kPictReadOnly) return false;
  if (command == CM_RTX_PHOTO_ADJUST) return bits != 1;
  return bits == 24 || (pictureFlags & kPictGrey);
}

void SetSimpleMenuUndoQuery(bool (*canUndo)()) { gCanUndo = canUndo; }

DEFINE_RESPONSE_TABLE1(SimpleMenuTool, ToolWin)
  EV_MESSAGE(WM_LBUTTONDOWN, EvLButtonDown),
  EV_MESSAGE(WM_MOUSEMOVE, EvMouseMove),
  EV_MESSAGE(WM_LBUTTONUP, EvLButtonUp),
  EV_MESSAGE(WM_TIMER, EvTimer),
END_RESPONSE_TABLE;

SimpleMenuTool::SimpleMenuTool() : ToolWin("", false, kSimpleMenuSlot, -1) {
  size_t longest = 0;
  for (const SimpleMenuItem& item : SimpleMenuItems) longest = std::max(longest, std::strlen(item.text));
  // The width allows 8 pixels for each byte of the longest text plus 8 on either side. The height
  // is 4 + 11 * 17 + 4 = 195. This is the client size, which the call below enlarges by the frame.
  RECT r{0, 0, (LONG)(longest * 8 + 16), 195};
  ::AdjustWindowRectEx(&r, Attr.Style & ~WS_VISIBLE, FALSE, Attr.ExStyle);
  Attr.W = r.right - r.left;
  Attr.H = r.bottom - r.top;
  // The own-position placement pulls it back inside the work area: the top-right corner.
  Attr.X = ::GetSystemMetrics(SM_CXSCREEN) - 10;
  Attr.Y = 0;
}

SimpleMenuTool::~SimpleMenuTool() {
  if (timer_ && HWindow) ::KillTimer(HWindow, timer_);
}

void SimpleMenuTool::SetupWindow() {
  ToolWin::SetupWindow();
  UpdateCaption();
}

// Remembers the zoom it has shown, which is what IdleAction compares with. Without a picture the
// caption shows x1.
void SimpleMenuTool::UpdateCaption() {
  shownZoom_ = gCurrentPicture ? gCurrentPicture->viewZoom : 16;
  char caption[48];
  SimpleMenuCaption(shownZoom_, caption, sizeof caption);
  SetCaption(caption);
}

// Doubles as the range check for RunRow: row -1 is reported as disabled and never reaches the
// table there.
bool SimpleMenuTool::ItemEnabled(int row) const {
  if (row < 0 || row >= kSimpleMenuItems) return false;
  const vdatadef* p = gCurrentPicture;
  return SimpleMenuItemEnabled(SimpleMenuItems[row].command, p != nullptr, p ? p->bits : 0, p ? p->flags : 0,
                               gCanUndo && gCanUndo());
}

void SimpleMenuTool::DrawRow(HDC dc, int row, bool highlighted) {
  RECT client{};
  ::GetClientRect(HWindow, &client);
  // 16 pixels high in a pitch of 17, so one dark line stays between rows. ETO_OPAQUE fills this
  // rectangle along with the text, so redrawing a row also wipes its old highlight.
  RECT r{8, 4 + 17 * row, client.right - 16, 20 + 17 * row};
  const bool enabled = ItemEnabled(row);
  // A disabled row keeps the dark background even under the pointer; only its light grey text sets
  // it apart.
  const COLORREF back = enabled && highlighted ? kLight : kDark;
  const COLORREF text = !enabled ? kLight : highlighted ? kDark : RGB(255, 255, 255);
  HGDIOBJ oldFont = ::SelectObject(dc, DialogFont());
  ::SetBkColor(dc, back);
  ::SetTextColor(dc, text);
  ::ExtTextOutA(dc, 8, 4 + 17 * row, ETO_OPAQUE | ETO_CLIPPED, &r, SimpleMenuItems[row].text,
                (UINT)std::strlen(SimpleMenuItems[row].text), nullptr);
  ::SelectObject(dc, oldFont);
}

void SimpleMenuTool::Paint(TDC& dc, bool, TRect&) {
  RECT client{};
  ::GetClientRect(HWindow, &client);
  const ScopedGdiObject<HBRUSH> dark(::CreateSolidBrush(kDark));
  ::FillRect(dc, &client, dark.Get());
  for (int row = 0; row < kSimpleMenuItems; ++row) DrawRow(dc, row, row == highlighted_);
}

void SimpleMenuTool::Track(int row) {
  // Mouse moves within one row end here, without a device context or any redrawing.
  if (row == highlighted_) return;
  const ScopedGetDC dc(HWindow);
  if (highlighted_ >= 0) DrawRow(dc.Get(), highlighted_, false);
  highlighted_ = -1;
  // Once the pointer is outside, no more mouse moves arrive to clear the highlight, so a timer
  // checks every 500 ms. One timer is enough and runs until EvTimer stops it.
  if (!timer_) timer_ = ::SetTimer(HWindow, kHoverTimer, 500, nullptr);
  if (row >= 0) {
    DrawRow(dc.Get(), row, true);
    highlighted_ = row;
  }
}

bool SimpleMenuTool::RunRow(int row) {
  // An item drawn disabled does nothing: its command cannot run on this picture.
  if (!ItemEnabled(row)) return false;
  // Posted rather than sent, so the command runs only after the mouse handler has finished with
  // its capture and its own state. The result says that the row was enabled, even if there was no
  // owner window to post to.
  if (TWindow* owner = ToolWindowOwner())
    if (owner->GetHandle()) owner->PostMessage(WM_COMMAND, (WPARAM)SimpleMenuItems[row].command, 0);
  return true;
}

LRESULT SimpleMenuTool::EvLButtonDown(WPARAM, LPARAM lp) {
  RECT client{};
  ::GetClientRect(HWindow, &client);
  // The casts to short keep coordinates left of or above the client area negative, which the hit
  // test turns into -1.
  const int row = SimpleMenuHitRow((short)LOWORD(lp), (short)HIWORD(lp), client.right);
  Track(row);
  if (row >= 0) {
    // The capture brings the button release here even when it happens outside the window.
    pressed_ = true;
    ::SetCapture(HWindow);
  }
  return 0;
}

LRESULT SimpleMenuTool::EvMouseMove(WPARAM, LPARAM lp) {
  RECT client{};
  ::GetClientRect(HWindow, &client);
  Track(SimpleMenuHitRow((short)LOWORD(lp), (short)HIWORD(lp), client.right));
  return 0;
}

LRESULT SimpleMenuTool::EvLButtonUp(WPARAM, LPARAM lp) {
  // A release counts only after a press that began on a row. The row under the release is the one
  // that runs, so sliding off the rows before letting go cancels the click.
  if (!pressed_) return 0;
  RECT client{};
  ::GetClientRect(HWindow, &client);
  const int row = SimpleMenuHitRow((short)LOWORD(lp), (short)HIWORD(lp), client.right);
  if (row >= 0) {
    // Cleared directly, without Track, because the whole window is repainted just below.
    highlighted_ = -1;
    RunRow(row);
    ::InvalidateRect(HWindow, nullptr, FALSE);
  }
  ::ReleaseCapture();
  pressed_ = false;
  return 0;
}

LRESULT SimpleMenuTool::EvTimer(WPARAM, LPARAM) {
  POINT p{};
  ::GetCursorPos(&p);
  ::ScreenToClient(HWindow, &p);
  RECT client{};
  ::GetClientRect(HWindow, &client);
  const int row = SimpleMenuHitRow(p.x, p.y, client.right);
  // The hit test knows the width and the rows but not the window's real height, which PtInRect
  // adds.
  if (row < 0 || !::PtInRect(&client, p)) {
    // Track comes before the timer is stopped: it starts a new timer whenever timer_ is 0, so the
    // reverse order could leave one running.
    Track(-1);
    ::KillTimer(HWindow, timer_);
    timer_ = 0;
  }
  return 0;
}

void SimpleMenuTool::OnToolChanged() {
  UpdateCaption();
  Invalidate(true);
}

// The zoom can change without a call to this palette, so it is polled at idle time and repainted
// only on a difference. The base class's answer is passed on unchanged.
bool SimpleMenuTool::IdleAction(long idleCount) {
  const bool more = ToolWin::IdleAction(idleCount);
  const int32_t zoom = gCurrentPicture ? gCurrentPicture->viewZoom : 16;
  if (HWindow && zoom != shownZoom_) {
    UpdateCaption();
    Invalidate(false);
  }
  return more;
}

// Does nothing if the slot is taken. The pointer is not kept here; the close and refresh functions
// find the palette again through its slot. If an owner exists but has no window yet, the object is
// made without creating its window.
void OpenSimpleMenuTool() {
  if (ToolWindowAt(kSimpleMenuSlot)) return;
  auto* palette = new SimpleMenuTool;
  TWindow* owner = ToolWindowOwner();
  if (!owner || owner->GetHandle()) palette->Create();
}

void CloseSimpleMenuTool() {
  if (ToolWin* w = ToolWindowAt(kSimpleMenuSlot)) {
    w->Destroy();
    delete w;
  }
}

void RefreshSimpleMenuTool() {
  if (!OneShotMode) return;
  // The cast yields null both for an empty slot and for another kind of window in it.
  if (auto* menu = dynamic_cast<SimpleMenuTool*>(ToolWindowAt(kSimpleMenuSlot))) {
    menu->UpdateCaption();
    menu->Invalidate(false);
  }
}
