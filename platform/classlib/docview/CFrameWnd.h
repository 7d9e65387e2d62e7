// CFrameWnd: a document's frame window. It is made from one resource id (title, menu,
// accelerators, icon), makes its views in OnCreateClient from the creation context, keeps
// the active view, and routes commands and their enablers: the active view (and through it
// the document), then the frame's own table, then the application; what none of them
// handles goes along the frame's focus chain as a plain frame's commands do. The message
// bar (id 59393) shows the prompt of the highlighted menu item and of WM_SETMESSAGESTRING,
// and the idle message (57345) when the menu closes. At idle the frame's descendants get
// WM_IDLEUPDATECMDUI to update their items.
#pragma once
#include <windows.h>

#include "platform/classlib/TDecoratedFrame.h"
#include "platform/classlib/docview/CObject.h"
#include "platform/classlib/docview/CStatusBar.h"
#include "platform/classlib/docview/CView.h"

class CFrameWnd : public TDecoratedFrame, public CCmdTarget {
  DOCVIEW_DECLARE_DYNAMIC(CFrameWnd)
 public:
  CFrameWnd();
  ~CFrameWnd() override;

  // Makes the frame: its title is the first field of string resId, its menu, accelerators
  // and icon the resources resId; the context's view class becomes its client. False when
  // the window or its client could not be made.
  virtual BOOL LoadFrame(UINT resId, DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                         TWindow* parent = nullptr, CCreateContext* context = nullptr);
  // Makes the client from the context (a view of its view class); a derived frame makes
  // its own panes. False fails the frame's creation.
  virtual BOOL OnCreateClient(CREATESTRUCTA* cs, CCreateContext* context);
  // A view of the context's class as a child with the id; null when none could be made.
  CView* CreateView(CCreateContext* context, UINT id = AFX_IDW_PANE_FIRST);
  // Places the bars and the client.
  virtual void RecalcLayout(BOOL notify = TRUE);

  CView* GetActiveView() const { return activeView_; }
  void SetActiveView(CView* view, BOOL notify = TRUE);
  virtual CDocument* GetActiveDocument();
  // Sends the views their initial update, makes a view active and shows the frame.
  virtual void InitialUpdateFrame(CDocument* doc, BOOL makeVisible);
  // Shows the frame (-1: normally).
  virtual void ActivateFrame(int cmdShow = -1);
  // WM_IDLEUPDATECMDUI to every descendant (bars, views, forms).
  void IdleUpdateCmdUI();
  // The frame's message bar, when it has one.
  CStatusBar* GetMessageBar() const;

  // View (which passes on to its document), or without one the active document; then the
  // frame and the application.
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;
  LRESULT EvCommand(UINT id, HWND hWndCtl, UINT notifyCode) override;
  void EvCommandEnable(TCommandEnabler& ce) override;
  bool CanClose() override;
  void SetupWindow() override;
  void Layout() override { RecalcLayout(TRUE); }

  void EvMenuSelect(UINT item, UINT flags, HMENU menu);
  // The focus the frame gets goes on to its active view.
  void EvSetFocus(HWND lost);
  LRESULT EvSetMessageString(WPARAM id, LPARAM text);
  void OnNextPane() { ActivateNextPane(+1); }
  void OnPrevPane() { ActivateNextPane(-1); }

  // A view of this frame is going.
  void ViewDestroyed(CView* view);

 protected:
  CCreateContext* pendingContext_ = nullptr;
  bool clientFailed_ = false;

 private:
  CView* activeView_ = nullptr;
  // The frame's views in child order.
  void ActivateNextPane(int step);

  DECLARE_RESPONSE_TABLE(CFrameWnd);
};
