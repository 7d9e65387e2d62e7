// The parts libraries' entries without dialogs, on small libraries made with RTXCOM3: the
// history, the loaders (record numbers against list positions), the pen-tip and texture
// libraries, creating a library, and the stamp-roller sets in RTX.INI.
#include "rtx/files/parts/PartsLibrary.h"

#include <commctrl.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include "framework/FrameworkHost.h"
#include <imm.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/classlib/TApplication.h"
#include "platform/classlib/TXOwl.h"
#include "platform/testing/ProgramDriver.h"
#include "platform/testing/SuiteTest.h"
#include "rtx/controls/LatticeList.h"
#include "rtx/core/RtxFolders.h"
#include "rtx/core/base/Memory.h"
#include "rtx/core/base/PictureOps.h"
#include "rtx/core/base/PictureRecord.h"
#include "rtx/controls/FolderChooser.h"
#include "rtx/files/AlbumFolders.h"
#include "rtx/files/parts/PartsIds.h"

namespace {

std::vector<std::string> gShown;
int gAnswer = IDYES;
int RecordBox(HWND, const char* text, const char*, UINT) {
  gShown.push_back(text);
  return gAnswer;
}

void FreeForLibrary(void* p) { FreeBlock(p); }
void NoRange(int32_t, int32_t) {}
void NoPosition(int32_t) {}

// One program folder for the whole run: RTX.INI's place is worked out once.
suitetest::TempFolder& Folder() {
  static suitetest::TempFolder folder("部品");
  return folder;
}

class Parts : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static const INITDEF_FC callbacks{AllocZeroed, FreeForLibrary, NoRange, NoPosition};
    InitComdll(&callbacks);
    SetProgramFolderFromPath((Folder().Path() + "\\RTX.EXE").c_str());
    EnsureDocFolder();
    WriteTileFile();
    RegisterLatticeListClass(GetModuleHandleA(nullptr));
  }
  void SetUp() override {
    gShown.clear();
    gAnswer = IDYES;
    previous_ = SetClasslibMessageBoxHook(RecordBox);
    DeleteFileA(ProgramIniPath().c_str());
    for (const char* f : {"RTX_PEN.DLB", "RTXTEXTR.DLB", "RTX_PEN.dlb", "RTXTEXTR.dlb"}) {
      SetFileAttributesA(Data(f).c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFileA(Data(f).c_str());
    }
    ResetSettingsToFactory();
  }
  void TearDown() override {
    SetClasslibMessageBoxHook(previous_);
    SetToolRecordAsk(nullptr);
  }
  static std::string Data(const char* name) { return sjis::JoinPath(DataFolderPath().c_str(), name); }

  // Byte b of stored row r of the tile file: every byte tells its place.
  static unsigned char TileByte(int r, int b) { return (unsigned char)(r * 7 + b * 3 + 1); }
  // "RTX_TILE.BMP" in the program folder: 256 x 256, one bit a dot. The pattern table is
  // built once a run, so it is written before any test.
  static void WriteTileFile() {
    std::vector<unsigned char> file(62 + 8192);
    auto put32 = [&](int at, int32_t v) { std::memcpy(&file[at], &v, 4); };
    auto put16 = [&](int at, int16_t v) { std::memcpy(&file[at], &v, 2); };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, (int32_t)file.size());
    put32(10, 62);
    put32(14, 40);
    put32(18, 256);
    put32(22, 256);
    put16(26, 1);
    put16(28, 1);
    for (int r = 0; r < 256; ++r)
      for (int b = 0; b < 32; ++b) file[62 + r * 32 + b] = TileByte(r, b);
    ASSERT_TRUE(suitetest::WriteAll(Folder().Path() + "\\RTX_TILE.BMP", file.data(), file.size()));
  }

  // An 8-bit picture of w x h whose pixels all hold value.
  static Colorpctldef Picture(int w, int h, unsigned char value) {
    Colorpctldef p{};
    p.bits = 8;
    p.width = w;
    p.height = h;
    p.rowBytes = (w + 3) & ~3;
    p.planeSize = p.rowBytes * h;
    p.pixels = static_cast<unsigned char*>(AllocZeroed(p.planeSize));
    std::memset(p.pixels, value, p.planeSize);
    return p;
  }
  // A library at path with one part per width, named "p<width>".
  static void MakeLibrary(const std::string& path, std::vector<int> widths, int texture = 0) {
    ASSERT_EQ(1, CreateQuorLibraryFile(path.c_str(), "題名", texture));
    std::unique_ptr<LibraryAccess> lib(OpenPartsLibrary(path.c_str(), 1));
    ASSERT_TRUE(lib);
    for (int w : widths) {
      Colorpctldef p = Picture(w, 8, (unsigned char)w);
      const std::string name = "p" + std::to_string(w);
      int n = -1;
      ASSERT_TRUE(lib->AddImage(name.c_str(), &p, lib->palette, &n));
      FreeBlock(p.pixels);
    }
  }
  static std::string Ini(const char* section, const char* key) {
    char text[1024] = {};
    ReadIniString(section, key, text, sizeof text);
    return text;
  }

  TMessageBoxHook previous_ = nullptr;
};

// A library whose additions fail with a given status.
class RefusingLibrary : public LibraryAccess {
 public:
  explicit RefusingLibrary(int s) : LibraryAccess("", 1) { refuse_ = s; }
  bool LoadSmall(int) override { return false; }
  bool LoadImageA(int) override { return false; }
  bool Open(const char*, bool) override { return false; }
  bool AddImage(const char*, Colorpctldef*, PalletDef*, int*) override {
    status = refuse_;
    return false;
  }
  int refuse_;
};

// The black dots an owner-drawn button shows: the picture of a bitmap button (and its dark
// edge); 0 for a button of another kind.
int PictureDots(HWND button) {
  if ((GetWindowLongA(button, GWL_STYLE) & BS_TYPEMASK) != BS_OWNERDRAW) return 0;
  RedrawWindow(button, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  RECT r{};
  GetClientRect(button, &r);
  HDC dc = GetDC(button);
  int dots = 0;
  for (int y = 0; y < r.bottom; ++y)
    for (int x = 0; x < r.right; ++x) dots += GetPixel(dc, x, y) == RGB(0, 0, 0);
  ReleaseDC(button, dc);
  return dots;
}

// A refused addition is reported, never taken for done.
TEST_F(Parts, RefusedAdditionsAreReported) {
  struct Case { int status; const char* text; } cases[] = {
      {kLibFull, "これ以上登録できません。"},
      {kLibWriteFailed, "データを正しく書き込めませんでした。"},
  };
  for (const Case& c : cases) {
    gShown.clear();
    RefusingLibrary lib(c.status);
    Colorpctldef p = Picture(4, 4, 1);
    EXPECT_FALSE(AddPartReporting(&lib, "x", &p));
    FreeBlock(p.pixels);
    ASSERT_EQ(gShown.size(), 1u) << c.status;
    EXPECT_EQ(gShown[0], c.text);
  }
}

// The first pen tip creates the library (lower-case extension) and is named by its record
// number; a texture with an empty name gets the first free number; a second dialog round
// follows only a refusal.
TEST_F(Parts, PenTipsAndTexturesCreateTheirLibraries) {
  static int asked = 0;
  asked = 0;
  SetToolRecordAsk([](bool, char*) { return ++asked == 1; });
  Colorpctldef p = Picture(6, 5, 9);
  RegisterPenTip(&p);
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(gShown.empty());
  std::unique_ptr<LibraryAccess> lib(OpenPartsLibrary(Data("RTX_PEN.dlb").c_str(), 0));
  ASSERT_TRUE(lib);
  EXPECT_TRUE(lib->isTexturePen());
  ASSERT_EQ(lib->MakeNameList(), 1);
  EXPECT_STREQ(lib->PartsName(0), "0");
  lib.reset();

  asked = 0;
  RegisterTexture(&p);
  asked = 0;
  SetToolRecordAsk([](bool askName, char* name) {
    if (askName) std::strcpy(name, "木目");
    return ++asked == 1;
  });
  RegisterTexture(&p);
  lib.reset(OpenPartsLibrary(Data("RTXTEXTR.dlb").c_str(), 0));
  ASSERT_TRUE(lib);
  ASSERT_EQ(lib->MakeNameList(), 2);
  EXPECT_STREQ(lib->PartsName(0), "0");
  EXPECT_STREQ(lib->PartsName(1), "木目");
  FreeBlock(p.pixels);
}

// A pen-tip file that exists but does not open as a library is left as it is.
TEST_F(Parts, AnUnopenableToolLibraryIsNotReplaced) {
  const std::string junk(300, 'j');
  ASSERT_TRUE(suitetest::WriteAll(Data("RTX_PEN.DLB"), junk.data(), junk.size()));
  SetToolRecordAsk([](bool, char*) { return true; });
  Colorpctldef p = Picture(6, 5, 9);
  RegisterPenTip(&p);
  FreeBlock(p.pixels);
  ASSERT_EQ(gShown.size(), 1u);
  EXPECT_EQ(gShown[0], "部品ファイルが開けません。");
  const auto bytes = suitetest::ReadAll(Data("RTX_PEN.DLB"));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), junk);
}

// After a deletion the record numbers and the list positions part: a stored record number
// still finds its own tile.
TEST_F(Parts, StoredTileRecordsSurviveDeletions) {
  MakeLibrary(Data("RTXTEXTR.DLB"), {10, 20, 30}, 1);
  {
    std::unique_ptr<LibraryAccess> lib(OpenPartsLibrary(Data("RTXTEXTR.DLB").c_str(), 1));
    ASSERT_TRUE(lib);
    lib->MakeNameList();
    ASSERT_TRUE(lib->Delete(0));
  }
  Colorpctldef* tip = LoadRegisteredTipRecord(0, 2);
  ASSERT_TRUE(tip);
  EXPECT_EQ(tip->width, 30u);
  EXPECT_EQ(tip->flags & 0x100000, 0x100000u);  // 8-bit tips are grey
  FreeBlock(tip);
  TileRecord1.Set(1);
  PenTipSource.Set((uint8_t)(PenTipSource.Get() | kTileFlag1));
  ReloadFillPatterns();
  ASSERT_TRUE(FillPatternPicture(0));
  EXPECT_EQ(FillPatternPicture(0)->width, 20u);
  // By name, and a name that is not there.
  tip = LoadRegisteredTip(0, "p30", 0);
  ASSERT_TRUE(tip);
  EXPECT_EQ(tip->width, 30u);
  FreeBlock(tip);
  EXPECT_EQ(LoadRegisteredTip(0, "none", 0), nullptr);
  // Without the file the slot gets the all-set 16 x 16 default.
  DeleteFileA(Data("RTXTEXTR.DLB").c_str());
  ReloadFillPatterns();
  Colorpctldef* slot = FillPatternPicture(0);
  ASSERT_TRUE(slot);
  EXPECT_EQ(slot->width, 16u);
  EXPECT_EQ(slot->pixels[0], 0xFF);
}

// The record number the chooser gave is loaded, also after a deletion moved the positions;
// a deleted record loads nothing.
TEST_F(Parts, LoadingByIndexAndThePasteMode) {
  const std::string path = Folder().File("形.dlb");
  MakeLibrary(path, {5, 7, 9});
  {
    std::unique_ptr<LibraryAccess> lib(OpenPartsLibrary(path.c_str(), 1));
    lib->MakeNameList();
    lib->Delete(0);
  }
  DrawSettings[11] = 55;
  Colorpctldef out{};
  const struct {
    int record;
    unsigned width;  // 0: nothing loads
  } cases[] = {{2, 9u}, {1, 7u}, {0, 0u}, {3, 0u}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.record);
    out = Colorpctldef{};
    EXPECT_EQ(LoadLibraryRecordByIndex(&out, path.c_str(), c.record), c.width != 0);
    if (!c.width) continue;
    EXPECT_EQ(out.width, c.width);
    EXPECT_EQ(out.dispKind, 50);  // no mask plane
    FreePictureBits(&out);
  }
  EXPECT_TRUE(gShown.empty());
  EXPECT_FALSE(LoadLibraryRecordByIndex(&out, Folder().File("無い.dlb").c_str(), 0));
  ASSERT_EQ(gShown.size(), 1u);
  EXPECT_EQ(gShown[0], "\"" + Folder().File("無い.dlb") + "\"が見つかりません。");
  DeleteFileA(path.c_str());
}

// A part comes into the picture as a pasted picture does: the 1-bit mask of a full-colour
// part becomes 8 bits for a full-colour picture, and black and white takes the threshold
// of the part's own greys.
TEST_F(Parts, APartLoadedIntoAPictureTakesItsDepthAndItsMaskKind) {
  vdatadef current{};
  current.width = current.height = 1;
  vdatadef* kept = gCurrentPicture;
  SetCurrentPicture(&current);
  RefusingLibrary library(0);
  unsigned char pixels[8] = {40, 40, 40, 80, 80, 80, 0, 0};
  unsigned char mask[4] = {0x80, 0, 0, 0};
  Colorpctldef& part = library.picture;
  part = Colorpctldef{};
  part.flags = CPF_MASK;
  part.bits = 24;
  part.width = 2;
  part.height = 1;
  part.rowBytes = 8;
  part.maskRowBytes = 4;
  part.planeSize = 8;
  part.pixels = pixels;
  part.mask = mask;
  DrawSettings[11] = 55;
  const struct {
    uint32_t bits;
    std::vector<unsigned char> pixels, mask;
  } cases[] = {{24, {40, 40, 40, 80, 80, 80}, {255, 0}}, {1, {0x40}, {0x80}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bits);
    current.bits = c.bits;
    current.colourCount = c.bits == 1 ? 2 : 0;
    current.palette[1] = PalletDef{1, 255, 255, 255};
    Colorpctldef out{};
    ASSERT_TRUE(LoadLibraryRecordInto(1, &library, &out));
    EXPECT_EQ(c.bits, out.bits);
    EXPECT_EQ(c.pixels, std::vector<unsigned char>(out.pixels, out.pixels + c.pixels.size()));
    ASSERT_NE(nullptr, out.mask);
    EXPECT_EQ(c.bits == 24, (out.flags & CPF_MASK8) != 0);
    EXPECT_EQ(c.mask, std::vector<unsigned char>(out.mask, out.mask + c.mask.size()));
    EXPECT_EQ(55, out.dispKind);
    FreePictureBits(&out);
  }
  part = Colorpctldef{};
  SetCurrentPicture(kept);
}

TEST_F(Parts, WritableLibraries) {
  const std::string ro = Folder().File("ro.dlb");
  MakeLibrary(ro, {});
  SetFileAttributesA(ro.c_str(), FILE_ATTRIBUTE_READONLY);
  std::string pen = Data("rtx_pen.dlb");
  struct Case { std::string path; bool rename; bool ok; const char* text; } cases[] = {
      {ro, false, false, "参照専用の部品ファイルには、登録または名前の変更はできません。"},
      {ro, true, false, "参照専用の部品ファイルには、登録または名前の変更はできません。"},
      {pen, false, false, "指定された部品ファイルはペン先またはタイル専用です。別の部品ファイルを選択し直してください。"},
      {pen, true, true, nullptr},
      {Folder().File("x.dlb"), false, true, nullptr},
  };
  for (const Case& c : cases) {
    gShown.clear();
    EXPECT_EQ(CheckWritableLibrary(c.path.c_str(), c.rename), c.ok) << c.path;
    ASSERT_EQ(gShown.size(), c.text ? 1u : 0u) << c.path;
    if (c.text) EXPECT_EQ(gShown[0], c.text);
  }
  SetFileAttributesA(ro.c_str(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileA(ro.c_str());
}

TEST_F(Parts, CreatingLibraries) {
  suitetest::TempFolder dir("作成");
  CreateDirectoryA(dir.File("box.dlb").c_str(), nullptr);
  struct Case { const char* name; const char* made; const char* text; } cases[] = {
      {"abc.dlb", "abc.dlb.dlb", nullptr},
      {"ABC", "ABC.dlb", nullptr},
      {"部品　 ", "部品.dlb", nullptr},
      {"   ", nullptr, "ファイル名・フォルダ名に使用できない文字が含まれています。"},
      {"ABC", nullptr, "同じ名前の部品ファイルがあるため作成できません。"},
      {"box", nullptr, "部品ファイルが作成できません。"},
  };
  for (const Case& c : cases) {
    gShown.clear();
    std::string made;
    EXPECT_EQ(CreatePartsLibraryFile(dir.Path().c_str(), c.name, "見出し", &made), c.made != nullptr) << c.name;
    if (c.made) {
      EXPECT_EQ(made, dir.File(c.made));
      char title[80] = {};
      EXPECT_TRUE(GetLibraryTitle(kPartsOwn, made.c_str(), title));
      EXPECT_STREQ(title, "見出し");
    }
    ASSERT_EQ(gShown.size(), c.text ? 1u : 0u) << c.name;
    if (c.text) EXPECT_EQ(gShown[0], c.text);
  }
}

// Newest first, the first again writes nothing, the eleventh drops the oldest, one path
// under two types is two entries.
TEST_F(Parts, LibraryHistory) {
  LibraryHistory h;
  std::vector<std::unique_ptr<LibraryAccess>> libs;
  for (int i = 0; i < 11; ++i) {
    const std::string path = Folder().File("h" + std::to_string(i) + ".dlb");
    MakeLibrary(path, {});
    libs.emplace_back(OpenPartsLibrary(path.c_str(), 0));
    ASSERT_TRUE(libs.back());
    h.Add(libs.back().get());
  }
  EXPECT_EQ(h.Count(), 10);
  EXPECT_EQ(std::string(h.At(0).path), libs[10]->path);
  EXPECT_EQ(std::string(h.At(9).path), libs[1]->path);
  WriteIniString("Lib", "H0Title", "changed");
  h.Add(libs[10].get());
  EXPECT_EQ(Ini("Lib", "H0Title"), "changed");
  h.Add(libs[5].get());
  EXPECT_EQ(Ini("Lib", "H0Name"), libs[5]->path);
  EXPECT_EQ(Ini("Lib", "H1Name"), libs[10]->path);
  EXPECT_EQ(Ini("Lib", "H0"), "256");
  libs[5]->head.kind = 2;
  h.Add(libs[5].get());
  EXPECT_EQ(Ini("Lib", "H0"), "258");
  EXPECT_EQ(Ini("Lib", "H1Name"), libs[5]->path);
  // A gap hides the later entries.
  WriteIniString("Lib", "H3Name", nullptr);
  EXPECT_EQ(LibraryHistory().Count(), 3);
  libs.clear();
  for (int i = 0; i < 11; ++i) DeleteFileA(Folder().File("h" + std::to_string(i) + ".dlb").c_str());
}

// The copy dialog starts with the remembered library, however long its path.
TEST_F(Parts, CopyDialogReadsTheWholeRememberedPath) {
  const std::string path = "C:\\" + std::string(120, 'a') + "\\部品ファイル.dlb";
  WriteIniString("Lib", "lib", path.c_str());
  EXPECT_EQ(LibraryCopyStartPath(), path);
}

TEST_F(Parts, ComputeCorvPartSize) {
  struct Case { int16_t flags; int w, h, ew, eh; } cases[] = {
      {8, 100, 50, 200, 100}, {8, 50, 101, 99, 200}, {4, 3, 3, 200, 200}, {2, 7, 9, 7, 9},
  };
  for (const Case& c : cases) {
    CorvPartSize s;
    s.flags = c.flags;
    int w = c.w, h = c.h;
    ComputeCorvPartSize(s, &w, &h);
    EXPECT_EQ(w, c.ew) << c.flags;
    EXPECT_EQ(h, c.eh) << c.flags;
  }
}

// ---- stamp-roller sets ----

TEST_F(Parts, RollerSetsKeepBlanksInNamesAndTheirParameters) {
  SRollerSet set(2, "C:\\lib\\スタンプ.dlb", "my set");
  set.SetPart(0, 3, "花 A");
  set.SetPart(1, 7, "星");
  set.params.v[0] = 20;
  SaveStampRollerSet(0, &set);
  EXPECT_EQ(Ini("StampRoller", "Set000"), "2,my set");
  EXPECT_EQ(Ini("StampRoller", "Parts000"), "3,花 A,7,星,");
  EXPECT_EQ(FindStampRollerSetIndex("my set"), 0);
  std::unique_ptr<SRollerSet> back(LoadStampRollerSet(0));
  ASSERT_TRUE(back);
  EXPECT_STREQ(back->name, "my set");
  int record = 0;
  EXPECT_STREQ(back->GetPart(0, &record), "花 A");
  EXPECT_EQ(record, 3);
  EXPECT_EQ(back->params.v[0], 20);
  // Saving a loaded set again keeps its parameters.
  SaveStampRollerSet(0, back.get());
  EXPECT_EQ(Ini("StampRoller", "Parm000"), "20,-2147483548,-2147483598");
  RollerParams p;
  p.v[1] = 150;
  EXPECT_TRUE(SaveStampRollerParams("my set", p));
  EXPECT_FALSE(SaveStampRollerParams("my", p));
  EXPECT_EQ(Ini("StampRoller", "Parm000"), "-2147483638,150,-2147483598");
  SaveStampRollerSet(0, nullptr);
  for (const char* k : {"File000", "Set000", "Parts000", "Parm000"}) EXPECT_EQ(Ini("StampRoller", k), "") << k;
}

TEST_F(Parts, RollerSetsAsStored) {
  struct Case { const char* parts; const char* parm; bool loads; int32_t v0, v1, v2; } cases[] = {
      {"1,a,2,b,", "-2147483638,500,-2147483598", true, (int32_t)0x8000000A, (int32_t)0x80000064, (int32_t)0x80000032},
      {"1,a,2,b,", "20,30", true, 20, 30, (int32_t)0x80000032},
      {"1,a,", "", false, 0, 0, 0},
      {"1,a,x,b,", "", false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    WriteIniString("StampRoller", "File000", "C:\\a.dlb");
    WriteIniString("StampRoller", "Set000", "2,s");
    WriteIniString("StampRoller", "Parts000", c.parts);
    WriteIniString("StampRoller", "Parm000", c.parm[0] ? c.parm : nullptr);
    std::unique_ptr<SRollerSet> set(LoadStampRollerSet(0));
    ASSERT_EQ(set != nullptr, c.loads) << c.parts << " " << c.parm;
    if (!set) continue;
    EXPECT_EQ(set->params.v[0], c.v0);
    EXPECT_EQ(set->params.v[1], c.v1);
    EXPECT_EQ(set->params.v[2], c.v2);
  }
  // Numbering stops at the first gap.
  WriteIniString("StampRoller", "Set001", "2,one");
  WriteIniString("StampRoller", "Set003", "2,three");
  EXPECT_EQ(FindStampRollerSetIndex("one"), 1);
  EXPECT_EQ(FindStampRollerSetIndex("three"), -1);
}

}  // namespace

// ---- the dialogs, driven by messages from a timer of the test's own thread ----

namespace dialogs {

// What a step does with the dialog found open (its caption), then the test goes on.
struct Step {
  std::string caption;
  std::function<void(HWND)> act;
  // When given, the step waits until it answers true (a dialog still filling itself).
  std::function<bool(HWND)> ready = nullptr;
};
std::vector<Step> gSteps;
std::vector<std::string> gSeen;
// A step that waits longer than this for its dialog to be ready fails the test and cancels
// the dialog, so that a dialog that never gets there cannot hold the run.
constexpr ULONGLONG kPatienceMs = 60000;
ULONGLONG gWaitingSince = 0;

BOOL CALLBACK FindDialog(HWND w, LPARAM out) {
  char cls[32] = {};
  GetClassNameA(w, cls, sizeof cls);
  if (std::strcmp(cls, "#32770") == 0 && IsWindowVisible(w)) {
    *reinterpret_cast<HWND*>(out) = w;
    return FALSE;
  }
  return TRUE;
}

void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
  HWND top = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), FindDialog, (LPARAM)&top);
  // The innermost dialog is the one a step acts on.
  for (HWND owned = top; owned;) {
    HWND next = nullptr;
    for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT))
      if (GetWindow(w, GW_OWNER) == owned && IsWindowVisible(w) && GetWindowThreadProcessId(w, nullptr) == GetCurrentThreadId()) next = w;
    if (!next) break;
    top = owned = next;
  }
  if (!top || gSteps.empty()) return;
  char caption[128] = {};
  GetWindowTextA(top, caption, sizeof caption);
  // An empty caption takes any dialog (the system's own, whose caption is the system's).
  if (!gSteps.front().caption.empty() && gSteps.front().caption != caption) return;
  if (gSteps.front().ready && !gSteps.front().ready(top)) {
    if (!gWaitingSince) gWaitingSince = GetTickCount64();
    if (GetTickCount64() - gWaitingSince < kPatienceMs) return;
    ADD_FAILURE() << "\"" << caption << "\" was not ready after " << kPatienceMs / 1000 << " s";
    gSteps.clear();
    PostMessageA(top, WM_COMMAND, IDCANCEL, 0);
    return;
  }
  gWaitingSince = 0;
  gSeen.push_back(caption);
  Step step = gSteps.front();
  gSteps.erase(gSteps.begin());
  step.act(top);
}

struct Driver {
  explicit Driver(std::vector<Step> steps) {
    gSteps = std::move(steps);
    gSeen.clear();
    gWaitingSince = 0;
    timer = SetTimer(nullptr, 0, 100, Tick);
  }
  ~Driver() { KillTimer(nullptr, timer); }
  UINT_PTR timer;
};

void Press(HWND dialog, int id) { PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)GetDlgItem(dialog, id)); }
void SetText(HWND dialog, int id, const char* text) {
  SetDlgItemTextA(dialog, id, text);
}

// A sheet's page on show (a child dialog), its tabs, and a list row chosen as a click does.
HWND ShownPage(HWND sheet) {
  for (HWND c = GetWindow(sheet, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    char cls[32] = {};
    GetClassNameA(c, cls, sizeof cls);
    if (std::strcmp(cls, "#32770") == 0 && IsWindowVisible(c)) return c;
  }
  return nullptr;
}
HWND PageItem(HWND sheet, int id) { return GetDlgItem(ShownPage(sheet), id); }
std::string TabText(HWND sheet, int i) {
  char text[80] = {};
  TCITEMA item{};
  item.mask = TCIF_TEXT;
  item.pszText = text;
  item.cchTextMax = sizeof text;
  SendDlgItemMessageA(sheet, 6041, TCM_GETITEMA, i, (LPARAM)&item);
  return text;
}
int ShownTab(HWND sheet) { return (int)SendDlgItemMessageA(sheet, 6041, TCM_GETCURSEL, 0, 0); }
void ChooseTab(HWND sheet, int i) {
  HWND tabs = GetDlgItem(sheet, 6041);
  SendMessageA(tabs, TCM_SETCURSEL, i, 0);
  NMHDR n{tabs, 6041, TCN_SELCHANGE};
  SendMessageA(sheet, WM_NOTIFY, 6041, (LPARAM)&n);
}
void SelectRow(HWND page, int id, int row) {
  SendDlgItemMessageA(page, id, LB_SETCURSEL, row, 0);
  SendMessageA(page, WM_COMMAND, MAKEWPARAM(id, LBN_SELCHANGE), (LPARAM)GetDlgItem(page, id));
}
std::string ItemText(HWND page, int id) {
  char text[300] = {};
  GetDlgItemTextA(page, id, text, sizeof text);
  return text;
}
int WidthOf(HWND w) {
  RECT r{};
  GetWindowRect(w, &r);
  return r.right - r.left;
}
// スタンプローラー設定: a click on cell n of the parts grid (42-pixel cells: 36 and the frame),
// and the number of sets listed.
void ClickRollerCell(HWND w, int n) {
  HWND grid = GetDlgItem(w, IDC_ROLLER_GRID);
  PostMessageA(grid, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(42 * n + 21, 21));
  PostMessageA(grid, WM_LBUTTONUP, 0, MAKELPARAM(42 * n + 21, 21));
}
int RollerSetCount(HWND w) { return (int)SendDlgItemMessageA(w, IDC_ROLLER_SETS, LB_GETCOUNT, 0, 0); }

}  // namespace dialogs

// 部品ﾌｧｲﾙ作成 lists the folder of the remembered library, creates the typed name there and
// keeps OK greyed while the name is empty.
TEST_F(Parts, CreateDialogMakesTheLibraryInTheListedFolder) {
  suitetest::TempFolder dir("作る");
  MakeLibrary(dir.File("old.dlb"), {});
  WriteIniString("Lib", "lib", dir.File("old.dlb").c_str());
  static bool okWasGrey = false;
  static int listed = -1;
  dialogs::Driver d({{"部品ﾌｧｲﾙ作成", [](HWND w) {
                        okWasGrey = !IsWindowEnabled(GetDlgItem(w, IDOK));
                        listed = (int)SendDlgItemMessageA(w, IDC_PARTS_CREATE_LIST, LB_GETCOUNT, 0, 0);
                        dialogs::SetText(w, IDC_PARTS_FILE_NAME, "新しい");
                        dialogs::Press(w, IDOK);
                      }}});
  ShowCreateLibraryDialog();
  EXPECT_TRUE(gShown.empty());
  EXPECT_TRUE(okWasGrey);
  EXPECT_EQ(listed, 1);
  char title[80] = {};
  EXPECT_TRUE(GetLibraryTitle(kPartsOwn, dir.File("新しい.dlb").c_str(), title));
}

// "部品ﾌｧｲﾙ選択" is a sheet of three pages named by their captions. On the folder page a
// library shows its number of parts and title, "新規作成(&S)..." is there for own libraries
// only, and OK on a folder does nothing. OK returns the choice of the page shown: a history
// entry or an album library chosen there wins over a library still selected on the folder
// page (which would otherwise replace what the user chose on the page in front). The next
// opening shows the tab of the last OK (a cancel leaves it) at the size the sheet was left
// at, its pages following the size; the album page lists the album program's libraries
// under "部品", with their paths when asked.
TEST_F(Parts, ThePartsFileChooserSheetAndItsPages) {
  suitetest::TempFolder dir("選ぶ");
  MakeLibrary(dir.File("a.dlb"), {4, 5, 6});
  MakeLibrary(dir.File("b.dlb"), {4});
  ASSERT_TRUE(CreateDirectoryA(dir.File("sub").c_str(), nullptr));
  LibraryHistory history;
  {
    std::unique_ptr<LibraryAccess> b(OpenPartsLibrary(dir.File("b.dlb").c_str(), 0));
    history.Add(b.get());
  }
  LibraryHistory* const previousHistory = PartsSelection().history;
  PartsSelection().history = &history;
  const std::string tree = dir.File("PHXTREE.INI");
  {
    FILE* f = std::fopen(tree.c_str(), "wb");
    ASSERT_NE(nullptr, f);
    const std::string text = "[グループ]\r\nLastSuffix=1\r\nLengthNo_1=4\r\nGroupNo_1=部品\r\n"
                             "[部品]\r\nLastSuffix=2\r\nType_1=Parts\r\nName_1=飾り\r\nPath_1=" + dir.File("a.dlb") +
                             "\r\nType_2=Parts\r\nName_2=遠く\r\nPath_2=D:\\Parts\\a.dlb\r\nDiskName_2=DISK1\r\n";
    std::fputs(text.c_str(), f);
    std::fclose(f);
  }
  SetAlbumTreeFileForTests(tree.c_str());
  AlbumShowPaths() = false;

  static std::vector<std::string> tabs, albumTexts;
  static std::string info, historyRow, albumRoot, folderInfoAtAlbumOk;
  static bool createShown = false;
  static int shownTab = -1, grownWidth = 0, grownHeight = 0, listWidth = 0, listGrown = 0, reopenedWidth = 0,
             tabAfterCancel = -1;
  const std::string start = dir.File("a.dlb");
  char path[MAX_PATH];
  std::snprintf(path, sizeof path, "%s", start.c_str());
  {
    dialogs::Driver d({
        {"部品ﾌｧｲﾙ選択",
         [](HWND w) {
           tabs = {dialogs::TabText(w, 0), dialogs::TabText(w, 1), dialogs::TabText(w, 2)};
           shownTab = dialogs::ShownTab(w);
           HWND page = dialogs::ShownPage(w);
           info = dialogs::ItemText(page, IDC_PARTS_LIB_INFO);
           createShown = IsWindowVisible(GetDlgItem(page, IDC_PARTS_NEW_LIBRARY)) != FALSE;
           dialogs::SelectRow(page, IDC_PARTS_FOLDER_LIST, 2);  // a.dlb, b.dlb, then the folder sub
           dialogs::Press(w, IDOK);
         }},
        {"部品ﾌｧｲﾙ選択",
         [](HWND w) {  // still open: OK on a folder does nothing
           dialogs::SelectRow(dialogs::ShownPage(w), IDC_PARTS_FOLDER_LIST, 0);  // a.dlb
           dialogs::ChooseTab(w, 2);
           HWND page = dialogs::ShownPage(w);
           char row[300] = {};
           SendDlgItemMessageA(page, IDC_PARTS_FOLDER_LIST, LB_GETTEXT, 0, (LPARAM)row);
           historyRow = row;
           dialogs::SelectRow(page, IDC_PARTS_FOLDER_LIST, 0);
           dialogs::Press(w, IDOK);
         }},
    });
    EXPECT_TRUE(ChoosePartsFile(nullptr, 1, path, 0));
    EXPECT_TRUE(dialogs::gSteps.empty());
  }
  EXPECT_EQ(tabs, (std::vector<std::string>{"ﾌｫﾙﾀﾞ内", "ﾃﾞｼﾞｶﾒVelmora 登録部品", "ﾌｧｲﾙ履歴"}));
  EXPECT_EQ(0, shownTab);
  EXPECT_EQ("3 題名", info);
  EXPECT_TRUE(createShown);
  EXPECT_EQ("b.dlb", historyRow) << "names only at first";
  EXPECT_EQ(dir.File("b.dlb"), path) << "the history page's choice, shown at OK";

  // Opened again on the history tab; made wider, then cancelled.
  {
    dialogs::Driver d({{"部品ﾌｧｲﾙ選択", [](HWND w) {
                          shownTab = dialogs::ShownTab(w);
                          HWND list = dialogs::PageItem(w, IDC_PARTS_FOLDER_LIST);
                          listWidth = dialogs::WidthOf(list);
                          RECT r{};
                          GetWindowRect(w, &r);
                          SetWindowPos(w, nullptr, 0, 0, r.right - r.left + 80, r.bottom - r.top + 40,
                                       SWP_NOMOVE | SWP_NOZORDER);
                          grownWidth = dialogs::WidthOf(w);
                          GetWindowRect(w, &r);
                          grownHeight = r.bottom - r.top;
                          listGrown = dialogs::WidthOf(list);
                          dialogs::Press(w, IDCANCEL);
                        }}});
    EXPECT_FALSE(ChoosePartsFile(nullptr, 0, path, 0));
  }
  EXPECT_EQ(2, shownTab) << "the tab of the last OK";
  EXPECT_EQ(listWidth + 80, listGrown) << "the page follows the sheet";
  EXPECT_EQ(dir.File("b.dlb"), path) << "a cancel leaves the path";
  uint16_t stored[2] = {};
  std::memcpy(stored, ProgramSettings + 717, sizeof stored);
  EXPECT_EQ(grownWidth, stored[0]) << "the size kept in the settings block, at 717 and 719";
  EXPECT_EQ(grownHeight, stored[1]);

  // Again: still the history tab, at the wider size; the album page's tree.
  {
    dialogs::Driver d({{"部品ﾌｧｲﾙ選択", [](HWND w) {
                          tabAfterCancel = dialogs::ShownTab(w);
                          reopenedWidth = dialogs::WidthOf(w);
                          dialogs::ChooseTab(w, 1);
                          HWND page = dialogs::ShownPage(w);
                          HWND t = GetDlgItem(page, IDC_ALBUM_TREE);
                          const auto text = [&](HTREEITEM item) {
                            char buffer[300] = {};
                            TVITEMA tv{};
                            tv.mask = TVIF_TEXT;
                            tv.hItem = item;
                            tv.pszText = buffer;
                            tv.cchTextMax = sizeof buffer;
                            SendMessageA(t, TVM_GETITEMA, 0, (LPARAM)&tv);
                            return std::string(buffer);
                          };
                          HTREEITEM root = (HTREEITEM)SendMessageA(t, TVM_GETNEXTITEM, TVGN_ROOT, 0);
                          albumRoot = text(root);
                          HTREEITEM group = (HTREEITEM)SendMessageA(t, TVM_GETNEXTITEM, TVGN_CHILD, (LPARAM)root);
                          HTREEITEM first = (HTREEITEM)SendMessageA(t, TVM_GETNEXTITEM, TVGN_CHILD, (LPARAM)group);
                          HTREEITEM second = (HTREEITEM)SendMessageA(t, TVM_GETNEXTITEM, TVGN_NEXT, (LPARAM)first);
                          albumTexts.push_back(text(second));
                          CheckDlgButton(page, IDC_ALBUM_SHOW_PATHS, BST_CHECKED);
                          SendMessageA(page, WM_COMMAND, MAKEWPARAM(IDC_ALBUM_SHOW_PATHS, BN_CLICKED),
                                       (LPARAM)GetDlgItem(page, IDC_ALBUM_SHOW_PATHS));
                          albumTexts.push_back(text(second));
                          SendMessageA(t, TVM_SELECTITEM, TVGN_CARET, (LPARAM)first);
                          for (HWND c = GetWindow(w, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
                            if (GetDlgItem(c, IDC_PARTS_LIB_INFO)) folderInfoAtAlbumOk = dialogs::ItemText(c, IDC_PARTS_LIB_INFO);
                          dialogs::Press(w, IDOK);
                        }}});
    EXPECT_TRUE(ChoosePartsFile(nullptr, 0, path, 0));
  }
  EXPECT_EQ(2, tabAfterCancel) << "a cancel leaves the tab";
  EXPECT_EQ(grownWidth, reopenedWidth) << "the size the sheet was left at";
  EXPECT_EQ("部品", albumRoot);
  EXPECT_EQ((std::vector<std::string>{"遠く", "(DISK1)D:\\Parts\\a.dlb"}), albumTexts);
  EXPECT_TRUE(AlbumShowPaths()) << "the box set the flag";
  EXPECT_EQ("1 題名", folderInfoAtAlbumOk) << "b.dlb still selected on the hidden folder page";
  EXPECT_EQ(dir.File("a.dlb"), path) << "the album page's choice, shown at OK";
  // Back to the folder page, which follows the album page's choice, for the tests after.
  static std::string listed;
  {
    dialogs::Driver d({{"部品ﾌｧｲﾙ選択", [](HWND w) {
                          shownTab = dialogs::ShownTab(w);
                          dialogs::ChooseTab(w, 0);
                          listed = dialogs::ItemText(dialogs::ShownPage(w), IDC_PARTS_LIB_INFO);
                          dialogs::Press(w, IDOK);
                        }}});
    EXPECT_TRUE(ChoosePartsFile(nullptr, 0, path, 0));
  }
  EXPECT_EQ(1, shownTab);
  EXPECT_EQ("3 題名", listed) << "a.dlb selected";
  EXPECT_EQ(dir.File("a.dlb"), path);
  SetAlbumTreeFileForTests(nullptr);
  AlbumShowPaths() = false;
  PartsSelection().history = previousHistory;
}

// The chooser in register mode: a full library asks 10234 and Yes opens the parts-file
// chooser; the library chosen there takes the part under the typed name, typed in the
// input mode last used for names, and the mode the name field was left in is kept.
// "新規作成(&S)..." of the chooser's folder page asks the new library's name in "新規部品ﾌｧｲﾙ",
// which asks to open where the mouse pointer is (the host here places such a dialog with
// its top-left corner at the pointer, the others centred).
struct PointerPlacingHost : FrameworkHost {
  void PlaceWindow(int& x, int& y, int width, int height) override {
    POINT p{};
    if (x == 0x20000000 && ::GetCursorPos(&p)) {
      x = p.x;
      y = p.y;
      return;
    }
    if (x == 0x20000000) x = 0x40000000;
    FrameworkHost::PlaceWindow(x, y, width, height);
  }
};

TEST_F(Parts, TheNewLibraryNameOpensAtTheMouse) {
  PointerPlacingHost host;
  SetFrameworkHost(&host);
  suitetest::TempFolder dir("新規");
  MakeLibrary(dir.File("a.dlb"), {4});
  static const POINT kPointer{120, 110};
  static RECT asked{};
  static bool pointerThere = false;
  asked = RECT{};
  {
    dialogs::Driver d({
        {"部品ﾌｧｲﾙ選択",
         [](HWND w) {
           HWND page = dialogs::ShownPage(w);
           POINT now{};
           pointerThere = ::GetCursorPos(&now) && now.x == kPointer.x && now.y == kPointer.y;
           PostMessageA(page, WM_COMMAND, MAKEWPARAM(IDC_PARTS_NEW_LIBRARY, BN_CLICKED),
                        (LPARAM)GetDlgItem(page, IDC_PARTS_NEW_LIBRARY));
         }},
        {"新規部品ﾌｧｲﾙ",
         [](HWND w) {
           GetWindowRect(w, &asked);
           dialogs::Press(w, IDCANCEL);
         }},
        {"部品ﾌｧｲﾙ選択", [](HWND w) { dialogs::Press(w, IDCANCEL); }},
    });
    // The display takes the move a little later: wait until the pointer stays there.
    ::SetCursorPos(kPointer.x, kPointer.y);
    POINT now{};
    for (int i = 0, steady = 0; i < 200 && steady < 3; ++i) {
      MSG msg;
      while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
      if (::GetCursorPos(&now) && now.x == kPointer.x && now.y == kPointer.y) ++steady;
      else steady = 0, ::SetCursorPos(kPointer.x, kPointer.y);
    }
    char path[MAX_PATH];
    std::snprintf(path, sizeof path, "%s", dir.File("a.dlb").c_str());
    EXPECT_FALSE(ChoosePartsFile(nullptr, 1, path, 0));
    EXPECT_TRUE(dialogs::gSteps.empty());
  }
  SetFrameworkHost(nullptr);
  ASSERT_TRUE(pointerThere) << "the display took the pointer";
  EXPECT_EQ(kPointer.x, asked.left) << asked.left << "," << asked.top;
  EXPECT_EQ(kPointer.y, asked.top);
}

TEST_F(Parts, RegisterThroughTheChooserAndItsDialog) {
  static bool imeOpen = false;
  suitetest::TempFolder dir("登録");
  std::vector<int> widths(200, 4);
  MakeLibrary(dir.File("full.dlb"), widths);
  MakeLibrary(dir.File("room.dlb"), {5});
  WriteIniString("Lib", "lib", dir.File("full.dlb").c_str());
  Colorpctldef p = Picture(6, 6, 3);
  dialogs::Driver d({
      {"部品ﾌｧｲﾙ選択", [](HWND w) {
         HWND list = dialogs::PageItem(w, IDC_PARTS_FOLDER_LIST);
         // Own libraries first, by name: full.dlb, room.dlb.
         SendMessageA(list, LB_SETCURSEL, 1, 0);
         UpdateWindow(w);
         driver::Shot::OfWindow(w).Save("parts-file-chooser");
         dialogs::Press(w, IDOK);
       }},
      {"部品登録", [](HWND w) {
         // the name is typed in the input mode last used (3: full-width romaji); the user
         // switches to full-width kana
         HWND edit = GetDlgItem(w, IDC_PARTS_NAME_EDIT);
         HIMC context = ImmGetContext(edit);
         DWORD conversion = 0, sentence = 0;
         imeOpen = context && ImmGetOpenStatus(context) && ImmGetConversionStatus(context, &conversion, &sentence) &&
                   (conversion & (IME_CMODE_FULLSHAPE | IME_CMODE_ROMAN)) == (IME_CMODE_FULLSHAPE | IME_CMODE_ROMAN);
         if (context) ImmSetConversionStatus(context, IME_CMODE_NATIVE | IME_CMODE_FULLSHAPE, sentence);
         if (context) ImmReleaseContext(edit, context);
         dialogs::SetText(w, IDC_PARTS_NAME_EDIT, "新");
         dialogs::Press(w, IDOK);
       }},
  });
  PartNameInputMode.Set(3);
  EXPECT_EQ(SelectLibraryPart(nullptr, &p, 0, nullptr, nullptr, nullptr, 0), 0);
  EXPECT_TRUE(imeOpen);
  EXPECT_EQ(1, PartNameInputMode.Get()) << "the mode it was left in";
  PartNameInputMode.Set(0);
  FreeBlock(p.pixels);
  EXPECT_EQ(dialogs::gSeen, (std::vector<std::string>{"部品ﾌｧｲﾙ選択", "部品登録"}));
  ASSERT_EQ(gShown.size(), 1u);
  EXPECT_EQ(gShown[0], "これ以上登録できません。");
  std::unique_ptr<LibraryAccess> lib(OpenPartsLibrary(dir.File("room.dlb").c_str(), 0));
  ASSERT_TRUE(lib);
  ASSERT_EQ(lib->MakeNameList(), 2);
  EXPECT_STREQ(lib->PartsName(1), "新");
  EXPECT_EQ(Ini("Lib", "lib"), dir.File("room.dlb"));
}

// 削除して登録 of a same-named part adds the new part before the old one goes: when the
// library refuses the addition the old part stays, and when it takes it the old one goes.
uint32_t gRefusedSize = 0;
void* AllocRefusing(uint32_t n) { return n == gRefusedSize ? nullptr : AllocZeroed(n); }

TEST_F(Parts, ReplacingASameNamedPartKeepsTheOldOneUntilTheNewOneIsIn) {
  suitetest::TempFolder dir("置換");
  const std::string path = dir.File("lib.dlb");
  MakeLibrary(path, {5, 6});
  WriteIniString("Lib", "lib", path.c_str());
  static const INITDEF_FC refusing{AllocRefusing, FreeForLibrary, NoRange, NoPosition};
  static const INITDEF_FC plain{AllocZeroed, FreeForLibrary, NoRange, NoPosition};
  InitComdll(&refusing);
  for (bool refuse : {true, false}) {
    gShown.clear();
    Colorpctldef p = Picture(40, 40, 3);
    gRefusedSize = refuse ? p.planeSize + 16 : 0;  // the library's work buffer for the new record
    std::vector<dialogs::Step> steps = {
        {"部品登録", [](HWND w) {
           dialogs::SetText(w, IDC_PARTS_NAME_EDIT, "p5");
           dialogs::Press(w, IDOK);
         }},
        {"Corvinaﾌｫﾄﾚﾀｯﾁ", [](HWND w) { dialogs::Press(w, IDC_PARTS_REPLACE); }},
    };
    if (refuse) steps.push_back({"部品登録", [](HWND w) { dialogs::Press(w, IDCANCEL); }});
    dialogs::Driver d(steps);
    SelectLibraryPart(nullptr, &p, 0, nullptr, nullptr, nullptr, 0);
    FreeBlock(p.pixels);
    EXPECT_TRUE(dialogs::gSteps.empty()) << refuse;
    std::unique_ptr<LibraryAccess> lib(OpenPartsLibrary(path.c_str(), 0));
    ASSERT_TRUE(lib);
    ASSERT_EQ(lib->MakeNameList(), 2) << refuse;
    const int i = lib->CheckSameName("p5") - 1;
    ASSERT_GE(i, 0) << refuse;
    ASSERT_TRUE(lib->LoadImageA(i));
    if (refuse) {
      ASSERT_EQ(gShown.size(), 1u);
      EXPECT_EQ(gShown[0], "データを正しく書き込めませんでした。");
      EXPECT_EQ(lib->picture.width, 5u) << "the old part stays";
    } else {
      EXPECT_TRUE(gShown.empty());
      EXPECT_EQ(lib->picture.width, 40u) << "the new part replaced it";
    }
  }
  InitComdll(&plain);
}

// 削除 in 部品間ｺﾋﾟｰ takes away the rows of the parts it deleted and no others: a part the
// library refuses to delete (its head claims more bytes than the file holds) keeps its row.
TEST_F(Parts, TheCopyDialogKeepsTheRowsOfPartsItCouldNotDelete) {
  suitetest::TempFolder dir("消す");
  const std::string source = dir.File("src.dlb");
  MakeLibrary(source, {5, 6, 7});
  {
    std::vector<unsigned char> f = suitetest::ReadAll(source);
    uint32_t middle;
    std::memcpy(&middle, &f[256 + 8 + 4], 4);
    const uint32_t huge = 0x00100000;
    std::memcpy(&f[middle + 36], &huge, 4);
    ASSERT_TRUE(suitetest::WriteAll(source, f.data(), f.size()));
  }
  WriteIniString("Lib", "lib", source.c_str());
  static std::vector<std::string> rows;
  rows.clear();
  dialogs::Driver d({
      {"部品間ｺﾋﾟｰ", [](HWND w) {
         SendDlgItemMessageA(w, IDC_COPY_LIST1, LB_SETSEL, TRUE, 0);
         SendDlgItemMessageA(w, IDC_COPY_LIST1, LB_SETSEL, TRUE, 1);
         PostMessageA(w, WM_COMMAND, MAKEWPARAM(IDC_COPY_LIST1, LBN_SELCHANGE), (LPARAM)GetDlgItem(w, IDC_COPY_LIST1));
       }},
      {"部品間ｺﾋﾟｰ", [](HWND w) { dialogs::Press(w, IDC_COPY_DELETE); }},
      {"部品間ｺﾋﾟｰ", [](HWND w) {
         const int n = (int)SendDlgItemMessageA(w, IDC_COPY_LIST1, LB_GETCOUNT, 0, 0);
         for (int i = 0; i < n; ++i) {
           char text[64] = {};
           SendDlgItemMessageA(w, IDC_COPY_LIST1, LB_GETTEXT, i, (LPARAM)text);
           rows.push_back(text);
         }
         dialogs::Press(w, IDOK);
       }},
  });
  ShowLibraryCopyDialog();
  EXPECT_TRUE(dialogs::gSteps.empty());
  EXPECT_EQ(rows, (std::vector<std::string>{"p6", "p7"}));
  ASSERT_EQ(gShown.size(), 2u);  // the question, then the refusal
  EXPECT_EQ(gShown[1], "データを正しく書き込めませんでした。");
  std::unique_ptr<LibraryAccess> lib(OpenPartsLibrary(source.c_str(), 0));
  ASSERT_TRUE(lib);
  ASSERT_EQ(lib->MakeNameList(), 2);
  EXPECT_STREQ(lib->PartsName(0), "p6");
  ASSERT_TRUE(lib->LoadImageA(1));
  EXPECT_EQ(lib->picture.width, 7u);
}

// 削除 in 部品呼出 that the library refuses tells the user, and the part stays listed: a
// middle part whose head claims more bytes than the file holds (status 3), and a library cut
// short before its last part's head, which the delete cannot read (status 4).
TEST_F(Parts, AChooseDeleteTheLibraryRefusesIsTold) {
  struct Row {
    const char* what;
    int status;
    int part;  // the part deleted
  };
  const Row rows[] = {{"a head claiming more than the file", kLibFormat, 1},
                      {"a library cut short before its last part", kLibWriteFailed, 2}};
  for (const Row& row : rows) {
    suitetest::TempFolder dir("呼出消す");
    const std::string path = dir.File("damaged.dlb");
    MakeLibrary(path, {5, 6, 7});
    {
      std::vector<unsigned char> f = suitetest::ReadAll(path);
      // The parts' places: the location entries from byte 256, eight bytes each, the
      // offset in their second word.
      uint32_t at[3];
      for (int i = 0; i < 3; ++i) std::memcpy(&at[i], &f[256 + 8 * i + 4], 4);
      if (row.status == kLibFormat) {
        const uint32_t huge = 0x00100000;
        std::memcpy(&f[at[1] + 36], &huge, 4);
      } else {
        f.resize(at[2] + 10);
      }
      ASSERT_TRUE(suitetest::WriteAll(path, f.data(), f.size()));
    }
    // What the library answers to that delete, on a copy of the file.
    {
      const std::string copy = dir.File("copy.dlb");
      ASSERT_TRUE(CopyFileA(path.c_str(), copy.c_str(), FALSE));
      std::unique_ptr<LibraryAccess> lib(OpenPartsLibrary(copy.c_str(), 1));
      ASSERT_TRUE(lib) << row.what;
      ASSERT_EQ(lib->MakeNameList(), 3) << row.what;
      EXPECT_FALSE(lib->Delete(row.part)) << row.what;
      EXPECT_EQ(lib->status, row.status) << row.what;
    }
    const std::vector<unsigned char> before = suitetest::ReadAll(path);
    WriteIniString("Lib", "lib", path.c_str());
    PartsViewFlags.Set(0);
    gShown.clear();
    static int part;
    static int listedAfter;
    part = row.part;
    listedAfter = -1;
    dialogs::Driver d({
        {"部品呼出", [](HWND w) {
           dialogs::SelectRow(w, IDC_PARTS_LIST, part);
           dialogs::Press(w, IDC_PARTS_DELETE);
         }},
        {"部品呼出", [](HWND w) {
           listedAfter = (int)SendDlgItemMessageA(w, IDC_PARTS_LIST, LB_GETCOUNT, 0, 0);
           dialogs::Press(w, IDCANCEL);
         }},
    });
    Colorpctldef out{};
    char* name = nullptr;
    int32_t record = -1;
    char chosen[256] = {};
    EXPECT_EQ(SelectLibraryPart(nullptr, &out, kPartsChoose, &name, &record, chosen, 0), 0) << row.what;
    EXPECT_TRUE(dialogs::gSteps.empty()) << row.what;
    EXPECT_EQ(gShown, (std::vector<std::string>{"削除します。よろしいですか？", "データを正しく書き込めませんでした。"}))
        << row.what;
    EXPECT_EQ(listedAfter, 3) << row.what;
    EXPECT_TRUE(before == suitetest::ReadAll(path)) << row.what;
    FreeBlock(name);
    FreePictureBits(&out);
  }
}

// スタンプローラー設定 as a user drives it: two parts clicked in the grid and named "花" are
// registered; a third part clicked and "花" registered again replaces the set after the
// question; "空" is registered from two other parts; "花" is chosen in the list and deleted;
// 終了 writes the one set left to RTX.INI and makes it the roller's. An input method opened
// in the name field closes with the dialog.
TEST_F(Parts, StampRollerManagerRegistersReplacesAndDeletes) {
  suitetest::TempFolder dir("ローラー");
  MakeLibrary(dir.File("roller.dlb"), {5, 6, 7});
  WriteIniString("Lib", "stamp", dir.File("roller.dlb").c_str());
  WriteIniString("StampRoller", "Set000", nullptr);
  std::memset(ProgramSettings + kRollerSetNameOffset, 0, 25);
  static std::vector<int> listed;
  static void (*const clickCell)(HWND, int) = dialogs::ClickRollerCell;
  static int (*const sets)(HWND) = dialogs::RollerSetCount;
  dialogs::Driver d({
      {"ｽﾀﾝﾌﾟﾛｰﾗｰ設定", [](HWND w) {
         HWND name = GetDlgItem(w, IDC_ROLLER_NAME);
         HIMC context = ImmGetContext(name);
         if (context) ImmSetOpenStatus(context, TRUE);
         if (context) ImmReleaseContext(name, context);
         dialogs::SetText(w, IDC_ROLLER_NAME, "花");
         clickCell(w, 0);
         clickCell(w, 1);
         dialogs::Press(w, IDC_ROLLER_REGISTER);
       }},
      {"ｽﾀﾝﾌﾟﾛｰﾗｰ設定", [](HWND w) {
         listed.push_back(sets(w));
         clickCell(w, 2);
         dialogs::Press(w, IDC_ROLLER_REGISTER);  // "花" again: replaced
       }},
      {"ｽﾀﾝﾌﾟﾛｰﾗｰ設定", [](HWND w) {
         listed.push_back(sets(w));
         dialogs::Press(w, IDC_ROLLER_CLEAR);
         dialogs::SetText(w, IDC_ROLLER_NAME, "空");
         clickCell(w, 1);
         clickCell(w, 2);
         dialogs::Press(w, IDC_ROLLER_REGISTER);
       }},
      {"ｽﾀﾝﾌﾟﾛｰﾗｰ設定", [](HWND w) {
         listed.push_back(sets(w));
         HWND list = GetDlgItem(w, IDC_ROLLER_SETS);
         SendMessageA(list, LB_SETCURSEL, SendMessageA(list, LB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)"花"), 0);
         PostMessageA(w, WM_COMMAND, MAKEWPARAM(IDC_ROLLER_SETS, LBN_SELCHANGE), (LPARAM)list);
         dialogs::Press(w, IDC_PARTS_DELETE);
       }},
      {"ｽﾀﾝﾌﾟﾛｰﾗｰ設定", [](HWND w) {
         listed.push_back(sets(w));
         dialogs::Press(w, IDOK);
       }},
  });
  ManageStampRollers();
  EXPECT_TRUE(dialogs::gSteps.empty());
  EXPECT_EQ((std::vector<int>{1, 1, 2, 1}), listed);
  ASSERT_FALSE(gShown.empty());
  EXPECT_EQ("すでに同じ名前で登録されています。編集した内容に置き換えますか？", gShown[0]);
  EXPECT_EQ("2,空", Ini("StampRoller", "Set000"));
  EXPECT_EQ("1,p6,2,p7,", Ini("StampRoller", "Parts000"));
  EXPECT_EQ("", Ini("StampRoller", "Set001"));
  EXPECT_STREQ("空", reinterpret_cast<const char*>(ProgramSettings + kRollerSetNameOffset));
  // the thread's input context, which the name field used
  HWND probe = CreateWindowA("STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  HIMC context = ImmGetContext(probe);
  ASSERT_NE(nullptr, context);
  EXPECT_FALSE(ImmGetOpenStatus(context)) << "the name field's input method closed with the dialog";
  ImmReleaseContext(probe, context);
  DestroyWindow(probe);
  WriteIniString("StampRoller", "Set000", nullptr);
  WriteIniString("StampRoller", "Parts000", nullptr);
  WriteIniString("StampRoller", "File000", nullptr);
}

// Set names are told apart exactly: "a" beside "A" is a set of its own (no question), "A"
// registered again is the same set (the question comes).
TEST_F(Parts, StampRollerManagerTellsNamesApartExactly) {
  suitetest::TempFolder dir("大小");
  MakeLibrary(dir.File("roller.dlb"), {5, 6, 7});
  WriteIniString("Lib", "stamp", dir.File("roller.dlb").c_str());
  WriteIniString("StampRoller", "Set000", nullptr);
  std::memset(ProgramSettings + kRollerSetNameOffset, 0, 25);
  static std::vector<int> listed;
  static std::vector<size_t> asked;
  listed.clear();
  asked.clear();
  static void (*const clickCell)(HWND, int) = dialogs::ClickRollerCell;
  static int (*const sets)(HWND) = dialogs::RollerSetCount;
  dialogs::Driver d({
      {"ｽﾀﾝﾌﾟﾛｰﾗｰ設定", [](HWND w) {
         dialogs::SetText(w, IDC_ROLLER_NAME, "A");
         clickCell(w, 0);
         clickCell(w, 1);
         dialogs::Press(w, IDC_ROLLER_REGISTER);
       }},
      {"ｽﾀﾝﾌﾟﾛｰﾗｰ設定", [](HWND w) {
         listed.push_back(sets(w));
         asked.push_back(gShown.size());
         dialogs::Press(w, IDC_ROLLER_CLEAR);
         dialogs::SetText(w, IDC_ROLLER_NAME, "a");
         clickCell(w, 1);
         clickCell(w, 2);
         dialogs::Press(w, IDC_ROLLER_REGISTER);
       }},
      {"ｽﾀﾝﾌﾟﾛｰﾗｰ設定", [](HWND w) {
         listed.push_back(sets(w));
         asked.push_back(gShown.size());
         dialogs::SetText(w, IDC_ROLLER_NAME, "A");
         dialogs::Press(w, IDC_ROLLER_REGISTER);
       }},
      {"ｽﾀﾝﾌﾟﾛｰﾗｰ設定", [](HWND w) {
         listed.push_back(sets(w));
         asked.push_back(gShown.size());
         dialogs::Press(w, IDOK);
       }},
  });
  ManageStampRollers();
  EXPECT_TRUE(dialogs::gSteps.empty());
  EXPECT_EQ((std::vector<int>{1, 2, 2}), listed);
  EXPECT_EQ((std::vector<size_t>{0, 0, 1}), asked) << "only the same name asks";
  ASSERT_EQ(1u, gShown.size());
  EXPECT_EQ("すでに同じ名前で登録されています。編集した内容に置き換えますか？", gShown[0]);
  std::vector<std::string> stored{Ini("StampRoller", "Set000"), Ini("StampRoller", "Set001")};
  std::sort(stored.begin(), stored.end());
  EXPECT_EQ((std::vector<std::string>{"2,A", "2,a"}), stored);
  for (const char* key : {"Set000", "Parts000", "File000", "Set001", "Parts001", "File001"})
    WriteIniString("StampRoller", key, nullptr);
}

// スタンプローラー設定's limits and numbers: a part wider than 500 dots is not taken (10249);
// the 51st part clicked shows 10234 and leaves 50 chosen; a set registered again under its
// name, after the question, keeps its number in RTX.INI.
// The manager shows a selected part's own size (not its small picture's), and a greyed
// 登録 says what it waits for: two parts at least, then the set's name.
TEST_F(Parts, StampRollerManagerShowsThePartsSizeAndWhy登録IsGreyed) {
  suitetest::TempFolder dir("ローラー寸法");
  MakeLibrary(dir.File("sizes.dlb"), {5});
  {
    std::unique_ptr<LibraryAccess> lib(OpenPartsLibrary(dir.File("sizes.dlb").c_str(), 1));
    ASSERT_TRUE(lib);
    Colorpctldef big = Picture(201, 201, 9);
    int n = -1;
    ASSERT_TRUE(lib->AddImage("大", &big, lib->palette, &n));
    FreeBlock(big.pixels);
  }
  WriteIniString("Lib", "stamp", dir.File("sizes.dlb").c_str());
  WriteIniString("StampRoller", "Set000", nullptr);
  static std::vector<std::string> seen;
  seen.clear();
  static void (*clickCell)(HWND, int) = [](HWND w, int n) {
    HWND grid = GetDlgItem(w, IDC_ROLLER_GRID);
    PostMessageA(grid, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(42 * n + 21, 21));
    PostMessageA(grid, WM_LBUTTONUP, 0, MAKELPARAM(42 * n + 21, 21));
  };
  static auto note = [](HWND w) {
    seen.push_back(dialogs::ItemText(w, IDC_PARTS_SIZE) + " | " + dialogs::ItemText(w, IDC_ROLLER_HINT) + " | " +
                   (IsWindowEnabled(GetDlgItem(w, IDC_ROLLER_REGISTER)) ? "on" : "off"));
  };
  dialogs::Driver d({
      {"ｽﾀﾝﾌﾟﾛｰﾗｰ設定", [](HWND w) {
         note(w);
         dialogs::SetText(w, IDC_ROLLER_NAME, "寸法");
         clickCell(w, 0);
       }},
      {"ｽﾀﾝﾌﾟﾛｰﾗｰ設定", [](HWND w) {
         note(w);
         clickCell(w, 1);
       }},
      {"ｽﾀﾝﾌﾟﾛｰﾗｰ設定", [](HWND w) {
         note(w);
         dialogs::SetText(w, IDC_ROLLER_NAME, "");
       }},
      {"ｽﾀﾝﾌﾟﾛｰﾗｰ設定", [](HWND w) {
         note(w);
         dialogs::Press(w, IDOK);  // asks 10248: Yes
       }},
  });
  ManageStampRollers();
  EXPECT_TRUE(dialogs::gSteps.empty());
  EXPECT_EQ((std::vector<std::string>{"ｻｲｽﾞ： | 部品を2つ以上選ぶと登録できます。 | off",
                                      "ｻｲｽﾞ：5x8 | 部品を2つ以上選ぶと登録できます。 | off",
                                      "ｻｲｽﾞ：201x201 |  | on",
                                      "ｻｲｽﾞ：201x201 | ｾｯﾄ名を入れると登録できます。 | off"}),
            seen);
}

// Each part clicked in スタンプローラー設定 shows its own size, whatever its depth and however
// the library stores it (a part larger than an icon's store goes in with a small picture of
// its own).
TEST_F(Parts, StampRollerManagerShowsEachPartsOwnSize) {
  struct Case {
    int width, height, bits;
  };
  static const Case kCases[] = {{201, 201, 24}, {201, 201, 8}, {64, 64, 24}, {300, 120, 24}, {120, 300, 8}, {65, 400, 24}};
  suitetest::TempFolder dir("ローラー各寸法");
  const std::string path = dir.File("kinds.dlb");
  ASSERT_EQ(1, CreateQuorLibraryFile(path.c_str(), "題名", 0));
  {
    std::unique_ptr<LibraryAccess> lib(OpenPartsLibrary(path.c_str(), 1));
    ASSERT_TRUE(lib);
    for (const Case& c : kCases) {
      Colorpctldef p{};
      p.bits = c.bits;
      p.width = c.width;
      p.height = c.height;
      p.rowBytes = (c.width * c.bits / 8 + 3) & ~3;
      p.planeSize = p.rowBytes * c.height;
      p.pixels = static_cast<unsigned char*>(AllocZeroed(p.planeSize));
      for (uint32_t i = 0; i < p.planeSize; ++i) p.pixels[i] = (unsigned char)(i * 7);
      int n = -1;
      ASSERT_TRUE(lib->AddImage("部品", &p, lib->palette, &n));
      FreeBlock(p.pixels);
    }
  }
  WriteIniString("Lib", "stamp", path.c_str());
  WriteIniString("StampRoller", "Set000", nullptr);
  static std::vector<std::string> seen;
  seen.clear();
  static auto step = [](HWND w, int n) {
    if (n > 0) seen.push_back(dialogs::ItemText(w, IDC_PARTS_SIZE));
    if (n >= (int)std::size(kCases)) {
      dialogs::Press(w, IDCANCEL);
      return;
    }
    HWND grid = GetDlgItem(w, IDC_ROLLER_GRID);
    const LPARAM at = MAKELPARAM(42 * (n % 5) + 21, 42 * (n / 5) + 21);  // two rows show
    PostMessageA(grid, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageA(grid, WM_LBUTTONUP, 0, at);
  };
  std::vector<dialogs::Step> steps;
  for (int n = 0; n <= (int)std::size(kCases); ++n)
    steps.push_back({"ｽﾀﾝﾌﾟﾛｰﾗｰ設定", [n](HWND w) { step(w, n); }});
  dialogs::Driver d(steps);
  ManageStampRollers();
  std::vector<std::string> expected;
  for (const Case& c : kCases) expected.push_back("ｻｲｽﾞ：" + std::to_string(c.width) + "x" + std::to_string(c.height));
  EXPECT_EQ(expected, seen);
}

TEST_F(Parts, StampRollerManagerLimitsAndTheNumberOfAReplacedSet) {
  suitetest::TempFolder dir("限度");
  std::vector<int> widths(52, 5);
  widths[0] = 501;
  MakeLibrary(dir.File("many.dlb"), widths);
  WriteIniString("Lib", "stamp", dir.File("many.dlb").c_str());
  static std::vector<std::string> counts;
  counts.clear();
  // A click on part n of the grid (five 42-dot cells a row), the grid scrolled first so that
  // the part's row shows (three rows show; 8 is the last top row).
  static void (*clickPart)(HWND, int) = [](HWND w, int n) {
    HWND grid = GetDlgItem(w, IDC_ROLLER_GRID);
    const int row = n / 5, top = std::min(row, 8);
    PostMessageA(grid, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, top), 0);
    const LPARAM at = MAKELPARAM(42 * (n % 5) + 21, 42 * (row - top) + 21);
    PostMessageA(grid, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageA(grid, WM_LBUTTONUP, 0, at);
  };
  dialogs::Driver d({
      {"ｽﾀﾝﾌﾟﾛｰﾗｰ設定", [](HWND w) {
         for (int n = 0; n <= 51; ++n) clickPart(w, n);
       }},
      {"ｽﾀﾝﾌﾟﾛｰﾗｰ設定", [](HWND w) {
         counts.push_back(dialogs::ItemText(w, IDC_ROLLER_COUNT));
         dialogs::SetText(w, IDC_ROLLER_NAME, "甲");
         dialogs::Press(w, IDC_ROLLER_REGISTER);
       }},
      {"ｽﾀﾝﾌﾟﾛｰﾗｰ設定", [](HWND w) {
         dialogs::Press(w, IDC_ROLLER_CLEAR);
         dialogs::SetText(w, IDC_ROLLER_NAME, "乙");
         clickPart(w, 1);
         clickPart(w, 2);
         dialogs::Press(w, IDC_ROLLER_REGISTER);
       }},
      {"ｽﾀﾝﾌﾟﾛｰﾗｰ設定", [](HWND w) {
         dialogs::Press(w, IDC_ROLLER_CLEAR);
         dialogs::SetText(w, IDC_ROLLER_NAME, "甲");
         clickPart(w, 3);
         clickPart(w, 4);
         dialogs::Press(w, IDC_ROLLER_REGISTER);  // asks 6140: Yes
       }},
      {"ｽﾀﾝﾌﾟﾛｰﾗｰ設定", [](HWND w) {
         counts.push_back(std::to_string(SendDlgItemMessageA(w, IDC_ROLLER_SETS, LB_GETCOUNT, 0, 0)));
         dialogs::Press(w, IDOK);
       }},
  });
  ManageStampRollers();
  EXPECT_TRUE(dialogs::gSteps.empty());
  EXPECT_EQ((std::vector<std::string>{"選択数：50", "2"}), counts);
  EXPECT_EQ((std::vector<std::string>{"部品が大きすぎます。500ドット以下のものを選んでください。", "これ以上登録できません。",
                                      "すでに同じ名前で登録されています。編集した内容に置き換えますか？"}),
            gShown);
  EXPECT_EQ("2,甲", Ini("StampRoller", "Set000")) << "the replaced set keeps its number";
  EXPECT_EQ("3,p5,4,p5,", Ini("StampRoller", "Parts000"));
  EXPECT_EQ("2,乙", Ini("StampRoller", "Set001"));
  EXPECT_EQ("", Ini("StampRoller", "Set002"));
}

// Choosing in the icon view: the chosen part comes back with its name, record number and
// library; the view switch is remembered.
TEST_F(Parts, ChooseInTheIconView) {
  suitetest::TempFolder dir("呼出");
  MakeLibrary(dir.File("parts.dlb"), {7, 9, 11});
  {
    std::unique_ptr<LibraryAccess> lib(OpenPartsLibrary(dir.File("parts.dlb").c_str(), 1));
    lib->MakeNameList();
    lib->Delete(0);
  }
  WriteIniString("Lib", "lib", dir.File("parts.dlb").c_str());
  PartsViewFlags.Set(0);
  static int iconsDots = 0, listDots = 0;
  dialogs::Driver d({
      {"部品呼出", [](HWND w) {
         iconsDots = PictureDots(GetDlgItem(w, IDC_PARTS_VIEW_ICONS));  // four squares
         dialogs::Press(w, IDC_PARTS_VIEW_ICONS);
       }},
      {"部品呼出", [](HWND w) {
         listDots = PictureDots(GetDlgItem(w, IDC_PARTS_VIEW_LIST));  // four lines
         HWND grid = GetDlgItem(w, IDC_PARTS_GRID);
         // The second cell: a click at its middle.
         PostMessageA(grid, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(70 + 35, 35));
         PostMessageA(grid, WM_LBUTTONUP, 0, MAKELPARAM(70 + 35, 35));
       }},
      {"部品呼出", [](HWND w) {
         driver::Shot::OfWindow(w).Save("parts-call-icon-view");
         dialogs::Press(w, IDOK);
       }},
  });
  Colorpctldef out{};
  char* name = nullptr;
  int32_t record = -1;
  char path[256] = {};
  ASSERT_EQ(SelectLibraryPart(nullptr, &out, kPartsChoose, &name, &record, path, 0), 1);
  EXPECT_GE(iconsDots, 4 * 30) << "the view buttons show pictures";
  EXPECT_GE(listDots, 4 * 12 + 8);
  EXPECT_STREQ(name, "p11");
  EXPECT_EQ(record, 2);
  EXPECT_EQ(std::string(path), dir.File("parts.dlb"));
  EXPECT_EQ(out.width, 11u);
  EXPECT_EQ(PartsViewFlags.Get() & 2, 2);
  FreeBlock(name);
  FreePictureBits(&out);
}

// 部品間ｺﾋﾟｰ opens the remembered library however long its path, takes the second library
// from the chooser and stops copying at the first part the full destination refuses.
TEST_F(Parts, CopyDialogOpensLongPathsAndStopsAtAFullLibrary) {
  suitetest::TempFolder dir("写す");
  const std::string deep = dir.File(std::string(70, 'd'));
  CreateDirectoryA(deep.c_str(), nullptr);
  const std::string source = deep + "\\src.dlb", destination = deep + "\\dst.dlb";
  MakeLibrary(source, {5, 6});
  MakeLibrary(destination, std::vector<int>(199, 4));
  WriteIniString("Lib", "lib", source.c_str());
  static int firstSide = -1;
  static int upDots = 0;
  dialogs::Driver d({
      {"部品間ｺﾋﾟｰ", [](HWND w) {
         firstSide = (int)SendDlgItemMessageA(w, IDC_COPY_LIST1, LB_GETCOUNT, 0, 0);
         dialogs::Press(w, IDC_COPY_BROWSE2);
       }},
      {"部品ﾌｧｲﾙ選択", [](HWND w) {
         upDots = PictureDots(dialogs::PageItem(w, IDC_PARTS_UP));  // the up button shows its arrow
         SendMessageA(dialogs::PageItem(w, IDC_PARTS_FOLDER_LIST), LB_SETCURSEL, 0, 0);  // dst.dlb, then src.dlb
         dialogs::Press(w, IDOK);
       }},
      {"部品間ｺﾋﾟｰ", [](HWND w) {
         SendDlgItemMessageA(w, IDC_COPY_LIST1, LB_SETSEL, TRUE, -1);
         PostMessageA(w, WM_COMMAND, MAKEWPARAM(IDC_COPY_LIST1, LBN_SELCHANGE), (LPARAM)GetDlgItem(w, IDC_COPY_LIST1));
       }},
      {"部品間ｺﾋﾟｰ", [](HWND w) { dialogs::Press(w, IDC_COPY_COPY); }},
      {"部品間ｺﾋﾟｰ", [](HWND w) { dialogs::Press(w, IDOK); }},
  });
  ShowLibraryCopyDialog();
  EXPECT_EQ(firstSide, 2);
  // the arrow's 50 dots (and the button's dark edge, about as many again)
  EXPECT_GE(upDots, 50);
  EXPECT_TRUE(dialogs::gSteps.empty());
  ASSERT_EQ(gShown.size(), 1u);
  EXPECT_EQ(gShown[0], "これ以上登録できません。");
  std::unique_ptr<LibraryAccess> lib(OpenPartsLibrary(destination.c_str(), 0));
  ASSERT_TRUE(lib);
  EXPECT_EQ(lib->MakeNameList(), 200);
  EXPECT_STREQ(lib->PartsName(199), "p5");
}

// "確認(&K)" shows the active side's selected parts one at a time, stepping with the scroll
// bar and stopping at the ends; without a selection it is greyed.
TEST_F(Parts, TheCopyDialogsCheckViewStepsThroughTheSelectedParts) {
  suitetest::TempFolder dir("確かめる");
  const std::string source = dir.File("src.dlb");
  MakeLibrary(source, {5, 6, 7});
  WriteIniString("Lib", "lib", source.c_str());
  static bool greyedAtFirst;
  static std::vector<std::string> names;
  static bool barEnabled;
  names.clear();
  static const auto name = [](HWND w) {
    char text[64] = {};
    GetDlgItemTextA(w, IDC_CONFIRM_NAME, text, sizeof text);
    names.push_back(text);
  };
  dialogs::Driver d({
      {"部品間ｺﾋﾟｰ", [](HWND w) {
         greyedAtFirst = !IsWindowEnabled(GetDlgItem(w, IDC_COPY_CONFIRM));
         SendDlgItemMessageA(w, IDC_COPY_LIST1, LB_SETSEL, TRUE, 0);
         SendDlgItemMessageA(w, IDC_COPY_LIST1, LB_SETSEL, TRUE, 2);
         SendMessageA(w, WM_COMMAND, MAKEWPARAM(IDC_COPY_LIST1, LBN_SELCHANGE), (LPARAM)GetDlgItem(w, IDC_COPY_LIST1));
         dialogs::Press(w, IDC_COPY_CONFIRM);
       }},
      {"選択ﾃﾞｰﾀの確認", [](HWND w) {
         barEnabled = IsWindowEnabled(GetDlgItem(w, IDC_CONFIRM_SCROLL)) != 0;
         name(w);
         for (WPARAM step : {SB_LINEDOWN, SB_PAGEDOWN, SB_LINEUP}) {
           SendMessageA(w, WM_HSCROLL, step, (LPARAM)GetDlgItem(w, IDC_CONFIRM_SCROLL));
           name(w);
         }
         PostMessageA(w, WM_COMMAND, IDOK, 0);
       }},
      {"部品間ｺﾋﾟｰ", [](HWND w) { dialogs::Press(w, IDOK); }},
  });
  ShowLibraryCopyDialog();
  EXPECT_TRUE(dialogs::gSteps.empty());
  EXPECT_TRUE(greyedAtFirst);
  EXPECT_TRUE(barEnabled);
  EXPECT_EQ(names, (std::vector<std::string>{"p5", "p7", "p7", "p5"}));
  EXPECT_TRUE(gShown.empty());
}

// ---- the folder chooser ----

namespace {

std::string CurrentFolder() {
  char here[MAX_PATH] = {};
  GetCurrentDirectoryA(MAX_PATH, here);
  return here;
}

struct OldStyle {
  OldStyle() : previous(CurrentFolder()) { UseOldStyleFolderChooser(true); }
  ~OldStyle() {
    UseOldStyleFolderChooser(false);
    SetCurrentDirectoryA(previous.c_str());
  }
  std::string previous;
};

}  // namespace

// The old-style chooser answers the folder it shows at OK; OK without leaving a given start
// folder chooses nothing, Cancel neither; with no start folder any OK chooses.
TEST_F(Parts, OldStyleFolderChooserAnswersTheFolderItShows) {
  suitetest::TempFolder dir("選ぶ");
  const std::string sub = dir.File("下の階");
  CreateDirectoryA(sub.c_str(), nullptr);
  OldStyle old;
  const struct {
    const char* start;  // "dir", "" or
    const char* moveTo;  // "sub" or null (stay)
    int button;
    int result;
    const char* path;  // what path holds after: "dir", "sub" or "" (unchanged empty)
  } cases[] = {
      {"dir", nullptr, IDOK, -1, "dir"},
      {"dir", "sub", IDOK, 1, "sub"},
      {"dir", "sub", IDCANCEL, -1, "dir"},
      {"", nullptr, IDOK, 1, "here"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.start) + (c.moveTo ? " -> sub " : " ") + (c.button == IDOK ? "OK" : "Cancel"));
    SetCurrentDirectoryA(dir.Path().c_str());
    char path[MAX_PATH] = {};
    if (c.start[0]) std::snprintf(path, sizeof path, "%s", dir.Path().c_str());
    static std::string move;
    static int button;
    move = c.moveTo ? sub : std::string();
    button = c.button;
    dialogs::Driver d({{"ﾌｫﾙﾀﾞの選択", [](HWND w) {
                          EXPECT_NE(nullptr, GetDlgItem(w, 1121));
                          if (!move.empty()) SetCurrentDirectoryA(move.c_str());
                          PostMessageA(w, WM_COMMAND, button, 0);
                        }}});
    EXPECT_EQ(BrowseForFolder(nullptr, path, nullptr), c.result);
    EXPECT_TRUE(dialogs::gSteps.empty());
    const std::string want = std::strcmp(c.path, "sub") == 0 ? sub : dir.Path();
    EXPECT_EQ(std::string(path), want);
  }
  EXPECT_TRUE(gShown.empty());
}

// The shell's browser opens at the start folder and answers it; a folder removed while
// the browser is open is refused with 10222 (0).
TEST_F(Parts, ShellFolderBrowserStartsAtTheFolderAndRefusesAVanishedOne) {
  suitetest::TempFolder dir("殻");
  enum Change { kNone, kRemoveAtOk };
  const struct {
    const char* name;
    Change change;
    int result;
  } cases[] = {{"残る", kNone, 1}, {"消える", kRemoveAtOk, 0}};
  // The folders that are there from the start are made before any browser opens, and the
  // shell is told of them.
  for (const auto& c : cases) {
    CreateDirectoryA(dir.File(c.name).c_str(), nullptr);
    SHChangeNotify(SHCNE_MKDIR, SHCNF_PATHA | SHCNF_FLUSH, dir.File(c.name).c_str(), nullptr);
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    gShown.clear();
    static std::string folder;
    static Change change;
    folder = dir.File(c.name);
    change = c.change;
    char path[MAX_PATH] = {};
    std::snprintf(path, sizeof path, "%s", folder.c_str());
    // The text of the browser's selected folder, once one is selected.
    static const auto shows = [](HWND w, const char* leaf) {
      HWND tree = driver::FindChild(w, "SysTreeView32");
      HTREEITEM item = tree ? TreeView_GetSelection(tree) : nullptr;
      char text[MAX_PATH] = {};
      TVITEMA tv{};
      tv.mask = TVIF_TEXT;
      tv.hItem = item;
      tv.pszText = text;
      tv.cchTextMax = sizeof text;
      return item && SendMessageA(tree, TVM_GETITEMA, 0, (LPARAM)&tv) && std::strcmp(leaf, text) == 0;
    };
    static std::string leaf;
    leaf = c.name;
    // The browser is the only dialog of the thread: its caption is the system's.
    dialogs::Driver d({});
    dialogs::gSteps.push_back({"",
                               [](HWND w) {
                                 if (change == kRemoveAtOk) RemoveDirectoryA(folder.c_str());
                                 PostMessageA(w, WM_COMMAND, IDOK, 0);
                               },
                               [](HWND w) { return shows(w, leaf.c_str()); }});
    EXPECT_EQ(BrowseForFolder(nullptr, path, "部品ﾌｧｲﾙのﾌｫﾙﾀﾞ"), c.result);
    EXPECT_TRUE(dialogs::gSteps.empty());
    EXPECT_EQ(std::string(path), folder);
    if (c.change == kRemoveAtOk) {
      ASSERT_EQ(gShown.size(), 1u);
      EXPECT_EQ(gShown[0], "フォルダが見つかりません。");
    } else {
      EXPECT_TRUE(gShown.empty());
    }
  }
}

// Only drive and network paths may be chosen.
TEST_F(Parts, FolderPathsAndShortcuts) {
  const struct {
    const char* path;
    bool ok;
  } cases[] = {{"C:\\", true}, {"C:\\表\\ソ", true}, {"\\\\server\\share", true}, {"C:", false}, {"表\\x", false}, {"", false}};
  for (const auto& c : cases) EXPECT_EQ(IsDriveOrNetworkPath(c.path, false, nullptr), c.ok) << c.path;
  EXPECT_TRUE(gShown.empty());
  EXPECT_FALSE(IsDriveOrNetworkPath("ソ", true, nullptr));
  ASSERT_EQ(gShown.size(), 1u);
  EXPECT_EQ(gShown[0], "このフォルダは指定できません。");

  // A plain folder or file is no shortcut; a shortcut file made through the shell's own
  // link object leads to its folder.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  suitetest::TempFolder dir("近道");
  const std::string target = dir.File("行き先");
  ASSERT_TRUE(CreateDirectoryA(target.c_str(), nullptr));
  const std::string plain = dir.File("ただの.txt");
  ASSERT_TRUE(suitetest::WriteAll(plain, "x", 1));
  const std::string shortcut = dir.File("行き先への近道.lnk");
  {
    IShellLinkA* link = nullptr;
    ASSERT_TRUE(SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, (void**)&link)));
    ASSERT_TRUE(SUCCEEDED(link->SetPath(target.c_str())));
    IPersistFile* file = nullptr;
    ASSERT_TRUE(SUCCEEDED(link->QueryInterface(IID_IPersistFile, (void**)&file)));
    WCHAR wide[MAX_PATH] = {};
    MultiByteToWideChar(CP_ACP, 0, shortcut.c_str(), -1, wide, MAX_PATH);
    EXPECT_TRUE(SUCCEEDED(file->Save(wide, TRUE)));
    file->Release();
    link->Release();
  }
  const struct {
    std::string item;
    bool shortcut;
  } items[] = {{dir.Path(), false}, {target, false}, {plain, false}, {shortcut, true}};
  for (const auto& c : items) {
    LPITEMIDLIST item = ILCreateFromPathA(c.item.c_str());
    ASSERT_NE(nullptr, item) << c.item;
    char path[MAX_PATH] = {};
    EXPECT_EQ(c.shortcut, ResolveFolderShortcut(item, path)) << c.item;
    if (c.shortcut) EXPECT_STREQ(target.c_str(), path);
    ILFree(item);
  }
  if (SUCCEEDED(com)) CoUninitialize();
}

// The create dialog's "ﾌｫﾙﾀﾞ選択(&S)..." goes through the folder chooser: the library is made
// in the folder chosen there.
TEST_F(Parts, CreateDialogChoosesItsFolderThroughTheFolderChooser) {
  suitetest::TempFolder dir("作る場所");
  static std::string sub;
  sub = dir.File("奥");
  CreateDirectoryA(sub.c_str(), nullptr);
  MakeLibrary(dir.File("old.dlb"), {});
  WriteIniString("Lib", "lib", dir.File("old.dlb").c_str());
  OldStyle old;
  static std::string shown;
  dialogs::Driver d({{"部品ﾌｧｲﾙ作成", [](HWND w) { dialogs::Press(w, IDC_PARTS_CHOOSE_FOLDER); }},
                     {"ﾌｫﾙﾀﾞの選択", [](HWND w) {
                        SetCurrentDirectoryA(sub.c_str());
                        PostMessageA(w, WM_COMMAND, IDOK, 0);
                      }},
                     {"部品ﾌｧｲﾙ作成", [](HWND w) {
                        char text[MAX_PATH] = {};
                        GetDlgItemTextA(w, IDC_PARTS_PATH_TEXT, text, sizeof text);
                        shown = text;
                        dialogs::SetText(w, IDC_PARTS_FILE_NAME, "奥の部品");
                        dialogs::Press(w, IDOK);
                      },
                      [](HWND w) {
                        char text[MAX_PATH] = {};
                        GetDlgItemTextA(w, IDC_PARTS_PATH_TEXT, text, sizeof text);
                        return std::string(text) == sub + "\\";
                      }}});
  ShowCreateLibraryDialog();
  EXPECT_TRUE(dialogs::gSteps.empty()) << dialogs::gSeen.size();
  EXPECT_EQ(shown, sub + "\\");
  char title[80] = {};
  EXPECT_TRUE(GetLibraryTitle(kPartsOwn, (sub + "\\奥の部品.dlb").c_str(), title));
}

namespace {

// A library of pen tips named by their record numbers, of the given widths; record 0 is
// deleted when asked, so that numbers and list positions part.
void MakeTipLibrary(const std::string& path, std::vector<int> widths, bool deleteFirst) {
  ASSERT_EQ(1, CreateQuorLibraryFile(path.c_str(), "ﾍﾟﾝ先", 1));
  std::unique_ptr<LibraryAccess> lib(OpenPartsLibrary(path.c_str(), 1));
  ASSERT_TRUE(lib);
  // As registering stores them: every record with the 256-level grey ramp.
  lib->all256 = 1;
  for (int i = 0; i < PALLET_ENTRIES; ++i) lib->palette[i] = PalletDef{(uint8_t)i, (uint8_t)i, (uint8_t)i, 0};
  for (size_t i = 0; i < widths.size(); ++i) {
    Colorpctldef p{};
    p.bits = 8;
    p.width = widths[i];
    p.height = 5;
    p.rowBytes = (p.width + 3) & ~3u;
    p.planeSize = p.rowBytes * p.height;
    p.pixels = static_cast<unsigned char*>(AllocZeroed(p.planeSize));
    std::memset(p.pixels, 200, p.planeSize);
    int n = -1;
    ASSERT_TRUE(lib->AddImage(std::to_string(i).c_str(), &p, lib->palette, &n));
    FreeBlock(p.pixels);
  }
  if (deleteFirst) {
    lib->MakeNameList();
    ASSERT_TRUE(lib->Delete(0));
  }
}

LatticeList* GridOf(HWND dialog, int id) {
  return dynamic_cast<LatticeList*>(TWindow::GetWindowPtr(driver::FindChild(dialog, "LatticeList", id)));
}

// A click in the middle of cell i of a grid whose cells are cell dots wide, columns a row.
void ClickCell(HWND dialog, int id, int i, int cell, int columns) {
  HWND grid = driver::FindChild(dialog, "LatticeList", id);
  const LPARAM at = MAKELPARAM((i % columns) * cell + cell / 2, (i / columns) * cell + cell / 2);
  PostMessageA(grid, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageA(grid, WM_LBUTTONUP, 0, at);
}

std::vector<std::string> TabTexts(HWND sheet) {
  HWND tab = driver::FindChild(sheet, "SysTabControl32", 6041);
  std::vector<std::string> texts;
  const int n = (int)SendMessageA(tab, TCM_GETITEMCOUNT, 0, 0);
  for (int i = 0; i < n; ++i) {
    char text[64] = {};
    TCITEMA item{};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    SendMessageA(tab, TCM_GETITEMA, i, (LPARAM)&item);
    texts.push_back(text);
  }
  return texts;
}

}  // namespace

// "ﾀｲﾙの選択" on the fixed page: the slot's pattern is marked, a click chooses the pattern
// of the tile file's band and column, the registered-tile flag and "no pattern" go.
TEST_F(Parts, TheTileSheetChoosesABuiltInPattern) {
  MakeTipLibrary(Data("RTXTEXTR.DLB"), {10}, false);
  FillPattern1.Set(3);
  TileRecord1.Set((int16_t)0x8005);
  static std::vector<std::string> tabs;
  static int shownTab = -1, marked = -1;
  dialogs::Driver d({{"ﾀｲﾙの選択", [](HWND w) {
                        tabs = TabTexts(w);
                        shownTab = (int)SendDlgItemMessageA(w, 6041, TCM_GETCURSEL, 0, 0);
                        LatticeList* list = GridOf(w, IDC_PATTERN_LIST);
                        marked = list ? list->Grid().marked : -2;
                        driver::Shot::OfWindow(w).Save("tile-sheet-fixed");
                        ClickCell(w, IDC_PATTERN_LIST, 17, 24, 8);
                      }}});
  EXPECT_TRUE(ShowPatternSelectSheet(false));
  EXPECT_EQ(tabs, (std::vector<std::string>{"固定ﾊﾟﾀｰﾝ", "任意ﾊﾟﾀｰﾝ"}));
  EXPECT_EQ(shownTab, 0);
  EXPECT_EQ(marked, 3);
  EXPECT_EQ(FillPattern1.Get(), 17);
  EXPECT_EQ(TileRecord1.Get(), 5);
  EXPECT_EQ(PenTipSource.Get() & kTileFlag1, 0);
  // Pattern 17: band 1, column 1, so line k holds bytes 2 and 3 of stored row 16 + k.
  const Colorpctldef* slot = FillPatternPicture(0);
  ASSERT_TRUE(slot);
  ASSERT_EQ(slot->width, 16u);
  for (int k = 0; k < 16; ++k) {
    EXPECT_EQ(slot->pixels[k * slot->rowBytes], TileByte(16 + k, 2)) << k;
    EXPECT_EQ(slot->pixels[k * slot->rowBytes + 1], TileByte(16 + k, 3)) << k;
  }
  EXPECT_TRUE(gShown.empty());
}

// A slot holding a registered tile opens on the tile page with the tile marked by its record
// number (records and positions parted by a deletion) and its size and name shown; a click
// takes another tile. Without the tile library the sheet does not open.
TEST_F(Parts, TheTileSheetChoosesARegisteredTile) {
  dialogs::Driver none({});
  EXPECT_FALSE(ShowPatternSelectSheet(true));
  ASSERT_EQ(gShown.size(), 1u);
  EXPECT_EQ(gShown[0], "タイルファイル（RTXTEXTR.DLB）が見つかりません。");
  EXPECT_TRUE(dialogs::gSeen.empty());

  gShown.clear();
  MakeTipLibrary(Data("RTXTEXTR.DLB"), {10, 20, 30}, true);
  TileRecord2.Set(2);
  PenTipSource.Set((uint8_t)(PenTipSource.Get() | kTileFlag2));
  static int shownTab = -1, marked = -1;
  static std::string info;
  dialogs::Driver d({{"ﾀｲﾙの選択", [](HWND w) {
                        shownTab = (int)SendDlgItemMessageA(w, 6041, TCM_GETCURSEL, 0, 0);
                        LatticeList* grid = GridOf(w, IDC_TEXTURE_GRID);
                        marked = grid ? grid->Grid().marked : -2;
                        info = driver::Text(driver::FindChild(w, "Static", IDC_TEXTURE_INFO));
                        driver::Shot::OfWindow(w).Save("tile-sheet-registered");
                        ClickCell(w, IDC_TEXTURE_GRID, 0, 42, 5);
                      }}});
  EXPECT_TRUE(ShowPatternSelectSheet(true));
  EXPECT_EQ(shownTab, 1);
  EXPECT_EQ(marked, 1);
  EXPECT_EQ(info, "30 x 5 2");
  EXPECT_EQ(TileRecord2.Get(), 1);
  EXPECT_NE(PenTipSource.Get() & kTileFlag2, 0);
  ASSERT_TRUE(FillPatternPicture(1));
  EXPECT_EQ(FillPatternPicture(1)->width, 20u);
  EXPECT_TRUE(gShown.empty());
}

// The pen-tip chooser marks the remembered tip by its name, hands out the clicked one and
// remembers its record number; cancelling hands out nothing; without the file it says so.
TEST_F(Parts, ThePenTipChooserHandsOutTheClickedTip) {
  EXPECT_EQ(ChoosePenTipPart(), nullptr);
  ASSERT_EQ(gShown.size(), 1u);
  EXPECT_EQ(gShown[0], "ペン先ファイル（RTX_PEN.DLB）が見つかりません。");

  gShown.clear();
  MakeTipLibrary(Data("RTX_PEN.DLB"), {6, 9, 12}, true);
  PenTipRecord.Set(2);
  static int marked = -1;
  dialogs::Driver d({{"ﾍﾟﾝ呼出", [](HWND w) {
                        LatticeList* grid = GridOf(w, IDC_PEN_TIP_GRID);
                        marked = grid ? grid->Grid().marked : -2;
                        driver::Shot::OfWindow(w).Save("pen-tip-chooser");
                        ClickCell(w, IDC_PEN_TIP_GRID, 0, 42, 5);
                      }},
                     {"ﾍﾟﾝ呼出", [](HWND w) { dialogs::Press(w, IDCANCEL); }}});
  Colorpctldef* tip = ChoosePenTipPart();
  ASSERT_TRUE(tip);
  EXPECT_EQ(marked, 1);
  EXPECT_EQ(tip->width, 9u);
  EXPECT_EQ(tip->pixels, reinterpret_cast<unsigned char*>(tip + 1));
  EXPECT_EQ(tip->flags & 0x100000, 0x100000u);
  EXPECT_EQ(PenTipRecord.Get(), 1);
  FreeBlock(tip);
  EXPECT_EQ(ChoosePenTipPart(), nullptr);
  EXPECT_EQ(PenTipRecord.Get(), 1);
  EXPECT_TRUE(gShown.empty());
  EXPECT_TRUE(dialogs::gSteps.empty());
}
