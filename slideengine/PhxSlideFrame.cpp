/*
 * Builds a slide's border out of one row of square pieces and paints it at the number of edge
 * units the layout gives. Construction turns the picture into a bitmap, plus a mask when it has
 * transparent pixels. SetBackground then flattens the two over one colour, and PrepareStrips cuts
 * eight ready bitmaps from the result, so the calls belong in that order. Draw copies those
 * bitmaps when they exist and otherwise goes back to the single pieces.
 */
#include "slideengine/PhxSlideFrame.h"

#include "albumbase/PhxException.h"
#include "slideengine/SlideShowMessages.h"
#include "albumpicture/Drawing.h"
#include "platform/Scoped.h"

#include <utility>

namespace {


// Rounds an odd size up to the next even one: 33 becomes 34, 32 stays.
int Even(int v) { return (v + 1) & ~1; }

// A screen DC with the palette selected (background) and realised, for the time of a call.
class PaletteScreenDC {
 public:
  explicit PaletteScreenDC(HPALETTE palette) : dc_(nullptr), palette_(dc_.Get(), palette, true) {
    if (palette && dc_) RealizePalette(dc_.Get());
  }
  HDC Get() const { return dc_.Get(); }

 private:
  // Declared before palette_, whose initialiser already needs the DC and whose selection has to be
  // undone while the DC exists.
  ScopedGetDC dc_;
  ScopedSelectPalette palette_;
};

// A memory DC with a bitmap selected, restored at the end.
class MemoryDC {
 public:
  MemoryDC(HDC reference, HBITMAP bitmap, HPALETTE palette)
      : dc_(CreateCompatibleDC(reference)), bitmap_(dc_.Get(), bitmap), palette_(dc_.Get(), palette, true) {
    if (palette && dc_) RealizePalette(dc_.Get());
  }
  HDC Get() const { return dc_.Get(); }

 private:
  // Declared in this order so the selections are undone before the DC goes.
  ScopedCreateDC dc_;
  ScopedSelectObject bitmap_;
  ScopedSelectPalette palette_;
};

}  // namespace

SlideFrameMetrics PhxSlideFrame::ParseName(const char* name, int32_t width, int32_t height) {
  const size_t length = name ? strlen(name) : 0;
  const char last = length ? name[length - 1] : 0;
  // A null or empty name leaves last at 0 and is refused here too. The digit 0 is refused because
  // a frame without edge pieces could not fill a side.
  if (last < '1' || last > '9') throw PhxException(kMsgWrongFrameShape);
  SlideFrameMetrics m;
  m.n = last - '0';
  // The row holds 4 corners and 4 edges of n pieces, so 640 pixels with n = 4 give 640 / 20 = 32.
  // The division drops a remainder: 641 gives 32 as well, and no piece is cut from the extra
  // column.
  m.p = width / (4 * m.n + 4);
  if (m.p < 1 || m.p != height) throw PhxException(kMsgWrongFrameShape);
  return m;
}

// The palette is borrowed, not owned: Free leaves it alone, so it has to outlive the frame.
PhxSlideFrame::PhxSlideFrame(const ImageRecord& picture, const char* name, HPALETTE palette) : palette_(palette) {
  Make(picture, name);
}

void PhxSlideFrame::Make(const ImageRecord& picture, const char* name) {
  metrics_ = ParseName(name, picture.width, picture.height);
  PaletteScreenDC screen(palette_);
  // A picture without transparency leaves mask_ empty, which SetBackground takes to mean that
  // there is nothing to compose.
  if (picture.flags & kImageHasMask) mask_.Reset(CreateMaskBitmap(screen.Get(), picture));
  // The transparent blit ANDs the picture over the mask's hole: transparent pixels white.
  ScopedImage whitened;
  CopyImage(*whitened, picture);
  if (mask_)
    FillTransparentPixels(*whitened, whitened->bits == 24 ? 0xFFFFFFu : NearestPaletteIndex(*whitened, 255, 255, 255));
  picture_.Reset(CreateImageBitmap(screen.Get(), *whitened));
  if (!picture_) {
    Free();
    ThrowNoMemory();
  }
}

PhxSlideFrame::~PhxSlideFrame() { Free(); }

void PhxSlideFrame::Free() {
  FreeStrips();
  picture_.Reset();
  mask_.Reset();
}

void PhxSlideFrame::FreeStrips() {
  for (ScopedGdiObject<HBITMAP>& b : strips_) b.Reset();
}

int PhxSlideFrame::PieceX(int chain, int j) const {
  if (chain < 4) return chain * metrics_.p;
  // The edge chains follow the four corners, n pieces each. With p = 8 and n = 2, piece 1 of the
  // bottom edge (chain 6) starts at ((6 - 4) * 2 + 4 + 1) * 8 = 72.
  return ((chain - 4) * metrics_.n + 4 + j) * metrics_.p;
}

bool PhxSlideFrame::SetBackground(COLORREF colour) {
  background_ = colour;
  // This is also the state after a first success, which drops the mask. A later call therefore
  // changes only background_, not the colour already composed into the picture.
  if (!mask_) return true;
  BITMAP bm{};
  GetObject(picture_.Get(), sizeof bm, &bm);
  PaletteScreenDC screen(palette_);
  ScopedGdiObject<HBITMAP> composed(CreateCompatibleBitmap(screen.Get(), bm.bmWidth, bm.bmHeight));
  if (!composed) return false;
  bool ok;
  {
    // Both DCs end with this block, before composed is handed over, because GDI does not delete a
    // bitmap that is still selected into a DC.
    MemoryDC target(screen.Get(), composed.Get(), palette_);
    MemoryDC source(screen.Get(), nullptr, palette_);
    ScopedGdiObject<HBRUSH> brush(CreateSolidBrush(colour));
    const RECT all{0, 0, bm.bmWidth, bm.bmHeight};
    FillRect(target.Get(), &all, brush.Get());
    ok = target.Get() && source.Get() && TransparentBlit(target.Get(), all, source.Get(), picture_.Get(), mask_.Get(), 0, 0);
  }
  // Picture and mask are untouched up to here, so after a failure the frame still has both to draw
  // from.
  if (!ok) return false;
  picture_ = std::move(composed);
  mask_.Reset();
  return true;
}

bool PhxSlideFrame::PrepareStrips() {
  FreeStrips();
  const int p = metrics_.p, n = metrics_.n;
  // With p = 5 and n = 3 a corner bitmap is 6 x 6 and a top unit 16 x 6, one pixel more each way
  // than the pieces fill. The fill below gives that surplus the background colour.
  const int a = Even(p), b = Even(metrics_.Unit());
  PaletteScreenDC screen(palette_);
  const SIZE sizes[8] = {{a, a}, {a, a}, {a, a}, {a, a}, {b, a}, {a, b}, {b, a}, {a, b}};
  for (int i = 0; i < 8; ++i) {
    strips_[i].Reset(CreateCompatibleBitmap(screen.Get(), sizes[i].cx, sizes[i].cy));
    if (!strips_[i]) {
      // The strips exist all together or not at all, since HasStrips looks only at the first one.
      FreeStrips();
      return false;
    }
  }
  MemoryDC source(screen.Get(), nullptr, palette_);
  ScopedGdiObject<HBRUSH> brush(CreateSolidBrush(background_));
  bool ok = source.Get() != nullptr;
  for (int i = 0; i < 8 && ok; ++i) {
    MemoryDC target(screen.Get(), strips_[i].Get(), palette_);
    const RECT all{0, 0, sizes[i].cx, sizes[i].cy};
    FillRect(target.Get(), &all, brush.Get());
    const int pieces = i < 4 ? 1 : n;
    const bool across = i == 4 || i == 6;
    for (int j = 0; j < pieces && ok; ++j) {
      const int x = i < 4 || across ? j * p : 0, y = i < 4 || across ? 0 : j * p;
      const RECT to{x, y, x + p, y + p};
      ok = TransparentBlit(target.Get(), to, source.Get(), picture_.Get(), mask_.Get(), PieceX(i, j), 0);
    }
  }
  if (!ok) FreeStrips();
  return ok;
}

void PhxSlideFrame::Draw(HDC dc, const PhxSlideLayout& l) const {
  // A failed copy leads to the whole border being drawn again from the pieces. The two ways differ
  // at an odd left edge: DrawPieces starts at 21 where DrawPrepared moves to 22.
  if (HasStrips() && DrawPrepared(dc, l.outer.left, l.outer.top, l.cx, l.cy)) return;
  DrawPieces(dc, l);
}

bool PhxSlideFrame::DrawPrepared(HDC dc, int x, int y, int cx, int cy) const {
  const int p = metrics_.p, u = metrics_.Unit(), a = Even(p), b = Even(u);
  // The prepared bitmaps are even-sized: the frame's left edge goes to an even x.
  x = Even(x);
  MemoryDC source(dc, nullptr, palette_);
  if (!source.Get()) return false;
  bool ok = true;
  auto put = [&](int strip, int tx, int ty, int w, int h) {
    HGDIOBJ old = SelectObject(source.Get(), strips_[strip].Get());
    ok = BitBlt(dc, tx, ty, w, h, source.Get(), 0, 0, SRCCOPY) && ok;
    SelectObject(source.Get(), old);
  };
  // Steps are p and u while the bitmaps measure a and b. When those differ, the surplus line at
  // the end of a piece is covered by the next piece along that edge, so the order of these calls
  // matters.
  put(0, x, y, a, a);
  for (int k = 0; k < cy; ++k) put(7, x, y + p + k * u, a, b);
  put(3, x, y + p + cy * u, a, a);
  for (int k = 0; k < cx; ++k) {
    put(4, x + p + k * u, y, b, a);
    put(6, x + p + k * u, y + p + cy * u, b, a);
  }
  put(1, x + p + cx * u, y, a, a);
  for (int k = 0; k < cy; ++k) put(5, x + p + cx * u, y + p + k * u, a, b);
  put(2, x + p + cx * u, y + p + cy * u, a, a);
  return ok;
}

void PhxSlideFrame::DrawPieces(HDC dc, const PhxSlideLayout& l) const {
  const int p = metrics_.p, n = metrics_.n;
  MemoryDC source(dc, nullptr, palette_);
  if (!source.Get()) return;
  int x = l.outer.left, y = l.outer.top;
  auto piece = [&](int chain, int j) {
    const RECT to{x, y, x + p, y + p};
    TransparentBlit(dc, to, source.Get(), picture_.Get(), mask_.Get(), PieceX(chain, j), 0);
  };
  // Goes clockwise from the top-left corner to the bottom-right one, then starts again below the
  // top-left corner for the left side, the last corner and the bottom. The x and y captured by the
  // lambda are the running position.
  piece(0, 0);
  x += p;
  for (int k = 0; k < l.cx; ++k)
    for (int j = 0; j < n; ++j) piece(4, j), x += p;
  piece(1, 0);
  y += p;
  for (int k = 0; k < l.cy; ++k)
    for (int j = 0; j < n; ++j) piece(5, j), y += p;
  piece(2, 0);
  x = l.outer.left;
  y = l.outer.top + p;
  for (int k = 0; k < l.cy; ++k)
    for (int j = 0; j < n; ++j) piece(7, j), y += p;
  piece(3, 0);
  x += p;
  for (int k = 0; k < l.cx; ++k)
    for (int j = 0; j < n; ++j) piece(6, j), x += p;
}
