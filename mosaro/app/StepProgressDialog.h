// A progress dialog with one bar, a line of text and the stop button "中止" (template 163).
// Photo registration shows it modeless and asks it between photos whether to stop; the
// output writer's save dialog is a modal subclass that opens without the stop button. The
// buttons only set flags: the running work decides when to stop.
#pragma once
#include <windows.h>

#include <string>

#include "platform/classlib/docview/CDialogs.h"

namespace mosaro {

class CStepProgressDialog : public CDialog {
 public:
  explicit CStepProgressDialog(TWindow* parent);

  // Each stores the value and shows it when the window exists.
  void SetCaption(const std::string& caption);
  void SetText(const std::string& text);
  void SetRange(int minimum, int maximum);
  void SetPosition(int position);
  int Position() const { return position_; }
  // Only before the window exists: the dialog then opens without its stop button, cut
  // below at the button's middle.
  void HideStopButton();
  // Lets the application take every message waiting for the thread, then answers whether
  // the stop button (or Esc) was pressed.
  bool PumpAndCheckStop();

 protected:
  bool OnInitDialog() override;
  // "中止" and Esc ask to stop (not with the button hidden); the dialog stays open.
  void OnOK() override;
  void OnCancel() override;

 private:
  int stopRequested_ = 0;
  int stopHidden_ = 0;
  int minimum_ = 0;
  int maximum_ = 100;
  int position_ = 0;
  std::string caption_;
  std::string text_;
};

}  // namespace mosaro
