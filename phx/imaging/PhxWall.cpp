// Pane wallpapers and picture frames from their parts libraries.
#include "phx/imaging/PhxWall.h"

#include "albumbase/PhxEnvironment.h"
#include "albumbase/PhxPath.h"
#include "albumpicture/Drawing.h"
#include "phx/imaging/PhxParts.h"
#include "platform/Scoped.h"

namespace {

// Turns the entries of a parts library into device bitmaps on demand and keeps them for the life
// of the PhxWall. Count opens the library once and sizes the entry table, LoadEntry fills one
// slot, and the accessors call LoadEntry before they look at the slot. Read errors do not leave
// these methods: they show as a count of 0, a null result or false. LoadImage goes past the kept
// entries and reads the record from the file again.
int32_t Mean(COLORREF c) { return (GetRValue(c) + GetGValue(c) + GetBValue(c)) / 3; }

}  // namespace

PhxWall& PaneWallpapers() {
  static PhxWall wallpapers("frame\\PaneWall.DLB", PhxWall::kWallpapers);
  return wallpapers;
}

PhxWall& PictureFrames() {
  static PhxWall frames("frame\\PictFrame.DLB", PhxWall::kFrames);
  return frames;
}

PhxWall::PhxWall(const char* relativePath, Kind kind) : relative_(relativePath), kind_(kind) {}

PhxWall::~PhxWall() = default;

// The tried flag stays set, so a released entry is not loaded again.
void PhxWall::Release(Entry& e) {
  e.picture.Reset();
  e.mask.Reset();
  e.name.clear();
}

std::string PhxWall::Path() const {
  std::string folder = folder_.empty() ? GetProgramFolder() : folder_;
  // The separator is added only where it is missing: both "C:\App" and "C:\App\" lead to
  // "C:\App\frame\PaneWall.DLB".
  if (!folder.empty() && !EndsWithBackslash(folder.c_str())) folder += '\\';
  return folder + relative_;
}

int PhxWall::Count() {
  // -1 means not counted yet. A failure is remembered as 0, so a library that appears later, or a
  // folder set after this call, goes unnoticed.
  if (count_ >= 0) return count_;
  count_ = 0;
  try {
    PhxParts parts(Path().c_str(), 0);
    // The table gets its size only here, so references to entries and the name pointers handed out
    // stay valid afterwards.
    entries_.resize(size_t(parts.Count()));
    count_ = parts.Count();
  } catch (...) {
    entries_.clear();
    count_ = 0;
  }
  return count_;
}

void PhxWall::LoadEntry(int i) {
  if (i < 0 || i >= Count()) return;
  Entry& e = entries_[size_t(i)];
  if (e.picture || e.tried) return;
  // Set before the work starts, so that an exception also counts as the one try.
  e.tried = true;
  try {
    PhxParts parts(Path().c_str(), 0);
    e.name = parts.ItemName(i);
    ScopedImage picture;
    parts.LoadPicture(i, *picture);
    if (kind_ == kFrames) {
      ScopedGetDC screen(nullptr);
      if (picture->mask && (picture->flags & kImageHasMask)) e.mask.Reset(CreateMaskBitmap(screen.Get(), *picture));
      e.picture.Reset(CreateImageBitmap(screen.Get(), *picture));
      if (!e.picture) throw ImagingError(kMsgNoMemory);
      ScopedCreateDC dc(CreateCompatibleDC(screen.Get()));
      ScopedSelectObject select(dc.Get(), e.picture.Get());
      const int32_t h = picture->height;
      // One pixel stands for the whole frame: the middle column, a little above 3/8 of the height.
      // For a height of 100 that is (300 - 20) / 8 = 35.
      e.brightness = Mean(GetPixel(dc.Get(), picture->width / 2, (3 * h - 2 * (h / 10)) / 8));
    } else {
      e.picture.Reset(AverageBrightnessBitmap(*picture, nullptr, &e.brightness));
      if (!e.picture) throw ImagingError(kMsgNoMemory);
    }
  } catch (...) {
    // Drops whatever was made before the failure, so an entry never shows a name or mask without
    // its picture.
    Release(e);
  }
}

HBITMAP PhxWall::Bitmap(int i) {
  // LoadEntry ignores an index out of range, so the range is tested again before the table is
  // used. The handle stays the wall's own.
  LoadEntry(i);
  return i >= 0 && i < Count() ? entries_[size_t(i)].picture.Get() : nullptr;
}

HBITMAP PhxWall::MaskBitmap(int i) {
  LoadEntry(i);
  return i >= 0 && i < Count() ? entries_[size_t(i)].mask.Get() : nullptr;
}

const char* PhxWall::Name(int i) {
  LoadEntry(i);
  return i >= 0 && i < Count() && entries_[size_t(i)].picture ? entries_[size_t(i)].name.c_str() : nullptr;
}

int32_t PhxWall::Brightness(int i) {
  LoadEntry(i);
  // An entry that failed to load answers 0 here; only an index out of range falls back to the
  // window colour.
  if (i >= 0 && i < Count()) return entries_[size_t(i)].brightness;
  return Mean(GetSysColor(COLOR_WINDOW));
}

bool PhxWall::LoadImage(int i, ImageRecord& picture) {
  ClearImage(picture);
  if (i < 0 || i >= Count()) return false;
  try {
    PhxParts(Path().c_str(), 0).LoadPicture(i, picture);
    return true;
  } catch (...) {
    // A half-loaded record is freed, and the caller gets it back cleared.
    FreeImage(picture);
    ClearImage(picture);
    return false;
  }
}

HBITMAP AverageBrightnessBitmap(const ImageRecord& picture, HPALETTE palette, int32_t* brightness) {
  ScopedGetDC screen(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(screen.Get(), picture.width, picture.height);
  if (!bitmap) return nullptr;
  ScopedCreateDC dc(CreateCompatibleDC(screen.Get()));
  {
    ScopedSelectObject select(dc.Get(), bitmap);
    HPALETTE old = palette ? SelectPalette(dc.Get(), palette, FALSE) : nullptr;
    if (palette) RealizePalette(dc.Get());
    const RECT all = {0, 0, picture.width, picture.height};
    DrawImageOnPaletteScreen(dc.Get(), all, picture, true);
    // The mean is taken from the pixels as drawn, so it follows the colours the device really
    // shows.
    if (brightness) {
      // 64 bits are needed: about 8.4 million white pixels at 255 would already pass the 32-bit
      // limit.
      int64_t sum = 0;
      for (int32_t y = 0; y < picture.height; ++y)
        for (int32_t x = 0; x < picture.width; ++x) sum += Mean(GetPixel(dc.Get(), x, y));
      const int64_t n = int64_t(picture.width) * picture.height;
      *brightness = n ? int32_t(sum / n) : 0;
    }
    if (old) SelectPalette(dc.Get(), old, FALSE);
  }
  return bitmap;
}

bool FrameTextColour(PhxWall& frames, int i, COLORREF* colour) {
  // Asking for the bitmap first matters, since an unreadable frame has brightness 0 and would
  // otherwise pass for a black one.
  if (!frames.Bitmap(i)) return false;
  *colour = frames.Brightness(i) == 0 ? RGB(255, 255, 255) : RGB(0, 0, 0);
  return true;
}
