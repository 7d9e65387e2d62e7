// The main window's bars: the stage bar along the top (layout, compose and output with an
// arrow between them, and the exit button at the right end, on the bar's own dark blue),
// and the message bar, which shows the current stage's prompt where the idle message would
// show and draws its one pane sunken on the light button colour.
#pragma once
#include <windows.h>

#include <string>

#include "platform/classlib/docview/CStatusBar.h"
#include "platform/classlib/docview/CToolBar.h"

namespace mosaro {

class CMainToolBar : public CToolBar {
 public:
  static constexpr int kEntries = 7;
  static constexpr int kStretchId = 212;  // the empty filler before the exit button
  explicit CMainToolBar(TWindow* parent);
  ~CMainToolBar() override;
  // Makes the bar with its pictures, buttons and the windows over its separators: 1 made,
  // 0 failed.
  int CreateBar();
  // The filler before the exit button takes what the bar's width leaves (at least 6), so
  // the exit button sits at the right end.
  void LayoutStretchSeparator();
  int StretchIndex() const { return stretchIndex_; }

 protected:
  void EvSize(UINT sizeType, const TSize& size);
  LRESULT EvIdleUpdateCmdUI(WPARAM, LPARAM);

 private:
  HICON arrow_ = nullptr;
  int stretchIndex_ = -1;
  int staticCount_ = 3;
  HWND statics_[3] = {nullptr, nullptr, nullptr};

  DECLARE_RESPONSE_TABLE(CMainToolBar);
};

class CMainStatusBar : public CStatusBar {
 public:
  explicit CMainStatusBar(TWindow* parent) : CStatusBar(parent) {}
  // The stage's prompt, shown from now on in place of the idle message.
  void SetStagePrompt(UINT id);
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  void PaintPane();
};

}  // namespace mosaro
