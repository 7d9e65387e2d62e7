#include "rtx/controls/RControl.h"

#include "rtx/core/FrameworkSettings.h"

RControl::RControl(TWindow* parent, int resourceId, TModule* module)
    : TControl(parent, resourceId, module) {
  SetBkgndColor(ProgramWindowBackground());
}

RControl::RControl(TWindow* parent, int id, const char* title, int x, int y, int w, int h,
                   TModule* module)
    : TControl(parent, id, title, x, y, w, h, module) {
  SetBkgndColor(ProgramWindowBackground());
}
