// The layered image file through its entries: what goes in comes back, the bytes are where
// other programs look for them, and damaged files give only the reader's codes.
#include "rtx/files/QrpFile.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/testing/SuiteTest.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/files/FormatHost.h"

namespace {

// GetTempPathA returns the folder with its closing backslash, so the name is joined on directly.
// The process id in the name keeps test runs going on at the same time from overwriting each
// other's files.
std::string TempPath(const char* name) {
  char dir[MAX_PATH];
  ::GetTempPathA(sizeof dir, dir);
  return std::string(dir) + "qrp_" + std::to_string(::GetCurrentProcessId()) + "_" + name;
}

std::vector<uint8_t> FileBytes(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    // An int and not a byte: fgetc returns EOF outside the byte range, so a stored 0xFF does not
    // end the loop early.
    int c;
    while ((c = std::fgetc(f)) != EOF) bytes.push_back(uint8_t(c));
    std::fclose(f);
  }
  return bytes;
}

// Writes the first n bytes, replacing what the file held. n may be 0, which leaves an empty file,
// but must not exceed bytes.size().
void PutFile(const std::string& path, const std::vector<uint8_t>& bytes, size_t n) {
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, n, f);
  std::fclose(f);
}

// Copies with memcpy since the offset need not be aligned; on this little-endian platform the
// lowest byte comes first. The caller keeps at + 4 within the vector.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  uint32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

// A plane of a pattern that differs row to row and from plane to plane.
QrpPlane Pattern(int32_t width, int32_t height, uint32_t bits, int seed) {
  QrpPlane p;
  p.rowBytes = QrpRowBytes(width, bits);
  p.bytes.resize(size_t(p.rowBytes) * height);
  // The fill includes any padding, so later comparisons cover whole rows. With seed 1 and 64 bytes
  // a row, byte 64 is 448 + 13 + 1 = 462, stored as 206. The row term keeps rows apart even where
  // the row length times 7 is a multiple of 256.
  for (size_t i = 0; i < p.bytes.size(); ++i) p.bytes[i] = uint8_t((i * 7 + seed * 13 + i / p.rowBytes) & 0xFF);
  return p;
}

// A text object of no characters: the head alone, its size word 59.
std::vector<uint8_t> EmptyTextObject() {
  std::vector<uint8_t> t(59, 0);
  t[0] = 59;
  return t;
}

// Builds one content that reaches the different record shapes: masks with and without a plane,
// layers with and without alpha, and one layer with text. The planes take the seeds 1 to 8, one
// each, so a plane read into the wrong place compares unequal.
QrpContent LayeredPicture(int32_t w, int32_t h) {
  QrpContent c;
  std::strcpy(c.title, "花火の夜");
  QrpPicture& p = c.picture;
  p.width = w;
  p.height = h;
  p.xDpi = 300;
  p.yDpi = 150;
  p.bits = 24;
  p.colourCount = 256;
  p.background = 0x00FF8040;
  p.maskState = 2;
  p.pixels = Pattern(w, h, 24, 1);
  p.hasMask = true;
  p.maskBits = 8;
  p.mask = Pattern(w, h, 8, 2);
  QrpMask first, second;
  first.name = "ﾏｽｸ1";
  first.bits = 8;
  second.name = "空の部分";
  second.bits = 8;
  second.plane = Pattern(w, h, 8, 3);
  c.masks = {first, second};
  c.currentMask = 0;
  QrpLayer back, middle, top;
  back.flags = 1 | 2;
  back.name = "背景";
  back.width = w;
  back.height = h;
  back.pixels = Pattern(w, h, 24, 4);
  // The middle layer is smaller than the picture and starts at y = -2, so the file must keep the
  // sign of a position and each layer's own size.
  middle.flags = 2 | 4;
  middle.name = "人物";
  middle.transparency = 30;
  middle.x = 3;
  middle.y = -2;
  middle.width = 7;
  middle.height = 5;
  middle.pixels = Pattern(7, 5, 24, 5);
  middle.alpha = Pattern(7, 5, 8, 6);
  top.flags = 0;
  top.name = "文字";
  top.width = 4;
  top.height = 3;
  top.pixels = Pattern(4, 3, 24, 7);
  top.alpha = Pattern(4, 3, 8, 8);
  top.text = EmptyTextObject();
  c.layers = {back, middle, top};
  c.currentLayer = 1;
  // Values run from 1 to 132 here and from 200 down to 137 below, so no two bytes within a block
  // are equal and a shifted or cut copy shows.
  for (int i = 0; i < 132; ++i) c.drawColours[i] = uint8_t(i + 1);
  for (int i = 0; i < 64; ++i) c.printInfo[i] = uint8_t(200 - i);
  c.view[0] = 11;
  c.view[1] = 22;
  c.view[2] = 32;
  return c;
}

TEST(QrpFile, ALayeredPictureComesBackWithEverythingItHeld) {
  const std::string path = TempPath("layers.qrp");
  const QrpContent out = LayeredPicture(21, 9);
  ASSERT_EQ(kQrpOk, WriteQrpFile(path.c_str(), out, nullptr));
  QrpContent in;
  ASSERT_EQ(kQrpOk, ReadQrpFile(path.c_str(), in, nullptr));
  EXPECT_STREQ(in.title, "花火の夜");
  EXPECT_EQ(in.picture.width, 21);
  EXPECT_EQ(in.picture.xDpi, 300);
  EXPECT_EQ(in.picture.yDpi, 150);
  EXPECT_EQ(in.picture.bits, 24u);
  EXPECT_EQ(in.picture.background, 0x00FF8040u);
  EXPECT_EQ(in.picture.maskState, 2u);
  EXPECT_EQ(in.picture.pixels.bytes, out.picture.pixels.bytes);
  ASSERT_TRUE(in.picture.hasMask);
  EXPECT_EQ(in.picture.maskBits, 8u);
  EXPECT_EQ(in.picture.mask.bytes, out.picture.mask.bytes);
  ASSERT_EQ(in.masks.size(), 2u);
  EXPECT_EQ(in.currentMask, 0);
  EXPECT_EQ(in.masks[0].name, "ﾏｽｸ1");
  EXPECT_TRUE(in.masks[0].plane.Empty());
  EXPECT_EQ(in.masks[1].name, "空の部分");
  EXPECT_EQ(in.masks[1].plane.bytes, out.masks[1].plane.bytes);
  ASSERT_EQ(in.layers.size(), 3u);
  EXPECT_EQ(in.currentLayer, 1);
  // Two of the layers hold no text and one no alpha, so the loop also checks that absent parts
  // come back as empty vectors.
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const QrpLayer& a = out.layers[i];
    const QrpLayer& b = in.layers[i];
    EXPECT_EQ(b.flags, a.flags);
    EXPECT_EQ(b.name, a.name);
    EXPECT_EQ(b.transparency, a.transparency);
    EXPECT_EQ(b.x, a.x);
    EXPECT_EQ(b.y, a.y);
    EXPECT_EQ(b.width, a.width);
    EXPECT_EQ(b.height, a.height);
    EXPECT_EQ(b.pixels.bytes, a.pixels.bytes);
    EXPECT_EQ(b.alpha.bytes, a.alpha.bytes);
    EXPECT_EQ(b.text, a.text);
  }
  ASSERT_TRUE(in.hasDrawColours && in.hasPrintInfo && in.hasView);
  EXPECT_EQ(0, std::memcmp(in.drawColours, out.drawColours, 132));
  EXPECT_EQ(0, std::memcmp(in.printInfo, out.printInfo, 64));
  EXPECT_EQ(in.view[0], 11);
  EXPECT_EQ(in.view[2], 32);

  // Where other programs look: head, block header, chunk order, directory order.
  const std::vector<uint8_t> b = FileBytes(path);
  EXPECT_EQ(b[18] | b[19] << 8, 2);
  EXPECT_EQ(b[20], 1);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[64])), "花火の夜");
  EXPECT_EQ(U32(b, 128), 256u);
  // The head gives the directory's offset at 136 and its length at 140. Seven entries take 4 + 32
  // * 7 = 228 bytes, and the directory ends the file, so dir + 228 is the file size.
  const uint32_t dir = U32(b, 136);
  EXPECT_EQ(U32(b, 140), 4u + 32u * 7);
  EXPECT_EQ(dir + 4 + 32 * 7, b.size());
  ASSERT_EQ(U32(b, dir), 7u);
  std::string dirOrder, fileOrder;
  std::vector<std::pair<uint32_t, std::string>> at;
  for (uint32_t i = 0; i < 7; ++i) {
    const std::string tag(reinterpret_cast<const char*>(&b[dir + 4 + 32 * i]), 4);
    dirOrder += tag + " ";
    at.push_back({U32(b, dir + 4 + 32 * i + 4), tag});
  }
  // Pairs sort by offset first, which turns the directory's entries into file order. The two
  // orders differ: PMAP is second in the directory but fifth in the file, so a chunk has to be
  // found by its offset and not by its position.
  std::sort(at.begin(), at.end());
  for (auto& e : at) fileOrder += e.second + " ";
  EXPECT_EQ(dirOrder, "PREV PMAP MASK LAYR DRWC PRNI VIEW ");
  EXPECT_EQ(fileOrder, "PREV DRWC PRNI VIEW PMAP MASK LAYR ");
  EXPECT_EQ(at[0].first, 256u);
  ::DeleteFileA(path.c_str());
}

// Depths and masks: each kind writes the header fields and reads back its planes.
TEST(QrpFile, EachDepthKeepsItsPaletteAndItsMaskPlaneOrItsPlaceholder) {
  // The second and third cases share 8 bits and differ in grey, which the file must record as
  // kinds 1 and 3. The mask depth is stored even where there is no mask plane.
  struct Case {
    uint32_t bits;
    bool grey;
    uint32_t colours;
    bool mask;
    uint32_t kind;  // stored colour kind
    uint32_t maskBits;
  } cases[] = {
      {1, false, 2, false, 0, 1},
      {8, false, 12, true, 1, 1},
      {8, true, 256, false, 3, 8},
      {24, false, 256, false, 2, 8},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.bits * 10 + k.grey);
    const std::string path = TempPath("depth.qrp");
    QrpContent c;
    QrpPicture& p = c.picture;
    p.width = 13;
    p.height = 6;
    p.bits = k.bits;
    p.grey = k.grey;
    p.colourCount = k.colours;
    // Entry 11 becomes 11, 33, 244, 94. It is the last of the 12 colours in the palette case, so
    // the check below would notice a table one entry short.
    for (int i = 0; i < 256; ++i) p.palette[i] = PalletDef{uint8_t(i), uint8_t(i * 3), uint8_t(255 - i), uint8_t(i ^ 0x55)};
    if (k.grey)
      for (int i = 0; i < 256; ++i) p.palette[i] = PalletDef{uint8_t(i), uint8_t(i), uint8_t(i), uint8_t(i)};
    p.pixels = Pattern(13, 6, k.bits, 9);
    p.hasMask = k.mask;
    p.maskBits = k.maskBits;
    if (k.mask) p.mask = Pattern(13, 6, k.maskBits, 10);
    ASSERT_EQ(kQrpOk, WriteQrpFile(path.c_str(), c, nullptr));
    const std::vector<uint8_t> b = FileBytes(path);
    // PMAP is the fifth chunk in the file; find it through the directory's second entry.
    const uint32_t dir = U32(b, 136);
    const uint32_t pmap = U32(b, dir + 4 + 32 + 4);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[dir + 4 + 32]), 4), "PMAP");
    EXPECT_EQ(U32(b, pmap + 16), k.kind);
    EXPECT_EQ(U32(b, pmap + 48), k.maskBits);
    EXPECT_EQ(U32(b, pmap + 60), k.mask ? 0u : 4u);
    // No LAYR chunk for one layer; the placeholder mask record without a plane.
    EXPECT_EQ(U32(b, dir), 6u);
    // MASK is the directory's third entry, hence 64 bytes past the first. Two words, 8 bytes,
    // precede the chunk's first record, which begins with the mask's name.
    const uint32_t mask = U32(b, dir + 4 + 64 + 4);
    EXPECT_EQ(U32(b, mask), 1u);
    EXPECT_EQ(U32(b, mask + 4), 0u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[mask + 8])), "ﾏｽｸ1");
    EXPECT_EQ(U32(b, mask + 8 + 280), 0u);

    QrpContent in;
    ASSERT_EQ(kQrpOk, ReadQrpFile(path.c_str(), in, nullptr));
    EXPECT_EQ(in.picture.bits, k.bits);
    EXPECT_EQ(in.picture.grey, k.grey);
    EXPECT_EQ(in.picture.pixels.bytes, p.pixels.bytes);
    EXPECT_EQ(in.picture.hasMask, k.mask);
    if (k.mask) EXPECT_EQ(in.picture.mask.bytes, p.mask.bytes);
    EXPECT_TRUE(in.layers.empty());
    if (k.bits == 8 && !k.grey) {
      EXPECT_EQ(in.picture.colourCount, 12u);
      EXPECT_EQ(in.picture.palette[11].red, 33);
      EXPECT_EQ(in.picture.palette[11].blue, 11 ^ 0x55);
    }
    ::DeleteFileA(path.c_str());
  }
}

TEST(QrpFile, ThePreviewIsTheLargestThousandthWithinNinetySixAndComesThroughTheRecord) {
  int32_t w, h;
  // The width decides: 96 / 200 is 480 thousandths, and 50 * 480 / 1000 = 24. A 96 by 96 picture
  // already fits and keeps its size.
  QrpPreviewSize(200, 50, &w, &h);
  EXPECT_EQ(w, 96);
  EXPECT_EQ(h, 24);
  QrpPreviewSize(96, 96, &w, &h);
  EXPECT_EQ(w, 96);
  EXPECT_EQ(h, 96);

  const std::string path = TempPath("preview.qrp");
  QrpContent c;
  c.picture.width = 200;
  c.picture.height = 50;
  c.picture.bits = 24;
  c.picture.pixels = Pattern(200, 50, 24, 0);
  // With one value everywhere, scaling has nothing to blend, so a difference from 100 in the
  // preview comes from the sharpening.
  std::fill(c.picture.pixels.bytes.begin(), c.picture.pixels.bytes.end(), 100);
  ASSERT_EQ(kQrpOk, WriteQrpFile(path.c_str(), c, nullptr));

  // Static so that the lambda below can use it without a capture, and so that the pixels outlive
  // the callback that hands out their address.
  static std::vector<uint8_t> plane;
  XTNDPicture info = {}, preview = {};
  uint32_t palette[256] = {};
  preview.palette = palette;
  preview.allocate = [](XTNDPicture* p) -> XTNDPicture* {
    // Rounds the row up to a multiple of four: 15 bytes would become 16. The 0xEE fill differs
    // from both values expected below, so a pixel that was not written shows up.
    p->rowBytes = (p->width * p->bitsPerPixel / 8 + 3) & ~3u;
    plane.assign(size_t(p->rowBytes) * p->height, 0xEE);
    p->pixels = plane.data();
    return p;
  };
  char title[64];
  ASSERT_EQ(kQrpOk, ReadQrpInfo(path.c_str(), title, &info, &preview));
  EXPECT_EQ(info.width, 200u);
  EXPECT_EQ(info.colorType, XTND_COLOR_FULL);
  EXPECT_EQ(info.maskKind, 0u);  // no mask plane
  EXPECT_EQ(preview.width, 96u);
  EXPECT_EQ(preview.height, 24u);
  // A flat picture sharpens to itself inside and darkens at the edges, where the missing
  // neighbours count as 0: 100 * (25 - 8) / 17 = 100; a corner (3 inside) 100 * 22 / 17.
  EXPECT_EQ(plane[size_t(preview.rowBytes) * 10 + 30], 100);
  // Integer division makes this 2200 / 17 = 129.
  EXPECT_EQ(plane[0], 100 * (25 - 3) / 17);
  ::DeleteFileA(path.c_str());
}

// The common image library's file holds the picture chunk only: one layer, no masks.
TEST(QrpFile, APictureChunkOnlyFileReadsAsOneLayer) {
  const std::string path = TempPath("pmap.qrp");
  Colorpctldef pic = {};
  pic.bits = 24;
  pic.width = 5;
  pic.height = 4;
  // Five pixels of three bytes need 15, padded to 16, and four rows make the 64 bytes of the
  // plane. The comparison below covers the padding too.
  pic.rowBytes = 16;
  pic.planeSize = 64;
  std::vector<uint8_t> pixels(64);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i * 3);
  pic.pixels = pixels.data();
  ASSERT_EQ(1, SaveImageFile(path.c_str(), "x", &pic, nullptr));
  QrpContent in;
  ASSERT_EQ(kQrpOk, ReadQrpFile(path.c_str(), in, nullptr));
  EXPECT_EQ(in.picture.pixels.bytes, pixels);
  EXPECT_TRUE(in.layers.empty());
  EXPECT_TRUE(in.masks.empty());
  EXPECT_EQ(in.picture.xDpi, 0);  // as stored: the document applies its resolution rule
  ::DeleteFileA(path.c_str());
}

// A damaged file gives a code of the reader and nothing half read, at every length and
// under random damage; what it refuses, it refuses before allocating.
TEST(QrpFile, TruncationAndDamageGiveOnlyTheReadersCodes) {
  const std::string good = TempPath("good.qrp");
  const std::string bad = TempPath("bad.qrp");
  ASSERT_EQ(kQrpOk, WriteQrpFile(good.c_str(), LayeredPicture(9, 5), nullptr));
  const std::vector<uint8_t> bytes = FileBytes(good);
  // The directory ends the file, so every cut loses part of it, and kQrpOk is not accepted at any
  // length short of the whole.
  for (size_t n = 0; n < bytes.size(); ++n) {
    PutFile(bad, bytes, n);
    QrpContent in;
    const int r = ReadQrpFile(bad.c_str(), in, nullptr);
    ASSERT_TRUE(r == kQrpReadFailed || r == kQrpNotThisFormat) << n << ": " << r;
    EXPECT_TRUE(in.picture.pixels.Empty() && in.layers.empty());
  }
  std::mt19937 random(52);
  for (int round = 0; round < 1500; ++round) {
    std::vector<uint8_t> damaged = bytes;
    // One to four bytes change per round. Every third round writes random values; the others write
    // 0xFF, which can turn counts, sizes and offsets into very large ones. The fixed seed repeats
    // the same damage on each run.
    for (int k = 0; k < 1 + round % 4; ++k) {
      const size_t at = random() % damaged.size();
      damaged[at] = round % 3 == 0 ? uint8_t(random()) : uint8_t(0xFF);
    }
    PutFile(bad, damaged, damaged.size());
    QrpContent in;
    const int r = ReadQrpFile(bad.c_str(), in, nullptr);
    // kQrpOk is allowed here, since damage that falls on pixel bytes changes the picture but not
    // the structure.
    ASSERT_TRUE(r == kQrpOk || r == kQrpReadFailed || r == kQrpNotThisFormat || r == kQrpNoMemory) << r;
  }
  ::DeleteFileA(good.c_str());
  ::DeleteFileA(bad.c_str());
}

// Records that do not describe their planes are refused; a text object the text tools could
// not read is dropped and its layer loads plain.
TEST(QrpFile, RecordsThatLieAreRefusedAndAnUnsoundTextObjectIsDropped) {
  const std::string path = TempPath("lie.qrp");
  ASSERT_EQ(kQrpOk, WriteQrpFile(path.c_str(), LayeredPicture(9, 5), nullptr));
  const std::vector<uint8_t> bytes = FileBytes(path);
  const uint32_t dir = U32(bytes, 136);
  // Returns a chunk's file offset, or 0 when the tag is not in the directory. The lambda's result
  // type is deduced, so both returns must have the same type, hence 0u.
  auto chunk = [&](const char* tag) {
    for (uint32_t i = 0; i < U32(bytes, dir); ++i)
      if (std::memcmp(&bytes[dir + 4 + 32 * i], tag, 4) == 0) return U32(bytes, dir + 4 + 32 * i + 4);
    return 0u;
  };
  const uint32_t pmap = chunk("PMAP"), layr = chunk("LAYR"), mask = chunk("MASK");
  // The third layer's record: after the first two records and their planes.
  uint32_t third = layr + 8;
  // A record is 512 bytes followed by its pixels, alpha and text, whose lengths stand at 288, 300
  // and 304, so stepping over one adds all four.
  for (int i = 0; i < 2; ++i)
    third += 512 + U32(bytes, third + 288) + U32(bytes, third + 300) + U32(bytes, third + 304);
  // Stops the test if the walk has landed elsewhere, since the table below patches bytes relative
  // to this record. 59 is the size of the text object, which the third layer alone holds.
  ASSERT_EQ(U32(bytes, third + 304), 59u);
  const uint32_t text = third + 512 + U32(bytes, third + 288) + U32(bytes, third + 300);
  // Each case overwrites one four-byte word in a fresh copy. Row bytes of 24 are too small because
  // 9 pixels of 24 bits need 27. The background case sets the second layer's flags word to 3, the
  // value the first layer has; that first layer has no alpha or text, so its pixel length alone
  // leads to the second record.
  struct Case {
    const char* what;
    uint32_t at;
    uint32_t value;
    int code;
  } cases[] = {
      {"row bytes too small for the width", pmap + 20, 24, kQrpNotThisFormat},
      {"a picture wider than its stored data", pmap + 0, 29999, kQrpNotThisFormat},
      {"a mask count beyond its chunk", mask, 100000, kQrpNotThisFormat},
      {"a mask record of another width", mask + 8 + 320 + 256, 8, kQrpNotThisFormat},
      {"a layer count beyond its chunk", layr, 0x7FFFFFFF, kQrpNotThisFormat},
      {"a background layer not first", layr + 8 + 512 + U32(bytes, layr + 8 + 288) , 3, kQrpNotThisFormat},
      {"a layer's row bytes too small", third + 280, 4, kQrpNotThisFormat},
      {"a text object beyond its chunk", third + 304, 0x10000000, kQrpNotThisFormat},
      {"a text object unequal to its size word", text, 60, kQrpNotThisFormat},
      {"an unsound text object is dropped", text + 31, 9, kQrpOk},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    std::vector<uint8_t> b = bytes;
    std::memcpy(&b[k.at], &k.value, 4);
    PutFile(path, b, b.size());
    QrpContent in;
    EXPECT_EQ(k.code, ReadQrpFile(path.c_str(), in, nullptr));
    if (k.code == kQrpOk) {
      ASSERT_EQ(in.layers.size(), 3u);
      EXPECT_TRUE(in.layers[2].text.empty());
      EXPECT_FALSE(in.layers[2].pixels.Empty());
    }
  }
  ::DeleteFileA(path.c_str());
}

// The layered file the album program's converter reads in its own tests is one this writer
// wrote (QRP_WRITE_FIXTURE=1 writes it again); it reads back as it was made.
TEST(QrpFile, TheSharedLayeredFixtureIsThisWritersFile) {
  const std::string fixture = suitetest::SourcePath("rtxcom3\\testdata\\layered-rtx.qrp");
  const QrpContent made = LayeredPicture(21, 9);
  // Without the variable the stored file is only read. After a change to the planes compared
  // below, the fixture has to be written again or the test fails.
  if (std::getenv("QRP_WRITE_FIXTURE")) ASSERT_EQ(kQrpOk, WriteQrpFile(fixture.c_str(), made, nullptr));
  QrpContent in;
  ASSERT_EQ(kQrpOk, ReadQrpFile(fixture.c_str(), in, nullptr));
  EXPECT_EQ(in.picture.pixels.bytes, made.picture.pixels.bytes);
  ASSERT_EQ(in.layers.size(), 3u);
  EXPECT_EQ(in.layers[2].text, made.layers[2].text);
  EXPECT_EQ(in.masks[1].plane.bytes, made.masks[1].plane.bytes);
}

// The common image library stores 0 dpi: a document read through the host gets the
// settings' resolution instead, and stored values outside 10 .. 9999 are held to them.
TEST(QrpFile, ResolutionsReadThroughTheHostFollowTheReadRule) {
  CreateConverterList(::GetModuleHandleA(nullptr));
  const int32_t settings = NewImageResolutionX.Get() > 0 ? NewImageResolutionX.Get() : 180;
  const std::string path = TempPath("dpi.qrp");
  // Pairs of stored and expected values: 0 takes the setting, 5 is raised to 10, 12000 is lowered
  // to 9999, and 300 passes unchanged.
  const int32_t cases[][2] = {{0, settings}, {5, 10}, {12000, 9999}, {300, 300}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k[0]);
    QrpContent c;
    c.picture.width = 3;
    c.picture.height = 2;
    c.picture.xDpi = k[0];
    c.picture.yDpi = k[0];
    c.picture.pixels = Pattern(3, 2, 24, 0);
    ASSERT_EQ(kQrpOk, WriteQrpFile(path.c_str(), c, nullptr));
    PictureFile file;
    ReadDocumentFile(path.c_str(), file, 0, nullptr);
    EXPECT_EQ(file.xDpi, k[1]);
    EXPECT_EQ(file.yDpi, k[1]);
    ASSERT_NE(file.native, nullptr);
  }
  DestroyConverterList();
  ::DeleteFileA(path.c_str());
}

TEST(QrpFile, AFileThatCannotBeWrittenLeavesNothing) {
  QrpContent c = LayeredPicture(9, 5);
  // The missing folder makes both directions fail, each with its own code; reading gives
  // kQrpReadFailed and not kQrpNotThisFormat, as there are no bytes to judge.
  EXPECT_EQ(kQrpWriteFailed, WriteQrpFile("C:\\no-such-folder\\x.qrp", c, nullptr));
  EXPECT_EQ(kQrpReadFailed, ReadQrpFile("C:\\no-such-folder\\x.qrp", c, nullptr));
}

}  // namespace
