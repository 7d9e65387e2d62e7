/*
 * Runs dialogs made from templates, modal and modeless, through one shared dialog procedure.
 * Create and Execute first store the object that awaits its window; StdDlgProc picks it up at the
 * first message, binds it and passes messages to DialogFunction, which turns the handlers' results
 * into the answers the dialog manager expects. An exception from a handler is parked in the
 * application instead of crossing the platform's frames. The modal loop is then ended, and Create
 * or Execute throws the exception on after the platform call has returned.
 */
#include "platform/classlib/TDialog.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "platform/classlib/TApplication.h"
#include "platform/classlib/TXOwl.h"

namespace {
// The modal dialogs whose loops run, innermost last (window thread only).
std::vector<TDialog*> gModalDialogs;
}  // namespace

DEFINE_RESPONSE_TABLE1(TDialog, TWindow)
  EV_COMMAND(IDOK, CmOk),
  EV_COMMAND(IDCANCEL, CmCancel),
  EV_WM_CLOSE,
END_RESPONSE_TABLE;

TDialog::TDialog(TWindow* parent, TResId resId, TModule* module) : TWindow(parent, nullptr, module) {
  Init(parent, nullptr, module);
  InitDialog(resId);
}

void TDialog::InitDialog(TResId resId) {
  ResId = resId;
  // A dialog is never made with its parent; it is made by Create or Execute.
  DisableAutoCreate();
  Attr.Style = 0;
}

TDialog::~TDialog() {}

INT_PTR CALLBACK TDialog::StdDlgProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  TWindow* w = GetWindowPtr(h);
  if (!w) {
    w = GetCreationWindow();
    // Messages such as WM_SETFONT can arrive before WM_INITDIALOG, hence the stored object comes
    // first. The creation parameter serves dialogs made without PrepareCreation; it must be a
    // TWindow pointer, as GetCreationParam makes it.
    if (!w && msg == WM_INITDIALOG) w = reinterpret_cast<TWindow*>(lp);
    if (!w) return FALSE;
    // Used once: left set, the next unbound dialog window to reach this procedure would take the
    // same object.
    SetCreationWindow(nullptr);
    w->Bind(h, false);
  }
  TDialog* d = dynamic_cast<TDialog*>(w);
  if (!d) return FALSE;
  INT_PTR r = FALSE;
  try {
    r = d->DialogFunction(msg, wp, lp);
  } catch (...) {
    if (TApplication* app = TApplication::Current())
      app->SuspendThrow(std::current_exception());
    r = msg == WM_INITDIALOG;
    EndModalAfterThrow(h);
  }
  if (msg == WM_NCDESTROY && d->HWindow == h) d->Unbind();
  return r;
}

INT_PTR TDialog::DialogFunction(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_INITDIALOG) {
    TCurrentEvent saved = CurrentEvent;
    CurrentEvent = {msg, wp, lp};
    bool r = EvInitDialog((HWND)wp);
    CurrentEvent = saved;
    return r;
  }
  // WindowProc can re-enter this method when a handler sends the dialog another message, so the
  // outer call's flag is kept aside and put back.
  bool savedDefault = defaultCalled_;
  defaultCalled_ = false;
  LRESULT r = WindowProc(msg, wp, lp);
  bool wentDefault = defaultCalled_;
  defaultCalled_ = savedDefault;
  if (wentDefault) return FALSE;
  // For these messages the dialog manager reads the result from the return value itself, for
  // instance the brush for WM_CTLCOLORDLG. Other results go through DWLP_MSGRESULT, with TRUE
  // meaning handled.
  switch (msg) {
    case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN: case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: case WM_COMPAREITEM: case WM_VKEYTOITEM:
    case WM_CHARTOITEM: case WM_QUERYDRAGICON:
      return (INT_PTR)r;
  }
  if (HWindow) ::SetWindowLongPtrA(HWindow, DWLP_MSGRESULT, r);
  return TRUE;
}

// The dialog manager does the platform's handling once the procedure answers FALSE.
LRESULT TDialog::DefWindowProc(UINT, WPARAM, LPARAM) {
  defaultCalled_ = true;
  return 0;
}

bool TDialog::EvInitDialog(HWND) {
  SetupWindow();
  SetFlag(wfFullyCreated);
  return true;
}

void TDialog::SetupWindow() { TWindow::SetupWindow(); }

bool TDialog::Create() {
  if (HWindow) return true;
  ClearFlag(wfModalWindow);
  if (!DoCreate() || !HWindow) throw TXWindow(this);
  if (TApplication* app = GetApplication()) app->ResumeThrow();
  return true;
}

HWND TDialog::DoCreate() {
  PrepareCreation();
  HWND h = ::CreateDialogParamA(*GetModule(), ResId, Parent ? Parent->HWindow : nullptr,
                                StdDlgProc, GetCreationParam());
  SetCreationWindow(nullptr);
  return h;
}

int TDialog::Execute() {
  SetFlag(wfModalWindow);
  gModalDialogs.push_back(this);
  int r = DoExecute();
  gModalDialogs.erase(std::find(gModalDialogs.begin(), gModalDialogs.end(), this));
  ClearFlag(wfModalWindow);
  // May throw, so the dialog has already left the list and lost its modal flag; otherwise the list
  // would keep a pointer to a dialog that no longer runs.
  if (TApplication* app = GetApplication()) app->ResumeThrow();
  if (r == -1) throw TXWindow(this);
  return r;
}

int TDialog::DoExecute() {
  PrepareCreation();
  INT_PTR r = ::DialogBoxParamA(*GetModule(), ResId, Parent ? Parent->HWindow : nullptr,
                                StdDlgProc, GetCreationParam());
  SetCreationWindow(nullptr);
  return (int)r;
}

bool TDialog::PreProcessMsg(MSG& msg) {
  if (TWindow::PreProcessMsg(msg)) return true;
  return HWindow && ::IsDialogMessageA(HWindow, &msg);
}

void TDialog::CloseWindow(int retVal) {
  if (!CanClose()) return;
  // The data is read while the controls still have their windows, and only after CanClose agreed,
  // so a refused OK leaves the buffer untouched.
  TransferData(tdGetData);
  Destroy(retVal);
}

void TDialog::Destroy(int retVal) {
  if (!HWindow) return;
  if (IsModal()) {
    // Loops over a copy, because destroying a child may change Children.
    for (TWindow* c : std::vector<TWindow*>(Children))
      if (c->HWindow) c->Destroy(0);
    // The flag is set only after SetupWindow returned, so a dialog whose set-up threw is ended
    // without CleanupWindow.
    if (IsFlagSet(wfFullyCreated)) CleanupWindow();
    ClearFlag(wfFullyCreated);
    ::EndDialog(HWindow, retVal);
  } else {
    TWindow::Destroy(retVal);
  }
}

void TDialog::CmOk() { CloseWindow(IDOK); }
void TDialog::CmCancel() { Destroy(IDCANCEL); }
void TDialog::EvClose() { CmCancel(); }

void TDialog::EndModalAfterThrow(HWND where) {
  if (gModalDialogs.empty()) return;
  TDialog* d = gModalDialogs.back();
  HWND h = d->HWindow;
  // An exception from a window outside the innermost modal dialog does not end that dialog.
  if (!h || !where || (where != h && !::IsChild(h, where))) return;
  // Left running, the dialog would hold the exception until the user closed it.
  try {
    d->Destroy(IDCANCEL);
  } catch (...) {
    // The first exception is the one reported; make sure the loop ends all the same.
    ::EndDialog(h, IDCANCEL);
  }
}
