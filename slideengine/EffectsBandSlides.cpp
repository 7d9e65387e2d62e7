// Alternating band slides: eight parallel bands, neighbours moving in opposite directions; the
// old picture slides out of each band (44-47) or the new one slides in (48-51).
#include "slideengine/EffectFamilies.h"
#include "slideengine/EffectSpans.h"

using effect::Piece;
using effect::Pieces;

namespace band_slide_effects {

enum Motion { kOutRight, kOutLeft, kOutUp, kOutDown, kInFromRight, kInFromLeft, kInFromTop, kInFromBottom };

Motion MotionOf(int n, bool even) {
  static const Motion evens[8] = {kOutRight, kOutLeft, kOutUp, kOutDown, kInFromRight, kInFromLeft, kInFromTop, kInFromBottom};
  static const Motion odds[8] = {kOutLeft, kOutRight, kOutDown, kOutUp, kInFromLeft, kInFromRight, kInFromBottom, kInFromTop};
  return (even ? evens : odds)[n - 44];
}

void Geometry(int n, int W, int H, int v, int scale, Pieces& p) {
  const bool rows = n == 44 || n == 45 || n == 48 || n == 49;  // horizontal bands, horizontal motion
  const int N = rows ? H : W, c = v * (rows ? W : H) / scale;
  int from = 0;
  for (int j = 0; j < 8; ++j) {
    int to;
    if (scale == 1000) {
      from = j * N / 8;
      to = (j + 1) * N / 8;
    } else {  // the N mod 8 bands nearest the bottom edge, or the left edge, are one larger
      const bool larger = rows ? j >= 8 - N % 8 : j < N % 8;
      to = from + N / 8 + (larger ? 1 : 0);
    }
    const int s = to - from;
    switch (MotionOf(n, j % 2 == 0)) {
      case kOutRight: p.Add(Piece::kOld, 0, from, W - c, from, c, s); p.AddNew(0, from, W - c, to); break;
      case kOutLeft: p.Add(Piece::kOld, W - c, from, 0, from, c, s); p.AddNew(c, from, W, to); break;
      case kInFromRight: p.Add(Piece::kNew, 0, from, c, from, W - c, s); break;
      case kInFromLeft: p.Add(Piece::kNew, c, from, 0, from, W - c, s); break;
      case kOutDown: p.Add(Piece::kOld, from, 0, from, H - c, s, c); p.AddNew(from, 0, to, H - c); break;
      case kOutUp: p.Add(Piece::kOld, from, H - c, from, 0, s, c); p.AddNew(from, c, to, H); break;
      case kInFromTop: p.Add(Piece::kNew, from, c, from, 0, s, H - c); break;
      case kInFromBottom: p.Add(Piece::kNew, from, 0, from, c, s, H - c); break;
    }
    from = to;
  }
}

}  // namespace band_slide_effects

void FillBandSlideEffects(EffectSlot* table) {
  effect::PutPieceEffects<band_slide_effects::Geometry, 44, 51, effect::MovingScreenStepOfPieces>(table);
}
