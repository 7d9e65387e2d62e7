// The information bar: its texts as tables of photos, and the bar in a frame fed by the
// program's finders, in both layouts.
#include "phx/controls/PhxInfoBar.h"

#include <gtest/gtest.h>

#include <string>

#include "phx/controls/BarsTestFixture.h"
#include "phx/controls/BarDrawing.h"
#include "phx/controls/PhxDesign.h"

namespace {

using barstest::BarsFixture;

// DOS date layout: years since 1980 from bit 9, month from bit 5, day in the low five bits.
// 2026/12/14 packs to 46 << 9 | 12 << 5 | 14 = 0x5D8E.
constexpr uint16_t PackDate(int y, int m, int d) { return (uint16_t)(((y - 1980) << 9) | (m << 5) | d); }
// Hours go from bit 11 and minutes from bit 5; the low five bits, which hold the seconds, stay
// zero. 9:05 packs to 0x48A0.
constexpr uint16_t PackTime(int h, int m) { return (uint16_t)((h << 11) | (m << 5)); }

// A full photo whose every field gives visible text. The table tests take a fresh copy per case
// and overwrite just the fields the case is about, so the expected strings of several tests depend
// on these values.
InfoBarPhoto Photo() {
  InfoBarPhoto p;
  p.path = "C:\\写真\\旅行\\IMG0001.JPG";
  p.flags = 0x1000000;
  p.colorType = 3;
  p.width = 1200;
  p.height = 1600;
  p.xResolution = 72;
  p.yResolution = 72;
  p.fileSize = 2048;
  p.date = PackDate(2026, 12, 14);
  p.time = PackTime(9, 5);
  p.typeName = "JPEG";
  p.exif = "機種: X\r\n露出: 1/60\tF2.8";
  return p;
}

// Sizes are divided by 1024 and rounded down, so 2047 still reads 1 KB, and 0 is raised to 1. The
// last size is above the largest signed 32-bit number, so it fails if the size passes through an
// int: 4000000000 / 1024 = 3906250.
TEST(InfoBarTexts, FileSizeInWholeKilobytesAtLeastOne) {
  const struct {
    uint32_t size;
    const char* want;
  } cases[] = {{0, " 1 KB   2026/12/14  9:05 "},
               {1500, " 1 KB   2026/12/14  9:05 "},
               {2047, " 1 KB   2026/12/14  9:05 "},
               {2048, " 2 KB   2026/12/14  9:05 "},
               {4000000000u, " 3906250 KB   2026/12/14  9:05 "}};
  for (const auto& c : cases) {
    InfoBarPhoto p = Photo();
    p.fileSize = c.size;
    EXPECT_EQ(c.want, InfoFileText(p)) << c.size;
  }
  // A part of a library has no file of its own to describe, so its pane text is empty, without
  // even the blanks.
  InfoBarPhoto part = Photo();
  part.flags |= 0x1;
  EXPECT_EQ("", InfoFileText(part));
}

// The colour count matters for type 2 alone. An unknown type such as 7 leaves the kind empty but
// keeps the blanks around it, and either rotation bit, 0x08 or 0x10, brings the mark.
TEST(InfoBarTexts, PictureTextByColourKindAndRotation) {
  const struct {
    int32_t type, colors;
    uint32_t flags;
    const char* want;
  } cases[] = {
      {3, 0, 0, " ﾌﾙｶﾗｰ   1200 x 1600 ﾄﾞｯﾄ   72 x 72 dpi "},
      {3, 0, 0x10, " ﾌﾙｶﾗｰ   ※ 1200 x 1600 ﾄﾞｯﾄ   72 x 72 dpi "},  // a half turn
      {3, 0, 0x08, " ﾌﾙｶﾗｰ   ※ 1200 x 1600 ﾄﾞｯﾄ   72 x 72 dpi "},
      {0, 0, 0, " ﾓﾉｸﾛ   1200 x 1600 ﾄﾞｯﾄ   72 x 72 dpi "},
      {1, 0, 0, " ｸﾞﾚｰ   1200 x 1600 ﾄﾞｯﾄ   72 x 72 dpi "},
      {2, 256, 0, " 256色   1200 x 1600 ﾄﾞｯﾄ   72 x 72 dpi "},
      {7, 0, 0, "    1200 x 1600 ﾄﾞｯﾄ   72 x 72 dpi "},
  };
  for (const auto& c : cases) {
    InfoBarPhoto p = Photo();
    p.colorType = c.type;
    p.colors = c.colors;
    p.flags = c.flags;
    EXPECT_EQ(c.want, InfoPictureText(p)) << c.type << " " << c.flags;
  }
}

// An empty path gives no text at all, not a bare label, and a path without a separator is shown
// whole.
TEST(InfoBarTexts, FolderCutAtTheLastBackslashButNotInsideACharacter) {
  const struct {
    const char* path;
    uint32_t flags;
    const char* want;
  } cases[] = {
      {"C:\\写真\\旅行\\IMG0001.JPG", 0, "ﾊﾟｽ：C:\\写真\\旅行 "},
      // "表" ends in the backslash byte: the cut is at the real separator before it.
      {"C:\\写真\\表", 0, "ﾊﾟｽ：C:\\写真 "},
      {"D:\\部品\\LIB.PLB", 0x1, "ﾊﾟｽ：D:\\部品\\LIB.PLB "},  // a part shows the library's whole path
      {"", 0, ""},
      {"NOSEP.JPG", 0, "ﾊﾟｽ：NOSEP.JPG "},
  };
  for (const auto& c : cases) {
    InfoBarPhoto p = Photo();
    p.path = c.path;
    p.flags = c.flags;
    EXPECT_EQ(c.want, InfoFolderText(p)) << c.path;
  }
}

// When several kind bits are set, the lowest one names the kind: 0x4000000 with 0x8000000 reads as
// the video clip.
TEST(InfoBarTexts, TypeWithTheFirstMediaKind) {
  const struct {
    uint32_t flags;
    const char* want;
  } cases[] = {
      {0, " JPEG "},
      {0x1000000, " JPEG（ﾋﾞｯﾄﾏｯﾌﾟ画像） "},
      {0x2000000, " JPEG（ﾍﾞｸﾄﾙ図形） "},
      {0x4000000 | 0x8000000, " JPEG（ﾋﾞﾃﾞｵ ｸﾘｯﾌﾟ） "},
      {0x8000000, " JPEG（ｻｳﾝﾄﾞ ﾃﾞｰﾀ） "},
      {0x10000000, " JPEG（ｱﾆﾒｰｼｮﾝ） "},
      {0x1000000 | 0x1, " JPEG "},  // a part has no media kind
  };
  for (const auto& c : cases) {
    InfoBarPhoto p = Photo();
    p.flags = c.flags;
    EXPECT_EQ(c.want, InfoTypeText(p)) << std::hex << c.flags;
  }
}

// Each control character becomes one blank, so CR LF leaves two blanks and the tab one.
TEST(InfoBarTexts, ShootingTextOnOneLine) {
  EXPECT_EQ("機種: X  露出: 1/60 F2.8", InfoShootingText(Photo()));
}

// The photo text is the picture text without the resolution. The medium numbers are those of the
// Windows GetDriveType call, plus -1 for a network path; 0 and 1 both read as unknown.
TEST(StatusPhotoPanes, PhotoMediumAndCount) {
  InfoBarPhoto p = Photo();
  p.flags = 0x10;
  EXPECT_EQ(" ﾌﾙｶﾗｰ   ※ 1200 x 1600 ﾄﾞｯﾄ ", StatusPhotoText(p));
  p.flags = 0;
  EXPECT_EQ(" ﾌﾙｶﾗｰ   1200 x 1600 ﾄﾞｯﾄ ", StatusPhotoText(p));
  const struct {
    int32_t type;
    const char* want;
  } media[] = {{3, " ﾒﾃﾞｨｱ：ﾊｰﾄﾞﾃﾞｨｽｸ "}, {5, " ﾒﾃﾞｨｱ：CD-ROM "},  {2, " ﾒﾃﾞｨｱ：ﾘﾑｰﾊﾞﾌﾞﾙ ﾒﾃﾞｨｱ "},
               {4, " ﾒﾃﾞｨｱ：ﾈｯﾄﾜｰｸ "},   {-1, " ﾒﾃﾞｨｱ：ﾈｯﾄﾜｰｸ "}, {6, " ﾒﾃﾞｨｱ：RAMﾃﾞｨｽｸ "},
               {0, " ﾒﾃﾞｨｱ：不明 "},      {1, " ﾒﾃﾞｨｱ：不明 "}};
  for (const auto& m : media) EXPECT_EQ(m.want, StatusMediumText(m.type)) << m.type;
  EXPECT_EQ(" 12 個 ", StatusCountText(12));
}

// ---- the bar in a frame --------------------------------------------------------------

bool gHaveViewer = false, gHaveFocused = false;
// The finders are plain function pointers, so their lambdas can't capture the fixture; what they
// answer has to live in these globals.
int gKind = 0;
InfoBarPhoto gViewer, gFocused;

// Puts a real bar into the fixture's frame and reads it back through the status bar messages. A
// test sets the globals above and then calls Refresh, since the bar doesn't notice a change to
// them by itself.
class InfoBarTest : public BarsFixture {
 protected:
  // The base comes first because it provides the frame. The globals are reset for each test, and
  // the finders are in place before the bar is created.
  void SetUp() override {
    BarsFixture::SetUp();
    gHaveViewer = gHaveFocused = false;
    gKind = 0;
    gViewer = Photo();
    gFocused = Photo();
    gFocused.path = "C:\\別\\B.BMP";
    gFocused.typeName = "BMP";
    gFocused.flags = 0;
    InfoBarSource source;
    // The comma expression copies the photo and yields true, but only when the flag is set;
    // otherwise the argument stays untouched.
    source.viewerPhoto = [](InfoBarPhoto& p) { return gHaveViewer && (p = gViewer, true); };
    source.focusedPhoto = [](InfoBarPhoto& p) { return gHaveFocused && (p = gFocused, true); };
    source.layoutKind = [] { return gKind; };
    SetInfoBarSource(source);
    bar = dynamic_cast<PhxInfoBar*>(MakeInfoBar(frame, nullptr));
    bar->Create();
  }
  void TearDown() override {
    SetInfoBarSource(InfoBarSource());
    BarsFixture::TearDown();
  }
  // SB_GETPARTS returns the number of panes and fills in their right edges, up to the eight there
  // is room for.
  std::vector<int> Edges() {
    int e[8] = {};
    const int n = (int)::SendMessageA(bar->GetHandle(), SB_GETPARTS, 8, (LPARAM)e);
    return std::vector<int>(e, e + n);
  }
  // The first value from SB_GETBORDERS is the width of the horizontal border. It is taken off both
  // sides, which gives the right edge the last pane should reach.
  int Room() {
    int b[3] = {};
    ::SendMessageA(bar->GetHandle(), SB_GETBORDERS, 0, (LPARAM)b);
    RECT cr;
    ::GetClientRect(bar->GetHandle(), &cr);
    return cr.right - 2 * b[0];
  }
  PhxInfoBar* bar = nullptr;
};

// Empty panes get the right edge 0, so pane 0 alone spans the room.
TEST_F(InfoBarTest, NothingToShowLeavesPaneZeroTheWholeBar) {
  EXPECT_EQ(200, ::GetDlgCtrlID(bar->GetHandle()));
  for (int i = 1; i < 5; ++i) {
    EXPECT_EQ("", bar->PaneText(i)) << i;
    EXPECT_TRUE(bar->PaneBorderless(i)) << i;
  }
  EXPECT_EQ((std::vector<int>{Room(), 0, 0, 0, 0}), Edges());
}

// Both finders have a photo here, and the viewer's wins: the folder and type are those of gViewer.
TEST_F(InfoBarTest, PictureLayoutOfTheViewerPhoto) {
  gHaveViewer = gHaveFocused = true;
  bar->Refresh();
  EXPECT_EQ("ﾊﾟｽ：C:\\写真\\旅行 ", bar->PaneText(1));
  EXPECT_EQ(" ﾌﾙｶﾗｰ   1200 x 1600 ﾄﾞｯﾄ   72 x 72 dpi ", bar->PaneText(2));
  EXPECT_EQ(" 2 KB   2026/12/14  9:05 ", bar->PaneText(3));
  EXPECT_EQ(" JPEG（ﾋﾞｯﾄﾏｯﾌﾟ画像） ", bar->PaneText(4));
  for (int i = 1; i < 5; ++i) EXPECT_FALSE(bar->PaneBorderless(i)) << i;
  // Right-aligned from the end of the room, each pane as wide as its text and more.
  const std::vector<int> e = Edges();
  // Stops the test here on a wrong pane count, because the lines below index the edges.
  ASSERT_EQ(5u, e.size());
  EXPECT_EQ(Room(), e[4]);
  for (int i = 0; i < 4; ++i) EXPECT_LT(e[i], e[i + 1]) << i;
  EXPECT_GT(e[0], 0);
}

// The folder is shown for the viewer's photo only, so pane 1 is empty and its edge falls to 0.
TEST_F(InfoBarTest, PictureLayoutOfTheFocusedPhotoHasNoFolder) {
  gHaveFocused = true;
  bar->Refresh();
  EXPECT_EQ("", bar->PaneText(1));
  EXPECT_TRUE(bar->PaneBorderless(1));
  EXPECT_EQ(" BMP ", bar->PaneText(4));
  EXPECT_EQ(0, Edges()[1]);
}

// Any layout kind but 0 moves the type to pane 2 and leaves panes 3 and 4 unused.
TEST_F(InfoBarTest, ShootingLayoutShowsTheExifAndTheTypeOnly) {
  gKind = 1;
  gHaveFocused = true;
  gFocused.exif = "A\nB";
  bar->Refresh();
  EXPECT_EQ("A B", bar->PaneText(1));
  EXPECT_EQ(" BMP ", bar->PaneText(2));
  EXPECT_EQ("", bar->PaneText(3));
  EXPECT_EQ("", bar->PaneText(4));
  EXPECT_TRUE(bar->PaneBorderless(3));
  EXPECT_TRUE(bar->PaneBorderless(4));
  // No Exif text: the pane is empty and borderless.
  gFocused.exif.clear();
  bar->Refresh();
  EXPECT_EQ("", bar->PaneText(1));
  EXPECT_TRUE(bar->PaneBorderless(1));
  // Nothing at all.
  gHaveFocused = false;
  bar->Refresh();
  EXPECT_EQ("", bar->PaneText(2));
  EXPECT_EQ((std::vector<int>{Room(), 0, 0, 0, 0}), Edges());
}

// With a screen design the bar paints itself: the design's colour, and each pane with text
// in a sunken frame whose left column is the shadow colour.
TEST_F(InfoBarTest, DesignPaint) {
  char exe[MAX_PATH];
  ::GetModuleFileNameA(nullptr, exe, MAX_PATH);
  std::string folder = exe;
  // Keeps the trailing backslash, so the design folder's name can be appended directly.
  folder.resize(folder.rfind('\\') + 1);
  PhxDesign::SetFolder((folder + "barsdesign\\").c_str());
  PhxDesign design;
  ASSERT_TRUE(design.Select(8));  // a bar colour, no picture
  SetCurrentDesign(&design);
  ASSERT_TRUE(CurrentBarLook().design);
  ::ShowWindow(status->GetHandle(), SW_HIDE);  // the fixture's status bar lies over it
  gHaveFocused = true;
  bar->Refresh();
  ::RedrawWindow(bar->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  const std::vector<int> e = Edges();
  RECT cr;
  ::GetClientRect(bar->GetHandle(), &cr);
  HDC dc = ::GetDC(bar->GetHandle());
  // x = 3 lies in pane 0, which has no text and so no frame: the plain bar colour shows there.
  const COLORREF back = ::GetPixel(dc, 3, cr.bottom / 2);
  // The right edge of pane 3 is where pane 4, holding the type text, begins, so this pixel is in
  // its left frame column.
  const COLORREF frameLeft = ::GetPixel(dc, e[3], cr.bottom / 2);
  ::ReleaseDC(bar->GetHandle(), dc);
  // The design is a local object, so the global pointer to it is cleared before it goes. The
  // pixels were read earlier, while it was still in use.
  SetCurrentDesign(nullptr);
  PhxDesign::SetFolder(nullptr);
  EXPECT_TRUE(::IsWindowVisible(bar->GetHandle()));
  EXPECT_GT(cr.bottom, 0);
  EXPECT_EQ(RGB(30, 160, 90), back);
  EXPECT_EQ(::GetSysColor(COLOR_BTNSHADOW), frameLeft) << e[3];
}

}  // namespace
