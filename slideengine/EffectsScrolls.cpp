// Scrolls: the new picture pushes the old one out, straight or diagonally; the corners beside
// both pictures in a diagonal push are filled white or black.
#include "slideengine/EffectFamilies.h"
#include "slideengine/EffectSpans.h"

using effect::Piece;
using effect::Pieces;

namespace scroll_effects {

void Geometry(int n, int W, int H, int v, int scale, Pieces& p) {
  const int a = v * W / scale, b = v * H / scale;
  switch (n) {
    case 52: p.Add(Piece::kOld, W - a, 0, 0, 0, a, H); p.Add(Piece::kNew, 0, 0, a, 0, W - a, H); return;
    case 53: p.Add(Piece::kOld, 0, 0, W - a, 0, a, H); p.Add(Piece::kNew, a, 0, 0, 0, W - a, H); return;
    case 54: p.Add(Piece::kOld, 0, H - b, 0, 0, W, b); p.Add(Piece::kNew, 0, 0, 0, b, W, H - b); return;
    case 55: p.Add(Piece::kOld, 0, 0, 0, H - b, W, b); p.Add(Piece::kNew, 0, b, 0, 0, W, H - b); return;
    default: break;
  }
  // 56-63: the motion goes towards the right and/or bottom; the old block comes from the
  // opposite corner, the new block from the corner the motion goes to.
  const int k = (n - 56) % 4;
  const bool right = k == 0 || k == 2, bottom = k == 0 || k == 1;
  const Piece::Kind fill = n < 60 ? Piece::kWhite : Piece::kBlack;
  const int oldX = right ? W - a : 0, oldY = bottom ? H - b : 0;  // where the old block lands
  const int newX = right ? 0 : a, newY = bottom ? 0 : b;          // where the new block lands
  p.Add(Piece::kOld, right ? 0 : W - a, bottom ? 0 : H - b, oldX, oldY, a, b);
  p.Add(fill, 0, 0, oldX, newY, a, H - b);
  p.Add(fill, 0, 0, newX, oldY, W - a, b);
  p.Add(Piece::kNew, right ? a : 0, bottom ? b : 0, newX, newY, W - a, H - b);
}

}  // namespace scroll_effects

void FillScrollEffects(EffectSlot* table) { effect::PutPieceEffects<scroll_effects::Geometry, 52, 63>(table); }
