// The output-area control: the output stage's picture window with the output frame drawn
// over the composition. The frame's outline carries eight resize handles and four rotation
// handles, the composition's axes run through its origin, and a light veil lies over what
// is left out. Dragging a handle resizes the frame, its border moves it, a rotation handle
// turns the whole layout about the origin and an axis moves the origin.
#pragma once
#include <windows.h>

#include "mosaro/app/CMosaroPictWnd.h"

namespace mosaro {

class CMosaroAreaWnd : public CMosaroPictWnd {
 public:
  CMosaroAreaWnd(TWindow* parent, int id) : CMosaroPictWnd(parent, id) {}
  const char* GetClassName() override { return "MosaroAreaWnd"; }

  // Idle steps on entering the stage: the base's off-screen picture, then (after the
  // pending composition) the picture fitted and the frame's parts forgotten.
  bool InitArea();
  bool JustInitialised() const { return justInitialised_; }
  void AfterInit();
  // The frame's composition rectangle in window coordinates.
  RECT AreaToWindow(const RECT& frame) const;
  // The part's hit rectangle as last painted (window coordinates; empty before).
  const RECT& PartRect(int part) const { return parts_[part]; }
  int ActivePart() const { return activePart_; }

 protected:
  void DrawOverlay(HDC dc, const RECT& area) override;
  void ButtonDown(POINT p) override;
  void MouseMove(POINT p, bool held) override;
  void ButtonUp(POINT p) override;

 private:
  bool justInitialised_ = false;
  RECT parts_[kFrameParts] = {};
  int activePart_ = kPartNone;
  POINT dragOffset_ = {0, 0};
  POINT originOffset_ = {0, 0};
  double rotation_ = 0, startAngle_ = 0;
  void DrawHandles(HDC dc, const RECT& w);
  void DrawRotationPreview(HDC dc, const RECT& area);
  void EndAxisOrRotation(POINT p);
};

}  // namespace mosaro
