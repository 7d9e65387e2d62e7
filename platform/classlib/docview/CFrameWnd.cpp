/*
 * Makes the frame window with its menu, icon and first view, and routes commands from there.
 * LoadFrame leaves the creation context in pendingContext_ for SetupWindow, which runs inside
 * Create and reports failure through clientFailed_. Afterwards activeView_ is the centre:
 * commands, focus, closing and the pane keys all start from it, and ViewDestroyed must clear it
 * when that view goes. A command tries the active view first, then the frame, then the
 * application.
 */
#include "platform/classlib/docview/CFrameWnd.h"

#include <string>
#include <vector>

#include "platform/classlib/TApplication.h"
#include "platform/classlib/TModule.h"
#include "platform/classlib/docview/CWinApp.h"

DOCVIEW_IMPLEMENT_DYNAMIC(CFrameWnd, CObject)

DEFINE_RESPONSE_TABLE1(CFrameWnd, TDecoratedFrame)
  EV_WM_MENUSELECT,
  EV_WM_SETFOCUS,
  EV_MESSAGE(WM_SETMESSAGESTRING, EvSetMessageString),
  EV_COMMAND(ID_NEXT_PANE, OnNextPane),
  EV_COMMAND(ID_PREV_PANE, OnPrevPane),
END_RESPONSE_TABLE;

CFrameWnd::CFrameWnd()
    : TWindow(static_cast<TWindow*>(nullptr), nullptr),
      TFrameWindow(nullptr, nullptr),
      TDecoratedFrame(nullptr, nullptr, nullptr, false) {}

CFrameWnd::~CFrameWnd() {}

BOOL CFrameWnd::LoadFrame(UINT resId, DWORD style, TWindow* parent, CCreateContext* context) {
  char text[512] = {};
  if (::LoadStringA(*GetModule(), resId, text, sizeof text) > 0) {
    std::string title = text;
    // The resource string may hold several parts split by line feeds; only the first becomes the
    // caption, so "Editor\nText" gives "Editor".
    title.resize(title.find('\n') == std::string::npos ? title.size() : title.find('\n'));
    SetCaption(title.c_str());
  }
  if (parent && Parent != parent) SetParent(parent);
  Attr.Style = style;
  AssignMenu(resId);
  Attr.AccelTable = resId;
  SetIcon(GetModule(), resId);
  // The context belongs to the caller and is needed only during Create, so the pointer is cleared
  // right after.
  pendingContext_ = context;
  clientFailed_ = false;
  const bool made = Create();
  pendingContext_ = nullptr;
  // SetupWindow returns nothing, so a client that could not be made shows up only in this flag.
  // The window itself exists by then and has to be destroyed.
  if (made && clientFailed_) {
    Destroy(0);
    return FALSE;
  }
  return made ? TRUE : FALSE;
}

void CFrameWnd::SetupWindow() {
  TDecoratedFrame::SetupWindow();
  if (!OnCreateClient(nullptr, pendingContext_)) clientFailed_ = true;
}

BOOL CFrameWnd::OnCreateClient(CREATESTRUCTA*, CCreateContext* context) {
  // A frame without a context or view class is allowed: it simply gets no client, which is no
  // failure.
  if (!context || !context->m_pNewViewClass) return TRUE;
  CView* view = CreateView(context);
  if (!view) return FALSE;
  SetClientWindow(view);
  return TRUE;
}

// Makes the view from its runtime class and then its window, as a child of this frame. On failure
// the object is deleted here and null returned; on success the caller gets the pointer.
CView* CFrameWnd::CreateView(CCreateContext* context, UINT id) {
  if (!context || !context->m_pNewViewClass) return nullptr;
  CObject* made = context->m_pNewViewClass->CreateObject();
  // The class may make some other object; the cast then gives null and that object is deleted.
  auto* view = dynamic_cast<CView*>(made);
  if (!view) {
    delete made;
    return nullptr;
  }
  RECT r = {0, 0, 0, 0};
  if (!view->Create(this, id, r, context)) {
    delete view;
    return nullptr;
  }
  return view;
}

void CFrameWnd::RecalcLayout(BOOL) { TDecoratedFrame::Layout(); }

// Switches the pointer before telling anyone, so both views find the new one active when called.
// The old view hears first, then the new one. Without notify only the pointer changes.
void CFrameWnd::SetActiveView(CView* view, BOOL notify) {
  CView* old = activeView_;
  if (view == old) return;
  activeView_ = view;
  if (!notify) return;
  if (old) old->OnActivateView(FALSE, view, old);
  if (view) view->OnActivateView(TRUE, view, old);
}

CDocument* CFrameWnd::GetActiveDocument() {
  return activeView_ ? activeView_->GetDocument() : nullptr;
}

void CFrameWnd::InitialUpdateFrame(CDocument* doc, BOOL makeVisible) {
  // The first view of the document in this frame becomes active.
  if (!activeView_ && doc) {
    // A document can have views in other frames; the loop stops at the first one that lies in this
    // frame.
    for (int i = 0; i < doc->GetViewCount() && !activeView_; ++i)
      if (doc->GetView(i)->GetParentFrame() == this) SetActiveView(doc->GetView(i), FALSE);
  }
  if (makeVisible) {
    ::SendMessageA(HWindow, WM_INITIALUPDATE, 0, 0);
    // Every view below the frame, whatever pane holds it.
    ::EnumChildWindows(
        HWindow,
        [](HWND child, LPARAM) -> BOOL {
          ::SendMessageA(child, WM_INITIALUPDATE, 0, 0);
          return TRUE;
        },
        0);
    // The view was made active silently above, before it had its initial update. It is told only
    // now, with itself as both old and new view.
    if (activeView_) activeView_->OnActivateView(TRUE, activeView_, activeView_);
    ActivateFrame(-1);
  }
}

void CFrameWnd::ActivateFrame(int cmdShow) {
  ShowWindow(cmdShow == -1 ? SW_SHOW : cmdShow);
  ::UpdateWindow(HWindow);
}

// Reaches windows at every depth below the frame, so a form in a nested pane also gets to update
// its controls.
void CFrameWnd::IdleUpdateCmdUI() {
  if (!HWindow) return;
  ::EnumChildWindows(
      HWindow,
      [](HWND child, LPARAM) -> BOOL {
        ::SendMessageA(child, WM_IDLEUPDATECMDUI, TRUE, 0);
        return TRUE;
      },
      0);
}

CStatusBar* CFrameWnd::GetMessageBar() const {
  if (!HWindow) return nullptr;
  // With no such window or one of another class the result is null, so callers test it.
  return dynamic_cast<CStatusBar*>(GetWindowPtr(::GetDlgItem(HWindow, AFX_IDW_STATUS_BAR)));
}

// The first to return TRUE ends the route, so a view's handler hides one for the same id in the
// frame or the application.
BOOL CFrameWnd::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) {
  if (activeView_) {
    if (activeView_->OnCmdMsg(id, code, extra, handlerInfo)) return TRUE;
  } else if (CDocument* doc = GetActiveDocument()) {
    // A frame without a view still routes through its document, which comes first as it
    // would behind a view.
    if (doc->OnCmdMsg(id, code, extra, handlerInfo)) return TRUE;
  }
  if (DispatchCmd(*this, id, code, extra, handlerInfo)) return TRUE;
  auto* app = dynamic_cast<CWinApp*>(GetApplication());
  return app && app->OnCmdMsg(id, code, extra, handlerInfo);
}

LRESULT CFrameWnd::EvCommand(UINT id, HWND hWndCtl, UINT notifyCode) {
  if (hWndCtl) {
    // The control's notification goes to its own handlers first, with the message's original
    // parameters.
    if (DispatchChildNotify(id, hWndCtl, notifyCode, CurrentEvent.WParam, CurrentEvent.LParam)) return 0;
    // A button click nobody takes as a notification is a command of its id.
    if (notifyCode != BN_CLICKED) return DefaultProcessing();
  }
  if (OnCmdMsg(id, CN_COMMAND, nullptr, nullptr)) return 0;
  // The focus chain of a plain frame (a control or window that is no view).
  return TDecoratedFrame::EvCommand(id, nullptr, notifyCode);
}

// Settles the state of a menu item or button in three steps: an update handler on the route, then
// the mere presence of a command handler, then the base's focus chain.
void CFrameWnd::EvCommandEnable(TCommandEnabler& ce) {
  CCmdUI::Run(ce, [&](CCmdUI* ui) {
    if (OnCmdMsg(ui->m_nID, CN_UPDATE_COMMAND_UI, ui, nullptr)) {
      ce.SetHandled();
      return;
    }
    // Without an enabler a command along the route is available; one nobody here takes
    // is left to the focus chain, which greys it when nobody there takes it either.
    AFX_CMDHANDLERINFO info = {nullptr};
    // Passing info asks only whether a handler exists; without it the command would be carried out
    // just by opening a menu.
    if (ui->m_nID && OnCmdMsg(ui->m_nID, CN_COMMAND, nullptr, &info)) {
      ui->Enable(true);
      ce.SetHandled(false);
      return;
    }
    TDecoratedFrame::EvCommandEnable(ce);
  });
}

bool CFrameWnd::CanClose() {
  CDocument* doc = GetActiveDocument();
  // The document is asked first and its refusal is final; the base's own checks come after.
  if (doc && !doc->CanCloseFrame(this)) return false;
  return TDecoratedFrame::CanClose();
}

void CFrameWnd::EvMenuSelect(UINT item, UINT flags, HMENU menu) {
  if (CStatusBar* bar = GetMessageBar()) bar->MenuSelect(item, flags, menu);
  TWindow::EvMenuSelect(item, flags, menu);
}

LRESULT CFrameWnd::EvSetMessageString(WPARAM id, LPARAM text) {
  CStatusBar* bar = GetMessageBar();
  if (!bar) return 0;
  // A text in the message wins over the id, which is looked up only when the text is null.
  if (text) bar->SetText(reinterpret_cast<const char*>(text));
  else bar->SetMessageString(static_cast<UINT>(id));
  return 0;
}

void CFrameWnd::EvSetFocus(HWND lost) {
  // Focus given to the frame is passed to the active view, so that typing reaches it. A hidden
  // view is passed over and the base decides.
  if (activeView_ && activeView_->HWindow && ::IsWindowVisible(activeView_->HWindow)) {
    ::SetFocus(activeView_->HWindow);
    return;
  }
  TDecoratedFrame::EvSetFocus(lost);
}

void CFrameWnd::ViewDestroyed(CView* view) {
  // Without this the pointer would outlive the view, and the next command would be sent to a
  // deleted object.
  if (activeView_ == view) activeView_ = nullptr;
}

void CFrameWnd::ActivateNextPane(int step) {
  // The frame's visible views, in the order of the windows below it.
  std::vector<CView*> views;
  ::EnumChildWindows(
      HWindow,
      [](HWND child, LPARAM lp) -> BOOL {
        // The callback captures nothing, as Windows needs a plain function, so the list comes in
        // through lp.
        if (auto* v = dynamic_cast<CView*>(TWindow::GetWindowPtr(child)))
          if (::IsWindowVisible(child)) reinterpret_cast<std::vector<CView*>*>(lp)->push_back(v);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&views));
  if (views.empty()) return;
  // Stays -1 when no view is active or the active one is hidden; the first visible view is then
  // chosen.
  int at = -1;
  for (size_t i = 0; i < views.size(); ++i)
    if (views[i] == activeView_) at = static_cast<int>(i);
  const int n = static_cast<int>(views.size());
  // Adding n keeps a backward step in range: with 3 views, step -1 from 0 gives -1, then 2.
  const int next = at < 0 ? 0 : ((at + step) % n + n) % n;
  SetActiveView(views[static_cast<size_t>(next)]);
}
