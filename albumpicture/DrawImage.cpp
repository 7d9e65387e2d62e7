// Drawing ImageRecords: directly where the screen can show the picture's colours, else
// ordered-dithered into the 216-colour screen palette through the drawing buffer.
#include <cstdlib>
#include <cstring>

#include "albumpicture/Drawing.h"
#include "platform/Scoped.h"

namespace {

uint8_t* gBlock = nullptr;
uint32_t gSize = 0;
inline uint8_t Dither(int x, int y, int r, int g, int b) { return DitherToScreen(x, y, r, g, b); }

int ColourCount(const ImageRecord& image) {
  if (image.bits == 8 && image.paletteCount == 0) return 256;
  return image.paletteCount;
}

// A header with room for a 256-entry colour table.
struct DibHeader {
  BITMAPINFOHEADER h;
  RGBQUAD colours[256];
};

void FillHeader(DibHeader& d, int width, int height, int bits, int colours) {
  std::memset(&d.h, 0, sizeof d.h);
  d.h.biSize = sizeof(BITMAPINFOHEADER);
  d.h.biWidth = width;
  d.h.biHeight = height;
  d.h.biPlanes = 1;
  d.h.biBitCount = WORD(bits);
  d.h.biCompression = BI_RGB;
  d.h.biClrUsed = DWORD(colours);
}

void PictureTable(DibHeader& d, const ImageRecord& image, int count) {
  for (int i = 0; i < count && i < 256; ++i)
    d.colours[i] = image.palette ? RGBQUAD{image.palette[i].blue, image.palette[i].green,
                                           image.palette[i].red, 0}
                                 : RGBQUAD{0, 0, 0, 0};
}

void ScreenTable(DibHeader& d) {
  for (int i = 0; i < 216; ++i)
    d.colours[i] = RGBQUAD{BYTE(51 * (i % 6)), BYTE(51 * (i / 6 % 6)), BYTE(51 * (i / 36)), 0};
}

void SetColourOnColour(HDC dc) { SetStretchBltMode(dc, COLORONCOLOR); }

bool DrawDirect(HDC dc, const RECT& r, const ImageRecord& image) {
  DibHeader d;
  const int colours = image.bits <= 8 ? ColourCount(image) : 0;
  FillHeader(d, image.width, -image.height, image.bits, colours);
  PictureTable(d, image, colours);
  SetColourOnColour(dc);
  return StretchDIBits(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, 0, 0, image.width,
                       image.height, image.pixels, reinterpret_cast<BITMAPINFO*>(&d),
                       DIB_RGB_COLORS, SRCCOPY) != 0;
}

// The colour of source pixel x of a row, as red, green, blue.
inline void SourceColour(const ImageRecord& image, int paletteSize, const uint8_t* row, int x,
                         int& r, int& g, int& b) {
  if (image.bits == 24) {
    b = row[x * 3];
    g = row[x * 3 + 1];
    r = row[x * 3 + 2];
    return;
  }
  int i = image.bits == 1 ? (row[x >> 3] >> (7 - (x & 7))) & 1 : row[x];
  if (i >= paletteSize) i = 0;  // an index beyond the palette shows its first colour
  const PaletteEntry& e = image.palette[i];
  r = e.red;
  g = e.green;
  b = e.blue;
}

// Dithers destination rows [top, top + rows) of a W x H rendering of the picture into the
// drawing buffer as a bottom-up 8-bit bitmap and draws it at (x, y). Each destination pixel
// shows the last source pixel that maps onto it; where none does (enlarging), the one
// nearest before it. ditherTop is the dither row of the first band row.
bool DitherBand(HDC dc, const ImageRecord& image, int W, int H, int top, int rows, int x, int y,
                int ditherLeft, int ditherTop) {
  const int32_t stride = RowBytes(uint32_t(W), 8);
  uint8_t* block = DrawingBuffer::Block();
  if (image.bits <= 8 && !image.palette) return false;
  const int paletteSize = image.bits <= 8 ? PaletteSize(image) : 0;
  for (int j = 0; j < rows; ++j) {
    const int destRow = top + j;
    int64_t srcRow = (int64_t(destRow + 1) * image.height - 1) / H;
    if (srcRow >= image.height) srcRow = image.height - 1;
    const uint8_t* src = image.pixels + size_t(srcRow) * image.rowBytes;
    uint8_t* out = block + size_t(rows - 1 - j) * stride;
    for (int col = 0; col < W; ++col) {
      int64_t srcCol = (int64_t(col + 1) * image.width - 1) / W;
      if (srcCol >= image.width) srcCol = image.width - 1;
      int r, g, b;
      SourceColour(image, paletteSize, src, int(srcCol), r, g, b);
      out[col] = Dither(ditherLeft + col, ditherTop + j, r, g, b);
    }
  }
  DibHeader d;
  FillHeader(d, W, rows, 8, 216);
  ScreenTable(d);
  return StretchDIBits(dc, x, y, W, rows, 0, 0, W, rows, block, reinterpret_cast<BITMAPINFO*>(&d),
                       DIB_RGB_COLORS, SRCCOPY) != 0;
}

int BandRows(int width) {
  const int32_t stride = RowBytes(uint32_t(width), 8);
  if (stride <= 0) return 0;
  return int(DrawingBuffer::Size() / uint32_t(stride));
}

// Makes sure there is a drawing buffer (the application normally made one at start-up).
void RequireBuffer() {
  if (!DrawingBuffer::Block()) {
    static DrawingBuffer fallback(0);
  }
}

}  // namespace

DrawingBuffer::DrawingBuffer(uint32_t requested) {
  const uint32_t size = requested > kMinDrawingBuffer ? requested : kMinDrawingBuffer;
  if (gSize >= size && gBlock) return;
  uint8_t* block = static_cast<uint8_t*>(ImageAlloc(size));
  if (!block) ThrowNoMemory();
  if (gBlock) ImageFree(gBlock);
  else creator_ = true;
  gBlock = block;
  gSize = size;
}

DrawingBuffer::~DrawingBuffer() {
  if (!creator_) return;
  ImageFree(gBlock);
  gBlock = nullptr;
  gSize = 0;
}

uint8_t* DrawingBuffer::Block() { return gBlock; }
uint32_t DrawingBuffer::Size() { return gSize; }

bool DrawImage(HDC dc, const RECT& r, const ImageRecord& image) {
  if (!image.pixels || image.width <= 0 || image.height <= 0) return false;
  if (!IsPaletteScreen() || (image.bits <= 8 && ColourCount(image) <= 16)) return DrawDirect(dc, r, image);
  const int W = r.right - r.left, H = r.bottom - r.top;
  if (W <= 0 || H <= 0) return true;
  RequireBuffer();
  const int band = BandRows(W);
  if (band <= 0) ThrowNoMemory();
  for (int top = 0; top < H; top += band) {
    const int rows = H - top < band ? H - top : band;
    if (!DitherBand(dc, image, W, H, top, rows, r.left, r.top + top, r.left, r.top + top)) return false;
  }
  return true;
}

bool DrawImageOnPaletteScreen(HDC dc, const RECT& r, const ImageRecord& image, bool sixteen) {
  if (!image.pixels || image.width <= 0 || image.height <= 0) return false;
  const int W = r.right - r.left, H = r.bottom - r.top;
  const bool direct = !IsPaletteScreen() || (image.bits <= 8 && ColourCount(image) <= (sixteen ? 16 : 256));
  if (direct) {
    if (W != image.width || H != image.height) return DrawDirect(dc, r, image);
    // Unstretched, in bands of whole rows that fit the drawing buffer.
    RequireBuffer();
    const int band = int(DrawingBuffer::Size() / uint32_t(image.rowBytes));
    if (band <= 0) ThrowNoMemory();
    DibHeader d;
    const int colours = image.bits <= 8 ? ColourCount(image) : 0;
    PictureTable(d, image, colours);
    for (int top = 0; top < H; top += band) {
      const int rows = H - top < band ? H - top : band;
      uint8_t* block = DrawingBuffer::Block();
      std::memcpy(block, image.pixels + size_t(top) * image.rowBytes, size_t(rows) * image.rowBytes);
      FillHeader(d, image.width, -rows, image.bits, colours);
      if (!StretchDIBits(dc, r.left, r.top + top, W, rows, 0, 0, W, rows, block,
                         reinterpret_cast<BITMAPINFO*>(&d), DIB_RGB_COLORS, SRCCOPY))
        return false;
    }
    return true;
  }
  // Dithered at the picture's own size; the dither row starts again with every band.
  RequireBuffer();
  const int band = BandRows(image.width);
  if (band <= 0) ThrowNoMemory();
  for (int top = 0; top < image.height; top += band) {
    const int rows = image.height - top < band ? image.height - top : band;
    if (!DitherBand(dc, image, image.width, image.height, top, rows, r.left, r.top + top, r.left, r.top))
      return false;
  }
  return true;
}
