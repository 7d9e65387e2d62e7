// The built-in viewers as a user meets them: photos marked in the album pane by clicks and
// keys keep their marks through the viewers' full-screen and delete commands, chosen from
// the viewer's own context menu; the tools menu opens the bar settings on the command bar.
#include <windows.h>

#include <commctrl.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "phx/app/PhxUserStart.h"
#include "platform/testing/ProgramDriver.h"
#include "platform/testing/SuiteTest.h"

namespace {

constexpr int kViewerArea = 777, kFirstViewer = 778;

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Four photos a.jpg .. d.jpg in a new folder of the program folder.
std::string MakeFourPhotos(const driver::ProgramFolder& program, const std::string& name) {
  const std::string folder = program.File(name);
  CreateDirectoryA(folder.c_str(), nullptr);
  const char* sources[] = {"colour.jpg", "camera3.jpg", "camera6.jpg", "camera8.jpg"};
  for (int i = 0; i < 4; ++i) {
    const std::string from = suitetest::SourcePath(std::string("phx\\imaging\\testdata\\") + sources[i]);
    EXPECT_TRUE(CopyFileA(from.c_str(), (folder + "\\" + char('a' + i) + ".jpg").c_str(), FALSE)) << from;
  }
  return folder;
}

// The pixels of the pane in the selection colour: every marked cell is filled with it.
long MarkedPixels(HWND frame, HWND pane) {
  const driver::Shot shot = driver::Shot::OfWindow(frame);
  const RECT r = driver::RectInShot(frame, pane);
  const COLORREF mark = GetSysColor(COLOR_HIGHLIGHT);
  long n = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      if (shot.Pixel(x, y) == mark) ++n;
  return n;
}

// The number of marked cells, as multiples of one marked cell's fill.
int MarkedCells(HWND frame, HWND pane, long oneCell) {
  return oneCell > 0 ? int(std::lround(double(MarkedPixels(frame, pane)) / double(oneCell))) : -1;
}

// The pane of viewer 1: the viewer window and its pane carry the viewer's id.
HWND FirstViewerPane(HWND frame) {
  HWND area = GetDlgItem(frame, kViewerArea);
  HWND viewer = area ? driver::FindChild(area, "", kFirstViewer) : nullptr;
  return viewer ? driver::FindChild(viewer, "", kFirstViewer) : nullptr;
}

POINT Middle(HWND window) {
  RECT r{};
  GetClientRect(window, &r);
  return POINT{r.right / 2, r.bottom / 2};
}

// The main window once it shows the album "写真" at a known size, or null.
HWND FrameShowingPhotos(driver::Program& phx) {
  HWND frame = phxdrive::WaitForFrame(phx);
  if (!frame) return nullptr;
  SetWindowPos(frame, nullptr, 20, 10, 900, 700, SWP_NOZORDER);
  const bool shown = driver::WaitUntil([&] { return driver::Text(frame).rfind("写真", 0) == 0; }, 8000);
  phx.WaitIdle();
  return shown ? frame : nullptr;
}

// Space in the album pane, and viewer 1's pane once the viewers' area has opened (null when it
// did not).
HWND ViewerAfterSpace(driver::Program& phx, HWND frame, HWND pane) {
  driver::Key(pane, VK_SPACE);
  HWND viewer = nullptr;
  const bool opened = driver::WaitUntil([&] {
    viewer = FirstViewerPane(frame);
    RECT r{};
    GetWindowRect(GetDlgItem(frame, kViewerArea), &r);
    return viewer && r.bottom - r.top > 40;
  });
  phx.WaitIdle();
  return opened ? viewer : nullptr;
}

// Marks three photos, shows them in the viewers, takes the first to the full-screen viewer
// (which closes the quick viewer already open on another photo) and deletes it from the
// viewer: the album pane keeps the other marks all along.
TEST(ViewerJourney, MarksSurviveTheViewersFullScreenAndDelete) {
  driver::ProgramFolder program("viewermarks");
  const std::string photos = MakeFourPhotos(program, "写真");
  driver::Program phx(program, "PHX.EXE", "/nologo \"" + photos + "\"");
  HWND frame = FrameShowingPhotos(phx);
  ASSERT_NE(nullptr, frame);
  HWND pane = phxdrive::FrontPane(frame);
  ASSERT_NE(nullptr, pane);

  // A quick viewer on the fourth photo, from its context menu.
  const POINT fourth{80 + 3 * 116, 60};
  driver::Click(pane, fourth);
  phx.WaitIdle();
  driver::Click(pane, fourth, true);
  phx.WaitIdle();
  driver::MenuKey(pane, 'V');
  HWND other = nullptr;
  ASSERT_TRUE(driver::WaitUntil([&] { return (other = phxdrive::WindowSaying(phx, "d.jpg")) != nullptr; }, 15000))
      << driver::Shot::OfScreen().Save("viewermarks-no-quick-viewer");
  phx.WaitIdle();

  // The first photo marked by a click, two more by Shift and the right arrow.
  driver::Click(pane, POINT{80, 60});
  phx.WaitIdle();
  const long oneCell = MarkedPixels(frame, pane);
  ASSERT_GT(oneCell, 100) << driver::Shot::OfWindow(frame).Save("viewermarks-one-mark");
  driver::Key(pane, VK_RIGHT, MOD_SHIFT);
  driver::Key(pane, VK_RIGHT, MOD_SHIFT);
  phx.WaitIdle();
  EXPECT_EQ(3, MarkedCells(frame, pane, oneCell)) << driver::Shot::OfWindow(frame).Save("viewermarks-three");

  // Space shows the first two marked photos in the viewers.
  HWND viewer = ViewerAfterSpace(phx, frame, pane);
  ASSERT_NE(nullptr, viewer) << driver::DescribeWindows(frame);

  // 全画面ビューア from viewer 1's context menu: the first photo opens in a quick viewer of
  // its own, the one on the fourth photo closes, and the album pane is not touched.
  driver::Click(viewer, Middle(viewer), true);
  phx.WaitIdle();
  driver::MenuKey(viewer, 'V');
  HWND full = nullptr;
  ASSERT_TRUE(driver::WaitUntil([&] { return (full = phxdrive::WindowSaying(phx, "a.jpg")) != nullptr; }, 15000))
      << driver::Shot::OfScreen().Save("viewermarks-no-full-screen");
  EXPECT_TRUE(driver::WaitUntil([&] { return !IsWindow(other); }, 5000)) << "the album's other quick viewer closes";
  phx.WaitIdle();
  driver::Key(full, VK_ESCAPE);
  ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(full); }, 5000));
  phx.WaitIdle();
  EXPECT_EQ(3, MarkedCells(frame, pane, oneCell)) << driver::Shot::OfWindow(frame).Save("viewermarks-after-full-screen");

  // 画像削除 from the same menu: the shell asks, the file goes, the other two marks stay.
  driver::Click(viewer, Middle(viewer), true);
  phx.WaitIdle();
  driver::MenuKey(viewer, 'D');
  HWND question = phx.WaitForWindow("#32770", "", 10000);
  ASSERT_NE(nullptr, question) << driver::Shot::OfScreen().Save("viewermarks-no-question");
  driver::ClickButton(question, IDYES);
  EXPECT_TRUE(driver::WaitUntil([&] { return !Exists(photos + "\\a.jpg"); }, 10000)) << "the photo went";
  phx.WaitIdle();
  EXPECT_TRUE(driver::WaitUntil([&] { return MarkedCells(frame, pane, oneCell) == 2; }, 5000));
  driver::Shot::OfWindow(frame).Save("viewermarks-after-delete");
  EXPECT_TRUE(Exists(photos + "\\b.jpg") && Exists(photos + "\\c.jpg") && Exists(photos + "\\d.jpg"));
  EXPECT_EQ(0u, phx.Close(frame));
}

// The colours of the block at the pane's top-left corner, where the viewer's background shows
// beside the fitted photo.
std::vector<COLORREF> CornerColours(HWND frame, HWND pane) {
  const driver::Shot shot = driver::Shot::OfWindow(frame);
  const RECT r = driver::RectInShot(frame, pane);
  std::vector<COLORREF> colours;
  for (int y = r.top + 2; y < r.top + 18; ++y)
    for (int x = r.left + 2; x < r.left + 18; ++x) colours.push_back(shot.Pixel(x, y));
  return colours;
}

// ビューア設定's "画像" lists the wallpapers the program folder ships, and a viewer set to one
// shows its photo on it.
TEST(ViewerJourney, TheViewersPictureBackgroundsComeFromTheProgramFolder) {
  driver::ProgramFolder program("viewerwall");
  const std::string photos = MakeFourPhotos(program, "写真");
  driver::Program phx(program, "PHX.EXE", "/nologo \"" + photos + "\"");
  HWND frame = FrameShowingPhotos(phx);
  ASSERT_NE(nullptr, frame);
  HWND pane = phxdrive::FrontPane(frame);
  ASSERT_NE(nullptr, pane);
  // A photo in viewer 1 on the standard background.
  driver::Click(pane, POINT{80, 60});
  phx.WaitIdle();
  HWND viewer = ViewerAfterSpace(phx, frame, pane);
  ASSERT_NE(nullptr, viewer) << driver::Shot::OfScreen().Save("viewerwall-no-viewer");
  const std::vector<COLORREF> standard = CornerColours(frame, viewer);

  // 表示 > ビューア設定: its letter V is shared with 上下に並べて表示, which Wine's menu loop
  // takes for itself, so the item's command is sent as the menu sends it (the menu table
  // test finds it there, enabled).
  PostMessageA(frame, WM_COMMAND, 10423, 0);
  HWND dialog = phx.WaitForWindow("#32770", "ビューア設定", 10000);
  ASSERT_NE(nullptr, dialog) << driver::Shot::OfScreen().Save("viewerwall-no-settings");
  phx.WaitIdle();
  // 色 shows the program's colour button with the viewers' colour inside its raised face.
  driver::ClickButton(dialog, 15610);
  HWND colour = GetDlgItem(dialog, 15612);
  ASSERT_TRUE(driver::WaitUntil([&] { return IsWindowVisible(colour) != FALSE; }, 5000));
  phx.WaitIdle();
  {
    const driver::Shot shot = driver::Shot::OfScreen();
    shot.Save("viewerwall-colour-button");
    RECT r;
    GetWindowRect(colour, &r);
    EXPECT_EQ(GetSysColor(COLOR_BTNHIGHLIGHT), shot.Pixel(r.left, r.top + 5)) << "the face's raised edge";
    EXPECT_EQ(RGB(255, 255, 255), shot.Pixel(r.left + 5, (r.top + r.bottom) / 2)) << "the viewers' white";
  }
  driver::ClickButton(dialog, 15611);  // 画像
  HWND list = GetDlgItem(dialog, 15613);
  ASSERT_TRUE(driver::WaitUntil([&] { return IsWindowVisible(list) != FALSE; }, 5000));
  const LRESULT count = SendMessageA(list, CB_GETCOUNT, 0, 0);
  EXPECT_GT(count, 0) << "the program folder's wallpapers";
  driver::Shot::OfScreen().Save("viewerwall-settings");
  if (count > 0) SendMessageA(list, CB_SETCURSEL, 0, 0);
  driver::ClickButton(dialog, IDOK);
  ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(dialog); }, 5000));
  phx.WaitIdle();
  InvalidateRect(viewer, nullptr, TRUE);
  phx.WaitIdle();
  EXPECT_TRUE(driver::WaitUntil([&] { return CornerColours(frame, viewer) != standard; }, 5000))
      << "the wallpaper behind the photo";
  driver::Shot::OfWindow(frame).Save("viewerwall-wallpaper");
  EXPECT_EQ(0u, phx.Close(frame));
}

// The display flags of general settings A in the written PHX.PRF (the record at 128, the
// flags at 24 in it).
int32_t WrittenDisplayFlags(const driver::ProgramFolder& program) {
  const std::vector<unsigned char> prefs = suitetest::ReadAll(program.File("DOC\\PHX.PRF"));
  int32_t flags = 0;
  if (prefs.size() >= 156) std::memcpy(&flags, &prefs[152], sizeof flags);
  return flags;
}

// Opens 画像情報 with the key I in `window` and answers which tab it opened on; the dialog
// is left open in `dialog`.
int InformationOpensOn(driver::Program& phx, HWND window, HWND& dialog) {
  driver::Key(window, 'I');
  dialog = phx.WaitForWindow("#32770", "画像情報", 10000);
  if (!dialog) return -1;
  phx.WaitIdle();
  return (int)SendMessageA(GetDlgItem(dialog, 10110), TCM_GETCURSEL, 0, 0);
}

// The page the information dialog closed on comes back at the next opening, from the album
// pane and from a viewer alike, and after a restart: the choice is a display flag of the
// preferences.
TEST(ViewerJourney, TheInformationDialogKeepsItsPage) {
  driver::ProgramFolder program("infopage");
  const std::string photos = MakeFourPhotos(program, "写真");
  const POINT withExif{80 + 116, 60};  // b.jpg, a camera's photo
  {
    driver::Program phx(program, "PHX.EXE", "/nologo \"" + photos + "\"");
    HWND frame = FrameShowingPhotos(phx);
    ASSERT_NE(nullptr, frame);
    HWND pane = phxdrive::FrontPane(frame);
    ASSERT_NE(nullptr, pane);
    driver::Click(pane, withExif);
    phx.WaitIdle();
    HWND dialog = nullptr;
    EXPECT_EQ(0, InformationOpensOn(phx, pane, dialog)) << "基本情報 at first";
    ASSERT_NE(nullptr, dialog) << driver::Shot::OfScreen().Save("infopage-no-dialog");
    HWND tab = GetDlgItem(dialog, 10110);
    const std::vector<RECT> tabs = driver::TabRects(tab);
    ASSERT_EQ(2u, tabs.size()) << "the photo has shooting information";
    driver::Click(tab, POINT{(tabs[1].left + tabs[1].right) / 2, (tabs[1].top + tabs[1].bottom) / 2});
    EXPECT_TRUE(driver::WaitUntil([&] { return SendMessageA(tab, TCM_GETCURSEL, 0, 0) == 1; }, 5000));
    driver::ClickButton(dialog, IDOK);
    ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(dialog); }, 5000));
    EXPECT_EQ(0u, phx.Close(frame));
  }
  EXPECT_EQ(0x200, WrittenDisplayFlags(program) & 0x200) << "撮影情報 was shown last";
  {
    driver::Program phx(program, "PHX.EXE", "/nologo");
    HWND frame = FrameShowingPhotos(phx);
    ASSERT_NE(nullptr, frame);
    HWND pane = phxdrive::FrontPane(frame);
    ASSERT_NE(nullptr, pane);
    driver::Click(pane, withExif);
    phx.WaitIdle();
    HWND dialog = nullptr;
    EXPECT_EQ(1, InformationOpensOn(phx, pane, dialog)) << "撮影情報 again after the restart";
    if (dialog) driver::ClickButton(dialog, IDOK);
    driver::WaitUntil([&] { return !IsWindow(dialog); }, 5000);

    // From viewer 1: the same page, and closing on 基本情報 there is kept as well.
    driver::Click(pane, withExif);
    phx.WaitIdle();
    HWND viewer = ViewerAfterSpace(phx, frame, pane);
    ASSERT_NE(nullptr, viewer) << driver::Shot::OfScreen().Save("infopage-no-viewer");
    driver::Click(viewer, Middle(viewer));
    phx.WaitIdle();
    EXPECT_EQ(1, InformationOpensOn(phx, viewer, dialog)) << "the viewer's information dialog";
    ASSERT_NE(nullptr, dialog) << driver::Shot::OfScreen().Save("infopage-no-viewer-dialog");
    HWND tab = GetDlgItem(dialog, 10110);
    const std::vector<RECT> tabs = driver::TabRects(tab);
    ASSERT_EQ(2u, tabs.size());
    driver::Click(tab, POINT{(tabs[0].left + tabs[0].right) / 2, (tabs[0].top + tabs[0].bottom) / 2});
    EXPECT_TRUE(driver::WaitUntil([&] { return SendMessageA(tab, TCM_GETCURSEL, 0, 0) == 0; }, 5000));
    driver::ClickButton(dialog, IDOK);
    driver::WaitUntil([&] { return !IsWindow(dialog); }, 5000);
    EXPECT_EQ(0u, phx.Close(frame));
  }
  EXPECT_EQ(0, WrittenDisplayFlags(program) & 0x200) << "基本情報 was shown last";
}

// ツール > コマンドバー/ツールバーの設定 opens the sheet on its command-bar page.
TEST(ViewerJourney, TheBarSettingsOpenOnTheCommandBar) {
  driver::ProgramFolder program("barsheet");
  driver::Program phx(program, "PHX.EXE", "/nologo");
  HWND frame = phxdrive::WaitForFrame(phx);
  ASSERT_NE(nullptr, frame);
  phx.WaitIdle();
  driver::ChooseMenu(frame, "TT");
  HWND sheet = nullptr;
  ASSERT_TRUE(driver::WaitUntil([&] {
    sheet = phx.FindWindow("#32770");
    return sheet && driver::FindChild(sheet, WC_TABCONTROLA);
  }, 10000)) << driver::Shot::OfScreen().Save("barsheet-none");
  HWND tab = driver::FindChild(sheet, WC_TABCONTROLA);
  const int selected = (int)SendMessageA(tab, TCM_GETCURSEL, 0, 0);
  std::vector<RECT> tabs = driver::TabRects(tab);
  ASSERT_EQ(2u, tabs.size());
  EXPECT_EQ(0, selected) << "the command-bar page, the first";
  driver::Shot::OfScreen().Save("barsheet-command-bar");
  PostMessageA(sheet, WM_COMMAND, IDCANCEL, 0);
  driver::WaitUntil([&] { return !IsWindow(sheet); });
  EXPECT_EQ(0u, phx.Close(frame));
}

}  // namespace
