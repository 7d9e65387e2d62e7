// The HTML album as a user makes it: PHX started from a private program folder on a folder
// of camera photos, "HTML形式で保存" sent to the main window as its menu and bar send it,
// the dialog driven through its controls, and the written folder read back byte for byte.
// A second export into the folder asks first and then replaces exactly the first one's
// files; the dialog's choices are there again after PHX starts anew. The host's headless
// browser then loads every page (tools/check-html-pages.sh).
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "phx/app/PhxUserStart.h"
#include "platform/testing/ProgramDriver.h"
#include "platform/testing/SuiteTest.h"

namespace {

constexpr UINT kCmSaveHtml = 10051;
constexpr int kOutput = 15709, kTitle = 15704, kTemplates = 15702, kJpeg = 15707, kLimit = 15712, kWidth = 15715,
              kHeight = 15719;
constexpr int kFolderTree = 100;

std::string Read(const std::string& path) {
  const auto v = suitetest::ReadAll(path);
  return std::string(v.begin(), v.end());
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  for (size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2) lines.push_back(text.substr(at, end - at));
  EXPECT_EQ(at, text.size()) << "every line ends in CR LF";
  return lines;
}

// A JPEG's size from its first frame header.
bool JpegSize(const std::string& bytes, int& w, int& h) {
  for (size_t i = 2; i + 9 < bytes.size();) {
    if (uint8_t(bytes[i]) != 0xFF) return false;
    const uint8_t m = uint8_t(bytes[i + 1]);
    const size_t len = size_t(uint8_t(bytes[i + 2])) << 8 | uint8_t(bytes[i + 3]);
    if (m == 0xC0 || m == 0xC1 || m == 0xC2) {
      h = uint8_t(bytes[i + 5]) << 8 | uint8_t(bytes[i + 6]);
      w = uint8_t(bytes[i + 7]) << 8 | uint8_t(bytes[i + 8]);
      return true;
    }
    i += 2 + len;
  }
  return false;
}

void WriteGreyBmp(const std::string& path, int w, int h, int level) {
  const int row = (w * 3 + 3) & ~3;
  std::string file(54 + size_t(row) * h, char(level));
  auto put32 = [&](int at, uint32_t v) {
    for (int i = 0; i < 4; ++i) file[at + i] = char(v >> (8 * i));
  };
  for (int i = 0; i < 54; ++i) file[i] = 0;
  file[0] = 'B', file[1] = 'M';
  put32(2, (uint32_t)file.size()), put32(10, 54), put32(14, 40), put32(18, (uint32_t)w), put32(22, (uint32_t)h);
  file[26] = 1, file[28] = 24;
  put32(34, (uint32_t)(row * h));
  ASSERT_TRUE(suitetest::WriteAll(path, file.data(), file.size()));
}

std::wstring Wide(const std::string& text, UINT codePage) {
  wchar_t w[2048] = {};
  ::MultiByteToWideChar(codePage, 0, text.c_str(), -1, w, 2047);
  return w;
}

// The host's path of a file of the Wine prefix, as Wine names it, in this program's code
// page (Wine gives it to the host in UTF-8 again); empty when it has a character the code
// page cannot carry.
std::string HostPath(const std::string& windows) {
  using UnixName = char*(CDECL*)(LPCWSTR);
  const auto name = reinterpret_cast<UnixName>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
  if (!name) return std::string();
  char* unix = name(Wide(windows, CP_ACP).c_str());
  if (!unix) return std::string();
  const std::wstring path = Wide(unix, CP_UTF8);
  ::HeapFree(::GetProcessHeap(), 0, unix);
  char ansi[2048] = {};
  BOOL lost = FALSE;
  if (!::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, path.c_str(), -1, ansi, sizeof ansi - 1, nullptr, &lost) ||
      lost)
    return std::string();
  return ansi;
}

// Starts the host's page check on the folder; it writes what it found into `result`. The
// check runs on the host, outside Wine, as a reader's browser would, and takes a few
// seconds: the test goes on meanwhile and asks for its answer at the end. start.exe hands
// it to the host and ends; when Wine could not start start.exe, or start.exe could not
// start the check (it then ends with a failure or stays with its message up), it is started
// once more. False when it could not start.
bool StartPageCheckOnHost(const std::string& folder, const std::string& result,
                          const std::vector<std::string>& expected) {
  ::DeleteFileA(result.c_str());
  const std::string script = HostPath(suitetest::SourcePath("tools/check-html-pages.sh")),
                    hostFolder = HostPath(folder), hostResult = HostPath(result);
  if (script.empty() || hostFolder.empty() || hostResult.empty()) {
    ADD_FAILURE() << "no host path in this code page for " << folder << " or " << result;
    return false;
  }
  std::string command = "start.exe /unix /bin/bash \"" + script + "\" \"" + hostFolder + "\" \"" + hostResult + "\"";
  for (const std::string& text : expected) command += " \"" + text + "\"";
  for (int attempt = 0; attempt < 2; ++attempt) {
    PROCESS_INFORMATION pi{};
    if (!driver::StartProcess("", command, "", &pi)) return false;
    ::CloseHandle(pi.hThread);
    DWORD code = STILL_ACTIVE;
    if (::WaitForSingleObject(pi.hProcess, 60000) == WAIT_OBJECT_0) {
      ::GetExitCodeProcess(pi.hProcess, &code);
    } else {
      // A start.exe that could not start what it was given stays with its message up.
      ::TerminateProcess(pi.hProcess, 1);
      ::WaitForSingleObject(pi.hProcess, 5000);
    }
    ::CloseHandle(pi.hProcess);
    if (code == 0) return true;
    if (code == STILL_ACTIVE)
      std::fprintf(stderr, "start.exe did not start the page check (it did not end in 60 s)\n");
    else
      std::fprintf(stderr, "start.exe did not start the page check (exit code %lu)\n", code);
  }
  return false;
}

// What the started check reported ("ok" when all held).
std::string PageCheckAnswer(const std::string& result) {
  if (!driver::WaitUntil([&] { return ::GetFileAttributesA(result.c_str()) != INVALID_FILE_ATTRIBUTES; }, 300000))
    return "the host check gave no answer";
  std::string text = Read(result);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

HWND OpenHtmlDialog(driver::Program& phx, HWND frame) {
  ::PostMessageA(frame, WM_COMMAND, kCmSaveHtml, 0);
  HWND dialog = phx.WaitForWindow("#32770", "HTML形式で保存");
  if (dialog) driver::WaitUntil([&] { return driver::FindChild(dialog, "ComboBox", kOutput) != nullptr; });
  phx.WaitIdle();
  return dialog;
}

void SetOutput(HWND dialog, const std::string& folder) {
  HWND combo = ::GetDlgItem(dialog, kOutput);
  ::SendMessageA(combo, WM_SETTEXT, 0, LPARAM(folder.c_str()));
  ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(kOutput, CBN_EDITCHANGE), LPARAM(combo));
}

// Ends the export: the confirmation (a dialog of the same caption) is answered "back to
// the album", so no browser starts here.
bool FinishWithConfirmation(driver::Program& phx, HWND first, const std::string& shot) {
  if (!driver::WaitUntil([&] { return !::IsWindow(first); }, 60000)) return false;
  // The JPEG writer's options are asked once per export, at its first picture.
  HWND options = phx.WaitForWindow("#32770", "JPEG 保存オプション", 60000);
  if (!options) return false;
  driver::Shot::OfScreen().Save(shot + "-options");
  ::PostMessageA(options, WM_COMMAND, IDOK, 0);
  HWND confirm = phx.WaitForWindow("#32770", "HTML形式で保存", 60000);
  if (!confirm) return false;
  phx.WaitIdle();
  driver::Shot::OfScreen().Save(shot);
  EXPECT_NE(std::string::npos, driver::Text(::GetDlgItem(confirm, 15261)).find("index.htm"));
  EXPECT_EQ("14個", driver::Text(::GetDlgItem(confirm, 15263))) << "index, style sheet, four pages, pictures, thumbnails";
  ::PostMessageA(confirm, WM_COMMAND, IDCANCEL, 0);
  return driver::WaitUntil([&] { return !::IsWindow(confirm); });
}

TEST(HtmlExportJourney, AnAlbumBecomesPagesTwiceAndTheChoicesStay) {
  driver::ProgramFolder program("htmlexport");
  const std::string photos = program.File("写真");
  ::CreateDirectoryA(photos.c_str(), nullptr);
  for (const char* name : {"camera.jpg", "a&b.jpg", "tall.jpg"})
    ASSERT_TRUE(::CopyFileA(suitetest::SourcePath(std::string("phx/output/testdata/") + name).c_str(),
                            (photos + "\\" + name).c_str(), FALSE));
  WriteGreyBmp(photos + "\\big.bmp", 1600, 1200, 90);
  const std::string out = program.File("ホームページ");
  ::CreateDirectoryA(out.c_str(), nullptr);
  ASSERT_TRUE(suitetest::WriteAll(out + "\\mine.txt", "the user's own", 14));

  std::vector<std::string> firstList;
  {
    driver::Program phx(program, "PHX.EXE", "/nologo \"" + photos + "\"");
    HWND frame = phxdrive::WaitForFrame(phx);
    ASSERT_NE(nullptr, frame);
    ASSERT_TRUE(driver::WaitUntil([&] { return driver::Text(frame).rfind("写真", 0) == 0; }, 8000));
    phx.WaitIdle();

    HWND dialog = OpenHtmlDialog(phx, frame);
    ASSERT_NE(nullptr, dialog) << driver::Shot::OfScreen().Save("html-no-dialog");
    driver::Shot::OfScreen().Save("html-dialog");
    EXPECT_EQ("standard", driver::Text(::GetDlgItem(dialog, kTemplates)));
    EXPECT_EQ("写真", driver::Text(::GetDlgItem(dialog, kTitle)));
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dialog, IDOK))) << "no output folder yet";
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dialog, kWidth))) << "the size fields follow the check box";
    EXPECT_EQ(std::to_string(::GetSystemMetrics(SM_CXSCREEN)), driver::Text(::GetDlgItem(dialog, kWidth)));
    SetOutput(dialog, out);
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(dialog, IDOK)));
    ::SendMessageA(::GetDlgItem(dialog, 15706), BM_SETCHECK, BST_UNCHECKED, 0);
    ::SendMessageA(::GetDlgItem(dialog, kJpeg), BM_SETCHECK, BST_CHECKED, 0);
    ::SendMessageA(::GetDlgItem(dialog, kLimit), BM_SETCHECK, BST_CHECKED, 0);
    ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(kLimit, BN_CLICKED), LPARAM(::GetDlgItem(dialog, kLimit)));
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(dialog, kWidth)));
    // A width of 0 is refused with the fields' range, and nothing is written.
    driver::Click(::GetDlgItem(dialog, kWidth), POINT{8, 6});
    ::SendMessageA(::GetDlgItem(dialog, kWidth), EM_SETSEL, 0, -1);
    driver::Type(::GetDlgItem(dialog, kWidth), "0");
    driver::ClickButton(dialog, IDOK);
    HWND range = phxdrive::WaitForBoxSaying(phx, "128 から 9999 までの値を入力してください。");
    ASSERT_NE(nullptr, range) << driver::Shot::OfScreen().Save("html-no-range");
    driver::ClickButton(range, IDOK);
    ASSERT_TRUE(driver::WaitUntil([&] { return !::IsWindow(range); }));
    EXPECT_TRUE(::IsWindow(dialog)) << "the dialog stays";
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA((out + "\\index.htm").c_str()));
    ::SendMessageA(::GetDlgItem(dialog, kWidth), WM_SETTEXT, 0, LPARAM("640"));
    ::SendMessageA(::GetDlgItem(dialog, kHeight), WM_SETTEXT, 0, LPARAM("480"));
    ::PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(FinishWithConfirmation(phx, dialog, "html-confirm")) << driver::Shot::OfScreen().Save("html-stuck");

    // The folder: the list names every file written, in order, and nothing else.
    firstList = Lines(Read(out + "\\PhxHtml.txt"));
    ASSERT_FALSE(firstList.empty());
    EXPECT_EQ(firstList.end(), std::find(firstList.begin(), firstList.end(), "PhxHtml.txt"));
    EXPECT_EQ(firstList.end(), std::find(firstList.begin(), firstList.end(), "__sample.jpg"));
    for (const char* must : {"index.htm", "style.css", "image000.htm", "image003.htm", "image000.jpg", "thumb003.jpg"})
      EXPECT_NE(firstList.end(), std::find(firstList.begin(), firstList.end(), must)) << must;
    for (const std::string& name : firstList)
      EXPECT_NE(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA((out + "\\" + name).c_str())) << name;

    // Pictures no larger than the limit, the tall one 180 x 480, the wide BMP 640 x 480.
    std::vector<std::pair<int, int>> sizes;
    for (int i = 0; i < 4; ++i) {
      char name[32];
      wsprintfA(name, "\\image%03d.jpg", i);
      int w = 0, h = 0;
      ASSERT_TRUE(JpegSize(Read(out + name), w, h)) << name;
      EXPECT_LE(w, 640);
      EXPECT_LE(h, 480);
      sizes.push_back({w, h});
    }
    EXPECT_NE(sizes.end(), std::find(sizes.begin(), sizes.end(), std::make_pair(180, 480)));
    EXPECT_NE(sizes.end(), std::find(sizes.begin(), sizes.end(), std::make_pair(640, 480)));

    // The pages in code page 932, outside texts as entities.
    const std::string index = Read(out + "\\index.htm");
    EXPECT_NE(std::string::npos, index.find("<title>写真</title>"));
    EXPECT_NE(std::string::npos, index.find("a&amp;b.jpg"));
    EXPECT_EQ(std::string::npos, index.find("a&b.jpg"));
    std::string cameraPage;
    for (int i = 0; i < 4; ++i) {
      char name[32];
      wsprintfA(name, "\\image%03d.htm", i);
      const std::string page = Read(out + name);
      if (page.find("<h1>camera.jpg</h1>") != std::string::npos) cameraPage = page;
    }
    ASSERT_FALSE(cameraPage.empty());
    EXPECT_NE(std::string::npos, cameraPage.find("&lt;script&gt;alert(&quot;A&amp;B&quot;)&lt;/script&gt;")) << cameraPage;
    EXPECT_EQ(std::string::npos, cameraPage.find("<script"));
    EXPECT_NE(std::string::npos, cameraPage.find("2024年3月9日 午後0時30分"));

    // Again into the same folder: asked first, then exactly the first export's files go.
    ::DeleteFileA((out + "\\thumb000.jpg").c_str());
    ASSERT_TRUE(suitetest::WriteAll(out + "\\thumb000.jpg", "stale", 5));
    dialog = OpenHtmlDialog(phx, frame);
    ASSERT_NE(nullptr, dialog);
    EXPECT_EQ(out, driver::Text(::GetDlgItem(dialog, kOutput)));
    ::PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    HWND ask = phxdrive::WaitForBoxSaying(phx, "以前作成したファイルが存在します");
    ASSERT_NE(nullptr, ask) << driver::Shot::OfScreen().Save("html-no-question");
    driver::Shot::OfScreen().Save("html-question");
    ::PostMessageA(ask, WM_COMMAND, IDYES, 0);
    ASSERT_TRUE(FinishWithConfirmation(phx, dialog, "html-confirm-2")) << driver::Shot::OfScreen().Save("html-stuck-2");
    EXPECT_EQ(firstList, Lines(Read(out + "\\PhxHtml.txt")));
    EXPECT_EQ("the user's own", Read(out + "\\mine.txt"));
    EXPECT_NE("stale", Read(out + "\\thumb000.jpg"));
    EXPECT_EQ(0u, phx.Close(frame));
  }
  // What a reader's browser makes of the pages: every link and picture there, the Japanese
  // texts decoded, the markup in the Exif text and the '&' in a name as text. The folder is
  // final now (the start below only opens the dialog and cancels it).
  const std::string pageCheck = program.File("pages.txt");
  ASSERT_TRUE(StartPageCheckOnHost(out, pageCheck,
                                   {"写真", "<script>alert(", "A&B", "</script>", "a&b.jpg", "2024年3月9日 午後0時30分"}))
      << "the host check could not start";

  // The choices are there again after a new start.
  {
    driver::Program phx(program, "PHX.EXE", "/nologo");
    HWND frame = phxdrive::WaitForFrame(phx);
    ASSERT_NE(nullptr, frame);
    phx.WaitIdle();
    ASSERT_TRUE(driver::ClickTreeItem(driver::FindChild(frame, "SysTreeView32", kFolderTree), "写真"));
    ASSERT_TRUE(driver::WaitUntil([&] { return driver::Text(frame).rfind("写真", 0) == 0; }, 8000))
        << driver::Text(frame) << driver::Shot::OfScreen().Save("html-restart");
    phx.WaitIdle();
    HWND dialog = OpenHtmlDialog(phx, frame);
    ASSERT_NE(nullptr, dialog);
    EXPECT_EQ(out, driver::Text(::GetDlgItem(dialog, kOutput)));
    EXPECT_EQ(BST_CHECKED, ::SendMessageA(::GetDlgItem(dialog, kJpeg), BM_GETCHECK, 0, 0));
    EXPECT_EQ(BST_CHECKED, ::SendMessageA(::GetDlgItem(dialog, kLimit), BM_GETCHECK, 0, 0));
    EXPECT_EQ("640", driver::Text(::GetDlgItem(dialog, kWidth)));
    EXPECT_EQ("480", driver::Text(::GetDlgItem(dialog, kHeight)));
    ::PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(driver::WaitUntil([&] { return !::IsWindow(dialog); }));
    EXPECT_EQ(0u, phx.Close(frame));
  }
  EXPECT_EQ("ok", PageCheckAnswer(pageCheck));
  const std::string shot = program.File("index-shot.png");
  if (::GetFileAttributesA(shot.c_str()) != INVALID_FILE_ATTRIBUTES)
    ::CopyFileA(shot.c_str(), (driver::OutputFolder() + "\\html-index-in-browser.png").c_str(), FALSE);
}

// The album's folder has gone since PHX read it: the export asks for it, and when the user
// does not look for it, says that nothing was written and leaves no output folder of its own.
// The command is chosen from the file menu, as a user does.
TEST(HtmlExportJourney, AnAlbumWhoseFolderIsGoneWritesNothingAndSaysSo) {
  driver::ProgramFolder program("htmlgone");
  const std::string photos = phxdrive::CameraPhotoFolder(program);
  ASSERT_FALSE(photos.empty());
  const std::string out = program.File("新しいページ");
  driver::Program phx(program, "PHX.EXE", "/nologo \"" + photos + "\"");
  HWND frame = phxdrive::WaitForAlbumShown(phx, "写真");
  ASSERT_NE(nullptr, frame);
  ASSERT_TRUE(::MoveFileA(photos.c_str(), program.File("写真-移動").c_str()));

  driver::ChooseMenu(frame, "FH");  // ファイル > HTML形式で保存(&H)
  HWND dialog = phx.WaitForWindow("#32770", "HTML形式で保存");
  ASSERT_NE(nullptr, dialog) << driver::Shot::OfScreen().Save("html-gone-no-dialog");
  ASSERT_TRUE(driver::WaitUntil([&] { return driver::FindChild(dialog, "ComboBox", kOutput) != nullptr; }));
  phx.WaitIdle();
  SetOutput(dialog, out);
  ::PostMessageA(dialog, WM_COMMAND, IDOK, 0);
  HWND ask = phxdrive::WaitForBoxSaying(phx, "が見つかりません。このフォルダを自分で探しますか？");
  ASSERT_NE(nullptr, ask) << driver::Shot::OfScreen().Save("html-gone-no-question");
  ::PostMessageA(ask, WM_COMMAND, IDNO, 0);
  HWND told = phxdrive::WaitForBoxSaying(phx, "HTMLアルバムは作成されませんでした。");
  ASSERT_NE(nullptr, told) << driver::Shot::OfScreen().Save("html-gone-no-word");
  driver::Shot::OfScreen().Save("html-gone-told");
  ::PostMessageA(told, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(driver::WaitUntil([&] { return !::IsWindow(told); }));
  phx.WaitIdle();
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA(out.c_str())) << "the folder the command made is gone";
  EXPECT_EQ(0u, phx.Close(frame));
}

}  // namespace
