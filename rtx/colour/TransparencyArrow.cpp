/*
 * Gives the transparency dialog its direction control as a table of three functions: make, turn
 * and read. The dialog holds a plain TWindow, so turn and read cast down: another kind of window
 * is left alone and reads as 0.
 */
#include "rtx/colour/TransparencyArrow.h"

#include "rtx/colour/GradationOptions.h"
#include "rtx/raster/FillEngine.h"

namespace {

// The arrow field with a linear record of its own.
class TransparencyArrow : public GradArrowDir {
 public:
  // The base gets the address of options_ before that member is constructed, so the base
  // constructor may keep the pointer but not use what it points to.
  TransparencyArrow(TWindow* parent, int id, int x, int y) : GradArrowDir(&options_, parent, id, x, y) {
    options_.shape = kFillLinear;
    plainPreview = true;
  }
  void SetAngle(int32_t angle) {
    options_.angle = angle;
    if (HWindow) ::InvalidateRect(HWindow, nullptr, FALSE);
  }
  int32_t Angle() const { return options_.angle; }

 private:
  GradationOptionSet options_;
};

TWindow* MakeArrow(TWindow* dialog, int id, int x, int y) { return new TransparencyArrow(dialog, id, x, y); }
void SetArrowAngle(TWindow* control, int32_t angle) {
  if (auto* arrow = dynamic_cast<TransparencyArrow*>(control)) arrow->SetAngle(angle);
}
int32_t ArrowAngle(TWindow* control) {
  auto* arrow = dynamic_cast<TransparencyArrow*>(control);
  return arrow ? arrow->Angle() : 0;
}

const TransparencyDirection kArrow{MakeArrow, SetArrowAngle, ArrowAngle};

}  // namespace

const TransparencyDirection& TransparencyArrowDirection() { return kArrow; }
