// Mark-based placement steps: fixing the reference photo, placing a photo from its linked
// marks (the second photo also settles the focal lengths), starting a photo's focal length
// and roll from the fixed photos, and fixing a photo after a fit.
#include <cmath>

#include "mosaro/engine/FocalSolvers.h"
#include "mosaro/engine/VkCore.h"

using namespace vk;

// Gives photos their focal length, roll and layout state from marks and from photos already fixed.
// PlaceByMarks chooses the way by the number of fixed photos and of linked marks: with one mark
// the photo is only laid on that mark, with more it goes through a fit. Beside a single fixed
// photo, the fits write the reference photo's focal length too and copy it to compositionFocal;
// beside several, only the photo itself is refitted. State 3 stands for a fixed photo, and
// FixPhoto and FixAndRefitFollowers refit before they set it.
static void RollFromModel(CVkCore* core, CKpic* photo, CKpic* model) {
  CKpic* m = model ? model : core->GetReferencePhoto();
  if (m) photo->roll = m->roll;
}

void CVkCore::FixReferencePhoto(CKpic* photo) {
  if (!photo) return;
  // The negated range test also catches a NaN. The longer side stands in and is not clamped back:
  // a 4000 × 3000 photo gets 4000.
  if (!(photo->focal <= 3000 && photo->focal >= 200))
    photo->focal = (double)std::max(photo->Width(), photo->Height());
  photo->layoutState = 3;
  photo->UpdateMarkGeometry();
  compositionFocal = photo->focal;
  UpdateViews(nullptr, 41, nullptr);
  Status("@@@ 最初の原画を基準の位置に配置しました。");
  if (callback) callback->SortPhotoList();
}

void CVkCore::InitFocalAndRoll(CKpic* photo, CKpic* model) {
  if (!photo || !GetReferencePhoto()) return;
  // Exactly 1000 or exactly the longer side counts as a focal length not yet settled; other values
  // are kept.
  if (photo->focal == 1000.0 || photo->focal == (double)std::max(photo->Width(), photo->Height())) {
    double sum = 0;
    int n = 0;
    POSITION pos = photos.GetHeadPosition();
    while (pos) {
      CKpic* p = static_cast<CKpic*>(photos.GetNext(pos));
      // The first photo below state 3 ends the loop, so the mean covers just the run of fixed
      // photos at the head of the list. Focal lengths of 900 and 1200 give 1050.
      if (!p || p->layoutState < 3) break;
      sum += p->focal;
      ++n;
    }
    photo->focal = n ? sum / n : compositionFocal;
  }
  if (!(RightAngleDeviation(photo->roll) > 1e-12)) RollFromModel(this, photo, model);
}

void CVkCore::ResetFocalAndRoll(CKpic* photo, CKpic* model) {
  if (!photo || !GetReferencePhoto()) return;
  photo->focal = compositionFocal;
  RollFromModel(this, photo, model);
}

void CVkCore::PlaceFromFirstMark(CKpic* photo) {
  if (!photo) return;
  if (photo->GetMarkCount() != 0) photo->PlacePixelAt(photo->marks[0].pos, photo->marks[0].partnerDir);
  photo->UpdateMarkRays();
  photo->UpdateMarkGeometry();
}

void CVkCore::RefitPhoto(CKpic* photo) {
  if (!photo) return;
  if (perPhotoFocal == 1) {
    photo->FitFreeFocal();
  } else {
    photo->focal = compositionFocal;
    photo->FitFixedFocal();
  }
}

void CVkCore::FixPhoto(CKpic* photo) {
  if (!photo) return;
  RefitPhoto(photo);
  photo->layoutState = 3;
  UpdateBounds();
  if (callback) callback->SortPhotoList();
}

void CVkCore::FixAndRefitFollowers(CKpic* photo) {
  if (!photo) return;
  RefitPhoto(photo);
  // Set before RefitFrom, so that the photo already counts as fixed during that pass.
  photo->layoutState = 3;
  RefitFrom(photo->path);
  UpdateViews(nullptr, 41, nullptr);
  if (callback) callback->SortPhotoList();
}

// Step 4 of the two focal fits: the new focal lengths in place and the photo re-fitted.
static void ApplyFocals(CVkCore* core, CKpic* ref, CKpic* photo, double refFocal, double photoFocal) {
  ref->focal = refFocal;
  ref->PlaceFromOriginMark();
  ref->UpdateMarkGeometry();
  core->compositionFocal = ref->focal;
  photo->focal = photoFocal;
  // The reference has its new focal length and place by now, so the photo's links are refreshed
  // here, before the fit uses them.
  core->RefreshLinks(photo);
  photo->FitFromMarkPairs();
  photo->UpdateMarkGeometry();
}

void CVkCore::FitFocalFromTwoPairs(CKpic* photo) {
  CKpic* ref = GetReferencePhoto();
  if (!photo || !ref) return;
  int n = CollectMarkPairs(ref, photo);
  if (n <= 0) return;
  if (perPhotoFocal == 0 || TwoPairCheck(gMarkPairs[0])) {
    double f = TwoPairFocal(gMarkPairs[0]);
    ApplyFocals(this, ref, photo, f, f);
  } else {
    // The reference keeps its focal length and the photo takes a multiple of it: 1000 with a ratio
    // of 1.2 gives 1200.
    ApplyFocals(this, ref, photo, ref->focal, ref->focal * FocalRatio(gMarkPairs, n));
  }
}

void CVkCore::FitFocalFromPairs(CKpic* photo) {
  CKpic* ref = GetReferencePhoto();
  if (!photo || !ref) return;
  int n = CollectMarkPairs(ref, photo);
  if (n <= 0) return;
  double f = compositionFocal;
  if (perPhotoFocal == 1) {
    double fb = FitTwoFocals(gMarkPairs, n, f);
    ApplyFocals(this, ref, photo, f, fb);
  } else {
    f = FitCommonFocal(gMarkPairs, n, f);
    ApplyFocals(this, ref, photo, f, f);
  }
}

void CVkCore::PlaceByMarks(CKpic* photo, int a) {
  if (!photo || Cancelled()) return;
  int n = photo->CountLinkedMarks();
  int old = photo->layoutState;
  if (fixedCount == 1 || FindPhoto(photo->path) == 1) {
    if (n <= 1) {
      InitFocalAndRoll(photo, nullptr);
      PlaceFromFirstMark(photo);
      UpdateViews(nullptr, 53, photo);
    } else if (n == 2) {
      FitFocalFromTwoPairs(photo);
      // RefineMarks returns at once for a photo in state 0, so the state is raised before the
      // matching.
      photo->layoutState = 1;
      RefineMarks(photo, 1.0, 8);
      // Matching can change the links, so they are counted again; the second fit needs two.
      n = photo->CountLinkedMarks();
      if (n >= 2) {
        FitFocalFromTwoPairs(photo);
        RefineMarks(photo, 1.0, 8);
      } else {
        photo->layoutState = 0;
      }
      UpdateViews(nullptr, 41, nullptr);
    } else {
      if (a >= 0) {
        if (MatchMark(photo, a, 1.0, 8) < 0)
          Status("@@@ 指定された合印の位置では、対応関係が不明確です。");
        if (Cancelled()) return;
      }
      FitFocalFromPairs(photo);
      UpdateViews(nullptr, 41, nullptr);
    }
    UpdateBounds();
  } else if (fixedCount >= 2) {
    if (n == 1) {
      InitFocalAndRoll(photo, nullptr);
      PlaceFromFirstMark(photo);
    } else if (n == 2) {
      RefitPhoto(photo);
      RefineMarks(photo, 1.0, 8);
      if (Cancelled()) return;
      RefitPhoto(photo);
    } else if (n >= 3) {
      if (a >= 0) {
        MatchMark(photo, a, 1.0, 8);
        if (Cancelled()) return;
      }
      RefitPhoto(photo);
    }
    ExtendBounds(photo);
  }
  n = photo->CountLinkedMarks();
  if (n >= 2 && photo->layoutState < 1) photo->layoutState = 1;
  // The state from before the call decides, since the two-mark branch may have overwritten
  // layoutState.
  if (old >= 3) UnfixFrom(photo);
}
