// CFormView: a view made from a dialog template. The template's controls lie on a child
// window that scrolls when the view is smaller than the template; control objects made
// with the form as parent before it exists are bound to the template's items as a
// dialog's are. At idle (WM_IDLEUPDATECMDUI) the controls that stand for commands (those
// with a command's id) are updated from the form's command route.
#pragma once
#include <windows.h>

#include "platform/classlib/TDialog.h"
#include "platform/classlib/docview/CView.h"

class CFormView : public CView, public TDialog {
  DOCVIEW_DECLARE_DYNAMIC(CFormView)
 public:
  explicit CFormView(UINT templateId);

  BOOL Create(TWindow* parent, UINT id, const RECT& rect, CCreateContext* context) override;
  bool Create() override { return TDialog::Create(); }
  // The template made as a child of the view's parent.
  HWND DoCreate() override;
  void OnDraw(TDC&) override {}
  void Paint(TDC& dc, bool erase, TRect& rect) override { CView::Paint(dc, erase, rect); }
  LRESULT DefWindowProc(UINT msg, WPARAM wp, LPARAM lp) override { return TDialog::DefWindowProc(msg, wp, lp); }
  const char* GetClassName() override { return TDialog::GetClassName(); }
  void SetupWindow() override { TDialog::SetupWindow(); }
  // The frame's accelerators first (F6 to the next pane from a control of the form), then
  // the form's dialog keys, which would take every key of its controls.
  bool PreProcessMsg(MSG& msg) override;
  void CloseWindow(int retVal = IDCANCEL) override { TDialog::CloseWindow(retVal); }
  void Destroy(int retVal = IDCANCEL) override { TDialog::Destroy(retVal); }
  // Enter and Escape do not end a form.
  void CmOk() override {}
  void CmCancel() override {}

  // The template's size in pixels (known once the form exists).
  SIZE GetTotalSize() const { return total_; }
  // Sets every control whose id is a command from target's route (enabled, checked,
  // text); with disableIfNoHandler the controls nobody handles are greyed.
  void UpdateDialogControls(CCmdTarget* target, BOOL disableIfNoHandler);

 protected:
  LRESULT EvIdleUpdateCmdUI(WPARAM, LPARAM);
  void EvSize(UINT sizeType, const TSize& size);
  void EvHScroll(UINT code, UINT pos, HWND bar);
  void EvVScroll(UINT code, UINT pos, HWND bar);

 private:
  SIZE total_ = {0, 0};
  POINT scroll_ = {0, 0};
  void SyncScrollBars();
  void ScrollTo(int x, int y);

  DECLARE_RESPONSE_TABLE(CFormView);
};
