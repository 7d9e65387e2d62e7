// Moving an album and making a picture for a phone, as a user does both in PHX.EXE started
// from a private program folder. The album tree's "場所の移動" (sent to the tree pane as its
// popup sends it) opens "分類の移動 - 写真"; a new folder is named in the new-folder dialog,
// OK and Yes move the photos there and the old folder goes; a photo whose name is taken there
// goes under a new name with its memo. With one photo marked, the
// Tools menu's "携帯端末用に画像を変換" opens its dialog with the first terminal's defaults;
// another terminal brings its own, the preview opens beside the dialog, and OK writes the
// GIF into a folder that did not exist. The settings are there again after a restart. A
// folder renamed on disk is found again, as a folder or through one of its photos, and the
// results album that refers to its photos follows; a wildcard typed into the find dialog
// finds the photos it covers.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "phx/app/PhxUserStart.h"
#include "platform/testing/ProgramDriver.h"
#include "platform/testing/SuiteTest.h"

namespace {

constexpr UINT kCmMarkAll = 10011, kCmMobile = 10120, kCmTreeMove = 14008;
constexpr int kFolderTree = 100;
constexpr UINT kCmMemo = 10046, kCmTreePaths = 10340;
constexpr int kMovePath = 19502, kMoveNewFolder = 19503, kNewFolderName = 13061;
constexpr int kMemoName = 10303, kMemoText = 10304, kMemoNext = 10305;
constexpr int kClashRename = 14406, kNewName = 13802;
constexpr int kMobileFolder = 20102, kMobileTerminal = 20107, kMobileFormat = 20110, kMobileWidth = 20113,
              kMobileHeight = 20118, kMobileLimit = 20122, kMobilePreview = 20124, kMobileDefaults = 20125,
              kPreviewPicture = 20201;

bool Exists(const std::string& path) { return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// A combo box of another process answers in UTF-16.
std::string ComboText(HWND combo) {
  const int at = int(::SendMessageA(combo, CB_GETCURSEL, 0, 0));
  if (at < 0) return std::string();
  wchar_t wide[300] = {};
  ::SendMessageW(combo, CB_GETLBTEXT, at, LPARAM(wide));
  char text[600] = {};
  ::WideCharToMultiByte(CP_ACP, 0, wide, -1, text, sizeof text, nullptr, nullptr);
  return text;
}

// The album "写真" shown: opened from the command line, or chosen in the folder tree after a
// restart (a folder registered before is not opened again by the command line).
HWND StartOn(driver::Program& phx, const std::string& folderName, bool openTree = false) {
  HWND frame = phxdrive::WaitForFrame(phx);
  if (!frame) return nullptr;
  phx.WaitIdle();
  if (openTree) driver::ClickTreeItem(driver::FindChild(frame, "SysTreeView32", kFolderTree), folderName);
  if (!driver::WaitUntil([&] { return driver::Text(frame).rfind(folderName, 0) == 0; }, 8000)) return nullptr;
  phx.WaitIdle();
  return frame;
}

// Every photo's memo as the memo dialog shows it: all photos marked, "ﾒﾓ" opened and
// stepped through with its next button, each name with its memo; closed with Esc. With a
// memo given, the first photo gets it instead and "終了" keeps it.
std::vector<std::string> Memos(driver::Program& phx, HWND frame, const char* give = nullptr) {
  std::vector<std::string> rows;
  ::PostMessageA(frame, WM_COMMAND, kCmMarkAll, 0);
  phx.WaitIdle();
  ::PostMessageA(frame, WM_COMMAND, kCmMemo, 0);
  HWND dialog = phx.WaitForWindow("#32770", "ﾒﾓ", 20000);
  if (!dialog) {
    ADD_FAILURE() << driver::Shot::OfScreen().Save("move-no-memo-dialog");
    return rows;
  }
  HWND name = ::GetDlgItem(dialog, kMemoName), memo = ::GetDlgItem(dialog, kMemoText);
  if (give) {
    ::SetWindowTextA(memo, give);
    ::PostMessageA(dialog, WM_COMMAND, IDOK, 0);
  } else {
    for (;;) {
      const std::string shown = driver::Text(name);
      rows.push_back(shown + " : " + driver::Text(memo));
      HWND next = ::GetDlgItem(dialog, kMemoNext);
      if (!::IsWindowVisible(next) || !::IsWindowEnabled(next)) break;
      ::PostMessageA(dialog, WM_COMMAND, kMemoNext, 0);
      if (!driver::WaitUntil([&] { return driver::Text(name) != shown; })) break;
    }
    ::PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
  }
  EXPECT_TRUE(driver::WaitUntil([&] { return !::IsWindow(dialog); }));
  phx.WaitIdle();
  return rows;
}

TEST(MoveJourney, TheTreeMovesAnAlbumIntoANewFolder) {
  driver::ProgramFolder program("move");
  const std::string photos = program.File("写真");
  ::CreateDirectoryA(photos.c_str(), nullptr);
  for (const char* name : {"camera.jpg", "tall.jpg"})
    ASSERT_TRUE(::CopyFileA(suitetest::SourcePath(std::string("phx/output/testdata/") + name).c_str(),
                            (photos + "\\" + name).c_str(), FALSE));
  const std::string target = program.File("DOC\\移動先");

  driver::Program phx(program, "PHX.EXE", "/nologo \"" + photos + "\"");
  HWND frame = StartOn(phx, "写真");
  ASSERT_NE(nullptr, frame);
  // camera.jpg, the first photo, gets a memo.
  ASSERT_EQ(0u, Memos(phx, frame, "表紙の思い出").size());
  EXPECT_EQ((std::vector<std::string>{"camera.jpg : 表紙の思い出", "tall.jpg : "}), Memos(phx, frame));
  HWND tree = driver::FindChild(frame, "SysTreeView32", kFolderTree);
  ASSERT_TRUE(driver::ClickTreeItem(tree, "写真"));
  // The tree shows its albums' folders: the dialog names the album by its folder too.
  ::PostMessageA(::GetParent(tree), WM_COMMAND, kCmTreePaths, 0);
  ASSERT_TRUE(driver::WaitUntil([&] { return driver::TreeViewSelection(tree) == photos; }))
      << driver::TreeViewSelection(tree);
  ::PostMessageA(::GetParent(tree), WM_COMMAND, kCmTreeMove, 0);
  HWND dialog = phx.WaitForWindow("#32770", "分類の移動 - " + photos, 20000);
  ASSERT_NE(nullptr, dialog) << driver::Shot::OfScreen().Save("move-no-dialog") << driver::DescribeWindows(frame);
  phx.WaitIdle();
  driver::Shot::OfScreen().Save("move-dialog");
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dialog, IDOK))) << "no destination, placement unchanged";
  EXPECT_EQ(photos, driver::Text(::GetDlgItem(dialog, kMovePath))) << "the album's own folder is shown";

  // A new folder under the program's documents folder becomes the destination.
  ::PostMessageA(dialog, WM_COMMAND, kMoveNewFolder, 0);
  HWND named = phx.WaitForWindow("#32770", "ﾌｫﾙﾀﾞの新規作成", 20000);
  ASSERT_NE(nullptr, named) << driver::Shot::OfScreen().Save("move-no-new-folder");
  phx.WaitIdle();
  ::SetWindowTextA(::GetDlgItem(named, kNewFolderName), "移動先");
  ASSERT_TRUE(driver::WaitUntil([&] { return ::IsWindowEnabled(::GetDlgItem(named, IDOK)) != FALSE; }));
  ::PostMessageA(named, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(driver::WaitUntil([&] { return ::IsWindowEnabled(::GetDlgItem(dialog, IDOK)) != FALSE; }))
      << driver::Shot::OfScreen().Save("move-no-destination");
  EXPECT_EQ(target, driver::Text(::GetDlgItem(dialog, kMovePath)));
  driver::Shot::OfScreen().Save("move-destination");

  // Another picture already stands at camera.jpg there: the clash is answered 名前の変更
  // with 表紙, and the photo goes there as 表紙.jpg with its memo.
  const std::string other = suitetest::SourcePath("phx/output/testdata/tall.jpg");
  ::CreateDirectoryA(target.c_str(), nullptr);  // the move makes the named folder; it is there already
  ASSERT_TRUE(::CopyFileA(other.c_str(), (target + "\\camera.jpg").c_str(), FALSE));
  const std::vector<unsigned char> camera = suitetest::ReadAll(photos + "\\camera.jpg");

  ::PostMessageA(dialog, WM_COMMAND, IDOK, 0);
  HWND question = phxdrive::WaitForBoxSaying(phx, "の場所を移動します。");
  ASSERT_NE(nullptr, question) << driver::Shot::OfScreen().Save("move-no-question");
  ::PostMessageA(question, WM_COMMAND, IDYES, 0);
  HWND clash = phx.WaitForWindow("#32770", "camera.jpg", 20000);
  ASSERT_NE(nullptr, clash) << driver::Shot::OfScreen().Save("move-no-clash");
  driver::ClickButton(clash, kClashRename);
  HWND rename = phx.WaitForWindow("#32770", "名前の変更 - camera.jpg", 20000);
  ASSERT_NE(nullptr, rename) << driver::Shot::OfScreen().Save("move-no-new-name");
  ::SetWindowTextA(::GetDlgItem(rename, kNewName), "表紙");
  ASSERT_TRUE(driver::WaitUntil([&] { return ::IsWindowEnabled(::GetDlgItem(rename, IDOK)) != FALSE; }));
  ::PostMessageA(rename, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(driver::WaitUntil([&] { return Exists(target + "\\表紙.jpg") && Exists(target + "\\tall.jpg"); }, 30000))
      << driver::Shot::OfScreen().Save("move-not-moved");
  EXPECT_TRUE(driver::WaitUntil([&] { return !Exists(photos); }, 10000)) << "the emptied folder goes";
  phx.WaitIdle();
  EXPECT_EQ(camera, suitetest::ReadAll(target + "\\表紙.jpg"));
  EXPECT_EQ(suitetest::ReadAll(other), suitetest::ReadAll(target + "\\camera.jpg")) << "what stood there stays";
  driver::Shot::OfWindow(frame).Save("move-after");
  // The memo went with the photo (which keeps its place in the window); the picture that
  // stood at its old name comes in bare.
  EXPECT_EQ((std::vector<std::string>{"表紙.jpg : 表紙の思い出", "tall.jpg : ", "camera.jpg : "}), Memos(phx, frame));
  EXPECT_EQ(0u, phx.Close(frame));
}

TEST(MobileJourney, OneMarkedPhotoBecomesAPictureForAPhone) {
  driver::ProgramFolder program("mobile");
  const std::string photos = program.File("写真");
  ::CreateDirectoryA(photos.c_str(), nullptr);
  ASSERT_TRUE(::CopyFileA(suitetest::SourcePath("phx/output/testdata/camera.jpg").c_str(), (photos + "\\camera.jpg").c_str(), FALSE));
  const std::string out = program.File("携帯");
  {
    driver::Program phx(program, "PHX.EXE", "/nologo \"" + photos + "\"");
    HWND frame = StartOn(phx, "写真");
    ASSERT_NE(nullptr, frame);
    ASSERT_TRUE(driver::WaitUntil(
        [&] {
          ::PostMessageA(frame, WM_COMMAND, kCmMarkAll, 0);
          phx.WaitIdle();
          const std::vector<driver::MenuItem> menus = driver::ReadMenus(frame);
          const driver::MenuItem* item = driver::FindMenuItem(menus, kCmMobile);
          return item && item->enabled;
        },
        20000))
        << driver::Shot::OfScreen().Save("mobile-not-enabled");
    ::PostMessageA(frame, WM_COMMAND, kCmMobile, 0);
    HWND dialog = phx.WaitForWindow("#32770", "携帯端末用に画像を変換", 20000);
    ASSERT_NE(nullptr, dialog) << driver::Shot::OfScreen().Save("mobile-no-dialog");
    phx.WaitIdle();
    // The first opening: the first terminal with its defaults.
    EXPECT_EQ("iﾓｰﾄﾞ/ﾓﾉｸﾛ", ComboText(::GetDlgItem(dialog, kMobileTerminal)));
    EXPECT_EQ("GIF(2階調)", ComboText(::GetDlgItem(dialog, kMobileFormat)));
    EXPECT_EQ("94", driver::Text(::GetDlgItem(dialog, kMobileWidth)));
    EXPECT_EQ("4.5", driver::Text(::GetDlgItem(dialog, kMobileLimit)));
    // Another terminal brings its own format, size and limit.
    HWND terminal = ::GetDlgItem(dialog, kMobileTerminal);
    ::SendMessageA(terminal, CB_SETCURSEL, 1, 0);
    ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(kMobileTerminal, CBN_SELCHANGE), LPARAM(terminal));
    EXPECT_EQ("GIF(256色)", ComboText(::GetDlgItem(dialog, kMobileFormat)));
    ::SetWindowTextA(::GetDlgItem(dialog, kMobileFolder), out.c_str());
    ::PostMessageA(dialog, WM_COMMAND, kMobilePreview, 0);
    HWND preview = phx.WaitForWindow("#32770", "ﾌﾟﾚﾋﾞｭｰ", 20000);
    ASSERT_NE(nullptr, preview) << driver::Shot::OfScreen().Save("mobile-no-preview");
    phx.WaitIdle();
    driver::Shot::OfScreen().Save("mobile-dialog");
    // The preview's picture is the terminal's screen: its client area is the size asked for.
    auto screen = [&] {
      RECT r{};
      ::GetClientRect(::GetDlgItem(preview, kPreviewPicture), &r);
      return std::to_string(r.right) + "x" + std::to_string(r.bottom);
    };
    const std::string defaultWidth = driver::Text(::GetDlgItem(dialog, kMobileWidth));
    const std::string defaultSize = defaultWidth + "x" + driver::Text(::GetDlgItem(dialog, kMobileHeight));
    EXPECT_EQ(defaultSize, screen());
    // A smaller size previewed, then 初期値に戻す: the open preview follows the defaults.
    ::SetWindowTextA(::GetDlgItem(dialog, kMobileWidth), "60");
    ::SetWindowTextA(::GetDlgItem(dialog, kMobileHeight), "40");
    driver::ClickButton(dialog, kMobilePreview);
    ASSERT_TRUE(driver::WaitUntil([&] { return screen() == "60x40"; }, 20000)) << screen();
    driver::ClickButton(dialog, kMobileDefaults);
    EXPECT_TRUE(driver::WaitUntil([&] { return screen() == defaultSize; }, 20000))
        << screen() << driver::Shot::OfScreen().Save("mobile-defaults-not-previewed");
    EXPECT_EQ(defaultWidth, driver::Text(::GetDlgItem(dialog, kMobileWidth)));
    // Pressed twice in a row, the second press arrives while the first one's picture loads:
    // one preview, of the defaults, and the dialog answers on.
    ::SetWindowTextA(::GetDlgItem(dialog, kMobileWidth), "60");
    ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(kMobileDefaults, BN_CLICKED), LPARAM(::GetDlgItem(dialog, kMobileDefaults)));
    ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(kMobileDefaults, BN_CLICKED), LPARAM(::GetDlgItem(dialog, kMobileDefaults)));
    phx.WaitIdle();
    EXPECT_TRUE(driver::WaitUntil([&] { return screen() == defaultSize; }, 20000)) << screen();
    EXPECT_TRUE(::IsWindow(preview));
    int previews = 0;
    for (HWND w = nullptr; (w = ::FindWindowExA(nullptr, w, "#32770", "ﾌﾟﾚﾋﾞｭｰ")) != nullptr;) {
      DWORD process = 0;
      ::GetWindowThreadProcessId(w, &process);
      previews += process == phx.ProcessId();
    }
    EXPECT_EQ(1, previews);
    driver::Shot::OfScreen().Save("mobile-defaults");

    ::PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(driver::WaitUntil([&] { return Exists(out + "\\camera.gif"); }, 30000))
        << driver::Shot::OfScreen().Save("mobile-not-written");
    // A camera photo in 256 colours past the 4.5 KB of the terminal is told.
    WIN32_FILE_ATTRIBUTE_DATA written{};
    ASSERT_TRUE(::GetFileAttributesExA((out + "\\camera.gif").c_str(), GetFileExInfoStandard, &written));
    if (written.nFileSizeLow > 4 * 1024 + 500) {
      HWND over = phxdrive::WaitForBoxSaying(phx, "変換後のファイルサイズは");
      ASSERT_NE(nullptr, over) << written.nFileSizeLow << " bytes " << driver::Shot::OfScreen().Save("mobile-no-warning");
      driver::Shot::OfScreen().Save("mobile-over-limit");
      ::PostMessageA(over, WM_COMMAND, IDOK, 0);
    }
    phx.WaitIdle();
    EXPECT_EQ(0u, phx.Close(frame));
  }
  // The settings are kept over a restart.
  driver::Program phx(program, "PHX.EXE", "/nologo");
  HWND frame = StartOn(phx, "写真", true);
  ASSERT_NE(nullptr, frame) << driver::Shot::OfScreen().Save("mobile-restart");
  ASSERT_TRUE(driver::WaitUntil(
      [&] {
        ::PostMessageA(frame, WM_COMMAND, kCmMarkAll, 0);
        phx.WaitIdle();
        const std::vector<driver::MenuItem> menus = driver::ReadMenus(frame);
        const driver::MenuItem* item = driver::FindMenuItem(menus, kCmMobile);
        return item && item->enabled;
      },
      20000));
  ::PostMessageA(frame, WM_COMMAND, kCmMobile, 0);
  HWND dialog = phx.WaitForWindow("#32770", "携帯端末用に画像を変換", 20000);
  ASSERT_NE(nullptr, dialog);
  phx.WaitIdle();
  EXPECT_EQ("iﾓｰﾄﾞ/ｶﾗｰ", ComboText(::GetDlgItem(dialog, kMobileTerminal)));
  EXPECT_EQ(out, driver::Text(::GetDlgItem(dialog, kMobileFolder)));
  ::PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
  EXPECT_TRUE(driver::WaitUntil([&] { return !::IsWindow(dialog); }));
  EXPECT_EQ(0u, phx.Close(frame));
}

// A folder "写真" of two photos that the search results album refers to (found by name in a
// first run), renamed on disk to "写真改" once the program has ended; the new name's path, or
// "" when a step failed.
std::string RenameAFolderTheResultsReferTo(const driver::ProgramFolder& program) {
  const std::string photos = program.File("写真");
  ::CreateDirectoryA(photos.c_str(), nullptr);
  for (const char* name : {"camera.jpg", "tall.jpg"})
    if (!::CopyFileA(suitetest::SourcePath(std::string("phx/output/testdata/") + name).c_str(),
                     (photos + "\\p_" + name).c_str(), FALSE))
      return std::string();
  {
    driver::Program phx(program, "PHX.EXE", "/nologo \"" + photos + "\"");
    HWND frame = StartOn(phx, "写真");
    if (!frame || !phxdrive::FindPhotosNamed(phx, frame, "p_") ||
        !driver::WaitUntil([&] { return driver::Text(frame).rfind("検索結果", 0) == 0; }, 8000)) {
      ADD_FAILURE() << "no results album: " << driver::Shot::OfScreen().Save("renamed-no-results");
      return std::string();
    }
    phx.WaitIdle();
    EXPECT_EQ(0u, phx.Close(frame));
  }
  const std::string renamed = program.File("写真改");
  return ::MoveFileA(photos.c_str(), renamed.c_str()) ? renamed : std::string();
}

// The results album chosen in the album tree and its slide show started (the command as
// 表示 › スライド表示 sends it, as the slide-show journeys start it).
bool StartTheResultsShow(driver::Program& phx, HWND frame) {
  HWND albums = driver::FindChild(frame, "SysTreeView32", 110);
  if (!albums || !driver::ClickTreeItem(albums, "検索結果")) return false;
  if (!driver::WaitUntil([&] { return driver::Text(frame).rfind("検索結果", 0) == 0; }, 8000)) return false;
  phx.WaitIdle();
  ::PostMessageA(frame, WM_COMMAND, 10054, 0);
  return true;
}

// The program's question for a photo it cannot find, when one shows.
HWND QuestionForAMissingPhoto(const driver::Program& phx) {
  for (HWND w = nullptr; (w = ::FindWindowExA(nullptr, w, "#32770", nullptr)) != nullptr;) {
    DWORD process = 0;
    ::GetWindowThreadProcessId(w, &process);
    if (process == phx.ProcessId() && ::IsWindowVisible(w) &&
        driver::Text(::GetDlgItem(w, 0xFFFF)).find("が見つかりません。") != std::string::npos)
      return w;
  }
  return nullptr;
}

// The show plays its photos and ends, or is ended after 20 seconds, with no photo asked for.
void ExpectTheShowAsksForNone(const driver::Program& phx, HWND show, const std::string& shot) {
  driver::Shot::OfScreen().Save(shot);
  HWND asked = nullptr;
  driver::WaitUntil([&] { return (asked = QuestionForAMissingPhoto(phx)) != nullptr || !::IsWindow(show); }, 20000);
  EXPECT_EQ(nullptr, asked) << driver::Text(::GetDlgItem(asked, 0xFFFF)) << driver::Shot::OfScreen().Save(shot + "-asked");
  if (asked) driver::ClickButton(asked, IDNO);
  if (::IsWindow(show)) driver::Key(show, VK_ESCAPE);
  EXPECT_TRUE(driver::WaitUntil([&] { return !::IsWindow(show); }, 5000));
}

// A folder renamed on disk and found again as a new user finds it: its album asks
// "…が見つかりません。このフォルダを自分で探しますか？", はい, the folder chosen in the browser.
// After a restart the search results album, which refers to the folder's photos, shows them
// in its slide show without asking for any.
TEST(MoveJourney, AFolderFoundAgainTakesTheAlbumsThatReferToItsPhotosAlong) {
  driver::ProgramFolder program("relocate");
  const std::string renamed = RenameAFolderTheResultsReferTo(program);
  ASSERT_FALSE(renamed.empty());
  {
    driver::Program phx(program, "PHX.EXE", "/nologo");
    HWND frame = phxdrive::WaitForFrame(phx);
    ASSERT_NE(nullptr, frame);
    phx.WaitIdle();
    ASSERT_TRUE(phxdrive::ShowAlbumFromFolderTree(phx, frame, "写真"));
    // 更新 (F5) looks at the folder.
    HWND pane = phxdrive::FrontPane(frame);
    ASSERT_NE(nullptr, pane);
    driver::Click(pane, POINT{400, 300});
    driver::Key(pane, VK_F5);
    HWND ask = phxdrive::WaitForBoxSaying(phx, "が見つかりません。このフォルダを自分で探しますか？");
    ASSERT_NE(nullptr, ask) << driver::Shot::OfScreen().Save("relocate-no-question");
    driver::ClickButton(ask, IDYES);
    HWND browser = phx.WaitForWindow("#32770", "ﾌｫﾙﾀﾞの選択");
    ASSERT_NE(nullptr, browser) << driver::Shot::OfScreen().Save("relocate-no-browser");
    phx.WaitIdle();
    ASSERT_TRUE(driver::ChooseInFolderBrowser(browser, renamed))
        << driver::DescribeWindows(browser) << driver::Shot::OfScreen().Save("relocate-not-chosen");
    ASSERT_TRUE(driver::WaitUntil([&] { return !::IsWindow(browser); }, 5000));
    EXPECT_TRUE(driver::WaitUntil([&] { return driver::Text(frame).find("写真改") != std::string::npos; }, 8000))
        << driver::Text(frame) << driver::Shot::OfScreen().Save("relocate-not-shown");
    phx.WaitIdle();
    EXPECT_EQ(0u, phx.Close(frame));
  }
  driver::Program phx(program, "PHX.EXE", "/nologo");
  HWND frame = phxdrive::WaitForFrame(phx);
  ASSERT_NE(nullptr, frame);
  phx.WaitIdle();
  ASSERT_TRUE(StartTheResultsShow(phx, frame)) << driver::Shot::OfScreen().Save("relocate-no-results");
  HWND show = phx.WaitForWindow("PhxSlideWind");
  ASSERT_NE(nullptr, show) << driver::Shot::OfScreen().Save("relocate-no-show");
  // Each photo is reached: none is asked for.
  ExpectTheShowAsksForNone(phx, show, "relocate-show");
  EXPECT_EQ(0u, phx.Close(frame));
}

// A folder renamed on disk while no album of the program shows it: the search results album
// that refers to its photos plays its slide show. The first photo is asked for
// ("'p_camera.jpg' が見つかりません。このファイルを自分で探しますか？"), はい, the file chosen in the
// renamed folder through the open dialog; the other photo of that folder is found there
// without a second question, and after a restart the show asks for none.
TEST(MoveJourney, APhotoFoundAgainTakesTheAlbumsOtherPhotosOfItsFolderAlong) {
  driver::ProgramFolder program("refound");
  const std::string renamed = RenameAFolderTheResultsReferTo(program);
  ASSERT_FALSE(renamed.empty());
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run == 0 ? "found again" : "after a restart");
    driver::Program phx(program, "PHX.EXE", "/nologo");
    HWND frame = phxdrive::WaitForFrame(phx);
    ASSERT_NE(nullptr, frame);
    phx.WaitIdle();
    ASSERT_TRUE(StartTheResultsShow(phx, frame)) << driver::Shot::OfScreen().Save("refound-no-results");
    if (run == 0) {
      HWND ask = phxdrive::WaitForBoxSaying(phx, "'p_camera.jpg' が見つかりません。このファイルを自分で探しますか？");
      ASSERT_NE(nullptr, ask) << driver::Shot::OfScreen().Save("refound-no-question");
      driver::ClickButton(ask, IDYES);
      HWND open = nullptr;
      ASSERT_TRUE(driver::WaitUntil([&] {
        for (HWND w = nullptr; (w = ::FindWindowExA(nullptr, w, "#32770", nullptr)) != nullptr;) {
          DWORD process = 0;
          ::GetWindowThreadProcessId(w, &process);
          if (process == phx.ProcessId() && ::IsWindowVisible(w) && driver::FileDialogNameField(w)) open = w;
        }
        return open != nullptr;
      }, 10000)) << driver::Shot::OfScreen().Save("refound-no-open-dialog");
      phx.WaitIdle();
      ASSERT_TRUE(driver::TypeFileDialogName(open, renamed + "\\p_camera.jpg"));
      driver::ClickButton(open, IDOK);
    }
    HWND show = phx.WaitForWindow("PhxSlideWind");
    ASSERT_NE(nullptr, show) << driver::Shot::OfScreen().Save("refound-no-show");
    // The other photo of the folder is reached: nothing more is asked.
    ExpectTheShowAsksForNone(phx, show, run == 0 ? "refound-show" : "refound-show-again");
    EXPECT_EQ(0u, phx.Close(frame));
  }
}

// A wildcard typed into the find dialog: "み\*" (a backslash before the star makes it one)
// finds the photo whose name holds み and nothing else, with the fuzzy options of the
// settings on; the results album holds that photo alone.
TEST(SearchJourney, ATypedWildcardFindsThePhotosItCovers) {
  driver::ProgramFolder program("wildcard");
  const std::string photos = program.File("写真");
  ::CreateDirectoryA(photos.c_str(), nullptr);
  for (const char* name : {"みやま.jpg", "海.jpg"})
    ASSERT_TRUE(::CopyFileA(suitetest::SourcePath("phx/output/testdata/camera.jpg").c_str(),
                            (photos + "\\" + name).c_str(), FALSE));
  driver::Program phx(program, "PHX.EXE", "/nologo \"" + photos + "\"");
  HWND frame = StartOn(phx, "写真");
  ASSERT_NE(nullptr, frame);
  ASSERT_TRUE(phxdrive::FindPhotosNamed(phx, frame, "み\\*")) << driver::Shot::OfScreen().Save("wildcard-no-find");
  ASSERT_TRUE(driver::WaitUntil([&] { return driver::Text(frame).rfind("検索結果", 0) == 0; }, 8000))
      << driver::Text(frame);
  phx.WaitIdle();
  // "該当する画像は見つかりませんでした。" or the search's error list would come now.
  Sleep(1000);
  HWND box = phx.FindWindow("#32770");
  EXPECT_EQ(nullptr, box) << driver::Text(::GetDlgItem(box, 0xFFFF)) << driver::Shot::OfScreen().Save("wildcard-told");
  if (box) driver::Key(box, VK_ESCAPE);
  driver::Shot::OfWindow(frame).Save("wildcard-found");
  EXPECT_EQ((std::vector<std::string>{"みやま.jpg : "}), Memos(phx, frame));
  EXPECT_EQ(0u, phx.Close(frame));
}

// メモリカードから取り込む chosen from the file menu: its dialog, nothing offered as the
// destination (the program's DOC folder is not), OK disabled.
HWND OpenCardImport(driver::Program& phx, HWND frame) {
  driver::ChooseMenu(frame, "FGM");  // ファイル > 取り込み > メモリカードから取り込む
  HWND dialog = phx.WaitForWindow("#32770", "メモリカードからの取り込み");
  if (!dialog) return nullptr;
  phx.WaitIdle();
  EXPECT_EQ("", driver::Text(::GetDlgItem(dialog, 14610))) << "no destination is offered yet";
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dialog, IDOK))) << "no source or destination yet";
  return dialog;
}

// The import dialog opened from the file menu, the card's folder chosen with 参照 in the
// folder browser (the import dialog in front again after it, the main window still taking no
// input) and a new destination named with 新規作成: the dialog, ready for its OK, and the
// destination it shows.
void PrepareCardImport(driver::Program& phx, HWND frame, const std::string& card, const std::string& name,
                       HWND* opened, std::string* destination) {
  HWND dialog = *opened = OpenCardImport(phx, frame);
  ASSERT_NE(nullptr, dialog) << driver::Shot::OfScreen().Save("import-no-dialog");
  driver::ClickButton(dialog, 14606);
  // The shell's browser, under its own caption.
  HWND browser = nullptr;
  driver::WaitUntil([&] {
    for (const char* caption : {"ﾌｫﾙﾀﾞの選択", "フォルダーの参照"})
      if (!browser) browser = phx.FindWindow("#32770", caption);
    return browser != nullptr;
  }, 20000);
  ASSERT_NE(nullptr, browser) << driver::Shot::OfScreen().Save("import-no-browser");
  phx.WaitIdle();
  ASSERT_TRUE(driver::ChooseInFolderBrowser(browser, card)) << driver::Shot::OfScreen().Save("import-card-not-chosen");
  ASSERT_TRUE(driver::WaitUntil([&] { return !::IsWindow(browser); }, 5000));
  EXPECT_TRUE(driver::WaitUntil([&] { return ::GetForegroundWindow() == dialog; }, 5000))
      << driver::Shot::OfScreen().Save("import-dialog-behind");
  EXPECT_FALSE(::IsWindowEnabled(frame)) << "the main window is enabled under the open import";
  driver::ClickButton(dialog, 14609);
  HWND named = phx.WaitForWindow("#32770", "ﾌｫﾙﾀﾞの新規作成");
  ASSERT_NE(nullptr, named) << driver::Shot::OfScreen().Save("import-no-new-folder");
  phx.WaitIdle();
  driver::Click(::GetDlgItem(named, kNewFolderName), POINT{6, 6});
  driver::Type(::GetDlgItem(named, kNewFolderName), name);
  ASSERT_TRUE(driver::WaitUntil([&] { return ::IsWindowEnabled(::GetDlgItem(named, IDOK)) != FALSE; }));
  driver::ClickButton(named, IDOK);
  ASSERT_TRUE(driver::WaitUntil([&] { return !::IsWindow(named); }, 5000));
  ASSERT_TRUE(driver::WaitUntil([&] { return ::IsWindowEnabled(::GetDlgItem(dialog, IDOK)) != FALSE; }, 5000))
      << driver::Shot::OfScreen().Save("import-not-ready");
  *destination = driver::Text(::GetDlgItem(dialog, 14610));
}

// メモリカードから取り込む as a user takes it from the file menu: the card's folder chosen in
// the folder browser (the import dialog in front again after it), a new destination folder
// named, OK; the new album's window holds the card's two pictures
// and the album's name is open for editing in the folder tree.
TEST(ImportJourney, TheCardsPicturesGoIntoANewAlbumWhoseNameOpensForEditing) {
  driver::ProgramFolder program("import");
  const std::string photos = program.File("写真");
  ::CreateDirectoryA(photos.c_str(), nullptr);
  ASSERT_TRUE(::CopyFileA(suitetest::SourcePath("phx/output/testdata/camera.jpg").c_str(),
                          (photos + "\\camera.jpg").c_str(), FALSE));
  const std::string card = program.File("カード");
  ::CreateDirectoryA(card.c_str(), nullptr);
  const struct { const char* from; const char* to; } pictures[] = {{"camera.jpg", "IMG_0001.JPG"}, {"tall.jpg", "IMG_0002.JPG"}};
  for (const auto& p : pictures)
    ASSERT_TRUE(::CopyFileA(suitetest::SourcePath(std::string("phx/output/testdata/") + p.from).c_str(),
                            (card + "\\" + p.to).c_str(), FALSE));
  driver::Program phx(program, "PHX.EXE", "/nologo \"" + photos + "\"");
  HWND frame = StartOn(phx, "写真");
  ASSERT_NE(nullptr, frame);
  HWND dialog = nullptr;
  std::string destination;
  PrepareCardImport(phx, frame, card, "旅行", &dialog, &destination);
  if (HasFatalFailure()) return;
  EXPECT_NE(std::string::npos, destination.find("旅行")) << destination;
  driver::Shot::OfScreen().Save("import-dialog");
  driver::ClickButton(dialog, IDOK);
  ASSERT_TRUE(driver::WaitUntil([&] { return !::IsWindow(dialog); }, 5000));
  // The new album's window, its name open in the folder tree's editor.
  ASSERT_TRUE(driver::WaitUntil([&] { return driver::Text(frame).rfind("旅行", 0) == 0; }, 20000))
      << driver::Text(frame) << driver::Shot::OfScreen().Save("import-no-album");
  HWND tree = driver::FindChild(frame, "SysTreeView32", kFolderTree);
  ASSERT_NE(nullptr, tree);
  HWND editor = nullptr;
  EXPECT_TRUE(driver::WaitUntil([&] { return (editor = driver::FindChild(tree, "Edit")) != nullptr; }, 5000))
      << "the name opens for editing: " << driver::Shot::OfScreen().Save("import-no-editor");
  if (editor) EXPECT_EQ("旅行", driver::Text(editor));
  driver::Shot::OfScreen().Save("import-album");
  if (editor) {
    driver::Key(editor, VK_RETURN);
    driver::WaitUntil([&] { return driver::FindChild(tree, "Edit") == nullptr; }, 5000);
  }
  phx.WaitIdle();
  for (const char* name : {"\\PHOTO001.JPG", "\\PHOTO002.JPG"})
    EXPECT_TRUE(Exists(destination + name)) << destination + name;
  EXPECT_EQ((std::vector<std::string>{"PHOTO001.JPG : ", "PHOTO002.JPG : "}), Memos(phx, frame))
      << "the window holds the two pictures";
  EXPECT_EQ(0u, phx.Close(frame));
}

// A card's root holds only its camera's folder: the import finds no picture to take and says
// so; the new destination is neither made nor registered.
TEST(ImportJourney, ACardsRootWithoutPicturesSaysSoAndRegistersNothing) {
  driver::ProgramFolder program("importroot");
  const std::string photos = phxdrive::CameraPhotoFolder(program);
  ASSERT_FALSE(photos.empty());
  const std::string card = program.File("カード");
  ::CreateDirectoryA(card.c_str(), nullptr);
  ::CreateDirectoryA((card + "\\DCIM").c_str(), nullptr);
  ASSERT_TRUE(::CopyFileA(suitetest::SourcePath("phx/output/testdata/camera.jpg").c_str(),
                          (card + "\\DCIM\\IMG_0001.JPG").c_str(), FALSE));
  driver::Program phx(program, "PHX.EXE", "/nologo \"" + photos + "\"");
  HWND frame = StartOn(phx, "写真");
  ASSERT_NE(nullptr, frame);
  HWND dialog = nullptr;
  std::string destination;
  PrepareCardImport(phx, frame, card, "空", &dialog, &destination);
  if (HasFatalFailure()) return;
  driver::ClickButton(dialog, IDOK);
  HWND told = phxdrive::WaitForBoxSaying(phx, "該当するファイルがありません。");
  ASSERT_NE(nullptr, told) << driver::Shot::OfScreen().Save("importroot-no-word");
  driver::Shot::OfScreen().Save("importroot-told");
  ::PostMessageA(told, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(driver::WaitUntil([&] { return !::IsWindow(told); }));
  phx.WaitIdle();
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA(destination.c_str())) << destination;
  HWND tree = driver::FindChild(frame, "SysTreeView32", kFolderTree);
  ASSERT_NE(nullptr, tree);
  const std::vector<std::string> nodes = driver::TreeViewItems(tree);
  EXPECT_EQ(nodes.end(), std::find_if(nodes.begin(), nodes.end(), [](const std::string& n) {
              return n.find("空") != std::string::npos || n.find("DOC") != std::string::npos;
            })) << "nothing was registered";
  EXPECT_EQ(0u, phx.Close(frame));
}

// A photo turned a quarter with 右へ９０度回転: the information bar names its turned size
// ("※ 480 x 640 ﾄﾞｯﾄ") without another refresh, and its first size again when turned back.
TEST(RotateJourney, TheInformationBarFollowsAQuarterTurn) {
  driver::ProgramFolder program("rotate");
  const std::string photos = program.File("写真");
  ::CreateDirectoryA(photos.c_str(), nullptr);
  ASSERT_TRUE(::CopyFileA(suitetest::SourcePath("phx/output/testdata/camera.jpg").c_str(),
                          (photos + "\\camera.jpg").c_str(), FALSE));
  driver::Program phx(program, "PHX.EXE", "/nologo \"" + photos + "\"");
  HWND frame = StartOn(phx, "写真");
  ASSERT_NE(nullptr, frame);
  HWND pane = phxdrive::FrontPane(frame);
  ASSERT_NE(nullptr, pane);
  driver::Click(pane, POINT{80, 60});  // the photo, current and marked
  phx.WaitIdle();
  HWND status = driver::FindChild(frame, "msctls_statusbar32");
  ASSERT_NE(nullptr, status);
  auto same = [](const driver::Shot& a, const driver::Shot& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    for (int y = 0; y < a.Height(); ++y)
      for (int x = 0; x < a.Width(); ++x)
        if (a.Pixel(x, y) != b.Pixel(x, y)) return false;
    return true;
  };
  // The bar once it has stayed the same for a moment (ten seconds at most).
  auto settledBar = [&] {
    driver::Shot last = driver::Shot::OfWindow(status);
    driver::WaitUntil([&] {
      Sleep(300);
      const driver::Shot now = driver::Shot::OfWindow(status);
      const bool still = same(last, now);
      last = now;
      return still;
    }, 10000);
    return last;
  };
  // A posted command runs after the post has returned: the bar is looked at until it
  // changes, and taken once it is still again.
  auto changedBar = [&](const driver::Shot& from) {
    driver::WaitUntil([&] { return !same(from, driver::Shot::OfWindow(status)); }, 10000);
    return settledBar();
  };
  phx.WaitIdle();
  const driver::Shot before = settledBar();
  ::PostMessageA(frame, WM_COMMAND, 10096, 0);  // 右へ９０度回転, as the command bar sends it
  const driver::Shot turned = changedBar(before);
  turned.Save("rotate-turned-bar");
  EXPECT_FALSE(same(before, turned)) << "the bar names 480 x 640 now";
  ::PostMessageA(frame, WM_COMMAND, 10097, 0);  // 左へ９０度回転
  const driver::Shot back = changedBar(turned);
  EXPECT_TRUE(same(before, back)) << "640 x 480 again";
  EXPECT_EQ(0u, phx.Close(frame));
}

}  // namespace
