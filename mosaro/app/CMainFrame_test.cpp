// The main window made in the test's own process, without a composition: the photo list's
// tool bar as each stage shows it, its buttons kept in step with the commands and their tips
// from the commands' texts; commands sent to the window reaching the document and the
// application; the idle ticks that draw; and a picture that finds no memory.
#include "mosaro/app/CMainFrame.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <shlobj.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "mosaro/app/MosaroApp.h"
#include "mosaro/app/MosaroIds.h"
#include "mosaro/app/OutputImageToFile.h"
#include "albumpicture/ImageRecord.h"
#include "platform/testing/BmpFile.h"
#include "platform/testing/SuiteTest.h"

namespace mosaro {
namespace {

MosaroApp& App() {
  static MosaroApp* app = new MosaroApp;
  return *app;
}

// What the frame's message bar shows.
std::string MessageBarText(TWindow* frame) {
  char text[512] = {};
  SendMessageA(GetDlgItem(frame->HWindow, IDC_STATUS_BAR), SB_GETTEXTA, 0, reinterpret_cast<LPARAM>(text));
  return text;
}

// A dialog of this test program with the title: the shards of this program run at the same
// time on one desktop, and another's dialog of the same title is not this one's.
HWND OwnDialog(const char* title) {
  struct Search {
    const char* title;
    HWND found;
  } search{title, nullptr};
  EnumWindows(
      [](HWND w, LPARAM l) -> BOOL {
        auto* s = reinterpret_cast<Search*>(l);
        DWORD pid = 0;
        GetWindowThreadProcessId(w, &pid);
        char cls[16] = {}, text[128] = {};
        GetClassNameA(w, cls, sizeof cls);
        GetWindowTextA(w, text, sizeof text);
        if (pid != GetCurrentProcessId() || std::strcmp(cls, "#32770") != 0 || std::strcmp(text, s->title) != 0)
          return TRUE;
        s->found = w;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

void Pump(int ms) {
  const DWORD start = GetTickCount();
  do {
    App().PumpWaitingMessages();
    App().DeleteCondemned();
    if (ms > 0) Sleep(5);
  } while (static_cast<int>(GetTickCount() - start) < ms);
}

// The frame that counts its endings instead of ending the program.
class NoMemoryFrame : public CMainFrame {
 public:
  using CMainFrame::CMainFrame;

 protected:
  void EndProgram() override { ++ended; }

 public:
  int ended = 0;
};

struct MainWindow : ::testing::Test {
  CMosaroDoc doc;
  NoMemoryFrame* frame = nullptr;
  std::vector<std::string> boxes;
  void Make() {
    _controlfp(_MCW_EM, _MCW_EM);
    App();
    frame = new NoMemoryFrame(doc);
    frame->Create();
    doc.ui.messageBox = [this](const std::string& text, UINT) {
      boxes.push_back(text);
      return IDOK;
    };
    // Every view made ready, as the program's start does.
    for (int column = 0; column < 2; ++column)
      SendMessageA(frame->Splitter()->GetPane(0, column)->HWindow, WM_INITIALUPDATE, 0, 0);
    frame->ShowWindow(SW_SHOWNA);
    App().SetMainWindow(frame);
    Pump(50);
  }
  void TearDown() override {
    App().SetMainWindow(nullptr);
    if (frame && frame->HWindow) DestroyWindow(frame->HWindow);
    delete frame;
  }
  // The application's idle steps after a message, as its loop counts them.
  void Idle(long steps = 1) {
    for (long i = 0; i < steps; ++i) App().IdleAction(i);
  }
  // The state the window's menu gives the item, as the user finds it when the menu opens.
  UINT MenuState(UINT id) const {
    HMENU menu = GetMenu(frame->HWindow);
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
      HMENU sub = GetSubMenu(menu, i);
      SendMessageA(frame->HWindow, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(sub), i);
      const UINT state = GetMenuState(sub, id, MF_BYCOMMAND);
      if (state != 0xFFFFFFFF) return state;
    }
    return 0xFFFFFFFF;
  }
  // A control of the right pane, where the list and the stage's settings lie.
  HWND Item(int id) const { return GetDlgItem(frame->Splitter()->GetPane(0, 1)->HWindow, id); }
  HWND Bar() const { return Item(IDC_LIST_TOOLBAR); }
  std::vector<int> Commands() const {
    std::vector<int> ids;
    const int n = static_cast<int>(SendMessageA(Bar(), TB_BUTTONCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      TBBUTTON b{};
      SendMessageA(Bar(), TB_GETBUTTON, i, reinterpret_cast<LPARAM>(&b));
      ids.push_back(b.idCommand);
    }
    return ids;
  }
  int State(int id) const { return static_cast<int>(SendMessageA(Bar(), TB_GETSTATE, id, 0)); }
  // The tip the bar gives for an id, asked for as its tip window asks.
  std::string Tip(UINT id, UINT flags = 0) const {
    NMTTDISPINFOA info{};
    info.hdr.hwndFrom = reinterpret_cast<HWND>(SendMessageA(Bar(), TB_GETTOOLTIPS, 0, 0));
    info.hdr.idFrom = id;
    info.hdr.code = TTN_NEEDTEXTA;
    info.uFlags = flags;
    std::string none = "(none)";
    info.lpszText = none.data();
    SendMessageA(Bar(), WM_NOTIFY, id, reinterpret_cast<LPARAM>(&info));
    return info.lpszText ? info.lpszText : "";
  }
  std::wstring TipW(UINT id) const {
    NMTTDISPINFOW info{};
    info.hdr.idFrom = id;
    info.hdr.code = TTN_NEEDTEXTW;
    SendMessageA(Bar(), WM_NOTIFY, id, reinterpret_cast<LPARAM>(&info));
    return info.lpszText ? info.lpszText : L"";
  }
};

TEST_F(MainWindow, TheListToolBarFollowsTheStageAndTheCommands) {
  Make();
  ASSERT_NE(Bar(), nullptr);
  // Layout stage: icons, details and removal, over the placeholder beside the heading, three
  // 29 × 28 buttons wide.
  EXPECT_EQ(Commands(), (std::vector<int>{ID_LIST_ICONS, ID_LIST_DETAILS, ID_LIST_REMOVE}));
  EXPECT_TRUE(IsWindowVisible(Bar()));
  RECT bar, place;
  GetWindowRect(Bar(), &bar);
  GetWindowRect(Item(IDC_LIST_TOOLS_LAYOUT_PLACE), &place);
  EXPECT_EQ(bar.left, place.left);
  EXPECT_EQ(bar.top, place.top);
  EXPECT_EQ(bar.right - bar.left, 3 * 29);
  EXPECT_EQ(bar.bottom - bar.top, 28);
  // At idle: details checked (the list's mode), icons not, removal greyed without a photo.
  Idle();
  EXPECT_EQ(State(ID_LIST_DETAILS) & TBSTATE_CHECKED, TBSTATE_CHECKED);
  EXPECT_EQ(State(ID_LIST_ICONS) & TBSTATE_CHECKED, 0);
  EXPECT_EQ(State(ID_LIST_REMOVE) & TBSTATE_ENABLED, 0);
  // A press on the icons button switches the list and the checks follow.
  SendMessageA(GetParent(Bar()), WM_COMMAND, MAKEWPARAM(ID_LIST_ICONS, BN_CLICKED), reinterpret_cast<LPARAM>(Bar()));
  Idle();
  EXPECT_EQ(GetWindowLongA(Item(IDC_PHOTO_LIST), GWL_STYLE) & LVS_TYPEMASK, LVS_ICON);
  EXPECT_EQ(State(ID_LIST_ICONS) & TBSTATE_CHECKED, TBSTATE_CHECKED);
  EXPECT_EQ(State(ID_LIST_DETAILS) & (TBSTATE_CHECKED | TBSTATE_INDETERMINATE), 0);
  // Tips: the second line of the command's text; none for a request by window; empty for
  // id 0.
  EXPECT_EQ(Tip(ID_LIST_ICONS), "一覧表示");
  EXPECT_EQ(Tip(ID_LIST_REMOVE), "一覧から元写真を削除");
  EXPECT_EQ(TipW(ID_LIST_DETAILS), L"\u8A73\u7D30\u8868\u793A");  // 詳細表示
  EXPECT_EQ(Tip(ID_LIST_ICONS, TTF_IDISHWND), "(none)");
  EXPECT_EQ(Tip(0), "");
  // The compose stage keeps the display modes only, over its own placeholder; the output
  // stage has none.
  doc.SetStage(1);
  EXPECT_EQ(Commands(), (std::vector<int>{ID_LIST_ICONS, ID_LIST_DETAILS}));
  // The display mode lives in the document: the compose form's own list shows icons too.
  EXPECT_EQ(GetWindowLongA(Item(IDC_COMPO_PHOTO_LIST), GWL_STYLE) & LVS_TYPEMASK, LVS_ICON);
  GetWindowRect(Bar(), &bar);
  GetWindowRect(Item(IDC_LIST_TOOLS_COMPOSE_PLACE), &place);
  EXPECT_EQ(bar.left, place.left);
  EXPECT_EQ(bar.right - bar.left, 2 * 29);
  doc.SetStage(2);
  EXPECT_FALSE(IsWindowVisible(Bar()));
  doc.SetStage(0);
  EXPECT_EQ(Commands().size(), 3u);
  EXPECT_EQ(GetWindowLongA(Item(IDC_PHOTO_LIST), GWL_STYLE) & LVS_TYPEMASK, LVS_ICON);
  EXPECT_TRUE(IsWindowVisible(Bar()));
}

// Each stage shows its own form from its template in the right pane, its tool bars over
// their hidden placeholders: the list's display modes (and removal in the layout stage),
// the compose stage's three methods and the output stage's two shapes on large buttons, and
// the output stage's button to the file. Their buttons follow the commands at idle.
TEST_F(MainWindow, EachStageShowsItsFormWithItsToolBars) {
  Make();
  struct Bar {
    int id, place;
    std::vector<int> commands;
    int width, height;  // button size
    int extra;          // below the buttons
  };
  const struct {
    int stage;
    const CRuntimeClass* form;
    std::vector<Bar> bars;
  } rows[] = {
      {1, DOCVIEW_RUNTIME_CLASS(CCompoFormView),
       {{IDC_LIST_TOOLBAR, IDC_LIST_TOOLS_COMPOSE_PLACE, {ID_LIST_ICONS, ID_LIST_DETAILS}, 29, 28, 0},
        {IDC_METHOD_TOOLBAR, IDC_METHOD_TOOLS_PLACE, {ID_METHOD_LINEAR, ID_METHOD_PANORAMA, ID_METHOD_FISHEYE}, 55, 54, 2}}},
      {2, DOCVIEW_RUNTIME_CLASS(COutputFormView),
       {{IDC_SHAPE_TOOLBAR, IDC_SHAPE_TOOLS_PLACE, {ID_SHAPE_RECTANGLE, ID_SHAPE_ELLIPSE}, 55, 54, 2}}},
      {0, DOCVIEW_RUNTIME_CLASS(CLayoutFormView),
       {{IDC_LIST_TOOLBAR, IDC_LIST_TOOLS_LAYOUT_PLACE, {ID_LIST_ICONS, ID_LIST_DETAILS, ID_LIST_REMOVE}, 29, 28, 0}}},
  };
  for (const auto& row : rows) {
    doc.SetStage(row.stage);
    auto* form = dynamic_cast<CView*>(frame->Splitter()->GetPane(0, 1));
    ASSERT_NE(form, nullptr) << row.stage;
    EXPECT_EQ(form->GetRuntimeClass(), row.form) << row.stage;
    for (const Bar& b : row.bars) {
      HWND bar = Item(b.id);
      ASSERT_NE(bar, nullptr) << row.stage << " " << b.id;
      std::vector<int> ids;
      for (int i = 0; i < static_cast<int>(SendMessageA(bar, TB_BUTTONCOUNT, 0, 0)); ++i) {
        TBBUTTON button{};
        SendMessageA(bar, TB_GETBUTTON, i, reinterpret_cast<LPARAM>(&button));
        ids.push_back(button.idCommand);
      }
      EXPECT_EQ(ids, b.commands) << b.id;
      RECT r, place;
      GetWindowRect(bar, &r);
      GetWindowRect(Item(b.place), &place);
      EXPECT_FALSE(IsWindowVisible(Item(b.place))) << b.id;
      EXPECT_EQ(r.left, place.left) << b.id;
      EXPECT_EQ(r.top, place.top) << b.id;
      EXPECT_EQ(r.right - r.left, b.width * static_cast<int>(b.commands.size())) << b.id;
      EXPECT_EQ(r.bottom - r.top, b.height + b.extra) << b.id;
    }
  }
  // Compose stage: the engine's method is checked; a press sets another, once.
  doc.SetStage(1);
  HWND methods = Item(IDC_METHOD_TOOLBAR);
  auto checked = [&](int id) { return (SendMessageA(methods, TB_GETSTATE, id, 0) & TBSTATE_CHECKED) != 0; };
  Idle();
  const int method = doc.Engine().GetMethod();
  EXPECT_EQ(checked(ID_METHOD_LINEAR), method / 10 == 1);
  EXPECT_EQ(checked(ID_METHOD_PANORAMA), method / 10 == 2);
  SendMessageA(GetParent(methods), WM_COMMAND, ID_METHOD_FISHEYE, reinterpret_cast<LPARAM>(methods));
  Idle();
  EXPECT_EQ(doc.Engine().GetMethod(), 31);
  EXPECT_TRUE(checked(ID_METHOD_FISHEYE));
  EXPECT_FALSE(checked(ID_METHOD_LINEAR));
  // Without a selected photo the brightness controls are off and show 0; edge brightening
  // shows the engine's value.
  for (int id : {IDC_BRIGHTNESS_SLIDER, IDC_BRIGHTNESS_EDIT, IDC_BRIGHTNESS_SPIN, IDC_BRIGHTNESS_LABEL})
    EXPECT_FALSE(IsWindowEnabled(Item(id))) << id;
  char text[32] = {};
  GetWindowTextA(Item(IDC_BRIGHTNESS_EDIT), text, sizeof text);
  EXPECT_STREQ(text, "0");
  GetWindowTextA(Item(IDC_EDGE_EDIT), text, sizeof text);
  EXPECT_EQ(std::atoi(text), doc.Engine().GetEdgeBrightening());
  // Output stage: the long side typed is kept within 1 to 1600 at once; the rectangle is
  // checked; the button to the file waits for a fixed photo.
  doc.SetStage(2);
  HWND longSide = Item(IDC_LONG_SIDE);
  ASSERT_NE(longSide, nullptr);
  const struct {
    const char* typed;
    const char* shown;
    int kept;
  } sides[] = {{"2000", "1600", 1600}, {"800", "800", 800}, {"1600", "1600", 1600}};
  for (const auto& side : sides) {
    SetWindowTextA(longSide, side.typed);
    GetWindowTextA(longSide, text, sizeof text);
    EXPECT_STREQ(text, side.shown) << side.typed;
    EXPECT_EQ(doc.LongSide(), side.kept) << side.typed;
  }
  // Cleared, the field waits for the focus to leave, then reads 1.
  SetWindowTextA(longSide, "");
  GetWindowTextA(longSide, text, sizeof text);
  EXPECT_STREQ(text, "");
  SendMessageA(GetParent(longSide), WM_COMMAND, MAKEWPARAM(IDC_LONG_SIDE, EN_KILLFOCUS), reinterpret_cast<LPARAM>(longSide));
  GetWindowTextA(longSide, text, sizeof text);
  EXPECT_STREQ(text, "1");
  Idle();
  HWND shapes = Item(IDC_SHAPE_TOOLBAR);
  EXPECT_NE(SendMessageA(shapes, TB_GETSTATE, ID_SHAPE_RECTANGLE, 0) & TBSTATE_CHECKED, 0);
  SendMessageA(GetParent(shapes), WM_COMMAND, ID_SHAPE_ELLIPSE, reinterpret_cast<LPARAM>(shapes));
  Idle();
  EXPECT_EQ(doc.OutputShape(), 2);
  EXPECT_NE(SendMessageA(shapes, TB_GETSTATE, ID_SHAPE_ELLIPSE, 0) & TBSTATE_CHECKED, 0);
  EXPECT_EQ(SendMessageA(shapes, TB_GETSTATE, ID_SHAPE_RECTANGLE, 0) & TBSTATE_CHECKED, 0);
  HWND file = Item(IDC_FILE_TOOLBAR);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(SendMessageA(file, TB_BUTTONCOUNT, 0, 0), 1);
  EXPECT_EQ(SendMessageA(file, TB_GETSTATE, ID_OUTPUT_TO_FILE, 0) & TBSTATE_ENABLED, 0);
  RECT r, place;
  GetWindowRect(file, &r);
  GetWindowRect(Item(IDC_FILE_TOOLS_PLACE), &place);
  EXPECT_EQ(r.left, place.left);
  EXPECT_EQ(r.top, place.top);
}

// The stage bar along the top: the three stage buttons with an arrow between each two, and
// the exit button kept at the right end by the filler before it as the window's width
// changes; its buttons follow the stage at idle; the panes start below it.
TEST_F(MainWindow, TheStageBarKeepsTheExitButtonAtItsRightEnd) {
  Make();
  CMainToolBar* bar = frame->StageBar();
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar->GetButtonCount(), CMainToolBar::kEntries);
  const int commands[] = {ID_STAGE_LAYOUT, 0, ID_STAGE_COMPOSE, 0, ID_STAGE_OUTPUT, 0, ID_APP_EXIT};
  for (int i = 0; i < CMainToolBar::kEntries; ++i) {
    TBBUTTON b{};
    bar->GetButton(i, b);
    EXPECT_EQ((b.fsStyle & TBSTYLE_SEP) != 0, commands[i] == 0) << i;
    if (commands[i]) EXPECT_EQ(b.idCommand, commands[i]) << i;
  }
  EXPECT_EQ(bar->StretchIndex(), 5);
  RECT item;
  bar->GetItemRect(0, item);
  EXPECT_EQ(item.right - item.left, 55);
  EXPECT_EQ(item.bottom - item.top, 54);
  // Each arrow shows its icon over its separator.
  for (int id : {IDC_STAGE_ARROW1, IDC_STAGE_ARROW2}) {
    HWND arrow = GetDlgItem(bar->HWindow, id);
    ASSERT_NE(arrow, nullptr) << id;
    EXPECT_NE(SendMessageA(arrow, STM_GETICON, 0, 0), 0) << id;
  }
  for (int width : {1000, 700, 1200}) {
    SetWindowPos(frame->HWindow, nullptr, 0, 0, width, 600, SWP_NOMOVE | SWP_NOZORDER);
    RECT client, exitButton, filler;
    GetClientRect(bar->HWindow, &client);
    bar->GetItemRect(6, exitButton);
    bar->GetItemRect(5, filler);
    EXPECT_LE(client.right - exitButton.right, 2) << width;
    EXPECT_GE(client.right - exitButton.right, 0) << width;
    RECT place;
    GetWindowRect(GetDlgItem(bar->HWindow, CMainToolBar::kStretchId), &place);
    EXPECT_EQ(place.right - place.left, filler.right - filler.left) << width;
    RECT barRect, splitter;
    GetWindowRect(bar->HWindow, &barRect);
    GetWindowRect(frame->Splitter()->HWindow, &splitter);
    EXPECT_EQ(splitter.top, barRect.bottom) << width;
  }
  // At idle the document checks the stage's button.
  doc.SetStage(2);
  Idle();
  EXPECT_TRUE(SendMessageA(bar->HWindow, TB_ISBUTTONCHECKED, ID_STAGE_OUTPUT, 0));
  EXPECT_FALSE(SendMessageA(bar->HWindow, TB_ISBUTTONCHECKED, ID_STAGE_LAYOUT, 0));
  EXPECT_TRUE(SendMessageA(bar->HWindow, TB_GETSTATE, ID_APP_EXIT, 0) & TBSTATE_ENABLED);
}

// A highlighted menu item shows its prompt in the message bar; when the menu closes, or
// the idle message is asked for, the stage's prompt shows, never "ﾚﾃﾞｨ".
TEST_F(MainWindow, MenuPromptsAndTheStagePromptInTheMessageBar) {
  Make();
  ASSERT_NE(GetDlgItem(frame->HWindow, IDC_STATUS_BAR), nullptr);
  auto shown = [&] { return MessageBarText(frame); };
  const std::string layout = "隣り合う写真の位置関係に従って配置してください。";
  EXPECT_EQ(shown(), layout);
  HMENU menu = GetMenu(frame->HWindow);
  const struct {
    UINT item, flags;
    const char* text;
  } rows[] = {
      {ID_STAGE_COMPOSE, MF_STRING, "元写真の配置に従って合成します。"},
      {ID_HELP_PROC, MF_STRING, "パノラマ写真の作り方（ヘルプ）を呼び出します。"},
      {0, MF_POPUP, ""},
      {ID_APP_EXIT, MF_STRING | MF_HILITE, "Mosarineを終了します。"},
  };
  for (const auto& row : rows) {
    SendMessageA(frame->HWindow, WM_MENUSELECT, MAKEWPARAM(row.item, row.flags), reinterpret_cast<LPARAM>(menu));
    EXPECT_EQ(shown(), row.text) << row.item;
  }
  SendMessageA(frame->HWindow, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
  EXPECT_EQ(shown(), layout);
  SendMessageA(frame->HWindow, WM_SETMESSAGESTRING, ID_STAGE_OUTPUT, 0);
  EXPECT_EQ(shown(), "合成した写真の出力を行います。");
  SendMessageA(frame->HWindow, WM_SETMESSAGESTRING, IDS_IDLE_MESSAGE, 0);
  EXPECT_EQ(shown(), layout);
  doc.SetStage(1);
  SendMessageA(frame->HWindow, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
  EXPECT_EQ(shown(), "合成方法や元写真の明るさなどを調整してください。");
}

// The off-screen picture that cannot be made: the user is told once, not at every painting,
// and the stage stays without a picture.
TEST_F(MainWindow, NoMemoryForThePictureIsToldOnce) {
  // The off-screen picture refused, as when the memory is short.
  static int attempts;
  attempts = 0;
  struct Refused {
    decltype(CMosaroPictWnd::createBuffer) kept = CMosaroPictWnd::createBuffer;
    Refused() {
      CMosaroPictWnd::createBuffer = [](PictureBuffer&, int, int) {
        ++attempts;
        return false;
      };
    }
    ~Refused() { CMosaroPictWnd::createBuffer = kept; }
  } refused;
  Make();
  doc.SetStage(1);
  for (int i = 0; i < 3; ++i) {
    InvalidateRect(frame->HWindow, nullptr, TRUE);
    UpdateWindow(frame->HWindow);
    Pump(20);
    Idle(16);
  }
  EXPECT_EQ(boxes, (std::vector<std::string>{"メモリが不足のため動作できません。"}));
  EXPECT_EQ(attempts, 1);
  // The picture window went; its view keeps its tool bar.
  HWND view = frame->Splitter()->GetPane(0, 0)->HWindow;
  EXPECT_EQ(GetDlgItem(view, 201), nullptr);
  EXPECT_NE(GetDlgItem(view, 132), nullptr);
}

// A screen of fewer than 16 bits a pixel: the user is told, and the program ends; 16 bits
// and more serve.
TEST_F(MainWindow, AScreenBelowSixteenBitsEndsTheProgram) {
  Make();
  const char kTold[] = "ディスプレイの色の設定が、16または24ビットカラーのモードではありません。\n"
                       "コントロールパネル－画面で、環境を整えてからMosarineを起動してください。";
  const struct {
    int depth;
    bool serves;
  } rows[] = {{8, false}, {15, false}, {16, true}, {24, true}, {32, true}};
  for (const auto& row : rows) {
    boxes.clear();
    frame->ended = 0;
    EXPECT_EQ(frame->CheckScreenDepth(row.depth), row.serves) << row.depth;
    EXPECT_EQ(frame->ended, row.serves ? 0 : 1) << row.depth;
    EXPECT_EQ(boxes, row.serves ? std::vector<std::string>{} : std::vector<std::string>{kTold}) << row.depth;
  }
}

// The stage buttons' commands, sent to the window, are the document's: it changes the
// stage through the window and marks the current one; photos are registered in the layout
// stage only.
TEST_F(MainWindow, StageCommandsReachTheDocument) {
  Make();
  struct Mark : TCommandEnabler {
    using TCommandEnabler::TCommandEnabler;
    int check = -1;
    bool enabled = true;
    void Enable(bool e) override { enabled = e; }
    void SetCheck(int c) override { check = c; }
    void SetText(const char*) override {}
  };
  auto checks = [&] {
    std::string marks;
    for (UINT id : {ID_STAGE_LAYOUT, ID_STAGE_COMPOSE, ID_STAGE_OUTPUT}) {
      Mark mark(id, frame->HWindow);
      frame->EvCommandEnable(mark);
      marks += static_cast<char>('0' + mark.check);
    }
    return marks;
  };
  EXPECT_EQ(checks(), "100");
  EXPECT_EQ(MenuState(ID_REGISTER_PHOTOS) & MF_GRAYED, 0u);
  const struct {
    UINT command;
    int stage;
    const char* marks;
    UINT registerGreyed;
  } rows[] = {
      {ID_STAGE_COMPOSE, 1, "010", MF_GRAYED},
      {ID_STAGE_OUTPUT, 2, "001", MF_GRAYED},
      {ID_STAGE_OUTPUT, 2, "001", MF_GRAYED},  // the current stage's button changes nothing
      {ID_STAGE_LAYOUT, 0, "100", 0},
  };
  for (const auto& row : rows) {
    // As the stage bar's button sends it.
    HWND bar = frame->StageBar()->HWindow;
    SendMessageA(frame->HWindow, WM_COMMAND, MAKEWPARAM(row.command, BN_CLICKED), reinterpret_cast<LPARAM>(bar));
    EXPECT_EQ(doc.Stage(), row.stage) << row.command;
    EXPECT_EQ(checks(), row.marks) << row.command;
    std::string buttons;
    for (UINT id : {ID_STAGE_LAYOUT, ID_STAGE_COMPOSE, ID_STAGE_OUTPUT})
      buttons += SendMessageA(bar, TB_ISBUTTONCHECKED, id, 0) ? '1' : '0';
    EXPECT_EQ(buttons, row.marks) << row.command;
    EXPECT_EQ(MenuState(ID_REGISTER_PHOTOS) & MF_GRAYED, row.registerGreyed) << row.command;
  }
}

// The client is a splitter: the stage's picture view on the left, made anew at each stage
// with its own tool bar, and the stage's form on the right, also made anew. The views show
// the document; the settings column is as wide as its controls need.
TEST_F(MainWindow, TheStagesPictureViewAndTheSettingsArePanesOfASplitter) {
  Make();
  CStageSplitterWnd* splitter = frame->Splitter();
  ASSERT_NE(splitter, nullptr);
  EXPECT_EQ(GetParent(splitter->HWindow), frame->HWindow);
  ASSERT_NE(dynamic_cast<CLayoutFormView*>(splitter->GetPane(0, 1)), nullptr);
  int width = 0, minimum = 0;
  splitter->GetColumnInfo(1, width, minimum);
  EXPECT_EQ(width, 280);
  EXPECT_EQ(doc.GetViewCount(), 2);
  const struct {
    UINT command;
    const CRuntimeClass* view;
    const CRuntimeClass* form;
    int bar, picture;
    std::vector<int> buttons;
  } rows[] = {
      {ID_STAGE_COMPOSE, DOCVIEW_RUNTIME_CLASS(CMosaroCompoView), DOCVIEW_RUNTIME_CLASS(CCompoFormView), 132, 201, {ID_ZOOM_FIT, ID_ZOOM_IN, ID_ZOOM_OUT}},
      {ID_STAGE_OUTPUT, DOCVIEW_RUNTIME_CLASS(CMosaroOutputView), DOCVIEW_RUNTIME_CLASS(COutputFormView), 133, 203, {ID_ZOOM_FIT, ID_ZOOM_IN, ID_ZOOM_OUT}},
      {ID_STAGE_LAYOUT, DOCVIEW_RUNTIME_CLASS(CMosaroLayoutView), DOCVIEW_RUNTIME_CLASS(CLayoutFormView), 131, 200,
       {ID_ZOOM_FIT, ID_ZOOM_IN, ID_ZOOM_OUT, ID_LAYOUT_CLEAR}},
  };
  for (const auto& row : rows) {
    SendMessageA(frame->HWindow, WM_COMMAND, MAKEWPARAM(row.command, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(frame->HWindow, row.command)));
    auto* view = dynamic_cast<CMosaroBaseView*>(splitter->GetPane(0, 0));
    ASSERT_NE(view, nullptr) << row.command;
    EXPECT_EQ(view->GetRuntimeClass(), row.view) << row.command;
    EXPECT_EQ(view->GetDocument(), &doc) << row.command;
    ASSERT_NE(splitter->GetPane(0, 1), nullptr) << row.command;
    EXPECT_EQ(dynamic_cast<CView*>(splitter->GetPane(0, 1))->GetRuntimeClass(), row.form) << row.command;
    EXPECT_EQ(doc.GetViewCount(), 2) << row.command;
    // The tool bar along the top, with its own height; the picture window below it.
    HWND bar = GetDlgItem(view->HWindow, row.bar);
    HWND picture = GetDlgItem(view->HWindow, row.picture);
    ASSERT_NE(bar, nullptr) << row.command;
    ASSERT_NE(picture, nullptr) << row.command;
    std::vector<int> ids;
    for (int i = 0; i < static_cast<int>(SendMessageA(bar, TB_BUTTONCOUNT, 0, 0)); ++i) {
      TBBUTTON b{};
      SendMessageA(bar, TB_GETBUTTON, i, reinterpret_cast<LPARAM>(&b));
      ids.push_back(b.idCommand);
    }
    EXPECT_EQ(ids, row.buttons) << row.command;
    RECT barRect, pictureRect, viewRect;
    GetWindowRect(bar, &barRect);
    GetWindowRect(picture, &pictureRect);
    GetWindowRect(view->HWindow, &viewRect);
    EXPECT_EQ(pictureRect.top, viewRect.top + HIWORD(SendMessageA(bar, TB_GETBUTTONSIZE, 0, 0))) << row.command;
    EXPECT_EQ(pictureRect.bottom, viewRect.bottom) << row.command;
    EXPECT_EQ(barRect.top, viewRect.top) << row.command;
  }
  // The document's hints reach the picture view: a photo placed on the grid shows.
  HWND grid = GetDlgItem(splitter->GetPane(0, 0)->HWindow, 200);
  ValidateRect(grid, nullptr);
  ASSERT_FALSE(GetUpdateRect(grid, nullptr, FALSE));
  ASSERT_TRUE(doc.PlacePhoto("C:\\a.bmp", 144));
  EXPECT_TRUE(GetUpdateRect(grid, nullptr, FALSE));
  doc.RemoveFromGrid(144);
  // The current stage's button again leaves the panes as they are.
  TWindow* layoutView = splitter->GetPane(0, 0);
  SendMessageA(frame->HWindow, WM_COMMAND, MAKEWPARAM(ID_STAGE_LAYOUT, BN_CLICKED),
               reinterpret_cast<LPARAM>(frame->StageBar()->HWindow));
  EXPECT_EQ(splitter->GetPane(0, 0), layoutView);
  // The layout view's buttons follow the commands at idle: nothing on the grid, so nothing
  // to take off it; zooming out is possible, and its tip is the command's text.
  frame->IdleUpdateCmdUI();
  HWND bar = GetDlgItem(splitter->GetPane(0, 0)->HWindow, 131);
  EXPECT_EQ(SendMessageA(bar, TB_GETSTATE, ID_LAYOUT_CLEAR, 0) & TBSTATE_ENABLED, 0);
  EXPECT_NE(SendMessageA(bar, TB_GETSTATE, ID_ZOOM_FIT, 0) & TBSTATE_ENABLED, 0);
  NMTTDISPINFOA info{};
  info.hdr.hwndFrom = reinterpret_cast<HWND>(SendMessageA(bar, TB_GETTOOLTIPS, 0, 0));
  info.hdr.idFrom = ID_ZOOM_IN;
  info.hdr.code = TTN_NEEDTEXTA;
  SendMessageA(bar, WM_NOTIFY, ID_ZOOM_IN, reinterpret_cast<LPARAM>(&info));
  EXPECT_STREQ(info.lpszText, "ズームイン");
}

// The settings column set to a width gives the picture column the rest of the splitter
// (when there is a rest); the picture column set keeps what it is given, minimum included.
TEST_F(MainWindow, TheColumnWidthsShareTheSplitter) {
  Make();
  CStageSplitterWnd* splitter = frame->Splitter();
  RECT client;
  GetClientRect(splitter->HWindow, &client);
  const int room = client.right - splitter->GetBarWidth() - 2 * splitter->GetBorderWidth();
  const struct {
    int which, width, minimum;
    int picture, pictureMinimum, settings;
  } rows[] = {
      {1, 300, 10, room - 300, 0, 300},
      {0, 250, 120, 250, 120, room - 250},
      {1, 320, 0, room - 320, 120, 320},
      {1, room + 50, 0, room - 320, 120, 320},  // no rest: the picture column stays
  };
  for (const auto& row : rows) {
    splitter->SetColumnWidth(row.which, row.width, row.minimum);
    splitter->RecalcLayout();
    int current = 0, minimum = 0;
    splitter->GetColumnInfo(0, current, minimum);
    EXPECT_EQ(current, row.picture) << row.which << " " << row.width;
    EXPECT_EQ(minimum, row.pictureMinimum) << row.which << " " << row.width;
    splitter->GetColumnInfo(1, current, minimum);
    EXPECT_EQ(current, row.settings) << row.which << " " << row.width;
  }
}

// The grid's context menu: "配置画面から削除(&E)" takes the photo under the point off the
// grid, "配置画面からすべて削除(&C)" every photo; the layout view's button does the same.
TEST_F(MainWindow, TheGridsContextMenuAndButtonTakePhotosOffIt) {
  Make();
  ASSERT_TRUE(doc.PlacePhoto("C:\\a.bmp", 144));
  ASSERT_TRUE(doc.PlacePhoto("C:\\b.bmp", 145));
  HWND picture = GetDlgItem(frame->Splitter()->GetPane(0, 0)->HWindow, 200);
  ASSERT_NE(picture, nullptr);
  UpdateWindow(picture);
  // Opened over the grid's middle (cell 144 of the centred grid); the key picks the item.
  static WPARAM key;
  auto pick = [&](WPARAM k) {
    key = k;
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR id, DWORD) {
      HWND menu = suitetest::ThreadWindow("#32768");
      if (!menu) return;
      KillTimer(nullptr, id);
      PostMessageA(menu, WM_KEYDOWN, key, 0);
    });
    RECT r;
    GetClientRect(picture, &r);
    POINT at = {r.right / 2, r.bottom / 2};
    ClientToScreen(picture, &at);
    SendMessageA(picture, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(picture), MAKELPARAM(at.x, at.y));
    KillTimer(nullptr, timer);
    Pump(20);
  };
  pick('E');
  EXPECT_TRUE(doc.Cell(144).empty());
  EXPECT_EQ(doc.Cell(145), "C:\\b.bmp");
  ASSERT_TRUE(doc.PlacePhoto("C:\\a.bmp", 144));
  pick('C');
  EXPECT_TRUE(doc.Cell(144).empty());
  EXPECT_TRUE(doc.Cell(145).empty());
  // The view's button, clicked: greyed again once the grid is empty.
  ASSERT_TRUE(doc.PlacePhoto("C:\\a.bmp", 144));
  frame->IdleUpdateCmdUI();
  HWND bar = GetDlgItem(frame->Splitter()->GetPane(0, 0)->HWindow, 131);
  EXPECT_NE(SendMessageA(bar, TB_GETSTATE, ID_LAYOUT_CLEAR, 0) & TBSTATE_ENABLED, 0);
  SendMessageA(frame->Splitter()->GetPane(0, 0)->HWindow, WM_COMMAND, MAKEWPARAM(ID_LAYOUT_CLEAR, BN_CLICKED),
               reinterpret_cast<LPARAM>(bar));
  EXPECT_TRUE(doc.Cell(144).empty());
  frame->IdleUpdateCmdUI();
  EXPECT_EQ(SendMessageA(bar, TB_GETSTATE, ID_LAYOUT_CLEAR, 0) & TBSTATE_ENABLED, 0);
}

// F6 and Shift+F6 go round the panes, also from a control of the settings: the active
// view and the focus move with them.
TEST_F(MainWindow, TheFunctionKeySixGoesRoundThePanes) {
  Make();
  CStageSplitterWnd* splitter = frame->Splitter();
  TWindow* picture = splitter->GetPane(0, 0);
  TWindow* settings = splitter->GetPane(0, 1);
  EXPECT_EQ(frame->GetActiveView(), picture);
  const struct {
    HWND from;
    UINT modifier;
    TWindow* to;
  } rows[] = {
      {picture->HWindow, 0, settings},
      {Item(IDC_PHOTO_LIST), 0, picture},
      {picture->HWindow, VK_SHIFT, settings},
      {Item(IDC_PHOTO_LIST), VK_SHIFT, picture},
  };
  for (const auto& row : rows) {
    SetFocus(row.from);
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    keys[VK_SHIFT] = row.modifier ? 0x80 : 0;
    SetKeyboardState(keys);
    MSG msg = {row.from, WM_KEYDOWN, VK_F6, 0};
    EXPECT_TRUE(App().ProcessAppMsg(msg));
    keys[VK_SHIFT] = 0;
    SetKeyboardState(keys);
    EXPECT_EQ(frame->GetActiveView(), row.to);
    EXPECT_TRUE(GetFocus() == row.to->HWindow || IsChild(row.to->HWindow, GetFocus()));
  }
}

// "About" goes past the document and the window to the application, which shows its box
// over the window.
TEST_F(MainWindow, AboutIsTheApplications) {
  Make();
  static std::string caption, text;
  static HWND owner;
  caption.clear();
  text.clear();
  owner = nullptr;
  const UINT_PTR timer = SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR, DWORD) {
    // The dialog box this thread shows.
    HWND box = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND w, LPARAM lp) -> BOOL {
          char name[64] = {};
          GetClassNameA(w, name, sizeof name);
          if (std::string(name) != "#32770" || !IsWindowVisible(w)) return TRUE;
          *reinterpret_cast<HWND*>(lp) = w;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&box));
    char buffer[256] = {};
    if (!box || !GetDlgItem(box, IDOK)) return;
    GetWindowTextA(box, buffer, sizeof buffer);
    caption = buffer;
    EnumChildWindows(
        box,
        [](HWND child, LPARAM) -> BOOL {
          char name[64] = {}, t[256] = {};
          GetClassNameA(child, name, sizeof name);
          GetWindowTextA(child, t, sizeof t);
          if (std::string(name) == "Static") text = t;
          return TRUE;
        },
        0);
    owner = GetWindow(box, GW_OWNER);
    PostMessageA(box, WM_COMMAND, IDOK, 0);
  });
  SendMessageA(frame->HWindow, WM_COMMAND, ID_APP_ABOUT, 0);
  KillTimer(nullptr, timer);
  EXPECT_EQ(caption, "ﾊﾞｰｼﾞｮﾝ情報");
  EXPECT_EQ(text, "Mosarine");
  EXPECT_EQ(owner, frame->HWindow);
  EXPECT_EQ(MenuState(ID_APP_ABOUT) & MF_GRAYED, 0u);
}

// The picture is drawn a step at every 16th idle step of the application; the document's
// views hear of it as hint 37, and idle steps go on while drawing is left.
TEST_F(MainWindow, EverySixteenthIdleStepDraws) {
  Make();
  std::vector<long> ticks;
  long step = 0;
  auto inner = doc.ui.update;
  doc.ui.update = [&](int hint) {
    if (hint == 37) ticks.push_back(step);
    inner(hint);
  };
  for (step = 0; step < 48; ++step) {
    const BOOL more = App().OnIdle(step);
    if ((step & 15) != 15) EXPECT_TRUE(more) << step;
  }
  EXPECT_EQ(ticks, (std::vector<long>{15, 31, 47}));
}


// The stage's picture view in the left pane, of its class.
template <class View>
View* PictureView(CMainFrame* frame) {
  return dynamic_cast<View*>(frame->Splitter()->GetPane(0, 0));
}

// A close answered はい with a compose still pending: idle steps that come while the window
// is taken down (here from its picture's WM_DESTROY) start no compose and find no document,
// and none do after it.
WNDPROC gPictureProc = nullptr;
std::function<void()> gOnPictureDestroy;
LRESULT CALLBACK PictureDestroyHook(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_DESTROY && gOnPictureDestroy) gOnPictureDestroy();
  return CallWindowProcA(gPictureProc, w, msg, wp, lp);
}

TEST_F(MainWindow, NoIdleWorkOnceTheCloseIsDecided) {
  Make();
  doc.SetStage(1);
  auto* compose = PictureView<CMosaroCompoView>(frame);
  ASSERT_NE(compose, nullptr);
  CMosaroPictWnd* picture = compose->Picture();
  doc.IdleTick();
  ASSERT_FALSE(picture->NeedsInit());
  ASSERT_TRUE(picture->ComposePending());
  std::vector<std::string> questions;
  doc.ui.messageBox = [&](const std::string& text, UINT type) {
    questions.push_back(text);
    return (type & MB_YESNO) ? IDYES : IDOK;
  };
  doc.SetModifiedFlag(true);
  int during = -1;
  bool stillPending = false;
  CDocument* documentDuring = &doc;
  gOnPictureDestroy = [&] {
    during = 0;
    for (long step = 0; step < 32; ++step) during += App().OnIdle(step) ? 1 : 0;
    stillPending = picture->ComposePending();
    documentDuring = frame->GetActiveDocument();
  };
  gPictureProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(picture->HWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(PictureDestroyHook)));
  frame->PostMessage(WM_CLOSE);
  Pump(0);
  gOnPictureDestroy = nullptr;
  // The main window's end posted the quit; it is not this test program's.
  MSG quit;
  while (PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(frame->HWindow, nullptr);
  EXPECT_EQ(during, 0);
  EXPECT_TRUE(stillPending);
  EXPECT_EQ(documentDuring, nullptr);
  EXPECT_EQ(frame->GetActiveDocument(), nullptr);
  for (long step = 0; step < 32; ++step) EXPECT_FALSE(App().OnIdle(step)) << step;
}

// The zoom buttons of the view's tool bar as its commands enable them at idle.
std::string ZoomButtons(CMainFrame* frame, CMosaroBaseView* view) {
  frame->IdleUpdateCmdUI();
  std::string states;
  for (UINT id : {ID_ZOOM_IN, ID_ZOOM_OUT})
    states += SendMessageA(view->ToolBar()->HWindow, TB_GETSTATE, id, 0) & TBSTATE_ENABLED ? '1' : '0';
  return states;
}

// The grid's six steps through the view's zoom commands: zooming in stops at 157464 and
// out at 20736, the buttons greyed exactly there.
TEST_F(MainWindow, TheLayoutScreenZoomsInSixSteps) {
  Make();
  auto* view = PictureView<CMosaroLayoutView>(frame);
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->Screen(), nullptr);
  EXPECT_EQ(view->Screen()->Zoom(), 46656);
  const struct {
    UINT command;
    int zoom;
    const char* buttons;  // in, out
  } steps[] = {{ID_ZOOM_IN, 69984, "11"},  {ID_ZOOM_IN, 104976, "11"}, {ID_ZOOM_IN, 157464, "01"},
               {ID_ZOOM_IN, 157464, "01"}, {ID_ZOOM_OUT, 104976, "11"}, {ID_ZOOM_OUT, 69984, "11"},
               {ID_ZOOM_OUT, 46656, "11"}, {ID_ZOOM_OUT, 31104, "11"},  {ID_ZOOM_OUT, 20736, "10"},
               {ID_ZOOM_OUT, 20736, "10"}};
  for (const auto& step : steps) {
    SendMessageA(view->HWindow, WM_COMMAND, step.command, 0);
    EXPECT_EQ(view->Screen()->Zoom(), step.zoom) << step.zoom;
    EXPECT_EQ(ZoomButtons(frame, view), step.buttons) << step.zoom;
  }
  // The document's hint 15 (photos registered) fits the grid to the photos: from the
  // smallest step, the three in a row around the reference cell are zoomed in while half as
  // large again would still fit the window.
  ASSERT_TRUE(doc.PlacePhoto("C:\\a.bmp", 143));
  ASSERT_TRUE(doc.PlacePhoto("C:\\b.bmp", 145));
  doc.UpdateViews(nullptr, 15);
  RECT c;
  GetClientRect(view->Screen()->HWindow, &c);
  int fitted = 20736;
  for (;;) {
    const SIZE e = LayoutExtent(LayoutGeometryOf(fitted), 3, 1);
    if (fitted * 3 / 2 > 157464 || e.cx * 3 / 2 >= c.right || e.cy * 3 / 2 >= c.bottom) break;
    fitted = fitted * 3 / 2;
  }
  EXPECT_EQ(view->Screen()->Zoom(), fitted);
  EXPECT_GT(fitted, 46656);
  // The zoom is the document's while the stage is away.
  doc.SetStage(1);
  doc.SetStage(0);
  view = PictureView<CMosaroLayoutView>(frame);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->Screen()->Zoom(), fitted);
}

// The grid by mouse on the layout screen: a photo dragged onto another cell swaps with its
// photo, the cell under the mouse being the drag's target; the marker goes with Shift; a
// photo let go outside the window leaves the grid; one dragged from the list is placed where
// it is let go; a press between the cells pans the grid
// (larger than the window at this zoom) as the scroll bar's line does, a sixth of the page.
TEST_F(MainWindow, TheLayoutScreenTakesDragsAndPans) {
  Make();
  auto* view = PictureView<CMosaroLayoutView>(frame);
  ASSERT_NE(view, nullptr);
  CMosaroLayoutWnd* screen = view->Screen();
  HWND w = screen->HWindow;
  ASSERT_TRUE(doc.PlacePhoto("C:\\a.bmp", 144));
  ASSERT_TRUE(doc.PlacePhoto("C:\\b.bmp", 145));
  auto centre = [&](int cell) {
    const RECT r = screen->CellRect(cell);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  };
  auto drag = [&](POINT from, POINT to, WPARAM keys) {
    SendMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON | keys, MAKELPARAM(from.x, from.y));
    SendMessageA(w, WM_MOUSEMOVE, MK_LBUTTON | keys, MAKELPARAM(to.x, to.y));
    const int target = screen->TargetCell();
    SendMessageA(w, WM_LBUTTONUP, keys, MAKELPARAM(to.x, to.y));
    return target;
  };
  // A press and release on a photo shows the stage's prompt again, whatever a command's
  // prompt had put in the message bar.
  auto shown = [&] { return MessageBarText(frame); };
  SendMessageA(frame->HWindow, WM_SETMESSAGESTRING, ID_APP_EXIT, 0);
  ASSERT_EQ(shown(), "Mosarineを終了します。");
  EXPECT_EQ(drag(centre(144), centre(144), 0), 144);
  EXPECT_EQ(shown(), "隣り合う写真の位置関係に従って配置してください。");
  EXPECT_EQ(doc.Cell(144), "C:\\a.bmp");
  EXPECT_EQ(drag(centre(144), centre(145), 0), 145);
  EXPECT_EQ(doc.Cell(144), "C:\\b.bmp");
  EXPECT_EQ(doc.Cell(145), "C:\\a.bmp");
  EXPECT_EQ(doc.ReferenceCell(), 144);
  EXPECT_EQ(drag(centre(144), centre(162), MK_SHIFT), 162);
  EXPECT_EQ(doc.ReferenceCell(), 162);
  EXPECT_EQ(doc.Cell(144), "C:\\b.bmp");
  RECT client;
  GetClientRect(w, &client);
  drag(centre(145), POINT{client.right + 20, 10}, 0);
  EXPECT_TRUE(doc.Cell(145).empty());
  EXPECT_EQ(screen->SourceCell(), -1);
  // A photo dragged from the list comes in with the button held: the cell under the mouse
  // is its target and takes it when the button is let go.
  ASSERT_EQ(doc.BeginListDrag("C:\\c.bmp", 1), 0);
  const POINT into = centre(146);
  SendMessageA(w, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(into.x, into.y));
  EXPECT_EQ(screen->TargetCell(), 146);
  EXPECT_EQ(GetCapture(), w);
  SendMessageA(w, WM_LBUTTONUP, 0, MAKELPARAM(into.x, into.y));
  EXPECT_EQ(doc.Cell(146), "C:\\c.bmp");
  EXPECT_EQ(doc.ListDragging(), 0);
  // With 16 photos on the grid a photo coming in from the list is refused as it arrives, once.
  for (int i = 0; doc.PlacedCount() < 16; ++i) ASSERT_TRUE(doc.PlacePhoto("C:\\f" + std::to_string(i) + ".bmp", 200 + i));
  boxes.clear();
  ASSERT_EQ(doc.BeginListDrag("C:\\g.bmp", 1), 0);
  const POINT full = centre(147);
  for (int i = 0; i < 2; ++i) SendMessageA(w, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(full.x, full.y + i));
  EXPECT_EQ(boxes, (std::vector<std::string>{"配置画面に配置できる写真の枚数は最大１６枚です。"}));
  EXPECT_EQ(doc.ListDragging(), 0);
  SendMessageA(w, WM_LBUTTONUP, 0, MAKELPARAM(full.x, full.y));
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(doc.Cell(147).empty());
  EXPECT_EQ(doc.PlacedCount(), 16);
  // Panning from a gap: the grid follows the mouse.
  ASSERT_TRUE(screen->IsScrollable());
  const RECT cell = screen->CellRect(0);
  const POINT gap = {cell.right + 1, (cell.top + cell.bottom) / 2};
  ASSERT_EQ(screen->CellAt(gap), -1);
  POINT before = screen->Offset();
  SendMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(gap.x, gap.y));
  SendMessageA(w, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(gap.x - 30, gap.y - 20));
  SendMessageA(w, WM_LBUTTONUP, 0, MAKELPARAM(gap.x - 30, gap.y - 20));
  EXPECT_EQ(screen->Offset().x, before.x - 30);
  EXPECT_EQ(screen->Offset().y, before.y - 20);
  before = screen->Offset();
  SendMessageA(w, WM_HSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(screen->Offset().x, before.x - client.right / 6);
  EXPECT_EQ(GetScrollPos(w, SB_HORZ), -screen->Offset().x);
}

// Files dropped on the layout screen or on the layout form are registered as photos, in
// the order dropped.
TEST_F(MainWindow, FilesDroppedOnTheLayoutStageAreRegistered) {
  Make();
  suitetest::TempFolder folder("mosarodrop");
  std::vector<std::string> paths;
  for (int i = 0; i < 3; ++i) {
    paths.push_back(folder.File("drop" + std::to_string(i) + ".bmp"));
    suitetest::WriteBmp24(paths.back(), 64, 48, [i](int x, int) { return RGB(40 * i, x, 90); });
  }
  // The drop as the shell hands it over: the names one after another, an empty one last.
  auto drop = [](const std::vector<std::string>& names) {
    size_t size = sizeof(DROPFILES) + 1;
    for (const auto& name : names) size += name.size() + 1;
    HGLOBAL memory = GlobalAlloc(GHND, size);
    auto* files = static_cast<DROPFILES*>(GlobalLock(memory));
    files->pFiles = sizeof(DROPFILES);
    char* at = reinterpret_cast<char*>(files + 1);
    for (const auto& name : names) {
      std::memcpy(at, name.c_str(), name.size());
      at += name.size() + 1;
    }
    GlobalUnlock(memory);
    return reinterpret_cast<WPARAM>(memory);
  };
  HWND screen = GetDlgItem(frame->Splitter()->GetPane(0, 0)->HWindow, 200);
  ASSERT_NE(screen, nullptr);
  SendMessageA(screen, WM_DROPFILES, drop({paths[0], paths[1]}), 0);
  ASSERT_EQ(doc.Engine().GetPhotoCount(), 2);
  SendMessageA(frame->Splitter()->GetPane(0, 1)->HWindow, WM_DROPFILES, drop({paths[2]}), 0);
  ASSERT_EQ(doc.Engine().GetPhotoCount(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(std::string(doc.Engine().GetPhoto(i)->path.c_str()), paths[i]) << i;
}

// Registration shows the one-bar dialog "画像を登録中です" with the photo's name; its
// stop button "中止" ends the run before the next photo, those added staying.
TEST_F(MainWindow, RegistrationStopsAtTheStepDialogsButton) {
  Make();
  suitetest::TempFolder folder("mosarostep");
  std::vector<std::string> paths;
  for (int i = 0; i < 6; ++i) {
    paths.push_back(folder.File("step" + std::to_string(i) + ".bmp"));
    suitetest::WriteBmp24(paths.back(), 64, 48, [i](int x, int) { return RGB(30 * i, x, 90); });
  }
  // Pressed once the dialog names the third photo or a later one, by a timer of the thread
  // the photos are registered on (the dialog lets it run between photos).
  static CMosaroDoc* registering;
  static int addedAtPress, namedAtPress;
  static std::string seen;
  registering = &doc;
  addedAtPress = namedAtPress = -1;
  seen.clear();
  const UINT_PTR timer = SetTimer(nullptr, 0, 1, [](HWND, UINT, UINT_PTR, DWORD) {
    HWND dialog = OwnDialog("画像を登録中です");
    if (!dialog || addedAtPress >= 0) return;
    char text[256] = {};
    GetDlgItemTextA(dialog, 1026, text, sizeof text);
    int named = -1;
    if (std::sscanf(text, "step%d.bmp", &named) != 1 || named < 2) return;
    seen = text;
    seen.erase(0, 5);
    char stop[32] = {};
    GetDlgItemTextA(dialog, IDOK, stop, sizeof stop);
    seen += std::string("|") + stop;
    if (GetDlgItem(dialog, 1027)) seen += "|bar";
    namedAtPress = named;
    addedAtPress = registering->Engine().GetPhotoCount();
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
  });
  doc.RegisterPhotos(paths);
  KillTimer(nullptr, timer);
  ASSERT_GE(namedAtPress, 2);
  EXPECT_EQ(seen, ".bmp の画像を登録中です。|中止|bar");
  // The photos before the one named stay; it and those after it are not added.
  EXPECT_EQ(addedAtPress, namedAtPress);
  EXPECT_EQ(doc.Engine().GetPhotoCount(), namedAtPress);
  EXPECT_EQ(OwnDialog("画像を登録中です"), nullptr);
}

// A photo the engine cannot register for want of memory ends the registration, dropped on
// the layout screen or chosen through 元写真の登録: the user is told, the photos before it
// stay, the step dialog goes, and the window takes input and closes.
TEST_F(MainWindow, ARegistrationThatFindsNoMemoryTellsKeepsThePhotosAndLeavesTheWindowClosable) {
  Make();
  suitetest::TempFolder folder("mosarothrow");
  std::vector<std::string> paths;
  for (int i = 0; i < 4; ++i) {
    paths.push_back(folder.File("throw" + std::to_string(i) + ".bmp"));
    suitetest::WriteBmp24(paths.back(), 64, 48, [i](int x, int) { return RGB(40 * i, x, 70); });
  }
  // The engine's step that runs out of memory at the photo counted.
  struct Throwing : CVkCallback {
    CVkCallback* real;
    int sizes = 0, throwAt = 0;
    CRect GetPhotoSize(CString path) override {
      if (++sizes == throwAt) throw std::bad_alloc();
      return real->GetPhotoSize(path);
    }
    int LoadPhotoImage(CString path) override { return real->LoadPhotoImage(path); }
  } throwing;
  throwing.real = doc.Engine().Core()->callback;
  doc.Engine().SetCallback(&throwing);
  auto windowTakesInput = [&](const char* entry) {
    EXPECT_FALSE(doc.Registering()) << entry;
    EXPECT_TRUE(IsWindowEnabled(frame->HWindow)) << entry;
    EXPECT_EQ(OwnDialog("画像を登録中です"), nullptr) << entry;
    EXPECT_EQ(MenuState(ID_REGISTER_PHOTOS) & MF_GRAYED, 0u) << entry;
    EXPECT_EQ(boxes, std::vector<std::string>{kNoMemory}) << entry;
    boxes.clear();
  };
  // Three photos dropped on the layout screen, the second finding no memory.
  {
    size_t size = sizeof(DROPFILES) + 1;
    for (int i = 0; i < 3; ++i) size += paths[i].size() + 1;
    HGLOBAL memory = GlobalAlloc(GHND, size);
    auto* files = static_cast<DROPFILES*>(GlobalLock(memory));
    files->pFiles = sizeof(DROPFILES);
    char* at = reinterpret_cast<char*>(files + 1);
    for (int i = 0; i < 3; ++i) {
      std::memcpy(at, paths[i].c_str(), paths[i].size());
      at += paths[i].size() + 1;
    }
    GlobalUnlock(memory);
    throwing.throwAt = 2;
    HWND screen = GetDlgItem(frame->Splitter()->GetPane(0, 0)->HWindow, 200);
    ASSERT_NE(screen, nullptr);
    SendMessageA(screen, WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0);
  }
  ASSERT_EQ(doc.Engine().GetPhotoCount(), 1);
  EXPECT_EQ(std::string(doc.Engine().GetPhoto(0)->path.c_str()), paths[0]);
  windowTakesInput("drop");
  // The fourth chosen in the menu command's file dialog, finding no memory at once.
  static std::string chosen;
  chosen = paths[3];
  throwing.sizes = 0;
  throwing.throwAt = 1;
  const UINT_PTR timer = SetTimer(nullptr, 0, 1, [](HWND, UINT, UINT_PTR, DWORD) {
    HWND dialog = OwnDialog("元になる写真を選択してください(複数指定可)");
    if (!dialog) return;
    HWND field = GetDlgItem(dialog, 1152) ? GetDlgItem(dialog, 1152) : GetDlgItem(dialog, 1148);
    if (!field) return;
    if (HWND edit = FindWindowExA(field, nullptr, "Edit", nullptr)) field = edit;
    SetWindowTextA(field, chosen.c_str());
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
  });
  SendMessageA(frame->HWindow, WM_COMMAND, MAKEWPARAM(ID_REGISTER_PHOTOS, 0), 0);
  KillTimer(nullptr, timer);
  EXPECT_GE(throwing.sizes, 1) << "the dialog's choice reached the engine";
  EXPECT_EQ(doc.Engine().GetPhotoCount(), 1);
  windowTakesInput("command");
  doc.Engine().SetCallback(throwing.real);
  doc.SetModifiedFlag(false);
  EXPECT_TRUE(frame->CanClose());
}

// The save dialog: OK and Cancel do nothing until the file is written (the stop button is
// not there, the dialog cut at its middle); then it ends by itself with OK and the beep
// (the retouch program's files are written without an options dialog).
// A failed write puts the replaced file back, tells why and does not beep, also when OK is
// pressed on the dialog while the failure is being told.
TEST_F(MainWindow, TheSaveDialogIgnoresOkUntilWritten) {
  Make();
  int beeps = 0;
  doc.ui.beep = [&] { ++beeps; };
  suitetest::TempFolder folder("mosarosave");
  ImageRecord picture;
  ClearImage(picture);
  picture.width = 8;
  picture.height = 4;
  picture.bits = 24;
  AllocImage(picture);
  auto read = [](const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  };
  auto text = [](HWND w) {
    char t[256] = {};
    GetWindowTextA(w, t, sizeof t);
    return std::string(t);
  };
  // Modeless, so that the buttons can be pressed before the write begins.
  {
    const std::string path = folder.File("early.qrp");
    { std::ofstream(path) << "old"; }
    COutputSaveDialog dialog(frame, doc.ui, path, nullptr, picture);
    dialog.Create();
    HWND w = dialog.HWindow;
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(text(w), "画像を保存中です");
    EXPECT_EQ(text(GetDlgItem(w, 1026)), "early.qrp の画像を保存中です。");
    EXPECT_EQ(SendDlgItemMessageA(w, 1027, PBM_GETRANGE, FALSE, 0), 1000);
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(w, IDOK)));
    RECT box, stop;
    GetWindowRect(w, &box);
    GetWindowRect(GetDlgItem(w, IDOK), &stop);
    EXPECT_EQ(box.bottom, (stop.top + stop.bottom) / 2);
    for (int id : {IDOK, IDCANCEL}) {
      SendMessageA(w, WM_COMMAND, id, 0);
      EXPECT_TRUE(IsWindow(w)) << id;
      EXPECT_EQ(dialog.WritingState(), 0) << id;
    }
    EXPECT_EQ(read(path), "old");
    // Half a second on it writes, and ends itself.
    for (const DWORD start = GetTickCount(); IsWindow(w) && GetTickCount() - start < 20000;) Pump(10);
    ASSERT_FALSE(IsWindow(w));
    EXPECT_EQ(dialog.WritingState(), 2);
    EXPECT_EQ(read(path).substr(0, 4), "PREF");
    EXPECT_EQ(read(folder.File("early.$rp")), "old");
  }
  const struct {
    const char* name;
    bool written;
    int beeps;
    std::vector<std::string> told;
    bool okWhileTold;
  } rows[] = {
      {"pano.qrp", true, 1, {}, false},
      {"pano.xyz", false, 0, {"指定されたファイルはサポート対象外のファイル形式で保存されています。"}, false},
      {"okay.xyz", false, 0, {"指定されたファイルはサポート対象外のファイル形式で保存されています。"}, true},
  };
  for (const auto& row : rows) {
    beeps = 0;
    boxes.clear();
    doc.ui.messageBox = [&](const std::string& told, UINT) {
      boxes.push_back(told);
      // The box is owned by the main window: the save dialog beside it still takes Enter.
      if (HWND saving = row.okWhileTold ? OwnDialog("画像を保存中です") : nullptr) SendMessageA(saving, WM_COMMAND, IDOK, 0);
      return IDOK;
    };
    const std::string path = folder.File(row.name);
    { std::ofstream(path) << "old"; }
    EXPECT_EQ(SaveImageWithProgress(doc.ui, path, nullptr, picture), row.written) << row.name;
    EXPECT_EQ(beeps, row.beeps) << row.name;
    EXPECT_EQ(boxes, row.told) << row.name;
    EXPECT_EQ(read(path).substr(0, 3), row.written ? "PRE" : "old") << row.name;
  }
  FreeImage(picture);
}

// The composition is shown at 1, 1/2, 1/4, 1/8 or 1/16: zooming in stops at full size and
// out at a sixteenth, in the compose and the output view alike.
TEST_F(MainWindow, ThePictureZoomsInPowersOfTwo) {
  Make();
  for (int stage : {1, 2}) {
    doc.SetStage(stage);
    auto* view = PictureView<CMosaroPictureView>(frame);
    ASSERT_NE(view, nullptr) << stage;
    CMosaroPictWnd* picture = view->Picture();
    ASSERT_NE(picture, nullptr) << stage;
    // From wherever fitting left it, in to full size.
    for (int i = 0; i < 5; ++i) SendMessageA(view->HWindow, WM_COMMAND, ID_ZOOM_IN, 0);
    EXPECT_EQ(picture->Zoom(), 1) << stage;
    EXPECT_EQ(ZoomButtons(frame, view), "01") << stage;
    for (int zoom : {2, 4, 8, 16, 16}) {
      SendMessageA(view->HWindow, WM_COMMAND, ID_ZOOM_OUT, 0);
      EXPECT_EQ(picture->Zoom(), zoom) << stage;
    }
    EXPECT_EQ(ZoomButtons(frame, view), "10") << stage;
    SendMessageA(view->HWindow, WM_COMMAND, ID_ZOOM_IN, 0);
    EXPECT_EQ(picture->Zoom(), 8) << stage;
    EXPECT_EQ(ZoomButtons(frame, view), "11") << stage;
  }
}

// The idle hint gives the content window one unit of work at a time: entering the output
// stage takes three steps before drawing (the picture made, the composition run, the
// picture fitted), and a step with nothing due tells the document no more work is left.
TEST_F(MainWindow, TheIdleHintDoesOneUnitOfTheWindowsWork) {
  Make();
  doc.SetStage(2);
  auto* view = PictureView<CMosaroOutputView>(frame);
  ASSERT_NE(view, nullptr);
  CMosaroAreaWnd* area = view->Area();
  ASSERT_NE(area, nullptr);
  EXPECT_TRUE(area->NeedsInit());
  // (init, compose pending, just initialised) after each step
  const char* const after[] = {"011", "001", "000"};
  for (const char* expected : after) {
    EXPECT_TRUE(doc.IdleTick()) << expected;
    std::string state;
    state += area->NeedsInit() ? '1' : '0';
    state += area->ComposePending() ? '1' : '0';
    state += area->JustInitialised() ? '1' : '0';
    EXPECT_EQ(state, expected);
  }
  // The engine's "draw now" (50) is left to the idle steps here.
  area->Restart();
  ASSERT_TRUE(area->Drawing());
  doc.UpdateViews(nullptr, 50);
  EXPECT_TRUE(area->Drawing());
  // The (empty) pass ends, and then nothing is due.
  for (int i = 0; i < 5 && doc.IdleTick(); ++i) {
  }
  EXPECT_FALSE(area->Drawing());
  EXPECT_FALSE(doc.IdleTick());
  // In the compose view the same hint draws at once.
  doc.SetStage(1);
  auto* compose = PictureView<CMosaroCompoView>(frame);
  ASSERT_NE(compose, nullptr);
  for (int i = 0; i < 2; ++i) doc.IdleTick();
  ASSERT_FALSE(compose->Picture()->NeedsInit());
  compose->Picture()->Restart();
  ASSERT_TRUE(compose->Picture()->Drawing());
  doc.UpdateViews(nullptr, 50);
  EXPECT_FALSE(compose->Picture()->Drawing());
}

// The hints that start the picture's drawing again (the method, edge brightening, a photo's
// brightness, a changed placement) and the one that stops it (the composition emptied), in
// the compose and the output view alike; a hint the pictures have no reaction to (40)
// leaves them as they are.
TEST_F(MainWindow, TheViewsHintsRestartOrStopThePicturesDrawing) {
  Make();
  for (int stage : {1, 2}) {
    doc.SetStage(stage);
    auto* view = PictureView<CMosaroPictureView>(frame);
    ASSERT_NE(view, nullptr);
    CMosaroPictWnd* picture = view->Picture();
    for (int i = 0; i < 3; ++i) doc.IdleTick();
    ASSERT_FALSE(picture->NeedsInit()) << stage;
    const struct {
      int hint;
      bool before, after;
    } rows[] = {{5, false, true},  {6, false, true},  {7, false, true}, {21, false, true},
                {36, true, false}, {40, true, true},  {40, false, false}};
    for (const auto& row : rows) {
      if (row.before) picture->Restart();
      else picture->EmptyQueue();
      ASSERT_EQ(picture->Drawing(), row.before) << stage << " " << row.hint;
      doc.UpdateViews(nullptr, row.hint);
      EXPECT_EQ(picture->Drawing(), row.after) << stage << " " << row.hint;
    }
  }
}

// The output frame's handles as the area paints them: a 6 x 6 square enlarged by 6 at each
// corner and edge middle of the frame in the window, rotation handles 20 x 20 at the frame's
// corners 7 out; a press on a handle takes it, and the drag moves that edge.
TEST_F(MainWindow, TheOutputFramesHandlesLieWhereTheAreaDrawsThem) {
  Make();
  doc.SetStage(2);
  auto* view = PictureView<CMosaroOutputView>(frame);
  ASSERT_NE(view, nullptr);
  CMosaroAreaWnd* area = view->Area();
  for (int i = 0; i < 3; ++i) doc.IdleTick();
  doc.SetOutputFrame(RECT{-64, -48, 64, 48});
  InvalidateRect(area->HWindow, nullptr, FALSE);
  UpdateWindow(area->HWindow);
  const RECT w = area->AreaToWindow(doc.OutputFrame());
  const int z = area->Zoom();
  ASSERT_EQ(w.right - w.left, 128 / z);
  const long mx = (w.left + w.right) / 2, my = (w.top + w.bottom) / 2;
  const struct {
    int part;
    POINT centre;
    long side;
  } rows[] = {{kHandleTopLeft, {w.left, w.top}, 18},           {kHandleLeft, {w.left, my}, 18},
              {kHandleBottomLeft, {w.left, w.bottom}, 18},     {kHandleBottom, {mx, w.bottom}, 18},
              {kHandleBottomRight, {w.right, w.bottom}, 18},   {kHandleRight, {w.right, my}, 18},
              {kHandleTopRight, {w.right, w.top}, 18},         {kHandleTop, {mx, w.top}, 18},
              {kRotateTopLeft, {w.left - 7, w.top - 7}, 20},   {kRotateBottomLeft, {w.left - 7, w.bottom + 7}, 20},
              {kRotateBottomRight, {w.right + 7, w.bottom + 7}, 20}, {kRotateTopRight, {w.right + 7, w.top - 7}, 20}};
  for (const auto& row : rows) {
    const RECT& r = area->PartRect(row.part);
    EXPECT_EQ((r.left + r.right) / 2, row.centre.x) << row.part;
    EXPECT_EQ((r.top + r.bottom) / 2, row.centre.y) << row.part;
    EXPECT_EQ(r.right - r.left, row.side) << row.part;
    EXPECT_EQ(r.bottom - r.top, row.side) << row.part;
  }
  // The right handle pressed and dragged 10 pixels to the right: the frame's right edge
  // follows, by 10 pixels at the zoom.
  // The mouse is the area's only while the handle is held: let go, the clicks go where they
  // fall again (the form's buttons among them).
  SendMessageA(area->HWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(w.right, my));
  EXPECT_EQ(area->ActivePart(), kHandleRight);
  EXPECT_EQ(GetCapture(), area->HWindow);
  SendMessageA(area->HWindow, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(w.right + 10, my));
  SendMessageA(area->HWindow, WM_LBUTTONUP, 0, MAKELPARAM(w.right + 10, my));
  EXPECT_EQ(area->ActivePart(), kPartNone);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(doc.OutputFrame().right, 64 + 10 * z);
  EXPECT_EQ(doc.OutputFrame().left, -64);
}

// The context menu from the menu key opens at the content window's top-left corner, in each
// stage.
TEST_F(MainWindow, TheMenuKeyOpensTheContextMenuAtThePicturesCorner) {
  Make();
  for (int stage : {0, 1, 2}) {
    doc.SetStage(stage);
    TWindow* view = frame->Splitter()->GetPane(0, 0);
    HWND content = GetDlgItem(view->HWindow, stage == 0 ? 200 : stage == 1 ? 201 : 203);
    ASSERT_NE(content, nullptr) << stage;
    static POINT menuAt;
    menuAt = POINT{-1, -1};
    // (the Esc goes again until the menu has gone)
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR, DWORD) {
      HWND menu = suitetest::ThreadWindow("#32768");
      if (!menu) return;
      if (menuAt.x == -1 && menuAt.y == -1) {
        RECT r;
        GetWindowRect(menu, &r);
        menuAt = POINT{r.left, r.top};
      }
      PostMessageA(menu, WM_KEYDOWN, VK_ESCAPE, 0);
    });
    SendMessageA(content, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(content), MAKELPARAM(-1, -1));
    KillTimer(nullptr, timer);
    Pump(20);
    POINT corner = {0, 0};
    ClientToScreen(content, &corner);
    EXPECT_EQ(menuAt.x, corner.x) << stage;
    EXPECT_EQ(menuAt.y, corner.y) << stage;
  }
}

}  // namespace
}  // namespace mosaro
