#include <gtest/gtest.h>

#include "platform/testing/SuiteTest.h"
#include "rtxcom3/LzwTestSupport.h"
#include "rtxcom3/rtxcom3.h"

namespace {

using namespace lzwtest;

class Lzw : public ::testing::Test {
 protected:
  suitetest::TempFolder tmp_{"lzw"};
  std::string Path() const { return tmp_.File("s.lzw"); }
};

TEST_F(Lzw, EmptyStreamIsClearAndEnd) {
  long counted = 0;
  const Bytes s = LibraryEncode(Path(), {}, &counted);
  EXPECT_EQ((Bytes{0x80, 0x40, 0x40}), s);
  EXPECT_EQ(3, counted);
}

TEST_F(Lzw, SingleByteIsThreeNineBitCodes) {
  long counted = 0;
  const Bytes s = LibraryEncode(Path(), {0x41}, &counted);
  BitPacker p;
  p.Put(256, 9);
  p.Put(65, 9);
  p.Put(257, 9);
  EXPECT_EQ(p.Finish(), s);
  EXPECT_EQ((Bytes{0x80, 0x10, 0x60, 0x20}), s);
  EXPECT_EQ(4, counted);
}

TEST_F(Lzw, StringBeingDefinedExpands) {
  const Bytes in = {'A', 'B', 'A', 'B', 'A', 'B', 'A'};
  BitPacker p;
  for (int code : {256, 65, 66, 258, 260, 257}) p.Put(code, 9);
  const Bytes expect = p.Finish();
  EXPECT_EQ(expect, LibraryEncode(Path(), in));
  int last = 0;
  EXPECT_EQ(in, LibraryDecode(Path(), expect, &last));
  EXPECT_EQ(257, last);
}

struct RoundTrip {
  const char* name;
  Bytes data;
};

TEST_F(Lzw, RoundTripsAndMatchesTheReferenceStream) {
  const RoundTrip cases[] = {
      {"random 1 KB", RandomBytes(1000, 1)},
      {"random 200 KB", RandomBytes(200000, 7)},
      {"zeros 100 KB", Bytes(100000, 0)},
      {"picture 300x200", PictureBytes(300, 200)},
      {"picture 1024x768", PictureBytes(1024, 768)},
  };
  for (const RoundTrip& c : cases) {
    long counted = 0;
    const Bytes s = LibraryEncode(Path(), c.data, &counted);
    ASSERT_EQ(ReferenceEncode(c.data), s) << c.name;
    EXPECT_EQ((long)s.size(), counted) << c.name;
    int last = 0;
    EXPECT_EQ(c.data, LibraryDecode(Path(), s, &last)) << c.name;
    EXPECT_EQ(257, last) << c.name;
  }
}

TEST_F(Lzw, FullDictionaryClearsInTwelveBitsThenNineAgain) {
  // Random bytes define one entry per code: 3836 codes fill the dictionary.
  const Bytes in = RandomBytes(5000, 3);
  const Bytes s = LibraryEncode(Path(), in);
  // Walk the codes with the coder's widths: after the clear, 9-bit codes follow.
  // Reading as 9/10/11/12 bits, the code after entry 4093 is a byte and then 256.
  int width = 9, next = 258, bit = 0;
  auto read = [&](int w) {
    uint32_t v = 0;
    for (int i = 0; i < w; ++i, ++bit) v = (v << 1) | ((s[bit / 8] >> (7 - bit % 8)) & 1);
    return v;
  };
  ASSERT_EQ(256u, read(9));
  read(9);  // first byte, no entry yet
  while (next < 4094) {
    const uint32_t code = read(width);
    ASSERT_NE(256u, code);
    ++next;
    if (next == (1 << width) - 1 && width < 12) ++width;
  }
  EXPECT_EQ(12, width);
  EXPECT_EQ(256u, read(12));
  EXPECT_LT(read(9), 256u);  // the new dictionary starts with a byte in 9 bits
}

TEST_F(Lzw, WidthGrowsOneEntryEarlierWhenExpanding) {
  // 253 new entries (next code 511) and the expander reads 10 bits; a stream of all-new
  // pairs takes its first 10-bit code after 254 entries on the compressing side.
  const Bytes in = RandomBytes(600, 11);
  const Bytes s = LibraryEncode(Path(), in);
  int last = 0;
  EXPECT_EQ(in, LibraryDecode(Path(), s, &last));
  EXPECT_EQ(257, last);
}

// ---- Broken streams -----------------------------------------------------------------

TEST_F(Lzw, CodePastTheOneBeingDefinedIsRefused) {
  BitPacker p;
  for (int code : {256, 65, 300}) p.Put(code, 9);
  int last = 0;
  EXPECT_EQ(Bytes{65}, LibraryDecode(Path(), p.Finish(), &last));
  EXPECT_EQ(-1, last);
}

TEST_F(Lzw, StringCodeRightAfterAClearIsRefused) {
  for (int code : {258, 300, 511}) {
    BitPacker p;
    p.Put(256, 9);
    p.Put(code, 9);
    p.Put(257, 9);
    int last = 0;
    EXPECT_EQ(Bytes{}, LibraryDecode(Path(), p.Finish(), &last)) << code;
    EXPECT_EQ(-1, last) << code;
  }
}

TEST_F(Lzw, EntriesPastTheTableAreRefused) {
  // Bytes only, never a clear: each code defines an entry. Code 4093 is the last entry;
  // the code that would define entry 4094 must end the stream.
  BitPacker p;
  p.Put(256, 9);
  p.Put('x', 9);
  int width = 9, next = 258;
  size_t codes = 1;
  while (next < 4094) {
    p.Put('x', width);
    ++codes;
    if (++next == (1 << width) - 1 && width < 12) ++width;
  }
  for (int i = 0; i < 100; ++i) p.Put('y', width);  // would define 4094, 4095, 4096 ...
  p.Put(257, width);
  int last = 0;
  const Bytes out = LibraryDecode(Path(), p.Finish(), &last);
  EXPECT_EQ(codes, out.size());
  EXPECT_EQ(-1, last);
}

TEST_F(Lzw, TruncatedAndFlippedStreamsEndWithoutHanging) {
  const Bytes in = PictureBytes(120, 90);
  const Bytes s = LibraryEncode(Path(), in);
  for (size_t cut : {size_t(1), size_t(2), s.size() / 3, s.size() - 1}) {
    const Bytes part(s.begin(), s.begin() + cut);
    int last = 0;
    const Bytes out = LibraryDecode(Path(), part, &last, in.size() + 1);
    EXPECT_TRUE(last == -1 || (cut < 2 && last == -3)) << cut << " " << last;
    EXPECT_LE(out.size(), in.size());
  }
  for (size_t i = 2; i < s.size(); i += s.size() / 37 + 1) {
    Bytes bad = s;
    bad[i] ^= 0x5A;
    int last = 0;
    // Ends by the end code or a refusal, never runs away.
    LibraryDecode(Path(), bad, &last, in.size() * 4);
    EXPECT_TRUE(last == -1 || last == 257) << i << " " << last;
  }
}

TEST_F(Lzw, InitOnAStreamThatDoesNotStartWithAClear) {
  BitPacker p;
  p.Put(65, 9);
  p.Put(257, 9);
  const Bytes s = p.Finish();
  suitetest::WriteAll(Path(), s.data(), s.size());
  rFILE* f = ropen(Path().c_str(), "r");
  ASSERT_NE(nullptr, f);
  EXPECT_EQ(65, _lzinit(f));
  rclose(f);
}

}  // namespace
