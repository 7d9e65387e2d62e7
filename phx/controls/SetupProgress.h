// The small progress window of a set-up run: PhxIndDialog (dialog 13900, one line of text
// and a percentage bar; created visible and disabled, never given input), and
// PhxSetupIndicator, the scope that holds the input lock, opens the window, forwards texts
// and progress to it and closes it. A failure while the window is made leaves no window
// and reaches the caller.
#pragma once
#include <memory>

#include "phx/core/base/PhxLocks.h"
#include "platform/classlib/TDialog.h"

class TGauge;
class TStatic;

constexpr int kSetupProgressDialogId = 13900;

class PhxIndDialog : public TDialog {
 public:
  PhxIndDialog();
  void SetupWindow() override;
  // The text shortened with "..." to the text control's width.
  void SetText(const char* text);
  // done of total as a whole percentage (0 when total is below 1); the bar is touched only
  // when the percentage changes.
  void SetGauge(int done, int total);

  int Percent() const { return percent_; }
  static int PercentOf(int done, int total);

 private:
  TStatic* text_ = nullptr;  // child objects: deleted with the dialog
  TGauge* bar_ = nullptr;
  int percent_ = 0;
  int textWidth_ = 0;
};

class PhxSetupIndicator {
 public:
  PhxSetupIndicator();
  ~PhxSetupIndicator();
  PhxSetupIndicator(const PhxSetupIndicator&) = delete;
  PhxSetupIndicator& operator=(const PhxSetupIndicator&) = delete;

  // Formats into 1,024 bytes and shows the text.
  void SetText(const char* format, ...);
  void SetGauge(int done, int total);
  PhxIndDialog* Dialog() const { return dialog_.get(); }

 private:
  PhxInputLock inputLock_;  // taken first, released last
  std::unique_ptr<PhxIndDialog> dialog_;
};
