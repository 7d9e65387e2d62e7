// The main window made in the test's own process, without a composition: the photo list's
// tool bar as each stage shows it, its buttons kept in step with the commands and their tips
// from the commands' texts; and a picture that finds no memory.
#include "mosaro/app/MosaroFrame.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <string>
#include <vector>

#include "mosaro/app/MosaroIds.h"
#include "platform/classlib/TApplication.h"

namespace mosaro {
namespace {

TApplication& App() {
  static TApplication* app = new TApplication("MosaroFrameTest");
  return *app;
}

void Pump(int ms) {
  const DWORD start = GetTickCount();
  do {
    App().PumpWaitingMessages();
    App().DeleteCondemned();
    if (ms > 0) Sleep(5);
  } while (static_cast<int>(GetTickCount() - start) < ms);
}

// The frame with the off-screen picture refused, as when the memory is short.
class NoMemoryFrame : public MosaroFrame {
 public:
  using MosaroFrame::MosaroFrame;
  int attempts = 0;

 protected:
  bool CreateBuffer(int, int) override {
    ++attempts;
    return false;
  }
};

struct MainWindow : ::testing::Test {
  MosaroDoc doc;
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
    frame->ShowWindow(SW_SHOWNA);
    Pump(50);
  }
  void TearDown() override {
    if (frame && frame->HWindow) DestroyWindow(frame->HWindow);
    delete frame;
  }
  void Idle() { static_cast<TWindow*>(frame)->IdleAction(0); }
  HWND Bar() const { return GetDlgItem(frame->HWindow, IDC_LIST_TOOLBAR); }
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
  GetWindowRect(GetDlgItem(frame->HWindow, IDC_LIST_TOOLS_LAYOUT_PLACE), &place);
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
  SendMessageA(frame->HWindow, WM_COMMAND, MAKEWPARAM(ID_LIST_ICONS, BN_CLICKED), reinterpret_cast<LPARAM>(Bar()));
  Idle();
  EXPECT_EQ(GetWindowLongA(GetDlgItem(frame->HWindow, IDC_PHOTO_LIST), GWL_STYLE) & LVS_TYPEMASK, LVS_ICON);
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
  GetWindowRect(Bar(), &bar);
  GetWindowRect(GetDlgItem(frame->HWindow, IDC_LIST_TOOLS_COMPOSE_PLACE), &place);
  EXPECT_EQ(bar.left, place.left);
  EXPECT_EQ(bar.right - bar.left, 2 * 29);
  doc.SetStage(2);
  EXPECT_FALSE(IsWindowVisible(Bar()));
  doc.SetStage(0);
  EXPECT_EQ(Commands().size(), 3u);
  EXPECT_TRUE(IsWindowVisible(Bar()));
}

// A highlighted menu item shows its prompt in the message bar; when the menu closes, or
// the idle message is asked for, the stage's prompt shows, never "ﾚﾃﾞｨ".
TEST_F(MainWindow, MenuPromptsAndTheStagePromptInTheMessageBar) {
  Make();
  HWND bar = GetDlgItem(frame->HWindow, IDC_STATUS_BAR);
  ASSERT_NE(bar, nullptr);
  auto shown = [&] {
    char text[512] = {};
    SendMessageA(bar, SB_GETTEXTA, 0, reinterpret_cast<LPARAM>(text));
    return std::string(text);
  };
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
  Make();
  doc.SetStage(1);
  for (int i = 0; i < 3; ++i) {
    InvalidateRect(frame->HWindow, nullptr, TRUE);
    UpdateWindow(frame->HWindow);
    Pump(20);
    Idle();
  }
  EXPECT_EQ(boxes, (std::vector<std::string>{"メモリが不足のため動作できません。"}));
  EXPECT_EQ(frame->attempts, 1);
}

}  // namespace
}  // namespace mosaro
