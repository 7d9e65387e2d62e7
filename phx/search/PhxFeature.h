// Similar-picture scoring: the feature set of a photo made from its thumbnail through
// simseek.dll, the weighted score of two photos, the weight presets and the bounded list of
// the best scores. A score is a weighted distance: 0 for identical features, lower is more
// alike.
#pragma once
#include <array>
#include <cstdint>

#include "phx/core/base/SimilarSearchSettings.h"

class PhxCategory;
class PhxErrorLog;
class PhxItemInfo;
class ScoreList;
struct QimsSet;

using FeatureWeights = std::array<double, 5>;

// The weights of a preset (0 人物, 1 建築, 2 風景, 3 その他 from the five checks).
FeatureWeights WeightsForPreset(const SimilarSearchSettings& settings);
// The weights of the program's current settings.
FeatureWeights WeightsForPreset();

class PhxFeature {
 public:
  // Computes the photo's feature set from its thumbnail; the first live feature set loads
  // the library. Throws the library error or the call error (nothing left made).
  explicit PhxFeature(PhxItemInfo* photo);
  ~PhxFeature();
  PhxFeature(const PhxFeature&) = delete;
  PhxFeature& operator=(const PhxFeature&) = delete;

  // The weighted distance from this photo's set to the other's.
  double Score(const PhxFeature& other, const FeatureWeights& weights) const;
  PhxItemInfo* Photo() const { return photo_; }

  // Scores every photo of the album against the reference into the list; photos that
  // cannot be scored go into the log; Escape cancels (a TXOwl "類似検索を中止しました。").
  static void SearchAlbum(PhxFeature& reference, PhxCategory& album, ScoreList& list, PhxErrorLog& log);

  static int LiveCount();

 private:
  void Release();

  QimsSet* set_ = nullptr;
  PhxItemInfo* photo_;
};

struct ScoreEntry {
  PhxItemInfo* photo = nullptr;
  PhxCategory* album = nullptr;
  double score = 10000.0;
};

// The n lowest scores seen, ascending, each file once, earlier arrivals first among equal
// scores. It owns its array, not the photos.
class ScoreList {
 public:
  explicit ScoreList(int32_t capacity);
  ~ScoreList();
  ScoreList(const ScoreList&) = delete;
  ScoreList& operator=(const ScoreList&) = delete;

  void Insert(const ScoreEntry& entry);
  int32_t IndexOfPhoto(const PhxItemInfo* photo) const;
  ScoreEntry& At(int32_t index) { return entries_[index]; }
  const ScoreEntry& At(int32_t index) const { return entries_[index]; }
  PhxItemInfo* FindSameFile(PhxItemInfo* photo) const;
  int32_t Capacity() const { return capacity_; }

 private:
  int32_t capacity_;
  ScoreEntry* entries_;
};
