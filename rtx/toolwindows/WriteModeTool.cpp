#include "rtx/toolwindows/WriteModeTool.h"

WriteModeTool::WriteModeTool(TWindow* parent) : TWindow(parent, nullptr) {
  Attr.Style = WS_CHILD | WS_CLIPSIBLINGS;  // shown by the status window in the full menu
  Attr.W = kWidth;
  Attr.H = kHeight;
  SetBkgndColor(TColor::Sys(COLOR_BTNFACE));
}
