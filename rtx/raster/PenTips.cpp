/*
 * Builds, turns and frees the pen's current tip picture, and keeps a private copy of a library
 * picture that tips can be scaled from. BuildTipPicture picks depth and shape and hands a fresh
 * record to one of the fill functions. MakePenTip installs the result as the current tip, while
 * TurnPenTip changes or replaces that tip. The current tip is owned here and also named by
 * gPenTipPicture, so whatever replaces or frees the record must update both pointers together. A
 * library tip needs SetLibraryTipImage to have stored a picture first.
 */
#include "rtx/raster/PenTips.h"

#include <algorithm>
#include <cstring>

#include "rtx/core/RtxSettings.h"
#include "rtx/raster/Geometry.h"
#include "rtx/raster/PenHeadBase.h"
#include "rtx/raster/Resample.h"
#include "rtx/core/base/BitRows.h"
#include "rtx/core/base/Memory.h"
#include "rtx/core/base/PictureOps.h"
#include "rtx/core/base/PictureRecord.h"
#include "rtx/core/base/ViewDrawing.h"

namespace {

constexpr uint32_t kGreyRecord = 0x100000;

Colorpctldef* gTip = nullptr;  // owned; gPenTipPicture names it
Colorpctldef* gLibraryTip = nullptr;  // owned copy of the pen-tip library's picture


void FreeRecord(Colorpctldef* record) {
  if (!record) return;
  FreePictureBits(record);
  delete record;
}

}  // namespace

bool MakeRoundTip(Colorpctldef* r) {
  const int64_t w = r->width, h = r->height;
  // The tip formulas run in 64 bits: c * d overflows 32 above about 140 pixels.
  const int64_t c = (w * w) >> 2, d = (h * h) >> 2;
  // A side of 1 gives 1 >> 2 = 0, which would make c * d a zero divisor below, so the formula is
  // skipped and just the first byte is set.
  if (c * d == 0) {
    r->pixels[0] = 255;
    return true;
  }
  for (int64_t i = 0; i < h; ++i) {
    unsigned char* row = r->pixels + i * r->rowBytes;
    for (int64_t j = 0; j < w; ++j) {
      // This is the ellipse equation dy²/d + dx²/c <= 1 multiplied through by c * d, which keeps
      // the test in whole numbers. Pixels beyond the rim are skipped and keep what the plane
      // already held.
      const int64_t n = (i - h / 2) * (i - h / 2) * c + (j - w / 2) * (j - w / 2) * d;
      if (n > c * d) continue;
      if (r->bits == 8) {
        // In a 5 x 5 tip c = d = 6, so c * d = 36. The pixel two left of the centre has n = 24, t
        // = 85 - 56 = 29 and a value of 841 / 85 = 9; the centre has 85.
        const int64_t t = 85 - n * 85 / (c * d);
        row[j] = (unsigned char)(t * t / 85);
      } else {
        PutBit(row, (int32_t)j, 1);
      }
    }
  }
  return true;
}

bool MakeSquareTip(Colorpctldef* r) {
  const int32_t w = (int32_t)r->width, h = (int32_t)r->height;
  for (int32_t i = 0; i < h; ++i) {
    unsigned char* row = r->pixels + (size_t)i * (uint32_t)r->rowBytes;
    // Counts rows from the nearer edge, scaled so the middle reaches 255: a height of 5 gives 85,
    // 170, 255, 170, 85. Taking the smaller of the row and column ramps below shapes the tip like
    // a pyramid.
    const int32_t rv = std::min(i + 1, h - i) * 255 / ((h + 1) / 2);
    for (int32_t j = 0; j < w; ++j) {
      if (r->bits == 8) {
        const int32_t cv = std::min(j + 1, w - j) * 255 / ((w + 1) / 2);
        row[j] = (unsigned char)std::min(255, std::min(rv, cv));
      } else {
        PutBit(row, j, 1);
      }
    }
  }
  return true;
}

Colorpctldef* BuildTipPicture(uint8_t source, bool smooth, int32_t width, int32_t height) {
  const vdatadef* p = gCurrentPicture;
  width = std::clamp(width, 1, 255);
  height = std::clamp(height, 1, 255);
  const bool soft = (DrawOptionByte.Get() & 0x80) && PenWorksInBytes(p);
  auto* record = new Colorpctldef{};
  record->width = (uint32_t)width;
  record->height = (uint32_t)height;
  // A 1 x 1 tip stays at one bit even when soft, and skips the shape functions.
  record->bits = (soft && !(width == 1 && height == 1)) ? 8 : 1;
  if (!AllocPictureBits(record)) {
    delete record;
    return nullptr;
  }
  bool made = true;
  if (width == 1 && height == 1) {
    record->pixels[0] = 255;  // the single pixel is set
  } else {
    if (record->bits == 8) record->flags |= kGreyRecord;
    // The source is compared whole, not bit by bit, so a value other than exactly round or square
    // goes to the library.
    if (source == kTipRound) made = MakeRoundTip(record);
    else if (source == kTipSquare) made = MakeSquareTip(record);
    else made = MakeTipFromLibrary(smooth, record);
  }
  if (!made) {
    FreeRecord(record);
    return nullptr;
  }
  return record;
}

void FreeTipPicture(Colorpctldef* tip) { FreeRecord(tip); }

bool MakePenTip(bool smooth, int32_t width, int32_t height) {
  Colorpctldef* record = BuildTipPicture(PenTipSource.Get() & 0x07, smooth, width, height);
  if (!record) return false;
  // The old tip goes only once its replacement exists, so a failed build leaves the current one in
  // use.
  FreeRecord(gTip);
  gTip = record;
  gPenTipPicture = gTip;
  return true;
}

bool TurnPenTip(TipTurn turn) {
  if (!gTip) return false;
  // Flips work in place, so the record and gPenTipPicture stay as they are; a quarter turn needs a
  // new record because the row length changes.
  if (turn == TipTurn::kUpsideDown) return FlipImageRows(gTip) != 0;
  if (turn == TipTurn::kLeftToRight) return MirrorImageRows(gTip) != 0;
  // A quarter turn into a new record of the tip's kind: the sides swap, and the pixel at
  // (x, y) goes to (h - 1 - y, x) turning right, (y, w - 1 - x) turning left.
  auto* record = new Colorpctldef{};
  record->width = gTip->height;
  record->height = gTip->width;
  record->bits = gTip->bits;
  record->flags = gTip->flags & kGreyRecord;
  if (!AllocPictureBits(record)) {
    delete record;
    return false;
  }
  const int32_t w = (int32_t)gTip->width, h = (int32_t)gTip->height;
  for (int32_t y = 0; y < h; ++y) {
    const unsigned char* from = gTip->pixels + (size_t)y * (uint32_t)gTip->rowBytes;
    for (int32_t x = 0; x < w; ++x) {
      // In a tip 3 wide and 2 high, the top right pixel (2, 0) goes to (1, 2) turning right and to
      // (0, 0) turning left.
      const int32_t tx = turn == TipTurn::kRight ? h - 1 - y : y;
      const int32_t ty = turn == TipTurn::kRight ? x : w - 1 - x;
      unsigned char* to = record->pixels + (size_t)ty * (uint32_t)record->rowBytes;
      if (record->bits == 8) to[tx] = from[x];
      else PutBit(to, tx, GetBit(from, x));
    }
  }
  FreeRecord(gTip);
  gTip = record;
  gPenTipPicture = gTip;
  return true;
}

void UpdatePenTipSizeDisplay() {
  if (!gTip) {
    PenTipSource.Set((uint8_t)((PenTipSource.Get() & ~0x07) | kTipRound));
    DrawOptionByte.Set((uint8_t)(DrawOptionByte.Get() & ~0x80));
    MakePenTip(false, 25, 25);
  } else if (!(gTip->width == 1 && gTip->height == 1)) {
    // The rebuild picks up the present source and softness at the same size. It starts from the
    // source shape, not from the current pixels.
    MakePenTip(false, (int32_t)gTip->width, (int32_t)gTip->height);
  }
  BuildGhostImage();
}

const Colorpctldef* CurrentPenTip() { return gTip; }
int CurrentTipWidth() { return gTip ? (int)gTip->width : 25; }
int CurrentTipHeight() { return gTip ? (int)gTip->height : 25; }

void FreePenTip() {
  // Must come before the release, while gTip still identifies the record; a different picture
  // named there is left alone.
  if (gPenTipPicture == gTip) gPenTipPicture = nullptr;
  FreeRecord(gTip);
  gTip = nullptr;
}

bool SetLibraryTipImage(const Colorpctldef* picture) {
  if (!picture) {
    FreeRecord(gLibraryTip);
    gLibraryTip = nullptr;
    return true;
  }
  if ((picture->bits != 1 && picture->bits != 8) || !picture->pixels || picture->width < 1 || picture->height < 1)
    return false;
  auto* copy = new Colorpctldef{};
  copy->width = picture->width;
  copy->height = picture->height;
  copy->bits = picture->bits;
  copy->flags = picture->flags & kGreyRecord;
  copy->dispKind = picture->dispKind;
  if (!AllocPictureBits(copy)) {
    delete copy;
    return false;
  }
  // The two row lengths may differ, so the shorter one bounds both the read and the write.
  const size_t row = std::min<size_t>((size_t)copy->rowBytes, (size_t)picture->rowBytes);
  for (uint32_t y = 0; y < copy->height; ++y)
    std::memcpy(copy->pixels + (size_t)y * (uint32_t)copy->rowBytes, picture->pixels + (size_t)y * (uint32_t)picture->rowBytes, row);
  // Freed after the copy is complete, so passing in the stored picture itself also works.
  FreeRecord(gLibraryTip);
  gLibraryTip = copy;
  return true;
}

const Colorpctldef* LibraryTipImage() { return gLibraryTip; }

bool MakeTipFromLibrary(bool smooth, Colorpctldef* r) {
  const Colorpctldef* lib = gLibraryTip;
  if (!lib || !r || !r->pixels) return false;
  const uint32_t w = r->width, h = r->height;
  if (lib->bits == 8 && r->bits == 8) {
    // A shallow copy lets the flags be replaced without touching the stored picture; it shares the
    // pixels and must not free them.
    Colorpctldef source = *lib;
    source.flags = kGreyRecord;
    r->flags |= kGreyRecord;
    ResampleImage(&source, r, smooth ? 514 : 1, 0, nullptr);
    return true;
  }
  // Nearest neighbour: the tip's pixel (j, i) takes the library pixel under its centre.
  for (uint32_t i = 0; i < h; ++i) {
    // Scaling 10 rows to 4 picks rows 1, 3, 6 and 8. The result stays below lib->height because 2
    // * i + 1 is less than 2 * h.
    const uint32_t sy = (uint32_t)(((uint64_t)i * 2 + 1) * lib->height / (2 * (uint64_t)h));
    const unsigned char* from = lib->pixels + (size_t)sy * (uint32_t)lib->rowBytes;
    unsigned char* to = r->pixels + (size_t)i * (uint32_t)r->rowBytes;
    for (uint32_t j = 0; j < w; ++j) {
      const uint32_t sx = (uint32_t)(((uint64_t)j * 2 + 1) * lib->width / (2 * (uint64_t)w));
      const bool set = lib->bits == 8 ? from[sx] != 0 : GetBit(from, (int32_t)sx) != 0;
      if (r->bits == 8) to[j] = set ? 255 : 0;
      else PutBit(to, (int32_t)j, set ? 1 : 0);
    }
  }
  return true;
}
