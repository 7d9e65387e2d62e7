// The information window "座標情報" (slot 4, View menu 10033): while a tool works it shows
// the pointer position and what the tool measures (offset, size, distance, angle,
// percentages, or a colour in RGB and the chosen colour model). The tools pick the rows by
// the mode word of the measurement block (the first 32 bytes of ToolEvents) and fill it;
// the window sizes itself to the rows, growing upward when it sits in the lower half of the
// screen.
//
// Beside it the key hints: a stack of what Shift and Ctrl do in the current tool, shown in
// the frame's status bar ("SHIFT:" and "CTRL :" parts).
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <cstdint>

#include "platform/Scoped.h"
#include "rtx/toolwindows/palettes/ToolWin.h"
#include "rtx/tools/EdBase.h"

class InfoWin : public ToolWin {
 public:
  InfoWin();
  ~InfoWin() override;
  void SetupWindow() override;
  void Paint(TDC& dc, bool erase, TRect& rect) override;
  // Sizes the window to the rows of the current mode (its saved position unchanged).
  void UpdateLayout();
  int Rows() const { return rows_; }

 protected:
  void OnUserClose() override;

 private:
  ScopedGdiObject<HFONT> font_;
  ScopedImageList images_;
  int rows_ = 0;
};

// Menu command 10033: opens the window (PanelFlags bit 0x1 set) or closes it (cleared).
void ToggleInfoWindow();

// Key hints: flags bit 0x1 takes ctrlHint, 0x2 shiftHint, 0x4 third; flags 0 pops. The
// texts are not copied: they must outlive their entry. The top entry is shown through the
// status shower (nothing while none is installed).
void PushKeyGuidance(uint32_t flags, const char* ctrlHint = nullptr, const char* shiftHint = nullptr,
                     const char* third = nullptr);
using StatusTextShower = void (*)(const char* part1, const char* part2, const char* part3);
void SetKeyHintShower(StatusTextShower shower);
int KeyHintDepth();
