// The slide-show settings sheet and the movie as a user reaches them: PHX started from a
// private program folder with a folder of photos, "スライド設定" and "AVI形式で保存" chosen
// from the real main window's menu (which passes them on to the album window), the sheet's pages
// driven by messages and looked at, the settings found again after a restart, and the
// recorded movie read back with ffprobe.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "phx/app/PhxUserStart.h"
#include "platform/testing/ProgramDriver.h"
#include "platform/testing/SuiteTest.h"

namespace {

constexpr const char* kSheet = "ｽﾗｲﾄﾞ設定";

void WriteBmp(const std::string& path, int w, int h, COLORREF colour) {
  const int row = (w * 3 + 3) & ~3;
  std::string file(54 + size_t(row) * h, '\0');
  auto put32 = [&](int at, uint32_t v) {
    for (int i = 0; i < 4; ++i) file[at + i] = char(v >> (8 * i));
  };
  file[0] = 'B', file[1] = 'M';
  put32(2, (uint32_t)file.size()), put32(10, 54), put32(14, 40), put32(18, (uint32_t)w), put32(22, (uint32_t)h);
  file[26] = 1, file[28] = 24;
  put32(34, (uint32_t)(row * h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      char* p = &file[54 + size_t(y) * row + x * 3];
      p[0] = char(GetBValue(colour)), p[1] = char(GetGValue(colour)), p[2] = char(GetRValue(colour));
    }
  ASSERT_TRUE(suitetest::WriteAll(path, file.data(), file.size()));
}

struct BoxSearch {
  DWORD process;
  std::string needle;
  HWND found;
};

BOOL CALLBACK FindBox(HWND w, LPARAM lp) {
  auto* s = reinterpret_cast<BoxSearch*>(lp);
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  if (pid != s->process || !IsWindowVisible(w) || driver::ClassOf(w) != "#32770") return TRUE;
  for (HWND c : driver::Children(w, "Static"))
    if (driver::Text(c).find(s->needle) != std::string::npos) {
      s->found = w;
      return FALSE;
    }
  return TRUE;
}

// A message box of the program showing the text, once it is there; null on timeout.
HWND WaitForBox(const driver::Program& phx, const std::string& needle, DWORD ms = 10000) {
  BoxSearch s{phx.ProcessId(), needle, nullptr};
  driver::WaitUntil([&] {
    s.found = nullptr;
    EnumWindows(FindBox, reinterpret_cast<LPARAM>(&s));
    return s.found != nullptr;
  }, ms);
  return s.found;
}

// Selects a tab as a click on it does: the sheet hears the change.
void SelectTab(HWND sheet, int index) {
  HWND tab = GetDlgItem(sheet, 12001);
  SendMessageA(tab, TCM_SETCURFOCUS, index, 0);
}

HWND VisiblePage(HWND sheet) {
  for (HWND c = GetWindow(sheet, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (driver::ClassOf(c) == "#32770" && IsWindowVisible(c)) return c;
  return nullptr;
}

uint32_t Le32(const std::string& b, size_t at) {
  return at + 4 <= b.size() ? uint32_t((unsigned char)b[at]) | uint32_t((unsigned char)b[at + 1]) << 8 |
                                  uint32_t((unsigned char)b[at + 2]) << 16 | uint32_t((unsigned char)b[at + 3]) << 24
                            : 0;
}

// The fields of a one-video-stream AVI that a player reads first.
struct AviFacts {
  uint32_t frames = 0, width = 0, height = 0, scale = 0, rate = 0, length = 0;
  std::string handler, name;
};

AviFacts ReadAvi(const std::string& path) {
  AviFacts f;
  std::string b;
  {
    const auto bytes = suitetest::ReadAll(path);
    b.assign(bytes.begin(), bytes.end());
  }
  const size_t avih = b.find("avih"), strh = b.find("strh"), strf = b.find("strf"), strn = b.find("strn");
  if (b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "AVI ") != 0 || avih == std::string::npos) return f;
  f.frames = Le32(b, avih + 8 + 16);
  if (strh != std::string::npos) {
    f.handler = b.substr(strh + 8 + 4, 4);
    f.scale = Le32(b, strh + 8 + 20);
    f.rate = Le32(b, strh + 8 + 24);
    f.length = Le32(b, strh + 8 + 32);
  }
  if (strf != std::string::npos) {
    f.width = Le32(b, strf + 8 + 4);
    f.height = Le32(b, strf + 8 + 8);
  }
  if (strn != std::string::npos) f.name = std::string(b.c_str() + strn + 8);
  return f;
}

class SlideSettingsJourney : public ::testing::Test {
 protected:
  void SetUp() override {
    photos_ = program_.File("写真");
    CreateDirectoryA(photos_.c_str(), nullptr);
    const struct { const char* name; int w, h; COLORREF c; } shots[] = {
        {"a.bmp", 320, 240, RGB(220, 30, 30)}, {"b.bmp", 240, 320, RGB(30, 200, 40)}, {"c.bmp", 200, 100, RGB(40, 60, 230)}};
    for (const auto& s : shots) WriteBmp(photos_ + "\\" + s.name, s.w, s.h, s.c);
  }

  HWND Start(driver::Program& phx) {
    HWND frame = phxdrive::WaitForFrame(phx);
    if (!frame) return nullptr;
    driver::WaitUntil([&] { return driver::Text(frame).rfind("写真", 0) == 0; }, 8000);
    phx.WaitIdle();
    return frame;
  }

  HWND OpenSheet(driver::Program& phx, HWND frame) {
    // スライド設定(&I) shares its letter with ビューア画面　拡大縮小(&I): the arrow keys reach
    // it, the twenty-second item of 表示.
    driver::ChooseMenu(frame, "V" + std::string(21, driver::kMenuDown) + "\n");
    HWND sheet = phx.WaitForWindow("#32770", kSheet);
    if (sheet) phx.WaitIdle();
    return sheet;
  }

  driver::ProgramFolder program_{"slidesettings"};
  std::string photos_;
};

TEST_F(SlideSettingsJourney, TheSheetKeepsItsPagesWithTheAlbumAcrossARestart) {
  {
    driver::Program phx(program_, "PHX.EXE", "/nologo \"" + photos_ + "\"");
    HWND frame = Start(phx);
    ASSERT_NE(nullptr, frame);
    HWND sheet = OpenSheet(phx, frame);
    ASSERT_NE(nullptr, sheet) << driver::Shot::OfScreen().Save("settings-no-sheet");
    HWND tab = GetDlgItem(sheet, 12001);
    ASSERT_EQ(5, (int)SendMessageA(tab, TCM_GETITEMCOUNT, 0, 0)) << "five pages from the album window";
    for (int id : {12003, 12004}) EXPECT_TRUE(IsWindowVisible(GetDlgItem(sheet, id))) << id;
    EXPECT_EQ(0, (int)SendMessageA(tab, TCM_GETCURSEL, 0, 0)) << "the first sheet of a run opens on the display page";
    // Each page once, for the record; the display page's ranges follow the desktop.
    const char* names[] = {"view", "background", "effect", "sound", "title"};
    for (int i = 0; i < 5; ++i) {
      SelectTab(sheet, i);
      phx.WaitIdle();
      HWND page = VisiblePage(sheet);
      ASSERT_NE(nullptr, page) << i;
      if (i == 0) {
        RECT desk;
        GetWindowRect(GetDesktopWindow(), &desk);
        char expect[64];
        std::snprintf(expect, sizeof expect, "(%d ～ %d)", int(desk.right / 8), int(desk.right));
        EXPECT_EQ(expect, driver::Text(GetDlgItem(page, 15811)));
        std::snprintf(expect, sizeof expect, "(%d ～ %d)", int(desk.bottom / 8), int(desk.bottom));
        EXPECT_EQ(expect, driver::Text(GetDlgItem(page, 15816)));
      }
      if (i == 1) {
        // The frame library's "Wood_4": its name before "_", its entry and digit as data.
        HWND frames = GetDlgItem(page, 12046);
        const LRESULT at = SendMessageA(frames, CB_FINDSTRINGEXACT, WPARAM(-1), (LPARAM) "Wood");
        ASSERT_GE(at, 0);
        EXPECT_EQ(at, SendMessageA(frames, CB_GETCURSEL, 0, 0)) << "selected by the settings' frame name";
        EXPECT_EQ(4, SendMessageA(frames, CB_GETITEMDATA, at, 0) % 65536);
      }
      driver::Shot::OfWindow(sheet).Save(std::string("settings-page-") + names[i]);
    }
    // The display page: every photo; the change page: 2 seconds, transition 1 second.
    SelectTab(sheet, 0);
    phx.WaitIdle();
    HWND view = VisiblePage(sheet);
    SendMessageA(GetDlgItem(view, 15802), BM_SETCHECK, BST_UNCHECKED, 0);
    SendMessageA(GetDlgItem(view, 15803), BM_SETCHECK, BST_CHECKED, 0);
    SelectTab(sheet, 2);
    phx.WaitIdle();
    HWND change = VisiblePage(sheet);
    SendMessageA(GetDlgItem(change, 15817), BM_SETCHECK, BST_CHECKED, 0);
    SendMessageA(GetDlgItem(change, 12061), BM_SETCHECK, BST_CHECKED, 0);
    SendMessageA(GetDlgItem(change, 15819), WM_SETTEXT, 0, (LPARAM) "2");
    SendMessageA(GetDlgItem(change, 12063), WM_SETTEXT, 0, (LPARAM) "5");
    // A transition longer than the interval keeps the page: 11502.
    PostMessageA(sheet, WM_COMMAND, IDOK, 0);
    HWND box = WaitForBox(phx, "切替時間が表示間隔より長すぎます");
    ASSERT_NE(nullptr, box) << driver::Shot::OfScreen().Save("settings-no-11502");
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    phx.WaitIdle();
    ASSERT_TRUE(IsWindow(sheet)) << "the sheet stays open";
    SendMessageA(GetDlgItem(change, 12063), WM_SETTEXT, 0, (LPARAM) "1");
    // The sound page: a sound file that does not exist keeps the sheet with 11503.
    SelectTab(sheet, 3);
    phx.WaitIdle();
    HWND sound = VisiblePage(sheet);
    SendMessageA(GetDlgItem(sound, 12077), BM_SETCHECK, BST_UNCHECKED, 0);
    SendMessageA(GetDlgItem(sound, 12078), BM_SETCHECK, BST_CHECKED, 0);
    SetWindowTextA(GetDlgItem(sound, 12081), "C:\\no such.wav");
    PostMessageA(sheet, WM_COMMAND, IDOK, 0);
    box = WaitForBox(phx, "音声ファイルが見つかりません");
    ASSERT_NE(nullptr, box) << driver::Shot::OfScreen().Save("settings-no-11503");
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    phx.WaitIdle();
    SendMessageA(GetDlgItem(sound, 12078), BM_SETCHECK, BST_UNCHECKED, 0);
    SendMessageA(GetDlgItem(sound, 12077), BM_SETCHECK, BST_CHECKED, 0);
    PostMessageA(sheet, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(sheet); }, 8000)) << driver::Shot::OfScreen().Save("settings-ok");
    // The next sheet of the run opens on the tab the last one closed on with OK.
    sheet = OpenSheet(phx, frame);
    ASSERT_NE(nullptr, sheet);
    EXPECT_EQ(3, (int)SendMessageA(GetDlgItem(sheet, 12001), TCM_GETCURSEL, 0, 0));
    EXPECT_EQ("ｻｳﾝﾄﾞ", driver::Text(VisiblePage(sheet)));
    PostMessageA(sheet, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(sheet); }, 8000));
    EXPECT_EQ(0u, phx.Close(frame));
  }
  // Started again: the album's settings came back from the catalog.
  driver::Program phx(program_, "PHX.EXE", "/nologo");
  HWND frame = phxdrive::WaitForFrame(phx);
  ASSERT_NE(nullptr, frame);
  phx.WaitIdle();
  ASSERT_TRUE(phxdrive::ShowAlbumFromFolderTree(phx, frame, "写真"));
  HWND sheet = OpenSheet(phx, frame);
  ASSERT_NE(nullptr, sheet) << driver::Shot::OfScreen().Save("settings-restart-no-sheet") << driver::DescribeWindows(frame);
  EXPECT_EQ("表示", driver::Text(VisiblePage(sheet))) << "a new run opens on the display page";
  SelectTab(sheet, 2);
  phx.WaitIdle();
  HWND change = VisiblePage(sheet);
  EXPECT_EQ("2", driver::Text(GetDlgItem(change, 15819)));
  EXPECT_EQ("1", driver::Text(GetDlgItem(change, 12063)));
  EXPECT_EQ("( 0分  2秒)", driver::Text(GetDlgItem(change, 15822)));
  SelectTab(sheet, 0);
  phx.WaitIdle();
  HWND view = VisiblePage(sheet);
  EXPECT_EQ(BST_CHECKED, SendMessageA(GetDlgItem(view, 15803), BM_GETCHECK, 0, 0)) << "every photo";
  PostMessageA(sheet, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(sheet); }, 8000));
  EXPECT_EQ(0u, phx.Close(frame));
}

TEST_F(SlideSettingsJourney, TheMovieHoldsEverySlideForTheIntervalAndPlaysInAnyPlayer) {
  driver::Program phx(program_, "PHX.EXE", "/nologo \"" + photos_ + "\"");
  HWND frame = Start(phx);
  ASSERT_NE(nullptr, frame);
  // Every photo, 2 seconds a slide with effects of 1 second: 20 frames a slide at 10 a second.
  HWND sheet = OpenSheet(phx, frame);
  ASSERT_NE(nullptr, sheet);
  SelectTab(sheet, 0);
  phx.WaitIdle();
  HWND view = VisiblePage(sheet);
  SendMessageA(GetDlgItem(view, 15802), BM_SETCHECK, BST_UNCHECKED, 0);
  SendMessageA(GetDlgItem(view, 15803), BM_SETCHECK, BST_CHECKED, 0);
  SelectTab(sheet, 2);
  phx.WaitIdle();
  HWND change = VisiblePage(sheet);
  SendMessageA(GetDlgItem(change, 12061), BM_SETCHECK, BST_CHECKED, 0);
  SendMessageA(GetDlgItem(change, 15819), WM_SETTEXT, 0, (LPARAM) "2");
  SendMessageA(GetDlgItem(change, 12063), WM_SETTEXT, 0, (LPARAM) "1");
  PostMessageA(sheet, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(sheet); }, 8000));
  phx.WaitIdle();

  const std::string out = program_.File("出力");
  CreateDirectoryA(out.c_str(), nullptr);
  const std::string path = out + "\\trip.avi";
  driver::ChooseMenu(frame, "FA");  // ファイル > AVI形式で保存(&A)
  HWND dialog = phx.WaitForWindow("#32770", "AVI形式で保存");
  ASSERT_NE(nullptr, dialog) << driver::Shot::OfScreen().Save("movie-no-dialog");
  phx.WaitIdle();
  HWND settings = driver::FindChild(dialog, "Button", 15251);
  ASSERT_NE(nullptr, settings);
  EXPECT_TRUE(IsWindowEnabled(settings)) << "詳細設定 opens the sheet in its movie mode";
  // The sheet in movie mode: four pages, no show and no defaults.
  PostMessageA(GetParent(settings), WM_COMMAND, MAKEWPARAM(15251, BN_CLICKED), (LPARAM)settings);
  HWND movieSheet = phx.WaitForWindow("#32770", kSheet);
  ASSERT_NE(nullptr, movieSheet) << driver::Shot::OfScreen().Save("movie-no-sheet");
  EXPECT_EQ(4, (int)SendMessageA(GetDlgItem(movieSheet, 12001), TCM_GETITEMCOUNT, 0, 0));
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(movieSheet, 12003)));
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(movieSheet, 12004)));
  driver::Shot::OfScreen().Save("movie-sheet");
  PostMessageA(movieSheet, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(movieSheet); }, 8000));

  HWND field = GetDlgItem(dialog, 1152) ? GetDlgItem(dialog, 1152) : GetDlgItem(dialog, 1148);
  ASSERT_NE(nullptr, field);
  SendMessageA(field, WM_SETTEXT, 0, (LPARAM)path.c_str());
  PostMessageA(dialog, WM_COMMAND, IDOK, 0);
  // Wine's Video 1 cannot compress: the user is asked before raw frames are written.
  HWND ask = WaitForBox(phx, "圧縮せずに保存します");
  ASSERT_NE(nullptr, ask) << driver::Shot::OfScreen().Save("movie-no-question");
  PostMessageA(ask, WM_COMMAND, IDYES, 0);
  HWND progress = phx.WaitForWindow("#32770", "写真を録画中", 10000);
  if (progress) driver::Shot::OfScreen().Save("movie-recording");
  ASSERT_TRUE(driver::WaitUntil([&] { return !phx.FindWindow("#32770", "写真を録画中"); }, 60000))
      << driver::Shot::OfScreen().Save("movie-not-finished");
  phx.WaitIdle();
  ASSERT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(path.c_str()));
  EXPECT_EQ(0u, phx.Close(frame));

  // Three slides of 2 seconds at 10 frames a second, raw 24-bit frames of the largest photo
  // sides (320 x 320).
  const AviFacts avi = ReadAvi(path);
  EXPECT_EQ(60u, avi.frames);
  EXPECT_EQ(60u, avi.length);
  EXPECT_EQ("DIB ", avi.handler);
  EXPECT_EQ(1u, avi.scale);
  EXPECT_EQ(10u, avi.rate);
  EXPECT_EQ(320u, avi.width);
  EXPECT_EQ(320u, avi.height);
  EXPECT_EQ("trip.avi ﾋﾞﾃﾞｵ #1", avi.name);
  // For the host's players (tools check it with ffprobe when asked).
  if (const char* keep = getenv("SLIDESET_MOVIE_OUT")) CopyFileA(path.c_str(), keep, FALSE);
}

// Records through the movie command into `path`, answering the questions on the way:
// Yes to replacing and to raw frames, then `answer` to the CD audio question when asked.
void RecordMovie(driver::Program& phx, HWND frame, const std::string& path, bool replace, int cdAnswer) {
  driver::ChooseMenu(frame, "FA");  // ファイル > AVI形式で保存(&A)
  HWND dialog = phx.WaitForWindow("#32770", "AVI形式で保存");
  ASSERT_NE(nullptr, dialog) << driver::Shot::OfScreen().Save("movie-no-dialog");
  phx.WaitIdle();
  HWND field = GetDlgItem(dialog, 1152) ? GetDlgItem(dialog, 1152) : GetDlgItem(dialog, 1148);
  ASSERT_NE(nullptr, field);
  SendMessageA(field, WM_SETTEXT, 0, (LPARAM)path.c_str());
  PostMessageA(dialog, WM_COMMAND, IDOK, 0);
  if (replace) {
    HWND ask = WaitForBox(phx, "更新します");
    ASSERT_NE(nullptr, ask) << driver::Shot::OfScreen().Save("movie-no-replace-question");
    PostMessageA(ask, WM_COMMAND, IDYES, 0);
  }
  HWND raw = WaitForBox(phx, "圧縮せずに保存します");
  ASSERT_NE(nullptr, raw) << driver::Shot::OfScreen().Save("movie-no-raw-question");
  PostMessageA(raw, WM_COMMAND, IDYES, 0);
  if (cdAnswer) {
    HWND cd = WaitForBox(phx, "CDオーディオはAVI形式での保存はできません");
    ASSERT_NE(nullptr, cd) << driver::Shot::OfScreen().Save("movie-no-cd-question");
    driver::Shot::OfScreen().Save("movie-cd-question");
    PostMessageA(cd, WM_COMMAND, cdAnswer, 0);
  }
}

TEST_F(SlideSettingsJourney, ADeclinedMovieLeavesTheEarlierOneAndAMissingPhotoIsListed) {
  driver::Program phx(program_, "PHX.EXE", "/nologo \"" + photos_ + "\"");
  HWND frame = Start(phx);
  ASSERT_NE(nullptr, frame);
  // Every photo, 2 seconds a slide, and CD audio, which no movie can hold.
  HWND sheet = OpenSheet(phx, frame);
  ASSERT_NE(nullptr, sheet);
  SelectTab(sheet, 0);
  phx.WaitIdle();
  HWND view = VisiblePage(sheet);
  SendMessageA(GetDlgItem(view, 15802), BM_SETCHECK, BST_UNCHECKED, 0);
  SendMessageA(GetDlgItem(view, 15803), BM_SETCHECK, BST_CHECKED, 0);
  SelectTab(sheet, 2);
  phx.WaitIdle();
  HWND change = VisiblePage(sheet);
  SendMessageA(GetDlgItem(change, 12061), BM_SETCHECK, BST_CHECKED, 0);
  SendMessageA(GetDlgItem(change, 15819), WM_SETTEXT, 0, (LPARAM) "2");
  SendMessageA(GetDlgItem(change, 12063), WM_SETTEXT, 0, (LPARAM) "1");
  SelectTab(sheet, 3);
  phx.WaitIdle();
  HWND sound = VisiblePage(sheet);
  SendMessageA(GetDlgItem(sound, 12077), BM_SETCHECK, BST_UNCHECKED, 0);
  SendMessageA(GetDlgItem(sound, 12079), BM_SETCHECK, BST_CHECKED, 0);
  PostMessageA(sheet, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(sheet); }, 8000));
  phx.WaitIdle();

  const std::string out = program_.File("出力");
  CreateDirectoryA(out.c_str(), nullptr);
  const std::string path = out + "\\trip.avi";
  ASSERT_TRUE(suitetest::WriteAll(path, "earlier", 7));
  // No to CD audio: the AVI library has made the file by then, but the earlier movie
  // takes its name back and no backup stays.
  RecordMovie(phx, frame, path, true, IDNO);
  // The No is posted, and the program may not have taken it yet: till then the new movie
  // is in the earlier one's place and the earlier one is the backup. The test waits for the
  // backup to be gone without opening the files, which the program is moving.
  driver::WaitUntil([&] {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    return GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) && data.nFileSizeLow == 7 &&
           GetFileAttributesA((out + "\\trip.$vi").c_str()) == INVALID_FILE_ATTRIBUTES &&
           !phx.FindWindow("#32770", "写真を録画中");
  }, 20000);
  phx.WaitIdle();
  const auto kept = suitetest::ReadAll(path);
  EXPECT_EQ("earlier", std::string(kept.begin(), kept.end()).substr(0, 16));
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((out + "\\trip.$vi").c_str()));

  // Yes, with the second photo gone: two slides, and the photo listed at the end.
  ASSERT_TRUE(DeleteFileA((photos_ + "\\b.bmp").c_str()));
  RecordMovie(phx, frame, path, true, IDYES);
  HWND list = phx.WaitForWindow("#32770", "以下の画像が録画できませんでした。", 60000);
  ASSERT_NE(nullptr, list) << driver::Shot::OfScreen().Save("movie-no-error-list");
  driver::Shot::OfWindow(list).Save("movie-error-list");
  std::vector<std::string> items;
  for (HWND lv : driver::Children(list, "SysListView32")) items = driver::ListViewItems(lv);
  ASSERT_EQ(1u, items.size());
  EXPECT_EQ("b.bmp", items[0]);
  PostMessageA(list, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(list); }, 8000));
  phx.WaitIdle();
  const AviFacts avi = ReadAvi(path);
  EXPECT_EQ(40u, avi.frames);
  // The size comes from the recorded sizes of every photo of the show, the missing one too.
  EXPECT_EQ(320u, avi.width);
  EXPECT_EQ(320u, avi.height);
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((out + "\\trip.$vi").c_str()));
  EXPECT_EQ(0u, phx.Close(frame));
}

TEST_F(SlideSettingsJourney, TheOpeningPageThePreviewAndTheSheetsModes) {
  driver::Program phx(program_, "PHX.EXE", "/nologo \"" + photos_ + "\"");
  HWND frame = Start(phx);
  ASSERT_NE(nullptr, frame);
  HWND sheet = OpenSheet(phx, frame);
  ASSERT_NE(nullptr, sheet);
  // The opening page: a main title, its preview a quarter of the screen.
  SelectTab(sheet, 4);
  phx.WaitIdle();
  HWND title = VisiblePage(sheet);
  ASSERT_EQ("先頭ﾍﾟｰｼﾞ", driver::Text(title));
  SetWindowTextA(GetDlgItem(title, 12234), "旅の思い出\r\n2026");
  SendMessageA(GetDlgItem(title, 12214), CB_SETCURSEL, 4, 0);
  SendMessageA(title, WM_COMMAND, MAKEWPARAM(12214, CBN_SELCHANGE), (LPARAM)GetDlgItem(title, 12214));
  EXPECT_EQ("右余白", driver::Text(GetDlgItem(title, 12215)));
  EXPECT_EQ("下余白", driver::Text(GetDlgItem(title, 12219)));
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(title, 12216)));
  PostMessageA(title, WM_COMMAND, MAKEWPARAM(12233, BN_CLICKED), (LPARAM)GetDlgItem(title, 12233));
  HWND preview = phx.WaitForWindow("#32770", "ｽﾗｲﾄﾞ先頭ﾍﾟｰｼﾞ･ﾌﾟﾚﾋﾞｭｰ");
  ASSERT_NE(nullptr, preview) << driver::Shot::OfScreen().Save("title-no-preview");
  phx.WaitIdle();
  HWND picture = GetDlgItem(preview, 12241);
  RECT client;
  GetClientRect(picture, &client);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN) / 4, client.right);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN) / 4, client.bottom);
  const RECT area = driver::RectInShot(preview, picture);
  EXPECT_TRUE(driver::WaitUntil([&] { return driver::Shot::OfWindow(preview).CountColours(area) > 1; }, 5000))
      << "the text is drawn over the background";
  driver::Shot::OfWindow(preview).Save("title-preview");
  // Escape in the preview closes the preview alone; the next preview of the run opens where
  // the last one was (its place is taken at each tick, every half second, with the page's
  // controls: the preview showing a title changed after the move says a tick has come since).
  const driver::Shot unchanged = driver::Shot::OfWindow(preview);
  SetWindowPos(preview, nullptr, 100, 120, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  SetWindowTextA(GetDlgItem(title, 12234), "旅の思い出\r\n2027");
  EXPECT_TRUE(driver::WaitUntil([&] {
    const driver::Shot now = driver::Shot::OfWindow(preview);
    if (now.SameAs(unchanged)) return false;
    Sleep(100);  // a changed title stays; a moment of the move does not
    return driver::Shot::OfWindow(preview).SameAs(now);
  }, 10000)) << "the preview shows the changed title; " << driver::Shot::OfScreen().Save("title-preview-tick");
  PostMessageA(picture, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_TRUE(driver::WaitUntil([&] { return !IsWindow(preview); }, 5000));
  EXPECT_TRUE(IsWindow(sheet));
  Sleep(700);  // the page's tick finds the preview gone
  PostMessageA(title, WM_COMMAND, MAKEWPARAM(12233, BN_CLICKED), (LPARAM)GetDlgItem(title, 12233));
  preview = phx.WaitForWindow("#32770", "ｽﾗｲﾄﾞ先頭ﾍﾟｰｼﾞ･ﾌﾟﾚﾋﾞｭｰ");
  ASSERT_NE(nullptr, preview);
  RECT again;
  GetWindowRect(preview, &again);
  EXPECT_EQ(100, again.left);
  EXPECT_EQ(120, again.top);
  PostMessageA(GetDlgItem(preview, 12241), WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_TRUE(driver::WaitUntil([&] { return !IsWindow(preview); }, 5000));
  // Escape in the text cancels the whole sheet.
  PostMessageA(GetDlgItem(title, 12234), WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_TRUE(driver::WaitUntil([&] { return !IsWindow(sheet); }, 5000)) << driver::Shot::OfScreen().Save("title-escape");
  phx.WaitIdle();

  // "ｼｽﾃﾑ記憶": No changes nothing; Yes with a page that may not be left shows its message.
  sheet = OpenSheet(phx, frame);
  ASSERT_NE(nullptr, sheet);
  SelectTab(sheet, 2);
  phx.WaitIdle();
  HWND change = VisiblePage(sheet);
  SendMessageA(GetDlgItem(change, 15817), BM_SETCHECK, BST_CHECKED, 0);
  SendMessageA(GetDlgItem(change, 12061), BM_SETCHECK, BST_CHECKED, 0);
  SendMessageA(GetDlgItem(change, 15819), WM_SETTEXT, 0, (LPARAM) "5");
  SendMessageA(GetDlgItem(change, 12063), WM_SETTEXT, 0, (LPARAM) "8");
  PostMessageA(sheet, WM_COMMAND, 12004, 0);
  HWND ask = WaitForBox(phx, "システムに記憶します");
  ASSERT_NE(nullptr, ask);
  PostMessageA(ask, WM_COMMAND, IDNO, 0);
  phx.WaitIdle();
  PostMessageA(sheet, WM_COMMAND, 12004, 0);
  ask = WaitForBox(phx, "システムに記憶します");
  ASSERT_NE(nullptr, ask);
  PostMessageA(ask, WM_COMMAND, IDYES, 0);
  HWND refused = WaitForBox(phx, "切替時間が表示間隔より長すぎます");
  ASSERT_NE(nullptr, refused) << driver::Shot::OfScreen().Save("remember-no-11502");
  PostMessageA(refused, WM_COMMAND, IDOK, 0);
  phx.WaitIdle();
  // With effects off the page may be left; the transition is stored no longer than the
  // interval (5, shown as 5 again).
  SendMessageA(GetDlgItem(change, 12061), BM_SETCHECK, BST_UNCHECKED, 0);
  SelectTab(sheet, 4);
  phx.WaitIdle();
  PostMessageA(sheet, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(sheet); }, 8000));
  sheet = OpenSheet(phx, frame);
  ASSERT_NE(nullptr, sheet);
  EXPECT_EQ("先頭ﾍﾟｰｼﾞ", driver::Text(VisiblePage(sheet))) << "the tab of the last OK";
  SelectTab(sheet, 2);
  phx.WaitIdle();
  EXPECT_EQ("5", driver::Text(GetDlgItem(VisiblePage(sheet), 12063)));
  PostMessageA(sheet, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(sheet); }, 8000));

  // The package dialog's "詳細設定": all five pages, on the remembered tab, without the show
  // and the defaults.
  driver::ChooseMenu(frame, "FS");  // ファイル > スライド保存(&S)
  HWND save = phx.WaitForWindow("#32770", "スライド保存");
  ASSERT_NE(nullptr, save);
  phx.WaitIdle();
  HWND button = driver::FindChild(save, "Button", 15251);
  ASSERT_NE(nullptr, button);
  EXPECT_TRUE(IsWindowEnabled(button));
  PostMessageA(GetParent(button), WM_COMMAND, MAKEWPARAM(15251, BN_CLICKED), (LPARAM)button);
  sheet = phx.WaitForWindow("#32770", kSheet);
  ASSERT_NE(nullptr, sheet) << driver::Shot::OfScreen().Save("package-no-sheet");
  EXPECT_EQ(5, (int)SendMessageA(GetDlgItem(sheet, 12001), TCM_GETITEMCOUNT, 0, 0));
  EXPECT_EQ(4, (int)SendMessageA(GetDlgItem(sheet, 12001), TCM_GETCURSEL, 0, 0));
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(sheet, 12003)));
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(sheet, 12004)));
  driver::Shot::OfScreen().Save("package-sheet");
  PostMessageA(sheet, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(sheet); }, 8000));
  PostMessageA(save, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(save); }, 8000));
  phx.WaitIdle();
  // The movie's sheet has no opening page: it falls back to the display page.
  driver::ChooseMenu(frame, "FA");  // ファイル > AVI形式で保存(&A)
  save = phx.WaitForWindow("#32770", "AVI形式で保存");
  ASSERT_NE(nullptr, save);
  phx.WaitIdle();
  button = driver::FindChild(save, "Button", 15251);
  PostMessageA(GetParent(button), WM_COMMAND, MAKEWPARAM(15251, BN_CLICKED), (LPARAM)button);
  sheet = phx.WaitForWindow("#32770", kSheet);
  ASSERT_NE(nullptr, sheet);
  EXPECT_EQ(0, (int)SendMessageA(GetDlgItem(sheet, 12001), TCM_GETCURSEL, 0, 0));
  SelectTab(sheet, 3);
  phx.WaitIdle();
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(VisiblePage(sheet), 12079))) << "no CD audio in a movie";
  PostMessageA(sheet, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(sheet); }, 8000));
  PostMessageA(save, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(save); }, 8000));
  phx.WaitIdle();

  // "ｽﾗｲﾄﾞ表示" keeps the settings and starts the show (framed, with captions, as set).
  sheet = OpenSheet(phx, frame);
  ASSERT_NE(nullptr, sheet);
  PostMessageA(sheet, WM_COMMAND, 12003, 0);
  HWND show = phx.WaitForWindow("PhxSlideWind");
  ASSERT_NE(nullptr, show) << driver::Shot::OfScreen().Save("show-not-started");
  EXPECT_FALSE(IsWindow(sheet));
  driver::WaitForStillScreen(400, 5000);
  driver::Shot::OfScreen().Save("show-from-sheet");
  driver::Key(show, VK_ESCAPE);
  EXPECT_TRUE(driver::WaitUntil([&] { return !IsWindow(show); }, 8000));
  phx.WaitIdle();
  EXPECT_EQ(0u, phx.Close(frame));
}

TEST_F(SlideSettingsJourney, StoppingKeepsOrDiscardsThePartWritten) {
  const std::string out = program_.File("出力");
  CreateDirectoryA(out.c_str(), nullptr);
  // A long show stopped on the way: "保存して中止" keeps what was written, "破棄して中止"
  // deletes it.
  driver::Program phx(program_, "PHX.EXE", "/nologo \"" + photos_ + "\"");
  HWND frame = Start(phx);
  ASSERT_NE(nullptr, frame);
  for (const int button : {IDOK, IDCANCEL}) {
    SCOPED_TRACE(button == IDOK ? "保存して中止" : "破棄して中止");
    const std::string path = out + (button == IDOK ? "\\kept.avi" : "\\dropped.avi");
    RecordMovie(phx, frame, path, false, 0);
    HWND progress = phx.WaitForWindow("#32770", "写真を録画中", 20000);
    ASSERT_NE(nullptr, progress);
    HWND bar = GetDlgItem(progress, 15208);
    ASSERT_TRUE(driver::WaitUntil([&] { return SendMessageA(bar, PBM_GETPOS, 0, 0) > 0; }, 20000));
    PostMessageA(progress, WM_COMMAND, button, 0);
    ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(progress); }, 20000));
    phx.WaitIdle();
    if (button == IDOK) {
      const AviFacts avi = ReadAvi(path);
      EXPECT_GT(avi.frames, 0u);
      EXPECT_LT(avi.frames, 150u) << "three slides of 5 seconds would be 150";
    } else {
      EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(path.c_str()));
    }
  }
  EXPECT_EQ(0u, phx.Close(frame));
}

}  // namespace
