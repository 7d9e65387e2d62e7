/*
 * Puts controls on the program's background colour whichever way they are made, from a dialog
 * resource or by position. Each constructor hands its arguments to the platform class and then
 * sets the colour, which it gets from ProgramWindowBackground() once, at construction.
 */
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

RStatic::RStatic(TWindow* parent, int resourceId, UINT textLimit, TModule* module)
    : TStatic(parent, resourceId, textLimit, module) {
  SetBkgndColor(ProgramWindowBackground());
}

RStatic::RStatic(TWindow* parent, int id, const char* text, int x, int y, int w, int h, UINT textLimit,
                 TModule* module)
    : TStatic(parent, id, text, x, y, w, h, textLimit, module) {
  SetBkgndColor(ProgramWindowBackground());
}
