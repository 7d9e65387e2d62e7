// RTX.EXE as a user meets it: started from a private copy of the program folder, driven
// with real mouse and key input, checked by reading its windows, its menus (through the
// driver's menu probe), the files it writes and screenshots (saved in the build's test
// output folder).
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/testing/PictureKinds.h"
#include "platform/testing/ProgramDriver.h"
#include "rtx/app/RtxJourneyPhotos.h"
#include "platform/testing/SuiteTest.h"
#include "rtx/app/RtxMenuTable.h"
#include "rtx/core/base/RtxIds.h"

namespace {

constexpr const char* kFrameClass = "ov:QuorTry2PP32Class";
constexpr const char* kTitle = "Corvinaフォトレタッチ";
constexpr int kModeRetouch = 5485, kModeFull = 5486, kAngleField = 5373;

using rtxjourney::DocumentCaption;

using rtxjourney::WritePhoto;

// Width and height a BMP file's header gives; 0 x 0 when it is none.
SIZE BmpSize(const std::string& path) {
  const auto bytes = suitetest::ReadAll(path);
  if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') return SIZE{0, 0};
  int32_t w = 0, h = 0;
  std::memcpy(&w, &bytes[18], 4);
  std::memcpy(&h, &bytes[22], 4);
  return SIZE{w, h < 0 ? -h : h};
}

// A copied picture as another program reads it from the clipboard: the DIB's pixels and
// the head of the "Native" block (version, flags, mode, width, height, bits).
struct CopiedPicture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  std::vector<int32_t> native;
};
CopiedPicture ClipboardPicture(const char* when) {
  SCOPED_TRACE(when);
  CopiedPicture c;
  c.pixels = rtxjourney::ClipboardDib(&c.width, &c.height);
  EXPECT_FALSE(c.pixels.empty()) << "a 24-bit DIB";
  const std::vector<unsigned char> native = rtxjourney::ClipboardBytes("Native");
  EXPECT_GE(native.size(), 128u + 3u * c.width * c.height);
  if (native.size() >= 24) {
    c.native.resize(6);
    std::memcpy(c.native.data(), native.data(), 24);
    EXPECT_EQ(0x20001, c.native[0]);
    EXPECT_EQ((std::vector<int32_t>{c.width, c.height, 24}), std::vector<int32_t>(c.native.begin() + 3, c.native.end()));
  }
  return c;
}

// Edit › コピー through the menu keys, and the copy announced on the clipboard before the
// journey goes on: the program carries the command out once it takes the menu's choice,
// which a loaded machine may leave until after the program has looked idle.
void CopyThroughTheMenu(driver::Program& rtx, HWND frame) {
  const DWORD before = GetClipboardSequenceNumber();
  driver::ChooseMenu(frame, "EC");
  const auto copied = [&] { return GetClipboardSequenceNumber() != before && IsClipboardFormatAvailable(CF_DIB); };
  EXPECT_TRUE(driver::WaitUntil(copied))
      << "the copy reaches the clipboard; " << driver::Shot::OfScreen().Save("rtx-journey-no-copy");
  rtx.WaitIdle();
}

bool MenuEnabled(HWND frame, UINT id) {
  const std::vector<driver::MenuItem> menus = driver::ReadMenus(frame);
  const driver::MenuItem* item = driver::FindMenuItem(menus, id);
  return item && item->enabled;
}

// First start → the full menu → a photo from the command line → a block copied → rotated
// by 30° through the menu and its dialog → a layer added and undone → a block copied →
// saved as JPEG and BMP → closed, the copy left on the clipboard → started again: the full
// menu, the recent file list holds the photo, the clipboard opens as a document and takes
// another program's DIB, saved into a folder chosen from the album's.
TEST(RtxJourney, FirstStartToFullMenuRotateLayerSaveAndRestart) {
  driver::ProgramFolder folder("rtxjourney");
  const std::string photo = folder.File("photo.bmp");
  WritePhoto(photo, 64, 48);
  const std::string jpeg = folder.File("turned.jpg"), bmp = folder.File("turned.bmp");
  CopiedPicture copied;
  // The album program's registered folders: "運動会" in the group "家族".
  const std::string sports = folder.File("運動会");
  ASSERT_TRUE(CreateDirectoryA(sports.c_str(), nullptr));
  const std::string treeFile = "[グループ]\r\nLastSuffix=1\r\nLengthNo_1=4\r\nGroupNo_1=家族\r\n"
                           "[家族]\r\nLastSuffix=1\r\nType_1=Folder\r\nName_1=運動会\r\nPath_1=" + sports + "\r\n";
  ASSERT_TRUE(suitetest::WriteAll(folder.File("DOC\\PHXTREE.INI"), treeFile.data(), treeFile.size()));
  {
    driver::Program rtx(folder, "RTX.EXE", "\"" + photo + "\"");
    ASSERT_TRUE(rtx.Started());
    // No settings file yet: the menu mode is asked before the frame shows.
    HWND question = rtx.WaitForWindow("#32770", kTitle);
    ASSERT_NE(nullptr, question);
    // Offered: the simple retouch menu. The full menu is the next button of the group.
    EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(question, kModeRetouch));
    driver::Key(question, VK_DOWN);
    rtx.WaitIdle();
    EXPECT_TRUE(driver::WaitUntil([&] { return IsDlgButtonChecked(question, kModeFull) == BST_CHECKED; }, 5000))
        << driver::DescribeWindows(question);
    driver::Key(question, VK_RETURN);
    HWND frame = rtx.WaitForWindow(kFrameClass);
    ASSERT_NE(nullptr, frame);
    ASSERT_TRUE(driver::WaitUntil([&] { return DocumentCaption(frame).find("photo.bmp") == 0; })) << driver::DescribeWindows(frame);
    EXPECT_EQ(0u, driver::Text(frame).find(kTitle));
    EXPECT_EQ(std::string::npos, driver::Text(frame).find("簡易"));

    // Edit › コピー of a block: another program reads it as a DIB and as "Native", which
    // the program makes when they are asked for.
    const rtxjourney::OpenPhoto open = rtxjourney::ShownPhoto(rtx);
    ASSERT_NE(nullptr, open.view) << driver::DescribeWindows(frame);
    rtxjourney::SelectBlock(rtx, open.box, open.view, POINT{10, 10}, POINT{29, 24});
    CopyThroughTheMenu(rtx, frame);
    const CopiedPicture first = ClipboardPicture("while the program runs");
    EXPECT_EQ(20, first.width);
    EXPECT_EQ(15, first.height);
    // The block of the photo from (10, 10): blue x * 4, green 5 for each row above the last.
    for (int y = 0; y < first.height && !first.pixels.empty(); ++y)
      for (int x = 0; x < first.width; ++x)
        ASSERT_EQ(0xC80000u | (47u - 10 - y) * 5 << 8 | (10u + x) * 4, first.pixels[(size_t)y * first.width + x])
            << x << ", " << y;
    driver::Key(open.view, VK_ESCAPE);
    rtx.WaitIdle();

    // Image > rotate by an angle: 30 degrees typed into its dialog.
    ASSERT_TRUE(MenuEnabled(frame, CM_RTX_ROTATE_ANGLE));
    driver::ChooseMenu(frame, "IA");
    HWND angle = rtx.WaitForWindow("#32770", "自由回転");
    ASSERT_NE(nullptr, angle) << driver::DescribeWindows(frame);
    HWND field = driver::FindChild(angle, "", kAngleField);
    ASSERT_NE(nullptr, field) << driver::DescribeWindows(angle);
    driver::Click(field, POINT{5, 5});
    driver::Key(field, VK_END);
    for (int i = 0; i < 10; ++i) driver::Key(field, VK_BACK);
    driver::Type(field, "30.00");
    driver::Key(field, VK_RETURN);  // OK is the default button
    ASSERT_TRUE(driver::WaitUntil([&] { return !rtx.FindWindow("#32770", "自由回転"); }))
        << driver::Shot::OfScreen().Save("rtx-angle-dialog") << "\n" << driver::DescribeWindows(angle);
    rtx.WaitIdle();

    // Layer > new layer: the new layer is current and can be deleted; undo takes it away.
    ASSERT_FALSE(MenuEnabled(frame, CM_RTX_LAYER_DELETE)) << "the background alone";
    ASSERT_TRUE(MenuEnabled(frame, CM_RTX_LAYER_NEW));
    driver::ChooseMenu(frame, "YN");
    rtx.WaitIdle();
    EXPECT_TRUE(rtxjourney::MenuItemOnce(frame, CM_RTX_LAYER_DELETE, [](const driver::MenuItem& item) { return item.enabled; }))
        << "a layer above the background";
    // RTX in the full menu with a layered picture, its Layer menu open.
    driver::Key(frame, 'Y', MOD_ALT);
    rtx.WaitIdle();
    driver::Shot::OfScreen().Save("rtx-full-menu-layered");
    driver::LeaveMenus(frame);
    driver::Key(frame, 'Z', MOD_CONTROL);
    rtx.WaitIdle();
    EXPECT_TRUE(rtxjourney::MenuItemOnce(frame, CM_RTX_LAYER_DELETE,
                                         [](const driver::MenuItem& item) { return !item.enabled; }))
        << "the layer is undone";

    // A block of the turned picture copied again, and asked for by nobody while the
    // program runs.
    rtxjourney::SelectBlock(rtx, open.box, open.view, POINT{10, 10}, POINT{29, 24});
    CopyThroughTheMenu(rtx, frame);
    driver::Key(open.view, VK_ESCAPE);
    rtx.WaitIdle();

    rtxjourney::SaveAs(rtx, frame, jpeg);
    rtxjourney::SaveAs(rtx, frame, bmp);
    EXPECT_EQ(0u, rtx.Close(frame));
  }
  // The copy outlives the program, which made its DIB and "Native" as it ended.
  copied = ClipboardPicture("after the program ended");
  {
    int w = 0, h = 0;
    const std::vector<uint32_t> turned = rtxjourney::ReadPhoto(bmp, &w, &h);
    ASSERT_EQ(20, copied.width);
    ASSERT_EQ(15, copied.height);
    ASSERT_FALSE(turned.empty());
    for (int y = 0; y < copied.height; ++y)
      for (int x = 0; x < copied.width; ++x)
        ASSERT_EQ(turned[(size_t)(10 + y) * w + 10 + x], copied.pixels[(size_t)y * copied.width + x]) << x << ", " << y;
  }
  const auto jpegBytes = suitetest::ReadAll(jpeg);
  ASSERT_GT(jpegBytes.size(), 2u);
  EXPECT_EQ(0xFF, jpegBytes[0]);
  EXPECT_EQ(0xD8, jpegBytes[1]);
  // 64 x 48 turned by 30 degrees needs about 80 x 74 pixels.
  const SIZE turned = BmpSize(bmp);
  EXPECT_NEAR(80, turned.cx, 2);
  EXPECT_NEAR(74, turned.cy, 2);

  // The second start asks nothing: the full menu, and the photo in the recent files.
  driver::Program again(folder, "RTX.EXE");
  HWND frame = again.WaitForWindow(kFrameClass);
  ASSERT_NE(nullptr, frame);
  EXPECT_EQ(nullptr, again.FindWindow("#32770", kTitle));
  EXPECT_EQ(kTitle, driver::Text(frame).substr(0, std::strlen(kTitle)));
  EXPECT_EQ(std::string::npos, driver::Text(frame).find("簡易"));
  const std::vector<driver::MenuItem> menus = driver::ReadMenus(frame);
  std::string recent;
  for (UINT id = CM_RTX_RECENT_FIRST; id < CM_RTX_RECENT_FIRST + 9; ++id)
    if (const driver::MenuItem* item = driver::FindMenuItem(menus, id)) recent += item->PathText() + "\n";
  EXPECT_NE(std::string::npos, recent.find("photo.bmp")) << recent;
  EXPECT_NE(nullptr, driver::FindMenuItem(menus, 192)) << "the Layer menu of the full menu";

  // Edit › クリップボードを開く makes the picture the first start left a document of its
  // own; a DIB another program puts on the clipboard is pasted into it with Edit › 貼り付け,
  // in the middle of the view, and put down with Enter.
  const rtxjourney::OpenPhoto blank = rtxjourney::ShownPhoto(again);
  ASSERT_NE(nullptr, blank.view) << driver::DescribeWindows(frame);
  const std::string blankCaption = DocumentCaption(frame);
  driver::ChooseMenu(frame, "EO");
  ASSERT_TRUE(driver::WaitUntil([&] { return DocumentCaption(frame) != blankCaption; })) << driver::DescribeWindows(frame);
  const rtxjourney::OpenPhoto clip = rtxjourney::ShownPhoto(again);
  ASSERT_TRUE(rtxjourney::PutDibOnClipboard(6, 4, 0xFF00FF));
  driver::ChooseMenu(frame, "EP");
  again.WaitIdle();
  driver::Key(clip.view, VK_RETURN);
  again.WaitIdle();
  // Saved into a folder of the album's: the save dialog's "Velmora(&V)" shows the folders
  // PHXTREE.INI registers, a click on "運動会" takes the dialog there, and the name alone is
  // typed.
  driver::ChooseMenu(frame, "FA");
  HWND save = again.WaitForWindow("#32770", "名前を付けて保存");
  ASSERT_NE(nullptr, save) << driver::DescribeWindows(frame);
  HWND albumButton = driver::FindChild(save, "Button", 278);
  ASSERT_NE(nullptr, albumButton) << driver::DescribeWindows(save);
  ASSERT_TRUE(IsWindowEnabled(albumButton));
  driver::Click(albumButton, POINT{10, 6});
  HWND albumFolders = again.WaitForWindow("#32770", "ﾃﾞｼﾞｶﾒVelmora 登録ﾌｫﾙﾀﾞ");
  ASSERT_NE(nullptr, albumFolders) << driver::DescribeWindows(save);
  HWND tree = driver::FindChild(albumFolders, "SysTreeView32");
  ASSERT_NE(nullptr, tree) << driver::DescribeWindows(albumFolders);
  {
    // Opened at the pointer, low in the save dialog, it still lies whole on the screen.
    RECT shown{}, work{};
    GetWindowRect(albumFolders, &shown);
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    EXPECT_TRUE(shown.left >= work.left && shown.top >= work.top && shown.right <= work.right &&
                shown.bottom <= work.bottom)
        << shown.left << "," << shown.top << "-" << shown.right << "," << shown.bottom;
  }
  EXPECT_EQ((std::vector<std::string>{"フォルダ", "  家族", "    運動会"}), driver::TreeViewItems(tree));
  driver::Shot::OfWindow(albumFolders).Save("rtx-save-album-folders");
  ASSERT_TRUE(driver::ClickTreeItem(tree, "運動会"));
  ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(albumFolders); })) << driver::DescribeWindows(albumFolders);
  const std::string pasted = sports + "\\pasted.bmp";
  rtxjourney::SaveInDialog(again, save, "pasted.bmp", pasted);
  int w = 0, h = 0;
  const std::vector<uint32_t> saved = rtxjourney::ReadPhoto(pasted, &w, &h);
  ASSERT_EQ(copied.width, w);
  ASSERT_EQ(copied.height, h);
  // The 6 x 4 block lies at (6, 5)-(11, 8), in the middle of 0..19 x 0..14.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool inPaste = x >= 6 && x < 12 && y >= 5 && y < 9;
      EXPECT_EQ(inPaste ? 0xFF00FFu : copied.pixels[(size_t)y * w + x], saved[(size_t)y * w + x]) << x << ", " << y;
    }
  EXPECT_EQ(0u, again.Close(frame));
}

// Action letters on the command line run on the file they name once it has opened: R turns
// by its number in hundredths of a degree (2328 hex = 90.00), letters run in order.
TEST(RtxJourney, ActionLettersOnTheCommandLineRun) {
  struct Case {
    const char* letters;
    SIZE want;
  } cases[] = {{"-R2328/", {48, 64}}, {"-R2328:R2328/", {64, 48}}, {"/R6978/", {48, 64}}};
  driver::ProgramFolder folder("rtxletters");
  bool asked = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.letters);
    const std::string photo = folder.File("letters.bmp");
    WritePhoto(photo, 64, 48);
    driver::Program rtx(folder, "RTX.EXE", std::string(c.letters) + photo);
    if (!asked) {
      // The first start's question comes first; the mode stays as it is offered.
      HWND question = rtx.WaitForWindow("#32770", kTitle);
      ASSERT_NE(nullptr, question);
      driver::Key(question, VK_RETURN);
      asked = true;
    }
    HWND frame = rtx.WaitForWindow(kFrameClass);
    ASSERT_NE(nullptr, frame);
    ASSERT_TRUE(driver::WaitUntil([&] { return DocumentCaption(frame).find("letters.bmp") == 0; })) << driver::DescribeWindows(frame);
    rtx.WaitIdle();
    // File > save under its own name writes what the letters made of it, once its
    // question ("letters.bmp を更新します。") is answered Yes.
    driver::ChooseMenu(frame, "FS");
    HWND ask = rtx.WaitForWindow("#32770", kTitle);
    ASSERT_NE(nullptr, ask) << driver::DescribeWindows(frame);
    driver::Key(ask, VK_RETURN);
    EXPECT_TRUE(rtxjourney::WaitWritten(rtx, frame)) << driver::Shot::OfScreen().Save("rtx-letters-not-written");
    EXPECT_TRUE(driver::WaitUntil([&] {
      const SIZE got = BmpSize(photo);
      return got.cx == c.want.cx && got.cy == c.want.cy;
    })) << BmpSize(photo).cx << " x " << BmpSize(photo).cy;
    rtx.WaitIdle();
    EXPECT_EQ(0u, rtx.Close(frame));
  }
}

// The 24-bit pixel (blue, green, red) at (x, y) of a BMP file, top row 0; all -1 when the
// file is not a 24-bit BMP or the pixel lies outside.
std::vector<int> BmpPixel(const std::string& path, int x, int y) {
  const auto bytes = suitetest::ReadAll(path);
  if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M' || bytes[28] != 24) return {-1, -1, -1};
  int32_t w = 0, h = 0;
  uint32_t offset = 0;
  std::memcpy(&offset, &bytes[10], 4);
  std::memcpy(&w, &bytes[18], 4);
  std::memcpy(&h, &bytes[22], 4);
  const int rows = h < 0 ? -h : h, row = (w * 3 + 3) & ~3;
  if (x < 0 || y < 0 || x >= w || y >= rows) return {-1, -1, -1};
  const size_t at = offset + (size_t)(h < 0 ? y : rows - 1 - y) * row + (size_t)x * 3;
  if (at + 3 > bytes.size()) return {-1, -1, -1};
  return {bytes[at], bytes[at + 1], bytes[at + 2]};
}

// A photo → the effect menu's negative (its colour group, eleventh item) → Ctrl+Z takes it
// back → Ctrl+F runs it again → Image > mirror left-right → saved: the file holds the
// mirrored negative. Then a start with the white-balance letter makes that the filter
// Ctrl+F repeats.
TEST(RtxJourney, FiltersFromTheEffectMenuUndoRepeatAndLetters) {
  constexpr UINT kRepeat = 12009, kInvert = 12020, kMirror = 10060;
  driver::ProgramFolder folder("rtxfilters");
  const std::string photo = folder.File("filtered.bmp");
  WritePhoto(photo, 64, 48);
  {
    driver::Program rtx(folder, "RTX.EXE", "\"" + photo + "\"");
    ASSERT_TRUE(rtx.Started());
    HWND question = rtx.WaitForWindow("#32770", kTitle);
    ASSERT_NE(nullptr, question);
    driver::Key(question, VK_DOWN);  // the full menu
    rtx.WaitIdle();
    driver::Key(question, VK_RETURN);
    HWND frame = rtx.WaitForWindow(kFrameClass);
    ASSERT_NE(nullptr, frame);
    ASSERT_TRUE(driver::WaitUntil([&] { return DocumentCaption(frame).find("filtered.bmp") == 0; }))
        << driver::DescribeWindows(frame);
    rtx.WaitIdle();
    EXPECT_FALSE(MenuEnabled(frame, kRepeat)) << "nothing to repeat yet";
    ASSERT_TRUE(MenuEnabled(frame, kInvert));
    // The colour group open, for a look at what a 24-bit photo offers.
    driver::ChooseMenu(frame, "TC");
    rtx.WaitIdle();
    driver::Shot::OfScreen().Save("rtx-effect-menu-colour");
    driver::LeaveMenus(frame);
    rtx.WaitIdle();

    driver::ChooseMenu(frame, "TC" + std::string(10, driver::kMenuDown) + "\n");
    ASSERT_TRUE(driver::WaitUntil([&] { return MenuEnabled(frame, kRepeat); })) << driver::DescribeWindows(frame);
    const std::vector<driver::MenuItem> menus = driver::ReadMenus(frame);
    const driver::MenuItem* repeat = driver::FindMenuItem(menus, kRepeat);
    ASSERT_NE(nullptr, repeat);
    EXPECT_EQ("ﾈｶﾞ･ﾎﾟｼﾞの反転", repeat->path.back());
    driver::Shot::OfScreen().Save("rtx-effect-negative");
    driver::Key(frame, 'Z', MOD_CONTROL);
    rtx.WaitIdle();
    driver::Key(frame, 'F', MOD_CONTROL);
    rtx.WaitIdle();
    // the repeated filter may still be running when the program first looks idle
    ASSERT_TRUE(driver::WaitUntil([&] { return MenuEnabled(frame, kMirror); })) << driver::DescribeWindows(frame);
    driver::ChooseMenu(frame, "IXH");
    rtx.WaitIdle();
    // View > the effect palette: "効果" beside the picture, the colour group it last used.
    driver::ChooseMenu(frame, "VF");
    HWND palette = rtx.WaitForWindow("RtxToolWin", "効果");
    ASSERT_NE(nullptr, palette) << driver::DescribeWindows(frame);
    rtx.WaitIdle();
    driver::Shot::OfScreen().Save("rtx-effect-negative-mirrored");
    driver::ChooseMenu(frame, "FS");
    HWND ask = rtx.WaitForWindow("#32770", kTitle);
    ASSERT_NE(nullptr, ask) << driver::DescribeWindows(frame);
    driver::Key(ask, VK_RETURN);
    EXPECT_TRUE(rtxjourney::WaitWritten(rtx, frame)) << driver::Shot::OfScreen().Save("rtx-filters-not-written");
    // The photo: blue x * 4, green y * 5, red 200, stored bottom row first by WritePhoto;
    // the negative mirrored left-right.
    EXPECT_TRUE(driver::WaitUntil([&] {
      const std::vector<int> got = BmpPixel(photo, 0, 0);
      return got[0] == 255 - 63 * 4 && got[2] == 55;
    })) << BmpPixel(photo, 0, 0)[0] << "," << BmpPixel(photo, 0, 0)[1] << "," << BmpPixel(photo, 0, 0)[2];
    rtx.WaitIdle();
    for (int x : {0, 17, 63})
      for (int y : {0, 30, 47}) {
        const std::vector<int> want = {255 - (63 - x) * 4, 255 - (47 - y) * 5, 55};
        EXPECT_EQ(want, BmpPixel(photo, x, y)) << x << "," << y;
      }
    EXPECT_EQ(0u, rtx.Close(frame));
  }
  // The white-balance letter: its filter is remembered for Ctrl+F once the photo is open.
  driver::Program again(folder, "RTX.EXE", "-W/" + photo);
  HWND frame = again.WaitForWindow(kFrameClass);
  ASSERT_NE(nullptr, frame);
  ASSERT_TRUE(driver::WaitUntil([&] { return DocumentCaption(frame).find("filtered.bmp") == 0; }));
  // Its dialog opens over the photo; cancelled, the filter still becomes the one repeated.
  HWND balance = again.WaitForWindow("#32770", "ﾎﾜｲﾄﾊﾞﾗﾝｽ");
  ASSERT_NE(nullptr, balance) << driver::DescribeWindows(frame);
  driver::Key(balance, VK_ESCAPE);
  again.WaitIdle();
  // A letter run shows only the help menu; its "メニュー表示" brings the full menu back.
  driver::ChooseMenu(frame, "HM");
  again.WaitIdle();
  const auto repeat = rtxjourney::MenuItemOnce(frame, kRepeat, [](const driver::MenuItem&) { return true; });
  ASSERT_TRUE(repeat) << "the full menu back";
  EXPECT_EQ("ﾎﾜｲﾄﾊﾞﾗﾝｽ...", repeat->path.back());
  EXPECT_EQ(0u, again.Close(frame));
}

// The plug-in folder of the options (RTX.INI's "Filter Plugins", used as the settings
// file says) is scanned at start; Image > 互換フィルタ(&5) then holds one submenu per
// category, and the test plug-in "反転" chosen there inverts the photo, which is saved.
TEST(RtxJourney, PluginFilterFromTheImageMenu) {
  driver::ProgramFolder folder("rtxplugins");
  char here[MAX_PATH] = {};
  GetCurrentDirectoryA(MAX_PATH, here);
  CreateDirectoryA(folder.File("DOC").c_str(), nullptr);
  const std::string ini = "[Filter Plugins]\r\nFolder1=" + std::string(here) + "\\filterplugins\\a\r\n";
  ASSERT_TRUE(suitetest::WriteAll(folder.File("DOC\\RTX.INI"), ini.data(), ini.size()));
  {
    // The first start writes the settings file; the plug-in folder's use is switched on in it.
    driver::Program first(folder, "RTX.EXE");
    HWND question = first.WaitForWindow("#32770", kTitle);
    ASSERT_NE(nullptr, question);
    driver::Key(question, VK_DOWN);
    first.WaitIdle();
    driver::Key(question, VK_RETURN);
    HWND frame = first.WaitForWindow(kFrameClass);
    ASSERT_NE(nullptr, frame);
    first.WaitIdle();
    EXPECT_EQ(0u, first.Close(frame));
  }
  std::vector<unsigned char> prf = suitetest::ReadAll(folder.File("DOC\\RTX.PRF"));
  constexpr size_t kPluginEnableByte = 375 + 685;  // the program block's folder bits
  ASSERT_GT(prf.size(), kPluginEnableByte);
  prf[kPluginEnableByte] |= 1;
  ASSERT_TRUE(suitetest::WriteAll(folder.File("DOC\\RTX.PRF"), prf.data(), prf.size()));

  const std::string photo = folder.File("plugin.bmp");
  WritePhoto(photo, 40, 30);
  driver::Program rtx(folder, "RTX.EXE", "\"" + photo + "\"");
  HWND frame = rtx.WaitForWindow(kFrameClass);
  ASSERT_NE(nullptr, frame);
  ASSERT_TRUE(driver::WaitUntil([&] { return DocumentCaption(frame).find("plugin.bmp") == 0; }));
  constexpr UINT kInvertPlugin = 12090 + 8;
  ASSERT_TRUE(driver::WaitUntil([&] { return MenuEnabled(frame, kInvertPlugin); })) << "the scan ends";
  rtx.WaitIdle();
  const std::vector<driver::MenuItem> menus = driver::ReadMenus(frame);
  const driver::MenuItem* item = driver::FindMenuItem(menus, kInvertPlugin);
  ASSERT_NE(nullptr, item);
  EXPECT_EQ("イメージ(&I) > 互換フィルタ(&5) > テスト B > 反転", item->PathText());
  // Image > 互換フィルタ(&5) > the second category, open for a look, then its filter.
  driver::ChooseMenu(frame, "I5" + std::string(1, driver::kMenuDown) + "\n");
  rtx.WaitIdle();
  driver::Shot::OfScreen().Save("rtx-plugin-menu");
  driver::MenuKey(frame, VK_RETURN);
  ASSERT_TRUE(driver::WaitUntil([&] {
    const std::vector<driver::MenuItem> menus = driver::ReadMenus(frame);
    const driver::MenuItem* repeat = driver::FindMenuItem(menus, 12009);
    return repeat && repeat->path.back() == "反転";
  })) << "the plug-in ran and is the filter to repeat";
  rtx.WaitIdle();
  driver::ChooseMenu(frame, "FS");
  HWND ask = rtx.WaitForWindow("#32770", kTitle);
  ASSERT_NE(nullptr, ask) << driver::DescribeWindows(frame);
  EXPECT_TRUE(rtxjourney::Answer(rtx, ask, VK_RETURN)) << driver::Shot::OfScreen().Save("rtx-plugin-save-question");
  EXPECT_TRUE(rtxjourney::WaitWritten(rtx, frame)) << driver::Shot::OfScreen().Save("rtx-plugin-not-written");
  // blue x * 4, green y * 5, red 200: inverted
  EXPECT_TRUE(driver::WaitUntil([&] {
    const std::vector<int> got = BmpPixel(photo, 3, 2);
    return got[0] == 255 - 12 && got[1] == 255 - 5 * 27 && got[2] == 55;
  })) << BmpPixel(photo, 3, 2)[0] << "," << BmpPixel(photo, 3, 2)[1] << "," << BmpPixel(photo, 3, 2)[2];
  EXPECT_EQ(0u, rtx.Close(frame));
}

// The menu table in RTX.EXE itself, read by the menu probe: every item enabled only when
// it and the pop-ups above it are. The recent files and the Window menu's list of windows
// come and go with the files and windows.
std::string MenuColumn(HWND frame, std::map<UINT, std::string>& actual) {
  const std::vector<driver::MenuItem> menus = driver::ReadMenus(frame);
  std::map<std::string, bool> popups;  // path text of each pop-up -> reachable
  std::map<UINT, bool> items;
  std::string untabled;
  for (const driver::MenuItem& item : menus) {
    bool reachable = item.enabled;
    std::string prefix;
    for (size_t i = 0; i + 1 < item.path.size(); ++i) {
      prefix += (i ? " > " : "") + item.path[i];
      auto it = popups.find(prefix);
      if (it != popups.end() && !it->second) reachable = false;
    }
    if (item.id == 0) {
      popups[item.PathText()] = reachable;
      continue;
    }
    if ((item.id >= CM_RTX_RECENT_FIRST && item.id < CM_RTX_RECENT_FIRST + 9) || item.id >= 0xFF00) continue;
    items[item.id] = reachable;
    bool tabled = false;
    for (const Row& row : kMenuTable) tabled = tabled || row.id == item.id;
    if (!tabled) untabled += item.PathText() + "\n";
  }
  for (const Row& row : kMenuTable) actual[row.id] += items.count(row.id) ? (items[row.id] ? '1' : '0') : '-';
  return untabled;
}

TEST(RtxJourney, MenuTableInTheRunningProgram) {
  if (OpenClipboard(nullptr)) {
    EmptyClipboard();
    CloseClipboard();
  }
  driver::ProgramFolder folder("rtxmenus");
  const std::string photo = folder.File("table.bmp");
  WritePhoto(photo, 64, 48);
  driver::Program rtx(folder, "RTX.EXE", "\"" + photo + "\"");
  HWND question = rtx.WaitForWindow("#32770", kTitle);
  ASSERT_NE(nullptr, question);
  driver::Key(question, VK_DOWN);  // the full menu
  driver::Key(question, VK_RETURN);
  HWND frame = rtx.WaitForWindow(kFrameClass);
  ASSERT_NE(nullptr, frame);
  ASSERT_TRUE(driver::WaitUntil([&] { return DocumentCaption(frame).find("table.bmp") == 0; }));
  std::map<UINT, std::string> actual[2];  // simple, full
  auto column = [&](bool full) {
    rtx.WaitIdle();
    EXPECT_EQ("", MenuColumn(frame, actual[full])) << "items not in the table";
  };
  auto closePicture = [&] {
    driver::ChooseMenu(frame, "FC");
    // A changed picture asks to be saved: No.
    driver::WaitUntil([&] { return DocumentCaption(frame).empty() || rtx.FindWindow("#32770", kTitle); });
    if (HWND ask = rtx.FindWindow("#32770", kTitle)) driver::Key(ask, 'N');
    ASSERT_TRUE(driver::WaitUntil([&] { return DocumentCaption(frame).empty(); })) << driver::DescribeWindows(frame);
  };
  auto openPicture = [&] {
    driver::ChooseMenu(frame, "F1");  // the first recent file
    ASSERT_TRUE(driver::WaitUntil([&] { return DocumentCaption(frame).find("table.bmp") == 0; }))
        << driver::DescribeWindows(frame);
  };
  auto switchMenu = [&](WORD key) {
    driver::ChooseMenu(frame, "VM");
    HWND dialog = rtx.WaitForWindow("#32770", kTitle);
    ASSERT_NE(nullptr, dialog);
    driver::Key(dialog, key);
    driver::Key(dialog, VK_RETURN);
    ASSERT_TRUE(driver::WaitUntil([&] { return !rtx.FindWindow("#32770", kTitle); }));
  };
  for (bool full : {true, false}) {
    SCOPED_TRACE(full ? "full menu" : "simple menu");
    closePicture();
    column(full);
    openPicture();
    column(full);
    // The selection, a stored mask, comes from the full menu's Mask menu.
    if (!full) switchMenu(VK_DOWN);
    driver::ChooseMenu(frame, "MN");
    ASSERT_TRUE(rtxjourney::MenuItemOnce(frame, CM_RTX_MASK_CLEAR,
                                         [](const driver::MenuItem& item) { return item.enabled; }))
        << "the picture has a mask";
    if (!full) switchMenu(VK_UP);
    column(full);
    if (full) switchMenu(VK_UP);
  }
  for (size_t i = 0; i < sizeof kMenuTable / sizeof kMenuTable[0]; ++i) {
    const Row& row = kMenuTable[i];
    SCOPED_TRACE(testing::Message() << "item " << row.id << " (" << row.why << ")");
    EXPECT_EQ(row.full, actual[1][row.id]) << "full menu: no picture, picture, selection; greyed without a picture: "
                                           << WhyGreyWithoutPicture(i, true);
    EXPECT_EQ(row.simple, actual[0][row.id]) << "simple menu: no picture, picture, selection; greyed without a picture: "
                                             << WhyGreyWithoutPicture(i, false);
  }

  // F1 on a highlighted item asks for its help instead of running it: File's first item
  // (新規作成) opens no dialog; the menu closes, the frame stays free (no help file here,
  // so no help shows either).
  if (driver::DisplayInputAvailable()) {
    driver::ChooseMenu(frame, "F");
    ASSERT_TRUE(driver::WaitUntil([&] { return rtx.FindWindow("#32768") != nullptr; }));
    driver::DisplayInput("keydown F1 sleep 0.4 keyup F1");
    ASSERT_TRUE(driver::WaitUntil([&] { return rtx.FindWindow("#32768") == nullptr; }))
        << driver::DescribeWindows(frame);
    rtx.WaitIdle();
    EXPECT_EQ(nullptr, rtx.FindWindow("#32770")) << "the command ran";
    EXPECT_TRUE(IsWindowEnabled(frame));
    // The key goes up by itself a moment later (the input runs on beside the test); a menu
    // opened while it is still down would take it as another help request.
    EXPECT_TRUE(driver::WaitUntil([] { return (GetAsyncKeyState(VK_F1) & 0x8000) == 0; }));
  }

  // "全データ削除" put on the tool bar by the options' tool-bar page ("全追加(&A)", the
  // seventeenth of the bar's commands): a click asks 10214, Yes clears the photo, and one
  // undo brings it back. Grey, and deaf to a click, while the picture may not be edited and
  // while a text tool is chosen.
  closePicture();
  openPicture();
  switchMenu(VK_DOWN);  // the full menu
  driver::ChooseMenu(frame, "VO");
  HWND sheet = rtx.WaitForWindow("#32770", "ｵﾌﾟｼｮﾝ");
  ASSERT_NE(nullptr, sheet) << driver::DescribeWindows(frame);
  rtx.WaitIdle();
  HWND addAll = rtxjourney::ShowTabWith(sheet, 5274);
  ASSERT_NE(nullptr, addAll) << driver::DescribeWindows(sheet);
  driver::Click(addAll, POINT{5, 5});
  rtx.WaitIdle();
  driver::ClickButton(sheet, IDOK);
  ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(sheet); }));
  rtx.WaitIdle();
  HWND bar = driver::FindChild(frame, "RtxFlatToolBar");
  ASSERT_NE(nullptr, bar) << driver::DescribeWindows(frame);
  RECT barRect{};
  GetClientRect(bar, &barRect);
  constexpr int kButton = 31;  // large pictures, no separators after "全追加"
  const POINT deleteAll{16 * kButton + kButton / 2, barRect.bottom / 2};
  driver::Shot::OfWindow(frame).Save("rtx-delete-all-on-the-bar");
  HWND view = rtxjourney::ViewOf(GetWindow(driver::FindChild(frame, "MDIClient"), GW_CHILD));
  const size_t photoColours = driver::Shot::OfWindow(view).CountColours();
  ASSERT_GT(photoColours, 20u);
  auto deaf = [&](const char* state) {
    driver::Click(bar, deleteAll);
    rtx.WaitIdle();
    EXPECT_EQ(nullptr, rtx.FindWindow("#32770", kTitle)) << state;
    EXPECT_EQ(photoColours, driver::Shot::OfWindow(view).CountColours()) << state;
  };
  driver::ChooseMenu(frame, "EX");  // 編集禁止
  rtx.WaitIdle();
  deaf("read-only");
  driver::ChooseMenu(frame, "EX");
  rtx.WaitIdle();
  HWND box = rtxjourney::ToolBox(rtx);
  ASSERT_NE(nullptr, box);
  RECT b{};
  GetClientRect(box, &b);
  driver::ClickInPlace(box, POINT{b.right / 4, b.bottom * 11 / 26});  // "１行文字入力"
  rtx.WaitIdle();
  deaf("a text tool");
  driver::ClickInPlace(box, POINT{b.right / 4, b.bottom / 26});  // the rectangle selection
  rtx.WaitIdle();
  driver::Click(bar, deleteAll);
  HWND ask = rtx.WaitForWindow("#32770", kTitle);
  ASSERT_NE(nullptr, ask) << driver::Shot::OfScreen().Save("rtx-delete-all-not-asked");
  EXPECT_EQ("削除します。よろしいですか？", driver::Text(GetDlgItem(ask, 0xFFFF)));
  driver::Shot::OfScreen().Save("rtx-delete-all-asks");
  driver::Key(ask, 'Y');
  EXPECT_TRUE(driver::WaitUntil([&] { return driver::Shot::OfWindow(view).CountColours() <= 2; }))
      << driver::Shot::OfWindow(view).Save("rtx-delete-all-not-cleared");
  driver::Key(GetParent(GetParent(view)), 'Z', MOD_CONTROL);
  EXPECT_TRUE(driver::WaitUntil([&] { return driver::Shot::OfWindow(view).CountColours() == photoColours; }))
      << driver::Shot::OfWindow(view).Save("rtx-delete-all-not-undone");
  closePicture();
  EXPECT_EQ(0u, rtx.Close(frame));
}

// Pictures of every kind a user meets (PNG files of each colour type, depth and
// transparency, interlaced ones, CMYK and YCCK photos) named on the command line each open
// in a window of their own, with no message of the program.
TEST(RtxJourney, PicturesOfEveryKindOpen) {
  driver::ProgramFolder folder("rtxkinds");
  const std::string pictures = folder.File("画像");
  const std::vector<std::string> names = suitetest::CopyPictureKinds(pictures);
  ASSERT_GE(names.size(), 22u);
  std::string arguments;
  for (const std::string& name : names) arguments += "\"" + pictures + "\\" + name + "\" ";
  driver::Program rtx(folder, "RTX.EXE", arguments);
  const rtxjourney::OpenPhoto open = rtxjourney::OpenWithFullMenu(rtx);
  ASSERT_NE(nullptr, open.frame);
  HWND client = driver::FindChild(open.frame, "MDIClient");
  ASSERT_NE(nullptr, client);
  // A message of the program: a dialog with a button (the reading's progress has none).
  const auto message = [&] {
    return rtxjourney::ProgramDialog(rtx, [](HWND w) { return !driver::Children(w, "Button").empty(); });
  };
  // The names without a document window yet (the program opens them one after another).
  std::vector<std::string> missing;
  const auto look = [&] {
    std::vector<std::string> captions;
    for (HWND w = GetWindow(client, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
      if (IsWindowVisible(w)) captions.push_back(driver::Text(w));
    missing.clear();
    for (const std::string& name : names)
      if (std::none_of(captions.begin(), captions.end(),
                       [&](const std::string& c) { return c.find(name) != std::string::npos; }))
        missing.push_back(name);
    return missing.empty() || message();
  };
  driver::WaitUntil(look, 90000);
  rtx.WaitIdle();
  look();
  HWND shown = message();
  EXPECT_EQ(nullptr, shown) << (shown ? driver::DescribeWindows(shown) : "");
  for (const std::string& name : missing) ADD_FAILURE() << name << " has no window";
  driver::Shot::OfWindow(open.frame).Save("rtx-picture-kinds");
  if (shown) driver::ClickButton(shown, IDOK);
  EXPECT_EQ(0u, rtx.Close(open.frame));
}

}  // namespace
