#include "rtx/toolwindows/palettes/ToolWin.h"

#include <cstring>

#include "platform/Scoped.h"
#include "platform/classlib/TApplication.h"
#include "rtx/core/FrameworkSettings.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/Cursors.h"
#include "rtx/core/base/DcDrawing.h"
#include "rtx/toolwindows/palettes/PaletteGeometry.h"
#include "rtx/core/ToolWindowState.h"
#include "rtx/toolwindows/WindowPlacement.h"
#include "framework/OneShotColours.h"
#include "framework/RDialog.h"
#include "rtx/core/ProgramHelp.h"

namespace {

ToolWin* gSlots[kToolWindowSlots] = {};
HWND gLastToolWindow = nullptr;


RECT WorkArea() {
  RECT area{};
  if (!::SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0))
    area = {0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
  return area;
}

bool IsToolWindowHandle(HWND h) {
  if (!h) return false;
  for (ToolWin* w : gSlots)
    if (w && w->GetHandle() == h) return true;
  return false;
}

void MoveWithoutSizing(HWND h, int x, int y, bool raise) {
  ::SetWindowPos(h, raise ? HWND_TOP : nullptr, x, y, 0, 0,
                 SWP_NOSIZE | SWP_NOACTIVATE | (raise ? 0 : SWP_NOZORDER));
}

}  // namespace

DEFINE_RESPONSE_TABLE1(ToolWin, TWindow)
  EV_MESSAGE(WM_MOUSEACTIVATE, EvMouseActivate),
  EV_MESSAGE(WM_NCACTIVATE, EvNcActivate),
  EV_MESSAGE(WM_MOVE, EvMoveMessage),
  EV_MESSAGE(WM_WINDOWPOSCHANGED, EvWindowPosChanged),
  EV_MESSAGE(WM_ENTERSIZEMOVE, EvEnterSizeMove),
  EV_MESSAGE(WM_EXITSIZEMOVE, EvExitSizeMove),
  EV_MESSAGE(WM_NCLBUTTONDOWN, EvNcLButtonDown),
  EV_MESSAGE(WM_NCLBUTTONUP, EvNcLButtonUp),
  EV_MESSAGE(WM_SYSCOMMAND, EvSysCommand),
  EV_MESSAGE(WM_ERASEBKGND, EvEraseBkgnd),
  EV_MESSAGE(WM_SYSCOLORCHANGE, EvSysColourChange),
  EV_MESSAGE(WM_CLOSE, EvCloseMessage),
  EV_MESSAGE(WM_DESTROY, EvDestroyMessage),
  EV_MESSAGE(WM_CONTEXTMENU, EvContextMenu),
  EV_MESSAGE(WM_HELP, EvHelp),
  EV_MESSAGE(WM_SETCURSOR, EvSetCursor),
  EV_MESSAGE(WM_ACTIVATEAPP, EvActivateApp),
  EV_MESSAGE(WM_CTLCOLORBTN, EvCtlColor),
  EV_MESSAGE(WM_CTLCOLORDLG, EvCtlColor),
  EV_MESSAGE(WM_CTLCOLOREDIT, EvCtlColor),
  EV_MESSAGE(WM_CTLCOLORLISTBOX, EvCtlColor),
  EV_MESSAGE(WM_CTLCOLORSCROLLBAR, EvCtlColor),
  EV_MESSAGE(WM_CTLCOLORSTATIC, EvCtlColor),
END_RESPONSE_TABLE;

namespace {

// The tool windows' help: sub-menu 16 of the context menus, its one item, and the help
// table of the windows' help ids.
constexpr int kHelpMenus = 10100, kHelpMenu = 16;
constexpr UINT kHelpCommand = 10064;
constexpr int kWindowHelpTable = 2;

}  // namespace

LRESULT ToolWin::EvContextMenu(WPARAM, LPARAM lp) {
  if (!helpId_) return DefaultProcessing();
  POINT at{(short)LOWORD(lp), (short)HIWORD(lp)};
  if (lp == -1) ::GetCursorPos(&at);  // from the keyboard
  const ScopedMenu menus(::LoadMenuA(GetModule() ? (HINSTANCE)*GetModule() : nullptr, MAKEINTRESOURCEA(kHelpMenus)));
  HMENU menu = menus ? ::GetSubMenu(menus.Get(), kHelpMenu) : nullptr;
  if (menu) ::TrackPopupMenu(menu, TPM_RIGHTBUTTON, at.x, at.y, 0, HWindow, nullptr);
  return 0;
}

LRESULT ToolWin::EvHelp(WPARAM, LPARAM) {
  ShowProgramHelp(HWindow, helpId_, kWindowHelpTable);
  return TRUE;
}

LRESULT ToolWin::EvCommand(UINT id, HWND control, UINT notifyCode) {
  if (!control && id == kHelpCommand) {
    ShowProgramHelp(HWindow, helpId_, kWindowHelpTable);
    return 0;
  }
  return TWindow::EvCommand(id, control, notifyCode);
}

LRESULT ToolWin::EvSetCursor(WPARAM, LPARAM) {
  if (IsWaitCursor()) {
    ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT));
    return TRUE;
  }
  return DefaultProcessing();
}

LRESULT ToolWin::EvActivateApp(WPARAM wp, LPARAM) {
  ::DefWindowProcA(HWindow, WM_NCACTIVATE, wp && RDialog::OpenDialogCount() == 0, 0);
  return DefaultProcessing();
}

LRESULT ToolWin::EvCtlColor(WPARAM wp, LPARAM) {
  // The messages WM_CTLCOLORMSGBOX ... WM_CTLCOLORSTATIC stand in the order of the kinds.
  const UINT type = CurrentEvent.Msg - WM_CTLCOLORMSGBOX;
  if (HBRUSH brush = OneShotChildColours((HDC)wp, type, oneShotBrush_.Get())) return (LRESULT)brush;
  return DefaultProcessing();
}

int ToolCaptionHeight() { return ::GetSystemMetrics(SM_CYSMCAPTION); }

int WidthShowingCaption(const char* text, bool systemMenu) {
  NONCLIENTMETRICSA metrics{};
  metrics.cbSize = sizeof metrics;
  ::SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  const ScopedGdiObject<HFONT> font(::CreateFontIndirectA(&metrics.lfSmCaptionFont));
  ScopedGetDC dc(nullptr);
  const HGDIOBJ old = ::SelectObject(dc.Get(), font.Get());
  SIZE extent{};
  ::GetTextExtentPoint32A(dc.Get(), text, (int)std::strlen(text), &extent);
  ::SelectObject(dc.Get(), old);
  // The frame of a palette's style, a small margin each side of the text and the close box.
  RECT frame{0, 0, 0, 0};
  ::AdjustWindowRectEx(&frame, WS_POPUP | WS_BORDER | WS_DLGFRAME, FALSE, WS_EX_TOOLWINDOW | WS_EX_WINDOWEDGE);
  int width = extent.cx + (frame.right - frame.left) + 2 * 4;
  if (systemMenu) width += ::GetSystemMetrics(SM_CXSMSIZE) + 2;
  return width;
}

TWindow* ToolWindowOwner() {
  TApplication* app = TApplication::Current();
  return app ? app->GetMainWindow() : nullptr;
}

HWND FrameClientWindow() {
  TWindow* owner = ToolWindowOwner();
  if (!owner || !owner->GetHandle()) return nullptr;
  return ::FindWindowExA(owner->GetHandle(), nullptr, "MDIClient", nullptr);
}

void KeepClearOfPalettes(HWND window, int slot) {
  RECT r{};
  if (window && ::GetWindowRect(window, &r) && KeepClearOfPalettes(r, slot, window))
    ::SetWindowPos(window, nullptr, r.left, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool KeepClearOfPalettes(RECT& r, int slot, HWND window) {
  if (PanelFlags.Get() & kUiParked) return false;
  RECT windows[3], clients[3];
  int count = 0;
  const int others = slot == kLayerPaletteSlot ? kFilterPaletteSlot : slot == kFilterPaletteSlot ? kLayerPaletteSlot : -1;
  for (int s : {int(kCommandToolSlot), int(kColourPaletteSlot), others}) {
    ToolWin* w = s >= 0 && s != slot ? gSlots[s] : nullptr;
    if (!w || !w->GetHandle() || w->GetHandle() == window || !::IsWindowVisible(w->GetHandle())) continue;
    ::GetWindowRect(w->GetHandle(), &windows[count]);
    ::GetClientRect(w->GetHandle(), &clients[count]);
    ::MapWindowPoints(w->GetHandle(), nullptr, reinterpret_cast<POINT*>(&clients[count]), 2);
    ++count;
  }
  RECT bounds{};
  GetWorkArea(&bounds);
  RECT c{};
  if (HWND client = FrameClientWindow())
    if (::GetWindowRect(client, &c)) ::IntersectRect(&bounds, &bounds, &c);
  return PlaceClearOf(r, windows, clients, count, bounds);
}

int16_t* ToolWindowPositions() {
  return reinterpret_cast<int16_t*>(ProgramSettings + kToolWindowPositionTableOffset);
}

ToolWin* ToolWindowAt(int slot) {
  return slot >= 0 && slot < kToolWindowSlots ? gSlots[slot] : nullptr;
}

ToolWin::ToolWin(const char* title, bool systemMenu, int slot, int positionSlot)
    : TWindow(ToolWindowOwner(), title), slot_(slot), positionSlot_(positionSlot),
      systemMenu_(systemMenu) {
  ClearFlag(wfAutoCreate);
  Attr.Style = WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_BORDER | WS_DLGFRAME;
  Attr.ExStyle = WS_EX_TOOLWINDOW | WS_EX_WINDOWEDGE;
  if (systemMenu) Attr.Style |= WS_SYSMENU;
  // A palette made while the frame is minimised stays hidden until the frame comes back.
  if (TWindow* owner = ToolWindowOwner())
    if (owner->GetHandle() && ::IsIconic(owner->GetHandle())) Attr.Style &= ~WS_VISIBLE;
  Attr.X = Attr.Y = 0;
  Attr.W = Attr.H = 100;
  if (positionSlot >= 0 && positionSlot < kToolWindowSlots) {
    Attr.X = ToolWindowPositions()[2 * positionSlot];
    Attr.Y = ToolWindowPositions()[2 * positionSlot + 1];
  }
  SetBkgndColor(TColor(ProgramWindowBackground()));
  if (OneShotMode) oneShotBrush_.Reset(::CreateSolidBrush(kOneShotBackground));
  showOnCreate_ = (Attr.Style & WS_VISIBLE) != 0;
  if (slot >= 0 && slot < kToolWindowSlots) gSlots[slot] = this;
}

ToolWin::~ToolWin() {
  if (slot_ >= 0 && slot_ < kToolWindowSlots && gSlots[slot_] == this) gSlots[slot_] = nullptr;
}

void ToolWin::GetWindowClass(WNDCLASSA& wc) {
  TWindow::GetWindowClass(wc);
  wc.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
  wc.style |= CS_DBLCLKS;
}

bool ToolWin::Create() {
  // Made hidden and shown by SetupWindow without activation: a visible pop-up would be
  // activated when made.
  Attr.Style &= ~WS_VISIBLE;
  return TWindow::Create();
}

void ToolWin::SetupWindow() {
  TWindow::SetupWindow();
  HFONT font = SmallWindowFont();
  ::EnumChildWindows(HWindow, [](HWND child, LPARAM f) -> BOOL {
    ::SendMessageA(child, WM_SETFONT, (WPARAM)f, FALSE);
    return TRUE;
  }, (LPARAM)font);
  RegisterToolWindow(HWindow);
  if (slot_ == kCommandToolSlot) SetCommandPaletteWindow(HWindow);
  ::SetWindowPos(HWindow, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  gLastToolWindow = HWindow;
  MoveTo(Attr.X, Attr.Y);
  KeepClearOfPalettes(HWindow, slot_);
  // Shown without taking the activation from the frame.
  if (showOnCreate_) ::ShowWindow(HWindow, SW_SHOWNOACTIVATE);
}

void ToolWin::CleanupWindow() {
  // A palette that holds the activation (a number typed into it) hands it to the frame
  // before it goes, with the other palettes kept above the frame.
  const HWND active = ::GetActiveWindow();
  if (active && (active == HWindow || ::IsChild(HWindow, active))) ActivateFrameUnderToolWindows(HWindow);
  UnregisterToolWindow(HWindow);
  if (CommandPaletteWindow() == HWindow) SetCommandPaletteWindow(nullptr);
  if (gLastToolWindow == HWindow) gLastToolWindow = nullptr;
  TWindow::CleanupWindow();
}

LRESULT ToolWin::EvDestroyMessage(WPARAM, LPARAM) {
  // The slot frees as soon as the window goes, so the palette can be opened again at once.
  if (slot_ >= 0 && slot_ < kToolWindowSlots && gSlots[slot_] == this) gSlots[slot_] = nullptr;
  return DefaultProcessing();
}

LRESULT ToolWin::EvCloseMessage(WPARAM, LPARAM) {
  OnUserClose();
  ShutDownWindow();
  return 0;
}

void ToolWin::MoveTo(int x, int y) {
  if (!HWindow) return;
  RECT r{};
  ::GetWindowRect(HWindow, &r);
  ComputeWindowPlacement(x, y, r.right - r.left, r.bottom - r.top);
  Attr.X = x;
  Attr.Y = y;
  MoveWithoutSizing(HWindow, x, y, false);
}

void ToolWin::MoveBy(int dx, int dy) {
  const bool was = moving_;
  moving_ = true;
  MoveToolWindowBy(HWindow, dx, dy, !PalettesOffScreen.Get());
  moving_ = was;
}

void ToolWin::PopUpAtCursor() {
  if (!HWindow || (state_ & kPoppedUp)) return;
  POINT cursor{};
  if (!::GetCursorPos(&cursor)) return;
  RECT r{};
  ::GetWindowRect(HWindow, &r);
  savedPosition_ = {r.left, r.top};
  savedCursor_ = cursor;
  MoveWithoutSizing(HWindow, cursor.x - (r.right - r.left) / 2, cursor.y - (r.bottom - r.top) / 2, false);
  state_ |= kPoppedUp;
}

void ToolWin::RestoreAfterPick() {
  if (!(state_ & kPoppedUp)) return;
  state_ &= ~kPoppedUp;
  MoveWithoutSizing(HWindow, savedPosition_.x, savedPosition_.y, true);
  ::SetCursorPos(savedCursor_.x, savedCursor_.y);
}

void ToolWin::ToggleParked(int x, bool parkedBefore) {
  if (!HWindow) return;
  state_ &= ~kPoppedUp;
  if (parkedBefore) {
    if (!(state_ & kParked)) return;  // opened while the others were parked: stays
    state_ &= ~kParked;
    MoveWithoutSizing(HWindow, parkedFrom_.x, parkedFrom_.y, false);
    return;
  }
  RECT r{};
  ::GetWindowRect(HWindow, &r);
  parkedFrom_ = {r.left, r.top};
  state_ |= kParked;
  MoveWithoutSizing(HWindow, x, WorkArea().bottom - ToolCaptionHeight(), true);
}

void ToolWin::RestoreSavedPosition() {
  if (!(state_ & kParked) || positionSlot_ < 0 || positionSlot_ >= kToolWindowSlots) return;
  ToolWindowPositions()[2 * positionSlot_] = (int16_t)parkedFrom_.x;
  ToolWindowPositions()[2 * positionSlot_ + 1] = (int16_t)parkedFrom_.y;
}

void ToolWin::SnapAfterDrag() {
  if (!(state_ & kCaptionDrag)) return;
  state_ &= ~kCaptionDrag;
  if (PanelFlags.Get() & kUiParked) return;
  RECT others[kToolWindowSlots];
  int n = 0;
  for (ToolWin* w : gSlots)
    if (w && w != this && w->GetHandle() && ::IsWindowVisible(w->GetHandle()))
      ::GetWindowRect(w->GetHandle(), &others[n++]);
  RECT client{};
  const RECT* frame = nullptr;
  if (HWND c = FrameClientWindow()) {
    ::GetClientRect(c, &client);
    ::MapWindowPoints(c, nullptr, reinterpret_cast<POINT*>(&client), 2);
    frame = &client;
  }
  RECT r{};
  ::GetWindowRect(HWindow, &r);
  if (SnapToNeighbours(r, others, n, frame)) MoveWithoutSizing(HWindow, r.left, r.top, false);
}

LRESULT ToolWin::EvWindowPosChanged(WPARAM, LPARAM lp) {
  if (lp) NoteToolWindowPlaced(HWindow, *reinterpret_cast<const WINDOWPOS*>(lp));
  return DefaultProcessing();
}

LRESULT ToolWin::EvMoveMessage(WPARAM, LPARAM) {
  if (!moving_) SnapAfterDrag();
  const LRESULT result = DefaultProcessing();
  if (positionSlot_ >= 0 && positionSlot_ < kToolWindowSlots && !(state_ & kParked) && HWindow &&
      !::IsIconic(HWindow)) {
    RECT r{};
    ::GetWindowRect(HWindow, &r);
    ToolWindowPositions()[2 * positionSlot_] = (int16_t)r.left;
    ToolWindowPositions()[2 * positionSlot_ + 1] = (int16_t)r.top;
  }
  return result;
}

LRESULT ToolWin::EvEnterSizeMove(WPARAM, LPARAM) {
  state_ &= ~kPoppedUp;
  moving_ = true;
  ::GetWindowRect(HWindow, &moveStart_);
  return DefaultProcessing();
}

LRESULT ToolWin::EvExitSizeMove(WPARAM, LPARAM) {
  moving_ = false;
  RECT r{};
  ::GetWindowRect(HWindow, &r);
  if ((state_ & kParked) && std::memcmp(&r, &moveStart_, sizeof r) == 0) {
    // A click on a parked palette's caption brings it back.
    state_ &= ~(kParked | kCaptionDrag);
    MoveWithoutSizing(HWindow, parkedFrom_.x, parkedFrom_.y, true);
  } else if (!(state_ & kParked)) {
    SnapAfterDrag();
  }
  state_ &= ~kCaptionDrag;
  return DefaultProcessing();
}

LRESULT ToolWin::EvNcLButtonDown(WPARAM hit, LPARAM) {
  if (hit == HTCAPTION) state_ |= kCaptionDrag;
  return DefaultProcessing();
}

LRESULT ToolWin::EvNcLButtonUp(WPARAM, LPARAM) {
  state_ &= ~kCaptionDrag;
  return DefaultProcessing();
}

LRESULT ToolWin::EvSysCommand(WPARAM wp, LPARAM) {
  const UINT command = (UINT)(wp & 0xFFF0);
  if (systemMenu_ && command == SC_MOUSEMENU) {
    PostMessage(WM_CLOSE);
    return 0;
  }
  if (!systemMenu_ && command == SC_CLOSE) return 0;
  return DefaultProcessing();
}

// A click on a palette acts at once, also on one that another palette partly covers: the
// palette comes to the top and takes the click (no activation, the frame keeps it).
LRESULT ToolWin::EvMouseActivate(WPARAM, LPARAM) {
  const bool enabled = ::IsWindowEnabled(HWindow) != 0;
  TWindow* owner = ToolWindowOwner();
  HWND frame = owner ? owner->GetHandle() : nullptr;
  if (enabled) {
    ::SetWindowPos(HWindow, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    gLastToolWindow = HWindow;
  }
  if (!::GetActiveWindow() && frame) ActivateFrameUnderToolWindows();
  if (!::IsIconic(HWindow)) ::DefWindowProcA(HWindow, WM_NCACTIVATE, TRUE, 0);
  return MA_NOACTIVATE;
}

LRESULT ToolWin::EvNcActivate(WPARAM wp, LPARAM lp) {
  BOOL active = (BOOL)wp;
  if (!::IsIconic(HWindow)) {
    TWindow* owner = ToolWindowOwner();
    HWND now = ::GetActiveWindow();
    if ((owner && now == owner->GetHandle()) || IsToolWindowHandle(now)) active = TRUE;
  }
  return ::DefWindowProcA(HWindow, WM_NCACTIVATE, active, lp);
}

LRESULT ToolWin::EvEraseBkgnd(WPARAM wp, LPARAM) {
  RECT r{};
  ::GetClientRect(HWindow, &r);
  const ScopedGdiObject<HBRUSH> brush(::CreateSolidBrush(OneShotMode ? RGB(0x33, 0x33, 0x33) : ::GetSysColor(COLOR_BTNFACE)));
  ::FillRect((HDC)wp, &r, brush.Get());
  return 1;
}

LRESULT ToolWin::EvSysColourChange(WPARAM, LPARAM) {
  SetBkgndColor(TColor(ProgramWindowBackground()));
  Invalidate(true);
  return DefaultProcessing();
}

// ---- the walks over the table ----

namespace {

HWND FrameHandle() {
  TWindow* owner = ToolWindowOwner();
  return owner ? owner->GetHandle() : nullptr;
}

// The open palettes from the top of the window order down; *underFrame: one lies below the
// frame.
int ToolWindowsTopDown(HWND frame, HWND leaving, HWND* out, bool* underFrame) {
  int n = 0;
  bool below = false;
  *underFrame = false;
  for (HWND h = ::GetTopWindow(nullptr); h && n < kToolWindowSlots; h = ::GetWindow(h, GW_HWNDNEXT)) {
    if (h == frame) below = true;
    if (h == leaving || !IsToolWindowHandle(h) || !::IsWindowVisible(h)) continue;
    out[n++] = h;
    if (below) *underFrame = true;
  }
  return n;
}

// Set when a document window was made current: the next raise shows the palettes anew.
bool gShowAnewPending = false;

void RaiseAboveFrame(HWND frame, HWND leaving) {
  HWND order[kToolWindowSlots];
  bool under = false;
  const int n = ToolWindowsTopDown(frame, leaving, order, &under);
  // Under Wine the display keeps a stacking of its own, which a new window order alone does
  // not always reach: when a new picture's window had opened (新規作成, a colour-depth
  // change), the palettes so raised stayed hidden behind the frame on the screen. At the
  // first raise after a document window was made current, or after the frame took the
  // activation back (the display raises the frame a moment after the window order put the
  // palettes above it), each is shown anew at its place, which puts it there on
  // the screen too; not at later ones, as a palette hidden for a moment closes a list it has
  // dropped and drops a click.
  const bool showAnew = gShowAnewPending;
  gShowAnewPending = false;
  if (!under && !showAnew) return;
  // Each, from the highest down, just above the frame: their order among themselves stays,
  // and a dialog or pop-up over the frame stays over them.
  const ShowingToolWindowsAnew anew;
  for (int i = 0; i < n; ++i) {
    HWND above = ::GetWindow(frame, GW_HWNDPREV);
    if (above == order[i]) {
      if (!showAnew) continue;
      above = ::GetWindow(order[i], GW_HWNDPREV);
    }
    UINT how = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
    if (showAnew) {
      ::ShowWindow(order[i], SW_HIDE);
      how |= SWP_SHOWWINDOW;
    }
    ::SetWindowPos(order[i], above ? above : HWND_TOP, 0, 0, 0, 0, how);
  }
}

}  // namespace

void ActivateFrameUnderToolWindows(HWND leaving) {
  HWND frame = FrameHandle();
  if (!frame || ::IsIconic(frame)) return;
  if (::GetActiveWindow() != frame) {
    // A palette takes a click: the activation does not have it hidden for a moment.
    const bool pending = gShowAnewPending;
    ::SetActiveWindow(frame);
    gShowAnewPending = pending;
  }
  RaiseAboveFrame(frame, leaving);
}

void ShowToolWindowsAnewAboveFrame() { gShowAnewPending = true; }

void ShowToolWindowsAnewAfterActivation() { gShowAnewPending = true; }

void RaiseToolWindowsAboveFrame() {
  HWND frame = FrameHandle();
  if (frame && !::IsIconic(frame)) RaiseAboveFrame(frame, nullptr);
}

bool ToolWin::IdleAction(long idleCount) {
  if (idleCount == 0) {
    ToolWin* first = nullptr;
    for (ToolWin* w : gSlots)
      if (w && w->GetHandle() && !first) first = w;
    if (first == this) RaiseToolWindowsAboveFrame();
  }
  return TWindow::IdleAction(idleCount);
}

void ArrangeToolWindows(HWND frame) {
  ArrangeInput in{};
  in.menuMode = MenuMode();
  in.threeD = true;
  in.layerPaletteOpen = (PanelFlags.Get() & kUiLayerOpen) != 0;
  in.captionHeight = ToolCaptionHeight();
  in.borderHeight = ::GetSystemMetrics(SM_CYBORDER);
  in.infoHeight = -1;
  HWND client = frame ? ::FindWindowExA(frame, nullptr, "MDIClient", nullptr) : nullptr;
  if (client) {
    ::GetClientRect(client, &in.area);
    ::MapWindowPoints(client, nullptr, reinterpret_cast<POINT*>(&in.area), 2);
    in.withFrame = true;
    if (ToolWin* info = ToolWindowAt(kInfoWindowSlot))
      if (info->GetHandle()) {
        RECT r{};
        ::GetWindowRect(info->GetHandle(), &r);
        in.infoHeight = r.bottom - r.top;
      }
  } else {
    in.area = AreaWithoutFrame(WorkArea(), ::GetSystemMetrics(SM_CYCAPTION), ::GetSystemMetrics(SM_CYMENU),
                               true, SmallToolButtons.Get() != 0);
  }
  PanelFlags.Set(PanelFlags.Get() | kUiToolBarShown);
  ToolBarPosition.Set(0);
  int16_t table[kToolWindowSlots][2];
  ArrangeToolWindowTable(in, table);
  std::memcpy(ToolWindowPositions(), table, sizeof table);
}

void ResetToolWindowPositions(HWND frame) {
  ArrangeToolWindows(frame);
  PanelFlags.Set(PanelFlags.Get() & ~kUiParked);
  for (ToolWin* w : gSlots) {
    if (!w || !w->GetHandle()) continue;
    const int p = w->PositionSlot() >= 0 ? w->PositionSlot() : w->Slot();
    w->ToggleParked(0, true);  // a parked palette is no longer parked
    MoveWithoutSizing(w->GetHandle(), ToolWindowPositions()[2 * p], ToolWindowPositions()[2 * p + 1], false);
  }
}

void ToggleParkToolWindows() {
  const bool parked = (PanelFlags.Get() & kUiParked) != 0;
  int x = 100;
  for (ToolWin* w : gSlots) {
    if (!w) continue;
    w->ToggleParked(x, parked);
    x += 50;
  }
  PanelFlags.Set(PanelFlags.Get() ^ kUiParked);
}

void RefreshAllToolWindows() {
  for (ToolWin* w : gSlots)
    if (w && w->GetHandle()) w->Refresh();
}

void NotifyToolWindowsToolChanged() {
  for (ToolWin* w : gSlots)
    if (w && w->GetHandle()) w->OnToolChanged();
}

void StoreToolWindowStates() {
  for (ToolWin* w : gSlots)
    if (w) w->RestoreSavedPosition();
}
