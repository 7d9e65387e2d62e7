// Helpers the effect routines share: addressing the bottom-up work and new bits by screen row
// (row 0 at the top), copying and moving spans of pixels, and clipping the target DC of a
// screen step to a region before copying a picture through it.
//
// Free of window and catalog classes, like the routines themselves.
#pragma once
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <utility>

#include "albumpicture/ImageRecord.h"
#include "slideengine/EffectFamilies.h"
#include "slideengine/EffectThread.h"

namespace effect {

// The two buffers of a pixel step. Rows are addressed from the top: screen row y is buffer
// row H - 1 - y. Spans are clamped to the picture; an empty span copies nothing.
struct Bits {
  int width = 0, height = 0;
  int pixelBytes = 0;  // 3 at 24 bits, 1 at 8 bits
  int rowBytes = 0;
  const uint8_t* newBits = nullptr;
  uint8_t* work = nullptr;

  Bits(const BITMAPINFO* info, const uint8_t* fresh, uint8_t* workBits)
      : width(info->bmiHeader.biWidth),
        height(info->bmiHeader.biHeight < 0 ? -info->bmiHeader.biHeight : info->bmiHeader.biHeight),
        pixelBytes(info->bmiHeader.biBitCount / 8),
        rowBytes(RowBytes(uint32_t(width), info->bmiHeader.biBitCount)),
        newBits(fresh),
        work(workBits) {}

  bool Usable() const { return width > 0 && height > 0 && pixelBytes > 0 && newBits && work; }
  uint8_t* WorkRow(int y) const { return work + size_t(height - 1 - y) * size_t(rowBytes); }
  const uint8_t* NewRow(int y) const { return newBits + size_t(height - 1 - y) * size_t(rowBytes); }

  // new[x0, x1) of row y into the work row y at the same place; the whole padded row when
  // the span is the whole row.
  void CopySpan(int y, int x0, int x1) const {
    if (x0 < 0) x0 = 0;
    if (x1 > width) x1 = width;
    if (x1 <= x0 || y < 0 || y >= height) return;
    if (x0 == 0 && x1 == width) {
      std::memcpy(WorkRow(y), NewRow(y), size_t(rowBytes));
      return;
    }
    std::memcpy(WorkRow(y) + size_t(x0) * pixelBytes, NewRow(y) + size_t(x0) * pixelBytes,
                size_t(x1 - x0) * pixelBytes);
  }
  void CopyRow(int y) const { CopySpan(y, 0, width); }
  // Everything outside [x0, x1) of row y.
  void CopyOutside(int y, int x0, int x1) const {
    if (x1 <= x0) return CopyRow(y);
    CopySpan(y, 0, x0);
    CopySpan(y, x1, width);
  }
  // new[sx, sx + n) of new row sy shown at column dx of work row dy (clipped to both).
  void CopyShifted(int sy, int sx, int dy, int dx, int n) const { Transfer(NewRow(sy), sy, sx, dy, dx, n); }
  // The old picture's (work) columns [sx, sx + n) of row sy moved to column dx of row dy;
  // overlapping moves are safe within a row. Moves across rows must be ordered by the caller
  // so that no row is read after it was overwritten.
  void MoveWork(int sy, int sx, int dy, int dx, int n) const { Transfer(WorkRow(sy), sy, sx, dy, dx, n); }
  // Every byte of the pixels [x0, x1) of row y set to value (white 255, black 0; at 8 bits the
  // palette indexes 255 and 0).
  void Fill(int y, int x0, int x1, uint8_t value) const {
    if (x0 < 0) x0 = 0;
    if (x1 > width) x1 = width;
    if (x1 <= x0 || y < 0 || y >= height) return;
    std::memset(WorkRow(y) + size_t(x0) * pixelBytes, value, size_t(x1 - x0) * pixelBytes);
  }

 private:
  void Transfer(const uint8_t* source, int sy, int sx, int dy, int dx, int n) const {
    if (sy < 0 || sy >= height || dy < 0 || dy >= height) return;
    if (sx < 0) { dx -= sx; n += sx; sx = 0; }
    if (dx < 0) { sx -= dx; n += dx; dx = 0; }
    if (sx + n > width) n = width - sx;
    if (dx + n > width) n = width - dx;
    if (n <= 0) return;
    std::memmove(WorkRow(dy) + size_t(dx) * pixelBytes, source + size_t(sx) * pixelBytes, size_t(n) * pixelBytes);
  }
};

// Screen steps. Coordinates are the picture's own (0, 0 at its top-left corner); the helpers
// add the context's X, Y.
inline HRGN RectRegion(const EffectStepContext& c, int x0, int y0, int x1, int y1) {
  if (x1 < x0) x1 = x0;
  if (y1 < y0) y1 = y0;
  return CreateRectRgn(c.x + x0, c.y + y0, c.x + x1, c.y + y1);
}
inline HRGN PolygonRegion(const EffectStepContext& c, const POINT* points, int count) {
  POINT moved[16];
  if (count > 16) count = 16;
  for (int i = 0; i < count; ++i) moved[i] = {points[i].x + c.x, points[i].y + c.y};
  return CreatePolygonRgn(moved, count, ALTERNATE);
}
// Combines add into *into by mode (RGN_OR, RGN_XOR, RGN_DIFF, RGN_AND) and deletes add; a null
// *into simply takes add.
inline void AddRegion(HRGN* into, HRGN add, int mode = RGN_OR) {
  if (!add) return;
  if (!*into) {
    *into = add;
    return;
  }
  const ScopedGdiObject<HRGN> added(add);
  CombineRgn(*into, *into, add, mode);
}
// Copies picture (the new picture's memory DC, or the old one's) onto the target through clip,
// shifted by dx, dy, then removes the clip from the target and deletes the region. True when
// the copy succeeded.
inline bool CopyThrough(EffectStepContext& c, HRGN clip, HDC picture, int dx = 0, int dy = 0) {
  if (!clip) return false;
  // Shapes may reach past the picture; the target outside it is not the effect's to draw.
  AddRegion(&clip, RectRegion(c, 0, 0, c.width, c.height), RGN_AND);
  const ScopedGdiObject<HRGN> owned(clip);  // deleted after the clip is taken off again
  BOOL done = FALSE;
  if (SelectClipRgn(c.dc, clip) != ERROR)
    done = BitBlt(c.dc, c.x + dx, c.y + dy, c.width, c.height, picture, 0, 0, SRCCOPY);
  SelectClipRgn(c.dc, nullptr);
  return done != FALSE;
}
// The first-call flag: true once, clearing it.
inline bool TakeFirstCall(EffectStepContext& c) {
  const bool first = c.firstCall != 0;
  c.firstCall = 0;
  return first;
}

// A moving frame as a list of pieces: blocks of the old or the new picture shown at a place of
// the frame, and filled blocks. The pixel step moves the old pieces inside the work bits first
// (rows in an order that reads every row before it is overwritten), then fills, then copies the
// new pieces; the screen step draws every piece from the pictures' memory DCs. Old pieces must
// not land on each other's sources.
struct Piece {
  enum Kind : uint8_t { kOld, kNew, kWhite, kBlack } kind;
  int sx, sy;  // source corner (unused for fills)
  int dx, dy;  // destination corner
  int w, h;
  int slot;    // which call of Add made it: the same piece at another progress has the same
};
struct Pieces {
  Piece items[40];
  int count = 0;
  int slots = 0;
  void Add(Piece::Kind kind, int sx, int sy, int dx, int dy, int w, int h) {
    const int slot = slots++;
    if (w > 0 && h > 0 && count < 40) items[count++] = {kind, sx, sy, dx, dy, w, h, slot};
  }
  // The new picture in place.
  void AddNew(int x0, int y0, int x1, int y1) { Add(Piece::kNew, x0, y0, x0, y0, x1 - x0, y1 - y0); }
};
void ApplyPieces(const Bits& bits, const Pieces& pieces);
bool DrawPieces(EffectStepContext& c, const Pieces& pieces);
// The pieces of effect n's frame on a W x H picture when v / scale of the transition is still
// to come (v = r, scale 100 in the pixel handlers; v = m, scale 1000 on the screen).
using PieceGeometry = void (*)(int n, int W, int H, int v, int scale, Pieces& pieces);
int PixelStepOfPieces(PieceGeometry geometry, int n, int r, const BITMAPINFO* info, const uint8_t* fresh,
                      uint8_t* work);
int ScreenStepOfPieces(PieceGeometry geometry, int n, EffectStepContext* c);
// A screen step that moves what the target shows: the first call draws the whole frame; a
// later one scrolls the part of each picture piece that the target already shows (from the
// progress kept in the state area) to where the piece lies now, and draws from the pictures
// only what comes into view. The frame is the one the whole drawing gives. Frames whose
// pieces overlap, or whose moves would read what another move wrote, are drawn whole.
int MovingScreenStepOfPieces(PieceGeometry geometry, int n, EffectStepContext* c);
using PieceScreenStep = int (*)(PieceGeometry geometry, int n, EffectStepContext* c);

// The slots First..Last of effects drawn from their pieces alone: each slot's pixel and screen
// handlers hand its own number to the family's geometry; the screen step draws every piece,
// or moves what is shown (MovingScreenStepOfPieces).
template <PieceGeometry Geometry, int N>
int PixelStepOf(int r, const BITMAPINFO* info, const uint8_t* fresh, uint8_t* work) {
  return PixelStepOfPieces(Geometry, N, r, info, fresh, work);
}
template <PieceGeometry Geometry, PieceScreenStep Step, int N>
int ScreenStepOf(EffectStepContext* c) { return Step(Geometry, N, c); }
template <PieceGeometry Geometry, PieceScreenStep Step, int First, int... I>
void PutPieceEffectsAt(EffectSlot* table, std::integer_sequence<int, I...>) {
  ((table[First + I] = EffectSlot{PixelStepOf<Geometry, First + I>, ScreenStepOf<Geometry, Step, First + I>}), ...);
}
template <PieceGeometry Geometry, int First, int Last, PieceScreenStep Step = ScreenStepOfPieces>
void PutPieceEffects(EffectSlot* table) {
  PutPieceEffectsAt<Geometry, Step, First>(table, std::make_integer_sequence<int, Last - First + 1>());
}

// A screen step of an effect that only uncovers: shape(c, m) is the new region at progress m
// (null when empty). The first call draws the whole region; later calls the part not drawn at
// the progress kept in the state area.
using ShapeOfProgress = HRGN (*)(const EffectStepContext& c, int m);
int UncoverStep(EffectStepContext* c, ShapeOfProgress shape);

}  // namespace effect
