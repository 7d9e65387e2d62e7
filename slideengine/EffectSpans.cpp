// The piece lists of moving frames and the steps of effects that only uncover.
#include "slideengine/EffectSpans.h"

namespace effect {

namespace {

// A block of the work bits moved to another place, rows taken from the side it moves to so
// that no row is read after it was overwritten.
void MoveBlock(const Bits& bits, const Piece& p) {
  if (p.dy > p.sy) {
    for (int i = p.h - 1; i >= 0; --i) bits.MoveWork(p.sy + i, p.sx, p.dy + i, p.dx, p.w);
  } else {
    for (int i = 0; i < p.h; ++i) bits.MoveWork(p.sy + i, p.sx, p.dy + i, p.dx, p.w);
  }
}

}  // namespace

void ApplyPieces(const Bits& bits, const Pieces& pieces) {
  for (int i = 0; i < pieces.count; ++i)
    if (pieces.items[i].kind == Piece::kOld) MoveBlock(bits, pieces.items[i]);
  for (int i = 0; i < pieces.count; ++i) {
    const Piece& p = pieces.items[i];
    if (p.kind != Piece::kWhite && p.kind != Piece::kBlack) continue;
    for (int y = p.dy; y < p.dy + p.h; ++y) bits.Fill(y, p.dx, p.dx + p.w, p.kind == Piece::kWhite ? 255 : 0);
  }
  for (int i = 0; i < pieces.count; ++i) {
    const Piece& p = pieces.items[i];
    if (p.kind != Piece::kNew) continue;
    for (int y = 0; y < p.h; ++y) {
      if (p.sx == p.dx && p.sy == p.dy && p.sx == 0 && p.w >= bits.width)
        bits.CopyRow(p.dy + y);  // whole padded rows in place
      else
        bits.CopyShifted(p.sy + y, p.sx, p.dy + y, p.dx, p.w);
    }
  }
}

bool DrawPieces(EffectStepContext& c, const Pieces& pieces) {
  bool done = true;
  for (int i = 0; i < pieces.count; ++i) {
    Piece p = pieces.items[i];
    // Keep every piece inside the picture.
    if (p.dx < 0) { p.sx -= p.dx; p.w += p.dx; p.dx = 0; }
    if (p.dy < 0) { p.sy -= p.dy; p.h += p.dy; p.dy = 0; }
    if (p.dx + p.w > c.width) p.w = c.width - p.dx;
    if (p.dy + p.h > c.height) p.h = c.height - p.dy;
    if (p.w <= 0 || p.h <= 0) continue;
    BOOL ok;
    switch (p.kind) {
      case Piece::kWhite: ok = PatBlt(c.dc, c.x + p.dx, c.y + p.dy, p.w, p.h, WHITENESS); break;
      case Piece::kBlack: ok = PatBlt(c.dc, c.x + p.dx, c.y + p.dy, p.w, p.h, BLACKNESS); break;
      default: {
        HDC source = p.kind == Piece::kOld ? c.oldPicture->dc : c.newPicture->dc;
        ok = BitBlt(c.dc, c.x + p.dx, c.y + p.dy, p.w, p.h, source, p.sx, p.sy, SRCCOPY);
      }
    }
    done = done && ok;
  }
  return done;
}

int PixelStepOfPieces(PieceGeometry geometry, int n, int r, const BITMAPINFO* info, const uint8_t* fresh,
                      uint8_t* work) {
  const Bits bits(info, fresh, work);
  if (!bits.Usable()) return 0;
  Pieces pieces;
  geometry(n, bits.width, bits.height, r, 100, pieces);
  ApplyPieces(bits, pieces);
  return 1;
}

// Every call draws the whole frame of its progress, so a late first call is right at once.
int ScreenStepOfPieces(PieceGeometry geometry, int n, EffectStepContext* c) {
  TakeFirstCall(*c);
  Pieces pieces;
  geometry(n, c->width, c->height, c->progress, 1000, pieces);
  return DrawPieces(*c, pieces);
}

int UncoverStep(EffectStepContext* c, ShapeOfProgress shape) {
  const bool first = TakeFirstCall(*c);
  const int m = c->progress;
  HRGN now = shape(*c, m);
  if (!first) {
    const int before = LoadEffectState<int32_t>(*c);
    ScopedGdiObject<HRGN> drawn(shape(*c, before));
    if (drawn && now) AddRegion(&now, drawn.Release(), RGN_DIFF);
  }
  StoreEffectState<int32_t>(*c, m);
  return now ? CopyThrough(*c, now, c->newPicture->dc) : 1;
}

}  // namespace effect
