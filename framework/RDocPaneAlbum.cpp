// The album program's pane: a plain child of its document window that accepts OLE drops;
// the album windows' panes are made on it.
#include "framework/RDocPane.h"

#include "framework/RDocWind.h"
#include "framework/ROleDropTarget.h"

RDocPane::RDocPane(RDocWind* window)
    : TWindow(window, nullptr),
      window_(window),
      document_(window ? window->GetDocument() : nullptr),
      application_(window ? window->GetDocAppl() : nullptr) {
  MakeDropTarget();
}

RDocPane::RDocPane(TWindow* parent)
    : TWindow(parent, nullptr),
      window_(dynamic_cast<RDocWind*>(parent)),
      document_(window_ ? window_->GetDocument() : nullptr),
      application_(window_ ? window_->GetDocAppl() : nullptr) {
  MakeDropTarget();
}

// Both makings: a plain child taking OLE drops, the document window's pane when it has one.
void RDocPane::MakeDropTarget() {
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  dropTarget_ = new ROleDropTarget(this);
  CoLockObjectExternal(dropTarget_, TRUE, FALSE);
  if (window_) window_->AttachPane(this);
}

RDocPane::~RDocPane() {
  dropTarget_->DetachPane();
  CoLockObjectExternal(dropTarget_, FALSE, TRUE);
  dropTarget_->Release();
  if (window_) window_->DetachPane(this);
}

void RDocPane::SetupWindow() {
  TWindow::SetupWindow();
  if (TakesDrops()) dropRegistered_ = RegisterDragDrop(GetHandle(), dropTarget_) == S_OK;
}

void RDocPane::CleanupWindow() {
  if (dropRegistered_) RevokeDragDrop(GetHandle());
  dropRegistered_ = false;
  TWindow::CleanupWindow();
}

HRESULT RDocPane::DragEnter(IDataObject*, DWORD, int, int, DWORD* effect) {
  if (effect) *effect = DROPEFFECT_NONE;
  return S_OK;
}

HRESULT RDocPane::DragOver(DWORD, int, int, DWORD* effect) {
  if (effect) *effect = DROPEFFECT_NONE;
  return S_OK;
}

HRESULT RDocPane::DragLeave() { return S_OK; }

HRESULT RDocPane::Drop(IDataObject*, DWORD, int, int, DWORD* effect) {
  if (effect) *effect = DROPEFFECT_NONE;
  return S_OK;
}

void RDocPane::RefreshAll() {
  if (GetHandle()) ::RedrawWindow(GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}
