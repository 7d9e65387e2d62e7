// The photo information dialog over real catalog entries: a camera JPEG with Exif data, a
// plain bitmap, a part of a parts library, and a bitmap in a folder whose long path wraps.
// The dialog is driven through its messages: arrows, tab changes and "閉じる".
#include "phx/controls/PhxInfoDialog.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <string>
#include <vector>

#include "phx/controls/ControlsTestSupport.h"
#include "phx/core/catalog/CatalogRecords.h"
#include "phx/core/catalog/CatalogTestSupport.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "platform/classlib/TControl.h"
#include "platform/testing/FailingAllocation.h"

namespace {

TEST(InfoTexts, ExifTextAsShown) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"機種\tPHX Camera 1\r露出\t1/60\r", "機種: PHX Camera 1\n露出: 1/60\n"},
      {"日付\r", "日付\n"},  // an item without a value: its name alone on its line
      {"a\x01" "b\x1f" "c\n", "a b c "},  // a line feed of its own is no line end here
      {"表\tソ", "表: ソ"},  // trail bytes 0x5C stay with their lead bytes
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ExifTextForDisplay(c.in), c.out) << c.in;
}

TEST(InfoTexts, MediaKindAndExtras) {
  const struct {
    uint32_t flags;
    const char* kind;
    const char* extras;
  } cases[] = {
      {0x1000000u, "ﾋﾞｯﾄﾏｯﾌﾟ画像", ""},
      {0x2000000u | 0x4000000u, "ﾍﾞｸﾄﾙ図形", ""},
      {0x4000000u, "ﾋﾞﾃﾞｵ ｸﾘｯﾌﾟ", ""},
      {0x8000000u, "ｻｳﾝﾄﾞ ﾃﾞｰﾀ", ""},
      {0x10000000u | 0x20000u, "ｱﾆﾒｰｼｮﾝ", "ﾏｽｸ"},
      {0x20000000u | 0x20000u | 0x40000u | 0x80000u, "不明", "背景色を透過, ﾚｲﾔｰ, ﾏｽｸ"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MediaKindText(c.flags), c.kind) << std::hex << c.flags;
    EXPECT_EQ(MediaExtrasText(c.flags), c.extras) << std::hex << c.flags;
  }
}

class InfoDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    ctltest::App();
    formats = catalogtest::ProgramFormats();
    ASSERT_TRUE(formats->CanRead("x.jpg")) << "the JPEG plug-in is missing from the program folder";
    const std::string folder = place.Folder("写真");
    const auto bytes = suitetest::ReadAll(suitetest::SourcePath("phx\\imaging\\testdata\\camera3.jpg"));
    ASSERT_FALSE(bytes.empty());
    suitetest::WriteAll(folder + "\\camera3.jpg", bytes.data(), bytes.size());
    Picture(folder + "\\plain.bmp", 40, 30);
    Picture(folder + "\\part.bmp", 20, 10);
    // A folder whose path needs several lines in the location field.
    deep = place.Folder("とても長いフォルダの名前がここに続いて場所の欄に一行では収まりません") +
           "\\さらに奥の階層のフォルダ名も長くしておきます";
    ::CreateDirectoryA(deep.c_str(), nullptr);
    Picture(deep + "\\deep.bmp", 30, 40);

    catalog = std::make_unique<PhxData>(place.Folders(), formats.get());
    PhxCategory* album = catalog->NewFolderAlbum("写真", folder.c_str(), nullptr);
    ASSERT_NE(album, nullptr);
    PhxCategory* deepAlbum = catalog->NewFolderAlbum("奥", deep.c_str(), nullptr);
    ASSERT_NE(deepAlbum, nullptr);
    exif = Find(album, "camera3.jpg");
    plain = Find(album, "plain.bmp");
    part = Find(album, "part.bmp");
    longPath = Find(deepAlbum, "deep.bmp");
    ASSERT_TRUE(exif && plain && part && longPath);
    ASSERT_FALSE(exif->GetExifText().empty());
    // The part stands in for a parts-library entry: the part flag chooses its page.
    part->Record().flags |= kItemPart;
  }
  void Picture(const std::string& path, int w, int h) {
    catalogtest::WriteBmp24(path, w, h, [](int x, int y) { return ((x / 4 + y / 4) & 1) ? 0xFFFFFFu : 0x204080u; });
  }
  static PhxItemInfo* Find(PhxCategory* album, const char* name) {
    for (PhxItemInfo* i = album->Items().First(); i; i = static_cast<PhxItemInfo*>(i->Next()))
      if (std::string(i->Record().name) == name) return i;
    return nullptr;
  }
  static int Height(HWND h) {
    RECT r;
    ::GetWindowRect(h, &r);
    return r.bottom - r.top;
  }
  static std::string Text(PhxShowInfoDialogPage* page, int id) {
    return ctltest::WindowText(::GetDlgItem(page->GetHandle(), id));
  }
  static std::vector<std::string> Tabs(HWND dialog) {
    HWND tabs = ::GetDlgItem(dialog, 10110);
    std::vector<std::string> out;
    const int n = static_cast<int>(::SendMessageA(tabs, TCM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      char text[64] = "";
      TCITEMA item{};
      item.mask = TCIF_TEXT;
      item.pszText = text;
      item.cchTextMax = sizeof text;
      ::SendMessageA(tabs, TCM_GETITEMA, i, reinterpret_cast<LPARAM>(&item));
      out.push_back(text);
    }
    return out;
  }
  static void Command(HWND dialog, int id) {
    ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
  }
  static void SelectTab(HWND dialog, int index) {
    HWND tabs = ::GetDlgItem(dialog, 10110);
    ::SendMessageA(tabs, TCM_SETCURSEL, index, 0);
    NMHDR nm{tabs, 10110, static_cast<UINT>(TCN_SELCHANGE)};
    ::SendMessageA(dialog, WM_NOTIFY, 10110, reinterpret_cast<LPARAM>(&nm));
  }
  static bool Visible(PhxShowInfoDialogPage* page) { return ::IsWindowVisible(page->GetHandle()) != 0; }
  // Made modeless and shown, so that visibility and focus can be asked.
  static HWND Open(PhxShowItemInfoDialog& d) {
    d.Create();
    ::ShowWindow(d.GetHandle(), SW_SHOW);
    return d.GetHandle();
  }

  catalogtest::CatalogPlace place{"情報"};
  std::unique_ptr<XTDList> formats;
  std::unique_ptr<PhxData> catalog;
  std::string deep;
  PhxItemInfo* exif = nullptr;
  PhxItemInfo* plain = nullptr;
  PhxItemInfo* part = nullptr;
  PhxItemInfo* longPath = nullptr;
};

// One photo without Exif: no arrows, one tab, the file page's fields; closing on the basic
// page clears the shooting-page bit and keeps every other bit.
TEST_F(InfoDialog, OnePhotoWithoutExif) {
  int32_t settings = 0x200 | 0x21;
  PhxShowItemInfoDialog d({plain}, plain, settings);
  HWND h = Open(d);
  EXPECT_EQ(ctltest::WindowText(h), "画像情報");
  EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(h, 10108)));
  EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(h, 10109)));
  EXPECT_EQ(Tabs(h), std::vector<std::string>{"基本情報"});
  EXPECT_FALSE(d.ShootingPage()->HasContent());
  EXPECT_TRUE(Visible(d.BasicPage()));
  EXPECT_FALSE(Visible(d.ShootingPage()));
  EXPECT_EQ(Text(d.BasicPage(), 10114), "40 x 30 ﾄﾞｯﾄ");
  EXPECT_EQ(Text(d.BasicPage(), 10116), "ﾌﾙｶﾗｰ");
  EXPECT_EQ(Text(d.BasicPage(), 10124), "3 KB");  // 3,654 bytes
  EXPECT_EQ(ctltest::WindowText(::GetDlgItem(h, 10112)), "plain.bmp");
  const std::string folder = place.Dir().File("写真");
  EXPECT_EQ(Text(d.BasicPage(), 10122), folder);
  Command(h, IDOK);
  EXPECT_EQ(settings, 0x21);
}

// The pages by entry: a part shows neither file size nor date; a photo with Exif data gets
// the shooting tab with its text as lines of "name: value".
TEST_F(InfoDialog, PagesByEntry) {
  int32_t settings = 0;
  PhxShowItemInfoDialog d({part, exif}, part, settings);
  HWND h = Open(d);
  EXPECT_EQ(PhxPictInfoPage::TemplateFor(*part), 10101);
  EXPECT_EQ(::GetDlgItem(d.BasicPage()->GetHandle(), 10124), nullptr);
  EXPECT_EQ(Text(d.BasicPage(), 10114), "20 x 10 ﾄﾞｯﾄ");
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(h, 10108)));
  EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(h, 10109)));

  Command(h, 10109);
  EXPECT_EQ(d.Index(), 1);
  EXPECT_EQ(d.Entry(), exif);
  EXPECT_EQ(Tabs(h), (std::vector<std::string>{"基本情報", "撮影情報"}));
  EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(h, 10108)));
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(h, 10109)));
  EXPECT_EQ(::GetFocus(), ::GetDlgItem(h, 10108));
  const std::string shown = Text(d.ShootingPage(), 10132);
  EXPECT_EQ(shown, ExifTextForDisplay(exif->GetExifText()));
  EXPECT_NE(shown.find("向き: 180度回転\n"), std::string::npos) << shown;
  EXPECT_EQ(shown.find('\t'), std::string::npos);

  // A tab change shows its page; closing there sets the bit.
  SelectTab(h, 1);
  EXPECT_TRUE(Visible(d.ShootingPage()));
  EXPECT_FALSE(Visible(d.BasicPage()));
  EXPECT_FALSE(::IsWindowEnabled(d.BasicPage()->GetHandle()));
  Command(h, IDOK);
  EXPECT_EQ(settings, 0x200);
}

// The bit set: the dialog opens on the shooting page when the photo has one, and stepping
// keeps the shooting page while the next photo has one; a photo without falls back.
TEST_F(InfoDialog, ShootingPageRemembered) {
  int32_t settings = 0x200;
  PhxShowItemInfoDialog d({exif, plain}, exif, settings);
  HWND h = Open(d);
  EXPECT_TRUE(Visible(d.ShootingPage()));
  EXPECT_FALSE(Visible(d.BasicPage()));
  EXPECT_EQ(::SendMessageA(::GetDlgItem(h, 10110), TCM_GETCURSEL, 0, 0), 1);
  Command(h, 10109);
  EXPECT_EQ(Tabs(h), std::vector<std::string>{"基本情報"});
  EXPECT_TRUE(Visible(d.BasicPage()));
  Command(h, 10108);
  EXPECT_TRUE(Visible(d.BasicPage())) << "the shooting tab was not the selected one";
  Command(h, IDOK);
  EXPECT_EQ(settings, 0);
}

// A long path wraps: the location grows, the fields below move down, the page, the page area
// and the dialog grow; going back shrinks the dialog to its size at set-up, never below.
TEST_F(InfoDialog, GrowsForALongPathAndShrinksBack) {
  int32_t settings = 0;
  // The focused photo is not among the marked ones: the dialog starts at the first.
  PhxShowItemInfoDialog d({plain, longPath, part}, exif, settings);
  HWND h = Open(d);
  ASSERT_EQ(d.Entry(), plain);
  EXPECT_EQ(d.Index(), 0);
  const int dialog0 = Height(h), area0 = Height(::GetDlgItem(h, 10111)), tabs0 = Height(::GetDlgItem(h, 10110));
  const RECT loc0 = ctltest::ChildRect(d.BasicPage()->GetHandle(), 10122);
  const RECT size0 = ctltest::ChildRect(d.BasicPage()->GetHandle(), 10124);
  const int page0 = Height(d.BasicPage()->GetHandle());

  Command(h, 10109);
  ASSERT_EQ(d.Entry(), longPath);
  EXPECT_EQ(Text(d.BasicPage(), 10122), deep);
  const RECT loc1 = ctltest::ChildRect(d.BasicPage()->GetHandle(), 10122);
  const RECT size1 = ctltest::ChildRect(d.BasicPage()->GetHandle(), 10124);
  const int grow = (loc1.bottom - loc1.top) - (loc0.bottom - loc0.top);
  EXPECT_GT(grow, 0);
  EXPECT_EQ(size1.top - size0.top, grow);
  EXPECT_EQ(Height(d.BasicPage()->GetHandle()) - page0, grow);
  const int page1 = Height(d.BasicPage()->GetHandle());
  const int extra = std::max(0, page1 - area0);
  EXPECT_EQ(Height(::GetDlgItem(h, 10111)), std::max(page1, area0));
  EXPECT_EQ(Height(h) - dialog0, extra);
  EXPECT_EQ(Height(::GetDlgItem(h, 10110)) - tabs0, extra);
  EXPECT_GT(extra, 0) << "the path should need more room than the page area has";

  // Back to the first photo: the sizes it had.
  Command(h, 10108);
  EXPECT_EQ(Height(::GetDlgItem(h, 10111)), area0);
  EXPECT_EQ(Height(h), dialog0);
  EXPECT_EQ(Height(::GetDlgItem(h, 10110)), tabs0);
  // The part's page is the shortest: the page area shrinks to it, never below its height as
  // created, and the dialog and the tab control with it.
  Command(h, 10109);
  Command(h, 10109);
  ASSERT_EQ(d.Entry(), part);
  const int minimum = d.MinimumAreaHeight();
  const int area2 = Height(::GetDlgItem(h, 10111));
  EXPECT_EQ(area2, std::max(Height(d.BasicPage()->GetHandle()), minimum));
  EXPECT_LT(area2, area0);
  EXPECT_EQ(dialog0 - Height(h), area0 - area2);
  EXPECT_EQ(tabs0 - Height(::GetDlgItem(h, 10110)), area0 - area2);
  Command(h, IDOK);
}

// The entry point: the marked photos in pane order, modal, closed by "閉じる".
TEST_F(InfoDialog, ShowItemInfoDialogOverTheMarkedPhotos) {
  int32_t settings = 0;
  std::vector<PhxItemInfo*> pane{plain, exif, part};
  exif->SetMarked(true);
  part->SetMarked(true);
  std::vector<std::string> names;
  bool arrows = false;
  EXPECT_TRUE(ctltest::WhileModal([&] { ShowItemInfoDialog(&pane, plain, settings); },
                                  [&](HWND h) {
                                    names.push_back(ctltest::WindowText(::GetDlgItem(h, 10112)));
                                    arrows = ::IsWindowVisible(::GetDlgItem(h, 10109)) != 0;
                                    Command(h, 10109);
                                    names.push_back(ctltest::WindowText(::GetDlgItem(h, 10112)));
                                    Command(h, IDOK);
                                  }));
  EXPECT_EQ(names, (std::vector<std::string>{"camera3.jpg", "part.bmp"}));
  EXPECT_TRUE(arrows);
  // Nothing marked: no dialog.
  exif->SetMarked(false);
  part->SetMarked(false);
  EXPECT_FALSE(ctltest::WhileModal([&] { ShowItemInfoDialog(&pane, plain, settings); }, [](HWND) {}));
}

// An allocation refused while the dialog is made is told with the memory text, not as an
// internal error, and no dialog shows.
TEST_F(InfoDialog, RefusedAllocationIsToldWithTheMemoryText) {
  int32_t settings = 0;
  ctltest::BoxRecorder boxes;
  const std::function<void()> run = [&] { ShowItemInfoDialog(nullptr, plain, settings); };
  const std::function<void(HWND)> close = [](HWND h) { Command(h, IDOK); };
  // The entry list takes the first allocation; the dialog's own is refused.
  suitetest::FailAllocationAfter(1);
  const bool showed = ctltest::WhileModal(run, close);
  suitetest::StopFailingAllocations();
  EXPECT_FALSE(showed);
  EXPECT_EQ(boxes.texts, std::vector<std::string>{"メモリ不足です。"});
}

// The arrows carry the pictures 401-404 of the program's module.
TEST_F(InfoDialog, ArrowPictures) {
  int32_t settings = 0;
  PhxShowItemInfoDialog d({plain, part}, plain, settings);
  d.Create();
  auto* previous = dynamic_cast<TGlyphButton*>(d.ChildWithId(10108));
  auto* next = dynamic_cast<TGlyphButton*>(d.ChildWithId(10109));
  ASSERT_TRUE(previous && next);
  for (HBITMAP b : {previous->Glyph(), previous->DisabledGlyph(), next->Glyph(), next->DisabledGlyph()}) {
    BITMAP bm{};
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(::GetObjectA(b, sizeof bm, &bm));
    EXPECT_EQ(bm.bmWidth, 12);
    EXPECT_EQ(bm.bmHeight, 12);
    // The light grey ground takes the button face colour, the arrow stays dark.
    HDC dc = ::CreateCompatibleDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, b);
    EXPECT_EQ(::GetPixel(dc, 0, 0), ::GetSysColor(COLOR_BTNFACE));
    EXPECT_NE(::GetPixel(dc, 6, 5), ::GetSysColor(COLOR_BTNFACE));
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
  }
  Command(d.GetHandle(), IDOK);
}

}  // namespace
