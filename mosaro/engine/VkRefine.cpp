// Refinement of the whole layout: marks re-matched at finer scales, the composition focal
// length searched for the least mean residual, each photo's worst marks re-checked, and
// the shared lens distortion searched; also the per-photo lens set-up and the engine's
// idle-time work.
#include <cmath>

#include "mosaro/engine/VkCore.h"

using namespace vk;

// Improves a placed layout by alternating mark matching with searches for the least mean residual.
// Refine runs the steps in a fixed order, and each starts from the marks, photo positions and
// compositionFocal that the one before left behind. The error functions have side effects:
// LayoutError and SharedFocalError refit the fixed photos after the first for the value they try,
// so a search that succeeds ends with an evaluation at its chosen value. A cancel makes the later
// steps return early. ExamineImages stands apart and does a small piece of loading, feature
// evaluation or layout improvement at a time.
int CVkCore::Refine() {
  Status("合成位置を再調整しています。");
  for (int i = 0; i <= 6; ++i) counters[i] = 0;
  // PollProgress forms positions of at most 20734, so 20735 matches none of them and the first
  // position is not dropped as a repeat.
  lastPosition = 20735;
  if (callback)
    callback->BeginProgress("合成位置を再調整しています。\nしばらくお待ちください。", "念入り調整を中止しますか",
                            "合成位置の再調整には、しばらく時間がかかります。\n引き続き、合成位置の再調整を続けますか？",
                            CString());
  int b = CountLinkedAfterReference();
  counters[0] = counters[1] = counters[3] = b;
  counters[2] = 6;
  counters[4] = 18;
  counters[7] = counters[8] = 0;
  PollProgress();
  // A completed run leaves state 10, so a repeated run skips the coarse pass and matches at the
  // fine scale with a wider window. A cancelled run leaves 9 and starts coarse again.
  if (engineState != 10) {
    counters[7] = 0;
    lastPosition = 20734;
    RefineMarksOfFixed(1.0, 4);
    counters[0] = counters[7] = 0;
    lastPosition = 20734;
    RefineMarksOfFixed(0.25, 4);
  } else {
    counters[0] = counters[7] = 0;
    RefineMarksOfFixed(0.25, 8);
  }
  counters[1] = 0;
  counters[2] = counters[7] = 0;
  lastPosition = 20734;
  SearchFocalLength();
  counters[7] = 0;
  lastPosition = 20734;
  RecheckAllMarks();
  // Large photos: the tie points settled between pixels, where the matching above moves
  // them by whole samples, and the focal length searched again on them.
  if (IsLargePhoto(GetReferencePhoto()) && !Cancelled()) {
    MatchMarksFineOfFixed();
    counters[7] = 0;
    lastPosition = 20734;
    SearchFocalLength();
  }
  counters[3] = counters[4] = counters[7] = 0;
  lastPosition = 20734;
  SearchLensCoefficient();
  counters[7] = 0;
  if (callback) callback->EndProgress();
  Status("合成位置の再調整が完了しました。");
  engineState = Cancelled() ? 9 : 10;
  SetModifiedFlag(TRUE);
  return 1;
}

void CVkCore::RefineMarks(CKpic* p, double scale, int window) {
  if (Cancelled() || !p || p->layoutState <= 0 || p->exclusion < -1) return;
  int n = p->GetMarkCount();
  for (int i = 0; i < n && !Cancelled(); ++i) {
    const MarkRecord& m = p->marks[i];
    // Links 0 and -4 are passed over, while a mark that RecheckMarks set to -1 is tried again.
    if (m.state == 0 || m.link == 0 || m.link == -4) continue;
    MatchMark(p, i, scale, window);
    counters[7] -= 1;
  }
  p->UpdateMarkGeometry();
}

void CVkCore::RefineMarksOfFixed(double scale, int window) {
  if (Cancelled()) return;
  POSITION pos = photos.GetHeadPosition();
  while (pos && !Cancelled()) {
    CKpic* p = static_cast<CKpic*>(photos.GetNext(pos));
    if (p->layoutState > 2) RefineMarks(p, scale, window);
  }
}

void CVkCore::RecheckMarks(CKpic* p) {
  if (Cancelled() || !p || p->layoutState == 0 || p->exclusion <= -2) return;
  RefreshLinks(p);
  RefitPhoto(p);
  RefineMarks(p, 0.25, 2);
  RefitPhoto(p);
  // The residual before the loop stays the yardstick for each round; it is not lowered when a
  // round improves the fit.
  double r0 = p->residual;
  int n = p->GetMarkCount(), last = -1;
  for (int k = 0; k < n; ++k) {
    int c, w;
    double e;
    p->WorstMark(&c, &w, &e);
    // Tested before marks[w] is read, so an index of 48 or more ends the loop without touching the
    // array.
    if (w >= 48) break;
    // Turns the angular error into pixels: 0.002 at a focal length of 1500 is 3.0. The loop ends
    // when the same mark comes up twice running, or when the worst mark is a matched one with an
    // error under 3 pixels or under r0.
    e *= compositionFocal;
    if (w == last || c <= 2) break;
    if (p->marks[w].link >= 3 && (e < 3.0 || e < r0)) break;
    int r = RematchMark(p, w);
    if (Cancelled()) break;
    if (r == 3) {
      p->marks[w].link = 3;
      p->SetMarkRay(w);
      RefitPhoto(p);
      // A re-matched mark stays only if the photo fits no worse than before the loop; otherwise it
      // is set to -1 and the photo is fitted again.
      if (p->residual > r0) {
        p->marks[w].link = -1;
        RefitPhoto(p);
      }
    } else {
      p->marks[w].link = -1;
      RefitPhoto(p);
    }
    last = w;
  }
}

void CVkCore::RecheckAllMarks() {
  if (Cancelled()) return;
  int i = 0;
  POSITION pos = photos.GetHeadPosition();
  while (pos && !Cancelled()) {
    CKpic* p = static_cast<CKpic*>(photos.GetNext(pos));
    // The increment stands first so that the count rises for each photo, whichever test skips it.
    if (i++ == 0 || p->layoutState == 0 || p->exclusion == -2) continue;
    RecheckMarks(p);
  }
}

// Returns 3 when a better match was found, 0 when the mark already lies within 1.5 pixels of its
// partner, and -4 when both attempts failed and the old position is back.
int CVkCore::RematchMark(CKpic* p, int w) {
  MarkRecord& m = p->marks[w];
  double d = ApproxAngularDistance(m.dir, m.partnerDir) * compositionFocal;
  if (d < 1.5) return 0;
  if (MatchMark(p, w, 2.0, 8) > -4 && MatchMark(p, w, 1.0, 4) > -4 && MatchMark(p, w, 0.5, 4) > -4)
    return 3;
  Vec2d remembered = p->marks[w].pos;
  // The second attempt starts where the partner's direction falls in this photo, not at the mark's
  // own position. It is accepted only if the distance ends up smaller than d.
  p->marks[w].pos = p->ImagePointToPixel(p->DirectionToImagePoint(p->marks[w].partnerDir));
  MatchMark(p, w, 1.0, 4);
  if (MatchMark(p, w, 0.5, 4) == 1) {
    p->SetMarkRay(w);
    p->marks[w].dir = p->ImagePointToDirection(p->marks[w].imagePoint);
    if (ApproxAngularDistance(p->marks[w].dir, p->marks[w].partnerDir) * compositionFocal < d) return 3;
  }
  p->marks[w].pos = remembered;
  p->marks[w].imagePoint = p->PixelToImagePoint(remembered);
  return -4;
}

// Returns the mean residual with the reference at focal length x: residuals of 0.4 and 0.8 give
// 0.6. The photos and compositionFocal stay at x afterwards. With no photo to measure it returns
// kNoValue.
double CVkCore::LayoutError(double x) {
  if (perPhotoFocal == 0) return SharedFocalError(x);
  if (Cancelled() || photos.IsEmpty()) return kNoValue;
  CKpic* ref = GetReferencePhoto();
  if (!ref) return kNoValue;
  ref->focal = x;
  compositionFocal = x;
  ref->PlaceFromOriginMark();
  ref->UpdateMarkGeometry();
  double sum = 0;
  int n = 0, i = 0;
  POSITION pos = photos.GetHeadPosition();
  while (pos) {
    CKpic* p = static_cast<CKpic*>(photos.GetNext(pos));
    if (i++ == 0 || p->layoutState <= 2) continue;
    RefreshLinks(p);
    RefitPhoto(p);
    sum += p->residual;
    ++n;
    // PollProgress returns 1 after a cancel, so the mean then covers just the photos reached so
    // far.
    if (PollProgress() == 1) break;
  }
  if (n == 0) return kNoValue;
  counters[7] -= 1;
  return sum / n;
}

double CVkCore::SharedFocalError(double x) {
  if (Cancelled() || photos.IsEmpty()) return kNoValue;
  CKpic* ref = GetReferencePhoto();
  if (!ref) return kNoValue;
  ref->focal = x;
  compositionFocal = x;
  ref->PlaceFromOriginMark();
  ref->UpdateMarkGeometry();
  double sum = 0;
  int n = 0, i = 0;
  POSITION pos = photos.GetHeadPosition();
  while (pos) {
    CKpic* p = static_cast<CKpic*>(photos.GetNext(pos));
    if (i++ == 0 || p->layoutState <= 2) continue;
    RefreshLinks(p);
    // Unlike LayoutError, each photo takes x itself and is fitted from its mark pairs, without
    // RefitPhoto.
    p->focal = x;
    p->UpdateMarkRays();
    p->FitFromMarkPairs();
    p->UpdateMarkGeometry();
    sum += p->residual;
    ++n;
    if (PollProgress() == 1) break;
  }
  return n == 0 ? kNoValue : sum / n;
}

// The focal search of both kinds; shared selects SharedFocalError and its endings.
static double SearchFocal(CVkCore* core, bool shared) {
  if (core->progressState == -1) return kNoValue;
  auto E = [&](double x) { return shared ? core->SharedFocalError(x) : core->LayoutError(x); };
  double start = core->compositionFocal, a = start;
  // The first step is a share of the focal length that grows with it: 0.0025 at 1000 gives 2.5,
  // and 0.0625 at 11000 gives 687.5.
  double r = a <= 1000 ? 0.0025 : (a <= 50000 ? (a - 1000) * 0.3 / 50000 + 0.0025 : 0.3);
  double l = a * r;
  const double kUnknown = -1;
  // Errors at a + l, a - l and a. The value -1 means not yet evaluated, so an error carried over
  // from the last move is not worked out twice.
  double ep = kUnknown, em = kUnknown, e0 = kUnknown, best = kNoValue;
  int n = 0;
  auto fail = [&]() {
    if (!shared) {
      core->RefitFrom(CString());
      return kNoValue;
    }
    return kNoValue;
  };
  for (int steps = 0;; ) {
    core->counters[7] = l < 0.0005 * a ? 0 : LogRatio10(l, 0.0005 * a);
    if (ep == kUnknown) best = std::min(best, ep = E(a + l));
    if (em == kUnknown) best = std::min(best, em = E(a - l));
    if (e0 == kUnknown) best = std::min(best, e0 = E(a));
    if (!shared && core->progressState == -1) {
      core->compositionFocal = start;
      return fail();
    }
    // The middle is no worse than either side, so the step is halved until it falls below 0.05 %
    // of a. From 1000 the step goes 2.5, 1.25, 0.625, 0.3125 and stops there, under 0.5. Halvings
    // skip the move count below.
    if (ep >= e0 && e0 <= em) {
      if (l < 0.0005 * a) {
        core->compositionFocal = a;
        if (shared) {
          E(a);
          return best;
        }
        core->UpdateBounds();
        return E(a);
      }
      l /= 2;
      n = 0;
      ep = em = kUnknown;
      continue;
    }
    // The error falls toward smaller focal lengths: the window slides down and two of its three
    // errors are reused. Once n shows more than two net moves this way, the step grows, capped so
    // that a - l stays above 100; at a = 300 the cap is 100.
    if (em < e0 && e0 < ep) {
      a -= l;
      ep = e0;
      e0 = em;
      em = kUnknown;
      if (--n < -2) l = Clamp(1.8 * l, 0.0, (a - 100) / 2);
    } else if (em > e0 && e0 > ep) {
      a += l;
      em = e0;
      e0 = ep;
      ep = kUnknown;
      if (++n > 2) l = 2 * l;
    } else {
      // Neither side is above the middle here and at least one is below it. The centre moves to
      // the lower side; with equal sides it stays and the step widens. Both sides are then
      // evaluated afresh.
      if (em < e0 && em < ep) {
        a -= l;
        e0 = em;
      }
      if (ep < e0 && ep < em) {
        a += l;
        e0 = ep;
      } else {
        l = Clamp(2 * l, 0.0, (a - 100) / 2);
      }
      ep = em = kUnknown;
    }
    if (a > 100000 || ++steps >= 62) return fail();
  }
}

double CVkCore::SearchFocalLength() {
  if (perPhotoFocal == 0) return SearchSharedFocalLength();
  return SearchFocal(this, false);
}

double CVkCore::SearchSharedFocalLength() { return SearchFocal(this, true); }

void CVkCore::SearchLensCoefficient() {
  // Each pair of photos shows the lens in how its shift changes across the overlap, so two
  // pairs are enough, and one where the composition has only two photos; the first pair of
  // a longer row is not searched on alone (its lens would start the rest off).
  if (Cancelled() || fixedCount <= 1 || (fixedCount == 2 && photos.GetCount() > 2)) return;
  // ApplyLensModel divides by this scale, so it has to be current before the first trial.
  UpdateDistortionScale();
  counters[7] = 6;
  counters[8] = 18;
  double f = compositionFocal;
  double k = distortion;
  auto set = [&](double v) {
    distortion = v;
    ForEachPhoto(photos, [&](CKpic* p) { ApplyLensModel(p); });
    // The lens change moves the marks' directions, so the photos are refitted before an error is
    // measured.
    RefitFrom(CString());
  };
  // Phase A: the focal length held.
  {
    const double kUnknown = -1;
    double ep = kUnknown, em = kUnknown, e0 = kUnknown;
    auto E = [&](double v) {
      set(v);
      return LayoutError(compositionFocal);
    };
    // Steps of 0.005 until the middle is no worse than its neighbours; 20 moves carry the
    // coefficient at most 0.1 from its start.
    for (int moves = 0; moves < 20 && !Cancelled(); ++moves) {
      if (ep == kUnknown) ep = E(k + 0.005);
      if (em == kUnknown) em = E(k - 0.005);
      if (e0 == kUnknown) e0 = E(k);
      if (em >= e0 && e0 <= ep) break;
      if (em >= e0) {
        k += 0.005;
        em = e0;
        e0 = ep;
        ep = kUnknown;
      } else {
        k -= 0.005;
        ep = e0;
        e0 = em;
        em = kUnknown;
      }
    }
  }
  // Phase B: the focal length searched anew for every tried coefficient.
  {
    // The focal length found is kept with its error, so that the chosen coefficient gets the focal
    // length that belongs to it. Five moves allow a further 0.025.
    struct Tried {
      double e = -1, f = 0;
    } ep, em, e0;
    auto E = [&](double v, int counter8) {
      counters[8] = counter8;
      lastPosition = 20734;
      set(v);
      Tried t;
      t.e = SearchFocalLength();
      t.f = compositionFocal;
      return t;
    };
    for (int moves = 0; moves < 5 && !Cancelled(); ++moves) {
      if (ep.e < 0) ep = E(k + 0.005, 12);
      if (em.e < 0) em = E(k - 0.005, 6);
      if (e0.e < 0) e0 = E(k, 0);
      if (em.e >= e0.e && e0.e <= ep.e) break;
      if (em.e >= e0.e) {
        k += 0.005;
        em = e0;
        e0 = ep;
        ep = Tried();
      } else {
        k -= 0.005;
        ep = e0;
        e0 = em;
        em = Tried();
      }
    }
    if (e0.e >= 0) f = e0.f;
  }
  counters[8] = 0;
  counters[7] = 2;
  lastPosition = 20734;
  compositionFocal = f;
  // A result at or beyond 0.15 either way is not taken: 0.16 becomes -0.02. The last trial may
  // have been a neighbour, so the final coefficient and focal length are applied again below.
  if (k <= -0.15 || k >= 0.15) k = -0.02;
  set(k);
  LayoutError(f);
}

void CVkCore::UpdateDistortionScale() {
  double scale = 0, ratio = 0;
  ForEachPhoto(photos, [&](CKpic* p) {
    // A photo with focal length 0 leaves ratio at the previous photo's value, which cannot raise
    // the maximum. A 4000-pixel side at focal length 2000 gives 2.0.
    if (p->focal != 0) ratio = std::max(p->Width(), p->Height()) / p->focal;
    if (ratio > scale) scale = ratio;
  });
  distortionScale = scale;
}

void CVkCore::ApplyLensModel(CKpic* p) {
  if (!p) return;
  p->principal = Vec2d((p->Width() - 1) * principalPoint.x, (p->Height() - 1) * principalPoint.y);
  double c = std::fabs(distortion) >= 0.002 ? distortion : 0.0;
  double s = distortionScale * p->focal;
  // Coefficients under 0.002 count as no lens. At -0.02, a scale of 2 and a focal length of 1000,
  // lensK is -0.02 / 2000 = -0.00001. The width stands in when the product is zero.
  p->lensK = s != 0 ? c / s : (p->Width() != 0 ? c / p->Width() : 0.0);
}

int CVkCore::ExamineImages() {
  int before = examineCounter_++;
  // A hundred calls just count; the next one does the work and starts the count again.
  if (before < 100) return before;
  examineCounter_ = 0;
  int r = ImproveCurrentPhoto();
  // ImproveCurrentPhoto may have left 1, or -1 after a cancel; cleared so that a stopped attempt
  // does not block later work.
  progressState = 0;
  if (r == 1) return 1;
  if (callback && callback->IsUserBreak() == 1) return 0;
  CString current = callback ? callback->GetCurrentPhoto() : CString();
  CKpic* p = current.IsEmpty() ? nullptr : FindPhotoByPath(current);
  if (p) {
    if (!p->IsLoaded()) LoadPhotoPixels(p);
    // The current photo goes first, and one chunk per working call keeps each idle step short.
    if (!p->featuresComplete) {
      p->EvaluateFeatureChunk();
      return 0;
    }
  }
  POSITION pos = photos.GetHeadPosition();
  while (pos) {
    CKpic* q = static_cast<CKpic*>(photos.GetNext(pos));
    if (!q->IsLoaded()) {
      Status("画像データを調べています。");
      LoadPhotoPixels(q);
      if (callback) callback->ResetStatusText();
    }
    if (!q->featuresComplete) {
      Status("画像データを調べています。");
      q->EvaluateFeatureChunk();
      if (callback) callback->ResetStatusText();
      break;
    }
  }
  return 0;
}

int CVkCore::ImproveCurrentPhoto() {
  CString current = callback ? callback->GetCurrentPhoto() : CString();
  CKpic* p = current.IsEmpty() ? nullptr : FindPhotoByPath(current);
  if (fixedCount <= 0 || !p) return -1;
  int layout = callback ? callback->GetLayoutState() : 0;
  int linked = p->CountLinkedMarks();
  // Only an unfixed photo in state 1 or 2 with two to six linked marks is improved.
  if (p->exclusion != 0 || layout > 1 || linked >= 7 || linked <= 1 || engineState != 4 || layout != 0 ||
      (p->layoutState != 1 && p->layoutState != 2))
    return 0;
  // In this state PollProgress turns a held Esc key or left button straight into a cancel, without
  // asking the callback.
  progressState = 1;
  Status("合成位置の改善を試みています。");
  int a = AddPropagatedMark(p);
  if (callback) callback->ResetStatusText();
  const char* confirm =
      "@@@ ﾚｲｱｳﾄ位置がよければ、[ﾚｲｱｳﾄOK]を押してください。さもなくば、合印を追加してください。";
  if (a > 0) {
    PlaceByMarks(p, -1);
    Status(confirm);
    return 1;
  }
  Status("合成位置の改善を試みています。");
  a = AddFeatureMark(p);
  if (callback) callback->ResetStatusText();
  if (a > 0) {
    PlaceByMarks(p, -1);
    Status(confirm);
    // Seven linked marks end the automatic additions, as the test above refuses seven or more.
    if (p->CountLinkedMarks() == 7 && fixedCount > 1 && callback) callback->SetLayoutState(1);
  } else if (a < 0) {
    // A nonzero exclusion makes the test above pass over this photo on later calls, so the failed
    // search is not repeated.
    p->exclusion = 3;
  }
  return 0;
}
