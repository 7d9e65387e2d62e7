/*
 * Turns a finished caption drag into one shift: the frame's new corner minus the corner stored
 * last gives dx and dy, applied first to the saved position table and then to the open tool
 * windows. Other moves only store the new corner, so the next drag is measured from there.
 */
#include "rtx/app/FrameFollow.h"

#include <cstring>

#include "rtx/core/RtxSettings.h"
#include "rtx/core/ToolWindowState.h"
#include "rtx/toolwindows/WindowPlacement.h"

namespace {

// Slots of the remembered tool-window positions that follow the frame.
constexpr int kFollowedSlots = 11;

}  // namespace

void FrameFollow::Remember(HWND frame) {
  RECT r{};
  if (frame && ::GetWindowRect(frame, &r)) last_ = POINT{r.left, r.top};
}

void FrameFollow::Follow(HWND frame) {
  RECT r{};
  if (!frame || !::GetWindowRect(frame, &r)) return;
  state_ &= (uint8_t)~kInMoveLoop;
  if (state_ & kCaptionDrag) {
    state_ = 0;
    const int dx = r.left - last_.x, dy = r.top - last_.y;
    if (dx || dy) {
      uint8_t* table = ProgramSettings + kToolWindowPositionTableOffset;
      for (int i = 0; i < kFollowedSlots; ++i) {
        int16_t xy[2];
        std::memcpy(xy, table + 4 * i, sizeof xy);
        // An entry with a zero or negative coordinate is left alone, even if only one of the two
        // is.
        if (xy[0] <= 0 || xy[1] <= 0) continue;
        xy[0] = (int16_t)(xy[0] + dx);
        xy[1] = (int16_t)(xy[1] + dy);
        std::memcpy(table + 4 * i, xy, sizeof xy);
      }
      HWND windows[kFollowedSlots];
      const int n = RegisteredToolWindows(windows, kFollowedSlots);
      const bool keepInWorkArea = !PalettesOffScreen.Get();
      for (int i = 0; i < n; ++i)
        if (::IsWindow(windows[i])) MoveToolWindowBy(windows[i], dx, dy, keepInWorkArea);
    }
  }
  last_ = POINT{r.left, r.top};
}
