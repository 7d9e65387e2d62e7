/*
 * Turns photos into simseek.dll feature sets, measures weighted distances between them and ranks
 * the results. Constructing a PhxFeature raises a shared live count, draws the thumbnail into a
 * DIB and has the library compute a set from its pixels; Score compares two such sets, and
 * ScoreList holds the lowest scores in a fixed array. The library stays loaded while the count is
 * above zero, so a set must be deleted before its count is given up.
 */
#include "phx/search/PhxFeature.h"

#include <new>

#include "phx/controls/FullColorDC.h"
#include "phx/core/settings/PhxPreferences.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "albumpicture/Drawing.h"
#include "albumpicture/ImageRecord.h"
#include "phx/search/OvQims.h"

namespace {

int gLiveFeatures = 0;

struct PresetRow {
  double weights[5];
};
constexpr PresetRow kPresets[3] = {
    {{0.9, 1.0, 0.0, 0.0, 0.1}},  // 人物
    {{0.0, 1.0, 0.1, 0.0, 0.0}},  // 建築
    {{0.0, 1.0, 0.0, 0.0, 0.6}},  // 風景
};

// Counts a live feature set for its lifetime: the first loads the library, the last frees it.
void RaiseLiveCount() {
  if (gLiveFeatures++ == 0) {
    try {
      GetOvQims().Load();
    } catch (...) {
      // A failed load takes its count back, so the next attempt sees 0 again and retries the load.
      --gLiveFeatures;
      throw;
    }
  }
}

void LowerLiveCount() {
  if (gLiveFeatures > 0 && --gLiveFeatures == 0) GetOvQims().Unload();
}

}  // namespace

FeatureWeights WeightsForPreset(const SimilarSearchSettings& settings) {
  FeatureWeights w{};
  if (settings.preset >= 0 && settings.preset < 3) {
    for (int i = 0; i < 5; ++i) w[i] = kPresets[settings.preset].weights[i];
  } else {
    // Presets outside 0..2 land here, and only a check of exactly 1 counts: {0, 1, 0, 1, 1} gives
    // the same five weights.
    for (int i = 0; i < 5; ++i) w[i] = settings.checks[i] == 1 ? 1.0 : 0.0;
  }
  return w;
}

FeatureWeights WeightsForPreset() { return WeightsForPreset(GetPreferenceBlocks().similarSearch); }

int PhxFeature::LiveCount() { return gLiveFeatures; }

PhxFeature::PhxFeature(PhxItemInfo* photo) : photo_(photo) {
  RaiseLiveCount();
  try {
    photo->EnsureThumbnail();
    const PhxData* catalog = photo->Album() ? photo->Album()->Catalog() : nullptr;
    const ImageRecord& picture = (photo->Record().flags & kItemNoThumbnail) && catalog
                                     ? catalog->BlankThumbnail()
                                     : photo->Thumbnail();
    FullColorDC dib(picture.width, picture.height);
    const RECT all = {0, 0, picture.width, picture.height};
    DrawImage(dib.GetHDC(), all, picture);
    // GDI may batch drawing calls; the flush completes them before the library reads the pixels
    // directly.
    GdiFlush();
    const OvQims& lib = GetOvQims();
    set_ = lib.setCreate();
    if (!set_) ThrowSimseekCallError("QIMS_FeatureSet_Create", 0);
    const int32_t code = lib.setCalcValueByDib(set_, reinterpret_cast<const BITMAPINFO*>(&dib.BitmapHeader()),
                                               dib.Pixels());
    if (code != 0) ThrowSimseekCallError("QIMS_FeatureSet_CalcValueByDIB", code);
  } catch (...) {
    // The destructor does not run when a constructor throws, so the set, if made, and the live
    // count are given back here.
    Release();
    throw;
  }
}

PhxFeature::~PhxFeature() { Release(); }

void PhxFeature::Release() {
  if (set_) GetOvQims().setDelete(set_);
  set_ = nullptr;
  LowerLiveCount();
}

double PhxFeature::Score(const PhxFeature& other, const FeatureWeights& weights) const {
  const OvQims& lib = GetOvQims();
  double result = -1.0;
  QimsWeights* w = lib.weightsCreate();
  if (!w) ThrowSimseekCallError("QIMS_FeatureWeights_Create", 3);
  try {
    for (int i = 0; i < 5; ++i) {
      const int32_t code = lib.weightsSetValue(w, i, weights[i]);
      if (code != 0) ThrowSimseekCallError("QIMS_FeatureWeights_SetValue", code);
    }
    const int32_t code = lib.setGetScore(set_, other.set_, w, &result);
    if (code != 0) ThrowSimseekCallError("QIMS_FeatureSet_GetScore", code);
  } catch (...) {
    lib.weightsDelete(w);
    throw;
  }
  lib.weightsDelete(w);
  return result;
}

// ---------------------------------------------------------------------------------------

ScoreList::ScoreList(int32_t capacity) : capacity_(capacity < 0 ? 0 : capacity) {
  // Capacity 0 still allocates one slot, so At(0) is a real entry although Insert places nothing.
  entries_ = new ScoreEntry[capacity_ ? capacity_ : 1];
}

ScoreList::~ScoreList() { delete[] entries_; }

// Unused slots score 10000.0, so the whole array is always sorted and can be searched. In a list
// of 2 holding 0.0 and 0.5, a 0.2 gets p = 1 and pushes 0.5 off the end.
void ScoreList::Insert(const ScoreEntry& entry) {
  // The first place whose score is above the entry's: equal scores keep arrival order.
  int32_t low = 0, high = capacity_;
  while (low < high) {
    const int32_t mid = low + (high - low) / 2;
    if (entries_[mid].score <= entry.score)
      low = mid + 1;
    else
      high = mid;
  }
  const int32_t p = low;
  // A file already listed keeps its first score, even when the new one is lower.
  if (p >= capacity_ || !entry.photo || FindSameFile(entry.photo)) return;
  for (int32_t i = capacity_ - 1; i > p; --i) entries_[i] = entries_[i - 1];
  entries_[p] = entry;
}

int32_t ScoreList::IndexOfPhoto(const PhxItemInfo* photo) const {
  for (int32_t i = 0; i < capacity_; ++i)
    if (entries_[i].photo == photo) return photo ? i : -1;
  return -1;
}

PhxItemInfo* ScoreList::FindSameFile(PhxItemInfo* photo) const {
  for (int32_t i = 0; i < capacity_; ++i)
    if (entries_[i].photo && entries_[i].photo->IsSameFile(*photo, false)) return entries_[i].photo;
  return nullptr;
}
