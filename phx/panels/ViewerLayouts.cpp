/*
 * Switches the main window between its normal, enlarged (mode 1) and reduced (mode 2) layouts.
 * Take measures the live windows into a snapshot, a pure rectangle function transforms it, and
 * Apply puts the resulting sizes back on the windows. The mode and the normal layout's sizes live
 * in the shared viewer settings block. The host must be set first, since without the tree pane
 * nothing can be measured.
 */
#include "phx/panels/ViewerLayouts.h"

#include "phx/panels/PhxBuiltInView.h"
#include "platform/classlib/TDecoratedFrame.h"

namespace {

ViewerLayoutHost gHost;

int Height(const RECT& r) { return r.bottom - r.top; }
int Width(const RECT& r) { return r.right - r.left; }
bool Sideways(int position) { return position == 0 || position == 1; }

RECT InFrame(HWND window, HWND frameClient) {
  // Both corners are converted in one call, as a RECT is laid out like two points.
  RECT r{};
  ::GetWindowRect(window, &r);
  ::MapWindowPoints(nullptr, frameClient, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

struct Live {
  PhxBuiltInView* view;
  TDecoratedFrame* frame;
  TWindow* albums;
  TWindow* tree;
};

bool Take(Live& live, ViewerLayoutSnapshot& s) {
  live.view = GetBuiltInView();
  // The viewer must sit directly in a decorated frame; with another parent the cast gives null and
  // the measurement fails.
  live.frame = live.view ? dynamic_cast<TDecoratedFrame*>(TWindow::GetWindowPtr(::GetParent(live.view->HWindow))) : nullptr;
  live.albums = live.frame ? live.frame->GetClientWindow() : nullptr;
  live.tree = gHost.treePane ? gHost.treePane() : nullptr;
  if (!live.frame || !live.albums || !live.albums->HWindow || !live.tree || !live.tree->HWindow) return false;
  const HWND f = live.frame->HWindow;
  s.viewer = InFrame(live.view->HWindow, f);
  s.albums = InFrame(live.albums->HWindow, f);
  s.tree = InFrame(live.tree->HWindow, f);
  s.treePosition = gHost.treePosition ? gHost.treePosition() : 0;
  return true;
}

void Apply(const Live& live, const ViewerLayoutSnapshot& s) {
  // Only sizes are set here. The positions, and the space left for the album windows, come from
  // the frame's Layout call, which therefore has to follow the resizing.
  const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS | SWP_NOMOVE;
  ::SetWindowPos(live.tree->HWindow, nullptr, 0, 0, Width(s.tree), Height(s.tree), flags);
  ::SetWindowPos(live.view->HWindow, nullptr, 0, 0, Width(s.viewer), Height(s.viewer) < 0 ? 0 : Height(s.viewer), flags);
  ::InvalidateRect(live.tree->HWindow, nullptr, TRUE);
  ::InvalidateRect(live.view->HWindow, nullptr, TRUE);
  live.frame->Layout();
  ::InvalidateRect(live.frame->HWindow, nullptr, TRUE);
}

void Toggle(int mode, void (*transform)(ViewerLayoutSnapshot&)) {
  Live live;
  ViewerLayoutSnapshot s;
  if (!Take(live, s)) return;
  ViewerSettingsBlock& b = GetViewerSettingsBlock();
  // The same command given twice returns to the saved layout, and the mode goes back to 0.
  if (b.layoutMode == mode) {
    RestoreViewerLayout(s, b.savedAlbumHeight, b.savedTreeSize, b.savedTreePosition);
    Apply(live, s);
    b.layoutMode = 0;
    return;
  }
  transform(s);
  Apply(live, s);
  // Switching from one layout straight to the other keeps what was saved before the first.
  if (b.layoutMode == 0) {
    b.savedAlbumHeight = s.albumHeight;
    b.savedTreeSize = s.treeSize;
    b.savedTreePosition = s.measuredTreePosition;
  }
  b.layoutMode = mode;
}

}  // namespace

// With albums 400 high the viewer's top moves up by 267, leaving 133. A left tree 180 wide has an
// excess of 80, which its right edge gives up to the viewer's left edge.
void EnlargeViewerLayout(ViewerLayoutSnapshot& s) {
  const int h = Height(s.albums);
  s.albumHeight = h;
  if (h > kEnlargedAlbumHeight) s.viewer.top -= h - kEnlargedAlbumHeight;
  s.measuredTreePosition = s.treePosition;
  const int size = Sideways(s.treePosition) ? Width(s.tree) : Height(s.tree);
  // Recorded before the early return, so that a tree of 100 or less, which is not shrunk, can be
  // restored too.
  s.treeSize = size;
  const int excess = size - kEnlargedTreeSize;
  if (excess <= 0) return;
  switch (s.treePosition) {
    case 0:
      s.viewer.left -= excess;
      s.tree.right -= excess;
      break;
    case 1:
      s.viewer.right += excess;
      s.tree.left += excess;
      break;
    case 2:
      s.viewer.top -= excess;
      s.tree.bottom -= excess;
      break;
    default:
      s.viewer.bottom += excess;
      s.tree.top += excess;
      break;
  }
}

void ReduceViewerLayout(ViewerLayoutSnapshot& s) {
  s.albumHeight = Height(s.albums);
  // The bottom edge stays fixed: a viewer from 400 to 550 starts at 521 afterwards, and the albums
  // grow down to that line.
  s.viewer.top = s.viewer.bottom - kReducedViewerHeight;
  s.albums.bottom = s.viewer.top;
  s.measuredTreePosition = s.treePosition;
  s.treeSize = Sideways(s.treePosition) ? Width(s.tree) : Height(s.tree);
}

void RestoreViewerLayout(ViewerLayoutSnapshot& s, int32_t savedHeight, int32_t savedSize, int32_t savedPosition) {
  // A size measured as a width means nothing as a height, so a tree that has moved keeps its
  // present size and only the height split is restored.
  const bool samePlace = s.treePosition == savedPosition;
  if (samePlace) {
    switch (s.treePosition) {
      case 0:
        s.tree.right = s.tree.left + savedSize;
        s.viewer.left = s.tree.right;
        break;
      case 1:
        s.tree.left = s.tree.right - savedSize;
        s.viewer.right = s.tree.left;
        break;
      case 2: {
        // A top tree from 0 to 100 with a saved size of 180 gives a shift of 80, and the albums
        // move down whole.
        const int shift = s.tree.top + savedSize - s.tree.bottom;
        s.tree.bottom += shift;
        s.albums.top += shift;
        s.albums.bottom += shift;
        break;
      }
      default:
        s.tree.top = s.tree.bottom - savedSize;
        s.viewer.bottom = s.tree.top;
        break;
    }
  }
  // Must follow the switch, which may have moved the albums' top: from 180 with a saved height of
  // 400 the viewer starts at 580.
  s.albums.bottom = s.albums.top + savedHeight;
  s.viewer.top = s.albums.bottom;
}

void SetViewerLayoutHost(const ViewerLayoutHost& host) { gHost = host; }

int ToggleBuiltInViewerEnlarged() {
  Toggle(1, EnlargeViewerLayout);
  // Gives 1 after enlarging and 0 after restoring; if the windows could not be measured, the mode
  // is unchanged.
  return GetViewerSettingsBlock().layoutMode;
}

void ToggleBuiltInViewerReduced() { Toggle(2, ReduceViewerLayout); }

bool IsBuiltInViewerEnlarged() { return GetViewerSettingsBlock().layoutMode == 1; }
bool IsBuiltInViewerReduced() { return GetViewerSettingsBlock().layoutMode == 2; }

bool ReapplyViewerLayout() {
  const int mode = GetViewerSettingsBlock().layoutMode;
  if (mode != 1 && mode != 2) return false;
  Live live;
  ViewerLayoutSnapshot s;
  if (!Take(live, s)) return false;
  if (mode == 1)
    EnlargeViewerLayout(s);
  else
    ReduceViewerLayout(s);
  // The saved sizes are not touched here, so a later toggle still returns to the normal layout.
  Apply(live, s);
  return true;
}
