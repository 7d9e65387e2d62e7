// The Tools menu's palette commands in the running application, each sent to the main
// window as its menu item sends it: free palette entries filled, a palette saved, loaded
// and deleted by name, the background colour replaced or only set; each change one undo
// step. And the edge decoration's gradation taken from the gradation file.
#include <gtest/gtest.h>
#include <imm.h>

#include <cstring>
#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "framework/RDialog.h"
#include "platform/classlib/TXOwl.h"
#include "platform/testing/SuiteTest.h"
#include "rtx/app/QuorAppl.h"
#include "rtx/colour/CCWin.h"
#include "rtx/colour/ColourChooser.h"
#include "rtx/colour/ColourDialogIds.h"
#include "rtx/colour/ColourMap.h"
#include "rtx/colour/ColourSlots.h"
#include "rtx/core/base/Arithmetic.h"
#include "rtx/colour/ColourGrid.h"
#include "rtx/colour/GradList.h"
#include "rtx/colour/GradationCPanel.h"
#include "rtx/colour/ColourPaletteWindow.h"
#include "rtx/core/base/DrawingColours.h"
#include "rtx/raster/ShapePens.h"
#include "rtx/text/tools/LetterLineGet.h"
#include "rtx/tools/EdBase.h"
#include "rtx/tools/ShapeTools.h"
#include "rtx/toolwindows/palettes/ToolWin.h"
#include "rtx/colour/GradationEditor.h"
#include "rtx/colour/PaletteFile.h"
#include "rtx/colour/PaletteMenu.h"
#include "rtx/core/FrameworkSettings.h"
#include "rtx/core/RtxFolders.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/ColorModels.h"
#include "rtx/core/base/RDataId.h"
#include "rtx/core/base/RtxIds.h"
#include "rtx/document/DocumentWindow.h"
#include "rtx/document/EditDocument.h"
#include "rtx/document/ImageDocument.h"
#include "rtx/filters/dialogs/FilterDialogEx.h"
#include "framework/FrameworkHost.h"
#include "rtx/app/QuorFrame.h"
#include "rtx/filters/effects/FilterTable.h"
#include "rtx/filters/second/EdgeDecoration.h"
#include "rtx/controls/ControlClasses.h"
#include "rtx/app/RtxFrameworkHost.h"
#include "rtx/raster/UndoTiles.h"
#include "rtx/files/parts/PartsLibrary.h"
#include "rtx/controls/PrefsSheetIds.h"
#include "rtx/tools/PaintTools.h"

namespace {

std::vector<std::string> gShown;
int gQuestionAnswer = IDYES;
int RecordBox(HWND, const char* text, const char*, UINT type) {
  gShown.push_back(text);
  return (type & 0xF) == MB_YESNO ? gQuestionAnswer : IDOK;
}

// The answers for the dialogs as they come up, one each, in order.
std::deque<std::function<void(HWND)>> gAnswers;
HWND gAnswered = nullptr;
void CALLBACK AnswerTimer(HWND, UINT, UINT_PTR, DWORD) {
  RDialog* top = RDialog::TopDialog();
  if (gAnswers.empty() || !top || !top->GetHandle() || !::IsWindowVisible(top->GetHandle())) return;
  // A dialog disabled under another it opened waits until that one is gone.
  if (top->GetHandle() == gAnswered || !::IsWindowEnabled(top->GetHandle())) return;
  gAnswered = top->GetHandle();
  auto answer = std::move(gAnswers.front());
  gAnswers.pop_front();
  answer(gAnswered);
}
void Press(HWND d, int id) { ::PostMessageA(d, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)::GetDlgItem(d, id)); }
void Type(HWND d, int id, const char* text) { ::SetDlgItemTextA(d, id, text); }

using Palette = std::vector<PalletDef>;
Palette PaletteOf(const vdatadef* p) { return Palette(p->palette, p->palette + 256); }
bool Same(const PalletDef& a, const PalletDef& b) { return a.red == b.red && a.green == b.green && a.blue == b.blue; }

class PaletteMenuCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    SetFrameworkHost(&RtxFrameworkHost::Instance());
    RegisterControlClasses(::GetModuleHandleA(nullptr));
    RegisterFilterDialogClasses(::GetModuleHandleA(nullptr));
    ResetSettingsToFactory();
    ASSERT_TRUE(SetProgramFolderFromPath(dir.File("RTX.EXE").c_str()));
    ASSERT_TRUE(EnsureDocFolder());
    SetMenuMode(2);
    gShown.clear();
    gAnswers.clear();
    gAnswered = nullptr;
    gQuestionAnswer = IDYES;
    before = SetClasslibMessageBoxHook(RecordBox);
    app.InitInstance();
    frame = app.GetMainWindow()->HWindow;
    timer = ::SetTimer(nullptr, 0, 40, AnswerTimer);
  }
  void TearDown() override {
    ::KillTimer(nullptr, timer);
    gAnswers.clear();
    for (int i = app.CountDocuments() - 1; i >= 0; --i)
      if (auto* d = dynamic_cast<VDefData*>(app.DocumentAt(i))) d->Picture()->flags &= ~0xE0000000u;
    if (TheClient) TheClient->CanClose();
    SetClasslibMessageBoxHook(before);
    ResetSettingsToFactory();
  }
  // An 8-bit picture of the given palette count, its pixels running through the entries.
  vdatadef* OpenPalettePicture(int width, int height, uint32_t colours, const Palette& palette) {
    std::vector<unsigned char> pixels((size_t)((width + 3) & ~3) * height);
    Colorpctldef image{};
    image.bits = 8;
    image.width = (uint32_t)width;
    image.height = (uint32_t)height;
    image.rowBytes = (width + 3) & ~3;
    image.planeSize = (uint32_t)pixels.size();
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) pixels[(size_t)(y * image.rowBytes + x)] = (unsigned char)((y * width + x) % colours);
    image.pixels = pixels.data();
    VDefData* document = OpenImageAsNewDocument(image, 0, 0, colours, palette.data(), nullptr, false);
    if (!document) return nullptr;
    MSG msg;
    for (int i = 0; i < 3; ++i)
      while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&msg);
    vdatadef* p = document->Picture();
    // The new window is the active one and its picture the one the commands work on.
    std::memcpy(p->palette, palette.data(), sizeof p->palette);
    return p == gCurrentPicture ? p : nullptr;
  }
  void Command(UINT id) {
    gAnswered = nullptr;  // a new dialog may come up under a handle an earlier one had
    ::SendMessageA(frame, WM_COMMAND, id, 0);
    MSG msg;
    for (int i = 0; i < 3; ++i)
      while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&msg);
  }
  bool Enabled(UINT id) {
    HMENU menu = ::GetMenu(frame);
    ::SendMessageA(frame, WM_INITMENUPOPUP, (WPARAM)FindPopup(menu, id), 0);
    return !(::GetMenuState(menu, id, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED));
  }
  static HMENU FindPopup(HMENU menu, UINT id) {
    for (int i = 0; i < ::GetMenuItemCount(menu); ++i)
      if (HMENU sub = ::GetSubMenu(menu, i)) {
        if (::GetMenuState(sub, id, MF_BYCOMMAND) != (UINT)-1 && ::GetMenuItemID(sub, 0) != (UINT)-1) {
          for (int k = 0; k < ::GetMenuItemCount(sub); ++k)
            if (::GetMenuItemID(sub, k) == id) return sub;
        }
        if (HMENU found = FindPopup(sub, id)) return found;
      }
    return nullptr;
  }

  suitetest::TempFolder dir{"palettemenu"};
  RDataIdArray registry;
  QuorAppl app;
  HWND frame = nullptr;
  UINT_PTR timer = 0;
  TMessageBoxHook before = nullptr;
};

Palette Graded(uint32_t colours, int blackTail) {
  Palette p(256, PalletDef{0, 0, 0, 0});
  for (uint32_t i = 0; i < colours; ++i) {
    const bool black = (int)i >= (int)colours - blackTail;
    p[i] = PalletDef{(uint8_t)i, (uint8_t)(black ? 0 : i | 1), (uint8_t)(black ? 0 : 255 - i), (uint8_t)(black ? 0 : 7)};
  }
  return p;
}

// The standard colours s[] spread over the free entries from the first multiple of 16:
// s[0..15] one by one, then half a step, then whole steps (4 for 40 free entries).
TEST(FreePaletteEntries, StandardColoursSpreadFromAMultipleOfSixteen) {
  vdatadef standard{};
  standard.bits = 8;
  standard.colourCount = 256;
  MakeStandardPalette(&standard);
  const PalletDef* s = standard.palette;

  vdatadef p{};
  p.bits = 8;
  p.colourCount = 256;
  const Palette graded = Graded(256, 40);
  std::memcpy(p.palette, graded.data(), sizeof p.palette);
  EXPECT_EQ(40, TrailingBlackEntries(p));
  EXPECT_EQ(40, FillFreePaletteEntries(p));
  const struct {
    int entry, source;
  } spread[] = {{224, 0}, {225, 1}, {239, 15}, {240, 16}, {241, 18}, {242, 22}, {255, 74}, {217, 78}, {218, 82}, {223, 102}};
  for (const auto& c : spread) EXPECT_TRUE(Same(s[c.source], p.palette[c.entry])) << c.entry;
  EXPECT_TRUE(Same(PalletDef{216, 0, 0, 0}, p.palette[216])) << "the first free entry stays black";
  for (int i = 0; i < 216; ++i) ASSERT_TRUE(Same(graded[(size_t)i], p.palette[i])) << i;
  for (int i = 0; i < 256; ++i) ASSERT_EQ(i, p.palette[i].index);

  // Three free entries of 16: the lowest stays black, the two above take s[0] and s[1].
  vdatadef sixteen{};
  sixteen.bits = 8;
  sixteen.colourCount = 16;
  const Palette small = Graded(16, 3);
  std::memcpy(sixteen.palette, small.data(), sizeof sixteen.palette);
  EXPECT_EQ(3, FillFreePaletteEntries(sixteen));
  EXPECT_TRUE(Same(PalletDef{13, 0, 0, 0}, sixteen.palette[13]));
  EXPECT_TRUE(Same(s[0], sixteen.palette[14]));
  EXPECT_TRUE(Same(s[1], sixteen.palette[15]));
  EXPECT_TRUE(Same(small[12], sixteen.palette[12]));
}

TEST_F(PaletteMenuCommands, FreeEntriesAreFilledAsOneUndoStepOrRefused) {
  vdatadef* p = OpenPalettePicture(8, 4, 256, Graded(256, 40));
  ASSERT_NE(p, nullptr);
  const Palette start = PaletteOf(p);
  ASSERT_TRUE(Enabled(CM_RTX_PALETTE_FILL_FREE));
  Command(CM_RTX_PALETTE_FILL_FREE);
  EXPECT_TRUE(gShown.empty());
  EXPECT_FALSE(Same(start[225], p->palette[225]));
  EXPECT_TRUE(p->flags & kPictPixelsChanged);
  Command(CM_RTX_UNDO);
  for (int i = 0; i < 256; ++i) ASSERT_TRUE(Same(start[(size_t)i], p->palette[i])) << i;
  Command(CM_RTX_REDO);
  EXPECT_FALSE(Same(start[225], p->palette[225]));

  // Two black entries at the end are no room.
  vdatadef* q = OpenPalettePicture(8, 4, 256, Graded(256, 2));
  ASSERT_NE(q, nullptr);
  const Palette kept = PaletteOf(q);
  Command(CM_RTX_PALETTE_FILL_FREE);
  ASSERT_EQ(1u, gShown.size());
  EXPECT_EQ("カラーパレット内に空いている領域がありません。", gShown[0]);
  for (int i = 0; i < 256; ++i) ASSERT_TRUE(Same(kept[(size_t)i], q->palette[i])) << i;
}

TEST_F(PaletteMenuCommands, APaletteIsSavedLoadedWithOrWithoutItsLookAndDeleted) {
  Palette reversed(256);
  for (int i = 0; i < 256; ++i) reversed[(size_t)i] = PalletDef{(uint8_t)i, (uint8_t)(255 - i), (uint8_t)(255 - i), (uint8_t)(255 - i)};
  Palette ramp(256);
  for (int i = 0; i < 256; ++i) ramp[(size_t)i] = PalletDef{(uint8_t)i, (uint8_t)i, (uint8_t)i, (uint8_t)i};

  // Save the reversed ramp under a name: the dialog closes, the file holds it.
  vdatadef* source = OpenPalettePicture(4, 4, 256, reversed);
  ASSERT_NE(source, nullptr);
  ASSERT_TRUE(Enabled(CM_RTX_PALETTE_FILE));
  bool saveEnabledEmpty = true, deleteEnabled = true;
  gAnswers.push_back([&](HWND d) {
    Type(d, IDC_PALETTE_NAME, "");
    saveEnabledEmpty = ::IsWindowEnabled(::GetDlgItem(d, IDC_PALETTE_SAVE));
    deleteEnabled = ::IsWindowEnabled(::GetDlgItem(d, IDC_PALETTE_DELETE));
    Type(d, IDC_PALETTE_NAME, "反転");
    Press(d, IDC_PALETTE_SAVE);
  });
  Command(CM_RTX_PALETTE_FILE);
  EXPECT_TRUE(gAnswers.empty());
  EXPECT_FALSE(saveEnabledEmpty);
  EXPECT_FALSE(deleteEnabled);
  {
    QuorPalletReadWrite file;
    ASSERT_EQ(4, file.Open(false));
    EXPECT_EQ(3, file.FindEntry("反転", false));
    vdatadef stored{};
    stored.bits = 8;
    stored.colourCount = 256;
    EXPECT_EQ(256, file.ReadPalette(3, stored));
    EXPECT_EQ(255, stored.palette[0].red) << "stored";
    EXPECT_EQ(0, stored.palette[255].red) << "stored";
  }

  // Loaded into a ramp picture with the box clear: the pixels move to the nearest new
  // entries, so every pixel keeps its colour. One undo step puts pixels and palette back.
  vdatadef* p = OpenPalettePicture(16, 16, 256, ramp);
  ASSERT_NE(p, nullptr);
  const std::vector<uint8_t> pixels(p->pixels, p->pixels + p->pixelBytes);
  gAnswers.push_back([&](HWND d) {
    Type(d, IDC_PALETTE_NAME, "反転");
    Press(d, IDC_PALETTE_LOAD);
  });
  ASSERT_TRUE(Enabled(CM_RTX_PALETTE_FILE));
  Command(CM_RTX_PALETTE_FILE);
  EXPECT_TRUE(gAnswers.empty()) << "the dialog came up";
  EXPECT_TRUE(gShown.empty());
  EXPECT_EQ(255, p->palette[0].red);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(255 - pixels[(size_t)i], p->pixels[i]) << i;
  Command(CM_RTX_UNDO);
  EXPECT_EQ(0, p->palette[0].red);
  EXPECT_EQ(pixels, std::vector<uint8_t>(p->pixels, p->pixels + p->pixelBytes));

  // With "画像に反映する" ticked the indices stay and the picture shows the new colours.
  gAnswers.push_back([&](HWND d) {
    Type(d, IDC_PALETTE_NAME, "反転");
    ::CheckDlgButton(d, IDC_PALETTE_KEEP_INDICES, BST_CHECKED);
    Press(d, IDC_PALETTE_LOAD);
  });
  Command(CM_RTX_PALETTE_FILE);
  EXPECT_EQ(255, p->palette[0].red);
  EXPECT_EQ(pixels, std::vector<uint8_t>(p->pixels, p->pixels + p->pixelBytes));

  // A built-in name cannot be deleted nor saved over; an unknown name is not found; a
  // stored one goes after the question.
  gAnswers.push_back([&](HWND d) {
    ::SendDlgItemMessageA(d, IDC_PALETTE_LIST, LB_SETCURSEL, 0, 0);
    ::SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDC_PALETTE_LIST, LBN_SELCHANGE), (LPARAM)::GetDlgItem(d, IDC_PALETTE_LIST));
    deleteEnabled = ::IsWindowEnabled(::GetDlgItem(d, IDC_PALETTE_DELETE));
    ::SendMessageA(d, WM_COMMAND, IDC_PALETTE_SAVE, 0);
    Type(d, IDC_PALETTE_NAME, "ない");
    ::SendMessageA(d, WM_COMMAND, IDC_PALETTE_DELETE, 0);
    Type(d, IDC_PALETTE_NAME, "反転");
    ::SendMessageA(d, WM_COMMAND, IDC_PALETTE_DELETE, 0);
    char name[32] = {};
    ::GetDlgItemTextA(d, IDC_PALETTE_NAME, name, sizeof name);
    EXPECT_STREQ("", name);
    EXPECT_EQ(3, (int)::SendDlgItemMessageA(d, IDC_PALETTE_LIST, LB_GETCOUNT, 0, 0));
    Press(d, IDCANCEL);
  });
  Command(CM_RTX_PALETTE_FILE);
  EXPECT_FALSE(deleteEnabled);
  ASSERT_EQ(3u, gShown.size());
  EXPECT_EQ("選択したカラーパレットは指定できません。", gShown[0]);
  EXPECT_EQ("カラーパレットが見つかりません。", gShown[1]);
  EXPECT_EQ("削除します。よろしいですか？", gShown[2]);
  QuorPalletReadWrite file;
  EXPECT_EQ(3, file.Open(false));
}

// "ｶﾗｰﾊﾟﾚｯﾄの選択" as the user works its list and name: at the start the name is the
// current palette's, "削除" is off and "画像に反映する" only for palette pictures; a name
// picked in the list goes into the edit and "削除" follows whether it is built in; typing
// clears the list's choice and "削除"; "保存" is on exactly while there is a name; at most
// 23 characters are typed. Each row is one step and the states after it.
TEST_F(PaletteMenuCommands, ThePaletteListAndTheNameFollowEachOther) {
  {
    QuorPalletReadWrite file;
    ASSERT_EQ(3, file.Open(true));
    vdatadef any{};
    any.bits = 8;
    any.colourCount = 256;
    ASSERT_TRUE(file.WritePalette(any, "自分の"));
  }
  std::strcpy(CurrentPaletteName, "自分の");
  struct Step {
    const char* what;
    int listItem;      // picked in the list, or -1
    const char* keys;  // typed, or null; "\b" erases one character
    const char* name;  // the edit's text after the step
    int selected;      // the list's choice after it
    bool save, erase;  // "保存" and "削除" enabled
  };
  const Step steps[] = {
      {"start", -1, nullptr, "自分の", -1, true, false},
      {"a stored name", 3, nullptr, "自分の", 3, true, true},
      {"a built-in one", 1, nullptr, "ｸﾞﾚ-ｽｹ-ﾙﾊﾟﾚｯﾄ", 1, true, false},
      {"typing", -1, "x", "ｸﾞﾚ-ｽｹ-ﾙﾊﾟﾚｯﾄx", -1, true, false},
      {"the stored one again", 3, nullptr, "自分の", 3, true, true},
      {"erased", -1, "\b\b\b\b\b\b", "", -1, false, false},
      {"too long", -1, "abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnopqrstuvw", -1, true, false},
  };
  struct Seen {
    std::string name;
    int selected;
    bool save, erase;
  };
  auto runDialog = [&](std::vector<Seen>& seen, bool& keepEnabled) {
    gAnswers.push_back([&](HWND d) {
      HWND list = ::GetDlgItem(d, IDC_PALETTE_LIST), edit = ::GetDlgItem(d, IDC_PALETTE_NAME);
      keepEnabled = ::IsWindowEnabled(::GetDlgItem(d, IDC_PALETTE_KEEP_INDICES));
      for (const Step& step : steps) {
        if (step.listItem >= 0) {
          ::SendMessageA(list, LB_SETCURSEL, (WPARAM)step.listItem, 0);
          ::SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDC_PALETTE_LIST, LBN_SELCHANGE), (LPARAM)list);
        }
        if (step.keys) {
          ::SendMessageA(edit, EM_SETSEL, 0x7FFF, 0x7FFF);
          for (const char* k = step.keys; *k; ++k) ::SendMessageA(edit, WM_CHAR, (WPARAM)(unsigned char)*k, 1);
        }
        char text[64] = {};
        ::GetWindowTextA(edit, text, sizeof text);
        seen.push_back({text, (int)::SendMessageA(list, LB_GETCURSEL, 0, 0),
                        ::IsWindowEnabled(::GetDlgItem(d, IDC_PALETTE_SAVE)) != FALSE,
                        ::IsWindowEnabled(::GetDlgItem(d, IDC_PALETTE_DELETE)) != FALSE});
      }
      // With no name a save is refused with 10203.
      ::SetWindowTextA(edit, "");
      ::SendMessageA(d, WM_COMMAND, IDC_PALETTE_SAVE, 0);
      Press(d, IDCANCEL);
    });
    gShown.clear();
    Command(CM_RTX_PALETTE_FILE);
    EXPECT_TRUE(gAnswers.empty());
    EXPECT_EQ(std::vector<std::string>{"名前を入力してください。"}, gShown);
  };

  ASSERT_NE(nullptr, OpenPalettePicture(4, 4, 256, Graded(256, 0)));
  std::vector<Seen> seen;
  bool keepEnabled = false;
  runDialog(seen, keepEnabled);
  EXPECT_TRUE(keepEnabled) << "a palette picture may keep its indices";
  ASSERT_EQ(std::size(steps), seen.size());
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(steps[i].name, seen[i].name) << steps[i].what;
    EXPECT_EQ(steps[i].selected, seen[i].selected) << steps[i].what;
    EXPECT_EQ(steps[i].save, seen[i].save) << steps[i].what;
    EXPECT_EQ(steps[i].erase, seen[i].erase) << steps[i].what;
  }

  // A full-colour picture has no indices to keep.
  auto* document = new VDefData(&app);
  ASSERT_TRUE(document->MakeBlank(8, 8));
  auto* window = new VDefWind(document, 300, 200);
  ASSERT_TRUE(window->Create());
  SetCurrentPicture(document->Picture());
  std::strcpy(CurrentPaletteName, "自分の");
  seen.clear();
  keepEnabled = true;
  runDialog(seen, keepEnabled);
  EXPECT_FALSE(keepEnabled);
}

// A save the file refuses (its list is full) says so and keeps the dialog open with the
// typed name, instead of closing as if saved.
TEST_F(PaletteMenuCommands, ARefusedSaveKeepsTheDialogAndSaysSo) {
  {
    QuorPalletReadWrite file;
    ASSERT_EQ(3, file.Open(true));
    GradationDef g{2, {0, 0xFFFFFF}, {0, 100}};
    for (int i = 0; i < 97; ++i) ASSERT_TRUE(file.WriteGradation(("g" + std::to_string(i)).c_str(), g));
  }
  vdatadef* p = OpenPalettePicture(4, 4, 16, Graded(16, 0));
  ASSERT_NE(p, nullptr);
  bool open = false;
  std::string name;
  gAnswers.push_back([&](HWND d) {
    Type(d, IDC_PALETTE_NAME, "full");
    ::SendMessageA(d, WM_COMMAND, IDC_PALETTE_SAVE, 0);
    open = ::IsWindow(d) && ::IsWindowVisible(d);
    char text[32] = {};
    ::GetDlgItemTextA(d, IDC_PALETTE_NAME, text, sizeof text);
    name = text;
    Press(d, IDCANCEL);
  });
  Command(CM_RTX_PALETTE_FILE);
  EXPECT_TRUE(open);
  EXPECT_EQ("full", name);
  ASSERT_EQ(1u, gShown.size());
  EXPECT_EQ("データを正しく書き込めませんでした。", gShown[0]);
}

TEST_F(PaletteMenuCommands, TheBackgroundColourIsReplacedOrOnlySet) {
  vdatadef* p = OpenPalettePicture(4, 4, 16, Graded(16, 0));
  ASSERT_NE(p, nullptr);
  p->background = 3;
  const std::vector<uint8_t> pixels(p->pixels, p->pixels + p->pixelBytes);
  ASSERT_TRUE(Enabled(CM_RTX_BACKGROUND_COLOUR));
  // The chooser starts at entry 3; entry 9 is picked; "設定だけ行う" leaves every pixel.
  auto pick9 = [](HWND d) {
    HWND grid = ::GetDlgItem(d, kColorPanelId);
    const ColourGridLayout layout = GridLayoutFor(gCurrentPicture, false);
    const int x = layout.CellLeft(9) + layout.cell / 2, y = layout.CellTop(9) + layout.cell / 2;
    ::SendMessageA(grid, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    ::SendMessageA(grid, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    Press(d, IDOK);
  };
  std::string caption;
  gAnswers.push_back(pick9);
  gAnswers.push_back([&](HWND d) {
    char text[64] = {};
    ::GetWindowTextA(d, text, sizeof text);
    caption = text;
    Press(d, IDC_BACKGROUND_SET_ONLY);
  });
  Command(CM_RTX_BACKGROUND_COLOUR);
  EXPECT_EQ("Corvinaフォトレタッチ", caption);
  EXPECT_EQ(9u, p->background);
  EXPECT_EQ(pixels, std::vector<uint8_t>(p->pixels, p->pixels + p->pixelBytes));
  ASSERT_TRUE(Enabled(CM_RTX_UNDO));
  Command(CM_RTX_UNDO);
  EXPECT_EQ(3u, p->background);

  // "新背景色で置き換える": the pixels of entry 3 become 9, one undo step.
  gAnswers.push_back(pick9);
  gAnswers.push_back([](HWND d) { Press(d, IDC_BACKGROUND_REPLACE); });
  Command(CM_RTX_BACKGROUND_COLOUR);
  EXPECT_EQ(9u, p->background);
  for (uint32_t y = 0; y < 4; ++y)
    for (uint32_t x = 0; x < 4; ++x) {
      const uint8_t was = pixels[y * p->rowBytes + x];
      EXPECT_EQ(was == 3 ? 9 : was, p->pixels[y * p->rowBytes + x]) << x << "," << y;
    }
  Command(CM_RTX_UNDO);
  EXPECT_EQ(3u, p->background);
  EXPECT_EQ(pixels, std::vector<uint8_t>(p->pixels, p->pixels + p->pixelBytes));
  // Closing the confirmation otherwise changes nothing.
  gAnswers.push_back(pick9);
  gAnswers.push_back([](HWND d) { Press(d, IDCANCEL); });
  Command(CM_RTX_BACKGROUND_COLOUR);
  EXPECT_EQ(3u, p->background);
}

// "色変更": a grid cell chosen, its colour taken from the map; "戻す" puts back only the
// entry in hand; a drag in the grid copies a colour to another entry; OK is one undo step
// and Cancel restores the palette exactly, dragged entries included.
TEST_F(PaletteMenuCommands, SinglePaletteColoursAreChangedRevertedDraggedAndCancelled) {
  vdatadef* p = OpenPalettePicture(8, 4, 16, Graded(16, 0));
  ASSERT_NE(p, nullptr);
  const Palette start = PaletteOf(p);
  ASSERT_TRUE(Enabled(CM_RTX_PALETTE_EDIT));
  gChooserLastPage = IDC_PAGE_PALETTE;  // a page the dialog has not: the map stands in
  const ColourGridLayout layout = GridLayoutFor(p, false);
  auto cell = [&](int entry) { return MAKELPARAM(layout.CellLeft(entry) + layout.cell / 2, layout.CellTop(entry) + layout.cell / 2); };
  auto click = [](HWND w, LPARAM at) {
    ::SendMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::SendMessageA(w, WM_LBUTTONUP, 0, at);
  };
  // The map's value slider to the top, as a drag there leaves it.
  auto valueToTop = [](HWND d) {
    HWND map = ::GetDlgItem(d, kSqureCMapId);
    ::SendMessageA(map, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 255), (LPARAM)::GetDlgItem(map, kMapSliderId));
  };
  bool revertAtStart = true, revertAfterPick = false, revertAfterRevert = true, previewEnabled = false;
  PalletDef fifth{}, sixth{}, sixthReverted{};
  gAnswers.push_back([&](HWND d) {
    HWND grid = ::GetDlgItem(d, IDC_PALETTE_EDIT_GRID);
    HWND field = ::GetDlgItem(::GetDlgItem(d, kSqureCMapId), kMapFieldId);
    ASSERT_TRUE(grid && field);
    previewEnabled = ::IsWindowEnabled(::GetDlgItem(d, IDC_PALETTE_EDIT_PREVIEW));
    revertAtStart = ::IsWindowEnabled(::GetDlgItem(d, IDC_PALETTE_EDIT_REVERT));
    click(grid, cell(5));
    valueToTop(d);
    click(field, MAKELPARAM(0, 0));  // pure red
    fifth = p->palette[5];
    revertAfterPick = ::IsWindowEnabled(::GetDlgItem(d, IDC_PALETTE_EDIT_REVERT));
    click(grid, cell(6));
    click(field, MAKELPARAM(60, 121));  // nearly white
    sixth = p->palette[6];
    ::SendMessageA(d, WM_COMMAND, IDC_PALETTE_EDIT_REVERT, (LPARAM)::GetDlgItem(d, IDC_PALETTE_EDIT_REVERT));
    sixthReverted = p->palette[6];
    revertAfterRevert = ::IsWindowEnabled(::GetDlgItem(d, IDC_PALETTE_EDIT_REVERT));
    // Entry 5 dragged onto entry 9.
    ::SendMessageA(grid, WM_LBUTTONDOWN, MK_LBUTTON, cell(5));
    ::SendMessageA(grid, WM_MOUSEMOVE, MK_LBUTTON, cell(9));
    ::SendMessageA(grid, WM_LBUTTONUP, 0, cell(9));
    Press(d, IDOK);
  });
  Command(CM_RTX_PALETTE_EDIT);
  EXPECT_TRUE(gAnswers.empty()) << "the dialog came up";
  EXPECT_EQ(IDC_PAGE_PALETTE, gChooserLastPage) << "the chooser keeps its page";
  EXPECT_TRUE(previewEnabled);
  EXPECT_FALSE(revertAtStart);
  EXPECT_TRUE(revertAfterPick);
  EXPECT_FALSE(revertAfterRevert);
  EXPECT_TRUE(Same(PalletDef{5, 255, 0, 0}, fifth));
  EXPECT_FALSE(Same(start[6], sixth));
  EXPECT_TRUE(Same(start[6], sixthReverted));
  EXPECT_TRUE(Same(PalletDef{5, 255, 0, 0}, p->palette[5]));
  EXPECT_TRUE(Same(start[6], p->palette[6]));
  EXPECT_TRUE(Same(PalletDef{9, 255, 0, 0}, p->palette[9]));
  for (int i : {0, 4, 7, 8, 10, 15}) EXPECT_TRUE(Same(start[(size_t)i], p->palette[i])) << i;
  EXPECT_TRUE(p->flags & kPictPixelsChanged);
  ASSERT_TRUE(Enabled(CM_RTX_UNDO));
  Command(CM_RTX_UNDO);
  for (int i = 0; i < 16; ++i) ASSERT_TRUE(Same(start[(size_t)i], p->palette[i])) << i;

  // Cancel after a pick and a drag: the palette is back as it was.
  gAnswers.push_back([&](HWND d) {
    HWND grid = ::GetDlgItem(d, IDC_PALETTE_EDIT_GRID);
    click(grid, cell(3));
    valueToTop(d);
    click(::GetDlgItem(::GetDlgItem(d, kSqureCMapId), kMapFieldId), MAKELPARAM(0, 0));
    ::SendMessageA(grid, WM_LBUTTONDOWN, MK_LBUTTON, cell(3));
    ::SendMessageA(grid, WM_MOUSEMOVE, MK_LBUTTON, cell(12));
    ::SendMessageA(grid, WM_LBUTTONUP, 0, cell(12));
    fifth = p->palette[12];
    Press(d, IDCANCEL);
  });
  Command(CM_RTX_PALETTE_EDIT);
  EXPECT_TRUE(Same(PalletDef{12, 255, 0, 0}, fifth));
  for (int i = 0; i < 256; ++i) ASSERT_TRUE(Same(start[(size_t)i], p->palette[i])) << i;
}

// With "ﾌﾟﾚﾋﾞｭｰ" ticked the view shows a changed colour a few idle turns after the change;
// without it the view keeps the colour it had until the dialog closes.
TEST_F(PaletteMenuCommands, ThePreviewShowsAChangeAfterAFewIdleTurns) {
  vdatadef* p = OpenPalettePicture(8, 4, 16, Graded(16, 0));
  ASSERT_NE(p, nullptr);
  VDefData* document = dynamic_cast<VDefData*>(app.DocumentAt(app.CountDocuments() - 1));
  ASSERT_TRUE(document && document->Picture() == p && document->Display() && document->Display()->Palette());
  auto shown = [&](int entry) {
    PALETTEENTRY e{};
    ::GetPaletteEntries(document->Display()->Palette(), (UINT)entry, 1, &e);
    return PalletDef{(uint8_t)entry, e.peRed, e.peGreen, e.peBlue};
  };
  auto idle = [](int milliseconds) {
    const DWORD end = ::GetTickCount() + (DWORD)milliseconds;
    MSG msg;
    while (::GetTickCount() < end) {
      while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&msg);
      ::Sleep(10);
    }
  };
  const Palette start = PaletteOf(p);
  const ColourGridLayout layout = GridLayoutFor(p, false);
  auto cell = [&](int entry) { return MAKELPARAM(layout.CellLeft(entry) + layout.cell / 2, layout.CellTop(entry) + layout.cell / 2); };
  PalletDef atOnce{}, later{}, unticked{};
  gChooserLastPage = IDC_PAGE_MAP;
  gAnswers.push_back([&](HWND d) {
    HWND grid = ::GetDlgItem(d, IDC_PALETTE_EDIT_GRID);
    HWND map = ::GetDlgItem(d, kSqureCMapId);
    HWND field = ::GetDlgItem(map, kMapFieldId);
    ::CheckDlgButton(d, IDC_PALETTE_EDIT_PREVIEW, BST_CHECKED);
    ::SendMessageA(grid, WM_LBUTTONDOWN, MK_LBUTTON, cell(5));
    ::SendMessageA(grid, WM_LBUTTONUP, 0, cell(5));
    ::SendMessageA(map, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 255), (LPARAM)::GetDlgItem(map, kMapSliderId));
    ::SendMessageA(field, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    ::SendMessageA(field, WM_LBUTTONUP, 0, 0);
    atOnce = shown(5);
    idle(1500);
    later = shown(5);
    ::CheckDlgButton(d, IDC_PALETTE_EDIT_PREVIEW, BST_UNCHECKED);
    ::SendMessageA(grid, WM_LBUTTONDOWN, MK_LBUTTON, cell(6));
    ::SendMessageA(grid, WM_LBUTTONUP, 0, cell(6));
    ::SendMessageA(field, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    ::SendMessageA(field, WM_LBUTTONUP, 0, 0);
    idle(1500);
    unticked = shown(6);
    Press(d, IDCANCEL);
  });
  Command(CM_RTX_PALETTE_EDIT);
  EXPECT_TRUE(gAnswers.empty()) << "the dialog came up";
  EXPECT_TRUE(Same(start[5], atOnce));
  EXPECT_TRUE(Same(PalletDef{5, 255, 0, 0}, later));
  EXPECT_TRUE(Same(start[6], unticked));
  EXPECT_FALSE(gPaletteEditPreview) << "the box's state at closing";
  EXPECT_TRUE(Same(start[5], shown(5))) << "Cancel shows the palette of before";
}

// A full-colour picture edits the palette its grids show, without an undo step and without
// the preview; the slider and last-used pages replace the map.
TEST_F(PaletteMenuCommands, AFullColourPicturesGridPaletteIsEditedWithoutUndo) {
  std::vector<unsigned char> pixels(8 * 3 * 4, 0x80);
  Colorpctldef image{};
  image.bits = 24;
  image.width = 8;
  image.height = 4;
  image.rowBytes = 24;
  image.planeSize = (uint32_t)pixels.size();
  image.pixels = pixels.data();
  VDefData* document = OpenImageAsNewDocument(image, 0, 0, 0, nullptr, nullptr, false);
  ASSERT_NE(document, nullptr);
  MSG msg;
  while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&msg);
  vdatadef* p = document->Picture();
  ASSERT_TRUE(p == gCurrentPicture && p->bits == 24);
  ASSERT_TRUE(Enabled(CM_RTX_PALETTE_EDIT));
  const int undoState = GetUndoRedoState();
  const Palette start = PaletteOf(p);
  gChooserLastPage = IDC_PAGE_MAP;
  bool previewEnabled = true, sliders = false, lastUsed = false;
  gAnswers.push_back([&](HWND d) {
    previewEnabled = ::IsWindowEnabled(::GetDlgItem(d, IDC_PALETTE_EDIT_PREVIEW));
    ::SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDC_PAGE_SLIDERS, BN_CLICKED), (LPARAM)::GetDlgItem(d, IDC_PAGE_SLIDERS));
    sliders = ::GetDlgItem(d, kColorPanelId) != nullptr && ::GetDlgItem(d, kSqureCMapId) == nullptr;
    ::SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDC_PAGE_LAST_USED, BN_CLICKED), (LPARAM)::GetDlgItem(d, IDC_PAGE_LAST_USED));
    lastUsed = ::GetDlgItem(d, kLastUseColorPanelId) != nullptr;
    ::SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDC_PAGE_MAP, BN_CLICKED), (LPARAM)::GetDlgItem(d, IDC_PAGE_MAP));
    HWND map = ::GetDlgItem(d, kSqureCMapId);
    ::SendMessageA(map, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 255), (LPARAM)::GetDlgItem(map, kMapSliderId));
    HWND field = ::GetDlgItem(map, kMapFieldId);
    ::SendMessageA(field, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    ::SendMessageA(field, WM_LBUTTONUP, 0, 0);
    Press(d, IDOK);
  });
  Command(CM_RTX_PALETTE_EDIT);
  EXPECT_TRUE(gAnswers.empty()) << "the dialog came up";
  EXPECT_FALSE(previewEnabled);
  EXPECT_TRUE(sliders);
  EXPECT_TRUE(lastUsed);
  EXPECT_EQ(IDC_PAGE_MAP, gChooserLastPage);
  EXPECT_EQ(undoState, GetUndoRedoState());
  // The entry in hand: the one nearest the most recent colour, else entry 0.
  const DrawingColours& colours = ColoursOf(*p);
  const uint32_t recent = colours.lastUsed[0];
  const int edited = colours.lastUsedCount > 0
                         ? NearestColorIndex(256, start.data(), recent >> 16 & 0xFF, recent >> 8 & 0xFF, recent & 0xFF)
                         : 0;
  for (int i = 0; i < 256; ++i)
    ASSERT_TRUE(Same(i == edited ? PalletDef{0, 255, 0, 0} : start[(size_t)i], p->palette[i])) << i;
}

// "色数を減らす" on 16 colours, entry i used by i + 1 pixels: keeping 12 by frequency maps
// the four rarest to their nearest kept colour at once; 8 then 12 again starts over from
// the palette of before; OK packs the kept entries to the front, one undo step.
TEST_F(PaletteMenuCommands, PaletteReductionKeepsTheMostUsedAndPacksThem) {
  vdatadef* p = OpenPalettePicture(17, 8, 16, Graded(16, 0));
  ASSERT_NE(p, nullptr);
  int at = 0;
  for (int i = 0; i < 16; ++i)
    for (int k = 0; k <= i; ++k, ++at) p->pixels[(at / 17) * p->rowBytes + at % 17] = (uint8_t)i;
  const Palette start = PaletteOf(p);
  const std::vector<uint8_t> pixels(p->pixels, p->pixels + p->pixelBytes);
  auto count = [&](int index) {
    int n = 0;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 17; ++x) n += p->pixels[y * p->rowBytes + x] == index ? 1 : 0;
    return n;
  };
  ASSERT_TRUE(Enabled(CM_RTX_PALETTE_REDUCE));
  int shownCount = 0, afterTwelve4 = 0, afterEight8 = 0, restarted4 = 0;
  bool blackAfterTwelve = false;
  gAnswers.push_back([&](HWND d) {
    shownCount = (int)::GetDlgItemInt(d, 5524, nullptr, FALSE);
    Type(d, 5524, "12");
    afterTwelve4 = count(4);
    blackAfterTwelve = Same(PalletDef{0, 0, 0, 0}, p->palette[3]) && Same(start[4], p->palette[4]);
    Type(d, 5524, "8");
    afterEight8 = count(8);
    Type(d, 5524, "12");
    restarted4 = count(4);
    Press(d, IDOK);
  });
  Command(CM_RTX_PALETTE_REDUCE);
  EXPECT_TRUE(gAnswers.empty()) << "the dialog came up";
  EXPECT_EQ(16, shownCount);
  EXPECT_EQ(1 + 2 + 3 + 4 + 5, afterTwelve4);
  EXPECT_TRUE(blackAfterTwelve);
  EXPECT_EQ(36 + 9, afterEight8);
  EXPECT_EQ(15, restarted4);
  ASSERT_EQ(1u, gShown.size());
  EXPECT_EQ("よろしいですか？", gShown[0]);
  for (int j = 0; j < 16; ++j)
    EXPECT_TRUE(Same(j < 12 ? start[(size_t)j + 4] : PalletDef{0, 0, 0, 0}, p->palette[j])) << j;
  for (int i = 0; i < 256; ++i) ASSERT_EQ(i, p->palette[i].index);
  EXPECT_EQ(15, count(0));
  EXPECT_EQ(16, count(11));
  EXPECT_EQ(0, count(12));
  Command(CM_RTX_UNDO);
  for (int i = 0; i < 16; ++i) EXPECT_TRUE(Same(start[(size_t)i], p->palette[i])) << i;
  EXPECT_EQ(pixels, std::vector<uint8_t>(p->pixels, p->pixels + p->pixelBytes));
}

// Sorted by brightness the brightest entry leads; removing its slot maps its pixels to the
// nearest colour at once. A range over every slot leaves no colour to map to: "削除" stays
// disabled. Cancel puts pixels and palette back.
TEST_F(PaletteMenuCommands, PaletteReductionRemovesARangeLiveAndCancelsExactly) {
  vdatadef* p = OpenPalettePicture(16, 4, 16, Graded(16, 0));
  ASSERT_NE(p, nullptr);
  const Palette start = PaletteOf(p);
  const std::vector<uint8_t> pixels(p->pixels, p->pixels + p->pixelBytes);
  bool removeBefore = true, removeOne = false, removeAll = true;
  uint8_t firstPixel = 0;
  PalletDef removedEntry{};
  gAnswers.push_back([&](HWND d) {
    HWND combo = ::GetDlgItem(d, 5522);
    EXPECT_EQ(7, (int)::SendMessageA(combo, CB_GETCOUNT, 0, 0));
    ::SendMessageA(combo, CB_SETCURSEL, 3, 0);  // "明度"
    ::SendMessageA(d, WM_COMMAND, MAKEWPARAM(5522, CBN_SELCHANGE), (LPARAM)combo);
    removeBefore = ::IsWindowEnabled(::GetDlgItem(d, 5523));
    HWND histogram = ::GetDlgItem(d, 5521);
    ASSERT_TRUE(histogram);
    ::SendMessageA(histogram, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 20));
    ::SendMessageA(histogram, WM_LBUTTONUP, 0, MAKELPARAM(2, 20));
    removeOne = ::IsWindowEnabled(::GetDlgItem(d, 5523));
    ::SendMessageA(d, WM_COMMAND, MAKEWPARAM(5523, BN_CLICKED), (LPARAM)::GetDlgItem(d, 5523));
    firstPixel = p->pixels[0];
    removedEntry = p->palette[0];
    ::SendMessageA(histogram, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 20));
    ::SendMessageA(histogram, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(2 + 15, 20));
    ::SendMessageA(histogram, WM_LBUTTONUP, 0, MAKELPARAM(2 + 15, 20));
    removeAll = ::IsWindowEnabled(::GetDlgItem(d, 5523));
    Press(d, IDCANCEL);
  });
  ASSERT_TRUE(Enabled(CM_RTX_PALETTE_REDUCE));
  Command(CM_RTX_PALETTE_REDUCE);
  EXPECT_TRUE(gAnswers.empty()) << "the dialog came up";
  EXPECT_FALSE(removeBefore);
  EXPECT_TRUE(removeOne);
  EXPECT_EQ(1, firstPixel) << "entry 0, the brightest, went to its nearest";
  EXPECT_TRUE(Same(PalletDef{0, 0, 0, 0}, removedEntry));
  EXPECT_FALSE(removeAll);
  for (int i = 0; i < 256; ++i) ASSERT_TRUE(Same(start[(size_t)i], p->palette[i])) << i;
  EXPECT_EQ(pixels, std::vector<uint8_t>(p->pixels, p->pixels + p->pixelBytes));
}

// "グラデーション作成" from the Tools menu: storing under a stored name asks 6140 and the
// new entry replaces the old one at the end of the list.
TEST_F(PaletteMenuCommands, TheGradationEditorReplacesAStoredNameAfterAsking) {
  {
    QuorPalletReadWrite file;
    ASSERT_EQ(3, file.Open(true));
    GradationDef a{2, {0, 0xFFFFFF}, {0, 100}}, b{2, {0xFF0000, 0x00FF00}, {0, 100}};
    ASSERT_TRUE(file.WriteGradation("a", a));
    ASSERT_TRUE(file.WriteGradation("b", b));
  }
  auto* document = new VDefData(&app);
  ASSERT_TRUE(document->MakeBlank(8, 8));
  auto* window = new VDefWind(document, 300, 200);
  ASSERT_TRUE(window->Create());
  ASSERT_TRUE(Enabled(CM_RTX_GRADATION_MAKE));
  int listed = -1;
  std::string last;
  gAnswers.push_back([&](HWND d) {
    HWND list = ::GetDlgItem(d, IDC_GRADSET_LIST);
    ::SendMessageA(list, LB_SETCURSEL, 0, 0);
    ::SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDC_GRADSET_LIST, LBN_SELCHANGE), (LPARAM)list);
    ::SendMessageA(d, WM_COMMAND, IDC_GRADSET_LOG, 0);
    ::CheckRadioButton(d, IDC_GRADSET_LINEAR, IDC_GRADSET_LOG, IDC_GRADSET_LOG);
    ::SendMessageA(d, WM_COMMAND, IDC_GRADSET_REGISTER, 0);
    listed = (int)::SendMessageA(list, LB_GETCOUNT, 0, 0);
    char text[32] = {};
    ::SendMessageA(list, LB_GETTEXT, (WPARAM)::SendMessageA(list, LB_GETCURSEL, 0, 0), (LPARAM)text);
    last = text;
    Press(d, IDOK);
  });
  Command(CM_RTX_GRADATION_MAKE);
  EXPECT_TRUE(gAnswers.empty());
  ASSERT_EQ(1u, gShown.size());
  EXPECT_EQ("すでに同じ名前で登録されています。編集した内容に置き換えますか？", gShown[0]);
  EXPECT_EQ(2, listed);
  EXPECT_EQ("a", last);
  QuorPalletReadWrite file;
  ASSERT_EQ(5, file.Open(false));
  EXPECT_EQ(4, file.FindEntry("a", true)) << "at the end";
  GradationDef read{};
  ASSERT_TRUE(file.ReadGradation(4, read));
  EXPECT_EQ(0x8002u, read.stopWord);
}

// The edge decoration's gradation button offers the stored gradations; the one clicked
// becomes the frame's gradation.
TEST_F(PaletteMenuCommands, TheEdgeDecorationTakesAGradationFromTheFile) {
  {
    QuorPalletReadWrite file;
    ASSERT_EQ(3, file.Open(true));
    GradationDef red{2, {0xFF0000, 0xFF0000}, {0, 100}};
    ASSERT_TRUE(file.WriteGradation("赤", red));
  }
  auto* document = new VDefData(&app);
  ASSERT_TRUE(document->MakeBlank(24, 24));
  auto* window = new VDefWind(document, 400, 300);
  ASSERT_TRUE(window->Create());
  vdatadef* p = document->Picture();
  std::memset(p->pixels, 0x80, p->pixelBytes);
  gLastChosenGradation = -1;

  int listed = -1;
  // The edge dialog, then the gradation choice over it, then the edge dialog again.
  gAnswers.push_back([](HWND d) { Press(d, 3306); });
  gAnswers.push_back([&](HWND g) {
    HWND list = ::GetDlgItem(g, IDC_GRADATION_LIST);
    listed = (int)::SendMessageA(list, LB_GETCOUNT, 0, 0);
    ::SendMessageA(list, LB_SETCURSEL, 0, 0);
    ::SendMessageA(g, WM_COMMAND, MAKEWPARAM(IDC_GRADATION_LIST, LBN_SELCHANGE), (LPARAM)list);
  });
  gAnswers.push_back([](HWND d) {
    EXPECT_EQ(BST_CHECKED, ::IsDlgButtonChecked(d, 3302));
    Press(d, IDOK);
  });
  Command(12037);
  EXPECT_EQ(1, listed);
  EXPECT_TRUE(gAnswers.empty());
  EXPECT_EQ(0xFF0000u, EdgeGradation.colours[0]);
  const uint8_t* corner = p->pixels;
  EXPECT_EQ(255, corner[2]) << "the outer ring red";
  EXPECT_EQ(0, corner[1]);
}

}  // namespace

namespace {

// The colour palette of the fill tool: a click on its basic box opens the chooser, whose
// gradation page makes the fill colour a stored gradation; the box then shows the
// gradation and a fill lays it. Another page makes it a plain colour again.
TEST_F(PaletteMenuCommands, TheFillPalettesBasicBoxTakesAGradationFromTheChoosersPage) {
  // The plain column, whose boxes open the chooser.
  PanelFlags.Set(PanelFlags.Get() & ~0x44u);
  {
    QuorPalletReadWrite file;
    ASSERT_EQ(3, file.Open(true));
    GradationDef white{2, {0xFFFFFF, 0xFFFFFF}, {0, 100}}, redBlue{2, {0xFF0000, 0x0000FF}, {0, 100}};
    ASSERT_TRUE(file.WriteGradation("白", white));
    ASSERT_TRUE(file.WriteGradation("赤青", redBlue));
  }
  auto* document = new VDefData(&app);
  ASSERT_TRUE(document->MakeBlank(40, 20));
  auto* window = new VDefWind(document, 300, 200);
  ASSERT_TRUE(window->Create());
  vdatadef* p = document->Picture();
  SetCurrentPicture(p);
  ToolEvents.toolId = kPaintBucketTool;
  CurrentColourSlot = kFillBasicSlot;
  UpdateColorPaletteForTool();
  auto* palette = dynamic_cast<BaseColorTool*>(ToolWindowAt(kColourPaletteSlot));
  ASSERT_NE(nullptr, palette);
  const IndicatorRect box = palette->ColorIndicator();
  const int x = box.left + 4, y = box.top + 4;
  HWND paletteWindow = palette->GetHandle();

  bool pageOffered = false;
  gAnswers.push_back([&](HWND d) {
    HWND page = ::GetDlgItem(d, IDC_PAGE_GRADATION);
    pageOffered = page && ::IsWindowEnabled(page);
    ::SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDC_PAGE_GRADATION, BN_CLICKED), (LPARAM)page);
    HWND list = ::GetDlgItem(::GetDlgItem(d, kGradationCPanelId), IDC_GRADPANEL_LIST);
    ::SendMessageA(list, LB_SETCURSEL, 1, 0);
    ::SendMessageA(::GetParent(list), WM_COMMAND, MAKEWPARAM(IDC_GRADPANEL_LIST, LBN_SELCHANGE), (LPARAM)list);
    Press(d, IDOK);
  });
  gAnswered = nullptr;
  ::SendMessageA(paletteWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  ::SendMessageA(paletteWindow, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  EXPECT_TRUE(gAnswers.empty());
  EXPECT_TRUE(pageOffered);
  EXPECT_EQ(1, ColoursOf(*p).fillGradation);
  const GradationDef& chosen = GradationOf(*p, 1);
  EXPECT_EQ(2u, chosen.stopWord);
  EXPECT_EQ(0xFF0000u, chosen.colours[0]);
  EXPECT_EQ(0x0000FFu, chosen.colours[1]);
  EXPECT_EQ(2, ColourPalettePage.Get());

  // The basic box shows red on its left, blue on its right.
  ::RedrawWindow(paletteWindow, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  {
    HDC dc = ::GetDC(paletteWindow);
    const int w = box.right - box.left, h = box.bottom - box.top;
    const COLORREF left = ::GetPixel(dc, box.left + 2, box.top + h / 3);
    const COLORREF right = ::GetPixel(dc, box.left + 2 * w / 3 - 2, box.top + h / 3);
    ::ReleaseDC(paletteWindow, dc);
    EXPECT_GT(GetRValue(left), 200) << std::hex << left;
    EXPECT_LT(GetBValue(left), 60) << std::hex << left;
    EXPECT_GT(GetBValue(right), GetBValue(left) + 20) << std::hex << right;
  }

  // The sample shows the gradation too, here without a pattern: red on the left, blue on
  // the right.
  FillGradationShape.Set(kFillLinear);
  GradationAngle.Set(0);
  GradationRampKind.Set(0);
  {
    const IndicatorRect pattern = palette->PatternIndicator(), sample = palette->Layout().firstSample;
    const int middle = (pattern.top + pattern.bottom) / 2;
    ::SendMessageA(paletteWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pattern.right - 4, middle));
    ::SendMessageA(paletteWindow, WM_LBUTTONUP, 0, MAKELPARAM(pattern.right - 4, middle));
    ASSERT_NE(0, TileRecord2.Get() & 0x8000) << "no pattern";
    ::RedrawWindow(paletteWindow, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    HDC dc = ::GetDC(paletteWindow);
    const COLORREF left = ::GetPixel(dc, sample.left + 3, (sample.top + sample.bottom) / 2);
    const COLORREF right = ::GetPixel(dc, sample.right - 3, (sample.top + sample.bottom) / 2);
    ::ReleaseDC(paletteWindow, dc);
    EXPECT_GT(GetRValue(left), 200) << std::hex << left;
    EXPECT_LT(GetBValue(left), 60) << std::hex << left;
    EXPECT_GT(GetBValue(right), 200) << std::hex << right;
    EXPECT_LT(GetRValue(right), 60) << std::hex << right;
  }

  // A fill lays the gradation from red to blue.
  FillGradationShape.Set(kFillLinear);
  GradationRampKind.Set(0);
  FillOpacity.Set(0x80);  // opaque
  EdgeSmoothing.Set(0);
  const ShapePoint square[4] = {{0, 0}, {39, 0}, {39, 19}, {0, 19}};
  ASSERT_TRUE(FillPolygon(4, square, 0));
  const unsigned char* row = p->pixels + (size_t)10 * p->rowBytes;
  EXPECT_GT(row[2], 200);                        // red at the left
  EXPECT_GT(row[39 * 3 + 0], 200);               // blue at the right
  EXPECT_LT(row[39 * 3 + 2], 60);

  // The palette page again: a plain colour.
  gAnswers.push_back([&](HWND d) {
    ::SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDC_PAGE_PALETTE, BN_CLICKED), (LPARAM)::GetDlgItem(d, IDC_PAGE_PALETTE));
    Press(d, IDOK);
  });
  gAnswered = nullptr;
  ::SendMessageA(paletteWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  ::SendMessageA(paletteWindow, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  EXPECT_TRUE(gAnswers.empty());
  EXPECT_EQ(0, ColoursOf(*p).fillGradation);
  CloseColorPalette();

  // The pencil's basic colour is never a gradation: its chooser has no gradation page.
  ToolEvents.toolId = kToolPencil;
  CurrentColourSlot = kLineBasicSlot;
  UpdateColorPaletteForTool();
  auto* pencilPalette = dynamic_cast<BaseColorTool*>(ToolWindowAt(kColourPaletteSlot));
  ASSERT_NE(nullptr, pencilPalette);
  const IndicatorRect pencilBox = pencilPalette->ColorIndicator();
  bool pencilPage = true, chooserSeen = false;
  gAnswers.push_back([&](HWND d) {
    chooserSeen = true;
    pencilPage = ::GetDlgItem(d, IDC_PAGE_GRADATION) != nullptr;
    Press(d, IDCANCEL);
  });
  gAnswered = nullptr;
  ::SendMessageA(pencilPalette->GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pencilBox.left + 4, pencilBox.top + 4));
  ::SendMessageA(pencilPalette->GetHandle(), WM_LBUTTONUP, 0, MAKELPARAM(pencilBox.left + 4, pencilBox.top + 4));
  EXPECT_TRUE(chooserSeen);
  EXPECT_FALSE(pencilPage);
  CloseColorPalette();
  ToolEvents.toolId = 0;
}

}  // namespace

namespace {

// The editor's colour bar as the user works it: a click on the ramp of an empty gradation
// makes two stops, another adds one, Ctrl-drag copies a stop, a drag moves an inner one, a
// right click removes it; an eleventh stop is refused (10237). With unsaved work, choosing
// a stored gradation (10208) and finishing (10207) ask first, and No keeps the work.
TEST_F(PaletteMenuCommands, TheGradationEditorsBarMakesCopiesMovesAndRemovesStops) {
  {
    QuorPalletReadWrite file;
    ASSERT_EQ(3, file.Open(true));
    GradationDef a{2, {0, 0xFFFFFF}, {0, 100}};
    ASSERT_TRUE(file.WriteGradation("a", a));
  }
  auto* document = new VDefData(&app);
  ASSERT_TRUE(document->MakeBlank(8, 8));
  auto* window = new VDefWind(document, 300, 200);
  ASSERT_TRUE(window->Create());
  std::vector<std::vector<int>> seen;  // the stop positions after each step
  int choosers = 0;
  auto chooserOk = [&](HWND d) {
    ++choosers;
    Press(d, IDOK);
  };
  gAnswers.push_back([&](HWND d) {
    HWND barWindow = ::GetDlgItem(d, IDC_GRADSET_BAR);
    auto* bar = dynamic_cast<GMixingBar*>(TWindow::GetWindowPtr(barWindow));
    ASSERT_NE(nullptr, bar);
    auto x = [&](int p) { return bar->Margin() + 6 + 3 * p; };
    auto positions = [&] {
      std::vector<int> v;
      for (int i = 0; i < bar->Stops().Count(); ++i) v.push_back(bar->Stops().Gradation()->positions[i]);
      seen.push_back(v);
    };
    auto rampClick = [&](int p) {
      ::SendMessageA(barWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x(p), 20));
      ::SendMessageA(barWindow, WM_LBUTTONUP, 0, MAKELPARAM(x(p), 20));
    };
    auto drag = [&](int from, int to, WPARAM keys) {
      ::SendMessageA(barWindow, WM_LBUTTONDOWN, MK_LBUTTON | keys, MAKELPARAM(x(from), 5));
      ::SendMessageA(barWindow, WM_MOUSEMOVE, MK_LBUTTON | keys, MAKELPARAM(x(to), 5));
      ::SendMessageA(barWindow, WM_LBUTTONUP, keys, MAKELPARAM(x(to), 5));
    };
    rampClick(10);
    positions();  // two stops
    rampClick(50);
    positions();
    drag(50, 75, MK_CONTROL);
    positions();  // copied
    drag(75, 80, 0);
    positions();  // moved
    ::SendMessageA(barWindow, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(x(50), 20));
    ::SendMessageA(barWindow, WM_RBUTTONUP, 0, MAKELPARAM(x(50), 20));
    positions();  // removed
    for (int p : {5, 15, 25, 35, 45, 55, 65}) rampClick(p);
    positions();  // ten
    rampClick(70);
    positions();  // refused
    gQuestionAnswer = IDNO;
    HWND list = ::GetDlgItem(d, IDC_GRADSET_LIST);
    ::SendMessageA(list, LB_SETCURSEL, 0, 0);
    ::SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDC_GRADSET_LIST, LBN_SELCHANGE), (LPARAM)list);
    positions();  // kept
    ::SendMessageA(d, WM_COMMAND, IDOK, 0);
    positions();  // still open
    gQuestionAnswer = IDYES;
    Press(d, IDOK);
  });
  for (int i = 0; i < 9; ++i) gAnswers.push_back(chooserOk);
  Command(CM_RTX_GRADATION_MAKE);
  EXPECT_TRUE(gAnswers.empty());
  EXPECT_EQ(9, choosers);
  const std::vector<std::vector<int>> expected = {
      {0, 100},
      {0, 50, 100},
      {0, 50, 75, 100},
      {0, 50, 80, 100},
      {0, 80, 100},
      {0, 5, 15, 25, 35, 45, 55, 65, 80, 100},
      {0, 5, 15, 25, 35, 45, 55, 65, 80, 100},
      {0, 5, 15, 25, 35, 45, 55, 65, 80, 100},
      {0, 5, 15, 25, 35, 45, 55, 65, 80, 100},
  };
  EXPECT_EQ(expected, seen);
  EXPECT_EQ((std::vector<std::string>{"これ以上色を追加できません。", "編集した内容は登録されていません。入れ替えますか？",
                                      "編集した内容は登録されていません。終了しますか？",
                                      "編集した内容は登録されていません。終了しますか？"}),
            gShown);
}

}  // namespace

namespace {

// The options sheet as the user works it: "ｶﾗｰﾊﾟﾚｯﾄ内で色を選ぶ(&D)" turned, then OK.
HWND gFound = nullptr;
BOOL CALLBACK FindPalettePick(HWND w, LPARAM) {
  if (::GetDlgCtrlID(w) != IDC_APPL_PALETTE_PICK) return TRUE;
  gFound = w;
  return FALSE;
}
BOOL CALLBACK FindOptionsSheet(HWND w, LPARAM found) {
  if (!::IsWindowVisible(w)) return TRUE;
  gFound = nullptr;
  ::EnumChildWindows(w, FindPalettePick, 0);
  if (!gFound) return TRUE;
  *reinterpret_cast<HWND*>(found) = w;
  return FALSE;
}
int gOptionsTurned = 0;
void CALLBACK TurnPalettePick(HWND, UINT, UINT_PTR id, DWORD) {
  HWND sheet = nullptr;
  ::EnumThreadWindows(::GetCurrentThreadId(), FindOptionsSheet, (LPARAM)&sheet);
  if (!sheet) return;
  ::KillTimer(nullptr, id);
  HWND box = gFound, page = ::GetParent(box);
  ::CheckDlgButton(page, IDC_APPL_PALETTE_PICK, ::IsDlgButtonChecked(page, IDC_APPL_PALETTE_PICK) ? BST_UNCHECKED : BST_CHECKED);
  ::SendMessageA(page, WM_COMMAND, MAKEWPARAM(IDC_APPL_PALETTE_PICK, BN_CLICKED), (LPARAM)box);
  ++gOptionsTurned;
  ::PostMessageA(sheet, WM_COMMAND, IDOK, 0);
}

// With "ｶﾗｰﾊﾟﾚｯﾄ内で色を選ぶ(&D)" set in the options the colour palette picks colours
// itself: it gets "詳細 >>", a click on a colour box opens the detail area (narrow → 226) with
// the page buttons and the palette grid; a click in the grid sets the box's colour, a right
// click the ground colour; the slider page is kept for the next full-colour picture; an
// 8-bit colour picture falls back to the grid with the slider and map pages greyed. The
// gradation page makes the basic colour a gradation. The option off: the plain column.
// With the line-text tool, a colour picked in the colour palette's grid recolours the
// selected characters at once; while the palette is active the input method rests.
TEST_F(PaletteMenuCommands, AColourPickedInThePaletteRecoloursTheSelectedCharacters) {
  auto* document = new VDefData(&app);
  ASSERT_TRUE(document->MakeBlank(120, 60));
  auto* window = new VDefWind(document, 300, 200);
  ASSERT_TRUE(window->Create());
  vdatadef* p = document->Picture();
  SetCurrentPicture(p);
  ColoursOf(*p).lineBasic = 0x0000FF;
  TextInputMode.Set(3);  // the input method comes up with the line
  ASSERT_TRUE(PostViewMessage(kLineTextTool, false));
  MSG msg;
  while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&msg);
  VDefView* view = window->GetImagePane()->GetImageView();
  ::SendMessageA(view->HWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 30));
  ::SendMessageA(view->HWindow, WM_LBUTTONUP, 0, MAKELPARAM(20, 30));
  for (char c : std::string("abcd")) ::SendMessageA(view->HWindow, WM_CHAR, (WPARAM)c, 0);
  auto* tool = dynamic_cast<LetterLineGet*>(CurrentTool());
  ASSERT_NE(nullptr, tool);
  ASSERT_EQ("abcd", tool->Text());
  ASSERT_TRUE(RunTextToolCommand(CM_RTX_SELECT_ALL));
  UpdateColorPaletteForTool();
  auto* palette = dynamic_cast<BaseColorTool*>(ToolWindowAt(kColourPaletteSlot));
  ASSERT_NE(nullptr, palette);
  HWND h = palette->GetHandle();
  if (!palette->PagePanel()) {
    const IndicatorRect box = palette->ColorIndicator();
    ::SendMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(box.left + 4, box.top + 4));
    ::SendMessageA(h, WM_LBUTTONUP, 0, MAKELPARAM(box.left + 4, box.top + 4));
  }
  ASSERT_NE(nullptr, palette->PagePanel());
  HWND grid = palette->PagePanel()->GetHandle();
  ::SendMessageA(grid, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2 + 4 * 9 + 4, 2 + 1 * 9 + 4));
  ::SendMessageA(grid, WM_LBUTTONUP, 0, MAKELPARAM(2 + 4 * 9 + 4, 2 + 1 * 9 + 4));
  const uint32_t picked = ColoursOf(*p).lineBasic;
  ASSERT_NE(0x0000FFu, picked);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(picked, tool->Cells()[i].colour & 0xFFFFFF) << i;
  HIMC context = ImmGetContext(view->HWindow);
  ASSERT_NE(nullptr, context);
  EXPECT_TRUE(ImmGetOpenStatus(context));
  ::SendMessageA(h, WM_ACTIVATE, WA_ACTIVE, (LPARAM)frame);
  EXPECT_FALSE(ImmGetOpenStatus(context)) << "the palette active";
  ::SendMessageA(h, WM_ACTIVATE, WA_INACTIVE, (LPARAM)frame);
  EXPECT_TRUE(ImmGetOpenStatus(context)) << "the palette left";
  ImmReleaseContext(view->HWindow, context);
  // The tests after this one start without a text tool.
  DestroyCurrentTool();
  ToolEvents.toolId = 0;
}

TEST_F(PaletteMenuCommands, WithTheOptionTheColourPalettePicksColoursInItsDetailArea) {
  // From the plain column (the factory's choice is the detail area).
  PanelFlags.Set(PanelFlags.Get() & ~0x44u);
  auto* document = new VDefData(&app);
  ASSERT_TRUE(document->MakeBlank(40, 20));
  vdatadef* p = document->Picture();
  for (int i = 0; i < 256; ++i) p->palette[i] = PalletDef{(uint8_t)i, (uint8_t)i, (uint8_t)(255 - i), (uint8_t)(i * 7)};
  auto* window = new VDefWind(document, 300, 200);
  ASSERT_TRUE(window->Create());
  SetCurrentPicture(p);
  ToolEvents.toolId = kBrushTool;
  UpdateColorPaletteForTool();
  auto* palette = dynamic_cast<BaseColorTool*>(ToolWindowAt(kColourPaletteSlot));
  ASSERT_NE(nullptr, palette);
  HWND h = palette->GetHandle();
  auto width = [&] {
    RECT r;
    ::GetWindowRect(h, &r);
    return int(r.right - r.left);
  };
  auto click = [&](HWND w, int x, int y, bool right = false) {
    ::SendMessageA(w, right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, right ? MK_RBUTTON : MK_LBUTTON, MAKELPARAM(x, y));
    ::SendMessageA(w, right ? WM_RBUTTONUP : WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  };
  auto page = [&](int id) { ::SendMessageA(h, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)::GetDlgItem(h, id)); };
  auto panelId = [&] { return palette->PagePanel() ? ::GetDlgCtrlID(palette->PagePanel()->GetHandle()) : 0; };
  EXPECT_EQ(ColourPaletteNarrowWidth(), width());
  EXPECT_EQ(nullptr, ::GetDlgItem(h, 5540));
  EXPECT_EQ(nullptr, palette->PagePanel());

  // The option: the details button comes, the detail area stays closed.
  gOptionsTurned = 0;
  ::SetTimer(nullptr, 0, 60, TurnPalettePick);
  Command(CM_RTX_OPTIONS);
  EXPECT_EQ(1, gOptionsTurned);
  EXPECT_NE(0u, PanelFlags.Get() & 0x40);
  EXPECT_NE(nullptr, ::GetDlgItem(h, 5540));
  EXPECT_EQ(ColourPaletteNarrowWidth(), width());
  const IndicatorRect box = palette->ColorIndicator();
  EXPECT_EQ(89, box.top);  // the column makes room for the button

  // The basic box opens the detail area on the grid, the five page buttons beside it.
  click(h, box.left + 4, box.top + 4);
  EXPECT_EQ(226, width());
  EXPECT_NE(0u, PanelFlags.Get() & 0x4);
  EXPECT_EQ(kLineBasicSlot, CurrentColourSlot);
  EXPECT_EQ(IDC_PAGE_PALETTE, palette->Page());
  ASSERT_EQ(kColorPanelId, panelId());
  for (int id : {IDC_PAGE_PALETTE, IDC_PAGE_LAST_USED, IDC_PAGE_SLIDERS, IDC_PAGE_GRADATION, IDC_PAGE_MAP})
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(h, id))) << id;
  RECT at;
  ::GetWindowRect(palette->PagePanel()->GetHandle(), &at);
  ::MapWindowPoints(nullptr, h, reinterpret_cast<POINT*>(&at), 2);
  EXPECT_EQ(70, at.left);
  EXPECT_EQ(28, at.top);

  // Cells of 9: entry 20 by the left button, entry 37 by the right one (the ground).
  HWND grid = palette->PagePanel()->GetHandle();
  const DrawingColours& c = ColoursOf(*p);
  click(grid, 2 + 4 * 9 + 4, 2 + 1 * 9 + 4);
  EXPECT_EQ(PaletteEntryRGB(20), c.lineBasic);
  click(grid, 2 + 5 * 9 + 4, 2 + 2 * 9 + 4, true);
  EXPECT_EQ(PaletteEntryRGB(37), c.lineGround);
  EXPECT_EQ(PaletteEntryRGB(20), c.lineBasic);
  // The box shows the picked colour.
  ::RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  {
    HDC dc = ::GetDC(h);
    const COLORREF shown = ::GetPixel(dc, box.left + 4, box.top + 4);
    ::ReleaseDC(h, dc);
    EXPECT_EQ(PaletteEntryRGB(20), uint32_t(GetRValue(shown)) << 16 | GetGValue(shown) << 8 | GetBValue(shown));
  }

  // The gradation page makes the line colour a gradation; the grid again a plain colour.
  page(IDC_PAGE_GRADATION);
  EXPECT_EQ(kGradationCPanelId, panelId());
  EXPECT_EQ(1, c.linePenFlags & 1);
  page(IDC_PAGE_PALETTE);
  EXPECT_EQ(0, c.linePenFlags & 1);

  // The slider page; it is what a full-colour picture opens with next time.
  page(IDC_PAGE_SLIDERS);
  EXPECT_EQ(kSliderCPanelId, panelId());
  EXPECT_EQ(1, ColourPalettePage.Get());

  // An 8-bit colour picture: back to the grid, the slider, gradation and map pages greyed.
  ASSERT_NE(nullptr, OpenPalettePicture(8, 8, 256, Graded(256, 0)));
  EXPECT_EQ(IDC_PAGE_PALETTE, palette->Page());
  EXPECT_EQ(kColorPanelId, panelId());
  for (int id : {IDC_PAGE_SLIDERS, IDC_PAGE_GRADATION, IDC_PAGE_MAP})
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(h, id))) << id;
  EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(h, IDC_PAGE_LAST_USED)));
  EXPECT_EQ(1, ColourPalettePage.Get());
  // Back on the full-colour picture, a new palette opens on the slider page.
  ::SendMessageA(::GetParent(window->GetHandle()), WM_MDIACTIVATE, (WPARAM)window->GetHandle(), 0);
  ASSERT_EQ(p, gCurrentPicture);
  CloseColorPalette();
  UpdateColorPaletteForTool();
  palette = dynamic_cast<BaseColorTool*>(ToolWindowAt(kColourPaletteSlot));
  ASSERT_NE(nullptr, palette);
  h = palette->GetHandle();
  EXPECT_EQ(226, width());  // the detail area was left open
  EXPECT_EQ(IDC_PAGE_SLIDERS, palette->Page());
  EXPECT_EQ(kSliderCPanelId, panelId());

  // "詳細 >>" closes the area.
  ::SendMessageA(h, WM_COMMAND, MAKEWPARAM(5540, BN_CLICKED), (LPARAM)::GetDlgItem(h, 5540));
  EXPECT_EQ(ColourPaletteNarrowWidth(), width());
  EXPECT_EQ(0u, PanelFlags.Get() & 0x4);

  // The option off: the plain column, and a click on a box opens the chooser again.
  gOptionsTurned = 0;
  ::SetTimer(nullptr, 0, 60, TurnPalettePick);
  Command(CM_RTX_OPTIONS);
  EXPECT_EQ(1, gOptionsTurned);
  EXPECT_EQ(0u, PanelFlags.Get() & 0x40);
  EXPECT_EQ(nullptr, ::GetDlgItem(h, 5540));
  EXPECT_EQ(nullptr, ::GetDlgItem(h, IDC_PAGE_PALETTE));
  EXPECT_EQ(nullptr, palette->PagePanel());
  const IndicatorRect simpleBox = palette->ColorIndicator();
  EXPECT_EQ(71, simpleBox.top);
  bool chooserSeen = false;
  gAnswers.push_back([&](HWND d) {
    chooserSeen = true;
    Press(d, IDCANCEL);
  });
  gAnswered = nullptr;
  click(h, simpleBox.left + 4, simpleBox.top + 4);
  EXPECT_TRUE(chooserSeen);
  CloseColorPalette();
  ToolEvents.toolId = 0;
}

}  // namespace

namespace {

// The pattern menu as it comes up: its item ids, then it is closed.
std::vector<UINT> gMenuItems;
void CALLBACK ReadPatternMenu(HWND, UINT, UINT_PTR id, DWORD) {
  HWND menuWindow = suitetest::ThreadWindow("#32768");
  if (!menuWindow || !::IsWindowVisible(menuWindow)) return;
  ::KillTimer(nullptr, id);
  HMENU menu = (HMENU)::SendMessageA(menuWindow, MN_GETHMENU, 0, 0);
  for (int i = 0; menu && i < ::GetMenuItemCount(menu); ++i) gMenuItems.push_back(::GetMenuItemID(menu, i));
  ::EndMenu();
}

// The set dots of a one-bit tile as (x, y).
std::vector<std::pair<int, int>> TileDots(const Colorpctldef* tile) {
  std::vector<std::pair<int, int>> dots;
  for (int y = 0; y < (int)tile->height; ++y)
    for (int x = 0; x < (int)tile->width; ++x)
      if (tile->pixels[(size_t)y * tile->rowBytes + x / 8] & (0x80 >> (x & 7))) dots.emplace_back(x, y);
  return dots;
}

// The pattern indicator: a right click on the tile box opens the tile's menu, whose
// commands turn, flip, mirror and invert the pair's tile; a pair the tool cannot use is
// hatched and takes no click (the colours while a palette picture's mask is edited); the
// shapes show the pair their draw mode paints with.
TEST_F(PaletteMenuCommands, ThePatternMenuTurnsTheTileAndUnusableBoxesAreHatched) {
  auto* document = new VDefData(&app);
  ASSERT_TRUE(document->MakeBlank(40, 20));
  auto* window = new VDefWind(document, 300, 200);
  ASSERT_TRUE(window->Create());
  SetCurrentPicture(document->Picture());
  ToolEvents.toolId = kPaintBucketTool;
  UpdateColorPaletteForTool();
  auto* palette = dynamic_cast<BaseColorTool*>(ToolWindowAt(kColourPaletteSlot));
  ASSERT_NE(nullptr, palette);
  HWND h = palette->GetHandle();
  // Two dots side by side in the fill pair's tile.
  Colorpctldef* tile = DefaultPatternPicture();
  ASSERT_NE(nullptr, tile);
  std::memset(tile->pixels, 0, tile->planeSize);
  tile->pixels[0] = 0xC0;
  SetFillPatternPicture(1, tile);
  const std::vector<std::pair<int, int>> start = {{0, 0}, {1, 0}};
  ASSERT_EQ(start, TileDots(FillPatternPicture(1)));

  const IndicatorRect pattern = palette->PatternIndicator();
  gMenuItems.clear();
  ::SetTimer(nullptr, 0, 50, ReadPatternMenu);
  ::SendMessageA(h, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(pattern.left + 5, pattern.top + 5));
  ::SendMessageA(h, WM_RBUTTONUP, 0, MAKELPARAM(pattern.left + 5, pattern.top + 5));
  EXPECT_EQ((std::vector<UINT>{10101, 10102, 10103, 10104, 10105}), gMenuItems);

  auto command = [&](int id) {
    ::SendMessageA(h, WM_COMMAND, (WPARAM)id, 0);
    return TileDots(FillPatternPicture(1));
  };
  const auto turned = command(kPatternTurnRight);
  ASSERT_EQ(2u, turned.size());
  EXPECT_EQ(turned[0].first, turned[1].first) << "standing upright";
  EXPECT_EQ(1, std::abs(turned[0].second - turned[1].second));
  EXPECT_EQ(start, command(kPatternTurnLeft)) << "turned back";
  EXPECT_EQ((std::vector<std::pair<int, int>>{{0, 15}, {1, 15}}), command(kPatternFlipRows));
  EXPECT_EQ((std::vector<std::pair<int, int>>{{14, 15}, {15, 15}}), command(kPatternMirror));
  EXPECT_EQ(254u, command(kPatternInvert).size());

  // The shapes: an outline-only rectangle shows the line pair, a fill-only one the fill pair.
  ToolEvents.toolId = kRectangleTool;
  ShapeMode.Set(0);
  UpdateColorPaletteForTool();
  palette = dynamic_cast<BaseColorTool*>(ToolWindowAt(kColourPaletteSlot));
  ASSERT_NE(nullptr, palette);
  EXPECT_EQ(2, palette->Pair());
  EXPECT_EQ(1, palette->PatternIndicatorState());
  ShapeMode.Set(2);
  UpdateColorPaletteForTool();
  EXPECT_EQ(0, palette->Pair());
  EXPECT_EQ(1, palette->ColourIndicatorState());
  // The shape panel's drawing choice tells the palette as a change of tool.
  ShapeMode.Set(0);
  RefreshColorPalette();
  EXPECT_EQ(2, palette->Pair());

  // A palette picture whose mask is edited: its colour boxes are hatched and open nothing.
  vdatadef* indexed = OpenPalettePicture(8, 8, 256, Graded(256, 0));
  ASSERT_NE(nullptr, indexed);
  ToolEvents.toolId = kPaintBucketTool;
  UpdateColorPaletteForTool();
  palette = dynamic_cast<BaseColorTool*>(ToolWindowAt(kColourPaletteSlot));
  ASSERT_NE(nullptr, palette);
  h = palette->GetHandle();
  const IndicatorRect box = palette->ColorIndicator();
  auto boxDots = [&] {
    ::RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    std::set<COLORREF> seen;
    HDC dc = ::GetDC(h);
    for (int x = box.left + 3; x < box.left + 11; ++x) seen.insert(::GetPixel(dc, x, box.top + 4));
    ::ReleaseDC(h, dc);
    return seen.size();
  };
  EXPECT_EQ(1u, boxDots()) << "one colour while usable";
  indexed->flags |= kPictMaskEdit;
  RefreshColorPalette();
  EXPECT_EQ(4, palette->ColourIndicatorState());
  EXPECT_GT(boxDots(), 1u) << "hatched";
  bool chooserSeen = false;
  gAnswers.push_back([&](HWND d) {
    chooserSeen = true;
    Press(d, IDCANCEL);
  });
  gAnswered = nullptr;
  ::SendMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(box.left + 4, box.top + 4));
  ::SendMessageA(h, WM_LBUTTONUP, 0, MAKELPARAM(box.left + 4, box.top + 4));
  MSG msg;
  for (int i = 0; i < 10; ++i) {
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&msg);
    ::Sleep(20);
  }
  EXPECT_FALSE(chooserSeen);
  gAnswers.clear();
  indexed->flags &= ~kPictMaskEdit;
  CloseColorPalette();
  ToolEvents.toolId = 0;
}

}  // namespace

namespace {

// The draw-mode menu as it comes up: its items and their ticks; then the item in row
// gDrawModeRow is chosen with the keyboard, as a user would (-1: closed without a choice).
struct MenuRow {
  UINT id;
  bool ticked;
  bool operator==(const MenuRow& o) const { return id == o.id && ticked == o.ticked; }
};
std::vector<MenuRow> gDrawModeRows;
int gDrawModeRow = -1;
void CALLBACK ChooseDrawMode(HWND, UINT, UINT_PTR id, DWORD) {
  HWND menuWindow = suitetest::ThreadWindow("#32768");
  if (!menuWindow) return;
  ::KillTimer(nullptr, id);
  HMENU menu = (HMENU)::SendMessageA(menuWindow, MN_GETHMENU, 0, 0);
  for (int i = 0; menu && i < ::GetMenuItemCount(menu); ++i)
    gDrawModeRows.push_back({::GetMenuItemID(menu, i), (::GetMenuState(menu, i, MF_BYPOSITION) & MF_CHECKED) != 0});
  if (gDrawModeRow < 0) {
    ::EndMenu();
    return;
  }
  for (int i = 0; i <= gDrawModeRow; ++i) ::PostMessageA(menuWindow, WM_KEYDOWN, VK_DOWN, 0);
  ::PostMessageA(menuWindow, WM_KEYDOWN, VK_RETURN, 0);
}

// The text of the palette's label ("線" or "塗り").
std::string LabelText(HWND palette) {
  for (HWND child = ::GetWindow(palette, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    char name[32] = "";
    ::GetClassNameA(child, name, sizeof name);
    if (_stricmp(name, "Static") != 0) continue;
    char text[32] = "";
    ::GetWindowTextA(child, text, sizeof text);
    return text;
  }
  return "(none)";
}

void PumpMessages() {
  MSG msg;
  for (int i = 0; i < 5; ++i) {
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&msg);
    ::Sleep(10);
  }
}

COLORREF Dot(HWND window, int x, int y) {
  HDC dc = ::GetDC(window);
  const COLORREF c = ::GetPixel(dc, x, y);
  ::ReleaseDC(window, dc);
  return c;
}

// The shapes' palette nests the fill pair's sample inside the line pair's, under "線" or
// "塗り": a click on a sample shows that pair (outlined in white and red while both are
// drawn); a right click on the outer sample opens the draw-mode menu with the shape's
// drawing ticked, and a choice there sets it. The lines start again in their new kind; the
// curve and the single line get no menu.
TEST_F(PaletteMenuCommands, TheShapesSamplesShowAPairAndTheirMenuChoosesWhatTheShapeDraws) {
  auto* document = new VDefData(&app);
  ASSERT_TRUE(document->MakeBlank(40, 20));
  vdatadef* p = document->Picture();
  auto* window = new VDefWind(document, 300, 200);
  ASSERT_TRUE(window->Create());
  SetCurrentPicture(p);
  DrawingColours& c = ColoursOf(*p);
  c.lineBasic = c.lineGround = 0x0000FF;
  c.fillBasic = c.fillGround = 0x00FF00;
  ToolEvents.toolId = kRectangleTool;
  ShapeMode.Set(1);
  UpdateColorPaletteForTool();
  auto* palette = dynamic_cast<BaseColorTool*>(ToolWindowAt(kColourPaletteSlot));
  ASSERT_NE(nullptr, palette);
  HWND h = palette->GetHandle();
  const IndicatorRect outer = palette->Layout().firstSample, inner = palette->Layout().secondSample;
  const int middle = (inner.top + inner.bottom) / 2;
  auto click = [&](int x, int y) {
    ::SendMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    ::SendMessageA(h, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    ::RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  };
  auto menu = [&](int row) {
    gDrawModeRows.clear();
    gDrawModeRow = row;
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 50, ChooseDrawMode);
    ::SendMessageA(h, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(outer.left + 2, outer.top + 2));
    ::SendMessageA(h, WM_RBUTTONUP, 0, MAKELPARAM(outer.left + 2, outer.top + 2));
    ::KillTimer(nullptr, timer);
    PumpMessages();
    ::RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  };
  const COLORREF blue = RGB(0, 0, 255), green = RGB(0, 255, 0), red = RGB(255, 0, 0);

  // Outline and fill: the fill pair first, its inner sample outlined.
  EXPECT_EQ(0, palette->Pair());
  EXPECT_EQ("塗り", LabelText(h));
  ::RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  EXPECT_EQ(red, Dot(h, inner.left + 1, middle));
  EXPECT_EQ(green, Dot(h, (inner.left + inner.right) / 2, middle));
  EXPECT_EQ(blue, Dot(h, outer.left + 4, middle));
  // The outer sample shows the line pair, the inner one the fill pair again.
  click(outer.left + 3, outer.top + 3);
  EXPECT_EQ(2, palette->Pair());
  EXPECT_EQ("線", LabelText(h));
  EXPECT_EQ(red, Dot(h, outer.left + 1, middle));
  EXPECT_EQ(green, Dot(h, inner.left + 1, middle));
  click(inner.left + 5, middle);
  EXPECT_EQ(0, palette->Pair());
  EXPECT_EQ("塗り", LabelText(h));

  // The menu: its three drawings, the shape's ticked; "塗りつぶしのみ".
  menu(1);
  EXPECT_EQ((std::vector<MenuRow>{{kDrawOutlineOnly, false}, {kDrawFillOnly, false}, {kDrawOutlineAndFill, true}}),
            gDrawModeRows);
  EXPECT_EQ(2, ShapeMode.Get());
  EXPECT_EQ(0, palette->Pair());
  EXPECT_EQ(kRectangleTool, ToolEvents.toolId);
  // "枠のみ": the line pair alone, the inner sample empty; a click there keeps the line pair.
  menu(0);
  EXPECT_EQ((std::vector<MenuRow>{{kDrawOutlineOnly, false}, {kDrawFillOnly, true}, {kDrawOutlineAndFill, false}}),
            gDrawModeRows);
  EXPECT_EQ(0, ShapeMode.Get());
  EXPECT_EQ(2, palette->Pair());
  EXPECT_EQ("線", LabelText(h));
  EXPECT_EQ(ProgramWindowBackground(), Dot(h, (inner.left + inner.right) / 2, middle));
  EXPECT_EQ(blue, Dot(h, outer.left + 1, middle)) << "no outline with one pair";
  click(inner.left + 5, middle);
  EXPECT_EQ(2, palette->Pair());

  // The lines keep their drawing in the line kind and are selected again in it.
  ToolEvents.toolId = kLineTool;
  LineKind.Set(2);
  UpdateColorPaletteForTool();
  ASSERT_EQ(palette, ToolWindowAt(kColourPaletteSlot));
  menu(0);
  EXPECT_EQ((std::vector<MenuRow>{{kDrawOutlineOnly, false}, {kDrawFillOnly, false}, {kDrawOutlineAndFill, true}}),
            gDrawModeRows);
  EXPECT_EQ(1, LineKind.Get());
  EXPECT_EQ(kLineTool, ToolEvents.toolId) << "selected again";
  // The single line, the arrow and the curve have nothing to fill: no drawing menu; the
  // right button's release offers the palette's help, as anywhere else on the palette.
  for (const auto& [tool, kind] : {std::pair<int, int>{kLineTool, 0}, {kLineTool, 4}, {kBezierTool, 1}}) {
    ToolEvents.toolId = tool;
    LineKind.Set(uint8_t(kind));
    UpdateColorPaletteForTool();
    menu(-1);
    EXPECT_EQ((std::vector<MenuRow>{{10064, false}}), gDrawModeRows) << tool << " " << kind;
  }
  CloseColorPalette();
  ToolEvents.toolId = 0;
}

// Resting the pointer on a box or sample of the palette shows its tip; it goes when the
// pointer moves to another area, out of the column or out of the window, or a button is
// released; the palette never holds the mouse for it. Markers point at the chosen colour
// box, on the window's own ground.
TEST_F(PaletteMenuCommands, TheColourPalettesBoxesShowTipsAndMarkers) {
  auto* document = new VDefData(&app);
  ASSERT_TRUE(document->MakeBlank(40, 20));
  auto* window = new VDefWind(document, 300, 200);
  ASSERT_TRUE(window->Create());
  SetCurrentPicture(document->Picture());
  PanelFlags.Set(PanelFlags.Get() | 0x40u);  // a click on a box opens the detail area
  ToolEvents.toolId = kBrushTool;
  UpdateColorPaletteForTool();
  auto* palette = dynamic_cast<BaseColorTool*>(ToolWindowAt(kColourPaletteSlot));
  ASSERT_NE(nullptr, palette);
  HWND h = palette->GetHandle();
  // Wine may leave the palettes under their frame in the window order: this one goes on top,
  // where the pointer finds it.
  ::SetWindowPos(h, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  PumpMessages();
  const ColourPaletteLayout layout = palette->Layout();
  const IndicatorRect &box = layout.colour, &pattern = layout.pattern, &sample = layout.firstSample;
  auto hover = [&](int x, int y) {
    POINT at{x, y};
    ::ClientToScreen(h, &at);
    ::SetCursorPos(at.x, at.y);
    // The display takes the move a little later: wait until the pointer stays there.
    POINT now{};
    for (int i = 0, steady = 0; i < 100 && steady < 3; ++i) {
      PumpMessages();
      steady = ::GetCursorPos(&now) && now.x == at.x && now.y == at.y ? steady + 1 : 0;
    }
    EXPECT_TRUE(now.x == at.x && now.y == at.y) << "the pointer moved onto the palette";
    ::SendMessageA(h, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
  };
  auto line = [](int id, int row) {
    char text[321] = "";
    ::LoadStringA(::GetModuleHandleA(nullptr), UINT(id), text, sizeof text);
    std::string all = text;
    for (int i = 0; i < row; ++i) all = all.find('\n') == std::string::npos ? "" : all.substr(all.find('\n') + 1);
    return all.substr(0, all.find('\n'));
  };
  struct Case {
    const char* what;
    int x, y, tip;
  } cases[] = {
      {"basic box", box.left + 3, box.top + 3, IDS_TIP_BASIC_BOX},
      {"ground box", box.right - 3, box.bottom - 3, IDS_TIP_GROUND_BOX},
      {"overlap", (box.left + box.right) / 2, (box.top + box.bottom) / 2, IDS_TIP_BASIC_BOX},
      {"tile box", pattern.left + 3, pattern.top + 3, IDS_TIP_TILE_BOX},
      {"no-pattern box", pattern.right - 4, (pattern.top + pattern.bottom) / 2, IDS_TIP_NO_PATTERN_BOX},
      {"sample", sample.left + 5, sample.top + 5, IDS_TIP_SAMPLE},
      {"between", sample.left + 5, sample.bottom + 4, 0},
      {"detail area", 100, box.top + 3, 0},
  };
  for (const Case& k : cases) {
    hover(k.x, k.y);
    EXPECT_EQ(k.tip, palette->TipArea()) << k.what;
    if (k.tip) {
      ASSERT_NE(nullptr, palette->HoverTip()) << k.what;
      EXPECT_EQ(line(k.tip, 0), palette->HoverTip()->Line(0)) << k.what;
      EXPECT_FALSE(std::string(palette->HoverTip()->Line(0)).empty()) << k.what;
    } else {
      EXPECT_EQ(nullptr, palette->HoverTip()) << k.what;
    }
    EXPECT_NE(h, ::GetCapture()) << k.what;
  }
  // The tile box's tip has a second line.
  hover(pattern.left + 3, pattern.top + 3);
  ASSERT_NE(nullptr, palette->HoverTip());
  EXPECT_EQ("　描く線や塗りつぶしに使う模様を選択します。", std::string(palette->HoverTip()->Line(1)));
  ::SendMessageA(h, WM_LBUTTONUP, 0, MAKELPARAM(pattern.left + 3, pattern.top + 3));
  EXPECT_EQ(0, palette->TipArea());
  // Leaving the window ends the tip too.
  hover(box.left + 3, box.top + 3);
  ASSERT_EQ(IDS_TIP_BASIC_BOX, palette->TipArea());
  ::SendMessageA(h, WM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(0, palette->TipArea());
  EXPECT_EQ(nullptr, palette->HoverTip());

  // The markers: below the basic box while it is chosen, above the ground box's end while
  // that one is; the other place is plain ground, and so is each marker's corner.
  const int basicBottom = box.top + 2 * (box.bottom - box.top) / 3 + 1;
  const RECT basicMark{box.left, basicBottom + 1, box.left + 9, basicBottom + 10};
  const RECT groundMark{box.right - 9, box.top, box.right, box.top + 9};
  auto marked = [&](const RECT& r) {
    ::RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += Dot(h, x, y) != ProgramWindowBackground();
    return n;
  };
  EXPECT_EQ(kLineBasicSlot, CurrentColourSlot);
  EXPECT_GT(marked(basicMark), 10);
  EXPECT_EQ(0, marked(groundMark));
  EXPECT_EQ(ProgramWindowBackground(), Dot(h, basicMark.left, basicMark.top)) << "the mark's ground is transparent";
  ::SendMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(box.right - 3, box.bottom - 3));
  ::SendMessageA(h, WM_LBUTTONUP, 0, MAKELPARAM(box.right - 3, box.bottom - 3));
  PumpMessages();
  EXPECT_EQ(kLineGroundSlot, CurrentColourSlot);
  EXPECT_EQ(0, marked(basicMark));
  EXPECT_GT(marked(groundMark), 10);
  CloseColorPalette();
  ToolEvents.toolId = 0;
}

}  // namespace
