// The kinds of picture feature (the computation and data length of a feature) and the
// table that gives each feature index of a set its kind, length and default weight.
#pragma once
#include <stdint.h>

enum QimsFeatureKind : int32_t {
  kColorHistogram = 1,
  kColorCorrelogram = 2,
  kCumulativeBrightness = 3,
  kBrightnessLayout = 4,
  kColorLayout = 5,
};

int32_t QimsKindLength(int32_t kind);  // -1 for an unknown kind

struct QimsFeatureRow {
  int32_t kind;
  double defaultWeight;
};
// Row i belongs to feature index i; the kind column is a fixed mapping, not the identity.
constexpr QimsFeatureRow kQimsFeatureTable[5] = {
    {kColorHistogram, 0.0},
    {kColorCorrelogram, 1.0},
    {kColorLayout, 0.0},
    {kCumulativeBrightness, 0.0},
    {kBrightnessLayout, 0.0},
};
