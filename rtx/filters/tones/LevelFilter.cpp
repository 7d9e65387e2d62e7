/*
 * Turns input and output levels, or a histogram to be flattened, into 256-entry lookup tables and
 * applies them to the picture. BuildHistograms must run before AutoLevels or BuildEqualizeTable,
 * which read its counts. TablesInForce chooses between levels and equalizing by the equalize flag,
 * for the dialog's sample as well as for Apply. Apply maps from backup into target.
 */
#include "rtx/filters/tones/LevelFilter.h"

#include <algorithm>
#include <cstring>

int32_t LevelConvert::WorkingChannel() const { return IsGrey() ? 3 : channel; }

void LevelConvert::ResetLevels() {
  equalize = 0;
  for (int c = 0; c < 4; ++c) {
    input[c] = InputLevels{0, 255, 128};
    output[c] = OutputLevels{0, 255};
  }
}

void LevelConvert::BuildHistograms() {
  std::memset(histograms, 0, sizeof histograms);
  const uint32_t w = target->width, h = target->height;
  if (!target->pixels) return;
  for (uint32_t y = 0; y < h; ++y) {
    const uint8_t* p = target->pixels + (size_t)y * target->rowBytes;
    if (target->bits == 24) {
      for (uint32_t x = 0; x < w; ++x, p += 3) {
        const uint32_t r = p[2], g = p[1], b = p[0];
        ++histograms[0][r];
        ++histograms[1][g];
        ++histograms[2][b];
        // The weights add up to 1000, so the index stays within 0 to 255.
        ++histograms[3][(299 * r + 587 * g + 114 * b + 5) / 1000];
      }
    } else if (target->bits == 8) {
      for (uint32_t x = 0; x < w; ++x) ++histograms[3][p[x]];
    }
  }
}

void BuildLevelTable(const InputLevels& in, const OutputLevels& out, ToneTable table) {
  const int32_t lo = in.low, hi = in.high, mid = in.middle;
  const int32_t n = hi - lo + 1, half = n / 2, rest = n - half, span = out.high - out.low + 1;
  if (n <= 0 || half <= 0 || rest <= 0) {
    IdentityToneTable(table);
    return;
  }
  // Two straight segments meet at input lo + half, where the output is out.low + d. With full
  // ranges and middle 160, d is 160 and input 64 gives 64 * 160 / 128 = 80.
  const int32_t d = (mid - lo) * span / n, upper = span - d;
  for (int32_t i = 0; i < 256; ++i) {
    int32_t v;
    if (i < lo) v = out.low;
    else if (i > hi) v = out.high;
    else if (i < lo + half) v = out.low + (i - lo) * d / half;
    else v = out.low + d + (i - lo - half) * upper / rest;
    table[i] = (uint8_t)v;
  }
}

void LevelConvert::BuildLevelTables(ToneTable* tables) const {
  for (int c = 0; c < 3; ++c) IdentityToneTable(tables[c]);
  for (int c = IsGrey() ? 3 : 0; c < 4; ++c) BuildLevelTable(input[c], output[c], tables[c]);
}

void LevelConvert::BuildEqualizeTable(ToneTable* tables) const {
  const int32_t c = WorkingChannel();
  const int32_t* count = histograms[c];
  int64_t sum = 0;
  for (int i = 0; i < 256; ++i) sum += count[i];
  const int64_t mean = sum / 256;
  uint8_t* t = tables[c];
  std::memset(t, 0, 256);
  int32_t j = 0, out = 0;
  int64_t cum = 0, goal = 0;
  // out rises by one a round, but a level is assigned only once goal has passed the pixels already
  // placed. With mean 10, a count of 30 on level 0 gives it output 1 and level 1 output 4.
  for (int round = 0; round < 256; ++round) {
    while (mean / 2 + cum < goal && j <= 255) {
      t[j] = (uint8_t)out;
      cum += count[j];
      ++j;
    }
    goal += mean;
    out = std::min(out + 1, 255);
  }
  for (; j <= 255; ++j) t[j] = 255;
  const int32_t olo = output[c].low, span = output[c].high - output[c].low + 1;
  if (span != 256)
    for (int i = 0; i < 256; ++i) t[i] = (uint8_t)(olo + ((t[i] * span) >> 8));
}

void LevelConvert::AutoLevels() {
  const int32_t c = WorkingChannel();
  const int32_t* count = histograms[c];
  int32_t peak = 0;
  for (int i = 0; i < 256; ++i) peak = std::max(peak, count[i]);
  // Levels at or below 0.5% of the peak count as unused: a peak of 1000 gives 5, so a few stray
  // pixels do not widen the range.
  const int32_t threshold = (int32_t)((int64_t)peak * 5 / 1000);
  int32_t low = -1, high = -1;
  for (int i = 0; i < 256 && low < 0; ++i)
    if (count[i] > threshold) low = i;
  if (low >= 0)
    for (int i = 255; i > low && high < 0; --i)
      if (count[i] > threshold) high = i;
  // An empty histogram or a single used level gives no range, so the full one is taken.
  if (low < 0 || high < 0) low = 0, high = 255;
  input[c] = InputLevels{low, high, low + (high - low + 1) / 2};
}

void LevelConvert::TablesInForce(ToneTable* tables) const {
  if (equalize) {
    for (int c = 0; c < 4; ++c) IdentityToneTable(tables[c]);
    BuildEqualizeTable(tables);
  } else {
    BuildLevelTables(tables);
  }
}

int32_t LevelConvert::Apply(FilterProgress progress) {
  ToneTable tables[4];
  TablesInForce(tables);
  return MapToneTables(tables, target, backup, target->rowBytes, progress);
}

int32_t AutoLevelConvert::RunDialog(HWND) {
  channel = 3;
  equalize = 0;
  ResetLevels();
  BuildHistograms();
  AutoLevels();
  return 1;
}
