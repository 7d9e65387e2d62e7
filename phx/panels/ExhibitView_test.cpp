// The auto-browse view driven through its windows: the dialog run modally while a thread
// timer plays the user, the frame and strip fitted to the screen, the buttons and their
// states, the remembered settings, the title and the opening on an empty group.
#include "phx/panels/ExhibitView.h"
#include "phx/controls/PhxSlimBar.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "phx/controls/ExStaticTitle.h"
#include "phx/controls/ExToolBar.h"
#include "albumbase/PhxAppLink.h"
#include "phx/core/base/AlbumMessages.h"
#include "albumbase/PhxMessages.h"
#include "phx/panels/ExhibitTestSupport.h"
#include "phx/windows/PhxPane.h"
#include "phx/windows/PhxSpace.h"
#include "phx/windows/PhxWind.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TFrameWindow.h"

using namespace PhxExhibit;

namespace {

// The user's part, run from a thread timer inside the modal loops until it answers true.
std::function<bool()> g_script;
std::vector<std::string> g_boxTexts;

void CALLBACK PlayUser(HWND, UINT, UINT_PTR id, DWORD) {
  if (g_script && g_script()) {
    KillTimer(nullptr, id);
    g_script = nullptr;
  }
}

// The thread's visible top-level dialog with (or without) child controls: the view's
// dialog has none.
HWND FindDialog(bool withChildren) {
  struct Search {
    bool withChildren;
    HWND found;
  } s{withChildren, nullptr};
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND w, LPARAM lp) -> BOOL {
        auto* s = reinterpret_cast<Search*>(lp);
        char name[16] = {};
        GetClassNameA(w, name, sizeof name);
        if (lstrcmpA(name, "#32770") != 0 || !IsWindowVisible(w)) return TRUE;
        if ((GetWindow(w, GW_CHILD) != nullptr) != s->withChildren) return TRUE;
        s->found = w;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&s));
  return s.found;
}

int CaptureBox(HWND, const char* text, const char*, UINT) {
  g_boxTexts.push_back(text);
  return IDOK;
}

std::string LoadText(unsigned id) {
  char s[256] = {};
  LoadStringA(GetModuleHandleA(nullptr), id, s, sizeof s);
  return s;
}

class ExhibitViewTest : public ::testing::Test, public exhibittest::Albums {
 protected:
  ExhibitViewTest() { RememberedSettings() = ExhibitSettings(); }
  ~ExhibitViewTest() override {
    RememberedSettings() = ExhibitSettings();
    g_script = nullptr;
    InstallMessageTable(nullptr);
    SetAppLink(nullptr);
  }

  // Runs the dialog on the group while `play` acts on its open view; the dialog's result.
  int Run(PhxGroup* group, std::function<void(ExhibitDialog&)> play) {
    ExhibitDialog dialog(nullptr, group);
    bool played = false;
    g_script = [&]() -> bool {
      if (!dialog.Frame() || !dialog.Frame()->Window() || !dialog.Frame()->Window()->Pane()) return false;
      if (!played) {
        played = true;
        play(dialog);
      }
      return true;
    };
    SetTimer(nullptr, 0, 50, PlayUser);
    const int result = dialog.Execute();
    chosenAlbum = dialog.ChosenAlbum();
    chosenIndex = dialog.ChosenIndex();
    return result;
  }

  static void Pump() {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  }
  static void Command(ExhibitWindow* w, UINT id) { SendMessageA(w->GetHandle(), WM_COMMAND, id, 0); }
  static bool Hidden(ExhibitWindow* w, UINT id) {
    return SendMessageA(w->ToolBar()->GetHandle(), TB_ISBUTTONHIDDEN, id, 0) != 0;
  }

  TApplication app{"試験"};
  PhxCategory* chosenAlbum = nullptr;
  int chosenIndex = -1;
};

TEST_F(ExhibitViewTest, CoversTheScreenWithTheStripAtTheBottomAndTheFocusInTheGrid) {
  Album("a", 30);
  const int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
  RECT dialogClient{}, frame{}, strip{}, window{}, bar{};
  HWND focus = nullptr, pane = nullptr;
  HPALETTE palette = nullptr;
  unsigned stripText = 0;
  LONG_PTR style = 0;
  const int result = Run(top, [&](ExhibitDialog& d) {
    style = GetWindowLongPtrA(d.GetHandle(), GWL_STYLE);
    GetClientRect(d.GetHandle(), &dialogClient);
    POINT o{0, 0};
    ClientToScreen(d.GetHandle(), &o);
    OffsetRect(&dialogClient, o.x, o.y);
    GetWindowRect(d.Frame()->GetHandle(), &frame);
    GetWindowRect(d.Frame()->Guidance()->GetHandle(), &strip);
    GetWindowRect(d.Frame()->Window()->GetHandle(), &window);
    GetWindowRect(d.Frame()->Window()->Controller()->GetHandle(), &bar);
    // Other test programs share the desktop: take the foreground back, then the frame's
    // focus goes on through the window to the grid.
    SetForegroundWindow(d.Frame()->GetHandle());
    SetFocus(d.Frame()->GetHandle());
    focus = GetFocus();
    pane = d.Frame()->Window()->Pane()->GetHandle();
    palette = d.Frame()->Window()->Pane()->Palette();
    stripText = d.Frame()->Guidance()->TextId();
    PostMessageA(d.GetHandle(), WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(result, IDCANCEL);
  // An overlapped dialog: its caption and borders lie outside the screen.
  EXPECT_EQ(style & WS_POPUP, 0);
  EXPECT_EQ(style & WS_CAPTION, WS_CAPTION);
  EXPECT_EQ(dialogClient.left, 0);
  EXPECT_EQ(dialogClient.top, 0);
  EXPECT_EQ(dialogClient.right, cx);
  EXPECT_EQ(dialogClient.bottom, cy);
  EXPECT_EQ(frame.right - frame.left, cx);
  EXPECT_EQ(frame.bottom - frame.top, cy);
  EXPECT_EQ(strip.top, cy - kGuidanceHeight);
  EXPECT_EQ(strip.bottom, cy);
  EXPECT_EQ(strip.right - strip.left, cx);
  EXPECT_EQ(window.bottom, cy - kGuidanceHeight);
  EXPECT_EQ(bar.top, 0);  // the control bar lies along the top edge
  EXPECT_GE(bar.bottom, 26);
  EXPECT_EQ(focus, pane);
  // The grid draws its thumbnails with the catalog's palette (seen only on palette screens).
  ASSERT_NE(catalog.ScreenPalette(), nullptr);
  EXPECT_EQ(palette, catalog.ScreenPalette());
  EXPECT_EQ(stripText, kTextPickAPhoto);
}

// The grip at the control bar's left end folds the bar into the 7-pixel slim bar over the
// bar's bottom edge; a click on the slim bar's left 9 pixels brings the bar back.
TEST_F(ExhibitViewTest, GripFoldsTheControlBarIntoTheSlimBarAndBack) {
  Album("a", 30);
  RECT bar{}, grip{}, slim{}, barAgain{};
  bool folded = false, slimShownFolded = false, unfolded = false, slimHiddenAgain = false;
  Run(top, [&](ExhibitDialog& d) {
    ExhibitWindow* w = d.Frame()->Window();
    HWND controller = w->Controller()->GetHandle();
    GetWindowRect(controller, &bar);
    GetWindowRect(w->Controller()->Grip()->GetHandle(), &grip);
    // The grip is the first band, at the bar's left end.
    POINT inGrip{grip.left + 4, grip.top + 4};
    ScreenToClient(w->Controller()->Grip()->GetHandle(), &inGrip);
    SendMessageA(w->Controller()->Grip()->GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(inGrip.x, inGrip.y));
    Pump();
    folded = !IsWindowVisible(controller);
    slimShownFolded = IsWindowVisible(w->SlimBar()->GetHandle()) != 0;
    GetWindowRect(w->SlimBar()->GetHandle(), &slim);
    SendMessageA(w->SlimBar()->GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    Pump();
    unfolded = IsWindowVisible(controller) != 0;
    slimHiddenAgain = !IsWindowVisible(w->SlimBar()->GetHandle());
    GetWindowRect(controller, &barAgain);
    PostMessageA(d.GetHandle(), WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_LT(grip.left - bar.left, 4) << "the grip is not at the bar's left end";
  EXPECT_EQ(grip.right - grip.left, PhxSlimButton::kWidth);
  EXPECT_TRUE(folded);
  EXPECT_TRUE(slimShownFolded);
  EXPECT_EQ(slim.bottom, bar.bottom);
  EXPECT_EQ(slim.bottom - slim.top, PhxSlimBar::kThickness);
  EXPECT_TRUE(unfolded);
  EXPECT_TRUE(slimHiddenAgain);
  EXPECT_EQ(barAgain.top, bar.top);
  EXPECT_EQ(barAgain.bottom, bar.bottom);
}

// An album shown in its window while the view runs and ends: the view leaves its entries to
// the window, so that the pane still shows the album's own photos with their memos (the
// view's cache once let them go, and the pane showed freed entries).
TEST_F(ExhibitViewTest, AnAlbumShownInAWindowKeepsItsEntriesThroughTheView) {
  PhxCategory* a = Album("a", 3);
  Album("b", 2);
  auto* space = new PhxSpace(&catalog);
  auto* frame = new TFrameWindow(nullptr, "枠", space);
  frame->Attr.W = 640;
  frame->Attr.H = 480;
  ASSERT_TRUE(frame->Create());
  PhxWind* w = space->ShowAlbum(a);
  ASSERT_NE(nullptr, w);
  PhxPane* pane = w->Pane();
  ASSERT_EQ(3, pane->Count());
  pane->Entry(0)->SetMemo("残る");
  for (UINT closing : {IDCANCEL, IDOK}) {
    SCOPED_TRACE(closing);
    Run(top, [&](ExhibitDialog& d) {
      if (closing == IDCANCEL)
        PostMessageA(d.GetHandle(), WM_COMMAND, IDCANCEL, 0);
      else
        Command(d.Frame()->Window(), CM_EXHIBIT_CLOSE);
    });
    ASSERT_EQ(3, a->Items().Count()) << "the album keeps its entries";
    for (int i = 0; i < pane->Count(); ++i) EXPECT_EQ(a->Items().At(i), pane->Entry(i));
    EXPECT_EQ("残る", pane->Entry(0)->Memo());
  }
  delete frame;
}

TEST_F(ExhibitViewTest, CancelKeepsTheRememberedSettingsOkStoresThemAndTheChosenPhoto) {
  PhxCategory* a = Album("a", 30);
  auto play = [&](ExhibitDialog& d, UINT closing) {
    ExhibitWindow* w = d.Frame()->Window();
    ExhibitData& m = d.Frame()->Model();
    EXPECT_EQ(m.ScrollState(), 2);  // every view starts scrolling down
    // The buttons show the switch that would change the current value.
    EXPECT_TRUE(Hidden(w, CM_EXHIBIT_LOOP_ON));
    EXPECT_FALSE(Hidden(w, CM_EXHIBIT_LOOP_OFF));
    EXPECT_TRUE(Hidden(w, CM_EXHIBIT_NAMES_ON));
    EXPECT_FALSE(Hidden(w, CM_EXHIBIT_NAMES_OFF));
    Command(w, CM_EXHIBIT_LOOP_OFF);
    Command(w, CM_EXHIBIT_NAMES_OFF);
    EXPECT_FALSE(m.Loop());
    EXPECT_FALSE(m.Names());
    EXPECT_FALSE(Hidden(w, CM_EXHIBIT_LOOP_ON));
    EXPECT_TRUE(Hidden(w, CM_EXHIBIT_LOOP_OFF));
    EXPECT_FALSE(Hidden(w, CM_EXHIBIT_NAMES_ON));
    EXPECT_TRUE(Hidden(w, CM_EXHIBIT_NAMES_OFF));
    // The slider's right end is the slowest speed.
    HWND panel = GetParent(w->Slider());
    SendMessageA(panel, WM_HSCROLL, SB_RIGHT, reinterpret_cast<LPARAM>(w->Slider()));
    EXPECT_EQ(m.Speed(), 9);
    SendMessageA(panel, WM_HSCROLL, SB_LINELEFT, reinterpret_cast<LPARAM>(w->Slider()));
    EXPECT_EQ(m.Speed(), 8);
    Command(w, CM_EXHIBIT_STOP);
    EXPECT_EQ(m.ScrollState(), 1);
    // A click picks the second photo.
    const RECT cell = w->Pane()->Geometry().CellRect(1);
    SendMessageA(w->Pane()->GetHandle(), WM_LBUTTONDOWN, 0, MAKELPARAM(cell.left + 3, cell.top + 3));
    d.Frame()->Guidance()->Refresh();
    EXPECT_EQ(d.Frame()->Guidance()->TextId(), kTextEnterJumps);
    if (closing == IDCANCEL)
      PostMessageA(d.GetHandle(), WM_COMMAND, IDCANCEL, 0);
    else
      Command(w, CM_EXHIBIT_CLOSE);  // the close button ends the view with IDOK
  };
  EXPECT_EQ(Run(top, [&](ExhibitDialog& d) { play(d, IDCANCEL); }), IDCANCEL);
  EXPECT_EQ(RememberedSettings().speed, 5);
  EXPECT_EQ(RememberedSettings().loop, 1);
  EXPECT_EQ(RememberedSettings().names, 1);
  EXPECT_EQ(chosenAlbum, nullptr);
  EXPECT_EQ(chosenIndex, -1);

  EXPECT_EQ(Run(top, [&](ExhibitDialog& d) { play(d, IDOK); }), IDOK);
  EXPECT_EQ(RememberedSettings().speed, 8);
  EXPECT_EQ(RememberedSettings().loop, 0);
  EXPECT_EQ(RememberedSettings().names, 0);
  EXPECT_EQ(RememberedSettings().scrollState, 2);
  EXPECT_EQ(chosenAlbum, a);
  EXPECT_EQ(chosenIndex, 1);

  // The next view starts from the stored values, scrolling down.
  int speed = 0, state = 0;
  bool loop = true, names = true, loopOnShown = false;
  LRESULT sliderPos = 0;
  Run(top, [&](ExhibitDialog& d) {
    ExhibitData& m = d.Frame()->Model();
    speed = m.Speed();
    state = m.ScrollState();
    loop = m.Loop();
    names = m.Names();
    loopOnShown = !Hidden(d.Frame()->Window(), CM_EXHIBIT_LOOP_ON);
    sliderPos = SendMessageA(d.Frame()->Window()->Slider(), TBM_GETPOS, 0, 0);
    PostMessageA(d.GetHandle(), WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(speed, 8);
  EXPECT_EQ(sliderPos, 8);
  EXPECT_EQ(state, 2);
  EXPECT_FALSE(loop);
  EXPECT_FALSE(names);
  EXPECT_TRUE(loopOnShown);
}

TEST_F(ExhibitViewTest, ButtonStatesFollowTheModelAndScrollingStopsAtTheEnd) {
  Album("a", 3);
  RememberedSettings().loop = 0;
  bool downEnabled = true, upEnabled = true, downChecked = false, sliderEnabled = true;
  int stateAfter = -1;
  Run(top, [&](ExhibitDialog& d) {
    ExhibitWindow* w = d.Frame()->Window();
    ExToolBar* tb = w->ToolBar();
    // Three photos without the loop: nothing to scroll either way.
    w->UpdateEnablers();
    downEnabled = SendMessageA(tb->GetHandle(), TB_ISBUTTONENABLED, CM_EXHIBIT_SCROLL_DOWN, 0) != 0;
    upEnabled = SendMessageA(tb->GetHandle(), TB_ISBUTTONENABLED, CM_EXHIBIT_SCROLL_UP, 0) != 0;
    downChecked = SendMessageA(tb->GetHandle(), TB_ISBUTTONCHECKED, CM_EXHIBIT_SCROLL_DOWN, 0) != 0;
    Pump();  // the posted stop
    stateAfter = d.Frame()->Model().ScrollState();
    w->UpdateEnablers();
    sliderEnabled = IsWindowEnabled(w->Slider()) != 0;
    PostMessageA(d.GetHandle(), WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_FALSE(downEnabled);
  EXPECT_FALSE(upEnabled);
  EXPECT_TRUE(downChecked);
  EXPECT_EQ(stateAfter, 1);
  EXPECT_FALSE(sliderEnabled);
}

TEST_F(ExhibitViewTest, TitleShowsTheChosenPhotosPath) {
  PhxGroup* year = catalog.Root()->GetOrAddChild("2001");
  Album("Trip", 4, year);
  std::string title = "unset";
  COLORREF bandFill = CLR_INVALID;
  Run(year, [&](ExhibitDialog& d) {
    ExhibitWindow* w = d.Frame()->Window();
    Command(w, CM_EXHIBIT_STOP);
    d.Frame()->Model().SelectCell(1);
    ExStaticTitle* t = reinterpret_cast<ExStaticTitle*>(w->Title());
    SendMessageA(t->GetHandle(), WM_TIMER, kRefreshTimer, 0);
    title = t->Title();
    // The path stands on a white band (the viewers' titles have a light-grey one).
    RedrawWindow(t->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    HDC dc = GetDC(t->GetHandle());
    HGDIOBJ old = SelectObject(dc, (HFONT)SendMessageA(t->GetHandle(), WM_GETFONT, 0, 0));
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    SelectObject(dc, old);
    RECT client;
    GetClientRect(t->GetHandle(), &client);
    const RECT band = ExStaticTitle::BandRect(client, tm.tmHeight);
    bandFill = GetPixel(dc, band.right - 3, (band.top + band.bottom) / 2);
    ReleaseDC(t->GetHandle(), dc);
    PostMessageA(d.GetHandle(), WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(title, "2001\\Trip\\p.bmp");
  EXPECT_EQ(bandFill, RGB(255, 255, 255));
}

TEST_F(ExhibitViewTest, AnotherGroupFromTheSelector) {
  PhxCategory* a = Album("a", 5);
  PhxGroup* empty = catalog.Root()->GetOrAddChild("空");
  static PhxAppLink link;
  link.title = "試験";
  SetAppLink(&link);
  InstallAlbumMessages();
  SetMessageBoxFunction(CaptureBox);
  g_boxTexts.clear();
  size_t boxesAfterEmpty = 0, boxesAfterSame = 0;
  PhxGroup* groupAfter = nullptr;
  PhxCategory* firstCell = reinterpret_cast<PhxCategory*>(1);
  bool wholeAfterRoot = false, viewAlive = false;
  Run(top, [&](ExhibitDialog& d) {
    ExhibitWindow* w = d.Frame()->Window();
    ExhibitData& m = d.Frame()->Model();
    // Groups are chosen in the combo's drop-down tree: opened with the down key, a node
    // selected, closed with Enter; the root entry stands for the whole catalog.
    GroupTreeCombo* combo = w->Selector()->Combo();
    ASSERT_NE(combo, nullptr);
    GroupTreeView* tree = combo->Popup()->Tree();
    EXPECT_EQ(tree->FindNode(a->Id()), nullptr) << "albums are taken out of the selector's tree";
    auto choose = [&](PhxGroup* g) {
      SendMessageA(combo->GetHandle(), WM_KEYDOWN, VK_DOWN, 1);
      HTREEITEM node = tree->FindNode(static_cast<int32_t>(g ? g->Id() : catalog.Root()->Id()));
      ASSERT_NE(node, nullptr);
      TreeView_SelectItem(tree->GetHandle(), node);
      SendMessageA(tree->GetHandle(), WM_KEYDOWN, VK_RETURN, 1);
      Pump();
    };
    choose(empty);
    boxesAfterEmpty = g_boxTexts.size();
    groupAfter = m.Group();
    firstCell = m.CellAlbum(0);
    choose(empty);  // the group already shown: nothing happens
    boxesAfterSame = g_boxTexts.size();
    choose(nullptr);  // the root entry: the whole catalog
    wholeAfterRoot = m.WholeCatalog();
    viewAlive = IsWindow(d.Frame()->GetHandle()) != 0;
    PostMessageA(d.GetHandle(), WM_COMMAND, IDCANCEL, 0);
  });
  SetMessageBoxFunction(nullptr);
  EXPECT_EQ(boxesAfterEmpty, 1u);
  if (!g_boxTexts.empty()) EXPECT_EQ(g_boxTexts[0], LoadText(kMsgGroupHasNoAlbum));
  EXPECT_EQ(groupAfter, empty);
  EXPECT_EQ(firstCell, nullptr);
  EXPECT_EQ(boxesAfterSame, 1u);
  EXPECT_TRUE(wholeAfterRoot);
  EXPECT_TRUE(viewAlive);
}

uint32_t g_nodeId = 0;

TEST_F(ExhibitViewTest, AnEmptyGroupShowsItsMessageAndTheViewStillOpens) {
  Album("a", 2);
  PhxGroup* empty = catalog.Root()->GetOrAddChild("空");
  PhxGroup* noPhotos = catalog.Root()->GetOrAddChild("無");
  Album("b", 0, noPhotos);
  static PhxAppLink link;
  link.title = "試験";
  link.mainWindow = []() -> HWND { return nullptr; };
  link.currentNodeId = [](bool* isRoot) -> uint32_t {
    if (isRoot) *isRoot = false;
    return g_nodeId;
  };
  SetAppLink(&link);
  InstallAlbumMessages();
  SetMessageBoxFunction(CaptureBox);
  const struct {
    PhxGroup* group;
    unsigned message;
  } cases[] = {{empty, kMsgGroupHasNoAlbum}, {noPhotos, kMsgGroupHasNoPhoto}};
  for (const auto& c : cases) {
    g_boxTexts.clear();
    g_nodeId = c.group->Id();
    bool viewOpened = false;
    g_script = [&]() -> bool {
      HWND view = FindDialog(false);
      if (!view) return false;
      viewOpened = true;
      PostMessageA(view, WM_COMMAND, IDCANCEL, 0);
      return true;
    };
    SetTimer(nullptr, 0, 50, PlayUser);
    static PhxData* shown;
    shown = &catalog;
    ExhibitHost host;
    host.catalog = []() { return shown; };
    ExhibitCommand(host);
    ASSERT_EQ(g_boxTexts.size(), 1u) << c.message << " " << g_boxTexts.back();
    EXPECT_EQ(g_boxTexts[0], LoadText(c.message));
    EXPECT_TRUE(viewOpened) << c.message;
  }
  SetMessageBoxFunction(nullptr);
  // An album id takes the album's group; an unknown id, the whole catalog.
  PhxCategory* b = noPhotos->FindAlbumIf([](PhxGroup*, PhxCategory*, void*) { return false; }, nullptr);  // stops at the first
  ASSERT_NE(b, nullptr);
  g_nodeId = static_cast<uint32_t>(b->Id());
  EXPECT_EQ(GetExhibitStartGroup(catalog), noPhotos);
  g_nodeId = 0x2FFFF0;
  EXPECT_EQ(GetExhibitStartGroup(catalog), catalog.Root());
}

}  // namespace
