// Window objects: construction, creation and binding, children, and the default handlers.
// Message dispatch (window procedures, commands, notifications, enablers) is in
// TWindowDispatch.cpp.
#include "platform/classlib/TWindow.h"

#include <algorithm>
#include <cstring>

#include "platform/classlib/ClasslibPrivate.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TDC.h"
#include "platform/classlib/TDropInfo.h"
#include "platform/classlib/TXOwl.h"

namespace {

// The window property that leads from a handle back to its object: Bind sets it, Unbind removes it
// and GetWindowPtr reads it.
const char kObjectProp[] = "ClasslibWindowObject";
// Set only while PerformCreate is inside CreateWindowExA. Messages sent during creation run on the
// creating thread, so each thread needs its own.
thread_local TWindow* gCreationWindow = nullptr;

}  // namespace

using classlib_private::CopyText;

void SetCreationWindow(TWindow* w) { gCreationWindow = w; }
TWindow* GetCreationWindow() { return gCreationWindow; }

DEFINE_RESPONSE_TABLE(TWindow)
  EV_WM_CLOSE,
  EV_WM_NCDESTROY,
  EV_WM_SIZE,
  EV_WM_MOVE,
  EV_WM_PAINT,
  EV_WM_ERASEBKGND,
  EV_WM_SETCURSOR,
  EV_WM_DRAWITEM,
  EV_WM_MEASUREITEM,
  EV_WM_HSCROLL,
  EV_WM_VSCROLL,
  EV_MESSAGE(WM_COMPAREITEM, EvCompareItem),
  EV_MESSAGE(WM_DELETEITEM, EvDeleteItem),
END_RESPONSE_TABLE;

TWindow::TWindow()
    : HWindow(nullptr), Title(nullptr), Parent(nullptr), Attr(), DefaultProc(::DefWindowProcA),
      TransferBuffer(nullptr), CurrentEvent(), Flags(0), Module(nullptr),
      BkgndColor(TColor::kDefault), HCursor(nullptr), HAccel(nullptr), initialised_(false) {}

TWindow::TWindow(TWindow* parent, const char* title, TModule* module) : TWindow() {
  Init(parent, title, module);
}

// Wraps a window that already exists. wfAlias marks it as not owned, so the destructor and Destroy
// only unbind it and leave the window alive.
TWindow::TWindow(HWND handle, TModule* module) : TWindow() {
  Init(nullptr, nullptr, module);
  SetFlag(wfAlias);
  Bind(handle);
  Attr.Id = ::GetDlgCtrlID(handle);
  Attr.Style = GetStyle();
  SetFlag(wfFullyCreated);
}

void TWindow::Init(TWindow* parent, const char* title, TModule* module) {
  // Only the first call counts; a later one changes nothing, not even the title or parent.
  if (initialised_) return;
  initialised_ = true;
  Module = module ? module : GetDefaultModule();
  Title = CopyText(title);
  if (parent) {
    Attr.Style = WS_CHILD | WS_VISIBLE;
    Attr.X = Attr.Y = Attr.W = Attr.H = 0;
    // Lets the parent create this window along with its own, in CreateChildren.
    SetFlag(wfAutoCreate);
    parent->AddChild(this);
  } else {
    Attr.Style = WS_OVERLAPPEDWINDOW;
    Attr.X = Attr.Y = Attr.W = Attr.H = CW_USEDEFAULT;
  }
}

TWindow::~TWindow() {
  if (TApplication* app = GetApplication()) {
    app->Uncondemn(this);
    if (app->GetMainWindow() == this) app->SetMainWindow(nullptr);
  }
  if (HWindow) {
    if (IsFlagSet(wfAlias))
      Unbind();
    else
      Destroy(0);
  }
  // The list is emptied before the children are deleted, and each child's Parent is cleared, so
  // that no child's destructor calls RemoveChild on a list being walked.
  std::vector<TWindow*> children;
  children.swap(Children);
  for (TWindow* c : children) {
    c->Parent = nullptr;
    delete c;
  }
  if (Parent) Parent->RemoveChild(this);
  delete[] Title;
}

TApplication* TWindow::GetApplication() const { return TApplication::Current(); }

void TWindow::SetCaption(const char* title) {
  delete[] Title;
  Title = CopyText(title);
  if (HWindow) ::SetWindowTextA(HWindow, Title ? Title : "");
}

void TWindow::SetParent(TWindow* newParent) {
  if (Parent == newParent) return;
  if (Parent) Parent->RemoveChild(this);
  Parent = newParent;
  if (Parent) Parent->AddChild(this);
  // A window made without parent and given one before it exists becomes a child window.
  if (Parent && !HWindow && !(Attr.Style & (WS_CHILD | WS_POPUP))) {
    Attr.Style = (Attr.Style & ~WS_OVERLAPPEDWINDOW) | WS_CHILD | WS_VISIBLE;
    // CW_USEDEFAULT only has a meaning for overlapped windows. Explicit positions and sizes are
    // kept.
    if (Attr.X == CW_USEDEFAULT) Attr.X = Attr.Y = 0;
    if (Attr.W == CW_USEDEFAULT) Attr.W = Attr.H = 0;
    EnableAutoCreate();
  }
  if (HWindow) ::SetParent(HWindow, Parent ? Parent->HWindow : nullptr);
}

void TWindow::AddChild(TWindow* child) {
  child->Parent = this;
  // Adding a child twice keeps one entry. The child isn't taken off a former parent's list here;
  // SetParent does that first.
  if (std::find(Children.begin(), Children.end(), child) == Children.end())
    Children.push_back(child);
}

void TWindow::RemoveChild(TWindow* child) {
  Children.erase(std::remove(Children.begin(), Children.end(), child), Children.end());
}

TWindow* TWindow::Next() const {
  if (!Parent || Parent->Children.empty()) return const_cast<TWindow*>(this);
  auto& v = Parent->Children;
  auto it = std::find(v.begin(), v.end(), this);
  // The siblings form a ring: after the last comes the first, and an only child gets itself. A
  // window without a parent is its own neighbour, too.
  if (it == v.end() || ++it == v.end()) return v.front();
  return *it;
}

TWindow* TWindow::Previous() const {
  if (!Parent || Parent->Children.empty()) return const_cast<TWindow*>(this);
  auto& v = Parent->Children;
  auto it = std::find(v.begin(), v.end(), this);
  if (it == v.end() || it == v.begin()) return v.back();
  return *(--it);
}

TWindow* TWindow::ChildWithId(int id) const {
  for (TWindow* c : Children)
    if (c->GetId() == id) return c;
  return nullptr;
}

void TWindow::ForEach(TActionFunc action, void* param) {
  // Works on a copy, so the action may add or remove children. The copy isn't checked again, so
  // the action must not delete a child whose turn is still to come.
  std::vector<TWindow*> copy = Children;
  for (TWindow* c : copy) action(c, param);
}

TWindow* TWindow::FirstThat(TCondFunc test, void* param) const {
  for (TWindow* c : Children)
    if (test(c, param)) return c;
  return nullptr;
}

TWindow* TWindow::GetWindowPtr(HWND h) {
  return h ? static_cast<TWindow*>(::GetPropA(h, kObjectProp)) : nullptr;
}

void TWindow::Bind(HWND handle, bool subclass) {
  HWindow = handle;
  ::SetPropA(handle, kObjectProp, this);
  if (!subclass) return;
  // Three cases. A window of a class registered here still has the starting procedure and falls
  // back on DefWindowProcA. A foreign one, such as a system control, is subclassed and its own
  // procedure kept as DefaultProc. One that already has ClasslibWindowProc is left alone, as
  // saving that as DefaultProc would make it call itself.
  WNDPROC current = (WNDPROC)::GetWindowLongPtrA(handle, GWLP_WNDPROC);
  if (current == ClasslibInitWindowProc) {
    DefaultProc = ::DefWindowProcA;
    ::SetWindowLongPtrA(handle, GWLP_WNDPROC, (LONG_PTR)ClasslibWindowProc);
  } else if (current != ClasslibWindowProc) {
    DefaultProc = current;
    ::SetWindowLongPtrA(handle, GWLP_WNDPROC, (LONG_PTR)ClasslibWindowProc);
  }
}

void TWindow::Unbind() {
  if (!HWindow) return;
  // The old procedure goes back only while ours is still the current one; if someone subclassed
  // the window later, restoring would cut them out.
  if ((WNDPROC)::GetWindowLongPtrA(HWindow, GWLP_WNDPROC) == ClasslibWindowProc &&
      DefaultProc && DefaultProc != ::DefWindowProcA)
    ::SetWindowLongPtrA(HWindow, GWLP_WNDPROC, (LONG_PTR)DefaultProc);
  ::RemovePropA(HWindow, kObjectProp);
  HWindow = nullptr;
  ClearFlag(wfFullyCreated);
}

const char* TWindow::GetClassName() { return "ClasslibWindow"; }

void TWindow::GetWindowClass(WNDCLASSA& wc) {
  wc.style = CS_DBLCLKS;
  // Create compares a class's procedure with this one to tell the library's own classes from
  // predefined ones.
  wc.lpfnWndProc = ClasslibInitWindowProc;
  wc.cbClsExtra = 0;
  wc.cbWndExtra = 0;
  wc.hInstance = *GetModule();
  wc.hIcon = nullptr;
  wc.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
  wc.lpszMenuName = nullptr;
  wc.lpszClassName = GetClassName();
}

bool TWindow::Create() {
  // A second call is harmless: setup doesn't run again.
  if (HWindow) return true;
  if (IsFlagSet(wfFromResource)) {
    // A window from a resource was already made by the dialog, so it is looked up by its id in the
    // parent, whose window must exist by now.
    HWND item = Parent && Parent->HWindow ? ::GetDlgItem(Parent->HWindow, Attr.Id) : nullptr;
    if (!item) throw TXWindow(this);
    Bind(item);
    Attr.Style = GetStyle();
  } else {
    const char* cls = GetClassName();
    WNDCLASSA wc = {};
    // A class is registered on first use, and later windows of the same class find it here.
    if (::GetClassInfoA(*GetModule(), cls, &wc)) {
      if (wc.lpfnWndProc != ClasslibInitWindowProc) SetFlag(wfPredefinedClass);
    } else {
      GetWindowClass(wc);
      if (!::RegisterClassA(&wc)) throw TXWindow(this);
    }
    // CreateWindowExA takes one argument for both: the id of a child window or the menu of any
    // other.
    INT_PTR menuOrId = 0;
    if (Attr.Style & WS_CHILD)
      menuOrId = Attr.Id;
    else if (!Attr.Menu.IsNull())
      menuOrId = (INT_PTR)GetModule()->LoadMenu(Attr.Menu);
    if (!PerformCreate(menuOrId) || !HWindow) throw TXWindow(this);
    // If the object was not bound during creation, as can happen with a predefined class, it is
    // bound now, before SetupWindow needs it.
    if (!GetWindowPtr(HWindow)) Bind(HWindow);
  }
  if (!Attr.AccelTable.IsNull() && !HAccel) HAccel = GetModule()->LoadAccelerators(Attr.AccelTable);
  SetupWindow();
  // Set only after SetupWindow has returned. Destroy calls CleanupWindow only with this flag, so a
  // setup that threw isn't followed by a cleanup.
  SetFlag(wfFullyCreated);
  return true;
}

bool TWindow::PerformCreate(INT_PTR menuOrId) {
  HWND parent = Parent ? Parent->HWindow : nullptr;
  SetCreationWindow(this);
  HWND h = ::CreateWindowExA(Attr.ExStyle, GetClassName(), Title ? Title : "", Attr.Style,
                             Attr.X, Attr.Y, Attr.W, Attr.H, parent, (HMENU)menuOrId,
                             *GetModule(), Attr.Param);
  SetCreationWindow(nullptr);
  if (h && !HWindow) HWindow = h;
  return h != nullptr;
}

bool TWindow::CreateChildren() {
  // Creating a child may change the list, so a copy is walked.
  std::vector<TWindow*> copy = Children;
  for (TWindow* c : copy)
    if (!c->HWindow && c->IsFlagSet(wfAutoCreate | wfFromResource)) c->Create();
  return true;
}

void TWindow::SetupWindow() {
  // Children come first, because the transfer writes into their controls.
  CreateChildren();
  if (TransferBuffer) TransferData(tdSetData);
}

void TWindow::CleanupWindow() {}

void TWindow::Destroy(int retVal) {
  (void)retVal;
  if (!HWindow) return;
  // Children go first, while their windows still exist, so that their own CleanupWindow can use
  // them; DestroyWindow would otherwise take them along with the parent.
  for (TWindow* c : std::vector<TWindow*>(Children))
    if (c->HWindow && !c->IsFlagSet(wfAlias)) c->Destroy(0);
  if (IsFlagSet(wfFullyCreated)) CleanupWindow();
  // These windows belong to someone else, such as the dialog that made them, so only the tie to
  // the object is cut.
  if (IsFlagSet(wfAlias) || IsFlagSet(wfFromResource)) {
    Unbind();
    return;
  }
  // Kept aside because HWindow may be cleared while DestroyWindow runs.
  HWND h = HWindow;
  ::DestroyWindow(h);
  if (HWindow == h) Unbind();  // the window died without WM_NCDESTROY reaching us
}

bool TWindow::CanClose() {
  // Asks down the tree and stops at the first refusal; children without a window have no say.
  for (TWindow* c : Children)
    if (c->HWindow && !c->CanClose()) return false;
  return true;
}

void TWindow::CloseWindow(int retVal) {
  if (CanClose()) ShutDownWindow(retVal);
}

void TWindow::ShutDownWindow(int retVal) {
  Destroy(retVal);
  TApplication* app = GetApplication();
  // The object isn't deleted here but handed to the application. The main window is left out, so
  // its object stays with whoever holds it.
  if (app && app->GetMainWindow() != this) app->Condemn(this);
}

bool TWindow::PreProcessMsg(MSG& msg) {
  return HAccel && HWindow && ::TranslateAcceleratorA(HWindow, HAccel, &msg);
}

bool TWindow::IdleAction(long idleCount) {
  bool more = false;
  // A child's idle work may delete a sibling (a panel replacing its page): a child that is
  // no longer ours is not called.
  for (TWindow* c : std::vector<TWindow*>(Children)) {
    if (std::find(Children.begin(), Children.end(), c) == Children.end()) continue;
    // Every remaining child gets its turn, even when an earlier one has already asked for more
    // idle time.
    if (c->HWindow && c->IdleAction(idleCount)) more = true;
  }
  return more;
}

UINT TWindow::Transfer(void* buffer, TTransferDirection direction) {
  (void)buffer;
  (void)direction;
  return 0;
}

void TWindow::TransferData(TTransferDirection direction) {
  if (!TransferBuffer) return;
  char* p = static_cast<char*>(TransferBuffer);
  // The buffer is packed in child order: each child starts where the one before ended. If the
  // first answers 4, the second starts at offset 4; one answering 0 takes no room. Changing the
  // order of the children therefore changes the layout the buffer must have.
  for (TWindow* c : Children)
    if (c->IsFlagSet(wfTransfer)) p += c->Transfer(p, direction);
}

void TWindow::Paint(TDC& dc, bool erase, TRect& rect) {
  (void)dc;
  (void)erase;
  (void)rect;
}

bool TWindow::SetCursor(TModule* module, TResId resId) {
  HCursor = module ? module->LoadCursor(resId) : ::LoadCursorA(nullptr, resId);
  if (HWindow) {
    TPoint p;
    ::GetCursorPos(&p);
    // The new cursor shows at once only if the mouse is over this very window, not over a child.
    if (::WindowFromPoint(p) == HWindow) ::SetCursor(HCursor);
  }
  return HCursor != nullptr;
}

std::string TWindow::GetWindowText() const {
  int n = GetWindowTextLength();
  std::string s(n + 1, '\0');
  n = ::GetWindowTextA(HWindow, &s[0], n + 1);
  // The length asked for beforehand may be larger than the text copied, so the string is cut to
  // the real count; a failure gives an empty string.
  s.resize(n > 0 ? n : 0);
  return s;
}

void TWindow::ModifyStyle(DWORD remove, DWORD add) {
  // Bits are removed before others are added, so one named in both ends up set. Attr is updated
  // even without a window, so a later Create uses the change.
  Attr.Style = (Attr.Style & ~remove) | add;
  // Starts from the live style, which may have moved away from Attr since creation.
  if (HWindow) SetStyle((GetStyle() & ~remove) | add);
}

void TWindow::ModifyExStyle(DWORD remove, DWORD add) {
  Attr.ExStyle = (Attr.ExStyle & ~remove) | add;
  if (HWindow) SetExStyle((GetExStyle() & ~remove) | add);
}

int TWindow::MessageBox(const char* text, const char* caption, UINT type) {
  // A null caption becomes the application's name, or stays empty when there is no application
  // object.
  if (!caption) caption = GetApplication() ? GetApplication()->GetName() : "";
  return ShowClasslibMessage(HWindow, text, caption, type);
}
