// The template printout's photo frames seen through their mask pictures, on pages drawn
// onto a memory DC as the preview draws them: the photo shows where the mask is dark and
// the page's background where it is light, and the template list's sample page shows a
// photo frame grey only where its mask is dark.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "phx/core/catalog/CatalogTestSupport.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "phx/printing/PrnAlbumPrintout.h"
#include "phx/printing/PrnAlbumTemplate.h"
#include "phx/printing/PrnPrintout.h"
#include "platform/testing/SuiteTest.h"

namespace {

constexpr int kPageWidth = 420, kPageHeight = 594;  // an upright A4 page, 1 pixel a 0.5 mm
constexpr const char* kCategory = "01_マスク";
// The photo frame tested, and the same frame moved down the page for the background alone.
constexpr const char* kFrame = "0,200,300,800,600,0";
constexpr const char* kFrameAway = "0,200,1800,800,600,0";

// How a case's mask picture is made: at the frame's own size on the page, smaller (and so
// enlarged) or larger (and so reduced).
enum class MaskSize { kFrame, kSmall, kLarge };

struct MaskCase {
  const char* name;
  const char* background;  // the Paper items after the margins: flags, colour, picture
  MaskSize size;
  bool across;     // the mask's halves are left and right (else top and bottom)
  bool darkFirst;  // the left (top) half is dark
  COLORREF beneath;  // the page under the frame: the paper or the background colour, or
                     // CLR_INVALID over a background picture
  bool palette = false;  // a 1-bit mask whose first palette entry is white
};

const MaskCase kCases[] = {
    {"left", "", MaskSize::kFrame, true, true, RGB(255, 255, 255)},
    {"right", ",1,#0000FF", MaskSize::kFrame, true, false, RGB(0, 0, 255)},
    {"top", ",0,,back.bmp", MaskSize::kFrame, false, true, CLR_INVALID},
    {"bottom", ",3,#00FF00,back.bmp", MaskSize::kFrame, false, false, CLR_INVALID},
    {"small", ",1,#FFFF00", MaskSize::kSmall, true, true, RGB(255, 255, 0)},
    {"large", ",0,,back.bmp", MaskSize::kLarge, false, false, CLR_INVALID},
    {"palette", ",1,#FF00FF", MaskSize::kFrame, true, true, RGB(255, 0, 255), true},
};

// A 1-bit BMP of w x h with the palette white, black: pixel (x, y) is black where dark(x, y).
template <class F>
void WriteBmp1(const std::string& path, int w, int h, F dark) {
  const int row = ((w + 31) / 32) * 4;
  std::vector<unsigned char> b(62 + static_cast<size_t>(row) * h, 0);
  b[0] = 'B';
  b[1] = 'M';
  catalogtest::Put(b, 2, static_cast<int32_t>(b.size()));
  catalogtest::Put(b, 10, 62);
  catalogtest::Put(b, 14, 40);
  catalogtest::Put(b, 18, w);
  catalogtest::Put(b, 22, h);
  b[26] = 1;
  b[28] = 1;
  catalogtest::Put(b, 34, row * h);
  catalogtest::Put(b, 38, 2835);
  catalogtest::Put(b, 42, 2835);
  catalogtest::Put(b, 46, 2);
  b[54] = b[55] = b[56] = 255;  // entry 0 white, entry 1 black
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (dark(x, y)) b[62 + static_cast<size_t>(h - 1 - y) * row + x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
  catalogtest::Save(path, b);
}

// The background picture: stripes and bands in colours apart from the photo's red, so that
// a pixel taken from the wrong place of it shows.
uint32_t BackPixel(int x, int y) {
  static const uint32_t kColours[] = {0x00C000, 0x0000C0, 0xC0C000, 0x00C0C0, 0x808000, 0x008080};
  return kColours[(x + 2 * y) % 6];
}

// A page drawn onto a preview DC, read back pixel by pixel.
class Page {
 public:
  Page() : screen_(::GetDC(nullptr)), dc_(std::make_unique<PrnPreviewMemDC>(screen_, kPageWidth, kPageHeight)) {
    ::PatBlt(*dc_, 0, 0, kPageWidth, kPageHeight, WHITENESS);
  }
  ~Page() {
    dc_.reset();
    ::ReleaseDC(nullptr, screen_);
  }
  PrnPreviewMemDC& DC() { return *dc_; }
  COLORREF At(int x, int y) const { return ::GetPixel(*dc_, x, y); }

 private:
  HDC screen_;
  std::unique_ptr<PrnPreviewMemDC> dc_;
};

std::string Hex(COLORREF c) {
  char text[16];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
  return text;
}

class MaskedFrames : public ::testing::Test {
 protected:
  void SetUp() override {
    AlbumTemplates().categories.clear();
    // A red photo of the frame's proportion in a reference album of the catalog.
    const std::string photos = place_.Folder("写真");
    catalogtest::WriteBmp24(photos + "\\赤.bmp", 160, 120, [](int, int) { return 0xFF0000u; });
    album_ = catalog_.NewReferenceAlbum();
    ASSERT_NE(album_, nullptr);
    photo_ = album_->AddPicture((photos + "\\赤.bmp").c_str());
    ASSERT_NE(photo_, nullptr);
    // Each case's template, the same frame without the mask, and the frame away from the
    // place looked at.
    folder_ = place_.Folder("ALBUM") + "\\" + kCategory;
    ::CreateDirectoryA(folder_.c_str(), nullptr);
    for (const MaskCase& c : kCases) {
      const std::string paper = std::string("Paper=1,1,10,10,10,10") + c.background + "\r\n";
      Template(c.name, paper + "Layout0=" + kFrame + ",mask.bmp\r\n");
      Template(std::string(c.name) + "-plain", paper + "Layout0=" + kFrame + "\r\n");
      Template(std::string(c.name) + "-away", paper + "Layout0=" + kFrameAway + "\r\n");
    }
    LoadAlbumTemplates(AlbumTemplates(), place_.File("ALBUM"));
  }
  void TearDown() override { AlbumTemplates().categories.clear(); }

  void Template(const std::string& name, const std::string& lines) {
    const std::string text = "[Template]\r\n" + lines;
    suitetest::WriteAll(folder_ + "\\" + name + ".ini", text.data(), text.size());
    const std::string resources = folder_ + "\\" + name;
    ::CreateDirectoryA(resources.c_str(), nullptr);
    catalogtest::WriteBmp24(resources + "\\back.bmp", 7, 5, BackPixel);
  }

  // The case's mask picture, black on one half and white on the other, for a frame of
  // w x h pixels on the page.
  void WriteMask(const MaskCase& c, int w, int h) {
    const int mw = c.size == MaskSize::kSmall ? 2 : c.size == MaskSize::kLarge ? 2 * w : w;
    const int mh = c.size == MaskSize::kSmall ? 2 : c.size == MaskSize::kLarge ? 2 * h : h;
    const std::string path = folder_ + "\\" + c.name + "\\mask.bmp";
    auto dark = [&](int x, int y) { return (c.across ? x < mw / 2 : y < mh / 2) == c.darkFirst; };
    if (c.palette)
      WriteBmp1(path, mw, mh, dark);
    else
      catalogtest::WriteBmp24(path, mw, mh, [&](int x, int y) { return dark(x, y) ? 0x000000u : 0xFFFFFFu; });
  }

  PrnAlbumTemplate* Named(const std::string& name) {
    PrnAlbumTemplate* t = FindAlbumTemplate(AlbumTemplates(), "マスク", name);
    EXPECT_NE(t, nullptr) << name;
    return t;
  }

  // Compares the frame's box on the masked page with the unmasked page where the mask is
  // dark and with the page without the frame where it is light, up to the line between the
  // halves (a mask of half sizes resampled keeps its edge there). Answers the mismatches,
  // describing the first.
  static int Mismatches(const MaskCase& c, const RECT& box, const Page& masked, const Page& plain, const Page& away,
                        std::string& first) {
    const int w = box.right - box.left, h = box.bottom - box.top;
    int wrong = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const int along = c.across ? x : y, middle = (c.across ? w : h) / 2;
        const bool dark = (along < middle) == c.darkFirst;
        const Page& expected = dark ? plain : away;
        const COLORREF got = masked.At(box.left + x, box.top + y), want = expected.At(box.left + x, box.top + y);
        if (got == want) continue;
        if (wrong++ == 0)
          first = "at " + std::to_string(x) + "," + std::to_string(y) + " of the frame (" + (dark ? "dark" : "light") +
                  "): " + Hex(got) + " instead of " + Hex(want);
      }
    return wrong;
  }

  catalogtest::CatalogPlace place_;
  std::unique_ptr<XTDList> formats_ = catalogtest::ProgramFormats();
  PhxData catalog_{place_.Folders(), formats_.get()};
  PhxCategory* album_ = nullptr;
  PhxItemInfo* photo_ = nullptr;
  std::string folder_;
};

TEST_F(MaskedFrames, ThePhotoShowsWhereTheMaskIsDarkAndThePageWhereItIsLight) {
  PrnAlbumPrintout printout("写真", {photo_});
  for (const MaskCase& c : kCases) {
    SCOPED_TRACE(c.name);
    PrnAlbumTemplate* masked = Named(c.name);
    PrnAlbumTemplate* plain = Named(std::string(c.name) + "-plain");
    PrnAlbumTemplate* away = Named(std::string(c.name) + "-away");
    if (!masked || !plain || !away) continue;
    Page maskedPage, plainPage, awayPage;
    printout.SetTemplate(masked);
    const RECT box = printout.TenthMmRectToDevice(maskedPage.DC(), masked->frames[0].rect);
    ASSERT_EQ(box.right - box.left, 160);
    ASSERT_EQ(box.bottom - box.top, 120);
    WriteMask(c, box.right - box.left, box.bottom - box.top);
    printout.DrawPage(maskedPage.DC(), 1);
    printout.SetTemplate(plain);
    printout.DrawPage(plainPage.DC(), 1);
    printout.SetTemplate(away);
    printout.DrawPage(awayPage.DC(), 1);

    // The photo and what lies beneath it differ everywhere in the box, so that each half
    // tells which of them it shows.
    int alike = 0;
    for (int y = box.top; y < box.bottom; ++y)
      for (int x = box.left; x < box.right; ++x) alike += plainPage.At(x, y) == awayPage.At(x, y);
    ASSERT_EQ(alike, 0);
    const COLORREF photo = plainPage.At(box.left + 80, box.top + 60);
    EXPECT_GT(GetRValue(photo), 200) << Hex(photo) << ": the photo's red";
    EXPECT_LT(GetGValue(photo), 60) << Hex(photo);
    if (c.beneath != CLR_INVALID) {
      int other = 0;
      for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x) other += awayPage.At(x, y) != c.beneath;
      EXPECT_EQ(other, 0) << "the paper or the background colour lies beneath the frame";
    }

    std::string first;
    EXPECT_EQ(Mismatches(c, box, maskedPage, plainPage, awayPage, first), 0) << first;
  }
}

TEST_F(MaskedFrames, TheSamplePageShowsAPhotoFrameGreyWhereItsMaskIsDark) {
  PrnAlbumPrintout printout("写真", {photo_});
  PrnAlbumTemplate* former = printout.Template();
  for (const MaskCase& c : kCases) {
    SCOPED_TRACE(c.name);
    PrnAlbumTemplate* masked = Named(c.name);
    PrnAlbumTemplate* plain = Named(std::string(c.name) + "-plain");
    PrnAlbumTemplate* away = Named(std::string(c.name) + "-away");
    if (!masked || !plain || !away) continue;
    Page maskedPage, plainPage, awayPage;
    printout.SetTemplate(masked);
    const RECT box = printout.TenthMmRectToDevice(maskedPage.DC(), masked->frames[0].rect);
    printout.SetTemplate(former);
    WriteMask(c, box.right - box.left, box.bottom - box.top);
    printout.DrawTemplatePreview(maskedPage.DC(), masked);
    printout.DrawTemplatePreview(plainPage.DC(), plain);
    printout.DrawTemplatePreview(awayPage.DC(), away);
    EXPECT_EQ(printout.Template(), former) << "the sample leaves the chosen template current";

    int notGrey = 0, greyBeneath = 0;
    for (int y = box.top; y < box.bottom; ++y)
      for (int x = box.left; x < box.right; ++x) {
        notGrey += plainPage.At(x, y) != RGB(128, 128, 128);
        greyBeneath += awayPage.At(x, y) == RGB(128, 128, 128);
      }
    EXPECT_EQ(notGrey, 0) << "a frame without a mask is grey all over";
    ASSERT_EQ(greyBeneath, 0);

    std::string first;
    EXPECT_EQ(Mismatches(c, box, maskedPage, plainPage, awayPage, first), 0) << first;
  }
}

}  // namespace
