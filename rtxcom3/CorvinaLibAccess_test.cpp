// The graphics family's parts through the stand-in family library (OVPTSIMG.DLL), found
// through the registry as the programs find it.
#include <windows.h>

#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/standins/ovptsimg/OvPtsImg.h"
#include "platform/testing/SuiteTest.h"
#include "rtxcom3/LibraryAccess.h"

namespace {

// Folder is the last key of this path, not a value in it: SetUp writes the folder's text to the
// value Ovlib32 inside the key, and TearDown deletes the key again.
const char kKey[] = "SOFTWARE\\Orvanta\\Common\\SETUP\\Folder";

// One record of a parts file to be written. A name shorter than the record's field is filled up
// with zeros; one that fills the field gets no terminator, since File copies it with strncpy.
struct Part {
  const char* name;
  uint32_t width, height;
  uint8_t pad = 0;  // 1: the stand-in answers in the address form
};

class FamilyParts : public ::testing::Test {
 protected:
  void SetUp() override {
    HKEY key;
    // Creating a key under HKEY_LOCAL_MACHINE takes write rights there. Without them the assertion
    // ends SetUp and the test body does not run.
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr));
    const std::string folder = suitetest::ProgramFolder();
    // The size counts the terminating zero, as REG_SZ data requires.
    RegSetValueExA(key, "Ovlib32", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()), DWORD(folder.size() + 1));
    RegCloseKey(key);
  }
  void TearDown() override { RegDeleteKeyA(HKEY_LOCAL_MACHINE, kKey); }

  // Builds the file in memory, the head followed by one fixed-size record per part, then writes it
  // to the temporary folder and returns its path. Head and record start zeroed, so fields not set
  // here are zero in the file.
  std::string File(const std::vector<Part>& parts, const char* name = "部品.pts") {
    OvPtsFileHead head = {};
    memcpy(head.magic, "OVPTSTST", 8);
    strcpy(head.title, "家族の部品");
    head.count = uint16_t(parts.size());
    std::vector<unsigned char> f(reinterpret_cast<unsigned char*>(&head), reinterpret_cast<unsigned char*>(&head) + sizeof head);
    for (const Part& p : parts) {
      OvPtsFileRecord r = {};
      strncpy(r.name, p.name, sizeof r.name);
      r.width = p.width;
      r.height = p.height;
      // Three different values, so that a check on a single byte tells which colour it holds: a
      // loaded pixel has 50 in its first byte and 200 in its third, blue before red.
      r.red = 200;
      r.green = 100;
      r.blue = 50;
      r.pad = p.pad;
      const unsigned char* b = reinterpret_cast<const unsigned char*>(&r);
      f.insert(f.end(), b, b + sizeof r);
    }
    const std::string path = tmp_.File(name);
    EXPECT_TRUE(suitetest::WriteAll(path, f.data(), f.size()));
    return path;
  }
  static long Calls(int ordinal) {
    auto count = reinterpret_cast<long (*)(int)>(GetProcAddress(GetModuleHandleA("OVPTSIMG.DLL"), "PtsCallCount"));
    return count ? count(ordinal) : -1;
  }
  suitetest::TempFolder tmp_{"family"};
};

TEST_F(FamilyParts, ListingNamesAndDrawingSizes) {
  // The second record has neither name nor size and is left out of the list. From there on
  // positions and record numbers differ: position 1 is record 2 and position 2 is record 3.
  const std::string path = File({{"花", 1016, 508}, {"", 0, 0}, {"", 1016, 1016}, {"big", 80000, 40000}});
  std::unique_ptr<LibraryAccess> lib(OpenPartsLibrary(path.c_str(), 0));
  ASSERT_TRUE(lib);
  EXPECT_EQ(kLibKindFamily, lib->head.kind);
  EXPECT_STREQ("家族の部品", lib->title);
  ASSERT_EQ(3, lib->GetRecordCount());
  EXPECT_STREQ("花", lib->PartsName(0));
  EXPECT_STREQ("2", lib->PartsName(1));  // record 2, written in base 3
  ASSERT_EQ(1, lib->ReCalcImageSize(0));
  EXPECT_EQ(180, lib->fullWidth);
  EXPECT_EQ(90, lib->fullHeight);
  // A second argument of 50 halves the width of 180 to 90. The sizes are read after another
  // ReCalcImageSize, which each change of settings here is followed by.
  lib->SetCnvSize(9999, 50);
  lib->ReCalcImageSize(0);
  EXPECT_EQ(90, lib->fullWidth);
  lib->SetCnvSize(9999, 100);
  lib->SetTarget(24, 256, 0xFFFFFF, 254, 254, nullptr);
  lib->ReCalcImageSize(2);
  // The width stops at the 9999 given to SetCnvSize and the height follows the 2:1 shape: 9999 / 2
  // is 4999 in whole numbers.
  EXPECT_EQ(9999, lib->fullWidth);
  EXPECT_EQ(4999, lib->fullHeight);
  char title[65];
  int count = 0;
  ASSERT_EQ(1, GetLibraryInfo(5, path.c_str(), title, &count));
  EXPECT_EQ(3, count);
  // The clip data is the family's block, handed on as it is: the stand-in's is the record.
  HGLOBAL clip = reinterpret_cast<HGLOBAL>(GetCorvClipdata(lib.get(), 1));
  ASSERT_NE(nullptr, clip);
  ASSERT_EQ(sizeof(OvPtsFileRecord), GlobalSize(clip));
  OvPtsFileRecord record;
  // The record is copied out because the checks below run after the block is freed; the caller
  // frees it.
  memcpy(&record, GlobalLock(clip), sizeof record);
  GlobalUnlock(clip);
  GlobalFree(clip);
  EXPECT_EQ(1016u, record.width);  // list position 1 is record 2
  EXPECT_EQ(1016u, record.height);
}

TEST_F(FamilyParts, IconsAreCachedAndSmoothingMasksWhite) {
  const std::string path = File({{"a", 2032, 1016}});
  std::unique_ptr<LibraryAccess> lib(OpenPartsLibrary(path.c_str(), 0));
  ASSERT_TRUE(lib);
  lib->MakeNameList();
  lib->GetRecordCount();
  // The counter belongs to the loaded library and may already stand above zero, so the test
  // compares differences: two LoadSmall calls for one part may add just one call.
  const long before = Calls(13);
  ASSERT_TRUE(lib->LoadSmall(0));
  EXPECT_EQ(64u, lib->picture.width);
  EXPECT_EQ(32u, lib->picture.height);
  ASSERT_TRUE(lib->LoadSmall(0));
  EXPECT_EQ(before + 1, Calls(13));

  lib->SetReadSize(8, 8, true, true);
  ASSERT_TRUE(lib->LoadImageA(0));
  // A reference to the library's own record, not a copy: the next LoadImageA changes what it
  // shows, so the checks through it come first.
  const Colorpctldef& p = lib->picture;
  ASSERT_NE(nullptr, p.mask);
  EXPECT_EQ(0, p.mask[0]);                    // a square of pure white
  EXPECT_EQ(255, p.pixels[0]);
  EXPECT_EQ(255, p.mask[4 * p.maskRowBytes + 4]);  // inside the coloured rectangle
  EXPECT_EQ(50, p.pixels[4 * p.rowBytes + 12]);    // its blue
  // Without smoothing the rows are copied as drawn.
  lib->SetReadSize(8, 8, false, false);
  ASSERT_TRUE(lib->LoadImageA(0));
  EXPECT_EQ(nullptr, lib->picture.mask);
  EXPECT_EQ(200, lib->picture.pixels[4 * lib->picture.rowBytes + 14]);
}

// A block that gives its rows by a 32-bit address cannot be followed in the 64-bit build:
// the part is refused as damaged, its icon and its picture alike.
TEST_F(FamilyParts, TheAddressFormIsRefusedInTheWideBuild) {
  static_assert(sizeof(void*) == 8, "the tests run in the 64-bit build");
  const std::string path = File({{"a", 2032, 1016, 1}, {"b", 2032, 1016, 0}});
  std::unique_ptr<LibraryAccess> lib(OpenPartsLibrary(path.c_str(), 0));
  ASSERT_TRUE(lib);
  ASSERT_EQ(2, lib->MakeNameList());
  lib->GetRecordCount();
  EXPECT_FALSE(lib->LoadSmall(0));
  EXPECT_EQ(kLibFormat, lib->status);
  lib->SetReadSize(8, 8, false, false);
  EXPECT_FALSE(lib->LoadImageA(0));
  EXPECT_EQ(kLibFormat, lib->status);
  EXPECT_EQ(nullptr, lib->picture.pixels);
  // The refusal of part 0 does not stick to the library object: part 1, in the offset-free same
  // file, still loads.
  ASSERT_TRUE(lib->LoadImageA(1));
  const Colorpctldef& p = lib->picture;
  EXPECT_EQ(200, p.pixels[p.height / 2 * p.rowBytes + p.width / 2 * 3 + 2]);  // the red rectangle's middle
}

TEST_F(FamilyParts, WithoutTheLibraryNothingOpens) {
  const std::string path = File({{"a", 100, 100}});
  std::unique_ptr<LibraryAccess> own;
  EXPECT_EQ(-1, GetCorvClipdata(own.get(), 0));
  RegDeleteKeyA(HKEY_LOCAL_MACHINE, kKey);
  // An earlier test in this process may have left the library loaded, so the check is made only
  // when it is not.
  if (!GetModuleHandleA("OVPTSIMG.DLL")) {
    EXPECT_FALSE(std::unique_ptr<LibraryAccess>(OpenPartsLibrary(path.c_str(), 0)));
  }
  const std::string junk = tmp_.File("junk.pts");
  suitetest::WriteAll(junk, "nothing", 7);
  // Puts the key back, so that the junk file is refused with the library within reach and not
  // because the key is missing.
  SetUp();
  EXPECT_FALSE(std::unique_ptr<LibraryAccess>(OpenPartsLibrary(junk.c_str(), 0)));
}

}  // namespace
