// TListWindow2: a report-view list whose columns come from a table and whose row styles are
// taken only where the common controls have them. Common controls older than 4.70 keep a
// wrong width for a first column inserted at its full width and know no extended styles, so
// there the first column goes in narrower and is widened afterwards, and the styles are left
// out. The caller says which controls it runs on.
#pragma once
#include <windows.h>

#include "platform/classlib/TListWindow.h"

class TListWindow2 : public TListWindow {
 public:
  TListWindow2(TWindow* parent, int id, int x, int y, int w, int h, TModule* module = nullptr)
      : TWindow(parent, nullptr, module), TListWindow(parent, id, x, y, w, h, module) {}
  TListWindow2(TWindow* parent, int resourceId, TModule* module = nullptr)
      : TWindow(parent, nullptr, module), TListWindow(parent, resourceId, module) {}

  struct Column {
    const char* title;
    int width;
    int format;  // LVCFMT_LEFT, LVCFMT_RIGHT ...
  };
  // Replaces nothing: inserts the columns in order after any there are.
  void InsertColumns(const Column* columns, int count, bool oldControls);
  // Adds the extended styles (full-row select, header drag-and-drop ...) unless the
  // controls are old; answers whether they were set.
  bool AddRowStyles(DWORD styles, bool oldControls);
};
