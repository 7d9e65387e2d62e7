// Parts access of the album program over real own parts libraries: listing, adding,
// loading, previews, renaming, deleting, and the failures the user sees.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "phx/core/base/PhxException.h"
#include "phx/imaging/PhxParts.h"
#include "phx/imaging/Drawing.h"
#include "platform/testing/SuiteTest.h"

namespace {

template <typename F>
unsigned MessageOf(F f) {
  try {
    f();
  } catch (const PhxException& e) {
    return e.Id();
  }
  return 0;
}

class PartsAccess : public ::testing::Test {
 protected:
  std::string Path(const char* name = "部品ソ.DLB") { return temp.File(name); }
  static void Picture(ImageRecord& r, int w, int h, bool mask) {
    ClearImage(r);
    r.width = w;
    r.height = h;
    r.bits = 24;
    r.flags = mask ? kImageHasMask : 0;
    AllocImage(r);
    for (int32_t i = 0; i < r.pixelBytes; ++i) r.pixels[i] = uint8_t(i % 200);
    if (mask) std::memset(r.mask, 0xF0, size_t(r.maskRowBytes) * h);
  }
  suitetest::TempFolder temp{"parts表"};
};

TEST_F(PartsAccess, AddListLoadRenameDelete) {
  ASSERT_TRUE(CreatePartsLibraryFile(Path().c_str(), "アルバム部品"));
  char title[80];
  PartsLibraryTitle(Path().c_str(), title);
  EXPECT_STREQ("アルバム部品", title);
  ScopedImage a, b;
  Picture(*a, 40, 20, true);
  Picture(*b, 300, 100, false);
  EXPECT_EQ(0, AddPictureToPartsFile(Path().c_str(), "花", *a));
  EXPECT_EQ(1, AddPictureToPartsFile(Path().c_str(), "空", *b));
  EXPECT_EQ(2, PartsCountInFile(Path().c_str()));
  EXPECT_EQ(1, FindPartInFile(Path().c_str(), "空"));

  {
    PhxParts parts(Path().c_str(), 0);
    EXPECT_EQ(PhxParts::kOwn, parts.GetKind());
    EXPECT_EQ("花", parts.ItemName(0));
    XTNDPicture info;
    parts.GetItemInfo(1, &info);
    EXPECT_EQ(300u, info.width);
    EXPECT_EQ(uint32_t(XTND_COLOR_FULL), info.colorType);
    EXPECT_EQ(180u, info.xResolution);
    ScopedImage loaded;
    parts.LoadPicture(1, *loaded);
    ASSERT_EQ(300, loaded->width);
    EXPECT_EQ(0, std::memcmp(b->pixels, loaded->pixels, size_t(b->pixelBytes)));
    // Transparent pixels of own parts show as the key colour (white).
    ScopedImage masked;
    parts.LoadPicture(0, *masked);
    EXPECT_EQ(0xFFFFFFu, masked->keyColour);
    const uint8_t* outside = masked->pixels + 3 * 4;  // x = 4: mask bit 0
    EXPECT_EQ(255, outside[0]);
    EXPECT_EQ(a->pixels[0], masked->pixels[0]);
    ScopedImage preview;
    parts.LoadPreview(1, *preview, 50, 50);
    EXPECT_EQ(50, preview->width);  // the 64-pixel icon at 78 %
    EXPECT_EQ(16, preview->height);
    for (int bad : {-1, 2}) EXPECT_EQ(unsigned(kMsgPartsAccess), MessageOf([&] { parts.LoadPicture(bad, *preview); }));
  }
  RenamePartInFile(Path().c_str(), 0, "新しい名前");
  EXPECT_EQ(0, FindPartInFile(Path().c_str(), "新しい名前"));
  DeletePartFromFile(Path().c_str(), 0);
  EXPECT_EQ(1, PartsCountInFile(Path().c_str()));
  ScopedImage again;
  LoadPartFromFile(Path().c_str(), 0, *again);
  EXPECT_EQ(300, again->width);
}

TEST_F(PartsAccess, FailuresShowTheirMessages) {
  EXPECT_EQ(unsigned(kMsgPartsMissing), MessageOf([&] { PhxParts p(Path("none.dlb").c_str(), 0); }));
  EXPECT_EQ(unsigned(kMsgPartsMissing), MessageOf([&] { PhxParts p(Path("none.pst").c_str(), 0); }));
  ASSERT_TRUE(suitetest::WriteAll(Path("junk.dlb"), "junk", 4));
  EXPECT_EQ(unsigned(kMsgPartsAccess), MessageOf([&] { PhxParts p(Path("junk.dlb").c_str(), 0); }));
  ASSERT_TRUE(CreatePartsLibraryFile(Path().c_str(), "t"));
  HANDLE held = CreateFileA(Path().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_EQ(unsigned(kMsgReadDenied), MessageOf([&] { PhxParts p(Path().c_str(), 0); }));
  CloseHandle(held);
  EXPECT_EQ(unsigned(kMsgPartsRenameOwnOnly), MessageOf([&] { RenamePartInFile(Path("a.sqv").c_str(), 0, "x"); }));
  EXPECT_FALSE(CreatePartsLibraryFile(Path("x.pst").c_str(), "t"));
}

TEST(PartsGeometry, FitScaleAndTypeNames) {
  ImageRecord r = {};
  r.width = 300;
  r.height = 100;
  ImageSize2 s = FitImageSize(r, 100, 100);
  EXPECT_EQ(99, s.width);
  EXPECT_EQ(33, s.height);
  r.width = r.height = 50;
  s = FitImageSize(r, 100, 100);
  EXPECT_EQ(50, s.width);
  const RECT box = {10, 10, 110, 60};
  const RECT fit = FitImageRect(r, box);
  EXPECT_EQ(35, fit.left);
  EXPECT_EQ(10, fit.top);
  s = ScaleFrom180Dpi(1, 1);
  EXPECT_EQ(1, s.width);
  EXPECT_EQ("ｽﾗｲﾄﾞﾃﾞｰﾀﾌｧｲﾙ", PartsFileTypeName("c:\\a.sqv"));
  EXPECT_EQ("（不明）", PartsFileTypeName("c:\\a.txt"));
  EXPECT_EQ("ｼﾙｴｯﾄ 部品", PartsFileTypeName("c:\\表\\a.PST"));
  EXPECT_EQ(8, PartsFileTypeCount());
  EXPECT_TRUE(IsFamilyPartsFileName("a.ptm"));
  EXPECT_FALSE(IsFamilyPartsFileName("a.pst"));
}

}  // namespace
