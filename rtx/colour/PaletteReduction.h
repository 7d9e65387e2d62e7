// "色数を減らす" (244): how many pixels use each palette entry, sorted by a key; a range of
// entries removed (their pixels take the nearest kept colour at once) or only the first N
// kept; on OK the kept entries move to the front of the palette. One undo step, and one
// more for each layer of a layered picture.
#pragma once
#include <windows.h>

#include <bitset>
#include <cstdint>
#include <vector>

#include "rtx/core/base/PictureRecord.h"

class VDefLayer;
class VDefLayerList;

struct PaletteReductionState {
  uint8_t flags = 0;  // kRangeSelected
  uint8_t rangeStart = 0, rangeEnd = 0;
  uint32_t scale = 0;       // the second largest count
  uint32_t counts[256] = {};  // by slot
  uint8_t order[256] = {};    // the palette index each slot shows
  enum : uint8_t { kRangeSelected = 0x2 };
};

// Sort keys: "頻度", "色相", "色彩", "明度", " 青 ", " 緑 ", " 赤 ".
enum : int { kSortKeys = 7 };
int ReductionSortKey(const PalletDef& entry, uint32_t count, int key);

// The reduction's work on one picture; the dialog and the tests drive it alike.
class PaletteReducer {
 public:
  explicit PaletteReducer(vdatadef& picture);
  int PaletteCount() const { return count_; }
  const PaletteReductionState& State() const { return state_; }
  PaletteReductionState& State() { return state_; }
  // Counts the current pixels, sorts by the key, clears the range.
  void Recount(int key);
  void SortSlots(int key);
  void TakeSnapshot() { snapshot_ = state_; }
  // Slots with pixels.
  int UsedSlots() const;
  // The range's slots are removed: their entries turn black and every pixel of them takes
  // the nearest kept colour of the palette as it was. The range is cleared. False when no
  // colour would be left to map to (the range holds every slot).
  bool RemoveRange(int key);
  // Keeps the first n slots of the present order (starting over first when fewer slots are
  // in use than n).
  void ApplyCount(int n, int key);
  // The kept entries packed to the front in index order, the pixels renumbered.
  void Compact();
  // Cancel: the palette and the layers' pixels as they were (the picture's own pixels come
  // back with the undo step's revert).
  void RestorePalette();
  const PalletDef* OriginalPalette() const { return original_; }
  bool Removed(int index) const { return removed_[size_t(index)]; }
  // Whether the range would leave at least one slot of the palette.
  bool RangeLeavesAColour() const;

 private:
  void CountPixels();
  // The picture's and its layers' pixels as they were, each through the table.
  void ShowThrough(const uint8_t table[256]);

  vdatadef& picture_;
  int count_;
  PaletteReductionState state_, snapshot_;
  PalletDef original_[256];
  std::bitset<256> removed_;
  uint8_t remap_[256];
  std::vector<uint8_t> savedPixels_;
  // The layers above the background of a layered palette picture, with their pixels as
  // they were: their colours count and are renumbered with the picture's.
  struct SavedLayer {
    VDefLayer* layer;
    std::vector<uint8_t> pixels;
  };
  VDefLayerList* list_ = nullptr;
  std::vector<SavedLayer> layers_;
};

void RunPaletteCompressCommand(HWND parent);
// The sort key chosen last while the program runs.
extern int gReductionSortKey;
