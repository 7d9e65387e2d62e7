#include "rtx/files/ImageFileDialogs.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/classlib/TXOwl.h"
#include "platform/testing/SuiteTest.h"
#include "rtx/core/RecentLists.h"
#include "rtx/core/RtxFolders.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/ProgramHelpFile.h"
#include "rtx/files/AlbumFolders.h"
#include "rtx/files/FormatHost.h"
#include "rtx/files/QrpFile.h"
#include "rtxcom3/rtxcom3.h"

namespace {

TEST(ImageFileCore, TypeChangeReplacesTheExtensionInLowerCase) {
  struct Case {
    const char* name;
    const char* extension;
    const char* expected;
  } cases[] = {
      {"IMAGE.BMP", ".GIF", "IMAGE.gif"},
      {"IMAGE", ".GIF", "IMAGE.gif"},
      {"a.b.c", "JPG", "a.b.jpg"},
      {"C:\\dir.x\\name", ".PNG", "C:\\dir.x\\name.png"},
      {"\x95\x5C.BMP", ".GIF", "\x95\x5C.gif"},   // a trail byte 0x5C is no separator
      {"\x95\x5C", ".QRP", "\x95\x5C.qrp"},
      {"IMAGE.BMP", "", "IMAGE.BMP"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.expected, NameWithTypeExtension(c.name, c.extension)) << c.name;
}

TEST(ImageFileCore, ANameNeedsAnExtension) {
  EXPECT_TRUE(NameHasExtension("IMAGE.BMP"));
  EXPECT_TRUE(NameHasExtension("C:\\a\\b.q"));
  EXPECT_FALSE(NameHasExtension("IMAGE"));
  EXPECT_FALSE(NameHasExtension("IMAGE."));
  EXPECT_FALSE(NameHasExtension("C:\\a.b\\IMAGE"));
  EXPECT_FALSE(NameHasExtension(""));
}

TEST(ImageFileCore, PreviewIsReducedWithoutEnlargingAndCentred) {
  struct Case {
    uint32_t w, h;
    int32_t cw, ch;
    bool fits;
    int32_t pw, ph, x, y;
  } cases[] = {
      {50, 30, 100, 80, true, 50, 30, 25, 25},     // smaller than the pane: own size
      {94, 74, 100, 80, true, 94, 74, 3, 3},       // exactly the box less 2
      {940, 740, 100, 80, true, 94, 74, 3, 3},     // n = 100
      {950, 740, 100, 80, true, 94, 73, 3, 3},     // n = 99
      {2000, 10, 100, 80, true, 94, 1, 3, 39},     // a side at least 1 pixel
      {50, 30, 6, 6, false, 0, 0, 0, 0},           // no room
      {0, 30, 100, 80, false, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    PreviewPlacement p = PlacePreview(c.w, c.h, c.cw, c.ch);
    EXPECT_EQ(c.fits, p.fits) << c.w << "x" << c.h;
    if (!c.fits) continue;
    EXPECT_EQ(c.pw, p.width) << c.w << "x" << c.h;
    EXPECT_EQ(c.ph, p.height) << c.w << "x" << c.h;
    EXPECT_EQ(c.x, p.x) << c.w << "x" << c.h;
    EXPECT_EQ(c.y, p.y) << c.w << "x" << c.h;
  }
}

TEST(ImageFileCore, PreviewLoadsOnlyWhereTheSelectionRests) {
  PreviewSchedule s;
  EXPECT_TRUE(s.SetFile("A.BMP", 1000));
  EXPECT_FALSE(s.TakeDue(1699));
  EXPECT_TRUE(s.TakeDue(1700));
  EXPECT_FALSE(s.TakeDue(1800));           // once
  EXPECT_FALSE(s.SetFile("A.BMP", 1900));  // selected again: nothing
  EXPECT_FALSE(s.TakeDue(3000));
  EXPECT_TRUE(s.SetFile("B.BMP", 2000));   // passed quickly
  EXPECT_TRUE(s.SetFile("C.BMP", 2300));
  EXPECT_FALSE(s.TakeDue(2800));
  EXPECT_TRUE(s.TakeDue(3000));
  EXPECT_EQ("C.BMP", s.Path());
  EXPECT_TRUE(s.SetFile(nullptr, 3100));
  EXPECT_FALSE(s.TakeDue(5000));           // no file, no load
}

// ---- the save dialog, driven through its messages while it runs ----

// What the help viewer was asked: the window's control id, the command, the file's name
// and, for pop-up help, the first pair of the control-to-topic table.
std::vector<std::string> gHelpCalls;
BOOL WINAPI RecordHelp(HWND window, LPCSTR file, UINT command, ULONG_PTR data) {
  std::string call = std::to_string(::GetDlgCtrlID(window)) + " " + std::to_string(command) + " " +
                     sjis::FileNameOf(file);
  if (command == HELP_WM_HELP) {
    const DWORD* table = (const DWORD*)data;
    call += " table " + std::to_string(table[0]) + "," + std::to_string(table[1]);
  }
  gHelpCalls.push_back(call);
  return TRUE;
}

void SendHelp(HWND dialog, int control, int contextType) {
  HELPINFO info{};
  info.cbSize = sizeof info;
  info.iContextType = contextType;
  info.iCtrlId = control;
  info.hItemHandle = ::GetDlgItem(dialog, control);
  ::SendMessageA(dialog, WM_HELP, 0, (LPARAM)&info);
}

// A help file in a folder of its own beside a stand-in viewer that records the calls.
struct RecordedHelp {
  RecordedHelp() {
    FILE* f = std::fopen(folder.File("RTX.HLP").c_str(), "wb");
    if (f) std::fclose(f);
    LoadProgramHelpName(::GetModuleHandleA(nullptr));
    SetHelpViewer(RecordHelp, (folder.Path() + "\\").c_str());
    gHelpCalls.clear();
  }
  ~RecordedHelp() { SetHelpViewer(nullptr, nullptr); }
  suitetest::TempFolder folder{"help"};
};

struct SaveRun {
  GetSaveImageFileNew* dialog = nullptr;
  int step = 0;
  std::string afterTypeChange;
  std::vector<std::string> boxes;
  bool stillOpenAfterBadName = false;
};
SaveRun* gRun = nullptr;

int RecordBox(HWND, const char* text, const char*, UINT) {
  gRun->boxes.push_back(text);
  return IDOK;
}

void CALLBACK DriveSave(HWND, UINT, UINT_PTR, DWORD) {
  SaveRun& run = *gRun;
  if (!run.dialog->HWindow) return;
  HWND common = run.dialog->GetCommonDialogHandle();
  char typedName[MAX_PATH] = {};
  switch (run.step++) {
    case 0: {
      HWND types = ::GetDlgItem(common, cmb1);
      ::SendMessageA(types, CB_SETCURSEL, 1, 0);
      // What a choice in the list sends (the platform's dialog reacts to the second).
      ::SendMessageA(common, WM_COMMAND, MAKEWPARAM(cmb1, CBN_SELCHANGE), (LPARAM)types);
      ::SendMessageA(common, WM_COMMAND, MAKEWPARAM(cmb1, CBN_SELENDOK), (LPARAM)types);
      ::SendMessageA(common, CDM_GETSPEC, sizeof typedName, (LPARAM)typedName);
      run.afterTypeChange = typedName;
      SendHelp(run.dialog->HWindow, IDC_IMGDLG_TITLE_EDIT, HELPINFO_WINDOW);
      break;
    }
    case 1:
      ::SendMessageA(common, CDM_SETCONTROLTEXT, edt1, (LPARAM) "NOEXT");
      ::SendMessageA(common, CDM_SETCONTROLTEXT, cmb13, (LPARAM) "NOEXT");
      ::PostMessageA(common, WM_COMMAND, IDOK, 0);
      break;
    case 2:
      run.stillOpenAfterBadName = ::IsWindow(common) != 0;
      ::PostMessageA(common, WM_COMMAND, IDCANCEL, 0);
      break;
    default: break;
  }
}

TEST(ImageSaveDialog, TypeChangeKeepsTheNameInStepAndANameWithoutExtensionIsRefused) {
  char tempDir[MAX_PATH];
  ::GetTempPathA(sizeof tempDir, tempDir);
  TOpenSaveDialog::TData data(OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, "BMP|*.BMP|GIF|*.GIF|",
                              nullptr, tempDir, nullptr, MAX_PATH, 1);
  std::strcpy(data.FileName, "IMAGE.BMP");
  char title[64] = "見出し";
  SaveRun run;
  gRun = &run;
  TMessageBoxHook old = SetClasslibMessageBoxHook(RecordBox);
  int result;
  {
    RecordedHelp help;
    GetSaveImageFileNew dialog(nullptr, data, title, nullptr);
    run.dialog = &dialog;
    UINT_PTR timer = ::SetTimer(nullptr, 0, 300, DriveSave);
    result = dialog.Execute();
    ::KillTimer(nullptr, timer);
  }
  // F1 on the title field asks for its pop-up help; the dialog's end closes the help.
  const std::vector<std::string> helpCalls = {
      std::to_string(IDC_IMGDLG_TITLE_EDIT) + " 12 RTX.HLP table 0,0", "0 2 RTX.HLP>PROC1"};
  EXPECT_EQ(helpCalls, gHelpCalls);
  SetClasslibMessageBoxHook(old);
  gRun = nullptr;
  EXPECT_EQ(IDCANCEL, result) << data.FileName << " err " << data.Error << " steps " << run.step;
  EXPECT_EQ("IMAGE.gif", run.afterTypeChange);
  ASSERT_EQ(1u, run.boxes.size());
  EXPECT_EQ("NOEXT\nこのファイル名は無効です。", run.boxes[0]);
  EXPECT_TRUE(run.stillOpenAfterBadName);
  EXPECT_STREQ("見出し", title);   // the title comes back from the edit
}

// ---- the open dialog: file information and the deferred preview ----

uint32_t gNow = 0;
uint32_t TestClock() { return gNow; }

bool WriteQrp(const std::string& path, int w, int h) {
  int32_t rowBytes = (w * 3 + 3) & ~3;
  std::vector<unsigned char> plane(size_t(rowBytes) * h, 0x80);
  Colorpctldef record = {};
  record.bits = 24;
  record.width = uint32_t(w);
  record.height = uint32_t(h);
  record.rowBytes = rowBytes;
  record.planeSize = uint32_t(plane.size());
  record.pixels = plane.data();
  PalletDef palette[PALLET_ENTRIES] = {};
  return SaveImageFile(path.c_str(), "見出しの例", &record, palette) != 0;
}

// The open dialog on the folder with the preview switched on and the test's clock, driven
// by drive every 250 ms (run.dialog names the dialog meanwhile); its answer. The help the
// dialog asked for is left in gHelpCalls.
template <typename Run>
int RunOpenDialog(const std::string& folder, Run& run, TIMERPROC drive) {
  FileOpenFlags.Set(4);
  SetPreviewClock(TestClock);
  const std::string filter = OpenDialogFilter();
  TOpenSaveDialog::TData data(OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, filter.c_str(), nullptr,
                              folder.c_str(), "QRP", MAX_PATH, 1);
  int result;
  {
    RecordedHelp help;
    GetOpenImageFileNew dialog(nullptr, data, nullptr, nullptr);
    run.dialog = &dialog;
    UINT_PTR timer = ::SetTimer(nullptr, 0, 250, drive);
    result = dialog.Execute();
    ::KillTimer(nullptr, timer);
  }
  SetPreviewClock(nullptr);
  return result;
}

struct OpenRun {
  GetOpenImageFileNew* dialog = nullptr;
  std::string big, small, broken;
  int step = 0;
  std::vector<std::string> log;
};
OpenRun* gOpen = nullptr;

void Select(GetOpenImageFileNew& d, const std::string& fullPath) {
  HWND common = d.GetCommonDialogHandle();
  const std::string path = sjis::FileNameOf(fullPath.c_str());  // the list shows names
  ::SendMessageA(common, CDM_SETCONTROLTEXT, edt1, (LPARAM)path.c_str());
  ::SendMessageA(common, CDM_SETCONTROLTEXT, cmb13, (LPARAM)path.c_str());
  OFNOTIFYA n{};
  n.hdr.hwndFrom = common;
  n.hdr.code = CDN_SELCHANGE;
  ::SendMessageA(d.HWindow, WM_NOTIFY, 0, (LPARAM)&n);
}

std::string Item(HWND dialog, int id) {
  char text[256] = {};
  ::GetDlgItemTextA(dialog, id, text, sizeof text);
  return std::string(::IsWindowVisible(::GetDlgItem(dialog, id)) ? "+" : "-") + text;
}

// How often the pane loaded a preview, and the size of the one it shows.
std::string Loaded(const Thumbnail& pane) {
  return std::to_string(pane.LoadCount()) + " " + std::to_string(pane.Image().width) + "x" +
         std::to_string(pane.Image().height);
}

void CALLBACK DriveOpen(HWND, UINT, UINT_PTR, DWORD) {
  OpenRun& run = *gOpen;
  GetOpenImageFileNew& d = *run.dialog;
  if (!d.HWindow) return;
  Thumbnail& pane = *d.Preview();
  HWND h = d.HWindow;
  switch (run.step++) {
    case 0:
      run.log.push_back("hidden " + Item(h, IDC_IMGDLG_SIZE));
      gNow = 1000;
      Select(d, run.big);  // information at once, the preview after the rest
      run.log.push_back(Item(h, IDC_IMGDLG_TITLE) + "|" + Item(h, IDC_IMGDLG_SIZE) + "|" +
                        Item(h, IDC_IMGDLG_COLOURS) + "|" + Item(h, IDC_IMGDLG_RESOLUTION));
      break;
    case 1:
      gNow = 1699;  // not yet
      run.log.push_back("at 699: " + std::to_string(pane.LoadCount()));
      gNow = 1700;
      break;
    case 2:
      run.log.push_back("at 700: " + Loaded(pane));
      Select(d, run.big);  // selected again: nothing
      gNow = 5000;
      break;
    case 3:
      run.log.push_back("again: " + std::to_string(pane.LoadCount()));
      gNow = 6000;
      Select(d, run.small);  // passed quickly
      gNow = 6300;
      Select(d, run.broken);  // unreadable: no values, no preview
      run.log.push_back("broken " + Item(h, IDC_IMGDLG_SIZE) + " " + d.ShownPath());
      gNow = 9000;
      break;
    case 4:
      run.log.push_back("after broken: " + std::to_string(pane.LoadCount()));
      Select(d, run.small);
      ::CheckDlgButton(h, IDC_IMGDLG_PREVIEW_CHECK, BST_UNCHECKED);
      ::SendMessageA(h, WM_COMMAND, IDC_IMGDLG_PREVIEW_CHECK, 0);
      run.log.push_back("off bit " + std::to_string(FileOpenFlags.Get() & 4));
      ::CheckDlgButton(h, IDC_IMGDLG_PREVIEW_CHECK, BST_CHECKED);
      ::SendMessageA(h, WM_COMMAND, IDC_IMGDLG_PREVIEW_CHECK, 0);  // loads at once
      run.log.push_back("on: " + Loaded(pane) + " at " +
                        std::to_string(pane.ImageX()) + "," + std::to_string(pane.ImageY()) +
                        " bit " + std::to_string(FileOpenFlags.Get() & 4));
      ::PostMessageA(d.GetCommonDialogHandle(), WM_COMMAND, IDCANCEL, 0);
      break;
    default: break;
  }
}

// Both filter strings whole, from the program's own file and the format plug-ins beside
// the program: the open filter's first entry lists every extension as the converters give
// them, then one entry a converter (extensions upper-cased in the name); the save filter
// has one entry an extension of each converter that writes. The plug-ins join in the order
// the folder lists them, so the entries after the program's own are compared as a set.
std::vector<std::string> FilterPairs(const std::string& filter) {
  std::vector<std::string> parts;
  size_t at = 0;
  for (size_t bar; (bar = filter.find('|', at)) != std::string::npos; at = bar + 1) parts.push_back(filter.substr(at, bar - at));
  EXPECT_EQ(filter.size(), at) << "the string ends with its last bar";
  std::vector<std::string> pairs;
  for (size_t i = 0; i + 1 < parts.size(); i += 2) pairs.push_back(parts[i] + "|" + parts[i + 1] + "|");
  EXPECT_EQ(0u, parts.size() % 2) << filter;
  return pairs;
}

TEST(ConverterFilters, BothFilterStringsWhole) {
  CreateConverterList(::GetModuleHandleA(nullptr));
  const std::vector<std::string> open = FilterPairs(OpenDialogFilter());
  ASSERT_EQ(6u, open.size()) << OpenDialogFilter();
  ASSERT_EQ(0u, open[0].find("全種類|*.QRP;*"));
  std::vector<std::string> all;
  {
    const std::string list = open[0].substr(std::strlen("全種類|"), open[0].size() - std::strlen("全種類|") - 1);
    for (size_t at = 0, semi; at <= list.size(); at = semi + 1) {
      semi = list.find(';', at);
      if (semi == std::string::npos) semi = list.size();
      all.push_back(list.substr(at, semi - at));
    }
  }
  std::sort(all.begin(), all.end());
  EXPECT_EQ((std::vector<std::string>{"*.BMP", "*.GIF", "*.JPE", "*.JPEG", "*.JPG", "*.PNG", "*.QRP"}), all) << open[0];
  EXPECT_EQ("Corvinaﾌｫﾄﾚﾀｯﾁ標準ﾌｧｲﾙ (*.QRP)|*.QRP|", open[1]);
  std::vector<std::string> plugins(open.begin() + 2, open.end());
  std::sort(plugins.begin(), plugins.end());
  EXPECT_EQ((std::vector<std::string>{"BMPﾌｧｲﾙ (*.BMP)|*.BMP|", "GIF ﾌｧｲﾙ (*.GIF)|*.GIF|",
                                      "JPEGﾌｧｲﾙ (*.JPG;*.JPEG;*.JPE)|*.JPG;*.JPEG;*.JPE|", "PNGﾌｧｲﾙ (*.PNG)|*.PNG|"}),
            plugins);
  std::vector<std::string> save = FilterPairs(SaveDialogFilter());
  ASSERT_FALSE(save.empty());
  EXPECT_EQ("Corvinaﾌｫﾄﾚﾀｯﾁ標準ﾌｧｲﾙ (*.QRP)|*.QRP|", save[0]);
  save.erase(save.begin());
  std::sort(save.begin(), save.end());
  EXPECT_EQ((std::vector<std::string>{"BMPﾌｧｲﾙ (*.BMP)|*.BMP|", "GIF ﾌｧｲﾙ (*.GIF)|*.GIF|", "JPEGﾌｧｲﾙ (*.JPE)|*.JPE|",
                                      "JPEGﾌｧｲﾙ (*.JPEG)|*.JPEG|", "JPEGﾌｧｲﾙ (*.JPG)|*.JPG|", "PNGﾌｧｲﾙ (*.PNG)|*.PNG|"}),
            save);
  DestroyConverterList();
}

TEST(ImageOpenDialog, InformationAtOncePreviewAfterTheSelectionRests) {
  CreateConverterList(::GetModuleHandleA(nullptr));
  suitetest::TempFolder folder("開く");
  OpenRun run;
  run.big = folder.File("大.qrp");
  run.small = folder.File("小.qrp");
  run.broken = folder.File("壊れ.qrp");
  ASSERT_TRUE(WriteQrp(run.big, 400, 300));
  ASSERT_TRUE(WriteQrp(run.small, 20, 10));
  ASSERT_TRUE(suitetest::WriteAll(run.broken, "qrp", 3));
  gOpen = &run;
  const int result = RunOpenDialog(folder.Path(), run, DriveOpen);
  EXPECT_EQ(std::vector<std::string>{"0 2 RTX.HLP>PROC1"}, gHelpCalls);  // its end closes the help
  gOpen = nullptr;
  DestroyConverterList();
  EXPECT_EQ(IDCANCEL, result);
  std::vector<std::string> expected = {
      "hidden -%d x %d ﾄﾞｯﾄ",
      "+見出しの例|+400 x 300 ﾄﾞｯﾄ|+ﾌﾙｶﾗｰ|+180 x 180 dpi",
      "at 699: 0",
      "at 700: 1 ",
      "again: 1",
      "broken -20 x 10 ﾄﾞｯﾄ ",  // the information came at once, the preview never
      "after broken: 1",
      "off bit 0",
      "on: 2 20x10 at ",
  };
  ASSERT_EQ(expected.size(), run.log.size());
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(0u, run.log[i].find(expected[i])) << run.log[i];
}

// A photo whose pixels cannot be read but whose head, information and small picture can:
// the file the user steps onto is asked for what the dialog shows, never decoded whole.
bool WriteQrpWithUnreadablePixels(const std::string& path, int w, int h) {
  QrpContent c;
  std::strcpy(c.title, "読めない画素");
  c.picture.width = w;
  c.picture.height = h;
  c.picture.xDpi = c.picture.yDpi = 300;
  c.picture.bits = 24;
  c.picture.pixels.rowBytes = QrpRowBytes(w, 24);
  c.picture.pixels.bytes.assign(size_t(c.picture.pixels.rowBytes) * h, 0x40);
  if (WriteQrpFile(path.c_str(), c, nullptr) != kQrpOk) return false;
  const std::vector<unsigned char> read = suitetest::ReadAll(path);
  std::string bytes(read.begin(), read.end());
  const int32_t size[2] = {w, h};
  const size_t at = bytes.find(std::string(reinterpret_cast<const char*>(size), sizeof size));
  if (at == std::string::npos || at + 36 > bytes.size()) return false;
  const uint32_t unknownPacking = 7;  // the picture chunk's compression field
  std::memcpy(&bytes[at + 32], &unknownPacking, 4);
  return suitetest::WriteAll(path, bytes.data(), bytes.size());
}

struct QuickRun {
  GetOpenImageFileNew* dialog = nullptr;
  std::string photo;
  int step = 0;
  std::vector<std::string> log;
};
QuickRun* gQuick = nullptr;

void CALLBACK DriveQuick(HWND, UINT, UINT_PTR, DWORD) {
  QuickRun& run = *gQuick;
  GetOpenImageFileNew& d = *run.dialog;
  if (!d.HWindow) return;
  Thumbnail& pane = *d.Preview();
  HWND h = d.HWindow;
  switch (run.step++) {
    case 0:
      gNow = 1000;
      Select(d, run.photo);
      run.log.push_back(Item(h, IDC_IMGDLG_TITLE) + "|" + Item(h, IDC_IMGDLG_SIZE) + "|" +
                        Item(h, IDC_IMGDLG_RESOLUTION) + "|" + d.ShownPath());
      gNow = 1700;
      break;
    case 1:
      run.log.push_back("preview " + Loaded(pane));
      ::PostMessageA(d.GetCommonDialogHandle(), WM_COMMAND, IDCANCEL, 0);
      break;
    default: break;
  }
}

TEST(ImageOpenDialog, TheInformationStepReadsNoPixelsAndThePreviewIsTheFilesOwn) {
  CreateConverterList(::GetModuleHandleA(nullptr));
  suitetest::TempFolder folder("情報");
  QuickRun run;
  run.photo = folder.File("写真.qrp");
  ASSERT_TRUE(WriteQrpWithUnreadablePixels(run.photo, 400, 300));
  {
    PictureFile whole;  // the fixture holds: the pixels themselves cannot be read
    EXPECT_THROW(ReadDocumentFile(run.photo.c_str(), whole, 0, nullptr), TXOwl);
  }
  gQuick = &run;
  const int result = RunOpenDialog(folder.Path(), run, DriveQuick);
  gQuick = nullptr;
  DestroyConverterList();
  EXPECT_EQ(IDCANCEL, result);
  ASSERT_EQ(2u, run.log.size());
  // The title from the file's head, size and resolution from its picture header.
  EXPECT_EQ("+読めない画素|+400 x 300 ﾄﾞｯﾄ|+300 x 300 dpi|" + run.photo, run.log[0]);
  // The small picture the file keeps (96 x 72), reduced into the pane.
  EXPECT_EQ(0u, run.log[1].find("preview 1 ")) << run.log[1];
  EXPECT_EQ(std::string::npos, run.log[1].find(" 0x0")) << run.log[1];
}

}  // namespace

namespace {

// ---- the old-style open dialog (systems without the Explorer-style dialogs) ----

struct OldRun {
  std::string folder, sub, a, b;
  int step = 0;
  std::vector<std::string> log;
};
OldRun* gOld = nullptr;


std::string Text(HWND dialog, int id) {
  char text[MAX_PATH * 2] = {};
  ::GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}

std::string CurrentFolder() {
  char dir[MAX_PATH * 2] = {};
  ::GetCurrentDirectoryA(MAX_PATH, dir);
  std::string s = dir;
  AppendBackslash(s);
  return s;
}

void CALLBACK DriveOld(HWND, UINT, UINT_PTR, DWORD) {
  OldRun& run = *gOld;
  HWND h = suitetest::ThreadWindow(nullptr, "開く");
  if (!h) return;
  switch (run.step++) {
    case 0: {
      // The full template: the platform's old controls with the program's own.
      run.log.push_back(std::string("controls ") +
                        (::GetDlgItem(h, 1120) && ::GetDlgItem(h, 1121) ? "old " : "? ") +
                        ((::GetWindowLongA(::GetDlgItem(h, 1038), GWL_STYLE) & WS_VISIBLE) ? "help " : "nohelp ") +
                        (::IsWindowVisible(::GetDlgItem(h, IDC_IMGDLG_FOLDER_BUTTON)) ? "button" : "-"));
      run.log.push_back("hidden " + Item(h, IDC_IMGDLG_SIZE));
      gNow = 1000;
      ::SetDlgItemTextA(h, 1152, sjis::FileNameOf(run.a.c_str()).c_str());  // typing the name
      run.log.push_back(Item(h, IDC_IMGDLG_TITLE) + "|" + Item(h, IDC_IMGDLG_SIZE) + "|" +
                        Item(h, IDC_IMGDLG_COLOURS) + "|" + Item(h, IDC_IMGDLG_RESOLUTION));
      gNow = 1700;
      break;
    }
    case 1:
      // The help button is the dialog's own business: nothing opens, the dialog stays.
      ::SendMessageA(h, WM_COMMAND, MAKEWPARAM(1038, BN_CLICKED), (LPARAM)::GetDlgItem(h, 1038));
      run.log.push_back(std::string("after help ") + (::IsWindowVisible(h) ? "open" : "closed"));
      // F1 on a control asks for its pop-up help; help on a menu item is not this dialog's.
      SendHelp(h, IDC_IMGDLG_FOLDER_BUTTON, HELPINFO_WINDOW);
      SendHelp(h, IDC_IMGDLG_FOLDER_BUTTON, HELPINFO_MENUITEM);
      // The folder button pops the recent folders up; the menu loop runs in the dialog.
      ::PostMessageA(h, WM_COMMAND, MAKEWPARAM(IDC_IMGDLG_FOLDER_BUTTON, BN_CLICKED),
                     (LPARAM)::GetDlgItem(h, IDC_IMGDLG_FOLDER_BUTTON));
      break;
    case 2: {
      HWND popup = suitetest::ThreadWindow("#32768");
      HMENU menu = popup ? (HMENU)::SendMessageA(popup, MN_GETHMENU, 0, 0) : nullptr;
      if (!menu) {
        run.log.push_back("no menu");
        ::PostMessageA(h, WM_COMMAND, IDCANCEL, 0);
        break;
      }
      std::string items = "menu";
      for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
        char text[MAX_PATH * 2] = {};
        ::GetMenuStringA(menu, i, text, sizeof text, MF_BYPOSITION);
        items += " " + std::to_string(::GetMenuItemID(menu, i)) + ":" + text;
      }
      run.log.push_back(items);
      RECT button{}, shown{};
      ::GetWindowRect(::GetDlgItem(h, IDC_IMGDLG_FOLDER_BUTTON), &button);
      ::GetWindowRect(popup, &shown);
      run.log.push_back(std::string("under the button ") +
                        (shown.right == button.right && shown.top == button.bottom ? "right" : "wrong"));
      ::EndMenu();
      ::PostMessageA(h, WM_COMMAND, 10022, 0);  // the first entry: the sub folder
      break;
    }
    case 3: {
      run.log.push_back("now in " + CurrentFolder().substr(run.folder.size()) + " name '" +
                        Text(h, 1152) + "'");
      // A choice in the file list: the platform names the file and tells the hook.
      HWND list = ::GetDlgItem(h, 1120);
      int i = (int)::SendMessageA(list, LB_FINDSTRINGEXACT, (WPARAM)-1,
                                  (LPARAM)sjis::FileNameOf(run.b.c_str()).c_str());
      ::SendMessageA(list, LB_SETCURSEL, (WPARAM)i, 0);
      ::SendMessageA(h, WM_COMMAND, MAKEWPARAM(1120, LBN_SELCHANGE), (LPARAM)list);
      run.log.push_back("list " + std::to_string(i >= 0) + " " + Item(h, IDC_IMGDLG_SIZE));
      // The folder that is already shown: nothing happens (the typed name stays).
      ::SetDlgItemTextA(h, 1152, "typed");
      ::SendMessageA(h, WM_COMMAND, 10022, 0);
      run.log.push_back("same folder '" + Text(h, 1152) + "' " + Item(h, IDC_IMGDLG_SIZE) + " in " +
                        CurrentFolder().substr(run.folder.size()));
      ::SetDlgItemTextA(h, 1152, sjis::FileNameOf(run.b.c_str()).c_str());
      ::PostMessageA(h, WM_COMMAND, IDOK, 0);
      break;
    }
    default: break;
  }
}

TEST(ImageOpenDialog, WithoutTheExplorerDialogsTheOldDialogShowsInformationAndRecentFolders) {
  CreateConverterList(::GetModuleHandleA(nullptr));
  suitetest::TempFolder folder("旧");
  OldRun run;
  run.folder = folder.Path() + "\\";
  run.sub = folder.Path() + "\\下";
  ASSERT_TRUE(::CreateDirectoryA(run.sub.c_str(), nullptr));
  run.a = folder.File("a.qrp");
  run.b = run.sub + "\\b.qrp";
  ASSERT_TRUE(WriteQrp(run.a, 400, 300));
  ASSERT_TRUE(WriteQrp(run.b, 64, 48));
  FileOpenFlags.Set(4);
  SetPreviewClock(TestClock);
  ForceExplorerDialogs(0);
  char startDir[MAX_PATH] = {};
  ::GetCurrentDirectoryA(MAX_PATH, startDir);
  RecentListBase recent("ImgDlgTestFolders");
  recent.Clear();
  recent.Add(run.folder.c_str());
  recent.Add((run.sub + "\\").c_str());  // the newest first
  ImageFolderState folders;
  folders.defaultFolder = run.folder;
  folders.recentFolders = &recent;
  gOld = &run;
  char path[MAX_PATH] = {};
  int result;
  {
    RecordedHelp help;
    UINT_PTR timer = ::SetTimer(nullptr, 0, 250, DriveOld);
    result = BrowseOpenImageFile(nullptr, path, nullptr, folders);
    ::KillTimer(nullptr, timer);
  }
  gOld = nullptr;
  // Pop-up help without the window type; closing the dialog closes its help.
  const std::vector<std::string> helpCalls = {
      std::to_string(IDC_IMGDLG_FOLDER_BUTTON) + " 12 RTX.HLP table 0,0", "0 2 RTX.HLP>PROC1"};
  EXPECT_EQ(helpCalls, gHelpCalls);
  ForceExplorerDialogs(-1);
  SetPreviewClock(nullptr);
  DestroyConverterList();
  ::SetCurrentDirectoryA(startDir);
  EXPECT_EQ(1, result);
  EXPECT_EQ(run.b, path);
  EXPECT_EQ(run.sub + "\\", folders.defaultFolder);
  EXPECT_EQ(run.sub + "\\", std::string(recent.Get(0)));
  const std::string item0 = "&1 " + run.sub + "\\", item1 = "&2 " + run.folder;
  std::vector<std::string> expected = {
      "controls old help button",
      "hidden -%d x %d ﾄﾞｯﾄ",
      "+見出しの例|+400 x 300 ﾄﾞｯﾄ|+ﾌﾙｶﾗｰ|+180 x 180 dpi",
      "after help open",
      "menu 10022:",
      "under the button right",
      "now in 下\\ name ''",
      "list 1 +64 x 48 ﾄﾞｯﾄ",
      "same folder 'typed' -64 x 48 ﾄﾞｯﾄ in 下\\",  // no file of that name: nothing shown
  };
  ASSERT_EQ(expected.size(), run.log.size()) << ::testing::PrintToString(run.log);
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(0u, run.log[i].find(expected[i])) << run.log[i];
  EXPECT_NE(std::string::npos, run.log[4].find(" 10023:")) << run.log[4];
  recent.Clear();
}

}  // namespace

namespace {

// ---- the save dialog's recent folders and album-folder button ----

struct SaveFolderRun {
  GetSaveImageFileNew* dialog = nullptr;
  std::string folder, sub;
  int step = 0;
  int chooserWaits = 0;  // ticks the album folder chooser has been waited for
  std::vector<std::string> log;
};
SaveFolderRun* gSaveFolders = nullptr;

std::string TypedFileName(HWND common) {
  char name[MAX_PATH * 2] = {};
  ::SendMessageA(common, CDM_GETSPEC, MAX_PATH, (LPARAM)name);
  return name;
}

void ChooseHistory(HWND dialog, int index) {
  HWND combo = ::GetDlgItem(dialog, IDC_IMGDLG_HISTORY);
  ::SendMessageA(combo, CB_SETCURSEL, (WPARAM)index, 0);
  ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_IMGDLG_HISTORY, CBN_SELCHANGE), (LPARAM)combo);
}

void CALLBACK DriveSaveFolders(HWND, UINT, UINT_PTR, DWORD) {
  SaveFolderRun& run = *gSaveFolders;
  GetSaveImageFileNew& d = *run.dialog;
  if (!d.HWindow) return;
  HWND h = d.HWindow, common = d.GetCommonDialogHandle();
  HWND combo = ::GetDlgItem(h, IDC_IMGDLG_HISTORY);
  auto where = [&] {
    std::string folder = d.GetFolder();
    return (folder.compare(0, run.folder.size(), run.folder) == 0 ? folder.substr(run.folder.size())
                                                                   : "?" + folder) +
           " sel " + std::to_string(::SendMessageA(combo, CB_GETCURSEL, 0, 0)) + " name " +
           TypedFileName(common);
  };
  switch (run.step++) {
    case 0:
      run.log.push_back("history " + std::to_string(::SendMessageA(combo, CB_GETCOUNT, 0, 0)) +
                        (::IsWindowEnabled(combo) ? " on" : " off") + " album " +
                        (::IsWindowEnabled(::GetDlgItem(h, IDC_IMGDLG_ALBUM_FOLDER)) ? "on" : "off"));
      run.log.push_back("start '" + where() + "'");
      ChooseHistory(h, 0);  // the sub folder
      break;
    case 1:
      run.log.push_back("chosen '" + where() + "'");
      // The folder already shown: nothing happens (the focus stays where it was).
      ::SetFocus(::GetDlgItem(common, cmb13) ? ::GetDlgItem(common, cmb13) : ::GetDlgItem(common, edt1));
      ChooseHistory(h, 0);
      run.log.push_back(std::string("again: focus ") +
                        (::GetFocus() == combo ? "on the list" : "stays"));
      // The album program's folders: the chooser opens from the button.
      ::PostMessageA(h, WM_COMMAND, MAKEWPARAM(IDC_IMGDLG_ALBUM_FOLDER, BN_CLICKED),
                     (LPARAM)::GetDlgItem(h, IDC_IMGDLG_ALBUM_FOLDER));
      break;
    case 2: {
      HWND chooser = suitetest::ThreadWindow(nullptr, "ﾃﾞｼﾞｶﾒVelmora 登録ﾌｫﾙﾀﾞ");
      HWND tree = chooser ? ::GetDlgItem(chooser, IDC_ALBUM_TREE) : nullptr;
      HTREEITEM root = tree ? (HTREEITEM)::SendMessageA(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0) : nullptr;
      HTREEITEM item = root ? (HTREEITEM)::SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CHILD, (LPARAM)root) : nullptr;
      // On a busy machine the chooser can take longer than a tick to come: the step waits
      // for it (up to 15 s), else the dialog would be cancelled under a chooser that then
      // stays open for good.
      if (!item && ++run.chooserWaits < 50) {
        --run.step;
        break;
      }
      run.log.push_back(std::string("chooser ") + (item ? "open" : "missing"));
      if (!item) {
        if (chooser) ::PostMessageA(chooser, WM_COMMAND, IDCANCEL, 0);
        break;
      }
      NMTREEVIEWA nm{};
      nm.hdr.hwndFrom = tree;
      nm.hdr.idFrom = IDC_ALBUM_TREE;
      nm.hdr.code = TVN_SELCHANGEDA;
      nm.action = TVC_BYMOUSE;
      nm.itemNew.hItem = item;
      ::SendMessageA(chooser, WM_NOTIFY, IDC_ALBUM_TREE, (LPARAM)&nm);
      break;
    }
    case 3:
      run.log.push_back("album '" + where() + "'");
      ::PostMessageA(common, WM_COMMAND, IDCANCEL, 0);
      break;
    default: break;
  }
}

TEST(ImageSaveDialog, RecentFoldersAndTheAlbumButtonMoveTheDialogAndKeepTheName) {
  suitetest::TempFolder folder("保存");
  SaveFolderRun run;
  run.folder = folder.Path() + "\\";
  run.sub = folder.Path() + "\\下";
  ASSERT_TRUE(::CreateDirectoryA(run.sub.c_str(), nullptr));
  const std::string tree = "[グループ]\r\nLastSuffix=1\r\nLengthNo_1=6\r\nGroupNo_1=###ﾙｰﾄ\r\n"
                           "[###ﾙｰﾄ]\r\nLastSuffix=1\r\nType_1=Folder\r\nName_1=top\r\nPath_1=" +
                           folder.Path() + "\r\n";
  const std::string treeFile = folder.File("PHXTREE.INI");
  ASSERT_TRUE(suitetest::WriteAll(treeFile, tree.data(), tree.size()));
  SetAlbumTreeFileForTests(treeFile.c_str());
  RecentListBase recent("ImgDlgTestSaveFolders");
  recent.Clear();
  recent.Add(run.folder.c_str());
  recent.Add((run.sub + "\\").c_str());
  TOpenSaveDialog::TData data(OFN_HIDEREADONLY, "BMP|*.BMP|GIF|*.GIF|", nullptr,
                              run.folder.c_str(), nullptr, MAX_PATH, 1);
  std::strcpy(data.FileName, "IMAGE.BMP");
  gSaveFolders = &run;
  int result;
  {
    GetSaveImageFileNew dialog(nullptr, data, nullptr, &recent);
    run.dialog = &dialog;
    UINT_PTR timer = ::SetTimer(nullptr, 0, 300, DriveSaveFolders);
    result = dialog.Execute();
    ::KillTimer(nullptr, timer);
  }
  gSaveFolders = nullptr;
  SetAlbumTreeFileForTests(nullptr);
  recent.Clear();
  EXPECT_EQ(IDCANCEL, result);
  std::vector<std::string> expected = {
      "history 2 on album on",
      "start ' sel 1 name IMAGE.BMP'",
      "chosen '下\\ sel 0 name IMAGE.BMP'",
      "again: focus stays",
      "chooser open",
      "album ' sel 1 name IMAGE.BMP'",
  };
  EXPECT_EQ(expected, run.log);
}

}  // namespace
