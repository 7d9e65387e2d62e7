// PHX.EXE registering a fixture tree through command 10057 and its dialog, driven from
// outside through its windows; the catalog and index files are read back afterwards.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "phx/dialogs/RegisterTestTree.h"
#include "platform/testing/ProgramDriver.h"
#include "platform/testing/SuiteTest.h"

namespace {

constexpr DWORD kWait = 30000;

struct Found {
  DWORD pid;
  const char* cls;
  const char* text;
  HWND window;
};

BOOL CALLBACK FindTopLevel(HWND w, LPARAM lp) {
  auto* f = reinterpret_cast<Found*>(lp);
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  if (pid != f->pid || !IsWindowVisible(w)) return TRUE;
  char cls[64] = {}, text[256] = {};
  GetClassNameA(w, cls, sizeof cls);
  GetWindowTextA(w, text, sizeof text);
  if (std::strcmp(cls, f->cls) != 0 || (f->text && std::strcmp(text, f->text) != 0)) return TRUE;
  f->window = w;
  return FALSE;
}

HWND WaitForTopLevel(DWORD pid, const char* cls, const char* text) {
  const DWORD end = GetTickCount() + kWait;
  do {
    Found f{pid, cls, text, nullptr};
    EnumWindows(FindTopLevel, (LPARAM)&f);
    if (f.window) return f.window;
    Sleep(50);
  } while ((LONG)(end - GetTickCount()) > 0);
  return nullptr;
}

// Asked of the window itself: the title the system keeps for another process's window is
// not an edit's or a status bar's text.
std::string Text(HWND w) {
  char buf[600] = {};
  DWORD_PTR unused = 0;
  SendMessageTimeoutA(w, WM_GETTEXT, sizeof buf, (LPARAM)buf, SMTO_NORMAL, 5000, &unused);
  return buf;
}

bool WaitFor(const std::function<bool()>& done, DWORD ms = kWait) {
  const DWORD end = GetTickCount() + ms;
  while (!done()) {
    if ((LONG)(end - GetTickCount()) <= 0) return done();
    Sleep(50);
  }
  return true;
}

// A copy of the program with its library and format plug-ins in a scratch folder.
class ProgramCopy {
 public:
  ProgramCopy() : dir_("prog") {
    for (const char* file : {"PHX.EXE", "RTXCOM3.DLL", "BITMAPCONV.XTD", "JPEGXTD.XTD"}) {
      const std::string from = suitetest::ProgramFolder() + "\\" + file;
      EXPECT_TRUE(CopyFileA(from.c_str(), dir_.File(file).c_str(), FALSE)) << from;
    }
  }
  std::string Exe() const { return dir_.File("PHX.EXE"); }
  std::string File(const std::string& name) const { return dir_.File(name); }
  CatalogFolders Catalog() const {
    CatalogFolders f;
    f.indexFolder = dir_.File("DOC") + "\\";
    f.catalogPath = f.indexFolder + "PHX.QAK";
    f.keepFileAtExit = true;
    return f;
  }

 private:
  suitetest::TempFolder dir_;
};

// Selects every item of another process's list view (the item record lives in that process).
void SelectAllItems(const driver::Program& p, HWND list) {
  LVITEMA state{};
  state.stateMask = state.state = LVIS_SELECTED;
  void* remote = VirtualAllocEx(p.Handle(), nullptr, sizeof state, MEM_COMMIT, PAGE_READWRITE);
  ASSERT_NE(remote, nullptr);
  WriteProcessMemory(p.Handle(), remote, &state, sizeof state, nullptr);
  SendMessageA(list, LVM_SETITEMSTATE, (WPARAM)-1, (LPARAM)remote);
  VirtualFreeEx(p.Handle(), remote, 0, MEM_RELEASE);
}

// PHX.EXE's registration dialog opened by command 10057, with its list and status bar.
struct RegistrationDialog {
  HWND frame = nullptr, dialog = nullptr, list = nullptr, bar = nullptr;

  void Open(const driver::Program& phx) {
    frame = WaitForTopLevel(phx.ProcessId(), "ov:Phx32Class", nullptr);
    ASSERT_NE(frame, nullptr);
    PostMessageA(frame, WM_COMMAND, 10057, 0);
    dialog = WaitForTopLevel(phx.ProcessId(), "#32770", "フォルダ・部品ファイルの登録");
    ASSERT_NE(dialog, nullptr);
    list = GetDlgItem(dialog, 13701);
    bar = FindWindowExA(dialog, nullptr, STATUSCLASSNAMEA, nullptr);
    ASSERT_NE(bar, nullptr);
  }
  // The folder typed into the field and searched, until the dialog says what it found.
  void Search(const std::string& folder) {
    SendMessageA(GetDlgItem(dialog, 13703), WM_SETTEXT, 0, (LPARAM)folder.c_str());
    PostMessageA(dialog, WM_COMMAND, 13705, 0);
    ASSERT_TRUE(WaitFor([&] { return Text(bar).find("見つかりました") != std::string::npos; })) << Text(bar);
  }
  // The end button, then the program closed: both windows go and the program ends well.
  void CloseWithTheProgram(driver::Program& phx) {
    PostMessageA(dialog, WM_COMMAND, 152, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog); }));
    EXPECT_TRUE(WaitFor([&] { return IsWindowEnabled(frame) != 0; }));
    PostMessageA(frame, WM_CLOSE, 0, 0);
    EXPECT_EQ(phx.WaitForExit(kWait), 0u);
  }
};

TEST(RegisterFoldersProgram, Command10057RegistersTheTreeAndTheNextStartReadsItBack) {
  ProgramCopy program;
  suitetest::TempFolder photos("撮影");
  regtest::FixtureTree tree(photos.File("写真ソ"));
  {
    driver::Program phx(program.Exe(), "/nologo", "");
    RegistrationDialog d;
    ASSERT_NO_FATAL_FAILURE(d.Open(phx));
    const HWND frame = d.frame, dialog = d.dialog, list = d.list, bar = d.bar;
    // The field starts at the program folder.
    std::string programFolder = program.File("");
    programFolder.pop_back();
    EXPECT_EQ(Text(GetDlgItem(dialog, 13703)), programFolder);
    EXPECT_FALSE(IsWindowEnabled(frame)) << "the main window waits while the dialog is open";

    ASSERT_NO_FATAL_FAILURE(d.Search(tree.root));
    EXPECT_EQ(Text(bar), "4個のフォルダ、1個の部品ファイルが見つかりました。");
    EXPECT_EQ(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), 5);

    SelectAllItems(phx, list);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, 13706)));
    PostMessageA(dialog, WM_COMMAND, 13706, 0);
    ASSERT_TRUE(WaitFor([&] { return Text(bar).find("登録しました") != std::string::npos; })) << Text(bar);
    EXPECT_EQ(Text(bar), "4個のフォルダ、1個の部品ファイルを登録しました。");
    ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(GetDlgItem(dialog, 152)) != 0; }));

    // A moment to look at the screen when asked (the album windows behind the dialog).
    if (const char* pause = std::getenv("SUITE_LOOK_PAUSE_MS")) Sleep((DWORD)std::atoi(pause));
    ASSERT_NO_FATAL_FAILURE(d.CloseWithTheProgram(phx));
  }
  // The catalog and the index files of the new albums read back.
  PhxData catalog(program.Catalog());
  const struct { std::string path; int photos; } albums[] = {
      {tree.root + "\\一月", 3}, {tree.root + "\\二月", 2}, {tree.root + "\\表三月", 1}, {tree.root, 1}};
  for (const auto& a : albums) {
    PhxCategory* album = catalog.FindAlbumByPath(a.path.c_str());
    ASSERT_NE(album, nullptr) << a.path;
    EXPECT_TRUE(album->IsShown());
    album->LoadItems();
    EXPECT_EQ(album->Items().Count(), a.photos) << a.path;
  }
}

// Two thousand photos in forty folders; the user stops the registration while the
// twentieth folder is being registered. The folders registered by then (the twentieth and
// any the stop reached only after it) stay registered whole, all fifty photos each in index
// files that read back after the program ended, as many as the dialog says; the folders
// after them are not registered at all.
TEST(RegisterFoldersProgram, StoppingALongRegistrationHalfWayKeepsWhatWasRegisteredWhole) {
  constexpr int kFolders = 40, kPhotosEach = 50, kStopAt = 20;
  ProgramCopy program;
  suitetest::TempFolder photos("長い登録");
  const std::string root = photos.File("写真");
  CreateDirectoryA(root.c_str(), nullptr);
  const std::string jpeg = suitetest::SourcePath("phx/imaging/testdata/camera6.jpg");
  auto folderName = [](int f) { return std::string(f < 10 ? "F0" : "F") + std::to_string(f); };
  for (int f = 0; f < kFolders; ++f) {
    const std::string folder = root + "\\" + folderName(f);
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr)) << folder;
    for (int i = 0; i < kPhotosEach; ++i)
      ASSERT_TRUE(CopyFileA(jpeg.c_str(), (folder + "\\P" + std::to_string(1000 + i) + ".JPG").c_str(), FALSE));
  }
  std::vector<std::string> order;  // the folders' paths in the list's order, which registration follows
  int registered = 0;
  {
    driver::Program phx(program.Exe(), "/nologo", "");
    RegistrationDialog d;
    ASSERT_NO_FATAL_FAILURE(d.Open(phx));
    const HWND dialog = d.dialog, list = d.list, bar = d.bar;
    ASSERT_NO_FATAL_FAILURE(d.Search(root));
    ASSERT_EQ(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), kFolders);
    for (const std::string& name : driver::ListViewItems(list)) order.push_back(root + "\\" + name);
    ASSERT_EQ(order.size(), static_cast<size_t>(kFolders));
    SelectAllItems(phx, list);
    driver::ClickButton(dialog, 13706);
    // The user waits for the twentieth folder and presses 登録中止 while it is registered.
    const std::string stopAt = order[kStopAt - 1] + "を登録中...";
    ASSERT_TRUE(WaitFor([&] { return Text(bar) == stopAt; }, 300000)) << Text(bar);
    ASSERT_TRUE(IsWindowVisible(GetDlgItem(dialog, 13708)));
    driver::ClickButton(dialog, 13708);
    ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(GetDlgItem(dialog, 152)) != 0; }, 300000)) << Text(bar);
    const std::string said = Text(bar);
    const size_t number = said.find("個のフォルダを登録しました。");
    ASSERT_NE(number, std::string::npos) << said;
    registered = std::atoi(said.substr(0, number).c_str());
    EXPECT_GE(registered, kStopAt) << "the folder being registered when the user stopped is finished";
    EXPECT_LT(registered, kFolders) << "the registration went on to the end";
    ASSERT_NO_FATAL_FAILURE(d.CloseWithTheProgram(phx));
  }
  PhxData catalog(program.Catalog());
  for (int f = 0; f < kFolders; ++f) {
    const std::string& folder = order[static_cast<size_t>(f)];
    PhxCategory* album = catalog.FindAlbumByPath(folder.c_str());
    if (f >= registered) {
      EXPECT_EQ(album, nullptr) << folder << " was registered after the user stopped";
      continue;
    }
    ASSERT_NE(album, nullptr) << folder;
    album->LoadItems();
    ASSERT_EQ(album->Items().Count(), kPhotosEach) << folder;
    // Every thumbnail comes from the index file: the photos are gone, so none can be made
    // again from its picture.
    for (int i = 0; i < kPhotosEach; ++i)
      DeleteFileA((folder + "\\P" + std::to_string(1000 + i) + ".JPG").c_str());
    std::set<std::string> names;
    for (PhxItemInfo* e = album->Items().First(); e; e = static_cast<PhxItemInfo*>(e->Next())) {
      names.insert(e->Record().name);
      e->EnsureThumbnail();
      EXPECT_FALSE(e->Record().flags & kItemNoThumbnail) << folder << " " << e->Record().name;
      EXPECT_GT(e->Thumbnail().width, 0) << folder << " " << e->Record().name;
    }
    EXPECT_EQ(names.size(), static_cast<size_t>(kPhotosEach)) << folder;
    EXPECT_EQ(*names.begin(), "P1000.JPG") << folder;
    EXPECT_EQ(*names.rbegin(), "P1049.JPG") << folder;
  }
}

}  // namespace
