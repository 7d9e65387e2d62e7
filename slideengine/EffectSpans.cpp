// The piece lists of moving frames and the steps of effects that only uncover.
#include "slideengine/EffectSpans.h"

#include <algorithm>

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

namespace {

// The piece cut to the picture, its source with it; false when nothing of it is inside.
bool CutToPicture(Piece& p, int width, int height) {
  if (p.dx < 0) { p.sx -= p.dx; p.w += p.dx; p.dx = 0; }
  if (p.dy < 0) { p.sy -= p.dy; p.h += p.dy; p.dy = 0; }
  if (p.dx + p.w > width) p.w = width - p.dx;
  if (p.dy + p.h > height) p.h = height - p.dy;
  return p.w > 0 && p.h > 0;
}

bool IsNewInPlace(const Piece& p) { return p.kind == Piece::kNew && p.sx == p.dx && p.sy == p.dy; }

RECT PlaceOf(const Piece& p) { return RECT{p.dx, p.dy, p.dx + p.w, p.dy + p.h}; }

bool Meet(const RECT& a, const RECT& b) {
  RECT both;
  return IntersectRect(&both, &a, &b) != FALSE;
}

// One piece's part that the target already shows: where it is and where it goes.
struct Move {
  RECT from, to;
};

}  // namespace

int MovingScreenStepOfPieces(PieceGeometry geometry, int n, EffectStepContext* c) {
  const bool first = TakeFirstCall(*c);
  const int W = c->width, H = c->height, m = c->progress;
  Pieces now;
  geometry(n, W, H, m, 1000, now);
  const int before = first ? m : LoadEffectState<int32_t>(*c);
  StoreEffectState<int32_t>(*c, m);
  if (first) return DrawPieces(*c, now);
  Pieces was;
  geometry(n, W, H, before, 1000, was);

  // The new picture in place stays where both frames show it; every piece of a picture moves
  // the part both frames show. A frame whose pieces overlap (but for the new picture in
  // place over itself) is drawn whole.
  HRGN shown = CreateRectRgn(0, 0, 0, 0);
  HRGN keptBefore = CreateRectRgn(0, 0, 0, 0);
  for (int j = 0; j < was.count; ++j) {
    Piece a = was.items[j];
    if (IsNewInPlace(a) && CutToPicture(a, W, H)) AddRegion(&keptBefore, RectRegion(*c, a.dx, a.dy, a.dx + a.w, a.dy + a.h));
  }
  Move moves[40];
  int count = 0;
  bool whole = false;
  for (int i = 0; i < now.count && !whole; ++i) {
    Piece b = now.items[i];
    if (!CutToPicture(b, W, H)) continue;
    for (int j = 0; j < i; ++j) {
      Piece o = now.items[j];
      if (IsNewInPlace(o) && IsNewInPlace(b)) continue;
      if (CutToPicture(o, W, H) && Meet(PlaceOf(o), PlaceOf(b))) whole = true;
    }
    if (IsNewInPlace(b)) {
      HRGN kept = RectRegion(*c, b.dx, b.dy, b.dx + b.w, b.dy + b.h);
      CombineRgn(kept, kept, keptBefore, RGN_AND);
      AddRegion(&shown, kept);
    }
    if (b.kind != Piece::kOld && b.kind != Piece::kNew) continue;
    for (int j = 0; j < was.count; ++j) {
      Piece a = was.items[j];
      if (a.slot != b.slot || a.kind != b.kind || !CutToPicture(a, W, H)) continue;
      // The source both frames show.
      const int x0 = std::max(a.sx, b.sx), x1 = std::min(a.sx + a.w, b.sx + b.w);
      const int y0 = std::max(a.sy, b.sy), y1 = std::min(a.sy + a.h, b.sy + b.h);
      if (x1 <= x0 || y1 <= y0) break;
      const Move move{RECT{a.dx + x0 - a.sx, a.dy + y0 - a.sy, a.dx + x1 - a.sx, a.dy + y1 - a.sy},
                      RECT{b.dx + x0 - b.sx, b.dy + y0 - b.sy, b.dx + x1 - b.sx, b.dy + y1 - b.sy}};
      if (EqualRect(&move.from, &move.to))  // stays where it is
        AddRegion(&shown, RectRegion(*c, move.to.left, move.to.top, move.to.right, move.to.bottom));
      else
        moves[count++] = move;
      break;
    }
  }
  DeleteObject(keptBefore);
  // A move may not write where a later one still reads.
  for (int i = 0; i < count && !whole; ++i)
    for (int j = i + 1; j < count; ++j)
      if (Meet(moves[i].to, moves[j].from)) whole = true;
  if (whole) {
    DeleteObject(shown);
    return DrawPieces(*c, now);
  }

  bool done = true;
  for (int i = 0; i < count; ++i) {
    const Move& move = moves[i];
    const int ox = move.to.left - move.from.left, oy = move.to.top - move.from.top;
    RECT from = move.from, to = move.to, area;
    OffsetRect(&from, c->x, c->y);
    OffsetRect(&to, c->x, c->y);
    UnionRect(&area, &from, &to);
    // Only bits that stay inside the clipping rectangle move: it is the whole area. What the
    // scroll could not bring (a part of the target hidden by another window) is drawn with
    // the rest.
    const ScopedGdiObject<HRGN> lost(CreateRectRgn(0, 0, 0, 0));
    if (!ScrollDC(c->dc, ox, oy, &area, &area, lost.Get(), nullptr)) {
      done = false;
      continue;
    }
    AddRegion(&shown, CreateRectRgnIndirect(&to));
    CombineRgn(shown, shown, lost.Get(), RGN_DIFF);
  }
  HRGN rest = RectRegion(*c, 0, 0, W, H);
  AddRegion(&rest, shown, RGN_DIFF);
  const ScopedGdiObject<HRGN> owned(rest);
  // Without the clip the whole frame is drawn, which is right too.
  if (SelectClipRgn(c->dc, rest) != NULLREGION) done = DrawPieces(*c, now) && done;
  SelectClipRgn(c->dc, nullptr);
  return done;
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
