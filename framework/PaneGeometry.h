// The pane's layout and scrolling as arithmetic: where each part goes (scroll bars, item
// bars, the view frame), the scroll-bar ranges that follow from frame and view, clamping of
// a scroll position and the step of automatic scrolling at the cursor.
#pragma once
#include <windows.h>

// Part identifiers of the pane (also the child ids of its windows).
enum PanePart {
  kPaneHScroll = 100,
  kPaneHItems = 101,
  kPaneVScroll = 200,
  kPaneVItems = 201,
  kPaneFrame = 300,
};

struct PaneMetrics {
  RECT client{};                // the pane's client rectangle
  int hScrollHeight = 0;        // height of a horizontal scroll bar
  int vScrollWidth = 0;         // width of a vertical scroll bar
  int hArrowWidth = 0;          // width of a horizontal scroll-bar arrow
  int hItemsWidth = 0;          // sum of the horizontal item bar's gadget widths
  int vItemsHeight = 0;         // sum of the vertical item bar's gadget heights
  bool rulers = false;          // rulers shown
  bool centring = false;        // a view smaller than the frame is centred
  bool maximised = false;       // the document window is maximised
  bool haveView = false;        // frame and view exist
  SIZE view{};                  // the view's size
};

RECT PanePartRect(int part, const PaneMetrics& m);

struct ScrollAxis {
  int min = 0, max = 0, page = 0, pos = 0;
  bool enabled = false;
};

// frame extent F, view extent V, the view's position p (0 or negative) inside the frame.
ScrollAxis ScrollAxisFor(int frameExtent, int viewExtent, int viewPos);

// A wanted scroll position kept inside the bar's range.
int ClampScrollPos(int wanted, int min, int max, int page);

// The change of one axis while the cursor (at c) is outside [low, high) during a drag.
int AutoScrollStep(int c, int low, int high, int lineStep, int pageStep);
