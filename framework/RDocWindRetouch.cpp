// RDocWind in the retouch program: an MDI child that keeps the File menu and its pane's
// client edge in step with activation and the maximised state.
#include "framework/RDocWind.h"

#include "framework/RDocAppl.h"
#include "framework/RDocData.h"
#include "framework/RDocPane.h"
#include "platform/classlib/TXOwl.h"

DEFINE_RESPONSE_TABLE1(RDocWind, RDocWindBase)
  EV_WM_SETFOCUS,
  EV_WM_MDIACTIVATE,
  EV_WM_SIZE,
END_RESPONSE_TABLE;

namespace {

// Document windows of the retouch program live in the main window's MDI client.
TMDIClient& MdiClientOf(RDocData* document) {
  TMDIClient* client = document ? dynamic_cast<TMDIClient*>(document->GetMdiClient()) : nullptr;
  if (!client) throw TXOwl("document window without an MDI client");
  return *client;
}

}  // namespace

RDocWind::RDocWind(RDocData* document)
    : TMDIChild(MdiClientOf(document), nullptr),
      document_(document),
      application_(document->GetApplication()) {
  Attr.ExStyle |= WS_EX_CLIENTEDGE;
  document_->AddWindow(this);
}

RDocWind::~RDocWind() {
  // The pane is deleted later, as a child, when this object is already partly gone.
  if (pane_) pane_->ForgetWindow();
  RDocData* doc = document_;
  if (doc) doc->RemoveWindow(this);
}

void RDocWind::AttachPane(RDocPane* pane) {
  pane_ = pane;
  if (pane) SetClientWindow(pane);
}

void RDocWind::DetachPane(RDocPane* pane) {
  if (pane != pane_) return;
  pane_ = nullptr;
  if (GetClientWindow() == (TWindow*)pane) SetClientWindow(nullptr);
}

bool RDocWind::PerformCreate(INT_PTR menuOrId) {
  maximised_ = (Attr.Style & WS_MAXIMIZE) ? 1 : 0;
  HWND client = Parent ? Parent->GetHandle() : nullptr;
  // The switch of the maximised child would flicker through the other windows.
  if (maximised_ && client) ::SendMessageA(client, WM_SETREDRAW, FALSE, 0);
  const bool ok = TMDIChild::PerformCreate(menuOrId);
  if (client) ::SendMessageA(client, WM_MDIREFRESHMENU, 0, 0);
  if (maximised_ && client) {
    ::SendMessageA(client, WM_SETREDRAW, TRUE, 0);
    if (ok) {
      ::RedrawWindow(GetHandle(), nullptr, nullptr,
                     RDW_INVALIDATE | RDW_INTERNALPAINT | RDW_ALLCHILDREN | RDW_UPDATENOW);
    }
  }
  created_ = 1;
  return ok;
}

void RDocWind::SetupWindow() {
  UpdateCaption();
  TMDIChild::SetupWindow();
  if (pane_ && GetClientWindow() != (TWindow*)pane_) SetClientWindow(pane_);
  // A window made maximised had no size change since its pane got a handle.
  MatchPaneEdge(::IsZoomed(GetHandle()) != FALSE);
  if (pane_ && pane_->GetHandle()) pane_->LayoutAll();
  // The MDI client gives a new child the focus before its pane exists; pass it on now, or
  // keys would stop at this window until a click in the picture.
  if (pane_ && pane_->GetHandle() && ::GetFocus() == GetHandle()) ::SetFocus(pane_->GetHandle());
}

void RDocWind::EvMDIActivate(HWND activated, HWND deactivated) {
  TMDIChild::EvMDIActivate(activated, deactivated);
  if (document_) document_->UpdateFileMenu();
  if (activated == GetHandle()) {
    if (document_) document_->ActivateWindow(this);
    OnActivated();
  } else {
    OnDeactivated();
    // What the window did on its way out (a tool putting its work down) shows in its
    // caption now: the idle time looks at the active document only.
    if (document_) document_->UpdateTitleState();
  }
}

void RDocWind::EvSetFocus(HWND lost) {
  TMDIChild::EvSetFocus(lost);
  if (pane_ && pane_->GetHandle()) ::SetFocus(pane_->GetHandle());
}

void RDocWind::EvSize(UINT sizeType, const TSize& size) {
  TMDIChild::EvSize(sizeType, size);
  if (!pane_ || !pane_->GetHandle()) return;
  const bool maximised = sizeType == SIZE_MAXIMIZED;
  if (created_) maximised_ = maximised ? 1 : 0;
  MatchPaneEdge(maximised);
}

// A maximised window shows its pane without a client edge, any other state with one.
void RDocWind::MatchPaneEdge(bool maximised) {
  if (!pane_ || !pane_->GetHandle()) return;
  const DWORD ex = pane_->GetExStyle();
  const DWORD wanted = maximised ? (ex & ~WS_EX_CLIENTEDGE) : (ex | WS_EX_CLIENTEDGE);
  if (wanted != ex) {
    pane_->SetExStyle(wanted);
    ::SetWindowPos(pane_->GetHandle(), nullptr, 0, 0, 0, 0,
                   SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  }
}
