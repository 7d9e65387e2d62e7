#include "framework/RDocWind.h"

#include <cstdio>

#include "framework/FrameworkIds.h"
#include "framework/RDocAppl.h"
#include "framework/RDocData.h"
#include "framework/RDocPane.h"
#include "platform/classlib/TFrameWindow.h"
#include "platform/classlib/TXOwl.h"

std::string FormatDocCaption(const char* title, bool titled, bool modified, int windowCount,
                             int number) {
  char buf[272];
  if (!titled) {
    std::snprintf(buf, sizeof buf, "%s<%d>", title, number);
  } else if (windowCount == 1) {
    std::snprintf(buf, sizeof buf, modified ? "%s *" : "%s", title);
  } else {
    std::snprintf(buf, sizeof buf, modified ? "%s:%d *" : "%s:%d", title, number);
  }
  return buf;
}

DEFINE_RESPONSE_TABLE1(RDocWind, RDocWindBase)
  EV_WM_SETFOCUS,
#ifndef FRAMEWORK_ALBUM_BUILD
  EV_WM_MDIACTIVATE,
  EV_WM_SIZE,
#endif
END_RESPONSE_TABLE;

#ifdef FRAMEWORK_ALBUM_BUILD
RDocWind::RDocWind(RDocData* document, int viewMode)
    : TWindow(document ? document->GetMdiClient() : nullptr, nullptr),
      document_(document),
      application_(document ? document->GetApplication() : nullptr),
      viewMode_(viewMode) {
  Attr.Style |= WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  if (document_) document_->AddWindow(this);
}
#else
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
#endif

RDocWind::~RDocWind() {
  // The pane is deleted later, as a child, when this object is already partly gone.
  if (pane_) pane_->ForgetWindow();
  RDocData* doc = document_;
  if (doc) doc->RemoveWindow(this);
#ifdef FRAMEWORK_ALBUM_BUILD
  if (doc && doc->CountWindows() == 0 && application_) application_->SetViewMode(0);
#endif
}

void RDocWind::CloseWindow(int retVal) {
  TWindow* main = application_ ? application_->GetMainWindow() : nullptr;
  if (main && main->GetHandle()) {
    ::PostMessageA(main->GetHandle(), kMsgDocWindowClosing, (WPARAM)retVal, (LPARAM)this);
  }
}

void RDocWind::UpdateCaption() {
  if (!document_) return;
  const std::string caption =
      FormatDocCaption(document_->CachedTitle().c_str(), document_->IsTitled(),
                       document_->IsModified(), document_->CountWindows(), number_);
  SetCaption(caption.c_str());
}

void RDocWind::RefreshPane() {
  if (pane_) pane_->RefreshAll();
}

#ifdef FRAMEWORK_ALBUM_BUILD

void RDocWind::AttachPane(RDocPane* pane) {
  pane_ = pane;
  if (pane && pane->GetParentO() != this) pane->SetParent(this);
}

void RDocWind::DetachPane(RDocPane* pane) {
  if (pane == pane_) pane_ = nullptr;
}

void RDocWind::SetupWindow() {
  UpdateCaption();
  TWindow::SetupWindow();
}

void RDocWind::EvSetFocus(HWND lost) {
  TWindow::EvSetFocus(lost);
  if (application_) application_->SetViewMode(viewMode_);
  if (document_) document_->ActivateWindow(this);
  OnActivated();
  if (pane_ && pane_->GetHandle()) ::SetFocus(pane_->GetHandle());
}

#else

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
}

void RDocWind::EvMDIActivate(HWND activated, HWND deactivated) {
  TMDIChild::EvMDIActivate(activated, deactivated);
  if (document_) document_->UpdateFileMenu();
  if (activated == GetHandle()) {
    if (document_) document_->ActivateWindow(this);
    OnActivated();
  } else {
    OnDeactivated();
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

#endif
