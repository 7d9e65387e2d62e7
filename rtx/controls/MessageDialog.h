// MessageDialog: a notice without caption that shows one line in the middle of the screen
// and closes itself (with OK) after its time-out.
#pragma once
#include <cstdint>
#include <string>

#include "framework/RDialog.h"

class MessageDialog : public RDialog {
 public:
  MessageDialog(TWindow* parent, const char* text, int32_t timeoutMs);
  MessageDialog(TWindow* parent, UINT stringId, int32_t timeoutMs);

  void SetupWindow() override;
  void Destroy(int retVal = IDCANCEL) override;
  void Paint(TDC& dc, bool erase, TRect& rect) override;
  void EvTimer(UINT id);

  const std::string& Text() const { return text_; }
  int32_t TimerId() const { return timerId_; }

 private:
  void PlaceForText();
  std::string text_;
  int32_t timeout_;
  int32_t timerId_ = 0;

  DECLARE_RESPONSE_TABLE(MessageDialog);
};

// Runs a notice modally and deletes it. A failure of the class library while it runs
// cancels it and shows the failure's text; any other failure only cancels it.
void ShowTimedMessage(const char* text, int32_t timeoutMs);
