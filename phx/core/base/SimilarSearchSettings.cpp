#include "phx/core/base/SimilarSearchSettings.h"

#include "albumbase/ifile.h"
#include "albumbase/ofile.h"

void ResetSimilarSearchSettings(SimilarSearchSettings& settings) {
  settings.count = 20;
  settings.preset = 0;
  settings.checks[0] = 1;
  for (int i = 1; i < 5; ++i) settings.checks[i] = 0;
}

ofile& WriteSimilarSearchSettings(ofile& out, const SimilarSearchSettings& settings) {
  out.WriteInt(settings.count);
  out.WriteInt(settings.preset);
  for (int32_t check : settings.checks) out.WriteInt(check);
  return out;
}

void ReadSimilarSearchSettings(ifile& in, int layout, SimilarSearchSettings& settings) {
  if (layout < 2) return;
  SimilarSearchSettings read;
  read.count = in.ReadInt();
  read.preset = in.ReadInt();
  for (int32_t& check : read.checks) check = in.ReadInt();
  // The count sizes the ranked list and the preset indexes the weight table: values from
  // the file that lie outside their ranges leave the defaults.
  SimilarSearchSettings defaults;
  ResetSimilarSearchSettings(defaults);
  settings = read;
  if (read.count < kSimilarCountMin || read.count > kSimilarCountMax) settings.count = defaults.count;
  if (read.preset < 0 || read.preset > kSimilarPresetOther) settings.preset = defaults.preset;
}
