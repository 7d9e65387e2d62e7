// The similar-picture search run: the range chosen in the dialog is scored against one
// photo, and the photo with the most alike photos goes into the results album "検索結果",
// most alike first. Escape cancels; photos that cannot be scored are listed at the end.
#pragma once
#include <cstdint>

#include "phx/search/PhxFeature.h"
#include "phx/search/SearchResults.h"

class EnsureItems;
class PhxCategory;
class PhxData;
class PhxErrorLog;
class PhxItemInfo;

// The range of the similar search, kept in the find settings block (bytes 258 to 263).
struct SimilarRange {
  uint8_t includeSubgroups = 0;
  int32_t scopeId = 0;  // an album (below 0x100000) or a group (0x100000 to 0x2FFFFF)
  uint8_t allAlbums = 0;  // chosen as the entry "すべての分類"
};
SimilarRange ReadSimilarRange(const void* searchBlock);
void WriteSimilarRange(void* searchBlock, const SimilarRange& range);
bool IsGroupId(int32_t id);

// What the search asks of the results album's pane when it has a window: refresh it, put
// the listed photos first in list order, make the first the current photo.
class SimilarResultsView {
 public:
  virtual ~SimilarResultsView() = default;
  virtual void ShowInScoreOrder(PhxCategory& /*results*/, ScoreList& /*list*/) {}
};
void SetSimilarResultsView(SimilarResultsView* view);

// Orders photos by their place in the list; photos it does not hold come last.
class PhxFeatureSorter : public PhxItemInfoSorter {
 public:
  PhxFeatureSorter(FoundItems& items, ScoreList& list) : PhxItemInfoSorter(items), list_(list) {}
  int32_t Compare(PhxItemInfo* a, PhxItemInfo* b) override;

 private:
  ScoreList& list_;
};

// Scores the range into the list (every album searched is added to the scope first).
void SearchSimilarRange(PhxFeature& reference, PhxData& catalog, const SimilarRange& range, ScoreList& list,
                        PhxErrorLog& log, EnsureItems& scope);
// The run after the dialog: fills the results album. Failures and the cancel pass on.
void SearchFromPhoto(PhxItemInfo* photo, PhxCategory* album);
// Dialog and run for one photo; every failure is shown. True when the dialog ended with OK.
bool RunSimilarSearch(PhxCategory* album, PhxItemInfo* photo);
