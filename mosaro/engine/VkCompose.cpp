// The composition run: photo by photo, nearest to the reference cell first, each photo's
// position is searched against a fixed neighbour, confirmed by tie points and fixed; after
// each pass the layout is refined and levelled, and poor placements are released and
// tried again until a pass places nothing new. Also the layout frame and the levelling.
#include <cmath>

#include "mosaro/engine/VkCore.h"

using namespace vk;

namespace {
// Runs the automatic composition and keeps the result level. Compose checks the input, fixes the
// photo in cell (0, 0), lets CoarsePass place large photos by way of half-size copies, and then
// repeats PlacePass. PlacePass asks NextCandidate for a photo with a fixed neighbour and hands
// both to PlacePhoto, until no try is left. A layoutState of 3 or more marks a photo as fixed, and
// neighbourTries records the attempts per neighbour cell. LevelHorizon and LevelRoll correct the
// reference photo and have the others refitted.
bool OnGrid(const CKpic* p) { return p->layoutCell.x <= 29999; }

// A map of layout cells lo..hi in both axes, flood-filled from (0, 0) through side
// neighbours; cells outside the range (off-grid photos among them) take no part.
struct GridMap {
  int lo, hi;
  std::vector<CKpic*> cells;
  // The range must contain 0, since the flood starts at (0, 0). The cells are stored row by row:
  // with −18 to 17 a row has 36 entries, and (0, 0) is entry 18 × 36 + 18 = 666.
  GridMap(int from, int to) : lo(from), hi(to), cells((size_t)(to - from + 1) * (to - from + 1), nullptr) {}
  bool Inside(int x, int y) const { return x >= lo && x <= hi && y >= lo && y <= hi; }
  CKpic*& At(int x, int y) { return cells[(size_t)(y - lo) * (hi - lo + 1) + (x - lo)]; }
  template <typename F>
  void Flood(F visit) {
    std::vector<char> seen(cells.size(), 0);
    std::vector<CPoint> stack{CPoint(0, 0)};
    seen[(size_t)(0 - lo) * (hi - lo + 1) + (0 - lo)] = 1;
    while (!stack.empty()) {
      CPoint c = stack.back();
      stack.pop_back();
      // The start cell is visited without a test for a photo, so callers make sure that (0, 0) is
      // occupied.
      visit(c, At(c.x, c.y));
      const CPoint sides[4] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
      for (const CPoint& s : sides) {
        int x = c.x + s.x, y = c.y + s.y;
        if (!Inside(x, y) || !At(x, y)) continue;
        char& flag = seen[(size_t)(y - lo) * (hi - lo + 1) + (x - lo)];
        if (flag) continue;
        // Marked when pushed rather than when visited, so a cell reached from two sides is counted
        // once.
        flag = 1;
        stack.push_back(CPoint(x, y));
      }
    }
  }
};
}  // namespace

CKpic* CVkCore::FindReferenceCellPhoto() const {
  CKpic* found = nullptr;
  ForEachPhoto(photos, [&](CKpic* p) {
    if (!found && p->layoutCell == CPoint(0, 0)) found = p;
  });
  return found;
}

// Returns the number of connected photos that are fixed, and adds those with at least minState to
// count. The caller must set count to 0 first, as it is never cleared here.
int CVkCore::CountConnected(int minState, int& count) {
  GridMap map(-18, 17);
  ForEachPhoto(photos, [&](CKpic* p) {
    if (map.Inside(p->layoutCell.x, p->layoutCell.y)) map.At(p->layoutCell.x, p->layoutCell.y) = p;
  });
  if (!map.At(0, 0)) return 0;
  int fixed = 0;
  map.Flood([&](CPoint, CKpic* p) {
    if (p->layoutState >= minState) ++count;
    if (p->layoutState >= 3) ++fixed;
  });
  return fixed;
}

// The right and bottom edges are the largest cell indices themselves, not one past them: cells 0
// to 3 give a width of 3, and a single column gives 0.
CRect CVkCore::ConnectedRegion() {
  GridMap map(-20, 19);
  ForEachPhoto(photos, [&](CKpic* p) {
    if (map.Inside(p->layoutCell.x, p->layoutCell.y)) map.At(p->layoutCell.x, p->layoutCell.y) = p;
  });
  CRect r(0, 0, 0, 0);
  if (!map.At(0, 0)) return r;
  map.Flood([&](CPoint c, CKpic*) {
    r.left = std::min<int>(r.left, c.x);
    r.right = std::max<int>(r.right, c.x);
    r.top = std::min<int>(r.top, c.y);
    r.bottom = std::max<int>(r.bottom, c.y);
  });
  return r;
}

int CVkCore::SetLayoutFrame(CRect cells) {
  int w = cells.right - cells.left, h = cells.bottom - cells.top;
  // A single row needs a width of 3 for method 21, several rows need 4. LevelRoll acts only for
  // methods 20 to 29, so narrow layouts skip it.
  method = (w < 3 || (h > 1 && w < 4)) ? 11 : 21;
  CKpic* ref = GetReferencePhoto();
  int pw = ref ? ref->Width() : 640, ph = ref ? ref->Height() : 480;
  CRect scaled(cells.left * pw, cells.top * ph, cells.right * pw, cells.bottom * ph);
  bounds.UnionRect(bounds, scaled);
  return method;
}

int CVkCore::Compose() {
  CKpic* r = GetReferencePhoto();
  if (!r) return -1;
  int m = std::max(r->Width(), r->Height());
  if (m <= 0) return -1;
  CKpic* k = FindReferenceCellPhoto();
  if (!k) {
    Message("「基準」の位置に元写真がありません。「基準」の位置には必ず元写真を配置してください。");
    return -1;
  }
  LoadAllPhotoPixels();
  POSITION pos = photos.GetHeadPosition();
  while (pos) {
    CKpic* p = static_cast<CKpic*>(photos.GetNext(pos));
    if (p->layoutState < 3) UnplacePhoto(p);
    // Tries from an earlier run would otherwise make BestNeighbour pass over neighbours that are
    // worth another attempt.
    for (int32_t& t : p->neighbourTries) t = 0;
    if (OnGrid(p) && !SameSize(p->size, k->size)) {
      Message("@@@ 画像サイズ(ピクセル数)が他と異なる原画が指定されていますが、レイアウトできません。\n合印を３個以上指定してレイアウトしてください。");
      return -1;
    }
  }
  if (fixedCount == photos.GetCount() && r == k) {
    int answer = callback ? callback->Ask("すでに合成は完了しています。もう一度合成処理をやり直しますか？", 1,
                                          CString(), CString())
                          : 1;
    if (answer != 1) {
      engineState = 10;
      return 1;
    }
    CancelAllLayouts();
  }
  // The fixed reference photo no longer sits in cell (0, 0). If the photo there is fixed too, it
  // takes over with a zero pose and the old layout is refitted around it; otherwise the layout is
  // discarded.
  if (r->layoutState >= 3 && r != k) {
    if (k->layoutState >= 3) {
      progressState = 2;
      UnfixAll();
      k->roll = k->yaw = k->pitch = 0.0;
      FixReferencePhoto(k);
      SortFixedFirst();
      FitLayout(0);
      progressState = 0;
      Message("@@@ 基準となる原画の位置が変更されたので、以前のレイアウトを参考にしてレイアウトを行いました。\nなお、まったく新しくレイアウトするには [作業方法]→[ﾚｲｱｳﾄの補正・変更]→[ﾚｲｱｳﾄと合印の全取り消し] を実行してください。");
    } else {
      CancelAllLayouts();
    }
  }
  ResetProgress();
  lastPosition = 20735;
  counters[7] = fixedCount + 1;
  PollProgress();
  progressState = 2;
  int savedFlag = perPhotoFocal;
  connectedRegion = ConnectedRegion();
  if (connectedRegion.Width() != 0) {
    // The residual limit grows with the root of the long side: 900 pixels give 30 / 6 = 5, or 30 /
    // 5 = 6 when a single column is connected. After the first pass it is raised by half.
    searchThreshold = std::sqrt((double)m) / 6;
  } else {
    searchThreshold = std::sqrt((double)m) / 5;
    perPhotoFocal = 0;
  }
  if (k->layoutState < 3) {
    // The long side serves as the first guess of the focal length until tie points give a better
    // one.
    k->focal = std::max(k->Width(), k->Height());
    k->roll = 0;
    FixReferencePhoto(k);
    SortFixedFirst();
    if (callback) callback->NotifyViews(5, k->path);
  }
  if (CoarsePass() > 0 && !Cancelled()) Refine();
  int total = 0;
  int prev = CountConnected(-1, total);
  // Counts again after the refinement, because delta must show what the pass gained in the end;
  // without a gain the loop below stops.
  auto afterPass = [&](int& cur, int& delta) {
    int dummy = 0;
    cur = CountConnected(-1, dummy);
    if (cur > prev && engineState != 10 && !Cancelled()) Refine();
    dummy = 0;
    cur = CountConnected(-1, dummy);
    delta = cur - prev;
    prev = cur;
    LevelHorizon();
    LevelRoll();
  };
  int cur = prev, delta = 0;
  PlacePass(total);
  afterPass(cur, delta);
  searchThreshold *= 1.5;
  while (cur < total && delta > 0 && !Cancelled()) {
    // Photos marked as failed or above the limit are released and their backup score cleared, so
    // an old attempt cannot outrank a new one. Clearing the tries opens the neighbours again, now
    // with other photos fixed around them.
    ForEachPhoto(photos, [&](CKpic* p) {
      if (p->layoutState < 0 || p->residual > searchThreshold) {
        p->layoutState = 0;
        p->backup.score = kNoValue;
      }
      for (int32_t& t : p->neighbourTries) t = 0;
    });
    PlacePass(total);
    int dummy = 0;
    cur = CountConnected(-1, dummy);
    delta = cur - prev;
    if (delta <= 0) break;
    if (engineState != 10 && !Cancelled()) Refine();
    dummy = 0;
    cur = CountConnected(-1, dummy);
    delta = cur - prev;
    prev = cur;
    LevelHorizon();
    LevelRoll();
  }
  progressState = 0;
  SortFixedFirst();
  UpdateViews(nullptr, 41, nullptr);
  // perPhotoFocal may have been switched off for a single column, so the caller's setting is put
  // back.
  perPhotoFocal = savedFlag;
  if (prev >= total) {
    Status("合成処理は完了しました。");
    return 1;
  }
  Status("合成できない元写真がありました。");
  Message("@@H 合成できていない元写真があります。");
  return -1;
}

int CVkCore::CoarsePass() {
  CKpic* ref = GetReferencePhoto();
  // Runs only while nothing but the first photo is fixed, since it overwrites poses and marks.
  if (!ref || fixedCount != 1 || photos.GetCount() < 2) return 0;
  // A long side up to a third over the size the search and the tie points were made for
  // is composed as it is.
  if (!IsLargePhoto(ref)) return 0;
  // Halved, and halved again by the copy's own pass while that is still large: each size
  // starts from the placement of the one below it.
  const int f = 2;
  // The reduced copies, each pixel the mean of f × f, in the same list order and cells.
  CVkCore coarse;
  coarse.keyReader_ = keyReader_;
  coarse.method = method;
  coarse.principalPoint = principalPoint;
  coarse.distortion = distortion;
  coarse.bounds = CRect(bounds.left / f, bounds.top / f, bounds.right / f, bounds.bottom / f);
  std::vector<std::pair<CKpic*, CKpic*>> pairs;  // (photo, its copy)
  bool loaded = true;
  ForEachPhoto(photos, [&](CKpic* p) {
    // A single photo that is not loaded or not on the grid ends the whole coarse pass, and the
    // composition then starts at full size.
    if (!loaded || !p->IsLoaded() || p->layoutCell.x > 29999) {
      loaded = false;
      return;
    }
    const int W = p->Width(), w = W / f, h = p->Height() / f;
    CKpic* c = new CKpic(p->path, CRect(0, 0, w, h));
    c->layoutCell = p->layoutCell;
    c->rotation = p->rotation;
    c->pixels.SetSize(w * h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        int sum[3] = {0, 0, 0};
        for (int v = 0; v < f; ++v) {
          const uint32_t* row = p->pixels.GetData() + (size_t)(y * f + v) * W + x * f;
          for (int u = 0; u < f; ++u)
            for (int ch = 0; ch < 3; ++ch) sum[ch] += (row[u] >> (8 * ch)) & 0xFF;
        }
        const int n = f * f;
        // Adding n / 2 rounds to the nearest value: a sum of 10 over 4 pixels gives 12 / 4 = 3.
        // The three channels go back to the bits they came from.
        c->pixels[y * w + x] = (uint32_t)((sum[0] + n / 2) / n | (sum[1] + n / 2) / n << 8 | (sum[2] + n / 2) / n << 16);
      }
    coarse.ApplyLensModel(c);
    coarse.photos.AddTail(c);
    pairs.emplace_back(p, c);
  });
  if (!loaded) return 0;
  // A composition that failed in part is still used when it fixed at least two photos; the others
  // are searched at full size.
  if (coarse.Compose() < 0 && coarse.fixedCount < 2) return 0;
  if (coarse.Cancelled()) {
    progressState = -1;
    return 0;
  }
  // The placements and tie points of the copies, in the photos' pixels: a copy's pixel x
  // covers the photo's f·x .. f·x + f − 1.
  int placed = 0;
  for (auto& pc : pairs) {
    CKpic *p = pc.first, *c = pc.second;
    if (p == ref || c->layoutState < 3) continue;
    p->focal = c->focal * f;
    p->yaw = c->yaw, p->pitch = c->pitch, p->roll = c->roll;
    // The product of coefficient and radius must stay the same while the radius doubles: 0.0002 ×
    // 500 and 0.0001 × 1000 are both 0.1. The angles need no scaling.
    p->lensK = c->lensK / f;
    p->residual = c->residual;
    for (int i = 0; i < CKpic::kMarkSlots; ++i) {
      p->marks[i] = c->marks[i];
      // Pixel 10 of the copy covers pixels 20 and 21, whose middle is 10 × 2 + 0.5 = 20.5.
      p->marks[i].pos = c->marks[i].pos * (double)f + Vec2d((f - 1) / 2.0, (f - 1) / 2.0);
    }
    p->layoutState = 3;
    ++placed;
  }
  // The reference photo's focal length and tie points too, its turn kept.
  for (auto& pc : pairs)
    if (pc.first == ref) {
      ref->focal = pc.second->focal * f;
      ref->lensK = pc.second->lensK / f;
      for (int i = 0; i < CKpic::kMarkSlots; ++i) {
        ref->marks[i] = pc.second->marks[i];
        ref->marks[i].pos = pc.second->marks[i].pos * (double)f + Vec2d((f - 1) / 2.0, (f - 1) / 2.0);
      }
    }
  compositionFocal = coarse.compositionFocal * f;
  distortion = coarse.distortion;
  distortionScale = coarse.distortionScale;
  // Done after the loops above, when the photos have their new pose, focal length and lens values.
  ForEachPhoto(photos, [&](CKpic* p) { p->UpdateMarkGeometry(); });
  SortFixedFirst();
  UpdateBounds();
  return placed;
}

int CVkCore::PlacePass(int total) {
  if (Cancelled()) return -1;
  do {
    counters[2] = (total - fixedCount) * 55;
    PlacementCandidate p = NextCandidate();
    if (p.score >= kHalfMillion || !p.photo || !p.neighbour) return 1;
    int d = p.anchorX;
    // Undoes the 9 − k of BestNeighbour, so slot is again the neighbour's place 0 to 8. An odd d
    // means a diagonal neighbour, which gets one attempt at level 2 and is then used up. A side
    // neighbour gets up to three, at levels 1, 2 and 3.
    int slot = 9 - d;
    int t = p.photo->neighbourTries[slot];
    int level, tries;
    if (d % 2 == 1) {
      level = 2;
      tries = 3;
    } else if (t < 1) {
      level = 1;
      tries = 1;
    } else if (t < 2) {
      level = 2;
      tries = 2;
    } else if (t < 3) {
      level = 3;
      tries = 3;
    } else {
      return 1;  // no try left (the candidate choice already skips such slots)
    }
    int res = PlacePhoto(p.neighbour, p.photo, d, level);
    // Written after the attempt, whether it worked or not, so the same photo and neighbour cannot
    // be chosen without end.
    p.photo->neighbourTries[slot] = tries;
    if (res < 0) ResetFocalAndRoll(p.photo, nullptr);
    if (Cancelled()) return -1;
  } while (fixedCount < total);
  return 1;
}

PlacementCandidate CVkCore::NextCandidate() {
  double limit = kNoValue;
  CandidateList list;
  list.Items().clear();
  POSITION pos = photos.GetHeadPosition();
  while (pos) {
    CKpic* p = static_cast<CKpic*>(photos.GetNext(pos));
    if (p->layoutState >= 3 || !OnGrid(p)) continue;
    if (p->layoutCell == CPoint(0, 0)) {
      PlacementCandidate c;
      c.photo = p;
      c.score = 0;
      list.Insert(c, 2, 0);
      break;
    }
    double x = std::hypot((double)p->layoutCell.x, (double)p->layoutCell.y);
    if (x > limit) continue;
    PlacementCandidate b = BestNeighbour(p);
    if (!b.neighbour) continue;
    // Distance, plus 1.2 for a diagonal neighbour, plus 0.2 per try. Cell (1, 0) after one failure
    // scores 1.2 and still comes before (1, 1) with a side neighbour, at about 1.41.
    double score = x + (b.anchorX % 2 == 1 ? 1.2 : 0) + p->neighbourTries[9 - b.anchorX] / 5.0;
    PlacementCandidate c = b;
    c.photo = p;
    c.score = score;
    int at = list.Insert(c, 2, 0);
    // A score is never below the distance x, so photos farther out than this limit can skip the
    // neighbour search.
    if (at == 0 || at == 1) limit = score + 1.2;
  }
  if (list.Items().empty()) return PlacementCandidate();
  return list.Head();
}

PlacementCandidate CVkCore::BestNeighbour(CKpic* p) {
  PlacementCandidate r;
  r.anchorX = 0;
  r.anchorY = 4;
  int bestCost = 32766;
  ForEachPhoto(photos, [&](CKpic* q) {
    if (q->layoutState < 3 || q == p) return;
    int dx = q->layoutCell.x - p->layoutCell.x, dy = q->layoutCell.y - p->layoutCell.y;
    if (std::abs(dx) > 1 || std::abs(dy) > 1 || (dx == 0 && dy == 0)) return;
    // Numbers the 3 × 3 surroundings row by row, with 4 for the cell itself: the left neighbour
    // (−1, 0) is 3, stored as anchorX 6. Even numbers are the diagonals.
    int k = 3 * dy + dx + 4;
    int t = p->neighbourTries[k];
    if (t >= 3 || t < 0) return;
    // At most 2 tries can stand here, so the 4 makes a side neighbour win over a diagonal one
    // while it has tries left.
    int cost = t + (k % 2 == 0 ? 4 : 0);
    if (cost < bestCost) {
      bestCost = cost;
      r.neighbour = q;
      r.anchorX = 9 - k;
      r.anchorY = t;
    }
  });
  return r;
}

int CVkCore::PlacePhoto(CKpic* a, CKpic* b, int d, int level) {
  if (Cancelled() || !a || !b) return -1;
  int n = fixedCount + 1;
  if (callback) {
    callback->BeginProgress("%s の合成位置を探しています。\nしばらくお待ちください。",
                            "元写真の合成を中止しますか",
                            "合成位置を探すには、しばらく時間がかかります。\n引き続き、合成位置を探しますか？",
                            b->path);
  }
  Status("元写真の合成位置を探しています。");
  CKpic* ref = GetReferencePhoto();
  // No measured focal length exists before the first pair is joined, so the long side is assumed
  // for the reference photo and the composition.
  if (n == 2 && ref) compositionFocal = ref->focal = std::max(ref->Width(), ref->Height());
  UnplacePhoto(b);
  ResetFocalAndRoll(b, nullptr);
  int r = FindPosition(a, b, d, level);
  b->layoutState = 0;
  if (callback) callback->EndProgress();
  // A failure at the two lower levels ends here, since further levels or neighbours may follow.
  // Level 3 goes on, because the saved best attempt may still serve.
  if (r <= 0 && (level == 1 || level == 2)) {
    UnplacePhoto(b);
    b->layoutState = 0;
    return -1;
  }
  double limit = searchThreshold;
  int linked = b->CountLinkedMarks();
  double f0 = compositionFocal;
  if (n == 2) {
    if (linked >= 5 && b->residual < limit) {
      FixAndRefitFollowers(b);
      SortFixedFirst();
    } else {
      b->layoutState = 0;
    }
  } else {
    // The first, quickest attempt has to meet 70 percent of the limit in a two-dimensional layout;
    // a doubtful fit is left to the next level.
    double factor = (TwoDimensional() && level == 1) ? 0.7 : 1.0;
    if (linked >= 5 && b->residual < factor * limit) {
      FixPhoto(b);
      SortFixedFirst();
    }
    if (level == 3 && b->layoutState < 3) {
      f0 = compositionFocal;
      b->RestoreLayout();
      linked = b->CountLinkedMarks();
      if (linked >= 5 && b->residual < 2 * limit) {
        // Counts as fixed only while its marks are gone over again, and is then judged afresh. A
        // restored attempt below twice the limit gets this chance, but must end below the limit
        // itself.
        b->layoutState = 3;
        if (compositionFocal == f0) RecheckMarks(b);
        else FitLayout(compositionFocal);
        b->layoutState = 0;
        if (b->residual < limit) {
          FixPhoto(b);
          SortFixedFirst();
        }
      }
    } else {
      f0 = compositionFocal;
    }
    linked = b->CountLinkedMarks();
    // Last resort for low photos outside two-dimensional layouts: two links are enough, and twice
    // the limit is accepted after refitting. exclusion is set for the two-link case and cleared
    // again if the photo is refused.
    if (b->layoutState < 3 && !TwoDimensional() && linked >= 2 && b->Height() < 500) {
      b->layoutState = 3;
      if (linked == 2) b->exclusion = -2;
      if (compositionFocal == f0) {
        RefineMarks(b, 1.0, 8);
        RecheckMarks(b);
      } else {
        FitLayout(compositionFocal);
      }
      b->layoutState = 0;
      if (b->residual < 2 * limit) {
        FixPhoto(b);
        ReanchorLinks(b);
        SortFixedFirst();
      } else {
        b->exclusion = 0;
      }
    }
  }
  if (b->layoutState < 3) {
    UnplacePhoto(b);
    b->layoutState = 0;
    return -1;
  }
  if (!b->path.IsEmpty() && callback) callback->NotifyViews(0, b->path);
  // Early errors would spread to the photos attached later, so the layout is refined when 2, 4 and
  // 8 photos are fixed.
  if (progressState >= 2 && (fixedCount == 2 || fixedCount == 4 || fixedCount == 8)) {
    Refine();
    if (LevelHorizon() >= 1) {
      // progressState is 0 just for the redraw and returns to 2 for the running composition.
      progressState = 0;
      UpdateViews(nullptr, 41, nullptr);
      progressState = 2;
    }
  }
  return 1;
}

int CVkCore::LevelHorizon() {
  CKpic* ref = GetReferencePhoto();
  if (fixedCount < 3 || !ref) return -2;
  double sumHA = 0, sumA = 0, sumH = 0, sumH2 = 0;
  int i = 0;
  bool refused = false;
  ForEachPhoto(photos, [&](CKpic* p) {
    if (refused || std::abs(p->layoutCell.y) > 1 || p->layoutCell == CPoint(0, 0) || p->layoutState < 3) return;
    double a = std::fabs(p->yaw);
    // Within 15° of straight ahead or behind, the sine below is close to 0 and would blow up small
    // roll errors.
    if (a < kTwelfthPi || a > kPi - kTwelfthPi) return;
    double d = WrapPi(ref->roll - p->roll);
    if (std::fabs(d) > kThirdPi) {
      refused = true;
      return;
    }
    // If the reference photo is pitched wrongly by t, a photo at another yaw appears rolled by
    // about t × sin(yaw). Dividing gives the tilt back: a roll difference of 0.05 at yaw 30° means
    // 0.1.
    double h = d / std::sin(p->yaw);
    sumHA += h * a;
    sumA += a;
    sumH += h;
    sumH2 += h * h;
    ++i;
  });
  if (refused || i <= 1) return -2;
  double mean = sumH / i, m2 = sumH2 / i;
  // Rounding can push the squared mean just above the mean square, and the root below would then
  // fail.
  if (mean * mean > m2) return -2;
  double sd = std::sqrt(m2 - mean * mean);
  double t = sumHA / sumA;
  // The tilt as a shift in the reference photo: 0.02 at focal 800 moves the origin by 16 pixels. A
  // scatter above 0.2 or a shift below a hundredth of the height leaves the layout alone, so
  // repeated levelling settles.
  double g = std::sin(t) * ref->focal;
  if (sd > 0.2) return -2;
  if (std::fabs(g) < ref->Height() / 100) return -2;
  int origin = ref->FindOriginMark();
  CPoint o = origin >= 0 ? RoundPoint(ref->marks[origin].pos) : ref->LocalToPixelPoint(0, 0);
  o.y += (int)g;
  // The present origin mark gives way to the levelled one: left in place it would stay the
  // one the reference fit finds (the lower slot), so the correction would never take
  // effect, and each levelling would take one more of the photo's mark slots.
  if (origin >= 0) {
    DeleteMarkPair(ref, origin);
    ref->PackMarks();
  }
  SetOriginMarkAt(ref->path, o.x, o.y);
  // Looked up again, because the slot may differ from the one held before the old mark was
  // deleted.
  int now = ref->FindOriginMark();
  if (now >= 0) ref->marks[now].pos.y += 0.77;
  RefitFrom(CString());
  return 3;
}

int CVkCore::LevelRoll() {
  CKpic* ref = GetReferencePhoto();
  if (method < 20 || method > 29 || fixedCount < 3 || !ref) return -2;
  Vec2d p0 = DirectionToComposition(ref->Direction());
  double sumES = 0, sumS = 0, sumE = 0, sumE2 = 0;
  int i = 0;
  bool refused = false;
  ForEachPhoto(photos, [&](CKpic* p) {
    if (refused || p->layoutCell.y != 0 || p->layoutCell == CPoint(0, 0) || p->layoutState < 3) return;
    double a = std::fabs(p->yaw);
    if (a < kTwelfthPi || a > kPi - kTwelfthPi) return;
    double s = std::sin(a);
    Vec2d v = DirectionToComposition(p->Direction()) - p0;
    double w = PlaneBearing2Pi(v.x, v.y);
    // The slope of the line from the reference photo to this one. Folding into a quarter turn
    // either way gives photos left and right of it the same sign, so their slopes can be averaged.
    double e = WrapHalfPi(w - kHalfPi);
    if (std::fabs(e * s) > kTwelfthPi) {
      refused = true;
      return;
    }
    sumES += e * s;
    sumS += s;
    sumE += e;
    sumE2 += e * e;
    ++i;
  });
  if (refused || i <= 2) return -2;
  double mean = sumE / i, m2 = sumE2 / i;
  if (mean * mean > m2) return -2;
  // At least three photos must agree closely, otherwise the slope may come from single bad
  // placements. Slopes under 0.005, about 0.3°, are not worth a refit.
  if (std::sqrt(m2 - mean * mean) > 0.03) return -2;
  double g = sumES / sumS;
  if (std::fabs(g) < 0.005) return -2;
  ref->roll -= g;
  RefitFrom(CString());
  return 3;
}
