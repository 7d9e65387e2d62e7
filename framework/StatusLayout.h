// How the status bar divides its width between its parts, as plain arithmetic: the
// embedded bar at the left, the guidance part in the middle taking what is left, the fixed
// fields aligned to the right, and room kept for the size grip unless the frame is
// maximised.
#pragma once
#include <windows.h>

#include <vector>

struct StatusLayoutInput {
  int hBorder = 0, vBorder = 0, gap = 0;  // SB_GETBORDERS
  int clientWidth = 0, clientHeight = 0;
  bool frameMaximised = false;
  int barWidth = 0;            // embedded bar shown at the left (0 when none)
  std::vector<int> widths;     // the parts' widths in index order
};

// Room for the parts: client width less the border and the size grip's square.
int StatusRoom(const StatusLayoutInput& in);

// The retouch program's layout: part 0 holds the embedded bar, part 1 the guidance text,
// parts 2.. are right-aligned fields.
std::vector<int> LayoutStatusParts(const StatusLayoutInput& in);

// The album program's layout: parts 0 and 1 empty, part 2 the selection-mode bar
// (barWidth), part 3 the guidance text, parts 4.. right-aligned fields.
std::vector<int> LayoutAlbumStatusParts(const StatusLayoutInput& in);

// The album program's progress mode: part 0 the progress text, part 1 the gauge to the
// end of the room; the later parts get no width.
std::vector<int> LayoutAlbumProgressParts(const StatusLayoutInput& in);

// Where the album program's status bar draws its texts when it paints itself with a window
// design: each text in its rectangle (from vBorder + 1 below the top to one past the bottom),
// with a sunken frame for the framed parts. In the progress mode only part 0 (the gauge
// paints itself); otherwise the right-aligned fields from the last down to part 4 while
// room is left, each one framed when it has text, and part 3 unframed in what remains
// between the selection-mode bar and the fields.
struct StatusPaintText {
  int part;
  RECT rect;
  bool framed;
};
std::vector<StatusPaintText> PlanAlbumStatusPaint(const StatusLayoutInput& in, const RECT& client,
                                                  bool progress, const std::vector<bool>& hasText);
