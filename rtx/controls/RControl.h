// RControl: the base of the retouch program's own controls: a platform control made from
// a dialog control id or by position, painted on the program's background colour.
// RStatic: the program's static text, on the same background colour.
#pragma once
#include "platform/classlib/TControl.h"

class RControl : public TControl {
 public:
  RControl(TWindow* parent, int resourceId, TModule* module = nullptr);
  RControl(TWindow* parent, int id, const char* title, int x, int y, int w, int h,
           TModule* module = nullptr);
};

class RStatic : public TStatic {
 public:
  RStatic(TWindow* parent, int resourceId, UINT textLimit = 0, TModule* module = nullptr);
  RStatic(TWindow* parent, int id, const char* text, int x, int y, int w, int h, UINT textLimit = 0,
          TModule* module = nullptr);
};
