// The constant folding tables of the ambiguity matcher (generated into AimaiTables.inc by
// tools/make_tables.py) and the row types of the kana sequence tables. Only the matcher's
// own sources include this; the tables are sorted by key where the lookups need it.
#pragma once
#include "phx/search/qlas/Qlas4.h"

// A full-width kana spelling and what it folds to (hiragana rows give katakana when
// hiragana folding is on); small is the result under small-kana folding.
struct KanaSequence {
  QlasChar key[4];
  uint32_t bit;
  QlasChar result[4];
  QlasChar small[4];
};

// A half-width spelling with its half-width and full-width results.
struct HalfKanaSequence {
  QlasChar key[4];
  uint32_t bit;
  QlasChar half[4];
  QlasChar full[4];
  QlasChar halfSmall[4];
  QlasChar fullSmall[4];
};

#include "phx/search/qlas/AimaiTables.inc"
