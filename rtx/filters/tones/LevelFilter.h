// Level correction: input levels {low, high, middle} and output levels {low, high} per
// channel (red, green, blue, luminance) turned into lookup tables, or the luminance
// flattened (equalized) over the histogram. "自動ﾚﾍﾞﾙ補正" finds the input levels of the
// luminance itself and applies them without a dialog.
#pragma once

#include <cstdint>

#include "rtx/filters/effects/FilterTable.h"
#include "rtx/filters/tones/ToneTables.h"

constexpr int32_t kFilterLevels = 3170;
constexpr int32_t kFilterAutoLevels = 1070;

struct InputLevels {
  int32_t low, high, middle;
};
struct OutputLevels {
  int32_t low, high;
};

class LevelConvert : public FilterClass {
 public:
  using FilterClass::FilterClass;
  // The dialog (LevelDialog.cpp); 1 on OK.
  int32_t RunDialog(HWND parent) override;
  int32_t Apply(FilterProgress progress) override;

  // 3 on a grey target, else the current channel.
  int32_t WorkingChannel() const;
  bool IsGrey() const { return grey != 0 || target->bits < 24; }
  void ResetLevels();
  // Counts every pixel of the target (mask ignored).
  void BuildHistograms();
  void BuildLevelTables(ToneTable* tables) const;
  void BuildEqualizeTable(ToneTable* tables) const;
  // Input levels of the working channel from its histogram (output levels kept).
  void AutoLevels();
  // The tables Apply uses now (identity but the working channel's when equalizing).
  void TablesInForce(ToneTable* tables) const;

  int32_t channel = 3;
  InputLevels input[4]{};
  OutputLevels output[4]{};
  int32_t histograms[4][256]{};
  int32_t equalize = 0;
};

class AutoLevelConvert : public LevelConvert {
 public:
  using LevelConvert::LevelConvert;
  int32_t RunDialog(HWND parent) override;
};

// One channel's level table from its input and output levels.
void BuildLevelTable(const InputLevels& in, const OutputLevels& out, ToneTable table);
// The channel the level dialog edits on colour pictures, for the program's run.
int32_t RememberedLevelChannel();
