/*
 * Turns measured sizes into part rectangles and scroll values by plain arithmetic, touching no
 * window. Each strip is cut from the client's bottom or right edge and split between item bar and
 * scroll bar; the view frame gets what strips, margins and rulers leave.
 */
#include "framework/PaneGeometry.h"

#include <algorithm>

RECT PanePartRect(int part, const PaneMetrics& m) {
  RECT r = m.client;
  switch (part) {
    case kPaneHScroll:
    case kPaneHItems: {
      r.top = r.bottom - m.hScrollHeight;
      // The extra pixel makes the two strips overlap: with a client 600 wide and 17-pixel bars
      // this one ends at 584 and the vertical one starts at 583.
      r.right += 1 - m.vScrollWidth;
      const int most = std::max<int>(r.left, r.right - 3 * m.hArrowWidth);
      const int split = r.left + std::min(m.hItemsWidth, most);
      if (part == kPaneHItems) r.right = split; else r.left = split;
      return r;
    }
    case kPaneVScroll:
    case kPaneVItems: {
      r.left = r.right - m.vScrollWidth;
      r.bottom += 1 - m.hScrollHeight;
      const int split = r.top + m.vItemsHeight;
      if (part == kPaneVItems) r.bottom = split; else r.top = split;
      return r;
    }
    case kPaneFrame: {
      if (m.rulers) {
        r.left += 16;
        r.top += 16;
      }
      r.left += 5;
      r.top += 5;
      r.right -= m.vScrollWidth + 5;
      r.bottom -= m.hScrollHeight + 5;
      if (!m.haveView) return r;
      const int spareX = (r.right - r.left) - m.view.cx;
      if (spareX > 0) {
        if (m.centring) r.left += (m.maximised && spareX > 70) ? 70 : spareX / 2;
        r.right = r.left + m.view.cx;
      }
      const int spareY = (r.bottom - r.top) - m.view.cy;
      if (spareY > 0) {
        if (m.centring) r.top += spareY / 2;
        r.bottom = r.top + m.view.cy;
      }
      return r;
    }
    default:
      return r;
  }
}

ScrollAxis ScrollAxisFor(int frameExtent, int viewExtent, int viewPos) {
  ScrollAxis a;
  if (frameExtent == viewExtent) return a;
  a.min = 0;
  a.max = viewExtent - 1;
  a.page = frameExtent;
  a.pos = -viewPos;
  a.enabled = viewExtent > frameExtent;
  return a;
}

int ClampScrollPos(int wanted, int min, int max, int page) {
  const int top = max - (page > 0 ? page - 1 : 0);
  int pos = std::min(wanted, top);
  // The lower bound is applied last, so min wins when a page larger than the range pushes top
  // below it.
  return std::max(pos, min);
}

int AutoScrollStep(int c, int low, int high, int lineStep, int pageStep) {
  if (c < low) {
    const int e = low - c;
    // Distance counts in whole tens: 25 pixels out gives two line steps, while 3 pixels gives none
    // and is raised to one. std::clamp needs lineStep to be no larger than pageStep.
    return -std::clamp((e / 10) * lineStep, lineStep, pageStep);
  }
  if (c >= high) {
    // The coordinate high is already outside, so it counts as one pixel.
    const int e = c - (high - 1);
    return std::clamp((e / 10) * lineStep, lineStep, pageStep);
  }
  return 0;
}
