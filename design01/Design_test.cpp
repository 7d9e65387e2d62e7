// The shipped design 1 as the album program meets it: the library loaded from the program
// folder's "FRAME" and called through its two exports, and its resources read as the
// chooser and the bars read them.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <set>
#include <string>

#include "design01/PhxDesignInfo.h"
#include "platform/testing/SuiteTest.h"

namespace {

using GetTitleNameFn = char* (*)(char*);
using GetDesignInfoFn = PhxDesignInfo* (*)(PhxDesignInfo*);

class Design01Test : public ::testing::Test {
 protected:
  void SetUp() override {
    module = ::LoadLibraryA((suitetest::ProgramFolder() + "\\FRAME\\DESIGN01.DSI").c_str());
    ASSERT_NE(module, nullptr);
  }
  void TearDown() override {
    if (module) ::FreeLibrary(module);
  }
  // The names the library exports, read from its export directory.
  std::set<std::string> ExportNames() const {
    auto base = reinterpret_cast<const unsigned char*>(module);
    auto dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    auto nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    std::set<std::string> names;
    if (!dir.VirtualAddress) return names;
    auto exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + dir.VirtualAddress);
    auto rvas = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
    for (DWORD i = 0; i < exports->NumberOfNames; ++i)
      names.insert(reinterpret_cast<const char*>(base + rvas[i]));
    // Every export has a name: none is reached by number alone.
    EXPECT_EQ(exports->NumberOfFunctions, exports->NumberOfNames);
    return names;
  }
  HMODULE module = nullptr;
};

TEST_F(Design01Test, ExportsOnlyTheTitleAndTheRecord) {
  EXPECT_EQ(ExportNames(), (std::set<std::string>{"_GetDesignInfo", "_GetTitleName"}));
}

// The title is "シック" in Shift-JIS and its NUL; the rest of the caller's 256 bytes stays.
TEST_F(Design01Test, TheTitleIsCopiedWithItsTerminatorAndNothingAfter) {
  auto title = reinterpret_cast<GetTitleNameFn>(::GetProcAddress(module, "_GetTitleName"));
  ASSERT_NE(title, nullptr);
  char buffer[256];
  std::memset(buffer, 0x7E, sizeof buffer);
  EXPECT_EQ(title(buffer), buffer);
  const unsigned char expected[] = {0x83, 0x56, 0x83, 0x62, 0x83, 0x4E, 0x00};
  EXPECT_EQ(std::memcmp(buffer, expected, sizeof expected), 0);
  for (size_t i = sizeof expected; i < sizeof buffer; ++i) ASSERT_EQ(buffer[i], 0x7E) << i;
}

// The record is filled at 4 to 36 and at 88 only: the program's number and its own bytes
// stay as it left them, and a second call gives the same record.
TEST_F(Design01Test, TheRecordGetsTheFlagsAndColoursAndKeepsTheRest) {
  auto info = reinterpret_cast<GetDesignInfoFn>(::GetProcAddress(module, "_GetDesignInfo"));
  ASSERT_NE(info, nullptr);
  PhxDesignInfo record;
  std::memset(&record, 0xA5, sizeof record);
  record.number = 1;
  EXPECT_EQ(info(&record), &record);
  const struct { size_t offset; uint32_t value; } written[] = {
      {4, 0x100},     {8, 0x808080},  {12, 0x000000}, {16, 0x333333}, {20, 0xB4B4B4},
      {24, 0x333333}, {28, 0xB4B4B4}, {32, 0x333333}, {36, 0x000000}, {88, 0x000000}};
  auto bytes = reinterpret_cast<const unsigned char*>(&record);
  std::set<size_t> touched;
  for (const auto& w : written) {
    uint32_t v;
    std::memcpy(&v, bytes + w.offset, 4);
    EXPECT_EQ(v, w.value) << "offset " << w.offset;
    for (size_t k = 0; k < 4; ++k) touched.insert(w.offset + k);
  }
  EXPECT_EQ(record.number, 1);
  for (size_t i = 4; i < sizeof record; ++i)
    if (!touched.count(i)) EXPECT_EQ(bytes[i], 0xA5) << "offset " << i;

  PhxDesignInfo again = record;
  EXPECT_EQ(info(&again), &again);
  EXPECT_EQ(std::memcmp(&again, &record, sizeof record), 0);
}

// The pictures and the description the chooser and the bars load; no view picture and no
// version block.
TEST_F(Design01Test, HoldsTheBarPicturePreviewAndDescriptionOnly) {
  const struct { int id; int width, height; } pictures[] = {{1001, 1024, 3}, {1003, 217, 168}};
  for (const auto& p : pictures) {
    HRSRC found = ::FindResourceA(module, MAKEINTRESOURCEA(p.id), MAKEINTRESOURCEA(2) /*RT_BITMAP*/);
    ASSERT_NE(found, nullptr) << p.id;
    auto header = static_cast<const BITMAPINFOHEADER*>(::LockResource(::LoadResource(module, found)));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->biWidth, p.width) << p.id;
    EXPECT_EQ(header->biHeight, p.height) << p.id;
    EXPECT_EQ(header->biBitCount, 8) << p.id;
    EXPECT_TRUE(header->biClrUsed == 0 || header->biClrUsed == 256) << p.id;
  }
  EXPECT_EQ(::FindResourceA(module, MAKEINTRESOURCEA(1002), MAKEINTRESOURCEA(2)), nullptr);
  EXPECT_EQ(::FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(16) /*RT_VERSION*/), nullptr);

  char text[256] = {};
  ASSERT_GT(::LoadStringA(module, 1004, text, sizeof text), 0);
  EXPECT_STREQ(text, "デジカメVelmoraの標準の画面です。グレーと黒のツートーンカラーのシックな画面です。");
}

// The bar picture is the grey of the grey-and-black screen: every pixel a grey, in more than
// one tone, so the tiled bars show a pattern.
TEST_F(Design01Test, TheBarPictureIsGrey) {
  HRSRC found = ::FindResourceA(module, MAKEINTRESOURCEA(1001), MAKEINTRESOURCEA(2));
  ASSERT_NE(found, nullptr);
  auto header = static_cast<const BITMAPINFOHEADER*>(::LockResource(::LoadResource(module, found)));
  auto table = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const char*>(header) + header->biSize);
  auto pixels = reinterpret_cast<const unsigned char*>(table + 256);
  const int stride = (header->biWidth + 3) & ~3;
  std::set<int> tones;
  for (int y = 0; y < header->biHeight; ++y)
    for (int x = 0; x < header->biWidth; ++x) {
      const RGBQUAD& c = table[pixels[y * stride + x]];
      ASSERT_TRUE(c.rgbRed == c.rgbGreen && c.rgbGreen == c.rgbBlue) << x << "," << y;
      tones.insert(c.rgbRed);
    }
  EXPECT_GT(tones.size(), 1u);
}

}  // namespace
