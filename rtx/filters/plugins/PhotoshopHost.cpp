/*
 * Runs a plug-in filter over a picture by playing the host it expects. RunPluginProc fills a
 * FilterRecord, calls the entry point with one selector after another and, between calls, copies
 * finished output into the target (WriteBack) and prepares buffers for the next rectangles
 * (Advance). The plug-in steers this through the rectangles it leaves in the record and ends it by
 * emptying them. Callbacks take no context argument and find the run through gRun, so one run at a
 * time is possible. PhotoshopPlugin fits all this into the program's own filter classes.
 */
#include "rtx/filters/plugins/PhotoshopHost.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/ColorModels.h"
#include "rtx/core/base/PictureRecord.h"
#include "rtx/core/base/DcPictures.h"
#include "rtxcom3/rtxcom3.h"
#include "rtx/filters/dialogs/FilterColour.h"
#include "rtx/filters/plugins/PluginInterface.h"

namespace {

// 1.0 in 16.16 fixed point, the format of the rates and resolutions in the record.
constexpr PluginFixed kOne = 0x10000;

// The state of the one run in progress; the callbacks reach it through gRun. What the
// host handed out is kept here, never read back from the record, whose fields the plug-in
// may write: whether the target has a mask plane, and the row bytes the output buffer was
// laid out with.
struct PSFglobals {
  Colorpctldef* target = nullptr;
  const uint8_t* backup = nullptr;
  // These grow as needed and are kept for the run. The record points into them, so a pointer the
  // plug-in got is good only until the next Advance.
  std::vector<uint8_t> in, out, mask;
  // The rectangle after clipping, which is the area the output buffer really covers.
  PluginRect16 outRect{};
  int32_t outLo = 0, outHi = 0;
  int32_t outRowBytes = 0;
  bool haveMask = false;
  // True while the plug-in holds an output buffer that has not been copied to the target yet.
  bool outHanded = false;
  FilterProgress progress = nullptr;
  bool prefill = true;
  FilterRecord* record = nullptr;
  bool aborted = false;
  int32_t planes = 1;
};
// Null between runs; the callbacks that need the run check it first.
PSFglobals* gRun = nullptr;

PluginColorPicker gPicker = nullptr;

// Four zeros are the plug-in's way of saying that it wants nothing. A rectangle such as 5, 5, 5, 5
// is not empty in this sense, but Clip rejects it.
bool IsEmpty(const PluginRect16& r) { return !r.top && !r.left && !r.bottom && !r.right; }

// The rectangle cut to the picture; false when nothing of it is left (an inverted or
// outside rectangle gets no buffer). The picture's own size counts, never the record's
// wholeSize, which the plug-in may rewrite.
bool Clip(PluginRect16* r, const Colorpctldef& picture) {
  // In a picture 100 wide and 80 high, top -10, left 90, bottom 50, right 120 becomes 0, 90, 50,
  // 100. The casts lose nothing, because a size is only stored when it is below a value that
  // already fits 16 bits.
  if (r->top < 0) r->top = 0;
  if (r->left < 0) r->left = 0;
  if (r->bottom > (int32_t)picture.height) r->bottom = (int16_t)picture.height;
  if (r->right > (int32_t)picture.width) r->right = (int16_t)picture.width;
  return r->bottom > r->top && r->right > r->left;
}

// Rows are padded to a multiple of 4 bytes: 3 planes of 5 pixels need 15 bytes and get 16.
int32_t RowBytes(int32_t planes, const PluginRect16& r) { return (planes * (r.right - r.left) + 3) & ~3; }

bool PlanesValid(int32_t lo, int32_t hi, int32_t planes) { return lo >= 0 && hi < planes && lo <= hi; }

// Copies between a buffer of the planes lo .. hi over rect and a picture plane (24-bit
// pictures hold plane p at byte 2 - p of a pixel).
void Transfer(const Colorpctldef& picture, uint8_t* pixels, const PluginRect16& r, int32_t lo, int32_t hi,
              uint8_t* buffer, int32_t rowBytes, bool toPicture) {
  const int32_t n = hi - lo + 1;
  for (int32_t y = r.top; y < r.bottom; ++y) {
    uint8_t* b = buffer + (size_t)(y - r.top) * (uint32_t)rowBytes;
    uint8_t* p = pixels + (size_t)y * (uint32_t)picture.rowBytes;
    // With three valid planes lo is 0, so the whole pixel is copied at once with its byte order
    // reversed. The buffer and the picture are separate memory, as __restrict requires.
    if (picture.bits == 24 && n == 3) {
      // All three planes: red, green, blue one way, blue, green, red the other.
      uint8_t* __restrict to = toPicture ? p + r.left * 3 : b;
      const uint8_t* __restrict from = toPicture ? b : p + r.left * 3;
      for (int32_t i = 0; i < r.right - r.left; ++i) {
        to[3 * i] = from[3 * i + 2];
        to[3 * i + 1] = from[3 * i + 1];
        to[3 * i + 2] = from[3 * i];
      }
      continue;
    }
    // An 8-bit picture has one plane, so its rows are copied as they are.
    if (picture.bits == 8) {
      if (toPicture) std::memcpy(p + r.left, b, (size_t)(r.right - r.left));
      else std::memcpy(b, p + r.left, (size_t)(r.right - r.left));
      continue;
    }
    for (int32_t x = r.left; x < r.right; ++x, b += n) {
      if (picture.bits == 24) {
        for (int32_t k = 0; k < n; ++k) {
          // Plane 1 of the pixel at x = 4 is byte 4 * 3 + 2 - 1 = 13 of the row.
          uint8_t& pixel = p[x * 3 + 2 - (lo + k)];
          if (toPicture) pixel = b[k];
          else b[k] = pixel;
        }
      } else if (toPicture) {
        p[x] = b[0];
      } else {
        b[0] = p[x];
      }
    }
  }
}

// Grows a buffer to size bytes; false without memory.
bool Grow(std::vector<uint8_t>& buffer, size_t size) {
  // A buffer never shrinks, and growing may move it, so data() must be taken after this call. The
  // exception is caught here because the call can come from a callback inside the plug-in.
  try {
    if (buffer.size() < size) buffer.resize(size);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// The target's mask over r as one byte a pixel (a one-bit mask gives 0 or 255).
void ReadMaskBytes(const Colorpctldef& t, const PluginRect16& r, uint8_t* out, int32_t rowBytes) {
  for (int32_t y = r.top; y < r.bottom; ++y) {
    const uint8_t* m = t.mask + (size_t)y * (uint32_t)t.maskRowBytes;
    uint8_t* b = out + (size_t)(y - r.top) * (uint32_t)rowBytes;
    for (int32_t x = r.left; x < r.right; ++x)
      b[x - r.left] = (t.flags & 0x200) ? m[x] : ((m[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0);
  }
}

// Must run before Advance, which overwrites both the buffer and the remembered rectangle. Clearing
// outHanded keeps a buffer from being written twice.
void WriteBack(PSFglobals& g) {
  if (g.outHanded && !g.out.empty())
    Transfer(*g.target, g.target->pixels, g.outRect, g.outLo, g.outHi, g.out.data(), g.outRowBytes, true);
  g.outHanded = false;
}

// Prepares the buffers for the rectangles the plug-in set: 0, -108 without memory, -50
// for planes the target does not have.
int16_t Advance(PSFglobals& g) {
  FilterRecord& rec = *g.record;
  // Cleared first, so that after an early return or for a rectangle outside the picture the
  // plug-in finds null and not an old buffer.
  rec.outData = nullptr;
  rec.outRowBytes = 0;
  rec.inData = nullptr;
  rec.inRowBytes = 0;
  rec.maskData = nullptr;
  rec.maskRowBytes = 0;
  if (!IsEmpty(rec.outRect)) {
    if (!PlanesValid(rec.outLoPlane, rec.outHiPlane, g.planes)) return kPluginBadParameter;
    // Clipping works on a copy; the record keeps the rectangle the plug-in asked for.
    PluginRect16 r = rec.outRect;
    if (Clip(&r, *g.target)) {
      const int32_t n = rec.outHiPlane - rec.outLoPlane + 1;
      const int32_t rowBytes = RowBytes(n, r);
      if (!Grow(g.out, (size_t)rowBytes * (uint32_t)(r.bottom - r.top))) return kPluginNoMemory;
      rec.outData = g.out.data();
      rec.outRowBytes = rowBytes;
      // These copies, and not the record's fields, are what WriteBack will use.
      g.outRowBytes = rowBytes;
      g.outRect = r;
      g.outLo = rec.outLoPlane;
      g.outHi = rec.outHiPlane;
      g.outHanded = true;
      // The buffer starts with the target's present pixels, so any the plug-in leaves alone go
      // back unchanged.
      if (g.prefill) Transfer(*g.target, g.target->pixels, r, g.outLo, g.outHi, g.out.data(), rowBytes, false);
    }
  }
  if (!IsEmpty(rec.inRect)) {
    if (!PlanesValid(rec.inLoPlane, rec.inHiPlane, g.planes)) return kPluginBadParameter;
    PluginRect16 r = rec.inRect;
    if (Clip(&r, *g.target)) {
      const int32_t n = rec.inHiPlane - rec.inLoPlane + 1;
      const int32_t rowBytes = RowBytes(n, r);
      if (!Grow(g.in, (size_t)rowBytes * (uint32_t)(r.bottom - r.top))) return kPluginNoMemory;
      rec.inData = g.in.data();
      rec.inRowBytes = rowBytes;
      if (rec.inputRate == kOne) {
        // Input comes from the backup, so a plug-in working in tiles sees unfiltered pixels even
        // next to tiles already written.
        Transfer(*g.target, const_cast<uint8_t*>(g.backup), r, rec.inLoPlane, rec.inHiPlane, g.in.data(), rowBytes,
                 false);
      } else {
        // The area inRect x inputRate, brought to inRect's size by nearest neighbour.
        auto scaled = [&](int16_t v) { return (int16_t)std::clamp<int64_t>((int64_t)v * rec.inputRate >> 16, -32768, 32767); };
        PluginRect16 area{scaled(rec.inRect.top), scaled(rec.inRect.left), scaled(rec.inRect.bottom), scaled(rec.inRect.right)};
        if (!Clip(&area, *g.target)) return kPluginBadParameter;
        const Colorpctldef& t = *g.target;
        const int32_t bytesPerPixel = t.bits / 8;
        // A view into the backup: it keeps the full picture's row bytes but starts at the area's
        // corner and has the area's size. The mask is dropped because only the pixels are to be
        // scaled.
        Colorpctldef part = t;
        part.flags &= ~(0x1000u | 0x200u);
        part.mask = nullptr;
        part.pixels = const_cast<uint8_t*>(g.backup) + (size_t)area.top * (uint32_t)t.rowBytes + (size_t)area.left * bytesPerPixel;
        part.width = (uint32_t)(area.right - area.left);
        part.height = (uint32_t)(area.bottom - area.top);
        Colorpctldef reduced = part;
        reduced.width = (uint32_t)(r.right - r.left);
        reduced.height = (uint32_t)(r.bottom - r.top);
        // Rows are rounded up to 32 bits: 5 pixels of 24 bits are 120 bits, which take 16 bytes.
        reduced.rowBytes = (int32_t)((reduced.width * t.bits + 31) / 32 * 4);
        std::vector<uint8_t> pixels;
        if (!Grow(pixels, (size_t)reduced.rowBytes * reduced.height)) return kPluginNoMemory;
        reduced.pixels = pixels.data();
        if (!ExptoMEM(&part, (int)reduced.width, (int)reduced.height, reinterpret_cast<char*>(pixels.data()), nullptr))
          return kPluginNoMemory;
        const PluginRect16 whole{0, 0, (int16_t)reduced.height, (int16_t)reduced.width};
        // The scaled picture still has the program's byte order, so Transfer picks the planes out
        // of it.
        Transfer(reduced, pixels.data(), whole, rec.inLoPlane, rec.inHiPlane, g.in.data(), rowBytes, false);
      }
    }
  }
  // The plug-in's haveMask may say no to the mask; it never makes one of a target without.
  if (g.haveMask && rec.haveMask == 1 && !IsEmpty(rec.maskRect)) {
    PluginRect16 r = rec.maskRect;
    if (Clip(&r, *g.target)) {
      const int32_t rowBytes = RowBytes(1, r);
      if (!Grow(g.mask, (size_t)rowBytes * (uint32_t)(r.bottom - r.top))) return kPluginNoMemory;
      rec.maskData = g.mask.data();
      rec.maskRowBytes = rowBytes;
      const Colorpctldef& t = *g.target;
      if (rec.maskRate == kOne) {
        // At rate 1 the mask is expanded straight into the plug-in's buffer.
        ReadMaskBytes(t, r, g.mask.data(), rowBytes);
      } else {
        // The area maskRect x maskRate as a plane of one byte a pixel, brought to maskRect's
        // size by nearest neighbour as the input is.
        auto scaled = [&](int16_t v) { return (int16_t)std::clamp<int64_t>((int64_t)v * rec.maskRate >> 16, -32768, 32767); };
        PluginRect16 area{scaled(rec.maskRect.top), scaled(rec.maskRect.left), scaled(rec.maskRect.bottom),
                          scaled(rec.maskRect.right)};
        if (!Clip(&area, *g.target)) return kPluginBadParameter;
        Colorpctldef plane{};
        plane.bits = 8;
        plane.flags = CPF_GREY;
        plane.width = (uint32_t)(area.right - area.left);
        plane.height = (uint32_t)(area.bottom - area.top);
        plane.rowBytes = (int32_t)((plane.width + 3) & ~3u);
        std::vector<uint8_t> bytes, reduced;
        const uint32_t w = (uint32_t)(r.right - r.left), h = (uint32_t)(r.bottom - r.top);
        const uint32_t reducedRow = (w + 3) & ~3u;
        if (!Grow(bytes, (size_t)plane.rowBytes * plane.height) || !Grow(reduced, (size_t)reducedRow * h))
          return kPluginNoMemory;
        // The mask is expanded to bytes before scaling, so that one-bit and byte masks go the same
        // way.
        ReadMaskBytes(t, area, bytes.data(), plane.rowBytes);
        plane.pixels = bytes.data();
        if (!ExptoMEM(&plane, (int)w, (int)h, reinterpret_cast<char*>(reduced.data()), nullptr)) return kPluginNoMemory;
        for (uint32_t y = 0; y < h; ++y)
          std::memcpy(g.mask.data() + (size_t)y * (uint32_t)rowBytes, reduced.data() + (size_t)y * reducedRow, w);
      }
    }
  }
  return 0;
}

// ---- callbacks ----

uint8_t __cdecl HostTestAbort() { return gRun && gRun->aborted ? 1 : 0; }

// Passes the plug-in's progress on and keeps the answer, which HostTestAbort, HostAdvanceState and
// the run loop then look at.
void __cdecl HostProgress(int32_t done, int32_t total) {
  if (gRun) gRun->aborted = ReportFilterProgress(gRun->progress, done, total);
}

// These two do nothing, but the plug-in needs something to call.
void __cdecl HostProc(int16_t, intptr_t*) {}
void __cdecl HostProcessEvent(void*) {}

// Lets the plug-in ask for its next rectangles without returning from its call. It does the same
// two steps as the run loop, so the plug-in must read the buffer pointers from the record again
// afterwards.
int16_t __cdecl HostAdvanceState() {
  if (!gRun) return kPluginNoMemory;
  // After a stop the buffer in hand is not written to the target.
  if (gRun->aborted) return 1;
  WriteBack(*gRun);
  return Advance(*gRun);
}

int16_t __cdecl BufferAllocate(int32_t size, PluginHandle* buffer) {
  *buffer = size >= 0 ? ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (SIZE_T)size ? (SIZE_T)size : 1) : nullptr;
  // A size of 0 is raised to 1 byte above, so that null means failure alone; a negative size is
  // refused.
  return *buffer ? 0 : kPluginNoMemory;
}
void* __cdecl BufferLock(PluginHandle buffer, uint8_t) { return buffer ? ::GlobalLock(buffer) : nullptr; }
void __cdecl BufferUnlock(PluginHandle buffer) {
  if (buffer) ::GlobalUnlock(buffer);
}
void __cdecl BufferFree(PluginHandle buffer) {
  // The plug-in hands back a buffer it had from BufferAllocate: freeing it is this call's job.
  if (buffer) ::GlobalFree(buffer);
}
int32_t __cdecl BufferSpace() { return 0; }

PluginHandle __cdecl HandleNew(int32_t size) {
  // The same allocation as BufferAllocate, which is why the handle table can share its lock,
  // unlock and free functions.
  return size >= 0 ? ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (SIZE_T)size ? (SIZE_T)size : 1) : nullptr;
}
// GlobalSize gives the size of the block, which may be larger than what was asked for.
int32_t __cdecl HandleSize(PluginHandle h) { return h ? (int32_t)::GlobalSize(h) : 0; }
// A handle keeps its size; the plug-in is told that there is no memory.
int16_t __cdecl HandleSetSize(PluginHandle, int32_t) { return kPluginNoMemory; }
void __cdecl HandleRecover(int32_t) {}

// In these tables the second number is the count of functions that follow, here 5 and below 7. It
// must change together with the list.
PluginBufferProcs kBufferProcs = {2, 5, BufferAllocate, BufferLock, BufferUnlock, BufferFree, BufferSpace};
PluginHandleProcs kHandleProcs = {1, 7, HandleNew, BufferFree, HandleSize, HandleSetSize, BufferLock, BufferUnlock,
                                  HandleRecover};

// A sample at (x, y) in 1/1024 pixel of a plane, bilinear, its missing neighbours 0 on the
// last row and column; 0 outside.
int32_t PlaneSample(const PluginImagePlane* p, int32_t x, int32_t y) {
  // The shift rounds down, so a position just left of 0 becomes -1 and counts as outside, where a
  // division would give 0.
  const int32_t px = (x >> 10) - p->bounds.left, py = (y >> 10) - p->bounds.top;
  const int32_t w = p->bounds.right - p->bounds.left, h = p->bounds.bottom - p->bounds.top;
  if (px < 0 || py < 0 || px >= w || py >= h) return 0;
  const int32_t fx = x & 1023, fy = y & 1023;
  const uint8_t* row = static_cast<const uint8_t*>(p->data) + (size_t)py * (uint32_t)p->rowBytes;
  const uint8_t* below = row + p->rowBytes;
  const int32_t c = p->colBytes;
  const bool lastRow = py == h - 1, lastColumn = px == w - 1;
  // The four weights add up to 1024 * 1024, which the final shift by 20 divides out. Halfway
  // between 100 and 200 on one row, fx is 512, fy is 0 and the result is 150.
  int64_t sum = (int64_t)row[px * c] * (1024 - fx) * (1024 - fy);
  if (!lastRow) sum += (int64_t)below[px * c] * (1024 - fx) * fy;
  // On the last column the neighbour's share is left out and not made up for: a pixel of 200
  // sampled half a pixel to the right gives 100.
  if (!lastColumn) sum += (int64_t)row[(px + 1) * c] * fx * (1024 - fy);
  if (!lastRow && !lastColumn) sum += (int64_t)below[(px + 1) * c] * fx * fy;
  return (int32_t)(sum >> 20);
}

int16_t Interpolate(PluginImagePlane* source, PluginImagePlane* destination, PluginRect16* area, PluginFixed* coords,
                    bool twoD) {
  const PluginFixed* next = coords;
  // The area gives only the size; output starts at the destination's first byte.
  for (int32_t i = 0; i < area->bottom - area->top; ++i) {
    uint8_t* out = static_cast<uint8_t*>(destination->data) + (size_t)i * (uint32_t)destination->rowBytes;
    for (int32_t j = 0; j < area->right - area->left; ++j) {
      int32_t x, y;
      if (twoD) {
        // Dividing by 64 turns 16.16 fixed point into 1/1024 pixel: 0x18000, or 1.5, becomes 1536.
        // In the 2D form each pair holds y before x.
        y = *next++ / 64;
        x = *next++ / 64;
      } else {
        x = *next++ / 64;
        // The 1D form has no y of its own: row i is taken exactly, without blending between rows.
        y = i * 1024;
      }
      out[j * destination->colBytes] = (uint8_t)PlaneSample(source, x, y);
    }
  }
  return 0;
}
int16_t __cdecl HostInterpolate1D(PluginImagePlane* s, PluginImagePlane* d, PluginRect16* a, PluginFixed* c, int16_t) {
  return Interpolate(s, d, a, c, false);
}
int16_t __cdecl HostInterpolate2D(PluginImagePlane* s, PluginImagePlane* d, PluginRect16* a, PluginFixed* c, int16_t) {
  return Interpolate(s, d, a, c, true);
}
PluginImageServicesProcs kImageServices = {1, 2, HostInterpolate1D, HostInterpolate2D};

int16_t __cdecl HostDisplayPixels(const PluginPixelMap* map, const PluginRect16* rect, int32_t row, int32_t column,
                                  void* dcParam) {
  HDC dc = static_cast<HDC>(dcParam);
  if (!map || !rect) return kPluginBadParameter;
  const int32_t w = rect->right - rect->left, h = rect->bottom - rect->top;
  // An empty rectangle or a map without pixels is no error; there is just nothing to draw.
  if (w <= 0 || h <= 0 || !map->baseAddr) return 0;
  // The plug-in's map and rectangle are checked before a byte is read: the bounds must
  // not be inverted, the rows must hold them and the rectangle must lie inside them.
  const int64_t bw64 = (int64_t)map->boundsRight - map->boundsLeft, bh64 = (int64_t)map->boundsBottom - map->boundsTop;
  // Mode 3 has three bytes a pixel; the other modes are checked as one byte a pixel.
  const int64_t pixelBytes = map->imageMode == 3 ? 3 : 1;
  if (bw64 <= 0 || bh64 <= 0 || bw64 > 32767 || bh64 > 32767 || (int64_t)map->rowBytes < bw64 * pixelBytes ||
      rect->left < map->boundsLeft || rect->top < map->boundsTop || rect->right > map->boundsRight ||
      rect->bottom > map->boundsBottom)
    return kPluginBadParameter;
  const auto* base = static_cast<const uint8_t*>(map->baseAddr);
  if (map->imageMode == 1) {
    const int32_t bw = (int32_t)bw64, bh = (int32_t)bh64;
    // Windows wants bitmap rows padded to 4 bytes, while the plug-in may use any row length, so
    // the rows are copied into a padded buffer.
    const int32_t aligned = (bw + 3) & ~3;
    std::vector<uint8_t> rows;
    try {
      rows.resize((size_t)aligned * (uint32_t)bh);
    } catch (const std::bad_alloc&) {
      return kPluginNoMemory;
    }
    for (int32_t y = 0; y < bh; ++y) std::memcpy(rows.data() + (size_t)y * aligned, base + (size_t)y * map->rowBytes, (size_t)bw);
    struct {
      BITMAPINFOHEADER header;
      RGBQUAD colours[256];
    } info{};
    // The negative height makes row 0 the top one, as in the plug-in's map.
    info.header = {sizeof(BITMAPINFOHEADER), bw, -bh, 1, 8, BI_RGB, 0, 0, 0, 256, 0};
    // The palette maps each value to the same level of grey.
    for (int i = 0; i < 256; ++i) info.colours[i] = RGBQUAD{(BYTE)i, (BYTE)i, (BYTE)i, 0};
    ::StretchDIBits(dc, column, row, w, h, rect->left - map->boundsLeft, rect->top - map->boundsTop, w, h, rows.data(),
                    reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, SRCCOPY);
    return 0;
  }
  if (map->imageMode != 3) return 0;
  Colorpctldef picture{};
  picture.bits = 24;
  picture.width = (uint32_t)w;
  picture.height = (uint32_t)h;
  picture.rowBytes = (3 * w + 3) & ~3;
  std::vector<uint8_t> pixels;
  try {
    pixels.resize((size_t)picture.rowBytes * (uint32_t)h);
  } catch (const std::bad_alloc&) {
    return kPluginNoMemory;
  }
  // The first pixel of the rectangle, counted from the corner of the map's bounds and not from 0.
  const uint8_t* first = base + (size_t)(rect->top - map->boundsTop) * map->rowBytes + (size_t)(rect->left - map->boundsLeft) * 3;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const uint8_t* s = first + (size_t)y * map->rowBytes + (size_t)x * 3;
      uint8_t* d = pixels.data() + (size_t)y * picture.rowBytes + (size_t)x * 3;
      // The plug-in's pixels run red, green, blue; the program's run blue, green, red.
      d[0] = s[2], d[1] = s[1], d[2] = s[0];
    }
  picture.pixels = pixels.data();
  DrawPicture(dc, column, row, &picture, nullptr);
  return 0;
}

enum : int16_t { kSpaceRGB = 0, kSpaceHSB = 1, kSpaceCMYK = 2, kSpaceGrey = 4, kSpaceHSL = 5, kSpaceChosen = -1 };

// The filters' chooser (the program's own), without parent or anchor.
bool ProgramPicker(COLORREF* colour, const char* title, int context) {
  // A COLORREF has red in its lowest byte, the chooser has it in the highest: red 16, green 32,
  // blue 48 is passed as 0x102030. A negative answer means that no colour was chosen.
  const int64_t chosen =
      ChooseFilterColour(nullptr, (uint32_t)GetRValue(*colour) << 16 | GetGValue(*colour) << 8 | GetBValue(*colour),
                         title, context, nullptr);
  if (chosen < 0) return false;
  *colour = RGB(chosen >> 16 & 0xFF, chosen >> 8 & 0xFF, chosen & 0xFF);
  return true;
}

int16_t __cdecl HostColorServices(PluginColorServicesInfo* info) {
  int32_t c[3] = {info->colorComponents[0], info->colorComponents[1], info->colorComponents[2]};
  // Selector 1 converts without asking, always by way of RGB: the first switch goes to RGB, the
  // second away from it. A space without a case leaves the plug-in's components as they were.
  if (info->selector == 1) {
    if (info->sourceSpace == info->resultSpace) return 0;
    switch (info->sourceSpace) {
      case kSpaceRGB: break;
      case kSpaceHSB: HsvToRgb(c); break;
      case kSpaceCMYK: InvertRgbTriple(c); break;
      case kSpaceGrey: c[1] = c[2] = c[0]; break;
      case kSpaceHSL: HlsToRgb(c); break;
      default: return 0;
    }
    switch (info->resultSpace) {
      case kSpaceRGB: break;
      case kSpaceCMYK: InvertRgbTriple(c); break;
      case kSpaceGrey: c[1] = c[2] = 0; break;
      case kSpaceHSL: RgbToHls(c); break;
      default: return 0;
    }
  } else if (info->selector == 0) {
    // Selector 0 lets the user choose, starting from the colour passed in; the result comes back
    // in the space the plug-in asked for.
    switch (info->sourceSpace) {
      case kSpaceRGB: case kSpaceChosen: break;
      case kSpaceHSL: HlsToRgb(c); break;
      case kSpaceHSB: HsvToRgb(c); break;
      default: return kPluginBadParameter;
    }
    COLORREF colour = RGB(c[0], c[1], c[2]);
    // A picker that was set replaces the program's own. On cancel the answer is 1 and the
    // components stay unchanged.
    if (!(gPicker ? gPicker : ProgramPicker)(&colour, "ﾌﾟﾗｸﾞｲﾝ ｶﾗｰ選択", 7092)) return 1;
    c[0] = GetRValue(colour), c[1] = GetGValue(colour), c[2] = GetBValue(colour);
    if (info->resultSpace == kSpaceHSL) RgbToHls(c);
    else if (info->resultSpace == kSpaceHSB) RgbToHsv(c);
  } else {
    return kPluginBadParameter;
  }
  for (int i = 0; i < 3; ++i) info->colorComponents[i] = (int16_t)c[i];
  return 0;
}

// Every floating-point exception of the x87 and SSE units masked while the plug-in runs;
// the previous masks come back at the end.
class MaskedFloatingPoint {
 public:
  MaskedFloatingPoint() {
    __asm__ volatile("fnstcw %0" : "=m"(x87_));
    // The low six bits of the x87 control word mask its six exceptions. The precision and rounding
    // bits stay as they were.
    uint16_t masked = (uint16_t)(x87_ | 0x3F);
    // Pending exceptions are cleared before the control word is loaded, since one left over could
    // be raised later.
    __asm__ volatile("fnclex\n\tfldcw %0" : : "m"(masked));
    __asm__ volatile("stmxcsr %0" : "=m"(sse_));
    // 0x1F80 covers the six exception masks of the SSE control register.
    uint32_t all = sse_ | 0x1F80;
    __asm__ volatile("ldmxcsr %0" : : "m"(all));
  }
  ~MaskedFloatingPoint() {
    uint16_t now;
    __asm__ volatile("fnstcw %0" : "=m"(now));
    // Only the mask bits are put back; precision and rounding stay as the plug-in left them.
    now = (uint16_t)((now & ~0x3F) | (x87_ & 0x3F));
    // Flags the plug-in raised are cleared first; otherwise they could trap as soon as their
    // exceptions are unmasked again.
    __asm__ volatile("fnclex\n\tfldcw %0" : : "m"(now));
    uint32_t sse;
    __asm__ volatile("stmxcsr %0" : "=m"(sse));
    // 0x1FBF is the six masks plus the six flags, so what the plug-in raised is cleared together
    // with its masks.
    sse = (sse & ~0x1FBFu) | (sse_ & 0x1F80u);
    __asm__ volatile("ldmxcsr %0" : : "m"(sse));
  }
  MaskedFloatingPoint(const MaskedFloatingPoint&) = delete;
  MaskedFloatingPoint& operator=(const MaskedFloatingPoint&) = delete;

 private:
  uint16_t x87_ = 0;
  uint32_t sse_ = 0;
};

void FillRecord(FilterRecord& rec, const Colorpctldef& t, HWND* parent) {
  const int16_t w = (int16_t)t.width, h = (int16_t)t.height;
  const int16_t planes = t.bits == 8 ? 1 : 3;
  rec.abortProc = HostTestAbort;
  rec.progressProc = HostProgress;
  rec.imageSize = {h, w};
  rec.planes = planes;
  rec.filterRect = {0, 0, h, w};
  auto rgb16 = [](uint32_t c) {
    // Times 257 stretches 8 bits over the full 16: 255 becomes 65535 and 128 becomes 32896.
    return PluginRGB16{(uint16_t)((c >> 16 & 0xFF) * 257), (uint16_t)((c >> 8 & 0xFF) * 257), (uint16_t)((c & 0xFF) * 257)};
  };
  rec.foreground = rgb16(t.color0);
  rec.background = rgb16(t.color1);
  const uint32_t fore = t.color0, back = t.color1;
  rec.foreColor[0] = (uint8_t)(fore >> 16), rec.foreColor[1] = (uint8_t)(fore >> 8), rec.foreColor[2] = (uint8_t)fore;
  rec.backColor[0] = (uint8_t)(back >> 16), rec.backColor[1] = (uint8_t)(back >> 8), rec.backColor[2] = (uint8_t)back;
  MEMORYSTATUSEX memory{};
  memory.dwLength = sizeof memory;
  const uint64_t space = ::GlobalMemoryStatusEx(&memory) ? memory.ullAvailPageFile / 3 : 0;
  // Offers a third of the memory the system reports as available, limited to what the signed field
  // can hold, or 0 when the query fails.
  rec.maxSpace = (int32_t)std::min<uint64_t>(space, 0x7FFFFFFF);
  const bool mask = (t.flags & 0x1000) && t.mask;
  rec.haveMask = mask ? 1 : 0;
  rec.maskRect = {0, 0, h, w};
  rec.hostProc = HostProc;
  rec.imageMode = planes == 1 ? 1 : 3;
  // The resolution of the picture being filtered, 72 dots per inch without one.
  const vdatadef* document = gCurrentPicture;
  // Fixed point again: 72 dots per inch is stored as 72 * 65536.
  rec.imageHRes = (document && document->xDpi > 0 ? document->xDpi : 72) * kOne;
  rec.imageVRes = (document && document->yDpi > 0 ? document->yDpi : 72) * kOne;
  rec.wholeSize = {h, w};
  // The record holds the address of the window handle and not the handle, so the caller's variable
  // must live as long as the run.
  rec.platformData = parent;
  rec.bufferProcs = &kBufferProcs;
  rec.processEvent = HostProcessEvent;
  rec.displayPixels = HostDisplayPixels;
  rec.handleProcs = &kHandleProcs;
  // Goes with haveMask: 2 with a selection mask, 1 without.
  rec.filterCase = mask ? 2 : 1;
  rec.dummyPlaneValue = -1;
  rec.advanceState = HostAdvanceState;
  rec.samplingSupport = 1;
  rec.inputRate = rec.maskRate = kOne;
  rec.colorServices = HostColorServices;
  rec.inNonLayerPlanes = rec.outNonLayerPlanes = rec.absNonLayerPlanes = planes;
  rec.inColumnBytes = rec.outColumnBytes = planes;
  rec.inPlaneBytes = rec.outPlaneBytes = 1;
  rec.imageServicesProcs = &kImageServices;
}

}  // namespace

// Null brings back the program's own chooser.
void SetPluginColorPicker(PluginColorPicker picker) { gPicker = picker; }

bool RunPluginProc(PSFilterProc* proc, Colorpctldef* target, const uint8_t* backup, HWND parent,
                   FilterProgress progress) {
  if (!proc || !proc->entry || !target || !target->pixels || !backup || (target->bits != 8 && target->bits != 24))
    return false;
  // Declared ahead of the run, so the destructor restores the masks on every way out.
  MaskedFloatingPoint masked;
  HWND parentWindow = parent;
  FilterRecord rec{};
  FillRecord(rec, *target, &parentWindow);
  PSFglobals g;
  g.target = target;
  g.backup = backup;
  g.progress = progress;
  g.record = &rec;
  g.planes = rec.planes;
  // Taken before the plug-in is first called, while the record still holds the host's own answer.
  g.haveMask = rec.haveMask == 1;
  gRun = &g;
  int16_t result = 0;
  auto call = [&](int16_t selector) {
    // Cleared before each call, so a plug-in that sets no result counts as successful and an old
    // error does not linger.
    result = 0;
    proc->entry(selector, &rec, &proc->data, &result);
    return result;
  };
  bool ok = false;
  try {
    // The plug-in's own Cancel (or a failed prepare) filtered nothing: that is no success.
    if (call(kPluginSelectorParameters) == 0 && call(kPluginSelectorPrepare) == 0 && call(kPluginSelectorStart) == 0) {
      // The start call may already have taken buffers through HostAdvanceState; they are written
      // before new ones are prepared.
      WriteBack(g);
      ok = Advance(g) == 0;
      // One rectangle is enough to go on; the run ends when both are empty.
      while (ok && (!IsEmpty(rec.inRect) || !IsEmpty(rec.outRect))) {
        // On an error or a stop the last buffer is dropped, while areas written earlier stay in
        // the target. The caller learns of it through the false result.
        if (call(kPluginSelectorContinue) != 0 || g.aborted) {
          ok = false;
          break;
        }
        WriteBack(g);
        ok = Advance(g) == 0;
      }
      // Once start has succeeded, finish is called even after a failure or a stop, so that the
      // plug-in can release what it holds.
      if (call(kPluginSelectorFinish) != 0) ok = false;
    }
  } catch (...) {
    ok = false;
  }
  // The run's state is a local variable, so the callbacks must lose their pointer to it before it
  // goes.
  gRun = nullptr;
  return ok;
}

// ---- the plug-in filters ----

bool PhotoshopPlugin::HandlesMask() const {
  PSFilterManager* m = ThePSFilterManager();
  return pluginIndex >= 0 && pluginIndex < m->Count() && m->MaskAware(pluginIndex);
}

int32_t PhotoshopPlugin::Apply(FilterProgress progress) {
  PSFilterProc* proc = ThePSFilterManager()->GetProc(pluginIndex);
  // Null means no such index. A plug-in whose file or entry is not found still comes back, and
  // RunPluginProc refuses it for its null entry.
  if (!proc) return 0;
  bool inverted = false;
  if (PluginMaskEffect.Get() && HandlesMask() && (target->flags & 0x1000) && target->mask && wholeDocument) {
    // The plug-in handles the selection itself: it gets the document mask's own values.
    const size_t bytes = (size_t)target->maskRowBytes * target->height;
    // Every byte of the mask is inverted, row padding included: 0 becomes 255 and 255 becomes 0.
    // It is not turned back here.
    for (size_t i = 0; i < bytes; ++i) target->mask[i] = (uint8_t)~target->mask[i];
    inverted = true;
  }
  const bool ok = RunPluginProc(proc, target, backup, parentWindow, progress);
  // Cleared for a failed run too, because the mask was inverted either way.
  if (inverted) maskAfterApply = 0;
  return ok ? 1 : 0;
}

namespace {

// The caller receives a new object and has to delete it.
FilterClass* MakePluginFilter(int32_t pluginIndex, Colorpctldef* target, PalletDef* palette, void* backup) {
  return new PhotoshopPlugin(pluginIndex, target, palette, backup);
}

}  // namespace

void InstallPluginHost() {
  // Two halves are needed: the list lets the filter table show the plug-ins, and the maker builds
  // a filter object when one is used.
  InstallPluginFilters();
  SetPluginFilterMaker(MakePluginFilter);
}
