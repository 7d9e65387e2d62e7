/*
 * Runs the picture operations on small pictures whose pixel values encode their position, so that
 * a moved pixel can be traced from source to destination. The library gets its allocation
 * callbacks once, then Make allocates and fills a picture while Put and Get hide the differences
 * of depth. The tests compare pixels and mask bytes before and after a turn, copy, crop or trim,
 * and also expect refusals: a destination of the wrong shape, a plane too large to allocate, a
 * mask that leaves nothing to trim. The fixture has no teardown, so a test frees the planes it
 * allocated.
 */
#include "rtx/core/base/PictureOps.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/testing/FailingAllocation.h"
#include "rtx/core/base/BitRows.h"
#include "rtx/core/base/Memory.h"

namespace {

void* Allocate(uint32_t n) { return AllocZeroed(n); }
void Free(void* p) { FreeBlock(p); }
void Range(int32_t, int32_t) {}
void Position(int32_t) {}

class PictureOps : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Static, so that the pointer given to InitComdll stays valid after this function returns.
    static const INITDEF_FC callbacks{Allocate, Free, Range, Position};
    InitComdll(&callbacks);
  }
  // A picture whose pixel (x, y) holds a value of its position.
  static Colorpctldef Make(uint32_t bits, uint32_t w, uint32_t h, uint32_t flags = 0) {
    Colorpctldef r{};
    r.bits = static_cast<uint16_t>(bits);
    r.width = w;
    r.height = h;
    r.flags = flags;
    // EXPECT and not ASSERT: a failing ASSERT returns without a value, which a function returning
    // a record cannot do.
    EXPECT_NE(AllocPictureBits(&r), nullptr);
    // Pixel (2, 1) gets 2 + 10 + 1 = 13. Values tell positions apart up to ten columns. At 1 bit
    // only the parity remains, so even columns hold 1 and odd columns 0 in every row.
    for (uint32_t y = 0; y < h; ++y)
      for (uint32_t x = 0; x < w; ++x) Put(&r, x, y, x + 10 * y + 1);
    return r;
  }
  // At 24 bits the three bytes become v, v + 1 and v + 2; Get reads back the first one, which is v
  // itself.
  static void Put(Colorpctldef* r, uint32_t x, uint32_t y, uint32_t v) {
    unsigned char* row = r->pixels + y * r->rowBytes;
    if (r->bits == 1) PutBit(row, x, v & 1);
    else if (r->bits == 8) row[x] = static_cast<unsigned char>(v);
    else for (int k = 0; k < 3; ++k) row[x * 3 + k] = static_cast<unsigned char>(v + k);
  }
  static uint32_t Get(const Colorpctldef* r, uint32_t x, uint32_t y) {
    const unsigned char* row = r->pixels + y * r->rowBytes;
    if (r->bits == 1) return GetBit(row, x);
    if (r->bits == 8) return row[x];
    return row[x * 3];
  }
};

TEST_F(PictureOps, AllocGivesStridesAndMaskAndFreesTwice) {
  Colorpctldef r{};
  r.bits = 1;
  r.width = 10;
  r.height = 3;
  r.flags = CPF_MASK | CPF_MASK8;
  ASSERT_EQ(AllocPictureBits(&r), &r);
  // Ten 1-bit pixels take two bytes, padded to 4, and three rows make 12. The 8-bit mask takes ten
  // bytes a row, padded to 12.
  EXPECT_EQ(r.rowBytes, 4);
  EXPECT_EQ(r.planeSize, 12u);
  EXPECT_EQ(r.maskRowBytes, 12);
  EXPECT_NE(r.mask, nullptr);
  FreePictureBits(&r);
  FreePictureBits(&r);
  EXPECT_EQ(r.pixels, nullptr);
  EXPECT_EQ(r.mask, nullptr);
  r.width = 0x7FFFFFFF;  // a plane that cannot be had
  r.height = 0x7FFFFFFF;
  r.bits = 24;
  EXPECT_EQ(AllocPictureBits(&r), nullptr);
  EXPECT_EQ(r.pixels, nullptr);
  EXPECT_EQ(r.mask, nullptr);
}

TEST_F(PictureOps, QuarterTurnsOfEveryDepth) {
  for (uint32_t bits : {1u, 8u, 24u}) {
    Colorpctldef s = Make(bits, 3, 2, CPF_MASK | CPF_MASK8);
    s.mask[1] = 200;  // mask pixel (1, 0)
    Colorpctldef wrong{};
    wrong.bits = static_cast<uint16_t>(bits);
    wrong.width = 3;
    wrong.height = 2;
    wrong.flags = CPF_MASK | CPF_MASK8;
    ASSERT_NE(AllocPictureBits(&wrong), nullptr);
    // A 3 x 2 source turned by 9000 needs a 2 x 3 destination, so this 3 x 2 one is refused. Its
    // pixels still hold the zeros of the fresh allocation, while source pixel (0, 0) is 1 at each
    // depth.
    EXPECT_FALSE(RotatePicture90(nullptr, &wrong, &s, 9000)) << bits;
    EXPECT_EQ(Get(&wrong, 0, 0), 0u);

    // Takes over depth and flags, but also the plane pointers of wrong. Those dangle once wrong is
    // freed, until AllocPictureBits gives d planes of its own.
    Colorpctldef d = wrong;
    d.width = 2;
    d.height = 3;
    FreePictureBits(&wrong);
    ASSERT_NE(AllocPictureBits(&d), nullptr);
    std::vector<std::pair<int, int>> calls;
    // PictureProgress is a plain function pointer, so the lambda may capture nothing and reaches
    // the list through a static. The static outlives each pass of the loop and must be pointed at
    // the new list every time.
    static std::vector<std::pair<int, int>>* log;
    log = &calls;
    EXPECT_TRUE(RotatePicture90([](int32_t a, int32_t b) { log->emplace_back(a, b); }, &d, &s, 9000));
    // D(H - 1 - y, x) = S(x, y)
    EXPECT_EQ(Get(&d, 1, 0), Get(&s, 0, 0)) << bits;
    // With H = 2, source (2, 1) goes to (2 - 1 - 1, 2) = (0, 2).
    EXPECT_EQ(Get(&d, 0, 2), Get(&s, 2, 1)) << bits;
    EXPECT_EQ(d.mask[1 * d.maskRowBytes + 1], 200);  // (1, 0) -> (1, 1)
    // The total is the source's row count, 2, and not the destination's 3.
    EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{0, 2}, {1, 2}, {2, 2}}));

    // The header of s already has the right shape for the turn back; the allocation replaces the
    // copied pointers, so s keeps its planes to itself.
    Colorpctldef back = s;
    ASSERT_NE(AllocPictureBits(&back), nullptr);
    EXPECT_TRUE(RotatePicture90(nullptr, &back, &d, 27000));
    for (uint32_t y = 0; y < 2; ++y)
      for (uint32_t x = 0; x < 3; ++x) EXPECT_EQ(Get(&back, x, y), Get(&s, x, y)) << bits;
    EXPECT_EQ(back.mask[1], 200);

    Colorpctldef half = s;
    ASSERT_NE(AllocPictureBits(&half), nullptr);
    EXPECT_TRUE(RotatePicture90(nullptr, &half, &s, 18000));
    // A half turn sends (x, y) to (W - 1 - x, H - 1 - y), here (0, 0) to (2, 1).
    EXPECT_EQ(Get(&half, 2, 1), Get(&s, 0, 0));
    FreePictureBits(&s);
    FreePictureBits(&d);
    FreePictureBits(&back);
    FreePictureBits(&half);
  }
}

TEST_F(PictureOps, CopiesAndCrops) {
  Colorpctldef s = Make(8, 5, 4, CPF_MASK | CPF_MASK8);
  s.mask[2 * s.maskRowBytes + 3] = 77;
  Colorpctldef c{};
  ASSERT_TRUE(CopyPicture(&c, &s));
  EXPECT_NE(c.pixels, s.pixels);
  EXPECT_EQ(c.flags, s.flags);
  EXPECT_EQ(Get(&c, 4, 3), Get(&s, 4, 3));
  EXPECT_EQ(c.mask[2 * c.maskRowBytes + 3], 77);

  Colorpctldef part{};
  part.bits = 8;
  part.width = 2;
  part.height = 2;
  part.flags = CPF_MASK | CPF_MASK8;
  ASSERT_NE(AllocPictureBits(&part), nullptr);
  // EdRect is given as left, right, top, bottom with inclusive edges: columns 2 to 3 and rows 1 to
  // 2, a 2 x 2 area. The mask byte at (3, 2) therefore lands at (1, 1).
  const EdRect r{2, 3, 1, 2};
  EXPECT_TRUE(CopyPictureRect(&part, &s, &r));
  EXPECT_EQ(Get(&part, 0, 0), Get(&s, 2, 1));
  EXPECT_EQ(Get(&part, 1, 1), Get(&s, 3, 2));
  EXPECT_EQ(part.mask[1 * part.maskRowBytes + 1], 77);

  Colorpctldef bits = Make(1, 12, 3);
  Colorpctldef bitPart{};
  bitPart.bits = 1;
  bitPart.width = 5;
  bitPart.height = 2;
  ASSERT_NE(AllocPictureBits(&bitPart), nullptr);
  // The left edge lies inside a byte, so bits 3 to 7 must be shifted to 0 to 4; copying whole
  // bytes would fail here.
  const EdRect br{3, 7, 1, 2};
  EXPECT_TRUE(CopyPictureRect(&bitPart, &bits, &br));
  for (uint32_t x = 0; x < 5; ++x) EXPECT_EQ(Get(&bitPart, x, 1), Get(&bits, x + 3, 2));
  for (Colorpctldef* p : {&s, &c, &part, &bits, &bitPart}) FreePictureBits(p);
}

TEST_F(PictureOps, CopyWithoutMemoryLeavesNoPlanes) {
  Colorpctldef s = Make(24, 4, 4);
  Colorpctldef c{};
  // Only the header grows; s still owns a 4 x 4 plane, so the copy has to fail before it reads any
  // pixels. The true size is put back before s is freed.
  s.width = 0x7FFFFFF;  // the copy cannot be had
  s.height = 0x7FFFFFF;
  // A junk pointer in the destination shows that CopyPicture overwrites what it finds there and
  // does not leave or free it.
  c.pixels = reinterpret_cast<unsigned char*>(1);
  EXPECT_FALSE(CopyPicture(&c, &s));
  EXPECT_EQ(c.pixels, nullptr);
  EXPECT_EQ(c.mask, nullptr);
  s.width = s.height = 4;
  FreePictureBits(&s);
}

TEST_F(PictureOps, ThumbnailReplacesThePlanes) {
  Colorpctldef s = Make(24, 8, 8);
  ASSERT_EQ(ThumbnailPictureBits(&s, 4, 4), &s);
  EXPECT_EQ(s.width, 4u);
  EXPECT_EQ(s.height, 4u);
  EXPECT_EQ(s.rowBytes, 12);
  FreePictureBits(&s);
}

TEST_F(PictureOps, RotatedBoundsOfAQuarterTurn) {
  Colorpctldef s{};
  s.width = 10;
  s.height = 5;
  EdRect r{0, 0, 0, 0};
  LongPoint corners[4];
  RotatedRectBounds(9000, &s, &r, corners);
  EXPECT_EQ(r.left, -3);
  EXPECT_EQ(r.right, 0);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.bottom, 9);
  // Corner 2 is the source's (right, bottom), which a clockwise quarter turn makes the left bottom
  // corner of the bounds.
  EXPECT_EQ(corners[2].x, -3);
  EXPECT_EQ(corners[2].y, 9);
}

TEST_F(PictureOps, TrimToTheOpaqueArea) {
  Colorpctldef p = Make(24, 6, 5, CPF_MASK | CPF_MASK8);
  EdRect placement{10, 15, 20, 24};
  // Make leaves the mask zeroed, so there is no opaque area to trim to and the picture must stay
  // as it is.
  EXPECT_FALSE(TrimPictureToOpaque(&placement, &p, 0));  // all transparent
  for (uint32_t y = 0; y < 5; ++y) std::memset(p.mask + y * p.maskRowBytes, 255, 6);
  EXPECT_FALSE(TrimPictureToOpaque(&placement, &p, 0));  // all opaque
  for (uint32_t y = 0; y < 5; ++y) std::memset(p.mask + y * p.maskRowBytes, 0, 6);
  // Any non-zero mask value counts as opaque, even 1. The marks at (2, 1) and (4, 3) span a 3 x 3
  // area, so the second one ends up at (2, 2).
  p.mask[1 * p.maskRowBytes + 2] = 1;
  p.mask[3 * p.maskRowBytes + 4] = 9;
  const uint32_t corner = Get(&p, 2, 1);
  ASSERT_TRUE(TrimPictureToOpaque(&placement, &p, 0));
  EXPECT_EQ(p.width, 3u);
  EXPECT_EQ(p.height, 3u);
  EXPECT_EQ(Get(&p, 0, 0), corner);
  EXPECT_EQ(p.mask[2 * p.maskRowBytes + 2], 9);
  // The placement shrinks by the same offsets: left 10 + 2, top 20 + 1, right 10 + 4, bottom 20 +
  // 3.
  EXPECT_EQ(placement.left, 12);
  EXPECT_EQ(placement.top, 21);
  EXPECT_EQ(placement.right, 14);
  EXPECT_EQ(placement.bottom, 23);
  FreePictureBits(&p);
  Colorpctldef noMask = Make(8, 2, 2);
  EXPECT_FALSE(TrimPictureToOpaque(&placement, &noMask, 0));
  FreePictureBits(&noMask);
}

}  // namespace
