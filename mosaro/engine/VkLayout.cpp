// Layout operations on the whole layout: re-fits from the marks, turning the layout and
// moving its origin, the composition bounds, photo rectangles and outlines, and cancelling,
// unfixing or clearing placements.
#include <cmath>

#include "mosaro/engine/VkCore.h"

using namespace vk;

int CVkCore::RotateLayout(CPoint point, double angle) { return RotateOrMove(point, angle, true); }

int CVkCore::MoveOrigin(CPoint point, double angle) { return RotateOrMove(point, angle, false); }

// Plants an origin mark on the reference photo in the direction under the point, then places the
// reference from it and refits the photos behind it. Returns 1 with nothing changed when point and
// angle are both zero, and 0 when no photo is fixed, the reference is not placed or the point
// cannot be mapped. A point of (0, 0) means no new origin, so a pure turn keeps the present origin
// mark.
int CVkCore::RotateOrMove(CPoint point, double angle, bool rotate) {
  if (point == CPoint(0, 0) && angle == 0) return 1;
  if (fixedCount <= 0) {
    Status("@@@ レイアウトの確定している原画はありません。");
    return 0;
  }
  CKpic* ref = GetReferencePhoto();
  if (!ref || ref->layoutState <= 0) return 0;
  if (point != CPoint(0, 0)) {
    Vec2d d = PointToDirection(point.x, point.y);
    if (!ref->SeesDirection(d))
      Message(rotate ? "@@@ 指定された位置は基準となる原画の範囲の外になっています。\n希望の位置を含んだ原画を基準の原画としてレイアウトし直してください。"
                     : "@@@ 指定された位置は基準となる原画の範囲の外になっています。\nなるべく、希望の位置を含んだ原画を基準の原画としてレイアウトすることをおすすめします。");
    if (d == InvalidDirection()) return 0;
    Vec2d p = ref->DirectionToImagePoint(d);
    if (p == InvalidPhotoPoint()) return 0;
    // The old origin mark goes first, so that the new one does not stand beside it when the
    // reference is placed.
    int old = ref->FindOriginMark();
    if (old >= 0) DeleteMarkPair(ref, old);
    MarkRecord m;
    m.key = kOriginKey;
    m.link = -4;
    m.state = 1;
    m.pos = ref->ImagePointToPixel(p);
    m.imagePoint = p;
    int slot = ref->FreeMarkSlot();
    ref->marks[slot] = m;
    ref->marks[slot].rayAngle = RayAngle(p, ref->focal);
    ref->marks[slot].rayBearing = PlaneBearing2Pi(p.x, p.y);
  }
  ref->roll -= angle;
  // Both branches refit from the reference; a turn lets the bounds follow, while RefitAll puts the
  // old bounds back.
  if (rotate) RefitFrom(CString());
  else RefitAll();
  return 1;
}

void CVkCore::ReferenceFit(CKpic* ref) {
  ApplyLensModel(ref);
  ref->UpdateMarkImagePoints();
  ref->PlaceFromOriginMark();
  ref->UpdateMarkGeometry();
}

// Links are refreshed first, because the fit works on partner directions that may have changed
// since the last one. An error of kNoValue or more means no fit was found, and the marks' geometry
// is then left as it was.
void CVkCore::FitNonReference(CKpic* p, double* error) {
  RefreshLinks(p);
  ApplyLensModel(p);
  p->UpdateMarkImagePoints();
  if (perPhotoFocal == 1) {
    p->EstimateFocal();
  } else {
    p->focal = compositionFocal;
  }
  *error = p->FitFromMarkPairs();
  if (*error < kNoValue) p->UpdateMarkGeometry();
}

void CVkCore::FitLayout(double f) {
  if (Cancelled() || photos.IsEmpty()) return;
  CKpic* ref = GetReferencePhoto();
  // A value under 100 is not taken as a focal length: the reference's own one then becomes the
  // composition's.
  if (f >= 100.0) {
    compositionFocal = f;
    ref->focal = f;
  } else {
    compositionFocal = ref->focal;
  }
  ReferenceFit(ref);
  // The reference must reach state 3 before the others are fitted, since FindLinkedPartner passes
  // over photos below 3.
  if (ref->layoutState > 0) ref->layoutState = 3;
  int i = 0;
  ForEachPhoto(photos, [&](CKpic* p) {
    if (i++ == 0 || p->layoutState <= 0) return;
    double e;
    FitNonReference(p, &e);
    if (e >= kNoValue) return;
    // A looser fit does not raise the state: a tentative photo with residual 15 stays at 2, so
    // later photos find no partner on it.
    if (p->residual <= 12.0) {
      p->UpdateMarkGeometry();
      p->layoutState = 3;
    }
  });
  SortFixedFirst();
  UpdateBounds();
  engineState = 6;
  SetModifiedFlag(TRUE);
}

// With a path, refits just the photos behind that one; an empty or unknown path, or that of the
// last photo, refits everything from the reference. With five photos, a path at index 2 starts at
// 3, while one at index 4 leaves start at -1 and so takes the full route.
void CVkCore::RefitFrom(const CString& path) {
  int start = -1;
  if (!path.IsEmpty()) {
    int i = FindPhoto(path);
    if (i >= 0 && i < photos.GetCount() - 1) start = i + 1;
  }
  if (start < 0) {
    CKpic* ref = GetReferencePhoto();
    if (!ref || ref->layoutState < 1) return;
    ref->focal = compositionFocal;
    ReferenceFit(ref);
    start = 1;
  }
  for (int i = start; i < photos.GetCount(); ++i) {
    CKpic* p = GetPhotoAt(i);
    if (p->layoutState < 1) continue;
    double e;
    FitNonReference(p, &e);
    // Later photos may hang on this one through their marks, so the first failed fit ends the run
    // and they keep their placement.
    if (e >= kNoValue) break;
  }
  UpdateBounds();
  SetModifiedFlag(TRUE);
}

void CVkCore::RefitAll() {
  CRect keep = bounds;
  RefitFrom(CString());
  bounds = keep;  // the bounds follow at the next UpdateBounds
}

void CVkCore::UpdateBounds() {
  CRect old = bounds;
  // Starting again from this minimum lets the bounds shrink, which ExtendBounds cannot do, and
  // gives an empty layout a usable area.
  bounds = CRect(-400, -300, 400, 300);
  ForEachPhoto(photos, [&](CKpic* p) {
    if (p->layoutState > 0) bounds.UnionRect(bounds, GetPhotoRect(p));
  });
  if (bounds != old) UpdateViews(nullptr, 97, nullptr);
}

void CVkCore::ExtendBounds(CKpic* photo) {
  if (!photo) return;
  bounds.UnionRect(bounds, GetPhotoRect(photo));
  UpdateViews(nullptr, 97, nullptr);
}

CRect CVkCore::GetPhotoRect(CKpic* p) {
  if (!p) return CRect();
  const CRect& s = p->size;
  int w4 = s.Width() / 4, h4 = s.Height() / 4;
  auto map = [&](int x, int y) { return DirectionToPoint(p->PixelPosToDirection(Vec2d(x, y))); };
  CPoint c = map((s.left + s.right) / 2, (s.top + s.bottom) / 2);
  CRect r(c.x, c.y, c.x, c.y);
  // Projected edges may be curved, so corners alone would not do. The steps are staggered to give
  // 16 border points without repeats: for a width of 1000 the top edge is taken at 0, 250, 500 and
  // 750, the bottom edge at 250, 500, 750 and 1000.
  for (int i = 0; i < 4; ++i) {
    IncludePoint(r, map(s.left + i * w4, s.top));
    IncludePoint(r, map(s.left + (i + 1) * w4, s.bottom));
    IncludePoint(r, map(s.left, s.top + (i + 1) * h4));
    IncludePoint(r, map(s.right, s.top + i * h4));
  }
  r &= CRect(-6000, -6000, 6000, 6000);
  if (method == 11) {
    // The limit grows with the focal length between fixed ends: 50 gives 86.6, raised to 100, and
    // 4000 gives 6928, cut to 6000.
    int b = (int)Clamp(1.732 * compositionFocal, 100.0, 6000.0);
    r &= CRect(-b, -b, b, b);
  }
  return r;
}

CRect CVkCore::ProjectOutline(CKpic* view, CKpic* p) {
  if (!view || !p) return CRect();
  const CRect& s = p->size;
  auto map = [&](int x, int y) { return view->DirectionToPixelPoint(p->PixelPosToDirection(Vec2d(x, y))); };
  CPoint c = map(s.Width() / 2, s.Height() / 2);
  CRect r(c.x, c.y, c.x, c.y);
  IncludePoint(r, map(s.left, s.top));
  IncludePoint(r, map(s.left, s.bottom));
  IncludePoint(r, map(s.right, s.bottom));
  IncludePoint(r, map(s.right, s.top));
  return r & view->size;
}

void CVkCore::CancelAllLayouts() {
  ForEachPhoto(photos, [&](CKpic* p) {
    UnplacePhoto(p);
    // UnplacePhoto leaves the exclusion alone, so it is cleared here.
    p->exclusion = 0;
  });
  SortFixedFirst();
  if (callback) {
    callback->SetCurrentPhoto(CString());
    callback->SetLayoutState(0);
  }
  compositionFocal = 1000.0;
  fixedCount = 0;
  distortion = -0.02;
  engineState = 8;
  SetModifiedFlag(TRUE);
}

// Fixed photos fall back to state 2 but keep their angles and marks; states 0 and 1 stay as they
// are.
void CVkCore::UnfixAll() {
  ForEachPhoto(photos, [&](CKpic* p) {
    if (p->layoutState > 1) p->layoutState = 2;
  });
  if (callback) {
    callback->SetCurrentPhoto(CString());
    callback->SetLayoutState(0);
  }
  fixedCount = 0;
  engineState = 8;
  SetModifiedFlag(TRUE);
  UpdateViews(nullptr, 41, nullptr);
}

// Lowers the photo and those behind it in the list, because later photos take their links from
// earlier ones.
void CVkCore::UnfixFrom(CKpic* photo) {
  if (!photo) return;
  bool on = false;
  ForEachPhoto(photos, [&](CKpic* p) {
    if (p == photo) on = true;
    if (on && p->layoutState > 1) p->layoutState = 2;
  });
  SortFixedFirst();
  engineState = 8;
  SetModifiedFlag(TRUE);
  // The hint object is the photo's path, handed as the photo's own object.
  UpdateViews(nullptr, 103, photo);
}

void CVkCore::ClearTentative() {
  ForEachPhoto(photos, [&](CKpic* p) {
    if (p->layoutState == 2) p->layoutState = 0;
  });
  SortFixedFirst();
  UpdateViews(nullptr, 83, nullptr);
}
