// The built-in converter of the retouch image file, through the album program's converter
// list as every command reaches it: the layout written, pictures read back, information
// and file-type flags, and damaged files.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "albumbase/PhxException.h"
#include "albumconverters/ImageFileOps.h"
#include "albumconverters/QrpConverter.h"
#include "albumpicture/XTDImage.h"
#include "albumconverters/XTDList.h"
#include "platform/testing/SuiteTest.h"
#include "rtxcom3/rtxcom3.h"

namespace {

using Bytes = std::vector<unsigned char>;

uint32_t U32(const Bytes& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}

class QrpTest : public ::testing::Test {
 protected:
  static XTDListSetup ListSetup() {
    XTDListSetup s;
    s.builtIn = PhxQrpInfo();
    return s;
  }
  QrpTest() : list(ListSetup()) {}

  // A record of the given depth filled with a pattern.
  static void Make(ImageRecord& r, int w, int h, int bits, uint32_t flags = 0, int entries = 0) {
    ClearImage(r);
    r.width = w;
    r.height = h;
    r.bits = uint16_t(bits);
    r.flags = flags;
    r.paletteCount = entries;
    AllocImage(r);
    for (int32_t i = 0; i < r.pixelBytes; ++i) r.pixels[i] = uint8_t(i * 7 + i / 11);
    if (r.mask)
      for (int32_t i = 0; i < r.maskRowBytes * h; ++i) r.mask[i] = uint8_t(i * 3);
    for (int i = 0; r.palette && i < PaletteSize(r); ++i) r.palette[i] = {0, uint8_t(i), uint8_t(255 - i), uint8_t(i / 2)};
  }
  void Write(const ImageRecord& r, const char* name) {
    char title[64] = "題名ソ";
    WriteImageFile(list, Path(name).c_str(), title, r, 0, nullptr, nullptr);
  }
  std::string Path(const char* name) { return temp.File(name); }
  unsigned MessageOfRead(const std::string& path, char* title = nullptr) {
    ImageRecord r;
    ClearImage(r);
    try {
      ReadImageFile(list, path.c_str(), title, r, 0, nullptr, nullptr);
      FreeImage(r);
    } catch (const PhxException& e) {
      EXPECT_EQ(nullptr, r.pixels);
      return e.Id();
    }
    return 0;
  }
  uint32_t TypeFlags(const std::string& path) { return list.FileTypeFlags(path.c_str()); }

  suitetest::TempFolder temp{"qrp表"};
  XTDList list;
};

TEST_F(QrpTest, FileLayoutOfAFullColourPicture) {
  ScopedImage r;
  Make(*r, 1000, 500, 24);
  r->keyColour = 0x123456;
  Write(*r, "a.qrp");
  const Bytes f = suitetest::ReadAll(Path("a.qrp"));
  EXPECT_EQ(0, std::memcmp(f.data(), "PREF    QMF   ", 14));
  EXPECT_EQ(2, f[18] | f[19] << 8);
  EXPECT_EQ(1, f[20]);
  EXPECT_EQ(COMHEAD_CHECK, U32(f, 60));
  EXPECT_STREQ("題名ソ", reinterpret_cast<const char*>(&f[64]));
  // Directory: PREV, PMAP, MASK in that order, chunks back to back from 256.
  const uint32_t dir = U32(f, 136);
  EXPECT_EQ(256u, U32(f, 128));
  EXPECT_EQ(96u, U32(f, 140));
  ASSERT_EQ(f.size(), dir + 4 + 96u);
  EXPECT_EQ(3u, U32(f, dir));
  EXPECT_EQ(0, std::memcmp(&f[dir + 4], "PREV", 4));
  EXPECT_EQ(0, std::memcmp(&f[dir + 36], "PMAP", 4));
  EXPECT_EQ(0, std::memcmp(&f[dir + 68], "MASK", 4));
  const uint32_t prev = U32(f, dir + 8), prevSize = U32(f, dir + 12);
  const uint32_t pmap = U32(f, dir + 40), pmapSize = U32(f, dir + 44);
  const uint32_t mask = U32(f, dir + 72);
  EXPECT_EQ(256u, prev);
  EXPECT_EQ(prev + prevSize, pmap);
  EXPECT_EQ(pmap + pmapSize, mask);
  EXPECT_EQ(328u, U32(f, dir + 76));
  EXPECT_EQ(prevSize + pmapSize + 328, U32(f, 132));
  // Preview fitted to 96: 9 % of 1000 x 500.
  EXPECT_EQ(90u, U32(f, prev));
  EXPECT_EQ(45u, U32(f, prev + 4));
  EXPECT_EQ(180u, U32(f, prev + 8));
  EXPECT_EQ(2u, U32(f, prev + 16));
  EXPECT_EQ(1u, U32(f, prev + 32));
  EXPECT_EQ(prevSize - 128, U32(f, prev + 36));
  // The merged picture: no mask of its own, so a zero 8-bit plane and flag 0x4.
  const uint32_t expect[] = {1000, 500, 180, 180, 2, 3000, 24, 0, 1, U32(f, pmap + 36), 1, 1000, 8, 1};
  for (int i = 0; i < 14; ++i) EXPECT_EQ(expect[i], U32(f, pmap + 4 * i)) << i;
  EXPECT_EQ(pmapSize, 128 + U32(f, pmap + 36) + U32(f, pmap + 56));
  EXPECT_EQ(4u, U32(f, pmap + 60));
  EXPECT_EQ(0x123456u, U32(f, pmap + 64));  // exchanged back from the exchange record
  // The mask record.
  EXPECT_EQ(1u, U32(f, mask));
  EXPECT_EQ(0u, U32(f, mask + 4));
  EXPECT_STREQ("ﾏｽｸ1", reinterpret_cast<const char*>(&f[mask + 8]));
  EXPECT_EQ(1000u, U32(f, mask + 8 + 256));
  EXPECT_EQ(500u, U32(f, mask + 8 + 260));
  EXPECT_EQ(1u, U32(f, mask + 8 + 264));
  EXPECT_EQ(1000u, U32(f, mask + 8 + 268));
  EXPECT_EQ(8u, U32(f, mask + 8 + 272));

  ScopedImage back;
  char title[256] = {};
  ReadImageFile(list, Path("a.qrp").c_str(), title, *back, 0, nullptr, nullptr);
  EXPECT_STREQ("題名ソ", title);
  ASSERT_EQ(1000, back->width);
  EXPECT_EQ(0, std::memcmp(r->pixels, back->pixels, size_t(r->pixelBytes)));
  EXPECT_EQ(nullptr, back->mask);
  EXPECT_EQ(0x123456u, back->keyColour);
  EXPECT_EQ(0x1010010u, TypeFlags(Path("a.qrp")));
}

TEST_F(QrpTest, PreviewSizes) {
  struct Case { int w, h, pw, ph; } cases[] = {{50, 50, 50, 50}, {20000, 10, 200, 1}, {96, 97, 95, 96}};
  for (const Case& c : cases) {
    ScopedImage r;
    Make(*r, c.w, c.h, 8, kImageGrey, 256);
    Write(*r, "p.qrp");
    const Bytes f = suitetest::ReadAll(Path("p.qrp"));
    EXPECT_EQ(uint32_t(c.pw), U32(f, 256)) << c.w;
    EXPECT_EQ(uint32_t(c.ph), U32(f, 260)) << c.w;
    XTDImage preview;
    list.ReadPreview(Path("p.qrp").c_str(), preview);
    EXPECT_EQ(uint32_t(c.pw), preview.Picture().width);
    EXPECT_EQ(uint32_t(XTND_COLOR_PALETTE), preview.Picture().colorType);
  }
}

TEST_F(QrpTest, OneBitWhiteOnBlackIsStoredInverted) {
  ScopedImage r;
  Make(*r, 13, 3, 1);
  r->palette[0] = {0, 255, 255, 255};
  r->palette[1] = {0, 0, 0, 0};
  Write(*r, "m.qrp");
  const Bytes f = suitetest::ReadAll(Path("m.qrp"));
  const uint32_t pmap = U32(f, U32(f, 136) + 40);
  EXPECT_EQ(0u, U32(f, pmap + 16));
  ScopedImage back;
  ReadImageFile(list, Path("m.qrp").c_str(), nullptr, *back, 0, nullptr, nullptr);
  EXPECT_EQ(0, back->palette[0].red);
  EXPECT_EQ(255, back->palette[1].red);
  for (int y = 0; y < 3; ++y)
    for (int i = 0; i < 2; ++i)
      EXPECT_EQ(uint8_t(~r->pixels[y * r->rowBytes + i]), back->pixels[y * back->rowBytes + i]);
}

TEST_F(QrpTest, MasksAndFileTypeFlags) {
  ScopedImage grey;
  Make(*grey, 20, 10, 8, kImageGrey | kImageHasMask | kImageMask8, 256);
  Write(*grey, "g.qrp");
  ScopedImage back;
  ReadImageFile(list, Path("g.qrp").c_str(), nullptr, *back, 0, nullptr, nullptr);
  ASSERT_NE(nullptr, back->mask);
  EXPECT_EQ(0, std::memcmp(grey->mask, back->mask, size_t(grey->maskRowBytes) * 10));
  EXPECT_EQ(0x1030008u, TypeFlags(Path("g.qrp")));

  // A palette picture with an 8-bit mask: read without it, reported by information.
  ScopedImage pal;
  Make(*pal, 20, 10, 8, kImageHasMask | kImageMask8, 17);
  Write(*pal, "p17.qrp");
  ScopedImage noMask;
  ReadImageFile(list, Path("p17.qrp").c_str(), nullptr, *noMask, 0, nullptr, nullptr);
  EXPECT_EQ(nullptr, noMask->mask);
  EXPECT_EQ(0x1030004u, TypeFlags(Path("p17.qrp")));
  XTNDPicture info;
  list.ReadInfo(Path("p17.qrp").c_str(), &info);
  EXPECT_EQ(uint32_t(XTND_MASK_8BIT), info.maskKind);

  ScopedImage p16;
  Make(*p16, 4, 4, 8, 0, 16);
  Write(*p16, "p16.qrp");
  EXPECT_EQ(0x1010002u, TypeFlags(Path("p16.qrp")));
  ScopedImage p16back;
  ReadImageFile(list, Path("p16.qrp").c_str(), nullptr, *p16back, 0, nullptr, nullptr);
  EXPECT_EQ(16, p16back->paletteCount);
  EXPECT_EQ(p16->palette[15].green, p16back->palette[15].green);
  EXPECT_EQ(0, std::memcmp(p16->pixels, p16back->pixels, size_t(p16->pixelBytes)));
}

// The writer's files, byte for byte as kept in testdata; only the head's two time stamps
// may differ. The full-colour case is long enough for the coder to start its table again,
// the one-bit case white on black, so its plane is stored inverted.
TEST_F(QrpTest, WritesTheKeptFilesByteForByte) {
  struct Case {
    const char* name;
    int w, h, bits;
    uint32_t flags;
    int entries;
    bool whiteOnBlack;
  } cases[] = {
      {"qrp-full.qrp", 60, 50, 24, 0, 0, false},
      {"qrp-palette.qrp", 33, 21, 8, kImageHasMask | kImageMask8, 200, false},
      {"qrp-grey.qrp", 30, 20, 8, kImageGrey | kImageHasMask | kImageMask8, 256, false},
      {"qrp-mono.qrp", 70, 9, 1, kImageHasMask, 0, true},
  };
  for (const Case& c : cases) {
    ScopedImage r;
    Make(*r, c.w, c.h, c.bits, c.flags, c.entries);
    if (c.whiteOnBlack) {
      r->palette[0] = {0, 255, 255, 255};
      r->palette[1] = {0, 0, 0, 0};
    }
    Write(*r, "kept.qrp");
    Bytes made = suitetest::ReadAll(Path("kept.qrp"));
    const std::string keptPath = suitetest::SourcePath(std::string("phx\\imaging\\testdata\\") + c.name);
    const Bytes kept = suitetest::ReadAll(keptPath);
    ASSERT_EQ(kept.size(), made.size()) << c.name;
    std::memcpy(&made[44], &kept[44], 6);
    std::memcpy(&made[54], &kept[54], 6);
    EXPECT_TRUE(kept == made) << c.name;
  }
}

// A file made by hand: head, block header, one "PMAP" chunk, a directory (with extra
// entries when asked).
Bytes HandMade(const uint32_t header[17], const Bytes& body, bool layers = false, uint32_t layrSize = 0) {
  Bytes f(256, 0);
  common_file_head head = {};
  head.check = COMHEAD_CHECK;
  std::memcpy(f.data(), &head, sizeof head);
  f.resize(256 + 128, 0);
  std::memcpy(&f[256], header, 17 * 4);
  f.insert(f.end(), body.begin(), body.end());
  const uint32_t dir = uint32_t(f.size());
  auto put = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) f.push_back(uint8_t(v >> (8 * i)));
  };
  put(layers ? 2 : 1);
  const char* tags[] = {"PMAP", "LAYR"};
  for (int e = 0; e < (layers ? 2 : 1); ++e) {
    f.insert(f.end(), tags[e], tags[e] + 4);
    put(e == 0 ? 256 : 300);
    put(e == 0 ? 128 + uint32_t(body.size()) : layrSize);
    f.resize(f.size() + 20, 0);
  }
  std::memcpy(&f[136], &dir, 4);
  return f;
}

// Codes of the stream, written at the widths a decoder expects.
Bytes Codes(const std::vector<int>& codes) {
  Bytes out;
  uint32_t bits = 0;
  int count = 0, width = 9, next = 258;
  bool first = true;
  for (int c : codes) {
    bits = (bits << width) | uint32_t(c);
    count += width;
    while (count >= 8) {
      count -= 8;
      out.push_back(uint8_t(bits >> count));
    }
    bits &= (1u << count) - 1;
    if (c == 256) {
      width = 9;
      next = 258;
      first = true;
    } else if (c != 257) {
      if (!first) {
        ++next;
        if (next + 1 == (1 << width) && width < 12) ++width;
      }
      first = false;
    }
  }
  if (count) out.push_back(uint8_t(bits << (8 - count)));
  return out;
}

TEST_F(QrpTest, DamagedFilesAreRefused) {
  // An 8-bit grey picture of 64 x 64 whose stream defines strings without ever clearing.
  std::vector<int> runaway = {256};
  for (int i = 0; i < 4000; ++i) runaway.push_back(0);
  const Bytes endless = Codes(runaway);
  uint32_t h[17] = {64, 64, 72, 72, 3, 64, 8, 256, 1, uint32_t(endless.size()), 0, 0, 0, 0, 0, 4, 0};
  Bytes f = HandMade(h, endless);
  suitetest::WriteAll(Path("lzw.qrp"), f.data(), f.size());
  EXPECT_EQ(unsigned(kMsgReadFailed), MessageOfRead(Path("lzw.qrp")));

  // The same picture, sound: 4096 zero bytes.
  std::vector<int> sound = {256};
  for (int i = 0; i < 4096; ++i) {
    if (i == 2048) sound.push_back(256);  // cleared long before the table fills
    sound.push_back(0);
  }
  sound.push_back(257);
  Bytes ok = Codes(sound);
  h[9] = uint32_t(ok.size());
  f = HandMade(h, ok);
  suitetest::WriteAll(Path("ok.qrp"), f.data(), f.size());
  EXPECT_EQ(0u, MessageOfRead(Path("ok.qrp")));

  struct Case {
    const char* what;
    int field;
    uint32_t value;
    unsigned message;
  } cases[] = {
      {"rows shorter than the width", 5, 63, kMsgNotThisFormat},
      {"longer rows than the data holds", 5, 4000, kMsgReadFailed},
      {"bits that do not fit the kind", 6, 24, kMsgNotThisFormat},
      {"unknown compression", 8, 2, kMsgNotThisFormat},
      {"end code too early", 1, 65, kMsgReadFailed},
  };
  for (const Case& c : cases) {
    uint32_t bad[17];
    std::memcpy(bad, h, sizeof bad);
    bad[c.field] = c.value;
    f = HandMade(bad, ok);
    suitetest::WriteAll(Path("bad.qrp"), f.data(), f.size());
    EXPECT_EQ(c.message, MessageOfRead(Path("bad.qrp"))) << c.what;
  }
  // A palette of more than 256 entries.
  uint32_t pal[17] = {4, 1, 0, 0, 1, 4, 8, 300, 0, 4, 0, 0, 0, 0, 0, 4, 0};
  Bytes body((300 + 7) / 8 + 900, 0);
  body.insert(body.end(), 4, 1);
  f = HandMade(pal, body);
  suitetest::WriteAll(Path("pal.qrp"), f.data(), f.size());
  EXPECT_EQ(unsigned(kMsgNotThisFormat), MessageOfRead(Path("pal.qrp")));
  // The same palette with no pixel data: the stored entries would still be read into the
  // host's 256.
  pal[9] = 0;
  body.resize((300 + 7) / 8 + 900);
  f = HandMade(pal, body);
  suitetest::WriteAll(Path("pal0.qrp"), f.data(), f.size());
  EXPECT_EQ(unsigned(kMsgNotThisFormat), MessageOfRead(Path("pal0.qrp")));

  // A layer entry of size 0 sets no layer flag; one with a size does.
  f = HandMade(h, ok, true, 0);
  suitetest::WriteAll(Path("l0.qrp"), f.data(), f.size());
  EXPECT_EQ(0x1010008u, TypeFlags(Path("l0.qrp")));
  f = HandMade(h, ok, true, 8);
  suitetest::WriteAll(Path("l8.qrp"), f.data(), f.size());
  EXPECT_EQ(0x1090008u, TypeFlags(Path("l8.qrp")));

  // Another check value: 12006 before the title is touched.
  f[60] ^= 1;
  suitetest::WriteAll(Path("head.qrp"), f.data(), f.size());
  char title[256] = "unchanged";
  EXPECT_EQ(unsigned(kMsgNotThisFormat), MessageOfRead(Path("head.qrp"), title));
  EXPECT_STREQ("unchanged", title);
}

// Stored rows wider than the picture's own are read whole, each into the record's row: the
// picture reads back equal to the rows' first bytes, raw or as one LZW stream.
TEST_F(QrpTest, WiderStoredRowsReadIntoTheRecordsRows) {
  const struct {
    uint32_t width, kind, bits, stored, compression;
  } rows[] = {{64, 3, 8, 68, 0}, {5, 2, 24, 20, 0}, {5, 2, 24, 23, 1}};
  for (const auto& row : rows) {
    const uint32_t height = 6, need = (row.width * row.bits + 7) / 8;
    Bytes plane(size_t(row.stored) * height);
    for (size_t i = 0; i < plane.size(); ++i) plane[i] = uint8_t(i % row.stored < need ? i * 5 + 1 : 0xEE);
    Bytes body;
    if (row.compression == 0) {
      body = plane;
    } else {
      std::vector<int> codes = {256};
      for (size_t i = 0; i < plane.size(); ++i) codes.push_back(plane[i]);
      codes.push_back(257);
      body = Codes(codes);
    }
    uint32_t h[17] = {row.width, height, 72, 72, row.kind, row.stored, row.bits, row.kind == 3 ? 256u : 0u, row.compression,
                      uint32_t(body.size()), 0, 0, 0, 0, 0, 4, 0};
    const Bytes f = HandMade(h, body);
    suitetest::WriteAll(Path("wide.qrp"), f.data(), f.size());
    ImageRecord r;
    ClearImage(r);
    ReadImageFile(list, Path("wide.qrp").c_str(), nullptr, r, 0, nullptr, nullptr);
    ASSERT_EQ(uint32_t(r.width), row.width) << row.stored;
    for (uint32_t y = 0; y < height; ++y)
      EXPECT_EQ(0, std::memcmp(r.pixels + size_t(y) * r.rowBytes, &plane[size_t(y) * row.stored], need))
          << row.stored << " row " << y;
    FreeImage(r);
  }
}

// The retouch program's layered file (three layers, two stored masks, a text layer): the
// album program reads its picture chunk, the composite the retouch program showed.
TEST_F(QrpTest, TheRetouchProgramsLayeredFileReadsAsItsPicture) {
  const std::string path = suitetest::SourcePath("rtxcom3\\testdata\\layered-rtx.qrp");
  ScopedImage r;
  char title[64] = {};
  ReadImageFile(list, path.c_str(), title, *r, 0, nullptr, nullptr);
  EXPECT_STREQ(title, "花火の夜");
  ASSERT_EQ(21, r->width);
  ASSERT_EQ(9, r->height);
  EXPECT_EQ(24, r->bits);
  // The writer's pattern: byte i of the plane (rows of 64 bytes) is i * 7 + 13 + i / 64.
  for (int32_t i = 0; i < 64 * 9; ++i) {
    if (i % 64 < 63) ASSERT_EQ(uint8_t(i * 7 + 13 + i / 64), r->pixels[i]) << i;
  }
  XTNDPicture info;
  list.ReadInfo(path.c_str(), &info);
  EXPECT_EQ(21u, info.width);
  EXPECT_EQ(uint32_t(XTND_MASK_8BIT), info.maskKind);
}

}  // namespace
