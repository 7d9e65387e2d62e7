/*
 * Gives dialogs a common life cycle. The constructor and destructor keep a chain and a count of
 * open dialogs and report to the framework host, while SetupWindow applies the host's font,
 * rescales the template layout and places the dialog. Placement runs from the rule bits through
 * MoveTo and SetPlacement to the host, and MoveTo records the result so that EvInitDialog can tell
 * whether to place again. Help requests all go through ShowHelp. RWindow, the plain window
 * counterpart, takes its background and, if asked, its children's font from the host.
 */
#include "framework/RDialog.h"

#include <vector>

#include "framework/DialogGeometry.h"
#include "framework/FrameworkHost.h"
#include "framework/FrameworkIds.h"
#include "platform/classlib/TApplication.h"

namespace {

// The newest dialog; older ones are reached through previous_.
RDialog* gTopDialog = nullptr;
int gOpenDialogs = 0;

TWindow* MainWindowOf() {
  TApplication* app = TApplication::Current();
  return app ? app->GetMainWindow() : nullptr;
}

}  // namespace

DEFINE_RESPONSE_TABLE1(RDialog, TDialog)
  EV_COMMAND(kCmdDialogHelp, CmHelpButton),
  EV_COMMAND(IDCANCEL, CmCancel),
  EV_WM_CONTEXTMENU,
  EV_WM_HELP,
  EV_WM_PARENTNOTIFY,
  EV_WM_WINDOWPOSCHANGING,
  EV_MESSAGE(WM_USER + 3, EvCancelMessage),
  EV_WM_CTLCOLOR,
END_RESPONSE_TABLE;

// The old top is saved in previous_ before the body replaces it, which links the dialogs into a
// stack. The host is told before the count rises, so true marks the first open dialog.
RDialog::RDialog(TWindow* parent, TResId resId, TModule* module)
    : TDialog(GetFrameworkHost().DialogParent(parent), resId, module),
      previous_(gTopDialog),
      flags_(kPlaceCursor << 24),
      resId_(resId) {
  FrameworkHost& host = GetFrameworkHost();
  host.ModalDialogOpening(gOpenDialogs == 0);
  ++gOpenDialogs;
  gTopDialog = this;
  if (host.OneShotMode()) oneShotBrush_.Reset(CreateSolidBrush(host.OneShotBackground()));
  BlockOleServer(true);
}

// Undoes the constructor by putting the previous dialog back on top, so dialogs must be destroyed
// in the reverse order of their making. When the count reaches zero both globals are reset and the
// host is told that the last one closed.
RDialog::~RDialog() {
  BlockOleServer(false);
  gTopDialog = previous_;
  --gOpenDialogs;
  bool last = false;
  if (gOpenDialogs <= 0) {
    gOpenDialogs = 0;
    gTopDialog = nullptr;
    last = true;
  }
  GetFrameworkHost().ModalDialogClosed(last);
  if (helpShown_) ShowHelp(0, 0, nullptr);
}

RDialog* RDialog::TopDialog() { return gTopDialog; }
int RDialog::OpenDialogCount() { return gOpenDialogs; }

// Controls are scaled first, then the dialog, and only then is it placed, because placing needs
// the final size. AfterSetup comes last and finds the finished layout. With kFixedLayout the
// controls still get the font but keep their size.
void RDialog::SetupWindow() {
  HFONT font = GetFrameworkHost().DialogFont();
  const LONG units = GetDialogBaseUnits();
  // The low word is the base unit's width and the high word its height; 8 and 16 are used when a
  // word is zero.
  const int bx = LOWORD(units) ? LOWORD(units) : 8;
  const int by = HIWORD(units) ? HIWORD(units) : 16;
  const bool rescale = !(GetPlacement() & kFixedLayout);

  TDialog::SetupWindow();

  // Controls made by code already have the size they were given.
  std::vector<HWND> noted;
  if (rescale) {
    // Code-made controls beyond kMaxCodeMadeChildren are not noted and get scaled like template
    // ones.
    for (TWindow* c = GetFirstChild(); c && (int)noted.size() < kMaxCodeMadeChildren;
         c = c->Next()) {
      if (c->GetHandle() && !c->IsFlagSet(wfFromResource)) noted.push_back(c->GetHandle());
      // Ends the walk at the last child even if Next() wraps round to the first.
      if (c == GetLastChild()) break;
    }
  }

  for (HWND child = ::GetWindow(GetHandle(), GW_CHILD); child;
       child = ::GetWindow(child, GW_HWNDNEXT)) {
    ::SendMessageA(child, WM_SETFONT, (WPARAM)font, FALSE);
    // The dialog manager makes its controls without parent notification; a dialog that
    // cancels on a right click needs to hear of the press on any of them.
    if (GetPlacement() & kCancelOnRightClick) {
      const LONG ex = ::GetWindowLongA(child, GWL_EXSTYLE);
      if (ex & WS_EX_NOPARENTNOTIFY) ::SetWindowLongA(child, GWL_EXSTYLE, ex & ~WS_EX_NOPARENTNOTIFY);
    }
    if (!rescale) continue;
    bool skip = false;
    for (HWND n : noted) skip = skip || n == child;
    if (skip) continue;
    RECT r;
    ::GetWindowRect(child, &r);
    ::MapWindowPoints(nullptr, GetHandle(), (POINT*)&r, 2);
    // Its right and bottom are taken as inclusive, hence the + 1 below: left 10 and right 59 make
    // a width of 50.
    const RECT s = ScaleTemplateRect(r, bx, by);
    ::SetWindowPos(child, nullptr, s.left, s.top, s.right - s.left + 1, s.bottom - s.top + 1,
                   SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
  }

  RECT wr, cr;
  ::GetWindowRect(GetHandle(), &wr);
  ::GetClientRect(GetHandle(), &cr);
  int width = wr.right - wr.left;
  int height = wr.bottom - wr.top;
  if (rescale) {
    const SIZE s = ScaleDialogSize(width, height, cr, bx, by);
    width = s.cx;
    height = s.cy;
  }
  ::SetWindowPos(GetHandle(), nullptr, 0, 0, width, height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);

  PlaceByRule();
  AfterSetup();
}

// The first matching bit decides, in the order stored, centre, cursor, corner; with none set the
// dialog is not moved. Except for a stored place, the x passed on marks the rule for the host and
// is not a coordinate.
void RDialog::PlaceByRule() {
  const unsigned p = GetPlacement();
  if (p & kPlaceStored) {
    MoveTo(Attr.X, Attr.Y);
  } else if (p & kPlaceCentre) {
    MoveTo(0x40000000, 0);
  } else if (p & kPlaceCursor) {
    MoveTo(0x20000000, 0);
  } else if (kPlacesInCorner && (p & kPlaceCorner)) {
    MoveTo(0x4000000, 0);
  }
}

bool RDialog::EvInitDialog(HWND focus) {
  const bool result = TDialog::EvInitDialog(focus);
  // Only a dialog still where the rule put it: one that placed itself keeps its place.
  RECT r{};
  // A width in placed_ shows that MoveTo has recorded a place. The same top left corner with
  // another size, say 300 by 200 grown to 300 by 260, means the rule was applied to an outdated
  // size, so it is applied again.
  if (GetHandle() && placed_.right > placed_.left && ::GetWindowRect(GetHandle(), &r) && r.left == placed_.left &&
      r.top == placed_.top && (r.right != placed_.right || r.bottom != placed_.bottom))
    PlaceByRule();
  return result;
}

void RDialog::SetPlacement(int x, int y) {
  int w = Attr.W, h = Attr.H;
  // An existing window is asked for its real size, since SetupWindow may have resized it and Attr
  // need not match.
  if (GetHandle()) {
    RECT r;
    ::GetWindowRect(GetHandle(), &r);
    w = r.right - r.left;
    h = r.bottom - r.top;
  }
  GetFrameworkHost().PlaceWindow(x, y, w, h);
  Attr.X = x;
  Attr.Y = y;
}

// Moves to the Attr position that SetPlacement has just set, then records where the window landed
// for EvInitDialog. Without a window only Attr changes.
void RDialog::MoveTo(int x, int y) {
  SetPlacement(x, y);
  if (GetHandle()) {
    ::SetWindowPos(GetHandle(), nullptr, Attr.X, Attr.Y, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ::GetWindowRect(GetHandle(), &placed_);
  }
}

void RDialog::FitComboLists() {
  if ((GetPlacement() & kFixedLayout) || !GetHandle()) return;
  GetFrameworkHost().FitComboLists(GetHandle());
}

bool RDialog::EnableItem(int id, bool enable) {
  HWND item = ::GetDlgItem(GetHandle(), id);
  // A missing control also gives false, so the result does not tell it from one that was already
  // enabled.
  if (!item) return false;
  return ::EnableWindow(item, enable) != 0;  // non-zero: it was disabled before
}

void RDialog::CmCancel() { TDialog::CmCancel(); }

void RDialog::ShowHelp(int key, int command, HWND owner) {
  // Only help shown with command 2 is remembered, and it makes the destructor call the host's help
  // once more.
  if (GetFrameworkHost().ShowHelp(owner, key, command) && command == 2) helpShown_ = 1;
}

void RDialog::CmHelpButton() {
  TWindow* main = MainWindowOf();
  // The main window owns the help if it has a handle, otherwise this dialog does.
  HWND owner = main && main->GetHandle() ? main->GetHandle() : GetHandle();
  // A dialog without a help id uses its resource id as the key.
  ShowHelp(helpId_ ? helpId_ : (int)resId_.GetInt(), 2, owner);
}

void RDialog::EvHelp(HELPINFO& info) { ShowHelp(info.iCtrlId, 3, GetHandle()); }

void RDialog::EvContextMenu(HWND child, int, int) {
  ShowHelp(child ? ::GetDlgCtrlID(child) : 0, 3, GetHandle());
}

void RDialog::EvParentNotify(UINT event, UINT childId, LPARAM lp) {
  // The press on a control arrives here because SetupWindow removed WS_EX_NOPARENTNOTIFY. After
  // cancelling, the base handler is skipped.
  if (event == WM_RBUTTONDOWN && (GetPlacement() & kCancelOnRightClick)) {
    CmCancel();
    return;
  }
  TDialog::EvParentNotify(event, childId, lp);
}

// Goes straight to default processing, past TDialog's own handling.
bool RDialog::EvWindowPosChanging(WINDOWPOS&) { return DefaultProcessing() != 0; }


RWindow::RWindow(TWindow* parent, const char* title, TModule* module)
    : TWindow(parent, title, module) {
  const COLORREF background = GetFrameworkHost().WindowBackground();
  // With CLR_INVALID from the host the window keeps its default background.
  if (background != CLR_INVALID) SetBkgndColor(background);
}

void RWindow::SetupWindow() {
  TWindow::SetupWindow();
  if (!smallFont_) return;
  HFONT font = GetFrameworkHost().WindowFont();
  // Reaches only direct children that exist by now; controls created later do not get the font
  // from here.
  for (HWND c = ::GetWindow(GetHandle(), GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
    ::SendMessageA(c, WM_SETFONT, (WPARAM)font, TRUE);
  }
}
