// The built-in viewer area's two prepared layouts of the main window and the way back:
// enlarged (the album windows shrink to 133 pixels and the album tree to 100, so that the
// viewers get most of the window) and reduced (the viewer area shrinks to 29 pixels). The
// layout before the first switch is kept in the viewer settings block, so that restoring
// returns to it also after a restart.
#pragma once
#include <windows.h>

#include <cstdint>

class TWindow;

constexpr int kEnlargedAlbumHeight = 133;
constexpr int kEnlargedTreeSize = 100;
constexpr int kReducedViewerHeight = 29;

// The rectangles of one layout (in the frame's client coordinates) and what a
// transformation measured of them.
struct ViewerLayoutSnapshot {
  RECT viewer{};
  RECT albums{};
  RECT tree{};
  int32_t treePosition = 0;  // 0 left, 1 right, 2 top, 3 bottom
  int32_t albumHeight = 0;   // measured by enlarging or reducing
  int32_t treeSize = 0;
  int32_t measuredTreePosition = 0;
};

void EnlargeViewerLayout(ViewerLayoutSnapshot& s);
void ReduceViewerLayout(ViewerLayoutSnapshot& s);
// Back to the saved height split and, when the tree still sits where it sat, its size.
void RestoreViewerLayout(ViewerLayoutSnapshot& s, int32_t savedHeight, int32_t savedTreeSize,
                         int32_t savedTreePosition);

// What the layouts need of the program: the album tree pane and where it sits (none: the
// toggles do nothing).
struct ViewerLayoutHost {
  TWindow* (*treePane)() = nullptr;
  int (*treePosition)() = nullptr;
};
void SetViewerLayoutHost(const ViewerLayoutHost& host);

int ToggleBuiltInViewerEnlarged();
void ToggleBuiltInViewerReduced();
bool IsBuiltInViewerEnlarged();
bool IsBuiltInViewerReduced();
// Opening a collapsed area in a prepared layout applies that layout again; false when the
// layout is the normal one or cannot be measured.
bool ReapplyViewerLayout();
