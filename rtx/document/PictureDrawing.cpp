#include "rtx/document/PictureDrawing.h"

#include <cstring>

#include "rtx/core/base/Arithmetic.h"
#include "rtx/core/base/Memory.h"

namespace {

unsigned char* gOwnBuffer = nullptr;
unsigned char* gBuffer = nullptr;
uint32_t gBufferSize = 0;

void TakeDrawingBuffer() {
  if (gBuffer) return;
  if (!gOwnBuffer) gOwnBuffer = static_cast<unsigned char*>(AllocZeroed(kPictureDrawingBufferSize));
  gBuffer = gOwnBuffer;
  gBufferSize = gOwnBuffer ? kPictureDrawingBufferSize : 0;
}

bool ZoomInTable(uint32_t zoom) {
  switch (zoom) {
    case 2: case 4: case 8: case 16: case 32: case 64: case 96: case 128: case 256:
      return true;
    default:
      return false;
  }
}

int32_t CeilDiv(int32_t a, int32_t b) { return a >= 0 ? (a + b - 1) / b : -((-a) / b); }
int32_t FloorDiv(int32_t a, int32_t b) { return a >= 0 ? a / b : -CeilDiv(-a, b); }

bool GetBit(const unsigned char* row, int32_t x) { return (row[x >> 3] >> (7 - (x & 7))) & 1; }

// What one row conversion needs; the source x of output pixel j is left + j * 16 / zoom.
struct RowJob {
  const unsigned char* source;
  int32_t left;
  int32_t sourceRow;
  int32_t count;
  uint32_t zoom;
  bool transparency;
  uint8_t whiteIndex;
  uint8_t blackIndex;
};

int32_t SourceX(const RowJob& job, int32_t j) {
  return job.left + static_cast<int32_t>(static_cast<int64_t>(j) * 16 / job.zoom);
}

void ConvertFull(const RowJob& job, unsigned char* out) {
  for (int32_t j = 0; j < job.count; ++j) {
    const int32_t sx = SourceX(job, j);
    if (job.transparency) {
      const uint8_t v = CheckerboardValue(sx, job.sourceRow);
      out[0] = out[1] = out[2] = v;
    } else {
      std::memcpy(out, job.source + sx * 3, 3);
    }
    out += 3;
  }
}

void ConvertBytes(const RowJob& job, unsigned char* out, bool grey) {
  for (int32_t j = 0; j < job.count; ++j) {
    const int32_t sx = SourceX(job, j);
    if (!job.transparency) {
      out[j] = job.source[sx];
    } else {
      const uint8_t v = CheckerboardValue(sx, job.sourceRow);
      out[j] = grey ? v : (v == 255 ? job.whiteIndex : job.blackIndex);
    }
  }
}

void ConvertBits(const RowJob& job, unsigned char* out) {
  std::memset(out, 0, (static_cast<uint32_t>(job.count) + 7) / 8);
  for (int32_t j = 0; j < job.count; ++j) {
    const int32_t sx = SourceX(job, j);
    const bool set = job.transparency ? CheckerboardValue(sx, job.sourceRow) == 255
                                      : GetBit(job.source, sx);
    if (set) out[j >> 3] |= static_cast<unsigned char>(0x80 >> (j & 7));
  }
}

}  // namespace

uint32_t DibRowBytes(int32_t width, int32_t bits) {
  if (width <= 0) return 0;
  uint32_t bytes;
  switch (bits) {
    case 1: bytes = (static_cast<uint32_t>(width) + 7) / 8; break;
    case 8: bytes = static_cast<uint32_t>(width); break;
    case 24: bytes = 3u * static_cast<uint32_t>(width); break;
    default: return 0;
  }
  return (bytes + 3) & ~3u;
}

uint8_t CheckerboardValue(int32_t x, int32_t y) {
  const bool left = (x & 15) < 8, top = (y & 15) < 8;
  return left == top ? 192 : 255;
}

void SetPictureDrawingBuffer(void* block, uint32_t size) {
  if (block) {
    gBuffer = static_cast<unsigned char*>(block);
    gBufferSize = size;
  } else {
    gBuffer = nullptr;
    TakeDrawingBuffer();
  }
}

RECT PictureRectToDrawnView(const RECT& r, int32_t width, int32_t height, uint32_t zoom) {
  RECT empty = {0, 0, 0, 0};
  zoom &= ~kZoomTransparency;
  if (!ZoomInTable(zoom)) return empty;
  // Widened to whole picture pixels of the view (below 100 % a screen pixel stands for a
  // square of k picture pixels), then cut to the picture.
  RECT p = r;
  if (zoom < 16) {
    const int32_t k = 16 / static_cast<int32_t>(zoom);
    p.left = FloorDiv(p.left, k) * k;
    p.top = FloorDiv(p.top, k) * k;
    p.right = CeilDiv(p.right, k) * k;
    p.bottom = CeilDiv(p.bottom, k) * k;
  }
  if (p.left < 0) p.left = 0;
  if (p.top < 0) p.top = 0;
  if (p.right > width) p.right = width;
  if (p.bottom > height) p.bottom = height;
  if (p.left >= p.right || p.top >= p.bottom) return empty;
  RECT v;
  if (zoom >= 16) {
    const int32_t f = static_cast<int32_t>(zoom) / 16;
    v = {p.left * f, p.top * f, p.right * f, p.bottom * f};
  } else {
    const int32_t k = 16 / static_cast<int32_t>(zoom);
    v = {p.left / k, p.top / k, CeilDiv(p.right, k), CeilDiv(p.bottom, k)};
  }
  return v;
}

void PaintPictureRect(HDC dc, int32_t x, int32_t y, uint32_t zoom, const Colorpctldef* picture,
                      const RECT& pictureRect, uint32_t colourCount, const PalletDef* palette) {
  if (!dc || !picture || !picture->pixels) return;
  const int32_t bits = picture->bits;
  if (bits != 1 && bits != 8 && bits != 24) return;
  const bool transparency = (zoom & kZoomTransparency) != 0;
  zoom &= ~kZoomTransparency;
  const RECT view = PictureRectToDrawnView(pictureRect, static_cast<int32_t>(picture->width),
                                           static_cast<int32_t>(picture->height), zoom);
  const int32_t w = view.right - view.left, h = view.bottom - view.top;
  if (w <= 0 || h <= 0) return;
  TakeDrawingBuffer();
  const uint32_t rowBytes = DibRowBytes(w, bits);
  if (!gBuffer || rowBytes == 0 || gBufferSize < rowBytes) return;
  const int32_t rowsPerBatch = static_cast<int32_t>(gBufferSize / rowBytes);

  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colours[256];
  } info = {};
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biWidth = w;
  info.header.biPlanes = 1;
  info.header.biBitCount = static_cast<WORD>(bits);
  info.header.biCompression = BI_RGB;
  const bool grey = bits == 8 && (colourCount & kColourCountGrey) != 0;
  RowJob job = {};
  if (bits == 1) {
    info.colours[1] = RGBQUAD{255, 255, 255, 0};
    info.header.biClrUsed = 2;
  } else if (grey) {
    for (int i = 0; i < 256; ++i) info.colours[i] = RGBQUAD{(BYTE)i, (BYTE)i, (BYTE)i, 0};
    info.header.biClrUsed = 256;
  } else if (bits == 8) {
    uint32_t count = colourCount & ~kColourCountGrey;
    if (count == 0 || count > 256) count = 256;
    if (palette) {
      for (uint32_t i = 0; i < count; ++i)
        info.colours[i] = RGBQUAD{palette[i].blue, palette[i].green, palette[i].red, 0};
      job.whiteIndex = static_cast<uint8_t>(NearestColorIndex((int32_t)count, palette, 255, 255, 255));
      job.blackIndex = static_cast<uint8_t>(NearestColorIndex((int32_t)count, palette, 0, 0, 0));
    }
    info.header.biClrUsed = count;
  }

  // The first shown picture pixel: the view rectangle back in picture coordinates.
  const int32_t pictureLeft = static_cast<int32_t>(static_cast<int64_t>(view.left) * 16 / zoom);
  const int32_t pictureTop = static_cast<int32_t>(static_cast<int64_t>(view.top) * 16 / zoom);
  job.left = pictureLeft;
  job.count = w;
  job.zoom = zoom;
  job.transparency = transparency;

  int32_t done = 0;
  while (done < h) {
    const int32_t rows = h - done < rowsPerBatch ? h - done : rowsPerBatch;
    unsigned char* out = gBuffer;
    for (int32_t i = 0; i < rows; ++i, out += rowBytes) {
      job.sourceRow = pictureTop + static_cast<int32_t>(static_cast<int64_t>(done + i) * 16 / zoom);
      job.source = picture->pixels + static_cast<size_t>(job.sourceRow) * picture->rowBytes;
      if (bits == 24) ConvertFull(job, out);
      else if (bits == 8) ConvertBytes(job, out, grey);
      else ConvertBits(job, out);
    }
    info.header.biHeight = -rows;
    info.header.biSizeImage = rowBytes * static_cast<uint32_t>(rows);
    SetDIBitsToDevice(dc, x + view.left, y + view.top + done, static_cast<DWORD>(w),
                      static_cast<DWORD>(rows), 0, 0, 0, static_cast<UINT>(rows), gBuffer,
                      reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
    done += rows;
  }
}
