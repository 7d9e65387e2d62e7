// How the engine reaches the program: every question, notice, message-bar text, progress
// display, view refresh and photo load passes through this object, which the program
// hands to the engine and keeps owning. The program's version applies the message-prefix
// rules and delegates to its document; the answers below are those of a program without
// windows (questions answered OK, progress always going on), so that the engine runs
// unattended when nobody overrides them.
#pragma once
#include <windows.h>

#include "platform/classlib/docview/CObject.h"
#include "platform/classlib/docview/CRect.h"
#include "platform/classlib/docview/CString.h"

class CVkCallback {
 public:
  virtual ~CVkCallback() {}
  virtual void SetLayoutState(int state) { layoutState_ = state; }
  virtual int GetLayoutState() { return layoutState_; }
  virtual void SetCurrentPhoto(CString path) { currentPhoto_ = path; }
  virtual CString GetCurrentPhoto() { return currentPhoto_; }
  virtual void NotifyViews(int event, CString text) { (void)event; (void)text; }
  // Loads the photo's pixels at its registered size: 1 loaded, −1 failed.
  virtual int LoadPhotoImage(CString path) { (void)path; return -1; }
  virtual int SortPhotoList() { return 0; }
  virtual void UpdateAllViews(CView* sender, LPARAM hint, CObject* object) {
    (void)sender; (void)hint; (void)object;
  }
  virtual void BeginProgress(CString format, CString second, CString question, CString path) {
    (void)format; (void)second; (void)question; (void)path;
  }
  virtual int EndProgress() { return 0; }
  // 2 to go on, −1 when the user chose to stop.
  virtual int StepProgress(int key, int position) { (void)key; (void)position; return 2; }
  virtual CRect GetPhotoSize(CString path) { (void)path; return CRect(); }
  virtual int Ask(CString format, UINT type, CString a1, CString a2) {
    (void)format; (void)type; (void)a1; (void)a2;
    return 1;
  }
  virtual void Notify(CString format, UINT type, CString a1, CString a2) {
    (void)format; (void)type; (void)a1; (void)a2;
  }
  virtual void SetStatusText(int pane, CString format, CString a1, CString a2) {
    (void)pane; (void)format; (void)a1; (void)a2;
  }
  // The message bar back to its idle prompt.
  virtual void ResetStatusText() {}
  virtual int IsUserBreak() { return 0; }

 private:
  int layoutState_ = 0;
  CString currentPhoto_;
};
