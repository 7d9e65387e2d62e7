// Allocation, copies, crops, depth conversion, masks and compositing of ImageRecord.
#include "albumpicture/ImageRecord.h"

#include "xtdhost/XtndExchange.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <mutex>
#include <utility>

namespace {

// Pictures come and go at the same few sizes (one photo after another), and the first
// write to a fresh page is costly: on some hosts faulting in a 12-megapixel picture takes
// longer than decoding into it. So the last two large planes given back are kept and handed
// out again for the next ones of about their sizes. Two, because a photo is usually given
// back together with a smaller picture made from it (a slide, a view), and one slot would
// then always hold the smaller one.
constexpr size_t kKeepFrom = size_t(1) << 20;
// Held while gKept is read or changed; malloc and free run outside it, so a slow heap call does
// not hold up other threads.
std::mutex gKeptLock;
// A null block marks a free slot; bytes is the size the heap reports, which may be more than was
// asked for.
struct KeptPlane {
  void* block = nullptr;
  size_t bytes = 0;
};
KeptPlane gKept[2];  // [1] given back last

}  // namespace

// The block is not cleared, and a reused one still holds an earlier picture, so callers must fill
// what they read. A kept plane serves a request if at most a quarter of it is wasted: one of 36 MB
// serves requests from 27 to 36 MB. Null means the heap had no memory.
void* ImageAlloc(size_t bytes) {
  if (bytes >= kKeepFrom) {
    std::lock_guard<std::mutex> lock(gKeptLock);
    for (KeptPlane& kept : gKept)
      if (kept.block && kept.bytes >= bytes && kept.bytes - bytes <= kept.bytes / 4) {
        void* block = kept.block;
        // The slot is emptied before the block leaves, so that it has one owner and cannot be
        // handed out twice.
        kept = KeptPlane();
        return block;
      }
  }
  // malloc(0) may answer null, which callers would take for lack of memory, so one byte is asked
  // for instead.
  return std::malloc(bytes ? bytes : 1);
}

// Accepts blocks of ImageAlloc, or null. The heap is asked for the size, so callers need not
// remember it, and that size decides whether the plane is kept or freed.
void ImageFree(void* block) {
  if (!block) return;
  const size_t bytes = _msize(block);
  if (bytes >= kKeepFrom && bytes != size_t(-1)) {
    std::lock_guard<std::mutex> lock(gKeptLock);
    // With both slots full the older plane goes.
    const KeptPlane given{block, bytes};
    // From here block means what is really to be freed. With A and B kept and C given back, A goes
    // to free, B moves to slot 0 and C takes slot 1. With a slot free, block stays null and free
    // does nothing.
    block = nullptr;
    if (gKept[0].block && gKept[1].block) block = gKept[0].block;
    if (block || !gKept[0].block) gKept[0] = gKept[1];
    gKept[1] = given;
  }
  std::free(block);
}

// Rows too long to allocate give 0, which makes AllocImage fail cleanly; the plug-in host
// lays out its exchange rows by the same rule.
int32_t RowBytes(uint32_t width, int32_t bits) { return ExchangeRowBytes(width, bits); }

// A count that is zero or out of range stands for the full table of the depth, so callers can
// compare pixel indices with the result before looking them up.
int32_t PaletteSize(const ImageRecord& r) {
  if (r.bits == 1) return r.paletteCount > 0 && r.paletteCount <= 2 ? r.paletteCount : 2;
  return r.paletteCount > 0 && r.paletteCount <= 256 ? r.paletteCount : 256;
}

// Forgets the pointers without freeing the planes, so use it on a new record or on one whose
// planes now belong to another.
void ClearImage(ImageRecord& record) { std::memset(&record, 0, sizeof record); }

namespace {

// Plane bytes of rows * height, or -1 when impossible.
int64_t PlaneBytes(int32_t rowBytes, int32_t height) {
  // Height 0 is allowed and gives 0 bytes. The upper limit keeps the result within the int32_t
  // pixelBytes: rows of 60000 bytes times 40000 is 2.4 billion and gives -1.
  if (rowBytes <= 0 || height < 0) return -1;
  int64_t n = int64_t(rowBytes) * height;
  return n > 0x7FFFFFFF ? -1 : n;
}

inline int GetBit(const uint8_t* row, int x) { return (row[x >> 3] >> (7 - (x & 7))) & 1; }
// Changes one bit and keeps its seven neighbours; x = 3 uses mask 0x10.
inline void PutBit(uint8_t* row, int x, int v) {
  uint8_t m = uint8_t(0x80 >> (x & 7));
  if (v) row[x >> 3] |= m; else row[x >> 3] &= uint8_t(~m);
}

}  // namespace

// Makes only the planes whose pointers are null, from width, height, bits and flags, which must be
// set before. A caller that starts from a copied record must null the pointers first, or the two
// records would share planes. The contents are left unset.
void AllocImage(ImageRecord& r) {
  uint8_t* newPixels = nullptr;
  uint8_t* newMask = nullptr;
  // Gives back only what this call allocated, so planes the record already had survive. The code
  // after each fail() relies on ThrowNoMemory not returning.
  auto fail = [&]() {
    if (newPixels) { ImageFree(newPixels); r.pixels = nullptr; }
    if (newMask) { ImageFree(newMask); r.mask = nullptr; }
    ThrowNoMemory();
  };
  if (!r.pixels) {
    r.rowBytes = RowBytes(uint32_t(r.width), r.bits);
    // A negative width turned into a huge unsigned one in the line above, so it is rejected here
    // by its sign, whatever row size came out.
    int64_t n = r.width < 0 ? -1 : PlaneBytes(r.rowBytes, r.height);
    if (n < 0) fail();
    r.pixelBytes = int32_t(n);
    newPixels = static_cast<uint8_t*>(ImageAlloc(size_t(n)));
    if (!newPixels) fail();
    r.pixels = newPixels;
  }
  if ((r.flags & kImageHasMask) && !r.mask) {
    r.maskRowBytes = RowBytes(uint32_t(r.width), (r.flags & kImageMask8) ? 8 : 1);
    int64_t n = PlaneBytes(r.maskRowBytes, r.height);
    if (n < 0) fail();
    newMask = static_cast<uint8_t*>(ImageAlloc(size_t(n)));
    if (!newMask) fail();
    r.mask = newMask;
  }
  // 24-bit pictures get no palette. For the others paletteCount is brought into range first, so
  // that it matches the number of entries allocated, at 4 bytes each.
  if (!r.palette && (r.bits == 1 || r.bits == 8)) {
    if (r.bits == 1) r.paletteCount = 2;
    else if (r.paletteCount <= 0 || r.paletteCount > 256) r.paletteCount = 256;
    r.palette = static_cast<PaletteEntry*>(ImageAlloc(size_t(r.paletteCount) * 4));
    if (!r.palette) fail();
  }
}

// Nulling the pointers makes a second call harmless and lets AllocImage make new planes; sizes and
// flags stay as they were.
void FreeImage(ImageRecord& r) {
  ImageFree(r.pixels);
  ImageFree(r.mask);
  ImageFree(r.palette);
  r.pixels = nullptr;
  r.mask = nullptr;
  r.palette = nullptr;
}

// Does nothing unless both pictures are indexed with the same depth, since an index means nothing
// in a palette of another depth.
void CopyImagePalette(ImageRecord& dst, const ImageRecord& src) {
  if (!dst.palette || !src.palette || src.bits > 8 || src.bits != dst.bits) return;
  auto count = [](const ImageRecord& r) {
    return r.paletteCount == 0 ? (1 << r.bits) : r.paletteCount;
  };
  // The smaller count keeps the copy inside both tables; further entries of dst are left as they
  // are.
  int n = std::min(count(dst), count(src));
  if (n > 0) std::memcpy(dst.palette, src.palette, size_t(n) * 4);
}

// The planes dst had before are not freed, so it must own none. dst is assigned last, so a failed
// allocation leaves it unchanged.
void CopyImage(ImageRecord& dst, const ImageRecord& src) {
  // An empty picture (a photo without a thumbnail) is copied as empty: there is nothing to
  // allocate, and no memory ran out.
  if (!src.pixels && (src.width <= 0 || src.height <= 0)) {
    ClearImage(dst);
    return;
  }
  // The plain copy takes over the sizes, flags and key colour; nulling the three pointers then
  // makes AllocImage give the copy planes of its own.
  ImageRecord r = src;
  r.pixels = nullptr;
  r.mask = nullptr;
  r.palette = nullptr;
  AllocImage(r);
  // The whole plane is copied in one go, which requires src to have the row length that RowBytes
  // gives for its width and depth.
  if (src.pixels) std::memcpy(r.pixels, src.pixels, size_t(r.rowBytes) * r.height);
  if (src.mask && r.mask) std::memcpy(r.mask, src.mask, size_t(r.maskRowBytes) * r.height);
  CopyImagePalette(r, src);
  dst = r;
}

namespace {

// Right and bottom are exclusive. On a picture 100 wide, columns -10..50 become 0..50; a rectangle
// wholly outside gives all zeros, which IsEmpty recognises.
ImageRect ClipToImage(const ImageRecord& r, const ImageRect& q) {
  if (q.left < r.width && q.right > 0 && q.top < r.height && q.bottom > 0)
    return {std::max(q.left, 0), std::max(q.top, 0), std::min(q.right, r.width),
            std::min(q.bottom, r.height)};
  return {0, 0, 0, 0};
}

bool IsEmpty(const ImageRect& c) {
  return (c.left == 0 && c.top == 0 && c.right == 0 && c.bottom == 0) || c.left >= c.right ||
         c.top >= c.bottom;
}

}  // namespace

// A rectangle that misses the picture leaves dst untouched, so dst must hold something valid
// beforehand. Like CopyImage, it overwrites dst without freeing its planes.
void CropImageInto(ImageRecord& dst, const ImageRecord& src, const ImageRect& rect) {
  ImageRect c = ClipToImage(src, rect);
  if (IsEmpty(c)) return;
  ImageRecord r = src;
  r.width = c.right - c.left;
  r.height = c.bottom - c.top;
  r.pixels = nullptr;
  r.mask = nullptr;
  r.palette = nullptr;
  AllocImage(r);
  for (int y = 0; y < r.height && src.pixels; ++y) {
    const uint8_t* s = src.pixels + size_t(y + c.top) * src.rowBytes;
    uint8_t* d = r.pixels + size_t(y) * r.rowBytes;
    if (src.bits == 1) {
      // The crop may start inside a byte, so 1-bit rows are moved pixel by pixel.
      for (int x = 0; x < r.width; ++x) PutBit(d, x, GetBit(s, c.left + x));
    } else if (src.bits == 8) {
      std::memcpy(d, s + c.left, size_t(r.width));
    } else if (src.bits == 24) {
      std::memcpy(d, s + size_t(c.left) * 3, size_t(r.width) * 3);
    }
    if (src.mask && r.mask) {
      const uint8_t* sm = src.mask + size_t(y + c.top) * src.maskRowBytes;
      uint8_t* dm = r.mask + size_t(y) * r.maskRowBytes;
      // The mask has its own depth, independent of the picture's, so its kind is tested
      // separately.
      if (src.flags & kImageMask8) std::memcpy(dm, sm + c.left, size_t(r.width));
      else for (int x = 0; x < r.width; ++x) PutBit(dm, x, GetBit(sm, c.left + x));
    }
  }
  CopyImagePalette(r, src);
  dst = r;
}

// The new picture is complete before the old planes are freed, so running out of memory leaves
// record as it was. A rectangle covering everything returns early and saves the copy.
void CropImage(ImageRecord& record, const ImageRect& rect) {
  ImageRect c = ClipToImage(record, rect);
  if (IsEmpty(c)) return;
  if (c.left == 0 && c.top == 0 && c.right == record.width && c.bottom == record.height) return;
  ImageRecord cropped;
  ClearImage(cropped);
  CropImageInto(cropped, record, c);
  FreeImage(record);
  record = cropped;
}

void ConvertImageTo24BitInto(ImageRecord& dst, const ImageRecord& src) {
  if (src.bits == 24) {
    CopyImage(dst, src);
    return;
  }
  ImageRecord r = src;
  bool hasMask = (src.flags & kImageHasMask) != 0;
  // Any mask becomes an 8-bit one, and flags about the old pixels, such as grey, are dropped
  // because they no longer hold for 24 bits.
  r.flags = hasMask ? (kImageHasMask | kImageMask8) : 0;
  r.bits = 24;
  r.pixels = nullptr;
  r.mask = nullptr;
  r.palette = nullptr;
  AllocImage(r);
  if (src.pixels && src.palette) {
    const int n = PaletteSize(src);
    for (int y = 0; y < r.height; ++y) {
      const uint8_t* s = src.pixels + size_t(y) * src.rowBytes;
      uint8_t* __restrict d = r.pixels + size_t(y) * r.rowBytes;
      for (int x = 0; x < r.width; ++x) {
        int i = src.bits == 1 ? GetBit(s, x) : s[x];
        // An index beyond the palette takes entry 0 instead of reading past the table.
        const PaletteEntry& e = src.palette[i < n ? i : 0];
        d[0] = e.blue;
        d[1] = e.green;
        d[2] = e.red;
        d += 3;
      }
    }
  }
  if (hasMask && src.mask) {
    for (int y = 0; y < r.height; ++y) {
      const uint8_t* s = src.mask + size_t(y) * src.maskRowBytes;
      uint8_t* d = r.mask + size_t(y) * r.maskRowBytes;
      if (src.flags & kImageMask8) std::memcpy(d, s, size_t(r.width));
      else for (int x = 0; x < r.width; ++x) d[x] = GetBit(s, x) ? 255 : 0;
    }
  }
  dst = r;
}

void ConvertImageTo24Bit(ImageRecord& record) {
  if (record.bits == 24) return;
  ImageRecord converted;
  ClearImage(converted);
  ConvertImageTo24BitInto(converted, record);
  FreeImage(record);
  record = converted;
}

// The flags go together with the plane; if kImageHasMask stayed set, a later AllocImage would make
// a new, unfilled mask.
void DropImageMask(ImageRecord& r) {
  if (!(r.flags & kImageHasMask)) return;
  ImageFree(r.mask);
  r.mask = nullptr;
  r.flags &= ~(kImageHasMask | kImageMask8);
  r.maskRowBytes = 0;
}

void MaskKeyColour(ImageRecord& record) { BuildKeyColourMask(record, record.keyColour); }

// Pixels equal to key become 0 (transparent) in a new mask, all others stay set. For 24 bits key
// is red << 16 | green << 8 | blue, for 8 bits its low byte is the pixel value, and for 1 bit any
// non-zero key means 1. The old mask is dropped first, even when no new one can be made.
void BuildKeyColourMask(ImageRecord& r, uint32_t key) {
  DropImageMask(r);
  if (!r.pixels) return;
  const bool grey8 = r.bits == 8 && (r.flags & kImageGrey);
  int maskBits;
  // Indexed pictures get a 1-bit mask, grey and 24-bit ones an 8-bit mask; other depths are left
  // without one.
  if (r.bits == 1 || (r.bits == 8 && !grey8)) maskBits = 1;
  else if (r.bits == 8 || r.bits == 24) maskBits = 8;
  else return;
  const int32_t mrb = RowBytes(uint32_t(r.width), maskBits);
  int64_t n = PlaneBytes(mrb, r.height);
  uint8_t* mask = n < 0 ? nullptr : static_cast<uint8_t*>(ImageAlloc(size_t(n)));
  if (!mask) ThrowNoMemory();
  // Everything starts opaque, so the loops below only have to clear the key pixels.
  std::memset(mask, 0xFF, size_t(n));
  for (int y = 0; y < r.height; ++y) {
    const uint8_t* s = r.pixels + size_t(y) * r.rowBytes;
    uint8_t* m = mask + size_t(y) * mrb;
    if (r.bits == 1) {
      const int keyBit = key ? 1 : 0;
      for (int x = 0; x < r.width; ++x)
        if (GetBit(s, x) == keyBit) PutBit(m, x, 0);
    } else if (r.bits == 8) {
      const uint8_t k = uint8_t(key);
      for (int x = 0; x < r.width; ++x)
        if (s[x] == k) {
          if (grey8) m[x] = 0; else PutBit(m, x, 0);
        }
    } else {
      // Pixels are stored blue, green, red: bytes 0x30, 0x20, 0x10 match the key 0x102030.
      for (int x = 0; x < r.width; ++x, s += 3)
        if ((uint32_t(s[2]) << 16 | uint32_t(s[1]) << 8 | s[0]) == key) m[x] = 0;
    }
  }
  // The mask is attached only when finished, and its flags are set with it, so plane, row length
  // and kind agree.
  r.mask = mask;
  r.maskRowBytes = mrb;
  r.flags |= kImageHasMask | (maskBits == 8 ? kImageMask8 : 0);
}

// value is a pixel value for 8 bits and red << 16 | green << 8 | blue for 24, the same form
// NearestPaletteIndex returns.
void FillTransparentPixels(ImageRecord& r, uint32_t value) {
  if (r.bits < 8 || !(r.flags & kImageHasMask) || !r.mask || !r.pixels) return;
  const bool mask8 = (r.flags & kImageMask8) != 0;
  for (int y = 0; y < r.height; ++y) {
    uint8_t* p = r.pixels + size_t(y) * r.rowBytes;
    const uint8_t* m = r.mask + size_t(y) * r.maskRowBytes;
    for (int x = 0; x < r.width; ++x) {
      // Only mask value 0 counts as transparent; in an 8-bit mask even a value of 1 keeps the
      // pixel's colour.
      bool transparent = mask8 ? m[x] == 0 : GetBit(m, x) == 0;
      if (!transparent) continue;
      if (r.bits == 8) {
        p[x] = uint8_t(value);
      } else if (r.bits == 24) {
        p[x * 3] = uint8_t(value);
        p[x * 3 + 1] = uint8_t(value >> 8);
        p[x * 3 + 2] = uint8_t(value >> 16);
      }
    }
  }
}

// For 24 bits there is nothing to search, and the packed colour itself is the answer. Otherwise
// the distance is the sum of the three channel differences: for (10, 10, 10), entry (20, 20, 10)
// at 20 beats black at 30.
uint32_t NearestPaletteIndex(const ImageRecord& r, int red, int green, int blue) {
  if (r.bits == 24) return uint32_t(red) << 16 | uint32_t(green) << 8 | uint32_t(blue);
  if (r.bits > 8 || !r.palette) return 0;
  // A count beyond what the depth can index is no palette this record can have.
  const int n = (r.bits == 8 && r.paletteCount > 0 && r.paletteCount <= 256) ? r.paletteCount
                                                                             : (1 << r.bits);
  uint32_t best = 0;
  int bestDistance = 0x7FFFFFFF;
  for (int i = 0; i < n; ++i) {
    const PaletteEntry& e = r.palette[i];
    int d = std::abs(red - e.red) + std::abs(green - e.green) + std::abs(blue - e.blue);
    // The strict comparison lets the first of equally near entries win, so duplicate colours
    // always give the lowest index.
    if (d < bestDistance) {
      bestDistance = d;
      best = uint32_t(i);
    }
  }
  return best;
}

// Both pictures are aligned at their top left corners and only the common area is blended; dst
// must be 24-bit, while src may be indexed, grey or 24-bit.
void CompositeImageOver(ImageRecord& dst, const ImageRecord& src) {
  if (dst.bits != 24 || !dst.pixels || !src.pixels) return;
  const int w = std::min(dst.width, src.width);
  const int h = std::min(dst.height, src.height);
  if (w < 1 || h < 1) return;
  const bool srcGrey = src.bits == 8 && (src.flags & kImageGrey);
  // The source mask is read by its own kind: masks from plug-ins come in either kind
  // whatever the depth, and the other kind's row width would run past the mask.
  const bool srcMask8 = (src.flags & kImageMask8) != 0;
  const bool srcHasMask = (src.flags & kImageHasMask) && src.mask;
  const bool dstMask8 = (dst.flags & kImageHasMask) && (dst.flags & kImageMask8) && dst.mask;
  const int n = src.bits <= 8 ? PaletteSize(src) : 0;
  for (int y = 0; y < h; ++y) {
    uint8_t* d = dst.pixels + size_t(y) * dst.rowBytes;
    const uint8_t* s = src.pixels + size_t(y) * src.rowBytes;
    const uint8_t* sm = srcHasMask ? src.mask + size_t(y) * src.maskRowBytes : nullptr;
    const uint8_t* dm = dstMask8 ? dst.mask + size_t(y) * dst.maskRowBytes : nullptr;
    for (int x = 0; x < w; ++x) {
      int a = 255;
      if (sm) a = srcMask8 ? sm[x] : (GetBit(sm, x) ? 255 : 0);
      const int b = dm ? dm[x] : 255;
      // The joint opacity of both layers: a = 128 over b = 255 gives 128 + 255 - 128 = 255.
      const int hh = a + b - a * b / 255;
      // Zero means both layers are fully transparent there; skipping keeps the pixel and avoids
      // dividing by zero below.
      if (hh <= 0) continue;
      int sc[3];  // blue, green, red
      if (src.bits == 24) {
        sc[0] = s[x * 3]; sc[1] = s[x * 3 + 1]; sc[2] = s[x * 3 + 2];
      } else if (srcGrey) {
        sc[0] = sc[1] = sc[2] = s[x];
      } else {
        int i = src.bits == 1 ? GetBit(s, x) : s[x];
        // An index beyond the palette, or a missing palette, counts as black here, whereas
        // ConvertImageTo24BitInto takes entry 0.
        const PaletteEntry e = (src.palette && i < n) ? src.palette[i] : PaletteEntry{0, 0, 0, 0};
        sc[0] = e.blue; sc[1] = e.green; sc[2] = e.red;
      }
      for (int c = 0; c < 3; ++c) {
        const int dv = d[x * 3 + c];
        // The weights of both layers add up to one, so the sum fits a byte. With a = 128, b = 255,
        // old value 100 and new value 200, the parts are 49 and 100, giving 149.
        d[x * 3 + c] = uint8_t((255 - a) * b * dv / (255 * hh) + a * sc[c] / hh);
      }
    }
  }
}

// The caller's buffer must hold the longest text, up to ten digits with the suffix and the ending
// zero. An unknown type gives an empty string, and text is returned so the call can stand inside
// an expression.
char* ColourModeText(uint32_t colourType, uint32_t colourCount, char* text) {
  switch (colourType) {
    case 0: std::strcpy(text, "ﾓﾉｸﾛ"); break;
    case 1: std::strcpy(text, "ｸﾞﾚｰ"); break;
    case 2: std::sprintf(text, "%u色", colourCount); break;
    case 3: std::strcpy(text, "ﾌﾙｶﾗｰ"); break;
    default: text[0] = 0; break;
  }
  return text;
}
