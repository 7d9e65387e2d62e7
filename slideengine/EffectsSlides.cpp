// Slides: the old picture slides out straight, split in halves or towards a corner, or the new
// picture's halves slide in, while the rest stays in place.
#include "slideengine/EffectFamilies.h"
#include "slideengine/EffectSpans.h"

using effect::Piece;
using effect::Pieces;

namespace slide_effects {

// v is the share of the old picture still showing: at v equal to scale the old picture fills the
// frame, at 0 it is gone. Add takes a source corner, a destination corner and a size, while AddNew
// takes left, top, right and bottom edges and leaves the new picture in place.
void Geometry(int n, int W, int H, int v, int scale, Pieces& p) {
  const bool screen = scale == 1000;
  const int cw = v * W / scale, ch = v * H / scale;
  switch (n) {
    // With W 640, v 25 and scale 100, cw is 160: old columns 480 to 639 land on 0 to 159 and the
    // new picture fills the rest.
    case 28: p.Add(Piece::kOld, W - cw, 0, 0, 0, cw, H); p.AddNew(cw, 0, W, H); break;
    case 29: p.Add(Piece::kOld, 0, 0, W - cw, 0, cw, H); p.AddNew(0, 0, W - cw, H); break;
    case 30: p.Add(Piece::kOld, 0, 0, 0, H - ch, W, ch); p.AddNew(0, 0, W, H - ch); break;
    case 31: p.Add(Piece::kOld, 0, H - ch, 0, 0, W, ch); p.AddNew(0, ch, W, H); break;
    case 32: case 33: {  // halves of columns
      if (screen) {
        const int s = W / 2;
        if (n == 32) {
          // No old piece is added, so the middle is simply left alone. With W 640 and v 250, vis
          // is 240 and columns 240 to 399 stay uncovered.
          const int vis = s - s * v / 1000;
          p.Add(Piece::kNew, s - vis, 0, 0, 0, vis, H);
          p.Add(Piece::kNew, s, 0, W - vis, 0, vis, H);
        } else {
          const int vis = s * v / 1000;
          p.Add(Piece::kOld, s - vis, 0, 0, 0, vis, H);
          p.Add(Piece::kOld, s, 0, 2 * s - vis, 0, W - 2 * s + vis, H);
          p.AddNew(vis, 0, 2 * s - vis, H);
        }
        break;
      }
      // The left half takes the odd column. Each half scales its own width, so for W 5 the halves
      // of 3 and 2 columns meet without a gap at v 0.
      const int e = (W + 1) / 2, a = v * (W - e) / 100;
      if (n == 32) {
        const int f = v * e / 100;
        p.Add(Piece::kNew, f, 0, 0, 0, e - f, H);
        p.Add(Piece::kNew, e, 0, e + a, 0, W - e - a, H);
      } else {
        const int g = v * e / 100;
        p.Add(Piece::kOld, e - g, 0, 0, 0, g, H);
        p.Add(Piece::kOld, e, 0, W - a, 0, a, H);
        p.AddNew(g, 0, e, H);
        p.AddNew(e, 0, W - a, H);
      }
      break;
    }
    case 34: case 35: {  // halves of rows
      if (screen) {
        const int s = H / 2;
        if (n == 34) {
          const int vis = s - s * v / 1000;
          p.Add(Piece::kNew, 0, s - vis, 0, 0, W, vis);
          p.Add(Piece::kNew, 0, s, 0, H - vis, W, vis);
        } else {
          const int vis = s * v / 1000;
          p.Add(Piece::kOld, 0, s - vis, 0, 0, W, vis);
          p.Add(Piece::kOld, 0, s, 0, 2 * s - vis, W, H - 2 * s + vis);
          p.AddNew(0, vis, W, 2 * s - vis);
        }
        break;
      }
      // The lower half takes the odd row.
      const int lower = (H + 1) / 2, upper = H - lower, down = v * lower / 100, up = v * upper / 100;
      // With H 5 and v 50, down and up are both 1: new rows 2 and 3 land on 3 and 4, new row 1
      // lands on 0, and rows 1 and 2 are left alone.
      if (n == 34) {
        p.Add(Piece::kNew, 0, upper, 0, upper + down, W, lower - down);
        p.Add(Piece::kNew, 0, up, 0, 0, W, upper - up);
      } else {
        p.Add(Piece::kOld, 0, upper, 0, H - down, W, down);
        p.Add(Piece::kOld, 0, upper - up, 0, 0, W, up);
        p.AddNew(0, up, W, H - down);
      }
      break;
    }
    default: {  // 36-39: towards a corner, showing the opposite corner's block there
      const bool right = n == 36 || n == 38, bottom = n == 36 || n == 37;
      const int sx = right ? 0 : W - cw, sy = bottom ? 0 : H - ch;
      const int dx = right ? W - cw : 0, dy = bottom ? H - ch : 0;
      p.Add(Piece::kOld, sx, sy, dx, dy, cw, ch);
      // The new picture forms an L around the block: a full-width band of H - ch rows, then the
      // columns beside the block in its own ch rows, so the two never overlap.
      if (bottom) p.AddNew(0, 0, W, H - ch); else p.AddNew(0, ch, W, H);
      if (right) p.AddNew(0, dy, W - cw, dy + ch); else p.AddNew(cw, dy, W, dy + ch);
      break;
    }
  }
}

}  // namespace slide_effects

void FillSlideEffects(EffectSlot* table) {
  // A number without its own case in Geometry falls into the corner branch, so widening this range
  // needs a new case there.
  effect::PutPieceEffects<slide_effects::Geometry, 28, 39, effect::MovingScreenStepOfPieces>(table);
}
