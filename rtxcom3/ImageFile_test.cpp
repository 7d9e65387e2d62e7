/*
 * Tests saving and loading of chunked image files, from exact bytes to damaged input. Files come
 * either from SaveImageFile or from HandFile and RawChunk, which lay out bytes directly and so can
 * describe pictures the writer would not produce. Tests then patch single header words with SetU32
 * and load the result. Planes are allocated through the test host, whose counters show leaks and
 * oversized requests; the fixture frees what a test registers and then expects no live block.
 */
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/testing/SuiteTest.h"
#include "rtxcom3/LzwTestSupport.h"
#include "rtxcom3/TestHost.h"
#include "rtxcom3/rtxcom3.h"

namespace {

using lzwtest::Bytes;

// Reads a little-endian word byte by byte, so the offset needs no alignment.
uint32_t U32(const Bytes& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | (uint32_t)b[at + 3] << 24;
}
void SetU32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = (unsigned char)(v >> (8 * i));
}

// A picture of the given depth and mask through the host allocator, filled with a
// pattern; freed by the fixture.
class ImageFile : public ::testing::Test {
 protected:
  void SetUp() override { testhost::Reset(); }
  // Whatever a test leaves unregistered shows up here as a live block, so loaded planes must go
  // through Keep.
  void TearDown() override {
    for (void* p : owned_) testhost::Free(p);
    EXPECT_EQ(0, testhost::Live());
  }
  Colorpctldef* Picture(int width, int height, int arg) {
    Colorpctldef* pic = AllocPicMem(nullptr, width, height, arg);
    owned_.push_back(pic);
    // Fills the whole plane, row padding included. The writer stores the padding and the round
    // trip compares it, so it needs known values.
    for (uint32_t i = 0; i < pic->planeSize; ++i) pic->pixels[i] = (unsigned char)(i * 13 + i / 7);
    if (pic->mask)
      for (int i = 0; i < pic->maskRowBytes * height; ++i) pic->mask[i] = (unsigned char)(i * 5);
    return pic;
  }
  // A loaded picture's planes are two separate blocks, unlike a picture from AllocPicMem, which is
  // freed as one. The mask pointer is registered even when it is null.
  void Keep(Colorpctldef& pic) {
    owned_.push_back(pic.pixels);
    owned_.push_back(pic.mask);
  }
  std::string Path(const char* name = "p.img") const { return tmp_.File(name); }

  // The folder name has a character outside ASCII, so each save and load here goes through such a
  // path.
  suitetest::TempFolder tmp_{"img表"};
  std::vector<void*> owned_;
};

// Not really grey: entry 10 is 10, 10, 245, 5 in member order, so colours written in the wrong
// place can be noticed.
void GreyPalette(PalletDef* pal) {
  for (int i = 0; i < 256; ++i) pal[i] = {(uint8_t)i, (uint8_t)i, (uint8_t)(255 - i), (uint8_t)(i / 2)};
}

// With a head the block header is at 128, the chunk header at 256 and, without a palette, the
// pixel stream at 384.
TEST_F(ImageFile, TwentyFourBitLayoutByteForByte) {
  Colorpctldef* pic = Picture(10, 3, 24);
  ASSERT_EQ(1, SaveImageFile(Path().c_str(), "title", pic, nullptr));
  const Bytes f = suitetest::ReadAll(Path());
  // Head.
  EXPECT_EQ(0, memcmp(f.data(), "PREF   \0QMF  \0", 14));
  EXPECT_EQ(COMHEAD_CHECK, U32(f, 60));
  EXPECT_EQ(0, memcmp(&f[64], "title\0", 6));
  // The chunk: header, then the LZW stream of the padded rows.
  const Bytes rows(pic->pixels, pic->pixels + pic->planeSize);
  // The expected stream covers all rows as one run: 3 rows of 32 padded bytes, 96 in all.
  const Bytes packed = lzwtest::ReferenceEncode(rows);
  const uint32_t chunk = 128 + (uint32_t)packed.size();
  // Words from byte 256: width, height, two zeros, kind 2, row bytes 32 (30 padded), depth,
  // colours, compression, stream length, then five mask words that stay zero without a mask.
  const uint32_t expectHeader[] = {10, 3, 0, 0, 2, 32, 24, 16777216, 1, (uint32_t)packed.size(),
                                   0, 0, 0, 0, 0};
  for (int i = 0; i < 15; ++i) EXPECT_EQ(expectHeader[i], U32(f, 256 + i * 4)) << i * 4;
  for (int i = 256 + 60; i < 256 + 128; ++i) EXPECT_EQ(0, f[i]);
  EXPECT_EQ(0, memcmp(&f[256 + 128], packed.data(), packed.size()));
  // Block header.
  EXPECT_EQ(256u, U32(f, 128));
  EXPECT_EQ(chunk, U32(f, 132));
  EXPECT_EQ(256 + chunk, U32(f, 136));
  EXPECT_EQ(36u, U32(f, 140));
  for (int i = 144; i < 256; ++i) EXPECT_EQ(0, f[i]);
  // Directory.
  const size_t dir = 256 + chunk;
  // The directory is a 4-byte count and one 32-byte entry, and the file ends with it.
  ASSERT_EQ(dir + 36, f.size());
  EXPECT_EQ(1u, U32(f, dir));
  EXPECT_EQ(0, memcmp(&f[dir + 4], "PMAP", 4));
  EXPECT_EQ(256u, U32(f, dir + 8));
  EXPECT_EQ(chunk, U32(f, dir + 12));
  for (size_t i = dir + 16; i < dir + 36; ++i) EXPECT_EQ(0, f[i]);
}

// The palette follows the chunk header at 384: 32 zero bytes, then 768 colour bytes from 416. That
// puts the pixels at 384 + 800 and the mask right behind them.
TEST_F(ImageFile, EightBitStoresTheZeroTableAndPalette) {
  Colorpctldef* pic = Picture(5, 4, 8 | 0x1200);
  PalletDef pal[256];
  GreyPalette(pal);
  ASSERT_EQ(1, SaveImageFile(Path().c_str(), "", pic, pal));
  const Bytes f = suitetest::ReadAll(Path());
  EXPECT_EQ(1u, U32(f, 256 + 16));
  EXPECT_EQ(8u, U32(f, 256 + 20));
  EXPECT_EQ(256u, U32(f, 256 + 28));
  EXPECT_EQ(1u, U32(f, 256 + 40));  // 8-bit mask
  EXPECT_EQ(8u, U32(f, 256 + 44));
  EXPECT_EQ(8u, U32(f, 256 + 48));
  EXPECT_EQ(1u, U32(f, 256 + 52));
  for (int i = 0; i < 32; ++i) EXPECT_EQ(0, f[384 + i]);
  for (int i = 0; i < 256; ++i) {
    ASSERT_EQ(pal[i].red, f[416 + i * 3]);
    ASSERT_EQ(pal[i].green, f[416 + i * 3 + 1]);
    ASSERT_EQ(pal[i].blue, f[416 + i * 3 + 2]);
  }
  const uint32_t pixels = U32(f, 256 + 36), mask = U32(f, 256 + 56);
  EXPECT_EQ(128 + 800 + pixels + mask, U32(f, 132));
  // The mask's 5-byte rows are padded to 8, and there are 4 of them.
  const Bytes maskRows(pic->mask, pic->mask + 4 * 8);
  const Bytes packedMask = lzwtest::ReferenceEncode(maskRows);
  EXPECT_EQ(packedMask.size(), mask);
  EXPECT_EQ(0, memcmp(&f[384 + 800 + pixels], packedMask.data(), mask));
}

TEST_F(ImageFile, RoundTripsEveryDepthAndMask) {
  // 0x1000 asks for a mask and 0x1200 for one of 8 bits.
  const int args[] = {1, 1 | 0x1000, 8, 8 | 0x1000, 8 | 0x1200, 24, 24 | 0x1000, 24 | 0x1200};
  for (int arg : args) {
    // A width of 37 needs padding at each depth: 5 bytes become 8, 37 become 40 and 111 become
    // 112.
    Colorpctldef* pic = Picture(37, 11, arg);
    PalletDef pal[256];
    GreyPalette(pal);
    ASSERT_EQ(1, SaveImageFile(Path().c_str(), "表ソ", pic, pal)) << arg;
    Colorpctldef back;
    // Filled with a value the reader would not produce, so a field it fails to set shows up in the
    // comparisons.
    memset(&back, 0xCC, sizeof back);
    PalletDef got[256] = {};
    char title[64];
    const long before = testhost::Allocations();
    ASSERT_EQ(1, LoadImageFile(Path().c_str(), title, &back, got)) << arg;
    Keep(back);
    // One allocation per plane: pixels, and the mask when there is one.
    EXPECT_EQ((arg & 0x1000) ? 2 : 1, testhost::Allocations() - before);
    EXPECT_TRUE(testhost::Owns(back.pixels));
    EXPECT_STREQ("表ソ", title);
    EXPECT_EQ(pic->bits, back.bits);
    EXPECT_EQ(37u, back.width);
    EXPECT_EQ(11u, back.height);
    EXPECT_EQ(pic->rowBytes, back.rowBytes);
    EXPECT_EQ(pic->planeSize, back.planeSize);
    EXPECT_EQ(0, memcmp(pic->pixels, back.pixels, pic->planeSize)) << arg;
    EXPECT_EQ((uint32_t)(arg & 0x1200), back.flags) << arg;
    if (arg & 0x1000) {
      EXPECT_EQ(pic->maskRowBytes, back.maskRowBytes);
      EXPECT_EQ(0, memcmp(pic->mask, back.mask, pic->maskRowBytes * 11)) << arg;
    } else {
      EXPECT_EQ(nullptr, back.mask);
      EXPECT_EQ(0, back.maskRowBytes);
    }
    if (pic->bits == 1) {
      EXPECT_EQ(7u, back.color1);
      EXPECT_EQ(0u, back.color0);
    }
    if (pic->bits == 8)
      for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(i, got[i].index);
        ASSERT_EQ(pal[i].red, got[i].red);
        ASSERT_EQ(pal[i].blue, got[i].blue);
      }
  }
}

TEST_F(ImageFile, TitleOfSixtyThreeIsStoredWholeAndReadAsSixty) {
  const std::string title(63, 'T');
  Colorpctldef* pic = Picture(2, 2, 24);
  ASSERT_EQ(1, SaveImageFile(Path().c_str(), title.c_str(), pic, nullptr));
  const Bytes f = suitetest::ReadAll(Path());
  EXPECT_EQ(title, std::string(reinterpret_cast<const char*>(&f[64])));
  char back[64];
  // The reader clears 64 bytes and copies 60 of them, so the last four must change from x to zero.
  memset(back, 'x', sizeof back);
  Colorpctldef got = {};
  ASSERT_EQ(1, LoadImageFile(Path().c_str(), back, &got, nullptr));
  Keep(got);
  EXPECT_EQ(std::string(60, 'T'), std::string(back));
  for (int i = 60; i < 64; ++i) EXPECT_EQ(0, back[i]);
  // A longer title is cut to 63 bytes and its end.
  ASSERT_EQ(1, SaveImageFile(Path().c_str(), std::string(80, 'L').c_str(), pic, nullptr));
  EXPECT_EQ(std::string(63, 'L'), std::string(reinterpret_cast<const char*>(&suitetest::ReadAll(Path())[64])));
}

// A file laid out by hand: head, block header, chunks in order, directory.
struct HandFile {
  Bytes bytes;
  // Places the chunks from 256 in the given order and points a directory at them. Tags must have
  // at least 4 characters, as 4 are copied. Nothing checks that a chunk's content makes sense.
  explicit HandFile(const std::vector<std::pair<std::string, Bytes>>& chunks) {
    common_file_head head;
    makeCOMhead(&head);
    bytes.assign(reinterpret_cast<unsigned char*>(&head), reinterpret_cast<unsigned char*>(&head) + 128);
    bytes.resize(256, 0);
    std::vector<std::pair<uint32_t, uint32_t>> where;
    for (const auto& c : chunks) {
      where.push_back({(uint32_t)bytes.size(), (uint32_t)c.second.size()});
      bytes.insert(bytes.end(), c.second.begin(), c.second.end());
    }
    const uint32_t dir = (uint32_t)bytes.size();
    // Each entry takes 32 bytes: tag, offset and length in the first 12, the rest zero.
    bytes.resize(dir + 4 + 32 * chunks.size(), 0);
    SetU32(bytes, dir, (uint32_t)chunks.size());
    for (size_t i = 0; i < chunks.size(); ++i) {
      memcpy(&bytes[dir + 4 + 32 * i], chunks[i].first.data(), 4);
      SetU32(bytes, dir + 8 + 32 * i, where[i].first);
      SetU32(bytes, dir + 12 + 32 * i, where[i].second);
    }
    // The block header: first chunk, bytes of all chunks together, directory offset and directory
    // length. Of these the reader uses only the directory offset.
    SetU32(bytes, 128, 256);
    SetU32(bytes, 132, dir - 256);
    SetU32(bytes, 136, dir);
    SetU32(bytes, 140, 4 + 32 * (uint32_t)chunks.size());
  }
};

// An uncompressed "PMAP" chunk.
Bytes RawChunk(uint32_t width, uint32_t height, uint32_t kind, uint32_t bits, uint32_t rowBytes,
               const Bytes& rows, uint32_t colors = 0, const Bytes& palette = {}) {
  // Writes the given values without comparing them, so kind, depth and row length may contradict
  // each other. A colors of 0 means the count that follows from the depth.
  Bytes c(128, 0);
  SetU32(c, 0, width);
  SetU32(c, 4, height);
  SetU32(c, 16, kind);
  SetU32(c, 20, rowBytes);
  SetU32(c, 24, bits);
  SetU32(c, 28, colors ? colors : (bits >= 24 ? 16777216u : 1u << bits));
  SetU32(c, 32, 0);
  SetU32(c, 36, (uint32_t)rows.size());
  // The palette comes before the rows, where the reader expects it.
  c.insert(c.end(), palette.begin(), palette.end());
  c.insert(c.end(), rows.begin(), rows.end());
  return c;
}

TEST_F(ImageFile, ReadsThePmapEntryAfterOtherChunks) {
  // Two rows of two 24-bit pixels, 6 bytes and 2 of padding each. The chunks before this one take
  // 40 and 7 bytes, so it starts at 303, and the reader must cope with an odd offset.
  const Bytes rows = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
  HandFile h({{"LAYR", Bytes(40, 0xEE)}, {"INFO", Bytes(7, 1)},
              {"PMAP", RawChunk(2, 2, 2, 24, 8, rows)}});
  suitetest::WriteAll(Path(), h.bytes.data(), h.bytes.size());
  Colorpctldef got = {};
  ASSERT_EQ(1, LoadImageFile(Path().c_str(), nullptr, &got, nullptr));
  Keep(got);
  EXPECT_EQ(8, got.rowBytes);
  EXPECT_EQ(0, memcmp(rows.data(), got.pixels, rows.size()));
}

TEST_F(ImageFile, RowBytesArePaddedAndGreyGetsTheRamp) {
  // Stored rows of 3 bytes become record rows of 4.
  const Bytes rows = {1, 2, 3, 4, 5, 6};
  HandFile h({{"PMAP", RawChunk(3, 2, 3, 8, 3, rows)}});
  suitetest::WriteAll(Path(), h.bytes.data(), h.bytes.size());
  Colorpctldef got = {};
  PalletDef pal[256] = {};
  ASSERT_EQ(1, LoadImageFile(Path().c_str(), nullptr, &got, pal));
  // Registered before the second load below, which sets the pointers in got to null before it
  // fails.
  Keep(got);
  EXPECT_EQ(4, got.rowBytes);
  EXPECT_EQ(8u, got.planeSize);
  const Bytes expect = {1, 2, 3, 0, 4, 5, 6, 0};
  EXPECT_EQ(0, memcmp(expect.data(), got.pixels, 8));
  EXPECT_EQ(200, pal[200].red);
  EXPECT_EQ(200, pal[200].index);
  // A grey or palette picture needs a palette to read into.
  EXPECT_EQ(0, LoadImageFile(Path().c_str(), nullptr, &got, nullptr));
}

struct Refusal {
  const char* name;
  Bytes file;
};

// Each case breaks one thing in an otherwise consistent file, so the refusal can be put down to
// that one check. The unbroken file is loaded at the end to show that it was readable.
TEST_F(ImageFile, RefusesWhatItCannotReadSafely) {
  const Bytes rows24(8 * 2, 9);
  const Bytes good = HandFile({{"PMAP", RawChunk(2, 2, 2, 24, 8, rows24)}}).bytes;
  std::vector<Refusal> cases;
  cases.push_back({"kind 2 with 8 bits", HandFile({{"PMAP", RawChunk(2, 2, 2, 8, 8, rows24)}}).bytes});
  cases.push_back({"kind 7", HandFile({{"PMAP", RawChunk(2, 2, 7, 24, 8, rows24)}}).bytes});
  // Four 24-bit pixels need 12 bytes, and the stored row has 8.
  cases.push_back({"rows shorter than the width", HandFile({{"PMAP", RawChunk(4, 2, 2, 24, 8, rows24)}}).bytes});
  // 17 pixels need 3 bytes, and the stored row has 2.
  cases.push_back({"1-bit rows too short", HandFile({{"PMAP", RawChunk(17, 2, 0, 1, 2, Bytes(4, 0))}}).bytes});
  // The palette bytes match the count, 38 for the bits and 900 for the colours, so only the limit
  // of 256 entries refuses it.
  cases.push_back({"palette of 300", HandFile({{"PMAP", RawChunk(2, 2, 1, 8, 4, Bytes(8, 0), 300, Bytes(38 + 900, 0))}}).bytes});
  cases.push_back({"no PMAP", HandFile({{"LAYR", RawChunk(2, 2, 2, 24, 8, rows24)}}).bytes});
  {
    Bytes b = good;
    b[60] ^= 0x01;
    cases.push_back({"check value one bit off", b});
  }
  {
    Bytes b = good;
    // The directory is at 400 in a file of 436 bytes. In 32 bits, 404 + 32 * 0x7FFFFFF would wrap
    // round to 372 and seem to fit; the reader divides the remaining length by the entry size
    // instead.
    SetU32(b, U32(b, 136), 0x7FFFFFF);
    cases.push_back({"directory count leaves the file", b});
  }
  {
    Bytes b = good;
    SetU32(b, 136, 0xFFFFFFF0);
    cases.push_back({"directory offset leaves the file", b});
  }
  {
    Bytes b = good;
    // The chunk offset becomes 336, and with a 128-byte header that reaches 464, past the end at
    // 436.
    SetU32(b, U32(b, 136) + 8, (uint32_t)b.size() - 100);
    cases.push_back({"chunk header leaves the file", b});
  }
  {
    Bytes b = good;
    SetU32(b, U32(b, 136) + 12, 0x10000);
    cases.push_back({"chunk bytes leave the file", b});
  }
  {
    Bytes b = good;
    SetU32(b, 256 + 36, 0x100000);
    cases.push_back({"pixel data leaves the file", b});
  }
  {
    Bytes b = good;
    SetU32(b, 256 + 0, 0x10000);
    SetU32(b, 256 + 4, 0x10000);
    // 0x30000 bytes is just what 0x10000 pixels need, so the width check would pass. The plane
    // size is 0x300000000, which would be 0 in 32 bits; the reader multiplies in 64 and refuses
    // it.
    SetU32(b, 256 + 20, 0x30000);
    cases.push_back({"huge picture in a small file", b});
  }
  {
    Bytes b = good;
    SetU32(b, 256 + 32, 2);
    cases.push_back({"compression 2", b});
  }
  {
    // 36 MB of rows from 16 bytes of codes: more than those codes can expand to.
    Bytes c = RawChunk(4000, 3000, 2, 24, 12000, Bytes(16, 0));
    // Marked as LZW. The plane is below the reader's 2 GB limit, so the bound on what the codes
    // can expand to is what refuses it.
    SetU32(c, 32, 1);
    cases.push_back({"plane beyond what its codes can hold", HandFile({{"PMAP", c}}).bytes});
  }
  for (const Refusal& c : cases) {
    suitetest::WriteAll(Path(), c.file.data(), c.file.size());
    testhost::Reset();
    Colorpctldef got;
    // Garbage in the record makes the null checks below prove that the reader cleared the pointers
    // itself.
    memset(&got, 0xCC, sizeof got);
    // A palette is passed for every case, so that a missing one cannot be the reason for a
    // refusal.
    PalletDef pal[256];
    EXPECT_EQ(0, LoadImageFile(Path().c_str(), nullptr, &got, pal)) << c.name;
    EXPECT_EQ(nullptr, got.pixels) << c.name;
    EXPECT_EQ(nullptr, got.mask) << c.name;
    EXPECT_EQ(0, testhost::Live()) << c.name;
    // Shows that the refusal comes before a plane is allocated from the sizes in the file.
    EXPECT_LE(testhost::LargestRequest(), 1000u) << c.name;
  }
  // The untouched file reads.
  suitetest::WriteAll(Path(), good.data(), good.size());
  Colorpctldef got = {};
  ASSERT_EQ(1, LoadImageFile(Path().c_str(), nullptr, &got, nullptr));
  Keep(got);
}

// An uncompressed 2 x 2 24-bit chunk with a mask of the given description.
Bytes MaskedChunk(uint32_t kind, uint32_t bits, uint32_t compression) {
  // The mask words start at 40: kind, row bytes, depth, compression, length. The mask's 8 bytes
  // follow the pixels.
  Bytes c = RawChunk(2, 2, 2, 24, 8, Bytes(16, 9));
  SetU32(c, 40, kind);
  SetU32(c, 44, 4);
  SetU32(c, 48, bits);
  SetU32(c, 52, compression);
  SetU32(c, 56, 8);
  // Two rows of 4 bytes: 0xC0 sets both pixels of the first, 0x40 only the second pixel of the
  // other.
  const Bytes mask = {0xC0, 0, 0, 0, 0x40, 0, 0, 0};
  c.insert(c.end(), mask.begin(), mask.end());
  return c;
}

TEST_F(ImageFile, MaskDescriptionTheReaderDoesNotKnowRefusesTheFile) {
  const struct {
    const char* name;
    uint32_t kind, bits, compression;
  } cases[] = {
      {"mask kind 2", 2, 1, 0},
      {"kind 0 with 8 bits", 0, 8, 0},
      {"kind 1 with 1 bit", 1, 1, 0},
      {"mask compression 2", 0, 1, 2},
  };
  for (const auto& c : cases) {
    const Bytes file = HandFile({{"PMAP", MaskedChunk(c.kind, c.bits, c.compression)}}).bytes;
    suitetest::WriteAll(Path(), file.data(), file.size());
    testhost::Reset();
    Colorpctldef got;
    memset(&got, 0xCC, sizeof got);
    // The pixels alone could be read, but the mask's description is checked before a plane is
    // allocated, so no picture comes back.
    EXPECT_EQ(0, LoadImageFile(Path().c_str(), nullptr, &got, nullptr)) << c.name;
    EXPECT_EQ(nullptr, got.pixels) << c.name;
    EXPECT_EQ(nullptr, got.mask) << c.name;
    EXPECT_EQ(0, testhost::Live()) << c.name;
  }
  // The same chunk with a mask it knows reads with its mask.
  const Bytes file = HandFile({{"PMAP", MaskedChunk(0, 1, 0)}}).bytes;
  suitetest::WriteAll(Path(), file.data(), file.size());
  Colorpctldef got = {};
  ASSERT_EQ(1, LoadImageFile(Path().c_str(), nullptr, &got, nullptr));
  Keep(got);
  ASSERT_NE(nullptr, got.mask);
  EXPECT_EQ((uint32_t)CPF_MASK, got.flags);
  EXPECT_EQ(4, got.maskRowBytes);
  EXPECT_EQ(0xC0, got.mask[0]);
  EXPECT_EQ(0x40, got.mask[4]);
}

TEST_F(ImageFile, TruncatedAndCorruptedFilesFailCleanly) {
  Colorpctldef* pic = Picture(64, 48, 24 | 0x1000);
  ASSERT_EQ(1, SaveImageFile(Path().c_str(), "t", pic, nullptr));
  const Bytes whole = suitetest::ReadAll(Path());
  const uint32_t dir = U32(whole, 136);
  // Counts the source picture, which stays alive through the test. It is not constant because each
  // damaged file that still loads adds planes that are kept until the end.
  long base = testhost::Live();
  // Cut anywhere before the directory ends: the directory (and all it names) no longer
  // lies inside the file.
  for (size_t cut = 0; cut < whole.size(); cut += (cut < 300 ? 17 : 97)) {
    // Steps of 17 bytes go through the headers closely, steps of 97 through the rest.
    suitetest::WriteAll(Path(), whole.data(), cut);
    Colorpctldef got;
    memset(&got, 0xCC, sizeof got);
    testhost::Reset();
    EXPECT_EQ(0, LoadImageFile(Path().c_str(), nullptr, &got, nullptr)) << cut;
    EXPECT_EQ(base, testhost::Live()) << cut;
  }
  // Flipped bytes inside the pixel stream: refused or read, never more.
  for (uint32_t at = 256 + 130; at < dir; at += 41) {
    Bytes bad = whole;
    // The loop runs up to the directory, so it reaches the mask stream as well as the pixels.
    bad[at] ^= 0xA5;
    suitetest::WriteAll(Path(), bad.data(), bad.size());
    Colorpctldef got = {};
    testhost::Reset();
    const int ok = LoadImageFile(Path().c_str(), nullptr, &got, nullptr);
    if (ok) {
      // One block for the pixels and one more if the mask was read. A damaged mask may be dropped
      // while the picture still loads.
      EXPECT_EQ(base + 1 + (got.mask != nullptr), testhost::Live()) << at;
      Keep(got);
      base = testhost::Live();
    } else {
      EXPECT_EQ(base, testhost::Live()) << at;
    }
  }
}

TEST_F(ImageFile, BrokenMaskLeavesThePictureWithoutMask) {
  Colorpctldef* pic = Picture(16, 8, 8 | 0x1200);
  PalletDef pal[256];
  GreyPalette(pal);
  ASSERT_EQ(1, SaveImageFile(Path().c_str(), "m", pic, pal));
  Bytes f = suitetest::ReadAll(Path());
  const uint32_t dir = U32(f, 136);
  // Damage the end code of the mask stream: its last bytes before the directory.
  f[dir - 1] ^= 0xFF;
  f[dir - 2] ^= 0xFF;
  suitetest::WriteAll(Path(), f.data(), f.size());
  Colorpctldef got = {};
  const long base = testhost::Live();
  ASSERT_EQ(1, LoadImageFile(Path().c_str(), nullptr, &got, pal));
  Keep(got);
  EXPECT_EQ(nullptr, got.mask);
  // ReadMask fills in the mask, its row length and the flags only once the whole plane is read, so
  // a failed mask leaves all three empty.
  EXPECT_EQ(0, got.maskRowBytes);
  EXPECT_EQ(0u, got.flags);
  // Only the pixel plane remains; the mask's buffer was freed when its stream failed.
  EXPECT_EQ(base + 1, testhost::Live());
  EXPECT_EQ(0, memcmp(pic->pixels, got.pixels, pic->planeSize));
}

TEST_F(ImageFile, FailedSaveLeavesNoFile) {
  Colorpctldef* pic = Picture(4, 4, 8);
  // The file is already created when the missing palette is noticed, so this covers its deletion.
  EXPECT_EQ(0, SaveImageFile(Path().c_str(), "", pic, nullptr));  // 8 bits need a palette
  EXPECT_EQ(-1, find_file(Path().c_str()));
  // Here the folder does not exist, so the save ends at the open.
  EXPECT_EQ(0, SaveImageFile(tmp_.File("none\\p.img").c_str(), "", pic, nullptr));
}

}  // namespace

namespace {

// A host whose allocate callback throws (a C++ host allocating with new) gets the
// library's failure results, never the exception through the C entries.
TEST_F(ImageFile, ThrowingHostAllocationIsAFailure) {
  // The picture and its file are made before the host starts to throw, so that only the calls
  // under test meet the exception.
  Colorpctldef* pic = Picture(6, 5, 24);
  ASSERT_EQ(1, SaveImageFile(Path().c_str(), "t", pic, nullptr));
  testhost::Reset();
  testhost::ThrowOnAllocation();
  Colorpctldef got = {};
  EXPECT_EQ(0, LoadImageFile(Path().c_str(), nullptr, &got, nullptr));
  EXPECT_EQ(nullptr, got.pixels);
  EXPECT_EQ(nullptr, AllocPicMem(nullptr, 4, 4, 24));
  testhost::Reset();  // the fixture finds nothing left behind
}

}  // namespace
