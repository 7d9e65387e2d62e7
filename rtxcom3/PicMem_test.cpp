/*
 * Checks AllocPicMem, which sizes a picture's planes from width, height and one argument that
 * carries the depth in its low byte and mask flags above it. Called without a record, it is
 * expected to return record, pixel plane and mask in a single block; called with one, it fills
 * that record and allocates each plane by itself. Rows are rounded up to four bytes. The tests
 * share testhost's allocation counters and failure switch, so those that count begin with Reset.
 */
#include <gtest/gtest.h>

#include "rtxcom3/TestHost.h"
#include "rtxcom3/rtxcom3.h"

namespace {

// arg goes to AllocPicMem as it stands; the last three fields are what the record must show
// afterwards.
struct AllocCase {
  int width, height, arg;
  int32_t rowBytes, maskRowBytes;
  uint32_t flags;
};

TEST(AllocPicMem, OneBlockWithoutARecord) {
  // A 24-bit row of 10 pixels takes 30 bytes and is padded to 32; a one-bit row of 33 needs 5 and
  // gets 8. The 0x200 bit turns the mask from bits into bytes, so its 10-pixel row grows from 4 to
  // 12.
  const AllocCase cases[] = {
      {10, 2, 24 | 0x1000, 32, 4, 0x1000},
      {10, 2, 8 | 0x1200, 12, 12, 0x1200 | 0x100000},
      {10, 2, 8 | 0x1000, 12, 4, 0x1000},
      {10, 2, 24 | 0x1200, 32, 12, 0x1200},
      {33, 3, 1 | 0x1000, 8, 8, 0x1000},
      {33, 3, 1, 8, 0, 0},
      {1, 1, 24, 4, 0, 0},
      {4, 1, 8, 4, 0, 0},
      {10, 2, 8 | 0x100000, 12, 0, 0x100000},  // a grey picture's flag passed with its depth
  };
  for (const AllocCase& c : cases) {
    testhost::Reset();
    Colorpctldef* pic = AllocPicMem(nullptr, c.width, c.height, c.arg);
    ASSERT_NE(nullptr, pic);
    EXPECT_EQ(1, testhost::Allocations());
    EXPECT_EQ(c.rowBytes, pic->rowBytes) << c.arg;
    EXPECT_EQ(c.maskRowBytes, pic->maskRowBytes) << c.arg;
    EXPECT_EQ(c.flags, pic->flags) << c.arg;
    EXPECT_EQ((uint32_t)(c.rowBytes * c.height), pic->planeSize);
    EXPECT_EQ((uint16_t)(c.arg & 0xFF), pic->bits);
    EXPECT_EQ((uint32_t)c.width, pic->width);
    EXPECT_EQ((uint32_t)c.height, pic->height);
    // The pixel plane follows the record and the mask follows the pixel plane.
    const unsigned char* block = reinterpret_cast<unsigned char*>(pic);
    EXPECT_EQ(block + sizeof(Colorpctldef), pic->pixels);
    EXPECT_EQ(sizeof(Colorpctldef) + pic->planeSize + (uint64_t)pic->maskRowBytes * c.height,
              testhost::LargestRequest());
    if (c.arg & 0x1000)
      EXPECT_EQ(pic->pixels + pic->planeSize, pic->mask);
    else
      EXPECT_EQ(nullptr, pic->mask);
    testhost::Free(pic);
    EXPECT_EQ(0, testhost::Live());
  }
}

TEST(AllocPicMem, PlanesOfAGivenRecordAreSeparateHostBlocks) {
  for (int bits : {1, 8, 24}) {
    testhost::Reset();
    Colorpctldef pic = {};
    pic.flags = 0x40;  // other flags stay
    pic.color1 = 0x123;
    ASSERT_EQ(&pic, AllocPicMem(&pic, 17, 5, bits | 0x1200));
    EXPECT_EQ(2, testhost::Allocations());
    EXPECT_TRUE(testhost::Owns(pic.pixels));
    EXPECT_TRUE(testhost::Owns(pic.mask));
    EXPECT_EQ(0x40u | 0x1200u | (bits == 8 ? 0x100000u : 0u), pic.flags);
    EXPECT_EQ(0x123u, pic.color1);
    EXPECT_EQ(20, pic.maskRowBytes);
    // The last byte of each plane is writable.
    pic.pixels[pic.planeSize - 1] = 1;
    pic.mask[5 * pic.maskRowBytes - 1] = 1;
    testhost::Free(pic.pixels);
    testhost::Free(pic.mask);
    EXPECT_EQ(0, testhost::Live());
  }
}

TEST(AllocPicMem, WithoutMaskFlagsStayUntouched) {
  Colorpctldef pic = {};
  pic.flags = 0x1000;  // stale: the record had a mask before
  ASSERT_NE(nullptr, AllocPicMem(&pic, 3, 3, 24));
  EXPECT_EQ(0x1000u, pic.flags);
  EXPECT_EQ(0, pic.maskRowBytes);
  EXPECT_EQ(nullptr, pic.mask);
  testhost::Free(pic.pixels);
}

TEST(AllocPicMem, FailedMaskGivesBackThePixelPlane) {
  testhost::Reset();
  // One allocation succeeds and the next fails, so the pixel plane exists when the mask is refused
  // and has to be given back.
  testhost::FailAfter(1);
  Colorpctldef pic = {};
  EXPECT_EQ(nullptr, AllocPicMem(&pic, 8, 8, 24 | 0x1000));
  EXPECT_EQ(1, testhost::Allocations());
  EXPECT_EQ(1, testhost::Frees());
  EXPECT_EQ(0, testhost::Live());
  testhost::FailAfter(0);
  EXPECT_EQ(nullptr, AllocPicMem(nullptr, 8, 8, 8));
  testhost::Reset();
}

TEST(AllocPicMem, RefusesSizesBeyondThirtyTwoBits) {
  testhost::Reset();
  // At three bytes a pixel, a single row of this width already passes 32 bits.
  EXPECT_EQ(nullptr, AllocPicMem(nullptr, 0x7FFFFFFF, 0x7FFFFFFF, 24));
  EXPECT_EQ(nullptr, AllocPicMem(nullptr, -1, 4, 24));
  EXPECT_EQ(0, testhost::Live());
}

}  // namespace
