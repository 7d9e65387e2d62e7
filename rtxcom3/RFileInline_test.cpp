// The buffered files without their 512-byte buffers (memory short): each file takes its
// 4-byte inline buffer and reads, writes and seeks as with the large one.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/testing/SuiteTest.h"
#include "rtxcom3/ComInternal.h"

namespace {

TEST(RFileInline, WritesSeeksAndReadsThroughTheInlineBuffer) {
  suitetest::TempFolder tmp("rfinline");
  const std::string path = tmp.File("w.bin");
  std::vector<unsigned char> data(1500);
  for (size_t i = 0; i < data.size(); ++i) data[i] = (unsigned char)(i * 13 + 5);
  rFailBufferAllocations(true);
  rFILE* f = ropen(path.c_str(), "w");
  ASSERT_NE(nullptr, f);
  for (int i = 0; i < 700; ++i) ASSERT_EQ(data[i], rputc(data[i], f));
  EXPECT_EQ(800u, rwrite(data.data() + 700, 1, 800, f));
  EXPECT_EQ(kRfInline, f->flags & kRfInline);
  EXPECT_EQ(f->inlineBuffer, f->buffer);
  EXPECT_EQ(4, f->bufferSize);
  EXPECT_EQ(0, rseek(f, 3, 0));
  EXPECT_EQ('Z', rputc('Z', f));
  EXPECT_EQ(0, rclose(f));
  auto expect = data;
  expect[3] = 'Z';
  EXPECT_EQ(expect, suitetest::ReadAll(path));

  rFILE* r = ropen(path.c_str(), "r");
  ASSERT_NE(nullptr, r);
  std::vector<unsigned char> back(expect.size());
  EXPECT_EQ(back.size(), rread(back.data(), 1, (unsigned)back.size(), r));
  EXPECT_EQ(expect, back);
  EXPECT_EQ(0, rseek(r, 1000, 0));
  EXPECT_EQ(expect[1000], rgetc(r));
  EXPECT_EQ(kRfInline, r->flags & kRfInline);
  EXPECT_EQ(0, rclose(r));
  rFailBufferAllocations(false);
}

}  // namespace
