// Display pictures, their view arithmetic and the display cache.
#include "albumpicture/DisplayPicture.h"

#include "platform/classlib/TDC.h"

#include <cstring>
#include <vector>

#include "albumpicture/Drawing.h"
#include "albumpicture/ThumbnailPixels.h"
#include "platform/Scoped.h"

// The bounds double from 96 to 1536, and a size equal to a bound belongs to the next level: 767
// gives 3, 768 gives 4.
int PhotoCdLevelForSize(int32_t size) {
  return size < 96 ? 0 : size < 192 ? 1 : size < 384 ? 2 : size < 768 ? 3 : size < 1536 ? 4 : 5;
}

// Rounds down to a multiple of 128 and keeps the result within 128 to 2048: 300 gives 256.
int32_t FlashPixSizeForSize(int32_t size) {
  if (size < 128) return 128;
  if (size <= 2048) return size / 128 * 128;
  return 2048;
}

void LimitPixelCount(int32_t& width, int32_t& height) {
  // The product is taken in 64 bits so that large sides cannot overflow. 4000 x 3000 is halved
  // once to 2000 x 1500; a side stops at 1 so that neither can become 0.
  while (int64_t(width) * height > kDisplayPixelLimit) {
    width /= 2;
    height /= 2;
    if (width < 1) width = 1;
    if (height < 1) height = 1;
    if (width == 1 && height == 1) break;
  }
}

void ScaledImageInto(ImageRecord& out, const ImageRecord& source, int32_t width, int32_t height) {
  ClearImage(out);
  // AllocImage gets nothing but the record, so depth, flags, palette count and size must be in
  // place before it.
  out.flags = source.flags;
  out.bits = source.bits;
  out.keyColour = source.keyColour;
  out.paletteCount = source.paletteCount;
  out.width = width;
  out.height = height;
  try {
    AllocImage(out);
    CopyImagePalette(out, source);
    StretchImage(out, source);
  } catch (...) {
    // On failure the half-made picture is freed and the caller gets a cleared record along with
    // the exception.
    FreeImage(out);
    ClearImage(out);
    throw;
  }
}

namespace {
// Counter-clockwise degrees of a code; other codes count as 0.
int Degrees(uint32_t code) {
  switch (code) {
    case 8: return 270;
    case 16: return 90;
    case 24: return 180;
    default: return 0;
  }
}
uint32_t CodeOfDegrees(int degrees) {
  // Brings a sum of two turns back into one circle: 270 + 270 = 540 becomes 180, code 24.
  switch (((degrees % 360) + 360) % 360) {
    case 270: return 8;
    case 90: return 16;
    case 180: return 24;
    default: return 0;
  }
}
}  // namespace

uint32_t ComposeRotationCodes(uint32_t current, uint32_t added) {
  // An unknown added code is handed back unchanged when there is no current turn (0 and 5 give 5),
  // but cancels an existing one (8 and 5 give 0).
  if (added != 0 && added != 8 && added != 16 && added != 24) return Degrees(current) ? 0 : added;
  return CodeOfDegrees(Degrees(current) + Degrees(added));
}

void RotateImageByCode(ImageRecord& picture, uint32_t code) {
  switch (code) {
    case 8: TurnPicture(picture, 1); break;
    // The second argument counts clockwise quarter turns, so a counter-clockwise quarter is three
    // of them.
    case 16: TurnPicture(picture, 3); break;
    case 24: TurnPicture(picture, 2); break;
    default: break;
  }
}

PhxDrawPicture::PhxDrawPicture(const ImageRecord& picture, HPALETTE palette, bool dither)
    : width(picture.width), height(picture.height) {
  int32_t w = width, h = height;
  LimitPixelCount(w, h);
  ScopedImage reduced;
  // Points at the caller's picture or at the reduced copy, which lives until the constructor ends.
  // The members width and height keep the full size either way.
  const ImageRecord* drawn = &picture;
  if (w != width || h != height) {
    ScaledImageInto(*reduced, picture, w, h);
    drawn = &reduced.Get();
    // Whole-number factor between picture and bitmap: 4000 / 2000 = 2. ToBitmap and Paint depend
    // on it to convert coordinates.
    reduction = width / w;
  }
  ScopedGetDC screen(nullptr);
  dc_.Reset(CreateCompatibleDC(screen.Get()));
  // The bitmap is made from the screen DC because a new memory DC holds a monochrome bitmap and
  // would yield a monochrome one.
  if (dc_) bitmap_.Reset(CreateCompatibleBitmap(screen.Get(), w, h));
  if (!bitmap_) {
    dc_.Reset();
    ThrowNoMemory();
  }
  HDC dc = dc_.Get();
  oldBitmap_ = SelectObject(dc, bitmap_.Get());
  HPALETTE oldPalette = palette ? SelectPalette(dc, palette, TRUE) : nullptr;
  if (palette) RealizePalette(dc);
  const RECT all = {0, 0, w, h};
  DrawImageOnPaletteScreen(dc, all, *drawn, dither);
  // The palette is only needed while drawing; selecting the old one back leaves it free for its
  // owner to delete.
  if (oldPalette) SelectPalette(dc, oldPalette, TRUE);
}

PhxDrawPicture::~PhxDrawPicture() {
  // GDI does not delete a bitmap that is still selected into a DC, so the original one goes back
  // first.
  if (dc_) SelectObject(dc_.Get(), oldBitmap_);
}

RECT PhxDrawPicture::ToBitmap(const RECT& s) const {
  if (reduction <= 1) return s;
  // The extent is divided separately from the position, so it does not change as the source moves:
  // at reduction 2, left 3 and right 8 become 1 and 1 + 5 / 2 = 3. A source narrower than the
  // factor becomes empty.
  return RECT{s.left / reduction, s.top / reduction, s.left / reduction + (s.right - s.left) / reduction,
              s.top / reduction + (s.bottom - s.top) / reduction};
}

bool PhxDrawPicture::StretchInto(HDC dc, const RECT& d, const RECT& s) const {
  const int oldMode = SetStretchBltMode(dc, COLORONCOLOR);
  const BOOL ok = StretchBlt(dc, d.left, d.top, d.right - d.left, d.bottom - d.top, dc_.Get(), s.left, s.top,
                             s.right - s.left, s.bottom - s.top, SRCCOPY);
  // The DC belongs to the caller, so its stretch mode is put back.
  SetStretchBltMode(dc, oldMode);
  return ok != FALSE;
}

bool PhxDrawPicture::Blit(HDC dc, const RECT& d, const RECT& s) const { return StretchInto(dc, d, ToBitmap(s)); }

bool PhxDrawPicture::BlitTo(TDC& dc, const RECT& d, const RECT& s) const {
  return StretchInto(dc.GetHDC(), d, ToBitmap(s));
}

namespace ViewScale {

void Fit(PhxDrawPicture& p, int32_t boxWidth, int32_t boxHeight) {
  // Box width 0 switches fitting off and leaves zoom as it was; the other functions test fitWidth
  // alone.
  if (boxWidth == 0) {
    p.fitWidth = p.fitHeight = 0;
    return;
  }
  // Ratios are in thousandths and the smaller one wins. A 2000 x 1000 picture in a 500 x 500 box
  // gives 250 and 500, so the width limits it and the result is 500 x 250.
  const int64_t rw = int64_t(boxWidth) * 1000 / p.width;
  const int64_t rh = int64_t(boxHeight) * 1000 / p.height;
  int64_t ratio;
  if (rh > rw) {
    p.fitWidth = boxWidth;
    p.fitHeight = int32_t(int64_t(boxWidth) * p.height / p.width);
    ratio = rw;
  } else {
    p.fitWidth = int32_t(int64_t(boxHeight) * p.width / p.height);
    p.fitHeight = boxHeight;
    ratio = rh;
  }
  // A very narrow picture can round to 0, which would read as no fit and later be a divisor.
  if (p.fitWidth == 0) p.fitWidth = 1;
  if (p.fitHeight == 0) p.fitHeight = 1;
  // Each bound lies midway between two neighbouring scales, for example 750 between 1/2 and 1, so
  // the nearest zoom is chosen. The order must stay descending since the first match ends the
  // search; 250 passes 188 and gives -4.
  static const struct { int64_t above; int32_t zoom; } kSteps[] = {
      {12000, 16}, {6000, 8}, {3000, 4}, {1500, 2}, {750, 1}, {375, -2}, {188, -4}, {94, -8}};
  p.zoom = -16;
  for (const auto& s : kSteps)
    if (ratio > s.above) {
      p.zoom = s.zoom;
      break;
    }
}

// Zoom must not be 0; negative values are divisors, so 1000 at -4 shows as 250.
static int32_t Shown(int32_t size, int32_t zoom) { return zoom >= 1 ? size * zoom : size / -zoom; }

RECT CentredRect(const PhxDrawPicture& p, const RECT& client) {
  const int32_t w = p.fitWidth ? p.fitWidth : Shown(p.width, p.zoom);
  const int32_t h = p.fitWidth ? p.fitHeight : Shown(p.height, p.zoom);
  RECT r;
  // A picture larger than the client area gets a negative margin and extends equally past both
  // sides.
  r.left = client.left + (client.right - client.left - w) / 2;
  r.top = client.top + (client.bottom - client.top - h) / 2;
  r.right = r.left + w;
  r.bottom = r.top + h;
  return r;
}

POINT ToImage(const PhxDrawPicture& p, POINT q) {
  // Truncates to the picture pixel under the point, with 64-bit products: x 800 at fit 1600 of
  // 2000 gives 1000.
  if (p.fitWidth) return POINT{LONG(int64_t(q.x) * p.width / p.fitWidth), LONG(int64_t(q.y) * p.height / p.fitHeight)};
  if (p.zoom >= 1) return POINT{q.x / p.zoom, q.y / p.zoom};
  return POINT{q.x * -p.zoom, q.y * -p.zoom};
}

POINT ToWindow(const PhxDrawPicture& p, POINT q) {
  // Adding half the divisor rounds to the nearest window pixel: x 1 at fit 1600 of 2000 gives 2600
  // / 2000 = 1, where truncation would give 0.
  if (p.fitWidth)
    return POINT{LONG((int64_t(q.x) * p.fitWidth + p.width / 2) / p.width),
                 LONG((int64_t(q.y) * p.fitHeight + p.height / 2) / p.height)};
  if (p.zoom >= 1) return POINT{q.x * p.zoom, q.y * p.zoom};
  return POINT{q.x / -p.zoom, q.y / -p.zoom};
}

void Paint(const PhxDrawPicture& p, HDC dc, const RECT& clip, POINT scroll) {
  // The saved state brings back the caller's clip region and stretch mode at the end.
  const int saved = SaveDC(dc);
  IntersectClipRect(dc, clip.left, clip.top, clip.right, clip.bottom);
  SetStretchBltMode(dc, COLORONCOLOR);
  BITMAP bm = {};
  // The source extent has to be the bitmap's own size, which is smaller than p.width for a reduced
  // picture.
  GetObject(p.Bitmap(), sizeof bm, &bm);
  if (p.fitWidth) {
    StretchBlt(dc, 0, 0, p.fitWidth, p.fitHeight, p.MemoryDC(), 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
  } else if (p.zoom < 0) {
    StretchBlt(dc, clip.left - scroll.x, clip.top - scroll.y, p.width / -p.zoom, p.height / -p.zoom, p.MemoryDC(),
               0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
  } else {
    // One bitmap pixel covers c window pixels. With c = 4, scroll 10 and a clip 100 wide, x0 is 2
    // and x1 is 113 / 4 = 28; drawing starts 2 pixels left of the clip and covers 104, so partly
    // visible pixels at both edges are included.
    const int32_t c = p.zoom * p.reduction;
    const int32_t x0 = scroll.x / c, y0 = scroll.y / c;
    const int32_t x1 = (clip.right - clip.left + scroll.x + c - 1) / c;
    const int32_t y1 = (clip.bottom - clip.top + scroll.y + c - 1) / c;
    StretchBlt(dc, clip.left - scroll.x % c, clip.top - scroll.y % c, (x1 - x0) * c, (y1 - y0) * c, p.MemoryDC(),
               x0, y0, x1 - x0, y1 - y0, SRCCOPY);
  }
  RestoreDC(dc, saved);
}

}  // namespace ViewScale

namespace CacheDrawPicture {

CacheData::CacheData(DisplaySource& source, bool paletteWanted, bool dither, XTNDProgressProc progress)
    : key(source.Key()), ownPaletteMode(source.NeedsOwnPalette(paletteWanted)), rotation(source.Rotation()) {
  ScopedImage read;
  // The photo is asked for at 80 percent of the screen width, for example 1536 on a 1920 screen.
  source.Load(*read, GetSystemMetrics(SM_CXSCREEN) * 8 / 10, progress);
  if (ownPaletteMode && read->palette) {
    const int n = PaletteSize(*read);
    // LOGPALETTE ends in a variable array, so it is built in a block with room for 256 entries.
    std::vector<unsigned char> block(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * 256);
    LOGPALETTE* lp = reinterpret_cast<LOGPALETTE*>(block.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = WORD(n);
    for (int i = 0; i < n; ++i)
      lp->palPalEntry[i] = PALETTEENTRY{read->palette[i].red, read->palette[i].green, read->palette[i].blue, 0};
    ownedPalette.Reset(CreatePalette(lp));
    palette = ownedPalette.Get();
  }
  // Used when no own palette was wanted, the picture has none, or CreatePalette failed.
  if (!palette) palette = source.SharedPalette();
  picture = std::make_unique<PhxDrawPicture>(*read, palette, dither);
}

// The picture goes first: its DC may still have the palette selected.
CacheData::~CacheData() { picture.reset(); }

CacheList::~CacheList() {
  // Entries leave when their count reaches 0, so one still here was obtained more often than
  // released.
  if (!entries_.empty())
    MessageBoxA(nullptr, "PhxDrawPictureの構築・破棄の回数が一致しません。", "Memory Leek", MB_OK);
  entries_.clear();
}

CacheData* CacheList::Find(const DisplaySource& source, bool paletteWanted) {
  const bool own = source.NeedsOwnPalette(paletteWanted);
  // Searches from the newest, so a picture added by Create is found before an older one of the
  // same key. The use count is not changed here.
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
    if ((*it)->key == source.Key() && (*it)->ownPaletteMode == own && (*it)->rotation == source.Rotation())
      return it->get();
  return nullptr;
}

namespace {
DisplayLoadProgress& LoadProgress() {
  // A local static is made on first use, whatever order other files' globals are initialised in.
  static DisplayLoadProgress progress;
  return progress;
}
}  // namespace

PhxDrawPicture* CacheList::Load(DisplaySource& source, bool paletteWanted, bool dither, XTNDProgressProc progress,
                                const char* progressText) {
  // Held until the function returns or throws, so the progress display covers the whole read.
  std::shared_ptr<void> shown;
  if (progressText && LoadProgress()) shown = LoadProgress()(progressText);
  auto entry = std::make_unique<CacheData>(source, paletteWanted, dither, progress);
  // Added only once fully built; a failed read leaves the list unchanged. Its use count starts at
  // 1 for the caller.
  entries_.push_back(std::move(entry));
  return entries_.back()->picture.get();
}

PhxDrawPicture* CacheList::Get(DisplaySource& source, bool paletteWanted, bool dither, XTNDProgressProc progress,
                               const char* progressText) {
  if (CacheData* found = Find(source, paletteWanted)) {
    // Every Get needs its own Release.
    ++found->useCount;
    return found->picture.get();
  }
  return Load(source, paletteWanted, dither, progress, progressText);
}

PhxDrawPicture* CacheList::Create(DisplaySource& source, bool paletteWanted, bool dither, XTNDProgressProc progress,
                                  const char* progressText) {
  // No search is made, so the same photo can have several entries, each released through its own
  // pointer.
  return Load(source, paletteWanted, dither, progress, progressText);
}

CacheData* CacheList::EntryOf(const PhxDrawPicture* picture) const {
  for (const auto& e : entries_)
    if (e->picture.get() == picture) return e.get();
  return nullptr;
}

bool CacheList::Release(PhxDrawPicture* picture) {
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if ((*it)->picture.get() != picture) continue;
    // The last release destroys the picture, and the caller's pointer with it. Returning at once
    // keeps the erased iterator from being advanced.
    if (--(*it)->useCount <= 0) entries_.erase(it);
    return true;
  }
  return false;
}

HPALETTE CacheList::PaletteOf(const PhxDrawPicture* picture) const {
  const CacheData* e = EntryOf(picture);
  return e ? e->palette : nullptr;
}

}  // namespace CacheDrawPicture

namespace {
// Not owned. While it is null the functions below return null or do nothing.
CacheDrawPicture::CacheList* gCache = nullptr;
}

void SetDisplayCache(CacheDrawPicture::CacheList* cache) { gCache = cache; }

void SetDisplayLoadProgress(DisplayLoadProgress progress) { CacheDrawPicture::LoadProgress() = std::move(progress); }

PhxDrawPicture* GetCachedPicture(DisplaySource& s, bool paletteWanted, bool dither, XTNDProgressProc progress,
                                 const char* progressText) {
  return gCache ? gCache->Get(s, paletteWanted, dither, progress, progressText) : nullptr;
}

PhxDrawPicture* CreateCachedPicture(DisplaySource& s, bool paletteWanted, bool dither, XTNDProgressProc progress,
                                    const char* progressText) {
  return gCache ? gCache->Create(s, paletteWanted, dither, progress, progressText) : nullptr;
}

void ReleaseCachedPicture(PhxDrawPicture* picture) {
  if (picture && gCache) gCache->Release(picture);
}

HPALETTE CachedPicturePalette(const PhxDrawPicture* picture) {
  return picture && gCache ? gCache->PaletteOf(picture) : nullptr;
}
