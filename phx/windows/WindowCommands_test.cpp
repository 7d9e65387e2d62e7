// The album window's commands driven through its WM_COMMAND and command-enable messages:
// a frame with the client layout and one album window over albums in a scratch catalog.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "phx/controls/ControlsTestSupport.h"
#include "phx/core/base/BackupFile.h"
#include "albumbase/PhxAppLink.h"
#include "phx/core/base/AlbumMessages.h"
#include "albumbase/PhxEnvironment.h"
#include "albumbase/PhxMessages.h"
#include "phx/core/base/PhxRetouchLink.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "phx/core/catalog/CatalogHooks.h"
#include "albumpicture/ImageRecord.h"
#include "phx/imaging/PhxParts.h"
#include "phx/windows/PhxClipData.h"
#include "phx/windows/PhxPane.h"
#include "phx/windows/PhxPasteLib.h"
#include "phx/windows/PhxWind.h"
#include "phx/windows/PhxWindCommands.h"
#include "phx/windows/WindowsTestSupport.h"
#include "platform/classlib/TEventHandler.h"
#include "platform/classlib/TFrameWindow.h"

namespace {

std::vector<std::string> gBoxes;
int gAnswer = IDYES;

int CaptureBox(HWND, const char* text, const char*, UINT) {
  gBoxes.push_back(text);
  return gAnswer;
}

HWND gMain = nullptr;
HWND MainWindow() { return gMain; }

struct Enabler : TCommandEnabler {
  explicit Enabler(UINT id) : TCommandEnabler(id) {}
  void Enable(bool on) override {
    TCommandEnabler::Enable(on);
    enabled = on;
  }
  void SetText(const char*) override {}
  void SetCheck(int) override {}
  bool enabled = false;
};

// The shell's file operation as the commands hand it over: recorded, the files deleted.
struct FileOperationRecord {
  UINT func = 0;
  FILEOP_FLAGS flags = 0;
  std::vector<std::string> files;
  int calls = 0;
};
FileOperationRecord gOperation;

int RecordFileOperation(SHFILEOPSTRUCTA* op) {
  ++gOperation.calls;
  gOperation.func = op->wFunc;
  gOperation.flags = op->fFlags;
  gOperation.files.clear();
  for (const char* p = op->pFrom; *p; p += std::strlen(p) + 1) {
    gOperation.files.push_back(p);
    DeleteFileA(p);
  }
  return 0;
}

bool gShift = false;
bool ShiftHeld() { return gShift; }

std::string ReadText(const std::string& path) {
  auto b = suitetest::ReadAll(path);
  return std::string(b.begin(), b.end());
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool WaitForFile(const std::string& path) {
  for (int i = 0; i < 500 && !Exists(path); ++i) Sleep(20);
  Sleep(50);
  return Exists(path);
}

void CloseRetouchWindows() {
  for (int i = 0; i < 250; ++i) {
    HWND w = FindRetouchWindow();
    if (!w) return;
    PostMessageA(w, WM_CLOSE, 0, 0);
    Sleep(20);
  }
}

std::string StandIn() { return suitetest::ProgramFolder() + "\\phxbase_retouch_standin.exe"; }

class ProgramAt {
 public:
  explicit ProgramAt(const std::string& path) {
    SetProgramFilePath(path.c_str());
    ForgetProgramPaths();
  }
  ~ProgramAt() {
    SetProgramFilePath(nullptr);
    ForgetProgramPaths();
  }
};

class WindowCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    ctltest::App();
    space = new PhxSpace(&place.catalog);
    frame = new TFrameWindow(nullptr, "枠", space);
    frame->Attr.W = 640;
    frame->Attr.H = 480;
    ASSERT_TRUE(frame->Create());
    gMain = frame->HWindow;
    link.title = "試験";
    link.mainWindow = MainWindow;
    SetAppLink(&link);
    InstallAlbumMessages();
    SetMessageBoxFunction(CaptureBox);
    gBoxes.clear();
    gAnswer = IDYES;
    gOperation = FileOperationRecord{};
    gShift = false;
    WindCommandHooks hooks;
    hooks.fileOperation = RecordFileOperation;
    hooks.shiftHeld = ShiftHeld;
    SetWindCommandHooks(&hooks);
  }
  void TearDown() override {
    SetWindCommandHooks(nullptr);
    SetMessageBoxFunction(nullptr);
    InstallMessageTable(nullptr);
    SetAppLink(nullptr);
    delete frame;
    gMain = nullptr;
  }

  PhxCategory* Folder(int count) {
    return place.FolderAlbum(count, 6, 4, [](int x, int y) { return uint32_t(0x102030 + x * 16 + y); });
  }
  // A reference album holding the given files.
  PhxCategory* Reference(const std::vector<std::string>& paths) {
    PhxCategory* album = place.catalog.NewReferenceAlbum();
    for (const std::string& p : paths) album->AddPicture(p.c_str());
    album->SaveItems();
    album->DeleteAllItems();
    return album;
  }
  PhxWind* Show(PhxCategory* album) { return space->ShowAlbum(album); }
  void Mark(PhxWind* w, std::set<int> marked) {
    for (int i = 0; i < w->Pane()->Count(); ++i) w->Pane()->Entry(i)->SetMarked(marked.count(i) != 0);
    w->Pane()->Reload();
  }
  bool Enabled(PhxWind* w, UINT id) {
    Enabler ce(id);
    SendMessageA(w->HWindow, WM_COMMAND_ENABLE, 0, reinterpret_cast<LPARAM>(&ce));
    return ce.enabled;
  }
  void Command(PhxWind* w, UINT id) { SendMessageA(w->HWindow, WM_COMMAND, id, 0); }
  std::vector<std::string> Names(PhxWind* w) {
    std::vector<std::string> out;
    for (int i = 0; i < w->Pane()->Count(); ++i) out.push_back(w->Pane()->Entry(i)->Record().name);
    return out;
  }
  std::vector<std::string> ReferencePaths(PhxCategory* album) {
    album->LoadItems();
    std::vector<std::string> out;
    for (PhxItemInfo* e = album->Items().First(); e; e = static_cast<PhxItemInfo*>(e->Next()))
      out.push_back(e->FullPath());
    album->DeleteAllItems();
    return out;
  }

  windowstest::AlbumPlace place;
  PhxSpace* space = nullptr;
  TFrameWindow* frame = nullptr;
  PhxAppLink link;
};

}  // namespace

// Which commands a window offers, by album kind and by what is marked.
TEST_F(WindowCommands, EnablersFollowTheKindAndTheMarks) {
  suitetest::TempFolder programs("合成");
  ASSERT_TRUE(CopyFileA(StandIn().c_str(), programs.File("Mosaro.EXE").c_str(), FALSE));
  ProgramAt program(programs.File("PHX.EXE"));
  PhxCategory* folder = Folder(3);
  const std::string first = folder->PathText() + "\\0.bmp";
  PhxCategory* reference = Reference({first, folder->PathText() + "\\1.bmp"});

  const std::vector<UINT> ids{24339, 24325, 10018, 10041, 10044, 10047, 10046, 10045, 10093, 10444, 10601,
                              10620, 10048, 10042, 10081, 10082, 10056, 10120, 16501, 16510};
  struct Row {
    PhxCategory* album;
    std::set<int> marked;
    std::set<UINT> enabled;
  };
  const std::set<UINT> single{24339, 24325, 10041, 10044, 10047, 10046, 10045, 10093, 10444, 10601, 10620, 10042,
                              10081, 10082};
  const std::vector<Row> rows{
      {folder, {}, {24339}},
      {folder, {1}, single},
      {folder, {0, 2}, {24339, 24325, 10041, 10046, 10045, 10444, 10042, 10081, 10082}},
      {reference, {}, {24339}},
      {reference, {0}, {24339, 24325, 10018, 10041, 10047, 10046, 10045, 10093, 10444, 10601, 10620, 10042, 10081, 10082}},
      {reference, {0, 1}, {24339, 24325, 10018, 10041, 10046, 10045, 10444, 10042, 10081, 10082}},
  };
  for (const Row& row : rows) {
    PhxWind* w = Show(row.album);
    ASSERT_NE(w, nullptr);
    Mark(w, row.marked);
    for (UINT id : ids)
      EXPECT_EQ(Enabled(w, id), row.enabled.count(id) != 0)
          << "kind " << row.album->Kind() << ", " << row.marked.size() << " marked, command " << id;
  }
  // Without the composition program 10444 stays off.
  DeleteFileA(programs.File("Mosaro.EXE").c_str());
  ForgetProgramPaths();
  PhxWind* w = Show(folder);
  Mark(w, {0});
  EXPECT_FALSE(Enabled(w, 10444));
}

// The delete question: one entry by name (cut past 50 bytes), all, or a count.
TEST_F(WindowCommands, DeleteQuestionTexts) {
  const std::string name60(60, 'n'), name50(50, 'f');
  struct Case {
    int kind, marked, shown;
    std::string name, expected;
  };
  const std::vector<Case> cases{
      {0, 1, 3, name60, "ファイル '" + std::string(47, 'n') + "...' を削除します。元に戻すことはできません。\nよろしいですか？"},
      {1, 1, 3, name50, "画像 '" + name50 + "' を削除します。元に戻すことはできません。\nよろしいですか？"},
      {2, 3, 3, "x", "すべての部品を削除します。元に戻すことはできません。\nよろしいですか？"},
      {0, 2, 3, "x", "これらの 2 個のファイルを削除します。元に戻すことはできません。\nよろしいですか？"},
  };
  for (const Case& c : cases) EXPECT_EQ(DeleteQuestionText(c.kind, c.marked, c.shown, c.name.c_str()), c.expected);
  // A double-byte character is never cut in half.
  const std::string wide = std::string(46, 'a') + "表表表";
  EXPECT_NE(DeleteQuestionText(0, 1, 2, wide.c_str()).find("'" + std::string(46, 'a') + "...'"), std::string::npos);
}

// Del in a folder album: the files go to the recycle bin and references stay; with Shift
// they go for good and the reference albums lose them. The program itself asks nothing.
TEST_F(WindowCommands, FolderDeleteToTheRecycleBinOrForGood) {
  PhxCategory* folder = Folder(3);
  const std::string p0 = folder->PathText() + "\\0.bmp", p1 = folder->PathText() + "\\1.bmp",
                    p2 = folder->PathText() + "\\2.bmp";
  PhxCategory* reference = Reference({p0, p1, p2});
  PhxWind* w = Show(folder);
  ASSERT_EQ(w->Pane()->Count(), 3);

  Mark(w, {0});
  Command(w, 24325);
  EXPECT_TRUE(gBoxes.empty());
  EXPECT_EQ(gOperation.func, static_cast<UINT>(FO_DELETE));
  EXPECT_EQ(gOperation.flags, FOF_SILENT | FOF_ALLOWUNDO);
  EXPECT_EQ(gOperation.files, std::vector<std::string>{p0});
  EXPECT_FALSE(Exists(p0));
  EXPECT_EQ(Names(w), (std::vector<std::string>{"1.bmp", "2.bmp"}));
  EXPECT_EQ(ReferencePaths(reference).size(), 3u);

  gShift = true;
  Mark(w, {1});
  Command(w, 24325);
  EXPECT_EQ(gOperation.flags, FOF_SILENT);
  EXPECT_FALSE(Exists(p2));
  EXPECT_EQ(Names(w), std::vector<std::string>{"1.bmp"});
  // Only the photo deleted for good leaves the reference album.
  EXPECT_EQ(ReferencePaths(reference), (std::vector<std::string>{p0, p1}));
}

// Del in a reference album asks nothing, keeps the files and can be undone.
TEST_F(WindowCommands, ReferenceDeleteKeepsFilesAndIsUndone) {
  PhxCategory* folder = Folder(3);
  const std::string p0 = folder->PathText() + "\\0.bmp", p1 = folder->PathText() + "\\1.bmp";
  PhxCategory* reference = Reference({p0, p1});
  PhxWind* w = Show(reference);
  ASSERT_EQ(w->Pane()->Count(), 2);
  Mark(w, {0});
  Command(w, 24325);
  EXPECT_TRUE(gBoxes.empty());
  EXPECT_EQ(gOperation.calls, 0);
  EXPECT_TRUE(Exists(p0));
  EXPECT_EQ(Names(w), std::vector<std::string>{"1.bmp"});
  ASSERT_TRUE(place.catalog.CanUndo());
  place.catalog.Undo();
  EXPECT_EQ(Names(w), (std::vector<std::string>{"0.bmp", "1.bmp"}));
  place.catalog.Redo();
  EXPECT_EQ(Names(w), std::vector<std::string>{"1.bmp"});
  // Closing the window finishes the edit before the entries are freed: it stays done.
  space->ShowAlbum(nullptr);
  EXPECT_FALSE(place.catalog.CanUndo());
  EXPECT_EQ(ReferencePaths(reference), std::vector<std::string>{p1});
}

// Ctrl+Del in a reference album: after the question the files go too, and the folder
// album's window beside it no longer shows them.
TEST_F(WindowCommands, DeleteWithFilesAsksAndDeletesTheFiles) {
  PhxCategory* folder = Folder(3);
  const std::string p0 = folder->PathText() + "\\0.bmp", p1 = folder->PathText() + "\\1.bmp";
  PhxCategory* reference = Reference({p0, p1});
  PhxWind* w = Show(reference);
  Mark(w, {1});
  gAnswer = IDNO;
  Command(w, 10018);
  ASSERT_EQ(gBoxes.size(), 1u);
  EXPECT_EQ(gBoxes[0], "画像 '1.bmp' を削除します。元に戻すことはできません。\nよろしいですか？");
  EXPECT_TRUE(Exists(p1));
  gAnswer = IDYES;
  Command(w, 10018);
  EXPECT_FALSE(Exists(p1));
  EXPECT_TRUE(Exists(p0));
  EXPECT_EQ(Names(w), std::vector<std::string>{"0.bmp"});
  EXPECT_FALSE(place.catalog.CanUndo());
}

// The composition program gets its path quoted and as the application name, so that a
// blank in its folder cannot start another program, and each photo quoted with its turn.
TEST_F(WindowCommands, CompositionLineQuotesTheProgramAndTheTurnedPhotos) {
  suitetest::TempFolder programs("合成");
  const std::string folderWithBlank = programs.File("a b");
  ASSERT_TRUE(CreateDirectoryA(folderWithBlank.c_str(), nullptr));
  const std::string mosaro = folderWithBlank + "\\Mosaro.EXE";
  ASSERT_TRUE(CopyFileA(StandIn().c_str(), mosaro.c_str(), FALSE));
  const std::string decoy = programs.File("a.exe");
  ASSERT_TRUE(CopyFileA(StandIn().c_str(), decoy.c_str(), FALSE));
  ProgramAt program(folderWithBlank + "\\PHX.EXE");

  PhxCategory* folder = Folder(3);
  PhxWind* w = Show(folder);
  w->Pane()->Entry(1)->Record().flags |= kRotateCounterClockwise;
  w->Pane()->Entry(2)->Record().flags |= kRotateClockwise;
  Mark(w, {0, 1, 2});
  Command(w, 10444);
  ASSERT_TRUE(WaitForFile(mosaro + ".cmdline"));
  const std::string p = folder->PathText() + "\\";
  EXPECT_EQ(ReadText(mosaro + ".cmdline"),
            "\"" + mosaro + "\" \"" + p + "0.bmp\" \"" + p + "1.bmp/90\" \"" + p + "2.bmp/270\"");
  EXPECT_FALSE(Exists(decoy + ".cmdline"));
  CloseRetouchWindows();
}

// Each image adjustment reaches the retouch program with its own action flag.
TEST_F(WindowCommands, AdjustmentsReachTheRetouchProgramWithTheirFlags) {
  suitetest::TempFolder programs("修整");
  const std::string rtx = programs.File("RTX.EXE");
  ASSERT_TRUE(CopyFileA(StandIn().c_str(), rtx.c_str(), FALSE));
  ProgramAt program(programs.File("PHX.EXE"));
  PhxCategory* folder = Folder(2);
  PhxWind* w = Show(folder);
  Mark(w, {1});
  const std::string path = folder->PathText() + "\\1.bmp";
  for (UINT id = 10601; id <= 10608; ++id) {
    DeleteFileA((rtx + ".cmdline").c_str());
    ASSERT_TRUE(Enabled(w, id)) << id;
    Command(w, id);
    ASSERT_TRUE(WaitForFile(rtx + ".cmdline")) << id;
    const unsigned flag = 1u << (id - 10601);
    EXPECT_EQ(ReadText(rtx + ".cmdline"),
              BuildRetouchCommandLine(rtx, nullptr, BuildRetouchArgument(path.c_str(), 0, flag).c_str()))
        << id;
    CloseRetouchWindows();
  }
  // Enter opens every marked photo as it is, in the retouch program as the preference asks;
  // a movie goes to the program associated with its type instead.
  struct EditorHooks : CatalogViewHooks {
    EditorHooks() { SetViewHooks(this); }
    ~EditorHooks() override { SetViewHooks(nullptr); }
    bool OpenPicturesInRetouchProgram() override { return true; }
    bool OpenWithAssociatedProgram(PhxItemInfo& entry) override {
      movies.push_back(entry.Record().name);
      return true;
    }
    std::vector<std::string> movies;
  } hooks;
  w->Pane()->Entry(1)->Record().fileTypeFlags |= XTND_KIND_VIDEO;
  Mark(w, {0, 1});
  DeleteFileA((rtx + ".cmdline").c_str());
  Command(w, 10041);
  ASSERT_TRUE(WaitForFile(rtx + ".cmdline"));
  EXPECT_EQ(ReadText(rtx + ".cmdline"), "\"" + rtx + "\" /nologo \"" + folder->PathText() + "\\0.bmp\"");
  EXPECT_EQ(hooks.movies, std::vector<std::string>{"1.bmp"});
  CloseRetouchWindows();
}

// The menu entries that change with the album and the marks.
TEST_F(WindowCommands, MenuEntriesFollowTheAlbum) {
  PhxCategory* folder = Folder(2);
  PhxCategory* reference = Reference({folder->PathText() + "\\0.bmp"});
  HMENU menu = CreatePopupMenu();
  AppendMenuA(menu, MF_STRING, 10048, "x");
  AppendMenuA(menu, MF_STRING, 24325, "y");
  auto text = [&](UINT id) {
    char buffer[128] = {};
    GetMenuStringA(menu, id, buffer, sizeof buffer, MF_BYCOMMAND);
    return std::string(buffer);
  };
  PhxWind* w = Show(folder);
  Mark(w, {0});
  UpdateEnterMenuItem(*w, menu);
  EXPECT_EQ(text(10041), "開く(&O)\tEnter");
  SetDeleteMenuText(*w, menu);
  EXPECT_EQ(text(24325), "画像削除(&D)\tDel");
  w = Show(reference);
  SetDeleteMenuText(*w, menu);
  EXPECT_EQ(text(24325), "アルバム抹消(&D)\tDel");
  DestroyMenu(menu);
}

namespace {

using windowstest::WallpaperGuard;

std::string gWindowsFolder;
std::string TestWindowsFolder() { return gWindowsFolder; }

std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> out;
  WIN32_FIND_DATAA f;
  HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &f);
  if (h == INVALID_HANDLE_VALUE) return out;
  do {
    if (std::strcmp(f.cFileName, ".") && std::strcmp(f.cFileName, "..")) out.push_back(f.cFileName);
  } while (FindNextFileA(h, &f));
  FindClose(h);
  return out;
}

}  // namespace

// The photo becomes "Orvanta Wallpaper.bmp" in the Windows folder and the desktop's
// wallpaper names it; the old file's backup goes once the desktop took the new one.
TEST_F(WindowCommands, WallpaperIsWrittenAndNamedByTheDesktop) {
  char windows[MAX_PATH] = {};
  ASSERT_GT(GetWindowsDirectoryA(windows, sizeof windows), 0u);
  const std::string path = std::string(windows) + "\\Orvanta Wallpaper.bmp";
  WallpaperGuard guard(path);
  suitetest::WriteAll(path, "old", 3);

  PhxCategory* folder = Folder(2);
  PhxWind* w = Show(folder);
  Mark(w, {1});
  ASSERT_TRUE(Enabled(w, 10093));
  Command(w, 10093);
  EXPECT_TRUE(gBoxes.empty());
  const std::vector<unsigned char> bmp = suitetest::ReadAll(path);
  ASSERT_GE(bmp.size(), 54u);
  EXPECT_EQ(bmp[0], 'B');
  EXPECT_EQ(bmp[1], 'M');
  EXPECT_EQ(catalogtest::Get(bmp, 18), 6);
  EXPECT_EQ(catalogtest::Get(bmp, 22), 4);
  char named[MAX_PATH] = {};
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETDESKWALLPAPER, sizeof named, named, 0));
  EXPECT_EQ(std::string(named), path);
  EXPECT_FALSE(Exists(BackupFile::BackupNameFor(path.c_str())));
  // The check outside Wine opens the file with ImageMagick.
  if (const char* samples = std::getenv("WCMDS_SAMPLES"))
    CopyFileA(path.c_str(), (std::string(samples) + "\\wallpaper.bmp").c_str(), FALSE);
}

// A Windows folder too long for the name: 12812 and nothing written. A picture that cannot
// be read: its failure shown and the old wallpaper file back in its place.
TEST_F(WindowCommands, WallpaperRefusesALongFolderAndRestoresAfterAFailure) {
  WindCommandHooks hooks;
  hooks.fileOperation = RecordFileOperation;
  hooks.shiftHeld = ShiftHeld;
  hooks.windowsFolder = TestWindowsFolder;
  SetWindCommandHooks(&hooks);
  suitetest::TempFolder scratch("壁紙");
  std::string deep = scratch.Path();
  while (deep.size() < 239) {
    deep += "\\" + std::string(std::min<size_t>(20, 239 - deep.size()), 'd');
    ASSERT_TRUE(CreateDirectoryA(deep.c_str(), nullptr)) << deep;
  }
  ASSERT_GE(deep.size() + 1 + std::strlen(kWallpaperFileName), 260u);
  gWindowsFolder = deep;

  PhxCategory* folder = Folder(2);
  PhxWind* w = Show(folder);
  Mark(w, {0});
  char before[MAX_PATH] = {};
  SystemParametersInfoA(SPI_GETDESKWALLPAPER, sizeof before, before, 0);
  Command(w, 10093);
  EXPECT_EQ(gBoxes, std::vector<std::string>{"ファイル名が長すぎます。"});
  EXPECT_TRUE(FilesIn(deep).empty());

  gBoxes.clear();
  gWindowsFolder = scratch.Path();
  const std::string path = scratch.File(kWallpaperFileName);
  suitetest::WriteAll(path, "old", 3);
  suitetest::WriteAll(folder->PathText() + "\\0.bmp", "BM broken", 9);
  Command(w, 10093);
  EXPECT_EQ(gBoxes.size(), 1u);
  EXPECT_EQ(ReadText(path), "old");
  EXPECT_FALSE(Exists(BackupFile::BackupNameFor(path.c_str())));
  char after[MAX_PATH] = {};
  SystemParametersInfoA(SPI_GETDESKWALLPAPER, sizeof after, after, 0);
  EXPECT_EQ(std::string(after), std::string(before));
}

namespace {

PhxClipData* gWindowClip = nullptr;

LRESULT CALLBACK ClipOwnerProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  switch (m) {
    case WM_RENDERFORMAT: gWindowClip->RenderFormat(static_cast<UINT>(wp)); return 0;
    case WM_RENDERALLFORMATS: gWindowClip->RenderAllFormats(); return 0;
    case WM_DESTROYCLIPBOARD: gWindowClip->Clear(); return 0;
  }
  return DefWindowProcA(w, m, wp, lp);
}

}  // namespace

// The copy command puts the single marked photo on the clipboard under its base name; the
// information command opens the information dialog over the marked photos.
TEST_F(WindowCommands, CopyAndInformationOfTheMarkedPhoto) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = ClipOwnerProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "WindowCommandsClipOwner";
  RegisterClassA(&wc);
  HWND owner = CreateWindowA(wc.lpszClassName, "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance, nullptr);
  PhxClipData clip;
  clip.SetOwner(owner);
  gWindowClip = &clip;

  PhxWind* w = Show(Folder(2));
  Mark(w, {1});
  Command(w, 10047);
  ASSERT_TRUE(OpenClipboard(nullptr));
  HANDLE native = GetClipboardData(clip.NativeFormat());
  ASSERT_NE(native, nullptr);
  const auto* block = static_cast<const uint8_t*>(GlobalLock(native));
  ClipPictureHead head;
  std::memcpy(&head, block, sizeof head);
  EXPECT_EQ(head.width, 6);
  EXPECT_EQ(head.height, 4);
  EXPECT_EQ(head.bits, 24);
  EXPECT_EQ(head.nameBytes, 2);
  EXPECT_STREQ(reinterpret_cast<const char*>(block) + 128 + head.pixelBytes + head.maskBytes, "1");
  GlobalUnlock(native);
  CloseClipboard();
  DestroyWindow(owner);
  gWindowClip = nullptr;

  std::string shown;
  EXPECT_TRUE(ctltest::WhileModal([&] { Command(w, 10045); },
                                  [&](HWND h) {
                                    shown = ctltest::WindowText(GetDlgItem(h, 10112));
                                    SendMessageA(h, WM_COMMAND, IDOK, 0);
                                  }));
  EXPECT_EQ(shown, "1.bmp");
}

// A program that entered itself as a paste target: it answers the query with `answer` and
// counts the pastes, noting whether the picture was on the clipboard by then.
LRESULT gTargetAnswer = 1;
int gPastes = 0;
bool gPicturePut = false, gPutBeforePaste = false;
LRESULT CALLBACK PasteTargetProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  static const UINT paste = RegisterWindowMessageA(kPasteMessageName);
  if (m != paste) return DefWindowProcA(w, m, wp, lp);
  if (wp == 1) {
    ++gPastes;
    gPutBeforePaste = gPicturePut;
  }
  return wp == 0 ? gTargetAnswer : 0;
}
bool RecordClipboardPicture(const ImageRecord&, HGLOBAL document, const char*) {
  if (document) GlobalFree(document);
  gPicturePut = true;
  return true;
}

// Enter on a part pastes it into the program whose window lies under the foreground: with
// none the command is off and says so (12806), a program that refuses is named (12809), one
// that accepts gets the picture on the clipboard and the paste request.
TEST_F(WindowCommands, APartIsPastedIntoTheProgramUnderTheForeground) {
  const std::string library = place.place.Folder("部品") + "\\花束.dlb";
  ASSERT_TRUE(CreatePartsLibraryFile(library.c_str(), "花束"));
  ImageRecord part;
  ClearImage(part);
  part.width = 8;
  part.height = 6;
  part.bits = 24;
  AllocImage(part);
  AddPictureToPartsFile(library.c_str(), "一", part);
  FreeImage(part);
  PhxWind* w = Show(place.catalog.NewPartsAlbum(library.c_str(), nullptr));
  ASSERT_NE(w, nullptr);
  Mark(w, {0});
  EXPECT_FALSE(Enabled(w, 10048));
  Command(w, 10048);
  ASSERT_EQ(gBoxes.size(), 1u);
  EXPECT_EQ(gBoxes[0], "Corvinaフォトレタッチが起動されていません。");

  RegDeleteTreeA(HKEY_LOCAL_MACHINE, kPasteTargetsKey);
  HKEY key = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, (std::string(kPasteTargetsKey) + "\\Paint").c_str(), 0,
                                           nullptr, 0, KEY_WRITE, nullptr, &key, nullptr));
  RegSetValueExA(key, "Name", 0, REG_SZ, (const BYTE*)"描画ソフト", (DWORD)strlen("描画ソフト") + 1);
  RegSetValueExA(key, "WndClassName", 0, REG_SZ, (const BYTE*)"PhxPasteStandIn", 16);
  RegCloseKey(key);
  auto lib = std::make_unique<PhxPasteLib>();
  RegDeleteTreeA(HKEY_LOCAL_MACHINE, kPasteTargetsKey);
  WNDCLASSA wc{};
  wc.lpfnWndProc = PasteTargetProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "PhxPasteStandIn";
  RegisterClassA(&wc);
  HWND target = CreateWindowA("PhxPasteStandIn", "描画", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                              nullptr, wc.hInstance, nullptr);
  ASSERT_NE(target, nullptr);
  SetForegroundWindow(target);
  EXPECT_TRUE(Enabled(w, 10048));

  gBoxes.clear();
  gTargetAnswer = 0;
  Command(w, 10048);
  ASSERT_EQ(gBoxes.size(), 1u);
  EXPECT_EQ(gBoxes[0], "描画ソフトに貼り付けることができません。");
  EXPECT_EQ(gPastes, 0);

  gBoxes.clear();
  gTargetAnswer = 1;
  ClipboardSink sink;
  sink.picture = RecordClipboardPicture;
  const ClipboardSink before = GetClipboardSink();
  SetClipboardSink(sink);
  SetForegroundWindow(target);
  Command(w, 10048);
  SetClipboardSink(before);
  EXPECT_TRUE(gBoxes.empty());
  EXPECT_EQ(gPastes, 1);
  EXPECT_TRUE(gPutBeforePaste);
  DestroyWindow(target);
}

// In a parts album the delete asks once, then takes the marked parts out of their library
// and out of the album; "no" keeps everything, and a library marked read-only is refused
// (12306) before anything is asked.
TEST_F(WindowCommands, PartsAlbumDeleteTakesThePartsOutOfTheirLibrary) {
  const std::string library = place.place.Folder("部品") + "\\花束.dlb";
  ASSERT_TRUE(CreatePartsLibraryFile(library.c_str(), "花束"));
  for (const char* name : {"一", "二", "三"}) {
    ImageRecord part;
    ClearImage(part);
    part.width = 8;
    part.height = 6;
    part.bits = 24;
    AllocImage(part);
    AddPictureToPartsFile(library.c_str(), name, part);
    FreeImage(part);
  }
  PhxCategory* parts = place.catalog.NewPartsAlbum(library.c_str(), nullptr);
  ASSERT_NE(parts, nullptr);
  PhxWind* w = Show(parts);
  ASSERT_EQ(Names(w), (std::vector<std::string>{"一", "二", "三"}));

  Mark(w, {1});
  gAnswer = IDNO;
  Command(w, 24325);
  ASSERT_EQ(gBoxes.size(), 1u);
  EXPECT_NE(gBoxes[0].find("二"), std::string::npos);
  EXPECT_EQ(PartsCountInFile(library.c_str()), 3);

  gBoxes.clear();
  gAnswer = IDYES;
  Mark(w, {1});
  Command(w, 24325);
  EXPECT_EQ(gBoxes.size(), 1u);
  EXPECT_EQ(PartsCountInFile(library.c_str()), 2);
  EXPECT_EQ(FindPartInFile(library.c_str(), "二"), -1);
  EXPECT_EQ(Names(w), (std::vector<std::string>{"一", "三"}));

  gBoxes.clear();
  SetFileAttributesA(library.c_str(), FILE_ATTRIBUTE_READONLY);
  Mark(w, {0});
  Command(w, 24325);
  SetFileAttributesA(library.c_str(), FILE_ATTRIBUTE_NORMAL);
  // refused before the question, with the library's own message
  ASSERT_EQ(gBoxes.size(), 1u);
  EXPECT_EQ(gBoxes[0], "この部品ファイルが書き込み禁止のため、削除できません。");
  EXPECT_EQ(PartsCountInFile(library.c_str()), 2);
  EXPECT_EQ(Names(w), (std::vector<std::string>{"一", "三"}));
}
