// PHX.EXE as a process, started from a scratch copy of the program folder: its main
// window, the files it writes at exit, the hand-over from a second start, the start-up
// failure when "DOC" cannot be made, and the set-up run.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/PhxGroup.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "phx/imaging/PhxParts.h"
#include "platform/testing/ProgramDriver.h"
#include "platform/testing/SuiteTest.h"

namespace {

// A copy of the program and its library in a scratch folder.
class ProgramCopy {
 public:
  // The constructor copies both files before a test body runs. The folder holds no "DOC" at this
  // point, so the first normal start finds no catalog or settings from earlier tests.
  ProgramCopy() : dir_("prog") {
    for (const char* file : {"PHX.EXE", "RTXCOM3.DLL"}) {
      const std::string from = suitetest::ProgramFolder() + "\\" + file;
      EXPECT_TRUE(CopyFileA(from.c_str(), dir_.File(file).c_str(), FALSE)) << from;
    }
  }
  std::string Exe() const { return dir_.File("PHX.EXE"); }
  std::string File(const std::string& name) const { return dir_.File(name); }
  // Makes the folder and returns its full path. The result of CreateDirectoryA is not looked at,
  // so a folder that already exists is fine.
  std::string Folder(const std::string& name) const {
    CreateDirectoryA(dir_.File(name).c_str(), nullptr);
    return dir_.File(name);
  }
  // Points a PhxData in the test process at the same "DOC\PHX.QAK" the program uses. The tests
  // open it after the program has ended, because the catalog file is written at exit.
  CatalogFolders Catalog() const {
    CatalogFolders f;
    f.indexFolder = dir_.File("DOC") + "\\";
    f.catalogPath = f.indexFolder + "PHX.QAK";
    f.keepFileAtExit = true;  // the test only looks
    return f;
  }

 private:
  suitetest::TempFolder dir_;
};

// Carries the criteria into FindProc and the match back out through the LPARAM. It can live on the
// caller's stack because EnumWindows returns only after its last callback.
struct Search {
  DWORD pid;
  const char* cls;
  bool visibleOnly;
  HWND found;
};

// TRUE goes on to the next top-level window and FALSE stops at the first match. Stopping this way
// makes EnumWindows itself return FALSE, so the caller goes by "found" and not by that result.
BOOL CALLBACK FindProc(HWND w, LPARAM lp) {
  Search* s = reinterpret_cast<Search*>(lp);
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  if (pid != s->pid) return TRUE;
  char cls[64] = {};
  GetClassNameA(w, cls, sizeof cls);
  if (std::strcmp(cls, s->cls) != 0) return TRUE;
  if (s->visibleOnly && !IsWindowVisible(w)) return TRUE;
  s->found = w;
  return FALSE;
}

// Gives null when nothing matches. With visibleOnly false a hidden window counts too, which makes
// a null result the stronger statement: the process has no such window at all.
HWND FindWindowOf(DWORD pid, const char* cls, bool visibleOnly) {
  Search s{pid, cls, visibleOnly, nullptr};
  EnumWindows(FindProc, (LPARAM)&s);
  return s.found;
}

// The buffer starts zeroed, so a window without text gives an empty string; longer text is cut to
// 511 bytes.
std::string Text(HWND w) {
  char buf[512] = {};
  GetWindowTextA(w, buf, sizeof buf);
  return buf;
}

// The "|" after each text keeps neighbouring controls apart, so a search cannot match across the
// end of one and the start of the next.
BOOL CALLBACK CollectTexts(HWND w, LPARAM lp) {
  reinterpret_cast<std::string*>(lp)->append(Text(w)).append("|");
  return TRUE;
}

std::string ChildTexts(HWND w) {
  std::string all;
  EnumChildWindows(w, CollectTexts, (LPARAM)&all);
  return all;
}

// True for a folder as well as for a file, which lets the tests ask about "DOC" and about the
// files in it.
bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

TEST(PhxProgram, StartsShowsItsWindowAndKeepsItsPlacementAcrossRuns) {
  ProgramCopy program;
  ASSERT_FALSE(Exists(program.File("DOC")));
  {
    driver::Program phx(program.Exe(), "/nologo", "");
    ASSERT_TRUE(phx.Started());
    HWND frame = phx.WaitForWindow("ov:Phx32Class");
    ASSERT_NE(nullptr, frame);
    EXPECT_EQ("デジカメVelmora", Text(frame));
    EXPECT_TRUE(Exists(program.File("DOC"))) << "the database folder is made at start-up";
    EXPECT_NE(nullptr, GetDlgItem(frame, 100)) << "status bar";
    SetWindowPos(frame, nullptr, 40, 50, 640, 420, SWP_NOZORDER);
    // Gives the program time to deal with its new placement before the exit command arrives.
    Sleep(200);
    PostMessageA(frame, WM_COMMAND, 24310, 0);  // File > Exit
    EXPECT_EQ(0u, phx.WaitForExit());
  }
  const std::vector<unsigned char> prefs = suitetest::ReadAll(program.File("DOC\\PHX.PRF"));
  // An assertion rather than an expectation, because the reads at fixed offsets below need a
  // buffer of at least this size.
  ASSERT_GT(prefs.size(), 640u);
  EXPECT_EQ(0, std::memcmp(&prefs[0], "PHXPREF PHX   ", 14));
  int32_t placement[5];
  // Copied out with memcpy because the vector holds plain bytes. The five 32-bit values take up
  // bytes 128 to 147: a zero, then left, top, width and height as set above (40, 50, 640, 420).
  std::memcpy(placement, &prefs[128], sizeof placement);
  EXPECT_EQ(0, placement[0]);
  EXPECT_EQ(40, placement[1]);
  EXPECT_EQ(50, placement[2]);
  EXPECT_EQ(640, placement[3]);
  EXPECT_EQ(420, placement[4]);
  EXPECT_TRUE(Exists(program.File("DOC\\PHX.QAK"))) << "catalog file written at exit";

  // The next run opens where the last one closed.
  driver::Program again(program.Exe(), "/nologo", "");
  HWND frame = again.WaitForWindow("ov:Phx32Class");
  ASSERT_NE(nullptr, frame);
  RECT r;
  GetWindowRect(frame, &r);
  EXPECT_EQ(40, r.left);
  EXPECT_EQ(50, r.top);
  EXPECT_EQ(640, r.right - r.left);
  EXPECT_EQ(420, r.bottom - r.top);
  // This run ends through WM_CLOSE where the first used the menu command; both ways have to give
  // exit code 0.
  PostMessageA(frame, WM_CLOSE, 0, 0);
  EXPECT_EQ(0u, again.WaitForExit());
}

TEST(PhxProgram, ASecondStartHandsItsPathsToTheRunningCopyAndEnds) {
  ProgramCopy program;
  const std::string photos = program.Folder("写真");
  const std::string trip = program.Folder("旅行");
  // A parts library handed over becomes a parts album named after the file and its title.
  const std::string library = program.File("花束.dlb");
  ASSERT_TRUE(CreatePartsLibraryFile(library.c_str(), "季節の花"));
  {
    ImageRecord part;
    ClearImage(part);
    // AllocImage gets nothing but the record, so the size and depth have to be in place before the
    // call.
    part.width = 30;
    part.height = 20;
    part.bits = 24;
    AllocImage(part);
    ASSERT_EQ(0, AddPictureToPartsFile(library.c_str(), "桜", part));
    FreeImage(part);
  }
  driver::Program first(program.Exe(), "-nologo", "");
  HWND frame = first.WaitForWindow("ov:Phx32Class");
  // The window must be up before another copy starts, since the later starts are meant to meet a
  // running program.
  ASSERT_NE(nullptr, frame);
  {
    driver::Program bare(program.Exe(), "", "");
    EXPECT_EQ(0u, bare.WaitForExit()) << "without paths it only brings the window up";
    EXPECT_EQ(nullptr, FindWindowOf(bare.ProcessId(), "ov:Phx32Class", false));
  }
  {
    // An absolute path and one relative to the second copy's own start-up folder.
    const std::string base = program.File("");
    // The start-up folder is the scratch folder without its trailing backslash. The photo folder
    // is passed as a full path, while the other two arguments are bare names that lead to the
    // right place only from that folder.
    driver::Program second(program.Exe(), "/nologo \"" + photos + "\" 旅行 花束.dlb", base.substr(0, base.size() - 1));
    EXPECT_EQ(0u, second.WaitForExit());
  }
  EXPECT_TRUE(first.Running());
  PostMessageA(frame, WM_COMMAND, 24310, 0);
  // The catalog is read from disk below, so the first copy has to end and write it before PhxData
  // opens it.
  ASSERT_EQ(0u, first.WaitForExit());
  PhxData catalog(program.Catalog());
  EXPECT_NE(nullptr, catalog.FindAlbumByPath(photos.c_str()));
  EXPECT_NE(nullptr, catalog.FindAlbumByPath(trip.c_str()));
  PhxCategory* parts = catalog.FindAlbumByPath(library.c_str());
  ASSERT_NE(nullptr, parts);
  EXPECT_EQ(kPartsAlbum, parts->Kind());
  // The file's base name, " - " and the library's title: "花束.dlb" with the title "季節の花" gives "花束
  // - 季節の花".
  EXPECT_STREQ("花束 - 季節の花", parts->Name());
  parts->LoadItems();
  ASSERT_EQ(1, parts->Items().Count());
  EXPECT_STREQ("桜", parts->Items().First()->Record().name);
}

TEST(PhxProgram, WithoutADatabaseFolderItTellsSoAndEnds) {
  ProgramCopy program;
  // A plain file where the folder should be; then an empty program path.
  ASSERT_TRUE(suitetest::WriteAll(program.File("DOC"), "x", 1));
  // Null stands for the normal quoted program path, where the plain file "DOC" is in the way. The
  // second round passes "" as the program path, giving the command line "" /nologo, although the
  // same PHX.EXE is started.
  for (const char* first : {static_cast<const char*>(nullptr), "\"\""}) {
    const std::string path = first ? std::string(first) : "\"" + program.Exe() + "\"";
    driver::Program phx(program.Exe(), driver::Program::CommandLine{path + " /nologo"}, "");
    ASSERT_TRUE(phx.Started());
    // "#32770" is the window class Windows gives to dialogs, message boxes included.
    HWND box = phx.WaitForWindow("#32770");
    ASSERT_NE(nullptr, box) << (first ? "empty path" : "file named DOC");
    EXPECT_EQ("デジカメVelmora", Text(box));
    EXPECT_NE(std::string::npos, ChildTexts(box).find("データベースを作成するフォルダが見つからないため起動できません。"));
    EXPECT_EQ(nullptr, FindWindowOf(phx.ProcessId(), "ov:Phx32Class", false));
    // Posts what a click on OK would send. The box holds the process open until then, and the exit
    // code is 0 even though the start failed.
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(0u, phx.WaitForExit());
  }
  EXPECT_FALSE(Exists(program.File("DOC\\PHX.PRF")));
}

TEST(PhxProgram, SetupRunRegistersTheListedFoldersWithoutShowingAWindow) {
  ProgramCopy program;
  const std::string a = program.Folder("見本A");
  const std::string b = program.Folder("見本B");
  const std::string c = program.Folder("見本C");
  // The set-up file lies outside the program folder, so the run can find these entries only
  // through the path on its command line.
  suitetest::TempFolder elsewhere("ini");
  const std::string ini = elsewhere.File("SAMPLE.INI");
  WritePrivateProfileStringA("Folders", "Path0", a.c_str(), ini.c_str());
  WritePrivateProfileStringA("Folders", "Path1", b.c_str(), ini.c_str());
  WritePrivateProfileStringA("Folders", "Group1", "見本集", ini.c_str());
  {
    driver::Program phx(program.Exe(), "/setup \"" + ini + "\"", "");
    bool seen = false;
    // Looks every 20 ms until the process ends. It asks for visible windows because a hidden main
    // window is allowed in a set-up run.
    while (phx.Running()) {
      if (FindWindowOf(phx.ProcessId(), "ov:Phx32Class", true)) seen = true;
      Sleep(20);
    }
    EXPECT_EQ(0u, phx.WaitForExit());
    EXPECT_FALSE(seen) << "the main window stays hidden";
  }
  {
    PhxData catalog(program.Catalog());
    PhxCategory* first = catalog.FindAlbumByPath(a.c_str());
    ASSERT_NE(nullptr, first);
    EXPECT_STREQ("見本A", first->Name());
    EXPECT_EQ(1, first->Record().showState) << "the first album made opens maximised";
    PhxCategory* second = catalog.FindAlbumByPath(b.c_str());
    ASSERT_NE(nullptr, second);
    ASSERT_NE(nullptr, second->GetGroup());
    EXPECT_STREQ("見本集", second->GetGroup()->Name());
  }
  // "mi": the run keeps the catalog file as it was.
  const std::vector<unsigned char> before = suitetest::ReadAll(program.File("DOC\\PHX.QAK"));
  // Path0 now names the third folder in the program folder's own PHXSETUP.INI. The two runs below
  // name no file and so fall back to it.
  WritePrivateProfileStringA("Folders", "Path0", c.c_str(), program.File("PHXSETUP.INI").c_str());
  {
    driver::Program phx(program.Exe(), "-setup -mi", "");
    EXPECT_EQ(0u, phx.WaitForExit());
  }
  // Compared byte for byte with the copy read before the "-mi" run.
  EXPECT_TRUE(before == suitetest::ReadAll(program.File("DOC\\PHX.QAK")));
  // The program folder's own set-up file, without "mi".
  {
    driver::Program phx(program.Exe(), "/setup", "");
    EXPECT_EQ(0u, phx.WaitForExit());
  }
  PhxData catalog(program.Catalog());
  EXPECT_NE(nullptr, catalog.FindAlbumByPath(c.c_str()));
  // The album from the first set-up run is still there: a later run adds to the catalog and does
  // not replace it.
  EXPECT_NE(nullptr, catalog.FindAlbumByPath(a.c_str()));
}

}  // namespace

namespace {

// A missing control gives -1, so it cannot be mistaken for a collapsed area, whose height is 0.
int ChildHeight(HWND parent, int id) {
  HWND child = GetDlgItem(parent, id);
  if (!child) return -1;
  RECT r;
  GetWindowRect(child, &r);
  return r.bottom - r.top;
}

TEST(PhxProgram, BuiltInViewerAreaOpensClosesAndKeepsItsHeight) {
  ProgramCopy program;
  int opened = 0;
  {
    driver::Program phx(program.Exe(), "/nologo", "");
    ASSERT_TRUE(phx.Started());
    HWND frame = phx.WaitForWindow("ov:Phx32Class");
    ASSERT_NE(nullptr, frame);
    EXPECT_EQ(0, ChildHeight(frame, 777)) << "the viewer area starts collapsed";
    // Sent, not posted: SendMessageA returns after the window has handled the command, so the
    // height can be measured on the next line. The same command opens the area and closes it
    // again.
    SendMessageA(frame, WM_COMMAND, 10038, 0);
    opened = ChildHeight(frame, 777);
    EXPECT_GT(opened, 0);
    SendMessageA(frame, WM_COMMAND, 10038, 0);  // closes every viewer: the area collapses
    EXPECT_EQ(0, ChildHeight(frame, 777));
    SendMessageA(frame, WM_COMMAND, 10038, 0);
    EXPECT_EQ(opened, ChildHeight(frame, 777));
    // The area is left open here, so the saved height and the next run's start both reflect an
    // open viewer area.
    PostMessageA(frame, WM_COMMAND, 24310, 0);
    EXPECT_EQ(0u, phx.WaitForExit());
  }
  const std::vector<unsigned char> prefs = suitetest::ReadAll(program.File("DOC\\PHX.PRF"));
  ASSERT_GT(prefs.size(), 640u);
  int32_t height;
  // The height lies 110 bytes into the block that starts at 128, that is at byte 238. This is no
  // multiple of four, hence the memcpy.
  std::memcpy(&height, &prefs[128 + 110], 4);
  EXPECT_EQ(opened, height) << "the area's height is kept in the general settings";

  driver::Program again(program.Exe(), "/nologo", "");
  HWND frame = again.WaitForWindow("ov:Phx32Class");
  ASSERT_NE(nullptr, frame);
  EXPECT_EQ(opened, ChildHeight(frame, 777)) << "the next run opens the area as it was";
  PostMessageA(frame, WM_COMMAND, 24310, 0);
  EXPECT_EQ(0u, again.WaitForExit());
}

}  // namespace
