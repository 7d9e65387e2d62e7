// The embedded form of the chunked image file: written and read inside another file at
// the position of a handle, with offsets counted from the picture's start.
#include <string.h>

#include <gtest/gtest.h>

#include "platform/testing/SuiteTest.h"
#include "rtxcom3/ComInternal.h"

namespace {

uint32_t U32(const std::vector<unsigned char>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | (uint32_t)b[at + 3] << 24;
}

TEST(EmbeddedImage, WrittenAndReadAtAHandlePosition) {
  suitetest::TempFolder tmp("emb");
  const std::string path = tmp.File("lib.dat");
  Colorpctldef* pic = AllocPicMem(nullptr, 9, 5, 24 | CPF_MASK);
  ASSERT_NE(nullptr, pic);
  for (uint32_t i = 0; i < pic->planeSize; ++i) pic->pixels[i] = (unsigned char)(i * 3);
  for (int i = 0; i < 5 * pic->maskRowBytes; ++i) pic->mask[i] = (unsigned char)(0xF0 ^ i);

  int h = wlopen(path.c_str(), 2);
  ASSERT_NE(-1, h);
  ASSERT_EQ(100, wlwrite(h, std::string(100, 'R').data(), 100));
  rFILE* w = ROpenOnHandle(h, "w");
  ASSERT_NE(nullptr, w);
  ASSERT_EQ(1, WriteChunkedImage(w, nullptr, pic, nullptr, false));
  EXPECT_EQ(0, RCloseKeepHandle(w));
  const long end = wlseek(h, 0, 1);
  EXPECT_EQ(4, wlwrite(h, "TAIL", 4));  // the handle stays usable
  wlclose(h);

  const auto f = suitetest::ReadAll(path);
  EXPECT_EQ(0, memcmp(&f[end], "TAIL", 4));
  const uint32_t chunk = U32(f, 100 + 4);
  EXPECT_EQ(128u, U32(f, 100));
  EXPECT_EQ(128 + chunk, U32(f, 100 + 8));
  EXPECT_EQ(36u, U32(f, 100 + 12));
  EXPECT_EQ((long)(100 + 128 + chunk + 36), end);
  EXPECT_EQ(9u, U32(f, 100 + 128));        // chunk header at 128 of the picture
  EXPECT_EQ(128u, U32(f, 100 + 128 + chunk + 8));  // directory offset of the chunk

  h = wlopen(path.c_str(), 0);
  ASSERT_EQ(100L, wlseek(h, 100, 0));
  rFILE* r = ROpenOnHandle(h, "r");
  ASSERT_NE(nullptr, r);
  Colorpctldef back = {};
  ASSERT_EQ(1, ReadChunkedImage(r, nullptr, &back, nullptr, false));
  RCloseKeepHandle(r);
  wlclose(h);
  EXPECT_EQ(0, memcmp(pic->pixels, back.pixels, pic->planeSize));
  EXPECT_EQ(0, memcmp(pic->mask, back.mask, 5 * pic->maskRowBytes));
  EXPECT_EQ((uint32_t)CPF_MASK, back.flags);
  ComFree(back.pixels);
  ComFree(back.mask);
  ComFree(pic);
}

}  // namespace
