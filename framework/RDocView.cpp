/*
 * Keeps a document's view window in step with the pane that scrolls it. The view is made inside
 * the pane's frame and stays attached until it is destroyed. Each move or size change calls
 * Relayout, which may move the view again until it agrees with the scroll bars.
 */
#include "framework/RDocView.h"

#include "framework/RDocPane.h"
#include "framework/RDocWind.h"

DEFINE_RESPONSE_TABLE1(RDocView, TWindow)
  EV_WM_KILLFOCUS,
  EV_WM_MOVE,
  EV_WM_SIZE,
END_RESPONSE_TABLE;

RDocView::RDocView(RDocPane* pane)
    : TWindow(pane ? pane->GetFrame() : nullptr, nullptr),
      pane_(pane),
      window_(pane ? pane->GetDocWindow() : nullptr),
      document_(pane ? pane->GetDocument() : nullptr),
      application_(pane ? pane->GetDocAppl() : nullptr) {
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
  Attr.X = 0;
  Attr.Y = 0;
  if (pane_) pane_->AttachView(this);
}

RDocView::~RDocView() {
  if (pane_) pane_->DetachView(this);
}

bool RDocView::AutoScrollAtCursor() { return pane_ ? pane_->AutoScrollAtCursor() : true; }

// Clicking the pane's own bars or frame leaves the keyboard with the view.
void RDocView::EvKillFocus(HWND getting) {
  // Only direct children of the pane match; focus going anywhere else is given up normally.
  if (pane_ && getting && pane_->GetHandle() && ::GetParent(getting) == pane_->GetHandle()) {
    ::SetFocus(GetHandle());
    return;
  }
  TWindow::EvKillFocus(getting);
}

void RDocView::EvMove(const TPoint& origin) {
  TWindow::EvMove(origin);
  if (pane_) pane_->Relayout();
}

void RDocView::EvSize(UINT sizeType, const TSize& size) {
  TWindow::EvSize(sizeType, size);
  if (pane_) pane_->Relayout();
}
