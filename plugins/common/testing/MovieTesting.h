// Test helpers of the movie plug-ins: uncompressed AVI files built in memory (any size, depth
// and colour table, including damaged formats), the ffmpeg-made fixtures, and the checks of
// a frame delivered into a host's picture record.
#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "PluginHost.h"

namespace xtdtest {

// An uncompressed movie: every frame is `rows` bottom row first, as AVI frames are stored.
struct AviRecipe {
  BITMAPINFOHEADER header = {};        // biSize 40 and the frame's size and depth
  std::vector<RGBQUAD> colours;        // written after the header in the stream format
  uint32_t formatPadding = 0;          // extra zero bytes after the colours
  std::vector<std::vector<uint8_t>> frames;
};

// A recipe of `frames` frames of width × height at `bits` per pixel, every byte `fill`.
AviRecipe PlainAvi(int32_t width, int32_t height, uint16_t bits, int frames = 2, uint8_t fill = 0);
std::vector<uint8_t> MakeAvi(const AviRecipe& recipe);

// A movie of 8-bit frames of width × 480 whose colour table of `used` entries runs from blue
// to green, the frames a smooth slope through the table.
AviRecipe ColourTableAvi(int32_t width, uint32_t used);

// A fixture movie made by plugins/common/testing/movies/make-fixtures.sh.
std::string MovieFixture(const std::string& name);

// Blue, green, red of a pixel of a delivered picture (indexed pictures through the palette).
struct Bgr {
  int b, g, r;
};
Bgr PixelAt(const HostPicture& picture, uint32_t x, uint32_t y);
// Whether a colour is within `tolerance` of (r, g, b) in every channel.
bool Near(const Bgr& c, int r, int g, int b, int tolerance);

// A 96 × 72 preview, beside the movie mark's corner (32 × 32), against the frame it was reduced
// from (frameWidth × frameHeight), each pixel against the frame's at its place: as bright (the
// mean green within 0.02), in as many colours (nine tenths at least) and every pixel within 16
// of the frame's. The pictures are read through the functions (x, y -> colour).
using PixelReader = std::function<Bgr(uint32_t x, uint32_t y)>;
void ExpectReducedFrame(const PixelReader& preview, const PixelReader& frame, uint32_t frameWidth, uint32_t frameHeight);

// The fixtures' first frame: red above, green below.
void ExpectFirstFrame(const HostPicture& picture, int tolerance);
// The preview mark's colours at the top-left corner: a black strip of film with white holes
// and a slate-blue window holding a white play triangle.
void ExpectPreviewIcon(const HostPicture& picture, int tolerance);

}  // namespace xtdtest
