/*
 * Keeps one client window fitted to a frame and routes menu commands and command-enable queries.
 * Both routes start at the focused window inside the frame, or else at the client, and climb
 * through the parents to the frame itself. What is still unanswered goes to the frame's parent if
 * that has a window, otherwise to the application. Client, menu and icons may be chosen before the
 * window exists; SetupWindow then sends the icons and fits the client.
 */
#include "platform/classlib/TFrameWindow.h"

#include "platform/classlib/TApplication.h"

using K = TResponseTableEntry;

DEFINE_RESPONSE_TABLE1(TFrameWindow, TWindow)
  EV_WM_INITMENUPOPUP,
  EV_WM_SIZE,
  EV_WM_SETFOCUS,
  EV_COMMAND(CM_EXIT, CmExit),
END_RESPONSE_TABLE;

TFrameWindow::TFrameWindow(TWindow* parent, const char* title, TWindow* clientWnd,
                           bool shrinkToClient, TModule* module)
    : TWindow(parent, title, module) {
  Init(parent, title, module);
  InitFrame(clientWnd, shrinkToClient);
}

// Later calls do nothing, so the first client and shrink setting stand.
void TFrameWindow::InitFrame(TWindow* clientWnd, bool shrinkToClient) {
  if (frameInitialised_) return;
  frameInitialised_ = true;
  if (!Parent) Attr.Style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
  if (shrinkToClient) SetFlag(wfShrinkToClient);
  if (clientWnd) SetClientWindow(clientWnd);
}

TFrameWindow::~TFrameWindow() {
  // The client goes first, while this is still a frame: a client that tells its frame
  // it is leaving (detaching itself) then finds no client set instead of calling into a
  // half-destroyed object from TWindow's destructor.
  if (TWindow* client = ClientWnd) {
    ClientWnd = nullptr;
    // A client that has since been given another parent is not this frame's to delete.
    if (client->Parent == this) delete client;
  }
  if (HIcon) ::DestroyIcon(HIcon);
  if (HIconSm) ::DestroyIcon(HIconSm);
}

// The style bits have to be in Attr before Create. While the frame has no window, creation is left
// to auto-create; afterwards the client is made at once.
void TFrameWindow::AdoptClient(TWindow* w) {
  if (w->Parent != this) w->SetParent(this);
  w->Attr.Style |= WS_CHILD | WS_VISIBLE;
  w->EnableAutoCreate();
  if (HWindow && !w->HWindow) w->Create();
}

// Answers the previous client, which is neither deleted nor hidden here and keeps its parent. Null
// just clears the client.
TWindow* TFrameWindow::SetClientWindow(TWindow* w) {
  TWindow* old = ClientWnd;
  ClientWnd = w;
  if (w) {
    AdoptClient(w);
    if (HWindow) w->MoveWindow(GetClientRect(), true);
  }
  return old;
}

bool TFrameWindow::AssignMenu(TResId menuResId) {
  MenuResId = menuResId;
  Attr.Menu = menuResId;
  // Without a window the id is only stored, so true does not yet mean that the menu can be loaded.
  if (!HWindow) return true;
  HMENU m = GetModule()->LoadMenu(menuResId);
  if (!m) return false;
  HMENU old = GetMenu();
  SetMenu(m);
  // Windows frees only the menu still attached when a window is destroyed, so the replaced one is
  // freed here, once SetMenu has detached it.
  if (old) ::DestroyMenu(old);
  DrawMenuBar();
  return true;
}

bool TFrameWindow::SetIcon(TModule* module, TResId resId) {
  HICON icon = module ? module->LoadIcon(resId) : ::LoadIconA(nullptr, resId);
  if (HIcon) ::DestroyIcon(HIcon);
  HIcon = icon;
  if (HWindow) SendMessage(WM_SETICON, ICON_BIG, (LPARAM)icon);
  return icon != nullptr;
}

bool TFrameWindow::SetIconSm(TModule* module, TResId resId) {
  HICON icon = (HICON)::LoadImageA(module ? (HINSTANCE)*module : nullptr, resId, IMAGE_ICON,
                                   16, 16, 0);
  if (HIconSm) ::DestroyIcon(HIconSm);
  HIconSm = icon;
  if (HWindow) SendMessage(WM_SETICON, ICON_SMALL, (LPARAM)icon);
  return icon != nullptr;
}

void TFrameWindow::SetupWindow() {
  TWindow::SetupWindow();
  // SetIcon and SetIconSm send nothing while there is no window; icons chosen that early reach it
  // here.
  if (HIcon) SendMessage(WM_SETICON, ICON_BIG, (LPARAM)HIcon);
  if (HIconSm) SendMessage(WM_SETICON, ICON_SMALL, (LPARAM)HIconSm);
  ResizeClientWindow();
}

void TFrameWindow::ResizeClientWindow() {
  if (!HWindow || !ClientWnd || !ClientWnd->HWindow) return;
  if (IsFlagSet(wfShrinkToClient)) {
    TRect c = ClientWnd->GetWindowRect();
    // The client's size is grown by the frame's borders, caption and menu bar. With 8-pixel
    // borders and 31 pixels above, a 200 x 100 client gives (-8, -31, 208, 108), so the frame
    // becomes 216 x 139; its position is kept.
    TRect wr(0, 0, c.Width(), c.Height());
    ::AdjustWindowRectEx(&wr, GetStyle(), GetMenu() != nullptr, GetExStyle());
    SetWindowPos(nullptr, 0, 0, wr.Width(), wr.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ClientWnd->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  } else {
    ClientWnd->MoveWindow(GetClientRect(), true);
  }
}

void TFrameWindow::CleanupWindow() { TWindow::CleanupWindow(); }

bool TFrameWindow::PreProcessMsg(MSG& msg) { return TWindow::PreProcessMsg(msg); }

// If the focus lies outside the frame and there is no client window, this answers the frame
// itself, for which RouteFrom has nothing to climb.
HWND TFrameWindow::GetCommandTarget() {
  HWND focus = ::GetFocus();
  if (focus && (focus == HWindow || ::IsChild(HWindow, focus))) return focus;
  if (ClientWnd && ClientWnd->HWindow) return ClientWnd->HWindow;
  return HWindow;
}

// Tries each window from hWnd upwards and stops short of the frame, whose own table the callers
// search next. Find must succeed just before Dispatch, as it sets the entry that Dispatch calls.
// Handles without a TWindow are passed over.
bool TFrameWindow::RouteFrom(HWND hWnd, TEventInfo& info, WPARAM wp, LPARAM lp) {
  for (HWND h = hWnd; h && h != HWindow; h = ::GetParent(h)) {
    TWindow* w = GetWindowPtr(h);
    if (w && w->Find(info)) {
      w->Dispatch(info, wp, lp);
      return true;
    }
    if (!::IsChild(HWindow, h)) break;
  }
  return false;
}

bool TFrameWindow::RouteCommand(UINT id, WPARAM wp, LPARAM lp) {
  TEventInfo info(K::Command, WM_COMMAND, id);
  if (RouteFrom(GetCommandTarget(), info, wp, lp)) return true;
  if (Find(info)) {
    Dispatch(info, wp, lp);
    return true;
  }
  // A frame with a parent (a floating palette, an MDI child) hands the command on to it;
  // its route ends at the application.
  if (Parent && Parent->HWindow) {
    // Counts as handled whatever the parent does with it, so EvCommand does not go on to
    // DefaultProcessing.
    Parent->HandleMessage(WM_COMMAND, wp, lp);
    return true;
  }
  TApplication* app = GetApplication();
  if (app && app->Find(info)) {
    app->Dispatch(info, wp, lp);
    return true;
  }
  return false;
}

LRESULT TFrameWindow::EvCommand(UINT id, HWND hWndCtl, UINT notifyCode) {
  // A control's notification carries its window handle and stays out of the command route.
  if (hWndCtl) return TWindow::EvCommand(id, hWndCtl, notifyCode);
  if (RouteCommand(id, MAKEWPARAM(id, notifyCode), 0)) return 0;
  return DefaultProcessing();
}

bool TFrameWindow::RouteCommandEnable(HWND from, TCommandEnabler& ce) {
  TEventInfo info(K::CommandEnable, WM_COMMAND_ENABLE, ce.GetId());
  LPARAM lp = (LPARAM)&ce;
  bool found = RouteFrom(from, info, 0, lp);
  if (!found && Find(info)) {
    Dispatch(info, 0, lp);
    found = true;
  }
  if (!found && Parent && Parent->HWindow) {
    Parent->EvCommandEnable(ce);
    return ce.GetHandled();
  }
  TApplication* app = GetApplication();
  if (!found && app && app->Find(info)) {
    app->Dispatch(info, 0, lp);
    found = true;
  }
  if (found) {
    // An enabler may have set only the text or check mark, which for a menu item does not mark it
    // handled.
    ce.SetHandled();
    return true;
  }
  // Nobody has an enabler: the command is available exactly when some window along the
  // same chain (or the application) would handle it.
  TEventInfo ci(K::Command, WM_COMMAND, ce.GetId());
  bool handled = false;
  // Only Find is called here, never Dispatch: the command is looked up, not carried out.
  for (HWND h = from; h && h != HWindow && !handled; h = ::GetParent(h)) {
    TWindow* w = GetWindowPtr(h);
    if (w && w->Find(ci)) handled = true;
    if (!::IsChild(HWindow, h)) break;
  }
  if (!handled) handled = Find(ci) || (app && app->Find(ci));
  ce.Enable(handled);
  // Enable has just marked the query handled; this is undone so that callers can tell that no
  // enabler was found.
  ce.SetHandled(false);
  return false;
}

void TFrameWindow::EvCommandEnable(TCommandEnabler& ce) {
  RouteCommandEnable(GetCommandTarget(), ce);
}

bool TFrameWindow::IdleAction(long idleCount) { return TWindow::IdleAction(idleCount); }

void TFrameWindow::EvInitMenuPopup(HMENU popup, UINT index, bool sysMenu) {
  if (sysMenu) {
    DefaultProcessing();
    return;
  }
  if (TApplication* app = GetApplication()) app->PreProcessMenu(popup);
  // Counted after PreProcessMenu, so that items changed there are taken into account.
  int count = ::GetMenuItemCount(popup);
  for (int i = 0; i < count; ++i) {
    UINT id = ::GetMenuItemID(popup, i);
    if (id == 0 || id == (UINT)-1) continue;  // separators and submenus
    // The MDI window list's ids are left out, or the fallback would gray those that no table
    // handles.
    if (id >= kMdiFirstChildId && id < kMdiFirstChildId + kMdiWindowListItems) continue;
    TMenuItemEnabler ce(popup, id, HWindow, i);
    EvCommandEnable(ce);
  }
  (void)index;
}

// A minimised frame has an empty client area, so the client keeps its size until the frame is
// restored.
void TFrameWindow::EvSize(UINT sizeType, const TSize& size) {
  TWindow::EvSize(sizeType, size);
  // A shrink-to-client frame follows its client, never the other way round (the platform
  // may keep the frame wider than a small client: the client keeps its own size).
  if (ClientWnd && ClientWnd->HWindow && sizeType != SIZE_MINIMIZED && !IsFlagSet(wfShrinkToClient)) {
    TRect r = GetClientRect();
    ClientWnd->MoveWindow(r, true);
  }
}

// Passing the focus on lets typing and the command route start at the client.
void TFrameWindow::EvSetFocus(HWND lost) {
  if (ClientWnd && ClientWnd->HWindow)
    ClientWnd->SetFocus();
  else
    TWindow::EvSetFocus(lost);
}

void TFrameWindow::CmExit() {
  TApplication* app = GetApplication();
  TWindow* main = app ? app->GetMainWindow() : nullptr;
  // Posted rather than sent, so the current command finishes before the main window starts to
  // close.
  if (main && main->HWindow) main->PostMessage(WM_CLOSE);
}

void TMenuItemEnabler::Enable(bool enable) {
  // The base call marks the query as handled.
  TCommandEnabler::Enable(enable);
  ::EnableMenuItem(Menu, Position, MF_BYPOSITION | (enable ? MF_ENABLED : MF_GRAYED));
}

void TMenuItemEnabler::SetText(const char* text) {
  // ModifyMenuA replaces the item's flags as well, so the grayed and checked bits are read first
  // and passed back in.
  UINT state = ::GetMenuState(Menu, Position, MF_BYPOSITION);
  ::ModifyMenuA(Menu, Position, MF_BYPOSITION | MF_STRING | (state & (MF_GRAYED | MF_CHECKED)),
                Id, text);
}

// A menu item has no third state here: Indeterminate shows as unchecked.
void TMenuItemEnabler::SetCheck(int check) {
  ::CheckMenuItem(Menu, Position, MF_BYPOSITION | (check == Checked ? MF_CHECKED : MF_UNCHECKED));
}
