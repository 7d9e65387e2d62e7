// Coordinate mapping between output pixels, the composition plane, directions and photo
// pixels, and the two queries of the program's views.
#include "mosaro/engine/VkCore.h"

Vec2d CVkCore::CompositionToDirection(const Vec2d& p) const {
  return UnprojectPoint(method, p, compositionFocal);
}

Vec2d CVkCore::DirectionToComposition(const Vec2d& d) const {
  return ProjectDirection(method, d, compositionFocal);
}

// Inverse of CompositionToOutput. With left = -400 and scale 2, x = 100 gives (100 - 400) * 2 =
// -600, and back again -600 / 2 + 400 = 100.
Vec2d CVkCore::OutputToComposition(double x, double y) const {
  return Vec2d((x + outputPixelRect.left) * outputScale, (y + outputPixelRect.top) * outputScale);
}

Vec2d CVkCore::CompositionToOutput(const Vec2d& p) const {
  return Vec2d(p.x / outputScale - outputPixelRect.left, p.y / outputScale - outputPixelRect.top);
}

CPoint CVkCore::MapPoint(CKpic* photo, int x, int y) const {
  if (!photo) return CPoint(0, 0);
  return photo->DirectionToPixelPoint(PointToDirection(x, y));
}

// True when all four corners of a square on the composition fall on the photo. The margin widens
// the photo's rectangle, and a negative one narrows it.
BOOL CVkCore::HitTestPhoto(CKpic* photo, int x, int y, int size, int margin) const {
  if (!photo) return FALSE;
  CRect r = photo->size;
  r.InflateRect(margin, margin);
  // The far corners are the last points inside the square: size 10 at x = 100 tests 100 and 109.
  const CPoint corners[4] = {{x, y}, {x + size - 1, y}, {x + size - 1, y + size - 1}, {x, y + size - 1}};
  for (const CPoint& c : corners)
    if (!r.PtInRect(photo->DirectionToPixelPoint(PointToDirection(c.x, c.y)))) return FALSE;
  return TRUE;
}
