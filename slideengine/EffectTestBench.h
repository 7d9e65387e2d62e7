// Test support for the effect routines: pictures whose every pixel tells where it came from,
// a pixel step run through the effect table, and a screen step on DIB-section DCs.
#pragma once
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "albumpicture/ImageRecord.h"
#include "slideengine/EffectThread.h"

namespace effect_bench {

// What a pixel of a frame shows: the old or the new picture's pixel (sx, sy), a fill, or
// something no rule produces.
enum Kind { kOld, kNew, kWhite, kBlack, kOther };
struct Source {
  Kind kind;
  int sx, sy;
  bool operator==(const Source& o) const { return kind == o.kind && (kind > kNew || (sx == o.sx && sy == o.sy)); }
};

// 24-bit pixels: blue = x low byte, green = y low byte, red = tag (old 0x10.., new 0x50..)
// with the high bits of x and y. 8-bit pixels: old 1..100 and new 101..200 from a pattern
// (white 255 and black 0 never occur).
inline void Encode(uint8_t* p, int bits, bool isNew, int x, int y) {
  if (bits == 24) {
    p[0] = uint8_t(x);
    p[1] = uint8_t(y);
    p[2] = uint8_t((isNew ? 0x50 : 0x10) | ((x >> 8) & 3) << 2 | ((y >> 8) & 3));
  } else {
    p[0] = uint8_t((isNew ? 101 : 1) + (x * 7 + y * 13) % 100);
  }
}
inline Source Decode(const uint8_t* p, int bits) {
  if (bits == 24) {
    if (p[0] == 255 && p[1] == 255 && p[2] == 255) return {kWhite, 0, 0};
    if (p[0] == 0 && p[1] == 0 && p[2] == 0) return {kBlack, 0, 0};
    const int tag = p[2] & 0xF0;
    if (tag != 0x10 && tag != 0x50) return {kOther, 0, 0};
    return {tag == 0x50 ? kNew : kOld, p[0] | ((p[2] >> 2) & 3) << 8, p[1] | (p[2] & 3) << 8};
  }
  if (p[0] == 255) return {kWhite, 0, 0};
  if (p[0] == 0) return {kBlack, 0, 0};
  return {p[0] > 100 ? kNew : kOld, -1, -1};  // 8 bits tell only the picture
}

struct Frame {
  int width, height, bits, rowBytes;
  std::vector<uint8_t> info;  // BITMAPINFO with room for 256 colours
  std::vector<uint8_t> oldBits, newBits, work;

  Frame(int w, int h, int depth) : width(w), height(h), bits(depth), rowBytes(RowBytes(uint32_t(w), depth)) {
    info.assign(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD), 0);
    BITMAPINFO* bi = Info();
    bi->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi->bmiHeader.biWidth = w;
    bi->bmiHeader.biHeight = h;
    bi->bmiHeader.biPlanes = 1;
    bi->bmiHeader.biBitCount = WORD(depth);
    bi->bmiHeader.biSizeImage = DWORD(rowBytes * h);
    if (depth == 8) {
      bi->bmiHeader.biClrUsed = 256;
      for (int i = 0; i < 256; ++i) bi->bmiColors[i] = {BYTE(i), BYTE(i), BYTE(i), 0};
    }
    oldBits.assign(size_t(rowBytes) * h, 0xCD);  // padding bytes are marked, not zero
    newBits = oldBits;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        Encode(&oldBits[size_t(h - 1 - y) * rowBytes + size_t(x) * (depth / 8)], depth, false, x, y);
        Encode(&newBits[size_t(h - 1 - y) * rowBytes + size_t(x) * (depth / 8)], depth, true, x, y);
      }
  }
  BITMAPINFO* Info() { return reinterpret_cast<BITMAPINFO*>(info.data()); }
  // The pixel handler of effect n at r, through the table, on a fresh copy of the old picture.
  void RunPixel(unsigned n, int r) {
    work = oldBits;
    PixelEffectHandler(n)(r, Info(), newBits.data(), work.data());
  }
  Source At(const std::vector<uint8_t>& buffer, int x, int y) const {
    return Decode(&buffer[size_t(height - 1 - y) * rowBytes + size_t(x) * (bits / 8)], bits);
  }
  Source At(int x, int y) const { return At(work, x, y); }
};

// One DIB section in a memory DC.
struct Surface {
  effect::Draw draw;
  Surface(BITMAPINFO* info, const std::vector<uint8_t>& content) {
    void* bits = nullptr;
    draw.dc = CreateCompatibleDC(nullptr);
    draw.bitmap = CreateDIBSection(draw.dc, info, DIB_RGB_COLORS, &bits, nullptr, 0);
    draw.bits = static_cast<uint8_t*>(bits);
    draw.oldBitmap = SelectObject(draw.dc, draw.bitmap);
    std::memcpy(draw.bits, content.data(), content.size());
  }
  // The effect routines read the plain record, so the surface frees its parts by hand.
  ~Surface() {
    SelectObject(draw.dc, draw.oldBitmap);
    DeleteObject(draw.bitmap);
    DeleteDC(draw.dc);
  }
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;
};

// The screen handler of effect n run on a target that starts with the old picture: one call
// per progress in steps (the first with the first-call flag); the target's bits after them
// (24 bits only).
struct ScreenRun {
  Frame& frame;
  Surface oldPicture, newPicture, workPicture, target;
  EffectStepContext context{};
  explicit ScreenRun(Frame& f)
      : frame(f), oldPicture(f.Info(), f.oldBits), newPicture(f.Info(), f.newBits), workPicture(f.Info(), f.oldBits),
        target(f.Info(), f.oldBits) {
    context.dc = target.draw.dc;
    context.width = f.width;
    context.height = f.height;
    context.oldPicture = &oldPicture.draw;
    context.newPicture = &newPicture.draw;
    context.workPicture = &workPicture.draw;
    context.info = f.Info();
    context.firstCall = 1;
    std::memset(context.state, 0xEE, sizeof context.state);  // undefined at the first call
  }
  ~ScreenRun() {
    if (context.cleanup) context.cleanup(&context);
  }
  void Step(ScreenEffectProc handler, int m) {
    context.progress = m;
    handler(&context);
    GdiFlush();
  }
  std::vector<uint8_t> Bits() const {
    return std::vector<uint8_t>(target.draw.bits, target.draw.bits + frame.rowBytes * frame.height);
  }
};

}  // namespace effect_bench
