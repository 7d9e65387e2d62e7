// The exchange buffer: the converters' allocate and release callbacks and the check of
// their answers.
#include "xtdhost/XtndExchange.h"

#include <cstring>
#include <type_traits>

// Gives a converter a picture record whose callbacks allocate and release planes with the
// program's own functions. The callbacks receive only the record, so they recover the surrounding
// buffer from its address and note there which blocks they handed out and how large they are.
// After the call, AnswerIsSound compares the record with those notes, and TakePlanes then passes
// the planes to the program. Planes not taken are released by the destructor.
static_assert(std::is_standard_layout<XtndExchange>::value,
              "the callbacks find the buffer from its picture record");

// Computed in 64 bits so that a huge width cannot wrap, then rounded up to a multiple of 4: width
// 10 at 24 bits is 30 bytes, stored as 32.
int32_t ExchangeRowBytes(uint32_t width, int32_t bits) {
  uint64_t bytes;
  switch (bits) {
    case 1: bytes = (uint64_t(width) + 7) / 8; break;
    case 4: bytes = (uint64_t(width) + 1) / 2; break;
    case 8: bytes = width; break;
    case 16: bytes = uint64_t(width) * 2; break;
    case 24: bytes = uint64_t(width) * 3; break;
    case 32: bytes = uint64_t(width) * 4; break;
    default: return 0;
  }
  bytes = (bytes + 3) & ~uint64_t(3);
  return bytes > 0x7FFFFFFCu ? 0 : int32_t(bytes);
}

// Valid only for a record inside an XtndExchange, with picture_ as its first member; a virtual
// function or a member placed before it would break the cast.
XtndExchange* XtndExchange::FromPicture(XTNDPicture* picture) {
  return reinterpret_cast<XtndExchange*>(picture);
}

XtndExchange::XtndExchange(AllocateFn allocate, ReleaseFn release)
    : allocate_(allocate), release_(release) {
  std::memset(&picture_, 0, sizeof picture_);
  std::memset(palette_, 0, sizeof palette_);
  picture_.palette = palette_;
  picture_.allocate = &XtndExchange::AllocBuffers;
  picture_.release = &XtndExchange::FreeBuffers;
  picture_.background = XTND_NO_BACKGROUND;
}

XtndExchange::~XtndExchange() {
  if (owner_) FreeBuffers(&picture_);
}

XTNDPicture* XTND_CALL XtndExchange::AllocBuffers(XTNDPicture* p) {
  XtndExchange* self = FromPicture(p);
  // A second allocation in one call replaces the first.
  FreeBuffers(p);
  const int32_t rowBytes = ExchangeRowBytes(p->width, int32_t(p->bitsPerPixel));
  const uint64_t pixelBytes = uint64_t(uint32_t(rowBytes)) * p->height;
  // Each plane is held below 2 GB: 40000 by 20000 at 24 bits needs 2,400,000,000 bytes and is
  // refused. An unknown depth arrives here as a row length of 0.
  if (rowBytes <= 0 || p->width == 0 || p->height == 0 || p->width > 0x7FFFFFFF ||
      pixelBytes > 0x7FFFFFFF)
    return nullptr;
  p->rowBytes = uint32_t(rowBytes);
  p->pixels = self->allocate_(size_t(pixelBytes));
  if (!p->pixels) return nullptr;
  self->givenPixels_ = p->pixels;
  self->pixelBytes_ = size_t(pixelBytes);
  if (p->maskKind != XTND_MASK_NONE) {
    const int32_t maskRowBytes = ExchangeRowBytes(p->width, int32_t(p->maskBits));
    const uint64_t maskBytes = uint64_t(uint32_t(maskRowBytes)) * p->height;
    void* mask = (maskRowBytes > 0 && maskBytes <= 0x7FFFFFFF)
                     ? self->allocate_(size_t(maskBytes))
                     : nullptr;
    // Both planes or neither: the pixels already allocated are released when the mask fails.
    if (!mask) {
      FreeBuffers(p);
      return nullptr;
    }
    p->maskRowBytes = uint32_t(maskRowBytes);
    p->mask = mask;
    self->givenMask_ = mask;
    self->maskBytes_ = size_t(maskBytes);
  }
  return p;
}

void XTND_CALL XtndExchange::FreeBuffers(XTNDPicture* p) {
  XtndExchange* self = FromPicture(p);
  // Only what this buffer handed out is released: a converter that put a pointer of its
  // own into the record does not make the host free it.
  if (self->givenPixels_) self->release_(self->givenPixels_);
  if (self->givenMask_) self->release_(self->givenMask_);
  self->givenPixels_ = self->givenMask_ = nullptr;
  self->pixelBytes_ = self->maskBytes_ = 0;
  p->pixels = nullptr;
  p->mask = nullptr;
}

bool XtndExchange::AnswerIsSound() const {
  const XTNDPicture& p = picture_;
  if (p.width == 0 || p.height == 0 || p.width > 0x7FFFFFFF || p.height > 0x7FFFFFFF) return false;
  if (p.bitsPerPixel != 1 && p.bitsPerPixel != 8 && p.bitsPerPixel != 24) return false;
  const int32_t rowBytes = ExchangeRowBytes(p.width, int32_t(p.bitsPerPixel));
  if (rowBytes <= 0) return false;
  // The converter can change the record after allocating. A buffer made for 100 by 50 at 24 bits
  // holds 15000 bytes, so an answer with height 60 claims 18000 and is rejected.
  if (p.pixels) {
    if (p.pixels != givenPixels_ || p.rowBytes != uint32_t(rowBytes) ||
        uint64_t(p.rowBytes) * p.height > pixelBytes_)
      return false;
  } else if (uint64_t(uint32_t(rowBytes)) * p.height > 0x7FFFFFFF) {
    return false;
  }
  if (p.maskKind != XTND_MASK_NONE) {
    if (p.maskBits != 1 && p.maskBits != 8) return false;
    const int32_t maskRowBytes = ExchangeRowBytes(p.width, int32_t(p.maskBits));
    if (!p.mask || p.mask != givenMask_ || p.maskRowBytes != uint32_t(maskRowBytes) ||
        uint64_t(p.maskRowBytes) * p.height > maskBytes_)
      return false;
  }
  return true;
}

// Passes on the pointers now in the record, so AnswerIsSound should have confirmed them first. A
// caller that passes no mask slot has the mask released here.
void XtndExchange::TakePlanes(void** pixels, void** mask) {
  if (pixels) *pixels = picture_.pixels;
  if (mask) *mask = picture_.mask;
  else if (givenMask_) release_(givenMask_);
  // With the notes cleared, the destructor cannot free planes the caller now owns.
  givenPixels_ = givenMask_ = nullptr;
  pixelBytes_ = maskBytes_ = 0;
  picture_.pixels = nullptr;
  picture_.mask = nullptr;
}
