// The dark menu palette of a one-shot run (slot 5): eleven commands in a list at the
// top-right of the screen in place of the menu bar; a click on an enabled item posts its
// command to the frame. The caption shows the zoom of the current picture.
#pragma once
#include <cstdint>

#include "rtx/toolwindows/palettes/ToolWin.h"

struct SimpleMenuItem {
  const char* text;
  int command;
};
constexpr int kSimpleMenuItems = 11;
extern const SimpleMenuItem SimpleMenuItems[kSimpleMenuItems];

// "メニュー (1/2)" at zoom 8 (sixteenths), "メニュー (x3)" at 48; out holds 32 bytes.
void SimpleMenuCaption(int32_t zoom, char* out, int size);
// The row under a client point of a palette of the width, -1 for none.
int SimpleMenuHitRow(int x, int y, int width);
// Whether an item may run now: undo follows canUndo; "メニュー表示" and "終了" always; no
// picture or the image size: yes; a locked picture: no; "写真調整..." not on 1-bit; the
// others on 24-bit or grey pictures.
bool SimpleMenuItemEnabled(int command, bool havePicture, uint32_t bits, uint32_t pictureFlags, bool canUndo);

class SimpleMenuTool : public ToolWin {
 public:
  SimpleMenuTool();
  ~SimpleMenuTool() override;
  void SetupWindow() override;
  void Paint(TDC& dc, bool erase, TRect& rect) override;
  void OnToolChanged() override;
  bool IdleAction(long idleCount) override;
  void UpdateCaption();
  bool ItemEnabled(int row) const;
  // The click's end on a row: the command goes to the frame when the item is enabled.
  bool RunRow(int row);

  LRESULT EvLButtonDown(WPARAM, LPARAM);
  LRESULT EvMouseMove(WPARAM, LPARAM);
  LRESULT EvLButtonUp(WPARAM, LPARAM);
  LRESULT EvTimer(WPARAM, LPARAM);

 private:
  void DrawRow(HDC dc, int row, bool highlighted);
  void Track(int row);

  bool pressed_ = false;
  int highlighted_ = -1;
  UINT_PTR timer_ = 0;
  int32_t shownZoom_ = -1;

  DECLARE_RESPONSE_TABLE(SimpleMenuTool);
};

void OpenSimpleMenuTool();
void CloseSimpleMenuTool();
void RefreshSimpleMenuTool();
// Whether undo can run now (the program's rule; nothing installed: no).
void SetSimpleMenuUndoQuery(bool (*canUndo)());
