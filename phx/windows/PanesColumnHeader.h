// The header control over an album pane's detail rows: one set of column titles per grid
// column, through which the user resizes, resets, reorders and sorts by the columns. The
// pane keeps the sets in line with the album's column layout; this control only chooses
// the cursor: the program's column cursor over a title, the control's own at a divider.
#pragma once
#include <windows.h>

#include "platform/classlib/TCommCtrl.h"

class PanesColumnHeader : public TColumnHeader {
 public:
  static constexpr int kId = 200;
  static constexpr int kTitleCursorId = 7;

  explicit PanesColumnHeader(TWindow* parent);

  LRESULT EvMouseMoveMsg(WPARAM wp, LPARAM lp);
  LRESULT EvSetCursor(WPARAM wp, LPARAM lp);

  // What the cursor over a client point is: the divider zone (the control decides), a
  // column title, or nothing beyond the last item.
  enum class Zone { kDivider, kTitle, kBeyond };
  Zone ZoneAt(POINT p) const;

 private:
  HCURSOR titleCursor_ = nullptr;

  DECLARE_RESPONSE_TABLE(PanesColumnHeader);
};
