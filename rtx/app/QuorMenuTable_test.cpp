// Every item of RTX's menus, as the frame prepares them for the user, against one table: in
// the full and the simple menu, with no picture, with a picture, and with a picture that
// carries a selection (a stored mask, the selection the built commands make). Each greyed
// item names why (with no picture every pop-up after File is greyed, which greys its items
// too). The default tool bar's buttons follow the same rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "framework/RDialog.h"
#include "platform/classlib/TXOwl.h"
#include "platform/testing/SuiteTest.h"
#include "rtx/app/QuorAppl.h"
#include "rtx/app/QuorFrame.h"
#include "rtx/core/base/RtxIds.h"
#include "rtx/core/DocumentMaker.h"
#include "rtx/core/FrameworkSettings.h"
#include "rtx/core/RtxFolders.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/RDataId.h"
#include "rtx/core/base/ProgramHelpFile.h"
#include "rtx/core/base/ViewDrawing.h"
#include "rtx/core/base/BitRows.h"
#include "rtx/app/QuorCommands.h"
#include "rtx/colour/ColourDepth.h"
#include "rtx/colour/ColourPaletteWindow.h"
#include "rtx/colour/ColourSlots.h"
#include "rtx/colour/PickUpPanel.h"
#include "rtx/document/LayerList.h"
#include "rtx/core/base/PictureRecord.h"
#include "rtx/document/DocumentWindow.h"
#include "rtx/document/EditDocument.h"
#include "rtx/document/ImageDocumentMaker.h"
#include "rtx/filters/effects/FilterDriver.h"
#include "rtx/toolwindows/FlatToolBar.h"
#include "rtx/app/RtxMenuTable.h"
#include "rtx/core/ProgramHelp.h"
#include "rtx/toolwindows/palettes/FillPanel.h"
#include "rtx/toolwindows/palettes/OptionPanel.h"
#include "rtx/toolwindows/palettes/PanelControls.h"
#include "rtx/toolwindows/palettes/SelectionPanel.h"
#include "rtx/toolwindows/palettes/ToolWin.h"
#include "rtx/tools/EdBase.h"
#include "rtx/tools/PaintTools.h"
#include "rtx/tools/SelectTools.h"
#include "rtx/tools/ShapeEditors.h"

namespace {

// The default tool bar's buttons that stay greyed whatever the picture, and why.
// (A new picture: nothing done, no mask.)
const std::map<UINT, const char*> kGreyButtons = {
    {CM_RTX_CUT, "nothing is selected to cut"},
    {CM_RTX_COPY, "nothing is selected to copy"},
    {CM_RTX_PASTE, "the clipboard holds no picture"},
    {CM_RTX_UNDO, "nothing done yet to undo"},
    {CM_RTX_REDO, "nothing undone to redo"},
    {CM_RTX_SELECT_NONE, "nothing is selected to let go"},
    {CM_RTX_SELECT_REST, "nothing is selected to invert"},
    {CM_RTX_MASK_SHOW, "the picture has no mask"},
    {CM_RTX_MASK_EFFECTIVE, "the picture has no mask"},
    {CM_RTX_MASK_INVERT, "the picture has no mask"},
    {CM_RTX_MASK_WINDOW, "the picture has no mask"},
    {CM_RTX_TWAIN_ACQUIRE, "no TWAIN_32.DLL in the Windows folder (a 64-bit prefix has none)"},
    {CM_RTX_HELP_CONTENTS, "the help file RTX.HLP is not in the program folder"},
};

// What the user sees of every command item: enabled only when the item and the pop-ups
// above it are, as the frame prepares each pop-up on opening it.
void CollectItems(HWND frame, HMENU menu, bool reachable, std::map<UINT, bool>& out) {
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    const bool enabled = reachable && !(GetMenuState(menu, i, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED));
    if (HMENU sub = GetSubMenu(menu, i)) {
      SendMessageA(frame, WM_INITMENUPOPUP, (WPARAM)sub, i);
      CollectItems(frame, sub, enabled, out);
      continue;
    }
    const UINT id = GetMenuItemID(menu, i);
    // The Window menu's list of document windows (from 0xFF00) comes and goes with them.
    if (id != 0 && id != (UINT)-1 && id < 0xFF00) out[id] = enabled;
  }
}

// Questions (save the changed picture?) are answered No unless a test asks for Yes.
std::vector<std::string> gBoxes;
int gAnswer = IDNO;
int AnswerNo(HWND, const char* text, const char*, UINT) {
  gBoxes.push_back(text);
  return gAnswer;
}
int AnswerProgramNo(const char* text, UINT) { return AnswerNo(nullptr, text, nullptr, 0); }

class MenuTable : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSettingsToFactory();
    // As at the program's start: no filter has run, so there is none to repeat.
    RememberLastFilter(-1, nullptr);
    ASSERT_TRUE(SetProgramFolderFromPath(dir.File("RTX.EXE").c_str()));
    ASSERT_TRUE(EnsureDocFolder());
    if (OpenClipboard(nullptr)) {
      EmptyClipboard();
      CloseClipboard();
    }
    gAnswer = IDNO;
    gBoxes.clear();
    before = SetClasslibMessageBoxHook(AnswerNo);
    SetProgramMessageShower(AnswerProgramNo);
    maker = new ImageDocumentMaker(&app);
    SetDocumentMaker(maker);
    app.InitInstance();
    frame = app.GetMainWindow()->HWindow;
  }
  void TearDown() override {
    for (int i = app.CountDocuments() - 1; i >= 0; --i)
      if (auto* d = dynamic_cast<VDefData*>(app.DocumentAt(i))) d->Picture()->flags &= ~0xE0000000u;
    if (TheClient) TheClient->CanClose();
    SetDocumentMaker(nullptr);
    delete maker;
    SetClasslibMessageBoxHook(before);
    SetProgramMessageShower(nullptr);
    ResetSettingsToFactory();
  }
  void Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  }
  // Every item of the frame's menu bar: '1' or '0', by id.
  std::map<UINT, bool> Items() {
    Pump();
    std::map<UINT, bool> items;
    CollectItems(frame, GetMenu(frame), true, items);
    return items;
  }
  // Adds column state (0 none, 1 a picture, 2 a selection) of the items as they stand to
  // the menu's actual table; items outside the table are reported.
  void Record(bool full, std::map<UINT, std::string>& actual) {
    const std::map<UINT, bool> items = Items();
    for (const Row& row : kMenuTable) actual[row.id] += items.count(row.id) ? (items.at(row.id) ? '1' : '0') : '-';
    for (const auto& item : items) {
      bool tabled = false;
      for (const Row& row : kMenuTable) tabled = tabled || row.id == item.first;
      EXPECT_TRUE(tabled) << "item " << item.first << " is not in the table";
    }
  }
  // File > New; the new-image dialog (every picture after the run's first) is confirmed as
  // it stands.
  VDefEditData* OpenPicture() {
    SetTimer(nullptr, 0, 30, [](HWND, UINT, UINT_PTR timer, DWORD) {
      RDialog* top = RDialog::TopDialog();
      if (!top || !top->GetHandle() || !IsWindowVisible(top->GetHandle())) return;
      KillTimer(nullptr, timer);
      PostMessageA(top->GetHandle(), WM_COMMAND, IDOK, 0);
    });
    SendMessageA(frame, WM_COMMAND, CM_RTX_NEW, 0);
    VDefWind* window = GetActiveDocumentWindow();
    return window ? dynamic_cast<VDefEditData*>(window->GetDocument()) : nullptr;
  }
  // The tool chosen as the tool palette chooses it, once the program is idle: its option
  // panel as the panel kind wanted, null when another shows.
  template <class Panel>
  Panel* ChooseTool(int32_t tool) {
    if (!PostViewMessage(tool, false)) return nullptr;
    Pump();
    app.IdleAction(0);  // the option panel follows the tool
    auto* panel = dynamic_cast<Panel*>(TheOptionPanel());
    return panel && panel->GetHandle() ? panel : nullptr;
  }
  // The document window made current, as a click on it makes it.
  void Activate(VDefWind* window) {
    SendMessageA(TheClient->HWindow, WM_MDIACTIVATE, (WPARAM)window->HWindow, 0);
    Pump();
    ASSERT_EQ(window, GetActiveDocumentWindow());
  }
  // Two new pictures in the full menu, the first one's window made current again.
  void OpenTwoPicturesTheFirstInFront(VDefEditData** first, VDefWind** secondWindow) {
    app.SetMenuMode(2);
    *first = OpenPicture();
    ASSERT_NE(nullptr, *first);
    VDefWind* firstWindow = GetActiveDocumentWindow();
    ASSERT_NE(nullptr, OpenPicture());
    *secondWindow = GetActiveDocumentWindow();
    ASSERT_NE(firstWindow, *secondWindow);
    Activate(firstWindow);
  }
  // The block of (4, 2) to (11, 7) selected and moved 20 pixels to the right, then the
  // window made current: the block is put down as its window is left.
  void MoveBlockAndLeaveFor(VDefWind* next) {
    ASSERT_TRUE(PostViewMessage(kRectSelectTool, false));
    Pump();
    ASSERT_TRUE(SelectRegion(RectRegion(4, 2, 11, 7), kRegionNew));
    ASSERT_TRUE(MoveSelectionTo(20, 0, false));
    ASSERT_TRUE(SelectionLifted());
    Activate(next);
    EXPECT_FALSE(SelectionLifted()) << "put down as its window was left";
  }
  // The pixels of the moved block's place, (24, 2) to (31, 7), that the plane does not hold.
  static std::string MovedBlockMisses(const std::function<bool(int, int)>& held) {
    std::string wrong;
    for (int y = 2; y <= 7; ++y)
      for (int x = 24; x <= 31; ++x)
        if (!held(x, y)) wrong += " " + std::to_string(x) + "," + std::to_string(y);
    return wrong.substr(0, 300);
  }
  void CloseAll() {
    while (VDefWind* window = GetActiveDocumentWindow()) {
      if (auto* d = dynamic_cast<VDefData*>(window->GetDocument())) d->Picture()->flags &= ~0xE0000000u;
      SendMessageA(frame, WM_COMMAND, CM_RTX_CLOSE, 0);
      Pump();
      if (GetActiveDocumentWindow() == window) break;
    }
  }

  suitetest::TempFolder dir{"menutable"};
  RDataIdArray registry;  // the program's id registry, as RTX.EXE's start makes it
  QuorAppl app;
  ImageDocumentMaker* maker = nullptr;
  TMessageBoxHook before = nullptr;
  HWND frame = nullptr;
};

TEST_F(MenuTable, EveryItemInEveryStateMatchesTheTable) {
  // As in a program just started: no figure drawn yet (an earlier case may have left one).
  ClearLastShape();
  std::map<UINT, std::string> actual[2];  // simple, full
  for (bool full : {true, false}) {
    app.SetMenuMode(full ? 2 : 1);
    CloseAll();
    ASSERT_EQ(nullptr, GetActiveDocumentWindow());
    Record(full, actual[full]);
    VDefEditData* document = OpenPicture();
    ASSERT_NE(nullptr, document);
    Record(full, actual[full]);
    // The selection: a stored mask, made in the full menu (the simple menu has no Mask menu).
    app.SetMenuMode(2);
    SendMessageA(frame, WM_COMMAND, CM_RTX_MASK_NEW, 0);
    ASSERT_TRUE(document->Picture()->flags & kPictHasMask);
    app.SetMenuMode(full ? 2 : 1);
    Record(full, actual[full]);
  }
  for (size_t i = 0; i < sizeof kMenuTable / sizeof kMenuTable[0]; ++i) {
    const Row& row = kMenuTable[i];
    SCOPED_TRACE(testing::Message() << "item " << row.id << " (" << row.why << ")");
    EXPECT_EQ(row.full, actual[1][row.id]) << "full menu: no picture, picture, selection; greyed without a picture: "
                                           << WhyGreyWithoutPicture(i, true);
    EXPECT_EQ(row.simple, actual[0][row.id]) << "simple menu: no picture, picture, selection; greyed without a picture: "
                                             << WhyGreyWithoutPicture(i, false);
    // Every item greyed while no picture is open says why.
    if (row.full[0] == '0') EXPECT_NE("", WhyGreyWithoutPicture(i, true));
    if (row.simple[0] == '0') EXPECT_NE("", WhyGreyWithoutPicture(i, false));
    // Every greyed item says why.
    if (std::string(row.full).find('0') != std::string::npos || std::string(row.simple).find('0') != std::string::npos)
      EXPECT_STRNE("", row.why);
  }
}

// The Image menu holds the plug-in filters' sub-menu at place 9; its mirror sub-menu is
// offered while a filter can run, so not on a picture whose editing is prohibited.
TEST_F(MenuTable, TheImageMenusSubMenus) {
  app.SetMenuMode(2);
  VDefEditData* document = OpenPicture();
  ASSERT_NE(nullptr, document);
  Pump();
  HMENU bar = GetMenu(frame), image = nullptr;
  for (int i = 0; i < GetMenuItemCount(bar) && !image; ++i) {
    char text[64] = "";
    GetMenuStringA(bar, i, text, sizeof text, MF_BYPOSITION);
    if (std::string(text) == "イメージ(&I)") image = GetSubMenu(bar, i);
  }
  ASSERT_NE(nullptr, image);
  char text[64] = "";
  GetMenuStringA(image, 9, text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ("互換フィルタ(&5)", text);
  int mirror = -1;
  for (int i = 0; i < GetMenuItemCount(image); ++i)
    if (HMENU sub = GetSubMenu(image, i); sub && GetMenuItemID(sub, 0) == CM_RTX_MIRROR_HORZ) mirror = i;
  ASSERT_GE(mirror, 0);
  auto greyed = [&] {
    SendMessageA(frame, WM_INITMENUPOPUP, (WPARAM)image, 0);
    return (GetMenuState(image, mirror, MF_BYPOSITION) & MF_GRAYED) != 0;
  };
  EXPECT_FALSE(greyed());
  SendMessageA(frame, WM_COMMAND, CM_RTX_READ_ONLY, 0);
  ASSERT_TRUE(document->Picture()->flags & kPictReadOnly);
  EXPECT_TRUE(greyed());
  SendMessageA(frame, WM_COMMAND, CM_RTX_READ_ONLY, 0);
  EXPECT_FALSE(greyed());
  CloseAll();
}

// A full-colour picture with a layer taken to 256 colours keeps its layer, listed in the
// layer palette; beyond what a full-colour picture greys, each item greyed on it says why.
TEST_F(MenuTable, APalettePictureWithLayersGreysTheLayerCommands) {
  std::map<UINT, const char*> kPaletteGrey = {
      {CM_RTX_LAYER_NEW, "layer commands are off on a 256-colour picture"},
      {CM_RTX_LAYER_DUPLICATE, "layer commands are off on a 256-colour picture"},
      {CM_RTX_SELECT_VISIBLE, "layer commands are off on a 256-colour picture"},
      {CM_RTX_LAYER_INSERT_FILE, "layer commands are off on a 256-colour picture"},
      {CM_RTX_LAYER_COPY, "layer commands are off on a 256-colour picture"},
      {CM_RTX_ROTATE_LEFT, "turns work on full-colour and grey pictures"},
      {CM_RTX_ROTATE_RIGHT, "turns work on full-colour and grey pictures"},
      {CM_RTX_ROTATE_ANGLE, "turns work on full-colour and grey pictures"},
      {CM_RTX_AUTO_TILT, "turns work on full-colour and grey pictures"},
      {CM_RTX_STRAIGHTEN, "turns work on full-colour and grey pictures"},
      {CM_RTX_GRADATION_MAKE, "gradations are made on full-colour and grey pictures"},
  };
  for (UINT filter : {10054u, 12011u, 12012u, 12013u, 12014u, 12015u, 12016u, 12017u, 12018u, 12019u, 12024u,
                      12025u, 12031u, 12033u, 12034u, 12035u, 12036u, 12037u, 12050u, 12051u, 12052u, 12053u,
                      12063u, 12070u, 12071u, 12072u, 12073u, 12075u, 12080u, 12081u, 12083u, 12085u})
    kPaletteGrey[filter] = "the filter takes full-colour or grey pictures only";
  app.SetMenuMode(2);
  ASSERT_NE(nullptr, OpenPicture());
  SendMessageA(frame, WM_COMMAND, CM_RTX_LAYER_NEW, 0);
  ASSERT_TRUE(ConvertColorDepth(kDepth256, kMethodNearest, kPaletteWeb));
  Pump();
  const vdatadef* p = gCurrentPicture;
  ASSERT_EQ(8u, p->bits);
  ASSERT_NE(nullptr, LayerListOf(p));
  EXPECT_EQ(2, LayerListOf(p)->Count());
  const std::map<UINT, bool> items = Items();
  for (const Row& row : kMenuTable) {
    if (row.full[1] != '1' || !items.count(row.id)) continue;
    SCOPED_TRACE(testing::Message() << "item " << row.id);
    const auto grey = kPaletteGrey.find(row.id);
    if (grey == kPaletteGrey.end()) EXPECT_TRUE(items.at(row.id)) << "enabled as on a full-colour picture";
    else EXPECT_FALSE(items.at(row.id)) << grey->second;
  }
  CloseAll();
}

// The tool palette and the option panel close with the last picture, and the settings
// window of the same-colour selection with them; the next picture brings the two back.
TEST_F(MenuTable, ThePalettesCloseWithTheLastPictureAndComeBackWithTheNext) {
  app.SetMenuMode(2);
  ASSERT_NE(nullptr, OpenPicture());
  Pump();
  ASSERT_NE(nullptr, ToolWindowAt(kCommandToolSlot));
  ToolEvents.toolId = 20;
  UpdateToolOptionPanel();
  ASSERT_NE(nullptr, ToolWindowAt(kOptionPanelSlot));
  ASSERT_NE(nullptr, ToolWindowAt(kDetailWindowSlot)) << "the same-colour settings";
  CloseAll();
  EXPECT_EQ(nullptr, ToolWindowAt(kCommandToolSlot));
  EXPECT_EQ(nullptr, ToolWindowAt(kOptionPanelSlot));
  EXPECT_EQ(nullptr, ToolWindowAt(kDetailWindowSlot));
  ASSERT_NE(nullptr, OpenPicture());
  Pump();
  EXPECT_NE(nullptr, ToolWindowAt(kCommandToolSlot));
  EXPECT_NE(nullptr, ToolWindowAt(kOptionPanelSlot));
  CloseAll();
  ToolEvents.toolId = 0;
}

// A change of the system's colours (the button face) reaches the option panel: its pages
// are made again in the new face, not left in the old one.
TEST_F(MenuTable, ASystemColourChangeGivesTheOptionPanelTheNewFace) {
  app.SetMenuMode(2);
  ASSERT_NE(nullptr, OpenPicture());
  Pump();
  ToolEvents.toolId = 67;  // the brush: its panel's pages
  UpdateToolOptionPanel();
  ASSERT_NE(nullptr, ToolWindowAt(kOptionPanelSlot));
  // The face the option panel's first page erases its background with.
  const auto pageFace = [&]() -> COLORREF {
    ToolWin* panel = ToolWindowAt(kOptionPanelSlot);
    if (!panel || !panel->GetHandle()) return CLR_INVALID;
    HWND page = nullptr;
    EnumChildWindows(
        panel->GetHandle(),
        [](HWND child, LPARAM found) {
          if (!dynamic_cast<PanelPage*>(TWindow::GetWindowPtr(child))) return TRUE;
          *reinterpret_cast<HWND*>(found) = child;
          return FALSE;
        },
        (LPARAM)&page);
    if (!page) return CLR_INVALID;
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 8, 8);
    HGDIOBJ old = SelectObject(dc, bitmap);
    SendMessageA(page, WM_ERASEBKGND, (WPARAM)dc, 0);
    const COLORREF got = GetPixel(dc, 4, 4);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return got;
  };
  const COLORREF face = GetSysColor(COLOR_BTNFACE), other = RGB(0x60, 0x90, 0xC0);
  ASSERT_EQ(face, pageFace());
  RECT before{}, after{};
  GetWindowRect(ToolWindowAt(kOptionPanelSlot)->GetHandle(), &before);
  const INT element = COLOR_BTNFACE;
  ASSERT_TRUE(SetSysColors(1, &element, &other));
  SendMessageA(frame, WM_SYSCOLORCHANGE, 0, 0);
  Pump();
  EXPECT_EQ(other, pageFace());
  ASSERT_NE(nullptr, ToolWindowAt(kOptionPanelSlot));
  GetWindowRect(ToolWindowAt(kOptionPanelSlot)->GetHandle(), &after);
  EXPECT_TRUE(EqualRect(&before, &after)) << "the panel stays where it was";
  SetSysColors(1, &element, &face);
  SendMessageA(frame, WM_SYSCOLORCHANGE, 0, 0);
  Pump();
  EXPECT_EQ(face, pageFace());
  CloseAll();
  ToolEvents.toolId = 0;
}

// マスク > 直接編集(&E) keeps a tool that paints the mask (the pencil) and hands every other
// one (a selection tool) over to the brush, on the tool palette too; ended, the tool stays.
TEST_F(MenuTable, DirectMaskEditingKeepsAPaintingToolAndGivesTheOthersTheBrush) {
  app.SetMenuMode(2);
  VDefEditData* document = OpenPicture();
  ASSERT_NE(nullptr, document);
  Pump();
  ASSERT_NE(nullptr, ToolWindowAt(kCommandToolSlot));
  vdatadef* p = document->Picture();
  const struct {
    int32_t tool, during;
  } cases[] = {{kRectSelectTool, 67}, {74, 74}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tool);
    ASSERT_TRUE(PostViewMessage(c.tool, false));
    Pump();
    ASSERT_EQ(c.tool, ToolEvents.toolId);
    ASSERT_TRUE(IsQuorCommandEnabled(CM_RTX_MASK_DIRECT_EDIT));
    SendMessageA(frame, WM_COMMAND, CM_RTX_MASK_DIRECT_EDIT, 0);
    Pump();
    ASSERT_TRUE(p->flags & kPictMaskEdit);
    EXPECT_EQ(c.during, ToolEvents.toolId);
    SendMessageA(frame, WM_COMMAND, CM_RTX_MASK_DIRECT_EDIT, 0);
    Pump();
    EXPECT_FALSE(p->flags & kPictMaskEdit);
    EXPECT_EQ(c.during, ToolEvents.toolId) << "ended";
  }
  CloseAll();
  ToolEvents.toolId = 0;
}

// マスク > 直接編集(&E) lasts while its picture's window is the current one. Meanwhile the
// File menu is greyed; another window made current ends the editing, so that the File menu
// comes back and, back in the first window, 直接編集 is no longer checked. A window closed
// while its mask is edited directly hands the File menu to the next window, and the last
// one to the frame with no window.
TEST_F(MenuTable, DirectMaskEditingEndsWhenItsWindowIsLeft) {
  app.SetMenuMode(2);
  VDefEditData* first = OpenPicture();
  ASSERT_NE(nullptr, first);
  VDefWind* firstWindow = GetActiveDocumentWindow();
  VDefEditData* second = OpenPicture();
  ASSERT_NE(nullptr, second);
  VDefWind* secondWindow = GetActiveDocumentWindow();
  ASSERT_NE(firstWindow, secondWindow);
  // The File pop-up of the menu bar, wherever a maximised window's system menu puts it.
  auto fileOffered = [&] {
    Pump();
    HMENU bar = GetMenu(frame);
    for (int i = 0; i < GetMenuItemCount(bar); ++i) {
      char text[64] = "";
      GetMenuStringA(bar, i, text, sizeof text, MF_BYPOSITION);
      if (std::string(text) == "ファイル(&F)") return !(GetMenuState(bar, i, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED));
    }
    ADD_FAILURE() << "no File menu";
    return false;
  };
  auto editDirectly = [&](VDefEditData* document) {
    SendMessageA(frame, WM_COMMAND, CM_RTX_MASK_DIRECT_EDIT, 0);
    Pump();
    ASSERT_TRUE(document->Picture()->flags & kPictMaskEdit);
    ASSERT_EQ(1, QuorCommandCheck(CM_RTX_MASK_DIRECT_EDIT));
  };
  Activate(firstWindow);
  ASSERT_TRUE(fileOffered());
  editDirectly(first);
  EXPECT_FALSE(fileOffered()) << "greyed while the mask is edited directly";

  Activate(secondWindow);
  EXPECT_FALSE(first->Picture()->flags & kPictMaskEdit) << "ended when its window was left";
  EXPECT_FALSE(second->Picture()->flags & kPictMaskEdit);
  EXPECT_TRUE(fileOffered()) << "the other window's picture";
  Activate(firstWindow);
  EXPECT_EQ(0, QuorCommandCheck(CM_RTX_MASK_DIRECT_EDIT)) << "back in the first window";
  EXPECT_TRUE(fileOffered());

  editDirectly(first);
  first->Picture()->flags &= ~0xE0000000u;  // closed without the question about its changes
  SendMessageA(frame, WM_COMMAND, CM_RTX_CLOSE, 0);
  Pump();
  ASSERT_EQ(secondWindow, GetActiveDocumentWindow());
  EXPECT_TRUE(fileOffered()) << "the next window's";
  editDirectly(second);
  EXPECT_FALSE(fileOffered());
  second->Picture()->flags &= ~0xE0000000u;
  const HWND last = secondWindow->HWindow;
  SendMessageA(frame, WM_COMMAND, CM_RTX_CLOSE, 0);
  Pump();
  ASSERT_FALSE(IsWindow(last));
  EXPECT_TRUE(fileOffered()) << "with no window";
  CloseAll();
}

// A block lifted from the mask and moved while the mask is edited directly, then another
// window made current: the block lies in the mask where it was moved to, and the picture's
// own pixels are as they were.
TEST_F(MenuTable, AMaskBlockMovedBeforeItsWindowIsLeftStaysInTheMask) {
  VDefEditData* first = nullptr;
  VDefWind* secondWindow = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenTwoPicturesTheFirstInFront(&first, &secondWindow));
  SendMessageA(frame, WM_COMMAND, CM_RTX_MASK_DIRECT_EDIT, 0);
  Pump();
  vdatadef* p = first->Picture();
  ASSERT_TRUE((p->flags & kPictMaskEdit) && p->mask);
  const bool mask8 = (p->flags & kPictMask8) != 0;
  auto maskAt = [&](int x, int y) {
    const unsigned char* row = p->mask + (size_t)y * p->maskRowBytes;
    return mask8 ? row[x] != 0 : GetBit(row, x) != 0;
  };
  for (int y = 2; y <= 7; ++y) {
    unsigned char* row = p->mask + (size_t)y * p->maskRowBytes;
    for (int x = 4; x <= 11; ++x) {
      if (mask8) row[x] = 255;
      else PutBit(row, x, 1);
    }
  }
  const std::vector<unsigned char> pixels(p->pixels, p->pixels + (size_t)p->rowBytes * p->height);
  ASSERT_NO_FATAL_FAILURE(MoveBlockAndLeaveFor(secondWindow));
  EXPECT_FALSE(p->flags & kPictMaskEdit);
  EXPECT_EQ("", MovedBlockMisses([&](int x, int y) { return maskAt(x, y); }))
      << "the block in the mask where it was moved to";
  EXPECT_FALSE(maskAt(6, 4)) << "the place it was lifted from";
  EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), p->pixels)) << "the picture's pixels";
  CloseAll();
  ToolEvents.toolId = 0;
}

// The same with a layer's transparency edited directly (ﾚｲﾔｰ > 透明値を直接編集): a block of
// the transparency lifted and moved, then another window made current: the block lies in
// the layer's transparency where it was moved to, the editing has ended, and the layer's
// colours are as they were.
TEST_F(MenuTable, ATransparencyBlockMovedBeforeItsWindowIsLeftStaysInTheTransparency) {
  VDefEditData* first = nullptr;
  VDefWind* secondWindow = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenTwoPicturesTheFirstInFront(&first, &secondWindow));
  SendMessageA(frame, WM_COMMAND, CM_RTX_LAYER_NEW, 0);
  Pump();
  SendMessageA(frame, WM_COMMAND, CM_RTX_LAYER_ALPHA_EDIT, 0);
  Pump();
  vdatadef* p = first->Picture();
  ASSERT_TRUE((p->flags & kPictAlphaEdit) && p->layerAlpha && p->layerPixels != p->pixels);
  ASSERT_TRUE(p->layerX <= 4 && p->layerY <= 2 && p->layerX + p->layerWidth > 31 && p->layerY + p->layerHeight > 7);
  auto alphaAt = [&](int x, int y) -> unsigned char& {
    return p->layerAlpha[(size_t)(y - p->layerY) * p->layerAlphaRowBytes + (x - p->layerX)];
  };
  for (int y = 2; y <= 7; ++y)
    for (int x = 4; x <= 11; ++x) alphaAt(x, y) = 255;
  const size_t colourBytes = (size_t)p->layerRowBytes * p->layerHeight;
  const std::vector<unsigned char> colours(p->layerPixels, p->layerPixels + colourBytes);
  ASSERT_NO_FATAL_FAILURE(MoveBlockAndLeaveFor(secondWindow));
  EXPECT_FALSE(p->flags & kPictAlphaEdit);
  EXPECT_EQ("", MovedBlockMisses([&](int x, int y) { return alphaAt(x, y) == 255; }))
      << "the block in the transparency where it was moved to";
  EXPECT_EQ(0, alphaAt(6, 4)) << "the place it was lifted from";
  EXPECT_TRUE(std::equal(colours.begin(), colours.end(), p->layerPixels)) << "the layer's colours";
  CloseAll();
  ToolEvents.toolId = 0;
}

TEST_F(MenuTable, DefaultToolBarButtonsFollowTheSameRule) {
  app.SetMenuMode(2);
  ASSERT_NE(nullptr, OpenPicture());
  Pump();
  RFlatToolBar* bar = app.Frame()->ToolBar();
  ASSERT_NE(nullptr, bar);
  int buttons = 0;
  for (TGadget* g = bar->FirstGadget(); g; g = bar->NextGadget(*g)) {
    auto* button = dynamic_cast<RFlatButtonGadget*>(g);
    if (!button) continue;
    ++buttons;
    button->CommandEnable();
    const UINT id = (UINT)button->GetId();
    auto grey = kGreyButtons.find(id);
    SCOPED_TRACE(testing::Message() << "button " << id);
    if (grey == kGreyButtons.end()) EXPECT_TRUE(button->GetEnabled());
    else EXPECT_FALSE(button->GetEnabled()) << grey->second;
  }
  EXPECT_GT(buttons, 10);
}

// 編集禁止 greys the tool palette's drawing tools at once, and the scroll tool stays; the
// palette follows the picture of the window made current, and the command again frees them.
TEST_F(MenuTable, EditProhibitionGreysThePalettesDrawingToolsOnItsPictureOnly) {
  constexpr int kBrush = 67, kScroll = 10;
  app.SetMenuMode(2);
  VDefEditData* first = OpenPicture();
  ASSERT_NE(nullptr, first);
  Pump();
  ToolWin* palette = ToolWindowAt(kCommandToolSlot);
  ASSERT_TRUE(palette && palette->GetHandle());
  // As the user sees it: once the messages are handled and the program is idle.
  auto offered = [&](int id) {
    Pump();
    app.IdleAction(0);
    for (HWND child = GetWindow(palette->GetHandle(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
      if (auto* box = dynamic_cast<TGadgetWindow*>(TWindow::GetWindowPtr(child)))
        if (TGadget* g = box->GadgetWithId(id)) return g->GetEnabled();
    return false;
  };
  ASSERT_TRUE(offered(kBrush));
  SendMessageA(frame, WM_COMMAND, CM_RTX_READ_ONLY, 0);
  ASSERT_TRUE(first->Picture()->flags & kPictReadOnly);
  EXPECT_FALSE(offered(kBrush));
  EXPECT_TRUE(offered(kScroll));
  VDefWind* firstWindow = GetActiveDocumentWindow();
  ASSERT_NE(nullptr, OpenPicture());
  Pump();
  EXPECT_TRUE(offered(kBrush)) << "the new picture may be drawn on";
  SendMessageA(TheClient->HWindow, WM_MDIACTIVATE, (WPARAM)firstWindow->HWindow, 0);
  ASSERT_EQ(firstWindow, GetActiveDocumentWindow());
  EXPECT_FALSE(offered(kBrush)) << "back on the prohibited picture";
  SendMessageA(frame, WM_COMMAND, CM_RTX_READ_ONLY, 0);
  EXPECT_TRUE(offered(kBrush));
  CloseAll();
}

// A window made current tells every open palette that the picture changed. The mask's
// colour-pick panel then has no pick of the new picture to repeat ("再選択" greyed), and the
// pick-up panel shows the new picture's last-used colours.
TEST_F(MenuTable, TheToolWindowsFollowThePictureOfTheWindowMadeCurrent) {
  app.SetMenuMode(2);
  ASSERT_NE(nullptr, OpenPicture());
  Pump();
  VDefWind* firstWindow = GetActiveDocumentWindow();
  AddLastUsedColor(0x0000FF);  // the first picture's last colour: blue (program order)
  ASSERT_NE(nullptr, OpenPicture());
  Pump();
  VDefWind* secondWindow = GetActiveDocumentWindow();
  ASSERT_NE(firstWindow, secondWindow);
  AddLastUsedColor(0xFF0000);  // the second's: red
  PickUpTool* panel = ChooseTool<PickUpTool>(64);  // the pick-up tool: the last-used colours
  ASSERT_NE(nullptr, panel);
  HWND h = panel->GetHandle();
  SetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  auto firstCell = [&] {
    UpdateWindow(h);
    HDC dc = GetDC(h);
    const COLORREF c = GetPixel(dc, 8, 12);
    ReleaseDC(h, dc);
    return c;
  };
  ASSERT_EQ(RGB(255, 0, 0), firstCell());
  Activate(firstWindow);
  EXPECT_EQ(RGB(0, 0, 255), firstCell()) << "the first picture's colours";
  Activate(secondWindow);
  EXPECT_EQ(RGB(255, 0, 0), firstCell()) << "the second picture's again";

  // A colour of the second picture picked into its mask: "再選択" offers the pick again.
  panel = ChooseTool<PickUpTool>(CM_RTX_MASK_ADD_COLOUR);
  ASSERT_NE(nullptr, panel);
  HWND reselect = GetDlgItem(panel->GetHandle(), kMaskPickReselect);
  ASSERT_TRUE(reselect);
  ASSERT_FALSE(IsWindowEnabled(reselect)) << "nothing picked yet";
  HWND view = secondWindow->GetImagePane()->GetImageView()->HWindow;
  SendMessageA(view, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
  SendMessageA(view, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
  Pump();
  ASSERT_EQ(panel, TheOptionPanel());
  ASSERT_TRUE(IsWindowEnabled(reselect)) << "picked";
  Activate(firstWindow);
  EXPECT_FALSE(IsWindowEnabled(reselect)) << "the pick was on the other picture";

  CloseAll();
  ToolEvents.toolId = 0;
}

// The fill tool's panel offers the soft edge and the transparency on a full-colour picture
// only, and follows the picture of the window made current.
TEST_F(MenuTable, TheFillPanelOffersTheSoftEdgeOnTheFullColourPictureOnly) {
  app.SetMenuMode(2);
  ASSERT_NE(nullptr, OpenPicture());
  Pump();
  VDefWind* fullColour = GetActiveDocumentWindow();
  ASSERT_TRUE(ConvertColorDepth(kDepth256, kMethodNearest, kPaletteWeb));  // a second window
  Pump();
  VDefWind* palette = GetActiveDocumentWindow();
  ASSERT_NE(fullColour, palette);
  PaintTool* panel = ChooseTool<PaintTool>(72);  // the fill tool
  ASSERT_TRUE(panel && panel->Page() && panel->Page()->soft.check);
  HWND soft = panel->Page()->soft.check->GetHandle(), transparency = panel->Page()->transparency.check->GetHandle();
  EXPECT_FALSE(IsWindowEnabled(soft)) << "the 256-colour picture";
  EXPECT_FALSE(IsWindowEnabled(transparency));
  Activate(fullColour);
  EXPECT_TRUE(IsWindowEnabled(soft)) << "the full-colour picture";
  EXPECT_TRUE(IsWindowEnabled(transparency));
  Activate(palette);
  EXPECT_FALSE(IsWindowEnabled(soft)) << "the 256-colour picture again";
  CloseAll();
  ToolEvents.toolId = 0;
}

// A switch of the menu mode makes every open palette again for the new menu: the selection
// tools' panel has 7 rows of buttons in the full menu and 3 in the simple ones.
TEST_F(MenuTable, AMenuSwitchGivesTheOpenPalettesTheNewMenusForm) {
  app.SetMenuMode(2);
  ASSERT_NE(nullptr, OpenPicture());
  Pump();
  ASSERT_NE(nullptr, ChooseTool<EditITool>(17));  // a selection tool: the selection panel
  auto buttons = [&] {
    auto* panel = dynamic_cast<EditITool*>(TheOptionPanel());
    if (!panel || !panel->Box()) return -1;
    int n = 0;
    for (TGadget* g = panel->Box()->FirstGadget(); g; g = panel->Box()->NextGadget(*g)) ++n;
    return n;
  };
  ASSERT_EQ(14, buttons());
  for (int mode : {0, 1, 2}) {
    SCOPED_TRACE(testing::Message() << "menu mode " << mode);
    app.SetMenuMode(mode);
    Pump();
    EXPECT_EQ(mode == 2 ? 14 : 6, buttons());
  }
  CloseAll();
  ToolEvents.toolId = 0;
}

// The program-wide commands as the menu sends them, each with what it changes.
TEST_F(MenuTable, ProgramWideCommandsChangeWhatTheyName) {
  app.SetMenuMode(2);
  VDefEditData* document = OpenPicture();
  ASSERT_NE(nullptr, document);
  vdatadef* p = document->Picture();
  auto command = [&](UINT id) {
    SendMessageA(frame, WM_COMMAND, id, 0);
    Pump();
  };

  // Edit prohibition: the picture is read-only and cannot be saved under its name; again
  // and it can.
  command(CM_RTX_READ_ONLY);
  EXPECT_TRUE(p->flags & kPictReadOnly);
  EXPECT_FALSE(Items()[CM_RTX_SAVE]);
  command(CM_RTX_READ_ONLY);
  EXPECT_FALSE(p->flags & kPictReadOnly);
  EXPECT_TRUE(Items()[CM_RTX_SAVE]);
  // Everything selected on the read-only picture: 切り取り is greyed (and Ctrl+X does
  // nothing), コピー stays.
  command(CM_RTX_SELECT_ALL);
  command(CM_RTX_READ_ONLY);
  ASSERT_TRUE(p->flags & kPictReadOnly);
  EXPECT_FALSE(Items()[CM_RTX_CUT]);
  EXPECT_TRUE(Items()[CM_RTX_COPY]);
  const std::vector<unsigned char> before(p->pixels, p->pixels + p->pixelBytes);
  command(CM_RTX_CUT);
  EXPECT_EQ(before, std::vector<unsigned char>(p->pixels, p->pixels + p->pixelBytes));
  command(CM_RTX_READ_ONLY);
  EXPECT_TRUE(Items()[CM_RTX_CUT]) << "cut again once the picture may be changed";
  command(CM_RTX_SELECT_NONE);

  // The shown picture as the selection target, and the cross-hair cursor: toggles.
  const bool visible = SelectVisibleImage.Get();
  command(CM_RTX_SELECT_VISIBLE);
  EXPECT_NE(visible, (bool)SelectVisibleImage.Get());
  const bool crossHair = CrossHairCursorOn();
  command(CM_RTX_CROSS_HAIR);
  EXPECT_NE(crossHair, CrossHairCursorOn());
  command(CM_RTX_CROSS_HAIR);
  EXPECT_EQ(crossHair, CrossHairCursorOn());

  // Clearing the undo chain asks first; No keeps the step, Yes drops it.
  command(CM_RTX_ROTATE_LEFT);
  ASSERT_TRUE(Items()[CM_RTX_UNDO]);
  ASSERT_TRUE(Items()[CM_RTX_CLEAR_UNDO]);
  gBoxes.clear();
  command(CM_RTX_CLEAR_UNDO);
  ASSERT_EQ(1u, gBoxes.size());
  EXPECT_EQ("取り消し領域をクリアします。よろしいですか？", gBoxes[0]);
  EXPECT_TRUE(Items()[CM_RTX_UNDO]);
  gAnswer = IDYES;
  command(CM_RTX_CLEAR_UNDO);
  EXPECT_FALSE(Items()[CM_RTX_UNDO]);
  EXPECT_FALSE(Items()[CM_RTX_CLEAR_UNDO]);
  gAnswer = IDNO;

  // Delete all (the tool bar's "全データ削除") asks; No keeps the picture, Yes takes it back
  // to the background colour as one undo step. Not on a read-only picture.
  const uint8_t background = p->pixels[0];
  p->pixels[0] = uint8_t(background ^ 0xFF);
  ASSERT_TRUE(IsQuorCommandEnabled(CM_RTX_DELETE_ALL));
  gBoxes.clear();
  command(CM_RTX_DELETE_ALL);
  ASSERT_EQ(1u, gBoxes.size());
  EXPECT_EQ("削除します。よろしいですか？", gBoxes[0]);
  EXPECT_EQ(uint8_t(background ^ 0xFF), p->pixels[0]);
  gAnswer = IDYES;
  command(CM_RTX_DELETE_ALL);
  EXPECT_EQ(background, p->pixels[0]);
  ASSERT_TRUE(Items()[CM_RTX_UNDO]);
  command(CM_RTX_UNDO);
  EXPECT_EQ(uint8_t(background ^ 0xFF), p->pixels[0]) << "one step brings the picture back";
  gAnswer = IDNO;
  command(CM_RTX_READ_ONLY);
  EXPECT_FALSE(IsQuorCommandEnabled(CM_RTX_DELETE_ALL)) << "read-only";
  command(CM_RTX_READ_ONLY);

  // The about box names the product, not the frame's caption (here with the menu mode),
  // fills its notice line and shows the program's picture in a raised frame: light along
  // the top and left, dark along the bottom and right.
  app.SetMenuMode(1);
  static std::string aboutTitle, aboutNotice;
  static COLORREF frameTopLeft, frameBottomRight;
  aboutTitle.clear();
  aboutNotice.clear();
  frameTopLeft = frameBottomRight = CLR_INVALID;
  const UINT_PTR aboutTimer = SetTimer(nullptr, 0, 30, [](HWND, UINT, UINT_PTR timer, DWORD) {
    RDialog* top = RDialog::TopDialog();
    if (!top || !top->GetHandle() || !IsWindowVisible(top->GetHandle())) return;
    char text[128] = "";
    GetDlgItemTextA(top->GetHandle(), 10201, text, sizeof text);
    aboutTitle = text;
    GetDlgItemTextA(top->GetHandle(), 10202, text, sizeof text);
    aboutNotice = text;
    KillTimer(nullptr, timer);
    HWND picture = GetDlgItem(top->GetHandle(), 7101);
    HBITMAP bitmap = LoadBitmapA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(7100));
    BITMAP bm{};
    if (picture && bitmap && GetObjectA(bitmap, sizeof bm, &bm)) {
      RedrawWindow(picture, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
      HDC dc = GetDC(picture);
      frameTopLeft = GetPixel(dc, 0, 0);
      frameBottomRight = GetPixel(dc, bm.bmWidth + 1, bm.bmHeight + 1);
      ReleaseDC(picture, dc);
    }
    if (bitmap) DeleteObject(bitmap);
    PostMessageA(top->GetHandle(), WM_COMMAND, IDOK, 0);
  });
  command(CM_RTX_ABOUT);
  KillTimer(nullptr, aboutTimer);  // the box closed some other way: nothing more to answer
  EXPECT_EQ("Corvinaフォトレタッチ３", aboutTitle);
  EXPECT_EQ("Copyright (C) Orvanta Corporation. All rights reserved.", aboutNotice);
  EXPECT_EQ(RGB(255, 255, 255), frameTopLeft);
  EXPECT_EQ(RGB(0, 0, 0), frameBottomRight);
  app.SetMenuMode(2);

  // Leaving a one-shot run: the menu of the menu mode comes back.
  OneShotMode = 1;
  ASSERT_TRUE(IsQuorCommandEnabled(CM_RTX_END_ONE_SHOT));
  command(CM_RTX_END_ONE_SHOT);
  EXPECT_EQ(0, OneShotMode);
  EXPECT_FALSE(IsQuorCommandEnabled(CM_RTX_END_ONE_SHOT));
  EXPECT_EQ(10, GetMenuItemCount(GetMenu(frame)));  // the full menu, Tools included
}

// Help > Contents opens the help file's contents page, when the file is there; without it
// the item is greyed and nothing is asked of the help viewer.
struct HelpCall {
  std::string file;
  UINT command;
  ULONG_PTR data;
};
std::vector<HelpCall> gHelpCalls;
BOOL RecordHelp(HWND, LPCSTR file, UINT command, ULONG_PTR data) {
  gHelpCalls.push_back({file, command, command == HELP_COMMAND ? 0 : data});
  return TRUE;
}

TEST_F(MenuTable, HelpContentsNeedsTheHelpFile) {
  LoadProgramHelpName(GetModuleHandleA(nullptr));
  SetHelpViewer(RecordHelp, (dir.Path() + "\\").c_str());
  gHelpCalls.clear();
  EXPECT_FALSE(Items()[CM_RTX_HELP_CONTENTS]);
  SendMessageA(frame, WM_COMMAND, CM_RTX_HELP_CONTENTS, 0);
  EXPECT_TRUE(gHelpCalls.empty());
  const std::string help = dir.File("RTX.HLP");
  ASSERT_TRUE(suitetest::WriteAll(help, "?", 1));
  EXPECT_TRUE(Items()[CM_RTX_HELP_CONTENTS]);
  SendMessageA(frame, WM_COMMAND, CM_RTX_HELP_CONTENTS, 0);
  ASSERT_EQ(2u, gHelpCalls.size());
  EXPECT_EQ(help, gHelpCalls[0].file);
  EXPECT_EQ((UINT)HELP_COMMAND, gHelpCalls[0].command);
  EXPECT_EQ(help, gHelpCalls[1].file);
  EXPECT_EQ((UINT)HELP_CONTEXT, gHelpCalls[1].command);
  EXPECT_EQ(2120u, gHelpCalls[1].data);
  SetHelpViewer(nullptr, nullptr);
}

// The rest of the Help menu: search and index need the help file (the index in the
// program's help window type), the user guide the guide's page in the program folder; the
// online catalogue is always offered. The pages open in the browser.
std::vector<std::string> gOpened;
void RecordOpen(HWND, const char* target) { gOpened.push_back(target); }

TEST_F(MenuTable, TheHelpMenusSearchIndexGuideAndCatalogue) {
  LoadProgramHelpName(GetModuleHandleA(nullptr));
  SetHelpViewer(RecordHelp, (dir.Path() + "\\").c_str());
  SetShellOpener(RecordOpen);
  app.SetMenuMode(2);  // the full menu, whose Help pop-up is open without a picture
  gHelpCalls.clear();
  gOpened.clear();
  std::map<UINT, bool> items = Items();
  EXPECT_FALSE(items[CM_RTX_HELP_SEARCH]);
  EXPECT_FALSE(items[CM_RTX_HELP_INDEX]);
  EXPECT_FALSE(items[CM_RTX_USER_GUIDE]);
  EXPECT_TRUE(items[CM_RTX_CATALOGUE_PAGE]);
  for (UINT id : {CM_RTX_HELP_SEARCH, CM_RTX_HELP_INDEX, CM_RTX_USER_GUIDE}) SendMessageA(frame, WM_COMMAND, id, 0);
  EXPECT_TRUE(gHelpCalls.empty());
  EXPECT_TRUE(gOpened.empty());

  const std::string help = dir.File("RTX.HLP");
  ASSERT_TRUE(suitetest::WriteAll(help, "?", 1));
  ASSERT_TRUE(CreateDirectoryA(dir.File("tips").c_str(), nullptr));
  const std::string guide = dir.File("tips\\q3_index.htm");
  ASSERT_TRUE(suitetest::WriteAll(guide, "<html></html>", 13));
  items = Items();
  EXPECT_TRUE(items[CM_RTX_HELP_SEARCH]);
  EXPECT_TRUE(items[CM_RTX_HELP_INDEX]);
  EXPECT_TRUE(items[CM_RTX_USER_GUIDE]);
  SendMessageA(frame, WM_COMMAND, CM_RTX_HELP_SEARCH, 0);
  SendMessageA(frame, WM_COMMAND, CM_RTX_HELP_INDEX, 0);
  ASSERT_EQ(2u, gHelpCalls.size());
  EXPECT_EQ(help, gHelpCalls[0].file);
  EXPECT_EQ((UINT)HELP_KEY, gHelpCalls[0].command);
  EXPECT_STREQ("", (const char*)gHelpCalls[0].data);
  EXPECT_EQ(help + ">PROC1", gHelpCalls[1].file);
  EXPECT_EQ((UINT)HELP_CONTEXT, gHelpCalls[1].command);
  EXPECT_EQ(5281u, gHelpCalls[1].data);
  SendMessageA(frame, WM_COMMAND, CM_RTX_USER_GUIDE, 0);
  SendMessageA(frame, WM_COMMAND, CM_RTX_CATALOGUE_PAGE, 0);
  EXPECT_EQ((std::vector<std::string>{guide, "https://www.orvanta.example/catalog/"}), gOpened);
  DeleteFileA(guide.c_str());
  RemoveDirectoryA(dir.File("tips").c_str());
  SetShellOpener(nullptr);
  SetHelpViewer(nullptr, nullptr);
}

// The palettes' help: F1 and the right button's one item "ヘルプ(&W)" show the topic of the
// palette's help id.
UINT_PTR gMenuTimer = 0;
std::string gMenuItem;
void CALLBACK ChooseTheMenusItem(HWND, UINT, UINT_PTR, DWORD) {
  HWND menu = FindWindowA("#32768", nullptr);
  if (!menu || !IsWindowVisible(menu)) return;
  KillTimer(nullptr, gMenuTimer);
  char text[64] = "";
  GetMenuStringA((HMENU)SendMessageA(menu, MN_GETHMENU, 0, 0), 0, text, sizeof text, MF_BYPOSITION);
  gMenuItem = text;
  PostMessageA(menu, WM_KEYDOWN, VK_DOWN, 0);
  PostMessageA(menu, WM_KEYDOWN, VK_RETURN, 0);
}

TEST_F(MenuTable, ThePalettesShowTheirHelp) {
  LoadProgramHelpName(GetModuleHandleA(nullptr));
  SetHelpViewer(RecordHelp, (dir.Path() + "\\").c_str());
  ASSERT_TRUE(suitetest::WriteAll(dir.File("RTX.HLP"), "?", 1));
  // The colour palette shows with a picture and a drawing tool.
  ASSERT_NE(nullptr, OpenPicture());
  ASSERT_TRUE(PostViewMessage(kBrushTool, false));
  Pump();
  app.IdleAction(0);
  const int colourHelp = ColourPaletteHelpId(kBrushTool);
  ASSERT_NE(0, colourHelp);
  static const HelpTopic none[] = {{0, 0}};
  static HelpTopic windows[] = {{5760, 4321}, {0, 4322}, {0, 0}};
  windows[1].key = colourHelp;
  SetProgramHelpTables(none, windows, none);
  const struct {
    int slot;
    ULONG_PTR topic;
  } palettes[] = {{kCommandToolSlot, 4321}, {kColourPaletteSlot, 4322}};
  for (const auto& c : palettes) {
    SCOPED_TRACE(c.slot);
    ToolWin* palette = ToolWindowAt(c.slot);
    ASSERT_NE(nullptr, palette);
    ASSERT_NE(nullptr, palette->GetHandle());
    auto shown = [] { return !gHelpCalls.empty() && gHelpCalls.back().command == HELP_CONTEXT ? gHelpCalls.back().data : 0; };
    gHelpCalls.clear();
    HELPINFO info{};
    info.cbSize = sizeof info;
    SendMessageA(palette->GetHandle(), WM_HELP, 0, (LPARAM)&info);
    EXPECT_EQ(c.topic, shown()) << "F1";
    gHelpCalls.clear();
    gMenuItem.clear();
    RECT r{};
    GetWindowRect(palette->GetHandle(), &r);
    gMenuTimer = SetTimer(nullptr, 0, 50, ChooseTheMenusItem);
    SendMessageA(palette->GetHandle(), WM_CONTEXTMENU, (WPARAM)palette->GetHandle(), MAKELPARAM(r.left + 10, r.top + 30));
    KillTimer(nullptr, gMenuTimer);
    EXPECT_EQ("ヘルプ(&W)", gMenuItem);
    Pump();
    EXPECT_EQ(c.topic, shown()) << "the right button's item";
  }
  LoadProgramHelpTables(GetModuleHandleA(nullptr));
  SetHelpViewer(nullptr, nullptr);
}

}  // namespace
