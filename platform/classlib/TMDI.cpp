/*
 * Creates, closes and arranges document windows through the platform's MDI client, and hands
 * unhandled messages to the default procedures that MDI windows need. The windows must come into
 * being in order: the client inside its frame's window, then the children by a message to the
 * client. Arrangement commands reach the client through its response table and are enabled while
 * it has child windows. The decorated frame joins the MDI frame to a layout, which takes over
 * placing the client.
 */
#include "platform/classlib/TMDI.h"

#include <vector>

// ---- TMDIClient ----------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(TMDIClient, TWindow)
  EV_COMMAND(CM_CASCADECHILDREN, CmCascadeChildren),
  EV_COMMAND(CM_TILECHILDREN, CmTileChildren),
  EV_COMMAND(CM_TILECHILDRENHORIZ, CmTileChildrenHoriz),
  EV_COMMAND(CM_ARRANGEICONS, CmArrangeIcons),
  EV_COMMAND(CM_CLOSECHILDREN, CmCloseChildren),
  EV_COMMAND_ENABLE(CM_CASCADECHILDREN, CmChildActionEnable),
  EV_COMMAND_ENABLE(CM_TILECHILDREN, CmChildActionEnable),
  EV_COMMAND_ENABLE(CM_TILECHILDRENHORIZ, CmChildActionEnable),
  EV_COMMAND_ENABLE(CM_ARRANGEICONS, CmChildActionEnable),
  EV_COMMAND_ENABLE(CM_CLOSECHILDREN, CmChildActionEnable),
END_RESPONSE_TABLE;

TMDIClient::TMDIClient(TModule* module) : TWindow(nullptr, nullptr, module) {
  // TWindow is a virtual base, so its initializer above is skipped when a further derived class is
  // being built; Init passes the values in either case.
  Init(nullptr, nullptr, module);
  InitClient();
}

void TMDIClient::InitClient() {
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_VSCROLL | WS_HSCROLL;
  Attr.ExStyle |= WS_EX_CLIENTEDGE;
  Attr.X = Attr.Y = 0;
  Attr.W = Attr.H = 100;
  Attr.Id = 0xFF01;
}

TMDIClient::~TMDIClient() {}

bool TMDIClient::PerformCreate(INT_PTR) {
  CLIENTCREATESTRUCT ccs = {};
  HMENU menu = Parent && Parent->HWindow ? ::GetMenu(Parent->HWindow) : nullptr;
  if (menu) {
    int count = ::GetMenuItemCount(menu);
    // With five menu entries, -1 picks position 4. An empty menu gives -1 again, which the range
    // test below turns away, so no window menu is set.
    int pos = WindowMenuPos < 0 ? count - 1 : WindowMenuPos;
    if (pos >= 0 && pos < count) ccs.hWindowMenu = ::GetSubMenu(menu, pos);
  }
  // The platform numbers the child windows upwards from this id and uses the same ids for their
  // entries in the window menu.
  ccs.idFirstChild = kMdiFirstChildId;
  // The MDICLIENT class expects the CLIENTCREATESTRUCT as its creation parameter.
  HWindow = ::CreateWindowExA(Attr.ExStyle, GetClassName(), nullptr, Attr.Style, Attr.X, Attr.Y,
                              Attr.W, Attr.H, Parent ? Parent->HWindow : nullptr,
                              (HMENU)(INT_PTR)Attr.Id, *GetModule(), &ccs);
  return HWindow != nullptr;
}

// Lets the platform handle the MDI keys such as Ctrl+F4 and Ctrl+F6; true means that the message
// has been used up.
bool TMDIClient::PreProcessMsg(MSG& msg) {
  if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN)
    return ::TranslateMDISysAccel(HWindow, &msg) != 0;
  return false;
}

TMDIChild* TMDIClient::GetActiveMDIChild() const {
  return dynamic_cast<TMDIChild*>(GetWindowPtr(GetActiveMDIChildHandle()));
}

int TMDIClient::NumMDIChildren() const {
  int n = 0;
  for (TWindow* c : Children)
    if (c->HWindow && dynamic_cast<TMDIChild*>(c)) ++n;
  return n;
}

bool TMDIClient::CloseChildren() {
  // The children are gathered first, because shutting windows down may change Children during the
  // walk. The first refusal returns before anything is closed; with no children the answer is
  // true.
  std::vector<TWindow*> kids;
  for (TWindow* c : Children)
    if (c->HWindow && dynamic_cast<TMDIChild*>(c)) kids.push_back(c);
  for (TWindow* c : kids)
    if (!c->CanClose()) return false;
  for (TWindow* c : kids) c->ShutDownWindow(0);
  return true;
}

// ---- TMDIChild -----------------------------------------------------------------------

TMDIChild::TMDIChild(TMDIClient& parent, const char* title, TWindow* clientWnd,
                     bool shrinkToClient, TModule* module)
    : TWindow(&parent, title, module), TFrameWindow(&parent, title, clientWnd, shrinkToClient, module) {
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_OVERLAPPEDWINDOW;
  Attr.X = Attr.Y = Attr.W = Attr.H = CW_USEDEFAULT;
}

bool TMDIChild::PerformCreate(INT_PTR) {
  TMDIClient* client = GetClient();
  if (!client || !client->HWindow) return false;
  MDICREATESTRUCTA mcs = {};
  mcs.szClass = GetClassName();
  mcs.szTitle = Title ? Title : "";
  mcs.hOwner = *GetModule();
  mcs.x = Attr.X;
  mcs.y = Attr.Y;
  mcs.cx = Attr.W;
  mcs.cy = Attr.H;
  mcs.style = Attr.Style & ~(WS_CHILD | WS_VISIBLE);
  mcs.lParam = (LPARAM)Attr.Param;
  if (Attr.Style & WS_VISIBLE) mcs.style |= WS_VISIBLE;
  // The MDI client, not this method, creates the window while it handles the message. This object
  // is therefore named as the one being created just for the length of that send.
  SetCreationWindow(this);
  HWND h = (HWND)client->SendMessage(WM_MDICREATE, 0, (LPARAM)&mcs);
  SetCreationWindow(nullptr);
  // Messages during creation may have bound the handle already, so it is set only if still empty.
  if (h && !HWindow) HWindow = h;
  return h != nullptr;
}

// MDI children need this procedure in place of the ordinary one, because it carries their
// activation, maximizing and menu handling.
LRESULT TMDIChild::DefWindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  return ::DefMDIChildProcA(HWindow, msg, wp, lp);
}

void TMDIChild::Destroy(int retVal) {
  (void)retVal;
  if (!HWindow) return;
  // Walks a copy, since destroying a child may change Children. The children go first, and
  // CleanupWindow runs while this window still exists.
  for (TWindow* c : std::vector<TWindow*>(Children))
    if (c->HWindow) c->Destroy(0);
  if (IsFlagSet(wfFullyCreated)) CleanupWindow();
  // The handle is kept aside because messages during destruction may clear HWindow; the check at
  // the end unbinds only if that has not happened.
  HWND h = HWindow;
  // An MDI child is destroyed through its client, which then activates another child and updates
  // the window menu. DestroyWindow serves when the client has no window.
  TMDIClient* client = GetClient();
  if (client && client->HWindow)
    client->SendMessage(WM_MDIDESTROY, (WPARAM)h);
  else
    ::DestroyWindow(h);
  if (HWindow == h) Unbind();
}

bool TMDIChild::PreProcessMsg(MSG& msg) { return TWindow::PreProcessMsg(msg); }

// ---- TMDIFrame -----------------------------------------------------------------------

TMDIFrame::TMDIFrame(const char* title, TResId menuResId, TMDIClient& clientWnd, TModule* module)
    : TWindow(nullptr, title, module), TFrameWindow(nullptr, title, &clientWnd, false, module) {
  // TWindow and TFrameWindow are virtual bases, so a further derived frame skips the initializers
  // above. Init and InitFrame apply the title and the client again.
  Init(nullptr, title, module);
  InitFrame(&clientWnd, false);
  AssignMenu(menuResId);
}

LRESULT TMDIFrame::DefWindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  HWND client = ClientWnd ? ClientWnd->HWindow : nullptr;
  return ::DefFrameProcA(HWindow, client, msg, wp, lp);
}

// Tries the focused window inside this frame first, then the active child, then the client, and
// last the frame itself. Commands thus still find a target when the focus is elsewhere.
HWND TMDIFrame::GetCommandTarget() {
  HWND focus = ::GetFocus();
  if (focus && ::IsChild(HWindow, focus)) return focus;
  TMDIClient* client = GetClientWindow();
  if (client && client->HWindow) {
    HWND active = client->GetActiveMDIChildHandle();
    return active ? active : client->HWindow;
  }
  return HWindow;
}

// ---- TDecoratedMDIFrame --------------------------------------------------------------

DEFINE_RESPONSE_TABLE2(TDecoratedMDIFrame, TMDIFrame, TDecoratedFrame)
  EV_WM_SIZE,
END_RESPONSE_TABLE;

TDecoratedMDIFrame::TDecoratedMDIFrame(const char* title, TResId menuResId, TMDIClient& clientWnd,
                                       bool trackMenuSelection, TModule* module)
    : TWindow(nullptr, title, module),
      TFrameWindow(nullptr, title, nullptr, false, module),
      TMDIFrame(title, menuResId, clientWnd, module),
      TDecoratedFrame(nullptr, title, nullptr, trackMenuSelection, module) {
  // The decorated part was built with a null client, so it is handed the real one here, after the
  // base constructors have run.
  TDecoratedFrame::SetClientWindow(&clientWnd);
}

// The MDI client is placed by the layout, not by the platform's frame procedure: size
// changes never reach DefFrameProc.
LRESULT TDecoratedMDIFrame::DefWindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_SIZE) return 0;
  return TMDIFrame::DefWindowProc(msg, wp, lp);
}
