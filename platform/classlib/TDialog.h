// TDialog: a dialog made from a dialog template resource, modal (Execute) or modeless
// (Create). Control objects made with the dialog as parent before it exists are bound to
// the template's items when the dialog is set up (WM_INITDIALOG), after which the
// transfer buffer (when set) fills them; OK takes the data back (after every control,
// validators included, agreed to close) and ends the dialog, Cancel ends it as it is.
#pragma once
#include "platform/classlib/TWindow.h"

class TDialog : public virtual TWindow {
 public:
  TDialog(TWindow* parent, TResId resId, TModule* module = nullptr);
  ~TDialog() override;

  virtual INT_PTR DialogFunction(UINT msg, WPARAM wp, LPARAM lp);
  virtual bool EvInitDialog(HWND hWndFocus);
  bool Create() override;
  virtual HWND DoCreate();
  virtual int Execute();
  virtual int DoExecute();
  bool PreProcessMsg(MSG& msg) override;
  void CloseWindow(int retVal = IDCANCEL) override;
  void Destroy(int retVal = IDCANCEL) override;
  void SetupWindow() override;
  const char* GetClassName() override { return "#32770"; }
  LRESULT DefWindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
  virtual void CmOk();
  virtual void CmCancel();
  void EvClose();

  bool IsModal() const { return IsFlagSet(wfModalWindow); }
  // After a handler of a window threw (the exception is kept by the application): when
  // that window is the innermost running modal dialog or lies inside it, the dialog is
  // cancelled, so that its Execute returns at once and throws the exception on.
  static void EndModalAfterThrow(HWND where);
  TResId GetResId() const { return ResId; }
  // The standard dialog procedure of the class library: a dialog made by other means
  // (CreateDialogIndirectParam, DialogBoxIndirectParam) passes it with the dialog object
  // as creation parameter.
  static INT_PTR CALLBACK StdDlgProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
  LPARAM GetCreationParam() { return (LPARAM)static_cast<TWindow*>(this); }
  // Makes this the object the dialog procedure binds next (before the platform's call).
  void PrepareCreation() { SetCreationWindow(this); }

  TResId ResId;

 protected:
  TDialog() {}
  void InitDialog(TResId resId);
  // Binds a dialog object to its window without subclassing (the dialog procedure calls it).
  static void BindDialog(TWindow* w, HWND h) { w->Bind(h, false); }

 private:
  bool defaultCalled_ = false;
  DECLARE_RESPONSE_TABLE(TDialog);
};
