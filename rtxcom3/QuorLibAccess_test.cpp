// The own parts library through the library's exported entry: a new file byte for byte,
// parts added, read, renamed and deleted, and damaged record heads refused.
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

// Little-endian, as the file stores its numbers. The top byte is made unsigned first, because
// shifting an int by 24 could reach the sign bit.
uint32_t U32(const Bytes& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | (uint32_t)b[at + 3] << 24;
}
uint16_t U16(const Bytes& b, size_t at) { return (uint16_t)(b[at] | b[at + 1] << 8); }

// Gives each test its own folder and resets the host's counters first. Japanese names in the paths
// exercise the double-byte handling. A library holds its file until its pointer is reset, so the
// tests reset it before they read the bytes.
class PartsLibrary : public testhost::PictureTest {
 protected:
  void SetUp() override { testhost::Reset(); }
  std::string Path(const char* name = "部品表.dlb") const { return tmp_.File(name); }
  std::unique_ptr<LibraryAccess> Open(int mode, const std::string& path) {
    return std::unique_ptr<LibraryAccess>(OpenPartsLibrary(path.c_str(), mode));
  }
  std::unique_ptr<LibraryAccess> NewLibrary() {
    EXPECT_EQ(1, CreateQuorLibraryFile(Path().c_str(), "title", 0));
    return Open(1, Path());
  }
  // Returns the record number, or -1 after a failed add. EXPECT_TRUE is used because ASSERT_TRUE
  // cannot leave a function that returns a value.
  static int Add(LibraryAccess& lib, const char* name, Colorpctldef* p) {
    int n = -1;
    EXPECT_TRUE(lib.AddImage(name, p, nullptr, &n));
    return n;
  }

  suitetest::TempFolder tmp_{"dlb表"};
};

TEST_F(PartsLibrary, NewLibraryBytes) {
  ASSERT_EQ(1, CreateQuorLibraryFile(Path().c_str(), "部品の題名", 1));
  const Bytes f = suitetest::ReadAll(Path());
  // 128 bytes of file head, 128 of library head, 200 locations of 8 and 200 names of 24 make 6656,
  // which is also where the first record goes.
  ASSERT_EQ(6656u, f.size());
  EXPECT_EQ(0, memcmp(f.data(), "QUORPTS\0", 8));
  EXPECT_EQ(COMHEAD_CHECK, U32(f, 60));
  EXPECT_EQ(0, U16(f, 18));
  EXPECT_EQ(0, f[20]);
  const std::string title = "部品の題名";
  EXPECT_EQ(0, memcmp(&f[64], title.c_str(), title.size() + 1));
  for (size_t i = 64 + title.size() + 1; i < 128; ++i) EXPECT_EQ(' ', f[i]) << i;
  // Library head.
  const size_t h = 128;
  EXPECT_EQ(64, U16(f, h + 0));
  EXPECT_EQ(64, U16(f, h + 2));
  EXPECT_EQ(12800u, U32(f, h + 4));
  EXPECT_EQ(0, U16(f, h + 12));
  EXPECT_EQ(0, U16(f, h + 14));
  EXPECT_EQ(200, U16(f, h + 16));
  EXPECT_EQ(8, f[h + 68]);
  EXPECT_EQ(24, f[h + 69]);
  EXPECT_EQ(204u, U32(f, h + 72));
  EXPECT_EQ(256u, U32(f, h + 76));
  EXPECT_EQ(1856u, U32(f, h + 80));
  EXPECT_EQ(6656u, U32(f, h + 84));
  EXPECT_EQ(6656u, U32(f, h + 88));
  EXPECT_EQ(0, f[h + 100]);
  EXPECT_EQ(1, f[h + 101]);
  for (size_t i : {8, 18, 40, 67, 70, 71, 92, 99, 102, 127}) EXPECT_EQ(0, f[h + i]) << i;
  for (size_t i = 256; i < 6656; ++i) ASSERT_EQ(0, f[i]) << i;

  char text[65];
  int count = -1;
  ASSERT_EQ(1, GetLibraryInfo(2, Path().c_str(), text, &count));
  EXPECT_EQ(0, count);
  EXPECT_STREQ("部品の題名", text);
  auto lib = Open(0, Path());
  ASSERT_TRUE(lib);
  EXPECT_TRUE(lib->isTexturePen());
  EXPECT_EQ(kRecordReadOnly, lib->isRecord());
  EXPECT_EQ(0, lib->head.kind);
}

TEST_F(PartsLibrary, TitleIsNeverCutInsideACharacter) {
  // The field leaves 63 bytes for text. After 62 letters one byte is free, too little for a
  // two-byte character, so the ending zero lands at byte 62 and padding begins at 63.
  const std::string title = std::string(62, 'a') + "表";  // 64 bytes: the 表 does not fit
  ASSERT_EQ(1, CreateQuorLibraryFile(Path().c_str(), title.c_str(), 0));
  const Bytes f = suitetest::ReadAll(Path());
  EXPECT_EQ(0, f[64 + 62]);
  EXPECT_EQ(' ', f[64 + 63]);
}

TEST_F(PartsLibrary, SmallAndLargeRecordsRoundTrip) {
  auto lib = NewLibrary();
  ASSERT_TRUE(lib);
  // One picture on each side of the 65536-byte limit: with mask and head, 100 x 100 comes to 31644
  // and 200 x 200 to 125644.
  Colorpctldef* small = Pattern(100, 100, true, 1);
  Colorpctldef* large = Pattern(200, 200, true, 2);
  EXPECT_EQ(0, Add(*lib, "小さい部品", small));
  EXPECT_EQ(1, Add(*lib, "large", large));
  lib.reset();

  const Bytes f = suitetest::ReadAll(Path());
  EXPECT_EQ(2, U16(f, 128 + 12));
  EXPECT_EQ(1, U16(f, 128 + 14));
  EXPECT_EQ(6656u, U32(f, 256 + 4));
  EXPECT_EQ(0, f[256]);            // small
  EXPECT_EQ(1, f[256 + 8]);        // large
  EXPECT_EQ(0, memcmp(&f[1856], "小さい部品", strlen("小さい部品")));
  // The small record's head: sizes of the whole picture, its planes stored.
  const size_t r0 = 6656;
  EXPECT_EQ(100, U16(f, r0 + 4));
  EXPECT_EQ(300, U16(f, r0 + 8));
  EXPECT_EQ(24, U16(f, r0 + 10));
  EXPECT_EQ(180, U16(f, r0 + 12));
  EXPECT_EQ(65535, U16(f, r0 + 22));
  EXPECT_EQ(30000u, U32(f, r0 + 28));
  // Two bits are taken out before comparing and so left open, since whether a plane is packed
  // depends on its content.
  EXPECT_EQ(0x1000u | 0x400u, U32(f, r0) & ~0x80u & ~0x4000u);
  EXPECT_EQ(0u, U32(f, r0 + 40));
  // The large record: a 64 x 64 icon and the whole picture behind it.
  const size_t r1 = U32(f, 256 + 12);
  EXPECT_EQ(200, U16(f, r1 + 4));
  EXPECT_EQ(64, U16(f, r1 + 18));
  EXPECT_EQ(64, U16(f, r1 + 20));
  EXPECT_EQ(0u, U32(f, r1 + 32));
  // A 24-bit record has no palette, so head, stored icon and chunked image add up to the end of
  // the file.
  EXPECT_EQ(f.size(), r1 + 44 + U32(f, r1 + 36) + U32(f, r1 + 40));

  lib = Open(0, Path());
  ASSERT_TRUE(lib);
  ASSERT_EQ(2, lib->MakeNameList());
  EXPECT_STREQ("小さい部品", lib->PartsName(0));
  ASSERT_TRUE(lib->LoadImageA(0));
  EXPECT_EQ(100u, lib->picture.width);
  EXPECT_EQ(0, memcmp(small->pixels, lib->picture.pixels, small->planeSize));
  ASSERT_TRUE(lib->picture.mask);
  EXPECT_EQ(0, memcmp(small->mask, lib->picture.mask, 100 * small->maskRowBytes));
  ASSERT_TRUE(lib->LoadImageA(1));
  EXPECT_EQ(200u, lib->picture.width);
  EXPECT_EQ(0, memcmp(large->pixels, lib->picture.pixels, large->planeSize));
  EXPECT_EQ(0, memcmp(large->mask, lib->picture.mask, 200 * large->maskRowBytes));
  // The same record is now asked for its icon: 64 pixels wide and without a mask, while fullWidth
  // still tells the 200 of the whole picture.
  ASSERT_TRUE(lib->LoadSmall(1));
  EXPECT_EQ(64u, lib->picture.width);
  EXPECT_EQ(200, lib->fullWidth);
  EXPECT_EQ(nullptr, lib->picture.mask);
  lib.reset();
  EXPECT_EQ(0, testhost::Live() - 2);  // only the two test pictures remain
}

TEST_F(PartsLibrary, DeleteClosesTheGapAndRenameWritesTheName) {
  auto lib = NewLibrary();
  ASSERT_TRUE(lib);
  // Widths run from 10 to 15, so a record can be recognised by its width: the 14 checked at the
  // end is record 4.
  for (int i = 0; i < 6; ++i) {
    const std::string name = "p" + std::to_string(i);
    Add(*lib, name.c_str(), Pattern(10 + i, 7, i % 2 == 0, i));
  }
  lib.reset();
  const Bytes before = suitetest::ReadAll(Path());
  uint32_t at[6];
  for (int i = 0; i < 6; ++i) at[i] = U32(before, 256 + 8 * i + 4);
  // Records lie one behind the other in the order they were added, so the distance to the next
  // offset is record 3's length.
  const uint32_t length3 = at[4] - at[3];

  lib = Open(0, Path());  // read only: deleting makes it a writing object
  ASSERT_EQ(6, lib->MakeNameList());
  ASSERT_TRUE(lib->Delete(3));
  EXPECT_FALSE(lib->ReadOnly());
  EXPECT_EQ(3, lib->GetEmptyNo());
  // List position and record number differ here: with record 3 gone, record 5 stands at position
  // 4. In Shift-JIS the new name ends in a backslash byte, the second half of its last character.
  ASSERT_TRUE(lib->Rename(lib->GetRelativeIndex(5), "名前ソ"));
  lib.reset();

  const Bytes after = suitetest::ReadAll(Path());
  EXPECT_EQ(before.size() - length3, after.size());
  EXPECT_EQ(0u, U32(after, 256 + 8 * 3 + 4));
  EXPECT_EQ(at[4] - length3, U32(after, 256 + 8 * 4 + 4));
  EXPECT_EQ(at[5] - length3, U32(after, 256 + 8 * 5 + 4));
  EXPECT_EQ(0, memcmp(&before[at[4]], &after[at[3]], before.size() - at[4]));
  EXPECT_EQ(5, U16(after, 128 + 12));
  // The highest record number stays 5, though five records are left.
  EXPECT_EQ(5, U16(after, 128 + 14));
  EXPECT_EQ(0, after[1856 + 3 * 24]);
  EXPECT_EQ(0, memcmp(&after[1856 + 5 * 24], "名前ソ\0", 7));

  lib = Open(0, Path());
  ASSERT_EQ(5, lib->MakeNameList());
  EXPECT_EQ(5, lib->CheckSameName("名前ソ"));  // list position 4, plus 1
  EXPECT_EQ(-1, lib->GetRelativeIndex(3));
  ASSERT_TRUE(lib->LoadImageA(lib->GetRelativeIndex(4)));
  EXPECT_EQ(14u, lib->picture.width);
}

TEST_F(PartsLibrary, DeletingALargePaletteRecordFreesAllItsBytes) {
  auto lib = NewLibrary();
  // At 8 bits 160 x 160 is 25600 bytes, below the limit, so the record is small and holds its
  // palette itself. The record behind it must move down by the palette's bytes as well, or its
  // offset would not come to 6656.
  Colorpctldef* big = Make(160, 160, 8);
  for (uint32_t i = 0; i < big->planeSize; ++i) big->pixels[i] = (unsigned char)(i % 251);
  PalletDef pal[256];
  for (int i = 0; i < 256; ++i) pal[i] = {(uint8_t)i, (uint8_t)i, (uint8_t)(i / 2), 9};
  int n;
  ASSERT_TRUE(lib->AddImage("big", big, pal, &n));
  ASSERT_TRUE(lib->AddImage("after", Pattern(5, 5, false, 0), nullptr, &n));
  lib->MakeNameList();
  ASSERT_TRUE(lib->Delete(0));
  lib.reset();
  const Bytes f = suitetest::ReadAll(Path());
  EXPECT_EQ(6656u, U32(f, 256 + 8 + 4));  // the next record starts where the deleted one did
  lib = Open(0, Path());
  lib->MakeNameList();
  ASSERT_TRUE(lib->LoadImageA(0));
  EXPECT_EQ(5u, lib->picture.width);
}

TEST_F(PartsLibrary, FullLibraryAndWrongFilesAreRefused) {
  auto lib = NewLibrary();
  // Raising the count in memory spares adding 200 parts. The refusal comes before anything is
  // written, so the file keeps its 6656 bytes.
  lib->head.count = lib->head.maximum;
  EXPECT_EQ(kRecordFull, lib->isRecord());
  int n = -1;
  EXPECT_FALSE(lib->AddImage("x", Pattern(2, 2, false, 0), nullptr, &n));
  EXPECT_EQ(kLibFull, lib->status);
  lib.reset();
  EXPECT_EQ(6656u, suitetest::ReadAll(Path()).size());

  // The graphics family's tag with the suite's check value.
  Bytes f = suitetest::ReadAll(Path());
  // The check value stays right, so it is the tag that gets the file refused.
  memcpy(f.data(), "PTS\0\0\0\0\0", 8);
  ASSERT_TRUE(suitetest::WriteAll(Path("pts.dlb"), f.data(), f.size()));
  {
    std::unique_ptr<LibraryAccess> wrong(OpenPartsLibrary(Path("pts.dlb").c_str(), 0));
    EXPECT_FALSE(wrong);
  }
  // Not a library extension: nothing is opened.
  ASSERT_TRUE(suitetest::WriteAll(Path("a.dlbx"), f.data(), f.size()));
  EXPECT_FALSE(Open(0, Path("a.dlbx")));
}

// A file head whose check value is one bit off is not a library, whichever bit it is.
TEST_F(PartsLibrary, AHeadWhoseCheckValueIsOneBitOffIsRefused) {
  ASSERT_EQ(1, CreateQuorLibraryFile(Path().c_str(), "t", 0));
  const Bytes good = suitetest::ReadAll(Path());
  // The unchanged file opens, so a refusal below is due to the flipped bit.
  ASSERT_TRUE(Open(0, Path()));
  // The lowest and highest bit of each of the four bytes, and one more; bit 15, for example, is
  // the top bit of byte 61.
  for (int bit : {0, 1, 7, 8, 15, 16, 23, 24, 31}) {
    Bytes f = good;
    f[60 + bit / 8] ^= (unsigned char)(1u << (bit % 8));
    ASSERT_TRUE(suitetest::WriteAll(Path("bit.dlb"), f.data(), f.size()));
    EXPECT_FALSE(Open(0, Path("bit.dlb"))) << bit;
    char title[65];
    int count = -1;
    EXPECT_EQ(0, GetLibraryInfo(2, Path("bit.dlb").c_str(), title, &count)) << bit;
  }
}

TEST_F(PartsLibrary, InUseByAnotherProcessGivesNull) {
  ASSERT_EQ(1, CreateQuorLibraryFile(Path().c_str(), "t", 0));
  const int h = wlopen(Path().c_str(), 1);  // held exclusively
  ASSERT_NE(-1, h);
  EXPECT_FALSE(Open(0, Path()));
  // 32 is ERROR_SHARING_VIOLATION, which must still be there to ask for after the open has
  // returned null.
  EXPECT_EQ(32, GetLastError_Libfile());
  wlclose(h);
  EXPECT_TRUE(Open(0, Path()));
}

// Record heads whose rows cannot hold the width, or whose palette exceeds 256 entries,
// are refused instead of read past the planes.
TEST_F(PartsLibrary, DamagedRecordHeadsAreRefused) {
  auto lib = NewLibrary();
  Add(*lib, "g", [&] {
    Colorpctldef* p = Make(20, 10, 8);
    memset(p->pixels, 3, p->planeSize);
    return p;
  }());
  lib.reset();
  const Bytes good = suitetest::ReadAll(Path());
  struct Case {
    const char* what;
    size_t at;
    uint16_t value;
  };
  // The good record is 20 x 10 at 8 bits, with rows of 20 bytes and a plane of 200. Each case
  // alters one 16-bit field, for example to a width of 40 against 20-byte rows, or to 11 rows,
  // which would need 220 bytes.
  const Case cases[] = {
      {"row bytes below the width", 6656 + 8, 8},
      {"width beyond the row bytes", 6656 + 4, 40},
      {"height beyond the plane", 6656 + 6, 11},
      {"bits of 16", 6656 + 10, 16},
  };
  for (const Case& c : cases) {
    Bytes f = good;
    f[c.at] = (unsigned char)c.value;
    f[c.at + 1] = (unsigned char)(c.value >> 8);
    ASSERT_TRUE(suitetest::WriteAll(Path(), f.data(), f.size()));
    auto bad = Open(0, Path());
    // Opening reads the tables but no record heads, so the damage shows up in LoadImageA.
    ASSERT_TRUE(bad);
    bad->MakeNameList();
    EXPECT_FALSE(bad->LoadImageA(0)) << c.what;
    EXPECT_EQ(nullptr, bad->picture.pixels) << c.what;
  }
  EXPECT_EQ(0, testhost::Live() - 1);
}

// A record whose head claims bytes it cannot have is refused for deleting, and the library
// keeps every other part byte for byte.
TEST_F(PartsLibrary, DeletingADamagedRecordLeavesTheOthersWhole) {
  struct Case {
    const char* what;
    size_t field;  // in the middle record's head
    uint32_t value;
  };
  // Offsets 36 and 32 hold the stored sizes of pixels and mask. In 32 bits, 0x7FFFFFF0 plus the
  // 44-byte head would turn negative; in 64 bits the sum stays positive and lies past the end of
  // the file.
  const Case cases[] = {
      {"pixels stored past the file", 36, 0x00100000},
      {"pixels stored into the next record", 36, 0},  // set below: a few bytes more
      {"stored pixel size of -1", 36, 0xFFFFFFFF},
      {"stored mask size of -1", 32, 0xFFFFFFFF},
      {"stored pixel size wrapping the sum", 36, 0x7FFFFFF0},
  };
  auto lib = NewLibrary();
  Colorpctldef* parts[3] = {Pattern(30, 20, true, 1), Pattern(25, 9, true, 2), Pattern(17, 11, true, 3)};
  for (int i = 0; i < 3; ++i) Add(*lib, ("p" + std::to_string(i)).c_str(), parts[i]);
  lib.reset();
  const Bytes good = suitetest::ReadAll(Path());
  const uint32_t middle = U32(good, 256 + 8 + 4);
  for (const Case& c : cases) {
    Bytes f = good;
    uint32_t value = c.value;
    // Three bytes more than the real size put the claimed end inside the third record, though
    // still within the file.
    if (value == 0) value = U32(good, middle + 36) + 3;
    memcpy(&f[middle + c.field], &value, 4);
    ASSERT_TRUE(suitetest::WriteAll(Path(), f.data(), f.size()));
    {
      auto bad = Open(1, Path());
      ASSERT_TRUE(bad) << c.what;
      ASSERT_EQ(3, bad->MakeNameList());
      EXPECT_FALSE(bad->Delete(1)) << c.what;
      EXPECT_EQ(kLibFormat, bad->status) << c.what;
    }
    // Delete has to refuse before its temporary file can replace the library, so not a byte may
    // differ.
    EXPECT_TRUE(f == suitetest::ReadAll(Path())) << c.what;
    auto again = Open(0, Path());
    ASSERT_EQ(3, again->MakeNameList());
    for (int i : {0, 2}) {
      ASSERT_TRUE(again->LoadImageA(i)) << c.what << " " << i;
      EXPECT_EQ(0, memcmp(parts[i]->pixels, again->picture.pixels, parts[i]->planeSize)) << c.what;
      EXPECT_EQ(0, memcmp(parts[i]->mask, again->picture.mask, parts[i]->height * parts[i]->maskRowBytes))
          << c.what;
    }
  }
}

TEST(PartsTypes, ExtensionsAndTypeList) {
  EXPECT_EQ(6, PartsExtnameChk("c:\\x\\a.pt3"));
  EXPECT_EQ(2, PartsExtnameChk("a.dlb"));
  EXPECT_EQ(0, PartsExtnameChk("a.dlbx"));
  EXPECT_EQ(0, PartsExtnameChk("noext"));
  // In Shift-JIS the second byte of 表 is a backslash, and the folder name has a dot of its own.
  // The last dot is the one that counts, and case is ignored.
  EXPECT_EQ(3, PartsExtnameChk("表.b\\x.Pst"));
  EXPECT_EQ(0, PartsExtnameChk("x.\x95."));  // the '.' after 0x95 is a trail byte
  EXPECT_EQ(7, RtxCom_LibNumFileTypes());
  LIBFILETYPEINFO info;
  RtxCom_LibGetFileTypeInfo(0, &info);
  EXPECT_EQ(3, info.type);
  EXPECT_STREQ("PST", info.extension);
  RtxCom_LibGetFileTypeInfo(6, &info);
  EXPECT_EQ(2, info.type);
  EXPECT_STREQ("Corvinaﾌｫﾄﾚﾀｯﾁ 部品", info.description);
  char path[32] = "x";
  AddQuorExtName(path);
  EXPECT_STREQ("x.DLB", path);
}

class PartsPictures : public testhost::PictureTest {};

TEST_F(PartsPictures, SmallIconSizes) {
  Colorpctldef icon;
  Colorpctldef* wide = Make(200, 100, 24);
  ASSERT_EQ(1, make_small_icon(wide, 64, &icon, 0, nullptr));
  EXPECT_EQ(64u, icon.width);
  EXPECT_EQ(32u, icon.height);
  testhost::Free(icon.pixels);
  // Scaled to 64 high, a picture 1 wide and 200 high would be 64 / 200 of a pixel wide, which
  // comes to 0, so no icon is made.
  EXPECT_EQ(0, make_small_icon(Make(1, 200, 24), 64, &icon, 0, nullptr));
}

TEST_F(PartsPictures, FillOutsideMaskWritesEveryByte) {
  Colorpctldef* p = Make(3, 1, 24 | CPF_MASK);
  memset(p->pixels, 0, p->planeSize);
  p->mask[0] = 0x40;  // only the middle pixel is inside
  // The colour's low byte goes first, so 0x332211 is written as 11 22 33. The mask's top bit is
  // the leftmost pixel.
  Fill_OutsideMask(p, 0x332211);
  const unsigned char expect[9] = {0x11, 0x22, 0x33, 0, 0, 0, 0x11, 0x22, 0x33};
  EXPECT_EQ(0, memcmp(expect, p->pixels, 9));
  Colorpctldef* g = Make(2, 1, 8 | CPF_MASK | CPF_MASK8);
  g->pixels[0] = g->pixels[1] = 5;
  g->mask[0] = 0;
  g->mask[1] = 1;
  // At 8 bits the low byte of the value is used, 0xFF of 0x1FF, and a mask byte of 1 counts as
  // inside.
  Fill_OutsideMask(g, 0x1FF);
  EXPECT_EQ(0xFF, g->pixels[0]);
  EXPECT_EQ(5, g->pixels[1]);
}

}  // namespace
