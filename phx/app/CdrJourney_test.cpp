// Data CD-Rs and extension tools as a user meets them: PHX started from a private program
// folder on a folder of camera photos, with a stand-in writing program registered where the
// CD-R library looks for it. "画像をCD-Rに保存" sent to the main window stages the photos in
// the program's "TMP\CDR00000", hands them to the writer through the real PHXCDR.DLL with
// PHX hidden meanwhile, and deletes the staging folder afterwards; the album tree's
// "グループ・分類をCD-Rに保存" stages the album as a sub-folder. Two extension tools
// registered in the prefix's HKLM (the same recording stand-in) appear under "拡張機能" and
// get the marked photos on their command line or in a list file of copies.
#include <windows.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "phx/app/PhxUserStart.h"
#include "platform/Scoped.h"
#include "platform/testing/ProgramDriver.h"
#include "platform/testing/SuiteTest.h"

namespace {

constexpr UINT kCmTreeWriteCd = 14010;
constexpr int kHtmlCdWrite = 15722;
constexpr UINT kCmMarkAll = 10011;
constexpr int kPackageCdWrite = 15256;
constexpr int kFolderTree = 100;
const char* const kGoldKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\BSGOLD.EXE";

bool Exists(const std::string& path) { return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Whether a process of the program file's name still runs.
bool Running(const char* exeName) {
  ScopedHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = snapshot.IsValid() && ::Process32First(snapshot.Get(), &entry); more;
       more = ::Process32Next(snapshot.Get(), &entry))
    if (::lstrcmpiA(entry.szExeFile, exeName) == 0) return true;
  return false;
}

// The stand-in writer registered as the first CD-writing program for one test.
class RegisteredWriter {
 public:
  explicit RegisteredWriter(const suitetest::TempFolder& folder) {
    Unregister();
    exe_ = folder.File("BSGOLD.EXE");
    EXPECT_TRUE(::CopyFileA((suitetest::ProgramFolder() + "\\cdwriter\\gold24\\BSGOLD.EXE").c_str(), exe_.c_str(), FALSE));
    HKEY key = nullptr;
    EXPECT_EQ(ERROR_SUCCESS, ::RegCreateKeyExA(HKEY_LOCAL_MACHINE, kGoldKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr));
    ::RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(exe_.c_str()), DWORD(exe_.size() + 1));
    ::RegCloseKey(key);
    record = folder.File("record.txt");
    ::SetEnvironmentVariableA("CDWRITER_RECORD", record.c_str());
    ::SetEnvironmentVariableA("CDWRITER_MS", "1500");
  }
  ~RegisteredWriter() {
    Unregister();
    ::SetEnvironmentVariableA("CDWRITER_RECORD", nullptr);
    ::SetEnvironmentVariableA("CDWRITER_MS", nullptr);
  }
  static void Unregister() {
    ::RegDeleteKeyA(HKEY_LOCAL_MACHINE, kGoldKey);
    ::RegDeleteTreeA(HKEY_USERS, ".DEFAULT\\Software\\Aplix");
    ::RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Aplix");
  }
  std::string record;

 private:
  std::string exe_;
};

std::string ListValue(const std::string& list, const char* key) {
  char value[MAX_PATH] = {};
  ::GetPrivateProfileStringA("DATACD", key, "", value, sizeof value, list.c_str());
  return value;
}

TEST(CdrJourney, MarkedPhotosGoThroughTheLibraryToTheWriterAndTheStagingFolderGoes) {
  driver::ProgramFolder program("cdr");
  const std::string photos = program.File("写真");
  ::CreateDirectoryA(photos.c_str(), nullptr);
  const std::vector<std::string> names = {"a&b.jpg", "camera.jpg", "tall.jpg"};
  for (const std::string& name : names)
    ASSERT_TRUE(::CopyFileA(suitetest::SourcePath("phx/output/testdata/" + name).c_str(), (photos + "\\" + name).c_str(), FALSE));
  suitetest::TempFolder work("cdrwriter");
  RegisteredWriter writer(work);
  const std::string staging = program.File("TMP\\CDR00000");

  driver::Program phx(program, "PHX.EXE", "/nologo \"" + photos + "\"");
  HWND frame = phxdrive::WaitForFrame(phx);
  ASSERT_NE(nullptr, frame);
  ASSERT_TRUE(driver::WaitUntil([&] { return driver::Text(frame).rfind("写真", 0) == 0; }, 8000));
  phx.WaitIdle();

  // Nothing marked: every photo of the album goes. ファイル > 画像をCD-Rに保存(&W).
  driver::ChooseMenu(frame, "FW");
  ASSERT_TRUE(driver::WaitUntil([&] { return Exists(writer.record); }, 20000)) << driver::Shot::OfScreen().Save("cdr-no-writer");
  EXPECT_FALSE(::IsWindowVisible(frame)) << "PHX is hidden while the writer runs";
  driver::Shot::OfScreen().Save("cdr-writing");
  ASSERT_TRUE(driver::WaitUntil([&] { return ::IsWindowVisible(frame) != FALSE; }, 20000));
  EXPECT_TRUE(driver::WaitUntil([&] { return !Exists(staging); }, 5000)) << "the staging folder is deleted";
  EXPECT_TRUE(::IsWindowEnabled(frame));

  const std::string list = writer.record + ".list";
  ASSERT_TRUE(Exists(list));
  ASSERT_EQ("3", ListValue(list, "PathMax"));
  std::vector<std::string> got;
  for (int i = 1; i <= 3; ++i) got.push_back(ListValue(list, ("Path" + std::to_string(i)).c_str()));
  std::sort(got.begin(), got.end());
  for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(staging + "\\" + names[i], got[i]);
  driver::Shot::OfWindow(frame).Save("cdr-after");

  // The album tree's command on the album: a sub-folder named after its folder.
  ::DeleteFileA(writer.record.c_str());
  HWND tree = driver::FindChild(frame, "SysTreeView32", kFolderTree);
  ASSERT_TRUE(driver::ClickTreeItem(tree, "写真"));
  ::PostMessageA(::GetParent(tree), WM_COMMAND, kCmTreeWriteCd, 0);
  ASSERT_TRUE(driver::WaitUntil([&] { return Exists(writer.record); }, 20000)) << driver::Shot::OfScreen().Save("cdr-tree");
  ASSERT_TRUE(driver::WaitUntil([&] { return ::IsWindowVisible(frame) != FALSE; }, 20000));
  EXPECT_TRUE(driver::WaitUntil([&] { return !Exists(staging); }, 5000));
  ASSERT_EQ("1", ListValue(list, "PathMax"));
  EXPECT_EQ(staging + "\\写真", ListValue(list, "Path1"));

  // The HTML dialog's CD-R button: the pages and their list file go onto the disc.
  ::DeleteFileA(writer.record.c_str());
  driver::ChooseMenu(frame, "FH");  // ファイル > HTML形式で保存(&H)
  HWND html = phx.WaitForWindow("#32770", "HTML形式で保存", 20000);
  ASSERT_NE(nullptr, html) << driver::Shot::OfScreen().Save("cdr-no-html-dialog");
  phx.WaitIdle();
  driver::ClickButton(html, kHtmlCdWrite);
  // The picture format's options are asked once; OK takes them.
  ASSERT_TRUE(driver::WaitUntil([&] {
    if (HWND options = ::FindWindowA("#32770", "GIF保存設定"))
      if (::IsWindowVisible(options)) driver::ClickButton(options, IDOK);
    return Exists(writer.record);
  }, 60000)) << driver::Shot::OfScreen().Save("cdr-html");
  ASSERT_TRUE(driver::WaitUntil([&] { return ::IsWindowVisible(frame) != FALSE; }, 20000));
  EXPECT_TRUE(driver::WaitUntil([&] { return !Exists(staging); }, 5000));
  std::vector<std::string> pages;
  const int count = std::atoi(ListValue(list, "PathMax").c_str());
  for (int i = 1; i <= count; ++i) pages.push_back(ListValue(list, ("Path" + std::to_string(i)).c_str()));
  for (const char* must : {"PhxHtml.txt", "index.htm", "image000.htm"})
    EXPECT_NE(pages.end(), std::find(pages.begin(), pages.end(), staging + "\\" + must)) << must;
  EXPECT_EQ(0u, phx.Close(frame));
}

// The folders the file dialogs of the prefix remember as last used, forgotten.
void ForgetLastFolders() {
  ::RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\ComDlg32");
}

// The slide-save dialog's "CD-R保存": the package, player included, goes onto the disc
// from a staging folder that is deleted after; the next save starts in the folder the first
// one showed.
TEST(CdrJourney, TheSlidePackageGoesOntoTheDiscWithItsPlayer) {
  driver::ProgramFolder program("cdrslides");
  const std::string photos = program.File("写真");
  ::CreateDirectoryA(photos.c_str(), nullptr);
  for (const char* name : {"camera.jpg", "tall.jpg"})
    ASSERT_TRUE(::CopyFileA(suitetest::SourcePath(std::string("phx/output/testdata/") + name).c_str(),
                            (photos + "\\" + name).c_str(), FALSE));
  suitetest::TempFolder work("cdrslides");
  RegisteredWriter writer(work);
  const std::string staging = program.File("TMP\\CDR00000");

  ForgetLastFolders();
  driver::Program phx(program, "PHX.EXE", "/nologo \"" + photos + "\"");
  HWND frame = phxdrive::WaitForFrame(phx);
  ASSERT_NE(nullptr, frame);
  ASSERT_TRUE(driver::WaitUntil([&] { return driver::Text(frame).rfind("写真", 0) == 0; }, 8000));
  phx.WaitIdle();
  driver::ChooseMenu(frame, "FS");  // ファイル > スライド保存(&S)
  HWND dialog = phx.WaitForWindow("#32770", "スライド保存", 20000);
  ASSERT_NE(nullptr, dialog) << driver::Shot::OfScreen().Save("cdr-no-package-dialog");
  phx.WaitIdle();
  std::string startFolder;
  ASSERT_TRUE(driver::WaitUntil([&] { return !(startFolder = driver::FileDialogFolder(dialog)).empty(); }, 5000));
  // The button lives in the dialog's own part, a child of the file dialog.
  HWND cdButton = driver::FindChild(dialog, "Button", kPackageCdWrite);
  ASSERT_NE(nullptr, cdButton);
  driver::ClickButton(::GetParent(cdButton), kPackageCdWrite);
  // The first package ever shows the terms of use on the way.
  ASSERT_TRUE(driver::WaitUntil([&] {
    // Found while it is being made, the box may not have its button yet: clicked once it shows.
    HWND terms = ::FindWindowA("#32770", "デジカメVelmora スライド再生プログラムについて");
    if (terms && ::IsWindowVisible(terms) && ::GetDlgItem(terms, IDOK)) driver::ClickButton(terms, IDOK);
    return Exists(writer.record);
  }, 60000)) << driver::Shot::OfScreen().Save("cdr-package");
  ASSERT_TRUE(driver::WaitUntil([&] { return ::IsWindowVisible(frame) != FALSE; }, 20000));
  EXPECT_TRUE(driver::WaitUntil([&] { return !Exists(staging); }, 5000)) << "the staging folder is deleted";
  const std::string list = writer.record + ".list";
  std::vector<std::string> files;
  const int count = std::atoi(ListValue(list, "PathMax").c_str());
  for (int i = 1; i <= count; ++i) files.push_back(ListValue(list, ("Path" + std::to_string(i)).c_str()));
  for (const char* must : {"phxslide.sqv", "SQV.EXE", "Autorun.inf", "playsqv.htm"})
    EXPECT_NE(files.end(), std::find(files.begin(), files.end(), staging + "\\" + must)) << must;
  // The next save starts where this one did, not in the staging folder. The file dialog
  // also remembers the folder it last closed in and opens there when it still exists; that
  // memory is cleared and a folder of the staging folder's name made again, so that only the
  // program's own file data and current folder decide.
  ForgetLastFolders();
  ASSERT_TRUE(::CreateDirectoryA(staging.c_str(), nullptr));
  driver::ChooseMenu(frame, "FS");
  HWND next = phx.WaitForWindow("#32770", "スライド保存", 20000);
  ASSERT_NE(nullptr, next) << driver::Shot::OfScreen().Save("cdr-no-second-package-dialog");
  phx.WaitIdle();
  std::string nextFolder;
  EXPECT_TRUE(driver::WaitUntil([&] { return (nextFolder = driver::FileDialogFolder(next)) == startFolder; }, 5000))
      << startFolder << " / " << nextFolder;
  HWND field = driver::FileDialogNameField(next);
  ASSERT_NE(nullptr, field);
  EXPECT_EQ("phxslide.sqv", driver::Text(field));
  driver::ClickButton(next, IDCANCEL);
  ASSERT_TRUE(driver::WaitUntil([&] { return !::IsWindow(next); }, 5000));
  EXPECT_EQ(0u, phx.Close(frame));
}

// The extension tools' registry keys, set for one test and removed after.
class RegisteredTools {
 public:
  RegisteredTools() { Clean(); }
  ~RegisteredTools() { Clean(); }
  static void Clean() {
    ::RegDeleteTreeA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvanta\\Common");
    ::RegDeleteTreeA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvanta\\PHX");
  }
  static void Text(const std::string& key, const char* name, const std::string& value) {
    HKEY k = nullptr;
    ::RegCreateKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &k, nullptr);
    ::RegSetValueExA(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), DWORD(value.size() + 1));
    ::RegCloseKey(k);
  }
  static void Number(const std::string& key, const char* name, DWORD value) {
    HKEY k = nullptr;
    ::RegCreateKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &k, nullptr);
    ::RegSetValueExA(k, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4);
    ::RegCloseKey(k);
  }
  // Tool i, selected, run by the program in the folder.
  static std::string Add(int i, const char* menu, const std::string& folder) {
    const std::string key = "SOFTWARE\\Orvanta\\PHX\\4.0\\USER\\1153" + std::to_string(i);
    Number("SOFTWARE\\Orvanta\\Common\\SETUP\\FileGroupSelection", ("1153" + std::to_string(i)).c_str(), 1);
    Text(key, "Menu", menu);
    Text(key, "ExePath", folder);
    Text(key, "ExeName", "TOOL.EXE");
    Text(key, "AcceptExts", ".jpg");
    Number(key, "MaxFiles", 9);
    return key;
  }
};

std::vector<std::string> Lines(const std::string& path) {
  const auto bytes = suitetest::ReadAll(path);
  const std::string text(bytes.begin(), bytes.end());
  std::vector<std::string> lines;
  size_t at = 0;
  for (size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2) lines.push_back(text.substr(at, end - at));
  return lines;
}

TEST(ExtensionToolJourney, RegisteredToolsGetTheMarkedPhotos) {
  driver::ProgramFolder program("exttool");
  const std::string photos = program.File("写真");
  ::CreateDirectoryA(photos.c_str(), nullptr);
  const std::vector<std::string> names = {"a&b.jpg", "camera.jpg", "tall.jpg"};
  for (const std::string& name : names)
    ASSERT_TRUE(::CopyFileA(suitetest::SourcePath("phx/output/testdata/" + name).c_str(), (photos + "\\" + name).c_str(), FALSE));
  suitetest::TempFolder work("exttool");
  const std::string tools = work.File("Tool Folder");
  ::CreateDirectoryA(tools.c_str(), nullptr);
  ASSERT_TRUE(::CopyFileA((suitetest::ProgramFolder() + "\\cdwriter\\gold24\\BSGOLD.EXE").c_str(),
                          (tools + "\\TOOL.EXE").c_str(), FALSE));
  RegisteredTools registered;
  const std::string plain = RegisteredTools::Add(1, "テスト送信", tools);
  RegisteredTools::Text(plain, "DefArg", "/p");
  const std::string listed = RegisteredTools::Add(2, "一覧ツール", tools);
  RegisteredTools::Number(listed, "OriginalFile", 0);
  RegisteredTools::Text(listed, "ConvertExt", ".bmp");
  RegisteredTools::Text(listed, "ListNameEx", "list.txt");
  const std::string record = work.File("record.txt");
  ::SetEnvironmentVariableA("CDWRITER_RECORD", record.c_str());

  driver::Program phx(program, "PHX.EXE", "/nologo \"" + photos + "\"");
  HWND frame = phxdrive::WaitForFrame(phx);
  ASSERT_NE(nullptr, frame);
  ASSERT_TRUE(driver::WaitUntil([&] { return driver::Text(frame).rfind("写真", 0) == 0; }, 8000));
  phx.WaitIdle();
  ::PostMessageA(frame, WM_COMMAND, kCmMarkAll, 0);
  phx.WaitIdle();

  // The Tools menu ends in the submenu with both tools, enabled for three marked photos.
  const std::vector<driver::MenuItem> menus = driver::ReadMenus(frame);
  for (UINT id : {16501u, 16502u}) {
    const driver::MenuItem* item = driver::FindMenuItem(menus, id);
    ASSERT_NE(nullptr, item) << id;
    EXPECT_TRUE(item->enabled) << item->PathText();
    ASSERT_EQ(3u, item->path.size()) << item->PathText();
    EXPECT_EQ("拡張機能", item->path[1]);
    EXPECT_EQ(id == 16501u ? "テスト送信" : "一覧ツール", item->path[2]);
  }

  // As the user sees it: the Tools menu opened from the keyboard ends in the submenu, whose
  // items have no access letters: Up from the first item reaches 拡張機能, Enter opens it
  // on its first tool, Down goes on to the second.
  driver::ChooseMenu(frame, "T");
  driver::WaitUntil([&] { return phx.FindWindow("#32768") != nullptr; }, 5000);
  driver::Shot::OfScreen().Save("exttool-tools-menu");
  driver::CloseMenus(frame);
  phx.WaitIdle();
  auto chooseTool = [&](int downs) {
    driver::ChooseMenu(frame, "T");
    driver::MenuKey(frame, VK_UP);
    driver::MenuKey(frame, VK_RETURN);
    for (int i = 0; i < downs; ++i) driver::MenuKey(frame, VK_DOWN);
    driver::MenuKey(frame, VK_RETURN);
  };

  // The photos themselves on the command line.
  chooseTool(0);  // ツール > 拡張機能 > テスト送信
  ASSERT_TRUE(driver::WaitUntil([&] { return Exists(record); }, 20000)) << driver::Shot::OfScreen().Save("tool-not-started");
  std::string expected = "\"" + tools + "\\TOOL.EXE\" /p";
  for (const std::string& name : names) expected += " \"" + photos + "\\" + name + "\"";
  ASSERT_TRUE(driver::WaitUntil([&] { return !Lines(record).empty(); }, 5000));
  EXPECT_EQ(expected, Lines(record)[0]);

  // Copies in the tool's work folder under TMP, named in a list file with their rotation.
  // The first tool's window takes the keyboard for a moment: the menu keys wait until it
  // has ended.
  ::DeleteFileA(record.c_str());
  EXPECT_TRUE(driver::WaitUntil([] { return !Running("TOOL.EXE"); }));
  phx.WaitIdle();
  chooseTool(1);  // ツール > 拡張機能 > 一覧ツール
  ASSERT_TRUE(driver::WaitUntil([&] { return Exists(record) && Exists(record + ".list"); }, 20000))
      << driver::Shot::OfScreen().Save("list-tool-not-started");
  const std::string workFolder = program.File("TMP\\一覧ツール");
  ASSERT_TRUE(driver::WaitUntil([&] { return !Lines(record).empty(); }, 5000));
  EXPECT_EQ("\"" + tools + "\\TOOL.EXE\"  \"" + workFolder + "\\list.txt\"", Lines(record)[0]);
  // The tool copies the list while it runs: the copy may still be on its way.
  driver::WaitUntil([&] { return Lines(record + ".list").size() >= 3; }, 5000);
  const std::vector<std::string> list = Lines(record + ".list");
  ASSERT_EQ(3u, list.size());
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(workFolder + "\\" + names[i] + " 0", list[i]);
    EXPECT_TRUE(Exists(workFolder + "\\" + names[i])) << names[i];
  }
  driver::Shot::OfWindow(frame).Save("exttool-after");
  // Each tool shows a window of its own for a moment after it has written its record: the
  // closing keys are for PHX, so they wait until the tools have ended.
  EXPECT_TRUE(driver::WaitUntil([] { return !Running("TOOL.EXE"); }));
  EXPECT_EQ(0u, phx.Close(frame));
  ::SetEnvironmentVariableA("CDWRITER_RECORD", nullptr);
}

}  // namespace
