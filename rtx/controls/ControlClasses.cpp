#include "rtx/controls/ControlClasses.h"

#include "rtx/controls/LatticeList.h"
#include "rtx/controls/RSlider.h"

void RegisterControlClasses(HINSTANCE module) {
  RegisterSliderClasses(module);
  RegisterLatticeListClass(module);
  WNDCLASSA wc{};
  if (!::GetClassInfoA(module, "RGrayFrame", &wc)) RegisterGrayFrameClass(module);
}
