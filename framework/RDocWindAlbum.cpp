// RDocWind in the album program: a plain child window whose focus makes its view mode the
// program's.
#include "framework/RDocWind.h"

#include "framework/RDocAppl.h"
#include "framework/RDocData.h"
#include "framework/RDocPane.h"

DEFINE_RESPONSE_TABLE1(RDocWind, RDocWindBase)
  EV_WM_SETFOCUS,
END_RESPONSE_TABLE;

RDocWind::RDocWind(RDocData* document, int viewMode)
    : TWindow(document ? document->GetMdiClient() : nullptr, nullptr),
      document_(document),
      application_(document ? document->GetApplication() : nullptr),
      viewMode_(viewMode) {
  Attr.Style |= WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  if (document_) document_->AddWindow(this);
}

RDocWind::~RDocWind() {
  // The pane is deleted later, as a child, when this object is already partly gone.
  if (pane_) pane_->ForgetWindow();
  RDocData* doc = document_;
  if (doc) doc->RemoveWindow(this);
  if (doc && doc->CountWindows() == 0 && application_) application_->SetViewMode(0);
}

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
