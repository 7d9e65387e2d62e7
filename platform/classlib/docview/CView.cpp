/*
 * Links documents with the views that show them and carries commands along that link.
 * CView::OnCmdMsg looks in the view's own response table first and then asks the document; both
 * searches go through DispatchCmd. CCmdUI::DoUpdate sends itself down the same route so that a
 * handler can set its item. The link is held at both ends, in views_ and m_pDocument, by AddView
 * and RemoveView, and losing the last view may delete the document.
 */
#include "platform/classlib/docview/CView.h"

#include <algorithm>

#include "platform/classlib/docview/CFrameWnd.h"
#include "platform/classlib/docview/CWinApp.h"

using K = TResponseTableEntry;

// ---- command targets ----------------------------------------------------------------

BOOL CCmdTarget::DispatchCmd(TEventHandler& table, UINT id, int code, void* extra,
                             AFX_CMDHANDLERINFO* handlerInfo) {
  if (code == CN_UPDATE_COMMAND_UI) {
    TEventInfo info(K::CommandEnable, WM_COMMAND_ENABLE, id);
    if (!table.Find(info)) return FALSE;
    // With handlerInfo given the caller only asks whether there is a handler: the table is
    // reported and nothing runs.
    if (handlerInfo) {
      handlerInfo->pTarget = &table;
      return TRUE;
    }
    auto* ce = static_cast<TCommandEnabler*>(extra);
    table.Dispatch(info, 0, reinterpret_cast<LPARAM>(ce));
    ce->SetHandled();
    return TRUE;
  }
  TEventInfo info(K::Command, WM_COMMAND, id);
  if (!table.Find(info)) return FALSE;
  if (handlerInfo) {
    handlerInfo->pTarget = &table;
    return TRUE;
  }
  table.Dispatch(info, MAKEWPARAM(id, static_cast<WORD>(code)), 0);
  return TRUE;
}

// ---- documents and their views ---------------------------------------------------------

DEFINE_RESPONSE_TABLE(CDocument)
END_RESPONSE_TABLE;

CDocument::~CDocument() {
  // Views outliving their document forget it.
  for (CView* v : views_) v->m_pDocument = nullptr;
  // template_ is null when the template itself is deleting the document, so its list is left alone
  // then.
  if (template_) template_->RemoveDocument(this);
}

BOOL CDocument::OnOpenDocument(const char*) { return FALSE; }

// The object is gone when this returns, so RemoveView makes the call that can lead here its last
// step.
void CDocument::OnCloseDocument() {
  DeleteContents();
  delete this;
}

BOOL CDocument::SaveModified() { return TRUE; }

BOOL CDocument::CanCloseFrame(CFrameWnd*) { return SaveModified(); }

void CDocument::AddView(CView* view) {
  if (std::find(views_.begin(), views_.end(), view) != views_.end()) return;
  views_.push_back(view);
  view->m_pDocument = this;
  OnChangedViewList();
}

void CDocument::RemoveView(CView* view) {
  auto it = std::find(views_.begin(), views_.end(), view);
  if (it == views_.end()) return;
  views_.erase(it);
  // The back link is cut first because the next call may delete the document; the view's
  // destructor would otherwise follow a dead pointer.
  view->m_pDocument = nullptr;
  OnChangedViewList();
}

void CDocument::OnChangedViewList() {
  if (views_.empty() && m_bAutoDelete) OnCloseDocument();
}

void CDocument::UpdateAllViews(CView* sender, LPARAM hint, CObject* object) {
  // A view may come or go while another one updates: walk a copy, skipping the gone.
  const std::vector<CView*> views = views_;
  for (CView* v : views)
    if (v != sender && std::find(views_.begin(), views_.end(), v) != views_.end())
      v->OnUpdate(sender, hint, object);
}

BOOL CDocument::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) {
  return DispatchCmd(*this, id, code, extra, handlerInfo);
}

// ---- command enablers ----------------------------------------------------------------

void CCmdUI::Enable(bool enable) {
  TCommandEnabler::Enable(enable);
  if (forward_) {
    forward_->Enable(enable);
  } else if (m_pMenu) {
    ::EnableMenuItem(m_pMenu, m_nIndex, MF_BYPOSITION | (enable ? MF_ENABLED : MF_GRAYED));
  } else if (m_pOther) {
    // The focus leaves a control being greyed for the next one.
    if (!enable && ::GetFocus() == m_pOther) ::SendMessageA(::GetParent(m_pOther), WM_NEXTDLGCTL, 0, FALSE);
    ::EnableWindow(m_pOther, enable);
  }
}

// The first target present wins: forwarded enabler, menu item, control. A check of 2 shows as a
// plain tick in a menu, while a button receives the 2 itself, its indeterminate state.
void CCmdUI::SetCheck(int check) {
  Handled = true;
  if (forward_) {
    forward_->SetCheck(check);
  } else if (m_pMenu) {
    ::CheckMenuItem(m_pMenu, m_nIndex, MF_BYPOSITION | (check ? MF_CHECKED : MF_UNCHECKED));
  } else if (m_pOther && (::SendMessageA(m_pOther, WM_GETDLGCODE, 0, 0) & DLGC_BUTTON)) {
    ::SendMessageA(m_pOther, BM_SETCHECK, check, 0);
  }
}

void CCmdUI::SetText(const char* text) {
  Handled = true;
  if (forward_) {
    forward_->SetText(text);
  } else if (m_pMenu) {
    // ModifyMenuA replaces the item's flags, so the old ones are read first and passed back: a
    // checked item stays checked under its new text.
    const UINT state = ::GetMenuState(m_pMenu, m_nIndex, MF_BYPOSITION);
    ::ModifyMenuA(m_pMenu, m_nIndex, MF_BYPOSITION | MF_STRING | (state & (MF_GRAYED | MF_DISABLED | MF_CHECKED)),
                  m_nID, text);
  } else if (m_pOther) {
    ::SetWindowTextA(m_pOther, text);
  }
}

BOOL CCmdUI::DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler) {
  Handled = false;
  if (!target) return FALSE;
  if (target->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, nullptr)) return TRUE;
  // Passing info makes the route look for a handler without running the command. Handled is
  // cleared afterwards because this default is no handler's answer. An item with id 0 is left as
  // it is.
  if (disableIfNoHandler && m_nID != 0) {
    AFX_CMDHANDLERINFO info = {nullptr};
    Enable(target->OnCmdMsg(m_nID, CN_COMMAND, this, &info) != FALSE);
    Handled = false;
  }
  return FALSE;
}

// ---- views -----------------------------------------------------------------------------

DOCVIEW_IMPLEMENT_DYNAMIC(CView, CObject)

DEFINE_RESPONSE_TABLE1(CView, TWindow)
  EV_MESSAGE(WM_INITIALUPDATE, EvInitialUpdate),
  EV_MESSAGE(WM_MOUSEACTIVATE, EvMouseActivate),
  EV_WM_DESTROY,
END_RESPONSE_TABLE;

CView::CView() : TWindow(static_cast<TWindow*>(nullptr), nullptr) {
  // A derived view may leave TWindow (a virtual base) to its default constructor.
  Init(nullptr, nullptr, nullptr);
}

CView::~CView() {
  // A view deleted while its window still stands (a pane made anew) leaves its frame
  // here: the window goes only after the view's own part of the object is gone.
  if (HWindow)
    if (CFrameWnd* frame = GetParentFrame()) frame->ViewDestroyed(this);
  if (m_pDocument) m_pDocument->RemoveView(this);
}

BOOL CView::Create(TWindow* parent, UINT id, const RECT& rect, CCreateContext* context) {
  if (parent && Parent != parent) SetParent(parent);
  // Of the style set beforehand only the scroll bar and border bits are kept.
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | (Attr.Style & (WS_HSCROLL | WS_VSCROLL | WS_BORDER));
  Attr.Id = static_cast<int>(id);
  Attr.X = rect.left;
  Attr.Y = rect.top;
  Attr.W = rect.right - rect.left;
  Attr.H = rect.bottom - rect.top;
  // The view joins before its window is made, so that code running during the creation already
  // finds the document.
  if (context && context->m_pCurrentDoc) context->m_pCurrentDoc->AddView(this);
  return TWindow::Create() ? TRUE : FALSE;
}

CFrameWnd* CView::GetParentFrame() const {
  for (TWindow* w = Parent; w; w = w->Parent)
    if (auto* f = dynamic_cast<CFrameWnd*>(w)) return f;
  return nullptr;
}

void CView::OnUpdate(CView*, LPARAM, CObject*) {
  if (HWindow) Invalidate(true);
}

// Focus already in the view or in one of its child windows stays there; otherwise activation would
// pull it out of a child control.
void CView::OnActivateView(BOOL activate, CView*, CView*) {
  if (activate && HWindow && ::GetFocus() != HWindow && !::IsChild(HWindow, ::GetFocus())) SetFocus();
}

BOOL CView::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) {
  if (DispatchCmd(*this, id, code, extra, handlerInfo)) return TRUE;
  return m_pDocument && m_pDocument->OnCmdMsg(id, code, extra, handlerInfo);
}

void CView::Paint(TDC& dc, bool, TRect&) { OnDraw(dc); }

LRESULT CView::EvInitialUpdate(WPARAM, LPARAM) {
  OnInitialUpdate();
  return 0;
}

LRESULT CView::EvMouseActivate(WPARAM, LPARAM) {
  // The default answer comes first because it decides: a click that does not activate the window
  // leaves the frame's active view unchanged.
  const LRESULT r = DefaultProcessing();
  if (r == MA_ACTIVATE || r == MA_ACTIVATEANDEAT) {
    if (CFrameWnd* frame = GetParentFrame())
      if (frame->GetActiveView() != this) frame->SetActiveView(this);
  }
  return r;
}

// Runs while Parent still leads to the frame. RemoveView clears m_pDocument, so the destructor
// does not leave the document a second time, and the base handler comes last.
void CView::EvDestroy() {
  if (CFrameWnd* frame = GetParentFrame()) frame->ViewDestroyed(this);
  // A view whose window went shows nothing more: it leaves its document, which closes
  // with its last view unless it was told to stay.
  if (m_pDocument) m_pDocument->RemoveView(this);
  TWindow::EvDestroy();
}
