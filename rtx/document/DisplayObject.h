// Display objects: what turns a document's picture into screen colours. Each open document
// owns one, made by the picture's depth: VDefDrawMono (1 bit), VDefDraw8bit (palette and
// grey pictures, with the picture's palette as a platform palette) and VDefDrawFull
// (24 bits, with the 216-colour display cube for screens of 256 colours or fewer). Draw
// describes the picture's planes as a Colorpctldef and hands them to the row drawing.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>

#include "platform/Scoped.h"
#include "rtxcom3/rtxcom3.h"

struct vdatadef;

// Whether the screen works with a palette (IsPaletteScreen; set once at start-up, forced by
// tests) and the ordered dither are the ones every program shares.
#include "rtxcom3/ScreenDither.h"

// The display cube: index 36 r + 6 g + b, each level 51 k.
PalletDef CubeEntry(int index);
// New platform palettes; the caller owns them. Null when the platform refuses.
HPALETTE MakePaletteFromEntries(const PalletDef* entries, uint32_t count);
HPALETTE MakeCubePalette();
// The cube for a 24-bit picture, the entries for an 8-bit one, else null.
HPALETTE MakeDisplayPalette(const Colorpctldef& picture, const PalletDef* entries,
                            uint32_t count);

class VDefDraw {
 public:
  explicit VDefDraw(vdatadef* picture) : picture_(picture) {}
  virtual ~VDefDraw();
  VDefDraw(const VDefDraw&) = delete;
  VDefDraw& operator=(const VDefDraw&) = delete;

  // Draws the picture rectangle (right and bottom exclusive) at the zoom with the view's
  // origin at the picture's; plane is the pixel plane to show.
  virtual void Draw(HDC dc, const RECT& pictureRect, uint32_t zoom, unsigned char* plane) {
    (void)dc; (void)pictureRect; (void)zoom; (void)plane;
  }

  // Changes one palette entry when there is a palette and the index lies inside it.
  void SetPaletteEntry(const PalletDef& entry);
  HPALETTE Palette() const { return palette_.Get(); }

 protected:
  // The picture as the row drawing takes it, with the mask overlay flags.
  Colorpctldef Describe(unsigned char* plane, uint32_t maskShownFlags) const;
  uint32_t ZoomArgument(uint32_t zoom) const;

  vdatadef* picture_;
  ScopedGdiObject<HPALETTE> palette_;
};

class VDefDrawMono : public VDefDraw {
 public:
  using VDefDraw::VDefDraw;
  void Draw(HDC dc, const RECT& pictureRect, uint32_t zoom, unsigned char* plane) override;
};

class VDefDraw8bit : public VDefDraw {
 public:
  explicit VDefDraw8bit(vdatadef* picture);
  void Draw(HDC dc, const RECT& pictureRect, uint32_t zoom, unsigned char* plane) override;
};

class VDefDrawFull : public VDefDraw {
 public:
  explicit VDefDrawFull(vdatadef* picture);
  void Draw(HDC dc, const RECT& pictureRect, uint32_t zoom, unsigned char* plane) override;
};

// The display object for the picture's depth; null for other depths. Throws
// std::bad_alloc when its palette cannot be made.
std::unique_ptr<VDefDraw> MakeDisplayObject(vdatadef* picture);
