// Silhouette parts files built in the test, read through OpenPartsLibrary.
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/testing/SuiteTest.h"
#include "rtxcom3/LibraryAccess.h"
#include "rtxcom3/TestHost.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Stores the low byte first and grows the buffer with zeros when the position lies past its end,
// so fields can be written in any order.
void Put16(Bytes& b, size_t at, uint32_t v) {
  if (b.size() < at + 2) b.resize(at + 2);
  b[at] = (unsigned char)v;
  b[at + 1] = (unsigned char)(v >> 8);
}
// The low half goes first, so 4096 (0x1000) is stored as 00 10 00 00.
void Put32(Bytes& b, size_t at, uint32_t v) {
  Put16(b, at, v & 0xFFFF);
  Put16(b, at + 2, v >> 16);
}

// A picture block: width x height, one or three planes, by rows or by columns.
Bytes Block(uint32_t w, uint32_t h, const std::vector<Bytes>& planesByRows, bool byColumns) {
  // The planes follow a 40-byte zeroed header directly, one after another.
  Bytes b(40, 0);
  Put16(b, 2, 21);
  b[18] = byColumns ? 2 : 0;
  b[19] = planesByRows.size() == 3 ? 1 : 0;
  Put16(b, 26, w);
  Put16(b, 28, h);
  // Rows are padded to whole bytes: 9 pixels take (9 + 7) / 8 = 2 bytes.
  const uint32_t stride = (w + 7) / 8;
  for (const Bytes& plane : planesByRows)
    for (uint32_t k = 0; k < stride * h; ++k) {
      // By columns, k runs down one byte column before moving to the next. For 9 x 2 it visits (y,
      // j) = (0,0), (1,0), (0,1), (1,1), so a plane given as 80 80 00 FF is stored as 80 00 80 FF.
      const uint32_t y = byColumns ? k % h : k / stride;
      const uint32_t j = byColumns ? k / h : k % stride;
      b.push_back(plane[y * stride + j]);
    }
  // Record stores block positions in units of two bytes, so each block needs an even length; an 8
  // x 1 block grows from 41 to 42 bytes.
  if (b.size() % 2) b.push_back(0);
  return b;
}

// Builds a record as a 28-byte header, a table with one 16-bit position per block, then the
// blocks.
Bytes Record(const std::vector<Bytes>& blocks) {
  Bytes r(28 + 2 * blocks.size(), 0);
  r[2] = 11;
  Put16(r, 6, (uint32_t)blocks.size());
  for (size_t i = 0; i < blocks.size(); ++i) {
    // The position is taken before the block is appended, so it names the block's start. With a
    // single block it is 30 / 2 = 15.
    Put16(r, 28 + 2 * i, (uint32_t)(r.size() / 2));
    r.insert(r.end(), blocks[i].begin(), blocks[i].end());
  }
  return r;
}

// A file of records; names empty where given so.
Bytes File(const std::vector<Bytes>& records, const std::vector<std::string>& names) {
  // The location and name tables have this many slots whether used or not, so at most 8 records
  // may be passed. With 8 slots the tables begin at 188 and 252, and the first record at 348.
  const uint32_t maximum = 8;
  Bytes f(128, 0);
  f[2] = 1;
  f[3] = 0x80;
  Put16(f, 32, 32000);
  Put32(f, 34, 4096);
  Put32(f, 38, 4096);
  Put16(f, 42, (uint32_t)records.size());
  // Holds the last record's index, so the list must not be empty: zero records would wrap to
  // 0xFFFF.
  Put16(f, 44, (uint32_t)records.size() - 1);
  f[46] = (unsigned char)maximum;
  f[99] = 8;
  f[100] = 12;
  const uint32_t titleAt = 128, locAt = 188, namesAt = locAt + 8 * maximum;
  Put32(f, 108, titleAt);
  Put32(f, 112, locAt);
  Put32(f, 116, namesAt);
  f.resize(namesAt + 12 * maximum, 0);
  memcpy(&f[titleAt], "ｼﾙｴｯﾄの題", strlen("ｼﾙｴｯﾄの題"));
  for (size_t i = 0; i < records.size(); ++i) {
    Put16(f, locAt + 8 * i + 2, (uint32_t)records[i].size());
    // The file's size before the append is the record's offset. The size field above has 16 bits,
    // so a record must stay below 65536 bytes.
    Put32(f, locAt + 8 * i + 4, (uint32_t)f.size());
    // A name slot is 12 zeroed bytes and no terminator is copied, so names must not exceed 12
    // bytes; an empty name leaves the slot zero.
    memcpy(&f[namesAt + 12 * i], names[i].c_str(), names[i].size());
    f.insert(f.end(), records[i].begin(), records[i].end());
  }
  return f;
}

// Each test gets its own temporary folder. Load writes to the same path each time, and gives a
// null pointer when the library refuses the file.
class Silhouette : public ::testing::Test {
 protected:
  std::unique_ptr<LibraryAccess> Load(const Bytes& f) {
    const std::string path = tmp_.File("シルエット.pst");
    EXPECT_TRUE(suitetest::WriteAll(path, f.data(), f.size()));
    return std::unique_ptr<LibraryAccess>(OpenPartsLibrary(path.c_str(), 0));
  }
  suitetest::TempFolder tmp_{"pst"};
};

// The same picture stored by rows and by columns must load to identical pixels, and records
// without a name must get a generated one.
TEST_F(Silhouette, EightColoursByRowsAndByColumnsAndNames) {
  // 9 x 2 pixels: pixel 0 of row 0 has plane bits 1, 0, 1 (value 5).
  const Bytes p0 = {0x80, 0x80, 0x00, 0xFF}, p1 = {0x00, 0x00, 0x00, 0x80}, p2 = {0x80, 0x00, 0x01, 0x00};
  const Bytes rows = Record({Block(9, 2, {p0, p1, p2}, false)});
  const Bytes cols = Record({Block(9, 2, {p0, p1, p2}, true)});
  auto lib = Load(File({rows, cols, Record({Block(1, 1, {{0x80}}, false)}), rows, rows}, {"a", "b", "", "d", ""}));
  ASSERT_TRUE(lib);
  EXPECT_EQ(kLibKindSilhouette, lib->head.kind);
  EXPECT_EQ(kRecordNone, lib->isRecord());
  ASSERT_EQ(5, lib->MakeNameList());
  // Records 2 and 4 have empty names; the generated ones are "2" and "11", so the text is not
  // simply the index.
  EXPECT_STREQ("2", lib->PartsName(2));
  EXPECT_STREQ("11", lib->PartsName(4));
  lib->SetTarget(24, -1, 0, 180, 180, nullptr);
  std::vector<Bytes> pictures;
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(lib->LoadSmall(i));
    EXPECT_EQ(8, lib->picture.bits);
    EXPECT_EQ(9, lib->fullWidth);
    const Colorpctldef& p = lib->picture;
    // Copied out so that the first picture can still be compared after the second load.
    pictures.emplace_back(p.pixels, p.pixels + p.planeSize);
  }
  EXPECT_EQ(pictures[0], pictures[1]);
  // Plane 0 supplies the lowest bit: 1, 0, 1 gives 1 + 4 = 5.
  EXPECT_EQ(5, pictures[0][0]);
  // Nine 8-bit pixels are padded to a 12-byte row, so row 1 starts at 12.
  EXPECT_EQ(3, pictures[0][12 + 8]);  // row 1, x 8: plane bits 1, 1, 0
  EXPECT_EQ(8, lib->paletteEntries);
  EXPECT_EQ(255, lib->palette[5].green);
  EXPECT_EQ(255, lib->palette[5].blue);
  EXPECT_EQ(0, lib->palette[5].red);
  char title[65];
  // Starts at -1 so that the expected 0 shows the call wrote it.
  int count = -1;
  ASSERT_EQ(1, GetLibraryTitle(3, tmp_.File("シルエット.pst").c_str(), title));
  EXPECT_STREQ("ｼﾙｴｯﾄの題", title);
  EXPECT_EQ(1, GetLibraryInfo(3, tmp_.File("シルエット.pst").c_str(), title, &count));
  EXPECT_EQ(0, count);
}

// The 3001-pixel-wide block comes first but is passed over, so the loaded picture is the 8-pixel
// one.
TEST_F(Silhouette, FirstUsableBlockAndInversionOnLightBackgrounds) {
  const Bytes wide = Block(3001, 1, {Bytes(376, 0)}, false);
  const Bytes good = Block(8, 1, {{0x0F}}, false);
  auto lib = Load(File({Record({wide, good})}, {"x"}));
  ASSERT_TRUE(lib);
  lib->MakeNameList();
  ASSERT_TRUE(lib->LoadImageA(0));  // white background by default: rows inverted
  EXPECT_EQ(8u, lib->picture.width);
  EXPECT_EQ(0xF0, lib->picture.pixels[0]);
  // With this target the same record loads without inversion, 0x0F instead of 0xF0.
  lib->SetTarget(1, 2, 0, 180, 180, nullptr);
  ASSERT_TRUE(lib->LoadImageA(0));
  EXPECT_EQ(0x0F, lib->picture.pixels[0]);
  EXPECT_EQ(7u, lib->picture.color1);
}

// Block positions and planes that lie outside the record are not read.
TEST_F(Silhouette, BlocksOutsideTheRecordAreRefused) {
  Bytes pastEnd = Record({Block(8, 1, {{0xFF}}, false)});
  // Replaces the block's position in the table; 0x7FFF stands for byte 65534, while the record has
  // 72 bytes.
  Put16(pastEnd, 28, 0x7FFF);  // block position far past the record
  Bytes shortPlanes = Record({Block(64, 64, {Bytes(512, 1)}, false)});
  // The 64 x 64 plane needs 8 * 64 = 512 bytes; the cut leaves 412 of them, with the block header
  // intact.
  shortPlanes.resize(shortPlanes.size() - 100);  // the plane runs past the record's end
  Bytes manyBlocks = Record({Block(8, 1, {{0xFF}}, false)});
  Put16(manyBlocks, 6, 60000);  // block table past the record
  Put16(manyBlocks, 28, 0x7000);
  auto lib = Load(File({pastEnd, shortPlanes, manyBlocks}, {"a", "b", "c"}));
  ASSERT_TRUE(lib);
  lib->MakeNameList();
  // All three loads use the same open library, so a refused record must not stop the next one from
  // being judged by itself.
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(lib->LoadImageA(i)) << i;
    EXPECT_EQ(kLibFormat, lib->status) << i;
  }
}

TEST_F(Silhouette, WritingAndOtherFilesGiveNull) {
  const Bytes f = File({Record({Block(8, 1, {{0xFF}}, false)})}, {"a"});
  const std::string path = tmp_.File("w.pst");
  ASSERT_TRUE(suitetest::WriteAll(path, f.data(), f.size()));
  // The file is well formed, so the null result comes from the second argument, which is 0 in
  // Load.
  EXPECT_EQ(nullptr, OpenPartsLibrary(path.c_str(), 1));
  Bytes bad = f;
  Put16(bad, 32, 3500);  // the icon side must exceed 3,500
  EXPECT_FALSE(Load(bad));
}

}  // namespace
