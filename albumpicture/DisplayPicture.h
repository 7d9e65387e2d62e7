// Pictures shown large: PhxDrawPicture, a screen-compatible bitmap made once from a photo
// and stretched onto the screen, the view arithmetic of the viewers that show it, and the
// program-wide cache through which every viewer of the same photo (in the same palette
// mode and rotation) shares one bitmap.
//
// The cache does not know how a photo is read: a DisplaySource (the album windows adapt a
// photo entry to it) gives the key, the rotation, the palette need and the read picture.
// Entries live while their use count is above 0; there is no eviction. A bitmap never has
// more than kDisplayPixelLimit pixels: larger photos are drawn reduced and the reduction
// factor keeps coordinates in full-size picture units.
#pragma once

#include <windows.h>

#include <cstdint>
#include <list>
#include <functional>
#include <memory>

#include "albumpicture/ImageRecord.h"
#include "platform/Scoped.h"
#include "plugins/contract/XtndInterface.h"

constexpr int64_t kDisplayPixelLimit = 4000000;

int PhotoCdLevelForSize(int32_t size);
int32_t FlashPixSizeForSize(int32_t size);
void LimitPixelCount(int32_t& width, int32_t& height);
// A new picture of that size, with the source's flags, bits, key colour and palette.
void ScaledImageInto(ImageRecord& out, const ImageRecord& source, int32_t width, int32_t height);

// Rotation codes of photo entries (flags & 0x18): 8 a quarter turn clockwise, 16 counter-
// clockwise, 24 a half turn.
uint32_t ComposeRotationCodes(uint32_t current, uint32_t added);
// Codes 8, 16 and 24 replace the picture with a turned one; other codes do nothing.
void RotateImageByCode(ImageRecord& picture, uint32_t code);

class TDC;

class PhxDrawPicture {
 public:
  // Draws the picture (reduced to the pixel limit) into a new screen-compatible bitmap.
  PhxDrawPicture(const ImageRecord& picture, HPALETTE palette, bool dither);
  ~PhxDrawPicture();
  PhxDrawPicture(const PhxDrawPicture&) = delete;
  PhxDrawPicture& operator=(const PhxDrawPicture&) = delete;

  // Source rectangle in full-size picture units.
  bool Blit(HDC dc, const RECT& dest, const RECT& source) const;
  // The same on a class-library DC.
  bool BlitTo(TDC& dc, const RECT& dest, const RECT& source) const;
  HDC MemoryDC() const { return dc_.Get(); }
  HBITMAP Bitmap() const { return bitmap_.Get(); }

  int32_t zoom = 1;        // 1, 2, 4, 8, 16 enlarge; -2 .. -16 reduce
  int32_t reduction = 1;   // full width / bitmap width
  int32_t width = 0, height = 0;
  int32_t fitWidth = 0, fitHeight = 0;  // 0, 0: no fit

 private:
  // Stretches the bitmap's part `source` (bitmap pixels) into dest with COLORONCOLOR.
  bool StretchInto(HDC dc, const RECT& dest, const RECT& source) const;
  RECT ToBitmap(const RECT& source) const;

  // The DC goes before the bitmap, once the destructor has selected the bitmap out.
  ScopedGdiObject<HBITMAP> bitmap_;
  ScopedCreateDC dc_;
  HGDIOBJ oldBitmap_ = nullptr;
};

namespace ViewScale {
void Fit(PhxDrawPicture& picture, int32_t boxWidth, int32_t boxHeight);
RECT CentredRect(const PhxDrawPicture& picture, const RECT& client);
POINT ToImage(const PhxDrawPicture& picture, POINT p);
POINT ToWindow(const PhxDrawPicture& picture, POINT p);
void Paint(const PhxDrawPicture& picture, HDC dc, const RECT& clip, POINT scroll);
}  // namespace ViewScale

// What the cache needs of a photo.
class DisplaySource {
 public:
  virtual ~DisplaySource() = default;
  virtual const void* Key() const = 0;           // the photo entry
  virtual uint32_t Rotation() const = 0;         // its rotation bits now
  virtual bool NeedsOwnPalette(bool paletteWanted) const = 0;
  virtual HPALETTE SharedPalette() const = 0;    // the catalog's, not owned
  // Reads the photo for display at about targetSize pixels wide, turned by its rotation.
  virtual void Load(ImageRecord& picture, int32_t targetSize, XTNDProgressProc progress) = 0;
};

namespace CacheDrawPicture {

struct CacheData {
  CacheData(DisplaySource& source, bool paletteWanted, bool dither, XTNDProgressProc progress);
  ~CacheData();
  CacheData(const CacheData&) = delete;
  CacheData& operator=(const CacheData&) = delete;

  const void* key;
  HPALETTE palette = nullptr;
  ScopedGdiObject<HPALETTE> ownedPalette;  // the palette when made here; outlives the picture
  bool ownPaletteMode = false;
  std::unique_ptr<PhxDrawPicture> picture;
  int useCount = 1;
  uint32_t rotation;
};

class CacheList {
 public:
  ~CacheList();
  // A picture read anew is read under the status bar's progress with the text (none: no
  // progress shown).
  PhxDrawPicture* Get(DisplaySource& source, bool paletteWanted, bool dither, XTNDProgressProc progress,
                      const char* progressText = nullptr);
  PhxDrawPicture* Create(DisplaySource& source, bool paletteWanted, bool dither, XTNDProgressProc progress,
                         const char* progressText = nullptr);
  CacheData* Find(const DisplaySource& source, bool paletteWanted);
  bool Release(PhxDrawPicture* picture);
  HPALETTE PaletteOf(const PhxDrawPicture* picture) const;
  CacheData* EntryOf(const PhxDrawPicture* picture) const;
  int Count() const { return int(entries_.size()); }

 private:
  PhxDrawPicture* Load(DisplaySource& source, bool paletteWanted, bool dither, XTNDProgressProc progress,
                       const char* progressText);
  std::list<std::unique_ptr<CacheData>> entries_;
};

}  // namespace CacheDrawPicture

// The program-wide cache (made at start-up, destroyed at exit).
void SetDisplayCache(CacheDrawPicture::CacheList* cache);
PhxDrawPicture* GetCachedPicture(DisplaySource& source, bool paletteWanted, bool dither, XTNDProgressProc progress,
                                 const char* progressText = nullptr);
PhxDrawPicture* CreateCachedPicture(DisplaySource& source, bool paletteWanted, bool dither, XTNDProgressProc progress,
                                    const char* progressText = nullptr);

// The status bar's progress display as the program makes it: held while a display picture is
// read. The imaging knows no status bar, so the program puts its own here.
using DisplayLoadProgress = std::function<std::shared_ptr<void>(const char* text)>;
void SetDisplayLoadProgress(DisplayLoadProgress progress);
void ReleaseCachedPicture(PhxDrawPicture* picture);
HPALETTE CachedPicturePalette(const PhxDrawPicture* picture);
