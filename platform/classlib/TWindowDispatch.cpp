// How a message reaches a window object: the window procedures, the dispatch through the
// response tables, control notifications (reflected to the control object, then offered
// to the parent), WM_NOTIFY, command enablers, owner-draw reflection, and the default
// handlers of the cracked messages.
#include <exception>

#include "platform/classlib/TApplication.h"
#include "platform/classlib/TControl.h"
#include "platform/classlib/TDC.h"
#include "platform/classlib/TDialog.h"
#include "platform/classlib/TDropInfo.h"
#include "platform/classlib/TWindow.h"

using K = TResponseTableEntry;

// Messages from both window procedures pass through here on their way to WindowProc, so a
// handler's exception is stopped before it reaches the platform's frames. HandleMessage calls
// WindowProc directly; an exception in such a nested call travels up to the dispatch that
// surrounds it.
LRESULT ClasslibDispatch(TWindow* w, UINT msg, WPARAM wp, LPARAM lp) {
  try {
    return w->WindowProc(msg, wp, lp);
  } catch (...) {
    // The platform's code between here and the message loop cannot carry a C++
    // exception; the application throws it again once DispatchMessage has returned.
    if (TApplication* app = TApplication::Current()) {
      // The exception has to be captured inside the catch block, because std::current_exception()
      // returns null once the block is left.
      app->SuspendThrow(std::current_exception());
      TDialog::EndModalAfterThrow(w->HWindow);
      // The platform receives 0 as the result of the failed message, whatever message it was.
      return 0;
    }
    // With no application object there is nobody to keep the exception, so it goes on to the
    // caller.
    throw;
  }
}

// Window procedure for handles that are already bound. A handle without an object gets the
// platform's default handling.
LRESULT CALLBACK ClasslibWindowProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  TWindow* w = TWindow::GetWindowPtr(h);
  if (!w) return ::DefWindowProcA(h, msg, wp, lp);
  LRESULT r = ClasslibDispatch(w, msg, wp, lp);
  // WM_NCDESTROY is the last message a window receives, and its handlers still need HWindow and
  // DefaultProc, so unbinding waits until dispatch is over. The handle comparison skips an object
  // that no longer holds this window.
  if (msg == WM_NCDESTROY && w->HWindow == h) w->Unbind();
  return r;
}

// Serves a window until its object is bound: the first message finds the object through the
// creation slot, binds it and then goes through the normal procedure, so that this message is not
// lost to the response table.
LRESULT CALLBACK ClasslibInitWindowProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  TWindow* w = GetCreationWindow();
  if (!w) return ::DefWindowProcA(h, msg, wp, lp);
  // The slot is emptied before any handler runs. Otherwise a window created from inside a handler
  // could be bound to this same object.
  SetCreationWindow(nullptr);
  w->Bind(h);
  return ClasslibWindowProc(h, msg, wp, lp);
}

// Runs a message through the object synchronously, without the platform's queue or window
// procedure. EvCommand uses it to hand commands to the parent.
LRESULT TWindow::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) { return WindowProc(msg, wp, lp); }

// Sorts a message by kind: commands, notifications and enablers have their own routing, and the
// rest is looked up in the response table by message number. Handlers may send further messages to
// the same window, so the calls nest.
LRESULT TWindow::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  // Kept on the stack because a nested message overwrites CurrentEvent. Without the restore below,
  // an outer handler calling DefaultProcessing() after a nested send would repeat the inner
  // message.
  TCurrentEvent saved = CurrentEvent;
  CurrentEvent = {msg, wp, lp};
  LRESULT r;
  switch (msg) {
    case WM_COMMAND:
      r = EvCommand(LOWORD(wp), (HWND)lp, HIWORD(wp));
      break;
    case WM_NOTIFY:
      r = EvNotify((UINT)((NMHDR*)lp)->idFrom, *(NMHDR*)lp);
      break;
    case WM_COMMAND_ENABLE:
      EvCommandEnable(*(TCommandEnabler*)lp);
      r = 0;
      break;
    default: {
      // Find and Dispatch share this object: the search must succeed on it before it is used to
      // call the handler.
      TEventInfo info(K::Message, msg);
      if (Find(info)) {
        r = Dispatch(info, wp, lp);
        break;
      }
      // The main window passes what it does not answer to the application's table
      // (messages posted to the main window for the application). The window procedure
      // runs in whichever loop took the message, a modal dialog's or a message box's too.
      TApplication* app = IsFlagSet(wfMainWindow) ? GetApplication() : nullptr;
      TEventInfo ai(K::Message, msg);
      r = app && app->Find(ai) ? app->Dispatch(ai, wp, lp) : DefaultProcessing();
    }
  }
  CurrentEvent = saved;
  return r;
}

// DefaultProc, when set, takes precedence over the system default. It is called through
// CallWindowProcA because a procedure value obtained from a window may be a handle that cannot be
// called directly.
LRESULT TWindow::DefWindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  return ::CallWindowProcA(DefaultProc ? DefaultProc : ::DefWindowProcA, HWindow, msg, wp, lp);
}

// Resends the stored message, not the arguments of the handler that calls it. It is therefore
// meaningful while WindowProc is dispatching a message to this object.
LRESULT TWindow::DefaultProcessing() {
  return DefWindowProc(CurrentEvent.Msg, CurrentEvent.WParam, CurrentEvent.LParam);
}

// Searches without dispatching, so asking has no side effects.
bool TWindow::HandlesCommand(UINT id) {
  TEventInfo info(K::Command, WM_COMMAND, id);
  return Find(info);
}

// The two lookups are not alternatives: a control that handles its own notification does not keep
// the parent from seeing it. The control's entry is searched with id 0, since it concerns itself,
// and the parent's with the control's id. Handler results are dropped; callers learn just whether
// somebody handled it.
bool TWindow::DispatchChildNotify(UINT id, HWND hWndCtl, UINT code, WPARAM wp, LPARAM lp) {
  bool handled = false;
  TWindow* ctl = GetWindowPtr(hWndCtl);
  if (ctl && ctl != this) {
    TEventInfo info(K::NotifyAtChild, WM_COMMAND, 0, code);
    if (ctl->Find(info)) {
      ctl->Dispatch(info, wp, lp);
      handled = true;
    }
  }
  TEventInfo info(K::ChildNotify, WM_COMMAND, id, code);
  if (Find(info)) {
    Dispatch(info, wp, lp);
    handled = true;
  }
  return handled;
}

LRESULT TWindow::EvCommand(UINT id, HWND hWndCtl, UINT notifyCode) {
  // Notification handlers get the original parameters, so this method relies on being called from
  // WindowProc for the current WM_COMMAND.
  WPARAM wp = CurrentEvent.WParam;
  LPARAM lp = CurrentEvent.LParam;
  // Menu items and accelerators carry no control handle and go straight to the command lookup. For
  // example, a click on button 101 has code BN_CLICKED (0): if no notification entry takes it, it
  // is looked up as command 101, whereas an edit control's EN_CHANGE stops at the default
  // handling.
  if (hWndCtl) {
    if (DispatchChildNotify(id, hWndCtl, notifyCode, wp, lp)) return 0;
    // A button click that nobody takes as a notification is a command of its id.
    if (notifyCode != BN_CLICKED) return DefaultProcessing();
  }
  TEventInfo info(K::Command, WM_COMMAND, id);
  if (Find(info)) return Dispatch(info, MAKEWPARAM(id, notifyCode), (LPARAM)hWndCtl);
  // Commands nobody here handles go on to the parent (a frame routes them further) and,
  // for a window without parent, to the application.
  if (Parent && Parent->HWindow)
    return Parent->HandleMessage(WM_COMMAND, MAKEWPARAM(id, notifyCode), 0);
  // Reached without a parent object, or with one that has no window yet; the application is asked
  // just in the first case.
  if (!Parent) {
    TApplication* app = GetApplication();
    TEventInfo ai(K::Command, WM_COMMAND, id);
    if (app && app->Find(ai)) return app->Dispatch(ai, MAKEWPARAM(id, notifyCode), 0);
  }
  return DefaultProcessing();
}

// Unlike WM_COMMAND notifications, this one stops at the first taker: this window's table comes
// first, then the control's reflected entry. The handler's result is returned, because many
// notifications use it as an answer.
LRESULT TWindow::EvNotify(UINT id, NMHDR& nm) {
  LPARAM lp = (LPARAM)&nm;
  TEventInfo info(K::Notify, WM_NOTIFY, id, nm.code);
  if (Find(info)) return Dispatch(info, CurrentEvent.WParam, lp);
  TWindow* ctl = GetWindowPtr(nm.hwndFrom);
  if (ctl && ctl != this) {
    TEventInfo ci(K::NotifyReflect, WM_NOTIFY, 0, nm.code);
    if (ctl->Find(ci)) return ctl->Dispatch(ci, CurrentEvent.WParam, lp);
  }
  return DefaultProcessing();
}

// Climbs the parent chain until an enabler handler is found. The parent is called directly, so its
// CurrentEvent is not changed by this step.
void TWindow::EvCommandEnable(TCommandEnabler& ce) {
  TEventInfo info(K::CommandEnable, WM_COMMAND_ENABLE, ce.GetId());
  if (Find(info)) {
    Dispatch(info, 0, (LPARAM)&ce);
    ce.SetHandled();
    return;
  }
  if (Parent && Parent->HWindow) {
    Parent->EvCommandEnable(ce);
    return;
  }
  // No parent: the application's enabler, else enabled exactly when the command has a
  // handler here or in the application.
  TApplication* app = GetApplication();
  TEventInfo ai(K::CommandEnable, WM_COMMAND_ENABLE, ce.GetId());
  if (app && app->Find(ai)) {
    app->Dispatch(ai, 0, (LPARAM)&ce);
    ce.SetHandled();
    return;
  }
  TEventInfo ci(K::Command, WM_COMMAND, ce.GetId());
  ce.Enable(HandlesCommand(ce.GetId()) || (app && app->Find(ci)));
  // Unlike the branches above, no enabler handler ran here; the state was derived from the command
  // tables.
  ce.SetHandled(false);
}

// ---- default handlers -------------------------------------------------------------

int TWindow::EvCreate(CREATESTRUCTA&) { return (int)DefaultProcessing(); }

// An alias leaves closing to the window's own procedure. The main window asks the application's
// CanClose(), then destroys itself directly; other windows go through CloseWindow().
void TWindow::EvClose() {
  if (IsFlagSet(wfAlias)) {
    DefaultProcessing();
    return;
  }
  TApplication* app = GetApplication();
  if (app && app->GetMainWindow() == this) {
    if (app->CanClose()) Destroy(0);
  } else {
    CloseWindow(0);
  }
}

void TWindow::EvDestroy() { DefaultProcessing(); }

void TWindow::EvNcDestroy() {
  DefaultProcessing();
  // Ends the message loop with exit code 0 once the main window is gone.
  if (IsFlagSet(wfMainWindow)) ::PostQuitMessage(0);
}

// Stores the outer size, not the client size in the message. A window spanning 100,50 to 500,350
// gives W = 400 and H = 300. Minimised and maximised sizes leave the attributes alone.
void TWindow::EvSize(UINT sizeType, const TSize&) {
  if (sizeType == SIZE_RESTORED && HWindow) {
    TRect r = GetWindowRect();
    Attr.W = r.Width();
    Attr.H = r.Height();
  }
  DefaultProcessing();
}

void TWindow::EvMove(const TPoint&) {
  // Only a restored window's place is remembered as its attributes.
  if (HWindow && !IsIconic() && !IsZoomed()) {
    TRect r = GetWindowRect();
    HWND parent = ::GetParent(HWindow);
    // GetParent also returns the owner of a popup, hence the WS_CHILD test. A child's place is
    // kept in parent client coordinates: screen position 130,90 under a client origin of 100,50
    // becomes X = 30, Y = 40.
    if (parent && (GetStyle() & WS_CHILD)) ::MapWindowPoints(nullptr, parent, (POINT*)&r, 2);
    Attr.X = r.left;
    Attr.Y = r.top;
  }
  DefaultProcessing();
}

void TWindow::EvPaint() {
  // IsFlagSet is true when any one of the bits is set, so each of these kinds paints itself
  // through its own procedure and Paint() is not called.
  if (IsFlagSet(wfPredefinedClass | wfFromResource | wfAlias)) {
    DefaultProcessing();
    return;
  }
  TPaintDC dc(HWindow);
  TRect r(dc.Ps.rcPaint);
  Paint(dc, dc.Ps.fErase != 0, r);
}

bool TWindow::EvEraseBkgnd(HDC hdc) {
  if (BkgndColor.GetValue() == TColor::kDefault || IsFlagSet(wfPredefinedClass | wfFromResource))
    return DefaultProcessing() != 0;
  // Returning true reports the background as erased although nothing was drawn, so the existing
  // pixels stay.
  if (BkgndColor.IsNone() || BkgndColor.IsTransparent()) return true;
  HBRUSH brush = ::CreateSolidBrush(BkgndColor.GetValue());
  TRect r = GetClientRect();
  ::FillRect(hdc, &r, brush);
  ::DeleteObject(brush);
  return true;
}

bool TWindow::EvSetCursor(HWND hWndCursor, UINT hitTest, UINT) {
  // A child's WM_SETCURSOR is also offered to its parents; comparing the handles keeps this cursor
  // from replacing the child's.
  if (HCursor && hWndCursor == HWindow && hitTest == HTCLIENT) {
    ::SetCursor(HCursor);
    return true;
  }
  return DefaultProcessing() != 0;
}

void TWindow::EvDrawItem(UINT, DRAWITEMSTRUCT& dis) {
  // For menus hwndItem holds a menu handle, which must not be looked up as a window.
  if (dis.CtlType != ODT_MENU) {
    if (auto* c = dynamic_cast<TControl*>(GetWindowPtr(dis.hwndItem))) {
      c->DrawItem(dis);
      return;
    }
  }
  DefaultProcessing();
}

void TWindow::EvMeasureItem(UINT ctrlId, MEASUREITEMSTRUCT& mis) {
  if (mis.CtlType != ODT_MENU) {
    // MEASUREITEMSTRUCT carries no window handle, so the control is found by id. If no item window
    // can be found, the child object with that id is used instead.
    HWND item = HWindow ? ::GetDlgItem(HWindow, ctrlId) : nullptr;
    TWindow* w = item ? GetWindowPtr(item) : ChildWithId(ctrlId);
    if (auto* c = dynamic_cast<TControl*>(w)) {
      c->MeasureItem(mis);
      return;
    }
  }
  DefaultProcessing();
}

LRESULT TWindow::EvCompareItem(WPARAM, LPARAM lp) {
  auto& cis = *(COMPAREITEMSTRUCT*)lp;
  if (auto* c = dynamic_cast<TControl*>(GetWindowPtr(cis.hwndItem))) return c->CompareItem(cis);
  return DefaultProcessing();
}

LRESULT TWindow::EvDeleteItem(WPARAM, LPARAM lp) {
  auto& dis = *(DELETEITEMSTRUCT*)lp;
  if (auto* c = dynamic_cast<TControl*>(GetWindowPtr(dis.hwndItem))) {
    c->DeleteItem(dis);
    return TRUE;
  }
  return DefaultProcessing();
}

// Scroll messages from scroll-bar and slider controls travel as child notifications
// with the scroll code, first to the control object, then to this window's table.
void TWindow::EvHScroll(UINT code, UINT, HWND ctl) {
  // ctl is null for the window's own scroll bars, which get the default handling. The message does
  // not carry a control id, so it is read from the handle.
  if (ctl && DispatchChildNotify(::GetDlgCtrlID(ctl), ctl, code, CurrentEvent.WParam,
                                 CurrentEvent.LParam))
    return;
  DefaultProcessing();
}

void TWindow::EvVScroll(UINT code, UINT, HWND ctl) {
  if (ctl && DispatchChildNotify(::GetDlgCtrlID(ctl), ctl, code, CurrentEvent.WParam,
                                 CurrentEvent.LParam))
    return;
  DefaultProcessing();
}

// Parameters are unnamed from here on because DefaultProcessing() resends CurrentEvent. An
// override that passes other values to the base handler does not change what the platform sees.
void TWindow::EvTimer(UINT) { DefaultProcessing(); }
void TWindow::EvSetFocus(HWND) { DefaultProcessing(); }
void TWindow::EvKillFocus(HWND) { DefaultProcessing(); }
void TWindow::EvActivate(UINT, bool, HWND) { DefaultProcessing(); }
void TWindow::EvMDIActivate(HWND, HWND) { DefaultProcessing(); }
void TWindow::EvMenuSelect(UINT, UINT, HMENU) { DefaultProcessing(); }
void TWindow::EvInitMenuPopup(HMENU, UINT, bool) { DefaultProcessing(); }
void TWindow::EvPaletteChanged(HWND) { DefaultProcessing(); }
bool TWindow::EvQueryNewPalette() { return DefaultProcessing() != 0; }
void TWindow::EvRenderFormat(UINT) { DefaultProcessing(); }
void TWindow::EvRenderAllFormats() { DefaultProcessing(); }
void TWindow::EvDestroyClipboard() { DefaultProcessing(); }
void TWindow::EvWinIniChange(const char*) { DefaultProcessing(); }
void TWindow::EvDropFiles(TDropInfo) { DefaultProcessing(); }
void TWindow::EvGetMinMaxInfo(MINMAXINFO&) { DefaultProcessing(); }
void TWindow::EvContextMenu(HWND, int, int) { DefaultProcessing(); }
void TWindow::EvHelp(HELPINFO&) { DefaultProcessing(); }
void TWindow::EvParentNotify(UINT, UINT, LPARAM) { DefaultProcessing(); }
bool TWindow::EvWindowPosChanging(WINDOWPOS&) { return DefaultProcessing() != 0; }
void TWindow::EvWindowPosChanged(WINDOWPOS&) { DefaultProcessing(); }
void TWindow::EvShowWindow(bool, UINT) { DefaultProcessing(); }
void TWindow::EvSysCommand(UINT, const TPoint&) { DefaultProcessing(); }
void TWindow::EvSysColorChange() { DefaultProcessing(); }
bool TWindow::EvQueryEndSession() { return DefaultProcessing() != 0; }
void TWindow::EvLButtonDown(UINT, const TPoint&) { DefaultProcessing(); }
void TWindow::EvLButtonUp(UINT, const TPoint&) { DefaultProcessing(); }
void TWindow::EvLButtonDblClk(UINT, const TPoint&) { DefaultProcessing(); }
void TWindow::EvRButtonDown(UINT, const TPoint&) { DefaultProcessing(); }
void TWindow::EvRButtonUp(UINT, const TPoint&) { DefaultProcessing(); }
void TWindow::EvRButtonDblClk(UINT, const TPoint&) { DefaultProcessing(); }
void TWindow::EvMButtonDown(UINT, const TPoint&) { DefaultProcessing(); }
void TWindow::EvMButtonUp(UINT, const TPoint&) { DefaultProcessing(); }
void TWindow::EvMouseMove(UINT, const TPoint&) { DefaultProcessing(); }
bool TWindow::EvMouseWheel(UINT, int, const TPoint&) { return DefaultProcessing() != 0; }
void TWindow::EvKeyDown(UINT, UINT, UINT) { DefaultProcessing(); }
void TWindow::EvKeyUp(UINT, UINT, UINT) { DefaultProcessing(); }
void TWindow::EvSysKeyDown(UINT, UINT, UINT) { DefaultProcessing(); }
void TWindow::EvChar(UINT, UINT, UINT) { DefaultProcessing(); }
UINT TWindow::EvGetDlgCode(MSG*) { return (UINT)DefaultProcessing(); }
void TWindow::EvCaptureChanged(HWND) { DefaultProcessing(); }
void TWindow::EvEnable(bool) { DefaultProcessing(); }
UINT TWindow::EvNCHitTest(const TPoint&) { return (UINT)DefaultProcessing(); }
// The ctlType argument is not needed, since the stored message number already tells the platform
// which kind of control is asking.
HBRUSH TWindow::EvCtlColor(HDC, HWND, UINT) { return (HBRUSH)DefaultProcessing(); }
