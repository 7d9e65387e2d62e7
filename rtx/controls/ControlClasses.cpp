/*
 * Registers the window classes of the own controls in one call, so that dialog templates can name
 * them.
 */
#include "rtx/controls/ControlClasses.h"

#include "rtx/controls/AngleControl.h"
#include "rtx/controls/BmpIcon.h"
#include "rtx/controls/CanvasDialog.h"
#include "rtx/controls/LatticeList.h"
#include "rtx/controls/RSlider.h"
#include "rtx/controls/Selector.h"

void RegisterControlClasses(HINSTANCE module) {
  RegisterSliderClasses(module);
  RegisterLatticeListClass(module);
  RegisterSelectorClass(module);
  RegisterAngleControlClass(module);
  RegisterBmpIconClass(module);
  RegisterCanvasSampleClass(module);
  WNDCLASSA wc{};
  // Registering a name twice in one module fails, so an existing frame class is left alone.
  if (!::GetClassInfoA(module, "RGrayFrame", &wc)) RegisterGrayFrameClass(module);
}
