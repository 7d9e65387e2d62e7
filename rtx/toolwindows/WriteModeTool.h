// WriteModeTool: the write-mode bar the retouch program's status window embeds at its left
// end. The status window makes, creates, shows (5) or hides (0), destroys and makes it
// again; its width and height count in the status bar's layout. The write-mode buttons
// themselves come with the tool windows.
#pragma once
#include "platform/classlib/TWindow.h"

class WriteModeTool : public TWindow {
 public:
  static constexpr int kWidth = 4 * 23 + 2;
  static constexpr int kHeight = 22;

  explicit WriteModeTool(TWindow* parent);
};
