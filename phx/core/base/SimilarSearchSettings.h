// The similar-picture search's settings: how many photos to extract, the preset of feature
// weights and the five feature checks of the preset "その他". The program's copy stands among
// the preferences blocks (changed when the search dialog ends with OK); the preferences file
// carries it as one block of seven little-endian int32 (28 bytes) from the file layout 2 on.
#pragma once
#include <cstdint>

class ifile;
class ofile;

#pragma pack(push, 1)
struct SimilarSearchSettings {
  int32_t count;      // photos extracted besides the reference photo, 1 to 100
  int32_t preset;     // 0 人物, 1 建築, 2 風景, 3 その他
  int32_t checks[5];  // the five feature checks of "その他": 1 on, 0 off
};
#pragma pack(pop)
static_assert(sizeof(SimilarSearchSettings) == 28, "the similar-search block is 28 bytes");

constexpr int32_t kSimilarCountMin = 1;
constexpr int32_t kSimilarCountMax = 100;
constexpr int32_t kSimilarPresetOther = 3;

// 20, 0 and the checks 1, 0, 0, 0, 0.
void ResetSimilarSearchSettings(SimilarSearchSettings& settings);

ofile& WriteSimilarSearchSettings(ofile& out, const SimilarSearchSettings& settings);
// Reads the block only from a file of layout 2 or later. A stored count outside 1 to 100 or
// a preset outside 0 to 3 is not taken: that field keeps its default.
void ReadSimilarSearchSettings(ifile& in, int layout, SimilarSearchSettings& settings);
