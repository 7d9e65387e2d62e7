// The floating tool windows keep their place beside the main frame when the user drags the
// frame by its caption: the open ones move with it, and so do the remembered positions of
// the closed ones. Moves made by the keyboard or by the program leave them where they are.
#pragma once
#include <windows.h>

#include <cstdint>

class FrameFollow {
 public:
  // The frame's position now, the start of the next movement.
  void Remember(HWND frame);
  // A press on the caption (WM_NCLBUTTONDOWN with HTCAPTION) starts a user's drag; a double
  // click on it or a release ends the press.
  void CaptionPressed() { state_ |= kCaptionDrag; }
  void CaptionReleased() { state_ &= (uint8_t)~kCaptionDrag; }
  void EnterSizeMove() { state_ |= kInMoveLoop; }
  bool InMoveLoop() const { return (state_ & kInMoveLoop) != 0; }
  // After a move loop, or a move outside one: when the move was a caption drag, shifts the
  // remembered positions with positive coordinates and moves every open tool window by the
  // frame's movement; then remembers the new position.
  void Follow(HWND frame);

 private:
  enum : uint8_t { kInMoveLoop = 0x01, kCaptionDrag = 0x02 };
  uint8_t state_ = 0;
  POINT last_{0, 0};
};
