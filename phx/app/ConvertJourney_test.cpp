// The format conversion as a user runs it: PHX started on a folder of camera photos, all
// marked, "ファイル形式の変換" sent to the main window as its Tools menu sends it, the
// settings dialog driven through its controls, and the run's window read row by row. The
// written files are read back: BMP headers for their sizes, JPEG markers for the rest.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "phx/app/PhxUserStart.h"
#include "platform/testing/ProgramDriver.h"
#include "platform/testing/SuiteTest.h"

namespace {

constexpr UINT kCmMarkAll = 10011, kCmConvert = 10056;
constexpr int kFormat = 10802, kFolder = 10804, kDeleteSource = 10809, kPerFile = 10810, kLimit = 10811,
              kWidth = 10813, kHeight = 10817, kResults = 101, kRename = 121, kNewName = 101;
constexpr char kCaption[] = "ﾌｧｲﾙ形式の変換";

std::string Read(const std::string& path) {
  const auto v = suitetest::ReadAll(path);
  return std::string(v.begin(), v.end());
}

bool BmpSize(const std::string& bytes, int& w, int& h) {
  if (bytes.size() < 26 || bytes.compare(0, 2, "BM") != 0) return false;
  auto at = [&](size_t i) { return int(uint8_t(bytes[i])) | int(uint8_t(bytes[i + 1])) << 8 | int(uint8_t(bytes[i + 2])) << 16 | int(uint8_t(bytes[i + 3])) << 24; };
  w = at(18);
  h = at(22) < 0 ? -at(22) : at(22);
  return true;
}

bool IsJpeg(const std::string& bytes) { return bytes.size() > 4 && uint8_t(bytes[0]) == 0xFF && uint8_t(bytes[1]) == 0xD8; }

// The settings dialog, told from the run's window by its format list.
HWND OpenSettings(driver::Program& phx, HWND frame) {
  driver::ChooseMenu(frame, "TC");  // ツール > ファイル形式の変換(&C)
  HWND dialog = nullptr;
  driver::WaitUntil([&] {
    dialog = phx.FindWindow("#32770", kCaption);
    return dialog && ::GetDlgItem(dialog, kFormat);
  });
  phx.WaitIdle();
  return dialog && ::GetDlgItem(dialog, kFormat) ? dialog : nullptr;
}

// The format list's line for the extension chosen as a user chooses it; the lines seen
// when there is none.
::testing::AssertionResult ChooseFormat(HWND dialog, const std::string& extension) {
  HWND list = ::GetDlgItem(dialog, kFormat);
  std::string seen;
  const int n = int(::SendMessageA(list, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    // Another process's list answers in UTF-16 whatever was asked.
    wchar_t wide[300] = {};
    ::SendMessageW(list, CB_GETLBTEXT, i, LPARAM(wide));
    char text[600] = {};
    ::WideCharToMultiByte(CP_ACP, 0, wide, -1, text, sizeof text, nullptr, nullptr);
    std::string line = text, wanted = "(*" + extension + ")";
    for (std::string* t : {&line, &wanted})
      for (char& c : *t) c = char(::toupper(static_cast<unsigned char>(c)));
    seen += line + "; ";
    if (line.find(wanted) == std::string::npos) continue;
    ::SendMessageA(list, CB_SETCURSEL, i, 0);
    ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(kFormat, CBN_SELCHANGE), LPARAM(list));
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "no line for " << extension << " in " << seen;
}

void SetFolder(HWND dialog, const std::string& folder) {
  ::SetWindowTextA(::GetDlgItem(dialog, kFolder), folder.c_str());
}

void SetCheck(HWND dialog, int id, bool on) {
  ::SendMessageA(::GetDlgItem(dialog, id), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
  ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(::GetDlgItem(dialog, id)));
}

// The program's visible dialogs and message boxes.
std::vector<HWND> TopDialogs(const driver::Program& phx) {
  struct Search {
    DWORD pid;
    std::vector<HWND> found;
  } s{phx.ProcessId(), {}};
  ::EnumWindows(
      [](HWND w, LPARAM lp) -> BOOL {
        Search& s = *reinterpret_cast<Search*>(lp);
        DWORD pid = 0;
        ::GetWindowThreadProcessId(w, &pid);
        if (pid == s.pid && ::IsWindowVisible(w) && driver::ClassOf(w) == "#32770") s.found.push_back(w);
        return TRUE;
      },
      LPARAM(&s));
  return s.found;
}

bool Says(HWND box, const std::string& text) {
  for (HWND s : driver::Children(box, "Static"))
    if (driver::Text(s).find(text) != std::string::npos) return true;
  return false;
}

HWND ResultWindow(const driver::Program& phx) {
  HWND w = phx.FindWindow("#32770", kCaption);
  return w && ::GetDlgItem(w, kResults) && !::GetDlgItem(w, kFormat) ? w : nullptr;
}

// Answers the run's questions until its OK button comes on: `answer` gets each window
// that shows up (the converter's option dialog, the overwrite question, message boxes) and
// answers it; the rows by name afterwards.
std::map<std::string, std::string> FinishRun(driver::Program& phx, const std::function<bool(HWND)>& answer,
                                             const std::string& shot,
                                             const std::function<void(HWND)>& afterRun = nullptr) {
  std::map<std::string, std::string> rows;
  std::set<HWND> answered;
  HWND result = nullptr;
  if (!driver::WaitUntil([&] { return (result = ResultWindow(phx)) != nullptr; }, 30000)) return rows;
  const bool done = driver::WaitUntil(
      [&] {
        if (::IsWindowEnabled(::GetDlgItem(result, IDOK))) return true;
        for (HWND top : TopDialogs(phx)) {
          if (top == result || answered.count(top)) continue;
          phx.WaitIdle();  // it finishes its set-up before it is answered
          if (answer(top)) answered.insert(top);
        }
        return false;
      },
      90000);
  phx.WaitIdle();
  driver::Shot::OfScreen().Save(shot);
  EXPECT_TRUE(done) << driver::Shot::OfScreen().Save(shot + "-stuck");
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(result, IDCANCEL))) << "Cancel goes off with the end of the run";
  HWND list = ::GetDlgItem(result, kResults);
  const std::vector<std::string> names = driver::ListViewItems(list, 0), texts = driver::ListViewItems(list, 1);
  EXPECT_EQ(names.size(), texts.size());
  for (size_t i = 0; i < names.size() && i < texts.size(); ++i) rows[names[i]] = texts[i];
  if (afterRun) afterRun(result);
  ::PostMessageA(result, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(driver::WaitUntil([&] { return !::IsWindow(result); }));
  return rows;
}

// The converter's option dialogs are confirmed as they come.
bool ConfirmOptions(HWND top) {
  const std::string caption = driver::Text(top);
  if (caption != "BMP保存設定" && caption != "JPEG 保存オプション") return false;
  ::PostMessageA(top, WM_COMMAND, IDOK, 0);
  return true;
}

TEST(ConvertJourney, MarkedPhotosBecomeFilesOfAnotherFormat) {
  driver::ProgramFolder program("convert");
  const std::string photos = program.File("写真");
  ::CreateDirectoryA(photos.c_str(), nullptr);
  for (const char* name : {"camera.jpg", "a&b.jpg", "tall.jpg"})
    ASSERT_TRUE(::CopyFileA(suitetest::SourcePath(std::string("phx/output/testdata/") + name).c_str(),
                            (photos + "\\" + name).c_str(), FALSE));
  const std::string out = program.File("変換") + "\\新しい";  // two levels: the parent is made first
  ::CreateDirectoryA(program.File("変換").c_str(), nullptr);

  driver::Program phx(program, "PHX.EXE", "/nologo \"" + photos + "\"");
  HWND frame = phxdrive::WaitForFrame(phx);
  ASSERT_NE(nullptr, frame);
  ASSERT_TRUE(driver::WaitUntil([&] { return driver::Text(frame).rfind("写真", 0) == 0; }, 8000));
  phx.WaitIdle();
  // The photos are all marked once the album has read them; the Tools menu's item then
  // comes on.
  ASSERT_TRUE(driver::WaitUntil(
      [&] {
        ::PostMessageA(frame, WM_COMMAND, kCmMarkAll, 0);
        phx.WaitIdle();
        const std::vector<driver::MenuItem> menus = driver::ReadMenus(frame);
        const driver::MenuItem* item = driver::FindMenuItem(menus, kCmConvert);
        return item && item->enabled;
      },
      20000))
      << driver::Shot::OfScreen().Save("convert-not-enabled");

  // 1. To BMP, into a folder that does not exist yet, held to 320 x 240.
  HWND dialog = OpenSettings(phx, frame);
  ASSERT_NE(nullptr, dialog) << driver::Shot::OfScreen().Save("convert-no-dialog") << driver::DescribeWindows(frame);
  driver::Shot::OfScreen().Save("convert-settings");
  EXPECT_EQ(photos, driver::Text(::GetDlgItem(dialog, kFolder))) << "the active folder album is offered";
  EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(dialog, kDeleteSource)));
  EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(dialog, kPerFile))) << "three photos are marked";
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dialog, kWidth))) << "the size follows its box";
  ASSERT_TRUE(ChooseFormat(dialog, ".bmp"));
  SetFolder(dialog, out);
  EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(dialog, IDOK)));
  SetCheck(dialog, kLimit, true);
  EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(dialog, kWidth)));
  ::SetDlgItemTextA(dialog, kWidth, "320");
  ::SetDlgItemTextA(dialog, kHeight, "240");
  ::PostMessageA(dialog, WM_COMMAND, IDOK, 0);
  std::map<std::string, std::string> rows = FinishRun(phx, ConfirmOptions, "convert-results");
  EXPECT_EQ(3u, rows.size());
  for (const char* name : {"camera.jpg", "a&b.jpg", "tall.jpg"}) EXPECT_EQ("変換しました", rows[name]) << name;
  struct Size {
    const char* file;
    int w, h;
  } sizes[] = {{"camera.bmp", 320, 240}, {"a&b.bmp", 320, 240}, {"tall.bmp", 90, 240}};
  for (const Size& s : sizes) {
    int w = 0, h = 0;
    ASSERT_TRUE(BmpSize(Read(out + "\\" + s.file), w, h)) << s.file;
    EXPECT_EQ(s.w, w) << s.file;
    EXPECT_EQ(s.h, h) << s.file;
  }

  // 2. Again: every target exists. Yes for one, No for one, and a new name for the third,
  // where a name reaching outside the folder is refused first.
  const std::string tallBefore = Read(out + "\\tall.bmp");
  dialog = OpenSettings(phx, frame);
  ASSERT_NE(nullptr, dialog);
  EXPECT_EQ(out + "\\", driver::Text(::GetDlgItem(dialog, kFolder))) << "the run's settings stay";
  ::PostMessageA(dialog, WM_COMMAND, IDOK, 0);
  bool refused = false, renamedAgain = false;
  rows = FinishRun(
      phx,
      [&](HWND top) {
        if (ConfirmOptions(top)) return true;
        const std::string caption = driver::Text(top);
        if (caption == "camera.bmp") {
          driver::Shot::OfScreen().Save("convert-overwrite");
          ::PostMessageA(top, WM_COMMAND, IDOK, 0);
        } else if (caption == "tall.bmp") {
          ::PostMessageA(top, WM_COMMAND, IDCANCEL, 0);
        } else if (caption == "a&b.bmp") {
          ::PostMessageA(top, WM_COMMAND, kRename, 0);
        } else if (caption.rfind("名前の変更 ", 0) == 0) {
          driver::Shot::OfScreen().Save("convert-rename");
          ::SetDlgItemTextA(top, kNewName, refused ? "renamed.bmp" : "..\\outside.bmp");
          if (refused) renamedAgain = true;
          ::PostMessageA(top, WM_COMMAND, IDOK, 0);
        } else if (Says(top, "ファイル名に使用できない")) {
          // The refusal of a name that is not a plain file name of the folder.
          refused = true;
          ::PostMessageA(top, WM_COMMAND, IDOK, 0);
        } else {
          return false;
        }
        return true;
      },
      "convert-results-2",
      [&](HWND result) {
        // After the run a click on the result column's heading sorts by it, a second one
        // the other way round.
        HWND list = ::GetDlgItem(result, kResults);
        HWND header = driver::FindChild(list, "SysHeader32");
        ASSERT_NE(nullptr, header);
        RECT r;
        ::GetClientRect(list, &r);
        std::vector<std::string> texts = driver::ListViewItems(list, 1);
        std::sort(texts.begin(), texts.end());
        // (The click's sorting may come after the idle wait has returned: it is waited for.)
        const auto sortedAs = [&](const std::vector<std::string>& wanted) {
          driver::WaitUntil([&] { return driver::ListViewItems(list, 1) == wanted; }, 5000);
          return driver::ListViewItems(list, 1);
        };
        driver::Click(header, POINT{r.right / 4 + 30, 6});
        phx.WaitIdle();
        EXPECT_EQ(texts, sortedAs(texts));
        Sleep(::GetDoubleClickTime() + 200);  // two clicks, not a double click
        driver::Click(header, POINT{r.right / 4 + 30, 6});
        phx.WaitIdle();
        std::reverse(texts.begin(), texts.end());
        EXPECT_EQ(texts, sortedAs(texts));
        driver::Shot::OfScreen().Save("convert-sorted");
      });
  EXPECT_TRUE(refused) << "a name with a parent step is refused";
  EXPECT_TRUE(renamedAgain) << "the rename dialog comes again after the refusal";
  EXPECT_EQ("変換しました", rows["camera.jpg"]);
  EXPECT_EQ("上書きを中止しました", rows["tall.jpg"]);
  EXPECT_EQ("renamed.bmpという名前で変換しました", rows["a&b.jpg"]);
  EXPECT_EQ(tallBefore, Read(out + "\\tall.bmp"));
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA((program.File("変換") + "\\outside.bmp").c_str()));
  int w = 0, h = 0;
  EXPECT_TRUE(BmpSize(Read(out + "\\renamed.bmp"), w, h));

  // 3. Back into the photos' own folder, spelt another way, as JPEG with "delete the
  // source": every target is its source, rewritten in place, and none is deleted.
  dialog = OpenSettings(phx, frame);
  ASSERT_NE(nullptr, dialog);
  ASSERT_TRUE(ChooseFormat(dialog, ".jpg"));
  SetFolder(dialog, photos + "\\.");
  SetCheck(dialog, kLimit, false);
  SetCheck(dialog, kDeleteSource, true);
  ::PostMessageA(dialog, WM_COMMAND, IDOK, 0);
  bool askedDelete = false;
  rows = FinishRun(
      phx,
      [&](HWND top) {
        if (ConfirmOptions(top)) return true;
        const std::string caption = driver::Text(top);
        if (caption == "camera.jpg" || caption == "tall.jpg" || caption == "a&b.jpg") {
          ::PostMessageA(top, WM_COMMAND, IDOK, 0);
          return true;
        }
        if (!Says(top, "完全に削除されます")) return false;
        askedDelete = true;
        ::PostMessageA(top, WM_COMMAND, IDYES, 0);
        return true;
      },
      "convert-results-3");
  EXPECT_TRUE(askedDelete);
  for (const char* name : {"camera.jpg", "a&b.jpg", "tall.jpg"}) {
    EXPECT_EQ("変換しました", rows[name]) << name;
    EXPECT_TRUE(IsJpeg(Read(photos + "\\" + name))) << name << " must survive being its own target";
  }

  // 4. The same folder as the album's, same format, no new heading: nothing is written.
  const std::string camera = Read(photos + "\\camera.jpg");
  dialog = OpenSettings(phx, frame);
  ASSERT_NE(nullptr, dialog);
  SetFolder(dialog, photos);
  SetCheck(dialog, kDeleteSource, false);
  ::PostMessageA(dialog, WM_COMMAND, IDOK, 0);
  rows = FinishRun(phx, ConfirmOptions, "convert-results-4");
  for (const char* name : {"camera.jpg", "a&b.jpg", "tall.jpg"})
    EXPECT_EQ("送り側と受け側のファイル名が同じです", rows[name]) << name;
  EXPECT_EQ(camera, Read(photos + "\\camera.jpg"));

  // 5. To BMP with "delete the source", the question answered No: every photo that would
  // be converted is stopped, nothing is written or deleted.
  ::DeleteFileA((out + "\\camera.bmp").c_str());
  dialog = OpenSettings(phx, frame);
  ASSERT_NE(nullptr, dialog);
  ASSERT_TRUE(ChooseFormat(dialog, ".bmp"));
  SetFolder(dialog, out);
  SetCheck(dialog, kDeleteSource, true);
  ::PostMessageA(dialog, WM_COMMAND, IDOK, 0);
  rows = FinishRun(
      phx,
      [&](HWND top) {
        if (!Says(top, "完全に削除されます")) return false;
        ::PostMessageA(top, WM_COMMAND, IDNO, 0);
        return true;
      },
      "convert-results-5");
  for (const char* name : {"camera.jpg", "a&b.jpg", "tall.jpg"}) {
    EXPECT_EQ("変換を中止しました", rows[name]) << name;
    EXPECT_TRUE(IsJpeg(Read(photos + "\\" + name))) << name;
  }
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA((out + "\\camera.bmp").c_str()));

  // 6. The writer's option dialog cancelled at the first photo: that photo and every later
  // one cannot be converted, and nothing is written.
  const std::string other = program.File("変換") + "\\別";
  dialog = OpenSettings(phx, frame);
  ASSERT_NE(nullptr, dialog);
  SetFolder(dialog, other);
  SetCheck(dialog, kDeleteSource, false);
  ::PostMessageA(dialog, WM_COMMAND, IDOK, 0);
  int cancelled = 0;
  rows = FinishRun(
      phx,
      [&](HWND top) {
        if (driver::Text(top) != "BMP保存設定") return false;
        ++cancelled;
        ::PostMessageA(top, WM_COMMAND, IDCANCEL, 0);
        return true;
      },
      "convert-results-6");
  EXPECT_EQ(1, cancelled) << "the options are asked once";
  for (const char* name : {"camera.jpg", "a&b.jpg", "tall.jpg"}) EXPECT_EQ("変換できませんでした", rows[name]) << name;
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA((other + "\\camera.bmp").c_str()));
  EXPECT_EQ(0u, phx.Close(frame));
}

}  // namespace
