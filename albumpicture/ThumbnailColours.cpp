// Fewer colours for thumbnails: a 24-bit thumbnail with at most 256 colours is stored as an
// 8-bit palette picture mapped colour by colour; one with more colours is reduced (with
// error diffusion) only when the album asks for fewer colours.
#include <algorithm>
#include <cstring>
#include <memory>

#include "albumpicture/ColorReducer.h"
#include "albumpicture/ImageRecord.h"
#include "albumpicture/ThumbnailPixels.h"

void ReduceThumbnailColours(ImageRecord& picture, bool always) {
  if (picture.bits != 24 || !picture.pixels) return;
  auto reducer = std::make_unique<ColorReducer>();
  reducer->Init();
  for (int32_t y = 0; y < picture.height; ++y) {
    const uint8_t* row = picture.pixels + static_cast<size_t>(y) * picture.rowBytes;
    for (int32_t x = 0; x < picture.width; ++x) reducer->AddColor(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
  }
  const bool fits = !reducer->Folded() && reducer->DistinctColours() <= 256;
  if (!always && !fits) return;
  ImageRecord reduced;
  ClearImage(reduced);
  try {
    uint8_t rgb[3 * 256] = {};
    reducer->MakePalette(rgb, 256);
    // Every distinct colour has its own entry when they fit; otherwise the median cut fills
    // the 256 entries.
    const int colours = static_cast<int>(std::min<uint32_t>(256, reducer->DistinctColours()));
    reduced.bits = 8;
    reduced.width = picture.width;
    reduced.height = picture.height;
    reduced.rowBytes = RowBytes(static_cast<uint32_t>(picture.width), 8);
    reduced.pixelBytes = reduced.rowBytes * reduced.height;
    reduced.paletteCount = colours;
    AllocImage(reduced);
    for (int i = 0; i < colours; ++i)
      reduced.palette[i] = {static_cast<uint8_t>(i), rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]};
    reduced.keyColour = static_cast<uint32_t>(reducer->Lookup(0, 0, 0));
    if (fits) {
      for (int32_t y = 0; y < picture.height; ++y) {
        const uint8_t* s = picture.pixels + static_cast<size_t>(y) * picture.rowBytes;
        uint8_t* d = reduced.pixels + static_cast<size_t>(y) * reduced.rowBytes;
        for (int32_t x = 0; x < picture.width; ++x)
          d[x] = static_cast<uint8_t>(reducer->Lookup(s[3 * x + 2], s[3 * x + 1], s[3 * x]));
      }
    } else {
      DitherToPalette(reduced, picture);
    }
  } catch (const std::exception&) {
    FreeImage(reduced);
    return;
  }
  FreeImage(picture);
  picture = reduced;
}
